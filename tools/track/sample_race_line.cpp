// Builds a circuit's race line from its centreline description.
#include "tools/track/sample_race_line.h"

#include "foundation/base/name_hash.h"
#include "tools/track/dev_track.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace kltools {

// Resamples the closed centreline at near-even steps, finds the across-road direction at each
// sample, then relaxes a line within the usable width and emits it with the two band edges.
// DevelopmentRaceLine feeds this from the circuit file and writes its result only when both
// reading and parsing succeed.
uint32_t SampleRaceLineLayoutKey() { return stringhash32("track_l6r_layout"); }

RaceLinePolylines BuildCircuitRaceLine(const std::vector<CircuitPoint>& pts, float spacing, float margin) {
    struct Sample { float x, z, h, half, dx, dz; };  // centre, height, usable half width, unit left-to-right
    std::vector<Sample> s;
    const size_t n = pts.size();
    // The last point joins back to the first. Fewer than two points give no samples, and the
    // result is then six empty arrays.
    for (size_t i = 0; i < n && n >= 2; ++i) {
        const CircuitPoint& a = pts[i];
        const CircuitPoint& b = pts[(i + 1) % n];
        const float len = std::hypot(b.mX - a.mX, b.mZ - a.mZ);
        // Rounding fits whole steps to the leg: 10 m at a spacing of 3 gives 3 steps of 3.33 m.
        // The minimum of one keeps the start point of a very short leg.
        const int steps = std::max(1, int(std::lround(len / spacing)));
        // The leg's end is left out because the next leg emits it as its own start, so no corner
        // is doubled.
        for (int k = 0; k < steps; ++k) {
            const float t = float(k) / float(steps);
            const float w = a.mWidth + t * (b.mWidth - a.mWidth);
            // The half width stops at zero, since the clamp below needs its low bound no higher
            // than its high one: a 2 m road with a 1.5 m margin would give -0.5.
            s.push_back({a.mX + t * (b.mX - a.mX), a.mZ + t * (b.mZ - a.mZ), a.mHeight + t * (b.mHeight - a.mHeight),
                         std::max(0.0f, 0.5f * w - margin), 0.0f, 0.0f});
        }
    }
    const size_t m = s.size();
    for (size_t i = 0; i < m; ++i) {
        const Sample& p = s[(i + m - 1) % m];
        const Sample& q = s[(i + 1) % m];
        float fx = q.x - p.x, fz = q.z - p.z;
        const float l = std::hypot(fx, fz);
        // Neighbours at the same place leave a zero direction, which pins the sample's best line
        // and both edges to the centre.
        if (l > 0.0f) fx /= l, fz /= l;
        // Across the road, left to right, so that forward = (-dir.z, dir.x).
        s[i].dx = fz;
        s[i].dz = -fx;
    }
    RaceLinePolylines line;
    std::vector<float> offset(m, 0.0f);
    // Smoothing the closed line pulls it to the inside of the bends; each pass
    // keeps every point within its band.
    std::vector<float> bx(m), bz(m);
    for (size_t i = 0; i < m; ++i) bx[i] = s[i].x, bz[i] = s[i].z;
    for (int pass = 0; pass < 200; ++pass) {
        // Each pass reads only the previous pass's positions, so the result does not depend on
        // where the loop starts.
        std::vector<float> nx(m), nz(m);
        for (size_t i = 0; i < m; ++i) {
            nx[i] = 0.5f * bx[i] + 0.25f * (bx[(i + m - 1) % m] + bx[(i + 1) % m]);
            nz[i] = 0.5f * bz[i] + 0.25f * (bz[(i + m - 1) % m] + bz[(i + 1) % m]);
        }
        for (size_t i = 0; i < m; ++i) {
            // Only the sideways part of the move is kept, so a point slides across the road at its
            // own sample and never along it. With a 12 m road and a 1.5 m margin, an offset of 5.2
            // becomes 4.5.
            const float o = std::clamp((nx[i] - s[i].x) * s[i].dx + (nz[i] - s[i].z) * s[i].dz, -s[i].half, s[i].half);
            bx[i] = s[i].x + o * s[i].dx;
            bz[i] = s[i].z + o * s[i].dz;
        }
    }
    for (size_t i = 0; i < m; ++i) {
        const Sample& c = s[i];
        line.mLineA.push_back({c.x - c.half * c.dx, c.z - c.half * c.dz});
        line.mLineB.push_back({c.x + c.half * c.dx, c.z + c.half * c.dz});
        line.mBest.push_back({bx[i], bz[i]});
        line.mHeightA.push_back(c.h);
        line.mHeightB.push_back(c.h);
        line.mHeightBest.push_back(c.h);
    }
    return line;
}

bool DevelopmentRaceLine(RaceLinePolylines* out, std::string* error) {
    std::ifstream in(DevelopmentCircuitPath());
    if (!in) {
        *error = std::string(DevelopmentCircuitPath()) + ": cannot be read";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<CircuitPoint> points;
    std::string fault;
    if (!ParseCircuit(text.str(), &points, &fault)) {
        *error = std::string(DevelopmentCircuitPath()) + ": " + fault;
        return false;
    }
    *out = BuildCircuitRaceLine(points);
    return true;
}

} // namespace kltools
