#include "Kavrin/Plugins/BrowserTab.h"

#include <spawn.h>
#include <sys/wait.h>

#include <stdexcept>
#include <vector>

extern char** environ;

namespace gorvane::kavrin {

void DesktopUrlOpener::LaunchUrl(const std::string& url) {
    std::string program = "xdg-open";
    std::string argument = url;
    std::vector<char*> argv{program.data(), argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        throw std::runtime_error("The default browser could not be started");
    }
    // xdg-open hands the address over and returns at once.
    int status = 0;
    waitpid(child, &status, 0);
}

}  // namespace gorvane::kavrin
