// The controller of an AI car turns its drive requests into driving input in
// the car's slot-4 pass: an ordered list of controls, each driving one thing
// (steering, throttle, reverse), run in turn when they can. Both are made by
// name; the concrete classes live in ai/control and register themselves.
#pragma once
#include "foundation/base/name_hash.h"
#include "foundation/ucom/factory.h"

#include <cstddef>

class AIVehicle;
class AIVehicleControl;
class IChassis;
class ISimable;
class ITransmission;
class IVehicle;
class IVehicleAI;

// Handed to every control by reference; the controller refreshes it at each
// update and reset, so a control always sees the car's current interfaces.
struct AIVehicleControlParams {
    AIVehicle* mVehicle = nullptr;          // the owner; never null once made
    ISimable* mSimable = nullptr;           // null: every interface below is null
    IVehicle* mIVehicle = nullptr;
    IVehicleAI* mIVehicleAI = nullptr;
    IChassis* mChassis = nullptr;
    ITransmission* mTransmission = nullptr;
};

class AIVehicleController {
public:
    explicit AIVehicleController(AIVehicle* vehicle);
    virtual ~AIVehicleController();
    AIVehicleController(const AIVehicleController&) = delete;
    AIVehicleController& operator=(const AIVehicleController&) = delete;

    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    // The key of the class name; AIVehicle::SetController compares it.
    virtual UCrc32 GetHash() const = 0;
    virtual const char* GetName() const { return ""; }
    // One slot-4 pass: the params refreshed, then each control that can, in list order.
    virtual void Update(float dt);
    // Every control reset in list order, then the params refreshed.
    virtual void Reset();
    // Looks up the car's interfaces again after a behaviour change.
    virtual void OnBehaviorChange(const UCrc32&) { RefreshParams(); }

    // Creates the control by the key of its name and appends it; a name no
    // factory knows adds nothing (false).
    bool AddControl(const char* name);
    void ClearControls();
    int GetNumControls() const { return mCount; }
    // Null outside 0..count-1.
    AIVehicleControl* GetControl(int index) const;

    AIVehicle* GetVehicle() const { return mParams.mVehicle; }
    const AIVehicleControlParams& GetParams() const { return mParams; }
    void RefreshParams();

private:
    struct Node {
        AIVehicleControl* mControl; // owned
        Node* mPrev;
        Node* mNext;
    };
    Node* mHead = nullptr; // nodes from gFastMem, made with their controls
    Node* mTail = nullptr;
    int mCount = 0;
    AIVehicleControlParams mParams;
};

typedef UCOM::Factory<AIVehicle*, AIVehicleController, UCrc32> AIVehicleControllerFactory;

class AIVehicleControl {
public:
    explicit AIVehicleControl(AIVehicleControlParams& params) : mParams(params) {}
    virtual ~AIVehicleControl() {}
    AIVehicleControl(const AIVehicleControl&) = delete;
    AIVehicleControl& operator=(const AIVehicleControl&) = delete;

    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    virtual const char* GetName() const { return ""; }
    virtual UCrc32 GetHash() const = 0;
    virtual void Reset() {}
    virtual void Update(float /*dt*/) {}
    virtual bool CanProcess() const { return false; }

protected:
    AIVehicleControlParams& mParams; // the controller's; outlives its controls
};

typedef UCOM::Factory<AIVehicleControlParams&, AIVehicleControl, UCrc32> AIVehicleControlFactory;
