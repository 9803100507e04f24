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
#include <limits>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/store/SqliteStore.h"
#include "tests/engine/store/StoreTestSupport.h"

namespace sp {
namespace {

namespace fs = std::filesystem;
using testing::Bits;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// Runs SQL on a database behind the store's back; `keepWal` leaves the -wal in place as a crash would.
void Exec(const std::string& path, const std::string& sql, bool keepWal = false) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    if (keepWal) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(db);
}

// First column of the first row, as text; "error: ..." when the query fails.
std::string Query(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string result;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        result = std::string("error: ") + sqlite3_errmsg(db);
    } else {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            result = std::string("error: ") + sqlite3_errmsg(db);
        } else if (sqlite3_step(stmt) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            result = text ? reinterpret_cast<const char*>(text) : "";
        } else {
            result = std::string("error: ") + sqlite3_errmsg(db);
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return result;
}

// Names of the files a corrupt store was moved to, companions left out.
std::vector<std::string> Asides(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        std::string name = entry.path().filename().string();
        if (name.find(".corrupt-") == std::string::npos) continue;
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
        for (size_t i = 0; i < std::size(floats); ++i) store->SetFloat("f" + std::to_string(i), floats[i]);
        store->DeleteKey("gone");
    }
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
    EXPECT_EQ(Query(path_, "PRAGMA journal_mode"), "wal");
}

TEST_F(SqliteStoreTest, EmptyExistingFileIsANewStoreNotACorruptOne) {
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
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    return bytes;
}

void MakeOurStore(const std::string& path) {
    Log log;
    auto store = SqliteStore::Open(path, log);
    ASSERT_NE(store, nullptr);
    for (int i = 0; i < 400; ++i) store->SetInt("key-number-" + std::to_string(i), i);
}

const UnreadableCase kUnreadable[] = {
    {"GarbageBytesWithStaleWal",
     [](const std::string& path) {
         WriteBytes(path, Garbage(8192, 1));
         WriteBytes(path + "-wal", Garbage(1000, 2));
     },
     "file is not a database"},
    {"TextFile", [](const std::string& path) { WriteBytes(path, "my notes about the game\n"); },
     "file is not a database"},
    {"ProgressTableWithOtherColumns",
     [](const std::string& path) {
         Exec(path,
              "CREATE TABLE progress(name TEXT, score REAL); INSERT INTO progress VALUES('Level', 3.5)");
     },
     "other columns", "SELECT score FROM progress WHERE name = 'Level'", "3.5"},
    {"OtherProgramsTables",
     [](const std::string& path) { Exec(path, "CREATE TABLE scores(who TEXT, points INTEGER)"); },
     "tables other than"},
    {"OurLayoutWithoutOurMark",
     [](const std::string& path) {
         Exec(path,
              "CREATE TABLE progress(key TEXT NOT NULL PRIMARY KEY COLLATE BINARY, kind INTEGER NOT NULL, "
              "value INTEGER NOT NULL) WITHOUT ROWID");
     },
     "not written by this game"},
    {"OtherProgramsWalDatabase",
     [](const std::string& path) {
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
         std::fill(bytes.begin() + 2 * 4096, bytes.begin() + 3 * 4096, '\xff');
         WriteBytes(path, bytes);
     },
     "failed its consistency check"},
    {"Truncated",
     [](const std::string& path) {
         MakeOurStore(path);
         fs::resize_file(path, fs::file_size(path) / 2);
     },
     "malformed"},
};

class UnreadableFileTest : public SqliteStoreTest, public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableFileTest, IsMovedAsideWithOneWarningAndAFreshStoreWorks) {
    GetParam().make(path_);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const std::string original = ReadBytes(path_);
    const bool hadWal = fs::exists(path_ + "-wal");
    const std::string originalWal = hadWal ? ReadBytes(path_ + "-wal") : "";

    auto store = SqliteStore::Open(path_, log_);
    ASSERT_NE(store, nullptr);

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
    EXPECT_EQ(line.text.find('\n'), std::string::npos) << line.text;

    EXPECT_EQ(ReadBytes(aside), original) << "the unreadable file must be kept byte for byte";
    if (hadWal) {
        EXPECT_EQ(ReadBytes(aside + "-wal"), originalWal);
        EXPECT_NE(ReadBytes(path_ + "-wal"), originalWal)
            << "a stale -wal must not be left for the fresh store";
    }

    EXPECT_FALSE(store->HasKey("key-number-1"));
    store->SetInt("after", 11);
    EXPECT_EQ(store->GetInt("after"), 11);
    store.reset();

    if (*GetParam().asideQuery) {
        EXPECT_EQ(Query(aside, GetParam().asideQuery), GetParam().asideAnswer)
            << "the moved file lost its data";
    }

    Log again;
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
    const std::string first = Garbage(4096, 3);
    const std::string second = Garbage(4096, 4);
    WriteBytes(path_, first);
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
    EXPECT_TRUE((contents[0] == first && contents[1] == second) ||
                (contents[0] == second && contents[1] == first));
}

