// Drawing the minimap from the centreline, and its two text files.
#include "tools/track/minimap_writer.h"

#include "foundation/base/name_hash.h"
#include "tools/track/dev_track.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace kltools {

namespace {

// Rasterises a circuit's centreline into a square RGBA picture and writes the text that places it.
// DrawMinimap fits a padded square round the points, keeps its corner and scale in the drawing,
// and colours each texel by its distance to the nearest segment. MinimapOffsetsText prints that
// same corner and scale, so picture and placement stay in step. SampleTrackMinimaps parses the
// circuit once and draws it under one name per layout.
constexpr float kMarginMetres = 20.0f;
// A mid grey road: the white car icons and the coloured ones stand out on it.
constexpr uint32_t kRoadColour = 0x70707C, kEdgeColour = 0xE0E0E8;

float SegmentDistance(float px, float pz, const CircuitPoint& a, const CircuitPoint& b) {
    const float dx = b.mX - a.mX, dz = b.mZ - a.mZ;
    const float len2 = dx * dx + dz * dz;
    // A segment of no length, such as a lone point joined to itself, takes t = 0 instead of
    // dividing by zero.
    float t = len2 > 0.0f ? ((px - a.mX) * dx + (pz - a.mZ) * dz) / len2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const float x = a.mX + t * dx - px, z = a.mZ + t * dz - pz;
    return std::sqrt(x * x + z * z);
}

} // namespace

MinimapDrawing DrawMinimap(const std::vector<CircuitPoint>& points, const std::string& name, int texels,
                           float mapUnits) {
    MinimapDrawing m;
    m.mName = name;
    m.mTexels = texels;
    // Bad input returns a drawing with its name and texel count set but no pixels, so mTexels
    // alone doesn't prove mRGBA is filled.
    if (points.empty() || texels <= 0 || mapUnits <= 0.0f) return m;
    float minX = points[0].mX, maxX = minX, minZ = points[0].mZ, maxZ = minZ;
    for (const CircuitPoint& p : points) {
        minX = std::min(minX, p.mX);
        maxX = std::max(maxX, p.mX);
        minZ = std::min(minZ, p.mZ);
        maxZ = std::max(maxZ, p.mZ);
    }
    // The longer extent sets both sides: points spanning 200 by 100 m give a 240 m square, which
    // is 1.5 m per unit when shown 160 units wide.
    const float side = std::max(maxX - minX, maxZ - minZ) + 2.0f * kMarginMetres;
    // Centred: the map's left edge is simulation x, its top edge simulation z
    // (the HUD's vertical axis runs down the map as z falls).
    m.mOffsetX = (minX + maxX) * 0.5f - side * 0.5f;
    m.mOffsetY = (minZ + maxZ) * 0.5f + side * 0.5f;
    m.mScale = side / mapUnits;
    const float metresPerTexel = side / float(texels);
    m.mRGBA.assign(size_t(texels) * size_t(texels) * 4, 0);
    for (int v = 0; v < texels; ++v)
        for (int u = 0; u < texels; ++u) {
            // Sampled at the texel's centre: with 240 m over 64 texels, a texel is 3.75 m and
            // column 0 lies 1.875 m in from the left edge.
            const float x = m.mOffsetX + (float(u) + 0.5f) * metresPerTexel;
            const float z = m.mOffsetY - (float(v) + 0.5f) * metresPerTexel;
            float best = 1e30f, width = 0.0f;
            for (size_t i = 0; i < points.size(); ++i) {
                const CircuitPoint& a = points[i];
                // The modulo joins the last point to the first, so the circuit is drawn closed.
                const CircuitPoint& b = points[(i + 1) % points.size()];
                const float d = SegmentDistance(x, z, a, b);
                if (d < best) {
                    best = d;
                    // The wider end counts for the whole segment; the width isn't blended along
                    // it.
                    width = std::max(a.mWidth, b.mWidth);
                }
            }
            // At least a texel wide, and a dark edge a texel outside the road.
            const float half = std::max(width * 0.5f, metresPerTexel);
            uint8_t* t = &m.mRGBA[(size_t(v) * size_t(texels) + size_t(u)) * 4];
            // Texels outside both bands keep alpha 0.
            uint32_t colour = 0;
            uint8_t alpha = 0;
            if (best <= half) {
                colour = kRoadColour;
                alpha = 255;
            } else if (best <= half + metresPerTexel) {
                colour = kEdgeColour;
                alpha = 200;
            }
            t[0] = uint8_t(colour >> 16);
            t[1] = uint8_t(colour >> 8);
            t[2] = uint8_t(colour);
            t[3] = alpha;
        }
    return m;
}

std::string MinimapOffsetsText(const std::vector<MinimapDrawing>& maps) {
    std::string s = "// Each map: the simulation x and z at its top-left corner, its rotation, metres per unit.\n";
    for (const MinimapDrawing& m : maps) {
        char line[160];
        std::snprintf(line, sizeof line, "%s: %.3f %.3f 0 %.4f\n", m.mName.c_str(), double(m.mOffsetX),
                      double(m.mOffsetY), double(m.mScale));
        s += line;
    }
    return s;
}

std::string MinimapFlipText(const std::vector<std::string>& flipped) {
    std::string s = "// The maps drawn upside down.\n";
    for (const std::string& name : flipped) s += name + ":\n";
    return s;
}

std::vector<MinimapDrawing> SampleTrackMinimaps(std::string* error, const std::vector<const char*>& moreCircuitLayouts) {
    std::ifstream in(DevelopmentCircuitPath());
    std::stringstream text;
    text << in.rdbuf();
    std::vector<CircuitPoint> points;
    std::string fault;
    // An unopened file fails before parsing and leaves fault empty, which selects the "cannot be
    // read" text.
    if (!in || !ParseCircuit(text.str(), &points, &fault)) {
        if (error) *error = std::string(DevelopmentCircuitPath()) + ": " + (fault.empty() ? "cannot be read" : fault);
        return {};
    }
    std::vector<MinimapDrawing> maps;
    std::vector<const char*> layouts = {"track_l6r_layout", "track_l6r_strip"};
    layouts.insert(layouts.end(), moreCircuitLayouts.begin(), moreCircuitLayouts.end());
    // The picture is the same for each layout; only the name, with the layout's hash in decimal,
    // differs.
    for (const char* layout : layouts) {
        char name[40];
        std::snprintf(name, sizeof name, "MINIMAP_%u", stringhash32(layout));
        maps.push_back(DrawMinimap(points, name, kSampleMinimapTexels, kSampleMinimapUnits));
    }
    return maps;
}

} // namespace kltools
