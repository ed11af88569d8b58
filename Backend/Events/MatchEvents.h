#pragma once
// Bus events of matchmaking, the joined match and the battle. The match
// service raises one event per match-state message it receives, carrying
// the decoded body.
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "Backend/Dbos/ActionOutputDbo.h"
#include "Backend/Dbos/MonsterDbo.h"
#include "Backend/Messages/ActionOutputMessage.h"
#include "Backend/Messages/BeginMatchMessage.h"
#include "Backend/Messages/BeginRoundMessage.h"
#include "Backend/Messages/EndMatchMessage.h"
#include "Backend/Messages/LoadingInfoMessage.h"
#include "Backend/Messages/NewRoundMessage.h"
#include "Backend/Messages/PreBeginRoundMessage.h"
#include "Backend/Messages/ReconnectMatchMessage.h"
#include "Backend/Messages/UserDisconnectedMessage.h"
#include "Backend/Struct/UserBattleInfo.h"
#include "Platform/GameServer/Fwd.h"
#include "Platform/Json/Types.h"

namespace gorvane {

namespace engine {
class Sprite;
}

// One monster of a side with its portrait taken for the round cards.
// Value record.
struct MonsterRoundCardType {
    gorvane::MonsterDbo MonsterDbo{};
    std::shared_ptr<engine::Sprite> MonsterPhoto{};
};

// An action whose visual effects are to be played, with the outputs of the
// same round played together with it. Shared record.
struct VfxOutput {
    std::shared_ptr<gorvane::ActionOutputDbo> ActionOutputDbo{};
    std::shared_ptr<const std::vector<std::shared_ptr<gorvane::ActionOutputDbo>>>
        SimultaneousAbilityOutputs;  // may be null

    VfxOutput(std::shared_ptr<gorvane::ActionOutputDbo> output,
              std::shared_ptr<const std::vector<std::shared_ptr<gorvane::ActionOutputDbo>>>
                  simultaneousOutputs)
        : ActionOutputDbo(std::move(output)),
          SimultaneousAbilityOutputs(std::move(simultaneousOutputs)) {}
};

// A match was found or created. Raised only by the matchmaking service,
// which locks it.
struct MatchmakingMatchEvent {
    json::Text MatchId{};
};

// A match was joined: hands the socket, match and session to every
// per-match service. Raised only by the matchmaking service, which locks it.
struct AfterJoinMatchEvent {
    std::shared_ptr<gameserver::ISocket> Socket{};
    std::shared_ptr<gameserver::Match> Match{};
    std::shared_ptr<gameserver::ISession> Session{};
    bool IsReconnection = false;
};

// The match was left (whether the socket's leave succeeded or failed); the
// per-match services dispose. Raised only by the matchmaking service, at the
// end of leaving a match, which locks it.
struct AfterLeaveMatchEvent {};

// The battle's loading set-up arrived. Raised by the match service. Not
// locked.
struct LoadingInfoEvent {
    LoadingInfoMessage Message{};

    explicit LoadingInfoEvent(LoadingInfoMessage message) : Message(std::move(message)) {}
};

// The state for rejoining a running battle arrived. Raised by the match
// service. Not locked.
struct ReconnectMatchEvent {
    ReconnectMatchMessage Message{};

    explicit ReconnectMatchEvent(ReconnectMatchMessage message) : Message(std::move(message)) {}

    // A loading set-up with the event's sides, background, sound, battle time
    // and presences; no animations, no effect descriptions, battle mode 0.
    static LoadingInfoMessage ConvertToBeginMatchMessage(const ReconnectMatchEvent& event);
};

// The match began. Raised only by the match service, which locks it.
// Writes "BeginMatchMessageReceivedEvent" to the log when constructed.
struct BeginMatchMessageReceivedEvent {
    BeginMatchMessage Message{};

    explicit BeginMatchMessageReceivedEvent(BeginMatchMessage message);
};

// A turn began (raised once per monster that may be given input). Raised
// only by the match service, which locks it.
struct BeginRoundMessageReceivedEvent {
    BeginRoundMessage Message{};

    explicit BeginRoundMessageReceivedEvent(BeginRoundMessage message)
        : Message(std::move(message)) {}
};

// Nothing raises or hears it.
struct PreBeginRoundMessageReceivedEvent {
    PreBeginRoundMessage Message{};
};

// The resolved actions of a turn arrived (the body is shared). Raised only
// by the match service, which locks it.
struct ActionOutputMessageReceivedEvent {
    std::shared_ptr<ActionOutputMessage> Message{};

    explicit ActionOutputMessageReceivedEvent(std::shared_ptr<ActionOutputMessage> message)
        : Message(std::move(message)) {}
};

// A round of a multi-round match ended. Raised by the match service. Not
// locked.
struct NewRoundMessageReceivedEvent {
    NewRoundMessage Message{};

