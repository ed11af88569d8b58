/*
 * Sorts catalogue entries into the store's sections and derives the price and sale text from an
 * entry's price options. HasStoreDiscount is the shared test behind the featured choice, the
 * reduced price and the tag, so the three agree on what counts as discounted.
 */
#include "UI/Store/StoreCatalogue.h"

#include <cctype>
#include <cstdio>
#include <stdexcept>

#include "Platform/Log/Log.h"

namespace gorvane {

StoreLayout SplitStoreCatalogue(const json::OrderedMap<std::string, ItemShopDbo>& entries,
                                const json::OrderedMap<std::string, BundleDbo>& bundles) {
    StoreLayout layout;
    for (const auto& [id, entry] : entries) {
        // The discount is tested before the category, so a discounted event entry becomes featured
        // and reaches neither Grid nor Events.
        const bool featured = HasStoreDiscount(entry.PriceOptions.get());
        const bool event = entry.Category == ItemShopCategory::Events;
        const BundleDbo* bundle = nullptr;
        if (featured || event) {
            auto found = bundles.find(id);
            if (found == bundles.end()) {
                log::Error("Store: the {} entry {} has no bundle record; it is left out",
                           featured ? "discounted" : "event", id);
                continue;
            }
            bundle = &found->second;
        }
        if (featured) {
            layout.Featured.push_back(FeaturedBundle{*bundle, entry});
            continue;
        }
        layout.Grid.push_back(entry);
        // An event entry without a bundle record has already been skipped, so the pointer is set
        // here.
        if (event)
            layout.Events.push_back(*bundle);
    }
    return layout;
}

bool HasStoreDiscount(const PriceOptions* options) {
    return options && options->Discount.has_value() && *options->Discount > 0;
}

std::int32_t StorePrice(const PriceOptions* options) {
    if (!options)
        return 0;
    if (!HasStoreDiscount(options))
        return options->Price;
    // A price of 99 with a discount of 0.5 gives 49.5, which becomes 49.
    const float price = static_cast<float>(options->Price) * (1.0f - *options->Discount);
    return static_cast<std::int32_t>(price);
}

std::string StoreSaleTag(const PriceOptions* options) {
    if (!HasStoreDiscount(options))
        return {};
    const float percent = *options->Discount * 100.0f;
    char text[32];
    // %g drops trailing zeros, so 0.125 gives "12.5% OFF" and 0.5 gives "50% OFF".
    std::snprintf(text, sizeof text, "%.7g", static_cast<double>(percent));
    return std::string(text) + "% OFF";
}

std::string FirstCharToUpper(std::string_view input) {
    if (input.empty())
        throw std::invalid_argument("input cannot be empty");
    std::string key(input);
    key[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
    return key;
}

}  // namespace gorvane
