#pragma once
// Reading and writing JSON documents as records.
//
//   MonsterDbo monster = json::FromJson<MonsterDbo>(text);   // throws JsonError
//   std::string text = json::ToJson(monster);
//
// Any type with a codec travels: records with a member table, List, Map,
// std::vector, std::optional, std::shared_ptr, Text, std::string, numbers,
// bool, JSON enumerations, Decimal, Secret and nlohmann::json. So bare
// documents work too: FromJson<json::Text>("\"abc\""), FromJson<int>("5"),
// ToJson(json::Text("id")) gives "\"id\"".
//
// Conventions (default options):
// - Writing: every member of the table, in table order, under its JSON name;
//   nulls are written as null; enumerations as numbers.
// - Reading: a member name matches exactly, else ignoring letter case;
//   unknown members are ignored; missing members keep their zero value; an
//   enumeration takes any 32-bit number or a member name; maps are keyed by
//   decimal numbers, enumeration numbers or names, or texts.
// - Failure: null, a wrong type, or a number the member cannot hold (a
//   negative number for an unsigned member, a number beyond the member's
//   width, a fraction for a whole number), malformed or truncated text and
//   nesting deeper than ReadOptions::MaxDepth fail the whole document with a
//   JsonError naming the member. No partial value is ever returned.
#include <string>
#include <string_view>

#include "Platform/Json/JsonError.h"
#include "Platform/Json/Options.h"
#include "Platform/Json/Types.h"
#include "Platform/Json/detail/Codec.h"

namespace gorvane::json {

// Reads a whole document of type T. Throws JsonError.
template <class T>
T FromJson(std::string_view text, const ReadOptions& options = {}) {
    T result{};
    detail::ReadContext context(detail::Dest{&result, detail::OpsOf<T>()}, detail::TypeName<T>(),
                                options);
    detail::ParseText(text, context);
    return result;
}

// Appends the document of `value` to `out`.
template <class T>
void AppendJson(std::string& out, const T& value, const WriteOptions& options = {}) {
    detail::Codec<T>::Write(out, value, options);
}

// The document of `value`. Never fails.
template <class T>
std::string ToJson(const T& value, const WriteOptions& options = {}) {
    std::string out;
    AppendJson(out, value, options);
    return out;
}

}  // namespace gorvane::json
