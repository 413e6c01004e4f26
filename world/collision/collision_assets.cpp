// The collision registry: packs resolved in place and kept by number, run-time
// objects in an ordered map, triggers placed in the grid once it is ready.
#include "world/collision/collision_assets.h"

#include "foundation/files/chunk_loader.h"
#include "foundation/math/coord_sys.h"
#include "platform/os_report.h"
#include "sim/sim/sim_surface.h"
#include "world/collision/world_grid.h"

#include <cmath>
#include <cstring>

using namespace WCollisionPackFormat;

// Holds the collision data that comes and goes with the loaded chunks and finds instances, objects
// and triggers by id. The chunk handlers at the end feed it: a world map or an island goes to the
// grid maker, a pack into a table indexed by its number. Pack records stay in the chunk's memory,
// so they are usable only until that chunk is unloaded. Objects and triggers may also be added at
// run time; a trigger added before the grid is populated waits and is filed by a callback.
// Shutdown takes the registry down while the grid maker still exists.
WCollisionAssets* WCollisionAssets::sWCollisionAssets = nullptr;
void (*WCollisionAssets::gInvalidateColliders)() = nullptr;
uint8_t SceneryGroupEnabledTable[0x10000];

// ---- records --------------------------------------------------------------

void WCollisionRecords::MakeMatrix(const WCollisionInstanceRecord& inst, UMath::Matrix4& m, bool withTranslation) {
    m.v0 = UMath::Vector4{inst.mRow0[0], inst.mRow0[1], inst.mRow0[2], 0.0f};
    m.v2 = UMath::Vector4{inst.mRow2[0], inst.mRow2[1], inst.mRow2[2], 0.0f};
    // Only rows 0 and 2 are stored. A tilted instance gets its middle row from their cross
    // product, in which the order matters: z cross x gives y, while the reverse would point down.
    // An untilted one simply has the vertical axis.
    if (inst.mFlags & kInstanceTiltMask) {
        UMath::fpu::Crossxyz(m.v2, m.v0, m.v1);
        m.v1.w = 0.0f;
    } else {
        m.v1 = UMath::Vector4{0.0f, 1.0f, 0.0f, 0.0f};
    }
    m.v3 = withTranslation ? UMath::Vector4{inst.mTranslation[0], inst.mTranslation[1], inst.mTranslation[2], 1.0f}
                           : UMath::Vector4{0.0f, 0.0f, 0.0f, 1.0f};
}

// The stored translation belongs to the world-to-local transform, so it is not the position
// itself. The position is the world point that ToLocal maps to zero, found by turning the negated
// translation back through the rows. With no rotation, a translation of (5, 0, -3) means a
// position of (-5, 0, 3).
UMath::Vector3 WCollisionRecords::CalcPosition(const WCollisionInstanceRecord& inst) {
    UMath::Matrix4 m;
    MakeMatrix(inst, m, true);
    const UMath::Vector3 t{m.v3.x, m.v3.y, m.v3.z};
    auto dot = [&](const UMath::Vector4& r) { return -(t.x * r.x + t.y * r.y + t.z * r.z); };
    return UMath::Vector3{dot(m.v0), dot(m.v1), dot(m.v2)};
}

float WCollisionRecords::CalcSphericalRadius(const WCollisionInstanceRecord& inst) {
    // The largest single extent, not a diagonal: a mRadiusXZ of 5 and a mHalfHeight of 2, with
    // smaller halves, give 5.
    return std::fmax(std::fmax(inst.mRadiusXZ, inst.mHalfZ), std::fmax(inst.mHalfHeight, inst.mHalfX));
}

// Treats the point as a row vector: each matrix row is scaled by one coordinate and the
// translation row is added last.
UMath::Vector3 WCollisionRecords::ToLocal(const UMath::Matrix4& m, const UMath::Vector3& p) {
    return UMath::Vector3{p.x * m.v0.x + p.y * m.v1.x + p.z * m.v2.x + m.v3.x,
                          p.x * m.v0.y + p.y * m.v1.y + p.z * m.v2.y + m.v3.y,
                          p.x * m.v0.z + p.y * m.v1.z + p.z * m.v2.z + m.v3.z};
}

