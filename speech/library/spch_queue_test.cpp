// Speech event databases and the event queue: registration, Csis
// subscriptions, taking entries over when the queue is full, stamps and the
// pick of the pending event, time-outs, probability, clearing after a
// choice, follow lists and the event-rule veto.
#include "speech/library/spch_test_support.h"
#include "sndlib/csis/csis.h"
#include "tools/snd/csis_system_writer.h"

#include <cstring>

namespace {

using namespace spchtest;
using kltools::SpeechEventDbDesc;
using kltools::SpeechEventDesc;

// Drives event databases and the event queue through the public SPCH_ calls, then checks the
// result in the library's own globals, such as gVoxEvents for what is queued and gEventChoice for
// what was chosen. SetUp starts each test with one bank; a test then registers databases on
// channels, sets gNow as the clock, raises events and chooses or plays. An event's data block
// starts with its spec word, so a distinct first parameter, in word 1, serves as a tag by which
// the helpers find it again. The state is global, so cases run in a loop must start from an empty
// queue.
class SpeechQueue : public SpeechLibrary {
protected:
    void SetUp() override {
        SpeechLibrary::SetUp();
        ASSERT_EQ(AddBank(Bank(1, 4)), 0);
    }
    // Database `datId` on `channel` with the given events.
    void AddEvents(u8 datId, unsigned channel, std::vector<SpeechEventDesc> events) {
        SpeechEventDbDesc d;
        d.mDatId = datId;
        d.mEvents = std::move(events);
        ASSERT_EQ(AddDb(d, channel), 1);
    }
    // Queue entry holding the event raised with this first parameter, or -1.
    static int EntryWithParm(unsigned parm) {
        for (int i = 0; i < kSpchQueueEntries; ++i)
            if (gVoxEvents.mEntries[i].mInUse && gVoxEvents.mEntries[i].mData[1] == parm) return i;
        return -1;
    }
    // ~0u stands for "nothing chosen", so a test must not use it as an event's first parameter.
    static unsigned ChosenParm(unsigned channel) { return gEventChoice[channel].mData ? gEventChoice[channel].mData[1] : ~0u; }
};

// The new event is (2, 2), priority 5 on channel 2. In the first case entry 0 is on channel 3 and
// entry 1 has priority 9, so entry 2 with priority 3 goes. In the second, entry 2 has priority 5,
// which shows that an equal priority gives way. In the third, the one entry on channel 2 has
// priority 9, and the low-priority entries of channel 3 are not touched.
TEST_F(SpeechQueue, FullQueueTakesOverTheChannelsFirstEntryOfNoHigherPriority) {
    struct Case {
        std::vector<std::pair<u8, u16>> queued; // (database, event) of the 16 entries
        int taken;                             // entry the new event takes, -1: refused
    } cases[] = {
        {{{3, 1}, {2, 1}, {2, 3}, {2, 2}}, 2},
        {{{2, 1}, {3, 1}, {2, 2}}, 2},
        {{{2, 1}, {3, 1}}, -1},
    };
    for (const Case& c : cases) {
        Start(0);
        ASSERT_EQ(AddBank(Bank(1, 4)), 0);
        AddEvents(2, 2, {Event(1, 9), Event(2, 5), Event(3, 3)});
        AddEvents(3, 3, {Event(1, 1)});
        for (unsigned i = 0; i < 16; ++i) {
            // The last pair of a case repeats until all 16 entries are filled.
            const auto& q = c.queued[std::min<size_t>(i, c.queued.size() - 1)];
            // Parameter 100 + i marks the event put into entry i; the checks below rely on a fresh
            // queue filling from entry 0 upwards.
            ASSERT_EQ(SPCH_AddEventV(int(EventWord(q.first, q.second)), 1, 100 + i), 1);
        }
        const int live = Arena::sLive;
        const int result = SPCH_AddEventV(int(EventWord(2, 2)), 1, 999u);
        if (c.taken < 0) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(Arena::sLive, live) << "the refused event's block is released";
            EXPECT_EQ(EntryWithParm(999), -1);
        } else {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(EntryWithParm(999), c.taken);
            EXPECT_EQ(EntryWithParm(100 + unsigned(c.taken)), -1);
            EXPECT_EQ(Arena::sLive, live) << "the old block is released as the new one is kept";
        }
        // The per-channel count is kept apart from the entries, so it is compared with a recount
        // after a takeover as well as after a refusal.
        int onTwo = 0;
        for (const VoxQueueEntry& e : gVoxEvents.mEntries) onTwo += e.mInUse && e.mChannel == 2;
        EXPECT_EQ(gVoxEvents.mCount[2], onTwo);
    }
}

