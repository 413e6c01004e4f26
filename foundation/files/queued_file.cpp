// The queued-file loader: requests, the start of reads in priority order,
// bundles of neighbouring requests, completion through the input log, and
// the decoding of compressed requests when their bytes arrive.
#include "foundation/files/queued_file.h"

#include "foundation/base/bstring.h"
#include "foundation/base/shared_string_pool.h"
#include "foundation/codec/compressed_block.h"
#include "foundation/files/bfile.h"
#include "foundation/joylog/joylog.h"
#include "foundation/memory/heap.h"
#include "foundation/memory/slot_pool.h"
#include "foundation/syslib/mem.h"
#include "platform/os_report.h"

// Carries each queued request from Enqueue to its callback. A request waits in
// WaitingQueuedFileList until StartQueuedFileReading sorts the list, merges leading neighbours
// into a bundle and moves the head to ReadingQueuedFileList. The device's completion only sets a
// status or, for compressed bytes, fills the decompression ring; CheckQueuedFileCallbacks then
// settles the head of the reading list and frees it. A bundle travels as one ordinary request
// whose callback serves the members. During capture and replay the input log is used in call
// order, so the sequence of logged values must not hang on timing.
int QueuedFileDefaultPriority = 5;
bList WaitingQueuedFileList;
bList ReadingQueuedFileList;
int QueuedFileNumReadsInProgress = 0;
char LastQueuedFilename[kLastQueuedFilenameSize] = "";
int QueuedFileMinPriority = 0;
int QueuedFileMinPriorityTimeoutCounter = 0;
int EnableQueuedFileBundle = 1;
int QueuedFileJoylogEnabled = 1;
static int sCarLoaderPool = -1;
// A ring whose two counters only grow between resets; the slot is the counter mod 32. With bottom
// 30 and top 33 the waiting entries are slots 30, 31 and 0.
QueuedFile* QueuedFile::DecompressionTable[32];
int QueuedFile::DecompressionTableBot = 0;
int QueuedFile::DecompressionTableTop = 0;

