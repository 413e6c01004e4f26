/*
 * Builds cars from spawn records, fits them into a fixed budget of cars and memory, sets them on
 * the road, runs their tasks and takes them apart. Construct settles attributes, collision bounds
 * and room before any car exists, so a refusal there leaves no half-made car behind. The
 * constructor then lists the car and calls LoadBehaviors, which asks the signature rules which
 * behaviour fills each mechanic; changes of driver class, override or customisation go through
 * that same path. All cars share the live list, which the room accounting walks. Kill marks a car
 * and gives up its drawing and sound, and the deletion follows when CleanResources next runs.
 */
#include "physics/vehicle/pvehicle.h"
#include "physics/physics_math.h"

#include "data/dal_manager.h"
#include "physics/damage/attachment_system.h"
#include "physics/dynamics/bounds_pack.h"
#include "physics/physics_startup.h"
#include "physics/performance/dynometer.h"
#include "physics/performance/upgrades.h"
#include "physics/performance/vehicle_figures.h"
#include "physics/rigid_body_params.h"
#include "physics/vehicle/vehicle_collision_geometry.h"
#include "platform/os_report.h"
#include "sim/attrib/database.h"
#include "sim/iface/ai_calls.h"
#include "sim/iface/articulated_vehicle.h"
#include "sim/iface/attachment_system.h"
#include "sim/iface/chassis.h"
#include "sim/iface/collision_body.h"
#include "sim/iface/collision_bounds_format.h"
#include "sim/iface/input.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/vehicle_cache.h"
#include "sim/sim/sim_model.h"
#include "sim/sim/sim_service.h"
#include "sim/sim/sim_spawn.h"
#include "sim/sim/sim_system.h"
#include "sim/sim/sim_util.h"
#include "sim/sim/sim_world_packets.h"
#include "world/collision/collision_mgr.h"
#include "world/collision/world_collider.h"

#include <cstdio>

