// The rasteriser over writer-built vinyls: the step machine, coverage of a
// square and a circle against the row-crossing rule worked out here, stroke
// widths, the mirror, the drop-shadow switch, fast mode and huge transforms.
#include "cars/skins/vinyl_rasterizer.h"

#include "cars/skins/vinyl_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace {

using namespace VinylSystem;
using kltools::VinylDesc;
using kltools::VinylPathDesc;
using kltools::VinylPathSetDesc;

// Thirteen control points: the start, then three per side, the last one back on the first corner.
// Handles at thirds of a side make each cubic a straight line walked at even speed, so tests can
// work out its crossings by hand.
VinylPathDesc Rect(float x0, float y0, float x1, float y1) {
    VinylPathDesc p;
    const std::pair<float, float> c[] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    p.mPoints.push_back(c[0]);
    for (int i = 0; i < 4; ++i) {
        const auto a = c[i], b = c[(i + 1) % 4];
        for (int k = 1; k <= 3; ++k)
            p.mPoints.push_back({a.first + (b.first - a.first) * float(k) / 3.0f, a.second + (b.second - a.second) * float(k) / 3.0f});
    }
    return p;
}

VinylPathDesc Circle(float cx, float cy, float r) {
    // The usual handle length for a quarter circle drawn as one cubic. It strays from the true
    // circle by about 0.03 % of the radius, far below a sub-pixel at the sizes used here.
    const float k = 0.5522847f * r;
    VinylPathDesc p;
    // Four cubics sharing their end points. The last point repeats the first, because a path that
    // stayed open would leave the parity fill without a closing edge.
    p.mPoints = {{cx + r, cy},     {cx + r, cy + k}, {cx + k, cy + r}, {cx, cy + r},     {cx - k, cy + r},
                 {cx - r, cy + k}, {cx - r, cy},     {cx - r, cy - k}, {cx - k, cy - r}, {cx, cy - r},
                 {cx + k, cy - r}, {cx + r, cy - k}, {cx + r, cy}};
    return p;
}

// Sets no effect but the fill, so a vinyl with one such path set has work in steps 1, 2, 3 and 7
// only.
VinylPathSetDesc Filled(VinylPathDesc p, ColorPlat c = 0xFFFFFFFFu) {
    VinylPathSetDesc s;
    s.mPaths = {std::move(p)};
    s.mFill = FillEffect{c};
    return s;
}

// A rasteriser over a w x h target and its scratch maps, all owned here.
struct Rig {
    // The pixels start at zero, so a pixel that no step painted reads 0. Initialize has to come
    // first in the body, since the buffer sizes asked for below depend on the dimensions.
    explicit Rig(int size) : w(size), h(size), pixels(size_t(size * size), 0u) {
        r.Initialize(w, h);
        // Sizes are in bytes and the vectors hold 4-byte words. The four spare words give the 16
        // bytes of slack that Aligned may use up.
        for (auto* b : {&fill, &line, &stroke}) b->resize(size_t(r.SubPixelBufferSize() / 4 + 4));
        blend.resize(size_t(r.BlendBufferSize() / 4 + 4));
        EXPECT_TRUE(r.SetFillBuffer(Aligned(fill), r.SubPixelBufferSize()));
        EXPECT_TRUE(r.SetLineBuffer(Aligned(line), r.SubPixelBufferSize()));
        EXPECT_TRUE(r.SetStrokeBuffer(Aligned(stroke), r.SubPixelBufferSize()));
        EXPECT_TRUE(r.SetBlendBuffer(Aligned(blend), r.BlendBufferSize()));
        target.Initialize(w, h, pixels.data(), w);
        r.SetTarget(&target);
    }
    // Rounds up to the next multiple of 16: an address ending in 4 moves on by 12 bytes, one
    // already aligned stays. The vector must not be resized afterwards, as the maps keep using
    // this address.
    static void* Aligned(std::vector<u32>& v) {
        return reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(v.data()) + 15) & ~uintptr_t(15));
    }
    // Runs Step until done; the (step, path set) each call ran.
    std::vector<std::pair<int, int>> Run(Vinyl* v) {
        r.SetVinyl(v);
        std::vector<std::pair<int, int>> log;
        // The call that returns true is not logged, so the log holds only calls that left the
        // vinyl unfinished. The guard turns a machine that never ends into a log of 1000 entries
        // instead of a hang.
        for (int guard = 0; guard < 1000 && !r.Step(0.0f); ++guard) log.push_back({r.LastStep(), r.LastPathSet()});
        return log;
    }
    u32 At(int x, int y) const { return pixels[size_t(y * w + x)]; }
    int w, h;
    std::vector<u32> pixels, fill, line, stroke, blend;
    BitMap32 target;
    Rasterizer r;
};

