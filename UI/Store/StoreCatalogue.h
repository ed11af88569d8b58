#pragma once
// How the store lays out its catalogue, and the price rules of its entries:
//   - an entry with a discount above 0 is the featured bundle (its bundle record under the same
//     id goes to the featured card) and goes nowhere else;
//   - every other entry goes to the item grid, in catalogue order; event entries go there too
//     (the grid keeps them hidden), and their bundle records are gathered for the event store;
//   - a featured or event entry without a bundle record is a data slip: it is logged and
//     skipped, and the rest of the store still shows.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Backend/Dbos/BundleDbo.h"
#include "Backend/Dbos/ItemShopDbo.h"
#include "Backend/Struct/PriceOptions.h"
#include "Platform/Json/Types.h"

namespace gorvane {

struct FeaturedBundle {
    BundleDbo Bundle{};
    ItemShopDbo Entry{};
};

struct StoreLayout {
    // In catalogue order; the catalogue is expected to hold at most one.
    std::vector<FeaturedBundle> Featured;
    // The grid's entries, in catalogue order, event entries included.
    std::vector<ItemShopDbo> Grid;
    // The bundle records of the event entries, in catalogue order.
    std::vector<BundleDbo> Events;
};

StoreLayout SplitStoreCatalogue(const json::OrderedMap<std::string, ItemShopDbo>& entries,
                                const json::OrderedMap<std::string, BundleDbo>& bundles);

// True when the entry carries a discount above 0.
bool HasStoreDiscount(const PriceOptions* options);
// Price × (1 − Discount) in single precision, truncated toward zero, when a discount above 0 is
// set; else the price. 0 without price options.
std::int32_t StorePrice(const PriceOptions* options);
// "{0}% OFF" with Discount × 100 (up to 7 significant digits: 0.25 gives "25% OFF"); empty
// without a discount above 0.
std::string StoreSaleTag(const PriceOptions* options);

// The item presentation key of an item id: its first character upper-cased, the rest as it is.
// Throws std::invalid_argument("input cannot be empty") for an empty id.
std::string FirstCharToUpper(std::string_view input);

}  // namespace gorvane
