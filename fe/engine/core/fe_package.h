// A package as the object update sees it: its top-level objects, its run
// state (executing, the frame time, the engine it was updated by) and its
// current button, and what the reader fills from the file: responses,
// resource requests, message-target lists, library names and references, the
// button map and the mouse states. The per-frame object update lives here too:
// script clocks, chaining, looping and stopping, track evaluation, script
// events and the dirty bits that tell the host what to redraw.
#pragma once
#include "fe/engine/core/fe_object.h"

class FEngine;

// A resource a package asks of the host; the host fills Handle and UserParam.
struct FEResourceRequest {
    u32 ID = 0;
    const char* Name = nullptr; // into the package's resource-name block
    u32 Type = 0;
    u32 mReserved = 0; // the host's
    u32 Handle = 0;
    u32 UserParam = 0;
};

// The objects a message is also sent to.
struct FEMsgTargetList {
    FEMsgTargetList() = default;
    FEMsgTargetList(const FEMsgTargetList&) = delete;
    FEMsgTargetList& operator=(const FEMsgTargetList&) = delete;
    ~FEMsgTargetList() { Allocate(0); }
    // 0 frees; otherwise resizes, keeping the entries that fit.
    void Allocate(u32 n);
    // Grows by one when full.
    void AppendTarget(FEObject* object);

    u32 MsgID = 0;
    u32 Capacity = 0;
    u32 Count = 0;
    FEObject** Targets = nullptr; // engine heap; not owning the objects
};

struct FELibraryRef {
    u32 RefID = 0;                 // GUID of the placeholder in this package
    u32 LibraryKey = 0xFFFFFFFFu;  // the library package's name hash
    u32 ObjectGUID = 0;            // the object inside the library
};

class FEGameInterface;

// The package's buttons in file order, and pad navigation between them.
struct FEButtonMap {
    FEButtonMap() = default;
    FEButtonMap(const FEButtonMap&) = delete;
    FEButtonMap& operator=(const FEButtonMap&) = delete;
    ~FEButtonMap() { SetCount(0); }
    // A new array of n entries, all null (0 frees it).
    void SetCount(u32 n);
    // The button's position (x, y), through its render context's transform
    // when it has one and the host supplies it.
    static FEVector2 ComputeButtonLocation(FEObject* button, FEGameInterface* host);
    // The button that lies best in direction (0 up, clockwise to 7 up-left,
    // screen y down) from current, or null. Wrap-mode bit 0 also searches
    // from one screen width across, bit 1 one screen height.
    FEObject* GetButtonFrom(FEObject* current, u32 direction, FEGameInterface* host, u32 wrapMode) const;

    FEObject** Buttons = nullptr; // engine heap; not owning the objects
    u32 Count = 0;
};

// One per mouse-aware object, in object-walk order.
struct FEObjectMouseState {
    FEObject* Object = nullptr;
    FEPoint Offset{0.0f, 0.0f};
    u32 StateFlags = 0; // bit 0 pointer over, bit 1 left down, bit 2 right down
};

class FEGameInterface;

class FEPackage : public FENode {
public:
    // "Init": the script every object starts with.
    static constexpr u32 kInitScript = 0x001744B3;
    // "Set Current Button": a script event that moves the highlight.
    static constexpr u32 kSetCurrentButton = 0x1B3909AA;
    static constexpr u32 kButtonHighlight = 0xABC08912;   // "BUTTON_HIGHLIGHT"
    static constexpr u32 kButtonUnhighlight = 0x55D1E635; // "BUTTON_UNHIGHLIGHT"

    FEPackage() = default;
    FEPackage(const FEPackage&) = delete;
    FEPackage& operator=(const FEPackage&) = delete;
    // Frees everything the package owns, objects last.
    ~FEPackage() override;

    // The host loads the resources; then objects and list-box cells take
    // their handles and the mouse states are built. The host's answer.
    bool Startup(FEGameInterface* host);
    void Shutdown(FEGameInterface* host);
    // Handle and UserParam of each object's request (list boxes: per cell).
    void ConnectObjectResources();
    // One state per mouse-aware object in walk order, each with its offset.
    void BuildMouseObjectStateList();
    FEObjectMouseState* GetMouseObjectState(FEObject* object);
    // The object's position carried out through its enclosing groups' size
    // and position (rotation and pivot play no part); (0, 0) when it is not
    // in the package.
    FEPoint OffsetCalculatron(FEObject* object) const;
    void UpdateMouseObjectOffsets(FEObject* object);

