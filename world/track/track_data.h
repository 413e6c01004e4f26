// The resident track bundle's lookup tables: oriented boxes, position markers,
// and the track path (zones by kind, barrier lines), with their chunk loaders
// and the segment test of the same unit. Tables are used in place.
#pragma once
#include "world/track/track_data_format.h"

struct bChunk;

// Calls this unit makes of higher subsystems, filled from above; an empty entry is skipped.
struct TrackDataHooks {
    int (*GetLoadedTrackNumber)();      // the track in play; 0 when none
    void (*NotifyTrackMarkersChanged)(); // gameplay re-reads its markers
    void (*NotifyGameZonesChanged)();    // gameplay re-reads its zones
    // The flag of the scenery group with this name hash; false when there is no such group.
    bool (*FindSceneryGroupFlag)(u32 nameHash, u8* flag);
};
extern TrackDataHooks gTrackDataHooks;

// Oriented boxes.
int LoaderTrackOBB(bChunk* chunk);
int UnloaderTrackOBB(bChunk* chunk);
int GetNumTrackOBBs();
TrackOBB* GetTrackOBB(int index); // null out of range

// Position markers.
int LoaderTrackPositionMarkers(bChunk* chunk);
int UnloaderTrackPositionMarkers(bChunk* chunk);
int GetNumTrackPositionMarkers(int track, u32 nameHash); // track 0 counts every track number
TrackPositionMarker* GetTrackPositionMarker(int track, u32 nameHash, int index); // markers of track 0 match any track
TrackPositionMarker* GetTrackPositionMarker(u32 nameHash, int index);
TrackPositionMarker* GetTrackPositionMarker(const char* name, int index);
void ForEachTrackPositionMarker(bool (*fn)(TrackPositionMarker*, u32), u32 param);

class TrackPathManager {
public:
    struct ZoneInfo {
        int mCount;
        TrackPathZone* mFirst;
        u8* mEnd; // end of the kind's run
        bVector2 mCacheMin;
        bVector2 mCacheMax;
        int mNumCached; // zones overlapping the cache box; above kCacheSize the cache is not used
        TrackPathZone* mCached[8];
    };
    static constexpr int kCacheSize = 8;
    static constexpr float kCacheReach = 64.0f; // metres either side of the query point

    int Loader(bChunk* chunk);
    int Unloader(bChunk* chunk);

    // The next zone of kind after `after` (from the first when null) holding point;
    // with a null point simply the next zone of the kind. Null when none.
    TrackPathZone* FindZone(const bVector2* point, eTrackPathZoneType kind, TrackPathZone* after);
    void EnableBarriers(const char* groupName);
    void DisableAllBarriers();
    void ResetZoneVisitInfos();
    void Clear();

    int GetNumZones() const { return mNumZones; }
    int GetNumBarriers() const { return mNumBarriers; }
    TrackPathBarrier* GetBarriers() { return mBarriers; }
    const ZoneInfo& GetZoneInfo(int kind) const { return mZoneInfo[kind]; }

private:
    bool LoadZones(bChunk* zones, u32 offsetInContainer);
    void BuildZoneInfoTable();
    TrackPathZone* NextZone(TrackPathZone* z) { return reinterpret_cast<TrackPathZone*>(reinterpret_cast<u8*>(z) + z->mSize); }

    int mNumZones = 0;
    int mZoneDataSize = 0;
    u8* mZoneData = nullptr;
    ZoneInfo mZoneInfo[TrackData::kNumZoneKinds] = {};
    int mNumBarriers = 0;
    TrackPathBarrier* mBarriers = nullptr;
};
extern TrackPathManager TheTrackPathManager;

int LoaderTrackPath(bChunk* chunk);
int UnloaderTrackPath(bChunk* chunk);

// Segments a1-a2 and b1-b2 meet (ends included); parallel ones, collinear too, never do.
bool DoLinesIntersect(const bVector2& a1, const bVector2& a2, const bVector2& b1, const bVector2& b2);
