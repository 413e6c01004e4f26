// Activities, states and message handlers as runtime instances. So far the
// kinds themselves: what they run (states entered, handlers called) comes with
// the script runtime.
#pragma once
#include "gameplay/objects/runtime_instance.h"

class GActivity : public GRuntimeInstance {
public:
    static constexpr GameplayObjType kType = kGameplayObjType_Activity;
    explicit GActivity(Attrib::Key collectionKey) : GRuntimeInstance(collectionKey, kType) {}
    GameplayObjType GetType() const override { return kType; }

    // Starts the activity: the triggers it references become active. What it
    // then runs (its states and handlers) comes with the script runtime; until
    // then every start asked for is counted.
    void Run();
    // Stops it: its triggers are released.
    void Suspend();
    bool IsRunning() const { return mRunning; }
    unsigned GetRunCount() const { return mRunCount; }

    // Raises (or lowers) the activation of every trigger the instance connects
    // to, descending into connected instances flagged to be walked and into
    // its children.
    static void ActivateReferencedTriggers(bool activate, GRuntimeInstance* instance);

private:
    unsigned mRunCount = 0;
    bool mRunning = false;
};

class GState : public GRuntimeInstance {
public:
    static constexpr GameplayObjType kType = kGameplayObjType_State;
    explicit GState(Attrib::Key collectionKey) : GRuntimeInstance(collectionKey, kType) {}
    GameplayObjType GetType() const override { return kType; }
};

class GHandler : public GRuntimeInstance {
public:
    static constexpr GameplayObjType kType = kGameplayObjType_Handler;
    explicit GHandler(Attrib::Key collectionKey) : GRuntimeInstance(collectionKey, kType) {}
    GameplayObjType GetType() const override { return kType; }
};
