// The sound-object model: the choice of class, runtime ids, controllers
// shared and sorted, the clocks, the mixer reads and the car's rear point.
#include <gtest/gtest.h>

#include "audio/system/audio_test_support.h"
#include "audio/system/sound_classes.h"
#include "data/dal_manager.h"
#include "sim/attrib/attrib.h"
#include "sim/iface/camera.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using kltest::AudioSystemFixture;

// SndCamera's listener state is static and the tests below write its members directly, so it is
// reset on both sides of each test. A test may therefore leave cameras, positions and hooks as
// they are.
class SoundObjects : public AudioSystemFixture {
protected:
    void SetUp() override {
        AudioSystemFixture::SetUp();
        StartAudio();
        SndCamera::Reset();
    }
    void TearDown() override {
        SndCamera::Reset();
        AudioSystemFixture::TearDown();
    }
};

// A concrete manager owned by the test itself, apart from the ones in UqXSound::m_pStateMgr. Its
// kind is whatever Initialize is given, so one type can stand for players, AI cars or the main
// state.
struct Manager : CSTATEMGR_Base {
    const char* GetName() const override { return "test"; }
};

TEST_F(SoundObjects, EachManagerKindGetsTheMostDerivedRegisteredClass) {
    const struct {
        int mKind, mIndex;
        bool mController;
        const char* mName; // null: nothing answers
    } cases[] = {
        {2, 1, false, "CARSFX_SingleQuentaEng"},
        {3, 0, false, "CARSFX_AEMSEngine"}, // the car class serves AI cars
        {3, 0, true, "SFXCTL_Physics"},     // the AI physics class is not registered
        {3, 6, true, "SFXCTL_3DRearPos"},
        {0, 4, false, "SFXObj_NISStream"},
        {0, 2, false, nullptr}, // the movies class is not registered
        {0, 19, false, "SFXOBJ_WindTunnel"},
        {1, 0, false, "SFXObj_Music"},
        {2, 7, true, nullptr}, // the front point is not registered
        {5, 1, false, nullptr},
        {6, 1, true, "SFXCTL_3DScrapePos"},
        {7, 0, false, "SFXObj_Woosh"},
        {6, 0, false, "SFXObj_Collision"},
        {0, 0, false, "SFXObj_Speech"},
        {5, 0, true, "SFXCTL_3DFountainPos"},
    };
    for (const auto& c : cases) {
        // The choice is made from type descriptors alone: no object is created for these rows, so
        // nothing has to be freed.
        const SndBase::TypeInfo* info = CSTATEMGR_Base::ChooseSFX(c.mKind, c.mIndex, c.mController);
        if (!c.mName) {
            EXPECT_EQ(info, nullptr) << c.mKind << "/" << c.mIndex;
            continue;
        }
        ASSERT_NE(info, nullptr) << c.mName;
        EXPECT_STREQ(info->mName, c.mName);
    }
    // Exact counts of the three class lists after startup. Registering or dropping a class changes
    // one of them, and the number here has to change with it.
    EXPECT_EQ(CSTATEMGR_Base::GetClassCount(0), 25);
    EXPECT_EQ(CSTATEMGR_Base::GetClassCount(1), 26);
    EXPECT_EQ(CSTATEMGR_Base::GetClassCount(2), 7);

    // Made by an AI manager, the car class carries the AI kind in its id.
    Manager ai;
    ai.Initialize(3);
    // The second argument is the class index. The first one ends up in the runtime id checked
    // below.
    SndBase* engine = ai.CreateSFX(2, 0);
    ASSERT_NE(engine, nullptr);
    EXPECT_STREQ(engine->GetTypeName(), "CARSFX_AEMSEngine");
    EXPECT_EQ(engine->GetRuntimeKind(), 3);
    // 0x00031000 is 3 << 16 for the manager's kind plus 2 << 11 for the first argument of
    // CreateSFX. Class index 0 adds nothing; a nonzero index would sit from bit 4 up.
    EXPECT_EQ(engine->GetRuntimeID(), 0x00031000u);
    EXPECT_TRUE(bIsInMemoryPool(AudioMemoryPool, engine));
    // The object was made outside any state, so the test has to delete it.
    delete engine;
}

// Test classes of their own registration: a child replaces its parent, a class
// of the exact kind replaces a car class for the AI kind, an unrelated class
// of the same kind and index leaves the choice alone.
SndBase* NoCreate(unsigned) { return nullptr; }
// The id packs the kind from bit 16 and the index from bit 4: 2 << 16 plus 0x50 << 4 gives
// 0x00020500. The third member is the parent descriptor, which is what ancestry is judged by.
const SndBase::TypeInfo kCarA{0x00020500, "CarA", &SFX_Base::s_TypeInfo, &NoCreate};
const SndBase::TypeInfo kCarB{0x00020500, "CarB", &kCarA, &NoCreate};
const SndBase::TypeInfo kStray{0x00020500, "Stray", &SFX_Base::s_TypeInfo, &NoCreate};
// Same kind 3 and index 0x50 as kAIChild, with an extra bit set above the kind. That bit must not
// stop the match.
const SndBase::TypeInfo kAIOnly{0x01030500, "AIOnly", &SFX_Base::s_TypeInfo, &NoCreate};
// Of the exact AI kind, yet a child of kCarB and not of kAIOnly. Registered after kAIOnly, it must
// not displace it.
const SndBase::TypeInfo kAIChild{0x00030500, "AIChild", &kCarB, &NoCreate};

