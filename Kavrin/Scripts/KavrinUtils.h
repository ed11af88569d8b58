#pragma once
// Small helpers of the wallet client.
#include <cstddef>
#include <string>
#include <string_view>

#include "Platform/Json/BigInteger.h"

namespace gorvane::kavrin {

class KavrinUtils {
public:
    // An absolute https URL with a host. Plain http passes only when `allowLoopbackHttp` is set
    // and the host is a loopback one (127.0.0.1, localhost, [::1]): addresses that carry the API
    // key or a token must not travel in the clear.
    static bool IsUrlValid(std::string_view url, bool allowLoopbackHttp = false);

    // `length` characters of standard Base64 over bytes from the system's secure random source;
    // with `replaceSpecialCharacters`, "+", "/" and "=" become random letters or digits (also
    // drawn from the secure source, so a sign-in state stays unguessable).
    static std::string SecureRandomString(std::size_t length, bool replaceSpecialCharacters);
    // Keeps ASCII letters, digits, "." and "_"; drops every other character, or replaces it by a
    // random letter or digit.
    static std::string RemoveSpecialCharacters(std::string_view text, bool replace);
    // Every run of white space becomes `replacement`.
    static std::string ReplaceWhitespace(std::string_view text, std::string_view replacement);

    // amount x 10^-6 with two decimals ("12.35").
    static std::string BigIntToRoundedDollarString(const json::BigInteger& amount);
    // The exact value amount x 10^-decimals in plain notation, without trailing zeros ("0.005").
    static std::string BigIntToString(const json::BigInteger& amount, int decimals);
    // amount x 10^-decimals rounded half away from zero to at most `places` decimals, trailing
    // zeros and a bare point left out ("1234.56", "0").
    static std::string BigIntToRoundedString(const json::BigInteger& amount, int decimals,
                                             int places);
};

}  // namespace gorvane::kavrin
