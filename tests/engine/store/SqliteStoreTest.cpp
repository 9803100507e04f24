// The SQLite store beyond the shared semantics: surviving reopen and kill -9, replacing unreadable files
// without losing their bytes, and living through a full disk.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/store/ProgressBatch.h"
#include "engine/store/SqliteStore.h"
#include "tests/engine/store/StoreTestSupport.h"
#include "tests/support/ChildProcess.h"

namespace sp {
namespace {

namespace fs = std::filesystem;
using testing::BecomePlayer;
using testing::Bits;
using testing::ChildGuard;
using testing::GiveToPlayer;
using testing::InChild;
using testing::KillPoint;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// Runs SQL on a database behind the store's back; `keepWal` leaves the -wal in place as a crash would.
void Exec(const std::string& path, const std::string& sql, bool keepWal = false) {
    // sqlite3_open creates the file when it is absent, which the cases that start from nothing
    // rely on.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    // error stays null on success, and sqlite3_free accepts null.
    sqlite3_free(error);
    // Closing the last connection normally copies the -wal into the database and deletes it. This
    // setting turns that off, so the commits stay in the -wal.
    if (keepWal) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(db);
}

// First column of the first row, as text; "error: ..." when the query fails.
std::string Query(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string result;
    // Opening read-only keeps a query from creating the file: a wrong path gives an error text
    // instead of an empty database.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails. It carries the message, and
        // it still has to be closed below.
        result = std::string("error: ") + sqlite3_errmsg(db);
    } else {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            result = std::string("error: ") + sqlite3_errmsg(db);
        } else if (sqlite3_step(stmt) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            // A NULL column reads as an empty string, because building a std::string from a null
            // pointer is undefined.
            result = text ? reinterpret_cast<const char*>(text) : "";
        } else {
            // A query that yields no row ends here too, so it cannot be mistaken for an empty
            // value.
            result = std::string("error: ") + sqlite3_errmsg(db);
        }
        // The statement must be finalized before the close, or sqlite3_close refuses and the
        // connection stays open. After a failed prepare stmt is null, which finalize accepts.
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return result;
}

// Names of the files a corrupt store was moved to, companions left out.
std::vector<std::string> Asides(const TempDir& dir) {
    std::vector<std::string> names;
    // The order of a directory listing is unspecified, so callers must not rely on which name
    // comes first.
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        std::string name = entry.path().filename().string();
        if (name.find(".corrupt-") == std::string::npos) continue;
        // The companions of a moved file have ".corrupt-" in their names as well, so only the
        // ending tells them from the database itself.
        if (name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal")) continue;
        names.push_back(name);
    }
    return names;
}

// "progress.db.corrupt-20261223-172900", with "-<n>" after it when that name was taken.
bool IsAsideName(std::string_view name) {
    constexpr std::string_view prefix = "progress.db.corrupt-";
    if (!name.starts_with(prefix)) return false;
    name.remove_prefix(prefix.size());
    // Takes `count` digits off the front of name, or returns false and leaves name as it was. For
    // "20261223-172900", digits(8) leaves "-172900"; after the dash is removed, digits(6) leaves
    // nothing.
    auto digits = [&](size_t count) {
        if (name.size() < count) return false;
        for (size_t i = 0; i < count; ++i)
            if (name[i] < '0' || name[i] > '9') return false;
        name.remove_prefix(count);
        return true;
    };
    if (!digits(8) || !name.starts_with('-')) return false;
    name.remove_prefix(1);
    if (!digits(6)) return false;
    if (name.empty()) return true;
    if (!name.starts_with('-')) return false;
    name.remove_prefix(1);
    // digits(0) would succeed, so the check for empty is what rejects a name that ends in a bare
    // dash. A suffix such as "-2" passes.
    return !name.empty() && digits(name.size());
}

size_t CountLevel(const Log& log, LogLevel level) {
    size_t n = 0;
    for (const auto& line : log.lines()) n += line.level == level;
    return n;
}

class SqliteStoreTest : public ::testing::Test {
protected:
    TempDir dir_;
    // Built from dir_, so it must be declared after it.
    std::string path_ = dir_.File("progress.db");
    Log log_;
};

TEST_F(SqliteStoreTest, ValuesSurviveClosingAndReopening) {
    using L = std::numeric_limits<float>;
    const float floats[] = {0.1f, -0.0f, L::denorm_min(), L::max(), -L::infinity(), L::quiet_NaN()};
    {
        auto store = SqliteStore::Open(path_, log_);
        ASSERT_NE(store, nullptr);
        store->SetInt("min", INT_MIN);
        store->SetInt("max", INT_MAX);
        store->SetInt("gone", 1);
        store->SetInt("Level", 1);
        store->SetInt("level", 2);
        // The keys run from f0 to f5, and the loop after reopening rebuilds them from the same
        // index.
        for (size_t i = 0; i < std::size(floats); ++i) store->SetFloat("f" + std::to_string(i), floats[i]);
        store->DeleteKey("gone");
    }
    // The second pass checks that merely opening and closing the store changed nothing.
    for (int reopen = 0; reopen < 2; ++reopen) {
        auto store = SqliteStore::Open(path_, log_);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->GetInt("min"), INT_MIN);
        EXPECT_EQ(store->GetInt("max"), INT_MAX);
        EXPECT_FALSE(store->HasKey("gone"));
        EXPECT_EQ(store->GetInt("Level"), 1);
        EXPECT_EQ(store->GetInt("level"), 2);
        for (size_t i = 0; i < std::size(floats); ++i)
            EXPECT_EQ(Bits(store->GetFloat("f" + std::to_string(i), 5.0f)), Bits(floats[i])) << "f" << i;
    }
    EXPECT_TRUE(log_.lines().empty());
    EXPECT_TRUE(Asides(dir_).empty());
    // WAL mode is recorded in the database file, so a separate connection can see it once the
    // store is closed.
    EXPECT_EQ(Query(path_, "PRAGMA journal_mode"), "wal");
}

