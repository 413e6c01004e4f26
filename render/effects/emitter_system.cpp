// The emitter system: the pools and the particle budget, creation with
// eviction, the per-frame update and sort, cloud hand-out, closeness to the
// cameras, and the cinematic growth of the pools.
#include "render/effects/emitter_system.h"

#include "platform/os_report.h"
#include "foundation/memory/slot_pool.h"
#include "render/assets/solid.h"
#include "render/effects/sprite_sparks.h"
#include "render/engine/render_hooks.h"
#include "render/engine/view.h"
#include "sim/attrib/attrib.h"

#include <algorithm>
#include <cstring>
#include <new>

// Keeps effects, emitters and particle clouds in slot pools set up by InitPools, and hands them
// out against fixed limits. Creation resolves a key to a cached attribute wrapper, checks the
// budget, builds the effect in a pool slot and appends it to mEffects. Update then ages the
// clouds, places and fires library effects, reads the cameras, sorts the list and deletes finished
// effects; Render draws from the clouds, not from the effects. Clouds are never freed one by one
// but move between the free list and three lists in use. InitPools must run first, and Shutdown
// undoes it in dependency order.
bool EnableParticleSystem = true;
// While set, CreateZorbEffect no longer refuses an effect for being over budget.
bool IsInNIS = false;
EmitterSystem gEmitterSystem;

// Frees wrappers still cached at exit. Shutdown clears the maps after deleting, so nothing is
// deleted twice.
EmitterSystem::~EmitterSystem() {
    for (auto& [k, w] : mEmitterData) delete w;
    for (auto& [k, w] : mGroups) delete w;
    for (auto& [k, w] : mXenonEffects) delete w;
}

namespace {

constexpr float kInterestConeRadius = 20.0f; // m: always close within this, whatever the view cone

ZorbEffect* AsEffect(bNode* n) { return static_cast<ZorbEffect*>(n); }

// The particle model table (mModelList). Its handles are never destroyed: at
// exit a handle's unlinking would reach into solids already gone.
eModel* sModelList = nullptr;

} // namespace

// The first call constructs the whole table in static storage. The unsigned index also turns away
// negative values, which become very large.
eModel* EmitterSystem::GetGeometry(unsigned index, unsigned nameHash) {
    if (index >= unsigned(kNumModels)) return nullptr;
    if (!sModelList) {
        alignas(eModel) static unsigned char storage[sizeof(eModel) * kNumModels];
        sModelList = reinterpret_cast<eModel*>(storage);
        for (int i = 0; i < kNumModels; ++i) ::new (static_cast<void*>(&sModelList[i])) eModel();
    }
    eModel& m = sModelList[index];
    // An entry that already has a name keeps it: a different hash for the same index does not
    // replace the model. With hash 0 the entry is returned as it is.
    if (m.GetNameHash() == 0 && nameHash != 0) m.Init(nameHash);
    return &m;
}

void EmitterSystem::Init() { gEmitterSystem.InitPools(); }

void EmitterSystem::InitPools() {
    // A second call must not rebuild lists and pools that are in use.
    if (mInitialised) return;
    mInitialised = true;
    // Saves reallocations while tracks load; it is not a limit.
    mLibraries.reserve(400);
    mEffects.InitList();
    for (bList& l : mClouds) l.InitList();
    mEmitterPool = bNewSlotPool(int(sizeof(ZorbEmitter)), kMaxEmitters, "EmitterSlotPool", 0);
    mEffectPool = bNewSlotPool(int(sizeof(ZorbEffect)), kMaxEffects, "ZorbEffectSlotPool", 0);
    mCloudPool = bNewSlotPool(int(sizeof(ZorbParticleCloud)), kNumClouds, "ParticleCloudSlotPool", 0);
    // Fixed outside cinematics, and not cleared: every field is set at construction.
    for (SlotPool* p : {mEmitterPool, mEffectPool, mCloudPool}) {
        p->ClearFlag(SLOTPOOL_EXPANDABLE | SLOTPOOL_ZERO_FILL);
        p->SetFlag(SLOTPOOL_FLAG_4);
    }
    // The clouds are all built now and parked on the free list, so handing one out later needs no
    // allocation.
    for (int i = 0; i < kNumClouds; ++i) {
        void* slot = mCloudPool->Malloc();
        if (!slot) break;
        mClouds[FREE].AddTail(new (slot) ZorbParticleCloud());
    }
}

