/*
 * Runs the client from text commands, frame by frame. RunClient parses the options, builds and
 * boots the world, then feeds the script and after it standard input to FrontEnd::Run, which reads
 * a line, echoes it if asked, executes it and prints the result. ExecuteLine sends the front end's
 * own verbs to their handlers and the rest to the headless driver; both advance the game through
 * RunFrame, so waits are counted in frames. A failed command adds to _failures and the run goes
 * on; in strict mode that count decides the exit status.
 */
#include "app/FrontEnd.h"

#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <streambuf>
#include <system_error>
#include <thread>

#include "Audio/AudioSystem.h"
#include "Developers/DeveloperScenes.h"
#include "Gameplay/Battle/BattleEnvironmentSystem.h"
#include "Gameplay/Monsters/Monster.h"
#include "Gameplay/Monsters/MonsterSpawnSystem.h"
#include "Platform/Device/AtomicFile.h"
#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/Render2D/Animator.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Text/Parse.h"
#include "Platform/UI/HeadlessCommandParser.h"
#include "Platform/UI/InputField.h"
#include "Platform/UI/Selectable.h"
#include "Platform/UI/Utf16.h"
#include "Server/Battle/BattleServer.h"
#include "Server/DefaultEmbeddedServer.h"
#include "UI/Battle/BattleScene.h"
#include "UI/Core/UISystem.h"
#include "UI/Loading/LoadingScreen.h"
#include "app/ClientApp.h"
#include "app/FaultCommands.h"
#include "app/NetworkServer.h"
#include "app/ScreenDataFiles.h"
#include "app/StoreCommands.h"
#include "app/WalletStandInRun.h"
#include "core/UI/ILoadingService.h"
#include "core/Utility/ObjectExtensions.h"

namespace gorvane::app {

namespace {

// Reads a file descriptor (closed with it) for a std::istream; a read error throws, which the
// reader reports.
class FileReader final : public std::streambuf {
public:
    // Takes ownership of the descriptor: it must be open, and nothing else may close it.
    explicit FileReader(int fd) : _fd(fd) {}
    ~FileReader() override { ::close(_fd); }
    // A copy would close the same descriptor a second time.
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

protected:
    // Called when the buffer is used up. Each refill overwrites it from the start, so a character
    // cannot be put back across a refill.
    int_type underflow() override {
        for (;;) {
            const ssize_t got = ::read(_fd, _buffer, sizeof _buffer);
            if (got > 0) {
                // A short read is normal: only the bytes that arrived become readable, and the
                // next call asks for more.
                setg(_buffer, _buffer, _buffer + got);
                return traits_type::to_int_type(_buffer[0]);
            }
            if (got == 0)
                return traits_type::eof();
            // A signal that interrupts the read is not a failure, so the loop reads again.
            if (errno != EINTR)
                throw std::system_error(errno, std::generic_category(), "read");
        }
    }

private:
    int _fd;
    char _buffer[16384];
};

ui::HeadlessResult Ok(std::string text) {
    return {true, "ok: " + std::move(text)};
}
// ExecuteLine relies on this exact seven-character prefix when it adds a line number.
ui::HeadlessResult Error(std::string text) {
    return {false, "error: " + std::move(text)};
}

// Gives "none" for a missing or destroyed screen and for one without a scene, so callers can
// compare the name without null checks.
std::string SceneOf(const std::shared_ptr<IUIScreen>& screen) {
    if (ObjectExtensions::IsNullOrDestroyed(screen))
        return "none";
    auto scene = screen->Scene();
    return scene ? scene->name() : "none";
}

// The alternatives of "a|b|c", in order.
std::vector<std::string> Alternatives(const std::string& paths) {
    std::vector<std::string> parts;
    // Each pass cuts the piece between start and the next bar, and the push after the loop adds
    // the last one. "a||b" gives an empty middle piece; text without a bar gives itself as the
    // only piece.
    std::size_t start = 0;
    for (std::size_t bar; (bar = paths.find('|', start)) != std::string::npos; start = bar + 1)
        parts.push_back(paths.substr(start, bar - start));
    parts.push_back(paths.substr(start));
    return parts;
}

// A destroyed overlay can still be registered as the service. It becomes null here, so callers
// need only one test.
std::shared_ptr<ILoadingService> LiveOverlay() {
    auto overlay = services::GetService<ILoadingService>();
    return ObjectExtensions::IsNullOrDestroyed(overlay) ? nullptr : overlay;
}

}  // namespace

// Printed for --help and after a bad option. An option added to ParseFrontEndOptions needs its
// line here too.
std::string FrontEndUsage() {
    return "usage: gorvane [--script FILE] [--interactive] [--realtime] [--strict] "
           "[--wallet-stand-in] [--development] [--server ADDRESS] [--seed N] [--help]\n"
           "  --script FILE   run the commands of FILE, then exit\n"
           "  --interactive   read commands from standard input (after the script, if any)\n"
           "  --realtime      pace frames to real time (1/60 s each)\n"
           "  --strict        exit with status 1 when any command failed\n"
           "  --wallet-stand-in  run the wallet client against a loopback stand-in of its service\n"
           "  --development   a development run: the server selector and the developer test "
           "scenes\n"
           "  --server ADDRESS  play on a running game server (local, HOST:PORT or PORT) instead "
           "of\n"
           "                  the embedded one; frames are paced to real time\n"
           "  --seed N        every battle on the embedded server from seed N (the same battle\n"
           "                  from the same clicks); without it each battle is random\n"
           "  --help          show this text\n";
}

// Stops at the first bad argument, sets `error` and returns nothing. An option given twice keeps
// its last value, and --help does not end the parse, so a bad option after it is still reported.
std::optional<FrontEndOptions> ParseFrontEndOptions(const std::vector<std::string>& arguments,
                                                    std::string& error) {
    FrontEndOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--script") {
            if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
                error = "--script needs a file";
                return std::nullopt;
            }
            options.script = arguments[++i];
        } else if (argument == "--interactive") {
            options.interactive = true;
        } else if (argument == "--realtime") {
            options.realtime = true;
        } else if (argument == "--strict") {
            options.strict = true;
        } else if (argument == "--wallet-stand-in") {
            options.walletStandIn = true;
        } else if (argument == "--development") {
            options.development = true;
        } else if (argument == "--server") {
            if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
                error = "--server needs an address";
                return std::nullopt;
            }
            options.server = arguments[++i];
            options.realtime = true;  // the network answers in real time
        } else if (argument == "--seed") {
            // When --seed is the last argument the value is empty text, which goes through the
            // same check as a badly written number.
            const std::string value = i + 1 < arguments.size() ? arguments[++i] : "";
            const auto seed = text::TryParseInt64(value);
            // Parsed as a signed number and refused when negative, so the cast to unsigned below
            // keeps the value; the largest seed is the largest signed 64-bit number.
            if (!seed || *seed < 0) {
                error = "--seed needs a whole number, not '" + value + "'";
                return std::nullopt;
            }
            options.seed = static_cast<std::uint64_t>(*seed);
        } else if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else {
            error = "unknown option '" + argument + "'";
            return std::nullopt;
        }
    }
    // Tested after the loop because the options may come in any order. Help needs neither input.
    if (!options.help && options.script.empty() && !options.interactive) {
        error = "nothing to run: give --script FILE or --interactive";
        return std::nullopt;
    }
    return options;
}

