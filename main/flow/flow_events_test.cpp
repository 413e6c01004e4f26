// The race-flow, front-end screen, text-message and reward events as the
// whole game registers them (each subsystem registers its own, so only the
// program's links hold them all), and the pre-race matchup's skip.
#include "ai/ai_input.h"
#include "anim/nis_activity.h"
#include "data/dal_manager.h"
#include "fe/engine/fe_engine.h"
#include "fe/ingame/results_screen.h"
#include "fe/ingame/hud/fe_hud.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/flows/fe_movie_screen.h"
#include "gameplay/objects/movie_queue.h"
#include "gameplay/opponents/opponents.h"
#include "gameplay/race/race_parameters.h"
#include "gameplay/race/race_status.h"
#include "messages/handler.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "messages/messages_test_util.h"
#include "sim/events/event_registry.h"
#include "sim/iface/simable.h"
#include "sim/sim/body_test_stubs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr u32 kFlowI32 = EventSys::FieldType::kI32;
constexpr u32 kFlowU32 = EventSys::FieldType::kU32;
constexpr u32 kFlowEventFromData = EventSys::kEventFireable | EventSys::kEventScriptable;
constexpr u32 kFlowEventTexts = kFlowEventFromData | EventSys::kEventHasReferences;

// Each event's key once, with the flags, Fire, record size and field types
// the data and the scripts rely on. Events that only code makes keep the
// 4-byte record of the key alone.
TEST(FlowEventDefinitions, EachEventIsRegisteredOnceWithItsFlagsFireRecordAndFields) {
    struct Case {
        const char* mName;
        u32 mFlags;
        bool mFire;
        u32 mRecordSize;
        std::vector<u32> mFieldTypes;
    };
    const Case cases[] = {
        // The race's big turns.
        {"ERestartRace", 0, false, 4, {}},
        {"EAbandonRace", 0, false, 4, {}},
        {"EQuitToFE", 0, false, 4, {}},
        {"EReloadGame", 0, false, 4, {}}, // names an activity: never from data
        {"EPause", 0, false, 4, {}},
        {"EUnPause", 0, false, 4, {}},
        {"EAutoSave", kFlowEventFromData, true, 4, {}},
        {"EDDayFlowDone", kFlowEventFromData, true, 4, {}},
        {"EJumpToStrategyFlow", kFlowEventFromData, true, 4, {}},
        {"ETeardownResults", kFlowEventFromData, true, 4, {}},
        {"ERestartDemo", 0, false, 4, {}},
        {"EQuitDemo", 0, false, 4, {}},
        {"EUserSignedIn", 0, false, 4, {}},
        // The front end's screens.
        {"EEnterHubSelect", kFlowEventFromData, true, 4, {}},
        {"EEnterPreRaceMatchup", kFlowEventFromData, true, 4, {}},
        {"EEnterStagingWait", kFlowEventFromData, true, 8, {kFlowU32}},
        {"EExitStagingWait", kFlowEventFromData, true, 8, {kFlowU32}},
        {"EShowHubScreen", kFlowEventFromData, true, 4, {}},
        {"EShowResults", kFlowEventFromData, true, 8, {kFlowI32}},
        {"EShowCrashFlow", kFlowEventFromData, true, 4, {}},
        {"EShowMarketingScreen", kFlowEventFromData, true, 8, {kFlowI32}},
        {"EShowMessageScreen", kFlowEventFromData, true, 8, {kFlowU32}},
        {"ESpectatorCycleLeft", 0, false, 4, {}},
        {"ESpectatorCycleRight", 0, false, 4, {}},
        {"EShowSpectatorView", 0, false, 4, {}},
        {"EHideResults", 0, false, 4, {}},
        {"ERaceSheetOn", 0, false, 4, {}},
        {"ERaceSheetOff", 0, false, 4, {}},
        {"EShowMilestones", 0, false, 4, {}},
        {"ETips", 0, false, 4, {}},
        // Texts, calls and rewards.
        {"EAddSMS", kFlowEventFromData, true, 8, {kFlowI32}},
        {"ECellCall", kFlowEventFromData, true, 8, {kFlowI32}},
        {"EShowSMS", 0, false, 4, {}},
        {"E911Call", kFlowEventFromData, true, 4, {}},
        {"EAwardMarker", 0, false, 4, {}},
        {"EUpdateAchievments", kFlowEventFromData, true, 8, {kFlowI32}},
        {"EAwardUpgrade", 0, false, 4, {}},
        // The race's movie, and the flow deleted later (which holds a flow: never from data).
        {"EPlayRaceMovie", kFlowEventTexts, true, 8, {EventSys::FieldType::kText}},
        {"EDeleteChildManager", 0, false, 4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        const EventSys::EventDefinition* d = EventSys::Registry::LookupEvent(EventSys::Hash32(c.mName));
        ASSERT_NE(d, nullptr) << "not registered";
        int found = 0;
        for (u32 i = 0; i < EventSys::Registry::GetCount(); ++i)
            if (EventSys::Registry::GetDefinition(i)->mKey == d->mKey) ++found;
        EXPECT_EQ(found, 1);
        EXPECT_EQ(d->mKey, stringhash32(c.mName));
        EXPECT_STREQ(d->mName, c.mName);
        EXPECT_EQ(d->mFlags, c.mFlags);
        EXPECT_EQ(d->mFire != nullptr, c.mFire);
        EXPECT_EQ(d->mRecordSize, c.mRecordSize);
        ASSERT_EQ(d->mFieldCount, c.mFieldTypes.size());
        for (u32 f = 0; f < d->mFieldCount; ++f) {
            EXPECT_EQ(d->mFields[f].mTypeKey, c.mFieldTypes[f]) << "field " << f;
            EXPECT_EQ(d->mFields[f].mSize, 4u) << "field " << f;
        }
    }
}

std::vector<std::string> sMatchupLog;

// A racer's car that keeps its input's block and its drag staging camera.
class RaceEventCar : public UCOM::Object, public ISimable, public SimTest::VehicleStub, public IInputPlayer {
public:
    RaceEventCar() : UCOM::Object(8), ISimable(this), VehicleStub(this), IInputPlayer(this) {}
    ~RaceEventCar() override { IVehicle::UnList(); }
    void Kill() override {}
    IRigidBody* GetRigidBody() override { return nullptr; }
    bool IsRigidBodySimple() const override { return false; }
    const UMath::Vector3& GetPosition() const override { return UMath::Vector3::kZero; }
    void GetLinearVelocity(UMath::Vector3& v) const override { v = UMath::Vector3::kZero; }
    void GetAngularVelocity(UMath::Vector3& v) const override { v = UMath::Vector3::kZero; }
    u32 GetWorldID() const override { return 0; }
    u32 GetSimableType() const override { return 1; }
    IPlayer* GetPlayer() const override { return nullptr; }
    bool IsPlayer() const override { return false; }
    void ProcessStimulus(unsigned) override {}
    ISimable* GetSimable() const override { return const_cast<RaceEventCar*>(this); }
    void SetUseDragStagingCamera(bool on) override { mStagingCamera = on; }
    void BlockInput(bool block) override { mBlocked = block; }
    bool IsBlocked() const override { return mBlocked; }
    void FetchInput() override {}
    void ClearInput() override {}
    bool mStagingCamera = false;
    bool mBlocked = false;
};

// A race of a local player's car (racer 0) and an AI racer's (racer 1).
class RaceEvents : public MessagesTest::MessageSystemTest {
protected:
    void SetUp() override {
        MessageSystemTest::SetUp();
        sMatchupLog.clear();
        mSavedManager = FEManager::mInstance;
        FEManager::mInstance = nullptr; // the matchup's request itself is the front end's
        mCreateHud = FEngHud::sShouldCreateHUD;
        mExit = Verude::Handler::Create<MNotifyExitMatchup>(
            +[](const MNotifyExitMatchup&) { sMatchupLog.push_back("exit matchup"); }, Verude::kPortGameplay, 0);
        mHud = Verude::Handler::Create<MNotifyHudLoaded>(
            +[](const MNotifyHudLoaded&) { sMatchupLog.push_back("hud loaded"); }, Verude::kPortGameplay, 0);
        cFEng::Get().ResetForTests();
        GOpponentManager::Init();
        GRaceStatus::Init();
        GOpponentManager& opponents = GOpponentManager::Get();
        GRaceStatus::fObj->AddSimablePlayer(&mLocal)->SetOpponent(opponents.CreateLocalHumanOpponent("me", 1));
        GRaceStatus::fObj->AddSimablePlayer(&mAI)->SetOpponent(opponents.CreateAIOpponent("ai", 2));
    }
    void TearDown() override {
        EventSys::Flush(EventSys::kQueueGeneral);
        GRaceStatus::fObj->SetRaceParameters(nullptr);
        GRaceStatus::Shutdown();
        GOpponentManager::Shutdown();
        cFEng::Get().ResetForTests();
        Verude::Handler::Destroy(mExit);
        Verude::Handler::Destroy(mHud);
        FEngHud::sShouldCreateHUD = mCreateHud;
        FEManager::mInstance = mSavedManager;
        MessageSystemTest::TearDown();
    }
    // Fires the event from a stored record of its key and one flag, as the race's data does.
    static void FireWithFlag(const char* event, u32 flag) {
        const EventSys::EventDefinition* d = EventSys::Registry::LookupEvent(EventSys::Hash32(event));
        ASSERT_NE(d, nullptr) << event;
        ASSERT_NE(d->mFire, nullptr) << event;
        alignas(4) u8 record[8];
        const u32 key = stringhash32(event);
        std::memcpy(record, &key, 4);
        std::memcpy(record + 4, &flag, 4);
        ASSERT_NE(d->mFire(reinterpret_cast<const EventSys::StaticData*>(record), nullptr), nullptr) << event;
    }
    FEManager* mSavedManager = nullptr;
    bool mCreateHud = true;
    Verude::HHANDLER mExit = nullptr, mHud = nullptr;
    RaceEventCar mLocal, mAI;
};

// A practice or race-day race has no matchup: gameplay hears at once that it
// is over and that the HUD is loaded, in that order, and the HUDs, the input
// and the front end are left as they are; any other race stops the local
// players' cars (not the AI's; the second player's car is the last racer
// record), takes the HUDs away for the matchup screen, opens the matchup's
// flow and tells gameplay nothing yet. All of it when the queue runs the event.
TEST_F(RaceEvents, ASkippedMatchupOnlyTellsGameplayItIsOverAndLeavesTheHudsAndInputAlone) {
    RaceEventCar second;
    GRaceStatus::fObj->AddSimablePlayer(&second)->SetOpponent(
        GOpponentManager::Get().CreateLocalHumanOpponent("you", 3));
    FEManager frontEnd;
    FEManager::mInstance = &frontEnd;
    const struct {
        const char* mCase;
        u32 mFlags;
        std::vector<std::string> mHeard;
        bool mSkipped;
    } cases[] = {{"practice", kRaceFlag_IsPracticeMode, {"exit matchup", "hud loaded"}, true},
                 {"race day", kRaceFlag_DDayRace, {"exit matchup", "hud loaded"}, true},
                 {"a plain race", 0, {}, false}};
    const EventSys::EventDefinition* d = EventSys::Registry::LookupEvent(EventSys::Hash32("EEnterPreRaceMatchup"));
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->mFire, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mCase);
        sMatchupLog.clear();
        GRaceIndexData index{};
        GRaceParameters race(0, &index);
        index.mFlags = c.mFlags;
        GRaceStatus::fObj->SetRaceParameters(&race);
        FEngHud::sShouldCreateHUD = true;
        mLocal.mBlocked = mAI.mBlocked = second.mBlocked = false;
        const EventSys::StaticData record{};
        ASSERT_NE(d->mFire(&record, nullptr), nullptr);
        EXPECT_EQ(frontEnd.GetActiveChild(), nullptr) << "it acts when run";
        EventSys::Flush(EventSys::kQueueGeneral);
        EXPECT_EQ(sMatchupLog, c.mHeard);
        EXPECT_EQ(FEngHud::sShouldCreateHUD, c.mSkipped);
        EXPECT_EQ(mLocal.mBlocked, !c.mSkipped);
        EXPECT_EQ(second.mBlocked, !c.mSkipped);
        EXPECT_FALSE(mAI.mBlocked);
        EXPECT_EQ(frontEnd.GetActiveChild() != nullptr, !c.mSkipped);
        frontEnd.DeleteChildManagers(false);
        EventSys::Flush(EventSys::kQueueGeneral);
        GRaceStatus::fObj->SetRaceParameters(nullptr);
    }
    GRaceStatus::fObj->ClearRacers();
    FEManager::mInstance = nullptr;
}

