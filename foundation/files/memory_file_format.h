// Memory-file images: many small files preloaded in one block. Little-endian
// words; the first 8 bytes are reserved in the file and hold the image's list
// links in memory; an entry's last word is set to the address of its data.
#pragma once
#include "foundation/base/ptr32.h"
#include "platform/os_types.h"

#include <cstddef>

struct MemoryFileHeader {
    Ptr32<MemoryFileHeader> mNext; // MemoryFileList, in the order images were added
    Ptr32<MemoryFileHeader> mPrev;
    u32 mUnused;
    u32 mNumEntries;
};
static_assert(sizeof(MemoryFileHeader) == 16 && offsetof(MemoryFileHeader, mNumEntries) == 12);

struct MemoryFileEntry {
    u32 mNameHash;    // bFileGetFilenameHash of the file name
    u32 mDataOffset;  // from the start of the image
    u32 mFileSize;    // the whole file's size
    u32 mPresent;     // bytes of the file held in the image
    Ptr32<u8> mData;  // set by AddMemoryFile
};
static_assert(sizeof(MemoryFileEntry) == 20 && offsetof(MemoryFileEntry, mPresent) == 12);

// Checks and swaps the image in place and appends it to the list. False,
// after a message naming the image, the offset and the fault, for an image
// whose entries do not fit its size (it is then not added).
bool AddMemoryFile(void* image, int imageSize, const char* imageName = "memory file");
void RemoveMemoryFile(void* image); // the caller frees it
MemoryFileEntry* FindMemoryFileEntry(const char* name); // the first image's entry wins; null when none
