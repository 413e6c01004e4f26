// Compacting the car pool: its blocks slide down into the holes one at a
// time in address order, each moved by its owner through scratch storage
// borrowed from other pools, every range recorded in gDefragFixer so that
// pointers into moved blocks can be repaired afterwards.
#pragma once
#include "platform/os_types.h"

// The state of one compaction; cleared before and after it.
struct DefragmentParams {
    static constexpr int kMaxStorage = 8;
    int mPool;                        // the pool being compacted (-1 outside a compaction)
    int mNumStorage;
    int mStorageTotal;                // bytes in all pieces
    int mStorageSize[kMaxStorage];
    void* mStorage[kMaxStorage];      // borrowed from the lending pools; owned for the call
    int mLargestAllocation;           // the largest block of the pool when the compaction began
    u8* mFirstHole;                   // where a 128-byte block would have landed then
    u8* mDestination;                 // where the block being moved goes
};
extern DefragmentParams gDefragmentParams;

inline constexpr int kMaxDefragmentBlocks = 1152;
// Small holes below the first hole are plugged by at most this many fillers;
// with more of them the blocks go only where they fit whole.
inline constexpr int kMaxDefragmentFillers = 32;
// A move between places closer than the block's size and this is done
// through the scratch storage.
inline constexpr int kDefragmentOverlapSlack = 1152;

// The move handed to the owners: the block re-allocated at mDestination, its
// bytes carried over; the new address. A block larger than the largest at
// the start stays (the source is returned). A re-allocation landing anywhere
// but mDestination is an internal error: the pool is listed and the program stops.
void* MoveDefragmentAllocation(void* destination, const void* source, int size);

// Moves a block through its owner, which patches its pointers into it
// (ChunkMovementOffset holds the distance meanwhile); false when nobody owns it.
typedef bool (*DefragmentOwnerFunction)(void* block, int size, void* param);

struct DefragmentSummary {
    int mNumBlocks = 0; // listed
    int mNumMoved = 0;
    int mNumFillers = 0; // placed and removed again
};

// One compaction of the pool (ordinary blocks from its low end, 128-byte
// aligned): the scratch storage is borrowed and returned, gDefragFixer is
// emptied and then holds every block's range and offset (0 for those that
// stayed) until the caller has repaired its pointers.
void DefragmentPoolBlocks(int pool, DefragmentOwnerFunction owner, void* param, DefragmentSummary* summary);
