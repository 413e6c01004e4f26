// A package as the object update sees it: its top-level objects, its run
// state (executing, the frame time, the engine it was updated by) and its
// current button. The per-frame object update lives here: script clocks,
// chaining, looping and stopping, track evaluation, script events and the
// dirty bits that tell the host what to redraw. Loading, resources, the
// button map and mouse states build on this record.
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
    ~FEPackage() override = default;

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
    void UpdateObject(FEObject* object, s32 deltaTime);
    // Each child takes the group's dirty bits, then updates.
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
    FEngine* mEngine = nullptr; // set by each update
    s32 mDeltaTime = 0;         // engine time units of the last update
    FEMinList mObjects;         // top-level FEObjects in file order, owned
    FEObject* mCurrentButton = nullptr;

    // All ones: the update keeps the objects' dirty bits; 0: it clears them.
    static u32 uHoldDirtyFlags;
};
