// The event sequencer: state machines described by loaded sequence data. An
// engine is one running instance of a sequence, made for an owning object;
// its systems run side by side, each resting in a state, answering stimuli
// with transition actions and running timed actions that fire event lists.
// Every running action advances once per tick (UpdateDelta). Main thread only.
#pragma once
#include "sim/events/event_dynamic_data.h"
#include "sim/events/event_keys.h"
#include "sim/events/event_seq_data.h"
#include "sim/events/expression.h"
#include "sim/events/pipe.h"

#include <cstddef>

namespace UCOM {
class IUnknown;
}

namespace EventSequencer {

using EventSys::Hash32;

// How a stimulus that arrives during a transition is treated.
enum QueueMode {
    QUEUE_DISABLE = 0, // dropped
    QUEUE_SHALLOW = 1, // queued only when the queue is empty
    QUEUE_ALLOW = 2,   // queued when a slot is free
    QUEUE_FLUSH = 3,   // the queue is emptied; taken at once when no transition runs, else dropped
    QUEUE_ABORT = 4,   // the transition is stopped first, then the stimulus is taken at once
};

inline constexpr int kDefaultCapacity = 442;     // engines at once
inline constexpr u32 kMaxActiveSystems = 1024;   // systems running an action at once
inline constexpr u32 kStimulusQueueSlots = 4;
inline constexpr u32 kNoIndex = 0xFFFFFFFFu;
// Entering a state may end a zero-length transition at once and enter the
// next state from inside the first: data that chains such states is cut off
// at this depth (the state is entered without its action) rather than
// recursing without bound.
inline constexpr u32 kMaxStateChain = 32;

// Stimulus and tag keys.
inline constexpr Hash32 gCreateStimulus{"create"};   // sent to every system when its engine is created or reset
inline constexpr Hash32 gTriggerStimulus{"trigger"}; // broadcast by Engine::Trigger
inline constexpr Hash32 gStartAction{"start"};
inline constexpr Hash32 gEndAction{"end"};   // an action ends by itself, is completed or replaced by a response
inline constexpr Hash32 gStopAction{"stop"};
inline constexpr Hash32 gPauseAction{"pause"};
inline constexpr Hash32 gResumeAction{"resume"};
inline constexpr Hash32 gUnloadAction{"unload"};

class Engine;
class System;

// What the sequencer needs from the owner of an engine or of a stimulus.
class IContext {
public:
    virtual UCOM::IUnknown* GetContextOwner() = 0; // handed to filter queries; may be null
    // Fills the owner's words for events about to be fired; false cancels the firing.
    virtual bool GetDynamicData(const System* system, EventSys::DynamicData* data) = 0;
    virtual bool GetContextDebugName(char* text, unsigned long size) = 0;
    virtual ~IContext() = default;
};

// A context carrying a copy of one firing's data (events that act on a
// sequencer with the context they were fired with). On the heap it comes
// from the small-block allocator.
class DynamicContext : public IContext {
public:
    explicit DynamicContext(const EventSys::DynamicData& data) : mData(data) {}
    UCOM::IUnknown* GetContextOwner() override { return nullptr; }
    bool GetDynamicData(const System*, EventSys::DynamicData* data) override {
        *data = mData;
        return true;
    }
    bool GetContextDebugName(char*, unsigned long) override { return false; }

    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

private:
    EventSys::DynamicData mData;
};

// One system of an engine. Made and owned by its engine.
class System {
public:
    System(Engine* engine, const EventSys::Data::EventSeqSystem* data);
    ~System(); // leaves the active list when in an action
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    void SetState(float time, Hash32 state);
    u32 GetInitialState() const; // 0 without data
    bool ProcessStimulus(Hash32 stimulus, float time, IContext* context, QueueMode mode);
    bool InvokeStimulus(Hash32 stimulus, float time, IContext* context);
    bool FireEventTag(Hash32 tag, float time, IContext* context) const;
    bool FireEventTag(Hash32 tag, IContext* context) const; // at the sequencer clock
    void StartAction(const EventSys::Data::EventSeqAction* action, unsigned long nextState, unsigned long flags,
                     float time, IContext* context);
    bool TerminateAction(Hash32 tag, unsigned activeIndex, bool flush, float time, IContext* context);
    // True only when the system left the active list at activeIndex.
    bool Update(unsigned activeIndex, float time);
    void FireTimedEvents(float from, float to, float time) const;
    void FireActionEventList(bool byTag, unsigned index, IContext* context, float time) const;
    // The key the state's filter makes of the stimulus (the stimulus itself without a filter).
    EventSys::Internal::ExprValType ExecuteFilter(const EventSys::Data::EventSeqState* state, Hash32 stimulus,
                                                  IContext* stimulusContext) const;
    void Stop(float time, bool flush, IContext* context);
    void Complete(float time, bool flush, IContext* context);
    void Pause(float time, IContext* context);
    void Resume(float time, IContext* context);
    void Reset(float time, float rate, IContext* context);
    void Flush();
    void Unload();
    void InternalReset(float rate);

    unsigned GetActiveIndex() const; // kNoIndex when not in the active list
    u32 ID() const;                  // the system's key, 0 once unloaded
    IContext* GetContext() const;    // the engine's context or null
    float GetActionRate() const { return mRate; }
    bool IsInAction() const { return mAction != nullptr; }
    bool IsInTransition() const { return IsInAction() && (mActionFlags & EventSys::Data::kActionOwn) == 0; }
    bool IsActionLooping() const { return IsInAction() && (mActionFlags & EventSys::Data::kActionLoops) != 0; }
    bool IsPaused() const { return mPauseTime >= 0.0f; }

