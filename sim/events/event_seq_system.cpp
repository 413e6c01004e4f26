// A system of an engine: entering states, taking and queueing stimuli,
// running actions on the sequencer clock and firing their event lists.
#include "sim/events/event_sequencer.h"

#include "sim/events/event.h"
#include "sim/events/event_query.h"
#include "sim/events/sequencer_internal.h"
#include "sim/events/stimulus_filter.h"

namespace EventSequencer {

using EventSys::Data::EventSeqAction;
using EventSys::Data::EventSeqResponse;
using EventSys::Data::EventSeqState;
using EventSys::Internal::ExprValType;
using Internal::gSequencer;

// Runs one system of an engine as a state machine with at most one action at a time. A stimulus
// goes through the current state's filter to find a response; its action then runs as a
// transition, and ending that enters the next state, which may start an entry action of its own.
// While an action runs the system is in the global active list, whose update pass calls Update.
// Event lists fire in the middle of these steps and may end or replace the action, so the code
// checks mAction again after firing. Stimuli sent during a transition can wait in a small queue.
System::System(Engine* engine, const EventSys::Data::EventSeqSystem* data)
    : mEngine(engine), mData(data), mState(nullptr), mAction(nullptr), mRate(1.0f), mActionTime(0.0f),
      mLastUpdate(-1.0f), mActionFlags(0), mPauseTime(-1.0f), mStateKey(0), mNextStateKey(0), mPredictedStateKey(0),
      mQueue{} {}

// The active list holds plain pointers, so a system has to leave it before its memory goes.
System::~System() {
    if (IsInAction()) LeaveActiveList(GetActiveIndex());
}

// Silent: no stop or end event fires and no next state is entered, unlike Stop.
void System::InternalReset(float rate) {
    if (IsInAction()) LeaveActiveList(GetActiveIndex());
    mAction = nullptr;
    mPauseTime = -1.0f;
    mRate = rate;
    mActionTime = 0.0f;
    mLastUpdate = -1.0f;
    mActionFlags = 0;
    mState = nullptr;
    mStateKey = mNextStateKey = mPredictedStateKey = 0;
    for (u32& slot : mQueue) slot = 0;
}

unsigned System::GetActiveIndex() const {
    for (u32 i = 0; i < gSequencer.mNumActiveSystems; ++i)
        if (gSequencer.mActiveSystemList[i] == this) return i;
    return kNoIndex;
}

bool System::LeaveActiveList(unsigned index) {
    // Callers pass the index they hold; it is confirmed so that a stale one can
    // never take another system out of the list.
    if (index >= gSequencer.mNumActiveSystems || gSequencer.mActiveSystemList[index] != this) index = GetActiveIndex();
    // A system that is not in the list arrives here with kNoIndex, which EraseActiveSystem turns
    // down with false.
    return EraseActiveSystem(index);
}

// The index is the distance from the engine's first system, which works because Create builds the
// systems in one array. The result is 0 once the engine is unloaded.
u32 System::ID() const {
    if (mEngine == nullptr || mEngine->GetData() == nullptr) return 0;
    const System* first = mEngine->GetSystemByIndex(0);
    return mEngine->GetSystemID(unsigned(this - first));
}

IContext* System::GetContext() const { return mEngine ? mEngine->GetContext() : nullptr; }

u32 System::GetInitialState() const { return mData ? mData->mInitialState : 0; }

// Null when the fallback is missing too. mData is not tested here; ProcessStimulus does that
// before calling.
const EventSeqState* System::StateOrFallback(u32 key) const {
    const EventSeqState* state = mData->FindState(key);
    return state ? state : mData->FindState(mData->mFallbackState);
}

void System::SetState(float time, Hash32 key) {
    if (mData == nullptr || mEngine == nullptr) return;
    // Stopping a transition enters its next state, which may start that
    // state's action: that one is stopped too before this state is entered.
    // (Data can chain such entries without end, so twice at most; StartAction
    // keeps the active list right if an action still runs.)
    for (int n = 0; n < 2 && IsInAction(); ++n) Stop(time, true, nullptr);
    // mStateKey records the state really entered, so event data names the fallback state and not
    // the unknown key. Without a fallback mState stays null and InvokeStimulus takes nothing.
    mState = mData->FindState(key.GetValue());
    if (mState != nullptr) {
        mStateKey = key.GetValue();
    } else {
        mState = mData->FindState(mData->mFallbackState);
        mStateKey = mData->mFallbackState;
    }
    if (mState == nullptr || mState->GetEntryAction() == nullptr) return;
    // StartAction runs the first update at once, which can end the action and enter a further
    // state on the same call stack. The counter is shared by all systems and so bounds the whole
    // nest, even where events lead from one system into another.
    if (Internal::gStateChainDepth >= kMaxStateChain) return; // entered without its action
    ++Internal::gStateChainDepth;
    StartAction(mState->GetEntryAction(), 0, mState->mEntryFlags, time, nullptr);
    --Internal::gStateChainDepth;
}

void System::StartAction(const EventSeqAction* action, unsigned long nextState, unsigned long flags, float time,
                         IContext* context) {
    if (mEngine == nullptr || action == nullptr) return;
    unsigned index = GetActiveIndex();
    if (index == kNoIndex) {
        // A system is in the active list once: it only joins when it holds no action.
        index = gSequencer.mNumActiveSystems;
        if (!Internal::AppendActiveSystem(this)) return;
    }
    mNextStateKey = u32(nextState);
    mAction = action;
    mActionFlags = u32(flags);
    // FireTimedEvents skips an event exactly at its lower bound. Starting at -1 makes the first
    // span run from -1 to 0, so an event at time 0 still fires.
    mActionTime = -1.0f;
    mLastUpdate = -1.0f;
    FireEventTag(gStartAction, time, context);
    Update(index, time);
}

// Returns true when the slot at activeIndex no longer holds this system, which tells the update
// pass not to advance. The test on mLastUpdate makes a second call for the same time do nothing,
// as happens when a system joins the list during a pass and the pass then reaches it.
bool System::Update(unsigned activeIndex, float time) {
    if (mEngine == nullptr || mAction == nullptr || !(mLastUpdate < time) || IsPaused()) return false;
    // With rate 2, an action time of 1.0 and 0.5 since the last update, the new time is 2.0 and
    // the events after 1.0 up to and including 2.0 fire.
    const float old = mActionTime;
    if (mLastUpdate < 0.0f)
        mActionTime = 0.0f;
    else
        mActionTime += mRate * (time - mLastUpdate);
    FireTimedEvents(old, mActionTime, time);
    if (mAction == nullptr) // an event fired above ended the action
        return activeIndex >= gSequencer.mNumActiveSystems || gSequencer.mActiveSystemList[activeIndex] != this;
    // A negative duration has no end, so such an action runs until something else ends it.
    const float duration = mAction->GetDuration();
    if (duration < 0.0f || mActionTime < duration) {
        mLastUpdate = time;
        return false;
    }
    if (IsInTransition()) return TerminateAction(gEndAction, activeIndex, false, time, nullptr);
    // An action that is not a transition stays active past its end: a looping one starts over,
    // another one goes on counting time.
    mLastUpdate = time;
    if (IsActionLooping()) mActionTime = 0.0f; // the time beyond the end is dropped
    return false;
}

// Covers the times after `from` up to and including `to`; an event at `from` belonged to the
// previous span. The loop stops as soon as a fired event changes the action, since `times` belongs
// to the old one.
void System::FireTimedEvents(float from, float to, float time) const {
    const EventSeqAction* action = mAction;
    if (action == nullptr) return;
    u32 i = action->GetTimeIndex(from);
    if (i == EventSys::Data::kNotFound) return;
    const float* times = action->GetTimes();
    if (times[i] == from) ++i;
    for (; i < action->GetNumTimes() && times[i] <= to && mAction == action; ++i)
        FireActionEventList(false, i, nullptr, time);
}

// True means the running action has the tag; a context may still have held the events back.
bool System::FireEventTag(Hash32 tag, float time, IContext* context) const {
    if (!IsInAction()) return false;
    u32 i = mAction->GetTagIndex(tag.GetValue());
    if (i == EventSys::Data::kNotFound) return false;
    FireActionEventList(true, i, context, time);
    return true;
}

bool System::FireEventTag(Hash32 tag, IContext* context) const { return FireEventTag(tag, GetClock(), context); }

void System::FireActionEventList(bool byTag, unsigned index, IContext* context, float) const {
    if (mAction == nullptr) return;
    EventSys::DynamicData data;
    data.mEngineHandle = mEngine ? mEngine->GetHandle() : 0;
    data.mSystemKey = ID();
    data.mStateKey = mStateKey;
    // The engine's own context fills the data first, then the caller's. Either can cancel the
    // firing by returning false.
    if (IContext* own = GetContext(); own != nullptr && !own->GetDynamicData(this, &data)) return;
    if (context != nullptr && !context->GetDynamicData(this, &data)) return;
    // Lists for tags come first, then those for times: with 3 tags, time index 1 is list 4.
    const u32 list = byTag ? index : mAction->GetNumTags() + index;
    const EventSys::Data::EventList* events = mAction->GetEventList(list);
    if (events == nullptr) return;
    EventSys::Internal::FireEventList(events, &data, mEngine && mEngine->IsVerbose());
}

// Ends the action in a fixed order. The tag fires while mAction is still set, because the lookup
// goes through it. Then the system leaves the list, and only then is the next state entered, so
// its entry action joins at the end of the list. A queued stimulus comes last and so meets the new
// state.
bool System::TerminateAction(Hash32 tag, unsigned activeIndex, bool flush, float time, IContext* context) {
    if (mEngine == nullptr) return false;
    if (flush) Flush();
    bool left = false;
    if (IsInTransition()) {
        FireEventTag(tag, time, context);
        mAction = nullptr;
        mPauseTime = -1.0f;
        left = LeaveActiveList(activeIndex);
        SetState(time, Hash32(mNextStateKey));
    } else if (IsInAction()) {
        FireEventTag(tag, time, context);
        mAction = nullptr;
        mPauseTime = -1.0f;
        return LeaveActiveList(activeIndex); // the queue is not looked at
    }
    bool taken = false;
    if (mQueue[0] != 0) {
        const u32 next = mQueue[0];
        // The queue has no gaps: A, B, 0 becomes B, 0, 0 once A is taken.
        for (u32 k = 0; k + 1 < kStimulusQueueSlots; ++k) mQueue[k] = mQueue[k + 1];
        mQueue[kStimulusQueueSlots - 1] = 0;
        taken = InvokeStimulus(Hash32(next), time, context);
    }
    // Whether the system left the list at activeIndex decides how the update
    // pass goes on, whatever became of the queued stimulus.
    return left || taken;
}

void System::Flush() {
    if (mEngine == nullptr) return;
    for (u32& slot : mQueue) slot = 0;
    // With nothing queued, the next stimulus has to be judged against the state the transition
    // leads to.
    mPredictedStateKey = mNextStateKey;
}

ExprValType System::ExecuteFilter(const EventSeqState* state, Hash32 stimulus, IContext* stimulusContext) const {
    const EventSys::Data::StimulusFilter* filter = state->GetFilter();
    if (filter == nullptr) return ExprValType::FromBits(stimulus.GetValue());
    IContext* own = GetContext();
    UCOM::IUnknown* contextOwner = own ? own->GetContextOwner() : nullptr;
    UCOM::IUnknown* stimulusOwner = stimulusContext ? stimulusContext->GetContextOwner() : nullptr;
    // Zeroed first, so a value that a query does not write reads as zero bits. Each variable fills
    // mNumValues slots from mFirstValue on, and that range has to fit the array.
    ExprValType values[EventSys::Data::kFilterValueCount] = {};
    for (u32 i = 0; i < filter->mNumVariables; ++i) {
        const EventSys::Data::QueryDesc& v = filter->GetVariables()[i];
        if (v.mQueryKey == 0)
            values[v.mFirstValue] = ExprValType::FromBits(stimulus.GetValue());
        else
            EventSys::Query::Invoke(v.mQueryKey, contextOwner, stimulusOwner, filter->GetParameters(v), v.mNumValues,
                                    &values[v.mFirstValue]);
    }
    return EventSys::Internal::EvaluateExpression(filter->GetExpression(), &StimulusFilterLookup, filter, values);
}

bool System::InvokeStimulus(Hash32 stimulus, float time, IContext* context) {
    if (mEngine == nullptr || mState == nullptr) return false;
    const u32 key = ExecuteFilter(mState, stimulus, context).mBits;
    const EventSeqResponse* response = mState->FindResponse(key);
    if (response == nullptr) return false;
    // Tested before the running action is ended, so a full list leaves the system as it was.
    if (gSequencer.mNumActiveSystems >= kMaxActiveSystems) return false;
    // Copied out: ending the running action may enter another state.
    const EventSeqResponse chosen = *response;
    if (IsInAction()) TerminateAction(gEndAction, GetActiveIndex(), false, time, context);
    const EventSeqAction* action = EventSeqState::ActionOf(chosen);
    if (action == nullptr) {
        // No transition to run: the next state is entered at once.
        SetState(time, Hash32(chosen.mNextState));
        return true;
    }
    StartAction(action, chosen.mNextState, 0, time, context);
    return true;
}

bool System::ProcessStimulus(Hash32 stimulus, float time, IContext* context, QueueMode mode) {
    if (mEngine == nullptr || mData == nullptr) return false;
    // Stopping enters the transition's next state, so the stimulus is then judged by that state.
    if (mode == QUEUE_ABORT && IsInTransition()) Stop(time, true, nullptr);
    if (mode == QUEUE_FLUSH && mQueue[0] != 0) Flush();
    if (!IsInTransition()) return InvokeStimulus(stimulus, time, context);

    const bool empty = mQueue[0] == 0;
    // The queue fills from the front, so slot 0 tells whether it is empty and the last slot
    // whether it is full. Other modes find no room while a transition runs.
    const bool room = (mode == QUEUE_SHALLOW && empty) || (mode == QUEUE_ALLOW && mQueue[kStimulusQueueSlots - 1] == 0);
    if (!room) return false;
    u32 slot = 0;
    while (mQueue[slot] != 0) ++slot;
    // Follows the chain of expected states. During a transition to B the first queued stimulus is
    // tested against B; if its response leads to C, the second is tested against C.
    const EventSeqState* state = StateOrFallback(empty ? mNextStateKey : mPredictedStateKey);
    if (state == nullptr) return false;
    const EventSeqResponse* response = state->FindResponse(ExecuteFilter(state, stimulus, context).mBits);
    if (response == nullptr) return false;
    // The stimulus as sent: it meets the filter of the state that holds when it is taken.
    mQueue[slot] = stimulus.GetValue();
    mPredictedStateKey = response->mNextState;
    return true;
}

// Stopping a transition still enters its next state; it is not a way back to the old one.
void System::Stop(float time, bool flush, IContext* context) {
    if (IsInAction()) TerminateAction(gStopAction, GetActiveIndex(), flush, time, context);
}

void System::Complete(float time, bool flush, IContext* context) {
    if (!IsInAction()) return;
    FireTimedEvents(mActionTime, mAction->GetDuration(), time);
    // Asked again because one of the events just fired may have ended the action.
    if (IsInAction()) TerminateAction(gEndAction, GetActiveIndex(), flush, time, context);
}

void System::Pause(float time, IContext* context) {
    if (IsPaused()) return;
    mPauseTime = time;
    FireEventTag(gPauseAction, time, context);
}

void System::Resume(float time, IContext* context) {
    if (mEngine == nullptr || !IsPaused()) return;
    // Last update at 10, paused at 12, resumed at 15: the last update becomes 13, so an update at
    // 16 counts 3, which is 2 before the pause and 1 after it.
    mLastUpdate += time - mPauseTime; // the paused interval does not count
    mPauseTime = -1.0f;
    FireEventTag(gResumeAction, time, context);
}

void System::Reset(float time, float rate, IContext* context) {
    if (mEngine == nullptr) return;
    InternalReset(rate);
    SetState(time, Hash32(GetInitialState()));
    ProcessStimulus(gCreateStimulus, time, context, QUEUE_ALLOW);
}

void System::Unload() {
    if (mEngine == nullptr) return;
    // Fires while mEngine is still set, since the event data needs the engine's handle and
    // context. Clearing mEngine afterwards makes later stimuli and updates return early.
    FireEventTag(gUnloadAction, nullptr);
    InternalReset(mRate);
    mEngine = nullptr;
}

} // namespace EventSequencer
