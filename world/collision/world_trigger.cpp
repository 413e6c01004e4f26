// Trigger volumes and their manager: building and moving a volume, the
// per-tick pass of bodies against the volumes filed near them, the exit
// records of fire-on-exit volumes, and the query of volumes near a point.
#include "world/collision/world_trigger.h"

#include "foundation/math/obb.h"
#include "foundation/memory/fast_mem.h"
#include "sim/events/event.h"
#include "sim/events/event_dynamic_data.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "world/collision/collision_assets.h"
#include "world/collision/world_grid.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Fires the stored events of trigger volumes as rigid bodies overlap or leave them. In a tick,
// active bodies first gather the volumes filed in nearby grid cells, test them, and fire or record
// the hits. Then the recorded pairs are tested again, and those that no longer overlap fire as
// exits. A shared 16-bit query stamp, written into the volumes a query examines, keeps a volume
// filed in several cells from being handled twice. Exit records hold raw pointers, so a volume
// destroyed while the manager exists takes its records with it.
WTriggerManager* WTriggerManager::fgTriggerManager = nullptr;

namespace {

constexpr const char* kTriggerName = "WTrigger";
// Widens only the grid search: a simple body of radius 0.4 looks up cells within 1.5 m, one of
// radius 2 within 2 m. The overlap test keeps the body's own radius.
constexpr float kSimpleBodyMinRadius = 1.5f; // metres searched around a simple body at least
constexpr unsigned kMaxHitsPerBody = 64;

float TriggerDot3(const float* a, const UMath::Vector3& b) { return a[0] * b.x + a[1] * b.y + a[2] * b.z; }
// Keeps the low 32 bits, so two pointers can share a word on a 64-bit build; FireOnExitRec's order
// breaks that tie.
u32 AddressWord(const void* p) { return u32(reinterpret_cast<uintptr_t>(p)); }

// A hit waits here until the body's walk over the grid is done, so that an
// event that removes volumes never changes a list being walked.
struct PendingHits {
    WTrigger* mTriggers[kMaxHitsPerBody];
    unsigned mCount = 0;
};

} // namespace

// ---- the volume ----------------------------------------------------------------------------

WTrigger::WTrigger() { std::memset(static_cast<void*>(this), 0, sizeof *this); }

WTrigger::WTrigger(const UMath::Matrix4& m, const UMath::Vector3& halfExtents, const EventSys::StaticData* event,
                   u32 flags) {
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    Build(m, halfExtents);
    // Caller bits above 23 are cut off so that they cannot spill into the shape field: flags 0x21
    // become 0x01000021, an enabled box. Another shape needs SetShape afterwards.
    mFlags = (flags & kTriggerFlagBits) | u32(kTriggerBox) << 24;
    mEvent.Set(event);
}

// Row 1 is not kept; MakeMatrix supplies it. The radius is half the box's diagonal: half extents
// 3, 2, 3 give sizes 6, 4, 6 and a radius of sqrt(22), about 4.69. Flags, event and stamp are left
// alone.
void WTrigger::Build(const UMath::Matrix4& m, const UMath::Vector3& h) {
    mAxisX[0] = m.v0.x, mAxisX[1] = m.v0.y, mAxisX[2] = m.v0.z;
    mAxisZ[0] = m.v2.x, mAxisZ[1] = m.v2.y, mAxisZ[2] = m.v2.z;
    mCentre[0] = m.v3.x, mCentre[1] = m.v3.y, mCentre[2] = m.v3.z;
    mSizeX = 2.0f * h.x, mSizeY = 2.0f * h.y, mSizeZ = 2.0f * h.z;
    mRadius = std::sqrt(h.x * h.x + h.y * h.y + h.z * h.z);
}

WTrigger::~WTrigger() {
    // An owned event is freed as 4 bytes, the size MakeEvent allocates, so an event from anywhere
    // else needs the externally-owned flag.
    if ((mFlags & kTriggerExternallyOwned) == 0 && mEvent.Get() != nullptr)
        gFastMem.Free(const_cast<EventSys::StaticData*>(mEvent.Get()), 4, kTriggerName);
    mEvent.Set(nullptr);
    // Without this the exit pass would read a destroyed volume through its record. After Shutdown
    // there is no manager and there are no records to drop.
    if (WTriggerManager::fgTriggerManager != nullptr) WTriggerManager::fgTriggerManager->DeleteRefs(this);
}

void* WTrigger::operator new(std::size_t size) { return gFastMem.Alloc(unsigned(size), kTriggerName); }
void WTrigger::operator delete(void* p, std::size_t size) { gFastMem.Free(p, unsigned(size), kTriggerName); }