// Takes things down in order of use: effects first, while their pools and wrappers still exist,
// then libraries and clouds, then the pools, and the wrappers last. Without InitPools it does
// nothing.
void EmitterSystem::Shutdown() {
    if (!mInitialised) return;
    mFiredLibraryKey = 0;
    // Takes the head anew on each turn, so the loop relies on the destructor to unlink the effect.
    while (!mEffects.IsEmpty()) {
        ZorbEffect* e = AsEffect(mEffects.GetHead());
        DeleteZorbEffect(e);
    }
    // The library records belong to their chunks and can outlive this call, so their handles are
    // cleared before the index is dropped.
    for (LibEntry& l : mLibraries) l.mLibrary->mEffect.SetRaw(0);
    mLibraries.clear();
    mTriggerHead = mTriggerTail = nullptr;
    mTriggerCount = 0;
    // The lists are only emptied; the clouds themselves go with their pool below.
    for (bList& l : mClouds) l.InitList();
    bDeleteSlotPool(mCloudPool);
    bDeleteSlotPool(mEffectPool);
    bDeleteSlotPool(mEmitterPool);
    mCloudPool = mEffectPool = mEmitterPool = nullptr;
    for (auto& [k, w] : mEmitterData) delete w;
    for (auto& [k, w] : mGroups) delete w;
    for (auto& [k, w] : mXenonEffects) delete w;
    ClearXenonEmitters(); // queued bursts point at the spark wrappers just freed
    mEmitterData.clear();
    mGroups.clear();
    mXenonEffects.clear();
    mForceFields = ForceFieldList();
    // The models are released but not destroyed, so the same table serves again after another
    // InitPools.
    if (sModelList)
        for (int i = 0; i < kNumModels; ++i) sModelList[i].UnInit();
    mEffectCount = mEmitterCount = 0;
    for (int v = 0; v < 2; ++v) mCameraPos[v] = mCameraDir[v] = bVector3(0, 0, 0), mHasCamera[v] = false;
    mNumViews = 1;
    mInitialised = false;
    IsInNIS = false;
}

// ---- the attribute wrappers

EmitterDataAttribWrapper* EmitterSystem::DefineEmitterData(u32 key, const EmitterDataAttribWrapper& data) {
    // An existing wrapper is overwritten in place, so groups and clouds that point at it see the
    // new data and their pointers stay valid.
    EmitterDataAttribWrapper*& slot = mEmitterData[key];
    if (!slot) slot = new EmitterDataAttribWrapper();
    *slot = data;
    // The copy may have brought in another key, and the bases must be worked out again from the
    // new values.
    slot->mKey = key;
    slot->CalculateBases();
    return slot;
}

ZorbEffectAttribWrapper* EmitterSystem::DefineZorbEffect(u32 key, const std::vector<u32>& emitterKeys, float radius,
                                                         const std::vector<float>& windows) {
    ZorbEffectAttribWrapper*& slot = mGroups[key];
    if (!slot) slot = new ZorbEffectAttribWrapper();
    slot->mKey = key;
    slot->mValid = true;
    slot->mRadius = radius;
    slot->mEmitters.clear();
    // An unknown key leaves a null in the list, and CreateZorbEffect then refuses the group.
    for (u32 k : emitterKeys) slot->mEmitters.push_back(GetEmitterData(k));
    slot->mWindows = windows;
    return slot;
}

