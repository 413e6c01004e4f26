// The tunnel controller over a track path holding one covered zone: the
// tunnel message and reverb modules, the mouth's woosh, occlusion with one
// and two players; the main state's volume attenuation and the game flow's inputs.
#include "audio/controllers/enviro_controllers.h"

#include "audio/mixer/dynamic_mixer.h"
#include "audio/system/sound_classes.h"
#include "audio/system/sound_parts.h"
#include "audio/system/uqx_sound.h"
#include "messages/handler.h"
#include "messages/message_kinds.h"
#include "messages/message_system.h"
#include "messages/message_ports.h"
#include "sim/events/sound_events.h"
#include "sim/iface/presentation_calls.h"
#include "sim/sim/sim_test_support.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/track/track_data_writer.h"
#include "world/collision/collision_mgr.h"
#include "world/track/track_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// Each test builds car states by hand, attaches them to a state made by a manager, and steps that
// state so the controller reads the car's position and speed. Results come back through the
// controller's getters, the message list filled by a handler, or the mixer input array. The
// fixture loads a one-zone track path and registers the sound classes before its managers are
// initialised. Cars, listener, player zone type and collision source are shared state that a test
// may change, so the fixture resets them around each test.
struct EnviroManager : CSTATEMGR_Base {
    const char* GetName() const override { return "test"; }
};

// Lives at namespace scope because the message handler is a lambda turned into a plain function
// pointer, which can't capture the fixture.
std::vector<int> sTunnelMessages;

// The tunnel: render x from 100 to 200 m, y from -10 to 10 m, any height.
constexpr float kTunnelStart = 100.0f, kTunnelEnd = 200.0f;

class TunnelController : public ::testing::Test {
protected:
    void SetUp() override {
        SimTest::StartEvents();
        Verude::Init();
        CSTATEMGR_Base::ClearClassLists();
        CSTATEMGR_Base::RegisterStates();
        CSTATEMGR_Base::RegisterSFX();
        SndCamera::Reset();
        kltools::ZoneSpec tunnel;
        // Kind 3 is the first entry of kTunnelTypes, so this one zone is enough to count as a
        // tunnel.
        tunnel.mKind = 3;
        tunnel.mOutline = {bVector2(kTunnelStart, -10.0f), bVector2(kTunnelEnd, -10.0f), bVector2(kTunnelEnd, 10.0f),
                           bVector2(kTunnelStart, 10.0f)};
        kltools::ChunkWriter w;
        kltools::WriteTrackPath(w, {tunnel}, {});
        mTrackPath = w.Take();
        // The loader gets a pointer into mTrackPath, and TearDown hands the same address to
        // Unloader, so the vector must not be resized or reassigned in between.
        ASSERT_EQ(TheTrackPathManager.Loader(reinterpret_cast<bChunk*>(mTrackPath.data())), 1);
        ASSERT_EQ(TheTrackPathManager.GetNumZones(), 1);
        sTunnelMessages.clear();
        mHandler = Verude::Handler::Create<MMiscSound>(+[](const MMiscSound& m) { sTunnelMessages.push_back(m.GetSoundID()); },
                                                       Verude::kPortTunnelUpdate, 0);
        // The manager number decides what controller index 4 is: a tunnel controller under 2 and
        // 3, the game flow under 0, as the game flow test relies on.
        mPlayers.Initialize(2);
        mAI.Initialize(3);
        // A static that outlives each test. The occlusion test leaves it at 3, which would make a
        // later AI car in the tunnel count as sharing it with the player.
        SFXCTL_Tunnel::m_PlayerZoneType = 0;
    }
    void TearDown() override {
        // States were attached to cars by address, so both managers leave the world before the
        // cars are freed.
        mPlayers.ExitWorld();
        mAI.ExitWorld();
        mCars.clear();
        Verude::Handler::Destroy(mHandler);
        TheTrackPathManager.Unloader(reinterpret_cast<bChunk*>(mTrackPath.data()));
        // A test's collision source is a local of its body and is already destroyed here, so the
        // installed pointer has to be dropped.
        WCollisionSource::Install(nullptr);
        SndCamera::Reset();
    }
    UqX_CarState& NewCar(int context, float x, float speed) {
        // Cars are held by unique_ptr so that a returned reference stays valid when the vector
        // grows.
        mCars.push_back(std::make_unique<UqX_CarState>());
        UqX_CarState& car = *mCars.back();
        car.mContext = context;
        car.mServiced = true;
        // The car faces +x, so one placed below 100 m has the tunnel's mouth ahead of it. With y
        // at 0 it lies midway across the zone.
        car.mMatrix.v0 = {1.0f, 0.0f, 0.0f, 0.0f};
        car.mMatrix.v3 = {x, 0.0f, 0.0f, 1.0f};
        car.mSpeed = speed;
        return car;
    }
    // Returns null when the state can't be made or slot 4 holds another class. The mask 1 << 4
    // asks for the controller that is then fetched by index 4. The static_cast checks nothing,
    // hence the type record comparison before the pointer is handed out.
    SFXCTL_Tunnel* Tunnel(CSTATEMGR_Base& m, UqX_CarState& car) {
        CSTATE_Base* s = m.CreateState(0);
        if (!s) return nullptr;
        s->Setup(0);
        s->ForceCreateSFXCtrls(1 << 4);
        s->Attach(&car);
        auto* t = static_cast<SFXCTL_Tunnel*>(s->GetSFXCTLObject(4));
        return t && t->GetTypeInfo() == &SFXCTL_Tunnel::s_TypeInfo ? t : nullptr;
    }
    static void Frames(SFXCTL_Tunnel* t, int n, float dt = 0.02f) {
        // Steps the owning state, not the controller directly, so the update takes the state's own
        // path. At the default step 50 frames are 1 s.
        for (int i = 0; i < n; ++i) t->GetOwner()->UpdateParams(dt);
    }

