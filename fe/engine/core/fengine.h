// The front-end engine: the stack of active packages with their priorities,
// parents and control masks, the idle packages kept for reuse, the library
// packages, error packages, markers and remembered buttons; the queue of
// package commands responses issue; the frame update (pads, mouse, animation,
// message delivery, package commands), the responses themselves and the
// drawing order handed to the host.
#pragma once
#include "fe/engine/core/fe_list.h"
#include "fe/engine/core/fe_object_sorter.h"
#include "fe/engine/core/fe_package.h"
#include "fe/engine/core/fe_pad.h"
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
    // The word of a package that unloaded while the message waited: the game
    // and the sound system still hear which package sent it.
    u32 mPackageWord = 0;
    u32 mMsgID = 0;
    u32 mControlMask = 0; // the pads the message came from, or 0
};

// A queued change to the package stack; the node's name is the package to push.
class FEPackageCommand : public FENode {
public:
    static constexpr u32 kPop = 0x1;
    static constexpr u32 kPush = 0x2;
    static constexpr u32 kSwitch = kPop | kPush;
    static constexpr u32 kControlToParent = 0x4;
    static constexpr u32 kControlToChild = 0x8;
    static constexpr u32 kInErrorMode = 0x10; // carried out while an error package is up

    u32 mCommand = 0;
    u32 mControlMask = 0;
    FEPackage* mPackage = nullptr; // the package that had control when it was queued
};

class FEngine {
public:
    static constexpr u32 kMaxActivePackages = 32;
    static constexpr u32 kMaxVisibleObjects = 1024; // per package per frame
    static constexpr u32 kMaxMarkers = 16;
    static constexpr u32 kNumLastButtons = 32;
    static constexpr s32 kErrorPackagePriority = 106;
    // Sent to a package that control was handed to.
    static constexpr u32 kControlGiven = 0x334C5493;
    // Engine commands (target -6).
    static constexpr u32 kEnableInput = 0x59BED120;
    static constexpr u32 kDisableInput = 0x5D4CE32D;
    static constexpr u32 kButtonPressed = 0x0C407210;  // "BUTTON_PRESSED"
    static constexpr u32 kButtonReleased = 0x936A6A7F; // "BUTTON_RELEASED"
    // Pad repeat: the first repeat after this long, then every kRepeatTime.
    static constexpr u32 kFirstRepeatTime = 320;
    static constexpr u32 kRepeatTime = 120;

    // The type library is built here: the engine heap must be set up first.
    FEngine() { mTypeLib.Startup(); }
    FEngine(const FEngine&) = delete;
    FEngine& operator=(const FEngine&) = delete;
    // Every package, active, idle or library, is shut down (the host frees
    // its resources) and deleted.
    ~FEngine();

    // Pads and execution.
    void SetNumJoyPads(u32 n);
    void SetExecution(bool on);
    void SetInitialState();

    // The package stack.
    FEPackage* LoadPackage(const u8* bytes, u32 size, bool isLibrary);
    // Null when the host has no data for it, the reader refuses it or the
    // stack is full.
    FEPackage* PushPackage(const char* name, u32 priority, u32 controlMask, bool isErrorPackage);
    bool UnloadPackage(FEPackage* package);
    void UnloadLibraryPackage(FEPackage* library);
    FEPackage* FindLibraryPackage(u32 key) const;
    void AddToIdleList(FEPackage* package) { mIdlePackages.AddTail(package); }
    FEPackage* FindIdlePackage(const char* name) const {
        return static_cast<FEPackage*>(mIdlePackages.FindNode(name));
    }
    void RemoveFromLibraryList(FEPackage* library) { mLibraryList.RemovePackage(library); }
    FEPackage* PushErrorPackage(const char* name, u32 controlMask);
    void PopErrorPackage();

    // Package commands.
    void QueuePackageSwitch(const char* name, u32 mask) { QueuePackageCommand(FEPackageCommand::kSwitch, mask, name); }
    void QueuePackagePush(const char* name, u32 mask) { QueuePackageCommand(FEPackageCommand::kPush, mask, name); }
    void QueuePackagePop() { QueuePackageCommand(FEPackageCommand::kPop, 0, nullptr); }
    void QueuePackageCommand(u32 command, u32 mask, const char* name);
    u32 HandOffPackageControlMask(FEPackage* package, u32 mask);
    void QueuePackageUserTransfer(FEPackage* package, bool toChild, u32 mask);
    FEPackage* FindPackageWithControl() const;
    FEPackageCommand* FindQueuedNodeWithControl() const;
    int GetNumPackagesBelowPriority(u32 priority) const;
    void ProcessPackageCommands();

