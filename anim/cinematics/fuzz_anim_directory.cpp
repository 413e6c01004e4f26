// Anim directory chunks from untrusted bytes: load, query every scene and marker, unload.
#include "anim/cinematics/anim_directory.h"
#include "foundation/files/chunk_format.h"

#include <cstring>
#include <vector>

// Treats the input as one chunk, runs it through the directory loader, reads back the loaded names
// and marker types, and unloads it. The copy into 32-bit words aligns the header, the forced ID
// gets past the type check, and the size is cut to the bytes after the 8-byte header.
extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    if (size < 8) return 0;
    std::vector<uint32_t> words((size + 3) / 4);
    std::memcpy(words.data(), data, size);
    auto* chunk = reinterpret_cast<bChunk*>(words.data());
    chunk->mID = AnimDirectoryFormat::kChunkAnimDirectory;
    if (chunk->mSize > size - 8) chunk->mSize = unsigned(size - 8);
    LoaderAnimDirectoryData(chunk);
    if (AnimDirectory* d = TheAnimDirectory) {
        char out[64];
        for (int i = 0; i < d->mSceneCount; ++i) {
            d->GetNameOfSceneNumber(i, out);
            for (int f = 0; f < d->GetSceneFileCount(d->mScenes[i]); ++f) d->GetSceneFileName(d->mScenes[i], f);
            if (TheAnimCandidateData) TheAnimCandidateData->GetSceneMomentMarkerType(d->mScenes[i].mNameHash);
        }
    }
    UnloaderAnimDirectoryData(chunk);
    return 0;
}
