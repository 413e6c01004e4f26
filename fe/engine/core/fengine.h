// The front-end engine. So far what objects and the object update need of
// it: the running identity counter, the host interface, the execution
// switch, the message queue the update's script events go into, the type
// library and the library packages the reader shares between packages. Delivering the queue, the package stack and pads build on this.
#pragma once
#include "fe/engine/core/fe_list.h"
#include "fe/engine/core/fe_package.h"
#include "fe/engine/core/fe_type_lib.h"
#include "foundation/base/ptr32.h"

class FEGameInterface;
class FEObject;
class FEPackage;

// Special message targets; any other target is an object.
enum FEMessageTarget : u32 {
    FETarget_AllPackages = 0,
    FETarget_Game = 0xFFFFFFFFu,              // -1: the host's NotificationMessage
    FETarget_AllPackageResponses = 0xFFFFFFFEu, // -2
    FETarget_PackageResponse = 0xFFFFFFFDu,   // -3
    FETarget_Package = 0xFFFFFFFCu,           // -4: as 0, for one package while it is active
    FETarget_Sound = 0xFFFFFFFBu,             // -5: the host's NotifySoundMessage
    FETarget_EngineCommand = 0xFFFFFFFAu,     // -6
};

class FEMessageNode : public FEMinNode {
public:
    // The 32-bit target word of an object (its address: engine blocks lie below 4 GB).
    static u32 ObjectTarget(FEObject* object) {
        Ptr32<FEObject> slot;
        slot.Set(object);
        return slot.Raw();
    }
    FEObject* GetTargetObject() const {
        Ptr32<FEObject> slot;
        slot.SetRaw(mTarget);
        return slot.Get();
    }

    FEObject* mFrom = nullptr; // the source object, or null
    u32 mTarget = 0;           // an FEMessageTarget or ObjectTarget(object)
    FEPackage* mPackage = nullptr;
    u32 mMsgID = 0;
    u32 mControlMask = 0; // the pads the message came from, or 0
};

class FEngine {
public:
    // The type library is built here: the engine heap must be set up first.
    FEngine() { mTypeLib.Startup(); }
    FEngine(const FEngine&) = delete;
    FEngine& operator=(const FEngine&) = delete;

    // Appends to the queue; with debug messages on, the host hears of it first.
    void QueueMessage(u32 message, FEObject* from, FEPackage* package, u32 target, u32 controlMask);

    u8 mExecuting = 1; // while 0, packages animate but take no input and process no messages
    u8 mDebugMessages = 0;
    FEGameInterface* mGameInterface = nullptr; // set by the host
    FEMinList mMessageQueue;                   // of FEMessageNode, owned
    FETypeLib mTypeLib;
    // Library packages, each once; a library's Priority is its reference count.
    FEPackageList mLibraryList;

    // The next object GUID; starts at 1, one per constructed object (the
    // package reader then overwrites the stored identity).
    static u32 SysGUID;
};
