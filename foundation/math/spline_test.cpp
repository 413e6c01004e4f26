// Matrix-basis splines: USpline end points and curvature, QuickSpline end
// modes and its index limits, loading and unloading spline chunks through the
// chunk registry, and SplineMap sampling and its lookup cursor.
#include "foundation/files/chunk_walk.h"
#include "foundation/math/quick_spline.h"
#include "foundation/math/spline_map.h"
#include "foundation/math/uspline.h"
#include "tools/chunks/chunk_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

namespace {

using UMath::Vector3;
using UMath::Vector4;

TEST(USpline, BezierEndsAndStraightCurvature) {
    USpline s;
    EXPECT_EQ(s.GetType(), USpline::kDefault);
    const Vector3 a{0, 0, 0}, b{1, 0, 1}, c{3, 0, 3}, d{2, 0, 2};
    s.BuildSplineEx(a, b, c, d); // control rows a, b, d, c
    EXPECT_EQ(s.GetType(), USpline::kBezier);
    Vector4 p;
    s.EvaluateSpline(0.0f, p);
    EXPECT_FLOAT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.w, 1.0f);
    s.EvaluateSpline(1.0f, p);
    EXPECT_FLOAT_EQ(p.x, 3.0f);
    EXPECT_FLOAT_EQ(p.z, 3.0f);
    // All four points on one line: no curvature anywhere.
    for (float t : {0.0f, 0.3f, 0.7f, 1.0f}) EXPECT_NEAR(s.EvaluateCurvatureXZ(t), 0.0f, 1e-5f) << t;
    s.EvaluateTangent(0.5f, p);
    EXPECT_NEAR(p.x, 0.70710678f, 1e-6f);
    EXPECT_NEAR(p.z, 0.70710678f, 1e-6f);
}

TEST(USpline, CurvatureOfAnArcAndAtRest) {
    // A quarter circle of radius 1 in the x-z plane, approximated by a Bezier.
    const float k = 0.5522847f;
    USpline s;
    s.BuildSplineEx(Vector3{1, 0, 0}, Vector3{1, 0, k}, Vector3{0, 0, 1}, Vector3{k, 0, 1});
    EXPECT_NEAR(s.EvaluateCurvatureXZ(0.5f), 1.0f, 0.01f); // turning left about +y
    // Vertical only: no horizontal speed, the sentinel 1000.
    USpline up;
    up.BuildSplineEx(Vector3{0, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 3, 0}, Vector3{0, 2, 0});
    EXPECT_EQ(up.EvaluateCurvatureXZ(0.5f), 1000.0f);
    Vector4 dd;
    up.Evaluate2ndDerivative(0.5f, dd);
    EXPECT_NEAR(dd.y, 0.0f, 1e-5f);
    USpline* heap = new USpline;
    heap->BuildSplineEx(Vector3{0, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 3, 0}, Vector3{0, 2, 0});
    delete heap;
}

TEST(USpline, CatmullRomBasesAreDerivativesOfThePosition) {
    // The tangent basis is the derivative of the position basis: check by differences.
    const UMath::Matrix4& pos = USpline::GetBasisMatrix(USpline::kCatmullRom);
    const UMath::Matrix4& tan = USpline::GetTangentBasisMatrix(USpline::kCatmullRom);
    const UMath::Matrix4& acc = USpline::Get2ndBasisMatrix(USpline::kCatmullRom);
    auto weight = [](const UMath::Matrix4& m, int point, float t) {
        const float(*r)[4] = m.Rows();
        return ((r[0][point] * t + r[1][point]) * t + r[2][point]) * t + r[3][point];
    };
    for (int point = 0; point < 4; ++point) {
        for (float t : {0.2f, 0.5f, 0.9f}) {
            const float h = 1e-3f;
            EXPECT_NEAR(weight(tan, point, t), (weight(pos, point, t + h) - weight(pos, point, t - h)) / (2 * h), 1e-2f);
            EXPECT_NEAR(weight(acc, point, t), (weight(tan, point, t + h) - weight(tan, point, t - h)) / (2 * h), 1e-2f);
        }
    }
    EXPECT_EQ(&USpline::GetBasisMatrix(USpline::kDefault), &USpline::fBezierBasisMat);
}