// Sub-ticks number the events raised within one tick and start again at 0 when the tick changes:
// 11 and 22 at tick 70 get 0 and 1, 33 at tick 71 gets 0. The tick is compared first, so 33 wins
// over 22 in spite of its smaller sub-tick.
TEST_F(SpeechQueue, OneTicksEventsGetSubTicksAndTheLaterWinsATie) {
    AddEvents(2, 0, {Event(1, 4), Event(2, 4)});
    gNow = 70;
    ASSERT_EQ(SPCH_AddEventV(int(EventWord(2, 1)), 1, 11u), 1);
    ASSERT_EQ(SPCH_AddEventV(int(EventWord(2, 2)), 1, 22u), 1);
    EXPECT_EQ(gVoxEvents.mEntries[EntryWithParm(11)].mSubTick, 0);
    EXPECT_EQ(gVoxEvents.mEntries[EntryWithParm(22)].mSubTick, 1);
    gNow = 71;
    ASSERT_EQ(SPCH_AddEventV(int(EventWord(2, 1)), 1, 33u), 1);
    EXPECT_EQ(gVoxEvents.mEntries[EntryWithParm(33)].mSubTick, 0);
    ASSERT_EQ(SPCH_Choose(0), 1);
    EXPECT_EQ(ChosenParm(0), 33u) << "the youngest";
    ASSERT_EQ(SPCH_AddEventV(int(EventWord(2, 1)), 1, 44u), 1);
    ASSERT_EQ(SPCH_AddEventV(int(EventWord(2, 2)), 1, 55u), 1);
    ASSERT_EQ(SPCH_Choose(0), 1);
    EXPECT_EQ(ChosenParm(0), 55u) << "equal age: the larger sub-tick";
}

// With a time-out of 500, an event aged exactly 500 can still be chosen, while one aged 501 is
// dropped. Either way it leaves the queue, so the count is 0 after both rounds.
TEST_F(SpeechQueue, TimeOutExpiresOnlyPastIt) {
    SpeechEventDesc e = Event(1, 1);
    e.mTimeout = 500;
    AddEvents(2, 0, {e});
    for (int wait : {500, 501}) {
        gNow = 1000;
        ASSERT_EQ(SPCH_AddEventV(int(EventWord(2, 1)), 1, 1u), 1);
        gNow = 1000 + wait;
        EXPECT_EQ(SPCH_Choose(0), wait == 500 ? 1 : 0) << wait;
        EXPECT_EQ(gVoxEvents.mCount[0], 0) << wait;
    }
    // The look-ahead counts toward the age during a choice.
    SPCH_SetPreLoadTicks(1);
    // The age is 500, still within the limit, but one look-ahead tick makes it 501 and the event
    // expires.
    gNow = 0;
    ASSERT_EQ(SPCH_AddEventV(int(EventWord(2, 1)), 1, 1u), 1);
    gNow = 500;
    EXPECT_EQ(SPCH_Choose(0), 0);
}

