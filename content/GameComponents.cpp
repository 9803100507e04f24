// The readers of the game's components. Tuning has one source, the scene data:
// a reader requires every tuned field (a scene without it is bad data, reported
// at load), and the field's C++ initial value is zero, never a second copy of
// the number. The only defaults in code are the few the game itself defines
// (PlayerDisplay::sensitivity 0.01, Destroy::time 1.5 s), and the shipped
// content agrees with them.
#include "content/GameComponents.h"

#include <cstdio>

#include "content/SideModeComponents.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/ContentCheck.h"
#include "engine/data/EngineComponents.h"
#include "engine/data/FieldReader.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "engine/ui/WorldBar.h"
#include "engine/ui/WorldLabel.h"
#include "game/ai_workers/AiDisplay.h"
#include "game/animation/CharacterControllers.h"
#include "game/balls/BallDisplay.h"
#include "game/game_flow/CanvasManager.h"
#include "game/game_flow/ConfettiManager.h"
#include "game/game_flow/GameManager.h"
#include "game/game_flow/LevelManager.h"
#include "game/game_flow/MoneyFlightDisplay.h"
#include "game/game_flow/SmallBehaviours.h"
#include "game/platforms/BallThrowerDisplay.h"
#include "game/platforms/PileFlight.h"
#include "game/platforms/PlatformDisplay.h"
#include "game/platforms/PlatformTriggerSystem.h"
#include "game/platforms/UpgradePanelDisplay.h"
#include "game/player/AimLineManager.h"
#include "game/player/CameraFraming.h"
#include "game/player/JoystickDisplay.h"
#include "game/player/PlayerDisplay.h"
#include "game/player/StackColumn.h"
#include "game/tutorial/ArrowBob.h"
#include "game/tutorial/TapTutorail.h"
#include "game/tutorial/TutorialDisplay.h"
#include "game/tutorial/TutorialManager.h"

