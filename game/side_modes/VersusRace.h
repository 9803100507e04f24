// The versus scene's race and its wiring to the screens: the start button waits
// for the opponents and counts down, then the racers run to the line (the
// player while the screen is held, the opponents at a speed drawn per race);
// the first across opens the winner screen. The finish screen's buttons start
// the next race.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Script.h"

namespace sp {
class UiImage;
}

namespace sp::game {

class VersusRace : public Script {
public:
    std::vector<Ref<SceneObject>> racerList;  // entry 0 is the player; each runs along +Z from its start
    std::vector<std::string> nameList;        // one per racer, shown on the winner screen
    std::vector<Ref<UiImage>> flagList;       // one per racer: its flag, given to the winner screen
    std::vector<Ref<UiImage>> barList;        // one per racer: its progress bar, filled along the race
    float raceLength = 0;                     // units from start to line, > 0
    float playerSpeed = 0;                    // units per second while the screen is held, > 0
    float opponentSpeedMin = 0, opponentSpeedMax = 0;  // units per second, drawn per opponent and race

    void OnCreate() override;
    void Start() override;
    void Update() override;

    // The start button: wait for the opponents, count down, race.
    void Play();
    // The finish screen's buttons: play resumes through the screens' handlers, on a fresh track.
    void NextRace();
    void RetryRace();

    // -1 while the race is on (or before it), else the racer that won.
    int winner() const { return winner_; }
    bool racing() const { return racing_; }

private:
    Routine Countdown();
    void ResetRacers();
    void Finish(int racer);

    std::vector<float> startZ_;  // each racer's start line, world Z
    std::vector<float> speed_;   // opponents' drawn speeds (entry 0 unused)
    std::vector<float> run_;     // units run this race
    int winner_ = -1;
    bool racing_ = false;
};

}  // namespace sp::game
