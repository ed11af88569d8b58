// Storage, leaderboards and tournaments, notifications and friends.
#include <sodium.h>

#include <algorithm>

#include "Platform/GameServer/Detail/Codec.h"
#include "Platform/GameServer/Embedded/Detail/ServerState.h"
#include "Platform/Text/Hex.h"

namespace gorvane::gameserver::embedded {

using detail::Board;
using detail::BoardRecord;
using detail::Caller;

namespace {

// Hashes the value's bytes with an unkeyed 16-byte libsodium hash and returns it as hex. The
// version depends on nothing but the text, so writing the same value twice gives the same version,
// while a change in spacing alone gives another.
std::string VersionOf(const std::string& value) {
    unsigned char hash[16];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(value.data()),
                       value.size(), nullptr, 0);
    return text::ToHex(hash);
}

// Throws on the first broken rule and changes nothing. Collection and key must each be 1 to 128
// bytes long. `valueChecked` skips just the JSON test of the value, which is costly for large
// values; names and permissions are tested on both paths.
void ValidateWrite(const WriteStorageObject& object, bool valueChecked) {
    if (object.Collection.empty() || object.Collection.size() > 128 || object.Key.empty() ||
        object.Key.size() > 128)
        throw ApiResponseException(ErrorKind::InvalidArgument, "Invalid collection or key.");
    // An enum decoded from a request can hold a number that has no enumerator, so the ranges are
    // tested on plain ints.
    const int read = static_cast<int>(object.PermissionRead);
    const int write = static_cast<int>(object.PermissionWrite);
    if (read < 0 || read > 2 || write < 0 || write > 1)
        throw ApiResponseException(ErrorKind::InvalidArgument, "Invalid storage permission.");
    if (!valueChecked)
        detail::RequireJsonObject(object.Value, "A storage value");
}

// One page of `items` after the cursor's position.
template <class T>
std::vector<T> Page(const std::vector<T>& items, std::uint64_t offset, int limit,
                    std::string& nextCursor, const std::string& kind) {
    // Callers take `limit` from RequireLimit; a negative one would turn into a huge count in the
    // cast below. An offset past the end gives an empty page and an empty cursor instead of an
    // error.
    std::vector<T> page;
    for (std::uint64_t i = offset;
         i < items.size() && page.size() < static_cast<std::size_t>(limit); ++i)
        page.push_back(items[i]);
    // With 5 items, offset 2 and limit 2, the page holds items 2 and 3, `end` is 4 and the cursor
    // encodes 4. The next call returns item 4, `end` reaches 5 and the empty cursor tells the
    // client to stop. The cursor is a position, so items added or removed between two calls shift
    // the later pages.
    const std::uint64_t end = offset + page.size();
    nextCursor = end < items.size() ? detail::EncodeCursor(kind, end) : std::string();
    return page;
}

}  // namespace

// ---- storage ------------------------------------------------------------------------------

StorageObject detail::StorageRecord::ObjectOf(const StorageKey& id) const {
    // Joins the map key and the record again, since the record itself doesn't hold its collection,
    // owner or key. The tuple order is collection, owner, key, and ListStorage relies on the
    // collection coming first.
    StorageObject object;
    object.Collection = std::get<0>(id);
    object.Key = std::get<2>(id);
    object.UserId = std::get<1>(id);
    object.Value = value;
    object.Version = version;
    object.PermissionRead = permissionRead;
    object.PermissionWrite = permissionWrite;
    object.CreateTime = createTime;
    object.UpdateTime = updateTime;
    return object;
}

// The reverse of ObjectOf for replay. Collection, owner and key are dropped here because the
// caller files the record under a key that already holds them. The object is taken by value so its
// strings can be moved out.
detail::StorageRecord detail::StorageRecord::Of(StorageObject object) {
    StorageRecord record;
    record.value = std::move(object.Value);
    record.version = std::move(object.Version);
    record.permissionRead = object.PermissionRead;
    record.permissionWrite = object.PermissionWrite;
    record.createTime = std::move(object.CreateTime);
    record.updateTime = std::move(object.UpdateTime);
    return record;
}

// Public records are readable by everyone and owner-readable ones by the owner alone. With any
// other permission even the owner is refused, so such records stay reachable just through server
// code that doesn't ask this method.
bool EmbeddedServer::State::CanRead(const detail::StorageKey& id,
                                    const detail::StorageRecord& record,
                                    const std::string& callerId) const {
    if (record.permissionRead == ReadPermission::PublicRead)
        return true;
    return record.permissionRead == ReadPermission::OwnerRead && std::get<1>(id) == callerId;
}

