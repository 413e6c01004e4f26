// Bit maps, samplers, composites, the blur, the distance transform and the
// 256-colour reduction, each on a small map whose answer is worked out here.
#include "cars/skins/vinyl_bitmap.h"

#include "cars/skins/vinyl_allocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace VinylSystem;

// A sub-pixel map (2w x 2h) and a 32-bit target (w x h) over owned aligned buffers.
struct Maps {
    // The bit buffer repeats the map's own row padding: four words for each started 128 bits, over
    // 2h rows. The 4 extra words leave room for Aligned() to move the start up. Maps(5, 1) has 10
    // sub-pixels a row, so it takes 4 words x 2 rows + 4 = 12 words.
    Maps(int w, int h) : mBits(size_t(4 * (((2 * w - 1) >> 7) + 1)) * size_t(2 * h) + 4), mPixels(size_t(w * h)) {
        mMap.Initialize(2 * w, 2 * h);
        // The map keeps a raw pointer into mBits, so the vector must not be resized after this. A
        // copied Maps would still point into the buffers of its source.
        EXPECT_TRUE(mMap.SetBuffer(Aligned(mBits), mMap.BufferSize()));
        mMap.Clear();
        mTarget.Initialize(w, h, mPixels.data(), w);
    }
    // Rounds the address up to the next multiple of 16, as SetBuffer demands. An address ending in
    // 4 becomes 0x13 after the addition and 0x10 after the mask; one already aligned stays as it
    // is.
    static void* Aligned(std::vector<u32>& v) {
        return reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(v.data()) + 15) & ~uintptr_t(15));
    }
    // Sets k of the 2 x 2 sub-pixels of target pixel (x, y).
    void Cover(int x, int y, int k) {
        // The order matters to the samplers: k = 1 sets (2x, 2y), the only sub-pixel the
        // unfiltered sampler reads, and k = 2 adds its right neighbour. k may not exceed 4, the
        // length of these tables.
        const int sx[] = {0, 1, 0, 1}, sy[] = {0, 0, 1, 1};
        for (int i = 0; i < k; ++i) mMap.SetBit(2 * x + sx[i], 2 * y + sy[i]);
    }
    std::vector<u32> mBits;
    std::vector<u32> mPixels;
    BitFieldMap mMap;
    BitMap32 mTarget;
};

// The target starts at zero, so each result is the colour times coverage / 256. One sub-pixel
// gives 64: alpha 255 * 64 / 256 = 63.75, kept as 0x3F, and 0x80 becomes 0x20. Two give 128, and
// alpha 127.5 is kept as 0x7F.
TEST(VinylBitmap, BoxFillBlendsByCoverage) {
    Maps m(4, 2);
    m.Cover(0, 0, 4);
    m.Cover(1, 0, 1);
    m.Cover(2, 0, 2);
    const Sampler4XAABoxFilter box(&m.mMap);
    EXPECT_EQ(box.GetSample(0, 0), 256);
    EXPECT_EQ(box.GetSample(1, 0), 64);
    RasterRect r{0, 0, 4, 2};
    m.mTarget.CompositeFill(&box, 0xFF804020u, &r, false);
    EXPECT_EQ(m.mTarget.GetPixel(0, 0), 0xFF804020u);
    EXPECT_EQ(m.mTarget.GetPixel(1, 0), 0x3F201008u); // a quarter of each channel, truncated
    EXPECT_EQ(m.mTarget.GetPixel(2, 0), 0x7F402010u);
    EXPECT_EQ(m.mTarget.GetPixel(3, 0), 0u);
}