namespace {

// The live cars in creation order. The simulation's collector owns them, not
// this list, so the list is never destroyed: a car still alive when the
// program ends is not deleted after the world collision it is part of.
bTList<PVehicle>& LiveCars() {
    static bTList<PVehicle>* const sList = new bTList<PVehicle>;
    return *sList;
}
// Null until SetResourceOps is called. Until then MakeResource returns a resource without a type,
// cost or valid flag, so Construct refuses managed cars; unmanaged ones never ask for a resource.
const VehicleResourceOps* sOps = nullptr;

// A spawn record that is not a VehicleParams is refused rather than read as one.
const VehicleParams* ParamsOf(const Sim::Param& param) {
    if (param.mType != VehicleParams::kType || param.mSource == nullptr) return nullptr;
    return static_cast<const VehicleParams*>(param.mSource);
}

const Attrib::Gen::vehicle VehicleOf(const Attrib::Gen::pvehicle& attributes) {
    return Attrib::Gen::ResolveVehicle(&attributes);
}

bool EventAllowsCollisions() {
    // Preset to 1, so collisions stay on when the lookup leaves the value untouched.
    int value = 1;
    gTheDALManager.GetInt(PVehicleRules::kEventCollisionsDataId, value);
    return value != 0;
}

// The ones loaded, in their order, and the ones reset after, in theirs.
const UCrc32 kLoadOrder[] = {BEHAVIOR_MECHANIC_ENGINE, BEHAVIOR_MECHANIC_SUSPENSION, BEHAVIOR_MECHANIC_DAMAGE,
                             BEHAVIOR_MECHANIC_DAMAGEPHYSICS, BEHAVIOR_MECHANIC_DRAW, BEHAVIOR_MECHANIC_AUDIO,
                             BEHAVIOR_MECHANIC_AI, BEHAVIOR_MECHANIC_EFFECTS, BEHAVIOR_MECHANIC_RESET};
// The rigid body is reset here but is missing from kLoadOrder because LoadBehaviors loads it
// first, with its own parameters. Draw, audio and reset are loaded without being reset in this
// pass.
const UCrc32 kResetOrder[] = {BEHAVIOR_MECHANIC_RIGIDBODY, BEHAVIOR_MECHANIC_SUSPENSION, BEHAVIOR_MECHANIC_ENGINE,
                              BEHAVIOR_MECHANIC_DAMAGE, BEHAVIOR_MECHANIC_DAMAGEPHYSICS, BEHAVIOR_MECHANIC_EFFECTS,
                              BEHAVIOR_MECHANIC_AI};

using UMath::Vector3;

void PrintConstruction(const Attrib::Gen::pvehicle& attributes) {
    // Eight hex digits and the terminator take 9 of the 16 bytes, so the key is never cut short.
    char name[16];
    std::snprintf(name, sizeof name, "%08x", unsigned(PVehicle::StockKeyOf(attributes)));
    Physics::Info::PrintVehicleFigures(name, VehicleOf(attributes));
}

const UCOM::Factory<Sim::Param, ISimable, UCrc32>::Prototype sPVehicleFactoryEntry(UCrc32(PVehicle::kFactoryKey),
                                                                           &PVehicle::Construct);

Vector3 Add(const Vector3& a, const Vector3& b) { return Vector3{a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector3 Midpoint(const Vector3& a, const Vector3& b) { return PhysicsMath::Scaled(Add(a, b), 0.5f); }
// Writes w as 0, which suits the three axis rows only; a position row needs w = 1, as
// SetVehicleOnGround writes it.
void SetRow(UMath::Matrix4& m, int row, const Vector3& v) { m[row] = UMath::Vector4{v.x, v.y, v.z, 0.0f}; }

// A fixed four: the placement reads the four corners of a car whatever its
// chassis reports.
constexpr unsigned kPlacedWheels = 4;

// The body's pose from the four wheel points on the road: orientation in m,
// the body's position returned. False when a wheel finds no road face, with
// m left as it was. ground: the point (x, ground height, z) the car stands on.
bool PlaceOnWheels(const IChassis& chassis, const Vector3& ground, const Vector3& halfExtents, float weight,
                   UMath::Matrix4& m, Vector3& position) {
    Vector3 wheels[kPlacedWheels];
    // The mean of the four wheel positions in the car's own frame. Each adds a quarter, so the
    // 0.25 below must agree with kPlacedWheels.
    Vector3 centroid{};
    WWorldPos road(halfExtents.y);
    for (unsigned i = 0; i < kPlacedWheels; ++i) {
        Vector3 local = chassis.GetWheelLocalPos(i);
        // Flattened so that a wheel's height comes only from the road and the suspension, not from
        // where the wheel hangs on the body.
        local.y = 0.0f;
        centroid = Add(centroid, PhysicsMath::Scaled(local, 0.25f));
        Vector3 w;
        UMath::fpu::Rotate(local, m, w);
        w = Add(w, ground);
        if (!road.FindClosestFace(w, false)) return false;
        // The height the body's centre would have if it were level above this wheel: half the
        // body, the road, and the ride height less the sag under the car's weight. With a half
        // height of 0.7, road at 10.0, ride height 0.4 and compression 0.1 the point is at 11.0.
        w.y = halfExtents.y + road.HeightAtPoint(w) + (chassis.GetRideHeight(i) - chassis.GuessCompression(i, weight));
        wheels[i] = w;
    }
    // The pairing fixes the wheel order this code relies on: 0 and 1 are the front pair, 2 and 3
    // the rear, and side points from 0 and 2 towards 1 and 3. A chassis numbering its wheels
    // otherwise would be turned round or tilted.
    Vector3 forward = UMath::Sub(Midpoint(wheels[0], wheels[1]), Midpoint(wheels[2], wheels[3]));
    Vector3 side = UMath::Sub(Midpoint(wheels[1], wheels[3]), Midpoint(wheels[0], wheels[2]));
    UMath::Normalize(forward);
    UMath::Normalize(side);
    Vector3 up;
    // Four points on uneven road need not lie in one plane, so forward and side may not be square
    // to each other. Up is taken from both, then side is rebuilt from up and forward, which keeps
    // the forward direction exact and makes the three axes perpendicular.
    UMath::fpu::UnitCross(forward, side, up);
    UMath::fpu::UnitCross(up, forward, side);
    // The matrix is written only now, after all four wheels have found road, which is what lets an
    // early return leave it alone. The loop above also needs the old heading in it to turn the
    // wheel offsets.
    SetRow(m, 0, side);
    SetRow(m, 1, up);
    SetRow(m, 2, forward);
    Vector3 mean{};
    for (const Vector3& w : wheels) mean = Add(mean, PhysicsMath::Scaled(w, 1.0f / float(kPlacedWheels)));
    Vector3 offset;
    // The wheels' centre need not be the body's origin. If it lies 0.1 ahead of the origin, the
    // origin belongs 0.1 behind the mean of the placed points, measured along the new forward
    // axis.
    UMath::fpu::Rotate(centroid, m, offset);
    position = UMath::Sub(mean, offset);
    return true;
}

} // namespace

bTList<PVehicle>& PVehicle::Instances() { return LiveCars(); }

void PVehicle::SetResourceOps(const VehicleResourceOps* ops) { sOps = ops; }

u32 PVehicle::StockKeyOf(const Attrib::Gen::pvehicle& attributes) {
    // Climbs from a car's private, modified copy to the first collection that is not dynamic, so a
    // customised car answers with the key of its stock model. A dynamic collection without a
    // parent gives its own key, and no collection gives 0.
    const Attrib::Collection* c = attributes.GetConstCollection();
    while (c != nullptr && c->IsDynamic() && c->GetParent() != nullptr) c = c->GetParent();
    return c != nullptr ? c->GetKey() : 0;
}

PVehicle::Resource PVehicle::MakeResource(const Attrib::Gen::pvehicle& attributes, bool spooled, bool player,
                                          bool lowRes) {
    Resource r;
    if (sOps == nullptr || sOps->mCarType == nullptr || sOps->mCost == nullptr) return r;
    const int type = sOps->mCarType(StockKeyOf(attributes));
    if (sOps->mValidType != nullptr && !sOps->mValidType(type)) return r;
    r.mType = type;
    r.mCost = sOps->mCost(type, player, false, lowRes);
    // Only a nonzero cost makes the resource valid. A type priced at 0 comes back with its type
    // set but unusable, and Construct refuses the car.
    if (r.mCost != 0) r.mFlags |= Resource::kValid;
    if (spooled) r.mFlags |= Resource::kSpooled;
    if (lowRes) r.mFlags |= Resource::kLowRes;
    return r;
}

bool PVehicle::CanInstancesShareResourceCost(int carType) {
    // Without the hook nothing is shared, so every car is charged in full.
    return sOps != nullptr && sOps->mCanShare != nullptr && sOps->mCanShare(carType);
}

unsigned PVehicle::CountResources() {
    // Remembers the types already charged. Should it fill up, further types go unrecorded and
    // their later cars are charged again, so the sum errs towards too much rather than too little.
    int counted[PVehicleRoom::kMaxCars * 2];
    unsigned countedN = 0;
    unsigned sum = 0;
    for (PVehicle* car = LiveCars().GetHead(); car != LiveCars().EndOfList(); car = car->GetNext()) {
        if (car->mUnmanaged) continue;
        const int type = car->mResource.mType;
        bool seen = false;
        for (unsigned i = 0; i < countedN; ++i) seen = seen || counted[i] == type;
        // The first car of a type pays and later ones ride along if the type can be shared. Two
        // cars costing 100 each add up to 100 when shareable and 200 when not.
        if (seen && CanInstancesShareResourceCost(type)) continue;
        sum += car->mResource.mCost;
        if (!seen && countedN < sizeof counted / sizeof counted[0]) counted[countedN++] = type;
    }
    return sum;
}

void PVehicle::CleanResources() {
    for (PVehicle* car = LiveCars().GetHead(); car != LiveCars().EndOfList();) {
        // Read before the delete, because the destructor takes the car out of this list.
        PVehicle* next = car->GetNext();
        if (car->mKilled) delete car;
        car = next;
    }
}

bool PVehicle::MakeRoom(IVehicleCache* cache, const Resource* resources, unsigned count) {
    // Killed cars go first, so that they neither count as in use nor get offered to the caches for
    // removal.
    CleanResources();
    // Summed in 64 bits, as is the need below, so that large costs cannot wrap round and look as
    // if they fit.
    u64 requested = 0;
    bool skinned = false;
    for (unsigned i = 0; i < count; ++i) {
        skinned = skinned || resources[i].IsSkinned();
        bool shared = false;
        for (PVehicle* car = LiveCars().GetHead(); car != LiveCars().EndOfList(); car = car->GetNext()) {
            // Looks for the first managed car of the requested type. One is enough, since sharing
            // depends on the type alone. Two new cars of one type within the same request are both
            // charged when no live car has that type.
            if (car->mUnmanaged || car->mResource.mType != resources[i].mType) continue;
            shared = CanInstancesShareResourceCost(car->mResource.mType);
            break;
        }
        if (!shared) requested += resources[i].mCost;
    }
    // With no pool hook the limit is the largest 32-bit value, which in practice leaves only the
    // number of cars to restrict spawning.
    const u64 pool = sOps != nullptr && sOps->mPool != nullptr ? sOps->mPool(skinned) : ~u32(0);
    const u64 inUse = CountResources();
    // Unmanaged cars take up places here although CountResources skips them, because the
    // constructor puts every car in VEHICLE_ALL.
    const unsigned cars = IVehicle::Count(VEHICLE_ALL);
    const u64 need = inUse + requested;
    // The two shortfalls are separate and both must be met. With a pool of 1000, 900 in use and
    // 250 requested, 150 is missing; were the car limit 10, 9 live cars and a request for 2 would
    // mean one car too many.
    const u32 resourceShortfall = need > pool ? u32(need - pool) : 0;
    const unsigned carShortfall =
        cars + count > PVehicleRoom::kMaxCars ? cars + count - PVehicleRoom::kMaxCars : 0;
    if (resourceShortfall == 0 && carShortfall == 0) return true;
    // Without a requesting cache there is nobody to ask which cars may go, so nothing is removed.
    if (cache == nullptr) return false;

    PVehicleRoom::ManageNode nodes[PVehicleRoom::kMaxCars];
    unsigned n = 0;
    for (PVehicle* car = LiveCars().GetHead(); car != LiveCars().EndOfList() && n < PVehicleRoom::kMaxCars;
         car = car->GetNext()) {
        nodes[n].mCar = car;
        nodes[n].mResource = car->mResource;
        // The requesting cache answers first, and 0 means the car must stay.
        nodes[n].mRemovable = cache->OnQueryVehicleCache(car, cache) != 0 ? 1 : 0;
        ++n;
    }
    for (unsigned i = 0; i < n; ++i) {
        if (nodes[i].mRemovable == 0) continue;
        for (IVehicleCache* other : IVehicleCache::GetList()) {
            if (other == cache) continue;
            // Every other cache has a veto as well: a single 0 keeps the car, and the remaining
            // caches are not asked about it.
            if (other->OnQueryVehicleCache(static_cast<PVehicle*>(nodes[i].mCar), cache) == 0) {
                nodes[i].mRemovable = 0;
                break;
            }
        }
    }
    PVehicleRoom::ManageNode* taken[PVehicleRoom::kMaxCars];
    unsigned takenCount = 0;
    // Decides on the whole set before anything is touched, so a refusal leaves all the candidates
    // alive.
    if (!PVehicleRoom::ChooseRemovals(nodes, n, resources, count, resourceShortfall, carShortfall,
                                      &CanInstancesShareResourceCost, taken, &takenCount))
        return false;
    for (unsigned i = 0; i < takenCount; ++i) {
        PVehicle* car = static_cast<PVehicle*>(taken[i]->mCar);
        // Every cache, the requesting one included, hears of the removal while the car is still
        // whole, so it can drop its pointer before the delete.
        for (IVehicleCache* c : IVehicleCache::GetList()) c->OnRemovedVehicleCache(car);
        delete car;
    }
    return true;
}

namespace {

// The scratch customisation of one construction, given back however it ends.
class ScratchCustomizations {
public:
    ScratchCustomizations() {
        const VehicleCustomizationCalls& c = gVehicleCustomizationCalls;
        // A record is made only when there is also a way to give it back, so the destructor can
        // call mRelease without checking the hook.
        if (c.mCreate != nullptr && c.mRelease != nullptr) mRecord = c.mCreate(nullptr);
    }
    ~ScratchCustomizations() {
        if (mRecord != nullptr) gVehicleCustomizationCalls.mRelease(mRecord);
    }
    ScratchCustomizations(const ScratchCustomizations&) = delete;
    ScratchCustomizations& operator=(const ScratchCustomizations&) = delete;

    // Step by step, each of them only when the car code offers it.
    bool ReadPreset(u32 key) {
        const VehicleCustomizationCalls& c = gVehicleCustomizationCalls;
        // Requires the write hook before reading, and assigns mFilled within the test. A true
        // result therefore promises that WriteInto has both a record and a hook.
        return mRecord != nullptr && c.mReadPreset != nullptr && c.mWrite != nullptr && (mFilled = c.mReadPreset(key, *mRecord));
    }
    void ReadRide(const RideInfo& ride) {
        const VehicleCustomizationCalls& c = gVehicleCustomizationCalls;
        // The comma keeps both actions under the one condition: the record counts as filled only
        // if the ride was really read into it.
        if (mRecord != nullptr && c.mReadRide != nullptr) c.mReadRide(ride, *mRecord), mFilled = true;
    }
    bool WriteInto(Attrib::Gen::pvehicle& attributes) const {
        // Call only after ReadPreset returned true; neither the record nor the hook is checked
        // here.
        return gVehicleCustomizationCalls.mWrite(*mRecord, attributes);
    }
    int BlueprintType() const {
        const VehicleCustomizationCalls& c = gVehicleCustomizationCalls;
        return mFilled && c.mBlueprintType != nullptr ? c.mBlueprintType(*mRecord) : 0;
    }
    // Null until something was read, so that a car built from plain attributes does not carry an
    // empty record as its customisations.
    const VehicleCustomizations* Filled() const { return mFilled ? mRecord : nullptr; }

private:
    VehicleCustomizations* mRecord = nullptr;
    bool mFilled = false;
};

} // namespace

// Initialised at compile time, so code that fills in the hooks during static initialisation cannot
// have them wiped by a later constructor.
constinit VehicleCustomizationCalls gVehicleCustomizationCalls;

ISimable* PVehicle::Construct(Sim::Param param) {
    const VehicleParams* vp = ParamsOf(param);
    if (vp == nullptr) return nullptr;
    Attrib::Gen::pvehicle attributes(vp->mAttributes);
    if (!attributes.IsValid()) return nullptr;
    ScratchCustomizations customizations;
    // A stock car with a ready-made preset of its own name is built as that
    // preset. Collections keep no names here: the preset named after the
    // collection has the collection's own key.
    const Attrib::Collection* collection = attributes.GetConstCollection();
    const bool stock = collection != nullptr && !collection->IsDynamic();
    if (stock && customizations.ReadPreset(attributes.GetCollection())) {
        // Once a preset has been read there is no falling back to the plain car: a failed write
        // ends the construction.
        if (!customizations.WriteInto(attributes)) return nullptr;
        if (Tweak_PrintVehicleConstruction) {
            OSReport("vehicle construction: %08x built as its preset ride, blueprint type %d\n",
                     unsigned(StockKeyOf(attributes)), customizations.BlueprintType());
            PrintConstruction(attributes);
        }
    } else if (vp->mRide != nullptr) {
        // The ride is the car loader's to write.
        customizations.ReadRide(*vp->mRide);
        // A spawn that names a ride needs the writer hook; without it the spawn is refused rather
        // than built as a stock car.
        if (sWriteRide == nullptr || !sWriteRide(*vp->mRide, attributes)) return nullptr;
        if (Tweak_PrintVehicleConstruction) PrintConstruction(attributes);
    }
    // A car without its blueprint's ends stays as it was written.
    if (vp->mMatch != nullptr) {
        Refactor::Physics::Upgrades::MatchPerformance(attributes, *vp->mMatch, customizations.BlueprintType());
        if (Tweak_PrintVehicleConstruction) PrintConstruction(attributes);
    }
    // Looked up by the stock key, so a car whose attributes were rewritten into a private copy
    // still finds its model's bounds.
    const CollisionGeometry::Collection* bounds = CollisionGeometry::Lookup(UCrc32(StockKeyOf(attributes)));
    if (bounds == nullptr || bounds->GetRoot() == nullptr) return nullptr;
    // The pack's nodes live in its loaded chunk, which preparation marks in place.
    auto* nodes = const_cast<CollisionGeometry::Bounds*>(bounds->GetRoot());
    VehicleCollisionGeometry::Prepare(nodes, bounds->NumBounds(), "");

    // An unmanaged car skips both the pricing and MakeRoom: it neither pushes out other cars nor
    // is refused for want of room.
    const bool unmanaged = (vp->mFlags & kVehicleParamUnmanaged) != 0;
    Resource resource;
    if (!unmanaged) {
        // Driver class 0 is passed as the player here, which can change the price the cost hook
        // returns.
        resource = MakeResource(attributes, (vp->mFlags & kVehicleParamSpooled) != 0, vp->mDriverClass == 0,
                                (vp->mFlags & kVehicleParamLowRes) != 0);
        if (!resource.IsValid()) return nullptr;
        // A trailer comes with its tractor (its body makes it), so its room is asked for now.
        Resource request[2] = {resource};
        unsigned requested = 1;
        if (attributes.Trailer().GetCollectionKey() != 0) {
            const Attrib::Gen::pvehicle trailer(attributes.Trailer(), 0);
            request[requested++] = MakeResource(trailer, (vp->mFlags & kVehicleParamSpooled) != 0, false,
                                                (vp->mFlags & kVehicleParamLowRes) != 0);
        }
        // Tractor and trailer are asked for in one request, so room is found for both or the
        // tractor is not built.
        if (!MakeRoom(vp->mCache, request, requested)) return nullptr;
    }
    if (!Sim::CanSpawnRigidBody(vp->mPosition, true)) return nullptr;
    const char* cacheName = vp->mCache != nullptr ? vp->mCache->GetCacheName() : nullptr;
    PVehicle* car = new PVehicle(vp->mDriverClass, attributes, vp->mDirection, vp->mPosition, nodes, resource,
                                 cacheName, unmanaged, customizations.Filled());
    if (car == nullptr) return nullptr;
    // The result is not needed here: a car that found no road is still returned, and mOffWorld
    // records that it is off the world.
    if ((vp->mFlags & kVehicleParamOnGround) != 0) car->SetVehicleOnGround(vp->mPosition, vp->mDirection, true);
    return car;
}

PVehicle::PVehicle(int driverClass, const Attrib::Gen::pvehicle& attributes, const UMath::Vector3& direction,
                   const UMath::Vector3& position, const CollisionGeometry::Bounds* bounds, const Resource& resource,
                   const char* cacheName, bool unmanaged, const VehicleCustomizations* customizations)
    : PhysicsObject(attributes, 1, 0, 24), IVehicle(static_cast<Sim::Object*>(this)), mAttributes(attributes),
      mDriverClass(driverClass), mBounds(bounds), mResource(unmanaged ? Resource{} : resource),
      mCacheName(cacheName), mUnmanaged(unmanaged) {
    // Listed before anything else is built, so from here on the car is part of what CountResources
    // and MakeRoom see.
    LiveCars().AddTail(this);
    // The damage attachments' own task; it has nothing to update until the
    // car has an attachment system.
    mAttachmentTask = Sim::Object::AddTask(4, 1.0f, 0.0f, Sim::kTaskEveryTick);
    Sim::ProfileTask(mAttachmentTask, "AttachmentUpdate");
    // The car keeps its own copy, because the record passed by Construct is scratch and is
    // released as soon as Construct returns.
    if (customizations != nullptr && gVehicleCustomizationCalls.mCreate != nullptr)
        mCustomizations = gVehicleCustomizationCalls.mCreate(customizations);
    // Needs mCustomizations in place, as the blueprint is read from them.
    ComputePerformance();
    // Set before UpdateListing and LoadBehaviors, since both the list mask and the behaviour
    // signatures depend on it.
    mVehicleClass = mAttributes.CLASS();
    AddToList(VEHICLE_ALL);
    UpdateListing();
    mEffectsTask = Sim::Object::AddTask(10, PVehicleRules::EffectsTaskRate(driverClass), 0.0f, Sim::kTaskEveryTick);
    Reset();
    mGlare = 0;
    const UMath::Matrix4 orientation = Util_GenerateMatrix(direction, nullptr);
    SetOwnerObject(this);
    LoadBehaviors(position, orientation);
    const Attrib::StringKey& sequence = mAttributes.EventSequencer();
    if (sequence.GetHash() != 0) {
        // The sequencer's name is hashed from its text when the key carries any; otherwise the
        // hash stored in the key serves as it is.
        const EventSys::Hash32 name = sequence.GetString()[0] != '\0' ? EventSys::Hash32(sequence.GetString())
                                                                       : EventSys::Hash32(sequence.GetHash());
        mSequencer = EventSequencer::Create(this, name, Sim::GetTime(), 1.0f);
    }
    Sim::Call(Sim::gAICalls.mRegisterTarget, static_cast<ISimable*>(this));
    // The car starts simulated (mode 1) and so among the cameras' obstacles.
    SetCameraAvoidable(true);
}

PVehicle::~PVehicle() {
    // First, so no AI target still aims at a car being taken apart.
    Sim::Call(Sim::gAICalls.mUnRegisterTarget, static_cast<ISimable*>(this));
    // Before the behaviours go: the rigid body is one of them.
    SetCameraAvoidable(false);
    if (mAttachmentTask != nullptr) RemoveTask(mAttachmentTask);
    mAttachmentTask = nullptr;
    DetachAll();
    ReleaseBehaviors();
    if (mEffectsTask != nullptr) RemoveTask(mEffectsTask);
    mEffectsTask = nullptr;
    if (mSequencer != nullptr) mSequencer->Release();
    mSequencer = nullptr;
    LiveCars().Remove(this);
    // Deleted only after ReleaseBehaviors, since the damage behaviours look it up while they live.
    DamagePublic::DeleteAttachmentSystem(mAttachments);
    mAttachments = nullptr;
    IVehicle::UnList();
    if (mCustomizations != nullptr) gVehicleCustomizationCalls.mRelease(mCustomizations);
    mCustomizations = nullptr;
    // A written ride left the car a private copy of its attributes.
    if (mAttributes.IsDynamic()) mAttributes.Unmodify();
    // Comes after Unmodify, so that a private copy just given up can go in this same sweep.
    Attrib::Database::CollectGarbage();
}

void PVehicle::SetCustomizations(const VehicleCustomizations* customizations) {
    const VehicleCustomizationCalls& c = gVehicleCustomizationCalls;
    // Copied before the old one goes: the caller may hand back the car's own.
    VehicleCustomizations* copy =
        customizations != nullptr && c.mCreate != nullptr ? c.mCreate(customizations) : nullptr;
    if (mCustomizations != nullptr) c.mRelease(mCustomizations);
    mCustomizations = copy;
    // The loaded resource belonged to the former customisations, so the car no longer counts as
    // spooled.
    mResource.mFlags &= ~Resource::kSpooled;
    // The figures hang on the blueprint, which the customisations name.
    ComputePerformance();
    UMath::Matrix4 orientation;
    GetTransform(orientation);
    // The pose must be read before ReleaseBehaviors, which takes the rigid body away. Velocity is
    // not carried over: LoadBehaviors creates the new body with both velocities at zero.
    const UMath::Vector3 position = PhysicsObject::GetPosition();
    ReleaseBehaviors();
    LoadBehaviors(position, orientation);
}

void PVehicle::ComputePerformance() {
    // With invalid attributes the earlier figures and their valid flag stay as they were.
    if (!mAttributes.IsValid()) return;
    const VehicleCustomizationCalls& c = gVehicleCustomizationCalls;
    // A car without customisations, or without the hook, is rated as blueprint 0.
    const Physics::Info::BluePrintType blueprint =
        mCustomizations != nullptr && c.mBlueprintType != nullptr ? c.mBlueprintType(*mCustomizations) : 0;
    mPerformance = Physics::Info::CorrectedPerformance(mAttributes, blueprint);
    mPerformanceValid = true;
}

bool PVehicle::GetPerformance(Physics::Info::CorrectedPerformance& out) const {
    // Written even when the answer is false, so callers must test the result before using the
    // figures.
    out = mPerformance;
    return mPerformanceValid;
}

UCrc32 PVehicle::LookupBehaviorSignature(const UCrc32& mechanic) const {
    PVehicleRules::SignatureContext c;
    c.mAttributes = &mAttributes;
    c.mDriverClass = mDriverClass;
    c.mVehicleClass = mVehicleClass;
    c.mUnmanaged = mUnmanaged;
    c.mSoundEnabled = sSoundEnabled;
    c.mAnimating = mAnimating;
    c.mHasPlayer = IsPlayer();
    auto it = mOverrides.find(mechanic.GetValue());
    if (it != mOverrides.end()) {
        // Presence is passed apart from the value, so an override with a null signature can be
        // told from no override at all.
        c.mHasOverride = true;
        c.mOverride = it->second;
    }
    return PVehicleRules::LookupBehaviorSignature(c, mechanic);
}

void PVehicle::LoadBehaviors(const UMath::Vector3& position, const UMath::Matrix4& orientation) {
    // A killed car is never given behaviours again, which makes a later change of driver class or
    // override harmless to what Kill released.
    if (mKilled || mBounds == nullptr) return;
    UMath::Vector3 dimension;
    mBounds->mHalfDimensions.Decompress(dimension);
    const float mass = VehicleOf(mAttributes).GetLayout().MASS;
    const UMath::Vector3 tensor = Util_GenerateCarTensor(mass, dimension.x, dimension.y, dimension.z,
                                                         UMath::Vector3{1.0f, 1.0f, 1.0f});
    // Worked out afresh on each load, because the driver class and the event's collision setting
    // may have changed since the last one.
    mRigidBodyFlags = PVehicleRules::RigidBodyFlags(mDriverClass, EventAllowsCollisions());
    const UMath::Vector3 zero{};
    RBComplexParams rb(position, zero, zero, orientation, mass, tensor, dimension, mBounds, true, mRigidBodyFlags);
    // The body goes first: when the suspension arrives, OnBehaviorChange reads the car's speed
    // from the collision body to set the wheels turning.
    LoadBehavior(BEHAVIOR_MECHANIC_RIGIDBODY, LookupBehaviorSignature(BEHAVIOR_MECHANIC_RIGIDBODY), rb.mHeader);
    // Once per car, before the damage behaviours that look it up; drivers of
    // class 8 and unmanaged cars take no damage.
    if (mAttachments == nullptr && mDriverClass != 8 && !mUnmanaged)
        mAttachments = DamagePublic::CreateAttachmentSystem(this);
    for (const UCrc32& mechanic : kLoadOrder)
        LoadBehavior(mechanic, LookupBehaviorSignature(mechanic), Sim::Param());
    // Resets wait until every mechanic is loaded, so that each one can find the others it works
    // with.
    for (const UCrc32& mechanic : kResetOrder) ResetBehavior(mechanic);
}

void PVehicle::ReloadBehaviors() {
    UMath::Matrix4 m;
    GetTransform(m);
    const UMath::Vector3 position = PhysicsObject::GetPosition();
    // The signatures are looked up again inside, which is how a new driver class or override takes
    // effect. The pose is passed on for any body that has to be created.
    LoadBehaviors(position, m);
}

void PVehicle::UpdateListing() {
    const unsigned mask = PVehicleRules::ListMask(mDriverClass, mPhysicsMode != 0, mVehicleClass);
    // Leave lists 1..11 but stay in list 0.
    IVehicle::UnList();
    AddToList(VEHICLE_ALL);
    // Bit n of the mask stands for list n, so a mask of 0x6 adds the car to lists 1 and 2.
    // Counting starts at 1 because list 0 was joined just above.
    for (unsigned list = 1; list < PVehicleRules::kVehicleLists; ++list)
        if ((mask & (1u << list)) != 0) AddToList(eVehicleList(list));
}

void PVehicle::Kill() {
    // Only marks the car: CleanResources deletes it later, so pointers held during this tick stay
    // good. Drawing and sound stop at once, and the other behaviours stay until the destructor.
    mKilled = true;
    PhysicsObject::Kill();
    ReleaseBehavior(BEHAVIOR_MECHANIC_DRAW);
    ReleaseBehavior(BEHAVIOR_MECHANIC_AUDIO);
    mResource.mFlags &= ~Resource::kValid;
}

void PVehicle::OnBehaviorChange(const UCrc32& mechanic) {
    PhysicsObject::OnBehaviorChange(mechanic);
    ICollisionBody* collision = Face<ICollisionBody>();
    if (mechanic == BEHAVIOR_MECHANIC_RIGIDBODY) {
        // A freshly made body does not know that the car is being animated, so the flag is handed
        // on each time the rigid body changes.
        if (collision != nullptr) collision->SetAnimating(mAnimating);
        return;
    }
    // A new chassis takes up the speed the car already has (the engine's
    // match comes with the engine's own behaviour).
    if (mechanic != BEHAVIOR_MECHANIC_SUSPENSION || collision == nullptr) return;
    // The dot product gives the speed along the nose, with its sign. Facing (0, 0, 1) and moving
    // at (3, 0, -5) it is -5, so the wheels turn backwards and the sideways slide is left out.
    if (IChassis* chassis = Face<IChassis>())
        chassis->MatchRired(UMath::fpu::Dot(collision->GetForwardVector(), collision->GetLinearVelocity()));
}

bool PVehicle::OnTask(HSIMTASK task, float dT) {
    // A change of the driver's aid settings (and the first run, the
    // difficulty starting at -1) brings the aids from the database.
    if (const IInput* input = Face<IInput>()) {
        // Checked on every task of the car, whichever it is, and before the task is handled, so
        // the work below already runs with the new aids.
        const int d = input->GetDifficultySetting(), tc = input->GetTractionControlSetting(),
                  abs = input->GetABSSetting(), sm = input->GetStabilityManagmentSetting();
        if (d != mInputDifficulty || tc != mInputTractionControl || abs != mInputAntiLock || sm != mInputStability)
            RestoreDriverAidLevels_FromDatabase();
        mInputDifficulty = d;
        mInputTractionControl = tc;
        mInputAntiLock = abs;
        mInputStability = sm;
        mAidsRestored = true;
    }
    if (task == mEffectsTask) {
        OnTaskFX(dT);
        return true;
    }
    if (task == mAttachmentTask) {
        if (IAttachmentSystem* attachments = Face<IAttachmentSystem>()) {
            UMath::Matrix4 transform;
            GetTransform(transform);
            IAttachmentSystem::UpdateMode mode = IAttachmentSystem::UpdateMode(attachments->IsPlayback() ? 1 : 0);
            attachments->Update(&transform, dT, &mode);
        }
        // The task counts as handled even without an attachment system, so it never reaches the
        // base class.
        return true;
    }
    DoDebug(dT);
    return PhysicsObject::OnTask(task, dT);
}

void PVehicle::DoDebug(float) {
    // Acts only when the switch differs from the state last applied, and only on a car with a
    // player. Loading and releasing the dynamometer thus happens once per change rather than every
    // tick.
    if (Tweak_RunDyno == mDynoOn || GetPlayer() == nullptr) return;
    mDynoOn = Tweak_RunDyno;
    ICollisionBody* body = Face<ICollisionBody>();
    const UMath::Vector3 at = GetPosition();
    const UMath::Vector3 forward = body != nullptr ? body->GetForwardVector() : UMath::Vector3{0.0f, 0.0f, 1.0f};
    if (mDynoOn) {
        // The car is put on the ground at rest before the dynamometer is loaded, and again after
        // it is released, so neither run starts with leftover motion.
        SetVehicleOnGround(at, forward, true);
        LoadBehavior(BEHAVIOR_MECHANIC_DYNOMETER, UCrc32("Dynometer"), Sim::Param());
        return;
    }
    if (Dynometer::sBlockPlayerInput != nullptr) Dynometer::sBlockPlayerInput(this, false);
    ReleaseBehavior(BEHAVIOR_MECHANIC_DYNOMETER);
    SetVehicleOnGround(at, forward, true);
}

void PVehicle::SetBehaviorOverride(UCrc32 mechanic, UCrc32 signature) {
    const Behavior* current = FindBehavior(mechanic);
    // A mechanic already running this signature needs no override; none is recorded and no reload
    // is asked for.
    if (current != nullptr && current->GetSignature() == signature) return;
    mOverrides[mechanic.GetValue()] = signature;
    mOverridesChanged = true;
}

void PVehicle::RemoveBehaviorOverride(UCrc32 mechanic) {
    if (mOverrides.erase(mechanic.GetValue()) != 0) mOverridesChanged = true;
}

void PVehicle::CommitBehaviorOverrides() {
    if (!mOverridesChanged) return;
    // Setting and removing overrides only raises this flag, so several changes cost a single
    // reload. With no change pending the call does nothing.
    mOverridesChanged = false;
    ReloadBehaviors();
}

void PVehicle::SetDriverClass(int driverClass) {
    if (driverClass == mDriverClass) return;
    // Released beforehand so that a car passing to driver class 0 gets its audio built anew by
    // ReloadBehaviors instead of keeping the old one.
    if (driverClass == 0) ReleaseBehavior(BEHAVIOR_MECHANIC_AUDIO);
    // Must be stored before the next two calls, as both the list mask and the signatures are
    // computed from it.
    mDriverClass = driverClass;
    UpdateListing();
    ReloadBehaviors();
}

void PVehicle::SetAnimating(bool animating) {
    if (animating == mAnimating) return;
    // Overrides do not survive a switch into or out of animation; whoever wants them must set them
    // again.
    mOverrides.clear();
    mAnimating = animating;
    if (ICollisionBody* collision = Face<ICollisionBody>()) collision->SetAnimating(animating);
    // The chassis follows at once: a cinematic's car takes the spline chassis
    // its scene places and its events reach, and is handed back on its own.
    if (mKilled) return;
    // Looked up after mAnimating has changed, because the signature rules take that flag into
    // account.
    const UCrc32 chassis = LookupBehaviorSignature(BEHAVIOR_MECHANIC_SUSPENSION);
    const Behavior* current = FindBehavior(BEHAVIOR_MECHANIC_SUSPENSION);
    // A missing behaviour counts as the null signature, so a car that has no chassis and should
    // have none is left alone too.
    if ((current != nullptr ? current->GetSignature() : UCrc32::kNull) == chassis) return;
    LoadBehavior(BEHAVIOR_MECHANIC_SUSPENSION, chassis, Sim::Param());
    ResetBehavior(BEHAVIOR_MECHANIC_SUSPENSION);
}

bool PVehicle::SetVehicleOnGround(const UMath::Vector3& position, const UMath::Vector3& direction, bool reset) {
    IRigidBody* body = GetRigidBody();
    ICollisionBody* collision = Face<ICollisionBody>();
    if (body == nullptr || collision == nullptr) return false;
    if (sJumpCut != nullptr) sJumpCut(GetWorldID());

    const Vector3 half = body->GetDimension();
    // The road is searched for from half a body height above the given point, so a point lying on
    // the surface is not missed.
    const Vector3 raised{position.x, position.y + half.y, position.z};
    UMath::Matrix4 m = Util_GenerateMatrix(direction, nullptr);
    body->SetLinearVelocity(UMath::Vector3::kZero);
    body->SetAngularVelocity(UMath::Vector3::kZero);
    // The load the springs carry at rest, from which PlaceOnWheels gets each wheel's compression.
    const float weight = body->GetMass() * collision->GetGravity();

    // Used unchanged when no road is found: the car goes exactly where it was asked to, with only
    // its heading set, and the function returns false.
    Vector3 placed = position;
    bool onGround = false;
    float height = 0.0f;
    if (WCollisionMgr(0, 3).GetWorldHeightAtPointRigorous(raised, height, nullptr)) {
        IChassis* chassis = Face<IChassis>();
        if (chassis == nullptr) {
            // Without a chassis there is no suspension to measure, so the box simply rests level
            // with its underside on the road.
            placed = Vector3{position.x, height + half.y, position.z};
            onGround = true;
        } else {
            UMath::Matrix4 onWheels = m;
            Vector3 at;
            // The wheel pose is taken only when all four wheels found road. If one hangs over an
            // edge, the plain heading and the given position stand.
            if (PlaceOnWheels(*chassis, Vector3{raised.x, height, raised.z}, half, weight, onWheels, at)) {
                m = onWheels;
                placed = at;
                onGround = true;
            }
        }
    }
    body->PlaceObject(m, placed);
    UMath::Matrix4 pose = m;
    // The world is told of the new pose at once instead of waiting for the next regular update.
    // Row 3 needs w = 1 to be a position.
    pose.v3 = UMath::Vector4{placed.x, placed.y, placed.z, 1.0f};
    WorldConn::Pkt_Body_Send sent(pose, GetWorldID());
    Sim::SendService(WorldConn::Pkt_Body_Open::kServiceKey, &sent);

    // Done after PlaceObject, so the hitch is posed against the car's new place. A hitch that
    // cannot be posed makes the result false, though the car itself stays where it was put.
    if (IArticulatedVehicle* hitch = Face<IArticulatedVehicle>(); hitch != nullptr && !hitch->Pose()) onGround = false;
    if (reset) {
        for (const UCrc32& mechanic : {BEHAVIOR_MECHANIC_SUSPENSION, BEHAVIOR_MECHANIC_ENGINE, BEHAVIOR_MECHANIC_AI,
                                       BEHAVIOR_MECHANIC_RESET})
            ResetBehavior(mechanic);
        // Follows the resets, so that body, wheels and engine all agree on standing still. Without
        // reset the velocities are still cleared above, but the chassis and engine keep their
        // state.
        SetRired(0.0f);
    }
    mOffWorld = !onGround;
    Sim::Call(Sim::gAICalls.mTrackTarget, static_cast<const ISimable*>(this));
    return onGround;
}

void PVehicle::SetRired(float speed) {
    // Stored even when the car has no body, in which case nothing else but the launch state
    // changes.
    mSpeed = speed;
    mLaunch.Clear();
    IRigidBody* body = GetRigidBody();
    if (body == nullptr || Face<ICollisionBody>() == nullptr) return;
    Vector3 forward;
    body->GetForwardVector(forward);
    // Replaces the whole velocity: any sideways or vertical motion is lost and only speed along
    // the nose remains. A negative speed drives the car backwards.
    body->SetLinearVelocity(PhysicsMath::Scaled(forward, speed));
    if (IChassis* chassis = Face<IChassis>()) chassis->MatchRired(speed);
    // The engine takes up the speed too: its reset alone leaves the wheels'
    // side of the clutch standing against an idling engine and the automatic
    // box's hold as it was, and the car's first tick would rev it.
    if (IEngine* engine = Face<IEngine>()) engine->MatchRired(speed);
    // After the body's velocity is set, so that the car's local velocities are derived from the
    // new value and not the old one.
    UpdateLocalVelocities();
    if (IArticulatedVehicle* hitch = Face<IArticulatedVehicle>())
        if (IVehicle* trailer = hitch->GetTrailer()) trailer->SetRired(speed);
}

bool PVehicle::GetDynamicData(const EventSequencer::System*, EventSys::DynamicData* data) {
    if (mKilled || data == nullptr) return false;
    eventsys_user_dynamicdata& user = data->mUser;
    UMath::Matrix4 transform;
    GetTransform(transform);
    const UMath::Vector4& at = transform.v3;
    const UMath::Vector4& forward = transform.v2;
    // The matrix keeps position in row 3 and forward in row 2. Both go out with w = 0, unlike the
    // velocities below, which carry w = 1.
    user.SetVector4(eventsys_user_dynamicdata::kPosition, UMath::Vector4{at.x, at.y, at.z, 0.0f});
    user.SetVector4(eventsys_user_dynamicdata::kForward, UMath::Vector4{forward.x, forward.y, forward.z, 0.0f});
    // Without a rigid body the two velocity slots are not written, yet the call still succeeds.
    if (const IRigidBody* body = GetRigidBody()) {
        const Vector3& v = body->GetLinearVelocity();
        const Vector3& w = body->GetAngularVelocity();
        user.SetVector4(eventsys_user_dynamicdata::kLinearVelocity, UMath::Vector4{v.x, v.y, v.z, 1.0f});
        user.SetVector4(eventsys_user_dynamicdata::kAngularVelocity, UMath::Vector4{w.x, w.y, w.z, 1.0f});
    }
    // The car is passed as a handle's key rather than a pointer, so event data that outlives the
    // car holds no dangling address.
    user.SetWord(eventsys_user_dynamicdata::kSimable, UTL::HandleToKey(GetInstanceHandle()));
    user.SetWord(eventsys_user_dynamicdata::kWorldId, GetWorldID());
    // The model handle comes with the car's renderable.
    return true;
}

IModel* PVehicle::GetModel() { return UCOM::QueryInterface<IModel>(static_cast<ISimable*>(this)); }
const IModel* PVehicle::GetModel() const { return UCOM::QueryInterface<IModel>(static_cast<const ISimable*>(this)); }