// The driver advances the game through RunFrame, so its commands get the same server wait and
// pacing as the waits in this class. The callbacks capture `this`, so the object must stay where
// it was built.
FrontEnd::FrontEnd(engine::World& world, bool realtime)
    : _world(world),
      _realtime(realtime),
      _driver([this](float delta) { RunFrame(delta); }, kFrameStep) {
    _driver.AddStateSection("screens", [this] { return ScreenState(); });
    _driver.AddStateSection("monsters", [] { return MonsterState(); });
    _driver.AddStateSection("arena", [] { return ArenaState(); });
    TakeScreenDataProblems();  // only this client's loads are reported
}

void FrontEnd::Boot() {
    app::Boot(_world.engine());
}

void FrontEnd::RunFrame(float delta) {
    // What the embedded game server's socket threads have sent reaches this frame, so a run of
    // commands takes the same frames every time (a server not yet created has sent nothing).
    if (!UsesNetworkServer())
        if (auto server = CreatedDefaultEmbeddedServer())
            server->WaitForDelivery();
    _world.Frame(delta);
    // Without pacing, frames run as fast as the machine allows, while the game still sees `delta`
    // seconds pass in each.
    if (!_realtime)
        return;
    using Clock = std::chrono::steady_clock;
    const double now = std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
    // A negative value means that no frame has been paced yet. More than a second behind, the
    // schedule restarts at the present instead of rushing through the backlog: at time 100.0 a
    // deadline of 98.0 becomes 100.0, while 99.5 is kept and caught up.
    if (_nextFrameWall < 0 || _nextFrameWall < now - 1.0)
        _nextFrameWall = now;
    // Counted from the previous deadline, not from the present, so small delays in single frames
    // do not add up. A deadline already past makes the sleep return at once.
    _nextFrameWall += delta;
    std::this_thread::sleep_until(Clock::time_point(std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(_nextFrameWall))));
}

