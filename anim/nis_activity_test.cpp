// The cinematic activity's set-up: one at a time; Load by type, markers and
// players; avatars, movie names and skipping; the cars taking part and what
// the tear-down does to them; the completion message and the flag girl.
#include "anim/anim_chooser.h"
#include "anim/anim_driver_manager.h"
#include "anim/anim_player.h"
#include "anim/car_replay.h"
#include "anim/cinematics/anim_directory.h"
#include "anim/nis_activity.h"
#include "anim/vehicle_test_support.h"
#include "camera/ice/ice_test_support.h"
#include "fe/ui/fe_manager.h"
#include "gameplay/opponents.h"
#include "gameplay/race_status.h"
#include "messages/message_kinds.h"
#include "messages/message_system.h"
#include "physics/vehicle/pvehicle.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/iface/attachment_system.h"
#include "sim/iface/moment_event_calls.h"
#include "sim/iface/nis_car_control.h"
#include "sim/iface/presentation_calls.h"
#include "sim/iface/nis_test_support.h"
#include "sim/iface/reset_calls.h"
#include "sim/iface/sound_event_calls.h"
#include "sim/sim/sim_test_support.h"
#include "tools/attrib/vault_writer.h"
#include "tools/common/byte_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using AnimTest::FakeCar;

class Cinematics : public SimTest::SimFixture {
protected:
    void SetUp() override {
        SimTest::SimFixture::SetUp();
        Verude::Init();
        sUsers = 1;
        Sim::gMainCalls.mCountLocalPlayers = [] { return sUsers; };
        AnimDirectory::Clear();
        CAnimCandidateData::Clear();
        CAnimPlayer::Clear();
        Tweak_EnableNISMomements = true;
    }
    NISActivity* Make() {
        Sim::ActivityFactory::CreateInstance(UCrc32("NISActivity"), Sim::Param());
        return static_cast<NISActivity*>(UTL::Singleton<INIS>::Get());
    }
    static inline int sUsers = 1;
};

TEST_F(Cinematics, ASecondCinematicIsRefusedWhileOneExists) {
    StartSim();
    Sim::IActivity* first = Sim::ActivityFactory::CreateInstance(UCrc32("NISActivity"), Sim::Param());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(UTL::Singleton<INIS>::mInstance, UCOM::QueryInterface<INIS>(first));
    EXPECT_EQ(Sim::ActivityFactory::CreateInstance(UCrc32("NISActivity"), Sim::Param()), nullptr);

    first->Release(); // still alive until the next tick
    EXPECT_EQ(Sim::ActivityFactory::CreateInstance(UCrc32("NISActivity"), Sim::Param()), nullptr);
    Frame(Sim::kTickStep);
    EXPECT_EQ(UTL::Singleton<INIS>::mInstance, nullptr);
    Sim::IActivity* next = Sim::ActivityFactory::CreateInstance(UCrc32("NISActivity"), Sim::Param());
    EXPECT_NE(next, nullptr);
    Sim::Shutdown(); // the sweep deletes it
    EXPECT_EQ(UTL::Singleton<INIS>::mInstance, nullptr);
}


TEST_F(Cinematics, LoadByTypeMarkersAndPlayers) {
    StartSim();
    AnimDirectory::AddScene("MomentA");
    const u32 hash = bStringHash("MomentA");
    struct Case {
        int mType;
        float mMarkerDistance; // < 0: no marker
        bool mMoments;
        int mState;
    } cases[] = {
        {NIS::kMoment, 74.9f, true, 6}, {NIS::kMoment, 75.0f, true, 8}, {NIS::kMoment, -1.0f, true, 1},
        {NIS::kMoment, 10.0f, false, 8}, {NIS::kPIP, -1.0f, true, 6},    {NIS::kIntro, -1.0f, true, 1},
    };
    for (const Case& c : cases) {
        CAnimCandidateData::Clear();
        if (c.mMarkerDistance >= 0.0f) CAnimCandidateData::AddMarker(hash, CAnimMarker{bVector3(c.mMarkerDistance, 0, 0), 0});
        Tweak_EnableNISMomements = c.mMoments;
        NISActivity* nis = Make();
        ASSERT_NE(nis, nullptr);
        nis->Load(c.mType, "MomentA", 0, true);
        EXPECT_EQ(nis->GetState(), c.mState) << "type " << c.mType << " at " << c.mMarkerDistance;
        EXPECT_EQ(nis->GetScene() != nullptr, c.mState == 6);
        if (c.mType == NIS::kPIP) {
            EXPECT_TRUE(nis->GetDrawHud());
        }
        nis->Release();
        Frame(Sim::kTickStep);
    }
}

