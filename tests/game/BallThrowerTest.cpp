// The pitching machine built in code on a baseball area: which slot a ball goes
// into and which one is pitched, what a full or empty machine does, slots left
// shown without their ball, and the pitched ball's size and road to the target.
#include <gtest/gtest.h>

#include <vector>

#include "game/game_flow/SaveKeys.h"
#include "game/platforms/BallThrowerDisplay.h"
#include "tests/game/GameFixture.h"

namespace sp::game::testing {
namespace {

class BallThrowerTest : public ::testing::Test, public GameFixture {
protected:
    static constexpr float kMachineScale = 1.5f;

    void SetUp() override {
        engine.store().SetInt(keys::kLevel, 2);  // the third area is the baseball one
        Build();
        Frames(1);
        record = Record(Areas()[2]);
        ASSERT_EQ(record->ball, SportKind::Baseball);
        SceneObject* t = engine.scene().CreateObject("Target", &record->transform());
        t->transform.SetPosition({0, 1.6f, 20});
        record->targetPoint = t;
        batPoint = engine.scene().CreateObject("BatPoint");
        batPoint->transform.SetPosition({4, 1.1f, 2});
    }

    // A machine on the record, one slot per height in list order, scaled so a slot's size is not 1.
    BallThrowerDisplay* MakeMachine(const std::vector<float>& heights) {
        SceneObject* root = engine.scene().CreateObject("Machine", &record->transform(), false);
        root->transform.SetLocalScale(glm::vec3(kMachineScale));
        auto* machine = root->AddComponent<BallThrowerDisplay>();
        for (size_t i = 0; i < heights.size(); ++i) {
            SceneObject* slot =
                engine.scene().CreateObject("Slot" + std::to_string(i), &root->transform, false);
            slot->transform.SetPosition({0, heights[i], 0});
            slot->AddComponent<MeshRenderer>();
            machine->myBallList.push_back(slot);
        }
        machine->ballShootPoint = engine.scene().CreateObject("Mouth", &root->transform);
        machine->ballShootPoint->transform.SetPosition({-1, 1, 3});
        root->SetActive(true);
        Frames(1);
        return machine;
    }

    // A ball (a baseball unless `recipe` says otherwise) waiting hidden, as it does in a carrier's slot.
    SceneObject* NewBall(const Template* recipe = nullptr) {
        SceneObject* ball = engine.scene().Instantiate(recipe ? *recipe : baseball);
        ball->SetActive(false);
        return ball;
    }

    SceneObject* Slot(const BallThrowerDisplay& m, size_t i) { return m.myBallList[i].get(); }

