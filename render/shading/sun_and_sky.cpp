// The sun's direction and colours from the track's sun-and-sky angles and colours.
#include "render/shading/sun_and_sky.h"

#include "sim/attrib/attrib.h"

#include <cmath>

namespace {
SunAndSky gSunAndSky;

bVector4 FromAngles(float heading, float longitude) {
    return bVector4(std::cos(heading) * std::sin(longitude), std::sin(heading) * std::sin(longitude),
                    std::cos(longitude), 0.0f);
}
} // namespace

SunAndSky& SunAndSky::Get() { return gSunAndSky; }

void SunAndSky::Init() { gSunAndSky.mCollectionKey = Attrib::kDefaultCollectionKey; }

void SunAndSky::Set(const char* name) { gSunAndSky.mCollectionKey = Attrib::StringToKey(name); }

void SunAndSky::SetAngles(float heading, float sunLongitude, float visibleLongitude) {
    constexpr float kRadians = 3.14159265358979f / 180.0f;
    mSunDirection = FromAngles(heading * kRadians, sunLongitude * kRadians);
    mVisibleSunDirection = FromAngles(heading * kRadians, visibleLongitude * kRadians);
    bScale(&mSunPosition, &mSunDirection, kSunDistance);
    mSunPosition.w = 1.0f;
    bScale(&mVisibleSunPosition, &mVisibleSunDirection, kSunDistance);
    mVisibleSunPosition.w = 0.0f;
}

void SunAndSky::SetColours(const bVector4& sunColour, float sunIntensity, const bVector4& ambientColour,
                           float carSunSaturation, float carAmbientSaturation) {
    mSunColour = bVector4(sunColour.x * sunIntensity, sunColour.y * sunIntensity, sunColour.z * sunIntensity,
                          sunColour.w);
    mAmbientColour = ambientColour;
    mCarSunColour = DesaturateColour(mSunColour, carSunSaturation);
    mCarAmbientColour = DesaturateColour(mAmbientColour, carAmbientSaturation);
}

bVector4 SunAndSky::DesaturateColour(const bVector4& c, float s) {
    const float grey = (0.2125f * c.x + 0.7154f * c.y + 0.0721f * c.z) * (1.0f - s);
    return bVector4(c.x * s + grey, c.y * s + grey, c.z * s + grey, 1.0f);
}
