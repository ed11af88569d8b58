#pragma once
// Front-end scripts in tests: running one (echoed, as with --script) and the main job's text.
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "Platform/Device/Device.h"
#include "app/FrontEnd.h"

namespace gorvane::testing {

// Signs the sample world's player in by e-mail and ends on the home screen, its intro skipped.
inline constexpr const char* kSamplePlayerSignInScript = R"(wait-screen Authentication
wait-overlay gone
click AuthenticationScreen/BottomArea/LoginButton
type AuthenticationScreen/LoginContainer/EmailInput player@example.com
type AuthenticationScreen/LoginContainer/PasswordInput sample-password
click AuthenticationScreen/LoginContainer/ConfirmLoginButton
wait 1s
click AuthenticationScreen/ConsentPopup/ContinueButton
wait-screen Pregame
wait 2s
click PregameScreen/HomeButton
wait-screen HomeScene
wait-overlay gone
wait 10
click IntroDialogueScreen/Panel/SkipButton
wait-screen HomeScene
)";

// From home: opens the store and skips its intro dialogue of the first visit; ends with the
// store's checkout popup the active screen, the store taking clicks underneath.
inline constexpr const char* kOpenStoreScript = R"(click HomeScreen/Buttons/MarketplaceButton
wait-screen StorePopUp
wait-overlay gone
wait 10
click IntroDialogueScreen/Panel/SkipButton
wait-screen StorePopUp
wait 10
)";

// A guest this device knows signs in again, opens the battle lobby and accepts its offer to
// rejoin the running battle; ends once the battle screen is active.
inline constexpr const char* kGuestRejoinScript = R"(wait-screen Authentication
wait-overlay gone
click AuthenticationScreen/BottomArea/PlayAsGuestButton
wait-shown AuthenticationScreen/ConsentPopup/ContinueButton
click AuthenticationScreen/ConsentPopup/ContinueButton
wait-screen Pregame
wait 2s
wait-shown PregameScreen/HomeButton
click PregameScreen/HomeButton
wait-screen HomeScene
wait-overlay gone
click HomeScreen/Buttons/BattleArenaButton
wait-screen ConfirmationPopover
state
click ConfirmationPopover/Panel/YesButton
wait-screen Battle
)";

// Runs `text` through the front end, echoing each command; gives what it printed.
inline std::string RunFrontEndScript(app::FrontEnd& frontEnd, const std::string& text) {
    std::istringstream in(text);
    std::ostringstream out;
    frontEnd.Run(in, out, true);
    return out.str();
}

// What the last `state` of a script's output printed.
inline std::string LastState(const std::string& output) {
    return output.substr(output.rfind("> state"));
}

// The text of the label at `path` in a state listing, or none when it is not shown.
inline std::optional<std::string> LabelText(const std::string& state, const std::string& path) {
    const std::string head = path + ": label text=\"";
    const auto at = state.find(head);
    if (at == std::string::npos)
        return std::nullopt;
    const auto from = at + head.size();
    return state.substr(from, state.find('"', from) - from);
}

// The text of app/scripts/main-job.txt.
inline std::string MainJobScript() {
    std::ifstream job(std::filesystem::path(GORVANE_SOURCE_DIR) / "app/scripts/main-job.txt");
    std::stringstream text;
    text << job.rdbuf();
    return text.str();
}

// The main job for a guest of its own: the embedded server keeps the accounts of the tests that
// ran before in the process, and a guest it knows already has a trainer name and has seen the
// intro, so the job's steps for a new guest would find nothing. Sets the device id too.
inline std::string MainJobScriptForNewGuest(const std::string& userName,
                                            const std::string& deviceId) {
    device::OverrideDeviceUniqueIdentifier(deviceId);
    std::string job = MainJobScript();
    const std::string name = "UserNameInput Wanderer\n";
    job.replace(job.find(name), name.size(), "UserNameInput " + userName + "\n");
    return job;
}

}  // namespace gorvane::testing
