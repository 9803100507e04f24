// The player at a pitching machine built in code: which carried ball goes in
// first and how fast, the stack repair when shown slots lost their balls, zones
// whose machine is missing, and batting at an empty machine.
#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/services/Haptics.h"
#include "game/game_flow/SaveKeys.h"
#include "game/platforms/BallThrowerDisplay.h"
#include "tests/game/GameFixture.h"

namespace sp::game::testing {
namespace {

constexpr float kStep = 0.02f;  // one frame is one physics step

// Puts the player in a running game with a machine, slots and zones made by hand, so slot counts
// and positions are known. A test calls MakeMachine or Zone, fills slots with Carry, then uses
// Enter and Steps to let physics notice the zone.
class HandOverTest : public ::testing::Test, public GameFixture {
protected:
    void SetUp() override {
        engine.store().SetInt(keys::kLevel, 2);  // the third area is the baseball one
        Build();
        // The world is built in this step. The areas and the player do not exist before it.
        Steps(1);
        record = Record(Areas()[2]);
        player = Player();
        // Far from the zones, which lie around x -10 and -5, so that nothing is entered until a
        // test moves the player.
        player->transform().SetPosition({50, 0, 50});
        // Four slots of its own instead of the template's.
        player->ballPositionList.clear();
        // Created inactive, because a shown slot counts as a carried ball. Index 0 is the lowest
        // at height 1.0, and the last is at 1.9.
        for (int i = 0; i < 4; ++i) {
            SceneObject* slot = engine.scene().CreateObject("Slot", &player->transform(), false);
            slot->transform.SetLocalPosition({0, 1.0f + 0.3f * i, -0.5f});
            player->ballPositionList.push_back(slot);
        }
        player->baseBallBat = engine.scene().CreateObject("Bat", &player->transform(), false);
        gameManager->StartGame();
    }

    void Steps(int n) { Frames(n, kStep); }

    // A machine on the baseball area with `slots` slots, its two zones as descendants.
    BallThrowerDisplay* MakeMachine(int slots) {
        // Stays inactive until its slots, mouth and zones are in place, so the machine first wakes
        // up complete.
        SceneObject* root = engine.scene().CreateObject("Machine", &record->transform(), false);
        auto* machine = root->AddComponent<BallThrowerDisplay>();
        for (int i = 0; i < slots; ++i) {
            SceneObject* slot = engine.scene().CreateObject("Slot", &root->transform, false);
            slot->transform.SetLocalPosition({0, 2.0f + 0.5f * i, 0});
            // The order here is the order of filling: index 0, at height 2.0, is the lowest slot
            // and takes the first ball.
            machine->myBallList.push_back(slot);
        }
        machine->ballShootPoint = engine.scene().CreateObject("Mouth", &root->transform);
        // These two members are overwritten by each call, so they refer to the machine made last.
        handOver = Zone("BallThrower", {-10, 0, 0}, &root->transform);
        batting = Zone("CallBall", {-5, 0, 0}, &root->transform);
        root->SetActive(true);
        return machine;
    }

    SceneObject* Zone(const char* tag, glm::vec3 at, Transform* parent) {
        SceneObject* zone = engine.scene().CreateObject(tag, parent);
        zone->tag = tag;
        // Set in world space after parenting, so the zone lands at the given point wherever the
        // machine or area stands.
        zone->transform.SetPosition(at);
        auto* box = zone->AddComponent<BoxCollider>();
        box->isTrigger = true;
        // One unit to each side of the centre: the hand-over zone spans x -11 to -9 and the
        // batting zone -6 to -4, so they never overlap.
        box->size = {2, 2, 2};
        return zone;
    }

    // Fills the player's lowest `count` slots with baseballs; returns them lowest first.
    std::vector<SceneObject*> Carry(int count) {
        std::vector<SceneObject*> out;
        for (int i = 0; i < count; ++i) {
            SceneObject* ball = engine.scene().Instantiate(baseball);
            Transform& slot = player->ballPositionList[static_cast<size_t>(i)]->transform;
            ball->transform.SetParent(&slot, false);
            ball->SetActive(false);
            // The slot is switched on while the ball in it stays off: the shown slot is what
            // counts as carrying.
            slot.gameObject()->SetActive(true);
            out.push_back(ball);
        }
        // Set by hand because these balls skip the normal pickup.
        player->carriedSport = SportKind::Baseball;
        return out;
    }

    // Only moves the player. The zone takes effect in the next step, so a call to Steps has to
    // follow.
    void Enter(SceneObject* zone) { player->transform().SetPosition(zone->transform.Position()); }
    size_t Pulses() { return static_cast<RecordingHaptics&>(engine.haptics()).pulses.size(); }