TEST_F(Cinematics, TwoPlayersRefuseTheFinishCameraAndTheReplayOnly) {
    sUsers = 2;
    StartSim();
    ASSERT_EQ(Sim::GetNumUsers(), 2);
    AnimDirectory::AddScene("Scene");
    for (int type : {NIS::kFinishCam, NIS::kReplay, NIS::kIntro, NIS::kArrest}) {
        NISActivity* nis = Make();
        nis->Load(type, "Scene", 0, true);
        EXPECT_EQ(nis->GetState(), type == NIS::kFinishCam || type == NIS::kReplay ? 8 : 1) << type;
        nis->Release();
        Frame(Sim::kTickStep);
    }
}

TEST_F(Cinematics, AvatarsMoviesNamesAndSkipping) {
    StartSim();
    NISActivity* nis = Make();
    FakeCar a, b;
    ASSERT_TRUE(nis->AddCar(stringhash32("car1"), static_cast<IVehicle*>(&a), false));
    ASSERT_TRUE(nis->AddCar(stringhash32("car2"), static_cast<IVehicle*>(&b), false));
    EXPECT_EQ(nis->GetAvatarCount(), 5);
    EXPECT_STREQ(nis->GetAvatarName(0), "PLAYER");
    EXPECT_STREQ(nis->GetAvatarName(2), "POLE");
    EXPECT_STREQ(nis->GetAvatarName(5), "CAR3");
    UMath::Matrix4 m = UMath::Matrix4::kIdentity;
    m.v3.x = 7.0f;
    nis->GetAvatarMatrix(7, m, true);
    EXPECT_EQ(m.v3.x, 7.0f);

    const std::string longName(100, 'm');
    nis->SetPreMovie(longName.c_str());
    EXPECT_EQ(std::string(nis->GetPreMovie()), longName.substr(0, 63));
    nis->SetPreMovie("");
    EXPECT_STREQ(nis->GetPreMovie(), "");
    nis->SetPreMovie("x");
    nis->SetPreMovie(nullptr);
    EXPECT_STREQ(nis->GetPreMovie(), "");

    AnimDirectory::AddScene("Scene");
    nis->Load(NIS::kIntro, "Scene", 0, true);
    EXPECT_TRUE(nis->IsNonSkippable());
    nis->Load(NIS::kIntro, "Scene", 0, true);
    EXPECT_TRUE(nis->IsNonSkippable()) << "a second Load answers as the first";
    nis->Load(NIS::kReplay, "Scene", 0, true);
    EXPECT_FALSE(nis->IsNonSkippable());

    const std::string tooLong(32, 'S');
    nis->Load(NIS::kIntro, tooLong.c_str(), 0, true);
    EXPECT_EQ(nis->GetState(), 8) << "a scene name over 31 characters is refused";
    nis->RemoveCar(static_cast<IVehicle*>(&a));
    nis->RemoveCar(static_cast<IVehicle*>(&b));
    nis->Release();
}

TEST_F(Cinematics, AScenesRoadNoiseSilenceEndsWhenTheCinematicIsReleased) {
    StartSim();
    NISActivity* nis = Make();
    ASSERT_NE(nis, nullptr);
    Tweak_DisableRoadNoise = 1; // as the scene's road-noise event left it
    nis->Release();
    EXPECT_EQ(Tweak_DisableRoadNoise, 0);
    Frame(Sim::kTickStep);
}

TEST_F(Cinematics, AddCarOnAnExistingKeyLetsTheOldCarGo) {
    StartSim();
    NISActivity* nis = Make();
    FakeCar made, next;
    ASSERT_TRUE(nis->AddCar(stringhash32("car1"), static_cast<IVehicle*>(&made), true));
    EXPECT_TRUE(made.mAnimating);
    ASSERT_TRUE(nis->AddCar(stringhash32("car1"), static_cast<IVehicle*>(&next), false));
    EXPECT_FALSE(made.mAnimating);
    EXPECT_EQ(made.mKills, 1) << "a car the cinematic made dies with its record";
    EXPECT_EQ(nis->GetGameCarCount(), 1);
    EXPECT_EQ(nis->GetCar(stringhash32("car1")), static_cast<IVehicle*>(&next));
    nis->RemoveCar(static_cast<IVehicle*>(&next));
    nis->Release();
}

