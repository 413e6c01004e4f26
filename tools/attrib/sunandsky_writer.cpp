/*
 * Turns a constant table of sun, sky and fog settings into one attribute class and its
 * collections, all handed to a VaultWriter. AddSampleSunAndSky adds the class first, then makes a
 * collection from each row: the two angles form a small fixed layout block, and the remaining
 * values become keyed entries. Single words sit inside their entry, while four-float colours are
 * stored apart and reached through a pointer. The writer holds the result until its Build is
 * called.
 */
#include "tools/attrib/sunandsky_writer.h"

#include <cstring>

namespace kltools {

namespace {
// The keyed fields' keys (the two angles in the layout have none).
constexpr uint32_t kSkyDomeStyle = 0x295014E6, kSunLongitude = 0xB1CE58F1, kVisibleLongitude = 0x0D1F88D6,
                   kSunColour = 0xDAE25361, kSunIntensity = 0x6083E82D, kAmbientColour = 0x52194D72,
                   kCarSunSaturation = 0x066B1A4C, kCarAmbientSaturation = 0xF72E50E6, kFogColour = 0x4CB5C46B,
                   kFogAlpha = 0x682C4AFC, kFogStart = 0x87149D83, kFogEnd = 0xEFA7A9B8;

// Copies the floats as they lie in memory, so v must point at n or more of them. Four floats give
// 16 bytes, enough for AddCollection to put the value on a 16-byte boundary.
std::vector<uint8_t> Bytes(const float* v, int n) {
    std::vector<uint8_t> out(size_t(n) * 4);
    std::memcpy(out.data(), v, out.size());
    return out;
}
} // namespace

// A midday sun for the default, a low warm one for the showroom, and the
// development track's afternoon sun high in the south-west.
const SampleSunAndSky kSampleSunAndSky[3] = {
    {"default", 0.0f, 0.0f, 30.0f, 30.0f, {1, 1, 1, 1}, 1.0f, {0.3f, 0.3f, 0.35f, 1}, 0.8f, 0.8f, {0.7f, 0.8f, 0.9f, 1}, 300.0f, 3000.0f, 1},
    {"fe", 90.0f, 0.0f, 70.0f, 70.0f, {1, 0.85f, 0.7f, 1}, 0.9f, {0.25f, 0.22f, 0.2f, 1}, 1.0f, 1.0f, {0.3f, 0.3f, 0.3f, 1}, 50.0f, 400.0f, 2},
    {"sdtrack6000", 225.0f, 15.0f, 40.0f, 35.0f, {1, 0.95f, 0.85f, 1}, 1.2f, {0.35f, 0.38f, 0.45f, 1}, 0.7f, 0.9f, {0.66f, 0.8f, 0.94f, 1}, 250.0f, 2500.0f, 1},
};

// Use once per writer: a second call would append the same exports again, as the writer does not
// look for duplicates.
void AddSampleSunAndSky(VaultWriter& v) {
    const uint32_t floatType = stringhash32("float"), intType = stringhash32("int"), vecType = stringhash32("UMath::Vector4");
    AttribClassSpec sky;
    sky.mKey = kSunAndSkyClassKey;
    sky.mLayoutSize = 8; // SunHeading, SkyDomeRotation
    v.AddClass(sky);
    for (const SampleSunAndSky& s : kSampleSunAndSky) {
        AttribCollectionSpec c;
        c.mKey = stringhash32(s.mName);
        c.mClass = sky.mKey;
        // The order here fixes the offsets, heading at 0 and rotation at 4, and the size must stay
        // equal to mLayoutSize.
        const float layout[2] = {s.mHeading, s.mSkyRotation};
        c.mLayout = Bytes(layout, 2);
        c.mEntries.push_back(AttribEntrySpec::Inline(kSkyDomeStyle, intType, s.mSkyDomeStyle));
        c.mEntries.push_back(AttribEntrySpec::Float(kSunLongitude, floatType, s.mLongitude));
        c.mEntries.push_back(AttribEntrySpec::Float(kVisibleLongitude, floatType, s.mVisibleLongitude));
        c.mEntries.push_back(AttribEntrySpec::Value(kSunColour, vecType, Bytes(s.mSunColour, 4)));
        c.mEntries.push_back(AttribEntrySpec::Float(kSunIntensity, floatType, s.mSunIntensity));
        c.mEntries.push_back(AttribEntrySpec::Value(kAmbientColour, vecType, Bytes(s.mAmbient, 4)));
        c.mEntries.push_back(AttribEntrySpec::Float(kCarSunSaturation, floatType, s.mCarSunSaturation));
        c.mEntries.push_back(AttribEntrySpec::Float(kCarAmbientSaturation, floatType, s.mCarAmbientSaturation));
        c.mEntries.push_back(AttribEntrySpec::Value(kFogColour, vecType, Bytes(s.mFogColour, 4)));
        // The table has no column for this value, so every collection gets 1.
        c.mEntries.push_back(AttribEntrySpec::Float(kFogAlpha, floatType, 1.0f));
        c.mEntries.push_back(AttribEntrySpec::Float(kFogStart, floatType, s.mFogStart));
        c.mEntries.push_back(AttribEntrySpec::Float(kFogEnd, floatType, s.mFogEnd));
        v.AddCollection(c);
    }
}

} // namespace kltools