namespace {

EmitterDataAttribWrapper* WrapEmitter(const Attrib::Collection* c) {
    Attrib::Instance inst(c);
    inst.SetDefaultLayout(sizeof(EmitterData));
    auto* w = new EmitterDataAttribWrapper();
    w->mKey = Attrib::GetCollectionKey(c);
    // Without a layout the wrapper keeps its default data; it is still returned and cached.
    if (const void* layout = inst.GetLayoutPointer()) w->mData = *static_cast<const EmitterData*>(layout);
    if (const u8* linked = static_cast<const u8*>(inst.GetAttributePointer(kEmitterLinkedKey, 0))) w->mLinked = *linked != 0;
    // A slot number of 13 or more falls back to 0: 12 is kept, 13 becomes 0.
    if (const u32* model = static_cast<const u32*>(inst.GetAttributePointer(kEmitterModelKey, 0)))
        w->mModelHash = model[0], w->mModelSlot = model[1] < 13 ? model[1] : 0;
    if (const float* density = static_cast<const float*>(inst.GetAttributePointer(kEmitterMinDensityKey, 0)))
        w->mMinDensity = *density;
    const Attrib::Attribute sparks = inst.Get(kEmitterConsoleFxKey);
    for (unsigned i = 0; sparks.IsValid() && i < sparks.GetLength(); ++i) {
        const auto* ref = static_cast<const Attrib::RefSpec*>(inst.GetAttributePointer(kEmitterConsoleFxKey, i));
        if (const XenonEffectWrapper* fx = ref ? gEmitterSystem.GetXenonEffect(ref->GetCollection()) : nullptr)
            w->mConsoleEffects.push_back(fx);
    }
    // Must come after mData has been filled in, not before.
    w->CalculateBases();
    return w;
}

NGEmitterWrapper WrapSparkEmitter(const Attrib::Collection* c) {
    NGEmitterWrapper w;
    Attrib::Instance inst(c);
    inst.SetDefaultLayout(kSparkEmitterLayoutSize);
    const u8* layout = static_cast<const u8*>(inst.GetLayoutPointer());
    // The default wrapper is returned, and GetXenonEffect still adds it to the list.
    if (!layout) return w;
    std::memcpy(&w.mData, layout, sizeof(w.mData));
    const auto* uvRef = reinterpret_cast<const Attrib::RefSpec*>(layout + kSparkEmitterUVRefOffset);
    Attrib::Instance uv(uvRef->GetCollection());
    uv.SetDefaultLayout(kEmitterUVLayoutSize);
    if (const u8* uvLayout = static_cast<const u8*>(uv.GetLayoutPointer()))
        std::memcpy(&w.mLook, uvLayout + kEmitterUVLookOffset, 4);
    return w;
}

} // namespace

const XenonEffectWrapper* EmitterSystem::GetXenonEffect(const Attrib::Collection* effect) {
    // Wraps an effect on first use and returns the cached wrapper after that. The system owns it
    // until Shutdown, so callers may hold the pointer but must not delete it.
    if (!effect) return nullptr;
    const u32 key = Attrib::GetCollectionKey(effect);
    auto it = mXenonEffects.find(key);
    if (it != mXenonEffects.end()) return it->second;
    auto* w = new XenonEffectWrapper();
    Attrib::Instance inst(effect);
    inst.SetDefaultLayout(1);
    const Attrib::Attribute emitters = inst.Get(kSparkEffectEmittersKey);
    for (unsigned i = 0; emitters.IsValid() && i < emitters.GetLength(); ++i) {
        const auto* ref = static_cast<const Attrib::RefSpec*>(inst.GetAttributePointer(kSparkEffectEmittersKey, i));
        if (const Attrib::Collection* e = ref ? ref->GetCollection() : nullptr) w->mEmitters.push_back(WrapSparkEmitter(e));
    }
    return mXenonEffects[key] = w;
}

EmitterDataAttribWrapper* EmitterSystem::GetEmitterData(u32 key) {
    auto it = mEmitterData.find(key);
    if (it != mEmitterData.end()) return it->second;
    const Attrib::Collection* c = Attrib::FindCollection(kEmitterDataClassKey, key);
    // A miss is not cached, so a later call finds the collection once it is there.
    if (!c) return nullptr;
    return mEmitterData[key] = WrapEmitter(c);
}

