// The sound-object model: type records and the class lists, the choice of
// the most derived class, the life of objects and controllers in their
// states, and the managers' pools.
#include "audio/system/sound_states.h"

#include "audio/system/aems_manager.h"
#include "audio/system/sound_parts.h"
#include "audio/system/uqx_sound.h"
#include "data/dal_manager.h"
#include "foundation/memory/slot_pool.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

// Builds, runs and tears down the sound objects and controllers that live in states, and the
// states that live in managers. A manager picks a class from the registered records by kind and
// index, and the state links the new instance into its object list or its controller list. Setup
// builds both lists, Attach binds a thing and asks for data, the update calls walk the lists,
// Detach makes the state free for reuse, and Destroy deletes its contents. The class lists, the
// SndBase clocks and the collision event pool are static and shared by all instances.
float SndBase::m_fDeltaTime = 0.0f;
float SndBase::m_fRunningTime = 0.0f;
long SndBase::sMade = 0;
int CSTATEMGR_Base::sRegistrations = 0;

namespace {

// Fixed lists: the records are static data and registration happens once at
// boot, so the lists never allocate.
template <class Info>
struct ClassList {
    const Info* mItems[CSTATEMGR_Base::kMaxClasses] = {};
    int mCount = 0;
    bool Add(const Info* info) {
        // A full list refuses the record rather than growing. Duplicates are not looked for.
        if (!info || mCount == CSTATEMGR_Base::kMaxClasses) return false;
        mItems[mCount++] = info;
        return true;
    }
};
ClassList<SndBase::TypeInfo> m_SFXClassList;
ClassList<SndBase::TypeInfo> m_SFXCTRLClassList;
ClassList<CSTATE_Base::StateInfo> m_STATEClassList;

// The walk starts at the parent, so a record is not its own ancestor. Records are compared by
// address, not by name or ID.
template <class Info>
bool Ancestor(const Info* of, const Info* other) {
    for (const Info* p = of->mParent; p; p = p->mParent)
        if (p == other) return true;
    return false;
}

} // namespace

// ---- Type records ------------------------------------------------------------------------

bool SndBase::TypeInfo::HasAncestor(const TypeInfo* other) const { return Ancestor(this, other); }
bool CSTATE_Base::StateInfo::HasAncestor(const StateInfo* other) const { return Ancestor(this, other); }

const SndBase::TypeInfo SndBase::s_TypeInfo{SndBase::kAbstractClassID, "SndBase", nullptr, nullptr};
const SndBase::TypeInfo SFX_Base::s_TypeInfo{SndBase::kAbstractClassID, "SFX_Base", &SndBase::s_TypeInfo, nullptr};
const SndBase::TypeInfo SFXCTL::s_TypeInfo{SndBase::kAbstractClassID, "SFXCTL", &SndBase::s_TypeInfo, nullptr};
const CSTATE_Base::StateInfo CSTATE_Base::s_StateInfo{0x00000000, "CSTATE_Base", nullptr, nullptr};

// ---- SndBase -------------------------------------------------------------------------------

// The running time counts from the newest instance: its controllers start
// their curves from zero.
SndBase::SndBase() {
    // Counts constructions; the destructor does not lower it.
    ++sMade;
    m_fDeltaTime = 0.0f;
    m_fRunningTime = 0.0f;
}

// A requester that goes takes its waiting sound-data requests with it.
SndBase::~SndBase() {
    if (gAEMSMgr) gAEMSMgr->DeleteRefToAsset(this);
}

void SndBase::SetupSFX(CSTATE_Base* state) {
    mOwner = state;
    const int kind = state ? state->GetKind() : -1;
    // The cast holds only as long as states of kinds 2, 3 and 4 really are UqXCar objects. With
    // another kind, or with no state, the car is null.
    mCar = kind == 2 || kind == 3 || kind == 4 ? static_cast<UqXCar*>(state) : nullptr;
}

