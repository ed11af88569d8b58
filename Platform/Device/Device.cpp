#include "Platform/Device/Device.h"

#include <sodium.h>
#include <sys/utsname.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <optional>

#include "Platform/Device/AtomicFile.h"
#include "Platform/Device/UserData.h"
#include "Platform/Log/Log.h"

#ifndef GORVANE_APPLICATION_VERSION
#define GORVANE_APPLICATION_VERSION "0.0.0"
#endif

namespace gorvane::device {
namespace {

constexpr const char* kDeviceIdFile = "device_id";

struct Facts {
    std::mutex mutex;
    std::string idOverride;
    std::string osOverride;
    std::string modelOverride;
    std::string versionOverride;
    // The id read or generated for `idFolder`; read again when the data folder changes.
    std::optional<std::string> id;
    std::filesystem::path idFolder;
    NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    std::string clipboard;
};

Facts& GetFacts() {
    static Facts facts;
    return facts;
}

std::string Trim(std::string_view text) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Accepts what this client writes (32 hex digits) and what a reasonable earlier id looks like
// (8 to 128 letters, digits, '-' and '_'), so that an id (and the guest account behind it) is
// not replaced on a whim. An id of hex digits alone must be this client's whole id, and one of
// hex digits and dashes a whole UUID (8-4-4-4-12): a shorter or longer one is a damaged copy (a
// cut-off file, say) that would sign in as another player.
bool IsUsableId(std::string_view id) {
    if (id.size() < 8 || id.size() > 128)
        return false;
    if (!std::all_of(id.begin(), id.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                   c == '-' || c == '_';
        }))
        return false;
    if (!std::all_of(id.begin(), id.end(), [](char c) { return IsHex(c) || c == '-'; }))
        return true;  // an earlier form of id: kept
    if (id.find('-') == std::string_view::npos)
        return id.size() == 32;
    if (id.size() != 36)
        return false;
    for (std::size_t i = 0; i < id.size(); ++i)
        if ((i == 8 || i == 13 || i == 18 || i == 23) != (id[i] == '-'))
            return false;
    return true;
}

std::string NewId() {
    unsigned char bytes[16];
    if (sodium_init() < 0) {
        log::Error("random source unavailable; the device id is not random");
        std::fill(std::begin(bytes), std::end(bytes), 0);
    } else {
        randombytes_buf(bytes, sizeof bytes);
    }
    char hex[sizeof bytes * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return hex;
}

// What reading the id file found: an id, nothing (no file, or one that was read and is not an
// id: either may be replaced), or a file that could not be read (left alone).
struct StoredId {
    std::optional<std::string> id;
    bool replaceable = false;
    std::error_code error;
};

StoredId ReadId(const std::filesystem::path& file) {
    StoredId stored;
    std::optional<std::string> text = ReadWholeFile(file, &stored.error);
    if (!text) {
        // No file (or no folder to hold one) has nothing to lose.
        stored.replaceable = stored.error == std::errc::no_such_file_or_directory ||
                             stored.error == std::errc::not_a_directory;
        return stored;
    }
    std::string id = Trim(*text);
    stored.replaceable = true;
    if (IsUsableId(id))
        stored.id = std::move(id);
    return stored;
}

// Reads the stored id, or creates one. Two clients starting together agree on one id: only one
// of them can create the file, the other reads it. A file that exists but cannot be read is
// never replaced (the guest account behind its id would be lost): the id is then empty for this
// run.
std::string LoadOrCreateId(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / kDeviceIdFile;
    // The stored id; none when a new one may be made; empty when the file cannot be read.
    const auto stored = [&file]() -> std::optional<std::string> {
        StoredId read = ReadId(file);
        if (read.id || read.replaceable)
            return read.id;
        log::Error(
            "the device id file {} cannot be read ({}); it is left as it is and the device "
            "id is unavailable for this run",
            file.string(), read.error.message());
        return std::string();
    };
    if (std::optional<std::string> id = stored())
        return *id;

    std::error_code error;
    const bool present =
        std::filesystem::symlink_status(file, error).type() == std::filesystem::file_type::regular;
    std::string id = NewId();
    error = WriteFileAtomically(
        file, id + "\n", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
        present ? WriteMode::Replace : WriteMode::CreateOnly);
    if (error == std::errc::file_exists) {
        // Another client made the file just now (or a dangling link stands in its place).
        if (std::optional<std::string> made = stored())
            return *made;
        error = WriteFileAtomically(file, id + "\n");
    }
    if (present)
        log::Warning("the stored device id in {} failed its format check; a new one replaces it",
                     file.string());
    if (error)
        log::Warning("the device id could not be stored: {}", error.message());
    return id;
}

std::string OsRelease() {
    std::optional<std::string> text = ReadWholeFile("/etc/os-release");
    if (!text)
        return {};
    std::string_view rest = *text;
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        constexpr std::string_view key = "PRETTY_NAME=";
        if (line.substr(0, key.size()) != key)
            continue;
        std::string value = Trim(line.substr(key.size()));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        return value;
    }
    return {};
}

std::string RealOperatingSystem() {
    utsname names{};
    std::string text;
    if (::uname(&names) == 0)
        text = std::string(names.sysname) + " " + names.release;
    std::string release = OsRelease();
    if (!release.empty())
        text += text.empty() ? release : " (" + release + ")";
    return text.empty() ? "Unknown" : text;
}

std::string RealDeviceModel() {
    if (std::optional<std::string> product = ReadWholeFile("/sys/class/dmi/id/product_name")) {
        std::string name = Trim(*product);
        if (!name.empty())
            return name;
    }
    utsname names{};
    if (::uname(&names) == 0 && names.machine[0] != '\0')
        return names.machine;
    return "Unknown";
}

}  // namespace