// An event is kept when a draw from 0 to 99 is no larger than its probability. So 0 still keeps
// about one event in a hundred, 100 keeps each one, and -1 keeps none.
TEST_F(SpeechQueue, ProbabilityKeepsDrawsUpToIt) {
    for (s8 probability : {s8(0), s8(50), s8(100), s8(-1)}) {
        Start(0);
        ASSERT_EQ(AddBank(Bank(1, 4)), 0);
        SpeechEventDesc e = Event(1, 1);
        e.mProbability = probability;
        AddEvents(2, 0, {e});
        int kept = 0, zeros = 0;
        for (int i = 0; i < 1500; ++i) {
            u32 saved[6];
            // The generator's whole state is these six words. Saving and restoring them lets the
            // test look at the next draw and still leave that same draw for SPCH_AddEventV.
            std::memcpy(saved, seedX, sizeof(saved));
            // This must stay the same sum as a plain draw of 100 in the library, or the prediction
            // no longer matches.
            const int draw = int((100u * (iSPCH_NextRandom() >> 16)) >> 16);
            std::memcpy(seedX, saved, sizeof(saved));
            const int result = SPCH_AddEventV(int(EventWord(2, 1)), 1, 0u);
            ASSERT_EQ(result, draw <= probability ? 1 : 0) << int(probability) << " draw " << draw;
            kept += result;
            zeros += draw == 0;
            // Emptied on each round, so that a full queue cannot be the cause of a refusal.
            iSPCH_InitEventQueue();
        }
        if (probability == 0) {
            EXPECT_GT(zeros, 0) << "the case a probability of 0 keeps was drawn";
            EXPECT_EQ(kept, zeros);
        }
        if (probability == 100) {
            EXPECT_EQ(kept, 1500);
        }
        if (probability < 0) {
            EXPECT_EQ(kept, 0);
        }
    }
}

// Event 4 has the highest priority and is chosen. Event 1 is older and on the same channel, so it
// goes; 2 is older but flagged to stay, 3 belongs to channel 1, and 5 is younger than the choice.
TEST_F(SpeechQueue, AChoiceClearsTheChannelsOlderEventsUnlessTheyStay) {
    SpeechEventDesc stays = Event(2, 1);
    stays.mFlags = SpchFormat::kEventStaysQueued;
    AddEvents(2, 0, {Event(1, 1), stays, Event(3, 9)});
    AddEvents(3, 1, {Event(1, 1)});
    const struct {
        u16 event;
        u8 db;
        unsigned parm;
        bool left;
    } added[] = {{1, 2, 1, false}, {2, 2, 2, true}, {1, 3, 3, true}, {3, 2, 4, false}, {1, 2, 5, true}};
    for (const auto& a : added) {
        // A tick of its own for each event makes "older" depend on the tick alone.
        ++gNow;
        ASSERT_EQ(SPCH_AddEventV(int(EventWord(a.db, a.event)), 1, a.parm), 1);
    }
    ASSERT_EQ(SPCH_Choose(0), 1);
    EXPECT_EQ(ChosenParm(0), 4u);
    for (const auto& a : added) EXPECT_EQ(EntryWithParm(a.parm) >= 0, a.left) << a.parm;
    // Events 2 and 5 are left on channel 0.
    EXPECT_EQ(gVoxEvents.mCount[0], 2);
}

// Once event 1 has been played, its follow list {2, 5} narrows the next pick: 2 wins with priority
// 1 although 3 is pending with priority 9. If nothing pending is on the list, the list is ignored
// and 3 is chosen.
TEST_F(SpeechQueue, FollowListLimitsTheNextPickAndFallsBack) {
    SpeechEventDesc lead = Event(1, 1);
    lead.mFollowList = true;
    lead.mFollow = {2, 5};
    AddEvents(2, 0, {lead, Event(2, 1), Event(3, 9)});
    struct Case {
        std::vector<u16> pending;
        unsigned chosen; // the event id
    } cases[] = {{{2, 3}, 2}, {{3}, 3}};
    for (const Case& c : cases) {
        // Forgets what was last played, so that the lead event of the next case is not itself held
        // to a follow list.
        iSPCH_InitInGame();
        ASSERT_EQ(SPCH_AddEventV(int(EventWord(2, 1)), 1, 1u), 1);
        ASSERT_EQ(SPCH_Play(0), 1);
        EXPECT_EQ(gVoxInGame[0].mSpec.mEventId, 1);
        // The event id doubles as the first parameter, so ChosenParm returns the id chosen.
        for (u16 id : c.pending) ASSERT_EQ(SPCH_AddEventV(int(EventWord(2, id)), 1, unsigned(id)), 1);
        ASSERT_EQ(SPCH_Choose(0), 1);
        EXPECT_EQ(ChosenParm(0), c.chosen);
        iSPCH_InitEventQueue();
        iSPCH_ClearSentenceChoiceChannel(0);
    }
}

