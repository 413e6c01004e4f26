// Fuzz target: world collision chunks from arbitrary bytes. The first byte
// picks the chunk kind (0: a collision pack), the rest is its payload. Every
// record the loader accepts is then walked as the queries walk it, and the
// chunk loaded a second time, as after a stream-in of the same section.
#include "world/collision/collision_pack.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace WCollisionPackFormat;

namespace {

volatile uint32_t gSink;

void Walk(const WCollisionPackTree& tree) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < tree.mInstanceCount; ++i) {
        const Article* art = tree.mInstances[i].mArticlePtr.Get();
        if (!art) continue;
        const unsigned char* strips = reinterpret_cast<const unsigned char*>(art + 1);
        const StripSphere* spheres = reinterpret_cast<const StripSphere*>(strips);
        for (unsigned s = 0; s < art->mStripCount; ++s) {
            const StripVertex* v = reinterpret_cast<const StripVertex*>(strips + spheres[s].mStripOffset);
            for (uint32_t k = 0; k < v[0].mWord; ++k) sum += uint32_t(v[k].mX + v[k].mY + v[k].mZ);
        }
        const Barrier* b = reinterpret_cast<const Barrier*>(strips + art->mStripSectionSize);
        for (unsigned k = 0; k < art->mBarrierCount; ++k) sum += b[k].mSurface;
        const uint32_t* keys = reinterpret_cast<const uint32_t*>(reinterpret_cast<const unsigned char*>(b) + art->mBarrierSectionSize);
        for (unsigned k = 0; k < art->mSurfaceCount; ++k) sum += keys[k];
    }
    for (uint32_t i = 0; i < tree.mObjectCount; ++i) sum += tree.mObjects[i].mId;
    gSink = sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    alignas(16) static unsigned char sChunk[1 << 16];
    if (size < 1 || data[0] != 0 || size - 1 > sizeof sChunk - sizeof(bChunk) - 8) return 0;
    // The payload starts 8 bytes past a 16-byte boundary, as a pad chunk leaves it.
    bChunk* chunk = reinterpret_cast<bChunk*>(sChunk + 8);
    chunk->mID = kChunkCollisionPack;
    chunk->mSize = uint32_t(size - 1);
    std::memcpy(chunk->GetData(), data + 1, size - 1);
    WCollisionPackTree tree;
    DataFault fault;
    if (ReadCollisionPack(chunk, tree, fault)) {
        Walk(tree);
        if (ReadCollisionPack(chunk, tree, fault)) Walk(tree);
    }
    return 0;
}
