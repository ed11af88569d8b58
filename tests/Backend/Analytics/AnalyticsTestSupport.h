/*
 * Supplies fixed input for the analytics tests and turns recorded parameters into text that can be
 * compared at a glance. Confidential values carry the marker SECRET, so a test can search output
 * for them. Describe keeps the order of the parameters, which lets one comparison of lists check
 * names, types, values and order together.
 */
#pragma once
// Shared pieces of the analytics tests: a session with a chosen user id, store products, and a
// readable form of recorded parameters.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "Platform/Analytics/EventLog.h"
#include "Platform/GameServer/Session.h"
#include "Platform/Purchasing/Product.h"
#include "Platform/Text/Format.h"

namespace gorvane::testing {

class FakeSession : public gameserver::ISession {
public:
    // The token defaults let a test that cares only about the user id pass one argument and still
    // have something to look for in the output.
    explicit FakeSession(std::string userId, std::string authToken = "auth-token-SECRET",
                         std::string refreshToken = "refresh-token-SECRET")
        : _userId(std::move(userId)),
          _authToken(std::move(authToken)),
          _refreshToken(std::move(refreshToken)) {}

    const std::string& AuthToken() const override { return _authToken; }
    const std::string& RefreshToken() const override { return _refreshToken; }
    const std::string& UserId() const override { return _userId; }
    // The user name repeats the user id, so a test using this session cannot tell which of the two
    // was read.
    const std::string& Username() const override { return _userId; }
    const gameserver::Variables& Vars() const override { return _vars; }
    bool Created() const override { return false; }
    std::int64_t CreateTime() const override { return 0; }
    std::int64_t ExpireTime() const override { return 4102444800; }
    std::int64_t RefreshExpireTime() const override { return 4102444800; }
    // The expiry answers are constants and ignore the times above and any time passed in, so this
    // session stays valid whatever the clock says.
    bool IsExpired() const override { return false; }
    bool HasExpired(std::int64_t) const override { return false; }
    bool IsRefreshExpired() const override { return false; }
    bool HasRefreshExpired(std::int64_t) const override { return false; }
    std::string ToString() const override { return "session " + _userId; }

private:
    std::string _userId;
    std::string _authToken;
    std::string _refreshToken;
    gameserver::Variables _vars;
};

// A credit pack bought for 4.99 USD, paying out 200 "Currency" (none: without a payout).
inline std::shared_ptr<purchasing::Product> MakeProduct(
    bool withPayout = true, std::string receipt = "RECEIPT-SECRET-0001") {
    auto product = std::make_shared<purchasing::Product>();
    product->definition.id = "com.brinewick.gorvane.200credits";
    product->definition.storeSpecificId = "gorvane_200credits";
    // The fraction in 200.9 is deliberate input: an integer amount becomes 200, where rounding
    // would give 201, while a text quantity keeps 200.9.
    if (withPayout)
        product->definition.payout = purchasing::PayoutDefinition{"Currency", "credits", 200.9, ""};
    product->metadata.isoCurrencyCode = "USD";
    // The price is built from text, so it is exactly 4.99 and converts to 499 hundredths without a
    // floating-point error.
    product->metadata.localizedPrice = json::Decimal("4.99");
    product->receipt = std::move(receipt);
    product->transactionID = "GPA.1234-5678";
    return product;
}

// A parameter as "name:type=value" ("null" for a text without a value).
inline std::string Describe(const analytics::EventParameter& parameter) {
    // The branches are chosen at compile time for each type the value can hold, since
    // dereferencing is valid for the optional text but not for a number. An empty text prints as
    // nothing after "=", unlike a missing one.
    std::string value = std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::optional<std::string>>)
                return v ? *v : "null";
            else if constexpr (std::is_same_v<V, bool>)
                return v ? "true" : "false";
            else
                return text::ToText(v);
        },
        parameter.value);
    // Including the type tells apart values that look alike: 50 as a number gives
    // "missionReward:int=50", as text "mission_reward:string=50".
    return parameter.name + ":" + std::string(analytics::ParameterTypeName(parameter.Type())) +
           "=" + value;
}

inline std::vector<std::string> Describe(const analytics::EventParameters& parameters) {
    std::vector<std::string> described;
    for (const auto& parameter : parameters)
        described.push_back(Describe(parameter));
    return described;
}

}  // namespace gorvane::testing
