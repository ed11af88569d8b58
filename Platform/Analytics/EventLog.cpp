/*
 * Turns events into JSON, one object per line, and appends them to a file. FormatEventLine builds
 * the text and ParameterJson redacts secret values on the way, so they do not reach the file.
 * Append then opens, checks, locks, writes and closes the file for each event, so no descriptor or
 * buffered text remains between calls. The mutex orders threads sharing one JsonLinesFile, and the
 * file lock orders writers that opened the file separately. MemoryEventSink skips formatting and
 * keeps the events themselves.
 */
#include "Platform/Analytics/EventLog.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>
#include <string_view>

#include "Platform/Log/Log.h"

namespace gorvane::analytics {
namespace {

using Json = nlohmann::ordered_json;

// Only the text is lowered, so the word must be given in lower case: "ReceiptId" contains
// "receipt", but a search for "Receipt" would never match.
bool ContainsIgnoringCase(std::string_view text, std::string_view word) {
    auto found = std::search(
        text.begin(), text.end(), word.begin(), word.end(),
        [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
    return found != text.end();
}

// The double whose shortest text is the float's shortest text: 0.1f is written 0.1.
Json FloatNumber(float value) {
    // JSON has no NaN or infinity, so both are written as null.
    if (!std::isfinite(value))
        return nullptr;
    std::array<char, 64> buffer{};
    // Widening 0.1f directly would give 0.10000000149011612, so the value goes through its
    // shortest decimal text instead. One byte of the buffer is held back because to_chars writes
    // no terminator and strtod needs one.
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size() - 1, value);
    if (error != std::errc())
        return static_cast<double>(value);
    *end = '\0';
    return std::strtod(buffer.data(), nullptr);
}

Json DoubleNumber(double value) {
    if (!std::isfinite(value))
        return nullptr;
    return value;
}

Json ParameterJson(const EventParameter& parameter) {
    Json entry = Json::object();
    // Checked before the value is looked at. The type is written as string whatever it really was,
    // so the line shows that a parameter existed but nothing about its content.
    if (IsSecretParameter(parameter)) {
        entry["type"] = ParameterTypeName(ParameterType::String);
        entry["value"] = nullptr;
        entry["redacted"] = true;
        return entry;
    }
    entry["type"] = ParameterTypeName(parameter.Type());
    std::visit(
        [&](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::optional<std::string>>) {
                // A string parameter without a value gives null and no "redacted" member, which
                // tells it apart from a secret one.
                entry["value"] = value ? Json(*value) : Json(nullptr);
            } else if constexpr (std::is_same_v<T, float>) {
                entry["value"] = FloatNumber(value);
            } else if constexpr (std::is_same_v<T, double>) {
                entry["value"] = DoubleNumber(value);
            } else {
                entry["value"] = value;
            }
        },
        parameter.value);
    return entry;
}

Json ParametersJson(const EventParameters& parameters) {
    Json object = Json::object();
    // When a name occurs twice, the later value replaces the earlier one at the first one's
    // position.
    for (const EventParameter& parameter : parameters)
        object[parameter.name] = ParameterJson(parameter);
    return object;
}

// A single write may take only part of the data, so the rest is sent in further rounds, and a call
// interrupted by a signal is repeated. On false, errno still holds the reason for the caller.
bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

}  // namespace

Clock SystemClock() {
    return [] { return std::chrono::system_clock::now(); };
}

std::string FormatUtcTime(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const auto sinceEpoch = time.time_since_epoch();
    // Rounds down and not towards zero, so the milliseconds stay within 0 to 999 before 1970 too:
    // one millisecond before the epoch is second -1 plus 999, written 1969-12-31T23:59:59.999Z.
    const auto whole = floor<seconds>(sinceEpoch);
    const auto millis = duration_cast<milliseconds>(sinceEpoch - whole).count();
    const std::time_t seconds = static_cast<std::time_t>(whole.count());
    std::tm parts{};
    ::gmtime_r(&seconds, &parts);
    std::array<char, 32> text{};
    std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%S", &parts);
    return fmt::format("{}.{:03}Z", text.data(), millis);
}

bool IsSecretParameter(const EventParameter& parameter) {
    if (parameter.secret)
        return true;
    // Matches anywhere in the name, so "receipt_id" is secret without its flag, and so is a
    // harmless "tokenCount". A new parameter with one of these words in its name loses its value
    // in the file.
    for (std::string_view word : {"receipt", "token", "password", "secret"}) {
        if (ContainsIgnoringCase(parameter.name, word))
            return true;
    }
    return false;
}

std::string FormatEventLine(const EventLine& line) {
    Json json = Json::object();
    json["time"] = FormatUtcTime(line.time);
    json["kind"] = line.kind;
    json["name"] = line.name;
    json["parameters"] = ParametersJson(line.parameters);
    if (!line.items.empty()) {
        Json items = Json::array();
        for (const EventParameters& item : line.items)
            items.push_back(ParametersJson(item));
        json["items"] = std::move(items);
    }
    // The indent of -1 keeps the object on one line, and line breaks inside strings are escaped,
    // so one event is exactly one line. Invalid UTF-8 is replaced by U+FFFD; the default handler
    // would throw instead.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Touches nothing on disk; the first Append creates the folder and the file.
JsonLinesFile::JsonLinesFile(std::filesystem::path file) : _file(std::move(file)) {}

bool JsonLinesFile::Append(const EventLine& line) {
    std::string text = FormatEventLine(line);
    text.push_back('\n');

    std::lock_guard lock(_mutex);
    // A failure to create the folder is not reported here, because the open below then fails and
    // gives the warning.
    std::error_code folderError;
    if (_file.has_parent_path())
        std::filesystem::create_directories(_file.parent_path(), folderError);
    // Non-blocking, so that a FIFO in the file's place is refused instead of waited on.
    int fd = ::open(_file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC,
                    S_IRUSR | S_IWUSR);
    // The check uses the open descriptor and not the path, so the file examined is the one written
    // to.
    struct stat info {};
    if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        ::close(fd);
        fd = -1;
        // Set after the close, which may change errno itself; the warning below prints this value.
        errno = EINVAL;
    }
    if (fd < 0) {
        log::Warning("event file {} could not be opened: {}; the event {} is dropped",
                     _file.string(), std::strerror(errno), line.name);
        return false;
    }
    // A file that ends inside a line (an earlier run stopped mid-write) gets a line break first,
    // so that the new event is a line of its own. Writers hold the lock from that look to the end
    // of their write, so none sees another's line half written.
    ::flock(fd, LOCK_EX);
    // Starts as a line break so that an empty file, or one whose last byte cannot be read, gets no
    // extra line.
    char last = '\n';
    // The size is read again because another writer may have extended the file while this one
    // waited for the lock.
    if (::fstat(fd, &info) == 0 && info.st_size > 0 &&
        ::pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n')
        text.insert(text.begin(), '\n');
    const bool written = WriteAll(fd, text);
    // Saved before the close, which could overwrite it before the warning is written.
    const int writeError = errno;
    ::close(fd);  // releases the lock
    if (!written) {
        log::Warning("event file {} could not be written: {}; the event {} is dropped",
                     _file.string(), std::strerror(writeError), line.name);
    }
    return written;
}

void JsonLinesFile::Flush() {
    std::lock_guard lock(_mutex);
    // Opens without O_CREAT, so flushing before the first event creates no file. A fresh
    // descriptor is enough, since fsync acts on the file's data whichever descriptor wrote it.
    int fd = ::open(_file.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool MemoryEventSink::Append(const EventLine& line) {
    // Secret values are kept as given here, because redaction is part of formatting.
    _lines.push_back(line);
    return true;
}

}  // namespace gorvane::analytics
