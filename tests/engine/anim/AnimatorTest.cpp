// The animator's state machine: triggers and cross-fades, one-shots returning,
// enter/exit notifications, animation events, float parameters and the order
// of the IK callback.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/engine/anim/AnimTestSupport.h"

namespace sp {
namespace {

using test::HoldClip;
using test::PitchDegrees;
using test::Recorder;
using Events = std::vector<std::string>;

// Only the operation calls ("op:...") of a recording.
Events Ops(const Events& all) {
    Events ops;
    // rfind with position 0 can match only at the very start, so this is a prefix test: "op:Ping"
    // is kept, while the "ik0" that whole engine frames also record is dropped.
    for (const auto& e : all)
        if (e.rfind("op:", 0) == 0) ops.push_back(e);
    return ops;
}

// A, B, C hold the right upper arm at -20, -80 and -140 degrees; Shot is a
// half-second one-shot that returns to A.
std::shared_ptr<AnimatorController> TestController(float fadeToB, float shotExitFade = 0) {
    auto c = std::make_shared<AnimatorController>();
    c->AddState("A", HoldClip("A", -20, 1, true));
    c->AddState("B", HoldClip("B", -80, 1, true));
    c->AddState("C", HoldClip("C", -140, 1, true));
    AnimatorState& shot = c->AddState("Shot", HoldClip("Shot", -60, 0.5f, false));
    shot.exitState = "A";
    shot.exitFade = shotExitFade;
    // B alone has a transition with a chosen fade. The tests also reach B, C and Shot by setting a
    // trigger with the state's own name, which uses the controller's default fade.
    c->AddTransition({"GoB", "B", fadeToB, false});
    return c;
}

// gtest constructs a new fixture for each test, so no character or animator time carries over from
// one test to the next.
class AnimatorTest : public ::testing::Test, public test::AnimFixture {
protected:
    // Reads the bone on the rig rather than the animator's own pose, so a test sees what was
    // really applied. The reading is meaningful because HoldClip keys this bone with pitch alone.
    float ArmPitch(const Character& ch) const {
        return PitchDegrees(ch.rig->Bone(HumanoidBone::RightUpperArm)->LocalRotation());
    }
};

TEST_F(AnimatorTest, TriggersRouteToTheirStates) {
    struct Case {
        const char* trigger;
        const char* state;  // playing after the next update
        bool stillSet;
    };
    const Case cases[] = {
        {"GoB", "B", false},     // an explicit transition
        {"C", "C", false},       // no transition: the state of the trigger's name
        {"Nowhere", "A", true},  // leads nowhere: waits, set, until reset
        {"A", "A", false},       // the loop already playing: used up, not restarted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trigger);
        auto ch = MakeCharacter(TestController(0));
        // The update that enters a state shows it at time 0, and only later ones advance it. Three
        // updates of 0.1 s therefore leave A at 0.2 s, and a restart by the trigger would show up
        // as a smaller time.
        system.Animate(0.1f);
        system.Animate(0.1f);
        ch.animator->SetTrigger(c.trigger);
        system.Animate(0.1f);
        EXPECT_EQ(ch.animator->CurrentState(), c.state);
        EXPECT_EQ(ch.animator->IsTriggerSet(c.trigger), c.stillSet);
        if (std::string_view(c.state) == "A") {
            EXPECT_NEAR(ch.animator->CurrentStateTime(), 0.2f, 1e-5f);
        }
        // Removes this case's character so that the next case's updates animate only its own.
        engine.scene().DestroyImmediate(ch.root);
    }
    auto ch = MakeCharacter(TestController(0));
    // No update runs between the two calls, so it is the reset itself that must clear the trigger.
    ch.animator->SetTrigger("Nowhere");
    ch.animator->ResetTrigger("Nowhere");
    EXPECT_FALSE(ch.animator->IsTriggerSet("Nowhere"));
}

TEST_F(AnimatorTest, TriggerWithoutFadeSwitchesThePoseAtOnce) {
    auto ch = MakeCharacter(TestController(0));
    system.Animate(0.05f);
    EXPECT_NEAR(ArmPitch(ch), -20, 0.01f);
    ch.animator->SetTrigger("GoB");
    system.Animate(0.05f);
    EXPECT_NEAR(ArmPitch(ch), -80, 0.01f);
    EXPECT_FALSE(ch.animator->IsInTransition());
}

TEST_F(AnimatorTest, CrossFadeBlendsThroughTheMiddle) {
    auto ch = MakeCharacter(TestController(0.2f));
    system.Animate(0.05f);
    ch.animator->SetTrigger("GoB");
    system.Animate(0.05f);  // the fade starts from the pose on show
    EXPECT_EQ(ch.animator->CurrentState(), "B");
    EXPECT_TRUE(ch.animator->IsInTransition());
    EXPECT_NEAR(ArmPitch(ch), -20, 0.01f);

    system.Animate(0.05f);
    float quarter = ArmPitch(ch);
    // A quarter of the way, a linear blend would read -35. The bounds ask only that the arm has
    // left A and not yet reached the middle, which leaves the shape of the fade curve open.
    EXPECT_LT(quarter, -20.5f);
    EXPECT_GT(quarter, -50);
    system.Animate(0.05f);  // halfway through the fade
    // -50 is midway between A's -20 and B's -80.
    EXPECT_NEAR(ArmPitch(ch), -50, 0.5f);

    // 0.05 + 0.05 + 0.1 s since the fade began makes up its whole 0.2 s.
    system.Animate(0.1f);
    EXPECT_FALSE(ch.animator->IsInTransition());
    EXPECT_NEAR(ArmPitch(ch), -80, 0.01f);
}

TEST_F(AnimatorTest, InterruptedFadeGoesOnFromThePoseOnShow) {
    auto ch = MakeCharacter(TestController(0.2f));
    system.Animate(0.05f);
    ch.animator->SetTrigger("GoB");
    system.Animate(0.05f);
    system.Animate(0.05f);
    system.Animate(0.05f);
    // The fade to B is at 0.1 of its 0.2 s here, so the arm is near -50, a pose that belongs to
    // neither state. The next fade has to start from this blend, not from A or B.
    const float shown = ArmPitch(ch);
    ch.animator->SetTrigger("C");  // routed by name, with the controller's default fade
    system.Animate(0.05f);
    EXPECT_NEAR(ArmPitch(ch), shown, 0.01f) << "no jump when a fade is cut short";
    system.Animate(0.05f);
    EXPECT_LT(ArmPitch(ch), shown - 1);
    // 0.25 s have now passed since the second fade began, so this holds only while the
    // controller's default fade is no longer than that.
    system.Animate(0.2f);
    EXPECT_NEAR(ArmPitch(ch), -140, 0.01f);
}

TEST_F(AnimatorTest, OneShotReturnsToItsExitStateAndNotifiesInOrder) {
    auto ch = MakeCharacter(TestController(0));
    Events events;
    auto* listener = ch.root->AddComponent<Recorder>(events);
    // Listeners are registered before the first update, otherwise the opening "enter:A" would be
    // missed.
    ch.animator->AddStateListener("A", *listener);
    ch.animator->AddStateListener("Shot", *listener);

    // Eighths of a second are exact in binary, so after the entering update at time 0, four steps
    // add up to exactly 0.5 and the clip ends on a known update.
    system.Animate(0.125f);
    ch.animator->SetTrigger("Shot");
    system.Animate(0.125f);
    EXPECT_EQ(ch.animator->CurrentState(), "Shot");
    for (int i = 0; i < 3; ++i) system.Animate(0.125f);
    EXPECT_EQ(ch.animator->CurrentState(), "Shot") << "0.375 s into a 0.5 s clip";
    system.Animate(0.125f);
    EXPECT_EQ(ch.animator->CurrentState(), "A");
    // The exit is reported before the matching enter. The exact list also shows that Animate alone
    // does not run the IK callback, since Recorder would have logged it.
    EXPECT_EQ(events, (Events{"enter:A", "exit:A", "enter:Shot", "exit:Shot", "enter:A"}));
}

TEST_F(AnimatorTest, ListenersHearOnlyTheirStates) {
    auto ch = MakeCharacter(TestController(0));
    Events a, b;
    auto* onA = ch.root->AddComponent<Recorder>(a);
    auto* onB = ch.root->AddComponent<Recorder>(b);
    ch.animator->AddStateListener("A", *onA);
    ch.animator->AddStateListener("B", *onB);
    system.Animate(0.1f);
    ch.animator->SetTrigger("B");
    system.Animate(0.1f);
    // "exit:A" is expected in the same update that takes the trigger, without waiting for the fade
    // to B to finish.
    EXPECT_EQ(a, (Events{"enter:A", "exit:A"}));
    EXPECT_EQ(b, (Events{"enter:B"}));
}

TEST_F(AnimatorTest, EventFiresOncePerPassThroughItsTime) {
    struct Case {
        const char* what;
        bool loop;
        float eventTime;  // seconds into a 1 s clip
        float dt;
        int updates;  // after the one that enters the state
        int fired;
    };
    // Each step covers the time after the previous update up to and including the new one, so an
    // event landed on fires once and not again on the next step. For example, one step of 2.5 s
    // passes 0.5, 1.5 and 2.5 and fires three times. The step sizes are exact in binary, which
    // keeps these boundaries sharp.
    const Case cases[] = {
        {"frames land exactly on it", true, 0.5f, 0.125f, 16, 2},
        {"frames jump over it", true, 0.75f, 0.5f, 4, 2},
        {"a frame jumps over it and the wrap", true, 0.5f, 0.75f, 4, 3},
        {"one step spans several loops", true, 0.5f, 2.5f, 1, 3},
        {"at time 0: on entry and at each wrap", true, 0.0f, 0.25f, 8, 3},
        {"at the end of a one-shot, then held", false, 1.0f, 0.25f, 8, 1},
        {"a one-shot stepped far past its end", false, 0.6f, 5.0f, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto clip = std::make_shared<AnimationClip>("S", 1.0f, c.loop);
        clip->AddEvent(c.eventTime, "Ping");
        auto controller = std::make_shared<AnimatorController>();
        controller->AddState("S", clip);
        auto ch = MakeCharacter(controller);
        Events events;
        ch.root->AddComponent<Recorder>(events)->Listen("Ping");
        // This update enters S at time 0, so only an event at time 0 can fire in it.
        system.Animate(c.dt);
        for (int i = 0; i < c.updates; ++i) system.Animate(c.dt);
        EXPECT_EQ(std::count(events.begin(), events.end(), "op:Ping"), c.fired);
        engine.scene().DestroyImmediate(ch.root);
    }
}

TEST_F(AnimatorTest, EventCallsTheNamedOperationOnTheAnimatorObjectOnly) {
    auto clip = std::make_shared<AnimationClip>("S", 1.0f, true);
    clip->AddEvent(0.3f, "Ping");
    auto controller = std::make_shared<AnimatorController>();
    controller->AddState("S", clip);
    auto ch = MakeCharacter(controller);
    Events here, elsewhere;
    ch.root->AddComponent<Recorder>(here)->Listen("Ping");
    // This object defines the same operation but has no animator, so a call that went through the
    // whole scene would show up here.
    engine.scene().CreateObject("other")->AddComponent<Recorder>(elsewhere)->Listen("Ping");
    Frames(30, 0.02f);  // 0.6 s
    EXPECT_EQ(Ops(here), (Events{"op:Ping"}));
    EXPECT_TRUE(Ops(elsewhere).empty());

    // Events are data: moved and renamed, the clip calls what it now says.
    clip->RemoveEvents("Ping");
    // The running animator plays this same shared clip, so the edit takes effect mid-state. The
    // next 0.4 s carry it from about 0.6 s to about 1.0 s, past the new event once.
    clip->AddEvent(0.8f, "Pong");
    ch.root->GetComponent<Recorder>()->Listen("Pong");
    Frames(20, 0.02f);
    EXPECT_EQ(Ops(here), (Events{"op:Ping", "op:Pong"}));
}

TEST_F(AnimatorTest, FloatParametersRoundTripAndScaleTheirState) {
    auto controller = TestController(0);
    controller->EditState("B")->speedParameter = "RunSpeed";
    controller->AddFloat("RunSpeed", 1);
    auto ch = MakeCharacter(controller);
    for (float v : {0.0f, -3.5f, 1e6f}) {
        // "Aim" is not declared by the controller, yet setting it must still store the value
        // unchanged.
        ch.animator->SetFloat("Aim", v);
        EXPECT_EQ(ch.animator->GetFloat("Aim"), v);
    }
    EXPECT_EQ(ch.animator->GetFloat("NeverSet"), 0);
    EXPECT_EQ(ch.animator->GetFloat("RunSpeed"), 1) << "declared by the controller";

    system.Animate(0.1f);
    ASSERT_TRUE(ch.animator->Play("B"));
    // The refused call comes after the accepted one and must leave the request for B standing.
    EXPECT_FALSE(ch.animator->Play("NoSuchState"));
    system.Animate(0.1f);
    ch.animator->SetFloat("RunSpeed", 2);
    system.Animate(0.1f);
    // B was entered at time 0, then one update of 0.1 s ran at speed 2. At the declared speed of 1
    // it would read 0.1.
    EXPECT_NEAR(ch.animator->CurrentStateTime(), 0.2f, 1e-5f);
}

TEST_F(AnimatorTest, IKCallbackRunsOncePerUpdateAfterThePose) {
    auto ch = MakeCharacter(test::StanceController());
    Events events;
    auto* recorder = ch.root->AddComponent<Recorder>(events);
    ch.animator->AddStateListener("Idle", *recorder);
    int mismatches = 0;
    // Runs inside the callback, comparing what the rig shows at that moment with the animator's
    // pose.
    recorder->onIK = [&] {
        HumanoidPose shown;
        ch.rig->CapturePose(shown);
        for (size_t i = 0; i < kHumanoidBoneCount; ++i)
            if (std::abs(glm::dot(shown.rotation[i], ch.animator->pose().rotation[i])) < 0.99999f)
                ++mismatches;
    };
    // A whole engine frame is needed here, because the IK callback does not come from Animate.
    Frame();
    EXPECT_EQ(events, (Events{"enter:Idle", "ik0"})) << "after the notifications";
    Frames(3, 0.5f);
    // One call from the first frame and three from the long ones: a longer step must not bring
    // extra calls.
    EXPECT_EQ(std::count(events.begin(), events.end(), "ik0"), 4);
    EXPECT_EQ(mismatches, 0) << "the rig shows this update's pose when IK runs";
}

}  // namespace
}  // namespace sp
