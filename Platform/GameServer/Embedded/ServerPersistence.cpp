// The world's store: the records each commit hands over and their replay at start.
#include <algorithm>
#include <tuple>

#include "Platform/GameServer/Embedded/Detail/ServerState.h"
#include "Platform/Log/Log.h"

namespace gorvane::gameserver::embedded {

namespace detail {

// A seeded account's unhashed password is not kept: the world file gives it again.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(AccountRecord, userId, username, displayName,
                                                avatarUrl, langTag, location, timezone, metadata,
                                                wallet, email, passwordHash, devices, customKey,
                                                createMs, updateMs)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SessionRecord, userId, username, vars, expiresAt)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(BoardRecord, ownerId, username, score, subscore,
                                                numScore, metadata, createMs, updateMs)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(FriendEdge, state, updateMs, seq)

}  // namespace detail

namespace {

namespace kinds = detail::kinds;
using detail::StorageKey;
// A stored chat message past this place in its channel is not read (a damaged index).
constexpr std::size_t kMaxReplayedIndex = std::size_t{1} << 24;

// Leaves out the id, which is the entry's key, and the records, which are journaled one by one so
// that a new score doesn't rewrite the whole board. Replay takes an absent "tournament" field to
// mean a plain leaderboard.
Json BoardDefinition(const detail::Board& board) {
    Json definition{{"ascending", board.ascending}, {"operator", board.op}};
    if (board.tournament)
        definition["tournament"] = *board.tournament;
    return definition;
}

// The order replay applies the kinds in: boards before their records.
int ReplayRank(const std::string& kind) {
    // A kind not listed here gets rank 12, the list's length, so it sorts last, where Replay logs
    // and skips it. A new kind needs a place in this list and a branch in both CommitChanges and
    // Replay.
    static const std::vector<std::string> order{
        kinds::kCounter, kinds::kAccount, kinds::kSession,  kinds::kRefresh,
        kinds::kStorage, kinds::kBoard,   kinds::kRecord,   kinds::kNotifications,
        kinds::kFriends, kinds::kMessage, kinds::kPurchase, kinds::kSignInSeeded};
    const auto found = std::find(order.begin(), order.end(), kind);
    return static_cast<int>(found - order.begin());
}

}  // namespace

// Notes which entry changed, not its value. CommitChanges reads the value later, so a caller may
// touch before or after its change as long as both come before the commit. Without a store nothing
// is noted and the journal doesn't grow.
void EmbeddedServer::State::Touch(const char* kind, std::string key) {
    if (journal.store)
        journal.changed.emplace(kind, std::move(key));
}

