// The speech manager: start-up and shut-down with the library, scheduling,
// the deduction step with its validation, playback order and the library's
// hooks. Kept in one file: every step reads and moves the same four lists.
#include "speech/manager/speech_manager.h"

#include "audio/system/audio_memory.h"
#include "foundation/memory/allocator.h"
#include "foundation/memory/heap.h"
#include "gameplay/career/hub.h"
#include "gameplay/career/kerbline_game.h"
#include "gameplay/career/message_adapters.h"
#include "gameplay/race/race_status.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "sim/attrib/attrib.h"
#include "sim/attrib/database.h"
#include "sim/iface/hook_call.h"
#include "sim/sim/sim_random.h"
#include "sndlib/csis/csis.h"
#include "speech/manager/speech_format.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Speech {

SpeechHashIDMap Manager::mHashMap;
EventHistory Manager::mGlobalHistory;
// The lists hold plain pointers and do not free what they drop. Code that takes an event out must
// put it in another list or Release it, or its pool slot stays taken.
EventList Manager::mEvents[Manager::kNumLists];
SampleReqList Manager::mSampleRequests;
PersistantSpeechData Manager::mPersistantSpeechData;
SPCHType_1_EventID Manager::mEvtHistory[Manager::kEvtHistorySize] = {};
int Manager::mEvtHistoryCount = 0;
Module* Manager::m_SpeechModule[Manager::kNumModules] = {};
// The event whose sentence is being chosen. IndirectSpeechEvent sets it, and SampleRequestCallback
// attaches the samples it is asked for to this event.
ScheduledSpeechEvent* Manager::mCurrentEvent = nullptr;
SlotPool* Manager::mEventPool = nullptr;
SlotPool* Manager::mSamplePool = nullptr;
int Manager::m_speechMode = 0;
int Manager::m_numberSpeechBanks = 0;
char* Manager::m_SPEECH_bankPtrMem = nullptr;
bool Manager::m_SPEECH_initted = false;
int Manager::m_gameSpeechInitted = 0;
float Manager::m_timestep = 0.0f;
float Manager::m_deadair = 0.0f;
float Manager::m_clock_in_ms = 0.0f;
s16 Manager::m_frameindex = 0;
s16 Manager::mLastSpeakerID = 0;
float Manager::mProbPlayback = 1.0f;
int Manager::mSampleReqTimer = 0;
u8 Manager::m_speechDisable = 0;
unsigned Manager::gSpeechSeed = 0;
Manager::SampleIndexEntry Manager::mSampleIndex[Manager::kSampleIndexSize] = {};
int Manager::mSampleIndexCount = 0;

namespace {

// A speech class whose layout is smaller than the record is refused at load.
const Attrib::Gen::LayoutRequirement sSpeechLayout(Attrib::Gen::kSpeechClass, sizeof(Attrib::Gen::SpeechLayout));

// While TotalledFlag holds, these ids skip the RepeatDelay test in PostValidate. Scheduling 556
// then also clears whatever is queued.
constexpr SPCHType_1_EventID kTotalledEvents[] = {556, 557, 558};
// 4000 ticks make one second.
constexpr float kTicksToSeconds = 0.00025f;

Module sStandIns[Manager::kNumModules];
bool sOwnsModule[Manager::kNumModules] = {}; // made by Init through the factory
int sClears = 0;

int SoundOn() { return Sim::CallOr(1, gManagerCalls.mIsSoundEnabled); }

// Seconds since a stored time, the difference taken as a signed 32-bit value.
float Since(int t) { return float(s32(u32(Manager::Now()) - u32(t))) * kTicksToSeconds; }

bool TotalledFlag() {
    const PersistantSpeechData& p = Manager::mPersistantSpeechData;
    return p.mOpponentTotalledSaid || p.mPlayerTotalled;
}

bool IsTotalledEvent(SPCHType_1_EventID id) {
    return std::find(std::begin(kTotalledEvents), std::end(kTotalledEvents), id) != std::end(kTotalledEvents);
}

// The event's speech collection, opened by the key of its Csis class name.
Attrib::Gen::speech Collection(const ScheduledSpeechEvent* e) {
    const Attrib::Key key = Manager::mHashMap.GetHash(e->mEventID);
    return Attrib::Gen::speech(key, 0);
}

// A hook, when set, replaces the whole test. Otherwise a missing race status, game or hub counts
// as no, and only a career hub outside practice, custom and online play allows speech.
bool GameAllowsSpeech() {
    if (gManagerCalls.mSpeechAllowedHere) return gManagerCalls.mSpeechAllowedHere();
    if (GRaceStatus::fObj == nullptr) return false;
    GKerblineGame* game = GKerblineGame::Get();
    GHub* hub = game ? game->GetCurrentHub() : nullptr;
    if (hub == nullptr || hub->GetHubType() != HubKeys::kHubTypeCareer) return false;
    return !hub->GetPracticeMode() && !hub->IsCustomHub() && !GIMessageAdapter::IsOnlineIntended();
}

void SortList(EventList& list) {
    // The sort is stable, so events that compare equal keep the order they had in the list.
    std::stable_sort(list.begin(), list.end(), ScheduledSpeechEvent::sort_nested_priority);
}

// The speech library's memory comes from the sound command interface's
// allocator. The game's gives slots of one small size, while the library's
// blocks grow with the speech data (a client node per speech function): a
// block that outgrows a slot comes from the audio pool instead. A 16-byte
// tag before each block says where it came from.
constexpr unsigned kSpeechBlockTag = 16;
constexpr u32 kFromCsis = 0x43534953u, kFromAudioPool = 0x41554450u;

void* CSISAllocatorMemAlloc(unsigned size) {
    const unsigned total = size + kSpeechBlockTag;
    // The size limit matters only with the game's slot allocator. With another allocator in place,
    // blocks of whatever size come from Csis::System.
    const bool slots = dynamic_cast<bCsisCoreAllocator*>(Csis::CoreAllocator()) != nullptr;
    const bool pool = slots && total > unsigned(nCsisSlotPoolSizes);
    u8* block = static_cast<u8*>(pool ? gAudioMemoryManager.AllocateMemory(int(total), "speech library", false)
                                      : Csis::System::Alloc(total));
    if (block == nullptr) return nullptr;
    // The source is stored in the block because the free callback gets a pointer and no size, and
    // so could not work out the choice again. The full 16 bytes are skipped, although the tag
    // fills 4, to keep the block's alignment modulo 16.
    const u32 from = pool ? kFromAudioPool : kFromCsis;
    std::memcpy(block, &from, sizeof from);
    return block + kSpeechBlockTag;
}

void CSISAllocatorMemFree(void* p) {
    if (p == nullptr) return;
    // Steps back to the true start of the block. The pointer must come from CSISAllocatorMemAlloc,
    // since the tag is read without a check.
    u8* block = static_cast<u8*>(p) - kSpeechBlockTag;
    u32 from;
    std::memcpy(&from, block, sizeof from);
    if (from == kFromAudioPool)
        gAudioMemoryManager.FreeMemory(block);
    else
        Csis::System::Free(block);
}

} // namespace

