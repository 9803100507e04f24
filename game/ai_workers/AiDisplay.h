// A hired hand of one area: seated at the upgrade center until hired, then it
// walks to the spawner, fills its own stack, walks to its spot and shoots (or, on
// baseball, hands its balls to the pitching machine and bats them), for as long
// as the game runs. Every ball it lands earns the player a trophy.
#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "game/platforms/SeatedWorker.h"
#include "game/sports/SportKind.h"

namespace sp {
class Animator;
class NavAgent;
}  // namespace sp

namespace sp::game {

class PlatformDisplay;

// The stack is the BallCarrier's: more slots than maxBallStackCount, which is at least 1.
// Being hired is the SeatedWorker's.
class AiDisplay : public SeatedWorker {
public:
    // Fixed by the game's rules.
    static constexpr float kReachDistance = 1.5f;       // units from a spot that count as arrived
    static constexpr float kStandStillSeconds = 0.15f;  // after stopping, before the next look
    static constexpr float kStepOntoSpotSeconds = 0.5f;
    static constexpr float kVanishedSlotSeconds = 0.5f;  // pause after a picked slot vanished
    static constexpr float kHandOverSeconds = 2.0f;      // after handing in, before batting
    static constexpr float kBatTurnSeconds = 0.5f;       // per worker number, before the swing
    static constexpr float kSwingSeconds = 2.0f;         // the swing, before the loop resumes
    static constexpr float kKickWindUpSeconds = 0.35f;   // football: "Shoot" to launch
    static constexpr float kKickFollowSeconds = 0.2f;    // football: launch to re-arm
    static constexpr float kGolfWindUpSeconds = 0.8f;    // golf: "Shoot" to launch
    static constexpr float kGolfFollowSeconds = 0.5f;    // golf: launch to re-arm
    static constexpr float kThrowWindUpSeconds = 0.3f;   // basketball: hands on the ball before launch
    static constexpr float kSetOffShare = 0.5f;      // of the area's workers' stacks listed at the spawner
    static constexpr float kReplanDistance = 0.05f;  // units a walk goal moves before the path is replanned

    SportKind ai = SportKind::Basketball;
    Ref<SceneObject> baseBallBat;          // baseball: the bat in the hands
    Ref<SceneObject> baseBallBatStartPos;  // bat pose while running (local rotation and position)
    Ref<SceneObject>
        baseBallBatShootPos;  // bat pose while idle and swinging (local rotation, world position)
    Ref<Animator> _animator;
    Ref<NavAgent> _navmesh;                         // off while the worker stands or shoots
    Ref<SceneObject> ballThrowPositionForBaseBall;  // where the machine pitches to
    Ref<PlatformDisplay> _platform;                 // set by the upgrade center
    std::vector<Ref<SceneObject>> hairList;         // variants; one is shown
    int aiNumber = 0;                               // 1-based within the area, in seat order; 0 never works
    bool waitInput = false;                         // the shooting routine owns the worker
    Ref<SceneObject> targetBall;                    // the slot being handed in or shot
    float shootDelay = 0;                           // seconds after each shot, >= 0
    bool idle = false;                              // latch: the idle or seated pose shows
    bool run = false;                               // latch: the run pose shows
    Ref<SceneObject> shootPoint;                    // the worker's own shooting or batting spot
    Ref<SceneObject> target;                        // the spawner ball walked to
    Ref<SceneObject> footballShootPos;              // ball at the foot or club before a football or golf shot
    Ref<SceneObject> basketShootPos;                // ball between the hands before a basketball shot
    Ref<SceneObject> shootTarget;  // football and golf: chosen at the first shot, kept for good
    bool ikOn = false;
    Ref<SceneObject> lefthandPos, righthandPos;  // hand goals while ikOn

    void OnCreate() override;
    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnAnimatorIK(int layer) override;

    void Sit();
    void TakeSeat(PlatformTriggerSystem& center, int number, bool paidFor) override;
    void StartWork() override;
    // The work loop; ends at once unless hired.
    Routine AIMovement();
    // Launches the ball of targetBall.
    void ThrowBall();
    // Bound to the swing animation's event.
    void TriggedBallThrower();

    // Stack reads, also used by the automation. Heights are world Y; ties go to list order.
    int CarriedCount() const;
    SceneObject* HighestShownSlot() const;
    // Baseball: balls handed in at the last hand-over, each batted once.
    int handedIn() const { return handedIn_; }

private:
    void Idle();
    void Run();
    void Shoot();
    void BatPose(bool shootPose);
    void EnableAgent();
    void DisableAgent();
    void WalkTo(const SceneObject& point);
    bool Within(const SceneObject& point, float distance) const;
    Routine ThrowStarter();
    Routine BaseBallThrowMovement();
    void HandOver();
    void FinishShooting();

    int handedIn_ = 0;        // baseball: balls handed in at the last hand-over, one swing each
    bool handingIn_ = false;  // baseball: on the way to the machine until the stack is empty
    glm::vec3 walkGoal_{0};   // the point the agent was last sent to
};

}  // namespace sp::game
