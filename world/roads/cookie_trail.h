// Cookies: snapshots of a navigator every few metres (band edges, centre,
// direction, segment place), and the fixed ring of the last ones that the AI's
// road gates are built from slot for slot.
#pragma once
#include "foundation/math/bmath.h"
#include "foundation/math/umath.h"

#include <cstdint>

struct NavCookie {
    UMath::Vector2 fLeft;    // band's left edge (x, z)
    UMath::Vector2 fRight;   // band's right edge (x, z)
    UMath::Vector2 fForward; // unit; the left-to-right vector turned a quarter turn
    float fSpacing;          // metres from the previous cookie's centre; 0 for a trail's first
    float fCurvature;
    float fLeftOffset;  // cross(left - centre, forward): negative left of the centre
    float fRightOffset; // cross(right - centre, forward)
    UMath::Vector3 fCentre;
    uint16_t fSegmentParam;  // 0..1 in 1/65535
    uint16_t fSegmentAndEnd; // bit 0 heading end, bits 1-15 segment

    void SetSegmentParameter(float t) { fSegmentParam = uint16_t(bClamp(t, 0.0f, 1.0f) * 65535.0f + 0.5f); }
    float GetSegmentParameter() const { return float(fSegmentParam) * (1.0f / 65535.0f); }
    void SetSegment(int segment, int headingEnd) {
        fSegmentAndEnd = uint16_t((unsigned(segment) << 1) | (unsigned(headingEnd) & 1u));
    }
    int GetSegment() const { return fSegmentAndEnd >> 1; }
    int GetHeadingEnd() const { return fSegmentAndEnd & 1; }
};

// A ring of the last N cookies; ages count from the oldest (0) to the newest (count - 1).
template <class T, int N>
class CookieTrail {
public:
    CookieTrail() : mCount(0), mNewest(-1), mCapacity(N) {}

    void Clear() {
        mCount = 0;
        mNewest = -1;
    }
    void AddNew(const T& cookie) {
        mNewest = bSignedMod(mNewest + 1, mCapacity);
        if (mCount < mCapacity) ++mCount;
        mCookies[mNewest] = cookie;
    }
    // The trail must not be empty.
    const T& NthOldest(int n) const {
        if (mCount < mCapacity) return mCookies[bSignedMod(n, mCount)];
        return mCookies[bSignedMod(n + mNewest + 1, mCapacity)];
    }
    const T& Newest() const { return mCookies[mNewest]; }
    // Slot access for records kept slot for slot beside the trail (the AI's gates).
    int NewestSlot() const { return mNewest; }
    const T& AtSlot(int slot) const { return mCookies[bSignedMod(slot, mCapacity)]; }
    int Count() const { return mCount; }
    bool IsFull() const { return mCount == mCapacity; }
    int Capacity() const { return mCapacity; }

private:
    int mCount;
    int mNewest; // slot; -1 when empty
    int mCapacity;
    T mCookies[N];
};

using NavCookieTrail = CookieTrail<NavCookie, 78>;
