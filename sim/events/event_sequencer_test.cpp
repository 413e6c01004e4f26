// The event sequencer: engines and handles, entering states, transitions on
// the clock, stimulus queueing modes, pausing, looping, contexts and limits.
#include "sim/events/event_sequencer.h"

#include "sim/events/seq_test_util.h"
#include "tools/events/event_seq_writer.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

// Named, not anonymous: in a unity batch its names stay apart from the other
// files', and GCC takes no fixture of it for a type of internal linkage.
namespace event_sequencer_test {

using EventSequencer::Engine;
using EventSequencer::System;
using EventSys::Hash32;
using kltools::EventSeqBuilder;
using Marks = std::vector<u32>;

// The builder and the state getters work with bare hash values, while calls into the sequencer
// take Hash32 objects; the tests use Key for the first and Hash32 for the second.
u32 Key(const char* name) { return Hash32(name).GetValue(); }
const u32 kMarkKey = stringhash32(SeqTest::kMarkName);

// Marks used below: tags 1 start, 2 end, 3 stop, 4 pause, 5 resume, 6 unload;
// timed events 100 + their moment in tenths.
struct Seq {
    EventSeqBuilder b;

    // Adds an event list holding one mark event whose payload is the number itself, so each firing
    // can be told apart by its value. The returned index is what tags and timed entries refer to.
    u32 List(u32 mark) { return b.AddEventList({{kMarkKey, SeqTest::U32Bytes({mark})}}); }
    // An action with every tag marked (plus `tagBase`) and the given moments marked 100 + tenths.
    u32 Action(float duration, std::vector<float> moments, u32 tagBase = 0) {
        std::vector<EventSeqBuilder::TagList> tags;
        const char* names[] = {"start", "end", "stop", "pause", "resume", "unload"};
        // The order of the names fixes the numbers: index 0 gives mark 1 for "start", index 2
        // gives mark 3 for "stop". With a tagBase of 50 the same tags become 51 and 53, which
        // keeps two actions of one engine distinguishable.
        for (u32 i = 0; i < 6; ++i) tags.push_back({Key(names[i]), List(tagBase + i + 1)});
        std::vector<EventSeqBuilder::TimedList> times;
        // Adding 0.5 rounds to the nearest tenth before the cast cuts off the fraction, so a
        // product that lands just under a whole number is not marked one too low. For 1.5 the sum
        // is 15.5, cut to 15, giving mark 115.
        for (float t : moments) times.push_back({t, List(100 + u32(t * 10 + 0.5f))});
        return b.AddAction(duration, tags, times);
    }
    // Registers a single system under the key "main"; tests reach it with FindSystem or as index
    // 0.
    void Engine1(const char* name, u32 system) { b.AddEngine(name, {{Key("main"), system}}); }
};

class Sequencer : public ::testing::Test {
protected:
    void SetUp() override {
        SeqTest::Start();
        SeqTest::LowMemory::Reset();
        SeqTest::RegisterMark();
        // The mark list is reached through a static accessor and outlives a test, so it is emptied
        // before each one.
        SeqTest::Marks().clear();
    }
    void TearDown() override {
        // Releases what Make recorded. A test that releases such an engine itself must take it out
        // of mEngines first, or it would be released twice here.
        for (Engine* e : mEngines) e->Release();
        // Destroying an engine takes its systems out of the active list, so a count other than 0
        // means a system stayed behind or an engine was created without being released.
        EXPECT_EQ(EventSequencer::GetNumActiveSystems(), 0u);
    }

    static void Register(const EventSeqBuilder& b) {
        std::vector<u8> bytes = b.Block();
        DataFault fault;
        // The sequencer gets a copy in low memory, because the vector dies at the end of this
        // function while engines keep pointing into the block. A failed ASSERT leaves only this
        // helper; the calling test goes on.
        ASSERT_GT(EventSequencer::RegisterEngines(SeqTest::LowMemory::Copy(bytes), u32(bytes.size()), &fault), 0u)
            << fault.mText;
    }
    Engine* Make(const char* name, float time = 0.0f, float rate = 1.0f, EventSequencer::IContext* context = nullptr) {
        Engine* e = EventSequencer::Create(context, Hash32(name), time, rate);
        // Null is passed back without being recorded, so a test may expect a creation to fail and
        // TearDown still has only live engines to release.
        if (e != nullptr) mEngines.push_back(e);
        return e;
    }
    // Returns the mark values in firing order and empties the list, so each expectation sees only
    // what fired since the previous Take.
    static Marks Take() {
        Marks m = SeqTest::MarkValues();
        SeqTest::Marks().clear();
        return m;
    }