TEST_F(SoundObjects, TheChoiceFollowsKindThenAncestry) {
    // Empties the startup registrations so that just the five descriptors below compete.
    CSTATEMGR_Base::ClearClassLists();
    // The order of this list matters. For kind 2, CarA is met first, CarB replaces it as its
    // child, and Stray, no child of CarB, changes nothing. For kind 3, AIOnly replaces the car
    // class already picked because its kind is exact.
    for (const SndBase::TypeInfo* t : {&kCarA, &kCarB, &kStray, &kAIOnly, &kAIChild}) CSTATEMGR_Base::RegisterSFX(t);
    EXPECT_STREQ(CSTATEMGR_Base::ChooseSFX(2, 0x50, false)->mName, "CarB");
    EXPECT_STREQ(CSTATEMGR_Base::ChooseSFX(3, 0x50, false)->mName, "AIOnly") << "the selector bits take no part";
    // Kind 4 has no class of its own and falls back to a car class, but here the child does not
    // replace its parent: CarA stays although CarB descends from it.
    EXPECT_STREQ(CSTATEMGR_Base::ChooseSFX(4, 0x50, false)->mName, "CarA") << "the first car class";
    EXPECT_EQ(CSTATEMGR_Base::ChooseSFX(5, 0x50, false), nullptr);
    Manager m;
    m.Initialize(2);
    EXPECT_EQ(m.CreateSFX(0, 0x50), nullptr) << "a create function that fails gives nothing";
}

// Objects that ask for controllers, and controllers that ask for others.
std::vector<std::string> gLog;

// Plays the asking side of the controller handshake. GetController hands out the wanted indexes
// one by one, AttachController records what came back, and UpdateParams logs type and index so
// that the order of updates can be compared as text.
template <class Base>
struct Logging : Base {
    std::vector<int> mAsks;
    std::vector<SFXCTL*> mGot;
    // i counts requests, not controller indexes. -1 past the end of mAsks says there is nothing
    // more to ask for.
    int GetController(int i) override { return i < int(mAsks.size()) ? mAsks[size_t(i)] : -1; }
    void AttachController(SFXCTL* c) override { mGot.push_back(c); }
    void UpdateParams(float) override {
        // The this-> is required: Base is a template parameter, so names inherited from it are not
        // found without it.
        gLog.push_back(std::string(this->GetTypeName()) + ":" + std::to_string(this->GetIndex()));
    }
};
using LoggingObject = Logging<SFX_Base>;

// Numbers above 30 make controllers, the rest plain objects, so one template covers both. The
// number only names the type: the real index comes from the descriptor, where 33 has index 3. The
// parentheses around Index > 30 keep the > from closing the argument list.
template <int Index>
struct TestObject : Logging<std::conditional_t<(Index > 30), SFXCTL, SFX_Base>> {
    using Logging<std::conditional_t<(Index > 30), SFXCTL, SFX_Base>>::mAsks;
    // Defined by the explicit specializations below and nowhere in general form, so each new Index
    // that is used needs a definition of its own.
    static const SndBase::TypeInfo s_TypeInfo;
    const SndBase::TypeInfo* GetTypeInfo() const override { return &s_TypeInfo; }
    // Runs before any request is made, so the list is ready when GetController is first called.
    // Controllers 31 and 35 ask for nothing.
    TestObject() {
        if (Index == 1) mAsks = {3, 9};      // 9 has no class
        if (Index == 2) mAsks = {3, 5};
        if (Index == 33) mAsks = {1};        // a controller asking for another
    }
};
// The create function named in the descriptors. It allocates through AudioMemBase with the full
// size of the derived type, then constructs in place.
template <int Index>
SndBase* MakeTest(unsigned top) {
    void* p = AudioMemBase::operator new(sizeof(TestObject<Index>), "TestObject", top != 0);
    // A failed allocation gives null and no constructor runs. The global ::new is used so that an
    // operator new inherited by the class is not looked up for the placement form.
    return p ? ::new (p) TestObject<Index> : nullptr;
}
template <>
const SndBase::TypeInfo TestObject<1>::s_TypeInfo{0x00060010, "Obj", &SFX_Base::s_TypeInfo, &MakeTest<1>};
template <>
const SndBase::TypeInfo TestObject<2>::s_TypeInfo{0x00060020, "Obj", &SFX_Base::s_TypeInfo, &MakeTest<2>};
template <>
const SndBase::TypeInfo TestObject<33>::s_TypeInfo{0x00060030, "Ctl", &SFXCTL::s_TypeInfo, &MakeTest<33>};
template <>
const SndBase::TypeInfo TestObject<35>::s_TypeInfo{0x00060050, "Ctl", &SFXCTL::s_TypeInfo, &MakeTest<35>};
// The same id as TestObject<1>. The two do not clash because objects and controllers are
// registered through separate calls and looked up apart.
template <>
const SndBase::TypeInfo TestObject<31>::s_TypeInfo{0x00060010, "Ctl", &SFXCTL::s_TypeInfo, &MakeTest<31>};

