#pragma once
// The text commands of the headless front end, one per line:
//
//   click <path>                 press and release the pointer on an object
//   type <path> <text...>        replace an input field's text by typing it,
//                                then end the edit (the rest of the line is
//                                the text; wrap it in double quotes to keep
//                                outer spaces; "" types nothing)
//   toggle <path> on|off         click a toggle until it has that state
//   set <path> <value>           a slider's value, a dropdown's index or
//                                option text, a toggle's on|off
//   drag <from> <to>             press on <from>, drag, release over <to>
//   wait <frames>                run frames (a whole number)
//   wait <seconds>s              run frames for that many seconds ("1.5s")
//   state                        print what is visible
//   # ...                        a comment; blank lines are skipped
//
// A path is an object path as the scene manager finds it ("Root/Child" or
// "Scene:Root/Child"); put it in double quotes when a name has spaces
// (inside quotes, \" and \\ stand for " and \).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gorvane::ui {

struct HeadlessCommand {
    enum class Kind { Click, Type, Toggle, Set, Drag, WaitFrames, WaitSeconds, State, Hover };
    Kind kind = Kind::State;
    std::string path;    // target (drag: the start)
    std::string target;  // drag: the drop object
    std::string text;    // type: the text; set: the value
    bool on = false;     // toggle
    int frames = 0;
    double seconds = 0;
};

const char* KindName(HeadlessCommand::Kind kind);

class HeadlessCommandParser {
public:
    // Bounds of one wait.
    static constexpr int kMaxWaitFrames = 1'000'000;
    static constexpr int kMaxWaitSeconds = 3600;

    struct Result {
        std::optional<HeadlessCommand> command;  // none for blank and comment lines
        std::string error;                       // set when the line is malformed
        bool ok() const { return error.empty(); }
    };
    static Result Parse(std::string_view line);
    // Splits `text` into whitespace-separated words, honouring double quotes;
    // false (with `error`) on an unclosed quote.
    static bool Split(std::string_view text, std::vector<std::string>& words, std::string& error);
    // `word` in double quotes with its quotes and backslashes escaped: Split reads it back as
    // that one word.
    static std::string Quote(std::string_view word);
};

}  // namespace gorvane::ui
