#pragma once
// Where the wallet client opens its sign-in and PIN pages. The platform supplies one: the system
// browser on desktop (DesktopUrlOpener), a custom tab on Android; tests record the addresses.
#include <memory>
#include <string>

namespace gorvane::kavrin {

class BrowserTab {
public:
    virtual ~BrowserTab() = default;
    // Asks the platform to open `url`; returns once asked. Throws when it cannot.
    virtual void LaunchUrl(const std::string& url) = 0;
};

// Opens addresses in the desktop's default browser (the platform's URL opener, which logs only
// the address without its query).
class DesktopUrlOpener : public BrowserTab {
public:
    void LaunchUrl(const std::string& url) override;
};

}  // namespace gorvane::kavrin
