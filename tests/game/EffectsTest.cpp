// The effect pools, the shared sound channel with its 0.1 s gate, the mute
// button and the small behaviours that return pooled effects.
#include <gtest/gtest.h>

#include "engine/services/Audio.h"
#include "engine/services/Haptics.h"
#include "game/game_flow/ConfettiManager.h"
#include "game/game_flow/SmallBehaviours.h"
#include "tests/game/GameFixture.h"

namespace sp::game::testing {
namespace {

// Test bodies share one engine whose world stays unbuilt until they call Build. That lets a test
// put values in the store first, or leave the world out and try a single component on a bare
// object.
class EffectsTest : public ::testing::Test, public GameFixture {
protected:
    // The cast is unchecked, so this holds only while the engine's audio service really is a
    // RecordingAudio. The same goes for the haptics below.
    RecordingAudio& audio() { return static_cast<RecordingAudio&>(engine.audio()); }
    RecordingHaptics& haptics() { return static_cast<RecordingHaptics&>(engine.haptics()); }
    // A script to start sounds from, as a ball or the player would.
    Script& Caller() {
        // Made on first use and then reused, so sounds started through it within a test come from
        // the same script.
        if (!caller_) caller_ = engine.scene().CreateObject("caller")->AddComponent<PlayerDisplay>();
        return *caller_;
    }
    Script* caller_ = nullptr;
};

TEST_F(EffectsTest, AFullPoolDropsTheRequestAndAFreedEntryIsReused) {
    // Three area templates and three entries per pool. Build sets the count before the first
    // frame, which is when the managers start and fill the pools.
    Build(3, 3);
    Frames(1);
    ASSERT_EQ(levelManager->moneyEffectList.size(), 3u);
    SceneObject* at = engine.scene().CreateObject("at");
    at->transform.SetPosition({1, 2, 3});
    // Four requests meet three entries, so the last one finds nothing free and must leave the
    // others as they are.
    for (int i = 0; i < 4; ++i)
        levelManager->CallParticle(at->transform, levelManager->moneyEffectList, false);
    for (const auto& e : levelManager->moneyEffectList) {
        EXPECT_TRUE(e->activeSelf());
        EXPECT_EQ(e->transform.Position(), glm::vec3(1, 2, 3));
    }
    // Counted once the pool is filled, so the comparison at the end covers just the reuse.
    size_t objects = engine.scene().ObjectCount();
    // Switching an entry off is what frees it. The middle one is taken so that a reuse which
    // looked at the first entry alone would fail.
    levelManager->moneyEffectList[1]->SetActive(false);
    // A new place tells a fresh showing from the old one at (1, 2, 3).
    at->transform.SetPosition({5, 0, 0});
    levelManager->CallParticle(at->transform, levelManager->moneyEffectList, false);
    EXPECT_TRUE(levelManager->moneyEffectList[1]->activeSelf());
    EXPECT_EQ(levelManager->moneyEffectList[1]->transform.Position(), glm::vec3(5, 0, 0));
    EXPECT_EQ(engine.scene().ObjectCount(), objects) << "showing an effect creates nothing";
}

TEST_F(EffectsTest, ARebuiltWorldResetsThePoolsWithoutMakingNewOnes) {
    Build(3, 2);
    Frames(1);
    SceneObject* at = engine.scene().CreateObject("at");
    levelManager->CallParticle(at->transform, levelManager->puffParticleList, true);
    // Kept to compare identity after the rebuild: the pool must hold the same object, switched
    // off, and not an equal new one.
    Ref<SceneObject> first = levelManager->puffParticleList[0];
    levelManager->SetLevel();
    Frames(1);
    ASSERT_EQ(levelManager->puffParticleList.size(), 2u);
    EXPECT_EQ(levelManager->puffParticleList[0], first);
    EXPECT_FALSE(first->activeSelf());
}

TEST_F(EffectsTest, AMissingTemplateLeavesItsPoolEmptyAndTheOtherAtItsSizeThroughRebuilds) {
    for (bool puffMissing : {true, false}) {
        // Each case gets its own world, destroyed before the next is made. The inherited one is
        // never built here, so its managers cannot get in the way.
        GameFixture world;
        world.Build(3, 3);
        (puffMissing ? world.levelManager->puffParticlePrefab : world.levelManager->moneyPrefab) = nullptr;
        // The template was cleared after Build but before this frame, in which the managers start
        // and the pools are filled.
        world.Frames(1);
        // Taken after the first fill, so growth during the three rebuilds would show as a higher
        // count.
        const size_t objects = world.engine.scene().ObjectCount();
        for (int rebuild = 0; rebuild < 3; ++rebuild) {
            world.levelManager->SetLevel();
            world.Frames(1);
        }
        const auto& missing =
            puffMissing ? world.levelManager->puffParticleList : world.levelManager->moneyEffectList;
        const auto& present =
            puffMissing ? world.levelManager->moneyEffectList : world.levelManager->puffParticleList;
        EXPECT_TRUE(missing.empty()) << (puffMissing ? "puff" : "money") << " missing";
        EXPECT_EQ(present.size(), 3u);
        EXPECT_EQ(world.engine.scene().ObjectCount(), objects) << "a rebuild makes no effects";
    }
}

TEST_F(EffectsTest, OneSoundAndOnePulsePerTenthOfASecond) {
    Build();
    Frames(1);
    Caller().StartRoutine(levelManager->CallSound(Sound::Stack));
    Caller().StartRoutine(levelManager->CallSound(Sound::Stack));  // same frame: dropped
    // No frame has run since the two calls, so the sound and its pulse happen inside StartRoutine
    // itself.
    EXPECT_EQ(audio().CountAudible("stack"), 1u);
    EXPECT_EQ(haptics().pulses.size(), 1u);
    Frames(3);  // 0.05 s
    Caller().StartRoutine(levelManager->CallSound(Sound::Shoot));
    EXPECT_EQ(audio().CountAudible("shoot"), 0u);
    Frames(6);  // 0.15 s after the first
    Caller().StartRoutine(levelManager->CallSound(Sound::Shoot));
    EXPECT_EQ(audio().CountAudible("shoot"), 1u);
    // Seven frames are about 0.117 s, just past the gate that the shoot sound closed.
    Frames(7);
    Caller().StartRoutine(levelManager->CallSound(Sound::Unstack));
    EXPECT_EQ(audio().CountAudible("unstack"), 1u);
    // Three sounds were heard by now, and the pulse count still stands at the one from the start.
    EXPECT_EQ(haptics().pulses.size(), 1u) << "only the stack sound pulses";
}

TEST_F(EffectsTest, TheSoundButtonFlipsMuteStoresItAndColoursTheButton) {
    Build();
    Frames(1);
    EXPECT_FALSE(engine.audio().paused());
    EXPECT_EQ(soundImage->colour, glm::vec4(1, 1, 1, 1));
    levelManager->SoundOff();
    EXPECT_TRUE(engine.audio().paused());
    // The stored value is 1 for muted and 0 for audible, and the button is red while muted.
    EXPECT_EQ(engine.store().GetInt("Sound"), 1);
    EXPECT_EQ(soundImage->colour, glm::vec4(1, 0, 0, 1));
    levelManager->SoundOff();
    EXPECT_FALSE(engine.audio().paused());
    EXPECT_EQ(engine.store().GetInt("Sound"), 0);
    EXPECT_EQ(soundImage->colour, glm::vec4(1, 1, 1, 1));
}

TEST_F(EffectsTest, AStoredMuteIsRestoredAtStart) {
    // Must be stored before the first frame, because the managers read it as they start.
    engine.store().SetInt("Sound", 1);
    Build();
    Frames(1);
    EXPECT_TRUE(engine.audio().paused());
    EXPECT_EQ(soundImage->colour, glm::vec4(1, 0, 0, 1));
}

TEST_F(EffectsTest, DisableSwitchesOffAfterItsDelayAndRestartsOnEachActivation) {
    SceneObject* effect = engine.scene().CreateObject("effect");
    effect->AddComponent<Disable>()->closeDelay = 0.5f;
    Frames(20);  // 0.33 s
    // Off and on again at 20 frames, before the first wait of 30 frames (0.5 s) has run out.
    effect->SetActive(false);
    effect->SetActive(true);
    // Now 40 frames since creation but 20 since the new activation. A wait left over from the
    // first activation would already have switched the effect off.
    Frames(20);
    EXPECT_TRUE(effect->activeSelf()) << "the wait started again at the new activation";
    // 31 frames since the new activation, one more than 0.5 s needs, so rounding in the summed
    // frame times cannot matter.
    Frames(11);
    EXPECT_FALSE(effect->activeSelf());
}

TEST_F(EffectsTest, MoneyPopsInOnceAndDestroyCleansUpAfterItsTime) {
    SceneObject* pile = engine.scene().CreateObject("pile");
    // A scale other than 1 shows that the pop-in ends at the object's own size.
    pile->transform.SetLocalScale({2, 2, 2});
    pile->AddComponent<MoneyDisplay>();
    Frames(1);
    EXPECT_LT(pile->transform.LocalScale().x, 0.5f);
    Frames(60);
    EXPECT_NEAR(pile->transform.LocalScale().x, 2.0f, 1e-3);
    pile->SetActive(false);
    pile->SetActive(true);
    // Two frames are enough to catch a repeat, since the first pop-in was still below 0.5 after
    // one frame.
    Frames(2);
    EXPECT_NEAR(pile->transform.LocalScale().x, 2.0f, 1e-3) << "no second pop-in";

    // Held as a Ref because it turns false once the object is destroyed, where a plain pointer
    // would dangle.
    Ref<SceneObject> temporary = engine.scene().CreateObject("temporary");
    temporary->AddComponent<Destroy>()->time = 0.5f;
    // 29 frames are 0.483 s and the two after them reach 0.517 s. Frame 30 itself is not checked,
    // as it falls on the limit.
    Frames(29);
    EXPECT_TRUE(temporary);
    Frames(2);
    EXPECT_FALSE(temporary);
}

TEST_F(EffectsTest, ConfettiWithoutSystemsSaysSo) {
    auto* confetti = engine.scene().CreateObject("confetti")->AddComponent<ConfettiManager>();
    confetti->Play();
    EXPECT_TRUE(engine.log().Contains("(!) Couldn't find confetti in the Confetti List."));
}

TEST_F(EffectsTest, TheTimerCountsOnlyWhilePlaying) {
    Build();
    Frames(1);
    auto* timer = engine.scene().CreateObject("timer")->AddComponent<Timer>();
    timer->timerText = engine.scene().CreateObject("label")->AddComponent<UiText>();
    // Half a second before the start tap must add nothing at all, hence the exact zero below.
    Frames(30);
    EXPECT_EQ(timer->time, 0);
    gameManager->StartGame();
    Frames(60);
    // The tolerance is a little over one frame (0.0167 s), so it does not matter whether the
    // starting frame is counted.
    EXPECT_NEAR(timer->time, 1.0f, 0.02f);
    gameManager->LevelFail();
    // Were the timer still running after the fail, these 30 frames would bring it to about 1.5.
    Frames(30);
    EXPECT_NEAR(timer->time, 1.0f, 0.02f);
    EXPECT_FALSE(timer->timerText->text.empty());
}

}  // namespace
}  // namespace sp::game::testing

