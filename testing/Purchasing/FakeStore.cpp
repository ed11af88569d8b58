/*
 * Fills the local store with five credit packs priced in US dollars and builds each product from
 * an id, a price text and a number of credits.
 */
#include "testing/Purchasing/FakeStore.h"

namespace gorvane::purchasing {

namespace {

std::vector<Product> CreditPacks() {
    return {FakeStore::MakeProduct("com.brinewick.gorvane.200credits", "1.99", 200),
            FakeStore::MakeProduct("com.brinewick.gorvane.900credits", "7.99", 900),
            FakeStore::MakeProduct("com.brinewick.gorvane.2200credits", "17.99", 2200),
            FakeStore::MakeProduct("com.brinewick.gorvane.4250credits", "32.99", 4250),
            FakeStore::MakeProduct("com.brinewick.gorvane.11250credits", "79.99", 11250)};
}

}  // namespace

FakeStore::FakeStore() : LocalStore(CreditPacks()) {}

// The price text serves twice: "1.99" becomes the label "$1.99" and the decimal price, so pass it
// without a currency sign. The id is also the store's own id and the title.
Product FakeStore::MakeProduct(std::string id, std::string price, double credits) {
    Product product;
    product.definition.id = id;
    product.definition.storeSpecificId = id;
    product.definition.payout = PayoutDefinition{"Currency", "credits", credits, ""};
    product.metadata.isoCurrencyCode = "USD";
    product.metadata.localizedPriceString = "$" + price;
    product.metadata.localizedPrice = json::Decimal(price);
    product.metadata.localizedTitle = id;
    return product;
}

}  // namespace gorvane::purchasing
