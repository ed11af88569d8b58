#pragma once
// A product of the in-app purchase store as the store hands it over after a purchase: what it
// is (its definition), how the store prices it (its metadata), the receipt and the transaction.
#include <optional>
#include <string>

#include "Platform/Json/Decimal.h"

namespace gorvane::purchasing {

// What buying the product gives.
struct PayoutDefinition {
    // The kind of the payout ("Currency", "Item", ...); none when the store gave none.
    std::optional<std::string> typeString;
    std::string subtype;
    double quantity = 0;
    std::string data;
};

struct ProductDefinition {
    // The product's id across stores ("com.brinewick.gorvane.200credits").
    std::string id;
    // The id in the store the purchase went through.
    std::string storeSpecificId;
    // A product may have no payout.
    std::optional<PayoutDefinition> payout;
};

struct ProductMetadata {
    // ISO 4217 currency code of the price ("USD").
    std::string isoCurrencyCode;
    // The price in that currency, exactly as the store gave it ("4.99").
    json::Decimal localizedPrice;
    std::string localizedPriceString;
    std::string localizedTitle;
    std::string localizedDescription;
};

class Product {
public:
    ProductDefinition definition;
    ProductMetadata metadata;
    // The store's receipt of the purchase: a secret, never logged or written to a local file.
    std::string receipt;
    std::string transactionID;
};

}  // namespace gorvane::purchasing
