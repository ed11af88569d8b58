/*
 * Makes, checks and hashes the 128-bit ids of playing sounds; an id is valid when at least one
 * byte is nonzero.
 */
#include "Audio/AudioHandle.h"

#include <random>

namespace gorvane {

AudioHandle AudioHandle::Create() {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    AudioHandle handle;
    do {
        for (std::size_t i = 0; i < handle._guid.size(); i += 8) {
            // One draw fills eight bytes, low byte first: 0x0102030405060708 is stored as 08, 07
            // and so on to 01.
            std::uint64_t bits = generator();
            for (std::size_t b = 0; b < 8; ++b)
                handle._guid[i + b] = static_cast<std::uint8_t>(bits >> (8 * b));
        }
        // A version-4 id.
        handle._guid[6] = static_cast<std::uint8_t>((handle._guid[6] & 0x0F) | 0x40);
        // Sets the top two bits to 10, the variant of such an id: 0xFF becomes 0xBF.
        handle._guid[8] = static_cast<std::uint8_t>((handle._guid[8] & 0x3F) | 0x80);
    } while (!handle.IsValid());
    return handle;
}

bool AudioHandle::IsValid() const {
    for (std::uint8_t byte : _guid)
        if (byte != 0)
            return true;
    return false;
}

std::size_t AudioHandle::Hash() const {
    // FNV-1a over the 16 bytes, so equal handles hash alike.
    std::size_t hash = 14695981039346656037ull;
    for (std::uint8_t byte : _guid)
        hash = (hash ^ byte) * 1099511628211ull;
    return hash;
}

}  // namespace gorvane
