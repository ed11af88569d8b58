#include "Kavrin/Scripts/KavrinUtils.h"

#include "Platform/Http/Http.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <regex>
#include <stdexcept>

namespace gorvane::kavrin {

namespace {

constexpr std::string_view Alphanumerics =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Fills `out` from the kernel's cryptographic random generator; throws when it cannot.
void SecureRandomBytes(unsigned char* out, std::size_t size) {
    std::size_t filled = 0;
    while (filled < size) {
        const ssize_t got = getrandom(out + filled, size - filled, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::runtime_error("The secure random source is not available");
        }
        filled += static_cast<std::size_t>(got);
    }
}

// A uniformly drawn letter or digit (rejection sampling over one secure byte).
char SecureAlphanumeric() {
    constexpr unsigned Limit = 256 - 256 % Alphanumerics.size();
    for (;;) {
        unsigned char byte = 0;
        SecureRandomBytes(&byte, 1);
        if (byte < Limit) {
            return Alphanumerics[byte % Alphanumerics.size()];
        }
    }
}

bool IsKept(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_';
}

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

std::string KavrinUtils::SecureRandomString(std::size_t length, bool replaceSpecialCharacters) {
    std::string bytes((length * 3 + 3) / 4, '\0');
    SecureRandomBytes(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
    std::string text = http::Base64Encode(bytes);
    if (replaceSpecialCharacters) {
        text = RemoveSpecialCharacters(text, true);
    }
    text.resize(std::min(text.size(), length));
    return text;
}

std::string KavrinUtils::RemoveSpecialCharacters(std::string_view text, bool replace) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (IsKept(c)) {
            out += c;
        } else if (replace) {
            out += SecureAlphanumeric();
        }
    }
    return out;
}

std::string KavrinUtils::ReplaceWhitespace(std::string_view text, std::string_view replacement) {
    static const std::regex Whitespace("\\s+");
    return std::regex_replace(std::string(text), Whitespace, std::string(replacement));
}

}  // namespace gorvane::kavrin