int Manager::Now() { return int(Sim::CallOr(0u, gManagerCalls.mWorldTimer)); }

// The event must be out of its list before this call, because the lists would keep the dangling
// pointer.
void Manager::Release(ScheduledSpeechEvent* e) { delete e; }

// ---- life cycle ----

void Manager::Init(int mode) {
    if (!SoundOn() || !SpeechEnabled()) return;
    mSampleIndexCount = 0;
    mEvtHistoryCount = 0;
    ClearPlayback();
    mGlobalHistory.make_empty();
    mSampleRequests.make_empty();
    m_numberSpeechBanks = 0;
    m_speechMode = mode;

    // Destroy deletes this pool and Init makes it again. It may not grow, which is why
    // ScheduleSpeechPartII asks IsFull first and answers kPoolFull.
    if (mEventPool == nullptr) {
        mEventPool = bNewSlotPool(kEventSlotSize, kEventPoolSlots, "ScheduledSpeechEvent slotpool", 0);
        mEventPool->ClearFlag(SLOTPOOL_EXPANDABLE);
    }
    // Unlike the event pool this one may grow and outlives Destroy, so a second Init finds it and
    // keeps it.
    if (mSamplePool == nullptr) {
        mSamplePool = bNewSlotPool(int(sizeof(SpeechSampleData)), kSamplePoolSlots, "SpeechSampleData slotpool", 0);
        mSamplePool->SetFlag(SLOTPOOL_EXPANDABLE);
    }

    const int rate = SPCH_GetSampleDataRate(22050, 16, kCompressionAdpcm10);
    void** vecs = SPCH_GetExtVecs();
    vecs[kSpchExtVecAbort] = reinterpret_cast<void*>(&SpchLibAbort);
    vecs[kSpchExtVecTick] = reinterpret_cast<void*>(static_cast<int (*)(int, void**)>(&GetTicker));
    // Zero means no seed has been drawn yet. The first Init draws one and later ones add 1, so a
    // draw of 41 gives 42 on the next start and the library does not repeat its choices from the
    // same seed.
    gSpeechSeed = gSpeechSeed != 0 ? gSpeechSeed + 1 : unsigned(Sim::CallOr(1, gManagerCalls.mAudioRandom));
    // The memory callbacks go in before SPCH_Init, so that they are in place for whatever it
    // allocates.
    SPCH_SetMemCallbacks(CSISAllocatorMemAlloc, CSISAllocatorMemFree);
    SPCH_Init(SampleRequestCallback, unsigned(std::abs(int(gSpeechSeed))), rate);
    SPCH_InitRuleCallbacks(TestSentenceRuleCallback, SetSentenceRuleCallback);
    SPCH_InitEventRuleCallback(EventRuleCallback);
    SPCH_InitReparmCallback(ReparmCallback);

    if (mode == 1 || mode == 3) m_gameSpeechInitted = 0;
    // A module that is already set, such as one from SetSpeechModule, is kept and not marked as
    // owned. Without the factory hook the slot stays empty, and the other methods allow for that.
    if (mode == 1 && m_SpeechModule[1] == nullptr && gManagerCalls.mCreateGameSpeech) {
        m_SpeechModule[1] = gManagerCalls.mCreateGameSpeech();
        sOwnsModule[1] = m_SpeechModule[1] != nullptr;
        if (m_SpeechModule[1]) m_SpeechModule[1]->Init(0);
    }
    PopulateHashMap();
    mGlobalHistory.Init();
}

void Manager::PopulateHashMap() {
    // The map is filled once and survives Destroy. While the database or the speech class is
    // missing it stays empty, so a later Init tries again.
    if (!mHashMap.empty()) return;
    Attrib::Database* db = Attrib::Database::Get();
    const Attrib::Class* cls = db ? db->GetClass(Attrib::Gen::kSpeechClass) : nullptr;
    if (cls == nullptr) return;
    // Collection key 0 ends the walk. The map ties a collection's key to its event id, and
    // Collection uses it in the other direction.
    for (Attrib::Key k = cls->GetFirstCollection(); k != 0; k = cls->GetNextCollection(k))
        mHashMap.Add(k, Attrib::Gen::speech(cls->GetCollection(k), 0).EventID());
}

