#pragma once
// Where the local vendor services keep what they record: one JSON object per line.
//
//   {"time":"2024-05-01T12:00:00.123Z","kind":"custom","name":"screenStarted",
//    "parameters":{"screenName":{"type":"string","value":"home"},
//                  "loadingTimeSpend":{"type":"float","value":1.5}}}
//
// "time" is UTC with milliseconds; "parameters" keeps the order the parameters were set in and
// each one's kind ("string", "int", "long", "float", "double", "bool"); a text set without a value
// is null. A float is written as the shortest decimal that reads back as the same float. A
// non-finite number is written as null. A line may carry "items", a list of parameter groups
// (the items a transaction received). A secret never reaches a file: see IsSecretParameter.
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Analytics/EventParameters.h"

namespace gorvane::analytics {

// The time source of the recorders (tests pass a fixed one).
using Clock = std::function<std::chrono::system_clock::time_point()>;
Clock SystemClock();

struct EventLine {
    std::chrono::system_clock::time_point time;
    std::string kind;
    std::string name;
    EventParameters parameters;
    std::vector<EventParameters> items;
};

// "2024-05-01T12:00:00.123Z".
std::string FormatUtcTime(std::chrono::system_clock::time_point time);

// True for a parameter marked secret and for one whose name says it holds a receipt, a token, a
// password or a secret (the words in any case, anywhere in the name). Such a parameter is written
// as {"type":"string","value":null,"redacted":true}.
bool IsSecretParameter(const EventParameter& parameter);

// The line's JSON text, without the line break. Texts that are not valid UTF-8 have the bad bytes
// replaced, so a line is always valid JSON and never contains a line break.
std::string FormatEventLine(const EventLine& line);

// Receives the lines a recorder keeps.
class IEventSink {
public:
    virtual ~IEventSink() = default;
    // True when the line was kept.
    virtual bool Append(const EventLine& line) = 0;
    virtual void Flush() {}
};

// Appends each line to a file: opened with O_APPEND (created 0600 with its folder when missing)
// and the line with its break handed over in one write call, so lines of several writers never
// mix (only a short write, on a full disk, is continued by a second call). A file that ends
// inside a line (a run stopped mid-write) gets a line break before the next line. Anything but a
// regular file in the file's place (a FIFO, a folder) is not opened. A line that cannot be
// written is dropped with a warning. Nothing is buffered. Thread-safe.
class JsonLinesFile : public IEventSink {
public:
    explicit JsonLinesFile(std::filesystem::path file);

    bool Append(const EventLine& line) override;
    // Flushes the file to the disk.
    void Flush() override;

    const std::filesystem::path& File() const { return _file; }

private:
    std::filesystem::path _file;
    std::mutex _mutex;
};

// Keeps the lines in memory, in order, with the values of secrets (for tests).
class MemoryEventSink : public IEventSink {
public:
    bool Append(const EventLine& line) override;
    void Flush() override { ++_flushCount; }

    const std::vector<EventLine>& Lines() const { return _lines; }
    int FlushCount() const { return _flushCount; }
    void Clear() { _lines.clear(); }

private:
    std::vector<EventLine> _lines;
    int _flushCount = 0;
};

}  // namespace gorvane::analytics