// Hands all noted changes to the store in one Commit call. It returns true when there is nothing
// to save, and false once saving has failed, since exceptions may not leave a noexcept function.
bool EmbeddedServer::State::CommitChanges() noexcept {
    // The counter is compared too, because nextSeq can advance without any entry being touched.
    if (!journal.store || (journal.changed.empty() && journal.committedSeq == nextSeq))
        return true;
    try {
        std::vector<WorldEntry> entries;
        for (const auto& [kind, key] : journal.changed) {
            // Stays empty when the touched key is no longer in memory, and the entry then records
            // a deletion. After DeleteStorage the key is still in the journal but the look-up
            // fails, so the object is removed from the store as well.
            std::optional<Json> value;
            if (kind == kinds::kAccount) {
                if (auto found = accounts.find(key); found != accounts.end())
                    value = Json(found->second);
            } else if (kind == kinds::kSession || kind == kinds::kRefresh) {
                const auto& map = kind == kinds::kSession ? sessions : refreshes;
                if (auto found = map.find(key); found != map.end())
                    value = Json(found->second);
            } else if (kind == kinds::kStorage) {
                // The key is the JSON array that WriteObject and DeleteStorage dumped. Its order
                // of collection, owner, key must match StorageKey, or the look-up would miss and a
                // live object would be recorded as deleted.
                const auto id = Json::parse(key).get<StorageKey>();
                if (auto found = storage.find(id); found != storage.end())
                    value = Json(found->second.ObjectOf(found->first));
            } else if (kind == kinds::kBoard) {
                if (auto found = boards.find(key); found != boards.end())
                    value = BoardDefinition(found->second);
            } else if (kind == kinds::kRecord) {
                const auto id = Json::parse(key).get<std::pair<std::string, std::string>>();
                // A score on a board that has since been removed finds nothing and is recorded as
                // a deletion.
                if (auto board = boards.find(id.first); board != boards.end())
                    if (auto found = board->second.records.find(id.second);
                        found != board->second.records.end())
                        value = Json(found->second);
            } else if (kind == kinds::kNotifications) {
                if (auto found = notifications.find(key); found != notifications.end())
                    value = Json(found->second);
            } else if (kind == kinds::kFriends) {
                if (auto found = friends.find(key); found != friends.end())
                    value = Json(found->second);
            } else if (kind == kinds::kMessage) {
                const auto id = Json::parse(key).get<std::pair<std::string, std::size_t>>();
                if (auto found = channelHistory.find(id.first);
                    found != channelHistory.end() && id.second < found->second.size())
                    value = Json(found->second[id.second]);
            } else if (kind == kinds::kPurchase) {
                if (auto found = purchases.find(key); found != purchases.end())
                    value = Json(found->second);
            } else if (kind == kinds::kSignInSeeded) {
                // The test is reversed here: signInSeeds holds what is still to be loaded, so a
                // key that has left it is stored as true, and Replay removes that key again.
                if (!signInSeeds.count(key))
                    value = Json(true);
            }
            entries.push_back(
                {kind, key, value ? std::optional(detail::Dump(*value)) : std::nullopt});
        }
        // Saved together with the entries that use the numbers, so a restart doesn't hand out a
        // number that a stored notification or friend edge already has.
        if (journal.committedSeq != nextSeq)
            entries.push_back({kinds::kCounter, "seq", std::to_string(nextSeq)});
        journal.store->Commit(entries);
    } catch (const std::exception& e) {
        log::Error("Embedded game server: the world could not be saved: {}", e.what());
        // The journal isn't cleared on this path, so the unsaved keys are still noted after a
        // failure.
        journal.refused = true;
        return false;
    }
    // Reached only after Commit has returned. Clearing any earlier would lose the changes if it
    // threw.
    journal.changed.clear();
    journal.committedSeq = nextSeq;
    return true;
}