// A race with a matchup asks the front end for it once the HUDs are let go:
// the manager wraps the matchup flow in its bundle's flow in its matchup state.
TEST_F(RaceEvents, AMatchupThatIsNotSkippedIsTheFrontEndsToShow) {
    FEManager frontEnd;
    FEManager::mInstance = &frontEnd;
    GRaceIndexData index{};
    GRaceParameters race(0, &index);
    GRaceStatus::fObj->SetRaceParameters(&race);
    const EventSys::EventDefinition* d = EventSys::Registry::LookupEvent(EventSys::Hash32("EEnterPreRaceMatchup"));
    ASSERT_NE(d, nullptr);
    const EventSys::StaticData record{};
    ASSERT_NE(d->mFire(&record, nullptr), nullptr);
    EXPECT_EQ(frontEnd.GetActiveChild(), nullptr) << "it acts when run";
    EventSys::Flush(EventSys::kQueueGeneral);
    EXPECT_EQ(frontEnd.GetCurrentState(), FEManager::kStateMatchup);
    ASSERT_NE(frontEnd.GetActiveChild(), nullptr);
    EXPECT_STREQ(frontEnd.GetActiveChild()->GetFlowName(), "FEBundleStateManager");
    EXPECT_FALSE(FEngHud::sShouldCreateHUD);
    EXPECT_TRUE(sMatchupLog.empty()) << "gameplay hears of the matchup's end from the front end";
    FEManager::mInstance = nullptr;
}

