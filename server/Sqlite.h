// Thin RAII wrappers over the SQLite C interface: a connection and a prepared statement. Every
// failure throws SqliteError with the file's path and SQLite's message.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ScoreStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace scoreserver {

class SqliteError : public StoreError {
public:
    using StoreError::StoreError;
};

class SqliteStatement;

class SqliteDatabase {
public:
    enum class Mode { OpenOrCreate, OpenExisting };
    explicit SqliteDatabase(const std::string& path, Mode mode = Mode::OpenOrCreate);
    // Runs statements that take no parameters and return no rows.
    void Execute(const char* sql);
    // The same for work that may fail now and then as a matter of course (a checkpoint while
    // descriptors or locks are short): whether it succeeded, without an exception.
    bool TryExecute(const char* sql);
    SqliteStatement Prepare(const char* sql);
    // Rows changed by the latest statement.
    int Changes() const;
    // The rowid the latest INSERT gave its row.
    std::int64_t LastInsertId() const;
    sqlite3* Handle() const { return db_.get(); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    struct Closer {
        void operator()(sqlite3* db) const;
    };
    std::unique_ptr<sqlite3, Closer> db_;
};

class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, const char* sql);
    // Parameters count from 1, as in SQLite.
    void Bind(int index, std::int64_t value);
    void Bind(int index, std::string_view text);
    void BindBlob(int index, std::string_view bytes);
    // True while a row is ready; false once the statement is done.
    bool Step();
    std::int64_t Integer(int column) const;
    std::string Text(int column) const;
    std::string Blob(int column) const;
    // Clears the bindings and makes the statement ready to run again.
    void Reset();

private:
    struct Finalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    sqlite3* db_;
    std::unique_ptr<sqlite3_stmt, Finalizer> statement_;
};

}  // namespace scoreserver