// Sub-pixel coordinate of a vinyl coordinate as the file stores it.
float Sub(float v, int size2) { return Decompress({kltools::PackCoordinate(v), 0}).x * float(size2); }

// Maps 0..255 to the number of covered sub-pixels, 0..4: 63, 127 and 191 round to 1, 2 and 3.
// Reading red alone is enough for a white fill over an empty target.
int Level(u32 pixel) { return int(std::lround(float(ColorR(pixel)) / 63.75f)); }

TEST(VinylRasterizer, ThreePathSetsRunStepOneOnceAndTheRestThrice) {
    // Every effect is set, so that none of the steps 2 to 14 is passed over for lack of work.
    VinylPathSetDesc all = Filled(Rect(0.2f, 0.2f, 0.6f, 0.6f), 0xFF808080u);
    all.mStroke = StrokeEffect{0xFF000000u, 0.02f, kStrokeCentred};
    all.mDropShadow = DropShadowEffect{0x80000000u, 0.02f, 0.02f, 0.02f};
    all.mInnerGlow = InnerGlowEffect{0xFFFFFFFFu, 1, {}, 0.02f, 2.0f};
    all.mInnerShadow = InnerShadowEffect{0xFF000000u, 0.01f, 0.01f, 0.02f, 2.0f};
    all.mGradient = GradientEffect{30.0f, 0, 0xFFFF0000u, 0xFF00FF00u, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    LoadedVinyl v(VinylDesc{"THREE", 0, 1.0f, {all, all, all}});
    ASSERT_NE(v.Get(), nullptr);
    Rig rig(32);
    rig.r.SetVinyl(v.Get());
    EXPECT_FALSE(rig.r.Step(0.0f));
    EXPECT_EQ(rig.r.LastStep(), 1);
    // Run sets the same vinyl again, which leaves the step counter alone, so the log carries on
    // from step 2.
    std::vector<std::pair<int, int>> log = rig.Run(v.Get());
    std::vector<std::pair<int, int>> want;
    for (int ps = 0; ps < 3; ++ps)
        for (int s = 2; s <= 14; ++s) want.push_back({s, ps});
    // One path set goes through all its steps before the next begins: 3 x 13 = 39 entries, with
    // step 1 missing because it ran above.
    EXPECT_EQ(log, want);
    EXPECT_TRUE(rig.r.Step(0.0f)); // and stays done
}

TEST(VinylRasterizer, ASquaresCoverageFollowsTheRowCrossingRule) {
    const float lo = 0.2f, hi = 0.7f;
    LoadedVinyl v(VinylDesc{"SQUARE", 0, 1.0f, {Filled(Rect(lo, lo, hi, hi))}});
    Rig rig(32);
    rig.Run(v.Get());
    // An edge at v takes effect from sub-pixel int(v + 1). Here 0.2 x 64 is about 12.8 and gives
    // 13, and 0.7 x 64 is about 44.8 and gives 45, so sub-pixels 13 to 44 are inside on both axes.
    const int s0 = int(Sub(lo, 64) + 1.0f), s1 = int(Sub(hi, 64) + 1.0f);
    auto inside = [&](int sx, int sy) { return sx >= s0 && sx < s1 && sy >= s0 && sy < s1; };
    // A quarter of 255 per covered sub-pixel, truncated: 63.75 becomes 63, 127.5 becomes 127 and
    // 191.25 becomes 191.
    const int levels[] = {0, 63, 127, 191, 255};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Target pixel x covers sub-pixels 2x and 2x + 1. Pixel 6 holds 12 and 13, of which
            // only 13 is inside, so it expects k = 2 along the left edge and k = 1 at the corner.
            const int k = inside(2 * x, 2 * y) + inside(2 * x + 1, 2 * y) + inside(2 * x, 2 * y + 1) + inside(2 * x + 1, 2 * y + 1);
            const u32 want = k == 0 ? 0u : MakeColorPlat(u32(levels[k]), u32(levels[k]), u32(levels[k]), u32(levels[k]));
            ASSERT_EQ(rig.At(x, y), want) << x << "," << y;
        }
}

