#pragma once
// The content catalogue (catalog.json at the top of the content location): every asset with its
// key, type, labels, file, size and content hash. Keys and labels are looked up here only; a
// file is a path relative to the content location and never comes from a key.
//
//   {
//     "formatVersion": 1,
//     "contentVersion": "1",
//     "assets": [
//       {"key": "AT_Eyes_01", "type": "SpriteAtlas", "labels": ["default", "MonsterSpriteAtlases"],
//        "file": "atlases/AT_Eyes_01.json", "size": 1234, "hash": "<sha-256 hex>"},
//       {"key": "MonsterTemplate", "type": "Prefab", "labels": ["Monster"]}
//     ]
//   }
//
// A "Prefab" entry lists a template registered in code and has no file; every other entry has
// one. An entry that is malformed or unsafe (a file that is absolute, has "." or ".." parts,
// backslashes or colons, or resolves through a link outside the content folder), or repeats an
// earlier key, is dropped with an error in the log; the rest of the catalogue stays usable.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace gorvane::content {

inline constexpr std::string_view kPrefabType = "Prefab";
// The largest file size a catalogue entry may list (1 TiB); a larger one is dropped.
inline constexpr std::int64_t kMaxFileSize = std::int64_t{1} << 40;

// The sum of two sizes of at least zero, held at the largest value instead of overflowing.
inline std::int64_t AddSizes(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? INT64_MAX : sum;
}

struct CatalogEntry {
    std::string key;
    std::string type;
    std::vector<std::string> labels;
    std::string file;  // empty for templates
    std::int64_t size = 0;
    std::string hash;  // lower-case SHA-256 hex of the file

    bool HasFile() const { return !file.empty(); }
    bool HasLabel(std::string_view label) const;
};

class Catalog {
public:
    // Throws ContentCatalogException when `text` is not a catalogue document. With `folderRoot`
    // (the canonical content folder) entries whose file resolves outside it are dropped.
    static Catalog Parse(std::string_view text, const std::filesystem::path* folderRoot = nullptr);

    const CatalogEntry* Find(std::string_view key) const;
    // The entries whose key, or one of whose labels, is one of `keys`: each entry once, in
    // catalogue order (a union).
    std::vector<const CatalogEntry*> Match(const std::vector<std::string>& keys) const;

    const std::vector<CatalogEntry>& entries() const { return _entries; }
    const std::string& contentVersion() const { return _contentVersion; }
    // Entries dropped while parsing.
    std::size_t rejectedCount() const { return _rejected; }

private:
    std::vector<CatalogEntry> _entries;
    std::unordered_map<std::string, std::size_t> _byKey;
    std::string _contentVersion;
    std::size_t _rejected = 0;
};

// A relative path with only plain parts: not empty, not absolute, no "." or ".." part, no empty
// part, no backslash, colon or control character.
bool IsSafeRelativePath(std::string_view path);
// True when `candidate` (canonical) lies inside `root` (canonical).
bool IsInsideFolder(const std::filesystem::path& root, const std::filesystem::path& candidate);

}  // namespace gorvane::content