// Second half of the start-up, meant to be called again until the module's data is there. In mode
// 1 it returns early until the event data is accepted, and m_SPEECH_initted stays false until
// then.
void Manager::Init2() {
    if (!SoundOn() || !SpeechEnabled()) return;
    Module* m = m_SpeechModule[1];
    if (m_speechMode == 1 && m != nullptr) {
        if (m->IsDataLoaded() && m_gameSpeechInitted == 0) {
            m_numberSpeechBanks += m->GetNumBanks();
            if (void* csi = m->GetCSIptr()) {
                // The subscription changes the sound command interface's shared state, so it is
                // done under its lock.
                Csis::System::Lock();
                Csis::System::Subscribe(csi);
                Csis::System::Unlock();
            }
            unsigned size = 0;
            if (char* dat = m->GetEventDat(&size))
                m_gameSpeechInitted = SPCH_AddEventDB(dat, size, unsigned(m->GetChannel())) == 1 ? 1 : 0;
        }
        if (m_gameSpeechInitted == 0) return;
    }
    // The table is sized from the bank count, so it can be made only after the module's banks are
    // added above. The null test keeps a repeated call from allocating it twice.
    if (m_SPEECH_bankPtrMem == nullptr && m_numberSpeechBanks > 0) {
        m_SPEECH_bankPtrMem = static_cast<char*>(
            bMallocNamed(SPCH_GetBankPtrMemSize(m_numberSpeechBanks), "AUD:Speech Bank Ptrs", 0, 0));
        SPCH_InitBankMem(m_numberSpeechBanks, m_SPEECH_bankPtrMem);
    }
    // Banks are loaded last, once the bank pointer table has been handed to the library.
    if (m_speechMode == 1 && m != nullptr) m->LoadBanks();
    m_SPEECH_initted = true;
}

void Manager::Destroy() {
    if (m_speechMode == 1 && m_SpeechModule[1] != nullptr) {
        if (sOwnsModule[1]) delete m_SpeechModule[1];
        m_SpeechModule[1] = nullptr;
        sOwnsModule[1] = false;
    }
    if (m_SPEECH_bankPtrMem != nullptr) bFree(m_SPEECH_bankPtrMem);
    m_SPEECH_bankPtrMem = nullptr;
    // Events must be released before their pool is flushed and deleted below.
    ClearPlayback();
    mEvtHistoryCount = 0;
    mGlobalHistory.make_empty();
    mSampleRequests.make_empty();
    if (mEventPool != nullptr) {
        bFlushSlotPool(mEventPool);
        bDeleteSlotPool(mEventPool);
        mEventPool = nullptr;
    }
    // The samples go back to their pool, but the pool itself stays for the next Init. Without a
    // pool no sample could have been indexed, so the loop then does nothing.
    for (int i = 0; i < mSampleIndexCount; ++i) mSamplePool->Free(mSampleIndex[i].mSample);
    mSampleIndexCount = 0;
    m_SPEECH_initted = false;
}

void Manager::Update(float dt) {
    m_timestep = dt;
    m_frameindex = 0;
    Module* m = m_SpeechModule[1];
    if (m_speechMode != 1 || m == nullptr || !SpeechEnabled()) return;
    // Seconds of silence, for the DeadAir test. While the stream plays the stored time is now, so
    // this is 0; with the audio paused the large value lets the test pass. A stream last busy 8000
    // ticks ago gives 2.0.
    m_deadair = Sim::CallOr(false, gManagerCalls.mAudioPaused) ? 65535.0f : Since(GetTimeSinceLastEvent(1));
    mProbPlayback = 1.0f;
    // Counterpart of SampleRequestCallback, which holds an event while the track streamer is
    // behind. Once the backlog is below the threshold the holds are lifted and the waiting
    // requests go out together.
    if (!mSampleRequests.empty() &&
        Sim::CallOr(0.0f, gManagerCalls.mTrackStreamerBacklog) < kTrackStreamerBacklogThresh) {
        for (EventList& list : mEvents)
            for (ScheduledSpeechEvent* e : list) e->mFlags = u16(e->mFlags & ~ScheduledSpeechEvent::kFlagHeld);
        m->IssueSampleRequests();
    }
    m->Update();
}

// Drops the queued events and sample requests but keeps the play history and the sample index. The
// count is what GetClears reports.
void Manager::ClearPlayback() {
    ++sClears;
    for (EventList& list : mEvents) {
        // Released after the list is emptied, so no destructor sees a list
        // that still names it.
        EventList held = list;
        list.clear();
        for (ScheduledSpeechEvent* e : held) Release(e);
    }
    mSampleRequests.make_empty();
}

// ---- scheduling ----

