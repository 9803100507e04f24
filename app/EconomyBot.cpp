/*
 * Plays the game through its pointer input, pressing, dragging and releasing, and reads the world
 * only to choose what to do. Act advances the bot's clock by one frame and then finishes a tap,
 * steers a walk, or, once busyUntil_ has passed, calls Decide. Decide picks one action by a set
 * order of priorities and returns; the following frames carry it out. Areas takes a fresh snapshot
 * of the stations whenever it is called, and the area pointers handed around point into that
 * snapshot. A small income model tells which upgrade, if any, brings the next area sooner.
 */
#include "app/EconomyBot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "app/GameHost.h"
#include "engine/core/Engine.h"
#include "engine/nav/NavAgent.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "game/ai_workers/AiDisplay.h"
#include "game/balls/BallDisplay.h"
#include "game/game_flow/GameManager.h"
#include "game/game_flow/LevelManager.h"
#include "game/platforms/BallThrowerDisplay.h"
#include "game/platforms/PlatformDisplay.h"
#include "game/platforms/PlatformTriggerSystem.h"
#include "game/player/PlayerDisplay.h"

namespace sp {

namespace {

using game::PlatformTriggerSystem;

// Height is dropped, so distances between the player, balls and stations are measured on the
// ground.
glm::vec2 Xz(const SceneObject& o) {
    glm::vec3 p = o.transform.Position();
    return {p.x, p.z};
}

// Distance from `p` to the segment a..b.
float SegmentDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    glm::vec2 ab = b - a;
    float len2 = glm::dot(ab, ab);
    // Clamping keeps the nearest point on the segment: for a = (0, 0), b = (10, 0) and p = (12,
    // 3), t becomes 1 and the distance is measured from b, about 3.6. Equal ends give t = 0
    // instead of a division by zero.
    float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(a + t * ab - p);
}

// A worker walks the same trip as the player, at its own speed: used until a worker exists to read.
constexpr int kAssumedWorkerCapacity = 3;
constexpr float kAssumedWorkerSlowdown = 1.5f;
// The stack rule the upgrade center keeps: a capacity upgrade adds one ball.
constexpr float kDelayKept = 1.0f + PlatformTriggerSystem::kDelayCut;

}  // namespace

// These are the words BotLedger uses for purchases. The button that hires is bound to "hire", so
// these names cannot serve as button bindings.
std::string_view EconomyBot::UpgradeName(Upgrade u) {
    switch (u) {
        case Upgrade::Hire:
            return "worker";
        case Upgrade::Stack:
            return "stack";
        case Upgrade::Delay:
            return "delay";
        case Upgrade::None:
            break;
    }
    return "none";
}

EconomyBot::EconomyBot(Engine& engine, uint32_t seed, float dt) : engine_(engine), random_(seed), dt_(dt) {
    // A person looks at the start screen a moment before tapping.
    busyUntil_ = 1.0 + ReactSeconds();
}

// ---- Reading the game ----

game::PlayerDisplay* EconomyBot::Player() const {
    return WorldPlayer();
}

// Without a player this gives the origin, which looks like a real position; code that must tell
// the two apart checks Player first.
glm::vec2 EconomyBot::PlayerAt() const {
    game::PlayerDisplay* p = Player();
    return p ? Xz(*p->gameObject()) : glm::vec2(0);
}

// Keeps the order of WorldAreas, and PlayedArea relies on the newest coming last. An area without
// a spawner, shop or upgrade place is left out; the other places are optional.
std::vector<EconomyBot::Area> EconomyBot::Areas() const {
    std::vector<Area> out;
    for (game::PlatformDisplay* record : WorldAreas()) {
        Area a;
        a.record = record;
        auto at = [&](const char* place, glm::vec2& where) {
            SceneObject* o = AreaPlace(place, *record);
            if (o) where = Xz(*o);
            return o;
        };
        if (!at("spawner", a.spawner) || !at("shop", a.shop) || !at("upgrade", a.upgrade)) continue;
        at("zone", a.zone);
        SceneObject* buy = at("buy", a.buy);
        a.buyOpen = buy && buy->activeInHierarchy();
        // Both places are required, because the bot hands balls in at one and bats at the other.
        a.hasThrower = at("thrower", a.thrower) && at("batting", a.batting);
        // An empty reference still counts as a slot but not as loaded: three slots with one null
        // and two filled give slots 3, loaded 2.
        if (record->_ballThrower) {
            a.slots = static_cast<int>(record->_ballThrower->myBallList.size());
            for (const auto& slot : record->_ballThrower->myBallList)
                a.loaded += slot && game::BallThrowerDisplay::Filled(*slot);
        }
        out.push_back(a);
    }
    return out;
}