TEST_F(SoundObjects, ObjectsShareAControllerIndexAndControllersRunInAscendingIndex) {
    CSTATEMGR_Base::ClearClassLists();
    CSTATEMGR_Base::RegisterSFX(&TestObject<1>::s_TypeInfo);
    CSTATEMGR_Base::RegisterSFX(&TestObject<2>::s_TypeInfo);
    // Controllers are registered as 5, 3, 1, and the objects ask for 3 first, so the ascending
    // order expected below can come neither from registration nor from the order of requests.
    CSTATEMGR_Base::RegisterSFXCTL(&TestObject<35>::s_TypeInfo);
    CSTATEMGR_Base::RegisterSFXCTL(&TestObject<33>::s_TypeInfo);
    CSTATEMGR_Base::RegisterSFXCTL(&TestObject<31>::s_TypeInfo);
    CSTATEMGR_Base::RegisterSTATE(&CSTATE_Collision::s_StateInfo);
    Manager m;
    m.Initialize(6);
    CSTATE_Base* s = m.CreateState(0);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->GetStateName(), "CSTATE_Collision");
    // Each bit of the mask asks for the object of that index: 0x7 means 0, 1 and 2. Two objects
    // result because index 0 is not registered.
    s->Setup(0x7); // bit 0 names no class
    ASSERT_EQ(s->GetObjectCount(), 2);
    // The cast holds because TestObject<1> and TestObject<2> both derive from Logging<SFX_Base>.
    auto* a = static_cast<LoggingObject*>(s->GetSFXObject(1));
    auto* b = static_cast<LoggingObject*>(s->GetSFXObject(2));
    ASSERT_TRUE(a && b);
    SFXCTL* three = s->GetSFXCTLObject(3);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(a->mGot, std::vector<SFXCTL*>{three}) << "index 9 has no class: the asker gets none";
    EXPECT_EQ(b->mGot, (std::vector<SFXCTL*>{three, s->GetSFXCTLObject(5)}));
    ASSERT_NE(s->GetSFXCTLObject(1), nullptr) << "asked for by a controller made during the walk";
    // Indexes 1, 3 and 5. Index 3 was asked for twice and counts once; index 9 adds nothing.
    EXPECT_EQ(s->GetControllerCount(), 3);
    EXPECT_EQ(s->NewSFXCtrl(3), three) << "a repeated request returns the existing one";
    std::vector<int> order;
    for (SndBase* c = s->GetControllerList(); c; c = c->mNext) order.push_back(c->GetIndex());
    EXPECT_EQ(order, (std::vector<int>{1, 3, 5}));

    gLog.clear();
    s->UpdateParams(0.02f);
    EXPECT_TRUE(gLog.empty()) << "nothing runs while detached";
    // A null car is accepted: being attached is what lets updates run, and the logging classes
    // never look at the car.
    s->Attach(nullptr);
    s->UpdateParams(0.02f);
    // Controllers run before objects, so an object's update can rely on controller values of the
    // same frame.
    EXPECT_EQ(gLog, (std::vector<std::string>{"Ctl:1", "Ctl:3", "Ctl:5", "Obj:1", "Obj:2"}));
    EXPECT_EQ(three->GetRuntimeID(), 0x00060030u);
    // The manager drops its states here, so s and the objects and controllers reached through it
    // must not be used afterwards.
    m.ExitWorld();
    EXPECT_EQ(m.GetStateCount(), 0);
}

TEST_F(SoundObjects, CreatingAnObjectRestartsTheRunningTime) {
    // The clocks are static members shared by all sounds. They start nonzero so that the zeros
    // below can only come from the creation.
    SndBase::m_fRunningTime = 12.5f;
    SndBase::m_fDeltaTime = 0.02f;
    Manager m;
    m.Initialize(2);
    SndBase* o = m.CreateSFX(0, 1);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(SndBase::m_fRunningTime, 0.0f);
    EXPECT_EQ(SndBase::m_fDeltaTime, 0.0f);
    delete o;
}

TEST_F(SoundObjects, MixerOutputsReadByKindAndTheAzimuthOnlyWhileItsOptionIsOn) {
    // Declared before the link and its buffers, so it is destroyed after them. That is why the
    // link has to be taken off again at the end of the test.
    SFXObj_NISStream o;
    EXPECT_EQ(o.GetDMixOutput(0, 0), 0) << "no link";
    // Each word holds two 16-bit slots, the even one in the low half: slots 2 and 3 are the halves
    // of outputs[1].
    u32 outputs[16] = {};
    int inputs[16] = {5, 6};
    Velmoro::DMixIO io(0x40000040);
    io.SetDMixInputPtr(inputs);
    io.SetDMixOutputPtr(outputs);
    o.SetDMixIOPtr(&io);
    outputs[1] = 0x0000FFFFu | (1200u << 16); // slot 2: all bits; slot 3: an octave up
    // Slot 2 holds 0xFFFF: kinds 0, 2 and 4 keep the low 15 bits, 0x7FFF, while kind 3, the
    // azimuth, gives all 16 bits or, with its option off, 0. Slot 3 holds 1200, an octave, which
    // kind 1 turns into 8192, twice a unity of 4096. Slot 40 would be word 20, past the 16 words,
    // and reads 0.
    const struct {
        int mSlot, mKind, mOption, mValue;
    } cases[] = {
        {2, 0, 0, 0x7FFF}, {2, 2, 0, 0x7FFF}, {2, 4, 0, 0x7FFF}, {3, 1, 0, 8192},
        {2, 3, 0, 0},      {2, 3, 1, 0xFFFF}, {2, 5, 1, 0},      {40, 0, 0, 0},
    };
    for (const auto& c : cases) {
        gTheDALManager.ServeInt(SndBase::kOptionAzimuthOutputs, c.mOption);
        EXPECT_EQ(o.GetDMixOutput(c.mSlot, c.mKind), c.mValue) << c.mSlot << " kind " << c.mKind << " option " << c.mOption;
    }
    // The option manager is global, so the served value is withdrawn before it can reach another
    // test.
    gTheDALManager.Unserve(SndBase::kOptionAzimuthOutputs);
    EXPECT_EQ(o.GetDMIX_InputValue(1), 6);
    // Word 15 is the mixer's on switch: InitSFX sets it to 1 and TurnOffMixer clears it.
    o.InitSFX();
    EXPECT_EQ(outputs[15], 1u);
    o.TurnOffMixer();
    EXPECT_EQ(outputs[15], 0u);
    o.SetDMixIOPtr(nullptr); // the object's end stops its stream through the link, which goes first
}

