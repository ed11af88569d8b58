#pragma once
// Front-end scripts in tests: running one (echoed, as with --script) and the main job's text.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/FrontEnd.h"

namespace gorvane::testing {

// Runs `text` through the front end, echoing each command; gives what it printed.
inline std::string RunFrontEndScript(app::FrontEnd& frontEnd, const std::string& text) {
    std::istringstream in(text);
    std::ostringstream out;
    frontEnd.Run(in, out, true);
    return out.str();
}

// The text of app/scripts/main-job.txt.
inline std::string MainJobScript() {
    std::ifstream job(std::filesystem::path(GORVANE_SOURCE_DIR) / "app/scripts/main-job.txt");
    std::stringstream text;
    text << job.rdbuf();
    return text.str();
}

}  // namespace gorvane::testing
