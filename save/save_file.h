// The save files as the memory-card library lays them out: the library's
// file header with its checksums, the game's header, and the data block that
// carries every registered record of the file under one signed root chunk.
// The career file is kept as a host file in the save directory (the console's
// flash memory stand-in), replaced whole on every save.
#pragma once
#include "platform/os_types.h"

#include <vector>

namespace Uq::Memcard {

class IMemcardSavable;

// CRC-32/BZIP2 of all bytes but the last four, XORed with them; 0 for fewer
// than 4 bytes (the library's checksum).
u32 Crc32(const u8* data, unsigned n);

// The data block of a file whose records are list, fileType 0 or 1.
struct SavableBlock {
    static constexpr unsigned kRootChunk = 64;  // the root chunk's head
    static constexpr unsigned kFirstRecord = 76; // the first record's chunk
    static constexpr u32 kRootKey = 0x59F2D89Bu; // bStringHash("MEMCARD_ROOT")

    // Builds the whole block in data (size bytes, 16-aligned, zeroed first);
    // returns the root chunk's size.
    static u32 Generate(char* data, unsigned size, const std::vector<IMemcardSavable*>& list, int fileType);
    // True when the block is bad: its signature does not match, or its
    // record count is not list's.
    static bool Check(const char* data, unsigned size, const std::vector<IMemcardSavable*>& list);
    // Gives each record the chunk at its place when the chunk's key is its
    // own; a chunk that would reach past the block ends the walk. Returns the
    // number of places walked.
    static int Load(char* data, unsigned size, const std::vector<IMemcardSavable*>& list, int fileType);
    static void ResetToDefault(const std::vector<IMemcardSavable*>& list, int fileType);
};

// The career file of slot 1 ("C01"): 28-byte library header, 28-byte game
// header, 460,800-byte data block, stored padded to its allocated 29 sectors.
class CareerSaveFile {
public:
    static constexpr unsigned kLibraryHeader = 28;
    static constexpr unsigned kGameHeader = 28;
    static constexpr unsigned kDataSize = 460800;
    static constexpr unsigned kContent = kLibraryHeader + kGameHeader + kDataSize; // 460,856
    static constexpr unsigned kSector = 16384;
    // The back end's own 8-byte head counts towards its sectors.
    static constexpr unsigned kAllocated = (kContent + 8 + kSector - 1) / kSector * kSector; // 475,136
    static constexpr u32 kMagic = 0x4D433032u; // "MC02"
    static constexpr u32 kLibraryVersion = 1;
    static constexpr u32 kGameVersion = 1;
    static constexpr u32 kLocationFrontEnd = 0xF5B386C6u;
    static constexpr char kFileName[] = "C01";

    // The whole stored image of the career file's records.
    static std::vector<u8> Build();
    // Checks image (untrusted) and loads the records from it; false, after a
    // line naming the file, the offset and the fault, when it is refused
    // (the records then keep their values).
    static bool Read(const u8* image, size_t size);

    // The save directory's file: Save replaces it whole; Load reads it when
    // present. Load answers false for a missing file without a report.
    static bool Save();
    static bool Load();
};

} // namespace Uq::Memcard
