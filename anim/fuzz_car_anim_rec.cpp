// Fuzz target: a car recording file's header checked against its size and
// every frame's records read.
#include "anim/car_replay.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CarAnimRecHeader h;
    u32 frames = 0;
    char fault[160];
    if (!CheckCarAnimRec(data, size, &h, &frames, fault, sizeof fault)) return 0;
    float sum = 0.0f;
    for (u32 f = 0; f < frames; ++f)
        for (u32 c = 0; c < h.mCarCount; ++c) sum += ReadCarAnimRecord(data, h, f, c).mGas;
    return sum == 12345.0f ? 1 : 0;
}
