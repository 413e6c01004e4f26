/*
 * Builds two attribute classes from constant tables, effects first and then colour gradings. Each
 * class is added ahead of its collections, which carry its key. A collection starts as a zeroed
 * byte block of the class's layout size, and the table's floats are copied in at fixed offsets, so
 * bytes not written stay zero. The one value kept outside a block is an effect's scale, a keyed
 * entry present only when it isn't zero.
 */
#include "tools/attrib/visual_look_writer.h"

#include <cstring>

namespace kltools {

namespace {
constexpr uint32_t kLookEffectClass = 0x6AB2D241u, kLookClass = 0x339F7D3Du, kTargetScale = 0xD0B003F4u;

// Spreads four points over 16-byte rows, x and y in the first 8 bytes of each. With at = 64, point
// 2 lands at byte 96. The layout must already reach at + 56, since nothing is resized here.
void PutCurve(std::vector<uint8_t>& layout, size_t at, const float (&points)[4][2]) {
    for (int r = 0; r < 4; ++r) std::memcpy(&layout[at + size_t(r) * 16], points[r], 8);
}
} // namespace

// A short heat flash, two heat looks, the points pulse, and the two targets.
const SampleLookEffect kSampleLookEffects[6] = {
    {0x334F1E4Du, {0.0f, 1.0f, 0.6f, 0.0f}, 1.0f, 0.5f, 0.0f, 0.0f},
    {0xBFA7B6ACu, {0.0f, 0.8f, 0.8f, 0.0f}, 0.8f, 3.0f, 1.0f, 0.0f},
    {0x15746132u, {0.0f, 1.0f, 1.0f, 0.0f}, 1.0f, 4.0f, 1.0f, 0.0f},
    {0x30656612u, {1.0f, 0.6f, 0.2f, 0.0f}, 0.6f, 0.2f, 0.0f, 0.0f},
    {0x90D06C71u, {0.0f, 0.4f, 0.8f, 1.0f}, 1.0f, 0.5f, 0.0f, 1.0f},
    {0x6B40EB80u, {0.0f, 0.3f, 0.7f, 1.0f}, 1.0f, 1.0f, 0.0f, 0.8f},
};

// Straight curves for the default; the showroom a little desaturated and warm;
// the development track's afternoon with lifted reds and a light grade.
const SampleLook kSampleLooks[3] = {
    {"default", {{0, 0}, {0.33f, 0.33f}, {0.66f, 0.66f}, {1, 1}}, {{0, 0}, {0.33f, 0.33f}, {0.66f, 0.66f}, {1, 1}},
     {{0, 0}, {0.33f, 0.33f}, {0.66f, 0.66f}, {1, 1}}, {{0, 0}, {0.33f, 0.33f}, {0.66f, 0.66f}, {1, 1}}, 0.0f},
    {"fe", {{0, 0}, {0.3f, 0.35f}, {0.7f, 0.72f}, {1, 1}}, {{0, 0.02f}, {0.33f, 0.36f}, {0.66f, 0.68f}, {1, 1}},
     {{0, 0}, {0.33f, 0.33f}, {0.66f, 0.66f}, {1, 1}}, {{0, 0}, {0.33f, 0.3f}, {0.66f, 0.62f}, {1, 0.96f}}, 0.25f},
    {"sdtrack6000", {{0, 0}, {0.3f, 0.28f}, {0.7f, 0.74f}, {1, 1}}, {{0, 0}, {0.33f, 0.36f}, {0.66f, 0.7f}, {1, 1}},
     {{0, 0}, {0.33f, 0.33f}, {0.66f, 0.66f}, {1, 1}}, {{0, 0}, {0.33f, 0.32f}, {0.66f, 0.64f}, {1, 0.98f}}, 0.1f},
};

void AddSampleVisualLooks(VaultWriter& v) {
    const uint32_t floatType = stringhash32("float");
    AttribClassSpec effect;
    effect.mKey = kLookEffectClass;
    effect.mLayoutSize = 80;
    v.AddClass(effect);
    for (const SampleLookEffect& e : kSampleLookEffects) {
        AttribCollectionSpec c;
        c.mKey = e.mKey;
        c.mClass = effect.mKey;
        c.mLayout.assign(80, 0);
        // Only the second float of each 16-byte row is set: curve value 2 goes to byte 36.
        for (int r = 0; r < 4; ++r) std::memcpy(&c.mLayout[size_t(r) * 16 + 4], &e.mCurve[r], 4);
        const float tail[3] = {e.mIntensity, e.mLength, e.mThreshold};
        std::memcpy(&c.mLayout[64], tail, sizeof tail);
        // The first four effects have scale 0 and get no entry; the last two store 1.0 and 0.8.
        if (e.mScale != 0.0f) c.mEntries.push_back(AttribEntrySpec::Float(kTargetScale, floatType, e.mScale));
        v.AddCollection(c);
    }
    AttribClassSpec look;
    look.mKey = kLookClass;
    // Four curves of 64 bytes, then the desaturation float at byte 256.
    look.mLayoutSize = 260;
    v.AddClass(look);
    for (const SampleLook& l : kSampleLooks) {
        AttribCollectionSpec c;
        c.mKey = stringhash32(l.mName);
        c.mClass = look.mKey;
        c.mLayout.assign(260, 0);
        PutCurve(c.mLayout, 0, l.mMaster);
        PutCurve(c.mLayout, 64, l.mRed);
        PutCurve(c.mLayout, 128, l.mGreen);
        PutCurve(c.mLayout, 192, l.mBlue);
        std::memcpy(&c.mLayout[256], &l.mDesaturation, 4);
        v.AddCollection(c);
    }
}

} // namespace kltools
