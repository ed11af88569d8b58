// Malformed and hostile documents fail with a JsonError: never a crash, a
// hang or a partly read value.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>

#include "Platform/Json/Json.h"
#include "Platform/Json/Value.h"

namespace gorvane::json {
namespace {

// Mixes typed members with Raw, which takes any JSON, because nesting and bad values are met
// differently in typed, free-form and skipped parts.
struct Node {
    Text Name;
    List<std::int32_t> Values;
    nlohmann::json Raw;
    List<List<std::int32_t>> Grid;
    Map<std::string, std::int32_t> Counts;
    static constexpr auto JsonMembers() {
        return std::tuple{Field{&Node::Name, "name"}, Field{&Node::Values, "values"},
                          Field{&Node::Raw, "raw"}, Field{&Node::Grid, "grid"},
                          Field{&Node::Counts, "counts"}};
    }
};

constexpr std::string_view Valid =
    R"({"name":"n\u00e9","values":[1,2,3],"raw":{"a":[true,null,1.5]},"grid":[[1],[2,3]],)"
    R"("counts":{"a":1,"b":2}})";

// For example, depth 2 with "[" and "]" gives "[[]]".
std::string Nested(std::size_t depth, std::string_view open, std::string_view close) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) {
        text += open;
    }
    for (std::size_t i = 0; i < depth; ++i) {
        text += close;
    }
    return text;
}

// An empty reason accepts any JsonError. An exception of another type is not caught here and fails
// the test.
void ExpectJsonError(std::string_view text, std::string_view reason = {}) {
    try {
        Node node = FromJson<Node>(text);
        ADD_FAILURE() << "read without an error: " << text.substr(0, 80);
    } catch (const JsonError& error) {
        // Bounds the message whatever the input, as some callers pass texts or keys of 100000
        // characters and more.
        EXPECT_LT(std::string(error.what()).size(), 600u);
        if (!reason.empty()) {
            EXPECT_NE(std::string(error.what()).find(reason), std::string::npos) << error.what();
        }
    }
}

TEST(JsonHostileInput, DeepNestingFailsInEveryPlace) {
    const std::size_t depth = 100000;
    std::string arrays = Nested(depth, "[", "]");
    // The limit has to hold on each route: a skipped member, then free-form arrays, then free-form
    // objects.
    ExpectJsonError(R"({"unknown":)" + arrays + "}", "nested deeper than 128");
    ExpectJsonError(R"({"raw":)" + arrays + "}", "nested deeper than 128");
    ExpectJsonError(R"({"raw":)" + Nested(depth, R"({"a":)", "}") + "}", "nested deeper");
    // The grid is typed two lists deep, so the third bracket already stands where an integer
    // belongs and fails by kind before the depth limit matters.
    ExpectJsonError(R"({"grid":)" + arrays + "}", "found an array");
    ExpectJsonError(arrays);
    EXPECT_THROW(FromJson<nlohmann::json>(arrays), JsonError);
    // A parsed value that deep is refused the same way.
    nlohmann::json deep = nlohmann::json::parse(arrays);
    EXPECT_THROW(FromValue<nlohmann::json>(deep), JsonError);
    // The limit is an option.
    EXPECT_NO_THROW(FromJson<nlohmann::json>(Nested(200, "[", "]"), ReadOptions{.MaxDepth = 201}));
}

TEST(JsonHostileInput, EveryTruncationOfADocumentFails) {
    EXPECT_NO_THROW(FromJson<Node>(Valid));
    // The full length is left out because it is valid. Any shorter prefix lacks the closing brace,
    // so none may be read as a complete record.
    for (std::size_t length = 0; length < Valid.size(); ++length) {
        SCOPED_TRACE(length);
        ExpectJsonError(Valid.substr(0, length));
    }
}

