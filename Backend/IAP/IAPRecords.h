#pragma once
// The records the in-app purchase service exchanges with the game server.
#include <memory>
#include <optional>
#include <tuple>

#include "Backend/Types/CoinType.h"
#include "Backend/Types/RewardType.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// One reward of a purchasable product.
struct IAPProduct {
    gorvane::RewardType Type{};
    float Quantity = 0;
    std::optional<gorvane::CoinType> Coin{};
    json::Text ItemId{};

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&IAPProduct::Type, "type"},
            json::Field{&IAPProduct::Quantity, "quantity"},
            json::Field{&IAPProduct::Coin, "coin"},
            json::Field{&IAPProduct::ItemId, "item"},
        };
    }
};

// A product the server sells, with what it grants.
struct IAPPurchase {
    json::List<IAPProduct> Products{};
    json::Text ProductName{};
    float CurrentPrice = 0;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&IAPPurchase::Products, "products"},
            json::Field{&IAPPurchase::ProductName, "productName"},
            json::Field{&IAPPurchase::CurrentPrice, "currentPrice"},
        };
    }
};

using IAPPurchases = json::Map<std::string, IAPPurchase>;

// The wallet-service charge of a credit pack. Members travel under their declared names.
struct KavrinPayload {
    json::Text ProductId{};

    static constexpr auto JsonMembers() {
        return std::tuple{json::Field{&KavrinPayload::ProductId, "ProductId"}};
    }
};

struct KavrinCharge {
    json::Text PaymentUrl{};
    json::Text ChargeId{};

    static constexpr auto JsonMembers() {
        return std::tuple{json::Field{&KavrinCharge::PaymentUrl, "PaymentUrl"},
                          json::Field{&KavrinCharge::ChargeId, "ChargeId"}};
    }
};

struct KavrinCheckStatusPayload {
    json::Text TransactionId{};

    static constexpr auto JsonMembers() {
        return std::tuple{json::Field{&KavrinCheckStatusPayload::TransactionId, "TransactionId"}};
    }
};

struct KavrinChargeVerification {
    bool success = false;

    static constexpr auto JsonMembers() {
        return std::tuple{json::Field{&KavrinChargeVerification::success, "success"}};
    }
};

// The store's receipt text of a purchased product.
struct StoreReceipt {
    json::Text Store{};
    json::Text TransactionID{};
    json::Text Payload{};

    static constexpr auto JsonMembers() {
        return std::tuple{json::Field{&StoreReceipt::Store, "Store"},
                          json::Field{&StoreReceipt::TransactionID, "TransactionID"},
                          json::Field{&StoreReceipt::Payload, "Payload"}};
    }
};

}  // namespace gorvane
