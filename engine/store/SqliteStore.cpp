// SQLite backend of the progress store: opening (replacing an unreadable file, loading one that cannot
// be written), reads, write-through saves and batches.
#include "engine/store/SqliteStore.h"

#include <sqlite3.h>

#include <bit>
#include <cassert>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace sp {

namespace {

namespace fs = std::filesystem;

constexpr int kKindInt = 0;
constexpr int kKindFloat = 1;
// Marks the file as ours, so another program's database that happens to have a `progress` table is not
// mistaken for a save.
constexpr long long kApplicationId = 0x53507067;  // "SPpg"
constexpr long long kSchemaVersion = 1;
// Long enough to ride out another connection's checkpoint, short enough not to hang a frame for good.
constexpr int kBusyTimeoutMs = 2000;

// Floats go in as their 32-bit pattern: SQLite turns a NaN REAL into NULL, and the pattern also gives back
// exactly the bits that went in.
constexpr const char* kCreateSql =
    "CREATE TABLE IF NOT EXISTS progress("
    "key TEXT NOT NULL PRIMARY KEY COLLATE BINARY, kind INTEGER NOT NULL, value INTEGER NOT NULL"
    ") WITHOUT ROWID";
constexpr const char* kGetSql = "SELECT kind, value FROM progress WHERE key = ?1";
constexpr const char* kUpsertSql =
    "INSERT INTO progress(key, kind, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr const char* kDeleteSql = "DELETE FROM progress WHERE key = ?1";
// IMMEDIATE takes the write lock at the start, so a batch cannot fail halfway for want of it.
constexpr const char* kBeginSql = "BEGIN IMMEDIATE";
constexpr const char* kCommitSql = "COMMIT";
constexpr const char* kRollbackSql = "ROLLBACK";
constexpr const char* kAllSql = "SELECT key, kind, value FROM progress ORDER BY key";

struct ExpectedColumn {
    std::string_view name;
    std::string_view type;
    int notNull;
    int primaryKey;
};
constexpr ExpectedColumn kColumns[] = {
    {"key", "TEXT", 1, 1},
    {"kind", "INTEGER", 1, 0},
    {"value", "INTEGER", 1, 0},
};

// Owns a connection while it is being checked; whatever is left unreleased is closed.
struct Connection {
    sqlite3* db = nullptr;
    SqliteStatements sql;

    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() {
        sql.FinalizeAll();
        sqlite3_close_v2(db);
    }
};

// Unreadable: the file is not a store of ours. CannotWrite: it may be one, but it cannot be written, so it
// is worth reading as it is. Fatal: nothing can be done right now.
enum class Verdict { Ok, Unreadable, CannotWrite, Fatal };

enum class Access { ReadWrite, ReadOnly };

struct Attempt {
    Verdict verdict = Verdict::Ok;
    std::string reason;
};

std::string Describe(sqlite3* db, int code) {
    if (db && sqlite3_extended_errcode(db) == code) return sqlite3_errmsg(db);
    return sqlite3_errstr(code);
}

// Whether a failure means the file itself is bad (move it aside) or that nothing can be done right now
// (leave it be): a locked or unreachable save must never be thrown away for a fresh one.
Attempt Fail(sqlite3* db, int code, bool existed) {
    Verdict verdict = Verdict::Fatal;
    if (existed) {
        switch (code & 0xff) {
            case SQLITE_NOTADB:
            case SQLITE_CORRUPT:
            case SQLITE_FORMAT:
            case SQLITE_ERROR:
                verdict = Verdict::Unreadable;
                break;
            // A read-only file or folder says so in one of these; reading the file tells which it was.
            case SQLITE_CANTOPEN:
            case SQLITE_READONLY:
            case SQLITE_PERM:
                verdict = Verdict::CannotWrite;
                break;
            default:
                break;
        }
    }
    return {verdict, Describe(db, code)};
}

int QueryText(sqlite3* db, const char* sql, std::string& out) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            out = text ? reinterpret_cast<const char*>(text) : "";
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            out.clear();
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(stmt);
    return rc;
}

