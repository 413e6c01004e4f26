// The field of a race built by the race status over a vault of characters,
// with cars made by test car calls: the grid filled with computer drivers,
// handicaps and classes, the cars on the start grid and the finish.
#include "foundation/math/bmath.h"
#include "foundation/math/bvector.h"
#include "gameplay/objects/activities.h"
#include "gameplay/objects/characters.h"
#include "gameplay/objects/triggers.h"
#include "gameplay/opponents/gevent.h"
#include "gameplay/opponents/opponents.h"
#include "gameplay/opponents/opponents_test_support.h"
#include "gameplay/race/race_status.h"
#include "messages/handler.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "messages/message_system.h"
#include "sim/iface/hud_event_calls.h"
#include "sim/iface/player.h"
#include "sim/iface/player_test_support.h"
#include "sim/iface/render_calls.h"
#include "sim/sim/sim_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace GameplayTest;
using namespace OpponentTest;

const char* const kDrivers[] = {"char_a", "char_b", "char_c", "char_d", "char_e"};

// A local player driving the car it is given.
using PreparationPlayer = PlayerTest::LocalPlayer;

// A race whose handicap mode is multi-class: no stored value reads as 2.
class MultiClassRace : public GRaceParameters {
public:
    MultiClassRace() : GRaceParameters(0, nullptr) {}
    int GetHandicapMode() override { return 2; }
};

std::vector<int> sFinished; // the reasons of MNotifyRacerFinished on "Gameplay"
void RecordFinishReason(const MNotifyRacerFinished& m) { sFinished.push_back(m.GetReason()); }

unsigned sSeedAtFirstShift = 0;
bool sShiftSeen = false;

class RacePreparation : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        SimTest::StartEvents();
        Verude::Init();
        sFinished.clear();
        mHandler = Verude::Handler::Create<MNotifyRacerFinished>(&RecordFinishReason, Verude::kPortGameplay, 0);
        std::vector<GameplayCollectionSpec> c = kltools::GameplayTemplateSpecs();
        std::vector<u32> pool;
        for (const char* name : kDrivers) {
            // A grip ride and a speed ride.
            c.push_back(Character(name, 0, 0, 0, {std::string("ride_") + name, std::string("speed_") + name}));
            pool.push_back(K(name));
        }
        c.push_back(PoolOf(pool));
        GameplayCollectionSpec marker = Instance("grid_marker", Gameplay::kMarkerTemplateKey, TemplateBinding::Marker);
        marker.mPosition[0] = 100.0f; // render axes: sim (-y, z, x) = (-10, 2, 100)
        marker.mPosition[1] = 10.0f;
        marker.mPosition[2] = 2.0f;
        c.push_back(marker);
        c.push_back(Instance("race_restarted", Gameplay::kActivityTemplateKey, TemplateBinding::Activity));
        GameplayCollectionSpec shown = Instance("race_checkpoints_shown", Gameplay::kActivityTemplateKey, TemplateBinding::Activity);
        shown.mBools = {{"CheckpointsVisible", true}};
        c.push_back(shown);
        // A turn ahead: the indicator it shows and its flag.
        GameplayCollectionSpec turn = Instance("turn_marker", Gameplay::kMarkerTemplateKey, TemplateBinding::Marker);
        turn.mInts = {{"0x192E0068", 3}, {"0xFC205AEB", 1}};
        c.push_back(turn);
        kltools::GameplayVaultSpec v;
        v.mName = "gpcore";
        v.mWithDatabase = v.mWithClass = true;
        v.mExtraDefinitions = CharacterDefinitions();
        for (const char* key : {"0x192E0068", "0xFC205AEB"})
            v.mExtraDefinitions.push_back({key, kltools::GameplayAttributeDef::Kind::Int});
        v.mExtraDefinitions.push_back({"CheckpointsVisible", kltools::GameplayAttributeDef::Kind::Bool});
        v.mCollections = c;
        Load({kltools::BuildGameplayVault(v)}, {"gpcore"});
        mCars.Install();
        for (const char* name : kDrivers) {
            mCars.Preset((std::string("ride_") + name).c_str(), name, 0);
            mCars.Preset((std::string("speed_") + name).c_str(), name, 3);
        }
        for (const char* name : kDrivers) mCharacters.push_back(std::make_unique<LowObject<GCharacter>>(K(name)));
        GOpponentManager::Init();
        GEvent::Init();
        mSeed = bDefaultSeed;
        mStatus = std::make_unique<GRaceStatus>();
    }
    void TearDown() override {
        mStatus.reset();
        GEvent::Shutdown();
        GOpponentManager::Shutdown();
        mCharacters.clear();
        gPerformanceMatchCalls = GPerformanceMatchCalls();
        gRacerTextCalls = GRacerTextCalls();
        bDefaultSeed = mSeed;
        mCars.Uninstall();
        mCars.mCars.clear();
        Verude::Handler::Destroy(mHandler);
        EventSys::ClearQueues(-1);
        Fixture::TearDown();
    }
    void Race(int type) {
        GRaceFigures f;
        f.mType = type;
        mStatus->SetRaceFigures(f);
    }
    // The player as the event's first opponent, driving car.
    GOpponent* Player(TestCar& car, unsigned id) {
        mPlayer = std::make_unique<PreparationPlayer>(&car);
        GOpponent* human = GOpponentManager::Get().CreateLocalHumanOpponent("player", int(id));
        UCOM::QueryInterface<GILocalHumanOpponent>(static_cast<GIOpponent*>(human))->SetPlayer(mPlayer.get());
        GEvent::Get()->AddOpponent(human);
        return human;
    }
    int Flush() {
        EventSys::Flush(0);
        return int(sFinished.size());
    }

    CarWorld mCars;
    std::vector<std::unique_ptr<LowObject<GCharacter>>> mCharacters;
    std::unique_ptr<PreparationPlayer> mPlayer;
    std::unique_ptr<GRaceStatus> mStatus;
    Verude::HHANDLER mHandler = nullptr;
    unsigned mSeed = 0;
};

