/*
 * Carries out one fault command by changing the embedded game server, its battle server or the
 * device, and answers with a line of text. RunFaultCommand picks a branch by the second word,
 * checks the arguments before it changes anything, and reports through Ok or Error. The server's
 * faults are read as a block, edited and written back, so setting one keeps the others. The clock
 * offset belongs to the running world and is shared with the clock function handed to the server.
 */
#include "app/FaultCommands.h"

#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>

#include "Backend/Services/IAuthenticationService.h"
#include "Platform/Context/WorldContext.h"
#include "Platform/Device/Device.h"
#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/GameServer/Session.h"
#include "Platform/Services/ServiceLocator.h"
#include "Server/Battle/BattleServer.h"
#include "Server/DefaultEmbeddedServer.h"

namespace gorvane::app {

namespace {

ui::HeadlessResult Ok(std::string text) {
    return {true, "ok: " + std::move(text)};
}
ui::HeadlessResult Error(std::string text) {
    return {false, "error: fault: " + std::move(text)};
}

// The world's server clock: how far it runs ahead of the real time, in milliseconds, and
// whether the world's server reads it yet.
struct OffsetClock {
    // Shared with the clock function the server holds, so it stays valid as long as that function
    // does; atomic, so a read on another thread can meet a change from a command.
    std::shared_ptr<std::atomic<std::int64_t>> offset =
        std::make_shared<std::atomic<std::int64_t>>(0);
    bool installed = false;
};
// Kept in the running world's context, so a new world starts with offset 0 and no clock installed.
OffsetClock& Clock() {
    return context::WorldContext::Running().GetOrEmplace<OffsetClock>();
}
std::shared_ptr<std::atomic<std::int64_t>> ClockOffset() {
    return Clock().offset;
}

void InstallOffsetClock(gameserver::embedded::EmbeddedServer& server) {
    OffsetClock& clock = Clock();
    // One installation is enough, since the installed function loads the offset afresh at each
    // call.
    if (clock.installed)
        return;
    clock.installed = true;
    auto offset = clock.offset;
    server.SetClock([offset] {
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        // With an offset of 90000 the server reads a time 90 seconds ahead. With 0 it reads the
        // real time, so "clear" can leave this function in place.
        return now + offset->load();
    });
}

std::string Describe(gameserver::embedded::EmbeddedServer& server) {
    const auto faults = server.Faults();
    auto battles = DefaultBattleServer();
    // The offset is cut to whole seconds, so 1500 ms shows as 1s. Pings count as on when there is
    // no battle server.
    return fmt::format(
        "unreachable={} hang-connect={} delay={} pings={} internet={} clock-offset={}s",
        faults.Unreachable ? "on" : "off", faults.HangSocketConnect ? "on" : "off",
        faults.AnswerDelayFrames, battles && !battles->PingsEnabled() ? "off" : "on",
        device::IsInternetReachable() ? "on" : "off", ClockOffset()->load() / 1000);
}

// Takes exactly three words and leaves `on` untouched when it returns false.
bool ReadSwitch(const std::vector<std::string>& words, bool& on) {
    if (words.size() != 3 || (words[2] != "on" && words[2] != "off"))
        return false;
    on = words[2] == "on";
    return true;
}

}  // namespace

ui::HeadlessResult RunFaultCommand(const std::vector<std::string>& words) {
    auto server = DefaultEmbeddedServer();
    if (!server)
        return Error("there is no embedded game server");
    if (words.size() == 1)
        return Ok(Describe(*server));
    const std::string& what = words[1];
    auto faults = server->Faults();
    bool on = false;

    if (what == "unreachable" || what == "hang-connect") {
        if (!ReadSwitch(words, on))
            return Error("expected '" + what + " on|off'");
        (what == "unreachable" ? faults.Unreachable : faults.HangSocketConnect) = on;
        server->SetFaults(faults);
        return Ok(what + " " + words[2]);
    }
    if (what == "delay") {
        int frames = -1;
        try {
            std::size_t used = 0;
            if (words.size() == 3)
                frames = std::stoi(words[2], &used);
            if (used != words[2].size())
                frames = -1;
        } catch (const std::exception&) {
        }
        // -1 stands for text that is not a whole number: "12x" parses as 12 but uses two of its
        // three characters, and text that std::stoi throws on leaves the starting value.
        if (frames < 0 || frames > 3600)
            return Error("expected 'delay <frames>' (0 to 3600)");
        faults.AnswerDelayFrames = frames;
        server->SetFaults(faults);
        return Ok(fmt::format("answers {} frames late", frames));
    }
    if (what == "drop-socket") {
        auto auth = services::GetService<IAuthenticationService>();
        auto session = auth ? auth->FetchUserSession() : nullptr;
        if (!session)
            return Error("nobody is signed in");
        server->DisconnectUser(session->UserId(), "dropped by a fault command");
        return Ok("the server closed the player's sockets");
    }
    if (what == "pings") {
        auto battles = DefaultBattleServer();
        if (!battles || !ReadSwitch(words, on))
            return Error("expected 'pings on|off'");
        battles->SetPingsEnabled(on);
        return Ok(std::string("battle pings ") + words[2]);
    }
    if (what == "opponent-disconnect") {
        auto battles = DefaultBattleServer();
        // Zero covers both a missing battle server and one that had no opponent to disconnect.
        const int count = battles ? battles->DisconnectOpponents() : 0;
        if (count == 0)
            return Error("no battle against the computer is running");
        return Ok(fmt::format("the opponent left {} battle(s)", count));
    }
    if (what == "internet") {
        if (!ReadSwitch(words, on))
            return Error("expected 'internet on|off'");
        device::SetInternetReachability(
            on ? device::NetworkReachability::ReachableViaLocalAreaNetwork
               : device::NetworkReachability::NotReachable);
        return Ok(std::string("internet ") + words[2]);
    }
    if (what == "clock-advance") {
        double seconds = -1;
        try {
            std::size_t used = 0;
            if (words.size() == 3)
                seconds = std::stod(words[2], &used);
            if (used != words[2].size())
                seconds = -1;
        } catch (const std::exception&) {
        }
        // Written as !(seconds > 0) so that NaN, which compares false with any number, is refused
        // too; std::stod accepts the texts "nan" and "inf". The upper limit is ten years of 365
        // days.
        if (!(seconds > 0) || !std::isfinite(seconds) || seconds > 10.0 * 365 * 24 * 3600)
            return Error("expected 'clock-advance <seconds>' (a positive number)");
        InstallOffsetClock(*server);
        // Advances add up: 90 and then 1.5 leave the offset at 91500 ms, which the reply shows as
        // 91s.
        ClockOffset()->fetch_add(static_cast<std::int64_t>(seconds * 1000.0));
        return Ok(fmt::format("the server's clock is {}s ahead", ClockOffset()->load() / 1000));
    }
    // A stray third word fails this test and ends in the unknown-fault error below.
    if (what == "clear" && words.size() == 2) {
        server->SetFaults({});
        if (auto battles = DefaultBattleServer())
            battles->SetPingsEnabled(true);
        device::SetInternetReachability(device::NetworkReachability::ReachableViaLocalAreaNetwork);
        ClockOffset()->store(0);
        return Ok(Describe(*server));
    }
    return Error("unknown fault '" + what + "'");
}

}  // namespace gorvane::app