int QueryInt(sqlite3* db, const char* sql, long long& out) {
    std::string text;
    int rc = QueryText(db, sql, text);
    if (rc == SQLITE_OK) out = text.empty() ? 0 : std::stoll(text);
    return rc;
}

// SQLite's check report spans lines and names the schema; the log wants one line about the damage.
std::string OneLine(std::string text) {
    const std::string_view noise = "*** in database main ***";
    if (auto at = text.find(noise); at != std::string::npos) text.erase(at, noise.size());
    for (char& ch : text)
        if (ch == '\n' || ch == '\r') ch = ' ';
    size_t first = text.find_first_not_of(' ');
    size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string("no details") : text.substr(first, last - first + 1);
}

// Checks that the open file is a store of ours; `isNew` when it holds nothing at all yet.
Attempt CheckContents(sqlite3* db, bool existed, bool& isNew) {
    std::string check;
    int rc = QueryText(db, "PRAGMA quick_check(1)", check);
    if (rc != SQLITE_OK) return Fail(db, rc, existed);
    if (check != "ok") return {Verdict::Unreadable, "failed its consistency check: " + OneLine(check)};

    std::vector<std::pair<std::string, std::string>> objects;
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(
        db, "SELECT type, name FROM sqlite_schema WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'", -1, &stmt,
        nullptr);
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(stmt);
        if (rc != SQLITE_ROW) break;
        auto text = [&](int column) {
            const unsigned char* t = sqlite3_column_text(stmt, column);
            return std::string(t ? reinterpret_cast<const char*>(t) : "");
        };
        objects.emplace_back(text(0), text(1));
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return Fail(db, rc, existed);

    isNew = objects.empty();
    if (isNew) return {};
    if (objects.size() != 1 || objects[0].first != "table" || objects[0].second != "progress")
        return {Verdict::Unreadable, "it holds tables other than this game's"};

    rc = sqlite3_prepare_v2(db, "PRAGMA table_info(progress)", -1, &stmt, nullptr);
    size_t seen = 0;
    bool matches = true;
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(stmt);
        if (rc != SQLITE_ROW) break;
        const unsigned char* name = sqlite3_column_text(stmt, 1);
        const unsigned char* type = sqlite3_column_text(stmt, 2);
        bool same = seen < std::size(kColumns) && name && type &&
                    kColumns[seen].name == reinterpret_cast<const char*>(name) &&
                    kColumns[seen].type == reinterpret_cast<const char*>(type) &&
                    kColumns[seen].notNull == sqlite3_column_int(stmt, 3) &&
                    kColumns[seen].primaryKey == sqlite3_column_int(stmt, 5);
        matches = matches && same;
        ++seen;
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return Fail(db, rc, existed);
    if (!matches || seen != std::size(kColumns))
        return {Verdict::Unreadable, "its progress table has other columns"};

    long long applicationId = 0;
    long long version = 0;
    if ((rc = QueryInt(db, "PRAGMA application_id", applicationId)) != SQLITE_OK)
        return Fail(db, rc, existed);
    if ((rc = QueryInt(db, "PRAGMA user_version", version)) != SQLITE_OK) return Fail(db, rc, existed);
    if (applicationId != kApplicationId) return {Verdict::Unreadable, "it was not written by this game"};
    if (version != kSchemaVersion)
        return {Verdict::Unreadable, "it has layout version " + std::to_string(version) + ", not " +
                                         std::to_string(kSchemaVersion)};
    return {};
}

// A URI naming `path` for SQLite, with the characters a URI gives a meaning to escaped.
std::string FileUri(const std::string& path, const char* query) {
    std::string uri = "file:";
    for (char ch : fs::absolute(path).string()) {
        if (ch == '%' || ch == '?' || ch == '#') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(ch));
            uri += escaped;
        } else {
            uri += ch;
        }
    }
    return uri + "?" + query;
}

