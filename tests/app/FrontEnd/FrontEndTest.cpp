/*
 * Drives the text front end at two levels. The first group boots a front end inside the test
 * world, feeds it single lines or a whole stream, and checks the results, the state dump, the echo
 * and the failure count. The second calls the client's main entry with arguments and string
 * streams, and checks the exit status along with both output streams: 0 for a completed run, 1 for
 * one that broke off or failed under --strict, 2 for refused arguments or scripts. Its scripts
 * live in a temporary folder of the test's own.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <streambuf>
#include <system_error>

#include "app/FrontEnd.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

class FrontEndTest : public testing::WorldTest {
protected:
    app::FrontEnd frontEnd{world()};
    FrontEndTest() { frontEnd.Boot(); }
};

TEST_F(FrontEndTest, BadInputGetsAnErrorLineAndTheClientKeepsRunning) {
    struct Case {
        const char* line;
        const char* error;
    };
    for (const Case& c : {
             Case{"click Nowhere/Button", "error: line 3: click 'Nowhere/Button'"},
             Case{"frobnicate now", "error: line 3: unknown command 'frobnicate'"},
             Case{"click \"AuthenticationScreen", "error: line 3: "},
             Case{"wait-screen", "error: line 3: wait-screen: expected <scene>"},
             Case{"wait-overlay soon", "error: line 3: wait-overlay: expected showing|gone"},
             Case{"wait-screen Nowhere 5",
                  "error: line 3: wait-screen 'Nowhere': not reached within 5 frames"},
             Case{"wait-screen Authentication forever",
                  "error: line 3: wait-screen 'Authentication': bad limit 'forever'"},
         }) {
        const auto result = frontEnd.ExecuteLine(c.line, 3);
        EXPECT_FALSE(result.ok) << c.line;
        // Only the start is compared, so a case may leave out the tail of the message, as the
        // unclosed quote does, whose wording is not pinned.
        EXPECT_EQ(result.output.rfind(c.error, 0), 0u) << c.line << " -> " << result.output;
    }
    // One failure for each of the seven cases; the successful commands and the comment line below
    // leave the count alone.
    EXPECT_EQ(frontEnd.failures(), 7);

    EXPECT_TRUE(frontEnd.ExecuteLine("wait-screen Authentication").ok);
    EXPECT_TRUE(frontEnd.ExecuteLine("wait-overlay gone 2s").ok);
    EXPECT_TRUE(frontEnd.ExecuteLine("# a comment").ok);
    EXPECT_EQ(frontEnd.failures(), 7);
}

TEST_F(FrontEndTest, TheStateEndsWithTheScreenManagersSection) {
    frontEnd.ExecuteLine("wait-screen Authentication");
    std::string state = frontEnd.ExecuteLine("state").output;
    EXPECT_NE(state.find("AuthenticationScreen/Title: label text=\"GORVANE\""), std::string::npos)
        << state;
    // The overlay is still loading when the login screen becomes active, so the history lists
    // both; after wait-overlay gone only the login screen is left.
    EXPECT_NE(
        state.find(
            "== screens ==\nactive: Authentication\nhistory: Loading (additive), Authentication\n"
            "overlay: Splash loading=true alpha=1\n"),
        std::string::npos)
        << state;

    frontEnd.ExecuteLine("wait-overlay gone");
    state = frontEnd.ExecuteLine("state").output;
    EXPECT_NE(
        state.find(
            "== screens ==\nactive: Authentication\nhistory: Authentication\noverlay: none\n"),
        std::string::npos)
        << state;
}

TEST_F(FrontEndTest, RunEchoesScriptCommandsAndPrintsEveryResult) {
    std::istringstream in("# job\n\nwait-screen Authentication\nclick Nowhere\nwait 2\n");
    std::ostringstream out;
    frontEnd.Run(in, out, true);
    EXPECT_EQ(out.str(),
              "> wait-screen Authentication\nok: wait-screen 'Authentication' after 4 frames\n"
              "> click Nowhere\nerror: line 4: click 'Nowhere': no object at 'Nowhere'\n"
              "> wait 2\nok: wait 2 frames\n");
}

TEST_F(FrontEndTest, TextTypedIntoAPasswordFieldIsEchoedMasked) {
    std::istringstream in(
        "wait-screen Authentication\nwait-overlay gone\nclick "
        "AuthenticationScreen/BottomArea/LoginButton\n"
        "type AuthenticationScreen/LoginContainer/EmailInput \"someone@example.com\"\n"
        "type \"AuthenticationScreen/LoginContainer/PasswordInput\" \"hunter2 \\\"secret\\\"\"\n");
    std::ostringstream out;
    frontEnd.Run(in, out, true);
    EXPECT_EQ(out.str().find("hunter2"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("> type AuthenticationScreen/LoginContainer/EmailInput "
                             "\"someone@example.com\"\n"),
              std::string::npos)
        << out.str();
    // The mask has one star per character of the unescaped text: hunter2 is 7, the space 1 and
    // secret with its two quotes 8, which makes 16; the backslashes are not counted.
    EXPECT_NE(out.str().find("> type \"AuthenticationScreen/LoginContainer/PasswordInput\" "
                             "\"****************\"\nok: type"),
              std::string::npos)
        << out.str();
    EXPECT_EQ(frontEnd.failures(), 0) << out.str();
}

// The executable's main, with its own world.
class RunClientTest : public ::testing::Test {
protected:
    // Of this process and test: the tests of this suite may run in parallel processes.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("gorvane-frontend-" + std::to_string(::getpid()) + "-" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    RunClientTest() { std::filesystem::create_directories(dir); }
    ~RunClientTest() override { std::filesystem::remove_all(dir); }
    // Writes the one job file of this test and returns its path. Each call overwrites the last
    // script, so a script has to be run before the next is written. The temporary stream is closed
    // by the end of its statement, so the text can be read once the path is returned.
    std::string Script(const std::string& text) {
        const auto path = dir / "job.txt";
        std::ofstream(path) << text;
        return path.string();
    }
    // Clears both streams first, so checks made after a run see only what that run wrote; text
    // needed later has to be copied out before the next call.
    int Run(std::vector<std::string> arguments, const std::string& input = "") {
        std::istringstream in(input);
        out.str("");
        err.str("");
        return app::RunClient(arguments, in, out, err);
    }
    std::ostringstream out, err;
};

TEST_F(RunClientTest, ExitStatusFollowsTheOptionsAndTheCommands) {
    const std::string good = Script("wait-screen Authentication\nwait-overlay gone\n");
    EXPECT_EQ(Run({"--script", good}), 0);
    EXPECT_NE(out.str().find("ok: wait-overlay gone"), std::string::npos);

    const std::string bad = Script("click Nowhere\nwait-screen Authentication\n");
    EXPECT_EQ(Run({"--script", bad}), 0) << "a failed command alone does not fail the run";
    EXPECT_NE(out.str().find("ok: wait-screen 'Authentication'"), std::string::npos)
        << "it kept running";
    // The same script as above: under --strict its one failed command is enough for status 1,
    // although the wait after it succeeds.
    EXPECT_EQ(Run({"--script", bad, "--strict"}), 1);

    EXPECT_EQ(Run({"--interactive"}, "wait-screen Authentication\nstate\n"), 0);
    EXPECT_NE(out.str().find("active: Authentication"), std::string::npos);
    EXPECT_EQ(out.str().find("> "), std::string::npos) << "typed commands are not echoed";

    EXPECT_EQ(Run({"--bogus"}), 2);
    EXPECT_NE(err.str().find("unknown option '--bogus'"), std::string::npos);
    EXPECT_EQ(Run({}), 2);
    EXPECT_EQ(Run({"--script"}), 2);
    EXPECT_EQ(Run({"--script", (dir / "missing.txt").string()}), 2);
    EXPECT_NE(err.str().find("cannot read script"), std::string::npos);
    EXPECT_EQ(Run({"--script", dir.string()}), 2) << "a folder is no script";
    EXPECT_NE(err.str().find("cannot read script"), std::string::npos);
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_NE(out.str().find("--realtime"), std::string::npos);
}

// A stream that fails after its first line, as a disk or a pipe can.
class FailingBuffer : public std::streambuf {
protected:
    // The first call hands out the seven characters of 'wait 1' and its newline, leaving out the
    // array's terminating zero; the next call throws. An istream catches that exception and, with
    // its default settings, sets badbit, so the reader sees a failed stream and not a normal end
    // of input.
    int_type underflow() override {
        if (_served)
            throw std::system_error(EIO, std::generic_category(), "read");
        _served = true;
        setg(_line, _line, _line + sizeof _line - 1);
        return traits_type::to_int_type(_line[0]);
    }

private:
    char _line[8] = "wait 1\n";
    bool _served = false;
};

// What is not a script is refused at once (a FIFO without a writer would block, a device
// never end), a line past the limit or a failed read stops the run with an error and a failed
// exit status, and the lines before still ran.
TEST_F(RunClientTest, InputThatIsNoScriptOrBreaksOffFailsTheRun) {
    const auto fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo.string(), std::string("/dev/zero")}) {
        EXPECT_EQ(Run({"--script", path}), 2) << path;
        EXPECT_NE(err.str().find("not a regular file"), std::string::npos) << err.str();
    }

    const std::string longLine(app::FrontEnd::kMaxLineBytes + 1, 'x');
    const std::string script = Script("wait-screen Authentication\n" + longLine + "\nstate\n");
    EXPECT_EQ(Run({"--script", script}), 1);
    EXPECT_NE(out.str().find("ok: wait-screen 'Authentication'"), std::string::npos);
    EXPECT_NE(out.str().find("error: line 2 is longer than 65536 bytes"), std::string::npos);
    EXPECT_EQ(out.str().find("active: Authentication"), std::string::npos) << "reading stopped";
    EXPECT_NE(err.str().find("line 2 is longer"), std::string::npos) << err.str();
    // Here the long line comes from standard input and has no newline at its end; it is refused
    // all the same.
    EXPECT_EQ(Run({"--interactive"}, "state\n" + longLine), 1);
    EXPECT_NE(err.str().find("standard input: line 2"), std::string::npos) << err.str();
    // Exactly 65536 bytes, one less than above; the leading # makes it a comment, so the run has
    // no command that can fail.
    EXPECT_EQ(Run({"--script", Script(std::string(app::FrontEnd::kMaxLineBytes, '#'))}), 0)
        << "a line at the limit is read";

    FailingBuffer failing;
    std::istream broken(&failing);
    // This run bypasses the helper to pass in its own stream, so the outputs are cleared by hand.
    out.str("");
    err.str("");
    EXPECT_EQ(app::RunClient({"--interactive"}, broken, out, err), 1);
    EXPECT_NE(out.str().find("ok: wait 1"), std::string::npos) << out.str();
    EXPECT_NE(err.str().find("reading failed after line 1"), std::string::npos) << err.str();
}

TEST_F(RunClientTest, ABrokenScreenDataFileIsReportedAndFailsAStrictRun) {
    // A data folder like the shipped one, with the first screen's descriptor damaged.
    const auto data = dir / "data";
    const auto shipped = std::filesystem::path(GORVANE_SOURCE_DIR) / "data";
    std::filesystem::create_directories(data);
    for (const auto& entry : std::filesystem::directory_iterator(shipped))
        std::filesystem::copy(entry.path(), data / entry.path().filename(),
                              std::filesystem::copy_options::recursive);
    std::ofstream(data / "ScreenData" / "Authentication.json", std::ios::trunc)
        << "{\"_sceneName\": ";
    ::setenv("GORVANE_DATA_DIR", data.c_str(), 1);
    // The script only waits, so status 1 under --strict comes from the reported data file and not
    // from a failed command.
    const std::string script = Script("wait 30\n");
    const int plain = Run({"--script", script});
    // Copied now, because the strict run clears the stream.
    const std::string plainOut = out.str();
    const int strict = Run({"--script", script, "--strict"});
    ::unsetenv("GORVANE_DATA_DIR");
    EXPECT_EQ(plain, 0);
    EXPECT_NE(plainOut.find("error: ScreenData 'Authentication' could not be read"),
              std::string::npos)
        << plainOut;
    EXPECT_EQ(strict, 1);
}

}  // namespace
}  // namespace gorvane