void SndBase::LoadAsset(const char* name, int folder, int dataType, int slot, bool top) {
    if (!gAEMSMgr || !name || !*name) return;
    stSndAssetQueue r;
    r.mAsset.mDataType = eSNDDATATYPE(dataType);
    r.mAsset.mFileName = Attrib::StringKey(name);
    r.mAsset.mPath = eSNDDATAPATH(folder);
    r.mAsset.mTop = top;
    // The owner is what lets the destructor withdraw this request if the object goes while it
    // still waits.
    r.mOwner = this;
    r.mCar = GetCarState();
    gAEMSMgr->QueueFileLoad(r, eBANK_SLOT_TYPE(slot));
}

void SndBase::InitSFX() {
    // Output word 15 is the block's on mark: 1 here, 0 again in TurnOffMixer.
    if (u32* out = GetDMixOutputPtr()) out[15] = 1;
}

int* SndBase::GetDMixInputPtr() const { return mDMixIO ? mDMixIO->GetInputBlock() : nullptr; }
u32* SndBase::GetDMixOutputPtr() const { return mDMixIO ? mDMixIO->GetOutputBlock() : nullptr; }
int SndBase::GetDMIX_InputValue(int input) const { return mDMixIO ? mDMixIO->GetDMixInput(input) : 0; }

int SndBase::GetDMixOutput(int slot, int kind) const {
    if (!mDMixIO) return 0;
    if (kind != kDMixAzimuth) return mDMixIO->GetDMixOutput(slot, Velmoro::DMX_PRESET_TYPE(kind));
    // Azimuth outputs are heard only while their option is on.
    int on = 0;
    // The value starts at 0, so a lookup that does not write it counts as off and the azimuth is
    // 0.
    gTheDALManager.GetInt(kOptionAzimuthOutputs, on);
    return on ? mDMixIO->GetDMixOutput(slot, Velmoro::DMX_PLAIN) : 0;
}

void SndBase::TurnOffMixer() {
    if (u32* out = GetDMixOutputPtr()) out[15] = 0;
}

void SndBase::ClearMixerInputs() {
    if (int* in = GetDMixInputPtr())
        for (int i = 0; i < Velmoro::DMixIO::kInputs; ++i) in[i] = 0;
}

// ---- CSTATE_Base ---------------------------------------------------------------------------

void CSTATE_Base::Setup(int objectMask) {
    // The create calls append to the lists and do not empty them, so this expects a state without
    // objects or controllers. Objects come first because they are the ones that name the
    // controllers needed.
    mObjectMask = objectMask;
    mThing = nullptr;
    mAttached = false;
    CreateSFXObjs();
    CreateSFXCtrls();
}

void CSTATE_Base::CreateSFXObjs() {
    // Bit n stands for class index n: a mask of 5 asks for objects 0 and 2. The unsigned cast
    // keeps bit 31 an ordinary bit.
    for (int n = 0; n < 32; ++n)
        if (u32(mObjectMask) & (1u << n)) NewSFXObj(n);
}

// Objects first, then controllers, including those this walk adds: the list
// grows at its end while it is walked.
void CSTATE_Base::CreateSFXCtrls() {
    for (SndBase* o = mObjects; o; o = o->mNext)
        for (int i = 0;; ++i) {
            // Each object is asked for its controllers by position, 0, 1 and so on, until it
            // answers a negative index.
            const int index = o->GetController(i);
            if (index < 0) break;
            // NewSFXCtrl returns an existing controller of that index, so two objects that name
            // the same index share one instance, and each has it attached.
            AddController(NewSFXCtrl(index), o);
        }
    // The walk ends even if controllers name each other, because an index already present adds
    // nothing to the list.
    for (SndBase* c = mControllers; c; c = c->mNext)
        for (int i = 0;; ++i) {
            const int index = c->GetController(i);
            if (index < 0) break;
            AddController(NewSFXCtrl(index), c);
        }
    // Sorted only after the walks, as relinking the nodes during a walk would lose its place.
    SortSFXCtl();
}

void CSTATE_Base::AddController(SFXCTL* c, SndBase* asker) {
    if (c) asker->AttachController(c);
}

// Controllers made here are attached to no asker. The sort is needed again because new ones go to
// the end.
void CSTATE_Base::ForceCreateSFXCtrls(int mask) {
    for (int n = 0; n < 32; ++n)
        if (u32(mask) & (1u << n)) NewSFXCtrl(n);
    SortSFXCtl();
}

