// World assembly, the level counter, the pop-in of a bought area, the saved
// position, and the finish screen's rebuilds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/game/GameFixture.h"

namespace sp::game::testing {
namespace {

// Assembles a world from stored values and templates, steps whole frames, and reads the outcome
// from the scene, the store, the log and the analytics events. Stored keys are set before Build,
// because the areas and the player's position come from them, and a frame runs before the world is
// inspected. Later steps buy an area, pause, quit, add duplicate managers or rebuild through the
// canvas, and the checks then compare what was created, kept or destroyed.
class WorldTest : public ::testing::Test, public GameFixture {};

// Scene objects that carry a T.
template <class T>
int CountWith(const Scene& scene) {
    int n = 0;
    // The comparison adds 0 or 1, so an object counts once even if it carries several T.
    scene.ForEachObject([&](const SceneObject& o) { n += o.GetComponent<T>() != nullptr; });
    return n;
}

TEST_F(WorldTest, FreshInstallBuildsOneAreaAndThePlayerAtTheOrigin) {
    Build();
    Frames(1);
    auto areas = Areas();
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(Record(areas[0])->platformNumber, 0);
    EXPECT_EQ(TemplateOf(areas[0]), 0);
    ASSERT_TRUE(Player());
    EXPECT_EQ(Player()->transform().Position(), glm::vec3(0));
    EXPECT_EQ(gameManager->player.get(), Player());
    EXPECT_FALSE(gameManager->isGameRunning);
    EXPECT_TRUE(canvas->mainMenuRect->activeSelf()) << "the game opens on the start menu";
}

TEST_F(WorldTest, SavedLevelBuildsEveryAreaInARowCyclingTheTemplates) {
    // The stored level counts from zero: 5 means areas 0 to 5, six in all.
    engine.store().SetInt("Level", 5);
    Build(3);
    Frames(1);
    auto areas = Areas();
    ASSERT_EQ(areas.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Record(areas[i])->platformNumber, i);
        // With three templates, area 3 starts the cycle over at template 0 and area 5 gets
        // template 2.
        EXPECT_EQ(TemplateOf(areas[i]), i % 3);
        EXPECT_EQ(areas[i]->transform.Position(), glm::vec3(0, 0, 30.0f * i));
    }
    EXPECT_EQ(levelManager->spawnerCount(), 6);
}

TEST_F(WorldTest, BuyingAnAreaRaisesTheLevelAndPopsTheNextAreaIn) {
    engine.store().SetInt("Level", 5);
    Build(3);
    Frames(1);
    levelManager->IncreaseLevel();
    levelManager->CallNewArea();
    EXPECT_EQ(engine.store().GetInt("Level"), 6);
    // Exactly one event: building the six saved areas sent none, only the purchase did.
    ASSERT_EQ(engine.analytics().events().size(), 1u);
    EXPECT_EQ(engine.analytics().events()[0].name, "Complate The Game");
    SceneObject* added = Areas().back();
    // The new level 6 fixes everything about the area: number 6, template 6 % 3 = 0, and z = 6 x
    // 30 = 180.
    EXPECT_EQ(Record(added)->platformNumber, 6);
    EXPECT_EQ(TemplateOf(added), 0);
    EXPECT_EQ(added->transform.Position().z, 180.0f);
    // Read before any frame runs, while the pop-in is still at its start.
    EXPECT_EQ(added->transform.LocalScale(), glm::vec3(0));
    Frames(12);  // 0.2 s
    // The pop-in overshoots to 1.25 at 0.2 s and settles at full size by 0.4 s.
    EXPECT_NEAR(added->transform.LocalScale().x, 1.25f, 1e-3);
    Frames(12);
    EXPECT_NEAR(added->transform.LocalScale().x, 1.0f, 1e-3);
}

TEST_F(WorldTest, AnEmptyTemplateListBuildsNothingAndSaysSo) {
    Build(0);
    Frames(1);
    EXPECT_TRUE(levelManager->currentLevelObjectsList.empty());
    // Without an area there is no player either, so nothing after this may use Player().
    EXPECT_FALSE(Player());
    EXPECT_TRUE(engine.log().Contains("(!) Couldn't find level in the Level List."));
}

TEST_F(WorldTest, ARebuiltWorldNumbersItsAreasFromZeroAgain) {
    engine.store().SetInt("Level", 2);
    Build();
    Frames(1);
    // A Ref turns false once its object is destroyed, so the old area can be tested safely after
    // the rebuild.
    Ref<SceneObject> oldFirst = Areas()[0];
    canvas->RestartGame();
    Frames(1);
    EXPECT_FALSE(oldFirst) << "the old world is destroyed";
    auto areas = Areas();
    ASSERT_EQ(areas.size(), 3u);
    // Level 2 gives areas 0, 1 and 2 again; a counter that ran on would number them 3, 4 and 5.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Record(areas[i])->platformNumber, i) << "keeps each area's saved keys";
        EXPECT_EQ(TemplateOf(areas[i]), i);
        EXPECT_EQ(areas[i]->transform.Position().z, 30.0f * i);
    }
    // Unlike the restart, this raises the stored level, from 2 to 3, so the rebuilt world has four
    // areas.
    canvas->NextLevel();
    Frames(1);
    EXPECT_EQ(Areas().size(), 4u);
    EXPECT_EQ(engine.store().GetInt("Level"), 3);
}

