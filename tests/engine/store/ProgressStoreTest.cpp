// What every progress store must do, run against each backend so the one used in tests (memory) and the
// one the game ships (SQLite) cannot drift apart.
#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/ProgressStore.h"
#include "engine/store/ProgressBatch.h"
#include "engine/store/SqliteStore.h"
#include "tests/engine/store/StoreTestSupport.h"

namespace sp {
namespace {

using testing::Bits;
using testing::TempDir;

// Holds the in-memory store and the SQLite store to one contract by running the same tests on
// both. Each table entry pairs a name with a factory, which gets a temporary folder and a log; the
// memory factory ignores both. The main fixture makes the store in SetUp and requires an empty log
// in TearDown, so a test there fails if ordinary calls log anything. A second, bare fixture lets
// its test build the store itself and checks how entries are listed. Floats are mostly compared by
// their bits.
struct Backend {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing. The
    // result can be null, so callers assert on it before use.
    std::unique_ptr<ProgressStore> (*make)(const TempDir& dir, Log& log);
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the struct's
// raw bytes.
void PrintTo(const Backend& backend, std::ostream* out) {
    *out << backend.name;
}

// The names also become the test name suffixes, so they must be unique and hold only letters,
// digits or underscores.
const Backend kBackends[] = {
    {"Memory",
     [](const TempDir&, Log&) -> std::unique_ptr<ProgressStore> { return std::make_unique<MemoryStore>(); }},
    {"Sqlite",
     [](const TempDir& dir, Log& log) -> std::unique_ptr<ProgressStore> {
         // The file lives in the test's own folder, so tests share no saved data.
         return SqliteStore::Open(dir.File("progress.db"), log);
     }},
};

class ProgressStoreTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        store_ = GetParam().make(dir_, log_);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use
        // store_ without checking it.
        ASSERT_NE(store_, nullptr);
    }
    // Ordinary use must never log: a line here would show up in every player's log.
    void TearDown() override { EXPECT_TRUE(log_.lines().empty()) << log_.lines().front().text; }

    // Members are destroyed in reverse order, so the store goes first, while the log and the
    // folder it was opened with still exist.
    TempDir dir_;
    Log log_;
    std::unique_ptr<ProgressStore> store_;
};

TEST_P(ProgressStoreTest, AbsentKeyReadsAsFallback) {
    EXPECT_FALSE(store_->HasKey("missing"));
    EXPECT_EQ(store_->GetInt("missing"), 0);
    EXPECT_EQ(store_->GetInt("missing", -42), -42);
    // Comparing bits tells 0.0f from -0.0f, which == would treat as equal.
    EXPECT_EQ(Bits(store_->GetFloat("missing")), Bits(0.0f));
    EXPECT_EQ(Bits(store_->GetFloat("missing", -1.5f)), Bits(-1.5f));
    EXPECT_FALSE(store_->HasKey("missing")) << "reading must not create the key";
}

TEST_P(ProgressStoreTest, IntsRoundTripIncludingExtremes) {
    const int values[] = {0, 1, -1, 7, 1000000, INT_MAX, INT_MIN, INT_MAX - 1, INT_MIN + 1};
    for (int value : values) {
        store_->SetInt("n", value);
        // The fallback 12345 is not among the values, so a lost write cannot pass as a stored one.
        EXPECT_EQ(store_->GetInt("n", 12345), value);
        EXPECT_TRUE(store_->HasKey("n"));
    }
}

TEST_P(ProgressStoreTest, FloatsRoundTripBitForBit) {
    using L = std::numeric_limits<float>;
    // Signed zeros, subnormals, infinities and NaNs with a sign or payload are the values that a
    // detour through text or arithmetic could change. NaN also differs from itself under ==, hence
    // the bit comparison.
    const float values[] = {
        0.0f,
        -0.0f,
        1.0f,
        -1.0f,
        0.1f,
        3.14159265f,
        L::min(),
        -L::min(),
        L::max(),
        L::lowest(),
        L::epsilon(),
        L::denorm_min(),
        -L::denorm_min(),
        L::infinity(),
        -L::infinity(),
        L::quiet_NaN(),
        -L::quiet_NaN(),
        std::bit_cast<float>(0x7fc12345u),
    };
    for (float value : values) {
        store_->SetFloat("f", value);
        EXPECT_EQ(Bits(store_->GetFloat("f", 99.0f)), Bits(value)) << "bits 0x" << std::hex << Bits(value);
    }
}

TEST_P(ProgressStoreTest, KeysAreComparedExactly) {
    // The keys differ by case, by blanks, by accent or by one last character. The one with an
    // embedded NUL is 7 bytes long; cut at the NUL it would collide with "Level".
    const std::vector<std::string> keys = {
        "Level",
        "level",
        "LEVEL",
        "Level ",
        " Level",
        "Level\t",
        "Lével",
        "Level.1",
        "Level1",
        "",
        std::string("Level\0x", 7),
        std::string(1000, 'k'),
        std::string(1000, 'k') + "!",
    };
    // All keys are written before any is read, so a collision shows as a wrong number: if case
    // were ignored, "Level" would read 102 from "LEVEL" instead of 100.
    for (size_t i = 0; i < keys.size(); ++i) store_->SetInt(keys[i], static_cast<int>(i) + 100);
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_TRUE(store_->HasKey(keys[i])) << "key #" << i;
        EXPECT_EQ(store_->GetInt(keys[i], -1), static_cast<int>(i) + 100) << "key #" << i;
    }
    EXPECT_FALSE(store_->HasKey("Leve"));
    EXPECT_FALSE(store_->HasKey("Level  "));
    // Six bytes, ending in the NUL: a prefix of a stored key but not a key itself.
    EXPECT_FALSE(store_->HasKey(std::string("Level\0", 6)));
}

