// IVehicle: a car as gameplay, cinematics and the players see it, and the
// vehicle lists; the physics-side car implements it. IRBVehicle, IRenderable
// and IAudible are the parts of a car's body, model and sound that they switch.
#pragma once
#include "foundation/base/name_hash.h"
#include "foundation/math/umath.h"
#include "foundation/ucom/ucom.h"
#include "foundation/utl/listable.h"
#include "platform/os_types.h"

class IModel;
class ISimable;
class IVehicleAI;
struct HMODEL__;
class VehicleCustomizations;
namespace Attrib {
class Collection;
}
namespace Physics {
struct Tunings;
namespace Info {
struct CorrectedPerformance;
}
} // namespace Physics
namespace EventSequencer {
class System;
}
namespace EventSys {
struct DynamicData;
}

// The lists a car joins by its role (driver classes in brackets).
enum eVehicleList : unsigned {
    VEHICLE_ALL = 0,
    VEHICLE_PLAYERS = 1, // the cars the local players drive (0, 6)
    VEHICLE_AI = 2,      // (1, 2, 3)
    VEHICLE_AIRACERS = 3,
    VEHICLE_AICOPS = 4,
    VEHICLE_AITRAFFIC = 5,
    VEHICLE_RACERS = 6, // (0, 3, 6, 7)
    VEHICLE_REMOTE = 7, // (6, 7)
    VEHICLE_INACTIVE = 8,
    VEHICLE_TRAILERS = 9,
    VEHICLE_ACTIVERACERS = 10,
    VEHICLE_GHOSTS = 11,
};
inline constexpr unsigned kVehicleListCount = 12;

