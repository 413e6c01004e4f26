// PVehicle: a car in the simulation, a physics object that offers IVehicle
// and loads one behaviour per mechanic, the class of each chosen by its
// driver class, vehicle class and attributes. Cars are made through the
// simulation-object factory under "PVehicle" from a VehicleParams record,
// and make room for themselves within six cars and the car loader's pool.
#pragma once
#include "foundation/base/list.h"
#include "physics/performance/performance_info.h"
#include "physics/physics_object.h"
#include "physics/vehicle/pvehicle_rules.h"
#include "physics/vehicle/vehicle_format.h"
#include "sim/events/event_sequencer.h"
#include "sim/iface/vehicle.h"
#include "sim/iface/vehicle_ai.h"

#include <map>

class IVehicleCache;
class RideInfo;
class AttachmentSystemBase;
namespace Physics::Info {
struct PerformanceMatching;
}
namespace CollisionGeometry {
struct Bounds;
}

struct VehicleParams {
    static constexpr u32 kType = stringhash32("VehicleParams");

    VehicleParams(int driverClass, const Attrib::Gen::pvehicle& attributes, const UMath::Vector3& direction,
                  const UMath::Vector3& position, const RideInfo* ride, IVehicleCache* cache,
                  const Physics::Info::PerformanceMatching* match, u32 flags)
        : mHeader{kType, this}, mDriverClass(driverClass), mAttributes(attributes), mDirection(direction),
          mPosition(position), mRide(ride), mCache(cache), mMatch(match), mFlags(flags) {}

    Sim::Param mHeader;
    int mDriverClass;
    Attrib::Gen::pvehicle mAttributes;
    const UMath::Vector3& mDirection;
    const UMath::Vector3& mPosition;
    const RideInfo* mRide;
    IVehicleCache* mCache;
    const Physics::Info::PerformanceMatching* mMatch;
    u32 mFlags;
};

// What the car loader knows about car types; installed by the loader at
// start-up (physics/ sits below it). Without them no managed car is valid.
struct VehicleResourceOps {
    int (*mCarType)(u32 collectionKey) = nullptr; // the pvehicle collection's car type, -1 when none
    u32 (*mCost)(int type, bool player, bool split, bool lowRes) = nullptr;
    u32 (*mPool)(bool skinned) = nullptr;
    bool (*mCanShare)(int type) = nullptr;
    bool (*mValidType)(int type) = nullptr;
};

class IExplosion;

// The car code's packed customisation (the car code sits above physics): what
// a car is built from and keeps for its drawing. The car code fills the table
// at start-up; without it no preset is looked up and no car keeps one.
struct VehicleCustomizationCalls {
    // A record copied from `from`, at its defaults when from is null.
    VehicleCustomizations* (*mCreate)(const VehicleCustomizations* from) = nullptr;
    void (*mRelease)(VehicleCustomizations* c) = nullptr;
    // Resets c to defaults and reads the preset ride of that key into it;
    // false (c at its defaults) when no such preset exists.
    bool (*mReadPreset)(u32 presetKey, VehicleCustomizations& c) = nullptr;
    // Resets c to defaults and packs the ride into it.
    void (*mReadRide)(const RideInfo& ride, VehicleCustomizations& c) = nullptr;
    // Rebuilds a scratch ride from c and writes it into the attributes (a
    // private copy); false when it cannot.
    bool (*mWrite)(const VehicleCustomizations& c, Attrib::Gen::pvehicle& attributes) = nullptr;
    int (*mBlueprintType)(const VehicleCustomizations& c) = nullptr;
};
// Constant-initialised, so the car code may fill it from a static constructor.
extern constinit VehicleCustomizationCalls gVehicleCustomizationCalls;

class PVehicle : public PhysicsObject, public IVehicle, public EventSequencer::IContext, public bTNode<PVehicle> {
public:
    using Resource = VehicleResource;

    static constexpr u32 kFactoryKey = stringhash32("PVehicle");

    static ISimable* Construct(Sim::Param params);

    PVehicle(int driverClass, const Attrib::Gen::pvehicle& attributes, const UMath::Vector3& direction,
             const UMath::Vector3& position, const CollisionGeometry::Bounds* bounds, const Resource& resource,
             const char* cacheName, bool unmanaged, const VehicleCustomizations* customizations = nullptr);
    ~PVehicle() override;

