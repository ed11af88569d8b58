/*
 * Pins the exact text that Format and ToText give for items, standard and custom number formats,
 * default floats and broken formats. Most tests hand a list of expected and actual pairs to one
 * helper, which reports a mismatch by its index. The malformed formats are checked through
 * FormatError instead. The last test changes the process-wide C++ and C locales, so it has to put
 * both back before it ends.
 */
#include "Platform/Text/Format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>

namespace gorvane::text {
namespace {

// Both strings are made while the list is being built, so a Format that throws ends the test
// before any pair is compared.
struct Case {
    std::string expected;
    std::string actual;
};

void ExpectAll(const std::vector<Case>& cases) {
    // The index counts from 0 in the order of the list and is the only pointer to the failing row.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(cases[i].actual, cases[i].expected) << "case " << i;
    }
}

// A doubled brace stands for one literal brace, so "{{0}} {0} }}" with 7 gives "{0} 7 }". The
// number after the comma is a least width: 5 pads 42 on the left, -5 on the right, and 1 is too
// narrow to matter and cuts nothing. A number format on a text argument is ignored, as with "abc"
// and D2.
TEST(FormatTest, FillsItemsInAnyOrderWithEscapedBraces) {
    ExpectAll({
        {"3 of 10", Format("{0} of {1}", 3, 10)},
        {"10 / 3 / 10", Format("{1} / {0} / {1}", 3, 10)},
        {"GORVANE 1.4.0-(Testnet)", Format("GORVANE {0}", std::string("1.4.0-(Testnet)"))},
        {"{0} 7 }", Format("{{0}} {0} }}", 7)},
        {"no items", Format("no items")},
        {"   42|42   |42", Format("{0,5}|{0,-5}|{0,1}", 42)},
        {"abc True False x", Format("{0:D2} {1} {2} {3}", "abc", true, false, 'x')},
        {"-9223372036854775808 18446744073709551615",
         Format("{0} {1}", std::numeric_limits<std::int64_t>::min(),
                std::numeric_limits<std::uint64_t>::max())},
    });
}

// Rounding follows the decimal digits a value is written with, not its binary value: the double
// 1.005 lies slightly below 1.005, yet F2 has to give 1.01, and 9.95 carries over to 10.0. Halves
// move away from zero on both sides, 2.5 to 3 and -2.5 to -3. A negative value that rounds to zero
// loses its sign, so -0.001 gives "0.00". P multiplies before it rounds: 0.125 becomes 12.5 and
// then 13%.
TEST(FormatTest, StandardNumberFormatsRoundHalfAwayFromZero) {
    ExpectAll({
        // D: integers, zero-padded.
        {"05", Format("{0:D2}", 5)},
        {"-05", Format("{0:D2}", -5)},
        {"123", Format("{0:D2}", 123)},
        {"0", Format("{0:D}", 0)},
        {"007", Format("{0:d3}", 7u)},
        // F: fixed decimals, 2 by default.
        {"3", Format("{0:F0}", 2.5)},
        {"-3", Format("{0:F0}", -2.5)},
        {"1", Format("{0:F0}", 0.5f)},
        {"1", Format("{0:F0}", 1.4999)},
        {"2.68", Format("{0:F2}", 2.675f)},
        {"1.01", Format("{0:F2}", 1.005)},
        {"0.13", Format("{0:F2}", 0.125)},
        {"3.00", Format("{0:F2}", 3)},
        {"1.50", Format("{0:F}", 1.5)},
        {"10.0", Format("{0:F1}", 9.95)},
        {"0.00", Format("{0:F2}", -0.001)},
        {"123456789.00", Format("{0:f2}", 123456789.0)},
        // N: with group separators.
        {"1,234,567", Format("{0:N0}", 1234567)},
        {"-1,235", Format("{0:N0}", -1234.5)},
        {"1,000", Format("{0:N0}", 999.5)},
        {"1,234.50", Format("{0:N}", 1234.5)},
        {"999", Format("{0:N0}", 999)},
        // P: times 100.
        {"50%", Format("{0:P0}", 0.5f)},
        {"13%", Format("{0:P0}", 0.125)},
        {"33.5%", Format("{0:P1}", 0.335)},
        {"100%", Format("{0:P0}", 1)},
        {"123,450%", Format("{0:P0}", 1234.5)},
        {"0%", Format("{0:P0}", 0.0f)},
        {"57%", Format("{0:P0}", 0.565f)},
    });
}

TEST(FormatTest, CustomFormats) {
    ExpectAll({
        {"3", Format("{0:0}", 2.5)},
        {"-3", Format("{0:0}", -2.5)},
        {"1.50", Format("{0:0.00}", 1.5)},
        {"0.50", Format("{0:0.00}", 0.5f)},
        {"1.2346", Format("{0:0.####}", 1.23456789)},
        {"5", Format("{0:0.####}", 5)},
        {"0", Format("{0:0.####}", 0.00001)},
        {"0.0001", Format("{0:0.####}", 0.00005)},
        {"12.5", Format("{0:0.####}", 12.5f)},
        {"0.1", Format("{0:0.0}", 0.1f)},
        {"1,234,567", Format("{0:#,##0}", 1234567)},
        {"07", Format("{0:00}", 7)},
        {"1234", Format("{0:00}", 1234)},
        {"25%", Format("{0:0%}", 0.25)},
        {".5", Format("{0:#.##}", 0.5)},
        {"", Format("{0:#}", 0)},
        {"x5 pts", Format("{0:'x'0 pts}", 5)},
        {"#5", Format("{0:\\#0}", 5)},
        {"-1.25", Format("{0:0.00}", -1.25f)},
        {"0", Format("{0:0}", -0.4)},
    });
}

// The text has just enough digits to read back to the same value of its own type, so a third is
// shorter as float than as double. Exponents begin below 0.0001 and from 1E+15 on: 0.0001 and 1e14
// stay plain. NaN and the infinities keep their names even under a number format.
TEST(FormatTest, DefaultFloatTextIsShortestRoundTrip) {
    ExpectAll({
        {"-25", Format("{0}", -25.0f)},
        {"0.1", Format("{0}", 0.1f)},
        {"0.1", Format("{0}", 0.1)},
        {"0.33333334", Format("{0}", 1.0f / 3.0f)},
        {"0.3333333333333333", ToText(1.0 / 3.0)},
        {"123456", ToText(123456.0f)},
        {"0", ToText(-0.0f)},
        {"0.0001", ToText(0.0001)},
        {"1E-05", ToText(0.00001)},
        {"1.5E-07", ToText(1.5e-7f)},
        {"100000000000000", ToText(1e14)},
        {"1E+15", ToText(1e15)},
        {"3.4028235E+38", ToText(std::numeric_limits<float>::max())},
        {"NaN", ToText(std::numeric_limits<float>::quiet_NaN())},
        {"Infinity", ToText(std::numeric_limits<double>::infinity())},
        {"-Infinity", Format("{0:F2}", -std::numeric_limits<double>::infinity())},
        {"NaN", Format("{0:0.00}", std::nan(""))},
        {"-7", ToText(-7)},
        {"1.5", ToText(FormatArg(1.5), "")},
    });
}

TEST(FormatTest, MalformedFormatsThrow) {
    // One argument is passed, so "{1}" already asks for one past the last; the other strings break
    // the form of the item itself.
    const char* bad[] = {"{1}", "{0", "{0:F2", "}", "{x}", "{}", "{0,}", "{ 0 :D2", "{-1}"};
    for (const char* format : bad) {
        EXPECT_THROW(Format(format, 1), FormatError) << format;
    }
    // From here on the braces are well formed and the format part is refused. D takes no
    // floating-point value, and unknown letters, X, sections, exponents, a trailing comma and an
    // open quote throw rather than print something close.
    EXPECT_THROW(Format("{0:D2}", 1.5), FormatError);
    EXPECT_THROW(Format("{0:Q}", 1), FormatError);
    EXPECT_THROW(Format("{0:X2}", 255), FormatError);
    EXPECT_THROW(Format("{0:0;(0)}", 1), FormatError);
    EXPECT_THROW(Format("{0:0.0E+0}", 1), FormatError);
    EXPECT_THROW(Format("{0:0,}", 1000), FormatError);
    EXPECT_THROW(Format("{0:'open}", 1), FormatError);
}

// A locale whose decimal point is "," and whose groups are separated by ".".
struct CommaPoint : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The character's value is the group size: digits go in threes, as in the expected text, so
    // only the separators differ.
    std::string do_grouping() const override { return "\3"; }
};

TEST(FormatTest, IgnoresTheProcessLocale) {
    // The locale owns the facet and deletes it with its last user, so the plain new needs no
    // delete.
    const std::locale previous = std::locale::global(std::locale(std::locale(), new CommaPoint));
    // A C locale with a decimal comma, where the system has one.
    std::string cPrevious = std::setlocale(LC_ALL, nullptr);
    // The names differ between systems, and the first one accepted wins. With none installed, the
    // check below still runs under the C++ locale set above.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"}) {
        if (std::setlocale(LC_ALL, name))
            break;
    }
    EXPECT_EQ(Format("{0} {1:F2} {2:N0} {3:0.##}", 0.5f, 1.5, 1234567, 2.25),
              "0.5 1.50 1,234,567 2.25");
    // Both settings are shared by the whole process. EXPECT_EQ goes on after a mismatch, so a
    // wrong text still reaches these two lines. The C name was copied into a string because later
    // setlocale calls may overwrite the returned buffer.
    std::setlocale(LC_ALL, cPrevious.c_str());
    std::locale::global(previous);
}

}  // namespace
}  // namespace gorvane::text