// Creates or overwrites one object and returns its new version. It doesn't look at the stored
// write permission, the expected version or the client-writable collections; WriteStorage tests
// those before it calls here. ValidateWrite runs first, so a refused object leaves neither a
// record nor a journal key behind.
std::string EmbeddedServer::State::WriteObject(const std::string& ownerId,
                                               const WriteStorageObject& object,
                                               bool valueChecked) {
    ValidateWrite(object, valueChecked);
    Touch(detail::kinds::kStorage,
          detail::Dump(Json::array({object.Collection, ownerId, object.Key})));
    // The subscript inserts an empty record for a new key. The empty createTime below is what
    // tells a new object from an overwritten one, and an overwrite keeps its first creation time.
    auto& record = storage[{object.Collection, ownerId, object.Key}];
    const std::string now = Now();
    if (record.createTime.empty())
        record.createTime = now;
    record.value = object.Value;
    record.version = VersionOf(object.Value);
    record.permissionRead = object.PermissionRead;
    record.permissionWrite = object.PermissionWrite;
    record.updateTime = now;
    return record.version;
}

// When `clientWritable` isn't set, clients may write every collection. Once it is set, a
// collection must be listed in it, so an empty set refuses all client writes and deletes. `what`
// is the verb put into the error message.
void EmbeddedServer::State::RequireClientWritable(const std::string& collection,
                                                  const char* what) const {
    if (clientWritable && !clientWritable->count(collection))
        throw ApiResponseException(
            ErrorKind::PermissionDenied,
            std::string("Storage ") + what + " rejected - the collection is kept by the server.");
}

Json EmbeddedServer::State::ListStorage(const Caller& caller, const Json& body) const {
    const std::string collection = body.value("Collection", std::string());
    const std::string owner = body.value("UserId", std::string());
    const int limit = detail::RequireLimit(body, 100);
    const std::uint64_t offset = detail::DecodeCursor("st", body.value("Cursor", std::string()));
    if (collection.empty())
        throw ApiResponseException(ErrorKind::InvalidArgument, "Invalid collection.");
    // Filtering comes before paging, so the cursor counts the objects this caller can read and a
    // page isn't cut short by hidden ones. A cursor therefore fits only the caller, collection and
    // owner filter it was made with.
    std::vector<StorageObject> readable;
    // Empty owner and key strings sort before all others, so lower_bound lands on the collection's
    // first object. The keys of one collection are adjacent, and the loop can stop at the first
    // different one.
    for (auto it = storage.lower_bound({collection, "", ""});
         it != storage.end() && std::get<0>(it->first) == collection; ++it) {
        if (!owner.empty() && std::get<1>(it->first) != owner)
            continue;
        if (CanRead(it->first, it->second, caller.userId))
            readable.push_back(it->second.ObjectOf(it->first));
    }
    StorageObjectList list;
    list.Objects = Page(readable, offset, limit, list.Cursor, "st");
    return Json(list);
}

Json EmbeddedServer::State::ReadStorage(const Caller& caller, const Json& body) const {
    Json objects = Json::array();
    // Objects that don't exist and objects the caller may not read are both left out without an
    // error. The answer can be shorter than the request, so clients must match results by key and
    // not by position.
    for (const auto& id : body.value("ObjectIds", std::vector<StorageObjectId>())) {
        // An id without a user means the caller's own object.
        const std::string owner = id.UserId.empty() ? caller.userId : id.UserId;
        auto found = storage.find({id.Collection, owner, id.Key});
        if (found != storage.end() && CanRead(found->first, found->second, caller.userId))
            objects.push_back(found->second.ObjectOf(found->first));
    }
    return Json{{"Objects", objects}};
}

