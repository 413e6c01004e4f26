// The hub commands over a fake game: race modes and preset cars, the king
// hubs' data and reward, the starter cars, scores, and the messages the
// event and car commands enqueue.
#include "data/dal_hub_commands.h"
#include "data/dal_hub.h"
#include "data/dal_manager.h"
#include "data/dal_test_game.h"
#include "messages/message_kinds.h"
#include "messages/messages_test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace DALHubCommands;

// Race modes as the commands number them. Modes 0 to 3 also index mNeeded and mHasCars in the last
// HubCommands test, and the tests expect 4 where no single mode applies.
constexpr int kGrip = 0, kDrift = 1, kDrag = 2, kSpeed = 3;

// Event ids of races the fake names by event hash: 3047 gives hash + 1.
bool FakeEventInt(int id, int& value, int a, int, int) {
    // Refusing other ids with the value untouched means a command that asks this interface for
    // something else gets no answer, not a believable number.
    if (id != 3047) return false;
    // The answer stays tied to the hash passed in: 0x10 comes back as 0x11, so a name hash shows
    // which event it was read for.
    value = a + 1;
    return true;
}
// Registered by address in SetUp, so it lives at namespace scope, where it outlasts every test.
const DALManager::Interface kFakeEvents{&FakeEventInt, nullptr};

// Each test gets a new fixture and with it a new fake game. The manager and the table of vehicle
// calls are globals, so SetUp and TearDown have to bring those back to a known state themselves.
class HubCommands : public ::testing::Test {
public:
    void SetUp() override {
        // The manager lives on between tests, so the first test to run starts it and later ones
        // find it ready.
        if (!gTheDALManager.IsReady()) gTheDALManager.Init();
        gTheDALManager.RegisterInterface(3, &kFakeEvents);
        // Whether the starter cars were made is remembered across CreateHubCars objects. Without
        // the reset, the order of the tests would decide the count.
        CreateHubCars::ResetForTests();
        // Tests overwrite single entries of this global table. Saving it whole lets TearDown put
        // everything back without knowing which entries a test touched, even after a failed
        // ASSERT.
        sSaved = gDALVehicleCalls;
    }
    void TearDown() override {
        // Takes the fake events out of slot 3, so code run later in the same program does not read
        // hash + 1 from them.
        gTheDALManager.RegisterInterface(3, nullptr);
        gDALVehicleCalls = sSaved;
    }
    FakeGame& g() { return mScope.mGame; }
    // As a member it is built before SetUp and destroyed after TearDown, so the fake game is there
    // through both.
    ScopedGame mScope;
    // One copy is enough because tests run one after another and each SetUp writes it afresh.
    static inline DALVehicleCalls sSaved;
};

TEST_F(HubCommands, RaceModeTypesCountTheEventsOfEachModeInTheirOrder) {
    FakeHub& hub = g().AddHub(0x100);
    // The speed event stands first and the two grip events are apart, yet grip comes out first
    // with a count of 2: the result is ordered by mode, not by first appearance. The -1 counts
    // towards no mode.
    hub.mEventModes = {kSpeed, kGrip, -1, kGrip};
    GetRaceModeTypesFromHub c(0x100);
    c.Execute();
    ASSERT_EQ(c.mTypes.size(), 2u);
    EXPECT_EQ(c.mTypes[0].mMode, kGrip);
    EXPECT_EQ(c.mTypes[0].mCount, 2);
    EXPECT_EQ(c.mTypes[0].mHash1, 0xAAACD81Du);
    EXPECT_EQ(c.mTypes[1].mMode, kSpeed);
    EXPECT_EQ(c.mTypes[1].mCount, 1);
    EXPECT_EQ(c.mTypes[1].mHash2, 0x10BCE2EEu);
    EXPECT_EQ(c.mPresetCarHandle, 0xFFFFFFFFu) << "not a challenge hub";

    GetRaceModeTypesFromHub missing(0x999);
    missing.Execute();
    EXPECT_TRUE(missing.mTypes.empty());
}