TEST_F(RacePreparation, TheGridFillsToItsSizeFromThePlacesTheEventHolds) {
    const struct {
        int mType;
        bool mSmall;
        int mCreated;
    } cases[] = {
        {6, true, 0},  // a practice race: the player alone
        {9, false, 3}, // a sector race: a grid of four
        {6, false, 5}, // a grip race: six
    };
    for (const auto& c : cases) {
        GOpponentManager::Get().RemoveAllOpponents();
        GEvent::Get()->ClearOpponents();
        Race(c.mType);
        TestCar car(0, 0);
        // The player's id is the one the offline counter gives next: the
        // computer drivers take the ids after it.
        const unsigned next = GOpponentManager::GetNextOfflineId() + 1;
        Player(car, next);
        GOpponentManager::Get().PopulateRaceList();
        mStatus->FillGridWithAI(c.mSmall);
        GEvent* event = GEvent::Get();
        ASSERT_EQ(event->GetOpponentCount(), 1 + c.mCreated) << c.mType;
        for (int k = 0; k < c.mCreated; ++k) {
            GIOpponent* o = GOpponentManager::Get().Find(event->GetOpponentId(k + 1));
            ASSERT_NE(o, nullptr);
            auto* ai = static_cast<GLocalArtificalOpponent*>(static_cast<GOpponent*>(o));
            EXPECT_EQ(ai->GetAINumber(), k + 1) << "grid places 1 on";
            EXPECT_EQ(ai->GetStatus(), GIOpponent::kStatusInRace);
            EXPECT_NE(UCOM::QueryInterface<GIArtificalOpponent>(o), nullptr) << "not the player handed back";
        }
        mPlayer.reset();
    }
}