// Applies stored entries on top of what is already in memory, so a stored value replaces a seeded
// one and a stored deletion removes it. It changes the maps directly without Touch, so replayed
// data isn't journaled again.
void EmbeddedServer::State::Replay(const std::vector<WorldEntry>& stored) {
    std::vector<const WorldEntry*> entries;
    for (const auto& entry : stored)
        entries.push_back(&entry);
    // A stable sort keeps the stored order within a kind, so of two entries for one key the later
    // one wins.
    std::stable_sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) {
        return ReplayRank(a->Kind) < ReplayRank(b->Kind);
    });
    const std::int64_t nowSeconds = NowSeconds();
    for (const WorldEntry* entry : entries) {
        const std::string& kind = entry->Kind;
        const std::string& key = entry->Key;
        try {
            const Json value = entry->Value ? Json::parse(*entry->Value) : Json();
            const bool deleted = !entry->Value;
            if (kind == kinds::kCounter) {
                // Taking the larger value means the counter can't fall behind numbers already
                // given out in memory.
                if (!deleted)
                    nextSeq = std::max(nextSeq, value.get<std::uint64_t>());
            } else if (kind == kinds::kAccount) {
                auto existing = accounts.find(key);
                if (deleted) {
                    if (existing != accounts.end())
                        accounts.erase(existing);
                    continue;
                }
                auto account = value.get<detail::AccountRecord>();
                // A seeded account that never signed in with its password keeps the world's.
                if (existing != accounts.end() && account.passwordHash.empty())
                    account.unhashedPassword = existing->second.unhashedPassword;
                // Overwrites the account that `existing` points to, so the seeded password has to
                // be copied before this line.
                accounts[key] = std::move(account);
            } else if (kind == kinds::kSession || kind == kinds::kRefresh) {
                auto& map = kind == kinds::kSession ? sessions : refreshes;
                if (deleted) {
                    map.erase(key);
                    continue;
                }
                auto session = value.get<detail::SessionRecord>();
                // Sessions and refreshes that ended while the server was down, or end in this very
                // second, aren't loaded.
                if (session.expiresAt > nowSeconds)
                    map[key] = std::move(session);
            } else if (kind == kinds::kStorage) {
                const auto id = Json::parse(key).get<StorageKey>();
                if (deleted)
                    storage.erase(id);
                else
                    storage[id] = detail::StorageRecord::Of(value.get<StorageObject>());
            } else if (kind == kinds::kBoard) {
                if (deleted) {
                    boards.erase(key);
                    continue;
                }
                // Updates a board in place, so records it already has stay. The subscript creates
                // boards that aren't in memory yet.
                detail::Board& board = boards[key];
                board.id = key;
                board.ascending = value.at("ascending").get<bool>();
                board.op = value.at("operator").get<LeaderboardOperator>();
                board.tournament = value.contains("tournament")
                                       ? std::optional(value["tournament"].get<Tournament>())
                                       : std::nullopt;
            } else if (kind == kinds::kRecord) {
                const auto id = Json::parse(key).get<std::pair<std::string, std::string>>();
                auto board = boards.find(id.first);
                if (board == boards.end())
                    continue;  // the board is gone from the world
                if (deleted)
                    board->second.records.erase(id.second);
                else
                    board->second.records[id.second] = value.get<detail::BoardRecord>();
            } else if (kind == kinds::kNotifications) {
                if (deleted)
                    notifications.erase(key);
                else
                    notifications[key] =
                        value.get<std::vector<std::pair<std::uint64_t, Notification>>>();
            } else if (kind == kinds::kFriends) {
                if (deleted)
                    friends.erase(key);
                else
                    friends[key] = value.get<std::map<std::string, detail::FriendEdge>>();
            } else if (kind == kinds::kMessage) {
                const auto id = Json::parse(key).get<std::pair<std::string, std::size_t>>();
                // The limit of 16,777,216 keeps the resize below from asking for enormous memory
                // because of one bad index. Deletions are skipped too, since erasing a message
                // would move all later ones to other indexes.
                if (deleted || id.second > kMaxReplayedIndex)
                    continue;
                auto& history = channelHistory[id.first];
                // Messages may arrive in any order. If index 5 comes first, the history grows to 6
                // slots, and 0 to 4 hold default messages until their own entries fill them.
                if (history.size() <= id.second)
                    history.resize(id.second + 1);
                history[id.second] = value.get<ChannelMessage>();
            } else if (kind == kinds::kPurchase) {
                if (deleted)
                    purchases.erase(key);
                else
                    purchases[key] = value.get<ValidatedPurchase>();
            } else if (kind == kinds::kSignInSeeded) {
                if (!deleted)
                    signInSeeds.erase(key);  // loaded once, in an earlier run
            } else {
                log::Warning("Embedded game server: the stored world has an unknown kind {}", kind);
            }
        } catch (const std::exception& e) {
            // Names the entry that failed and ends the replay. Entries before it have already been
            // applied, so the state is only partly filled when this is thrown.
            throw std::runtime_error("the stored " + kind + " " + key +
                                     " does not read: " + e.what());
        }
    }
    // The look-up tables follow the accounts.
    usernames.clear();
    // Cleared rather than added to, because a replayed account can have another email than the
    // seeded one it replaced, and the old address would still lead to it.
    emails.clear();
    devices.clear();
    customIds.clear();
    for (const auto& [userId, account] : accounts) {
        usernames[account.username] = userId;
        // Accounts without an email are left out; otherwise they would all share the empty key and
        // the last one would own it. The custom key below follows the same rule.
        if (!account.email.empty())
            emails[account.email] = userId;
        for (const auto& device : account.devices)
            devices[device] = userId;
        if (!account.customKey.empty())
            customIds[account.customKey] = userId;
    }
}

}  // namespace gorvane::gameserver::embedded