ZorbEffectAttribWrapper* EmitterSystem::GetZorbEffect(u32 key) {
    // Groups set by DefineZorbEffect are found here first and so take the place of a collection
    // with the same key.
    auto it = mGroups.find(key);
    if (it != mGroups.end()) return it->second;
    const Attrib::Collection* c = Attrib::FindCollection(kEmitterGroupClassKey, key);
    if (!c) return nullptr;
    auto* w = new ZorbEffectAttribWrapper();
    w->mKey = key;
    w->mValid = true;
    Attrib::Instance inst(c);
    inst.SetDefaultLayout(88);
    const u8* layout = static_cast<const u8*>(inst.GetLayoutPointer());
    const Attrib::Array* refs = reinterpret_cast<const Attrib::Array*>(layout);
    for (unsigned i = 0; refs && i < refs->GetCount(); ++i) {
        const auto* ref = static_cast<const Attrib::RefSpec*>(refs->GetData(i));
        const Attrib::Collection* e = ref ? ref->GetCollection() : nullptr;
        if (!e) {
            // The null keeps the gap visible: CreateZorbEffect refuses a group with a missing
            // emitter instead of playing part of it.
            w->mEmitters.push_back(nullptr);
            continue;
        }
        const u32 ek = Attrib::GetCollectionKey(e);
        // Groups that name the same emitter share one wrapper. RequestUnusedGeometryCloud compares
        // these pointers, so a second copy would keep their particles from sharing a cloud.
        auto found = mEmitterData.find(ek);
        w->mEmitters.push_back(found != mEmitterData.end() ? found->second : (mEmitterData[ek] = WrapEmitter(e)));
    }
    w->mRadius = *reinterpret_cast<const float*>(layout + 0x54);
    const Attrib::Attribute windows = inst.Get(kGroupIntensityWindowsKey);
    // The pairs are stored flat: two windows give four floats, with a window's values side by
    // side.
    for (unsigned i = 0; windows.IsValid() && i < windows.GetLength(); ++i)
        if (const float* pair = static_cast<const float*>(inst.GetAttributePointer(kGroupIntensityWindowsKey, i)))
            w->mWindows.push_back(pair[0]), w->mWindows.push_back(pair[1]);
    return mGroups[key] = w;
}

// ---- creation and the budget

bool EmitterSystem::OverBudget(int n) const {
    // An exact fit in emitters is allowed. The effect test asks for one more slot, so it already
    // fails when the count equals the limit.
    return mEmitterCount + n > kMaxEmitters || mEffectCount >= kMaxEffects;
}

void EmitterSystem::Evict(int n) {
    // With 3 emitters left in the budget and n = 5, surplus is 2. Either number may fall below
    // zero as effects go; the loop ends once both are at or below it.
    int surplus = mEmitterCount + n - kMaxEmitters;
    int need = mEffectCount >= kMaxEffects ? 1 : 0;
    // Nearest first: the list is kept sorted by distance to player 1's camera.
    bNode* node = mEffects.GetHead();
    while (node != mEffects.EndOfList() && (surplus > 0 || need > 0)) {
        ZorbEffect* e = AsEffect(node);
        // Step on before the deletion, which takes the current node away. The live emitters are
        // likewise counted while the effect still exists.
        node = node->GetNext();
        if ((e->mFlags & ZFX_WORLD) && !(e->mFlags & (ZFX_PRIORITY | ZFX_TRIGGERED))) {
            surplus -= e->NumLiveEmitters();
            --need;
            DeleteZorbEffect(e);
        }
    }
    // Reached with room still lacking when the world effects were not enough. The fallback deletes
    // one further effect at most, so the caller has to test the budget again.
    if (surplus <= 0 && need <= 0) return;
    // The fallback spares trigger-fired effects as well as priority ones.
    for (node = mEffects.GetHead(); node != mEffects.EndOfList(); node = node->GetNext()) {
        ZorbEffect* e = AsEffect(node);
        if (!(e->mFlags & (ZFX_PRIORITY | ZFX_TRIGGERED))) {
            DeleteZorbEffect(e);
            return;
        }
    }
}

