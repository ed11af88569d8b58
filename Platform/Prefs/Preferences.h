#pragma once
// The device's key-value preferences: whole numbers, floats and texts under text keys, kept in
// one JSON file ("prefs.json" in the user data folder).
//
// Every change is written through at once (the whole file, atomically: temporary file, flush,
// fsync, rename), so nothing set is lost when the client stops; a Set that leaves the stored
// value as it was writes nothing. The cost is one small-file rewrite and fsync per change, which
// is fine for settings and flags but not for a value changed every frame. Save() writes the file
// again on request (after a failed write, for example).
//
// A file that is missing or not a preferences document reads as empty (with a warning) and is
// replaced whole by the next write. One that exists but cannot be read (no permission, an I/O
// error, not a regular file) also reads as empty but is never written over: changes then hold
// for this run only. Keys are only data inside the file.
// Floats are stored as invariant texts. Thread-safe; meant for the main thread.
// Credentials never go here: they belong in the SecureStore.
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>

namespace gorvane::prefs {

class Preferences {
public:
    // Reads the preferences kept in `file` (none yet is fine).
    explicit Preferences(std::filesystem::path file);

    // The running world's preferences, in the user data folder; opened on first use in the
    // world and dropped with it (outside a world: std::logic_error).
    static std::shared_ptr<Preferences> Instance();
    // Drops the world's preferences (none outside a world); the next Instance() opens them
    // again from the current user data folder (tests point that at a temporary folder).
    // Holders of the old instance keep a working object.
    static void ResetInstance();

    // The stored value, or `defaultValue` when the key is absent or holds another kind of value.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    // Stores the value under the key (replacing a value of any kind) and writes the file.
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);

    // Writes the whole file now; false (and a warning) when it could not be written.
    bool Save();

    const std::filesystem::path& File() const { return _file; }

private:
    using Value = std::variant<int, float, std::string>;

    void Load();
    void Store(std::string_view key, Value value);
    bool WriteLocked();

    std::filesystem::path _file;
    mutable std::mutex _mutex;
    std::map<std::string, Value, std::less<>> _values;
    // The last write failed: the file lags behind the values.
    bool _unsaved = false;
    // The file exists but could not be read: it is not written over.
    bool _keepFile = false;
};

}  // namespace gorvane::prefs