TEST_F(SqliteStoreTest, EmptyExistingFileIsANewStoreNotACorruptOne) {
    // SQLite takes a zero-byte file as a valid empty database, so there is nothing here to
    // preserve or to warn about.
    WriteBytes(path_, "");
    auto store = SqliteStore::Open(path_, log_);
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(log_.lines().empty());
    EXPECT_TRUE(Asides(dir_).empty());
    store->SetInt("a", 1);
    EXPECT_EQ(store->GetInt("a"), 1);
}

struct UnreadableCase {
    const char* name;
    // Writes the bad file at `path`. It may use fatal assertions, which return only from this
    // function, so the caller has to check for failure afterwards.
    void (*make)(const std::string& path);
    const char* reason;  // what the log line must say went wrong
    // Run on the moved-aside file; empty when there is nothing in it to look for.
    const char* asideQuery = "";
    const char* asideAnswer = "";
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const UnreadableCase& unreadable, std::ostream* out) {
    *out << unreadable.name;
}

std::string Garbage(size_t size, unsigned seed) {
    // The standard fixes the sequence mt19937 gives for a seed, so a failing case can be repeated
    // with the same bytes.
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    return bytes;
}

void MakeOurStore(const std::string& path) {
    // A log of its own keeps these lines out of the test's log, where exactly one line is expected
    // later.
    Log log;
    auto store = SqliteStore::Open(path, log);
    ASSERT_NE(store, nullptr);
    // 400 rows make the file long enough to damage a page in its middle; the DamagedPage case
    // asserts at least three pages of 4096 bytes.
    for (int i = 0; i < 400; ++i) store->SetInt("key-number-" + std::to_string(i), i);
}