ZorbEffect* EmitterSystem::CreateZorbEffect(ZorbEffectAttribWrapper* group, u32 flags) {
    if (!EnableParticleSystem || !group || !group->mValid || !mInitialised) return nullptr;
    if (group->mKey == kDefaultCollectionKey) return nullptr;
    // One missing emitter refuses the whole group, before a slot or the budget is touched.
    for (EmitterDataAttribWrapper* e : group->mEmitters)
        if (!e) return nullptr;
    const int n = int(group->mEmitters.size());
    // Only a priority effect may push others out; the rest are refused when the budget is full.
    if (OverBudget(n) && (flags & ZFX_PRIORITY)) Evict(n);
    // Tested again because Evict may not have freed enough. In a cinematic the test is waived, and
    // the pool alone decides through Malloc.
    if (!IsInNIS && OverBudget(n)) return nullptr;
    void* slot = mEffectPool->Malloc();
    if (!slot) return nullptr;
    // If the group names 4 emitters and 3 are made, the count goes up by 4 here and down by 1 at
    // the end.
    mEmitterCount += n; // before construction: each emitter made is already counted
    ZorbEffect* effect = new (slot) ZorbEffect(group, flags);
    effect->Enable();
    const bVector3 zero(0, 0, 0);
    effect->SetInheritVelocity(&zero);
    // Gives an effect made by key alone a starting place. Callers with a matrix of their own set
    // it afterwards, as PlaceLibraryEffect does.
    if (EmitterLibrary* lib = FindLibrary(group->mKey)) effect->mLocalWorld = lib->mLocalWorld;
    ++mEffectCount;
    mEffects.AddTail(effect);
    effect->mInEffectList = true;
    // References that made no emitter (pool exhausted) are not counted.
    mEmitterCount -= n - effect->NumLiveEmitters();
    return effect;
}

ZorbEffect* EmitterSystem::CreateZorbEffect(const Attrib::Collection* group, u32 flags) {
    if (!EnableParticleSystem || !group) return nullptr;
    // Goes through the collection's key, so this overload and the key overload share one cached
    // wrapper.
    return CreateZorbEffect(GetZorbEffect(Attrib::GetCollectionKey(group)), flags);
}

ZorbEffect* EmitterSystem::CreateZorbEffect(u32 key, u32 flags) {
    if (!EnableParticleSystem) return nullptr;
    return CreateZorbEffect(GetZorbEffect(key), flags);
}

void EmitterSystem::DeleteZorbEffect(ZorbEffect* effect) {
    if (!effect) return;
    // The effect was built in a pool slot by placement new, so it is destroyed by hand and the
    // slot handed back; a plain delete would be wrong. The pointer is dead afterwards.
    effect->~ZorbEffect();
    mEffectPool->Free(effect);
}

void EmitterSystem::AddZorbEffect(ZorbEffect* effect) {
    // mInEffectList guards against linking a node twice and counting it twice.
    if (!effect || effect->mInEffectList) return;
    mEffects.AddTail(effect);
    effect->mInEffectList = true;
    ++mEffectCount;
    mEmitterCount += effect->NumEmitters();
}

void EmitterSystem::RemoveZorbEffect(ZorbEffect* effect) {
    // The same flag makes a second removal harmless: the count cannot drop twice for one effect.
    if (!effect || !effect->mInEffectList) return;
    effect->Remove();
    effect->mInEffectList = false;
    --mEffectCount;
}

void EmitterSystem::KillEverything() {
    // Effects go before clouds, because a cloud that still has users is passed over below.
    bNode* node = mEffects.GetHead();
    while (node != mEffects.EndOfList()) {
        ZorbEffect* e = AsEffect(node);
        node = node->GetNext();
        if (!(e->mFlags & ZFX_KEPT)) DeleteZorbEffect(e);
    }
    // Clouds still used by a kept effect's emitters stay where they are.
    for (int l = PLAIN; l <= GEOMETRY; ++l) {
        bNode* c = mClouds[l].GetHead();
        while (c != mClouds[l].EndOfList()) {
            ZorbParticleCloud* cloud = static_cast<ZorbParticleCloud*>(c);
            c = c->GetNext();
            // Only users hold a cloud back. Particles still alive in it are dropped, unlike in
            // UpdateCloudList, which waits for them.
            if (cloud->mUsers > 0) continue;
            cloud->Remove();
            mClouds[FREE].AddHead(cloud);
        }
    }
}

