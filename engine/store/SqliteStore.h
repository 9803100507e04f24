// The progress store the game ships with: a single SQLite file, written through on every Set so that a
// crash or a kill loses nothing the game was told had been saved.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/store/ProgressStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace sp {

class Log;

// Meant for one thread: the game's main loop.
class SqliteStore : public ProgressStore {
public:
    // Opens the store at `path`, creating it if absent. A file that is not a readable store is moved aside
    // to "<path>.corrupt-<timestamp>" and replaced by an empty one, with one warning in `log`. Null, after
    // one error in `log`, only when no store can be had at `path` at all.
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
    std::vector<std::pair<std::string, StoredValue>> Entries() const override;

    const std::string& path() const { return path_; }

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

    SqliteStore(std::string path, Log& log, sqlite3* db, sqlite3_stmt* get, sqlite3_stmt* upsert,
                sqlite3_stmt* erase);

    Row Read(std::string_view key) const;
    void Write(std::string_view key, int kind, long long value);
    void ReportFailure(FailureBurst& burst, std::string_view action, int code) const;
    void ReportRecovery(FailureBurst& burst, std::string_view action) const;

    std::string path_;
    Log& log_;
    sqlite3* db_;
    sqlite3_stmt* get_;
    sqlite3_stmt* upsert_;
    sqlite3_stmt* erase_;
    mutable FailureBurst readFailures_;
    FailureBurst writeFailures_;
};

}  // namespace sp
