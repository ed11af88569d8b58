/*
 * Checks that a remote call made over HTTP and one made over the socket reach the same server
 * handler and give the same answers and failures. The fixture first registers handlers that work
 * on raw payload text, then signs in and opens the socket with that session, so each test starts
 * with both channels ready. Typed handlers are registered later from descriptors, whose request
 * and answer records are turned into JSON and back through their member lists. Failed calls are
 * examined by rethrowing the exception that the finished task holds.
 */
#include <gtest/gtest.h>

#include "Platform/GameServer/Embedded/RpcRegistration.h"
#include "Platform/GameServer/Rpc.h"
#include "tests/Platform/GameServer/GameServerFixture.h"

namespace gorvane::gameserver::testing {
namespace {

struct PriceRequest {
    json::Text ItemId{};
    int Quantity = 0;
    // The order of the pairs is also the order of the members in the written JSON, which the tests
    // on answer text rely on for the answer record.
    static constexpr auto JsonMembers() {
        return std::tuple{json::Field{&PriceRequest::ItemId, "itemId"},
                          json::Field{&PriceRequest::Quantity, "quantity"}};
    }
};
struct PriceAnswer {
    bool Success = false;
    int Price = 0;
    static constexpr auto JsonMembers() {
        return std::tuple{json::Field{&PriceAnswer::Success, "success"},
                          json::Field{&PriceAnswer::Price, "price"}};
    }
};

// A descriptor ties an id to its request and answer types. The handler registration and the call
// both take the same constant, so the two ends cannot disagree on either type.
constexpr Rpc<PriceRequest, PriceAnswer> kPrice{"priceRpc"};
constexpr Rpc<NoPayload, NoPayload> kPing{"pingRpc"};
constexpr Rpc<NoPayload, PlainText> kMatchId{"matchIdRpc"};
// A request whose members may be missing: an absent quantity differs from 0.
struct OfferRequest {
    json::Text ItemId{};
    std::optional<int> Quantity{};
    static constexpr auto JsonMembers() {
        return std::tuple{json::Field{&OfferRequest::ItemId, "itemId"},
                          json::Field{&OfferRequest::Quantity, "quantity"}};
    }
};
constexpr Rpc<OfferRequest, PriceAnswer> kOffer{"offerRpc"};
// Shares its records with the descriptor above but has its own id, so that one handler can be
// registered twice with different rules for reading the payload.
constexpr Rpc<OfferRequest, PriceAnswer> kOfferAnyCase{"offerAnyCaseRpc"};

class RpcTest : public GameServerTest {
protected:
    RpcTest() {
        // Wraps the payload text in an object without parsing it, so valid JSON in gives valid
        // JSON out. An empty payload is written as null, because nothing after the colon would not
        // be JSON.
        server->RegisterRpc("echoRpc",
                            [this](const embedded::RpcContext& context,
                                   const std::string& payload) -> std::optional<std::string> {
                                seen.push_back(context);
                                // The comparison includes the JSON quotes, since the handler
                                // receives the payload as it was sent, not a decoded string.
                                if (payload == "\"none\"")
                                    return std::nullopt;
                                return R"({"echo":)" +
                                       (payload.empty() ? std::string("null") : payload) + "}";
                            });
        server->RegisterRpc(
            "refuseRpc",
            [](const embedded::RpcContext&, const std::string&) -> std::optional<std::string> {
                // This exception type carries an error kind and a message meant for the caller;
                // the runtime_error below stands for an unexpected failure whose text must stay on
                // the server.
                throw ApiResponseException(ErrorKind::InvalidArgument, "Nothing to buy.");
            });
        server->RegisterRpc(
            "brokenRpc",
            [](const embedded::RpcContext&, const std::string&) -> std::optional<std::string> {
                throw std::runtime_error("inner detail");
            });
        // The session has to exist before the socket connects with it. The variables given here
        // are expected back in the context of each handler call.
        session = Run(
            client->AuthenticateDeviceAsync("device-rpc", "caller", true, {{"DeviceOS", "Linux"}}));
        socket = Connect(session);
    }

    // The same call on the HTTP channel and on the socket.
    std::vector<tasks::Task<ApiRpc>> Both(const std::string& id,
                                          std::optional<std::string> payload) {
        // Both calls are started here, before either is waited for. HTTP comes first, and the test
        // that indexes the recorded contexts depends on that order.
        return {client->RpcAsync(session, id, payload), socket->RpcAsync(id, payload)};
    }

