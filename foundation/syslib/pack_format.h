// The pack files of the disc: a directory file of 24-byte records, one per
// stored copy of a packed file, sorted by name hash; and a pack list, a text
// command file whose first 30 commands name the pack file of each slot.
// Shared by the pack-file device and the tools that write packs.
#pragma once
#include "platform/os_types.h"

#include <cstddef>

constexpr char kPackDirectoryFile[] = "ZQF\\ZDIR.BIN"; // its presence installs the device
constexpr char kPackFolder[] = "ZQF\\";
constexpr char kPackListFormat[] = "%sNAMES.HOO";       // from the folder
constexpr char kPackSlotCommand[] = "Outfile:";          // any case; its argument names the slot's pack
constexpr char kPackDeviceName[] = "gfil:";
constexpr int kNumPackSlots = 30;
constexpr int kPackSectorSize = 2048;
constexpr int kPackPathSize = 64;                        // folder + pack name, at most 63 characters

// One stored copy of a packed file. Little-endian u32 words.
struct bFileDirectoryEntry {
    u32 mHash;       // bFileGetFilenameHash of the file's name
    u32 mPackIndex;  // slot 0 to 29; anything else is a slot without pack
    u32 mPackSector; // start inside its pack, in 2,048-byte sectors
    u32 mDiscSector; // where this copy lies on the disc, in sectors; picks among copies
    u32 mSize;       // bytes
    u32 mReserved;   // not read; writers may store anything
};
static_assert(sizeof(bFileDirectoryEntry) == 24 && offsetof(bFileDirectoryEntry, mPackIndex) == 4 &&
              offsetof(bFileDirectoryEntry, mDiscSector) == 12 && offsetof(bFileDirectoryEntry, mReserved) == 20);

// The field order of a record, for readers and writers alike.
template <class V>
void Fields(V& v, bFileDirectoryEntry& e) {
    v(e.mHash);
    v(e.mPackIndex);
    v(e.mPackSector);
    v(e.mDiscSector);
    v(e.mSize);
    v(e.mReserved);
}
