#pragma once
// The profile popup over home: its page (ProfileHome: the display name, the
// referral code with a copy button and nine stat cards) and its avatar chooser
// (ProfileAvatarPopup: every avatar of the catalogue; the chosen one is written
// into the player's account). The two take turns on the screen.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Backend/Dbos/AvatarDbo.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Json/Types.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/PointerEvents.h"
#include "Platform/UI/Selectable.h"
#include "UI/Core/UIScreen.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

namespace gameserver {
class IClient;
class ISession;
}  // namespace gameserver

class IAudioService;
class IAuthenticationService;
class IGlobalDatabaseService;
class IAccountData;
class IMonsterRosterData;
class ProfileAvatarPopup;
class ProfileHome;

// The stats of the profile: title and icon key, in the order the cards show.
struct ProfileInfo {
    static constexpr std::string_view _prefix = "Profile";
    static constexpr std::string_view TotalBattles = "Total Battles";
    static constexpr std::string_view TotalWins = "Total Wins";
    static constexpr std::string_view TotalLosses = "Total Losses";
    static constexpr std::string_view HoursPlayed = "Hours Played";
    static constexpr std::string_view FaceoffWins = "Faceoff Wins";
    static constexpr std::string_view DuoWins = "Duo Wins";
    static constexpr std::string_view TrioWins = "Trio Wins";
    static constexpr std::string_view OverallRank = "Overall Rank";
    static constexpr std::string_view Gorvanes = "Gorvanes";

    struct Stat {
        std::string_view title;
        std::string_view iconSuffix;
        std::string IconKey() const { return std::string(_prefix) + std::string(iconSuffix); }
    };
    static constexpr std::array<Stat, 9> StatsIcon{{
        {TotalBattles, "_Lightning"},
        {TotalWins, "_Crown"},
        {TotalLosses, "_Skull"},
        {HoursPlayed, "_HourGlass"},
        {FaceoffWins, "_VS"},
        {DuoWins, "_Duo"},
        {TrioWins, "_Trio"},
        {OverallRank, "_Trophy"},
        {Gorvanes, "_Cards"},
    }};
};

class ProfileScreen : public UIScreen {
public:
    // Editor-set.
    std::shared_ptr<ProfileHome> _profileHome;
    std::shared_ptr<ProfileAvatarPopup> _profileAvatarPopup;
    std::shared_ptr<ui::Button> _closeButton, _background, _changeNameButton;
    std::shared_ptr<ScreenData> _changeDisplayNameScreenData;

    void Setup() override;
    void Dispose() override;
    void CloseSelf() override;

    void HandleCloseButtonClick() { CloseSelf(); }
    void HandleOpenChangeNameClick();

private:
    services::EventBus* _eventService = nullptr;
    bool _closed = false;
};

// One stat card.
class ProfileStat : public engine::Component {
public:
    std::shared_ptr<ui::Label> _stat, _title;
    std::shared_ptr<ui::Image> _icon;

    void Setup(std::string_view title, const std::string& iconKey, std::string value);
};

class ProfileHome : public engine::Component {
public:
    static constexpr std::string_view ReferralCopyMessage = "COPIED!";
    static constexpr int DisplayInterim = 1000;
    static constexpr std::string_view NoValue = "N/A";

    // Editor-set. `_referralContainer` carries a button and, below it, a label.
    std::shared_ptr<ui::Button> _closeButton, _avatarButton, _background;
    std::shared_ptr<ui::Label> _username;
    std::shared_ptr<engine::GameObject> _statsContainer;
    engine::Prefab _statsCard;
    std::shared_ptr<engine::GameObject> _profileAvatarPopup;
    std::shared_ptr<engine::GameObject> _referralContainer;

    void Setup();
    void Dispose();
    void HandleReferralButtonClick();
    void HandleAvatarButtonClick();
    // Hides the page.
    void HandleCloseButtonClick();

    // The stat values in card order: the four match-history values, the three board scores
    // and the overall rank, and the monster count; "N/A" where a value is missing, each in
    // its own place whatever else is missing.
    static std::vector<std::string> StatValues(const std::vector<std::string>& matchHistory,
                                               const std::vector<std::string>& records,
                                               std::optional<std::size_t> monsters);
    const std::vector<std::shared_ptr<ProfileStat>>& Stats() const { return _stats; }

protected:
    void OnDestroy() override { Dispose(); }

private:
    tasks::Task<void> SetupAsync();
    tasks::Task<void> ReadNameAsync();
    tasks::Task<void> ShowCopiedAsync();

