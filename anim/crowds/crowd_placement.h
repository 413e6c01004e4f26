// Where the trackside crowd stands: the spectator positions of the track
// (deduplicated, each with a model variant not used close by), sorted every
// camera update by a view-weighted distance into 64 small buckets; the
// characters keep the kept positions they stand on, free ones move to the
// nearest unfilled positions, and the rest become crossed quads.
#pragma once
#include "foundation/math/bvector.h"
#include "platform/os_types.h"

extern int Tweak_Crowds_MaxHighPoly, Tweak_Crowds_MaxLowPoly, Tweak_Crowds_HighLod, Tweak_Crowds_LowLod,
    Tweak_Crowds_MaxCrossQuad;
extern float Tweak_Crowds_ViewDistance, Tweak_Crowds_Frustrum, Tweak_Crowds_MinCloneDistance;

namespace Crowd {

struct Position {
    float x, y, z; // render space
    u16 mHeading;  // 65,536 per turn
    u8 mPlaced;
    u8 mVariant; // 0 to 9
};

struct Member {
    float x, y;     // where the character stands
    void* mCharacter; // the scene's entity; not owned
    u16 mFound;
    u8 mCode;    // variant x 2 + level, 0xFF for none yet
    u8 mVisible;
};

class DistanceMap {
public:
    static constexpr int kMaxMarkers = 4096, kMaxOverflow = 1024, kMaxCrossQuads = 1024;
    static constexpr int kBuckets = 64, kBucketRecords = 16, kBucketFull = 15, kMaxMembers = 80, kVariants = 10;
    static constexpr u32 kWorldModelFlags = 0x800804;

    // False (and not added) for a duplicate within 0.5 m, a full table or no free variant near it.
    bool AddMarker(const bVector3& position, u16 heading, u32* randomSeed);
    void ClearMarkers() { mMarkerCount = 0; }
    bool AddMember(float x, float y, void* character);
    void FindBuckets(const bVector3& camera, const bVector3& direction);
    void FindExisting();
    void PlaceRemaining();

    int BucketCount(int bucket) const { return int((mBucketCounts[bucket >> 4] >> ((bucket & 15) * 4)) & 15); }
    const Position& BucketRecord(int bucket, int i) const { return mBuckets[bucket][i]; }
    int MarkerCount() const { return mMarkerCount; }
    const Position& Marker(int i) const { return mMarkers[i]; }
    int OverflowCount() const { return mOverflowCount; }
    int CrossQuadCount() const { return mCrossQuadCount; }
    const Position& CrossQuad(int i) const { return mCrossQuads[i]; }
    int MemberCount() const { return mMemberCount; }
    const Member& GetMember(int i) const { return mMembers[i]; }
    int FoundCount() const { return mFoundCount; }
    // Where a placed member's node was put: rotation about Z by the heading, then the position.
    const bMatrix4& MemberMatrix(int i) const { return mMemberMatrices[i]; }
    // Members whose model code changed since (their world model is set up again).
    int ModelSetups() const { return mModelSetups; }

private:
    int CheckMarker(float x, float y, float z) const; // the variant recorded for this position, -1 none
    void SetBucketCount(int bucket, int n);
    int Level(int bucket, int* highSeen, bool countAll) const;
    void SetCode(Member& m, int variant, int level);
    void AddCrossQuad(const Position& p);

    Position mMarkers[kMaxMarkers];
    int mMarkerCount = 0;
    Position mOverflow[kMaxOverflow];
    int mOverflowCount = 0;
    Position mCrossQuads[kMaxCrossQuads];
    int mCrossQuadCount = 0;
    Position mBuckets[kBuckets][kBucketRecords];
    u64 mBucketCounts[4] = {};
    Member mMembers[kMaxMembers];
    bMatrix4 mMemberMatrices[kMaxMembers];
    int mMemberCount = 0;
    int mFoundCount = 0;
    int mModelSetups = 0;
};

} // namespace Crowd