TEST_F(RacePreparation, ASpeedTrapFieldOfSixGetsOneSecondPerPlaceAndDrawsOnceBeforeTheCars) {
    Race(4);
    TestCar car(0, 0);
    Player(car, 900);
    gPerformanceMatchCalls.mAveragePlayerPerformance = [] { return 0.5f; };
    gPerformanceMatchCalls.mGetShift = [](int, int, int) {
        if (!sShiftSeen) sSeedAtFirstShift = bDefaultSeed;
        sShiftSeen = true;
        return 0;
    };
    sShiftSeen = false;
    bDefaultSeed = 0xC0FFEEu;
    mStatus->Prepare();
    ASSERT_EQ(mStatus->GetRacerCount(), 6);
    ASSERT_EQ(mStatus->GetNumOpponents(), 6);
    // The performance grid decides where the player starts; the player is in the field once.
    int playerRacers = 0;
    for (int i = 0; i < 6; ++i) playerRacers += mStatus->GetRacerInfo(i)->GetSimable() == &car;
    EXPECT_EQ(playerRacers, 1);
    std::vector<unsigned> gridCharacters;
    for (int i = 0; i < 6; ++i) {
        const GRacerInfo* r = mStatus->GetRacerInfo(i);
        EXPECT_FLOAT_EQ(r->GetHandicap(), float(i)) << i;
        GIOpponent* o = GOpponentManager::Get().Find(mStatus->GetOpponentId(i));
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->GetGridNumber(), i) << "sorted by grid number, each racer its own";
        EXPECT_EQ(static_cast<GIOpponent*>(r->GetOpponent()), o);
        if (auto* ai = UCOM::QueryInterface<GIArtificalOpponent>(o)) gridCharacters.push_back(ai->GetCharacterKey());
    }
    EXPECT_EQ(mCars.mRequests.size(), 5u) << "one car per computer driver";
    ASSERT_TRUE(sShiftSeen);

    // The same picking again from the same seed: its draws, then the dropped one, come before the first car's shift.
    GOfflineOpponentPicker& picker = *GOpponentManager::Get().GetOfflinePicker();
    picker.Clear();
    bDefaultSeed = 0xC0FFEEu;
    picker.PopulateRaceList(nullptr);
    // The grid orders the field by performance, so the picks are compared as a set.
    GCharacterKeys picked = picker.PickOpponents();
    std::sort(picked.begin(), picked.end());
    std::sort(gridCharacters.begin(), gridCharacters.end());
    EXPECT_EQ(picked, gridCharacters) << "the race list drawn before the dropped draw";
    (void)bRandom(65535);
    EXPECT_EQ(sSeedAtFirstShift, bDefaultSeed);
}

// The race-start loading screen goes up first, so that the reduced frames
// after it keep it drawn while the field is built.
TEST_F(RacePreparation, TheFieldIsBuiltBehindTheRaceStartLoadingScreen) {
    static std::vector<std::string> calls;
    calls.clear();
    const GRacePrepareCalls saved = gRacePrepareCalls;
    gRacePrepareCalls.mLoadingScreenOn = [] { calls.push_back("loading screen"); };
    gRacePrepareCalls.mMiniMainLoop = [] { calls.push_back("frame"); };
    gRacePrepareCalls.mStartNewGamePlay = [] { calls.push_back("new gameplay"); };
    Race(6);
    TestCar car(0, 0);
    Player(car, 900);
    mStatus->Prepare();
    gRacePrepareCalls = saved;
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 4),
              (std::vector<std::string>{"loading screen", "frame", "frame", "frame"}));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "loading screen"), 1);
    EXPECT_EQ(calls.back(), "new gameplay") << "the cars' own reduced frames come between";
    EXPECT_EQ(mStatus->GetRacerCount(), 6) << "the field built all the same";
}

