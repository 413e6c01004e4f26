// Module banks from files: a main-thread server client that opens the file,
// reads the header, asks for a place for the whole bank, reads it there in
// chunks, closes the file and adds the bank as from memory. Refusals name the
// file and the offset in it.
#include "foundation/files/bfile.h"
#include "foundation/syslib/file_system.h"
#include "platform/os_report.h"
#include "sndlib/aems/module_bank_internal.h"
#include "sndlib/csis/csis_format.h"
#include "sndlib/system/snd_system.h"

#include <cstdio>
#include <cstring>
#include <new>

using namespace AemsDef;

namespace {

constexpr int kModuleLoadPriority = 100;
constexpr u32 kReadChunk = 0x10000;
constexpr u32 kMaxBankSize = 0x7FFFFFFF;

enum Stage : u8 { kOpening, kHeader, kBody, kClosing };

struct ModuleLoad {
    Stage mStage;
    bool mFailed;
    int mOp;      // the open, read or close in flight; 0 while one waits to be issued
    FILESYSHANDLE* mFile;
    int mFileOffset;
    int mHandle;  // the bank's handle, given out at the start
    int mValue;
    SNDAEMSFILEPLACEFN mPlace;
    u8* mDest;    // the place; null until the header is read
    u32 mTotal, mRead, mWant;
    u8 mHeader[sizeof(ModuleBank)];
};
static_assert(sizeof(ModuleLoad) <= kModuleLoadWorkSize);

struct LoadState {
    ModuleLoad* mLoad = nullptr;
    int mError = 1;
    char mFile[128] = {};
    char mName[64] = {};
    DataFault mFault;
} sLoad;

void ModuleLoadService();

void Refuse(ModuleLoad* l, u64 offset, const char* text) {
    sLoad.mFault.Set(u64(l->mFileOffset) + offset, "%s", text);
    OSReport("module bank %s @0x%llX: %s\n", sLoad.mFile, static_cast<unsigned long long>(sLoad.mFault.mOffset), text);
}

void FailModuleLoad(ModuleLoad* l, int error) {
    l->mFailed = true;
    sLoad.mError = error;
}

void End() {
    SNDSYS_entercritical();
    iSNDserverremoveclient(ModuleLoadService);
    SNDSYS_leavecritical();
    sLoad.mLoad = nullptr;
}

bool IssueRead(ModuleLoad* l, void* to, u32 at, u32 size) {
    l->mWant = size;
    l->mOp = FILESYS_read(l->mFile, l->mFileOffset + int(at), to, int(size), kModuleLoadPriority, nullptr);
    return l->mOp != 0; // no operation record free: issued again at the next service
}

void NextChunk(ModuleLoad* l) {
    u32 left = l->mTotal - l->mRead;
    IssueRead(l, l->mDest + l->mRead, l->mRead, left < kReadChunk ? left : kReadChunk);
}

void StartClose(ModuleLoad* l) {
    l->mStage = kClosing;
    l->mOp = l->mFile ? FILESYS_close(l->mFile, kModuleLoadPriority, nullptr) : 0;
}

// The header read: the size it gives, a place for it, and the first chunk.
void HeaderRead(ModuleLoad* l, int bytes) {
    if (bytes < int(sizeof(ModuleBank))) {
        char text[96];
        std::snprintf(text, sizeof text, "file ends %d bytes into the 92-byte module bank header", bytes < 0 ? 0 : bytes);
        Refuse(l, 0, text);
        return FailModuleLoad(l, kSndErrArg);
    }
    u32 total = CsisBe(l->mHeader + offsetof(ModuleBank, mTotalSize), 4);
    if (total < sizeof(ModuleBank) || total > kMaxBankSize - u32(l->mFileOffset)) {
        char text[96];
        std::snprintf(text, sizeof text, "total size %u is no module bank's", total);
        Refuse(l, offsetof(ModuleBank, mTotalSize), text);
        return FailModuleLoad(l, kSndErrArg);
    }
    l->mDest = static_cast<u8*>(l->mPlace ? l->mPlace(int(total)) : nullptr);
    if (!l->mDest) return FailModuleLoad(l, kSndErrMemory);
    std::memcpy(l->mDest, l->mHeader, sizeof(ModuleBank));
    l->mTotal = total;
    l->mRead = sizeof(ModuleBank);
    l->mStage = kBody;
    if (l->mRead < l->mTotal) NextChunk(l);
}

void Finish(ModuleLoad* l) {
    if (!l->mFailed) {
        DataFault fault;
        int r = SNDAEMSI_addwithhandle(reinterpret_cast<ModuleBank*>(l->mDest), l->mTotal, sLoad.mName, l->mValue,
                                       nullptr, &fault, l->mHandle);
        if (r < 0) {
            if (fault.Failed()) Refuse(l, fault.mOffset, fault.mText);
            sLoad.mError = r;
        } else {
            sLoad.mError = 1;
        }
    }
    End();
}

void ModuleLoadService() {
    ModuleLoad* l = sLoad.mLoad;
    if (!l) return;
    if (!l->mOp) { // an operation waits to be issued
        if (l->mStage == kClosing) {
            if (l->mFile) return StartClose(l);
            return Finish(l);
        }
        if (l->mFailed) return StartClose(l);
        if (l->mStage == kHeader) IssueRead(l, l->mHeader, 0, sizeof(ModuleBank));
        else if (l->mStage == kBody) NextChunk(l);
        return;
    }
    if (FILESYS_opstatus(l->mOp) == kFileOpPending) return;
    int status = FILESYS_opstatus(l->mOp);
    s64 result = FILESYS_completeop64(l->mOp);
    l->mOp = 0;
    switch (l->mStage) {
    case kOpening:
        l->mFile = reinterpret_cast<FILESYSHANDLE*>(result);
        if (!l->mFile) {
            FailModuleLoad(l, kSndErrAsyncFailed);
            return Finish(l);
        }
        l->mStage = kHeader;
        IssueRead(l, l->mHeader, 0, sizeof(ModuleBank));
        return;
    case kHeader:
        if (status != kFileOpDone) FailModuleLoad(l, kSndErrAsyncFailed);
        else HeaderRead(l, int(result));
        break;
    case kBody:
        if (status != kFileOpDone || result < 0) {
            FailModuleLoad(l, kSndErrAsyncFailed);
        } else if (u64(result) < l->mWant) {
            char text[96];
            std::snprintf(text, sizeof text, "file ends inside the module bank's %u bytes", l->mTotal);
            Refuse(l, l->mRead + u64(result), text);
            FailModuleLoad(l, kSndErrArg);
        } else {
            l->mRead += l->mWant;
            if (l->mRead < l->mTotal) return NextChunk(l);
        }
        break;
    case kClosing:
        l->mFile = nullptr;
        return Finish(l);
    }
    if (l->mFailed || l->mRead >= l->mTotal) StartClose(l);
}

} // namespace