Json EmbeddedServer::State::WriteStorage(const Caller& caller, const Json& body) {
    // Looks at the raw JSON numbers before they are decoded into enums. The returned values are
    // dropped; the calls matter only for refusing a bad number. A permission left out counts as 1.
    for (const auto& object : body.value("Objects", Json::array())) {
        if (!object.is_object())
            continue;  // refused by the decoding below
        detail::WholeNumber(object, "PermissionRead", 1, 0, 2);
        detail::WholeNumber(object, "PermissionWrite", 1, 0, 1);
    }
    const auto objects = body.value("Objects", std::vector<WriteStorageObject>());
    // The first pass checks every object and the second writes them, so one refusal rejects the
    // whole batch with nothing stored. Merging the loops would leave the earlier objects written
    // when a later one throws.
    for (const auto& object : objects) {
        ValidateWrite(object, false);
        RequireClientWritable(object.Collection, "write");
        auto existing = storage.find({object.Collection, caller.userId, object.Key});
        const bool exists = existing != storage.end();
        if (exists && existing->second.permissionWrite == WritePermission::NoWrite)
            throw ApiResponseException(ErrorKind::PermissionDenied,
                                       "Storage write rejected - not permitted.");
        // An empty version writes unconditionally, "*" writes only if the object doesn't exist
        // yet, and any other text must equal the stored version. A client that read version A and
        // sends A is refused once another write has changed the value, and also when the object
        // has been deleted.
        if ((object.Version == "*" && exists) ||
            (!object.Version.empty() && object.Version != "*" &&
             (!exists || existing->second.version != object.Version)))
            throw ApiResponseException(ErrorKind::Aborted,
                                       "Storage write rejected - version check failed.");
    }
    Json acks = Json::array();
    for (const auto& object : objects) {
        // The value was parsed in the first pass, so `true` avoids parsing it again.
        const std::string version = WriteObject(caller.userId, object, true);
        acks.push_back(StorageObjectAck{object.Collection, object.Key, version, caller.userId});
    }
    return Json{{"Acks", acks}};
}

// Checks all ids before erasing any, as WriteStorage does, so a refused id leaves the whole batch
// in place. Clients can delete their own objects only; naming another user is an error, not a
// skipped id.
Json EmbeddedServer::State::DeleteStorage(const Caller& caller, const Json& body) {
    const auto ids = body.value("ObjectIds", std::vector<StorageObjectId>());
    for (const auto& id : ids) {
        RequireClientWritable(id.Collection, "delete");
        if (!id.UserId.empty() && id.UserId != caller.userId)
            throw ApiResponseException(ErrorKind::PermissionDenied,
                                       "Storage delete rejected - not the owner.");
        auto existing = storage.find({id.Collection, caller.userId, id.Key});
        // Deleting an object that isn't there succeeds, even when the id carries a version, so a
        // client can repeat a delete whose answer it lost.
        if (existing == storage.end())
            continue;
        if (existing->second.permissionWrite == WritePermission::NoWrite)
            throw ApiResponseException(ErrorKind::PermissionDenied,
                                       "Storage delete rejected - not permitted.");
        if (!id.Version.empty() && id.Version != existing->second.version)
            throw ApiResponseException(ErrorKind::Aborted,
                                       "Storage delete rejected - version check failed.");
    }
    // erase returns 0 for an absent key, so only real removals reach the journal. CommitChanges
    // then finds no object under the key and records the deletion.
    for (const auto& id : ids)
        if (storage.erase({id.Collection, caller.userId, id.Key}))
            Touch(detail::kinds::kStorage,
                  detail::Dump(Json::array({id.Collection, caller.userId, id.Key})));
    return Json::object();
}

// ---- leaderboards and tournaments -------------------------------------------------------

Board& EmbeddedServer::State::RequireBoard(const std::string& id, bool tournament) {
    // Leaderboards and tournaments share one map and differ only in whether `tournament` is set.
    // Asking for one kind with the other's id is answered as not found. The reference stays valid
    // only while the board is in the map.
    auto found = boards.find(id);
    if (found == boards.end() || found->second.tournament.has_value() != tournament)
        throw ApiResponseException(ErrorKind::NotFound,
                                   tournament ? "Tournament not found." : "Leaderboard not found.");
    return found->second;
}

