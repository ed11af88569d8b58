// Feeds arbitrary bytes to the content catalogue reader. A document either fails with a
// ContentCatalogException or reads into entries that hold what the reader promises: plain
// relative files, sizes within the bound, SHA-256 hex hashes and keys found under themselves.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_set>

#include "Platform/Content/Catalog.h"
#include "Platform/Content/ContentErrors.h"
#include "Platform/Log/Log.h"

namespace {

using namespace gorvane::content;

void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        gorvane::log::SetConsoleEnabled(false);
        return true;
    }();
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Catalog catalog;
    try {
        catalog = Catalog::Parse(text);
    } catch (const ContentCatalogException&) {
        return 0;
    }
    std::unordered_set<std::string_view> keys;
    for (const CatalogEntry& entry : catalog.entries()) {
        Check(!entry.key.empty() && keys.insert(entry.key).second);
        Check(catalog.Find(entry.key) == &entry);
        if (!entry.HasFile())
            continue;
        Check(IsSafeRelativePath(entry.file));
        Check(entry.size >= 0 && entry.size <= kMaxFileSize);
        Check(entry.hash.size() == 64);
        for (char c : entry.hash)
            Check((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
    }
    return 0;
}
