// The chat screen's parts that decide texts and order: the bubble heights, the relative times,
// shortened names, direct-channel ids and the order of the friend list.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "Backend/Chat/UnreadMessages.h"
#include "Platform/Text/Collation.h"
#include "UI/Chat/ChatFriend.h"
#include "UI/Chat/ChatMessage.h"
#include "UI/Chat/ChatScreen.h"

namespace gorvane {
namespace {

TEST(ChatPartsTest, BubbleHeightsFollowTheTextLengthInSixtyUnitLines) {
    // The lengths sit on both sides of each step: 59 still gives 80 and 60 gives 130, 119 still
    // gives 130 and 120 gives 180. A length of 1000 gives 180 as well, so the bubble stops growing
    // at the third height.
    const std::pair<std::size_t, float> cases[] = {{0, 80},    {59, 80},   {60, 130},
                                                   {119, 130}, {120, 180}, {1000, 180}};
    for (const auto& [length, height] : cases)
        EXPECT_EQ(ChatMessage::HeightFor(length), height) << length;
}

TEST(ChatPartsTest, CreateTimesReadAsTimeAgoFromNow) {
    using namespace std::chrono;
    // A fixed moment, noon UTC on 10 March 2026, keeps the expected texts independent of the
    // machine's clock.
    const sys_seconds now = sys_days(year{2026} / 3 / 10) + hours(12);
    // Turns an age into the timestamp text that the parser takes. For example, 36 hours before now
    // becomes 2026-03-09T00:00:00Z.
    const auto at = [&](seconds ago) {
        const auto then = now - ago;
        // Rounding down to midnight leaves a time of day that is never negative, which hh_mm_ss
        // then splits into its fields.
        const auto day = floor<days>(then);
        const hh_mm_ss time(then - day);
        const year_month_day date(day);
        char text[32];
        std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02ld:%02ld:%02ldZ", int(date.year()),
                      unsigned(date.month()), unsigned(date.day()), long(time.hours().count()),
                      long(time.minutes().count()), long(time.seconds().count()));
        return ChatTimestamp::AsTimeAgo(text, now);
    };
    // Counts are cut down, not rounded: 2 h 59 min still reads as 2 hours, and 800 days as 2
    // years. The age of -90 s lies after now and reads as "just now".
    const std::pair<seconds, const char*> cases[] = {
        {seconds(30), "just now"},
        {seconds(-90), "just now"},
        {seconds(90), "about a minute ago"},
        {minutes(3) + seconds(10), "about 3 minutes ago"},
        {minutes(90), "about an hour ago"},
        {hours(5), "about 5 hours ago"},
        {hours(2) + minutes(59), "about 2 hours ago"},
        {hours(24), "yesterday"},
        {hours(36), "about 1 days ago"},
        {days(45), "about a month ago"},
        {days(100), "about 3 months ago"},
        {days(400), "about a year ago"},
        {days(800), "about 2 years ago"},
    };
    for (const auto& [ago, text] : cases)
        EXPECT_EQ(at(ago), text) << ago.count() << " s";
    // In turn: a space in place of the T, no closing Z, a well-formed date that the calendar does
    // not have, and no text at all.
    for (const char* bad :
         {"2026-03-10 12:00:00Z", "2026-03-10T12:00:00", "2026-02-30T12:00:00Z", ""})
        EXPECT_THROW(ChatTimestamp::AsTimeAgo(bad, now), std::invalid_argument) << bad;
}

TEST(ChatPartsTest, NamesOfSixteenUnitsOrMoreAreShortened) {
    // Up to fifteen units a name stays as it is. From sixteen on, the first sixteen units are kept
    // and three dots follow, so a name of exactly sixteen loses no letter but still gets the dots.
    const std::pair<std::string, std::string> cases[] = {
        {"fifteen_letters", "fifteen_letters"},
        {"sixteen_letters!", "sixteen_letters!..."},
        {"twenty_letters_long!", "twenty_letters_l..."},
        {"", ""},
    };
    for (const auto& [name, shown] : cases)
        EXPECT_EQ(ChatFriend::SetNameFormatted(name), shown) << name;
}

TEST(ChatPartsTest, DirectChannelIdsPutTheSmallerIdFirst) {
    // Both argument orders must give one id, or the two friends would end up in different
    // channels.
    EXPECT_EQ(chat::DirectChannelId("a9", "b1"), "4.a9.b1.");
    EXPECT_EQ(chat::DirectChannelId("b1", "a9"), "4.a9.b1.");
    // Ordinal, as the server compares: a dash is not skipped as a collation might.
    EXPECT_EQ(chat::DirectChannelId("a-b", "ab"), "4.a-b.ab.");
    EXPECT_EQ(chat::CursorKey("4.a9.b1."), "4.a9.b1._cursor");
}

gameserver::Friend Entry(std::string name, bool online) {
    gameserver::Friend entry;
    entry.User.Username = std::move(name);
    entry.User.Online = online;
    return entry;
}

TEST(ChatPartsTest, FriendsSortOnlineFirstThenByNameInTheLanguagesOrder) {
    // By character codes 'B' (66) would come before 'a' (97), and the first UTF-8 byte of 'É'
    // would put it after 'z'. Both checks fail under a plain byte comparison.
    EXPECT_LT(text::CompareCollated("alice", "Bob"), 0) << "not by character codes";
    EXPECT_GT(text::CompareCollated("zoe", "Émile"), 0);
    EXPECT_EQ(text::CompareCollated("mira", "mira"), 0);
    std::vector<gameserver::Friend> friends{Entry("zed", true), Entry("Bob", true),
                                            Entry("carl", false), Entry("alice", true),
                                            Entry("Anna", false)};
    // The online state outweighs the name: zed is online and so comes before Anna, who is not.
    std::stable_sort(friends.begin(), friends.end(), &ChatScreen::SortsBefore);
    std::vector<std::string> order;
    for (const auto& entry : friends)
        order.push_back(entry.User.Username);
    EXPECT_EQ(order, (std::vector<std::string>{"alice", "Bob", "zed", "Anna", "carl"}));
}

}  // namespace
}  // namespace gorvane
