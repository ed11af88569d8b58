// Leaderboard and tournament reads of the player data service: every row of a leaderboard,
// one page of a tournament, and the player's own row of either. Nothing is cached and nothing
// is caught: a failed request fails the call.
#include <stdexcept>
#include <string>
#include <utility>

#include "Backend/Systems/UserDatabaseProtocol.h"

namespace gorvane {

namespace {

// Records asked for per page.
constexpr int kLeaderboardPageLimit = 50;

LeaderboardObject RowOf(const gameserver::LeaderboardRecord& record) {
    return LeaderboardObject(json::Text(std::to_string(record.Rank)), json::Text(record.Username),
                             json::Text(std::to_string(record.Score)));
}

void RequireSession(const std::shared_ptr<gameserver::IClient>& client,
                    const std::shared_ptr<gameserver::ISession>& session) {
    if (!client || !session)
        throw std::runtime_error("There is no game-server session");
}

}  // namespace

tasks::Task<std::vector<LeaderboardObject>> UserDatabaseSystem::LeaderboardCall(
    std::string leaderboardId) {
    RequireSession(_client, _session);
    std::vector<LeaderboardObject> rows;
    std::string cursor;
    // Every page until one comes without a next cursor.
    while (true) {
        tasks::Task<gameserver::LeaderboardRecordList> request =
            _client->ListLeaderboardRecordsAsync(_session, leaderboardId, {}, std::nullopt,
                                                 kLeaderboardPageLimit, cursor);
        const gameserver::LeaderboardRecordList page = co_await request;
        for (const auto& record : page.Records)
            rows.push_back(RowOf(record));
        if (page.NextCursor.empty())
            break;
        cursor = page.NextCursor;
    }
    co_return rows;
}

tasks::Task<LeaderboardObject> UserDatabaseSystem::LeaderboardSelfCall(std::string leaderboardId) {
    RequireSession(_client, _session);
    tasks::Task<gameserver::LeaderboardRecordList> request =
        _client->ListLeaderboardRecordsAroundOwnerAsync(_session, leaderboardId, _session->UserId(),
                                                        std::nullopt, 1);
    const gameserver::LeaderboardRecordList page = co_await request;
    // The last record listed wins; none listed leaves every field absent.
    LeaderboardObject row;
    for (const auto& record : page.Records)
        row = RowOf(record);
    co_return row;
}

tasks::Task<std::vector<LeaderboardObject>> UserDatabaseSystem::TournamentCall(
    std::string tournamentId) {
    RequireSession(_client, _session);
    // One page: a cursor in the answer is not followed.
    tasks::Task<gameserver::TournamentRecordList> request = _client->ListTournamentRecordsAsync(
        _session, tournamentId, {}, std::nullopt, kLeaderboardPageLimit, std::string());
    const gameserver::TournamentRecordList page = co_await request;
    std::vector<LeaderboardObject> rows;
    rows.reserve(page.Records.size());
    for (const auto& record : page.Records)
        rows.push_back(RowOf(record));
    co_return rows;
}

tasks::Task<LeaderboardObject> UserDatabaseSystem::TournamentSelfCall(std::string tournamentId) {
    RequireSession(_client, _session);
    tasks::Task<gameserver::TournamentRecordList> request =
        _client->ListTournamentRecordsAroundOwnerAsync(_session, tournamentId, _session->UserId(),
                                                       std::nullopt, 1);
    const gameserver::TournamentRecordList page = co_await request;
    LeaderboardObject row;
    for (const auto& record : page.Records)
        row = RowOf(record);
    co_return row;
}

}  // namespace gorvane
