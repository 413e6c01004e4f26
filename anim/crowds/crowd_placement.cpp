// Crowd placement over the distance map's fixed tables.
#include "anim/crowds/crowd_placement.h"

#include "foundation/math/bmath.h"

#include <cmath>

// Spreads the characters over the markers in view in three passes that must run in order.
// FindBuckets rebuilds the buckets and the overflow from the markers, FindExisting marks the
// records where a member already stands, and PlaceRemaining hands open records to unused members
// and turns others into quads. The passes communicate through mPlaced in the bucket copies and
// mFound in the members.
int Tweak_Crowds_MaxHighPoly = 20, Tweak_Crowds_MaxLowPoly = 60, Tweak_Crowds_HighLod = 0, Tweak_Crowds_LowLod = 1,
    Tweak_Crowds_MaxCrossQuad = 2000;
float Tweak_Crowds_ViewDistance = 200.0f, Tweak_Crowds_Frustrum = 0.6f, Tweak_Crowds_MinCloneDistance = 20.0f;

namespace Crowd {

namespace {
float Dist2(float ax, float ay, float az, float bx, float by, float bz) {
    const float dx = ax - bx, dy = ay - by, dz = az - bz;
    return dx * dx + dy * dy + dz * dz;
}
} // namespace

// Searches the buckets and overflow left by the last FindBuckets, not the markers. Exact float
// comparison works because those records are plain copies of markers.
int DistanceMap::CheckMarker(float x, float y, float z) const {
    for (int b = 0; b < kBuckets; ++b)
        for (int i = 0; i < BucketCount(b); ++i) {
            const Position& p = mBuckets[b][i];
            if (p.x == x && p.y == y && p.z == z) return p.mVariant;
        }
    for (int i = 0; i < mOverflowCount; ++i)
        if (mOverflow[i].x == x && mOverflow[i].y == y && mOverflow[i].z == z) return mOverflow[i].mVariant;
    return -1;
}

bool DistanceMap::AddMarker(const bVector3& p, u16 heading, u32* seed) {
    if (mMarkerCount >= kMaxMarkers) return false;
    bool taken[kVariants] = {};
    for (int i = 0; i < mMarkerCount; ++i) {
        const Position& m = mMarkers[i];
        const float d = Dist2(m.x, m.y, m.z, p.x, p.y, p.z);
        // d is a squared distance, so 0.25 stands for 0.5 m.
        if (d < 0.25f) return false; // the same spectator twice
        if (d < Tweak_Crowds_MinCloneDistance) taken[m.mVariant] = true;
    }
    int free = 0;
    for (bool t : taken) free += t ? 0 : 1;
    if (free == 0) return false;
    // A position still recorded in the buckets keeps its earlier variant, so re-adding it after
    // ClearMarkers does not change its look.
    int variant = CheckMarker(p.x, p.y, p.z);
    if (variant < 0) {
        // Picks the k-th free variant: with 0 and 2 taken and k = 1, the loop passes 1 and stops
        // at 3.
        int k = int(bRandom(free, seed));
        for (int v = 0; v < kVariants; ++v)
            if (!taken[v] && k-- == 0) {
                variant = v;
                break;
            }
    }
    mMarkers[mMarkerCount++] = Position{p.x, p.y, p.z, heading, 0, u8(variant)};
    return true;
}

bool DistanceMap::AddMember(float x, float y, void* character) {
    if (mMemberCount >= kMaxMembers) return false;
    mMembers[mMemberCount] = Member{x, y, character, 0, 0xFF, 0};
    bIdentity(&mMemberMatrices[mMemberCount]);
    ++mMemberCount;
    return true;
}

// Counts are packed in 4 bits, 16 buckets to a word: bucket 37 is word 2, shift 20. A count cannot
// exceed 15, which is why kBucketFull is 15 although a bucket has 16 records.
void DistanceMap::SetBucketCount(int bucket, int n) {
    const int shift = (bucket & 15) * 4;
    mBucketCounts[bucket >> 4] = (mBucketCounts[bucket >> 4] & ~(u64(15) << shift)) | (u64(n & 15) << shift);
}

void DistanceMap::FindBuckets(const bVector3& camera, const bVector3& direction) {
    for (u64& w : mBucketCounts) w = 0;
    mOverflowCount = 0;
    const float limit = Tweak_Crowds_ViewDistance * Tweak_Crowds_ViewDistance;
    for (int i = 0; i < mMarkerCount; ++i) {
        Position& m = mMarkers[i];
        m.mPlaced = 0;
        const float dx = m.x - camera.x, dy = m.y - camera.y, dz = m.z - camera.z;
        const float d2 = dx * dx + dy * dy + dz * dz;
        // A marker exactly at the camera is skipped, as the division by d below needs a non-zero
        // distance.
        if (d2 > limit || d2 <= 0.0f) continue;
        const float d = std::sqrt(d2);
        const float c = (dx * direction.x + dy * direction.y + dz * direction.z) / d;
        if (c < Tweak_Crowds_Frustrum || c <= 0.0f) continue;
        // Dividing by the cubed cosine pushes off-axis markers back. At 10 m straight ahead the
        // key is 10 and the bucket 7 (7.5 cut down); 30 degrees off axis the key is about 15.4 and
        // the bucket 11. The direction must have unit length for this.
        const float key = d / (c * c * c);
        if (!(key > 0.0f)) continue;
        const float start = 0.75f * key;
        bool stored = false;
        // The range is tested before the cast, since converting a float too large for an int is
        // undefined. A full bucket passes the record to the next one.
        for (int b = start < float(kBuckets) ? int(start) : kBuckets; b < kBuckets; ++b) {
            const int n = BucketCount(b);
            if (n >= kBucketFull) continue;
            mBuckets[b][n] = m;
            SetBucketCount(b, n + 1);
            stored = true;
            break;
        }
        if (!stored && mOverflowCount < kMaxOverflow) mOverflow[mOverflowCount++] = m;
    }
}

int DistanceMap::Level(int bucket, int* highSeen, bool countAll) const {
    const bool high = bucket <= 10 && *highSeen < Tweak_Crowds_MaxHighPoly;
    if (countAll ? bucket <= 10 : bucket > 10) ++*highSeen;
    int level = high ? Tweak_Crowds_HighLod : Tweak_Crowds_LowLod;
    return level < 0 ? 0 : level > 2 ? 2 : level;
}

void DistanceMap::SetCode(Member& m, int variant, int level) {
    const u8 code = u8(variant * 2 + level);
    if (code != m.mCode) ++mModelSetups; // its world model from the variant's list for that level
    m.mCode = code;
    m.mVisible = 1;
}

void DistanceMap::FindExisting() {
    for (int i = 0; i < mMemberCount; ++i) mMembers[i].mFound = 0;
    mFoundCount = 0;
    // seen stops the search after as many records as there are members, nearest buckets first.
    int seen = 0, highSeen = 0;
    for (int b = 0; b < kBuckets && seen < mMemberCount; ++b)
        for (int i = 0; i < BucketCount(b) && seen < mMemberCount; ++i, ++seen) {
            Position& r = mBuckets[b][i];
            int level = Level(b, &highSeen, true);
            for (int k = 0; k < mMemberCount; ++k) {
                Member& m = mMembers[k];
                if (m.x != r.x || m.y != r.y) continue;
                ++mFoundCount;
                m.mFound = 1;
                // With the default levels an even code means high detail. Such a member keeps it
                // up to bucket 14, though new high detail ends at bucket 10, so small camera moves
                // do not flip the model.
                if (b < 15 && m.mCode != 0xFF && (m.mCode & 1) == 0) level = 0;
                SetCode(m, r.mVariant, level);
                r.mPlaced = 1;
                break;
            }
        }
}

void DistanceMap::AddCrossQuad(const Position& p) {
    if (mCrossQuadCount < kMaxCrossQuads && mCrossQuadCount < Tweak_Crowds_MaxCrossQuad) mCrossQuads[mCrossQuadCount++] = p;
}

void DistanceMap::PlaceRemaining() {
    mCrossQuadCount = 0;
    // Found and newly filled records both count towards this limit: 20 members allow 3 filled
    // records, and 17 or fewer allow no moves.
    const int fillLimit = mMemberCount - 17 > 0 ? mMemberCount - 17 : 0;
    int filled = 0, next = 0, highSeen = 0;
    for (int b = 0; b < kBuckets; ++b)
        for (int i = 0; i < BucketCount(b); ++i) {
            Position& r = mBuckets[b][i];
            const int level = Level(b, &highSeen, false);
            if (r.mPlaced) {
                ++filled;
                continue;
            }
            while (next < mMemberCount && mMembers[next].mFound) ++next;
            if (next < mMemberCount && filled < fillLimit) {
                Member& m = mMembers[next++];
                m.mFound = 1;
                m.x = r.x, m.y = r.y;
                SetCode(m, r.mVariant, level);
                // The matrix shares the member's index, recovered here from its address.
                bMatrix4& mat = mMemberMatrices[&m - mMembers];
                bIdentity(&mat);
                float s, c;
                bSinCos(&s, &c, r.mHeading);
                mat.v0 = bVector4(c, s, 0, 0);
                mat.v1 = bVector4(-s, c, 0, 0);
                mat.v3 = bVector4(r.x, r.y, r.z, 1.0f);
                r.mPlaced = 1;
                ++filled;
            } else {
                AddCrossQuad(r);
            }
        }
    for (int k = 0; k < mMemberCount; ++k)
        if (!mMembers[k].mFound) mMembers[k].mVisible = 0;
    // Overflow records come last, so when the quad table or its tweak limit is reached the
    // bucketed ones have already had their place.
    for (int i = 0; i < mOverflowCount; ++i) AddCrossQuad(mOverflow[i]);
}

} // namespace Crowd
