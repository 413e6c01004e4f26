// The records of an event-sequence block as the sequencer reads them once
// the block is resolved (references are addresses, every count has been
// checked against its payload): engines, systems, states, actions, and the
// lookups over their sorted key arrays.
#pragma once
#include "sim/events/event_list_format.h"
#include "sim/events/event_seq_format.h"
#include "sim/events/pipe.h"

#include <cstdint>

namespace EventSys::Data {

class StimulusFilter;
class EventSeqSystem;
class EventSeqState;
class EventSeqAction;

inline constexpr u32 kNotFound = 0xFFFFFFFFu;

namespace Detail {
// A resolved reference word as a pointer (0 = none).
template <class T>
const T* Ref(u32 word) {
    return reinterpret_cast<const T*>(static_cast<uintptr_t>(word));
}
// Lower bound of key in n sorted keys.
u32 LowerBound(const u32* keys, u32 n, u32 key);
inline u32 FindKey(const u32* keys, u32 n, u32 key) {
    u32 i = LowerBound(keys, n, key);
    return (i < n && keys[i] == key) ? i : kNotFound;
}
} // namespace Detail

class EventSeqEngine : public EventSeqEngineHead {
public:
    const char* GetName() const { return Detail::Ref<char>(mName); } // null for none
    u32 GetNumSystems() const { return mNumSystems; }
    const u32* GetSystemKeys() const { return reinterpret_cast<const u32*>(this + 1); }
    const EventSeqSystem* GetSystem(u32 i) const { return Detail::Ref<EventSeqSystem>(GetSystemKeys()[mNumSystems + i]); }
    u32 FindSystemIndex(unsigned long key) const { return Detail::FindKey(GetSystemKeys(), mNumSystems, u32(key)); }
};

class EventSeqSystem : public EventSeqSystemHead {
public:
    u32 GetNumStates() const { return mNumStates; }
    const u32* GetStateKeys() const { return reinterpret_cast<const u32*>(this + 1); }
    const EventSeqState* GetState(u32 i) const { return Detail::Ref<EventSeqState>(GetStateKeys()[mNumStates + i]); }
    // The state of the key, or null (also for a reference that named nothing).
    const EventSeqState* FindState(unsigned long key) const {
        u32 i = Detail::FindKey(GetStateKeys(), mNumStates, u32(key));
        return i == kNotFound ? nullptr : GetState(i);
    }
};

class EventSeqState : public EventSeqStateHead {
public:
    const StimulusFilter* GetFilter() const { return Detail::Ref<StimulusFilter>(mFilter); }
    const EventSeqAction* GetEntryAction() const { return Detail::Ref<EventSeqAction>(mEntryAction); }
    u32 GetNumResponses() const { return mNumResponses; }
    const u32* GetStimulusKeys() const { return reinterpret_cast<const u32*>(this + 1); }
    const EventSeqResponse* GetResponses() const {
        return reinterpret_cast<const EventSeqResponse*>(GetStimulusKeys() + mNumResponses);
    }
    // The response to the stimulus key, or null.
    const EventSeqResponse* FindResponse(unsigned long key) const {
        u32 i = Detail::FindKey(GetStimulusKeys(), mNumResponses, u32(key));
        return i == kNotFound ? nullptr : &GetResponses()[i];
    }
    static const EventSeqAction* ActionOf(const EventSeqResponse& r) { return Detail::Ref<EventSeqAction>(r.mAction); }
};

class EventSeqAction : public EventSeqActionHead {
public:
    u32 GetNumTags() const { return mNumTags; }
    u32 GetNumTimes() const { return mNumTimes; }
    float GetDuration() const { return mDuration; }
    const u32* GetTagKeys() const { return reinterpret_cast<const u32*>(this + 1); }
    const float* GetTimes() const { return reinterpret_cast<const float*>(GetTagKeys() + mNumTags); }
    // Lists 0..t-1 belong to the tags, t..t+m-1 to the moments; null for none.
    const EventList* GetEventList(u32 i) const {
        return Detail::Ref<EventList>(reinterpret_cast<const u32*>(GetTimes() + mNumTimes)[i]);
    }
    u32 GetTagIndex(unsigned long key) const { return Detail::FindKey(GetTagKeys(), mNumTags, u32(key)); }
    // The first moment not below time, or kNotFound when every moment is below it.
    u32 GetTimeIndex(float time) const;
};

// The resolvers of sequence entries (registered with the event data
// resolvers). Each checks its record against its payload and resolves its
// references; a fault fails the block being registered:
// engine: the name (a terminated text) and the systems (type kTypeSystem);
// system: the states; state: the filter, the entry action and each response's
// action; action: its t + m event lists; event list: every event record lies
// in the block with the key its entry lists, and the reference fields of
// records whose definition has kEventHasReferences are resolved. They act
// only while a block is being registered (EventSequencer::RegisterEngines).
void EventSeqEngineResolver(const Pipe::Data* entry, const Pipe::Group* group);
void EventSeqSystemResolver(const Pipe::Data* entry, const Pipe::Group* group);
void EventSeqStateResolver(const Pipe::Data* entry, const Pipe::Group* group);
void EventSeqActionResolver(const Pipe::Data* entry, const Pipe::Group* group);
void EventListResolver(const Pipe::Data* entry, const Pipe::Group* group);

} // namespace EventSys::Data
