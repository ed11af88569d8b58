#pragma once
// A handle naming one playing sound: a 128-bit unique id.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace gorvane {

class AudioHandle {
public:
    // The empty handle.
    AudioHandle() = default;

    // A new unique id.
    static AudioHandle Create();

    const std::array<std::uint8_t, 16>& Guid() const { return _guid; }
    bool IsValid() const;
    std::size_t Hash() const;

    friend bool operator==(const AudioHandle&, const AudioHandle&) = default;

private:
    std::array<std::uint8_t, 16> _guid{};
};

}  // namespace gorvane

template <>
struct std::hash<gorvane::AudioHandle> {
    std::size_t operator()(const gorvane::AudioHandle& handle) const noexcept {
        return handle.Hash();
    }
};
