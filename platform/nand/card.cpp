/*
 * Answers each probe as ready, writing sizes only through non-null pointers.
 */
#include "platform/nand/card.h"

#include "platform/nand/nand.h"

s32 CARDProbeEx(s32, s32* memSize, s32* sectorSize) {
    if (memSize) *memSize = 0;
    if (sectorSize) *sectorSize = s32(kNandBlockSize);
    return kCardResultReady;
}
