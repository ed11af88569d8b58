// Two players in one battle over the network: the standalone server and two headless clients,
// each a process of its own driven by its own front-end script (the scripts of
// scripts/run-two-players.sh). They sign in, search a match with the same options, the
// matchmaker pairs them, they play the battle turn by turn to its end and both see the result:
// one won and the other was defeated. Every wait is bounded; the port is the server's pick.
// Each starter monster is given a damaging ability first, so the battle ends within a few turns
// whatever the match's seed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/Prefs/TemporaryUserData.h"
#include "tests/Support/ChildProcess.h"
#include "tests/Support/FrontEndScripts.h"

namespace gorvane {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using testing::Spawn;
using testing::WaitFor;

std::string Read(const fs::path& file) {
    return testing::ReadText(file);
}

// The lines of app/scripts/two-players-<who>.txt; `until`: only those before the first line
// that starts with it.
std::string PlayerScript(const std::string& who, const std::string& until = "") {
    std::istringstream in(
        Read(fs::path(GORVANE_SOURCE_DIR) / "app" / "scripts" / ("two-players-" + who + ".txt")));
    std::string line, kept;
    while (std::getline(in, line) && (until.empty() || line.rfind(until, 0) != 0))
        kept += line + "\n";
    return kept;
}

// The line of the script that starts with `prefix`.
std::string ScriptLine(const std::string& script, const std::string& prefix) {
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0)
            return line;
    return {};
}

class TwoPlayersTest : public ::testing::Test {
protected:
    void SetUp() override { folder = userData.Folder(); }
    void TearDown() override {
        for (pid_t client : clients)
            WaitFor(client, Clock::now());
        if (server > 0) {
            kill(server, SIGTERM);
            WaitFor(server, Clock::now() + std::chrono::seconds(10));
        }
    }

