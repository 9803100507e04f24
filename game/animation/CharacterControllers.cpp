/*
 * Builds the animation controllers for the player, the workers and the demo character, and hands
 * them out as shared read-only objects. Each private builder turns a small table of states into
 * clips, exit rules and one trigger per table row, then names the entry state. The public getters
 * run their builder on the first call and keep the result in a function-local static. The library
 * calls those same getters, so a controller found by name is the very object the getter returns.
 */
#include "game/animation/CharacterControllers.h"

#include <string>
#include <string_view>

#include "game/animation/CharacterClips.h"

namespace sp::game {

namespace {

std::shared_ptr<AnimatorController> MakePlayer() {
    auto c = std::make_shared<AnimatorController>();
    struct Setup {
        std::string_view name;
        const char* exit;  // nullptr: loops
        float fade;        // seconds, into this state
    };
    // Loops ease in a little slower than actions, which must read at once.
    constexpr Setup kStates[] = {
        {"Idle", nullptr, 0.2f},    {"Run", nullptr, 0.15f},    {"Sit", nullptr, 0.25f},
        {"Fly", nullptr, 0.2f},     {"Shoot", "Idle", 0.1f},    {"Golf", "Idle", 0.12f},
        {"Football", "Idle", 0.1f}, {"Baseball", "Idle", 0.1f}, {"Jump", "Run", 0.08f},
        {"Attack", "Run", 0.08f},   {"Slide", "Run", 0.1f},     {"Dodge", "Run", 0.08f},
        {"Block", "Run", 0.08f},
    };
    for (const Setup& s : kStates) {
        AnimatorState& state = c->AddState(std::string(s.name), CharacterClips::Make(s.name));
        // The exit alone decides looping: "Jump" names "Run", so it plays once and fades back over
        // 0.2 seconds, while "Sit" names none and repeats.
        state.loop = s.exit == nullptr;
        if (s.exit) {
            state.exitState = s.exit;
            state.exitFade = 0.2f;
        }
        if (s.name == "Run") state.speedParameter = "RunSpeed";
        c->AddTransition({std::string(s.name), std::string(s.name), s.fade, s.exit != nullptr});
    }
    c->AddFloat("RunSpeed", 1);
    c->SetEntryState("Idle");
    return c;
}

// The state and trigger names are the same for every sport and only the clip behind "Shoot"
// differs, so a golf worker's "Shoot" plays the "Golf" clip.
std::shared_ptr<AnimatorController> MakeWorker(SportKind sport) {
    // The clip each sport's "Shoot" plays.
    constexpr PerSport<std::string_view> kShotClip{{"Shoot", "Football", "Baseball", "Golf"}};
    auto c = std::make_shared<AnimatorController>();
    struct Setup {
        std::string_view name;
        std::string_view clip;
        bool loop;
        float fade;  // seconds, into this state
    };
    const Setup states[] = {
        {"Sit", "Sit", true, 0.25f},
        {"Idle", "Idle", true, 0.2f},
        {"Run", "Run", true, 0.15f},
        {"Shoot", kShotClip[sport], false, 0.1f},
    };
    for (const Setup& s : states) {
        AnimatorState& state = c->AddState(std::string(s.name), CharacterClips::Make(s.clip));
        state.loop = s.loop;
        if (!s.loop) {
            state.exitState = "Idle";
            state.exitFade = 0.2f;
        }
        c->AddTransition({std::string(s.name), std::string(s.name), s.fade, !s.loop});
    }
    // The edit stays in this controller because Make built the clip for it alone: stripping a
    // football worker's kick leaves the player's "Football" state as it was.
    if (sport != SportKind::Baseball)
        if (AnimatorState* shot = c->EditState("Shoot")) shot->clip->RemoveEvents("TriggedBallThrower");
    c->SetEntryState("Sit");
    return c;
}

std::shared_ptr<AnimatorController> MakeDemo() {
    auto c = std::make_shared<AnimatorController>();
    // Idle gets no trigger here, so it is reached only as the entry state or when an action ends.
    c->AddState("Idle", CharacterClips::Make("Idle")).loop = true;
    for (std::string_view action : {"Attack", "Jump", "Slide"}) {
        AnimatorState& state = c->AddState(std::string(action), CharacterClips::Make(action));
        state.loop = false;
        state.exitState = "Idle";
        state.exitFade = 0.2f;
        c->AddTransition({std::string(action), std::string(action), 0.08f, true});
    }
    c->SetEntryState("Idle");
    return c;
}

}  // namespace

std::shared_ptr<const AnimatorController> CharacterControllers::Worker(SportKind sport) {
    // The first call for any sport builds all four. The entries must keep the order of the sports
    // in PerSport, since the lookup goes by sport.
    static const PerSport<std::shared_ptr<const AnimatorController>> kWorkers{
        {MakeWorker(SportKind::Basketball), MakeWorker(SportKind::Football), MakeWorker(SportKind::Baseball),
         MakeWorker(SportKind::Golf)}};
    return kWorkers[sport];
}

std::shared_ptr<const AnimatorController> CharacterControllers::Demo() {
    static const std::shared_ptr<const AnimatorController> kDemo = MakeDemo();
    return kDemo;
}

std::shared_ptr<const AnimatorController> CharacterControllers::Player() {
    static const std::shared_ptr<const AnimatorController> kPlayer = MakePlayer();
    return kPlayer;
}

const ControllerLibrary& CharacterControllers::Library() {
    static const ControllerLibrary kLibrary = [] {
        ControllerLibrary library;
        library.Add("player", Player());
        // The key is derived from SportName, as in "golf" + "Worker" giving "golfWorker", so
        // changing a sport's name also changes the key that scene data must use.
        for (SportKind sport : kSports) library.Add(std::string(SportName(sport)) + "Worker", Worker(sport));
        library.Add("demo", Demo());
        return library;
    }();
    return kLibrary;
}

}  // namespace sp::game
