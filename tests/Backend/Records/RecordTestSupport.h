#pragma once
#include <gtest/gtest.h>

#include <string_view>

#include "Platform/Json/Json.h"
#include "Platform/Json/Value.h"

namespace gorvane::testing {

// Reads `document` as T and writes it back: the same members, in the same
// order, with the same values.
template <class T>
T ExpectRoundTrip(std::string_view document) {
    T record = json::FromJson<T>(document);
    std::string written = json::ToJson(record);
    EXPECT_EQ(nlohmann::ordered_json::parse(written), nlohmann::ordered_json::parse(document))
        << written;
    return record;
}

// Writing what was read, and reading it again, changes nothing.
template <class T>
void ExpectStableWrite(const T& record) {
    std::string written = json::ToJson(record);
    EXPECT_EQ(json::ToJson(json::FromJson<T>(written)), written);
}

}  // namespace gorvane::testing
