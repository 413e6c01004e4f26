// Loading and unloading of the front-end, cars and database vaults, and the
// front-end vault's chunk loader.
#include "main/flow/vault_loading.h"

#include "foundation/files/bfile.h"
#include "foundation/files/chunk_format.h"
#include "foundation/files/chunk_loader.h"
#include "foundation/files/queued_file.h"
#include "foundation/memory/fast_mem.h"
#include "foundation/memory/heap.h"
#include "platform/os_report.h"
#include "sim/attrib/attrib.h"
#include "sim/attrib/database.h"
#include "sim/attrib/dep_files.h"
#include "sim/attrib/vault.h"
#include "world/region_services.h"
#include "world/track/track_streamer.h"

// Keeps at most one front-end vault, which arrives as a file image, read at once or through the
// queue, or as a bundle chunk. Each route ends in CreateFrontEndVault, which pre-sizes two
// attribute classes, builds the vault and reports 1 or 0 to the installed callback. The statics
// below carry a queued request across to its completion, and remember how the vault was made so
// that UnloadFrontEndVault can undo it the same way. Collection counts outlive an unload because
// the next load sizes its tables from them. The cars vault follows a simpler path, with no
// callback.
Attrib::Vault* gDatabaseVault = nullptr;

namespace {

constexpr int kStreamingPool = 7;
// Allocate and Free both choose the heap by comparing the size with this, so a block must be freed
// with the size it was requested with: 1024 bytes go to gFastMem, 1025 to bMalloc.
constexpr unsigned kHighSmallBlock = 1024;
// The index into this array is also the index into sCollectionCounts and sReserved, and the class
// number the getters take.
const char* const kFrontEndClasses[2] = {"frontend", "fecameras"};

Attrib::Vault* sFrontEndVault = nullptr;
// Owned here and freed on unload; stays null for a vault made from a chunk, whose data belongs to
// the bundle.
void* sFrontEndVaultData = nullptr;
bool sFrontEndVaultHigh = false;
const void* sFrontEndVaultChunk = nullptr; // the bundle image it was made from in place; null: a copy of its own
FEVaultLoadCallback sFeVaultLoadedCallback = nullptr;
// While true, the sAsync values below belong to the queued read, and LoadFrontEndVault turns
// further requests away so that they are not overwritten.
bool sAsyncInProgress = false;
bool sAsyncAllocHigh = false;
bool sAsyncUseStreamingPool = false;
void* sAsyncBuffer = nullptr;
int sAsyncSize = 0;
unsigned sCollectionCounts[2] = {0, 0};
unsigned sReserved[2] = {0, 0};

Attrib::Vault* sCarsVault = nullptr;
void* sCarsVaultData = nullptr;

HighAttribAlloc sHighAlloc;

void ReportFrontEndVaultLoaded(int created) {
    if (sFeVaultLoadedCallback) sFeVaultLoadedCallback(created);
}

// Null when there is no database or it lacks the class, so each caller tests the result.
Attrib::Class* FrontEndClass(int i) {
    Attrib::Database* db = Attrib::Database::Get();
    return db ? db->GetClass(Attrib::StringToKey(kFrontEndClasses[i])) : nullptr;
}

void LoadFrontEndVaultFileCallback(void*) {
    // Cleared before the vault is created, since creation ends in the load callback: a new load
    // requested from there after a failure is not turned away as still in progress.
    sAsyncInProgress = false;
    CreateFrontEndVault(sAsyncBuffer, sAsyncSize, sAsyncAllocHigh, sAsyncUseStreamingPool, false);
}

} // namespace

void* HighAttribAlloc::Allocate(unsigned size, const char* name) {
    if (mBase) return mBase->Allocate(size, name);
    if (size <= kHighSmallBlock) return gFastMem.Alloc(size ? size : 1, name);
    return bMalloc(int(size), BMALLOC_LOW_END);
}

void HighAttribAlloc::Free(void* block, unsigned size, const char* name) {
    if (!block) return;
    if (mBase) {
        mBase->Free(block, size, name);
        return;
    }
    if (size <= kHighSmallBlock)
        gFastMem.Free(block, size ? size : 1, name);
    else
        bFree(block);
}

unsigned HighAttribAlloc::AmountFree() { return mBase ? mBase->AmountFree() : unsigned(bCountFreeMemory(0)); }