// The area the bot plays and buys for: the newest.
const EconomyBot::Area* EconomyBot::PlayedArea(const std::vector<Area>& areas) const {
    // The result points into the caller's vector and is valid only as long as that vector is.
    // Income also compares addresses, so both must come from the same snapshot.
    return areas.empty() ? nullptr : &areas.back();
}

// Where the carried balls are shot: the newest area of their sport.
const EconomyBot::Area* EconomyBot::ShootingArea(const std::vector<Area>& areas) const {
    if (areas.empty()) return nullptr;
    game::PlayerDisplay* p = Player();
    // Searched from the back, so with areas of sports A, B and A, balls of A go to the third. With
    // nothing carried, or no area of that sport, the newest area is used.
    if (p && p->carriedSport)
        for (auto it = areas.rbegin(); it != areas.rend(); ++it)
            if (it->record->ball == *p->carriedSport) return &*it;
    return &areas.back();
}

UiButton* EconomyBot::LiveButton(std::string_view binding) const {
    auto* ui = engine_.GetSystem<UiSystem>();
    UiButton* button = ui ? ui->FindButton(binding) : nullptr;
    return button && button->gameObject()->activeInHierarchy() ? button : nullptr;
}

bool EconomyBot::PanelOpen() const {
    game::PlayerDisplay* p = Player();
    return p && p->waitInput && LiveButton("closeUpgrade");
}

// The parked ball of the area's spawner nearest the player; `coming` tells whether one is sliding in.
Ref<SceneObject> EconomyBot::NearestBall(const Area& area, bool& coming) const {
    // Set before the early return, so the caller gets a defined answer even without a spawner. The
    // loop goes through the whole list, so a sliding ball is noticed even after a parked one was
    // found.
    coming = false;
    PlatformTriggerSystem* spawner = area.record->ballSpawnCenter.get();
    if (!spawner || !game::LevelManager::instance) return {};
    glm::vec2 here = PlayerAt();
    Ref<SceneObject> best;
    float bestDistance = std::numeric_limits<float>::max();
    for (const auto& entry : game::LevelManager::instance->currentLevelObjectsList) {
        if (!entry || !entry->activeSelf()) continue;
        auto* ball = entry->GetComponent<game::BallDisplay>();
        if (!ball || ball->_myPlatform.get() != spawner) continue;
        game::BallStage stage = ball->Stage();
        if (stage == game::BallStage::Sliding) coming = true;
        if (stage != game::BallStage::Parked) continue;
        float d = glm::length(Xz(*entry) - here);
        if (d < bestDistance) {
            bestDistance = d;
            best = entry;
        }
    }
    return best;
}

Ref<SceneObject> EconomyBot::NearestPile(const Area& area) const {
    PlatformTriggerSystem* shop = area.record->shopCenter.get();
    if (!shop) return {};
    glm::vec2 here = PlayerAt();
    Ref<SceneObject> best;
    float bestDistance = std::numeric_limits<float>::max();
    for (const auto& pile : shop->moneyList) {
        if (!pile || !pile->activeInHierarchy()) continue;
        float d = glm::length(Xz(*pile) - here);
        if (d < bestDistance) {
            bestDistance = d;
            best = pile;
        }
    }
    return best;
}

// A pile object that is switched off is a free place for new money: of ten piles with four
// showing, six are free. Null entries count neither here nor in NearestPile.
int EconomyBot::FreePiles(const Area& area) const {
    PlatformTriggerSystem* shop = area.record->shopCenter.get();
    int free = 0;
    if (shop)
        for (const auto& pile : shop->moneyList) free += pile && !pile->activeSelf();
    return free;
}