const EventSys::StaticData* WTrigger::MakeEvent(u32 eventId) {
    void* p = gFastMem.Alloc(4, kTriggerName);
    std::memcpy(p, &eventId, 4);
    return static_cast<const EventSys::StaticData*>(p);
}

void WTrigger::UpdateBox(const UMath::Matrix4& m, const UMath::Vector3& halfExtents) {
    const u32 flags = mFlags;
    Build(m, halfExtents);
    mFlags = flags;
    // For a unit row 1, its y is the cosine of the lean from vertical, so the limit is about 2.6
    // degrees. A lean of 1 degree (0.99985) is treated as upright, and MakeMatrix then uses exact
    // world up.
    if (m.v1.y < 0.999f) mFlags |= kTriggerTilted;
    else mFlags &= ~u32(kTriggerTilted);
    // The grid files a volume by its centre and radius, both just changed, so bodies would
    // otherwise look for it in the wrong cells.
    if (WCollisionAssets::sWCollisionAssets != nullptr) WCollisionAssets::sWCollisionAssets->FileTrigger(this);
}

// Only the centre moves; axes, sizes, radius and the tilt flag stay, so a turned or resized volume
// needs UpdateBox.
bool WTrigger::UpdatePos(const UMath::Vector3& centre) {
    mCentre[0] = centre.x, mCentre[1] = centre.y, mCentre[2] = centre.z;
    if (WCollisionAssets::sWCollisionAssets != nullptr) WCollisionAssets::sWCollisionAssets->FileTrigger(this);
    return true;
}

// The out pointer is written only on a match, so its target must not be relied on after false.
bool WTrigger::HasEvent(u32 eventId, const EventSys::StaticData** out) const {
    const EventSys::StaticData* e = mEvent.Get();
    if (e == nullptr || e->GetEventKey() != eventId) return false;
    if (out != nullptr) *out = e;
    return true;
}

bool WTrigger::TestDirection(const UMath::Vector3& v) const {
    // Only the sign counts, so the velocity needs no normalising. A body at rest or crossing at
    // right angles gives 0 and passes.
    const float d = TriggerDot3(mAxisZ, v);
    return !(d < 0.0f); // NaN passes
}

void WTrigger::MakeMatrix(UMath::Matrix4& m, bool withPosition, bool lowerToBase) const {
    m.v0 = UMath::Vector4{mAxisX[0], mAxisX[1], mAxisX[2], 0.0f};
    m.v2 = UMath::Vector4{mAxisZ[0], mAxisZ[1], mAxisZ[2], 0.0f};
    if (mFlags & kTriggerTilted) {
        UMath::fpu::Crossxyz(m.v2, m.v0, m.v1);
        m.v1.w = 0.0f;
    } else {
        m.v1 = UMath::Vector4{0.0f, 1.0f, 0.0f, 0.0f};
    }
    if (!withPosition) {
        m.v3 = UMath::Vector4{0.0f, 0.0f, 0.0f, 1.0f};
        return;
    }
    m.v3 = UMath::Vector4{mCentre[0], mCentre[1], mCentre[2], 1.0f};
    if (lowerToBase) {
        // Goes from the centre to the middle of the bottom face along the volume's own up axis: an
        // upright volume 4 m high centred at y 10 ends at y 8.
        const float h = mSizeY * 0.5f;
        m.v3.x -= m.v1.x * h;
        m.v3.y -= m.v1.y * h;
        m.v3.z -= m.v1.z * h;
    }
}

// The handler receives the volume's centre, not the body's position, and the manager's current
// phase, which tells inside from left. Without an event nothing is sent, yet a one-shot volume is
// still spent.
void WTrigger::FireEvents(HSIMABLE object) {
    const EventSys::StaticData* event = mEvent.Get();
    if (event != nullptr) {
        EventSys::DynamicData d;
        d.mUser.SetVector4(eventsys_user_dynamicdata::kPosition, UMath::Vector4{mCentre[0], mCentre[1], mCentre[2], 1.0f});
        d.mUser.SetWord(eventsys_user_dynamicdata::kTrigger, AddressWord(this));
        const WTriggerManager* m = WTriggerManager::fgTriggerManager;
        d.mUser.SetWord(eventsys_user_dynamicdata::kCrossing, m != nullptr ? m->GetPhase() : 0u);
        d.mUser.SetWord(eventsys_user_dynamicdata::kSimable, UTL::HandleToKey(object));
        EventSys::FireEvent(event, &d, false);
    }
    // The exit pass does not look at the enable bit, so a one-shot volume with both the enter and
    // exit flags fires once inside and once more when that body leaves.
    if (mFlags & kTriggerOneShot) mFlags &= ~u32(kTriggerEnabled);
}

