/*
 * Restarts or flips the particle objects in one list, on a direct call or through operations
 * registered by name. Null entries are skipped.
 */
#include "game/game_flow/ConfettiManager.h"

#include "engine/core/Engine.h"

namespace sp::game {

void ConfettiManager::OnCreate() {
    ClaimInstance();
    DefineOperation("Play", [this] { Play(); });
    DefineOperation("Stop", [this] { Stop(); });
    DefineOperation("Toggle", [this] { Toggle(); });
}

// True means there is nothing to play, so Play leaves early; a list holding only null entries
// still counts as filled.
bool ConfettiManager::ReportIfEmpty() {
    if (!confettiParticlesList.empty()) return false;
    log().Warning("<color=white><b>(!) Couldn't find confetti in the Confetti List.</b> </color>");
    return true;
}

void ConfettiManager::Play() {
    if (ReportIfEmpty()) return;
    // Each burst starts over: a system still showing the last one is switched off and on.
    for (auto& system : confettiParticlesList) {
        if (!system) continue;
        system->SetActive(false);
        system->SetActive(true);
    }
}

void ConfettiManager::Stop() {
    ReportIfEmpty();
}

// Unlike Play, an empty list passes here without a warning.
void ConfettiManager::Toggle() {
    for (auto& system : confettiParticlesList)
        if (system) system->SetActive(!system->activeInHierarchy());
}

}  // namespace sp::game
