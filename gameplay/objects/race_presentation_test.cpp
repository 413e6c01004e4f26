// Race presentation: scenery group names and switching by selection sets,
// the hurry-up countdown on the HUD, and the damage meter's warnings, wheel
// damage, totalling and the damage carried into results.
#include "gameplay/objects/race_presentation.h"

#include "foundation/base/name_hash.h"
#include "gameplay/objects/presentation_test_support.h"
#include "gameplay/opponents/opponents.h"
#include "gameplay/race/race_status.h"
#include "gameplay/race/racer_info.h"
#include "messages/handler.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "messages/message_system.h"
#include "sim/events/event.h"
#include "sim/sim/sim_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using PresentationSupport::DamageCar;
using PresentationSupport::TestPlayer;

// Drives the presentation controller, the hurry-up timer and the damage meter with a live race
// status and opponent manager, and checks what they ask of the world and the HUD. The fixture
// replaces hooks in gPresentationCalls with recorders that append to file-level vectors, and each
// test compares those vectors with the expected calls. Input goes in by direct calls or by
// messages, whose effect is checked straight after Send. The finish and repair notices that come
// back are read only after Flush has delivered the queued events. SetUp empties the records and
// TearDown restores the hooks, so no test sees another's calls.
struct Flash {
    std::string mText;
    u32 mString, mFlasher;
    int mPriority;
    IPlayer* mPlayer;
    bool mLooping;
};
// The records are file-level because the hooks are plain function pointers: a lambda converts to
// one only when it captures nothing, so it can't reach fixture members.
std::vector<Flash> sFlashes;
std::vector<std::string> sCalls;
std::vector<int> sFinishTypes;
int sRepaired = 0;

void OnRaceFinished(const MNotifyRaceFinished& m) { sFinishTypes.push_back(m.GetFinishType()); }
void OnRepaired(const MNotifyCarRepaired&) { ++sRepaired; }

// The queues and the message system run before the fixture's race status is
// made, as in the game: its hurry-up timer then listens in every test, not
// only once an earlier test of the process has started the message system.
struct MessagesRunning {
    MessagesRunning() {
        SimTest::StartEvents();
        Verude::Init();
    }
};

class PresentationFixture : public ::testing::Test {
protected:
    void SetUp() override {
        sFlashes.clear();
        sCalls.clear();
        sFinishTypes.clear();
        sRepaired = 0;
        mHandlers = {Verude::Handler::Create<MNotifyRaceFinished>(&OnRaceFinished, Verude::kPortGameplay, 0),
                     Verude::Handler::Create<MNotifyCarRepaired>(&OnRepaired, Verude::kPortGameplay, 0)};
        for (auto h : mHandlers) Verude::Handler::SetIDFilter(h, false);
        GPresentationCalls& c = gPresentationCalls;
        // Warnings may arrive with a null text and only a string key. A std::string can't be built
        // from null, so null is recorded as an empty text.
        c.mShowFlasher = [](const char* text, u32 key, u32 flasher, int priority, IPlayer* player, bool looping) {
            sFlashes.push_back({text ? text : "", key, flasher, priority, player, looping});
        };
        c.mHideLoopingFlasher = [](int index, int a, int b) {
            sCalls.push_back("hide " + std::to_string(index) + " " + std::to_string(a) + " " + std::to_string(b));
        };
        // Any key but kStringRacing gives "DONE", so the recorded text also shows which label the
        // timer chose.
        c.mLocalizedString = [](u32 key) { return key == GHurryUpTimer::kStringRacing ? "HURRY" : "DONE"; };
        // Writes both arguments unformatted, which lets a test check the tick conversion and the
        // format flags from the displayed text alone.
        c.mPrintTime = [](int ticks, int format, char* out) { std::snprintf(out, 32, "%d/%d", ticks, format); };
        GOpponentManager::Init();
    }
    void TearDown() override {
        GOpponentManager::Shutdown();
        for (auto h : mHandlers) Verude::Handler::Destroy(h);
        // Drops events a test left undelivered, which would otherwise reach the handlers of the
        // next test.
        EventSys::ClearQueues(-1);
        // The hooks and the totalled switch are globals that outlive the fixture. Both go back to
        // their defaults here, even when a failed assertion ended the test early.
        gPresentationCalls = GPresentationCalls();
        g_DisableTotalledState = false;
    }
    // A local human racing in the car, the player driving it.
    GOpponent* Human(DamageCar& car, TestPlayer& player, unsigned id) {
        GIOpponent* o = GOpponentManager::Get().CreateLocalHuman("human", id);
        UCOM::QueryInterface<GILocalHumanOpponent>(static_cast<const GIOpponent*>(o))->SetPlayer(&player);
        // Car and player refer to each other, and the racer entry made below names the opponent.
        // The timer needs the player for its display, and the meter needs the opponent whose
        // damage record it updates.
        player.mCar = &car;
        car.mPlayer = &player;
        GOpponent* opponent = static_cast<GOpponent*>(o);
        mRace.AddSimablePlayer(&car)->SetOpponent(opponent);
        return opponent;
    }
    void Flush() { EventSys::Flush(0); }

