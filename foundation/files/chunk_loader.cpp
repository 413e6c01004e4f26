// The registry of chunk loaders (64 buckets of singly linked entries, newest
// first) and the fixed fallback table for chunk types without an entry.
#include "foundation/files/chunk_loader.h"

#include "foundation/base/name_hash.h"

#include <cstring>

// Maps a chunk id to the function that loads or unloads it. Loader objects link themselves into a
// hash bucket when constructed and unlink when destroyed; CallChunkFunction looks there first and
// turns to the fallback slots only for ids without an entry. Both tables start out zero or
// constant-initialised, so static objects can register before any dynamic initialisation here. The
// entries are the caller's objects and must stay at their address while registered.
bChunkLoader* bChunkLoader::sLoaderTable[bChunkLoader::kNumBuckets];
unsigned char bChunkLoader::sNumLoaders[bChunkLoader::kNumBuckets];

// Constant-initialised, so slots filled by other modules' static objects are
// never overwritten by this file's own initialisation.
bChunkLoaderFunction LoaderTable[kNumFallbackSlots] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, LoaderStub,
};
bChunkLoaderFunction UnloaderTable[kNumFallbackSlots] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, LoaderStub,
};

bChunkLoader::bChunkLoader(unsigned id, bChunkLoaderFunction load, bChunkLoaderFunction unload) {
    Init(id, load, unload);
}

bChunkLoader::bChunkLoader(const char* name, bChunkLoaderFunction load, bChunkLoaderFunction unload) {
    Init(bStringHash(name) & 0x7FFFFFFFu, load, unload);
}

void bChunkLoader::Init(unsigned id, bChunkLoaderFunction load, bChunkLoaderFunction unload) {
    // Dropping the container bit here and in FindLoader makes both forms of an id meet: 0x80134000
    // and 0x00134000 are stored as 0x00134000 and fall into bucket 52.
    mID = id & 0x7FFFFFFFu;
    mLoadFunction = load;
    mUnloadFunction = unload;
    unsigned bucket = GetBucket(mID);
    mNext = sLoaderTable[bucket];
    sLoaderTable[bucket] = this;
    ++sNumLoaders[bucket];
}

bChunkLoader::~bChunkLoader() {
    unsigned bucket = GetBucket(mID);
    // Walking the links rather than the entries lets the head and a later entry be removed by the
    // same assignment.
    for (bChunkLoader** link = &sLoaderTable[bucket]; *link; link = &(*link)->mNext) {
        if (*link == this) {
            *link = mNext;
            --sNumLoaders[bucket];
            return;
        }
    }
}

bChunkLoader* bChunkLoader::FindLoader(unsigned id) {
    unsigned want = id & 0x7FFFFFFFu;
    for (bChunkLoader* entry = sLoaderTable[GetBucket(want)]; entry; entry = entry->mNext) {
        if (entry->mID == want) return entry;
    }
    return nullptr;
}

bChunkFallback::bChunkFallback(bChunkFallbackSlot slot, bChunkLoaderFunction load, bChunkLoaderFunction unload)
    : mSlot(slot), mPreviousLoad(LoaderTable[slot]), mPreviousUnload(UnloaderTable[slot]) {
    // The old functions were saved in the initialiser list before this overwrite. Objects that
    // share a slot must be destroyed in reverse order, or a stale function comes back.
    LoaderTable[slot] = load;
    UnloaderTable[slot] = unload;
}

bChunkFallback::~bChunkFallback() {
    LoaderTable[mSlot] = mPreviousLoad;
    UnloaderTable[mSlot] = mPreviousUnload;
}

int bChunkLoaderFunctionNull(bChunk* chunk) { return chunk->GetID() == ChunkIds::kPad ? 1 : 0; }

int LoaderStub(bChunk* chunk) {
    unsigned id = chunk->GetID();
    return id == ChunkIds::kStubA || id == ChunkIds::kStubB || id == ChunkIds::kStubC ? 1 : 0;
}

namespace {

int CallChunkFunction(bChunk* chunk, bool load) {
    uint32_t id;
    std::memcpy(&id, chunk, sizeof id); // the walker itself does not rely on aligned headers
    if (id == ChunkIds::kPad) return 1;
    if (bChunkLoader* entry = bChunkLoader::FindLoader(id)) {
        bChunkLoaderFunction fn = load ? entry->GetLoadFunction() : entry->GetUnloadFunction();
        // A registered entry settles the matter: with a null function the result is 0 and the
        // fallback table is not asked. An entry without an unload function therefore stops
        // UnloadChunks at its first such chunk.
        return fn ? fn(chunk) : 0;
    }
    bChunkLoaderFunction* table = load ? LoaderTable : UnloaderTable;
    for (int slot = 0; slot < kNumFallbackSlots; ++slot) {
        // The first nonzero answer ends the search, so a slot function must return 0 for ids it
        // does not own.
        if (table[slot] && table[slot](chunk)) return 1;
    }
    return 0;
}

} // namespace

int CallChunkLoader(bChunk* chunk) { return CallChunkFunction(chunk, true); }
int CallChunkUnloader(bChunk* chunk) { return CallChunkFunction(chunk, false); }