namespace {
// Garbage is collected first so that what is already waiting to be freed goes through the
// allocator still current. mBase is set before the override, so the first request already has
// somewhere to go.
IAttribAllocator* InstallHighAllocator() {
    Attrib::Database::CollectGarbage();
    sHighAlloc.mBase = AttribAlloc::mAllocator;
    return AttribAlloc::OverrideAllocator(&sHighAlloc);
}
// Collects while the high allocator is still current, then restores the previous one, and clears
// mBase last: without a base, Free would pick a heap by size for blocks the base had made.
void RemoveHighAllocator(IAttribAllocator* previous) {
    Attrib::Database::CollectGarbage();
    AttribAlloc::OverrideAllocator(previous);
    sHighAlloc.mBase = nullptr;
}
} // namespace

FEVaultLoadCallback SetFEVaultLoadCallback(FEVaultLoadCallback callback) {
    FEVaultLoadCallback previous = sFeVaultLoadedCallback;
    sFeVaultLoadedCallback = callback;
    return previous;
}

// Of the outcomes, only a successfully queued read returns without having called the callback;
// that call comes when the read completes.
void LoadFrontEndVault(bool allocHigh, bool useStreamingPool, bool asynchronous) {
    if (sFrontEndVault || sAsyncInProgress) {
        ReportFrontEndVaultLoaded(0);
        return;
    }
    int flags = bMallocAlignFlags(64);
    if (allocHigh) flags |= BMALLOC_LOW_END;
    int size = bFileSize(kFrontEndVaultFile);
    if (useStreamingPool) {
        TheTrackStreamer.MakeSpaceInPool(kFrontEndVaultFileTSSize, true, TrackStreamer::DEFRAG_COMPACT_DOWN);
        // The pool number is merged into the flags and the low-end placement dropped, so
        // useStreamingPool wins over allocHigh for the file image.
        flags = (flags & ~BMALLOC_LOW_END) | kStreamingPool;
    }
    if (size <= 0) {
        OSReport("%s: the front-end vault is missing\n", kFrontEndVaultFile);
        ReportFrontEndVaultLoaded(0);
        return;
    }
    if (asynchronous) {
        void* buffer = bMalloc(size, flags);
        if (!buffer) {
            ReportFrontEndVaultLoaded(0);
            return;
        }
        sAsyncInProgress = true;
        sAsyncAllocHigh = allocHigh;
        sAsyncUseStreamingPool = useStreamingPool;
        sAsyncBuffer = buffer;
        sAsyncSize = size;
        QueuedFileParams params;
        params.mPriority = 0;
        AddQueuedFile(buffer, kFrontEndVaultFile, 0, size, &LoadFrontEndVaultFileCallback, nullptr, &params);
        return;
    }
    void* image = bGetFile(kFrontEndVaultFile, &size, flags);
    // A failed read passes a null image on, which creates nothing and reports 0.
    CreateFrontEndVault(image, size, allocHigh, useStreamingPool, false);
}

// Takes ownership of the image unless fromChunk is set, and frees it even when the vault is
// refused.
void CreateFrontEndVault(void* image, int imageSize, bool allocHigh, bool useStreamingPool, bool fromChunk) {
    int copyFlags = allocHigh ? BMALLOC_LOW_END : 0;
    if (useStreamingPool) {
        copyFlags = kStreamingPool;
        TheTrackStreamer.MakeSpaceInPool(kFrontEndVaultAttribTSSize, true, TrackStreamer::DEFRAG_COMPACT_DOWN);
    }
    // The two classes outlive the vault: their tables are rebuilt with the
    // normal allocator, before the temporary high one is installed, so that
    // whichever allocator is current when they are freed made them.
    for (int i = 0; i < 2; ++i) {
        sReserved[i] = 0;
        if (sCollectionCounts[i] == 0) continue;
        if (Attrib::Class* cls = FrontEndClass(i)) {
            // With 3 collections last time, 3 x 240 / 160 gives room for 4; a count of 0 skips the
            // reservation.
            sReserved[i] = FrontEndVaultPresize(sCollectionCounts[i]);
            cls->Reserve(sReserved[i]);
        }
    }
    sFrontEndVaultHigh = allocHigh;
    IAttribAllocator* previous = nullptr;
    if (allocHigh) previous = InstallHighAllocator();
    void* data = nullptr;
    sFrontEndVault = image ? Attrib::InitializeSingleAttributeVault(image, unsigned(imageSize), "frontend", &data,
                                                                    copyFlags, !fromChunk, kFrontEndVaultFile)
                           : nullptr;
    sFrontEndVaultData = sFrontEndVault && !fromChunk ? data : nullptr;
    if (image && !sFrontEndVault) OSReport("%s: the front-end vault was refused: %s\n", kFrontEndVaultFile, Attrib::GetVaultLoadFault());
    // Counted after the build for the next load's pre-sizing; a class that cannot be found counts
    // as 0.
    for (int i = 0; i < 2; ++i) {
        Attrib::Class* cls = FrontEndClass(i);
        sCollectionCounts[i] = cls ? cls->GetNumCollections() : 0;
    }
    if (allocHigh) RemoveHighAllocator(previous);
    if (!fromChunk && image) bFree(image);
    // Reported last, when the normal allocator is back and the file image freed, so the callback
    // may use the vault at once.
    ReportFrontEndVaultLoaded(sFrontEndVault ? 1 : 0);
}

