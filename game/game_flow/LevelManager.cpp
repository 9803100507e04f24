#include "game/game_flow/LevelManager.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/core/Engine.h"
#include "engine/store/ProgressBatch.h"
#include "engine/ui/UiImage.h"
#include "game/game_flow/AreaRecord.h"
#include "game/game_flow/ConfettiManager.h"
#include "game/game_flow/GameManager.h"
#include "game/game_flow/SaveKeys.h"
#include "game/game_flow/SavedValues.h"
#include "game/game_flow/SpawnedPlayer.h"

namespace sp::game {

void LevelManager::OnCreate() {
    ClaimInstance();
    DefineOperation("SoundOff", [this] { SoundOff(); });
    DefineOperation("ResetInput", [this] { ResetInput(); });
    DefineOperation("SetLevel", [this] { SetLevel(); });
}

void LevelManager::Start() {
    CheckSound();
    level = LoadIntInRange(engine(), keys::kLevel, 0, kMaxLevel);
    RepairLevel();
    SetLevel();
}

// Older builds saved an area's purchase and the raised level in two commits. A kill between them left the
// area bought with "Level" not past it: its buy area hides itself, the next area is never built, and
// nothing can be bought again. Such a save gets the level its bought areas call for.
void LevelManager::RepairLevel() {
    int repaired = level;
    while (repaired < kMaxLevel && engine().store().GetInt(keys::Numbered(keys::kComplate, repaired)) > 0)
        ++repaired;
    if (repaired == level) return;
    log().Warning("Saved progress had area " + std::to_string(repaired - 1) + " bought with \"Level\" at " +
                  std::to_string(level) + "; raised \"Level\" to " + std::to_string(repaired));
    level = repaired;
    engine().store().SetInt(keys::kLevel, level);
}

void LevelManager::SetLevel() {
    ResetList(currentLevelObjectsList);
    if (ConfettiManager::instance) ConfettiManager::instance->Stop();
    // A rebuilt world numbers its areas from 0 again, so every area keeps its own saved keys.
    spawnerCount_ = 0;
    Spawn();
}

void LevelManager::NumberArea(SceneObject& area, int number) {
    AreaRecord* record = AreaRecord::Of(area);
    assert(record && "An area template's first child must carry a PlatformDisplay");
    if (record) record->platformNumber = number;
}

bool LevelManager::InsideWorld(float x, float z) const {
    // In floats throughout: a damaged level must not overflow an int here.
    const float lastArea = kAreaSpacing * static_cast<float>(std::max(level, 0));
    return std::abs(x) <= kWorldMargin && z >= -kWorldMargin && z <= lastArea + kWorldMargin;
}

SceneObject* LevelManager::BuildArea(int templateIndex, int number, float z) {
    const Template& recipe = *levelPrefabList[static_cast<size_t>(templateIndex)];
    SceneObject* area = scene().Instantiate(recipe);
    area->SetActive(true);
    currentLevelObjectsList.push_back(area);
    NumberArea(*area, number);
    area->transform.SetPosition({0, 0, z});
    return area;
}

void LevelManager::Spawn() {
    if (levelPrefabList.empty()) {
        // A scene that places its own player (a runner track) has no areas to build.
        if (!player)
            log().Warning("<color=orange><b>(!) Couldn't find level in the Level List.</b> </color>");
        return;
    }
    const int n = static_cast<int>(levelPrefabList.size());
    for (int i = 0; i < level + 1; ++i) {
        BuildArea(spawnerCount_ % n, spawnerCount_, kAreaSpacing * static_cast<float>(i));
        ++spawnerCount_;
    }

    zPos = engine().store().GetFloat(keys::kZPos);
    xPos = engine().store().GetFloat(keys::kXPos);
    // A damaged saved position would put the player nowhere or far off the ground: start at the origin.
    if (!InsideWorld(xPos, zPos)) {
        char where[64];
        std::snprintf(where, sizeof where, "(%g, %g)", xPos, zPos);
        log().Warning(std::string("Saved position ") + where + " is off the ground; starting at the origin");
        xPos = zPos = 0;
    }

    if (playerPrefab) {
        SceneObject* p = scene().Instantiate(*playerPrefab);
        player = p;
        p->transform.SetPosition({xPos, 0, zPos});
        if (autoCam) autoCam->transform.SetPosition(p->transform.Position());
        p->SetActive(true);
        currentLevelObjectsList.push_back(p);
        // The new player records itself in the game manager; a template without the player's script
        // leaves the game with no player.
        if (GameManager::instance) GameManager::instance->player = nullptr;
        if (auto* spawned = p->GetComponent<SpawnedPlayer>()) spawned->Spawned();
    }
    SpawnParticle();
}

void LevelManager::IncreaseLevel() {
    engine().analytics().Progression(ProgressionStatus::Complete, "Complate The Game", time().time);
    if (level < kMaxLevel) ++level;
    engine().store().SetInt(keys::kLevel, level);
}

void LevelManager::ResetList(std::vector<Ref<SceneObject>>& list) {
    for (auto& entry : list)
        if (entry) scene().Destroy(entry.get());
    list.clear();
}

void LevelManager::ResetInput() {
    if (!player) return;
    if (auto* p = player->GetComponent<SpawnedPlayer>()) p->ResetInput();
}

void LevelManager::CallNewArea() {
    if (levelPrefabList.empty()) return;
    const int n = static_cast<int>(levelPrefabList.size());
    SceneObject* area = BuildArea(level % n, spawnerCount_, kAreaSpacing * static_cast<float>(level));
    newestArea = area;
    StartRoutine(AreaOpenEffect(area));
    ++spawnerCount_;
}

Routine LevelManager::AreaOpenEffect(Ref<SceneObject> area) {
    if (!area) co_return;
    area->transform.SetLocalScale({0, 0, 0});
    co_await Until(tweens().Scale(area->transform, glm::vec3(kPopScale), kPopStepSeconds));
    if (!area) co_return;
    // The payoff of a purchase: a fanfare and confetti over the new area at its fullest. The
    // payment's coin sounds are over by now, so the sound gate lets it through.
    StartRoutine(CallSound(Sound::Fanfare));
    if (ConfettiManager::instance) {
        ConfettiManager::instance->transform().SetPosition(area->transform.Position());
        ConfettiManager::instance->Play();
    }
    co_await Until(tweens().Scale(area->transform, glm::vec3(1), kPopStepSeconds));
}

void LevelManager::SavePosition(const char* logLine) {
    if (!player) return;
    glm::vec3 p = player->transform.Position();
    zPos = p.z;
    xPos = p.x;
    // One point, one commit: a kill between the two would start the player at a mix of two places.
    ProgressBatch position(engine().store());
    engine().store().SetFloat(keys::kXPos, xPos);
    engine().store().SetFloat(keys::kZPos, zPos);
    log().Info(logLine);
}

void LevelManager::OnApplicationPause(bool paused) {
    if (paused) SavePosition("Pause");
}

void LevelManager::OnApplicationQuit() {
    SavePosition("Quit");
}

// ---- Effects and sound ----

void LevelManager::SpawnParticle() {
    // Made at the first assembly and only reset at later ones, whichever templates exist:
    // a missing template leaves its pool empty instead of making the other one grow.
    if (poolsMade_) {
        for (auto& e : puffParticleList)
            if (e) e->SetActive(false);
        for (auto& e : moneyEffectList)
            if (e) e->SetActive(false);
        return;
    }
    poolsMade_ = true;
    FillPool(puffParticlePrefab, puffParticleList);
    FillPool(moneyPrefab, moneyEffectList);
}

void LevelManager::FillPool(const Template* recipe, std::vector<Ref<SceneObject>>& pool) {
    if (!recipe) return;  // no effect to show: every request for it is dropped
    for (int i = 0; i < particleCount; ++i) {
        SceneObject* effect = scene().Instantiate(*recipe);
        effect->SetActive(false);
        scene().KeepAcrossLoads(effect);
        pool.push_back(effect);
    }
}

void LevelManager::CallParticle(const Transform& targetPoint,
                                const std::vector<Ref<SceneObject>>& particleList, bool rot) {
    for (const auto& entry : particleList) {
        if (!entry || entry->activeSelf()) continue;
        entry->transform.SetPosition(targetPoint.Position());
        if (rot) entry->transform.SetRotation(targetPoint.Rotation());
        entry->SetActive(true);
        if (&particleList == &moneyEffectList) ++played_.money;
        if (&particleList == &puffParticleList) ++played_.puff;
        return;
    }
    // Every entry busy: the effect is dropped.
    ++played_.dropped;
}

void LevelManager::NoteEffect(Cue cue) {
    switch (cue) {
        case Cue::PileOut:
            ++played_.pileOut;
            break;
        case Cue::CoinFlown:
            ++played_.coinFlown;
            break;
        case Cue::CounterPulse:
            ++played_.counterPulse;
            break;
        case Cue::Dropped:
            ++played_.dropped;
            break;
    }
}

Routine LevelManager::CallSound(Sound sound) {
    if (sounded_) co_return;
    sounded_ = true;
    StartRoutine(SoundActivator());
    switch (sound) {
        case Sound::Shoot:
            engine().audio().PlayOneShot(shootSound);
            break;
        case Sound::Stack:
            engine().haptics().Pulse(HapticPulse::Light);
            engine().audio().PlayOneShot(stackSound);
            break;
        case Sound::Unstack:
            engine().audio().PlayOneShot(unStackSound);
            break;
        case Sound::Score:
            engine().haptics().Pulse(HapticPulse::Light);
            engine().audio().PlayOneShot(scoreSound);
            break;
        case Sound::Fanfare:
            engine().haptics().Pulse(HapticPulse::Heavy);
            engine().audio().PlayOneShot(fanfareSound);
            break;
    }
    co_await NextFixedStep();
}

Routine LevelManager::SoundActivator() {
    co_await Seconds(kSoundGateSeconds);
    sounded_ = false;
}

void LevelManager::CheckSound() {
    soundIndex_ = engine().store().GetInt(keys::kSound);
    engine().audio().SetPaused(soundIndex_ == 1);
    if (soundImage) soundImage->colour = soundIndex_ == 1 ? glm::vec4(1, 0, 0, 1) : glm::vec4(1, 1, 1, 1);
}

void LevelManager::SoundOff() {
    soundIndex_ = engine().store().GetInt(keys::kSound);
    engine().audio().SetPaused(soundIndex_ == 0);
    soundIndex_ = engine().audio().paused() ? 1 : 0;
    if (soundImage) soundImage->colour = soundIndex_ == 1 ? glm::vec4(1, 0, 0, 1) : glm::vec4(1, 1, 1, 1);
    engine().store().SetInt(keys::kSound, soundIndex_);
}

}  // namespace sp::game
