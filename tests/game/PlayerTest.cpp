// The player: the joystick and its speed ramp, the counters and their labels,
// the capacity rule, money pickup with the label pulse, and the hand IK goal.
#include <gtest/gtest.h>

#include <climits>

#include "tests/game/GameFixture.h"

namespace sp::game::testing {
namespace {

// Every test starts with the world built but the game not yet started, so a test that wants
// movement calls StartGame itself.
class PlayerTest : public ::testing::Test, public GameFixture {
protected:
    void SetUp() override {
        Build();
        // The player exists only after the world is built in this frame, so it cannot be fetched
        // earlier.
        Frames(1);
        player = Player();
        ASSERT_TRUE(player);
    }
    PlayerDisplay* player = nullptr;
};

TEST_F(PlayerTest, NothingMovesBeforeTheStartTap) {
    // A full second of dragging and a developer key, both without StartGame, must leave position
    // and money at zero.
    engine.input().PressPointer({640, 360});
    engine.input().MovePointer({640, 560});
    Frames(60);
    engine.input().PressKey(Key::M);
    Frames(1);
    EXPECT_EQ(player->transform().Position(), glm::vec3(0));
    EXPECT_EQ(player->myMoney, 0);
}

TEST_F(PlayerTest, TheRampFollowsItsPerFrameStepsAndThePressFrameDoesNotMove) {
    gameManager->StartGame();
    engine.input().PressPointer({640, 360});
    Frames(1);
    EXPECT_EQ(player->transform().Position(), glm::vec3(0)) << "press frame: zero drag, ramp 0";
    // Each held frame closes 5% of the gap to 1: 0.05 after one frame, 0.0975 after two, and 1 -
    // 0.95^15, about 0.537, after fifteen. A frame moves with the ramp it found, which is why the
    // first one stands still.
    EXPECT_NEAR(player->SpeedRamp(), 0.05f, 1e-6);
    Frames(14);  // 15th held frame used 1 - 0.95^14
    EXPECT_NEAR(player->SpeedRamp(), 1 - std::pow(0.95f, 15.0f), 1e-4);
    EXPECT_GT(player->transform().Position().z, 0) << "holding still runs straight along the facing";
    EXPECT_NEAR(player->transform().Position().x, 0, 1e-5);
}

TEST_F(PlayerTest, DraggingTurnsTheFacingAndReleaseIdles) {
    gameManager->StartGame();
    engine.input().PressPointer({640, 360});
    Frames(1);
    engine.input().MovePointer({840, 360});  // right on screen
    Frames(30);
    EXPECT_NEAR(player->transform().Forward().x, 1, 1e-4);
    EXPECT_GT(player->transform().Position().x, 0.5f);
    EXPECT_TRUE(player->IsRunAnimationOn());
    engine.input().ReleasePointer();
    Frames(1);
    EXPECT_FALSE(player->IsRunAnimationOn());
    // Letting go drops the ramp to zero at once, with no slowing down, so the next press starts
    // from rest.
    EXPECT_EQ(player->SpeedRamp(), 0);
}

TEST_F(PlayerTest, TheSameDragGivesTheSameFacingAnywhereInTheRow) {
    // Area 10 stands at Z 300; a far player must turn exactly like one at the origin.
    gameManager->StartGame();
    // Floats grow coarser with distance: near 30000 they lie about 0.002 apart, enough to bend a
    // direction worked out from world positions.
    for (float z : {0.0f, 300.0f, 3000.0f, 30000.0f}) {
        SCOPED_TRACE(z);
        player->transform().SetPosition({0, 0, z});
        // The identity rotation, so that each distance starts its turn from the same facing.
        player->transform().SetRotation(glm::quat(1, 0, 0, 0));
        engine.input().PressPointer({640, 360});
        Frames(1);
        engine.input().MovePointer({840, 560});  // a diagonal drag: 45 degrees
        Frames(1);
        EXPECT_NEAR(player->transform().EulerAngles().y, 45, 0.01);
        // Ends the drag, and the frame lets the release be seen, so the next press begins a new
        // one.
        engine.input().ReleasePointer();
        Frames(1);
    }
}

TEST_F(PlayerTest, TheSensitivityTheGameDefinesIsTheOneThatShips) {
    // A default in code (the game defines it): a template without the field plays like the shipped one.
    PlayerDisplay fresh;
    EXPECT_EQ(fresh.sensitivity, player->sensitivity);
    EXPECT_EQ(fresh.sensitivity, Tuned("playerSensitivity"));
}

TEST_F(PlayerTest, ZeroSensitivityRunsWithoutTurning) {
    gameManager->StartGame();
    player->sensitivity = 0;
    engine.input().PressPointer({640, 360});
    Frames(1);
    engine.input().MovePointer({900, 100});
    Frames(30);
    // Still facing +Z, although the drag of (260, -260) would otherwise have turned the player.
    EXPECT_NEAR(player->transform().Forward().z, 1, 1e-5);
}

TEST_F(PlayerTest, DeveloperKeysAddAHundredAndStoreIt) {
    gameManager->StartGame();
    engine.input().PressKey(Key::M);
    Frames(1);
    // Released first, so that only T is down in the second frame and the money stays at 100.
    engine.input().ReleaseKey(Key::M);
    engine.input().PressKey(Key::T);
    Frames(1);
    EXPECT_EQ(player->myMoney, 100);
    EXPECT_EQ(player->trophyCount, 100);
    // The money label carries a dollar sign and the trophy label is the bare number.
    EXPECT_EQ(canvas->moneyText->text, "100$");
    EXPECT_EQ(canvas->trophyText->text, "100");
    EXPECT_EQ(engine.store().GetInt("Money"), 100);
    EXPECT_EQ(engine.store().GetInt("Trophy"), 100);
}

TEST_F(PlayerTest, CountersStopAtTheLargestIntInsteadOfWrapping) {
    gameManager->StartGame();
    // Adding 100 would pass the limit by 50. Signed overflow is undefined in C++, so the sum has
    // to be capped before it can happen.
    player->myMoney = INT_MAX - 50;
    engine.input().PressKey(Key::M);
    Frames(1);
    EXPECT_EQ(player->myMoney, INT_MAX);
    EXPECT_EQ(engine.store().GetInt("Money"), INT_MAX);
}

TEST_F(PlayerTest, CapacityFollowsTheKindCarried) {
    // Base 3 and football 5 differ on purpose: a result of 5 rules out both the base alone and the
    // sum of 8.
    player->baseStackCount = 3;
    player->stackCapacity[SportKind::Football] = 5;
    player->carriedSport = SportKind::Football;
    player->CheckBallType();
    EXPECT_EQ(player->maxBallStackCount, 5);
    player->carriedSport.reset();
    player->CheckBallType();
    EXPECT_EQ(player->maxBallStackCount, 5) << "nothing carried keeps the last capacity";
}

TEST_F(PlayerTest, ALabelPulsesToOnePointTwoAndBackAndASecondRequestIsIgnored) {
    Ref<SceneObject> money = canvas->moneyText->gameObject();
    Ref<SceneObject> trophy = canvas->trophyText->gameObject();
    player->StartRoutine(player->ShakeEffect(money));
    Frames(6);
    // Asked for 0.1 s into the first pulse, while that one is still growing.
    player->StartRoutine(player->ShakeEffect(trophy));
    Frames(6);  // 0.2 s
    EXPECT_NEAR(money->transform.LocalScale().x, 1.2f, 1e-3);
    EXPECT_EQ(trophy->transform.LocalScale().x, 1.0f) << "only the first label pulses";
    // 24 frames or 0.4 s in all: half of it up to 1.2 and half back down.
    Frames(12);
    EXPECT_NEAR(money->transform.LocalScale().x, 1.0f, 1e-3);
}

}  // namespace
}  // namespace sp::game::testing