const UnreadableCase kUnreadable[] = {
    {"GarbageBytesWithStaleWal",
     [](const std::string& path) {
         WriteBytes(path, Garbage(8192, 1));
         // The -wal is random as well, so the test can check that both files move together and
         // that the fresh store does not inherit this one.
         WriteBytes(path + "-wal", Garbage(1000, 2));
     },
     "file is not a database"},
    {"TextFile", [](const std::string& path) { WriteBytes(path, "my notes about the game\n"); },
     "file is not a database"},
    {"ProgressTableWithOtherColumns",
     [](const std::string& path) {
         // The table has the expected name but not the expected columns, so checking the name
         // alone would accept it.
         Exec(path,
              "CREATE TABLE progress(name TEXT, score REAL); INSERT INTO progress VALUES('Level', 3.5)");
     },
     "other columns", "SELECT score FROM progress WHERE name = 'Level'", "3.5"},
    {"OtherProgramsTables",
     [](const std::string& path) { Exec(path, "CREATE TABLE scores(who TEXT, points INTEGER)"); },
     "tables other than"},
    {"OurLayoutWithoutOurMark",
     [](const std::string& path) {
         // Here the layout raises no complaint, yet the file was made by plain SQL; the store must
         // still turn it down and say why.
         Exec(path,
              "CREATE TABLE progress(key TEXT NOT NULL PRIMARY KEY COLLATE BINARY, kind INTEGER NOT NULL, "
              "value INTEGER NOT NULL) WITHOUT ROWID");
     },
     "not written by this game"},
    {"OtherProgramsWalDatabase",
     [](const std::string& path) {
         // The row exists only in the -wal, since keepWal prevents the copy into the database.
         // Moving the main file alone would lose 'ann' and her 12 points, which the query on the
         // moved file would show.
         Exec(path,
              "PRAGMA journal_mode=WAL; CREATE TABLE scores(who TEXT, points INTEGER); "
              "INSERT INTO scores VALUES('ann', 12)",
              true);
         ASSERT_TRUE(fs::exists(path + "-wal"));
     },
     "tables other than", "SELECT points FROM scores WHERE who = 'ann'", "12"},
    {"DamagedPage",
     [](const std::string& path) {
         MakeOurStore(path);
         std::string bytes = ReadBytes(path);
         ASSERT_GE(bytes.size(), 3u * 4096);
         // This overwrites the third page, bytes 8192 to 12287. The header in the first page stays
         // intact, so the file still looks like a database and the damage has to be found by the
         // consistency check.
         std::fill(bytes.begin() + 2 * 4096, bytes.begin() + 3 * 4096, '\xff');
         WriteBytes(path, bytes);
     },
     "failed its consistency check"},
    {"Truncated",
     [](const std::string& path) {
         MakeOurStore(path);
         // The header survives in the first half, but the pages of the second half are gone.
         fs::resize_file(path, fs::file_size(path) / 2);
     },
     "malformed"},
};

class UnreadableFileTest : public SqliteStoreTest, public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableFileTest, IsMovedAsideWithOneWarningAndAFreshStoreWorks) {
    GetParam().make(path_);
    // A failed ASSERT inside make returns only from make, so without this line the test would go
    // on with a half-built file.
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    // Both files must be read before Open, which moves them away and puts a fresh store at the
    // same path.
    const std::string original = ReadBytes(path_);
    const bool hadWal = fs::exists(path_ + "-wal");
    const std::string originalWal = hadWal ? ReadBytes(path_ + "-wal") : "";

    auto store = SqliteStore::Open(path_, log_);
    ASSERT_NE(store, nullptr);

    // Exactly one line: neither silence nor a message for each step of the recovery.
    ASSERT_EQ(log_.lines().size(), 1u);
    const LogLine& line = log_.lines().front();
    EXPECT_EQ(line.level, LogLevel::Warning);
    const std::vector<std::string> asides = Asides(dir_);
    ASSERT_EQ(asides.size(), 1u);
    const std::string aside = dir_.File(asides[0]);
    EXPECT_TRUE(IsAsideName(asides[0])) << asides[0];
    EXPECT_NE(line.text.find("Progress file " + path_), std::string::npos) << line.text;
    EXPECT_NE(line.text.find("moved it to " + asides[0] + " and started fresh"), std::string::npos)
        << line.text;
    EXPECT_NE(line.text.find(GetParam().reason), std::string::npos) << line.text;
    // SQLite messages and paths go into this text, but it must stay on a single line of the log.
    EXPECT_EQ(line.text.find('\n'), std::string::npos) << line.text;

    EXPECT_EQ(ReadBytes(aside), original) << "the unreadable file must be kept byte for byte";
    if (hadWal) {
        // SQLite finds a -wal by the name of its database, so the moved one must carry the new
        // name plus "-wal" to remain usable.
        EXPECT_EQ(ReadBytes(aside + "-wal"), originalWal);
        // The fresh store may have a -wal of its own at this path, so the contents are compared
        // rather than the file's absence.
        EXPECT_NE(ReadBytes(path_ + "-wal"), originalWal)
            << "a stale -wal must not be left for the fresh store";
    }

    // The DamagedPage and Truncated cases held this key before; a fresh store must not bring it
    // back.
    EXPECT_FALSE(store->HasKey("key-number-1"));
    store->SetInt("after", 11);
    EXPECT_EQ(store->GetInt("after"), 11);
    // Closes the store, so that the reopening below reads what was saved rather than sharing the
    // file with a live connection.
    store.reset();

    // Tests the first character, so the default empty query skips the check.
    if (*GetParam().asideQuery) {
        EXPECT_EQ(Query(aside, GetParam().asideQuery), GetParam().asideAnswer)
            << "the moved file lost its data";
    }

