// Feeds arbitrary requests and envelopes to the embedded game server, as a peer that speaks to
// it directly would, up to the server's message limit (the seeds hold deep and large values).
// The first byte picks the operation (a request operation, a socket operation, or a whole
// envelope as given); the rest is the body. Every request gets an answer: a JSON object, with a
// 2xx status or an error status; nothing aborts the process.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/GameServer/Transport.h"
#include "Platform/GameServer/Wire.h"
#include "Platform/Log/Log.h"
#include "Platform/Tasks/Scheduler.h"
#include "testing/GameServer/TestServerOptions.h"

namespace {

using namespace gorvane;
using namespace gorvane::gameserver;

void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

const char* const kRequests[] = {
    ops::kAuthenticateDevice,
    ops::kAuthenticateEmail,
    ops::kAuthenticateCustom,
    ops::kSessionRefresh,
    ops::kAccountGet,
    ops::kAccountUpdate,
    ops::kRpc,
    ops::kStorageList,
    ops::kStorageRead,
    ops::kStorageWrite,
    ops::kStorageDelete,
    ops::kLeaderboardList,
    ops::kLeaderboardAround,
    ops::kTournamentList,
    ops::kTournamentRecords,
    ops::kTournamentAround,
    ops::kNotificationList,
    ops::kNotificationDelete,
    ops::kFriendList,
    ops::kFriendAdd,
    ops::kFriendDelete,
    ops::kUserGet,
    ops::kChannelMessages,
    ops::kPurchaseValidateGoogle,
};
const char* const kEnvelopes[] = {
    rt::kStatusUpdate,     rt::kStatusFollow, rt::kRpc,        rt::kChannelJoin, rt::kChannelLeave,
    rt::kChannelWrite,     rt::kMatchJoin,    rt::kMatchLeave, rt::kMatchData,   rt::kMatchmakerAdd,
    rt::kMatchmakerRemove,
};
constexpr std::size_t kRequestCount = std::size(kRequests);
constexpr std::size_t kEnvelopeCount = std::size(kEnvelopes);

// A server with a signed-in user, a leaderboard, a tournament and an open socket; made again
// now and then so that what the inputs stored does not pile up.
struct World {
    tasks::Scheduler scheduler;
    std::shared_ptr<embedded::EmbeddedServer> server;
    std::shared_ptr<IRealtimeChannel> channel;
    std::string token;
    int uses = 0;

    World() {
        scheduler.Install();
        log::SetConsoleEnabled(false);
        Reset();
    }

    void Reset() {
        if (channel)
            channel->Close();
        channel.reset();
        server = embedded::EmbeddedServer::Create(embedded::TestServerOptions("fuzzkey"));
        server->CreateLeaderboard("board", false, embedded::LeaderboardOperator::Increment);
        Tournament tournament;
        tournament.Id = "cup";
        server->CreateTournament(tournament);
        const TransportResponse signIn =
            server->Handle({ops::kAuthenticateDevice, CredentialKind::ServerKey, "fuzzkey",
                            R"({"Id": "fuzz-device-0001", "Username": "fuzzer"})"});
        token = nlohmann::json::parse(signIn.Body).at("Token").get<std::string>();
        server->CreateRelayedMatch();
        channel = server->Transport()->NewRealtimeChannel();
        channel->SetCallbacks({});
        auto connect = channel->ConnectAsync({token, true, "en"});
        Check(channel->IsOpen());
        uses = 0;
    }

    void Frame() {
        ++frame;
        scheduler.BeginFrame(frame / 60.0, frame / 60.0, frame);
        scheduler.EndFrame();
    }
    std::int64_t frame = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World* world = new World();  // kept for the whole run
    if (size == 0)
        return 0;
    if (++world->uses > 2000)
        world->Reset();
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t pick = data[0];
    if (pick < kRequestCount) {
        const bool keyed = pick < 4;
        const TransportResponse answer = world->server->Handle(
            {kRequests[pick], keyed ? CredentialKind::ServerKey : CredentialKind::Session,
             keyed ? "fuzzkey" : world->token, body});
        Check((answer.StatusCode >= 200 && answer.StatusCode < 300) || answer.StatusCode >= 400);
        Check(nlohmann::json::parse(answer.Body, nullptr, false).is_object());
    } else if (pick < kRequestCount + kEnvelopeCount) {
        world->channel->Send(R"({"Cid": "1", "Op": ")" +
                             std::string(kEnvelopes[pick - kRequestCount]) + R"(", "Body": )" +
                             body + "}");
    } else {
        world->channel->Send(body);
    }
    world->Frame();
    return 0;
}