// A square around the station, tested axis by axis, so a corner lies farther from the center than
// kInsideHalf.
bool EconomyBot::Inside(glm::vec2 station) const {
    glm::vec2 d = glm::abs(PlayerAt() - station);
    return d.x < kInsideHalf && d.y < kInsideHalf;
}

// The drag that runs the player along a world direction: the player turns the drag by the
// camera's heading, so turn the direction back.
glm::vec2 EconomyBot::ScreenDirection(glm::vec2 worldDirection) const {
    // Without a camera the yaw stays 0 and world x and z map straight to the drag. With a yaw of
    // 90 degrees, a run along +x becomes the drag (0, 1). A zero direction also gives (0, 1), so
    // the result has length one.
    float yaw = 0;
    if (Camera* cam = Camera::Main(engine_)) yaw = cam->transform().EulerAngles().y;
    glm::vec3 d = glm::angleAxis(glm::radians(-yaw), glm::vec3(0, 1, 0)) *
                  glm::vec3(worldDirection.x, 0, worldDirection.y);
    glm::vec2 m(d.x, d.z);
    float len = glm::length(m);
    return len > 0 ? m / len : glm::vec2(0, 1);
}

// Where a thumb goes down to steer: the lower middle of the screen, never on a button.
glm::vec2 EconomyBot::PressPoint() {
    glm::vec2 size = engine_.input().screenSize;
    auto* ui = engine_.GetSystem<UiSystem>();
    glm::vec2 p{};
    // Eight draws at most; if they all hit the interface, the last is used. On a 1280x720 screen
    // the draws fall between 512 and 768 across and between 144 and 252 in height.
    for (int tries = 0; tries < 8; ++tries) {
        p = {size.x * random_.Range(0.4f, 0.6f), size.y * random_.Range(0.2f, 0.35f)};
        if (!ui || !ui->IsOverUi(p)) break;
    }
    return p;
}

// ---- Income model ----

// Balls an area turns into money per second: the spawner's supply caps what its carriers ask for.
float EconomyBot::AreaIncome(const Area& area, bool played, int extraCapacity, int extraWorkers,
                             float delay) const {
    // Extra capacity, extra workers and the delay are parameters so that BestUpgrade can ask what
    // an upgrade would earn without changing the game.
    game::PlayerDisplay* p = Player();
    PlatformTriggerSystem* spawner = area.record->ballSpawnCenter.get();
    PlatformTriggerSystem* center = area.record->upgradeCenter.get();
    if (!p || !spawner || !center) return 0;
    // One ball takes the slide plus the spawn delay. The floor of 0.01 bounds the delay from
    // below.
    float supply = 1.0f / (PlatformTriggerSystem::kSlideSeconds + std::max(delay, 0.01f));
    float demand = 0;
    if (played)
        demand += static_cast<float>(p->stackCapacity[area.record->ball] + extraCapacity) / tripSeconds_;
    int capacity = kAssumedWorkerCapacity;
    float slowdown = kAssumedWorkerSlowdown;
    int hired = 0;
    // Workers not yet hired are read too, so real capacity and speed replace the assumed ones as
    // soon as the list holds a worker. The last one read stands for them all.
    for (const auto& w : center->aiList) {
        if (!w) continue;
        capacity = w->maxBallStackCount;
        if (w->_navmesh && w->_navmesh->speed > 0) slowdown = p->movementSpeed / w->_navmesh->speed;
        hired += w->hired;
    }
    // Two hired workers carrying 3 each, with a 20 second trip and a slowdown of 1.5, ask for 6 /
    // 30 = 0.2 balls per second.
    demand += static_cast<float>((hired + extraWorkers) * capacity) / (tripSeconds_ * slowdown);
    return static_cast<float>(p->moneyIncreaseValue) * std::min(supply, demand);
}

float EconomyBot::Income(const std::vector<Area>& areas) const {
    const Area* played = PlayedArea(areas);
    float sum = 0;
    for (const Area& a : areas)
        if (a.record->ballSpawnCenter)
            sum += AreaIncome(a, &a == played, 0, 0, a.record->ballSpawnCenter->ballSpawnDelay);
    return sum;
}