TEST_F(Cinematics, ARaceIntroHidesTheOtherCarsAndTheFlagGirlHoldsTheCompletion) {
    StartSim();
    std::vector<std::string> completions;
    struct Listener {
        std::vector<std::string>* mLog;
        void On(const MNISComplete& m) { mLog->push_back("complete " + std::to_string(m.GetSceneType())); }
    } listener{&completions};
    Verude::HHANDLER h = Verude::Handler::Create<MNISComplete>(&listener, &Listener::On, Verude::kPortGameplay, 0);

    FakeCar* player = new FakeCar(true);
    FakeCar* rival = new FakeCar;
    FakeCar* hidden = new FakeCar;
    hidden->mDriverClass = 8;
    AnimDirectory::AddScene("Intro03SD");
    NISActivity* nis = Make();
    nis->AddRaceCars(NIS::kIntro, "Intro03SD");
    EXPECT_EQ(nis->GetGameCarCount(), 2);
    EXPECT_EQ(nis->GetCar(stringhash32("car2")), static_cast<IVehicle*>(rival));
    EXPECT_EQ(nis->GetCar(stringhash32("car3")), nullptr) << "driver class 8 is skipped but uses up its number";
    nis->Load(NIS::kIntro, "Intro03SD", 0, true);
    EXPECT_TRUE(nis->IsRaceIntro());
    nis->Release();
    Frame(Sim::kTickStep);
    EXPECT_FALSE(player->mHidden);
    EXPECT_TRUE(player->mObjectCollisions);
    EXPECT_TRUE(rival->mHidden);
    EXPECT_FALSE(rival->mObjectCollisions);
    EXPECT_FALSE(rival->mAnimating);
    EXPECT_EQ(completions, std::vector<std::string>{"complete 1"});

    completions.clear();
    CAnimScene scene;
    scene.mID = 4;
    scene.mFlagGirl = true;
    CAnimPlayer::AddAnimScene(&scene);
    nis = Make();
    nis->Load(NIS::kIntro, "Intro03SD", 0, true);
    nis->SetAnimSceneID(4);
    nis->StartRaceCountdown(false);
    EXPECT_TRUE(nis->IsFlagGirlRunning());
    EXPECT_EQ(nis->GetState(), 8);
    EXPECT_EQ(CAnimPlayer::GetGlobalAnim(), &scene);
    nis->Release();
    Frame(Sim::kTickStep);
    EXPECT_TRUE(completions.empty());
    Verude::Handler::Destroy(h);
    delete player;
    delete rival;
    delete hidden;
}


// The cinematic an end cinematic's event makes: it only notes its load.
struct EndCinematicNext : NISTest::Cinematic {
    EndCinematicNext() : NISTest::Cinematic(false) {}
    void Load(int type, const char* name, int, bool) override {
        sLog->push_back("load " + std::to_string(type) + " " + name);
    }
    static inline std::vector<std::string>* sLog = nullptr;
    static inline EndCinematicNext* sMade = nullptr;
};