namespace {

constexpr int kQueuedSlotCount = 250;
constexpr int kQueuedSlotSize = static_cast<int>(sizeof(QueuedFile) > sizeof(QueuedFileBundle) ? sizeof(QueuedFile)
                                                                                          : sizeof(QueuedFileBundle));
constexpr int kRingSize = 32;
constexpr int kIdleServicesBeforeReset = 10;
constexpr int kNameTextSize = 256; // a queued file's name as the input log records it

SlotPool* sPool = nullptr; // "QueuedFileSlotPool"

QueuedFile* Waiting(bNode* n) { return static_cast<QueuedFile*>(n); }
QueuedFile* FirstWaiting() {
    return WaitingQueuedFileList.IsEmpty() ? nullptr : Waiting(WaitingQueuedFileList.GetHead());
}

int InRingCount() { return QueuedFile::DecompressionTableTop - QueuedFile::DecompressionTableBot; }

bool Logging() { return QueuedFileJoylogEnabled && (Joylog::IsCapturing() || Joylog::IsReplaying()); }

void DeleteRequest(QueuedFile* q) {
    bFreeSharedString(q->mName);
    if (q->mCompressedData) bFree(q->mCompressedData);
    delete q;
}

// Decodes a compressed request's block into its buffer: arrived, or failed with a report.
void Decompress(QueuedFile* q) {
    LZHeader* header = reinterpret_cast<LZHeader*>(q->mCompressedData);
    if (q->mSize >= static_cast<int>(sizeof(LZHeader))) LZByteSwapHeader(header);
    LZStatus s = LZDecompressChecked(q->mCompressedData, static_cast<unsigned>(q->mSize), static_cast<u8*>(q->mBuffer),
                                     static_cast<unsigned>(q->mParams.mUncompressedSize));
    // Decoding without a fault is not enough: fewer bytes than promised would leave old contents
    // at the buffer's end and still count as arrived.
    if (s.Ok() && s.mSize == static_cast<unsigned>(q->mParams.mUncompressedSize)) {
        q->mStatus = QUEUED_FILE_ARRIVED;
    } else {
        OSReport("%s @0x%X: compressed block of %d bytes: %s\n", q->mName, static_cast<unsigned>(q->mOffset + s.mFault.mOffset),
                 q->mSize, s.Ok() ? "decodes to fewer bytes than the request's uncompressed size" : s.mFault.mText);
        q->mStatus = QUEUED_FILE_FAILED;
    }
    bFree(q->mCompressedData);
    q->mCompressedData = nullptr;
}

// Drains the ring in arrival order. Until its turn here a request keeps the status
// QUEUED_FILE_READING, so the completion check cannot take it for finished.
void DecompressArrived() {
    while (QueuedFile::DecompressionTableBot != QueuedFile::DecompressionTableTop) {
        QueuedFile* q = QueuedFile::DecompressionTable[QueuedFile::DecompressionTableBot % kRingSize];
        ++QueuedFile::DecompressionTableBot;
        Decompress(q);
    }
}

void ServiceAndDecompress() {
    bServiceFileSystem();
    DecompressArrived();
}

// The callback runs before the request is freed because Extra() may hand it the request itself;
// that pointer is dead once the callback has returned.
void Complete(QueuedFile* q, int status) {
    if (q->mCallback) q->mCallback(q->mParam, status, q->Extra());
    DeleteRequest(q);
}

// Speech banks: read at once, outside the queue and the input log.
void DirectReadDone(void* p) {
    QueuedFile* carrier = static_cast<QueuedFile*>(p);
    int status = bAsyncReadTransferred() < carrier->mPiece ? 1 : 0; // shorter than asked: not arrived
    if (carrier->mCallback) carrier->mCallback(carrier->mParam, status, carrier->mExtra);
    delete carrier;
}

// The caller's function travels in extra. The status is dropped, so a one-argument callback also
// runs after a failure and cannot tell the difference.
void OneArgumentBridge(void* param, int, void* extra) {
    if (extra) reinterpret_cast<void (*)(void*)>(extra)(param);
}

// Common end of the three public forms. When a direct read cannot be opened or no slot is free,
// the callback runs with status 1 before this returns, so a caller's state must be ready before it
// queues.
void Enqueue(void* buffer, const char* name, int offset, int size, QueuedFileCallback callback, void* param,
             void* extra, bool passExtra, QueuedFileParams* params) {
    InitQueuedFiles();
    QueuedFileParams defaults;
    if (!params) params = &defaults;
    if (!IsQueuedFileJoyloggable(name)) {
        QueuedFile* carrier = new QueuedFile;
        bFile* f = carrier ? bOpen(name, BFILE_OPEN_READ, 0) : nullptr;
        if (!f) {
            delete carrier;
            if (callback) callback(param, 1, passExtra ? extra : nullptr);
            return;
        }
        carrier->mCallback = callback;
        carrier->mParam = param;
        carrier->mExtra = passExtra ? extra : nullptr;
        carrier->mPiece = size;
        bSeek(f, offset, 0);
        bReadAsync(f, buffer, size, DirectReadDone, carrier);
        bClose(f);
        return;
    }
    if (QueuedFileJoylogEnabled && (Joylog::IsCapturing() || Joylog::IsReplaying())) {
        char text[kNameTextSize];
        // In a replay the call below overwrites text with the captured name, which is then
        // compared without regard to case. A mismatch ends the replay, but the request is still
        // queued.
        bSafeStrCpy(text, name, sizeof(text));
        bool replaying = Joylog::IsReplaying();
        if (Joylog::AddOrGetData(text, sizeof(text), JOYLOG_CHANNEL_QUEUEDFILENAME) && replaying &&
            bStrICmp(text, name) != 0) {
            Joylog::AbandonReplay("input log: replay diverged: the captured run queued \"%s\" here, this run \"%s\"", text,
                                  name);
        }
    }
    QueuedFile* q = new QueuedFile;
    const char* shared = q ? bAllocateSharedString(name) : nullptr;
    if (!shared) {
        OSReport("queued file: no room to queue %s; it fails\n", name ? name : "(null)");
        delete q;
        if (callback) callback(param, 1, passExtra ? extra : nullptr);
        return;
    }
    q->mBuffer = buffer;
    q->mName = shared;
    q->mOffset = offset;
    q->mSize = size;
    q->mRequested = 0;
    q->mPiece = 0;
    q->mParams = *params;
    q->mCallback = callback;
    q->mParam = param;
    q->mExtra = extra;
    q->mPassExtra = passExtra;
    q->mStatus = QUEUED_FILE_WAITING;
    q->mCompressedData = nullptr;
    WaitingQueuedFileList.AddTail(q);
}

// Compares only the 99 characters LastQueuedFilename can hold. A full comparison would find a
// 150-character name different from its own cut copy and hold back its second read.
bool SameFileAsLast(const char* name) {
    return bStrNCmp(name, LastQueuedFilename, kLastQueuedFilenameSize - 1) == 0;
}

} // namespace