int SNDAEMS_asyncloadmodulebank(const char* file, int offset, void* work, int worksize, SNDAEMSFILEPLACEFN place,
                                const char* name, int value) {
    if (!sndgs.mEnabled) return kSndErrNotInit;
    if (sLoad.mLoad) return kSndErrBusy;
    if (!file || !work || offset < 0 || worksize < kModuleLoadWorkSize || !place) return kSndErrArg;
    const char* fault = nullptr;
    std::snprintf(sLoad.mFile, sizeof sLoad.mFile, "%s", file);
    sLoad.mFault = DataFault{};
    if (!bFileNameIsSafe(file, &fault)) {
        OSReport("module bank %s: refused: %s\n", file, fault);
        return kSndErrArg;
    }
    if (sndgs.mNumServerClients >= kSndClientSlots) return kSndErrQueueFull;
    auto* l = new (work) ModuleLoad{};
    l->mFileOffset = offset;
    l->mValue = value;
    l->mPlace = place;
    std::snprintf(sLoad.mName, sizeof sLoad.mName, "%s", name ? name : "");
    l->mOp = FILESYS_open(file, kFileModeRead, kModuleLoadPriority, nullptr);
    if (!l->mOp) {
        sLoad.mError = kSndErrAsyncFailed;
        return kSndErrAsyncFailed;
    }
    l->mStage = kOpening;
    l->mHandle = SNDAEMSI_nexthandle();
    sLoad.mLoad = l;
    sLoad.mError = 0;
    SNDSYS_entercritical();
    iSNDserveraddclient(ModuleLoadService); // room was checked above
    SNDSYS_leavecritical();
    return l->mHandle;
}

int SNDAEMS_asyncloadmodulebankdone() { return sLoad.mLoad ? 0 : sLoad.mError; }

const DataFault* SNDAEMS_asyncloadfault() { return sLoad.mFault.Failed() ? &sLoad.mFault : nullptr; }

void SNDAEMSI_resetloadfortests() { sLoad = LoadState{}; }

namespace {
SNDAEMSFILEPLACEFN sMemPlace = nullptr;
void* PlaceFromImage(ModuleBank*, int size, int) { return sMemPlace ? sMemPlace(size) : nullptr; }
} // namespace

// From memory the load is over before the call returns: the module part and
// the embedded banks' headers are copied to the place, the embedded banks
// registered where they lie in the image.
int SNDAEMS_asyncloadmodulebankmem(ModuleBank* image, u32 size, SNDAEMSFILEPLACEFN place, const char* name, int value,
                                   DataFault* fault) {
    if (!image || !place) return kSndErrArg;
    sMemPlace = place;
    int r = SNDAEMSI_addwithhandle(image, size, name, value, PlaceFromImage, fault, SNDAEMSI_nexthandle());
    sMemPlace = nullptr;
    return r;
}

int SNDAEMS_asyncloadmodulebankmemdone() { return 1; }