// Points live in static storage: the record's 32-bit point slots must hold their address.
alignas(16) bVector4 sPoints[16];
QuickSpline sSpline;

QuickSpline& MakeLine(QuickSpline::EndMode mode, int n, float end, int stored = -1) {
    std::memset(&sSpline, 0, sizeof(sSpline));
    sSpline.mKey = 0x1234;
    sSpline.mEndMode = mode;
    sSpline.mParamEnd = end;
    sSpline.mNumPoints = static_cast<u16>(n);
    sSpline.mNumStoredMinus3 = static_cast<u16>((stored < 0 ? n + 3 : stored) - 3);
    // Evenly spaced on a line, point -1 included: x = index, w = 10 x index.
    for (int i = 0; i < 16; ++i) sPoints[i] = bVector4(i - 1.0f, 2.0f * (i - 1), 0.0f, 10.0f * (i - 1));
    sSpline.MemoryImageLoad(sPoints);
    return sSpline;
}

bVector4 At(QuickSpline& s, float t, int which = 0) {
    bVector4 out;
    s.GetPoint(&out, t, which);
    return out;
}

TEST(QuickSpline, NoPointsGivesZero) {
    QuickSpline& s = MakeLine(QuickSpline::kLoop, 0, 4.0f);
    const bVector4 p = At(s, 2.5f);
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.w, 0.0f);
}

TEST(QuickSpline, InterpolatesThroughThePoints) {
    QuickSpline& s = MakeLine(QuickSpline::kExtrapolate, 5, 4.0f);
    EXPECT_EQ(s.mPoints.Get(), &sPoints[1]);
    EXPECT_EQ(s.mBasis.Get(), OverhauserBasisMatricies);
    for (float t : {0.0f, 1.0f, 1.5f, 2.25f, 3.0f}) {
        const bVector4 p = At(s, t);
        EXPECT_NEAR(p.x, t, 1e-5f) << t;
        EXPECT_NEAR(p.y, 2 * t, 1e-5f) << t;
        EXPECT_NEAR(p.w, 10 * t, 1e-4f) << t;
        EXPECT_NEAR(At(s, t, 1).x, 1.0f, 1e-5f) << t; // constant speed along the line
        EXPECT_NEAR(At(s, t, 2).x, 0.0f, 1e-5f) << t;
    }
    EXPECT_EQ(At(s, 1.0f, 3).x, 0.0f); // no such derivative
}

TEST(QuickSpline, LoopWrapsTheParameter) {
    // Loop of 4 over a circle-free line still shows the wrap by equal values.
    QuickSpline& s = MakeLine(QuickSpline::kLoop, 4, 4.0f);
    const bVector4 ref = At(s, 1.5f);
    for (float t : {5.5f, -2.5f, 9.5f}) {
        const bVector4 p = At(s, t);
        EXPECT_FLOAT_EQ(p.x, ref.x) << t;
        EXPECT_FLOAT_EQ(p.w, ref.w) << t;
    }
}

TEST(QuickSpline, ClampStaysBelowTheEnd) {
    QuickSpline& s = MakeLine(QuickSpline::kClamp, 3, 1.0f);
    s.mParamStart = 0.25f;
    EXPECT_LT(s.ClampParam(5.0f), 1.0f);
    EXPECT_FLOAT_EQ(s.ClampParam(5.0f), 1.0f - 1.0e-7f);
    EXPECT_EQ(s.ClampParam(-3.0f), 0.25f);
    EXPECT_NEAR(At(s, 7.0f).x, 1.0f, 1e-5f); // evaluated in segment 0, just short of its end
    EXPECT_NEAR(At(s, -7.0f).x, 0.25f, 1e-5f);
}

