/*
 * Passes a non-empty URL to the running engine's application object; both log lines that mention
 * the URL run it through RedactUrl, and the text is moved away last, after logging.
 */
#include "Platform/Http/OpenUrl.h"

#include "Platform/Engine/Engine.h"
#include "Platform/Http/Http.h"
#include "Platform/Log/Log.h"

namespace gorvane::http {

bool OpenUrl(std::string url) {
    if (url.empty()) {
        log::Warning("OpenUrl: empty URL");
        return false;
    }
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) {
        log::Warning("OpenUrl: no engine is running; {} not opened", RedactUrl(url));
        return false;
    }
    log::Info("OpenUrl: {}", RedactUrl(url));
    engine->application().OpenURL(std::move(url));
    return true;
}

}  // namespace gorvane::http
