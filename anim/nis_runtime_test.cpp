// The cinematic activity's run time on a scene the test owns: the steps on the
// wall clock, late frames, skips and their window, the matchup, the intro's
// flasher, and Release putting every global back once whichever way it comes.
#include "anim/anim_driver_manager.h"
#include "anim/anim_player.h"
#include "anim/nis_activity.h"
#include "anim/vehicle_test_support.h"
#include "anim/world_anims.h"
#include "fe/engine/fe_engine.h"
#include "fe/ui/fe_subtitler.h"
#include "foundation/base/ticker.h"
#include "gameplay/race_status.h"
#include "messages/message_system.h"
#include "movie/movie_player.h"
#include "sim/iface/scenery_model.h"
#include "sim/sim/sim_model.h"
#include "sim/sim/sim_test_support.h"
#include "speech/speech_manager.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The globals the runtime changes, as the program around it holds them.
struct World {
    // Moves only through Step, so a test decides exactly how much wall-clock time a step took.
    unsigned mTicker = 0;
    float mWallClock = 0.0f;
    // Differs from the 15 that play sets, so a limit that was not put back shows.
    float mStepLimit = 4.0f;
    int mPreculler = 0;
    int mPrecipitation = 1;
    float mRain = 0.0f;
    // These start true because the checks expect false later: car rendering during play, full
    // rired mode after a skip, the others after release. A flag nobody touched would fail.
    bool mCarRender = true, mNISLight = true, mPixelation = true, mRoadNoiseOff = true, mFullRired = true;
    int mDriverVisible = 0;
    // Reading a name that was never counted yields 0, so a check for no calls needs no special
    // case.
    std::map<std::string, int> mCalls;
    std::vector<std::pair<int, int>> mFrontEnd; // event, request
};
// The hooks capture nothing and reach the running test's World through this pointer, which SetUp
// sets before it installs them.
World* sWorld = nullptr;

void Count(const char* what) { ++sWorld->mCalls[what]; }

void InstallHooks() {
    NISRuntimeHooks& h = gNISRuntimeHooks;
    // Cleared first, so a hook not set below is empty and none is left from an earlier test.
    h = {};
    h.mTicker = [] { return sWorld->mTicker; };
    h.mWallClock = [] { return sWorld->mWallClock; };
    h.mGetMaxTicksPerTimestep = [] { return sWorld->mStepLimit; };
    // Stores the value and counts the call: the value shows that the limit came back, the count
    // that it came back once.
    h.mSetMaxTicksPerTimestep = [](float t) { sWorld->mStepLimit = t, Count("step limit"); };
    // Takes a change, not a value, so a balanced start and release bring the counter back to 0.
    h.mChangePrecullerCounter = [](int d) { sWorld->mPreculler += d, Count("preculler"); };
    h.mGetPrecipitation = [] { return sWorld->mPrecipitation; };
    h.mSetPrecipitation = [](int p) { sWorld->mPrecipitation = p, Count("precipitation"); };
    h.mSetRainOverride = [](float r) { sWorld->mRain = r; };
    h.mEmittersStartNIS = [] { Count("emitters on"); };
    h.mEmittersEndNIS = [] { Count("emitters off"); };
    h.mSetCarRenderEnabled = [](bool on) { sWorld->mCarRender = on; };
    h.mSetNISLight = [](bool on) { sWorld->mNISLight = on; };
    h.mSetPixelation = [](bool on) { sWorld->mPixelation = on; };
    h.mSetRaceDriverVisible = [](int v) { sWorld->mDriverVisible = v; };
    h.mSetRoadNoiseDisabled = [](bool off) { sWorld->mRoadNoiseOff = off; };
    h.mInitTopologyAndSceneryGroups = [] { Count("topology"); };
    h.mSetFullRiredMode = [](bool on) { sWorld->mFullRired = on; };
    h.mSoundPause = [](bool pause, int reason) {
        // Only an unpause with reason 9 is counted; pauses and other reasons pass unrecorded.
        if (!pause && reason == 9) Count("sound unpause");
    };
    h.mRevStart321 = [] { Count("321 revs"); };
    h.mButtonThrough = [](u32) { Count("button through"); };
    h.mFrontEndEvent = [](int e, int r, const char*) { sWorld->mFrontEnd.emplace_back(e, r); };
}

// Turns milliseconds into ticker counts, dropping any fraction of a count.
constexpr unsigned Ms(float ms) { return unsigned(ms * float(kTickerCountsPerMs)); }