// Looks for the arena through the engine, the battle scene and its root object. A step that finds
// nothing gives a section without lines, which is the normal answer outside a battle.
std::vector<std::string> FrontEnd::ArenaState() {
    engine::Engine* engine = engine::Engine::Current();
    auto scene = engine ? engine->scenes().GetSceneByName(kBattleScene) : nullptr;
    engine::GameObject* root = scene ? scene->FindRoot("BattleScreen") : nullptr;
    auto arena = root ? root->GetComponentInChildren<BattleEnvironmentSystem>() : nullptr;
    if (!arena || arena->IsDestroyed())
        return {};
    const auto& image = arena->BackgroundImage();
    const auto& music = arena->BackgroundMusic();
    std::vector<std::string> lines{
        "background=" + (image ? image->name() : std::string("none")) +
        " music=" + (music && music->AudioClip() ? music->AudioClip()->name() : "none")};
    // What the audio service has played of the arena's sounds.
    auto audio = std::dynamic_pointer_cast<AudioSystem>(services::GetService<IAudioService>());
    // The begin-battle sound is put in front of the music when the arena has settings. Either
    // entry may be null, which the loop below skips.
    std::vector<std::shared_ptr<AudioData>> sounds{music};
    if (arena->_settings)
        sounds.insert(sounds.begin(), arena->_settings->_beginBattleAudioData);
    for (const auto& sound : sounds) {
        if (!sound || !sound->AudioClip())
            continue;
        const std::string& clip = sound->AudioClip()->name();
        // A source that exists but is silent counts as "played". No source for the clip, or an
        // audio service that is not an AudioSystem, counts as "not played".
        auto source = audio ? audio->SourceOf(clip) : nullptr;
        lines.push_back("sound " + clip + ": " +
                        (!source               ? "not played"
                         : source->isPlaying() ? "playing"
                                               : "played"));
    }
    return lines;
}

std::vector<std::string> FrontEnd::MonsterState() {
    std::vector<std::string> lines;
    // The list is read through the concrete MonsterSpawnSystem, so a different implementation of
    // the service is reported like a missing one.
    auto spawn =
        std::dynamic_pointer_cast<MonsterSpawnSystem>(services::GetService<IMonsterSpawnService>());
    if (!spawn)
        return {"no spawn service"};
    for (const auto& spawned : spawn->Monsters()) {
        auto monster = std::dynamic_pointer_cast<Monster>(spawned);
        // Entries that are destroyed or have no game object are skipped before their position and
        // transform are read.
        if (!monster || monster->IsDestroyed() || !monster->gameObject())
            continue;
        const engine::Vector3 p = monster->Position();
        // A half turn about the y axis means left, whichever way it was reached: -180, 180 and 540
        // all reduce to a size of 180. The comparison is exact, so an angle partway through a turn
        // reads as right.
        const bool facingLeft =
            std::fabs(std::fmod(monster->transform().localEulerAngles.y, 360.0f)) == 180.0f;
        std::string state = "none";
        if (auto animator = monster->GetComponent<render2d::Animator>()) {
            const auto info = animator->GetCurrentAnimatorStateInfo(0);
            if (!info.name.empty())
                state = info.name;
            if (!animator->enabled())
                state += " (animator off)";
        }
        // The off-screen picture monster (dressed as each monster it photographs) is marked so
        // that it does not read as a second copy of the monster on show.
        lines.push_back(fmt::format(
            "monster {}{}: position=({:g}, {:g}, {:g}) facing={} state={} visible={}",
            monster->Id().empty() ? "(empty)" : monster->Id(),
            spawn->IsPictureMonster(spawned) ? " (picture)" : "", p.x, p.y, p.z,
            facingLeft ? "left" : "right", state, monster->gameObject()->activeInHierarchy()));
    }
    // Tells an empty list apart from a missing spawn service, which has its own line above.
    if (lines.empty())
        lines.push_back("none");
    return lines;
}

