// Adding and removing a gameplay vault's parts in the attribute database:
// the resident vault once, transient vaults measured at start-up and loaded
// later into their slot buffer with a block allocator of the measured size.
#include "foundation/base/bprintf.h"
#include "foundation/memory/fast_mem.h"
#include "foundation/memory/heap.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/manager/gvault.h"
#include "gameplay/manager/object_block.h"
#include "gameplay/manager/vault_allocators.h"
#include "platform/os_report.h"
#include "sim/attrib/database.h"
#include "sim/attrib/dep_files.h"
#include "sim/attrib/vault.h"

#include <cstring>
#include <new>

namespace {

struct PartNames {
    char mBin[Attrib::kVaultNameMax + 8];
    char mVlt[Attrib::kVaultNameMax + 8];
    explicit PartNames(const char* vault) {
        bSNPrintf(mBin, int(sizeof mBin), "%s.bin", vault);
        bSNPrintf(mVlt, int(sizeof mVlt), "%s.vlt", vault);
    }
};

// Installs an allocator for a scope; a null one leaves the current allocator.
struct WithAllocator {
    IAttribAllocator* mPrevious = nullptr;
    bool mInstalled = false;
    explicit WithAllocator(IAttribAllocator* a) {
        if (a == nullptr) return;
        mPrevious = AttribAlloc::OverrideAllocator(a);
        mInstalled = true;
    }
    ~WithAllocator() {
        if (mInstalled) AttribAlloc::OverrideAllocator(mPrevious);
    }
};

// Transient loads take the block allocator from the small-block allocator,
// the measuring ones (start-up) come from the pooled heap.
void DestroyAllocator(IAttribAllocator* a, bool fromFastMem) {
    if (a == nullptr) return;
    a->~IAttribAllocator();
    if (fromFastMem) gFastMem.Free(a, sizeof(BlockLoadingAttribAllocator), "BlockLoadingAttribAllocator");
    else bFree(a);
}

} // namespace

bool GVault::LoadResident(u8* image) {
    if (IsLoaded()) return true;
    const PartNames names(mName);
    mResidentData = static_cast<u8*>(bMalloc(int(mDataSize ? mDataSize : 16), 0));
    std::memcpy(mResidentData, image + mDataOffset, mDataSize);
    AddDepFile(names.mBin, mResidentData, mDataBytes);
    mAttribVault = Attrib::AddVault(names.mVlt, image + mLoadDataOffset, mLoadDataBytes, &mCollectionCount);
    if (mAttribVault == nullptr) {
        RemoveDepFile(names.mBin);
        bFree(mResidentData);
        mResidentData = nullptr;
        return false;
    }
    mAssetID = Attrib::StringToAssetID(names.mVlt);
    mFlags |= kFlagResident;
    return true;
}

bool GVault::PreloadTransient(u8* image, IAttribAllocator* allocator, unsigned allocatedBytesBefore) {
    const PartNames names(mName);
    {
        WithAllocator with(allocator);
        AddDepFile(names.mBin, image + mDataOffset, mDataBytes);
        mAttribVault = Attrib::AddVault(names.mVlt, image + mLoadDataOffset, mLoadDataBytes, &mCollectionCount);
        if (mAttribVault == nullptr) RemoveDepFile(names.mBin);
    }
    mAllocator = allocator;
    const auto* logging = static_cast<const LoggingAttribAllocator*>(allocator);
    mAttribBytes = logging->GetAllocatedBytes() - allocatedBytesBefore;
    mAssetID = Attrib::StringToAssetID(names.mVlt);
    mObjectStorageSize = 0;
    mObjectCount = 0;
    return mAttribVault != nullptr;
}

void GVault::FinalizePreloading() {
    mObjectStorageSize = ((mObjectStorageSize + 15u) & ~15u) + kObjectBlockHeaderRoom;
    // The sum by binding misses instances of a kind's template that carry no
    // binding, which the object block builds all the same: never less than
    // the block's own measurement (the vault is loaded while this runs).
    const unsigned measured = GObjectBlock::MeasureStorage(this);
    if (measured > mObjectStorageSize) mObjectStorageSize = measured;
    if (!IsResident()) return;
    mObjectStorage = bMalloc(int(mObjectStorageSize), 0);
    mOwnsObjectStorage = true;
}

bool GVault::InitTransient(u8* slotBuffer, u8* descriptionBuffer) {
    if (IsLoaded()) return true;
    const PartNames names(mName);
    mAttribBlock = slotBuffer + mDataSize;
    mObjectStorage = mAttribBlock + mAttribBytes;
    DestroyAllocator(mAllocator, mAllocatorIsBlock);
    auto* block = new (gFastMem.Alloc(sizeof(BlockLoadingAttribAllocator), "BlockLoadingAttribAllocator"))
        BlockLoadingAttribAllocator(mAttribBlock, mAttribBytes);
    mAllocator = block;
    mAllocatorIsBlock = true;
    {
        WithAllocator with(block);
        AddDepFile(names.mBin, slotBuffer, mDataBytes);
        mAttribVault = Attrib::AddVault(names.mVlt, descriptionBuffer, mLoadDataBytes);
        if (mAttribVault == nullptr) RemoveDepFile(names.mBin);
    }
    mAssetID = Attrib::StringToAssetID(names.mVlt);
    if (mAttribVault != nullptr && block->Overflowed()) {
        OSReport("gameplay vault %s needs %u bytes of attribute memory, more than the %u it was measured with: refused\n",
                 mName, block->GetAllocatedBytes(), mAttribBytes);
        UnloadCollections();
        UnloadDevault();
    }
    if (mAttribVault != nullptr && GManagerBase::mObj) GManagerBase::mObj->NotifyVaultLoaded(this);
    return mAttribVault != nullptr;
}

void GVault::UnloadDereference() {
    // Whatever holds the vault's collections lets go before they are released.
    if (IsLoaded() && GManagerBase::mObj) GManagerBase::mObj->NotifyVaultUnloading(this);
    {
        WithAllocator with(IsResident() ? nullptr : mAllocator);
        DestroyGameplayObjects();
    }
    if (mOwnsObjectStorage && mObjectStorage) bFree(mObjectStorage);
    mOwnsObjectStorage = false;
    mObjectStorage = nullptr;
}

void GVault::UnloadCollections() {
    if (mAttribVault == nullptr) return;
    // Deinitialising releases the collections the vault made, and the garbage
    // pass deletes those nothing else holds.
    WithAllocator with(IsResident() ? nullptr : mAllocator);
    mAttribVault->Clean();
    mAttribVault->Deinitialize();
    Attrib::Database::CollectGarbage();
}

void GVault::UnloadDevault() {
    if (mAttribVault != nullptr) {
        const PartNames names(mName);
        WithAllocator with(IsResident() ? nullptr : mAllocator);
        mAttribVault->Release(mAssetID);
        mAttribVault = nullptr;
        RemoveDepFile(names.mBin);
        Attrib::RemoveVault(names.mVlt);
        Attrib::Database::CollectGarbage();
    }
    // A transient vault's allocator goes with it, loaded or not (a vault the
    // database refused while being measured still holds one).
    if (!IsResident()) {
        DestroyAllocator(mAllocator, mAllocatorIsBlock);
        mAllocator = nullptr;
        mAllocatorIsBlock = false;
    }
    if (mResidentData) bFree(mResidentData);
    mResidentData = nullptr;
    mFlags &= ~kFlagResident;
}

void GVault::Unload() {
    UnloadDereference();
    UnloadCollections();
    UnloadDevault();
}