TEST_F(WorldTest, ThePositionIsSavedOnPauseAndQuitNotOnResume) {
    Build();
    Frames(1);
    Player()->transform().SetPosition({12.5f, 0.8f, 47});
    engine.ApplicationPause(true);
    EXPECT_FLOAT_EQ(engine.store().GetFloat("xPos"), 12.5f);
    EXPECT_FLOAT_EQ(engine.store().GetFloat("zPos"), 47);
    // Moving the player while paused makes a write on resume visible: xPos would change from 12.5
    // to 1.
    Player()->transform().SetPosition({1, 0, 2});
    engine.ApplicationPause(false);
    EXPECT_FLOAT_EQ(engine.store().GetFloat("xPos"), 12.5f) << "resume writes nothing";
    EXPECT_EQ(engine.log().Count("Pause"), 1u);
    engine.ApplicationQuit();
    // Quitting saves the position held now, so zPos goes from 47 to 2.
    EXPECT_FLOAT_EQ(engine.store().GetFloat("zPos"), 2);
    EXPECT_EQ(engine.log().Count("Quit"), 1u);
}

TEST_F(WorldTest, AStoredPositionSpawnsThePlayerOnTheGroundOrAtTheOriginIfDamaged) {
    struct Case {
        float x, z;
        glm::vec3 expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // One damaged coordinate discards both: NaN with z = 3 spawns at the origin, not at z = 3.
    const Case cases[] = {{12.5f, 47, {12.5f, 0, 47}}, {nan, 3, {0, 0, 0}}, {4, inf, {0, 0, 0}}};
    for (const Case& c : cases) {
        // Each case needs its own world, since the stored position is read while the world is
        // being built.
        GameFixture world;
        world.engine.store().SetFloat("xPos", c.x);
        world.engine.store().SetFloat("zPos", c.z);
        world.Build();
        world.Frames(1);
        ASSERT_TRUE(world.Player());
        EXPECT_EQ(world.Player()->transform().Position(), c.expected) << c.x << ", " << c.z;
    }
}

TEST_F(WorldTest, ASecondManagerRemovesItselfAndTheFirstStaysInCharge) {
    Build();
    Frames(1);
    GameManager* first = GameManager::instance;
    Ref<SceneObject> second = engine.scene().CreateObject("GameManager2");
    second->AddComponent<GameManager>();
    Frames(1);
    EXPECT_FALSE(second);
    EXPECT_EQ(GameManager::instance, first);
}

TEST_F(WorldTest, ASecondLevelManagerGoesWithoutBuildingASecondWorld) {
    Build();
    Frames(1);
    const int areas = CountWith<PlatformDisplay>(engine.scene());
    const int players = CountWith<PlayerDisplay>(engine.scene());
    ASSERT_EQ(areas, 1);

    // Set up like the first, so its Start would build a whole world if it ran.
    Ref<SceneObject> second = engine.scene().CreateObject("LevelManager2", nullptr, false);
    auto* copy = second->AddComponent<LevelManager>();
    // The object is still inactive here, so both fields are filled in before activation lets the
    // component run.
    copy->levelPrefabList = levelManager->levelPrefabList;
    copy->playerPrefab = levelManager->playerPrefab;
    second->SetActive(true);
    Frames(1);
    EXPECT_FALSE(second);
    EXPECT_EQ(LevelManager::instance, levelManager);
    // Equal counts show that the duplicate left no area or player behind, even though it had all
    // it needed to build them.
    EXPECT_EQ(CountWith<PlatformDisplay>(engine.scene()), areas);
    EXPECT_EQ(CountWith<PlayerDisplay>(engine.scene()), players);
}

TEST_F(WorldTest, EveryRebuildTakesThePlayersFollowersAwayWithTheOldWorld) {
    Build();
    Frames(1);
    // The baseline for the retries: a rebuild at the same level must end with exactly this many
    // objects.
    size_t objects = engine.scene().ObjectCount();
    // Retry, retry, next (one area more), retry.
    for (bool next : {false, false, true, false}) {
        // Fetched anew on each pass, because every rebuild replaces the player and its followers.
        Ref<SceneObject> trophy = Player()->trophyParent, arrow = Player()->tutorialArrowFinder;
        ASSERT_TRUE(trophy && arrow);
        // Having no parent, they would not go with the player's own object, so the rebuild has to
        // remove them itself.
        ASSERT_EQ(trophy->transform.Parent(), nullptr) << "the followers stand on their own";
        if (next)
            canvas->NextLevel();
        else
            canvas->RestartGame();
        Frames(1);
        EXPECT_FALSE(trophy) << (next ? "next" : "retry");
        EXPECT_FALSE(arrow);
        // An extra area brings extra objects, so the count after this step becomes the baseline
        // for the last retry.
        if (next) objects = engine.scene().ObjectCount();
        EXPECT_EQ(engine.scene().ObjectCount(), objects) << "a rebuild leaves nothing behind";
    }
}

}  // namespace
}  // namespace sp::game::testing
