#pragma once
// The standalone server's world in an SQLite database file (gorvane-server --data FILE): one
// table of entries (kind, key, JSON text or NULL for a deleted record), written ahead (WAL) one
// transaction per commit, so that a killed server loses no committed change and never keeps
// half of one. The file is held exclusively: a second server on it is refused.
//
// A power cut may lose the last commits (synchronous=NORMAL), never the file's consistency.
#include <filesystem>
#include <vector>

#include "Platform/GameServer/Embedded/WorldStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace gorvane::serverapp {

class SqliteWorldStore final : public gameserver::embedded::IWorldStore {
public:
    // Opens the database `file` (made when missing). Throws std::runtime_error naming the file
    // when it cannot be opened, is not such a database or is in use by another server.
    explicit SqliteWorldStore(const std::filesystem::path& file);
    ~SqliteWorldStore() override;
    SqliteWorldStore(const SqliteWorldStore&) = delete;
    SqliteWorldStore& operator=(const SqliteWorldStore&) = delete;

    std::vector<gameserver::embedded::WorldEntry> Load() override;
    void Commit(const std::vector<gameserver::embedded::WorldEntry>& changes) override;

private:
    [[noreturn]] void Fail(const std::string& what) const;
    void Execute(const char* sql);

    std::filesystem::path _file;
    sqlite3* _db = nullptr;
    sqlite3_stmt* _put = nullptr;
};

}  // namespace gorvane::serverapp
