// The characters' clips and controllers: every clip samples a sane pose, loops
// join up, the actions' events sit where the player's shots expect them, and
// the player's controller holds every clip as a state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/animation/CharacterClips.h"
#include "game/animation/CharacterControllers.h"
#include "game/player/PlayerDisplay.h"
#include "tests/engine/anim/AnimTestSupport.h"

namespace sp::game {
namespace {

bool Loops(std::string_view name) {
    return name == "Idle" || name == "Run" || name == "Sit" || name == "Fly";
}

float EventTime(const AnimationClip& clip, std::string_view name) {
    for (const auto& e : clip.events())
        if (e.name == name) return e.time;
    return -1;
}

TEST(CharacterClipsTest, EveryClipSamplesFinitePosesOverItsLength) {
    for (std::string_view name : CharacterClips::kNames) {
        SCOPED_TRACE(std::string(name));
        auto clip = CharacterClips::Make(name);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->name(), name);
        EXPECT_EQ(clip->loop(), Loops(name));
        if (!Loops(name)) {
            EXPECT_GE(clip->length(), 0.6f);
            EXPECT_LE(clip->length(), 1.2f);
        }
        HumanoidPose pose;
        int bad = 0;
        for (int i = 0; i <= 240; ++i) {
            clip->Sample(clip->length() * static_cast<float>(i) / 240, pose);
            for (const glm::quat& q : pose.rotation)
                if (!std::isfinite(q.x + q.y + q.z + q.w) || std::abs(glm::length(q) - 1) > 1e-4f) ++bad;
            if (!std::isfinite(pose.hipsOffset.x + pose.hipsOffset.y + pose.hipsOffset.z) ||
                glm::length(pose.hipsOffset) > 0.8f)
                ++bad;
        }
        EXPECT_EQ(bad, 0);
    }
    EXPECT_FALSE(CharacterClips::Make("Moonwalk"));
}

TEST(CharacterClipsTest, LoopingClipsJoinUpAtTheSeam) {
    for (const char* name : {"Idle", "Run", "Sit", "Fly"}) {
        SCOPED_TRACE(name);
        auto clip = CharacterClips::Make(name);
        HumanoidPose end, start;
        clip->Sample(clip->length() - 1e-4f, end);
        clip->Sample(0, start);
        for (size_t i = 0; i < kHumanoidBoneCount; ++i)
            EXPECT_GT(std::abs(glm::dot(end.rotation[i], start.rotation[i])), 0.9999f)
                << BoneName(HumanoidBone(i));
    }
}

// The player's golf swing and kick send the ball a fixed time after their
// trigger; the clips' contact events (and the poses around them) must agree.
TEST(CharacterClipsTest, ActionEventsSitAtTheMomentTheGameActsOn) {
    struct Case {
        const char* clip;
        const char* event;
        float time;  // seconds into the clip
    };
    const Case cases[] = {{"Golf", "GolfContact", PlayerDisplay::kGolfWindUpSeconds},
                          {"Football", "KickContact", PlayerDisplay::kKickWindUpSeconds},
                          {"Baseball", "TriggedBallThrower", 0.52f},
                          {"Shoot", "ShootRelease", 0.45f}};
    EXPECT_EQ(CharacterClips::kGolfContactSeconds, PlayerDisplay::kGolfWindUpSeconds);
    EXPECT_EQ(CharacterClips::kKickContactSeconds, PlayerDisplay::kKickWindUpSeconds);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        auto clip = CharacterClips::Make(c.clip);
        ASSERT_EQ(clip->events().size(), 1u);
        EXPECT_FLOAT_EQ(EventTime(*clip, c.event), c.time);
        // Mid-action: after the wind-up, before the follow-through.
        EXPECT_GT(c.time, clip->length() * 0.3f);
        EXPECT_LT(c.time, clip->length() * 0.7f);
    }
}

// Where a bone is over a clip, sampled on a rig standing at the origin.
class ClipPath : public test::AnimFixture {
public:
    // The sample time (in steps of 1/240 s) at which `score` of the bone's world
    // position is largest within [from, to].
    template <class Score>
    float PeakTime(const char* clipName, HumanoidBone bone, float from, float to, Score score) {
        SceneObject* root = engine.scene().CreateObject("rig");
        HumanoidRig* rig = HumanoidRig::Build(*root);
        auto clip = CharacterClips::Make(clipName);
        HumanoidPose pose;
        float best = -1e9f, at = -1;
        glm::vec3 last{0};
        for (float t = from; t <= to + 1e-6f; t += 1 / 240.0f) {
            clip->Sample(t, pose);
            rig->ApplyPose(pose);
            const glm::vec3 p = rig->Bone(bone)->Position();
            const float s = score(p, (p - last) * 240.0f);
            if (t > from && s > best) best = s, at = t;
            last = p;
        }
        return at;
    }
};

TEST(CharacterClipsTest, TheSwingAndTheKickMeetTheBallAtTheirContactTime) {
    ClipPath path;
    const float golf = CharacterClips::kGolfContactSeconds;
    const float kick = CharacterClips::kKickContactSeconds;
    // The club head is fastest as it passes the ball: the hands' speed peaks at contact.
    EXPECT_NEAR(path.PeakTime("Golf", HumanoidBone::LeftHand, golf * 0.72f, golf + 0.18f,
                              [](glm::vec3, glm::vec3 v) { return glm::length(v); }),
                golf, 0.06f);
    // The kicking foot drives forward (+Z) fastest as it strikes.
    EXPECT_NEAR(path.PeakTime("Football", HumanoidBone::RightFoot, kick * 0.76f, kick + 0.14f,
                              [](glm::vec3, glm::vec3 v) { return v.z; }),
                kick, 0.06f);
}

