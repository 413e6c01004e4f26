// The container side of the two save files: the records registered with
// each, the sizes of its game header and data block, and the building,
// checking and reading of the data block from its records.
#pragma once
#include "platform/os_types.h"

#include <vector>

// The main loop's reduced frame, run before a data block is built or read
// so the screen keeps updating. Installed from above; empty: skipped (the
// game saves only at exit and loads inside a session's start, where no frame
// is due, so nothing installs it yet).
struct GSaveFileCalls {
    void (*mMiniMainLoop)() = nullptr;
};
inline constinit GSaveFileCalls gSaveFileCalls;

namespace Uq::Memcard {

class IMemcardSavable;

// A save file's records and sizes. The data block: signature (16 bytes at
// 0), record count (16), the root chunk's head (64), the records' chunks
// from 76 in registration order.
class MemcardSavableImpl {
public:
    static constexpr unsigned kLibraryHeader = 28; // the library's file header
    static constexpr unsigned kDriverHeader = 8;   // the flash driver's own head, before the content
    static constexpr unsigned kSector = 16384;
    static constexpr unsigned kCountAt = 16;
    static constexpr unsigned kRootChunk = 64;
    static constexpr unsigned kFirstRecord = 76;
    static constexpr u32 kRootKey = 0x59F2D89Bu; // bStringHash("MEMCARD_ROOT")

    explicit MemcardSavableImpl(std::vector<IMemcardSavable*>& savables) : mSavables(&savables) {}
    virtual ~MemcardSavableImpl() = default;
    virtual unsigned GetHeaderSize() const = 0; // H
    virtual unsigned GetSaveSize() const = 0;   // D
    virtual int GetSaveType() const = 0;        // 0 profile, 1 career

    // The library header, the game header and the data block.
    unsigned GetContentSize() const { return kLibraryHeader + GetHeaderSize() + GetSaveSize(); }
    // The content after the driver's head, in whole sectors.
    unsigned GetAllocatedSize() const {
        return (GetContentSize() + kDriverHeader + kSector - 1) / kSector * kSector;
    }

    // Builds the whole data block in data (D bytes, 16-aligned); returns the
    // root chunk's size. IMemcardSavable::sSaveFailed tells whether every
    // record fitted.
    u32 GenerateSavableData(char* data);
    // Reads every record back from a loaded data block (size is not used:
    // the block is D bytes).
    void LoadSavableData(char* data, int size);
    // True when the block is bad: its signature does not match, or its record
    // count is not the number registered now.
    bool CheckSavableLoadedData(const char* data) const;
    void ResetSavablesToDefault();
    void SortSavables() {} // the order stays the registration order
    const std::vector<IMemcardSavable*>& Savables() const { return *mSavables; }

private:
    std::vector<IMemcardSavable*>* mSavables; // the file's static list
};

// A save file's sizes and its static list of records, filled in
// construction order.
template <unsigned HeaderSize, unsigned SaveSize, int SaveType>
class MemcardSavableFile : public MemcardSavableImpl {
public:
    static constexpr unsigned kHeaderSize = HeaderSize;
    static constexpr unsigned kSaveSize = SaveSize;
    MemcardSavableFile() : MemcardSavableImpl(List()) {}
    unsigned GetHeaderSize() const override { return kHeaderSize; }
    unsigned GetSaveSize() const override { return kSaveSize; }
    int GetSaveType() const override { return SaveType; }

    static void AddSavable(IMemcardSavable* savable) { List().push_back(savable); }
    static const std::vector<IMemcardSavable*>& GetSavables() { return List(); }

private:
    static std::vector<IMemcardSavable*>& List() {
        static std::vector<IMemcardSavable*> list;
        return list;
    }
};

// The profile file: 64-byte game header, 10,240-byte data block.
class MemcardProfile : public MemcardSavableFile<64, 10240, 0> {};
// A career file: 28-byte game header, 460,800-byte data block.
class MemcardCareer : public MemcardSavableFile<28, 460800, 1> {};

} // namespace Uq::Memcard
