// The player's ball stack: which slot a ball fills, the capacity and kind rules
// of a pickup, which ball leaves first, and the repair of slots that lost their ball.
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "game/balls/BallDisplay.h"
#include "game/platforms/PlatformTriggerSystem.h"
#include "tests/game/GameFixture.h"

namespace sp::game::testing {
namespace {

class StackTest : public ::testing::Test, public GameFixture {
protected:
    void SetUp() override {
        Build();
        Frames(1);
        player = Player();
        ASSERT_TRUE(player);
        player->maxBallStackCount = 3;
        player->stackCapacity[SportKind::Basketball] = 4;
        player->stackCapacity[SportKind::Football] = 5;
        // Its own slots instead of the template's, out of height order, so list order and
        // height order differ.
        player->ballPositionList.clear();
        for (float height : {3.0f, 1.0f, 4.0f, 2.0f, 6.0f, 5.0f}) {
            SceneObject* slot = engine.scene().CreateObject("Slot", &player->transform(), false);
            slot->transform.SetLocalPosition({0, height, 0});
            slot->AddComponent<MeshRenderer>();
            player->ballPositionList.push_back(slot);
        }
        spawner = engine.scene().CreateObject("Spawner")->AddComponent<PlatformTriggerSystem>();
        spawner->triggerType = TriggerType::Shop;  // only its list is used here
    }

    // A ball of `sport` waiting at the spawner, listed there.
    BallDisplay* Ball(SportKind sport) {
        SceneObject* o = engine.scene().Instantiate(BallTemplate(sport));
        auto* b = o->GetComponent<BallDisplay>();
        b->_player = player;
        b->_myPlatform = spawner;
        b->spawnerBall = true;
        b->sourceTemplate = &BallTemplate(sport);
        spawner->myBallList.push_back(o);
        return b;
    }
    // The player steps into a shooting zone of no area: the repair step runs, then shooting ends.
    void EnterZone() {
        SceneObject* zone = engine.scene().CreateObject("Zone");
        zone->tag = "SportArea";
        player->OnTriggerEnter(*zone->AddComponent<BoxCollider>());
        player->OnTriggerExit(*zone->GetComponent<BoxCollider>());
    }
    BallDisplay* BallIn(SceneObject* slot) const {
        return slot->transform.ChildCount()
                   ? slot->transform.GetChild(0)->gameObject()->GetComponent<BallDisplay>()
                   : nullptr;
    }
    float HeightOf(const BallDisplay* b) const { return b->transform().Parent()->LocalPosition().y; }
    bool Listed(const BallDisplay* b) const {
        for (const auto& e : spawner->myBallList)
            if (e.get() == b->gameObject()) return true;
        return false;
    }

