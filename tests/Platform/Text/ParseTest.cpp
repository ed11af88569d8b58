/*
 * Checks which texts the number parsers accept and that they answer nullopt, not a partial or
 * clamped value, for the rest. Integers and floats each have a table of texts with the expected
 * optional. The last test joins parsing with ToText: numbers are written and read back, floats
 * compared bit by bit, so a change to either side can break it.
 */
#include "Platform/Text/Parse.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "Platform/Text/Format.h"

namespace gorvane::text {
namespace {

TEST(ParseTest, Integers) {
    struct Case {
        const char* text;
        std::optional<int> expected;
    };
    // The ends of int are accepted and one step beyond gives nullopt. Blanks may surround the
    // number but not part the sign from its digits, and the whole text has to be used up: "12a" is
    // not 12.
    const Case cases[] = {
        {"42", 42},
        {" -7 ", -7},
        {"+3", 3},
        {"0005", 5},
        {"2147483647", std::numeric_limits<int>::max()},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"1,000", std::nullopt},
        {"1.5", std::nullopt},
        {"12a", std::nullopt},
        {"0x10", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"- 1", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TryParseInt(c.text), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(TryParseInt64("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(TryParseInt64("9223372036854775808"), std::nullopt);
}

TEST(ParseTest, Floats) {
    struct Case {
        const char* text;
        std::optional<float> expected;
    };
    // "1e39" is above the largest float, about 3.4e38, and is refused instead of becoming
    // infinity; infinity has to be spelled out, in either case but not as "inf". A digit is needed
    // on at least one side of the point, so ".5" and "5." pass and "." does not.
    const Case cases[] = {
        {"1.5", 1.5f},
        {"-0.25", -0.25f},
        {".5", 0.5f},
        {"5.", 5.0f},
        {"1e3", 1000.0f},
        {"2.5E+2", 250.0f},
        {"25e-1", 2.5f},
        {" 3 ", 3.0f},
        {"+1", 1.0f},
        {"-Infinity", -std::numeric_limits<float>::infinity()},
        {"infinity", std::numeric_limits<float>::infinity()},
        {"1,5", std::nullopt},
        {"1,000.5", std::nullopt},
        {"inf", std::nullopt},
        {"abc", std::nullopt},
        {"1e", std::nullopt},
        {"e5", std::nullopt},
        {".", std::nullopt},
        {"--1", std::nullopt},
        {"1.2.3", std::nullopt},
        {"0x1p3", std::nullopt},
        {"1e39", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TryParseFloat(c.text), c.expected) << '"' << c.text << '"';
    }
    // NaN is unequal even to itself, so it cannot stand in the table.
    std::optional<float> nan = TryParseFloat("NaN");
    ASSERT_TRUE(nan.has_value());
    EXPECT_TRUE(std::isnan(*nan));
    // The text that overflowed float fits a double.
    EXPECT_EQ(TryParseDouble("1e39"), 1e39);
}

TEST(ParseTest, ShortestFloatTextReadsBackToTheSameBits) {
    std::uint32_t bits = 0x3dcccccd;  // 0.1f
    for (int i = 0; i < 20000; ++i) {
        // Unsigned arithmetic wraps, and the fixed start gives the same sequence on each run, so a
        // failure can be repeated.
        bits = bits * 1664525u + 1013904223u;
        const float value = std::bit_cast<float>(bits);
        // Some bit patterns are NaN or infinity; these are skipped.
        if (!std::isfinite(value))
            continue;
        const std::string written = ToText(value);
        std::optional<float> read = TryParseFloat(written);
        ASSERT_TRUE(read.has_value()) << written;
        // Minus zero is written "0" and reads back as zero.
        const float expected = value == 0 ? 0.0f : value;
        // Bits are compared because == takes 0 and minus zero as equal and would hide a changed
        // sign.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(*read), std::bit_cast<std::uint32_t>(expected))
            << written;
    }
    // The fourth literal has more digits than a double holds; it is rounded when compiled, and
    // that rounded value has to survive the trip.
    const double values[] = {0.1, 1.0 / 3.0, 1e-300, 123456789.123456789, -2.5e20};
    for (double value : values)
        EXPECT_EQ(TryParseDouble(ToText(value)), value) << ToText(value);
}

}  // namespace
}  // namespace gorvane::text
