// Loading a world: settings, accounts, storage, leaderboards and tournaments
// from a world file and the seed files beside it.
//
// World file (every section optional; seed files may hold all but "settings"):
// {
//   "settings": {"serverKey": text, "authTokenLifetimeSeconds": n,
//                "refreshTokenLifetimeSeconds": n, other texts read by features},
//   "accounts": [{"userId", "username", "displayName", "avatarUrl", "email",
//                 "password", "deviceIds": [..], "customId", "wallet": {..},
//                 "metadata": {..}}],
//   "storage": [{"collection", "key", "userId" (default: the system user),
//                "value": {..}, "permissionRead": 0-2, "permissionWrite": 0-1}],
//   "leaderboards": [{"id", "sortOrder": "desc"|"asc",
//                     "operator": "best"|"set"|"increment",
//                     "records": [{"ownerId", "username", "score", "subscore"}]}],
//   "tournaments": [{"id", "title", "description", "category", "sortOrder",
//                    "operator", "durationSeconds" (from load) or "endActive",
//                    "records": [..]}],
//   "notifications": [{"userId", "subject", "code", "content": {..}, "senderId"}]
//                    (stored for the user, in file order)
// }
//
// Seed files in the folder "SignIn" beside the other seed files are named by a user id
// (<userId>.json) and load when that user is first given a session, not with the world: an
// account's large seed data (a sample roster) costs nothing to a run that never signs it in.
// A storage value that is a JSON object is stored as written out, without being read again.
#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include "Platform/GameServer/Embedded/Detail/ServerState.h"
#include "Platform/Log/Log.h"

namespace gorvane::gameserver::embedded {

namespace {

std::string TextOf(const Json& value) {
    return value.is_string() ? value.get<std::string>() : detail::Dump(value);
}

LeaderboardOperator OperatorOf(const Json& entry) {
    const std::string op = entry.value("operator", std::string("best"));
    if (op == "best")
        return LeaderboardOperator::Best;
    if (op == "set")
        return LeaderboardOperator::Set;
    if (op == "increment")
        return LeaderboardOperator::Increment;
    throw std::invalid_argument("unknown leaderboard operator \"" + op + "\"");
}

bool Ascending(const Json& entry) {
    const Json& order = entry.contains("sortOrder") ? entry.at("sortOrder") : Json("desc");
    if (order.is_number())
        return detail::WholeNumber(entry, "sortOrder", 0, INT32_MIN, INT32_MAX) == 1;
    const std::string text = order.get<std::string>();
    if (text == "asc")
        return true;
    if (text == "desc")
        return false;
    throw std::invalid_argument("unknown sort order \"" + text + "\"");
}

std::int64_t Whole64(const Json& entry, const char* name) {
    return detail::WholeNumber(entry, name, 0, INT64_MIN, INT64_MAX);
}

std::uint32_t Whole32(const Json& entry, const char* name, std::uint32_t fallback) {
    return static_cast<std::uint32_t>(detail::WholeNumber(entry, name, fallback, 0, UINT32_MAX));
}

// The member `name` of `entry`, or `fallback` when it has none: `Json::value` without the copy
// (a section of a world file is read in place). Throws as `value` does when `entry` is not an
// object.
const Json& MemberOr(const Json& entry, const char* name, const Json& fallback) {
    if (!entry.is_object())
        static_cast<void>(entry.value(name, fallback));
    const auto found = entry.find(name);
    return found == entry.end() ? fallback : *found;
}

const Json& NoEntries() {
    static const Json none = Json::array();
    return none;
}

const Json& EmptyObject() {
    static const Json empty = Json::object();
    return empty;
}

Json ReadJsonFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot be opened");
    std::stringstream text;
    text << in.rdbuf();
    Json json = Json::parse(text.str());
    if (!json.is_object())
        throw std::runtime_error("is not a JSON object");
    return json;
}

// Writes one seed storage object; `valueChecked` when its value was a JSON object.
using SeedStorageWriter =
    std::function<void(const std::string& ownerId, const WriteStorageObject&, bool valueChecked)>;

void LoadSections(EmbeddedServer& server, const Json& world, const SeedStorageWriter& write) {
    for (const auto& entry : MemberOr(world, "accounts", NoEntries())) {
        NewAccount account;
        account.UserId = entry.value("userId", std::string());
        account.Username = entry.value("username", std::string());
        account.DisplayName = entry.value("displayName", std::string());
        account.AvatarUrl = entry.value("avatarUrl", std::string());
        account.Email = entry.value("email", std::string());
        account.Password = entry.value("password", std::string());
        account.DeviceIds = entry.value("deviceIds", std::vector<std::string>());
        account.CustomId = entry.value("customId", std::string());
        account.Wallet = TextOf(MemberOr(entry, "wallet", EmptyObject()));
        account.Metadata = TextOf(MemberOr(entry, "metadata", EmptyObject()));
        server.AddAccount(account);
    }
    for (const auto& entry : MemberOr(world, "storage", NoEntries())) {
        WriteStorageObject object;
        object.Collection = entry.at("collection").get<std::string>();
        object.Key = entry.at("key").get<std::string>();
        const Json& value = entry.at("value");
        object.Value = TextOf(value);
        object.PermissionRead =
            static_cast<ReadPermission>(detail::WholeNumber(entry, "permissionRead", 2, 0, 2));
        object.PermissionWrite =
            static_cast<WritePermission>(detail::WholeNumber(entry, "permissionWrite", 0, 0, 1));
        write(entry.value("userId", std::string(kSystemUserId)), object, value.is_object());
    }
    for (const auto& entry : MemberOr(world, "leaderboards", NoEntries())) {
        const std::string id = entry.at("id").get<std::string>();
        server.CreateLeaderboard(id, Ascending(entry), OperatorOf(entry));
        for (const auto& record : MemberOr(entry, "records", NoEntries()))
            server.WriteLeaderboardRecord(id, record.at("ownerId").get<std::string>(),
                                          record.value("username", std::string()),
                                          Whole64(record, "score"), Whole64(record, "subscore"));
    }
    for (const auto& entry : MemberOr(world, "tournaments", NoEntries())) {
        Tournament tournament;
        tournament.Id = entry.at("id").get<std::string>();
        tournament.Title = entry.value("title", std::string());
        tournament.Description = entry.value("description", std::string());
        tournament.Category =
            static_cast<int>(detail::WholeNumber(entry, "category", 0, INT32_MIN, INT32_MAX));
        tournament.SortOrder = Ascending(entry) ? 1 : 0;
        tournament.MaxSize =
            static_cast<int>(detail::WholeNumber(entry, "maxSize", 0, INT32_MIN, INT32_MAX));
        const auto now = static_cast<std::uint32_t>(server.NowMilliseconds() / 1000);
        tournament.StartActive = Whole32(entry, "startActive", now);
        if (entry.contains("durationSeconds")) {
            tournament.Duration = Whole32(entry, "durationSeconds", 0);
            tournament.EndActive = now + tournament.Duration;
        } else {
            tournament.EndActive = Whole32(entry, "endActive", 0);
            tournament.Duration = tournament.EndActive > tournament.StartActive
                                      ? tournament.EndActive - tournament.StartActive
                                      : 0;
        }
        server.CreateTournament(tournament, OperatorOf(entry));
        for (const auto& record : MemberOr(entry, "records", NoEntries()))
            server.WriteTournamentRecord(tournament.Id, record.at("ownerId").get<std::string>(),
                                         record.value("username", std::string()),
                                         Whole64(record, "score"), Whole64(record, "subscore"));
    }
    for (const auto& entry : MemberOr(world, "notifications", NoEntries()))
        server.SendNotification(
            entry.at("userId").get<std::string>(), entry.value("subject", std::string()),
            detail::Dump(MemberOr(entry, "content", EmptyObject())), entry.value("code", 0),
            entry.value("senderId", std::string()), true);
}

}  // namespace