    explicit NewRoundMessageReceivedEvent(NewRoundMessage message) : Message(std::move(message)) {}
};

// The match ended. Raised only by the match service, which locks it.
struct EndMatchMessageReceivedEvent {
    EndMatchMessage Message{};

    explicit EndMatchMessageReceivedEvent(EndMatchMessage message) : Message(std::move(message)) {}
};

// The opponent lost the connection. Raised only by the match service, which
// locks it.
struct UserDisconnectMessageReceivedEvent {
    UserDisconnectedMessage Message{};

    explicit UserDisconnectMessageReceivedEvent(UserDisconnectedMessage message)
        : Message(std::move(message)) {}
};

// Players joined the match. Raised only by the matchmaking service, which
// locks it.
struct PresenceEnterMatchMessageReceivedEvent {
    std::vector<std::shared_ptr<gameserver::UserPresence>> Presences{};

    // Keeps a new list holding the same presences.
    explicit PresenceEnterMatchMessageReceivedEvent(
        const std::vector<std::shared_ptr<gameserver::UserPresence>>& presences)
        : Presences(presences) {}
};

// A player left the match. Raised only by the matchmaking service, which
// locks it.
struct PresenceLeaveMatchMessageReceivedEvent {
    json::Text Username{};
};

// A server ping arrived. Raised only by the match service, which locks it.
struct MatchPingedEvent {};

// The match's connection was lost (socket closed, or the device is offline).
// Raised by the match service. Not locked.
struct LostMatchConnectionEvent {};

// The socket connected again. Raised by the match service. Not locked.
struct SocketConnectedEvent {};

// The match was quit. Raised only by the match service, which locks it.
struct ForceEndMatchEvent {};

// The socket is back after the match's connection was lost, but the server dropped the player's
// place in the match with the old connection: the match service has ended, and the match goes
// on only through a rejoin (the battle lobby offers it). Raised by the match service just before
// it ends; ends the per-match services. Not locked.
struct MatchRejoinNeededEvent {
    json::Text MatchId{};
};

// The battle has loaded. Raised only by the battle loader, which locks it.
struct FinishedBattleLoadingEvent {};

// Starts the battle loading screen's animation. Not locked.
struct StartBattleLoadingScreenAnimationEvent {
    explicit StartBattleLoadingScreenAnimationEvent(std::string_view /*text, not kept*/) {}
};

// The battle loading screen's animation finished. Not locked.
struct FinishedBattleLoadingScreenAnimationEvent {
    explicit FinishedBattleLoadingScreenAnimationEvent(std::string_view /*text, not kept*/) {}
};

// The battle's loading screen is up. Not locked.
struct FinishedLoadingUIScreenEvent {};

// Sets up the battle HUD. Not locked.
struct SetupBattleHudEvent {
    std::int32_t BattleTime = 0;  // seconds of one turn
    UserBattleInfo SelfUserBattleInfo{};
    UserBattleInfo EnemyUserBattleInfo{};
    std::vector<MonsterRoundCardType> SelfMonsterCards{};
    std::vector<MonsterRoundCardType> EnemyMonsterCards{};

    SetupBattleHudEvent(UserBattleInfo selfInfo, UserBattleInfo enemyInfo, std::int32_t battleTime,
                        std::vector<MonsterRoundCardType> selfCards,
                        std::vector<MonsterRoundCardType> enemyCards)
        : BattleTime(battleTime),
          SelfUserBattleInfo(std::move(selfInfo)),
          EnemyUserBattleInfo(std::move(enemyInfo)),
          SelfMonsterCards(std::move(selfCards)),
          EnemyMonsterCards(std::move(enemyCards)) {}
};

// Sets up the battle's background and music. Not locked.
struct SetupBattleEnvironmentEvent {
    std::int32_t BackgroundIndex = 0;
    std::int32_t BattleSoundIndex = 0;
};

// A step of the battle loading, shown by the loading screen. Not locked.
struct LoadingBattleTextEvent {
    json::Text ChangeText{};
};

// Nothing raises or hears it.
struct FinishingLoadingMonstersEvent {
    LoadingInfoMessage Message{};

    explicit FinishingLoadingMonstersEvent(LoadingInfoMessage message)
        : Message(std::move(message)) {}
};

// Nothing raises or hears it.
struct SpawnMonstersInBattleEvent {
    gorvane::MonsterDbo MonsterDbo{};
    std::int32_t MonsterIndex = 0;
    std::int32_t SettingsIndex = 0;
    std::int32_t MonsterLayerIndex = 0;
    bool IsNear = false;
};

// The running attack animation reached the moment its visual effects start.
// Not locked.
struct PlayVfxEvent {};

}  // namespace gorvane