TEST(QuickSpline, ExtrapolateContinuesTheEndSegments) {
    QuickSpline& s = MakeLine(QuickSpline::kExtrapolate, 4, 3.0f);
    for (float t : {-3.0f, -1.5f, 3.5f, 8.0f}) {
        const bVector4 p = At(s, t);
        EXPECT_NEAR(p.x, t, 1e-4f) << t;
        EXPECT_NEAR(p.y, 2 * t, 1e-4f) << t;
    }
}

// A parameter range wider than the points must not read past the stored array:
// the index is held to the last segment.
TEST(QuickSpline, IndexIsClampedToThePoints) {
    QuickSpline& s = MakeLine(QuickSpline::kClamp, 3, 50.0f);
    const bVector4 end = At(s, 40.0f);
    EXPECT_NEAR(end.x, 3.0f, 1e-5f); // the end of segment n - 1, P[n]
    QuickSpline& loop = MakeLine(QuickSpline::kLoop, 2, 9.0f);
    EXPECT_NEAR(At(loop, 8.5f).x, 2.0f, 1e-5f);
    EXPECT_EQ(At(loop, NAN).x, At(loop, 0.0f).x);
}

TEST(QuickSpline, FixupRebuildsTheEndPoints) {
    QuickSpline& loop = MakeLine(QuickSpline::kLoop, 4, 4.0f);
    loop.mFourthSpan = 40.0f;
    loop.mFixupPending = 1;
    At(loop, 0.0f);
    EXPECT_EQ(loop.mFixupPending, 0);
    EXPECT_EQ(loop.Point(-1).x, loop.Point(3).x);
    EXPECT_EQ(loop.Point(-1).w, loop.Point(3).w - 40.0f);
    EXPECT_EQ(loop.Point(4).x, loop.Point(0).x);
    EXPECT_EQ(loop.Point(5).w, loop.Point(1).w + 40.0f);

    QuickSpline& clamp = MakeLine(QuickSpline::kClamp, 4, 3.0f);
    clamp.mFourthSpan = 5.0f;
    clamp.FixupEndpoints();
    EXPECT_EQ(clamp.Point(-1).x, clamp.Point(0).x);
    EXPECT_EQ(clamp.Point(-1).w, -clamp.Point(1).w);
    EXPECT_EQ(clamp.Point(4).w, 2 * 5.0f - clamp.Point(3).w);

    QuickSpline& ex = MakeLine(QuickSpline::kExtrapolate, 4, 3.0f);
    ex.Point(-1) = bVector4(99, 99, 99, 99);
    ex.FixupEndpoints();
    EXPECT_EQ(ex.Point(-1).x, -1.0f);
    EXPECT_EQ(ex.Point(4).x, 4.0f);

    QuickSpline& none = MakeLine(QuickSpline::kExtrapolate, 0, 3.0f);
    none.mFixupPending = 1;
    EXPECT_EQ(At(none, 1.0f).x, 0.0f); // no points: nothing to rebuild, nothing read
}

TEST(QuickSpline, BasisWeightsSumToOne) {
    QuickSpline::InitBasisMatricies();
    for (float t : {0.0f, 0.3f, 1.0f}) {
        const bVector4 powers(1, t, t * t, t * t * t);
        bVector4 w;
        bMulMatrix(&w, &OverhauserBasisMatricies[0], &powers);
        EXPECT_NEAR(w.x + w.y + w.z + w.w, 1.0f, 1e-6f);
        bMulMatrix(&w, &OverhauserBasisMatricies[1], &powers);
        EXPECT_NEAR(w.x + w.y + w.z + w.w, 0.0f, 1e-6f);
    }
}

// A spline container as the data has it: one child per spline, holding a record
// chunk and a point chunk, each payload's data on the next 16-byte boundary.
struct SplineDesc {
    u32 key;
    u32 mode;
    u16 n;
    u16 storedMinus3;
    int pointsWritten;
};

