/*
 * Turns an elapsed time into a rough English phrase and reads strict UTC timestamps into time
 * points. The phrase comes from a ladder of limits tested from short to long, so each test relies
 * on the earlier ones having failed and their order matters. A parsed timestamp can be passed as a
 * time point to the two-argument overload, which reduces it to a span.
 */
#include "Platform/Text/TimeAgo.h"

#include "Platform/Text/Format.h"

namespace gorvane::text {

std::string TimeAgo(std::chrono::milliseconds span) {
    using namespace std::chrono;
    const auto ms = span.count();
    constexpr long long second = 1000;
    constexpr long long minute = 60 * second;
    constexpr long long hour = 60 * minute;
    constexpr long long day = 24 * hour;

    if (ms <= 60 * second)
        return "just now";
    if (ms < 120 * second)
        return "about a minute ago";
    if (ms < 60 * minute)
        return Format("about {0} minutes ago", ms / minute);
    if (ms < 2 * hour)
        return "about an hour ago";
    if (ms < 24 * hour)
        return Format("about {0} hours ago", ms / hour);
    if (ms <= day)
        return "yesterday";
    const long long days = ms / day;
    if (ms <= 30 * day)
        return Format("about {0} days ago", days);
    if (ms <= 60 * day)
        return "about a month ago";
    // More than 60 days have passed here, so the count is at least 2; 100 days give 100 / 30 = 3.
    if (ms < 365 * day)
        return Format("about {0} months ago", days / 30);
    if (ms <= 730 * day)
        return "about a year ago";
    return Format("about {0} years ago", days / 365);
}

// The cut to milliseconds is toward zero, and a `then` later than `now` gives a negative span,
// hence "just now".
std::string TimeAgo(std::chrono::system_clock::time_point then,
                    std::chrono::system_clock::time_point now) {
    return TimeAgo(std::chrono::duration_cast<std::chrono::milliseconds>(now - then));
}

std::optional<std::chrono::sys_seconds> TryParseUtcTimestamp(std::string_view text) {
    // yyyy-MM-ddTHH:mm:ssZ
    constexpr std::string_view shape = "dddd-dd-ddTdd:dd:ddZ";
    if (text.size() != shape.size())
        return std::nullopt;
    // In the shape "d" stands for a digit and anything else for itself. This check must come
    // before number(), which subtracts '0' without looking.
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (shape[i] == 'd' ? !digit : text[i] != shape[i])
            return std::nullopt;
    }
    auto number = [&](std::size_t at, std::size_t length) {
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i)
            value = value * 10 + (text[i] - '0');
        return value;
    };
    using namespace std::chrono;
    const year_month_day date{year{number(0, 4)}, month{static_cast<unsigned>(number(5, 2))},
                              day{static_cast<unsigned>(number(8, 2))}};
    const int hours = number(11, 2);
    const int minutes = number(14, 2);
    const int seconds = number(17, 2);
    // ok() refuses dates such as 30 February, but year 0 is valid to chrono and needs its own
    // test. A leap second written as 60 is refused.
    if (!date.ok() || date.year() < year{1} || hours > 23 || minutes > 59 || seconds > 59) {
        return std::nullopt;
    }
    return sys_days(date) + std::chrono::hours(hours) + std::chrono::minutes(minutes) +
           std::chrono::seconds(seconds);
}

}  // namespace gorvane::text