// The staging waits: entering locks the local car's input (never the AI's)
// and, with flag 0, turns its drag staging camera on; leaving releases the
// input and, with flag 1, turns the camera off. Any other flag leaves the
// camera as it was.
TEST_F(RaceEvents, StagingWaitsTurnTheLocalCarsDragCameraOnAndOffByTheirFlags) {
    const struct {
        const char* mEvent;
        u32 mFlag;
        bool mCameraBefore, mCameraAfter, mBlockedAfter;
    } cases[] = {{"EEnterStagingWait", 0, false, true, true},  {"EEnterStagingWait", 1, false, false, true},
                 {"EExitStagingWait", 1, true, false, false},  {"EExitStagingWait", 0, true, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mEvent) + " flag " + std::to_string(c.mFlag));
        mLocal.mStagingCamera = mAI.mStagingCamera = c.mCameraBefore;
        mLocal.mBlocked = !c.mBlockedAfter;
        mAI.mBlocked = false;
        FireWithFlag(c.mEvent, c.mFlag);
        EXPECT_EQ(mLocal.mStagingCamera, c.mCameraBefore) << "it acts when run";
        EventSys::Flush(EventSys::kQueueGeneral);
        EXPECT_EQ(mLocal.mStagingCamera, c.mCameraAfter);
        EXPECT_EQ(mLocal.mBlocked, c.mBlockedAfter);
        EXPECT_EQ(mAI.mStagingCamera, c.mCameraBefore) << "the AI's car is not touched";
        EXPECT_FALSE(mAI.mBlocked);
        cFEng::Get().ResetForTests();
    }
}

