// The complex rigid bodies (cars, large props, trailers): a behaviour giving
// its owner a full body (pose, velocities, mass and diagonal inertia, centre
// of gravity, force and torque accumulators), made from a construction record
// and a "rigidbodyspecs" collection; the registry of at most 64 bodies; the
// once-a-tick step the simulation's rigid-body task runs; and the collision
// primitives each body collides through. Single precision throughout.
#pragma once
#include "physics/behavior.h"
#include "physics/collision_bounds.h"
#include "physics/dynamics/collision_geometry.h"
#include "physics/dynamics/collision_response.h"
#include "physics/dynamics/rigidbodyspecs_format.h"
#include "physics/dynamics/sap_grid.h"
#include "physics/rigid_body_params.h"
#include "sim/attrib/gen_accessor.h"
#include "sim/iface/collision_body.h"
#include "sim/iface/rigid_body.h"
#include "sim/sim/sim_collision.h"
#include "world/world_collision.h"

#include <cstddef>

class SimSurface;
class WCollider;

// One ground contact of the corner probes.
struct CollisionPacket {
    UMath::Vector3 mPoint;   // relative to the body position, world axes
    UCrc32 mBodySurface;     // of the probing primitive or mesh
    UMath::Vector3 mNormal;  // ground normal
    float mDepth;            // below the ground face, metres; the sort key
    UMath::Vector3 mLocal;   // body coordinates
    UCrc32 mGroundSurface;

    bool operator<(const CollisionPacket& other) const { return mDepth > other.mDepth; } // deepest first
};

namespace Attrib::Gen {
class rigidbodyspecs : public Accessor<kRigidBodySpecsClass, RigidBodySpecsLayout> {
public:
    using Accessor::Accessor;
    // Element i of a friction pair; 0 for an element the array does not hold.
    static float Element(const FrictionPair& pair, unsigned i);
};
} // namespace Attrib::Gen

