// Memory files: preloaded images of many small files, found by name hash.
#include "foundation/files/bfile_internal.h"
#include "foundation/files/memory_file_format.h"

#include "foundation/base/endian.h"
#include "platform/os_report.h"

namespace {
// Keeps registered images in a doubly linked list whose links and entry tables live inside the
// images themselves, so an image must stay in memory until it is removed. Adding checks the whole
// image, converts its fields in place and then links it; lookup walks the list by name hash. The
// file mutex guards linking, unlinking and the search.
MemoryFileHeader* sFirstMemoryFile = nullptr; // MemoryFileList
MemoryFileHeader* sLast = nullptr;
} // namespace

bool AddMemoryFile(void* image, int imageSize, const char* imageName) {
    if (!image) return false;
    u8* base = static_cast<u8*>(image);
    // The cast keeps the comparison signed, so a negative size is refused too and the subtraction
    // below cannot wrap.
    if (imageSize < static_cast<int>(sizeof(MemoryFileHeader))) {
        OSReport("%s @0x0: image of %d bytes is shorter than its 16-byte header\n", imageName, imageSize);
        return false;
    }
    auto* header = static_cast<MemoryFileHeader*>(image);
    u32 count = header->mNumEntries;
    // Swaps a copy, so a refused image keeps its original bytes.
    bPlatEndianSwap(&count);
    u32 room = (static_cast<u32>(imageSize) - sizeof(MemoryFileHeader)) / sizeof(MemoryFileEntry);
    if (count > room) {
        OSReport("%s @0xC: entry count %u exceeds the %u entries the remaining %u bytes hold\n", imageName, count, room,
                 static_cast<u32>(imageSize) - static_cast<u32>(sizeof(MemoryFileHeader)));
        return false;
    }
    auto* entries = reinterpret_cast<MemoryFileEntry*>(header + 1);
    // Check every entry before touching any, so a bad image is left as it was.
    for (u32 i = 0; i < count; ++i) {
        MemoryFileEntry e = entries[i];
        bPlatEndianSwap(&e.mDataOffset);
        bPlatEndianSwap(&e.mPresent);
        // Added in 64 bits: offset 0xFFFFFFF0 plus 0x20 bytes would wrap to 0x10 in 32 bits and
        // pass the check.
        u64 end = static_cast<u64>(e.mDataOffset) + e.mPresent;
        if (end > static_cast<u64>(imageSize)) {
            OSReport("%s @0x%X: entry %u's %u bytes at offset %u run past the image's %d bytes\n", imageName,
                     static_cast<unsigned>(sizeof(MemoryFileHeader) + i * sizeof(MemoryFileEntry)), i, e.mPresent,
                     e.mDataOffset, imageSize);
            return false;
        }
    }
    bPlatEndianSwap(&header->mNumEntries);
    for (u32 i = 0; i < count; ++i) {
        MemoryFileEntry& e = entries[i];
        bPlatEndianSwap(&e.mNameHash);
        bPlatEndianSwap(&e.mDataOffset);
        bPlatEndianSwap(&e.mFileSize);
        bPlatEndianSwap(&e.mPresent);
        // Needs the offset already swapped; from here on readers use this address directly.
        e.mData.Set(base + e.mDataOffset);
    }
    bFileMutex.Lock();
    header->mNext.Set(nullptr);
    // Appended at the tail, so images are searched in the order they were added and the earliest
    // one wins for a duplicate hash.
    header->mPrev.Set(sLast);
    if (sLast) sLast->mNext.Set(header);
    else sFirstMemoryFile = header;
    sLast = header;
    bFileMutex.Unlock();
    return true;
}

void RemoveMemoryFile(void* image) {
    auto* header = static_cast<MemoryFileHeader*>(image);
    bFileMutex.Lock();
    for (MemoryFileHeader* h = sFirstMemoryFile; h; h = h->mNext.Get()) {
        // An image that is not in the list matches nothing, and the list stays unchanged.
        if (h != header) continue;
        MemoryFileHeader* next = h->mNext.Get();
        MemoryFileHeader* prev = h->mPrev.Get();
        if (prev) prev->mNext.Set(next);
        else sFirstMemoryFile = next;
        if (next) next->mPrev.Set(prev);
        else sLast = prev;
        break;
    }
    bFileMutex.Unlock();
}

MemoryFileEntry* FindMemoryFileEntry(const char* name) {
    if (!name || !sFirstMemoryFile) return nullptr;
    unsigned hash = bFileGetFilenameHash(name);
    bFileMutex.Lock();
    MemoryFileEntry* found = nullptr;
    for (MemoryFileHeader* h = sFirstMemoryFile; h && !found; h = h->mNext.Get()) {
        auto* entries = reinterpret_cast<MemoryFileEntry*>(h + 1);
        for (u32 i = 0; i < h->mNumEntries; ++i) {
            if (entries[i].mNameHash == hash) {
                found = &entries[i];
                break;
            }
        }
    }
    bFileMutex.Unlock();
    return found;
}

// Empties the list without writing to the images or freeing them.
void bForgetMemoryFiles() {
    sFirstMemoryFile = nullptr;
    sLast = nullptr;
}
