/*
 * Reads a saved int and repairs it in the store when it lies outside the given ends: 1200 with a
 * range of 0 to 1000 logs a warning, stores 1000 and returns 1000.
 */
#include "game/game_flow/SavedValues.h"

#include <string>

#include "engine/core/Engine.h"

namespace sp::game {

int LoadIntInRange(Engine& engine, std::string_view key, int lo, int hi) {
    const int saved = engine.store().GetInt(key);
    if (saved >= lo && saved <= hi) return saved;
    const int kept = saved < lo ? lo : hi;
    engine.log().Warning("Saved \"" + std::string(key) + "\" was " + std::to_string(saved) + ", outside " +
                         std::to_string(lo) + " to " + std::to_string(hi) + "; using " +
                         std::to_string(kept));
    engine.store().SetInt(key, kept);
    return kept;
}

}  // namespace sp::game