    Template baseball = BallTemplate(SportKind::Baseball);
    PlatformDisplay* record = nullptr;
    PlayerDisplay* player = nullptr;
    SceneObject* handOver = nullptr;
    SceneObject* batting = nullptr;
};

TEST_F(HandOverTest, TheTopBallGoesFirstOnePerStepUntilTheMachineIsFull) {
    // One slot fewer than the balls carried, so one ball must stay with the player.
    BallThrowerDisplay* machine = MakeMachine(3);
    std::vector<SceneObject*> carried = Carry(4);
    Enter(handOver);
    Steps(1);
    ASSERT_TRUE(player->IsInThrower());
    Steps(12);  // the quarter second before anything moves
    EXPECT_EQ(player->ShownSlotCount(), 4);
    // Top of the stack first, each into the lowest free slot of the machine, one per step.
    for (int k = 0; k < 3; ++k) {
        Steps(1);
        // Ball 3 goes to machine slot 0 and leaves 3 shown, ball 2 to slot 1 leaves 2, and ball 1
        // to slot 2 leaves 1.
        EXPECT_EQ(player->ShownSlotCount(), 3 - k);
        EXPECT_EQ(carried[static_cast<size_t>(3 - k)]->transform.Parent(),
                  &machine->myBallList[static_cast<size_t>(k)]->transform)
            << "hand-in " << k;
    }
    // Long enough for several more hand-ins, but the machine is full, so the lowest ball stays and
    // the carried sport with it.
    Steps(10);
    EXPECT_EQ(player->ShownSlotCount(), 1);
    EXPECT_EQ(carried[0]->transform.Parent(), &player->ballPositionList[0]->transform);
    EXPECT_EQ(player->carriedSport, SportKind::Baseball);
}

TEST_F(HandOverTest, ShownSlotsThatLostTheirBallsAreHiddenAndNothingIsCarried) {
    BallThrowerDisplay* machine = MakeMachine(3);
    // Slots are shown without any ball under them, a state Carry never produces.
    for (int i = 0; i < 2; ++i) player->ballPositionList[static_cast<size_t>(i)]->SetActive(true);
    player->carriedSport = SportKind::Baseball;
    Enter(handOver);
    // 0.4 s, well past the quarter second before the first hand-in would be tried.
    Steps(20);
    EXPECT_EQ(player->ShownSlotCount(), 0);
    EXPECT_FALSE(player->IsInThrower());
    EXPECT_EQ(player->carriedSport, std::nullopt) << "the early end also rechecks the carried sport";
    EXPECT_FALSE(machine->HasFilledSlot());
}

TEST_F(HandOverTest, ZonesWithoutAMachineDoNothingAndAreReportedOnce) {
    Carry(2);
    // Both zones hang directly on the area, so there is no machine among their parents to find.
    SceneObject* loneHandOver = Zone("BallThrower", {-10, 0, 10}, &record->transform());
    SceneObject* loneBatting = Zone("CallBall", {-5, 0, 10}, &record->transform());
    const size_t pulses = Pulses();
    // Two passes over two zones make four entries, against the single warning expected at the end.
    for (int pass = 0; pass < 2; ++pass) {
        for (SceneObject* zone : {loneHandOver, loneBatting}) {
            Enter(zone);
            Steps(20);
            EXPECT_FALSE(player->IsInThrower());
            EXPECT_FALSE(player->IsBatting());
            // Leaving, with steps to notice it, makes the next Enter a new entry.
            player->transform().SetPosition({50, 0, 50});
            Steps(2);
        }
    }
    EXPECT_EQ(player->ShownSlotCount(), 2);
    EXPECT_EQ(Pulses(), pulses);
    size_t warnings = 0;
    // The comparison adds 0 or 1. The whole log is counted, so a warning during SetUp would also
    // fail the test.
    for (const LogLine& line : engine.log().lines()) warnings += line.level == LogLevel::Warning;
    EXPECT_EQ(warnings, 1u);
}

TEST_F(HandOverTest, BattingAtAnEmptyMachineShowsNoBatAndEndsAtOnce) {
    MakeMachine(3);
    const size_t pulses = Pulses();
    Enter(batting);
    Steps(1);
    // Without this pulse the checks below would pass just as well if the player had missed the
    // zone.
    EXPECT_EQ(Pulses(), pulses + 1) << "the zone was entered";
    EXPECT_FALSE(player->IsBatting());
    EXPECT_FALSE(player->shot.shooting);
    EXPECT_FALSE(player->baseBallBat->activeSelf());
}

TEST_F(HandOverTest, TheBatGrowsInOverHalfASecond) {
    BallThrowerDisplay* machine = MakeMachine(3);
    SceneObject* ball = engine.scene().Instantiate(baseball);
    ball->SetActive(false);
    // The ball goes straight into the machine, as batting at an empty one would end at once and
    // never show the bat.
    ASSERT_TRUE(machine->TakeBall(*ball));
    Enter(batting);
    Steps(1);
    ASSERT_TRUE(player->baseBallBat->activeSelf());
    const float early = player->baseBallBat->transform.LocalScale().x;
    EXPECT_GT(early, 0);
    EXPECT_LT(early, 0.5f);
    // With the entering step this makes 26 steps, or 0.52 s, just past the half second.
    Steps(25);
    // The bat's full size is 0.5, not 1, so this is the end of the growth.
    EXPECT_FLOAT_EQ(player->baseBallBat->transform.LocalScale().x, 0.5f);
    EXPECT_FLOAT_EQ(player->baseBallBat->transform.LocalScale().z, 0.5f);
}

}  // namespace
}  // namespace sp::game::testing
