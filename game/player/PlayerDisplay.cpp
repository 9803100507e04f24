#include "game/player/PlayerDisplay.h"

#include <cmath>
#include <cstdint>

#include "engine/anim/Animator.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/services/Haptics.h"
#include "engine/store/ProgressBatch.h"
#include "engine/ui/UiText.h"
#include "engine/ui/WorldLabel.h"
#include "game/balls/BallDisplay.h"
#include "game/balls/Carrier.h"
#include "game/balls/StackSlots.h"
#include "game/game_flow/CanvasManager.h"
#include "game/game_flow/Counters.h"
#include "game/game_flow/GameManager.h"
#include "game/game_flow/LevelManager.h"
#include "game/game_flow/MoneyFlightDisplay.h"
#include "game/game_flow/SaveKeys.h"
#include "game/game_flow/SavedValues.h"
#include "game/platforms/BallThrowerDisplay.h"
#include "game/platforms/PlatformDisplay.h"
#include "game/platforms/PlatformTriggerSystem.h"

namespace sp::game {

void PlayerDisplay::OnCreate() {
    _animator = gameObject()->GetComponent<Animator>();
    _rigidbody = gameObject()->GetComponent<Rigidbody>();
    DefineOperation("FingerUp", [this] { FingerUp(); });
}

void PlayerDisplay::Start() {
    trophyCount = LoadIntInRange(engine(), keys::kTrophy, 0, INT32_MAX);
    myMoney = LoadIntInRange(engine(), keys::kMoney, 0, INT32_MAX);
    // The followers leave the player's tree to stand on their own but stay part of
    // the world, so a rebuilt world takes them away with the player.
    for (const Ref<SceneObject>& follower : {trophyParent, tutorialArrowFinder}) {
        if (!follower) continue;
        if (LevelManager::instance) LevelManager::instance->currentLevelObjectsList.push_back(follower);
        follower->transform.SetParent(nullptr, true);
    }
    // Shown and stored at once, so a fresh store holds both counters from the start.
    WriteText();
    SaveCounters();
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
        SaveCounters();
    }
    if (input().KeyDown(Key::T)) {
        trophyCount = SaturatingAdd(trophyCount, 100);
        WriteText();
        SaveCounters();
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
    if (shot.shooting || run || inBallShootArea) return;
    run = true;
    if (_animator) _animator->SetTrigger("Run");
}

void PlayerDisplay::Idle() {
    if (shot.shooting || !run || inBallShootArea) return;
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
}

bool PlayerDisplay::Takes(SportKind sport) const {
    // The stack holds one sport at a time.
    return !carriedSport || *carriedSport == sport;
}

void PlayerDisplay::Took(SportKind sport) {
    carriedSport = sport;
    CheckBallType();
}

void PlayerDisplay::EarnTrophy() {
    trophyCount = SaturatingAdd(trophyCount, 1);
    if (trophyText) StartRoutine(ShakeEffect(trophyText->gameObject()));
    WriteText();
    SaveCounters();
}

void PlayerDisplay::Spawned() {
    if (GameManager::instance) GameManager::instance->player = this;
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
        StopShooting();
        run = false;
    }
    if (o->CompareTag("BallThrower")) inThrower = shot.shooting = run = inBallShootArea = false;
    if (o->CompareTag("CallBall")) {
        shot.shooting = run = inBallShootArea = false;
        HideBat();
        Run();  // with every flag clear this fires "Run"
    }
}

// ---- Stack ----

int PlayerDisplay::ShownSlotCount() const {
    return game::ShownSlotCount(ballPositionList);
}

