// Fuzz target: any bytes as a memory-file image. An accepted image must keep
// every entry's bytes inside it; each is read once, then the image is removed.
#include "foundation/files/bfile_internal.h"
#include "foundation/files/memory_file_format.h"

#include <cstring>

namespace {
// Entries store 32-bit addresses of their data: static storage of the non-PIE fuzzer lies below 4 GB.
alignas(16) unsigned char sImage[1 << 16];
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool sStarted = (bFileMutex.Create(), true);
    (void)sStarted;
    if (size > sizeof sImage) return 0;
    std::memcpy(sImage, data, size);
    if (!AddMemoryFile(sImage, static_cast<int>(size), "fuzz")) return 0;
    const MemoryFileHeader* header = reinterpret_cast<const MemoryFileHeader*>(sImage);
    const MemoryFileEntry* entries = reinterpret_cast<const MemoryFileEntry*>(header + 1);
    unsigned sum = 0;
    for (u32 i = 0; i < header->mNumEntries; ++i) {
        const u8* p = entries[i].mData.Get();
        if (p < sImage || p + entries[i].mPresent > sImage + size) __builtin_trap();
        for (u32 k = 0; k < entries[i].mPresent; ++k) sum += p[k];
    }
    (void)FindMemoryFileEntry("GLOBAL\\GLOBALMEMORYFILE.BIN");
    RemoveMemoryFile(sImage);
    return static_cast<int>(sum & 0);
}
