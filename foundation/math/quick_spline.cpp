// QuickSpline evaluation, end-point fix-up and extrapolation, and the loading
// and unloading of spline chunks.
#include "foundation/math/quick_spline.h"

#include "foundation/files/chunk_loader.h"
#include "foundation/math/bmath.h"
#include "platform/os_report.h"

#include <cstdint>
#include <cstdio>

// Evaluates cubic splines through stored control points and loads them in place from chunks. The
// loader checks a whole container, then walks it again to attach each record to its points and
// list it; the unloader walks the same records to take them off the list. GetPoint repairs pending
// end points, bounds the parameter, splits it into segment and fraction, and has EvaluateSpline
// weight four neighbouring points. The three matrices, for position, first and second derivative,
// are shared by the splines and filled during the first load.
bMatrix4 OverhauserBasisMatricies[3];
bPList<QuickSpline> LoadedSplineList;

namespace {

bool sBasisBuilt = false;

// The rows list one control point's factors for 1, t, t squared and t cubed, with the common half
// left out. The transpose turns them into the layout that EvaluateSpline multiplies by the powers.
void BuildBasis(bMatrix4& m, const float (&rows)[4][4]) {
    for (int r = 0; r < 4; ++r) m[r] = bVector4(rows[r][0] * 0.5f, rows[r][1] * 0.5f, rows[r][2] * 0.5f, rows[r][3] * 0.5f);
    bTransposeMatrix(&m, &m);
}

// step is added k times and k may exceed 1, so this also extends a line beyond its points.
bVector4 Lerp4(const bVector4& base, const bVector4& step, float k) {
    return bVector4(base.x + step.x * k, base.y + step.y * k, base.z + step.z * k, base.w + step.w * k);
}

} // namespace

void QuickSpline::InitBasisMatricies() {
    if (sBasisBuilt) return;
    // At t = 0 only the second row is non-zero, 2 * 0.5 = 1, so the curve passes through the
    // segment's first point. The other two tables are this one differentiated once and twice by t,
    // so a change here must be carried into them.
    static const float kPosition[4][4] = {{0, -1, 2, -1}, {2, 0, -5, 3}, {0, 1, 4, -3}, {0, 0, -1, 1}};
    static const float kFirst[4][4] = {{-1, 4, -3, 0}, {0, -10, 9, 0}, {1, 8, -9, 0}, {0, -2, 3, 0}};
    static const float kSecond[4][4] = {{4, -6, 0, 0}, {-10, 18, 0, 0}, {8, -18, 0, 0}, {-2, 6, 0, 0}};
    BuildBasis(OverhauserBasisMatricies[0], kPosition);
    BuildBasis(OverhauserBasisMatricies[1], kFirst);
    BuildBasis(OverhauserBasisMatricies[2], kSecond);
    sBasisBuilt = true;
}

void QuickSpline::MemoryImageLoad(bVector4* points) {
    mStoredPoints.Set(points);
    // The first stored slot is point -1, the neighbour that segment 0 needs, so point 0 is the
    // second slot.
    mPoints.Set(points + 1);
    // The stored end points are used as loaded; no fix-up runs until something sets the flag
    // again.
    mFixupPending = 0;
    // Another basis kind gets null, which GetPoint answers with zeros. Only the address is taken,
    // so filling the matrices afterwards is early enough.
    mBasis.Set(mBasisKind == kOverhauserBasis ? OverhauserBasisMatricies : nullptr);
    InitBasisMatricies();
}

float QuickSpline::ClampParam(float t) const {
    switch (mEndMode) {
    case kLoop: return bFMod(t, mParamEnd);
    case kClamp: {
        const float hi = mParamEnd - 1.0e-7f;
        if (t < mParamStart) t = mParamStart;
        if (t > hi) t = hi;
        return t;
    }
    // Other modes leave t unbounded; GetPoint then extrapolates or holds the segment index.
    default: return t;
    }
}

void QuickSpline::FixupEndpoints() {
    const int n = mNumPoints;
    if (n == 0) return; // nothing to rebuild; the extrapolation would read before point -1
    const float s = mFourthSpan;
    switch (mEndMode) {
    case kLoop:
        Point(-1) = Point(n - 1);
        // The order matters for a single point: Point(1) is then this very slot, and the next line
        // reads it.
        Point(n) = Point(0);
        Point(n + 1) = Point(1);
        // w continues across the seam instead of jumping back. With four points at w = 0, 1, 2, 3
        // and a span of 4, the copies get -1, 4 and 5.
        if (s != 0.0f) {
            Point(-1).w = Point(n - 1).w - s;
            Point(n).w = Point(0).w + s;
            Point(n + 1).w = Point(1).w + s;
        }
        break;
    case kClamp:
        Point(-1) = Point(0);
        Point(n) = Point(n - 1);
        if (s != 0.0f) {
            Point(-1).w = -Point(1).w;
            Point(n).w = 2.0f * s - Point(n - 1).w;
        }
        break;
    default:
        // Continues the first segment in a straight line by one step: values 10 and 12 put 8
        // before them. The far end does the same.
        Point(-1) = Point(0) - (Point(1) - Point(0));
        Point(n) = Point(n - 1) + (Point(n - 1) - Point(n - 2));
        break;
    }
}