    MessagesRunning mMessages; // before mRace
    GRaceStatus mRace;
    std::vector<Verude::HHANDLER> mHandlers;
};

// ---- Selection sets ----------------------------------------------------------------------

TEST(SelectionSetNames, NoneResolvesToNoGroupAndThePrefixIsNeverDoubled) {
    // The last name has 64 characters. With the 14 of the prefix, the 3 of "_SD" and the
    // terminator it would need 82 bytes, while kNameSize is 64, so it has to be refused rather
    // than cut.
    const struct {
        const char* name;
        const char* group; // null: no group
    } cases[] = {
        {"NONE", nullptr},
        {nullptr, nullptr},
        {"HUB_SAMPLE", "SCENERY_GROUP_HUB_SAMPLE_SD"},
        {"SCENERY_GROUP_HUB_SAMPLE", "SCENERY_GROUP_HUB_SAMPLE_SD"},
        {"none", "SCENERY_GROUP_none_SD"}, // only the exact word means none
        {"", "SCENERY_GROUP__SD"},
        {"A_NAME_THAT_IS_FAR_TOO_LONG_TO_BE_ANY_SCENERY_GROUP_OF_THE_TRACK", nullptr},
    };
    for (const auto& c : cases) {
        char out[GPresentationController::kNameSize];
        const bool ok = GPresentationController::ResolveSelectionSetName(c.name, out);
        EXPECT_EQ(ok, c.group != nullptr) << (c.name ? c.name : "(null)");
        // The buffer starts uninitialised, so this also requires a refused name to leave an empty
        // string behind.
        EXPECT_STREQ(out, c.group ? c.group : "");
        EXPECT_EQ(GPresentationController::ResolveSelectionSet(c.name),
                  c.group ? bStringHash(c.group) : GPresentationController::kNone);
    }
}

// Being constructed is enough to take part: the ISelectionSet base lists the object, and leaving
// scope takes it off the list. A "NONE" entry is still handed to AddSelectionSet, as kNone.
struct Provider : ISelectionSet {
    explicit Provider(std::vector<const char*> names) : mNames(std::move(names)) {}
    void GetEnabledSelectionSets(GPresentationController& controller, bool) override {
        for (const char* n : mNames) controller.AddSelectionSet(GPresentationController::ResolveSelectionSet(n));
    }
    std::vector<const char*> mNames;
};

std::vector<unsigned> sGroups;  // the track's groups
std::vector<unsigned> sEnabled; // what the last update left on

TEST_F(PresentationFixture, SelectionSetsSwitchEveryGroupAndApplyingResetsTheWorld) {
    sGroups = {bStringHash("SCENERY_GROUP_RACE_SD"), bStringHash("SCENERY_GROUP_HUB_SD"),
               bStringHash("SCENERY_GROUP_OTHER_SD")};
    GPresentationCalls& c = gPresentationCalls;
    // Stands in for the track by offering every group to the filter. The result is rebuilt on each
    // call, so a group that was on before and is now refused disappears from it.
    c.mUpdateAllSceneryGroups = [](bool (*keep)(unsigned)) {
        sEnabled.clear();
        for (unsigned g : sGroups)
            if (keep(g)) sEnabled.push_back(g);
    };
    c.mSetExclusionFlags = [] { sCalls.push_back("exclusion"); };
    c.mResolveBarriers = [] { sCalls.push_back("barriers"); };
    c.mResetProps = [] { sCalls.push_back("props"); };
    GPresentationController::Init();
    GPresentationController& controller = *GPresentationController::mObj;
    {
        Provider race({"RACE", "NONE"});
        // This name already carries the prefix while "RACE" does not; both spellings must lead to
        // the hash of a full group name.
        Provider hub({"SCENERY_GROUP_HUB"});
        controller.UpdateSelectionSets(false);
        EXPECT_EQ(sEnabled, (std::vector<unsigned>{sGroups[0], sGroups[1]}));
        EXPECT_TRUE(sCalls.empty()) << "without apply the world is left alone";
        EXPECT_EQ(controller.GetSelectionSetCount(), 0) << "the list is emptied afterwards";

        // The provider stays listed but now adds no key, so its group must go off at the next
        // update.
        hub.mNames.clear();
        controller.UpdateSelectionSets(true);
        EXPECT_EQ(sEnabled, std::vector<unsigned>{sGroups[0]});
        EXPECT_EQ(sCalls, (std::vector<std::string>{"exclusion", "barriers", "props"}));
    }
    // Both providers went out of scope above, so the filter has an empty list and refuses every
    // group.
    controller.UpdateSelectionSets(false);
    EXPECT_TRUE(sEnabled.empty()) << "no provider, every group off";
    GPresentationController::Shutdown();
}