void* QueuedFile::operator new(size_t size) noexcept {
    if (!sPool || size > static_cast<size_t>(kQueuedSlotSize)) return nullptr;
    return bOMalloc(sPool);
}
void QueuedFile::operator delete(void* p) {
    if (p) bFree(sPool, p);
}
void* QueuedFileBundle::operator new(size_t size) noexcept {
    if (!sPool || size > static_cast<size_t>(kQueuedSlotSize)) return nullptr;
    return bOMalloc(sPool);
}
void QueuedFileBundle::operator delete(void* p) {
    if (p) bFree(sPool, p);
}

void InitQueuedFiles() {
    if (!sPool) {
        sPool = bNewSlotPool(kQueuedSlotSize, kQueuedSlotCount, "QueuedFileSlotPool", 0);
        bMemoryAddResetHookForTests(QueuedFileResetForTests);
    }
}

void AddQueuedFile(void* buffer, const char* name, int offset, int size, QueuedFileCallback callback, void* param,
                   QueuedFileParams* params) {
    Enqueue(buffer, name, offset, size, callback, param, nullptr, false, params);
}

void AddQueuedFile(void* buffer, const char* name, int offset, int size, void (*callback)(void* param), void* param,
                   QueuedFileParams* params) {
    Enqueue(buffer, name, offset, size, OneArgumentBridge, param, reinterpret_cast<void*>(callback), true, params);
}

void AddQueuedFile2(void* buffer, const char* name, int offset, int size, QueuedFileCallback callback, void* param,
                    void* extra, QueuedFileParams* params) {
    Enqueue(buffer, name, offset, size, callback, param, extra, true, params);
}

// Nonzero when a may stand before b. Equal priorities count as in order, so they give the sort no
// reason to swap them.
int QueuedFile::SortByPriority(QueuedFile* a, QueuedFile* b) { return a->mParams.mPriority >= b->mParams.mPriority; }

// Starts the next piece, or settles the request at once through mStatus. The caller puts it on the
// reading list either way, so a refused or empty request also gets its callback from
// CheckQueuedFileCallbacks and passes the input log.
void QueuedFile::BeginRead() {
    // Tested before the file is opened, so an empty request arrives even when its file does not
    // exist.
    if (mSize == 0) {
        mStatus = QUEUED_FILE_ARRIVED;
        return;
    }
    if (mOffset < 0 || mSize < 0) {
        OSReport("queued file: %s: a range of %d bytes at %d cannot be read\n", mName, mSize, mOffset);
        mStatus = QUEUED_FILE_FAILED;
        return;
    }
    if (mParams.mCompressed && mParams.mUncompressedSize <= 0) {
        OSReport("queued file: %s @0x%X: compressed request without an uncompressed size; refused\n", mName,
                 static_cast<unsigned>(mOffset));
        mStatus = QUEUED_FILE_FAILED;
        return;
    }
    bFile* f = bOpen(mName, BFILE_OPEN_READ, 0);
    if (!f) {
        mStatus = QUEUED_FILE_FAILED;
        return;
    }
    // The next piece is the remainder or one block, whichever is smaller: 40000 bytes in blocks of
    // 16384 go out as 16384, 16384 and 7232.
    int block = mParams.mBlockSize > 0 ? mParams.mBlockSize : 0x07FFFFFF;
    int piece = mSize - mRequested < block ? mSize - mRequested : block;
    if (mParams.mCompressed) piece = mSize; // a block decodes only whole
    // Summed in 64 bits, since an offset near the int limit would wrap and pass. Only this piece
    // is checked, so a request read in blocks fails at the block that crosses the file's end.
    if (static_cast<s64>(mOffset) + mRequested + piece > bFileSize(f)) {
        mStatus = QUEUED_FILE_FAILED;
        bClose(f);
        return;
    }
    mStatus = QUEUED_FILE_READING;
    u8* destination = static_cast<u8*>(mBuffer) + mRequested;
    if (mParams.mCompressed) destination = mCompressedData = static_cast<u8*>(bMalloc(mSize, 0));
    bSeek(f, mOffset + mRequested, 0);
    mRequested += piece;
    mPiece = piece;
    bReadAsync(f, destination, piece, ReadDoneCallback, this);
    bClose(f); // completes after the read
}

