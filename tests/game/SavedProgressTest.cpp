// What the game saves and restores beyond single counters: each game event saved in one commit, the
// waiting money piles, the repair of a save an older build left half-bought, and saved values out of range.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "game/game_flow/SaveKeys.h"
#include "tests/game/StationFixture.h"
#include "tests/support/CommitLogStore.h"

namespace sp::game::testing {
namespace {

using sp::testing::CommitLogStore;
using State = CommitLogStore::State;

// A collected pile stays in the list and is only switched off, so the active ones are the ones
// still waiting.
int WaitingPiles(const PlatformTriggerSystem& shop) {
    int n = 0;
    for (const auto& pile : shop.moneyList) n += pile->activeSelf();
    return n;
}

int IntIn(const State& state, const std::string& key) {
    // A key not yet saved reads as 0. A value that is not an int makes std::get throw, so use this
    // for integer keys only.
    auto it = state.find(key);
    return it == state.end() ? 0 : std::get<int>(it->second);
}

// The warning lines of a log: what the game said about the save it found.
std::vector<std::string> Warnings(const Log& log) {
    std::vector<std::string> out;
    for (const auto& line : log.lines())
        if (line.level >= LogLevel::Warning) out.push_back(line.text);
    return out;
}

// Every commit of the run, each written out, for a failure message.
std::string Describe(const State& state) {
    // Takes one state and writes its integers as " key=value" pairs. Other types, such as the
    // saved position, are left out.
    std::string text;
    for (const auto& [key, value] : state)
        if (const int* i = std::get_if<int>(&value)) text += " " + key + "=" + std::to_string(*i);
    return text;
}

// Checks saves through the states a store passes through, not just its final values: whatever one
// commit leaves behind is what a restart would find if the game were killed right after it.
class SavedProgressTest : public ::testing::Test, public StationFixture {
protected:
    // Records every commit from here on.
    CommitLogStore& LogCommits() {
        auto store = std::make_unique<CommitLogStore>();
        // The reference is taken before the pointer is moved away. The engine owns the store from
        // then on, so the reference lasts as long as the engine keeps that store.
        CommitLogStore& log = *store;
        // Replaces the store, so values set earlier are not carried over. Call this before
        // preparing a save, or after Start to leave out the commits made while starting.
        engine.SetStore(std::move(store));
        return log;
    }
    // The shipped station of a kind on area `area`.
    PlatformTriggerSystem& Shipped(TriggerType type, int area = 0) {
        // The area must be among those already built. Stations that are switched off are found as
        // well, which the test of the last area relies on.
        PlatformTriggerSystem* s = StationOf(Areas()[static_cast<size_t>(area)], type);
        EXPECT_TRUE(s) << "the shipped area has no such station";
        return *s;
    }
};

// ---- One commit per game event ----

TEST_F(SavedProgressTest, NoCommitOfAPurchaseLeavesAnAreaBoughtBelowTheLevelOrCoinsMiscounted) {
    CommitLogStore& commits = LogCommits();
    engine.store().SetInt(keys::kMoney, 1000);
    Start();
    PlatformTriggerSystem& buy = Shipped(TriggerType::BuyArea);
    // A small price that is still paid in many steps, so that there are commits in the middle of a
    // payment to inspect.
    buy.myPrice = 23;
    Frames(2);
    Enter(buy);
    Seconds(3);
    ASSERT_EQ(levelManager->level, 1) << "the area was not bought";

    // Makes sure the payment was really committed along the way. With a few states, or none, the
    // loop below would prove little.
    ASSERT_GT(commits.states().size(), 24u);
    for (const State& state : commits.states()) {
        // An area n that is saved as bought needs a level above n: "Complate0" at 1 together with
        // "Level" at 0 is the state that must never be committed.
        const int level = IntIn(state, "Level");
        for (int n = 0; n < 3; ++n)
            EXPECT_FALSE(IntIn(state, "Complate" + std::to_string(n)) > 0 && level <= n)
                << "a kill here locks the park:" << Describe(state);
        // Coins only move from the purse to the station: 1000 + 0 at first, 995 + 5 on the way,
        // 977 + 23 once the price is paid.
        EXPECT_EQ(IntIn(state, "Money") + IntIn(state, "takedMoney0"), 1000)
            << "a kill here makes coins appear or vanish:" << Describe(state);
    }
}

TEST_F(SavedProgressTest, NoCommitOfATradeOrPickupLosesOrDoublesATrophysWorth) {
    CommitLogStore& commits = LogCommits();
    engine.store().SetInt(keys::kTrophy, 10);
    Start();
    PlatformTriggerSystem& shop = Shipped(TriggerType::Shop);
    Frames(2);
    Enter(shop);
    Frames(3);
    ASSERT_EQ(WaitingPiles(shop), 10);
    // The first and last pile. Entering one may collect neighbours too, so the number collected is
    // counted afterwards and not taken to be two.
    for (int i : {0, 9}) {
        Enter(*shop.moneyList[static_cast<size_t>(i)]);
        Frames(3);
    }
    const int collected = 10 - WaitingPiles(shop);
    ASSERT_GE(collected, 2) << "the piles were not collected";
    ASSERT_EQ(player->myMoney, 10 * collected);

    // Each trophy is worth one pile, and each pile 10 coins.
    for (const State& state : commits.states())
        EXPECT_EQ(IntIn(state, "Trophy") + IntIn(state, "pileCount0") + IntIn(state, "Money") / 10, 10)
            << Describe(state);
    EXPECT_EQ(engine.store().GetInt("pileCount0"), 10 - collected);
}

TEST(SavedPiles, UncollectedPilesWaitAtTheirShopAfterARestart) {
    // One run at a time: the managers of a second world would give way to the first one's.
    MemoryStore saved;
    int waiting = 0;
    {
        StationFixture run;
        // More trophies than the shop has room for: ten become piles and four stay with the
        // player, which the second run checks.
        run.engine.store().SetInt(keys::kTrophy, 14);
        run.Start();
        PlatformTriggerSystem* shop = GameFixture::StationOf(run.Areas()[0], TriggerType::Shop);
        run.Frames(2);
        run.Enter(*shop);
        run.Frames(3);
        // Collecting at least one pile leaves a number other than the full pool, so a restart that
        // simply filled the shop would be caught.
        run.Enter(*shop->moneyList[0]);
        run.Frames(3);
        waiting = WaitingPiles(*shop);
        ASSERT_LT(waiting, 10) << "no pile was collected";
        ASSERT_EQ(run.engine.store().GetInt("pileCount0"), waiting);
        for (const auto& [key, value] : run.engine.store().Entries())
            if (const int* i = std::get_if<int>(&value)) saved.SetInt(key, *i);
    }
    StationFixture next;
    // Has to be in the store before Start, when the saved values are read.
    for (const auto& [key, value] : saved.Entries()) next.engine.store().SetInt(key, std::get<int>(value));
    next.Start();
    PlatformTriggerSystem* shop = GameFixture::StationOf(next.Areas()[0], TriggerType::Shop);
    next.Frames(2);
    EXPECT_EQ(WaitingPiles(*shop), waiting);
    EXPECT_EQ(next.player->trophyCount, 4);
    const int money = next.player->myMoney;
    int first = 0;
    while (!shop->moneyList[static_cast<size_t>(first)]->activeSelf()) ++first;
    next.Enter(*shop->moneyList[static_cast<size_t>(first)]);
    next.Frames(3);
    const int collected = waiting - WaitingPiles(*shop);
    EXPECT_GE(collected, 1);
    EXPECT_EQ(next.player->myMoney, money + 10 * collected) << "a restored pile pays like any other";
    EXPECT_EQ(next.engine.store().GetInt("pileCount0"), waiting - collected);
    // A save the game wrote itself must come back without any repair or range warning.
    EXPECT_TRUE(Warnings(next.engine.log()).empty());
}

TEST_F(SavedProgressTest, ThePositionIsSavedInOneCommit) {
    Start();
    // Installed after Start, so the commits made while starting do not spoil the count of one
    // below.
    CommitLogStore& commits = LogCommits();
    player->transform().SetPosition({12.5f, 0, 47});
    // Pausing the app is what triggers the save of the position.
    engine.ApplicationPause(true);
    // An ASSERT, because the next lines read the first state and need it to exist.
    ASSERT_EQ(commits.commits(), 1) << "X and Z of one point must be saved together";
    // 12.5 and 47 are exact in binary, so they can be compared without a tolerance.
    EXPECT_EQ(std::get<float>(commits.states()[0].at("xPos")), 12.5f);
    EXPECT_EQ(std::get<float>(commits.states()[0].at("zPos")), 47.0f);
}

// ---- Repairing a save left half-bought ----

struct HalfBought {
    const char* name;
    std::vector<int> bought;  // areas with "Complate" saved
    int savedLevel, level;
    bool repaired;
};

class RepairTest : public SavedProgressTest, public ::testing::WithParamInterface<HalfBought> {};

TEST_P(RepairTest, AreasBoughtWithTheLevelNotPastThemRaiseTheLevelOnceAtStart) {
    const HalfBought& c = GetParam();
    for (int area : c.bought) engine.store().SetInt(keys::Numbered(keys::kComplate, area), 1);
    Start(c.savedLevel);

    EXPECT_EQ(levelManager->level, c.level);
    EXPECT_EQ(engine.store().GetInt(keys::kLevel), c.level);
    // One area more than the level: the newest area is the one that is open but has not yet sold
    // its successor.
    EXPECT_EQ(Areas().size(), static_cast<size_t>(c.level + 1));
    std::vector<std::string> said;
    // One message covers the whole repair and names the highest area bought. For areas 0 to 2 with
    // "Level" at 1 it names area 2 and a raise to 3.
    if (c.repaired)
        said.push_back("Saved progress had area " + std::to_string(c.level - 1) +
                       " bought with \"Level\" at " + std::to_string(c.savedLevel) +
                       "; raised \"Level\" to " + std::to_string(c.level));
    // Comparing whole lists also demands silence when the save needed no repair.
    EXPECT_EQ(Warnings(engine.log()), said);

    // The park can be bought onward: the newest area sells the next one.
    PlatformTriggerSystem& buy = Shipped(TriggerType::BuyArea, c.level);
    // A repaired level is of no use if play stops there, so one more purchase is made, with 100
    // coins against a price of 23.
    buy.myPrice = 23;
    player->myMoney = 100;
    Frames(2);
    Enter(buy);
    Seconds(3);
    EXPECT_EQ(levelManager->level, c.level + 1);
}

INSTANTIATE_TEST_SUITE_P(Saves, RepairTest,
                         ::testing::Values(HalfBought{"KilledBetweenTheTwoCommits", {0}, 0, 1, true},
                                           HalfBought{"TwoAreasAhead", {0, 1, 2}, 1, 3, true},
                                           HalfBought{"Consistent", {0, 1}, 2, 2, false},
                                           HalfBought{"FreshInstall", {}, 0, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SavedProgressTest, TheLastAreaThatCanBeBoughtSellsNothing) {
    constexpr int kMax = LevelManager::kMaxLevel;
    // Taken like the other saves, this would call for level kMax + 1, which has no area.
    engine.store().SetInt(keys::Numbered(keys::kComplate, kMax), 1);  // nothing past the end is repaired to
    Start(kMax);
    ASSERT_EQ(Areas().size(), static_cast<size_t>(kMax + 1));
    Frames(2);
    EXPECT_FALSE(Shipped(TriggerType::BuyArea, kMax).gameObject()->activeSelf());
    // The area before still shows its station, so the one above is hidden because it is at the
    // end, not because such stations are hidden everywhere.
    EXPECT_TRUE(Shipped(TriggerType::BuyArea, kMax - 1).gameObject()->activeSelf());
    // Called directly, past the hidden station, to show that the limit also holds in the level
    // count itself.
    levelManager->IncreaseLevel();
    EXPECT_EQ(levelManager->level, kMax);
    EXPECT_EQ(engine.store().GetInt(keys::kLevel), kMax);
}

// ---- Saved values out of range ----

constexpr int kEveryPile = INT_MIN;

// One saved value outside its range and the value the game must use instead. The function pointer
// reads the live value, so the same test can check a counter on the player or a station as well as
// the store.
struct BadSavedValue {
    const char* name;
    const char* key;
    int saved;
    int used;  // what the game goes on with, and stores back; kEveryPile for the shop's whole pool
    int (*inGame)(SavedProgressTest& t, PlatformTriggerSystem& shop, PlatformTriggerSystem& buy);
};

int Level(SavedProgressTest& t, PlatformTriggerSystem&, PlatformTriggerSystem&) {
    return t.levelManager->level;
}
int Money(SavedProgressTest& t, PlatformTriggerSystem&, PlatformTriggerSystem&) {
    return t.player->myMoney;
}
int Trophies(SavedProgressTest& t, PlatformTriggerSystem&, PlatformTriggerSystem&) {
    return t.player->trophyCount;
}
int Paid(SavedProgressTest&, PlatformTriggerSystem&, PlatformTriggerSystem& buy) {
    return buy.takedMoney;
}
int Piles(SavedProgressTest&, PlatformTriggerSystem& shop, PlatformTriggerSystem&) {
    return WaitingPiles(shop);
}

// GoogleTest finds this by argument lookup and prints the case's name in failures in place of its
// raw bytes.
void PrintTo(const BadSavedValue& c, std::ostream* out) {
    *out << c.name;
}

class BadSavedValueTest : public SavedProgressTest, public ::testing::WithParamInterface<BadSavedValue> {};

TEST_P(BadSavedValueTest, IsBroughtIntoRangeWithOneWarning) {
    const BadSavedValue& c = GetParam();
    const bool isLevel = std::string(c.key) == "Level";
    if (!isLevel) engine.store().SetInt(c.key, c.saved);
    // The level goes in through Start, which takes it as an argument. The other keys are written
    // to the store beforehand.
    Start(isLevel ? c.saved : 0);
    PlatformTriggerSystem& shop = Shipped(TriggerType::Shop);
    const int used = c.used == kEveryPile ? static_cast<int>(shop.moneyList.size()) : c.used;
    Frames(2);

    // The live value and the stored one are checked apart, as a value corrected only in memory
    // would bring the warning back at the next start.
    EXPECT_EQ(c.inGame(*this, shop, Shipped(TriggerType::BuyArea)), used);
    EXPECT_EQ(engine.store().GetInt(c.key), used) << "the value in range is stored back";
    EXPECT_EQ(Areas().size(), static_cast<size_t>(levelManager->level + 1));
    EXPECT_TRUE(Player());
    const std::vector<std::string> said = Warnings(engine.log());
    // Exactly one, so neither a second report of the same value nor a warning about something else
    // goes unnoticed.
    ASSERT_EQ(said.size(), 1u);
    const std::string& line = said[0];
    // For money at -5 the line has to contain: Saved "Money" was -5, outside. The range that
    // follows is not compared, but the value used after it is.
    EXPECT_NE(line.find("Saved \"" + std::string(c.key) + "\" was " + std::to_string(c.saved) + ", outside "),
              std::string::npos)
        << line;
    EXPECT_NE(line.find("; using " + std::to_string(used)), std::string::npos) << line;
}

// Covers values just outside the range as well as both ends of int, where arithmetic done before
// the range check could overflow.
INSTANTIATE_TEST_SUITE_P(
    Saves, BadSavedValueTest,
    ::testing::Values(BadSavedValue{"NegativeLevelBuildsOneArea", "Level", -3, 0, Level},
                      BadSavedValue{"LowestLevel", "Level", INT_MIN, 0, Level},
                      BadSavedValue{"LevelTooLongToBuild", "Level", 10000, LevelManager::kMaxLevel, Level},
                      BadSavedValue{"HighestLevel", "Level", INT_MAX, LevelManager::kMaxLevel, Level},
                      BadSavedValue{"NegativeMoney", "Money", -5, 0, Money},
                      BadSavedValue{"LowestTrophies", "Trophy", INT_MIN, 0, Trophies},
                      BadSavedValue{"NegativePayment", "takedMoney0", -40, 0, Paid},
                      BadSavedValue{"NegativePiles", "pileCount0", -1, 0, Piles},
                      BadSavedValue{"MorePilesThanTheShopHas", "pileCount0", 99, kEveryPile, Piles}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadPosition {
    const char* name;
    float x, z;
    bool kept;  // a point on the ground stays where it was saved
};

void PrintTo(const BadPosition& c, std::ostream* out) {
    *out << c.name;
}

class BadPositionTest : public SavedProgressTest, public ::testing::WithParamInterface<BadPosition> {};

TEST_P(BadPositionTest, OffTheGroundStartsAtTheOriginWithOneWarning) {
    const BadPosition& c = GetParam();
    engine.store().SetFloat(keys::kXPos, c.x);
    engine.store().SetFloat(keys::kZPos, c.z);
    // Level 1 means two areas, so the ground ends one area spacing plus the margin along Z. The
    // cases below count on that.
    engine.store().SetInt(keys::kLevel, 1);
    Build();
    Frames(1);
    ASSERT_TRUE(Player());
    const glm::vec3 at = Player()->transform().Position();
    const std::vector<std::string> said = Warnings(engine.log());
    if (c.kept) {
        EXPECT_EQ(at, glm::vec3(c.x, 0, c.z));
        // GoogleTest evaluates the streamed part only on failure, so the first entry is not
        // touched when the list is empty.
        EXPECT_TRUE(said.empty()) << said[0];
    } else {
        EXPECT_EQ(at, glm::vec3(0));
        ASSERT_EQ(said.size(), 1u);
        // Only the words around the coordinates are compared, not how the numbers are printed.
        EXPECT_NE(said[0].find("Saved position ("), std::string::npos) << said[0];
        EXPECT_NE(said[0].find(") is off the ground; starting at the origin"), std::string::npos) << said[0];
    }
}

constexpr float kEdge = LevelManager::kWorldMargin;
// Valid points run from -kEdge to kEdge in X, and in Z as far as kLastArea + kEdge.
constexpr float kLastArea = LevelManager::kAreaSpacing;  // at level 1

// One unit past an edge is refused while the exact corner is kept, so the limits belong to the
// ground. NaN compares false with everything, so a check that only looks for values beyond a limit
// would let it through.
INSTANTIATE_TEST_SUITE_P(
    Saves, BadPositionTest,
    ::testing::Values(BadPosition{"FarAlongX", 1e30f, 10, false},
                      BadPosition{"FarBackAlongZ", 0, -1e30f, false},
                      BadPosition{"NotANumber", std::nanf(""), 10, false},
                      BadPosition{"Infinite", 0, std::numeric_limits<float>::infinity(), false},
                      BadPosition{"JustPastTheSide", kEdge + 1, 0, false},
                      BadPosition{"JustPastTheLastArea", 0, kLastArea + kEdge + 1, false},
                      BadPosition{"OnTheFarCorner", -kEdge, kLastArea + kEdge, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sp::game::testing
