// The characters' animation controllers, built once from CharacterClips and
// shared: every character of a kind plays the same controller, so its clips and
// their events exist once.
//
// Scene data picks one by name in an Animator's "controller" field; Library()
// holds the names. To give another kind of character a controller of its own
// (as the workers have):
//   1. add `static std::shared_ptr<AnimatorController> Rival();` here, building
//      its states from CharacterClips::Make (a new clip goes into CharacterClips);
//   2. add it to Library() in CharacterControllers.cpp under the name its
//      template will use, e.g. "rival";
//   3. write "controller": "rival" in that template's Animator;
//   4. extend the table test in tests/game/CharacterAnimationTest.cpp.
#pragma once

#include <memory>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/ControllerLibrary.h"
#include "game/sports/SportKind.h"

namespace sp::game {

class CharacterControllers {
public:
    // The player's: all 13 clips as states. Idle (entry), Run, Sit and Fly loop;
    // Shoot, Golf, Football and Baseball return to Idle; Jump, Attack, Slide,
    // Dodge and Block return to Run. A trigger of each state's name plays it;
    // "RunSpeed" (default 1) scales the run cycle.
    static std::shared_ptr<const AnimatorController> Player();

    // An AI worker's, per sport: Sit (entry), Idle and Run loop; Shoot plays the sport's shot
    // (basketball's throw, the kick, the batting swing, the golf swing) and returns to Idle. Only
    // the baseball swing keeps its "TriggedBallThrower" event: the other shots are launched by
    // the worker's own routine.
    static std::shared_ptr<const AnimatorController> Worker(SportKind sport);

    // The demo character's: Idle (entry) loops; Attack, Jump and Slide, each played
    // by the trigger of its name, return to Idle, where it may act again.
    static std::shared_ptr<const AnimatorController> Demo();

    // Every controller under the name scene data gives it: "player", "demo", and "basketballWorker",
    // "footballWorker", "baseballWorker", "golfWorker".
    static const ControllerLibrary& Library();
};

}  // namespace sp::game