TEST_F(SoundObjects, TheRearPointSlidesBehindACarWhoseCameraIsWithinAMetre) {
    Manager players, ai;
    players.Initialize(2);
    ai.Initialize(3);
    UqX_CarState car;
    car.mMatrix.v0 = {1.0f, 0.0f, 0.0f, 0.0f}; // facing +x
    car.mMatrix.v1 = {0.0f, 1.0f, 0.0f, 0.0f};
    car.mMatrix.v2 = {0.0f, 0.0f, 1.0f, 0.0f};
    car.mMatrix.v3 = {100.0f, 50.0f, 2.0f, 1.0f};
    // With POV 2, the point lies 1 m minus the camera distance behind the car: 0.25 m away gives
    // 0.75, and 5 m gives 0, not a negative value. At exactly 1 m, POV 3 gives 0 as well. POVs 0
    // and 1 use 2 m at both distances, and the AI car 4 m.
    const struct {
        CSTATEMGR_Base* mManager;
        int mPOV;
        float mCameraAway, mBehind;
    } cases[] = {
        {&players, 2, 0.25f, 0.75f}, {&players, 2, 5.0f, 0.0f}, {&players, 3, 1.0f, 0.0f},
        {&players, 0, 0.25f, 2.0f},  {&players, 1, 5.0f, 2.0f}, {&ai, 2, 0.25f, 4.0f},
    };
    for (const auto& c : cases) {
        CSTATE_Base* s = c.mManager->CreateState(0);
        ASSERT_NE(s, nullptr);
        s->Setup(0);
        // Controllers normally exist because an object asks for them. Setup(0) makes no objects,
        // so bit 6 of the mask creates controller 6, the rear point, directly.
        s->ForceCreateSFXCtrls(0x40);
        auto* rear = static_cast<SFXCTL_3DRearPos*>(s->GetSFXCTLObject(6));
        ASSERT_NE(rear, nullptr);
        static_cast<UqXCar*>(s)->SetPOVType(c.mPOV);
        // The camera is moved along y while the car faces x, so its distance is exactly
        // mCameraAway and cannot be confused with the shift being measured.
        SndCamera::m_CurCamPos[0] = {100.0f, 50.0f - c.mCameraAway, 2.0f}; // to the side
        // Both listeners get the same place, so the result does not depend on which player the
        // state belongs to.
        SndCamera::m_CurCamPos[1] = SndCamera::m_CurCamPos[0];
        s->Attach(&car);
        s->UpdateParams(0.02f);
        // The car faces +x, so behind it means a smaller x: 0.75 m behind gives 99.25.
        EXPECT_FLOAT_EQ(rear->GetPoint().x, 100.0f - c.mBehind) << c.mPOV << " at " << c.mCameraAway;
        EXPECT_FLOAT_EQ(rear->GetPoint().y, 50.0f);
        s->Detach();
    }
    players.ExitWorld();
    ai.ExitWorld();
}

TEST_F(SoundObjects, TheMainStateControllersWriteTheVolumesPauseAndSoundGroupsIntoTheMix) {
    Manager main;
    main.Initialize(0);
    CSTATE_Base* s = main.CreateState(0);
    ASSERT_NE(s, nullptr);
    s->Setup(0);
    s->ForceCreateSFXCtrls(0x3);
    auto* vol = s->GetSFXCTLObject(0);
    auto* groups = s->GetSFXCTLObject(1);
    ASSERT_NE(vol, nullptr);
    ASSERT_NE(groups, nullptr);
    EXPECT_STREQ(vol->GetTypeName(), "SFXCTL_MasterVol");
    EXPECT_STREQ(groups->GetTypeName(), "SFXCTL_GameState");
    int volIn[16], groupIn[16];
    // A fill that none of the expected values match: a zero read back proves the input was
    // written, and the untouched input 15 still shows 0x55555555.
    std::memset(volIn, 0x55, sizeof volIn);
    std::memset(groupIn, 0x55, sizeof groupIn);
    Velmoro::DMixIO volIO(0x60000000), groupIO(0x60000010);
    volIO.SetDMixInputPtr(volIn);
    groupIO.SetDMixInputPtr(groupIn);
    vol->SetDMixIOPtr(&volIO);
    groups->SetDMixIOPtr(&groupIO);
    s->Attach(nullptr);
    // No options interface answers: every volume is full, so nothing is attenuated.
    s->UpdateParams(0.02f);
    for (int i = 0; i <= 5; ++i) EXPECT_EQ(volIn[i], 0) << i;
    EXPECT_EQ(volIn[6], 0) << "not paused";
    EXPECT_EQ(volIn[11], 32767);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(groupIn[i], 0) << i;
    EXPECT_EQ(groupIn[15], 0x55555555) << "input 15 is not a group";
    // The home menu pauses and silences its groups: input 6 and the groups' bits follow.
    SetSoundControlState(true, 17, "test");
    ASSERT_TRUE(g_UqXIsPaused());
    s->UpdateParams(0.02f);
    EXPECT_EQ(volIn[6], 32767);
    // Bit i of the state mask drives input i to full scale, 32767, and a clear bit returns it to
    // 0.
    for (int i = 0; i < 15; ++i) EXPECT_EQ(groupIn[i], (g_ActiveSFXStates >> i) & 1u ? 32767 : 0) << i;
    // Guards the loop above: with all 15 group bits clear it would pass without showing that any
    // group is silenced.
    EXPECT_NE(g_ActiveSFXStates & 0x7FFFu, 0u);
    // Released under the same control and name as it was set. The pause is global and would
    // otherwise outlast this test.
    SetSoundControlState(false, 17, "test");
    s->UpdateParams(0.02f);
    EXPECT_EQ(volIn[6], 0);
    s->Detach();
    main.ExitWorld();
}

