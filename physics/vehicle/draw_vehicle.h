// The render behaviours: the DRAW mechanic of a car. The simulation never
// draws; the behaviour opens the car's render service and, each rendered
// frame, fills the empty packet the car's render connection hands it from the
// chassis, engine, damage and driver state. A packet left unserved hides the
// car. The behaviour is also the car's root model: it plays the car's named
// effects and keeps the last cause of an event on the car.
#pragma once
#include "foundation/utl/fast_vector.h"
#include "physics/behavior.h"
#include "sim/iface/triggerable_model.h"
#include "sim/iface/vehicle.h"
#include "sim/sim/car_render_packets.h"
#include "sim/sim/sim_model.h"

class IChassis;
class IDamageable;
class IDamageableVehicle;
class IEngine;
class IEngineDamage;
class INISCarControl;
class ISpikeable;
class ITransmission;
class IWheelDamage;

class DrawVehicle : public VehicleBehavior, public IRenderable, public IModel {
public:
    ~DrawVehicle() override;

    // IRenderable
    bool IsRenderable() const override { return false; }
    HMODEL GetModelHandle() const override { return IModel::GetInstanceHandle(); }
    IModel* GetModel() override { return this; }
    const IModel* GetModel() const override { return this; }

    // IModel (and the IRenderable operations of the same names)
    void OnProcessFrame(float) override {}
    UCrc32 GetPartName() const override { return UCrc32(); }
    u32 GetWorldID() const override;
    void SetCausality(HCAUSE cause, float time) override {
        mCause = cause;
        mCauseTime = time;
    }
    HCAUSE GetCausality() const override { return mCause; }
    float GetCausalityTime() const override { return mCauseTime; }
    EventSequencer::Engine* GetEventSequencer() override;
    ISimable* GetSimable() const override { return GetOwner(); }
    bool IsHidden() const override; // the car is not active
    void HideModel() override;      // deactivates the car
    void ShowModel() override;      // activates it
    bool InView() const override { return false; }
    float DistanceToView() const override { return 0.0f; }
    void GetLinearVelocity(UMath::Vector3& velocity) const override;
    void GetAngularVelocity(UMath::Vector3& velocity) const override;
    void GetTransform(UMath::Matrix4& transform) const override;
    const CollisionGeometry::Bounds* GetCollisionGeometry() const override { return mBounds; }
    const Attrib::Instance& GetAttributes() const override;
    // The models attached to the car whose parent is this one.
    void EnumerateChildren(Enumerator* enumerator) const override;
    IModel* GetChildModel(UCrc32 partName) const override; // null for the null key
    IModel* GetRootModel() const override { return const_cast<DrawVehicle*>(this); }
    bool IsRootModel() const override { return true; }
    IModel* GetParentModel() const override { return nullptr; }
    // A loose part of the car as its own model (null when refused: more than
    // kMaxParts parts or kMaxModels models exist, the car's bounds have no
    // child of that name, or the part has no prop attributes). A null
    // attributes key takes the child bounds' own.
    IModel* SpawnModel(UCrc32 partName, UCrc32 attributesName, UCrc32 modelName) override;
    void ReleaseModel() override {}
    // Releases every loose part (the collector deletes them).
    void ReleaseChildModels() override;
    void HidePart(const UCrc32&) override {}
    void ShowPart(const UCrc32&) override {}
    bool IsPartVisible(const UCrc32&) const override { return true; }
    // Nothing for the null name; one effect per name.
    void PlayEffect(UCrc32 name, const Attrib::Collection* effect, const UMath::Vector3& position,
                    const UMath::Vector3& direction, bool flag) override;
    void StopEffect(UCrc32 name) override;
    void StopEffects() override;

    static constexpr unsigned kMaxParts = 72;
    static constexpr unsigned kMaxModels = 442;
    static unsigned GetNumParts() { return sNumParts; }
    unsigned GetNumEffects() const { return unsigned(mEffects.size()); }

    // One loose body part shown as its own model: drawn through a fragment
    // render service, released by its life timer after that long out of view.
    class Part : public Sim::Model, public ITriggerableModel {
    public:
        Part(IModel* parent, const CollisionGeometry::Bounds* bounds, UCrc32 partName,
             const Attrib::Collection* attributes);
        ~Part() override;

        void OnProcessFrame(float dT) override;
        void GetTransform(UMath::Matrix4& transform) const override;
        const Attrib::Instance& GetAttributes() const override { return mAttributes; }
        void ShowModel() override; // draws again
        void PlaceTrigger(const UMath::Matrix4& transform, bool enable) override;

        bool IsTriggerEnabled() const { return mTriggerEnabled; }
        float GetLifeTimer() const { return mTimer; }

    protected:
        void OnBeginSimulation() override;
        bool OnDraw(Sim::Packet* packet) override;
        void OnEndDraw() override;

    private:
        void Draw();