TEST_F(RacePreparation, MultiClassGivesTheSecondFourTheSecondClassAndAHeadStartToThePlayersSide) {
    MultiClassRace race;
    mStatus->SetRaceParameters(&race);
    Race(6);
    gRacerTextCalls.mGetLocalizedString = [](u32 hash) {
        return hash == GRaceStatus::kClassLabel0 ? "class A" : hash == GRaceStatus::kClassLabel1 ? "class B" : "?";
    };
    TestCar cars[6] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}};
    for (TestCar& car : cars) mStatus->AddSimablePlayer(&car);
    PreparationPlayer player(&cars[1]);
    mStatus->SetRacerHandicaps();
    for (int i = 0; i < 6; ++i) {
        const GRacerInfo* r = mStatus->GetRacerInfo(i);
        EXPECT_EQ(r->GetClassGroup(), i / 4) << i;
        EXPECT_FLOAT_EQ(r->GetHandicap(), i < 4 ? 0.0f : 9.0f) << i;
        EXPECT_STREQ(r->GetLabel(), i < 4 ? "class A" : "class B") << i;
    }
    mStatus->SetRaceParameters(nullptr);
}

TEST_F(RacePreparation, FinishEndsTheLocalRacersStillDrivingAndADisconnectedOpponentGets0x20A) {
    Race(6);
    GOpponentManager& m = GOpponentManager::Get();
    TestCar driving(0, 0), done(0, 0), remote(0, 0);
    GOpponent* a = m.CreateAIOpponent("a", 1);
    GOpponent* b = m.CreateAIOpponent("b", 2);
    mStatus->AddSimablePlayer(&driving)->SetOpponent(a);
    mStatus->AddSimablePlayer(&done)->SetOpponent(b);
    mStatus->AddSimablePlayer(&remote); // no opponent: not a local racer
    mStatus->GetRacerInfo(1)->FinishRace(GRacerFinish::kCourseCompleted);
    Flush();
    const struct {
        int mMode;
        int mType;
        int mReason;
    } cases[] = {{0, 6, 0}, {1, 6, 10}, {2, 6, 10}, {2, 25, 0}, {-1, 6, 10}, {3, 6, 10}};
    for (const auto& c : cases) {
        Race(c.mType);
        sFinished.clear();
        mStatus->Finish(c.mMode);
        ASSERT_EQ(Flush(), 1) << "mode " << c.mMode << ": only the local racer still driving";
        EXPECT_EQ(sFinished[0], c.mReason) << "mode " << c.mMode << " type " << c.mType;
    }

    mStatus->AddOpponent(a);
    mStatus->AddOpponent(b);
    b->Disconnect();
    sFinished.clear();
    mStatus->FinishDisconnected();
    ASSERT_EQ(Flush(), 1);
    EXPECT_EQ(sFinished[0], int(GRacerFinish::kDisconnected));
    EXPECT_EQ(sFinished[0], 0x20A);
}

TEST_F(RacePreparation, PlaceGridPutsEachRacersCarOnItsPlaceWithTheRaceHandicap) {
    Race(6);
    GOpponentManager& m = GOpponentManager::Get();
    TestCar cars[3] = {{0, 0}, {0, 0}, {0, 0}};
    for (int i = 0; i < 3; ++i) {
        GOpponent* o = m.CreateAIOpponent("o", i + 1);
        mStatus->AddSimablePlayer(&cars[i])->SetOpponent(o);
        cars[i].mActive = false;
    }
    mStatus->AddOpponentsToRace();
    mStatus->SortOpponentsForGrid();
    ASSERT_EQ(mStatus->GetNumOpponents(), 3);
    mStatus->SetHandicap(1.5f);
    LowObject<GMarker> marker(K("grid_marker"));
    mStatus->PlaceGrid(marker.Get());
    EXPECT_FALSE(mStatus->IsPreparingGrid());
    // The marker at (-10, 2, 100) facing +z: side (1, 0, 0), rows 8 m back.
    const float expected[3][3] = {{-16.0f, 2.0f, 100.0f}, {-4.0f, 2.0f, 100.0f}, {-16.0f, 2.0f, 92.0f}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(cars[i].mPlaced) << i;
        EXPECT_TRUE(cars[i].mActive) << i;
        EXPECT_NEAR(cars[i].mPosition.x, expected[i][0], 1e-4f) << i;
        EXPECT_NEAR(cars[i].mPosition.y, expected[i][1], 1e-4f) << i;
        EXPECT_NEAR(cars[i].mPosition.z, expected[i][2], 1e-4f) << i;
        EXPECT_FLOAT_EQ(mStatus->GetRacerInfo(i)->GetHandicap(), 1.5f) << i;
    }
}

