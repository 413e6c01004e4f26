// Loading a bank from a file: the open and the first chunk are served on the
// main thread (a server client); once the size is known the 100 Hz reader
// keeps four chunk reads in flight and copies each chunk once into place.
#include "foundation/files/bfile.h"
#include "foundation/syslib/file_system.h"
#include "platform/os_report.h"
#include "sndlib/bank/bank_internal.h"
#include "sndlib/bank/snd_bank.h"
#include "sndlib/system/snd_system.h"

#include <cstdio>
#include <cstring>

namespace {

enum BufferState : int { kBufFree = 0, kBufReading = 1, kBufFilled = 2 };

struct LoadBuffer {
    int mOp;
    int mState;
    u8* mData;
    int mBytes; // what the read delivered
};

// Lives at the start of the caller's work buffer.
struct SNDBANKLOAD {
    u8 mAbort, mOpened, mRegistered, mOn100Hz;
    void* (*mAlloc)(int size);
    int mFileOffset;
    int mOpenOp, mCloseOp;
    FILESYSHANDLE* mHandle;
    u8* mDest;
    u32 mTotal;     // 0 while the size is unknown
    u32 mRemaining; // bytes not yet copied
    int mChunk;
    u16 mIssued, mCompleted, mTransferred, mConsumed;
    int mSlot;
    LoadBuffer mBuffers[4];
};
// The buffers begin at work + 244, rounded down to 64: the record must end before.
static_assert(sizeof(SNDBANKLOAD) <= 244 - 63);

constexpr int kBufferStart = 244;
constexpr int kMaxChunk = 0x6000;
constexpr int kNameSize = 128;

struct SNDBANKSTATE {
    SNDBANKLOAD* mLoad;
    int mPriority;
    int mError; // 1 after a success
    char mName[kNameSize];
    SNDBANKFAULT mFault;
    bool mHasFault;
} sndbas = {nullptr, kBankLoadPriority, 1, {}, {}, false};

void Service();

void Fail(SNDBANKLOAD* l, int err) {
    if (sndbas.mError == 0 || sndbas.mError == 1) sndbas.mError = err;
    l->mAbort = 1;
}

bool ReadsOutstanding(const SNDBANKLOAD* l) {
    for (const LoadBuffer& b : l->mBuffers)
        if (b.mState == kBufReading) return true;
    return false;
}

void CompleteReads(SNDBANKLOAD* l) {
    for (LoadBuffer& b : l->mBuffers) {
        if (b.mState != kBufReading || FILESYS_opstatus(b.mOp) == kFileOpPending) continue;
        int status = FILESYS_opstatus(b.mOp);
        int bytes = FILESYS_completeop(b.mOp);
        ++l->mCompleted;
        // A failed read would leave a hole in the bank: the load stops.
        if (status != kFileOpDone || bytes < 0) {
            b.mState = kBufFree;
            Fail(l, kSndErrAsyncFailed);
            continue;
        }
        b.mBytes = bytes;
        b.mState = kBufFilled;
    }
}

void IssueReads(SNDBANKLOAD* l) {
    while (!l->mAbort) {
        int outstanding = l->mIssued - l->mCompleted;
        LoadBuffer& b = l->mBuffers[l->mIssued % 4];
        if (outstanding >= 4 || b.mState != kBufFree) return;
        u32 at = static_cast<u32>(l->mIssued) * static_cast<u32>(l->mChunk);
        int size = l->mChunk;
        if (l->mTotal) {
            if (at >= l->mTotal) return;
            if (l->mTotal - at < static_cast<u32>(size)) size = static_cast<int>(l->mTotal - at);
        }
        int op = FILESYS_read(l->mHandle, l->mFileOffset + static_cast<int>(at), b.mData, size, sndbas.mPriority,
                              nullptr);
        if (op == 0) return; // no operation record free: try again at the next service
        b = {op, kBufReading, b.mData, 0};
        ++l->mIssued;
    }
}

// Copies arrived chunks in order; a chunk shorter than it should be means the file ends early.
void CopyChunks(SNDBANKLOAD* l) {
    while (!l->mAbort && l->mRemaining > 0) {
        LoadBuffer& b = l->mBuffers[l->mConsumed % 4];
        if (b.mState != kBufFilled) return;
        u32 at = static_cast<u32>(l->mConsumed) * static_cast<u32>(l->mChunk);
        u32 want = l->mRemaining < static_cast<u32>(l->mChunk) ? l->mRemaining : static_cast<u32>(l->mChunk);
        if (static_cast<u32>(b.mBytes) < want) {
            snprintf(sndbas.mFault.mText, sizeof(sndbas.mFault.mText), "file ends before the bank's %u bytes",
                     static_cast<unsigned>(l->mTotal));
            sndbas.mFault.mOffset = at + static_cast<u32>(b.mBytes);
            sndbas.mHasFault = true;
            Fail(l, kSndErrAsyncFailed);
            return;
        }
        std::memcpy(l->mDest + at, b.mData, want);
        l->mRemaining -= want;
        b.mState = kBufFree;
        ++l->mConsumed;
        ++l->mTransferred;
    }
}

// The first chunk holds the header: the bank's size, then its memory.
void SizeKnown(SNDBANKLOAD* l) {
    LoadBuffer& first = l->mBuffers[0];
    if (first.mBytes < static_cast<int>(sizeof(BANKVER5))) {
        snprintf(sndbas.mFault.mText, sizeof(sndbas.mFault.mText), "file of %d bytes is shorter than a bank header",
                 first.mBytes);
        sndbas.mFault.mOffset = 0;
        sndbas.mHasFault = true;
        Fail(l, kSndErrAsyncFailed);
        return;
    }
    const BANKVER5* h = reinterpret_cast<const BANKVER5*>(first.mData);
    u64 total = static_cast<u64>(BankHeaderSize(h)) + BankAppendedSize(h);
    if (total < sizeof(BANKVER5) || total > 0x7FFFFFFF) {
        snprintf(sndbas.mFault.mText, sizeof(sndbas.mFault.mText), "bank size %llu is not usable",
                 static_cast<unsigned long long>(total));
        sndbas.mFault.mOffset = 8;
        sndbas.mHasFault = true;
        Fail(l, kSndErrAsyncFailed);
        return;
    }
    l->mDest = static_cast<u8*>(l->mAlloc ? l->mAlloc(static_cast<int>(total)) : nullptr);
    if (!l->mDest) {
        Fail(l, kSndErrMemory);
        return;
    }
    l->mTotal = l->mRemaining = static_cast<u32>(total);
    // Joins the 100 Hz list before leaving the server list, so that a full
    // table leaves the load served (and aborting) where it is.
    if (SNDSYS_add100hzclient(Service) != 0) {
        Fail(l, kSndErrQueueFull);
        return;
    }
    l->mOn100Hz = 1;
    SNDSYS_entercritical();
    iSNDserverremoveclient(Service);
    l->mRegistered = 0;
    SNDSYS_leavecritical();
}

void Report(const char* what) {
    OSReport("sound bank %s: %s @0x%X: %s\n", sndbas.mName, what, static_cast<unsigned>(sndbas.mFault.mOffset),
             sndbas.mFault.mText);
}

void EndLoad(SNDBANKLOAD* l) {
    if (l->mRegistered) {
        SNDSYS_entercritical();
        iSNDserverremoveclient(Service);
        SNDSYS_leavecritical();
    }
    if (l->mOn100Hz) SNDSYS_remove100hzclient(Service);
    sndbas.mLoad = nullptr;
}

// Abort: wait for the reads, close what was opened, free the slot.
void StepAbort(SNDBANKLOAD* l) {
    if (l->mOpenOp) {
        if (FILESYS_opstatus(l->mOpenOp) == kFileOpPending) return;
        l->mHandle = reinterpret_cast<FILESYSHANDLE*>(FILESYS_completeop64(l->mOpenOp));
        l->mOpenOp = 0;
    }
    CompleteReads(l);
    if (ReadsOutstanding(l)) return;
    if (l->mHandle && !l->mCloseOp) {
        l->mCloseOp = FILESYS_close(l->mHandle, sndbas.mPriority, nullptr);
        if (!l->mCloseOp) return;
    }
    if (l->mCloseOp) {
        if (FILESYS_opstatus(l->mCloseOp) == kFileOpPending) return;
        FILESYS_completeop(l->mCloseOp);
    }
    if (sndbas.mHasFault) Report("refused");
    SNDBANKI_freeslot(l->mSlot);
    EndLoad(l);
}

void Service() {
    SNDBANKLOAD* l = sndbas.mLoad;
    if (!l) return;
    if (l->mAbort) return StepAbort(l);
    if (!l->mOpened) {
        int status = FILESYS_opstatus(l->mOpenOp);
        if (status == kFileOpPending) return;
        l->mHandle = reinterpret_cast<FILESYSHANDLE*>(FILESYS_completeop64(l->mOpenOp));
        l->mOpenOp = 0;
        if (!l->mHandle) {
            Fail(l, kSndErrAsyncFailed);
            return StepAbort(l);
        }
        l->mOpened = 1;
    }
    CompleteReads(l);
    if (!l->mAbort && !l->mTotal && l->mBuffers[0].mState == kBufFilled) SizeKnown(l);
    if (!l->mAbort && l->mTotal) CopyChunks(l);
    if (l->mAbort) return StepAbort(l);
    if (l->mRemaining > 0 || !l->mTotal) {
        IssueReads(l);
        return;
    }
    // Everything is in place: wait for stray reads (none by now), close, check, register.
    if (ReadsOutstanding(l)) return;
    if (!l->mCloseOp) {
        l->mCloseOp = FILESYS_close(l->mHandle, sndbas.mPriority, nullptr);
        if (!l->mCloseOp) return;
    }
    if (FILESYS_opstatus(l->mCloseOp) == kFileOpPending) return;
    FILESYS_completeop(l->mCloseOp);
    l->mCloseOp = 0;
    l->mHandle = nullptr;
    if (!SNDBANK_check(l->mDest, l->mTotal, &sndbas.mFault)) {
        sndbas.mHasFault = true;
        sndbas.mError = kSndErrAsyncFailed;
        Report("refused");
        SNDBANKI_freeslot(l->mSlot);
        EndLoad(l);
        return;
    }
    SNDBANKI_fillslot(l->mSlot, reinterpret_cast<BANKVER5*>(l->mDest));
    sndbas.mError = 1;
    EndLoad(l);
}

} // namespace

