// Fuzz target: VP6 payloads through the host kit. The first byte picks the
// movie's size; the rest is split into payloads decoded one after the other,
// as a movie's frame chunks are.
#include "platform/vp6/vp6.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    static const int kSizes[4][2] = {{16, 16}, {64, 48}, {176, 144}, {320, 240}};
    const int* wh = kSizes[data[0] & 3];
    VP6_VPInitLibrary();
    VP6_HANDLE d = nullptr;
    if (VP6_StartDecoder(&d, wh[0], wh[1]) != 0) return 0;
    VP6_SetPbParam(d, 0, 0);
    size_t at = 1;
    while (at + 2 <= size) {
        const size_t n = size_t(data[at]) | size_t(data[at + 1]) << 8;
        at += 2;
        const size_t take = n < size - at ? n : size - at;
        VP6_DecodeFrameToYUV(d, data + at, u32(take), wh[0], wh[1]);
        at += take;
    }
    VP6_YUV_CONFIG c;
    VP6_GetYUVConfig(d, &c);
    VP6_StopDecoder(&d);
    VP6_VPDeInitLibrary();
    return 0;
}
