// The shipped first-run guidance read from a saved step (damaged, finished,
// past the last arrow), an arrow without a target point, the upgrade panel
// passing the last step, and the tutorial's step objects read from a damaged save.
#include <gtest/gtest.h>

#include <string>

#include "game/game_flow/SaveKeys.h"
#include "game/tutorial/TutorialDisplay.h"
#include "game/tutorial/TutorialManager.h"
#include "tests/game/GameFixture.h"

namespace sp::game::testing {
namespace {

constexpr float kDt = 1 / 60.0f;

class TutorialTest : public ::testing::Test, public GameFixture {
protected:
    // The shipped scene; `arrows` other than 6 gives the guidance that many arrows of its
    // own (each with its target at (i, 0, i) unless `childless`), before it starts.
    void Begin(int arrows = 6, bool childless = false) {
        Build();
        engine.scene().ForEachObject([this](SceneObject& o) {
            if (!display) display = o.GetComponent<TutorialDisplay>();
        });
        ASSERT_TRUE(display);
        if (arrows != 6 || childless) {
            display->arrowList.clear();
            for (int i = 0; i < arrows; ++i) {
                SceneObject* arrow =
                    engine.scene().CreateObject("Arrow" + std::to_string(i), &display->transform());
                if (!childless) {
                    SceneObject* target = engine.scene().CreateObject("Target", &arrow->transform);
                    target->transform.SetPosition({float(i), 0, float(i)});
                }
                display->arrowList.push_back(arrow);
            }
        }
        Frames(1);
        player = Player();
        ASSERT_TRUE(player && player->tutorialArrowFinder);
        finder = player->tutorialArrowFinder.get();
        ASSERT_EQ(display->ballList.size(), 3u) << "the shipped guidance asks for three balls";
        ASSERT_LE(static_cast<int>(display->ballList.size()), player->baseStackCount)
            << "a new player must be able to carry what the first step asks for";
    }
    // Runs `seconds`, noting whether the finder or any arrow was ever shown.
    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5f); ++i) {
            engine.Frame(kDt);
            finderEverShown = finderEverShown || finder->activeSelf();
            arrowEverShown = arrowEverShown || display->ShownArrow() >= 0;
        }
    }
    // Shows the first n stack slots, as n carried balls would.
    void Carry(int n) {
        for (size_t i = 0; i < player->ballPositionList.size(); ++i)
            player->ballPositionList[i]->SetActive(static_cast<int>(i) < n);
    }
    int Stored() { return engine.store().GetInt(keys::kTutorialProgress); }

    PlayerDisplay* player = nullptr;
    SceneObject* finder = nullptr;
    TutorialDisplay* display = nullptr;
    bool finderEverShown = false, arrowEverShown = false;
};

struct SavedStepCase {
    const char* what;
    int stored;
    int shownArrow;  // -1: none
    bool finderEverShown;
    bool runs;  // the guidance still runs after its first pass
};

class SavedStep : public TutorialTest, public ::testing::WithParamInterface<SavedStepCase> {};