// Multiplies by the transpose, which undoes the rotation only while the rows are unit length and
// at right angles. A matrix with scale in it would not come back to the same vector.
UMath::Vector3 WCollisionRecords::RotateToWorld(const UMath::Matrix4& m, const UMath::Vector3& v) {
    return UMath::Vector3{v.x * m.v0.x + v.y * m.v0.y + v.z * m.v0.z, v.x * m.v1.x + v.y * m.v1.y + v.z * m.v1.z,
                          v.x * m.v2.x + v.y * m.v2.y + v.z * m.v2.z};
}

UMath::Vector3 WCollisionRecords::ToWorld(const UMath::Matrix4& m, const UMath::Vector3& p) {
    // Undoes ToLocal in reverse order, so the translation comes off before the rotation is turned
    // back.
    return RotateToWorld(m, UMath::Vector3{p.x - m.v3.x, p.y - m.v3.y, p.z - m.v3.z});
}

const WCollisionStripSphere* WCollisionRecords::Spheres(const WCollisionArticle& a) {
    // The spheres start right behind the article header. After them the same block holds the
    // strips, then the barrier section, then the surface table, and the accessors below find each
    // part by adding up the section sizes.
    return reinterpret_cast<const WCollisionStripSphere*>(&a + 1);
}

const WCollisionStripVertex* WCollisionRecords::Strip(const WCollisionArticle& a, const WCollisionStripSphere& s) {
    // The offset counts from the end of the article header, not from the sphere that holds it.
    return reinterpret_cast<const WCollisionStripVertex*>(reinterpret_cast<const unsigned char*>(&a + 1) + s.mStripOffset);
}

const WCollisionBarrierRecord* WCollisionRecords::Barriers(const WCollisionArticle& a) {
    return reinterpret_cast<const WCollisionBarrierRecord*>(reinterpret_cast<const unsigned char*>(&a + 1) +
                                                            a.mStripSectionSize);
}

namespace {
// The table is handed out writable because its slots are rewritten in place, keys to pointers and
// back. The memory an article lies in must therefore be writable.
Ptr32<const Attrib::Collection>* SurfaceTable(const WCollisionArticle& a) {
    unsigned char* p = const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>(&a + 1)) + a.mStripSectionSize +
                       a.mBarrierSectionSize;
    return reinterpret_cast<Ptr32<const Attrib::Collection>*>(p);
}

// Values of mResolved. Zero is the third state: the table holds keys and has not been looked at
// yet.
constexpr uint8_t kSurfacePointers = 1; // the table holds the collections
constexpr uint8_t kSurfaceKeys = 2;     // the table keeps its keys, looked up on each read

// Once per article: the stored keys become the surface collections. A
// collection the 4-byte slots cannot hold (one made on a high heap) leaves
// the article with its keys, looked up when read, so no slot holds a cut address.
void ResolveArticle(const WCollisionArticle& a) {
    // Instances can share an article, so it may be visited more than once. Without this test a
    // second visit would take the stored pointers for keys.
    if (a.mResolved) return;
    Ptr32<const Attrib::Collection>* table = SurfaceTable(a);
    // All slots are tried before any is changed, so a table holds either keys or pointers and
    // never a mixture.
    bool fits = true;
    for (unsigned i = 0; i < a.mSurfaceCount; ++i)
        fits = fits && Ptr32<const Attrib::Collection>::Fits(SimSurface::Lookup(UCrc32(table[i].Raw())));
    if (fits)
        for (unsigned i = 0; i < a.mSurfaceCount; ++i) table[i].Set(SimSurface::Lookup(UCrc32(table[i].Raw())));
    const_cast<WCollisionArticle&>(a).mResolved = fits ? kSurfacePointers : kSurfaceKeys;
}

// Back to keys when the pack goes, so that loading the chunk again starts from keys.
void UnresolveArticle(const WCollisionArticle& a) {
    Ptr32<const Attrib::Collection>* table = SurfaceTable(a);
    // The keys are read back from the collections, which must therefore still exist when a pack
    // goes. An empty slot becomes key 0. A table that kept its keys needs only its flag cleared,
    // and a shared article visited again is left as it is.
    if (a.mResolved == kSurfacePointers)
        for (unsigned i = 0; i < a.mSurfaceCount; ++i) table[i].SetRaw(table[i] ? table[i]->GetKey() : 0u);
    const_cast<WCollisionArticle&>(a).mResolved = 0;
}
} // namespace