SndBase* CSTATE_Base::NewSFXObj(int index) {
    if (!mManager) return nullptr;
    SndBase* o = mManager->CreateSFX(mStateNumber, index);
    if (!o) return nullptr;
    // The owner is set before the object is linked, so whatever is on the list already knows its
    // state. The state owns it from here and deletes it in Destroy.
    o->SetupSFX(this);
    SndBase** tail = &mObjects;
    while (*tail) tail = &(*tail)->mNext;
    *tail = o;
    ++mNumObjects;
    return o;
}

SFXCTL* CSTATE_Base::NewSFXCtrl(int index) {
    if (index < 0) return nullptr;
    // Keeps at most one controller per index on the paths that create them.
    if (SFXCTL* c = GetSFXCTLObject(index)) return c;
    if (!mManager) return nullptr;
    SFXCTL* c = mManager->CreateSFXCTL(mStateNumber, index);
    if (!c) return nullptr; // an index no class answers: nobody gets one
    c->SetupSFX(this);
    SndBase** tail = &mControllers;
    while (*tail) tail = &(*tail)->mNext;
    *tail = c;
    ++mNumControllers;
    return c;
}

// Selection of the smallest remaining index, so every pass runs a controller
// after the smaller ones it reads.
void CSTATE_Base::SortSFXCtl() {
    // The nodes are relinked in place, with no allocation: indexes 5, 2, 9 become 2, 5, 9. The
    // strict comparison keeps equal indexes in their old order.
    SndBase* sorted = nullptr;
    SndBase** tail = &sorted;
    while (mControllers) {
        SndBase** best = &mControllers;
        for (SndBase** p = &mControllers; *p; p = &(*p)->mNext)
            if ((*p)->GetIndex() < (*best)->GetIndex()) best = p;
        SndBase* pick = *best;
        *best = pick->mNext;
        // Cleared only after the unlinking step has read it; the last pick must end the sorted
        // list.
        pick->mNext = nullptr;
        *tail = pick;
        tail = &pick->mNext;
    }
    mControllers = sorted;
}

void CSTATE_Base::Attach(void* thing) {
    mThing = thing;
    mAttached = true;
    // Only the controllers are initialised here, before loading starts; the objects are asked for
    // their data in LoadData.
    for (SndBase* c = mControllers; c; c = c->mNext) c->InitSFX();
    LoadData();
}

void CSTATE_Base::LoadData() {
    for (SndBase* o = mObjects; o; o = o->mNext) o->SetupLoadData();
}

void CSTATE_Base::UpdateParams(float dt) {
    // A pause stops the state's own clock, but the controllers and objects below still receive the
    // real dt. The clock also runs while nothing is attached.
    if (!g_UqXIsPaused()) {
        mRunningTime += dt;
        mDeltaTime = dt;
    } else {
        mDeltaTime = 0.0f;
    }
    if (!mAttached) return;
    // Controllers run before objects, and each one writes its mixer outputs before the next one
    // runs, so later ones can read results of this same pass.
    for (SndBase* c = mControllers; c; c = c->mNext) {
        c->UpdateParams(dt);
        c->UpdateMixerOutputs();
    }
    for (SndBase* o = mObjects; o; o = o->mNext) {
        o->UpdateParams(dt);
        o->UpdateMixerOutputs();
    }
}

void CSTATE_Base::ProcessUpdate() {
    for (SndBase* o = mObjects; o; o = o->mNext) o->ProcessUpdate();
}

// The objects and controllers stay on their lists, so the state can be attached again without a
// new Setup. Mixer inputs are cleared so the next thing does not start with values left by this
// one.
bool CSTATE_Base::Detach() {
    mThing = nullptr;
    mAttached = false;
    for (SndBase* o = mObjects; o; o = o->mNext) {
        o->Detach();
        o->TurnOffMixer();
        o->ClearMixerInputs();
    }
    for (SndBase* c = mControllers; c; c = c->mNext) {
        c->Detach();
        c->ClearMixerInputs();
    }
    return true;
}

void CSTATE_Base::Destroy() {
    while (mControllers) {
        // The link sits inside the node, so it must be read before the delete.
        SndBase* next = mControllers->mNext;
        delete mControllers;
        mControllers = next;
    }
    while (mObjects) {
        SndBase* next = mObjects->mNext;
        delete mObjects;
        mObjects = next;
    }
    mNumObjects = mNumControllers = 0;
}

