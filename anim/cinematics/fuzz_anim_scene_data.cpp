// Scene data chunks from untrusted bytes: load, walk every record, unload.
#include "anim/cinematics/anim_scene_data.h"
#include "foundation/files/chunk_format.h"

#include <cstring>
#include <new>

// Loads the input as a scene data container and walks the loaded list. The copy has exactly the
// input's length at a 16-byte boundary, so a sanitizer can see a read past its end. Summing header
// fields, the last byte of each entity record and clip ids makes the reads count, while the result
// stays 0. The buffer is freed only after unloading.
extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    if (size < 8) return 0;
    auto* bytes = static_cast<unsigned char*>(::operator new(size, std::align_val_t(16)));
    std::memcpy(bytes, data, size);
    auto* chunk = reinterpret_cast<bChunk*>(bytes);
    chunk->mID = AnimSceneFormat::kChunkSceneData;
    if (chunk->mSize > size - 8) chunk->mSize = unsigned(size - 8);
    LoaderAnimSceneData(chunk);
    unsigned sum = 0;
    auto& list = CAnimSceneData::LoadedList();
    for (CAnimSceneData* d = list.GetHead(); d != list.EndOfList(); d = d->GetNext()) {
        sum += d->mHeader->mSceneHash + unsigned(d->mHeader->mLengthFrames);
        for (CAnimEntityData* e = d->mEntities.GetHead(); e != d->mEntities.EndOfList(); e = e->GetNext())
            sum += static_cast<const unsigned char*>(e->mRecord)[e->mSize - 1];
        for (CAnimClipData* c = d->mClips.GetHead(); c != d->mClips.EndOfList(); c = c->GetNext()) sum += c->mSegment.mId;
    }
    UnloaderAnimSceneData(chunk);
    ::operator delete(bytes, std::align_val_t(16));
    return int(sum & 0);
}