// ---- Listeners and positional controllers ------------------------------------------------------

Camera sListenerCamera;
// Player 0's camera is view 1. Null for the other views leaves player 1 without a camera.
Camera* ViewOneOnly(int view) { return view == 1 ? &sListenerCamera : nullptr; }
// Kept outside the test because the hook is a plain function pointer and cannot capture. -1 stands
// for no cinematic.
int sCinematic = -1;
int CinematicType() { return sCinematic; }

TEST_F(SoundObjects, ListenersFollowThePlayersCarsCamerasAndTheDirectorsActions) {
    // The running system's own players manager, not a local one: UpdateCameras takes no arguments
    // and has to find the attached car by itself.
    CSTATEMGR_Base* players = UqXSound::m_pStateMgr[2];
    ASSERT_NE(players, nullptr);
    players->EnterWorld(eSND_GAMEMODE_INGAME);
    ASSERT_GE(players->GetStateCount(), 1);
    SndCamera::sViewCamera = &ViewOneOnly;
    SndCamera::sCinematicType = &CinematicType;
    sCinematic = -1;
    UqX_CarState car;
    car.mMatrix.v3 = bVector4(10.0f, 20.0f, 1.0f, 1.0f);
    auto* state = static_cast<UqXCar*>(players->GetStateObj(0));
    state->Attach(&car);
    // A marker value for the second player, which must survive the update because there is just
    // one player.
    SndCamera::m_CurCamPos[1] = bVector3(7.0f, 7.0f, 7.0f);
    SndCamera::UpdateCameras();
    EXPECT_EQ(SndCamera::NumPlayers, 1);
    EXPECT_EQ(SndCamera::m_PLayerCars[0], state);
    EXPECT_FLOAT_EQ(SndCamera::m_CurCamPos[1].x, 7.0f) << "player 1's values are kept";
    EXPECT_FLOAT_EQ(SndCamera::m_CurCamPos[0].z, sListenerCamera.GetPosition().z);
    EXPECT_FLOAT_EQ(SndCamera::m_v3WorldCarPos[0].y, 20.0f);
    EXPECT_FLOAT_EQ(SndCamera::m_CenteredCarPos[0].x, 10.0f - sListenerCamera.GetPosition().x);
    EXPECT_EQ(SndCamera::m_WorldCarVel[0], 0.0f) << "a car standing still";
    EXPECT_EQ(SndCamera::GetCam(0), &sListenerCamera);
    EXPECT_EQ(SndCamera::GetCam(1), &sListenerCamera) << "one player: player 0's camera";
    EXPECT_EQ(SndCamera::GetCam(2), nullptr) << "a player outside 0..1";
    EXPECT_EQ(SndCamera::GetCam(-1), nullptr);

    const u32 track = Attrib::StringHash32("CDActionTrackCar"), drive = Attrib::StringHash32("CDActionDrive"),
              ice = Attrib::StringHash32("CDActionIce");
    const int second = SndCamera::m_CurCamState[1];
    SetNewSndCamAction(track, 0);
    SetNewSndCamAction(track, 3);
    SndCamera::UpdateCameras();
    EXPECT_EQ(SndCamera::m_CurCamState[0], 0) << "views 0 and 3 are no player's";
    EXPECT_EQ(SndCamera::m_CurCamState[1], second) << "nor the second player's";
    // The state depends on action, cinematic and POV together. Ice gives 4, but 6 during cinematic
    // 13; drive gives 1, but 0 with POV 5; track gives 3 either way. Neighbouring rows must name
    // different actions, because an action announced again is not classified anew.
    const struct {
        u32 mAction;
        int mCinematic, mPOV, mState;
    } cases[] = {
        {track, 13, 0, 3}, // tracking wins over a type-13 cinematic
        {ice, 13, 0, 6},   {drive, 13, 1, 2}, {ice, -1, 0, 4}, {drive, -1, 0, 1}, {track, -1, 0, 3}, {drive, -1, 5, 0},
    };
    for (const auto& c : cases) {
        sCinematic = c.mCinematic;
        state->SetPOVType(c.mPOV);
        // Read before the update, which moves the current state into the previous one and then
        // stores the new state.
        const int before = SndCamera::m_CurCamState[0];
        SetNewSndCamAction(c.mAction, 1);
        SndCamera::UpdateCameras();
        EXPECT_EQ(SndCamera::m_CurCamState[0], c.mState) << c.mAction << " cinematic " << c.mCinematic;
        EXPECT_EQ(SndCamera::m_PrevCamState[0], before);
        // Announced again: classified once, so the state holds and the previous catches up.
        SetNewSndCamAction(c.mAction, 1);
        // Changing the cinematic now would show a second classification: the row for ice without a
        // cinematic would turn from 4 into 6.
        sCinematic = 13;
        SndCamera::UpdateCameras();
        EXPECT_EQ(SndCamera::m_CurCamState[0], c.mState);
        EXPECT_EQ(SndCamera::m_PrevCamState[0], c.mState);
    }
    state->Detach();
    SndCamera::UpdateCameras();
    EXPECT_EQ(SndCamera::NumPlayers, 0);
    players->ExitWorld();
}

