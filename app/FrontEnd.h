#pragma once
// The headless front end of the client: boots the client in a world, runs
// frames at a fixed step (optionally paced to real time) and executes text
// commands, printing one result per command. Besides the UI driver's
// commands it knows the screen manager's waits:
//
//   wait-screen <scene> [<frames>|<seconds>s]   run frames until the active
//                                               screen is the one of <scene>
//   wait-overlay showing|gone [<frames>|<seconds>s]
//                                               run frames until the loading
//                                               overlay shows, or has left
//   dev-scene [<name>]                          load a developer test scene
//                                               (development runs only; no
//                                               name: list them)
//   key <name> [down|up]                        press a key for one frame and
//                                               release it the next (down: press
//                                               only; up: release only)
//   play-until <scene> <action> <targets> [<turns>]
//                                               play turns by clicks until the screen of
//                                               <scene> is active: wait for <action> to take
//                                               clicks, click it, then the first child of
//                                               <targets> that takes a click (if any;
//                                               "<parent>/<prefix>*" keeps to the children
//                                               whose names start with <prefix>)
//
// The limit defaults to 60 s of game time (per turn for play-until, at most 500 turns);
// reaching it is an error. The printed state ends with the screen manager's section: the active
// screen, the history (oldest first) and the overlay, then the spawned monsters. Before each frame
// the front end waits until the embedded game server's socket threads have delivered what the
// server sent, so a script takes the same frames on every run.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Engine/World.h"
#include "Platform/UI/HeadlessDriver.h"

namespace gorvane::app {

struct FrontEndOptions {
    std::string script;          // --script FILE
    bool interactive = false;    // --interactive: commands from standard input
    bool realtime = false;       // --realtime: pace frames to the wall clock
    bool strict = false;         // --strict: exit 1 when a command failed
    bool help = false;           // --help
    bool walletStandIn = false;  // --wallet-stand-in: the wallet service's loopback stand-in
    bool development = false;    // --development: a development run (the editor flag on)
    std::string server;          // --server ADDRESS: a running game server (paces to real time)
    std::optional<std::uint64_t> seed;  // --seed N: the embedded server's battle seed
};

// Reads the command line; none (and `error`) when it is not understood.
std::optional<FrontEndOptions> ParseFrontEndOptions(const std::vector<std::string>& arguments,
                                                    std::string& error);
std::string FrontEndUsage();

class FrontEnd {
public:
    static constexpr float kFrameStep = 1.0f / 60.0f;
    static constexpr double kDefaultWaitLimit = 60.0;
    static constexpr int kDefaultTurnLimit = 500;

    explicit FrontEnd(engine::World& world, bool realtime = false);
    FrontEnd(const FrontEnd&) = delete;
    FrontEnd& operator=(const FrontEnd&) = delete;

    // Registers the client's scenes and start-up steps and boots the first scene.
    void Boot();

    // Runs one command line (`lineNumber` > 0 is named in errors). Failed
    // commands are counted.
    ui::HeadlessResult ExecuteLine(std::string_view line, int lineNumber = 0);
    // Runs every line of `in`, writing each result to `out` (each command
    // first when `echo`; text typed into a password field is echoed masked).
    // Screen data that failed to load is reported as an error line (and
    // counted as a failure) after the command that loaded it. A line longer
    // than kMaxLineBytes or a failed read stops the run: the problem is
    // written as an error line, counted and given back (none: `in` was read
    // to its end).
    std::optional<std::string> Run(std::istream& in, std::ostream& out, bool echo);
    static constexpr std::size_t kMaxLineBytes = 64 * 1024;

    // The screen manager's part of the printed state.
    std::vector<std::string> ScreenState() const;
    // The spawned monsters: id, world position, facing, animator state and visibility.
    static std::vector<std::string> MonsterState();
    // The running battle's arena (nothing while no battle screen is loaded).
    static std::vector<std::string> ArenaState();
    int failures() const { return _failures; }
    ui::HeadlessDriver& driver() { return _driver; }

private:
    enum class LineRead { Line, End, TooLong, Failed };
    static LineRead ReadCommandLine(std::istream& in, std::string& line);
    void RunFrame(float delta);
    std::string EchoOf(std::string_view command) const;
    void ReportBrokenAssets(std::ostream& out);
    ui::HeadlessResult WaitScreen(const std::vector<std::string>& words);
    ui::HeadlessResult WaitOverlay(const std::vector<std::string>& words);
    ui::HeadlessResult PlayUntil(const std::vector<std::string>& words);
    bool TakesClick(const std::string& path) const;
    // The first of the '|'-separated paths of `paths` that finds a live, active object.
    std::string FirstShown(const std::vector<std::string>& paths) const;
    ui::HeadlessResult DragFirstShown(const std::vector<std::string>& words);
    ui::HeadlessResult WaitShown(const std::vector<std::string>& words);
    ui::HeadlessResult Key(const std::vector<std::string>& words);
    ui::HeadlessResult DevScene(const std::vector<std::string>& words);
    ui::HeadlessResult WaitUntil(const std::string& what, const std::string& limit,
                                 const std::function<bool()>& condition);

    engine::World& _world;
    bool _realtime;
    ui::HeadlessDriver _driver;
    int _failures = 0;
    double _nextFrameWall = -1;
};

// The client's main: options, boot, commands; the exit code.
int RunClient(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
              std::ostream& err);

}  // namespace gorvane::app