    std::vector<Engine*> mEngines;
};

// "closed" answers "open" with a 2 s transition to "opened", whose own
// action is endless; "opened" answers "close" without an action.
void DoorEngine() {
    Seq s;
    const u32 opening = s.Action(2.0f, {0.0f, 0.5f, 1.0f, 1.5f, 2.0f});
    // A negative duration makes the action endless. Its tags are shifted by 50, so entering
    // "opened" shows as 51 and leaving it as 52, distinct from the 1 and 2 of the transition.
    const u32 resting = s.Action(-1.0f, {}, 50);
    const u32 closed = s.b.AddState({{Key("open"), Key("opened"), opening}});
    // Action 0 in a response means that there is none: the next state is entered directly.
    const u32 opened = s.b.AddState({{Key("close"), Key("closed"), 0}}, resting);
    // The first key is the initial state and the second the fallback, entered when a requested
    // state is missing; both are "closed" here.
    s.Engine1("Door", s.b.AddSystem(Key("closed"), Key("closed"), {{Key("closed"), closed}, {Key("opened"), opened}}));
    std::vector<u8> bytes = s.b.Block();
    EventSequencer::RegisterEngines(SeqTest::LowMemory::Copy(bytes), u32(bytes.size()));
}

TEST_F(Sequencer, ATwoSecondTransitionFiresItsEventsOnTheClockThenEntersTheNextState) {
    DoorEngine();
    // The clock is set before the engine is made, so the start time of 10 given to Make and to the
    // stimulus agrees with it and action time is measured from there.
    EventSequencer::Reset(10.0f);
    Engine* door = Make("Door", 10.0f);
    ASSERT_NE(door, nullptr);
    System* s = door->FindSystem(Hash32("main"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetStateKey(), Key("closed"));
    // Creation sends "create" to the system, but "closed" neither answers it nor has an action of
    // its own, so the system rests.
    EXPECT_FALSE(s->IsInAction());

    EXPECT_TRUE(door->ProcessStimulus(Hash32("open"), 10.0f, nullptr, EventSequencer::QUEUE_ALLOW));
    EXPECT_EQ(Take(), (Marks{1, 100})); // "start", then the events at action time 0
    EXPECT_TRUE(s->IsInTransition());
    // One second after the start at 10 the action time is 1, so the moments 0.5 and 1.0 are due.
    // The moment 0 already fired at the start and is not repeated.
    EventSequencer::Update(11.0f);
    EXPECT_EQ(Take(), (Marks{105, 110})); // (0, 1]
    EventSequencer::Update(12.0f);
    // (1, 2], "end", then the next state's own action starts
    EXPECT_EQ(Take(), (Marks{115, 120, 2, 51}));
    EXPECT_EQ(s->GetStateKey(), Key("opened"));
    EXPECT_TRUE(s->IsInAction());
    EXPECT_FALSE(s->IsInTransition());
}

TEST_F(Sequencer, HalfRateDoublesAnActionsLength) {
    DoorEngine();
    Engine* door = Make("Door", 0.0f, 0.5f);
    door->ProcessStimulus(Hash32("open"), 0.0f, nullptr, EventSequencer::QUEUE_ALLOW);
    Take();
    // At rate 0.5, two seconds on the clock are one second of action time, so the moments up to
    // 1.0 have fired.
    EventSequencer::Update(2.0f);
    EXPECT_EQ(Take(), (Marks{105, 110}));
    // The action time is now 3.9 * 0.5 = 1.95: the moment 1.5 fires, but 2.0 and the end do not.
    // Mark 115 stays in the list and is taken together with those of the next update.
    EventSequencer::Update(3.9f);
    EXPECT_TRUE(door->GetSystemByIndex(0)->IsInTransition());
    EventSequencer::Update(4.0f);
    EXPECT_EQ(Take(), (Marks{115, 120, 2, 51}));
}

TEST_F(Sequencer, AResponseWithoutAnActionEntersItsNextStateAtOnce) {
    DoorEngine();
    Engine* door = Make("Door");
    System* s = door->GetSystemByIndex(0);
    door->ProcessStimulus(Hash32("open"), 0.0f, nullptr, EventSequencer::QUEUE_ALLOW);
    EventSequencer::Update(2.0f);
    Take();
    // The action running in "opened" is the state's own, not a transition, so the stimulus is
    // taken at once instead of being queued, whatever the mode.
    EXPECT_TRUE(s->ProcessStimulus(Hash32("close"), 3.0f, nullptr, EventSequencer::QUEUE_ALLOW));
    EXPECT_EQ(Take(), (Marks{52})); // the resting action ends; nothing runs in between
    EXPECT_EQ(s->GetStateKey(), Key("closed"));
    EXPECT_FALSE(s->IsInAction());
    EXPECT_FALSE(s->ProcessStimulus(Hash32("close"), 3.0f, nullptr, EventSequencer::QUEUE_ALLOW)); // not answered here
}

// States s0..s5 each answer "go" with a 1 s transition to the next; s5 has no answer.
void ChainEngine() {
    // Six states give one running transition and four queued ones, which is as many stimuli as the
    // queue has slots.
    Seq s;
    std::vector<EventSeqBuilder::Keyed> states;
    const char* names[] = {"s0", "s1", "s2", "s3", "s4", "s5"};
    for (int i = 0; i < 6; ++i) {
        std::vector<EventSeqBuilder::Response> responses;
        // The tag base rises by 10 per state, so the tens digit of a mark names the transition: 11
        // is the start of s0 to s1, and 42 the end of s3 to s4.
        if (i < 5) responses.push_back({Key("go"), Key(names[i + 1]), s.Action(1.0f, {}, 10 * (i + 1))});
        states.push_back({Key(names[i]), s.b.AddState(responses)});
    }
    s.Engine1("Chain", s.b.AddSystem(Key("s0"), Key("s0"), states));
    std::vector<u8> bytes = s.b.Block();
    EventSequencer::RegisterEngines(SeqTest::LowMemory::Copy(bytes), u32(bytes.size()));
}

TEST_F(Sequencer, QueueModesDuringATransition) {
    ChainEngine();
    using EventSequencer::QueueMode;
    struct Case {
        const char* what;
        std::vector<QueueMode> modes; // each sends "go" during the first transition
        std::vector<bool> accepted;
    } cases[] = {
        {"ALLOW queues four and refuses a fifth",
         {EventSequencer::QUEUE_ALLOW, EventSequencer::QUEUE_ALLOW, EventSequencer::QUEUE_ALLOW,
          EventSequencer::QUEUE_ALLOW, EventSequencer::QUEUE_ALLOW},
         {true, true, true, true, false}},
        {"SHALLOW refuses a second", {EventSequencer::QUEUE_SHALLOW, EventSequencer::QUEUE_SHALLOW}, {true, false}},
        {"SHALLOW refuses after ALLOW", {EventSequencer::QUEUE_ALLOW, EventSequencer::QUEUE_SHALLOW}, {true, false}},
        {"DISABLE drops", {EventSequencer::QUEUE_DISABLE}, {false}},
        {"FLUSH empties the queue and drops", {EventSequencer::QUEUE_ALLOW, EventSequencer::QUEUE_FLUSH}, {true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine* e = Make("Chain");
        System* s = e->GetSystemByIndex(0);
        ASSERT_TRUE(s->ProcessStimulus(Hash32("go"), 0.0f, nullptr, EventSequencer::QUEUE_ALLOW));
        ASSERT_TRUE(s->IsInTransition());
        u32 queued = 0;
        for (size_t i = 0; i < c.modes.size(); ++i) {
            // The clock is not updated inside this loop, so the first transition is still running
            // for every stimulus and only the queue mode and the queue's contents decide.
            EXPECT_EQ(s->ProcessStimulus(Hash32("go"), 0.5f, nullptr, c.modes[i]), c.accepted[i]) << i;
            if (c.accepted[i]) ++queued;
        }
        // A flush also discards stimuli that were accepted earlier, so the count of accepted ones
        // no longer tells how many are held.
        if (c.modes.back() == EventSequencer::QUEUE_FLUSH) queued = 0;
        u32 held = 0;
        for (u32 k = 0; k < EventSequencer::kStimulusQueueSlots; ++k) held += s->GetQueued(k) != 0;
        EXPECT_EQ(held, queued);
        // Make put this engine last in mEngines; it is removed before the release so that TearDown
        // does not release it again.
        mEngines.pop_back();
        e->Release();
    }
}

TEST_F(Sequencer, QueuedStimuliAreTakenInTheStatesTheyLeadTo) {
    ChainEngine();
    Engine* e = Make("Chain", 0.0f);
    System* s = e->GetSystemByIndex(0);
    s->ProcessStimulus(Hash32("go"), 0.0f, nullptr, EventSequencer::QUEUE_ALLOW);
    // Each stimulus is checked against the state the previous one leads to, not the current state:
    // the four go from s1 to s2, s3, s4 and s5, and the prediction moves along with them.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(s->ProcessStimulus(Hash32("go"), 0.0f, nullptr, EventSequencer::QUEUE_ALLOW));
    EXPECT_EQ(s->GetPredictedStateKey(), Key("s5"));
    Take();
    EventSequencer::Update(1.0f);
    // s0->s1 ends; in s1 the oldest queued "go" starts s1->s2 at once
    EXPECT_EQ(Take(), (Marks{12, 21}));
    EXPECT_EQ(s->GetStateKey(), Key("s1"));
    EXPECT_EQ(s->GetNextStateKey(), Key("s2"));
    // Taking the oldest entry moves the others down, so the three that remain fill slots 0 to 2
    // and the last slot is free.
    EXPECT_EQ(s->GetQueued(3), 0u);
    EXPECT_NE(s->GetQueued(2), 0u);
    // Each update ends one transition and starts the next from the queue. At 2.0 the marks are 22
    // and 31, and at 5.0 only 52, because s5 has no action and the queue is empty.
    for (float t : {2.0f, 3.0f, 4.0f, 5.0f}) EventSequencer::Update(t);
    EXPECT_EQ(s->GetStateKey(), Key("s5"));
    EXPECT_FALSE(s->IsInAction());
    EXPECT_EQ(Take(), (Marks{22, 31, 32, 41, 42, 51, 52}));

    // A stimulus that the predicted state does not answer is refused.
    Engine* f = Make("Chain", 10.0f);
    System* t = f->GetSystemByIndex(0);
    // The prediction is now s1, which answers only "go". All four slots are free, so the refusal
    // below is not for lack of room.
    t->ProcessStimulus(Hash32("go"), 10.0f, nullptr, EventSequencer::QUEUE_ALLOW);
    EXPECT_FALSE(t->ProcessStimulus(Hash32("stay"), 10.0f, nullptr, EventSequencer::QUEUE_ALLOW));
}

TEST_F(Sequencer, AbortStopsTheTransitionThenTakesTheStimulusInItsNextState) {
    ChainEngine();
    Engine* e = Make("Chain");
    System* s = e->GetSystemByIndex(0);
    s->ProcessStimulus(Hash32("go"), 0.0f, nullptr, EventSequencer::QUEUE_ALLOW);
    s->ProcessStimulus(Hash32("go"), 0.1f, nullptr, EventSequencer::QUEUE_ALLOW); // queued, then flushed by the abort
    Take();
    EXPECT_TRUE(s->ProcessStimulus(Hash32("go"), 0.5f, nullptr, EventSequencer::QUEUE_ABORT));
    EXPECT_EQ(Take(), (Marks{13, 21})); // "stop" on s0->s1, then s1->s2 starts
    EXPECT_EQ(s->GetStateKey(), Key("s1"));
    EXPECT_EQ(s->GetNextStateKey(), Key("s2"));
    EXPECT_EQ(s->GetQueued(0), 0u);
}

TEST_F(Sequencer, PausingDelaysTheTimedEventsByThePausedTime) {
    Seq s;
    // An endless entry action with two moments; no transition is involved, so only the pause can
    // shift when they fire.
    const u32 state = s.b.AddState({}, s.Action(-1.0f, {6.0f, 7.0f}));
    s.Engine1("Clock", s.b.AddSystem(Key("run"), 0, {{Key("run"), state}}));
    Register(s.b);
    Engine* e = Make("Clock");
    Take();
    EventSequencer::Update(5.0f);
    e->Pause(5.0f, nullptr);
    EXPECT_EQ(Take(), (Marks{4}));
    // The clock runs on while the action time stays at 5, so neither the moment 6 nor 7 fires
    // although the clock passes both.
    for (float t : {6.0f, 7.0f, 8.0f}) EventSequencer::Update(t);
    EXPECT_TRUE(e->GetSystemByIndex(0)->IsPaused());
    EXPECT_TRUE(e->FireEventTag(Hash32("start"), nullptr)); // tags still fire while paused
    EXPECT_EQ(Take(), (Marks{1}));
    e->Resume(8.0f, nullptr);
    EXPECT_EQ(Take(), (Marks{5}));
    // The pause lasted 3 seconds, so the moment 6 falls at clock 9 and 7 at clock 10. At 8.5 the
    // action time is only 5.5.
    EventSequencer::Update(8.5f);
    EXPECT_EQ(Take(), (Marks{}));
    EventSequencer::Update(9.0f);
    EXPECT_EQ(Take(), (Marks{160}));
    EventSequencer::Update(10.0f);
    EXPECT_EQ(Take(), (Marks{170}));
}

TEST_F(Sequencer, ALoopingActionFiresItsEventAtZeroOnceAndTheOthersOnEveryPass) {
    Seq s;
    const u32 state = s.b.AddState({}, s.Action(1.0f, {0.0f, 0.5f}), EventSys::Data::kActionOwn | EventSys::Data::kActionLoops);
    s.Engine1("Loop", s.b.AddSystem(Key("run"), 0, {{Key("run"), state}}));
    Register(s.b);
    Make("Loop");
    EXPECT_EQ(Take(), (Marks{1, 100}));
    // Read after the creation, which does allocate, so that the comparison covers the updates
    // alone.
    const long allocs = SeqTest::Allocator().mAllocs;
    // Steps of a quarter are exact in binary, so the loop reaches 3.0 exactly after twelve
    // updates. The passes meet the moment 0.5 at clock 0.5, 1.5 and 2.5; starting a new pass fires
    // neither "start" nor "end".
    for (float t = 0.25f; t <= 3.0f; t += 0.25f) EventSequencer::Update(t);
    EXPECT_EQ(SeqTest::Allocator().mAllocs, allocs); // advancing allocates nothing
    EXPECT_EQ(Take(), (Marks{105, 105, 105}));
    EXPECT_TRUE(EventSequencer::GetActiveSystem(0)->IsActionLooping());
}

TEST_F(Sequencer, EngineHandlesGrowByOneAndAReleasedHandleFindsNothing) {
    DoorEngine();
    // The number of live allocations before any engine exists; it must be the same again once all
    // three are released.
    const long live = SeqTest::Allocator().mLive;
    // Create is called directly because this test releases the engines itself; Make would record
    // them for a second release in TearDown.
    Engine* a = EventSequencer::Create(nullptr, Hash32("Door"), 0.0f, 1.0f);
    Engine* b = EventSequencer::Create(nullptr, Hash32("Door"), 0.0f, 1.0f);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetHandle(), a->GetHandle() + 1);
    EXPECT_EQ(EventSequencer::Find(a->GetHandle()), a);
    EXPECT_EQ(EventSequencer::Find(b->GetHandle()), b);
    const u32 handle = a->GetHandle();
    a->Release();
    EXPECT_EQ(EventSequencer::Find(handle), nullptr);
    EXPECT_EQ(EventSequencer::Find(b->GetHandle()), b);
    Engine* c = EventSequencer::Create(nullptr, Hash32("Door"), 0.0f, 1.0f);
    // The handle of the released engine is free by now, but the new one still continues from the
    // highest, so a stale handle cannot find a later engine.
    EXPECT_EQ(c->GetHandle(), b->GetHandle() + 1); // never reused
    b->Release();
    c->Release();
    EXPECT_EQ(SeqTest::Allocator().mLive, live); // engines and their systems went back
    EXPECT_EQ(EventSequencer::Find(0), nullptr);
    EXPECT_EQ(EventSequencer::Create(nullptr, Hash32("NoSuchEngine"), 0.0f, 1.0f), nullptr);
}

TEST_F(Sequencer, CreationStopsAtTheCapacity) {
    // Init forgets registered data and engines, so it has to come before DoorEngine and the first
    // Make.
    EventSequencer::Init(2, false);
    DoorEngine();
    ASSERT_NE(Make("Door"), nullptr);
    ASSERT_NE(Make("Door"), nullptr);
    EXPECT_EQ(Make("Door"), nullptr);
    EXPECT_EQ(EventSequencer::GetNumEngines(), 2u);
}

TEST_F(Sequencer, TheClockMovesOnlyForward) {
    Seq s;
    const u32 state = s.b.AddState({}, s.Action(-1.0f, {1.0f}));
    s.Engine1("Clock", s.b.AddSystem(Key("run"), 0, {{Key("run"), state}}));
    Register(s.b);
    EventSequencer::Reset(5.0f);
    Make("Clock", 5.0f);
    Take();
    // A time equal to the clock counts as no progress, just like an earlier one.
    EventSequencer::Update(5.0f);
    EventSequencer::Update(4.0f);
    EventSequencer::UpdateDelta(0.0f);
    EventSequencer::UpdateDelta(-1.0f);
    EXPECT_EQ(EventSequencer::GetClock(), 5.0f);
    EXPECT_EQ(Take(), (Marks{}));
    // The clock goes from 5 to 6, which is action time 1 for an engine started at 5, so the event
    // at 1.0 fires. The ignored calls before have not shifted it.
    EventSequencer::UpdateDelta(1.0f);
    EXPECT_EQ(EventSequencer::GetClock(), 6.0f);
    EXPECT_EQ(Take(), (Marks{110}));
}

// Fills word 0 with its own mark and refuses when told to.
class MarkingContext : public EventSequencer::IContext {
public:
    explicit MarkingContext(u32 word) : mWord(word) {}
    UCOM::IUnknown* GetContextOwner() override { return nullptr; }
    bool GetDynamicData(const System*, EventSys::DynamicData* data) override {
        // False cancels the whole firing, so the words below are not filled and no mark is
        // recorded.
        if (mRefuse) return false;
        data->mUser.SetWord(0, mWord);
        // A second value of another type, written by its named index; the test reads it back as
        // float word 8.
        data->mUser.SetFloat(eventsys_user_dynamicdata::kLinearVelocity, 2.5f);
        return true;
    }
    bool GetContextDebugName(char*, unsigned long) override { return false; }
    u32 mWord;
    // Public so that a test can switch a context to refusing after an engine already uses it.
    bool mRefuse = false;
};

TEST_F(Sequencer, FiredEventsCarryTheEngineSystemStateAndBothContexts) {
    DoorEngine();
    MarkingContext own(7);
    Engine* door = Make("Door", 0.0f, 1.0f, &own);
    door->ProcessStimulus(Hash32("open"), 0.0f, nullptr, EventSequencer::QUEUE_ALLOW);
    // The start of the transition fires twice: the "start" tag, then the event at action time 0.
    ASSERT_EQ(SeqTest::Marks().size(), 2u);
    // A reference into the mark list: it must not be used after the next Take, which empties that
    // list.
    const EventSys::DynamicData& d = SeqTest::Marks()[0].mContext;
    EXPECT_EQ(d.mEngineHandle, door->GetHandle());
    EXPECT_EQ(d.mSystemKey, Key("main"));
    // During a transition the events carry the state being left; "opened" becomes current only at
    // the end.
    EXPECT_EQ(d.mStateKey, Key("closed"));
    EXPECT_EQ(d.mUser.GetWord(0), 7u);
    EXPECT_EQ(d.mUser.GetFloat(8), 2.5f);
    EXPECT_EQ(d.mUser.GetWord(18), 0u); // words nobody fills stay 0

    // The context passed with a tag fills after the engine's.
    Take();
    MarkingContext passed(9);
    EXPECT_TRUE(door->FireEventTag(Hash32("start"), &passed));
    ASSERT_EQ(SeqTest::Marks().size(), 1u);
    // Both contexts write word 0: the engine's puts 7 there first, then the passed one overwrites
    // it with 9.
    EXPECT_EQ(SeqTest::Marks()[0].mContext.mUser.GetWord(0), 9u);

    // A captured context replaces everything.
    Take();
    EventSys::DynamicData captured;
    captured.mUser.SetWord(21, 0xABCDu);
    EventSequencer::DynamicContext dynamic(captured);
    EXPECT_TRUE(door->FireEventTag(Hash32("start"), &dynamic));
    ASSERT_EQ(SeqTest::Marks().size(), 1u);
    EXPECT_EQ(SeqTest::Marks()[0].mContext.mUser.GetWord(21), 0xABCDu);
    // DynamicContext assigns the entire data, so the 7 that the engine's context wrote is replaced
    // by the captured 0.
    EXPECT_EQ(SeqTest::Marks()[0].mContext.mUser.GetWord(0), 0u);

    // Either context refusing cancels the firing.
    Take();
    passed.mRefuse = true;
    // The result tells that the tag was found, not that its events fired: it is true although the
    // context refuses, and false below for an unknown tag.
    EXPECT_TRUE(door->FireEventTag(Hash32("start"), &passed));
    own.mRefuse = true;
    EXPECT_TRUE(door->FireEventTag(Hash32("start"), nullptr));
    EXPECT_EQ(Take(), (Marks{}));
    EXPECT_FALSE(door->FireEventTag(Hash32("nosuchtag"), nullptr));
}

TEST_F(Sequencer, UnregisteringItsDataUnloadsALiveEngine) {
    Seq s;
    const u32 state = s.b.AddState({{Key("go"), Key("run"), 0}}, s.Action(-1.0f, {}));
    s.Engine1("Gone", s.b.AddSystem(Key("run"), 0, {{Key("run"), state}}));
    std::vector<u8> bytes = s.b.Block();
    // The block pointer is kept, unlike in Register, because UnregisterEngines takes the same
    // block to find the engines made from it.
    u8* block = SeqTest::LowMemory::Copy(bytes);
    ASSERT_EQ(EventSequencer::RegisterEngines(block, u32(bytes.size())), 1u);
    Engine* e = Make("Gone");
    ASSERT_NE(e, nullptr);
    Take();
    EXPECT_EQ(EventSequencer::GetNumActiveSystems(), 1u);
    EXPECT_EQ(EventSequencer::UnregisterEngines(block), 1u);
    EXPECT_EQ(Take(), (Marks{6})); // "unload"
    // Unloading does not destroy the engine: the object stays valid, answers every call as empty
    // and still has to be released, which TearDown does.
    EXPECT_FALSE(e->IsLoaded());
    EXPECT_EQ(e->Name(), nullptr);
    EXPECT_EQ(EventSequencer::GetNumActiveSystems(), 0u);
    EXPECT_FALSE(e->ProcessStimulus(Hash32("go"), 1.0f, nullptr, EventSequencer::QUEUE_ALLOW));
    EXPECT_EQ(e->FindSystem(Hash32("main")), nullptr);
    EXPECT_EQ(EventSequencer::Create(nullptr, Hash32("Gone"), 0.0f, 1.0f), nullptr);
}

TEST_F(Sequencer, AMissingStateEntersTheFallbackOrNothing) {
    Seq s;
    const u32 home = s.b.AddState({}, s.Action(-1.0f, {}));
    // The initial key names no state of the system, so the fallback "home" is entered, with its
    // action.
    s.Engine1("WithFallback", s.b.AddSystem(Key("missing"), Key("home"), {{Key("home"), home}}));
    s.Engine1("WithoutFallback", s.b.AddSystem(Key("missing"), Key("gone"), {{Key("home"), home}}));
    Register(s.b);
    System* a = Make("WithFallback")->GetSystemByIndex(0);
    EXPECT_EQ(a->GetStateKey(), Key("home"));
    EXPECT_TRUE(a->IsInAction());
    System* b = Make("WithoutFallback")->GetSystemByIndex(0);
    // With the fallback missing too, no state is ever set, and a system without a state answers no
    // stimulus.
    EXPECT_EQ(b->GetState(), nullptr);
    EXPECT_FALSE(b->IsInAction());
    EXPECT_FALSE(b->ProcessStimulus(Hash32("create"), 0.0f, nullptr, EventSequencer::QUEUE_ALLOW));
}

TEST_F(Sequencer, ZeroLengthTransitionsEnteringThemselvesAreCutOff) {
    // The entry action is marked as a transition of length 0 into state 0,
    // which is missing, so the fallback - this state - is entered again.
    Seq s;
    // Flags of 0 leave out kActionOwn, and an action without that flag counts as a transition.
    const u32 state = s.b.AddState({}, s.Action(0.0f, {}), 0);
    s.Engine1("Spin", s.b.AddSystem(Key("spin"), Key("spin"), {{Key("spin"), state}}));
    Register(s.b);
    Engine* e = Make("Spin");
    ASSERT_NE(e, nullptr);
    const Marks m = Take();
    // Each of the 32 permitted entries runs its action and leaves two marks, 64 in all. The entry
    // beyond the limit sets the state without the action, so nothing is running afterwards.
    EXPECT_EQ(m.size(), 2u * EventSequencer::kMaxStateChain); // "start" and "end" of each entry
    EXPECT_EQ(e->GetSystemByIndex(0)->GetStateKey(), Key("spin"));
    EXPECT_FALSE(e->AnySystemInAction());
}

TEST_F(Sequencer, AFilterOfTheStimulusLooksUpTheStimulusItself) {
    Seq s;
    const u32 pass = s.b.AddFilter({{0, 0x5555u, 0, 1, {}}}, {2}, {0x5555u});
    const u32 pokeBits = Key("poke");
    // The last argument attaches the filter to the state, so each stimulus passes through it
    // before a response is looked up.
    const u32 plain = s.b.AddState({{Key("poke"), Key("plain"), 0}}, s.Action(-1.0f, {}), 1, pass);
    s.Engine1("Filtered", s.b.AddSystem(Key("plain"), 0, {{Key("plain"), plain}}));
    Register(s.b);
    System* sys = Make("Filtered")->GetSystemByIndex(0);
    // The filter's result is the key used for the lookup; it has to equal the stimulus hash for
    // the response keyed "poke" to be found.
    EXPECT_EQ(sys->ExecuteFilter(sys->GetState(), Hash32("poke"), nullptr).mBits, pokeBits);
    EXPECT_TRUE(sys->ProcessStimulus(Hash32("poke"), 0.0f, nullptr, EventSequencer::QUEUE_ALLOW));
}

TEST_F(Sequencer, TheActiveListHoldsAtMost1024RunningActions) {
    // The test needs 257 engines at once, so the capacity is set above that; Init comes before
    // Register because it drops registered data.
    EventSequencer::Init(300, false);
    Seq s;
    const u32 state = s.b.AddState({{Key("go"), Key("run"), s.Action(1.0f, {})}}, s.Action(-1.0f, {}));
    const u32 system = s.b.AddSystem(Key("run"), 0, {{Key("run"), state}});
    // Four keys share one system description, yet each engine makes four systems of its own from
    // it, each with its own endless action.
    s.b.AddEngine("Four", {{1, system}, {2, system}, {3, system}, {4, system}});
    Register(s.b);
    // 256 engines with four running systems each make 1024, exactly kMaxActiveSystems.
    for (int i = 0; i < 256; ++i) ASSERT_NE(Make("Four"), nullptr);
    EXPECT_EQ(EventSequencer::GetNumActiveSystems(), 1024u);
    Engine* late = Make("Four");
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(EventSequencer::GetNumActiveSystems(), 1024u);
    EXPECT_FALSE(late->AnySystemInAction()); // its states are entered without their actions
    EXPECT_EQ(late->GetSystemByIndex(0)->GetStateKey(), Key("run"));
    // The response to "go" has an action, which cannot start without a place in the active list,
    // so the stimulus is refused.
    EXPECT_FALSE(late->ProcessStimulus(Hash32("go"), 0.0f, nullptr, EventSequencer::QUEUE_ALLOW));
}

TEST_F(Sequencer, ResetAndStopAndComplete) {
    DoorEngine();
    Engine* door = Make("Door");
    System* s = door->GetSystemByIndex(0);
    door->ProcessStimulus(Hash32("open"), 0.0f, nullptr, EventSequencer::QUEUE_ALLOW);
    Take();
    // Completing fires the rest of the timed events, then "end", then the next state.
    door->Complete(0.5f, false, nullptr);
    // Completing does not stop at the given time of 0.5: every moment that has not fired yet does
    // so, up to 2.0. Only the event at 0 is absent, having fired at the start.
    EXPECT_EQ(Take(), (Marks{105, 110, 115, 120, 2, 51}));
    EXPECT_EQ(s->GetStateKey(), Key("opened"));
    // Stopping the state's own action fires "stop" and stays.
    door->Stop(1.0f, false, nullptr);
    EXPECT_EQ(Take(), (Marks{53}));
    EXPECT_EQ(s->GetStateKey(), Key("opened"));
    EXPECT_FALSE(s->IsInAction());
    // Reset goes back to the initial state, silently.
    door->Reset(2.0f);
    // The Stop left no action to end, and "closed" has no action of its own and no answer to
    // "create", so nothing fires.
    EXPECT_EQ(Take(), (Marks{}));
    EXPECT_EQ(s->GetStateKey(), Key("closed"));
    // The rate given at creation is kept across the reset.
    EXPECT_EQ(s->GetActionRate(), 1.0f);
}

} // namespace event_sequencer_test
