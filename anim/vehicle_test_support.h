// Test support of the cinematics and the activities above them: a car that
// offers what the activities ask of one (vehicle, simulated object, body,
// model, attachment), recording what they switch.
#pragma once
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/sim/attachable.h"
#include "sim/sim/sim_object.h"

namespace AnimTest {

// A car as the activities see one.
class FakeCar : public Sim::Object, public ISimable, public IVehicle, public IRBVehicle, public IRenderable, public IAttachable {
public:
    // The car passes itself to every base as the owning object. mAttachments is built after those
    // bases, so the IAttachable it receives already exists.
    explicit FakeCar(bool playerCar = false)
        : Sim::Object(8), ISimable(this), IVehicle(this), IRBVehicle(this), IRenderable(this), IAttachable(this),
          mAttachments(new Sim::Attachments(static_cast<IAttachable*>(this))) {
        IVehicle::AddToList(VEHICLE_ALL);
        if (playerCar) IVehicle::AddToList(VEHICLE_PLAYERS);
    }
    // Runs while the interface bases are still alive, so the attachments can still reach the car
    // as they go. The car then leaves the vehicle lists it joined in the constructor, so that no
    // list keeps a pointer to it.
    ~FakeCar() override {
        delete mAttachments;
        IVehicle::UnList();
    }
    // ISimable
    const UMath::Vector3& GetPosition() const override { return mPosition; }
    // There is no body behind the car: code under test that asks for one has to take its null
    // path.
    IRigidBody* GetRigidBody() override { return nullptr; }
    void GetLinearVelocity(UMath::Vector3& v) const override { v = mVelocity; }
    void GetAngularVelocity(UMath::Vector3& v) const override { v = UMath::Vector3{0, 0, 0}; }
    bool IsRigidBodySimple() const override { return false; }
    // Counts the call and leaves the object alive, so a test can check how often it was killed and
    // still has to destroy it itself.
    void Kill() override { ++mKills; }
    // IVehicle
    ISimable* GetSimable() const override { return const_cast<FakeCar*>(this); }
    void SetAnimating(bool a) override { mAnimating = a; }
    bool IsAnimating() const override { return mAnimating; }
    bool IsStaging() const override { return false; }
    bool IsLoading() const override { return false; }
    bool IsDestroyed() const override { return false; }
    void CommitBehaviorOverrides() override {}
    void SetRired(float) override {}
    // Comes from mSpeed and is not derived from mVelocity; a test that needs the two to agree sets
    // both.
    float GetSpeedometer() const override { return mSpeed; }
    void GlareOn(unsigned) override {}
    int GetDriverClass() const override { return mDriverClass; }
    void SetDriverClass(int c) override { mDriverClass = c; }
    int GetDriverStyle() const override { return 0; }
    void Deactivate() override {}
    // IRBVehicle, IRenderable
    void EnableObjectCollisions(bool on) override { mObjectCollisions = on; }
    bool AreObjectCollisionsEnabled() const override { return mObjectCollisions; }
    void SetTargetPosition(const UMath::Vector3&) override {}
    void SetCollisionMass(float) override {}
    void SetCollisionCOG(const UMath::Vector3&) override {}
    void SetInvulnerability(eInvulnerablitiy, float) override {}
    // SetInvulnerability drops its arguments, so this answer is the same after any call to it.
    eInvulnerablitiy GetInvulnerability() const override { return INVULNERABLE_NONE; }
    void SetReactions(int, const Attrib::Collection*) override {}
    const Attrib::Collection* GetReactions(int) const override { return nullptr; }
    bool IsRenderable() const override { return true; }
    // One way: no method here clears mHidden, and IsRenderable stays true after it.
    void HideModel() override { mHidden = true; }
    // IAttachable
    bool Attach(UCOM::IUnknown* o) override { return mAttachments->Attach(o); }
    bool Detach(UCOM::IUnknown* o) override { return mAttachments->Detach(o); }
    bool IsAttached(const UCOM::IUnknown* o) const override { return mAttachments->IsAttached(o); }
    void OnAttached(IAttachable*) override {}
    void OnDetached(IAttachable*) override {}
    // The list belongs to the car and dies with it; callers must not keep the pointer longer.
    const IAttachable::List* GetAttachments() const override { return mAttachments; }

    UMath::Vector3 mPosition{0, 0, 0};
    UMath::Vector3 mVelocity{0, 0, 0};
    float mSpeed = 0.0f; // m/s
    bool mAnimating = false;
    // Starts on, so a test can see an activity switch collisions off and then back on.
    bool mObjectCollisions = true;
    bool mHidden = false;
    int mDriverClass = 0;
    int mKills = 0;
    // Owned: made in the constructor, deleted in the destructor. The attach, detach and query
    // calls above all go through it.
    Sim::Attachments* mAttachments;
};

} // namespace AnimTest
