// The four slots of transient gameplay vaults: each holds one vault of its
// slot class at a time in a buffer sized at start-up, so loading during play
// takes nothing from the general heap.
#include "foundation/files/bfile.h"
#include "foundation/memory/heap.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/manager/gvault.h"
#include "platform/os_report.h"

#include <algorithm>
#include <cstring>

// Keeps transient gameplay vaults in slot buffers and moves them in and out. The slot and
// description buffers must be allocated first, since LoadVaultSync refuses a vault that does not
// fit them. A load evicts the slot's holder, reads the two parts of the vault from the pack image
// or the pack file, sets the vault up in the buffer and, during gameplay, creates its objects.
// Instances are connected after that, once for a whole batch. Destruction empties the slots, then
// destroys the vaults, and frees the loaded image last.
GManager::~GManager() {
    ClearStockCars();
    ReleaseRiredTraps();
    ReleaseMilestones();
    FreeAllIcons();
    ReleaseStreamingBuffers();
    // The vaults first: the resident one was added in place from the image.
    DestroyVaults();
    if (mLoadedImage) bFree(mLoadedImage);
}

// Call this while the slot holds no vault, because an old buffer is freed without an Unload. A
// size of 0 still gets a 16-byte buffer, but mSize stays 0, so LoadVaultSync refuses any vault
// with a footprint for that slot.
void GManager::AllocateSlot(unsigned slot, unsigned size) {
    if (slot >= kNumSlots) return;
    if (mSlots[slot].mBuffer) bFree(mSlots[slot].mBuffer);
    mSlots[slot].mBuffer = static_cast<u8*>(bMalloc(int(size ? size : 16), 0));
    mSlots[slot].mSize = size;
}

// One buffer serves all slots, so a description lasts there just until the next load into any
// slot.
void GManager::AllocateDescriptionBuffer(unsigned size) {
    if (mDescriptionBuffer) bFree(mDescriptionBuffer);
    mDescriptionBuffer = static_cast<u8*>(bMalloc(int(size ? size : 16), 0));
    mDescriptionSize = size;
}

// Each vault is unloaded before the buffer it lives in is freed. The fields are reset, so a second
// call, such as the destructor's after an explicit one, finds nothing to do.
void GManager::ReleaseStreamingBuffers() {
    for (Slot& s : mSlots) {
        if (s.mVault) s.mVault->Unload();
        if (s.mBuffer) bFree(s.mBuffer);
        s = Slot{};
    }
    if (mDescriptionBuffer) bFree(mDescriptionBuffer);
    mDescriptionBuffer = nullptr;
    mDescriptionSize = 0;
}

// Evicts the slot's holder and enters the new vault as holder before anything is read. A caller
// whose load then fails must clear mVault again, as LoadVaultSync does. Null is returned for a
// null vault or one without a slot.
u8* GManager::GetAvailableVaultBuffer(GVault* vault) {
    const int slot = vault ? vault->GetSlot() : -1;
    if (slot < 0) return nullptr;
    Slot& s = mSlots[slot];
    // The holder goes whatever its lock: only UnloadSlot honours locks.
    if (s.mVault && s.mVault != vault) s.mVault->Unload();
    s.mVault = vault;
    return s.mBuffer;
}

// Fills both buffers without checking their sizes; LoadVaultSync has compared them with the vault
// beforehand. With a pack image set, the file is not touched.
bool GManager::ReadVaultData(GVault* vault, u8* data, u8* description) {
    if (mPackImage) {
        std::memcpy(data, mPackImage + vault->GetDataOffset(), vault->GetDataSize());
        std::memcpy(description, mPackImage + vault->GetLoadDataOffset(), vault->GetLoadDataSize());
        return true;
    }
    bFile* f = bOpen(mVaultPack, 1, 1);
    if (f == nullptr) {
        OSReport("%s: cannot be opened; gameplay vault %s is not loaded\n", mVaultPack, vault->GetName());
        return false;
    }
    // The offsets come from the compressed pack: a shorter file would leave the slot half read.
    const u64 end = std::max(u64(vault->GetDataOffset()) + vault->GetDataSize(),
                             u64(vault->GetLoadDataOffset()) + vault->GetLoadDataSize());
    // end is the further end of the two parts, summed in 64 bits. An offset of 0xFFFFFFF0 plus a
    // size of 0x20 gives 0x100000010 and is refused, where a 32-bit sum would wrap to 0x10 and
    // pass.
    if (end > u64(bFileSize(f))) {
        OSReport("%s: %d bytes, too short for gameplay vault %s (its data ends at 0x%llx); it is not loaded\n", mVaultPack,
                 bFileSize(f), vault->GetName(), static_cast<unsigned long long>(end));
        bClose(f);
        return false;
    }
    bSeek(f, int(vault->GetDataOffset()), 0);
    bRead(f, data, int(vault->GetDataSize()));
    bSeek(f, int(vault->GetLoadDataOffset()), 0);
    bRead(f, description, int(vault->GetLoadDataSize()));
    bClose(f);
    return true;
}

