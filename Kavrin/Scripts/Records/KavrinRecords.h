/*
 * Maps JSON documents to plain structs whose static JsonMembers pairs member pointers with JSON
 * names. The Json layer works from that list, so a new member takes part in reading and writing
 * only once it is added there. Answers arrive in one of three envelope templates, which the
 * aliases fill with a payload type. Larger documents nest: a route holds batches, a batch holds
 * actions, and an action holds the request and answer records of a swap, transfer or bridge. The
 * exceptions at the end carry a link along with the message.
 */
#pragma once
// The records the wallet client exchanges with the wallet service, its identity provider and
// the Carv token endpoint. Members travel under their declared names (snake_case for the OAuth
// records). Nested records are shared objects, null until read; lists are null until read.
// Read and write them with kavrin::ReadJson and kavrin::WriteJson (KavrinJson.h).
#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "Kavrin/Scripts/Records/KavrinJson.h"
#include "Platform/Http/Http.h"
#include "Platform/Json/Types.h"

namespace gorvane::kavrin {

// Tolerant: an unrecognised value reads as Unknown (a bridge service as wormhole).
GORVANE_JSON_TOLERANT_ENUM(SupportedChains, ETHEREUM = 0, SOLANA = 1, POLYGON = 2, GNOSIS = 3,
                           OPTIMISM = 4, IMMUTABLE = 5, AVALANCHE = 6, BINANCE = 7, ARBITRUM = 8,
                           FANTOM = 9, EOSEVM = 10, FLOW = 11, KLAYTN = 12, DFK = 13, Unknown = 14);
// EOA is the zero value, so a Wallet built in code starts as EOA and not as Unknown.
GORVANE_JSON_TOLERANT_ENUM(WalletType, EOA = 0, SMARTWALLET = 1, Unknown = 2);
// A status member declared with empty braces starts as PENDING, the zero value. Handle Unknown
// apart from FAILURE: it says that the text was not recognised, not that the transaction failed.
GORVANE_JSON_TOLERANT_ENUM(TxStatus, PENDING = 0, PROCESSING = 1, SUCCESS = 2, FAILURE = 3,
                           CANCELED = 4, WAITING = 5, Unknown = 6);
// A RouteAction built in code starts as SWAP. Both option sets in KavrinJson.h write enumerations
// as names, so renaming a member changes the JSON while renumbering it does not.
GORVANE_JSON_TOLERANT_ENUM(RouteActionType, SWAP = 0, TRANSFER = 1, BRIDGE = 2, Unknown = 3);
// There is no Unknown member, so after reading, an unrecognised service looks the same as a real
// wormhole.
GORVANE_JSON_TOLERANT_ENUM(BridgeServices, wormhole = 0, lifi = 1, imx = 2, stealthex = 3,
                           squid = 4, swft = 5);
// Strict: a value that names no member fails the whole document.
GORVANE_JSON_ENUM(TransferType, SYSTEM = 0, ERC20 = 1, SPL = 2, Unknown = 3);
// A batch type such as "STAKE" would stop the whole route estimate from being read, not just that
// batch.
GORVANE_JSON_ENUM(BatchType, TRANSFER = 0, SWAP = 1, BRIDGE = 2);

// What a PIN page is opened for (a charge id is a target too).
struct PincodeTargets {
    // These are plain texts and not an enumeration, because a charge id, known only at run time,
    // can stand in their place.
    static constexpr const char* AddWallet = "ADD_WALLET";
    static constexpr const char* SendNft = "SEND_NFT";
};

// The declaration is enough to name the map type below. The full Wallet has to be defined before a
// struct holds a ChainWallets member, as BridgeProps does.
struct Wallet;
// A JSON object keyed by chain member names.
using ChainWallets = json::Map<SupportedChains, Wallet>;

// Most answers come in an envelope of "error" and "data" (written in that order).
template <class Data>
struct ApiResponseWrapper {
    // The error is fixed as a text here; the two templates below leave its type open.
    json::Text error;
    // A shared pointer payload starts as null. Test it on its own before following it, as nothing
    // here ties it to error.
    Data data{};

    static constexpr auto JsonMembers() {
        return std::tuple{json::Field{&ApiResponseWrapper::error, "error"},
                          json::Field{&ApiResponseWrapper::data, "data"}};
    }
};

// Envelopes of the same two members declared the other way round, or with a record as error.
template <class Data, class Error>
struct DataErrorResponse {
    // Arguments and members come data first here and error first in ErrorDataResponse. Reading
    // goes by name, so the difference shows in the written text.
    Data data{};
    Error error{};

    static constexpr auto JsonMembers() {
        return std::tuple{json::Field{&DataErrorResponse::data, "data"},
                          json::Field{&DataErrorResponse::error, "error"}};
    }
};

// Mind the argument order, the reverse of DataErrorResponse: PayErrorResponse has a record as
// error and a text as data. Swapped arguments still compile but describe a document of another
// shape.
template <class Error, class Data>
struct ErrorDataResponse {
    Error error{};
    Data data{};

    static constexpr auto JsonMembers() {
        return std::tuple{json::Field{&ErrorDataResponse::error, "error"},
                          json::Field{&ErrorDataResponse::data, "data"}};
    }
};

// Describes one token. Balances, swaps, transfers, bridges and routes refer to it through shared
// pointers, so a change made through one pointer is seen by other holders of the same object.
struct TokenMetadata {
    json::Text symbol;
    json::Text name;
    // Tells how far to shift the point of a whole-number amount: 12350000 with decimals 6 is
    // 12.35, as KavrinUtils::BigIntToString computes it.
    std::int32_t decimals = 0;
    json::Text address;
    json::Text logoURI;
    // Starts as ETHEREUM, value 0, so a token built in code needs its chain set even though the
    // default looks valid.
    SupportedChains chain{};

    std::string ToString() const;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&TokenMetadata::symbol, "symbol"},
            json::Field{&TokenMetadata::name, "name"},
            json::Field{&TokenMetadata::decimals, "decimals"},
            json::Field{&TokenMetadata::address, "address"},
            json::Field{&TokenMetadata::logoURI, "logoURI"},
            json::Field{&TokenMetadata::chain, "chain"},
        };
    }
};