// Applies one submitted score under the board's operator. The metadata is checked before the
// journal and the record are touched, so invalid metadata can't leave an empty record on the
// board.
void EmbeddedServer::State::WriteBoardRecord(Board& board, const std::string& ownerId,
                                             const std::string& username, std::int64_t score,
                                             std::int64_t subscore, const std::string& metadata) {
    detail::RequireJsonObject(metadata, "Record metadata");
    const std::int64_t now = NowMs();
    Touch(detail::kinds::kRecord, detail::Dump(Json::array({board.id, ownerId})));
    auto [it, added] = board.records.try_emplace(ownerId);
    BoardRecord& record = it->second;
    // Better means strictly better, with the subscore deciding equal scores. On a descending board
    // holding 100/5, a submitted 100/7 is better, while 100/5 and 90/9 are not. For a new record
    // this compares with default values, and the `added` branch ignores the result.
    const bool better =
        board.ascending
            ? (score < record.score || (score == record.score && subscore < record.subscore))
            : (score > record.score || (score == record.score && subscore > record.subscore));
    // The first score is stored as it is under every operator, because there is nothing to compare
    // with or add to.
    if (added) {
        record.ownerId = ownerId;
        record.createMs = now;
        record.score = score;
        record.subscore = subscore;
    } else if (board.op == LeaderboardOperator::Set ||
               (board.op == LeaderboardOperator::Best && better)) {
        record.score = score;
        record.subscore = subscore;
    } else if (board.op == LeaderboardOperator::Increment) {
        // Plain signed addition that overflows is undefined in C++, so the sums go through the
        // helper.
        record.score = detail::SaturatingAdd(record.score, score);
        record.subscore = detail::SaturatingAdd(record.subscore, subscore);
    }
    // These fields change on every submission, even when Best keeps the old score. With 100
    // stored, a submitted 90 leaves the score at 100 but replaces the metadata and raises numScore
    // by one. updateMs also breaks ties in RankedRecords.
    record.username = username;
    record.metadata = metadata;
    record.numScore += 1;
    record.updateMs = now;
}

// Ranks the whole board on each call; no rank is stored, so WriteBoardRecord has none to keep up
// to date. Pointers are sorted to avoid moving whole records, and they hold because the board
// isn't changed here.
std::vector<LeaderboardRecord> EmbeddedServer::State::RankedRecords(const Board& board) const {
    std::vector<const BoardRecord*> sorted;
    for (const auto& [owner, record] : board.records)
        sorted.push_back(&record);
    std::sort(sorted.begin(), sorted.end(), [&board](const BoardRecord* a, const BoardRecord* b) {
        if (a->score != b->score)
            return board.ascending ? a->score < b->score : a->score > b->score;
        if (a->subscore != b->subscore)
            return board.ascending ? a->subscore < b->subscore : a->subscore > b->subscore;
        // Among equal scores and subscores the record updated earlier ranks higher.
        if (a->updateMs != b->updateMs)
            return a->updateMs < b->updateMs;
        // Owner ids are unique on a board, so this last step leaves no two records equal. The
        // order is then the same on each call, which the page positions in ListRecords depend on.
        return a->ownerId < b->ownerId;
    });
    std::vector<LeaderboardRecord> ranked;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const BoardRecord& r = *sorted[i];
        LeaderboardRecord record;
        record.LeaderboardId = board.id;
        record.OwnerId = r.ownerId;
        record.Username = r.username;
        record.Score = r.score;
        record.Subscore = r.subscore;
        record.NumScore = r.numScore;
        record.Metadata = r.metadata;
        record.CreateTime = gameserver::detail::FormatUtc(r.createMs);
        record.UpdateTime = gameserver::detail::FormatUtc(r.updateMs);
        // Ranks start at 1 and aren't shared: two owners with the same score get different ranks.
        record.Rank = static_cast<std::int64_t>(i + 1);
        ranked.push_back(std::move(record));
    }
    return ranked;
}

// Serves leaderboards and tournaments alike; the flag picks the id's field name and the kind of
// board that RequireBoard accepts.
Json EmbeddedServer::State::ListRecords(const Json& body, bool tournament) {
    const std::string id = body.value(tournament ? "TournamentId" : "LeaderboardId", std::string());
    const Board& board = RequireBoard(id, tournament);
    const auto owners = body.value("OwnerIds", std::vector<std::string>());
    const int limit = detail::RequireLimit(body, 100);
    const std::uint64_t offset = detail::DecodeCursor("lb", body.value("Cursor", std::string()));
    const std::vector<LeaderboardRecord> ranked = RankedRecords(board);

    LeaderboardRecordList list;
    list.Records = Page(ranked, offset, limit, list.NextCursor, "lb");
    // The first page has no previous cursor. With limit 20, offset 30 leads back to 10, while
    // offset 10 leads to 0. The comparison is needed because the offset is unsigned and 10 - 20
    // would wrap to a huge position.
    if (offset > 0)
        list.PrevCursor = detail::EncodeCursor(
            "lb", offset > static_cast<std::uint64_t>(limit) ? offset - limit : 0);
    // The requested owners are looked up in the full ranking, not just in this page, so a client
    // gets its own rank whatever page it shows. They come in rank order, and owners without a
    // record are left out.
    for (const auto& record : ranked)
        if (std::find(owners.begin(), owners.end(), record.OwnerId) != owners.end())
            list.OwnerRecords.push_back(record);
    list.RankCount = static_cast<std::int64_t>(ranked.size());
    return Json(list);
}