    Template baseball = BallTemplate(SportKind::Baseball);
    Template basketball = BallTemplate(SportKind::Basketball);
    PlatformDisplay* record = nullptr;
    Ref<SceneObject> batPoint;
};

TEST_F(BallThrowerTest, StartWritesTheMachineIntoItsAreaRecord) {
    BallThrowerDisplay* machine = MakeMachine({0});
    EXPECT_EQ(machine->_platform.get(), record);
    EXPECT_EQ(record->_ballThrower.get(), machine);
}

TEST_F(BallThrowerTest, FillsTheLowestSlotFirstAndPitchesTheHighest) {
    struct Case {
        std::vector<float> heights;   // per slot, in list order
        std::vector<size_t> fills;    // slots filled by successive hand-ins
        std::vector<size_t> pitches;  // slots emptied by successive pitches
    };
    const Case cases[] = {
        {{0, 1, 2}, {0, 1, 2}, {2, 1, 0}},
        {{2, 0, 1}, {1, 2, 0}, {0, 2, 1}},
        {{1, 1, 0}, {2, 0, 1}, {0, 1, 2}},  // equal heights go by list order both ways
    };
    for (const Case& c : cases) {
        BallThrowerDisplay* m = MakeMachine(c.heights);
        std::vector<SceneObject*> held(c.heights.size(), nullptr);
        for (size_t slot : c.fills) {
            SceneObject* ball = NewBall();
            ASSERT_TRUE(m->TakeBall(*ball));
            EXPECT_EQ(ball->transform.Parent(), &Slot(*m, slot)->transform) << "filling slot " << slot;
            EXPECT_TRUE(Slot(*m, slot)->activeSelf());
            EXPECT_FALSE(ball->activeSelf()) << "a stored ball waits hidden; its slot shows it";
            EXPECT_EQ(ball->transform.LocalPosition(), glm::vec3(0));
            EXPECT_EQ(ball->transform.LocalScale(), glm::vec3(1));
            held[slot] = ball;
        }
        for (size_t slot : c.pitches) {
            ASSERT_TRUE(m->ThrowBall(batPoint));
            EXPECT_FALSE(Slot(*m, slot)->activeSelf()) << "pitching from slot " << slot;
            EXPECT_EQ(held[slot]->transform.Parent(), nullptr);
            EXPECT_TRUE(held[slot]->activeSelf());
        }
        EXPECT_FALSE(m->ThrowBall(batPoint));
        m->gameObject()->SetActive(false);
    }
}

TEST_F(BallThrowerTest, ABallHandedInAfterAPitchTakesTheFreedSlotAndLeavesFirst) {
    BallThrowerDisplay* m = MakeMachine({0, 1});
    SceneObject *a = NewBall(), *b = NewBall(), *c = NewBall(&basketball);
    ASSERT_TRUE(m->TakeBall(*a));
    ASSERT_TRUE(m->TakeBall(*b));
    ASSERT_TRUE(m->ThrowBall(batPoint));
    EXPECT_TRUE(b->activeSelf());
    EXPECT_FALSE(a->activeSelf());
    ASSERT_TRUE(m->TakeBall(*c));
    EXPECT_EQ(c->transform.Parent(), &Slot(*m, 1)->transform);
    // A slot shows the ball it holds, whatever its sport.
    EXPECT_EQ(Slot(*m, 0)->GetComponent<MeshRenderer>()->mesh, "baseball");
    EXPECT_EQ(Slot(*m, 1)->GetComponent<MeshRenderer>()->mesh, "basketball");
    ASSERT_TRUE(m->ThrowBall(batPoint));
    EXPECT_TRUE(c->activeSelf());
    EXPECT_FALSE(a->activeSelf());
    ASSERT_TRUE(m->ThrowBall(batPoint));
    EXPECT_TRUE(a->activeSelf());
}

TEST_F(BallThrowerTest, AFullMachineTakesNothingAndAnEmptyOnePitchesNothing) {
    BallThrowerDisplay* m = MakeMachine({0, 1});
    EXPECT_FALSE(m->ThrowBall(batPoint));
    EXPECT_FALSE(Slot(*m, 0)->activeSelf());
    ASSERT_TRUE(m->TakeBall(*NewBall()));
    ASSERT_TRUE(m->TakeBall(*NewBall()));

    // The caller keeps a ball the machine refuses: it stays in the carrier's slot as it was.
    SceneObject* carrierSlot = engine.scene().CreateObject("CarrierSlot");
    SceneObject* kept = NewBall();
    kept->transform.SetParent(&carrierSlot->transform, false);
    kept->transform.SetLocalScale(glm::vec3(0.5f));
    EXPECT_FALSE(m->TakeBall(*kept));
    EXPECT_EQ(kept->transform.Parent(), &carrierSlot->transform);
    EXPECT_EQ(kept->transform.LocalScale(), glm::vec3(0.5f));
    EXPECT_EQ(Slot(*m, 0)->transform.ChildCount() + Slot(*m, 1)->transform.ChildCount(), 2);
}

TEST_F(BallThrowerTest, ASlotShownWithoutItsBallCountsAsEmpty) {
    BallThrowerDisplay* m = MakeMachine({0, 1});
    Slot(*m, 0)->SetActive(true);  // shown, but holds nothing
    EXPECT_FALSE(m->HasFilledSlot());
    EXPECT_FALSE(m->ThrowBall(batPoint));

    SceneObject* ball = NewBall();
    ASSERT_TRUE(m->TakeBall(*ball));
    EXPECT_EQ(ball->transform.Parent(), &Slot(*m, 0)->transform) << "the broken slot is the lowest empty one";
    ASSERT_TRUE(m->ThrowBall(batPoint));
    EXPECT_TRUE(ball->activeSelf());
}

TEST_F(BallThrowerTest, APitchedBallShrinksToFourTenthsAndFliesToTheBatterThenTheTarget) {
    BallThrowerDisplay* m = MakeMachine({0});
    SceneObject* ball = NewBall();
    ASSERT_TRUE(m->TakeBall(*ball));
    const glm::vec3 inSlot = ball->transform.LossyScale();
    ASSERT_TRUE(m->ThrowBall(batPoint));
    const glm::vec3 pitched = ball->transform.LossyScale();
    for (int axis = 0; axis < 3; ++axis) EXPECT_FLOAT_EQ(pitched[axis], inSlot[axis] * 0.4f);
    EXPECT_FLOAT_EQ(pitched.x, kMachineScale * 0.4f);
    const glm::vec3 mouth = m->ballShootPoint->transform.Position();
    EXPECT_LT(glm::distance(ball->transform.Position(), mouth), 1e-4f);

    const int trophies = Player()->trophyCount;
    Frames(38);  // the 0.625 s leg to the batter, and a frame
    EXPECT_LT(glm::distance(ball->transform.Position(), batPoint->transform.Position()), 0.2f);
    EXPECT_EQ(Player()->trophyCount, trophies);
    Frames(31);  // the 0.5 s leg to the target
    EXPECT_EQ(Player()->trophyCount, trophies + 1);
}

}  // namespace
}  // namespace sp::game::testing
