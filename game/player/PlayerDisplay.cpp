#include "game/player/PlayerDisplay.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/services/Haptics.h"
#include "engine/ui/UiText.h"
#include "engine/ui/WorldLabel.h"
#include "game/balls/BallDisplay.h"
#include "game/balls/Carrier.h"
#include "game/game_flow/CanvasManager.h"
#include "game/game_flow/Counters.h"
#include "game/game_flow/GameManager.h"
#include "game/game_flow/LevelManager.h"
#include "game/game_flow/SaveKeys.h"
#include "game/platforms/BallThrowerDisplay.h"
#include "game/platforms/PlatformDisplay.h"

namespace sp::game {

void PlayerDisplay::OnCreate() {
    _animator = gameObject()->GetComponent<Animator>();
    _rigidbody = gameObject()->GetComponent<Rigidbody>();
    DefineOperation("FingerUp", [this] { FingerUp(); });
}

void PlayerDisplay::Start() {
    trophyCount = engine().store().GetInt(keys::kTrophy);
    myMoney = engine().store().GetInt(keys::kMoney);
    // The followers leave the player's tree to stand on their own but stay part of
    // the world, so a rebuilt world takes them away with the player.
    for (const Ref<SceneObject>& follower : {trophyParent, tutorialArrowFinder}) {
        if (!follower) continue;
        if (LevelManager::instance) LevelManager::instance->currentLevelObjectsList.push_back(follower);
        follower->transform.SetParent(nullptr, true);
    }
    WriteText();
    // The bat is held in the right hand, so it follows the swing: its template pose is the grip there.
    if (auto* rig = gameObject()->GetComponent<HumanoidRig>(); rig && rig->RightHand() && baseBallBat)
        baseBallBat->transform.SetParent(rig->RightHand(), false);
}

void PlayerDisplay::Update() {
    // Gate: nothing moves before the start tap or while the upgrade panel is open.
    if (!GameManager::instance || !GameManager::instance->isGameRunning || waitInput) return;

    // Followers: the tutorial arrow and the floating trophy counter.
    glm::vec3 here = transform().Position();
    if (tutorialArrowFinder && tutorialArrowFinder->activeSelf() && tutorialTarget) {
        tutorialArrowFinder->transform.SetPosition(here);
        tutorialArrowFinder->transform.LookAt(tutorialTarget->transform.Position());
    }
    if (trophyParent) trophyParent->transform.SetPosition(here + trophyParentFollowOffset);

    // Steering, then the developer keys; each is its own test.
    if (input().PointerDown()) FingerDown();
    if (input().PointerHeld()) FingerDrag();
    if (input().PointerUp()) Idle();
    if (input().KeyDown(Key::M)) {
        myMoney = SaturatingAdd(myMoney, 100);
        WriteText();
    }
    if (input().KeyDown(Key::T)) {
        trophyCount = SaturatingAdd(trophyCount, 100);
        WriteText();
    }
}

void PlayerDisplay::FingerDown() {
    firstMousePosition = input().PointerPosition();
}

void PlayerDisplay::FingerDrag() {
    Run();
    // Forward along the facing left by the previous frame, at the ramped speed.
    transform().Translate({0, 0, movementSpeed * deltaTime() * speedStabilazier});
    if (speedStabilazier < 1) speedStabilazier += (1 - speedStabilazier) * kRampStep;

    // Face the drag direction, measured from the press point and turned by the camera's heading.
    lastMousePosition = input().PointerPosition();
    deltaMousePosition = lastMousePosition - firstMousePosition;
    glm::vec2 scaled = deltaMousePosition * sensitivity;
    float length = glm::length(scaled);
    movementVector = length > 0 ? scaled / length : glm::vec2(0);
    float yaw = 0;
    if (Camera* cam = Camera::Main(engine())) yaw = cam->transform().EulerAngles().y;
    glm::vec3 offset(movementVector.x * sensitivity * deltaTime(), 0,
                     movementVector.y * sensitivity * deltaTime());
    offset = glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)) * offset;
    // Turn by the direction itself: a look-at point this close to a player far along the row
    // is lost to float precision.
    if (offset != glm::vec3(0)) transform().SetRotation(glm::quatLookAtLH(glm::normalize(offset), {0, 1, 0}));
}

void PlayerDisplay::Run() {
    if (shooting || run || inBallShootArea) return;
    run = true;
    if (_animator) _animator->SetTrigger("Run");
}

void PlayerDisplay::Idle() {
    if (shooting || !run || inBallShootArea) return;
    run = false;
    speedStabilazier = 0;
    if (_animator) _animator->SetTrigger("Idle");
}

