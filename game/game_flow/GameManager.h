// Holds the running flag that gates all play, sets up the display and sends
// the start and fail progression events.
#pragma once

#include "engine/core/Script.h"

namespace sp::game {

class PlayerDisplay;

enum class GameType { Runner = 0, Maze = 1, Platformer = 2 };

class GameManager : public Script {
public:
    static constexpr int kTargetFrameRate = 60;

    // The live manager; cleared when it goes.
    static GameManager* instance;

    GameType gameType = GameType::Runner;  // scene data; the game does not read it
    bool isGameRunning = false;            // gates the player, stations, spawners, workers and the timer
    bool waitIOPlayer = false;             // written by the versus-mode screens
    Ref<PlayerDisplay> player;             // recorded when the player is spawned

    ~GameManager() override;
    void OnCreate() override;

    void StartGame();
    void FinishTheGame() { isGameRunning = false; }
    void LevelComplete();
    void LevelFail();
};

}  // namespace sp::game