    Engine* GetEngine() const { return mEngine; }
    const EventSys::Data::EventSeqSystem* GetData() const { return mData; }
    const EventSys::Data::EventSeqState* GetState() const { return mState; }
    const EventSys::Data::EventSeqAction* GetAction() const { return mAction; }
    u32 GetStateKey() const { return mStateKey; }
    u32 GetNextStateKey() const { return mNextStateKey; }
    u32 GetPredictedStateKey() const { return mPredictedStateKey; }
    float GetActionTime() const { return mActionTime; }
    u32 GetQueued(u32 slot) const { return mQueue[slot]; } // 0 = free

private:
    // Removes this system from the active list, found at `index` or else by search.
    bool LeaveActiveList(unsigned index);
    const EventSys::Data::EventSeqState* StateOrFallback(u32 key) const;

    Engine* mEngine;                              // null once unloaded
    const EventSys::Data::EventSeqSystem* mData;  // may be null (a system reference that named nothing)
    const EventSys::Data::EventSeqState* mState;  // null before the first state is set
    const EventSys::Data::EventSeqAction* mAction; // the running action, null when none
    float mRate;        // action time per second of sequencer time
    float mActionTime;  // seconds of action time; -1 just after the action started
    float mLastUpdate;  // sequencer time of the last advance; -1 just after the action started
    u32 mActionFlags;   // kActionOwn | kActionLoops
    float mPauseTime;   // sequencer time of the pause; -1 when not paused
    u32 mStateKey;
    u32 mNextStateKey;      // entered when the running transition ends
    u32 mPredictedStateKey; // the state the last queued stimulus leads to
    u32 mQueue[kStimulusQueueSlots]; // oldest first, 0 = free
};

// One running instance of a sequence. Made by Create, destroyed by Release;
// its memory comes from the event allocator.
class Engine {
public:
    virtual u32 GetHandle() const { return mHandle; }
    virtual void Release();
    virtual const char* Name() const; // null once unloaded
    virtual void Unload();
    virtual bool IsLoaded() const { return mData != nullptr; }
    virtual IContext* GetContext() const { return mContext; }
    virtual void SetContext(IContext* context) { mContext = context; }
    virtual u32 NumSystems() const { return mNumSystems; }
    virtual u32 GetSystemID(unsigned i) const;
    virtual System* GetSystemByIndex(unsigned i) const;
    virtual System* FindSystem(Hash32 key) const;
    virtual bool AnySystemInAction() const;
    virtual bool ProcessStimulus(Hash32 system, Hash32 stimulus, float time, IContext* context, QueueMode mode);
    virtual bool ProcessStimulus(Hash32 stimulus, float time, IContext* context, QueueMode mode);
    virtual bool Trigger(float time, IContext* context, QueueMode mode);
    virtual bool FireEventTag(Hash32 tag, IContext* context);
    virtual void Flush();
    virtual void Stop(float time, bool flush, IContext* context);
    virtual void Complete(float time, bool flush, IContext* context);
    virtual void Pause(float time, IContext* context);
    virtual void Resume(float time, IContext* context);
    virtual void Reset(float time);
    virtual void SetVerbose(bool verbose) { mVerbose = verbose; }
    virtual bool IsVerbose() const { return mVerbose; }
    // Destroys the systems (leaving the active list) and leaves the instance
    // map; fires nothing.
    virtual ~Engine();

    const EventSys::Data::EventSeqEngine* GetData() const { return mData; }

    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

private:
    friend Engine* Create(IContext* context, Hash32 engineName, float time, float rate);
    Engine(const EventSys::Data::EventSeqEngine* data, IContext* context, u32 handle);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    const EventSys::Data::EventSeqEngine* mData; // null once unloaded
    IContext* mContext;                          // may be null; not owned
    System* mSystems;                            // owned: event allocator, mNumSystems
    u32 mNumSystems;
    u32 mHandle;
    bool mVerbose;
};

// Sets up the global state: room for `capacity` engines, the clock at 0, no
// running action, no registered data. Starting again forgets the registered
// data and the engines (release every engine first).
void Init(int capacity, bool keepStrings);
void Reset(float time);      // sets the clock
void Update(float time);     // advances every running action; nothing unless later than the clock
void UpdateDelta(float step); // Update(clock + step); nothing for step <= 0
// Null when the sequencer is not started, full, the name is not registered or memory ran out.
Engine* Create(IContext* context, Hash32 engineName, float time, float rate);
Engine* Find(unsigned handle); // null for a handle no live engine has
bool EraseActiveSystem(unsigned index);

float GetClock();               // seconds of simulation time of the last update
u32 GetNumActiveSystems();
System* GetActiveSystem(u32 index); // null past the count
u32 GetNumEngines();

// Registers the engines of the block of `size` bytes at data (a prepared-once
// block: it is prepared and resolved here). Every record is checked on the
// way; a block with any fault registers nothing and returns 0, with the fault
// (offset from data) filled in. Otherwise returns the number of engine entries.
u32 RegisterEngines(void* data, u32 size, DataFault* fault = nullptr);
// Registers the engines of a block registered and unregistered before (not
// prepared again).
u32 RegisterPreparedEngines(const void* data);
// Unloads the live engines made from the block's engines and removes their
// names; returns the number of engine entries. The block must have been registered.
u32 UnregisterEngines(const void* data);
// The registered engine entry (type kTypeEngine) of the name, or null.
const EventSys::Pipe::Data* FindEngineData(Hash32 name);

} // namespace EventSequencer

// The chunk loader and unloader of both event-sequence chunk ids: 1
// (handled) for 0x0003B811 and 0x8003B810, 0 for any other. A block that
// is refused is reported (chunk id, offset, fault) and registers nothing.
struct bChunk;
int LoaderEventSequence(bChunk* chunk);
int UnloaderEventSequence(bChunk* chunk);
