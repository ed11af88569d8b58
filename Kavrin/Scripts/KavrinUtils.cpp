/*
 * Provides the address check that guards credentials, random text from the kernel's generator, and
 * the formatting of big integer amounts. The random functions build on SecureRandomBytes, so they
 * throw rather than fall back to a weaker source. Except for the dollar form, amounts are handled
 * as strings of digits, so no precision is lost to floating point; PlaceDecimals sets the point
 * and the sign last.
 */
#include "Kavrin/Scripts/KavrinUtils.h"

#include "Platform/Http/Http.h"

#include <sys/random.h>

#include <fmt/format.h>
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
        // The call may deliver fewer bytes than asked for, so the loop goes on from `filled`. An
        // interrupting signal is not a failure and the call is repeated.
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
    // The largest multiple of 62 that fits in a byte's range: 256 % 62 is 8, so the limit is 248.
    // Bytes 248 to 255 are drawn again; otherwise the first eight characters would come up five
    // times in 256 and the others four.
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

// Accepts https for a well-formed host, and http only for a loopback host when allowed. The scheme
// is compared exactly, in lower case.
bool KavrinUtils::IsUrlValid(std::string_view url, bool allowLoopbackHttp) {
    const std::size_t separator = url.find("://");
    if (separator == std::string_view::npos) {
        return false;
    }
    const std::string_view scheme = url.substr(0, separator);
    std::string_view rest = url.substr(separator + 3);
    // The authority ends at the first of these characters; when there is none, `end` is npos and
    // the whole rest is taken.
    const std::size_t end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    // Text before an '@' is user information, which can make an address look as if it led to
    // another host.
    if (authority.find('@') != std::string_view::npos) {
        return false;
    }
    std::string_view host = authority;
    // An IPv6 host contains colons, so it is cut at its bracket rather than at the first colon.
    // The brackets stay, as IsLoopbackHost compares with "[::1]".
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
        // The cast keeps bytes above 0x7F from turning negative where char is signed, which would
        // refuse them as control characters.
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
    // Base64 makes four characters from three bytes, so this rounds length * 3 / 4 up: 32
    // characters need 24 bytes and 5 need 4. The encoded text is then at least `length` long, and
    // padding falls in the part cut off below.
    std::string bytes((length * 3 + 3) / 4, '\0');
    SecureRandomBytes(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
    std::string text = http::Base64Encode(bytes);
    if (replaceSpecialCharacters) {
        // Replacing rather than dropping keeps the text's length, so the cut below still leaves
        // `length` characters.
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
    // A whole run of whitespace becomes one replacement. A '$' in `replacement` is read as a regex
    // format sequence, not as plain text.
    return std::regex_replace(std::string(text), Whitespace, std::string(replacement));
}

namespace {

// The magnitude's digits shifted by `decimals` places, as plain decimal text.
std::string PlaceDecimals(std::string digits, int decimals, bool negative) {
    // Negative decimals scale up: "12" with -2 becomes "1200".
    if (decimals < 0) {
        digits.append(static_cast<std::size_t>(-decimals), '0');
        decimals = 0;
    }
    const std::size_t places = static_cast<std::size_t>(decimals);
    // Pads so that one digit is left before the point: "5" with 3 decimals becomes "0005" and then
    // "0.005".
    if (digits.size() <= places) {
        digits.insert(0, places - digits.size() + 1, '0');
    }
    std::string whole = digits.substr(0, digits.size() - places);
    std::string fraction = digits.substr(digits.size() - places);
    while (!fraction.empty() && fraction.back() == '0') {
        fraction.pop_back();
    }
    std::string text = whole.empty() ? "0" : whole;
    if (!fraction.empty()) {
        text += "." + fraction;
    }
    // A value that came out as zero gets no minus sign, which matters after rounding.
    if (negative && text.find_first_not_of("0.") != std::string::npos) {
        text.insert(0, "-");
    }
    return text;
}

}  // namespace

std::string KavrinUtils::BigIntToRoundedDollarString(const json::BigInteger& amount) {
    // Counts the amount in millionths, so 1234567 gives "1.23". It goes through a double, unlike
    // the functions below.
    return fmt::format("{:.2f}", std::stod(amount.ToString()) * 1e-6);
}

std::string KavrinUtils::BigIntToString(const json::BigInteger& amount, int decimals) {
    std::string digits = amount.ToString();
    const bool negative = amount.Sign() < 0;
    if (negative) {
        // The sign is taken off so that only digits are shifted; PlaceDecimals puts it back.
        digits.erase(0, 1);
    }
    return PlaceDecimals(std::move(digits), decimals, negative);
}

std::string KavrinUtils::BigIntToRoundedString(const json::BigInteger& amount, int decimals,
                                               int places) {
    std::string digits = amount.ToString();
    const bool negative = amount.Sign() < 0;
    if (negative) {
        digits.erase(0, 1);
    }
    // There are no digits to round away, so the exact text is returned.
    if (decimals <= places) {
        return PlaceDecimals(std::move(digits), decimals, negative);
    }
    // Rounds half away from zero on the digits. For 1995000 with 6 decimals and 2 places, `cut` is
    // 4, the first dropped digit is 5, "199" is carried up to "200", and the result is "2".
    const std::size_t cut = static_cast<std::size_t>(decimals - places);
    // Makes sure that the first dropped digit exists: 42 with a cut of 4 becomes "0042", which
    // rounds to zero.
    if (digits.size() < cut) {
        digits.insert(0, cut - digits.size(), '0');
    }
    const bool roundUp = digits[digits.size() - cut] >= '5';
    digits.resize(digits.size() - cut);
    if (roundUp) {
        std::size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9') {
            digits[--i] = '0';
        }
        // The carry ran through all kept digits, or none were kept: "99" becomes "100", and an
        // empty text becomes "1".
        if (i == 0) {
            digits.insert(0, "1");
        } else {
            ++digits[i - 1];
        }
    }
    return PlaceDecimals(digits.empty() ? "0" : digits, places, negative);
}

}  // namespace gorvane::kavrin