void QuickSpline::GenerateExtrapolatedControlPoints(bVector4* out, int first) const {
    const int n = mNumPoints;
    for (int k = 0; k < 4; ++k) {
        const int c = first + k;
        if (c < -1) {
            // Extends the line of the first two points by -c steps, in keeping with point -1,
            // which is one step out. Values 10 and 12 give 10 - 2 * 3 = 4 for c = -3.
            out[k] = Lerp4(Point(0), Point(0) - Point(1), static_cast<float>(-c));
        } else if (c > n) {
            // Counted from point n - 1, so c = n + 1 is two steps out.
            out[k] = Lerp4(Point(n - 1), Point(n - 1) - Point(n - 2), static_cast<float>(c - n + 1));
        } else {
            // Indices -1 to n are read from storage, so the end points must have been fixed up
            // before.
            out[k] = Point(c);
        }
    }
}

// points holds the neighbour before the segment, its two ends and the neighbour after. t is the
// fraction within the segment, not the spline parameter; at 0.5 the position weights are -0.0625,
// 0.5625, 0.5625 and -0.0625.
void QuickSpline::EvaluateSpline(bVector4* out, float t, int which, const bVector4* points) const {
    const bVector4 powers(1.0f, t, t * t, t * t * t);
    bVector4 w;
    bMulMatrix(&w, &mBasis.Get()[which], &powers);
    bMatrix4 p;
    p.v0 = points[0], p.v1 = points[1], p.v2 = points[2], p.v3 = points[3];
    bMulMatrix(out, &p, &w);
}

