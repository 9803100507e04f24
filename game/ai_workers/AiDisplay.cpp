#include "game/ai_workers/AiDisplay.h"

#include <glm/geometric.hpp>

#include "engine/anim/Animator.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/core/Engine.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Collider.h"
#include "game/balls/BallDisplay.h"
#include "game/balls/Carrier.h"
#include "game/balls/StackSlots.h"
#include "game/game_flow/GameManager.h"
#include "game/platforms/BallThrowerDisplay.h"
#include "game/platforms/PlatformDisplay.h"
#include "game/platforms/PlatformTriggerSystem.h"

namespace sp::game {

namespace {

bool Running() {
    return GameManager::instance && GameManager::instance->isGameRunning;
}

void Show(const Ref<SceneObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

}  // namespace

void AiDisplay::OnCreate() {
    _animator = gameObject()->GetComponent<Animator>();
    _navmesh = gameObject()->GetComponent<NavAgent>();
    DefineOperation("TriggedBallThrower", [this] { TriggedBallThrower(); });
}

void AiDisplay::Start() {
    // Looks: one hair variant, worn on the head whatever pose the rig takes.
    Transform* head = nullptr;
    if (auto* rig = gameObject()->GetComponent<HumanoidRig>()) head = rig->Bone(HumanoidBone::Head);
    for (const auto& hair : hairList) {
        if (!hair) continue;
        if (head) hair->transform.SetParent(head, false);
        hair->SetActive(false);
    }
    if (!hairList.empty()) {
        const auto pick = static_cast<size_t>(random().Below(static_cast<int>(hairList.size())));
        Show(hairList[pick], true);
    }
    StartRoutine(AIMovement());
}

// ---- Pickup ----

void AiDisplay::OnTriggerEnter(Collider& other) {
    SceneObject* o = other.gameObject();
    if (!o->CompareTag("Basketball")) return;
    if (auto* ball = o->GetComponent<BallDisplay>()) ball->CollectEffect(Carrier::Worker(*this));
}

int AiDisplay::CarriedCount() const {
    return ShownSlotCount(ballPositionList);
}

SceneObject* AiDisplay::HighestShownSlot() const {
    return game::HighestShownSlot(ballPositionList, false);
}

// ---- Poses ----

void AiDisplay::BatPose(bool shootPose) {
    if (ai != SportKind::Baseball || !baseBallBat) return;
    Transform& bat = baseBallBat->transform;
    if (shootPose && baseBallBatShootPos) {
        bat.SetLocalRotation(baseBallBatShootPos->transform.LocalRotation());
        bat.SetPosition(baseBallBatShootPos->transform.Position());
    } else if (!shootPose && baseBallBatStartPos) {
        bat.SetLocalRotation(baseBallBatStartPos->transform.LocalRotation());
        bat.SetLocalPosition(baseBallBatStartPos->transform.LocalPosition());
    }
}

void AiDisplay::Idle() {
    if (idle) return;
    BatPose(true);
    idle = true;
    run = false;
    if (_animator) _animator->SetTrigger("Idle");
}

void AiDisplay::Sit() {
    if (idle) return;
    idle = true;
    run = false;
    if (_animator) _animator->SetTrigger("Sit");
}

void AiDisplay::TakeSeat(PlatformTriggerSystem& center, int number, bool paidFor) {
    _platform = center._platform;
    aiNumber = number;
    center.aiList.push_back(this);
    if (paidFor) hired = true;
    gameObject()->SetActive(true);
    // The latch is cleared so that the seated pose fires whatever pose came before.
    idle = false;
    Sit();
}

void AiDisplay::StartWork() {
    hired = true;
    StartRoutine(AIMovement());
}

void AiDisplay::Run() {
    if (run) return;
    BatPose(false);
    idle = false;
    run = true;
    if (_animator) _animator->SetTrigger("Run");
}

void AiDisplay::Shoot() {
    // Only from the idle pose: a running worker does not swing.
    if (!idle) return;
    BatPose(true);
    idle = false;
    run = false;
    if (_animator) _animator->SetTrigger("Shoot");
}

// ---- Walking ----

void AiDisplay::EnableAgent() {
    if (_navmesh && !_navmesh->enabled()) _navmesh->SetEnabled(true);
}

void AiDisplay::DisableAgent() {
    if (_navmesh && _navmesh->enabled()) _navmesh->SetEnabled(false);
}

void AiDisplay::WalkTo(const SceneObject& point) {
    if (!_navmesh || !_navmesh->enabled()) return;
    // Asked every physics step: replan only when the goal moved, so standing crowds stay cheap.
    const glm::vec3 goal = point.transform.Position();
    if (_navmesh->hasPath() && glm::distance(goal, walkGoal_) < kReplanDistance) return;
    if (_navmesh->SetDestination(goal)) walkGoal_ = goal;
}

bool AiDisplay::Within(const SceneObject& point, float distance) const {
    return glm::distance(transform().Position(), point.transform.Position()) <= distance;
}

// ---- Work loop ----

Routine AiDisplay::AIMovement() {
    // Seated until hired; hiring starts a fresh loop.
    if (!hired) co_return;
    while (!Running() || aiNumber == 0) co_await NextFixedStep();
    co_await Seconds(static_cast<float>(aiNumber));

    shootPoint = nullptr;
    if (_platform && _platform->shootPositionsForAi) {
        Transform* spot = _platform->shootPositionsForAi->transform.GetChild(aiNumber - 1);
        if (spot) shootPoint = spot->gameObject();
    }
    EnableAgent();

    while (true) {
        // Gate: a stopped game ends the loop for good; the shooting routine owns the worker meanwhile.
        if (!Running()) co_return;
        if (waitInput) {
            co_await NextFixedStep();
            continue;
        }
        const int carried = CarriedCount();
        // A baseball worker that could not hand everything in goes back with the rest.
        if (carried == 0) handingIn_ = false;
        const bool full = carried == maxBallStackCount;

        if (ai == SportKind::Baseball && (full || handingIn_)) {
            // To the machine, hand in what it takes, then bat each of those.
            handingIn_ = true;
            BallThrowerDisplay* machine = _platform ? _platform->_ballThrower.get() : nullptr;
            SceneObject* stackPoint = machine ? machine->ballStackPoint.get() : nullptr;
            if (!stackPoint) {
                Idle();
            } else {
                EnableAgent();
                Run();
                WalkTo(*stackPoint);
                if (Within(*stackPoint, kReachDistance)) {
                    Idle();
                    HandOver();
                    co_await Seconds(kHandOverSeconds);
                    Routine batting = BaseBallThrowMovement();
                    co_await std::move(batting);
                }
            }
        } else if (full) {
            // To the spot; the shooting routine covers the last stretch.
            if (!shootPoint) {
                Idle();
            } else {
                EnableAgent();
                Run();
                WalkTo(*shootPoint);
                if (Within(*shootPoint, kReachDistance)) StartRoutine(ThrowStarter());
            }
        } else {
            // Set off only once enough balls wait for this worker and those before it.
            int listed = 0;
            PlatformTriggerSystem* spawner = _platform ? _platform->ballSpawnCenter.get() : nullptr;
            if (spawner)
                for (const auto& ball : spawner->myBallList) listed += ball && ball->activeSelf();
            const float threshold = static_cast<float>(aiNumber * maxBallStackCount) * kSetOffShare;
            if (static_cast<float>(listed) >= threshold && carried == 0) {
                target = nullptr;
                for (const auto& ball : spawner->myBallList) {
                    if (!ball || !ball->activeSelf()) continue;
                    auto* display = ball->GetComponent<BallDisplay>();
                    if (display && display->collected) continue;
                    target = ball;
                    break;
                }
                if (target) {
                    EnableAgent();
                    Run();
                    WalkTo(*target);
                } else {
                    Idle();
                }
            } else if (_navmesh && _navmesh->enabled()) {
                // Holding some but not all: stand still and let the spawner fill the stack.
                DisableAgent();
                Idle();
                co_await Seconds(kStandStillSeconds);
            }
        }
        co_await NextFixedStep();
    }
}

// ---- Shooting ----

void AiDisplay::FinishShooting() {
    ikOn = false;
    Show(footballShootPos, false);
    waitInput = false;
}

Routine AiDisplay::ThrowStarter() {
    // One shooting routine at a time, and only with something to shoot.
    if (waitInput || CarriedCount() == 0 || !shootPoint) co_return;
    waitInput = true;
    DisableAgent();
    co_await Until(tweens().Move(transform(), shootPoint->transform.Position(), kStepOntoSpotSeconds));

    // Face the target on the level.
    if (_platform && _platform->targetPoint) {
        const glm::vec3 aim = _platform->targetPoint->transform.Position();
        transform().LookAt({aim.x, transform().Position().y, aim.z});
    }
    Idle();

    while (true) {
        // Pick the top ball; the shot starts a physics step later.
        targetBall = HighestShownSlot();
        const bool picked = static_cast<bool>(targetBall);
        co_await NextFixedStep();
        if (!picked) break;
        if (!targetBall) {
            // The slot went meanwhile: stand down and hand the worker back to its loop.
            target = nullptr;
            Idle();
            co_await Seconds(kVanishedSlotSeconds);
            waitInput = ikOn = false;
            DisableAgent();
            Show(footballShootPos, false);
            Show(basketShootPos, false);
            co_return;
        }
        run = false;
        switch (ai) {
            case SportKind::Football:
            case SportKind::Golf: {
                const bool golf = ai == SportKind::Golf;
                targetBall->SetActive(false);
                Show(footballShootPos, true);
                Shoot();
                co_await Seconds(golf ? kGolfWindUpSeconds : kKickWindUpSeconds);
                ThrowBall();
                co_await Seconds(golf ? kGolfFollowSeconds : kKickFollowSeconds);
                idle = true;  // re-arms the shoot latch for the next ball
                break;
            }
            case SportKind::Basketball:
                ikOn = true;
                targetBall->SetActive(false);
                Show(basketShootPos, true);
                co_await Seconds(kThrowWindUpSeconds);
                ThrowBall();
                ikOn = false;
                break;
            case SportKind::Baseball:
                targetBall = nullptr;  // baseballs go to the machine, never from here
                break;
        }
        if (ai == SportKind::Baseball) break;
        co_await Seconds(shootDelay);
    }
    FinishShooting();
}

void AiDisplay::ThrowBall() {
    if (!targetBall) return;
    SceneObject* ballObject = BallOfPickedSlot(*targetBall);
    if (!ballObject) return;
    auto* ball = ballObject->GetComponent<BallDisplay>();
    ballObject->transform.SetLocalPosition(glm::vec3(0));

    // The first football or golf shot leaves from the display ball and picks the target for good.
    if (!shootTarget && _platform && _platform->targetPoint) {
        if (ai == SportKind::Football) {
            if (footballShootPos) ballObject->transform.SetPosition(footballShootPos->transform.Position());
            Show(footballShootPos, false);
            const Transform& goal = _platform->targetPoint->transform;
            const glm::vec3 here = transform().Position();
            float best = 0;
            for (int i = 0; i < goal.ChildCount(); ++i) {
                SceneObject* point = goal.GetChild(i)->gameObject();
                const float d = glm::distance(point->transform.Position(), here);
                if (!shootTarget || d < best) {
                    shootTarget = point;
                    best = d;
                }
            }
            if (shootTarget) transform().LookAt(shootTarget->transform.Position());
        } else if (ai == SportKind::Golf) {
            if (footballShootPos) ballObject->transform.SetPosition(footballShootPos->transform.Position());
            Show(footballShootPos, false);
            shootTarget = _platform->targetPoint;
            transform().LookAt(shootTarget->transform.Position());
        }
    }
    Show(footballShootPos, false);
    ballObject->SetActive(true);  // shows once the flight detaches it from the hidden slot
    if (ai == SportKind::Basketball) {
        if (basketShootPos) ballObject->transform.SetPosition(basketShootPos->transform.Position());
        Show(basketShootPos, false);
    }

    if (ball) {
        if (shootTarget) {
            transform().LookAt(shootTarget->transform.Position());
            StartRoutine(ball->Fly(_platform, shootTarget));
        } else {
            StartRoutine(ball->Fly(_platform, nullptr));
        }
    }
    targetBall->SetActive(false);
    targetBall = nullptr;
}

// ---- Batting ----

void AiDisplay::HandOver() {
    // Only as many as the machine has room for; the rest stay carried for the next trip.
    BallThrowerDisplay* machine = _platform ? _platform->_ballThrower.get() : nullptr;
    handedIn_ = 0;
    if (!machine) return;
    const int carried = CarriedCount();
    for (int i = 0; i < carried && machine->HasEmptySlot(); ++i) {
        targetBall = HighestShownSlot();
        if (!targetBall) break;
        if (targetBall->transform.ChildCount() > 0 &&
            machine->TakeBall(*targetBall->transform.GetChild(0)->gameObject()))
            ++handedIn_;
        targetBall->SetActive(false);
    }
    targetBall = nullptr;
}

Routine AiDisplay::BaseBallThrowMovement() {
    EnableAgent();
    while (shootPoint && !Within(*shootPoint, kReachDistance)) {
        Run();
        WalkTo(*shootPoint);
        co_await NextFixedStep();
    }
    Idle();
    co_await Seconds(static_cast<float>(aiNumber) * kBatTurnSeconds);
    // One swing per ball handed in; a machine already full when the worker came still gets one.
    BallThrowerDisplay* machine = _platform ? _platform->_ballThrower.get() : nullptr;
    int swings = handedIn_;
    if (swings == 0 && machine && machine->HasFilledSlot()) swings = 1;
    for (int i = 0; i < swings; ++i) {
        Shoot();
        co_await Seconds(kSwingSeconds);
        Idle();
    }
}

void AiDisplay::TriggedBallThrower() {
    BallThrowerDisplay* machine = _platform ? _platform->_ballThrower.get() : nullptr;
    if (!machine || !machine->HasFilledSlot()) {
        Idle();
        return;
    }
    machine->ThrowBall(ballThrowPositionForBaseBall);
}

// ---- IK ----

void AiDisplay::OnAnimatorIK(int) {
    if (!_animator || ai == SportKind::Football) return;
    const float weight = ikOn ? 1.0f : 0.0f;
    _animator->SetIKPositionWeight(IKGoal::LeftHand, weight);
    _animator->SetIKPositionWeight(IKGoal::RightHand, weight);
    if (!ikOn) return;
    if (lefthandPos) _animator->SetIKPosition(IKGoal::LeftHand, lefthandPos->transform.Position());
    if (righthandPos) _animator->SetIKPosition(IKGoal::RightHand, righthandPos->transform.Position());
}

}  // namespace sp::game