ScheduleSpeechReturnCode Manager::ScheduleSpeechPartII(unsigned size, const void* record, const Csis::InterfaceId& id,
                                                       Csis::FunctionHandle& handle, VoiceActor* speaker) {
    // The refusals come in a fixed order and the first one decides the return code. Up to the
    // zero-word test nothing has been changed, so a refused call leaves the queue as it was.
    if (!GameAllowsSpeech()) return kNotInThisHub;
    float volume = 0.0f;
    // A missing hook or one that fails counts as volume 0, which the next test reports as
    // kSpeechOff.
    if (gManagerCalls.mSpeechVolume == nullptr || !gManagerCalls.mSpeechVolume(&volume)) volume = 0.0f;
    if (!SpeechEnabled() || m_speechMode == 3 || !Sim::CallOr(false, gManagerCalls.mAudioSystemExists) || volume == 0.0f ||
        mEventPool == nullptr)
        return kSpeechOff;
    if (mEventPool->IsFull()) return kPoolFull;
    // The record is copied into the event's fixed argument buffer, here and when refreshing, so
    // its size must be checked before either copy.
    if (size > unsigned(kArgBytes)) return kNotCreated;
    const u8* bytes = static_cast<const u8*>(record);
    // Whole words only: a record of 10 bytes has its first two words tested and the last 2 bytes
    // skipped. The memcpy lets the record be unaligned.
    for (unsigned w = 0; w < size / 4; ++w) {
        u32 word;
        std::memcpy(&word, bytes + 4 * w, 4);
        if (word == 0) return kZeroWord;
    }

    // The lower-case name gives the key for both the id and the collection, so the two belong to
    // the same event.
    const Attrib::Key key = Attrib::StringToLowerCaseKey(id.mName);
    const SPCHType_1_EventID eventId = mHashMap.GetID(key);
    const Attrib::Gen::speech collection(key, 0);
    if (eventId == 556 && TotalledFlag()) ClearPlayback();

    for (EventList& list : mEvents)
        for (ScheduledSpeechEvent* e : list) {
            if (e->mEventID != eventId) continue;
            // A queued event of the same id is reused when neither call has a speaker or when the
            // two speakers differ. The same speaker, or a speaker on one side only, leads to a
            // second event.
            const bool neither = e->mSpeaker == nullptr && speaker == nullptr;
            const bool differ = e->mSpeaker != nullptr && speaker != nullptr && e->mSpeaker != speaker;
            if (!neither && !differ) continue;
            // A refresh restarts the lifetime and replaces speaker and arguments. The event keeps
            // its list, priority and flags, and no probability test is made.
            e->mScheduleTime = Now();
            e->mSpeaker = speaker;
            std::memcpy(e->mArgs, record, size);
            return kRefreshed;
        }

    if (!collection.GetLayout().AlwaysPlay && !CanPlayback(collection)) return kProbabilityFailed;

    // Events on the recall list are removed from the queue, in whichever list they wait, before
    // this one joins it.
    for (unsigned i = 0; i < collection.NumRecallList(); ++i) {
        const Attrib::Gen::speech recalled(collection.RecallList(i), 0);
        const SPCHType_1_EventID rid = recalled.EventID();
        if (IsQueued(rid, kAnyList)) RecallSpeechEvent(rid);
    }

    ScheduledSpeechEvent* e = new ScheduledSpeechEvent(&id, &handle);
    if (e == nullptr) return kNotCreated;
    e->mSpeaker = speaker;
    e->mEventID = eventId;
    // Interrupting events get 100 added, so a priority of 5 becomes 105, and GetNextEvent tells
    // them apart by values above 100. The sum is stored in 8 bits, so the data's priority must not
    // exceed 155 for them.
    e->mPriority = u8(collection.GetLayout().Priority + (collection.Interrupt() ? 100 : 0));
    if (collection.GetLayout().Delay > 0.0f) e->mFlags = u16(e->mFlags | ScheduledSpeechEvent::kFlagDelayed);
    mEvents[kIncoming].push_back(e);
    std::memcpy(e->mArgs, record, size);
    return kScheduled;
}

bool Manager::CanPlayback(const Attrib::Gen::speech& collection) {
    // An event with no recorded play passes without a draw.
    if (mGlobalHistory.GetCount(collection.EventID()) == 0) return true;
    // No draw while every draw would pass: the speech volume option, which
    // no input log records, must not move the simulation's random sequence.
    if (mProbPlayback >= 1.0f) return true;
    // At a probability of 0.5 a draw of 32768 passes and 32769 does not.
    return float(Sim::GetRandom()->Generate()) / 65536.0f <= mProbPlayback;
}

// ---- queries ----

Module* Manager::GetSpeechModule(int index) {
    return index >= 0 && index < kNumModules ? m_SpeechModule[index] : nullptr;
}

bool Manager::IsPlaying(int index) {
    const Module* m = GetSpeechModule(index);
    return m != nullptr && m->HasStream() && m->IsStreamPlaying();
}

bool Manager::IsCopSpeechPlaying(SPCHType_1_EventID id) {
    const Module* m = m_SpeechModule[1];
    return m != nullptr && m->GetCurrentEvent() != nullptr && m->GetCurrentEvent()->mEventID == id;
}

// Busy is wider than playing: a busy stream counts even when the module has finished its line.
bool Manager::IsCopSpeechBusy() {
    const Module* m = m_SpeechModule[1];
    return m != nullptr && ((m->GetFlags() & Module::kFlagStreamBusy) != 0 || !m->DonePlaying());
}

void Manager::AttachSFXOBJ(int index, SndBase* object, int type) {
    if (Module* m = GetSpeechModule(index)) m->AttachSFXOBJ(object, type);
}

bool Manager::RecallSpeechEvent(SPCHType_1_EventID id) {
    bool found = false;
    for (EventList& list : mEvents)
        for (int i = 0; i < list.size();) {
            ScheduledSpeechEvent* e = list[i];
            if (e->mEventID != id) {
                ++i;
                continue;
            }
            // The next event moves into this index, so i stays put. The walk goes on through the
            // four lists, which removes duplicates of the id too.
            list.erase(i);
            Release(e);
            found = true;
        }
    return found;
}

