/*
 * Serves file requests on the flash channel by moving whole sectors through the NAND calls.
 * Opening picks a free slot, opens the file through the safe-open pair and passes the 8-byte
 * header through the same WriteFile or ReadFile that callers use, so the slot's position is
 * already at the content when the handle is returned. Written bytes collect in the sector buffer
 * and reach the platform when a sector fills or the close flushes the rest; the safe close then
 * commits the file. Since the slots share that buffer, one file's transfer has to finish before
 * another's begins. Deleting, listing and the space queries work by name or directory and take no
 * slot.
 */
#include "save/memcard/rev/rev_driver.h"

#include "platform/os_report_error.h"

#include <algorithm>
#include <cstring>

namespace Tovimc {

// The three flags belong to the class, not to one driver: constructing another REVDriver resets
// them for the first as well.
bool REVDriver::mMounted = false;
bool REVDriver::mIsCardPresent = false;
bool REVDriver::mWasCardPresent = false;

namespace {

constexpr char kBanner[] = "banner.bin";
constexpr u32 kNameSlot = 13; // a name and its terminator in a directory buffer

// Stores the high byte first whatever the host's byte order: 16385 becomes 00 00 40 01.
void Put32(u8* p, u32 v) { p[0] = u8(v >> 24), p[1] = u8(v >> 16), p[2] = u8(v >> 8), p[3] = u8(v); }
// The bytes are widened to u32 before the shift; a u8 would promote to int, and a first byte of
// 0x80 or more would shift into its sign bit.
u32 Get32(const u8* p) { return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | u32(p[3]); }

// Results of the safe open only. Codes not listed, such as kNandMaxFd, become kDriverFatal.
DriverResult OpenResult(s32 r) {
    switch (r) {
    case kNandOk: return kDriverReady;
    case kNandNoExists: return kDriverNoFile;
    case kNandIoError: return kDriverIoError;
    case kNandEccCrash:
    case kNandAuthentication: return kDriverBroken;
    default: return kDriverFatal;
    }
}

// A saved file found damaged is the player's to know of: told on stderr, by name.
void ReportDamaged(const char* name, const char* fault) {
    // A null or empty name prints as "?", so the format never receives a null string.
    OSReportError("memcard: %s: %s; the file is not loaded\n", name && name[0] ? name : "?", fault);
}

// Takes what NANDWrite gave instead of a full sector: an error code, or a count that is too small.
// A count of 10 is no I/O error and so becomes kDriverFatal.
DriverResult ShortWrite(s32 r) { return r == kNandIoError ? kDriverIoError : kDriverFatal; }

// ReadFile passes only negative results here; a short count it reports as damage itself.
DriverResult ShortRead(s32 r) {
    if (r == kNandAuthentication || r == kNandEccCrash) return kDriverBroken;
    return r == kNandIoError ? kDriverIoError : kDriverFatal;
}

} // namespace

void CmnFileDescriptor::Clear() {
    mCard = 0;
    mFileInfo = FileInfo();
    mOpenMode = kOpenRead;
    mOpen = 0;
}

void CmnFileDescriptor::Init(CardID card, const FileInfo& info, FileOpenMode mode) {
    mCard = card;
    mFileInfo = info;
    mOpenMode = mode;
    mOpen = 0;
}

void REVFileDescriptor::Clear() {
    CmnFileDescriptor::Clear();
    mNand = NANDFileInfo();
    mLength = 0;
    // With mReadPending set to 1 below, position 0 means that no sector is loaded yet and the
    // first read has to fetch the one at offset 0.
    mBufferPos = mSectorPos = 0;
    mTotalLength = mContentSize = 0;
    mDirty = mReserved = 0;
    mReadPending = 1;
    mOpened = 0;
    mWriteFailed = 0;
    // The zeros also terminate the name: Init copies at most kNandMaxName characters into an array
    // one longer, and strncpy adds no terminator to a name that fills its limit.
    std::memset(mName, 0, sizeof mName);
}

void REVFileDescriptor::Init(CardID card, const FileInfo& info, FileOpenMode mode) {
    // Clear comes first because it resets the fields that the base Init then fills.
    Clear();
    CmnFileDescriptor::Init(card, info, mode);
    // The description's name is the caller's: the slot keeps its own copy.
    if (info.mName) std::strncpy(mName, info.mName, kNandMaxName);
    // Has to follow the base Init, which copies the caller's name pointer into mFileInfo. Left so,
    // the pointer could dangle once the caller's string is gone.
    mFileInfo.mName = mName;
}

// Changes to the title's home directory so that the bare file names used later resolve there. A
// failed allocation does not fail the construction: the buffer stays null and OpenFile answers
// kDriverFatal.
REVDriver::REVDriver(const SystemInterface& system) : mAllocator(system.mAllocator) {
    NANDInit();
    NANDGetHomeDir(mHomeDir);
    NANDChangeDir(mHomeDir);
    mMounted = mIsCardPresent = mWasCardPresent = false;
    mBuffer = static_cast<u8*>(Allocate(mSectorSize, "Memcard I/O Buffer"));
    mSafeCopy = static_cast<u8*>(Allocate(kSafeCopySize, "Safe Copy Buffer"));
    if (mBuffer) std::memset(mBuffer, 0, mSectorSize);
    if (mSafeCopy) std::memset(mSafeCopy, 0, kSafeCopySize);
}

REVDriver::~REVDriver() {
    for (REVFileDescriptor& d : mSlots)
        if (d.mOpen) NANDClose(&d.mNand); // an unfinished write is dropped, never committed
    Free(mDirBuffer);
    Free(mBuffer);
    Free(mSafeCopy);
}

// Asks for 32-byte alignment, which the console's NAND transfers need of their buffers. The two
// hints are chained, alignment first and then the name, and live on this stack frame, so they are
// valid only during the Alloc call. Gives null when there is no allocator.
void* REVDriver::Allocate(u32 size, const char* name) {
    if (mAllocator == nullptr) return nullptr;
    const Uq::TagValuePair nameHint{Uq::kTagName, reinterpret_cast<uintptr_t>(name), nullptr};
    const Uq::TagValuePair hints{Uq::kTagAlignment, 32, &nameHint};
    return mAllocator->Alloc(size, hints);
}

void REVDriver::Free(void* p) {
    if (p && mAllocator) mAllocator->Free(p, 0);
}

// Matches the handle by address against the open slots without dereferencing it, so a null handle
// or one whose slot is closed gives nullptr. The public calls that take a handle start here, which
// makes mOpen the single test of a handle's validity.
REVFileDescriptor* REVDriver::Slot(OpenFileDescriptor handle) const {
    for (const REVFileDescriptor& d : mSlots)
        if (handle == &d && d.mOpen) return const_cast<REVFileDescriptor*>(&d);
    return nullptr;
}

DriverResult REVDriver::CardExists(CardID card) { return Channel(card) == kChannelFlash ? kDriverReady : kDriverWrongDevice; }

u32 REVDriver::GetSectorSize(CardID) { return MEMCARD_SECTOR_SIZE; }

// Touches no file: mounting only records the state and the card.
DriverResult REVDriver::Mount(CardID card) {
    if (Channel(card) != kChannelFlash) return kDriverWrongDevice;
    mMounted = false;
    mMounted = mIsCardPresent = true;
    mMountedCard = card;
    return kDriverReady;
}

// Unmounting twice succeeds, but only a real change from mounted sets mWasCardPresent, which then
// stays set until ResetWasCardPresent, a new mount leaving it alone.
DriverResult REVDriver::Unmount(CardID card) {
    if (Channel(card) != kChannelFlash) return kDriverWrongDevice;
    if (!mMounted) return kDriverReady;
    mMounted = mIsCardPresent = false;
    mWasCardPresent = true;
    return kDriverReady;
}

DriverResult REVDriver::OpenFile(CardID card, const FileInfo* info, FileOpenMode mode, OpenFileDescriptor* out) {
    // Cleared before any check, so a failed open cannot leave an old handle with the caller.
    if (out) *out = nullptr;
    if (Channel(card) != kChannelFlash) return kDriverWrongDevice;
    if (info == nullptr || info->mName == nullptr || out == nullptr || mBuffer == nullptr || mSafeCopy == nullptr)
        return kDriverFatal;
    // The slot counts as taken only once mOpen is set, so the early returns before that point need
    // no release.
    REVFileDescriptor* slot = nullptr;
    for (REVFileDescriptor& d : mSlots)
        if (!d.mOpen) {
            slot = &d;
            break;
        }
    if (slot == nullptr) return kDriverFatal;
    slot->Init(card, *info, mode);
    const bool writing = (mode & kOpenWrite) != 0;
    s32 r;
    if (writing) {
        // Both lengths have to be set before the header goes out: WriteFile cuts a write at
        // mTotalLength, and with 0 there it would drop the header.
        slot->mTotalLength = info->mSize + kDriverHeaderSize;
        slot->mContentSize = info->mSize;
        NANDStatus status;
        r = NANDGetStatus(slot->mName, &status);
        if (r == kNandNoExists) {
            // The file is created only when missing, so the permission in info has no effect on a
            // file that already exists.
            r = NANDCreate(slot->mName, ConvertNANDPermission(info->mPermission), 0);
            if (r == kNandInvalid && std::strlen(info->mName) > kNandMaxPath) return kDriverNameTooLong;
            if (r != kNandOk) return r == kNandIoError ? kDriverIoError : kDriverFatal;
        } else if (r != kNandOk) {
            return r == kNandIoError ? kDriverIoError : kDriverFatal;
        }
        // The platform works on a copy, using mSafeCopy to move the data, and the named file
        // changes only at NANDSafeClose. That is what lets CloseFile abandon a write with a plain
        // NANDClose.
        r = NANDSafeOpen(slot->mName, &slot->mNand, kNandReadWrite, mSafeCopy, kSafeCopySize);
    } else {
        r = NANDSafeOpen(slot->mName, &slot->mNand, kNandRead, mSafeCopy, kSafeCopySize);
    }
    if (r != kNandOk) return OpenResult(r);
    // Has to precede the header's transfer below, since Slot refuses a handle whose mOpen is 0.
    slot->mOpen = 1;
    NANDGetLength(&slot->mNand, &slot->mLength);
    *out = slot;
    slot->mOpened = 1;
    if (writing) {
        // The header only enters the sector buffer here, as 8 bytes cannot fill a sector. It
        // leaves mBufferPos at 8, where the caller's first content byte goes.
        u8 head[kDriverHeaderSize];
        Put32(head, slot->mTotalLength);
        Put32(head + 4, slot->mContentSize);
        int written = 0;
        if (WriteFile(slot, head, kDriverHeaderSize, &written) == kDriverFatal) {
            NANDSafeClose(&slot->mNand);
            slot->mOpen = 0;
            *out = nullptr;
            return kDriverFatal;
        }
        return kDriverReady;
    }
    u8 head[kDriverHeaderSize];
    int read = 0;
    // Loads the whole first sector and leaves mBufferPos at 8, so the caller's first read starts
    // with content.
    const DriverResult hr = ReadFile(slot, head, kDriverHeaderSize, &read);
    if (hr != kDriverReady) {
        // ReadFile has already closed the file on most of its failures; testing mOpen keeps it
        // from being closed twice.
        if (slot->mOpen) NANDSafeClose(&slot->mNand), slot->mOpen = 0;
        *out = nullptr;
        return hr;
    }
    slot->mTotalLength = Get32(head);
    slot->mContentSize = Get32(head + 4);
    // A header that disagrees with the file it heads (another writer's, or
    // damaged) makes the file damaged, not a source of lengths to trust.
    if (u64(slot->mContentSize) + kDriverHeaderSize != slot->mTotalLength || slot->mTotalLength > slot->mLength) {
        ReportDamaged(slot->mName, slot->mTotalLength > slot->mLength ? "cut short of the length its header gives"
                                                                     : "its header's lengths disagree");
        NANDSafeClose(&slot->mNand);
        slot->mOpen = 0;
        *out = nullptr;
        return kDriverBroken;
    }
    return kDriverReady;
}

// Writes the whole buffer at mSectorPos, padding included, and leaves the position alone; moving
// on to the next sector is WriteFile's task.
DriverResult REVDriver::WriteSector(REVFileDescriptor& d) {
    if (NANDSeek(&d.mNand, d.mSectorPos, kNandSeekSet) != d.mSectorPos) return kDriverFatal;
    const s32 r = NANDWrite(&d.mNand, mBuffer, mSectorSize);
    if (r != s32(mSectorSize)) return ShortWrite(r);
    return kDriverReady;
}

// Fills the sector buffer and sends it out whenever it is full. A length beyond the room left is
// cut without an error, so the caller has to compare written with what it asked for.
DriverResult REVDriver::WriteFile(OpenFileDescriptor handle, const void* source, u32 length, int* written) {
    REVFileDescriptor* d = Slot(handle);
    if (written) *written = 0;
    if (d == nullptr) return kDriverFatal;
    if (source == nullptr && length > 0) {
        // Remembered so that CloseFile drops the file even if the caller ignores this result.
        d->mWriteFailed = kDriverFatal;
        return kDriverFatal;
    }
    if (!(d->mOpenMode & kOpenWrite)) return kDriverNoPermission;
    // The file takes its header and content and nothing past them.
    const u64 at = u64(d->mSectorPos) + u32(d->mBufferPos);
    // For a content size of 100 the total is 108; after the header at is 8 and room is 100.
    const u32 room = at < d->mTotalLength ? u32(d->mTotalLength - at) : 0;
    if (length > room) length = room;
    const u8* p = static_cast<const u8*>(source);
    u32 done = 0;
    while (done < length) {
        const u32 n = std::min<u32>(length - done, mSectorSize - u32(d->mBufferPos));
        std::memcpy(mBuffer + d->mBufferPos, p + done, n);
        d->mDirty = 1;
        d->mBufferPos += s32(n);
        done += n;
        if (u32(d->mBufferPos) == mSectorSize) {
            if (const DriverResult r = WriteSector(*d); r != kDriverReady) {
                d->mWriteFailed = u8(r);
                // Leaves out the chunk whose sector failed, though it was already copied into the
                // buffer, and counts only this call's earlier chunks.
                if (written) *written = int(done - n);
                return r;
            }
            d->mDirty = 0;
            d->mBufferPos = 0;
            d->mSectorPos += s32(mSectorSize);
            // Without this, the unused end of a part-filled last sector would repeat bytes of the
            // sector just written.
            std::memset(mBuffer, 0, mSectorSize);
        }
    }
    if (written) *written = int(done);
    return kDriverReady;
}

// Sends out a part-filled sector without moving the position or emptying the buffer. Bytes written
// afterwards join the same sector, which then goes out again at the same offset.
DriverResult REVDriver::FlushWriteBuffer(OpenFileDescriptor handle) {
    REVFileDescriptor* d = Slot(handle);
    if (d == nullptr) return kDriverFatal;
    DriverResult r = kDriverReady;
    if (d->mBufferPos != 0 && d->mDirty) r = WriteSector(*d);
    d->mDirty = 0;
    return r;
}

// Copies out of the buffered sector and loads the next one when needed. Reaching the stored end,
// or a failed or short sector read, closes the file, so the handle is dead afterwards and
// CloseFile on it answers kDriverFatal. A failed seek leaves it open.
DriverResult REVDriver::ReadFile(OpenFileDescriptor handle, void* destination, u32 length, int* read) {
    REVFileDescriptor* d = Slot(handle);
    if (read) *read = 0;
    if (d == nullptr) return kDriverFatal;
    if (d->mDirty) FlushWriteBuffer(d);
    u8* out = static_cast<u8*>(destination);
    u32 done = 0;
    const auto close = [&] {
        NANDSafeClose(&d->mNand);
        d->mOpen = 0;
    };
    while (done < length) {
        // Loading a sector moves mSectorPos past it, so the buffered sector starts one sector
        // earlier. With sector 0 loaded and 8 bytes used, 16384 - 16384 + 8 gives 8.
        const s64 pos = (d->mReadPending ? s64(d->mSectorPos) : s64(d->mSectorPos) - mSectorSize) + d->mBufferPos;
        // The limit is the stored length, not the header's total, so padding can be read as well.
        // A read ending exactly at the limit succeeds; the next one gets kDriverLimit.
        if (pos < 0 || pos >= s64(d->mLength)) {
            if (read) *read = int(done);
            close();
            return kDriverLimit;
        }
        if (d->mReadPending) {
            if (NANDSeek(&d->mNand, d->mSectorPos, kNandSeekSet) != d->mSectorPos) {
                if (read) *read = int(done);
                return kDriverFatal;
            }
            const s32 r = NANDRead(&d->mNand, mBuffer, mSectorSize);
            if (r != s32(mSectorSize)) {
                if (read) *read = int(done);
                if (r >= 0) ReportDamaged(d->mName, "a sector cut short");
                close();
                return r >= 0 ? kDriverBroken : ShortRead(r); // a cut sector reads as damage
            }
            d->mReadPending = 0;
            d->mSectorPos += s32(mSectorSize);
        }
        const u32 n = std::min<u32>(length - done, mSectorSize - u32(d->mBufferPos));
        if (out) std::memcpy(out + done, mBuffer + d->mBufferPos, n);
        done += n;
        d->mBufferPos += s32(n);
        // The next sector is only marked as wanted, so a read that ends on a sector's edge does
        // not touch the device again.
        if (u32(d->mBufferPos) == mSectorSize) {
            d->mReadPending = 1;
            d->mBufferPos = 0;
        }
    }
    if (read) *read = int(done);
    return kDriverReady;
}

// Picks the sector and the offset inside it; the next read loads that sector, even if it is the
// one already buffered. A refused target leaves the position unchanged.
DriverResult REVDriver::Seek(OpenFileDescriptor handle, s32 offset, SeekFrom from) {
    REVFileDescriptor* d = Slot(handle);
    if (d == nullptr) return kDriverFatal;
    if (d->mDirty) FlushWriteBuffer(d);
    const s64 buffered = d->mReadPending ? s64(d->mSectorPos) : s64(d->mSectorPos) - mSectorSize;
    s64 target;
    // Only kSeekStart skips the header. kSeekEnd counts back from the header's total, so a
    // positive offset moves toward the start, and an unknown origin takes offset as a raw file
    // position.
    switch (from) {
    case kSeekStart: target = s64(offset) + kDriverHeaderSize; break;
    case kSeekCurrent: target = buffered + d->mBufferPos + offset; break;
    case kSeekEnd: target = s64(d->mTotalLength) - offset; break;
    default: target = offset; break;
    }
    if (target < 0 || target >= s64(d->mLength)) return kDriverLimit;
    // Content offset 20000 is file position 20008, which splits into sector offset 16384 and
    // buffer position 3624.
    d->mSectorPos = s32(target / mSectorSize * mSectorSize);
    d->mBufferPos = s32(target % mSectorSize);
    d->mReadPending = 1;
    return NANDSeek(&d->mNand, d->mSectorPos, kNandSeekSet) == d->mSectorPos ? kDriverReady : kDriverFatal;
}

DriverResult REVDriver::CloseFile(OpenFileDescriptor handle) {
    REVFileDescriptor* d = Slot(handle);
    if (d == nullptr) return kDriverFatal;
    // A failure kept by WriteFile takes precedence and skips the flush. Its initial 0 equals
    // kDriverReady.
    DriverResult flushed = DriverResult(d->mWriteFailed);
    if ((d->mOpenMode & kOpenWrite) && flushed == kDriverReady) flushed = FlushWriteBuffer(d);
    // A write whose sector failed is dropped: committing it would put a
    // cut file in place of a whole one.
    const s32 r = flushed == kDriverReady ? NANDSafeClose(&d->mNand) : NANDClose(&d->mNand);
    d->mOpen = 0;
    if (flushed != kDriverReady) return flushed;
    return r == kNandOk ? kDriverReady : r == kNandIoError ? kDriverIoError : kDriverFatal;
}

// The size the caller gave when opening, not the one found in the header; GetStoredContentSize
// gives that.
u32 REVDriver::GetOpenFileSize(OpenFileDescriptor handle) const {
    const REVFileDescriptor* d = Slot(handle);
    return d ? d->mFileInfo.mSize : 0;
}

// Taken once at opening, so for a file being written it does not grow with the writes.
u32 REVDriver::GetStoredLength(OpenFileDescriptor handle) const {
    const REVFileDescriptor* d = Slot(handle);
    return d ? d->mLength : 0;
}

u32 REVDriver::GetStoredContentSize(OpenFileDescriptor handle) const {
    const REVFileDescriptor* d = Slot(handle);
    return d ? d->mContentSize : 0;
}

DriverResult REVDriver::DeleteFile(CardID card, const FileInfo* info) {
    if (Channel(card) != kChannelFlash) return kDriverWrongDevice;
    if (info == nullptr || info->mName == nullptr) return kDriverFatal;
    const s32 r = NANDDelete(info->mName);
    // One remaining entry is taken to be the banner. The result returned is that of the requested
    // delete, whatever becomes of the banner.
    u32 left = 0;
    // The save banner never stays alone.
    if (NANDReadDir(nullptr, nullptr, &left) == kNandOk && left == 1) NANDDelete(kBanner);
    switch (r) {
    case kNandOk: return kDriverReady;
    case kNandNoExists: return kDriverNoFile;
    case kNandIoError: return kDriverIoError;
    default: return kDriverFatal;
    }
}

DriverResult REVDriver::SetAttributes(CardID card, const char* name, FileAttribute attribute) {
    if (Channel(card) != kChannelFlash) return kDriverWrongDevice;
    // The status is read first so that writing it back changes the attribute and keeps the other
    // fields.
    NANDStatus status;
    if (NANDGetStatus(name, &status) != kNandOk) return kDriverFatal;
    status.mAttribute = attribute;
    return NANDSetStatus(name, &status) == kNandOk ? kDriverReady : kDriverFatal;
}

// Asks for the count, then allocates and fetches the names, which lie one after another with their
// terminators. The caller has to Free the buffer; it stays null for an empty directory and on
// failure.
DriverResult REVDriver::ReadNames(char*& buffer, u32& count) {
    buffer = nullptr;
    count = 0;
    if (NANDReadDir(nullptr, nullptr, &count) != kNandOk) return kDriverFatal;
    if (count == 0) return kDriverReady;
    buffer = static_cast<char*>(Allocate(count * kNameSlot, "NANDReadDir Buffer"));
    if (buffer == nullptr) return kDriverFatal;
    std::memset(buffer, 0, count * kNameSlot);
    u32 n = count;
    if (NANDReadDir(nullptr, buffer, &n) != kNandOk) {
        Free(buffer);
        buffer = nullptr;
        return kDriverFatal;
    }
    count = n;
    buffer[count * kNameSlot - 1] = '\0';
    return kDriverReady;
}

// Starts an enumeration and delivers its first file. The driver keeps the find pointer for
// FindNext, so the struct has to outlive the enumeration, and starting a new one frees the names
// the old one handed out.
DriverResult REVDriver::FindFirst(CardID card, FindInfoStruct* find) {
    if (Channel(card) != kChannelFlash) return kDriverWrongDevice;
    if (find == nullptr) return kDriverFatal;
    Free(mDirBuffer);
    mDirBuffer = nullptr;
    mFind = find;
    find->Clear();
    find->mCard = card;
    mDirIndex = mDirCount = 0;
    // A directory that cannot be read looks like an empty one: FindNext then answers
    // kDriverNoFile.
    if (ReadNames(mDirBuffer, mDirCount) != kDriverReady) mDirCount = 0;
    mDirCursor = mDirBuffer;
    return FindNext();
}

DriverResult REVDriver::FindNext() {
    while (mFind && mDirIndex < mDirCount) {
        const char* name = mDirCursor;
        // The cursor moves on before the file is opened, so one that cannot be opened is skipped
        // and not tried again.
        mDirCursor += std::strlen(name) + 1;
        ++mDirIndex;
        NANDFileInfo f;
        if (NANDOpen(name, &f, kNandRead) != kNandOk) continue;
        bool delivered = false;
        if (std::strncmp(name, kBanner, 10) != 0) {
            u32 length = 0;
            NANDGetLength(&f, &length);
            mFind->mName = name;
            mFind->mLength = length;
            mFind->mWord1 = mFind->mWord2 = 0;
            delivered = true;
        }
        NANDClose(&f);
        if (delivered) return kDriverReady;
    }
    // The end frees the names, including the last one delivered. The zeroed counts make further
    // calls answer kDriverNoFile again.
    Free(mDirBuffer);
    mDirBuffer = nullptr;
    mDirCursor = nullptr;
    mDirCount = mDirIndex = 0;
    return kDriverNoFile;
}

DriverResult REVDriver::GetFreeCardSpace(CardID card, int* freeBlocks, int* freeFiles) {
    if (Channel(card) != kChannelFlash) return kDriverWrongDevice;
    u32 blocks = 0, inodes = 0;
    if (NANDGetAvailableArea(&blocks, &inodes) != kNandOk) return kDriverFatal;
    if (freeBlocks) *freeBlocks = int(blocks);
    if (freeFiles) *freeFiles = int(inodes);
    return kDriverReady;
}

// The flags start as true and are cleared by the answer's bits. A failed check returns false with
// the flags still true, so they explain a refusal only when the check itself worked.
bool REVDriver::IsSufficientSpace(u32 blocks, u32 inodes, bool* systemBlocksOk, bool* systemInodesOk,
                                  bool* titleBlocksOk, bool* titleInodesOk) {
    if (blocks == 0 && inodes == 0) return true;
    // The array follows the answer's bit order, not the parameters' order: bit 0 is the title's
    // blocks, bit 1 its files, bit 2 the system's blocks, bit 3 its files. An answer of 0x6 clears
    // titleInodesOk and systemBlocksOk.
    bool* flags[4] = {titleBlocksOk, titleInodesOk, systemBlocksOk, systemInodesOk};
    for (bool* f : flags)
        if (f) *f = true;
    u32 answer = 0xFFFFFFFFu;
    if (NANDCheck(blocks, inodes, &answer) != kNandOk) return false;
    if (answer == 0) return true;
    for (int i = 0; i < 4; ++i)
        if ((answer & (1u << i)) && flags[i]) *flags[i] = false;
    return false;
}

// Sums stored lengths, headers and padding included. Unlike FindNext it counts the banner, and its
// own name buffer leaves a running enumeration undisturbed.
DriverResult REVDriver::GetOccupiedSpace(int* bytes, int* files) {
    if (bytes) *bytes = 0;
    if (files) *files = 0;
    u32 count = 0;
    if (NANDReadDir(nullptr, nullptr, &count) != kNandOk) return kDriverFatal;
    if (count == 0) return kDriverNoFile;
    char* names = nullptr;
    if (ReadNames(names, count) != kDriverReady) return kDriverFatal;
    const char* p = names;
    // The step to the next name sits in the loop header so that it also happens when a file cannot
    // be opened.
    for (u32 i = 0; i < count; ++i, p += std::strlen(p) + 1) {
        NANDFileInfo f;
        if (NANDOpen(p, &f, kNandRead) != kNandOk) continue;
        u32 length = 0;
        NANDGetLength(&f, &length);
        if (bytes) *bytes += int(length);
        if (files) *files += 1;
        NANDClose(&f);
    }
    Free(names);
    return kDriverReady;
}

u32 REVDriver::GetFileBlocks(CardID, const FileInfo* info, u32* extra) const {
    if (extra) *extra = 0;
    if (info == nullptr) return 0;
    // Rounds up to whole sectors with the header counted: 16,376 bytes give 32767 / 16384 = 1, and
    // 16,377 give 32768 / 16384 = 2.
    return u32((u64(info->mSize) + kDriverHeaderSize + mSectorSize - 1) / mSectorSize);
}

// Each class adds to the one before it; an unknown class gets no rights at all.
u8 REVDriver::ConvertNANDPermission(REVFilePermission permission) {
    switch (permission) {
    case 0: return kNandOwnerRead | kNandOwnerWrite;
    case 1: return kNandOwnerRead | kNandOwnerWrite | kNandGroupRead | kNandGroupWrite;
    case 2: return kNandOwnerRead | kNandOwnerWrite | kNandGroupRead | kNandGroupWrite | kNandOtherRead | kNandOtherWrite;
    default: return 0;
    }
}

// Codes -1 to -14 map to the driver result of the same number, so -5 becomes kDriverIoError. Apart
// from 0 and -128, the rest become kDriverOther.
DriverResult REVDriver::ConvertCardResult(s32 cardResult) {
    if (cardResult == 0) return kDriverReady;
    if (cardResult >= -14 && cardResult <= -1) return DriverResult(-cardResult);
    return cardResult == -128 ? kDriverFatal : kDriverOther;
}

} // namespace Tovimc