std::vector<std::string> FrontEnd::ScreenState() const {
    std::vector<std::string> lines;
    auto ui = services::GetService<IUIService>();
    if (!ui) {
        lines.push_back("no screen manager");
        return lines;
    }
    lines.push_back("active: " + SceneOf(ui->ActiveScreen()));
    // Entries keep the order of the service's history, each followed by its flags, as in "Pregame,
    // Loading (additive)".
    std::string history;
    for (const auto& entry : ui->History()) {
        if (!history.empty())
            history += ", ";
        history += SceneOf(entry.Screen);
        if (entry.Spec.IsAdditive && entry.Spec.IsPersistent)
            history += " (additive, persistent)";
        else if (entry.Spec.IsAdditive)
            history += " (additive)";
        else if (entry.Spec.IsPersistent)
            history += " (persistent)";
    }
    lines.push_back("history: " + (history.empty() ? std::string("empty") : history));
    if (auto overlay = LiveOverlay()) {
        std::string line = "overlay: ";
        // The loading type and the alpha are read from LoadingScreen; another kind of overlay
        // shows just its loading flag.
        if (auto screen = std::dynamic_pointer_cast<LoadingScreen>(overlay)) {
            line += ToString(screen->CurrentLoadingType());
            line += fmt::format(" loading={}", overlay->IsLoading());
            if (screen->CanvasGroup())
                line += fmt::format(" alpha={:g}", screen->CanvasGroup()->alpha());
        } else {
            line += fmt::format("loading={}", overlay->IsLoading());
        }
        lines.push_back(line);
    } else {
        lines.push_back("overlay: none");
    }
    return lines;
}

// Runs frames until the condition holds or the limit is used up. An empty `limit` means the
// default wait. `what` opens the result text in both cases, so the output tells which wait it was.
ui::HeadlessResult FrontEnd::WaitUntil(const std::string& what, const std::string& limit,
                                       const std::function<bool()>& condition) {
    int maxFrames = static_cast<int>(std::ceil(kDefaultWaitLimit / kFrameStep));
    if (!limit.empty()) {
        // The limit is parsed as the argument of a "wait" command, so both accept the same forms
        // of frames and seconds.
        auto parsed = ui::HeadlessCommandParser::Parse("wait " + limit);
        if (!parsed.ok() || !parsed.command)
            return Error(what + ": bad limit '" + limit + "'");
        // Seconds are rounded up to whole frames: at 60 frames a second, 0.51s is 30.6 and becomes
        // 31. The small subtraction keeps a quotient that rounding left a hair above 30 from
        // becoming 31.
        maxFrames = parsed.command->kind == ui::HeadlessCommand::Kind::WaitFrames
                        ? parsed.command->frames
                        : static_cast<int>(std::ceil(parsed.command->seconds / kFrameStep - 1e-6));
    }
    try {
        for (int frames = 0;; ++frames) {
            // Tested before a frame is run, so a condition that already holds costs no frames, and
            // a limit of 0 still tests once. With a limit of 5 there are up to six tests and five
            // frames.
            if (condition())
                return Ok(fmt::format("{} after {} frames", what, frames));
            if (frames >= maxFrames)
                break;
            RunFrame(kFrameStep);
        }
    } catch (const std::exception& e) {
        // An exception from a frame or from the condition ends this command as a failure; the
        // caller can go on with the next line.
        return Error(what + ": " + e.what());
    }
    return Error(fmt::format("{}: not reached within {} frames", what, maxFrames));
}

ui::HeadlessResult FrontEnd::WaitScreen(const std::vector<std::string>& words) {
    if (words.size() < 2 || words.size() > 3)
        return Error("wait-screen: expected <scene> [<frames>|<seconds>s]");
    const std::string scene = words[1];
    // The service and its active screen are looked up anew at each test, since a frame may change
    // either.
    return WaitUntil("wait-screen '" + scene + "'", words.size() == 3 ? words[2] : "", [scene] {
        auto ui = services::GetService<IUIService>();
        return ui && SceneOf(ui->ActiveScreen()) == scene;
    });
}

ui::HeadlessResult FrontEnd::WaitOverlay(const std::vector<std::string>& words) {
    if (words.size() < 2 || words.size() > 3 || (words[1] != "showing" && words[1] != "gone"))
        return Error("wait-overlay: expected showing|gone [<frames>|<seconds>s]");
    const bool showing = words[1] == "showing";
    // "gone" waits until there is no live overlay at all. One that has stopped loading but still
    // exists satisfies neither word.
    return WaitUntil("wait-overlay " + words[1], words.size() == 3 ? words[2] : "", [showing] {
        auto overlay = LiveOverlay();
        return showing ? overlay && overlay->IsLoading() : !overlay;
    });
}

// True only for an object that is found, active in its hierarchy, has a Selectable that accepts
// input and has no shield in front of it. Nothing is clicked here, so it can be asked in every
// frame of a wait.
bool FrontEnd::TakesClick(const std::string& path) const {
    std::string error;
    engine::GameObject* object = _driver.Find(path, error);
    if (!object || object->IsDestroyed() || !object->activeInHierarchy())
        return false;
    auto selectable = object->GetComponent<ui::Selectable>();
    return selectable && selectable->AcceptsInput() && ui::ShieldBlocker(*object).empty();
}