// Returns true for a vault that is already loaded and false for null or a vault without a slot.
// Pass connect as false when loading several, and connect once afterwards.
bool GManager::LoadVaultSync(GVault* vault, bool connect) {
    if (vault == nullptr) return false;
    if (vault->IsLoaded()) return true;
    const int slot = vault->GetSlot();
    if (slot < 0) return false;
    // A vault larger than its slot (or its description larger than the shared
    // buffer) was not counted when the slots were sized: refused, not overrun.
    if (vault->GetFootprint() > mSlots[slot].mSize || vault->GetLoadDataSize() > mDescriptionSize) {
        OSReport("gameplay vault %s (%u bytes, description %u) does not fit slot %d (%u bytes, description %u)\n",
                 vault->GetName(), vault->GetFootprint(), vault->GetLoadDataSize(), slot, mSlots[slot].mSize,
                 mDescriptionSize);
        return false;
    }
    // Eviction happens here, after the size check, so a vault that does not fit leaves the present
    // holder in place. A failure past this point leaves the slot empty.
    u8* buffer = GetAvailableVaultBuffer(vault);
    if (!ReadVaultData(vault, buffer, mDescriptionBuffer)) {
        mSlots[slot].mVault = nullptr;
        return false;
    }
    if (!vault->InitTransient(buffer, mDescriptionBuffer)) {
        OSReport("%s: gameplay vault %s is not a vault as read from it; it is not loaded\n",
                 mPackImage ? "the gameplay pack" : mVaultPack, vault->GetName());
        mSlots[slot].mVault = nullptr;
        return false;
    }
    if (GetInGameplay()) vault->CreateGameplayObjects();
    if (GetInGameplay() && connect) ConnectRuntimeInstances();
    return true;
}

// Null entries are skipped. If two vaults of the batch share a slot, the later one evicts the
// earlier despite its lock.
void GManager::LoadSyncTransient(GVault** vaults, unsigned count) {
    for (unsigned i = 0; i < count; ++i)
        if (vaults[i]) vaults[i]->LockVault();
    bool loaded = false;
    for (unsigned i = 0; i < count; ++i) {
        if (vaults[i] == nullptr || vaults[i]->IsLoaded()) continue;
        loaded |= LoadVaultSync(vaults[i], false);
    }
    for (unsigned i = 0; i < count; ++i)
        if (vaults[i]) vaults[i]->UnlockVault();
    // The connection pass is left out when the batch loaded nothing new.
    if (loaded && GetInGameplay()) ConnectRuntimeInstances();
}

// Returns true only when a vault was dropped; a slot number out of range, an empty slot and a
// locked holder all give false.
bool GManager::UnloadSlot(unsigned slot) {
    if (slot >= kNumSlots) return false;
    Slot& s = mSlots[slot];
    if (s.mVault == nullptr || s.mVault->IsLocked()) return false;
    s.mVault->Unload();
    s.mVault = nullptr;
    return true;
}

// The vaults passed in are the ones to keep: they are locked while the slots named by the mask are
// emptied. With a null list and a count of 0, nothing is kept by this call.
void GManager::UnloadTransientVaults(GVault** vaults, unsigned count, u32 slotClassMask) {
    for (unsigned i = 0; i < count; ++i)
        if (vaults[i]) vaults[i]->LockVault();
    const struct {
        u32 mClass;
        unsigned mSlot;
    } order[] = {{GVault::kSlot1, 1}, {GVault::kSlot2, 2}, {GVault::kSlot3, 3}, {GVault::kSlotRaceBin, 0}};
    for (const auto& o : order)
        if (slotClassMask & o.mClass) UnloadSlot(o.mSlot);
    for (unsigned i = 0; i < count; ++i)
        if (vaults[i]) vaults[i]->UnlockVault();
    // Runs even if no slot was emptied, unlike the pass in LoadSyncTransient.
    if (GetInGameplay()) ConnectRuntimeInstances();
}
