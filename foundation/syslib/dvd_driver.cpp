// The disc device driver: handles on a free list, and reads split into
// aligned transfers, one in flight at a time, each awaited on a message queue.
#include "foundation/syslib/dvd_driver.h"

#include "foundation/base/bstring.h"
#include "foundation/syslib/file_system_internal.h"
#include "foundation/syslib/mem.h"
#include "foundation/syslib/mutex.h"
#include "platform/os_cache.h"
#include "platform/os_report.h"

#include <new>

// Serves disc files from a fixed array of handle records, whose addresses are the handles given
// out. Open takes a record off the free list and Close puts it back. Read works out the block
// bounds in gCurRead and starts one transfer; it then sleeps on the message queue until the
// completion callback posts, delivers the bytes and lets StartNext choose the next transfer. Init
// must run before the first Open. The read record, bounce buffer and queue are shared by all
// handles, so two reads must never overlap.
RevDvdFileDeviceDriver RevDvd_fdd;

namespace {

constexpr u32 kBlock = 32;
// Rounding by mask works because kBlock is a power of two: 1000 goes down to 992 and up to 1024.
constexpr u32 DownTo32(u32 v) { return v & ~(kBlock - 1); }
constexpr u32 UpTo32(u32 v) { return (v + kBlock - 1) & ~(kBlock - 1); }
// The mask is widened before it is inverted; a 32-bit inverted mask would clear the upper half of
// a 64-bit address.
constexpr uintptr_t DownTo32(uintptr_t v) { return v & ~static_cast<uintptr_t>(kBlock - 1); }
constexpr uintptr_t UpTo32(uintptr_t v) { return (v + kBlock - 1) & ~static_cast<uintptr_t>(kBlock - 1); }

// The one read in progress. Only the disc worker reads, so one record serves.
struct CurRead {
    int mState;
    u8* mDest;        // where the next delivered bytes go
    u32 mPos;         // the file position of the next bytes
    u32 mSize;
    // Fixed for the whole read while mDest advances. For 200 bytes going to 8 past a boundary B:
    // down B, up B+32, end B+208, end down B+192.
    uintptr_t mDestDown, mDestUp, mDestEnd, mDestEndDown;
    u32 mPosDown, mPosUp, mFileEnd, mFileEndDown;
    // Where the start lies in its block, and how many bytes of that block follow it: position 40
    // gives 8 and 24.
    u32 mPosOffset, mPosRemain;
    u32 mTransferLength; // of the transfer in flight
    alignas(32) u8 mBounce[RevDvdFileDeviceDriver::kBounceSize];
};
CurRead gCurRead;

OSMessage sReadMessages[32];
OSMessageQueue ReadFileThreadMsgQ;

DvdFileHandle* sHandles = nullptr; // the array, from the file system's allocator
int sNumHandles = 0;
// Close adds at the head, so the record closed last is the next one handed out.
ToviStd::ListSingle<DvdFileHandle> sFreeHandles;
// Opens for quick file information run on the caller's thread while the
// workers open too: the free list needs its own lock.
ToviSystem::Mutex sHandleMutex;

DvdFileHandle* HandleOf(long handle) { return reinterpret_cast<DvdFileHandle*>(handle); }

bool StartTransfer(DvdFileHandle* h, void* address, u32 length, u32 offset) {
    gCurRead.mTransferLength = length;
    return DVDReadAsyncPrio(&h->mFileInfo, address, static_cast<s32>(length), static_cast<s32>(offset),
                            RevDvdFileDeviceDriver::AyncDVDCallback, RevDvdFileDeviceDriver::kTransferPriority);
}

bool DriveCanRead(s32 status) { return status == kDvdDriveReady || status == kDvdDriveBusy || status == kDvdDrivePausing; }

// Chooses and starts the transfer after bytes were delivered; false when none remains (or it cannot start).
bool StartNext(DvdFileHandle* h) {
    CurRead& r = gCurRead;
    uintptr_t dest = reinterpret_cast<uintptr_t>(r.mDest);
    // Direct transfers need memory and file position to reach a block boundary together. Position
    // 40 into memory 8 past a boundary does: the head block delivers 24 bytes, leaving position 64
    // and an aligned mDest. Had the two offsets differed, mDest would not equal mDestUp here and
    // the rest would be bounced.
    if (dest == r.mDestUp && dest < r.mDestEndDown) {
        r.mState = kDvdReadDirect;
        return StartTransfer(h, r.mDest, static_cast<u32>(r.mDestEndDown - dest), r.mPos);
    }
    if (dest < r.mDestEnd) {
        r.mState = kDvdReadBounce;
        // Rounding up may fetch more than was asked for, which is harmless in the bounce buffer
        // but would overrun the caller's memory. The cap is itself a multiple of 32, so the next
        // piece starts on a block again.
        u32 n = UpTo32(static_cast<u32>(r.mDestEnd - dest));
        if (n > RevDvdFileDeviceDriver::kBouncePiece) n = RevDvdFileDeviceDriver::kBouncePiece;
        return StartTransfer(h, r.mBounce, n, r.mPos);
    }
    r.mState = kDvdReadFinished;
    return false;
}

} // namespace