TEST_F(PresentationFixture, EnableSelectionSetSwitchesTheResolvedGroupUnforced) {
    gPresentationCalls.mEnableSceneryGroup = [](unsigned hash, bool force) {
        sCalls.push_back((hash == bStringHash("SCENERY_GROUP_X_SD") ? "on X" : "on ?") +
                         std::string(force ? " forced" : ""));
    };
    gPresentationCalls.mDisableSceneryGroup = [](unsigned) { sCalls.push_back("off"); };
    EXPECT_TRUE(GPresentationController::EnableSelectionSet("X", true));
    EXPECT_TRUE(GPresentationController::EnableSelectionSet("X", false));
    // "NONE" must return before either hook is reached, which is why only two calls are recorded
    // below.
    EXPECT_FALSE(GPresentationController::EnableSelectionSet("NONE", true));
    EXPECT_EQ(sCalls, (std::vector<std::string>{"on X", "off"}));
}

// ---- Hurry-up timer ------------------------------------------------------------------------

TEST_F(PresentationFixture, HurryUpCountsDownOnEveryLocalHumanAndAsksForTheEndAtZero) {
    DamageCar humanCar, aiCar;
    TestPlayer player(1);
    Human(humanCar, player, 1);
    mRace.AddSimablePlayer(&aiCar); // no player: no display
    GHurryUpTimer& timer = mRace.GetHurryUpTimer();
    // The first start sets 2 seconds. The second comes while the timer runs and must not extend it
    // to 30.
    MStartHurryUpTimer(2.0f).Send(Verude::kPortGameplay);
    MStartHurryUpTimer(30.0f).Send(Verude::kPortGameplay);
    ASSERT_TRUE(timer.IsRunning());
    EXPECT_FLOAT_EQ(timer.GetTimeRemaining(), 2.0f) << "a second start while running is ignored";

    timer.Update(0.5f);
    ASSERT_EQ(sFlashes.size(), 1u);
    // 2.0 - 0.5 leaves 1.5 seconds, and 1.5 * 4000 ticks per second is 6000. The 4 after the slash
    // is the format argument.
    EXPECT_EQ(sFlashes[0].mText, "\nHURRY\n6000/4");
    EXPECT_EQ(sFlashes[0].mFlasher, GHurryUpTimer::kFlasherKey);
    EXPECT_EQ(sFlashes[0].mPriority, 1);
    EXPECT_EQ(sFlashes[0].mPlayer, &player);
    EXPECT_TRUE(sFlashes[0].mLooping);

    // Takes the remaining 1.5 seconds to exactly 0, since these values have exact float forms.
    // This update and the next each ask for the finish, and neither shows another flash.
    timer.Update(1.5f);
    timer.Update(0.1f);
    Flush();
    EXPECT_EQ(sFinishTypes, (std::vector<int>{2, 2})) << "asked on every update until stopped";
    EXPECT_EQ(sFlashes.size(), 1u);

    MStopHurryUpTimer().Send(Verude::kPortGameplay);
    EXPECT_FALSE(timer.IsRunning());
    // One hide call for two racers: the car without a player gets none. The first number matches
    // the 1 given to TestPlayer.
    EXPECT_EQ(sCalls, std::vector<std::string>{"hide 1 1 2"});
    timer.Update(1.0f);
    Flush();
    EXPECT_EQ(sFinishTypes.size(), 2u);
}

// ---- Damage meter --------------------------------------------------------------------------

void Hit(DamageCar& car, float damage, unsigned sides = 0, EventSys::Hash32 port = Verude::kPortOverallDamage) {
    // The level has to be set on the car before sending, because the message carries none; the
    // meter reads it from the car and compares it with the opponent's record.
    car.mDamage = damage;
    const u8 parts[31] = {};
    MNotifyCarDamage(car.GetInstanceHandle(), parts, 0, sides, 0.0f, UMath::Vector3{0, 0, 0}).Send(port);
}

