// The sample disc's lensflare class: one set (set 0) of a few elements
// strung from the sun through the screen centre.
#pragma once
#include "tools/attrib/vault_writer.h"

#include <cstdint>

namespace kltools {

inline constexpr uint32_t kLensFlareAttribClassCount = 1;

struct SampleLensFlareElement {
    float mEdge[4], mCentre[4]; // alpha, red, green, blue
    float mWidth, mHeight, mKx, mKy;
    uint32_t mTexture; // standard texture index 0..8
    float mFalloffExponent, mFalloffScale, mSizeExponent, mSizeScale, mRotation;
};
extern const SampleLensFlareElement kSampleLensFlare[4];

void AddSampleLensFlares(VaultWriter& v);

} // namespace kltools
