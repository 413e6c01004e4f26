// The world as the game flow reaches it when regions load and unload: the
// track table (from the track bundle's chunk 0x34201), the world object, the
// world connections, prop exclusions, scenery groups, time of day, collision
// packs and the streaming region and pool of the track streamer. Least forms:
// they keep the state the flow and its tests read.
#pragma once
#include "world/track_info_format.h"

#include <cstdint>

struct bChunk;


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
