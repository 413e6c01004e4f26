// Skeleton chunks from untrusted bytes: load, look up, pose, unload.
#include "anim/lib/uqgl4_memory.h"
#include "anim/skeleton/anim_skeleton.h"
#include "foundation/files/chunk_format.h"

#include <cstdlib>
#include <cstring>

namespace {
alignas(16) unsigned char gArena[1 << 16]; // static: below 4 GB for the relocated words
// malloc(0) may return null, which would look like a failed allocation, so a zero request asks for
// one byte.
void* Malloc(unsigned size, const char*) { return std::malloc(size ? size : 1); }
void Free(void* p, unsigned) { std::free(p); }
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    if (size < 8 || size > sizeof gArena - 8) return 0;
    UqGL4Internal::SetMallocOverride(Malloc);
    UqGL4Internal::SetFreeOverride(Free);
    unsigned char* at = gArena + 8;
    std::memcpy(at, data, size);
    auto* chunk = reinterpret_cast<bChunk*>(at);
    chunk->mID = kChunkSkeleton;
    // The declared size is cut to what follows the 8-byte header: a 100-byte input claiming 5000
    // gets 92.
    if (chunk->mSize > size - 8) chunk->mSize = unsigned(size - 8);
    LoaderUqGLSkeletons(chunk);
    // Invalid records are tried too; each part frees its buffers at the end of its pass, before
    // the unload.
    for (CAnimSkeleton* s = FirstLoadedSkeleton(); s; s = s->mNext) {
        CAnimPart part;
        part.Init(s);
    }
    UnloaderUqGLSkeletons(chunk);
    return 0;
}
