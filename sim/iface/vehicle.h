// IVehicle: a car as gameplay, cinematics and the players see it, and the
// vehicle lists. Only what the activities and players ask of a car so far; the
// physics-side car implements it. IRBVehicle, IRenderable and IAudible are the
// parts of a car's body, model and sound that they switch.
#pragma once
#include "foundation/ucom/ucom.h"
#include "foundation/utl/listable.h"

class ISimable;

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
};

// The car's rigid body as the race code switches it.
class IRBVehicle : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "IRBVehicle"; }
    explicit IRBVehicle(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IRBVehicle() override {}
    virtual void EnableObjectCollisions(bool on) = 0;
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