// ---- clouds

ZorbParticleCloud* EmitterSystem::TakeFreeCloud(EmitterDataAttribWrapper* data, CloudList list) {
    // Returns null when no cloud is free, so callers need to allow for that.
    if (mClouds[FREE].IsEmpty()) return nullptr;
    ZorbParticleCloud* c = static_cast<ZorbParticleCloud*>(mClouds[FREE].RemoveHead());
    // Clouds come off the free list with no users, so this makes the caller the first.
    ++c->mUsers;
    c->Reset(data);
    mClouds[list].AddHead(c);
    return c;
}

ZorbParticleCloud* EmitterSystem::RequestUnusedParticleCloud(EmitterDataAttribWrapper* data) {
    return TakeFreeCloud(data, PLAIN);
}

ZorbParticleCloud* EmitterSystem::RequestUnusedLinkedParticleCloud(EmitterDataAttribWrapper* data) {
    return TakeFreeCloud(data, LINKED);
}

ZorbParticleCloud* EmitterSystem::RequestUnusedGeometryCloud(EmitterDataAttribWrapper* data) {
    // Geometry emitters with the same data share a cloud until it is full, each adding one to
    // mUsers. Plain and linked requests always take a cloud of their own.
    for (bNode* n = mClouds[GEOMETRY].GetHead(); n != mClouds[GEOMETRY].EndOfList(); n = n->GetNext()) {
        ZorbParticleCloud* c = static_cast<ZorbParticleCloud*>(n);
        if (c->GetData() == data && !c->IsFull()) {
            ++c->mUsers;
            return c;
        }
    }
    return TakeFreeCloud(data, GEOMETRY);
}

void EmitterSystem::ReleaseParticleCloud(ZorbParticleCloud* cloud) {
    // Only lowers the count. The cloud stays on its list so its last particles can play out, and
    // UpdateCloudList frees it once it is empty.
    if (cloud && cloud->mUsers > 0) --cloud->mUsers;
}

int EmitterSystem::GetNumParticles(CloudList list) const {
    int n = 0;
    for (const bNode* c = mClouds[list].GetHead(); c != mClouds[list].EndOfList(); c = c->GetNext())
        n += int(static_cast<const ZorbParticleCloud*>(c)->GetCount());
    return n;
}

int EmitterSystem::GetNumParticles() const {
    return GetNumParticles(PLAIN) + GetNumParticles(LINKED) + GetNumParticles(GEOMETRY);
}

void EmitterSystem::AddZorbForceField(IZorbForceField* field) {
    // A field beyond the limit is dropped without notice. The pointer is stored as given, so its
    // owner must remove it before destroying it.
    if (!field || mForceFields.mCount >= ForceFieldList::kMax) return;
    mForceFields.mFields[mForceFields.mCount++] = field;
}

void EmitterSystem::RemoveZorbForceField(IZorbForceField* field) {
    if (!field) return;
    // Closes the gaps in place and keeps the order: removing A from A, B, A leaves B and a count
    // of 1, so a field added twice goes entirely.
    int k = 0;
    for (int i = 0; i < mForceFields.mCount; ++i)
        if (mForceFields.mFields[i] != field) mForceFields.mFields[k++] = mForceFields.mFields[i];
    mForceFields.mCount = k;
}

// ---- closeness and the frame

bool EmitterSystem::IsCloseEnough(const bVector3* point, float radius, int useCone, float cosLimit) const {
    // One view that is close enough suffices; the second camera counts only while mNumViews is 2.
    const int views = mNumViews;
    for (int v = 0; v < views; ++v) {
        const bVector3 d = bSub(*point, mCameraPos[v]);
        const float dist2 = bDot(d, d);
        if (!useCone) {
            if (dist2 < radius * radius) return true;
            continue;
        }
        // Comes before the cone test and holds even for a radius below 20 m. It also means that
        // the vector normalised next is never near zero length.
        if (dist2 < kInterestConeRadius * kInterestConeRadius) return true;
        // With radius 25 and limit 0.55, a point 22 m straight ahead is close, while one 22 m
        // behind is not, its cosine being negative.
        if (dist2 < radius * radius && bDot(bNormalize(d), mCameraDir[v]) > cosLimit) return true;
    }
    return false;
}

