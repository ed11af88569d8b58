#pragma once
// Content hashes: SHA-256, written as 64 lower-case hex digits.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace gorvane::content {

std::string Sha256Hex(std::string_view data);
// The hash of a file's bytes; none when it cannot be read.
std::optional<std::string> Sha256HexOfFile(const std::filesystem::path& file);
// True for 64 hex digits (either case).
bool IsSha256Hex(std::string_view text);

}  // namespace gorvane::content