namespace sp::game {

namespace {

// The position of the chosen name in the list becomes the enum value, so "football" gives 1 and
// must stay second. The assertion stops the build when a sport is added or removed, but a mere
// reordering of SportKind passes it, and this list then has to be reordered by hand.
SportKind ReadSport(FieldReader& f, std::string_view key) {
    static_assert(kSportCount == 4, "the options below list every sport in enum order");
    return static_cast<SportKind>(f.Choice(key, {"basketball", "football", "baseball", "golf"}));
}

// Limits of the game's tuning. Counts are what a pool or a stack allocates, so they
// stay small; prices and delays above 0, or an area is given away and a spawner stalls.
constexpr Range kPoolSize = Range::From(0, 256);
// Starts at 1, so a capacity of 0 is refused. Together with the slot checks in the player and
// worker readers, this means a carrier needs at least two slots.
constexpr Range kStackCount = Range::From(1, 1000);
// A price at this limit plus one step at the kPriceStep limit comes to 2,000,000,000, which still
// fits a 32-bit int.
constexpr Range kPrice = Range::From(1, 1000000000);
constexpr Range kPriceStep = Range::From(0, 1000000000);  // coins a price rises by per purchase
constexpr Range kDelay = Range::Above(0, 3600);           // seconds
constexpr Range kSpeed = Range::Above(0, 1000);           // units per second
constexpr size_t kThrowerSlots = 64;                      // a pitching machine's ball slots

// The spawner's ball template of each sport.
constexpr PerSport<std::string_view> kBallPrefabKeys{
    {"basketBallPrefab", "footBallPrefab", "baseBallPrefab", "golfBallPrefab"}};
// The upgrade center's worker template of each sport.
constexpr PerSport<std::string_view> kAiPrefabKeys{
    {"aiPrefab", "aiFootBallPrefab", "aiBaseballPrefab", "aiGolfPrefab"}};

// A reader fills one component and checks what its own fields can tell. Conditions that span
// several templates, such as a worker's load against a spawner's slots, go into AddRule, where
// ContentCheck can walk the templates that the component refers to.
void RegisterGameFlow(ComponentRegistry& r) {
    r.Register<GameManager>("GameManager", [](GameManager& g, FieldReader& f) {
        // The last argument is the index used when the field is absent, so a scene that says
        // nothing gets "runner". The names must keep GameType's order, since the index is cast
        // straight to the enum.
        g.gameType = static_cast<GameType>(f.Choice("gameType", {"runner", "maze", "platformer"}, 0));
    });
    r.Register<LevelManager>("LevelManager", [](LevelManager& m, FieldReader& f) {
        // The three rules on LevelManager dereference each entry without a null test, so this list
        // must never hold a null template.
        m.levelPrefabList = f.TemplateRefArray("levelPrefabList");
        m.playerPrefab = f.OptionalTemplateRef("playerPrefab");
        f.OptionalObjectRef("player", m.player);  // a scene that places its own player names it here
        f.OptionalObjectRef("autoCam", m.autoCam);
        f.OptionalObjectRef("finishPlatform", m.finishPlatform);
        m.puffParticlePrefab = f.OptionalTemplateRef("puffParticlePrefab");
        m.moneyPrefab = f.OptionalTemplateRef("moneyPrefab");
        m.particleCount = f.Int("particleCount", kPoolSize);
        // Sound names fall back to the second argument, so a scene lists only the sounds it wants
        // to replace. The same holds for the four below.
        m.stackSound = f.String("stackSound", "stack");
        m.unStackSound = f.String("unStackSound", "unstack");
        m.shootSound = f.String("shootSound", "shoot");
        m.scoreSound = f.String("scoreSound", "score");
        m.fanfareSound = f.String("fanfareSound", "fanfare");
        f.OptionalObjectRef("soundImage", m.soundImage);
    });
    // Every hireable worker of an area must be able to set off: worker k waits for
    // k x capacity / 2 listed balls, and only the spawner's slots hold balls that wait.
    r.AddRule<LevelManager>([](const LevelManager& m, ContentCheck& check) {
        // Areas are checked in list order and the first bad one ends the rule, so a second faulty
        // area shows up only once the first is corrected. The index passed to Fail tells which
        // entry it was.
        for (size_t i = 0; i < m.levelPrefabList.size(); ++i) {
            auto stations = check.TreeOf(*m.levelPrefabList[i]).All<PlatformTriggerSystem>();
            // The first station of each kind stands for the area. A second upgrade center or
            // spawner in the same template is not counted, so its slots do not add to the first
            // one's.
            const PlatformTriggerSystem *upgrade = nullptr, *spawner = nullptr;
            for (const PlatformTriggerSystem* s : stations) {
                if (s->triggerType == TriggerType::Upgrade && !upgrade) upgrade = s;
                if (s->triggerType == TriggerType::BallSpawner && !spawner) spawner = s;
            }
            // An area that hires nobody has nothing to prove here. This moves on to the next area,
            // where the failures below leave the rule altogether.
            if (!upgrade || upgrade->maxAiCount == 0) continue;
            // The sport comes from the upgrade station's own flags, not from the area's
            // PlatformDisplay. A station with only golf set needs aiGolfPrefab, and one with no
            // flag set needs aiPrefab.
            const Template* recipe = upgrade->aiPrefab[upgrade->ballSport];
            // A missing template and a template without an AiDisplay on its root both end as null
            // here, so one message covers the two cases.
            const AiDisplay* worker = recipe ? check.TreeOf(*recipe).OnRoot<AiDisplay>() : nullptr;
            if (!worker) {
                check.Fail("levelPrefabList", i,
                           "expected an upgrade center whose " +
                               std::string(kAiPrefabKeys[upgrade->ballSport]) +
                               " is a worker template with an AiDisplay on its root");
                return;
            }
            // Without a spawner the area has 0 slots, so any positive need fails below.
            const int slots = spawner ? spawner->spawnSlotCount : 0;
            // Only the last worker is tested, because the need grows with the worker's number and
            // the others wait for less. With a share of one half, 6 workers carrying 5 need 15
            // balls, so 15 slots pass and 14 fail. The product stays a double so that a fraction
            // counts: 3 workers carrying 5 need 7.5, which 7 slots do not meet, while integer
            // division would give 7 and let it through.
            const double needed = upgrade->maxAiCount * static_cast<double>(worker->maxBallStackCount) *
                                  static_cast<double>(AiDisplay::kSetOffShare);
            if (needed > slots) {
                char waits[32];
                // %g prints 7.5 as "7.5" and 15 as "15", where std::to_string on a double would
                // add trailing zeros to the message.
                std::snprintf(waits, sizeof waits, "%g", needed);
                check.Fail("levelPrefabList", i,
                           "expected an area whose worker " + std::to_string(upgrade->maxAiCount) +
                               " can set off: it waits for " + waits + " listed balls, and the spawner has " +
                               std::to_string(slots) + " slots");
                return;
            }
        }
    });
    // Every area is numbered through the PlatformDisplay on its first child and bought
    // onward at its buy station.
    r.AddRule<LevelManager>([](const LevelManager& m, ContentCheck& check) {
        for (size_t i = 0; i < m.levelPrefabList.size(); ++i) {
            ContentCheck::Tree area = check.TreeOf(*m.levelPrefabList[i]);
            // Only child 0 is looked at. A PlatformDisplay on the root or on a later child does
            // not satisfy the rule, so inserting a new first child into an area template breaks
            // it.
            if (!area.OnChild<PlatformDisplay>(0)) {
                check.Fail("levelPrefabList", i,
                           "expected an area template whose first child has a PlatformDisplay");
                return;
            }
            auto stations = area.All<PlatformTriggerSystem>();
            // none_of is true for an empty list, so an area with no stations at all is reported
            // here too.
            if (std::none_of(stations.begin(), stations.end(), [](const PlatformTriggerSystem* s) {
                    return s->triggerType == TriggerType::BuyArea;
                })) {
                check.Fail("levelPrefabList", i,
                           "expected an area template with a buy station (a PlatformTriggerSystem with "
                           "triggerType \"buyArea\")");
                return;
            }
        }
    });
    r.Register<ConfettiManager>("ConfettiManager", [](ConfettiManager& c, FieldReader& f) {
        f.OptionalObjectRefArray("confettiParticlesList", c.confettiParticlesList);
    });
    r.Register<CanvasManager>("CanvasManager", [](CanvasManager& c, FieldReader& f) {
        f.OptionalObjectRef("tapToPlayButton", c.tapToPlayButton);
        // A plain ObjectRef must be present in the scene, while the OptionalObjectRef fields
        // around it may stay unset. Code that uses the optional ones has to allow for their
        // absence.
        f.ObjectRef("nextLevelButton", c.nextLevelButton);
        f.ObjectRef("retryLevelButton", c.retryLevelButton);
        f.OptionalObjectRef("tutorialRect", c.tutorialRect);
        f.ObjectRef("mainMenuRect", c.mainMenuRect);
        f.ObjectRef("inGameRect", c.inGameRect);
        f.ObjectRef("finishRect", c.finishRect);
        f.OptionalObjectRef("levelSliderImage", c.levelSliderImage);
        f.OptionalObjectRef("levelText", c.levelText);
        f.OptionalObjectRef("moneyText", c.moneyText);
        f.OptionalObjectRef("trophyText", c.trophyText);
        f.ObjectRef("finishInfoText", c.finishInfoText);
    });
    r.Register<CameraDisplay>("CameraDisplay", [](CameraDisplay& c, FieldReader& f) {
        f.OptionalObjectRef("basketShootPos", c.basketShootPos);
        f.OptionalObjectRef("mazeCamPos", c.mazeCamPos);
        f.OptionalObjectRef("platformerCamPos", c.platformerCamPos);
        f.OptionalObjectRef("mainPos", c.mainPos);
        c.cameraTransitionDelay = f.Float("cameraTransitionDelay", Range::From(0, 60));
    });
    r.Register<CameraFraming>("CameraFraming", [](CameraFraming& c, FieldReader& f) {
        c.startFocusWeight = f.Float("startFocusWeight", Range::From(0, 1));
        c.shotFocusWeight = f.Float("shotFocusWeight", Range::From(0, 1));
        c.newAreaFocusWeight = f.Float("newAreaFocusWeight", Range::From(0, 1));
        // The zoom must be above 0, while the three weights and the duration around it may be
        // exactly 0.
        c.newAreaZoom = f.Float("newAreaZoom", Range::Above(0, 10));
        c.newAreaSeconds = f.Float("newAreaSeconds", Range::From(0, 60));
        c.portraitOffset = f.Vec3("portraitOffset");
        c.portraitLead = f.Vec3("portraitLead");
    });
    // No reader is passed because this component takes nothing from the scene data. Registering
    // the name is still needed for a scene to be able to use it.
    r.Register<MoneyDisplay>("MoneyDisplay");
    r.Register<MoneyFlightDisplay>("MoneyFlightDisplay", [](MoneyFlightDisplay& m, FieldReader& f) {
        f.ObjectRefArray("coinList", m.coinList);
        f.ObjectRef("counter", m.counter);
        m.seconds = f.Float("seconds", Range::Above(0, 10));
        // A scale of 1 is the lowest accepted, so the pulse can leave the counter's size alone or
        // enlarge it, but not shrink it. The two durations beside it must be above 0.
        m.pulseScale = f.Float("pulseScale", Range::From(1, 4));
        m.pulseSeconds = f.Float("pulseSeconds", Range::Above(0, 10));
    });
    // There is neither a fallback nor a range here, so the scene must give the delay and its value
    // is taken as written.
    r.Register<Disable>("Disable", [](Disable& d, FieldReader& f) { d.closeDelay = f.Float("closeDelay"); });
    r.Register<Destroy>("Destroy", [](Destroy& d, FieldReader& f) { d.time = f.Float("time", 1.5f); });
    r.Register<Timer>("Timer",
                      [](Timer& t, FieldReader& f) { f.OptionalObjectRef("timerText", t.timerText); });
}

void RegisterPlayer(ComponentRegistry& r) {
    r.Register<JoystickDisplay>("JoystickDisplay", [](JoystickDisplay& j, FieldReader& f) {
        f.ObjectRef("ring", j.ring);
        f.ObjectRef("knob", j.knob);
        j.radius = f.Float("radius", Range::Above(0, 2000));
    });
    r.Register<StackColumn>("StackColumn", [](StackColumn& c, FieldReader& f) {
        c.backOffset = f.Vec3("backOffset");
        // This and easePerSecond exclude 0, while the lean and sway figures between them accept
        // it, so a column may be set up with no lean or no sway.
        c.fullSpeed = f.Float("fullSpeed", Range::Above(0, 100));
        c.leanDegrees = f.Float("leanDegrees", Range::From(0, 30));
        c.swayDegrees = f.Float("swayDegrees", Range::From(0, 30));
        c.swayHz = f.Float("swayHz", Range::From(0, 10));
        c.easePerSecond = f.Float("easePerSecond", Range::Above(0, 100));
    });
    r.Register<PlayerDisplay>("PlayerDisplay", [](PlayerDisplay& p, FieldReader& f) {
        p.movementSpeed = f.Float("movementSpeed", kSpeed);
        // The fallback is the field's own initial value, read before the assignment. The number
        // therefore stands only in the class, and changing it there changes the default here.
        p.sensitivity = f.Float("sensitivity", p.sensitivity);  // 0.01 unless the template says otherwise
        // The reference list is optional to read, but an empty one cannot pass the checks below:
        // maxStackCount is at least 1 and must be less than the number of slots.
        f.OptionalObjectRefArray("ballPositionList", p.ballPositionList);
        f.OptionalObjectRef("ballPosForFootball", p.ballPosForFootball);
        f.OptionalObjectRef("righthandPos", p.righthandPos);
        f.OptionalObjectRef("trophyParent", p.trophyParent);
        p.trophyParentFollowOffset = f.Vec3("trophyParentFollowOffset");
        f.OptionalObjectRef("moneyVfx", p.moneyVfx);
        f.OptionalObjectRef("tutorialArrowFinder", p.tutorialArrowFinder);
        f.OptionalObjectRef("baseBallBat", p.baseBallBat);
        f.OptionalObjectRef("baseBallShootPoint", p.baseBallShootPoint);
        p.shootDelay = f.Float("shootDelay", Range::From(0, 60));
        f.OptionalObjectRef("ballHandPos", p.ballHandPos);
        f.OptionalObjectRef("footPos", p.footPos);
        // The scene key is flat although the field sits inside the nested shot member, so moving
        // the field in C++ need not change the content.
        p.shot.ikOnFootBall = f.Bool("ikOnFootBall", false);
        f.OptionalObjectRef("hand01", p.hand01);
        f.OptionalObjectRef("hand02", p.hand02);
        f.OptionalObjectRef("ballPosForGolf", p.ballPosForGolf);
        f.OptionalObjectRef("golfStick", p.golfStick);
        p.moneyIncreaseValue = f.Int("moneyIncreaseValue", kPrice);
        f.OptionalObjectRef("trophyText", p.trophyText);
        p.baseStackCount = f.Int("baseStackCount", kStackCount);
        p.maxStackCount = f.Int("maxStackCount", kStackCount);
        // Each carried ball shows in a slot of its own.
        const int slots = static_cast<int>(p.ballPositionList.size());
        // This and the next check keep baseStackCount <= maxStackCount < slots. With 21 slots a
        // maximum of 20 passes and 21 is reported, and the base may then be anything from 1 to 20.
        f.Require(p.baseStackCount <= p.maxStackCount, "baseStackCount",
                  "at most maxStackCount (" + std::to_string(p.maxStackCount) + ")");
        // A full stack must leave a slot hidden, or the shooting loop would never start.
        f.Require(p.maxStackCount < slots, "maxStackCount",
                  "fewer than the number of stack slots in ballPositionList (" + std::to_string(slots) + ")");
        // Each sport starts from the same base capacity, so this has to come after baseStackCount
        // is read. Filling it earlier would spread the zero initial value.
        p.stackCapacity.Fill(p.baseStackCount);
        // The first pickup is tested against this, before any sport's capacity is adopted.
        p.maxBallStackCount = f.Int("maxBallStackCount", kStackCount);
        // Being at most maxStackCount also keeps this below the slot count. It is not tied to
        // baseStackCount: with a base of 10 and a maximum of 20, a value of 15 is accepted.
        f.Require(p.maxBallStackCount <= p.maxStackCount, "maxBallStackCount",
                  "at most maxStackCount (" + std::to_string(p.maxStackCount) + ")");
    });
    r.Register<AimLineManager>("AimLineManager", [](AimLineManager& a, FieldReader& f) {
        f.ObjectRef("startPoint", a.startPoint);
        f.ObjectRef("peakPoint", a.peakPoint);
        f.ObjectRef("endPoint", a.endPoint);
        // The scene key has no leading underscore although the member does. Renaming the member
        // must leave the key as it is, or existing content stops matching.
        f.OptionalObjectRef("lineRenderer", a._lineRenderer);
        // Below one step the curve never reaches its end; far above, the steps vanish in single precision.
        a.vertexCount = f.Float(
            "vertexCount", Range::From(AimLineManager::kMinVertexCount, AimLineManager::kMaxVertexCount));
        a.point2YPosition = f.Float("point2YPosition", Range::From(-1000, 1000));
        a.spherePrefab = f.OptionalTemplateRef("spherePrefab");
    });
}

void RegisterPlatforms(ComponentRegistry& r) {
    r.Register<PlatformDisplay>("PlatformDisplay", [](PlatformDisplay& p, FieldReader& f) {
        // The area's sport is given by name here, while the stations use three flags. The pitching
        // machine rule goes by this field, and the worker rule by the station's flags.
        p.ball = ReadSport(f, "ball");
        f.ObjectRef("targetPoint", p.targetPoint);
        f.OptionalObjectRef("shootPoint", p.shootPoint);
        f.OptionalObjectRef("shootPositionsForAi", p.shootPositionsForAi);
        f.OptionalObjectRef("shopCenter", p.shopCenter);
        f.OptionalObjectRef("upgradeCenter", p.upgradeCenter);
        f.OptionalObjectRef("ballSpawnCenter", p.ballSpawnCenter);
        f.OptionalObjectRefArray("navFloors", p.navFloors);
    });
    r.Register<PileFlight>("PileFlight", [](PileFlight& p, FieldReader& f) {
        f.ObjectRef("look", p.look);
        p.seconds = f.Float("seconds", Range::Above(0, 10));
        p.height = f.Float("height", Range::From(0, 20));
        p.stagger = f.Float("stagger", Range::From(0, 2));
    });
    // One component serves four kinds of station, so most references are optional for all of them,
    // and the tuning of a kind is required only inside the test for that kind. On other kinds
    // those fields keep their initial values.
    r.Register<PlatformTriggerSystem>("PlatformTriggerSystem", [](PlatformTriggerSystem& s, FieldReader& f) {
        // This must be read first, because the branches further down decide by it which fields are
        // required. The names follow TriggerType's order.
        s.triggerType =
            static_cast<TriggerType>(f.Choice("triggerType", {"shop", "upgrade", "ballSpawner", "buyArea"}));
        // Ball spawner.
        for (SportKind sport : kSports) s.ballPrefab[sport] = f.OptionalTemplateRef(kBallPrefabKeys[sport]);
        f.OptionalObjectRef("ballSpawnPositions", s.ballSpawnPositions);
        // A negative child count is turned into 0, so an unusable reference reads as a spawner
        // without slots. The worker rule on LevelManager compares its need with this number.
        s.spawnSlotCount = std::max(0, f.RefChildCount("ballSpawnPositions"));
        // Scene data names the sport by three flags, tested in this order; none means basketball.
        const bool footBall = f.Bool("footBall", false);
        const bool baseBall = f.Bool("baseBall", false);
        const bool golf = f.Bool("golf", false);
        // The first set flag wins, so a station with both footBall and golf set is a football one.
        // The result also picks the upgrade center's worker template, not just the spawner's ball.
        s.ballSport = footBall   ? SportKind::Football
                      : baseBall ? SportKind::Baseball
                      : golf     ? SportKind::Golf
                                 : SportKind::Basketball;
        f.OptionalObjectRef("ballStartPos", s.ballStartPos);
        f.OptionalObjectRef("ballFinishPos", s.ballFinishPos);
        if (s.triggerType == TriggerType::BallSpawner) {
            s.ballSpawnDelay = f.Float("ballSpawnDelay", kDelay);
            s.minSpawnDelay = f.Float("minSpawnDelay", kDelay);
        }
        // Shop.
        f.OptionalObjectRefArray("moneyList", s.moneyList);
        f.OptionalObjectRef("pileLaunchPoint", s.pileLaunchPoint);
        // Upgrade center: its tuning is required of upgrade centers alone.
        f.OptionalObjectRef("aiSpawnPositions", s.aiSpawnPositions);
        s.seatCount = std::max(0, f.RefChildCount("aiSpawnPositions"));
        for (SportKind sport : kSports) s.aiPrefab[sport] = f.OptionalTemplateRef(kAiPrefabKeys[sport]);
        if (s.triggerType == TriggerType::Upgrade) {
            s.aiPrice = f.Int("aiPrice", kPrice);
            s.stackPrice = f.Int("stackPrice", kPrice);
            s.delayPrice = f.Int("delayPrice", kPrice);
            s.increasePriceForAi = f.Int("increasePriceForAi", kPriceStep);
            s.increasePriceForStackCount = f.Int("increasePriceForStackCount", kPriceStep);
            s.increasePriceForBallDelay = f.Int("increasePriceForBallDelay", kPriceStep);
            // The index counts from 1, so with four sports 1 to 4 are accepted and 0 is refused.
            s.upgradeCenterIndex =
                f.Int("upgradeCenterIndex", Range::From(1, static_cast<double>(kSportCount)));
            // 0 is accepted and means a center that hires nobody, which the worker rule then
            // skips. With 6 seats the check below accepts 6 and reports 7.
            s.maxAiCount = f.Int("maxAiCount", kPoolSize);
            // A hire needs a seated worker waiting for it.
            f.Require(
                s.maxAiCount <= s.seatCount, "maxAiCount",
                "at most the number of seats under aiSpawnPositions (" + std::to_string(s.seatCount) + ")");
        }
        // Buy area.
        if (s.triggerType == TriggerType::BuyArea) s.myPrice = f.Int("myPrice", kPrice);
        f.OptionalObjectRef("fillSlider", s.fillSlider);
        f.OptionalObjectRef("myPriceText", s.myPriceText);
    });
    // A spawned ball shows the model of its sport, one child per sport in SportKind's order.
    r.AddRule<PlatformTriggerSystem>([](const PlatformTriggerSystem& s, ContentCheck& check) {
        // Every station is checked for whichever ball templates it names, whatever its trigger
        // type, and a sport without one is skipped. The loop carries on after a failure, so
        // several bad templates are each reported under their own key.
        for (SportKind sport : kSports) {
            const Template* prefab = s.ballPrefab[sport];
            if (!prefab) continue;
            ContentCheck::Tree ball = check.TreeOf(*prefab);
            // Further children after the sport models are allowed. Only the number is tested, not
            // the order, so a template with two models swapped passes and has to be put right by
            // eye.
            if (!ball.OnRoot<BallDisplay>() || ball.ChildCount() < kSportCount)
                check.Fail(kBallPrefabKeys[sport],
                           "expected a ball template with a BallDisplay on its root and its " +
                               std::to_string(kSportCount) + " sport models as its first children");
        }
    });
    r.Register<BallThrowerDisplay>("BallThrowerDisplay", [](BallThrowerDisplay& t, FieldReader& f) {
        f.ObjectRefArray("myBallList", t.myBallList);
        // An empty list is refused as well as one that is too long: 64 slots pass and 65 do not.
        f.Require(!t.myBallList.empty() && t.myBallList.size() <= kThrowerSlots, "myBallList",
                  "1 to " + std::to_string(kThrowerSlots) + " ball slots");
        f.ObjectRef("ballShootPoint", t.ballShootPoint);
        f.ObjectRef("ballStackPoint", t.ballStackPoint);
        f.OptionalObjectRef("playerShootPos", t.playerShootPos);
    });
    // Baseballs lead nowhere without the machine: its zones take them and it pitches them, and a
    // zone finds its machine on itself or a parent.
    r.AddRule<LevelManager>([](const LevelManager& m, ContentCheck& check) {
        for (size_t i = 0; i < m.levelPrefabList.size(); ++i) {
            ContentCheck::Tree area = check.TreeOf(*m.levelPrefabList[i]);
            const PlatformDisplay* record = area.OnChild<PlatformDisplay>(0);
            // A missing PlatformDisplay is not reported here, since the earlier rule on the first
            // child already does that. The test only guards the read of the sport.
            if (record && record->ball == SportKind::Baseball && area.All<BallThrowerDisplay>().empty()) {
                check.Fail(
                    "levelPrefabList", i,
                    "expected a baseball area template with its pitching machine (a BallThrowerDisplay)");
                return;
            }
            // The tags are looked up in areas of every sport, not just baseball. A golf area
            // without them passes, but one stray "CallBall" node outside a machine fails it.
            for (const char* tag : {"BallThrower", "CallBall"})
                for (int zone : area.NodesTagged(tag))
                    if (!area.OnNodeOrAbove<BallThrowerDisplay>(zone)) {
                        check.Fail("levelPrefabList", i,
                                   "expected the zone \"" + std::string(area.NodeName(zone)) +
                                       "\" tagged \"" + tag +
                                       "\" to be its pitching machine or inside it (a BallThrowerDisplay)");
                        return;
                    }
        }
    });
}

void RegisterUpgradePanel(ComponentRegistry& r) {
    r.Register<UpgradePanelDisplay>("UpgradePanelDisplay", [](UpgradePanelDisplay& u, FieldReader& f) {
        f.ObjectRef("panel", u.panel);
        f.ObjectRef("aiPriceText", u.aiPriceText);
        f.ObjectRef("stackPriceText", u.stackPriceText);
        f.ObjectRef("delayPriceText", u.delayPriceText);
        f.ObjectRef("playerMoneyText", u.playerMoneyText);
    });
}

void RegisterWorkers(ComponentRegistry& r) {
    r.Register<AiDisplay>("AiDisplay", [](AiDisplay& a, FieldReader& f) {
        // This list is separate from the one in ReadSport and has no assertion beside it, so a
        // change to SportKind must be carried over here as well.
        a.ai = static_cast<SportKind>(f.Choice("ai", {"basketball", "football", "baseball", "golf"}));
        f.OptionalObjectRef("baseBallBat", a.baseBallBat);
        f.OptionalObjectRef("baseBallBatStartPos", a.baseBallBatStartPos);
        f.OptionalObjectRef("baseBallBatShootPos", a.baseBallBatShootPos);
        f.OptionalObjectRef("ballThrowPositionForBaseBall", a.ballThrowPositionForBaseBall);
        f.ObjectRefArray("ballPositionList", a.ballPositionList);
        f.OptionalObjectRefArray("hairList", a.hairList);
        // Raising this also raises what the area rule demands of the spawner. With 6 workers and a
        // share of one half, going from 5 to 6 balls moves the need from 15 slots to 18.
        a.maxBallStackCount = f.Int("maxBallStackCount", kStackCount);
        // As for the player, a full stack leaves one slot hidden.
        const int slots = static_cast<int>(a.ballPositionList.size());
        f.Require(a.maxBallStackCount < slots, "maxBallStackCount",
                  "fewer than the number of stack slots in ballPositionList (" + std::to_string(slots) + ")");
        a.shootDelay = f.Float("shootDelay", Range::From(0, 60));
        f.OptionalObjectRef("footballShootPos", a.footballShootPos);
        f.OptionalObjectRef("basketShootPos", a.basketShootPos);
        f.OptionalObjectRef("lefthandPos", a.lefthandPos);
        f.OptionalObjectRef("righthandPos", a.righthandPos);
    });
}

void RegisterBalls(ComponentRegistry& r) {
    r.Register<BallDisplay>("BallDisplay",
                            [](BallDisplay& b, FieldReader& f) { b.ball = ReadSport(f, "ball"); });
}

void RegisterTutorial(ComponentRegistry& r) {
    r.Register<TutorialDisplay>("TutorialDisplay", [](TutorialDisplay& t, FieldReader& f) {
        f.ObjectRefArray("arrowList", t.arrowList);
        f.OptionalObjectRefArray("ballList", t.ballList);
        // The bare 0 is a fallback for an absent field, not a limit. Passing a Range instead would
        // make the field required and bounded, as with the other counts.
        t.ballCount = f.Int("ballCount", 0);
    });
    r.Register<TutorialManager>("TutorialManager", [](TutorialManager& m, FieldReader& f) {
        f.OptionalObjectRef("tutorialSteps", m.tutorialSteps);
    });
    r.Register<TapTutorail>("TapTutorail", [](TapTutorail& t, FieldReader& f) {
        f.ObjectRef("clickHandImage", t.clickHandImage);
        f.ObjectRef("basicHandImage", t.basicHandImage);
        f.ObjectRef("origin", t.origin);
        // With no second argument the flag must be in the scene, unlike the sport flags of a
        // station, which are false when left out.
        t.alwaysFollow = f.Bool("alwaysFollow");
        t.resetMouse = f.Bool("resetMouse");
        t.offset = f.Float("offset", Range::From(0, 10000));  // pixels
    });
    r.Register<ArrowBob>("ArrowBob", [](ArrowBob& b, FieldReader& f) {
        b.amplitude = f.Float("amplitude", Range::From(0, 100));
        // A period of 0 is refused, while an amplitude of 0 is accepted.
        b.period = f.Float("period", Range::Above(0, 3600));
    });
}

}  // namespace

// A new component must be registered in a function called from here, or the registry has no reader
// under its name. RegisterPlatforms adds a rule to LevelManager, whose reader RegisterGameFlow has
// registered by then.
void RegisterGameComponents(ComponentRegistry& registry) {
    RegisterAnimatorComponent(registry, CharacterControllers::Library());
    RegisterGameFlow(registry);
    RegisterPlayer(registry);
    RegisterPlatforms(registry);
    RegisterBalls(registry);
    RegisterUpgradePanel(registry);
    RegisterWorkers(registry);
    RegisterSideModeComponents(registry);
    RegisterTutorial(registry);
}

}  // namespace sp::game