TEST_F(SoundObjects, PositionalInputsAroundTheListener) {
    SFXCTL_3DObjPos c;
    int in[16] = {};
    // Markers that show the update overwrites the inputs even when no position is assigned: the
    // distances become -1 and the azimuths 0.
    in[0] = in[1] = in[2] = in[3] = 77;
    in[15] = int(0xC0000001u);
    Velmoro::DMix3DIO io(0x60020080);
    io.SetDMixInputPtr(in);
    c.SetDMixIOPtr(&io);
    c.UpdateParams(0.02f);
    EXPECT_EQ(in[0], -1);
    EXPECT_EQ(in[1], -1);
    EXPECT_EQ(in[2], 0);
    EXPECT_EQ(in[3], 0);
    EXPECT_EQ(u32(in[15]), 0xC0000000u) << "bit 0 cleared, bits 30 and 31 kept";

    // A listener at the origin facing +y, camera on the car.
    SndCamera::m_pCams[0] = &sListenerCamera;
    SndCamera::m_WorldCarPos[0] = SndCamera::m_WorldCamPos[0] = bVector2(0.0f, 0.0f);
    SndCamera::m_NormCarDir[0] = SndCamera::m_AvergeCamDir[0] = bVector2(0.0f, 1.0f);
    // The azimuth runs clockwise from the facing direction with 65536 to the full turn: right is
    // 16384, behind 32768. Left comes out as 49151, one short of three quarters, and is compared
    // exactly.
    const struct {
        float mX, mY;
        int mAzimuth;
    } sides[] = {{0.0f, 10.0f, 0}, {0.0f, -10.0f, 32768}, {10.0f, 0.0f, 16384}, {-10.0f, 0.0f, 49151}};
    bVector3 at;
    // The controller keeps the pointer, so writing to the vector is enough to move the source. The
    // vector has to live as long as updates are made.
    c.AssignPositionVector(&at);
    for (const auto& s : sides) {
        // With the height counted, the distance would be about 51 m and not 10, so the 1000 below,
        // in hundredths of a metre, shows that z is ignored.
        at = bVector3(s.mX, s.mY, 50.0f);
        c.UpdateParams(0.02f);
        EXPECT_EQ(in[2], s.mAzimuth) << s.mX << "," << s.mY;
        EXPECT_EQ(in[3], s.mAzimuth);
        EXPECT_EQ(in[0], 1000) << "horizontal: the height is not heard";
        EXPECT_EQ(in[1], 1000);
        EXPECT_EQ(in[15] & 1, 1);
        EXPECT_EQ(in[5], 0) << "no direction";
    }

    // Passing the car: closing (negative) then receding flips input 13 and sets bit 31 that frame.
    in[15] = 1;
    // 10 m/s becomes 1000 in input 13, negative while the distance shrinks. The source moves at
    // least 1 m per 0.02 s frame, which would be 50 m/s or more, so the size comes from this
    // vector and only the sign from the positions.
    bVector3 velocity(10.0f, 0.0f, 0.0f);
    c.AssignVelocityVector(&velocity);
    SndCamera::m_v3WorldCarPos[0] = SndCamera::m_CurCamPos[0] = bVector3(0.0f, 0.0f, 0.0f);
    SndCamera::m_v3WorldCarVel[0] = SndCamera::m_v3WorldCamVel[0] = bVector3(0.0f, 0.0f, 0.0f);
    // Two frames to come closing from afar (the first one recedes from nothing), then watch.
    for (float x : {-5.0f, -4.0f}) {
        at = bVector3(x, 1.0f, 0.0f);
        c.UpdateParams(0.02f);
    }
    ASSERT_EQ(in[13], -1000);
    // Drops any flip bits left by the two lead-in frames, so that the first bit 31 seen below
    // belongs to the pass.
    in[15] = 1;
    const float xs[] = {-3.0f, -2.0f, -1.0f, 2.0f, 3.0f};
    int flips = 0;
    for (float x : xs) {
        at = bVector3(x, 1.0f, 0.0f);
        const int before = in[13];
        c.UpdateParams(0.02f);
        // Nothing here clears bit 31 between frames, so the flips guard limits the checks to the
        // frame that first shows it. From x = -1 to 2 the distance grows from about 1.4 to 2.2 m,
        // which is where the sign turns.
        if ((u32(in[15]) & 0x80000000u) && flips == 0) {
            ++flips;
            EXPECT_GT(in[13], 0);
            EXPECT_LT(before, 0);
            EXPECT_EQ(x, 2.0f) << "the flip's frame";
        }
    }
    EXPECT_EQ(flips, 1);
    EXPECT_EQ(u32(in[15]) & 0x40000000u, 0x40000000u) << "the camera, on the car, flips alike";
    EXPECT_EQ(in[13], 1000);
    // Paused: the Doppler values stand.
    SetSoundControlState(true, 17, "test");
    // A value the step would never produce from this velocity. It must still be there after a
    // paused update, although the source has moved.
    in[13] = 5;
    at = bVector3(-5.0f, 1.0f, 0.0f);
    c.UpdateParams(0.02f);
    EXPECT_EQ(in[13], 5);
    SetSoundControlState(false, 17, "test");
}