TEST_F(PresentationFixture, AJumpPastBothWarningsShowsOnlyTheSecond) {
    DamageCar car;
    TestPlayer player(0);
    GOpponent* opponent = Human(car, player, 1);
    GDamageometer meter;
    // The record holds the level before the hit, so warnings depend on the step from old to new.
    // Going from 0.5 to 2.5 passes both, and only the more severe one may show.
    opponent->SetDamageLevel(0.5f);
    Hit(car, 2.5f);
    ASSERT_EQ(sFlashes.size(), 1u);
    EXPECT_EQ(sFlashes[0].mString, GDamageometer::kStringLevel2);
    EXPECT_EQ(sFlashes[0].mFlasher, GDamageometer::kFlasherLevel2);
    EXPECT_EQ(sFlashes[0].mPriority, 2);
    EXPECT_FALSE(sFlashes[0].mLooping);
    EXPECT_FLOAT_EQ(opponent->GetDamageLevel(), 2.5f) << "the racer's record takes the level";

    Hit(car, 2.7f);
    EXPECT_EQ(sFlashes.size(), 1u) << "no level crossed";
    // Lowering the record makes 1.2 count as a crossing again. Were the Gameplay port heard, a
    // flash would appear and the record would move from 0.2.
    opponent->SetDamageLevel(0.2f);
    Hit(car, 1.2f, 0, Verude::kPortGameplay);
    EXPECT_EQ(sFlashes.size(), 1u) << "the car's damage is told on its own port, not on Gameplay";
    EXPECT_FLOAT_EQ(opponent->GetDamageLevel(), 0.2f);
    opponent->SetDamageLevel(0.2f);
    Hit(car, 1.2f);
    ASSERT_EQ(sFlashes.size(), 2u);
    EXPECT_EQ(sFlashes[1].mString, GDamageometer::kStringLevel1);
    EXPECT_TRUE(car.mDamagedWheels.empty());
}

TEST_F(PresentationFixture, CrossingTheTotalledLevelBendsOneWheelAndTotalsTheRacer) {
    // Side bit 0x2 contributes 1 to the wheel index and 0x8 contributes 2, so 0xA gives wheel 3.
    // The bits in 0x5 match neither and leave wheel 0.
    const struct {
        unsigned sides;
        unsigned wheel;
    } cases[] = {{0x0, 0}, {0x2, 1}, {0x8, 2}, {0xA, 3}, {0x5, 0}};
    // Opponents of earlier cases stay in the manager until TearDown, so each case takes a new id.
    unsigned id = 1;
    for (const auto& c : cases) {
        DamageCar car;
        TestPlayer player(0);
        GOpponent* opponent = Human(car, player, id++);
        GDamageometer meter;
        // From 2.9 to 3.0 reaches the totalled level exactly, which already counts. The later hit
        // starts from a record of 3.0, so going on to 3.4 crosses nothing.
        opponent->SetDamageLevel(2.9f);
        Hit(car, 3.0f, c.sides);
        EXPECT_EQ(car.mDamagedWheels, std::vector<unsigned>{c.wheel}) << c.sides;
        const GRacerInfo* racer = mRace.GetRacerInfo(&car);
        EXPECT_TRUE(racer->GetFlags() & GRacerInfo::kFlag_Totalled) << c.sides;
        Hit(car, 3.4f, c.sides);
        EXPECT_EQ(car.mDamagedWheels.size(), 1u) << "only the crossing bends a wheel";
    }
}

TEST_F(PresentationFixture, TotallingSkipsFinishedRacersMultiplayerEventsAndTheSwitch) {
    // The level column separates two kinds of exemption. A finished racer or the switch leaves the
    // record at 2.0, while a multiplayer event still stores 3.0 and only withholds the totalled
    // flag.
    const struct {
        const char* what;
        bool finished, multiplayer, disabled, totalled;
        float level; // the opponent record's level afterwards
    } cases[] = {
        {"single player", false, false, false, true, 3.0f},
        {"finished", true, false, false, false, 2.0f},
        {"multiplayer", false, true, false, false, 3.0f},
        {"switched off", false, false, true, false, 2.0f},
    };
    unsigned id = 1;
    for (const auto& c : cases) {
        DamageCar car;
        TestPlayer player(0);
        GOpponent* opponent = Human(car, player, id++);
        GRacerInfo* racer = mRace.GetRacerInfo(&car);
        if (c.finished) racer->SetFinishReason(GRacerFinish::kCourseCompleted);
        // The race status is shared by all cases, so this and the switch are written every time,
        // false included, to undo the previous case.
        mRace.SetIsMultiplayerEvent(c.multiplayer);
        g_DisableTotalledState = c.disabled;
        opponent->SetDamageLevel(2.0f);
        GDamageometer meter;
        meter.CheckIfRacerIsTotalled(&car, 3.0f);
        EXPECT_EQ((racer->GetFlags() & GRacerInfo::kFlag_Totalled) != 0, c.totalled) << c.what;
        EXPECT_FLOAT_EQ(opponent->GetDamageLevel(), c.level) << c.what;
    }
}