bool Manager::IsQueued(SPCHType_1_EventID id, int list) {
    for (int l = 0; l < kNumLists; ++l) {
        if (list != kAnyList && list != l) continue;
        for (ScheduledSpeechEvent* e : mEvents[l])
            if (e->mEventID == id) return true;
    }
    return false;
}

// Unlinks without releasing, so the event is still alive for the caller to use and to free.
void Manager::Expire(ScheduledSpeechEvent* e) { mEvents[kPlayback].remove(e); }

// To be called before an actor goes away, since events keep a plain pointer to it. The events stay
// queued, and with no speaker they pass the distance, view and line-of-sight tests.
int Manager::FlushSpeechForActor(VoiceActor* actor) {
    if (actor == nullptr) return 0;
    int changed = 0;
    for (EventList& list : mEvents)
        for (ScheduledSpeechEvent* e : list)
            if (e->mSpeaker == actor) {
                e->mSpeaker = nullptr;
                ++changed;
            }
    if (mCurrentEvent != nullptr && mCurrentEvent->mSpeaker == actor) mCurrentEvent->mSpeaker = nullptr;
    // The module's current event may already have left the lists through Expire, so it is looked
    // at separately. It does not add to the returned count.
    if (Module* m = m_SpeechModule[1])
        if (ScheduledSpeechEvent* e = m->GetCurrentEvent(); e != nullptr && e->mSpeaker == actor) e->mSpeaker = nullptr;
    return changed;
}

void Manager::NotifyEventCompletion(ScheduledSpeechEvent* e, bool notify) {
    if (e == nullptr) return;
    const int speaker = e->mSpeaker ? e->mSpeaker->GetSpeakerID() : 0;
    // Speaker ids 0 and 1 leave the last speaker unchanged; 0 also stands for an event without a
    // speaker.
    if (u16(speaker) > 1) mLastSpeakerID = s16(speaker);
    // The two uses exclude each other: with notify set only the message goes out, and without it
    // only the history is written. A caller that wants both must call twice.
    if (notify) {
        MNotifySpeechStatus(e).Send(Verude::kPortGameplay);
        return;
    }
    mGlobalHistory.Touch(e->mEventID, u16(speaker));
    // Newest first: with 3 entries, 0 to 2 move to 1 to 3, the new id takes place 0 and the count
    // becomes 4. A full history loses its last entry.
    const int keep = std::min(mEvtHistoryCount, kEvtHistorySize - 1);
    std::copy_backward(mEvtHistory, mEvtHistory + keep, mEvtHistory + keep + 1);
    mEvtHistory[0] = e->mEventID;
    mEvtHistoryCount = keep + 1;
}

// The answer is a time: -1 once the hold is over or when there is none, else the seconds left. A
// HoldTime of 3 with 1 second elapsed gives 2.
float Manager::IsEventDead(ScheduledSpeechEvent* e) {
    const float hold = Collection(e).GetLayout().HoldTime;
    const float elapsed = Since(e->mFinishTime);
    if (hold <= 0.0f || elapsed >= hold) return -1.0f;
    return hold - elapsed;
}

// Returns a point in time in world ticks, not a span; Update turns it into one. No module or a
// playing stream gives now, which is a span of 0.
int Manager::GetTimeSinceLastEvent(int index) {
    const Module* m = GetSpeechModule(index);
    if (m == nullptr || m->IsStreamPlaying()) return Now();
    return m->GetLastBusyTime();
}

// ---- deduction and validation ----

void Manager::Deduce() {
    // Waiting events are set aside here, because putting them back into the incoming list inside
    // the loop would keep it from ending.
    EventList later;
    while (ScheduledSpeechEvent* e = mEvents[kIncoming].pop_front()) {
        switch (PreValidate(e)) {
        case 1: mEvents[kInterrupt].push_back(e); break;
        case 0: mEvents[kFiltered].push_back(e); break;
        case 4: later.push_back(e); break;
        default: Release(e); break;
        }
    }
    for (ScheduledSpeechEvent* e : later) {
        // Mask 1 leaves just the delay and lifetime tests, so an event that waits for another
        // reason is kept until its lifetime runs out.
        if (PostValidate(e, 1) == 2) {
            Release(e);
            continue;
        }
        // An interrupting event moves on even though a check made it wait, because GetNextEvent
        // runs the checks again before it plays. The others return to the front one by one, so A,
        // B come back as B, A.
        if (Collection(e).Interrupt()) mEvents[kInterrupt].push_back(e);
        else mEvents[kIncoming].push_front(e);
    }
    ServiceFilteredEvents();
    // False means that the leading interrupt had no sentence and was released, so the next one
    // gets its turn. Each such pass removes one event, which ends the loop.
    while (!ServiceInterruptEvents()) {
    }
}

namespace {
// The delay step that PreValidate and PostValidate both run first: 4 while
// the delay runs; once over, the schedule time restarts.
bool DelayRuns(ScheduledSpeechEvent* e, const Attrib::Gen::speech& c) {
    if ((e->mFlags & ScheduledSpeechEvent::kFlagDelayed) == 0) return false;
    if (Since(e->mScheduleTime) < c.GetLayout().Delay) return true;
    // The lifetime counts from the end of the delay: with a Delay of 2 and a LifeTime of 3 the
    // event can wait about 5 seconds in all.
    e->mScheduleTime = Manager::Now();
    e->mFlags = u16(e->mFlags & ~ScheduledSpeechEvent::kFlagDelayed);
    return false;
}

// The followed event qualifies when it is playing now. Failing that, a positive window asks
// whether it was last recorded less than that many seconds ago, and without a window it must be
// the newest entry of the history.
bool Qualifies(const Attrib::Gen::speech& c, unsigned i) {
    const Attrib::Key key = c.DepFollow(i);
    const SPCHType_1_EventID id = Manager::mHashMap.GetID(key);
    if (Manager::IsCopSpeechPlaying(id)) return true;
    if (c.GetLayout().FollowWindow > 0.0f) {
        if (Manager::mGlobalHistory.GetCount(id) <= 0) return false;
        return Since(Manager::mGlobalHistory.GetTime(id)) < c.GetLayout().FollowWindow;
    }
    return Manager::mEvtHistoryCount > 0 && Manager::mHashMap.GetHash(Manager::mEvtHistory[0]) == key;
}
} // namespace

