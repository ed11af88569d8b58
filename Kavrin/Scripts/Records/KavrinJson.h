#pragma once
// How the wallet service's documents are read and written: members under their declared names,
// enumerations as member names (tolerant ones read leniently, see Platform/Json/Tolerant.h),
// amounts as big integers or 96-bit decimals, null members written as null except where a
// request leaves them out.
#include <string>
#include <string_view>

#include "Platform/Json/BigInteger.h"
#include "Platform/Json/Decimal28.h"
#include "Platform/Json/Json.h"
#include "Platform/Json/Tolerant.h"

namespace gorvane::kavrin {

inline constexpr json::WriteOptions WriteNulls{.OmitNulls = false, .EnumsAsNames = true};
inline constexpr json::WriteOptions OmitNulls{.OmitNulls = true, .EnumsAsNames = true};

template <class T>
std::string WriteJson(const T& value, const json::WriteOptions& options = WriteNulls) {
    return json::ToJson(value, options);
}

// Throws json::JsonError.
template <class T>
T ReadJson(std::string_view text) {
    return json::FromJson<T>(text);
}

}  // namespace gorvane::kavrin
