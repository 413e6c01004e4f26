// The start-up of the gameplay vaults: the table from the pack, the resident
// vault, every transient vault measured once with its own allocator, the
// object storage each vault needs, then the instance map sized for them and
// the transient vaults dropped until races ask for them.
#include "foundation/base/bstring.h"
#include "foundation/base/data_fault.h"
#include "foundation/files/bfile.h"
#include "foundation/memory/heap.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/manager/gvault.h"
#include "gameplay/manager/object_block.h"
#include "gameplay/manager/vault_allocators.h"
#include "gameplay/objects/activities.h"
#include "gameplay/objects/characters.h"
#include "gameplay/objects/triggers.h"
#include "gameplay/race/race_database.h"
#include "platform/os_report.h"
#include "sim/attrib/database.h"

#include <algorithm>
#include <cstring>
#include <new>

// Brings the pack from its compressed file to slots that are ready for streaming, in two phases.
// InitializeVaults unpacks the image and passes it to InitializeVaultsFromImage, which loads the
// resident vault, loads the others to measure them, and adds up the object storage each needs.
// InitializeVaultStreaming later turns these figures into buffers, an instance map and the final
// collection table, and unloads the transient vaults. The image must outlive the first phase,
// because the resident vault stays in it. The temporary pool lasts until the measured vaults are
// gone.
unsigned GManagerBase::PaddedSizeOfBinding(u8 binding) {
    using Gameplay::TemplateBinding;
    switch (TemplateBinding(binding)) {
    case TemplateBinding::Activity: return GObjectBlock::GetPaddedObjectSize<GActivity>();
    case TemplateBinding::Handler: return GObjectBlock::GetPaddedObjectSize<GHandler>();
    case TemplateBinding::State: return GObjectBlock::GetPaddedObjectSize<GState>();
    case TemplateBinding::Character: return GObjectBlock::GetPaddedObjectSize<GCharacter>();
    case TemplateBinding::Marker: return GObjectBlock::GetPaddedObjectSize<GMarker>();
    case TemplateBinding::Trigger: return GObjectBlock::GetPaddedObjectSize<GTrigger>();
    case TemplateBinding::TrackLayout: return GObjectBlock::GetPaddedObjectSize<GTrackLayout>();
    default: return 0;
    }
}

// On failure no vault is left in the table and the caller still owns the image, so it may free it.
// On success the image must stay until the vaults are destroyed.
bool GManagerBase::InitializeVaultsFromImage(u8* image, unsigned size, const char* fileName) {
    if (!BuildVaultTable(image, size, fileName)) return false;
    mStartupImage = image;
    GVault* core = FindVault("gpcore");
    if (core == nullptr || !core->LoadResident(image)) {
        OSReport("%s: no resident vault \"gpcore\" could be loaded\n", fileName ? fileName : "gameplay pack");
        DestroyVaults();
        mStartupImage = nullptr;
        return false;
    }
    // Looked up after the resident load, because gpcore is the vault that brings the database and
    // the class.
    if (mGameplayClass == nullptr) {
        const Attrib::Database* db = Attrib::Database::Get();
        mGameplayClass = db ? db->GetClass(Gameplay::kClassKey) : nullptr;
    }
    // Room for every collection of every vault at once, made before any
    // measuring allocator is installed: a table grown during a measurement
    // would be counted to that vault and live in the temporary pool.
    constexpr unsigned kTemporaryClassNodes = 16384;
    if (mGameplayClass) mGameplayClass->SetTableBuffer(nullptr, Attrib::Class::GetTableNodeSize() * kTemporaryClassNodes);
    for (unsigned i = 0; i < mNumVaults; ++i) {
        GVault& v = mVaults[i];
        // The resident vault is already loaded and must not be loaded a second time as a transient
        // one.
        if (&v == core) continue;
        // An allocator for each vault keeps its figures apart from the others'. If none can be
        // had, the vault is reported and the loop goes on, so one failure does not stop the
        // start-up.
        IAttribAllocator* a = GetVaultAllocator();
        if (a == nullptr || !v.PreloadTransient(image, a)) {
            // A vault the database refuses stays unloaded: races that name it find nothing.
            OSReport("%s: gameplay vault %s could not be measured\n", fileName ? fileName : "gameplay pack", v.GetName());
        }
    }
    // Must run while the measured vaults are still loaded, because it walks the collections they
    // put in the class.
    CalculateVaultStorage();
    FindKeyReductionShifts();
    return true;
}