// Considers only the played area. Decide calls it both to set off for the upgrade station and to
// choose a button in the panel, so the two choices follow one rule.
EconomyBot::Upgrade EconomyBot::BestUpgrade() const {
    game::PlayerDisplay* p = Player();
    std::vector<Area> areas = Areas();
    const Area* played = PlayedArea(areas);
    if (!p || !played || !played->buyOpen) return Upgrade::None;
    PlatformTriggerSystem* center = played->record->upgradeCenter.get();
    PlatformTriggerSystem* spawner = played->record->ballSpawnCenter.get();
    SceneObject* buyAt = AreaPlace("buy", *played->record);
    auto* buy = buyAt ? buyAt->GetComponent<PlatformTriggerSystem>() : nullptr;
    if (!center || !spawner || !buy) return Upgrade::None;

    // Coins the next area still needs beyond the wallet, and how long they take now.
    float income = Income(areas);
    // A price of 500 with 100 paid in and 150 in the wallet leaves 250. At zero or below, the area
    // can be paid for already and no upgrade could bring it sooner.
    float need = static_cast<float>(buy->myPrice - buy->takedMoney - p->myMoney);
    if (need <= 0 || income <= 0) return Upgrade::None;
    float now = need / income;
    float delay = spawner->ballSpawnDelay;
    float base = AreaIncome(*played, true, 0, 0, delay);

    int waiting = 0, hired = 0;
    for (const auto& w : center->aiList)
        if (w) (w->hired ? hired : waiting)++;
    struct Option {
        Upgrade kind;
        int price;
        bool open;
        float gain;
    };
    // Each gain is the modelled income with that one change minus the income without it. Where the
    // spawner is the limit, another worker or a larger stack gains nothing and drops out below.
    const Option options[] = {
        {Upgrade::Hire, center->aiPrice, waiting > 0 && hired < center->maxAiCount,
         AreaIncome(*played, true, 0, 1, delay) - base},
        {Upgrade::Stack, center->stackPrice, center->stackCount < p->maxStackCount - p->baseStackCount,
         AreaIncome(*played, true, 1, 0, delay) - base},
        {Upgrade::Delay, center->delayPrice, delay > spawner->minSpawnDelay,
         AreaIncome(*played, true, 0, 0, std::max(spawner->minSpawnDelay, delay * kDelayKept)) - base},
    };
    Upgrade best = Upgrade::None;
    float soonest = now;
    for (const Option& o : options) {
        if (!o.open || o.gain <= 0 || o.price > p->myMoney) continue;
        // The upgrade's price is added to the need because it leaves the same wallet. Needing 250
        // at 5 a second takes 50 seconds; an upgrade costing 50 that adds 2 gives 300 / 7, about
        // 43, and is worth buying, while one costing 150 gives 57 and is not.
        float with = (need + static_cast<float>(o.price)) / (income + o.gain);
        if (with < soonest) {
            soonest = with;
            best = o.kind;
        }
    }
    return best;
}

// ---- Acting ----

void EconomyBot::Walk(glm::vec2 target, float radius, Ref<SceneObject> until) {
    glm::vec2 here = PlayerAt();
    // The real goal is kept apart from target_, which may become a point beside a station; Act
    // starts a second walk from these fields when the detour leg ends.
    finalTarget_ = target;
    finalRadius_ = radius;
    detouring_ = false;
    if (auto around = Detour(here, target)) {
        target = *around;
        detouring_ = true;
        radius = 1.0f;
    }
    walking_ = true;
    target_ = target;
    radius_ = radius;
    until_ = until;
    game::PlayerDisplay* p = Player();
    float speed = p && p->movementSpeed > 0 ? p->movementSpeed : 1.0f;
    // Three times the straight-line time plus 3 seconds, after which Act gives the leg up: 10
    // units at speed 5 allow 9 seconds. This ends a walk that is blocked.
    legEnds_ = clock_ + 3.0 * glm::length(target - here) / speed + 3.0;
    anchor_ = PressPoint();
    finger_ = anchor_;
    fingerGoal_ = anchor_ + ScreenDirection(target - here) * kDragLength;
    engine_.input().PressPointer(anchor_);
    pressed_ = true;
    nextCorrection_ = clock_ + ReactSeconds();
}

