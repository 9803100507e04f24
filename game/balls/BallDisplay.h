// One ball of any sport, from its spawn slot through a carrier's stack and its
// flight to the target, to the landing that earns a trophy and its retirement.
#pragma once

#include "engine/core/Script.h"
#include "game/balls/Carrier.h"
#include "game/sports/SportKind.h"

namespace sp {
class MeshRenderer;
class Rigidbody;
class SphereCollider;
struct Template;
}  // namespace sp

namespace sp::game {

class AreaRecord;
class BallCarrier;
class BallSource;

// Where a live ball is on its road; retired balls are gone.
enum class BallStage { Sliding, Parked, Carried, Flying, Landed };

class BallDisplay : public Script {
public:
    // Fixed by the game's rules: how big a carried ball shows and how each flight goes.
    static constexpr float kStackSlotScale = 0.35f;        // player slot scale for every sport but baseball
    static constexpr float kSpawnerBaseballScale = 0.85f;  // a baseball parked at its spawner
    static constexpr float kBasketJumpPower = 2.2f;        // units of arc height
    static constexpr float kBasketFlightSeconds = 0.75f;
    static constexpr float kFootballFlightSeconds = 0.3f;
    static constexpr float kBaseballToBatSeconds = 0.625f;
    static constexpr float kBaseballToTargetSeconds = 0.5f;
    static constexpr float kGolfRollSeconds = 0.5f;

    SportKind ball = SportKind::Basketball;
    bool collected = false;                    // taken or in flight; every deactivation clears it
    Ref<BallCarrier> _player;                  // the player: its stack, and its trophy when the ball lands
    Ref<BallSource> _myPlatform;               // the spawner that produced the ball
    Ref<Rigidbody> _rigidBody;                 // kinematic in flight, dynamic once landed
    bool spawnerBall = false;                  // parked in a spawn slot and listed there
    Ref<MeshRenderer> myMesh;                  // the shown model of the ball's sport
    bool playerBall = false;                   // the player took it, so its flight makes the shoot sound
    const Template* sourceTemplate = nullptr;  // what the ball was made from, for copies of it

    void OnCreate() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

    BallStage Stage() const;

    // A new ball like this one, taken by the same carrier; null when the ball has no template.
    BallDisplay* Copy() const;

    // A carrier touched the ball; the ball decides whether it is taken.
    void CollectEffect(Carrier carrier);
    // The flight, run as a routine of the sender; its first step detaches the ball.
    // `targetShootPos` is the end of a football or golf flight and may be absent for basketball.
    Routine Fly(Ref<AreaRecord> platform, Ref<SceneObject> targetShootPos);

private:
    void ChangeLayer();
    // One leg of a flight to `end`: linear, a single jump when `jumpPower` is above 0.
    Tween Leg(const SceneObject& end, float seconds, float jumpPower);
    void BeforeShoot();
    void AfterShoot();
    Routine WaitClose(float minDelay, float maxDelay);
    void Retire();
    SphereCollider* LandingCollider() const;
};

}  // namespace sp::game
