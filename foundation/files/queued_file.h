// Queued files: the game's prioritised loading queue over the file layer.
// Requests ask for a range of a file to be read into a buffer; at most three
// reads run at once, higher priorities first, reads in flight are all of one
// file, neighbouring requests of a file merge into one read, large requests go
// in blocks. Callbacks run on the main thread from ServiceQueuedFiles, and
// every completion passes through the input log, so a replay finishes loads on
// the same service calls as the captured run.
#pragma once
#include "foundation/base/list.h"
#include "platform/os_types.h"

extern int QueuedFileDefaultPriority; // 5

struct QueuedFileParams {
    int mPriority = QueuedFileDefaultPriority; // higher is more urgent
    int mBlockSize = 0x07FFFFFF;               // largest piece per read (0 or less: unlimited)
    u8 mCompressed = 0;                        // the range is a compressed block...
    int mUncompressedSize = 0;                 // ...that decodes to this many bytes in the buffer
};

// status 0: the bytes arrived; 1: the file is missing or shorter than the
// request, or a compressed request could not be decoded.
typedef void (*QueuedFileCallback)(void* param, int status, void* extra);

enum QueuedFileStatus : int {
    QUEUED_FILE_WAITING = 0,
    QUEUED_FILE_READING = 1,
    QUEUED_FILE_ARRIVED = 2, // the requested piece
    QUEUED_FILE_FAILED = 3,
};

// From "QueuedFileSlotPool" (250 slots, shared with bundles; larger than the
// console's 72 bytes, since the records hold native pointers).
class QueuedFile : public bTNode<QueuedFile> {
public:
    static void* operator new(size_t size) noexcept; // null when no slot can be had
    static void operator delete(void* p);

    void BeginRead();
    static void ReadDoneCallback(void* self); // main thread, from bServiceFileSystem
    static int SortByPriority(QueuedFile* a, QueuedFile* b);
    void* Extra() { return mPassExtra ? mExtra : this; }

    void* mBuffer;
    const char* mName; // a shared string
    int mOffset;
    int mSize;
    int mRequested;    // bytes already asked for
    int mPiece;        // bytes of the read in flight
    QueuedFileParams mParams;
    QueuedFileCallback mCallback;
    void* mParam;
    void* mExtra;
    bool mPassExtra;   // otherwise the QueuedFile itself is the callback's third argument
    int mStatus;       // QueuedFileStatus
    u8* mCompressedData; // compressed requests: the stored block, owned until decoded

    // Compressed requests whose bytes arrived, waiting to be decoded (index mod 32).
    static QueuedFile* DecompressionTable[32];
    static int DecompressionTableBot;
    static int DecompressionTableTop;
};

// Neighbouring requests of one file read as one range into a temporary buffer.
class QueuedFileBundle {
public:
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* p);

    bool TestAddQueuedFile(QueuedFile* request); // takes the request as a member when it fits
    void BeginRead();                            // the range's request goes to the front of the waiting list
    static void ReadCallbackBridge(void* bundle, int status, void* extra);

    static constexpr int kMaxMembers = 10;
    static constexpr int kMaxSpan = 0x40000;  // 256 KB
    static constexpr int kMaxGap = 0x8000;    // 32 KB of bytes no member asked for
    static constexpr int kAlign = 2048;

    u8* mBuffer = nullptr; // owned, from mPool
    int mStart = 0;
    int mEnd = 0;
    int mTotal = 0;
    s16 mPool = 0;
    s16 mNumMembers = 0;
    QueuedFile* mMembers[kMaxMembers] = {};
};

extern bList WaitingQueuedFileList;  // not started, appended at the end
extern bList ReadingQueuedFileList;  // being read, in start order
extern int QueuedFileNumReadsInProgress;
constexpr int kLastQueuedFilenameSize = 100;
extern char LastQueuedFilename[kLastQueuedFilenameSize];
extern int QueuedFileMinPriority; // requests below it wait (the track streamer sets it)
extern int QueuedFileMinPriorityTimeoutCounter;
extern int EnableQueuedFileBundle;
extern int QueuedFileJoylogEnabled;
constexpr int kQueuedFileMaxReads = 3;

void InitQueuedFiles();
// Null params: the defaults. Speech banks bypass the queue and are read at once.
void AddQueuedFile(void* buffer, const char* name, int offset, int size, QueuedFileCallback callback, void* param,
                   QueuedFileParams* params);
void AddQueuedFile(void* buffer, const char* name, int offset, int size, void (*callback)(void* param), void* param,
                   QueuedFileParams* params);
void AddQueuedFile2(void* buffer, const char* name, int offset, int size, QueuedFileCallback callback, void* param,
                    void* extra, QueuedFileParams* params);
void ServiceQueuedFiles();
void StartQueuedFileReading();
void CheckQueuedFileCallbacks(); // completes at most one request
bool IsQueuedFileBusy();
void BlockWhileQueuedFileBusy();
int GetQueuedFileSize(const char* name);
void SetQueuedFileMinPriority(int priority);
// The car loader's memory pool (a pooled-heap pool number; -1: none, the
// start state). Bundles of files under "CARS\\" may be placed there when pool
// 0 is short. The car loader sets it whenever it makes or closes its pool.
void SetQueuedFileCarLoaderPool(int poolNumber);

// Tests only: forgets every request and the slot pool before the heap is reset.
void QueuedFileResetForTests();