// A source dropping straight down past a car whose camera hangs 30 m above
// it: the ground distances never change, yet the Doppler step hears it
// closing on the car and leaving the camera, since it measures in 3-D.
TEST_F(SoundObjects, TheDopplerStepHearsHeightThatTheDistanceInputsLeaveOut) {
    SFXCTL_3DObjPos c;
    int in[16] = {};
    Velmoro::DMix3DIO io(0x60020080);
    io.SetDMixInputPtr(in);
    c.SetDMixIOPtr(&io);
    SndCamera::m_pCams[0] = &sListenerCamera;
    SndCamera::m_WorldCarPos[0] = SndCamera::m_WorldCamPos[0] = bVector2(0.0f, 0.0f);
    SndCamera::m_NormCarDir[0] = SndCamera::m_AvergeCamDir[0] = bVector2(0.0f, 1.0f);
    SndCamera::m_v3WorldCarPos[0] = bVector3(0.0f, 0.0f, 0.0f);
    SndCamera::m_CurCamPos[0] = bVector3(0.0f, 0.0f, 30.0f);
    SndCamera::m_v3WorldCarVel[0] = SndCamera::m_v3WorldCamVel[0] = bVector3(0.0f, 0.0f, 0.0f);
    bVector3 at, velocity(0.0f, 0.0f, -10.0f);
    c.AssignPositionVector(&at);
    c.AssignVelocityVector(&velocity);
    // Distances to car and camera run 20 and 10, 10 and 20, 5 and 25, then 5 and 35. In the last
    // frame the car distance is unchanged, 5 m on either side, and the speed is still expected
    // positive: an equal distance does not count as closing.
    const struct {
        float mZ;
        int mCarSpeed, mCamSpeed;
        bool mCarFlip;
    } frames[] = {
        {20.0f, 1000, 1000, false},  // from nothing: both recede
        {10.0f, -1000, 1000, true},  // closing on the car 10 m below, leaving the camera
        {5.0f, -1000, 1000, false},
        {-5.0f, 1000, 1000, true},   // through the car's height and away
    };
    for (const auto& f : frames) {
        at = bVector3(0.0f, 0.0f, f.mZ);
        // Clears the flip bits before each update, so that mCarFlip speaks for that one frame.
        in[15] = 1;
        c.UpdateParams(0.02f);
        EXPECT_EQ(in[0], 0) << "z " << f.mZ << ": the ground distance to the car";
        EXPECT_EQ(in[1], 0) << "z " << f.mZ << ": the ground distance to the camera";
        EXPECT_EQ(in[13], f.mCarSpeed) << "z " << f.mZ;
        EXPECT_EQ(in[14], f.mCamSpeed) << "z " << f.mZ;
        EXPECT_EQ((u32(in[15]) & 0x80000000u) != 0, f.mCarFlip) << "z " << f.mZ;
        EXPECT_EQ(u32(in[15]) & 0x40000000u, 0u) << "z " << f.mZ << ": the camera never turns";
    }
}

TEST_F(SoundObjects, InSplitScreenTheNearerPlayerHearsAndATieGoesToTheSecond) {
    // The option is served just for the load. GetSplitScreen still answers 1 after it is
    // withdrawn, so the value is read then and kept.
    gTheDALManager.ServeInt(3035, 1);
    LoadAemsInGame(nullptr, nullptr);
    gTheDALManager.Unserve(3035);
    ASSERT_NE(g_pUqXSound, nullptr);
    ASSERT_EQ(g_pUqXSound->GetSplitScreen(), 1);
    SFXCTL_3DObjPos c;
    int in[16] = {};
    Velmoro::DMixIO io(0x60020080);
    io.SetDMixInputPtr(in);
    c.SetDMixIOPtr(&io);
    SndCamera::m_pCams[0] = SndCamera::m_pCams[1] = &sListenerCamera;
    SndCamera::m_WorldCarPos[0] = bVector2(-10.0f, 0.0f);
    SndCamera::m_WorldCarPos[1] = bVector2(10.0f, 0.0f);
    // The players stand at x = -10 and 10. At -1 the distances are 9 and 11, so player 0 hears; at
    // 0 both are 10 and the second player wins. GetClosestPlayerCar, tested below, settles a tie
    // the other way.
    const struct {
        float mX;
        int mListener;
    } cases[] = {{-1.0f, 0}, {1.0f, 1}, {0.0f, 1}};
    bVector3 at;
    c.AssignPositionVector(&at);
    for (const auto& k : cases) {
        at = bVector3(k.mX, 0.0f, 0.0f);
        c.UpdateParams(0.02f);
        EXPECT_EQ(c.GetPlayerRef(), k.mListener) << k.mX;
    }
    // Undoes the load above, so the split-screen setup does not stay on for what follows.
    UnloadAemsInGame();
}

