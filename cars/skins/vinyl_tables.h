// The tables built with the data: where each vinyl lies in the vinyl file and
// the livery part name hash of each livery id. They are generated at build
// time from the vinyl writer's list, the same list the sample disc's vinyl
// file is written from, so the program and the disc agree.
#pragma once
#include "cars/skins/vinyl_offset_table.h"
#include "platform/os_types.h"

extern const VinylSystem::VectorDataOffsetTable::Entry gVinylOffsetTable_Data[]; // sorted by hash
extern const int gNumVinylOffsets;
extern const u32 gLiveryNameHashes[]; // indexed by livery id
extern const int gNumLiveryIds;
