/*
 * Keeps the world as rows of kind, key and optional value in one SQLite file. The constructor
 * opens and locks the file, creates the table if needed and prepares the single write statement
 * that `Commit` reuses. `Load` reads the whole table, and `Commit` writes a batch of changes in
 * one transaction, so the batch is stored whole or not at all. Failures surface as
 * `std::runtime_error` with the file's name and SQLite's message.
 */
#include "ServerApp/SqliteWorldStore.h"

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace gorvane::serverapp {

using gameserver::embedded::WorldEntry;

namespace {

// The text is fetched before its size, the order SQLite asks for. Using the size keeps zero bytes
// inside a value, and a NULL column gives an empty string.
std::string Column(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text,
                              static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
                : std::string();
}

}  // namespace

SqliteWorldStore::SqliteWorldStore(const std::filesystem::path& file) : _file(file) {
    if (sqlite3_open_v2(file.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // SQLite usually provides a handle even when opening fails, and it must be closed. The
        // message is copied first because it belongs to that handle.
        const std::string message = _db ? sqlite3_errmsg(_db) : "out of memory";
        sqlite3_close(_db);
        _db = nullptr;
        throw std::runtime_error("The world file " + file.string() +
                                 " cannot be opened: " + message);
    }
    try {
        // Held from the first read to the close: one server per world file.
        Execute("PRAGMA locking_mode=EXCLUSIVE");
        // Comes after the exclusive mode: set before the first WAL access, that mode lets SQLite
        // do without a shared-memory index file.
        Execute("PRAGMA journal_mode=WAL");
        // In WAL mode a power loss may undo the latest commits under this setting, but it does not
        // corrupt the file.
        Execute("PRAGMA synchronous=NORMAL");
        Execute(
            "CREATE TABLE IF NOT EXISTS world (kind TEXT NOT NULL, key TEXT NOT NULL, value TEXT, "
            "PRIMARY KEY (kind, key)) WITHOUT ROWID");
        if (sqlite3_prepare_v2(
                _db, "INSERT OR REPLACE INTO world (kind, key, value) VALUES (?1, ?2, ?3)", -1,
                &_put, nullptr) != SQLITE_OK)
            Fail("cannot be written");
    } catch (...) {
        // The destructor does not run when a constructor throws, so both handles are released
        // here. Finalizing a null statement does nothing.
        sqlite3_finalize(_put);
        sqlite3_close(_db);
        throw;
    }
}

SqliteWorldStore::~SqliteWorldStore() {
    // The statement goes first: `sqlite3_close` refuses to close a connection that still has one.
    sqlite3_finalize(_put);
    sqlite3_close(_db);
}

// Reports the connection's latest error, so call it before another SQLite call replaces that
// error.
void SqliteWorldStore::Fail(const std::string& what) const {
    throw std::runtime_error("The world file " + _file.string() + " " + what + ": " +
                             sqlite3_errmsg(_db));
}

void SqliteWorldStore::Execute(const char* sql) {
    if (sqlite3_exec(_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail(std::string("refused \"") + sql + "\"");
}

std::vector<WorldEntry> SqliteWorldStore::Load() {
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(_db, "SELECT kind, key, value FROM world", -1, &select, nullptr) !=
        SQLITE_OK)
        Fail("cannot be read");
    std::vector<WorldEntry> entries;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(select)) == SQLITE_ROW) {
        WorldEntry entry{Column(select, 0), Column(select, 1), std::nullopt};
        // Keeps NULL apart from empty text: NULL leaves `Value` unset, while '' gives an empty
        // string.
        if (sqlite3_column_type(select, 2) != SQLITE_NULL)
            entry.Value = Column(select, 2);
        entries.push_back(std::move(entry));
    }
    sqlite3_finalize(select);
    // The loop also ends on an error; a partly read world is thrown away rather than returned.
    if (step != SQLITE_DONE)
        Fail("cannot be read");
    return entries;
}

// When a batch names the same kind and key twice, the later change wins, since each insert
// replaces the row. A change without a value is stored as a NULL row, not deleted, and `Load`
// returns it.
void SqliteWorldStore::Commit(const std::vector<WorldEntry>& changes) {
    if (changes.empty())
        return;
    Execute("BEGIN IMMEDIATE");
    for (const auto& change : changes) {
        // SQLite rejects new bindings on a statement that has been stepped and not reset.
        sqlite3_reset(_put);
        sqlite3_bind_text(_put, 1, change.Kind.data(), static_cast<int>(change.Kind.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_text(_put, 2, change.Key.data(), static_cast<int>(change.Key.size()),
                          SQLITE_TRANSIENT);
        if (change.Value)
            sqlite3_bind_text64(_put, 3, change.Value->data(), change.Value->size(),
                                SQLITE_TRANSIENT, SQLITE_UTF8);
        else
            sqlite3_bind_null(_put, 3);
        if (sqlite3_step(_put) != SQLITE_DONE) {
            // Copied before the reset and the rollback, which can replace the connection's
            // message.
            const std::string message = sqlite3_errmsg(_db);
            sqlite3_reset(_put);
            sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw std::runtime_error("The world file " + _file.string() +
                                     " cannot be written: " + message);
        }
    }
    sqlite3_reset(_put);
    if (sqlite3_exec(_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(_db);
        // A failed COMMIT can leave the transaction open, and the next BEGIN would then be
        // refused.
        sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw std::runtime_error("The world file " + _file.string() +
                                 " cannot be written: " + message);
    }
}

}  // namespace gorvane::serverapp
