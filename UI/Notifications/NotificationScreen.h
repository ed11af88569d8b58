#pragma once
// The notification inbox, a popup over the home screen. Its rewards tab lists the notifications
// that bring something (each with an accept button), its change-log tab the release notes
// (each opens them in the change-log popup). It lists the stored notifications when it opens and
// adds those that arrive while it is open. Accepting a reward row removes it; the notification
// service then deletes the notification and, for a mail, the mail service claims the mail.
//
// A marker on the change-log tab shows that change logs arrived since the tab was last used;
// the count of change-log rows at that time is kept in the device preference
// "ChangeLogNotificationCount". The change-log tab keeps at most five rows: each change of that
// tab removes the earliest row (and its notification) while it holds six or more.
#include <memory>
#include <string>
#include <vector>

#include "Backend/Dbos/NotificationContent.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/GameServer/Records.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/ScrollRect.h"
#include "Platform/UI/Selectable.h"
#include "Platform/UI/Toggle.h"
#include "UI/Core/UIScreen.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

class IItemService;
class INotificationContentTemplate;
class INotificationService;
class IInboxData;
class ItemData;
struct NotificationAcceptedEvent;
struct ReceivedNotificationEvent;

class NotificationScreen : public UIScreen {
public:
    // Fallback item ids of the coin icons.
    static constexpr const char* CassinoSpinName = "casinoSpin";
    static constexpr const char* CreditsName = "CR 2000";
    static constexpr const char* F2pSlotName = "f2pSlot";
    static constexpr const char* GvtName = "gvt1150";
    static constexpr const char* ChangeLogCountKey = "ChangeLogNotificationCount";
    // The change-log tab is trimmed while it holds this many rows or more.
    static constexpr std::size_t MaxChangeLogs = 6;
    // Stored notifications of this code are not listed.
    static constexpr int HiddenCode = -1;

    // Editor data.
    std::shared_ptr<ui::Button> _closeButton;
    std::shared_ptr<ui::ScrollRect> _notificationListRewards;
    std::shared_ptr<ui::ScrollRect> _notificationListChangeLogs;
    std::shared_ptr<ui::Toggle> _rewardToggle;
    std::shared_ptr<ui::Toggle> _changeLogsToggle;
    std::shared_ptr<ui::Image> _changeLogNotfier;
    std::shared_ptr<ui::Image> _noNotificationsSign;
    std::shared_ptr<ui::Label> _loadingText;
    engine::Prefab _infoNotificationTemplate;
    engine::Prefab _requestNotificationTemplate;
    engine::Prefab _claimNotificationTemplate;
    std::shared_ptr<ScreenData> _changeLogScreenData;

    void Setup() override;
    void Open() override;
    void Dispose() override;

    tasks::Task<void> FetchOldNotifications();
    void HandleReceivedNotificationEvent(const ReceivedNotificationEvent& e);
    void ShowNotification(const gameserver::Notification& notification, bool newNotification);
    tasks::Task<void> ShowNotificationOnScreenAsync(std::string notificationId, int code,
                                                    std::shared_ptr<NotificationContent> content,
                                                    std::string notificationMessage);
    const engine::Prefab& GetNotificationTemplateByCode(int code) const;
    void HandleNotificationBaseEvent(const NotificationAcceptedEvent& e);
    void CloseNotification(const std::string& id);
    void HandleRewardNotificationsToggle(bool value);
    void HandleChangeLogsNotificationsToggle(bool value);
    void RemoveExcessNotificationsOfChangeLogs();
    void ActivateNotifierOnNewChangeLog();
    tasks::Task<void> OpenChangeLogAsync(std::string version);

    // The rows of a tab, in the order they were added.
    std::vector<std::shared_ptr<INotificationContentTemplate>> RewardRows() const;
    std::vector<std::shared_ptr<INotificationContentTemplate>> ChangeLogRows() const;

private:
    tasks::Task<void> SetupAsync();
    tasks::Task<std::shared_ptr<ItemData>> ItemDataOf(const PlayerReward& reward);
    static std::shared_ptr<engine::GameObject> Content(const std::shared_ptr<ui::ScrollRect>& list);
    static std::size_t RowCount(const std::shared_ptr<ui::ScrollRect>& list);
    static void SetShown(const std::shared_ptr<engine::Component>& widget, bool shown);
    bool Ended() const { return _disposed || IsDestroyed(); }

    services::ListenerSet _listeners;
    services::EventBus* _eventService = nullptr;
    std::uint64_t _busGeneration = 0;  // the bus above, told apart from a later one
    std::shared_ptr<IItemService> _itemService;
    std::shared_ptr<INotificationService> _notificationService;
    std::shared_ptr<IInboxData> _userDatabaseService;
    std::vector<std::shared_ptr<engine::Sprite>> _icons;
    int _rowsMade = 0;
    bool _disposed = false;
};

}  // namespace gorvane
