// QuickSpline: a Catmull-Rom ("Overhauser") spline through many 4-component
// control points, loaded from spline chunks and used in place. The fourth
// component travels along as a fourth channel.
#pragma once
#include "foundation/base/plist.h"
#include "foundation/base/ptr32.h"
#include "foundation/files/chunk_format.h"
#include "foundation/math/bvector.h"
#include "platform/os_types.h"

#include <cstddef>

namespace ChunkIds {
constexpr uint32_t kQuickSplines = 0x8003B000; // container of spline records and their points
} // namespace ChunkIds

// Position, first and second derivative: each written row by row (row i the
// weights of point i for 1, t, t^2, t^3, times 0.5) and then transposed, so that
// (1, t, t^2, t^3) x matrix gives the four weights. Built by the first load.
extern bMatrix4 OverhauserBasisMatricies[3];

// The loaded record, used in place (little-endian = platform order here).
struct QuickSpline {
    enum EndMode : u32 { kLoop = 0, kClamp = 1, kExtrapolate = 2 };
    static constexpr u32 kOverhauserBasis = 0;

    u32 mKey;
    u32 mEndMode;
    u32 mBasisKind; // 0 selects the Overhauser matrices; no other kind exists
    float mParamEnd;   // the loop period; the upper clamp limit
    float mParamStart; // the lower clamp limit
    float mFourthSpan; // added per loop or the end value when clamping; 0: no fourth-channel fix-up
    u8 mFixupPending;  // cleared on load
    u8 mUnused[3];
    u16 mNumStoredMinus3; // stored points - 3
    u16 mNumPoints;       // n: points in use
    Ptr32<bVector4> mStoredPoints; // run time: the stored array; its first entry is point -1
    Ptr32<bVector4> mPoints;       // run time: point 0 (stored array + 16)
    Ptr32<bMatrix4> mBasis;        // run time: the three basis matrices, or null

    // which: 0 position, 1 first derivative, 2 second derivative. (0, 0, 0, 0)
    // without points, without a basis or for another which.
    void GetPoint(bVector4* out, float t, int which);
    float ClampParam(float t) const;
    void FixupEndpoints();
    void GenerateExtrapolatedControlPoints(bVector4* out, int first) const;
    void EvaluateSpline(bVector4* out, float t, int which, const bVector4* points) const;
    void MemoryImageLoad(bVector4* points);
    static void InitBasisMatricies();

    int GetNumStored() const { return mNumStoredMinus3 + 3; }
    bVector4& Point(int i) { return mPoints.Get()[i]; } // i from -1 to n + 1
    const bVector4& Point(int i) const { return mPoints.Get()[i]; }
};
static_assert(sizeof(QuickSpline) == 44 && offsetof(QuickSpline, mParamEnd) == 12 &&
              offsetof(QuickSpline, mFixupPending) == 24 && offsetof(QuickSpline, mNumStoredMinus3) == 28 &&
              offsetof(QuickSpline, mNumPoints) == 30 && offsetof(QuickSpline, mStoredPoints) == 32 &&
              offsetof(QuickSpline, mBasis) == 40);

// The stored fields of a record in file order (the run-time words after them are
// written as zero); writers of spline chunks go through this list.
template <class V>
void QuickSplineFields(V& v, QuickSpline& s) {
    v(s.mKey);
    v(s.mEndMode);
    v(s.mBasisKind);
    v(s.mParamEnd);
    v(s.mParamStart);
    v(s.mFourthSpan);
    v(s.mFixupPending);
    for (u8& b : s.mUnused) v(b);
    v(s.mNumStoredMinus3);
    v(s.mNumPoints);
}

extern bPList<QuickSpline> LoadedSplineList;

// The loader and unloader of the spline container (1 when the chunk is theirs).
// A container whose records do not fit their chunks stops the program naming the fault.
int LoaderQuickSpline(bChunk* chunk);
int UnloaderQuickSpline(bChunk* chunk);
void UnloadSpline(QuickSpline* spline); // removes the first loaded record with the same key

// Checks every record of a spline container against its chunk sizes; on failure
// writes the offset (from the container start) and the fault to error.
bool QuickSplineCheckChunk(const bChunk* chunk, char* error, size_t errorSize);
