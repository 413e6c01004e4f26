// Writes a section's trigger pack (header, the bounding-volume tree over its
// spheres, the triggers) and the track's weather regions. Shares the
// runtime's records; used by tests and the sample disc.
#pragma once
#include "tools/chunks/chunk_writer.h"
#include "world/scenery/section_events.h"

#include <vector>

namespace kltools {

struct TriggerDesc {
    EVENT_ID mEventID = 0;
    u32 mTypeHash = 0;
    bVector3Packed mCentre{0, 0, 0}; // render space
    float mRadius = 1.0f;
};

struct TriggerPackDesc {
    int mSection = 0;
    u32 mVersion = 2;
    std::vector<TriggerDesc> mTriggers;
};

void WriteTriggerPack(ChunkWriter& w, const TriggerPackDesc& desc);
void WriteWeatherRegions(ChunkWriter& w, const std::vector<GenericRegion>& regions);

} // namespace kltools