    // Starts the server on a free port; its address.
    std::string StartServer() {
        server = Spawn({GORVANE_SERVER_EXE, "--port", "0"}, {}, folder / "server.out",
                       folder / "server.log");
        if (server <= 0)
            return {};
        if (!WaitForText("server.out", "listening on ", std::chrono::seconds(30)))
            return {};
        const std::string out = Read(folder / "server.out");
        return out.substr(13, out.find_first_of(" \n", 13) - 13);
    }
    // What the server printed and the end of its log, for a failure's message.
    std::string ServerReport() const {
        const std::string log = Read(folder / "server.log");
        return "server.out:\n" + Read(folder / "server.out") + "server.log (end):\n" +
               log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
    }
    // Whether `text` shows in the file `name` of the folder within `limit` (after `after`,
    // when given). A client's output has each command's result once it has ended.
    bool WaitForText(const std::string& name, const std::string& text, Clock::duration limit,
                     const std::string& after = "") const {
        for (const auto deadline = Clock::now() + limit; Clock::now() < deadline;
             std::this_thread::sleep_for(std::chrono::milliseconds(50))) {
            const std::string out = Read(folder / name);
            const auto from = out.find(after);
            if (from != std::string::npos && out.find(text, from) != std::string::npos)
                return true;
        }
        return false;
    }
    // Starts a client of `who` (its user data folder is its own, kept between runs) on the
    // script text `script`; its output goes to <who><run>.out.
    pid_t StartClient(const std::string& address, const std::string& who, const std::string& script,
                      const std::string& run = "") {
        fs::create_directories(folder / who);
        const fs::path file = folder / (who + run + ".txt");
        std::ofstream(file) << script;
        const pid_t pid =
            Spawn({GORVANE_CLIENT_EXE, "--server", address, "--strict", "--script", file.string()},
                  {"GORVANE_USER_DATA=" + (folder / who).string()}, folder / (who + run + ".out"),
                  folder / (who + run + ".log"));
        if (pid > 0)
            clients.push_back(pid);
        return pid;
    }
    // Waits for both players' clients of `run`; their outputs. Failures name the player.
    std::vector<std::string> WaitForPlayers(const std::vector<pid_t>& pids, const std::string& run,
                                            Clock::time_point deadline) {
        std::vector<std::string> outputs;
        for (std::size_t i = 0; i < pids.size(); ++i) {
            const std::string who = kPlayers[i];
            const int status = WaitFor(pids[i], deadline);
            outputs.push_back(Read(folder / (who + run + ".out")));
            EXPECT_EQ(status, 0) << "player " << who << "\n"
                                 << outputs.back() << Read(folder / (who + run + ".log"));
        }
        return outputs;
    }
    // Both players signed in and searched a match (the first player starts alone and takes
    // the first starter monster, 1001; the second starts once the first is on the pregame
    // screen, 1002; each script targets the other's), each on `scripts[i]`.
    std::vector<pid_t> StartPlayers(const std::string& address,
                                    const std::vector<std::string>& scripts) {
        std::vector<pid_t> pids;
        pids.push_back(StartClient(address, kPlayers[0], scripts[0]));
        WaitForText(std::string(kPlayers[0]) + ".out", "ok: wait-screen 'Pregame'",
                    std::chrono::seconds(90));
        pids.push_back(StartClient(address, kPlayers[1], scripts[1]));
        return pids;
    }
    // Both players' clients were started and their battle screens have loaded: the server goes
    // away (it stops serving; its world, the sessions and the match stay).
    void PauseServerOnceBothBattlesLoaded(const std::vector<pid_t>& pids) {
        ASSERT_EQ(pids.size(), 2u);
        ASSERT_GT(pids[0], 0);
        ASSERT_GT(pids[1], 0);
        for (const char* who : kPlayers)
            ASSERT_TRUE(WaitForText(std::string(who) + ".out", "ok: wait-overlay gone",
                                    std::chrono::seconds(90), "ok: wait-screen 'Battle'"))
                << Read(folder / (std::string(who) + ".out"));
        ASSERT_EQ(kill(server, SIGUSR1), 0);
        ASSERT_TRUE(WaitForText("server.out", "paused", std::chrono::seconds(10)))
            << ServerReport();
    }
    // One battle's end as the two result screens show it.
    static void ExpectOneWinnerAndOneDefeated(const std::vector<std::string>& outputs) {
        int won = 0;
        int defeated = 0;
        for (const auto& out : outputs) {
            EXPECT_NE(out.find("ok: play-until 'BattleResult' after"), std::string::npos) << out;
            won += out.find("YOU WON") != std::string::npos;
            defeated += out.find("DEFEATED") != std::string::npos;
        }
        EXPECT_EQ(won, 1) << "one player won";
        EXPECT_EQ(defeated, 1) << "the other was defeated";
        // Both count the same rounds: the one round of the match, once.
        for (const auto& out : outputs) {
            const std::string result = out.substr(out.rfind("> state"));
            EXPECT_NE(result.find("Rounds/Round0/Label: label text=\"Round 1\""), std::string::npos)
                << result;
            EXPECT_EQ(result.find("Rounds/Round1/"), std::string::npos) << result;
        }
    }

    static constexpr const char* kPlayers[] = {"one", "two"};
    prefs::TemporaryUserData userData;
    fs::path folder;
    pid_t server = -1;
    std::vector<pid_t> clients;
};

TEST_F(TwoPlayersTest, TwoClientsArePairedAndPlayOneBattleToItsEnd) {
    const std::string address = StartServer();
    ASSERT_FALSE(address.empty()) << Read(folder / "server.log");
    const std::vector<pid_t> pids =
        StartPlayers(address, {PlayerScript("one"), PlayerScript("two")});
    ASSERT_EQ(pids.size(), 2u);
    ASSERT_GT(pids[0], 0);
    ASSERT_GT(pids[1], 0);
    // About half a minute under the sanitizers; the rest is room for a loaded machine.
    ExpectOneWinnerAndOneDefeated(
        WaitForPlayers(pids, "", Clock::now() + std::chrono::seconds(100)));
}