// ---- the manager ----------------------------------------------------------------------------

bool FireOnExitRec::operator<(const FireOnExitRec& o) const {
    const u32 a = UTL::HandleToKey(mObject), b = UTL::HandleToKey(o.mObject);
    if (a != b) return a < b;
    // The full pointer decides when the address words agree; otherwise the set would take two
    // different volumes for one record and drop the second.
    return AddressWord(mTrigger) != AddressWord(o.mTrigger) ? AddressWord(mTrigger) < AddressWord(o.mTrigger)
                                                            : mTrigger < o.mTrigger;
}

WTriggerManager::WTriggerManager() : mFireOnExit(new FireOnExitList()) {}
WTriggerManager::~WTriggerManager() { delete mFireOnExit; }

void WTriggerManager::Init() {
    if (fgTriggerManager == nullptr) fgTriggerManager = new WTriggerManager();
    Restart();
}

// The query stamp is not reset but runs on, so marks already in the volumes cannot match the next
// query.
void WTriggerManager::Restart() {
    if (fgTriggerManager == nullptr) return;
    fgTriggerManager->mFireOnExit->clear();
    fgTriggerManager->mConditionalSwitch = true;
}

void WTriggerManager::Shutdown() {
    delete fgTriggerManager;
    fgTriggerManager = nullptr;
}

void WTriggerManager::ClearAllFireOnExit() {
    if (mFireOnExit != nullptr) mFireOnExit->clear();
}

void WTriggerManager::DeleteRefs(const WTrigger* trigger) {
    // Records sort by object first, so those of one volume can lie anywhere and the whole set is
    // walked.
    for (auto it = mFireOnExit->begin(); it != mFireOnExit->end();)
        it = it->mTrigger == trigger ? mFireOnExit->erase(it) : std::next(it);
}

u16 WTriggerManager::NextStamp() const {
    // After a wrap an old stamp could equal the new one and hide a volume
    // from a query: every stamp starts again from zero.
    if (++mQueryStamp == 0) {
        if (WCollisionAssets::sWCollisionAssets != nullptr) WCollisionAssets::sWCollisionAssets->ClearTriggerStamps();
        // Zero is skipped because new and cleared volumes carry it: 0xFFFF is followed by 1, and a
        // stamp of 0 means not yet examined.
        mQueryStamp = 1;
    }
    return mQueryStamp;
}

void WTriggerManager::Update(float dt) {
    mPhase = kTriggerPhaseInside;
    const auto& bodies = IRigidBody::GetList();
    for (unsigned i = 0; i < bodies.size(); ++i) {
        IRigidBody* body = bodies[i];
        if (body != nullptr && body->IsActive()) ProcessBody(*body, dt);
    }
    mPhase = kTriggerPhaseExit;
    // The exit pass walks the records in order; an event it fires may remove
    // records or volumes, so each record is looked up again before it is used.
    if (mFireOnExit->empty()) return;
    auto it = mFireOnExit->begin();
    while (it != mFireOnExit->end()) {
        // A copy, because the erase below destroys the stored record while its volume, object and
        // sort position are still needed.
        const FireOnExitRec rec = *it;
        ISimable* object = ISimable::FindInstance(rec.mObject);
        IRigidBody* body = object != nullptr ? object->GetRigidBody() : nullptr;
        if (body == nullptr) {
            it = mFireOnExit->erase(it);
            continue;
        }
        // The same test as on the way in, direction included: a body still within a directional
        // volume but now moving against its z axis counts as having left.
        const bool inside =
            body->IsSimple() ? CheckCollideSRB(*body, *rec.mTrigger, dt) : CheckCollideRB(*body, *rec.mTrigger, dt);
        if (inside) {
            ++it;
            continue;
        }
        // Erased before firing, so no iterator is held while a handler destroys volumes. With
        // records 1A, 2B and 3C, if the event of 1A removes B, upper_bound on 1A lands on 3C.
        mFireOnExit->erase(it);
        Fire(rec.mTrigger, rec.mObject);
        // Whatever the event removed, the walk goes on after this record.
        it = mFireOnExit->upper_bound(rec);
    }
}

