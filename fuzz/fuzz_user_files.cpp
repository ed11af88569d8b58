// Feeds arbitrary bytes to the readers of the files the client keeps for the user: the
// preferences file, the secure store (as stored bytes, and as a document sealed with the store's
// key, so that the reader of the deciphered entries is reached) and the store's key. The first
// byte picks the file; the rest is its contents. Reading never fails the client, and a sealed
// document of texts reads back as those texts.
#include <sodium.h>
#include <stdlib.h>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "Platform/Device/AtomicFile.h"
#include "Platform/Log/Log.h"
#include "Platform/Prefs/Preferences.h"
#include "Platform/Prefs/SecureStore.h"

namespace {

using namespace gorvane;
namespace fs = std::filesystem;

void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

const fs::path& Folder() {
    static const fs::path* folder = [] {
        // In memory where the system offers it: every input rewrites the files.
        std::error_code error;
        const fs::path base =
            fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "gorvane-fuzz-XXXXXX").string();
        Check(::mkdtemp(pattern.data()) != nullptr);
        log::SetConsoleEnabled(false);
        Check(sodium_init() >= 0);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(Folder(), ignored);
        });
        return new fs::path(pattern);
    }();
    return *folder;
}

const unsigned char* Key() {
    static unsigned char key[crypto_secretbox_KEYBYTES];
    for (std::size_t i = 0; i < sizeof key; ++i)
        key[i] = static_cast<unsigned char>(i * 7 + 1);
    return key;
}

void Put(const fs::path& file, std::string_view contents) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(contents.data(), static_cast<std::streamsize>(contents.size()));
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
}

void PutKey() {
    Put(Folder() / "secure.key",
        std::string_view(reinterpret_cast<const char*>(Key()), crypto_secretbox_KEYBYTES));
}

std::string Sealed(std::string_view plain) {
    std::string contents("GVSS\x01", 5);
    contents.resize(5 + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size());
    auto* nonce = reinterpret_cast<unsigned char*>(contents.data() + 5);
    std::fill(nonce, nonce + crypto_secretbox_NONCEBYTES, 0);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), nonce,
                          Key());
    return contents;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const fs::path& folder = Folder();
    const std::string_view contents(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
        case 0: {
            Put(folder / "prefs.json", contents);
            prefs::Preferences preferences(folder / "prefs.json");
            (void)preferences.GetInt("a");
            (void)preferences.GetFloat("b");
            (void)preferences.GetString("c");
            break;
        }
        case 1:
            PutKey();
            Put(folder / "secure.bin", contents);
            (void)prefs::SecureStore(folder).GetString("a");
            break;
        case 2: {
            PutKey();
            Put(folder / "secure.bin", Sealed(contents));
            prefs::SecureStore store(folder);
            const auto document = nlohmann::json::parse(contents, nullptr, false);
            if (document.is_object())
                for (const auto& [key, value] : document.items())
                    if (value.is_string())
                        Check(store.GetString(key, "\x01missing") == value.get<std::string>());
            break;
        }
        default:
            Put(folder / "secure.key", contents);
            Put(folder / "secure.bin", Sealed(R"({"a": "b"})"));
            (void)prefs::SecureStore(folder).GetString("a");
            break;
    }
    return 0;
}