// A cinematic whose runtime asked for an end cinematic starts it as it goes,
// as an intro through the race cinematics' event, and sends no completion;
// one that asked for none (or for an empty name) completes.
TEST_F(Cinematics, AnEndCinematicPlaysWhenTheCinematicGoesInPlaceOfItsCompletion) {
    StartSim();
    std::vector<std::string> log;
    struct Listener {
        std::vector<std::string>* mLog;
        void On(const MNISComplete& m) { mLog->push_back("complete " + std::to_string(m.GetSceneType())); }
    } listener{&log};
    Verude::HHANDLER h = Verude::Handler::Create<MNISComplete>(&listener, &Listener::On, Verude::kPortGameplay, 0);
    EndCinematicNext::sLog = &log;
    const Sim::MomentEventCalls saved = Sim::gMomentEventCalls;
    const Sim::PresentationCalls savedPresentation = Sim::gPresentationCalls;
    Sim::gMomentEventCalls.mCreateNISActivity = []() -> INIS* { return EndCinematicNext::sMade = new EndCinematicNext; };
    Sim::gPresentationCalls.mNISTypeFromString = &CAnimChooser::eTypeStringToEnum;

    const struct {
        const char* mEnd;
        std::vector<std::string> mWant;
    } cases[] = {
        {"OUTRO02", {"load 1 OUTRO02"}},
        {"", {"complete 1"}},
        {nullptr, {"complete 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mEnd ? c.mEnd : "(null)");
        log.clear();
        AnimDirectory::AddScene("Intro03SD");
        NISActivity* nis = Make();
        ASSERT_NE(nis, nullptr);
        nis->Load(NIS::kIntro, "Intro03SD", 0, true);
        nis->SetEndNIS("OUTRO01");
        nis->SetEndNIS(c.mEnd); // the last asked wins
        nis->Release();
        Frame(Sim::kTickStep);
        Frame(Sim::kTickStep);
        EXPECT_EQ(log, c.mWant);
        delete EndCinematicNext::sMade;
        EndCinematicNext::sMade = nullptr;
    }
    Sim::gMomentEventCalls = saved;
    Sim::gPresentationCalls = savedPresentation;
    Verude::Handler::Destroy(h);
}

TEST_F(Cinematics, UpdateCarListSwapsTheVehicleOfAnExistingKeyAndAddsTheRest) {
    StartSim();
    FakeCar a, b, c;
    NISActivity* nis = Make();
    ASSERT_TRUE(nis->AddCar(stringhash32("car1"), static_cast<IVehicle*>(&a), true));
    const HSIMABLE handles[] = {b.GetInstanceHandle(), c.GetInstanceHandle(), nullptr};
    nis->UpdateCarList(handles, 3);
    EXPECT_EQ(nis->GetGameCarCount(), 2) << "an unknown handle adds no car";
    EXPECT_EQ(nis->GetCar(stringhash32("car1")), static_cast<IVehicle*>(&b));
    EXPECT_EQ(nis->GetCar(stringhash32("car2")), static_cast<IVehicle*>(&c));
    EXPECT_TRUE(a.mAnimating) << "a swap undoes nothing on the old vehicle";
    EXPECT_FALSE(b.mAnimating) << "the swapped-in vehicle is not set up either";
    EXPECT_TRUE(c.mAnimating);
    EXPECT_EQ(nis->OnQueryVehicleCache(static_cast<IVehicle*>(&c), nullptr), 0);
    EXPECT_EQ(nis->OnQueryVehicleCache(static_cast<IVehicle*>(&a), nullptr), 1);
    nis->Release();
    Frame(Sim::kTickStep);
    EXPECT_EQ(a.mKills, 0) << "the record of car1 now holds b, which the cinematic did not make";
    EXPECT_EQ(b.mKills, 1) << "car1's created flag stays with its record";
}

// A car on the spline chassis with damage to repair, counting what the reset asks of it.
class ResettableCar : public FakeCar, public INISCarControl, public IDamageReset {
public:
    ResettableCar() : INISCarControl(static_cast<Sim::Object*>(this)), IDamageReset(static_cast<Sim::Object*>(this)) {}
    void CommitBehaviorOverrides() override { ++mCommits; }
    float GetBurnout() const override { return 0.0f; }
    void SetBurnout(float) override {}
    void SetBrakeLock(bool, bool) override {}
    void SetConstraintAngle(float) override {}
    void SetSteering(float, float) override {}
    bool SetNISPosition(const UMath::Matrix4&, bool, float) override { return true; }
    void RestoreState() override { ++mRestores; }
    void FullAnimationControl(int) override {}
    bool IsUnderFullAnimationControl() const override { return false; }
    void SetAnimPitch(float, float) override {}
    void SetAnimRoll(float, float) override {}
    void SetAnimShake(float, float, float, float) override {}
    float GetAnimPitch() const override { return 0.0f; }
    float GetAnimRoll() const override { return 0.0f; }
    float GetAnimShake() const override { return 0.0f; }
    void ResetDamage() override { ++mRepairs; }
    int mCommits = 0, mRestores = 0, mRepairs = 0;
};

// Resetting a scene's events puts its cars back as the scene took them: a
// car the scene's events handed back to its AI (animating off) is animated
// again, and what the car offers of control state and damage is restored;
// a plain car is only animated again, and a record whose vehicle has gone is
// passed over.
TEST_F(Cinematics, ResettingTheEventsRestoresEveryCarTakingPart) {
    StartSim();
    NISActivity* nis = Make();
    ResettableCar spline;
    FakeCar plain, gone;
    ASSERT_TRUE(nis->AddCar(stringhash32("car1"), static_cast<IVehicle*>(&spline), false));
    ASSERT_TRUE(nis->AddCar(stringhash32("car2"), static_cast<IVehicle*>(&plain), false));
    ASSERT_TRUE(nis->AddCar(stringhash32("car3"), static_cast<IVehicle*>(&gone), false));
    const HSIMABLE handles[] = {spline.GetInstanceHandle(), plain.GetInstanceHandle(), nullptr};
    nis->UpdateCarList(handles, 3); // car3's record now holds no vehicle
    ASSERT_EQ(nis->GetGameCarCount(), 3);
    ASSERT_EQ(nis->GetCar(stringhash32("car3")), nullptr);
    const int commitsOnAdd = spline.mCommits;
    spline.mAnimating = plain.mAnimating = gone.mAnimating = false;

    nis->ResetEvents(); // no sequencer: the cars alone
    EXPECT_TRUE(spline.mAnimating);
    EXPECT_TRUE(plain.mAnimating);
    EXPECT_FALSE(gone.mAnimating) << "a vehicle no record holds is left alone";
    EXPECT_EQ(spline.mCommits - commitsOnAdd, 1);
    EXPECT_EQ(spline.mRestores, 1);
    EXPECT_EQ(spline.mRepairs, 1);

    nis->ResetEvents();
    EXPECT_EQ(spline.mRestores, 2) << "every reset restores again";
    EXPECT_EQ(spline.mRepairs, 2);
    nis->Release();
}

// The camera starts where the scene's camera track puts its eye at time 0:
// a world eye as it is, a scene eye turned and moved with the scene's origin
// (here a quarter turn from the scene axes' zero, 10 m forward and 20 m left
// of the world's origin in render axes), any other eye or none at the
// scene's start location.
TEST_F(Cinematics, TheCameraStartsAtTheEyeOfTheScenesTrack) {
    StartSim();
    IceTest::ResetManager();
    constexpr int kTrack = 2;
    auto eyeTake = [](int space) {
        kltools::IceTakeSpec t = kltools::IceSimpleTake(ICE::CHANNEL_MAIN, 1, 2, 1.0f);
        auto f = [](float v) {
            ICEValue x;
            x.f = v;
            return x;
        };
        ICEValue s;
        s.i = space;
        t.mValues[ICE::EYE_X] = {f(4), f(0)};
        t.mValues[ICE::EYE_Y] = {f(5), f(0)};
        t.mValues[ICE::EYE_Z] = {f(7), f(0)};
        t.mValues[ICE::SPACE_EYE] = {s};
        return t;
    };
    // Plain takes 0 to kTrack alike, so the track's number picks its own.
    auto track = [&](int space) { return std::vector<kltools::IceTakeSpec>(kTrack + 1, eyeTake(space)); };
    const struct {
        const char* mScene;
        int mSpace; // < 0: the scene has no camera track
        UMath::Vector3 mWant;
    } cases[] = {
        {"EyeWorld", 1, {-5, 7, 4}},
        // Turned a quarter: forward 4 becomes left 4, left 5 becomes back 5; then moved by the origin.
        {"EyeScene", 3, {-(20 + 4), 7, 10 - 5}},
        {"EyeOther", 2, {-20, 0, 10}},
        {"EyeNone", -1, {-20, 0, 10}},
    };
    std::vector<kltools::IceSetSpec> sets;
    std::vector<kltools::IceGroupSpec> groups;
    for (const auto& c : cases)
        if (c.mSpace >= 0) groups.push_back({0x0003B202u, bStringHash(c.mScene), track(c.mSpace)});
    sets.push_back({0x80000003u, groups}); // context 0's chunk
    IceTest::LoadedSets loaded(sets);
    ASSERT_TRUE(loaded.Loaded());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mScene);
        AnimDirectory::AddScene(c.mScene);
        NISActivity* nis = Make();
        ASSERT_NE(nis, nullptr);
        nis->StartLocationInRenderCoords(bVector3(10.0f, 20.0f, 0.0f), 0x8000);
        nis->Load(NIS::kIntro, c.mScene, kTrack, false);
        ASSERT_EQ(nis->GetState(), NISActivity::kStatePreloading);
        const UMath::Vector3& at = nis->GetStartCameraLocation();
        EXPECT_NEAR(at.x, c.mWant.x, 1e-4f);
        EXPECT_NEAR(at.y, c.mWant.y, 1e-4f);
        EXPECT_NEAR(at.z, c.mWant.z, 1e-4f);
        nis->Release();
        Frame(Sim::kTickStep);
    }
    IceTest::ResetManager();
}