bool EmitterSystem::IsCloseEnough(ZorbEffect* effect, int useCone, float cosLimit) const {
    if (effect->mFlags & ZFX_ALWAYS_CLOSE) return true;
    const bVector3 p = effect->GetPosition();
    return IsCloseEnough(&p, effect->mRadius, useCone, cosLimit);
}

void EmitterSystem::UpdateInterestPoints() {
    // View mode 3 is the one that makes both cameras count.
    mNumViews = eGetCurrentViewMode() == 3 ? 2 : 1;
    static const int kViews[2] = {EVIEW_PLAYER1, EVIEW_PLAYER2};
    for (int i = 0; i < 2; ++i) {
        const Camera* cam = View::sViews[kViews[i]].GetCamera();
        mHasCamera[i] = cam != nullptr || mHasCamera[i];
        // A view without a camera keeps its last position and direction, so closeness tests go on
        // from there.
        if (!cam) continue;
        mCameraPos[i] = cam->GetPosition();
        mCameraDir[i] = cam->GetDirection();
    }
}

void EmitterSystem::SortZorbEffectsByDistanceToCamera() {
    // Without player 1's camera the order is left as it was. Evict relies on this order when it
    // picks what to delete.
    if (!View::sViews[EVIEW_PLAYER1].GetCamera()) return;
    // The list sort is stable: equal distances keep their order.
    struct InOrder {
        static int Near(bNode* a, bNode* b) {
            const bVector3 da = bSub(AsEffect(a)->GetPosition(), gEmitterSystem.mCameraPos[0]);
            const bVector3 db = bSub(AsEffect(b)->GetPosition(), gEmitterSystem.mCameraPos[0]);
            // Needs <= and not <, so that equal distances count as already in order.
            return bDot(da, da) <= bDot(db, db);
        }
    };
    ListSorter<bNode, bNodeLinks, int (*)(bNode*, bNode*)>::Sort(&mEffects, &InOrder::Near);
}

void EmitterSystem::UpdateCloudList(CloudList list, float dt, const ForceFieldList* fields) {
    bNode* n = mClouds[list].GetHead();
    while (n != mClouds[list].EndOfList()) {
        ZorbParticleCloud* c = static_cast<ZorbParticleCloud*>(n);
        // Step on first, since a freed cloud is relinked into the free list and its next pointer
        // would lead there.
        n = n->GetNext();
        // Both must be zero: an empty cloud with a user may still receive particles, and one
        // without users may still be showing its last.
        if (c->GetCount() == 0 && c->mUsers == 0) {
            c->Remove();
            mClouds[FREE].AddHead(c);
            continue;
        }
        c->Update(dt, fields);
    }
}

void EmitterSystem::Update(float dt) {
    // The order matters: library effects are created before the sort and the loop, so they are
    // placed in order and advanced in the same frame.
    if (!EnableParticleSystem || !mInitialised) return;
    UpdateCloudList(PLAIN, dt, nullptr);
    UpdateCloudList(LINKED, dt, nullptr);
    // Only geometry particles are given the force fields.
    UpdateCloudList(GEOMETRY, dt, &mForceFields);
    ServiceWorldEffects();
    HandleFXTriggers();
    UpdateInterestPoints();
    SortZorbEffectsByDistanceToCamera();
    bNode* n = mEffects.GetHead();
    while (n != mEffects.EndOfList()) {
        ZorbEffect* e = AsEffect(n);
        n = n->GetNext();
        if (e->mFlags & ZFX_SYSTEM_UPDATES) e->Update(dt);
        // An effect without live emitters goes unless it is marked as kept; ZFX_DELETE removes it
        // either way.
        if ((e->NumLiveEmitters() == 0 && !(e->mFlags & ZFX_KEPT)) || (e->mFlags & ZFX_DELETE)) DeleteZorbEffect(e);
    }
    UpdateXenonEmitters(dt);
}

