// The controller of an AI car turns its drive requests into driving input in
// the car's slot-4 pass; its controls each drive one thing (steering,
// throttle, reverse). Both are made by name; their classes come with the
// controls and register themselves then.
#pragma once
#include "foundation/base/name_hash.h"
#include "foundation/ucom/factory.h"

#include <cstddef>

class AIVehicle;

class AIVehicleController {
public:
    explicit AIVehicleController(AIVehicle* vehicle) : mVehicle(vehicle) {}
    virtual ~AIVehicleController() {}
    AIVehicleController(const AIVehicleController&) = delete;
    AIVehicleController& operator=(const AIVehicleController&) = delete;

    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    // The key of the class name; AIVehicle::SetController compares it.
    virtual UCrc32 GetHash() const = 0;
    virtual const char* GetName() const { return ""; }
    // One slot-4 pass: drive requests to driving input.
    virtual void Update(float dt) = 0;
    virtual void Reset() {}
    // Looks up the car's interfaces again after a behaviour change.
    virtual void OnBehaviorChange(const UCrc32&) {}

    AIVehicle* GetVehicle() const { return mVehicle; }

private:
    AIVehicle* mVehicle; // the owner; outlives its controller
};

typedef UCOM::Factory<AIVehicle*, AIVehicleController, UCrc32> AIVehicleControllerFactory;

struct AIVehicleControlParams {
    AIVehicle* mVehicle;
};

class AIVehicleControl {
public:
    AIVehicleControl() = default;
    virtual ~AIVehicleControl() {}
    AIVehicleControl(const AIVehicleControl&) = delete;
    AIVehicleControl& operator=(const AIVehicleControl&) = delete;

    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    virtual UCrc32 GetHash() const = 0;
    virtual const char* GetName() const { return ""; }
};

typedef UCOM::Factory<AIVehicleControlParams&, AIVehicleControl, UCrc32> AIVehicleControlFactory;