// The cast relies on the list holding nothing but SFX_Base objects; an index not present gives
// null.
SFX_Base* CSTATE_Base::GetSFXObject(int index) const {
    for (SndBase* o = mObjects; o; o = o->mNext)
        if (o->GetIndex() == index) return static_cast<SFX_Base*>(o);
    return nullptr;
}

SFXCTL* CSTATE_Base::GetSFXCTLObject(int index) const {
    for (SndBase* c = mControllers; c; c = c->mNext)
        if (c->GetIndex() == index) return static_cast<SFXCTL*>(c);
    return nullptr;
}

// Takes out the first entry with this index, if there is one, and puts the new instance at the
// head. The entry taken out is not deleted, so it must have another holder. A null instance only
// removes. The list is not sorted again, so a placed controller runs first whatever its index.
void CSTATE_Base::Place(SndBase*& list, int& count, int index, SndBase* instance) {
    for (SndBase** p = &list; *p; p = &(*p)->mNext)
        if ((*p)->GetIndex() == index) {
            *p = (*p)->mNext;
            --count;
            break;
        }
    if (!instance) return;
    instance->mNext = list;
    list = instance;
    ++count;
}

void CSTATE_Base::SetSFXObject(int index, SFX_Base* o) { Place(mObjects, mNumObjects, index, o); }
void CSTATE_Base::SetSFXCTLObject(int index, SFXCTL* c) { Place(mControllers, mNumControllers, index, c); }

// ---- Collision events ---------------------------------------------------------------

namespace Sound {

void CollisionEvent::Update(float intensity, const bVector3& position, const bVector3& direction, const bVector3& velocity) {
    // Clamped before scaling, so the result stays within 0..32767: 0.5 gives 16383, as the
    // fraction is cut off, and 1.7 gives 32767.
    mIntensity = int(32767.0f * std::clamp(intensity, 0.0f, 1.0f));
    mLastVelocity = velocity;
    mLastDirection = direction;
    mPosition = position;
    mTicks = CSTATEMGR_Collision::sWorldTimer ? CSTATEMGR_Collision::sWorldTimer() : 0u;
}

// Drops one reference, and the owning state's as well if it still holds this event. With a count
// of 2, the nested release from the owner's Detach brings it to 1 and this call to 0. The caller
// must therefore hold a reference besides the state's, or the event would go during the nested
// call while this one still uses it.
void CollisionEvent::Release() {
    mScrapeActive = false;
    // The state's detach forgets the owner and releases the state's reference.
    if (auto* owner = static_cast<CSTATE_Collision*>(mOwner)) {
        if (owner->GetEvent() == this) owner->Detach();
        mOwner = nullptr;
    }
    if (--mRefCount > 0) return;
    // Marked before the callback, since the event may no longer exist after it.
    mReleased = true;
    if (mDelete) mDelete(this);
}

namespace {
SlotPool* sEventPool = nullptr;
} // namespace

// Gives null when the pool has not been made, when the object is larger than a slot, or when the
// pool has no slot to give.
void* CollisionEvent::AllocSlot(size_t size) {
    if (!sEventPool || size > kSlotBytes) return nullptr;
    return bMalloc(sEventPool);
}

void CollisionEvent::FreeSlot(void* slot) {
    if (slot && sEventPool) bFree(sEventPool, slot);
}

int CollisionEvent::GetFreeSlots() { return sEventPool ? bCountFreeSlots(sEventPool) : 0; }

} // namespace Sound

bool CSTATEMGR_Collision::MakeEventPool() {
    // False tells the caller that a pool already exists and is not its own to delete.
    if (Sound::sEventPool) return false;
    Sound::sEventPool = bNewSlotPool(int(Sound::CollisionEvent::kSlotBytes), Sound::CollisionEvent::kPoolSlots,
                                     "CollisionEvent SlotPool", AudioMemoryPool);
    Sound::sEventPool->ClearFlag(SLOTPOOL_DEFAULT_FLAGS); // never grows
    return true;
}

