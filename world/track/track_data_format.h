// The resident track bundle's small tables as they lie in the file and are
// used in place: oriented boxes, position markers, path zones and barrier
// lines. Shared by the loaders and the track builder. Little-endian.
#pragma once
#include "foundation/math/bvector.h"
#include "platform/os_types.h"
#include "world/track/track_list.h"

#include <cstddef>
#include <type_traits>

namespace TrackData {
constexpr u32 kChunkTrackOBB = 0x62A653A0; // bStringHash("BCHUNK_TRACK_OBB") without bit 31
constexpr u32 kChunkPositionMarkers = 0x00034146;
constexpr u32 kChunkTrackPath = 0x80034147; // container
constexpr u32 kChunkTrackPathZones = 0x0003414A;
constexpr u32 kChunkTrackPathBarriers = 0x0003414D;

constexpr int kNumZoneKinds = 50;
constexpr int kZoneHeaderSize = 68;
constexpr int kRecordAlignment = 16; // boxes and markers start on this boundary from chunk start + 8
} // namespace TrackData

struct TrackOBB {
    u32 mKey;
    u8 mUnused[12];
    bMatrix4 mMatrix;     // orientation and position, render space
    bVector3 mHalfExtents;
};
static_assert(sizeof(TrackOBB) == 96 && offsetof(TrackOBB, mMatrix) == 16 && offsetof(TrackOBB, mHalfExtents) == 80);

struct TrackPositionMarker {
    TrackListNode mNode; // linked into the global marker list by the loader
    u32 mNameHash; // bStringHash of the marker's name
    u32 mParam;
    bVector3 mPosition; // render space
    s32 mTrackNumber;   // 0 = any track
    u8 mUnused[10];
    u16 mHeading; // 65,536 per turn
};
static_assert(std::is_standard_layout_v<TrackPositionMarker> && sizeof(TrackPositionMarker) == 48 && offsetof(TrackPositionMarker, mNameHash) == 8 &&
              offsetof(TrackPositionMarker, mPosition) == 16 && offsetof(TrackPositionMarker, mTrackNumber) == 32 &&
              offsetof(TrackPositionMarker, mHeading) == 46);

enum eTrackPathZoneType : u32 {
    TRACK_PATH_ZONE_RESET = 1,
    TRACK_PATH_ZONE_RESET_PLACE = 2,
    TRACK_PATH_ZONE_STREAMER_PREDICTION = 6,
    TRACK_PATH_ZONE_GAMEPLAY = 8,
    TRACK_PATH_ZONE_DYNAMIC_REGION = 10,
    TRACK_PATH_ZONE_NEIGHBOURHOOD = 11,
    TRACK_PATH_ZONE_HIGHWAY = 15,
};

struct TrackPathZone {
    u32 mKind;          // eTrackPathZoneType, below kNumZoneKinds
    bVector2 mPoints[2]; // reference points
    float mElevation;   // > 0: applies at or above; < 0: at or below its magnitude; 0: everywhere
    u8 mUnused0;
    u8 mCacheSlot;   // run time
    u16 mVisitInfo;  // run time
    u32 mUnused1;
    bVector2 mBBoxMin;
    bVector2 mBBoxMax;
    u32 mData[4];    // for the zone's users; streaming zones: up to four section numbers
    s16 mNumPoints;
    s16 mSize;       // bytes of this record; the next zone starts there
    // then mNumPoints bVector2

    bVector2* GetPoints() { return reinterpret_cast<bVector2*>(this + 1); }
    const bVector2* GetPoints() const { return reinterpret_cast<const bVector2*>(this + 1); }
    bool IsPointInside(const bVector2* p) const { return bIsPointInPoly(p, GetPoints(), mNumPoints); }
};
static_assert(sizeof(TrackPathZone) == TrackData::kZoneHeaderSize && offsetof(TrackPathZone, mElevation) == 20 &&
              offsetof(TrackPathZone, mCacheSlot) == 25 && offsetof(TrackPathZone, mVisitInfo) == 26 &&
              offsetof(TrackPathZone, mBBoxMin) == 32 && offsetof(TrackPathZone, mData) == 48 &&
              offsetof(TrackPathZone, mNumPoints) == 64 && offsetof(TrackPathZone, mSize) == 66);

struct TrackPathBarrier {
    bVector2 mPoints[2];
    u8 mEnabled;
    u8 mUnused0;
    u8 mGroupFlag; // from the scenery group of the same name when enabled
    u8 mUnused1;
    u32 mGroupHash; // bStringHash of the group name
};
static_assert(sizeof(TrackPathBarrier) == 24 && offsetof(TrackPathBarrier, mEnabled) == 16 &&
              offsetof(TrackPathBarrier, mGroupFlag) == 18 && offsetof(TrackPathBarrier, mGroupHash) == 20);
