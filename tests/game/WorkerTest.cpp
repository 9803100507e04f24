// AI workers on the shipped game: how a worker takes balls, when it sets off for
// the spawner, how its shots are spaced and aimed, its poses, and the upgrade
// center's refusals that charge nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/render/MeshRenderer.h"
#include "game/ai_workers/AiDisplay.h"
#include "game/balls/Carrier.h"
#include "game/game_flow/ParkNavigation.h"
#include "game/platforms/BallThrowerDisplay.h"
#include "tests/game/GameFixture.h"

namespace sp::game::testing {
namespace {

constexpr float kFrame = 1 / 60.0f;

class WorkerTest : public ::testing::Test, public GameFixture {
public:
    WorkerTest() { engine.AddSystem<NavigationSystem>(engine, ParkNavigation()); }

    // The shipped area of `sport` alone, its workers seated; the game runs unless told not to.
    void BuildArea(SportKind sport, bool running = true) {
        Build();
        levelManager->levelPrefabList = {shippedAreaTemplates[static_cast<size_t>(sport)]};
        Frames(1);
        ASSERT_EQ(Areas().size(), 1u);
        area = Areas()[0];
        record = Record(area);
        upgrade = StationOf(area, TriggerType::Upgrade);
        spawner = StationOf(area, TriggerType::BallSpawner);
        ASSERT_TRUE(upgrade && spawner);
        Frames(50);  // seated 0.3 s in, 0.1 s apart
        ASSERT_EQ(upgrade->aiList.size(), 4u);
        // Only the balls a test lists reach the workers.
        spawner->gameObject()->SetActive(false);
        if (running) gameManager->StartGame();
    }
    AiDisplay* Worker(int number) const { return upgrade->aiList[static_cast<size_t>(number - 1)].get(); }

    // A ball of `sport` taken into `worker`'s stack.
    BallDisplay* GiveBall(AiDisplay& worker, SportKind sport) {
        SceneObject* o = engine.scene().Instantiate(BallTemplate(sport));
        auto* b = o->GetComponent<BallDisplay>();
        b->_player = Player();
        b->CollectEffect(Carrier::Worker(worker));
        return b;
    }
    // A ball listed at the spawner, out of every worker's reach.
    void ListBall() {
        SceneObject* o = engine.scene().Instantiate(BallTemplate(record->ball));
        o->transform.SetPosition({0, 60, 0});
        spawner->myBallList.push_back(o);
    }
    // More stack slots on a worker, above its own.
    void AddSlots(AiDisplay& worker, int count) {
        for (int i = 0; i < count; ++i) {
            SceneObject* slot = engine.scene().CreateObject("Extra", &worker.transform(), false);
            slot->transform.SetLocalPosition({0, 3.0f + 0.4f * static_cast<float>(i), -0.45f});
            slot->AddComponent<MeshRenderer>();
            worker.ballPositionList.push_back(slot);
        }
    }
    void Hire(AiDisplay& worker) {
        worker.hired = true;
        worker.StartRoutine(worker.AIMovement());
    }
    // Puts a hired worker at its own spot, as if it had walked there.
    void StandAtSpot(AiDisplay& worker) {
        Transform* spot = record->shootPositionsForAi->transform.GetChild(worker.aiNumber - 1);
        worker.transform().SetParent(nullptr, true);
        worker.transform().SetPosition(spot->Position());
    }