// Charges each collection that becomes an object to the vault it came from: the padded object size
// plus 8 bytes for each connection. An activity with one reference costs the padded size of
// GActivity plus 8. Without the gameplay class nothing is counted and no vault is finalized.
void GManagerBase::CalculateVaultStorage() {
    if (mGameplayClass == nullptr) return;
    for (Attrib::Key k = mGameplayClass->GetFirstCollection(); k != 0; k = mGameplayClass->GetNextCollection(k)) {
        const Attrib::Gen::gameplay c(mGameplayClass->GetCollection(k), 0);
        // Templates and collections without a binding produce no object, so they take no storage.
        if (c.IsTemplate() || c.TemplateBinding() == 0) continue;
        const unsigned padded = PaddedSizeOfBinding(c.TemplateBinding());
        if (padded == 0) continue;
        const Attrib::Vault* source = c.GetConstCollection()->GetSource();
        for (unsigned i = 0; i < mNumVaults; ++i) {
            // A vault that was not loaded can have a null attribute vault. Without the null test
            // on source, a collection with no source would be charged to the first such vault.
            if (mVaults[i].GetAttribVault() != source || source == nullptr) continue;
            mVaults[i].AddObjectStorage(padded + 8 * GObjectBlock::CalcNumConnections(k));
            break;
        }
    }
    // Finalizing waits until the walk has ended, because a vault's collections can turn up
    // anywhere in it. The resident vault is finalized here too.
    for (unsigned i = 0; i < mNumVaults; ++i) mVaults[i].FinalizePreloading();
}

// The flag is set even without vaults; the buffers and the instance map are then left out.
void GManagerBase::InitializeVaultStreaming() {
    mVaultStreaming = true;
    if (mNumVaults == 0) return; // no pack read: nothing to stream
    AllocateStreamingBuffers();
    FinishVaultStreaming();
}

void GManagerBase::FinishVaultStreaming() {
    unsigned objects = 0, collections = 0, largestObjects = 0, largestCollections = 0;
    for (unsigned i = 0; i < mNumVaults; ++i) {
        const GVault& v = mVaults[i];
        // Resident vaults are all present together, so their counts are summed. Of the transient
        // ones just a few are present at a time, so the largest is taken to stand for each.
        if (v.IsResident()) {
            objects += v.GetObjectCount();
            collections += v.GetCollectionCount();
        } else {
            // The two maxima may come from different vaults, which errs on the large side.
            largestObjects = std::max(largestObjects, v.GetObjectCount());
            largestCollections = std::max(largestCollections, v.GetCollectionCount());
        }
    }
    // With 9 resident collections, 3 in the largest transient vault and a limit that makes the
    // factor 4, collections becomes 9 + 12 = 21. The final table then gets room for 31, which is
    // 1.5 times 21 rounded down.
    objects += largestObjects * (GetMaxTransientVaults() + 1);
    collections += largestCollections * (GetMaxTransientVaults() + 1);
    CreateInstanceMap(objects, collections);
    for (unsigned i = 0; i < mNumVaults; ++i)
        if (mVaults[i].IsTransient()) mVaults[i].Unload();
    // Closes the pool that the measured vaults were using, so it has to follow the unloads.
    AfterUnloadTransientVaults();
    // The final table: half again the collections the resident and the
    // largest transient vaults can bring (refused, keeping the temporary one,
    // should that be too small for what is loaded).
    if (mGameplayClass)
        mGameplayClass->SetTableBuffer(nullptr, Attrib::Class::GetTableNodeSize() * unsigned(1.5f * float(collections)));
    // Just the pointer is dropped; the image stays, since the resident vault still uses it.
    mStartupImage = nullptr;
}

// ---- GManager's steps --------------------------------------------------------------

IAttribAllocator* GManager::GetVaultAllocator() {
    constexpr unsigned kTempPoolSize = 0x164000;
    // The pool is made on the first call and shared by the later ones; a negative number means
    // there is none. If no pool number is free, the caller gets null and reports the vault as not
    // measured.
    if (mTempPool < 0) {
        mTempPool = bGetFreeMemoryPoolNum();
        if (mTempPool < 0) return nullptr;
        mTempPoolMemory = bMalloc(int(kTempPoolSize), 0);
        bInitMemoryPool(mTempPool, mTempPoolMemory, int(kTempPoolSize), "GManager Temp");
        bSetMemoryPoolDebugTracing(mTempPool, false);
    }
    return new (bMalloc(int(sizeof(PreloadingAttribAllocator)), 0)) PreloadingAttribAllocator(mTempPool);
}

// Call this after the transient vaults are unloaded. The pool is closed before its memory is
// freed, and the reset fields make a second call harmless.
void GManager::AfterUnloadTransientVaults() {
    if (mTempPool < 0) return;
    bCloseMemoryPool(mTempPool);
    bFree(mTempPoolMemory);
    mTempPool = -1;
    mTempPoolMemory = nullptr;
}