// Sorts a new event: 0 for the filtered list, 1 for the interrupt list, 2 to drop, 4 to wait. A
// normal event passes without the full checks, which GetNextEvent makes before playback; an
// interrupting one must pass them here.
int Manager::PreValidate(ScheduledSpeechEvent* e) {
    if (e->mFlags & ScheduledSpeechEvent::kFlagHeld) return 4;
    const Attrib::Gen::speech c = Collection(e);
    if (DelayRuns(e, c)) return 4;
    if (!c.Interrupt()) return 0;
    const int r = PostValidate(e, kAllChecks);
    return r == 0 ? 1 : r;
}

// Answers 0 for pass, 2 for drop and 4 for try again later, with the first failing test deciding.
// The mask selects the tests, except for the delay, which is tested whatever the mask.
int Manager::PostValidate(ScheduledSpeechEvent* e, int mask) {
    if (e == nullptr) return 2;
    const Attrib::Gen::speech c = Collection(e);
    if (DelayRuns(e, c)) return 4;
    const Attrib::Gen::SpeechLayout& l = c.GetLayout();
    if ((mask & 0x001) && Since(e->mScheduleTime) > l.LifeTime) return 2;
    // A negative limit means no limit. A limit of 2 passes at counts 0 and 1; a limit of 0, also
    // read when the attribute is missing, drops the event before its first play.
    if ((mask & 0x002) && c.MaxPlays() > -1 && mGlobalHistory.GetCount(e->mEventID) >= c.MaxPlays()) return 2;
    if ((mask & 0x004) && c.DeadAir() > 0.0f && m_deadair < c.DeadAir()) return 4;
    if (mask & 0x008) {
        const History* h = mGlobalHistory.Find(e->mEventID);
        const bool skip = IsTotalledEvent(e->mEventID) && TotalledFlag();
        if (!skip && h != nullptr && h->mCount > 0 && Since(h->mTime) < l.RepeatDelay) return 4;
    }
    if ((mask & 0x010) && e->mSpeaker != nullptr) {
        const float d = e->mSpeaker->GetDistance();
        const unsigned n = c.NumCullingRange();
        // With a range of 50 and 10, distances 5 and 60 wait and 30 passes. With one value there
        // is no lower bound.
        if ((n >= 1 && d > l.CullingRange.mRange[0]) || (n >= 2 && d < l.CullingRange.mRange[1])) return 4;
    }
    if ((mask & 0x020) && c.NumDepFollow() > 0) {
        bool any = false;
        // One qualifying event from the list is enough.
        for (unsigned i = 0; i < c.NumDepFollow() && !any; ++i) any = Qualifies(c, i);
        if (!any) return 4;
    }
    if ((mask & 0x040) && c.MustBeInView() && e->mSpeaker != nullptr && !e->mSpeaker->IsInView()) return 4;
    if ((mask & 0x080) && c.VoveLOS() && e->mSpeaker != nullptr && !e->mSpeaker->HasLOS()) return 4;
    if (mask & 0x200) {
        // The speed's sign is ignored, so reversing counts like driving forward. A missing upper
        // limit reads as 0 and lets only a standing player through.
        const float mph = std::abs(Sim::CallOr(0.0f, gManagerCalls.mPlayerSpeedMph));
        if (mph < l.MinPlayerRired || mph > c.MaxPlayerRired()) return 4;
    }
    return 0;
}

void Manager::ServiceFilteredEvents() {
    EventList& filtered = mEvents[kFiltered];
    if (filtered.empty()) return;
    SortList(filtered);
    // Works on a copy, with the list emptied first, so every event has to be placed again or
    // released in the loop. Sorting beforehand makes them reach playback in priority order.
    EventList walk = filtered;
    filtered.clear();
    for (ScheduledSpeechEvent* e : walk) {
        if (e->mPhraseCount >= 1) {
            // Its sentence is chosen already: it waits for playback rather
            // than being dropped from every list with its slot still taken.
            mEvents[kPlayback].push_back(e);
            continue;
        }
        const int r = IndirectSpeechEvent(e, false);
        if (r == -5) Release(e);
        else if (r == -2) {
            // -2 means no sentence could be taken up this time, so the event goes back to try
            // again in a later Deduce, unless its lifetime is over.
            if (PostValidate(e, 1) != 2) mEvents[kIncoming].push_front(e);
            else Release(e);
        } else mEvents[kPlayback].push_back(e);
    }
}