void WTriggerManager::ProcessBody(IRigidBody& body, float dt) {
    // A new stamp for each body: a volume examined for the previous body must be open to this one
    // again.
    NextStamp();
    const u32 mask = body.GetTriggerFlags();
    if (mask == 0) return;
    WGrid* grid = WGridMaker::Grid();
    const WCollisionAssets* assets = WCollisionAssets::sWCollisionAssets;
    if (grid == nullptr || assets == nullptr) return;
    const bool simple = body.IsSimple();
    const float radius = simple ? std::max(kSimpleBodyMinRadius, body.GetRadius()) : body.GetRadius();
    WGridCellList cells;
    grid->FindNodes(body.GetPosition(), radius, cells);
    PendingHits hits;
    const ISimable* owner = body.GetOwner();
    for (unsigned c = 0; c < cells.size(); ++c) {
        const WGridNode* node = grid->GetNode(cells[c]);
        if (node == nullptr) continue;
        WGridNode::iterator elems(node, WCollisionPackFormat::kElemTrigger);
        for (const uint32_t* e = elems.GetIndPtr(); e != nullptr; e = elems.GetIndPtr()) {
            WTrigger* t = assets->FindTriggerByGridId(*e);
            // Nothing fires during this walk, so mQueryStamp holds still. A query run in the
            // middle would move it on, and volumes already examined would be tested again.
            if (t == nullptr || t->mStamp == mQueryStamp) continue;
            t->mStamp = mQueryStamp;
            // One bit in common with the body's mask is enough; the shape bits are masked out
            // first.
            if (!t->IsEnabled(mConditionalSwitch) || (t->mFlags & WTrigger::kTriggerFlagBits & mask) == 0) continue;
            // Restricts simple bodies only; a full body passes whoever owns it.
            if (simple && (t->mFlags & WTrigger::kTriggerPlayerSimpleOnly) != 0 && (owner == nullptr || !owner->IsOwnedByPlayer()))
                continue;
            const bool hit = simple ? CheckCollideSRB(body, *t, dt) : CheckCollideRB(body, *t, dt);
            // Hits beyond 64 are dropped for this body and tick.
            if (hit && hits.mCount < kMaxHitsPerBody) hits.mTriggers[hits.mCount++] = t;
        }
    }
    const HSIMABLE handle = owner != nullptr ? owner->GetInstanceHandle() : nullptr;
    // The event of an earlier hit may have removed a volume further on, so each pointer is looked
    // up before it is used.
    for (unsigned k = 0; k < hits.mCount; ++k)
        if (assets->HasTrigger(hits.mTriggers[k])) SubmitForFire(hits.mTriggers[k], handle);
}

// With neither flag the volume fires on every tick of overlap; with exit alone it only leaves a
// record; with both it does both, firing on each tick and not just the first. The set ignores a
// pair it already holds, so ten ticks inside give one record and one exit.
void WTriggerManager::SubmitForFire(WTrigger* trigger, HSIMABLE object) {
    const u32 flags = trigger->mFlags;
    const bool onExit = (flags & WTrigger::kTriggerFireOnExit) != 0;
    const bool onEnter = (flags & WTrigger::kTriggerFireOnEnter) != 0;
    if (onExit) {
        if (ISimable::FindInstance(object) != nullptr) mFireOnExit->insert(FireOnExitRec{trigger, object});
        else Fire(trigger, object);
    }
    if (onEnter || !onExit) Fire(trigger, object);
}

void WTriggerManager::Fire(WTrigger* trigger, HSIMABLE object) { trigger->FireEvents(object); }

namespace {

// The parts of the overlap test both body kinds share; false when the rough tests fail.
struct Reach {
    UMath::Vector3 mPredicted;
    float mReach2;
    float mRadius;
};
Reach MakeReach(const IRigidBody& body, const WTrigger& t, float dt) {
    const UMath::Vector3& p = body.GetPosition();
    const UMath::Vector3& v = body.GetLinearVelocity();
    const float r = body.GetRadius();
    // The tick's motion moves the tested centre and also widens the reach. With GetRired() at 10,
    // a tick of 0.1 s and radii of 0.5 and 1.73, the reach is 1 + 0.5 + 1.73 = 3.23 m.
    const float reach = body.GetRired() * dt + r + t.mRadius;
    return Reach{UMath::Vector3{p.x + v.x * dt, p.y + v.y * dt, p.z + v.z * dt}, reach * reach, r};
}
bool DirectionOk(const IRigidBody& body, const WTrigger& t) {
    return (t.mFlags & WTrigger::kTriggerDirectional) == 0 || t.TestDirection(body.GetLinearVelocity());
}
bool VerticalOk(const Reach& r, const WTrigger& t) {
    const float half = t.mSizeY * 0.5f;
    // The span is half open: touching the bottom from below counts, touching the top from above
    // does not. Motion enters through the predicted height only.
    return r.mPredicted.y + r.mRadius >= t.mCentre[1] - half && r.mPredicted.y - r.mRadius < t.mCentre[1] + half;
}
float Distance3Squared(const UMath::Vector3& a, const float* c) {
    const float dx = a.x - c[0], dy = a.y - c[1], dz = a.z - c[2];
    return dx * dx + dy * dy + dz * dz;
}
void VolumeBox(const WTrigger& t, OBB& out) {
    UMath::Matrix4 axes;
    t.MakeMatrix(axes, false, false);
    out.Reset(axes, t.GetCentre(), UMath::Vector3{t.mSizeX * 0.5f, t.mSizeY * 0.5f, t.mSizeZ * 0.5f});
}

} // namespace