Json EmbeddedServer::State::ListRecordsAround(const Json& body, bool tournament) {
    const std::string id = body.value(tournament ? "TournamentId" : "LeaderboardId", std::string());
    const Board& board = RequireBoard(id, tournament);
    const std::string owner = body.value("OwnerId", std::string());
    const int limit = detail::RequireLimit(body, 100);
    const std::vector<LeaderboardRecord> ranked = RankedRecords(board);

    LeaderboardRecordList list;
    list.RankCount = static_cast<std::int64_t>(ranked.size());
    auto it = std::find_if(ranked.begin(), ranked.end(),
                           [&owner](const LeaderboardRecord& r) { return r.OwnerId == owner; });
    // An owner without a record gets empty lists and the board's size, not an error.
    if (it == ranked.end())
        return Json(list);
    const auto index = static_cast<std::int64_t>(it - ranked.begin());
    const auto size = static_cast<std::int64_t>(ranked.size());
    // Centres the window on the owner, then pushes it back inside the board. With 10 records and
    // limit 5, index 0 gives -2 and then 0, so records 0 to 4; index 9 gives 7 and then 5, so
    // records 5 to 9. An even limit puts the extra record below the owner.
    std::int64_t start = index - (limit - 1) / 2;
    // The max must come last: on a board smaller than the limit, `size - limit` is negative and
    // the window has to start at 0.
    start = std::max<std::int64_t>(0, std::min<std::int64_t>(start, size - limit));
    for (std::int64_t i = start; i < size && i < start + limit; ++i)
        list.Records.push_back(ranked[static_cast<std::size_t>(i)]);
    list.OwnerRecords.push_back(*it);
    return Json(list);
}

Json EmbeddedServer::State::ListTournaments(const Json& body) const {
    // Both ends are inclusive, and a request without them covers categories 0 to 127.
    const auto categoryStart = detail::WholeNumber(body, "CategoryStart", 0, INT32_MIN, INT32_MAX);
    const auto categoryEnd = detail::WholeNumber(body, "CategoryEnd", 127, INT32_MIN, INT32_MAX);
    const auto startTime = body.value("StartTime", std::optional<std::int64_t>());
    const auto endTime = body.value("EndTime", std::optional<std::int64_t>());
    const int limit = detail::RequireLimit(body, 100);
    const std::uint64_t offset = detail::DecodeCursor("tn", body.value("Cursor", std::string()));
    if (categoryStart < 0 || categoryEnd < categoryStart)
        throw ApiResponseException(ErrorKind::InvalidArgument, "Invalid category range.");
    std::vector<Tournament> matching;
    for (const auto& [id, board] : boards) {
        if (!board.tournament)
            continue;
        // Works on a copy, since Size is filled in from the record count at this moment and the
        // stored tournament must stay as it is.
        Tournament tournament = *board.tournament;
        if (tournament.Category < categoryStart || tournament.Category > categoryEnd)
            continue;
        if (startTime && tournament.StartActive < *startTime)
            continue;
        // A tournament with EndActive 0 passes any end filter.
        if (endTime && tournament.EndActive != 0 && tournament.EndActive > *endTime)
            continue;
        tournament.Size = static_cast<int>(board.records.size());
        matching.push_back(std::move(tournament));
    }
    TournamentList list;
    list.Tournaments = Page(matching, offset, limit, list.Cursor, "tn");
    return Json(list);
}

// ---- notifications ----------------------------------------------------------------------

