/*
 * Lays out a zeroed header and entry table first, then appends each file's bytes and fills its
 * entry in place once the data offset is known.
 */
#include "tools/cars/memory_file_writer.h"

#include "foundation/files/bfile.h"
#include "foundation/files/memory_file_format.h"

#include <cstring>

namespace kltools {

namespace {
// Stores the low byte first on any host; `out` must already reach at + 4.
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
}
} // namespace

std::vector<uint8_t> MemoryFileImage(const std::vector<MemoryFileSource>& files) {
    size_t at = sizeof(MemoryFileHeader) + files.size() * sizeof(MemoryFileEntry);
    std::vector<uint8_t> out(at, 0);
    Put32(out, offsetof(MemoryFileHeader, mNumEntries), uint32_t(files.size()));
    for (size_t i = 0; i < files.size(); ++i) {
        const MemoryFileSource& f = files[i];
        // For a 100-byte file, 40 keeps 40 bytes, while 0 or 200 keeps all 100.
        const uint32_t present = f.mPresent == 0 || f.mPresent > f.mBytes.size() ? uint32_t(f.mBytes.size()) : f.mPresent;
        // Rounds up to 16: 33 becomes 48, 32 stays.
        at = (out.size() + 15) & ~size_t(15);
        out.resize(at + present, 0);
        std::memcpy(out.data() + at, f.mBytes.data(), present);
        const size_t e = sizeof(MemoryFileHeader) + i * sizeof(MemoryFileEntry);
        Put32(out, e + offsetof(MemoryFileEntry, mNameHash), bFileGetFilenameHash(f.mName.c_str()));
        Put32(out, e + offsetof(MemoryFileEntry, mDataOffset), uint32_t(at));
        // The full size, even when fewer bytes are present.
        Put32(out, e + offsetof(MemoryFileEntry, mFileSize), uint32_t(f.mBytes.size()));
        Put32(out, e + offsetof(MemoryFileEntry, mPresent), present);
    }
    out.resize((out.size() + 15) & ~size_t(15), 0);
    return out;
}

} // namespace kltools
