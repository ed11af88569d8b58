#pragma once
// Opening a URL in the user's browser. The client runs headless: the URL is recorded in the
// running engine's application facts (`ApplicationInfo::openedUrls`), where tests and the
// front end read it.
#include <string>

namespace gorvane::http {

// Records `url` as opened; false (and a warning) outside a running engine or for an empty URL.
bool OpenUrl(std::string url);

}  // namespace gorvane::http