TEST_F(HubCommands, AChallengeHubNamesItsPresetCarUnlessThePresetIsNone) {
    // Static because a lambda without captures can't reach ordinary locals of the test.
    static uint32_t sAskedKey, sAskedMode;
    gDALVehicleCalls.mPresetCarInfo = [](uint32_t key, int mode, uint32_t& handle, uint32_t& name, uint32_t& shortName) {
        sAskedKey = key, sAskedMode = uint32_t(mode);
        handle = 42, name = 0xAB, shortName = 0xCD;
        return true;
    };
    // The hub's race mode attribute has its own numbering: 2 comes out as kSpeed (3) and 4 as
    // kDrift (1). With attribute 0 even a named preset gives no car, and the handle is 0xFFFFFFFF
    // with mode 4, just as for "NONE".
    struct Case {
        const char* mPreset;
        int mHubMode;
        uint32_t mHandle;
        int mMode;
    } cases[] = {
        {"NONE", 1, 0xFFFFFFFFu, 4}, {"", 1, 0xFFFFFFFFu, 4}, {"preset_a", 0, 0xFFFFFFFFu, 4},
        {"preset_a", 2, 42, kSpeed}, {"preset_a", 4, 42, kDrift},
    };
    for (const Case& k : cases) {
        FakeHub& hub = g().AddHub(0x200);
        hub.mChallenge = true;
        hub.mTexts[kAttribPreset] = k.mPreset;
        hub.mAttribs[kAttribRaceMode] = k.mHubMode;
        GetRaceModeTypesFromHub c(0x200);
        c.Execute();
        EXPECT_EQ(c.mPresetCarHandle, k.mHandle) << k.mPreset << " " << k.mHubMode;
        EXPECT_EQ(c.mPresetRaceMode, k.mMode) << k.mPreset << " " << k.mHubMode;
        // Checked only in rows that find a car: sAskedKey is static and keeps the key of an
        // earlier call, so it says nothing about a row without one.
        if (k.mHandle == 42) {
            EXPECT_EQ(sAskedKey, stringhash32("preset_a"));
            EXPECT_EQ(c.mPresetKey, stringhash32("preset_a"));
            EXPECT_EQ(c.mPresetCarNameHash, 0xABu);
        }
        // The next row adds a hub under the same key, so this one must go first. The reference hub
        // is dead from here on.
        g().mHubs.clear();
    }
    // A custom race day saved as a challenge: its mode-4 car in its backup mode.
    FakeHub& custom = g().AddHub(0x300);
    custom.mCustom = custom.mRecordChallenge = true;
    // This key is handed on as it stands, not hashed from a text: 0x777 is what mPresetKey must
    // read. The handle 42 still comes from the mPresetCarInfo fake above.
    custom.mRecordCar4 = 0x777;
    // The backup mode already uses the race mode numbering, so 2 stays kDrag, whereas 2 in the hub
    // attribute meant kSpeed.
    custom.mBackupMode = kDrag;
    GetRaceModeTypesFromHub c(0x300);
    c.Execute();
    EXPECT_EQ(c.mPresetCarHandle, 42u);
    EXPECT_EQ(c.mPresetRaceMode, kDrag);
    EXPECT_EQ(c.mPresetKey, 0x777u);
    // Nothing else on the hub changes, so the backup mode alone must account for the missing car.
    custom.mBackupMode = 5;
    GetRaceModeTypesFromHub noBackup(0x300);
    noBackup.Execute();
    EXPECT_EQ(noBackup.mPresetCarHandle, 0xFFFFFFFFu) << "a backup mode outside 0-3 ends the look";
}

