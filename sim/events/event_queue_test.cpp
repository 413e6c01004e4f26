// The two event queues: sizes, order across the dependency, rewinding,
// embedded blocks, overflow, clearing, firing from stored records and start-up.
#include "sim/events/event.h"

#include "sim/events/event_internal.h"
#include "sim/events/event_list_format.h"
#include "sim/events/event_registry.h"
#include "sim/events/events_test_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

// Named, not anonymous: in a unity batch its names stay apart from the other
// files', and GCC takes no fixture of it for a type of internal linkage.
namespace event_queue_test {

using EventSys::Event;
using EventSys::Internal::Queues;

EventsTest::RecordingAllocator sAllocator; // outlives every Init: the next one frees through it
std::vector<std::string> sLog;
using Log = std::vector<std::string>;

// Reserves room in the queue and builds the event in it. When the queue refuses, Allocate gives
// null and no constructor runs, so callers that need the event check the result.
template <class E, class... Args>
E* Fire(int queue, Args... args) {
    void* at = Event::Allocate(sizeof(E), queue);
    return at ? new (at) E(args...) : nullptr;
}

// Logs its name when run and when printed (32 bytes of its queue).
class ELog : public Event {
public:
    // A derived class passes its own size, because the event has to record the room taken for the
    // whole object, not for the ELog part.
    explicit ELog(const char* name, u32 classSize = sizeof(ELog)) : Event(classSize), mName(name) {}
    // Running an event means destroying it: the virtual destructor is its action, so a name in the
    // log shows that the event was run.
    ~ELog() override { sLog.push_back(mName); }
    const void* Print() const override {
        sLog.push_back(std::string("print ") + mName);
        return Event::Print();
    }
    const char* GetEventName() const override { return "ELog"; }

private:
    const char* mName;
};

// When run, fires ELog events named by its script: "0:x" into queue 0, "1:y" into queue 1.
class EScript : public ELog {
public:
    EScript(const char* name, const char* const* script, int count)
        : ELog(name, sizeof(EScript)), mScript(script), mCount(count) {}
    ~EScript() override {
        // The first character picks the queue and the text from the third on is the name: "0:x"
        // queues "x" in queue 0. ELog keeps the pointer, so the scripts are static. The events are
        // queued, not run, here, so this event's own name, logged by the base destructor
        // afterwards, comes before theirs.
        for (int i = 0; i < mCount; ++i) Fire<ELog>(mScript[i][0] - '0', mScript[i] + 2);
    }

private:
    const char* const* mScript;
    int mCount;
};

template <int N>
class ESized : public Event {
public:
    ESized() : Event(sizeof(ESized)) {}
    const char* GetEventName() const override { return "ESized"; }
    u8 mFields[N];
};

class EventQueues : public ::testing::Test {
protected:
    void SetUp() override { Start(16384, 16384); }
    // The start functions outlive a test, and the Init in the next SetUp could call them again.
    void TearDown() override {
        EventSys::SetSequencerStart(nullptr);
        EventSys::SetMessagesStart(nullptr);
    }
    // Builds fresh queues of the given sizes. The misalignment applies just to the allocations
    // made by Init, and the dependency has to be set each time because Init leaves queue 1 with
    // none.
    static void Start(u32 size0, u32 size1, u32 misalign = 0) {
        sAllocator.mMisalign = misalign;
        EventSys::InitParameters p;
        p.mAllocator = &sAllocator;
        p.mBufferSizes[0] = size0;
        p.mBufferSizes[1] = size1;
        EventSys::Init(&p);
        EventSys::SetQueueDependancy(1, 0);
        sAllocator.mMisalign = 0;
        sLog.clear();
    }
    static u32 Used(int queue) { return u32(Queues[queue]->mWrite - Queues[queue]->Start()); }
    static bool Rewound(int queue) {
        const auto* q = Queues[queue];
        return q->mRead == q->Start() && q->mWrite == q->Start() && q->mPending == 0;
    }
};

// A console event with up to 8 bytes of fields takes 16 bytes and up to 24
// takes 32; here the header is 4 bytes longer (see event.h).
static_assert(sizeof(ESized<4>) == 16 && sizeof(ESized<5>) == 24 && sizeof(ESized<20>) == 32);
static_assert(sizeof(ELog) == 24);

TEST_F(EventQueues, EventsTakeTheirSizeRaisedToSixteen) {
    struct Case {
        u32 size, room;
    } requests[] = {{1, 16}, {15, 16}, {16, 16}, {17, 32}, {32, 32}, {33, 48}};
    for (const Case& c : requests) {
        EXPECT_EQ(EventSys::AlignedEventSize(c.size), c.room) << c.size;
        u32 before = Used(0);
        // This only reserves room. No event stands in it, so the room has to be cleared before a
        // flush would destroy what is not there.
        ASSERT_NE(Event::Allocate(c.size, 0), nullptr);
        EXPECT_EQ(Used(0) - before, c.room) << c.size;
    }
    EventSys::ClearQueues(0); // no events were built in that room

    struct Sized {
        u32 fieldBytes, room;
        Event* (*fire)();
    } events[] = {
        {4, 16, [] { return static_cast<Event*>(Fire<ESized<4>>(0)); }},
        {5, 32, [] { return static_cast<Event*>(Fire<ESized<5>>(0)); }},
        {20, 32, [] { return static_cast<Event*>(Fire<ESized<20>>(0)); }},
        {21, 48, [] { return static_cast<Event*>(Fire<ESized<21>>(0)); }},
    };
    for (const Sized& s : events) {
        u32 before = Used(0);
        Event* e = s.fire();
        ASSERT_NE(e, nullptr);
        // GetSize gives the raised size: ESized<5> is 24 bytes long but reports 32, the distance
        // to the next event.
        EXPECT_EQ(e->GetSize(), s.room) << s.fieldBytes;
        EXPECT_EQ(Used(0) - before, s.room) << s.fieldBytes;
    }
    // Size 0 gets null and queues nothing, so the flush counts just the four events of the table.
    EXPECT_EQ(Event::Allocate(0, 0), nullptr);
    EXPECT_EQ(EventSys::Flush(0), 4);
}

TEST_F(EventQueues, QueueZeroEventsFiredByAQueueOneEventRunBeforeTheNextOne) {
    static const char* const fires[] = {"0:x", "0:y"};
    static const char* const nested[] = {"0:z"};
    static const char* const again[] = {"1:c"};
    struct Case {
        const char* what;
        void (*queue)();
        Log log;
        int run;
    } cases[] = {
        {"two queue-0 events, in the order fired",
         [] {
             Fire<EScript>(1, "a", fires, 2);
             Fire<ELog>(1, "b");
         },
         {"a", "x", "y", "b"}, 4},
        {"queue-0 events pending before, and fired by queue-0 events",
         [] {
             Fire<EScript>(1, "a", fires, 2);
             Fire<ELog>(1, "b");
             // Fired last but run first: queue 1 depends on queue 0, so flushing queue 1 empties
             // queue 0 before its own first event. z, fired by p, still comes before a, which
             // makes the order p, z, a, x, y, b.
             Fire<EScript>(0, "p", nested, 1);
         },
         {"p", "z", "a", "x", "y", "b"}, 6},
        {"a queue-1 event queued while flushing runs after those before it",
         [] {
             // c is appended behind b, which is already waiting by the time a runs, so the order
             // is a, b, c; the flush goes on until the queue is empty and runs c too.
             Fire<EScript>(1, "a", again, 1);
             Fire<ELog>(1, "b");
         },
         {"a", "b", "c"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sLog.clear();
        c.queue();
        EXPECT_EQ(EventSys::Flush(1), c.run);
        EXPECT_EQ(sLog, c.log);
        EXPECT_TRUE(Rewound(0));
        EXPECT_TRUE(Rewound(1));
    }
}

TEST_F(EventQueues, FlushingQueueZeroRunsQueueZeroOnly) {
    Fire<ELog>(1, "frame");
    Fire<ELog>(0, "general");
    // The dependency goes one way: queue 0 does not wait for queue 1, so the frame event stays
    // pending.
    EXPECT_EQ(EventSys::Flush(0), 1);
    EXPECT_EQ(sLog, Log{"general"});
    EXPECT_EQ(Queues[1]->mPending, 1);
    EXPECT_TRUE(Rewound(0));

    // Popping an empty queue changes nothing.
    u8* write = Queues[0]->mWrite;
    EXPECT_EQ(EventSys::Pop(0), 0);
    EXPECT_EQ(Queues[0]->mWrite, write);
    EXPECT_EQ(EventSys::Flush(1), 1);
}

// Carries two texts, copied behind it into its queue.
class ETexts : public Event {
public:
    ETexts(int queue, const char* a, const char* b) : Event(sizeof(ETexts)) {
        // The length includes the terminator. A null text passes size 0, for which EmbedField
        // gives null. Blocks have to be added while this event is still the last thing in its
        // queue, which holds during its constructor as long as nothing else is fired.
        mA = static_cast<const char*>(EmbedField(queue, a, a ? u32(std::strlen(a) + 1) : 0));
        mB = static_cast<const char*>(EmbedField(queue, b, b ? u32(std::strlen(b) + 1) : 0));
    }
    ~ETexts() override { sLog.push_back(std::string(mA ? mA : "(null)") + "|" + (mB ? mB : "(null)")); }
    const void* Print() const override {
        sLog.push_back("print ETexts");
        return Event::Print();
    }
    const char* GetEventName() const override { return "ETexts"; }

private:
    const char* mA;
    const char* mB;
};

TEST_F(EventQueues, EmbeddedBlocksAreCopiedAndSkippedWithTheirEvent) {
    char text[] = "hello";
    ETexts* e = Fire<ETexts>(0, 0, static_cast<const char*>(text), "a text of twenty one");
    ASSERT_NE(e, nullptr);
    // The event takes 32 bytes, "hello" with its terminator 6 raised to 16, and the second text 21
    // raised to 32, in all 80. The flush steps over this whole size to reach the next event.
    EXPECT_EQ(e->GetSize(), 32u + 16u + 32u);
    EXPECT_EQ(Used(0), 80u);
    EXPECT_EQ(Queues[0]->mPending, 1); // the blocks belong to the event
    Fire<ELog>(0, "after");
    text[0] = 'J'; // the event kept a copy

    // Null data or size 0 embeds nothing and leaves the size alone.
    ETexts* none = Fire<ETexts>(0, 0, static_cast<const char*>(nullptr), "");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetSize(), 32u + 16u); // "" is one byte
    const u8* end = Queues[0]->mWrite;
    EXPECT_EQ(none->EmbedField(0, "x", 0), nullptr);
    EXPECT_EQ(Queues[0]->mWrite, end);

    EXPECT_EQ(EventSys::Flush(0), 3);
    EXPECT_EQ(sLog, (Log{"hello|a text of twenty one", "after", "(null)|"}));
    EXPECT_TRUE(Rewound(0));
}

TEST_F(EventQueues, ARequestEndingAtTheBufferEndIsRefusedAfterListingThePending) {
    // A request must end before the buffer's end, not at it: three events fill 96 bytes, and 32
    // more reach 128, which fails with capacity 128 and fits with 129. With misalign 8 the events
    // begin 8 bytes in, so 8 + 96 + 16 = 120 fits in 128 but not in 120. Raising 0xFFFFFFF1 to a
    // multiple of 16 wraps to 0 in 32 bits, yet the request must be refused.
    struct Case {
        u32 misalign, capacity, queued, request;
        bool fits;
    } cases[] = {
        // Queued events are ELog, 32 bytes each.
        {0, 128, 3, 32, false}, {0, 128, 3, 17, false}, {0, 128, 3, 1, true},   {0, 129, 3, 32, true},
        {0, 128, 0, 128, false}, {0, 128, 0, 112, true}, {8, 128, 3, 16, true}, {8, 128, 3, 32, false},
        {8, 120, 3, 16, false}, {0, 128, 0, 0xFFFFFFF1u, false},
    };
    static const char* const names[] = {"e0", "e1", "e2"};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "misalign " << c.misalign << " capacity " << c.capacity << " queued "
                                        << c.queued << " request " << c.request);
        Start(c.capacity, 16384, c.misalign);
        ASSERT_EQ(u32(Queues[0]->Start() - Queues[0]->mBuffer), c.misalign);
        for (u32 i = 0; i < c.queued; ++i) ASSERT_NE(Fire<ELog>(0, names[i]), nullptr);
        u8* write = Queues[0]->mWrite;

        void* got = Event::Allocate(c.request, 0);
        EXPECT_EQ(got != nullptr, c.fits);
        Log expected;
        // A refusal prints each pending event in queue order and leaves the write position and the
        // count as they were.
        if (!c.fits) {
            for (u32 i = 0; i < c.queued; ++i) expected.push_back(std::string("print ") + names[i]);
            EXPECT_EQ(Queues[0]->mWrite, write);
            EXPECT_EQ(Queues[0]->mPending, int(c.queued));
        }
        EXPECT_EQ(sLog, expected);
        if (got) {
            EventSys::ClearQueues(0); // nothing was built in the room
            continue;
        }
        // A refusal loses nothing that was queued.
        sLog.clear();
        EXPECT_EQ(EventSys::Flush(0), int(c.queued));
        EXPECT_EQ(sLog, Log(names, names + c.queued));
    }
}

