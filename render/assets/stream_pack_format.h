// Stream pack files as they lie on disc: an outer chunk header, a filler
// chunk, the pack header chunk (read as one region with 8 bytes after it) and
// the entries' stored data anywhere in the file. The entry table inside the
// header is used in place. Shared by the loader and the tools/ writer.
#pragma once
#include "platform/os_types.h"

#include <cstddef>

namespace StreamPackData {
constexpr u32 kFirstReadSize = 32768; // the first read: min(file size, this) bytes from offset 0
constexpr u32 kMinFileSize = 65;      // 64 bytes or fewer: not a pack
constexpr u32 kHeaderChunkAt = 16;    // plus the filler chunk's payload size
constexpr u32 kRegionExtra = 16;      // the header chunk's 8-byte header and 8 bytes after its payload
constexpr u32 kSolidEntryTable = 0x00134004;
constexpr u32 kTextureEntryTable = 0x33310003;
} // namespace StreamPackData

struct eStreamingEntry {
    u32 mNameHash;
    u32 mFileOffset;
    u32 mStoredSize; // bytes read
    u32 mLoadedSize; // once decompressed; equal to the stored size when not compressed
    u8 mReserved;
    u8 mFlags;
    u16 mRefCount;     // runtime
    u32 mMemoryBlock;  // runtime: the block holding the entry

    static constexpr u8 kCompressed = 0x01;        // one compressed block, decompressed into a new one
    static constexpr u8 kCompressedInPlace = 0x02; // decompressed within its own block
    static constexpr u8 kStoredFlags = kCompressed | kCompressedInPlace;
    static constexpr u8 kReading = 0x10;
    static constexpr u8 kReleasedWhileReading = 0x20;
};
static_assert(sizeof(eStreamingEntry) == 24 && offsetof(eStreamingEntry, mFlags) == 17 &&
              offsetof(eStreamingEntry, mRefCount) == 18 && offsetof(eStreamingEntry, mMemoryBlock) == 20);