std::string DeviceUniqueIdentifier() {
    Facts& facts = GetFacts();
    std::lock_guard lock(facts.mutex);
    if (!facts.idOverride.empty())
        return facts.idOverride;
    std::filesystem::path folder = UserDataFolder();
    if (!facts.id || facts.idFolder != folder) {
        facts.id = LoadOrCreateId(folder);
        facts.idFolder = folder;
    }
    return *facts.id;
}

std::string OperatingSystem() {
    Facts& facts = GetFacts();
    {
        std::lock_guard lock(facts.mutex);
        if (!facts.osOverride.empty())
            return facts.osOverride;
    }
    static const std::string real = RealOperatingSystem();
    return real;
}

std::string DeviceModel() {
    Facts& facts = GetFacts();
    {
        std::lock_guard lock(facts.mutex);
        if (!facts.modelOverride.empty())
            return facts.modelOverride;
    }
    static const std::string real = RealDeviceModel();
    return real;
}

std::string_view BuildVersion() {
    return GORVANE_APPLICATION_VERSION;
}

std::string ApplicationVersion() {
    Facts& facts = GetFacts();
    std::lock_guard lock(facts.mutex);
    if (!facts.versionOverride.empty())
        return facts.versionOverride;
    return std::string(BuildVersion());
}

NetworkReachability InternetReachability() {
    Facts& facts = GetFacts();
    std::lock_guard lock(facts.mutex);
    return facts.reachability;
}

bool IsInternetReachable() {
    return InternetReachability() != NetworkReachability::NotReachable;
}

void SetInternetReachability(NetworkReachability reachability) {
    Facts& facts = GetFacts();
    std::lock_guard lock(facts.mutex);
    facts.reachability = reachability;
}

std::string ClipboardText() {
    Facts& facts = GetFacts();
    std::lock_guard lock(facts.mutex);
    return facts.clipboard;
}

void SetClipboardText(std::string_view text) {
    Facts& facts = GetFacts();
    std::lock_guard lock(facts.mutex);
    facts.clipboard = std::string(text);
}

void OverrideDeviceUniqueIdentifier(std::string id) {
    Facts& facts = GetFacts();
    std::lock_guard lock(facts.mutex);
    facts.idOverride = std::move(id);
}

void OverrideOperatingSystem(std::string text) {
    Facts& facts = GetFacts();
    std::lock_guard lock(facts.mutex);
    facts.osOverride = std::move(text);
}

void OverrideDeviceModel(std::string text) {
    Facts& facts = GetFacts();
    std::lock_guard lock(facts.mutex);
    facts.modelOverride = std::move(text);
}

void OverrideApplicationVersion(std::string text) {
    Facts& facts = GetFacts();
    std::lock_guard lock(facts.mutex);
    facts.versionOverride = std::move(text);
}

void ResetDeviceFacts() {
    Facts& facts = GetFacts();
    std::lock_guard lock(facts.mutex);
    facts.idOverride.clear();
    facts.osOverride.clear();
    facts.modelOverride.clear();
    facts.versionOverride.clear();
    facts.id.reset();
    facts.idFolder.clear();
    facts.reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    facts.clipboard.clear();
}

}  // namespace gorvane::device
