// The game-side speech scheduler: game code schedules speech events, the
// manager keeps them in four lists, checks each against the rules of its
// speech collection, raises it in the speech library through its Csis
// function and orders the events whose sentences are chosen for playback.
// One manager, all static, main thread only.
#pragma once
#include "foundation/memory/slot_pool.h"
#include "sim/iface/hook_call.h"
#include "speech/manager/persistent_speech.h"
#include "speech/manager/speech_module.h"
#include "speech/manager/speech_tables.h"
#include "speech/manager/voice_actor.h"

namespace Attrib::Gen {
class speech;
}

namespace Speech {

enum ScheduleSpeechReturnCode : int {
    kScheduled = 0,
    kNotInThisHub = -1,    // outside a career race day, practice, custom, online
    kNotCreated = -2,
    kProbabilityFailed = -3,
    kRefreshed = -4,       // the same event was waiting and has been refreshed
    kPoolFull = -5,
    kSpeechOff = -6,
    kZeroWord = -7,        // a 32-bit word of the argument record is 0
};

// What the manager asks of the layers around it; installed by the program,
// replaceable in tests. An empty entry gives the fallback stated.
struct ManagerCalls {
    int (*mIsSoundEnabled)() = nullptr;           // IsSoundEnabled (1)
    int (*mIsSpeechEnabled)() = nullptr;          // IsSpeechEnabled (1)
    bool (*mAudioSystemExists)() = nullptr;       // g_pUqXSound is made (false)
    bool (*mAudioPaused)() = nullptr;             // g_UqXIsPaused (false)
    unsigned (*mWorldTimer)() = nullptr;          // WorldTimer, 1/4000 s (0)
    unsigned (*mWallFrames)() = nullptr;          // wall-clock frames, 60 a second (0)
    bool (*mSpeechVolume)(float* out) = nullptr;  // the speech volume option; false: unread (0.0)
    float (*mTrackStreamerBacklog)() = nullptr;   // TheTrackStreamer's backlog (0)
    float (*mPlayerSpeedMph)() = nullptr;         // the sound AI's player speed (0)
    int (*mAudioRandom)() = nullptr;              // UqXSound::Random(-1) (1)
    // Creates the game speech module (null: none yet); owned by the manager.
    Module* (*mCreateGameSpeech)() = nullptr;
    // The race-day test of scheduling; empty: the game's own (race status,
    // current hub, hub type, practice, custom hub, online).
    bool (*mSpeechAllowedHere)() = nullptr;
};
inline constinit ManagerCalls gManagerCalls;

// The speech option, read the same way by the manager and the game's module: on while unset.
inline bool SpeechEnabled() { return Sim::CallOr(1, gManagerCalls.mIsSpeechEnabled) != 0; }

// A list of scheduled events: the pool's 200 slots bound it, so it never grows.
class EventList {
public:
    static constexpr int kCapacity = 200;
    int size() const { return mCount; }
    bool empty() const { return mCount == 0; }
    ScheduledSpeechEvent* operator[](int i) const { return mItems[i]; }
    ScheduledSpeechEvent** begin() { return mItems; }
    ScheduledSpeechEvent** end() { return mItems + mCount; }
    void push_back(ScheduledSpeechEvent* e);
    void push_front(ScheduledSpeechEvent* e);
    ScheduledSpeechEvent* pop_front();
    void erase(int i);
    bool remove(ScheduledSpeechEvent* e); // the first entry that is e
    bool contains(const ScheduledSpeechEvent* e) const;
    void clear() { mCount = 0; }

private:
    ScheduledSpeechEvent* mItems[kCapacity] = {};
    int mCount = 0;
};

class Manager {
public:
    static constexpr int kNumModules = 3;
    static constexpr int kModules = kNumModules;
    static constexpr int kModulePolice = 1;
    enum List { kIncoming = 0, kFiltered = 1, kPlayback = 2, kInterrupt = 3, kNumLists = 4, kAnyList = 4 };
    static constexpr int kEventPoolSlots = 200;
    static constexpr int kSamplePoolSlots = 150;
    static constexpr int kSampleIndexSize = 150;
    static constexpr int kEvtHistorySize = 10;
    static constexpr int kAllChecks = -1;
    static constexpr float kTrackStreamerBacklogThresh = 1.0f;

    // ---- life cycle ----
    static void Init(int mode);
    static void Init2();
    static void Destroy();
    static void Update(float dt);
    static void Deduce();
    // Releases every event of the four lists and empties the pending requests.
    static void ClearPlayback();

