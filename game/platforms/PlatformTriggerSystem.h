// The logic of an area's stations: shop, upgrade center, ball spawner and buy
// area. Each station finds its area record among its parents and the player
// through the level manager; only the player's contacts make a station act.
#pragma once

#include <vector>

#include "game/balls/BallSource.h"
#include "game/sports/SportKind.h"

namespace sp {
class UiText;
class WorldBar;
class WorldLabel;
struct Template;
}  // namespace sp

namespace sp::game {

class AiDisplay;
class PlatformDisplay;
class SeatedWorker;
class StationVisitor;

enum class TriggerType { Shop = 0, Upgrade = 1, BallSpawner = 2, BuyArea = 3 };

// A ball spawner's list of the balls parked at it is the BallSource's.
class PlatformTriggerSystem : public BallSource {
public:
    // Fixed by the game's rules.
    static constexpr float kSpawnerStartSeconds =
        0.5f;                                     // before the slots are collected, and after the start tap
    static constexpr float kSlideSeconds = 1.0f;  // a new ball's slide and turn into its slot
    static constexpr float kParkUp = 0.53f;       // a parked ball above its slot, along the slot's up
    static constexpr float kParkBack = 0.95f;     // and behind it, against the slot's forward
    static constexpr float kPayStartSeconds = 0.25f;     // standing in the buy area before coins flow
    static constexpr float kPayStepSeconds = 0.05f;      // between two paying-in steps
    static constexpr float kPayRamp = 0.1f;              // share of the way to 1 per step
    static constexpr float kPayRampGrow = 0.9f;          // ramp value at which a step grows by a coin
    static constexpr float kBoughtCheckSeconds = 0.2f;   // after a price refresh, before "Complate" is read
    static constexpr float kSeatingStartSeconds = 0.3f;  // upgrade center: before the saved counts are read
    static constexpr float kSeatingStepSeconds = 0.1f;   // between two seated workers
    static constexpr float kFirstPricesSeconds = 1.0f;   // after the start tap, before the labels are written
    static constexpr float kDelayCut = -0.3f;            // share of the spawn delay one upgrade adds

    // Common.
    TriggerType triggerType = TriggerType::Shop;
    Ref<StationVisitor> _player;
    Ref<PlatformDisplay> _platform;

    // Ball spawner.
    PerSport<const Template*> ballPrefab{};               // the ball template of each sport
    Ref<SceneObject> ballSpawnPositions;                  // its children are the spawn slots
    std::vector<Ref<SceneObject>> ballSpawnPositionList;  // the slots, collected at start
    float ballSpawnDelay = 0;                             // seconds between two cycles, > 0
    SportKind ballSport = SportKind::Basketball;          // which ball (and worker) template it uses
    Ref<SceneObject> ballStartPos, ballFinishPos;         // a new ball slides from the first to the second
    float minSpawnDelay = 0;                              // seconds, the lowest ballSpawnDelay allowed
    int delayCount = 0;                                   // spawn-delay upgrades bought for this area
    int spawnSlotCount = 0;  // children of ballSpawnPositions in the scene data, for the load-time checks

    // Shop.
    std::vector<Ref<SceneObject>> moneyList;  // the money piles; an inactive one is free
    Ref<SceneObject> pileLaunchPoint;         // where the piles set out fly from; optional (the station)

    // Upgrade center. The panel and its labels are the game's one upgrade panel, bound at start.
    int aiPrice = 0;     // coins for the next worker, > 0
    int stackPrice = 0;  // coins for the next capacity upgrade, > 0
    int delayPrice = 0;  // coins for the next spawn-delay upgrade, > 0
    Ref<UiText> playerMoneyText;
    Ref<SceneObject> upgradePanel;
    Ref<SceneObject> aiSpawnPositions;      // its children are the workers' seats
    int seatCount = 0;                      // children of aiSpawnPositions in the scene data
    std::vector<Ref<SceneObject>> posList;  // the seats, collected at start
    PerSport<const Template*> aiPrefab{};   // the worker template of each sport; ballSport picks
    int activeAiCount = 0;                  // workers bought here
    int maxAiCount = 0;                     // the most workers this area can hire, <= seats
    // Coins added to the matching price after each purchase, >= 0.
    int increasePriceForStackCount = 0, increasePriceForBallDelay = 0, increasePriceForAi = 0;
    int stackCount = 0;                  // capacity upgrades bought for this center's sport
    int aiNumber = 0;                    // workers created here; the next one's number
    std::vector<Ref<AiDisplay>> aiList;  // in creation order; each worker enters itself as it takes its seat
    int upgradeCenterIndex = 0;          // sport + 1 (1 to 4): keys the capacity upgrades
    Ref<UiText> aiPriceText, stackPriceText, delayPriceText;

    // Buy area.
    bool playerInside = false;
    int myPrice = 0;     // coins for the next area, > 0
    int takedMoney = 0;  // coins paid so far; may pass myPrice by less than one step
    Ref<WorldBar> fillSlider;
    Ref<WorldLabel> myPriceText;
    int complate = 0;       // 1 once bought
    int moneyExponent = 1;  // coins the next paying-in step moves

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    Routine BallSpawner();

    // Upgrade center: the panel and its three purchases.
    void OpenPanel();
    void PanelClosed();
    void BuyAI();
    void BuyStack();
    void BuySpawnDelay();
    void WritePrice();
    // Whether the game's upgrade panel shows this center.
    bool PanelShown() const;

    // The paid share shown on the bar: within [0, 1], and full for a price of 0 or less.
    static float PaidFraction(int paid, int price);

    // Shop: saves how many piles wait to be collected; called inside the batch of the trade or pickup.
    void SaveWaitingPiles();

private:
    void RestoreWaitingPiles();
    void Exchange();
    void PriceText();
    Routine TakeMoney();
    Routine BuyAreaComplateChecker();
    const Template* WorkerTemplate() const { return aiPrefab[ballSport]; }
    void CallAi(bool start);
    void CheckStackCount();
    void ReadSharedStack();
    Routine SetPositionsForUpgradeCenter();

    std::vector<Ref<SeatedWorker>> seated_;  // aiList's workers, in its order, as the center reaches them
};

}  // namespace sp::game