TEST(VinylRasterizer, ACirclesCoverageFollowsTheRowCrossingRule) {
    const float cx = 0.5f, cy = 0.45f, rad = 0.3f;
    LoadedVinyl v(VinylDesc{"CIRCLE", 0, 1.0f, {Filled(Circle(cx, cy, rad))}});
    Rig rig(32);
    rig.Run(v.Get());
    const float X = Sub(cx, 64), Y = Sub(cy, 64), R = Sub(rad, 64);
    auto inside = [&](int sx, int sy) {
        const float dy = float(sy) - Y;
        // Rows that miss the circle leave here, which also keeps the square root below from taking
        // a negative number.
        if (std::fabs(dy) >= R) return false;
        const float half = std::sqrt(R * R - dy * dy);
        // The chord's two ends follow the same int(v + 1) rule as the square's edges.
        return sx >= int(X - half + 1.0f) && sx < int(X + half + 1.0f);
    };
    int full = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const int k = inside(2 * x, 2 * y) + inside(2 * x + 1, 2 * y) + inside(2 * x, 2 * y + 1) + inside(2 * x + 1, 2 * y + 1);
            // One level of tolerance, because the drawn outline is a flattened cubic and a
            // crossing close to a whole number may fall on either side of it.
            EXPECT_LE(std::abs(Level(rig.At(x, y)) - k), 1) << x << "," << y;
            full += Level(rig.At(x, y)) == 4;
        }
    // Without this count, a picture one level too faint everywhere would pass the tolerance above.
    EXPECT_GT(full, 150); // about pi x 9.6^2 pixels lie wholly inside
}

TEST(VinylRasterizer, StrokesHaveTheirWidthWhereTheirPlacementSays) {
    // Pixel scale of the identity on 64 x 64 is |(64, 64)|; the stroke is 4 pixels wide.
    const float width = 4.0f / std::sqrt(2.0f * 64.0f * 64.0f);
    // The left edge lies at 0.25 x 64 = 16. Four pixels inward are columns 16 to 19, four outward
    // 12 to 15, and two each way 14 to 17.
    struct Case {
        u32 placement;
        int first, last; // the stroke's columns on the middle row, left edge at x = 16
    } cases[] = {{kStrokeInside, 16, 19}, {kStrokeOutside, 12, 15}, {kStrokeCentred, 14, 17}};
    for (const Case& c : cases) {
        VinylPathSetDesc s;
        s.mPaths = {Rect(0.25f, 0.25f, 0.75f, 0.75f)};
        s.mStroke = StrokeEffect{0xFFFFFFFFu, width, c.placement};
        LoadedVinyl v(VinylDesc{"STROKE", 0, 1.0f, {s}});
        Rig rig(64);
        rig.Run(v.Get());
        EXPECT_NEAR(rig.r.GetPixelScale(), std::sqrt(2.0f) * 64.0f, 1e-3f);
        int first = -1, last = -1;
        // Stops at the middle of the target so that the stroke of the right edge, near column 48,
        // is not taken for the last column.
        for (int x = 0; x < 32; ++x)
            if (ColorA(rig.At(x, 32)) >= 128) {
                if (first < 0) first = x;
                last = x;
            }
        EXPECT_NEAR(first, c.first, 1) << c.placement;
        EXPECT_NEAR(last, c.last, 1) << c.placement;
        EXPECT_NEAR(last - first + 1, 4, 1) << c.placement;
        EXPECT_EQ(rig.At(32, 32), 0u) << c.placement; // the interior stays empty: no fill
    }
    // Under one sub-pixel: nothing.
    VinylPathSetDesc thin;
    thin.mPaths = {Rect(0.25f, 0.25f, 0.75f, 0.75f)};
    // Dividing by 4 as well as the pixel scale makes this 0.225 of a pixel, or 0.45 of a
    // sub-pixel.
    thin.mStroke = StrokeEffect{0xFFFFFFFFu, 0.9f / (4.0f * std::sqrt(2.0f) * 64.0f), kStrokeInside};
    LoadedVinyl v(VinylDesc{"THIN", 0, 1.0f, {thin}});
    Rig rig(64);
    rig.Run(v.Get());
    for (u32 p : rig.pixels) ASSERT_EQ(p, 0u);
}

