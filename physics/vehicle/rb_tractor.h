// The body of a tractor unit: it makes its own trailer as a second car, joins
// the two at the bounds node "5THWHEEL" of each, hands its brakes on to the
// trailer, sets the trailer down behind itself when placed, and lets the
// trailer go when either tips over or loses the ground for too long.
#pragma once
#include "physics/vehicle/rb_vehicle.h"
#include "sim/iface/articulated_vehicle.h"
#include "sim/iface/vehicle_cache.h"

class IInput;

class RBTractor : public RBVehicle, public IArticulatedVehicle, public IVehicleCache {
public:
    static Behavior* Construct(const BehaviorParams& params);
    ~RBTractor() override;

    static constexpr UCrc32 kHitchNode{"5THWHEEL"};
    static constexpr float kTipLimit = 0.75f;      // y of an up axis below which the hitch lets go
    static constexpr float kTwistLimit = 0.8f;     // dot product of the two up axes below which it lets go
    static constexpr float kOffGroundLimit = 2.0f; // s with fewer than two wheels down

    // IArticulatedVehicle.
    IVehicle* GetTrailer() const override { return mTrailer; }
    void SetHitch(bool hitched) override;
    bool Pose() override;
    bool IsHitched() const override { return mHitched; }
    // IVehicleCache: the trailer is kept while the tractor holds it.
    const char* GetCacheName() const override { return "RBTractor"; }
    int OnQueryVehicleCache(const IVehicle* vehicle, const IVehicleCache*) const override {
        return vehicle == mTrailer && vehicle != nullptr ? 0 : 1;
    }
    void OnRemovedVehicleCache(const IVehicle* vehicle) override {
        if (vehicle == mTrailer) mTrailer = nullptr;
    }

    // Takes a made trailer: the owner attaches it and the two are hitched.
    void AdoptTrailer(IVehicle* trailer);
    // The trailer checks, one tick in ten.
    void UpdateTrailer(float dt);
    float GetOffGroundTime() const { return mOffGroundTime; }
    const UMath::Vector3& GetTractorHitch() const { return mTractorHitch; }
    const UMath::Vector3& GetTrailerHitch() const { return mTrailerHitch; }

    bool OnTask(HSIMTASK task, float dt) override;
    void OnOwnerDetached(IAttachable* object) override;
    void OnBehaviorChange(const UCrc32& mechanic) override;
    void PlaceObject(const UMath::Matrix4& orientation, const UMath::Vector3& position) override;
    void ModifyCollision(const RigidBody& other, const Dynamics::Collision::Plane& plane,
                         Dynamics::Collision::Moment& moment) override;
    using RBVehicle::ModifyCollision;
    bool CanCollideWith(const RigidBody& other) const override;
    void SetInvulnerability(eInvulnerablitiy mode, float time) override;

protected:
    RBTractor(const BehaviorParams& params, const RBComplexParams& record, State* state, IVehicle* vehicle);
    friend class RBVehicle;

private:
    void CreateTrailer();
    void KillTrailer();

    IVehicle* mTrailer = nullptr;
    IInput* mInput = nullptr;
    HSIMTASK mTrailerTask = nullptr;
    bool mHitched = false;
    UMath::Vector3 mTractorHitch{0, 0, 0}; // body axes of the tractor
    UMath::Vector3 mTrailerHitch{0, 0, 0}; // body axes of the trailer
    float mOffGroundTime = 0.0f;
};