TEST_F(SoundObjects, TheNearestPlayerTheHearingRadiusAndAnAIPassAtSpeed) {
    Manager players;
    players.Initialize(2);
    UqX_CarState a, b;
    a.mMatrix.v3 = bVector4(-10.0f, 0.0f, 0.0f, 1.0f);
    b.mMatrix.v3 = bVector4(10.0f, 0.0f, 0.0f, 1.0f);
    auto* sa = static_cast<UqXCar*>(players.CreateState(0));
    auto* sb = static_cast<UqXCar*>(players.CreateState(0));
    ASSERT_NE(sa, nullptr);
    ASSERT_NE(sb, nullptr);
    sa->Setup(0);
    sb->Setup(0);
    sa->Attach(&a);
    sb->Attach(&b);
    // The listener data is filled in by hand here because UpdateCameras is not run for these local
    // managers.
    SndCamera::m_PLayerCars[0] = sa;
    SndCamera::m_PLayerCars[1] = sb;
    SndCamera::m_v3WorldCarPos[0] = a.GetPosition();
    SndCamera::m_v3WorldCarPos[1] = b.GetPosition();
    // NumPlayers bounds the search: with one player, x = 5 still gives car a although b is nearer.
    // With none the result is null and the index keeps its -1.
    const struct {
        int mPlayers;
        float mX;
        UqX_CarState* mCar;
        int mPlayer;
    } nearest[] = {{2, 0.0f, &a, 0}, {2, 5.0f, &b, 1}, {2, -5.0f, &a, 0}, {1, 5.0f, &a, 0}, {0, 5.0f, nullptr, -1}};
    for (const auto& c : nearest) {
        SndCamera::NumPlayers = c.mPlayers;
        const bVector3 at(c.mX, 5.0f, 0.0f);
        int who = -1;
        EXPECT_EQ(GetClosestPlayerCar(&at, false, &who), c.mCar) << c.mPlayers << " players at " << c.mX;
        EXPECT_EQ(who, c.mPlayer) << "equidistant: player 0; no player: untouched";
    }
    UqX_CarState origin;
    // This test measures in 3-D, unlike the distance inputs: 11.9 m along x with 5 m of height is
    // about 12.9 m and falls outside 12, while (3, 4, 10) is about 11.2 m and falls inside.
    const struct {
        float mX, mY, mZ;
        bool mIn;
    } radius[] = {{11.9f, 0.0f, 5.0f, false}, {11.9f, 0.0f, 0.0f, true}, {0.0f, 12.5f, 0.0f, false}, {3.0f, 4.0f, 10.0f, true}};
    for (const auto& c : radius) {
        const bVector3 p(c.mX, c.mY, c.mZ);
        EXPECT_EQ(IsCarInRadius(&origin, &p, 12.0f), c.mIn) << c.mX << "," << c.mY << "," << c.mZ;
    }
    const bVector3 here(0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(IsCarInRadius(nullptr, &here, 12.0f));

    // An AI car 5 m from the lone player's standing car.
    SndCamera::NumPlayers = 1;
    // The attached state holds a pointer to a, so changing it in place moves the player's car
    // without attaching again.
    a.mMatrix.v3 = bVector4(0.0f, 0.0f, 0.0f, 1.0f);
    // Passes are sounded by the running system's drive-by manager, so it must have entered the
    // world before the AI state is updated.
    CSTATEMGR_Base* driveBys = UqXSound::m_pStateMgr[7];
    ASSERT_NE(driveBys, nullptr);
    driveBys->EnterWorld(eSND_GAMEMODE_INGAME);
    Manager ai;
    ai.Initialize(3);
    auto* state = static_cast<UqXAITunerCar*>(ai.CreateState(0));
    ASSERT_NE(state, nullptr);
    EXPECT_STREQ(state->GetStateName(), "UqXAITunerCar");
    state->Setup(0);
    UqX_CarState passing;
    passing.mMatrix.v3 = bVector4(5.0f, 0.0f, 0.0f, 1.0f);
    state->Attach(&passing);
    // Counts the drive-by states in use; an attached one stands for a pass being sounded.
    auto attached = [&] {
        int n = 0;
        for (int i = 0; i < driveBys->GetStateCount(); ++i) n += driveBys->GetStateObj(i)->IsAttached();
        return n;
    };
    passing.mVelocity = bVector3(14.9f, 0.0f, 0.0f);
    state->UpdateParams(0.02f);
    EXPECT_EQ(attached(), 0) << "14.9 m/s: no drive-by";
    // 15 m/s is the first speed that counts, the limit itself included. The player's car stands
    // still, so the whole speed appears as the closing speed below.
    passing.mVelocity = bVector3(15.0f, 0.0f, 0.0f);
    state->UpdateParams(0.02f);
    ASSERT_EQ(attached(), 1);
    for (int i = 0; i < driveBys->GetStateCount(); ++i)
        if (driveBys->GetStateObj(i)->IsAttached()) {
            const stDriveByInfo& d = static_cast<CSTATE_DriveBy*>(driveBys->GetStateObj(i))->GetInfo();
            EXPECT_EQ(d.mKind, 8);
            EXPECT_EQ(d.mCar, state);
            EXPECT_FLOAT_EQ(d.mClosingSpeed, 15.0f);
        }
    // Nothing has changed since the last update, so speed and distance still qualify. The count
    // stays at 1 because this car's pass is already playing.
    state->UpdateParams(0.02f);
    EXPECT_EQ(attached(), 1) << "the same pass is not heard twice while it sounds";
    state->Detach();
    sa->Detach();
    sb->Detach();
    driveBys->ExitWorld();
    players.ExitWorld();
    ai.ExitWorld();
}

} // namespace