// The order of `paths` is the order of preference. Being active is enough here; whether the object
// takes input is TakesClick's question. An empty result means none is shown.
std::string FrontEnd::FirstShown(const std::vector<std::string>& paths) const {
    for (const auto& path : paths) {
        // The reason for a failed lookup is dropped, since not being there yet is an expected
        // answer.
        std::string error;
        engine::GameObject* object = path.empty() ? nullptr : _driver.Find(path, error);
        if (object && !object->IsDestroyed() && object->activeInHierarchy())
            return path;
    }
    return {};
}

ui::HeadlessResult FrontEnd::WaitShown(const std::vector<std::string>& words) {
    if (words.size() < 2 || words.size() > 3)
        return Error("wait-shown: expected <path> [<frames>|<seconds>s]");
    const std::string path = words[1];
    return WaitUntil("wait-shown '" + path + "'", words.size() == 3 ? words[2] : "", [&] {
        if (FirstShown({path}).empty())
            return false;
        std::string error;
        // No frame runs between the two lookups, so this finds the object that FirstShown has just
        // seen.
        engine::GameObject* object = _driver.Find(path, error);
        auto selectable = object ? object->GetComponent<ui::Selectable>() : nullptr;
        // An object without a Selectable, such as a label, is ready once it shows. A control must
        // also accept input and be free of a shield, so that a click right after the wait can
        // land.
        return !selectable || (selectable->AcceptsInput() && ui::ShieldBlocker(*object).empty());
    });
}

// Handles a drag whose source lists alternatives; ExecuteLine leaves a drag with one plain source
// to the driver. The target is a single path and is not waited for here.
ui::HeadlessResult FrontEnd::DragFirstShown(const std::vector<std::string>& words) {
    if (words.size() != 3)
        return Error("drag: expected <from> <to>");
    const std::vector<std::string> sources = Alternatives(words[1]);
    auto shown = WaitUntil("drag", "", [&] { return !FirstShown(sources).empty(); });
    if (!shown.ok)
        return Error("drag: none of '" + words[1] + "' showed");
    // Cannot be empty: the wait ended with this same test true and no frame has run since.
    const std::string from = FirstShown(sources);
    // Both paths are quoted again because splitting the line removed their quotes, and a path may
    // contain spaces. Going to the driver directly, not to this class's ExecuteLine, keeps a
    // failure from being counted twice.
    return _driver.ExecuteLine("drag " + ui::HeadlessCommandParser::Quote(from) + " " +
                               ui::HeadlessCommandParser::Quote(words[2]));
}

// Plays turns until the wanted scene is the active screen: wait for an action button, click it,
// click a target if one takes a click, then wait for the buttons to turn off. The actions are
// tried in the order given, so the first one ready wins.
ui::HeadlessResult FrontEnd::PlayUntil(const std::vector<std::string>& words) {
    if (words.size() < 4 || words.size() > 5)
        return Error("play-until: expected <scene> <action> <targets> [<turns>]");
    const std::string scene = words[1];
    const std::vector<std::string> actions = Alternatives(words[2]);
    const std::string targets = words[3];
    int turns = kDefaultTurnLimit;
    if (words.size() == 5) {
        const auto parsed = text::TryParseInt(words[4]);
        if (!parsed || *parsed < 1)
            return Error("play-until: bad turn limit '" + words[4] + "'");
        turns = *parsed;
    }
    const auto reached = [scene] {
        auto ui = services::GetService<IUIService>();
        return ui && SceneOf(ui->ActiveScreen()) == scene;
    };
    // The first of the actions that takes a click now, if any.
    const auto ready = [&] {
        for (const auto& action : actions)
            if (TakesClick(action))
                return action;
        return std::string();
    };
    // The limit applies to each wait separately, not to the whole play.
    const int maxFrames = static_cast<int>(std::ceil(kDefaultWaitLimit / kFrameStep));
    try {
        for (int turn = 0;; ++turn) {
            // The player's turn, or the end.
            int frames = 0;
            std::string action;
            // The scene is tested first, so at the end of the play no button is looked for and
            // `action` stays empty. Otherwise the loop ends with the path to click.
            while (!reached() && (action = ready()).empty()) {
                if (++frames > maxFrames)
                    return Error(
                        fmt::format("play-until '{}': turn {} did not come within {} frames", scene,
                                    turn + 1, maxFrames));
                RunFrame(kFrameStep);
            }
            // Comes before the turn limit, so reaching the scene with the last permitted turn is a
            // success. With a limit of 3, three actions are clicked and the fourth pass can only
            // succeed or give up.
            if (reached())
                return Ok(fmt::format("play-until '{}' after {} turns", scene, turn));
            if (turn >= turns)
                return Error(
                    fmt::format("play-until '{}': not reached within {} turns", scene, turns));
            if (auto clicked = _driver.Click(action); !clicked.ok)
                return clicked;
            // The first target that takes a click; none when the action chose its own.
            // "<parent>/<prefix>*" picks among the children whose names start with the prefix.
            std::string parentPath = targets;
            std::string prefix;
            // "Arena/Enemies/Slot*" splits into the parent "Arena/Enemies" and the prefix "Slot";
            // pop_back removes the star.
            if (!targets.empty() && targets.back() == '*') {
                const auto slash = targets.rfind('/');
                parentPath = slash == std::string::npos ? std::string() : targets.substr(0, slash);
                prefix = targets.substr(slash == std::string::npos ? 0 : slash + 1);
                prefix.pop_back();
            }
            std::string error;
            if (prefix.empty() && parentPath == targets) {
                // One named target.
                if (!targets.empty() && TakesClick(targets))
                    if (auto clicked = _driver.Click(targets); !clicked.ok)
                        return clicked;
            } else if (engine::GameObject* parent = _driver.Find(parentPath, error)) {
                for (const auto& child : parent->children()) {
                    // Compares at position 0 only, which makes it a starts-with test; an empty
                    // prefix accepts each child.
                    if (child->name().rfind(prefix, 0) != 0)
                        continue;
                    const std::string path = parentPath + "/" + child->name();
                    if (!TakesClick(path))
                        continue;
                    if (auto clicked = _driver.Click(path); !clicked.ok)
                        return clicked;
                    // One target per action, so the loop ends with the first click.
                    break;
                }
            }
            // The action is sent: the buttons turn off until the next turn.
            for (int wait = 0; wait < maxFrames && !reached() && !ready().empty(); ++wait)
                RunFrame(kFrameStep);
        }
    } catch (const std::exception& e) {
        return Error("play-until '" + scene + "': " + e.what());
    }
}