void PlayerDisplay::WriteText() {
    if (CanvasManager* canvas = CanvasManager::instance) {
        if (canvas->moneyText) canvas->moneyText->text = std::to_string(myMoney) + "$";
        if (canvas->trophyText) canvas->trophyText->text = std::to_string(trophyCount);
    }
    if (trophyText) trophyText->text = std::to_string(trophyCount);
    engine().store().SetInt(keys::kMoney, myMoney);
    engine().store().SetInt(keys::kTrophy, trophyCount);
}

void PlayerDisplay::CheckBallType() {
    // Nothing carried: the last capacity stays.
    if (carriedSport) maxBallStackCount = stackCapacity[*carriedSport];
}

void PlayerDisplay::OnTriggerEnter(Collider& other) {
    // Each tag is its own test.
    SceneObject* o = other.gameObject();
    if (o->CompareTag("Basketball")) {
        engine().haptics().Pulse(HapticPulse::Light);
        if (auto* ball = o->GetComponent<BallDisplay>()) ball->CollectEffect(Carrier::Player());
    }
    if (o->CompareTag("SportArea")) {
        engine().haptics().Pulse(HapticPulse::Light);
        StartRoutine(SendShoot(o));
    }
    if (o->CompareTag("Money")) {
        if (LevelManager::instance) StartRoutine(LevelManager::instance->CallSound(Sound::Stack));
        CollectMoney(*o);
    }
    if (o->CompareTag("BallThrower") && ThrowerOf(*o)) {
        inThrower = true;
        engine().haptics().Pulse(HapticPulse::Light);
        StartRoutine(GiveBall(o));
    }
    if (o->CompareTag("CallBall") && !inBallShootArea) {
        if (BallThrowerDisplay* thrower = ThrowerOf(*o)) {
            inBallShootArea = true;
            engine().haptics().Pulse(HapticPulse::Light);
            StartRoutine(TakeBallFromBallThrower(thrower));
        }
    }
}

void PlayerDisplay::OnTriggerExit(Collider& other) {
    // Leaving a zone lets the shot or pitch under way finish; its routine stops at its next test.
    SceneObject* o = other.gameObject();
    if (o->CompareTag("SportArea")) {
        HideShotProps();
        shooting = inArea = ikOn = ikOnFootBall = run = false;
    }
    if (o->CompareTag("BallThrower")) inThrower = shooting = run = inBallShootArea = false;
    if (o->CompareTag("CallBall")) {
        shooting = run = inBallShootArea = false;
        HideBat();
        Run();  // with every flag clear this fires "Run"
    }
}

// ---- Stack ----

int PlayerDisplay::ShownSlotCount() const {
    int shown = 0;
    for (const auto& slot : ballPositionList) shown += slot && slot->activeSelf();
    return shown;
}

SceneObject* PlayerDisplay::HighestLoadedSlot() const {
    SceneObject* best = nullptr;
    for (const auto& slot : ballPositionList) {
        if (!slot || !slot->activeSelf() || slot->transform.ChildCount() == 0) continue;
        if (!best || slot->transform.Position().y > best->transform.Position().y) best = slot.get();
    }
    return best;
}

void PlayerDisplay::BallIndexChecker() {
    if (ShownSlotCount() == 0) carriedSport.reset();
    CheckBallType();
}

void PlayerDisplay::EmptyBallFiller() {
    // The model is the ball of the first shown slot that still holds one.
    BallDisplay* model = nullptr;
    for (const auto& slot : ballPositionList)
        if (slot && slot->activeSelf() && slot->transform.ChildCount() > 0) {
            model = slot->transform.GetChild(0)->gameObject()->GetComponent<BallDisplay>();
            break;
        }
    for (const auto& slot : ballPositionList) {
        if (!slot || !slot->activeSelf() || slot->transform.ChildCount() > 0) continue;
        BallDisplay* copy = model ? model->Copy() : nullptr;
        // With nothing to copy, a slot that shows a ball it no longer holds is hidden instead.
        if (!copy) {
            slot->SetActive(false);
            continue;
        }
        SceneObject* object = copy->gameObject();
        if (LevelManager::instance) LevelManager::instance->currentLevelObjectsList.push_back(object);
        object->transform.SetParent(&slot->transform, false);
        object->transform.SetLocalScale(glm::vec3(kFillerScale));
        object->transform.SetLocalPosition(glm::vec3(0));
        copy->collected = true;
        object->SetActive(false);
    }
}

// ---- Shooting ----

void PlayerDisplay::HideShotProps() {
    for (SceneObject* prop : {ballPosForGolf.get(), ballPosForFootball.get(), golfStick.get()})
        if (prop) prop->SetActive(false);
}

void PlayerDisplay::ExitShoot() {
    HideShotProps();
    inArea = ikOn = ikOnFootBall = shooting = false;
    BallIndexChecker();
}

