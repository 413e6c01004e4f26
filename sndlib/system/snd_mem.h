// The sound library's own heap: first-fit blocks inside the one block the game
// hands over at start-up, with the allocation records kept in a sorted table
// at the block's top, so the usable area stays free for sample data.
#pragma once
#include "platform/os_types.h"

// The header at the start of the heap block. Offsets and sizes in bytes.
struct SNDMEMHEADER {
    u8* mBase;     // first usable byte: block + 24 rounded up to 16
    u8* mRecords;  // the lowest record slot; starts at block end - 8, moves down 8 bytes a record
    s32 mSize;     // the whole block
    s32 mLeft;     // space between the highest block and the record table (starts at size - 47)
    s32 mLowWater; // lowest space ever left (starts at size - 15)
    s32 mCount;    // number of records, held negative
};

// One allocated block: offset from the base and rounded size.
struct SNDMEMREC {
    u32 mOffset;
    u32 mSize;
};
static_assert(sizeof(SNDMEMREC) == 8);

// Null or too small a block (no room for the header and one record) is refused: 0; else 1.
int SNDMEMI_init(void* block, int size);
int SNDMEMI_restore();             // the high-water percentage; the heap is forgotten
void* SNDMEMI_allocz(int size);    // null when no gap fits or no heap; the memory is NOT cleared
void SNDMEMI_free(void* p);        // an address the heap did not hand out changes nothing
int SNDMEM_gethighwater();         // (size - low-water) * 100 / size; 0 without a heap
const SNDMEMHEADER* SNDMEMI_header(); // null without a heap