TEST_F(EventQueues, AnEmbeddedBlockThatDoesNotFitIsLeftOutOfItsEvent) {
    Start(96, 16384);
    Fire<ELog>(0, "before");
    // 32 (ELog) + 32 (ETexts) leave 32 bytes, and a block must end before the end.
    ETexts* e = Fire<ETexts>(0, 0, "a block of exactly thirty-one", static_cast<const char*>(nullptr));
    // 30 bytes of text raised to 32 would end at 64 + 32 = 96, exactly the buffer's end, so the
    // block is refused while the event itself stays queued at its own 32 bytes.
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetSize(), 32u);
    // The event counts as pending from Allocate on, so it is printed too while its constructor
    // runs. Its class's own Print is used because the constructor body has been entered.
    EXPECT_EQ(sLog, (Log{"print before", "print ETexts"}));
    sLog.clear();
    EXPECT_EQ(EventSys::Flush(0), 2);
    EXPECT_EQ(sLog, (Log{"before", "(null)|(null)"}));
}

// An action that leaves its storage scrambled (all but the table pointer, which
// the base destructor still needs): once the destructor has run, nothing in the
// event's storage may be read, its size included.
class EScrambles : public Event {
public:
    EScrambles() : Event(sizeof(EScrambles)) {}
    ~EScrambles() override {
        sLog.push_back("scrambles");
        std::memset(reinterpret_cast<u8*>(this) + sizeof(void*), 0xA5, sizeof(EScrambles) - sizeof(void*));
    }
    const char* GetEventName() const override { return "EScrambles"; }
};

