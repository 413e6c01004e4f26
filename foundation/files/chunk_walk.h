// Loading, unloading and moving whole chunk bundles in place: byte-order
// detection, header swaps, the walk that hands top-level chunks to their
// loaders, and relocation range by range.
#pragma once
#include "foundation/base/data_fault.h"
#include "foundation/files/chunk_format.h"

#include <cstdint>

// While a move is in progress: destination minus source; 0 otherwise. Loaders
// that relocate cheaply read it to tell a move from a load or unload proper.
extern int ChunkMovementOffset;
// While set (by the track streamer), loading and unloading skip the renderer's table fix-up.
extern unsigned char PostLoadFixupDisabled;

// Renderer services the walker calls. Null (the default) does nothing; the
// renderer installs its own at start-up.
struct bChunkRendererHooks {
    void (*mFixUpTables)() = nullptr;            // after loading or unloading
    void (*mWaitUntilRenderingDone)() = nullptr; // before unloading: chunks are drawn in place
};
void bChunkSetRendererHooks(const bChunkRendererHooks& hooks);


enum class bChunkOrder { Empty, Platform, Swapped, Corrupt };

// Finds the order in which the top-level sizes chain exactly to the end, and
// checks that every nested container lies within its parent and that nesting
// stays within kChunkMaxNesting. Reads only; never stops the program.
bChunkOrder bChunkDetectOrder(const void* chunks, uint32_t size, DataFault* fault); // fault: offset from the bundle start

// Calls visit(chunk, depth) for every chunk of a platform-order bundle that
// bChunkDetectOrder accepted, parents before children (depth 1 = top level).
template <class F>
void bChunkForEach(bChunk* begin, bChunk* end, F&& visit, int depth = 1) {
    for (bChunk* p = begin; p < end; p = p->GetNext()) {
        visit(p, depth);
        if (p->IsContainer()) bChunkForEach(p->GetFirstChunk(), p->GetNext(), visit, depth + 1);
    }
}

// Detects the byte order and swaps every header when needed. A bundle that
// chains in neither order stops the program with a message naming it.
void EndianSwapChunksIfNeeded(bChunk* chunks, int size, const char* name);
// Swaps the id and size of every chunk in the range, descending into
// containers; a range that does not chain stops the program.
void EndianSwapChunkHeadersRecursive(bChunk* chunks, int size, const char* name);
void EndianSwapChunkHeadersRecursive(bChunk* begin, bChunk* end, const char* name);

// Hands every top-level chunk to its loader, in order; a chunk nothing handles
// stops the program. The name only labels the bundle in messages.
void LoadChunks(bChunk* chunks, int size, const char* name);
// The name of the bundle LoadChunks is handing to its loaders ("" outside a
// load), so that a loader refusing a chunk can name the file it came from.
const char* bChunkLoadingBundleName();
// The offset of p from the start of that bundle (0 outside a load), for the same messages.
unsigned bChunkLoadingBundleOffset(const void* p);
// Hands the top-level chunks back in exact reverse order.
void UnloadChunks(bChunk* chunks, int size, const char* name);
// 0 at once for a null bundle or size 0; otherwise loads in place and returns 0.
int LoadTempPermChunks(bChunk** chunks, int* size, int allocFlags, const char* name);

// Moves a loaded bundle: unloads, copies (overlap allowed) and reloads it range
// by range, solid lists and texture packs in ranges of their own.
void MoveChunks(bChunk* destination, bChunk* source, int size, const char* name);
void MoveChunksRange(bChunk* range, int size, int offset, const char* name);
constexpr int kMaxMoveRanges = 257;

void PostLoadFixup();
void ScratchPadMemCpy(void* destination, const void* source, unsigned size); // overlap-safe
