// Connects the track bundle's tables to the track table: markers asked for
// without a track number take the loaded track's.
#include "world/region_services.h"
#include "world/track/track_data.h"

namespace {

struct InstallTrackDataHooks {
    InstallTrackDataHooks() { gTrackDataHooks.GetLoadedTrackNumber = &TrackInfo::GetLoadedTrackNumber; }
} sInstallTrackDataHooks;

} // namespace