TEST_F(EventQueues, TheSizeOfAnEventIsTakenBeforeItsAction) {
    // A size read after the action would come from scrambled bytes, and the step to the following
    // event would miss "next".
    Fire<EScrambles>(0);
    Fire<ELog>(0, "next");
    EXPECT_EQ(EventSys::Flush(0), 2);
    EXPECT_EQ(sLog, (Log{"scrambles", "next"}));
    EXPECT_TRUE(Rewound(0));
}

TEST_F(EventQueues, ClearingDiscardsWithoutRunning) {
    Fire<ELog>(0, "a");
    Fire<ELog>(1, "b");
    EventSys::ClearQueues(0);
    EXPECT_TRUE(Rewound(0));
    EXPECT_EQ(Queues[1]->mPending, 1);

    Fire<ELog>(0, "c");
    EventSys::ClearQueues(-1);
    EXPECT_TRUE(Rewound(0));
    EXPECT_TRUE(Rewound(1));
    // Nothing is left to run, and the empty log shows that clearing did not call the destructors,
    // which are the actions.
    EXPECT_EQ(EventSys::Flush(1), 0);
    EXPECT_TRUE(sLog.empty());
}

class EFired : public Event {
public:
    explicit EFired(u32 value) : Event(sizeof(EFired)), mValue(value) {}
    ~EFired() override { sLog.push_back("fired " + std::to_string(mValue)); }
    const void* Print() const override {
        sLog.push_back("print fired " + std::to_string(mValue));
        return Event::Print();
    }
    const char* GetEventName() const override;

