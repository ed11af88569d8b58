/*
 * Runs one browser sign-in as a coroutine: it claims the loopback address, opens the login page,
 * then waits on a completion source that either the first request or the cancellation token
 * settles. The claim must come before the page opens, or a quick redirect could find nobody
 * listening. A bad redirect address, or a failure to listen or to launch, comes back as an
 * UnknownError result and not as an exception.
 */
#include "Kavrin/Plugins/StandaloneBrowser.h"

#include <exception>

#include "Kavrin/Plugins/KavrinRedirectHandler.h"
#include "Platform/Http/RedirectListener.h"
#include "Platform/Tasks/CompletionSource.h"
#include "Platform/Tasks/Scheduler.h"

namespace gorvane::kavrin {

std::string StandaloneBrowser::AddForwardSlashIfNecessary(std::string url) {
    if (url.empty() || url.back() != '/') {
        url += '/';
    }
    return url;
}

tasks::Task<BrowserResult> StandaloneBrowser::StartAsync(
    std::string loginUrl, std::string redirectUrl, tasks::CancellationToken cancellationToken) {
    // Kept in the coroutine frame so that this object outlives the wait even if the caller drops
    // its own reference.
    auto self = shared_from_this();
    auto address = LoopbackRedirectAddress(AddForwardSlashIfNecessary(redirectUrl));
    if (!address) {
        co_return BrowserResult(BrowserStatus::UnknownError, {},
                                "The redirect address is not a loopback http address");
    }
    tasks::CompletionSource<BrowserResult> pending;
    auto cancel = cancellationToken.Register([pending]() mutable { pending.TrySetCanceled(); });
    tasks::SchedulerHandle scheduler = tasks::Scheduler::CurrentHandle();
    const std::string page = closePageResponse;
    // Shared so that copies of the handler see one flag; exchange returns the old value, so
    // exactly one request finds it false even when two arrive together.
    auto served = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<http::RedirectListener::Claim> claim;
    try {
        claim = http::RedirectListener::Listen(
            address->first, address->second,
            [scheduler, pending, page, served](const http::LoopbackRequest& request,
                                               http::LoopbackResponse& response) mutable {
                // Only the first request is served.
                if (served->exchange(true)) {
                    response = http::LoopbackResponse::Text(404, "not found");
                    return;
                }
                response = http::LoopbackResponse::Text(200, page, "text/html; charset=utf-8");
                std::string full =
                    "http://" + request.headers.Get("Host").value_or("127.0.0.1") + request.target;
                if (scheduler) {
                    scheduler.Post([pending, full = std::move(full)]() mutable {
                        pending.TrySetResult(BrowserResult(BrowserStatus::Success, full));
                    });
                }
            });
        browser->LaunchUrl(loginUrl);
    } catch (const std::exception& failure) {
        co_return BrowserResult(BrowserStatus::UnknownError, {}, failure.what());
    }
    tasks::Task<BrowserResult> wait = pending.GetTask();
    // The claim (and with it the listener, when no one else waits on the port) goes when this
    // operation ends, however it ends.
    BrowserResult result = co_await wait;
    // If the wait throws, this line is not reached and the unique_ptr releases the claim as the
    // frame is destroyed.
    claim.reset();
    co_return result;
}

}  // namespace gorvane::kavrin