// Lets at most one interrupt through to playback per call. True means finished for this round,
// false that the caller should call again.
bool Manager::ServiceInterruptEvents() {
    EventList& interrupts = mEvents[kInterrupt];
    if (interrupts.empty()) return true;
    SortList(interrupts);
    ScheduledSpeechEvent* e = interrupts[0];
    // Cutting in is allowed when nothing is current, or when the current event is interruptible,
    // is only being held after its playback, or is an interrupt of lower priority.
    bool mayCut = true;
    if (const Module* m = m_SpeechModule[1]; m != nullptr && m->GetCurrentEvent() != nullptr) {
        const ScheduledSpeechEvent* cur = m->GetCurrentEvent();
        const Attrib::Gen::speech cc = Collection(cur);
        mayCut = cc.GetLayout().Interruptible != 0 || (m->GetFlags() & Module::kFlagHolding) != 0 ||
                 (cc.Interrupt() && e->mPriority > cur->mPriority);
    }
    if (!mayCut) {
        // The interrupts are not lost: they go back to the incoming list and are checked afresh by
        // the next Deduce.
        for (ScheduledSpeechEvent* i : interrupts) mEvents[kIncoming].push_back(i);
        interrupts.clear();
        return true;
    }
    const int r = IndirectSpeechEvent(e, false);
    if (r == -5) {
        interrupts.erase(0);
        Release(e);
        return false;
    }
    if (r == -2 && PostValidate(e, 1) != 2) {
        interrupts.erase(0);
        mEvents[kIncoming].push_front(e);
        return true;
    }
    EventList& playback = mEvents[kPlayback];
    // The new interrupt replaces those already waiting for playback. Normal events and interrupts
    // with a running delay stay, behind the new one.
    for (int i = 0; i < playback.size();) {
        ScheduledSpeechEvent* p = playback[i];
        if (Collection(p).Interrupt() && (p->mFlags & ScheduledSpeechEvent::kFlagDelayed) == 0) {
            playback.erase(i);
            Release(p);
        } else ++i;
    }
    playback.push_front(e);
    interrupts.erase(0);
    // The interrupts that lost the round are dropped rather than queued, so they do not play late.
    EventList rest = interrupts;
    interrupts.clear();
    for (ScheduledSpeechEvent* o : rest) Release(o);
    return true;
}

// Answers -5 when no sentence fits, -2 when speech is off or the sentence cannot be used, and
// otherwise the result of the Csis call. The callers release the event on -5 and may retry on -2.
int Manager::IndirectSpeechEvent(ScheduledSpeechEvent* e, bool chooseOnly) {
    if (!SpeechEnabled() || m_speechMode == 3 || e == nullptr) return -2;
    Csis::Parameter* args = reinterpret_cast<Csis::Parameter*>(e->mArgs);
    int r = Csis::Function::Call(e->mHandle, args);
    // A handle can fail to reach its function, so it is bound again from the interface id and the
    // call is made once more. A second failure does not stop the choice below.
    if (r < 0) {
        e->mHandle->Set(e->mInterfaceId);
        r = Csis::Function::Call(e->mHandle, args);
    }
    // Must be set before the library chooses and plays, since the sample callback attaches to this
    // event.
    mCurrentEvent = e;
    const unsigned channel = m_SpeechModule[1] ? unsigned(m_SpeechModule[1]->GetChannel()) : 0u;
    int answer = r;
    if (SPCH_Choose(channel) != 1) {
        MNotifySpeechStatus(e).Send(Verude::kPortNoSentence);
        answer = -5;
    } else if (!chooseOnly) {
        const int phrases = SPCH_Play(channel);
        // A sentence of more phrases than the event's seven slots is refused.
        e->mPhraseCount = u8(phrases > kMaxSamples ? 0 : phrases);
        if (e->mPhraseCount == 0) answer = -2;
    }
    // After a failure the caller may release the event, so the pointer must not outlast this call.
    if (answer < 0) mCurrentEvent = nullptr;
    return answer;
}

// Returns the event without taking it out of the playback list; Expire does that. Null means that
// nothing can play yet, not that the list is empty.
ScheduledSpeechEvent* Manager::GetNextEvent() {
    EventList& list = mEvents[kPlayback];
    if (list.empty()) return nullptr;
    // When the list holds interrupts alone, with priorities above 100 such as 105 and 110, their
    // order is kept, so the latest one, pushed to the front, stays first.
    if (list.size() >= 2 &&
        !std::all_of(list.begin(), list.end(), [](const ScheduledSpeechEvent* e) { return e->mPriority > 100; }))
        SortList(list);
    for (int i = 0; i < list.size();) {
        ScheduledSpeechEvent* e = list[i];
        if (!e->mReady) {
            int loaded = 0;
            for (const SpeechSampleData* s : e->mSamples) loaded += s != nullptr && s->mLoaded ? 1 : 0;
            if (e->mPhraseCount != 0 && loaded == e->mPhraseCount) {
                e->mReady = 1;
                // The lifetime starts again once the samples are in, so loading time does not
                // count against the wait for playback.
                if ((e->mFlags & ScheduledSpeechEvent::kFlagDelayed) == 0) e->mScheduleTime = Now();
            } else {
                // An event still loading holds up those behind it: the answer is null whether it
                // is kept or dropped. One without phrases could not become ready and is released.
                if (e->mPhraseCount == 0 || PostValidate(e, 1) == 2) {
                    list.erase(i);
                    Release(e);
                }
                return nullptr;
            }
        }
        const int r = PostValidate(e, kAllChecks);
        if (r == 2) {
            list.erase(i);
            Release(e);
            return nullptr;
        }
        if (r == 0) return e;
        // An event that has to wait is passed over, so a later one that meets its conditions can
        // play first.
        ++i;
    }
    return nullptr;
}

// ---- library hooks and sample records ----

