// Fuzz target: a camera-track set chunk payload from arbitrary bytes. Every
// take the loader links is then bound and all its values read, evaluated
// across its length (assemblies with their sub-takes) and asked for its
// length and start eye, and the payload unloaded, as the game does when its
// bundle goes.
#include "camera/ice/ice_context.h"
#include "camera/ice/ice_manager.h"
#include "camera/ice/ice_take.h"
#include "foundation/memory/heap.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

volatile uint32_t gSink;

void ReadTake(ICETakeData* t) {
    ICETake take;
    take.SetDataPointers(t, false);
    uint32_t sum = 0;
    for (int e = 0; e < ICE::kNumElements; ++e) {
        const ICEElementDesc& d = *TheICEElementManager.GetElementDescByIndex(e);
        const ICEChannel& ch = take.mChannels[d.mChannel];
        uint32_t n = d.mPerInterval ? ch.mIntervals : ch.mValues;
        for (uint32_t j = 0; j < n; ++j) sum += d.GetValue(take.mElementData[e], int(j)).u;
    }
    for (const ICEChannel& ch : take.mChannels) {
        for (uint32_t i = 0; i < ICEKeyIndexCount(ch.mIntervals); ++i) sum += ch.mKeyIndices[i];
        for (uint32_t i = 0; i < ICEBoundaryCount(ch.mIntervals); ++i) sum += ch.mBoundaries[i];
    }
    gSink = sum;
}

void Evaluate(ICETakeData* t, float step) {
    ICETake take;
    take.SetData(t, 0.0f);
    uint32_t sum = 0;
    for (float p = 0.0f; p <= 1.0f; p += step) {
        take.SetParameter(p, false, false);
        for (int e = 0; e < ICE::kNumElements; ++e) sum += take.mValues[e].u;
    }
    take.SetParameter(1.0f, true, false);
    take.SetParameter(0.0f, false, false);
    take.SetData(nullptr, 0.0f);
    gSink = sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    InitICEDescriptions();
    // At the end of a low heap block: the 4-byte links must fit, over-reads trip the sanitizer.
    uint32_t room = (uint32_t(size) + 3u) & ~3u;
    unsigned char* block = static_cast<unsigned char*>(bMalloc(int(room ? room : 4), bMallocAlignFlags(16)));
    unsigned char* payload = block + (room - size) / 4 * 4;
    if (size) std::memcpy(payload, data, size);
    ICEChunk* root = reinterpret_cast<ICEChunk*>(payload);
    DataFault fault;
    ICELoadCameraSets(root, uint32_t(size), "FUZZ.BUN", &fault);
    TheICEManager.Init();
    // The evaluation steps come from the input, so the search meets odd parameters.
    const float step = 0.013f + (size ? data[size - 1] : 0) / 1024.0f;
    for (ICEContext* c = TheICEContextManager.mHead; c; c = c->mNext) {
        for (ICEGroup* g = c->mGroupHead; g; g = g->mNext) {
            for (ICETakeData* t = g->mTakes.mHead; t; t = t->mNext) ReadTake(t), Evaluate(t, step);
            for (ICETakeData* t = g->mAssemblies.mHead; t; t = t->mNext) ReadTake(t), Evaluate(t, step);
            ICE::Vector3 eye;
            for (int i = 0; i < 3; ++i) {
                float length = TheICEManager.GetCameraLength(c->mId, g->mId, i);
                uint32_t bits;
                std::memcpy(&bits, &length, 4);
                gSink = bits;
                TheICEManager.GetCameraEyeAtTimeZero(c->mId, g->mId, i, &eye, nullptr);
            }
        }
    }
    ICEUnloadCameraSets(root, uint32_t(size));
    for (ICEContext* c = TheICEContextManager.mHead; c; c = c->mNext) c->RemoveAll();
    bFree(block);
    return 0;
}