    std::vector<uint8_t> mTrackPath;
    Verude::HHANDLER mHandler = nullptr;
    EnviroManager mPlayers, mAI;
    std::vector<std::unique_ptr<UqX_CarState>> mCars;
};

TEST_F(TunnelController, ATunnelSwitchesTheReverbAndTellsTheGameAndLeavingReturnsToTheCity) {
    for (bool frontEnd : {false, true}) {
        EnviroManager players;
        players.Initialize(2);
        players.EnterWorld(frontEnd ? eSND_GAMEMODE_FRONTEND : eSND_GAMEMODE_INGAME);
        sTunnelMessages.clear();
        UqX_CarState& car = NewCar(0, 50.0f, 0.0f);
        SFXCTL_Tunnel* t = Tunnel(players, car);
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->IsReverbOwner()) << "player 0's car";
        // With no tunnel the module in force depends on the game mode: 0 in the front end, 9 in
        // the game.
        const int city = frontEnd ? 0 : 9;
        Frames(t, 50);
        EXPECT_EQ(t->GetCurrentModule(), city);
        EXPECT_TRUE(sTunnelMessages.empty());

        // The car is moved straight inside with speed 0, so the look-ahead for a mouth plays no
        // part here.
        car.mMatrix.v3.x = 150.0f;
        Frames(t, 1);
        EXPECT_TRUE(t->IsInTunnel());
        EXPECT_EQ(t->GetZoneType(), 3);
        EXPECT_EQ(sTunnelMessages, (std::vector<int>{1}));
        EXPECT_EQ(t->GetRequestedModule(), 5);
        EXPECT_EQ(t->GetCurrentModule(), city) << "the city module fades out first";
        bool reset = false;
        // Allows up to 20 frames, 0.4 s, for the fade-out. The request is gathered on every frame,
        // so one raised and dropped before the loop ends still counts.
        for (int i = 0; i < 20 && t->GetCurrentModule() != 5; ++i) {
            Frames(t, 1);
            reset = reset || t->IsResetRequested();
        }
        EXPECT_EQ(t->GetCurrentModule(), 5);
        EXPECT_TRUE(reset || t->IsResetRequested()) << "the owner asks for the new preset at the switch";

        car.mMatrix.v3.x = 250.0f;
        Frames(t, 1);
        EXPECT_FALSE(t->IsInTunnel());
        // Comparing the whole list also proves that the frames spent inside sent no second
        // entering message.
        EXPECT_EQ(sTunnelMessages, (std::vector<int>{1, 0}));
        EXPECT_EQ(t->GetRequestedModule(), city);
        Frames(t, 50);
        EXPECT_EQ(t->GetCurrentModule(), city) << frontEnd;
        players.ExitWorld();
    }
    // An AI car's tunnel is heard in its own sounds only: no message, no module change.
    sTunnelMessages.clear();
    UqX_CarState& ai = NewCar(1, 150.0f, 0.0f);
    SFXCTL_Tunnel* t = Tunnel(mAI, ai);
    ASSERT_NE(t, nullptr);
    // Two frames suffice: the player's car above sent its message on the first frame inside.
    Frames(t, 2);
    EXPECT_TRUE(t->IsInTunnel());
    EXPECT_TRUE(sTunnelMessages.empty());
}