    // The function the definition names for building this event from a record. ReadField(0) reads
    // the first field behind the 4-byte key, as PutRecord lays it out. A full queue gives null.
    static Event* Fire(const EventSys::StaticData* record, const EventSys::DynamicData*) {
        void* at = Allocate(sizeof(EFired), 0);
        if (at == nullptr) return nullptr;
        return new (at) EFired(record->ReadField<u32>(0));
    }

private:
    u32 mValue;
};

const EventSys::EventFieldDescription kFiredFields[] = {{0x570A3A9Du, stringhash32("mValue"), 0, 4}};
const EventSys::EventDefinition kFiredDefinition = {
    stringhash32("EFiredForTest"), "EFiredForTest", EventSys::kEventFireable, &EFired::Fire, 1, kFiredFields, 8};
const EventSys::EventDefinition kCodeOnlyDefinition = {
    stringhash32("ECodeOnlyForTest"), "ECodeOnlyForTest", 0, nullptr, 0, nullptr, 4};
// Registered before main(). The registry hands back the definition's own address, so definitions
// must live as long as the program.
const EventSys::EventRegistration sFiredRegistration(kFiredDefinition);
const EventSys::EventRegistration sCodeOnlyRegistration(kCodeOnlyDefinition);

const char* EFired::GetEventName() const { return kFiredDefinition.mName; }

