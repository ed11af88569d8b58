/*
 * Reads the JSON content catalogue into a list of checked entries and answers lookups by key or
 * label. Parse throws when the document as a whole is unusable, but a single bad entry is only
 * logged, counted and left out. Each item goes through ReadEntry, then the duplicate check, then,
 * for a catalogue in a folder, a check of where its file really resolves. Lookups return pointers
 * into the catalogue's own list, so they must not outlive it.
 */
#include "Platform/Content/Catalog.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <unordered_set>

#include "Platform/Content/ContentErrors.h"
#include "Platform/Content/Hash.h"
#include "Platform/Log/Log.h"

namespace gorvane::content {
namespace {

using nlohmann::json;

// Returns an empty text on success, otherwise the reason for dropping the item. The entry is
// filled as the checks pass, with the key first, so that Parse can name a bad entry in the log
// even when a later field fails.
std::string ReadEntry(const json& item, CatalogEntry& entry) {
    if (!item.is_object())
        return "it is not an object";
    const auto key = item.find("key");
    if (key == item.end() || !key->is_string() || key->get<std::string>().empty())
        return "it has no key";
    entry.key = key->get<std::string>();
    const auto type = item.find("type");
    if (type == item.end() || !type->is_string() || type->get<std::string>().empty())
        return "it has no type";
    entry.type = type->get<std::string>();
    if (const auto labels = item.find("labels"); labels != item.end()) {
        if (!labels->is_array())
            return "its labels are not a list";
        for (const auto& label : *labels) {
            if (!label.is_string() || label.get<std::string>().empty())
                return "a label is not a text";
            entry.labels.push_back(label.get<std::string>());
        }
    }
    const auto file = item.find("file");
    // A JSON null counts as no file, so a template may carry "file": null.
    const bool hasFile = file != item.end() && !file->is_null();
    if (entry.type == kPrefabType) {
        if (hasFile)
            return "a template has no file";
        // Templates stop here: a size or hash given for one is not read, and the entry keeps size
        // 0 and an empty hash.
        return {};
    }
    if (!hasFile || !file->is_string())
        return "it has no file";
    entry.file = file->get<std::string>();
    // Parse joins this path to the content folder, and an absolute right-hand side would replace
    // the folder in that join, so the text is checked first.
    if (!IsSafeRelativePath(entry.file))
        return "its file is not a plain relative path";
    const auto size = item.find("size");
    // A size past the signed range arrives unsigned and must not be read as a signed one.
    if (size == item.end() || !size->is_number_integer() ||
        (size->is_number_unsigned()
             ? size->get<std::uint64_t>() > static_cast<std::uint64_t>(kMaxFileSize)
             : size->get<std::int64_t>() < 0 || size->get<std::int64_t>() > kMaxFileSize))
        return "its size is not a whole number of bytes up to 1 TiB";
    entry.size = size->get<std::int64_t>();
    const auto hash = item.find("hash");
    if (hash == item.end() || !hash->is_string() || !IsSha256Hex(hash->get<std::string>()))
        return "its hash is not a SHA-256 hex text";
    entry.hash = hash->get<std::string>();
    // The hash is kept in lower case, so the same digest has one spelling in the catalogue. The
    // unsigned char matters because tolower is undefined for negative values.
    std::transform(entry.hash.begin(), entry.hash.end(), entry.hash.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return {};
}

}  // namespace

bool CatalogEntry::HasLabel(std::string_view label) const {
    return std::find(labels.begin(), labels.end(), label) != labels.end();
}

bool IsSafeRelativePath(std::string_view path) {
    if (path.empty() || path.front() == '/')
        return false;
    // The bytes are read as unsigned, so those of UTF-8 names, 0x80 and up, do not turn negative
    // and fall below 0x20.
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7f || c == '\\' || c == ':')
            return false;
    std::size_t start = 0;
    // The bound is <= so that the empty part after a trailing slash is seen too: for "a/" the
    // second pass starts at 2, the size, finds an empty part and refuses the path. For "a/b" start
    // goes 0, 2, 4 and the loop ends.
    while (start <= path.size()) {
        const auto end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

// Compares whole path parts, not text: "/data/content2/a" begins with the text "/data/content",
// yet "content2" differs from "content" and the answer is false.
bool IsInsideFolder(const std::filesystem::path& root, const std::filesystem::path& candidate) {
    auto r = root.begin();
    auto c = candidate.begin();
    for (; r != root.end(); ++r, ++c) {
        if (r->empty())
            continue;  // a trailing separator
        if (c == candidate.end() || *r != *c)
            return false;
    }
    // Something must be left after the root's parts, so the root itself does not count as inside.
    return c != candidate.end();
}

Catalog Catalog::Parse(std::string_view text, const std::filesystem::path* folderRoot) {
    json document;
    try {
        document = json::parse(text);
    } catch (const json::exception& e) {
        throw ContentCatalogException(std::string("The content catalogue is not valid JSON: ") +
                                      e.what());
    }
    if (!document.is_object())
        throw ContentCatalogException("The content catalogue is not a JSON object");
    const auto assets = document.find("assets");
    if (assets == document.end() || !assets->is_array())
        throw ContentCatalogException("The content catalogue has no \"assets\" list");
    // The version may be left out; when present it must be the whole number 1.
    if (const auto format = document.find("formatVersion");
        format != document.end() && (!format->is_number_integer() || format->get<int>() != 1))
        throw ContentCatalogException("The content catalogue has an unknown format version");

    Catalog catalog;
    if (const auto version = document.find("contentVersion");
        version != document.end() && version->is_string())
        catalog._contentVersion = version->get<std::string>();
    std::size_t index = 0;
    for (const auto& item : *assets) {
        CatalogEntry entry;
        std::string problem = ReadEntry(item, entry);
        // The first entry with a key wins; later ones are dropped, so that the index and the list
        // stay one to one.
        if (problem.empty() && catalog._byKey.contains(entry.key))
            problem = "its key is already listed";
        if (problem.empty() && folderRoot && entry.HasFile()) {
            std::error_code ec;
            // Existing links are followed here, which the check on the path's text cannot do. The
            // weak form also accepts a file that does not exist yet.
            const auto resolved = std::filesystem::weakly_canonical(*folderRoot / entry.file, ec);
            if (ec || !IsInsideFolder(*folderRoot, resolved))
                problem = "its file resolves outside the content folder";
        }
        if (!problem.empty()) {
            ++catalog._rejected;
            log::Error("Content catalogue entry {} ('{}') dropped: {}", index,
                       entry.key.empty() ? std::string("?") : entry.key, problem);
        } else {
            // The position is the list's size before the push, and the key is copied before the
            // entry is moved away. Swapping the two lines would break both.
            catalog._byKey.emplace(entry.key, catalog._entries.size());
            catalog._entries.push_back(std::move(entry));
        }
        // Dropped items count as well, so the number in the log is the position in the "assets"
        // list.
        ++index;
    }
    return catalog;
}

const CatalogEntry* Catalog::Find(std::string_view key) const {
    const auto it = _byKey.find(std::string(key));
    return it == _byKey.end() ? nullptr : &_entries[it->second];
}

std::vector<const CatalogEntry*> Catalog::Match(const std::vector<std::string>& keys) const {
    // The views point into keys, which outlives this local set. Walking the entries rather than
    // the keys gives catalogue order and lists an entry once even if its key and a label are both
    // wanted; no keys match nothing.
    const std::unordered_set<std::string_view> wanted(keys.begin(), keys.end());
    std::vector<const CatalogEntry*> found;
    for (const auto& entry : _entries) {
        bool match = wanted.contains(entry.key);
        for (std::size_t i = 0; !match && i < entry.labels.size(); ++i)
            match = wanted.contains(entry.labels[i]);
        if (match)
            found.push_back(&entry);
    }
    return found;
}

}  // namespace gorvane::content
