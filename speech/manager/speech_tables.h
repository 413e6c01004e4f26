// The speech manager's fixed tables: collection keys to event ids and back,
// the history of every event id, the scheduled events with their sample
// slots, the pending sample requests and the records of fetched samples.
#pragma once
#include "foundation/utl/vector.h"
#include "platform/os_types.h"
#include "speech/library/spch_library.h"

#include <cstddef>

namespace Csis {
struct InterfaceId;
struct FunctionHandle;
} // namespace Csis

using SPCHType_1_EventID = int;

namespace Speech {

class VoiceActor;

inline constexpr SPCHType_1_EventID kNoEvent = 569; // no event; also the capacity of the per-event tables
inline constexpr int kNumEventIds = 569;
inline constexpr int kMaxSamples = 7;               // sample slots of one event
inline constexpr int kArgBytes = 64;                // argument record room of one event
inline constexpr int kNumSpeakers = 5;              // speaker ids with a history bit

struct SpeechEventPair {
    u32 mKey;
    SPCHType_1_EventID mID;
};

class SpeechHashIDMap : public UTL::FixedVector<SpeechEventPair, kNumEventIds, 16> {
public:
    // Behind every pair with the same or a smaller id; nothing when full.
    void Add(unsigned long key, SPCHType_1_EventID id);
    SPCHType_1_EventID GetID(unsigned long key) const; // kNoEvent when no pair has key
    unsigned long GetHash(SPCHType_1_EventID id) const; // 0 when the id is absent
};

struct History {
    int mTime;     // WorldTimer (1/4000 s) of the last recorded play
    u16 mCount;
    u16 mSpeakers; // bit s: speaker s was recorded

    void Touch(unsigned short speaker, int now);
};

struct HistoryPair {
    SPCHType_1_EventID mID;
    History mHistory;
};

class EventHistory : public UTL::FixedVector<HistoryPair, kNumEventIds, 16> {
public:
    // One pair per collection of the speech class, then Reset.
    void Init();
    void Reset();
    void Add(SPCHType_1_EventID id);
    History* Find(SPCHType_1_EventID id);
    const History* Find(SPCHType_1_EventID id) const;
    int GetCount(SPCHType_1_EventID id) const; // -1 when absent
    int GetTime(SPCHType_1_EventID id) const;  // 0 when absent
    void Touch(SPCHType_1_EventID id, unsigned short speaker);
};

// One fetched sample. Records live in the sample pool and the sample index.
struct SpeechSampleData {
    u64 mKey = 0;
    int mFilePos = 0;     // bytes into the speech data
    int mSize = 0;
    int mCreated = 0;     // WorldTimer
    int mReleased = 0;
    int mLastQueued = 0;  // WorldTimer
    int mStreamRequest = -1; // the stream's id of the request that plays it
    u8 mLoaded = 0;
    u8 mInUse = 0;        // an event's slot holds it
    u8 mResident = 0;
    u16 mRefs = 0;        // event slots holding it: the record is dropped when the last lets go

    void Destruct() {}
};

// A pending sample request: the library's request, the event that receives
// the sample and the slot to fill (0xFF: the next free one).
struct SPCHSampleRequest {
    SPCHType_SampleRequestData mRequest;
    class ScheduledSpeechEvent* mEvent;
    u32 mWord;
    u8 mSlot;

    SPCHSampleRequest& operator=(const SPCHSampleRequest& o) = default;
};

// The pending sample requests: reserved for 20, which nothing outgrows (no
// step of the game fills it yet); a request past them is refused.
class SampleReqList {
public:
    static constexpr int kCapacity = 20;
    int size() const { return mCount; }
    bool empty() const { return mCount == 0; }
    SPCHSampleRequest& operator[](int i) { return mItems[i]; }
    bool push_back(const SPCHSampleRequest& r) {
        if (mCount >= kCapacity) return false;
        mItems[mCount++] = r;
        return true;
    }
    void erase(int i) {
        for (int k = i; k + 1 < mCount; ++k) mItems[k] = mItems[k + 1];
        --mCount;
    }
    void make_empty() { mCount = 0; }

private:
    SPCHSampleRequest mItems[kCapacity] = {};
    int mCount = 0;
};

class ScheduledSpeechEvent {
public:
    static constexpr u16 kFlagHeld = 1;
    static constexpr u16 kFlagDelayed = 2;

    // One slot of the manager's event pool; null when there is none or it is full.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* p);

    ScheduledSpeechEvent(const Csis::InterfaceId* id, Csis::FunctionHandle* handle);
    // Detaches it from the current event, its samples and the pending requests.
    ~ScheduledSpeechEvent();
    ScheduledSpeechEvent(const ScheduledSpeechEvent&) = delete;
    ScheduledSpeechEvent& operator=(const ScheduledSpeechEvent&) = delete;

    // Marks the sample in use; slot 0xFF appends it. False (nothing changed)
    // for a null sample or a slot past the seven.
    bool AddSample(SpeechSampleData* sample, unsigned char slot);
    void* GetData(unsigned* size) {
        if (size) *size = kArgBytes;
        return mArgs;
    }
    static bool sort_nested_priority(const ScheduledSpeechEvent* a, const ScheduledSpeechEvent* b);

    const Csis::InterfaceId* mInterfaceId;
    Csis::FunctionHandle* mHandle;
    SPCHType_1_EventID mEventID = kNoEvent;
    VoiceActor* mSpeaker = nullptr; // not owned
    int mScheduleTime;              // WorldTimer
    int mCreationTime;
    int mFinishTime = 0;
    SpeechSampleData* mSamples[kMaxSamples] = {};
    u8 mPhraseCount = 0;
    u8 mReady = 0;
    u8 mSamplesAdded = 0;
    u8 mPriority = 0;
    s16 mFrameSequence;
    u16 mFlags = 0;
    alignas(8) u8 mArgs[kArgBytes] = {};
};

// The slot a scheduled event takes: the stated 128 bytes hold 4-byte
// pointers; here they are native, so the slot is the object's size.
inline constexpr int kEventSlotSize = int((sizeof(ScheduledSpeechEvent) + 15) & ~std::size_t(15));

} // namespace Speech
