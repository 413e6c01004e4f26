/*
 * Builds the sky meshes in code: one generator makes the vertices, strips and bounds of a dome for
 * a given name, texture and radius, and the append function adds three such domes to the caller's
 * list. The three have the same shape; the first differs from the others in its texture.
 */
#include "tools/track/sky_solids.h"

#include <algorithm>
#include <cmath>

namespace kltools {

namespace {

// A dome of rings from 30 degrees below the horizon to the top; v runs from
// 0 at the top to 1 at the lowest ring, so the texture's rows are its heights.
SolidDesc Dome(const char* name, const char* texture, float radius) {
    SolidDesc s;
    s.mName = name;
    s.mTextures = {texture};
    s.mVertexFormat = 0;
    constexpr int kSegments = 16, kRings = 8;
    constexpr float kPi = 3.14159265358979f;
    const float lowest = -30.0f * kPi / 180.0f;
    for (int r = 0; r <= kRings; ++r) {
        // Eight steps of 15 degrees: r = 2 is the horizon, with v at 0.75.
        const float elevation = lowest + (kPi / 2 - lowest) * float(r) / kRings;
        // One vertex more than there are segments: the last repeats the first's position with u at
        // 1 instead of 0, so the texture does not run backwards across the seam.
        for (int k = 0; k <= kSegments; ++k) {
            const float heading = 2.0f * kPi * float(k) / kSegments;
            SolidVertexDesc v;
            v.mPosition[0] = radius * std::cos(elevation) * std::cos(heading);
            v.mPosition[1] = radius * std::cos(elevation) * std::sin(heading);
            v.mPosition[2] = radius * std::sin(elevation);
            for (int c = 0; c < 3; ++c) v.mNormal[c] = -v.mPosition[c] / radius; // facing in
            v.mUV[0] = float(k) / kSegments;
            v.mUV[1] = 1.0f - float(r) / kRings;
            s.mVertices.push_back(v);
        }
    }
    for (int r = 0; r < kRings; ++r) {
        SolidStripDesc strip;
        for (int k = 0; k <= kSegments; ++k) {
            // A ring has 17 vertices, so the strip between rings 0 and 1 runs 0, 17, 1, 18 and on
            // to 16, 33.
            strip.mIndices.push_back(uint16_t(r * (kSegments + 1) + k));
            strip.mIndices.push_back(uint16_t((r + 1) * (kSegments + 1) + k));
        }
        s.mStrips.push_back(strip);
    }
    for (int c = 0; c < 3; ++c) {
        s.mMin[c] = s.mMax[c] = s.mVertices[0].mPosition[c];
        for (const SolidVertexDesc& v : s.mVertices) {
            s.mMin[c] = std::min(s.mMin[c], v.mPosition[c]);
            s.mMax[c] = std::max(s.mMax[c], v.mPosition[c]);
        }
    }
    return s;
}

} // namespace

void AppendSkySolids(SolidListDesc* list) {
    list->mSolids.push_back(Dome("SKYDOME", kSkyStyleTexture, kSkyDomeRadius));
    list->mSolids.push_back(Dome("SKYDOME_ENVMAP_XENON", kSkyEnvmapTexture, kSkyDomeRadius));
    list->mSolids.push_back(Dome("SKY_SPECULAR", kSkyEnvmapTexture, kSkyDomeRadius));
}

} // namespace kltools