std::vector<uint8_t> BuildSplineBundle(const std::vector<SplineDesc>& splines) {
    kltools::ChunkWriter w;
    w.Begin(ChunkIds::kQuickSplines);
    for (const SplineDesc& d : splines) {
        w.Begin(0x0003B001);
        w.Begin(0x0003B002);
        while (w.Size() % 16) w.Out().U8(0);
        QuickSpline record{};
        record.mKey = d.key;
        record.mEndMode = d.mode;
        record.mParamEnd = 4.0f;
        record.mFixupPending = 1;
        record.mNumStoredMinus3 = d.storedMinus3;
        record.mNumPoints = d.n;
        auto field = [&](auto& v) {
            using T = std::remove_reference_t<decltype(v)>;
            if constexpr (sizeof(T) == 1) w.Out().U8(static_cast<uint8_t>(v));
            else if constexpr (sizeof(T) == 2) w.Out().U16(static_cast<uint16_t>(v));
            else if constexpr (std::is_same_v<T, float>) w.Out().F32(v);
            else w.Out().U32(static_cast<uint32_t>(v));
        };
        QuickSplineFields(field, record);
        for (int i = 0; i < 3; ++i) w.Out().U32(0); // run-time words
        w.End();
        w.Begin(0x0003B003);
        while (w.Size() % 16) w.Out().U8(0);
        for (int i = 0; i < d.pointsWritten; ++i)
            for (int c = 0; c < 4; ++c) w.Out().F32(static_cast<float>(i - 1));
        w.End();
        w.End();
    }
    w.End();
    return w.Take();
}

alignas(16) uint8_t sBundle[2048];

bChunk* Place(const std::vector<uint8_t>& bytes) {
    EXPECT_LE(bytes.size(), sizeof(sBundle));
    std::memcpy(sBundle, bytes.data(), bytes.size());
    return reinterpret_cast<bChunk*>(sBundle);
}

int CountLoaded() { return LoadedSplineList.CountElements(); }

TEST(SplineChunks, LoadAndUnloadThroughTheRegistry) {
    const std::vector<uint8_t> bytes = BuildSplineBundle({{0xA1, 1, 4, 4, 7}, {0xB2, 2, 2, 2, 5}});
    bChunk* bundle = Place(bytes);
    const int before = CountLoaded();
    LoadChunks(bundle, static_cast<int>(bytes.size()), "splines.bun");
    ASSERT_EQ(CountLoaded(), before + 2);
    QuickSpline* first = bPList<QuickSpline>::GetObject(LoadedSplineList.GetTail()->GetPrev());
    EXPECT_EQ(first->mKey, 0xA1u);
    EXPECT_EQ(first->mFixupPending, 0); // cleared on load
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 16, 0u);
    EXPECT_EQ(first->mPoints.Get(), first->mStoredPoints.Get() + 1);
    bVector4 p;
    first->GetPoint(&p, 1.5f, 0);
    EXPECT_NEAR(p.x, 1.5f, 1e-5f); // the stored points are evenly spaced
    UnloadChunks(bundle, static_cast<int>(bytes.size()), "splines.bun");
    EXPECT_EQ(CountLoaded(), before);
}

TEST(SplineChunks, OtherIdsAreNotTheirs) {
    bChunk other{0x8003B100, 0};
    EXPECT_EQ(LoaderQuickSpline(&other), 0);
    EXPECT_EQ(UnloaderQuickSpline(&other), 0);
}

TEST(SplineChunks, UnloadRemovesTheFirstRecordWithTheKey) {
    const std::vector<uint8_t> bytes = BuildSplineBundle({{0xC3, 0, 2, 2, 5}, {0xC3, 0, 2, 2, 5}});
    bChunk* bundle = Place(bytes);
    const int before = CountLoaded();
    ASSERT_EQ(LoaderQuickSpline(bundle), 1);
    ASSERT_EQ(CountLoaded(), before + 2);
    QuickSpline* second = bPList<QuickSpline>::GetObject(LoadedSplineList.GetTail());
    UnloadSpline(second); // removes the first node with the key, which is the other record
    ASSERT_EQ(CountLoaded(), before + 1);
    EXPECT_EQ(bPList<QuickSpline>::GetObject(LoadedSplineList.GetTail()), second);
    UnloadSpline(second);
    EXPECT_EQ(CountLoaded(), before);
}

