// IVehicle: a car as gameplay, cinematics and the players see it, and the
// vehicle lists. Only what the activities and players ask of a car so far; the
// physics-side car implements it. IRBVehicle, IRenderable and IAudible are the
// parts of a car's body, model and sound that they switch.
#pragma once
#include "foundation/ucom/ucom.h"
#include "foundation/math/umath.h"
#include "foundation/utl/listable.h"
#include "platform/os_types.h"

class ISimable;
namespace Attrib {
class Collection;
}

enum eVehicleList : unsigned {
    VEHICLE_ALL = 0,
    VEHICLE_PLAYERS = 1, // the cars the local players drive
};
inline constexpr unsigned kVehicleListCount = 2;

class IVehicle : public UCOM::IUnknown, public UTL::ListableSet<IVehicle, 10, eVehicleList, kVehicleListCount> {
public:
    static const char* _IIDName() { return "IVehicle"; }
    explicit IVehicle(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IVehicle() override {}

    virtual ISimable* GetSimable() const = 0;
    virtual void SetAnimating(bool animating) = 0;
    virtual bool IsAnimating() const = 0;
    virtual bool IsStaging() const = 0;
    virtual bool IsLoading() const = 0;
    virtual bool IsDestroyed() const = 0;
    virtual void CommitBehaviorOverrides() = 0;
    virtual void SetRired(float speed) = 0; // m/s
    virtual float GetSpeedometer() const = 0; // m/s
    virtual void GlareOn(unsigned lights) = 0;
    virtual int GetDriverClass() const = 0;
    virtual void SetDriverClass(int driverClass) = 0;
    virtual int GetDriverStyle() const = 0; // 2: drag
    virtual void Deactivate() = 0;
    // Force-stop reasons the race holds on the car (1 stop, 4 coast), as a bit
    // set; a car that cannot be held keeps none.
    virtual void ForceStopOn(unsigned reasons) { (void)reasons; }
    virtual void ForceStopOff(unsigned reasons) { (void)reasons; }
    virtual unsigned GetForceStop() const { return 0; }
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
};

// The car's sound.
class IAudible : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "IAudible"; }
    explicit IAudible(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IAudible() override {}
    virtual bool IsAudible() const = 0; // the sound data is loaded
};