CSTATEMGR_Collision::~CSTATEMGR_Collision() {
    // The states go first, because detaching them releases their events, and those may return
    // slots to the pool deleted below.
    ExitWorld();
    if (!mMadeEventPool) return;
    bDeleteSlotPool(Sound::sEventPool);
    Sound::sEventPool = nullptr;
}

bool CSTATE_Collision::Detach() {
    CSTATE_Base::Detach();
    if (mEvent) {
        // The owner is cleared before the release; otherwise Release would find this state still
        // holding the event and call Detach again without end.
        mEvent->SetOwner(nullptr);
        mEvent->Release();
        mEvent = nullptr;
    }
    return true;
}

// ---- CSTATEMGR_Base: registry and creation ------------------------------------------------

void CSTATEMGR_Base::ClearClassLists() {
    // Only the registered lists are emptied; the classes handed in through ProvideClass stay.
    m_SFXClassList = {};
    m_SFXCTRLClassList = {};
    m_STATEClassList = {};
    sRegistrations = 0;
}

namespace {
// Filled by static constructors of other translation units: a constant-
// initialised array, so it is ready before any of them runs.
constinit const SndBase::TypeInfo* sProvided[CSTATEMGR_Base::kMaxClasses] = {};
constinit int sNumProvided = 0;
} // namespace

bool CSTATEMGR_Base::ProvideClass(const SndBase::TypeInfo* info) {
    // Refuses a null or unnamed record, a full table, and a name already present, so the first
    // provider of a name wins.
    if (!info || !info->mName || sNumProvided == kMaxClasses || ProvidedClass(info->mName)) return false;
    sProvided[sNumProvided++] = info;
    return true;
}

const SndBase::TypeInfo* CSTATEMGR_Base::ProvidedClass(const char* name) {
    for (int i = 0; name && i < sNumProvided; ++i)
        if (std::strcmp(sProvided[i]->mName, name) == 0) return sProvided[i];
    return nullptr;
}

bool CSTATEMGR_Base::RegisterSFX(const SndBase::TypeInfo* info) { return m_SFXClassList.Add(info); }
bool CSTATEMGR_Base::RegisterSFXCTL(const SndBase::TypeInfo* info) { return m_SFXCTRLClassList.Add(info); }
bool CSTATEMGR_Base::RegisterSTATE(const CSTATE_Base::StateInfo* info) { return m_STATEClassList.Add(info); }

int CSTATEMGR_Base::GetClassCount(int list) {
    return list == 0 ? m_SFXClassList.mCount : list == 1 ? m_SFXCTRLClassList.mCount : m_STATEClassList.mCount;
}

// Takes the first match on index and kind, then lets better ones replace it. For kind 4, a kind 2
// record serves as a fallback until a kind 4 record appears; after that only a kind 4 descendant
// of the current choice wins. Between unrelated records of the same kind, the one registered first
// stays.
const SndBase::TypeInfo* CSTATEMGR_Base::ChooseSFX(int kind, int index, bool controller) {
    const ClassList<SndBase::TypeInfo>& list = controller ? m_SFXCTRLClassList : m_SFXClassList;
    const bool carKind = kind == 3 || kind == 4;
    const SndBase::TypeInfo* choice = nullptr;
    for (int i = 0; i < list.mCount; ++i) {
        const SndBase::TypeInfo* r = list.mItems[i];
        if (r->Index() != index) continue;
        if (!choice) {
            if (r->Kind() == kind || (carKind && r->Kind() == 2)) choice = r;
            continue;
        }
        if (r->Kind() != kind) continue;
        if (choice->Kind() != kind || r->HasAncestor(choice)) choice = r;
    }
    return choice;
}

// The first record of the kind is the fallback whatever its subtype. With subtypes 0, 2 and a
// class derived from that 2, asking for 2 gives the derived class, while asking for 5 gives the
// subtype 0 record.
const CSTATE_Base::StateInfo* CSTATEMGR_Base::ChooseState(int kind, unsigned subtype) {
    const CSTATE_Base::StateInfo* choice = nullptr;
    for (int i = 0; i < m_STATEClassList.mCount; ++i) {
        const CSTATE_Base::StateInfo* r = m_STATEClassList.mItems[i];
        if (r->Kind() != kind) continue;
        if (!choice) choice = r;
        else if (r->Subtype() == subtype && (choice->Subtype() != subtype || r->HasAncestor(choice))) choice = r;
    }
    return choice;
}