TEST_P(ProgressStoreTest, IntAndFloatOfOneKeyDoNotReadAsEachOther) {
    store_->SetInt("coins", 5);
    // A read of the wrong kind gives the fallback and leaves the stored int alone, as the GetInt
    // below confirms.
    EXPECT_EQ(Bits(store_->GetFloat("coins", -1.0f)), Bits(-1.0f));
    EXPECT_EQ(Bits(store_->GetFloat("coins")), Bits(0.0f));
    EXPECT_EQ(store_->GetInt("coins"), 5);

    store_->SetFloat("coins", 2.5f);  // a key holds one value, so this replaces the int
    EXPECT_TRUE(store_->HasKey("coins"));
    EXPECT_EQ(store_->GetInt("coins", -7), -7);
    EXPECT_EQ(Bits(store_->GetFloat("coins")), Bits(2.5f));

    // 1.0f's bit pattern as an int must not leak out either way.
    store_->SetInt("one", std::bit_cast<int>(1.0f));
    EXPECT_EQ(Bits(store_->GetFloat("one", 3.0f)), Bits(3.0f));
    store_->SetFloat("bits", 1.0f);
    EXPECT_EQ(store_->GetInt("bits", 3), 3);
}

TEST_P(ProgressStoreTest, OverwriteKeepsTheLatestValue) {
    store_->SetInt("score", 10);
    store_->SetInt("score", 20);
    store_->SetInt("other", 1);
    store_->SetInt("score", 30);
    EXPECT_EQ(store_->GetInt("score"), 30);
    EXPECT_EQ(store_->GetInt("other"), 1);
    store_->SetFloat("speed", 1.5f);
    store_->SetFloat("speed", 2.5f);
    EXPECT_EQ(Bits(store_->GetFloat("speed")), Bits(2.5f));
}

TEST_P(ProgressStoreTest, DeleteKeyRemovesOnlyThatKey) {
    store_->SetInt("a", 1);
    store_->SetFloat("b", 2.0f);
    store_->SetInt("A", 3);
    store_->DeleteKey("a");
    // Deleting a key that was not set must do nothing, and must not log either, or TearDown fails.
    store_->DeleteKey("never-set");
    EXPECT_FALSE(store_->HasKey("a"));
    EXPECT_EQ(store_->GetInt("a", -1), -1);
    EXPECT_EQ(Bits(store_->GetFloat("b")), Bits(2.0f));
    EXPECT_EQ(store_->GetInt("A"), 3);
    store_->DeleteKey("b");
    EXPECT_EQ(Bits(store_->GetFloat("b", 8.0f)), Bits(8.0f));
    store_->SetInt("a", 4);  // a deleted key can come back
    EXPECT_EQ(store_->GetInt("a"), 4);
}