    // ---- scheduling ----
    template <class T>
    static ScheduleSpeechReturnCode ScheduleSpeech(const T& args, const Csis::InterfaceId& id,
                                                   Csis::FunctionHandle& handle, VoiceActor* speaker) {
        static_assert(sizeof(T) <= kArgBytes, "a speech event's argument record holds at most 64 bytes");
        static_assert(sizeof(T) % 4 == 0, "argument records are 32-bit words");
        return ScheduleSpeechPartII(sizeof(T), &args, id, handle, speaker);
    }
    static ScheduleSpeechReturnCode ScheduleSpeechPartII(unsigned size, const void* record, const Csis::InterfaceId& id,
                                                         Csis::FunctionHandle& handle, VoiceActor* speaker);

    // ---- queries ----
    static Module* GetSpeechModule(int index); // null outside 0..2
    static bool IsPlaying(int index);
    static bool IsCopSpeechPlaying(SPCHType_1_EventID id);
    static bool IsCopSpeechBusy();
    static void AttachSFXOBJ(int index, SndBase* object, int type);
    static bool RecallSpeechEvent(SPCHType_1_EventID id);
    static bool IsQueued(SPCHType_1_EventID id, int list);
    static void Expire(ScheduledSpeechEvent* e);
    static int FlushSpeechForActor(VoiceActor* actor);
    static void NotifyEventCompletion(ScheduledSpeechEvent* e, bool notify);
    static float IsEventDead(ScheduledSpeechEvent* e);
    static ScheduledSpeechEvent* GetNextEvent();
    static int GetTimeSinceLastEvent(int index);

    // ---- validation (the steps of Deduce) ----
    static int PreValidate(ScheduledSpeechEvent* e);
    static int PostValidate(ScheduledSpeechEvent* e, int mask);
    static void ServiceFilteredEvents();
    static bool ServiceInterruptEvents();
    static int IndirectSpeechEvent(ScheduledSpeechEvent* e, bool chooseOnly);
    static bool CanPlayback(const Attrib::Gen::speech& collection);

    // ---- library hooks ----
    static int SampleRequestCallback(SPCHType_SampleRequestData* request);
    static int TestSentenceRuleCallback(EventSpec*, int, int, int) { return 0; }
    static void SetSentenceRuleCallback(EventSpec*, int, int, int) {}
    static SPCHType_EventRuleResult EventRuleCallback(EventSpec*) { return kSpchEventPlay; }
    static int ReparmCallback(int, unsigned*) { return 0; }
    static void SpchLibAbort(const char* format, ...);
    static int GetTicker(int = 0, void** = nullptr);

    // ---- sample records ----
    static SpeechSampleData* GetUncachedSample(Module* module, SPCHType_SampleRequestData* request);
    static u64 GenUniqueKey(int a, int b);
    static void DropSample(SpeechSampleData* sample);

    // ---- state ----
    static SpeechHashIDMap mHashMap;
    static EventHistory mGlobalHistory;
    static EventList mEvents[kNumLists];
    static SampleReqList mSampleRequests;
    static PersistantSpeechData mPersistantSpeechData;
    static SPCHType_1_EventID mEvtHistory[kEvtHistorySize]; // newest first
    static int mEvtHistoryCount;
    static Module* m_SpeechModule[kNumModules];
    static ScheduledSpeechEvent* mCurrentEvent;
    static SlotPool* mEventPool;
    static SlotPool* mSamplePool;
    static int m_speechMode;
    static int m_numberSpeechBanks;
    static char* m_SPEECH_bankPtrMem;
    static bool m_SPEECH_initted;
    static int m_gameSpeechInitted;
    static float m_timestep;
    static float m_deadair;
    static float m_clock_in_ms;
    static s16 m_frameindex;
    static s16 mLastSpeakerID;
    static float mProbPlayback;
    static int mSampleReqTimer;
    static u8 m_speechDisable; // non-zero: sample requests are refused
    static unsigned gSpeechSeed;

    static int Now(); // WorldTimer
    static int GetNumSamples() { return mSampleIndexCount; }

    // ---- test support ----
    // A test's own module at index (not owned; null clears the slot).
    static void SetSpeechModule(int index, Module* module);
    // The stand-in module at index, made on first use, stream playing as said.
    static void SetPlaying(int index, bool playing);
    static void UseStandInModule(int index);
    static int GetClears();
    static void ResetForTests();

private:
    friend class ScheduledSpeechEvent;
    static void Release(ScheduledSpeechEvent* e);
    static void PopulateHashMap();

    struct SampleIndexEntry {
        u64 mKey;
        SpeechSampleData* mSample;
    };
    static SampleIndexEntry mSampleIndex[kSampleIndexSize];
    static int mSampleIndexCount;
};

} // namespace Speech