SPCHType_EventRuleResult DropEventTwo(EventSpec* eventKey) { return eventKey->mEventId == 2 ? kSpchEventDrop : kSpchEventPlay; }

// Event 2 has the higher priority and is offered to the rule first; after the veto the same call
// goes on to event 1. The second choice finds nothing, since the vetoed event is not put back.
TEST_F(SpeechQueue, EventRuleVetoDropsTheEventAndTheSearchGoesOn) {
    AddEvents(2, 0, {Event(1, 1), Event(2, 9)});
    SPCH_InitEventRuleCallback(DropEventTwo);
    ASSERT_EQ(SPCH_AddEventV(int(EventWord(2, 1)), 1, 1u), 1);
    ASSERT_EQ(SPCH_AddEventV(int(EventWord(2, 2)), 1, 2u), 1);
    ASSERT_EQ(SPCH_Choose(0), 1);
    EXPECT_EQ(ChosenParm(0), 1u);
    EXPECT_EQ(EntryWithParm(2), -1) << "vetoed and gone";
    EXPECT_EQ(SPCH_Choose(0), 0);
}

// The event's sentence needs a sample value that data word 1 allows.
struct Reparm {
    unsigned mSets = 0;        // written into word 1 on each call
    std::vector<int> mAnswers; // by attempt; 0 past the end
    int mCalls = 0;
};
// The callback is a plain function pointer without a context argument, so its script and call
// count have to be global.
Reparm gReparm;
// Attempts count from 0 for each choice, which is why every case must reset gReparm before it
// chooses.
int Reparameterise(int attempt, unsigned* data) {
    EXPECT_EQ(attempt, gReparm.mCalls);
    ++gReparm.mCalls;
    // The change is made in the event's own data block, so the next try sees it. It is made
    // whatever the answer, even one that forbids another try.
    data[1] = gReparm.mSets;
    return size_t(attempt) < gReparm.mAnswers.size() ? gReparm.mAnswers[size_t(attempt)] : 0;
}

// Word 1 is a set of sample values, one bit each: 1 << 2 allows sample 2, which the bank has,
// while 1 << 7 and 1 << 9 allow none it has. Each event starts with bit 7, so the first try fails
// and the callback is asked. A positive answer means try and ask again on failure, 0 means one
// last try, and a negative one gives up at once.
TEST_F(SpeechQueue, AFailedChoiceIsReparameterisedAndTriedAgain) {
    kltools::SpeechSentenceDesc s = Sentence({1});
    s.mPhrases[0].mItems = {{0xFFFFFFFFu, 1, SpchFormat::kNone, SpchFormat::kNone}};
    AddEvents(2, 0, {Event(1, 1, {s})});
    SPCH_InitReparmCallback(Reparameterise);
    const struct {
        unsigned sets;
        std::vector<int> answers;
        int chosen, calls;
    } cases[] = {
        {1u << 2, {1}, 1, 1},        // sample 2 now fits
        {1u << 2, {0}, 1, 1},        // 0: tried once more
        {1u << 2, {-1}, 0, 1},       // below 0: not tried again
        {1u << 9, {1, 1, 0}, 0, 3},  // still nothing: asked again until an answer of 0
    };
    for (const auto& c : cases) {
        gReparm = {c.sets, c.answers, 0};
        ASSERT_EQ(SPCH_AddEventV(int(EventWord(2, 1)), 1, 1u << 7), 1); // no sample 7
        EXPECT_EQ(SPCH_Choose(0), c.chosen) << c.sets << " " << c.answers[0];
        EXPECT_EQ(gReparm.mCalls, c.calls) << c.sets << " " << c.answers[0];
        if (c.chosen) {
            EXPECT_EQ(gEventChoice[0].mPicks[0].mSample, 2);
        }
        // A failed case may not leave its event to the next one.
        iSPCH_InitEventQueue();
    }
}

// A sample request that raises speech itself is refused, not nested.
int RaiseFromRequest(SPCHType_SampleRequestData* r) {
    RecordRequest(r);
    // Both calls run inside the SPCH_AddEventV of the test below, which is what makes them
    // re-entrant.
    EXPECT_EQ(SPCH_AddEventV(int(EventWord(2, 1)), 1, 5u), 0);
    EXPECT_EQ(SPCH_Play(0), 0);
    return 1;
}

