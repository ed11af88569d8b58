#pragma once
// Where a standalone server keeps its world between runs. The server hands the store the
// changes of each handled request, socket message and server-side call in one commit, and
// replays what the store holds over the sample world it loaded at start.
#include <optional>
#include <string>
#include <vector>

namespace gorvane::gameserver::embedded {

// One record of the world: its kind ("account", "storage", ...), its key within the kind and
// its JSON text; none when the record was deleted (so a deleted sample record stays deleted).
struct WorldEntry {
    std::string Kind;
    std::string Key;
    std::optional<std::string> Value;

    bool operator==(const WorldEntry&) const = default;
};

class IWorldStore {
public:
    virtual ~IWorldStore() = default;
    // Every entry kept, deletions included, in any order. Throws std::runtime_error when the
    // store cannot be read.
    virtual std::vector<WorldEntry> Load() = 0;
    // Keeps `changes` (each replacing the entry of its kind and key) in one transaction: all
    // of them, or none and std::runtime_error.
    virtual void Commit(const std::vector<WorldEntry>& changes) = 0;
};

}  // namespace gorvane::gameserver::embedded