void QueuedFile::ReadDoneCallback(void* self) {
    QueuedFile* q = static_cast<QueuedFile*>(self);
    int transferred = bAsyncReadTransferred();
    if (transferred < q->mPiece) {
        // The buffer's tail still holds whatever was there before: never report it as arrived.
        OSReport("queued file: %s @0x%X: the device gave %d of %d bytes; the read failed\n", q->mName,
                 static_cast<unsigned>(q->mOffset + q->mRequested - q->mPiece), transferred, q->mPiece);
        if (q->mCompressedData) bFree(q->mCompressedData);
        q->mCompressedData = nullptr;
        q->mStatus = QUEUED_FILE_FAILED;
        return;
    }
    if (!q->mParams.mCompressed) {
        q->mStatus = QUEUED_FILE_ARRIVED;
        return;
    }
    // With 32 entries waiting, the next slot is the oldest one's. Overwriting it would leave that
    // request in the reading state for good, so the ring is emptied first.
    if (InRingCount() >= kRingSize) DecompressArrived();
    DecompressionTable[DecompressionTableTop % kRingSize] = q;
    ++DecompressionTableTop;
}

bool QueuedFileBundle::TestAddQueuedFile(QueuedFile* q) {
    // A partly read request is refused because members are copied whole from mOffset, a compressed
    // one because its bytes need decoding and the bundle only copies.
    if (mNumMembers == kMaxMembers || q->mRequested > 0 || q->mParams.mCompressed) return false;
    if (mNumMembers > 0 && bStrCmp(q->mName, mMembers[0]->mName) != 0) return false;
    if (q->mOffset < 0 || q->mSize <= 0) return false;
    // Rounded down to kAlign: offset 5000 starts the range at 4096. The end is not rounded, so the
    // range stops at the last byte a member asked for.
    s64 start = q->mOffset / kAlign * kAlign;
    s64 end = static_cast<s64>(q->mOffset) + q->mSize;
    if (mNumMembers > 0) {
        if (mStart < start) start = mStart;
        if (mEnd > end) end = mEnd;
    }
    s64 span = end - start;
    if (span > kMaxSpan) return false;
    s64 current = mNumMembers > 0 ? mEnd - mStart : 0;
    // The bytes added beyond the request itself. With 0 to 10000 held, 8000 bytes at 12000 make
    // the span 20000 and the excess 20000 - 10000 - 8000 = 2000. Overlapping requests give a
    // negative excess and pass.
    if (span - current - q->mSize > kMaxGap) return false;
    int pool = 0;
    // Pool 0 must have a block of twice the span plus 64 KB, which is 589824 bytes for a span of
    // 256 KB. The car loader's pool only has to hold the span.
    bool fits = static_cast<s64>(bLargestMalloc(0)) - 65536 >= 2 * span;
    if (!fits && bStrNICmp(q->mName, "CARS\\", 5) == 0 && sCarLoaderPool >= 0) {
        pool = sCarLoaderPool;
        fits = bLargestMalloc(pool) >= span;
    }
    // Free memory can differ between runs, so a replay takes the captured answer. Both runs must
    // get here equally often, because the completion statuses are logged on the same channel.
    if (QueuedFileJoylogEnabled) {
        if (Joylog::IsReplaying()) fits = Joylog::GetData(1, JOYLOG_CHANNEL_QUEUEDFILE_STATUS) != 0;
        else if (Joylog::IsCapturing()) Joylog::AddData(fits ? 1 : 0, 1, JOYLOG_CHANNEL_QUEUEDFILE_STATUS);
    }
    if (!fits) return false;
    mStart = static_cast<int>(start);
    mEnd = static_cast<int>(end);
    mPool = static_cast<s16>(pool);
    mTotal += q->mSize;
    mMembers[mNumMembers++] = q;
    return true;
}

