/*
 * Turns one line of text into a HeadlessCommand or an error message. Parse trims the line, reads
 * the verb with ReadWord and then takes each argument from the same remaining view, so the order
 * of the reads is the order of the words. The command reaches the result only at the very end, so
 * a malformed line gives an error and no command. Split and Quote offer the same word rules to
 * other callers.
 */
#include "Platform/UI/HeadlessCommandParser.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace gorvane::ui {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// Reads one word at the start of `s` (quoted or bare), advancing `s`.
bool ReadWord(std::string_view& s, std::string& word, std::string& error) {
    while (!s.empty() && IsSpace(s.front()))
        s.remove_prefix(1);
    word.clear();
    // False with `error` untouched means there are no more words; false with a message means a
    // malformed one. Callers pass an empty `error` to tell the two apart.
    if (s.empty())
        return false;
    if (s.front() == '"') {
        std::size_t i = 1;
        for (; i < s.size(); ++i) {
            const char c = s[i];
            // A backslash only escapes a quote or another backslash and stays as it is elsewhere:
            // "a\"b" reads as a"b, while "a\n" keeps both the backslash and the n.
            if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '"' || s[i + 1] == '\\')) {
                word += s[++i];
            } else if (c == '"') {
                break;
            } else {
                word += c;
            }
        }
        // The loop leaves `i` on the closing quote, so reaching the end means there was none.
        if (i >= s.size()) {
            error = "unclosed quote";
            return false;
        }
        s.remove_prefix(i + 1);
        if (!s.empty() && !IsSpace(s.front())) {
            error = "a quoted word must be followed by a space";
            return false;
        }
        return true;
    }
    std::size_t i = 0;
    // In a bare word quotes and backslashes are ordinary characters, so a"b is read as it stands.
    while (i < s.size() && !IsSpace(s[i]))
        ++i;
    word = std::string(s.substr(0, i));
    s.remove_prefix(i);
    return true;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast keeps bytes above 127 from reaching tolower as negative values, which it does not
    // accept.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

const char* KindName(HeadlessCommand::Kind kind) {
    switch (kind) {
        case HeadlessCommand::Kind::Click:
            return "click";
        case HeadlessCommand::Kind::Type:
            return "type";
        case HeadlessCommand::Kind::Toggle:
            return "toggle";
        case HeadlessCommand::Kind::Set:
            return "set";
        case HeadlessCommand::Kind::Drag:
            return "drag";
        // Both kinds of wait share the one verb.
        case HeadlessCommand::Kind::WaitFrames:
        case HeadlessCommand::Kind::WaitSeconds:
            return "wait";
        case HeadlessCommand::Kind::State:
            return "state";
        case HeadlessCommand::Kind::Hover:
            return "hover";
    }
    return "?";
}

bool HeadlessCommandParser::Split(std::string_view text, std::vector<std::string>& words,
                                  std::string& error) {
    words.clear();
    std::string word;
    while (true) {
        error.clear();
        // ReadWord also returns false at the end of the text, where the empty `error` makes this a
        // success. After a malformed word, `words` keeps those read before it.
        if (!ReadWord(text, word, error))
            return error.empty();
        words.push_back(word);
    }
}