// Opens an existing store for reading only. A WAL store needs its -shm, which a read-only folder cannot
// give, so the last resort reads the main file as it stands (commits still in a -wal that the folder
// keeps from a crash are then not seen).
int OpenForReading(const std::string& path, sqlite3*& db) {
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK) {
        // Set before the first read: a reader's close must never checkpoint. Where a read-only handle
        // cannot take a write lock that close gives up, but where file locks always succeed (the browser
        // build's file system has none) it would delete a -wal that is about to be moved aside with its file.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        std::string probe;
        rc = QueryText(db, "SELECT count(*) FROM sqlite_schema", probe);
        if (rc == SQLITE_OK) return rc;
    }
    if ((rc & 0xff) != SQLITE_CANTOPEN && (rc & 0xff) != SQLITE_READONLY) return rc;
    sqlite3_close_v2(db);
    db = nullptr;
    return sqlite3_open_v2(FileUri(path, "immutable=1").c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                           nullptr);
}

Attempt TryOpen(const std::string& path, Connection& c, Access access) {
    std::error_code ec;
    fs::file_status status = fs::status(path, ec);
    bool existed = fs::exists(status);
    if (existed && !fs::is_regular_file(status)) return {Verdict::Fatal, "it is not a regular file"};

    int rc = access == Access::ReadOnly
                 ? OpenForReading(path, c.db)
                 : sqlite3_open_v2(path.c_str(), &c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return Fail(c.db, rc, existed);
    sqlite3_extended_result_codes(c.db, 1);
    sqlite3_busy_timeout(c.db, kBusyTimeoutMs);
    // Until the file is known to be ours, closing must not checkpoint: a file that gets moved aside should
    // keep the bytes (and the -wal) it came with.
    sqlite3_db_config(c.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (access == Access::ReadWrite && sqlite3_db_readonly(c.db, "main") == 1)
        return {existed ? Verdict::CannotWrite : Verdict::Fatal, "it is read-only"};

    bool isNew = false;
    Attempt contents = CheckContents(c.db, existed, isNew);
    if (contents.verdict != Verdict::Ok) return contents;
    if (access == Access::ReadOnly) return isNew ? Attempt{Verdict::Fatal, "it is empty"} : Attempt{};

    // WAL makes a commit a single append, so a kill at any point leaves either the old value or the new
    // one. synchronous=NORMAL then skips the fsync per commit: the appended frame is in the OS page cache
    // as soon as the call returns, which survives the process being killed or crashing; only a power cut or
    // OS crash can lose the last few commits, and even then the file stays consistent. A file system that
    // refuses WAL leaves the rollback journal in place, which is just as crash-safe, only slower.
    std::string mode;
    if ((rc = QueryText(c.db, "PRAGMA journal_mode=WAL", mode)) != SQLITE_OK) return Fail(c.db, rc, existed);
    if ((rc = sqlite3_exec(c.db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return Fail(c.db, rc, existed);

    if (isNew) {
        std::string create = std::string("BEGIN IMMEDIATE; ") + kCreateSql +
                             "; PRAGMA application_id=" + std::to_string(kApplicationId) +
                             "; PRAGMA user_version=" + std::to_string(kSchemaVersion) + "; COMMIT";
        rc = sqlite3_exec(c.db, create.c_str(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            Attempt failed{Verdict::Fatal, Describe(c.db, rc)};
            sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
            return failed;
        }
    }

    const std::pair<const char*, sqlite3_stmt**> statements[] = {
        {kGetSql, &c.sql.get},     {kUpsertSql, &c.sql.upsert}, {kDeleteSql, &c.sql.erase},
        {kBeginSql, &c.sql.begin}, {kCommitSql, &c.sql.commit}, {kRollbackSql, &c.sql.rollback}};
    for (auto [sql, stmt] : statements) {
        rc = sqlite3_prepare_v3(c.db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
        if (rc != SQLITE_OK) return Fail(c.db, rc, existed);
    }
    sqlite3_db_config(c.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return {};
}

std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

// Moves the file and its companions to a name no file has yet; the new name, or empty with `error` set.
std::string MoveAside(const std::string& path, std::string& error) {
    const std::string base = path + ".corrupt-" + Timestamp();
    std::string aside = base;
    auto taken = [](const std::string& name) {
        std::error_code ec;
        if (fs::exists(fs::symlink_status(name, ec))) return true;
        for (const char* suffix : kCompanions)
            if (fs::exists(fs::symlink_status(name + suffix, ec))) return true;
        return false;
    };
    for (int n = 1; taken(aside); ++n) aside = base + "-" + std::to_string(n);

    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec) {
        error = ec.message();
        return {};
    }
    // A companion left behind would be replayed into the fresh store as if it belonged to it.
    for (const char* suffix : kCompanions) {
        const std::string companion = path + suffix;
        if (!fs::exists(fs::symlink_status(companion, ec))) continue;
        fs::rename(companion, aside + suffix, ec);
        if (ec) fs::remove(companion, ec);
        if (ec) {
            error = "could not move " + fs::path(companion).filename().string() + ": " + ec.message();
            return {};
        }
    }
    return aside;
}

}  // namespace

namespace {

// Every value of the open store, as the store's own reads would give it, into `out`.
int LoadAll(sqlite3* db, MemoryStore& out) {
    sqlite3_stmt* all = nullptr;
    int rc = sqlite3_prepare_v2(db, kAllSql, -1, &all, nullptr);
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(all);
        if (rc != SQLITE_ROW) break;
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(all, 0));
        std::string key(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(all, 0)));
        const bool integer = sqlite3_column_type(all, 2) == SQLITE_INTEGER;
        const long long value = sqlite3_column_int64(all, 2);
        const int kind = sqlite3_column_int(all, 1);
        if (integer && kind == kKindInt && value >= INT_MIN && value <= INT_MAX)
            out.SetInt(key, static_cast<int>(value));
        else if (integer && kind == kKindFloat && value >= 0 && value <= UINT32_MAX)
            out.SetFloat(key, std::bit_cast<float>(static_cast<uint32_t>(value)));
    }
    sqlite3_finalize(all);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

}  // namespace

void SqliteStatements::FinalizeAll() {
    for (sqlite3_stmt* stmt : {get, upsert, erase, begin, commit, rollback}) sqlite3_finalize(stmt);
    *this = {};
}

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::string& path, Log& log) {
    auto make = [&](Connection& c) {
        auto store = std::unique_ptr<SqliteStore>(new SqliteStore(path, log, c.db, c.sql));
        c.db = nullptr;
        c.sql = {};
        return store;
    };

    std::string firstReason;
    {
        Connection c;
        Attempt attempt = TryOpen(path, c, Access::ReadWrite);
        if (attempt.verdict == Verdict::Ok) return make(c);
        if (attempt.verdict == Verdict::Fatal) {
            log.Error("Could not open progress file " + path + " (" + attempt.reason + ")");
            return nullptr;
        }
        firstReason = std::move(attempt.reason);
    }  // closed here, before the file is read again or moved

    // Whether it cannot be written or cannot be read at all, reading it says which: only a file that
    // cannot be read as our store is moved aside.
    {
        Connection c;
        Attempt reading = TryOpen(path, c, Access::ReadOnly);
        if (reading.verdict == Verdict::Ok) {
            auto unsaved = std::make_unique<MemoryStore>();
            int rc = LoadAll(c.db, *unsaved);
            if (rc == SQLITE_OK) {
                log.Warning("Progress file " + path + " cannot be written (" + firstReason +
                            "); progress will not be saved this session");
                return std::unique_ptr<SqliteStore>(new SqliteStore(path, log, std::move(unsaved)));
            }
            reading = Fail(c.db, rc, true);
        }
        if (reading.verdict == Verdict::Fatal) {
            log.Error("Could not open progress file " + path + " (" + reading.reason + ")");
            return nullptr;
        }
        firstReason = std::move(reading.reason);
    }

    std::string moveError;
    std::string aside = MoveAside(path, moveError);
    if (aside.empty()) {
        log.Error("Progress file " + path + " could not be read (" + firstReason +
                  ") and could not be moved aside (" + moveError + ")");
        return nullptr;
    }
    const std::string asideName = fs::path(aside).filename().string();

    Connection c;
    Attempt fresh = TryOpen(path, c, Access::ReadWrite);
    if (fresh.verdict != Verdict::Ok) {
        log.Error("Progress file " + path + " could not be read (" + firstReason + "); moved it to " +
                  asideName + " but could not start a fresh one (" + fresh.reason + ")");
        return nullptr;
    }
    log.Warning("Progress file " + path + " could not be read (" + firstReason + "); moved it to " +
                asideName + " and started fresh");
    return make(c);
}

SqliteStore::SqliteStore(std::string path, Log& log, sqlite3* db, SqliteStatements statements)
    : path_(std::move(path)), log_(log), db_(db), sql_(statements) {}

SqliteStore::SqliteStore(std::string path, Log& log, std::unique_ptr<MemoryStore> unsaved)
    : path_(std::move(path)), log_(log), unsaved_(std::move(unsaved)) {}

SqliteStore::~SqliteStore() {
    // An unfinished batch is rolled back by the close: it never committed.
    sql_.FinalizeAll();
    sqlite3_close_v2(db_);
}

namespace {

// An empty string_view may carry a null pointer, which SQLite would bind as NULL rather than "".
int BindKey(sqlite3_stmt* stmt, std::string_view key) {
    return sqlite3_bind_text64(stmt, 1, key.data() ? key.data() : "", key.size(), SQLITE_STATIC, SQLITE_UTF8);
}

}  // namespace

SqliteStore::Row SqliteStore::Read(std::string_view key) const {
    Row row;
    int rc = BindKey(sql_.get, key);
    if (rc == SQLITE_OK) rc = sqlite3_step(sql_.get);
    if (rc == SQLITE_ROW) {
        row.found = true;
        row.kind = sqlite3_column_int(sql_.get, 0);
        // Anything but an integer can only come from outside hands; it reads as no value of either kind.
        if (sqlite3_column_type(sql_.get, 1) != SQLITE_INTEGER) row.kind = -1;
        row.value = sqlite3_column_int64(sql_.get, 1);
        rc = SQLITE_DONE;
    }
    if (rc == SQLITE_DONE)
        ReportRecovery(readFailures_, "Reading progress from");
    else
        ReportFailure(readFailures_, "read progress from", rc);
    sqlite3_reset(sql_.get);
    return row;
}

void SqliteStore::AfterWrite(int code) {
    if (code != SQLITE_DONE) {
        if (batchDepth_ > 0) batchFailed_ = true;
        ReportFailure(writeFailures_, "save progress to", code);
    } else if (batchDepth_ == 0) {
        ReportRecovery(writeFailures_, "Saving progress to");
    }
}

void SqliteStore::Write(std::string_view key, int kind, long long value) {
    if (!Writable()) return;
    int rc = BindKey(sql_.upsert, key);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int(sql_.upsert, 2, kind);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int64(sql_.upsert, 3, value);
    if (rc == SQLITE_OK) rc = sqlite3_step(sql_.upsert);
    sqlite3_reset(sql_.upsert);
    AfterWrite(rc);
}

int SqliteStore::GetInt(std::string_view key, int fallback) const {
    if (unsaved_) return unsaved_->GetInt(key, fallback);
    Row row = Read(key);
    if (!row.found || row.kind != kKindInt || row.value < INT_MIN || row.value > INT_MAX) return fallback;
    return static_cast<int>(row.value);
}

float SqliteStore::GetFloat(std::string_view key, float fallback) const {
    if (unsaved_) return unsaved_->GetFloat(key, fallback);
    Row row = Read(key);
    if (!row.found || row.kind != kKindFloat || row.value < 0 || row.value > UINT32_MAX) return fallback;
    return std::bit_cast<float>(static_cast<uint32_t>(row.value));
}

void SqliteStore::SetInt(std::string_view key, int value) {
    if (unsaved_) return unsaved_->SetInt(key, value);
    Write(key, kKindInt, value);
}

void SqliteStore::SetFloat(std::string_view key, float value) {
    if (unsaved_) return unsaved_->SetFloat(key, value);
    Write(key, kKindFloat, std::bit_cast<uint32_t>(value));
}

bool SqliteStore::HasKey(std::string_view key) const {
    if (unsaved_) return unsaved_->HasKey(key);
    return Read(key).found;
}

void SqliteStore::DeleteKey(std::string_view key) {
    if (unsaved_) return unsaved_->DeleteKey(key);
    if (!Writable()) return;
    int rc = BindKey(sql_.erase, key);
    if (rc == SQLITE_OK) rc = sqlite3_step(sql_.erase);
    sqlite3_reset(sql_.erase);
    AfterWrite(rc);
}

void SqliteStore::DeleteAll() {
    if (unsaved_) return unsaved_->DeleteAll();
    if (!Writable()) return;
    int rc = sqlite3_exec(db_, "DELETE FROM progress", nullptr, nullptr, nullptr);
    AfterWrite(rc == SQLITE_OK ? SQLITE_DONE : rc);
}

void SqliteStore::BeginBatch() {
    if (batchDepth_++ > 0) return;
    batchFailed_ = false;
    if (unsaved_) return;
    int rc = sqlite3_step(sql_.begin);
    sqlite3_reset(sql_.begin);
    if (rc != SQLITE_DONE) {
        // Without its transaction the batch could only be saved piecemeal, so none of it is.
        batchFailed_ = true;
        ReportFailure(writeFailures_, "save progress to", rc);
    }
}

bool SqliteStore::CommitBatch() {
    assert(batchDepth_ > 0 && "CommitBatch without BeginBatch: pair them through ProgressBatch");
    if (batchDepth_ == 0) return false;
    if (--batchDepth_ > 0) return true;
    if (unsaved_) return false;  // said once, when the file was opened
    if (!batchFailed_) {
        int rc = sqlite3_step(sql_.commit);
        sqlite3_reset(sql_.commit);
        if (rc == SQLITE_DONE) {
            ReportRecovery(writeFailures_, "Saving progress to");
            return true;
        }
        ReportFailure(writeFailures_, "save progress to", rc);
    }
    // Some failures end the transaction on their own; whatever is left of it must not be saved.
    if (!sqlite3_get_autocommit(db_)) {
        sqlite3_step(sql_.rollback);
        sqlite3_reset(sql_.rollback);
    }
    batchFailed_ = false;
    return false;
}

std::vector<std::pair<std::string, StoredValue>> SqliteStore::Entries() const {
    if (unsaved_) return unsaved_->Entries();
    std::vector<std::pair<std::string, StoredValue>> out;
    sqlite3_stmt* all = nullptr;
    if (sqlite3_prepare_v2(db_, kAllSql, -1, &all, nullptr) != SQLITE_OK) return out;
    while (sqlite3_step(all) == SQLITE_ROW) {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(all, 0));
        std::string key(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(all, 0)));
        long long value = sqlite3_column_int64(all, 2);
        if (sqlite3_column_int(all, 1) == kKindFloat)
            out.emplace_back(std::move(key), std::bit_cast<float>(static_cast<uint32_t>(value)));
        else
            out.emplace_back(std::move(key), static_cast<int>(value));
    }
    sqlite3_finalize(all);
    return out;
}

void SqliteStore::ReportFailure(FailureBurst& burst, std::string_view action, int code) const {
    ++burst.failures;
    if (burst.failures != 1 && burst.failures % FailureBurst::kRepeatEvery != 0) return;
    std::string line = "Could not " + std::string(action) + " " + path_ + " (" + Describe(db_, code) + ")";
    if (burst.failures > 1) line += "; " + std::to_string(burst.failures) + " failures in a row";
    log_.Error(line);
}

void SqliteStore::ReportRecovery(FailureBurst& burst, std::string_view action) const {
    if (burst.failures == 0) return;
    log_.Info(std::string(action) + " " + path_ + " works again, after " + std::to_string(burst.failures) +
              " failures");
    burst.failures = 0;
}

}  // namespace sp
