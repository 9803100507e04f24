// The side scenes' scripts as scene data names them. As in GameComponents.cpp,
// tuning comes from the scene: a reader requires each tuned field, except the
// few defaults the scripts themselves define (SplinePlayerController::sensivity
// 0.01, Launcher::time 1.5 s and Speed 5, Projectile::destroy 2 s).
#include "content/SideModeComponents.h"

#include "engine/anim/Animator.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/ContentCheck.h"
#include "engine/data/FieldReader.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/side_modes/AnimationSystem.h"
#include "game/side_modes/AnimatorDisplay.h"
#include "game/side_modes/EnemyDisplay.h"
#include "game/side_modes/Exit.h"
#include "game/side_modes/FinishPlatform.h"
#include "game/side_modes/IoCanvasManager.h"
#include "game/side_modes/Launcher.h"
#include "game/side_modes/ObstacleDisplay.h"
#include "game/side_modes/PlayerController.h"
#include "game/side_modes/Projectile.h"
#include "game/side_modes/Quit.h"
#include "game/side_modes/RunnerDrive.h"
#include "game/side_modes/RunnerSetupManager.h"
#include "game/side_modes/SplinePlayerController.h"
#include "game/side_modes/TriggerCleaner.h"
#include "game/side_modes/VersusRace.h"