bool WTriggerManager::CheckCollideRB(const IRigidBody& body, const WTrigger& t, float dt) const {
    const Reach r = MakeReach(body, t, dt);
    const float h2 = DistanceSquared_XZ(r.mPredicted, t.GetCentre());
    switch (t.GetShape()) {
    case WTrigger::kTriggerSphere:
        return Distance3Squared(r.mPredicted, t.mCentre) <= r.mReach2 && DirectionOk(body, t);
    case WTrigger::kTriggerCylinder:
        return h2 <= r.mReach2 && DirectionOk(body, t) && VerticalOk(r, t);
    case WTrigger::kTriggerBox: {
        // The rough test ignores height, which is left to the boxes, and spares building them for
        // bodies out of reach. Its negated form also rejects a NaN distance.
        if (!(h2 <= r.mReach2) || !DirectionOk(body, t)) return false;
        UMath::Matrix4 m;
        body.GetMatrix4(m);
        OBB mine, volume;
        // The box stands at the predicted position but with the body's present orientation;
        // turning during the tick is not followed.
        mine.Reset(m, r.mPredicted, body.GetDimension());
        VolumeBox(t, volume);
        return mine.CheckOBBOverlapAndFindIntersection(&volume);
    }
    default:
        // Shape 0, as in a volume from the default constructor, hits nothing.
        return false;
    }
}

// Treats the body as a ball. For spheres and cylinders a distance exactly equal to the reach
// misses here but passes in CheckCollideRB. Boxes get no rough distance test.
bool WTriggerManager::CheckCollideSRB(const IRigidBody& body, const WTrigger& t, float dt) const {
    const Reach r = MakeReach(body, t, dt);
    switch (t.GetShape()) {
    case WTrigger::kTriggerSphere:
        return Distance3Squared(r.mPredicted, t.mCentre) < r.mReach2 && DirectionOk(body, t);
    case WTrigger::kTriggerCylinder:
        return DistanceSquared_XZ(r.mPredicted, t.GetCentre()) < r.mReach2 && DirectionOk(body, t) && VerticalOk(r, t);
    case WTrigger::kTriggerBox: {
        if (!DirectionOk(body, t)) return false;
        OBB sphere, volume;
        sphere.ResetSphere(r.mPredicted, r.mRadius);
        VolumeBox(t, volume);
        return volume.CheckOBBOverlapAndFindIntersection(&sphere);
    }
    default:
        return false;
    }
}

void WTriggerManager::GetIntersectingTriggers(const UMath::Vector3& point, float radius, WTriggerList* out) const {
    // The list is left as it was when there is no map. The order matters: the grid maker is
    // checked before it is asked for its map.
    if (out == nullptr || WGridMaker::fgGridMaker == nullptr || WGridMaker::fgGridMaker->GetMapGroup() == nullptr) return;
    WGrid* grid = WGridMaker::Grid();
    const WCollisionAssets* assets = WCollisionAssets::sWCollisionAssets;
    if (grid == nullptr || assets == nullptr) return;
    const u16 stamp = NextStamp();
    WGridCellList cells;
    grid->FindNodes(point, radius, cells);
    for (unsigned c = 0; c < cells.size(); ++c) {
        const WGridNode* node = grid->GetNode(cells[c]);
        if (node == nullptr) continue;
        WGridNode::iterator elems(node, WCollisionPackFormat::kElemTrigger);
        for (const uint32_t* e = elems.GetIndPtr(); e != nullptr; e = elems.GetIndPtr()) {
            WTrigger* t = assets->FindTriggerByGridId(*e);
            if (t == nullptr || t->mStamp == stamp) continue;
            t->mStamp = stamp;
            // Height plays no part: from (5, 0, 5) with radius 3, a volume of radius 1.73 at (8,
            // 50, 5) is found, since 9 is less than 4.73 squared, about 22.4.
            const float reach = radius + t->mRadius;
            if (DistanceSquared_XZ(point, t->GetCentre()) < reach * reach) out->push_back(t);
        }
    }
}