const Attrib::Collection* WCollisionRecords::GetSurface(const WCollisionArticle& a, unsigned index) {
    // An article that is not resolved gives no surface, since its slots cannot be read as pointers
    // yet.
    if (!a.mResolved || index >= a.mSurfaceCount) return nullptr;
    if (a.mResolved == kSurfaceKeys) return SimSurface::Lookup(UCrc32(SurfaceTable(a)[index].Raw()));
    return SurfaceTable(a)[index].Get();
}

void WCollisionRecords::MakeMatrix(const WCollisionObjectRecord& o, UMath::Matrix4& m, bool withPosition) {
    std::memcpy(&m, o.mMatrix, sizeof m);
    // The fourth row is replaced by the base position. For objects made by CreateObject that is
    // the middle of the box's underside, not its centre.
    m.v3 = withPosition ? UMath::Vector4{o.mBase[0], o.mBase[1], o.mBase[2], 1.0f} : UMath::Vector4{0.0f, 0.0f, 0.0f, 1.0f};
}

void WCollisionPack::DeInit() {
    // The surface tables are restored while the article pointers can still be followed; only then
    // are the pointers cleared. The records themselves are not freed, as they belong to the chunk.
    for (uint32_t i = 0; i < mInstanceCount; ++i)
        if (const WCollisionArticle* a = mInstances[i].mArticlePtr.Get()) UnresolveArticle(*a);
    for (uint32_t i = 0; i < mInstanceCount; ++i) mInstances[i].mArticlePtr.SetRaw(0);
    *this = WCollisionPack();
}

// ---- the registry ------------------------------------------------------------

WCollisionAssets::WCollisionAssets() : mPacks(new WCollisionPack*[kMaxPacks]()) {}

WCollisionAssets::~WCollisionAssets() {
    for (unsigned i = 0; i < kMaxPacks; ++i) {
        if (mPacks[i] == nullptr) continue;
        mPacks[i]->DeInit();
        delete mPacks[i];
    }
    delete[] mPacks;
    for (auto& [id, object] : mObjectMap) {
        // The element goes before its object, because a dynamic object's element holds pointers
        // into the record.
        WGridManagedDynamicElem::RemoveElem(kElemObject, id);
        delete object;
    }
    // The triggers are copied out first because RemoveTrigger erases from mTriggerIds, which would
    // break a loop running over that map.
    std::vector<WTrigger*> triggers;
    for (const auto& [t, id] : mTriggerIds) triggers.push_back(const_cast<WTrigger*>(t));
    for (WTrigger* t : triggers) RemoveTrigger(t);
}

void WCollisionAssets::Init(const UGroup* map, const UData*) {
    // An existing registry is kept, so further calls do nothing until Shutdown has run.
    if (sWCollisionAssets != nullptr) return;
    sWCollisionAssets = new WCollisionAssets();
    WTriggerManager::Init();
    WGridMaker::Init();
    // Filed once the grid is populated, like every volume added before it.
    if (const WTrackTriggerReader& volumes = gTrackTriggers; volumes.mCount != nullptr && volumes.mGet != nullptr)
        for (int i = 0; i < volumes.mCount(); ++i) sWCollisionAssets->AddTrigger(volumes.mGet(i));
    if (map == nullptr) {
        WGridManagedDynamicElem::Clear();
        return;
    }
    // No trigger data block exists on this disc. The track's oriented boxes
    // become static objects, the last first, turned into simulation space.
    const WTrackObbReader& boxes = gTrackObbs;
    if (boxes.mCount == nullptr || boxes.mGet == nullptr) return;
    // Ids are handed out in this order, so the last box gets the lowest of the new ones.
    for (int i = boxes.mCount() - 1; i >= 0; --i) {
        bMatrix4 render, sim;
        bVector3 renderHalf, simHalf;
        // A box the reader declines is skipped and the rest still become objects.
        if (!boxes.mGet(i, render, renderHalf)) continue;
        CoordSys::RenderToSim(sim, render);
        CoordSys::RenderToSim(simHalf, renderHalf);
        UMath::Matrix4 m;
        static_assert(sizeof m == sizeof sim);
        std::memcpy(&m, &sim, sizeof m);
        // The change of axes can turn a component negative, while a half extent is a length, so
        // the signs are dropped.
        const UMath::Vector3 half{std::fabs(simHalf.x), std::fabs(simHalf.y), std::fabs(simHalf.z)};
        // Passing no surface selects SimSurface::mNullSpec, and a static object is not followed by
        // the grid.
        sWCollisionAssets->CreateObject(half, m, false, nullptr);
    }
}