    Log again;
    // Opening again must be silent and move nothing more, which shows that the replacement itself
    // counts as readable.
    store = SqliteStore::Open(path_, again);
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(again.lines().empty()) << again.lines().front().text;
    EXPECT_EQ(store->GetInt("after"), 11);
    EXPECT_EQ(Asides(dir_).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnreadableFileTest, ::testing::ValuesIn(kUnreadable),
                         [](const ::testing::TestParamInfo<UnreadableCase>& info) {
                             return info.param.name;
                         });

TEST_F(SqliteStoreTest, EachCorruptionGetsItsOwnAsideName) {
    // Different seeds give different contents, so each moved file can be traced back to its
    // original.
    const std::string first = Garbage(4096, 3);
    const std::string second = Garbage(4096, 4);
    WriteBytes(path_, first);
    // The returned store is a temporary and closes at the end of this statement, before its files
    // are removed.
    ASSERT_NE(SqliteStore::Open(path_, log_), nullptr);
    // Same second, most likely: the second one must not overwrite the first.
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path_ + suffix);
    WriteBytes(path_, second);
    ASSERT_NE(SqliteStore::Open(path_, log_), nullptr);

    EXPECT_EQ(CountLevel(log_, LogLevel::Warning), 2u);
    EXPECT_EQ(log_.lines().size(), 2u);
    std::vector<std::string> contents;
    for (const auto& name : Asides(dir_)) {
        EXPECT_TRUE(IsAsideName(name)) << name;
        contents.push_back(ReadBytes(dir_.path() / name));
    }
    ASSERT_EQ(contents.size(), 2u);
    // Either order is accepted, because the directory listing promises none.
    EXPECT_TRUE((contents[0] == first && contents[1] == second) ||
                (contents[0] == second && contents[1] == first));
}

TEST_F(SqliteStoreTest, StoreThatCannotBeCreatedGivesNullAndOneError) {
    // SQLite creates a missing file but not a missing folder, so opening must fail here.
    const std::string unreachable = dir_.File("missing-folder/progress.db");
    EXPECT_EQ(SqliteStore::Open(unreachable, log_), nullptr);
    ASSERT_EQ(log_.lines().size(), 1u);
    EXPECT_EQ(log_.lines()[0].level, LogLevel::Error);
    EXPECT_NE(log_.lines()[0].text.find(unreachable), std::string::npos) << log_.lines()[0].text;

    // A folder where the file should be is not ours to move away.
    log_.Clear();
    fs::create_directory(path_);
    EXPECT_EQ(SqliteStore::Open(path_, log_), nullptr);
    EXPECT_EQ(log_.lines().size(), 1u);
    EXPECT_EQ(CountLevel(log_, LogLevel::Error), 1u);
    EXPECT_TRUE(fs::is_directory(path_));
    EXPECT_TRUE(Asides(dir_).empty());
}

// The round is part of the key, so a later round does not overwrite what earlier rounds wrote:
// round 2, number 17 gives "r2-k17".
std::string CrashKey(int round, int32_t i) {
    return "r" + std::to_string(round) + "-k" + std::to_string(i);
}