int Manager::SampleRequestCallback(SPCHType_SampleRequestData* request) {
    if (m_speechDisable || request == nullptr || request->mChannel != 0) return 0;
    // Marks the start of a batch: the timer is set when no request is waiting yet.
    if (mSampleRequests.empty()) mSampleReqTimer = GetTicker();
    // With the streamer behind, the event is held. PreValidate makes a held event wait until
    // Update lifts the flag.
    if (mCurrentEvent != nullptr &&
        Sim::CallOr(0.0f, gManagerCalls.mTrackStreamerBacklog) >= kTrackStreamerBacklogThresh)
        mCurrentEvent->mFlags = u16(mCurrentEvent->mFlags | ScheduledSpeechEvent::kFlagHeld);
    SpeechSampleData* sample = GetUncachedSample(m_SpeechModule[1], request);
    if (mCurrentEvent != nullptr) mCurrentEvent->AddSample(sample, 0xFF);
    return 0;
}

void Manager::SpchLibAbort(const char* format, ...) {
    char message[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format ? format : "", args);
    va_end(args);
}

int Manager::GetTicker(int, void**) {
    // Counts wall frames at 60 per second, so 90 frames are about 1500 ms. This clock is separate
    // from the world ticks of Now, and the two must not be mixed.
    m_clock_in_ms = float(Sim::CallOr(0u, gManagerCalls.mWallFrames)) * (1.0f / 60.0f) * 1000.0f;
    return int(m_clock_in_ms);
}

// Interleaves the bits, a's in the even places and b's in the odd, so different pairs give
// different keys. For a = 2, b = 1 the bits make 4 + 2 = 6 and the key is 7. Just the pair -1, -1
// wraps to 0.
u64 Manager::GenUniqueKey(int a, int b) {
    const u64 wa = u64(s64(a)), wb = u64(s64(b));
    u64 key = 0;
    for (int i = 0; i < 32; ++i) {
        key |= ((wa >> i) & 1u) << (2 * i);
        key |= ((wb >> i) & 1u) << (2 * i + 1);
    }
    return key + 1;
}

SpeechSampleData* Manager::GetUncachedSample(Module* module, SPCHType_SampleRequestData* request) {
    const u64 key = GenUniqueKey(request->mBankHandle, request->mOffset);
    // Bank and offset identify a sample, so a repeated request gets the existing record and events
    // can share it.
    for (int i = 0; i < mSampleIndexCount; ++i)
        if (mSampleIndex[i].mKey == key) return mSampleIndex[i].mSample;
    // Callers must expect null: with a full index, without a pool or for an unknown bank no record
    // is made.
    if (mSamplePool == nullptr || mSampleIndexCount >= kSampleIndexSize) return nullptr;
    // A bank the module does not know (-1) has no place in the stream file.
    const int bankOffset = module ? module->GetBankOffset(request->mBankHandle) : 0;
    if (bankOffset < 0) return nullptr;
    SpeechSampleData* s = new (mSamplePool->Malloc()) SpeechSampleData;
    s->mKey = key;
    s->mLoaded = 1;
    s->mCreated = Now();
    s->mSize = request->mSize;
    // The request's offset counts from the start of its bank: offset 512 in a bank at 4096 is read
    // from 4608.
    s->mFilePos = request->mOffset + bankOffset;
    mSampleIndex[mSampleIndexCount++] = {key, s};
    return s;
}

// Events that still point to the sample are not updated here, so none may use it afterwards. The
// later entries move down one place, and a sample not in the index is ignored.
void Manager::DropSample(SpeechSampleData* sample) {
    for (int i = 0; i < mSampleIndexCount; ++i)
        if (mSampleIndex[i].mSample == sample) {
            sample->Destruct();
            mSamplePool->Free(sample);
            std::copy(mSampleIndex + i + 1, mSampleIndex + mSampleIndexCount, mSampleIndex + i);
            --mSampleIndexCount;
            return;
        }
}

// ---- test support ----

void Manager::SetSpeechModule(int index, Module* module) {
    if (index < 0 || index >= kNumModules) return;
    // An owned module is deleted when replaced. The new one stays the caller's and must outlive
    // its time in the slot.
    if (sOwnsModule[index]) delete m_SpeechModule[index];
    sOwnsModule[index] = false;
    m_SpeechModule[index] = module;
}

void Manager::UseStandInModule(int index) {
    if (index >= 0 && index < kNumModules && m_SpeechModule[index] == nullptr) SetSpeechModule(index, &sStandIns[index]);
}

void Manager::SetPlaying(int index, bool playing) {
    UseStandInModule(index);
    if (Module* m = GetSpeechModule(index)) m->SetStreamPlaying(playing);
}

int Manager::GetClears() { return sClears; }

void Manager::ResetForTests() {
    ClearPlayback();
    // Destroy has to run before the sample pool is deleted, as it returns the indexed samples to
    // it.
    Destroy();
    if (mSamplePool != nullptr) bDeleteSlotPool(mSamplePool);
    mSamplePool = nullptr;
    for (int i = 0; i < kNumModules; ++i) SetSpeechModule(i, nullptr);
    for (Module& m : sStandIns) m = Module();
    // PopulateHashMap skips a filled map, so it is emptied here for the next Init to read the
    // current database.
    mHashMap.make_empty();
    mGlobalHistory.make_empty();
    mPersistantSpeechData.Default();
    m_speechMode = 0;
    m_numberSpeechBanks = 0;
    m_gameSpeechInitted = 0;
    m_frameindex = 0;
    mLastSpeakerID = 0;
    m_deadair = 0.0f;
    mProbPlayback = 1.0f;
    m_speechDisable = 0;
    gSpeechSeed = 0;
    sClears = 0;
}

} // namespace Speech