HeadlessCommandParser::Result HeadlessCommandParser::Parse(std::string_view line) {
    Result result;
    std::string_view rest = Trim(line);
    if (rest.empty() || rest.front() == '#')
        return result;

    std::string verb;
    ReadWord(rest, verb, result.error);
    verb = Lower(verb);
    HeadlessCommand command;
    auto fail = [&](std::string message) {
        result.error = verb + ": " + std::move(message);
        return result;
    };
    // Reads the next argument and refuses a missing or an empty one (""); `what` names it in the
    // message, as in "click: missing path".
    auto readPath = [&](std::string& out, const char* what) {
        std::string error;
        if (!ReadWord(rest, out, error)) {
            result.error = verb + ": " + (error.empty() ? std::string("missing ") + what : error);
            return false;
        }
        if (out.empty()) {
            result.error = verb + ": empty " + what;
            return false;
        }
        return true;
    };
    auto noMore = [&]() {
        if (!Trim(rest).empty()) {
            result.error = verb + ": unexpected '" + std::string(Trim(rest)) + "'";
            return false;
        }
        return true;
    };

    if (verb == "click") {
        command.kind = HeadlessCommand::Kind::Click;
        if (!readPath(command.path, "path") || !noMore())
            return result;
    } else if (verb == "hover") {
        command.kind = HeadlessCommand::Kind::Hover;
        if (!readPath(command.path, "path") || !noMore())
            return result;
    } else if (verb == "type") {
        command.kind = HeadlessCommand::Kind::Type;
        if (!readPath(command.path, "path"))
            return result;
        // The text is taken as it stands from here: with two spaces after the path, the second one
        // is typed.
        if (!rest.empty())
            rest.remove_prefix(1);  // the one separating space
        std::string_view text = rest;
        while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
            text.remove_suffix(1);
        const std::string_view trimmed = Trim(text);
        // Text counts as quoted only with a quote at both ends, so say "hi" is typed literally.
        // Between them it must be a single quoted word: "a" b "c" is malformed.
        if (trimmed.size() >= 2 && trimmed.front() == '"' && trimmed.back() == '"') {
            std::string_view inner = trimmed;
            std::string word, error;
            if (!ReadWord(inner, word, error) || !Trim(inner).empty())
                return fail("malformed quoted text");
            command.text = word;
        } else {
            command.text = std::string(text);
        }
    } else if (verb == "toggle") {
        command.kind = HeadlessCommand::Kind::Toggle;
        std::string state;
        if (!readPath(command.path, "path"))
            return result;
        if (!readPath(state, "state (on or off)") || !noMore())
            return result;
        state = Lower(state);
        if (state == "on" || state == "true" || state == "1")
            command.on = true;
        else if (state == "off" || state == "false" || state == "0")
            command.on = false;
        else
            return fail("state must be on or off, not '" + state + "'");
    } else if (verb == "set") {
        command.kind = HeadlessCommand::Kind::Set;
        if (!readPath(command.path, "path"))
            return result;
        if (!readPath(command.text, "value") || !noMore())
            return result;
    } else if (verb == "drag") {
        command.kind = HeadlessCommand::Kind::Drag;
        if (!readPath(command.path, "start path") || !readPath(command.target, "drop path") ||
            !noMore())
            return result;
    } else if (verb == "wait") {
        std::string amount;
        if (!readPath(amount, "amount (frames, or seconds with 's')") || !noMore())
            return result;
        // readPath has refused an empty amount, so back() has a character to read. "1.5s" goes on
        // as "1.5", while a plain "1.5" is refused as a number of frames.
        if (amount.back() == 's' || amount.back() == 'S') {
            const std::string number = amount.substr(0, amount.size() - 1);
            char* end = nullptr;
            const double seconds = std::strtod(number.c_str(), &end);
            // strtod must use up the whole number; the finite test refuses "inf" and "nan", which
            // it would accept.
            if (number.empty() || end != number.c_str() + number.size() ||
                !std::isfinite(seconds) || seconds < 0)
                return fail("'" + amount + "' is not a number of seconds");
            if (seconds > kMaxWaitSeconds)
                return fail("at most " + std::to_string(kMaxWaitSeconds) + " seconds");
            command.kind = HeadlessCommand::Kind::WaitSeconds;
            command.seconds = seconds;
        } else {
            int frames = 0;
            const auto [ptr, ec] =
                std::from_chars(amount.data(), amount.data() + amount.size(), frames);
            // from_chars reports a number too large for an int in `ec`, and `ptr` stops early at
            // the point in "1.5".
            if (ec != std::errc() || ptr != amount.data() + amount.size() || frames < 0)
                return fail("'" + amount + "' is not a number of frames");
            if (frames > kMaxWaitFrames)
                return fail("at most " + std::to_string(kMaxWaitFrames) + " frames");
            command.kind = HeadlessCommand::Kind::WaitFrames;
            command.frames = frames;
        }
    } else if (verb == "state") {
        command.kind = HeadlessCommand::Kind::State;
        if (!noMore())
            return result;
    } else {
        result.error = "unknown command '" + verb + "'";
        return result;
    }
    result.command = std::move(command);
    return result;
}

// a"b becomes "a\"b". Just the two characters ReadWord unescapes are escaped, so other bytes pass
// through unchanged.
std::string HeadlessCommandParser::Quote(std::string_view word) {
    std::string quoted = "\"";
    for (char c : word) {
        if (c == '"' || c == '\\')
            quoted.push_back('\\');
        quoted.push_back(c);
    }
    return quoted + "\"";
}

}  // namespace gorvane::ui
