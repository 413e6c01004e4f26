// The track's minimap: a map texture drawn from the circuit's centreline
// (the road's width in a light colour on a clear ground), and the offsets
// line that places it, so the HUD's transform puts a car on its road.
#pragma once
#include "tools/track/track_builder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kltools {

struct MinimapDrawing {
    std::string mName;      // the texture's name and the files' command word
    float mOffsetX = 0.0f;  // simulation x at the map's left edge
    float mOffsetY = 0.0f;  // simulation z at the map's top edge
    float mScale = 1.0f;    // metres per map unit
    int mTexels = 0;        // square, this many texels a side
    std::vector<uint8_t> mRGBA;
};

// The map of the circuit shown mapUnits wide on the HUD, in a square texture of texels a side.
MinimapDrawing DrawMinimap(const std::vector<CircuitPoint>& points, const std::string& name, int texels,
                           float mapUnits);

// "MINI_MAPS\MinimapOffsets.moo": one "NAME: offsetX offsetY rotation scale" line per map.
std::string MinimapOffsetsText(const std::vector<MinimapDrawing>& maps);
// "MINI_MAPS\MinimapFlip.hoo": the maps turned by half a turn (none of the drawn ones).
std::string MinimapFlipText(const std::vector<std::string>& flipped);

// The sample disc's maps: 64 texels a side, shown 160 units wide (the HUD package's base).
inline constexpr int kSampleMinimapTexels = 64;
inline constexpr float kSampleMinimapUnits = 160.0f;

// The sample track's maps, one per layout of its races ("MINIMAP_<layout key>"):
// the circuit's, the drag strip's and one of the circuit for each further
// layout named (a layout of the circuit on the track with the bend's shortcut).
std::vector<MinimapDrawing> SampleTrackMinimaps(std::string* error, const std::vector<const char*>& moreCircuitLayouts = {});

} // namespace kltools
