// The game's sound through SDL audio: short clips synthesised at start
// ("stack", "unstack", "shoot", "score", "fanfare"), mixed in the audio callback into a fixed set of
// voices. Without a sound card it falls back to SDL's dummy driver.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include <SDL.h>

#include "engine/services/Audio.h"

namespace sp {

class SdlAudio : public Audio {
public:
    SdlAudio();
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Unknown clip names and calls while paused are ignored.
    void PlayOneShot(std::string_view clip, float volume = 1.0f) override;
    void SetPaused(bool paused) override;

    bool isOpen() const { return device_ != 0; }
    static constexpr int kSampleRate = 44100;  // Hz

private:
    struct Voice {
        const std::vector<float>* clip = nullptr;  // null: free
        size_t position = 0;                       // samples played
        float volume = 1;                          // 0..1
    };
    static void Callback(void* self, Uint8* stream, int length);
    void Mix(float* out, int samples);

    SDL_AudioDeviceID device_ = 0;
    std::vector<float> stack_, unstack_, shoot_, score_, fanfare_;
    std::array<Voice, 16> voices_{};  // guarded by the device lock
};

}  // namespace sp