SndBase* CSTATEMGR_Base::CreateSFX(int stateNumber, int index) {
    const SndBase::TypeInfo* info = ChooseSFX(mSlot, index, false);
    SndBase* o = info ? info->CreateObject(info->Selector()) : nullptr;
    // The ID repeats the kind, state number and index that were asked for, not those of the chosen
    // class, so an object from a kind 2 fallback still carries this manager's kind.
    if (o) o->mRuntimeID = SndID::Make(0, mSlot, stateNumber, index);
    return o;
}

SFXCTL* CSTATEMGR_Base::CreateSFXCTL(int stateNumber, int index) {
    const SndBase::TypeInfo* info = ChooseSFX(mSlot, index, true);
    SndBase* c = info ? info->CreateObject(info->Selector()) : nullptr;
    if (c) c->mRuntimeID = SndID::Make(0, mSlot, stateNumber, index);
    // Valid only while every record registered as a controller creates an SFXCTL.
    return static_cast<SFXCTL*>(c);
}

CSTATE_Base* CSTATEMGR_Base::CreateState(unsigned subtype) {
    if (mNumStates == kMaxStates) return nullptr;
    const CSTATE_Base::StateInfo* info = ChooseState(mSlot, subtype);
    // Bits 24 to 27 of the class ID are passed on: an ID of 0x03010000 gives 3.
    CSTATE_Base* s = info ? info->CreateState((info->mClassID >> 24) & 0xF) : nullptr;
    if (!s) return nullptr;
    // The manager is set only after construction, and NewSFXObj makes nothing without it, so a
    // state's Setup has to come after this.
    s->mManager = this;
    s->mStateNumber = mNumStates;
    s->mKind = mSlot;
    s->mSubtype = subtype;
    mStates[mNumStates++] = s;
    return s;
}

// ---- CSTATEMGR_Base: the pool ---------------------------------------------------------------

CSTATE_Base* CSTATEMGR_Base::GetFreeState(void*) {
    // The lowest free state wins; null means all are attached. The argument plays no part in this
    // version of the choice.
    for (int i = 0; i < mNumStates; ++i)
        if (!mStates[i]->IsAttached()) return mStates[i];
    return nullptr;
}

// A detached state holds a null thing, so asking for null finds the first state with nothing
// attached.
CSTATE_Base* CSTATEMGR_Base::GetStateObjFor(const void* thing) const {
    for (int i = 0; i < mNumStates; ++i)
        if (mStates[i]->GetAttachedThing() == thing) return mStates[i];
    return nullptr;
}

void CSTATEMGR_Base::UpdateParams(float dt) {
    // The call count and last step are recorded even outside the world, where nothing else is
    // updated.
    ++mUpdateParams;
    mLastParamsStep = dt;
    if (!mInWorld) return;
    if (!g_UqXIsPaused()) {
        mRunningTime += dt;
        mDeltaTime = dt;
    } else {
        mDeltaTime = 0.0f;
    }
    // Unattached states are called too; they advance their clock and return.
    for (int i = 0; i < mNumStates; ++i) mStates[i]->UpdateParams(dt);
}

void CSTATEMGR_Base::ProcessUpdate() {
    ++mProcessUpdates;
    if (!mInWorld) return;
    for (int i = 0; i < mNumStates; ++i) mStates[i]->ProcessUpdate();
}

void CSTATEMGR_Base::ExitWorld() {
    // Cleared before the states go, so an update that comes later does nothing.
    mInWorld = false;
    DeleteStates();
}

// With no states the answer is true.
bool CSTATEMGR_Base::IsDataLoaded() const {
    for (int i = 0; i < mNumStates; ++i)
        if (!mStates[i]->IsDataLoaded()) return false;
    return true;
}

void CSTATEMGR_Base::DeleteStates() {
    for (int i = 0; i < mNumStates; ++i) {
        // Detached before deletion so that a derived Detach can let go of what it holds, as a
        // collision state does with its event.
        if (mStates[i]->IsAttached()) mStates[i]->Detach();
        delete mStates[i];
        mStates[i] = nullptr;
    }
    mNumStates = 0;
}