    // Every car alive, in creation order.
    static bTList<PVehicle>& Instances();

    static void SetResourceOps(const VehicleResourceOps* ops);
    // The vault collection a car's attributes stem from: their own, or for a
    // run-time copy (a written ride) the stock one it was copied from. Bounds
    // and car types are found under it.
    static u32 StockKeyOf(const Attrib::Gen::pvehicle& attributes);
    static Resource MakeResource(const Attrib::Gen::pvehicle& attributes, bool spooled, bool player, bool lowRes);
    static bool CanInstancesShareResourceCost(int carType);
    static unsigned CountResources();
    static void CleanResources();
    static bool MakeRoom(IVehicleCache* cache, const Resource* resources, unsigned count);

    // The development start's SkipFE setting (main's); its aid levels apply
    // to the player's car while it is on. Null: off.
    static inline const int* sSkipFE = nullptr;
    // Read when an AUDIO behaviour would be chosen; the sound start-up clears it.
    static inline bool sSoundEnabled = true;
    // Tells the cameras to cut rather than sweep to a car placed anew (the
    // message system sits above physics); skipped when empty.
    static inline void (*sJumpCut)(u32 worldId) = nullptr;
    // Writes a car as built into its attributes (a private copy); false when
    // it cannot. The car loader's (it sits above physics); without it a spawn
    // record carrying a ride makes no car.
    static inline bool (*sWriteRide)(const RideInfo& ride, Attrib::Gen::pvehicle& attributes) = nullptr;

    UCrc32 LookupBehaviorSignature(const UCrc32& mechanic) const;
    void LoadBehaviors(const UMath::Vector3& position, const UMath::Matrix4& orientation);
    void ReloadBehaviors();
    void UpdateListing();

    const Attrib::Gen::pvehicle& GetVehicleAttributes() const { return mAttributes; }
    const Resource& GetResource() const { return mResource; }
    bool IsUnmanaged() const { return mUnmanaged; }
    const CollisionGeometry::Bounds* GetCollisionBounds() const { return mBounds; }
    HSIMTASK GetEffectsTask() const { return mEffectsTask; }
    HSIMTASK GetAttachmentTask() const { return mAttachmentTask; }
    float GetEffectsTaskRate() const { return PVehicleRules::EffectsTaskRate(mDriverClass); }
    u32 GetRigidBodyFlags() const { return mRigidBodyFlags; }

    // PhysicsObject.
    // The model its draw behaviour offers; null without one.
    IModel* GetModel() override;
    const IModel* GetModel() const override;
    void Kill() override;
    void OnBehaviorChange(const UCrc32& mechanic) override;
    bool OnTask(HSIMTASK task, float dT) override;
    // The sequencer the attributes' "EventSequencer" names; null without one.
    EventSequencer::Engine* GetEventSequencer() override { return mSequencer; }
    // The car's own bookkeeping before its behaviours run: speeds, off-world
    // test, speedometer, wheels down and air time, the launch window.
    void OnTaskSimulate(float dT) override;
    // The effects task: head, brake and reverse lights.
    void OnTaskFX(float dT);
    // Loads the dynometer rig while Tweak_RunDyno is on, and releases it.
    void DoDebug(float dT);
    void UpdateLocalVelocities();
    void CheckOffWorld();
    void DoStaging(float dT);
    void OnBeginMode(int mode);
    void OnEndMode(int mode);
    void SetCameraAvoidable(bool on);
    // The push of an explosion reaching the car at point (world axes); false
    // when it does not push cars.
    bool OnExplosion(const UMath::Vector3& normal, const UMath::Vector3& point, float dT, IExplosion* explosion);
    // Every behaviour's reset, and no wheels down, no air time, no brake-light wait.
    void Reset() override;

    // A rated launch keeps its rating for a while after the start.
    struct LaunchState {
        float mTime = 0.0f;   // s left
        float mRating = 0.0f; // 0.5..1, 0 none
        void Tick(float dT) {
            mTime -= dT;
            if (mTime <= 0.0f) mTime = mRating = 0.0f;
        }
        void Clear() { mTime = mRating = 0.0f; }
    };
    static constexpr int kDriverAidCount = 9;
    static constexpr float kLaunchWindow = 4.5f; // s
    // The driver-assist collection a difficulty and driver style choose; 0 none.
    static u32 DriverAssistKey(int difficulty, int style);
    const LaunchState& GetLaunchState() const { return mLaunch; }
    float GetAirTime() const { return mAirTime; }
    int GetWheelsOnGround() const { return mWheelsOnGround; }