    // Markers and remembered buttons.
    bool RecordPackageMarker(const char* name);
    const char* RecallPackageMarker();
    void ClearPackageMarkers() { mNumMarkers = 0; }
    void RecordLastPackageButton(u32 packageHash, u32 buttonGUID);
    u32 RecallLastPackageButton(u32 packageHash) const;

    // Messages.
    // Appends to the queue; with debug messages on, the host hears of it first.
    void QueueMessage(u32 message, FEObject* from, FEPackage* package, u32 target, u32 controlMask);
    // Until empty, messages queued meanwhile included.
    void ProcessMessageQueue();
    void ProcessObjectMessage(FEObject* object, FEPackage* package, u32 message, u32 controlMask);
    void ProcessGlobalMessage(FEPackage* package, u32 message, u32 controlMask);
    void ProcessResponses(FEMessageResponse* response, FEObject* object, FEPackage* package, u32 controlMask);
    bool ForAllObjects(FEObjectCallback* callback);

    // The frame.
    void Update(s32 deltaTime, u32 unused = 0);
    void Render();

    // Input.
    void ProcessPadsForPackage(FEPackage* package);
    void ProcessMouseForPackage(FEPackage* package);
    void UpdateMouseState(FEPackage* package, FEObjectMouseState& state, float x, float y);

    u8 mExecuting = 1; // while 0, packages animate but take no input and process no messages
    u8 mMouseEnabled = 0;    // nothing in the game sets it
    u8 mKeepObjectNames = 1; // passed to the reader
    u8 mKeepScriptNames = 1;
    FEJoyPad* mJoyPads = nullptr; // engine heap, mNumJoyPads of them
    FEMouse mMouse;
    u32 mPrevRepeatMask = 0; // bit per impulse direction entry
    u32 mRepeatMask = 0;
    u32 mHoldDecrementMask = 0;
    u32 mHoldDecrement[FEPad_NumBits] = {};
    FEObject* mPressedButton[FEPad_NumBits] = {}; // the current button when the bit was pressed
    u32 mButtonWrapMode = 0;                      // nothing in the game sets it
    u32 mNumJoyPads = 0;
    u16 mContextCounter = 0;
    FEPackageList mPackages;    // active, ascending priority
    FEList mIdlePackages;       // of FEPackage, unloaded and kept for reuse
    u8 mDebugMessages = 0;
    FEGameInterface* mGameInterface = nullptr; // set by the host
    FEObjectSorter<kMaxVisibleObjects> mSorter;
    FEMinList mMessageQueue;                   // of FEMessageNode, owned
    FEList mPackageCommands;                   // of FEPackageCommand
    FETypeLib mTypeLib;
    // Library packages, each once; a library's Priority is its reference count.
    FEPackageList mLibraryList;
    u32 mNumMarkers = 0;
    char mMarkers[kMaxMarkers][256] = {};
    u32 mLastButtonIndex = 0;
    struct LastButton {
        u32 PackageHash;
        u32 ButtonGUID;
    } mLastButtons[kNumLastButtons] = {};
    u8 mErrorMode = 0;
    u32 mNumErrorPackages = 0;
    u8 mRenderedSinceUpdate = 0;

    // The next object GUID; starts at 1, one per constructed object (the
    // package reader then overwrites the stored identity).
    static u32 SysGUID;

private:
    void DeliverToPackage(FEPackage* package, u32 message, u32 controlMask);
    bool IsActive(const FEPackage* package) const;
    void DeleteCommandsOf(FEPackage* package, FEList& commands);
    void ForgetMessagesOf(FEPackage* package);
    void GiveControl(FEPackage* from, FEPackage* to, u32 mask);
    void RenderObject(FEObject* object, const FEMatrix4& matrix, u16 context);
    void RenderGroup(FEGroup* group, const FEMatrix4& parent, const FEMatrix4& view, u16 context);
    // To C when C answers it, else to the package when it does; each with its sound copy.
    void SendToButtonOrPackage(u32 message, FEObject* button, FEPackage* package, u32 controlMask);
    void SendWithSound(u32 message, FEObject* button, FEPackage* package, u32 controlMask);

    FEList* mProcessingCommands = nullptr; // the commands being carried out, while they are
    bool mSorterWarned = false;
};