// Does nothing without a vault. The high allocator is put back for the teardown if the load used
// it.
void UnloadFrontEndVault() {
    if (!sFrontEndVault) return;
    IAttribAllocator* previous = nullptr;
    const bool high = sFrontEndVaultHigh;
    if (high) previous = InstallHighAllocator();
    if (gDatabaseVault) gDatabaseVault->Clean();
    sFrontEndVault->Deinitialize();
    Attrib::Database::CollectGarbage();
    // The release must come before RemoveDepFile, which leaves "frontend.bin" registered while the
    // vault still counts as a user of it.
    sFrontEndVault->Release(Attrib::StringToAssetID("frontend.vlt"));
    sFrontEndVault = nullptr;
    RemoveDepFile("frontend.bin");
    Attrib::RemoveVault("frontend.vlt");
    Attrib::Database::CollectGarbage();
    // Freed only after the vault is released and the garbage collected, as the vault's objects may
    // refer to this data until then.
    if (sFrontEndVaultData) {
        bFree(sFrontEndVaultData);
        sFrontEndVaultData = nullptr;
    }
    if (high) RemoveHighAllocator(previous);
    // Their pre-sized room goes with the normal allocator that made it (see CreateFrontEndVault).
    for (int i = 0; i < 2; ++i)
        if (Attrib::Class* cls = FrontEndClass(i)) cls->Reserve(0);
    sFrontEndVaultHigh = false;
    sFrontEndVaultChunk = nullptr;
}

// A second call does nothing once the vault is held; after a missing or refused file, a later call
// tries again.
void LoadCarsVault() {
    if (sCarsVault) return;
    int size = 0;
    void* image = bGetFile(kCarsVaultFile, &size, 0x1040);
    if (!image) return; // no cars vault on this disc
    sCarsVault = Attrib::InitializeSingleAttributeVault(image, unsigned(size), "cars", &sCarsVaultData, 0, true, kCarsVaultFile);
    if (!sCarsVault) OSReport("%s: the cars vault was refused: %s\n", kCarsVaultFile, Attrib::GetVaultLoadFault());
    bFree(image);
}

Attrib::Vault* GetFrontEndVault() { return sFrontEndVault; }
void* GetFrontEndVaultData() { return sFrontEndVaultData; }
// An index other than 0 or 1 gives 0.
unsigned GetFrontEndVaultCollectionCount(int cls) { return cls >= 0 && cls < 2 ? sCollectionCounts[cls] : 0; }
unsigned GetFrontEndVaultReserved(int cls) { return cls >= 0 && cls < 2 ? sReserved[cls] : 0; }

namespace {

// A bundle that brings the vault while the front end already holds one
// leaves it: a second vault of the same name would be refused anyway, and
// the one held may outlive the bundle.
int FEVaultLoader(bChunk* chunk) {
    if (chunk && chunk->GetID() == kChunkFEVault && !sFrontEndVault) {
        CreateFrontEndVault(chunk->GetData(), int(chunk->GetSize()), true, false, true);
        // Remembered only on success, so that the unloader can tell this bundle's vault from one
        // made elsewhere.
        if (sFrontEndVault) sFrontEndVaultChunk = chunk->GetData();
    }
    return 1;
}
// A vault made in place cannot outlive its bundle's memory: whoever forgot it
// (a flow that never reached its unloading) leaves it to go with the bundle.
int FEVaultUnLoader(bChunk* chunk) {
    // Comparing the data address keeps a bundle whose chunk was passed over from taking down a
    // vault it did not supply.
    if (chunk && chunk->GetID() == kChunkFEVault && sFrontEndVault && sFrontEndVaultChunk == chunk->GetData())
        UnloadFrontEndVault();
    return 1;
}

bChunkLoader gFEVaultChunkLoader(kChunkFEVault, &FEVaultLoader, &FEVaultUnLoader);

} // namespace

void FrontEndVaultResetForTests() {
    // With zero counts the next load reserves nothing, as on a first load.
    sCollectionCounts[0] = sCollectionCounts[1] = 0;
    sReserved[0] = sReserved[1] = 0;
}