TEST_F(Cinematics, RaceCarsComeFromTheRacersOrElseFromTheVehicleList) {
    StartSim();
    FakeCar a, b, c;
    GRaceStatus status;
    GOpponent* hidden = GOpponentManager::Get().CreateLocalHumanOpponent("hidden", 1);
    hidden->SetHidden(true);
    status.AddSimablePlayer(&a)->SetOpponent(hidden);
    status.AddSimablePlayer(&c);
    NISActivity* nis = Make();
    nis->AddRaceCars(NIS::kIntro, "x");
    EXPECT_EQ(nis->GetGameCarCount(), 1);
    EXPECT_EQ(nis->GetCar(stringhash32("car1")), static_cast<IVehicle*>(&c)) << "racers are numbered as they are added";
    nis->Release();
    Frame(Sim::kTickStep);

    c.mDriverClass = 8;
    nis = Make();
    nis->AddRaceCars(NIS::kIntro, "x"); // every racer skipped: the vehicle list, numbered by position
    EXPECT_EQ(nis->GetGameCarCount(), 2);
    EXPECT_EQ(nis->GetCar(stringhash32("car1")), static_cast<IVehicle*>(&a));
    EXPECT_EQ(nis->GetCar(stringhash32("car2")), static_cast<IVehicle*>(&b));
    EXPECT_EQ(nis->GetCar(stringhash32("car3")), nullptr);
    nis->Release();
    Frame(Sim::kTickStep);

    c.mDriverClass = 0;
    nis = Make();
    nis->AddRaceCars(NIS::kHUB, "x"); // a hub scene takes no racers
    EXPECT_EQ(nis->GetGameCarCount(), 3);
    nis->Release();
    Frame(Sim::kTickStep);
    GOpponentManager::Get().RemoveAllOpponents();
}