// A plain key is a tap of two frames, one with the key down and one after its release. "down"
// leaves it held for the commands that follow, until "up" releases it.
ui::HeadlessResult FrontEnd::Key(const std::vector<std::string>& words) {
    const bool hold = words.size() == 3 && words[2] == "down";
    const bool lift = words.size() == 3 && words[2] == "up";
    if (words.size() < 2 || words.size() > 3 || (words.size() == 3 && !hold && !lift))
        return Error("key: expected <name> [down|up]");
    const std::optional<engine::KeyCode> key = engine::KeyCodeFromName(words[1]);
    if (!key)
        return Error("key: unknown key '" + words[1] + "'");
    engine::Keyboard& keyboard = _world.engine().keyboard();
    // Replies use the engine's name for the key, which need not be spelled as in the command.
    const std::string name(engine::KeyName(*key));
    try {
        if (!lift) {
            // The frame after each change lets the game see the key in that state; pressing and
            // releasing within one frame would leave no frame with the key down.
            keyboard.Press(*key);
            RunFrame(kFrameStep);
        }
        if (!hold) {
            keyboard.Release(*key);
            RunFrame(kFrameStep);
        }
    } catch (const std::exception& e) {
        return Error("key " + name + ": " + e.what());
    }
    return Ok(hold ? "key " + name + " down" : lift ? "key " + name + " up" : "key " + name);
}

// Without a name it lists the developer scenes; with one it loads that scene and returns once the
// load is done.
ui::HeadlessResult FrontEnd::DevScene(const std::vector<std::string>& words) {
    engine::Engine& engine = _world.engine();
    if (!engine.application().isEditor)
        return Error("dev-scene: the developer scenes are only in a development run");
    if (words.size() == 1) {
        std::string names;
        for (const auto& scene : developers::DeveloperScenes())
            names += (names.empty() ? "" : ", ") + std::string(scene.name);
        return Ok("developer scenes: " + names);
    }
    if (words.size() != 2)
        return Error("dev-scene: expected [<name>]");
    const std::string& name = words[1];
    // The name must be in the developer table and also registered with this engine, so ordinary
    // game scenes cannot be loaded by this command.
    if (!developers::IsDeveloperScene(name) || !engine.scenes().IsRegistered(name))
        return Error("dev-scene: no developer scene '" + name + "'");
    std::shared_ptr<engine::AsyncOperation> load = engine.scenes().LoadSceneAsync(name);
    // Loading goes on while frames run, so the wait drives it. The lambda holds its own reference
    // to the operation.
    auto loaded = WaitUntil("dev-scene " + name, "", [load] { return load->isDone(); });
    if (!loaded.ok)
        return loaded;
    RunFrame(kFrameStep);  // the scene's components start
    return Ok("dev-scene " + name + " loaded");
}