// Coverages of 4, 3, 1 and 0 tell the kinds apart. The min sampler needs all four sub-pixels, so
// only pixel 0 passes. The max and unfiltered samplers both pass pixels 0 to 2, since Cover() sets
// (2x, 2y) first.
TEST(VinylBitmap, UnfilteredSamplersReplaceWhereSet) {
    Maps m(4, 1);
    m.Cover(0, 0, 4);
    m.Cover(1, 0, 3);
    m.Cover(2, 0, 1);
    struct Case {
        std::unique_ptr<ISamplerFilter> sampler;
        std::vector<u32> expected;
    };
    const u32 c = 0xFF112233u;
    Case cases[3];
    cases[0] = {std::make_unique<Sampler4XAAMinFilter>(&m.mMap), {c, 0, 0, 0}};
    cases[1] = {std::make_unique<Sampler4XAAMaxFilter>(&m.mMap), {c, c, c, 0}};
    cases[2] = {std::make_unique<Sampler4XAANoFilter>(&m.mMap), {c, c, c, 0}};
    for (Case& k : cases) {
        // Pixels whose sample is not set are left alone, so colour from the previous sampler would
        // survive here without the reset.
        std::fill(m.mPixels.begin(), m.mPixels.end(), 0u);
        RasterRect r{0, 0, 4, 1};
        m.mTarget.CompositeFill(k.sampler.get(), c, &r, false);
        EXPECT_EQ(m.mPixels, k.expected);
    }
    // The 8-bit target writes its index for any non-zero sample of every kind.
    std::vector<unsigned char> bytes(4, 0);
    BitMap8 b8;
    b8.Initialize(4, 1, bytes.data(), 4, 7);
    const Sampler4XAABoxFilter box(&m.mMap);
    RasterRect r{0, 0, 4, 1};
    b8.CompositeFill(&box, 0, &r, true);
    EXPECT_EQ(bytes, (std::vector<unsigned char>{7, 7, 7, 7})); // the mirror copies 0..2 onto 3..1
    // A sampler of no known kind composites nothing.
    const ISamplerFilter none;
    std::fill(m.mPixels.begin(), m.mPixels.end(), 5u);
    m.mTarget.CompositeFill(&none, c, &r, false);
    EXPECT_EQ(m.mPixels, (std::vector<u32>{5, 5, 5, 5}));
}

// In a target 5 wide, column x is mirrored to 4 - x, so pixel 0 also writes pixel 4. That column
// lies outside the rect, which limits the source columns and not the mirrored ones.
TEST(VinylBitmap, MirrorWritesTheOtherSide) {
    Maps m(5, 1);
    m.Cover(0, 0, 4);
    const Sampler4XAAMaxFilter mx(&m.mMap);
    RasterRect r{0, 0, 1, 1};
    m.mTarget.CompositeFill(&mx, 0xFFFFFFFFu, &r, true);
    EXPECT_EQ(m.mPixels, (std::vector<u32>{0xFFFFFFFFu, 0, 0, 0, 0xFFFFFFFFu}));
}

TEST(VinylBitmap, FloatMaskFillIgnoresSmallValues) {
    Maps m(3, 1);
    alignas(16) float values[4] = {0.09f, 1.0f, 0.5f, 0.0f};
    FloatMap f;
    f.Initialize(3, 1);
    ASSERT_TRUE(f.SetBuffer(values, sizeof values));
    std::fill(m.mPixels.begin(), m.mPixels.end(), 0x40404040u);
    RasterRect r{0, 0, 3, 1};
    // A plain blend at 0.09 would raise 0x40 to about 0x4B, so the unchanged first pixel shows
    // that small values are skipped. At 0.5 the result is halfway: 0x40 + (0xC0 - 0x40) / 2 =
    // 0x80.
    m.mTarget.CompositeFill(&f, 0xC0C0C0C0u, 0, 0, &r, false);
    EXPECT_EQ(m.mPixels, (std::vector<u32>{0x40404040u, 0xC0C0C0C0u, 0x80808080u}));
    // Offset reads past the map count as 0.
    m.mTarget.CompositeFill(&f, 0xFFFFFFFFu, 5, 0, &r, false);
    EXPECT_EQ(m.mPixels[1], 0xC0C0C0C0u);
    EXPECT_EQ(f.GetPixel(-1, 0), 0.0f);
    EXPECT_EQ(f.GetPixel(3, 0), 0.0f);
}

TEST(VinylBitmap, BuffersAreRefusedWhenMisalignedOrShort) {
    alignas(16) static u32 buffer[64];
    BitFieldMap b;
    b.Initialize(129, 2); // rows pad to 256 bits: 8 words
    EXPECT_EQ(b.GetStride(), 8);
    // Two rows of 8 words need 64 bytes, so 63 is short by one. The next call offers enough bytes
    // but starts 4 past a 16-byte boundary, so each refusal has a single cause.
    EXPECT_FALSE(b.SetBuffer(buffer, 63));
    EXPECT_FALSE(b.SetBuffer(reinterpret_cast<u8*>(buffer) + 4, 64));
    EXPECT_TRUE(b.SetBuffer(buffer, 64));
    FloatMap f;
    f.Initialize(4, 4);
    EXPECT_FALSE(f.SetBuffer(buffer, 63));
    EXPECT_TRUE(f.SetBuffer(buffer, 64));
}

