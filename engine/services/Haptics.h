// Short vibration pulses where the device has a motor; silently nothing elsewhere.
#pragma once

#include <vector>

namespace sp {

enum class HapticPulse { Light, Heavy };

class Haptics {
public:
    virtual ~Haptics() = default;
    virtual void Pulse(HapticPulse pulse) = 0;
};

class RecordingHaptics : public Haptics {
public:
    void Pulse(HapticPulse pulse) override { pulses.push_back(pulse); }
    std::vector<HapticPulse> pulses;
};

}  // namespace sp