// A child writes numbered keys and sends each number through a pipe once its SetInt has returned.
// The parent kills it partway, collects the numbers sent, reopens the store and expects each of
// those keys. Later rounds continue on the same file, so recovery is repeated on a store that has
// already been through it.
TEST_F(SqliteStoreTest, KilledWriterLosesNoAcknowledgedWrite) {
    SP_SKIP_WITHOUT_FORK();
    using Clock = std::chrono::steady_clock;
    constexpr int kRounds = 5;
    constexpr size_t kEnoughAcks = 2000;
    std::vector<size_t> acked;

    for (int round = 0; round < kRounds; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Never return into the test framework from here.
            close(fds[0]);
            Log log;
            auto store = SqliteStore::Open(path_, log);
            if (!store || !log.lines().empty()) _exit(3);
            for (int32_t i = 0; i < INT32_MAX; ++i) {
                store->SetInt(CrashKey(round, i), i);
                // The number goes out only after SetInt has returned, so whatever the parent
                // receives stands for a finished write. A write cut off by the kill has no number
                // in the pipe and is not counted.
                if (write(fds[1], &i, sizeof i) != sizeof i) _exit(4);
            }
            _exit(0);
        }
        ChildGuard child(pid);
        // The parent must close its copy of the write end, or read would not report the end of the
        // pipe after the child dies and the draining loop below would hang.
        close(fds[1]);

        std::vector<int32_t> acks;
        std::string pending;
        // Returns false only at the end of the pipe or on a read error. A timeout returns true, so
        // it is the caller's deadline that ends the waiting.
        auto readSome = [&](int timeoutMs) {
            pollfd readable{fds[0], POLLIN, 0};
            if (poll(&readable, 1, timeoutMs) <= 0) return true;
            char buffer[4096];
            ssize_t got = read(fds[0], buffer, sizeof buffer);
            if (got <= 0) return false;
            pending.append(buffer, static_cast<size_t>(got));
            // A read may stop in the middle of a number. With 10 bytes pending, 8 are decoded as
            // two numbers and 2 stay for the next call.
            size_t whole = pending.size() / sizeof(int32_t) * sizeof(int32_t);
            for (size_t at = 0; at < whole; at += sizeof(int32_t)) {
                int32_t value;
                // Copied rather than cast, since the bytes of a string need not be aligned for an
                // int32_t.
                std::memcpy(&value, pending.data() + at, sizeof value);
                acks.push_back(value);
            }
            pending.erase(0, whole);
            return true;
        };
        const auto openDeadline = Clock::now() + std::chrono::seconds(5);
        // Opening the store may be slow, so the first number gets up to five seconds. The shorter
        // window below starts only once writing is under way.
        while (acks.empty() && Clock::now() < openDeadline && readSome(10)) {
        }
        ASSERT_FALSE(acks.empty()) << "the writer never acknowledged a write";
        const auto writeDeadline = Clock::now() + std::chrono::milliseconds(200);
        // Stops at 2000 numbers or after 200 ms, so a slow disk shortens the round instead of
        // failing it.
        while (acks.size() < kEnoughAcks && Clock::now() < writeDeadline && readSome(5)) {
        }

        kill(pid, SIGKILL);
        int status = child.Reap();
        // Any other ending means that the child left through one of its _exit calls and the kill
        // tested nothing.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "writer ended on its own: " << status;
        // Numbers sent before the kill may still sit in the pipe, and they count. Waiting without
        // a timeout is fine, as the child is gone and the pipe must end.
        while (readSome(-1)) {
        }
        close(fds[0]);
        // The numbers must run 0, 1, 2 and so on, because the count alone is kept and later stands
        // for all keys below it.
        for (size_t i = 0; i < acks.size(); ++i) ASSERT_EQ(acks[i], static_cast<int32_t>(i));
        acked.push_back(acks.size());

        Log log;
        auto store = SqliteStore::Open(path_, log);
        ASSERT_NE(store, nullptr);
        EXPECT_TRUE(log.lines().empty())
            << "a killed writer must leave a readable store: " << log.lines()[0].text;
        // Earlier rounds are checked again, since recovering from this kill could also damage
        // older data.
        for (int r = 0; r <= round; ++r) {
            size_t missing = 0;
            // The fallback -1 is not a number the writer stores, so an absent key counts as
            // missing.
            for (size_t i = 0; i < acked[r]; ++i)
                missing += store->GetInt(CrashKey(r, static_cast<int32_t>(i)), -1) != static_cast<int>(i);
            EXPECT_EQ(missing, 0u) << "round " << r << ": " << missing << " of " << acked[r]
                                   << " acknowledged writes lost";
        }
        store.reset();
        EXPECT_EQ(Query(path_, "PRAGMA integrity_check"), "ok");
    }
}

// A file size limit stands in for a full disk without mounting anything; set in a child, it binds only that
// child. Writes past it fail (rather than killing the process) until Lift().
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // By default this signal ends the process; once it is ignored, a write past the limit
        // fails with an error instead.
        signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &normal_);
        rlimit tight = normal_;
        // Only the soft limit is lowered. The hard limit stays as it was, so Lift can raise the
        // soft one again without special rights.
        tight.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &tight);
    }
    void Lift() { setrlimit(RLIMIT_FSIZE, &normal_); }

private:
    rlimit normal_{};
};

// What the child of the full-disk test saw, sent back whole over a pipe.
struct FullDiskReport {
    // Plain ints throughout, so the parent can read the struct back as raw bytes.
    int opened = 0;
    int failedWrites = 0;
    int errorLines = 0;
    // Worked out by the test from the writes it saw fail, to be compared with errorLines, which is
    // counted from the log.
    int expectedErrorLines = 0;
    int infoLines = 0;
    int expectedInfoLines = 0;
    int survivor = 0;
    int afterRecovery = 0;
};

