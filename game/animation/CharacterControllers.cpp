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

}  // namespace

std::shared_ptr<const AnimatorController> CharacterControllers::Player() {
    static const std::shared_ptr<const AnimatorController> kPlayer = MakePlayer();
    return kPlayer;
}

const ControllerLibrary& CharacterControllers::Library() {
    static const ControllerLibrary kLibrary = [] {
        ControllerLibrary library;
        library.Add("player", Player());
        return library;
    }();
    return kLibrary;
}

}  // namespace sp::game
