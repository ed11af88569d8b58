/*
 * Runs the profile popup: a page with the player's name, referral code and stats, and a chooser
 * that saves a new avatar to the account. ProfileScreen::Setup starts both parts, which fetch
 * their own services and read the account in coroutines, so the name and current avatar can appear
 * after the screen does. In the chooser a click on a slot does two separate things: ProfileHandler
 * and ProfileManager handle the highlight and scale, while a button listener records the avatar id
 * that the confirm button later sends. The page and chooser then swap places by toggling their
 * objects.
 */
#include "UI/Profile/ProfileScreen.h"

#include <exception>

#include "Audio/ButtonAudioPlayer.h"
#include "Audio/IAudioService.h"
#include "Backend/Events/SessionEvents.h"
#include "Backend/Services/IAccountData.h"
#include "Backend/Services/IAuthenticationService.h"
#include "Backend/Services/IGlobalDatabaseService.h"
#include "Backend/Services/IMonsterRosterData.h"
#include "Platform/Device/Device.h"
#include "Platform/GameServer/Client.h"
#include "Platform/GameServer/Session.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Awaitables.h"
#include "Platform/Tween/Tweens.h"
#include "UI/Core/WeakCall.h"
#include "UI/Home/AvatarLoader.h"
#include "core/UI/IUIService.h"