    SceneObject* area = nullptr;
    PlatformDisplay* record = nullptr;
    PlatformTriggerSystem* upgrade = nullptr;
    PlatformTriggerSystem* spawner = nullptr;
};

// ---- Walking ground ----

TEST_F(WorkerTest, EachAreaAddsItsTileAtFullSizeAndTakesItAwayWithIt) {
    Build();
    Frames(1);
    auto* nav = engine.GetSystem<NavigationSystem>();
    ASSERT_TRUE(nav->mesh().HasTile(0));

    // A bought area pops in from scale 0; its tile is the whole floor from the first frame.
    levelManager->IncreaseLevel();
    levelManager->CallNewArea();
    Frames(1);
    ASSERT_EQ(Areas().size(), 2u);
    EXPECT_LT(Areas()[1]->transform.LocalScale().x, 0.5f);
    ASSERT_TRUE(nav->mesh().HasTile(1));
    glm::vec3 onMesh;
    EXPECT_TRUE(nav->SamplePosition({9.5f, 0, LevelManager::kAreaSpacing + 13.5f}, onMesh))
        << "the floor's far corner is walkable";
    EXPECT_NEAR(onMesh.x, 9.5f, 1.0f);
    std::vector<glm::vec3> corners;
    EXPECT_TRUE(nav->CalculatePath({0, 0, 0}, {0, 0, LevelManager::kAreaSpacing}, corners))
        << "the two tiles join at their edge";

    levelManager->ResetLevel();
    Frames(1);
    EXPECT_FALSE(nav->mesh().HasTile(0));
    EXPECT_FALSE(nav->mesh().HasTile(1));
}

// ---- Pickup ----

TEST_F(WorkerTest, APickupFillsTheLowestFreeSlotSilentlyAndLeavesThePlayerAlone) {
    BuildArea(SportKind::Basketball);
    AiDisplay& w = *Worker(1);
    const glm::vec3 slotScale = w.ballPositionList[0]->transform.LocalScale();
    const size_t soundsBefore = dynamic_cast<RecordingAudio&>(engine.audio()).played.size();
    std::vector<BallDisplay*> taken;
    for (int i = 0; i < 3; ++i) taken.push_back(GiveBall(w, SportKind::Basketball));

    EXPECT_EQ(w.CarriedCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(taken[static_cast<size_t>(i)]->transform().Parent(),
                  &w.ballPositionList[static_cast<size_t>(i)]->transform)
            << "bottom slot first";
    EXPECT_FALSE(Player()->carriedSport) << "a worker's pickup never changes what the player carries";
    EXPECT_FALSE(taken[0]->playerBall);
    EXPECT_EQ(w.ballPositionList[0]->transform.LocalScale(), slotScale) << "the slot keeps its own scale";
    EXPECT_EQ(dynamic_cast<RecordingAudio&>(engine.audio()).played.size(), soundsBefore) << "no stack cue";

    // Full: the next ball is refused and stays where it is.
    BallDisplay* refused = GiveBall(w, SportKind::Basketball);
    EXPECT_EQ(w.CarriedCount(), 3);
    EXPECT_TRUE(refused->gameObject()->activeSelf());
    EXPECT_EQ(refused->transform().Parent(), nullptr);
}

// ---- Setting off ----

// Worker k sets off once k x capacity / 2 listed balls are active at the spawner.
TEST(WorkerSetOffTest, EachWorkerWaitsForItsShareOfListedBalls) {
    struct Case {
        int listed;
        bool off[3];  // workers 1, 2, 3
    };
    const Case cases[] = {
        {4, {false, false, false}}, {5, {true, false, false}}, {9, {true, false, false}},
        {10, {true, true, false}},  {14, {true, true, false}}, {15, {true, true, true}},
    };
    for (const Case& c : cases) {
        struct Fixture : WorkerTest {
            void TestBody() override {}
        } f;
        f.BuildArea(SportKind::Basketball);
        for (int n = 1; n <= 3; ++n) {
            f.AddSlots(*f.Worker(n), 8);
            f.Worker(n)->maxBallStackCount = 10;
            f.Hire(*f.Worker(n));
        }
        for (int i = 0; i < c.listed; ++i) f.ListBall();
        f.Frames(static_cast<int>(3.5f / kFrame));
        for (int n = 1; n <= 3; ++n)
            EXPECT_EQ(static_cast<bool>(f.Worker(n)->target), c.off[n - 1])
                << "worker " << n << " with " << c.listed << " listed";
    }
}

TEST_F(WorkerTest, OnlyAStackOfExactlyItsCapacityIsFull) {
    BuildArea(SportKind::Basketball);
    AiDisplay& w = *Worker(1);
    AddSlots(w, 2);
    for (int i = 0; i < 20; ++i) ListBall();
    // One ball short of capacity 3, and one past it: neither walks anywhere.
    for (int carried : {2, 4}) {
        for (const auto& slot : w.ballPositionList) slot->SetActive(false);
        for (int i = 0; i < carried; ++i) w.ballPositionList[static_cast<size_t>(i)]->SetActive(true);
        Hire(w);
        Frames(static_cast<int>(1.5f / kFrame));
        EXPECT_FALSE(w._navmesh->enabled()) << carried << " carried";
        EXPECT_FALSE(w.waitInput);
        w.StopAllRoutines();
    }
    // Exactly 3, standing at its spot: it shoots.
    for (const auto& slot : w.ballPositionList) slot->SetActive(false);
    for (int i = 0; i < 3; ++i) GiveBall(w, SportKind::Basketball);
    StandAtSpot(w);
    Hire(w);
    Frames(static_cast<int>(1.2f / kFrame));
    EXPECT_TRUE(w.waitInput) << "the shooting routine owns the worker";
}

// ---- Shots ----

struct Launch {
    float time;
    glm::vec3 from;
    glm::vec3 footBefore;  // the worker's display ball in the frame before
};

// Watches balls each frame and notes when each one leaves its slot (its flight detaches it).
// Landed balls retire and go, so they are held by Ref.
std::vector<Launch> WatchLaunches(WorkerTest& t, AiDisplay& w, const std::vector<Ref<BallDisplay>>& balls,
                                  float seconds, const std::function<void()>& eachFrame = {}) {
    std::vector<Launch> launches;
    std::vector<bool> gone(balls.size(), false);
    glm::vec3 foot = w.footballShootPos ? w.footballShootPos->transform.Position() : glm::vec3(0);
    for (int frame = 0; frame < static_cast<int>(seconds / kFrame); ++frame) {
        t.engine.Frame(kFrame);
        if (eachFrame) eachFrame();
        for (size_t i = 0; i < balls.size(); ++i)
            if (!gone[i] && balls[i] && balls[i]->transform().Parent() == nullptr) {
                gone[i] = true;
                launches.push_back(
                    {static_cast<float>(t.engine.time().time), balls[i]->transform().Position(), foot});
            }
        if (w.footballShootPos) foot = w.footballShootPos->transform.Position();
    }
    return launches;
}

TEST_F(WorkerTest, AFootballWorkerKicksFiveBallsFromTheFootThenItsSlotsAllAtOneTarget) {
    BuildArea(SportKind::Football);
    AiDisplay& w = *Worker(1);
    AddSlots(w, 2);
    w.maxBallStackCount = 5;
    std::vector<Ref<BallDisplay>> balls;
    for (int i = 0; i < 5; ++i) balls.push_back(GiveBall(w, SportKind::Football));
    StandAtSpot(w);
    Hire(w);
    const std::vector<Launch> launches = WatchLaunches(*this, w, balls, 8);

    ASSERT_EQ(launches.size(), 5u);
    ASSERT_TRUE(w.shootTarget);
    // The target: the goal's aim point nearest to where the worker stood.
    const Transform& goal = record->targetPoint->transform;
    const glm::vec3 stood = w.transform().Position();
    float nearest = 1e9f;
    for (int i = 0; i < goal.ChildCount(); ++i)
        nearest = std::min(nearest, glm::distance(goal.GetChild(i)->Position(), stood));
    EXPECT_NEAR(glm::distance(w.shootTarget->transform.Position(), stood), nearest, 1e-4f);

    // The first leaves from the foot (seen one frame into its 0.3 s flight); the later ones from
    // higher up, where their slots were.
    const glm::vec3 aim = w.shootTarget->transform.Position();
    const float oneFrame =
        glm::distance(launches[0].footBefore, aim) * kFrame / BallDisplay::kFootballFlightSeconds;
    EXPECT_NEAR(glm::distance(launches[0].from, launches[0].footBefore), oneFrame, 0.06f)
        << "the worker turns to the aim point as it kicks";
    for (size_t i = 1; i < 5; ++i) EXPECT_GT(launches[i].from.y, launches[0].from.y + 0.5f) << "shot " << i;

    // 0.35 s wind-up, 0.2 s follow-through, the delay, and one physics step between two shots.
    const float spacing =
        AiDisplay::kKickWindUpSeconds + AiDisplay::kKickFollowSeconds + w.shootDelay + 0.02f;
    for (size_t i = 1; i < 5; ++i)
        EXPECT_NEAR(launches[i].time - launches[i - 1].time, spacing, 0.035f) << "between shots " << i;

    EXPECT_FALSE(w.waitInput) << "the shooting routine has handed the worker back";
}

TEST_F(WorkerTest, ABasketballWorkersHandsFollowTheirGoalsOnlyBeforeEachLaunch) {
    BuildArea(SportKind::Basketball);
    AiDisplay& w = *Worker(1);
    std::vector<Ref<BallDisplay>> balls;
    for (int i = 0; i < 3; ++i) balls.push_back(GiveBall(w, SportKind::Basketball));
    StandAtSpot(w);
    Hire(w);
    std::vector<float> held;  // times the hands were on their goals
    auto* animator = w.gameObject()->GetComponent<Animator>();
    const std::vector<Launch> launches = WatchLaunches(*this, w, balls, 6, [&] {
        const bool on = animator->GetIKPositionWeight(IKGoal::LeftHand) == 1 &&
                        animator->GetIKPositionWeight(IKGoal::RightHand) == 1;
        if (on) {
            held.push_back(static_cast<float>(engine.time().time));
            EXPECT_LT(
                glm::distance(animator->GetIKPosition(IKGoal::LeftHand), w.lefthandPos->transform.Position()),
                1e-4f);
        }
    });
    ASSERT_EQ(launches.size(), 3u);
    ASSERT_FALSE(held.empty());
    for (float t : held) {
        const bool beforeALaunch = std::any_of(launches.begin(), launches.end(), [t](const Launch& l) {
            return t < l.time + 1e-4f && t > l.time - AiDisplay::kThrowWindUpSeconds - kFrame;
        });
        EXPECT_TRUE(beforeALaunch) << "hands held at " << t;
    }
    EXPECT_NEAR(static_cast<float>(held.size()) * kFrame, 3 * AiDisplay::kThrowWindUpSeconds, 3 * 2 * kFrame);
}

TEST_F(WorkerTest, ASlotThatGoesBeforeItsShotHandsTheWorkerBackToItsLoop) {
    BuildArea(SportKind::Basketball);
    AiDisplay& w = *Worker(1);
    for (int i = 0; i < 3; ++i) GiveBall(w, SportKind::Basketball);
    StandAtSpot(w);
    Hire(w);
    // The moment a slot is picked, it goes.
    int frames = 0;
    while (!w.targetBall && frames++ < 300) Frames(1);
    ASSERT_TRUE(w.targetBall);
    engine.scene().DestroyImmediate(w.targetBall.get());
    Frames(1);
    EXPECT_TRUE(w.waitInput) << "standing down for half a second";
    Frames(static_cast<int>((AiDisplay::kVanishedSlotSeconds + 0.1f) / kFrame));
    EXPECT_FALSE(w.waitInput);
    EXPECT_FALSE(w.ikOn);
    EXPECT_FALSE(w.basketShootPos->activeSelf());
}

// ---- Batting ----

TEST_F(WorkerTest, ABaseballWorkerWaitsItsTurnThenBatsEveryBallItHandedIn) {
    BuildArea(SportKind::Baseball);
    BallThrowerDisplay* machine = record->_ballThrower.get();
    ASSERT_TRUE(machine);
    AiDisplay& w = *Worker(2);
    for (int i = 0; i < 3; ++i) GiveBall(w, SportKind::Baseball);
    w.transform().SetParent(nullptr, true);
    w.transform().SetPosition(machine->ballStackPoint->transform.Position());
    Hire(w);

    auto* animator = w.gameObject()->GetComponent<Animator>();
    const int trophies = Player()->trophyCount;
    double arrived = -1, firstSwing = -1;
    int swings = 0;
    bool swinging = false;
    for (int frame = 0; frame < static_cast<int>(14 / kFrame); ++frame) {
        Frames(1);
        const double now = engine.time().time;
        if (arrived < 0 && w.handedIn() == 3 && w.shootPoint &&
            glm::distance(w.transform().Position(), w.shootPoint->transform.Position()) <
                AiDisplay::kReachDistance)
            arrived = now;
        const bool shot = animator->CurrentState() == "Shoot";
        if (shot && !swinging) {
            ++swings;
            if (firstSwing < 0) firstSwing = now;
        }
        swinging = shot;
    }
    EXPECT_EQ(w.CarriedCount(), 0) << "all three were handed in";
    ASSERT_GT(arrived, 0);
    // Worker 2 waits 2 x 0.5 s at its spot; the swing shows from the next animation update.
    EXPECT_NEAR(firstSwing - arrived, 2 * AiDisplay::kBatTurnSeconds, 3 * kFrame);
    EXPECT_EQ(swings, 3);
    EXPECT_FALSE(machine->HasFilledSlot()) << "each swing pitched one";
    EXPECT_EQ(Player()->trophyCount, trophies + 3);
}

TEST_F(WorkerTest, ANearlyFullMachineTakesWhatFitsAndTheWorkerComesBackWithTheRest) {
    BuildArea(SportKind::Baseball);
    BallThrowerDisplay* machine = record->_ballThrower.get();
    ASSERT_TRUE(machine);
    const int slots = static_cast<int>(machine->myBallList.size());
    for (int i = 0; i < slots - 1; ++i)
        ASSERT_TRUE(machine->TakeBall(*engine.scene().Instantiate(BallTemplate(SportKind::Baseball))));
    AiDisplay& w = *Worker(1);
    for (int i = 0; i < 3; ++i) GiveBall(w, SportKind::Baseball);
    w.transform().SetParent(nullptr, true);
    w.transform().SetPosition(machine->ballStackPoint->transform.Position());
    Hire(w);
    const int trophies = Player()->trophyCount;
    Frames(static_cast<int>(40 / kFrame));
    // One ball in per trip, one pitch per trip: nothing piles up hidden under the worker's slots.
    EXPECT_EQ(w.CarriedCount(), 0);
    for (const auto& slot : w.ballPositionList) EXPECT_EQ(slot->transform.ChildCount(), 0);
    EXPECT_EQ(Player()->trophyCount, trophies + 3);
    int loaded = 0;
    for (const auto& slot : machine->myBallList) loaded += BallThrowerDisplay::Filled(*slot);
    EXPECT_EQ(loaded, slots - 1);
}

// ---- Poses and looks ----

TEST_F(WorkerTest, LatchesFireOnlyFromTheirPoses) {
    BuildArea(SportKind::Football, false);
    AiDisplay& w = *Worker(1);
    auto* animator = w.gameObject()->GetComponent<Animator>();
    Frames(2);
    EXPECT_EQ(animator->CurrentState(), "Sit");
    EXPECT_TRUE(w.idle) << "seated counts as idle";
    // Seated, an idle request keeps the seat: the latch is already set. (A swing with no
    // pitching machine to ask asks for the idle pose.)
    w.TriggedBallThrower();
    Frames(2);
    EXPECT_EQ(animator->CurrentState(), "Sit");
}

TEST_F(WorkerTest, OneHairVariantShowsAndNoneWithoutVariants) {
    BuildArea(SportKind::Basketball, false);
    for (const auto& worker : upgrade->aiList) {
        int shown = 0;
        for (const auto& hair : worker->hairList) shown += hair->activeSelf();
        EXPECT_EQ(shown, 1);
    }
    // A worker template without variants shows no hair and does not fail.
    SceneObject* bare = engine.scene().Instantiate(ContentTemplate("GolfWorker"));
    bare->GetComponent<AiDisplay>()->hairList.clear();  // before its set-up, next frame
    Frames(2);
    EXPECT_TRUE(bare->activeSelf());
}

// ---- Upgrade center refusals ----

TEST_F(WorkerTest, SpawnDelayUpgradesCutThirtyPercentDownToTheFloorThenChargeNothing) {
    BuildArea(SportKind::Basketball);
    spawner->ballSpawnDelay = 3;
    spawner->minSpawnDelay = 1;
    upgrade->delayPrice = 10;
    upgrade->increasePriceForBallDelay = 0;
    Player()->myMoney = 1000;
    for (float expected : {2.1f, 1.47f, 1.029f, 1.0f}) {
        upgrade->BuySpawnDelay();
        EXPECT_NEAR(spawner->ballSpawnDelay, expected, 1e-4f);
    }
    EXPECT_EQ(Player()->myMoney, 960);
    upgrade->BuySpawnDelay();
    EXPECT_EQ(Player()->myMoney, 960) << "at the floor nothing is charged";
    EXPECT_EQ(upgrade->delayPriceText->text, "Max");
    EXPECT_EQ(upgrade->delayCount, 4);
}

TEST_F(WorkerTest, AHireWithNoSeatedWorkerLeftChargesNothing) {
    BuildArea(SportKind::Basketball);
    upgrade->maxAiCount = 6;  // more than the seats: the content check refuses this in scene data
    Player()->myMoney = 100000;
    for (int i = 0; i < 4; ++i) upgrade->BuyAI();
    const int money = Player()->myMoney;
    upgrade->BuyAI();
    EXPECT_EQ(Player()->myMoney, money);
    EXPECT_EQ(upgrade->activeAiCount, 4);
    EXPECT_EQ(engine.store().GetInt("AiCount0"), 4);
}

TEST_F(WorkerTest, ASeatTakenBeforeSeatingGetsNoWorker) {
    Build();
    levelManager->levelPrefabList = {shippedAreaTemplates[0]};
    Frames(1);
    PlatformTriggerSystem* center = StationOf(Areas()[0], TriggerType::Upgrade);
    ASSERT_TRUE(center && center->aiSpawnPositions);
    // Something already sits on the last seat.
    Transform& seats = center->aiSpawnPositions->transform;
    engine.scene().CreateObject("Parcel", seats.GetChild(seats.ChildCount() - 1));
    Frames(60);
    ASSERT_EQ(center->aiList.size(), 3u);
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(center->aiList[static_cast<size_t>(n - 1)]->aiNumber, n);
}

}  // namespace
}  // namespace sp::game::testing
