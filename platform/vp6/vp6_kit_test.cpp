// The host kit over libavcodec: buffer sizes, the bordered bottom-up copy,
// and payloads that are no VP6 picture (refused, previous picture kept).
#include "platform/vp6/vp6.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(Vp6Kit, FrameBufferHoldsTheBorderedPlanes) {
    EXPECT_EQ(Vp6FrameBufferSize(640, 480), 736u * 576u + 2u * (368u * 288u));
    EXPECT_EQ(Vp6FrameBufferSize(0, 480), 0u);
    EXPECT_EQ(Vp6FrameBufferSize(640, 5000), 0u);
}

TEST(Vp6Kit, PictureIsStoredBottomRowFirstInsideRepeatedEdges) {
    constexpr int w = 16, h = 8;
    std::vector<u8> y(w * h), u(w * h / 4, 90), v(w * h / 4, 200);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) y[size_t(r * w + c)] = u8(r * 16 + c);
    std::vector<u8> buffer(Vp6FrameBufferSize(w, h), 0xEE);
    const u8* const planes[3] = {y.data(), u.data(), v.data()};
    const int pitches[3] = {w, w / 2, w / 2};
    Vp6CopyPicture(buffer.data(), w, h, planes, pitches);
    const int stride = w + 96;
    // Top picture row (0) is the last stored picture row.
    auto at = [&](int storedRow, int col) { return buffer[size_t(storedRow * stride + col)]; };
    EXPECT_EQ(at(48 + h - 1, 48 + 3), 3);
    EXPECT_EQ(at(48, 48 + 3), (h - 1) * 16 + 3);
    EXPECT_EQ(at(48, 0), (h - 1) * 16);          // left border repeats the first column
    EXPECT_EQ(at(0, 48 + w + 5), (h - 1) * 16 + w - 1); // corner below: the bottom row's last sample
    EXPECT_EQ(at(h + 95, 48), 0);                  // the top border repeats the top row
    const u8* uPlane = buffer.data() + stride * (h + 96);
    const u8* vPlane = uPlane + (stride / 2) * ((h + 96) / 2);
    EXPECT_EQ(uPlane[24 * (stride / 2) + 24], 90);
    EXPECT_EQ(vPlane[0], 200);
    EXPECT_EQ(vPlane[(stride / 2) * ((h + 96) / 2) - 1], 200);
}

TEST(Vp6Kit, PayloadsThatAreNoPictureAreRefusedAndKeepThePicture) {
    ASSERT_EQ(VP6_VPInitLibrary(), 0);
    VP6_HANDLE d = nullptr;
    ASSERT_EQ(VP6_StartDecoder(&d, 64, 48), 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(VP6_SetPbParam(d, 0, 0), 0);
    VP6_YUV_CONFIG c{};
    ASSERT_EQ(VP6_GetYUVConfig(d, &c), 0);
    ASSERT_NE(c.mBuffer, nullptr);
    EXPECT_EQ(c.mYStride, 64 + 96);
    const std::vector<u8> before(c.mBuffer, c.mBuffer + Vp6FrameBufferSize(64, 48));
    const std::vector<std::vector<u8>> payloads = {
        {0x00},                                           // a key-frame bit and nothing after
        {0x00, 0x00, 0x00, 0x00, 0x00, 0x00},             // zero macroblock rows
        {0x80, 0x12, 0x34},                               // an inter frame before any key frame
        {0x00, 0x40, 0x03, 0x04, 0xFF, 0xFF, 0xFF, 0xFF}, // a key frame whose size is not the movie's
        std::vector<u8>(300, 0xA5),
    };
    for (const auto& p : payloads) {
        EXPECT_NE(VP6_DecodeFrameToYUV(d, p.data(), u32(p.size()), 64, 48), 0) << p.size();
        EXPECT_TRUE(std::memcmp(before.data(), c.mBuffer, before.size()) == 0);
    }
    EXPECT_NE(VP6_DecodeFrameToYUV(d, nullptr, 0, 64, 48), 0);
    EXPECT_NE(VP6_DecodeFrameToYUV(d, payloads[4].data(), 300, 32, 48), 0); // not the movie's size
    EXPECT_EQ(VP6_StopDecoder(&d), 0);
    EXPECT_EQ(d, nullptr);
    EXPECT_NE(VP6_StartDecoder(&d, 0, 48), 0);
    EXPECT_EQ(VP6_VPDeInitLibrary(), 0);
}

} // namespace