TEST(VinylBitmap, BitsOutsideTheMapAreDroppedOrClamped) {
    Maps m(4, 2); // 8 x 4 sub-pixels
    // Both negative columns act on column 0, so the second flip undoes the first. That leaves the
    // map empty again, which the check of all words at the end relies on.
    m.mMap.FlipBit(-5, 1);
    EXPECT_TRUE(m.mMap.GetBit(0, 1));
    m.mMap.FlipBit(-1, 1);
    EXPECT_FALSE(m.mMap.GetBit(0, 1));
    m.mMap.SetBit(8, 0);  // x >= width: dropped, not column 0 of row 1
    m.mMap.SetBit(2, -1);
    m.mMap.SetBit(2, 4);
    // Looks at the whole backing store and not just the 8 x 4 map. A bit stored at x = 8 would sit
    // in the row's padding, and one at y = 4 in the spare words kept for alignment; GetBit within
    // the map would see neither.
    for (u32 w : m.mBits) EXPECT_EQ(w, 0u);
}

// Two flips in a row bound a span: parity turns on at 3 and off at 70, so bits 3 to 69 are set and
// the closing bit is not. The span starts in word 0 and ends in word 2, so parity has to carry
// from word to word.
TEST(VinylBitmap, FillIsTheRunningParityAcrossWords) {
    alignas(16) static u32 buffer[16];
    BitFieldMap b;
    b.Initialize(100, 2);
    ASSERT_TRUE(b.SetBuffer(buffer, sizeof buffer));
    b.Clear();
    b.FlipBit(3, 0);
    b.FlipBit(70, 0);
    // A lone flip would fill the rest of its row if Fill touched it, so bit 11 staying clear shows
    // that row 1 was skipped.
    b.FlipBit(10, 1);
    RasterRect r{0, 0, 99, 0}; // rows 0..0 inclusive
    b.Fill(&r);
    for (int x = 0; x < 100; ++x) EXPECT_EQ(b.GetBit(x, 0), x >= 3 && x < 70) << x;
    EXPECT_TRUE(b.GetBit(10, 1));
    EXPECT_FALSE(b.GetBit(11, 1)); // row 1 lies outside the rect
}

TEST(VinylBitmap, ConvolveStampsTheBrushInsideOrOutsideTheMask) {
    struct Case {
        const BitFieldMap* mask;
        bool outside;
        int expectInside, expectOutside;
    };
    alignas(16) static u32 src[4 * 32], dst[4 * 32], mask[4 * 32];
    BitFieldMap s, d, k;
    for (BitFieldMap* b : {&s, &d, &k}) b->Initialize(32, 32);
    ASSERT_TRUE(s.SetBuffer(src, sizeof src) && d.SetBuffer(dst, sizeof dst) && k.SetBuffer(mask, sizeof mask));
    s.Clear();
    k.Clear();
    // The source bit lies just right of the mask's edge at column 16. The mask is therefore tested
    // against each stamped bit and not the source bit: the inside case still gets columns 14 and
    // 15.
    s.SetBit(16, 16);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 16; ++x) k.SetBit(x, y); // the mask is the left half
    const Brush brush(5.0f);
    ASSERT_FALSE(brush.IsEmpty());
    EXPECT_EQ(brush.mMinDx, -2);
    EXPECT_EQ(brush.mMaxDx, 2);
    RasterRect r{0, 0, 32, 32};
    int total = 0;
    // The case without a mask has to come first, because it records the full stamp size that the
    // outside case subtracts from.
    for (const Case& c : {Case{nullptr, false, 0, 0}, Case{&k, false, 0, 0}, Case{&k, true, 0, 0}}) {
        d.Clear();
        d.Convolve(&s, c.mask, &brush, &r, c.outside);
        int left = 0, right = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (d.GetBit(x, y)) (x < 16 ? left : right)++;
        if (c.mask == nullptr) {
            total = left + right;
            EXPECT_EQ(total, brush.Count());
            EXPECT_TRUE(d.GetBit(14, 16) && d.GetBit(18, 16) && d.GetBit(16, 14) && d.GetBit(16, 18));
            EXPECT_FALSE(d.GetBit(14, 14)); // the corner lies outside the disc
        } else if (!c.outside) {
            EXPECT_EQ(right, 0);
            EXPECT_GT(left, 0);
        } else {
            EXPECT_EQ(left, 0);
            EXPECT_EQ(left + right, total - 8); // the columns dx = -2 (3 bits) and -1 (5 bits) go
        }
    }
    // A disc this small covers no offset. Brushes share one static offset table, so this one is
    // made only after the last use of the 5-wide brush.
    EXPECT_TRUE(Brush(0.9f).IsEmpty());
}

