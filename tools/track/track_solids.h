// The sample track's drawn geometry: per drivable section a road, kerb,
// verge and barrier solid in render space, named after the section ("A1_ROAD"),
// and the animated sign beside the first section, as one solid list.
#pragma once
#include "tools/render/solid_writer.h"
#include "tools/track/track_builder.h"

#include <string>

namespace kltools {

// The model name of a section's solid of one kind ("ROAD", "KERB", "VERGE", "BARRIER").
std::string TrackSolidName(int section, const char* kind);
constexpr const char* kTrackSignSolidName = "A1_SIGN";

SolidListDesc BuildTrackSolids(const BuiltTrack& track);
// The track's solids and the scenery's props, as one list.
void WriteTrackSolids(ChunkWriter& w, const BuiltTrack& track);

} // namespace kltools
