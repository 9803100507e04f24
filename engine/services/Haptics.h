// Short vibration pulses where the device has a motor; silently nothing elsewhere.
#pragma once

#include "engine/services/RecentRecords.h"

namespace sp {

enum class HapticPulse { Light, Heavy };

class Haptics {
public:
    virtual ~Haptics() = default;
    virtual void Pulse(HapticPulse pulse) = 0;
};

class RecordingHaptics : public Haptics {
public:
    void Pulse(HapticPulse pulse) override { pulses.Add(pulse); }
    RecentRecords<HapticPulse> pulses;  // what the automation has not dumped yet
};

}  // namespace sp