// The order matters: the registry's destructor takes trigger elements out of the grid, so the grid
// maker has to outlive it.
void WCollisionAssets::Shutdown() {
    WTriggerManager::Shutdown();
    delete sWCollisionAssets;
    sWCollisionAssets = nullptr;
    WGridManagedDynamicElem::Clear();
    WGridMaker::Shutdown();
}

// A null map is how UnloadWorldMap drops the current one. When the map is accepted, the callback
// lets triggers that were added early be filed.
void WCollisionAssets::SetMapData(const UGroup* map) {
    WGridMaker::Init();
    DataFault fault;
    if (!WGridMaker::fgGridMaker->SetMapGroup(map, fault))
        OSReport("world map refused @0x%llX: %s\n", static_cast<unsigned long long>(fault.mOffset), fault.mText);
    else WGridMaker::fgGridMaker->AddCallBack(&AddWaitingTriggers);
}

void WCollisionAssets::SetIslandData(const UGroup* island, int islandNumber) {
    WGridMaker::Init();
    DataFault fault;
    if (!WGridMaker::fgGridMaker->SetIslandGroup(island, islandNumber, fault))
        OSReport("grid island %d refused @0x%llX: %s\n", islandNumber, static_cast<unsigned long long>(fault.mOffset),
                 fault.mText);
}

namespace {
const bChunkCarpHeader* HeaderOf(bChunk* chunk) {
    const uintptr_t payload = reinterpret_cast<uintptr_t>(chunk->GetData());
    // The header sits on the first 16-byte boundary of the payload: a payload at 0x1008 has its
    // header at 0x1010.
    const uintptr_t headerAt = (payload + 15) & ~uintptr_t(15);
    // The skipped bytes count against the chunk size too, so both the header and the root group
    // record behind it are known to lie inside the chunk.
    if (chunk->GetSize() < headerAt - payload + sizeof(bChunkCarpHeader) + UGroupFormat::kRecordSize) return nullptr;
    return reinterpret_cast<const bChunkCarpHeader*>(headerAt);
}
} // namespace

// Returns the map only when both the resolver and the grid maker accept it. The loader relies on a
// null result to leave the registry and the map hook alone.
const UGroup* WCollisionAssets::LoadWorldMap(bChunk* chunk) {
    DataFault fault;
    UGroup* map = UGroupResolveChunkTree(chunk, fault);
    if (map == nullptr) {
        OSReport("world map chunk 0x%08X refused @0x%llX: %s\n", chunk->GetID(),
                 static_cast<unsigned long long>(fault.mOffset), fault.mText);
        return nullptr;
    }
    WGridMaker::Init();
    if (!WGridMaker::fgGridMaker->SetMapGroup(map, fault)) {
        OSReport("world map chunk 0x%08X refused @0x%llX: %s\n", chunk->GetID(),
                 static_cast<unsigned long long>(fault.mOffset), fault.mText);
        return nullptr;
    }
    WGridMaker::fgGridMaker->AddCallBack(&AddWaitingTriggers);
    return map;
}

void WCollisionAssets::UnloadWorldMap(bChunk* chunk) {
    const bChunkCarpHeader* header = HeaderOf(chunk);
    if (header == nullptr || WGridMaker::fgGridMaker == nullptr) return;
    // The root group lies directly behind the header, so its address shows whether this chunk
    // holds the map in use. Unloading another map's chunk changes nothing.
    if (reinterpret_cast<const UGroup*>(header + 1) == WGridMaker::fgGridMaker->GetMapGroup()) SetMapData(nullptr);
}

void WCollisionAssets::LoadIsland(bChunk* chunk) {
    DataFault fault;
    UGroup* island = UGroupResolveChunkTree(chunk, fault);
    if (island == nullptr) {
        OSReport("grid island chunk 0x%08X refused @0x%llX: %s\n", chunk->GetID(),
                 static_cast<unsigned long long>(fault.mOffset), fault.mText);
        return;
    }
    // The island's number is the owner word of the header just in front of the resolved root
    // group.
    const int number = int(reinterpret_cast<const bChunkCarpHeader*>(island)[-1].mOwnerWord);
    WGridMaker::Init();
    if (!WGridMaker::fgGridMaker->SetIslandGroup(island, number, fault))
        OSReport("grid island chunk 0x%08X (island %d) refused @0x%llX: %s\n", chunk->GetID(), number,
                 static_cast<unsigned long long>(fault.mOffset), fault.mText);
}

