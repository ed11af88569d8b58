/*
 * Answers matchmaking calls as if no match existed, with finished tasks and without keeping state.
 * The answers agree with each other: no match object, no presences, an empty ongoing match id and
 * a failed reconnect.
 */
#pragma once
// A matchmaking service that finds nothing and joins nothing: the base of tests' doubles that
// record the few operations they care about.
#include "Backend/Services/IMatchmakingService.h"

namespace gorvane::testing {

class IdleMatchmakingService : public IMatchmakingService {
public:
    std::string MatchPrefProperty() const override { return "currentMatchId"; }
    // Completes without producing a match, so FetchMatch is still null afterwards.
    tasks::Task<void> StartMatchmakingAsync() override { return tasks::CompletedTask(); }
    tasks::Task<void> StopMatchmakingAsync() override { return tasks::CompletedTask(); }
    tasks::Task<void> JoinMatchAsync(std::string, bool) override { return tasks::CompletedTask(); }
    tasks::Task<void> LeaveMatchAsync() override { return tasks::CompletedTask(); }
    std::vector<std::shared_ptr<gameserver::UserPresence>> GetUserPresences() const override {
        return {};
    }
    tasks::Task<bool> TryToReconnectToOldMatch() override { return tasks::FromResult(false); }
    tasks::Task<void> CreateMatchWithNpcRpc(bool) override { return tasks::CompletedTask(); }
    tasks::Task<std::string> CheckForOngoingMatch() override {
        return tasks::FromResult(std::string());
    }
    std::shared_ptr<gameserver::Match> FetchMatch() const override { return nullptr; }
    tasks::Task<std::string> FetchUserAvatar(std::string) override {
        return tasks::FromResult(std::string());
    }
    // Fixed, because SetBattleMode discards its argument: after SetBattleMode(2) this still gives
    // 1. A test that depends on the mode overrides both.
    std::int32_t FetchBattleMode() const override { return 1; }
    void SetBattleMode(std::int32_t) override {}
    void SetNumberRound(std::int32_t) override {}
    void SetLootPotType(LootPotType) override {}
    void Dispose() override {}
};

}  // namespace gorvane::testing
