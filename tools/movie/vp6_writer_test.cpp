// Our VP6 key frames through the host's decoder kit (libavcodec): pictures
// of flat blocks decode to their samples, and a damaged frame after a good
// one is refused with the good picture kept.
#include "tools/movie/vp6_writer.h"

#include "platform/vp6/vp6.h"
#include "tools/movie/movie_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

using namespace kltools;

// A kit decoder for one movie size, its frame buffer read back top row first.
class Vp6Decoder {
public:
    Vp6Decoder(int w, int h) : mW(w), mH(h) {
        VP6_VPInitLibrary();
        mStarted = VP6_StartDecoder(&mHandle, w, h);
    }
    ~Vp6Decoder() {
        VP6_StopDecoder(&mHandle);
        VP6_VPDeInitLibrary();
    }
    int Decode(const std::vector<uint8_t>& payload) {
        return VP6_DecodeFrameToYUV(mHandle, payload.data(), uint32_t(payload.size()), mW, mH);
    }
    // Plane 0 is Y, 1 and 2 are U and V (half size); (x, y) from the top left.
    int At(int plane, int x, int y) const {
        VP6_YUV_CONFIG c{};
        VP6_GetYUVConfig(mHandle, &c);
        const u8* p = c.mBuffer;
        int stride = c.mYStride, rows = mH, border = kVp6YBorder;
        if (plane > 0) {
            p += size_t(c.mYStride) * size_t(mH + 2 * kVp6YBorder);
            if (plane == 2) p += size_t(c.mUVStride) * size_t((mH + 2 * kVp6YBorder) / 2);
            stride = c.mUVStride;
            rows = mH / 2;
            border = kVp6UVBorder;
        }
        return p[size_t(border + rows - 1 - y) * size_t(stride) + size_t(border + x)];
    }
    std::vector<uint8_t> Buffer() const {
        VP6_YUV_CONFIG c{};
        VP6_GetYUVConfig(mHandle, &c);
        return {c.mBuffer, c.mBuffer + Vp6FrameBufferSize(mW, mH)};
    }
    int mStarted;

private:
    int mW, mH;
    VP6_HANDLE mHandle = nullptr;
};

// Every sample of the picture against its decoded sample.
void ExpectDecodesTo(const MadPicture& p, int tolerance) {
    Vp6Decoder d(p.mWidth, p.mHeight);
    ASSERT_EQ(d.mStarted, 0);
    ASSERT_EQ(d.Decode(Vp6KeyFrameWriter(p.mWidth, p.mHeight).KeyFrame(p)), 0);
    const std::vector<uint8_t>* planes[3] = {&p.mY, &p.mU, &p.mV};
    for (int plane = 0; plane < 3; ++plane) {
        const int w = plane ? p.mWidth / 2 : p.mWidth, h = plane ? p.mHeight / 2 : p.mHeight;
        int worst = 0, wx = 0, wy = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int e = std::abs(d.At(plane, x, y) - (*planes[plane])[size_t(y * w + x)]);
                if (e > worst) worst = e, wx = x, wy = y;
            }
        EXPECT_LE(worst, tolerance) << "plane " << plane << " at (" << wx << ", " << wy << ")";
    }
}

TEST(Vp6Writer, TheSampleBarsDecodeToTheirColoursTopRowOnTop) {
    const MovieSpec desc;
    const MadPicture bars = ColourBarsFrame(desc, 0);
    ExpectDecodesTo(bars, 2);
    Vp6Decoder d(desc.mWidth, desc.mHeight);
    ASSERT_EQ(d.Decode(Vp6KeyFrameWriter(desc.mWidth, desc.mHeight).KeyFrame(bars)), 0);
    EXPECT_NEAR(d.At(0, 5, 3), kSampleTopBand.mY, 2);
    for (int i = 0; i < 5; ++i) {
        const int x = 64 * i + 32, y = 200;
        EXPECT_NEAR(d.At(0, x, y), kSampleBars[i].mY, 2) << i;
        EXPECT_NEAR(d.At(1, x / 2, y / 2), kSampleBars[i].mU, 2) << i;
        EXPECT_NEAR(d.At(2, x / 2, y / 2), kSampleBars[i].mV, 2) << i;
    }
}

// Block means at the ends of the range and steps of every size between
// neighbours: each token size, sign and neighbour context is met.
MadPicture Blocks(int w, int h, int (*sample)(int plane, int bx, int by)) {
    MadPicture p = MadPicture::Flat(w, h, 0, 0, 0);
    std::vector<uint8_t>* planes[3] = {&p.mY, &p.mU, &p.mV};
    for (int plane = 0; plane < 3; ++plane) {
        const int pw = plane ? w / 2 : w, ph = plane ? h / 2 : h;
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x) (*planes[plane])[size_t(y * pw + x)] = uint8_t(sample(plane, x / 8, y / 8));
    }
    return p;
}

TEST(Vp6Writer, FlatBlocksOfAnyMeanDecodeExactly) {
    struct Case {
        const char* mName;
        int (*mSample)(int plane, int bx, int by);
    };
    const Case cases[] = {
        {"black", [](int, int, int) { return 0; }},
        {"white", [](int, int, int) { return 255; }},
        {"grey", [](int, int, int) { return 128; }},
        {"extremes in a checker", [](int plane, int bx, int by) { return (bx + by + plane) % 2 ? 255 : 0; }},
        {"steps growing to the right", [](int plane, int bx, int by) { return (bx * bx * 3 + by * 7 + plane * 50) % 256; }},
        {"ones and twos", [](int plane, int bx, int by) { return 120 + (bx * 5 + by * 3 + plane) % 9; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        ExpectDecodesTo(Blocks(96, 64, c.mSample), 0);
    }
}

TEST(Vp6Writer, ADamagedFrameAfterAGoodOneIsRefusedAndKeepsThePicture) {
    const MovieSpec desc;
    const std::vector<uint8_t> good = Vp6KeyFrameWriter(desc.mWidth, desc.mHeight).KeyFrame(ColourBarsFrame(desc, 0));
    Vp6Decoder d(desc.mWidth, desc.mHeight);
    ASSERT_EQ(d.Decode(good), 0);
    const std::vector<uint8_t> picture = d.Buffer();
    auto with = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> p = good;
        p[at] = value;
        return p;
    };
    const std::vector<std::vector<uint8_t>> damaged = {
        {good.begin(), good.begin() + 6},                    // cut inside the header
        with(4, 0),                                          // no macroblock rows
        with(5, uint8_t(desc.mWidth / 16 + 1)),              // another size
        with(1, uint8_t(9 << 3)),                            // a version past the format's
        with(2, 0xFF),                                       // the token part past the end
    };
    for (size_t i = 0; i < damaged.size(); ++i) {
        EXPECT_NE(d.Decode(damaged[i]), 0) << i;
        EXPECT_TRUE(d.Buffer() == picture) << i;
    }
}

} // namespace