void WCollisionAssets::UnloadIsland(bChunk* chunk) {
    const bChunkCarpHeader* header = HeaderOf(chunk);
    if (header == nullptr || WGridMaker::fgGridMaker == nullptr) return;
    // Only the current island's chunk takes the grid down.
    if (reinterpret_cast<const UGroup*>(header + 1) != WGridMaker::fgGridMaker->GetIslandGroup()) return;
    // The header is still readable here and supplies the number of the island being dropped.
    SetIslandData(nullptr, int(header->mOwnerWord));
}

void WCollisionAssets::LoadCollisionPack(bChunk* chunk) {
    // The number first: a pack already present is not read a second time.
    const uintptr_t payload = reinterpret_cast<uintptr_t>(chunk->GetData());
    const uintptr_t headerAt = (payload + 15) & ~uintptr_t(15);
    // Only the header is read at this point, so it is enough that the header fits; the full check
    // of the chunk follows in LoadCollisionPackChunk.
    if (chunk->GetSize() >= headerAt - payload + sizeof(bChunkCarpHeader)) {
        const uint32_t number = reinterpret_cast<const bChunkCarpHeader*>(headerAt)->mOwnerWord;
        if (number < kMaxPacks && mPacks[number] != nullptr) {
            // The exclusion bits are only ever added, so applying them again to a loaded pack does
            // no harm.
            SetExclusionFlags(mPacks[number]);
            return;
        }
    }
    WCollisionPackTree tree;
    // A refused chunk returns before anything is allocated or entered in the table.
    if (!LoadCollisionPackChunk(chunk, "track stream", tree)) return;
    WCollisionPack* pack = new WCollisionPack();
    pack->mNumber = tree.mPackNumber;
    pack->mInstances = tree.mInstances;
    pack->mInstanceCount = tree.mInstanceCount;
    pack->mObjects = tree.mObjects;
    pack->mObjectCount = tree.mObjectCount;
    pack->mHeader = tree.mHeader;
    // A resolved flag in the file is not trusted: its table holds keys until they are looked up here.
    for (uint32_t i = 0; i < pack->mInstanceCount; ++i)
        if (const WCollisionArticle* a = pack->mInstances[i].mArticlePtr.Get()) const_cast<WCollisionArticle*>(a)->mResolved = 0;
    // This has to be a second loop. If clearing and resolving shared one loop, an article used by
    // two instances would be cleared again after its keys had become pointers, and those pointers
    // would then be looked up as keys.
    for (uint32_t i = 0; i < pack->mInstanceCount; ++i)
        if (const WCollisionArticle* a = pack->mInstances[i].mArticlePtr.Get()) ResolveArticle(*a);
    // Entered in the table before the listeners run, so a listener can already look the pack up by
    // its number.
    mPacks[pack->mNumber] = pack;
    for (unsigned i = 0; i < mListenerCount; ++i) mListeners[i](pack->mNumber, true);
    SetExclusionFlags(pack);
}

void WCollisionAssets::UnLoadCollisionPack(bChunk* chunk) {
    const uintptr_t payload = reinterpret_cast<uintptr_t>(chunk->GetData());
    const uintptr_t headerAt = (payload + 15) & ~uintptr_t(15);
    if (chunk->GetSize() < headerAt - payload + sizeof(bChunkCarpHeader)) return;
    const bChunkCarpHeader* header = reinterpret_cast<const bChunkCarpHeader*>(headerAt);
    const uint32_t number = header->mOwnerWord;
    // Only the chunk that was registered: a refused or duplicate chunk leaves the table alone.
    if (number >= kMaxPacks || mPacks[number] == nullptr || mPacks[number]->mHeader != header) return;
    // Listeners hear of the removal first, while the pack's records and surfaces can still be
    // read.
    for (unsigned i = 0; i < mListenerCount; ++i) mListeners[i](number, false);
    mPacks[number]->DeInit();
    delete mPacks[number];
    mPacks[number] = nullptr;
}

