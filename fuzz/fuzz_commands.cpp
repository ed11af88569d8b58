// Feeds arbitrary lines to the front end's command parser. A line either fails with an error
// text or gives a command (or none) within the parser's bounds; the words of a line written back
// quoted read as the same words, and a `type` command written back (as its echo is) reads as the
// same command.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/UI/HeadlessCommandParser.h"

namespace {

using gorvane::ui::HeadlessCommand;
using gorvane::ui::HeadlessCommandParser;

void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> words;
    std::string error;
    if (HeadlessCommandParser::Split(line, words, error)) {
        std::string again;
        for (const auto& word : words)
            again += (again.empty() ? "" : " ") + HeadlessCommandParser::Quote(word);
        std::vector<std::string> read;
        Check(HeadlessCommandParser::Split(again, read, error) && read == words);
    }

    const HeadlessCommandParser::Result result = HeadlessCommandParser::Parse(line);
    // Callers read the command only when there is no error.
    if (!result.ok() || !result.command)
        return 0;
    const HeadlessCommand& command = *result.command;
    Check(command.frames >= 0 && command.frames <= HeadlessCommandParser::kMaxWaitFrames);
    Check(std::isfinite(command.seconds) && command.seconds >= 0 &&
          command.seconds <= HeadlessCommandParser::kMaxWaitSeconds);
    if (command.kind == HeadlessCommand::Kind::Type) {
        const auto echoed =
            HeadlessCommandParser::Parse("type " + HeadlessCommandParser::Quote(command.path) +
                                         " " + HeadlessCommandParser::Quote(command.text));
        Check(echoed.command && echoed.command->kind == HeadlessCommand::Kind::Type &&
              echoed.command->path == command.path && echoed.command->text == command.text);
    }
    return 0;
}