        Attrib::Instance mAttributes;
        bool mHasTrigger = false; // a box from the bounds' extents; none when they are zero
        bool mTriggerEnabled = false;
        UMath::Matrix4 mTriggerMatrix = UMath::Matrix4::kIdentity;
        bool mTimerRunning = false;
        float mTimer = 0.0f; // s out of view
    };

    // Key of the float attribute of a part's life out of view (s; 0 lives on).
    static constexpr Attrib::Key kPartLifeKey = stringhash32("life");
    // The service key of fragments, shared with the render side.
    static constexpr UCrc32 kFragmentServiceKey{"VehicleFragmentService"};

protected:
    explicit DrawVehicle(const BehaviorParams& params);

    static unsigned sNumParts; // live loose parts of every car

private:
    // A named effect of the car, made on the car's world id and attributes.
    struct Effect {
        UCrc32 mName;
        Sim::Effect* mEffect; // owned (gFastMem)
    };

    const CollisionGeometry::Bounds* mBounds = nullptr; // loaded data; may be null
    HCAUSE mCause = nullptr;
    float mCauseTime = 0.0f;
    UTL::FastVector<Effect> mEffects;
};

class DrawCar : public DrawVehicle {
public:
    static constexpr float kDriftSlipAngle = 0.0416667f; // rad of the car's slip before the drift display
    static constexpr float kDriftSpeed = 1.0f;           // m/s
    static constexpr int kDragDriverStyle = 2;

    ~DrawCar() override;

    bool OnService(HSIMSERVICE service, Sim::Packet* packet) override;
    void Reset() override {}
    void OnBehaviorChange(const UCrc32& mechanic) override;

    bool IsRenderable() const override;
    bool IsHidden() const override; // hidden, inactive or paused
    void HideModel() override;      // for good: nothing shows it again
    bool InView() const override { return mInView; }
    float DistanceToView() const override { return mDistanceToView; }
    void ReleaseModel() override;
    void ReleaseChildModels() override;
    void HidePart(const UCrc32& part) override;
    void ShowPart(const UCrc32& part) override;
    bool IsPartVisible(const UCrc32& part) const override;

    HSIMSERVICE GetRenderService() const { return mRenderService; }

    // The drift steering angle of the front wheels for a steering input in
    // -1..1: symmetric, +-45 degrees at full input (radians, before the
    // packet's negation).
    static float DriftSteeringAngle(float steering);

protected:
    DrawCar(const BehaviorParams& params, CarRenderUsage usage);

    virtual void OnService(RenderConn::Pkt_Car_Service& packet);

    IChassis* mChassis = nullptr;
    IDamageable* mDamageable = nullptr;
    IDamageableVehicle* mDamageableVehicle = nullptr;
    IRBVehicle* mRBVehicle = nullptr;
    INISCarControl* mNISCarControl = nullptr;
    ISpikeable* mSpikeable = nullptr;
    IWheelDamage* mWheelDamage = nullptr;

private:
    void CacheInterfaces(const UCrc32& mechanic, bool all);

    struct HiddenPart {
        UCrc32 mName;
        unsigned mCount;
    };

    HSIMSERVICE mRenderService = nullptr;
    UTL::FastVector<HiddenPart> mHiddenParts;
    bool mInView = false;
    float mDistanceToView = 0.0f;
    bool mHidden = false;
};

class DrawTraffic : public DrawCar {
public:
    static Behavior* Construct(const BehaviorParams& params);

protected:
    explicit DrawTraffic(const BehaviorParams& params) : DrawCar(params, CARRENDERUSAGE_AI_TRAFFIC) {}
};

class DrawPerformanceCar : public DrawCar {
public:
    void OnBehaviorChange(const UCrc32& mechanic) override;

protected:
    DrawPerformanceCar(const BehaviorParams& params, CarRenderUsage usage);
    void OnService(RenderConn::Pkt_Car_Service& packet) override;

    ITransmission* mTransmission = nullptr;
    IEngine* mEngine = nullptr;
};

class DrawCopCar : public DrawPerformanceCar {
public:
    static Behavior* Construct(const BehaviorParams& params);

protected:
    explicit DrawCopCar(const BehaviorParams& params) : DrawPerformanceCar(params, CARRENDERUSAGE_AI_COP) {}
};

class DrawNISCar : public DrawPerformanceCar {
public:
    static Behavior* Construct(const BehaviorParams& params);

protected:
    explicit DrawNISCar(const BehaviorParams& params) : DrawPerformanceCar(params, CARRENDERUSAGE_NIS_CAR) {}
};

class DrawRaceCar : public DrawPerformanceCar {
public:
    static Behavior* Construct(const BehaviorParams& params);
    // The usage a race car is drawn with, by its driver class.
    static CarRenderUsage UsageOf(int driverClass);

    void OnBehaviorChange(const UCrc32& mechanic) override;

protected:
    DrawRaceCar(const BehaviorParams& params, CarRenderUsage usage);
    void OnService(RenderConn::Pkt_Car_Service& packet) override;

    IEngineDamage* mEngineDamage = nullptr;
};