SceneObject* PlayerDisplay::HighestLoadedSlot() const {
    return HighestShownSlot(ballPositionList, true);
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

namespace {

// The flight's end the sender names: none (a basketball jumps to the area's target by itself),
// the goal's aim point nearest the player (faced before the kick), or the area's target.
enum class Aim { None, NearestGoalPoint, AreaTarget };

// How the player shoots one sport. A body shot fires its animation trigger and winds up for a
// fixed time; the hand throw (no trigger) winds up by moving the IK hand through two poses.
struct ShotStyle {
    Ref<SceneObject> PlayerDisplay::*holdPoint = nullptr;  // shown in the wind-up; the ball leaves it
    Ref<SceneObject> PlayerDisplay::*tool = nullptr;       // shown from the start of each step
    const char* trigger = nullptr;                         // the body shot's animation trigger
    float windUpSeconds = 0;                               // body shot: trigger to launch
    float followSeconds = 0;                               // launch to the next selection ...
    bool followAddsShootDelay = false;                     // ... plus shootDelay
    Aim aim = Aim::None;
    bool idleOnMismatch = false;  // giving up on a ball of another sport also idles
};

// Baseballs are never shot from a zone (they go to the pitching machine): no hold point.
constexpr PerSport<ShotStyle> kShotStyles = [] {
    using P = PlayerDisplay;
    PerSport<ShotStyle> t;
    t[SportKind::Basketball] = {.holdPoint = &P::ballHandPos,
                                .followSeconds = -P::kThrowAllowanceSeconds,
                                .followAddsShootDelay = true};
    t[SportKind::Football] = {.holdPoint = &P::ballPosForFootball,
                              .trigger = "Football",
                              .windUpSeconds = P::kKickWindUpSeconds,
                              .followSeconds = -P::kKickWindUpSeconds,
                              .followAddsShootDelay = true,
                              .aim = Aim::NearestGoalPoint};
    t[SportKind::Golf] = {.holdPoint = &P::ballPosForGolf,
                          .tool = &P::golfStick,
                          .trigger = "Golf",
                          .windUpSeconds = P::kGolfWindUpSeconds,
                          .followSeconds = P::kGolfFollowSeconds,
                          .aim = Aim::AreaTarget,
                          .idleOnMismatch = true};
    return t;
}();

void SetShown(const Ref<SceneObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

}  // namespace

void PlayerDisplay::HideShotProps() {
    for (SceneObject* prop : {ballPosForGolf.get(), ballPosForFootball.get(), golfStick.get()})
        if (prop) prop->SetActive(false);
}

void PlayerDisplay::StopShooting() {
    HideShotProps();
    shot = {};
}

void PlayerDisplay::ExitShoot() {
    StopShooting();
    BallIndexChecker();
}

void PlayerDisplay::AimAtNearestGoalPoint() {
    // Turning on the spot only: the player keeps its own height.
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
}

Routine PlayerDisplay::SendShoot(Ref<SceneObject> zone) {
    // Entry: one loop at a time, and only with something to shoot.
    if (shot.inArea || ShownSlotCount() == 0) co_return;
    shot.inArea = true;
    _platform = zone ? zone->GetComponentInParent<PlatformDisplay>() : nullptr;
    EmptyBallFiller();

    while (true) {
        // Loop test: goes on only while a slot is free and the player has not left.
        if (ShownSlotCount() == static_cast<int>(ballPositionList.size()) || !shot.inArea) {
            BallIndexChecker();
            co_await NextFixedStep();
            co_return;
        }

        // Selection: the top carried ball.
        targetBall = HighestLoadedSlot();
        if (!targetBall || !_platform) {
            ExitShoot();
            co_return;
        }
        const ShotStyle& style = kShotStyles[_platform->ball];
        if (style.holdPoint) {
            // Tool, then the sport check: a ball of another sport ends shooting and stays carried.
            if (style.tool) SetShown(this->*style.tool, true);
            auto* ball = targetBall->transform.GetChild(0)->gameObject()->GetComponent<BallDisplay>();
            if (!ball || ball->ball != _platform->ball) {
                ExitShoot();
                if (style.idleOnMismatch) Idle();
                co_return;
            }

            // Wind-up.
            const Ref<SceneObject>& hold = this->*style.holdPoint;
            if (style.trigger) {
                SetShown(hold, true);
                shot.shooting = true;
                run = false;
                if (_animator) _animator->SetTrigger(style.trigger);
                if (style.aim == Aim::NearestGoalPoint) AimAtNearestGoalPoint();
                co_await Seconds(style.windUpSeconds);
            } else {
                // Two hand poses, each a rotation and a move side by side; the move paces them.
                shot.ikOn = true;
                for (SceneObject* pose : {hand01.get(), hand02.get()}) {
                    if (pose && righthandPos) {
                        Transform& hand = righthandPos->transform;
                        tweens().LocalRotate(hand, pose->transform.LocalRotation(), kHandMoveSeconds);
                        co_await Until(
                            tweens().LocalMove(hand, pose->transform.LocalPosition(), kHandMoveSeconds));
                    }
                    if (pose == hand01.get()) SetShown(hold, true);
                }
            }

            // Launch, then the follow-through.
            LaunchTargetBall();
            SetShown(this->*style.holdPoint, false);
            co_await Seconds(style.followSeconds + (style.followAddsShootDelay ? shootDelay : 0));
        }
        co_await NextFixedStep();
    }
}

void PlayerDisplay::LaunchTargetBall() {
    if (!targetBall) return;
    SceneObject* ballObject = BallOfPickedSlot(*targetBall);
    if (!ballObject) return;
    auto* ball = ballObject->GetComponent<BallDisplay>();
    // The ball leaves its sport's hold point; a ball of another sport than the area's ends shooting.
    SceneObject* launch = nullptr;
    Ref<SceneObject> target;
    if (ball && _platform && ball->ball == _platform->ball) {
        const ShotStyle& style = kShotStyles[ball->ball];
        if (style.holdPoint) launch = (this->*style.holdPoint).get();
        if (style.aim == Aim::NearestGoalPoint) target = footballShootTarget;
        if (style.aim == Aim::AreaTarget) target = _platform->targetPoint;
    }
    if (!launch) {
        ExitShoot();
        return;
    }
    ballObject->transform.SetPosition(launch->transform.Position());
    ballObject->SetActive(true);
    StartRoutine(ball->Fly(_platform, target));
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
    if (shot.shooting) return;
    shot.shooting = true;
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
        shot.shooting = false;
    }
    shot.shooting = run = inBallShootArea = false;
    HideBat();
}

void PlayerDisplay::HideBat() {
    if (baseBallBat) baseBallBat->SetActive(false);
}

void PlayerDisplay::CollectMoney(SceneObject& pile) {
    // The pile's coins and the pile leaving its shop are saved as one.
    ProgressBatch pickup(engine().store());
    myMoney = SaturatingAdd(myMoney, moneyIncreaseValue);
    if (CanvasManager::instance && CanvasManager::instance->moneyText)
        StartRoutine(ShakeEffect(CanvasManager::instance->moneyText->gameObject()));
    // The pile's coin is seen on its way to the wallet.
    if (MoneyFlightDisplay::instance) MoneyFlightDisplay::instance->Fly(pile.transform.Position());
    pile.SetActive(false);
    auto* shop = pile.GetComponentInParent<PlatformTriggerSystem>();
    if (shop && shop->triggerType == TriggerType::Shop) shop->SaveWaitingPiles();
    WriteText();
    SaveCounters();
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
    if (shot.ikOn && righthandPos) {
        _animator->SetIKPositionWeight(IKGoal::RightHand, 1);
        _animator->SetIKRotationWeight(IKGoal::RightHand, 1);
        _animator->SetIKPosition(IKGoal::RightHand, righthandPos->transform.Position());
        _animator->SetIKRotation(IKGoal::RightHand, righthandPos->transform.Rotation());
    } else if (shot.ikOnFootBall && footPos) {
        _animator->SetIKPositionWeight(IKGoal::RightFoot, 1);
        _animator->SetIKPosition(IKGoal::RightFoot, footPos->transform.Position());
    } else {
        _animator->SetIKPositionWeight(IKGoal::RightHand, 0);
        _animator->SetIKPositionWeight(IKGoal::RightFoot, 0);
    }
}

}  // namespace sp::game