// "k0", "k1", ...: built by appending, since GCC 12 at -O2 warns (-Wrestrict) about
// the inlined "k" + std::to_string(i) in its own library.
std::string NumberedKey(int i) {
    std::string key = "k";
    key += std::to_string(i);
    return key;
}

TEST_P(ProgressStoreTest, DeleteAllEmptiesTheStoreAndLeavesItUsable) {
    for (int i = 0; i < 50; ++i) store_->SetInt(NumberedKey(i), i);
    store_->SetFloat("f", 1.0f);
    store_->DeleteAll();
    for (int i = 0; i < 50; ++i) EXPECT_FALSE(store_->HasKey(NumberedKey(i)));
    EXPECT_FALSE(store_->HasKey("f"));
    // Emptying a store that is already empty must work too.
    store_->DeleteAll();
    store_->SetInt("k1", 9);
    EXPECT_EQ(store_->GetInt("k1"), 9);
}

TEST_P(ProgressStoreTest, BatchesNestAndTheirReadsSeeTheirWrites) {
    store_->SetInt("Level", 2);
    {
        ProgressBatch outer(*store_);
        store_->SetInt("Complate2", 1);
        EXPECT_EQ(store_->GetInt("Complate2"), 1) << "a batch must read its own writes";
        {
            ProgressBatch inner(*store_);
            store_->SetInt("Level", 3);
            // There is no such key, so it adds nothing to the count of 3 below: Level, Complate2
            // and xPos.
            store_->DeleteKey("gone");
            store_->SetFloat("xPos", 4.5f);
            EXPECT_TRUE(inner.Commit()) << "an inner batch answers for itself only";
            EXPECT_TRUE(inner.Commit()) << "a second Commit repeats the answer";
        }
        EXPECT_EQ(store_->GetInt("Level"), 3);
        EXPECT_EQ(store_->Entries().size(), 3u);
        EXPECT_TRUE(outer.Commit());
    }
    EXPECT_EQ(store_->GetInt("Level"), 3);
    EXPECT_EQ(store_->GetInt("Complate2"), 1);
    EXPECT_EQ(Bits(store_->GetFloat("xPos")), Bits(4.5f));

    // One after another, and a write after them is its own again.
    for (int i = 0; i < 3; ++i) {
        // These batches end with their scope and without a Commit call; the last value, 2, must
        // still stand.
        ProgressBatch batch(*store_);
        store_->SetInt("Money", i);
    }
    store_->SetInt("Trophy", 7);
    EXPECT_EQ(store_->GetInt("Money"), 2);
    EXPECT_EQ(store_->GetInt("Trophy"), 7);
}

INSTANTIATE_TEST_SUITE_P(Backends, ProgressStoreTest, ::testing::ValuesIn(kBackends),
                         [](const ::testing::TestParamInfo<Backend>& info) { return info.param.name; });

}  // namespace
}  // namespace sp

namespace sp {
namespace {

class ProgressStoreEntriesTest : public ::testing::TestWithParam<Backend> {};

TEST_P(ProgressStoreEntriesTest, ListEveryKeyInOrderWithItsKind) {
    testing::TempDir dir;
    Log log;
    auto store = GetParam().make(dir, log);
    ASSERT_NE(store, nullptr);
    store->SetInt("takedMoney3", 40);
    store->SetFloat("xPos", 12.5f);
    store->SetInt("Level", 2);
    // Setting the key again must replace its entry, so three entries are expected rather than
    // four.
    store->SetInt("Level", 3);
    auto entries = store->Entries();
    ASSERT_EQ(entries.size(), 3u);
    // Entries come sorted by key, not in the order written: capital L sorts before t and x in byte
    // order.
    EXPECT_EQ(entries[0].first, "Level");
    // std::get throws if the entry holds the other kind, so this checks the kind as well as the
    // value.
    EXPECT_EQ(std::get<int>(entries[0].second), 3);
    EXPECT_EQ(entries[1].first, "takedMoney3");
    EXPECT_EQ(entries[2].first, "xPos");
    EXPECT_EQ(std::get<float>(entries[2].second), 12.5f);
}

INSTANTIATE_TEST_SUITE_P(Backends, ProgressStoreEntriesTest, ::testing::ValuesIn(kBackends),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sp
