#pragma once
// Desktop sign-in without a custom scheme: opens the sign-in page in the default browser and
// waits for the browser's redirect on the loopback address the redirect URL names (served by
// the shared redirect listener, 127.0.0.1 only, that one path only). The browser is shown a
// closing page; the result carries the redirect's full address.
#include <memory>
#include <optional>
#include <string>

#include "Kavrin/Plugins/BrowserTab.h"
#include "Platform/Json/Enum.h"
#include "Platform/Tasks/Cancellation.h"
#include "Platform/Tasks/Task.h"

namespace gorvane::kavrin {

GORVANE_JSON_ENUM(BrowserStatus, Success = 0, UserCanceled = 1, UnknownError = 2);

struct BrowserResult {
    BrowserStatus status = BrowserStatus::UnknownError;
    std::string redirectUrl;
    std::optional<std::string> error;

    BrowserResult() = default;
    BrowserResult(BrowserStatus s, std::string url) : status(s), redirectUrl(std::move(url)) {}
    BrowserResult(BrowserStatus s, std::string url, std::string e)
        : status(s), redirectUrl(std::move(url)), error(std::move(e)) {}
};

class StandaloneBrowser : public std::enable_shared_from_this<StandaloneBrowser> {
public:
    std::string closePageResponse =
        "<html><body><b>DONE!</b><br>(You can close this tab/window now)</body></html>";
    // Where the sign-in page opens (the desktop browser unless replaced).
    std::shared_ptr<BrowserTab> browser = std::make_shared<DesktopUrlOpener>();

    // Opens `loginUrl` and completes with the first redirect to `redirectUrl` (an
    // http://127.0.0.1:<port>/<path> address), or as cancelled. No time limit.
    tasks::Task<BrowserResult> StartAsync(std::string loginUrl, std::string redirectUrl,
                                          tasks::CancellationToken cancellationToken);

    static std::string AddForwardSlashIfNecessary(std::string url);
};

}  // namespace gorvane::kavrin