namespace sp::game {

namespace {

// Shared limits for readers that accept the same kind of quantity, so tightening one affects each
// field that uses it: kSpeed covers the VersusRace speeds and also
// RunnerSetupManager::oneSecDistance. A field that needs other bounds passes its own Range at the
// call.
constexpr Range kSpeed = Range::Above(0, 1000);      // units per second
constexpr Range kDistance = Range::Above(0, 10000);  // units
constexpr Range kSeconds = Range::Above(0, 3600);
// Counts the player too, so 8 leaves room for 7 opponents. The error text subtracts one from this
// constant and follows it when it changes.
constexpr size_t kMaxRacers = 8;
constexpr size_t kMaxObstacleTemplates = 64;

void RegisterVersus(ComponentRegistry& r) {
    // ObjectRef marks the references a scene has to supply, here the start, in-game and finish
    // panels with their buttons and texts. OptionalObjectRef lets a scene omit the menu, the
    // sliders and the level and coin texts. Moving a field from one to the other changes which
    // scenes load without complaint.
    r.Register<IoCanvasManager>("IoCanvasManager", [](IoCanvasManager& c, FieldReader& f) {
        // The empty list passed as default makes this array optional. VersusRace::nameList below
        // passes none and is therefore required.
        c.flagsImageList = f.StringArray("flagsImageList", {});
        c.nickList = f.StringArray("nickList", {});
        f.OptionalObjectRef("countryDropDown", c.countryDropDown);
        f.OptionalObjectRef("mainMenuRect", c.mainMenuRect);
        f.ObjectRef("startRect", c.startRect);
        f.ObjectRef("inGameRect", c.inGameRect);
        f.ObjectRef("finishRect", c.finishRect);
        f.OptionalObjectRef("tapToPlayButton", c.tapToPlayButton);
        f.ObjectRef("nextLevelButton", c.nextLevelButton);
        f.ObjectRef("retryLevelButton", c.retryLevelButton);
        f.ObjectRef("winnerPlayerFlag", c.winnerPlayerFlag);
        f.OptionalObjectRef("playerSlider", c.playerSlider);
        f.OptionalObjectRef("enemySlider", c.enemySlider);
        f.OptionalObjectRef("enemySlider02", c.enemySlider02);
        f.OptionalObjectRef("sensivitySlider", c.sensivitySlider);
        f.OptionalObjectRef("levelText", c.levelText);
        f.OptionalObjectRef("coinText", c.coinText);
        f.OptionalObjectRef("nickInputFieldText", c.nickInputFieldText);
        f.ObjectRef("finishInfoText", c.finishInfoText);
        f.ObjectRef("waitText", c.waitText);
        f.OptionalObjectRef("sensivitySliderText", c.sensivitySliderText);
        f.ObjectRef("winnerName", c.winnerName);
    });
    r.Register<VersusRace>("VersusRace", [](VersusRace& v, FieldReader& f) {
        f.ObjectRefArray("racerList", v.racerList);
        v.nameList = f.StringArray("nameList");
        f.ObjectRefArray("flagList", v.flagList);
        f.ObjectRefArray("barList", v.barList);
        v.raceLength = f.Float("raceLength", kDistance);
        v.playerSpeed = f.Float("playerSpeed", kSpeed);
        v.opponentSpeedMin = f.Float("opponentSpeedMin", kSpeed);
        v.opponentSpeedMax = f.Float("opponentSpeedMax", kSpeed);
        // racerList sets the count the three parallel arrays are measured against, so it has to be
        // read before this point. With 3 racers the expected text becomes "one per racer (3)", and
        // a nameList of 2 entries is reported under its own field name.
        const size_t racers = v.racerList.size();
        f.Require(racers >= 2 && racers <= kMaxRacers, "racerList",
                  "the player and 1 to " + std::to_string(kMaxRacers - 1) + " opponents");
        const std::string each = "one per racer (" + std::to_string(racers) + ")";
        f.Require(v.nameList.size() == racers, "nameList", each);
        f.Require(v.flagList.size() == racers, "flagList", each);
        f.Require(v.barList.size() == racers, "barList", each);
        // Equal bounds pass, which gives a range of a single speed. A minimum of 6 with a maximum
        // of 4 is reported against opponentSpeedMax, with the minimum quoted in the message.
        f.Require(v.opponentSpeedMin <= v.opponentSpeedMax, "opponentSpeedMax",
                  "at least opponentSpeedMin (" + std::to_string(v.opponentSpeedMin) + ")");
    });
}

void RegisterRunner(ComponentRegistry& r) {
    // The result of Choice is cast straight to RunnerType, so the order of "classic" and "spline"
    // in the list has to match the enum's values. Reordering either one alone would silently swap
    // the modes.
    r.Register<RunnerSetupManager>("RunnerSetupManager", [](RunnerSetupManager& m, FieldReader& f) {
        // "type" names the component in scene data, so the field goes by "runnerType" there.
        m.type = static_cast<RunnerType>(f.Choice("runnerType", {"classic", "spline"}));
        m.levelDuration = f.Float("levelDuration", kSeconds);
        // A distance covered in one second is a speed, hence the speed limits and not kDistance.
        m.oneSecDistance = f.Float("oneSecDistance", kSpeed);
    });
    r.Register<SplinePlayerController>("SplinePlayerController", [](SplinePlayerController& c,
                                                                    FieldReader& f) {
        f.OptionalObjectRef("anmtr", c.anmtr);
        // May be left out of the scene, in which case it is 0; the range therefore starts with
        // From and not with Above as kSpeed does.
        c.movementSpeed = f.Float("movementSpeed", 0, Range::From(0, 1000));
        c.sensivity = f.Float("sensivity", c.sensivity, Range::Above(0, 10));  // units of offset per pixel
    });
    // Registered without a reader, because this type takes no fields from scene data.
    // EnemyDisplay, Quit and Exit do the same.
    r.Register<FinishPlatform>("FinishPlatform");
    r.Register<AnimatorDisplay>("AnimatorDisplay", [](AnimatorDisplay& a, FieldReader& f) {
        a.blendShapness = f.Float("blendShapness", 0);
    });
    r.Register<ObstacleDisplay>("ObstacleDisplay", [](ObstacleDisplay& o, FieldReader& f) {
        f.OptionalObjectRef("_playerDisplay", o._playerDisplay);
        f.ObjectRef("spawnPositions", o.spawnPositions);
        o.spawnObjectPrefabList = f.TemplateRefArray("spawnObjectPrefabList");
        f.OptionalObjectRef("obstacleStartPos", o.obstacleStartPos);
        f.OptionalObjectRef("obstacleEndPos", o.obstacleEndPos);
        f.OptionalObjectRef("basePlatform", o.basePlatform);
        o.spawnDetectDistance = f.Float("spawnDetectDistance", Range::From(0, 10000));
        o.directOpenObject = f.Bool("directOpenObject", false);
        o.randomSpawn = f.Bool("randomSpawn", false);
        const size_t templates = o.spawnObjectPrefabList.size();
        // Only the upper limit is checked, so an empty template list is accepted and 64 templates
        // still pass.
        f.Require(templates <= kMaxObstacleTemplates, "spawnObjectPrefabList",
                  "at most " + std::to_string(kMaxObstacleTemplates) + " templates");
        // In order, template i goes to spawn point i: each needs its point.
        const int points = f.RefChildCount("spawnPositions");
        // Depends on randomSpawn and the template list having been read above. With randomSpawn
        // false, 3 templates over 2 spawn points fail, while 3 over 3 pass. A negative count skips
        // the comparison, and is tested before the cast to size_t, which would turn it into a huge
        // number.
        f.Require(o.randomSpawn || points < 0 || templates <= static_cast<size_t>(points), "spawnPositions",
                  "an object with at least one child (spawn point) per template of spawnObjectPrefabList (" +
                      std::to_string(templates) + ") when randomSpawn is false");
    });
    r.Register<EnemyDisplay>("EnemyDisplay");
    r.Register<RunnerDrive>("RunnerDrive", [](RunnerDrive& d, FieldReader& f) {
        f.ObjectRef("setup", d.setup);
        d.runSpeed = f.Float("runSpeed", Range::From(0, 100));
    });
}

void RegisterDemo(ComponentRegistry& r) {
    r.Register<AnimationSystem>("AnimationSystem", [](AnimationSystem& a, FieldReader& f) {
        a.canDoAction = f.Bool("canDoAction", false);
    });
    r.Register<TriggerCleaner>("TriggerCleaner", [](TriggerCleaner& t, FieldReader& f) {
        t.states = f.StringArray("states");
        // Requiring the field does not rule out an array that is present but empty, so that case
        // is rejected separately. The two clear lists may be empty or missing.
        f.Require(!t.states.empty(), "states", "the names of the states it listens to");
        t.clearAtEnter = f.StringArray("clearAtEnter", {});
        t.cleatAtExit = f.StringArray("cleatAtExit", {});
        f.OptionalObjectRef("_AnimationSystem", t._AnimationSystem);
    });
    r.Register<PlayerController>("PlayerController", [](PlayerController& p, FieldReader& f) {
        p.Speed = f.Float("Speed", Range::From(0, 10000));
    });
    r.Register<Launcher>("Launcher", [](Launcher& l, FieldReader& f) {
        l.prefab = f.TemplateRef("prefab");
        // The member's current value is passed as the default, so the number lives only in the
        // script and cannot drift from a copy here. Speed below and Projectile::destroy work the
        // same way.
        l.time = f.Float("time", l.time, kSeconds);
        // Negative values are allowed, unlike PlayerController::Speed, whose range starts at 0.
        l.Speed = f.Float("Speed", l.Speed, Range::From(-1000, 1000));
    });
    // The launcher gives the launched body its speed: a template without one would fly nowhere.
    r.AddRule<Launcher>([](const Launcher& l, ContentCheck& check) {
        // The null test has to come first, since the template is dereferenced to reach its tree.
        // Only the root counts: a Rigidbody on a child of the template still fails.
        if (l.prefab && !check.TreeOf(*l.prefab).OnRoot<Rigidbody>())
            check.Fail("prefab", "expected a template with a Rigidbody on its root");
    });
    r.Register<Projectile>("Projectile", [](Projectile& p, FieldReader& f) {
        p.Explosion = f.OptionalTemplateRef("Explosion");
        p.destroy = f.Float("destroy", p.destroy, kSeconds);
    });
    r.Register<Quit>("Quit");
    r.Register<Exit>("Exit");
}

}  // namespace

// The one function here visible outside the file; the three helpers sit in the unnamed namespace.
// A new group of types takes effect only once its helper is called from here. The registered
// strings are the names scene data uses, so renaming one breaks the scenes that mention it.
void RegisterSideModeComponents(ComponentRegistry& registry) {
    RegisterVersus(registry);
    RegisterRunner(registry);
    RegisterDemo(registry);
}

}  // namespace sp::game
