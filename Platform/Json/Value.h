#pragma once
// Records from and to parsed nlohmann values (the same rules as text).
//
//   nlohmann::json value = ...;
//   auto wallet = json::FromValue<WalletDbo>(value);    // throws JsonError
//   nlohmann::ordered_json out = json::ToValue(wallet);  // members in table order
#include <nlohmann/json.hpp>

#include "Platform/Json/Json.h"

namespace gorvane::json {

namespace detail {
void WalkValue(const nlohmann::json& value, ReadContext& context);
void WalkValue(const nlohmann::ordered_json& value, ReadContext& context);
}  // namespace detail

template <class T>
T FromValue(const nlohmann::json& value, const ReadOptions& options = {}) {
    T result{};
    detail::ReadContext context(detail::Dest{&result, detail::OpsOf<T>()}, detail::TypeName<T>(),
                                options);
    detail::WalkValue(value, context);
    return result;
}

template <class T>
T FromValue(const nlohmann::ordered_json& value, const ReadOptions& options = {}) {
    T result{};
    detail::ReadContext context(detail::Dest{&result, detail::OpsOf<T>()}, detail::TypeName<T>(),
                                options);
    detail::WalkValue(value, context);
    return result;
}

template <class T>
nlohmann::ordered_json ToValue(const T& value, const WriteOptions& options = {}) {
    return nlohmann::ordered_json::parse(ToJson(value, options));
}

}  // namespace gorvane::json
