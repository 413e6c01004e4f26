// Where each vinyl's vector data lies in "CARS\VINYLS\VINYLS.BIN": entries
// {name hash, byte offset, byte size} sorted by hash, found by bisection.
// The rows belong to the vinyl file they were built with: the program's table
// is generated with the sample disc's vinyl file (vinyl_tables.h).
#pragma once
#include "platform/os_types.h"

namespace VinylSystem {

struct VectorDataOffsetTable {
    struct Entry {
        u32 mNameHash;
        u32 mOffset;
        u32 mSize;
    };
    const Entry* mEntries = nullptr;
    int mCount = 0;

    // False (outputs untouched) when the hash has no entry.
    bool GetOffsetAndSize(u32 nameHash, u32* offset, u32* size) const;
};

} // namespace VinylSystem

inline constexpr const char* kVinylFileName = "CARS\\VINYLS\\VINYLS.BIN";
inline constexpr u32 kVinylChunkId = 0x8003CE00u; // one per vinyl, where the table says
extern VinylSystem::VectorDataOffsetTable gVinylOffsetTable;
