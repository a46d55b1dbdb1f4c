/*
 * Implements the SQLite wrappers. Every call whose result code matters goes through Check, which
 * lets OK, ROW and DONE pass and turns anything else into SqliteError. The error names the main
 * file (or "SQLite" when there is no file name) and carries the connection's message. Statements
 * keep the raw connection only to read its messages; SqliteDatabase owns it, and it must outlive
 * them.
 */
#include "Sqlite.h"

#include <sqlite3.h>

namespace scoreserver {

namespace {

void Check(sqlite3* db, int result) {
    if (result == SQLITE_OK || result == SQLITE_ROW || result == SQLITE_DONE) return;
    const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
    throw SqliteError(std::string(file && *file ? file : "SQLite") + ": " +
                      (db ? sqlite3_errmsg(db) : sqlite3_errstr(result)));
}

}  // namespace

void SqliteDatabase::Closer::operator()(sqlite3* db) const { sqlite3_close(db); }

SqliteDatabase::SqliteDatabase(const std::string& path, Mode mode) : path_(path) {
    sqlite3* db = nullptr;
    // NOMUTEX leaves the connection without SQLite's own locking, so a database and its statements
    // must be used by one thread at a time. Without the CREATE flag, a missing file fails to open.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (mode == Mode::OpenOrCreate ? SQLITE_OPEN_CREATE : 0);
    int result = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    // Owned before the result is checked: SQLite may hand back a handle even on failure, and that
    // handle must still be closed.
    db_.reset(db);
    if (result != SQLITE_OK) throw SqliteError(path + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(result)));
    // Another process holding the file (a backup, a second server) makes writes wait, not fail.
    sqlite3_busy_timeout(db, 2000);
}

void SqliteDatabase::Execute(const char* sql) {
    Check(Handle(), sqlite3_exec(Handle(), sql, nullptr, nullptr, nullptr));
}

bool SqliteDatabase::TryExecute(const char* sql) {
    return sqlite3_exec(Handle(), sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

int SqliteDatabase::Changes() const { return sqlite3_changes(Handle()); }

std::int64_t SqliteDatabase::LastInsertId() const { return sqlite3_last_insert_rowid(Handle()); }

SqliteStatement SqliteDatabase::Prepare(const char* sql) { return SqliteStatement(Handle(), sql); }

void SqliteStatement::Finalizer::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) : db_(db) {
    sqlite3_stmt* statement = nullptr;
    // PERSISTENT tells SQLite the statement will be kept and run many times.
    Check(db, sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr));
    statement_.reset(statement);
}

void SqliteStatement::Bind(int index, std::int64_t value) {
    Check(db_, sqlite3_bind_int64(statement_.get(), index, value));
}

void SqliteStatement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view need not outlive the call.
    Check(db_,
          sqlite3_bind_text(statement_.get(), index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
}

void SqliteStatement::BindBlob(int index, std::string_view bytes) {
    Check(db_, sqlite3_bind_blob64(statement_.get(), index, bytes.data(), bytes.size(), SQLITE_TRANSIENT));
}

bool SqliteStatement::Step() {
    int result = sqlite3_step(statement_.get());
    Check(db_, result);
    return result == SQLITE_ROW;
}

std::int64_t SqliteStatement::Integer(int column) const { return sqlite3_column_int64(statement_.get(), column); }

std::string SqliteStatement::Text(int column) const {
    const unsigned char* text = sqlite3_column_text(statement_.get(), column);
    // A NULL column reads as an empty string. Text is read only up to its first NUL byte.
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

std::string SqliteStatement::Blob(int column) const {
    const void* bytes = sqlite3_column_blob(statement_.get(), column);
    int size = sqlite3_column_bytes(statement_.get(), column);
    // An empty blob can come back as a null pointer; it reads as an empty string, the same as
    // NULL.
    return bytes ? std::string(static_cast<const char*>(bytes), static_cast<size_t>(size)) : std::string();
}

void SqliteStatement::Reset() {
    // The reset's result is ignored, since Step has already thrown for a failed step. Cleared
    // bindings read as NULL on the next run, so each run must bind every parameter.
    sqlite3_reset(statement_.get());
    sqlite3_clear_bindings(statement_.get());
}

}  // namespace scoreserver
