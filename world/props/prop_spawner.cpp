// Prop spawning: the pack loader with its checks, the spawner operations on
// one record, the section memory and the walks over every loaded spawner.
#include "world/props/prop_spawner.h"

#include "foundation/base/data_fault.h"
#include "foundation/files/chunk_format.h"
#include "foundation/files/chunk_loader.h"
#include "foundation/files/chunk_walk.h"
#include "platform/os_report.h"
#include "sim/attrib/attrib.h"
#include "sim/attrib/database.h"
#include "sim/iface/world_calls.h"
#include "sim/sim/sim_system.h"
#include "world/props/prop_anim.h"
#include "world/props/prop_model.h"
#include "world/scenery/scenery.h"
#include "world/world_object.h"

#include <cstdint>

namespace Props {

PropSectionQ ThePropSections;
unsigned ThePropExclusions = 0;
PropsHooks gPropsHooks;

namespace {

// Both ends are null when no pack is loaded. The links lie inside the packs, so a pack's memory
// must stay in place until it is unlinked.
SpawnerPack* sFirst = nullptr; // TheSpawnerPacks: the loaded packs, in load order
SpawnerPack* sLast = nullptr;
unsigned sWalks = 0;
const Attrib::Class* sSmackableClass = nullptr; // TheSmackableClass

// Compares addresses without reading the pack asked about, so a refused pack can be tested too.
bool IsListed(const SpawnerPack* pack) {
    for (const SpawnerPack* p = sFirst; p != nullptr; p = p->mNext.Get())
        if (p == pack) return true;
    return false;
}

void Link(SpawnerPack* pack) {
    pack->mNext = nullptr;
    pack->mPrev = sLast;
    if (sLast != nullptr) sLast->mNext = pack;
    else sFirst = pack;
    sLast = pack;
}

void Unlink(SpawnerPack* pack) {
    if (!IsListed(pack)) return; // refused at its load
    SpawnerPack* prev = pack->mPrev.Get();
    SpawnerPack* next = pack->mNext.Get();
    if (prev != nullptr) prev->mNext = next;
    else sFirst = next;
    if (next != nullptr) next->mPrev = prev;
    else sLast = prev;
    // Cleared so that the pack holds no links into the list after it has left.
    pack->mNext = nullptr;
    pack->mPrev = nullptr;
}

// The next link is read after the callback has run, so f may create or release models but must not
// link or unlink packs.
template <class F>
void ForEachSpawner(F&& f) {
    ++sWalks;
    for (SpawnerPack* p = sFirst; p != nullptr; p = p->mNext.Get())
        for (int i = 0; i < p->GetNumSpawners(); ++i) f(p->GetSpawner(i));
}

// May be null, so each caller tests the result.
SceneryOverrideInfo* Override(const Spawner& s) { return GetSceneryOverrideInfo(s.mOverrideIndex); }

// Without the hook no race is assumed, and section memory may expire.
bool ActivelyRacing() { return gPropsHooks.IsActivelyRacing != nullptr && gPropsHooks.IsActivelyRacing(); }

void RestoreIcons(int section) {
    if (gPropsHooks.RestorePursuitBreakerIcons != nullptr) gPropsHooks.RestorePursuitBreakerIcons(section);
}

// The file is little-endian like this host: swapping a word leaves it as it is.
template <class T>
void Swap(T&) {}

} // namespace

// ---- Section memory -------------------------------------------------------------------------

void PropSection::Set(int i, bool on) {
    if (i < 0 || i >= kMaxSpawners) return;
    // Spawner 37 is bit 5 of word 1. An index outside the range is ignored above, before it can
    // reach the array.
    const u32 bit = 1u << (i % 32);
    if (on) mBits[i / 32] |= bit;
    else mBits[i / 32] &= ~bit;
}

bool PropSection::Any() const {
    for (u32 w : mBits)
        if (w != 0) return true;
    return false;
}

void PropSection::ClearAll() {
    for (u32& w : mBits) w = 0;
}

void PropSectionQ::Reset() {
    mCount = 0;
    // The head starts at -1 so that the first Push lands in entry 0.
    mHead = -1;
    mTail = 0;
    for (PropSection& e : mEntries) e = PropSection();
}

// Adds the newest entry. When the ring is full the head lands on the oldest entry and overwrites
// it, so the tail moves on with it and the count stays. The returned reference names a place in
// the ring, and later calls may put another section there.
PropSection& PropSectionQ::Push(const PropSection& entry) {
    mHead = (mHead + 1) % kCapacity;
    if (mCount == kCapacity) mTail = (mTail + 1) % kCapacity;
    else ++mCount;
    mEntries[mHead] = entry;
    return mEntries[mHead];
}

// Drops the oldest entry. Emptying the ring puts head and tail back to their starting values.
void PropSectionQ::Pop() {
    if (mCount == 0) return;
    mTail = (mTail + 1) % kCapacity;
    if (--mCount == 0) {
        mHead = -1;
        mTail = 0;
    }
}

PropSection* PropSectionQ::Find(int section) {
    for (int i = 0; i < mCount; ++i)
        if (At(i).mSection == section) return &At(i);
    return nullptr;
}

PropSection& PropSectionQ::FindOrAdd(int section) {
    for (int i = 0; i < mCount; ++i) {
        if (At(i).mSection != section) continue;
        // Moved to the newest place: the newer entries each step back one,
        // so no other section's memory is dropped.
        const PropSection found = At(i);
        // Runs from the found place towards the newest so that each entry is copied before it is
        // overwritten. With A, B, C from newest to oldest and C wanted, B moves to 2, A to 1, and
        // C is then stored at 0.
        for (int j = i; j > 0; --j) At(j) = At(j - 1);
        At(0) = found;
        return At(0);
    }
    PropSection fresh;
    fresh.mSection = section;
    // In a full queue this forgets the section that was left or refreshed longest ago.
    return Push(fresh);
}

// ---- One spawner ----------------------------------------------------------------------------

void Spawner::EndianSwap() {
    Swap(mOrientation);
    Swap(mPosition);
    Swap(mNameKey);
    Swap(mCollisionKey);
    Swap(mType);
    Swap(mOverrideIndex);
    Swap(mFlags);
    Swap(mSpawnerID);
    Swap(mExclusionMask);
    Swap(mScenerySection);
    Swap(mSceneryInstance);
}

// True means that a model exists, whether new or already there. A disabled group, missing
// attributes or a refusal by CreateInstance gives false, and the instance is left as it was.
bool Spawner::CreateModel() {
    if (mModel) return true;
    if (IsSceneryGroupDisabled()) return false;
    const Attrib::Collection* attributes = FindAttributes(UCrc32(mType));
    if (attributes == nullptr) return false;
    Scenery* model = Scenery::CreateInstance(*this, attributes);
    mModel = model;
    return model != nullptr;
}

void Spawner::ReleaseModel() {
    // The pointer is taken out first, because the model's destructor clears mModel itself.
    Scenery* model = mModel.Get();
    if (model == nullptr) return;
    Scenery::DestroyInstance(model); // clears the slot and shows the instance
    mModel = nullptr;
}

// An animated prop is drawn by its animation, so the request goes to the animator and the override
// record is left alone. A handle that has no animator yet has nothing to switch, and the call does
// nothing.
void Spawner::HideInstance() {
    if (AnimHandle* h = mAnimHandle.Get()) {
        if (IAnimator* a = h->GetAnimator()) a->SetPropState(IAnimator::kVisible, false);
        return;
    }
    if (SceneryOverrideInfo* o = Override(*this)) o->SetExcludeFlags(u16(~kExcludeHiddenByProps), kExcludeHiddenByProps);
}

void Spawner::ShowInstance() {
    if (AnimHandle* h = mAnimHandle.Get()) {
        if (IAnimator* a = h->GetAnimator()) a->SetPropState(IAnimator::kVisible, true);
        return;
    }
    if (SceneryOverrideInfo* o = Override(*this)) o->SetExcludeFlags(u16(~kExcludeHiddenByProps), 0);
}

bool Spawner::IsInstanceVisible() const {
    if (AnimHandle* h = mAnimHandle.Get()) {
        IAnimator* a = h->GetAnimator();
        // A handle without an animator counts as not visible, since nothing draws the prop.
        return a != nullptr && a->GetPropState(IAnimator::kVisible);
    }
    // Without an override record nothing can hide the instance.
    const SceneryOverrideInfo* o = Override(*this);
    // Either bit is enough to hide the instance: the one HideInstance sets, or the one for a
    // disabled group, which ShowInstance does not clear.
    return o == nullptr || (o->mExcludeFlags & (kExcludeHiddenByProps | kExcludeGroupDisabled)) == 0;
}

bool Spawner::IsSceneryGroupDisabled() const {
    const SceneryOverrideInfo* o = Override(*this);
    return o != nullptr && (o->mExcludeFlags & kExcludeGroupDisabled) != 0;
}

// Persistence is read from the model's collection, so a spawner without a model is not persistent.
bool Spawner::IsPersistent() const {
    const Scenery* model = mModel.Get();
    return model != nullptr && model->Flag(kPersistentKey);
}

void Spawner::BindAnim() {
    if (mAnimHandle || !(mFlags & kAnimated)) return;
    // Lock gives null for ID 0 or a full store. The slot then stays empty, and the spawner behaves
    // like one that is not animated: it uses its override record and gets a plain Scenery.
    mAnimHandle = AnimHandle::Lock(mSpawnerID, this, nullptr);
}

void Spawner::ReleaseAnim() {
    AnimHandle* h = mAnimHandle.Get();
    // Cleared before the release, because ReleaseSpawner may destroy the handle and the slot must
    // not keep its address.
    mAnimHandle = nullptr;
    if (h != nullptr) h->ReleaseSpawner();
}

// Copies the animator's pose into the spawner's record, where Scenery::GetSceneryTransform reads
// it. Without an animator or a pose, the record keeps its last place and both velocities become
// zero.
bool Spawner::Pose(UMath::Vector3& linearVelocity, UMath::Vector3& angularVelocity) {
    AnimHandle* h = mAnimHandle.Get();
    IAnimator* a = h != nullptr ? h->GetAnimator() : nullptr;
    UMath::Matrix4 m;
    UMath::Vector3 v{}, w{};
    if (a == nullptr || !a->GetPropPose(&m, &v, &w)) {
        linearVelocity = UMath::Vector3{};
        angularVelocity = UMath::Vector3{};
        return false;
    }
    mPosition = UMath::Vector3{m.v3.x, m.v3.y, m.v3.z};
    // The position has been saved above; the row is now cleared so that only the rotation is
    // converted.
    m.v3 = UMath::Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    UMath::fpu::Matrix4ToQuaternion(m, mOrientation);
    linearVelocity = v;
    angularVelocity = w;
    return true;
}

namespace {
// Goes from the override record to its section, then to the instance, then to its scenery info.
// Both indices come from loaded data and are checked against the section's counts, and a break at
// any step gives null.
const SceneryInfo* InfoOf(const Spawner& s) {
    const SceneryOverrideInfo* o = GetSceneryOverrideInfo(s.mOverrideIndex);
    ScenerySectionHeader* h = o != nullptr ? GetScenerySectionHeader(o->mSectionNumber) : nullptr;
    if (h == nullptr || o->mInstanceIndex < 0 || o->mInstanceIndex >= h->mNumInstances) return nullptr;
    const SceneryInstance& inst = h->mInstances.Get()[o->mInstanceIndex];
    if (inst.mInfoIndex < 0 || inst.mInfoIndex >= h->mNumInfos) return nullptr;
    return &h->mInfos.Get()[inst.mInfoIndex];
}
} // namespace

u32 Spawner::GetRenderMesh() const {
    if (const SceneryInfo* info = InfoOf(*this))
        for (u32 name : info->mModelHash)
            if (name != 0) return name;
    return kDefaultRenderMesh;
}

const SceneryHierarchy* Spawner::GetRenderHeirarchy() const {
    const SceneryInfo* info = InfoOf(*this);
    return info != nullptr ? info->mHierarchy.Get() : nullptr;
}

// The record now lies at a new address, while its model and handle still point to the old one.
// Lock finds the living handle by its key and stores the new address; the null animator leaves the
// bound one in place.
void Spawner::OnMoved() {
    if (Scenery* model = mModel.Get()) model->SetSpawner(this);
    if (mAnimHandle) AnimHandle::Lock(mSpawnerID, this, nullptr);
}

// ---- Packs ----------------------------------------------------------------------------------

SpawnerPack* CheckSpawnerPack(void* payload, u32 size, DataFault* fault) {
    // Counts the bytes up to the next aligned address. If the alignment were 16, an address ending
    // in 8 would give 8; the outer remainder turns a full step into 0 for an address that is
    // already aligned.
    const u32 pad = u32((kSpawnerPackAlign - reinterpret_cast<uintptr_t>(payload) % kSpawnerPackAlign) % kSpawnerPackAlign);
    // The padding is compared first because the subtraction is unsigned and would wrap to a huge
    // size.
    if (size < pad || size - pad < sizeof(SpawnerPack)) {
        SetDataFault(fault, 0, "pack header needs %u bytes after %u of padding, %u in the chunk", unsigned(sizeof(SpawnerPack)),
                     pad, size);
        return nullptr;
    }
    SpawnerPack* pack = reinterpret_cast<SpawnerPack*>(static_cast<u8*>(payload) + pad);
    const u32 room = size - pad - u32(sizeof(SpawnerPack));
    // A negative count is caught before the cast would make it a large positive one. The spawners
    // follow the header directly, so they must fit in what is left of the chunk.
    if (pack->mNumSpawners < 0 || u32(pack->mNumSpawners) * sizeof(Spawner) > room) {
        SetDataFault(fault, pad + offsetof(SpawnerPack, mNumSpawners), "spawner count %d needs %u bytes, %u left",
                     pack->mNumSpawners, unsigned(pack->mNumSpawners < 0 ? 0 : pack->mNumSpawners) * unsigned(sizeof(Spawner)), room);
        return nullptr;
    }
    if (pack->mSwapped != 0 && pack->mSwapped != 1) {
        SetDataFault(fault, pad + offsetof(SpawnerPack, mSwapped), "byte-order flag %d is neither 0 nor 1", pack->mSwapped);
        return nullptr;
    }
    return pack;
}

// The flag is stored in the pack, so a second call finds it set and changes nothing.
void SpawnerPack::EndianSwap() {
    if (mSwapped) return;
    Swap(mSection);
    Swap(mNumSpawners);
    for (int i = 0; i < mNumSpawners; ++i) GetSpawner(i).EndianSwap();
    mSwapped = 1;
}

// Decides for each spawner whether it stands. The remembered state comes first, then the active
// exclusions, and only then is a model tried.
void SpawnerPack::OnLoad() {
    PropSection* entry = ThePropSections.Find(mSection);
    // A section left at 100 s is forgotten once the time passes 100 plus kSectionMemoryTime.
    // During a race nothing is forgotten, however long ago the section was left.
    if (entry != nullptr && !ActivelyRacing() && entry->mTime + kSectionMemoryTime < Sim::GetTime()) {
        entry->ClearAll();
        // The cleared entry stays in the queue; the null only makes the rest of this load treat
        // the section as new.
        entry = nullptr;
    }
    if (entry == nullptr || !entry->Any()) RestoreIcons(mSection);
    int standing = 0, gone = 0;
    for (int i = 0; i < mNumSpawners; ++i) {
        Spawner& s = GetSpawner(i);
        // Bound first, because hiding the instance and choosing the model's class both depend on
        // the handle.
        s.BindAnim();
        if (entry != nullptr && entry->Test(i)) {
            s.HideInstance(); // stays gone
            ++gone;
        } else if (s.mExclusionMask & ThePropExclusions) {
            s.HideInstance();
        } else if (!s.CreateModel()) {
            // A prop that gets no model is hidden too, so it does not stand as scenery that cannot
            // be knocked.
            s.HideInstance();
        } else {
            ++standing;
        }
    }
    // Only a section that left with props gone says so when it comes back.
    if (gone > 0)
        OSReport("props: section %d in at %.1f s: %d of %d standing, %d remembered gone\n", mSection, Sim::GetTime(), standing,
                 mNumSpawners, gone);
}

void SpawnerPack::OnUnload() {
    PropSection* entry = nullptr;
    // Without a simulation there is no time to record and no memory is written, but models and
    // handles are still released below.
    if (Sim::Exists()) {
        entry = &ThePropSections.FindOrAdd(mSection);
        entry->mTime = Sim::GetTime();
    }
    int gone = 0;
    for (int i = 0; i < mNumSpawners; ++i) {
        // A prop is remembered as gone only if its instance is hidden, it is not persistent and
        // its group is not disabled. Every bit is written, so a prop that stands again loses an
        // older mark.
        Spawner& s = GetSpawner(i);
        // Tested before the model goes: a knocked prop has its instance hidden.
        if (entry != nullptr) entry->Set(i, !(s.IsInstanceVisible() || s.IsPersistent() || s.IsSceneryGroupDisabled()));
        if (entry != nullptr && entry->Test(i)) ++gone;
        // The model goes before the handle: its destructor shows the instance, and for an animated
        // prop that has to reach the animator through the handle.
        s.ReleaseModel();
        s.ReleaseAnim();
    }
    if (gone > 0) OSReport("props: section %d out at %.1f s: %d gone\n", mSection, Sim::GetTime(), gone);
}

void SpawnerPack::OnMoved() {
    for (int i = 0; i < mNumSpawners; ++i) GetSpawner(i).OnMoved();
}

// Returns 0 only for another kind of chunk. A refused pack returns 1 like an accepted one, since
// the chunk was recognised, but it is not listed.
int SpawnerPack::Loader(bChunk* chunk) {
    if (chunk->GetID() != kSpawnerPackChunk) return 0;
    DataFault fault;
    SpawnerPack* pack = CheckSpawnerPack(chunk->GetData(), chunk->GetSize(), &fault);
    // Only a fresh load is tested for this. A pack that is being moved in memory carries live
    // slots.
    if (pack != nullptr && ChunkMovementOffset == 0) {
        // The run-time slots are zero in a file; anything else would be followed as a pointer.
        for (int i = 0; pack != nullptr && i < pack->mNumSpawners; ++i) {
            const Spawner& s = pack->GetSpawner(i);
            if (s.mModel.Raw() != 0 || s.mAnimHandle.Raw() != 0) {
                fault.Set(u64(reinterpret_cast<u8*>(const_cast<Spawner*>(&s)) - static_cast<u8*>(chunk->GetData())) +
                              offsetof(Spawner, mModel),
                          "spawner %d: run-time slots not zero", i);
                pack = nullptr;
            }
        }
    }
    if (pack == nullptr) {
        const char* bundle = bChunkLoadingBundleName();
        OSReport("%s @0x%X: spawner pack chunk 0x%08X refused: %s\n", bundle != nullptr && *bundle ? bundle : "(no bundle)",
                 bChunkLoadingBundleOffset(chunk) + unsigned(sizeof(bChunk) + fault.mOffset), kSpawnerPackChunk, fault.mText);
        return 1;
    }
    if (IsListed(pack)) return 1; // loaded twice at one address: once is enough
    Link(pack);
    // A moved pack keeps its models and its state, so only the pointers back to its records are
    // renewed; OnLoad would judge every prop anew.
    if (ChunkMovementOffset != 0) {
        pack->OnMoved();
        return 1;
    }
    pack->EndianSwap();
    // Without a simulation the pack is listed but no models are made here.
    if (Sim::Exists()) pack->OnLoad();
    return 1;
}

int SpawnerPack::Unloader(bChunk* chunk) {
    if (chunk->GetID() != kSpawnerPackChunk) return 0;
    SpawnerPack* pack = CheckSpawnerPack(chunk->GetData(), chunk->GetSize(), nullptr);
    if (pack == nullptr || !IsListed(pack)) return 1; // refused at its load: nothing to undo
    // For a move the pack only leaves the list. Its models and handles live on, and the loader
    // attaches them again at the new address.
    if (ChunkMovementOffset == 0) pack->OnUnload();
    Unlink(pack);
    return 1;
}

namespace {
const bChunkLoader sSpawnerPackLoader(kSpawnerPackChunk, &SpawnerPack::Loader, &SpawnerPack::Unloader);
} // namespace

SpawnerPack* GetFirstPack() { return sFirst; }
SpawnerPack* GetNextPack(const SpawnerPack* pack) { return pack != nullptr ? pack->mNext.Get() : nullptr; }
int CountPacks() {
    int n = 0;
    for (const SpawnerPack* p = sFirst; p != nullptr; p = p->mNext.Get()) ++n;
    return n;
}
unsigned GetExclusionWalks() { return sWalks; }

// ---- Namespace operations -------------------------------------------------------------------

void Init() {
    Attrib::Database* db = Attrib::Database::Get();
    // Stays null when there is no database or the class is not in it.
    sSmackableClass = db != nullptr ? db->GetClass(kSmackableClassKey) : nullptr;
}

const Attrib::Collection* FindAttributes(UCrc32 type) {
    return Attrib::FindCollection(kSmackableClassKey, type.GetValue());
}

void AddExclusions(unsigned mask) {
    // Returns only if every bit of the mask is already active: with 1 active, a mask of 3 still
    // walks the spawners.
    if ((ThePropExclusions & mask) == mask) return;
    ThePropExclusions |= mask;
    ForEachSpawner([mask](Spawner& s) {
        if (!(s.mExclusionMask & mask)) return;
        // Released first, since destroying the model shows the instance that must end up hidden.
        s.ReleaseModel();
        s.HideInstance();
    });
}

void RemoveExclusions(unsigned mask) {
    // One active bit of the mask is enough to go on, unlike in AddExclusions.
    if (!(ThePropExclusions & mask)) return;
    // Updated before the walk, because the test below needs the bits that remain. A prop with mask
    // 3 stays hidden when 1 is removed while 2 is still active.
    ThePropExclusions &= ~mask;
    ForEachSpawner([mask](Spawner& s) {
        // A prop another bit still excludes stays hidden.
        if ((s.mExclusionMask & mask) && !(s.mExclusionMask & ThePropExclusions)) s.CreateModel();
    });
}

unsigned GetExclusions() { return ThePropExclusions; }

// Stands every prop up again unless it is excluded. Props remembered as gone have no model after a
// load, so they get a new one here.
void RestoreScenery() {
    ForEachSpawner([](Spawner& s) {
        if (s.mExclusionMask & ThePropExclusions) return;
        if (Scenery* model = s.GetModel()) model->RestoreScene();
        else s.CreateModel();
    });
}

// Acts only on props whose group is disabled; those of an enabled group are left as they are.
void SyncSceneryGroupOverrides() {
    ForEachSpawner([](Spawner& s) {
        if (!s.IsSceneryGroupDisabled()) return;
        s.ReleaseModel();
        s.HideInstance();
    });
}

// Sections loaded after this have no remembered losses.
void ResetTimers() { ThePropSections.Reset(); }

// Reaches animated models only, and each one decides for itself whether the animation still drives
// it.
void Pose() {
    for (Animation* a : UTL::Listable<Animation, Scenery::kMaxInstances>::GetList()) a->Pose();
}

namespace {
// Initialised for its side effect: running the lambda puts this module's functions into the hooks
// through which other code calls them.
const bool sInstalled = [] {
    Sim::gWorldCalls.mPoseProps = &Props::Pose;
    gSceneryGroupHooks.SyncSceneryGroupOverrides = &SyncSceneryGroupOverrides;
    WorldPropsHooks& w = gWorldPropsHooks;
    w.RestoreScenery = &RestoreScenery;
    w.AddExclusions = &AddExclusions;
    w.RemoveExclusions = &RemoveExclusions;
    w.ResetTimers = &ResetTimers;
    return true;
}();
} // namespace

} // namespace Props
