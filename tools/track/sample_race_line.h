// The development circuit's race line: band polylines along the road edges
// less a margin, a best line smoothed through the bends within that band, and
// heights from the centreline; all sampled every 3 m round the closed loop.
#pragma once
#include "tools/track/race_line_writer.h"
#include "tools/track/track_builder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kltools {

// The layout key the sample race names ("track_l6r_layout").
uint32_t SampleRaceLineLayoutKey();
RaceLinePolylines BuildCircuitRaceLine(const std::vector<CircuitPoint>& points, float spacing = 3.0f,
                                       float margin = 1.5f);
// Reads the development circuit; false with a message naming the file.
bool DevelopmentRaceLine(RaceLinePolylines* out, std::string* error);

} // namespace kltools