// Only success or failure is passed on, not the byte count; Read works out the amounts from
// gCurRead.
void RevDvdFileDeviceDriver::AyncDVDCallback(s32 result, DVDFileInfo*) {
    // 1: the transfer arrived; 0: it failed, and the read ends with what it has.
    OSSendMessage(&ReadFileThreadMsgQ, reinterpret_cast<OSMessage>(static_cast<intptr_t>(result >= 0 ? 1 : 0)),
                  OS_MESSAGE_BLOCK);
}

int RevDvdFileDeviceDriver::Init() {
    // The count is kept because Restore must give Free the same byte size that was allocated here.
    sNumHandles = gpFileSysInfo ? static_cast<int>(gpFileSysInfo->mOpts.mNumHandles) : static_cast<int>(gFileSysOpts.mNumHandles);
    int bytes = static_cast<int>(sizeof(DvdFileHandle)) * sNumHandles;
    sHandles = static_cast<DvdFileHandle*>(FileSysInternal::Alloc(bytes, "DVD File Handles"));
    MEM_clear(sHandles, bytes);
    sHandleMutex.Create();
    sFreeHandles.Clear();
    for (int i = 0; i < sNumHandles; ++i) sFreeHandles.AddTail(new (&sHandles[i]) DvdFileHandle());
    OSInitMessageQueue(&ReadFileThreadMsgQ, sReadMessages, 32);
    return 1;
}

// Handles are addresses inside this array, so none may be used after this.
void RevDvdFileDeviceDriver::Restore() {
    FileSysInternal::Free(sHandles, static_cast<int>(sizeof(DvdFileHandle)) * sNumHandles);
    sHandles = nullptr;
    sNumHandles = 0;
    sFreeHandles.Clear();
}

long RevDvdFileDeviceDriver::Open(const char* name, int, long*) {
    if (!name) return -1;
    sHandleMutex.Lock();
    // The record is taken before the name is looked at, so each later failure has to put it back.
    // The lock covers just the list, and the disc calls run outside it.
    DvdFileHandle* h = sFreeHandles.RemoveHead();
    sHandleMutex.Unlock();
    if (!h) return -1;
    char path[kMaxName + 1];
    int len = bStrLen(name);
    bool ok = len <= kMaxName;
    if (!ok) OSReport("dvd: \"%.40s...\" is longer than %d characters; not opened\n", name, kMaxName);
    if (ok) {
        for (int i = 0; i <= len; ++i) path[i] = name[i] == '\\' ? '/' : name[i];
        const char* p = path;
        if (bStrNCmp(p, "dvd:", 4) == 0) p += 4;
        // Drops the leading slash: "dvd:/BIG.BIN" becomes "BIG.BIN". A name without one loses its
        // first letter, and the test keeps an empty name from stepping past its terminator.
        if (*p) ++p;
        s32 entry = DVDConvertPathToEntrynum(p);
        ok = entry >= 0 && DVDFastOpen(entry, &h->mFileInfo);
    }
    if (!ok) {
        sHandleMutex.Lock();
        sFreeHandles.AddHead(h);
        sHandleMutex.Unlock();
        return -1;
    }
    h->mLength = h->mFileInfo.mLength;
    h->mPosition = 0;
    return reinterpret_cast<long>(h);
}

void RevDvdFileDeviceDriver::Close(long handle) {
    DvdFileHandle* h = HandleOf(handle);
    if (!h) return;
    DVDClose(&h->mFileInfo);
    // Clearing wipes the file info and the list link, so it comes after DVDClose and before the
    // record rejoins the list, where another thread may take it at once.
    MEM_clear(h, sizeof(*h));
    sHandleMutex.Lock();
    sFreeHandles.AddHead(h);
    sHandleMutex.Unlock();
}