TEST_F(SqliteStoreTest, StoreThatCannotBeCreatedGivesNullAndOneError) {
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

// Kills the child if a failed assertion leaves the test early, so no writer outlives it.
class ChildGuard {
public:
    explicit ChildGuard(pid_t pid) : pid_(pid) {}
    ~ChildGuard() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    ChildGuard(const ChildGuard&) = delete;
    ChildGuard& operator=(const ChildGuard&) = delete;

    // The child's wait status.
    int Reap() {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_;
};

std::string CrashKey(int round, int32_t i) {
    return "r" + std::to_string(round) + "-k" + std::to_string(i);
}

TEST_F(SqliteStoreTest, KilledWriterLosesNoAcknowledgedWrite) {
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
                if (write(fds[1], &i, sizeof i) != sizeof i) _exit(4);
            }
            _exit(0);
        }
        ChildGuard child(pid);
        close(fds[1]);

        std::vector<int32_t> acks;
        std::string pending;
        auto readSome = [&](int timeoutMs) {
            pollfd readable{fds[0], POLLIN, 0};
            if (poll(&readable, 1, timeoutMs) <= 0) return true;
            char buffer[4096];
            ssize_t got = read(fds[0], buffer, sizeof buffer);
            if (got <= 0) return false;
            pending.append(buffer, static_cast<size_t>(got));
            size_t whole = pending.size() / sizeof(int32_t) * sizeof(int32_t);
            for (size_t at = 0; at < whole; at += sizeof(int32_t)) {
                int32_t value;
                std::memcpy(&value, pending.data() + at, sizeof value);
                acks.push_back(value);
            }
            pending.erase(0, whole);
            return true;
        };
        const auto openDeadline = Clock::now() + std::chrono::seconds(5);
        while (acks.empty() && Clock::now() < openDeadline && readSome(10)) {
        }
        ASSERT_FALSE(acks.empty()) << "the writer never acknowledged a write";
        const auto writeDeadline = Clock::now() + std::chrono::milliseconds(200);
        while (acks.size() < kEnoughAcks && Clock::now() < writeDeadline && readSome(5)) {
        }

        kill(pid, SIGKILL);
        int status = child.Reap();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "writer ended on its own: " << status;
        while (readSome(-1)) {
        }
        close(fds[0]);
        for (size_t i = 0; i < acks.size(); ++i) ASSERT_EQ(acks[i], static_cast<int32_t>(i));
        acked.push_back(acks.size());

        Log log;
        auto store = SqliteStore::Open(path_, log);
        ASSERT_NE(store, nullptr);
        EXPECT_TRUE(log.lines().empty())
            << "a killed writer must leave a readable store: " << log.lines()[0].text;
        for (int r = 0; r <= round; ++r) {
            size_t missing = 0;
            for (size_t i = 0; i < acked[r]; ++i)
                missing += store->GetInt(CrashKey(r, static_cast<int32_t>(i)), -1) != static_cast<int>(i);
            EXPECT_EQ(missing, 0u) << "round " << r << ": " << missing << " of " << acked[r]
                                   << " acknowledged writes lost";
        }
        store.reset();
        EXPECT_EQ(Query(path_, "PRAGMA integrity_check"), "ok");
    }
}

// What the child of the full-disk test saw, sent back whole over a pipe.
struct FullDiskReport {
    int opened = 0;
    int failedWrites = 0;
    int errorLines = 0;
    int expectedErrorLines = 0;
    int infoLines = 0;
    int expectedInfoLines = 0;
    int survivor = 0;
    int afterRecovery = 0;
};

TEST_F(SqliteStoreTest, FullDiskLogsRarelyAndNeverCrashes) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // A file size limit stands in for a full disk without mounting anything, and binds only this child.
        close(fds[0]);
        FullDiskReport report;
        Log log;
        auto store = SqliteStore::Open(path_, log);
        if (store) {
            report.opened = 1;
            store->SetInt("survivor", 77);
            signal(SIGXFSZ, SIG_IGN);
            rlimit normal{};
            getrlimit(RLIMIT_FSIZE, &normal);
            rlimit tight = normal;
            tight.rlim_cur = 128 * 1024;
            setrlimit(RLIMIT_FSIZE, &tight);

            int burst = 0;
            auto expect = [&](bool ok) {
                if (ok) {
                    report.expectedInfoLines += burst > 0;
                    burst = 0;
                } else {
                    ++burst;
                    report.expectedErrorLines += burst == 1 || burst % 100 == 0;
                }
            };
            for (int i = 0; i < 1000; ++i) {
                const std::string key = "filler-" + std::string(300, 'x') + std::to_string(i);
                store->SetInt(key, i);
                bool ok = store->GetInt(key, -1) == i;
                report.failedWrites += !ok;
                expect(ok);
            }
            setrlimit(RLIMIT_FSIZE, &normal);
            store->SetInt("after", 5);
            report.afterRecovery = store->GetInt("after", -1);
            expect(report.afterRecovery == 5);
            report.survivor = store->GetInt("survivor", -1);
            report.errorLines = static_cast<int>(CountLevel(log, LogLevel::Error));
            report.infoLines = static_cast<int>(CountLevel(log, LogLevel::Info));
        }
        ssize_t sent = write(fds[1], &report, sizeof report);
        _exit(sent == sizeof report ? 0 : 4);
    }
    ChildGuard child(pid);
    close(fds[1]);
    FullDiskReport report;
    ssize_t got = read(fds[0], &report, sizeof report);
    close(fds[0]);
    int status = child.Reap();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer crashed: " << status;
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof report));

    ASSERT_EQ(report.opened, 1);
    EXPECT_GT(report.failedWrites, 500) << "the size limit never bit";
    EXPECT_EQ(report.errorLines, report.expectedErrorLines);
    EXPECT_LE(report.errorLines, 1 + report.failedWrites / 100 + 1);
    EXPECT_EQ(report.infoLines, report.expectedInfoLines);
    EXPECT_EQ(report.survivor, 77);
    EXPECT_EQ(report.afterRecovery, 5);

    Log log;
    auto store = SqliteStore::Open(path_, log);
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(store->GetInt("survivor"), 77);
    EXPECT_EQ(store->GetInt("after"), 5);
}

}  // namespace
}  // namespace sp
