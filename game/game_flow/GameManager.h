// Holds the running flag that gates all play, sets up the display and sends
// the start and fail progression events.
#pragma once

#include "game/game_flow/Singleton.h"

namespace sp::game {

class PlayerDisplay;

enum class GameType { Runner = 0, Maze = 1, Platformer = 2 };

class GameManager : public Singleton<GameManager> {
public:
    static constexpr int kTargetFrameRate = 60;

    GameType gameType = GameType::Runner;  // scene data; the game does not read it
    bool isGameRunning = false;            // gates the player, stations, spawners, workers and the timer
    bool waitIOPlayer = false;             // written by the versus-mode screens
    Ref<PlayerDisplay> player;             // recorded when the player is spawned

    void OnCreate() override;

    void StartGame();
    void FinishTheGame() { isGameRunning = false; }
    void LevelComplete();
    void LevelFail();
};

}  // namespace sp::game