void EmbeddedServer::LoadWorld(const std::filesystem::path& file) {
    detail::StateLock lock(*_state);
    std::vector<std::filesystem::path> files{file};
    const std::filesystem::path seeds = file.parent_path() / file.stem();
    std::error_code error;
    if (std::filesystem::is_directory(seeds / "SignIn", error))
        for (const auto& entry : std::filesystem::directory_iterator(seeds / "SignIn", error))
            if (entry.is_regular_file() && entry.path().extension() == ".json")
                _state->signInSeeds[entry.path().stem().string()] = entry.path();
    const SeedStorageWriter write = [this](const std::string& ownerId,
                                           const WriteStorageObject& object, bool valueChecked) {
        _state->WriteObject(ownerId, object, valueChecked);
    };
    if (std::filesystem::is_directory(seeds, error)) {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(seeds, error))
            if (entry.is_regular_file() && entry.path().extension() == ".json")
                found.push_back(entry.path());
        std::sort(found.begin(), found.end());
        files.insert(files.end(), found.begin(), found.end());
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        try {
            const Json world = ReadJsonFile(files[i]);
            if (i == 0) {
                const Json settings = world.value("settings", Json::object());
                if (!settings.is_object())
                    throw std::runtime_error("\"settings\" is not an object");
                for (const auto& [name, value] : settings.items())
                    _state->settings[name] = value;
                _state->options.ServerKey = settings.value("serverKey", _state->options.ServerKey);
                _state->options.AuthTokenLifetimeSeconds = detail::WholeNumber(
                    settings, "authTokenLifetimeSeconds", _state->options.AuthTokenLifetimeSeconds,
                    INT64_MIN, INT64_MAX);
                _state->options.RefreshTokenLifetimeSeconds = detail::WholeNumber(
                    settings, "refreshTokenLifetimeSeconds",
                    _state->options.RefreshTokenLifetimeSeconds, INT64_MIN, INT64_MAX);
            }
            LoadSections(*this, world, write);
        } catch (const std::exception& e) {
            throw std::runtime_error("Server world " + files[i].string() + ": " + e.what());
        }
    }
    log::Info("Embedded game server: loaded world {} ({} seed files)", file.filename().string(),
              files.size() - 1);
}

void EmbeddedServer::State::LoadSignInSeeds(const std::string& userId) {
    const auto found = signInSeeds.find(userId);
    if (found == signInSeeds.end())
        return;
    const std::filesystem::path file = std::move(found->second);
    signInSeeds.erase(found);
    Touch(detail::kinds::kSignInSeeded, userId);
    try {
        LoadSections(*self, ReadJsonFile(file),
                     [this](const std::string& ownerId, const WriteStorageObject& object,
                            bool valueChecked) { WriteObject(ownerId, object, valueChecked); });
    } catch (const std::exception& e) {
        log::Error("Embedded game server: seed file {} could not be loaded: {}", file.string(),
                   e.what());
    }
}

}  // namespace gorvane::gameserver::embedded
