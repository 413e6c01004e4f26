// The simple rigid bodies (props and fragments): position, orientation,
// velocities, radius and mass, at most 96. They integrate with optional
// damping and only record which bodies they overlap, in a collision map the
// owner reads; they never react to a contact themselves.
#pragma once
#include "physics/behavior.h"
#include "physics/rigid_body_params.h"
#include "sim/iface/rigid_body.h"
#include "sim/sim/sim_collision.h"

#include <cstddef>

class ISimpleBody : public UCOM::IUnknown, public UTL::Listable<ISimpleBody, 96> {
public:
    static const char* _IIDName() { return "ISimpleBody"; }
    explicit ISimpleBody(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~ISimpleBody() override {}

    virtual void ModifyFlags(u16 clear, u16 set) = 0; // clears, then sets
    virtual bool CanCollideWithSRB() const = 0;
    virtual bool CanCollideWithRB() const = 0;
    virtual bool CanHitTrigger() const = 0;
    virtual const SimCollisionMap* GetCollisionMap() const = 0;
    virtual SimCollisionMap* GetCollisionMap() = 0;
};

class SimpleRigidBody : public Behavior, public IRigidBody, public ISimpleBody {
public:
    static constexpr unsigned kMaxBodies = 96;

    enum Flags : u16 {
        kNoSRBCollisions = 0x0001,
        kNoRBCollisions = 0x0002,
        kDamping = 0x0004,
        kLinearMotion = 0x0008,
        kRBBox = 0x0040,     // against complex bodies as a box of half extent radius
        kSRBBox = 0x0080,    // against simple bodies as a box (both must have it)
        kHitsTriggers = 0x0100,
        kRotation = 0x0200,
        kNoSameType = 0x4000, // none with simple bodies whose owners share the simable type
        kRBSphere = 0x8000,
    };

    struct Volatile {
        UMath::Vector4 mOrientation;
        UMath::Vector3 mPosition;      // the centre
        u8 mIntegrating;               // 1 when the body integrates
        u8 mSlot;                      // 0..95
        u16 mFlags;
        UMath::Vector3 mLinearVelocity;
        float mRadius;                 // metres
        UMath::Vector3 mAngularVelocity;
        float mMass;                   // kg
    };

    // Null when the record is not an RBSimpleParams, its mass is not positive,
    // the owner is missing, or all 96 bodies exist.
    static Behavior* Construct(const BehaviorParams& params);
    static void Update(float dt);
    // Null past the table or for a free entry.
    static IRigidBody* Get(unsigned index) { return index < kMaxBodies ? mMaps[index] : nullptr; }
    static int AssignSlot(); // -1 when all are taken

    ~SimpleRigidBody() override;
    // A fragment has no start state to go back to.
    void Reset() override {}
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* p, std::size_t size);

    // IRigidBody.
    ISimable* GetOwner() const override { return Behavior::GetOwner(); }
    bool IsSimple() const override { return true; }
    unsigned GetIndex() const override { return mState->mSlot; }
    u32 GetSimableType() const override;
    float GetRadius() const override { return mState->mRadius; }
    float GetMass() const override { return mState->mMass; }
    float GetOOMass() const override { return 1.0f / mState->mMass; }
    const UMath::Vector3& GetPosition() const override { return mState->mPosition; }
    const UMath::Vector3& GetLinearVelocity() const override { return mState->mLinearVelocity; }
    const UMath::Vector3& GetAngularVelocity() const override { return mState->mAngularVelocity; }
    float GetRired() const override;
    float GetRiredXZ() const override;
    void GetForwardVector(UMath::Vector3& out) const override;
    void GetRightVector(UMath::Vector3& out) const override;
    void GetUpVector(UMath::Vector3& out) const override;
    void GetMatrix4(UMath::Matrix4& out) const override;
    const UMath::Vector4& GetOrientation() const override { return mState->mOrientation; }
    void GetDimension(UMath::Vector3& out) const override { out = GetDimension(); }
    const UMath::Vector3& GetDimension() const override;
    u32 GetTriggerFlags() const override;
    WCollider* GetWCollider() const override { return nullptr; }
    void GetPointVelocity(const UMath::Vector3& point, UMath::Vector3& out) const override;
    void SetPosition(const UMath::Vector3& position) override { mState->mPosition = position; }
    void SetLinearVelocity(const UMath::Vector3& v) override { mState->mLinearVelocity = v; }
    void SetAngularVelocity(const UMath::Vector3& w) override { mState->mAngularVelocity = w; }
    void SetRadius(float radius) override { mState->mRadius = radius; }
    void SetMass(float mass) override { mState->mMass = mass; }
    void SetOrientation(const UMath::Vector4& q) override { mState->mOrientation = q; }
    void SetOrientation(const UMath::Matrix4& m) override;
    void ModifyXPos(float d) override { mState->mPosition.x += d; }
    void ModifyYPos(float d) override { mState->mPosition.y += d; }
    void ModifyZPos(float d) override { mState->mPosition.z += d; }
    bool IsIntegrating() const override { return mState->mIntegrating != 0; }
    void DisableIntegration() override { mState->mIntegrating = 0; }
    void EnableIntegration() override { mState->mIntegrating = 1; }
    bool IsActive() const override { return true; }
    void SetActive(bool) override {}
    void Resolve(const UMath::Vector3& force, const UMath::Vector3&) override { ResolveForce(force); }
    void ResolveForce(const UMath::Vector3& force) override;
    void ResolveTorque(const UMath::Vector3&) override {}
    void ResolveTorque(const UMath::Vector3&, const UMath::Vector3&) override {}
    void ResolveForce(const UMath::Vector3& force, const UMath::Vector3&) override { ResolveForce(force); }
    void PlaceObject(const UMath::Matrix4& orientation, const UMath::Vector3& position) override;
    void Accelerate(const UMath::Vector3& acceleration, float dt) override;
    void ConvertLocalToWorld(UMath::Vector3& v, bool isPoint) const override;
    void ConvertWorldToLocal(UMath::Vector3& v, bool isPoint) const override;
    bool IsTumbling() const override { return false; }
    bool HasHadCollision() const { return false; }
    virtual void OnDebugDraw() {}

    // ISimpleBody.
    void ModifyFlags(u16 clear, u16 set) override { mState->mFlags = u16((mState->mFlags & ~clear) | set); }
    bool CanCollideWithSRB() const override { return (mState->mFlags & kNoSRBCollisions) == 0; }
    bool CanCollideWithRB() const override { return (mState->mFlags & kNoRBCollisions) == 0; }
    bool CanHitTrigger() const override { return (mState->mFlags & kHitsTriggers) != 0; }
    const SimCollisionMap* GetCollisionMap() const override { return &mCollisionMap[mState->mSlot]; }
    SimCollisionMap* GetCollisionMap() override { return &mCollisionMap[mState->mSlot]; }

    u16 GetFlags() const { return mState->mFlags; }

    static unsigned mCount;
    static IRigidBody* mMaps[kMaxBodies];
    static SimCollisionMap mCollisionMap[kMaxBodies];

private:
    SimpleRigidBody(const BehaviorParams& params, const RBSimpleParams& record, Volatile* state);

    void DoIntegration(float dt);
    void DoRBCollisions(float dt);
    static void DoSRBCollisions(SimpleRigidBody& a, SimpleRigidBody& b);

    Volatile* mState; // from the pool; released by the destructor
    mutable UMath::Vector3 mDimension{};
};
