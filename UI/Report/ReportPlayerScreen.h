#pragma once
// The popup in which the player reports the opponent of the match just played,
// with one reason from a list. The battle result screen opens it and then
// raises OpenReportEvent with the opponent. The report travels as a socket RPC;
// the popup closes after sending, on close or the background, and whenever a
// server notification reaches the socket.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "Backend/Payloads/ReportUserPayload.h"
#include "Platform/GameServer/Notice.h"
#include "Platform/GameServer/Records.h"
#include "Platform/Json/Types.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Dropdown.h"
#include "Platform/UI/Selectable.h"
#include "UI/Core/UIScreen.h"

namespace gorvane {

namespace gameserver {
class ISession;
class ISocket;
}  // namespace gameserver

class IAuthenticationService;

// Tells the report popup whom it reports. Not locked.
struct OpenReportEvent {
    gameserver::UserPresence Enemy{};
};

class ReportPlayerScreen : public UIScreen {
public:
    static constexpr std::string_view MatchPrefProperty = "currentMatchId";

    enum class ReportReason : std::int32_t {
        CHEATING = 0,
        MATCH_LEAVING = 1,
        MATCH_AFK = 2,
        HARASSMENT = 3,
        ABUSIVE_NICKNAME = 4,
    };

    using ReportPlayerPayload = ReportUserPayload;

    // The option texts of the reasons, in declaration order ("Match Leaving").
    static std::vector<std::string> ReasonTexts();

    // Editor-set. The dropdown's first option is a prompt; the reasons follow.
    std::shared_ptr<ui::Dropdown> _dropDown;
    std::shared_ptr<ui::Button> _closeButton, _background, _submitButton;

    void Setup() override;
    void CloseSelf() override;
    void Dispose() override;

    void HandleOpenReportEvent(const OpenReportEvent& event);
    void HandleSubmitButtonClick();
    void HandleCloseButtonClick() { CloseSelf(); }
    void HandleReceivedNotification(const gameserver::Notification& notification);
    tasks::Task<void> ReportUser();

    const std::optional<gameserver::UserPresence>& Enemy() const { return _enemy; }

protected:
    void OnDestroy() override { Dispose(); }

private:
    tasks::Task<void> SubmitAsync();

    services::EventBus* _eventService = nullptr;
    std::shared_ptr<IAuthenticationService> _authenticationService;
    std::shared_ptr<gameserver::ISocket> _socket;
    std::shared_ptr<gameserver::ISession> _session;
    std::optional<gameserver::UserPresence> _enemy;
    services::ListenerSet _eventHandles;
    gameserver::Notice<const gameserver::Notification&>::Id _notificationListener = 0;
    bool _closed = false;
};

}  // namespace gorvane
