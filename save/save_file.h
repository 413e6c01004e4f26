// The save files as the memory-card library lays them out: the library's
// file header with its checksums, the game's header, and the data block that
// carries every registered record of the file under one signed root chunk.
// The career file is kept as a host file in the save directory (the console's
// flash memory stand-in), replaced whole on every save.
#pragma once
#include "platform/os_types.h"
#include "save/memcard/memcard_interface.h"
#include "save/memcard_file.h"

#include <cstddef>
#include <vector>

namespace Uq::Memcard {

class IMemcardSavable;

// CRC-32/BZIP2 of all bytes but the last four, XORed with them; 0 for fewer
// than 4 bytes (the library's checksum).
u32 Crc32(const u8* data, unsigned n);

// The data block of a file whose records are list, fileType 0 or 1.
struct SavableBlock {
    static constexpr unsigned kRootChunk = MemcardSavableImpl::kRootChunk;
    static constexpr unsigned kFirstRecord = MemcardSavableImpl::kFirstRecord;
    static constexpr u32 kRootKey = MemcardSavableImpl::kRootKey;

    // Builds the whole block in data (size bytes, 16-aligned, zeroed first);
    // returns the root chunk's size. IMemcardSavable::sSaveFailed is set when
    // a record did not fit.
    static u32 Generate(char* data, unsigned size, const std::vector<IMemcardSavable*>& list, int fileType);
    // True when the block is bad: its signature does not match, or its
    // record count is not list's.
    static bool Check(const char* data, unsigned size, const std::vector<IMemcardSavable*>& list);
    // Gives each record the chunk at its place when the chunk's key is its
    // own; a chunk that would reach past the block sets sAbortLoad and ends
    // the walk. Returns the number of places walked.
    static int Load(char* data, unsigned size, const std::vector<IMemcardSavable*>& list, int fileType);
    static void ResetToDefault(const std::vector<IMemcardSavable*>& list, int fileType);
};

// The whole stored image of a save file: library header (28 bytes), game
// header (H), data block (D), padded to the allocated size.
struct SaveFileImage {
    static constexpr u32 kMagic = TovimcIface::FileHeader::kMagic;
    static constexpr u32 kLibraryVersion = 1;
    static constexpr u32 kGameVersion = 1;
    static constexpr unsigned kHeaderCommon = 20; // game header bytes before the file's own fields

    // The image of file's records; tail: the game header's bytes from offset
    // 20 on (H - 20 of them). Empty when a record did not fit.
    static std::vector<u8> Build(MemcardSavableImpl& file, const u8* tail);
    // Checks image (untrusted) and loads the records from it; false, after a
    // line naming the file, the offset and the fault, when it is refused
    // (the records then keep their values) or a record refused its data.
    static bool Read(MemcardSavableImpl& file, const char* name, const u8* image, size_t size);
};

// The profile file: the profile's name (36 bytes, terminated) and the two
// fixed figures 50.0 and 25.0 follow the common game header.
class ProfileSaveFile {
public:
    static constexpr unsigned kContent = MemcardSavableImpl::kLibraryHeader + MemcardProfile::kHeaderSize +
                                         MemcardProfile::kSaveSize; // 10,332
    static constexpr unsigned kNameBytes = 36;
    static std::vector<u8> Build(const char* profileName);
    static bool Read(const u8* image, size_t size);
};

// The career file of slot 1 ("C01"): 28-byte library header, 28-byte game
// header, 460,800-byte data block, stored padded to its allocated 29 sectors.
class CareerSaveFile {
public:
    static constexpr unsigned kLibraryHeader = MemcardSavableImpl::kLibraryHeader;
    static constexpr unsigned kGameHeader = MemcardCareer::kHeaderSize;
    static constexpr unsigned kDataSize = MemcardCareer::kSaveSize;
    static constexpr unsigned kContent = kLibraryHeader + kGameHeader + kDataSize; // 460,856
    static constexpr unsigned kSector = MemcardSavableImpl::kSector;
    // The back end's own 8-byte head counts towards its sectors.
    static constexpr unsigned kAllocated = (kContent + 8 + kSector - 1) / kSector * kSector; // 475,136
    static constexpr u32 kMagic = SaveFileImage::kMagic;
    static constexpr u32 kLibraryVersion = SaveFileImage::kLibraryVersion;
    static constexpr u32 kGameVersion = SaveFileImage::kGameVersion;
    static constexpr u32 kLocationFrontEnd = 0xF5B386C6u;
    static constexpr char kFileName[] = "C01";

    // The whole stored image of the career file's records; empty when they
    // do not fit its data block.
    static std::vector<u8> Build();
    static bool Read(const u8* image, size_t size);

    // The save directory's file: Save replaces it whole (and keeps the old
    // one when the records cannot be saved); Load reads it when present.
    // Load answers false for a missing file without a report.
    static bool Save();
    static bool Load();
    // A career an earlier build kept as <save>/C01 (the image alone, without
    // the driver's header), read once so an update loses no career.
    static bool LoadEarlierBuild();
};

} // namespace Uq::Memcard