// The wallet sign-in's tokens. The text form leaves the three tokens out.
struct Credentials {
    json::Text access_token;
    json::Text refresh_token;
    json::Text id_token;
    json::Text scope;
    // OAuth defines this lifetime as a number of seconds. It is held as text here, so convert it
    // before doing arithmetic.
    json::LooseText expires_in;
    json::Text token_type;

    // The body names its members by hand and not through JsonMembers, so a member added to the
    // record stays out of the text until someone puts it there.
    std::string ToString() const;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&Credentials::access_token, "access_token"},
            json::Field{&Credentials::refresh_token, "refresh_token"},
            json::Field{&Credentials::id_token, "id_token"},
            json::Field{&Credentials::scope, "scope"},
            json::Field{&Credentials::expires_in, "expires_in"},
            json::Field{&Credentials::token_type, "token_type"},
        };
    }
};

// The JSON names are those of the OpenID Connect discovery document and must stay as spelled. The
// C++ names could differ, since Field takes the two separately.
struct OpenIdConfiguration {
    json::Text issuer;
    json::Text authorization_endpoint;
    json::Text token_endpoint;
    json::Text end_session_endpoint;
    json::Text userinfo_endpoint;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&OpenIdConfiguration::issuer, "issuer"},
            json::Field{&OpenIdConfiguration::authorization_endpoint, "authorization_endpoint"},
            json::Field{&OpenIdConfiguration::token_endpoint, "token_endpoint"},
            json::Field{&OpenIdConfiguration::end_session_endpoint, "end_session_endpoint"},
            json::Field{&OpenIdConfiguration::userinfo_endpoint, "userinfo_endpoint"},
        };
    }
};

// Holds just the expiry claim of a token's payload.
struct JwtPayload {
    // Seconds since the Unix epoch, by the JWT standard. The 64 bits leave room for values above
    // 2147483647. The default 0 lies in the past, so a payload left at it looks expired when
    // compared with the current time.
    std::int64_t exp = 0;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&JwtPayload::exp, "exp"},
        };
    }
};

using CredentialsWrapper = ApiResponseWrapper<std::shared_ptr<Credentials>>;
// UserWrapper holds this record by shared pointer, so an absent user can be told from one whose
// members are empty.
struct User {
    json::Text uid;
    // The flags signedUp, isMerchant and isPinCodeSetup start as false, so a User built in code
    // counts as not signed up and without a PIN.
    bool signedUp = false;
    json::Text name;
    json::Text email;
    json::Text username;
    json::Text currencyISO;
    json::Text countryCode;
    json::Text countryFlag;
    bool isMerchant = false;
    bool isPinCodeSetup = false;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&User::uid, "uid"},
            json::Field{&User::signedUp, "signedUp"},
            json::Field{&User::name, "name"},
            json::Field{&User::email, "email"},
            json::Field{&User::username, "username"},
            json::Field{&User::currencyISO, "currencyISO"},
            json::Field{&User::countryCode, "countryCode"},
            json::Field{&User::countryFlag, "countryFlag"},
            json::Field{&User::isMerchant, "isMerchant"},
            json::Field{&User::isPinCodeSetup, "isPinCodeSetup"},
        };
    }
};

// One address with the chains it serves. ChainWallets turns this round and leads from a chain to
// its wallet.
struct Wallet {
    json::Text address;
    // An unrecognised chain name becomes an Unknown entry, so several entries can be Unknown at
    // once; do not take the entries as distinct.
    json::List<SupportedChains> chains;
    json::Text publicKey;
    WalletType type{};
    bool isImported = false;
    json::Text uid;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&Wallet::address, "address"},       json::Field{&Wallet::chains, "chains"},
            json::Field{&Wallet::publicKey, "publicKey"},   json::Field{&Wallet::type, "type"},
            json::Field{&Wallet::isImported, "isImported"}, json::Field{&Wallet::uid, "uid"},
        };
    }
};

struct Balance {
    // Both numbers are big integers because token amounts outgrow 64 bits: 10 units of a token
    // with 18 decimals make 10^19, while a signed 64-bit integer ends near 9.2 x 10^18.
    json::BigInteger price;
    json::BigInteger amount;
    json::Text address;
    // Text here, unlike TokenMetadata::chain, so a chain name outside SupportedChains is kept as
    // received instead of turning into Unknown.
    json::Text chain;
    // Test this pointer before reading the decimals or the symbol for display.
    std::shared_ptr<TokenMetadata> tokenMetadata;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&Balance::price, "price"},
            json::Field{&Balance::amount, "amount"},
            json::Field{&Balance::address, "address"},
            json::Field{&Balance::chain, "chain"},
            json::Field{&Balance::tokenMetadata, "tokenMetadata"},
        };
    }
};

// The total stands beside the list as a text of its own. Nothing here recomputes it, so code that
// changes balances has to replace total as well.
struct BalancesWithTotal {
    json::Text total;
    json::List<Balance> balances;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&BalancesWithTotal::total, "total"},
            json::Field{&BalancesWithTotal::balances, "balances"},
        };
    }
};

// The same two members as BalancesWithTotal, listed the other way round. The JSON written differs
// only in that order, but in C++ the two are unrelated types that need copying member by member.
struct UserBalance {
    json::List<Balance> balances;
    json::Text total;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&UserBalance::balances, "balances"},
            json::Field{&UserBalance::total, "total"},
        };
    }
};

struct Nft {
    json::Text img;
    json::Text name;
    json::Text address;
    json::Text tokenType;
    // Kept as text because ERC-721 ids are 256-bit numbers; a 64-bit integer or a double would
    // lose digits.
    json::Text tokenId;
    SupportedChains chain{};
    json::Text walletAddress;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&Nft::img, "img"},
            json::Field{&Nft::name, "name"},
            json::Field{&Nft::address, "address"},
            json::Field{&Nft::tokenType, "tokenType"},
            json::Field{&Nft::tokenId, "tokenId"},
            json::Field{&Nft::chain, "chain"},
            json::Field{&Nft::walletAddress, "walletAddress"},
        };
    }
};

