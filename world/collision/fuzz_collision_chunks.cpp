// Fuzz target: world collision chunks from arbitrary bytes. The first byte
// picks the kind: 0 a collision pack's payload, whose accepted records are
// walked as the queries walk them, the chunk loaded a second time as after a
// stream-in of the same section; 1 a bundle of chunks (world map, islands,
// packs) handed to their loaders, then queried round the loaded world and
// unloaded.
#include "foundation/files/chunk_loader.h"
#include "world/collision/collision_mgr.h"
#include "world/collision/collision_pack.h"
#include "world/collision/world_collider.h"
#include "world/collision/world_grid.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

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

namespace {
bool Ours(uint32_t id) { return id == kChunkWorldMap || id == kChunkCollisionPack || id == kChunkIsland; }

void Bundle(const uint8_t* data, size_t size) {
    alignas(16) static unsigned char sBundle[1 << 17];
    if (size > sizeof sBundle) return;
    std::memcpy(sBundle, data, size);
    std::vector<bChunk*> loaded;
    for (size_t at = 0; at + 8 <= size;) {
        bChunk* c = reinterpret_cast<bChunk*>(sBundle + at);
        if (c->GetSize() > size - at - 8) break;
        if (Ours(c->GetID()) && CallChunkLoader(c)) loaded.push_back(c);
        at += 8 + c->GetSize();
    }
    const WCollisionMgr q(0, 3);
    WCollider* collider = WCollider::Create(0, 1, WCollider::kListAll, 0);
    float h;
    UMath::Vector3 n;
    for (float x = -200.0f; x <= 600.0f; x += 97.0f)
        for (float z = -200.0f; z <= 800.0f; z += 89.0f) {
            q.GetWorldHeightAtPointRigorous(UMath::Vector3{x, 3.0f, z}, h, &n);
            const UMath::Vector4 seg[2] = {{x, 1.0f, z, 1.0f}, {x + 40.0f, 0.5f, z + 7.0f, 1.0f}};
            WCollisionMgr::WorldCollisionInfo info;
            q.CheckHitWorld(seg, info, 3);
            collider->Refresh(UMath::Vector3{x, 1.0f, z}, 6.0f, true);
        }
    WCollider::Destroy(collider);
    for (auto it = loaded.rbegin(); it != loaded.rend(); ++it) CallChunkUnloader(*it);
    WCollisionAssets::Shutdown();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    alignas(16) static unsigned char sChunk[1 << 16];
    if (size >= 1 && data[0] == 1) {
        Bundle(data + 1, size - 1);
        return 0;
    }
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