TEST_F(Cinematics, TheUnplugMessageIsAllowedInFrontEndModes8And16Only) {
    StartSim();
    FEManager::Init();
    NISActivity* nis = Make();
    const int saved = FEManager::mInstance->mGameMode;
    for (int mode : {0, 8, 16, 3}) {
        FEManager::mInstance->mGameMode = mode;
        EXPECT_EQ(nis->IsUnplugMessageAllowed(), mode == 8 || mode == 16) << mode;
        EXPECT_EQ(IsUnplugErrorAllowedByAll(), mode == 8 || mode == 16) << mode;
    }
    FEManager::mInstance->mGameMode = saved;
    nis->Release();
}

// Race-start records of the scene "IntroFlag": the race types its flag girl
// loops for, and the record's second word.
std::vector<uint8_t> RaceStartPack(const std::vector<int>& raceTypes, u32 secondWord) {
    kltools::VaultWriter v("db");
    v.AddDatabase(2, {{"int", 4}});
    kltools::AttribClassSpec cls;
    cls.mKey = Attrib::StringToKey("nis_data_race_start");
    cls.mLayoutSize = 8;
    cls.mTableSlots = 1;
    v.AddClass(cls);
    kltools::AttribCollectionSpec c;
    c.mKey = Attrib::StringToKey("introflag");
    c.mClass = cls.mKey;
    kltools::ByteWriter layout;
    layout.U32(0);
    layout.U32(secondWord);
    c.mLayout = layout.Take();
    kltools::ByteWriter types;
    for (int t : raceTypes) types.U32(u32(t));
    c.mEntries.push_back(kltools::AttribEntrySpec::ArrayOf(0xF1031646, stringhash32("int"), 4, u16(raceTypes.size()), types.Take()));
    v.AddCollection(c);
    return kltools::WriteVaultPack({v.Build()});
}

TEST_F(Cinematics, TheFlagGirlLoopsForDriftRacesOfARecordWhoseSecondWordIsClear) {
    StartSim();
    AnimDirectory::AddScene("IntroFlag");
    struct Case {
        std::vector<int> mTypes;
        u32 mSecond;
        bool mRecord, mLoops;
    } cases[] = {
        {{1, 6}, 0, true, true}, {{7}, 0, true, true}, {{6}, 1, true, false}, {{1, 2}, 0, true, false}, {{6}, 0, false, false},
    };
    for (const Case& c : cases) {
        AttribTest::DestroyDatabase();
        std::unique_ptr<AttribTest::LoadedPack> pack;
        if (c.mRecord) {
            pack = std::make_unique<AttribTest::LoadedPack>(RaceStartPack(c.mTypes, c.mSecond), "db");
            ASSERT_NE(pack->mVault, nullptr) << Attrib::GetVaultLoadFault();
        }
        CAnimScene scene;
        scene.mID = 9;
        scene.mFlagGirl = true;
        CAnimPlayer::Clear();
        CAnimPlayer::AddAnimScene(&scene);
        NISActivity* nis = Make();
        nis->Load(NIS::kIntro, "IntroFlag", 0, true);
        nis->SetAnimSceneID(9);
        nis->StartRaceCountdown(false);
        EXPECT_EQ(CAnimPlayer::IsFlagGirlLooping(), c.mLoops) << c.mTypes.size() << " types, second word " << c.mSecond;
        EXPECT_FALSE(scene.IsBound()) << "the scene lets go of the game";
        nis->Release();
        Frame(Sim::kTickStep);
        pack.reset();
    }
    AttribTest::DestroyDatabase();
}


// The scene's record lists its cars: "RaceCar" then a second array. The race
// gives the first slot; the rest are made here from their pvehicle records
// (a preset ride through its car type), skipping "default", and killed at
// the tear-down. A scene whose directory entry has no cars flag makes none.
constexpr u32 kNISClassKey = 0x8E6342C8, kPVehicleClassKey = 0x4A97EC8F, kPresetRideClassKey = 0x27E73952;
constexpr u32 kDefaultKey = 0xEEC2271A;

