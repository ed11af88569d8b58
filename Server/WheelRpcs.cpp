/*
 * Runs a ticket-based prize wheel on the embedded server, with tickets and credits kept in the
 * player's wallet. Each handler reads storage, refuses on a failed check before it changes
 * anything, and then goes through AddTickets, which does the shared wallet update. Offers, prizes
 * and rewards are read from storage on every call, so edits to them take effect without a new
 * Install. Install binds the handlers to their RPCs and gives the spin handler a generator that
 * lives on between calls.
 */
#include "Server/WheelRpcs.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Backend/Rpc/WheelRpcs.h"
#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/GameServer/Embedded/RpcRegistration.h"
#include "Platform/GameServer/Records.h"
#include "Server/PlayerStore.h"

namespace gorvane {

namespace {

using namespace playerstore;
using gameserver::embedded::Register;

constexpr const char* kTickets = "casinoTicket";
constexpr const char* kCredits = "credits";
constexpr std::int64_t kMillisecondsPerDay = 86'400'000;
// With this cap the 64-bit sum of the weights would need over nine trillion prizes to overflow.
constexpr std::int64_t kMaxWeight = 1'000'000;

Reply Refusal(const char* message) {
    return Reply{false, message};
}

Reply Success(const std::string& response) {
    return Reply{true, response};
}

// Reads the system user's objects and keeps the order in which the server lists them. A value that
// isn't a JSON object, or doesn't parse, is skipped, so one bad entry doesn't break the rest.
std::vector<Json> Objects(EmbeddedServer& server, const char* collection) {
    std::vector<Json> values;
    for (const auto& object : server.ListStorage(collection, gameserver::kSystemUserId)) {
        Json value = Json::parse(object.Value, nullptr, false);
        if (value.is_object())
            values.push_back(std::move(value));
    }
    return values;
}

// Both changes go into one wallet write: buying 5 tickets for 100 credits passes 5 and -100.
// Nothing here stops a balance from going below zero, so callers check it first. Returns the new
// ticket count.
std::int64_t AddTickets(EmbeddedServer& server, const std::string& userId, std::int64_t delta,
                        std::int64_t credits = 0) {
    Json wallet = Wallet(server, userId);
    const std::int64_t tickets = Balance(wallet, kTickets) + delta;
    wallet[kTickets] = tickets;
    if (credits != 0)
        wallet[kCredits] = Balance(wallet, kCredits) + credits;
    SetWallet(server, userId, wallet);
    return tickets;
}

UserResponse DailyTicket(const RpcContext& context) {
    EmbeddedServer& server = *context.Server;
    // Whole days since 1970: 172799999 ms is day 1 and 172800000 ms is day 2.
    const std::int64_t today = server.NowMilliseconds() / kMillisecondsPerDay;
    // -1 stands for "never given" and also covers a stored value that can't be read.
    std::int64_t last = -1;
    if (auto stored =
            server.ReadStorage(WheelRpcs::TicketsCollection, WheelRpcs::DailyKey, context.UserId)) {
        const Json value = Json::parse(stored->Value, nullptr, false);
        if (value.is_object())
            last = IntegerMember(value, "day").value_or(-1);
    }
    // "Not earlier" rather than "equal", so a clock set back gives no second ticket.
    if (last >= today)
        return Refusal("The daily ticket was already given today.");
    // The day is stored before the ticket is added, so a stop between the two costs the player a
    // ticket instead of allowing a repeat.
    WriteServerOwned(server, context.UserId, WheelRpcs::TicketsCollection, WheelRpcs::DailyKey,
                     Json{{"day", today}});
    return Success(std::to_string(AddTickets(server, context.UserId, 1)));
}

BuyWheelTicketsResponse BuyTickets(const RpcContext& context, std::optional<std::int64_t> offer) {
    EmbeddedServer& server = *context.Server;
    if (!offer)
        return Refusal("No offer was given.");
    // Taken out here because the loop variable below hides the parameter of the same name.
    const std::int64_t offerId = *offer;
    for (const Json& offer : Objects(server, WheelRpcs::OffersCollection)) {
        // An offer without an "id" never matches. With duplicate ids the first one listed decides,
        // even if it turns out not to be for sale.
        if (IntegerMember(offer, "id") != offerId)
            continue;
        const std::int64_t cost = IntegerMember(offer, "cost").value_or(-1);
        const std::int64_t amount = IntegerMember(offer, "amount").value_or(0);
        // A missing cost reads as -1 and a missing amount as 0, so incomplete offers are refused.
        // A cost of 0 is allowed and makes the tickets free.
        if (cost < 0 || amount <= 0)
            return Refusal("This offer is not sold.");
        if (Balance(Wallet(server, context.UserId), kCredits) < cost)
            return Refusal("Not enough credits.");
        return Success(std::to_string(AddTickets(server, context.UserId, amount, -cost)));
    }
    return Refusal("This offer is not sold.");
}

// The prizes in wheel order: by "slice", ties in stored order.
std::vector<Json> WheelOrder(EmbeddedServer& server) {
    std::vector<Json> prizes = Objects(server, WheelRpcs::PrizesCollection);
    std::stable_sort(prizes.begin(), prizes.end(), [](const Json& a, const Json& b) {
        return IntegerMember(a, "slice").value_or(0) < IntegerMember(b, "slice").value_or(0);
    });
    return prizes;
}

WheelOfFortuneResponse Spin(const RpcContext& context, std::mt19937_64& random) {
    EmbeddedServer& server = *context.Server;
    const std::vector<Json> prizes = WheelOrder(server);
    struct Candidate {
        std::size_t slice;
        std::int64_t weight;
        Json rewards;
    };
    std::vector<Candidate> candidates;
    std::int64_t total = 0;
    for (std::size_t i = 0; i < prizes.size(); ++i) {
        const auto key = TextMember(prizes[i], "key");
        const auto entry =
            key ? CatalogueEntry(server, WheelRpcs::RewardsCollection, "key", *key) : std::nullopt;
        if (!entry)
            continue;
        // Raising weights to at least 1 leaves each candidate with a chance and keeps `total`
        // positive.
        const std::int64_t weight = std::clamp<std::int64_t>(
            IntegerMember(entry->value, "weight").value_or(1), 1, kMaxWeight);
        // `i` is the position among all prizes, including those skipped for lack of a rewards
        // entry, so the answer still matches the full wheel.
        candidates.push_back({i, weight, entry->value.value("rewards", Json::array())});
        total += weight;
    }
    // Has to come before the draw: with no candidates its range would be 0 to -1, which the
    // distribution doesn't allow.
    if (candidates.empty())
        return Refusal("The wheel has no prizes.");
    if (Balance(Wallet(server, context.UserId), kTickets) < 1)
        return Refusal("Not enough tickets.");

    // Each candidate owns a stretch as long as its weight. With weights 1, 3 and 6 the roll is 0
    // to 9; a roll of 5 becomes 4, then 1, which is below 6, so the third wins.
    std::int64_t roll = std::uniform_int_distribution<std::int64_t>(0, total - 1)(random);
    const Candidate* won = &candidates.back();
    for (const auto& candidate : candidates) {
        if (roll < candidate.weight) {
            won = &candidate;
            break;
        }
        roll -= candidate.weight;
    }
    // The ticket is taken first so that a prize of tickets counts on top of it.
    AddTickets(server, context.UserId, -1);
    // A prize that can't be granted gives the ticket back, so the refusal leaves the ticket count
    // as it was.
    if (!GrantRewards(server, context.UserId, won->rewards)) {
        AddTickets(server, context.UserId, 1);
        return Refusal("This prize cannot be given.");
    }
    return Success(std::to_string(won->slice));
}

}  // namespace

void WheelRpcs::Install(gameserver::embedded::EmbeddedServer& server) {
    const gameserver::embedded::RpcOptions session{RequireSession};
    Register(server, rpcs::DailyTicket, DailyTicket, session);
    // The offer id is a bare number; any other payload is refused in the answer.
    Register(server, rpcs::BuyWheelTickets, BuyTickets,
             {RequireSession, {}, gameserver::embedded::PayloadReading::AnyValue});
    // Each server draws from a generator of its own.
    auto random = std::make_shared<std::mt19937_64>(std::random_device{}());
    Register(
        server, rpcs::WheelOfFortune,
        [random](const RpcContext& context) { return Spin(context, *random); }, session);
}

}  // namespace gorvane
