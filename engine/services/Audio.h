// Sound one-shots and the global pause (the game's mute). The desktop backend
// lives in app/; the recording one serves headless runs and tests.
#pragma once

#include <string>
#include <string_view>

#include "engine/services/RecentRecords.h"

namespace sp {

class Audio {
public:
    virtual ~Audio() = default;
    virtual void PlayOneShot(std::string_view clip, float volume = 1.0f) = 0;
    // While paused nothing is heard; one-shots asked for meanwhile are dropped.
    virtual void SetPaused(bool paused) { paused_ = paused; }
    bool paused() const { return paused_; }

private:
    bool paused_ = false;
};

class RecordingAudio : public Audio {
public:
    struct Played {
        std::string clip;
        float volume;
        bool audible;  // false when asked for while paused
    };
    void PlayOneShot(std::string_view clip, float volume = 1.0f) override {
        played.Add({std::string(clip), volume, !paused()});
    }
    size_t CountAudible(std::string_view clip) const {
        size_t n = 0;
        for (const auto& p : played) n += p.audible && p.clip == clip;
        return n;
    }
    RecentRecords<Played> played;  // what the automation has not dumped yet
};

}  // namespace sp