TEST(JsonHostileInput, TextThatIsNotJsonFails) {
    // Some cases are easily let through: a byte that is not UTF-8, half of a surrogate pair, a raw
    // line break inside a text, a leading zero, and 1e400, which exceeds a double.
    const std::string_view cases[] = {
        "",
        "   ",
        "nul",
        "{'name':1}",
        R"({"values":[1,]})",
        R"({"name" "x"})",
        R"({} {})",
        R"({"name":"x"} trailing)",
        "{\"name\":\"\xFF\"}",
        R"({"name":"\ud800"})",
        R"({"name":"\x"})",
        "{\"name\":\"a\nb\"}",
        R"({"values":[01]})",
        R"({"values":[1e400]})",
        R"({"values":[-]})",
        R"({"values":[NaN]})",
        "\x00\x01\x02",
    };
    for (std::string_view text : cases) {
        SCOPED_TRACE(text);
        ExpectJsonError(text);
    }
}

TEST(JsonHostileInput, HugeNumbersAndLongTextsAreHandled) {
    // 300 nines still fit a double, so the typed list reports the int32 range; the 5000 nines
    // further down overflow even a double.
    std::string digits(300, '9');
    ExpectJsonError(R"({"values":[)" + digits + "]}", "out of range");
    ExpectJsonError(R"({"values":[-)" + digits + "]}", "out of range");
    // As a double this would round to exactly 1, yet it must be refused as a fraction.
    ExpectJsonError(R"({"values":[0.)" + std::string(5000, '9') + "]}", "not an integer");
    // Beyond the range of a double a number fails wherever it is.
    ExpectJsonError(R"({"x":)" + std::string(5000, '9') + "}", "number overflow");
    // An unknown huge number and a huge key are skipped; the message of a
    // failure under a huge key stays short.
    std::string key(100000, 'k');
    EXPECT_NO_THROW(FromJson<Node>(R"({"x":)" + digits + R"(,")" + key + R"(":1})"));
    // The path of this failure would contain the whole key; the length check in ExpectJsonError
    // makes sure it is shortened.
    ExpectJsonError(R"({"counts":{")" + key + R"(":null}})", "found null");
    std::string text(1000000, 'x');
    EXPECT_EQ(FromJson<Node>(R"({"name":")" + text + R"("})").Name.size(), text.size());
}

TEST(JsonHostileInput, ManyMembersAreReadInLinearTime) {
    std::string text = R"({"counts":{)";
    for (int i = 0; i < 200000; ++i) {
        // The comma goes before each entry but the first.
        text += (i ? ",\"" : "\"") + std::to_string(i) + "\":" + std::to_string(i);
    }
    text += "}}";
    auto start = std::chrono::steady_clock::now();
    Node node = FromJson<Node>(text);
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(node.Counts.size(), 200000u);
    EXPECT_EQ(node.Counts.at("199999"), 199999);
    // A generous bound, meant to tell growth rates apart and not to measure speed: searching all
    // earlier keys for each new one would take about 20 billion comparisons.
    EXPECT_LT(seconds, 20.0);
}

TEST(JsonHostileInput, RandomBytesAndMutationsNeverEscapeAsAnotherError) {
    // The fixed seed repeats the same sequence on each run, so a failing round can be reproduced.
    std::mt19937 random(1234);
    std::string base(Valid);
    for (int round = 0; round < 20000; ++round) {
        std::string text = base;
        int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            std::size_t at = random() % text.size();
            switch (random() % 3) {
                case 0: text[at] = static_cast<char>(random() % 256); break;
                case 1: text.erase(at, 1 + random() % 3); break;
                // The inserted characters are the ones that shape JSON, so edits tend to reach
                // deep into the parser; 11 is the length of that string.
                default: text.insert(at, 1, "{}[],:\"0-e."[random() % 11]); break;
            }
            // Erasing may remove the last character, and the next edit takes a remainder by the
            // size, which must not be zero.
            if (text.empty()) {
                text = "{";
            }
        }
        try {
            // Both outcomes are fine: some edits, such as a changed digit, leave a valid document,
            // and others raise JsonError. Anything else thrown escapes and fails the test.
            Node node = FromJson<Node>(text);
            // What was read writes and reads back the same.
            EXPECT_EQ(ToJson(FromJson<Node>(ToJson(node))), ToJson(node));
        } catch (const JsonError&) {
        }
    }
}

}  // namespace
}  // namespace gorvane::json