TEST_F(HubCommands, KingHubDataNumbersItsEventObjectsFromTheKingsFirstEvent) {
    FakeHub& second = g().AddHub(kKingReplacementHub);
    second.mEventModes.assign(7, kGrip);
    // The 0 at index 2 is the event without a race. Passed through the fake events it would give
    // 1, so a name hash of 0 shows no such answer was stored.
    second.mEventHashes = {0x10, 0x20, 0, 0x40, 0x50, 0x60, 0x70};
    GetKingHubData c(kKingReplacementHub);
    c.Execute();
    EXPECT_EQ(c.mNumEvents, 5) << "seven events, five shown";
    EXPECT_EQ(c.mKingIndex, 1);
    EXPECT_EQ(c.mHash1, 0x37358751u);
    EXPECT_EQ(c.mBackground, bStringHashUpper("king_flow_showdown_bg"));
    // Object numbers are the index plus 6 for this hub: index 0 is EVENT_06 and index 4 is
    // EVENT_10. The raceless event still uses up EVENT_08, so the later ones don't move down.
    const char* objects[5] = {"EVENT_06", "EVENT_07", nullptr, "EVENT_09", "EVENT_10"};
    for (int i = 0; i < 5; ++i) {
        if (objects[i] == nullptr) {
            EXPECT_EQ(c.mEvents[i].mObjectHash, 0u) << "an event without a race keeps zeros";
            EXPECT_EQ(c.mEvents[i].mNameHash, 0u);
            continue;
        }
        EXPECT_EQ(c.mEvents[i].mObjectHash, bStringHashUpper(objects[i])) << i;
        EXPECT_EQ(c.mEvents[i].mNameHash, second.mEventHashes[i] + 1) << i;
    }
    // A hub that is no king's gets king index -1, and its object numbers start from 00.
    FakeHub& plain = g().AddHub(0x4444);
    plain.mEventModes = {kGrip};
    plain.mEventHashes = {0x10};
    GetKingHubData other(0x4444);
    other.Execute();
    EXPECT_EQ(other.mKingIndex, -1);
    EXPECT_EQ(other.mEvents[0].mObjectHash, bStringHashUpper("EVENT_00"));
}

TEST_F(HubCommands, ADominatedKingHubPaysTheDominationCash) {
    gDALVehicleCalls.mLastKingCar = [](uint32_t& car, int& mode) {
        car = 0x55, mode = 7;
        return true;
    };
    // The hub is won in both passes and only domination differs. The two rewards are not added up:
    // 100 + 5000 gives 5100, not 7100.
    for (bool dominated : {true, false}) {
        FakeHub& king = g().AddHub(0xB1C976EF);
        king.mAttribs[DALHub::kAttribCashDominated] = 5000;
        king.mAttribs[DALHub::kAttribCashWon] = 2000;
        king.mCareerWon = true;
        king.mCareerDominated = dominated;
        // Set again in each pass, because the reward is added to it. Otherwise the second pass
        // would start from 5100.
        g().mRecord.mCash = 100;
        GetKingHubRewardData c(0xB1C976EF);
        c.Execute();
        EXPECT_FLOAT_EQ(c.mReward, dominated ? 5000.0f : 2000.0f);
        EXPECT_EQ(g().mRecord.mCash, dominated ? 5100 : 2100) << "paid into the career's cash";
        EXPECT_EQ(c.mCarHandle, 0x55u);
        EXPECT_EQ(c.mRaceMode, 4) << "a king car mode outside 0-3 is any";
        g().mHubs.clear();
    }
}