// The server goes away during the battle (it stops serving; its world, the sessions and the
// match stay, as a server that restarts with its state would): both clients lose their socket
// and show the connection problem, and their try-again cannot reconnect. The server serves
// again; each player starts the client again, signs in, the lobby offers to rejoin the match
// (still within the disconnect wait), and the battle is played to its end.
TEST_F(TwoPlayersTest, AServerGoneDuringTheBattleIsRejoinedFromTheLobbyWhenItIsBack) {
    const std::string address = StartServer();
    ASSERT_FALSE(address.empty()) << Read(folder / "server.log");
    std::vector<std::string> first, again;
    for (const char* who : kPlayers) {
        const std::string full = PlayerScript(who);
        first.push_back(PlayerScript(who, "play-until") +
                        "wait-screen ErrorPopover 60s\nstate\n"
                        "click ErrorPopover/Panel/TryAgainButton\nwait 2s\nstate\n");
        again.push_back(std::string(testing::kGuestRejoinScript) + ScriptLine(full, "play-until") +
                        "\nwait 1s\nstate\n");
    }
    const std::vector<pid_t> pids = StartPlayers(address, first);
    PauseServerOnceBothBattlesLoaded(pids);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::string> dropped =
        WaitForPlayers(pids, "", Clock::now() + std::chrono::seconds(30));
    for (const auto& out : dropped) {
        const std::string popup = out.substr(out.find("> wait-screen ErrorPopover"));
        EXPECT_NE(popup.find("There was a problem with your connection"), std::string::npos)
            << popup;
        EXPECT_NE(popup.find("history: Battle"), std::string::npos) << popup;
    }
    // The try-again's reconnect found no server.
    for (const char* who : kPlayers)
        EXPECT_NE(
            Read(folder / (std::string(who) + ".log")).find("ReauthenticateAsync connect failed"),
            std::string::npos)
            << who;

    // Back on the same port with the same world.
    ASSERT_EQ(kill(server, SIGUSR1), 0);
    ASSERT_TRUE(WaitForText("server.out", "paused\nlistening on", std::chrono::seconds(10)))
        << ServerReport();
    std::vector<pid_t> rejoined;
    for (std::size_t i = 0; i < 2; ++i) {
        rejoined.push_back(StartClient(address, kPlayers[i], again[i], "-again"));
        ASSERT_GT(rejoined.back(), 0);
    }
    const std::vector<std::string> outputs =
        WaitForPlayers(rejoined, "-again", Clock::now() + std::chrono::seconds(90));
    for (const auto& out : outputs)
        EXPECT_NE(out.find("Do you want to reconnect to the match?"), std::string::npos) << out;
    ExpectOneWinnerAndOneDefeated(outputs);
}

// The server goes away during the battle and comes back while the clients still run: the
// try-again finds no server, and once it serves again the HUD's Reconnect connects; the battle
// screen hands over to the lobby, whose offer rejoins the battle, which is played to its end
// without starting a client again.
TEST_F(TwoPlayersTest, AServerBackDuringTheBattleIsRejoinedWithReconnectWithoutARestart) {
    const std::string address = StartServer();
    ASSERT_FALSE(address.empty()) << Read(folder / "server.log");
    std::vector<std::string> scripts;
    for (const char* who : kPlayers) {
        const std::string full = PlayerScript(who);
        // The server is back within a few seconds of the try-again (the test waits for it).
        scripts.push_back(PlayerScript(who, "play-until") +
                          "wait-screen ErrorPopover 60s\n"
                          "click ErrorPopover/Panel/TryAgainButton\nwait 10s\n"
                          "wait-shown BattleScreen/Hud/RefreshConnectionButton 30s\n"
                          "click BattleScreen/Hud/RefreshConnectionButton\n"
                          "wait-screen ConfirmationPopover 30s\nstate\n"
                          "click ConfirmationPopover/Panel/YesButton\nwait-screen Battle 60s\n" +
                          ScriptLine(full, "play-until") + "\nwait 1s\nstate\n");
    }
    const std::vector<pid_t> pids = StartPlayers(address, scripts);
    PauseServerOnceBothBattlesLoaded(pids);
    ASSERT_FALSE(HasFatalFailure());
    for (const char* who : kPlayers)
        ASSERT_TRUE(WaitForText(std::string(who) + ".out",
                                "ok: click 'ErrorPopover/Panel/TryAgainButton'",
                                std::chrono::seconds(60)))
            << Read(folder / (std::string(who) + ".out"));
    ASSERT_EQ(kill(server, SIGUSR1), 0);
    ASSERT_TRUE(WaitForText("server.out", "paused\nlistening on", std::chrono::seconds(10)))
        << ServerReport();
    const std::vector<std::string> outputs =
        WaitForPlayers(pids, "", Clock::now() + std::chrono::seconds(120));
    for (const auto& out : outputs)
        EXPECT_NE(out.find("Do you want to reconnect to the match?"), std::string::npos) << out;
    ExpectOneWinnerAndOneDefeated(outputs);
}

}  // namespace
}  // namespace gorvane
