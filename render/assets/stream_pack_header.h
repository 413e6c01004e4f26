// The checks a stream pack's header passes before anything of it is used: the
// header chunk's place found in the first read, and the header region's
// children and entry table against the region and the file. Offsets in the
// faults are file offsets.
#pragma once
#include "foundation/base/data_fault.h"
#include "render/assets/stream_pack_format.h"

struct StreamPackHeaderPlace {
    u32 mOffset;     // file offset of the header chunk
    u32 mRegionSize; // its payload size + 16
};

// Phase 1: firstRead holds the first readSize bytes of a file of fileSize bytes.
bool FindStreamPackHeader(const u8* firstRead, u32 readSize, u32 fileSize, StreamPackHeaderPlace* place,
                          DataFault* fault);

// Phase 2: the region read at place.mOffset; the entry table is the child of
// id tableId. Every entry must lie in the file, flags hold only stored bits,
// the table is sorted by hash, and an entry is at least minLoadedSize bytes
// once loaded.
bool CheckStreamPackHeaderRegion(const u8* region, const StreamPackHeaderPlace& place, u32 fileSize, u32 tableId,
                                 u32 minLoadedSize, const eStreamingEntry** table, u32* count, DataFault* fault);