class IVehicle : public UCOM::IUnknown, public UTL::ListableSet<IVehicle, 10, eVehicleList, kVehicleListCount> {
public:
    static const char* _IIDName() { return "IVehicle"; }
    explicit IVehicle(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IVehicle() override {}

    // In the order the car answers them. The operations past those the
    // activities and players already drive cars through answer "nothing" by
    // default, until the car itself is built.
    virtual ISimable* GetSimable() const = 0;
    virtual const UMath::Vector3& GetPosition() const { return UMath::Vector3::kZero; }
    virtual void SetBehaviorOverride(UCrc32, UCrc32) {}
    virtual void RemoveBehaviorOverride(UCrc32) {}
    virtual void CommitBehaviorOverrides() = 0;
    virtual void ReleaseBehaviorAudio() {}
    virtual void SetStaging(bool) {}
    virtual bool IsStaging() const = 0;
    virtual void SetDragStaging(bool) {}
    virtual bool IsDragStaging() const { return false; }
    virtual void SetUseDragStagingCamera(bool) {}
    virtual bool ShouldUseDragStagingCamera() const { return false; }
    virtual void Launch() {}
    virtual float GetPerfectLaunch() const { return 0.0f; }
    virtual void SetDriverStyle(int) {}
    virtual int GetDriverStyle() const = 0; // 2: drag
    virtual void SetPhysicsMode(int) {}     // 0 inactive, 1 active, 2 simple (driven by the AI)
    virtual int GetPhysicsMode() const { return 0; }
    virtual void SetDraftZoneModifier(float) {}
    virtual float GetDraftZoneModifier() const { return 1.0f; }
    virtual int GetModelType() const { return 0; } // the car type of its resource
    virtual bool IsSpooled() const { return false; }
    virtual bool IsLowRez() const { return false; }
    virtual const UCrc32& GetVehicleClass() const { return UCrc32::kNull; }
    virtual const char* GetVehicleName() const { return ""; }
    virtual u32 GetVehicleKey() const { return 0; }
    virtual u32 GetStockVehicleKey() const { return 0; }
    virtual void SetDriverClass(int driverClass) = 0;
    virtual int GetDriverClass() const = 0;
    virtual bool IsLoading() const = 0;
    virtual float GetOffscreenTime() const { return 0.0f; } // seconds
    virtual float GetOnScreenTime() const { return 0.0f; }
    virtual bool SetVehicleOnGround(const UMath::Vector3&, const UMath::Vector3&, bool) { return false; }
    virtual void ForceStopOn(char) {}
    virtual void ForceStopOff(char) {}
    virtual char GetForceStop() { return 0; }
    virtual float InShock() const { return 0.0f; }
    virtual bool IsDestroyed() const = 0;
    virtual void Activate() {}
    virtual void Deactivate() = 0;
    virtual bool IsActive() const { return false; }
    virtual float GetSpeedometer() const = 0; // m/s
    virtual float GetRired() const { return 0.0f; } // m/s
    virtual void SetRired(float speed) = 0;        // m/s
    virtual void SetVelocity(float, float, float) {}
    virtual float GetAbsoluteRired() const { return 0.0f; }
    virtual bool IsGlareOn(unsigned) { return false; } // VehicleFX::ID mask
    virtual void GlareOn(unsigned lights) = 0;
    virtual void GlareOff(unsigned) {}
    virtual bool IsCollidingWithSoftBarrier() { return false; }
    virtual IVehicleAI* GetAIVehiclePtr() const { return nullptr; }
    virtual float GetSlipAngle() const { return 0.0f; }
    virtual const UMath::Vector3& GetLocalVelocity() const { return UMath::Vector3::kZero; }
    virtual void ComputeHeading(UMath::Vector3*) {}
    virtual bool IsAnimating() const = 0;
    virtual void SetAnimating(bool animating) = 0;
    virtual bool IsOffWorld() const { return false; }
    virtual const VehicleCustomizations* GetCustomizations() const { return nullptr; }
    virtual void SetCustomizations(const VehicleCustomizations*) {}
    virtual const Physics::Tunings* GetTunings() const { return nullptr; }
    virtual void SetTunings(const Physics::Tunings&) {}
    virtual bool GetPerformance(Physics::Info::CorrectedPerformance&) const { return false; }
    virtual const char* GetCacheName() const { return ""; }
    virtual bool GetDynamicData(const EventSequencer::System*, EventSys::DynamicData*) { return false; }
    virtual bool IsDriverAidOn(int) const { return false; } // DriverAidType 0..8
    virtual void SetDriverAidLevel(int, int, bool) {}
    virtual int GetDriverAidLevel(int) const { return 0; }
    virtual int GetDriverAidMaxLevel(int) const { return 0; }
    virtual void RestoreDriverAidLevels_All() {}
    virtual void RestoreDriverAidLevel(int) {}
    virtual ISimable* SpawnPart(UCrc32, UCrc32, UCrc32) { return nullptr; }
    virtual void HidePart(UCrc32) {}
    virtual void ResetPart(UCrc32) {}
};

// Why a car's body refuses object contacts for a while: 0 solid; 1 after a
// manual reset and 2 after an automatic one (2.0 s each); 4 after the AI hands
// the car back from simple to full physics (1.0 s).
enum eInvulnerablitiy : u32 {
    INVULNERABLE_NONE = 0,
    INVULNERABLE_FROM_MANUAL_RESET = 1,
    INVULNERABLE_FROM_RESET = 2,
    INVULNERABLE_FROM_PHYSICS_SWITCH = 4,
};

inline constexpr int kDriverClassCount = 10; // DriverClass 0..9
inline constexpr int kDriverClassPolice = 2;
inline constexpr int kDriverClassTrailer = 4;

// The car's rigid body as the AI, the race code, the reset and the draw
// behaviours switch it.
class IRBVehicle : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "IRBVehicle"; }
    explicit IRBVehicle(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IRBVehicle() override {}
    // Applied once, after the body's next integration.
    virtual void SetTargetPosition(const UMath::Vector3& position) = 0;
    virtual void SetCollisionMass(float mass) = 0;                 // kg; 0 switches the override off
    virtual void SetCollisionCOG(const UMath::Vector3& offset) = 0; // body axes, metres
    virtual void EnableObjectCollisions(bool on) = 0;
    virtual bool AreObjectCollisionsEnabled() const = 0;
    virtual void SetInvulnerability(eInvulnerablitiy mode, float time) = 0; // seconds
    virtual eInvulnerablitiy GetInvulnerability() const = 0;
    // The collisionreactions collection used against cars of a driver class;
    // null unbinds it. Classes outside 0..9 are ignored (and answer null).
    virtual void SetReactions(int driverClass, const Attrib::Collection* reactions) = 0;
    virtual const Attrib::Collection* GetReactions(int driverClass) const = 0;
};

// The car's model.
class IRenderable : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "IRenderable"; }
    explicit IRenderable(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IRenderable() override {}
    virtual bool IsRenderable() const = 0; // the models are loaded
    virtual void HideModel() = 0;
    // As the last rendered frame saw the car.
    virtual bool InView() const { return false; }
    virtual float DistanceToView() const { return 0.0f; } // metres
    virtual HMODEL__* GetModelHandle() const { return nullptr; }
    virtual IModel* GetModel() { return nullptr; }
    virtual const IModel* GetModel() const { return nullptr; }
};

// The car's sound.
class IAudible : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "IAudible"; }
    explicit IAudible(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IAudible() override {}
    virtual bool IsAudible() const = 0; // the sound data is loaded
};

// The car's engine as it is heard.
class ICarAudio : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "ICarAudio"; }
    explicit ICarAudio(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~ICarAudio() override {}
    virtual float GetRPM() const = 0;
};