    // IVehicle.
    ISimable* GetSimable() const override { return const_cast<PVehicle*>(this); }
    const UMath::Vector3& GetPosition() const override { return PhysicsObject::GetPosition(); }
    void SetBehaviorOverride(UCrc32 mechanic, UCrc32 signature) override;
    void RemoveBehaviorOverride(UCrc32 mechanic) override;
    void CommitBehaviorOverrides() override;
    bool IsStaging() const override { return mStaging; }
    void SetStaging(bool staging) override;
    void SetDragStaging(bool staging) override;
    bool IsDragStaging() const override { return mDragStaging; }
    void SetUseDragStagingCamera(bool on) override { mDragStagingCamera = on; }
    bool ShouldUseDragStagingCamera() const override { return mDragStagingCamera; }
    void Launch() override;
    float GetPerfectLaunch() const override { return !mStaging && mLaunch.mTime > 0.0f ? mLaunch.mRating : 0.0f; }
    void SetDriverStyle(int style) override;
    int GetDriverStyle() const override { return mDriverStyle; }
    float GetOffscreenTime() const override { return mOffscreenTime; }
    float GetOnScreenTime() const override { return mOnscreenTime; }
    void ForceStopOn(char mask) override;
    void ForceStopOff(char mask) override;
    char GetForceStop() override { return char(mForceStop); }
    void SetVelocity(float speed, float elevation, float heading) override;
    float GetAbsoluteRired() const override { return mAbsoluteSpeed; }
    float GetSlipAngle() const override { return mSlipAngle; }
    const UMath::Vector3& GetLocalVelocity() const override { return mLocalVelocity; }
    void ComputeHeading(UMath::Vector3* out) override;
    bool IsDriverAidOn(int type) const override;
    void SetDriverAidLevel(int type, int level, bool keep) override;
    int GetDriverAidLevel(int type) const override;
    int GetDriverAidMaxLevel(int type) const override;
    void RestoreDriverAidLevels_All() override;
    void RestoreDriverAidLevel(int type) override;
    void RestoreDriverAidLevels_FromDatabase();
    // The skip-fe start's aid levels for the player's car (-1 keeps the car's own).
    void ApplySkipFEDriverAids();
    void SetPhysicsMode(int mode) override;
    int GetPhysicsMode() const override { return mPhysicsMode; }
    int GetModelType() const override { return mResource.mType; }
    bool IsSpooled() const override { return (mResource.mFlags & Resource::kSpooled) != 0; }
    bool IsLowRez() const override { return (mResource.mFlags & Resource::kLowRes) != 0; }
    const UCrc32& GetVehicleClass() const override { return mVehicleClass; }

