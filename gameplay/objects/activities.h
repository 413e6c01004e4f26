// Activities, their states and their script handlers. An activity is a state
// machine written in scripts: while it runs, the handlers of its current
// state are registered with the post office and each delivered message runs
// handler(activity, message, vars). Its variables outlive script-heap resets
// (and, for persistent activities, the activity) as a table stream in its
// object state block.
#pragma once
#include "gameplay/objects/runtime_instance.h"
#include "sim/events/event.h"
#include "sim/events/event_query.h"
#include "sim/events/event_registry.h"

#include <map>
#include <vector>

struct lua_State;
struct LuaMessageDeliveryInfo;
class GState;
class GHandler;

namespace Gameplay {
inline constexpr u32 kPersistentKey = 0xE4542E9Bu;      // activity, byte
inline constexpr u32 kStateActivityKey = 0xA0697302u;   // state: owning activity (template)
inline constexpr u32 kHandlerStateKey = 0x918C796Eu;    // handler: its state
inline constexpr u32 kHandlerActivityKey = 0x857FE432u; // handler: the activity it was written for
inline constexpr u32 kHandlerMessageKey = 0x9E8910EFu;  // handler: message kind answered
inline constexpr u32 kHandlerEveryFilterKey = 0x0D038CFAu; // handler, byte: every filter must pass
inline constexpr u32 kFilterBlocksKey = 0x56E1436Du;    // FilterBlocks: array of blobs
inline constexpr u32 kBytecodeKey = 0x9A4A020Au;        // bytecode: blob
inline constexpr u32 kMStateEnter = stringhash32("MStateEnter");
inline constexpr u32 kMStateExit = stringhash32("MStateExit");
} // namespace Gameplay

// A sized block of loaded data: {u32 size, pointer to data}.
struct GBlob {
    u32 mSize;
    Ptr32<const u8> mData;
};
static_assert(sizeof(GBlob) == 8);

class GActivity : public GRuntimeInstance {
public:
    static constexpr GameplayObjType kType = kGameplayObjType_Activity;
    // Byte layout of the saved variable block's header (big-endian, as stored).
    static constexpr u32 kVarHeaderSize = 8;
    static constexpr u16 kVarFlagRunning = 0x1;
    static constexpr u16 kVarFlagDone = 0x2;

    explicit GActivity(Attrib::Key collectionKey);
    ~GActivity() override;
    GameplayObjType GetType() const override { return kType; }

    // Starts the activity: its triggers become active, then it enters "initial"
    // (through EChangeState) or, resumed, registers its current state again.
    void Run();
    // Stops it: triggers released, handlers unregistered; the state is kept.
    void Suspend();
    void Reset();
    // Starts over in the named state (else "initial"): the variables, saved
    // state and current state are dropped first, so no handler of the old
    // run sees the new one. False when it has neither state (it runs with none).
    bool RestartIn(const char* stateName);
    bool IsRunning() const { return mRunning; }
    unsigned GetRunCount() const { return mRunCount; }
    bool IsPersistent() const { return Value<u8>(Gameplay::kPersistentKey) != 0; }

    GState* GetCurrentState() const { return mCurrentState; }
    GState* GetRegisteredState() const { return mRegisteredState; }
    bool AreVarsLoaded() const { return mVarsLoaded; }
    GState* GetStateByName(const char* name) const;
    // Queues the change; it takes effect when the event runs.
    void RequestState(GState* state);
    void EnterState(GState* state);

    void HandleMessage(LuaMessageDeliveryInfo* delivery);
    void HandleLocalMessage(u32 kind);

    void PushActivityVars(lua_State* L);
    void ClearActivityVars(lua_State* L);
    int BuildActivityTables(lua_State* L);
    void SerializeVars(bool clear);
    void DeserializeVars();

    // Raises (or lowers) the activation of every trigger the instance connects
    // to, descending into connected instances flagged to be walked and into
    // its children, each instance once.
    static void ActivateReferencedTriggers(bool activate, GRuntimeInstance* instance);

    // The script runtime's calls into activities and handlers.
    static void InstallScriptCalls();

private:
    typedef std::map<GState*, std::vector<GHandler*>> StateTable;
    void GatherStatesAndHandlers();
    unsigned StoreHandlers(GState* state, std::vector<GHandler*>* out) const;
    bool CollectionIsStateForActivity(const GState* state) const;
    bool CollectionIsHandlerForState(const GState* state, const GHandler* handler) const;
    void RegisterMessageHandlers(GState* state);
    void UnregisterMessageHandlers();
    static int ChangeStateFromScript(lua_State* L);

    GState* mCurrentState = nullptr;
    GState* mRegisteredState = nullptr;
    StateTable mStateTable;
    unsigned mRunCount = 0;
    bool mRunning = false;
    bool mVarsLoaded = false;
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
    // A chunk this large or smaller decompresses into a buffer on the stack.
    static constexpr u32 kStackChunkBytes = 4096;
    static constexpr u32 kMaxChunkBytes = 1u << 20; // handler chunks are a few kilobytes

    explicit GHandler(Attrib::Key collectionKey) : GRuntimeInstance(collectionKey, kType) {}
    ~GHandler() override;
    GameplayObjType GetType() const override { return kType; }

    u32 GetMessageKind() const { return Value<u32>(Gameplay::kHandlerMessageKey); }
    bool IsAttached() const { return mAttached; }
    void HandleMessage(LuaMessageDeliveryInfo* delivery);
    // Runs the handler's chunk once per script heap; false when it did not run.
    bool Attach(lua_State* L);
    // Runs a stored chunk, plain or LZ-compressed; false when it does not run.
    static bool RunChunk(lua_State* L, const u8* data, u32 size);
    void Detach(lua_State* L);
    void NotifyBytecodeFlushed() { mAttached = false; }
    bool MessagePassesFilters(LuaMessageDeliveryInfo* delivery);
    // "h_%08X" of the collection key.
    void FunctionName(char (&name)[16]) const;

    // Where filter queries come from (tests install their own).
    static EventSys::Query::QueryFunction (*sLookupQuery)(unsigned key);
    // Where the last chunk was decompressed (tests): 0 none, 1 stack, 2 heap.
    static int sLastChunkBuffer;

private:
    bool mAttached = false;
};

// {activity key, state key}: when run, the activity enters the state, when
// both are still live. The keys make the change safe against either object
// going away before the queue runs.
class EChangeState : public EventSys::Event {
public:
    EChangeState(u32 activityKey, u32 stateKey)
        : Event(sizeof(EChangeState)), mActivityKey(activityKey), mStateKey(stateKey) {}
    ~EChangeState() override;
    const char* GetEventName() const override;
    // Only the activity makes it (it names live objects): no Fire, no fields.
    static const EventSys::EventDefinition EventDefinition;
    u32 mActivityKey;
    u32 mStateKey;
};
