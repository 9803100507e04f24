#include "game/platforms/PlatformTriggerSystem.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/store/ProgressBatch.h"
#include "engine/ui/UiText.h"
#include "engine/ui/WorldBar.h"
#include "engine/ui/WorldLabel.h"
#include "game/balls/BallDisplay.h"
#include "game/game_flow/CanvasManager.h"
#include "game/game_flow/Counters.h"
#include "game/game_flow/GameManager.h"
#include "game/game_flow/LevelManager.h"
#include "game/game_flow/SaveKeys.h"
#include "game/game_flow/SavedValues.h"
#include "game/platforms/PileFlight.h"
#include "game/platforms/PlatformDisplay.h"
#include "game/platforms/SeatedWorker.h"
#include "game/platforms/StationVisitor.h"
#include "game/platforms/UpgradePanelDisplay.h"

namespace sp::game {

namespace {

bool Running() {
    return GameManager::instance && GameManager::instance->isGameRunning;
}

constexpr glm::vec4 kAvailableColour{1, 1, 1, 1};
constexpr glm::vec4 kRefusedColour{1, 0, 0, 1};
constexpr const char* kNotEnoughMoney = "Not Enough Money";
constexpr const char* kMax = "Max";

std::string Coins(int amount) {
    return std::to_string(amount) + "$";
}

// A price label: the price in white while it can be bought, else why not, in red.
void PriceLabel(const Ref<UiText>& label, bool belowLimit, int wallet, int price) {
    if (!label) return;
    const bool affordable = wallet >= price;
    label->text = affordable && belowLimit ? Coins(price) : (affordable ? kMax : kNotEnoughMoney);
    label->colour = affordable && belowLimit ? kAvailableColour : kRefusedColour;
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
        _player = LevelManager::instance->player->GetComponent<StationVisitor>();

    switch (triggerType) {
        case TriggerType::Shop:
            RestoreWaitingPiles();
            break;
        case TriggerType::BallSpawner:
            StartRoutine(BallSpawner());
            break;
        case TriggerType::Upgrade:
            if (UpgradePanelDisplay* panel = UpgradePanelDisplay::instance) {
                upgradePanel = panel->panel;
                aiPriceText = panel->aiPriceText;
                stackPriceText = panel->stackPriceText;
                delayPriceText = panel->delayPriceText;
                playerMoneyText = panel->playerMoneyText;
            }
            StartRoutine(SetPositionsForUpgradeCenter());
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
    if (triggerType == TriggerType::Upgrade) OpenPanel();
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

// ---- Upgrade center ----

bool PlatformTriggerSystem::PanelShown() const {
    UpgradePanelDisplay* panel = UpgradePanelDisplay::instance;
    return panel && panel->owner.get() == this && upgradePanel && upgradePanel->activeInHierarchy();
}

void PlatformTriggerSystem::ReadSharedStack() {
    // Every center of a sport shares its capacity keys: another one may have sold a step since.
    stackCount =
        LoadIntInRange(engine(), keys::Numbered(keys::kStackCount, upgradeCenterIndex), 0, INT32_MAX);
    if (stackCount > 0)
        stackPrice =
            LoadIntInRange(engine(), keys::Numbered(keys::kStackPrice, upgradeCenterIndex), 1, INT32_MAX);
}

void PlatformTriggerSystem::OpenPanel() {
    if (CanvasManager::instance && CanvasManager::instance->inGameRect)
        CanvasManager::instance->inGameRect->SetActive(false);
    if (_player) {
        _player->waitInput = true;
        _player->lookStore = true;
        _player->FingerUp();
    }
    if (UpgradePanelDisplay::instance) UpgradePanelDisplay::instance->owner = this;
    if (playerMoneyText && _player) playerMoneyText->text = Coins(_player->myMoney);
    WritePrice();
    if (upgradePanel) upgradePanel->SetActive(true);
}

void PlatformTriggerSystem::PanelClosed() {
    if (_player) {
        _player->waitInput = false;
        _player->lookStore = false;
    }
    if (CanvasManager::instance && CanvasManager::instance->inGameRect)
        CanvasManager::instance->inGameRect->SetActive(true);
}

void PlatformTriggerSystem::WritePrice() {
    // The labels are shared: only the center the panel shows (or none yet) writes them.
    UpgradePanelDisplay* panel = UpgradePanelDisplay::instance;
    if (panel && panel->owner && panel->owner.get() != this) return;
    ReadSharedStack();
    const int wallet = _player ? _player->myMoney : 0;
    PlatformTriggerSystem* spawner = _platform ? _platform->ballSpawnCenter.get() : nullptr;
    const bool delayLeft = spawner && spawner->ballSpawnDelay > spawner->minSpawnDelay;
    PriceLabel(delayPriceText, delayLeft, wallet, delayPrice);
    PriceLabel(aiPriceText, activeAiCount < maxAiCount, wallet, aiPrice);
    const bool stackLeft = _player && stackCount < _player->maxStackCount - _player->baseStackCount;
    PriceLabel(stackPriceText, stackLeft, wallet, stackPrice);
    if (playerMoneyText) playerMoneyText->text = Coins(wallet);
}

void PlatformTriggerSystem::BuyAI() {
    if (!_player) return;
    StationVisitor& p = *_player;
    // A hire needs a seated worker waiting for it; without one nothing is charged.
    int hiredCount = 0;
    bool waiting = false;
    for (const auto& worker : seated_) {
        if (!worker) continue;
        hiredCount += worker->hired;
        waiting = waiting || !worker->hired;
    }
    if (hiredCount >= maxAiCount || !waiting || p.myMoney < aiPrice) return;

    // One purchase, one save: the count, the raised price and the wallet together.
    ProgressBatch purchase(engine().store());
    const int number = _platform ? _platform->platformNumber : 0;
    activeAiCount = SaturatingAdd(activeAiCount, 1);
    CallAi(false);
    engine().store().SetInt(keys::Numbered(keys::kAiCount, number), activeAiCount);
    p.myMoney -= aiPrice;
    aiPrice = SaturatingAdd(aiPrice, increasePriceForAi);
    engine().store().SetInt(keys::Numbered(keys::kAiPrice, number), aiPrice);
    WritePrice();
    p.WriteText();
    p.SaveCounters();
}

void PlatformTriggerSystem::BuyStack() {
    log().Info("Stack");
    if (!_player) return;
    StationVisitor& p = *_player;
    ReadSharedStack();
    if (p.myMoney < stackPrice || stackCount >= p.maxStackCount - p.baseStackCount) return;
    ProgressBatch purchase(engine().store());
    p.myMoney -= stackPrice;
    stackPrice = SaturatingAdd(stackPrice, increasePriceForStackCount);
    stackCount = SaturatingAdd(stackCount, 1);
    CheckStackCount();
    engine().store().SetInt(keys::Numbered(keys::kStackPrice, upgradeCenterIndex), stackPrice);
    engine().store().SetInt(keys::Numbered(keys::kStackCount, upgradeCenterIndex), stackCount);
    WritePrice();
    p.WriteText();
    p.SaveCounters();
}

void PlatformTriggerSystem::CheckStackCount() {
    if (!_player) return;
    StationVisitor& p = *_player;
    // The index is the sport plus one; any other index changes no capacity.
    if (upgradeCenterIndex >= 1 && upgradeCenterIndex <= static_cast<int>(kSportCount))
        p.stackCapacity[kSports[static_cast<size_t>(upgradeCenterIndex - 1)]] =
            SaturatingAdd(p.baseStackCount, stackCount);
    p.CheckBallType();
}

void PlatformTriggerSystem::BuySpawnDelay() {
    log().Info("Spawn Delay");
    if (!_player) return;
    StationVisitor& p = *_player;
    if (p.myMoney < delayPrice) return;
    PlatformTriggerSystem* spawner = _platform ? _platform->ballSpawnCenter.get() : nullptr;
    if (!spawner) return;
    if (spawner->ballSpawnDelay <= spawner->minSpawnDelay) {
        if (delayPriceText) delayPriceText->text = kMax;
        return;
    }
    ProgressBatch purchase(engine().store());
    const float d = spawner->ballSpawnDelay;
    spawner->ballSpawnDelay = d + d * kDelayCut;
    if (spawner->ballSpawnDelay < spawner->minSpawnDelay) spawner->ballSpawnDelay = spawner->minSpawnDelay;

    const int number = _platform->platformNumber;
    engine().store().SetFloat(keys::Numbered(keys::kBallSpawnDelay, number), spawner->ballSpawnDelay);
    p.myMoney -= delayPrice;
    delayPrice = SaturatingAdd(delayPrice, increasePriceForBallDelay);
    delayCount = SaturatingAdd(delayCount, 1);
    engine().store().SetInt(keys::Numbered(keys::kDelayPrice, number), delayPrice);
    engine().store().SetInt(keys::Numbered(keys::kDelayCount, number), delayCount);
    WritePrice();
    p.WriteText();
    p.SaveCounters();
}

void PlatformTriggerSystem::CallAi(bool start) {
    if (!start) {
        // Hiring: the first seated worker still waiting gets to work.
        for (const auto& worker : seated_) {
            if (!worker || worker->hired) continue;
            worker->StartWork();
            return;
        }
        return;
    }

    // Seating: the first seat with nobody on it.
    SceneObject* seat = nullptr;
    for (const auto& s : posList)
        if (s && s->transform.ChildCount() == 0) {
            seat = s.get();
            break;
        }
    const Template* recipe = WorkerTemplate();
    if (!seat || !recipe) return;

    aiNumber = SaturatingAdd(aiNumber, 1);
    SceneObject* object = scene().Instantiate(*recipe);
    object->transform.SetPositionAndRotation(seat->transform.Position(), seat->transform.Rotation());
    object->transform.SetParent(&seat->transform, true);
    auto* worker = object->GetComponent<SeatedWorker>();
    assert(worker && "A worker template needs an AiDisplay on its root");
    if (!worker) return;
    seated_.push_back(worker);
    worker->TakeSeat(*this, aiNumber, activeAiCount >= aiNumber);
}

Routine PlatformTriggerSystem::SetPositionsForUpgradeCenter() {
    co_await Seconds(kSeatingStartSeconds);

    // Restore what was bought; a price is read only once something was bought at it.
    // Counts are at least 0 and prices at least 1 coin, whatever a damaged save holds.
    Engine& e = engine();
    const int number = _platform ? _platform->platformNumber : 0;
    activeAiCount = LoadIntInRange(e, keys::Numbered(keys::kAiCount, number), 0, INT32_MAX);
    delayCount = LoadIntInRange(e, keys::Numbered(keys::kDelayCount, number), 0, INT32_MAX);
    stackCount = LoadIntInRange(e, keys::Numbered(keys::kStackCount, upgradeCenterIndex), 0, INT32_MAX);
    if (activeAiCount > 0) aiPrice = LoadIntInRange(e, keys::Numbered(keys::kAiPrice, number), 1, INT32_MAX);
    if (stackCount > 0)
        stackPrice = LoadIntInRange(e, keys::Numbered(keys::kStackPrice, upgradeCenterIndex), 1, INT32_MAX);
    CheckStackCount();
    if (delayCount > 0)
        delayPrice = LoadIntInRange(e, keys::Numbered(keys::kDelayPrice, number), 1, INT32_MAX);

    // One worker per seat, 0.1 s apart; the first activeAiCount of them are hired.
    if (aiSpawnPositions)
        for (int i = 0; i < aiSpawnPositions->transform.ChildCount(); ++i)
            posList.push_back(aiSpawnPositions->transform.GetChild(i)->gameObject());
    for (size_t i = 0; i < posList.size(); ++i) {
        CallAi(true);
        co_await Seconds(kSeatingStepSeconds);
    }

    while (!Running()) co_await NextFixedStep();
    co_await Seconds(kFirstPricesSeconds);
    WritePrice();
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
    StationVisitor& p = *_player;
    // Trophies become piles: both are saved at once, so a kill can neither lose nor double them.
    ProgressBatch trade(engine().store());
    if (LevelManager::instance) StartRoutine(LevelManager::instance->CallSound(Sound::Unstack));
    // One trophy buys one free pile; the rest wait for a later visit.
    int left = p.trophyCount;
    const glm::vec3 launch = (pileLaunchPoint ? pileLaunchPoint->transform : transform()).Position();
    int launched = 0;
    for (const auto& pile : moneyList) {
        if (left <= 0) break;
        if (!pile || pile->activeSelf()) continue;
        --left;
        --p.trophyCount;
        pile->SetActive(true);
        if (auto* flight = pile->GetComponent<PileFlight>()) flight->Launch(launch, launched++);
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
        StationVisitor& p = *_player;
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
