/*
 * Hashes a block of memory or a file to the same hex form, reading the file in chunks so that
 * memory use does not grow with its size. Both paths start libsodium before they hash.
 */
#include "Platform/Content/Hash.h"

#include <sodium.h>

#include <cctype>
#include <fstream>
#include <mutex>
#include <stdexcept>

#include "Platform/Text/Hex.h"

namespace gorvane::content {
namespace {

void EnsureSodium() {
    static std::once_flag once;
    std::call_once(once, [] {
        // A repeated sodium_init returns 1, so only a negative value is a failure. The throw
        // leaves the flag unset, and the next call tries again.
        if (sodium_init() < 0)
            throw std::runtime_error("libsodium cannot start");
    });
}

}  // namespace

std::string Sha256Hex(std::string_view data) {
    EnsureSodium();
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(data.data()), data.size());
    return text::ToHex(digest);
}

std::optional<std::string> Sha256HexOfFile(const std::filesystem::path& file) {
    EnsureSodium();
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    char buffer[65536];
    while (in) {
        in.read(buffer, sizeof buffer);
        // The last read can end short and set the fail state, yet its bytes still count: a file of
        // 70000 bytes arrives as 65536 and then 4464.
        const auto n = in.gcount();
        if (n > 0)
            crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(buffer),
                                      static_cast<unsigned long long>(n));
    }
    if (in.bad())
        return std::nullopt;
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&state, digest);
    return text::ToHex(digest);
}

bool IsSha256Hex(std::string_view text) {
    if (text.size() != crypto_hash_sha256_BYTES * 2)
        return false;
    for (unsigned char c : text)
        if (!std::isxdigit(c))
            return false;
    return true;
}

}  // namespace gorvane::content
