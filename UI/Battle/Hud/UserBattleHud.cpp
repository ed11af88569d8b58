/*
 * Fills the two players' name plates and keeps the score of rounds won. The manager waits for the
 * HUD setup event and sends each player's data to a plate by comparing the nickname with the local
 * account's name. The rounds controller resets its markers and counts at setup, then raises one
 * side's count for each round result and once for the end of the match. A round marker shows its
 * own stored result through a toggle and a pair of images.
 */
#include "UI/Battle/Hud/UserBattleHud.h"

#include "Backend/Services/IAuthenticationService.h"
#include "Backend/Services/IMatchService.h"
#include "Backend/Services/IMatchmakingService.h"
#include "Platform/GameServer/Records.h"
#include "Platform/Services/ServiceLocator.h"
#include "UI/Battle/BattleScreenSystem.h"
#include "UI/Home/AvatarLoader.h"

namespace gorvane {

// ---- plates ----

void UserBattleHud::Setup(const std::string& username, const std::string& avatarId,
                          const std::string& rank) {
    // The name is the player's own text: shown as it is written.
    if (_usernameText)
        _usernameText->SetText(EscapeRichText(username));
    // Rich text is switched on for the rank, so markup in it is rendered, whereas the name above
    // is escaped first.
    if (_userRank) {
        _userRank->SetRichText(true);
        _userRank->SetText(rank);
    }
    // The avatar loads in the background and may appear after the texts; an empty id leaves the
    // current image in place.
    if (!avatarId.empty() && _userImage)
        AvatarLoader::SetAvatarDataAsync(_userImage, avatarId).Forget();
}

void UserBattleHudManager::Setup() {
    _matchService = services::GetService<IMatchService>();
    _authenticationService = services::GetService<IAuthenticationService>();
    if (_matchService)
        _matchService->FetchMatch();
    _matchmakingService = services::GetService<IMatchmakingService>();
    // Returning here also skips the subscription below, so without a matchmaking service this
    // manager fills no plate.
    if (!_matchmakingService)
        return;
    // The presences are read as the matchmaker recorded them; the plates
    // show the loader's sides.
    _matchmakingService->GetUserPresences();
    _eventHandles.Listen<SetupBattleHudEvent>(*this,
                                              &UserBattleHudManager::HandleSetupBattleHudEvent);
}

void UserBattleHudManager::Dispose() {
    _eventHandles.RemoveAll();
}

std::string UserBattleHudManager::ThisUsername() const {
    auto account = _authenticationService ? _authenticationService->FetchApiAccount() : nullptr;
    if (!account)
        return {};
    // The display name wins over the username, which is used only when the display name is empty.
    // Without an account the result is an empty string, which matches no one because SetUsername
    // skips empty nicknames.
    return account->User.DisplayName.empty() ? account->User.Username : account->User.DisplayName;
}

void UserBattleHudManager::HandleSetupBattleHudEvent(const SetupBattleHudEvent& e) {
    SetUsername(e.SelfUserBattleInfo, ThisUsername());
    SetUsername(e.EnemyUserBattleInfo, ThisUsername());
}

void UserBattleHudManager::SetUsername(const UserBattleInfo& user,
                                       const std::string& thisUsername) {
    if (user.Nickname.IsNullOrEmpty())
        return;
    // The side comes from this exact, case-sensitive comparison and not from which field of the
    // event the data was in.
    const auto& plate = user.Nickname.Str() == thisUsername ? _userHud : _enemyUserHud;
    if (plate)
        plate->Setup(user.Nickname.Str(), user.AvatarId.Str(), user.Rank.Str());
}

// ---- round markers ----

void RoundWonToggle::Setup() {
    // May be null when the object has no toggle, which is why SetState tests it each time.
    _toggle = GetComponent<ui::Toggle>();
    _roundResult = RoundResultState::Unplayed;
    SetState();
}

void RoundWonToggle::ChangeState(RoundResultState roundResultState) {
    _roundResult = roundResultState;
    SetState();
}

void RoundWonToggle::SetState() {
    // Shows one result image and hides the opposite one, so a marker that changes from win to lose
    // never shows both. The shown image also becomes the toggle's graphic, so that the toggle's on
    // state applies to it.
    auto show = [this](const std::shared_ptr<ui::Image>& on,
                       const std::shared_ptr<ui::Image>& off) {
        if (on)
            on->SetEnabled(true);
        if (off)
            off->SetEnabled(false);
        if (_toggle) {
            _toggle->SetGraphic(on);
            _toggle->SetIsOn(true);
        }
    };
    switch (_roundResult) {
        case RoundResultState::Unplayed:
            // Only the toggle is turned off; both images keep their enabled state.
            if (_toggle)
                _toggle->SetIsOn(false);
            break;
        case RoundResultState::Win:
            show(_winImage, _loseImage);
            break;
        case RoundResultState::Lose:
            show(_loseImage, _winImage);
            break;
    }
}

// ---- rounds won ----

void RoundsWonController::Setup() {
    if (services::EventBus::Current()) {
        std::weak_ptr<RoundsWonController> weak =
            std::static_pointer_cast<RoundsWonController>(shared_from_this());
        // The listeners hold the controller weakly, so a subscription does not extend its life,
        // and an event that arrives after its destruction is ignored.
        auto alive = [weak]() -> std::shared_ptr<RoundsWonController> {
            auto self = weak.lock();
            return self && !self->IsDestroyed() ? self : nullptr;
        };
        _eventHandles.Add<NewRoundMessageReceivedEvent>(
            [alive](const NewRoundMessageReceivedEvent& e) {
                // Round results are counted directly, while the last round arrives with the end of
                // the match. A win, a loss and then a won match end give 1:0, 1:1 and 2:1.
                if (auto self = alive())
                    self->SetToggle(e.Message.IsWinner);
            });
        // The match's last round is counted once: a quit (ForceEndMatchEvent) gives it to the
        // opponent, and the server's end that follows it adds nothing more.
        _eventHandles.Add<EndMatchMessageReceivedEvent>(
            [alive](const EndMatchMessageReceivedEvent& e) {
                if (auto self = alive())
                    self->CountLastRound(e.Message.IsWinner);
            });
        _eventHandles.Add<ForceEndMatchEvent>([alive](const ForceEndMatchEvent&) {
            if (auto self = alive())
                self->CountLastRound(false);
        });
    }
    for (const auto& marker : _roundWonToggles)
        if (marker)
            marker->Setup();
    ClearRoundCount();
}

void RoundsWonController::Dispose() {
    _eventHandles.RemoveAll();
}

void RoundsWonController::ClearRoundCount() {
    _roundCountPlayer = 0;
    _roundCountEnemy = 0;
    if (_roundCountPlayerText)
        _roundCountPlayerText->SetText("0");
    if (_roundCountEnemyText)
        _roundCountEnemyText->SetText("0");
}

void RoundsWonController::CountLastRound(bool isWinner) {
    // The first end event decides. If the player quits at 1:1, the score becomes 1:2, and a later
    // end message leaves it there whatever winner it names.
    if (_matchEnded)
        return;
    _matchEnded = true;
    SetToggle(isWinner);
}

// Raises exactly one side's count and rewrites that side's label; the round markers are not
// touched. The count goes up even when its label is missing.
void RoundsWonController::SetToggle(bool isWInner) {
    if (isWInner) {
        ++_roundCountPlayer;
        if (_roundCountPlayerText)
            _roundCountPlayerText->SetText(std::to_string(_roundCountPlayer));
    } else {
        ++_roundCountEnemy;
        if (_roundCountEnemyText)
            _roundCountEnemyText->SetText(std::to_string(_roundCountEnemy));
    }
}

}  // namespace gorvane