int SNDBANK_asyncload(const char* file, int offset, void* work, int worksize, void* (*alloc)(int size)) {
    if (!sndgs.mEnabled) return kSndErrNotInit;
    // One load at a time: a second one would overwrite the running load's record.
    if (sndbas.mLoad) return kSndErrBusy;
    if (!file || !work || offset < 0 || worksize < kBankLoadOverhead) return kSndErrArg;
    int chunk = (worksize - kBankLoadOverhead) / 4;
    if (chunk > kMaxChunk) chunk = kMaxChunk;
    chunk &= ~63;
    if (chunk < 64) return kSndErrArg;
    const char* fault = nullptr;
    snprintf(sndbas.mName, sizeof(sndbas.mName), "%s", file);
    sndbas.mHasFault = false;
    if (!bFileNameIsSafe(file, &fault)) {
        OSReport("sound bank %s: refused: %s\n", file, fault);
        return kSndErrArg;
    }
    // The service must be able to run, or an open in flight could never be collected.
    if (sndgs.mNumServerClients >= kSndClientSlots || sndgs.mNum100HzClients >= kSndClientSlots)
        return kSndErrQueueFull;
    int slot = SNDBANKI_reserveslot();
    if (slot < 0) return slot;
    auto* l = static_cast<SNDBANKLOAD*>(work);
    std::memset(l, 0, sizeof(*l));
    l->mAlloc = alloc;
    l->mFileOffset = offset;
    l->mChunk = chunk;
    l->mSlot = slot;
    u8* base = static_cast<u8*>(work);
    for (int i = 0; i < 4; ++i) {
        uintptr_t at = reinterpret_cast<uintptr_t>(base + kBufferStart + i * (chunk + 64)) & ~uintptr_t(63);
        l->mBuffers[i].mData = reinterpret_cast<u8*>(at);
    }
    l->mOpenOp = FILESYS_open(file, kFileModeRead, sndbas.mPriority, nullptr);
    if (!l->mOpenOp) {
        SNDBANKI_freeslot(slot);
        sndbas.mError = kSndErrAsyncFailed;
        return kSndErrAsyncFailed;
    }
    sndbas.mLoad = l;
    sndbas.mError = 0;
    SNDSYS_entercritical();
    iSNDserveraddclient(Service); // room was checked above
    SNDSYS_leavecritical();
    l->mRegistered = 1;
    Service();
    return slot;
}

int SNDBANK_asyncdone() { return sndbas.mLoad ? 0 : sndbas.mError; }

const SNDBANKFAULT* SNDBANK_asyncfault() { return sndbas.mHasFault ? &sndbas.mFault : nullptr; }

void SNDBANKI_resetfortests() {
    sndbas.mLoad = nullptr;
    sndbas.mError = 1;
    sndbas.mHasFault = false;
    SNDBANKI_resetkeys();
}
