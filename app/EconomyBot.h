// A headless player for measuring the game's pacing: it looks at the game as
// the state dump does and acts only through the pointer, at a person's speed
// (0.2 to 0.3 s to react between two actions, a finger that travels, course
// corrections while it runs).
//
// Its loop, on the newest area: fill the stack at the spawner, shoot it (or hand
// it to the pitching machine and bat), trade the trophies at the shop, pick up
// the piles, and buy. Buying: the next area is the goal and is bought as soon as
// the wallet covers what it still costs. An upgrade of the area it plays (a
// worker, one more ball of capacity, a shorter spawn delay) is bought only when
// it brings the next area sooner: when its price divided by the income it adds
// is shorter than the time the next area still needs at the present income. Of
// those it can afford, the one that brings the area soonest.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Random.h"
#include "engine/core/Ref.h"

namespace sp {

class Engine;
class SceneObject;
class UiButton;

namespace game {
class PlatformDisplay;
class PlayerDisplay;
}  // namespace game

class EconomyBot {
public:
    // Human pace, in seconds and pixels.
    static constexpr float kReactMin = 0.2f, kReactMax = 0.3f;  // before each action, and between corrections
    static constexpr float kTapHoldMin = 0.07f, kTapHoldMax = 0.12f;  // a tap's press
    static constexpr float kFingerSpeed = 900;                        // px/s the finger travels
    static constexpr float kDragLength = 90;  // px from the press point to the steering finger
    // World units.
    static constexpr float kArriveRadius = 0.45f;  // from a station's centre
    static constexpr float kPickRadius = 0.3f;     // from a ball or a money pile
    static constexpr float kInsideHalf =
        1.8f;  // within this of a station's centre, along X and Z, is inside it
    static constexpr float kDetourRadius = 2.4f;  // stations not wanted are passed at least this far off
    // Baseball: seconds of batting the bot allows each ball it handed in.
    static constexpr float kPitchSeconds = 3.0f;
    // Seconds without a change of wallet, trophies, stack or machine after which a wait is given up.
    static constexpr double kStuckSeconds = 20;
    // Trophies (the workers bring them too) at which the bot goes to the shop even in the middle of a trip.
    static constexpr int kTradeAtTrophies = 10;

    EconomyBot(Engine& engine, uint32_t seed, float dt);

    // Before each frame: looks at the game and moves the pointer.
    void Act();
    // Seconds of the run when the first tap on the start screen went down; empty before it.
    std::optional<double> firstTap() const { return firstTap_; }
    // Seconds since the bot's first frame.
    double clock() const { return clock_; }

    // Why a purchase was chosen, for the report: the upgrade kinds by name.
    enum class Upgrade { None, Hire, Stack, Delay };
    static std::string_view UpgradeName(Upgrade u);

private:
    // What a decision needs to know of an area, read from the game.
    struct Area {
        game::PlatformDisplay* record = nullptr;
        glm::vec2 spawner{}, zone{}, shop{}, upgrade{}, buy{}, thrower{}, batting{};
        bool hasThrower = false, buyOpen = false;
        int loaded = 0;  // balls waiting in the pitching machine
        int slots = 0;   // balls it holds at most
    };

    // Deciding.
    void Decide();
    Upgrade BestUpgrade() const;
    float AreaIncome(const Area& area, bool played, int extraCapacity, int extraWorkers,
                     float delay) const;                 // $/s
    float Income(const std::vector<Area>& areas) const;  // $/s, all areas

    // Acting.
    void Walk(glm::vec2 target, float radius, Ref<SceneObject> until = {});
    void EnterStation(glm::vec2 station, glm::vec2 outwards);
    void Steer();
    void TapButton(const UiButton& button);
    void Wait() { busyUntil_ = clock_ + ReactSeconds(); }
    bool Arrived() const;
    void EndLeg();
    std::optional<glm::vec2> Detour(glm::vec2 from, glm::vec2 to) const;

    // Reading the game.
    std::vector<Area> Areas() const;
    const Area* PlayedArea(const std::vector<Area>& areas) const;
    const Area* ShootingArea(const std::vector<Area>& areas) const;
    game::PlayerDisplay* Player() const;
    glm::vec2 PlayerAt() const;
    UiButton* LiveButton(std::string_view binding) const;
    bool PanelOpen() const;
    Ref<SceneObject> NearestBall(const Area& area, bool& coming) const;
    Ref<SceneObject> NearestPile(const Area& area) const;
    int FreePiles(const Area& area) const;
    bool Inside(glm::vec2 station) const;
    glm::vec2 ScreenDirection(glm::vec2 worldDirection) const;
    glm::vec2 PressPoint();
    float ReactSeconds() { return random_.Range(kReactMin, kReactMax); }

    Engine& engine_;
    Random random_;
    float dt_;
    double clock_ = 0;  // seconds since the bot's first frame
    std::optional<double> firstTap_;

    // The pointer.
    bool pressed_ = false;
    bool tapping_ = false;  // a tap's press is held
    glm::vec2 anchor_{}, finger_{}, fingerGoal_{};
    double busyUntil_ = 0;       // no new action before this
    double nextCorrection_ = 0;  // when the running finger is aimed again

    // The leg under way.
    bool walking_ = false;
    glm::vec2 target_{};
    glm::vec2 finalTarget_{};  // where a detour leads on to
    float finalRadius_ = kArriveRadius;
    bool detouring_ = false;
    float radius_ = kArriveRadius;
    Ref<SceneObject> until_;  // a ball or pile: the leg ends once it is taken
    double legEnds_ = 0;      // a leg far longer than its distance needs is given up

    // Trips, for the income estimate: from one set-off to shoot to the next.
    bool tradeDue_ = false;
    bool tradedThisTrip_ = false;  // one extra trade a trip for the trophies workers bring
    struct Progress {
        int money = 0, trophies = 0, carried = 0, loaded = 0;
        bool operator==(const Progress&) const = default;
    };
    Progress lastProgress_;
    double lastChange_ = 0;
    int handedIn_ = 0;         // balls on their way into the pitching machine
    double battingUntil_ = 0;  // the bot stops waiting for pitches then  // one extra trade a trip for
                               // trophies the workers bring
    double lastSetOff_ = -1;
    float tripSeconds_ = 14;  // running estimate
};

}  // namespace sp
