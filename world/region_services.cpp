// Least forms of the world's region services: the track table's chunk loader
// and lookups, connections, exclusions.
#include "world/region_services.h"

#include "foundation/base/bstring.h"
#include "foundation/files/chunk_format.h"
#include "foundation/files/chunk_loader.h"

#include "world/world_startup.h"

#include <cstdint>
#include <cstring>

TrackInfo* TrackInfo::LoadedTrackInfo = nullptr;
TrackInfo* TrackInfo::TrackInfoTable = nullptr;
int TrackInfo::NumTrackInfo = 0;

int TrackInfo::GetRegionNameLength() const {
    const void* end = std::memchr(GetRegionName(), 0, kRegionNameMax);
    return end ? int(static_cast<const char*>(end) - GetRegionName()) : -1;
}

TrackInfo* TrackInfo::GetTrackInfo(int number) {
    if (number == 0) return nullptr;
    for (int i = 0; i < NumTrackInfo; ++i)
        if (TrackInfoTable[i].GetTrackNumber() == number) return &TrackInfoTable[i];
    return nullptr;
}

int TrackInfo::GetLoadedTrackNumber() { return LoadedTrackInfo ? LoadedTrackInfo->GetTrackNumber() : 0; }

namespace {

// The table is used in place; a payload that is not a whole number of records
// is cut to the records it holds.
int LoaderTrackInfo(bChunk* chunk) {
    if (chunk->GetID() != kChunkTrackInfo) return 0;
    TrackInfo::TrackInfoTable = reinterpret_cast<TrackInfo*>(chunk->GetData());
    TrackInfo::NumTrackInfo = int(chunk->GetSize() / TrackInfo::kRecordSize);
    return 1;
}
int UnloaderTrackInfo(bChunk* chunk) {
    if (chunk->GetID() != kChunkTrackInfo) return 0;
    if (TrackInfo::TrackInfoTable == reinterpret_cast<TrackInfo*>(chunk->GetData())) {
        TrackInfo::TrackInfoTable = nullptr;
        TrackInfo::NumTrackInfo = 0;
        TrackInfo::LoadedTrackInfo = nullptr;
    }
    return 1;
}
bChunkLoader sTrackInfoLoader(kChunkTrackInfo, &LoaderTrackInfo, &UnloaderTrackInfo);


} // namespace







