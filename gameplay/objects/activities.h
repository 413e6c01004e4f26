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

    // Starts the activity. What it then runs (its states and handlers) comes
    // with the script runtime; until then starting is counted.
    void Run() { ++mRunCount; }
    unsigned GetRunCount() const { return mRunCount; }

private:
    unsigned mRunCount = 0;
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