    FEMessageResponse* FindResponse(u32 messageHash) const;
    FEMsgTargetList* GetMessageTargets(u32 messageHash) const;
    FELibraryRef* FindLibraryReference(u32 refId) const;
    // Keeps the first entries; new ones get the defaults.
    void SetNumLibraryRefs(u32 n);
    void SetNumResources(u32 n);
    void SetNumMsgTargets(u32 n);
    // Frees the old copy; null allowed.
    void SetFilename(const char* name);

    // Every object (depth first) starts its "Init" script at time 0, all dirty.
    void InitializePackage();
    // Top-level objects in order, groups depth first; false as soon as the callback says so.
    bool ForAllObjects(FEObjectCallback* callback);
    FEObject* FindObjectByHash(u32 nameHash);
    FEObject* FindObjectByGUID(u32 guid);
    // With sendMessages, the old button hears BUTTON_UNHIGHLIGHT and the new
    // one BUTTON_HIGHLIGHT (or UNHIGHLIGHT), each also sent to sound.
    void SetCurrentButton(FEObject* button, bool sendMessages, bool highlight);

    // Stores both, then updates every top-level object in order.
    void Update(FEngine* engine, s32 deltaTime);
    // inherited: the dirty bits of the group the object is in.
    void UpdateObject(FEObject* object, s32 deltaTime, u32 inherited = 0);
    // Each child takes the group's dirty bits as it updates.
    void UpdateGroup(FEGroup* group, s32 deltaTime);
    // The script's tracks at its current time into the object's data block.
    void UpdateObjectTracks(FEObject* object, FEScript* script);
    // The events with from <= time < to (and time = to when to is the
    // script's length), in order, with the object as source.
    void IssueScriptMessages(FEngine* engine, FEObject* object, FEScript* script, s32 from, s32 to);

    // The package as a 32-bit message parameter (its address; 0 for one
    // outside the engine heap's 4 GB).
    u32 AsWord() const;

    u8 mExecuting = 0;          // copied from the engine when pushed
    u8 mIdleOnUnload = 0;
    u8 mIsLibrary = 0;
    u8 mStartIsAccept = 0;      // nothing sets it
    u8 mIsErrorPackage = 0;
    s32 mPriority = 0;          // stacking order; a library's reference count
    u32 mControlMask = 0xFF;
    u32 mSavedControlMask = 0xFF;
    u8 mInputEnabled = 0;
    FEngine* mEngine = nullptr; // set by each update
    s32 mDeltaTime = 0;         // engine time units of the last update
    char* mFilename = nullptr;  // owned
    FEPackage* mParent = nullptr;
    FEMinList mObjects;         // top-level FEObjects in file order, owned
    FEMinList mResponses;       // package-level FEMessageResponses, owned
    u32 mNumResources = 0;
    FEResourceRequest* mResources = nullptr; // engine heap
    u32 mNumMsgTargets = 0;
    FEMsgTargetList* mMsgTargets = nullptr; // engine heap
    FEList mLibraryNames;       // of FENode
    u32 mNumLibraryRefs = 0;
    FELibraryRef* mLibraryRefs = nullptr; // engine heap
    FEObject* mCurrentButton = nullptr;
    FEButtonMap mButtonMap;
    char* mResourceNames = nullptr; // owned copy of the file's name block
    FEObjectMouseState* mMouseStates = nullptr; // engine heap
    u32 mNumMouseStates = 0;

    // All ones: the update keeps the objects' dirty bits; 0: it clears them.
    static u32 uHoldDirtyFlags;
};

// The engine's active packages (or its libraries), in ascending priority.
class FEPackageList : public FEList {
public:
    // After the last package of lower or equal priority (equal ones keep arrival order).
    void AddPackage(FEPackage* package);
    // False when the package is not in the list.
    bool RemovePackage(FEPackage* package);
    void ReplaceParentLinks(FEPackage* from, FEPackage* to);
    FEPackage* FindByNameHash(u32 nameHash) const;
};