// Runs one command and counts it in _failures if it fails. A line number above 0 appears in the
// error text.
ui::HeadlessResult FrontEnd::ExecuteLine(std::string_view line, int lineNumber) {
    std::vector<std::string> words;
    std::string error;
    const bool split = ui::HeadlessCommandParser::Split(line, words, error);
    // A line that cannot be split gets an empty verb and so goes to the driver, which parses the
    // raw line itself and reports the problem.
    const std::string verb = split && !words.empty() ? words[0] : std::string();
    const bool dragAlternatives =
        verb == "drag" && words.size() > 1 && words[1].find('|') != std::string::npos;
    // The verbs handled in this class must appear both here and in the chain below. One that is
    // added only here would fall through to the chain's last branch and run as wait-overlay.
    if (verb != "wait-screen" && verb != "wait-overlay" && verb != "fault" && verb != "key" &&
        verb != "dev-scene" && verb != "play-until" && verb != "wait-shown" && verb != "store" &&
        !dragAlternatives) {
        ui::HeadlessResult result = _driver.ExecuteLine(line, lineNumber);
        if (!result.ok)
            ++_failures;
        return result;
    }
    ui::HeadlessResult result = verb == "fault"         ? RunFaultCommand(words)
                                : verb == "store"       ? RunStoreCommand(words)
                                : verb == "key"         ? Key(words)
                                : verb == "dev-scene"   ? DevScene(words)
                                : verb == "wait-screen" ? WaitScreen(words)
                                : verb == "play-until"  ? PlayUntil(words)
                                : dragAlternatives      ? DragFirstShown(words)
                                : verb == "wait-shown"  ? WaitShown(words)
                                                        : WaitOverlay(words);
    if (!result.ok) {
        ++_failures;
        if (lineNumber > 0)
            result.output = fmt::format("error: line {}: {}", lineNumber, result.output.substr(7));
    }
    return result;
}

// Gives the text to print before a command runs. Only a type command aimed at a password field is
// altered; others come back as written.
std::string FrontEnd::EchoOf(std::string_view command) const {
    const auto parsed = ui::HeadlessCommandParser::Parse(command);
    if (!parsed.ok() || !parsed.command || parsed.command->kind != ui::HeadlessCommand::Kind::Type)
        return std::string(command);
    std::string error;
    engine::GameObject* object = _driver.Find(parsed.command->path, error);
    auto field = object ? object->GetComponent<ui::InputField>() : nullptr;
    if (!field || !field->isPassword())
        return std::string(command);
    // What goes into a password field is shown as the field shows it.
    return "type " + ui::HeadlessCommandParser::Quote(parsed.command->path) + " " +
           ui::HeadlessCommandParser::Quote(
               std::string(ui::utf16::Decode(parsed.command->text).size(), '*'));
}

// Each problem counts as a failed command, so broken data also fails a strict run. The problems
// are taken from the list, not just read.
void FrontEnd::ReportBrokenAssets(std::ostream& out) {
    for (const std::string& problem : TakeScreenDataProblems()) {
        ++_failures;
        out << "error: " << problem << '\n';
    }
}

// Returns nothing at the normal end of input, or the reason why reading had to stop. Failed
// commands do not stop it.
std::optional<std::string> FrontEnd::Run(std::istream& in, std::ostream& out, bool echo) {
    // Problems from booting are printed before the first command, so they are not taken for its
    // result.
    ReportBrokenAssets(out);
    std::string line;
    for (int number = 1;; ++number) {
        const LineRead read = ReadCommandLine(in, line);
        if (read == LineRead::End)
            return std::nullopt;
        if (read != LineRead::Line) {
            ++_failures;
            const std::string problem =
                read == LineRead::TooLong
                    ? fmt::format("line {} is longer than {} bytes; reading stops there", number,
                                  kMaxLineBytes)
                    : fmt::format("reading failed after line {}", number - 1);
            out << "error: " << problem << '\n';
            out.flush();
            return problem;
        }
        // Lets input with Windows line ends run as well: the reader stops at '\n' and leaves the
        // '\r' on the line.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto first = line.find_first_not_of(" \t");
        // Blank lines and lines starting with # are not echoed, but they still go to ExecuteLine
        // and keep the numbering right.
        const bool command = first != std::string::npos && line[first] != '#';
        if (echo && command)
            out << "> " << EchoOf(std::string_view(line).substr(first)) << '\n';
        const ui::HeadlessResult result = ExecuteLine(line, number);
        if (!result.output.empty()) {
            out << result.output;
            if (result.output.back() != '\n')
                out << '\n';
        }
        ReportBrokenAssets(out);
        // Flushed after each line, so a program on the other end of a pipe can read the answer
        // before it sends the next command.
        out.flush();
    }
}