// The upper 16 bits name the pack and the lower 16 the instance in it: 0x00030005 is instance 5 of
// pack 3.
const WCollisionInstanceRecord* WCollisionAssets::Instance(unsigned id) const {
    const unsigned number = id >> 16;
    if (number >= kMaxPacks || mPacks[number] == nullptr) return nullptr;
    // The ids come from the island's cells, read from the disc: one past the pack's instances names nothing.
    if ((id & 0xFFFFu) >= mPacks[number]->mInstanceCount) return nullptr;
    return mPacks[number]->Instance(static_cast<unsigned short>(id & 0xFFFFu));
}

const WCollisionObjectRecord* WCollisionAssets::Object(unsigned id) const {
    if ((id >> 16) >= kMaxPacks) return nullptr;
    // Ids from kFirstRunTimeId on belong to objects made at run time and are looked up in the map.
    // Lower ids index the objects of pack 0, so they find nothing while that pack is not loaded.
    if (id >= kFirstRunTimeId) {
        auto it = mObjectMap.find(id);
        return it != mObjectMap.end() ? it->second : nullptr;
    }
    if (mPacks[0] == nullptr || id >= mPacks[0]->mObjectCount) return nullptr;
    return mPacks[0]->Object(static_cast<unsigned short>(id));
}

WCollisionObjectRecord* WCollisionAssets::CreateObject(const UMath::Vector3& halfExtents, const UMath::Matrix4& matrix,
                                                       bool dynamic, const Attrib::Collection* surface) {
    WCollisionObjectRecord* o = new WCollisionObjectRecord();
    std::memset(o, 0, sizeof *o);
    std::memcpy(o->mMatrix, &matrix, sizeof o->mMatrix);
    o->mFlags = uint16_t((dynamic ? 1u : 0u) | 0x40u);
    o->mBase[0] = matrix.v3.x;
    // The base is the centre lowered by the half height: a centre at height 10 with a half height
    // of 2 gives 8.
    o->mBase[1] = matrix.v3.y - halfExtents.y;
    o->mBase[2] = matrix.v3.z;
    o->mHalfExtents[0] = halfExtents.x;
    o->mHalfExtents[1] = halfExtents.y;
    o->mHalfExtents[2] = halfExtents.z;
    o->mHalfExtents[3] = 1.0f;
    o->mKind = 0;
    // Radius of the circle around the box seen from above: half extents of 3 and 4 give 5.
    o->mRadiusXZ = std::sqrt(halfExtents.x * halfExtents.x + halfExtents.z * halfExtents.z);
    const Attrib::Collection* s = surface != nullptr ? surface : SimSurface::mNullSpec;
    // A collection whose address the slot cannot hold is left out, and the slot stays empty.
    if (!o->mSurface.TrySet(s)) o->mSurface.SetRaw(0);
    // The id is needed before the next step, because the grid element is registered under it.
    o->mId = AddObject(o);
    // The element receives pointers to this record's own arrays, so a dynamic record must stay at
    // its address until DestroyObject removes the element.
    if (dynamic) {
        // The grid follows the matrix's translation row and keeps the base
        // position in step lowered by the half height, as at creation, so the
        // box built from it is raised back to its centre and not above it.
        WGridManagedDynamicElem::AddPointElem(kElemObject, o->mId, reinterpret_cast<UMath::Vector4*>(o->mBase),
                                              reinterpret_cast<const UMath::Vector4*>(o->mMatrix + 12), halfExtents.y);
    }
    return o;
}

unsigned WCollisionAssets::AddObject(WCollisionObjectRecord* object) {
    // The counter only moves forward here, so the id of a destroyed object is not given to a new
    // one.
    const unsigned id = mNextObjectId++;
    mObjectMap[id] = object;
    return id;
}

void WCollisionAssets::DestroyObject(WCollisionObjectRecord* object) {
    if (object == nullptr) return;
    mObjectMap.erase(object->mId);
    // Taken out of the grid before the delete, as the element may still point at the record's
    // matrix and base.
    WGridManagedDynamicElem::RemoveElem(kElemObject, object->mId);
    delete object;
}