TEST_F(SqliteStoreTest, FullDiskLogsRarelyAndNeverCrashes) {
    SP_SKIP_WITHOUT_FORK();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        FullDiskReport report;
        Log log;
        auto store = SqliteStore::Open(path_, log);
        if (store) {
            report.opened = 1;
            store->SetInt("survivor", 77);
            // Set after the store is open and "survivor" is written, so both succeed and only the
            // filler meets the limit.
            FileSizeLimit limit(128 * 1024);

            // The number of failures in a row. It drives the expected log lines and returns to
            // zero at the first success.
            int burst = 0;
            auto expect = [&](bool ok) {
                if (ok) {
                    // The first success after a failure should log one info line; further
                    // successes add none.
                    report.expectedInfoLines += burst > 0;
                    burst = 0;
                } else {
                    ++burst;
                    // A line is expected for the first failure and for each hundredth: 250
                    // failures in a row give three, at 1, 100 and 200.
                    report.expectedErrorLines += burst == 1 || burst % 100 == 0;
                }
            };
            for (int i = 0; i < 1000; ++i) {
                // Keys of more than 300 bytes add up to over 300 KB in 1000 writes, well past the
                // 128 KiB limit.
                const std::string key = "filler-" + std::string(300, 'x') + std::to_string(i);
                store->SetInt(key, i);
                // SetInt's result is not looked at, so a failed write shows by reading back: the
                // store must not answer with a value it could not save.
                bool ok = store->GetInt(key, -1) == i;
                report.failedWrites += !ok;
                expect(ok);
            }
            limit.Lift();
            store->SetInt("after", 5);
            report.afterRecovery = store->GetInt("after", -1);
            expect(report.afterRecovery == 5);
            report.survivor = store->GetInt("survivor", -1);
            report.errorLines = static_cast<int>(CountLevel(log, LogLevel::Error));
            report.infoLines = static_cast<int>(CountLevel(log, LogLevel::Info));
        }
        ssize_t sent = write(fds[1], &report, sizeof report);
        // _exit ends the child without running the test framework's cleanup, which belongs to the
        // parent.
        _exit(sent == sizeof report ? 0 : 4);
    }
    ChildGuard child(pid);
    close(fds[1]);
    FullDiskReport report;
    // Blocks until the report arrives. If the child dies first, the read returns 0, because the
    // parent has closed its own write end.
    ssize_t got = read(fds[0], &report, sizeof report);
    close(fds[0]);
    int status = child.Reap();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer crashed: " << status;
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof report));

    ASSERT_EQ(report.opened, 1);
    // Guards the test itself: were the limit not reached, the log counts below would agree without
    // proving anything.
    EXPECT_GT(report.failedWrites, 500) << "the size limit never bit";
    EXPECT_EQ(report.errorLines, report.expectedErrorLines);
    EXPECT_LE(report.errorLines, 1 + report.failedWrites / 100 + 1);
    EXPECT_EQ(report.infoLines, report.expectedInfoLines);
    EXPECT_EQ(report.survivor, 77);
    EXPECT_EQ(report.afterRecovery, 5);

    // The parent was not under the limit, so this checks what really reached the file rather than
    // what the child remembered.
    Log log;
    auto store = SqliteStore::Open(path_, log);
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(store->GetInt("survivor"), 77);
    EXPECT_EQ(store->GetInt("after"), 5);
}

// Opens the store at `path` in a child that writes and SIGKILLs it where `writes` calls Reached().
void KillWhileWriting(const std::string& path, const std::function<void(SqliteStore&, KillPoint&)>& writes) {
    // Created before the fork, so the child can report through it and the parent can wait on it.
    KillPoint point;
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        Log log;
        auto store = SqliteStore::Open(path, log);
        if (store) writes(*store, point);
        // Reached when the store did not open or `writes` returned without being killed. The
        // parent then finds that the kill point was missed.
        _exit(3);
    }
    ChildGuard child(pid);
    ASSERT_TRUE(point.KillWhenReached(pid)) << "the writer died before its kill point";
    child.Reap();
}