TEST_F(TunnelController, AMouthAheadWooshesOnlyWhenFastEnoughAndNotAgainWithinThreeSeconds) {
    const struct {
        float mSpeed; // m/s; the look-ahead is 0.4 s of it
        // From 95 m, 18.2 m/s looks 7.28 m ahead to 102.28 m, already inside the zone, so the two
        // slow cases stay silent because of their speed and not for want of a mouth. 30 m/s
        // reaches 107 m.
        bool mWoosh;
    } cases[] = {{18.0f, false}, {18.2f, false}, {30.0f, true}};
    for (const auto& c : cases) {
        // A fresh car and controller for each case, so no hold time carries over from the one
        // before.
        UqX_CarState& car = NewCar(1, 95.0f, c.mSpeed);
        SFXCTL_Tunnel* t = Tunnel(mAI, car);
        ASSERT_NE(t, nullptr);
        Frames(t, 1);
        EXPECT_EQ(t->EntryWooshTriggered(), c.mWoosh) << c.mSpeed;
        if (!c.mWoosh) {
            t->GetOwner()->Detach();
            continue;
        }
        // The same mouth stays quiet for 3 s, then may woosh again.
        int again = -1;
        // The car never moves, so the same mouth stays ahead throughout. 3 s at 0.02 s is 150
        // frames, and the bounds below leave one frame either way for float rounding. If no second
        // woosh comes within 200 frames, again stays -1 and fails the lower bound.
        for (int i = 1; i <= 200 && again < 0; ++i) {
            Frames(t, 1);
            if (t->EntryWooshTriggered()) again = i;
        }
        EXPECT_GE(again, 149) << "not within 3 s at 0.02 s a frame";
        EXPECT_LE(again, 151);
        t->GetOwner()->Detach();
    }
}

// A world whose every segment query hits a wall a metre from its start.
class WallAhead : public WCollisionSource {
public:
    void Gather(const UMath::Vector3&, float, u32, WCollisionObjectList&, WCollisionBarrierList&,
                WCollisionInstanceList&) override {}
    bool FindGround(const UMath::Vector3&, float, UMath::Vector4&, u32&) override { return false; }
    bool Collide(const Dynamics::Collision::Geometry&, const WCollisionBarrierList&, WCollisionMgr::ICollisionHandler*,
                 void*, bool) override {
        return false;
    }
    bool Collide(const Dynamics::Collision::Geometry&, const WCollisionInstanceList&, WCollisionMgr::ICollisionHandler*,
                 void*) override {
        return false;
    }
    // The only query here that reports anything. The hit lies 1 m along +x from the segment's
    // start whatever the segment's direction, and only the type and the point are filled in.
    bool CheckHitWorld(const UMath::Vector4* segment, u32, u32, WCollisionMgr::WorldCollisionInfo& info) override {
        info.fType = WCollisionMgr::WorldCollisionInfo::kBarrier;
        info.fCollidePt = UMath::Vector4{segment[0].x + 1.0f, segment[0].y, segment[0].z, 1.0f};
        return true;
    }
};

TEST_F(TunnelController, AnAICarInTheTunnelIsOccludedFromOnePlayerAndTwoPlayersKeepTheFlag) {
    WallAhead wall;
    WCollisionSource::Install(&wall);
    SndCamera::m_v3WorldCarPos[0] = bVector3(60.0f, 0.0f, 0.0f); // the listener outside, 90 m away
    UqX_CarState& ai = NewCar(1, 150.0f, 0.0f);
    SFXCTL_Tunnel* t = Tunnel(mAI, ai);
    ASSERT_NE(t, nullptr);
    SndCamera::NumPlayers = 1;
    // 60 frames are 1.2 s, which has to span at least one wait between occlusion tests.
    Frames(t, 60);
    EXPECT_TRUE(t->IsOccluded());
    // Two players: no test runs, whatever the world says.
    WCollisionSource::Install(nullptr);
    SndCamera::NumPlayers = 2;
    Frames(t, 60);
    EXPECT_TRUE(t->IsOccluded());
    SndCamera::NumPlayers = 1;
    Frames(t, 60);
    EXPECT_FALSE(t->IsOccluded()) << "nothing in the way";
    // The player's car in the same tunnel hears it unoccluded.
    WCollisionSource::Install(&wall);
    Frames(t, 60);
    ASSERT_TRUE(t->IsOccluded());
    // The wall is still installed, so only the matching zone type can clear the flag.
    SFXCTL_Tunnel::m_PlayerZoneType = 3;
    Frames(t, 60);
    EXPECT_FALSE(t->IsOccluded());
}