class PlayerControllerTest : public ::testing::Test, public test::AnimFixture {};

TEST_F(PlayerControllerTest, HoldsEveryClipAsAStateStartingInIdle) {
    auto c = CharacterControllers::Player();
    ASSERT_EQ(c->states().size(), CharacterClips::kNames.size());
    EXPECT_EQ(c->states()[static_cast<size_t>(c->entryState())].name, "Idle");
    for (std::string_view name : CharacterClips::kNames) {
        SCOPED_TRACE(std::string(name));
        const AnimatorState* s = c->FindState(name);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->loop, Loops(name));
        if (!Loops(name)) {
            EXPECT_NE(c->StateIndex(s->exitState), -1) << "a one-shot must return somewhere";
        }
    }
    EXPECT_EQ(c->FindState("Shoot")->exitState, "Idle");
    EXPECT_EQ(c->FindState("Jump")->exitState, "Run");
    EXPECT_EQ(CharacterControllers::Library().Find("player"), c) << "scene data names it \"player\"";
}

TEST_F(PlayerControllerTest, BaseballSwingCallsTheBallThrowerOnceAtContact) {
    auto ch = MakeCharacter(CharacterControllers::Player());
    struct Batter : Script {
        Animator* animator = nullptr;
        std::vector<float> calls;  // state time at each call
        void OnCreate() override {
            DefineOperation("TriggedBallThrower", [this] { calls.push_back(animator->CurrentStateTime()); });
        }
    };
    auto* batter = ch.root->AddComponent<Batter>();
    batter->animator = ch.animator;
    Frame();
    ch.animator->SetTrigger("Baseball");
    Frames(90);  // 1.5 s: the 1 s swing, then back to Idle
    ASSERT_EQ(batter->calls.size(), 1u);
    EXPECT_NEAR(batter->calls[0], 0.52f, 1 / 60.0f);
    EXPECT_EQ(ch.animator->CurrentState(), "Idle");
}

// A worker's controller per sport: seated first, idle and run loops, and a shot that
// returns to idle; only the batting swing asks the pitching machine for a pitch.
TEST(WorkerControllerTest, EachSportSitsFirstAndOnlyTheSwingAsksForAPitch) {
    constexpr PerSport<std::string_view> kShotClip{{"Shoot", "Football", "Baseball", "Golf"}};
    for (SportKind sport : kSports) {
        SCOPED_TRACE(std::string(SportName(sport)));
        auto c = CharacterControllers::Worker(sport);
        ASSERT_EQ(c->states().size(), 4u);
        EXPECT_EQ(c->states()[static_cast<size_t>(c->entryState())].name, "Sit");
        for (std::string_view loop : {"Sit", "Idle", "Run"}) {
            ASSERT_NE(c->FindState(loop), nullptr);
            EXPECT_TRUE(c->FindState(loop)->loop);
        }
        const AnimatorState* shot = c->FindState("Shoot");
        ASSERT_NE(shot, nullptr);
        EXPECT_FALSE(shot->loop);
        EXPECT_EQ(shot->exitState, "Idle");
        EXPECT_EQ(shot->clip->name(), kShotClip[sport]);
        const auto& events = shot->clip->events();
        const bool asks = std::any_of(events.begin(), events.end(),
                                      [](const AnimationEvent& e) { return e.name == "TriggedBallThrower"; });
        EXPECT_EQ(asks, sport == SportKind::Baseball);
        EXPECT_EQ(CharacterControllers::Library().Find(std::string(SportName(sport)) + "Worker"), c);
    }
    // The player's own batting clip keeps its event.
    const auto& playerSwing = CharacterControllers::Player()->FindState("Baseball")->clip->events();
    EXPECT_TRUE(std::any_of(playerSwing.begin(), playerSwing.end(),
                            [](const AnimationEvent& e) { return e.name == "TriggedBallThrower"; }));
}

// A golf trigger fired in a frame's routines phase, as the player's shot does,
// reaches its contact event in the frame whose routines send the ball.
TEST_F(PlayerControllerTest, GolfContactFiresInTheFrameTheBallLeaves) {
    auto ch = MakeCharacter(CharacterControllers::Player());
    struct Golfer : Script {
        std::vector<double> contacts;  // clock at each call
        void OnCreate() override {
            DefineOperation("GolfContact", [this] { contacts.push_back(time().time); });
        }
    };
    auto* golfer = ch.root->AddComponent<Golfer>();
    Frame();
    double sent = -1;
    golfer->StartRoutine([](Animator* animator, double* sentAt, Script* self) -> Routine {
        animator->SetTrigger("Golf");
        co_await Seconds(CharacterClips::kGolfContactSeconds);
        *sentAt = self->time().time;
    }(ch.animator, &sent, golfer));
    Frames(60);
    ASSERT_EQ(golfer->contacts.size(), 1u);
    EXPECT_NEAR(golfer->contacts[0], sent, 1 / 60.0 + 1e-6);
}

}  // namespace
}  // namespace sp::game
