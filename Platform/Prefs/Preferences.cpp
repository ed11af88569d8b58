/*
 * Keeps a map of typed values in memory and mirrors it to one JSON file. The constructor fills the
 * map through Load(); after that the getters answer from memory alone, while the setters and
 * DeleteKey() change the map and then rewrite the whole file through WriteLocked(). One mutex
 * guards the map and the flags and stays held during the file write, so a slow disk also delays
 * readers on other threads. _unsaved remembers a failed write so that setting the same value again
 * retries it, and _keepFile blocks writing for the life of the object.
 */
#include "Platform/Prefs/Preferences.h"

#include <nlohmann/json.hpp>

#include <limits>

#include "Platform/Context/WorldContext.h"
#include "Platform/Device/AtomicFile.h"
#include "Platform/Device/UserData.h"
#include "Platform/Log/Log.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Parse.h"

namespace gorvane::prefs {
namespace {

constexpr const char* kFileName = "prefs.json";
constexpr int kFormat = 1;

// The world's instance, opened on first use.
struct PreferencesSlot {
    std::mutex mutex;
    std::shared_ptr<Preferences> instance;
};

}  // namespace

Preferences::Preferences(std::filesystem::path file) : _file(std::move(file)) {
    Load();
}

std::shared_ptr<Preferences> Preferences::Instance() {
    auto& shared = context::WorldContext::Running().GetOrEmplace<PreferencesSlot>();
    // The lock covers both the test and the creation, so two threads calling at once share one
    // object instead of getting two that each write their own map over the file.
    std::lock_guard lock(shared.mutex);
    if (!shared.instance) {
        shared.instance = std::make_shared<Preferences>(device::UserDataFolder() / kFileName);
    }
    return shared.instance;
}

void Preferences::ResetInstance() {
    context::WorldContext* world = context::WorldContext::Current();
    PreferencesSlot* shared = world ? world->Find<PreferencesSlot>() : nullptr;
    if (!shared)
        return;
    std::lock_guard lock(shared->mutex);
    shared->instance.reset();
}

void Preferences::Load() {
    std::error_code error;
    std::optional<std::string> contents = device::ReadWholeFile(_file, &error);
    if (!contents) {
        // These two errors mean that no file is there, so a later write can lose nothing; another
        // error may hide good contents.
        if (error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory) {
            // It may read again later (permissions, a passing I/O error): it is not written over.
            log::Warning(
                "preferences file {} could not be read ({}); starting empty and leaving "
                "it as it is",
                _file.string(), error.message());
            _keepFile = true;
        }
        return;
    }
    // With exceptions turned off, broken JSON comes back as a discarded value, which the next test
    // turns into an empty start.
    nlohmann::json document = nlohmann::json::parse(*contents, nullptr, false);
    if (document.is_discarded() || !document.is_object() || !document.contains("values") ||
        !document["values"].is_object()) {
        log::Warning("preferences file {} is not a preferences document; starting empty",
                     _file.string());
        return;
    }
    std::size_t skipped = 0;
    for (const auto& [key, entry] : document["values"].items()) {
        // A bad entry costs only itself: it is counted and the others still load. The next write
        // saves just the map, so a dropped entry then disappears from the file.
        if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string() ||
            !entry.contains("value")) {
            ++skipped;
            continue;
        }
        const std::string type = entry["type"].get<std::string>();
        const nlohmann::json& value = entry["value"];
        // The range is tested at 64 bits before the cast, so 3000000000 is counted as skipped
        // instead of being cut to another number.
        if (type == "int" && value.is_number_integer() &&
            value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
            value.get<std::int64_t>() <= std::numeric_limits<int>::max()) {
            _values[key] = static_cast<int>(value.get<std::int64_t>());
        } else if (type == "float" && value.is_string()) {
            if (std::optional<float> number = text::TryParseFloat(value.get<std::string>())) {
                _values[key] = *number;
            } else {
                ++skipped;
            }
        } else if (type == "text" && value.is_string()) {
            _values[key] = value.get<std::string>();
        } else {
            ++skipped;
        }
    }
    if (skipped > 0) {
        log::Warning("preferences file {}: {} unreadable entries were dropped", _file.string(),
                     skipped);
    }
}