TEST_F(PresentationFixture, ResultsDamageRepairsAndTransitions) {
    DamageCar car;
    TestPlayer player(0);
    GOpponent* opponent = Human(car, player, 1);
    GDamageometer meter;
    // Results count only damage gained since the initial level, as a share of the totalled level
    // 3: (2.5 - 1.0) / 3 = 0.5. With an initial level of -1.0 the share is 3.5 / 3, about 1.17,
    // and is capped at 1.
    opponent->SetInitialDamageLevel(1.0f);
    opponent->SetDamageLevel(2.5f);
    EXPECT_FLOAT_EQ(meter.GetDamageForResults(opponent), 0.5f);
    opponent->SetInitialDamageLevel(-1.0f);
    EXPECT_FLOAT_EQ(meter.GetDamageForResults(opponent), 1.0f) << "beyond totalled counts as 1";
    EXPECT_FLOAT_EQ(meter.GetDamageForResults(nullptr), 0.0f);

    car.mDamage = 2.5f;
    meter.RepairDamage(&car);
    Flush();
    EXPECT_FLOAT_EQ(opponent->GetDamageLevel(), 0.0f);
    EXPECT_FLOAT_EQ(opponent->GetInitialDamageLevel(), -1.0f) << "a plain repair keeps the initial level";
    EXPECT_EQ(sRepaired, 1);
    EXPECT_EQ(car.mResets, 1);
    // Unlike the plain repair before it, a career repair also clears the initial level, which is
    // still -1.0 here.
    meter.RepairCareerDamage(&car);
    EXPECT_FLOAT_EQ(opponent->GetInitialDamageLevel(), 0.0f);

    // Into a race from the hub (no hub is current): the carried damage becomes both levels.
    EXPECT_FLOAT_EQ(meter.GoingIntoRaceFromHub(opponent, 1.5f), 1.5f);
    EXPECT_FLOAT_EQ(opponent->GetInitialDamageLevel(), 1.5f);
    // Only the current level rises, so the 2.0 carried to the hub shows that it comes from the
    // current level and not from the initial 1.5.
    opponent->SetDamageLevel(2.0f);
    EXPECT_FLOAT_EQ(meter.GoingIntoHubFromRace(opponent), 2.0f);
    EXPECT_FLOAT_EQ(meter.GoingIntoRaceFromHub(opponent, 0.0f), 0.0f) << "no damage: a career repair";
    EXPECT_FLOAT_EQ(meter.GoingIntoRaceFromHub(nullptr, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(meter.GoingIntoHubFromRace(nullptr), 0.0f);
}

TEST_F(PresentationFixture, BetweenHeatsOnlyLocalComputerRacersShortOfTotalledAreRepaired) {
    // No car or racer exists in this test, so the meter has to decide from the opponent records
    // alone.
    GOpponentManager& m = GOpponentManager::Get();
    GIOpponent* human = m.CreateLocalHuman("human", 1);
    GIOpponent* bent = m.CreateLocalAI(0x1234u, 2, 1);
    GIOpponent* wrecked = m.CreateLocalAI(0x5678u, 3, 2);
    ASSERT_TRUE(human && bent && wrecked);
    human->SetDamageLevel(2.0f);
    bent->SetDamageLevel(2.0f);
    wrecked->SetDamageLevel(3.5f);
    GDamageometer meter;
    for (GIOpponent* o : {human, bent, wrecked}) meter.GoingIntoRaceFromRace(o);
    // Passing null must be tolerated; getting past this line is the whole check.
    meter.GoingIntoRaceFromRace(nullptr);
    EXPECT_FLOAT_EQ(human->GetDamageLevel(), 2.0f) << "a human keeps the damage into the next heat";
    EXPECT_FLOAT_EQ(bent->GetDamageLevel(), 0.0f);
    EXPECT_FLOAT_EQ(wrecked->GetDamageLevel(), 3.5f) << "totalled and no king: stays out";
}

} // namespace
