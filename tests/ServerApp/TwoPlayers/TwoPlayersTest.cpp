// Two players in one battle over the network: the standalone server and two headless clients,
// each a process of its own driven by its own front-end script (the scripts of
// scripts/run-two-players.sh). They sign in, search a match with the same options, the
// matchmaker pairs them, they play the battle turn by turn to its end and both see the result:
// one won and the other was defeated. Every wait is bounded; the port is the server's pick.
// Each starter monster is given a damaging ability first, so the battle ends within a few turns
// whatever the match's seed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Prefs/TemporaryUserData.h"

extern char** environ;

namespace gorvane {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string Read(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts `arguments` with standard output and error in files and `extraEnvironment` added.
pid_t Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& extra,
            const fs::path& out, const fs::path& err) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment(extra);
    for (char** e = environ; *e; ++e)
        environment.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The exit status, or -1 when `pid` had not ended by `deadline` (it is killed then).
int WaitFor(pid_t pid, Clock::time_point deadline) {
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

class TwoPlayersTest : public ::testing::Test {
protected:
    void SetUp() override { folder = userData.Folder(); }
    void TearDown() override {
        if (server > 0) {
            kill(server, SIGTERM);
            WaitFor(server, Clock::now() + std::chrono::seconds(10));
        }
    }

    prefs::TemporaryUserData userData;
    fs::path folder;
    pid_t server = -1;
};

TEST_F(TwoPlayersTest, TwoClientsArePairedAndPlayOneBattleToItsEnd) {
    server = Spawn({GORVANE_SERVER_EXE, "--port", "0"}, {}, folder / "server.out",
                   folder / "server.log");
    ASSERT_GT(server, 0);
    std::string address;
    for (const auto deadline = Clock::now() + std::chrono::seconds(30);
         address.empty() && Clock::now() < deadline;
         std::this_thread::sleep_for(std::chrono::milliseconds(50))) {
        const std::string out = Read(folder / "server.out");
        if (out.rfind("listening on ", 0) == 0)
            address = out.substr(13, out.find_first_of(" \n", 13) - 13);
    }
    ASSERT_FALSE(address.empty()) << Read(folder / "server.log");

    // The first player starts alone and takes the first starter monster (1001); the second
    // starts once the first is on the pregame screen (1002). Each script targets the other's.
    const std::vector<std::string> players = {"one", "two"};
    std::vector<pid_t> clients;
    for (const auto& who : players) {
        if (!clients.empty()) {
            const auto started = Clock::now() + std::chrono::seconds(90);
            while (Read(folder / "one.out").find("ok: wait-screen 'Pregame'") ==
                       std::string::npos &&
                   Clock::now() < started)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        fs::create_directories(folder / who);
        const std::string script =
            (fs::path(GORVANE_SOURCE_DIR) / "app" / "scripts" / ("two-players-" + who + ".txt"))
                .string();
        clients.push_back(
            Spawn({GORVANE_CLIENT_EXE, "--server", address, "--strict", "--script", script},
                  {"GORVANE_USER_DATA=" + (folder / who).string()}, folder / (who + ".out"),
                  folder / (who + ".log")));
        ASSERT_GT(clients.back(), 0);
    }
    // About half a minute under the sanitizers; the rest is room for a loaded machine.
    const auto deadline = Clock::now() + std::chrono::seconds(100);
    std::vector<std::string> outputs;
    for (std::size_t i = 0; i < players.size(); ++i) {
        const int status = WaitFor(clients[i], deadline);
        outputs.push_back(Read(folder / (players[i] + ".out")));
        EXPECT_EQ(status, 0) << "player " << players[i] << "\n"
                             << outputs.back() << Read(folder / (players[i] + ".log"));
    }
    int won = 0;
    int defeated = 0;
    for (const auto& out : outputs) {
        EXPECT_NE(out.find("ok: play-until 'BattleResult' after"), std::string::npos) << out;
        won += out.find("YOU WON") != std::string::npos;
        defeated += out.find("DEFEATED") != std::string::npos;
    }
    EXPECT_EQ(won, 1) << "one player won";
    EXPECT_EQ(defeated, 1) << "the other was defeated";
}

}  // namespace
}  // namespace gorvane
