// What the chassis files share inside this folder: unit constants, the
// interface lookup on a behaviour's owner and the first speed band of a
// keyed vehicle array.
#pragma once
#include "physics/vehicle/vehicle_format.h"
#include "sim/attrib/attrib.h"

namespace ChassisInternal {

constexpr float kTwoPi = 6.2831855f;
constexpr float kInch = 0.0254f;
constexpr float kRollStopsThreshold = 0.2f; // ground normal . up below which a wheel carries nothing

template <class I>
I* Find(const UCOM::IUnknown* from) {
    I* out = nullptr;
    if (from != nullptr) from->QueryInterface(&out);
    return out;
}

inline float Sign(float x) { return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f); }

// Element 0 (the first speed band) of a keyed array; 0 when absent.
inline Attrib::Gen::AxlePair FirstPair(const Attrib::Gen::vehicle& v, Attrib::Key key) {
    const Attrib::Attribute a = v.Get(key);
    return a.GetLength() > 0 ? a.Get<Attrib::Gen::AxlePair>(0) : Attrib::Gen::AxlePair{0.0f, 0.0f};
}

} // namespace ChassisInternal
