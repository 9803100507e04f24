// Vibration through SDL: rumble on an open game controller, else on a haptic
// device that can rumble; silently nothing when there is neither.
#pragma once

#include <SDL.h>

#include "engine/services/Haptics.h"

namespace sp {

class SdlHaptics : public Haptics {
public:
    SdlHaptics();
    ~SdlHaptics() override;
    SdlHaptics(const SdlHaptics&) = delete;
    SdlHaptics& operator=(const SdlHaptics&) = delete;

    void Pulse(HapticPulse pulse) override;
    // Called on SDL_CONTROLLERDEVICEADDED / REMOVED so a controller plugged in later works.
    void DevicesChanged();

private:
    void Open();
    void Close();

    SDL_GameController* controller_ = nullptr;
    SDL_Haptic* haptic_ = nullptr;
};

}  // namespace sp
