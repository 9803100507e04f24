// The progress store the game ships with: a single SQLite file, written through on every Set (or at the end
// of every batch) so that a crash or a kill loses nothing the game was told had been saved.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/ProgressStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace sp {

class Log;

// The prepared statements of a store's connection, finalized by whoever owns the connection.
struct SqliteStatements {
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* erase = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;

    void FinalizeAll();
};

// Meant for one thread: the game's main loop.
class SqliteStore : public ProgressStore {
public:
    // Opens the store at `path`, creating it if absent. A file that is not a readable store is moved aside
    // to "<path>.corrupt-<timestamp>" and replaced by an empty one, with one warning in `log`. An intact
    // store that cannot be written (a read-only file or folder) is loaded as it is, with one warning that
    // progress will not be saved: the session then plays on its own copy and writes nothing (readOnly()).
    // Null, after one error in `log`, only when no store can be had at `path` at all.
    static std::unique_ptr<SqliteStore> Open(const std::string& path, Log& log);

    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    int GetInt(std::string_view key, int fallback = 0) const override;
    float GetFloat(std::string_view key, float fallback = 0) const override;
    void SetInt(std::string_view key, int value) override;
    void SetFloat(std::string_view key, float value) override;
    bool HasKey(std::string_view key) const override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;
    // One SQLite transaction per outermost batch. A write that fails inside a batch fails the whole batch:
    // its other writes are rolled back and the ones after it are dropped, so the file never holds part of
    // an event.
    void BeginBatch() override;
    bool CommitBatch() override;
    std::vector<std::pair<std::string, StoredValue>> Entries() const override;

    const std::string& path() const { return path_; }
    // Loaded from a file that cannot be written: every change stays in this session.
    bool readOnly() const { return unsaved_ != nullptr; }

private:
    // Failures come in bursts (a full disk fails every write until space is freed), so a burst gets one
    // line at its start and one per kRepeatEvery after, rather than one per frame.
    struct FailureBurst {
        static constexpr int kRepeatEvery = 100;
        int failures = 0;
    };

    struct Row {
        bool found = false;
        int kind = 0;
        long long value = 0;
    };

    SqliteStore(std::string path, Log& log, sqlite3* db, SqliteStatements statements);
    SqliteStore(std::string path, Log& log, std::unique_ptr<MemoryStore> unsaved);

    Row Read(std::string_view key) const;
    void Write(std::string_view key, int kind, long long value);
    // Whether a write may go ahead: not once its batch has failed.
    bool Writable() const { return batchDepth_ == 0 || !batchFailed_; }
    void AfterWrite(int code);
    void ReportFailure(FailureBurst& burst, std::string_view action, int code) const;
    void ReportRecovery(FailureBurst& burst, std::string_view action) const;

    std::string path_;
    Log& log_;
    sqlite3* db_ = nullptr;  // null in a read-only session
    SqliteStatements sql_;
    std::unique_ptr<MemoryStore> unsaved_;  // the session's copy when the file cannot be written
    int batchDepth_ = 0;                    // open batches, >= 0
    bool batchFailed_ = false;              // a write of the open batch failed; it will be rolled back
    mutable FailureBurst readFailures_;
    FailureBurst writeFailures_;
};

}  // namespace sp