TEST_F(HubCommands, TheStarterCarsAreMadeOnceARun) {
    static int sMade;
    // Zeroed by hand since a static keeps its count if the test is run again in the same process.
    sMade = 0;
    gDALVehicleCalls.mCreateCustomizableCarHandle = [](uint32_t templ, int mode) {
        ++sMade;
        // Template plus mode makes each handle show which preset and which mode it was made from.
        return templ + uint32_t(mode);
    };
    CreateHubCars().Execute();
    EXPECT_EQ(sMade, 0) << "neither everything unlocked nor the introduction skipped";
    // The refused run above must not use up the one chance. Of the two runs that follow, the first
    // makes the four cars and the second none, hence 4 and not 8.
    g().mStarterCarsWanted = true;
    CreateHubCars().Execute();
    CreateHubCars().Execute();
    EXPECT_EQ(sMade, 4);
    for (int mode = 0; mode < 4; ++mode) EXPECT_EQ(g().mSlots[0][mode], CreateHubCars::kStarterPresets[mode] + mode);
    EXPECT_EQ(g().mBackup, 5) << "player 0, hub type 0, backup car type 5";
}

TEST_F(HubCommands, ScoresAgainstTheThresholdsAreSignedComparisons) {
    // The first row is the signed one: compared as unsigned, -1 would be a huge score and pass
    // both thresholds. The second and third rows show that reaching a threshold is enough: 0
    // against 0 wins, 5 against 5 dominates.
    struct Case {
        int mScore, mWin, mDominate;
        bool mWon, mDominated;
    } cases[] = {{-1, 0, 0, false, false}, {0, 0, 5, true, false}, {5, 3, 5, true, true}, {2, 3, 5, false, false}};
    FakeHub& hub = g().AddHub(0x500);
    g().mCurrent = 0;
    for (const Case& k : cases) {
        hub.mScore[0] = k.mScore;
        hub.mScore[1] = 9;
        // Empties the hub's own attributes, leaving the two served ids as the source of the
        // thresholds.
        g().mHubs[0].mAttribs.clear();
        GetScoresAndConditions s;
        // The thresholds come through the hub ids 14005 and 14006.
        gTheDALManager.ServeInt(DALHub::kWinCondition, k.mWin);
        gTheDALManager.ServeInt(DALHub::kDominateCondition, k.mDominate);
        s.Execute();
        EXPECT_EQ(s.mScore0, k.mScore);
        EXPECT_EQ(s.mScore1, 9);
        GetHasPlayerWonOrDominated w;
        w.Execute();
        EXPECT_EQ(w.mWon, k.mWon) << k.mScore << " against " << k.mWin;
        EXPECT_EQ(w.mDominated, k.mDominated) << k.mScore << " against " << k.mDominate;
        // Withdrawn after each row, so neither the next row nor a later test reads a threshold
        // left over from this one.
        gTheDALManager.Unserve(DALHub::kWinCondition);
        gTheDALManager.Unserve(DALHub::kDominateCondition);
    }
    SetPracticeMode(true).Execute();
    EXPECT_TRUE(hub.mPractice);
    // Event keys count from 1 behind the hub's key, so 0x500 + 3 is the event at index 2.
    GetEventIndex index(0x500 + 3);
    index.Execute();
    EXPECT_EQ(index.mIndex, 2);
    GetHubIsType style(0x500, 6);
    // Set after the command was built: the style is looked up when Execute runs, not in the
    // constructor.
    hub.mAttribs[DALHub::kAttribHubStyle] = 6;
    style.Execute();
    EXPECT_TRUE(style.mIsType);
    // Asks for style 0, which a zeroed lookup would match, so the false result shows that the
    // missing hub itself was noticed.
    GetHubIsType none(0x501, 0);
    none.Execute();
    EXPECT_FALSE(none.mIsType) << "a key that names no hub";
}