// A stored record: key and one u32, at any alignment.
void PutRecord(u8* at, u32 key, u32 value) {
    std::memcpy(at, &key, 4);
    std::memcpy(at + 4, &value, 4);
}

TEST_F(EventQueues, FiringFromStoredRecords) {
    EXPECT_EQ(EventSys::Registry::LookupEvent(EventSys::Hash32("EFiredForTest")), &kFiredDefinition);
    EXPECT_EQ(EventSys::Registry::LookupEvent(EventSys::Hash32("NotAnEventClass")), nullptr);

    u8 record[9];
    struct Case {
        const char* key;
        bool report;
        Log log;
        int pending;
    } cases[] = {
        {"NotAnEventClass", true, {}, 0},
        {"ECodeOnlyForTest", true, {}, 0},
        {"EFiredForTest", false, {}, 1},
        {"EFiredForTest", true, {"print fired 77"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        sLog.clear();
        PutRecord(record + 1, stringhash32(c.key), 77);
        // Firing queues the event without running it, so the log holds at most the printed report,
        // and an unregistered or code-only key leaves both log and queue empty.
        EventSys::FireEvent(reinterpret_cast<const EventSys::StaticData*>(record + 1), nullptr, c.report);
        EXPECT_EQ(sLog, c.log);
        EXPECT_EQ(Queues[0]->mPending, c.pending);
        EventSys::ClearQueues(-1);
    }
}

TEST_F(EventQueues, AStoredEventListFiresInOrder) {
    // 16 bytes of header, three 16-byte entries and three 8-byte records, which take bytes 65 to
    // 88.
    alignas(16) u8 list[16 + 3 * 16 + 3 * 8 + 3] = {};
    const u32 count = 3;
    std::memcpy(list, &count, 4);
    const u32 keys[3] = {stringhash32("EFiredForTest"), stringhash32("NotAnEventClass"), stringhash32("EFiredForTest")};
    for (u32 i = 0; i < 3; ++i) {
        u8* entry = list + 16 + 16 * i;
        u8* record = list + 16 + 48 + 1 + 8 * i; // records keep no alignment
        // The offset counts from the entry, not from the list: entry 0 at 16 and its record at 65
        // give 49, entry 1 at 32 and its record at 73 give 41.
        EventSys::Data::EventListEntry e{keys[i], 0, u32(record - entry), 0};
        std::memcpy(entry, &e, sizeof e);
        PutRecord(record, keys[i], 10 + i);
    }
    EventSys::Internal::FireEventList(reinterpret_cast<const EventSys::Data::EventList*>(list), nullptr, false);
    // The unknown key in the middle is skipped and the list goes on.
    EXPECT_EQ(EventSys::Flush(0), 2);
    EXPECT_EQ(sLog, (Log{"fired 10", "fired 12"}));
}

Log sStarts;

TEST_F(EventQueues, StartUpMakesBothQueuesThenTheSequencerThenMessages) {
    EventSys::SetSequencerStart([](int capacity, bool keepStrings) {
        sStarts.push_back("sequencer " + std::to_string(capacity) + (keepStrings ? " strings" : ""));
    });
    EventSys::SetMessagesStart([] { sStarts.push_back("messages"); });
    Start(16384, 4096); // the sizes each Init below gives back
    struct Case {
        int capacity;
        bool messages, stringsOff;
        Log starts;
    } cases[] = {
        {442, true, true, {"sequencer 442", "messages"}},
        {442, false, false, {"sequencer 442 strings"}},
        {0, true, true, {"messages"}},
        {-1, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        sStarts.clear();
        Fire<ELog>(0, "pending");
        sAllocator.mCalls.clear();
        EventSys::InitParameters p;
        p.mAllocator = &sAllocator;
        p.mBufferSizes[0] = 16384;
        p.mBufferSizes[1] = 4096;
        p.mSequencerCapacity = c.capacity;
        p.mStartMessages = c.messages;
        p.mSequencerStringsOff = c.stringsOff;
        EventSys::Init(&p);
        EXPECT_EQ(sStarts, c.starts);

        // The old queues went back with their sizes, then record and buffer per queue.
        const auto& calls = sAllocator.mCalls;
        // Two frees and two allocations per queue. A buffer is freed before its record, since the
        // record holds the buffer's address and size; when allocating, the record comes first.
        ASSERT_EQ(calls.size(), 8u);
        const u32 record = sizeof(EventSys::Internal::Queue);
        const struct {
            bool alloc;
            u32 size;
        } want[] = {{false, 16384}, {false, record}, {false, 4096}, {false, record},
                    {true, record},  {true, 16384},  {true, record}, {true, 4096}};
        for (size_t i = 0; i < 8; ++i) {
            EXPECT_EQ(calls[i].mAlloc, want[i].alloc) << i;
            EXPECT_EQ(calls[i].mSize, want[i].size) << i;
            EXPECT_EQ(calls[i].mName, "EventSys::Internal::Queue") << i;
        }
        EXPECT_TRUE(Rewound(0)); // the pending event was discarded, not run
        EXPECT_EQ(Queues[1]->mDependency, -1);
        EXPECT_EQ(Queues[1]->mNumber, 1);
        EXPECT_EQ(Queues[1]->mCapacity, 4096u);
        EventSys::SetQueueDependancy(1, 0);
    }
    EXPECT_TRUE(sLog.empty());
}

TEST_F(EventQueues, AnEmbeddedBlockNotBehindItsEventStopsTheProgram) {
    struct EMisplaced : Event {
        EMisplaced() : Event(sizeof(EMisplaced)) {
            // This event takes the room right behind EMisplaced, so the block that follows cannot
            // be part of one contiguous size. The death check runs the statement in a child
            // process, so the queues of this process stay as they are.
            Fire<ELog>(0, "in between");
            EmbedField(0, "x", 2);
        }
        const char* GetEventName() const override { return "EMisplaced"; }
    };
    EXPECT_DEATH(Fire<EMisplaced>(0), "EMisplaced: embedded block is not behind its event in queue 0");
}

// The simulation frame's shape: a frame event, 8 ticks each queueing one task
// per slot 0-17, and the frame end queueing five updates on queue 0.
struct Frame {
    int mTick, mTicks;
};
class EUpdate : public Event {
public:
    explicit EUpdate(float time) : Event(sizeof(EUpdate)), mTime(time) {}
    ~EUpdate() override { ++sUpdates; }
    const char* GetEventName() const override { return "EUpdate"; }
    static inline int sUpdates;
    float mTime;
};
class ETask : public Event {
public:
    ETask(int slot, float step, float frameTime)
        : Event(sizeof(ETask)), mSlot(slot), mStep(step), mFrameTime(frameTime) {}
    ~ETask() override { ++sTasks; }
    const char* GetEventName() const override { return "ETask"; }
    static inline int sTasks;
    int mSlot;
    float mStep, mFrameTime;
};
class EFrameEnd : public Event {
public:
    explicit EFrameEnd(Frame f) : Event(sizeof(EFrameEnd)), mFrame(f) {}
    ~EFrameEnd() override {
        // These run within the same Flush(1), which empties queue 0 again after the frame end, its
        // last own event.
        for (int i = 0; i < 5; ++i) Fire<EUpdate>(0, 0.1f);
    }
    const char* GetEventName() const override { return "EFrameEnd"; }
    Frame mFrame;
    float mTimes[3] = {};
};
class ETick : public Event {
public:
    explicit ETick(Frame f) : Event(sizeof(ETick)), mFrame(f) {}
    ~ETick() override {
        // The 18 tasks are queued ahead of the next tick, so each tick's tasks have run before the
        // following tick does. Ticks 0 to 6 queue another tick; tick 7 makes next.mTick 8 and
        // queues the frame end.
        for (int slot = 0; slot < 18; ++slot) Fire<ETask>(1, slot, 1.0f / 60, 0.0f);
        Frame next{mFrame.mTick + 1, mFrame.mTicks};
        if (next.mTick < next.mTicks)
            Fire<ETick>(1, next);
        else
            Fire<EFrameEnd>(1, next);
    }
    const char* GetEventName() const override { return "ETick"; }
    Frame mFrame;
    float mTimes[3] = {};
};

TEST_F(EventQueues, AnEightTickFrameFitsItsQueueAndAllocatesNothing) {
    // At 32 bytes each, 8 ticks, 144 tasks and the frame end take 153 * 32 = 4896 bytes of queue
    // 1, well within 16384 even if no room is reused before the queue is empty.
    static_assert(sizeof(ETick) <= 32 && sizeof(ETask) <= 32 && sizeof(EUpdate) == 16);
    const size_t callsBefore = sAllocator.mCalls.size();
    for (int frame = 0; frame < 100; ++frame) {
        ETask::sTasks = 0;
        EUpdate::sUpdates = 0;
        ASSERT_NE(Fire<ETick>(1, Frame{0, 8}), nullptr);
        EXPECT_EQ(EventSys::Flush(1), 8 + 8 * 18 + 1 + 5);
        EXPECT_EQ(ETask::sTasks, 8 * 18);
        EXPECT_EQ(EUpdate::sUpdates, 5);
        EXPECT_TRUE(Rewound(1));
        EXPECT_TRUE(Rewound(0));
    }
    EXPECT_EQ(sAllocator.mCalls.size(), callsBefore);
}

} // namespace event_queue_test
