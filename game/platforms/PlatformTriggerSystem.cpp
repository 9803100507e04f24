#include "game/platforms/PlatformTriggerSystem.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/store/ProgressBatch.h"
#include "engine/ui/WorldBar.h"
#include "engine/ui/WorldLabel.h"
#include "game/balls/BallDisplay.h"
#include "game/game_flow/Counters.h"
#include "game/game_flow/GameManager.h"
#include "game/game_flow/LevelManager.h"
#include "game/game_flow/SaveKeys.h"
#include "game/game_flow/SavedValues.h"
#include "game/platforms/PlatformDisplay.h"
#include "game/player/PlayerDisplay.h"

namespace sp::game {

namespace {

bool Running() {
    return GameManager::instance && GameManager::instance->isGameRunning;
}

}  // namespace

float PlatformTriggerSystem::PaidFraction(int paid, int price) {
    if (price <= 0) return 1;
    float fraction = (1.0f / static_cast<float>(price)) * static_cast<float>(paid);
    return fraction < 0 ? 0 : (fraction > 1 ? 1 : fraction);
}

void PlatformTriggerSystem::Start() {
    // The area record may already have introduced itself; both ways find the same record.
    if (!_platform) _platform = gameObject()->GetComponentInParent<PlatformDisplay>();
    if (LevelManager::instance && LevelManager::instance->player)
        _player = LevelManager::instance->player->GetComponent<PlayerDisplay>();

    switch (triggerType) {
        case TriggerType::Shop:
            RestoreWaitingPiles();
            break;
        case TriggerType::BallSpawner:
            StartRoutine(BallSpawner());
            break;
        case TriggerType::BuyArea: {
            // From the fifth area on, each area costs its number times the template price.
            if (LevelManager::instance && LevelManager::instance->level > 3 && _platform)
                myPrice = SaturatingMul(myPrice, _platform->platformNumber);
            const int number = _platform ? _platform->platformNumber : 0;
            // The row ends with the last area that can be bought: its buy area has nothing to sell.
            if (number >= LevelManager::kMaxLevel) {
                gameObject()->SetActive(false);
                break;
            }
            takedMoney = LoadIntInRange(engine(), keys::Numbered(keys::kTakedMoney, number), 0, INT32_MAX);
            PriceText();
            break;
        }
        default:
            break;
    }
}

void PlatformTriggerSystem::OnTriggerEnter(Collider& other) {
    if (!Running()) return;
    if (!other.gameObject()->CompareTag("Player")) return;
    if (triggerType == TriggerType::Shop) Exchange();
    if (triggerType == TriggerType::BuyArea) {
        playerInside = true;
        StartRoutine(TakeMoney());
    }
}

void PlatformTriggerSystem::OnTriggerExit(Collider& other) {
    if (triggerType == TriggerType::BuyArea && other.gameObject()->CompareTag("Player")) playerInside = false;
}

// ---- Ball spawner ----

Routine PlatformTriggerSystem::BallSpawner() {
    co_await Seconds(kSpawnerStartSeconds);

    // Slots: one per physics step, in child order.
    for (int i = 0; ballSpawnPositions && i < ballSpawnPositions->transform.ChildCount(); ++i) {
        ballSpawnPositionList.push_back(ballSpawnPositions->transform.GetChild(i)->gameObject());
        co_await NextFixedStep();
    }

    // Nothing spawns before the start tap.
    while (!Running()) co_await NextFixedStep();
    co_await Seconds(kSpawnerStartSeconds);

    // A bought shorter delay outlives restarts; a stored one below the floor is raised to it.
    const int number = _platform ? _platform->platformNumber : 0;
    delayCount = engine().store().GetInt(keys::Numbered(keys::kDelayCount, number));
    if (delayCount > 0)
        ballSpawnDelay = engine().store().GetFloat(keys::Numbered(keys::kBallSpawnDelay, number));
    if (ballSpawnDelay < minSpawnDelay) ballSpawnDelay = minSpawnDelay;

    while (true) {
        // Gate: a stopped game ends spawning for good.
        if (!Running()) co_return;

        // Room: wait a full delay when every slot holds a ball.
        SceneObject* freeSlot = nullptr;
        for (const auto& slot : ballSpawnPositionList)
            if (slot && slot->transform.ChildCount() == 0) {
                freeSlot = slot.get();
                break;
            }
        const Template* recipe = ballPrefab[ballSport];
        if (!freeSlot || !recipe) {
            co_await Seconds(ballSpawnDelay);
            continue;
        }

        // Slide: the new ball rolls out of the machine, turning as it goes.
        Ref<SceneObject> ball = scene().Instantiate(*recipe);
        if (LevelManager::instance) LevelManager::instance->currentLevelObjectsList.push_back(ball);
        auto* display = ball->GetComponent<BallDisplay>();
        assert(display && "A ball template needs a BallDisplay on its root");
        if (display) display->sourceTemplate = recipe;
        if (ballStartPos) ball->transform.SetPosition(ballStartPos->transform.Position());
        tweens().Rotate(ball->transform, ball->transform.Right() * 180.0f, kSlideSeconds);
        const double slideEnd = time().time + kSlideSeconds;
        if (ballFinishPos) {
            co_await Until(
                tweens().Move(ball->transform, ballFinishPos->transform.Position(), kSlideSeconds));
        } else {
            co_await Seconds(kSlideSeconds);
        }
        // A ball taken on its way in stops its slide; the cycle still lasts the whole slide.
        const bool taken = !ball || !ball->activeSelf() || ball->transform.Parent();
        if (taken && time().time < slideEnd) co_await Seconds(static_cast<float>(slideEnd - time().time));

        // Park: a ball taken on its way in already sits in a carrier's stack, so it is not
        // parked as well (that would show it in two places and list a carried ball).
        const bool stillLoose = ball && ball->activeSelf() && !ball->transform.Parent();
        freeSlot = nullptr;
        for (const auto& slot : ballSpawnPositionList)
            if (slot && slot->transform.ChildCount() == 0) {
                freeSlot = slot.get();
                break;
            }
        if (stillLoose && freeSlot && display) {
            ball->transform.SetParent(&freeSlot->transform, true);
            ball->transform.SetLocalPosition({0, kParkUp, -kParkBack});
            display->_myPlatform = this;
            display->spawnerBall = true;
            ball->SetActive(true);
            myBallList.push_back(ball);
        }
        co_await Seconds(ballSpawnDelay);
    }
}

// ---- Shop ----

void PlatformTriggerSystem::RestoreWaitingPiles() {
    const int number = _platform ? _platform->platformNumber : 0;
    int waiting = LoadIntInRange(engine(), keys::Numbered(keys::kPileCount, number), 0,
                                 static_cast<int>(moneyList.size()));
    for (const auto& pile : moneyList) {
        if (waiting <= 0) break;
        if (!pile || pile->activeSelf()) continue;
        pile->SetActive(true);
        --waiting;
    }
}

void PlatformTriggerSystem::SaveWaitingPiles() {
    int waiting = 0;
    for (const auto& pile : moneyList) waiting += pile && pile->activeSelf();
    const int number = _platform ? _platform->platformNumber : 0;
    engine().store().SetInt(keys::Numbered(keys::kPileCount, number), waiting);
}

void PlatformTriggerSystem::Exchange() {
    if (!_player || _player->trophyCount <= 0) return;
    PlayerDisplay& p = *_player;
    // Trophies become piles: both are saved at once, so a kill can neither lose nor double them.
    ProgressBatch trade(engine().store());
    if (LevelManager::instance) StartRoutine(LevelManager::instance->CallSound(Sound::Unstack));
    // One trophy buys one free pile; the rest wait for a later visit.
    int left = p.trophyCount;
    for (const auto& pile : moneyList) {
        if (left <= 0) break;
        if (!pile || pile->activeSelf()) continue;
        --left;
        --p.trophyCount;
        pile->SetActive(true);
    }
    SaveWaitingPiles();
    p.WriteText();
    p.SaveCounters();
}

// ---- Buy area ----

void PlatformTriggerSystem::PriceText() {
    StartRoutine(BuyAreaComplateChecker());
    // What is still owed, shown positive even when the last step overpaid.
    const int64_t owed = std::llabs(static_cast<int64_t>(myPrice) - takedMoney);
    if (myPriceText) myPriceText->text = std::to_string(owed) + "$";
    if (fillSlider) fillSlider->SetFill(PaidFraction(takedMoney, myPrice));
}

Routine PlatformTriggerSystem::BuyAreaComplateChecker() {
    co_await Seconds(kBoughtCheckSeconds);
    if (triggerType != TriggerType::BuyArea) co_return;
    const int number = _platform ? _platform->platformNumber : 0;
    complate = engine().store().GetInt(keys::Numbered(keys::kComplate, number));
    if (complate > 0) gameObject()->SetActive(false);
}

Routine PlatformTriggerSystem::TakeMoney() {
    co_await Seconds(kPayStartSeconds);
    moneyExponent = 1;
    co_await NextFixedStep();

    if (fillSlider) fillSlider->SetFill(PaidFraction(takedMoney, myPrice));
    if (_player && _player->moneyVfx) _player->moneyVfx->SetActive(true);
    float stabilazier = 0;
    const int number = _platform ? _platform->platformNumber : 0;

    // Paying in: the step grows by one coin each time the ramp nears 1 (every 22 steps).
    while (_player && _player->myMoney > 0 && playerInside && takedMoney < myPrice) {
        PlayerDisplay& p = *_player;
        stabilazier += (1 - stabilazier) * kPayRamp;
        p.myMoney = SaturatingAdd(p.myMoney, -moneyExponent);
        takedMoney = SaturatingAdd(takedMoney, moneyExponent);
        if (stabilazier >= kPayRampGrow) {
            moneyExponent = SaturatingAdd(moneyExponent, 1);
            stabilazier = 0;
        }
        // The wallet stops at 0 even though the area took the whole step.
        if (p.myMoney <= 0) p.myMoney = 0;
        if (LevelManager::instance) StartRoutine(LevelManager::instance->CallSound(Sound::Unstack));
        {
            // What the area took and what the wallet lost are saved as one, so no kill makes coins appear
            // or vanish.
            ProgressBatch step(engine().store());
            engine().store().SetInt(keys::Numbered(keys::kTakedMoney, number), takedMoney);
            p.WriteText();
            p.SaveCounters();
        }
        PriceText();
        co_await Seconds(kPayStepSeconds);
    }

    // Paused or paid: the coins stop flowing; a paid area opens the next one.
    moneyExponent = 1;
    if (_player && _player->moneyVfx) _player->moneyVfx->SetActive(false);
    if (takedMoney < myPrice) co_return;
    complate = 1;
    {
        // The purchase and the raised level are saved as one: a bought area with the level not past it
        // would hide its buy area with no next area to sell, locking the park for good.
        ProgressBatch purchase(engine().store());
        engine().store().SetInt(keys::Numbered(keys::kComplate, number), 1);
        if (LevelManager::instance) LevelManager::instance->IncreaseLevel();
    }
    if (LevelManager* lm = LevelManager::instance) lm->CallNewArea();
    Log& out = log();
    gameObject()->SetActive(false);
    out.Info("Bought New Area");
}

}  // namespace sp::game