using UserWrapper = ApiResponseWrapper<std::shared_ptr<User>>;
using WalletWrapper = ApiResponseWrapper<json::List<Wallet>>;
using BalancesWrapper = ApiResponseWrapper<std::shared_ptr<BalancesWithTotal>>;
using NftWrapper = ApiResponseWrapper<json::List<Nft>>;
// The code is a text and not an enumeration, so an error code the client does not know still reads
// and can be shown.
struct GenericErrorPayload {
    json::Text code;
    json::Text message;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&GenericErrorPayload::code, "code"},
            json::Field{&GenericErrorPayload::message, "message"},
        };
    }
};

// The same shape as GenericErrorPayload.
using GenericErrorCodeResponse = GenericErrorPayload;
struct ChargeItem {
    json::Text name;
    json::Text image;
    // The amount and quantity are floating-point, so a fraction such as 0.5 fits. Compare computed
    // values with a tolerance, not for equality.
    double amount = 0;
    double quantity = 0;
    json::Text nftUri;
    json::Text nftContractAddress;
    // Optional, because a plain SupportedChains would start as ETHEREUM and an item without an NFT
    // would then name that chain. Left empty, it drops out of the body when nulls are omitted.
    std::optional<SupportedChains> nftChain;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&ChargeItem::name, "name"},
            json::Field{&ChargeItem::image, "image"},
            json::Field{&ChargeItem::amount, "amount"},
            json::Field{&ChargeItem::quantity, "quantity"},
            json::Field{&ChargeItem::nftUri, "nftUri"},
            json::Field{&ChargeItem::nftContractAddress, "nftContractAddress"},
            json::Field{&ChargeItem::nftChain, "nftChain"},
        };
    }
};

struct ChargeReqBody {
    json::Text tokenAddress;
    json::Text symbol;
    // Starts as an empty list and not as a null one, so a charge without items still sends the
    // member when nulls are omitted.
    json::List<ChargeItem> items = json::List<ChargeItem>::Empty();
    // Set this explicitly: a forgotten chain goes out as ETHEREUM, which is a valid value.
    SupportedChains chain{};
    json::Text successUrl;
    json::Text cancelUrl;
    // Independent of the item amounts. Two items of 2.5 leave it at 0 until the caller sets it to
    // the sum wanted.
    double amount = 0;
    json::Text toAddress;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&ChargeReqBody::tokenAddress, "tokenAddress"},
            json::Field{&ChargeReqBody::symbol, "symbol"},
            json::Field{&ChargeReqBody::items, "items"},
            json::Field{&ChargeReqBody::chain, "chain"},
            json::Field{&ChargeReqBody::successUrl, "successUrl"},
            json::Field{&ChargeReqBody::cancelUrl, "cancelUrl"},
            json::Field{&ChargeReqBody::amount, "amount"},
            json::Field{&ChargeReqBody::toAddress, "toAddress"},
        };
    }
};

struct CallSmartContractProps {
    json::Text alias = "";
    // As text, a long whole number travels digit for digit, which a double cannot promise above
    // 2^53.
    json::Text nativeValue;
    // The values carry no names or types, so their position is the only link to the function's
    // parameters; keep the order.
    json::List<json::Text> functionParams;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&CallSmartContractProps::alias, "alias"},
            json::Field{&CallSmartContractProps::nativeValue, "nativeValue"},
            json::Field{&CallSmartContractProps::functionParams, "functionParams"},
        };
    }
};

// Written with null members left out, at every depth.
struct CreateChargeReqBodyWrapper {
    // The two flags cannot be null, so they are sent even when false; leaving out nulls affects
    // only the records below and their members.
    bool isTest = false;
    bool isDirectTransfer = false;
    // Pass OmitNulls to WriteJson for this body. Its default, WriteNulls, would write
    // callSmartContractProps as null for a charge without a contract call.
    std::shared_ptr<ChargeReqBody> chargeData;
    std::shared_ptr<CallSmartContractProps> callSmartContractProps;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&CreateChargeReqBodyWrapper::isTest, "isTest"},
            json::Field{&CreateChargeReqBodyWrapper::isDirectTransfer, "isDirectTransfer"},
            json::Field{&CreateChargeReqBodyWrapper::chargeData, "chargeData"},
            json::Field{&CreateChargeReqBodyWrapper::callSmartContractProps,
                        "callSmartContractProps"},
        };
    }
};

struct ChargeResponse {
    json::Text paymentUrl;
    // Can also serve as the target of a PIN page, see PincodeTargets.
    json::Text chargeId;

    std::string ToString() const;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&ChargeResponse::paymentUrl, "paymentUrl"},
            json::Field{&ChargeResponse::chargeId, "chargeId"},
        };
    }
};

using CreateChargeResponseWrapper = ApiResponseWrapper<std::shared_ptr<ChargeResponse>>;
struct PayChargeReqBody {
    json::Text wrappedDek;
    json::Text transactionId;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&PayChargeReqBody::wrappedDek, "wrappedDek"},
            json::Field{&PayChargeReqBody::transactionId, "transactionId"},
        };
    }
};

// Puts the body one level down: the JSON is an object with the single member "data", which holds
// wrappedDek and transactionId. Writing PayChargeReqBody alone would put both at the top level.
struct PayChargeWrapper {
    // Create the body before writing; while the pointer is null, WriteNulls gives a null "data".
    std::shared_ptr<PayChargeReqBody> data;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&PayChargeWrapper::data, "data"},
        };
    }
};

// A number as the service's JSON object for it. Both parts are plain texts and nothing here
// converts them, so parse hex before comparing or adding, unlike the json::BigInteger members of
// Balance.
struct BigNumberObj {
    json::Text hex;
    json::Text type;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&BigNumberObj::hex, "hex"},
            json::Field{&BigNumberObj::type, "type"},
        };
    }
};