namespace gorvane {

namespace {

// Accepts a null object, so callers can pass optional scene references unchecked.
void SetActive(const std::shared_ptr<engine::GameObject>& object, bool active) {
    if (object)
        object->SetActive(active);
}

// The player's account; none (logged for `reader`) when there is no login or it cannot be read.
tasks::Task<std::optional<gameserver::Account>> ReadAccountAsync(
    std::shared_ptr<gameserver::IClient> client, std::shared_ptr<gameserver::ISession> session,
    const char* reader) {
    // A result with a value therefore also proves that the session was not null, which
    // ReadNameAsync relies on.
    if (!client || !session)
        co_return std::nullopt;
    // A failed read surfaces as an exception at the co_await. It is turned into an empty result
    // here, so callers have one case to handle for both no login and a failed request.
    try {
        tasks::Task<gameserver::Account> read = client->GetAccountAsync(session);
        gameserver::Account account = co_await read;
        co_return account;
    } catch (const std::exception& e) {
        log::Error("{}: the account could not be read: {}", reader, e.what());
    }
    co_return std::nullopt;
}

}  // namespace

// ---- screen ----------------------------------------------------------------------------------

void ProfileScreen::Setup() {
    UIScreen::Setup();
    _eventService = services::EventBus::Current();
    // Without an event bus neither part is set up and no button gets its handler.
    if (!_eventService)
        return;
    if (_profileHome)
        _profileHome->Setup();
    if (_profileAvatarPopup)
        _profileAvatarPopup->Setup();
    const auto close = WeakCall(*this, &ProfileScreen::HandleCloseButtonClick);
    AddButtonSounds::SetupButtonAudio(_closeButton, UIAudioNames::CommonButtonClick, close);
    AddButtonSounds::SetupButtonAudio(_background, UIAudioNames::CommonButtonClick, close);
    AddButtonSounds::SetupButtonAudio(_changeNameButton, UIAudioNames::CommonButtonClick,
                                      WeakCall(*this, &ProfileScreen::HandleOpenChangeNameClick));
}

void ProfileScreen::HandleOpenChangeNameClick() {
    auto screens = services::GetService<IUIService>();
    if (!screens)
        return;
    screens
        ->OpenScreenAsync(ScreenSpec{_changeDisplayNameScreenData, true, false}, false,
                          LoadingType::Default, true)
        .Forget();
}

void ProfileScreen::CloseSelf() {
    if (_closed)
        return;
    // Set before the base class runs, so a second call, even one made during closing, returns at
    // the guard above.
    _closed = true;
    UIScreen::CloseSelf();
}

// Ends the page's event subscription through ProfileHome::Dispose.
void ProfileScreen::Dispose() {
    if (_profileHome)
        _profileHome->Dispose();
}

// ---- stat card -------------------------------------------------------------------------------

void ProfileStat::Setup(std::string_view title, const std::string& iconKey, std::string value) {
    if (_stat)
        _stat->SetText(std::move(value));
    if (_title)
        _title->SetText(std::string(title));
    // The text is in place at once while the icon loads on its own; nothing here waits for it.
    AvatarLoader::SetAvatarDataAsync(_icon, iconKey).Forget();
}

// ---- page ------------------------------------------------------------------------------------

std::vector<std::string> ProfileHome::StatValues(const std::vector<std::string>& matchHistory,
                                                 const std::vector<std::string>& records,
                                                 std::optional<std::size_t> monsters) {
    // A missing entry and an empty one both read as NoValue, so short lists are fine.
    auto at = [](const std::vector<std::string>& values, std::size_t i) {
        return i < values.size() && !values[i].empty() ? values[i] : std::string(NoValue);
    };
    std::vector<std::string> values;
    // The result has nine entries in fixed positions: 0 to 3 from the match history, 4 to 7 from
    // the records, 8 the monster count. A history of {"12", "", "3"} gives "12", NoValue, "3",
    // NoValue, and the records still start at 4. Entries past the fourth of either list are
    // ignored.
    for (std::size_t i = 0; i < 4; ++i)
        values.push_back(at(matchHistory, i));
    for (std::size_t i = 0; i < 4; ++i)
        values.push_back(at(records, i));
    values.push_back(monsters ? std::to_string(*monsters) : std::string(NoValue));
    return values;
}

void ProfileHome::Setup() {
    Spawn(SetupAsync());
}

tasks::Task<void> ProfileHome::SetupAsync() {
    _authenticationService = services::GetService<IAuthenticationService>();
    _userDatabaseService = services::GetService<IAccountData>();
    _monsterRoster = services::GetService<IMonsterRosterData>();
    _eventService = services::EventBus::Current();
    // These pointers are used unchecked further on, also by ReadNameAsync, so setup stops here if
    // one is missing.
    if (!_authenticationService || !_userDatabaseService || !_monsterRoster || !_eventService)
        co_return;

    if (_referralContainer)
        _referralButton = _referralContainer->GetComponent<ui::Button>();
    AddButtonSounds::SetupButtonAudio(_referralButton, UIAudioNames::CommonButtonClick,
                                      WeakCall(*this, &ProfileHome::HandleReferralButtonClick));
    AddButtonSounds::SetupButtonAudio(_avatarButton, UIAudioNames::CommonButtonClick,
                                      WeakCall(*this, &ProfileHome::HandleAvatarButtonClick));
    _referralText = _userDatabaseService->GetReferral();
    if (_referralContainer)
        _referralDisplay = _referralContainer->GetComponentInChildren<ui::Label>();
    if (_referralDisplay)
        _referralDisplay->SetLiteralText(_referralText);

    // The listener holds a weak pointer, so the subscription does not keep the page alive, and an
    // event that comes after its destruction is ignored.
    std::weak_ptr<ProfileHome> weak = std::static_pointer_cast<ProfileHome>(shared_from_this());
    _eventHandles.Add<RefreshUserAccount>([weak](const RefreshUserAccount&) {
        if (auto self = weak.lock(); self && !self->IsDestroyed())
            self->Spawn(self->ReadNameAsync());
    });
    // The subscription above is made first, so an account refresh that arrives during this wait
    // still triggers a new read. The stat cards are spawned only after the wait.
    tasks::Task<void> name = ReadNameAsync();
    co_await name;

    std::vector<std::string> history, records;
    std::optional<std::size_t> monsters;
    // Lists copied before an exception are kept. If GetRecords throws, the history still shows,
    // while the records and the monster count become NoValue.
    try {
        if (auto list = _userDatabaseService->GetMatchHistory())
            history = *list;
        if (auto list = _userDatabaseService->GetRecords())
            records = *list;
        if (auto map = _monsterRoster->GetMonsters())
            monsters = map->size();
    } catch (const std::exception& e) {
        log::Error("ProfileHome: the stats could not be read: {}", e.what());
    }
    _data = StatValues(history, records, monsters);
    // Row i of StatsIcon is paired with value i, so the table's order must match the order built
    // by StatValues. Reordering one alone would put values under the wrong titles.
    for (std::size_t i = 0; i < ProfileInfo::StatsIcon.size(); ++i) {
        auto object = engine::Instantiate(_statsCard, _statsContainer.get());
        auto stat = object ? object->GetComponent<ProfileStat>() : nullptr;
        if (!stat)
            continue;
        const ProfileInfo::Stat& row = ProfileInfo::StatsIcon[i];
        stat->Setup(row.title, row.IconKey(), i < _data.size() ? _data[i] : std::string(NoValue));
        _stats.push_back(stat);
    }
}

tasks::Task<void> ProfileHome::ReadNameAsync() {
    std::shared_ptr<gameserver::ISession> session = _authenticationService->FetchUserSession();
    tasks::Task<std::optional<gameserver::Account>> read =
        ReadAccountAsync(_authenticationService->FetchUserClient(), session, "ProfileHome");
    const std::optional<gameserver::Account> account = co_await read;
    // Unread, the label keeps what it showed.
    if (!account || !_username)
        co_return;
    // An account without a display name shows the session's username instead.
    const std::string name =
        account->User.DisplayName.empty() ? session->Username() : account->User.DisplayName;
    _username->SetLiteralText(" " + name);
}

void ProfileHome::HandleReferralButtonClick() {
    device::SetClipboardText(_referralText);
    if (_referralDisplay)
        _referralDisplay->SetText(std::string(ReferralCopyMessage));
    Spawn(ShowCopiedAsync());
}

// Puts the code back in the label after the copied message has been up for DisplayInterim.
tasks::Task<void> ProfileHome::ShowCopiedAsync() {
    try {
        // Tied to the page's destruction: if the page goes away during the delay, the wait is
        // cancelled and the coroutine ends without touching the label.
        co_await tasks::Delay(DisplayInterim, DestroyCancellationToken());
    } catch (const tasks::OperationCanceledException&) {
        co_return;
    }
    if (_referralDisplay)
        _referralDisplay->SetLiteralText(_referralText);
}

// Swaps the page for the chooser; ProfileAvatarPopup::ShowPage does the reverse.
void ProfileHome::HandleAvatarButtonClick() {
    SetActive(_profileAvatarPopup, true);
    if (engine::GameObject* page = gameObject())
        page->SetActive(false);
}

void ProfileHome::HandleCloseButtonClick() {
    if (engine::GameObject* page = gameObject())
        page->SetActive(false);
}

void ProfileHome::Dispose() {
    _eventHandles.RemoveAll();
}

// ---- selection -------------------------------------------------------------------------------

void ProfileManager::SelectCard(const std::shared_ptr<ProfileHandler>& card) {
    if (card == SelectedCard)
        return;
    if (SelectedCard)
        SelectedCard->Deselect();
    SelectedCard = card;
    for (const auto& other : _allCards)
        if (other != card)
            other->Deselect();
}

// Cards go straight back to their resting scale here, without the tween that Deselect uses.
void ProfileManager::DeselectAll() {
    for (const auto& card : _allCards)
        card->ResetScale();
    SelectedCard.reset();
}

// The card must not be null: SelectCard and DeselectAll call into the stored cards without a
// check.
void ProfileManager::AddCard(std::shared_ptr<ProfileHandler> card) {
    _allCards.push_back(std::move(card));
}

void ProfileManager::RemoveCard(const std::shared_ptr<ProfileHandler>& card) {
    std::erase(_allCards, card);
}

void ProfileHandler::Init(std::shared_ptr<ProfileManager> manager) {
    // Kept as a weak reference, because the manager owns its cards through shared pointers and a
    // strong one back would form a cycle.
    _selectionManager = manager;
    _avatar = GetComponent<ProfileAvatarSlot>();
    _audioService = services::GetService<IAudioService>();
}

void ProfileHandler::Start() {
    // Records the resting scale that the later scaling is measured from.
    if (engine::GameObject* object = gameObject())
        _startScale = object->transform().localScale;
    _started = true;
}

void ProfileHandler::OnPointerClick(ui::PointerEventData&) {
    if (auto manager = _selectionManager.lock())
        manager->SelectCard(std::static_pointer_cast<ProfileHandler>(shared_from_this()));
    // Runs even when this card was already selected and SelectCard returned early, so a repeated
    // click replays the effect and the sound.
    Select();
    if (_audioService)
        _audioService->PlayUiAudioData(UIAudioNames::SelectButtonClick);
}

void ProfileHandler::Select() {
    if (_avatar)
        SetActive(_avatar->Highlight(), true);
    ScaleTo(_scaleAmount);
}

void ProfileHandler::Deselect() {
    if (_avatar)
        SetActive(_avatar->Highlight(), false);
    ScaleTo(1);
}

void ProfileHandler::ResetScale() {
    if (engine::GameObject* object = gameObject()) {
        // A tween still running would overwrite the restored scale on its next step, so it is
        // stopped first.
        tween::Kill(*object);
        object->transform().localScale = _startScale;
    }
}

// Tweens to a multiple of the resting scale, not of the current one, so repeated clicks do not add
// up. A card resting at 0.8 goes back to 0.8 with factor 1, whatever size it had reached.
void ProfileHandler::ScaleTo(float factor) {
    engine::GameObject* object = gameObject();
    if (!object)
        return;
    // A card can be scaled before Start has run; its present scale then serves as the resting one.
    if (!_started)
        _startScale = object->transform().localScale;
    tween::Kill(*object);
    tween::Scale(*object, _startScale * factor, _moveTime)->SetEase(tween::Ease::OutSine);
}

// ---- chooser ---------------------------------------------------------------------------------

void ProfileAvatarPopup::Setup() {
    _globalDatabaseService = services::GetService<IGlobalDatabaseService>();
    _authenticationService = services::GetService<IAuthenticationService>();
    _eventService = services::EventBus::Current();
    if (!_globalDatabaseService || !_authenticationService || !_eventService)
        return;
    // Fetched before ShowCurrentAvatarAsync is spawned below, as that coroutine reads both
    // members.
    _client = _authenticationService->FetchUserClient();
    _session = _authenticationService->FetchUserSession();

    const auto close = WeakCall(*this, &ProfileAvatarPopup::HandleCloseButtonClick);
    AddButtonSounds::SetupButtonAudio(_avatarWindowCloseButton, UIAudioNames::CommonButtonClick,
                                      close);
    AddButtonSounds::SetupButtonAudio(_windowBackground, UIAudioNames::CommonButtonClick, close);
    AddButtonSounds::SetupButtonAudio(
        _confirmButton, UIAudioNames::ConfirmButtonClick,
        WeakCall(*this, &ProfileAvatarPopup::HandleConfirmButtonClick));
    _profileManager = GetComponent<ProfileManager>();

    Spawn(ShowCurrentAvatarAsync());

    if (auto avatars = _globalDatabaseService->FetchAvatars())
        _avatars = *avatars;
    std::weak_ptr<ProfileAvatarPopup> weak =
        std::static_pointer_cast<ProfileAvatarPopup>(shared_from_this());
    // Each avatar becomes one slot. The id serves as object name, as key for the icon and as the
    // value saved to the account on confirmation.
    for (const auto& [id, avatar] : _avatars) {
        auto object = engine::Instantiate(_avatarCard, _avatarContainer.get());
        auto slot = object ? object->GetComponent<ProfileAvatarSlot>() : nullptr;
        if (!slot)
            continue;
        // Named after its avatar, so that each slot has its own path.
        object->SetName(id);
        _slots.push_back(slot);
        AvatarLoader::SetAvatarDataAsync(slot->IconImage(), id).Forget();
        auto handler = object->AddComponent<ProfileHandler>();
        // Init looks up ProfileAvatarSlot on the same object, which the check above has already
        // confirmed is there.
        handler->Init(_profileManager);
        if (_profileManager)
            _profileManager->AddCard(handler);
        if (auto button = object->GetComponent<ui::Button>()) {
            std::weak_ptr<ProfileAvatarSlot> weakSlot = slot;
            // Only records the choice; nothing is sent until the confirm button is pressed. The id
            // is copied into the listener, while the chooser and slot are held weakly so that the
            // button does not keep them alive.
            Hold(button->onClick.AddListener([weak, weakSlot, avatarId = id] {
                auto self = weak.lock();
                auto chosen = weakSlot.lock();
                if (self && chosen && !self->IsDestroyed())
                    self->_selectedAvatar = {avatarId, chosen};
            }));
        }
    }
}

tasks::Task<void> ProfileAvatarPopup::ShowCurrentAvatarAsync() {
    tasks::Task<std::optional<gameserver::Account>> read =
        ReadAccountAsync(_client, _session, "ProfileAvatarPopup");
    const std::optional<gameserver::Account> account = co_await read;
    // With no account or no stored avatar the placeholder stays visible.
    if (!account || account->User.AvatarUrl.empty())
        co_return;
    tasks::Task<void> icon = AvatarLoader::SetAvatarDataAsync(_userImage, account->User.AvatarUrl);
    // The image is revealed only after the load has finished, so it does not appear before its
    // icon was requested and handled.
    co_await icon;
    if (_userImage)
        _userImage->gameObject()->SetActive(true);
    SetActive(_placeHolder, false);
}

void ProfileAvatarPopup::HandleConfirmButtonClick() {
    Spawn(ConfirmAsync());
}

tasks::Task<void> ProfileAvatarPopup::ConfirmAsync() {
    // A copy, so that a click on another slot while the account is being written cannot change
    // which id and icon this confirmation uses.
    const auto [id, slot] = _selectedAvatar;
    if (id.empty() && !slot)
        co_return;
    // Takes the sprite the slot is showing at this moment, which is null if it has none.
    std::shared_ptr<engine::Sprite> icon =
        slot && slot->IconImage() ? slot->IconImage()->sprite() : nullptr;
    if (_userImage)
        _userImage->SetSprite(icon);
    // Local copies keep the client and session alive across the wait.
    std::shared_ptr<gameserver::IClient> client = _client;
    std::shared_ptr<gameserver::ISession> session = _session;
    if (!client || !session)
        co_return;
    gameserver::AccountUpdate update;
    // The update carries the current username along with the new avatar id.
    update.Username = session->Username();
    update.AvatarUrl = id;
    try {
        tasks::Task<void> write = client->UpdateAccountAsync(session, std::move(update));
        co_await write;
    } catch (const std::exception& e) {
        // The chooser stays open with the chosen icon; the account keeps its avatar.
        log::Error("ProfileAvatarPopup: the avatar could not be saved: {}", e.what());
        co_return;
    }
    // Announced only after the write has succeeded, so listeners do not switch to an avatar the
    // account did not take.
    if (_eventService)
        _eventService->Invoke(AvatarSwitchEvent{icon});
    if (_userImage)
        _userImage->gameObject()->SetActive(true);
    SetActive(_placeHolder, false);
    // Cleared so that pressing confirm again without a new choice returns at the first check.
    _selectedAvatar = {};
    if (_profileManager)
        _profileManager->DeselectAll();
    ShowPage();
}

// Leaves without writing to the account and puts the cards back to their resting scale.
void ProfileAvatarPopup::HandleCloseButtonClick() {
    if (_profileManager)
        _profileManager->DeselectAll();
    ShowPage();
}

void ProfileAvatarPopup::ShowPage() {
    if (engine::GameObject* chooser = gameObject())
        chooser->SetActive(false);
    SetActive(_profileHome, true);
}

void ProfileAvatarPopup::HandleContainerClick() {
    if (engine::GameObject* chooser = gameObject())
        chooser->SetActive(true);
}

}  // namespace gorvane