// The results fired from the race's data reach the front end as the race
// scripts' results do: of the record's kind, forced, for every player (4) in
// a split-screen event and for player 0 otherwise.
TEST_F(RaceEvents, DataFiredResultsAskTheFrontEndForEveryPlayerOnlyInSplitScreen) {
    FEManager frontEnd;
    FEManager::mInstance = &frontEnd;
    const struct {
        const char* mCase;
        int mSplit;
        int mPlayer;
    } cases[] = {{"one screen", 0, 0}, {"split screen", 1, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mCase);
        ASSERT_TRUE(gTheDALManager.ServeInt(FEManager::kDalSplitScreenEvent, c.mSplit));
        const int before = frontEnd.GetPauseRequests();
        FireWithFlag("EShowResults", 8); // a kind that pushes no flow of its own
        EXPECT_EQ(frontEnd.GetPauseRequests(), before) << "it acts when run";
        EventSys::Flush(EventSys::kQueueGeneral);
        ASSERT_EQ(frontEnd.GetPauseRequests(), before + 1);
        const FEManager::PauseRequest asked = frontEnd.GetLastPauseRequest();
        EXPECT_EQ(asked.mReason, 8);
        EXPECT_TRUE(asked.mFlag);
        EXPECT_EQ(asked.mValue, c.mPlayer);
    }
    gTheDALManager.Unserve(FEManager::kDalSplitScreenEvent);
    ResultsScreen::Clear();
    FEManager::mInstance = nullptr;
}

