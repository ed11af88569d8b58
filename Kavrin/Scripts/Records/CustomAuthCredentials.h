#pragma once
// What the wallet client hands over for a custom-token sign-in: which sign-in it was and its
// credentials. Member names are the JSON names. It has no text form of its own (its members
// carry tokens); write its members' masked text forms instead.
#include <cstdint>
#include <optional>
#include <tuple>

#include "Kavrin/Scripts/Records/CarvCredentials.h"
#include "Kavrin/Scripts/Records/KavrinCredentials.h"

namespace gorvane {

struct CustomAuthCredentials {
    // authType values.
    static constexpr std::int32_t KavrinAuthType = 0;
    static constexpr std::int32_t CarvAuthType = 1;

    std::int32_t authType = KavrinAuthType;
    std::optional<KavrinCredentials> kavrinCredentials;
    std::optional<CarvCredentials> carvCredentials;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&CustomAuthCredentials::authType, "authType"},
            json::Field{&CustomAuthCredentials::kavrinCredentials, "kavrinCredentials"},
            json::Field{&CustomAuthCredentials::carvCredentials, "carvCredentials"},
        };
    }
};

}  // namespace gorvane
