#include "game/balls/BallDisplay.h"

#include <algorithm>
#include <cassert>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "game/balls/BallCarrier.h"
#include "game/balls/BallSource.h"
#include "game/balls/StackSlots.h"
#include "game/game_flow/AreaRecord.h"
#include "game/game_flow/LevelManager.h"

namespace sp::game {

namespace {

void DropEntry(std::vector<Ref<SceneObject>>& list, const SceneObject* object) {
    // Also sweeps entries whose object is already gone, so the list never holds dead handles.
    std::erase_if(list, [object](const Ref<SceneObject>& e) { return !e || e.get() == object; });
}

// One flight per sport: where the first leg ends and how long it takes (a jump when jumpPower is
// above 0), the batted second leg of a pitched ball, and how long the landed ball stays.
struct FlightPlan {
    bool firstLegToAreaTarget = false;  // else to the sender's target
    float firstLegSeconds = 0;
    float jumpPower = 0;         // units of arc height
    float battedLegSeconds = 0;  // above 0: from the bat (the sender's target) on to the area's target
    float closeMinSeconds = 0;   // landed to gone, drawn uniformly
    float closeMaxSeconds = 0;
};

constexpr PerSport<FlightPlan> kFlights = [] {
    using B = BallDisplay;
    PerSport<FlightPlan> f;
    f[SportKind::Basketball] = {.firstLegToAreaTarget = true,
                                .firstLegSeconds = B::kBasketFlightSeconds,
                                .jumpPower = B::kBasketJumpPower,
                                .closeMinSeconds = 2,
                                .closeMaxSeconds = 4};
    f[SportKind::Football] = {
        .firstLegSeconds = B::kFootballFlightSeconds, .closeMinSeconds = 1, .closeMaxSeconds = 1.25f};
    f[SportKind::Baseball] = {.firstLegSeconds = B::kBaseballToBatSeconds,
                              .battedLegSeconds = B::kBaseballToTargetSeconds};
    f[SportKind::Golf] = {.firstLegSeconds = B::kGolfRollSeconds};
    return f;
}();

}  // namespace

void BallDisplay::OnCreate() {
    _rigidBody = gameObject()->GetComponent<Rigidbody>();
}

void BallDisplay::OnEnable() {
    const int model = static_cast<int>(ball);
    Transform& t = transform();
    assert(model < t.ChildCount() && "A ball template needs its four sport models as children 0 to 3");
    if (model < t.ChildCount()) {
        SceneObject* shown = t.GetChild(model)->gameObject();
        shown->SetActive(true);
        myMesh = shown->GetComponent<MeshRenderer>();
    }
    if (ball == SportKind::Baseball && spawnerBall) t.SetLocalScale(glm::vec3(kSpawnerBaseballScale));
}

void BallDisplay::Start() {
    if (LevelManager::instance && LevelManager::instance->player)
        _player = LevelManager::instance->player->GetComponent<BallCarrier>();
}

void BallDisplay::OnDisable() {
    collected = false;
    spawnerBall = false;
}

BallStage BallDisplay::Stage() const {
    // A hidden ball waits in a stack slot; a collected one flies until physics owns it.
    if (!gameObject()->activeSelf()) return BallStage::Carried;
    if (spawnerBall) return BallStage::Parked;
    if (!collected) return BallStage::Sliding;
    return _rigidBody && !_rigidBody->isKinematic() ? BallStage::Landed : BallStage::Flying;
}

BallDisplay* BallDisplay::Copy() const {
    if (!sourceTemplate) return nullptr;
    SceneObject* object = scene().Instantiate(*sourceTemplate);
    auto* copy = object->GetComponent<BallDisplay>();
    assert(copy && "A ball template needs a BallDisplay on its root");
    if (!copy) return nullptr;
    object->layer = gameObject()->layer;
    copy->ball = ball;
    copy->sourceTemplate = sourceTemplate;
    copy->playerBall = playerBall;
    copy->_player = _player;
    copy->_myPlatform = _myPlatform;
    return copy;
}

void BallDisplay::ChangeLayer() {
    gameObject()->layer = scene().Layer("Ball");
}

void BallDisplay::CollectEffect(Carrier carrier) {
    // Refusals: no player known yet, or the ball is already taken or flying.
    if (!_player || collected) return;

    // The carrier's stack and capacity; the player also refuses a ball of another sport outright.
    const bool player = carrier.IsPlayer();
    BallCarrier& taker = player ? *_player : *carrier.worker();
    if (!taker.Takes(ball)) return;

    // Slot: the lowest hidden one, earlier on ties; none once the stack is at capacity
    // (tested against the capacity in force before this pickup adopts its sport).
    const std::vector<Ref<SceneObject>>& stack = taker.ballPositionList;
    SceneObject* slot = ShownSlotCount(stack) < taker.maxBallStackCount ? LowestHiddenSlot(stack) : nullptr;

    // A refused ball stays where it is and stays listed at its spawner: the spawner would never
    // refill a slot it still holds, and the workers must still count and pick it.
    if (!slot) return;

    taker.Took(ball);
    if (player) {
        if (LevelManager::instance) StartRoutine(LevelManager::instance->CallSound(Sound::Stack));
        playerBall = true;
        slot->transform.SetLocalScale(glm::vec3(ball == SportKind::Baseball ? 1.0f : kStackSlotScale));
    }
    // A worker's pickup is silent and leaves its slot's scale alone.
    collected = true;
    // A ball taken on its way into the spawner stops rolling: it now rides in the slot.
    tweens().KillAll(*gameObject());
    ChangeLayer();

    // Placement: the slot shows the ball's model while the ball waits hidden inside it. Hiding
    // it clears spawnerBall; it stays listed at its spawner as an inactive entry.
    transform().SetParent(&slot->transform, true);
    if (auto* holder = slot->GetComponent<MeshRenderer>(); holder && myMesh) holder->CopyFrom(*myMesh);
    transform().SetLocalPosition(glm::vec3(0));
    if (ball == SportKind::Baseball) {
        transform().SetLocalScale(glm::vec3(1));
        slot->transform.SetLocalScale(glm::vec3(1));
    }
    slot->SetActive(true);
    gameObject()->SetActive(false);
}

Tween BallDisplay::Leg(const SceneObject& end, float seconds, float jumpPower) {
    // The end is read as the leg starts.
    Transform& t = transform();
    const glm::vec3 to = end.transform.Position();
    Tween leg = jumpPower > 0 ? tweens().Jump(t, to, jumpPower, 1, seconds) : tweens().Move(t, to, seconds);
    leg.SetEase(Ease::Linear);
    return leg;
}

Routine BallDisplay::Fly(Ref<AreaRecord> platform, Ref<SceneObject> targetShootPos) {
    // This runs as the sender's routine: the ball may be destroyed while it waits.
    Ref<BallDisplay> self = this;
    const FlightPlan& plan = kFlights[ball];
    BeforeShoot();
    SceneObject* areaTarget = platform ? platform->targetPoint.get() : nullptr;

    // First leg, to the area's target or to the sender's.
    if (SceneObject* end = plan.firstLegToAreaTarget ? areaTarget : targetShootPos.get()) {
        co_await Until(Leg(*end, plan.firstLegSeconds, plan.jumpPower));
        if (!self) co_return;
        // Batted leg: the hit makes the player's shoot cue, then the ball goes on to the area's target.
        if (plan.battedLegSeconds > 0) {
            if (playerBall && LevelManager::instance)
                StartRoutine(LevelManager::instance->CallSound(Sound::Shoot));
            if (platform && platform->targetPoint) {
                co_await Until(Leg(*platform->targetPoint, plan.battedLegSeconds, 0));
                if (!self) co_return;
            }
        }
    }

    // Landing, then the wait before it vanishes.
    AfterShoot();
    StartRoutine(WaitClose(plan.closeMinSeconds, plan.closeMaxSeconds));
}

void BallDisplay::BeforeShoot() {
    if (!_player && LevelManager::instance && LevelManager::instance->player)
        _player = LevelManager::instance->player->GetComponent<BallCarrier>();
    collected = true;
    transform().SetParent(nullptr, true);
    if (_rigidBody) _rigidBody->SetKinematic(true);
    // A batted ball makes its cue at the bat instead.
    if (kFlights[ball].battedLegSeconds <= 0 && playerBall && LevelManager::instance)
        StartRoutine(LevelManager::instance->CallSound(Sound::Shoot));
}

SphereCollider* BallDisplay::LandingCollider() const {
    std::vector<SphereCollider*> spheres;
    gameObject()->GetComponents(spheres);
    return spheres.size() > 1 ? spheres[1] : nullptr;
}

void BallDisplay::AfterShoot() {
    // From here physics owns the ball: it falls and bounces on its solid sphere.
    if (SphereCollider* solid = LandingCollider()) solid->SetEnabled(true);
    if (_rigidBody) _rigidBody->SetKinematic(false);
    if (_player) {
        _player->EarnTrophy();
        if (LevelManager::instance) StartRoutine(LevelManager::instance->CallSound(Sound::Score));
    }
    if (LevelManager::instance)
        LevelManager::instance->CallParticle(transform(), LevelManager::instance->moneyEffectList, false);
}

Routine BallDisplay::WaitClose(float minDelay, float maxDelay) {
    co_await Seconds(random().Range(minDelay, maxDelay));
    if (LevelManager::instance)
        LevelManager::instance->CallParticle(transform(), LevelManager::instance->puffParticleList, true);
    Retire();
}

void BallDisplay::Retire() {
    // A retired ball is never used again: free it now rather than keep it hidden until the world
    // is rebuilt, which in hours of idle play would grow memory and every worker's scan.
    SceneObject* self = gameObject();
    if (LevelManager::instance) DropEntry(LevelManager::instance->currentLevelObjectsList, self);
    if (_myPlatform) DropEntry(_myPlatform->myBallList, self);
    scene().Destroy(self);
    self->SetActive(false);
}

}  // namespace sp::game