TEST_F(SpeechQueue, PlayAtOnceSpeaksWhileAddingAndRefusesReentry) {
    SpeechEventDesc now = Event(1, 1);
    now.mFlags = SpchFormat::kEventPlayAtOnce;
    AddEvents(2, 0, {now});
    // Set directly, because another SPCH_Init would also drop the bank table and restart the
    // databases.
    gSampleRequestCb = RaiseFromRequest;
    ASSERT_EQ(SPCH_AddEventV(int(EventWord(2, 1)), 1, 1u), 1);
    ASSERT_EQ(gRequests.size(), 1u);
    EXPECT_EQ(gRequests[0].mPlayNow, 1);
    EXPECT_EQ(gVoxEvents.mCount[0], 0) << "spoken and gone";
}

TEST_F(SpeechQueue, DatabaseRegistration) {
    SpeechEventDbDesc d;
    d.mDatId = 4;
    d.mGlobals = {1, 2};
    d.mEvents = {Event(1)};
    EXPECT_EQ(AddDb(d, 1), 1);
    EXPECT_EQ(AddDb(d, 1), 0) << "same id and sub-id";
    // Counts the slots in use, to show that the refused duplicate took none.
    int slots = 0;
    for (const EventDatInfo& e : gEventDats) slots += e.mDatabase != nullptr;
    EXPECT_EQ(slots, 1);
    u8* parms;
    unsigned count;
    const EventSpec eventKey = SPCH_MakeEventSpec(0, 4, 1);
    ASSERT_EQ(iSPCH_GetGlobalMatchParmsArray(&eventKey, &parms, &count), 1);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(parms[0], 0xFF) << "registering clears the channel's match parameters";
    EXPECT_EQ(AddDb(d, 8), 0) << "no channel 8";
    d.mDatId = 5;
    std::vector<u8> image = kltools::WriteSpeechEventDb(d);
    std::vector<u8> marks = image;
    // The copy differs from the good image in one byte, so the refusal can only come from that
    // byte.
    marks[1] = 20;
    EXPECT_EQ(SPCH_AddEventDB(reinterpret_cast<char*>(marks.data()), unsigned(marks.size()), 1), 0);
    EXPECT_EQ(SPCH_AddEventDB(reinterpret_cast<char*>(image.data()), unsigned(image.size()) - 8, 1), 0)
        << "cut short";
    // Six more ids join the first database, which makes seven; id 30 takes the eighth slot and id
    // 31 finds none.
    for (int i = 0; i < 6; ++i) {
        d.mDatId = u8(10 + i);
        AddDb(d, 1);
    }
    slots = 0;
    for (const EventDatInfo& e : gEventDats) slots += e.mDatabase != nullptr;
    EXPECT_EQ(slots, 7);
    d.mDatId = 30;
    EXPECT_EQ(AddDb(d, 1), 1);
    d.mDatId = 31;
    EXPECT_EQ(AddDb(d, 1), 0) << "eight slots";
    int sub = -1, dat = -1;
    // The image was never registered under this id: the ids are read straight from its bytes.
    SPCH_GetEventDatInfo(reinterpret_cast<char*>(image.data()), &sub, &dat);
    EXPECT_EQ(dat, 5);
    EXPECT_EQ(sub, 0);
}

// Csis: the speech functions of a registered system raise their events.
alignas(8) u8 gSystem[512];