namespace sp::game::testing {
namespace {

// Needs no world: the camera and its poses are bare objects, so the tweens counted are not mixed
// with those of a built scene.
class CameraPoseTest : public ::testing::Test, public GameFixture {};

TEST_F(CameraPoseTest, APoseChangeParentsTheCameraAndTweensOntoThePose) {
    SceneObject* cam = engine.scene().CreateObject("camera");
    cam->transform.SetPosition({0, 10, -10});
    auto* display = cam->AddComponent<CameraDisplay>();
    display->cameraTransitionDelay = 0.5f;
    SceneObject* main = engine.scene().CreateObject("main");
    main->transform.SetPosition({4, 8, 0});
    main->transform.SetEulerAngles({45, 0, 0});
    SceneObject* maze = engine.scene().CreateObject("maze");
    maze->transform.SetPosition({0, 20, 0});
    display->mainPos = main;
    display->mazeCamPos = maze;

    display->GoToMainPos();
    EXPECT_EQ(cam->transform.Parent(), &main->transform);
    EXPECT_NEAR(glm::length(cam->transform.Position() - glm::vec3(0, 10, -10)), 0, 1e-4)
        << "the world pose is kept at the moment of parenting";
    // 31 frames are 0.517 s, just past the 0.5 s transition.
    Frames(31);
    EXPECT_NEAR(glm::length(cam->transform.Position() - glm::vec3(4, 8, 0)), 0, 1e-3);
    // A quaternion and its negative are the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(cam->transform.Rotation(), main->transform.Rotation())), 1, 1e-5);

    // Already there: the main pose does nothing the second time.
    size_t tweens = engine.tweens().ActiveCount();
    display->GoToMainPos();
    EXPECT_EQ(engine.tweens().ActiveCount(), tweens);
    // The maze pose always proceeds, even twice in a row.
    display->GoToMazePos();
    display->GoToMazePos();
    // Two tweens for each of the two calls. No frame has run in between, so the first pair is
    // still active.
    EXPECT_EQ(engine.tweens().ActiveCount(), tweens + 4);
    Frames(31);
    // Both pairs aim at the same pose, so running them together still ends exactly there.
    EXPECT_NEAR(glm::length(cam->transform.Position() - glm::vec3(0, 20, 0)), 0, 1e-3);
}

}  // namespace
}  // namespace sp::game::testing