Routine PlayerDisplay::SendShoot(Ref<SceneObject> zone) {
    // Entry: one loop at a time, and only with something to shoot.
    if (inArea || ShownSlotCount() == 0) co_return;
    inArea = true;
    _platform = zone ? zone->GetComponentInParent<PlatformDisplay>() : nullptr;
    EmptyBallFiller();

    while (true) {
        // Loop test: goes on only while a slot is free and the player has not left.
        if (ShownSlotCount() == static_cast<int>(ballPositionList.size()) || !inArea) {
            BallIndexChecker();
            co_await NextFixedStep();
            co_return;
        }
        targetBall = HighestLoadedSlot();
        if (!targetBall || !_platform) {
            ExitShoot();
            co_return;
        }
        auto* ball = targetBall->transform.GetChild(0)->gameObject()->GetComponent<BallDisplay>();
        const std::optional<SportKind> carried = ball ? std::optional(ball->ball) : std::nullopt;

        switch (_platform->ball) {
            case SportKind::Golf:
                if (golfStick) golfStick->SetActive(true);
                if (carried != SportKind::Golf) {
                    ExitShoot();
                    Idle();
                    co_return;
                }
                if (ballPosForGolf) ballPosForGolf->SetActive(true);
                shooting = true;
                run = false;
                if (_animator) _animator->SetTrigger("Golf");
                co_await Seconds(kGolfWindUpSeconds);
                SendBall();
                if (ballPosForGolf) ballPosForGolf->SetActive(false);
                co_await Seconds(kGolfFollowSeconds);
                break;

            case SportKind::Football: {
                if (carried != SportKind::Football) {
                    ExitShoot();
                    co_return;
                }
                if (ballPosForFootball) ballPosForFootball->SetActive(true);
                shooting = true;
                run = false;
                if (_animator) _animator->SetTrigger("Football");
                // Aim at the nearest point of the goal, turning on the spot only.
                const glm::vec3 here = transform().Position();
                footballShootTarget = nullptr;
                float best = 0;
                for (const auto& point : _platform->targetPointList) {
                    if (!point) continue;
                    float d = glm::distance(point->transform.Position(), here);
                    if (!footballShootTarget || d < best) {
                        footballShootTarget = point;
                        best = d;
                    }
                }
                if (footballShootTarget) {
                    glm::vec3 aim = footballShootTarget->transform.Position();
                    transform().LookAt({aim.x, here.y, aim.z});
                }
                co_await Seconds(kKickWindUpSeconds);
                SendBall();
                if (ballPosForFootball) ballPosForFootball->SetActive(false);
                co_await Seconds(shootDelay - kKickWindUpSeconds);
                break;
            }

            case SportKind::Basketball:
                if (carried != SportKind::Basketball) {
                    ExitShoot();
                    co_return;
                }
                ikOn = true;
                // Two hand poses, each a rotation and a move side by side; the move paces them.
                for (SceneObject* pose : {hand01.get(), hand02.get()}) {
                    if (pose && righthandPos) {
                        Transform& hand = righthandPos->transform;
                        tweens().LocalRotate(hand, pose->transform.LocalRotation(), kHandMoveSeconds);
                        co_await Until(
                            tweens().LocalMove(hand, pose->transform.LocalPosition(), kHandMoveSeconds));
                    }
                    if (pose == hand01.get() && ballHandPos) ballHandPos->SetActive(true);
                }
                SendBall();
                if (ballHandPos) ballHandPos->SetActive(false);
                co_await Seconds(shootDelay - kThrowAllowanceSeconds);
                break;

            case SportKind::Baseball:
                break;  // baseballs go to the pitching machine, never from here
        }
        co_await NextFixedStep();
    }
}

void PlayerDisplay::SendBall() {
    if (!targetBall) return;
    if (targetBall->transform.ChildCount() == 0) {
        targetBall->SetActive(false);
        return;
    }
    SceneObject* ballObject = targetBall->transform.GetChild(0)->gameObject();
    auto* ball = ballObject->GetComponent<BallDisplay>();
    // Launch point and end point by sport; a ball of another sport than the area's ends shooting.
    SceneObject* launch = nullptr;
    Ref<SceneObject> target;
    if (ball && _platform && ball->ball == _platform->ball) {
        const SportKind sport = ball->ball;
        if (sport == SportKind::Basketball) launch = ballHandPos.get();
        if (sport == SportKind::Football) launch = ballPosForFootball.get(), target = footballShootTarget;
        if (sport == SportKind::Golf) launch = ballPosForGolf.get(), target = _platform->targetPoint;
    }
    if (!launch) {
        ExitShoot();
        inArea = false;
        return;
    }
    ballObject->transform.SetPosition(launch->transform.Position());
    ballObject->SetActive(true);
    StartRoutine(ball->SendBall(_platform, target));
    // The flight's first step has detached the ball, so hiding its slot leaves it shown.
    targetBall->SetActive(false);
    targetBall = nullptr;
}

