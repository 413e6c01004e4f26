// The sample disc's sun-and-sky class: "default", the front end's "fe" and the
// development track's "sdtrack6000", each with its sun angles, colours and fog.
#pragma once
#include "tools/attrib/vault_writer.h"

#include <cstdint>

namespace kltools {

inline constexpr uint32_t kSunAndSkyAttribClassCount = 1;
inline constexpr uint32_t kSunAndSkyClassKey = 0x51C0E631u;

struct SampleSunAndSky {
    const char* mName;
    float mHeading, mSkyRotation, mLongitude, mVisibleLongitude; // degrees; longitudes from the zenith
    float mSunColour[4], mSunIntensity, mAmbient[4];
    float mCarSunSaturation, mCarAmbientSaturation;
    float mFogColour[4], mFogStart, mFogEnd;
    uint32_t mSkyDomeStyle;
};
extern const SampleSunAndSky kSampleSunAndSky[3];

void AddSampleSunAndSky(VaultWriter& v);

} // namespace kltools
