// The gameplay vault pack: its compressed twin, the checks every count,
// name and part range of the image passes before use, the vault table built
// from it and the lookups by name and by collection.
#include "foundation/base/bprintf.h"
#include "foundation/base/bstring.h"
#include "foundation/base/data_fault.h"
#include "foundation/codec/compressed_block.h"
#include "foundation/memory/heap.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/gameplay_format.h"
#include "gameplay/manager/gvault.h"
#include "platform/os_report.h"
#include "sim/attrib/attrib.h"
#include "sim/attrib/vault.h"

#include <cstring>
#include <new>

namespace {

// Holds the last table build's fault, emptied at the start of each build. DecompressVaultPack
// reports through its DataFault argument instead.
char sPackFault[256] = {};

// Subtracts rather than adds, so a huge offset or size cannot wrap round. For offset 90, size 20
// and total 100, 20 is compared with the 10 bytes left and fails.
bool RangeInside(u64 offset, u64 size, u64 total) { return offset <= total && size <= total - offset; }
// Works in 64 bits so that a size near the 32-bit limit rounds up past it and fails the range
// check, where 32 bits would wrap to 0.
u64 Round16(u64 n) { return (n + 15) & ~u64(15); }

} // namespace

// Keeps each part's size twice: rounded to 16 for copies and buffer layout, exact for the
// attribute database. The casts to u32 lose nothing once CheckVaultPackImage has found the rounded
// sizes inside the image.
GVault::GVault(const Attrib::VaultPackEntry& entry, const char* name)
    : mName(name), mDataOffset(entry.mDataOffset), mDataSize(u32(Round16(entry.mDataSize))),
      mLoadDataOffset(entry.mDescOffset), mLoadDataSize(u32(Round16(entry.mDescSize))), mDataBytes(entry.mDataSize),
      mLoadDataBytes(entry.mDescSize) {}

// The highest slot flag wins: a vault with both kSlot3 and kSlot1 answers 3. A vault with none of
// the four answers -1.
int GVault::GetSlot() const {
    if (mFlags & kSlot3) return 3;
    if (mFlags & kSlot2) return 2;
    if (mFlags & kSlot1) return 1;
    if (mFlags & kSlotRaceBin) return 0;
    return -1;
}

// Each check reads only what the ones before it have proved to be inside the image, so their order
// matters. The fault carries the image offset of the field or entry at issue.
bool GManagerBase::CheckVaultPackImage(const u8* image, unsigned size, DataFault& fault) {
    using Attrib::VaultPackEntry;
    using Attrib::VaultPackHeader;
    if (image == nullptr || size < sizeof(VaultPackHeader))
        return fault.Set(0, "image of %u bytes is shorter than the %u-byte header", size, unsigned(sizeof(VaultPackHeader)));
    VaultPackHeader h;
    std::memcpy(&h, image, sizeof h);
    const unsigned left = size - unsigned(sizeof h);
    // Dividing the bytes left avoids a product of count and entry size that could overflow.
    if (h.mNumVaults > left / sizeof(VaultPackEntry))
        return fault.Set(4, "vault count %u exceeds the remaining %u bytes", h.mNumVaults, left);
    if (!RangeInside(h.mNamesOffset, h.mNamesSize, size))
        return fault.Set(8, "names block (offset %u, %u bytes) runs past the image of %u bytes", h.mNamesOffset,
                         h.mNamesSize, size);
    const char* names = reinterpret_cast<const char*>(image + h.mNamesOffset);
    for (unsigned i = 0; i < h.mNumVaults; ++i) {
        const unsigned at = unsigned(sizeof h + i * sizeof(VaultPackEntry));
        VaultPackEntry e;
        std::memcpy(&e, image + at, sizeof e);
        // The offset test comes first because it keeps the length given to memchr above zero. In a
        // names block of 10 bytes, a name at 8 needs its terminator at 8 or 9.
        if (e.mNameOffset >= h.mNamesSize || std::memchr(names + e.mNameOffset, 0, h.mNamesSize - e.mNameOffset) == nullptr)
            return fault.Set(at, "vault %u name at %u is not a terminated text inside the names block", i, e.mNameOffset);
        // The rounded size has to fit because LoadResident copies that many bytes: a part of 20
        // bytes at 1000 needs an image of at least 1032.
        if (!RangeInside(e.mDataOffset, Round16(e.mDataSize), size))
            return fault.Set(at + 12, "vault %u data part (offset %u, %u bytes rounded to 16) runs past the image of %u bytes",
                             i, e.mDataOffset, e.mDataSize, size);
        // The description is read in place from the image when a vault is loaded from it, hence
        // the demand for an offset that is a multiple of 4.
        if (!RangeInside(e.mDescOffset, Round16(e.mDescSize), size) || (e.mDescOffset & 3) != 0)
            return fault.Set(at + 16,
                             "vault %u description part (offset %u, %u bytes rounded to 16) runs past the image of %u "
                             "bytes or is misaligned",
                             i, e.mDescOffset, e.mDescSize, size);
    }
    return true;
}