// RouteAction, RouteBatch and Route each point to an estimate of their own. Nothing here adds the
// lower levels up into the higher ones.
struct Estimate {
    std::int32_t time = 0;
    // A double, while PayRouteTotalEstimation::costUsd is a decimal; converting between them can
    // change the last digits.
    double costUsd = 0;
    // One pointer per network, each to be tested before use. A further network needs a member here
    // and a line in JsonMembers; BridgeQuote keeps a list of its own.
    std::shared_ptr<BigNumberObj> ethGas;
    std::shared_ptr<BigNumberObj> maticGas;
    std::shared_ptr<BigNumberObj> optGas;
    std::shared_ptr<BigNumberObj> avaxGas;
    std::shared_ptr<BigNumberObj> arbGas;
    std::shared_ptr<BigNumberObj> bscGas;
    std::shared_ptr<BigNumberObj> solGas;
    std::shared_ptr<BigNumberObj> eosEvmGas;
    std::shared_ptr<BigNumberObj> baseGas;
    std::shared_ptr<BigNumberObj> klaytnGas;
    std::shared_ptr<BigNumberObj> dfkGas;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&Estimate::time, "time"},
            json::Field{&Estimate::costUsd, "costUsd"},
            json::Field{&Estimate::ethGas, "ethGas"},
            json::Field{&Estimate::maticGas, "maticGas"},
            json::Field{&Estimate::optGas, "optGas"},
            json::Field{&Estimate::avaxGas, "avaxGas"},
            json::Field{&Estimate::arbGas, "arbGas"},
            json::Field{&Estimate::bscGas, "bscGas"},
            json::Field{&Estimate::solGas, "solGas"},
            json::Field{&Estimate::eosEvmGas, "eosEvmGas"},
            json::Field{&Estimate::baseGas, "baseGas"},
            json::Field{&Estimate::klaytnGas, "klaytnGas"},
            json::Field{&Estimate::dfkGas, "dfkGas"},
        };
    }
};

// The request half of a swap inside a RouteAction. SwapResponse repeats its members except
// estimatedGas, so the answer can be read without the request.
struct SwapData {
    SupportedChains fromChain{};
    std::shared_ptr<BigNumberObj> fromAmount;
    std::shared_ptr<TokenMetadata> fromToken;
    json::Text fromAddress;
    // WriteJson writes this member like the others, so keep the JSON of this record out of log
    // lines.
    json::Text fromPrivateKey;
    std::shared_ptr<BigNumberObj> toAmount;
    std::shared_ptr<TokenMetadata> toToken;
    std::shared_ptr<BigNumberObj> estimatedGas;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&SwapData::fromChain, "fromChain"},
            json::Field{&SwapData::fromAmount, "fromAmount"},
            json::Field{&SwapData::fromToken, "fromToken"},
            json::Field{&SwapData::fromAddress, "fromAddress"},
            json::Field{&SwapData::fromPrivateKey, "fromPrivateKey"},
            json::Field{&SwapData::toAmount, "toAmount"},
            json::Field{&SwapData::toToken, "toToken"},
            json::Field{&SwapData::estimatedGas, "estimatedGas"},
        };
    }
};

struct SwapResponse {
    SupportedChains fromChain{};
    json::Text fromPrivateKey;
    json::Text fromAddress;
    std::shared_ptr<TokenMetadata> fromToken;
    std::shared_ptr<TokenMetadata> toToken;
    std::shared_ptr<BigNumberObj> toAmount;
    std::shared_ptr<BigNumberObj> fromAmount;
    json::Text userOperationHash;
    json::Text approveTxHash;
    json::Text swapTxHash;
    // The approval, the swap and the whole each have a status, and all three start as PENDING.
    // Nothing here derives status from the other two, so set and read each on its own.
    TxStatus approveStatus{};
    TxStatus swapStatus{};
    TxStatus status{};
    bool sponsoredFee = false;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&SwapResponse::fromChain, "fromChain"},
            json::Field{&SwapResponse::fromPrivateKey, "fromPrivateKey"},
            json::Field{&SwapResponse::fromAddress, "fromAddress"},
            json::Field{&SwapResponse::fromToken, "fromToken"},
            json::Field{&SwapResponse::toToken, "toToken"},
            json::Field{&SwapResponse::toAmount, "toAmount"},
            json::Field{&SwapResponse::fromAmount, "fromAmount"},
            json::Field{&SwapResponse::userOperationHash, "userOperationHash"},
            json::Field{&SwapResponse::approveTxHash, "approveTxHash"},
            json::Field{&SwapResponse::swapTxHash, "swapTxHash"},
            json::Field{&SwapResponse::approveStatus, "approveStatus"},
            json::Field{&SwapResponse::swapStatus, "swapStatus"},
            json::Field{&SwapResponse::status, "status"},
            json::Field{&SwapResponse::sponsoredFee, "sponsoredFee"},
        };
    }
};

// The request half of a transfer; its answer is the TransferResponse envelope, in which
// TransferResponseData is the payload.
struct TransferData {
    SupportedChains fromChain{};
    std::shared_ptr<BigNumberObj> fromAmount;
    json::Text fromAddress;
    json::Text fromPrivateKey;
    std::shared_ptr<TokenMetadata> fromToken;
    json::Text toAddress;
    bool smartWallet = false;
    json::Text starkPrivateKey;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&TransferData::fromChain, "fromChain"},
            json::Field{&TransferData::fromAmount, "fromAmount"},
            json::Field{&TransferData::fromAddress, "fromAddress"},
            json::Field{&TransferData::fromPrivateKey, "fromPrivateKey"},
            json::Field{&TransferData::fromToken, "fromToken"},
            json::Field{&TransferData::toAddress, "toAddress"},
            json::Field{&TransferData::smartWallet, "smartWallet"},
            json::Field{&TransferData::starkPrivateKey, "starkPrivateKey"},
        };
    }
};

