// Fuzz target: a solid list chunk (0x80134000) with arbitrary payload is
// checked, loaded with handles waiting for its solids, walked through the
// handles, posed with its morph targets at half weight, its normals smoothed,
// and unloaded again. The first input byte picks a stream entry
// instead: one solid container checked on its own.
#include "render/assets/solid.h"

#include "foundation/base/name_hash.h"
#include "foundation/files/chunk_format.h"
#include "render/shading/light_material.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool sStarted = (elInit(), eInitModels(), true);
    (void)sStarted;
    // Static data lies below 4 GB. A list's payload starts at a 32-byte
    // boundary as in a bundle; an entry's chunk at the boundary, as a stream entry's.
    alignas(128) static u8 sChunk[1 << 16];
    constexpr size_t kAt = 24;
    if (size < 1 || size > sizeof sChunk - kAt - sizeof(bChunk)) return 0;
    const bool entry = data[0] & 1;
    ++data, --size;
    bChunk* chunk = reinterpret_cast<bChunk*>(sChunk + (entry ? 0 : kAt));
    chunk->mID = entry ? SolidData::kChunkSolid : SolidData::kChunkSolidList;
    chunk->mSize = u32(size);
    std::memcpy(chunk->GetData(), data, size);
    if (entry) {
        DataFault fault;
        CheckSolidContainer(chunk, u32(size + 8), nullptr, &fault);
        return 0;
    }
    eModel a(bStringHash("FIRST")), b(bStringHash("SECOND"));
    LoaderSolidList(chunk);
    for (eModel* m : {&a, &b}) {
        for (ePositionMarker* p = m->GetPostionMarker(nullptr); p; p = m->GetPostionMarker(p)) {
        }
        bVector3 lo, hi;
        m->GetBoundingBox(&lo, &hi);
        if (eSolid* s = m->GetSolid()) {
            const eSolidTextureEntry* t = s->GetTextureTable();
            for (int i = 0; t && i < s->mNumTextures; ++i) (void)t[i].mInfo.Get();
            s->InitMorph();
            if (eMorphTarget* table = s->GetMorphTargets())
                for (int i = 1; i < SolidData::kNumMorphTargets; ++i) table[i].mWeight = 0.5f;
            s->PoseMorph();
            s->PosePositionMarkers();
        }
    }
    const u32 names[] = {bStringHash("FIRST"), bStringHash("SECOND")};
    eSmoothNormals(names, 2);
    UnloaderSolidList(chunk);
    return 0;
}