unsigned long RevDvdFileDeviceDriver::Read(long handle, void* destination, unsigned long size, DeviceDriver*, long) {
    DvdFileHandle* h = HandleOf(handle);
    CurRead& r = gCurRead;
    // Seek may leave the position past the end; the comparison keeps the unsigned subtraction from
    // wrapping.
    u32 available = h->mPosition >= h->mLength ? 0 : h->mLength - h->mPosition;
    if (size > available) size = available;
    if (size == 0) {
        r.mState = kDvdReadFinished;
        return 0;
    }
    r.mDest = static_cast<u8*>(destination);
    r.mPos = h->mPosition;
    r.mSize = static_cast<u32>(size);
    uintptr_t dest = reinterpret_cast<uintptr_t>(destination);
    r.mDestDown = DownTo32(dest);
    r.mDestUp = UpTo32(dest);
    r.mDestEnd = dest + r.mSize;
    r.mDestEndDown = DownTo32(r.mDestEnd);
    r.mPosDown = DownTo32(r.mPos);
    r.mPosUp = UpTo32(r.mPos);
    r.mFileEnd = r.mPos + r.mSize;
    r.mFileEndDown = DownTo32(r.mFileEnd);
    r.mPosOffset = r.mPos - r.mPosDown;
    r.mPosRemain = kBlock - r.mPosOffset;

    bool started;
    if (r.mSize < kBlock) {
        r.mState = kDvdReadShort;
        // Covers each block the bytes touch, at most two: 10 bytes at 90 end at 100, so 64 bytes
        // are read from 64 and the wanted ones start 26 into the bounce buffer.
        started = StartTransfer(h, r.mBounce, UpTo32(r.mFileEnd) - r.mPosDown, r.mPosDown);
    } else if (r.mPosOffset != 0) {
        r.mState = kDvdReadHeadBlock;
        started = StartTransfer(h, r.mBounce, kBlock, r.mPosDown);
    } else if (dest % kBlock == 0 && dest < r.mDestEndDown) {
        r.mState = kDvdReadDirect;
        started = StartTransfer(h, r.mDest, static_cast<u32>(r.mDestEndDown - dest), r.mPos);
    } else {
        r.mState = kDvdReadBounce;
        u32 n = UpTo32(static_cast<u32>(r.mDestEnd - dest));
        started = StartTransfer(h, r.mBounce, n < kBouncePiece ? n : kBouncePiece, r.mPos);
    }

    u32 delivered = 0;
    while (started) {
        OSMessage message;
        OSReceiveMessage(&ReadFileThreadMsgQ, &message, OS_MESSAGE_BLOCK);
        // A failed transfer adds nothing to the count, so the caller gets a short count and the
        // position stops after the last good byte.
        if (reinterpret_cast<intptr_t>(message) != 1) {
            OSReport("dvd: a transfer of %u bytes at %u failed; the read ends after %u bytes\n", r.mTransferLength, r.mPos,
                     delivered);
            break;
        }
        u32 n = 0;
        switch (r.mState) {
        case kDvdReadShort:
            MEM_copy(r.mDest, r.mBounce + r.mPosOffset, static_cast<int>(r.mSize));
            delivered = r.mSize;
            r.mState = kDvdReadFinished;
            started = false;
            continue;
        case kDvdReadHeadBlock:
            n = r.mPosRemain;
            MEM_copy(r.mDest, r.mBounce + r.mPosOffset, static_cast<int>(n));
            break;
        case kDvdReadDirect:
            n = r.mTransferLength;
            // The drive writes memory behind the CPU cache, so stale lines must go before the
            // caller looks. The range is whole blocks, so no neighbouring data shares a dropped
            // line.
            DCInvalidateRange(r.mDest, n);
            break;
        case kDvdReadBounce:
            // Counts wanted bytes, not the rounded transfer: with 8 left, 32 were fetched and 8
            // are copied.
            n = static_cast<u32>(r.mDestEnd - reinterpret_cast<uintptr_t>(r.mDest));
            if (n > kBouncePiece) n = kBouncePiece;
            MEM_copy(r.mDest, r.mBounce, static_cast<int>(n));
            break;
        default:
            started = false;
            continue;
        }
        // Memory and file position move together, which keeps their relative alignment for
        // StartNext.
        r.mDest += n;
        r.mPos += n;
        delivered += n;
        started = StartNext(h);
    }
    // Failed reads wait here too: the call does not return until the drive reports a status that
    // can read, checked again after each yield.
    r.mState = kDvdReadFinished;
    while (!DriveCanRead(DVDGetDriveStatus())) THREAD_yield(100);
    h->mPosition += delivered;
    return delivered;
}

s64 RevDvdFileDeviceDriver::Seek(long handle, s64 offset, int whence, DeviceDriver*, long) {
    DvdFileHandle* h = HandleOf(handle);
    switch (whence) {
    case 0: h->mPosition = static_cast<u32>(offset); break;
    case 1: h->mPosition = static_cast<u32>(h->mPosition + offset); break;
    // The offset counts back from the end: 10 in a file of 1000 gives 990. No whence is checked
    // against the length; Read clips instead.
    case 2: h->mPosition = static_cast<u32>(h->mLength - offset); break;
    default: break;
    }
    return h->mPosition;
}

s64 RevDvdFileDeviceDriver::Getsize(long handle) { return HandleOf(handle)->mLength; }
