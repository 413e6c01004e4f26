// What the car, environment and flow controllers share: the rate limiters,
// the speed units, the clock their timers read, the small interpolators and
// the mixer writes that skip a missing link.
#pragma once
#include "audio/mixer/dynamic_mixer.h"
#include "audio/system/sound_classes.h"
#include "audio/system/sound_interp.h"
#include "platform/os_types.h"
#include "sim/attrib/attrib.h"

#include <algorithm>
#include <new>

namespace SndCtl {

inline constexpr float kMPH = 2.23699f; // miles per hour in a metre per second
inline constexpr float kTicksPerSecond = 4000.0f;

// The world timer in 1/4000 s: the simulation's clock by default, replaced by tests.
extern unsigned (*sNow)();
inline unsigned Now() { return sNow ? sNow() : 0u; }
inline float SecondsSince(unsigned ticks) { return float(Now() - ticks) / kTicksPerSecond; }

// A value in 0..32767, truncated.
inline int Q15(float v) { return int(std::clamp(v, 0.0f, 32767.0f)); }

// Every mixer write skips a controller without a link.
inline void SetInput(const SndBase& c, int slot, int value) {
    if (Velmoro::DMixIO* io = c.GetDMixIOPtr()) io->SetDMixInput(slot, value);
}

// The car audio state of a controller's car state; null before a car is attached.
inline UqX_CarState* CarOf(const SndBase& c) { return c.GetCarState() ? c.GetCarState()->GetCarAudioState() : nullptr; }

// An attribute element as a float or an int; 0 when missing.
inline float AttrFloat(const Attrib::Instance& i, u32 key, unsigned index = 0) {
    const void* p = i.GetAttributePointer(key, index);
    return p ? *static_cast<const float*>(p) : 0.0f;
}
inline int AttrInt(const Attrib::Instance& i, u32 key, unsigned index = 0) {
    const void* p = i.GetAttributePointer(key, index);
    return p ? *static_cast<const int*>(p) : 0;
}

// A controller's create function: placed in the audio pool under its class name.
template <class T>
SndBase* Create(unsigned fromTop) {
    void* p = AudioMemBase::operator new(sizeof(T), T::s_TypeInfo.mName, fromTop != 0);
    return p ? ::new (p) T : nullptr;
}

// A cinematic is playing (the cinematic singleton exists and says so).
bool CinematicPlaying();
// ... and it plays its own audio.
bool CinematicWithAudio();

} // namespace SndCtl

// Rate limiters (smooth): audio/system/sound_interp.h.
// Slope, cInterpLine and g_WooshVol_vs_Vel: audio/system/sound_interp.h.
