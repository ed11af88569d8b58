/*
 * Holds secret texts in memory and seals the whole map into one enciphered file when it changes.
 * Load() reads the store, fetches the key with ReadKey() and opens the contents; WriteLocked()
 * goes the other way and first calls EnsureKey(), which may create the key file. The two files
 * belong together: a store opens only with the key that sealed it, so a new key must be on disk
 * before a store sealed with it. _mutex guards the values, the key and the flags once the object
 * is built.
 */
#include "Platform/Prefs/SecureStore.h"

#include <sodium.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include <vector>

#include "Platform/Context/WorldContext.h"
#include "Platform/Device/AtomicFile.h"
#include "Platform/Device/UserData.h"
#include "Platform/Log/Log.h"

namespace gorvane::prefs {
namespace {

constexpr const char* kStoreFileName = "secure.bin";
constexpr const char* kKeyFileName = "secure.key";
// File header: a magic text and a format number.
constexpr std::string_view kMagic = "GVSS\x01";
constexpr std::size_t kHeaderSize = 5;
static_assert(kMagic.size() == kHeaderSize);

constexpr auto kPrivate = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

// The world's instance, opened on first use.
struct SecureStoreSlot {
    std::mutex mutex;
    std::shared_ptr<SecureStore> instance;
};

// Wipes a buffer that held secrets before it is released.
void Wipe(std::string& text) {
    // Zeroing comes before clear(), which sets the size to 0 but leaves the bytes in the buffer. A
    // plain memset could be optimised away here; sodium_memzero is not.
    if (!text.empty())
        sodium_memzero(text.data(), text.size());
    text.clear();
}

void Wipe(std::vector<unsigned char>& bytes) {
    if (!bytes.empty())
        sodium_memzero(bytes.data(), bytes.size());
    bytes.clear();
}

}  // namespace

SecureStore::SecureStore(std::filesystem::path folder)
    : _storeFile(folder / kStoreFileName), _keyFile(folder / kKeyFileName) {
    // A library that was already started returns 1, so only a negative result is a failure.
    // Neither file is touched then, but the map still works in memory.
    if (sodium_init() < 0) {
        log::Error("secure store unavailable: the cipher library could not start");
        _usable = false;
        return;
    }
    Load();
}

// Runs when the last holder lets go, which may be long after ResetInstance(); until then the
// secrets stay in memory.
SecureStore::~SecureStore() {
    for (auto& entry : _values)
        Wipe(entry.second);
    if (_key)
        sodium_memzero(_key->data(), _key->size());
}

std::shared_ptr<SecureStore> SecureStore::Instance() {
    auto& shared = context::WorldContext::Running().GetOrEmplace<SecureStoreSlot>();
    std::lock_guard lock(shared.mutex);
    if (!shared.instance)
        shared.instance = std::make_shared<SecureStore>(device::UserDataFolder());
    return shared.instance;
}

void SecureStore::ResetInstance() {
    context::WorldContext* world = context::WorldContext::Current();
    SecureStoreSlot* shared = world ? world->Find<SecureStoreSlot>() : nullptr;
    if (!shared)
        return;
    std::lock_guard lock(shared->mutex);
    shared->instance.reset();
}

// Reports through `problem`, when given, why there is no key. `quiet` silences only the warning
// for a missing file, which is normal before the first write. Only the length is tested, so a
// wrong key of 32 bytes passes here and shows up when Load() cannot open the store.
std::optional<SecureStore::Key> SecureStore::ReadKey(bool quiet, KeyProblem* problem) {
    const auto found = [&](KeyProblem what) {
        if (problem)
            *problem = what;
    };
    std::error_code error;
    std::optional<std::string> bytes = device::ReadWholeFile(_keyFile, &error);
    if (!bytes) {
        const bool missing = error == std::errc::no_such_file_or_directory;
        if (!quiet || !missing) {
            log::Warning("secure store key {} could not be read ({})", _keyFile.string(),
                         error.message());
        }
        found(missing ? KeyProblem::Missing : KeyProblem::Unreadable);
        return std::nullopt;
    }
    if (bytes->size() != crypto_secretbox_KEYBYTES) {
        log::Warning("secure store key {} is damaged", _keyFile.string());
        Wipe(*bytes);
        found(KeyProblem::Damaged);
        return std::nullopt;
    }
    found(KeyProblem::None);
    // The key must stay private to the user.
    struct stat info {};
    // 077 selects the group and other bits: 0644 & 077 is 044, so the mode is set back, while 0600
    // & 077 is 0 and nothing changes.
    if (::stat(_keyFile.c_str(), &info) == 0 && (info.st_mode & 077) != 0) {
        log::Warning("secure store key {} was readable by others; made private", _keyFile.string());
        ::chmod(_keyFile.c_str(), 0600);
    }
    Key key;
    std::copy(bytes->begin(), bytes->end(), key.begin());
    Wipe(*bytes);
    return key;
}

void SecureStore::Load() {
    std::error_code error;
    std::optional<std::string> contents = device::ReadWholeFile(_storeFile, &error);
    if (!contents) {
        if (error != std::errc::no_such_file_or_directory) {
            log::Warning(
                "secure store {} could not be read ({}); starting empty and leaving it "
                "as it is",
                _storeFile.string(), error.message());
            _keepFiles = true;
        }
        // Without a store the key is read when the first value is written.
        return;
    }
    _key = ReadKey(false);
    const auto fail = [&](const char* why) {
        log::Warning("secure store {} {}; starting empty", _storeFile.string(), why);
    };
    if (!_key)
        return fail("has no usable key");

    // A 5-byte header, a 24-byte nonce and a 16-byte tag make 45. Testing this first keeps the
    // unsigned subtractions below from wrapping: a 47-byte file gives a sealed size of 18 and 2
    // bytes of plain text, just enough for {}.
    const std::size_t minimum =
        kHeaderSize + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    if (contents->size() < minimum)
        return fail("is truncated");
    if (std::string_view(*contents).substr(0, kHeaderSize) != kMagic) {
        return fail("is not a secure store");
    }
    const auto* nonce = reinterpret_cast<const unsigned char*>(contents->data() + kHeaderSize);
    const auto* sealed = nonce + crypto_secretbox_NONCEBYTES;
    const std::size_t sealedSize = contents->size() - kHeaderSize - crypto_secretbox_NONCEBYTES;
    std::vector<unsigned char> plain(sealedSize - crypto_secretbox_MACBYTES);
    // The tag is verified first, so a wrong key and a changed byte fail alike. _key is kept after
    // such a failure, and the next write seals a new store with it.
    if (crypto_secretbox_open_easy(plain.data(), sealed, sealedSize, nonce, _key->data()) != 0) {
        return fail("could not be deciphered (altered, or enciphered with another key)");
    }

    nlohmann::json document = nlohmann::json::parse(plain.begin(), plain.end(), nullptr, false);
    Wipe(plain);
    if (document.is_discarded() || !document.is_object()) {
        return fail("holds no valid entries");
    }
    for (auto& [key, value] : document.items()) {
        if (value.is_string())
            _values[key] = value.get<std::string>();
    }
    // get_ref reaches the string inside the document; wiping the copy that get returns would leave
    // the original in memory.
    for (auto& [key, value] : document.items()) {
        if (value.is_string())
            Wipe(value.get_ref<std::string&>());
    }
}

// Looks for a key in memory, then in the file, and at last makes a random one; the caller holds
// _mutex. _key takes a new key only after its file is written, since otherwise a store could be
// sealed with a key that no later run can find.
bool SecureStore::EnsureKey() {
    if (_key)
        return true;
    KeyProblem problem = KeyProblem::None;
    if ((_key = ReadKey(true, &problem)))
        return true;
    if (problem == KeyProblem::Unreadable) {
        // A new key would make the store unreadable for good once the old key can be read again.
        return false;
    }

    Key key;
    crypto_secretbox_keygen(key.data());
    const std::string_view bytes(reinterpret_cast<const char*>(key.data()), key.size());
    std::error_code error;
    if (problem == KeyProblem::Damaged) {
        // A damaged key file: nothing it enciphered can be read, so it is replaced.
        error = device::WriteFileAtomically(_keyFile, bytes, kPrivate);
    } else {
        // The file was missing a moment ago, but another process may have made it since.
        // CreateOnly keeps that key, which may already have sealed a store.
        error =
            device::WriteFileAtomically(_keyFile, bytes, kPrivate, device::WriteMode::CreateOnly);
        if (error == std::errc::file_exists) {
            // Another client made the key just now: use that one.
            sodium_memzero(key.data(), key.size());
            _key = ReadKey(false);
            return _key.has_value();
        }
    }
    if (error) {
        log::Warning("secure store key {} could not be created: {}", _keyFile.string(),
                     error.message());
        sodium_memzero(key.data(), key.size());
        return false;
    }
    _key = key;
    sodium_memzero(key.data(), key.size());
    return true;
}

// Seals the map and replaces the store file; the caller holds _mutex. The flags are tested before
// EnsureKey(), so a store that must be left alone causes no key file to be made.
bool SecureStore::WriteLocked() {
    if (!_usable)
        return false;
    if (_keepFiles) {
        _unsaved = true;
        log::Warning("secure store {} not written: it could not be read at start",
                     _storeFile.string());
        return false;
    }
    if (!EnsureKey()) {
        _unsaved = true;
        log::Warning("secure store {} not written: no key", _storeFile.string());
        return false;
    }
    nlohmann::json document = nlohmann::json::object();
    for (const auto& [key, value] : _values)
        document[key] = value;
    std::string plain = document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    for (auto& [key, value] : document.items())
        Wipe(value.get_ref<std::string&>());

    std::string contents(kMagic);
    // Grown to full size before pointers are taken, since a later resize could move the buffer.
    // The nonce starts at byte 5 and the sealed part at byte 29, so the 9 bytes of {"a":"b"} make
    // a file of 54.
    contents.resize(kHeaderSize + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                    plain.size());
    auto* nonce = reinterpret_cast<unsigned char*>(contents.data() + kHeaderSize);
    // Using one nonce twice with the same key would reveal how the two texts differ. The nonce
    // itself is no secret and is stored in clear for Load().
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), nonce,
                          _key->data());
    Wipe(plain);

    std::error_code error = device::WriteFileAtomically(_storeFile, contents, kPrivate);
    _unsaved = static_cast<bool>(error);
    if (error) {
        log::Warning("secure store could not be saved to {}: {}", _storeFile.string(),
                     error.message());
        return false;
    }
    return true;
}

std::string SecureStore::GetString(std::string_view key, std::string_view defaultValue) const {
    std::lock_guard lock(_mutex);
    auto found = _values.find(key);
    return found == _values.end() ? std::string(defaultValue) : found->second;
}

bool SecureStore::HasKey(std::string_view key) const {
    std::lock_guard lock(_mutex);
    return _values.find(key) != _values.end();
}

bool SecureStore::SetString(std::string_view key, std::string_view value) {
    std::lock_guard lock(_mutex);
    auto found = _values.find(key);
    if (found != _values.end()) {
        // While _unsaved is set, an equal value is not enough and the write is tried again.
        if (found->second == value && !_unsaved)
            return true;
        Wipe(found->second);
        found->second = std::string(value);
    } else {
        _values.emplace(std::string(key), std::string(value));
    }
    return WriteLocked();
}

bool SecureStore::DeleteKey(std::string_view key) {
    std::lock_guard lock(_mutex);
    auto found = _values.find(key);
    if (found == _values.end())
        return true;
    Wipe(found->second);
    _values.erase(found);
    return WriteLocked();
}

}  // namespace gorvane::prefs