// The race's movie, whether a cinematic's pre- or post-movie or one the
// gameplay movie player plays, names the movie to the movie screen and asks
// the front end for the movies flow (kind 10, forced, player 0) as soon as it
// is fired. A movie the player has played already asks for nothing.
class CinematicFrontEnd : public MessagesTest::MessageSystemTest {};

TEST_F(CinematicFrontEnd, TheRaceMovieIsNamedAndTheMoviesFlowAskedForAtOnce) {
    FEManager* saved = FEManager::mInstance;
    FEManager frontEnd;
    FEManager::mInstance = &frontEnd;
    const bool ownPlayer = !GMoviePlayer::Exists();
    if (ownPlayer) GMoviePlayer::Initialize();
    GMoviePlayer::Get()->Reset();
    ASSERT_NE(gNISRuntimeHooks.mFrontEndEvent, nullptr);
    const struct {
        const char* mCase;
        const char* mMovie;
        void (*mPlay)(const char*);
        bool mAsked;
    } cases[] = {
        {"a cinematic's movie", "FMV_RaceIntro",
         [](const char* m) { gNISRuntimeHooks.mFrontEndEvent(NISFrontEnd::kPlayRaceMovie, 0, m); }, true},
        {"the movie player's", "FMV_RaceOutro", [](const char* m) { GMoviePlayer::Get()->Play(m); }, true},
        {"the movie player's again", "FMV_RaceOutro", [](const char* m) { GMoviePlayer::Get()->Play(m); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mCase);
        FEAnyMovieScreen::SetMovieName("");
        const int before = frontEnd.GetPauseRequests();
        c.mPlay(c.mMovie);
        ASSERT_EQ(frontEnd.GetPauseRequests() - before, c.mAsked ? 1 : 0);
        EXPECT_STREQ(FEAnyMovieScreen::GetMovieName(), c.mAsked ? c.mMovie : "");
        if (c.mAsked) {
            const FEManager::PauseRequest asked = frontEnd.GetLastPauseRequest();
            EXPECT_EQ(asked.mReason, FEManager::kPauseMovies);
            EXPECT_TRUE(asked.mFlag);
            EXPECT_EQ(asked.mValue, 0);
        }
        EventSys::Flush(EventSys::kQueueGeneral);
        frontEnd.DeleteChildManagers(false);
    }
    FEAnyMovieScreen::SetMovieName("");
    GMoviePlayer::Get()->Reset();
    if (ownPlayer) GMoviePlayer::Shutdown();
    FEManager::mInstance = saved;
}

// The pre-race matchup's end, as the cinematic tells it, has the HUDs made
// again when the queue runs.
TEST_F(CinematicFrontEnd, TheMatchupsEndHasTheHudsMadeAgainWhenRun) {
    const bool saved = FEngHud::sShouldCreateHUD;
    FEngHud::sShouldCreateHUD = false;
    ASSERT_NE(gNISRuntimeHooks.mFrontEndEvent, nullptr);
    gNISRuntimeHooks.mFrontEndEvent(NISFrontEnd::kRefreshHud, 0, nullptr);
    EXPECT_FALSE(FEngHud::sShouldCreateHUD) << "it acts when run";
    EventSys::Flush(EventSys::kQueueGeneral);
    EXPECT_TRUE(FEngHud::sShouldCreateHUD);
    FEngHud::sShouldCreateHUD = saved;
}

} // namespace
