#pragma once
// The device's secure credential store: texts under text keys (session tokens, a remembered
// password, the wallet client's credentials), enciphered at rest.
//
// The whole store is one file, "secure.bin" in its folder: a header, a fresh random nonce for
// every write and the entries as one document sealed with libsodium's crypto_secretbox
// (XSalsa20-Poly1305), so a changed byte is detected. The key is 32 random bytes in "secure.key"
// beside it, created readable and writable only by the user (0600); a key file that others may
// read is made private again (with a warning). A store that is missing reads as empty; one that
// is truncated, altered or whose key is missing, damaged or wrong also reads as empty, with a
// warning that never carries the contents, and the next write replaces it whole. A store or key
// file that exists but cannot be read (no permission, an I/O error, not a regular file) is never
// replaced, since it may open again later: the store reads as empty and writes fail for this run
// (the values still hold in memory). Every change is
// written through at once and atomically. Nothing stored here is ever logged.
// Thread-safe; meant for the main thread.
#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace gorvane::prefs {

class SecureStore {
public:
    // Opens the store kept in `folder` (secure.bin and secure.key).
    explicit SecureStore(std::filesystem::path folder);
    ~SecureStore();
    SecureStore(const SecureStore&) = delete;
    SecureStore& operator=(const SecureStore&) = delete;

    // The running world's store, in the user data folder; opened on first use in the world
    // and dropped with it (outside a world: std::logic_error).
    static std::shared_ptr<SecureStore> Instance();
    // Drops the world's store (none outside a world); the next Instance() opens it again from
    // the current user data folder. Holders of the old instance keep a working object.
    static void ResetInstance();

    // The stored text, or `defaultValue` when the key is absent.
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    bool HasKey(std::string_view key) const;
    // Stores the text and writes the store; false (and a warning) when it could not be written,
    // in which case the value still holds for this run.
    bool SetString(std::string_view key, std::string_view value);
    // Removes the key and writes the store; false when the write failed.
    bool DeleteKey(std::string_view key);

    const std::filesystem::path& StoreFile() const { return _storeFile; }
    const std::filesystem::path& KeyFile() const { return _keyFile; }

private:
    using Key = std::array<unsigned char, 32>;
    // What reading the key file found when it gave no key.
    enum class KeyProblem { None, Missing, Damaged, Unreadable };

    void Load();
    std::optional<Key> ReadKey(bool quiet, KeyProblem* problem = nullptr);
    bool EnsureKey();
    bool WriteLocked();

    std::filesystem::path _storeFile;
    std::filesystem::path _keyFile;
    mutable std::mutex _mutex;
    std::map<std::string, std::string, std::less<>> _values;
    std::optional<Key> _key;
    bool _usable = true;
    // The store or key file exists but could not be read: it is not written over.
    bool _keepFiles = false;
    // The last write failed: the file lags behind the values.
    bool _unsaved = false;
};

}  // namespace gorvane::prefs