// A car its player drives, so the race finds the player's HUD through it.
class DrivenCar : public TestCar {
public:
    DrivenCar() : TestCar(0, 0) {}
    IPlayer* GetPlayer() const override { return mDriver; }
    IPlayer* mDriver = nullptr;
};
std::vector<std::string> sTurnArrow;
bool sFacingWrongWay = false;

TEST_F(RacePreparation, TheTurnArrowShowsTheTurnsIndicatorOnTheRacersOwnHudAtOnceUnlessTheCarFacesTheWrongWay) {
    Sim::HudEventCalls hudBefore = Sim::gHudEventCalls;
    const GRaceAICalls aiBefore = gRaceAICalls;
    Sim::gHudEventCalls.mShowTurnIndicator = [](IPlayer* p, int indicator, bool flag) {
        sTurnArrow.push_back("show " + std::to_string(p->GetSettingsIndex()) + " " + std::to_string(indicator) +
                             (flag ? " on" : " off"));
    };
    Sim::gHudEventCalls.mHideTurnIndicator = [](IPlayer* p) {
        sTurnArrow.push_back("hide " + std::to_string(p->GetSettingsIndex()));
    };
    gRaceAICalls.mIsFacingWrongWay = [](ISimable*) { return sFacingWrongWay; };
    sTurnArrow.clear();
    DrivenCar driven;
    PreparationPlayer player(&driven);
    driven.mDriver = &player;
    TestCar computer(0, 0);
    mStatus->AddSimablePlayer(&driven);
    mStatus->AddSimablePlayer(&computer);
    LowObject<GMarker> turn(K("turn_marker"));

    mStatus->ShowTurnIndicator(0, turn.Get());
    EXPECT_EQ(sTurnArrow, (std::vector<std::string>{"show 0 3 on"})) << "run where it is made, with no queue flushed";
    mStatus->HideTurnIndicator(0);
    EXPECT_EQ(sTurnArrow.back(), "hide 0");
    sTurnArrow.clear();
    // Nothing for a racer without a player, one past the field, or no turn;
    // nothing shown while the car faces the wrong way, though it still hides.
    mStatus->ShowTurnIndicator(1, turn.Get());
    mStatus->HideTurnIndicator(1);
    mStatus->ShowTurnIndicator(2, turn.Get());
    mStatus->HideTurnIndicator(-1);
    mStatus->ShowTurnIndicator(0, nullptr);
    sFacingWrongWay = true;
    mStatus->ShowTurnIndicator(0, turn.Get());
    mStatus->HideTurnIndicator(0);
    sFacingWrongWay = false;
    EXPECT_EQ(sTurnArrow, (std::vector<std::string>{"hide 0"}));
    Sim::gHudEventCalls = hudBefore;
    gRaceAICalls = aiBefore;
}

std::vector<std::string> sMarkerCalls;
char sMarkerSlot;
bool sMarkerSlotFree = true;

