#pragma once
// The two player plates (name, rank, avatar) filled when the battle loader
// announces the battle, and the counters of battle rounds won in a match of
// several rounds.
#include <memory>
#include <string>
#include <vector>

#include "Backend/Events/MatchEvents.h"
#include "Backend/Struct/UserBattleInfo.h"
#include "Platform/Services/EventBus.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Toggle.h"
#include "core/Core/SceneSystem.h"

namespace gorvane {

class IAuthenticationService;
class IMatchService;
class IMatchmakingService;

class UserBattleHud : public engine::Component {
public:
    // Editor data.
    std::shared_ptr<ui::Label> _usernameText;
    std::shared_ptr<ui::Label> _userRank;
    std::shared_ptr<ui::Image> _userImage;

    void Setup(const std::string& username, const std::string& avatarId, const std::string& rank);
};

class UserBattleHudManager : public Manager {
public:
    // Editor data.
    std::shared_ptr<UserBattleHud> _userHud;
    std::shared_ptr<UserBattleHud> _enemyUserHud;

    void Setup() override;
    void Dispose() override;
    void HandleSetupBattleHudEvent(const SetupBattleHudEvent& e);
    // Fills the local plate when the side's nickname is the local name
    // (exactly, letter case included), else the opponent's plate.
    void SetUsername(const UserBattleInfo& user, const std::string& thisUsername);

private:
    // The signed-in account's display name, else its user name.
    std::string ThisUsername() const;

    std::shared_ptr<IAuthenticationService> _authenticationService;
    std::shared_ptr<IMatchService> _matchService;
    std::shared_ptr<IMatchmakingService> _matchmakingService;
    services::ListenerSet _eventHandles;
};

enum class RoundResultState { Unplayed = 0, Win = 1, Lose = 2 };

// One round marker.
class RoundWonToggle : public engine::Component {
public:
    // Editor data.
    std::shared_ptr<ui::Image> _winImage;
    std::shared_ptr<ui::Image> _loseImage;

    void Setup();
    void ChangeState(RoundResultState roundResultState);
    RoundResultState RoundResult() const { return _roundResult; }

private:
    void SetState();

    std::shared_ptr<ui::Toggle> _toggle;
    RoundResultState _roundResult = RoundResultState::Unplayed;
};

class RoundsWonController : public Manager {
public:
    // Editor data.
    std::shared_ptr<ui::Label> _roundCountPlayerText;
    std::shared_ptr<ui::Label> _roundCountEnemyText;
    std::vector<std::shared_ptr<RoundWonToggle>> _roundWonToggles;

    void Setup() override;
    void Dispose() override;
    void ClearRoundCount();
    void SetToggle(bool isWInner);
    // The match's end (the server's or a quit): counts its last round, once per match.
    void CountLastRound(bool isWinner);

    int PlayerRounds() const { return _roundCountPlayer; }
    int EnemyRounds() const { return _roundCountEnemy; }

private:
    int _roundCountPlayer = 0;
    int _roundCountEnemy = 0;
    bool _matchEnded = false;
    services::ListenerSet _eventHandles;
};

}  // namespace gorvane