void QuickSpline::GetPoint(bVector4* out, float t, int which) {
    // The repair waits until a point is asked for, so many changes to the points cost one fix-up.
    // It must come before any read of the neighbours.
    if (mFixupPending) {
        FixupEndpoints();
        mFixupPending = 0;
    }
    const int n = mNumPoints;
    if (n == 0 || !mBasis || which < 0 || which > 2) {
        *out = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    t = ClampParam(t);
    // Far-out parameters lose their integer part in a float anyway; the bound
    // keeps the neighbour indices from overflowing.
    const float whole = bFloor(bClamp(t, -16777216.0f, 16777216.0f));
    int i = bFloatToIntTrunc(whole);
    // A parameter of 2.25 gives segment 2 and fraction 0.25, which uses points 1 to 4.
    float f = t - whole;
    // Segments 0 to n - 2 have stored points at both ends; beyond them the four points are built
    // on the stack.
    if (mEndMode == kExtrapolate && (i < 0 || i >= n - 1)) {
        bVector4 points[4];
        GenerateExtrapolatedControlPoints(points, i - 1);
        EvaluateSpline(out, f, which, points);
        return;
    }
    // A parameter range wider than the points (or a NaN) would read past the
    // stored array: hold the index to the last segment the points can serve.
    if (i < 0 || i > n - 1 || !(f >= 0.0f && f <= 1.0f)) {
        i = i < 0 ? 0 : (i > n - 1 ? n - 1 : i);
        // The fraction is taken anew from the held index: with four points, t = 6.5 is held at i =
        // 3 and f = 1.
        f = bClamp(t - static_cast<float>(i), 0.0f, 1.0f);
        // Only a NaN differs from itself; should one survive the clamp, the segment's start is
        // used.
        if (!(f == f)) f = 0.0f;
    }
    // Four consecutive slots are read, up to i + 2. With i at most n - 1 that ends at point n + 1.
    EvaluateSpline(out, f, which, &Point(i - 1));
}

namespace {

const unsigned char* Align16(const unsigned char* p) {
    // Rounds up to a multiple of 16 and leaves aligned addresses alone: 0x1004 becomes 0x1010.
    return reinterpret_cast<const unsigned char*>((reinterpret_cast<uintptr_t>(p) + 15) & ~uintptr_t(15));
}

// One record of a spline container, located and checked.
struct SplineRecord {
    QuickSpline* mSpline;
    bVector4* mPoints;
};

// Walks the container's records; calls visit(record) for each. Returns false
// (error written) at the first record that does not fit its chunks.
template <class Visit>
bool WalkSplineChunk(const bChunk* container, char* error, size_t errorSize, Visit visit) {
    const unsigned char* base = reinterpret_cast<const unsigned char*>(container);
    const unsigned char* p = container->GetData();
    const unsigned char* end = p + container->GetSize();
    auto fail = [&](const unsigned char* at, const char* fault) {
        std::snprintf(error, errorSize, "spline chunk 0x%08X @0x%X: %s", container->GetID(),
                      static_cast<unsigned>(at - base), fault);
        return false;
    };
    auto fits = [&](const unsigned char* at, const unsigned char* limit) {
        // at must not lie past limit, since a negative difference would turn into a huge unsigned
        // one. The callers pass positions already bounded by the check before.
        if (static_cast<size_t>(limit - at) < sizeof(bChunk)) return false;
        const bChunk* c = reinterpret_cast<const bChunk*>(at);
        // The header is subtracted from the room left rather than added to the size, so a huge
        // size cannot wrap round and pass.
        return c->GetSize() <= static_cast<size_t>(limit - at) - sizeof(bChunk);
    };
    while (p < end) {
        if (!fits(p, end)) return fail(p, "record chunk runs past the container");
        const bChunk* child = reinterpret_cast<const bChunk*>(p);
        const unsigned char* childEnd = reinterpret_cast<const unsigned char*>(child->GetNext());
        const unsigned char* first = child->GetData();
        // Each record chunk holds two chunks in order, the spline record and then its control
        // points. Each is checked before its GetNext is used to find what follows.
        if (!fits(first, childEnd)) return fail(first, "spline record chunk runs past its record chunk");
        const bChunk* recordChunk = reinterpret_cast<const bChunk*>(first);
        const unsigned char* second = reinterpret_cast<const unsigned char*>(recordChunk->GetNext());
        if (!fits(second, childEnd)) return fail(second, "control point chunk runs past its record chunk");
        const bChunk* pointChunk = reinterpret_cast<const bChunk*>(second);

        const unsigned char* recordData = Align16(recordChunk->GetData());
        const unsigned char* recordEnd = reinterpret_cast<const unsigned char*>(recordChunk->GetNext());
        // Alignment may push the start past the end of a short chunk; that is tested first because
        // the unsigned difference would wrap.
        if (recordData > recordEnd || static_cast<size_t>(recordEnd - recordData) < sizeof(QuickSpline)) {
            return fail(recordChunk->GetData(), "spline record shorter than 44 bytes");
        }
        const QuickSpline* spline = reinterpret_cast<const QuickSpline*>(recordData);
        // Leaves room for the three extra slots, points -1, n and n + 1, that FixupEndpoints may
        // write.
        if (spline->mNumPoints > spline->mNumStoredMinus3) {
            return fail(recordData + offsetof(QuickSpline, mNumPoints), "points in use exceed the points stored");
        }
        const unsigned char* pointData = Align16(pointChunk->GetData());
        const unsigned char* pointEnd = reinterpret_cast<const unsigned char*>(pointChunk->GetNext());
        const size_t pointBytes = static_cast<size_t>(spline->GetNumStored()) * sizeof(bVector4);
        if (pointData > pointEnd || static_cast<size_t>(pointEnd - pointData) < pointBytes) {
            return fail(pointChunk->GetData(), "stored control points run past their chunk");
        }
        // visit runs as soon as its record passes, before later ones are checked, and may change
        // the record in place.
        visit(SplineRecord{const_cast<QuickSpline*>(spline),
                           reinterpret_cast<bVector4*>(const_cast<unsigned char*>(pointData))});
        p = reinterpret_cast<const unsigned char*>(child->GetNext());
    }
    return true;
}

} // namespace

// Runs the checks with a visitor that does nothing, so the chunk stays unchanged.
bool QuickSplineCheckChunk(const bChunk* chunk, char* error, size_t errorSize) {
    return WalkSplineChunk(chunk, error, errorSize, [](const SplineRecord&) {});
}

int LoaderQuickSpline(bChunk* chunk) {
    if (chunk->GetID() != ChunkIds::kQuickSplines) return 0;
    char error[160];
    // The whole container is checked before anything is listed, so a bad record at its end cannot
    // leave a half-loaded one. The second walk's result can be ignored, as loading changes none of
    // the sizes checked.
    if (!QuickSplineCheckChunk(chunk, error, sizeof(error))) OSPanic(__FILE__, __LINE__, "%s", error);
    WalkSplineChunk(chunk, error, sizeof(error), [](const SplineRecord& r) {
        // Records and points are stored little-endian, which is the platform's
        // order here: the byte reversal the loader does for other orders is empty.
        r.mSpline->MemoryImageLoad(r.mPoints);
        // The listed spline lies inside the chunk itself, so the chunk's memory must stay in place
        // until the unloader has run.
        LoadedSplineList.AddTail(r.mSpline);
    });
    return 1;
}

int UnloaderQuickSpline(bChunk* chunk) {
    if (chunk->GetID() != ChunkIds::kQuickSplines) return 0;
    char error[160];
    WalkSplineChunk(chunk, error, sizeof(error), [](const SplineRecord& r) { UnloadSpline(r.mSpline); });
    return 1;
}

void UnloadSpline(QuickSpline* spline) {
    for (bPNode* node = LoadedSplineList.GetHead(); node != LoadedSplineList.EndOfList(); node = node->GetNext()) {
        // Splines are matched by key, not by address. With duplicate keys the first one listed
        // goes, one per call; an unknown key changes nothing.
        if (bPList<QuickSpline>::GetObject(node)->mKey == spline->mKey) {
            LoadedSplineList.Remove(node);
            // Leaving at once also keeps the loop from stepping on from a node that has been
            // removed.
            return;
        }
    }
}

// Spline containers are offered to their loader through the fallback table.
static bChunkFallback sQuickSplineFallback(kFallbackQuickSpline, LoaderQuickSpline, UnloaderQuickSpline);