// Returns a new image that the caller releases with bFree, or null with the fault set. The size is
// zeroed first, so it stays 0 on every failure.
u8* GManagerBase::DecompressVaultPack(const u8* file, unsigned fileSize, unsigned* imageSize, DataFault& fault) {
    if (imageSize) *imageSize = 0;
    LZHeader h;
    if (file == nullptr || fileSize < sizeof h) {
        fault.Set(0, "compressed file of %u bytes is shorter than its %u-byte header", fileSize, unsigned(sizeof h));
        return nullptr;
    }
    std::memcpy(&h, file, sizeof h);
    LZByteSwapHeader(&h);
    if (!LZValidHeader(&h)) {
        fault.Set(0, "not a compressed block (id 0x%08x, version %u)", h.mID, h.mVersion);
        return nullptr;
    }
    // The size comes from the file: one the heap cannot give is a damaged
    // header, refused here rather than stopping the program for memory.
    const int imageFlags = bMallocAlignFlags(64) | BMALLOC_LOW_END;
    const unsigned largest = unsigned(bLargestMalloc(imageFlags));
    if (h.mUncompressedSize > largest || fileSize > largest) {
        fault.Set(8, "uncompressed size %u exceeds the largest free block of %u bytes", h.mUncompressedSize, largest);
        return nullptr;
    }
    // The host copy of the header, for the decoder that reads it in host order.
    u8* block = static_cast<u8*>(bMalloc(int(fileSize), BMALLOC_LOW_END));
    std::memcpy(block, file, fileSize);
    std::memcpy(block, &h, sizeof h);
    u8* image = static_cast<u8*>(bMalloc(int(h.mUncompressedSize ? h.mUncompressedSize : 16), imageFlags));
    const LZStatus status = LZDecompressChecked(block, fileSize, image, h.mUncompressedSize);
    bFree(block);
    // A decoder that succeeds but yields another size than the header gives is a failure too. The
    // compressed copy is already freed here, which leaves only the image to release.
    if (!status.Ok() || status.mSize != h.mUncompressedSize) {
        if (!status.Ok()) fault.Set(status.mFault.mOffset, "%s", status.mFault.mText);
        else fault.Set(8, "decompressed to %u bytes, not the %u the header gives", status.mSize, h.mUncompressedSize);
        bFree(image);
        return nullptr;
    }
    if (imageSize) *imageSize = h.mUncompressedSize;
    return image;
}

const char* GManagerBase::GetVaultPackFault() { return sPackFault; }

// The old table is dropped before the new image is checked, so a failed build leaves the manager
// with no vaults and the reason in sPackFault.
bool GManagerBase::BuildVaultTable(const u8* image, unsigned size, const char* fileName) {
    DestroyVaults();
    sPackFault[0] = '\0';
    DataFault fault;
    if (!CheckVaultPackImage(image, size, fault)) {
        bSNPrintf(sPackFault, int(sizeof sPackFault), "%s @0x%x: %s", fileName ? fileName : "gameplay pack",
                  unsigned(fault.mOffset), fault.mText);
        OSReport("%s\n", sPackFault);
        return false;
    }
    Attrib::VaultPackHeader h;
    std::memcpy(&h, image, sizeof h);
    // The names are copied because every vault points at its name for as long as the table lives,
    // while the image may be released earlier.
    mVaultNames = static_cast<char*>(bMalloc(int(h.mNamesSize ? h.mNamesSize : 1), 0));
    std::memcpy(mVaultNames, image + h.mNamesOffset, h.mNamesSize);
    // Raw storage: the vaults are constructed in place below, and DestroyVaults has to run their
    // destructors by hand before freeing it.
    mVaults = static_cast<GVault*>(bMalloc(int(h.mNumVaults ? h.mNumVaults * sizeof(GVault) : 16), 0));
    for (unsigned i = 0; i < h.mNumVaults; ++i) {
        Attrib::VaultPackEntry e;
        std::memcpy(&e, image + sizeof h + i * sizeof e, sizeof e);
        new (&mVaults[i]) GVault(e, mVaultNames + e.mNameOffset);
    }
    mNumVaults = h.mNumVaults;
    return true;
}

void GManagerBase::DestroyVaults() {
    // Destructors run before the names are freed, since unloading a vault builds its part names
    // from the text in mVaultNames.
    for (unsigned i = 0; i < mNumVaults; ++i) mVaults[i].~GVault();
    if (mVaults) bFree(mVaults);
    if (mVaultNames) bFree(mVaultNames);
    // Clearing the pointers and the count makes a repeated call harmless, which BuildVaultTable
    // relies on when it starts with one.
    mVaults = nullptr;
    mVaultNames = nullptr;
    mNumVaults = 0;
}

GVault* GManagerBase::GetVault(unsigned i) const { return i < mNumVaults ? &mVaults[i] : nullptr; }

// Bisects the table, so the pack has to list its vaults in bStrCmp order; BuildVaultTable keeps
// the pack's order. With five vaults, the second is found by trying indices 2, 0 and 1. An empty
// table starts with high at -1 and gives null.
GVault* GManagerBase::FindVault(const char* name) const {
    if (name == nullptr) return nullptr;
    int low = 0, high = int(mNumVaults) - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const int order = bStrCmp(name, mVaults[middle].GetName());
        if (order == 0) return &mVaults[middle];
        if (order < 0) high = middle - 1;
        else low = middle + 1;
    }
    return nullptr;
}

// Finds the collection first and then the loaded vault it came from, so a key whose vault is
// unloaded gives null, as does a collection from outside this table.
GVault* GManagerBase::FindVaultContaining(u32 collectionKey) const {
    const Attrib::Collection* c = Attrib::FindCollection(Gameplay::kClassKey, collectionKey);
    if (c == nullptr) return nullptr;
    for (unsigned i = 0; i < mNumVaults; ++i)
        if (mVaults[i].IsLoaded() && Attrib::IsSourceVault(c, mVaults[i].GetAttribVault())) return &mVaults[i];
    return nullptr;
}
