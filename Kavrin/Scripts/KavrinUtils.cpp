#include "Kavrin/Scripts/KavrinUtils.h"

namespace gorvane::kavrin {

namespace {

bool IsLoopbackHost(std::string_view host) {
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

}  // namespace

bool KavrinUtils::IsUrlValid(std::string_view url, bool allowLoopbackHttp) {
    const std::size_t separator = url.find("://");
    if (separator == std::string_view::npos) {
        return false;
    }
    const std::string_view scheme = url.substr(0, separator);
    std::string_view rest = url.substr(separator + 3);
    const std::size_t end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    if (authority.find('@') != std::string_view::npos) {
        return false;
    }
    std::string_view host = authority;
    if (!host.empty() && host.front() == '[') {
        const std::size_t close = host.find(']');
        if (close == std::string_view::npos) {
            return false;
        }
        host = host.substr(0, close + 1);
    } else if (const std::size_t colon = host.find(':'); colon != std::string_view::npos) {
        host = host.substr(0, colon);
    }
    for (const char c : host) {
        if (c == ' ' || static_cast<unsigned char>(c) < 0x21) {
            return false;
        }
    }
    if (host.empty()) {
        return false;
    }
    if (scheme == "https") {
        return true;
    }
    return scheme == "http" && allowLoopbackHttp && IsLoopbackHost(host);
}

}  // namespace gorvane::kavrin