void EmitterSystem::Render(View* view, EmitterPostProcessingEffect pass) {
    // Reset before the early return, so a switched-off system reports no particles from an earlier
    // call.
    mDrawnParticles = 0;
    if (!EnableParticleSystem || !mInitialised) return;
    for (bNode* n = mClouds[PLAIN].GetHead(); n != mClouds[PLAIN].EndOfList(); n = n->GetNext()) {
        ZorbParticleCloud* c = static_cast<ZorbParticleCloud*>(n);
        if (c->GetData() && c->GetData()->mData.mPass == u32(pass)) mDrawnParticles += c->Render(view);
    }
    // Linked clouds are not filtered by pass and do not add to mDrawnParticles.
    for (bNode* n = mClouds[LINKED].GetHead(); n != mClouds[LINKED].EndOfList(); n = n->GetNext())
        static_cast<ZorbParticleCloud*>(n)->RenderLinked(view);
    // Reports once per firing, in the first normal pass drawn afterwards; clearing the key stops
    // the other views from repeating it.
    if (mFiredLibraryKey != 0 && pass == EMITTER_PASS_NORMAL) {
        OSReport("particle effects: the trigger of library 0x%08X fired, %d particles drawn in view %d\n",
                 unsigned(mFiredLibraryKey), mDrawnParticles, view ? view->mID : -1);
        mFiredLibraryKey = 0;
    }
}

void EmitterSystem::RenderGeometryEffect(View* view, EmitterPostProcessingEffect pass) {
    if (!EnableParticleSystem || !mInitialised) return;
    for (bNode* n = mClouds[GEOMETRY].GetHead(); n != mClouds[GEOMETRY].EndOfList(); n = n->GetNext()) {
        ZorbParticleCloud* c = static_cast<ZorbParticleCloud*>(n);
        if (c->GetData() && c->GetData()->mData.mPass == u32(pass)) c->RenderGeometry(view);
    }
}

// ---- cinematics

void ExpandFXSlotPools() {
    // Only emitters and effects may grow; the cloud pool keeps its size in cinematics too.
    for (SlotPool* p : {gEmitterSystem.EmitterPool(), gEmitterSystem.EffectPool()}) {
        if (!p) continue;
        p->SetFlag(SLOTPOOL_EXPANDABLE);
        p->ClearFlag(SLOTPOOL_FLAG_4);
    }
}

void CollapseFXSlotPools() {
    for (SlotPool* p : {gEmitterSystem.EmitterPool(), gEmitterSystem.EffectPool()}) {
        if (!p) continue;
        p->ClearFlag(SLOTPOOL_EXPANDABLE);
        p->SetFlag(SLOTPOOL_FLAG_4);
    }
    // Runs after growth has been switched off for both pools, so no new expansion can appear
    // during the clean-up.
    for (SlotPool* p : {gEmitterSystem.EffectPool(), gEmitterSystem.EmitterPool()})
        if (p && p->GetNextExpansion()) p->CleanupExpandedSlotPools();
}

void EmitterSystem::OnStartNIS() {
    // The guard makes a repeated start harmless. Old effects are cleared first, then the pools are
    // opened up, then the world effects are placed again.
    if (IsInNIS) return;
    KillEverything();
    ExpandFXSlotPools();
    RefreshWorldEffects();
    // Set last, so the world effects placed just above were still held to the normal budget.
    IsInNIS = true;
}

void EmitterSystem::OnEndNIS() {
    if (!IsInNIS) return;
    // Must come before the pools collapse, because effects made in the cinematic may occupy
    // expansion slots.
    KillEverything();
    CollapseFXSlotPools();
    RefreshWorldEffects();
    // Cleared last, so the refresh above skips the budget test and is limited by the pools, which
    // can no longer grow.
    IsInNIS = false;
}

void EmitterSystem_OnStartNIS() { gEmitterSystem.OnStartNIS(); }
void EmitterSystem_OnEndNis() { gEmitterSystem.OnEndNIS(); }
void CleanParticlesOnRaceRestart() {}