    PlayerDisplay* player = nullptr;
    PlatformTriggerSystem* spawner = nullptr;
};

TEST_F(StackTest, BallsFillTheLowestFreeSlotsAndTheTopOneLeavesFirst) {
    std::vector<BallDisplay*> taken;
    for (int i = 0; i < 4; ++i) {
        taken.push_back(Ball(SportKind::Basketball));
        taken.back()->CollectEffect(Carrier::Player());
    }
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(HeightOf(taken[static_cast<size_t>(i)]), 1.0f + i);
    EXPECT_EQ(player->ShownSlotCount(), 4);
    SceneObject* top = player->HighestLoadedSlot();
    ASSERT_TRUE(top);
    EXPECT_FLOAT_EQ(top->transform.LocalPosition().y, 4.0f);

    // A carried ball waits hidden inside its slot, which shows its model at stack scale.
    const BallDisplay* first = taken[0];
    SceneObject* slot = first->transform().Parent()->gameObject();
    EXPECT_FALSE(first->gameObject()->activeSelf());
    EXPECT_FALSE(first->collected) << "hiding a ball clears collected";
    EXPECT_TRUE(first->playerBall);
    EXPECT_EQ(slot->GetComponent<MeshRenderer>()->mesh, "basketball");
    EXPECT_FLOAT_EQ(slot->transform.LocalScale().x, BallDisplay::kStackSlotScale);
    EXPECT_EQ(first->gameObject()->layer, engine.scene().Layer("Ball"));
    EXPECT_TRUE(Listed(first)) << "a taken ball stays listed until it retires";
}

TEST_F(StackTest, TheFirstBallIsTestedAgainstTheCapacityInForceThenTheSportsOwn) {
    // Template capacity 3, football capacity 5: the first football adopts 5.
    for (int i = 0; i < 6; ++i) Ball(SportKind::Football)->CollectEffect(Carrier::Player());
    EXPECT_EQ(player->carriedSport, SportKind::Football);
    EXPECT_EQ(player->maxBallStackCount, 5);
    EXPECT_EQ(player->ShownSlotCount(), 5);
}

TEST_F(StackTest, AFullStackRefusesTheBallWhichStaysParkedAndListed) {
    player->maxBallStackCount = 1;
    player->stackCapacity[SportKind::Basketball] = 1;
    Ball(SportKind::Basketball)->CollectEffect(Carrier::Player());
    BallDisplay* refused = Ball(SportKind::Basketball);
    refused->CollectEffect(Carrier::Player());
    EXPECT_EQ(player->ShownSlotCount(), 1);
    EXPECT_TRUE(refused->gameObject()->activeSelf());
    EXPECT_EQ(refused->transform().Parent(), nullptr);
    EXPECT_TRUE(Listed(refused)) << "delisted, its spawn slot would never be refilled nor its ball picked";
}

TEST_F(StackTest, AnotherSportIsRefusedUntilTheStackIsEmptiedAndChecked) {
    Ball(SportKind::Football)->CollectEffect(Carrier::Player());
    BallDisplay* basket = Ball(SportKind::Basketball);
    basket->CollectEffect(Carrier::Player());
    EXPECT_EQ(player->ShownSlotCount(), 1);
    EXPECT_TRUE(basket->gameObject()->activeSelf());
    EXPECT_TRUE(Listed(basket)) << "a kind mismatch changes nothing at all";

    // Emptied some other way: the kind stays until the checker runs (at the end of shooting).
    for (const auto& slot : player->ballPositionList) slot->SetActive(false);
    basket->CollectEffect(Carrier::Player());
    EXPECT_TRUE(basket->gameObject()->activeSelf());
}

TEST_F(StackTest, ABallInFlightIsNotTaken) {
    BallDisplay* b = Ball(SportKind::Basketball);
    b->collected = true;
    b->CollectEffect(Carrier::Player());
    EXPECT_EQ(player->ShownSlotCount(), 0);
    EXPECT_EQ(player->carriedSport, std::nullopt);
}

TEST_F(StackTest, ABaseballAndItsSlotShowAtUnitSize) {
    player->stackCapacity[SportKind::Baseball] = 3;
    BallDisplay* b = Ball(SportKind::Baseball);
    b->CollectEffect(Carrier::Player());
    EXPECT_FLOAT_EQ(b->transform().Parent()->LocalScale().x, 1.0f);
    EXPECT_FLOAT_EQ(b->transform().LocalScale().x, 1.0f);
}

TEST_F(StackTest, TheRepairStepFillsShownEmptySlotsWithCopiesOfTheCarriedBall) {
    // Slot order is heights 3, 1, 4, 2, 6, 5: the ball goes to height 1 (list entry 1).
    BallDisplay* x = Ball(SportKind::Basketball);
    x->CollectEffect(Carrier::Player());
    const auto& slots = player->ballPositionList;
    slots[0]->SetActive(true);  // shown slots that lost their ball
    slots[2]->SetActive(true);
    EnterZone();
    for (size_t i : {size_t{0}, size_t{2}}) {
        SCOPED_TRACE(i);
        BallDisplay* copy = BallIn(slots[i].get());
        ASSERT_TRUE(copy);
        EXPECT_NE(copy, x);
        EXPECT_FALSE(copy->gameObject()->activeSelf());
        EXPECT_FLOAT_EQ(copy->transform().LocalScale().x, PlayerDisplay::kFillerScale);
        EXPECT_EQ(copy->transform().LocalPosition(), glm::vec3(0));
        EXPECT_EQ(copy->ball, SportKind::Basketball);
        EXPECT_TRUE(copy->playerBall) << "the player's copy flies with the shoot sound";
        EXPECT_EQ(copy->gameObject()->layer, engine.scene().Layer("Ball"));
        EXPECT_EQ(copy->sourceTemplate, x->sourceTemplate);
    }
    EXPECT_EQ(BallIn(slots[1].get()), x) << "the model's own slot is untouched";

    // The original leaves; a copy is now the model and repairs the next empty slot.
    engine.scene().Destroy(x->gameObject());
    Frames(1);
    slots[1]->SetActive(true);
    EnterZone();
    EXPECT_TRUE(slots[1]->activeSelf()) << "filled, not hidden";
    EXPECT_TRUE(BallIn(slots[1].get()));
}

TEST_F(StackTest, ABallTakenMidSlideStopsSliding) {
    BallDisplay* b = Ball(SportKind::Basketball);
    b->spawnerBall = false;  // rolling in: not parked yet
    Transform& t = b->transform();
    engine.tweens().Move(t, {5, 0, 5}, 1);
    engine.tweens().Rotate(t, t.Right() * 180.0f, 1);
    Frames(10);
    b->CollectEffect(Carrier::Player());
    const glm::quat held = t.LocalRotation();
    Frames(60);
    EXPECT_EQ(t.LocalPosition(), glm::vec3(0)) << "the ball waits at its slot's centre";
    EXPECT_EQ(t.LocalRotation(), held);
}

}  // namespace
}  // namespace sp::game::testing
