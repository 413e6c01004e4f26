// The shared rigid-body scene: how its bodies are laid out, the stand-in
// world they meet, and the tick that runs them.
#include "tests/scenes/body_heap_scene.h"

#include "foundation/files/chunk_loader.h"
#include "foundation/memory/heap.h"
#include "sim/attrib/vault.h"
#include "sim/events/event_allocator.h"
#include "sim/iface/simable.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/track/dev_track.h"
#include "tools/track/track_collision.h"
#include "world/collision/collision_assets.h"

#include <cmath>
#include <cstring>
#include <string>

namespace Scenes {

using UMath::Matrix4;
using UMath::Vector3;
using UMath::Vector4;

namespace {

// The sample pack stays loaded for the rest of the process: scenes built one
// after another then read the same specs.
void LoadSamplePack() {
    static bool sLoaded = false;
    if (sLoaded) return;
    const std::vector<uint8_t> pack = kltools::BuildSampleAttributePack();
    // Below 4 GB from the pooled heap, as the attribute system needs; never freed.
    void* image = bMalloc(int(pack.size()), bMallocAlignFlags(64));
    // The pack vector is freed when this function returns, so the image has to be a copy of its
    // own.
    std::memcpy(image, pack.data(), pack.size());
    void* data = nullptr;
    // The flag takes the loader's result rather than a plain true, so a load that failed is tried
    // again by the next scene.
    sLoaded = Attrib::InitializeSingleAttributeVault(image, unsigned(pack.size()), "db", &data, 0, true,
                                                     "GLOBAL\\ATTRIBUTES.BIN") != nullptr;
}

// The development circuit's map, island and packs in one image below 4 GB,
// each chunk handed to its loader as the streamer would.
void* LoadSampleTrackCollision() {
    kltools::ChunkWriter bundle;
    kltools::BuiltTrack built;
    std::string error;
    // Only the built track is used from this step. The chunks written to bundle are dropped, and
    // the collision chunks go through a second writer.
    if (!kltools::AppendDevelopmentTrack(bundle, &built, &error)) return nullptr;
    const kltools::TrackCollision collision = kltools::BuildTrackCollision(built);
    kltools::ChunkWriter w;
    kltools::WriteWorldMapChunk(w, collision.mMap);
    kltools::WriteIslandChunk(w, collision.mIsland);
    for (const kltools::CollisionPackSpec& p : collision.mPacks) kltools::WriteCollisionPackChunk(w, p);
    const std::vector<uint8_t> bytes = w.Take();
    // The chunks' 16-byte payloads are laid out from a 16-byte boundary.
    unsigned char* image = static_cast<unsigned char*>(bMalloc(int(bytes.size()), bMallocAlignFlags(16)));
    std::memcpy(image, bytes.data(), bytes.size());
    // Each chunk is an 8-byte header followed by GetSize() bytes, so a chunk at offset 0 with a
    // 32-byte payload puts the next one at 40.
    for (size_t at = 0; at < bytes.size();) {
        bChunk* c = reinterpret_cast<bChunk*>(image + at);
        CallChunkLoader(c);
        at += 8 + c->GetSize();
    }
    // The loaders were given pointers into this image, so it has to outlive them. The scene's
    // destructor frees it, after WCollisionAssets::Shutdown.
    return image;
}

// Principal moments of a solid box of half extents h.
Vector3 BoxInertia(float mass, const Vector3& h) {
    // The usual m/12 times the squared full sides becomes m/3 with half extents. The 1300 kg car
    // with halves 2.2, 0.7 and 0.9 gets about 563 about x, 2448 about y and 2310 about z.
    return Vector3{mass / 3.0f * (h.y * h.y + h.z * h.z), mass / 3.0f * (h.x * h.x + h.z * h.z),
                   mass / 3.0f * (h.x * h.x + h.y * h.y)};
}

// The FNV-1a step, xor before multiply. The running hash is passed by reference so that calls
// chain, which makes the result depend on their order. It sees raw bits, so 0.0 and -0.0 count as
// different.
void Mix(u64& hash, const void* bytes, size_t size) {
    const u8* p = static_cast<const u8*>(bytes);
    for (size_t i = 0; i < size; ++i) hash = (hash ^ p[i]) * 0x100000001B3ull;
}

} // namespace

// ---- The stand-in world ------------------------------------------------------

void FlatWorld::Gather(const Vector3& centre, float radius, u32, WCollisionObjectList&, WCollisionBarrierList& barriers,
                       WCollisionInstanceList& instances) {
    // The barrier is offered as soon as the query sphere touches its plane: a radius of 3 reaches
    // it from x = 17 but not from x = 16.9. There is no upper limit, so a body already past the
    // plane still gets it.
    if (centre.x + radius >= kBarrierX) barriers.Add(&mBarrier);
    instances.Add(&mGround);
}

// Answers only within tolerance of y = 0, on either side, and leaves plane and surface untouched
// otherwise. The plane's fourth component is the depth, positive below ground: with a tolerance of
// 0.5, a point at y = -0.2 gets 0.2, while one at y = 0.7 gets false.
bool FlatWorld::FindGround(const Vector3& point, float tolerance, Vector4& plane, u32& surface) {
    const float below = -point.y;
    if (below > tolerance || -below > tolerance) return false;
    plane = Vector4{0.0f, 1.0f, 0.0f, below};
    surface = 0;
    return true;
}

bool FlatWorld::Collide(const Dynamics::Collision::Geometry& g, const WCollisionBarrierList&,
                        WCollisionMgr::ICollisionHandler* handler, void* userData, bool) {
    // How far the geometry reaches past the barrier.
    float reach = g.Centre.x;
    // A sphere reaches its radius along x. A box reaches the sum of its extents' x parts, which
    // holds for any rotation: a car facing the barrier with its centre at x = 18.5 reaches 18.5 +
    // 2.2 = 20.7 and is 0.7 inside.
    if (g.Shape == Sim::Collision::kSphere) reach += g.HalfExtents.x;
    else
        for (const Vector4& e : g.Extent) reach += std::fabs(e.x);
    const float inside = reach - kBarrierX;
    if (inside <= 0.0f) return false;
    // Without a handler the caller still gets the yes or no answer. With one, a single contact is
    // reported for the whole shape, at its centre moved onto the plane, with the normal pointing
    // back to -x and the depth positive.
    if (handler != nullptr) {
        WCollisionMgr::WorldCollisionInfo info;
        info.mNormal = Vector3{-1.0f, 0.0f, 0.0f};
        info.mDist = inside;
        handler->OnWCollide(info, Vector3{kBarrierX, g.Centre.y, g.Centre.z}, userData);
    }
    return true;
}

bool FlatWorld::Collide(const Dynamics::Collision::Geometry&, const WCollisionInstanceList&,
                        WCollisionMgr::ICollisionHandler*, void*) {
    return false; // the ground is met by the corner probes only
}

void ContactCounter::OnCollision(const Sim::Collision::Info& info) {
    const unsigned kind = info.Type();
    // An unknown kind is counted in slot 0, so that Total() still equals the number of records
    // heard.
    ++mByKind[kind < 4 ? kind : 0];
    // A second object counts only if it differs from the first. An object record naming the same
    // object twice is therefore misnamed, while a world record doing so is not.
    const bool pair = info.mObjB != nullptr && info.mObjB != info.mObjA;
    if (info.mObjA == nullptr || pair != (kind == Sim::Collision::Info::kObject)) ++mMisnamed;
}

// ---- Owners ------------------------------------------------------------------

class BodyHeapScene::Owner : public UCOM::Object, public ISimable {
public:
    // The specs name is looked up by its hash at construction, so the sample pack must be loaded
    // before the first owner is made. GetAttributes answers null if the lookup gave no valid
    // instance.
    Owner(const char* specs, u32 type)
        : UCOM::Object(4), ISimable(this), mType(type),
          mAttributes(Attrib::FindCollection(Attrib::Gen::kRigidBodySpecsClass, stringhash32(specs))) {}
    // The motion getters return constants and are not tied to the body made for this owner. Real
    // motion is read from the bodies the scene holds.
    const Vector3& GetPosition() const override { return UMath::Vector3::kZero; }
    IRigidBody* GetRigidBody() override { return nullptr; }
    void GetLinearVelocity(Vector3& v) const override { v = UMath::Vector3::kZero; }
    void GetAngularVelocity(Vector3& v) const override { v = UMath::Vector3::kZero; }
    bool IsRigidBodySimple() const override { return false; }
    void Kill() override {}
    u32 GetSimableType() const override { return mType; }
    const Attrib::Instance* GetAttributes() const override { return mAttributes.IsValid() ? &mAttributes : nullptr; }
    WWorldPos* GetWPos() override { return &mWPos; }

private:
    u32 mType;
    Attrib::Instance mAttributes;
    WWorldPos mWPos;
};

// Both kinds of body come from Construct as Behavior pointers, so one deleter working through that
// base serves both vectors.
void BodyHeapScene::Deleter::operator()(Behavior* b) const { delete b; }

// ---- The scene ---------------------------------------------------------------

BodyHeapScene::BodyHeapScene(const BodyHeapOptions& options) {
    LoadSamplePack();
    EventSys::Start(EventSys::DefaultParameters(options.mQueueBytes));
    // The dispatcher has to stand before the listeners are added at the end of this constructor,
    // and it is the last thing the destructor takes down.
    Sim::Internal::CreateCollisionDispatcher();
    mSampleTrack = options.mSampleTrack;
    if (mSampleTrack) {
        mTrackImage = LoadSampleTrackCollision();
        const Vector3 car{2.2f, 0.7f, 0.9f};
        for (const Vector3& at : options.mDrops)
            AddBox(at, Vector3{0.0f, 0.0f, 0.0f}, 1300.0f, car, kltools::kSampleCarSpecsName, 1);
    } else {
        WCollisionSource::Install(&mWorld);
    }

    // Three cars run at the barrier; three more, faster, run into their backs.
    const Vector3 car{2.2f, 0.7f, 0.9f};
    // Cars go in pairs, one pair to a lane. The cast to int matters, since i / 2 - 1 in unsigned
    // arithmetic would wrap for the first pair. Six cars give lanes at z = -3, 0 and 3. A front
    // car has 11.8 m from nose to barrier and covers it in about 0.7 s at 17 m/s, before the rear
    // car has closed the 5.6 m gap at 5 m/s.
    for (unsigned i = 0; i < (mSampleTrack ? 0u : options.mCars); ++i) {
        const bool front = i % 2 == 0;
        const float lane = float(int(i / 2) - 1) * 3.0f;
        AddBox(Vector3{front ? 6.0f : -4.0f, car.y, lane}, Vector3{front ? 17.0f : 22.0f, 0.0f, 0.1f * lane}, 1300.0f,
               car, kltools::kSampleCarSpecsName, 1);
    }
    // Bins in layers of 6 x 5 in front of the barrier, each layer resting on
    // the one below and set off by a few centimetres so that they topple.
    const float* h = kltools::kSampleBinHalfExtents;
    const Vector3 bin{h[0], h[1], h[2]};
    for (unsigned i = 0; i < options.mBins; ++i) {
        // Bin 37 is layer 1, cell 7, so column 1 and row 1: x = 14 + 0.7 + 0.08 = 14.78 and z =
        // -1.75 + 0.7 + 0.08 = -0.97. The extra 0.01 per layer keeps stacked bins from starting in
        // overlap.
        const unsigned layer = i / 30, cell = i % 30;
        const float shift = layer % 2 ? 0.08f : 0.0f;
        const Vector3 at{14.0f + float(cell % 6) * 0.7f + shift, bin.y + float(layer) * (2.0f * bin.y + 0.01f),
                         -1.75f + float(cell / 6) * 0.7f + shift};
        AddBox(at, Vector3{0, 0, 0}, kltools::kSampleBinMass, bin, kltools::kSampleBinSpecsName, 2);
    }
    // Loose props thrown over the heap, slowing as they fly.
    for (unsigned i = 0; i < options.mSimple; ++i) {
        // Seven across, three deep, then a new layer every 21. Prop 24 lands at x = 14.7, y = 3.0,
        // z = -2.7.
        const Vector3 at{12.0f + float(i % 7) * 0.9f, 2.5f + float(i / 21) * 0.5f, -2.7f + float((i / 7) % 3) * 2.7f};
        AddSimple(at, Vector3{2.0f, -1.0f, float(int(i % 3) - 1)}, 0.2f, 5.0f);
    }
    // Only the complex bodies' owners are listened to. All share one counter, so the destructor
    // needs a single RemoveListener.
    for (const std::unique_ptr<RigidBody, Deleter>& b : mBodies)
        Sim::Collision::AddListener(&mHeard, b->GetOwner()->GetInstanceHandle(), "scene");
}

BodyHeapScene::~BodyHeapScene() {
    Sim::Collision::RemoveListener(&mHeard);
    // Events still queued may name bodies that are about to be deleted, so they are dropped first.
    EventSys::ClearQueues(-1);
    // Cleared by hand rather than left to the members' own destruction, so that the bodies go
    // while the world and the dispatcher still exist.
    mSimple.clear();
    mBodies.clear();
    mOwners.clear();
    // The installed source is a member of this scene and must not stay installed after it.
    WCollisionSource::Install(nullptr);
    if (mSampleTrack) {
        WCollisionAssets::Shutdown();
        bFree(mTrackImage);
    }
    Sim::Internal::DestroyCollisionDispatcher();
}

RigidBody* BodyHeapScene::AddBox(const Vector3& position, const Vector3& velocity, float mass, const Vector3& half,
                                 const char* specs, u32 type) {
    // Owners are held by pointer, so their addresses stay put as the vector grows. If construction
    // fails the owner remains without a body, so indices into mOwners and mBodies need not match.
    mOwners.push_back(std::make_unique<Owner>(specs, type));
    const Vector3 zero{0, 0, 0};
    const Vector3 inertia = BoxInertia(mass, half); // the record holds references
    RBComplexParams record(position, velocity, zero, Matrix4::kIdentity, mass, inertia, half, nullptr, true, 0);
    BehaviorParams params{mOwners.back().get(), BEHAVIOR_MECHANIC_RIGIDBODY, 0, {RBComplexParams::kType, &record}};
    Behavior* b = RigidBody::Construct(params);
    if (b == nullptr) return nullptr;
    mBodies.emplace_back(static_cast<RigidBody*>(b));
    return mBodies.back().get();
}

SimpleRigidBody* BodyHeapScene::AddSimple(const Vector3& position, const Vector3& velocity, float radius, float mass) {
    mOwners.push_back(std::make_unique<Owner>("default", 2));
    const Vector3 zero{0, 0, 0};
    RBSimpleParams record(position, velocity, zero, Matrix4::kIdentity, radius, mass);
    BehaviorParams params{mOwners.back().get(), BEHAVIOR_MECHANIC_RIGIDBODY, 0, {RBSimpleParams::kType, &record}};
    Behavior* b = SimpleRigidBody::Construct(params);
    if (b == nullptr) return nullptr;
    auto* simple = static_cast<SimpleRigidBody*>(b);
    simple->ModifyFlags(0, SimpleRigidBody::kLinearMotion | SimpleRigidBody::kDamping);
    mSimple.emplace_back(simple);
    return simple;
}

void BodyHeapScene::Step() {
    RigidBody::Update(kStep);
    SimpleRigidBody::Update(kStep);
    // Flushed after both updates, so that contacts queued by this tick are counted in this tick.
    mEventsRun += unsigned(EventSys::Flush(EventSys::kQueueGeneral));
}

// Bodies are mixed in the order they were added, so two scenes compare equal only if built alike.
// Simple bodies contribute position and linear velocity only.
u64 BodyHeapScene::Hash() const {
    u64 hash = 0xCBF29CE484222325ull;
    for (const std::unique_ptr<RigidBody, Deleter>& b : mBodies) {
        Mix(hash, &b->GetPosition(), sizeof(Vector3));
        Mix(hash, &b->GetOrientation(), sizeof(Vector4));
        Mix(hash, &b->GetLinearVelocity(), sizeof(Vector3));
        Mix(hash, &b->GetAngularVelocity(), sizeof(Vector3));
    }
    for (const std::unique_ptr<SimpleRigidBody, Deleter>& s : mSimple) {
        Mix(hash, &s->GetPosition(), sizeof(Vector3));
        Mix(hash, &s->GetLinearVelocity(), sizeof(Vector3));
    }
    return hash;
}

} // namespace Scenes