std::string EmbeddedServer::State::PushNotification(const std::string& userId,
                                                    const std::string& subject,
                                                    const std::string& content, int code,
                                                    const std::string& senderId, bool persistent) {
    // The user and the content are checked first, so a refusal stores and sends nothing.
    // AddFriends calls this after changing the friend edges, with ids that ResolveUsers took from
    // the account tables.
    if (!accounts.count(userId))
        throw ApiResponseException(ErrorKind::NotFound, "User not found.");
    detail::RequireJsonObject(content, "Notification content");
    Notification notification;
    notification.Id = gameserver::detail::NewUuid();
    notification.Subject = subject;
    notification.Content = content;
    notification.Code = code;
    notification.SenderId = senderId;
    notification.CreateTime = Now();
    notification.Persistent = persistent;
    if (persistent) {
        // Each stored notification takes the next number of the shared counter, so a user's list
        // stays sorted by number, with gaps where other events took theirs. ListNotifications
        // depends on that order.
        notifications[userId].emplace_back(++nextSeq, notification);
        Touch(detail::kinds::kNotifications, userId);
    }
    // Delivery is tried for both kinds. One that isn't persistent exists only in this message and
    // can't be listed later.
    DeliverToUser(userId, rt::kNotifications, Json{{"Notifications", Json::array({notification})}});
    return notification.Id;
}

Json EmbeddedServer::State::ListNotifications(const Caller& caller, const Json& body) const {
    const int limit = detail::RequireLimit(body, 100);
    const std::string cursor = body.value("CacheableCursor", std::string());
    // Unlike the paging cursors, this one holds the sequence number of the last notification seen.
    // Deleting older notifications therefore doesn't make a client skip or repeat any.
    const std::uint64_t after = detail::DecodeCursor("nt", cursor);
    NotificationList list;
    std::uint64_t last = 0;
    if (auto found = notifications.find(caller.userId); found != notifications.end()) {
        for (const auto& [seq, notification] : found->second) {
            if (seq <= after)
                continue;
            if (list.Notifications.size() >= static_cast<std::size_t>(limit))
                break;
            list.Notifications.push_back(notification);
            last = seq;
        }
    }
    // With numbers 4, 9 and 12 and limit 2, the first call returns 4 and 9 with cursor 9, and the
    // next returns 12 with cursor 12. After that nothing is found and the client gets its own
    // cursor back, so it can go on asking from there.
    list.CacheableCursor = list.Notifications.empty() ? cursor : detail::EncodeCursor("nt", last);
    return Json(list);
}

Json EmbeddedServer::State::DeleteNotifications(const Caller& caller, const Json& body) {
    const auto ids = body.value("Ids", std::vector<std::string>());
    // Only the caller's list is searched, so unknown ids and other users' ids have no effect. The
    // list is journaled as one entry per user, whatever number of ids match.
    if (auto found = notifications.find(caller.userId); found != notifications.end()) {
        Touch(detail::kinds::kNotifications, caller.userId);
        std::erase_if(found->second, [&ids](const auto& entry) {
            return std::find(ids.begin(), ids.end(), entry.second.Id) != ids.end();
        });
    }
    return Json::object();
}

// ---- friends ----------------------------------------------------------------------------

std::vector<std::string> EmbeddedServer::State::ResolveUsers(const Json& body) const {
    // Unknown ids and names are dropped without an error. A user given both by id and by name
    // appears twice, so the callers' loops must tolerate repeats.
    std::vector<std::string> ids;
    for (const auto& id : body.value("Ids", std::vector<std::string>()))
        if (accounts.count(id))
            ids.push_back(id);
    for (const auto& name : body.value("Usernames", std::vector<std::string>()))
        if (auto found = usernames.find(name); found != usernames.end())
            ids.push_back(found->second);
    return ids;
}

// Counts accepted friends only; invites and blocks don't count. A user without any edges gives 0.
int EmbeddedServer::State::EdgeCount(const std::string& userId) const {
    auto found = friends.find(userId);
    if (found == friends.end())
        return 0;
    return static_cast<int>(
        std::count_if(found->second.begin(), found->second.end(),
                      [](const auto& e) { return e.second.state == FriendState::Friend; }));
}

