// Sample-disc part: the development track's emitter libraries. Dust rises
// where the player's car crosses the start-finish line, and smoke drifts
// beside the grid for as long as the track is loaded.
#include "foundation/base/name_hash.h"
#include "tools/attrib/effect_writer.h"
#include "tools/mkdisc/disc_regions.h"
#include "tools/render/emitter_library_writer.h"

namespace kltools {

void WriteTrackEmitterLibraries(ChunkWriter& w, int startSection) {
    EmitterLibraryDesc startLine;
    startLine.mKey = stringhash32(kSampleDustBurstEffect);
    startLine.mSection = uint16_t(startSection); // a library of no section has no triggers
    startLine.mPosition[0] = kSampleStartLineEffect[0];
    startLine.mPosition[1] = kSampleStartLineEffect[1];
    startLine.mPosition[2] = kSampleStartLineEffect[2];
    EmitterTriggerDesc sphere;
    sphere.mRadius = kSampleStartLineTriggerRadius;
    for (int c = 0; c < 3; ++c) sphere.mCentre[c] = kSampleStartLineEffect[c];
    sphere.mRearmDelay = 5.0f;
    startLine.mTriggers = {sphere};
    EmitterLibraryDesc resident;
    resident.mKey = stringhash32(kSampleSmokeEffect);
    resident.mSection = kAlwaysResidentSection;
    resident.mPosition[0] = 30.0f; // beside the grid, left of the road
    resident.mPosition[1] = 16.0f;
    WriteEmitterLibraries(w, {startLine, resident});
}

} // namespace kltools
