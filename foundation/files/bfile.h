// The game's file handle over the asynchronous file system: opens by name,
// synchronous and asynchronous reads, seeks, sizes, buffered writes. Read
// completions reach their callbacks on the main thread, in bServiceFileSystem.
// Memory files serve small files from preloaded images; the last files read
// keep their file-system handles open (cached handles).
// Names are disc names relative to the disc root: device prefixes, absolute
// names and ".." are refused with a message. Files opened for writing or
// appending live in the directory for written files (platform/host_files.h).
#pragma once
#include "foundation/base/list.h"
#include "platform/os_types.h"

struct FILESYSHANDLE;
class CachedToviFileHandle;

// Open modes.
enum bFileOpenMode : int {
    BFILE_OPEN_READ = 1,
    BFILE_OPEN_APPEND = 2, // buffered writes from the end of an existing file
    BFILE_OPEN_WRITE = 6,  // buffered writes from the start
};

// The file-system open mode of a file-layer mode: 1 read, 6 write, append 0
// when the file exists and 2 when it does not, anything else 1.
int bFileSystemOpenMode(int mode, bool exists);

constexpr int kFileWriteBufferSize = 8192;
constexpr int kFileReadPriority = 100;

// From the slot pool "bFile System" (68 slots, shared with cached handles and
// callback entries; the slots are larger than the console's 64 bytes, since
// the records hold native pointers).
class bFile : public bTNode<bFile> {
public:
    bFile(const char* name, int mode);
    ~bFile();
    static void* operator new(size_t size) noexcept; // null when no slot can be had
    static void operator delete(void* p);

    // Clipped to the bytes between the position and the end; the callback runs
    // on the main thread (at once for memory files), even when nothing was read.
    void ReadAsync(void* buffer, int size, void (*callback)(void*), void* param);
    void Write(const void* data, int size);
    void FlushWriteBuffer();

    int mOpenMode;
    int mSize;                      // -1 while not found
    int mPosition;                  // 0..mSize
    FILESYSHANDLE* mHandle;         // null until opened
    CachedToviFileHandle* mCached;  // the cached handle this file uses, or null
    bool mCloseRequested;
    int mNumPendingReads;
    const char* mName;              // a shared string
    int mWriteFilePosition;         // file position of the buffered bytes
    int mWriteCount;
    int mWriteBufferSize;
    u8* mWriteBuffer;               // owned; written files only
    s32 mHostFile;                  // written files: the host file, else -1

    static bList PendingCallbackList;   // entries with a file-system operation in flight
    static bList CompletedCallbackList; // entries a worker finished, for the main thread
    static int TotalNumPendingCallbacks;

    static void CallbackFunctionOpen(int op, int status, void* entry);
    static void CallbackFunctionRead(int op, int status, void* entry);
    static void HandleCompletedCallbacks(); // main thread

private:
    void OpenLowLevel(const char* name);
    void MaybeAddCachedHandle();
};

extern bList bFileList;
extern int bFileNumInstances;

void bInitFileSystem(); // the slot pool and bFileMutex, once

bFile* bOpen(const char* name, int mode, int unused = 0); // null when not found
void bClose(bFile* f);                                    // deletes after the last pending read
int bRead(bFile* f, void* buffer, int size);              // waits, servicing callbacks; 1 (0 for null)
void bReadAsync(bFile* f, void* buffer, int size, void (*callback)(void*), void* param);
// Inside a read's callback: how many of the asked bytes arrived. A short count
// is a device fault (a damaged disc, a file cut short after it was opened);
// callers that must not take stale buffer bytes for data check it.
int bAsyncReadTransferred();
// origin 0: offset from the start, 1: offset back from the end, 2: offset from the position.
// The position is kept within 0..size.
void bSeek(bFile* f, int offset, int origin);
int bFileSize(bFile* f);             // 0 for null or a file not found
int bFileSize(const char* name);     // -1 when the file does not exist
int bFileExists(const char* name);   // 0, or the size plus 1
void bWrite(bFile* f, const void* data, int size);
// A new pooled-heap block with the whole file (128-byte aligned when the flags
// give no alignment); *size gets its size, 0 with a null result when missing.
void* bGetFile(const char* name, int* size, int allocFlags);
// At most 8,191 characters; a null file prints to the console. The text length.
int bFPrintf(bFile* f, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool bAppendToFile(const char* name, void* data, int size);

int bIsAsyncDone(bFile* f); // services the file system first; null: every file
void bWaitUntilAsyncDone(bFile* f);
void bServiceFileSystem();  // main thread
void bSyncTaskRun();
void bFileFlushCachedFiles();

// Upper case, "/" as "\", then bStringHash; any length.
unsigned bFileGetFilenameHash(const char* name);
// False, with the fault, for names that would leave the disc root.
bool bFileNameIsSafe(const char* name, const char** fault);

// Tests only: forgets every file, cached handle, callback entry and memory
// file (without closing anything) and the slot pool, before the heap and the
// file system are reset.
void bFileSystemResetForTests();
