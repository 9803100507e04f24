/*
 * Plays short pulses on the first game controller that opens, or on a separate haptic device if
 * that controller can't rumble. Open picks the devices, Pulse chooses between them on each call,
 * and DevicesChanged picks afresh.
 */
#include "app/frontend/SdlHaptics.h"

namespace sp {

SdlHaptics::SdlHaptics() {
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC);
    Open();
}

SdlHaptics::~SdlHaptics() {
    Close();
}

void SdlHaptics::Open() {
    for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i)
        if (SDL_IsGameController(i)) controller_ = SDL_GameControllerOpen(i);
    // A controller without rumble stays open, but the search goes on to haptic devices.
    if (controller_ && SDL_GameControllerHasRumble(controller_)) return;
    for (int i = 0; i < SDL_NumHaptics() && !haptic_; ++i) {
        haptic_ = SDL_HapticOpen(i);
        if (haptic_ && SDL_HapticRumbleInit(haptic_) != 0) {
            SDL_HapticClose(haptic_);
            haptic_ = nullptr;
        }
    }
}

void SdlHaptics::Close() {
    if (controller_) SDL_GameControllerClose(controller_);
    if (haptic_) SDL_HapticClose(haptic_);
    // Open's loops run only while these are null, so a rescan depends on the reset.
    controller_ = nullptr;
    haptic_ = nullptr;
}

void SdlHaptics::DevicesChanged() {
    Close();
    Open();
}

void SdlHaptics::Pulse(HapticPulse pulse) {
    bool heavy = pulse == HapticPulse::Heavy;
    Uint32 ms = heavy ? 60 : 25;
    if (controller_ && SDL_GameControllerHasRumble(controller_)) {
        Uint16 low = heavy ? 0xC000 : 0x3000, high = heavy ? 0x8000 : 0x6000;
        SDL_GameControllerRumble(controller_, low, high, ms);
        return;
    }
    if (haptic_) SDL_HapticRumblePlay(haptic_, heavy ? 0.8f : 0.35f, ms);
}

}  // namespace sp