TEST(VinylBitmap, GaussianKeepsAFourPixelBorder) {
    constexpr int W = 16, H = 12;
    alignas(16) static float values[W * H];
    FloatMap f;
    f.Initialize(W, H);
    ASSERT_TRUE(f.SetBuffer(values, sizeof values));
    // The row length 16 is not a multiple of 3, so the pattern shifts from row to row and varies
    // along both axes. The blur then has something to change in the interior, x 4 to 11 and y 4 to
    // 7.
    for (int i = 0; i < W * H; ++i) values[i] = (i % 3 == 0) ? 1.0f : 0.0f;
    std::vector<float> before(values, values + W * H);
    RasterRect r{0, 0, W, H};
    f.GaussianSelf(&r, 3.0f);
    bool changedInside = false;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const bool border = x < 4 || y < 4 || x >= W - 4 || y >= H - 4;
            // Border values are compared exactly, with no tolerance: the filter must not write
            // them at all, even with a value that is nearly the same.
            if (border) EXPECT_EQ(values[y * W + x], before[size_t(y * W + x)]) << x << "," << y;
            else changedInside |= values[y * W + x] != before[size_t(y * W + x)];
        }
    EXPECT_TRUE(changedInside);
    // A constant field stays constant: the filter's gain is one.
    std::fill(values, values + W * H, 0.5f);
    f.GaussianSelf(&r, 1.0f);
    EXPECT_NEAR(values[6 * W + 8], 0.5f, 1e-4f);
}

