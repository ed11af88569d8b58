/*
 * Gathers the product's outward links as compile-time constants with no state, so callers read
 * them straight from the type without an instance.
 */
#pragma once
#include <string_view>

namespace gorvane {

// The product's public links, opened in the device's browser.
struct GorvaneUrl {
    static constexpr std::string_view DiscordUrl = "https://discord.gorvane.example/invite";
    static constexpr std::string_view TwitterUrl = "https://social.gorvane.example/microblog";
    static constexpr std::string_view WebsiteUrl = "https://www.gorvane.example/";
    static constexpr std::string_view YoutubeUrl = "https://video.gorvane.example/channel";
    // The suffix changes from Url to URL for this name and the next, so a case-sensitive search
    // for the mixed-case form misses both.
    static constexpr std::string_view InstagramURL = "https://social.gorvane.example/photos";
    static constexpr std::string_view FacebookURL = "https://social.gorvane.example/page";
    static constexpr std::string_view AndroidStoreUrl = "";
    static constexpr std::string_view AppleStoreUrl = "";
    static constexpr std::string_view SurveyLink = "https://www.gorvane.example/survey";
};

}  // namespace gorvane
