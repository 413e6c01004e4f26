// The memory-card library's NAND driver: the only code of the library that
// touches the console's flash file system. It keeps three open-file slots and
// one sector buffer, puts an 8-byte header (total length, content size, both
// big-endian) in front of every file it writes, writes and reads whole
// 16,384-byte sectors through the safe-open pair, and turns every platform
// result into one driver result. Only the back end's task thread calls it.
// Channels 0 to 2 (card slots) are not built: every call on them answers 2.
#pragma once
#include "platform/nand/nand.h"
#include "save/memcard/tovimc_backend.h"
#include "save/memcard/tovimc_system.h"

namespace Tovimc {

constexpr u32 MEMCARD_SECTOR_SIZE = 16384;
constexpr u32 kDriverHeaderSize = 8;
constexpr u32 kChannelFlash = 3;

enum DriverResult : int {
    kDriverReady = 0,
    kDriverBusy = 1,
    kDriverWrongDevice = 2,
    kDriverNoCard = 3,
    kDriverNoFile = 4,
    kDriverIoError = 5,
    kDriverBroken = 6,
    kDriverExists = 7,
    kDriverNoEntry = 8,
    kDriverInsufficientSpace = 9,
    kDriverNoPermission = 10,
    kDriverLimit = 11,
    kDriverNameTooLong = 12,
    kDriverEncoding = 13,
    kDriverCanceled = 14,
    kDriverFatal = 15,
    kDriverOther = 16,
};

typedef u32 FileOpenMode;
constexpr FileOpenMode kOpenRead = 1;
constexpr FileOpenMode kOpenWrite = 0x200;

enum SeekFrom : int { kSeekStart = 0, kSeekCurrent = 1, kSeekEnd = 2 };
typedef u8 FileAttribute;
typedef u32 REVFilePermission; // 0 owner, 1 owner and group, 2 everyone

inline u32 Channel(CardID card) { return card >> 16; }

class CmnFileDescriptor {
public:
    static constexpr u32 kTag = 0x524D4306u; // "RMC" and 6
    virtual void Clear();
    virtual void Init(CardID card, const FileInfo& info, FileOpenMode mode);
    virtual ~CmnFileDescriptor() = default;

    u32 mWord = 0;
    u32 mTag = kTag;
    CardID mCard = 0;
    FileInfo mFileInfo;
    FileOpenMode mOpenMode = kOpenRead;
    u8 mOpen = 0;
};

class REVFileDescriptor : public CmnFileDescriptor {
public:
    REVFileDescriptor() { REVFileDescriptor::Clear(); }
    void Clear() override;
    void Init(CardID card, const FileInfo& info, FileOpenMode mode) override;

    NANDFileInfo mNand;
    u32 mLength = 0;     // the file's length as the platform reports it after opening
    s32 mBufferPos = 0;  // inside the current sector
    s32 mSectorPos = 0;  // writing: the buffered sector's offset; reading: the next sector's
    u32 mTotalLength = 0, mContentSize = 0; // the driver header's two words
    u32 mDirty = 0;
    u32 mReserved = 0;
    u8 mReadPending = 1;
    u8 mOpened = 0;
    u8 mWriteFailed = 0; // a sector write failed: the close discards the file (the driver result)
    char mName[kNandMaxName + 1] = {}; // the file description's name, kept while open
};

struct FindInfoStruct {
    CardID mCard = 0;
    const char* mName = nullptr; // inside the driver's directory buffer, valid until the enumeration ends
    u32 mLength = 0;             // as stored: header and padding included
    u32 mWord1 = 0, mWord2 = 0;
    u32 mWord3 = 0;
    void Clear() {
        const CardID card = mCard;
        *this = FindInfoStruct();
        mCard = card;
    }
};

class REVDriver {
public:
    static constexpr int kSlots = 3;
    static constexpr u32 kSafeCopySize = 4096;

    explicit REVDriver(const SystemInterface& system);
    virtual ~REVDriver();