    // Filled only by the echo handler, one entry for each call it receives, including the one it
    // answers without a payload.
    std::vector<embedded::RpcContext> seen;
    SessionPtr session;
    std::shared_ptr<ISocket> socket;
};

TEST_F(RpcTest, BothChannelsReachTheHandlerRegisteredUnderTheId) {
    struct Case {
        std::optional<std::string> payload;
        std::optional<std::string> answer;
    };
    const Case cases[] = {
        {R"({"itemId":"potion"})", R"({"echo":{"itemId":"potion"}})"},
        {std::nullopt, R"({"echo":null})"},  // no payload reaches the handler as ""
        {R"("none")", std::nullopt},         // a handler may answer without a payload
    };
    for (const auto& c : cases) {
        for (auto& task : Both("echoRpc", c.payload)) {
            ApiRpc answer = Run(task);
            EXPECT_EQ(answer.Id, "echoRpc");
            EXPECT_EQ(answer.Payload, c.answer);
        }
    }
    // Three cases on two channels make six calls. The assertion stops the test here if any is
    // absent, because the next lines index the vector.
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_FALSE(seen[0].FromSocket);
    EXPECT_TRUE(seen[1].FromSocket);
    EXPECT_FALSE(seen[1].SessionId.empty());
    for (const auto& context : seen) {
        EXPECT_EQ(context.UserId, session->UserId());
        EXPECT_EQ(context.Username, "caller");
        EXPECT_EQ(context.Vars.at("DeviceOS"), "Linux");
        EXPECT_EQ(context.Server, server.get());
    }
}

TEST_F(RpcTest, FailuresAnswerAsServerErrorsWithoutInnerDetail) {
    struct Case {
        const char* id;
        int status;
        const char* message;
    };
    // An id with no handler gives 404, a deliberate refusal keeps its own message, and any other
    // exception is answered with a fixed text.
    const Case cases[] = {
        {"unknownRpc", 404, "RPC function not found"},
        {"refuseRpc", 400, "Nothing to buy."},
        {"brokenRpc", 500, "Internal server error."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        for (auto& task : Both(c.id, std::nullopt)) {
            try {
                // Rethrowing lets the catch clauses sort the failure by type. The catch-all
                // records a wrong type as a test failure, so the remaining calls are still
                // checked.
                std::rethrow_exception(Failure(task));
            } catch (const ApiResponseException& e) {
                EXPECT_EQ(e.StatusCode(), c.status);
                EXPECT_STREQ(e.what(), c.message);
            } catch (...) {
                ADD_FAILURE() << "a server error answer is an ApiResponseException";
            }
        }
    }
    // The detail withheld from the caller must still be found in the log, or the cause of a 500
    // would be lost.
    EXPECT_TRUE(logs.Contains("inner detail")) << "the server logs what it does not answer";
}

TEST_F(RpcTest, ADescriptorCarriesItsRecordsBetweenTheCallAndTheRegisteredHandler) {
    // The price is ten times the quantity, so the answer shows that both members arrived: 3
    // potions give success and 30.
    embedded::Register(*server, kPrice, [](const embedded::RpcContext&, PriceRequest request) {
        return PriceAnswer{request.ItemId == "potion", 10 * request.Quantity};
    });
    embedded::Register(*server, kPing, [](const embedded::RpcContext&) { return NoPayload{}; });
    embedded::Register(*server, kMatchId,
                       [](const embedded::RpcContext&) { return PlainText{"match-7.node"}; });
    // Requests read member by member: what is missing or mistyped is not given.
    auto offer = [](const embedded::RpcContext&, OfferRequest request) {
        // The value -1 marks a quantity that was not given, which keeps it apart from a quantity
        // sent as 0.
        return PriceAnswer{!request.ItemId.IsNull(), request.Quantity.value_or(-1)};
    };
    // With ObjectOrEmpty an empty payload is read as a request with no members given; with Object,
    // used next, it is refused. The final true in the next registration lets member names match in
    // any letter case.
    embedded::Register(*server, kOffer, offer, {{}, {}, embedded::PayloadReading::ObjectOrEmpty});
    embedded::Register(*server, kOfferAnyCase, offer,
                       {{}, {}, embedded::PayloadReading::Object, true});

    const PriceAnswer answer = Run(rpc::CallAsync(*socket, kPrice, PriceRequest{"potion", 3}));
    EXPECT_TRUE(answer.Success);
    EXPECT_EQ(answer.Price, 30);
    // Send hands back the raw answer with its JSON text, where CallAsync turns that text into the
    // answer record.
    EXPECT_EQ(Run(rpc::Send(*client, session, kPrice, PriceRequest{"potion", 1})).Payload,
              R"({"success":true,"price":10})");
    EXPECT_EQ(Run(rpc::Send(*socket, kPing)).Payload, std::nullopt);
    EXPECT_EQ(Run(rpc::CallAsync(*client, session, kMatchId)).Text, "match-7.node");
    struct Found {
        const char* id;
        const char* payload;
        const char* answer;
    };
    // In the third case 7 is not text and "three" is not a number, so both members count as not
    // given and the answer is false and -1. In the fourth, "ItemId" misses because this id matches
    // case exactly, and 2.5 does not fit an int.
    for (const Found& c : {
             Found{"offerRpc", "", R"({"success":false,"price":-1})"},
             Found{"offerRpc", R"({"itemId":"potion","quantity":0})",
                   R"({"success":true,"price":0})"},
             Found{"offerRpc", R"({"itemId":7,"quantity":"three"})",
                   R"({"success":false,"price":-1})"},
             Found{"offerRpc", R"({"ItemId":"potion","quantity":2.5})",
                   R"({"success":false,"price":-1})"},
             Found{"offerAnyCaseRpc", R"({"ITEMID":"potion","Quantity":2})",
                   R"({"success":true,"price":2})"},
         }) {
        SCOPED_TRACE(c.payload);
        EXPECT_EQ(Run(socket->RpcAsync(c.id, c.payload)).Payload, c.answer);
    }

    struct Refusal {
        const char* id;
        std::optional<std::string> payload;
        const char* message;
    };
    // Without reading options, as for priceRpc, one mistyped member fails the whole request. The
    // offer ids are lenient about members only: the payload itself must still be an object.
    for (const Refusal& c : {
             Refusal{"priceRpc", R"({"quantity":"three"})", "The request body does not read: "},
             Refusal{"priceRpc", std::nullopt, "The request body does not read: "},
             Refusal{"offerRpc", "[1]", "The payload must be a JSON object."},
             Refusal{"offerAnyCaseRpc", "", "The payload must be a JSON object."},
         }) {
        SCOPED_TRACE(c.payload.value_or("(none)"));
        try {
            std::rethrow_exception(Failure(socket->RpcAsync(c.id, c.payload)));
        } catch (const ApiResponseException& e) {
            EXPECT_EQ(e.StatusCode(), 400);
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test. It leaves room for the reader's own detail after the colon.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

}  // namespace
}  // namespace gorvane::gameserver::testing
