// The record conventions of the JSON layer, on a small record that holds one
// member of every kind.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Json/Json.h"
#include "Platform/Json/Tolerant.h"
#include "Platform/Json/Value.h"

namespace gorvane::json {
namespace {

// The gap before Blue keeps value and position apart: Blue is third in the list but is written as
// 4.
GORVANE_JSON_ENUM(Color, Red = 0, Green = 1, Blue = 4)

struct Inner {
    std::int32_t A = 0;
    Text B;
    static constexpr auto JsonMembers() {
        return std::tuple{Field{&Inner::A, "a"}, Field{&Inner::B, "b"}};
    }
};

// Numbers, the flag, the enumeration and the nested record have no null state and start at zero;
// the texts, lists, maps, optional and pointer start out null.
struct Sample {
    Text Name;
    std::int32_t Count = 0;
    std::uint32_t Level = 0;
    std::int64_t Big = 0;
    float Ratio = 0;
    double Exact = 0;
    bool Flag = false;
    Color Tint{};
    Inner Nested;
    std::optional<std::int32_t> Maybe;
    std::shared_ptr<Inner> Shared;
    List<Color> Tints;
    List<Text> Tags;
    Map<std::int32_t, Text> ByNumber;
    Map<Color, std::int32_t> ByColor;
    Map<std::string, Inner> ByName;

