/*
 * Pins down how wallet records are read from JSON, written back and printed as text. Enumerations
 * come in two kinds: tolerant ones turn what they don't know into a fallback, strict ones fail the
 * read. Large whole numbers and decimals are checked digit by digit, since passing through a
 * floating-point number would lose some. Most tests run a table of literals through a small
 * document built around each one.
 */
#include <gtest/gtest.h>

#include <string>

#include "Kavrin/Scripts/Records/KavrinRecords.h"

namespace gorvane::kavrin {
namespace {

// Puts the same value into three kinds of member at once: a chain, an optional chain and a bridge
// service. This shows that each has its own fallback, namely Unknown, no value and wormhole.
struct Chained {
    SupportedChains chain{};
    std::optional<SupportedChains> maybe;
    BridgeServices service{};
    static constexpr auto JsonMembers() {
        return std::tuple{json::Field{&Chained::chain, "chain"},
                          json::Field{&Chained::maybe, "maybe"},
                          json::Field{&Chained::service, "service"}};
    }
};

TEST(WalletRecordsTest, TolerantEnumerationsNeverFailOnAnUnknownValue) {
    struct Case {
        std::string value;
        SupportedChains chain;
        std::optional<SupportedChains> maybe;
        BridgeServices service;
    };
    // Names match whatever their case, and whole numbers select by value, so 2 is POLYGON as a
    // chain but imx as a service. A name known to one enumeration can be unknown to the other:
    // "polygon" gives the service its fallback, "Squid" does the same to the chain.
    const Case cases[] = {
        {"\"polygon\"", SupportedChains::POLYGON, SupportedChains::POLYGON,
         BridgeServices::wormhole},
        {"\"POLYGON\"", SupportedChains::POLYGON, SupportedChains::POLYGON,
         BridgeServices::wormhole},
        {"2", SupportedChains::POLYGON, SupportedChains::POLYGON, BridgeServices::imx},
        {"\"base\"", SupportedChains::Unknown, std::nullopt, BridgeServices::wormhole},
        {"99", SupportedChains::Unknown, std::nullopt, BridgeServices::wormhole},
        {"\"\"", SupportedChains::Unknown, std::nullopt, BridgeServices::wormhole},
        {"null", SupportedChains::Unknown, std::nullopt, BridgeServices::wormhole},
        {"1.5", SupportedChains::Unknown, std::nullopt, BridgeServices::wormhole},
        {"true", SupportedChains::Unknown, std::nullopt, BridgeServices::wormhole},
        {"{\"a\":[1,{\"b\":2}]}", SupportedChains::Unknown, std::nullopt, BridgeServices::wormhole},
        {"\"Squid\"", SupportedChains::Unknown, std::nullopt, BridgeServices::squid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The trailing member belongs to no field. It is there so that the reader must step over
        // the whole tested value, even the nested object, and go on at the right place.
        const std::string doc = "{\"chain\":" + c.value + ",\"maybe\":" + c.value +
                                ",\"service\":" + c.value + ",\"after\":1}";
        const auto read = ReadJson<Chained>(doc);
        EXPECT_EQ(read.chain, c.chain);
        EXPECT_EQ(read.maybe, c.maybe);
        EXPECT_EQ(read.service, c.service);
    }
    // Only an integer beyond 32 bits fails.
    EXPECT_THROW(ReadJson<Chained>("{\"chain\":4294967296}"), json::JsonError);

    // An unknown chain keeps its place in a list.
    const auto wallet = ReadJson<Wallet>(R"({"chains":["SOLANA","base","flow"],"type":"x"})");
    // The unknown middle entry must not be dropped, or the third chain would move to index 1.
    ASSERT_EQ(wallet.chains.size(), 3u);
    EXPECT_EQ(wallet.chains[1], SupportedChains::Unknown);
    EXPECT_EQ(wallet.chains[2], SupportedChains::FLOW);
    EXPECT_EQ(wallet.type, WalletType::Unknown);
}

TEST(WalletRecordsTest, StrictEnumerationsReadNamesAndNumbersAndFailOtherwise) {
    // For cases that fail, the type is only a placeholder and is not compared.
    struct Case {
        std::string value;
        bool ok;
        TransferType type;
    };
    // The same kinds of input that the tolerant enumerations accept with a fallback, such as null,
    // 1.5 or an unknown name, are errors here.
    const Case cases[] = {{"\"erc20\"", true, TransferType::ERC20},
                          {"\"SPL\"", true, TransferType::SPL},
                          {"0", true, TransferType::SYSTEM},
                          {"\"base\"", false, {}},
                          {"\"\"", false, {}},
                          {"null", false, {}},
                          {"1.5", false, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string doc = "{\"transferType\":" + c.value + "}";
        if (c.ok) {
            EXPECT_EQ(ReadJson<TransferResponseData>(doc).transferType, c.type);
        } else {
            EXPECT_THROW(ReadJson<TransferResponseData>(doc), json::JsonError);
        }
    }
    FormattedBatch batch;
    batch.type = BatchType::BRIDGE;
    // An enumeration is read from a name or a number but written as a name. The title and the list
    // were never set and appear as null.
    EXPECT_EQ(WriteJson(batch), R"({"type":"BRIDGE","title":null,"operations":null})");
}

TEST(WalletRecordsTest, RequestsWriteEnumerationsByNameAndTheChargeLeavesOutNullsAtEveryDepth) {
    TransferNftRequest nft;
    nft.chain = SupportedChains::POLYGON;
    nft.tokenId = "7";
    nft.wrappedDek = "k";
    // Members appear in their declared order, and unset texts are written as null because this
    // call does not ask for them to be omitted.
    EXPECT_EQ(WriteJson(nft),
              R"({"fromAddress":null,"toAddress":null,"chain":"POLYGON","nftTokenAddress":null,)"
              R"("tokenId":"7","reason":null,"wrappedDek":"k"})");

    CreateChargeReqBodyWrapper charge;
    charge.isTest = true;
    charge.chargeData = std::make_shared<ChargeReqBody>();
    charge.chargeData->amount = 5;
    ChargeItem item;
    item.name = "Credits";
    item.quantity = 1;
    charge.chargeData->items.push_back(item);
    // Only nulls are dropped, in the inner records too. False, 0.0 and the default chain ETHEREUM
    // are values and stay, and the whole quantity 1 is written as 1.0.
    EXPECT_EQ(WriteJson(charge, OmitNulls),
              R"({"isTest":true,"isDirectTransfer":false,"chargeData":{"items":[{"name":"Credits",)"
              R"("amount":0.0,"quantity":1.0}],"chain":"ETHEREUM","amount":5.0}})");
    // A null member of a read or written record stays null elsewhere.
    EXPECT_EQ(WriteJson(PayChargeReqBody{}), R"({"wrappedDek":null,"transactionId":null})");
    CallSmartContractProps props;
    // An empty text is not null, so it survives the omission.
    EXPECT_EQ(WriteJson(props, OmitNulls), R"({"alias":""})");
}

TEST(WalletRecordsTest, AmountsKeepEveryDigit) {
    // Both numbers are beyond 64 bits: the price has 33 digits, and the amount is one below the
    // smallest signed 64-bit integer.
    const auto balance = ReadJson<Balance>(
        R"({"price":123456789012345678901234567890123,"amount":-9223372036854775809,)"
        R"("tokenMetadata":{"decimals":18,"chain":"arbitrum"}})");
    EXPECT_EQ(balance.price.ToString(), "123456789012345678901234567890123");
    EXPECT_EQ(balance.amount.ToString(), "-9223372036854775809");
    EXPECT_EQ(balance.tokenMetadata->chain, SupportedChains::ARBITRUM);
    // The first 54 characters cover the whole price and the start of the amount, enough to show
    // that it is written as a bare number without quotes or exponent.
    EXPECT_EQ(WriteJson(balance).substr(0, 54),
              R"({"price":123456789012345678901234567890123,"amount":-9)");
    // The largest unsigned 64-bit integer, which a signed reading would turn negative or reject.
    EXPECT_EQ(ReadJson<Balance>(R"({"price":18446744073709551615})").price.ToString(),
              "18446744073709551615");
    // Amounts take plain integer literals only. Even 1e3, a whole number by value, is refused, and
    // so is a quoted number.
    for (const char* bad :
         {R"({"price":1.5})", R"({"price":1e3})", R"({"price":"12"})", R"({"price":null})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(ReadJson<Balance>(bad), json::JsonError);
    }
}

TEST(WalletRecordsTest, DecimalsHoldTwentyEightDigitsAndFailBeyondNinetySixBits) {
    struct Case {
        std::string literal;
        std::string text;  // empty: the read fails
    };
    // A value is a whole number of at most 96 bits with up to 28 decimal places. Extra places are
    // rounded, with a tie going to the even digit: 1.5 units of the last place become 2, and 2.5
    // also become 2. Too small a value becomes zero, but too large a one fails. Trailing zeros are
    // kept, so 1.50 stays 1.50, and quoted numbers are accepted, unlike for amounts.
    const Case cases[] = {
        {"1.50", "1.50"},
        {"-0.000001", "-0.000001"},
        {"1e3", "1000"},
        {"12.5e-1", "1.25"},
        {"79228162514264337593543950335", "79228162514264337593543950335"},  // 2^96 - 1
        {"79228162514264337593543950336", ""},                               // 2^96
        {"7.9228162514264337593543950335", "7.9228162514264337593543950335"},
        {"0.00000000000000000000000000015", "0.0000000000000000000000000002"},  // ties to even
        {"0.00000000000000000000000000025", "0.0000000000000000000000000002"},
        {"1.23456789012345678901234567890123", "1.2345678901234567890123456789"},
        {"1e-60", "0.0000000000000000000000000000"},
        {"1e40", ""},
        {"\"3.25\"", "3.25"},
        {"\"abc\"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.literal);
        const std::string doc = "{\"total\":" + c.literal + "}";
        if (c.text.empty()) {
            EXPECT_THROW(ReadJson<PayRouteEstimate>(doc), json::JsonError);
        } else {
            EXPECT_EQ(ReadJson<PayRouteEstimate>(doc).total.ToString(), c.text);
        }
    }
    // Equality goes by value, although the two texts keep a different number of decimal places.
    EXPECT_EQ(json::Decimal28::FromText("1.5"), json::Decimal28::FromText("1.500"));
}

TEST(WalletRecordsTest, TextFormsAndLooseTexts) {
    const auto credentials = ReadJson<Credentials>(
        R"({"access_token":"secret-a","refresh_token":"secret-r","id_token":"secret-i",)"
        R"("scope":"openid","expires_in":3600,"token_type":"Bearer"})");
    // The number 3600 in the input is accepted by a text member and kept as its digits.
    EXPECT_EQ(credentials.expires_in, "3600");
    // This record leaves the three tokens out of its text entirely instead of masking them.
    EXPECT_EQ(credentials.ToString(), "scope: openid\nexpires_in: 3600\ntoken_type: Bearer");

    const auto estimate = ReadJson<PayRouteEstimate>(
        R"({"txId":"t1","status":"waiting","total":2.50,"totalUsd":3,)"
        R"("estimation":{"costUsd":0.1,"timeEstimate":4,"gas":"g","route":"[]","routeParsed":[]},)"
        R"("to":{"toAmount":"1","toToken":{"symbol":"USDC","decimals":6,"chain":"POLYGON"}},)"
        R"("startTimestamp":10,"limitTimestamp":20})");
    // Nested records are printed straight after their member's name without indentation, texts
    // that were not given print as nothing, and the total keeps its trailing zero. The status is
    // read in lower case and printed by its enumeration name.
    EXPECT_EQ(estimate.ToString(),
              "txId: t1\nstatus: WAITING\ntotal: 2.50\nestimation: costUsd: 0.1\ntimeEstimate: "
              "4\ngas: g\nroute: \nto: toAmount: 1\ntoAddress: \ntoChain: \ntoToken: symbol: "
              "USDC\nname: \ndecimals: 6\naddress: \nlogoURI: \nchain: POLYGON\n"
              "startTimestamp: 10\nlimitTimestamp: 20");
    FormattedBatch batch{BatchType::SWAP, "Swap", json::List<json::Text>{"a", "b"}};
    // List entries are joined by a line break and a dash, so the first entry has no dash of its
    // own.
    EXPECT_EQ(batch.ToString(), "type: SWAP\ntitle: Swap\noperations: a\n- b");

    // A JSON null in a number or boolean member fails the whole read.
    EXPECT_THROW(ReadJson<User>(R"({"name":"n","signedUp":null})"), json::JsonError);
    EXPECT_THROW(ReadJson<JwtPayload>(R"({"exp":null})"), json::JsonError);
}

}  // namespace
}  // namespace gorvane::kavrin