// The marker is the renderer's: the race status only asks for it, moves it
// and lets it go, and holds none while its race hides checkpoints.
TEST_F(RacePreparation, TheCheckpointMarkerStandsOverTheNextCheckpointOnlyWhileItsRaceShowsCheckpoints) {
    const Sim::RenderCalls before = Sim::gRenderCalls;
    WorldModel* const slot = reinterpret_cast<WorldModel*>(&sMarkerSlot);
    Sim::gRenderCalls.mCreateWorldModel = [](u32 hash) -> WorldModel* {
        char text[32];
        std::snprintf(text, sizeof text, "create %08x", unsigned(hash));
        sMarkerCalls.push_back(text);
        return sMarkerSlotFree ? reinterpret_cast<WorldModel*>(&sMarkerSlot) : nullptr;
    };
    Sim::gRenderCalls.mPlaceWorldModel = [](WorldModel*, const bMatrix4& m) {
        char text[256];
        std::snprintf(text, sizeof text, "place %g %g %g %g diag %g %g %g", m.v3.x, m.v3.y, m.v3.z, m.v3.w, m.v0.x, m.v1.y,
                      m.v2.z);
        sMarkerCalls.push_back(text);
    };
    Sim::gRenderCalls.mDeleteWorldModel = [](WorldModel*) { sMarkerCalls.push_back("delete"); };
    sMarkerCalls.clear();
    LowObject<GMarker> checkpoint(K("grid_marker")); // sim (-10, 2, 100)
    GRaceParameters hidden(K("race_restarted"), nullptr), shown(K("race_checkpoints_shown"), nullptr);

    mStatus->SetNextCheckpointPos(checkpoint.Get()); // no race at all
    mStatus->SetRaceParameters(&hidden);
    mStatus->SetNextCheckpointPos(checkpoint.Get());
    EXPECT_TRUE(sMarkerCalls.empty());

    mStatus->SetRaceParameters(&shown);
    mStatus->SetNextCheckpointPos(checkpoint.Get());
    mStatus->SetNextCheckpointPos(checkpoint.Get()); // moved, not made again
    EXPECT_EQ(mStatus->GetCheckpointMarker(), slot);
    mStatus->SetNextCheckpointPos(nullptr);
    EXPECT_EQ(mStatus->GetCheckpointMarker(), nullptr);
    const std::string place = "place 100 10 2 1 diag 1 1 1";
    EXPECT_EQ(sMarkerCalls, (std::vector<std::string>{"create 738b1f9b", place, place, "delete"}));

    // A new race, or the race status going, takes the marker with it.
    sMarkerCalls.clear();
    mStatus->SetNextCheckpointPos(checkpoint.Get());
    mStatus->SetRaceParameters(&hidden);
    EXPECT_EQ(mStatus->GetCheckpointMarker(), nullptr);
    mStatus->SetRaceParameters(&shown);
    mStatus->SetNextCheckpointPos(checkpoint.Get());
    mStatus.reset();
    EXPECT_EQ(sMarkerCalls, (std::vector<std::string>{"create 738b1f9b", place, "delete", "create 738b1f9b", place, "delete"}));

    // No model loaded, or no slot free: nothing is placed, and asking again asks again.
    mStatus = std::make_unique<GRaceStatus>();
    mStatus->SetRaceParameters(&shown);
    sMarkerCalls.clear();
    sMarkerSlotFree = false;
    mStatus->SetNextCheckpointPos(checkpoint.Get());
    mStatus->SetNextCheckpointPos(checkpoint.Get());
    sMarkerSlotFree = true;
    EXPECT_EQ(sMarkerCalls, (std::vector<std::string>{"create 738b1f9b", "create 738b1f9b"}));
    EXPECT_EQ(mStatus->GetCheckpointMarker(), nullptr);
    mStatus->SetRaceParameters(nullptr);
    Sim::gRenderCalls = before;
}

