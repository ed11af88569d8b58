#pragma once
// How long ago something happened, as the chat shows it ("just now", "about 5 minutes ago").
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace gorvane::text {

// The text for a time `span` in the past; the first row that matches gives it:
//   at most 60 s (and any negative span)   "just now"
//   under 120 s                             "about a minute ago"
//   under 60 min                            "about {0} minutes ago"  (whole minutes)
//   under 2 h                               "about an hour ago"
//   under 24 h                              "about {0} hours ago"    (whole hours)
//   at most 1 day                           "yesterday"
//   at most 30 days                         "about {0} days ago"     (whole days)
//   at most 60 days                         "about a month ago"
//   under 365 days                          "about {0} months ago"   (whole days / 30)
//   at most 730 days                        "about a year ago"
//   more                                    "about {0} years ago"    (whole days / 365)
// "Whole" cuts toward zero (2 h 59 min is 2 hours).
std::string TimeAgo(std::chrono::milliseconds span);
// The text for `then` seen from `now`.
std::string TimeAgo(std::chrono::system_clock::time_point then,
                    std::chrono::system_clock::time_point now);

// Reads a UTC time in exactly the form "yyyy-MM-ddTHH:mm:ssZ"; none for any other text or an
// impossible date or time.
std::optional<std::chrono::sys_seconds> TryParseUtcTimestamp(std::string_view text);

}  // namespace gorvane::text