TEST_F(SqliteStoreTest, KillInsideABatchSavesNoneOfItAndAfterItSavesAll) {
    SP_SKIP_WITHOUT_FORK();
    // The two runs differ only in whether the outer batch commits before the kill, so the results
    // below must be all old or all new.
    for (bool commitFirst : {false, true}) {
        SCOPED_TRACE(commitFirst ? "killed after the batch" : "killed inside the batch");
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path_ + suffix);
        {
            auto store = SqliteStore::Open(path_, log_);
            ASSERT_NE(store, nullptr);
            // Saved outside the batch, so the killed run has an older value to fall back to.
            store->SetInt("Money", 100);
        }
        KillWhileWriting(path_, [&](SqliteStore& store, KillPoint& point) {
            ProgressBatch outer(store);
            store.SetInt("Money", 90);
            store.SetInt("takedMoney0", 10);
            {
                ProgressBatch inner(store);  // an inner batch's end must not commit the outer one's writes
                store.SetInt("Complate0", 1);
                store.SetInt("Level", 1);
            }
            // Returning without Reached makes the child exit, so a refused commit fails the test
            // at the kill point.
            if (commitFirst && !outer.Commit()) return;
            // Without the commit the child dies here while outer is still open, so no destructor
            // runs to finish the batch.
            point.Reached();
        });
        ASSERT_FALSE(::testing::Test::HasFatalFailure());

        Log log;
        auto store = SqliteStore::Open(path_, log);
        ASSERT_NE(store, nullptr);
        EXPECT_TRUE(log.lines().empty());
        // Killed inside the batch, Money is back at 100 and the other keys are absent, hence -1.
        // Killed after the commit, all four new values are there.
        EXPECT_EQ(store->GetInt("Money"), commitFirst ? 90 : 100);
        EXPECT_EQ(store->GetInt("takedMoney0", -1), commitFirst ? 10 : -1);
        EXPECT_EQ(store->GetInt("Complate0", -1), commitFirst ? 1 : -1);
        EXPECT_EQ(store->GetInt("Level", -1), commitFirst ? 1 : -1);
    }
}

TEST_F(SqliteStoreTest, BatchThatCannotBeSavedIsReportedAndSavesNothing) {
    SP_SKIP_WITHOUT_FORK();
    // Small enough to fail at the commit, and large enough to fail while the batch is still being written.
    for (int keys : {400, 8000}) {
        SCOPED_TRACE(std::to_string(keys) + " keys");
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path_ + suffix);
        std::string report = InChild([&] {
            Log log;
            auto store = SqliteStore::Open(path_, log);
            if (!store) return std::string("no store");
            store->SetInt("survivor", 77);
            FileSizeLimit limit(64 * 1024);
            bool committed = true;
            {
                ProgressBatch batch(*store);
                for (int i = 0; i < keys; ++i)
                    store->SetInt("filler-" + std::string(300, 'x') + std::to_string(i), i);
                committed = batch.Commit();
            }
            // Counted before the limit is lifted, so it covers the refused batch only.
            const size_t errors = CountLevel(log, LogLevel::Error);
            limit.Lift();
            bool after = false;
            {
                // One refused batch must not spoil the next: with room again, this one has to
                // commit.
                ProgressBatch batch(*store);
                store->SetInt("after", 5);
                after = batch.Commit();
            }
            return std::string(committed ? "committed" : "refused") + " errors=" + std::to_string(errors) +
                   " after=" + (after ? "saved" : "lost") +
                   " info=" + std::to_string(CountLevel(log, LogLevel::Info));
        });
        // One error for the whole batch, not one for each of its writes, and one info line once
        // saving works again.
        EXPECT_EQ(report, "refused errors=1 after=saved info=1");

        Log log;
        auto store = SqliteStore::Open(path_, log);
        ASSERT_NE(store, nullptr);
        EXPECT_TRUE(log.lines().empty());
        // In key order, as Entries lists them. A single leftover filler key would make the
        // comparison fail.
        const std::vector<std::pair<std::string, StoredValue>> kept = {{"after", 5}, {"survivor", 77}};
        EXPECT_EQ(store->Entries(), kept) << "a refused batch must leave none of its writes";
    }
}

struct ReadOnlyCase {
    const char* name;
    fs::perms file;
    fs::perms folder;
    bool leaveWal;  // the last session was killed, so its commits still wait in the -wal
};

void PrintTo(const ReadOnlyCase& c, std::ostream* out) {
    *out << c.name;
}

constexpr fs::perms kReadOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
// The execute bits on a folder allow reaching the files inside; without them even reading the save
// would fail.
constexpr fs::perms kFolderReadOnly =
    kReadOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
constexpr fs::perms kWritable = kReadOnly | fs::perms::owner_write;
constexpr fs::perms kFolderWritable = kFolderReadOnly | fs::perms::owner_write;

// In the last case the newest value sits only in the -wal, and neither the files nor the folder
// may be written while it is read.
const ReadOnlyCase kReadOnlyCases[] = {
    {"ReadOnlyFile", kReadOnly, kFolderWritable, false},
    {"ReadOnlyFolder", kWritable, kFolderReadOnly, false},
    {"ReadOnlyFileAndFolder", kReadOnly, kFolderReadOnly, false},
    {"ReadOnlyFolderAfterAKill", kReadOnly, kFolderReadOnly, true},
};

