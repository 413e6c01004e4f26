// Buffered writes of the file layer, formatted writes and appends.
#include "foundation/files/bfile_internal.h"

#include "foundation/base/bprintf.h"
#include "foundation/memory/heap.h"
#include "foundation/syslib/mem.h"
#include "platform/host_files.h"
#include "platform/os_report.h"

#include <cstdarg>

namespace {
// Gathers consecutive writes in a per-file buffer and sends them to the host in one call. Write
// decides whether new data may join the pending block, and FlushWriteBuffer empties that block;
// both reach the host through WriteAt, which takes an explicit offset. The formatted and append
// helpers end in Write too.
void WriteAt(bFile* f, int position, const void* data, int size) {
    s32 n = PlatformHostFileWrite(f->mHostFile, static_cast<u32>(position), data, static_cast<u32>(size));
    if (n != size) OSReport("bFile: wrote %d of %d bytes at %d to %s\n", n, size, position, f->mName);
}
} // namespace

void bFile::Write(const void* data, int size) {
    if (!mWriteBuffer || size <= 0) return; // only files opened for writing or appending
    // The pending block must stay contiguous: with 10 bytes pending from offset 100, only a write
    // at 110 may join them; any other position forces them out first.
    if (mWriteCount > 0 && mWriteFilePosition + mWriteCount != mPosition) FlushWriteBuffer();
    if (mWriteCount + size > mWriteBufferSize) FlushWriteBuffer();
    if (size > mWriteBufferSize) {
        // Older pending bytes have already gone out, because a size above the buffer size also
        // meets the flush condition before this one.
        WriteAt(this, mPosition, data, size);
    } else {
        if (mWriteCount == 0) mWriteFilePosition = mPosition;
        MEM_copy(mWriteBuffer + mWriteCount, data, size);
        mWriteCount += size;
    }
    mPosition += size;
    if (mPosition > mSize) mSize = mPosition;
}

void bFile::FlushWriteBuffer() {
    if (mWriteCount <= 0) return;
    WriteAt(this, mWriteFilePosition, mWriteBuffer, mWriteCount);
    mWriteCount = 0;
}

void bWrite(bFile* f, const void* data, int size) {
    if (f) f->Write(data, size);
}

int bFPrintf(bFile* f, const char* format, ...) {
    char* text = static_cast<char*>(bMallocNamed(kFileWriteBufferSize, "bFPrintf", __LINE__, 0));
    va_list args;
    va_start(args, format);
    int n = bVSNPrintf(text, kFileWriteBufferSize, format, args);
    va_end(args);
    // A negative result counts as empty text, and Write ignores a size of 0.
    if (n < 0) n = 0;
    if (f) bWrite(f, text, n);
    else OSReport("%s", text);
    bFree(text);
    return n;
}

bool bAppendToFile(const char* name, void* data, int size) {
    bFile* f = bOpen(name, BFILE_OPEN_APPEND, 0);
    if (!f) return false;
    bWrite(f, data, size);
    bClose(f);
    return true;
}