TEST(MasterVolume, AChannelsAttenuationComesFromItsOptionUnderTheMasterCurve) {
    const struct {
        float mMaster, mChannel;
        int mInput;
    } cases[] = {{1.0f, 0.0f, 32767}, {0.3f, 0.0f, 32767}, {1.0f, 1.0f, 0}, {0.0f, 1.0f, 32767}};
    for (const auto& c : cases)
        EXPECT_EQ(SFXCTL_MasterVol::Attenuation(c.mMaster, c.mChannel), c.mInput) << c.mMaster << " " << c.mChannel;
}

int sRaceMode = -1;

TEST_F(TunnelController, TheGameFlowControllerWritesTheRaceModeAndTheGameStateEventSetsItsEntry) {
    EnviroManager main;
    main.Initialize(0);
    CSTATE_Base* s = main.CreateState(0);
    ASSERT_NE(s, nullptr);
    s->Setup(0);
    s->ForceCreateSFXCtrls(1 << 4);
    SFXCTL* flow = s->GetSFXCTLObject(4);
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(flow->GetTypeInfo(), &SFXCTL_GameFlow::s_TypeInfo);
    // The controller writes its mixer inputs through io into this array, where the test reads them
    // back.
    int in[16] = {};
    Velmoro::DMixIO io(0x60000040);
    io.SetDMixInputPtr(in);
    flow->SetDMixIOPtr(&io);
    s->Attach(nullptr);
    // The hook is global. The loop below uses only EXPECT checks, so the restore after it is
    // reached even when a case fails.
    const auto saved = gUqXSoundGameCalls.mGetRaceMode;
    gUqXSoundGameCalls.mGetRaceMode = [] { return sRaceMode; };
    const struct {
        int mMode, mInput; // -1: none
    } cases[] = {{1, 0}, {2, 3}, {3, 2}, {4, 1}, {0, -1}, {-1, -1}, {6, -1}};
    for (const auto& c : cases) {
        sRaceMode = c.mMode;
        s->UpdateParams(0.02f);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(in[i], i == c.mInput ? 32767 : 0) << c.mMode << " input " << i;
        EXPECT_EQ(in[4], 0) << "no staging without the observer";
        EXPECT_EQ(in[5], 0);
    }
    gUqXSoundGameCalls.mGetRaceMode = saved;
    // Locals die in reverse order, io and in before main, so the state is detached and the manager
    // leaves the world while both still exist.
    s->Detach();
    main.ExitWorld();
    ASSERT_NE(Sim::gPresentationCalls.mSndGameState, nullptr);
    // Called directly, the hook changes the table at once, whereas the event in the next test
    // waits for its queue.
    Sim::gPresentationCalls.mSndGameState(3, true);
    EXPECT_EQ(GameFlowSndState[3], 32767);
    Sim::gPresentationCalls.mSndGameState(3, false);
    Sim::gPresentationCalls.mSndGameState(15, true); // outside the fifteen: ignored
    EXPECT_EQ(GameFlowSndState[3], 0);
}

// Cinematics and scripts reach the flag table through the game-state event:
// it changes one flag when the queue runs it, to full on (not 1) or off.
TEST(GameFlowSoundStates, TheGameStateEventTurnsOneFlagFullOnOrOffWhenItRuns) {
    SimTest::StartEvents();
    std::fill(std::begin(GameFlowSndState), std::end(GameFlowSndState), 0);
    struct Case {
        int mIndex;
        bool mOn;
        int mValue; // of the flag afterwards; every other flag is unchanged
    };
    // The table isn't cleared between cases, so switching flag 10 off must leave flags 0 and 14
    // on.
    const Case cases[] = {{10, true, 0x7FFF}, {0, true, 0x7FFF}, {14, true, 0x7FFF}, {10, false, 0},
                          {15, true, 0},      {-1, true, 0}};
    for (const Case& c : cases) {
        std::vector<int> expected(std::begin(GameFlowSndState), std::end(GameFlowSndState));
        // Firing succeeds even for 15 and -1. A bad index shows only in the table staying
        // unchanged after the flush.
        ASSERT_TRUE(ESndGameState::Fire(c.mIndex, c.mOn));
        EXPECT_EQ(std::vector<int>(std::begin(GameFlowSndState), std::end(GameFlowSndState)), expected)
            << "before the queue runs";
        EventSys::Flush(EventSys::kQueueGeneral);
        if (c.mIndex >= 0 && c.mIndex < 15) expected[c.mIndex] = c.mValue;
        EXPECT_EQ(std::vector<int>(std::begin(GameFlowSndState), std::end(GameFlowSndState)), expected)
            << c.mIndex << (c.mOn ? " on" : " off");
    }
    std::fill(std::begin(GameFlowSndState), std::end(GameFlowSndState), 0);
    EventSys::ClearQueues(-1);
}

} // namespace
