// Least forms of the world's region services: the track table's chunk loader
// and lookups, the world object, connections, exclusions, and the track
// streamer's region and pool.
#include "world/region_services.h"

#include "foundation/base/bstring.h"
#include "foundation/files/bfile.h"
#include "foundation/files/chunk_format.h"
#include "foundation/files/chunk_loader.h"
#include "foundation/memory/heap.h"
#include "platform/os_report.h"
#include "world/track/ts_memory_pool.h"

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

int sWorldsMade = 0;
bool sWorldConnRunning = false;
unsigned sExclusions = 0;
int sPoolSize = 0;
char sRegion[64] = "";

} // namespace

World* pCurrentWorld = nullptr;

World::World() {
    pCurrentWorld = this;
    ++sWorldsMade;
}
World::~World() {
    if (pCurrentWorld == this) pCurrentWorld = nullptr;
}
int World::GetWorldsMade() { return sWorldsMade; }

void WorldConn::InitServices() { sWorldConnRunning = true; }
void WorldConn::RestoreServices() { sWorldConnRunning = false; }
bool WorldConn::AreServicesRunning() { return sWorldConnRunning; }

void Props::RemoveExclusions(unsigned mask) { sExclusions &= ~mask; }
void Props::AddExclusions(unsigned mask) { sExclusions |= mask; }
unsigned Props::GetExclusions() { return sExclusions; }

WCollisionAssets WCollisionAssets::sWCollisionAssets;
void WCollisionAssets::LoadCollisionPack(bChunk*) { ++mLoaded; }
void WCollisionAssets::UnLoadCollisionPack(bChunk*) { --mLoaded; }

int GetCurrentTimeOfDay() { return 1; }
bool NeedsSeperateTODStreamingFile(const char*) { return false; }
const char* GetTimeOfDaySuffix(int) { return ""; }

void EnableSceneryGroup(unsigned, bool) {}
void DisableAllSceneryGroups(int) {}

namespace TrackStreamerRegion {

constexpr int kStreamingPool = kTrackStreamingPoolNumber;

void InitMemoryPool(int size) {
    if (sPoolSize != 0) return;
    size = (size + 127) & ~127;
    void* block = bMalloc(size, bMemoryGetPoolRevMEM2() | bMallocAlignFlags(128));
    // Lives for the rest of the run: pool 7's heap calls land in it from now on.
    new TSMemoryPool(u32(reinterpret_cast<uintptr_t>(block)), size, "Track Streaming", kTrackStreamingPoolNumber);
    sPoolSize = size;
}

int GetMemoryPoolSize() { return sPoolSize; }

// The region's sections are top-level chunks; their headers must chain to the
// file's end. Only the headers are read (a region file on a disc is large).
void CheckRegionChunks(const char* streamFile) {
    bFile* f = bOpen(streamFile, BFILE_OPEN_READ, 0);
    const uint32_t size = uint32_t(bFileSize(f));
    if (size == 0) OSReport("warning: %s: the track's streaming region is empty; no sections stream\n", streamFile);
    for (uint32_t at = 0; at < size;) {
        if (size - at < sizeof(bChunk)) {
            OSReport("warning: %s @0x%X: %u bytes left, too few for a chunk header; the streaming region is "
                     "damaged and no sections stream\n", streamFile, at, size - at);
            break;
        }
        bChunk header;
        bSeek(f, int(at), 0);
        bRead(f, &header, int(sizeof header));
        if (header.GetSize() > size - at - sizeof(bChunk)) {
            OSReport("warning: %s @0x%X: chunk 0x%08X of %u bytes runs past the end of the file (%u bytes); the "
                     "streaming region is damaged and no sections stream\n",
                     streamFile, at, header.GetID(), header.GetSize(), size);
            break;
        }
        at += sizeof(bChunk) + header.GetSize();
    }
    bClose(f);
}

void InitRegion(const char* streamFile, bool) {
    // A region without its stream file has no sections to stream; the race can still run.
    if (!bFileExists(streamFile)) OSReport("warning: %s: the track's streaming region is missing\n", streamFile);
    else CheckRegionChunks(streamFile);
    bSafeStrCpy(sRegion, streamFile, int(sizeof sRegion));
}

void CloseRegion() {}
const char* GetRegionName() { return sRegion; }
bool MakeSpaceInPool(int size, bool, int) { return sPoolSize == 0 || bLargestMalloc(kStreamingPool) >= size; }
bool IsLoading() { return false; }
void WaitForCurrentLoadingToComplete() {}

} // namespace TrackStreamerRegion

void SunAndSky::Set(const char*) {}
void eSetVisualTreatmentTrack(const char*) {}
int PrecullerMode = 0;