class ReadOnlyStoreTest : public SqliteStoreTest, public ::testing::WithParamInterface<ReadOnlyCase> {
protected:
    void TearDown() override {
        std::error_code ec;
        // Gives the owner full access again so that the temporary folder can be deleted; the
        // fixture's members are destroyed after TearDown. With the error code overload a failure
        // here does not throw.
        fs::permissions(dir_.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
};

TEST_P(ReadOnlyStoreTest, IsLoadedWithOneLineSayingNothingWillBeSaved) {
    const ReadOnlyCase& c = GetParam();
    // Permission bits do not hold root back, so the test needs another user to switch to.
    if (!testing::PlayerAvailable())
        GTEST_SKIP() << "running as root without the right to become another user, so no file can be made "
                        "read-only for this test";
    {
        auto store = SqliteStore::Open(path_, log_);
        ASSERT_NE(store, nullptr);
        store->SetInt("Money", 100);
        store->SetInt("Trophy", 100);
        store->SetFloat("zPos", 47.0f);
    }
    if (c.leaveWal) {
        // The child is killed with the store still open, so Level stays in the -wal instead of
        // being copied into the database.
        KillWhileWriting(path_, [](SqliteStore& store, KillPoint& point) {
            store.SetInt("Level", 3);
            point.Reached();
        });
        ASSERT_TRUE(fs::exists(path_ + "-wal"));
    }
    // This covers the -wal and -shm as well, when they exist, so no file is left writable beside a
    // read-only database.
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
        GiveToPlayer(entry.path());
        fs::permissions(entry.path(), c.file);
    }
    GiveToPlayer(dir_.path());
    fs::permissions(dir_.path(), c.folder);
    const std::string before = ReadBytes(path_);

    // Giving up root happens in a child, so the test process keeps its own rights for the checks
    // afterwards and for TearDown.
    std::string report = InChild([&] {
        if (!BecomePlayer()) return std::string("cannot give up root");
        Log log;
        auto store = SqliteStore::Open(path_, log);
        if (!store) return "no store: " + (log.lines().empty() ? std::string() : log.lines()[0].text);
        std::string seen = "readOnly=" + std::to_string(store->readOnly()) +
                           " Money=" + std::to_string(store->GetInt("Money")) +
                           " Trophy=" + std::to_string(store->GetInt("Trophy")) +
                           " zPos=" + std::to_string(store->GetFloat("zPos")) +
                           " Level=" + std::to_string(store->GetInt("Level"));
        // The session plays on: its changes read back, and say nothing more.
        store->SetInt("Money", 60);
        bool saved = true;
        {
            ProgressBatch batch(*store);
            store->SetInt("takedMoney0", 40);
            // The batch reads back within the session, yet Commit must say false because nothing
            // reached the disk.
            saved = batch.Commit();
        }
        seen += " after=" + std::to_string(store->GetInt("Money")) + "/" +
                std::to_string(store->GetInt("takedMoney0")) + " saved=" + std::to_string(saved);
        // Counted after the writes and the batch, so a total of 1 means that only the opening
        // spoke.
        seen += " lines=" + std::to_string(log.lines().size());
        // Log lines follow the summary, each after a newline, so the parent can cut the report at
        // the first one.
        for (const auto& line : log.lines()) seen += "\n" + line.text;
        return seen;
    });
    // Without the killed session Level was not set, and GetInt gives its default 0.
    const std::string level = c.leaveWal ? "3" : "0";
    EXPECT_EQ(report.substr(0, report.find('\n')), "readOnly=1 Money=100 Trophy=100 zPos=47.000000 Level=" +
                                                       level + " after=60/40 saved=0 lines=1")
        << report;
    // The reason in the parentheses is left unchecked; only the text around it is fixed.
    EXPECT_NE(report.find("\nProgress file " + path_ + " cannot be written ("), std::string::npos) << report;
    EXPECT_NE(report.find("); progress will not be saved this session"), std::string::npos) << report;

    EXPECT_EQ(ReadBytes(path_), before) << "a read-only save must be left as it was";
    EXPECT_TRUE(Asides(dir_).empty()) << "an intact save must not be moved aside";
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadOnlyStoreTest, ::testing::ValuesIn(kReadOnlyCases),
                         [](const ::testing::TestParamInfo<ReadOnlyCase>& info) { return info.param.name; });

}  // namespace
}  // namespace sp