    DriverResult CardExists(CardID card);
    u32 GetSectorSize(CardID card);
    DriverResult Mount(CardID card);
    DriverResult Unmount(CardID card);
    bool IsCardPresent() const { return true; }
    bool WasCardPresent() const { return mWasCardPresent; }
    void ResetWasCardPresent() { mWasCardPresent = false; }

    DriverResult OpenFile(CardID card, const FileInfo* info, FileOpenMode mode, OpenFileDescriptor* out);
    DriverResult WriteFile(OpenFileDescriptor handle, const void* source, u32 length, int* written);
    // destination null: the bytes are passed over.
    DriverResult ReadFile(OpenFileDescriptor handle, void* destination, u32 length, int* read);
    DriverResult Seek(OpenFileDescriptor handle, s32 offset, SeekFrom from);
    DriverResult FlushWriteBuffer(OpenFileDescriptor handle);
    DriverResult CloseFile(OpenFileDescriptor handle);
    u32 GetOpenFileSize(OpenFileDescriptor handle) const;
    // An open file's length as stored (header and padding included) and its
    // header's content size; 0 for a handle that is not open.
    u32 GetStoredLength(OpenFileDescriptor handle) const;
    u32 GetStoredContentSize(OpenFileDescriptor handle) const;

    DriverResult DeleteFile(CardID card, const FileInfo* info);
    DriverResult SetAttributes(CardID card, const char* name, FileAttribute attribute);

    DriverResult FindFirst(CardID card, FindInfoStruct* find);
    DriverResult FindNext();

    DriverResult GetFreeCardSpace(CardID card, int* freeBlocks, int* freeFiles);
    bool IsSufficientSpace(u32 blocks, u32 inodes, bool* systemBlocksOk, bool* systemInodesOk, bool* titleBlocksOk,
                           bool* titleInodesOk);
    DriverResult GetOccupiedSpace(int* bytes, int* files);

    u32 GetFileBlocks(CardID card, const FileInfo* info, u32* extra) const;
    static u32 ConvertToExternalBlockSize(u32 sectors) { return (sectors + 7) / 8; }
    static u8 ConvertNANDPermission(REVFilePermission permission);
    static DriverResult ConvertCardResult(s32 cardResult);

    static bool mMounted, mIsCardPresent, mWasCardPresent;

private:
    REVFileDescriptor* Slot(OpenFileDescriptor handle) const;
    DriverResult WriteSector(REVFileDescriptor& d);
    void* Allocate(u32 size, const char* name);
    void Free(void* p);
    // Reads every name of the title's directory into a count x 13 byte buffer.
    DriverResult ReadNames(char*& buffer, u32& count);

    REVFileDescriptor mSlots[kSlots];
    u32 mSectorSize = MEMCARD_SECTOR_SIZE;
    Uq::Allocator::IAllocator* mAllocator;
    u8* mBuffer = nullptr;   // one sector
    u8* mSafeCopy = nullptr; // the safe-open copy area
    CardID mMountedCard = 0;
    FindInfoStruct* mFind = nullptr;
    char* mDirBuffer = nullptr;
    const char* mDirCursor = nullptr;
    u32 mDirIndex = 0, mDirCount = 0;
    char mHomeDir[kNandMaxPath] = {};
};

class BlockCalculatorImp {
public:
    void Init(REVDriver* driver, u32 blockSize) {
        Clear();
        mDriver = driver;
        mBlockSize = blockSize;
    }
    virtual void Clear() {
        mTotal = mCount = 0;
        mHasFiles = 0;
    }
    virtual u32 GetResult() { return mTotal; }
    virtual void SetFileInfo(CardID card, const FileInfo& info) {
        mTotal += mDriver ? mDriver->GetFileBlocks(card, &info, nullptr) : 0;
        ++mCount;
        mHasFiles = 1;
    }
    virtual ~BlockCalculatorImp() = default;

    REVDriver* mDriver = nullptr;
    u32 mTotal = 0, mCount = 0, mBlockSize = 0;
    u8 mHasFiles = 0;
};

} // namespace Tovimc
