/*
 * Turns a browser redirect, arriving as a loopback http request or as a custom-scheme address,
 * into a call of one KavrinManager entry point. Both ways end in the static Deliver, which looks
 * up the current manager and then finds the method by name. The loopback way checks address and
 * name when listening starts, answers the browser at once and posts the delivery to a scheduler;
 * the scheme way delivers directly within its caller. Posted deliveries hold copies of what they
 * need, so they do not depend on the handler still existing.
 */
#include "Kavrin/Plugins/KavrinRedirectHandler.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "Kavrin/Scripts/KavrinManager.h"
#include "Platform/Log/Log.h"
#include "Platform/Tasks/Scheduler.h"

namespace gorvane::kavrin {

namespace {

// The name is only a view, so it must refer to text that outlives the table, as the string
// literals below do.
struct EntryPointRoute {
    std::string_view name;
    void (KavrinManager::*entryPoint)(const std::string&);
};

// CALLBACK_Logout takes no argument; the others take the redirect's address.
constexpr std::string_view LogoutEntryPoint = "CALLBACK_Logout";

const std::vector<EntryPointRoute>& Routes() {
    // EntryPoints, Known and both Deliver overloads depend on this table, so a callback added here
    // becomes known to all of them at once.
    static const std::vector<EntryPointRoute> routes{
        {"CALLBACK_PopupLoginSuccess", &KavrinManager::CALLBACK_PopupLoginSuccess},
        {"CALLBACK_PopupCarvLoginSuccess", &KavrinManager::CALLBACK_PopupCarvLoginSuccess},
        {"CALLBACK_PopupLoginError", &KavrinManager::CALLBACK_PopupLoginError},
        {"CALLBACK_CredentialFromSlideout", &KavrinManager::CALLBACK_CredentialFromSlideout},
        {"CALLBACK_SetPinCodeShare", &KavrinManager::CALLBACK_SetPinCodeShare},
    };
    return routes;
}

bool Known(std::string_view entryPoint) {
    const auto& names = KavrinRedirectHandler::EntryPoints();
    return std::find(names.begin(), names.end(), entryPoint) != names.end();
}

}  // namespace

std::optional<std::pair<std::uint16_t, std::string>> LoopbackRedirectAddress(std::string_view url) {
    for (std::string_view prefix : {"http://127.0.0.1:", "http://localhost:"}) {
        if (url.rfind(prefix, 0) != 0) {
            continue;
        }
        std::string_view rest = url.substr(prefix.size());
        const std::size_t slash = rest.find('/');
        if (slash == std::string_view::npos) {
            return std::nullopt;
        }
        unsigned port = 0;
        const auto [end, failure] = std::from_chars(rest.data(), rest.data() + slash, port);
        // The number must end exactly at the slash, so "80a/" and an empty port both fail. The
        // range check comes before the cast to 16 bits, which would otherwise wrap a port such as
        // 65537 to 1.
        if (failure != std::errc() || end != rest.data() + slash || port == 0 || port > 65535) {
            return std::nullopt;
        }
        std::string path(rest.substr(slash));
        // A lone "/" is kept, so the returned path is never empty.
        if (path.size() > 1 && path.back() == '/') {
            path.pop_back();
        }
        return std::pair{static_cast<std::uint16_t>(port), std::move(path)};
    }
    return std::nullopt;
}

KavrinRedirectHandler::~KavrinRedirectHandler() = default;

const std::vector<std::string_view>& KavrinRedirectHandler::EntryPoints() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> all;
        for (const EntryPointRoute& route : Routes()) {
            all.push_back(route.name);
        }
        // Logout is added by hand because its method takes no argument and so does not fit the
        // table's member pointer type; Deliver handles it apart for the same reason.
        all.push_back(LogoutEntryPoint);
        return all;
    }();
    return names;
}

bool KavrinRedirectHandler::Deliver(KavrinManager& manager, std::string_view entryPoint,
                                    const std::string& argument) {
    if (entryPoint == LogoutEntryPoint) {
        manager.CALLBACK_Logout();
        return true;
    }
    for (const EntryPointRoute& route : Routes()) {
        if (route.name == entryPoint) {
            (manager.*route.entryPoint)(argument);
            return true;
        }
    }
    log::Error("KavrinRedirectHandler: no entry point is named '{}'", entryPoint);
    return false;
}

bool KavrinRedirectHandler::Deliver(std::string_view entryPoint, const std::string& argument) {
    // The manager is looked up for each delivery and not remembered, so a redirect that comes when
    // there is none is dropped with a warning that names only the entry point.
    auto manager = KavrinManager::Instance();
    if (!manager) {
        log::Warning("KavrinRedirectHandler: a redirect for {} arrived without a wallet client",
                     entryPoint);
        return false;
    }
    return Deliver(*manager, entryPoint, argument);
}

void KavrinRedirectHandler::ListenOnLoopback(const std::string& redirectUri,
                                             std::string entryPoint) {
    // Address and name are both checked before the listener is claimed, so a mistake throws here
    // to the caller and not later during a browser request.
    const auto address = LoopbackRedirectAddress(redirectUri);
    if (!address) {
        throw std::invalid_argument("The redirect address is not a loopback http address");
    }
    if (!Known(entryPoint)) {
        throw std::invalid_argument("No entry point is named '" + entryPoint + "'");
    }
    // The address the entry point receives: the listener's own origin (not the request's Host
    // header) and the request's path and query.
    const std::string origin = "http://127.0.0.1:" + std::to_string(address->first);
    // The request handler posts through this handle, so the entry point runs on the scheduler that
    // was current at this call, whichever thread the request is handled on.
    tasks::SchedulerHandle scheduler = tasks::Scheduler::CurrentHandle();
    const std::string page = closePage;
    // Each call adds a claim beside the earlier ones; they are all held until this handler is
    // destroyed.
    _claims.push_back(http::RedirectListener::Listen(
        address->first, address->second,
        [scheduler, page, origin, entryPoint](const http::LoopbackRequest& request,
                                              http::LoopbackResponse& response) {
            if (request.method != "GET") {
                response = http::LoopbackResponse::Text(405, "method not allowed");
                return;
            }
            // The page is set before the delivery is posted, so what the browser shows says
            // nothing about whether the entry point accepts the redirect.
            response = http::LoopbackResponse::Text(200, page, "text/html; charset=utf-8");
            std::string url = origin + request.target;
            scheduler.Post([entryPoint, url = std::move(url)] { Deliver(entryPoint, url); });
        }));
}

// False also comes back when the address matched but there was no manager to take it, since
// Deliver's result is passed on.
bool KavrinRedirectHandler::DeliverSchemeRedirect(const std::string& scheme,
                                                  const std::string& url) {
    if (scheme.empty()) {
        return false;
    }
    const std::string base = scheme + "://";
    if (url.rfind(base, 0) != 0) {
        return false;
    }
    const std::string_view rest = std::string_view(url).substr(base.size());
    const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
    const std::string_view query =
        rest.find('?') == std::string_view::npos ? std::string_view() : rest.substr(rest.find('?'));
    if (host == "auth") {
        // The name must follow directly after "?" or "&", so a parameter such as "my_error=1" does
        // not count as a failure.
        const bool failed = query.starts_with("?error=") || query.find("&error=") != query.npos;
        return Deliver(failed ? "CALLBACK_PopupLoginError" : "CALLBACK_PopupCarvLoginSuccess", url);
    }
    if (host == "logout") {
        return Deliver(LogoutEntryPoint, url);
    }
    return false;
}

}  // namespace gorvane::kavrin
