/*
 * Runs the inbox: it reads stored notifications, listens for live ones and turns both into rows of
 * the rewards or change-log list. Both sources meet in ShowNotification, which parses and checks
 * the content, and continue in ShowNotificationOnScreenAsync, which loads the icon and makes the
 * row. An accepted row comes back as an event and is removed by CloseNotification. The tab
 * handlers decide which list, sign and marker are visible, always from the rows that exist at that
 * moment. Much of the work is asynchronous, so code that resumes after a wait checks Ended()
 * before it touches the widgets.
 */
#include "UI/Notifications/NotificationScreen.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "Audio/ButtonAudioPlayer.h"
#include "Backend/Dbos/ChangeLogDbo.h"
#include "Backend/Events/CatalogueEvents.h"
#include "Backend/Events/ChatEvents.h"
#include "Backend/Events/SessionEvents.h"
#include "Backend/Services/IInboxData.h"
#include "Backend/Services/INotificationService.h"
#include "Backend/Types/CoinType.h"
#include "Gameplay/Items/IItemService.h"
#include "Platform/Json/Enum.h"
#include "Platform/Json/Json.h"
#include "Platform/Log/Log.h"
#include "Platform/Prefs/Preferences.h"
#include "Platform/Services/ServiceLocator.h"
#include "UI/Notifications/NotificationRows.h"
#include "UI/Widgets/ItemIcons.h"
#include "core/UI/FinishedLoadingEvent.h"
#include "core/UI/IUIService.h"