class Runtime : public SimTest::SimFixture {
protected:
    void SetUp() override {
        SimTest::SimFixture::SetUp();
        Verude::Init();
        sWorld = &mWorld;
        // The hooks are in place before the simulation starts, so nothing it runs finds them
        // empty.
        InstallHooks();
        AnimDirectory::Clear();
        CAnimPlayer::Clear();
        cFEng::Get().ResetForTests();
        Speech::Manager::ResetForTests();
        Speech::Manager::UseStandInModule(1); // the in-race game speech module a skip stops
        // Starts paused, so that a release which resumes the crowd can be seen to have done so.
        TheCrowdManager.Pause();
        StartSim();
    }
    void TearDown() override {
        // The simulation shuts down while the hooks are still installed, because an activity that
        // ends there may still call them.
        Sim::Shutdown();
        CAnimPlayer::Clear();
        gNISRuntimeHooks = {};
        SimTest::SimFixture::TearDown();
    }
    // An activity in play on the test's scene.
    NISActivity* Playing(int type, const char* name = "IntroTest") {
        // The name is added before Load, which refuses a scene the directory does not know. The
        // animation scene is a separate object, tied to the activity by its ID before Play.
        AnimDirectory::AddScene(name);
        NewScene(mNextLength);
        Sim::ActivityFactory::CreateInstance(UCrc32("NISActivity"), Sim::Param());
        auto* nis = static_cast<NISActivity*>(UTL::Singleton<INIS>::Get());
        nis->Load(type, name, 0, true);
        nis->SetNonSkippable(false);
        nis->SetAnimSceneID(mScenePtr->mID);
        nis->SetUseNISAudio(true);
        nis->Play();
        return nis;
    }
    // One playing step that took ms of wall-clock time on a tick of dt.
    void Step(NISActivity* nis, float ms, float dt = 1.0f / 60.0f) {
        // The wall-clock time and the tick are set apart, so a test can make a late frame: 350 ms
        // on a tick of 0.05 s is 0.3 s too long.
        mWorld.mTicker += Ms(ms);
        nis->UpdatePlaying(dt);
    }
    // A scene of 100 s (or length) of the test's, listed with the player.
    void NewScene(float length = 100.0f) {
        // The player is given a plain pointer. Owning each scene through a unique_ptr keeps its
        // address fixed when the vector grows.
        mScenes.push_back(std::make_unique<CAnimScene>());
        mScenePtr = mScenes.back().get();
        // The size is taken after the push, so the first scene gets ID 10, the second 11, and no
        // two in a test share one.
        mScenePtr->mID = 9 + int(mScenes.size());
        mScenePtr->mTotalLength = length;
        CAnimPlayer::AddAnimScene(mScenePtr);
    }
    World mWorld;
    std::vector<std::unique_ptr<CAnimScene>> mScenes;
    CAnimScene* mScenePtr = nullptr;
    // Playing makes its scene with this length, so a test that wants a short scene sets it
    // beforehand.
    float mNextLength = 100.0f;
};

TEST_F(Runtime, PlayingStepsOnTheWallClockAndALateFrameDoesNotAdvance) {
    NISActivity* nis = Playing(NIS::kIntro);
    ASSERT_EQ(nis->GetState(), NISActivity::kStatePlaying);
    EXPECT_EQ(mWorld.mStepLimit, 15.0f);
    EXPECT_TRUE(mScenePtr->IsPlaying());
    // Times are compared with this starting value, so the test does not depend on what Play leaves
    // in the clock.
    const float start = nis->GetElapsedTime();
    Step(nis, 50.0f, 0.05f);
    EXPECT_NEAR(nis->GetElapsedTime() - start, 0.05f, 1e-4f);
    const float before = mScenePtr->GetTimeElapsed();
    Step(nis, 350.0f, 0.05f); // 0.3 s longer than its tick
    EXPECT_NEAR(nis->GetElapsedTime() - start, 0.05f, 1e-4f) << "the late frame counts for nothing";
    // The scene's own clock must stand still too, or picture and activity would drift apart.
    EXPECT_EQ(mScenePtr->GetTimeElapsed(), before);
    nis->Pause();
    Step(nis, 20.0f);
    EXPECT_NEAR(nis->GetElapsedTime() - start, 0.05f, 1e-4f) << "paused";
    nis->UnPause();
    // Only these 20 ms are added, giving 0.05 + 0.02 = 0.07; the 20 ms spent paused are not made
    // up. The tick here is 1/60 s, so the result also shows that the wall clock sets the pace.
    Step(nis, 20.0f);
    EXPECT_NEAR(nis->GetElapsedTime() - start, 0.07f, 1e-4f);
}

