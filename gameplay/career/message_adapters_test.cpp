// The message adapters: registration by play mode, the race-finished
// decision and whether an event's next heat loads or the event ends.
#include "gameplay/career/message_adapters.h"

#include "gameplay/career/career_test_support.h"
#include "messages/message_ports.h"
#include "sim/iface/main_calls.h"

#include <tuple>
#include <vector>

namespace {

using namespace CareerTest;

// What reached "Gameplay", by kind, with the message's number (heat, reason, event index).
struct Heard {
    // The message type's own kKind, so one list can hold records of different messages and Count
    // can tell them apart.
    u32 mKind;
    float mValue;
};
// The list is global to the file because the handlers are plain function pointers and have no
// fixture to write to. It keeps growing until a test clears it, so a count covers everything heard
// since the last clear.
std::vector<Heard> sHeard;

// For messages where only the arrival matters: the stored number is 0, so a test must not read
// mValue for these kinds. Messages whose number is checked have listeners of their own below.
template <class M>
void Hear(const M&) {
    sHeard.push_back({M::kKind, 0.0f});
}
void HearLoadHeat(const MNotifyLoadHeat& m) { sHeard.push_back({MNotifyLoadHeat::kKind, float(m.GetHeatIndex())}); }
void HearEventStart(const MHubEventStart& m) { sHeard.push_back({MHubEventStart::kKind, float(m.GetEventIndex())}); }

// Listens on "Gameplay" while the tests post to other ports or change the adapter. A message
// posted to "Frontend" and recorded here has therefore been passed on by an adapter.
class Adapters : public CareerFixture {
protected:
    // The listeners are created here, before a test takes its handler count, so they are part of
    // that baseline and do not show up in the differences it checks.
    void SetUp() override {
        CareerFixture::SetUp();
        sHeard.clear();
        GIMessageAdapter::Init();
        for (Verude::HHANDLER h : {Listen(&Hear<MNotifyRaceFinished>), Listen(&Hear<MStartHurryUpTimer>),
                                   Listen(&Hear<MNotifyExitEvent>), Listen(&HearLoadHeat), Listen(&HearEventStart)})
            mListeners.push_back(h);
    }
    // The adapters' registrations go first, then the listeners, and the fixture's world last. The
    // local player count is a global hook which one test replaces, so it is put back to null here
    // even if that test stops early at a failed assertion.
    void TearDown() override {
        GIMessageAdapter::Clear();
        for (Verude::HHANDLER h : mListeners) Verude::Handler::Destroy(h);
        Sim::gMainCalls.mCountLocalPlayers = nullptr;
        CareerFixture::TearDown();
    }
    // The caller owns the handle returned: SetUp puts its handles into mListeners for TearDown,
    // while a test that listens for more kinds destroys those handles itself.
    template <class M>
    static Verude::HHANDLER Listen(void (*fn)(const M&)) {
        Verude::HHANDLER h = Verude::Handler::Create<M>(fn, Verude::kPortGameplay, 0);
        Verude::Handler::SetIDFilter(h, false);
        return h;
    }
    // Flushes the event queue before counting, so a test can post a message and count at once.
    // Each call therefore also moves messages along; the order of two counts in a row can matter
    // when something is still queued.
    static int Count(u32 kind) {
        EventSys::Flush(0);
        int n = 0;
        for (const Heard& h : sHeard) n += h.mKind == kind;
        return n;
    }
    // Asks the adapter about its slots one by one, which shows whose registrations exist.
    // Verude::Handler::Count() gives just the total over all owners.
    static int Registered(const GIMessageAdapter* a) {
        int n = 0;
        for (int s = 0; s < GIMessageAdapter::kSlotCount; ++s) n += a->IsRegistered(GIMessageAdapter::Slot(s));
        return n;
    }
    std::vector<Verude::HHANDLER> mListeners;
};

TEST_F(Adapters, EachModeRegistersItsAdapterOnceAndClearRemovesEveryHandler) {
    // All later totals are compared with this number, because handlers of the fixture and the five
    // listeners may already exist.
    const u32 before = Verude::Handler::Count();
    GIMessageAdapter::Set(GIMessageAdapter::kOffline);
    // The second call with the same mode must add nothing: the total stays at 18 above the
    // baseline, not 36.
    GIMessageAdapter::Set(GIMessageAdapter::kOffline);
    EXPECT_EQ(Verude::Handler::Count(), before + 18) << "every offline handler once";
    EXPECT_EQ(Registered(GIMessageAdapter::sOfflineAdapter), 18);
    EXPECT_FALSE(GIMessageAdapter::IsOnlineIntended());
    MHubEventStart(3).Enqueue(Verude::kPortFrontend, 0);
    EXPECT_EQ(Count(MHubEventStart::kKind), 1) << "the front end's choice reaches the hub scripts once";

    // A value without a mode bit is stored and read back, but it neither registers nor removes
    // anything. Clear is what takes the 18 handlers away.
    GIMessageAdapter::Set(0);
    EXPECT_EQ(GIMessageAdapter::Get(), 0);
    EXPECT_EQ(Verude::Handler::Count(), before + 18) << "no mode bit: the registrations stay";
    GIMessageAdapter::Clear();
    EXPECT_EQ(Verude::Handler::Count(), before);
    EXPECT_EQ(Registered(GIMessageAdapter::sOfflineAdapter), 0);
    MHubEventStart(4).Enqueue(Verude::kPortFrontend, 0);
    // The list was not cleared since the first post, so 1 is still the record of event 3, and
    // event 4 added none.
    EXPECT_EQ(Count(MHubEventStart::kKind), 1) << "nothing passes without an adapter";

    // The first mode bit wins; the others' adapters leave.
    struct Case {
        // The flags go to Set as they are. mAdapter is the one adapter allowed to keep
        // registrations, and mHandlers is the total it adds to the baseline.
        unsigned mFlags;
        GIMessageAdapter* mAdapter;
        u32 mHandlers;
        bool mOnline;
    };
    // The third row separates the two questions: with offline and online both set, the offline
    // adapter registers its 18 handlers, yet IsOnlineIntended is true because the online bit is
    // present.
    const Case cases[] = {{GIMessageAdapter::kOnline, GIMessageAdapter::sOnlineAdapter, 19, true},
                          {GIMessageAdapter::kDisconnected, GIMessageAdapter::sDisconnectAdapter, 7, true},
                          {GIMessageAdapter::kOffline | GIMessageAdapter::kOnline, GIMessageAdapter::sOfflineAdapter, 18, true},
                          {GIMessageAdapter::kOnline | GIMessageAdapter::kDisconnected, GIMessageAdapter::sOnlineAdapter, 19, true}};
    // There is no Clear between the rows, so each Set must also remove what the row before
    // registered. Going from the first row to the second, the total has to fall from 19 to 7 above
    // the baseline.
    for (const Case& c : cases) {
        GIMessageAdapter::Set(c.mFlags);
        EXPECT_EQ(Verude::Handler::Count(), before + c.mHandlers) << c.mFlags;
        for (GIMessageAdapter* a : {GIMessageAdapter::sOfflineAdapter, GIMessageAdapter::sOnlineAdapter,
                                    GIMessageAdapter::sDisconnectAdapter})
            if (a != c.mAdapter) { EXPECT_EQ(Registered(a), 0) << c.mFlags; }
        EXPECT_EQ(GIMessageAdapter::IsOnlineIntended(), c.mOnline) << c.mFlags;
    }
    GIMessageAdapter::Clear();
    EXPECT_EQ(Verude::Handler::Count(), before);
    // Registered looks at the slots alone, so the online adapter's extra registration is asked for
    // separately.
    EXPECT_FALSE(static_cast<GOnlineMessageAdapter*>(GIMessageAdapter::sOnlineAdapter)->IsRegisteredExtra(0));
}

// Offline with one player: no hurry-up, and the race is over once no human is
// still racing, unless every racer is past the finish already.
TEST_F(Adapters, TheRaceIsOverOnceNoHumanRacerIsStillRacing) {
    GIMessageAdapter::Set(GIMessageAdapter::kOffline);
    Race(kGripType);
    Car humanCar, computerCar;
    GRacerInfo* human = AddRacer(humanCar, true, 1);
    GRacerInfo* computer = AddRacer(computerCar, false, 2);
    // The states are the racers' raw numbers. In the rows below a human at 8 or 1 holds the race
    // open and one at 9 or 10 does not. With 10 and 12 nothing is sent, but 10 beside a computer
    // at 9 still ends the race.
    struct Case {
        int mReason;
        int mHumanState, mComputerState;
        int mRaceFinished;
    };
    const Case cases[] = {
        {6, 9, 8, 1},   // the human is through; a computer still racing does not hold the race
        {6, 8, 9, 0},   // the human still races
        {6, 1, 9, 0},
        {0, 9, 9, 0},   // no reason: no decision
        {6, 10, 12, 0}, // everybody past the finish
        {10, 10, 9, 1},
    };
    for (const Case& c : cases) {
        // Clearing per row keeps the expected count at 0 or 1 instead of a running sum.
        sHeard.clear();
        human->SetState(c.mHumanState);
        computer->SetState(c.mComputerState);
        MNotifyRacerFinished(humanCar.GetInstanceHandle(), c.mReason).Enqueue(Verude::kPortAdapter, 0);
        EXPECT_EQ(Count(MNotifyRaceFinished::kKind), c.mRaceFinished) << c.mReason << " " << c.mHumanState;
        EXPECT_EQ(Count(MStartHurryUpTimer::kKind), 0) << "one player offline";
    }

    // With two players the first human through the line starts the hurry-up.
    Sim::gMainCalls.mCountLocalPlayers = [] { return 2; };
    human->SetState(9);
    computer->SetState(9);
    // Both racers stay at state 9, so the rows differ in car and reason alone: the human with
    // reason 6 starts the timer, the computer with the same reason does not, and neither does the
    // human with reason 10.
    for (auto [car, reason, hurry] : {std::tuple{&humanCar, 6, 1}, {&computerCar, 6, 0}, {&humanCar, 10, 0}}) {
        sHeard.clear();
        MNotifyRacerFinished(car->GetInstanceHandle(), reason).Enqueue(Verude::kPortAdapter, 0);
        EXPECT_EQ(Count(MStartHurryUpTimer::kKind), hurry) << reason;
    }
    // This car never went through AddRacer, so its handle leads to no racer and the message must
    // be ignored.
    Car stranger;
    sHeard.clear();
    MNotifyRacerFinished(stranger.GetInstanceHandle(), 6).Enqueue(Verude::kPortAdapter, 0);
    EXPECT_EQ(Count(MStartHurryUpTimer::kKind), 0) << "a car without a racer record";
}

TEST_F(Adapters, AnEventReadyLoadsTheNextHeatOrEndsTheEvent) {
    GIMessageAdapter::Set(GIMessageAdapter::kOffline);
    Race(kGripType);
    GEvent* event = GEvent::Get();
    ASSERT_NE(event, nullptr);
    // Three heats with the first one current. A next heat exists, so it is the lack of a hub that
    // stops the load.
    SetHeats(3, 0);
    MNotifyEventReady(false).Enqueue(Verude::kPortGameplay, 0);
    EXPECT_EQ(Count(MNotifyLoadHeat::kKind), 0) << "no current hub: nothing";
    EXPECT_EQ(event->GetCurrentHeat(), 0);

    MakeHubCurrent("hub_career");
    ASSERT_NE(mGame->GetCurrentHub(), nullptr);
    struct Case {
        // mHeat is the zero-based current heat before the message and mHeatAfter the one after it.
        // mDestroyed is the flag the message carries.
        int mHeats, mHeat;
        bool mDestroyed;
        int mNextHeat; // -1: the event ends
        int mHeatAfter;
    };
    // With three heats, heat 0 leads to 1 and heat 1 to 2; heat 2 is the last, so the event ends
    // and the index stays at 2. A single heat ends at once. The destroyed flag ends the event even
    // though heat 0 has moved on to 1.
    const Case cases[] = {{3, 0, false, 1, 1}, {3, 1, false, 2, 2}, {3, 2, false, -1, 2},
                          {1, 0, false, -1, 0}, {3, 0, true, -1, 1} /* the heat still advances */};
    for (const Case& c : cases) {
        sHeard.clear();
        // Both numbers are set anew for each row, since the message handled in the row before may
        // have advanced the event's heat.
        SetHeats(c.mHeats, c.mHeat);
        MNotifyEventReady(c.mDestroyed).Enqueue(Verude::kPortGameplay, 0);
        EXPECT_EQ(Count(MNotifyExitEvent::kKind), c.mNextHeat < 0 ? 1 : 0) << c.mHeats << " " << c.mHeat;
        // An assertion rather than an expectation, because the next line reads the last element
        // and needs a recorded load to be there.
        ASSERT_EQ(Count(MNotifyLoadHeat::kKind), c.mNextHeat < 0 ? 0 : 1) << c.mHeats << " " << c.mHeat;
        if (c.mNextHeat >= 0) { EXPECT_EQ(sHeard.back().mValue, float(c.mNextHeat)); }
        EXPECT_EQ(event->GetCurrentHeat(), c.mHeatAfter);
    }
}

// Offline arbitration passes at once; the disconnected adapter does the same.
TEST_F(Adapters, ArbitrationIsPassedAtOnceOfflineAndDisconnected) {
    // This kind is not among the fixture's listeners, so the handle is kept and destroyed at the
    // end of the test.
    Verude::HHANDLER exited = Listen(&Hear<MNotifyExitArbitration>);
    for (unsigned mode : {unsigned(GIMessageAdapter::kOffline), unsigned(GIMessageAdapter::kDisconnected)}) {
        sHeard.clear();
        GIMessageAdapter::Set(mode);
        MNotifyArbitrationEntered().Enqueue(Verude::kPortGameplay, 0);
        // The offline answer travels to "Adapter", from there on to "Gameplay".
        for (int i = 0; i < 2; ++i) EventSys::Flush(0);
        EXPECT_EQ(Count(MNotifyExitArbitration::kKind), 1) << mode;
    }
    Verude::Handler::Destroy(exited);
}

// The front end's event change is acknowledged and passed on; heard back on
// "Gameplay" it sends every opponent into the race and loads the event, once.
TEST_F(Adapters, AnEventChangeIsAcknowledgedAndLoadsTheEventWithEveryOpponent) {
    GIMessageAdapter::Set(GIMessageAdapter::kOffline);
    std::vector<Verude::HHANDLER> heard = {Listen(&Hear<MHubEventChangedAcknowledge>), Listen(&Hear<MHubEventLoad>),
                                           Listen(&Hear<MHubCarChangedAcknowledge>), Listen(&Hear<MHubCarChanged>)};
    Car a, b;
    AddRacer(a, true, 1);
    AddRacer(b, false, 2);
    MHubEventChanged(2, 1, true, false, true, false, true, false).Enqueue(Verude::kPortFrontend, 0);
    MHubCarChanged(0x77u, 0).Enqueue(Verude::kPortFrontend, 0);
    // Several flushes, because the work is done in steps: the adapter passes the front end's
    // message on to "Gameplay", and hearing it there causes the load in turn.
    for (int i = 0; i < 3; ++i) EventSys::Flush(0);
    EXPECT_EQ(Count(MHubEventChangedAcknowledge::kKind), 1);
    EXPECT_EQ(Count(MHubEventLoad::kKind), 1);
    EXPECT_EQ(Count(MHubCarChangedAcknowledge::kKind), 1);
    EXPECT_EQ(Count(MHubCarChanged::kKind), 1) << "re-posted once, not again from \"Gameplay\"";
    for (GOpponentIterator it = GOpponentManager::Get().GetIterator(); it.IsValid(); it.Advance())
        EXPECT_EQ(it.GetOpponent()->GetStatus(), GIOpponent::kStatusInRace) << it.GetId();
    for (Verude::HHANDLER h : heard) Verude::Handler::Destroy(h);
}

// An escape leaves for the front end when its flags ask for it, or whenever
// online play is selected; the escape-safe flag is kept as told.
TEST_F(Adapters, AnEscapeLeavesForTheFrontEndWhenAskedOrOnline) {
    // Static, because the hook is a lambda without captures and can reach no ordinary local. A
    // static outlives the test run, hence the clear that follows.
    static std::vector<int> sQuits;
    sQuits.clear();
    // Packs both arguments into one number: entry point 3 and location 0 give 300.
    gMessageAdapterCalls.mQuitToFE = [](int entry, int location) { sQuits.push_back(entry * 100 + location); };
    struct Case {
        unsigned mMode;
        int mFlags;
        size_t mQuits;
    };
    // Flag value 0 sends nothing offline but quits once with the disconnected adapter; offline it
    // takes a flag such as 8.
    for (const Case& c : {Case{GIMessageAdapter::kOffline, 0, 0}, Case{GIMessageAdapter::kOffline, 8, 1},
                          Case{GIMessageAdapter::kDisconnected, 0, 1}}) {
        sQuits.clear();
        GIMessageAdapter::Set(c.mMode);
        MNotifyEscaped(c.mFlags).Enqueue(Verude::kPortAdapter, 0);
        EventSys::Flush(0);
        EXPECT_EQ(sQuits.size(), c.mQuits) << c.mMode << " " << c.mFlags;
        if (!sQuits.empty()) { EXPECT_EQ(sQuits[0], 300) << "entry point 3, career location 0"; }
    }
    // Both values are sent, so the flag has to change at least once and cannot pass by merely
    // keeping its starting value. The disconnected mode of the last row is still set here.
    for (bool safe : {true, false}) {
        MNotifyEscapeSafe(safe).Enqueue(Verude::kPortGameplay, 0);
        EventSys::Flush(0);
        EXPECT_EQ(GIMessageAdapter::sSafeToEscape, safe);
    }
    // Puts the default hooks back, so later tests do not call the lambda above.
    gMessageAdapterCalls = GMessageAdapterCalls();
}

} // namespace