struct TransferResponseData {
    SupportedChains fromChain{};
    std::shared_ptr<BigNumberObj> fromAmount;
    json::Text fromAddress;
    // Only the token's address is held here. Its symbol and decimals are in the TokenMetadata of
    // TransferData::fromToken.
    json::Text fromTokenAddress;
    json::Text toAddress;
    json::Text hash;
    json::Text userOperationHash;
    json::Text fromPrivateKey;
    // A strict enumeration next to a tolerant one: "ODD" as status reads as Unknown, but "ODD" as
    // transferType fails the whole document, including a route that contains this answer.
    TransferType transferType{};
    TxStatus status{};
    std::shared_ptr<BigNumberObj> fee;
    // An untyped JSON tree whose shape is not fixed here; a default one is JSON null. Check
    // is_object() before looking up a key, since nlohmann::json throws when a number or text is
    // indexed by key.
    nlohmann::json rawRecipient;
    bool sponsoredFee = false;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&TransferResponseData::fromChain, "fromChain"},
            json::Field{&TransferResponseData::fromAmount, "fromAmount"},
            json::Field{&TransferResponseData::fromAddress, "fromAddress"},
            json::Field{&TransferResponseData::fromTokenAddress, "fromTokenAddress"},
            json::Field{&TransferResponseData::toAddress, "toAddress"},
            json::Field{&TransferResponseData::hash, "hash"},
            json::Field{&TransferResponseData::userOperationHash, "userOperationHash"},
            json::Field{&TransferResponseData::fromPrivateKey, "fromPrivateKey"},
            json::Field{&TransferResponseData::transferType, "transferType"},
            json::Field{&TransferResponseData::status, "status"},
            json::Field{&TransferResponseData::fee, "fee"},
            json::Field{&TransferResponseData::rawRecipient, "rawRecipient"},
            json::Field{&TransferResponseData::sponsoredFee, "sponsoredFee"},
        };
    }
};

using TransferResponse = DataErrorResponse<std::shared_ptr<TransferResponseData>, json::Text>;
// Serves on both sides of a bridge: BridgeProps passes a quote in and BridgeResponseData holds one
// again.
struct BridgeQuote {
    // Untyped, so members without a field here are kept. By default nlohmann::json sorts object
    // keys, so writing it again keeps the values but not necessarily the key order.
    nlohmann::json rawQuote;
    // Starts as wormhole, the zero value, so set it whenever a quote is built in code.
    BridgeServices service{};
    SupportedChains fromChain{};
    std::shared_ptr<BigNumberObj> fromAmount;
    json::Text fromAddress;
    std::shared_ptr<TokenMetadata> fromToken;
    SupportedChains toChain{};
    std::shared_ptr<BigNumberObj> toAmount;
    json::Text toAddress;
    std::shared_ptr<TokenMetadata> toToken;
    // Time is a double here and a 32-bit integer in Estimate; a plain conversion cuts off the
    // fraction, so 2.9 becomes 2.
    double estimatedTime = 0;
    double estimatedCostUSD = 0;
    // The same eleven networks as in Estimate, but in another order and under other names, such as
    // estimatedMatGas for maticGas. Copy them by name and not by position.
    std::shared_ptr<BigNumberObj> estimatedEthGas;
    std::shared_ptr<BigNumberObj> estimatedMatGas;
    std::shared_ptr<BigNumberObj> estimatedAvaxGas;
    std::shared_ptr<BigNumberObj> estimatedArbGas;
    std::shared_ptr<BigNumberObj> estimatedBscGas;
    std::shared_ptr<BigNumberObj> estimatedSolGas;
    std::shared_ptr<BigNumberObj> estimatedOptGas;
    std::shared_ptr<BigNumberObj> estimatedEosEvmGas;
    std::shared_ptr<BigNumberObj> estimatedBaseGas;
    std::shared_ptr<BigNumberObj> estimatedKlaytnGas;
    std::shared_ptr<BigNumberObj> estimatedDfkGas;
    json::Text bridgeId;
    json::Text depositAddress;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&BridgeQuote::rawQuote, "rawQuote"},
            json::Field{&BridgeQuote::service, "service"},
            json::Field{&BridgeQuote::fromChain, "fromChain"},
            json::Field{&BridgeQuote::fromAmount, "fromAmount"},
            json::Field{&BridgeQuote::fromAddress, "fromAddress"},
            json::Field{&BridgeQuote::fromToken, "fromToken"},
            json::Field{&BridgeQuote::toChain, "toChain"},
            json::Field{&BridgeQuote::toAmount, "toAmount"},
            json::Field{&BridgeQuote::toAddress, "toAddress"},
            json::Field{&BridgeQuote::toToken, "toToken"},
            json::Field{&BridgeQuote::estimatedTime, "estimatedTime"},
            json::Field{&BridgeQuote::estimatedCostUSD, "estimatedCostUSD"},
            json::Field{&BridgeQuote::estimatedEthGas, "estimatedEthGas"},
            json::Field{&BridgeQuote::estimatedMatGas, "estimatedMatGas"},
            json::Field{&BridgeQuote::estimatedAvaxGas, "estimatedAvaxGas"},
            json::Field{&BridgeQuote::estimatedArbGas, "estimatedArbGas"},
            json::Field{&BridgeQuote::estimatedBscGas, "estimatedBscGas"},
            json::Field{&BridgeQuote::estimatedSolGas, "estimatedSolGas"},
            json::Field{&BridgeQuote::estimatedOptGas, "estimatedOptGas"},
            json::Field{&BridgeQuote::estimatedEosEvmGas, "estimatedEosEvmGas"},
            json::Field{&BridgeQuote::estimatedBaseGas, "estimatedBaseGas"},
            json::Field{&BridgeQuote::estimatedKlaytnGas, "estimatedKlaytnGas"},
            json::Field{&BridgeQuote::estimatedDfkGas, "estimatedDfkGas"},
            json::Field{&BridgeQuote::bridgeId, "bridgeId"},
            json::Field{&BridgeQuote::depositAddress, "depositAddress"},
        };
    }
};