// Walks into a station's trigger; from inside it, first out of it towards `outwards`, so that it
// is entered anew.
void EconomyBot::EnterStation(glm::vec2 station, glm::vec2 outwards) {
    // When already inside, this call only walks out. Entering again is left to a later Decide,
    // which finds the player outside.
    if (Inside(station)) {
        glm::vec2 away = outwards - station;
        // Too short a vector has no usable direction to normalize, so a set one replaces it.
        if (glm::length(away) < 0.1f) away = {0, -1};
        Walk(station + glm::normalize(away) * (kInsideHalf + 1.0f), kArriveRadius);
        return;
    }
    Walk(station, kArriveRadius);
}

// The stations of the played area the bot does not mean to enter, when the straight way crosses
// one: a point beside it, on the side the way passes.
std::optional<glm::vec2> EconomyBot::Detour(glm::vec2 from, glm::vec2 to) const {
    std::vector<Area> areas = Areas();
    std::vector<glm::vec2> avoid;
    game::PlayerDisplay* p = Player();
    // Upgrade stations of all listed areas are avoided, and open buy stations while there is money
    // to lose to them. A station within 0.5 of the goal is the goal itself and stays off the list.
    for (const Area& a : areas) {
        if (glm::length(a.upgrade - to) > 0.5f) avoid.push_back(a.upgrade);
        if (a.buyOpen && p && p->myMoney > 0 && glm::length(a.buy - to) > 0.5f) avoid.push_back(a.buy);
    }
    for (glm::vec2 c : avoid) {
        // A station the player already stands close to is skipped, since the way out of it is not
        // a crossing. Equal from and to cannot get past this line, so the normalize below has a
        // direction.
        if (glm::length(c - from) < kDetourRadius || SegmentDistance(c, from, to) >= kDetourRadius) continue;
        glm::vec2 dir = glm::normalize(to - from);
        glm::vec2 side(-dir.y, dir.x);
        // Turns the side vector away from the station's center. Going from (0, 0) to (10, 0) past
        // a station at (5, 1), the detour point lies at x = 5 on the negative side, the shorter
        // way round.
        if (glm::dot(c - from, side) > 0) side = -side;
        return c + side * (kDetourRadius + 0.6f);
    }
    return std::nullopt;
}

// The object walked to may vanish or move before the player gets there, and then the leg is over.
// It is compared with finalTarget_, because target_ is only the side point during a detour.
bool EconomyBot::Arrived() const {
    if (until_ && (!until_->activeInHierarchy() || glm::length(Xz(*until_) - finalTarget_) > 0.01f))
        return true;
    return glm::length(PlayerAt() - target_) < radius_;
}

// Clears until_ as well, so a caller that wants to walk on has to copy it first, as Act does. The
// pointer is released only if this bot holds it down.
void EconomyBot::EndLeg() {
    walking_ = false;
    until_ = {};
    if (pressed_) engine_.input().ReleasePointer();
    pressed_ = false;
    Wait();
}

void EconomyBot::Steer() {
    // The direction is corrected only now and then, at reaction-time intervals; between
    // corrections the finger keeps gliding to the last goal.
    if (clock_ >= nextCorrection_) {
        fingerGoal_ = anchor_ + ScreenDirection(target_ - PlayerAt()) * kDragLength;
        nextCorrection_ = clock_ + ReactSeconds();
    }
    glm::vec2 gap = fingerGoal_ - finger_;
    float step = kFingerSpeed * dt_;
    // Within one step the finger lands exactly on the goal, which prevents overshooting and keeps
    // a zero gap away from normalize.
    finger_ = glm::length(gap) <= step ? fingerGoal_ : finger_ + glm::normalize(gap) * step;
    engine_.input().MovePointer(finger_);
}

