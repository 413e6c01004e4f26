// The development track (6000) of the sample disc: its circuit description,
// built and appended to a track bundle.
#pragma once
#include "tools/track/track_builder.h"

namespace kltools {

// The description's path in the source tree.
const char* DevelopmentCircuitPath();
// Reads, builds and writes the development circuit (its tables and its world
// map); false with a message naming the file.
bool AppendDevelopmentTrack(ChunkWriter& w, BuiltTrack* built, std::string* error,
                            const TrackBuildOptions& options = TrackBuildOptions{});

} // namespace kltools