void GManager::AllocateStreamingBuffers() {
    // A slot that no vault asks for keeps 0, so AllocateSlot gives it a token buffer that
    // LoadVaultSync treats as having no room.
    unsigned largest[kNumSlots] = {};
    if (const GRaceDatabase* db = GRaceDatabase::mObj) {
        // The slots hold what the races and bins can ask for at once.
        for (unsigned b = 0; b < db->GetBinCount(); ++b)
            if (const GVault* v = db->GetBin(b)->GetChildVault(); v && v->IsTransient())
                largest[0] = std::max(largest[0], v->GetFootprint());
        for (unsigned r = 0; r < db->GetRaceCount(); ++r) {
            const GRaceParameters* race = db->GetRaceParameters(r);
            // The index is the slot number. Slot 0 is null here because the bins above have
            // already settled it. Region vaults of 300 and 500 bytes would give slot 1 a size of
            // 500.
            const GVault* bySlot[kNumSlots] = {nullptr, race->GetRegionVault(), race->GetRaceVault(),
                                               race->GetTrackVault()};
            for (unsigned s = 1; s < kNumSlots; ++s)
                if (bySlot[s] && bySlot[s]->IsTransient()) largest[s] = std::max(largest[s], bySlot[s]->GetFootprint());
        }
    } else {
        // Without races (tests), the slot-class flags the vaults carry.
        const u32 classes[kNumSlots] = {GVault::kSlotRaceBin, GVault::kSlot1, GVault::kSlot2, GVault::kSlot3};
        for (unsigned s = 0; s < kNumSlots; ++s)
            for (unsigned i = 0; i < GetNumVaults(); ++i) {
                const GVault* v = GetVault(i);
                if (v->IsTransient() && v->GetSlot() == int(s) && v->IsFlagSet(classes[s]))
                    largest[s] = std::max(largest[s], v->GetFootprint());
            }
    }
    for (unsigned s = 0; s < kNumSlots; ++s) AllocateSlot(s, largest[s]);
    // Taken over all transient vaults, not just those that races name, because the single
    // description buffer serves every slot.
    unsigned description = 0;
    for (unsigned i = 0; i < GetNumVaults(); ++i)
        if (GetVault(i)->IsTransient()) description = std::max(description, GetVault(i)->GetLoadDataSize());
    AllocateDescriptionBuffer(description);
}

// The caller owns the returned image and frees it with bFree. Null means that the file is missing
// or could not be unpacked, and the reason has been reported.
u8* GManager::LoadVaultPackImage(unsigned* size) const {
    *size = 0;
    char name[128];
    bStrNCpy(name, mVaultPack ? mVaultPack : "", int(sizeof name));
    // Ends the string whatever the copy did with a name of 128 characters or more.
    name[sizeof name - 1] = '\0';
    // Both extensions have four characters, so the terminator stays where it was:
    // GLOBAL\GAMEPLAY.BIN becomes GLOBAL\GAMEPLAY.LZC. mVaultPack itself is not changed, and
    // ReadVaultData later opens the uncompressed file under it.
    if (char* bin = bStrIStr(name, ".BIN")) std::memcpy(bin, ".LZC", 4);
    int fileSize = 0;
    u8* file = static_cast<u8*>(bGetFile(name, &fileSize, 0));
    if (file == nullptr) {
        OSReport("%s: the gameplay pack is missing\n", name);
        return nullptr;
    }
    DataFault fault;
    u8* image = DecompressVaultPack(file, unsigned(fileSize), size, fault);
    // The compressed bytes are no longer needed whether or not the unpacking worked, so they are
    // freed before the result is looked at.
    bFree(file);
    if (image == nullptr) OSReport("%s @0x%x: %s\n", name, unsigned(fault.mOffset), fault.mText);
    return image;
}

// mLoadedImage marks a start-up that succeeded, so a second call returns true without repeating
// it, while a failed one can be tried again.
bool GManager::InitializeVaults() {
    if (mLoadedImage != nullptr) return true;
    unsigned size = 0;
    u8* image = LoadVaultPackImage(&size);
    if (image == nullptr) return false;
    if (!InitializeVaultsFromImage(image, size, mVaultPack)) {
        // Allowed here because InitializeVaultsFromImage has left no vault that points into the
        // image.
        bFree(image);
        return false;
    }
    // The manager owns the image from here on, and its destructor frees it after the vaults.
    mLoadedImage = image;
    AllocateMilestones();
    AllocateRiredTraps();
    return true;
}