// A restart asked for during the race: every racer starts over where the
// grid put it, and the race's activity starts over; with no race, or a race
// whose activity is not running, nothing changes.
TEST_F(RacePreparation, ARestartPutsTheFieldBackOnItsGridWithFreshRecordsOnlyWhileTheRaceRuns) {
    Race(6);
    GOpponentManager& m = GOpponentManager::Get();
    TestCar cars[2] = {{0, 0}, {0, 0}};
    for (int i = 0; i < 2; ++i) mStatus->AddSimablePlayer(&cars[i])->SetOpponent(m.CreateAIOpponent("o", i + 1));
    mStatus->AddOpponentsToRace();
    mStatus->SortOpponentsForGrid();
    LowObject<GMarker> marker(K("grid_marker"));
    mStatus->PlaceGrid(marker.Get());
    LowObject<GActivity> activity(K("race_restarted"));
    GRaceParameters race(K("race_restarted"), nullptr);
    auto raceOn = [&] {
        for (int i = 0; i < 2; ++i) {
            cars[i].mPosition = {50.0f, 0.0f, 0.0f};
            mStatus->GetRacerInfo(i)->SetState(8);
        }
    };
    const struct {
        const char* mCase;
        bool mRace, mRunning, mRestarts;
    } cases[] = {{"no race", false, false, false}, {"an activity not running", true, false, false},
                 {"a running race", true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mCase);
        mStatus->SetRaceParameters(c.mRace ? &race : nullptr);
        if (c.mRunning) activity->Run();
        raceOn();
        mStatus->SetActivelyRacing(true);
        const unsigned runs = activity->GetRunCount();
        EXPECT_EQ(mStatus->RestartRace(), c.mRestarts);
        EXPECT_EQ(activity->IsRunning(), c.mRunning && !c.mRestarts) << "the old run stops at once";
        mStatus->Update(0.02f); // no HUD to wait for
        EXPECT_EQ(activity->GetRunCount(), runs + (c.mRestarts ? 1u : 0u)) << "the race's activity starts over";
        EXPECT_EQ(mStatus->GetActivelyRacing(), !c.mRestarts) << "not racing again before the go";
        for (int i = 0; i < 2; ++i) {
            const GRacerInfo* r = mStatus->GetRacerInfo(i);
            EXPECT_EQ(r->GetState(), c.mRestarts ? 1 : 8) << i;
            EXPECT_NEAR(cars[i].mPosition.z, c.mRestarts ? 100.0f : 0.0f, 1e-4f) << i << ": back on its grid place";
        }
    }
    mStatus->SetRaceParameters(nullptr);
    activity->Suspend();
}

// The restarted race's countdown is asked of HUDs made behind the restart's
// loading screen: it waits until they have loaded, or a HUD that never loads
// holds the race no longer than the wait.
TEST_F(RacePreparation, ARestartedRaceCountsInOnceItsHudsHaveLoaded) {
    Race(6);
    LowObject<GActivity> activity(K("race_restarted"));
    GRaceParameters race(K("race_restarted"), nullptr);
    mStatus->SetRaceParameters(&race);
    static int sLoadedAfter = 0; // ticks until the HUDs report loaded; -1: never
    const GRacePrepareCalls saved = gRacePrepareCalls;
    gRacePrepareCalls.mLocalHudsLoaded = [] { return sLoadedAfter >= 0 && sLoadedAfter-- == 0; };
    const struct {
        const char* mCase;
        int mLoadedAfter;
        float mTick;
        int mTicksToCount; // ticks after the restart until the activity runs again
    } cases[] = {{"loaded at once", 0, 0.02f, 1},
                 {"loaded on the third tick", 2, 0.02f, 3},
                 {"never loaded: the wait runs out", -1, 1.0f, int(GRaceStatus::kRestartHudWait)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mCase);
        activity->Run();
        ASSERT_TRUE(mStatus->RestartRace());
        sLoadedAfter = c.mLoadedAfter;
        int ticks = 0;
        while (!activity->IsRunning() && ticks < 100) {
            mStatus->Update(c.mTick);
            ++ticks;
        }
        EXPECT_EQ(ticks, c.mTicksToCount);
        EXPECT_FALSE(mStatus->IsRestartCountdownOwed());
        activity->Suspend();
    }
    gRacePrepareCalls = saved;
    mStatus->SetRaceParameters(nullptr);
}

} // namespace