TEST_P(SavedStep, DecidesWhereTheGuidanceResumesOrThatItHasEnded) {
    const SavedStepCase& c = GetParam();
    engine.store().SetInt(keys::kTutorialProgress, c.stored);
    Begin();
    Run(1.0f);
    EXPECT_EQ(display->ShownArrow(), c.shownArrow);
    EXPECT_EQ(finderEverShown, c.finderEverShown);
    EXPECT_EQ(finder->activeSelf(), c.runs);
    EXPECT_EQ(display->gameObject()->activeSelf(), c.runs);
    EXPECT_EQ(Stored(), c.stored) << "reading a step never writes one";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SavedStep,
    ::testing::Values(SavedStepCase{"Fresh", 0, 0, true, true},
                      // A damaged save: read as the first step, never as an index below zero.
                      SavedStepCase{"Negative", -3, 0, true, true},
                      SavedStepCase{"AfterCollecting", 4, 4, true, true},
                      // Finished: no arrow and no finder, ever.
                      SavedStepCase{"Finished", 7, -1, false, false},
                      // Past the last of six arrows: the first pass switches everything off,
                      // the finder within the same step that switched it on.
                      SavedStepCase{"PastTheArrows", 6, -1, false, false},
                      SavedStepCase{"FarPast", 40, -1, false, false}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(TutorialTest, AnArrowWithoutATargetPointIsShownAndAimsTheFinderAtNothing) {
    Begin(6, true);
    player->tutorialTarget = finder;  // stale from elsewhere: the pass clears it
    Run(0.5f);
    EXPECT_EQ(display->ShownArrow(), 0);
    EXPECT_TRUE(finder->activeSelf());
    EXPECT_FALSE(player->tutorialTarget);
    // The steps still go on.
    Carry(3);
    Run(0.45f);
    EXPECT_EQ(display->ShownArrow(), 1);
    EXPECT_EQ(Stored(), 1);
}

TEST_F(TutorialTest, TheFinderAimsAtTheCurrentArrowsFirstChild) {
    engine.store().SetInt(keys::kTutorialProgress, 3);
    Begin(4);
    player->trophyCount = 2;
    Run(0.3f);
    ASSERT_TRUE(player->tutorialTarget);
    EXPECT_EQ(player->tutorialTarget->transform.Position(), glm::vec3(3, 0, 3));
    EXPECT_EQ(display->ShownArrow(), 3);
}

TEST_F(TutorialTest, OpeningTheUpgradePanelPassesTheLastStepWithNothingSpent) {
    engine.store().SetInt(keys::kTutorialProgress, 5);
    Begin();
    player->myMoney = 50;
    Run(0.5f);
    EXPECT_EQ(display->ShownArrow(), 5);
    player->lookStore = true;  // what the upgrade center's panel sets while it is open
    Run(0.2f);
    EXPECT_EQ(Stored(), 6);
    EXPECT_EQ(display->ShownArrow(), 5) << "the last arrow stays until the guidance ends";
    Run(0.2f);
    EXPECT_FALSE(display->gameObject()->activeSelf());
    EXPECT_FALSE(finder->activeSelf());
    EXPECT_EQ(display->ShownArrow(), -1);
    EXPECT_EQ(Stored(), 6) << "with six arrows the finished mark is never stored";
    EXPECT_EQ(player->myMoney, 50);
}

TEST_F(TutorialTest, WithASeventhArrowStepSixStoresTheFinishedMark) {
    engine.store().SetInt(keys::kTutorialProgress, 6);
    Begin(7);
    Run(0.3f);
    EXPECT_EQ(Stored(), TutorialDisplay::kFinished);
    EXPECT_TRUE(display->gameObject()->activeSelf());
    Run(0.2f);
    EXPECT_FALSE(display->gameObject()->activeSelf());
    EXPECT_FALSE(arrowEverShown) << "step 6 has no arrow of its own";
}

TEST_F(TutorialTest, AGoalTheStackCannotHoldKeepsTheFirstStep) {
    Begin();
    for (int i = 0; i < 2; ++i) display->ballList.push_back(engine.scene().CreateObject("Ball"));
    Carry(4);  // five asked for; four is the base capacity
    Run(2.0f);
    EXPECT_EQ(display->tutorialProgress, 0);
    EXPECT_EQ(display->ShownArrow(), 0);
}

TEST_F(TutorialTest, ADamagedStepObjectCountReadsAsTheFirstStep) {
    engine.store().SetInt(keys::kTutorialStep, -2);
    Build();
    TutorialManager* manager = TutorialManager::instance;
    ASSERT_TRUE(manager);
    ASSERT_EQ(manager->Steps().size(), 3u);
    EXPECT_EQ(manager->CurrentStep(), 0);
    manager->OpenTutorialAction();
    EXPECT_TRUE(manager->Steps()[0]->activeSelf());
    manager->ComplateTutorialAction();
    EXPECT_EQ(engine.store().GetInt(keys::kTutorialStep), 1);
}

TEST_F(TutorialTest, WithoutStepObjectsOpeningShowsNothing) {
    SceneObject* managerObject = engine.scene().CreateObject("TutorialManager");
    auto* manager = managerObject->AddComponent<TutorialManager>();
    manager->OpenTutorialAction();
    EXPECT_TRUE(manager->Steps().empty());
    manager->ComplateTutorialAction();
    EXPECT_EQ(manager->CurrentStep(), 1);
}

}  // namespace
}  // namespace sp::game::testing