TEST(VinylRasterizer, AHorizontalEdgeFlipsAtMostAtItsMidpoint) {
    Rig rig(16);
    // A map of its own, so single lines can be examined without running any step: 32 rows of four
    // words.
    alignas(16) static u32 bits[4 * 32];
    BitFieldMap map;
    map.Initialize(32, 32);
    ASSERT_TRUE(map.SetBuffer(bits, sizeof bits));
    // x and y name one bit that must be set, and are ignored when no flip is expected. The last
    // case starts at x 4.5 and y 2.5, so its first bit is (int(5.5), int(3.5)) = (5, 3).
    struct Case {
        Line line;
        int flips, x, y;
    } cases[] = {{{{2.0f, 3.0f}, {10.0f, 3.0f}}, 0, 0, 0},           // no row crossed
                 {{{2.0f, 2.99995f}, {10.0f, 3.00004f}}, 1, 7, 3},   // one row, at the midpoint 6
                 {{{10.0f, 3.00004f}, {2.0f, 2.99995f}}, 1, 7, 3},   // either direction
                 {{{4.5f, 2.5f}, {4.5f, 5.5f}}, 3, 5, 3}};           // three rows from row 3
    for (const Case& c : cases) {
        // Drawing flips bits instead of setting them, so a bit left from the previous case could
        // cancel a new one.
        map.Clear();
        rig.r.DrawLine(&map, c.line);
        int flips = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) flips += map.GetBit(x, y);
        EXPECT_EQ(flips, c.flips);
        if (c.flips > 0) { EXPECT_TRUE(map.GetBit(c.x, c.y)); }
    }
    // A fragment flips only when it crosses exactly one row.
    map.Clear();
    // Passes rows 3 and 4, so it must leave no bit.
    rig.r.DrawFragment(&map, Line{{1.5f, 2.5f}, {1.5f, 4.5f}});
    // Passes row 6 only, and x 1.5 gives column int(2.5) = 2.
    rig.r.DrawFragment(&map, Line{{1.5f, 5.7f}, {1.5f, 6.2f}});
    int flips = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) flips += map.GetBit(x, y);
    EXPECT_EQ(flips, 1);
    EXPECT_TRUE(map.GetBit(2, 6));
}

TEST(VinylRasterizer, TheMirrorDrawsTheRightHalf) {
    // The circle sits off centre so that a right half merely shifted, not mirrored, would fail.
    LoadedVinyl v(VinylDesc{"HALF", 0, 1.0f, {Filled(Circle(0.45f, 0.5f, 0.3f), 0xFFFF8000u)}});
    Rig rig(32);
    // The vinyl squeezed onto the left half of the skin.
    rig.r.SetTransform(VinylTransform(bVector2(0.5f, 0.0f), bVector2(0.0f, 1.0f), bVector2(0.0f, 0.0f)));
    rig.r.SetMirror(true);
    rig.Run(v.Get());
    int right = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 16; ++x) {
            EXPECT_EQ(rig.At(31 - x, y), rig.At(x, y)) << x << "," << y;
            right += rig.At(31 - x, y) != 0;
        }
    // Two blank halves would also be equal, so some paint is required on the right.
    EXPECT_GT(right, 50);
}