    // The order of this table is the order of writing. Full lists its members in the same order,
    // which the byte-for-byte comparisons with it depend on.
    static constexpr auto JsonMembers() {
        return std::tuple{
            Field{&Sample::Name, "name"},       Field{&Sample::Count, "count"},
            Field{&Sample::Level, "level"},     Field{&Sample::Big, "big"},
            Field{&Sample::Ratio, "ratio"},     Field{&Sample::Exact, "exact"},
            Field{&Sample::Flag, "flag"},       Field{&Sample::Tint, "tint"},
            Field{&Sample::Nested, "nested"},   Field{&Sample::Maybe, "maybe"},
            Field{&Sample::Shared, "shared"},   Field{&Sample::Tints, "tints"},
            Field{&Sample::Tags, "tags"},       Field{&Sample::ByNumber, "byNumber"},
            Field{&Sample::ByColor, "byColor"}, Field{&Sample::ByName, "byName"},
        };
    }
};

// Two members whose names differ only in letter case.
struct CaseClash {
    std::int32_t Lower = 0;
    std::int32_t Upper = 0;
    static constexpr auto JsonMembers() {
        return std::tuple{Field{&CaseClash::Lower, "id"}, Field{&CaseClash::Upper, "Id"}};
    }
};

// Already in the writer's own form, without spaces and in table order, so reading and writing it
// must give the same bytes. It holds the largest uint32 and the smallest int64, and a float and a
// double that each need their own shortest form. The keys 29 before -1, 4 before 0 and z before a
// would change places if a map sorted them.
constexpr std::string_view Full =
    R"({"name":"Ember","count":-3,"level":4294967295,"big":-9223372036854775808,)"
    R"("ratio":0.1,"exact":0.30000000000000004,"flag":true,"tint":4,)"
    R"("nested":{"a":7,"b":"x"},"maybe":5,"shared":{"a":1,"b":null},"tints":[0,1,4],)"
    R"("tags":["a",null,""],"byNumber":{"29":"body","-1":"neg"},"byColor":{"4":1,"0":2},)"
    R"("byName":{"z":{"a":1,"b":null},"a":{"a":2,"b":null}}})";

TEST(JsonConventions, WritesEveryMemberInTableOrderWithNullsAndEnumNumbers) {
    // A whole floating-point value keeps its fraction, 0.0, while integers are written bare.
    EXPECT_EQ(ToJson(Sample{}),
              R"({"name":null,"count":0,"level":0,"big":0,"ratio":0.0,"exact":0.0,)"
              R"("flag":false,"tint":0,"nested":{"a":0,"b":null},"maybe":null,"shared":null,)"
              R"("tints":null,"tags":null,"byNumber":null,"byColor":null,"byName":null})");
}

TEST(JsonConventions, WritesBackWhatItReads) {
    Sample sample = FromJson<Sample>(Full);
    EXPECT_EQ(sample.Level, 4294967295u);
    EXPECT_EQ(sample.Big, std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(sample.Tint, Color::Blue);
    ASSERT_TRUE(sample.Shared);
    // A null element and an empty text in the same list must stay distinct, or the written text
    // would differ from Full.
    EXPECT_TRUE(sample.Tags[1].IsNull());
    EXPECT_FALSE(sample.Tags[2].IsNull());
    EXPECT_EQ(ToJson(sample), Full);
}

TEST(JsonConventions, MatchesNamesExactlyElseIgnoringCase) {
    // Ignoring case applies inside the nested record as well, where "A" finds the member "a".
    Sample sample = FromJson<Sample>(R"({"NAME":"a","Count":2,"nested":{"A":1,"b":"x"}})");
    EXPECT_EQ(sample.Name, "a");
    EXPECT_EQ(sample.Count, 2);
    EXPECT_EQ(sample.Nested.A, 1);

    // "Id" comes first in the document and would match Lower if case were ignored, yet the exact
    // name sends 2 to Upper.
    CaseClash exact = FromJson<CaseClash>(R"({"Id":2,"id":3})");
    EXPECT_EQ(exact.Lower, 3);
    EXPECT_EQ(exact.Upper, 2);
    // Without an exact match the first member that matches ignoring case wins.
    EXPECT_EQ(FromJson<CaseClash>(R"({"ID":1})").Lower, 1);
}

TEST(JsonConventions, IgnoresUnknownMembersAndLeavesMissingOnesZero) {
    // The skipped object has a "name" of its own, which must not end up in the record's Name.
    Sample sample = FromJson<Sample>(
        R"({"unknown":{"deep":[1,{"x":null}],"name":"no"},"count":4,"extra":[[],{}],"z":null})");
    EXPECT_EQ(sample.Count, 4);
    EXPECT_TRUE(sample.Name.IsNull());
    EXPECT_EQ(sample.Nested.A, 0);
    EXPECT_TRUE(sample.Tints.IsNull());
    EXPECT_FALSE(sample.Maybe.has_value());
}

TEST(JsonConventions, NullEmptiesEveryMemberThatCanBeNull) {
    Sample sample =
        FromJson<Sample>(R"({"name":null,"maybe":null,"shared":null,"tints":null,"tags":null,)"
                         R"("byNumber":null,"byColor":null,"byName":null})");
    EXPECT_TRUE(sample.Name.IsNull());
    EXPECT_FALSE(sample.Maybe);
    EXPECT_FALSE(sample.Shared);
    EXPECT_TRUE(sample.Tints.IsNull());
    EXPECT_TRUE(sample.ByNumber.IsNull());
}

// The path is compared whole, the reason only as a part of the message, so wording around it may
// change.
struct Failure {
    std::string_view document;
    std::string_view path;
    std::string_view reason;  // a part of the message
};

TEST(JsonConventions, ValuesAMemberCannotHoldFailTheWholeDocument) {
    // The range cases lie one step past the limit: 2147483648 for int32, 4294967296 for uint32,
    // 9223372036854775808 for int64. A number too long for 64 bits still reports its range, and
    // 1e39 fits a double but not a float. An enumeration takes unlisted numbers, but only within
    // int32. Paths count list elements from 0, quote map keys, and name the key itself when the
    // key is what cannot be read.
    const Failure cases[] = {
        {R"({"count":null})", "$.count", "found null"},
        {R"({"flag":null})", "$.flag", "found null"},
        {R"({"tint":null})", "$.tint", "found null"},
        {R"({"nested":null})", "$.nested", "found null"},
        {R"({"level":-1})", "$.level", "-1 is out of range"},
        {R"({"count":2147483648})", "$.count", "out of range"},
        {R"({"level":4294967296})", "$.level", "out of range"},
        {R"({"big":9223372036854775808})", "$.big", "out of range"},
        {R"({"count":99999999999999999999})", "$.count", "out of range"},
        {R"({"count":1.5})", "$.count", "not an integer"},
        {R"({"ratio":1e39})", "$.ratio", "out of range"},
        {R"({"tint":"Purple"})", "$.tint", "'Purple' is not a member of Color"},
        {R"({"tint":2.5})", "$.tint", "not an integer"},
        {R"({"tint":2147483648})", "$.tint", "out of range"},
        {R"({"count":"5"})", "$.count", "found a string"},
        {R"({"flag":1})", "$.flag", "found a number"},
        {R"({"name":5})", "$.name", "found a number"},
        {R"({"tags":{}})", "$.tags", "found an object"},
        {R"({"nested":[]})", "$.nested", "found an array"},
        {R"({"tints":[1,null]})", "$.tints[1]", "found null"},
        {R"({"byNumber":{"x":"a"}})", "$.byNumber['x']", "not a key of this map"},
        {R"({"byNumber":{"1.5":"a"}})", "$.byNumber['1.5']", "not a key of this map"},
        {R"({"byColor":{"Purple":1}})", "$.byColor['Purple']", "not a key of this map"},
        {R"({"byName":{"k":{"a":null}}})", "$.byName['k'].a", "found null"},
        {R"({"maybe":true})", "$.maybe", "found a boolean"},
        {R"([])", "$", "expected an object, found an array"},
    };
    for (const Failure& failure : cases) {
        SCOPED_TRACE(failure.document);
        try {
            FromJson<Sample>(failure.document);
            // ADD_FAILURE does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << "read without an error";
        } catch (const JsonError& error) {
            EXPECT_EQ(error.Path(), failure.path);
            EXPECT_NE(std::string(error.what()).find(failure.reason), std::string::npos)
                << error.what();
            // The type named is the one asked of FromJson, even where the failure lies in an
            // Inner, as in $.byName['k'].a.
            EXPECT_EQ(error.TypeName(), "Sample");
        }
    }
}

TEST(JsonConventions, EnumerationsTakeNumbersAndNames) {
    EXPECT_EQ(FromJson<Sample>(R"({"tint":"Blue"})").Tint, Color::Blue);
    // Enumeration names, like member names, match without regard to case.
    EXPECT_EQ(FromJson<Sample>(R"({"tint":"green"})").Tint, Color::Green);
    // Numbers outside the list are kept as they are.
    Sample odd = FromJson<Sample>(R"({"tint":99,"tints":[-7,64]})");
    // The cast shows the stored number; 99 has no enumerator, but it must survive reading and
    // writing unchanged.
    EXPECT_EQ(static_cast<int>(odd.Tint), 99);
    EXPECT_EQ(static_cast<int>(odd.Tints[0]), -7);
    EXPECT_NE(ToJson(odd).find(R"("tint":99)"), std::string::npos);
    EXPECT_NE(ToJson(odd).find(R"("tints":[-7,64])"), std::string::npos);
}

TEST(JsonConventions, MapsAreKeyedByNumbersEnumerationsOrTextsInDocumentOrder) {
    // Number keys are parsed, so "007" becomes 7, and enumeration keys may be numbers or names in
    // any case.
    Sample sample =
        FromJson<Sample>(R"({"byNumber":{"29":"body","-1":"neg","007":"seven"},)"
                         R"("byColor":{"4":1,"Green":2,"red":3},"byName":{"z":{},"a":{}}})");
    EXPECT_EQ(sample.ByNumber.at(29), "body");
    EXPECT_EQ(sample.ByNumber.at(-1), "neg");
    EXPECT_EQ(sample.ByNumber.at(7), "seven");
    EXPECT_EQ(sample.ByColor.at(Color::Blue), 1);
    EXPECT_EQ(sample.ByColor.at(Color::Green), 2);
    EXPECT_EQ(sample.ByColor.at(Color::Red), 3);
    std::string text = ToJson(sample);
    // Keys are written from their values, not from the text that was read: "007" comes back as
    // "7", and Green and red as 1 and 0. The order stays that of the document.
    EXPECT_NE(text.find(R"("byNumber":{"29":"body","-1":"neg","7":"seven"})"), std::string::npos);
    EXPECT_NE(text.find(R"("byColor":{"4":1,"1":2,"0":3})"), std::string::npos);
    EXPECT_NE(text.find(R"("byName":{"z":{"a":0,"b":null},"a":{"a":0,"b":null}})"),
              std::string::npos);
}

TEST(JsonConventions, NullListIsWrittenAsNullAndEmptyListAsAnArray) {
    Sample sample;
    // Empty() makes a list that exists but has no elements, unlike the default-constructed Tints,
    // which is null. The difference must survive a round trip.
    sample.Tags = List<Text>::Empty();
    std::string text = ToJson(sample);
    EXPECT_NE(text.find(R"("tints":null)"), std::string::npos);
    EXPECT_NE(text.find(R"("tags":[])"), std::string::npos);
    Sample back = FromJson<Sample>(text);
    EXPECT_TRUE(back.Tints.IsNull());
    EXPECT_FALSE(back.Tags.IsNull());
    EXPECT_TRUE(back.Tags.empty());
}

TEST(JsonConventions, RepeatedMemberNameTheLastOneWins) {
    Sample sample = FromJson<Sample>(
        R"({"nested":{"a":1,"b":"x"},"nested":{"a":2},"byNumber":{"1":"a","2":"b","1":"c"}})");
    // The second object replaces the first instead of merging into it: A is 2, and B is null again
    // although the first object set it to "x".
    EXPECT_EQ(sample.Nested.A, 2);
    EXPECT_TRUE(sample.Nested.B.IsNull());
    // A repeated key takes the last value but keeps its first position, so "1" still stands before
    // "2".
    EXPECT_EQ(ToJson(sample.ByNumber), R"({"1":"c","2":"b"})");

    // A text read again over a long one, and a long one over a short one.
    EXPECT_EQ(FromJson<Sample>(R"({"name":"longer than a short string's buffer","name":"b"})").Name,
              "b");
    EXPECT_EQ(FromJson<Sample>(R"({"name":"a","name":"longer than a short string's buffer"})").Name,
              "longer than a short string's buffer");
}

TEST(JsonConventions, BareStringAndNumberDocuments) {
    EXPECT_EQ(FromJson<Text>(R"("abc")"), "abc");
    EXPECT_TRUE(FromJson<Text>("null").IsNull());
    // Whitespace around the value is accepted; the quoted number and the null further down are
    // not.
    EXPECT_EQ(FromJson<std::int32_t>(" 5 "), 5);
    EXPECT_EQ(ToJson(Text("nft-1")), R"("nft-1")");
    EXPECT_EQ(ToJson(std::int32_t{42}), "42");
    EXPECT_EQ(ToJson(Text()), "null");
    EXPECT_THROW(FromJson<std::int32_t>(R"("5")"), JsonError);
    EXPECT_THROW(FromJson<std::int32_t>("null"), JsonError);
}

TEST(JsonConventions, NumberTextReadsANumberOrATextAndWritesANumberBare) {
    struct Case {
        const char* document;
        const char* text;  // nullptr: null
        const char* written;
    };
    // Text that forms a JSON number is written without quotes even if it was read with them. "1e"
    // lacks its exponent digits, so it stays a quoted text. The spelling is kept as read: -2.50
    // does not lose its last zero, as it would by way of a double.
    for (const Case& c :
         {Case{"3", "3", "3"}, Case{R"("3")", "3", "3"}, Case{"-2.50", "-2.50", "-2.50"},
          Case{R"("three")", "three", R"("three")"}, Case{R"("1e")", "1e", R"("1e")"},
          Case{"null", nullptr, "null"}}) {
        SCOPED_TRACE(c.document);
        const NumberText read = FromJson<NumberText>(c.document);
        // A nullptr in the table stands for the null value, which is not the same as an empty
        // text.
        EXPECT_EQ(read, c.text);
        EXPECT_EQ(ToJson(read), c.written);
    }
    EXPECT_THROW(FromJson<NumberText>("true"), JsonError);
    EXPECT_THROW(FromJson<NumberText>("[3]"), JsonError);
}

// Lists and maps behave as shared handles, so a change through the copy shows in the original: the
// three tags of Full become four. Plain members such as Count are separate in each copy. Code that
// needs an independent record cannot rely on assignment alone.
TEST(JsonConventions, CopiesShareListsAndMaps) {
    Sample original = FromJson<Sample>(Full);
    Sample copy = original;
    copy.Tags.push_back(Text("added"));
    copy.ByNumber[5] = Text("five");
    copy.Count = 100;
    EXPECT_EQ(original.Tags.size(), 4u);
    EXPECT_TRUE(original.ByNumber.contains(5));
    EXPECT_EQ(original.Count, -3);
}

TEST(JsonWriter, EscapesTextsAndReplacesBytesThatAreNotUtf8) {
    // Covers a quote, a backslash, control characters, U+2028 and é as valid multi-byte
    // characters, and the byte FF, which cannot occur in UTF-8.
    std::string raw = "q\"b\\n\n\t\x01 \xE2\x80\xA8 \xC3\xA9 \xFF end";
    std::string text = ToJson(Text(raw));
    EXPECT_EQ(text, "\"q\\\"b\\\\n\\n\\t\\u0001 \xE2\x80\xA8 \xC3\xA9 \xEF\xBF\xBD end\"");
    // The round trip leaves out the invalid byte, since its replacement cannot be turned back.
    EXPECT_EQ(FromJson<Text>(ToJson(Text("q\"b\\n\n\t\x01"))), "q\"b\\n\n\t\x01");
}

TEST(JsonWriter, NumbersReadBackExactly) {
    // Takes in both ends of the float range, with 1e-45f as the smallest subnormal. Equality is
    // exact on purpose: the written digits must identify the same float.
    for (float value : {0.1f, 16.25f, -25.0f, FLT_MAX, -FLT_MAX, FLT_MIN, 1e-45f, 3e30f}) {
        EXPECT_EQ(FromJson<float>(ToJson(value)), value) << ToJson(value);
    }
    EXPECT_EQ(ToJson(-25.0f), "-25.0");
    EXPECT_EQ(ToJson(0.30000000000000004), "0.30000000000000004");
    // NaN is unequal to itself, so it needs isnan. JSON has no literal for infinities, so they
    // travel as strings.
    EXPECT_TRUE(std::isnan(FromJson<float>(ToJson(std::nanf("")))));
    EXPECT_EQ(ToJson(-std::numeric_limits<double>::infinity()), R"("-Infinity")");
    EXPECT_EQ(FromJson<double>(R"("Infinity")"), std::numeric_limits<double>::infinity());
}

TEST(JsonOptions, OmitNullsAndEnumerationNames) {
    Sample sample;
    sample.Tint = Color::Blue;
    // The value 9 has no name, so it is written as a number even when names are asked for.
    sample.Tints = {Color::Green, static_cast<Color>(9)};
    sample.ByColor[Color::Red] = 1;
    // Omitting nulls reaches into nested records, where "b" disappears, but zeros and false are
    // kept because they are values. Map keys turn into names as well.
    EXPECT_EQ(ToJson(sample, WriteOptions{.OmitNulls = true, .EnumsAsNames = true}),
              R"({"count":0,"level":0,"big":0,"ratio":0.0,"exact":0.0,"flag":false,)"
              R"("tint":"Blue","nested":{"a":0},"tints":["Green",9],"byColor":{"Red":1}})");
}

TEST(JsonValue, ParsedValuesFollowTheSameRules) {
    // The ordered variant keeps members in document order; plain nlohmann::json sorts them by key,
    // and the dump below would no longer equal Full.
    nlohmann::ordered_json value = nlohmann::ordered_json::parse(Full);
    EXPECT_EQ(ToJson(FromValue<Sample>(value)), ToJson(FromJson<Sample>(Full)));
    nlohmann::ordered_json written = ToValue(FromJson<Sample>(Full));
    EXPECT_EQ(written.dump(), Full);
    try {
        // A failure in an already parsed value still carries its full path from the root.
        FromValue<Sample>(nlohmann::json::parse(R"({"nested":{"a":-1.5}})"));
        ADD_FAILURE();
    } catch (const JsonError& error) {
        EXPECT_EQ(error.Path(), "$.nested.a");
    }
}

struct Money {
    Decimal Amount;
    Secret Key;
    static constexpr auto JsonMembers() {
        return std::tuple{Field{&Money::Amount, "amount"}, Field{&Money::Key, "key"}};
    }
};

TEST(JsonValueTypes, DecimalKeepsEveryDigitAndSecretIsNeverWritten) {
    // The amount has 29 digits, far more than the roughly 17 a double can carry, so it has to be
    // kept as text from reading to writing.
    Money money = FromJson<Money>(R"({"amount":1234567890123456789012345678.5,"key":"s3cr3t"})");
    EXPECT_EQ(money.Amount.Text(), "1234567890123456789012345678.5");
    EXPECT_EQ(money.Key.Reveal(), "s3cr3t");
    // The mask has eight characters for a key of six. Writing a secret therefore loses it: reading
    // this text back would give the mask.
    EXPECT_EQ(ToJson(money), R"({"amount":1234567890123456789012345678.5,"key":"********"})");
    // Formatting masks as well, so a key passed to a log message stays hidden; Reveal is the way
    // to the real text.
    EXPECT_EQ(fmt::format("{}", money.Key), "********");
    EXPECT_EQ(FromJson<Money>(R"({"amount":-12})").Amount.Text(), "-12");
    // The constructor reports bad text as std::invalid_argument, since no document or path is
    // involved.
    EXPECT_THROW(Decimal("1.2.3"), std::invalid_argument);
    // A Decimal takes a bare number only, unlike NumberText, which also accepts a quoted one.
    EXPECT_THROW(FromJson<Money>(R"({"amount":"12"})"), JsonError);
}

}  // namespace
}  // namespace gorvane::json