// The members leave the waiting list and belong to the bundle until ReadCallbackBridge completes
// them. One ordinary request takes their place, so the read limit and the log see a single load.
void QueuedFileBundle::BeginRead() {
    mBuffer = static_cast<u8*>(bMalloc(mEnd - mStart, mPool | bMallocAlignFlags(64)));
    for (int i = 0; i < mNumMembers; ++i) WaitingQueuedFileList.Remove(mMembers[i]);
    QueuedFile* r = new QueuedFile;
    r->mBuffer = mBuffer;
    r->mName = bAllocateSharedString(mMembers[0]->mName);
    r->mOffset = mStart;
    r->mSize = mEnd - mStart;
    r->mRequested = 0;
    r->mPiece = 0;
    // The default block size is far above kMaxSpan, so the range goes out as one piece.
    r->mParams = QueuedFileParams();
    r->mCallback = ReadCallbackBridge;
    r->mParam = this;
    r->mExtra = nullptr;
    r->mPassExtra = false;
    r->mStatus = QUEUED_FILE_WAITING;
    r->mCompressedData = nullptr;
    WaitingQueuedFileList.AddHead(r);
}

void QueuedFileBundle::ReadCallbackBridge(void* p, int status, void*) {
    QueuedFileBundle* b = static_cast<QueuedFileBundle*>(p);
    for (int i = 0; i < b->mNumMembers; ++i) {
        QueuedFile* m = b->mMembers[i];
        // With a range starting at 4096, a member at offset 5000 is copied from byte 904 of the
        // buffer. Complete frees the member, so the copy must come first.
        if (status == 0) MEM_copy(m->mBuffer, b->mBuffer + (m->mOffset - b->mStart), m->mSize);
        Complete(m, status);
    }
    bFree(b->mBuffer);
    delete b;
}

void StartQueuedFileReading() {
    while (QueuedFileNumReadsInProgress - InRingCount() < kQueuedFileMaxReads && !WaitingQueuedFileList.IsEmpty()) {
        WaitingQueuedFileList.Sort([](bNode* a, bNode* b) { return QueuedFile::SortByPriority(Waiting(a), Waiting(b)); });
        QueuedFile* first = FirstWaiting();
        if (QueuedFileNumReadsInProgress > 0 && !SameFileAsLast(first->mName)) break;
        if (EnableQueuedFileBundle) {
            QueuedFileBundle* bundle = new QueuedFileBundle;
            if (bundle) {
                // Members come from the front of the sorted list and the first refusal ends the
                // search, so a bundle never jumps over a more urgent request. With a single member
                // only the bundle is deleted; the request is still in the list.
                for (bNode* n = WaitingQueuedFileList.GetHead(); n != WaitingQueuedFileList.EndOfList(); n = n->GetNext())
                    if (!bundle->TestAddQueuedFile(Waiting(n))) break;
                if (bundle->mNumMembers < 2) delete bundle;
                else bundle->BeginRead();
            }
            first = FirstWaiting();
        }
        // The counter grows on each call that ends here with nothing in flight. It reaches 11 on
        // the eleventh such call, the twelfth lowers the minimum to 0, and the read starts on the
        // call after that.
        if (first->mParams.mPriority < QueuedFileMinPriority) {
            if (QueuedFileNumReadsInProgress > 0) break;
            if (QueuedFileMinPriorityTimeoutCounter > kIdleServicesBeforeReset) QueuedFileMinPriority = 0;
            else ++QueuedFileMinPriorityTimeoutCounter;
            break;
        }
        QueuedFileMinPriorityTimeoutCounter = 0;
        bSafeStrCpy(LastQueuedFilename, first->mName, kLastQueuedFilenameSize);
        WaitingQueuedFileList.Remove(first);
        first->BeginRead();
        ReadingQueuedFileList.AddTail(first);
        ++QueuedFileNumReadsInProgress;
    }
}

