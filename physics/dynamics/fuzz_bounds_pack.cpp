// Fuzz target: registration of a bounds pack from arbitrary payload bytes,
// then the navigation of every collection it accepts.
#include "physics/dynamics/bounds_pack.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// The points are read into it so that their reads are not optimised away.
volatile float gFuzzSink = 0.0f;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Static data lies below 4 GB; the payload starts 16-byte aligned.
    alignas(16) static unsigned char sChunk[(1 << 16) + 16];
    if (size > sizeof sChunk - 16) return 0;
    bChunk* chunk = reinterpret_cast<bChunk*>(sChunk + 8);
    chunk->mID = CollisionGeometry::kChunkBoundsPack;
    chunk->mSize = uint32_t(size);
    std::memcpy(chunk->GetData(), data, size);
    CollisionGeometry::BoundsPack pack(chunk);
    for (unsigned i = 0; i < pack.Count(); ++i) {
        const CollisionGeometry::Collection* c = pack.GetCollection(i);
        const CollisionGeometry::Bounds* root = c->GetRoot();
        // Two levels below the root, each node also found again by its name.
        for (unsigned k = 0; const CollisionGeometry::Bounds* child = c->GetChild(root, k); ++k) {
            c->GetBounds(child->mNameHash);
            for (unsigned j = 0; const CollisionGeometry::Bounds* leaf = c->GetChild(child, j); ++j)
                if (const CollisionGeometry::PCloud* cloud = c->GetPointCloud(leaf))
                    for (unsigned p = 0; p < cloud->mCount; ++p) gFuzzSink = cloud->mVertices[p].x;
        }
    }
    return 0;
}