// How dynamics code reaches a body through its owner.
class IDynamicsEntity : public UCOM::IUnknown, public Dynamics::IEntity {
public:
    static const char* _IIDName() { return "IDynamicsEntity"; }
    explicit IDynamicsEntity(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IDynamicsEntity() override {}
};

class RigidBody : public Behavior,
                  public IRigidBody,
                  public ICollisionBody,
                  public IDynamicsEntity,
                  public WCollisionMgr::ICollisionHandler,
                  public CollisionGeometry::IBoundable {
public:
    static constexpr unsigned kMaxBodies = 64;

    enum Flags : u32 {
        kTriggeringDisabled = 0x0001,
        kAttachedToWorld = 0x0002,
        kWorldCollision = 0x0004,
        kObjectCollision = 0x0008,
        kLinearDrag = 0x0020,
        kDisturbed = 0x0040,
        kAnchored = 0x0080,
        kAnimating = 0x0100,
        kConstructed = 0x0200,
        kInStep = 0x0400,
        kAngularDrag = 0x0800,
        kIntegrationDisabled = 0x1000,
        kModifyingPrimitives = 0x2000,
        kInactive = 0x4000,
        kGroundCollision = 0x8000,
    };
    enum ModelState : u8 { kAwake = 0, kAsleep = 1, kNotModelled = 2 };
    enum SimableType : u32 { kVehicle = 1, kSmackable = 2, kExplosion = 3 };

    // The dynamic state of one body, one of a fixed pool of 64.
    struct State {
        UMath::Vector4 mOrientation;   // quaternion; unit length after each integration
        UMath::Vector3 mPosition;      // of the reference point, not the centre of gravity
        u32 mStartFlags;               // the flags as an awake body began its step
        UMath::Vector3 mLinearVelocity; // world, m/s
        float mMass;                   // kg
        UMath::Vector3 mAngularVelocity; // world, rad/s
        float mOOMass;                 // 1 / kg
        UMath::Vector3 mInertia;       // principal, body axes, kg m^2
        u32 mFlags;                    // Flags
        UMath::Vector3 mForce;         // world, N
        u8 mContacts;                  // ground contacts of the last ground pass, 0..16
        u8 mModelState;                // ModelState
        u8 mSlot;                      // registry slot, 0..63
        UMath::Vector3 mTorque;        // world, N m; the step's angular change during integration
        float mRadius;                 // metres
        UMath::Matrix4 mMatrix;        // rows: right, up, forward; row 3 (0, 0, 0, 1)
    };

    // A box or sphere in body coordinates.
    struct Primitive {
        enum Flags : u32 { kWorld = 0x01, kObjects = 0x02, kGroundProbes = 0x04, kDisabled = 0x08, kMadeAsSphere = 0x10 };
        UMath::Vector4 mOrientation; // relative to the body
        UMath::Vector3 mHalfExtents; // metres; a sphere's radius in all three
        Sim::Collision::Shape mShape;
        UMath::Vector3 mOffset;      // centre in body coordinates
        UCrc32 mName;                // group name; null for default primitives
        UMath::Vector3 mStartCentre; // world centre at step start
        u32 mFlags;
        UCrc32 mSurface;
        HCOLPRIM mHandle;

        void Enable(bool enable);
        void Prepare(const State& state);
        bool SetCollision(const State& state, Dynamics::Collision::Geometry& geometry) const;
    };

    // A vertex cloud used only as ground probes.
    struct Mesh {
        enum Flags : u16 { kDisabled = 0x1, kOwnsVertices = 0x2 };
        const UMath::Vector4* mVertices; // body coordinates
        u16 mCount;
        u16 mFlags;
        UCrc32 mSurface;
        UCrc32 mName;

        void Enable(bool enable);
    };

    static constexpr unsigned kMaxPrimitives = 32;
    static constexpr unsigned kMaxMeshes = 8;

    // The primitives, spheres first (latest first), then boxes in creation order.
    struct PrimList {
        Primitive* mItems[kMaxPrimitives] = {};
        unsigned mCount = 0;
        float mRadius = 0.0f; // over primitives: |half extents| + |offset|

        bool Create(const UMath::Vector3& halfExtents, const UMath::Vector3& offset, UCrc32 surface,
                    Sim::Collision::Shape shape, const UMath::Vector4& orientation, u32 flags, UCrc32 name);
        void CalcRadius();
        Primitive* Find(HCOLPRIM handle) const; // null for a handle this list does not hold
    };

    struct MeshList {
        Mesh* mItems[kMaxMeshes] = {};
        unsigned mCount = 0;
        unsigned mTotalVertices = 0;

        bool Create(UCrc32 surface, const UMath::Vector4* vertices, unsigned count, UCrc32 name, bool share);
    };

    // Null when the record is not an RBComplexParams, its mass is not
    // positive, the owner is missing, or all 64 bodies exist.
    static Behavior* Construct(const BehaviorParams& params);
    static void Update(float dt);
    static void PushSP();
    static void PopSP();
    // Null for a slot above 63 or an empty one.
    static IRigidBody* Get(unsigned slot) { return slot < kMaxBodies ? mMaps[slot] : nullptr; }
    static int AssignSlot(); // -1 when all are taken
    static void InitRigidBodySystem() {}
    static void ShutdownRigidBodySystem() {}
    // Folds the bits of every live body's position, orientation and
    // velocities into sum, in slot order, so that replays check physics.
    static unsigned FoldStates(unsigned sum);

    ~RigidBody() override;
    // Bodies come from the fast allocator; null when it has no room.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* p, std::size_t size);

    // Behaviour.
    void Reset() override;
    void OnTaskSimulate(float) override {}

    // State access.
    ISimable* GetOwner() const override { return Behavior::GetOwner(); }
    virtual void OnDebugDraw() {}
    bool IsSimple() const override { return false; }
    unsigned GetIndex() const override { return mState->mSlot; }
    u32 GetSimableType() const override { return mSimableType; }
    float GetRadius() const override { return mState->mRadius; }
    float GetMass() const override { return mState->mMass; }
    float GetOOMass() const override { return mState->mOOMass; }
    const UMath::Vector3& GetPosition() const override { return mState->mPosition; }
    const UMath::Vector3& GetLinearVelocity() const override { return mState->mLinearVelocity; }
    const UMath::Vector3& GetAngularVelocity() const override { return mState->mAngularVelocity; }
    const UMath::Vector4& GetOrientation() const override { return mState->mOrientation; }
    const UMath::Matrix4& GetRotation() const override { return mState->mMatrix; }
    const UMath::Matrix4& GetMatrix4() const override { return mState->mMatrix; }
    void GetMatrix4(UMath::Matrix4& out) const override { out = mState->mMatrix; }
    const UMath::Vector3& GetPrincipalInertia() const override { return mState->mInertia; }
    const UMath::Vector3& GetInertiaTensor() const override { return mState->mInertia; }
    const UMath::Vector3& GetCenterOfGravity() const override { return mCOG; }
    const UMath::Vector3& GetDimension() const override { return mDimension; }
    void GetDimension(UMath::Vector3& out) const override { out = mDimension; }
    const UMath::Vector3& GetForce() const override { return mState->mForce; }
    const UMath::Vector3& GetTorque() const override { return mState->mTorque; }
    const UMath::Vector4& GetGroundNormal() const override { return mGroundPlane; }
    WCollider* GetWCollider() const override { return mCollider; }
    const CollisionGeometry::Bounds* GetGeometryNode() const override { return mBounds; }
    float GetGravity() const override { return mSpecs.GetLayout().GRAVITY; }
    const UMath::Vector3& GetWorldMomentScale() const override { return mSpecs.GetLayout().WORLD_MOMENT_SCALE; }
    const UMath::Vector3& GetGroundMomentScale() const override { return mSpecs.GetLayout().GROUND_MOMENT_SCALE; }
    const Attrib::Gen::rigidbodyspecs& GetSpecs() const { return mSpecs; }
    const UMath::Vector3& GetForwardVector() const override;
    const UMath::Vector3& GetRightVector() const override;
    const UMath::Vector3& GetUpVector() const override;
    void GetForwardVector(UMath::Vector3& out) const override { out = GetForwardVector(); }
    void GetRightVector(UMath::Vector3& out) const override { out = GetRightVector(); }
    void GetUpVector(UMath::Vector3& out) const override { out = GetUpVector(); }
    float GetRired() const override;   // speed, m/s
    float GetRiredXZ() const override; // speed over the ground plane
    u32 GetTriggerFlags() const override;
    void GetPointVelocity(const UMath::Vector3& point, UMath::Vector3& out) const override;
    void ConvertLocalToWorld(UMath::Vector3& v, bool isPoint) const override;
    void ConvertWorldToLocal(UMath::Vector3& v, bool isPoint) const override;
    float GetOrientToGround() const override;
    u32 GetFlags() const { return mState->mFlags; }
    u8 GetModelState() const { return mState->mModelState; }
    float GetAttachmentStrength() const { return mAttachmentStrength; }

    void SetPosition(const UMath::Vector3& position) override { mState->mPosition = position; }
    void SetLinearVelocity(const UMath::Vector3& v) override { mState->mLinearVelocity = v; }
    void SetAngularVelocity(const UMath::Vector3& w) override { mState->mAngularVelocity = w; }
    void SetInertiaTensor(const UMath::Vector3& inertia) override { mState->mInertia = inertia; }
    void SetForce(const UMath::Vector3& force) override { mState->mForce = force; }
    void SetTorque(const UMath::Vector3& torque) override { mState->mTorque = torque; }
    void SetRadius(float radius) override { mState->mRadius = radius; }
    void SetCenterOfGravity(const UMath::Vector3& cg) override { mCOG = cg; }
    void ModifyXPos(float d) override { mState->mPosition.x += d; }
    void ModifyYPos(float d) override { mState->mPosition.y += d; }
    void ModifyZPos(float d) override { mState->mPosition.z += d; }
    // Ignored unless mass is positive and differs; scales the inertia with it.
    void SetMass(float mass) override;
    void SetOrientation(const UMath::Vector4& q) override;
    void SetOrientation(const UMath::Matrix4& m) override;
    void SetRotation(const UMath::Matrix4& m) override;

    // Forces: ignored for a body that is not modelled; otherwise they wake
    // and disturb it.
    void Resolve(const UMath::Vector3& force, const UMath::Vector3& torque) override;
    void ResolveForce(const UMath::Vector3& force) override;
    void ResolveTorque(const UMath::Vector3& torque) override;
    void ResolveForce(const UMath::Vector3& force, const UMath::Vector3& point) override;
    void ResolveTorque(const UMath::Vector3& force, const UMath::Vector3& point) override;
    void Accelerate(const UMath::Vector3& acceleration, float dt) override;
    void Damp(float f) override;
    void PlaceObject(const UMath::Matrix4& orientation, const UMath::Vector3& position) override;

    // Modes and switches.
    bool IsIntegrating() const override { return (mState->mFlags & kIntegrationDisabled) == 0; }
    void DisableIntegration() override;
    void EnableIntegration() override;
    bool IsActive() const override { return (mState->mFlags & kInactive) == 0; }
    void SetActive(bool active) override;
    bool IsModeling() const override { return mState->mModelState != kNotModelled; }
    void DisableModeling() override { mState->mModelState = kNotModelled; }
    void EnableModeling() override;
    bool IsSleeping() const override { return mState->mModelState == kAsleep; }
    bool IsTriggering() const override { return (mState->mFlags & kTriggeringDisabled) == 0; }
    void DisableTriggering() override { mState->mFlags |= kTriggeringDisabled; }
    void EnableTriggering() override { mState->mFlags &= ~u32(kTriggeringDisabled); }
    void SetAnimating(bool animating) override { SetFlag(kAnimating, animating); }
    void SetAnchored(bool anchored) override { SetFlag(kAnchored, anchored); }
    bool IsAnchored() const override { return (mState->mFlags & kAnchored) != 0; }
    void AttachedToWorld(bool attached, float strength) override;
    bool IsAttachedToWorld() const override { return (mState->mFlags & kAttachedToWorld) != 0; }
    bool IsImmobile() const override;
    // An attached body breaks free: its owner's sequencer hears of it.
    void Detach();
    void SetWorldCollisionMask(u32 mask) override;
    bool HasHadCollision() const override {
        return (mState->mFlags & (kWorldCollision | kObjectCollision | kGroundCollision)) != 0;
    }
    bool HasHadWorldCollision() const override { return (mState->mFlags & kWorldCollision) != 0; }
    bool HasHadObjectCollision() const override { return (mState->mFlags & kObjectCollision) != 0; }
    bool HasHadGroundCollision() const override { return (mState->mFlags & kGroundCollision) != 0; }
    bool IsInGroundContact() const override { return mState->mContacts != 0; }
    unsigned GetNumContactPoints() const override { return mState->mContacts; }
    void SetNumContactPoints(unsigned n) { mState->mContacts = u8(n > 16 ? 16 : n); }
    bool IsTumbling() const override { return false; }

    virtual bool DoPenetration(const RigidBody& other) const;
    virtual bool ShouldSleep() const;
    virtual float ResolveWorldCollision(const UMath::Vector3& normal, const UMath::Vector3& point,
                                        Sim::Collision::Info* record, UCrc32 bodySurface, UCrc32 worldSurface,
                                        const UMath::Vector3& push);
    virtual bool CanCollideWith(const RigidBody& other) const;
    virtual bool CanCollideWithWorld() const;
    virtual bool CanCollideWithGround() const;
    virtual bool CanCollideWithObjects() const;
    bool OnWCollide(const WCollisionMgr::WorldCollisionInfo& info, const UMath::Vector3& point,
                    void* primitive) override;

    // Primitives.
    bool AddCollisionPrimitive(UCrc32 name, const UMath::Vector3& halfExtents, float radius,
                               const UMath::Vector3& offset, UCrc32 surface, const UMath::Vector4& orientation,
                               u16 boundFlags) override;
    bool AddCollisionMesh(UCrc32 name, const UMath::Vector4* vertices, unsigned count, UCrc32 surface,
                          u16 boundFlags, bool shareVertices) override;
    bool AddCollisionBox(const UMath::Vector3& halfExtents, const UMath::Vector3& offset, UCrc32 surface,
                         const UMath::Vector4& orientation, u32 flags, UCrc32 name);
    bool AddCollisionSphere(float radius, const UMath::Vector3& offset, UCrc32 surface, u32 flags, UCrc32 name);
    void EnableCollisionGeometries(UCrc32 name, bool enable) override;
    // False, leaving the centre of gravity at zero, when no object primitive weighs.
    bool DistributeMass() override;
    unsigned EnumPrimitiveHandles(bool (*callback)(HCOLPRIM, void*), void* userData) const override;
    bool GetPrimitive(HCOLPRIM handle, UMath::Matrix4* orientation, UCrc32* name, UMath::Vector3* halfExtents,
                      Sim::Collision::Shape* shape) const override;
    void BeginModifyPrimitives() override { mState->mFlags |= kModifyingPrimitives; }
    bool ModifyPrimitive(HCOLPRIM handle, const UMath::Matrix4* orientation,
                         const UMath::Vector3* halfExtents) override;
    void EndModifyPrimitives() override;
    const PrimList& GetPrimitives() const { return mPrimitives; }
    const MeshList& GetMeshes() const { return mMeshes; }

    // Pairs and the world.
    static void OnObjectOverlap(RigidBody& a, RigidBody& b, float dt);
    static bool ResolveObjectCollision(RigidBody& a, RigidBody& b, const Dynamics::Collision::Geometry& geometryA,
                                       const Dynamics::Collision::Geometry& geometryB, const Primitive& primitiveA,
                                       const Primitive& primitiveB, const UMath::Vector3& normal,
                                       UMath::Vector3& point, float depth, bool pointOnA);
    // Pushes a and b apart by depth along normal (towards a); false when
    // depth is too small or both are immobile.
    static bool Separate(RigidBody& a, bool immobileA, RigidBody& b, bool immobileB, const UMath::Vector3& normal,
                         UMath::Vector3& point, float depth, bool pointOnA);
    const SAP::Grid<RigidBody>* GetGridEntry() const { return mGridNode; }

    static unsigned mCount;                // bodies that exist
    static IRigidBody* mMaps[kMaxBodies];  // by slot; null for a free one
    static unsigned mCountAwake;           // of the last step
    static unsigned mCountIntegrating;

protected:
    RigidBody(const BehaviorParams& params, const RBComplexParams& record, State* state);
    // For the makers of derived bodies: a pool state and the record when the
    // parameters can make a body (as Construct checks them), else null. A
    // state not handed to a constructor goes back through AbandonConstruct.
    static State* BeginConstruct(const BehaviorParams& params, const RBComplexParams*& record);
    static void AbandonConstruct(State* state);

    virtual void DoIntegration(float dt);
    virtual void OnBeginFrame(float dt);
    virtual void OnEndFrame(float dt);
    virtual void ModifyCollision(const RigidBody& other, const Dynamics::Collision::Plane& plane,
                                 Dynamics::Collision::Moment& moment);
    virtual void ModifyCollision(const SimSurface& surface, const Dynamics::Collision::Plane& plane,
                                 Dynamics::Collision::Moment& moment);
    virtual void ModifyGroundCollision(const SimSurface&, unsigned, const Dynamics::Collision::Plane&,
                                       Dynamics::Collision::Moment&) {}
    virtual void ModifyGroundPostCollision(const SimSurface&, unsigned, const Dynamics::Collision::Plane&,
                                           Dynamics::Collision::Moment&) {}
    void DoDrag();
    void UpdateCollider();
    void DoWorldCollisions(float dt);
    void DoObbCollision(float dt);
    void DoBarrierCollision(float dt);
    void DoInstanceCollision(float dt);
    void DoInstanceCollision2d(float dt);
    void DoInstanceCollision3d(float dt);
    bool ResolveWorldOBBCollision(const UMath::Vector3& normal, const UMath::Vector3& point,
                                  Sim::Collision::Info& record, const Dynamics::Collision::Geometry& object,
                                  const UMath::Vector3& objectVelocity, UCrc32 objectSurface, UCrc32 primitiveSurface);
    void ResolveGroundCollision(const CollisionPacket* packets, unsigned count);
    static CollisionPacket CentreOfPressure(const CollisionPacket* packets, unsigned count);
    bool ReactWithGround(const CollisionPacket& packet, unsigned count);
    // Whether a ground contact of several probes is met at its centre of
    // pressure (else at its deepest probe that approaches).
    virtual bool MeetsGroundAtCentreOfPressure() const { return true; }
    void UpdateGrid(unsigned& countX, unsigned& countZ);

private:
    void SetFlag(u32 flag, bool on) {
        if (on) mState->mFlags |= flag;
        else mState->mFlags &= ~flag;
    }
    void Wake() { mState->mModelState = kAwake; }
    bool ApplyForces(); // the common start of the Resolve operations
    void RebuildInverseInertia();
    void CreateGeometries();
    void FreeGeometries();
    void RefreshWorldPosition();
    void MoveBy(const UMath::Vector3& delta);
    // The restitution of a contact along normal: the normal in body axes
    // scaled by the per-axis restitution, as a length.
    float Restitution(const UMath::Vector3& normal, const UMath::Vector3& perAxis) const;
    void FillRecord(Sim::Collision::Info& record, const UMath::Vector3& point, const UMath::Vector3& normal,
                    const Dynamics::Collision::Moment& moment, const UMath::Vector3& velocityBefore) const;

    State* mState;                                 // from the pool; released by the destructor
    Attrib::Gen::rigidbodyspecs mSpecs;
    UMath::Matrix4 mInvWorldTensor;                // world inverse inertia
    UMath::Vector4 mGroundPlane{0.0f, 1.0f, 0.0f, 0.0f};
    UMath::Vector3 mDimension;                     // half extents, each at least 0.001
    WCollider* mCollider = nullptr;                // shared; one reference held
    UMath::Vector3 mCOG;                           // body coordinates
    const CollisionGeometry::Bounds* mBounds;      // may be null; not owned
    SAP::Grid<RigidBody>* mGridNode = nullptr;     // the entry of this body's slot, or null
    u32 mWorldCollisionMask;
    u32 mSimableType;
    float mAttachmentStrength = 0.0f;
    // Whether the body rested on a body that held under it, in this step and
    // in the last one: it holds in turn under a body lying on it.
    bool mRestsOnSupport = false, mRestedOnSupport = false;
    PrimList mPrimitives;
    MeshList mMeshes;
};