void WCollisionAssets::AddTrigger(WTrigger* trigger) {
    // Adding a trigger twice keeps its first id and its place in the grid.
    if (trigger == nullptr || HasTrigger(trigger)) return;
    unsigned id;
    // Ids of removed triggers are used up first, so the vector grows only when no slot is free.
    if (!mFreeTriggerIds.empty()) {
        id = mFreeTriggerIds.back();
        mFreeTriggerIds.pop_back();
    } else {
        mTriggers.emplace_back();
        // Ids start at 1, one above the slot index, which leaves 0 free to mean "no such trigger".
        id = unsigned(mTriggers.size());
    }
    mTriggers[id - 1] = TriggerEntry{trigger, UMath::Vector4{0.0f, 0.0f, 0.0f, 0.0f}, false};
    mTriggerIds[trigger] = id;
    // Does nothing yet if the grid is not populated; the entry then stays unplaced until
    // AddWaitingTriggers comes round.
    FileTrigger(trigger);
}

unsigned WCollisionAssets::GetTriggerGridId(const WTrigger* trigger) const {
    const auto it = mTriggerIds.find(trigger);
    return it != mTriggerIds.end() ? it->second : 0u;
}

bool WCollisionAssets::IsTriggerPlaced(const WTrigger* trigger) const {
    const unsigned id = GetTriggerGridId(trigger);
    return id != 0 && mTriggers[id - 1].mPlaced;
}

// Serves for the first filing and for a later move. The sphere used last time is kept in mFiled,
// because the grid needs the old sphere to find the element again.
void WCollisionAssets::FileTrigger(WTrigger* trigger) {
    const unsigned id = GetTriggerGridId(trigger);
    if (id == 0 || !WGridMaker::GridInitializedAndPopulated()) return;
    TriggerEntry& e = mTriggers[id - 1];
    const UMath::Vector4 now = trigger->GetSphere();
    // A null old sphere means a first insertion, otherwise the element moves from the old sphere
    // to the new one.
    WGridMaker::Grid()->AddOrMoveDynamicElem(e.mPlaced ? &e.mFiled : nullptr, &now, kElemTrigger, id);
    e.mFiled = now;
    e.mPlaced = true;
}

void WCollisionAssets::ClearTriggerStamps() {
    for (TriggerEntry& e : mTriggers)
        if (e.mTrigger != nullptr) e.mTrigger->mStamp = 0;
}

void WCollisionAssets::AddWaitingTriggers() {
    // Runs as a grid callback, so it checks that the registry exists and that the grid is ready.
    if (sWCollisionAssets == nullptr || !WGridMaker::GridInitializedAndPopulated()) return;
    // Triggers already filed are passed over, so repeated calls do not insert them twice.
    for (TriggerEntry& e : sWCollisionAssets->mTriggers)
        if (e.mTrigger != nullptr && !e.mPlaced) sWCollisionAssets->FileTrigger(e.mTrigger);
}

void WCollisionAssets::RemoveTrigger(WTrigger* trigger) {
    const unsigned id = GetTriggerGridId(trigger);
    if (id == 0) return;
    TriggerEntry& e = mTriggers[id - 1];
    // Without a grid there is no element to remove: nothing is touched.
    if (WGrid* grid = WGridMaker::Grid(); grid != nullptr && e.mPlaced)
        grid->AddOrMoveDynamicElem(&e.mFiled, nullptr, kElemTrigger, id);
    // The emptied entry has no trigger, so loops over mTriggers skip the slot until its id is used
    // again.
    e = TriggerEntry();
    mFreeTriggerIds.push_back(id);
    mTriggerIds.erase(trigger);
    // Unless the trigger is flagged as externally owned it is deleted here, and the caller must
    // not use it afterwards.
    if (!(trigger->mFlags & WTrigger::kTriggerExternallyOwned)) delete trigger;
}

void WCollisionAssets::SetExclusionFlags(WCollisionPack* pack) {
    if (pack == nullptr) return;
    for (uint32_t i = 0; i < pack->mInstanceCount; ++i) {
        WCollisionInstanceRecord& inst = pack->mInstances[i];
        // Only instances in a scenery group get the bits; for the others the value is 0 and
        // nothing changes.
        const uint16_t b = inst.mSceneryGroup != 0 ? kExclusionBits : 0;
        const WCollisionArticle* a = inst.mArticlePtr.Get();
        // The instance itself is marked only when its article has no strips. The barriers below
        // are marked either way.
        if (a != nullptr && a->mStripCount == 0) inst.mFlags |= b;
        if (b != 0 && a != nullptr) {
            WCollisionBarrierRecord* barriers = const_cast<WCollisionBarrierRecord*>(WCollisionRecords::Barriers(*a));
            // Barriers belong to the article, so the mark applies to every instance that shares
            // it. Nothing here takes the bits away again.
            for (unsigned k = 0; k < a->mBarrierCount; ++k) barriers[k].mFlags |= uint8_t(b);
        }
    }
}

