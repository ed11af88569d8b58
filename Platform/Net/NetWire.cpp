/*
 * Builds the two credential headers and decides whether a host is this machine, by its text alone,
 * with no name lookup.
 */
#include "Platform/Net/NetWire.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

#include "Platform/Http/Http.h"

namespace gorvane::net {

std::string ServerKeyAuthorization(std::string_view serverKey) {
    return http::BasicAuthorization(serverKey, "");
}

std::string BearerAuthorization(std::string_view authToken) {
    return "Bearer " + std::string(authToken);
}

bool IsLoopbackHost(std::string_view host) {
    std::string name(host);
    // An IPv6 host may come in URL form: "[::1]" becomes "::1".
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']')
        name = name.substr(1, name.size() - 2);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (name == "localhost" || name == "::1")
        return true;
    in_addr address{};
    if (inet_pton(AF_INET, name.c_str(), &address) != 1)
        return false;
    return (ntohl(address.s_addr) >> 24) == 127;
}

}  // namespace gorvane::net
