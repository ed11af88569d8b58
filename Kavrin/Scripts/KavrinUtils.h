#pragma once
// Small helpers of the wallet client.
#include <string>
#include <string_view>

namespace gorvane::kavrin {

class KavrinUtils {
public:
    // An absolute https URL with a host. Plain http passes only when `allowLoopbackHttp` is set
    // and the host is a loopback one (127.0.0.1, localhost, [::1]): addresses that carry the API
    // key or a token must not travel in the clear.
    static bool IsUrlValid(std::string_view url, bool allowLoopbackHttp = false);
};

}  // namespace gorvane::kavrin
