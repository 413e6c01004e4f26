// The sample disc's visual treatment classes: the six visuallookeffect
// collections under their keys (four timed looks, the breaker and nitrous
// targets) and the visuallook colour gradings "default", "fe" and "sdtrack6000".
#pragma once
#include "tools/attrib/vault_writer.h"

#include <cstdint>

namespace kltools {

inline constexpr uint32_t kVisualLookAttribClassCount = 2;

struct SampleLookEffect {
    uint32_t mKey;
    float mCurve[4]; // p0..p3
    float mIntensity, mLength, mThreshold; // length in seconds
    float mScale;    // targets only; 0: none
};
extern const SampleLookEffect kSampleLookEffects[6];

struct SampleLook {
    const char* mName;
    float mMaster[4][2], mRed[4][2], mGreen[4][2], mBlue[4][2]; // control points (x, y)
    float mDesaturation;
};
extern const SampleLook kSampleLooks[3];

void AddSampleVisualLooks(VaultWriter& v);

} // namespace kltools
