// The world as the game flow reaches it when regions load and unload: the
// track table (from the track bundle's chunk 0x34201), the world connections,
// prop exclusions, scenery groups, time of day and collision packs. Least
// forms: they keep the state the flow and its tests read.
#pragma once
#include "world/track_info_format.h"

#include <cstdint>

struct bChunk;


namespace WorldConn {
void InitServices();
void RestoreServices();
bool AreServicesRunning();
} // namespace WorldConn

namespace Props {
void RemoveExclusions(unsigned mask);
void AddExclusions(unsigned mask);
unsigned GetExclusions();
void RestoreScenery();
void ResetTimers();
int GetRestoreCount(); // scenery restores so far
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


namespace SunAndSky {
void Set(const char* name);
}
void eSetVisualTreatmentTrack(const char* name);
extern int PrecullerMode;