// ---- Baseball: hand-over and batting ----

BallThrowerDisplay* PlayerDisplay::ThrowerOf(const SceneObject& zone) {
    // By the area template contract each zone is the machine or one of its descendants.
    BallThrowerDisplay* thrower = zone.GetComponentInParent<BallThrowerDisplay>();
    if (!thrower && !warnedNoThrower) {
        warnedNoThrower = true;
        log().Warning("The zone '" + zone.name + "' has no pitching machine above it; it does nothing");
    }
    return thrower;
}

Routine PlayerDisplay::GiveBall(Ref<SceneObject> other) {
    co_await Seconds(kHandOverStartSeconds);
    while (true) {
        // The machine is looked up anew each pass: the zone may have gone with its area.
        BallThrowerDisplay* thrower = other ? ThrowerOf(*other) : nullptr;
        if (!inThrower || ShownSlotCount() == 0 || !thrower || !thrower->HasEmptySlot()) break;
        targetBall = HighestLoadedSlot();
        if (!targetBall) {
            // Every shown slot had lost its ball: nothing is carried after all.
            for (const auto& slot : ballPositionList)
                if (slot) slot->SetActive(false);
            inThrower = false;
            break;
        }
        // The slot hides only once the machine has the ball, so a refused ball stays carried.
        if (!thrower->TakeBall(*targetBall->transform.GetChild(0)->gameObject())) break;
        targetBall->SetActive(false);
        co_await NextFixedStep();
    }
    BallIndexChecker();
}

void PlayerDisplay::ShootForBaseball() {
    if (shooting) return;
    shooting = true;
    if (_animator) _animator->SetTrigger("Baseball");
}

Routine PlayerDisplay::TakeBallFromBallThrower(Ref<BallThrowerDisplay> thrower) {
    // The bat grows in only when there is something to hit.
    if (thrower && thrower->HasFilledSlot() && baseBallBat) {
        baseBallBat->transform.SetLocalScale(glm::vec3(0));
        baseBallBat->SetActive(true);
        tweens().Scale(baseBallBat->transform, glm::vec3(kBatScale), kBatGrowSeconds);
    }
    // One swing, then the pitch it meets; a pitch under way finishes even if the player leaves.
    while (inBallShootArea && thrower && thrower->HasFilledSlot()) {
        ShootForBaseball();
        co_await Seconds(kSwingLeadSeconds);
        if (thrower) thrower->ThrowBall(baseBallShootPoint);
        co_await Seconds(kPitchFollowSeconds);
        shooting = false;
    }
    shooting = run = inBallShootArea = false;
    HideBat();
}

void PlayerDisplay::HideBat() {
    if (baseBallBat) baseBallBat->SetActive(false);
}

void PlayerDisplay::CollectMoney(SceneObject& pile) {
    myMoney = SaturatingAdd(myMoney, moneyIncreaseValue);
    if (CanvasManager::instance && CanvasManager::instance->moneyText)
        StartRoutine(ShakeEffect(CanvasManager::instance->moneyText->gameObject()));
    pile.SetActive(false);
    WriteText();
}

Routine PlayerDisplay::ShakeEffect(Ref<SceneObject> label) {
    if (effect || !label) co_return;
    effect = true;
    glm::vec3 start = label->transform.LocalScale();
    co_await Until(tweens().Scale(label->transform, start * kLabelPulseScale, kLabelPulseSeconds));
    if (label) {
        glm::vec3 now = label->transform.LocalScale();
        co_await Until(tweens().Scale(label->transform, now / kLabelPulseScale, kLabelPulseSeconds));
    }
    effect = false;
}

void PlayerDisplay::OnAnimatorIK(int) {
    if (!_animator) return;
    if (ikOn && righthandPos) {
        _animator->SetIKPositionWeight(IKGoal::RightHand, 1);
        _animator->SetIKRotationWeight(IKGoal::RightHand, 1);
        _animator->SetIKPosition(IKGoal::RightHand, righthandPos->transform.Position());
        _animator->SetIKRotation(IKGoal::RightHand, righthandPos->transform.Rotation());
    } else if (ikOnFootBall && footPos) {
        _animator->SetIKPositionWeight(IKGoal::RightFoot, 1);
        _animator->SetIKPosition(IKGoal::RightFoot, footPos->transform.Position());
    } else {
        _animator->SetIKPositionWeight(IKGoal::RightHand, 0);
        _animator->SetIKPositionWeight(IKGoal::RightFoot, 0);
    }
}

}  // namespace sp::game
