/*
 * Sends a report about one opponent over the realtime socket and closes the popup afterwards.
 * Setup fetches the socket and wires the controls, OpenReportEvent then supplies the opponent, and
 * a submit click runs SubmitAsync, which awaits ReportUser. An exception that leaves ReportUser
 * keeps the popup open, while a normal return closes it. Socket notifications arrive on another
 * thread and are posted to the main one before they touch the screen.
 */
#include "UI/Report/ReportPlayerScreen.h"

#include <cctype>
#include <exception>
#include <stdexcept>

#include "Backend/Rpc/PlayerDataRpcs.h"
#include "Backend/Services/IAuthenticationService.h"
#include "Platform/GameServer/Exceptions.h"
#include "Platform/GameServer/Socket.h"
#include "Platform/Json/Json.h"
#include "Platform/Log/Log.h"
#include "Platform/Prefs/Preferences.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Scheduler.h"
#include "UI/Core/WeakCall.h"

namespace gorvane {

namespace {

// The order must match ReportReason, because a reason's position here becomes the number sent.
// MATCH_AFK at position 2 is dropdown option 3, and ReportUser sends 3 - 1 = 2.
constexpr const char* kReasonNames[] = {"CHEATING", "MATCH_LEAVING", "MATCH_AFK", "HARASSMENT",
                                        "ABUSIVE_NICKNAME"};

// "MATCH_LEAVING" -> "Match Leaving".
std::string OptionText(std::string_view name) {
    std::string text;
    // True at the start and after each underscore, so only a word's first letter is raised.
    // "MATCH_AFK" becomes "Match Afk": abbreviations lose their capitals too.
    bool wordStart = true;
    for (char c : name) {
        if (c == '_') {
            text += ' ';
            wordStart = true;
            continue;
        }
        // std::toupper and std::tolower are undefined for negative values other than EOF, which a
        // plain char can hold.
        const auto u = static_cast<unsigned char>(c);
        text += static_cast<char>(wordStart ? std::toupper(u) : std::tolower(u));
        wordStart = false;
    }
    return text;
}

}  // namespace

std::vector<std::string> ReportPlayerScreen::ReasonTexts() {
    std::vector<std::string> texts;
    for (const char* name : kReasonNames)
        texts.push_back(OptionText(name));
    return texts;
}

void ReportPlayerScreen::Setup() {
    UIScreen::Setup();
    _eventService = services::EventBus::Current();
    _authenticationService = services::GetService<IAuthenticationService>();
    if (!_eventService || !_authenticationService)
        return;
    if (_dropDown)
        _dropDown->AddOptions(ReasonTexts());

    // Has to be registered before the opener raises the event: _enemy is set nowhere else, and
    // ReportUser throws without it.
    _eventHandles.Add<OpenReportEvent>(WeakCall(*this, &ReportPlayerScreen::HandleOpenReportEvent));
    _socket = _authenticationService->FetchUserSocket();
    _session = _authenticationService->FetchUserSession();

    const auto close = WeakCall(*this, &ReportPlayerScreen::HandleCloseButtonClick);
    if (_background)
        Hold(_background->onClick.AddListener(close));
    if (_closeButton)
        Hold(_closeButton->onClick.AddListener(close));
    // One report per tap: the button takes no click while its call runs.
    if (_submitButton)
        Hold(_submitButton->onClick.AddListener(
            ui::OneActionAtATime(_submitButton, [weak = weak_from_this()]() -> tasks::Task<void> {
                // The click holds only a weak reference, so it cannot keep a closed screen alive.
                // A screen that is gone yields a finished task, which lets the button take clicks
                // again.
                auto self = std::static_pointer_cast<ReportPlayerScreen>(weak.lock());
                if (!self || self->IsDestroyed())
                    return tasks::CompletedTask();
                return self->SubmitAsync();
            })));

    std::weak_ptr<ReportPlayerScreen> weak =
        std::static_pointer_cast<ReportPlayerScreen>(shared_from_this());
    if (_socket) {
        // The handle is taken here, during Setup, and copied into the callback, so the receive
        // thread has no need to look up a scheduler.
        tasks::SchedulerHandle mainThread = tasks::Scheduler::InstalledHandle();
        _eventHandles += _socket->ReceivedNotification().Add(
            [weak, mainThread](const gameserver::Notification& notification) {
                // Receive thread: the notice is handed to the main thread, where
                // the screen is looked at (and its last reference may go).
                mainThread.Post([weak, notification] {
                    // The screen may be disposed between the post and this call, so dropping the
                    // listener is not enough and the check is repeated here.
                    if (auto self = weak.lock(); self && !self->IsDestroyed())
                        self->HandleReceivedNotification(notification);
                });
            });
    }
}

void ReportPlayerScreen::HandleOpenReportEvent(const OpenReportEvent& event) {
    _enemy = event.Enemy;
}

void ReportPlayerScreen::HandleReceivedNotification(const gameserver::Notification&) {
    CloseSelf();
}

// Starts the submit directly, without the one-at-a-time guard that Setup puts around the button's
// own click.
void ReportPlayerScreen::HandleSubmitButtonClick() {
    Spawn(SubmitAsync());
}

tasks::Task<void> ReportPlayerScreen::SubmitAsync() {
    // Keeps the screen alive while the coroutine is suspended, since CloseSelf is still called on
    // it after the await.
    std::shared_ptr<engine::Object> keep = shared_from_this();
    try {
        tasks::Task<void> report = ReportUser();
        co_await report;
    } catch (const std::exception& e) {
        // No opponent known, or no socket: the popup stays open.
        log::Error("ReportPlayerScreen: the report was not sent: {}", e.what());
        co_return;
    }
    CloseSelf();
}

tasks::Task<void> ReportPlayerScreen::ReportUser() {
    if (!_enemy)
        throw std::runtime_error("no opponent to report");
    if (!_socket)
        throw std::runtime_error("no realtime socket");
    ReportPlayerPayload payload;
    // Option 0 is the prompt, so "Match Leaving" at option 2 gives 1, the value of MATCH_LEAVING.
    payload.Reason = (_dropDown ? _dropDown->value() : 0) - 1;
    payload.MatchId = json::Text(
        prefs::Preferences::Instance()->GetString(MatchPrefProperty, std::string_view()));
    payload.UserId = json::Text(_enemy->UserId);
    // A local reference keeps the socket alive until the call has finished, whatever happens to
    // the member.
    std::shared_ptr<gameserver::ISocket> socket = _socket;
    tasks::Task<gameserver::ApiRpc> call =
        gameserver::rpc::Send(*socket, rpcs::ReportUserAfterMatch, payload);
    // Only a server refusal is swallowed, so SubmitAsync goes on to close the popup. Other
    // exceptions pass through to SubmitAsync, which logs them and leaves it open.
    try {
        co_await call;
    } catch (const gameserver::ApiResponseException& e) {
        // The server's refusal counts as done.
        log::Error("ReportPlayerScreen: the server refused the report: {}", e.Message());
    }
}

void ReportPlayerScreen::CloseSelf() {
    // A finished submit, a button click and a notification can each ask to close. Only the first
    // request reaches the base class.
    if (_closed)
        return;
    _closed = true;
    UIScreen::CloseSelf();
}

void ReportPlayerScreen::Dispose() {
    _eventHandles.RemoveAll();
}

}  // namespace gorvane
