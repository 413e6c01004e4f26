// The world as the game flow reaches it when regions load and unload: the
// track table (from the track bundle's chunk 0x34201), the world object, the
// world connections, prop exclusions, scenery groups, time of day, collision
// packs and the streaming region and pool of the track streamer. Least forms:
// they keep the state the flow and its tests read.
#pragma once

#include <cstdint>

struct bChunk;

// One 408-byte record of the track table, used in place in its chunk.
struct TrackInfo {
    static constexpr unsigned kRecordSize = 408;
    static constexpr unsigned kRegionNameOffset = 128; // the directory name of the track's files
    static constexpr unsigned kRegionNameMax = 224 - kRegionNameOffset;
    static constexpr unsigned kTrackNumberOffset = 274; // u16

    unsigned char mBytes[kRecordSize];

    int GetTrackNumber() const { return mBytes[kTrackNumberOffset] | (mBytes[kTrackNumberOffset + 1] << 8); }
    // The region name and its length within its field; -1 when it is not terminated there.
    const char* GetRegionName() const { return reinterpret_cast<const char*>(mBytes + kRegionNameOffset); }
    int GetRegionNameLength() const;

    // The first record with that number; null for 0 or an unknown number.
    static TrackInfo* GetTrackInfo(int number);
    static int GetLoadedTrackNumber();
    static TrackInfo* LoadedTrackInfo;
    static TrackInfo* TrackInfoTable;
    static int NumTrackInfo;
};
static_assert(sizeof(TrackInfo) == TrackInfo::kRecordSize);
constexpr unsigned kChunkTrackInfo = 0x34201;

class World {
public:
    World();  // becomes the current world
    ~World(); // clears the current world
    static int GetWorldsMade();
};
extern World* pCurrentWorld;

namespace WorldConn {
void InitServices();
void RestoreServices();
bool AreServicesRunning();
} // namespace WorldConn

namespace Props {
void RemoveExclusions(unsigned mask);
void AddExclusions(unsigned mask);
unsigned GetExclusions();
} // namespace Props

class WCollisionAssets {
public:
    void LoadCollisionPack(bChunk* chunk);
    void UnLoadCollisionPack(bChunk* chunk);
    int GetLoadedPacks() const { return mLoaded; }
    static WCollisionAssets sWCollisionAssets;

private:
    int mLoaded = 0;
};

// Time of day: this platform never needs a separate streaming file per time of day.
int GetCurrentTimeOfDay();
bool NeedsSeperateTODStreamingFile(const char* platformName);
const char* GetTimeOfDaySuffix(int timeOfDay);

// Scenery groups of the loaded track.
void EnableSceneryGroup(unsigned hash, bool flag);
void DisableAllSceneryGroups(int flag);

// The track streamer's region and pool (the section streaming itself comes
// with the world's streaming code).
namespace TrackStreamerRegion {
// The streaming pool (number 7) of size bytes rounded up to 128, in the second arena.
void InitMemoryPool(int size);
int GetMemoryPoolSize();
// Opens the region's stream bundle by name; a missing stream file is reported by name.
void InitRegion(const char* streamFile, bool splitScreen);
void CloseRegion();
const char* GetRegionName(); // "" when none is open
bool MakeSpaceInPool(int size, bool jettison, int defragMode);
bool IsLoading();
void WaitForCurrentLoadingToComplete();
} // namespace TrackStreamerRegion

namespace SunAndSky {
void Set(const char* name);
}
void eSetVisualTreatmentTrack(const char* name);
extern int PrecullerMode;