// Only presses; Act releases after the hold time. The point lies within a fifth of the button's
// size from its center: on a 200 by 50 button, up to 40 pixels sideways and 10 up or down.
void EconomyBot::TapButton(const UiButton& button) {
    auto* rect = button.gameObject()->GetComponent<UiRect>();
    if (!rect) return;
    ScreenRect r = rect->ComputeScreenRect(engine_.input().screenSize);
    glm::vec2 p = r.Center() + r.Size() * glm::vec2(random_.Range(-0.2f, 0.2f), random_.Range(-0.2f, 0.2f));
    engine_.input().PressPointer(p);
    pressed_ = true;
    tapping_ = true;
    busyUntil_ = clock_ + random_.Range(kTapHoldMin, kTapHoldMax);
    if (!firstTap_) firstTap_ = clock_;
}

// Expects one call per frame, as the clock moves by dt_ here and nowhere else in this code. A tap
// is handled before a walk, so a held button is released before anything new starts.
void EconomyBot::Act() {
    clock_ += dt_;
    if (tapping_) {
        if (clock_ < busyUntil_) return;
        engine_.input().ReleasePointer();
        pressed_ = tapping_ = false;
        Wait();
        return;
    }
    if (walking_) {
        if (PanelOpen() || Arrived() || clock_ > legEnds_) {
            // The second leg follows only a detour that ended by itself. An open panel or a missed
            // deadline hands control back to Decide.
            bool onward = detouring_ && !PanelOpen() && clock_ <= legEnds_;
            glm::vec2 next = finalTarget_;
            float radius = finalRadius_;
            Ref<SceneObject> until = until_;
            EndLeg();
            // Round the station without a stop: the turn is one more correction.
            if (onward) {
                busyUntil_ = clock_;
                Walk(next, radius, until);
            }
            return;
        }
        Steer();
        return;
    }
    if (clock_ < busyUntil_) return;
    Decide();
}

// ---- Deciding ----

