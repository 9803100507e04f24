// The start and finish screens, the developer keys and the analytics they send.
#include <gtest/gtest.h>

#include "tests/game/GameFixture.h"

namespace sp::game::testing {
namespace {

class ScreensTest : public ::testing::Test, public GameFixture {};

TEST_F(ScreensTest, TheStartButtonHidesTheTutorialAndStartsPlay) {
    Build();
    Frames(1);
    // The button's handler is called directly, so no pointer press or extra frame is needed and
    // its effects can be checked right away.
    canvas->TapToPlayButtonClick();
    EXPECT_TRUE(gameManager->isGameRunning);
    EXPECT_FALSE(canvas->tutorialRect->activeSelf());
    // ASSERT rather than EXPECT, because the next line indexes the first event and must not run on
    // an empty list.
    ASSERT_EQ(engine.analytics().events().size(), 1u);
    EXPECT_EQ(engine.analytics().events()[0].status, ProgressionStatus::Start);
    // A second press sends the event again and play stays on.
    canvas->TapToPlayButtonClick();
    EXPECT_EQ(engine.analytics().events().size(), 2u);
    EXPECT_TRUE(gameManager->isGameRunning);
}

TEST_F(ScreensTest, CompleteAndFailInOneFrameEndOnFail) {
    Build();
    Frames(1);
    gameManager->StartGame();
    engine.input().PressKey(Key::C);
    // Both keys go down before the one frame that follows, so a single update sees the two
    // together. The checks then find only the fail outcome on screen: its text and the retry
    // button, with the next button hidden.
    engine.input().PressKey(Key::F);
    Frames(1);
    EXPECT_FALSE(gameManager->isGameRunning);
    EXPECT_EQ(canvas->finishInfoText->text, "Fail");
    EXPECT_TRUE(canvas->retryLevelButton->activeSelf());
    EXPECT_FALSE(canvas->nextLevelButton->activeSelf());
    EXPECT_FALSE(canvas->inGameRect->activeSelf());
    EXPECT_TRUE(canvas->finishRect->activeSelf());
    const auto& events = engine.analytics().events();
    ASSERT_EQ(events.size(), 2u) << "start, then fail; complete sends none";
    EXPECT_EQ(events[1].name, "Fail The Game");
}

TEST_F(ScreensTest, CompleteShowsCongratulationsWithTheNextButton) {
    Build();
    Frames(1);
    // StartGame is not called first, since its start event would land in the list that is expected
    // to stay empty below.
    gameManager->LevelComplete();
    EXPECT_EQ(canvas->finishInfoText->text, "Congratulations");
    EXPECT_TRUE(canvas->nextLevelButton->activeSelf());
    EXPECT_FALSE(canvas->retryLevelButton->activeSelf());
    EXPECT_TRUE(engine.analytics().events().empty());
}

}  // namespace
}  // namespace sp::game::testing
