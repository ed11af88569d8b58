#pragma once
// A store for tests: the local store's behaviour over products made in code (the five credit
// packs by default, $0.99 apart), with a receipt that a test may replace to hand the game
// server a receipt of another store.
#include <optional>
#include <string>
#include <vector>

#include "Platform/Purchasing/LocalStore.h"

namespace gorvane::purchasing {

class FakeStore : public LocalStore {
public:
    FakeStore();
    explicit FakeStore(std::vector<Product> catalogue) : LocalStore(std::move(catalogue)) {}

    // A product as the store describes it: "{id}" priced `price` USD ("$" + price).
    static Product MakeProduct(std::string id, std::string price, double credits);

    // The next purchases carry this receipt text (none: the local store's own).
    void SetReceipt(std::optional<std::string> receipt) { _receipt = std::move(receipt); }

protected:
    std::string MakeReceipt(const Product& purchase) const override {
        return _receipt ? *_receipt : LocalStore::MakeReceipt(purchase);
    }

private:
    std::optional<std::string> _receipt;
};

}  // namespace gorvane::purchasing