TEST(VinylRasterizer, DisabledDropShadowsLeaveStepsFourToSixWithoutWork) {
    VinylPathSetDesc s = Filled(Rect(0.3f, 0.3f, 0.6f, 0.6f));
    s.mDropShadow = DropShadowEffect{0xFF000000u, 0.05f, 0.05f, 0.02f};
    LoadedVinyl v(VinylDesc{"SHADOW", 0, 1.0f, {s}});
    for (int disabled : {0, 1}) {
        gRasterizerDisableDropShadow = disabled;
        Rig rig(32);
        std::vector<int> steps;
        for (const auto& [step, ps] : rig.Run(v.Get())) steps.push_back(step);
        // Step passes over steps without work inside one call, so they never show up in the log.
        const std::vector<int> want = disabled ? std::vector<int>{1, 2, 3, 7} : std::vector<int>{1, 2, 3, 4, 5, 6, 7};
        EXPECT_EQ(steps, want) << disabled;
        // Each pixel takes the mask value at (x + dx, y + dy): the shadow lies up and left of the square.
        EXPECT_EQ(rig.At(8, 8) != 0, disabled == 0) << disabled;
        // The square ends near 0.6 x 32 = 19.2, so only a shadow cast down and right could reach
        // this pixel.
        EXPECT_EQ(rig.At(21, 21), 0u) << disabled;
    }
    // The switch is global and would otherwise carry over into later tests.
    gRasterizerDisableDropShadow = 0;
}

TEST(VinylRasterizer, FastModeFillsEveryPathSetWithTheFastColour) {
    // No effect at all is set, so only fast mode has a reason to paint this path set.
    VinylPathSetDesc bare;
    bare.mPaths = {Rect(0.6f, 0.6f, 0.9f, 0.9f)};
    LoadedVinyl v(VinylDesc{"FAST", 0, 1.0f, {Filled(Rect(0.1f, 0.1f, 0.4f, 0.4f), 0xFFFF0000u), bare}});
    Rig rig(32);
    rig.r.SetVinyl(v.Get());
    rig.r.SetFast(true);
    rig.r.SetFastColor(0xFF00FF00u);
    // The huge budget lets a single call run the whole vinyl.
    EXPECT_TRUE(rig.r.Step(1e9f));
    EXPECT_EQ(rig.At(8, 8), 0xFF00FF00u);
    EXPECT_EQ(rig.At(24, 24), 0xFF00FF00u);
    for (u32 p : rig.pixels) EXPECT_TRUE(p == 0u || p == 0xFF00FF00u); // no blending
    // Outside fast mode the bare path set composites nothing.
    Rig slow(32);
    slow.Run(v.Get());
    EXPECT_EQ(slow.At(24, 24), 0u);
    EXPECT_EQ(slow.At(8, 8), 0xFFFF0000u);
}

TEST(VinylRasterizer, ReplacementColoursSwapTheAuthoredOnes) {
    LoadedVinyl v(VinylDesc{"SWAP", 0, 1.0f, {Filled(Rect(0.1f, 0.1f, 0.9f, 0.9f), 0xFF123456u)}});
    Rig rig(16);
    // The match is the second entry, which shows that the search goes past the first and takes the
    // colour at the same index.
    const ColorPlat from[] = {0xFF000000u, 0xFF123456u}, to[] = {0xFFFFFFFFu, 0xFF654321u};
    rig.r.SetReplacementColors(from, to, 2);
    rig.Run(v.Get());
    EXPECT_EQ(rig.At(8, 8), 0xFF654321u);
    // One bit away from a listed colour is no match, and the colour comes back unchanged.
    EXPECT_EQ(rig.r.GetReplacementColor(0xFF000001u), 0xFF000001u);
}

TEST(VinylRasterizer, HugeAndDegenerateTransformsEnd) {
    LoadedVinyl v(VinylDesc{"CIRCLE", 0, 1.0f, {Filled(Circle(0.5f, 0.5f, 0.4f))}});
    // A scale of a thousand million, a collapse to a single point, and infinity with NaN. Only
    // termination is tested, not the picture.
    for (const VinylTransform& t :
         {VinylTransform(bVector2(1e9f, 0.0f), bVector2(0.0f, 1e9f), bVector2(-5e8f, -5e8f)),
          VinylTransform(bVector2(0.0f, 0.0f), bVector2(0.0f, 0.0f), bVector2(0.5f, 0.5f)),
          VinylTransform(bVector2(INFINITY, 0.0f), bVector2(0.0f, NAN), bVector2(0.0f, 0.0f))}) {
        Rig rig(32);
        rig.r.SetTransform(t);
        // A run stopped by the guard would give 1000 entries instead.
        EXPECT_EQ(rig.Run(v.Get()).size(), 4u); // steps 1, 2, 3, 7
    }
}

} // namespace