void WCollisionAssets::SetExclusionFlags() {
    // Covers only the first kExclusionPassSlots slots; empty ones are skipped by the null test in
    // the overload above.
    for (unsigned i = 0; i < kExclusionPassSlots; ++i) SetExclusionFlags(mPacks[i]);
    // The hook is called only when a grid and a map are in place, after all flags have been
    // updated.
    if (WGridMaker::Grid() != nullptr && WGridMaker::fgGridMaker->GetMapGroup() != nullptr && gInvalidateColliders)
        gInvalidateColliders();
}

// Returns false once the table is full. Duplicates are not looked for, so a listener added twice
// is called twice for each pack.
bool WCollisionAssets::AddPackListener(PackListener listener) {
    if (mListenerCount >= kMaxListeners) return false;
    mListeners[mListenerCount++] = listener;
    return true;
}

// ---- chunk loaders ----------------------------------------------------------------

void (*WCollisionAssets::gOnWorldMap)(const UGroup* map) = nullptr;
WTrackObbReader WCollisionAssets::gTrackObbs;
WTrackTriggerReader WCollisionAssets::gTrackTriggers;

namespace {
// The world map opens the collision world; a refused map leaves the grid unmade.
int LoaderWorldMap(bChunk* chunk) {
    // The handlers return 0 only for a chunk of another kind. A refused chunk still returns 1, so
    // the result does not tell whether loading worked.
    if (chunk->GetID() != kChunkWorldMap) return 0;
    if (const UGroup* map = WCollisionAssets::LoadWorldMap(chunk)) {
        // The registry is set up before the hook runs, so the hook can already use it.
        WCollisionAssets::Init(map, nullptr);
        if (WCollisionAssets::gOnWorldMap) WCollisionAssets::gOnWorldMap(map);
    }
    return 1;
}
int UnloaderWorldMap(bChunk* chunk) {
    if (chunk->GetID() != kChunkWorldMap) return 0;
    WCollisionAssets::UnloadWorldMap(chunk);
    return 1;
}
int LoaderIsland(bChunk* chunk) {
    if (chunk->GetID() != kChunkIsland) return 0;
    WCollisionAssets::LoadIsland(chunk);
    return 1;
}
int UnloaderIsland(bChunk* chunk) {
    if (chunk->GetID() != kChunkIsland) return 0;
    WCollisionAssets::UnloadIsland(chunk);
    return 1;
}
// Packs stream with the track sections.
int LoaderWCollisionPack(bChunk* chunk) {
    if (chunk->GetID() != kChunkCollisionPack) return 0;
    // A pack may stream in before any world map: the registry is made then.
    if (WCollisionAssets::sWCollisionAssets == nullptr) WCollisionAssets::Init(nullptr, nullptr);
    WCollisionAssets::sWCollisionAssets->LoadCollisionPack(chunk);
    return 1;
}
int UnloaderWCollisionPack(bChunk* chunk) {
    if (chunk->GetID() != kChunkCollisionPack) return 0;
    // Unlike the loader, this does not create a registry: without one no pack can be registered.
    if (WCollisionAssets::sWCollisionAssets != nullptr) WCollisionAssets::sWCollisionAssets->UnLoadCollisionPack(chunk);
    return 1;
}
bChunkLoader sWorldMapLoader(kChunkWorldMap, &LoaderWorldMap, &UnloaderWorldMap);
bChunkLoader sIslandLoader(kChunkIsland, &LoaderIsland, &UnloaderIsland);
// Registered under a fallback slot and not under a chunk ID, so the ID test inside the two
// handlers is what picks out the packs.
bChunkFallback sWCollisionPackSlot(kFallbackWCollisionPack, &LoaderWCollisionPack, &UnloaderWCollisionPack);
} // namespace
