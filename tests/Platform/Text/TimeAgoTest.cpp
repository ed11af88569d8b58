/*
 * Checks the wording TimeAgo gives for a span and the strict reading of UTC timestamps. The first
 * test walks the spans from negative to years and sits on the edges where the wording changes. The
 * second parses a timestamp, feeds it to the two-argument TimeAgo together with a later time, and
 * then lists forms the parser has to refuse.
 */
#include "Platform/Text/TimeAgo.h"

#include <gtest/gtest.h>

namespace gorvane::text {
namespace {

using namespace std::chrono_literals;
using Days = std::chrono::days;

TEST(TimeAgoTest, PicksTheFirstMatchingRow) {
    // Some upper edges belong to the lower row: 60 s is still "just now" and one millisecond more
    // is not, and 30 days are still days. Counts are cut, not rounded: 2 h 59 min gives 2 hours,
    // and 364 days give 12 months of 30 days. A negative span, a time in the future, reads as
    // "just now".
    const std::pair<std::chrono::milliseconds, const char*> cases[] = {
        {-5s, "just now"},
        {30s, "just now"},
        {60s, "just now"},
        {60s + 1ms, "about a minute ago"},
        {90s, "about a minute ago"},
        {119s, "about a minute ago"},
        {3min + 10s, "about 3 minutes ago"},
        {59min + 59s, "about 59 minutes ago"},
        {90min, "about an hour ago"},
        {2h, "about 2 hours ago"},
        {2h + 59min, "about 2 hours ago"},
        {5h, "about 5 hours ago"},
        {24h, "yesterday"},
        {36h, "about 1 days ago"},
        {Days(30), "about 30 days ago"},
        {Days(30) + 1s, "about a month ago"},
        {Days(45), "about a month ago"},
        {Days(100), "about 3 months ago"},
        {Days(364), "about 12 months ago"},
        {Days(365), "about a year ago"},
        {Days(400), "about a year ago"},
        {Days(730), "about a year ago"},
        {Days(800), "about 2 years ago"},
    };
    for (const auto& [span, expected] : cases) {
        EXPECT_EQ(TimeAgo(span), expected) << span.count() << " ms";
    }
}

TEST(TimeAgoTest, ReadsTheExactUtcForm) {
    std::optional<std::chrono::sys_seconds> leap = TryParseUtcTimestamp("2024-02-29T23:59:58Z");
    ASSERT_TRUE(leap.has_value());
    // 2024 is a leap year, so 29 February exists; the same day in 2023 is refused below.
    EXPECT_EQ(*leap, std::chrono::sys_days(std::chrono::year(2024) / 2 / 29) + 23h + 59min + 58s);
    EXPECT_EQ(TimeAgo(*leap, *leap + 5h + 30min), "about 5 hours ago");

    // Each text is one step away from the accepted form or names a date or time out of range; hour
    // 24 and year 0 are refused too.
    const char* bad[] = {"2023-02-29T00:00:00Z", "2024-01-01 00:00:00Z",   "2024-01-01T24:00:00Z",
                         "2024-01-01T00:60:00Z", "2024-13-01T00:00:00Z",   "2024-01-01T00:00:00",
                         "2024-1-01T00:00:00Z",  "2024-01-01T00:00:00.5Z", "",
                         "0000-01-01T00:00:00Z"};
    for (const char* text : bad)
        EXPECT_FALSE(TryParseUtcTimestamp(text).has_value()) << text;
}

}  // namespace
}  // namespace gorvane::text