    std::shared_ptr<IAuthenticationService> _authenticationService;
    std::shared_ptr<IAccountData> _userDatabaseService;
    std::shared_ptr<IMonsterRosterData> _monsterRoster;
    services::EventBus* _eventService = nullptr;
    services::ListenerSet _eventHandles;
    std::shared_ptr<ui::Button> _referralButton;
    std::shared_ptr<ui::Label> _referralDisplay;
    std::string _referralText;
    std::vector<std::string> _data;
    std::vector<std::shared_ptr<ProfileStat>> _stats;
};

// One avatar of the chooser.
class ProfileAvatarSlot : public engine::Component {
public:
    std::shared_ptr<ui::Image> _iconImage;
    std::shared_ptr<engine::GameObject> _highlight;

    const std::shared_ptr<ui::Image>& IconImage() const { return _iconImage; }
    const std::shared_ptr<engine::GameObject>& Highlight() const { return _highlight; }
};

class ProfileHandler;

// Keeps one slot of the chooser selected.
class ProfileManager : public engine::Component {
public:
    std::shared_ptr<ProfileHandler> SelectedCard;
    const std::vector<std::shared_ptr<ProfileHandler>>& AllCards() const { return _allCards; }

    void SelectCard(const std::shared_ptr<ProfileHandler>& card);
    void DeselectAll();
    void AddCard(std::shared_ptr<ProfileHandler> card);
    void RemoveCard(const std::shared_ptr<ProfileHandler>& card);

private:
    std::vector<std::shared_ptr<ProfileHandler>> _allCards;
};

// Added to each slot: a click selects it, grows it and plays the select sound.
class ProfileHandler : public engine::Component, public ui::IPointerClickHandler {
public:
    float _moveTime = 0.1f;
    float _scaleAmount = 1.1f;  // 0 to 2

    void Init(std::shared_ptr<ProfileManager> manager);
    void OnPointerClick(ui::PointerEventData& data) override;
    void Select();
    void Deselect();
    // Back to the start scale at once.
    void ResetScale();
    const std::shared_ptr<ProfileAvatarSlot>& Avatar() const { return _avatar; }

protected:
    void Start() override;

private:
    void ScaleTo(float factor);

    engine::Vector3 _startScale = engine::Vector3::One();
    bool _started = false;
    std::weak_ptr<ProfileManager> _selectionManager;
    std::shared_ptr<ProfileAvatarSlot> _avatar;
    std::shared_ptr<IAudioService> _audioService;
};

class ProfileAvatarPopup : public engine::Component {
public:
    // Editor-set.
    std::shared_ptr<ui::Button> _avatarWindowCloseButton, _windowBackground, _confirmButton;
    engine::Prefab _avatarCard;
    std::shared_ptr<engine::GameObject> _avatarContainer;
    std::shared_ptr<ui::Image> _userImage;
    std::shared_ptr<engine::GameObject> _placeHolder;
    std::shared_ptr<engine::GameObject> _profileHome;

    void Setup();
    void HandleCloseButtonClick();
    void HandleConfirmButtonClick();
    // Shows the chooser.
    void HandleContainerClick();

    // The pending choice: the avatar id and its slot (both empty when none).
    const std::pair<std::string, std::shared_ptr<ProfileAvatarSlot>>& SelectedAvatar() const {
        return _selectedAvatar;
    }
    const std::vector<std::shared_ptr<ProfileAvatarSlot>>& Slots() const { return _slots; }

private:
    tasks::Task<void> ShowCurrentAvatarAsync();
    tasks::Task<void> ConfirmAsync();
    void ShowPage();

    json::OrderedMap<std::string, AvatarDbo> _avatars;
    std::shared_ptr<ProfileManager> _profileManager;
    std::shared_ptr<IGlobalDatabaseService> _globalDatabaseService;
    std::shared_ptr<IAuthenticationService> _authenticationService;
    services::EventBus* _eventService = nullptr;
    std::shared_ptr<gameserver::IClient> _client;
    std::shared_ptr<gameserver::ISession> _session;
    std::pair<std::string, std::shared_ptr<ProfileAvatarSlot>> _selectedAvatar;
    std::vector<std::shared_ptr<ProfileAvatarSlot>> _slots;
};

}  // namespace gorvane
