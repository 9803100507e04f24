// The carried column's look: it stands on the rig's stack point, and however it
// leans and sways at a run its slots still rise in list order, so the lowest free
// slot and the highest shown one are those of the upright column.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/anim/HumanoidRig.h"
#include "game/player/StackColumn.h"
#include "tests/game/GameFixture.h"

namespace sp::game::testing {
namespace {

class StackColumnTest : public ::testing::Test, public GameFixture {
protected:
    void SetUp() override {
        Build();
        Frames(1);
        player = Player();
        ASSERT_TRUE(player && !player->ballPositionList.empty());
        column = player->ballPositionList[0]->transform.Parent()->gameObject()->GetComponent<StackColumn>();
        ASSERT_TRUE(column);
    }
    // Whether every slot stands higher than the one before it in the list.
    bool RisesInListOrder() const {
        const auto& slots = player->ballPositionList;
        for (size_t i = 1; i < slots.size(); ++i)
            if (!(slots[i]->transform.Position().y > slots[i - 1]->transform.Position().y)) return false;
        return true;
    }
    PlayerDisplay* player = nullptr;
    StackColumn* column = nullptr;
};

TEST_F(StackColumnTest, StandsOnTheRigsStackPointAboveTheHips) {
    auto* rig = player->gameObject()->GetComponent<HumanoidRig>();
    ASSERT_TRUE(rig);
    EXPECT_TRUE(column->onBack());
    EXPECT_EQ(column->transform().Parent(), rig->StackRoot());
    const glm::vec3 foot = player->ballPositionList[0]->transform.Position();
    EXPECT_GT(foot.y, rig->Bone(HumanoidBone::Hips)->Position().y) << "on the back, not at the hip";
    EXPECT_LT(foot.z, player->transform().Position().z) << "behind the player";
    EXPECT_TRUE(RisesInListOrder());
}

TEST_F(StackColumnTest, AtARunItLeansAndSwaysAndTheSlotsKeepTheirOrder) {
    // A full column sways the widest.
    for (const auto& slot : player->ballPositionList) slot->SetActive(true);
    gameManager->StartGame();
    engine.input().PressPointer({640, 360});
    Frames(1);
    engine.input().MovePointer({760, 200});
    float widestSway = 0, deepestLean = 0;
    for (int frame = 0; frame < 180; ++frame) {
        Frames(1);
        widestSway = std::max(widestSway, std::abs(column->tilt().y));
        deepestLean = std::min(deepestLean, column->tilt().x);
        ASSERT_TRUE(RisesInListOrder()) << "frame " << frame;
    }
    EXPECT_LT(deepestLean, -column->leanDegrees * 0.8f) << "leans back at a run";
    EXPECT_GT(widestSway, column->swayDegrees * 0.5f);
    // Standing still settles it upright again.
    engine.input().ReleasePointer();
    Frames(180);
    EXPECT_NEAR(column->tilt().x, 0, 0.05f);
    EXPECT_NEAR(column->tilt().y, 0, 0.05f);
}

}  // namespace
}  // namespace sp::game::testing