TEST_F(SpeechQueue, SubscribedFunctionsRaiseTheirEventsWithTheirOwnParameters) {
    kltools::CsisSystemSpec system;
    system.mSystemId = 12;
    system.mFunctions = {{"SpeakTwo", 3, 0}, {"SpeakNone", 4, 0}};
    const std::vector<u8> block = kltools::WriteCsisSystem(system);
    ASSERT_LE(block.size(), sizeof(gSystem));
    std::memcpy(gSystem, block.data(), block.size());
    Csis::System::Lock();
    Csis::System::Subscribe(gSystem);
    Csis::System::Unlock();

    SpeechEventDbDesc d;
    d.mDatId = 6;
    d.mSubscriptions = true;
    // The class id is the system's id and the function id is that of its "SpeakTwo" entry;
    // together with the name they tie the event to the function.
    SpeechEventDesc two = Event(1, 1);
    two.mParmCount = 2;
    two.mFunctionName = "SpeakTwo";
    two.mClassId = 12;
    two.mFunctionId = 3;
    SpeechEventDesc negative = Event(2, 1);
    negative.mParmCount = -3;
    negative.mFunctionName = "SpeakNone";
    negative.mClassId = 12;
    negative.mFunctionId = 4;
    d.mEvents = {two, negative};
    ASSERT_EQ(AddDb(d, 0), 1);
    u8* db = LastImage();
    EXPECT_EQ(SpchFormat::DbHdr(db).mSubscribed, 1);

    Csis::FunctionHandle speak;
    const Csis::InterfaceId id{"SpeakTwo", 12, 3};
    ASSERT_EQ(speak.Set(&id), 0);
    // The event declares two parameters, so its block is the spec word followed by 7 and 8.
    const u32 params[3] = {7, 8, 9}; // one word more than the function's own
    EXPECT_EQ(Csis::Function::Call(&speak, reinterpret_cast<Csis::Parameter*>(const_cast<u32*>(params))), 0);
    ASSERT_EQ(gVoxEvents.mCount[0], 1);
    const VoxQueueEntry& e = gVoxEvents.mEntries[0];
    EXPECT_EQ(e.mData[0], EventWord(6, 1));
    EXPECT_EQ(e.mData[1], 7u);
    EXPECT_EQ(e.mData[2], 8u);

    Csis::FunctionHandle none;
    const Csis::InterfaceId noneId{"SpeakNone", 12, 4};
    ASSERT_EQ(none.Set(&noneId), 0);
    const int live = Arena::sLive;
    Csis::Function::Call(&none, reinterpret_cast<Csis::Parameter*>(const_cast<u32*>(params)));
    EXPECT_EQ(gVoxEvents.mCount[0], 1) << "a negative parameter count raises nothing";
    EXPECT_EQ(Arena::sLive, live);

    // Subscribed once: registering it again adds no second client.
    EXPECT_EQ(SPCH_AddEventDB(reinterpret_cast<char*>(db), unsigned(mImages.back().size()), 0), 0);
    // One call raises the count from 1 to 2; a second client would have made it 3.
    Csis::Function::Call(&speak, reinterpret_cast<Csis::Parameter*>(const_cast<u32*>(params)));
    EXPECT_EQ(gVoxEvents.mCount[0], 2);

    // The Csis registry is global too and would otherwise carry this system into later tests.
    Csis::System::Lock();
    Csis::System::Unsubscribe(gSystem);
    Csis::System::Unlock();
    Csis::System::ResetForTests();
}

TEST_F(SpeechQueue, AddedEventsWithoutADatabaseOrMemoryAreRefused) {
    AddEvents(2, 0, {Event(1, 1)});
    EXPECT_EQ(SPCH_AddEventV(int(EventWord(2, 9)), 1, 0u), 0) << "no such event";
    EXPECT_EQ(SPCH_AddEventV(int(EventWord(7, 1)), 1, 0u), 0) << "no such database";
    // 0 makes the next allocation fail and -1 switches that off, so it must be put back before the
    // last check.
    Arena::sFailAfter = 0;
    EXPECT_EQ(SPCH_AddEventV(int(EventWord(2, 1)), 1, 0u), 0);
    Arena::sFailAfter = -1;
    EXPECT_EQ(iSPCH_AddEvent(nullptr), 0);
    // Channels run from 0 to 7, so 8 is the first one out of range.
    EXPECT_EQ(SPCH_Choose(8), 0);
    EXPECT_EQ(SPCH_Play(8), 0);
    EXPECT_EQ(SPCH_PlayLastEvent(8), 0);
    // Missing arguments read 0; every block holds the event's own parameters.
    ASSERT_EQ(SPCH_AddEventV(int(EventWord(2, 1)), 0), 1);
    EXPECT_EQ(gVoxEvents.mEntries[gVoxEvents.mLast[0]].mData[1], 0u);
}

} // namespace