// An absent or null State lists every edge, blocks included; otherwise only edges in that state
// are returned.
Json EmbeddedServer::State::ListFriends(const Caller& caller, const Json& body) const {
    const std::optional<std::int64_t> state =
        body.contains("State") && !body["State"].is_null()
            ? std::optional(detail::WholeNumber(body, "State", 0, INT32_MIN, INT32_MAX))
            : std::nullopt;
    const int limit = detail::RequireLimit(body, 1000);
    const std::uint64_t offset = detail::DecodeCursor("fr", body.value("Cursor", std::string()));
    if (state && (*state < 0 || *state > 3))
        throw ApiResponseException(ErrorKind::InvalidArgument, "Invalid friend state.");
    std::vector<std::pair<std::uint64_t, Friend>> edges;
    if (auto found = friends.find(caller.userId); found != friends.end()) {
        for (const auto& [other, edge] : found->second) {
            if (state && static_cast<int>(edge.state) != *state)
                continue;
            Friend entry;
            // `at` throws for an unknown id, so every edge must lead to an existing account.
            entry.User = UserOf(accounts.at(other));
            entry.State = edge.state;
            entry.UpdateTime = gameserver::detail::FormatUtc(edge.updateMs);
            edges.emplace_back(edge.seq, std::move(entry));
        }
    }
    // The edges are stored by user id. Sorting by sequence number lists them in the order they
    // were made, and an accepted invite keeps its place because AddFriends keeps its number.
    std::sort(edges.begin(), edges.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Friend> ordered;
    for (auto& edge : edges)
        ordered.push_back(std::move(edge.second));
    FriendList list;
    list.Friends = Page(ordered, offset, limit, list.Cursor, "fr");
    return Json(list);
}

Json EmbeddedServer::State::AddFriends(const Caller& caller, const Json& body) {
    const std::vector<std::string> targets = ResolveUsers(body);
    // Checked before the loop so that nothing has changed when it throws. It also ensures that
    // `mine` and `theirs` below are two different maps.
    if (std::find(targets.begin(), targets.end(), caller.userId) != targets.end())
        throw ApiResponseException(ErrorKind::InvalidArgument, "Cannot add self as friend.");
    const std::int64_t now = NowMs();
    for (const auto& target : targets) {
        Touch(detail::kinds::kFriends, caller.userId);
        Touch(detail::kinds::kFriends, target);
        auto& mine = friends[caller.userId];
        auto& theirs = friends[target];
        auto myEdge = mine.find(target);
        auto theirEdge = theirs.find(caller.userId);
        // A block on either side ends the attempt without an error or a notification, so the
        // caller isn't told about it.
        if ((myEdge != mine.end() && myEdge->second.state == FriendState::Blocked) ||
            (theirEdge != theirs.end() && theirEdge->second.state == FriendState::Blocked))
            continue;
        // No edge yet means a new invite, stored on both sides with opposite states. An edge that
        // is already InviteSent or Friend matches neither branch, so repeating the request changes
        // no edge and sends no second notification.
        if (myEdge == mine.end()) {
            mine[target] = {FriendState::InviteSent, now, ++nextSeq};
            theirs[caller.userId] = {FriendState::InviteReceived, now, ++nextSeq};
            PushNotification(target, caller.username + " wants to add you as a friend",
                             detail::Dump(Json{{"username", caller.username}}),
                             kNotificationFriendRequest, caller.userId, true);
        } else if (myEdge->second.state == FriendState::InviteReceived) {
            // Adding someone who has already invited the caller accepts the invite, and both sides
            // become Friend.
            myEdge->second.state = FriendState::Friend;
            myEdge->second.updateMs = now;
            // The other side keeps its old sequence number and thus its place in their list. A new
            // number is taken only if their edge is gone.
            theirs[caller.userId] = {FriendState::Friend, now,
                                     theirEdge != theirs.end() ? theirEdge->second.seq : ++nextSeq};
            PushNotification(target, caller.username + " accepted your friend request",
                             detail::Dump(Json{{"username", caller.username}}),
                             kNotificationFriendAccepted, caller.userId, true);
        }
    }
    return Json::object();
}

Json EmbeddedServer::State::DeleteFriends(const Caller& caller, const Json& body) {
    for (const auto& target : ResolveUsers(body)) {
        Touch(detail::kinds::kFriends, caller.userId);
        Touch(detail::kinds::kFriends, target);
        // Removes the caller's edge whatever its state, so one call ends a friendship, withdraws
        // or declines an invite, or lifts the caller's own block.
        friends[caller.userId].erase(target);
        auto& theirs = friends[target];
        // The other user's block must survive; otherwise the blocked caller could remove it and
        // send invites again.
        if (auto edge = theirs.find(caller.userId);
            edge != theirs.end() && edge->second.state != FriendState::Blocked)
            theirs.erase(edge);
    }
    return Json::object();
}

}  // namespace gorvane::gameserver::embedded