// The request half of a bridge. BridgeResponseData repeats the quote and the wallets and adds the
// transactions and their states.
struct BridgeProps {
    std::shared_ptr<BridgeQuote> quote;
    ChainWallets wallets;
    double userSponsoredGas = 0;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&BridgeProps::quote, "quote"},
            json::Field{&BridgeProps::wallets, "wallets"},
            json::Field{&BridgeProps::userSponsoredGas, "userSponsoredGas"},
        };
    }
};

struct BridgeResponseData {
    std::shared_ptr<BridgeQuote> quote;
    ChainWallets wallets;
    // The bridge, redeem and approve steps each have a transaction text here and a status below;
    // postVaaTx has no status of its own.
    json::Text bridgeTx;
    json::Text redeemTx;
    json::Text approveTx;
    json::Text postVaaTx;
    json::Text userOperationHash;
    TxStatus bridgeStatus{};
    TxStatus redeemStatus{};
    TxStatus approveStatus{};
    // Stands beside the three step statuses and is not computed from them here.
    TxStatus status{};
    json::Text sequence;
    json::Text emitterAddress;
    // BridgeQuote has a bridgeId too. They are separate values, and nothing here keeps them equal.
    json::Text bridgeId;
    bool sponsoredFee = false;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&BridgeResponseData::quote, "quote"},
            json::Field{&BridgeResponseData::wallets, "wallets"},
            json::Field{&BridgeResponseData::bridgeTx, "bridgeTx"},
            json::Field{&BridgeResponseData::redeemTx, "redeemTx"},
            json::Field{&BridgeResponseData::approveTx, "approveTx"},
            json::Field{&BridgeResponseData::postVaaTx, "postVaaTx"},
            json::Field{&BridgeResponseData::userOperationHash, "userOperationHash"},
            json::Field{&BridgeResponseData::bridgeStatus, "bridgeStatus"},
            json::Field{&BridgeResponseData::redeemStatus, "redeemStatus"},
            json::Field{&BridgeResponseData::approveStatus, "approveStatus"},
            json::Field{&BridgeResponseData::status, "status"},
            json::Field{&BridgeResponseData::sequence, "sequence"},
            json::Field{&BridgeResponseData::emitterAddress, "emitterAddress"},
            json::Field{&BridgeResponseData::bridgeId, "bridgeId"},
            json::Field{&BridgeResponseData::sponsoredFee, "sponsoredFee"},
        };
    }
};

using BridgeResponse = DataErrorResponse<std::shared_ptr<BridgeResponseData>, json::Text>;
// One step of a batch, with a request and an answer member for each kind. For type BRIDGE, look at
// bridgeData and bridgeResponse. The struct does not enforce that match, so test the pointer as
// well as the type.
struct RouteAction {
    RouteActionType type{};
    TxStatus status{};
    std::shared_ptr<Estimate> estimate;
    std::shared_ptr<SwapData> swapData;
    // A bare record, while transferResponse and bridgeResponse are envelopes: their payload sits
    // behind a second pointer, transferResponse->data, which needs its own test.
    std::shared_ptr<SwapResponse> swapResponse;
    std::shared_ptr<TransferData> transferData;
    std::shared_ptr<TransferResponse> transferResponse;
    std::shared_ptr<BridgeProps> bridgeData;
    std::shared_ptr<BridgeResponse> bridgeResponse;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&RouteAction::type, "type"},
            json::Field{&RouteAction::status, "status"},
            json::Field{&RouteAction::estimate, "estimate"},
            json::Field{&RouteAction::swapData, "swapData"},
            json::Field{&RouteAction::swapResponse, "swapResponse"},
            json::Field{&RouteAction::transferData, "transferData"},
            json::Field{&RouteAction::transferResponse, "transferResponse"},
            json::Field{&RouteAction::bridgeData, "bridgeData"},
            json::Field{&RouteAction::bridgeResponse, "bridgeResponse"},
        };
    }
};

struct RouteBatch {
    json::Text description;
    // Route, batch and action each store a status. Changing one does not reach the others.
    TxStatus status{};
    json::List<RouteAction> actions;
    json::List<Balance> afterBalances;
    std::shared_ptr<Estimate> estimate;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&RouteBatch::description, "description"},
            json::Field{&RouteBatch::status, "status"},
            json::Field{&RouteBatch::actions, "actions"},
            json::Field{&RouteBatch::afterBalances, "afterBalances"},
            json::Field{&RouteBatch::estimate, "estimate"},
        };
    }
};

struct Route {
    json::Text id;
    // Text and not SupportedChains, so a chain without a member there keeps its name.
    json::Text toChain;
    // Text here, where swaps, transfers and bridges use BigNumberObj for amounts; the two forms
    // cannot be compared directly.
    json::Text toAmount;
    json::Text toAddress;
    std::shared_ptr<TokenMetadata> toToken;
    std::shared_ptr<Estimate> estimate;
    json::List<Balance> fromBalances;
    TxStatus status{};
    json::List<RouteBatch> batches;
    json::Text fromUid;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&Route::id, "id"},
            json::Field{&Route::toChain, "toChain"},
            json::Field{&Route::toAmount, "toAmount"},
            json::Field{&Route::toAddress, "toAddress"},
            json::Field{&Route::toToken, "toToken"},
            json::Field{&Route::estimate, "estimate"},
            json::Field{&Route::fromBalances, "fromBalances"},
            json::Field{&Route::status, "status"},
            json::Field{&Route::batches, "batches"},
            json::Field{&Route::fromUid, "fromUid"},
        };
    }
};

// Close to Route, but without fromBalances and with the status as text. The types are unrelated in
// C++, so going from one to the other means copying member by member.
struct ParsedRoute {
    json::Text id;
    json::List<RouteBatch> batches;
    // An unrecognised status keeps its wording here, where Route::status would read as Unknown.
    json::Text status;
    std::shared_ptr<TokenMetadata> toToken;
    json::Text toAddress;
    json::Text toChain;
    json::Text toAmount;
    std::shared_ptr<Estimate> estimate;
    json::Text fromUid;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&ParsedRoute::id, "id"},
            json::Field{&ParsedRoute::batches, "batches"},
            json::Field{&ParsedRoute::status, "status"},
            json::Field{&ParsedRoute::toToken, "toToken"},
            json::Field{&ParsedRoute::toAddress, "toAddress"},
            json::Field{&ParsedRoute::toChain, "toChain"},
            json::Field{&ParsedRoute::toAmount, "toAmount"},
            json::Field{&ParsedRoute::estimate, "estimate"},
            json::Field{&ParsedRoute::fromUid, "fromUid"},
        };
    }
};