void EconomyBot::Decide() {
    // The tests are ordered by urgency: starting the game, an open panel, work under way, batting,
    // a load to shoot, trading, loose money, spending, gathering. Each branch that acts returns,
    // so moving one changes which need wins when several hold.
    bool running = game::GameManager::instance && game::GameManager::instance->isGameRunning;
    if (!running) {
        if (UiButton* play = LiveButton("play"))
            TapButton(*play);
        else
            Wait();
        return;
    }
    if (PanelOpen()) {
        // Asked afresh on each pass with the panel open, so several upgrades can be bought in one
        // visit; None selects the close button.
        Upgrade u = BestUpgrade();
        const char* binding = u == Upgrade::Hire    ? "hire"
                              : u == Upgrade::Stack ? "stack"
                              : u == Upgrade::Delay ? "delay"
                                                    : "closeUpgrade";
        if (UiButton* b = LiveButton(binding))
            TapButton(*b);
        else
            Wait();
        return;
    }
    game::PlayerDisplay* p = Player();
    std::vector<Area> areas = Areas();
    const Area* played = PlayedArea(areas);
    const Area* shooting = ShootingArea(areas);
    if (!p || !played || !shooting) {
        Wait();
        return;
    }
    const Area& a = *played;
    const Area& s = *shooting;
    int carried = 0;
    for (const auto& slot : p->ballPositionList) carried += slot && slot->activeSelf();

    // Busy where it stands: shooting, handing in, batting, paying for the area.
    // Workers load the same machine, so it may never run empty: bat for the balls handed in.
    bool batting = s.hasThrower && p->IsBatting() && s.loaded > 0 && clock_ < battingUntil_;
    // Ends once the machine is full, even with balls still in hand; machineFull then sends the
    // player to bat.
    bool handingIn = s.hasThrower && p->IsInThrower() && carried > 0 && s.loaded < s.slots;
    SceneObject* buyAt = AreaPlace("buy", *a.record);
    auto* buy = buyAt && a.buyOpen ? buyAt->GetComponent<PlatformTriggerSystem>() : nullptr;
    bool paying = buy && buy->playerInside && p->myMoney > 0;
    // Standing still with nothing changing for long means a wait the game will never end: move on.
    Progress now{p->myMoney, p->trophyCount, carried, s.loaded};
    if (now != lastProgress_) {
        lastProgress_ = now;
        lastChange_ = clock_;
    }
    bool stuck = clock_ - lastChange_ > kStuckSeconds;
    // Restarting the timer gives the next move its full time before it can count as stuck. For
    // this pass the waiting rule is skipped and the later rules choose something else.
    if (stuck) lastChange_ = clock_;
    if (!stuck && (p->shot.shooting || (p->shot.inArea && carried > 0) || batting || handingIn || paying)) {
        Wait();
        return;
    }
    // Bat once the balls are in, or once the machine is full (the rest go in after).
    bool machineFull = s.hasThrower && p->IsInThrower() && carried > 0 && s.loaded >= s.slots;
    // handedIn_ was set when the load set off for the thrower and is cleared here, so one load
    // leads to one walk to the bat. Four loaded balls allow five pitch intervals, one to spare.
    if (s.hasThrower && handedIn_ > 0 && (carried == 0 || machineFull)) {
        battingUntil_ = clock_ + kPitchSeconds * static_cast<float>(s.loaded) + kPitchSeconds;
        handedIn_ = 0;
        Walk(s.batting, kArriveRadius);
        return;
    }

    // A full stack, or as full as the spawner will make it soon, goes to be shot.
    bool coming = false;
    Ref<SceneObject> ball = NearestBall(a, coming);
    int capacity = std::max(1, p->maxBallStackCount);
    // Half a load is enough when no ball is parked or sliding in: with capacity 5, three balls go
    // and two wait. Balls of another sport are shot first, whatever their number.
    if (carried > 0 && (carried >= capacity || (!ball && !coming && carried * 2 >= capacity) ||
                        (p->carriedSport && *p->carriedSport != a.record->ball))) {
        // A running average of the time between departures feeds the income model: an estimate of
        // 20 and a trip of 30 give 23. The first departure has nothing to measure from. The floor
        // of 4 below keeps the divisor in AreaIncome well above zero.
        if (lastSetOff_ >= 0)
            tripSeconds_ = 0.7f * tripSeconds_ + 0.3f * static_cast<float>(clock_ - lastSetOff_);
        tripSeconds_ = std::max(tripSeconds_, 4.0f);
        lastSetOff_ = clock_;
        tradeDue_ = true;
        tradedThisTrip_ = false;
        if (s.hasThrower) handedIn_ = carried;
        Walk(s.hasThrower ? s.thrower : s.zone, kArriveRadius);
        return;
    }

    // Trophies into piles, piles into the wallet.
    if (p->trophyCount >= kTradeAtTrophies && !tradedThisTrip_) tradeDue_ = true;
    if (p->trophyCount == 0) tradeDue_ = false;
    // Without a free pile there is nowhere to put the money, so this rule is passed over and the
    // next one collects a pile, which makes room.
    if (tradeDue_ && FreePiles(a) > 0) {
        // From outside, the trade is marked as done when setting off. From inside, the flag stays
        // set, so that after walking out the next pass comes back in.
        if (!Inside(a.shop)) {
            Walk(a.shop, kArriveRadius);
            tradeDue_ = false;  // the walk in trades; what is left waits for the next trip
            tradedThisTrip_ = true;
        } else {
            EnterStation(a.shop, a.spawner);
        }
        return;
    }
    if (Ref<SceneObject> pile = NearestPile(a)) {
        // The pile is passed along so that the walk ends as soon as it is gone.
        Walk(Xz(*pile), kPickRadius, pile);
        return;
    }

    // Spending, between trips or on the way to the spawner.
    {
        // Goes only when the wallet covers all that is still owed, so the area is paid off in one
        // visit.
        if (buy && p->myMoney > 0 && p->myMoney >= buy->myPrice - buy->takedMoney) {
            EnterStation(a.buy, a.spawner);
            return;
        }
        if (BestUpgrade() != Upgrade::None) {
            EnterStation(a.upgrade, a.spawner);
            return;
        }
    }

    // Gathering.
    if (ball) {
        Walk(Xz(*ball), kPickRadius, ball);
    } else if (glm::length(PlayerAt() - a.spawner) > 1.2f) {
        Walk(a.spawner, kArriveRadius);
    } else {
        Wait();
    }
}

}  // namespace sp