TEST_F(Runtime, SkipsAreRefusedOutsideTheirWindowDuringTheMatchupAndWhenNotSkippable) {
    struct Case {
        const char* mWhat;
        // Seconds of play before the skip is asked for, reached in steps of 0.1 s. The loop stops
        // half a step early to absorb rounding: from zero, 49 steps pass 4.85 and end at 4.9, just
        // inside the window of 5.
        float mElapsed;
        bool mWindow, mMatchup, mNonSkippable, mAccepted;
    } cases[] = {
        {"inside the window", 4.9f, true, false, false, true},
        {"past the window", 5.1f, true, false, false, false},
        {"no window", 50.0f, false, false, false, true},
        {"the matchup", 0.0f, false, true, false, false},
        {"not skippable", 0.0f, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        NISActivity* nis = Playing(NIS::kIntro);
        if (c.mWindow) nis->SetSkipWindow(5.0f);
        while (nis->GetElapsedTime() < c.mElapsed - 0.05f) Step(nis, 100.0f, 0.1f);
        ASSERT_EQ(nis->GetState(), NISActivity::kStatePlaying);
        // The state is set by hand here, which tests the refusal without going through the
        // matchup's messages.
        if (c.mMatchup) nis->SetState(NISActivity::kStateMatchUp);
        // Has to follow Playing, which makes every activity skippable.
        nis->SetNonSkippable(c.mNonSkippable);
        // The counts run on from case to case, so the check uses the difference.
        const int buttons = mWorld.mCalls["button through"];
        EXPECT_EQ(nis->RequestSkip(), c.mAccepted);
        EXPECT_EQ(nis->GetState() == NISActivity::kStateDone, c.mAccepted);
        EXPECT_EQ(nis->HasSkipped(), c.mAccepted);
        EXPECT_EQ(mWorld.mCalls["button through"] - buttons, c.mAccepted ? 1 : 0);
        if (c.mAccepted) {
            // The scene lasts 100 s and no case plays for more than about 50, so only a jump can
            // bring it past 99.
            EXPECT_GT(mScenePtr->GetTimeElapsed(), 99.0f) << "jumped to its end";
            EXPECT_EQ(Speech::Manager::GetSpeechModule(1)->GetStops() > 0, true);
        }
        // The activity must be gone before the next case creates its own, as the singleton holds
        // one at a time.
        nis->Release();
        Frame(Sim::kTickStep);
        ASSERT_EQ(UTL::Singleton<INIS>::Get(), nullptr);
    }
}

// Release is reached from the end of play, from a skip and state 8's tick, and
// by hand twice: every global comes back, and each once.
TEST_F(Runtime, ReleaseRestoresEveryGlobalExactlyOnce) {
    enum Route { kSceneEnds, kSkipThenTick, kTwice, kDurationTimer };
    struct Case {
        const char* mWhat;
        Route mRoute;
    } cases[] = {
        {"the scene ends", kSceneEnds},
        {"skipped, then state 8's tick", kSkipThenTick},
        {"released twice", kTwice},
        {"the duration timer runs out", kDurationTimer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // Assigned in place, so sWorld stays valid while the values and call counts start afresh
        // for each route.
        mWorld = World();
        // Two steps of 50 ms finish the short scene. The long one cannot end by itself in the
        // other routes, so the route under test is what ends play.
        mNextLength = c.mRoute == kSceneEnds ? 0.1f : 100.0f;
        // Driver animation and crowd are put in the state that release must undo, again for each
        // case, since the previous release has changed both.
        CAnimDriverManager::Disable();
        TheCrowdManager.Pause();
        float timer[2] = {0.0f, 0.2f};
        NISActivity* nis = Playing(NIS::kIntro, "IntroNisBL09");
        if (c.mRoute == kDurationTimer) nis->SetDurationTimer(timer);
        // Play raises the counter by one; the release has to take it back to 0, which makes the
        // two calls counted below.
        EXPECT_EQ(mWorld.mPreculler, 1);
        EXPECT_TRUE(cFEng::Get().IsPackagePushed("FESubtitler.fng"));
        EXPECT_EQ(cFEng::Get().GetNoControlPriority("FESubtitler.fng"), 102);
        EXPECT_FALSE(mWorld.mCarRender);
        // Written straight to the field, not through the hook, so the single counted call below is
        // the release putting back 1.
        mWorld.mPrecipitation = 0; // the cinematic's own weather
        switch (c.mRoute) {
        case kSceneEnds:
        case kDurationTimer:
            // Ten steps make 0.5 s, more than the 0.1 s scene or the 0.2 s timer needs. The bound
            // makes an activity that never ends fail the check below instead of hanging the test.
            for (int i = 0; i < 10 && nis->GetState() == NISActivity::kStatePlaying; ++i) Step(nis, 50.0f, 0.05f);
            EXPECT_EQ(nis->GetState(), NISActivity::kStateDone);
            Frame(Sim::kTickStep);
            break;
        case kSkipThenTick:
            ASSERT_TRUE(nis->RequestSkip());
            Frame(Sim::kTickStep); // state 8's tick releases
            Frame(Sim::kTickStep);
            break;
        case kTwice:
            nis->Release();
            // The second call comes before any frame has run, so a release already under way must
            // not restore anything again.
            nis->Release();
            Frame(Sim::kTickStep);
            break;
        }
        EXPECT_EQ(UTL::Singleton<INIS>::Get(), nullptr) << "released";
        EXPECT_EQ(mWorld.mStepLimit, 4.0f);
        EXPECT_EQ(mWorld.mCalls["step limit"], 2) << "15 for play, then back";
        EXPECT_EQ(mWorld.mPreculler, 0);
        EXPECT_EQ(mWorld.mCalls["preculler"], 2);
        EXPECT_EQ(mWorld.mPrecipitation, 1);
        EXPECT_EQ(mWorld.mCalls["precipitation"], 1);
        EXPECT_EQ(mWorld.mRain, 0.0f);
        EXPECT_EQ(mWorld.mCalls["emitters on"], 1);
        EXPECT_EQ(mWorld.mCalls["emitters off"], 1);
        EXPECT_EQ(mWorld.mCalls["topology"], 1);
        EXPECT_EQ(mWorld.mCalls["sound unpause"], 1);
        EXPECT_EQ(mWorld.mCalls["321 revs"], 1);
        EXPECT_FALSE(mWorld.mNISLight);
        EXPECT_FALSE(mWorld.mPixelation);
        EXPECT_FALSE(mWorld.mRoadNoiseOff);
        EXPECT_EQ(mWorld.mDriverVisible, 1);
        EXPECT_TRUE(CAnimDriverManager::mEnable);
        EXPECT_FALSE(TheCrowdManager.IsPaused());
        EXPECT_EQ(cFEng::Get().CountNoControlPackages(), 0);
        // Only the skipped route is checked for these two; the other routes leave them unexamined.
        if (c.mRoute == kSkipThenTick) {
            EXPECT_FALSE(mWorld.mFullRired);
            EXPECT_TRUE(MoviePlayer::GetRefreshTrackWhenDone());
        }
    }
}

// The release takes down exactly the flashers the cinematic raised: a
// cinematic that raised none asks for no take-down, and none pops a package.
TEST_F(Runtime, AnIntroShowsItsFlasherUnlessThePracticeModeOrADDayRace) {
    struct Case {
        u32 mFlags;
        int mType;
        bool mFlasher;
    } cases[] = {
        {0, NIS::kIntro, true},
        {kRaceFlag_IsPracticeMode, NIS::kIntro, false},
        {kRaceFlag_DDayRace, NIS::kIntro, false},
        {0, NIS::kCareer, false},
    };
    // A real screen lies below the cinematic, so a release that popped one package too many would
    // show in the screen count.
    cFEng::Get().QueuePackagePush("SomeScreen.fng");
    cFEng::Get().Service(0.0);
    for (const Case& c : cases) {
        GRaceStatus status;
        GRaceIndexData index{};
        GRaceParameters params(0, &index);
        index.mFlags = c.mFlags;
        // Set before play begins, because the choice to show the flasher depends on the race's
        // flags.
        status.SetRaceParameters(&params);
        // Events of the previous case are dropped, so the count covers this activity alone.
        mWorld.mFrontEnd.clear();
        NISActivity* nis = Playing(c.mType);
        int flashers = 0;
        for (auto [e, r] : mWorld.mFrontEnd)
            if (e == NISFrontEnd::kFlasherOn) ++flashers;
        EXPECT_EQ(flashers, c.mFlasher ? 1 : 0) << "flags " << c.mFlags << ", type " << c.mType;
        for (auto [e, r] : mWorld.mFrontEnd) EXPECT_TRUE(e != NISFrontEnd::kFlasherOn || r == NIS::kIntro);
        // Cleared again after the start, so the take-downs counted below come from the release
        // alone.
        mWorld.mFrontEnd.clear();
        nis->Release();
        Frame(Sim::kTickStep);
        // The front end handles its packages when serviced, so the screens are counted only after
        // this.
        cFEng::Get().Service(0.0);
        int takeDowns = 0;
        for (auto [e, r] : mWorld.mFrontEnd) takeDowns += e == NISFrontEnd::kFlasherOff;
        EXPECT_EQ(takeDowns, c.mFlasher ? 1 : 0) << "flags " << c.mFlags << ", type " << c.mType;
        EXPECT_EQ(cFEng::Get().CountScreens(), 1) << "the screen below the cinematic stays";
        // The parameters and the index are destroyed before the status, which would otherwise be
        // left pointing at them.
        status.SetRaceParameters(nullptr);
    }
}

TEST_F(Runtime, TheMatchupHoldsTheStartUntilTheHudHasLoaded) {
    AnimDirectory::AddScene("IntroTest");
    NewScene();
    Sim::ActivityFactory::CreateInstance(UCrc32("NISActivity"), Sim::Param());
    auto* nis = static_cast<NISActivity*>(UTL::Singleton<INIS>::Get());
    nis->Load(NIS::kIntro, "IntroTest", 0, true);
    nis->SetAnimSceneID(mScenePtr->mID);
    // Set before the loaded state, so that the wait ends in the matchup instead of in play.
    nis->SetMatchupPending(true);
    nis->SetState(NISActivity::kStateLoaded);
    // The wait lasts 32 ticks, as the next test shows, so 40 frames are enough and still bound the
    // loop.
    for (int i = 0; i < 40 && nis->GetState() == NISActivity::kStateLoaded; ++i) Frame(Sim::kTickStep);
    ASSERT_EQ(nis->GetState(), NISActivity::kStateMatchUp);
    EXPECT_FALSE(nis->RequestSkip());
    MNotifyExitMatchup().Send(Verude::kPortGameplay);
    // Both messages are needed: after the first alone the matchup goes on.
    EXPECT_EQ(nis->GetState(), NISActivity::kStateMatchUp) << "the screen is gone, the HUD is not yet up";
    MNotifyHudLoaded().Send(Verude::kPortGameplay);
    EXPECT_EQ(nis->GetState(), NISActivity::kStateLoaded);
    // One frame is enough to start play, so the wait of 32 ticks is not served again after the
    // matchup.
    Frame(Sim::kTickStep);
    EXPECT_EQ(nis->GetState(), NISActivity::kStatePlaying);
    nis->Release();
    Frame(Sim::kTickStep);
}

TEST_F(Runtime, TheSceneStartsOnTheThirtySecondWaitingTick) {
    AnimDirectory::AddScene("IntroTest");
    NewScene();
    Sim::ActivityFactory::CreateInstance(UCrc32("NISActivity"), Sim::Param());
    auto* nis = static_cast<NISActivity*>(UTL::Singleton<INIS>::Get());
    nis->Load(NIS::kIntro, "IntroTest", 0, true);
    nis->SetAnimSceneID(mScenePtr->mID);
    nis->SetState(NISActivity::kStateLoaded);
    int ticks = 0;
    // The frame that starts play is counted as well, so the result is the number of that tick. The
    // cap of 100 ends the loop if play never starts.
    while (nis->GetState() == NISActivity::kStateLoaded && ticks < 100) {
        Frame(Sim::kTickStep);
        ++ticks;
    }
    EXPECT_EQ(ticks, 32);
    EXPECT_EQ(nis->GetState(), NISActivity::kStatePlaying);
    nis->Release();
    Frame(Sim::kTickStep);
}

// A world model at a point; its simulated object is the test's.
class TestModel : public Sim::Model {
public:
    TestModel(IModel* parent, float x) : Sim::Model(parent, nullptr, UCrc32("part"), 2) {
        mTransform = UMath::Matrix4::kIdentity;
        // The position sits in the last row of the matrix. Only x is set, so a model's distance
        // from the origin is simply x.
        mTransform.v3 = UMath::Vector4{x, 0.0f, 0.0f, 1.0f};
    }
    void OnProcessFrame(float) override {}
    void GetTransform(UMath::Matrix4& out) const override { out = mTransform; }
    const Attrib::Instance& GetAttributes() const override { return mAttributes; }
    bool OnDraw(Sim::Packet*) override { return false; }
    ISimable* GetSimable() const override { return mSim; }
    void HideModel() override {
        // Notes the call and then lets the base class hide the model as usual, so the test can ask
        // afterwards which models were taken.
        mNuked = true;
        Sim::Model::HideModel();
    }
    UMath::Matrix4 mTransform;
    Attrib::Instance mAttributes;
    // Null for a model without a simulated object; the test gives the car's root its car here.
    ISimable* mSim = nullptr;
    bool mNuked = false;
};
// The same model with the placeable-scenery interface added, which lets a root be taken without a
// vehicle above it.
class PlacedModel : public TestModel, public IPlaceableScenery {
public:
    PlacedModel(IModel* parent, float x) : TestModel(parent, x), IPlaceableScenery(this) {}
};

TEST_F(Runtime, TheNukeTakesSceneryAndCarPropsInRangeOnly) {
    // Declared first and so destroyed last: carRoot keeps a pointer to it until the models are
    // released.
    AnimTest::FakeCar car;
    auto* carRoot = new TestModel(nullptr, 1.0f);
    carRoot->mSim = &car;
    auto* onCar = new TestModel(carRoot, 2.0f);
    auto* onCarFar = new TestModel(carRoot, 30.0f);
    auto* bareRoot = new TestModel(nullptr, 1.0f);
    // In range on purpose, so that its root is the only reason it can be spared.
    auto* onBare = new TestModel(bareRoot, 1.5f);
    auto* placed = new PlacedModel(nullptr, 3.0f);
    auto* placedFar = new PlacedModel(nullptr, 10.0f);
    EXPECT_FALSE(IsValidModelToNuke(nullptr));
    EXPECT_FALSE(IsValidModelToNuke(carRoot)) << "a root without scenery interfaces";
    EXPECT_TRUE(IsValidModelToNuke(onCar));

    // With the centre at the origin and a radius of 10, the models at 2 and 3 are taken. The one
    // at 10 stays, so the distance must be strictly less than the radius.
    NIS_NukeSmackablesWithinRange(UMath::Vector3{0.0f, 0.0f, 0.0f}, 10.0f);
    EXPECT_TRUE(onCar->mNuked) << "a prop on a car, in range";
    EXPECT_FALSE(onCarFar->mNuked) << "out of range";
    EXPECT_FALSE(carRoot->mNuked);
    EXPECT_FALSE(bareRoot->mNuked);
    EXPECT_FALSE(onBare->mNuked) << "its root is neither scenery nor a vehicle's";
    EXPECT_TRUE(placed->mNuked);
    EXPECT_FALSE(placedFar->mNuked) << "exactly at the radius stays";
    // Only roots are released by hand here; the two spared props hang below carRoot and bareRoot.
    for (TestModel* m : {carRoot, bareRoot, static_cast<TestModel*>(placedFar)}) m->ReleaseModel();
    Frame(Sim::kTickStep);
}

// A cinematic refused at its load has pushed no package, and its release takes none of the others.
TEST_F(Runtime, ACinematicThatNeverPlayedLeavesTheOtherPackagesAndTheStepLimit) {
    // Stands for a package of somebody else's, which the release must leave pushed.
    cFEng::Get().PushNoControlPackage("Overlay.fng", 103);
    Sim::ActivityFactory::CreateInstance(UCrc32("NISActivity"), Sim::Param());
    auto* nis = static_cast<NISActivity*>(UTL::Singleton<INIS>::Get());
    nis->Load(NIS::kIntro, "NoSuchScene", 0, true);
    EXPECT_EQ(nis->GetState(), NISActivity::kStateDone);
    // Changed after the refused load, so a release that wrote back any earlier limit would replace
    // the 6.
    mWorld.mStepLimit = 6.0f;
    Frame(Sim::kTickStep); // state 8's tick releases
    Frame(Sim::kTickStep);
    EXPECT_EQ(UTL::Singleton<INIS>::Get(), nullptr);
    EXPECT_TRUE(cFEng::Get().IsPackagePushed("Overlay.fng"));
    EXPECT_EQ(mWorld.mStepLimit, 6.0f) << "never saved, never put back";
    // The value alone could match by chance; the count shows that the limit was never written
    // through the hook.
    EXPECT_EQ(mWorld.mCalls["step limit"], 0);
}

} // namespace
