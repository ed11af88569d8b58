/*
 * Fixes the behaviour of the string helpers on plain ASCII and on raw UTF-8 bytes. Comparisons and
 * case changes work on bytes, with case known for the ASCII letters only. The length and
 * truncation helpers take UTF-8 but count in UTF-16 units, so their numbers match neither the
 * bytes nor the visible characters.
 */
#include "Platform/Text/Strings.h"

#include <gtest/gtest.h>

namespace gorvane::text {
namespace {

TEST(StringsTest, OrdinalAndIgnoreCaseCompares) {
    // The results are compared with exactly 1, 0 and -1, so a plain byte difference would not do.
    // Upper case sorts before lower case here, and a prefix sorts before the longer text.
    EXPECT_EQ(CompareOrdinal("a", "B"), 1);
    EXPECT_EQ(CompareOrdinal("B", "a"), -1);
    EXPECT_EQ(CompareOrdinal("abc", "abc"), 0);
    EXPECT_EQ(CompareOrdinal("ab", "abc"), -1);
    // Timestamps of this fixed width sort by time as plain text: the first difference is the 0 of
    // day 02 against the 1 of day 10.
    EXPECT_EQ(CompareOrdinal("2024-01-02T00:00:00Z", "2024-01-10T00:00:00Z"), -1);
    EXPECT_EQ(CompareOrdinal("\xc3\xa9", "z"), 1);  // bytes, not signed chars

    EXPECT_EQ(CompareOrdinalIgnoreCase("a", "B"), -1);
    EXPECT_EQ(CompareOrdinalIgnoreCase("Fragment", "FRAGMENT"), 0);
    EXPECT_EQ(CompareOrdinalIgnoreCase("abc", "ABCD"), -1);
    EXPECT_EQ(CompareOrdinalIgnoreCase("_", "a"), 1);  // letters compare as upper case: '_' > 'A'
    EXPECT_TRUE(EqualsIgnoreCase("itemId", "ITEMID"));
    EXPECT_FALSE(EqualsIgnoreCase("item", "items"));
    EXPECT_FALSE(EqualsIgnoreCase("\xc3\xa9", "\xc3\x89"));  // only A-Z have case here

    EXPECT_EQ(ToLowerInvariant("Strength IX"), "strength ix");
    EXPECT_EQ(ToUpperInvariant("dark matter"), "DARK MATTER");
    EXPECT_TRUE(IsBlank(""));
    EXPECT_TRUE(IsBlank(" \t\n"));
    EXPECT_FALSE(IsBlank(" x "));
}

TEST(StringsTest, SplitCamelCase) {
    // A capital starts a word after a lower-case letter or a digit. In a run of capitals only the
    // last one does, and only if a lower-case letter follows: "NPCBattle" parts before the B,
    // while "ABC" stays whole. Digits stay with the word before them, and a space already there is
    // not doubled.
    const std::pair<const char*, const char*> cases[] = {
        {"DarkMatter", "Dark Matter"},
        {"Fire", "Fire"},
        {"HealthRegen2", "Health Regen2"},
        {"Level2Boss", "Level2 Boss"},
        {"NPCBattle", "NPC Battle"},
        {"AllInBattlefield", "All In Battlefield"},
        {"Dark Matter", "Dark Matter"},
        {"lowerStart", "lower Start"},
        {"ABC", "ABC"},
        {"", ""},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(SplitCamelCase(input), expected);
}

TEST(StringsTest, SplitKeepsEveryPiece) {
    using Pieces = std::vector<std::string>;
    // There is one piece more than there are separators, so neighbouring or trailing separators
    // give empty pieces and an empty text gives one empty piece.
    EXPECT_EQ(Split("1.2.3", '.'), (Pieces{"1", "2", "3"}));
    EXPECT_EQ(Split("0.1", '.'), (Pieces{"0", "1"}));
    EXPECT_EQ(Split("a..b", '.'), (Pieces{"a", "", "b"}));
    EXPECT_EQ(Split("", '.'), (Pieces{""}));
    EXPECT_EQ(Split("7.", '.'), (Pieces{"7", ""}));
}

TEST(StringsTest, Utf16LengthAndTruncation) {
    // Two and three byte characters take one unit, four byte ones take a surrogate pair and so
    // two. Each byte that belongs to no valid character counts as one.
    const std::pair<const char*, std::size_t> lengths[] = {
        {"", 0},
        {"abc", 3},
        {"h\xc3\xa9llo", 5},      // é
        {"\xe2\x82\xac", 1},      // €
        {"\xf0\x9f\x98\x80", 2},  // 😀
        {"a\xf0\x9f\x98\x80z", 4},
        {"\xff", 1},          // not UTF-8
        {"\xf0\x9f\x98", 3},  // a cut sequence: three stray bytes
        {"\xed\xa0\x80", 3},  // an encoded surrogate is not a character
    };
    for (const auto& [input, units] : lengths)
        EXPECT_EQ(Utf16Length(input), units) << input;

    // Four units: one for a, two for the face, one for z.
    const char* face = "a\xf0\x9f\x98\x80z";
    EXPECT_EQ(TruncateUtf16(face, 0), "");
    EXPECT_EQ(TruncateUtf16(face, 1), "a");
    EXPECT_EQ(TruncateUtf16(face, 2), "a");  // the face does not fit in one unit
    EXPECT_EQ(TruncateUtf16(face, 3), "a\xf0\x9f\x98\x80");
    EXPECT_EQ(TruncateUtf16(face, 4), face);
    // The limit counts units, not bytes: h and é are two units but three bytes.
    EXPECT_EQ(TruncateUtf16("h\xc3\xa9llo", 2), "h\xc3\xa9");
    EXPECT_EQ(TruncateUtf16("abc", 16), "abc");
}

}  // namespace
}  // namespace gorvane::text