TEST_F(HubCommands, FirstTimeCarsAndRequiredCarsReadTheCareerSlotsAndTheHubsCars) {
    // Key 10 can only come from car 1, so the expected list names the car it was made from.
    gDALVehicleCalls.mCarVehicleKey = [](uint32_t car) { return car * 10; };
    gDALVehicleCalls.mHubHasCars = [](uint32_t, int mode) { return mode == kGrip; };
    FakeHub& hub = g().AddHub(0x600);
    // Grip and drag are both needed, but the fake has cars for grip alone, which gives one mode of
    // each outcome.
    hub.mEventModes = {kGrip, kDrag};
    g().mCurrent = 0;
    g().mSlots[1][0] = 1;  // first time in the hub
    g().mSlots[1][1] = 2;  // been here
    g().mSlots[1][2] = 3;  // no career record
    g().mSlots[0][3] = 4;  // the other hub type's slot
    // Car 3 is left out altogether, which is different from being listed as false. Car 4 is listed
    // as true, so a 40 in the result would mean the wrong hub type's slots had been read.
    g().mFirstHub = {{1, true}, {2, false}, {4, true}};
    GetAllFirstTimeInHubCars first;
    first.Execute();
    EXPECT_EQ(first.mVehicleKeys, std::vector<uint32_t>{10});

    GetRequiredCarsToRaceHub required(0x600);
    required.Execute();
    EXPECT_TRUE(required.mNeeded[kGrip] && required.mHasCars[kGrip]);
    EXPECT_TRUE(required.mNeeded[kDrag] && !required.mHasCars[kDrag]);
    EXPECT_FALSE(required.mNeeded[kDrift] || required.mHasCars[kDrift]);
    EXPECT_FALSE(required.mNeeded[kSpeed]);
}

// Built on the message system's fixture, not on HubCommands: these commands are judged by what
// they enqueue, and the test sets up no hub for them.
class HubMessages : public MessagesTest::MessageSystemTest {};

TEST_F(HubMessages, TheEventAndCarCommandsEnqueueTheirMessages) {
    // The member functions of a local struct can reach only static locals of the test. Being
    // static, the list must be cleared before use.
    static std::vector<std::string> sHeard;
    sHeard.clear();
    struct Ear {
        static void Start(const MHubEventStart& m) { sHeard.push_back("start " + std::to_string(m.GetEventIndex())); }
        static void Changed(const MHubEventChanged& m) {
            sHeard.push_back("changed " + std::to_string(m.GetEventIndex()) + " " + std::to_string(m.GetMinPlayers()) +
                             " " + std::to_string(m.GetCollisions()) + std::to_string(m.GetGameRanked()));
        }
        // The two listeners take the same message type on different ports, and the text records
        // which port it came in on.
        static void CarFe(const MHubCarChanged& m) { sHeard.push_back("car fe " + std::to_string(m.GetPlayerIndex())); }
        static void CarGp(const MHubCarChanged& m) { sHeard.push_back("car gp " + std::to_string(m.GetPlayerIndex())); }
    };
    Verude::HHANDLER handlers[] = {
        Verude::Handler::Create<MHubEventStart>(&Ear::Start, Verude::kPortFrontend, 0),
        Verude::Handler::Create<MHubEventChanged>(&Ear::Changed, Verude::kPortFrontend, 0),
        Verude::Handler::Create<MHubCarChanged>(&Ear::CarFe, Verude::kPortFrontend, 0),
        Verude::Handler::Create<MHubCarChanged>(&Ear::CarGp, Verude::kPortGameplay, 0),
    };
    StartEvent(2).Execute();
    // The closing "11" of the expected text is the collisions and ranked flags printed side by
    // side. They are the only two arguments passed as true.
    ChangeEvent(7, 3, true, false, false, false, false, true).Execute();
    // The first argument picks the port: true reaches the frontend listener, false the gameplay
    // one, and neither hears the other's message.
    SelectCar(true, 0x99, 1).Execute();
    SelectCar(false, 0x99, 0).Execute();
    EXPECT_TRUE(sHeard.empty()) << "enqueued, not sent";
    // Delivery happens here, in the order the commands were executed.
    EventSys::Flush(0);
    EXPECT_EQ(sHeard, (std::vector<std::string>{"start 2", "changed 7 3 11", "car fe 1", "car gp 0"}));
    // Removed so that messages of later tests don't reach these listeners.
    for (Verude::HHANDLER h : handlers) Verude::Handler::Destroy(h);
}

} // namespace