// Answers with the state of a payment and its route; test the route pointer apart from the status,
// which says nothing about it.
struct PayResponse {
    TxStatus status{};
    std::shared_ptr<Route> route;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&PayResponse::status, "status"},
            json::Field{&PayResponse::route, "route"},
        };
    }
};

using PayResponseWrapper = ApiResponseWrapper<std::shared_ptr<PayResponse>>;
struct OnRampResponse {
    TxStatus status{};
    // The exceptions at the end of the header have a member of the same name for such a link.
    json::Text onrampLink;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&OnRampResponse::status, "status"},
            json::Field{&OnRampResponse::onrampLink, "onrampLink"},
        };
    }
};

// The same members as PayResponse, used in another envelope: PayResponseWrapper has a text as
// error, PayResponseRouteCreated a record.
struct RouteResponse {
    TxStatus status{};
    std::shared_ptr<Route> route;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&RouteResponse::status, "status"},
            json::Field{&RouteResponse::route, "route"},
        };
    }
};

// Flat in spite of its name: transactionId stands at the top level, not inside a "data" member as
// with PayChargeWrapper.
struct RouteEstimationBodyWrapper {
    json::Text transactionId;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&RouteEstimationBodyWrapper::transactionId, "transactionId"},
        };
    }
};

struct FormattedBatch {
    BatchType type{};
    json::Text title;
    // Texts only; the amounts and addresses of the steps are in RouteBatch and its actions.
    json::List<json::Text> operations;

    std::string ToString() const;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&FormattedBatch::type, "type"},
            json::Field{&FormattedBatch::title, "title"},
            json::Field{&FormattedBatch::operations, "operations"},
        };
    }
};

struct PayRouteTotalEstimation {
    // A decimal holds values such as 0.1 exactly, which a double cannot.
    json::Decimal28 costUsd;
    std::int32_t timeEstimate = 0;
    json::Text gas;
    // The route as one text, beside the structured routeParsed. The two are read separately, and
    // nothing here keeps them in step.
    json::Text route;
    json::List<FormattedBatch> routeParsed;

    std::string ToString() const;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&PayRouteTotalEstimation::costUsd, "costUsd"},
            json::Field{&PayRouteTotalEstimation::timeEstimate, "timeEstimate"},
            json::Field{&PayRouteTotalEstimation::gas, "gas"},
            json::Field{&PayRouteTotalEstimation::route, "route"},
            json::Field{&PayRouteTotalEstimation::routeParsed, "routeParsed"},
        };
    }
};

// The receiving side of an estimate. The three texts are passed on unconverted, so toAmount has to
// be parsed before any arithmetic.
struct PayRouteDestinationEstimate {
    json::Text toAmount;
    json::Text toAddress;
    json::Text toChain;
    std::shared_ptr<TokenMetadata> toToken;

    std::string ToString() const;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&PayRouteDestinationEstimate::toAmount, "toAmount"},
            json::Field{&PayRouteDestinationEstimate::toAddress, "toAddress"},
            json::Field{&PayRouteDestinationEstimate::toChain, "toChain"},
            json::Field{&PayRouteDestinationEstimate::toToken, "toToken"},
        };
    }
};

struct PayRouteEstimate {
    json::Text txId;
    TxStatus status{};
    json::Decimal28 total;
    json::Decimal28 totalUsd;
    // This pointer and the next can be null. ToString prints nothing for a null one; other code
    // has to test them itself.
    std::shared_ptr<PayRouteTotalEstimation> estimation;
    std::shared_ptr<PayRouteDestinationEstimate> to;
    // With 64 bits, even a count of milliseconds since the epoch fits. The type does not state the
    // unit, so make sure of it before comparing with a clock.
    std::int64_t startTimestamp = 0;
    std::int64_t limitTimestamp = 0;

    std::string ToString() const;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&PayRouteEstimate::txId, "txId"},
            json::Field{&PayRouteEstimate::status, "status"},
            json::Field{&PayRouteEstimate::total, "total"},
            json::Field{&PayRouteEstimate::totalUsd, "totalUsd"},
            json::Field{&PayRouteEstimate::estimation, "estimation"},
            json::Field{&PayRouteEstimate::to, "to"},
            json::Field{&PayRouteEstimate::startTimestamp, "startTimestamp"},
            json::Field{&PayRouteEstimate::limitTimestamp, "limitTimestamp"},
        };
    }
};

using PayRouteEstimateResponse =
    DataErrorResponse<std::shared_ptr<PayRouteEstimate>, std::shared_ptr<GenericErrorCodeResponse>>;
using PayErrorResponse = ErrorDataResponse<std::shared_ptr<GenericErrorPayload>, json::Text>;
using PayResponseOnRampLink =
    ErrorDataResponse<std::shared_ptr<GenericErrorPayload>, std::shared_ptr<OnRampResponse>>;
// The route estimate's error answer: the same shape.
using OnRampErrorFormatResponse = PayResponseOnRampLink;
using PayResponseRouteCreated =
    ErrorDataResponse<std::shared_ptr<GenericErrorPayload>, std::shared_ptr<RouteResponse>>;
using WrappedDekWrapper = ApiResponseWrapper<json::Text>;
using WrappedDekFormatResponse = DataErrorResponse<json::Text, json::Text>;
struct PinCodeData {
    json::Text code;
    json::Text share;
    // A text and not a TxStatus, so compare it as text; no wording is turned into Unknown.
    json::Text status;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&PinCodeData::code, "code"},
            json::Field{&PinCodeData::share, "share"},
            json::Field{&PinCodeData::status, "status"},
        };
    }
};

