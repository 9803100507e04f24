// Owns the world: builds the row of areas from the area templates, spawns the
// player where it was left, appends a bought area with a pop-in, and saves the
// player's position on pause and quit. Also serves the whole game with the
// pooled puff and money effects, the shared sound channel and the mute button,
// and counts the money's moving rewards for the automation.
#pragma once

#include <vector>

#include "engine/core/Template.h"
#include "game/game_flow/Singleton.h"
#include "game/game_flow/Sound.h"

namespace sp {
class UiImage;
}

namespace sp::game {

class LevelManager : public Singleton<LevelManager> {
public:
    // Effects asked for since the manager was made, counted for the automation.
    struct PlayedEffects {
        long long money = 0;
        long long puff = 0;
        long long dropped = 0;       // every entry of the pool was busy
        long long pileOut = 0;       // money piles flown out of a shop to their places
        long long coinFlown = 0;     // collected piles flown to the HUD's money counter
        long long counterPulse = 0;  // coins that reached the counter and pulsed it
    };
    // The moving rewards that play outside the two pools, counted the same way.
    enum class Cue { PileOut, CoinFlown, CounterPulse, Dropped };

    static constexpr float kAreaSpacing = 30.0f;      // units along +Z between two areas
    static constexpr float kPopScale = 1.25f;         // overshoot of a new area's pop-in
    static constexpr float kPopStepSeconds = 0.2f;    // each half of the pop-in
    static constexpr float kSoundGateSeconds = 0.1f;  // at most one sound effect per this, game-wide
    static constexpr float kWorldMargin = 200.0f;     // units of ground around the row of areas
    // The most areas that can be bought. The world then has 1001 areas, which start in about two seconds
    // even in a sanitizer build; start-up grows faster than the row (3000 areas take 10 s, 10000 over a
    // minute and a half), so a saved "Level" above this is brought back to it, and the last area's buy
    // area sells nothing.
    static constexpr int kMaxLevel = 1000;

    // World.
    Ref<SceneObject> finishPlatform;                        // scene data; not read
    std::vector<Ref<SceneObject>> currentLevelObjectsList;  // destroyed as a whole when the world is rebuilt
    std::vector<const Template*> levelPrefabList;           // area templates; area i uses entry i mod N
    Ref<SceneObject> currentLevel;                          // not read
    Ref<SceneObject> autoCam;                               // camera rig, placed on the player when spawned
    const Template* playerPrefab = nullptr;                 // may be absent
    Ref<SceneObject> player;      // the spawned player, or the one a scene without areas places itself
    Ref<SceneObject> newestArea;  // the last area CallNewArea popped in
    int level = 0;                // areas bought, 0 to kMaxLevel; the world has level + 1 areas
    float xPos = 0, zPos = 0;     // the player's last restored or saved X and Z

    // Effects and sound.
    const Template* puffParticlePrefab = nullptr;
    std::vector<Ref<SceneObject>> puffParticleList;
    const Template* moneyPrefab = nullptr;
    std::vector<Ref<SceneObject>> moneyEffectList;
    std::string stackSound = "stack", unStackSound = "unstack", shootSound = "shoot";  // clip names
    std::string scoreSound = "score", fanfareSound = "fanfare";                        // clip names
    Ref<UiImage> soundImage;  // the sound button's image; optional
    int particleCount = 0;    // size of each pool, from the scene

    void OnCreate() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    // World assembly.
    void SetLevel();
    void Spawn();
    void ResetLevel() { ResetList(currentLevelObjectsList); }
    void IncreaseLevel();
    void ResetList(std::vector<Ref<SceneObject>>& list);
    void ResetCamera() {}
    void ResetInput();
    void CallNewArea();
    // Whether a point lies on the ground: within kWorldMargin of the row of areas built so far.
    bool InsideWorld(float x, float z) const;

    // Effects and sound.
    void CallParticle(const Transform& targetPoint, const std::vector<Ref<SceneObject>>& particleList,
                      bool rot);
    // Started by the caller on its own script: steps up to the sound run inside StartRoutine.
    Routine CallSound(Sound sound);
    void CheckSound();
    void SoundOff();

    const PlayedEffects& playedEffects() const { return played_; }
    void NoteEffect(Cue cue);
    int spawnerCount() const { return spawnerCount_; }
    int soundIndex() const { return soundIndex_; }

private:
    void RepairLevel();
    Routine AreaOpenEffect(Ref<SceneObject> area);
    Routine SoundActivator();
    void SpawnParticle();
    void FillPool(const Template* recipe, std::vector<Ref<SceneObject>>& pool);
    void SavePosition(const char* logLine);
    SceneObject* BuildArea(int templateIndex, int number, float z);
    static void NumberArea(SceneObject& area, int number);

    int spawnerCount_ = 0;    // areas built since the last assembly began; numbers the next area
    int soundIndex_ = 0;      // 1 = muted
    bool sounded_ = false;    // the sound gate
    bool poolsMade_ = false;  // the effect pools exist; later assemblies only reset them
    PlayedEffects played_;
};

}  // namespace sp::game
