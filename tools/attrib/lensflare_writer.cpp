/*
 * Turns a constant table of four elements into one attribute class and one collection per element.
 * The class is added first, and each collection then takes its key and a layout of the same 76
 * bytes. Every field is copied to a fixed byte offset.
 */
#include "tools/attrib/lensflare_writer.h"

#include <cstdio>
#include <cstring>

namespace kltools {

// A glow on the sun, a ring and two hexagons mirrored through the centre.
const SampleLensFlareElement kSampleLensFlare[4] = {
    {{0.2f, 1.0f, 0.9f, 0.7f}, {0.6f, 1.0f, 1.0f, 0.9f}, 0.25f, 0.25f, -1.0f, -1.0f, 8, 1.0f, 1.0f, 1.0f, 0.6f, 0.0f},
    {{0.1f, 0.6f, 0.8f, 1.0f}, {0.3f, 0.8f, 0.9f, 1.0f}, 0.2f, 0.2f, 0.5f, 0.5f, 7, 1.0f, 1.0f, 1.0f, 0.8f, 30.0f},
    {{0.1f, 0.9f, 0.6f, 0.3f}, {0.4f, 1.0f, 0.8f, 0.4f}, 0.08f, 0.08f, 1.0f, 1.0f, 6, 1.0f, 1.0f, 1.0f, 1.0f, 15.0f},
    {{0.05f, 0.5f, 0.9f, 0.5f}, {0.3f, 0.6f, 1.0f, 0.6f}, 0.12f, 0.12f, 1.6f, 1.6f, 6, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f},
};

void AddSampleLensFlares(VaultWriter& v) {
    AttribClassSpec flare;
    flare.mKey = 0x8950FAEAu;
    flare.mLayoutSize = 76;
    v.AddClass(flare);
    int e = 0;
    for (const SampleLensFlareElement& s : kSampleLensFlare) {
        AttribCollectionSpec c;
        char name[24];  // room for any int the compiler cannot rule out
        // Set 0 gives the names s00elem00 to s00elem03; e must advance once per element, or two
        // collections would share a key.
        std::snprintf(name, sizeof name, "s%02delem%02d", 0, e++);
        c.mKey = stringhash32(name);
        c.mClass = flare.mKey;
        c.mLayout.assign(76, 0);
        const float geometry[4] = {s.mWidth, s.mHeight, s.mKx, s.mKy};
        const float shape[5] = {s.mFalloffExponent, s.mFalloffScale, s.mSizeExponent, s.mSizeScale, s.mRotation};
        std::memcpy(&c.mLayout[0x00], s.mEdge, 16);
        std::memcpy(&c.mLayout[0x10], s.mCentre, 16);
        std::memcpy(&c.mLayout[0x20], geometry, 16);
        std::memcpy(&c.mLayout[0x30], &s.mTexture, 4);
        std::memcpy(&c.mLayout[0x34], shape, 20);
        // The five shape floats end at 0x47, so this byte follows them directly and the last three
        // of the 76 stay zero.
        c.mLayout[0x48] = 1;
        v.AddCollection(c);
    }
}

} // namespace kltools
