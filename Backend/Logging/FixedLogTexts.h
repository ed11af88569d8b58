/*
 * Holds log texts of two kinds, which callers must use differently. Those ending in a colon and a
 * space are prefixes to which a value is appended; those with {} are format strings and need
 * exactly the arguments they have places for. A few, such as FinishDownload, are complete as they
 * stand. As inline constants they can be included in many sources without clashing definitions.
 */
#pragma once
// The fixed log texts that name a class and a number ("file: Class:N ...").
//
// These are fixed texts, not source positions: support searches the logs for them, so they
// keep their wording (number included) wherever the code that writes them moves.
namespace gorvane::logtexts {

inline constexpr const char* MonsterStorageIds =
    "file: UserDatabaseSystem:315  monsterStorageIds: ";
inline constexpr const char* LoginException = "file: AuthenticationSystem:167  exception: ";
inline constexpr const char* SocketError = "file: AuthenticationSystem:333  exception.Message: ";
// Takes five values, four for Stream and one for State; the doubled braces print as single ones.
// With 1, 2, 3, 4 and Open it reads obj: {Stream: 1/2/3/4, State: Open}.
inline constexpr const char* SocketStreamState =
    "file: AuthenticationSystem:349  obj: {{Stream: {}/{}/{}/{}, State: {}}}";
inline constexpr const char* LoginErrorReport = "file: AuthenticationSystem:427  errorMessage: ";
inline constexpr const char* Reauthenticate = "file: AuthenticationSystem:192  ReauthenticateAsync";
// Shares its class and number with Reauthenticate, so a search for AuthenticationSystem:192 finds
// both; the words after it tell a failure from a start.
inline constexpr const char* ReauthenticateConnectFailed =
    "file: AuthenticationSystem:192  ReauthenticateAsync connect failed: ";
inline constexpr const char* ServerVersionFailed = "file: AuthenticationSystem:549  ex: ";
inline constexpr const char* SettingsDispose = "file: SettingsSystem:144  Dispose: ";
inline constexpr const char* CatalogueProvide = "file: GlobalDatabaseSystem:108  Provide: ";
inline constexpr const char* ServerVersion =
    "file: AuthenticationSystem:546  Application.version, response.Value.Response: ";
inline constexpr const char* ReceivedNotification =
    "file: NotificationSystem:68  HandleReceivedNotification: ";
inline constexpr const char* NotificationAccepted = "file: NotificationSystem:50 infoEvent: ";
// A format string with one place, for the size.
inline constexpr const char* DownloadSize =
    "file: DownloadSystem:86 CheckDownloadSizeAsync ~ getDownloadSize {}";
inline constexpr const char* FinishDownload = "file: DownloadSystem:125 ~ finishDownloadEvent";
inline constexpr const char* PlayerDataErrorReport = "file: UserDatabaseSystem:987  errorMessage: ";
inline constexpr const char* PlayerDataRpcCall =
    "file: UserDatabaseSystem:156 RpcCallAsync rpcId: ";
inline constexpr const char* LoginScreenError =
    "file: AuthenticationScreen:130  HandleLoginErrorEvent: ";
inline constexpr const char* PregameSetupKey = "file: PregameScreen:76 Setup() key: ";
inline constexpr const char* PregameMonsterAssetsLoaded =
    "file: PregameScreen:195 ~ _monsterLoader.SetupMonsterSpriteAtlasAndMaterials LOADED";
inline constexpr const char* PregameRosterLoaded = "file: PregameLoadMonsters:41 ~ FinishPregame";

}  // namespace gorvane::logtexts
