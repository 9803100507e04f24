// The player character: floating-joystick steering with a speed ramp, the run
// and idle animations, the counters and their labels, the ball stack and its
// capacity rule (the column's look is StackColumn's), shooting in a shooting
// zone, money pickup with a label pulse and the coin's flight to the wallet,
// and the right hand's IK goal.
#pragma once

#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "game/game_flow/SpawnedPlayer.h"
#include "game/platforms/StationVisitor.h"
#include "game/sports/SportKind.h"

namespace sp {
class Animator;
class Rigidbody;
class WorldLabel;
}  // namespace sp

namespace sp::game {

class AnimatorDisplay;
class BallThrowerDisplay;
class PlatformDisplay;

// What a shooting loop holds. Ending the loop and leaving the zone clear it together.
struct ShootingState {
    bool inArea = false;        // a shooting loop is running
    bool shooting = false;      // a body shot or a bat swing is under way: holds back Run and Idle
    bool ikOn = false;          // the right hand follows righthandPos (the basketball throw)
    bool ikOnFootBall = false;  // the right foot follows footPos; only the player template sets it
};

// The stack is the BallCarrier's; the counters, the capacities and the panel's hold are the
// StationVisitor's.
class PlayerDisplay : public StationVisitor, public SpawnedPlayer {
public:
    static constexpr float kRampStep = 0.05f;        // share of the way to full speed per held frame
    static constexpr float kLabelPulseScale = 1.2f;  // money and trophy labels grow by this and back
    static constexpr float kLabelPulseSeconds = 0.2f;
    static constexpr float kFillerScale = 0.5f;            // a repaired slot's copy of the model ball
    static constexpr float kGolfWindUpSeconds = 0.4f;      // club swing before the ball leaves
    static constexpr float kGolfFollowSeconds = 0.5f;      // after the swing, before the next selection
    static constexpr float kKickWindUpSeconds = 0.3f;      // run-up before the ball leaves the foot
    static constexpr float kHandMoveSeconds = 0.2f;        // each of the two hand moves of a throw
    static constexpr float kThrowAllowanceSeconds = 0.6f;  // taken off shootDelay after a throw
    static constexpr float kHandOverStartSeconds = 0.25f;  // in the hand-over zone before balls move
    static constexpr float kSwingLeadSeconds = 0.1f;       // from the swing to the machine's pitch
    static constexpr float kPitchFollowSeconds = 1.0f;     // after a pitch, before the next swing
    static constexpr float kBatGrowSeconds = 0.5f;         // the bat grows from nothing to kBatScale
    static constexpr float kBatScale = 0.5f;

    // Movement.
    float movementSpeed = 0;  // units per second at full ramp
    Ref<Animator> _animator;
    Ref<Rigidbody> _rigidbody;  // never moved: movement goes straight to the transform
    float sensitivity = 0.01f;  // drag scale; changes neither direction nor speed unless 0

    // Shooting (filled in by the stack, shooting and batting code).
    Ref<PlatformDisplay> _platform;  // area whose zone the player shoots in
    Ref<SceneObject> ballPosForFootball;
    Ref<SceneObject> righthandPos;  // right-hand IK target, tweened between hand01 and hand02
    Ref<SceneObject> trophyParent;  // floating trophy counter; follows the player as a root object
    glm::vec3 trophyParentFollowOffset{0};

    Ref<SceneObject> tutorialArrowFinder;  // stands on the player and points at tutorialTarget
    Ref<SceneObject> tutorialTarget;
    Ref<AnimatorDisplay> _animatorDisplay;

    Ref<SceneObject> baseBallBat;
    Ref<SceneObject> baseBallShootPoint;
    float shootDelay = 0;  // seconds between two shots
    Ref<SceneObject> ballHandPos;
    Ref<SceneObject> footPos;  // right-foot IK target
    ShootingState shot;
    Ref<SceneObject> hand01;
    Ref<SceneObject> hand02;
    Ref<SceneObject> ballPosForGolf;
    Ref<SceneObject> golfStick;
    int moneyIncreaseValue = 0;  // coins per money pile
    Ref<WorldLabel> trophyText;  // the label in the floating trophy holder

    void OnCreate() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void OnAnimatorIK(int layer) override;

    // What a ball, a station and the level manager ask of the player.
    bool Takes(SportKind sport) const override;
    void Took(SportKind sport) override;
    void EarnTrophy() override;
    void Spawned() override;
    void ResetInput() override { waitInput = false; }
    void WriteText() override;
    void FingerUp() override { Idle(); }

    void Run();
    // The label pulse, run as a routine of the player.
    Routine ShakeEffect(Ref<SceneObject> label);
    // Launches the ball of the slot chosen last (also reached by animation events).
    void LaunchTargetBall();
    // Starts one bat swing ("Baseball") unless one is under way.
    void ShootForBaseball();

    // Stack reads, also used by the automation. Heights are world Y; ties go to list order.
    int ShownSlotCount() const;
    SceneObject* HighestLoadedSlot() const;

    // Read by the automation.
    bool IsRunAnimationOn() const { return run; }
    bool IsInThrower() const { return inThrower; }
    bool IsBatting() const { return inBallShootArea; }
    float SpeedRamp() const { return speedStabilazier; }

private:
    void Idle();
    void FingerDown();
    void FingerDrag();
    void CollectMoney(SceneObject& pile);
    Routine SendShoot(Ref<SceneObject> zone);
    void ExitShoot();
    void StopShooting();
    void AimAtNearestGoalPoint();
    void BallIndexChecker();
    void EmptyBallFiller();
    void HideShotProps();
    Routine GiveBall(Ref<SceneObject> other);
    Routine TakeBallFromBallThrower(Ref<BallThrowerDisplay> thrower);
    BallThrowerDisplay* ThrowerOf(const SceneObject& zone);
    void HideBat();

    glm::vec2 firstMousePosition{0};  // pointer at the press, pixels
    glm::vec2 lastMousePosition{0};
    glm::vec2 deltaMousePosition{0};
    glm::vec2 movementVector{0};           // unit drag direction, zero for no drag
    float speedStabilazier = 0;            // speed ramp 0..1
    bool run = false;                      // "Run" fired and not yet ended
    bool inBallShootArea = false;          // standing in a batting zone
    bool inThrower = false;                // standing in a hand-over zone
    bool effect = false;                   // a label pulse is running
    bool warnedNoThrower = false;          // a zone without its pitching machine was reported
    Ref<SceneObject> targetBall;           // the slot chosen by the last selection
    Ref<SceneObject> footballShootTarget;  // the aim point of the current kick
};

}  // namespace sp::game
