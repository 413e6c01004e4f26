/*
 * Checks the header of a stream pack in two steps, so that sizes and offsets taken from it are
 * compared with the bytes read and the file's length before use. FindStreamPackHeader works on the
 * first read and yields where the header chunk lies; the caller then brings that region into
 * memory, and CheckStreamPackHeaderRegion walks its children and hands back a pointer to the entry
 * table inside it. The second step relies on a place filled by a successful first step. A refusal
 * is recorded in the fault and returns false.
 */
#include "render/assets/stream_pack_header.h"

#include "foundation/files/chunk_format.h"

#include <cstring>


namespace {
// Copies the word out because the address may not be 4-byte aligned; the caller must have checked
// that four bytes are there.
u32 ReadHeaderWord(const u8* p) {
    u32 v;
    std::memcpy(&v, p, 4);
    return v;
}
} // namespace

bool FindStreamPackHeader(const u8* firstRead, u32 readSize, u32 fileSize, StreamPackHeaderPlace* place,
                          DataFault* fault) {
    if (fileSize < StreamPackData::kMinFileSize) return fault->Set(0, "file of %u bytes is too short for a stream pack", fileSize);
    if (readSize > fileSize || readSize < StreamPackData::kHeaderChunkAt) return fault->Set(0, "first read of %u bytes is too short", readSize);
    const u32 filler = ReadHeaderWord(firstRead + 12);
    // Summed in 64 bits: a filler size of 0xFFFFFFF8 would wrap to 8 in 32 bits and pass the next
    // test.
    const u64 at = u64(StreamPackData::kHeaderChunkAt) + filler;
    if (at + 8 > readSize) return fault->Set(12, "filler chunk of %u bytes puts the header beyond the first read", filler);
    const u32 m = ReadHeaderWord(firstRead + at + 4);
    const u64 region = u64(m) + StreamPackData::kRegionExtra;
    if (at + region > fileSize)
        return fault->Set(at + 4, "header chunk of %u bytes runs past the end of the file (%u bytes)", m, fileSize);
    // Both casts keep their value, since the sum of the two is at most fileSize, itself 32 bits
    // wide.
    place->mOffset = u32(at);
    place->mRegionSize = u32(region);
    return true;
}

bool CheckStreamPackHeaderRegion(const u8* region, const StreamPackHeaderPlace& place, u32 fileSize, u32 tableId,
                                 u32 minLoadedSize, const eStreamingEntry** table, u32* count, DataFault* fault) {
    const u32 base = place.mOffset;
    const u32 id = ReadHeaderWord(region), m = ReadHeaderWord(region + 4);
    // Once this holds, m is the size the first step compared with the file, so 8 + m below cannot
    // wrap.
    if (m + StreamPackData::kRegionExtra != place.mRegionSize) return fault->Set(base + 4, "header chunk size changed since the first read");
    if ((id & bChunk::kContainerBit) == 0) return fault->Set(base, "header chunk 0x%08X is not a container", id);
    *table = nullptr;
    *count = 0;
    // The children must chain exactly within the payload before any is read.
    for (u32 at = 8; at < 8 + m;) {
        if (8 + m - at < 8) return fault->Set(base + at, "chunk header runs past the pack header");
        const u32 cid = ReadHeaderWord(region + at), csize = ReadHeaderWord(region + at + 4);
        // Compared with what is left rather than added to at, so a huge csize cannot wrap past the
        // test.
        if (csize > 8 + m - at - 8) return fault->Set(base + at, "chunk 0x%08X runs past the pack header", cid);
        if (cid == tableId) {
            if (csize % sizeof(eStreamingEntry) != 0)
                return fault->Set(base + at, "entry table of %u bytes is not whole 24-byte entries", csize);
            // The table is used in place, not copied, so region must be aligned and must outlive
            // *table.
            if ((reinterpret_cast<uintptr_t>(region + at + 8) & 3) != 0)
                return fault->Set(base + at + 8, "entry table is not 4-byte aligned");
            *table = reinterpret_cast<const eStreamingEntry*>(region + at + 8);
            *count = csize / sizeof(eStreamingEntry);
            for (u32 i = 0; i < *count; ++i) {
                const eStreamingEntry& e = (*table)[i];
                // File offset of entry i, for the faults: with base 16, at 140 and i 1 it is 16 +
                // 140 + 8 + 24 = 188.
                const u32 eat = base + at + 8 + i * u32(sizeof(eStreamingEntry));
                if (u64(e.mFileOffset) + e.mStoredSize > fileSize)
                    return fault->Set(eat + 4, "entry 0x%08X lies past the end of the file", e.mNameHash);
                if ((e.mFlags & ~eStreamingEntry::kStoredFlags) != 0 || e.mRefCount != 0 || e.mMemoryBlock != 0)
                    return fault->Set(eat + 17, "entry 0x%08X has runtime state in the file", e.mNameHash);
                if ((e.mFlags & eStreamingEntry::kStoredFlags) == 0 && e.mLoadedSize != e.mStoredSize)
                    return fault->Set(eat + 12, "entry 0x%08X is not compressed but changes size", e.mNameHash);
                // In place, the stored bytes are read into a block of the loaded size.
                if ((e.mFlags & eStreamingEntry::kCompressedInPlace) != 0 && e.mStoredSize > e.mLoadedSize)
                    return fault->Set(eat + 8, "entry 0x%08X stores %u bytes to decompress in place into %u", e.mNameHash,
                                      e.mStoredSize, e.mLoadedSize);
                if ((e.mFlags & eStreamingEntry::kStoredFlags) == eStreamingEntry::kCompressed && e.mStoredSize < 16)
                    return fault->Set(eat + 8, "compressed entry 0x%08X is shorter than its block header", e.mNameHash);
                if (e.mLoadedSize < minLoadedSize)
                    return fault->Set(eat + 12, "entry 0x%08X of %u bytes is shorter than %u", e.mNameHash, e.mLoadedSize,
                                      minLoadedSize);
                // Equal neighbours pass; only a falling hash is refused.
                if (i > 0 && e.mNameHash < (*table)[i - 1].mNameHash)
                    return fault->Set(eat, "entry table is not sorted by hash");
            }
        }
        // Moves on by at least 8 and never beyond 8 + m, so the walk ends.
        at += 8 + csize;
    }
    return true;
}