namespace gorvane {

namespace {

// Collects the live rows in child order. Destroyed children can still be listed under the content,
// so they are skipped; otherwise a row just removed would still count and the empty sign would be
// wrong. A null content gives an empty list.
std::vector<std::shared_ptr<INotificationContentTemplate>> RowsOf(
    const std::shared_ptr<engine::GameObject>& content) {
    std::vector<std::shared_ptr<INotificationContentTemplate>> rows;
    if (!content)
        return rows;
    for (const auto& child : content->children())
        if (!child->IsDestroyed())
            if (auto row = child->GetComponent<NotificationContentTemplate>())
                rows.push_back(row);
    return rows;
}

}  // namespace

// ---- set-up -------------------------------------------------------------------------------

void NotificationScreen::Setup() {
    UIScreen::Setup();
    SetupAsync().Forget();
}

// Wires the screen up, then lists the stored notifications. The bus, the notification service and
// the inbox data are all required: if one is absent, this ends before any listener or button is
// connected.
tasks::Task<void> NotificationScreen::SetupAsync() {
    _eventService = services::EventBus::Current();
    _busGeneration = _eventService ? _eventService->Generation() : 0;
    if (!_eventService)
        co_return;
    _notificationService = services::GetService<INotificationService>();
    if (!_notificationService)
        co_return;
    _userDatabaseService = services::GetService<IInboxData>();
    if (!_userDatabaseService)
        co_return;
    // Only the rows' item icons need the item service; without it they show none.
    _itemService = services::GetService<IItemService>();

    // The callbacks below hold the screen weakly, so a subscription does not keep it alive, and
    // they check Ended() because a disposed screen may still exist.
    std::weak_ptr<NotificationScreen> weak =
        std::static_pointer_cast<NotificationScreen>(shared_from_this());
    // Listening starts before the stored notifications are fetched, so one that arrives during the
    // fetch is not missed.
    _listeners.Add<ReceivedNotificationEvent>([weak](const ReceivedNotificationEvent& e) {
        if (auto self = weak.lock(); self && !self->Ended())
            self->HandleReceivedNotificationEvent(e);
    });
    _listeners.Add<NotificationAcceptedEvent>([weak](const NotificationAcceptedEvent& e) {
        if (auto self = weak.lock(); self && !self->Ended())
            self->HandleNotificationBaseEvent(e);
    });

    if (_closeButton)
        AddButtonSounds::SetupButtonAudio(_closeButton, UIAudioNames::CommonButtonClick, [weak] {
            if (auto self = weak.lock(); self && !self->Ended())
                self->CloseSelf();
        });

    // Locks a tab, gives it its sounds and connects its handler. The tabs stay locked until the
    // list is read, because the handlers count rows and the change-log handler stores that count.
    const auto setUpTab = [&](const std::shared_ptr<ui::Toggle>& toggle, auto handler) {
        if (!toggle)
            return;
        toggle->SetInteractable(false);
        auto sounds = toggle->GetComponent<ToggleAudioPlayer>();
        if (!sounds)
            sounds = toggle->gameObject()->AddComponent<ToggleAudioPlayer>();
        sounds->Setup({UIAudioNames::ToggleOnClick, UIAudioNames::ToggleOffClick});
        // `weak` and `handler` are copied into the callback, which outlives the locals of this
        // set-up.
        Hold(toggle->onValueChanged.AddListener([weak, handler](bool value) {
            if (auto self = weak.lock(); self && !self->Ended())
                ((*self).*handler)(value);
        }));
    };
    setUpTab(_rewardToggle, &NotificationScreen::HandleRewardNotificationsToggle);
    setUpTab(_changeLogsToggle, &NotificationScreen::HandleChangeLogsNotificationsToggle);

    SetShown(_loadingText, true);
    try {
        tasks::Task<void> listing = FetchOldNotifications();
        co_await listing;
    } catch (const std::exception& e) {
        // The loading text stays and the tabs stay locked; live notifications still show.
        log::Error("NotificationScreen: the stored notifications could not be read: {}", e.what());
        co_return;
    }
    // The screen may have been closed during the fetch.
    if (Ended())
        co_return;
    SetShown(_loadingText, false);

    // Must run after the listing, which supplies the rows to count, and before the tabs unlock,
    // since using the change-log tab overwrites the stored count it compares with.
    ActivateNotifierOnNewChangeLog();
    for (const auto& toggle : {_rewardToggle, _changeLogsToggle})
        if (toggle)
            toggle->SetInteractable(true);
    // Switching the tab on runs HandleRewardNotificationsToggle, which shows the rewards list and,
    // if no row exists yet, the empty sign.
    if (_rewardToggle) {
        _rewardToggle->SetIsOn(true);
        // From now on one tab is always on.
        if (const auto& group = _rewardToggle->group())
            group->SetAllowSwitchOff(false);
    }
}

void NotificationScreen::Open() {
    UIScreen::Open();
    // Raised without waiting for the stored notifications; the screen's own loading text covers
    // that wait.
    services::Raise(FinishedLoadingEvent(true));
}

void NotificationScreen::Dispose() {
    UIScreen::Dispose();
    // Makes Ended() true, so callbacks and coroutines that resume later stop at their next check.
    _disposed = true;
    _listeners.RemoveAll();
    for (auto& icon : _icons)
        ReleaseItemIcon(icon);
    _icons.clear();
}

// ---- listing ------------------------------------------------------------------------------

tasks::Task<void> NotificationScreen::FetchOldNotifications() {
    // The local copy keeps the service alive while the fetch is awaited.
    std::shared_ptr<INotificationService> service = _notificationService;
    tasks::Task<INotificationService::NotificationList> listing = service->FetchNotifications(true);
    INotificationService::NotificationList notifications = co_await listing;
    // A null list counts as nothing stored, not as a failure, so set-up goes on and unlocks the
    // tabs.
    if (Ended() || !notifications)
        co_return;
    for (const auto& notification : *notifications) {
        if (notification.Code == HiddenCode)
            continue;
        // The row is not awaited: when this method returns, rows whose icons are still loading may
        // not exist yet. Passing false leaves the change-log marker to
        // ActivateNotifierOnNewChangeLog.
        ShowNotification(notification, false);
    }
}

void NotificationScreen::HandleReceivedNotificationEvent(const ReceivedNotificationEvent& e) {
    if (!e.Notification)
        return;
    log::Info("NotificationScreen: received notification " + e.Notification->Id);
    ShowNotification(*e.Notification, true);
}

// Common entry for stored and live notifications. Content that cannot be parsed, or that is not
// persistent and names no reward with a `received` flag, throws and lands in the handler below,
// which removes the notification from the inbox data.
void NotificationScreen::ShowNotification(const gameserver::Notification& notification,
                                          bool newNotification) {
    log::Info("NotificationScreen: notification content " + notification.Content);
    try {
        auto content = std::make_shared<NotificationContent>(
            json::FromJson<NotificationContent>(notification.Content));
        if (newNotification && content->type == NotificationType::ChangeLog)
            SetShown(_changeLogNotfier, true);
        // Persistent content needs no reward. Other content is judged by its first reward alone:
        // received true ends here without a row, received false goes on.
        if (!content->persistent) {
            if (content->rewards.empty() || !content->rewards[0] ||
                !content->rewards[0]->received.has_value())
                throw std::runtime_error("a notification that is not persistent has no reward");
            // Already received: left on the server, not shown.
            if (*content->rewards[0]->received)
                return;
        }
        // Content is passed as a shared pointer and the texts by value, because the coroutine can
        // outlast both this call and `notification`.
        ShowNotificationOnScreenAsync(notification.Id, notification.Code, std::move(content),
                                      notification.Subject)
            .Forget();
    } catch (const std::exception& e) {
        log::Warning("NotificationScreen: notification {} cannot be shown and is removed: {}",
                     notification.Id, e.what());
        if (_userDatabaseService)
            _userDatabaseService->RemoveNotification(notification).Forget();
    }
}

// Codes other than GIFT and REQUEST, including values the enum does not name, fall back to the
// information row. The returned reference is to a field of this screen.
const engine::Prefab& NotificationScreen::GetNotificationTemplateByCode(int code) const {
    const std::string_view name = json::EnumName(static_cast<NotificationCode>(code));
    // A code without an enum name is logged as its number.
    log::Info("NotificationScreen: notification code " +
              (name.empty() ? std::to_string(code) : std::string(name)));
    switch (static_cast<NotificationCode>(code)) {
        case NotificationCode::GIFT:
            return _claimNotificationTemplate;
        case NotificationCode::REQUEST:
            return _requestNotificationTemplate;
        default:
            return _infoNotificationTemplate;
    }
}

// ---- rows ---------------------------------------------------------------------------------

tasks::Task<std::shared_ptr<ItemData>> NotificationScreen::ItemDataOf(const PlayerReward& reward) {
    // As in the fetch, a local copy holds the service across the waits below.
    std::shared_ptr<IItemService> items = _itemService;
    if (!items)
        co_return nullptr;
    std::shared_ptr<ItemData> data;
    // An item named by the reward is tried first. With no item and no coin, the result stays null.
    if (!reward.itemId.Str().empty()) {
        tasks::Task<std::shared_ptr<ItemData>> byItem =
            items->GetItemDataAsync(reward.itemId.Str());
        data = co_await byItem;
    }
    // A coin supplies a fallback, used only if no item was found. For example, a CASINO_TICKET
    // reward without an item looks up "casinoSpin", while one whose item was found keeps that
    // item.
    if (reward.coin) {
        std::string fallback;
        switch (static_cast<CoinType>(*reward.coin)) {
            case CoinType::CASINO_TICKET:
                fallback = CassinoSpinName;
                break;
            case CoinType::CREDITS: {
                // Credits always show the credits icon, whatever item the reward names.
                tasks::Task<std::shared_ptr<ItemData>> credits =
                    items->GetItemDataByExactlyIdAsync(CreditsName);
                // Replaces whatever the item lookup found. If this exact lookup gives null, the
                // general lookup below tries the same id again.
                data = co_await credits;
                fallback = CreditsName;
                break;
            }
            case CoinType::MONSTERSLOT:
                fallback = F2pSlotName;
                break;
            default:
                fallback = GvtName;
                break;
        }
        if (!data) {
            tasks::Task<std::shared_ptr<ItemData>> byFallback = items->GetItemDataAsync(fallback);
            data = co_await byFallback;
        }
    }
    co_return data;
}

// Loads the icon first and makes the row afterwards, so a notification with a quick icon can
// overtake an earlier one with a slow icon. The parameters are taken by value because they must
// survive the waits.
tasks::Task<void> NotificationScreen::ShowNotificationOnScreenAsync(
    std::string notificationId, int code, std::shared_ptr<NotificationContent> content,
    std::string notificationMessage) {
    const engine::Prefab& rowTemplate = GetNotificationTemplateByCode(code);
    std::string description = content->description.Str();
    std::string quantity;
    std::shared_ptr<engine::Sprite> itemIcon;
    if (!content->rewards.empty() && content->rewards[0]) {
        // The copy lives in this coroutine's frame, so the reference given to ItemDataOf stays
        // valid until the lookup has finished.
        const PlayerReward reward = *content->rewards[0];
        if (reward.quantity)
            quantity = std::to_string(*reward.quantity);
        try {
            tasks::Task<std::shared_ptr<ItemData>> lookup = ItemDataOf(reward);
            std::shared_ptr<ItemData> data = co_await lookup;
            tasks::Task<std::shared_ptr<engine::Sprite>> load = LoadItemIconAsync(data);
            itemIcon = co_await load;
        } catch (const std::exception& e) {
            log::Warning("NotificationScreen: no icon for notification {}: {}", notificationId,
                         e.what());
        }
        if (itemIcon)
            _icons.push_back(itemIcon);
    }
    // The inbox may have closed while the icon loaded.
    if (Ended() || !rowTemplate.IsValid())
        co_return;

    const bool changeLog = content->type == NotificationType::ChangeLog;
    // The content type picks the list, while the code picked the row template; the two are
    // independent.
    const auto& list = changeLog ? _notificationListChangeLogs : _notificationListRewards;
    auto parent = Content(list);
    if (!parent)
        co_return;
    auto rowObject = engine::Instantiate(rowTemplate, parent.get());
    // Rows are named in the order they were made: "Row1", "Row2", ...
    rowObject->SetName("Row" + std::to_string(++_rowsMade));
    auto row = rowObject->GetComponent<NotificationContentTemplate>();
    if (!row) {
        log::Error("NotificationScreen: the row template has no row component");
        engine::GameObject::Destroy(rowObject);
        co_return;
    }
    if (changeLog) {
        std::weak_ptr<NotificationScreen> weak =
            std::static_pointer_cast<NotificationScreen>(shared_from_this());
        // Change-log rows are set up as persistent whatever the content says, so accepting one
        // runs the callback that opens its notes and leaves the row in place. Icon, quantity and
        // mail id are left empty.
        row->Setup(
            notificationId, nullptr, notificationMessage, description, content->type, std::string(),
            nullptr, std::string(),
            [weak](const std::string& version) {
                if (auto self = weak.lock(); self && !self->Ended())
                    self->OpenChangeLogAsync(version).Forget();
            },
            content->version.Str(), true);
        // The sign may have been switched on while this row was still loading. It is hidden only
        // when the row belongs to the open tab, since otherwise it describes the other list.
        if (_changeLogsToggle && _changeLogsToggle->isOn() && _noNotificationsSign &&
            _noNotificationsSign->gameObject()->activeSelf())
            SetShown(_noNotificationsSign, false);
    } else {
        // Reward rows are set up as not persistent, so accepting one raises the event that leads
        // to CloseNotification. They have no on-dismiss action.
        row->Setup(notificationId, nullptr, notificationMessage, description, content->type,
                   content->mailId.Str(), itemIcon, quantity, nullptr, std::string(), false);
        if (_rewardToggle && _rewardToggle->isOn() && _noNotificationsSign &&
            _noNotificationsSign->gameObject()->activeSelf())
            SetShown(_noNotificationsSign, false);
    }
}

void NotificationScreen::HandleNotificationBaseEvent(const NotificationAcceptedEvent& e) {
    CloseNotification(e.Id.Str());
}

// Searches the rewards list only; an id that matches no row there changes nothing.
void NotificationScreen::CloseNotification(const std::string& id) {
    auto content = Content(_notificationListRewards);
    if (!content)
        return;
    // Counted before the row is destroyed, so the count includes the row itself: a count of 1
    // means the list is about to become empty and the sign is shown, while 2 leaves one row and no
    // sign.
    const std::size_t rows = RowCount(_notificationListRewards);
    for (const auto& child : content->children()) {
        if (child->IsDestroyed())
            continue;
        auto row = child->GetComponent<NotificationContentTemplate>();
        if (!row || row->Id() != id)
            continue;
        if (rows < 2)
            SetShown(_noNotificationsSign, true);
        engine::GameObject::Destroy(child);
        // Leaves at once, so the loop does not go on over children it has just changed.
        return;
    }
}

// ---- tabs ---------------------------------------------------------------------------------

void NotificationScreen::HandleRewardNotificationsToggle(bool value) {
    SetShown(_notificationListRewards, value);
    SetShown(_notificationListChangeLogs, !value);
    SetShown(_noNotificationsSign, RowCount(_notificationListRewards) == 0);
}

// Also runs when the tab is left, so rows that arrived while it was open are included in the
// stored count.
void NotificationScreen::HandleChangeLogsNotificationsToggle(bool value) {
    // Trimming comes before counting: with 6 rows one is removed and 5 is stored. Counting first
    // would store 6, and a new change log that brought the list back to 6 would then show no
    // marker.
    RemoveExcessNotificationsOfChangeLogs();
    SetShown(_notificationListRewards, !value);
    SetShown(_notificationListChangeLogs, value);
    SetShown(_changeLogNotfier, false);
    const std::size_t count = RowCount(_notificationListChangeLogs);
    if (auto prefs = prefs::Preferences::Instance())
        prefs->SetInt(ChangeLogCountKey, static_cast<int>(count));
    SetShown(_noNotificationsSign, count == 0);
}

// Removes at most one row per call, the first live one. A list of 8 rows therefore needs three tab
// changes to come down to 5.
void NotificationScreen::RemoveExcessNotificationsOfChangeLogs() {
    auto content = Content(_notificationListChangeLogs);
    if (!content || RowCount(_notificationListChangeLogs) < MaxChangeLogs)
        return;
    for (const auto& child : content->children()) {
        if (child->IsDestroyed())
            continue;
        auto row = child->GetComponent<NotificationContentTemplate>();
        // The id is copied before the row is destroyed, because the deletion below still needs it.
        // A child without a row component is destroyed too, but has no notification to delete.
        const std::string id = row ? row->Id() : std::string();
        engine::GameObject::Destroy(child);
        if (_notificationService && !id.empty())
            _notificationService->DeleteNotification(id, true);
        return;
    }
}

// Shows the marker when there are more change-log rows than at the last use of the tab: 3 stored
// and 4 rows show it, 5 and 5 do not. Without preferences the stored count is taken as 0, so a
// single row is enough.
void NotificationScreen::ActivateNotifierOnNewChangeLog() {
    auto prefs = prefs::Preferences::Instance();
    const int seen = prefs ? prefs->GetInt(ChangeLogCountKey, 0) : 0;
    // A negative stored value is raised to 0 first; converted directly to an unsigned type it
    // would become huge and the marker would never show.
    if (static_cast<std::size_t>(std::max(seen, 0)) < RowCount(_notificationListChangeLogs))
        SetShown(_changeLogNotfier, true);
}

// Fetches the notes of one version and shows them in the popup. An empty version, absent inbox
// data or an unknown change log ends it without opening anything.
tasks::Task<void> NotificationScreen::OpenChangeLogAsync(std::string version) {
    if (version.empty())
        co_return;
    std::shared_ptr<IInboxData> userDatabase = _userDatabaseService;
    if (!userDatabase)
        co_return;
    tasks::Task<std::shared_ptr<ChangeLogDbo>> fetch = userDatabase->FetchChangeLog(version);
    std::shared_ptr<ChangeLogDbo> changeLog = co_await fetch;
    if (!changeLog || Ended())
        co_return;
    auto ui = services::GetService<IUIService>();
    if (!ui)
        co_return;
    ScreenSpec screenSpec{_changeLogScreenData, true, false};
    tasks::Task<std::shared_ptr<IUIScreen>> open =
        ui->OpenScreenAsync(screenSpec, false, LoadingType::Default, false);
    // The popup is opened before the event is raised, so that it exists when the notes are sent.
    co_await open;
    // The bus is looked up by its generation instead of through the stored pointer, since it may
    // have been replaced during the waits; in that case nothing is raised.
    if (services::EventBus* bus = services::EventBus::IfCurrent(_busGeneration))
        bus->Invoke(ChangeLogEvent{changeLog});
}

// ---- helpers ------------------------------------------------------------------------------

std::vector<std::shared_ptr<INotificationContentTemplate>> NotificationScreen::RewardRows() const {
    return RowsOf(Content(_notificationListRewards));
}

std::vector<std::shared_ptr<INotificationContentTemplate>> NotificationScreen::ChangeLogRows()
    const {
    return RowsOf(Content(_notificationListChangeLogs));
}

std::shared_ptr<engine::GameObject> NotificationScreen::Content(
    const std::shared_ptr<ui::ScrollRect>& list) {
    return list ? list->content() : nullptr;
}

// Counts live rows only, and a missing list counts as 0. The sign, the marker and the trimming all
// depend on this number.
std::size_t NotificationScreen::RowCount(const std::shared_ptr<ui::ScrollRect>& list) {
    return RowsOf(Content(list)).size();
}

// Accepts a null widget, so a scene that leaves out an optional part still works.
void NotificationScreen::SetShown(const std::shared_ptr<engine::Component>& widget, bool shown) {
    if (widget)
        widget->gameObject()->SetActive(shown);
}

}  // namespace gorvane
