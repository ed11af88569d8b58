// The animation table over a signed-in socket, answered by the embedded server.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Gameplay/Monsters/MonsterAnimationController.h"
#include "Platform/GameServer/Socket.h"
#include "Server/MonsterAnimationRpcs.h"
#include "tests/Backend/Systems/PlayerDataTestSupport.h"
#include "tests/Support/IdleAuthenticationService.h"

namespace gorvane {
namespace {

// Hands the code under test whichever socket the test has put in the public field, and null until
// then. The test keeps its own pointer to the service, so it can fill the field once a client
// session exists.
class SocketAuth : public testing::IdleAuthenticationService {
public:
    std::shared_ptr<gameserver::ISocket> socket;
    std::shared_ptr<gameserver::ISocket> FetchUserSocket() const override { return socket; }
};

class MonsterAnimationRpcTest : public testing::PlayerDataTest {
protected:
    // Steps frames, letting the socket threads deliver between them.
    template <class T>
    T Settle(const tasks::Task<T>& task) {
        // Bounded at 1200 frames, so an answer that does not arrive ends the loop instead of
        // spinning forever. Each pass runs a frame first and then lets the server deliver, because
        // a reply needs both to reach the waiting task.
        for (int i = 0; i < 1200 && !task.IsCompleted(); ++i) {
            Step();
            server->WaitForDelivery();
        }
        return Await(task);
    }
};

TEST_F(MonsterAnimationRpcTest, TheServerAnswersEveryActionWithItsAnimatorState) {
    MonsterAnimationRpcs::Install(*server);
    AddPlayer("device-animations");
    auto auth = std::make_shared<SocketAuth>();
    auto session = Await(client->AuthenticateDeviceAsync("device-animations"));
    auth->socket = client->NewSocket();
    Settle(auth->socket->ConnectAsync(session, false, 30));
    // The controller finds its socket through this service, so the socket is connected with the
    // session before the table is requested.
    locator().Register<IAuthenticationService>(auth);

    auto controller =
        engine::GameObject::Create("Monster")->AddComponent<MonsterAnimationController>();
    auto table = Settle(controller->GetAnimationsReferenceRpc("101"));
    // Equal sizes also show that no action occurs twice in the server's table, since a repeated
    // key would leave the fetched table smaller.
    EXPECT_EQ(table.size(), std::size(MonsterAnimationRpcs::Table));
    EXPECT_EQ(table.at(AnimActionType::Idle), "MGA_Idle_01");
    EXPECT_EQ(table.at(AnimActionType::ReceiveDamage), "MGA_ReceiveDamage_01");
    EXPECT_FALSE(logs.Contains("RPC ERROR"));
    Settle(auth->socket->CloseAsync());

    // The sample monster animator has a state for every one of them.
    std::ifstream file(std::string(GORVANE_SOURCE_DIR) +
                       "/content/animations/MonsterAnimator.json");
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    // The server only sends state names, so the content file is decoded here to show that those
    // names can actually be played.
    auto animator = render2d::DecodeAnimatorController("MonsterAnimator", text);
    for (const auto& [action, state] : MonsterAnimationRpcs::Table)
        EXPECT_TRUE(animator->FindState(state)) << state;
    EXPECT_TRUE(animator->FindState("MGA_MonsterNoMovement_01Base"));
}

}  // namespace
}  // namespace gorvane