std::vector<uint8_t> SceneCarsPack() {
    const u32 refType = stringhash32("Attrib::RefSpec");
    kltools::VaultWriter v("db");
    v.AddDatabase(3, {{"Attrib::RefSpec", 12}});
    for (u32 cls : {kNISClassKey, kPVehicleClassKey, kPresetRideClassKey}) {
        kltools::AttribClassSpec c;
        c.mKey = cls;
        v.AddClass(c);
    }
    const auto ref = [](kltools::ByteWriter& w, u32 cls, u32 key) { w.U32(cls), w.U32(key), w.U32(0); };
    for (const char* car : {"cara", "carb"}) {
        kltools::AttribCollectionSpec c;
        c.mKey = Attrib::StringToKey(car);
        c.mClass = kPVehicleClassKey;
        v.AddCollection(c);
    }
    kltools::AttribCollectionSpec preset;
    preset.mKey = Attrib::StringToKey("rideb");
    preset.mClass = kPresetRideClassKey;
    kltools::ByteWriter carType;
    ref(carType, kPVehicleClassKey, Attrib::StringToKey("carb"));
    preset.mEntries.push_back(kltools::AttribEntrySpec::Value(stringhash32("CarType"), refType, carType.Take()));
    v.AddCollection(preset);
    for (const char* scene : {"introcars", "intronocars"}) {
        kltools::AttribCollectionSpec c;
        c.mKey = Attrib::StringToKey(scene);
        c.mClass = kNISClassKey;
        kltools::ByteWriter race, extra;
        ref(race, kPVehicleClassKey, Attrib::StringToKey("cara")); // the race's own car takes this slot
        ref(race, kPresetRideClassKey, Attrib::StringToKey("rideb"));
        ref(race, 0, kDefaultKey);
        ref(extra, kPVehicleClassKey, Attrib::StringToKey("cara"));
        c.mEntries.push_back(kltools::AttribEntrySpec::ArrayOf(0x47FDAE32, refType, 12, 3, race.Take()));
        c.mEntries.push_back(kltools::AttribEntrySpec::ArrayOf(0x9604791E, refType, 12, 1, extra.Take()));
        v.AddCollection(c);
    }
    return kltools::WriteVaultPack({v.Build()});
}

struct SceneCarFactory {
    struct Made {
        FakeCar* mCar;
        u32 mVehicle, mFlags;
        const IVehicleCache* mCache;
    };
    static inline std::vector<Made> sMade;
    static inline std::vector<std::string> sRides;
    static ISimable* Create(Sim::Param p) {
        const VehicleParams& params = *static_cast<const VehicleParams*>(p.mSource);
        FakeCar* car = new FakeCar;
        sMade.push_back({car, params.mAttributes.GetCollection(), params.mFlags, params.mCache});
        return car;
    }
};

TEST_F(Cinematics, TheScenesOwnCarsAreMadeForTheSlotsTheRaceLeftAndKilledAtTheEnd) {
    const UCOM::Factory<Sim::Param, ISimable, UCrc32>::Prototype fake(UCrc32("PVehicle"), &SceneCarFactory::Create);
    AttribTest::DestroyDatabase();
    AttribTest::LoadedPack pack(SceneCarsPack(), "db");
    ASSERT_NE(pack.mVault, nullptr) << Attrib::GetVaultLoadFault();
    static AnimDirectory directory{};
    directory.mSceneCount = 2;
    directory.mScenes[0].mNameHash = bStringHash("IntroCars");
    directory.mScenes[0].mFlags = 1;
    directory.mScenes[1].mNameHash = bStringHash("IntroNoCars");
    TheAnimDirectory = &directory;
    gNISRuntimeHooks.mSceneCarRide = [](u32 vehicle, u32 preset, u32 skin) -> const RideInfo* {
        char text[64];
        std::snprintf(text, sizeof text, "%08x %08x %u", vehicle, preset, skin);
        SceneCarFactory::sRides.push_back(text);
        return nullptr;
    };
    StartSim();
    const u32 carA = Attrib::StringToKey("cara"), carB = Attrib::StringToKey("carb");
    struct Case {
        const char* mScene;
        std::vector<u32> mMade; // the pvehicle records of the cars made, in slot order
    } cases[] = {{"IntroCars", {carB, carA}}, {"IntroNoCars", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mScene);
        SceneCarFactory::sMade.clear();
        SceneCarFactory::sRides.clear();
        FakeCar raceCar(true);
        NISActivity* nis = Make();
        ASSERT_TRUE(nis->AddCar(stringhash32("car1"), &raceCar, false));
        nis->Load(NIS::kIntro, c.mScene, 0, true);
        ASSERT_EQ(SceneCarFactory::sMade.size(), c.mMade.size());
        for (size_t i = 0; i < c.mMade.size(); ++i) {
            const SceneCarFactory::Made& m = SceneCarFactory::sMade[i];
            EXPECT_EQ(m.mVehicle, c.mMade[i]) << "slot " << i + 1;
            EXPECT_EQ(m.mFlags, 0x42u);
            EXPECT_EQ(m.mCache, static_cast<const IVehicleCache*>(nis));
            EXPECT_TRUE(m.mCar->IsAnimating());
        }
        if (!c.mMade.empty()) {
            // The preset ride's slot is car2; "default" leaves car3 empty; the second array's car is car4.
            EXPECT_EQ(nis->GetCar(stringhash32("car2")), static_cast<IVehicle*>(SceneCarFactory::sMade[0].mCar));
            EXPECT_EQ(nis->GetCar(stringhash32("car3")), nullptr);
            EXPECT_EQ(nis->GetCar(stringhash32("car4")), static_cast<IVehicle*>(SceneCarFactory::sMade[1].mCar));
            char withPreset[64], plain[64];
            std::snprintf(withPreset, sizeof withPreset, "%08x %08x 0", carB, Attrib::StringToKey("rideb"));
            std::snprintf(plain, sizeof plain, "%08x 00000000 0", carA);
            EXPECT_EQ(SceneCarFactory::sRides, (std::vector<std::string>{withPreset, plain}));
        }
        EXPECT_EQ(nis->GetGameCarCount(), 1 + int(c.mMade.size()));
        nis->Release();
        Frame(Sim::kTickStep);
        EXPECT_EQ(raceCar.mKills, 0) << "the race's car is handed back";
        for (const SceneCarFactory::Made& m : SceneCarFactory::sMade) {
            EXPECT_EQ(m.mCar->mKills, 1) << "a car made for the scene goes with it";
            EXPECT_EQ(m.mCar->GetDriverClass(), 5);
            delete m.mCar;
        }
    }
    gNISRuntimeHooks.mSceneCarRide = nullptr;
    TheAnimDirectory = nullptr;
    pack.Unload(); // while the database stands, so that no record of the vault outlives the test
    AttribTest::DestroyDatabase();
}
} // namespace