TEST(SplineChunks, CorruptContainersNameTheFault) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* fault;
    };
    std::vector<Case> cases;
    cases.push_back({"too few points stored", BuildSplineBundle({{1, 0, 4, 4, 6}}), "run past their chunk"});
    cases.push_back({"n above the stored count", BuildSplineBundle({{1, 0, 5, 4, 8}}), "exceed the points stored"});
    {
        std::vector<uint8_t> b = BuildSplineBundle({{1, 0, 2, 2, 5}});
        uint32_t size;
        std::memcpy(&size, &b[8 + 4], 4);
        size += 64; // the record chunk claims more than the container holds
        std::memcpy(&b[8 + 4], &size, 4);
        cases.push_back({"record chunk past the container", b, "runs past the container"});
    }
    {
        std::vector<uint8_t> b = BuildSplineBundle({{1, 0, 2, 2, 5}});
        uint32_t size = 40; // the spline record's own chunk too short for 44 bytes
        std::memcpy(&b[16 + 4], &size, 4);
        cases.push_back({"short record", b, "shorter than 44 bytes"});
    }
    for (const Case& c : cases) {
        bChunk* bundle = Place(c.bytes);
        char error[160] = "";
        EXPECT_FALSE(QuickSplineCheckChunk(bundle, error, sizeof(error))) << c.what;
        EXPECT_NE(std::strstr(error, c.fault), nullptr) << c.what << ": " << error;
        EXPECT_NE(std::strstr(error, "@0x"), nullptr) << error;
    }
    bChunk* bundle = Place(cases[0].bytes);
    EXPECT_DEATH(LoaderQuickSpline(bundle), "spline chunk 0x8003B000 @0x[0-9A-F]+: stored control points");
}

TEST(SplineMap, SamplesAndCursor) {
    SplineMap map;
    bMatrix4 m;
    m.v0 = bVector4(0, 0, 0, 0);
    m.v1 = bVector4(1.0f / 3, 1.0f / 3, 0, 0);
    m.v2 = bVector4(2.0f / 3, 2.0f / 3, 0, 0);
    m.v3 = bVector4(1, 1, 0, 0);
    EXPECT_EQ(map.Update(m), 1);
    EXPECT_NEAR(map.GetSamples()[63].x, 1.0f, 1e-6f);
    EXPECT_NEAR(map.GetMapValue(0.5f), 0.5f, 1e-5f);
    const int cursor = map.GetCursor();
    EXPECT_GT(cursor, 0);
    EXPECT_NEAR(map.GetMapValue(0.75f), 0.75f, 1e-5f); // scans forward from the cursor
    EXPECT_GE(map.GetCursor(), cursor);
    EXPECT_NEAR(map.GetMapValue(0.1f), 0.1f, 1e-5f); // a smaller x restarts at segment 0
    EXPECT_LT(map.GetCursor(), cursor);
    EXPECT_EQ(map.GetMapValue(-1.0f), map.GetSamples()[0].y);
    EXPECT_EQ(map.GetMapValue(2.0f), map.GetSamples()[63].y);

    bMatrix4 close = m;
    close.v1.x += 0.01f;
    close.v3.y -= 0.009f;
    EXPECT_EQ(map.Update(close), 0); // within 0.01: the old samples stay
    EXPECT_NEAR(map.GetSamples()[63].y, 1.0f, 1e-6f);
    close.v2.y += 0.02f;
    EXPECT_EQ(map.Update(close), 1);
}

// Control points all on one x: segments without width give their start, not 0 / 0.
TEST(SplineMap, ZeroWidthSegments) {
    SplineMap map;
    bMatrix4 m;
    m.v0 = bVector4(0.5f, 0, 0, 0);
    m.v1 = bVector4(0.5f, 1, 0, 0);
    m.v2 = bVector4(0.5f, 2, 0, 0);
    m.v3 = bVector4(0.5f, 3, 0, 0);
    ASSERT_EQ(map.Update(m), 1);
    const float v = map.GetMapValue(0.5f);
    EXPECT_EQ(v, v);
    EXPECT_EQ(v, 0.0f);
}

} // namespace
