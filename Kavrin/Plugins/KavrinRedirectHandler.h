#pragma once
// Brings the browser's redirects back into the wallet client. The sign-in and PIN pages end on a
// redirect: the custom-scheme address of the wallet sign-in (<scheme>://auth), which the platform
// hands to the app, or a loopback address on which the app listens (the Carv sign-in's
// http://127.0.0.1:8080/carv/auth/callback). Each redirect is delivered, with its full address,
// to one of KavrinManager's redirect entry points, chosen by name; the entry points make the
// checks (pending state, pending PIN page). Deliveries run on the main thread, to the manager
// that is Instance() at that moment; redirect addresses are never logged (they carry codes).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/Http/RedirectListener.h"

namespace gorvane::kavrin {

class KavrinManager;

// Port and path of an http://127.0.0.1:<port>/<path> (or localhost) address; a trailing "/" of
// the path is dropped. None for any other address.
std::optional<std::pair<std::uint16_t, std::string>> LoopbackRedirectAddress(std::string_view url);

class KavrinRedirectHandler {
public:
    KavrinRedirectHandler() = default;
    ~KavrinRedirectHandler();
    KavrinRedirectHandler(const KavrinRedirectHandler&) = delete;
    KavrinRedirectHandler& operator=(const KavrinRedirectHandler&) = delete;

    // The entry points a redirect can be delivered to.
    static const std::vector<std::string_view>& EntryPoints();
    // Runs the entry point named `entryPoint` of `manager` with `argument` (the redirect's full
    // address; ignored by CALLBACK_Logout). False, after an error line, for an unknown name.
    static bool Deliver(KavrinManager& manager, std::string_view entryPoint,
                        const std::string& argument);
    // The same for KavrinManager::Instance(); false when there is none.
    static bool Deliver(std::string_view entryPoint, const std::string& argument);

    // Waits on the loopback address `redirectUri` (http://127.0.0.1:<port>/<path>) and delivers
    // every browser request of that path to `entryPoint`, until this handler goes. The browser
    // is shown `closePage`. Throws std::invalid_argument for another kind of address or an
    // unknown entry point, std::system_error when the port cannot be bound. Main thread.
    void ListenOnLoopback(const std::string& redirectUri, std::string entryPoint);

    // A custom-scheme redirect as the platform hands it to the app, for a manager whose scheme
    // is `scheme`: <scheme>://auth with an "error=" goes to CALLBACK_PopupLoginError, any other
    // <scheme>://auth (a code and state, or a PIN result) to CALLBACK_PopupCarvLoginSuccess,
    // <scheme>://logout to CALLBACK_Logout. False for any other address.
    static bool DeliverSchemeRedirect(const std::string& scheme, const std::string& url);

    std::string closePage =
        "<html><body><b>DONE!</b><br>(You can close this tab/window now)</body></html>";

private:
    std::vector<std::unique_ptr<http::RedirectListener::Claim>> _claims;
};

}  // namespace gorvane::kavrin