TEST(VinylBitmap, DistanceTransformOfOnePointIsEuclidean) {
    constexpr int W = 9, H = 7;
    Maps m(W, H);
    // One sub-pixel is enough for the max sampler, so pixel (4, 3) is the only set sample and each
    // distance is measured from it.
    m.Cover(4, 3, 1);
    alignas(16) static float values[W * H];
    FloatMap f;
    f.Initialize(W, H);
    // W * H floats are enough only if a float row takes exactly its width, without the padding bit
    // rows have. The indexing by y * W + x in the blur test depends on the same layout.
    ASSERT_TRUE(f.SetBuffer(values, sizeof values));
    std::fill(values, values + W * H, -7.0f); // garbage outside the rect must not take part
    const Sampler4XAAMaxFilter mx(&m.mMap);
    RasterRect r{1, 1, W - 1, H - 1};
    f.DistanceTransform(mx, &r);
    // The points lie on all sides of the set pixel, so a pass missing in one direction would show.
    // The four corners of the rect are each 3 columns and 2 rows away: sqrt(9 + 4) = sqrt(13).
    struct Case {
        int x, y;
        float d;
    } cases[] = {{4, 3, 0.0f}, {5, 3, 1.0f}, {4, 1, 2.0f}, {6, 4, std::sqrt(5.0f)}, {1, 1, std::sqrt(13.0f)},
                 {7, 5, std::sqrt(13.0f)}, {1, 5, std::sqrt(13.0f)}, {7, 1, std::sqrt(13.0f)}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(f.GetPixel(c.x, c.y), c.d) << c.x << "," << c.y;
    EXPECT_EQ(f.GetPixel(0, 0), -7.0f); // outside the rect: untouched
}

TEST(VinylBitmap, DistanceBlendedFillFallsOffFromTheEdge) {
    Maps m(4, 1);
    // The min sampler passes only fully covered pixels, so full coverage leaves the distance as
    // the sole influence on the result.
    for (int x = 0; x < 4; ++x) m.Cover(x, 0, 4);
    alignas(16) float dist[4] = {0.0f, 1.0f, 2.0f, 4.0f};
    FloatMap f;
    f.Initialize(4, 1);
    ASSERT_TRUE(f.SetBuffer(dist, sizeof dist));
    const Sampler4XAAMinFilter mn(&m.mMap);
    RasterRect r{0, 0, 4, 1};
    // d0 = 2, d1 = 0: full colour from 2 inward, quadratic to 0 at the edge.
    m.mTarget.CompositeDistanceBlendedFill(&f, 0, 0, 2.0f, 0.0f, false, 0xFFFFFFFFu, mn, &r, false);
    EXPECT_EQ(m.mPixels[0], 0u);
    EXPECT_EQ(m.mPixels[1], 0xBFBFBFBFu); // t = (4 - 1) / 4
    EXPECT_EQ(m.mPixels[2], 0xFFFFFFFFu);
    EXPECT_EQ(m.mPixels[3], 0xFFFFFFFFu);
    // With edge set the ramp is reversed, full at distance 0 and nothing at 4. Pixel 3 is white
    // from the first fill and would stay so without this reset.
    std::fill(m.mPixels.begin(), m.mPixels.end(), 0u);
    m.mTarget.CompositeDistanceBlendedFill(&f, 0, 0, 2.0f, 0.0f, true, 0xFFFFFFFFu, mn, &r, false);
    EXPECT_EQ(m.mPixels[0], 0xFFFFFFFFu);
    EXPECT_EQ(m.mPixels[3], 0u);
}

TEST(VinylBitmap, HorizontalGradientRunsFromColourZeroToOne) {
    Maps m(8, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x) m.Cover(x, y, 4);
    GradientEffect g{0.0f, 0, 0xFFFF0000u, 0xFF0000FFu, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    const Sampler4XAABoxFilter box(&m.mMap);
    RasterRect r{0, 0, 8, 2};
    m.mTarget.CompositeGradient(box, &g, &r, false);
    EXPECT_EQ(m.mTarget.GetPixel(0, 0), 0xFFFF0000u);
    // Column 4 of 8 gives u = 4 / 8, taken at the pixel's left side and not its centre, which is
    // also why column 0 is exactly the first colour. Half of 255 is 127.5, kept as 0x7F.
    EXPECT_EQ(m.mTarget.GetPixel(4, 1), 0xFF7F007Fu); // u = 0.5
    for (int x = 1; x < 8; ++x) EXPECT_LT(ColorR(m.mTarget.GetPixel(x, 0)), ColorR(m.mTarget.GetPixel(x - 1, 0)));
    // Turned a quarter: the ramp runs down the rows instead.
    std::fill(m.mPixels.begin(), m.mPixels.end(), 0u);
    g.mAngle = 270.0f;
    m.mTarget.CompositeGradient(box, &g, &r, false);
    EXPECT_EQ(m.mTarget.GetPixel(0, 0), m.mTarget.GetPixel(7, 0));
    EXPECT_NE(m.mTarget.GetPixel(0, 0), m.mTarget.GetPixel(0, 1));
}

TEST(VinylBitmap, CompressTo8BitKeepsFewCellsExactly) {
    constexpr int W = 10, H = 2;
    std::vector<u32> pixels(W * H);
    std::vector<u32> cells;
    // 4096 cells share each alpha level, so 3 * 4096 selects the highest one. 273 is 0x111, which
    // puts i in all three 4-bit colour fields: i = 2 gives the grey 0xC0202020.
    for (int i = 0; i < W; ++i) cells.push_back(HistFindColorFromIndex(3 * 4096 + i * 273));
    // The product and quotient bind before the OR: odd pixels get 0x01010101, a change in low bits
    // that the cell index drops.
    for (int i = 0; i < W * H; ++i) pixels[size_t(i)] = cells[size_t(i % W)] | 0x0A0A0A0Au * (i & 1) / 10; // same cells
    BitMap32 b;
    b.Initialize(W, H, pixels.data(), W);
    static HistEntry hist[kHistCells];
    std::vector<unsigned char> indices(W * H, 99);
    std::vector<u32> palette(256, 0x12345678u);
    ASSERT_TRUE(b.CompressTo8Bit(indices.data(), palette.data(), 256, hist, kHistBytes));
    // Ten cells fit in 256 entries, so none are merged and palette entries follow ascending cell
    // index. The prefill of 99 would expose any index left unwritten.
    for (int i = 0; i < W * H; ++i) EXPECT_EQ(indices[size_t(i)], i % W) << i;
    for (int k = 0; k < W; ++k) {
        const u32 c = cells[size_t(k)];
        // The factors stretch the highest base value of a cell to 255: alpha 192 * 1.328125 = 255
        // and colour 240 * 1.0625 = 255. Cell 9 has colour 144, which becomes 153.
        const u32 want = MakeColorPlat(std::min(u32(ColorA(c) * 1.328125f), 255u), u32(ColorR(c) * 1.0625f),
                                       u32(ColorG(c) * 1.0625f), u32(ColorB(c) * 1.0625f));
        EXPECT_EQ(palette[size_t(k)], want) << k;
    }
    // Entries beyond the used ones are written as 0, replacing the prefilled value.
    EXPECT_EQ(palette[W], 0u);
    // The brightest cell's base colour scales to white.
    EXPECT_EQ(HistFindColorFromIndex(HistFindIndexFromColor(0xFFF5F5F5u)), 0xC0F0F0F0u);
    std::vector<u32> white = {0xC0F0F0F0u};
    b.Initialize(1, 1, white.data(), 1);
    ASSERT_TRUE(b.CompressTo8Bit(indices.data(), palette.data(), 16, hist, kHistBytes));
    EXPECT_EQ(palette[0], 0xFFFFFFFFu);
    // Short scratch: refused, nothing written.
    indices[0] = 42;
    EXPECT_FALSE(b.CompressTo8Bit(indices.data(), palette.data(), 16, hist, kHistBytes - 1));
    EXPECT_EQ(indices[0], 42);
}

TEST(VinylBitmap, CompressTo8BitSplitsManyCellsIntoTheRequestedCount) {
    constexpr int W = 64, H = 64;
    std::vector<u32> pixels(W * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) pixels[size_t(y * W + x)] = MakeColorPlat(255, u32(x * 4), u32(y * 4), u32((x + y) * 2));
    BitMap32 b;
    b.Initialize(W, H, pixels.data(), W);
    static HistEntry hist[kHistCells];
    std::vector<unsigned char> indices(W * H);
    std::vector<u32> palette(256);
    ASSERT_TRUE(b.CompressTo8Bit(indices.data(), palette.data(), 32, hist, kHistBytes));
    int maxIndex = 0;
    for (unsigned char i : indices) maxIndex = std::max(maxIndex, int(i));
    EXPECT_EQ(maxIndex, 31);
    // Each pixel's palette colour stays near it (cells are 16 wide, then scaled).
    for (int i = 0; i < W * H; i += 97) {
        const u32 p = pixels[size_t(i)], q = palette[indices[size_t(i)]];
        EXPECT_LT(std::abs(int(ColorR(p)) - int(ColorR(q))), 96) << i;
    }
}

TEST(VinylBitmap, TheAllocatorSuppliesRegisteredBuffers) {
    u32* slots[VinylSystemAllocator::kMaxAllocations + 1] = {}; // outlives the allocator, which clears it
    BitMap32 a;
    BitMap8 b;
    // The pixel pointers start null. AddAllocation registers them with the allocator, and they can
    // be used only once AllocateAll has succeeded.
    a.Initialize(8, 4, nullptr, 8);
    b.Initialize(16, 2, nullptr, 16, 3);
    VinylSystemAllocator alloc;
    a.AddAllocation(&alloc);
    b.AddAllocation(&alloc);
    ASSERT_EQ(alloc.NumAllocations(), 2);
    ASSERT_TRUE(alloc.AllocateAll());
    a.Clear();
    b.Clear();
    // (7, 3) and (15, 1) are the last pixels of their images, so these accesses reach the end of
    // each supplied buffer.
    a.SetPixel(7, 3, 0x11223344u);
    EXPECT_EQ(a.GetPixel(7, 3), 0x11223344u);
    EXPECT_EQ(b.GetPixel(15, 1), 0);
    alloc.DeAllocateAll();
    EXPECT_EQ(alloc.NumAllocations(), 0);
    // More than the table holds: refused as a whole.
    for (u32*& s : slots) alloc.AddAllocation(reinterpret_cast<void**>(&s), 16, 1024);
    EXPECT_FALSE(alloc.AllocateAll());
    for (u32* s : slots) EXPECT_EQ(s, nullptr);
}

} // namespace