    u32 GetVehicleKey() const override { return mAttributes.GetCollection(); }
    u32 GetStockVehicleKey() const override { return StockKeyOf(mAttributes); }
    void SetDriverClass(int driverClass) override;
    int GetDriverClass() const override { return mDriverClass; }
    // The car's own copy of what it was built from; null when it was built from nothing.
    const VehicleCustomizations* GetCustomizations() const override { return mCustomizations; }
    // A copy of customizations (null: none) in place of the car's own; the car
    // is no longer spooled, is rated anew for the new blueprint and loads its
    // behaviours afresh where it stands.
    void SetCustomizations(const VehicleCustomizations* customizations) override;
    // The car's performance figures and levels, rated for its customisations'
    // blueprint (grip without customisations) from its attributes.
    void ComputePerformance();
    bool GetPerformance(Physics::Info::CorrectedPerformance& out) const override;
    bool IsLoading() const override { return false; }
    // True when the car now stands on the ground: on its four wheels' road
    // faces with a chassis, on the ground height under it without one. Where
    // no ground is found the car stays at position, facing direction.
    bool SetVehicleOnGround(const UMath::Vector3& position, const UMath::Vector3& direction, bool reset) override;
    bool IsOffWorld() const override { return mOffWorld; }
    bool IsDestroyed() const override { return false; }
    void Activate() override {
        if (mPhysicsMode == 0) SetPhysicsMode(1);
    }
    void Deactivate() override { SetPhysicsMode(0); }
    bool IsActive() const override { return mPhysicsMode != 0; }
    IVehicleAI* GetAIVehiclePtr() const override { return Face<IVehicleAI>(); }
    float GetSpeedometer() const override { return mSpeedometer; }
    float GetRired() const override { return mSpeed; }
    // The body's velocity along its forward axis, matched by the chassis and any trailer.
    void SetRired(float speed) override;
    bool IsGlareOn(unsigned id) override { return (mGlare & id) != 0; }
    void GlareOn(unsigned id) override { mGlare |= id; }
    void GlareOff(unsigned id) override { mGlare &= ~id; }
    bool IsAnimating() const override { return mAnimating; }
    void SetAnimating(bool animating) override;
    const char* GetCacheName() const override { return mCacheName != nullptr ? mCacheName : ""; }
    // The car's words for the events its sequencer fires: position and
    // forward (w 0), velocities (w 1), simable handle and world id; false once
    // released. Also the sequencer context's.
    bool GetDynamicData(const EventSequencer::System* system, EventSys::DynamicData* data) override;

    // EventSequencer::IContext.
    UCOM::IUnknown* GetContextOwner() override { return static_cast<IVehicle*>(this); }
    bool GetContextDebugName(char*, unsigned long) override { return false; }

private:
    // The car's interface I (its own or a behaviour's), or null.
    template <class I>
    I* Face() const {
        return UCOM::QueryInterface<I>(static_cast<const ISimable*>(this));
    }

    Attrib::Gen::pvehicle mAttributes;
    HSIMTASK mEffectsTask = nullptr;
    HSIMTASK mAttachmentTask = nullptr;
    AttachmentSystemBase* mAttachments = nullptr; // the car's damage attachments; owned, null for class 8 and unmanaged cars
    EventSequencer::Engine* mSequencer = nullptr; // owned (released, never deleted)
    UCrc32 mVehicleClass;
    float mSpeed = 0.0f;
    float mSpeedometer = 0.0f;
    float mAbsoluteSpeed = 0.0f;
    float mSlipAngle = 0.0f; // turns
    UMath::Vector3 mLocalVelocity{0.0f, 0.0f, 0.0f};
    float mOffscreenTime = 0.0f;
    float mOnscreenTime = 0.0f;
    float mAirTime = 0.0f;
    int mWheelsOnGround = 0;
    LaunchState mLaunch;
    float mBrakeLightTimer = 0.0f;
    u8 mForceStop = 0;
    bool mDragStaging = false;
    bool mDragStagingCamera = false;
    bool mDriverStyleSet = false;
    s8 mDriverAidLevels[kDriverAidCount] = {};
    // The input's aid settings last seen; the difficulty's -1 restores the
    // aids on the first task run.
    int mInputDifficulty = -1;
    int mInputTractionControl = 0;
    int mInputAntiLock = 0;
    int mInputStability = 0;
    // Aid types set and remembered before the first task run (an AI racer's
    // race aids are set while its behaviours load, before the car has run):
    // that run's restore from the database leaves them as they were set, one
    // bit a type. Later restores, on a change of the input's settings, set all.
    u16 mAidsSetEarly = 0;
    bool mAidsRestored = false; // the first task run has looked at the input's settings
    int mDriverClass;
    VehicleCustomizations* mCustomizations = nullptr; // owned, through gVehicleCustomizationCalls
    Physics::Info::CorrectedPerformance mPerformance;
    bool mPerformanceValid = false;
    int mDriverStyle = 0;
    unsigned mGlare = 0;
    bool mDynoOn = false; // the dynometer rig is loaded
    int mPhysicsMode = 1;
    bool mAnimating = false;
    bool mStaging = false;
    bool mOffWorld = false;
    std::map<u32, UCrc32> mOverrides;
    bool mOverridesChanged = false;
    const CollisionGeometry::Bounds* mBounds;
    Resource mResource;
    const char* mCacheName;
    bool mUnmanaged;
    u32 mRigidBodyFlags = 0;
    bool mKilled = false; // released, waiting for the collector
};