namespace {

// The car reset asks the replay through its hook: a car is never put back
// while a recording plays.
TEST(CarReplay, TheCarResetHearsWhetherARecordingPlays) {
    TheAnimCarReplay.StartPlayback();
    EXPECT_TRUE(Sim::CallOr(false, Sim::gResetCalls.mIsCarReplayActive));
    TheAnimCarReplay.StopPlayback();
    EXPECT_FALSE(Sim::CallOr(false, Sim::gResetCalls.mIsCarReplayActive));
}

} // namespace

// A scene owns the command lists it holds: destroying it frees them all (the
// leak checker sees any that stays).
TEST(AnimSceneCommands, DestroyingASceneDestroysItsCommandLists) {
    auto* scene = new CAnimScene();
    scene->mCmdManager = new CAnimCmdManager();
    scene->mCmdManager->mTree.mCommands.Resize(4);
    scene->mCmdManager->mReadyBuffer.mReady.Resize(4);
    scene->mCmdManager->mReadyBuffer.mWaiting.Resize(4);
    scene->mCmdManager->mGlobalMatrices.mMatrices.Resize(16 * 4);
    scene->mCmdManager->mSqts.mSqts.Resize(12 * 4);
    scene->mCmdManager->mScratch.Resize(256);
    EXPECT_EQ(scene->mCmdManager->mSqts.mSqts.Count(), 48);
    delete scene;
    CAnimScene empty; // none held: nothing to free
}

namespace {

// Every request for the driver scene ends with exactly one completion.
TEST_F(Cinematics, TheDriverSceneAnswersEveryRequestOnce) {
    StartSim();
    int completions = 0;
    struct Listener {
        int* mCount;
        void On(const MDriverNISComplete&) { ++*mCount; }
    } listener{&completions};
    Verude::HHANDLER h = Verude::Handler::Create<MDriverNISComplete>(&listener, &Listener::On, Verude::kPortGameplay, 0);

    CAnimDriverManager::Enable();
    CAnimDriverManager::Service(Sim::kTickStep);
    EXPECT_EQ(CAnimDriverManager::mAnimDriverDataStatus, CAnimDriverManager::kNoData) << "no load step asks for data";
    for (const char* name : {"DriverWave", "", "Intro03SD"}) {
        CAnimDriverManager::TriggerAnim(name, 2, 0);
        Frame(Sim::kTickStep);
        EXPECT_FALSE(CAnimDriverManager::mEnableCameraCut) << name;
    }
    EXPECT_EQ(completions, 3);
    CAnimDriverManager::EndCameraCut(); // also without a trigger before it
    Frame(Sim::kTickStep);
    EXPECT_EQ(completions, 4);

    CAnimDriverManager::mAnimDriverDataStatus = CAnimDriverManager::kMade;
    CAnimDriverManager::Disable();
    EXPECT_EQ(CAnimDriverManager::mAnimDriverDataStatus, CAnimDriverManager::kNoData);
    EXPECT_FALSE(CAnimDriverManager::mEnable);
    EXPECT_EQ(CAnimDriverManager::mDriverCount, 0);
    EXPECT_EQ(CAnimDriverManager::GetInGameScene(), nullptr);
    Verude::Handler::Destroy(h);
}

} // namespace