// Only the head is looked at, so loads finish in the order they were started even when a later
// read arrives first.
void CheckQueuedFileCallbacks() {
    ServiceAndDecompress();
    if (QueuedFileNumReadsInProgress == 0 || ReadingQueuedFileList.IsEmpty()) return;
    QueuedFile* q = static_cast<QueuedFile*>(ReadingQueuedFileList.GetHead());
    int status = q->mStatus;
    if (Logging()) {
        if (Joylog::IsReplaying()) {
            int recorded = static_cast<int>(Joylog::GetData(4, JOYLOG_CHANNEL_QUEUEDFILE_STATUS));
            if (recorded != QUEUED_FILE_READING) {
                // The captured run had the bytes by now: wait for the disc to catch up.
                while (q->mStatus == QUEUED_FILE_READING) {
                    ServiceAndDecompress();
                    if (q->mStatus == QUEUED_FILE_READING) bThreadYield(8);
                }
            }
            // The captured status also wins when the disc is faster here: while the log says
            // QUEUED_FILE_READING, a load that has arrived stays on the list.
            status = recorded;
        } else {
            Joylog::AddData(static_cast<unsigned>(status), 4, JOYLOG_CHANNEL_QUEUEDFILE_STATUS);
        }
    }
    if (status == QUEUED_FILE_ARRIVED) {
        // Taken off the list and out of the count before the callback, which may itself queue
        // files or ask whether the queue is busy.
        ReadingQueuedFileList.Remove(q);
        --QueuedFileNumReadsInProgress;
        if (q->mRequested >= q->mSize) {
            Complete(q, 0);
        } else {
            q->mStatus = QUEUED_FILE_WAITING; // its next block
            // Rejoins behind the requests already waiting, so others of its priority, even of
            // another file once nothing is in flight, can be read between two blocks.
            WaitingQueuedFileList.AddTail(q);
        }
    } else if (status == QUEUED_FILE_FAILED) {
        ReadingQueuedFileList.Remove(q);
        --QueuedFileNumReadsInProgress;
        Complete(q, 1);
    }
}

void ServiceQueuedFiles() {
    // Completions go first, so the read slot they free and the requests their callbacks queue can
    // be used in the same call.
    CheckQueuedFileCallbacks();
    StartQueuedFileReading();
}

// Speech reads never enter the lists or the count, so they do not make the queue busy.
bool IsQueuedFileBusy() { return QueuedFileNumReadsInProgress > 0 || !WaitingQueuedFileList.IsEmpty(); }

void BlockWhileQueuedFileBusy() {
    while (IsQueuedFileBusy()) {
        ServiceQueuedFiles();
        if (IsQueuedFileBusy()) bThreadYield(8);
    }
}

int GetQueuedFileSize(const char* name) { return bFileSize(name); }

void SetQueuedFileMinPriority(int priority) { QueuedFileMinPriority = priority; }

void SetQueuedFileCarLoaderPool(int poolNumber) { sCarLoaderPool = poolNumber; }

// Outstanding requests are dropped without callbacks; their slots go with the pool, and the null
// pointer makes the next InitQueuedFiles build a new one.
void QueuedFileResetForTests() {
    WaitingQueuedFileList.InitList();
    ReadingQueuedFileList.InitList();
    QueuedFileNumReadsInProgress = 0;
    LastQueuedFilename[0] = '\0';
    QueuedFileMinPriority = 0;
    QueuedFileMinPriorityTimeoutCounter = 0;
    EnableQueuedFileBundle = 1;
    QueuedFileJoylogEnabled = 1;
    QueuedFile::DecompressionTableBot = QueuedFile::DecompressionTableTop = 0;
    if (sPool) bDeleteSlotPool(sPool);
    sPool = nullptr;
}