// Reads up to the next '\n', which is consumed but not stored. Unlike std::getline it limits the
// length and tells a failed read from the end of input.
FrontEnd::LineRead FrontEnd::ReadCommandLine(std::istream& in, std::string& line) {
    line.clear();
    // Reading from the buffer directly lets FileReader's exception arrive in the catch below; the
    // stream's own read functions would catch it and only set a flag.
    std::streambuf* buffer = in.rdbuf();
    if (!buffer || !in.good())
        return in.bad() ? LineRead::Failed : LineRead::End;
    try {
        for (;;) {
            const auto c = buffer->sbumpc();
            if (c == std::char_traits<char>::eof()) {
                in.setstate(std::ios::eofbit);
                // A last line without '\n' is still delivered. The end flag set above makes the
                // following call return End.
                return line.empty() ? LineRead::End : LineRead::Line;
            }
            if (c == '\n')
                return LineRead::Line;
            // Tested before the character is stored, so a line of exactly kMaxLineBytes passes
            // when '\n' or the end of input follows it.
            if (line.size() >= kMaxLineBytes)
                return LineRead::TooLong;
            line.push_back(std::char_traits<char>::to_char_type(c));
        }
    } catch (const std::exception&) {
        in.setstate(std::ios::badbit);
        return LineRead::Failed;
    }
}

// Exit status: 2 for bad options, a script that cannot be opened or a refused server; 1 for a
// failed boot, input that could not be read on, or failed commands in a strict run; otherwise 0.
int RunClient(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
              std::ostream& err) {
    std::string error;
    auto options = ParseFrontEndOptions(arguments, error);
    if (!options) {
        err << "gorvane: " << error << '\n' << FrontEndUsage();
        return 2;
    }
    if (options->help) {
        out << FrontEndUsage();
        return 0;
    }
    std::unique_ptr<FileReader> scriptFile;
    if (!options->script.empty()) {
        // Only a regular file is a script: a folder reads nothing, a FIFO would wait for a
        // writer and a device may never end. Opening never blocks.
        std::error_code error;
        const int fd = device::OpenRegularFile(options->script, error);
        // The script is opened before the world is built, so a wrong path ends the run without
        // booting the client.
        if (fd < 0) {
            err << "gorvane: cannot read script '" << options->script << "': "
                << (error == std::errc::invalid_argument || error == std::errc::is_a_directory
                        ? std::string("not a regular file")
                        : error.message())
                << '\n';
            return 2;
        }
        scriptFile = std::make_unique<FileReader>(fd);
    }
    // Declared after the buffer it reads from, so it is destroyed first. Without a script the
    // buffer is null and the stream is never read.
    std::istream script(scriptFile.get());

    // Outlives the world: the wallet client's requests end before the stand-in stops.
    WalletStandInRun walletStandIn;
    engine::World world;
    FrontEnd frontEnd(world, options->realtime);
    // Must be set before Boot, which reads this flag to decide whether to register the developer
    // scenes.
    world.engine().application().isEditor = options->development;
    try {
        frontEnd.Boot();
    } catch (const std::exception& e) {
        err << "gorvane: the client did not boot: " << e.what() << '\n';
        return 1;
    }
    // Comes after Boot, because Boot makes the embedded server the default transport and would
    // otherwise replace the choice made here.
    if (!options->server.empty() && !UseNetworkServer(options->server, error)) {
        err << "gorvane: " << error << '\n';
        return 2;
    }
    // Set before the first command runs, so the seed is in place for the first battle.
    if (options->seed)
        if (auto battles = DefaultBattleServer())
            battles->SetSeed(*options->seed);
    if (options->walletStandIn)
        walletStandIn.Start();
    if (scriptFile) {
        // Script lines are echoed so the output shows which command each answer belongs to. If
        // reading the script breaks off, the interactive part does not start.
        if (auto problem = frontEnd.Run(script, out, true)) {
            err << "gorvane: script '" << options->script << "': " << *problem << '\n';
            return 1;
        }
    }
    if (options->interactive) {
        // No echo here. This run uses the same FrontEnd, so it continues from the state the script
        // left and adds to the same failure count.
        if (auto problem = frontEnd.Run(in, out, false)) {
            err << "gorvane: standard input: " << *problem << '\n';
            return 1;
        }
    }
    return options->strict && frontEnd.failures() > 0 ? 1 : 0;
}

}  // namespace gorvane::app