using PinCodeFormatResponse = DataErrorResponse<std::shared_ptr<PinCodeData>, json::Text>;
struct PinCodeReqBodyWrapper {
    // Text keeps leading zeros: "0123" stored as a number would become 123.
    json::Text pinCode;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&PinCodeReqBodyWrapper::pinCode, "pinCode"},
        };
    }
};

// Carries its error next to the payload instead of in an envelope, so check error on the record
// itself.
struct TokenizedShare {
    // JSON names are case-sensitive, so the upper case matters in both reading and writing.
    json::Text DEK;
    json::Text error;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&TokenizedShare::DEK, "DEK"},
            json::Field{&TokenizedShare::error, "error"},
        };
    }
};

using TransactionsResponse = DataErrorResponse<json::Text, json::Text>;
using PinCodeSetupResponse = DataErrorResponse<json::Text, json::Text>;
// The base of TransferNftRequest: a member added here and to its list also goes into the transfer
// body.
struct NftDataParams {
    json::Text fromAddress;
    json::Text toAddress;
    // Defaults to ETHEREUM, so a caller who leaves it unset asks for a transfer on that chain.
    SupportedChains chain{};
    json::Text nftTokenAddress;
    json::Text tokenId;
    json::Text reason;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&NftDataParams::fromAddress, "fromAddress"},
            json::Field{&NftDataParams::toAddress, "toAddress"},
            json::Field{&NftDataParams::chain, "chain"},
            json::Field{&NftDataParams::nftTokenAddress, "nftTokenAddress"},
            json::Field{&NftDataParams::tokenId, "tokenId"},
            json::Field{&NftDataParams::reason, "reason"},
        };
    }
};

// The body of an NFT transfer: the caller's NftDataParams, then the wrapped key.
struct TransferNftRequest : NftDataParams {
    json::Text wrappedDek;

    static constexpr auto JsonMembers() {
        // The six inherited fields come first and wrappedDek seventh. Without a JsonMembers of its
        // own, this struct would use the inherited one, and wrappedDek would be left out with no
        // compile error.
        return std::tuple_cat(
            NftDataParams::JsonMembers(),
            std::tuple{json::Field{&TransferNftRequest::wrappedDek, "wrappedDek"}});
    }
};

struct TransferNftResponse {
    json::Text approveTxHash;
    json::Text userOperationHash;

    std::string ToString() const;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&TransferNftResponse::approveTxHash, "approveTxHash"},
            json::Field{&TransferNftResponse::userOperationHash, "userOperationHash"},
        };
    }
};

using TransferNftResponseWrapper =
    DataErrorResponse<std::shared_ptr<TransferNftResponse>, json::Text>;
struct Transaction {
    json::Text toAddress;
    SupportedChains chain{};
    json::Text symbol;
    // A double, so a fraction such as 1.5 can be given directly, unlike the whole-number amount of
    // Balance.
    double amount = 0;
    json::Text tokenAddress;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&Transaction::toAddress, "toAddress"},
            json::Field{&Transaction::chain, "chain"},
            json::Field{&Transaction::symbol, "symbol"},
            json::Field{&Transaction::amount, "amount"},
            json::Field{&Transaction::tokenAddress, "tokenAddress"},
        };
    }
};

struct RefreshTokenReqBody {
    // The OAuth grant type for renewing tokens. Both constructors leave it at this value.
    json::Text grant_type = "refresh_token";
    json::Text refresh_token;
    json::Text client_id;

    // Declaring the constructor below removes the implicit default one, so it is asked for here to
    // let code create the record first and fill it later.
    RefreshTokenReqBody() = default;
    RefreshTokenReqBody(json::Text refreshToken, json::Text clientId)
        : refresh_token(std::move(refreshToken)), client_id(std::move(clientId)) {}
    // The three fields in this order, for an ordinary url-encoded form post.
    std::vector<http::FormField> ToForm() const;

    // This list and ToForm name the fields separately, so a new field has to be added to both.
    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&RefreshTokenReqBody::grant_type, "grant_type"},
            json::Field{&RefreshTokenReqBody::refresh_token, "refresh_token"},
            json::Field{&RefreshTokenReqBody::client_id, "client_id"},
        };
    }
};

// Sent as a url-encoded form.
struct CarvCodeExchangeRequest {
    // The OAuth grant type for trading a sign-in's code for tokens.
    json::Text grant_type = "authorization_code";
    json::Text code;
    // OAuth requires the same redirect_uri here as in the authorization request that gave the
    // code; a different one makes the exchange fail.
    json::Text redirect_uri;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&CarvCodeExchangeRequest::grant_type, "grant_type"},
            json::Field{&CarvCodeExchangeRequest::code, "code"},
            json::Field{&CarvCodeExchangeRequest::redirect_uri, "redirect_uri"},
        };
    }
};

// Failures of the payment operations that carry the address of a page where the user can add
// funds.
class PayError : public std::runtime_error {
public:
    // In the initialiser, the outer onrampLink is the member and the inner one the parameter. In a
    // constructor body the bare name would mean the parameter.
    PayError(const std::string& message, std::string onrampLink)
        : std::runtime_error(message), onrampLink(std::move(onrampLink)) {}
    // Not part of what(), which holds the message alone. Catch this type to reach the link, as
    // std::runtime_error has no such member.
    std::string onrampLink;
};

// Not derived from PayError, so a handler for that type does not catch it. The three exceptions
// share only std::runtime_error and its bases.
class RouteEstimateError : public std::runtime_error {
public:
    RouteEstimateError(const std::string& message, std::string onrampLink)
        : std::runtime_error(message), onrampLink(std::move(onrampLink)) {}
    std::string onrampLink;
};

// Also a type of its own, apart from PayError; a handler for one does not catch the other.
class PayException : public std::runtime_error {
public:
    PayException(const std::string& message, std::string onrampLink)
        : std::runtime_error(message), onrampLink(std::move(onrampLink)) {}
    // A label beside the message; what() does not include it.
    std::string name = "Pay Error";
    std::string onrampLink;
};

}  // namespace gorvane::kavrin
