/*
 * Hands the address to the platform's URL opener and turns its refusal, a false result, into an
 * exception.
 */
#include "Kavrin/Plugins/BrowserTab.h"

#include <stdexcept>

#include "Platform/Http/OpenUrl.h"

namespace gorvane::kavrin {

void DesktopUrlOpener::LaunchUrl(const std::string& url) {
    if (!http::OpenUrl(url)) {
        throw std::runtime_error("The default browser could not be asked to open the page");
    }
}

}  // namespace gorvane::kavrin
