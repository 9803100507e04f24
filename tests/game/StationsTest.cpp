// The stations of an area built in code: the buy area's paying-in rate, price
// and bar, the shop's trophy exchange, and the ball spawner's timing and its
// restored delay.
#include <gtest/gtest.h>

#include <climits>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/WorldBar.h"
#include "engine/ui/WorldLabel.h"
#include "game/balls/BallDisplay.h"
#include "game/game_flow/SaveKeys.h"
#include "game/platforms/PileFlight.h"
#include "game/platforms/PlatformTriggerSystem.h"
#include "tests/game/StationFixture.h"

namespace sp::game::testing {
namespace {

// Drives stations in simulated time and checks the counts, saved values and positions they leave
// behind. Most cases start a world, set up a station on an area's record while it is inactive,
// activate it, move the player in or out, and run a chosen number of 1/60 s frames before looking.
// Station fields therefore have to be filled before activation, and the frame counts are tied to
// the stations' own delays. Cases that depend on values read from the store write them before the
// world is built, a few of them in a separate world per row.
class StationsTest : public ::testing::Test, public StationFixture {};

// ---- Buy area ----

struct PayCase {
    int price, wallet;
    // Can exceed the price, because a step is not cut down to the amount still owed; it is limited
    // by the wallet.
    int paid, walletAfter;
    // The distance between price and payment without a sign: 102 paid on 100 reads 2$, just as 50
    // paid on 100 reads 50$.
    const char* label;
    float fill;
    bool bought;
};

class BuyAreaPayTest : public StationsTest, public ::testing::WithParamInterface<PayCase> {};

TEST_P(BuyAreaPayTest, PaysInGrowingStepsAndBuysOncePaid) {
    const PayCase c = GetParam();
    Start();
    auto* buy = MakeBuyArea(AddStation(TriggerType::BuyArea, 5), c.price);
    player->myMoney = c.wallet;
    // The area was activated only now, so it gets two frames to start before the player arrives.
    Frames(2);
    Enter(*buy);
    // Far longer than needed: the longest row takes 56 steps of 0.05 s, about 3 s, so what is
    // checked below is the settled state.
    Seconds(10);

    EXPECT_EQ(buy->takedMoney, c.paid);
    EXPECT_EQ(player->myMoney, c.walletAfter);
    // The amount paid is saved under the area's index, here 0, and has to agree with the live
    // value, as does the wallet.
    EXPECT_EQ(engine.store().GetInt("takedMoney0"), c.paid);
    EXPECT_EQ(engine.store().GetInt("Money"), c.walletAfter);
    EXPECT_EQ(buy->myPriceText->text, c.label);
    EXPECT_NEAR(buy->fillSlider->fill(), c.fill, 1e-5);
    // Buying raises the level from 0 to 1, hides the station, marks area 0 as complete and brings
    // a second area into the world; a part payment does none of these.
    EXPECT_EQ(levelManager->level, c.bought ? 1 : 0);
    EXPECT_EQ(buy->gameObject()->activeSelf(), !c.bought);
    EXPECT_EQ(engine.store().GetInt("Complate0"), c.bought ? 1 : 0);
    EXPECT_EQ(Areas().size(), c.bought ? 2u : 1u);
    if (c.bought) {
        EXPECT_TRUE(engine.log().Contains("Bought New Area"));
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, BuyAreaPayTest,
                         ::testing::Values(
                             // 22 steps of 1, 22 of 2, then 3s: the 56th step reaches 102.
                             PayCase{100, 1000, 102, 898, "2$", 1.0f, true},
                             // 22 x 1 + 14 x 2: the wallet runs dry at exactly half.
                             PayCase{100, 50, 50, 0, "50$", 0.5f, false},
                             PayCase{3, 2, 2, 0, "1$", 2.0f / 3.0f, false},
                             // The 23rd step already moves 2 coins and overshoots by one.
                             PayCase{23, 1000, 24, 976, "1$", 1.0f, true}));

TEST_F(StationsTest, TheStepGrowsByOneCoinEvery22Steps) {
    Start();
    // A price and wallet far above what is paid here, so neither limit cuts a step short.
    auto* buy = MakeBuyArea(AddStation(TriggerType::BuyArea, 5), 100000);
    player->myMoney = 100000;
    Frames(2);
    Enter(*buy);
    // 0.25 s and a physics step before the first step, then one step per 0.05 s.
    Frames(15 + 2 + 3 * 21);
    // The wait covers the first step and 21 more, 22 coins in total. The 22nd step has already
    // raised the size, so the next one moves 2.
    EXPECT_EQ(buy->takedMoney, 22);
    EXPECT_EQ(buy->moneyExponent, 2);
    Frames(3 * 22);
    // Another 22 steps of 2 coins add 44 to the 22 already paid.
    EXPECT_EQ(buy->takedMoney, 66);
    EXPECT_EQ(buy->moneyExponent, 3);
}

TEST_F(StationsTest, LeavingPausesPayingAndTheNextEntryStartsAgainAtOneCoin) {
    Start();
    auto* buy = MakeBuyArea(AddStation(TriggerType::BuyArea, 5), 1000);
    player->myMoney = 1000;
    Frames(2);
    Enter(*buy);
    // About 30 steps, enough to get past the 22 single coins and into steps of two; otherwise the
    // reset to 1 below would prove nothing.
    Seconds(0.3f + 30 * 0.05f);
    Leave();
    Seconds(0.5f);
    // Read after the half second away, so the next entry is measured from a total that is no
    // longer moving.
    const int paid = buy->takedMoney;
    EXPECT_GT(paid, 22);
    EXPECT_EQ(buy->moneyExponent, 1);
    Enter(*buy);
    // Just long enough for the first step: 15 frames of delay, 2 for physics and 1 spare. A second
    // step would need 3 frames more.
    Frames(15 + 2 + 1);
    EXPECT_EQ(buy->takedMoney, paid + 1) << "a fresh entry pays one coin per step again";
}

TEST_F(StationsTest, AnEmptyWalletPaysNothing) {
    Start();
    // The wallet is not set here; the test relies on a new player starting with no money.
    auto* buy = MakeBuyArea(AddStation(TriggerType::BuyArea, 5), 100);
    Frames(2);
    Enter(*buy);
    Seconds(1);
    EXPECT_EQ(buy->takedMoney, 0);
    EXPECT_EQ(buy->myPriceText->text, "100$");
}

TEST_F(StationsTest, APaidAreaFromAnEarlierRunHidesItselfAfterStart) {
    // Written before Start, so the area finds its completed mark already in the store.
    engine.store().SetInt("Complate0", 1);
    Start();
    auto* buy = MakeBuyArea(AddStation(TriggerType::BuyArea, 5), 100);
    Frames(2);
    // Hiding is delayed: the area is still active after two frames and goes only within the
    // following quarter second.
    EXPECT_TRUE(buy->gameObject()->activeSelf());
    Seconds(0.25f);
    EXPECT_FALSE(buy->gameObject()->activeSelf());
}

TEST_F(StationsTest, ThePriceScalesWithTheAreaNumberFromLevelFourAndSaturates) {
    struct Case {
        int level, area, price, expected;
    };
    // Level 2 leaves 500 alone; in area 5 the price becomes 500 x 5 = 2500; half of INT_MAX times
    // 4 would overflow an int, so it stops at INT_MAX.
    for (const Case c : {Case{2, 2, 500, 500}, Case{5, 5, 500, 2500}, Case{4, 4, INT_MAX / 2, INT_MAX}}) {
        // A new world per row, because the level must be in the store before Build and a price is
        // scaled as its station starts.
        GameFixture world;
        world.engine.store().SetInt(keys::kLevel, c.level);
        world.Build();
        world.Frames(1);
        SceneObject* record = world.Areas()[static_cast<size_t>(c.area)]->transform.GetChild(0)->gameObject();
        SceneObject* o = world.engine.scene().CreateObject("Buy", &record->transform);
        auto* s = o->AddComponent<PlatformTriggerSystem>();
        s->triggerType = TriggerType::BuyArea;
        s->myPrice = c.price;
        // The station starts in this frame, after its type and price have been set, and scales the
        // price then.
        world.Frames(1);
        EXPECT_EQ(s->myPrice, c.expected) << "level " << c.level;
    }
}

TEST(PaidFraction, StaysWithinTheBarAndShowsAFreeAreaAsFull) {
    struct Case {
        int paid, price;
        float fill;
    };
    // 102 of 100 is held at 1 and a negative payment at 0. A price of zero or less counts as fully
    // paid, which also avoids dividing by zero.
    for (const Case c : {Case{50, 100, 0.5f}, Case{102, 100, 1}, Case{0, 0, 1}, Case{5, -3, 1},
                         Case{-5, 100, 0}, Case{INT_MAX, 1, 1}})
        EXPECT_FLOAT_EQ(PlatformTriggerSystem::PaidFraction(c.paid, c.price), c.fill)
            << c.paid << "/" << c.price;
}

// ---- Shop ----

TEST_F(StationsTest, EachTrophyBuysOneFreePileAndTheRestWait) {
    Start();
    auto* shop = AddStation(TriggerType::Shop, -5);
    for (int i = 0; i < 4; ++i)
        shop->moneyList.push_back(engine.scene().CreateObject("Pile", &shop->transform(), false));
    shop->gameObject()->SetActive(true);
    // More trophies than piles: four are exchanged for the four hidden piles and six stay with the
    // player.
    player->trophyCount = 10;
    Frames(2);
    Enter(*shop);
    Frames(3);
    int shown = 0;
    for (const auto& pile : shop->moneyList) shown += pile->activeSelf();
    EXPECT_EQ(shown, 4);
    EXPECT_EQ(player->trophyCount, 6);
    EXPECT_EQ(engine.store().GetInt("Trophy"), 6);
    // The exchange belongs to entering, so half a second more inside must leave the count alone.
    Frames(30);
    EXPECT_EQ(player->trophyCount, 6) << "standing in the shop does not exchange again";

    // A hidden pile is a free place again. With only one free, the next entry takes a single
    // trophy, from 6 to 5.
    shop->moneyList[1]->SetActive(false);  // one pile collected
    Leave();
    Frames(2);
    Enter(*shop);
    Frames(3);
    EXPECT_EQ(player->trophyCount, 5);
}

TEST_F(StationsTest, PilesSetOutHopFromTheCounterToTheirPlacesWhileTheyCountAtOnce) {
    Start();
    PlatformTriggerSystem* shop = StationOf(Areas()[0], TriggerType::Shop);
    ASSERT_TRUE(shop && shop->pileLaunchPoint && shop->moneyList.size() >= 3);
    player->trophyCount = 3;
    Frames(2);
    Enter(*shop);
    Frames(4);  // a first showing pops in from nothing: a few frames until the look has a size
    const glm::vec3 counter = shop->pileLaunchPoint->transform.Position();
    for (int i = 0; i < 3; ++i) {
        SceneObject* pile = shop->moneyList[static_cast<size_t>(i)].get();
        auto* flight = pile->GetComponent<PileFlight>();
        ASSERT_TRUE(pile->activeSelf() && flight && flight->flying()) << i;
        // The pile stands (and is touched) at its place; only its look is on the way.
        EXPECT_GT(glm::distance(flight->look->transform.Position(), pile->transform.Position()), 0.3f) << i;
    }
    // The last one still waits its turn on the counter.
    EXPECT_LT(
        glm::distance(shop->moneyList[2]->GetComponent<PileFlight>()->look->transform.Position(), counter),
        0.05f);

    // Taken mid-hop: it shows at its place the next time it is set out without a hop.
    SceneObject* taken = shop->moneyList[1].get();
    taken->SetActive(false);
    // Hiding a pile ends its hop and puts the look back at the pile's centre, so no half-finished
    // offset is left for the next showing.
    EXPECT_FALSE(taken->GetComponent<PileFlight>()->flying());
    EXPECT_EQ(taken->GetComponent<PileFlight>()->look->transform.LocalPosition(), glm::vec3(0));

    Seconds(1.5f);
    // Pile 1 is left out because it was hidden above; the other two must have landed by now.
    for (int i : {0, 2}) {
        auto* flight = shop->moneyList[static_cast<size_t>(i)]->GetComponent<PileFlight>();
        EXPECT_FALSE(flight->flying()) << i;
        EXPECT_EQ(flight->look->transform.LocalPosition(), glm::vec3(0)) << i;
    }
}

// ---- Ball spawner ----

PlatformTriggerSystem* MakeSpawner(StationsTest& t, PlatformTriggerSystem* s, const Template& ball, int slots,
                                   float delay) {
    s->ballPrefab[SportKind::Basketball] = &ball;
    SceneObject* holder = s->scene().CreateObject("Slots", &s->transform());
    // The slots are children of one holder, 2 units apart; the station builds its own
    // ballSpawnPositionList from them.
    for (int i = 0; i < slots; ++i)
        s->scene().CreateObject("Slot", &holder->transform)->transform.SetLocalPosition({0, 0, 2.0f * i});
    s->ballSpawnPositions = holder;
    s->ballSpawnDelay = delay;
    s->minSpawnDelay = 0.5f;
    s->gameObject()->GetComponent<BoxCollider>()->SetEnabled(false);
    // Activated last, so the station starts with its slots, template and delays in place.
    s->gameObject()->SetActive(true);
    (void)t;
    return s;
}

int Waiting(const PlatformTriggerSystem& s) {
    int n = 0;
    // A parked ball is a child of its slot, so a ball still sliding is not counted; empty list
    // entries are skipped.
    for (const auto& slot : s.ballSpawnPositionList) n += slot && slot->transform.ChildCount() > 0;
    return n;
}

TEST_F(StationsTest, SlotsFillOneBallPerSlideAndDelayThenWaitForRoom) {
    // Build is used instead of Start because the game must not have begun yet.
    Build();
    Frames(1);
    auto* spawner = MakeSpawner(*this, AddStation(TriggerType::BallSpawner, -5), ballTemplate, 3, 2);
    Seconds(3);
    EXPECT_EQ(Waiting(*spawner), 0) << "nothing spawns before the start tap";
    gameManager->StartGame();
    // 0.5 s after the flag is seen, then a 1 s slide.
    Seconds(1.45f);
    EXPECT_EQ(Waiting(*spawner), 0);
    // The two checks at 1.45 s and 1.55 s enclose the expected parking time of 0.5 + 1 = 1.5 s.
    // Later balls follow every 3 s, at 4.5 s and 7.5 s.
    Seconds(0.1f);
    EXPECT_EQ(Waiting(*spawner), 1);
    Seconds(3);
    EXPECT_EQ(Waiting(*spawner), 2) << "one ball per 1 s slide + 2 s delay";
    Seconds(3);
    EXPECT_EQ(Waiting(*spawner), 3);
    EXPECT_EQ(spawner->myBallList.size(), 3u);
    // Time for two more cycles, which must add nothing while the three slots are taken.
    Seconds(6);
    EXPECT_EQ(Waiting(*spawner), 3);
    EXPECT_EQ(spawner->myBallList.size(), 3u) << "no room, no ball";
}

TEST_F(StationsTest, ABallTakenOnItsSlideStaysInTheStackAndTheCycleKeepsItsLength) {
    Start();
    auto* spawner = MakeSpawner(*this, AddStation(TriggerType::BallSpawner, -5), ballTemplate, 3, 2);
    SceneObject* finish = engine.scene().CreateObject("Finish", &spawner->transform());
    finish->transform.SetLocalPosition({0, 0, 4});
    spawner->ballStartPos = spawner->gameObject();
    spawner->ballFinishPos = finish;
    // 0.5 s, the slots, 0.5 s: the first ball slides from about 1.05 s to 2.05 s.
    Seconds(1.5f);
    // The shipped spawner rolls its own balls: take the one on this spawner's path.
    BallDisplay* sliding = nullptr;
    const glm::vec3 start = spawner->transform().Position();
    // The path is 4 units long, so a limit of 4.5 from its start covers this spawner's ball
    // wherever it is on the slide.
    for (const auto& o : levelManager->currentLevelObjectsList)
        if (auto* b = o ? o->GetComponent<BallDisplay>() : nullptr;
            b && glm::distance(o->transform.Position(), start) < 4.5f)
            sliding = b;
    ASSERT_TRUE(sliding);
    ASSERT_EQ(sliding->Stage(), BallStage::Sliding);
    sliding->CollectEffect(Carrier::Player());
    ASSERT_EQ(sliding->Stage(), BallStage::Carried);
    // Runs to about 2.5 s, past the slide's planned end at 2.05 s, so a slide still at work would
    // have moved or parked the ball.
    Seconds(1);
    EXPECT_EQ(sliding->transform().LocalPosition(), glm::vec3(0)) << "the slide no longer moves it";
    EXPECT_EQ(Waiting(*spawner), 0) << "a taken ball is not parked";
    // The next ball starts a whole slide and delay after the first began: it parks at about 5.05 s.
    Seconds(2.3f);
    EXPECT_EQ(Waiting(*spawner), 0);
    Seconds(0.4f);
    EXPECT_EQ(Waiting(*spawner), 1);
}

TEST_F(StationsTest, ABoughtDelayIsRestoredAndRaisedToTheFloor) {
    struct Case {
        int delayCount;
        float stored, expected;
    };
    // With no upgrade bought the stored 0.7 is ignored and the delay stays 2; with two bought 0.7
    // is used; a stored 0.1 is raised to the minimum of 0.5.
    for (const Case c : {Case{0, 0.7f, 2}, Case{2, 0.7f, 0.7f}, Case{3, 0.1f, 0.5f}}) {
        GameFixture world;
        world.engine.store().SetInt("delayCount0", c.delayCount);
        world.engine.store().SetFloat("BallSpawnDelay0", c.stored);
        world.Build();
        world.Frames(1);
        SceneObject* record = world.Areas()[0]->transform.GetChild(0)->gameObject();
        SceneObject* o = world.engine.scene().CreateObject("Spawner", &record->transform, false);
        auto* s = o->AddComponent<PlatformTriggerSystem>();
        s->triggerType = TriggerType::BallSpawner;
        s->ballSpawnDelay = 2;
        s->minSpawnDelay = 0.5f;
        o->SetActive(true);
        world.gameManager->StartGame();
        world.Frames(90);
        EXPECT_FLOAT_EQ(s->ballSpawnDelay, c.expected) << "delayCount " << c.delayCount;
        EXPECT_EQ(s->delayCount, c.delayCount);
    }
}

TEST_F(StationsTest, ALandedBallIsFreedAndDroppedFromEveryList) {
    Start();
    PlatformTriggerSystem* spawner = StationOf(Areas()[0], TriggerType::BallSpawner);
    ASSERT_TRUE(spawner);
    // Waits at most 10 s for the first ball, so a spawner that fails to produce one ends the test
    // at the assertion below instead of hanging it.
    for (int frame = 0; frame < 600 && spawner->myBallList.empty(); ++frame) Frames(1);
    ASSERT_EQ(spawner->myBallList.size(), 1u);
    // Held as a Ref because it turns false once the object is destroyed, which is checked at the
    // end; a raw pointer would dangle.
    Ref<SceneObject> ball = spawner->myBallList[0];
    spawner->gameObject()->SetActive(false);  // no refill of the slot it leaves
    // Counted after the spawner is switched off, so it adds no ball that would hide the one
    // removal expected below.
    const size_t listed = levelManager->currentLevelObjectsList.size();
    auto* display = ball->GetComponent<BallDisplay>();
    ball->transform.SetParent(nullptr, true);
    display->StartRoutine(display->Fly(Record(Areas()[0]), nullptr));
    Seconds(1);
    // The trophy is credited within the first second, while the ball gets four more seconds to
    // retire.
    EXPECT_EQ(player->trophyCount, 1);
    Seconds(4);
    EXPECT_FALSE(ball) << "a retired ball is destroyed";
    // A destroyed ball left in a list would show up as an empty reference, so both lists are
    // searched for one.
    for (const auto& entry : spawner->myBallList) EXPECT_NE(entry.get(), nullptr);
    EXPECT_EQ(levelManager->currentLevelObjectsList.size(), listed - 1);
    for (const auto& entry : levelManager->currentLevelObjectsList) EXPECT_TRUE(entry);
}

}  // namespace
}  // namespace sp::game::testing