int Preferences::GetInt(std::string_view key, int defaultValue) const {
    std::lock_guard lock(_mutex);
    auto found = _values.find(key);
    if (found == _values.end())
        return defaultValue;
    // get_if gives null when the variant holds another kind, so a key stored with SetFloat() reads
    // as the default here; nothing is converted.
    const int* value = std::get_if<int>(&found->second);
    return value ? *value : defaultValue;
}

float Preferences::GetFloat(std::string_view key, float defaultValue) const {
    std::lock_guard lock(_mutex);
    auto found = _values.find(key);
    if (found == _values.end())
        return defaultValue;
    const float* value = std::get_if<float>(&found->second);
    return value ? *value : defaultValue;
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) const {
    std::lock_guard lock(_mutex);
    auto found = _values.find(key);
    if (found == _values.end())
        return std::string(defaultValue);
    // The text is copied while the lock is held, since a reference into the map could dangle after
    // a change on another thread.
    const std::string* value = std::get_if<std::string>(&found->second);
    return value ? *value : std::string(defaultValue);
}

void Preferences::SetInt(std::string_view key, int value) {
    Store(key, value);
}
void Preferences::SetFloat(std::string_view key, float value) {
    Store(key, value);
}
void Preferences::SetString(std::string_view key, std::string_view value) {
    Store(key, std::string(value));
}

void Preferences::Store(std::string_view key, Value value) {
    std::lock_guard lock(_mutex);
    auto found = _values.find(key);
    if (found != _values.end()) {
        // Compare floats by their stored text, so that NaN does not rewrite the file each time.
        const float* oldFloat = std::get_if<float>(&found->second);
        const float* newFloat = std::get_if<float>(&value);
        // The kind is part of the value: int 1 and float 1.0 are different variant alternatives,
        // so replacing one with the other is written.
        if (oldFloat && newFloat ? text::ToText(*oldFloat) == text::ToText(*newFloat)
                                 : found->second == value) {
            // An equal value is skipped only while the file is in step, which makes repeating a
            // Set after a failed write a retry.
            if (!_unsaved)
                return;
        }
        found->second = std::move(value);
    } else {
        _values.emplace(std::string(key), std::move(value));
    }
    WriteLocked();
}

bool Preferences::HasKey(std::string_view key) const {
    std::lock_guard lock(_mutex);
    return _values.find(key) != _values.end();
}

void Preferences::DeleteKey(std::string_view key) {
    std::lock_guard lock(_mutex);
    auto found = _values.find(key);
    if (found == _values.end())
        return;
    _values.erase(found);
    WriteLocked();
}

bool Preferences::Save() {
    std::lock_guard lock(_mutex);
    return WriteLocked();
}

// Builds the document from the whole map and replaces the file. The caller must hold _mutex, which
// is not recursive, so it cannot be locked again here. When the write fails the map keeps its new
// contents and _unsaved records the gap.
bool Preferences::WriteLocked() {
    if (_keepFile) {
        _unsaved = true;
        log::Warning("preferences not saved to {}: it could not be read at start", _file.string());
        return false;
    }
    // Started as an object and not as null: an empty map must be saved as {} because Load()
    // accepts only an object under "values".
    nlohmann::json values = nlohmann::json::object();
    for (const auto& [key, value] : _values) {
        nlohmann::json entry;
        if (const int* number = std::get_if<int>(&value)) {
            entry = {{"type", "int"}, {"value", *number}};
        } else if (const float* real = std::get_if<float>(&value)) {
            // Kept as text because JSON has no numbers for NaN and infinity; the library would
            // write null for them.
            entry = {{"type", "float"}, {"value", text::ToText(*real)}};
        } else {
            entry = {{"type", "text"}, {"value", std::get<std::string>(value)}};
        }
        values[key] = std::move(entry);
    }
    nlohmann::json document = {{"format", kFormat}, {"values", std::move(values)}};
    // Text that is not valid UTF-8 is written with replacement characters rather than lost.
    const std::string contents =
        document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::error_code error = device::WriteFileAtomically(_file, contents);
    _unsaved = static_cast<bool>(error);
    if (error) {
        log::Warning("preferences could not be saved to {}: {}", _file.string(), error.message());
        return false;
    }
    return true;
}

}  // namespace gorvane::prefs
