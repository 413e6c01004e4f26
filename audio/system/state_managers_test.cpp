// The state managers: their pools and their rules for who is heard, with
// fake cars, collision events, drive-by records and props; choosing the cars
// heard takes nothing from the C++ heap.
#include <gtest/gtest.h>

#include "audio/system/audio_test_support.h"
#include "audio/system/sound_classes.h"
#include "foundation/files/loaded_bundle_test_support.h"
#include "platform/os_report.h"
#include "foundation/files/chunk_format.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/events/spawn_events.h"
#include "sim/iface/fountain_table_format.h"
#include "sim/sim/sim_model.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/attrib/vehicle_writer.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/track/collision_pack_writer.h"
#include "tools/track/event_writer.h"
#include "tools/track/dev_track.h"
#include "tools/track/fountain_writer.h"
#include "tools/track/track_props.h"
#include "tools/track/track_scenery.h"
#include "world/collision/collision_assets.h"
#include "world/collision/world_grid.h"
#include "world/collision/world_trigger.h"
#include "world/scenery/scenery.h"
#include "world/scenery/section_events.h"

#include <cstdlib>
#include <new>
#include <vector>

// This thread's plain heap allocations are counted, so that a frame's choice
// of the cars heard is seen not to go around the audio system's own pools.
namespace {
// The count is kept per thread, so blocks that other threads take while a test measures do not
// show up in its difference. It only ever rises; a reader takes the value before and after and
// compares the two.
thread_local unsigned long tPlainAllocations = 0;
// Out of line, so that the compiler does not pair the replaced new with free.
[[gnu::noinline]] void PlainFree(void* p) { std::free(p); }
}
// Replaces the global form for the whole test program, and so has to keep its contract: a request
// of 0 bytes becomes malloc(1), because malloc(0) may return null where new must return a distinct
// block, and failure throws instead of returning null. The count rises before malloc, so a failed
// request counts too.
void* operator new(std::size_t size) {
    ++tPlainAllocations;
    if (void* p = std::malloc(size != 0 ? size : 1)) return p;
    throw std::bad_alloc();
}
// Forwards to the replaced scalar form, which does the counting, so an array allocation counts
// once and not twice.
void* operator new[](std::size_t size) { return ::operator new(size); }
// The nothrow contract differs in its failure: it hands back malloc's null to the caller instead
// of throwing.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++tPlainAllocations;
    return std::malloc(size != 0 ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
// Once new comes from malloc, every matching delete has to end in std::free, so the nothrow, plain
// and sized forms are replaced together, scalar and array alike. Freeing does not lower the count,
// so a block taken and returned within a frame still shows.
void operator delete(void* p, const std::nothrow_t&) noexcept { PlainFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { PlainFree(p); }
void operator delete(void* p) noexcept { PlainFree(p); }
void operator delete[](void* p) noexcept { PlainFree(p); }
void operator delete(void* p, std::size_t) noexcept { PlainFree(p); }
void operator delete[](void* p, std::size_t) noexcept { PlainFree(p); }

namespace {

using kltest::AudioSystemFixture;

class StateManagers : public AudioSystemFixture {
protected:
    // The base fixture comes first because StartAudio needs what it sets up. SndCamera and the
    // sound control states are static and would carry values over from an earlier test. One player
    // is set after the reset, since with no player the fountain manager attaches nothing.
    void SetUp() override {
        AudioSystemFixture::SetUp();
        StartAudio();
        SndCamera::Reset();
        SndCamera::NumPlayers = 1;
        ClearSoundControlStates();
    }
    // By now the test body's locals are gone, among them the cars and fountain arrays that the
    // static members were pointed at. Those pointers are dropped before the base fixture takes the
    // audio system down, so that nothing later follows them.
    void TearDown() override {
        CSTATEMGR_CarState::SetCarConnections(nullptr, 0);
        CSTATEMGR_Enviro::SetFountainPositions(nullptr, 0);
        CSTATEMGR_Collision::sWorldTimer = nullptr;
        ClearSoundControlStates();
        SndCamera::Reset();
        AudioSystemFixture::TearDown();
    }
    // Brings a manager to the state the tests start from: its pool is made and none of its car,
    // collision or pass states is attached. The slot has to be the manager's own number, as listed
    // in the table of the first test, since the runtime IDs checked there depend on it.
    template <class M>
    static void Enter(M& m, int slot) {
        m.Initialize(slot);
        m.EnterWorld(eSND_GAMEMODE_INGAME);
    }
};

// IsAttached adds as 0 or 1. The count runs over the whole pool, so it does not depend on which
// state a manager picked.
int AttachedCount(const CSTATEMGR_Base& m) {
    int n = 0;
    for (int i = 0; i < m.GetStateCount(); ++i) n += m.GetStateObj(i)->IsAttached();
    return n;
}

TEST_F(StateManagers, EachPoolHoldsTheObjectsAndControllersOfItsMasks) {
    CSTATEMGR_Main main;
    CSTATEMGR_Music music;
    CSTATEMGR_PlayerCar players;
    CSTATEMGR_AICar ai;
    CSTATEMGR_Enviro enviro;
    CSTATEMGR_Collision collisions;
    CSTATEMGR_DriveBy driveBys;
    // The expected pool of each manager: the number of states, then the objects and controllers
    // that each single state holds. mAttached tells apart the managers whose one state is in use
    // from the moment the world is entered from those whose states wait for a car, an event or a
    // place.
    const struct {
        CSTATEMGR_Base* mManager;
        int mSlot, mStates, mObjects, mControllers;
        const char* mState;
        bool mAttached;
    } cases[] = {
        {&main, 0, 1, 5, 3, "CSTATE_Main", true}, // index 2 has no class
        {&music, 1, 1, 1, 1, "CSTATE_Music", true}, // the music object and its controller
        // The rear point and what the car's sounds ask for: wheel, engine,
        // hybrid motor, tunnel, car point, four wheel points, two side points,
        // induction and drivetrain.
        {&players, 2, 1, 13, 14, "UqXTunerCar", false},
        {&ai, 3, 3, 1, 3, "UqXAITunerCar", false}, // tunnel and car point, and the engine its sample engine asks for
        {&enviro, 5, 5, 1, 0, "CSTATE_WorldObject", false},
        {&collisions, 6, 10, 1, 0, "CSTATE_Collision", false},
        {&driveBys, 7, 6, 1, 0, "CSTATE_DriveBy", false},
    };
    // All seven managers are entered before one of them leaves, so their pools exist side by side,
    // and one manager's entry must not disturb the states of another.
    for (const auto& c : cases) {
        Enter(*c.mManager, c.mSlot);
        ASSERT_EQ(c.mManager->GetStateCount(), c.mStates) << c.mSlot;
        for (int i = 0; i < c.mStates; ++i) {
            const CSTATE_Base* s = c.mManager->GetStateObj(i);
            EXPECT_STREQ(s->GetStateName(), c.mState);
            EXPECT_EQ(s->GetStateNumber(), i);
            EXPECT_EQ(s->GetObjectCount(), c.mObjects) << c.mState;
            EXPECT_EQ(s->GetControllerCount(), c.mControllers) << c.mState;
            EXPECT_EQ(s->IsAttached(), c.mAttached) << c.mState;
        }
    }
    const CSTATE_Base* mainState = main.GetStateObj(0);
    ASSERT_NE(mainState->GetSFXObject(4), nullptr);
    EXPECT_EQ(mainState->GetSFXObject(4)->GetRuntimeID(), 0x40u);
    // Entered directly like this, an AI car's state has the sample engine at index 0. The next
    // test starts a whole gameplay, which gives the same states another object mask and puts the
    // synthesised engine at index 1.
    EXPECT_STREQ(ai.GetStateObj(2)->GetSFXObject(0)->GetTypeName(), "CARSFX_AEMSEngine");
    EXPECT_EQ(ai.GetStateObj(2)->GetSFXObject(0)->GetRuntimeID(), 0x00031000u);
    EXPECT_STREQ(players.GetStateObj(0)->GetSFXObject(2)->GetTypeName(), "CARSFX_DualQuentaEng") << "one user";
    // Leaving the world gives the states back, so GetStateCount falls to 0 and state pointers
    // taken earlier, such as mainState, must not be used after this loop.
    for (const auto& c : cases) {
        c.mManager->ExitWorld();
        EXPECT_EQ(c.mManager->GetStateCount(), 0);
        EXPECT_FALSE(c.mManager->IsInWorld());
    }
}

TEST_F(StateManagers, GameplayPutsTheAICarsOnTheSynthesisedEngine) {
    LoadAemsInGame(nullptr, nullptr);
    ASSERT_NE(gAEMSMgr, nullptr);
    // Both counts are read before gameplay starts, so the checks below look at the rise of three
    // and do not depend on what other banks had already asked for.
    const int sampleSlots = gAEMSMgr->m_RequiredSlots[3], synthSlots = gAEMSMgr->m_RequiredSlots[4];
    g_pUqXSound->StartNewGamePlay();
    EXPECT_TRUE(CSTATEMGR_AICar::bUsingQuenta);
    EXPECT_EQ(gAEMSMgr->m_RequiredSlots[3], sampleSlots + 3) << "one user";
    EXPECT_EQ(gAEMSMgr->m_RequiredSlots[4], synthSlots + 3);
    // This is the audio system's own AI manager and not a local one: StartNewGamePlay fills its
    // pool, so the test neither initializes it nor enters the world with it.
    const CSTATEMGR_Base* ai = UqXSound::m_pStateMgr[3];
    ASSERT_EQ(ai->GetStateCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ai->GetStateObj(i)->GetObjectMask(), CSTATEMGR_AICar::kMaskQuenta);
        ASSERT_NE(ai->GetStateObj(i)->GetSFXObject(1), nullptr);
        EXPECT_STREQ(ai->GetStateObj(i)->GetSFXObject(1)->GetTypeName(), "CARSFX_SingleQuentaEng");
    }
}

// ---- AI cars ------------------------------------------------------------------------------------

struct FakeCars {
    // The connection entries hold pointers into mCars, so a FakeCars must stay where it is and
    // must outlive the updates that read it. In return, a car moved with Place after registration
    // is seen at its new position by the next UpdateParams.
    UqX_CarState mCars[6];
    CarSoundConnEntry mConns[6];
    // n may be at most 6, the size of both arrays. Registering replaces the list given before, so
    // a second FakeCars takes the place of the first even while the first is still alive.
    explicit FakeCars(int n) {
        for (int i = 0; i < n; ++i) {
            mCars[i].mMatrix.v0 = {1.0f, 0.0f, 0.0f, 0.0f};
            Place(i, 0.0f);
            mConns[i] = {&mCars[i], true, true};
        }
        CSTATEMGR_CarState::SetCarConnections(mConns, n);
    }
    // The cars stand on the x axis and the camera stays where SndCamera::Reset leaves it, so the
    // tests can read x directly as the distance in metres.
    void Place(int i, float x) { mCars[i].mMatrix.v3 = {x, 0.0f, 0.0f, 1.0f}; }
};

// States are looked up by the address of the car they follow. A car without a state and one whose
// state is detached both count as unheard. The indices come out in rising order, so a comparison
// does not depend on which state serves which car.
std::vector<int> HeardCars(const CSTATEMGR_Base& m, const FakeCars& cars, int n) {
    std::vector<int> heard;
    for (int i = 0; i < n; ++i) {
        const CSTATE_Base* s = m.GetStateObjFor(&cars.mCars[i]);
        if (s && s->IsAttached()) heard.push_back(i);
    }
    return heard;
}

TEST_F(StateManagers, TheThreeNearestAICarsWithinHearingGetStates) {
    CSTATEMGR_AICar ai;
    Enter(ai, 3);
    FakeCars cars(4);
    // Sorted by distance these are car 1 at 10 m, car 3 at 20 m, car 0 at 40 m and car 2 at 100 m.
    // With three states, car 2 is left out although it is within hearing. Moved to 5 m it becomes
    // the nearest, and car 0, now fourth, has to give up its state.
    const float at[4] = {40.0f, 10.0f, 100.0f, 20.0f};
    for (int i = 0; i < 4; ++i) cars.Place(i, at[i]);
    ai.UpdateParams(0.02f);
    EXPECT_EQ(HeardCars(ai, cars, 4), (std::vector<int>{0, 1, 3})) << "car 2 is the fourth nearest";
    cars.Place(2, 5.0f);
    ai.UpdateParams(0.02f);
    EXPECT_EQ(HeardCars(ai, cars, 4), (std::vector<int>{1, 2, 3})) << "car 2 took car 0's state in the same frame";

    // A lone car beyond 135 m of every camera, and one just inside; the
    // others are gone, their states detached as the audio system does.
    for (int i = 0; i < ai.GetStateCount(); ++i) ai.GetStateObj(i)->Detach();
    FakeCars lone(1);
    lone.Place(0, 136.0f);
    ai.UpdateParams(0.02f);
    EXPECT_EQ(AttachedCount(ai), 0);
    lone.Place(0, 134.9f);
    ai.UpdateParams(0.02f);
    EXPECT_EQ(AttachedCount(ai), 1);
    // Cars not serviced yet, or whose assets are not committed, are not heard.
    lone.mConns[0].mServiced = false;
    ai.UpdateParams(0.02f);
    EXPECT_EQ(AttachedCount(ai), 1) << "a car left out of the list keeps its state until a rule takes it";
    // The cars were declared after the manager and so are destroyed before it. Leaving the world
    // here gives the states back while the cars they refer to still exist.
    ai.ExitWorld();
}

// Six cars, the most the manager ranks: the three nearest are heard, and
// between cars as near as each other the later one in the registry counts as
// the nearer. Ranking them frame after frame takes no plain heap block.
TEST_F(StateManagers, TheNearestThreeOfSixCarsAreChosenWithoutThePlainHeap) {
    struct Case {
        float mAt[6];
        std::vector<int> mHeard;
    };
    // In the first row the nearest are 10, 20 and 30 m, which are cars 1, 3 and 4. In the last row
    // cars 0 and 5 at 5 and 7 m are heard, while the third nearest, car 1 at 140 m, lies past the
    // 135 m limit, so one state stays free.
    const Case cases[] = {
        {{60.0f, 10.0f, 50.0f, 20.0f, 30.0f, 40.0f}, {1, 3, 4}},
        {{10.0f, 20.0f, 20.0f, 20.0f, 50.0f, 60.0f}, {0, 2, 3}}, // of three at 20 m the last two
        {{30.0f, 30.0f, 30.0f, 30.0f, 30.0f, 30.0f}, {3, 4, 5}},
        {{5.0f, 140.0f, 150.0f, 160.0f, 170.0f, 7.0f}, {0, 5}}, // the third nearest is beyond hearing
    };
    for (const Case& c : cases) {
        // Each row gets a new manager, because an attached state can outlast the frame that gave
        // it and would mix one row's choice into the next.
        CSTATEMGR_AICar ai;
        Enter(ai, 3);
        FakeCars cars(6);
        for (int i = 0; i < 6; ++i) cars.Place(i, c.mAt[i]);
        ai.UpdateParams(0.02f);
        EXPECT_EQ(HeardCars(ai, cars, 6), c.mHeard) << "cars at " << c.mAt[0] << ", " << c.mAt[1] << " ... m";
        // The reading is taken after HeardCars, whose vector allocates from this same heap, and
        // after the first update, which attaches the states. What is measured is then the steady
        // ranking of 60 frames alone.
        const unsigned long before = tPlainAllocations;
        for (int frame = 0; frame < 60; ++frame) ai.UpdateParams(0.02f);
        EXPECT_EQ(tPlainAllocations, before) << "60 frames of ranking took plain heap blocks";
        ai.ExitWorld();
    }
}

// ---- Collisions -----------------------------------------------------------------------------------

TEST_F(StateManagers, CollisionPrioritiesFollowFlagsAndIntensity) {
    using E = Sound::CollisionEvent;
    // Intensity matters from 101 on, and only where a wall or kFlagTwo comes with another flag or
    // a wall with kFlagTwo: primary with wall gives 9 at 101 and 8 at 100, while primary alone
    // stays at 7. A scripted event is 10 at either intensity, and no flags at all still gives 3.
    const struct {
        u32 mFlags;
        int mHard, mSoft; // intensity 101, 100
    } cases[] = {
        {E::kFlagScripted | E::kFlagPrimary | E::kFlagWall, 10, 10},
        {E::kFlagPrimary | E::kFlagWall, 9, 8},
        {E::kFlagPrimary | E::kFlag8 | E::kFlagTwo, 9, 8},
        {E::kFlagPrimary | E::kFlagTwo, 7, 6},
        {E::kFlagPrimary, 7, 7},
        {E::kFlagCar | E::kFlagWall, 6, 5},
        {E::kFlagCar | E::kFlagTwo, 5, 4},
        {E::kFlagCar, 4, 4},
        {E::kFlagTwo | E::kFlagWall, 4, 3},
        {E::kFlagTwo, 3, 3},
        {E::kFlag8, 3, 3},
        {0, 3, 3},
    };
    // One event is asked about twice with nothing but its intensity changed, so a difference
    // between the two answers comes from the intensity. The function is static and needs no
    // manager and no pool.
    for (const auto& c : cases) {
        E e;
        e.mFlags = c.mFlags;
        e.mIntensity = 101;
        EXPECT_EQ(CSTATEMGR_Collision::GetCollisionPriority(e), c.mHard) << std::hex << c.mFlags;
        e.mIntensity = 100;
        EXPECT_EQ(CSTATEMGR_Collision::GetCollisionPriority(e), c.mSoft) << std::hex << c.mFlags;
    }
}

// A clock moved by hand. sWorldTimer is a plain function pointer, so the time it returns has to
// live outside the test body. 400 ticks stand for 0.1 s here, which makes 4000 to the second and
// puts the quarter-second window at 1000 ticks.
unsigned gTicks = 0;
unsigned Ticks() { return gTicks; }

TEST_F(StateManagers, ACollisionRepeatedWithinAQuarterSecondIsRefusedAndHigherPrioritiesSteal) {
    using E = Sound::CollisionEvent;
    CSTATEMGR_Collision m;
    Enter(m, 6);
    CSTATEMGR_Collision::sWorldTimer = &Ticks;
    gTicks = 10000;
    E first;
    first.mFlags = E::kFlagTwo;
    first.mIntensity = 50;
    first.mObjectA = 7;
    first.mObjectB = 9;
    first.mTicks = gTicks;
    // GetFreeState only picks a state, and the caller then binds the event with Attach. Several
    // checks below ask for a state without attaching it, so they leave the pool as it was.
    CSTATE_Base* s = m.GetFreeState(&first);
    ASSERT_NE(s, nullptr);
    s->Attach(&first);
    E again = first;
    std::swap(again.mObjectA, again.mObjectB);
    // Only the clock moves; the copied event keeps the mTicks of the first. The same pair is
    // refused at 400 ticks and accepted at 1600, so the window is measured against sWorldTimer.
    gTicks += 400; // 0.1 s
    EXPECT_EQ(m.GetFreeState(&again), nullptr) << "the same two things, named the other way";
    again.mIntensity = 80;
    first.mIntensity = 60;
    EXPECT_NE(m.GetFreeState(&again), nullptr) << "a hard hit after a soft one is heard";
    // Back to the intensity that was refused before, so that the passing of time is the one reason
    // left for the event to be accepted.
    again.mIntensity = 50;
    gTicks += 1200; // 0.4 s after the first
    EXPECT_NE(m.GetFreeState(&again), nullptr) << "past the window";
    // The states offered to the repeated event were not attached, so this detach leaves all ten
    // free for the busy events that follow.
    s->Detach();
    EXPECT_TRUE(first.IsReleased()) << "detaching lets the event go";
    EXPECT_EQ(first.GetOwner(), nullptr);

    // Ten priority-8 states: a 9 steals the first, another 8 gets nothing.
    E busy[10];
    // Primary with wall at intensity 60 is priority 8. The differing mObjectA, 100 to 109, keeps
    // the repeat rule from refusing these events, all of which fall on the same tick.
    for (int i = 0; i < 10; ++i) {
        busy[i].mFlags = E::kFlagPrimary | E::kFlagWall;
        busy[i].mIntensity = 60;
        busy[i].mObjectA = u32(100 + i);
        busy[i].mTicks = gTicks;
        CSTATE_Base* free = m.GetFreeState(&busy[i]);
        ASSERT_NE(free, nullptr) << i;
        free->Attach(&busy[i]);
    }
    E nine = busy[0];
    nine.mIntensity = 120;
    nine.mObjectA = 1;
    // The steal happens inside GetFreeState: the old event is already released when the state is
    // returned, before the new one is attached. With all holders at 8, the first state in the pool
    // is the one taken.
    CSTATE_Base* stolen = m.GetFreeState(&nine);
    EXPECT_EQ(stolen, m.GetStateObj(0));
    EXPECT_TRUE(busy[0].IsReleased());
    ASSERT_NE(stolen, nullptr);
    stolen->Attach(&nine);
    // Still priority 8, and with an object of its own so that it is no repeat. Nine states hold an
    // 8 and one a 9, so the refusal shows that an equal priority does not steal.
    E eight = busy[1];
    eight.mObjectA = 2;
    EXPECT_EQ(m.GetFreeState(&eight), nullptr);
    EXPECT_EQ(AttachedCount(m), 10);
    // The events are locals declared after the manager and are destroyed before it, so the states
    // must let go of them here.
    m.ExitWorld();
}

// ---- Drive-bys ----------------------------------------------------------------------------------------

stDriveByInfo Record(int kind, float x, uintptr_t source = 0) {
    stDriveByInfo r;
    r.mKind = kind;
    r.mPosition = {x, 0.0f, 0.0f};
    r.mSource = source;
    return r;
}

TEST_F(StateManagers, DriveBysStealByKindAndRefuseNearbyOrSameSourcePasses) {
    CSTATEMGR_DriveBy m;
    Enter(m, 7);
    for (int i = 0; i < 6; ++i) {
        stDriveByInfo r = Record(13, float(10 * i));
        CSTATE_Base* s = m.GetFreeState(&r);
        ASSERT_NE(s, nullptr);
        s->Attach(&r);
    }
    // The six states hold kind 13. Kind 2 is lower and gets nothing, kind 17 is higher and takes
    // the first state. Both lie well away from the attached passes, so the kind alone decides.
    stDriveByInfo low = Record(2, 200.0f), high = Record(17, 300.0f);
    EXPECT_EQ(m.GetFreeState(&low), nullptr) << "every state holds a higher kind";
    EXPECT_EQ(m.GetFreeState(&high), m.GetStateObj(0));
    m.GetStateObj(0)->Attach(&high);
    EXPECT_EQ(static_cast<CSTATE_DriveBy*>(m.GetStateObj(0))->GetInfo().mKind, 17);

    // Leaving and entering again empties the pool, so the nearness and source rules are tried
    // against a single attached pass.
    m.ExitWorld();
    Enter(m, 7);
    stDriveByInfo first = Record(2, 50.0f, 0x1234);
    m.GetFreeState(&first)->Attach(&first);
    // The attached pass is kind 2 at x = 50 with source 0x1234. The first record is 0.4 m away,
    // under the 0.5 m limit, and the second 0.6 m away. The third is 30 m away, so only its source
    // and kind can refuse it.
    stDriveByInfo close = Record(2, 50.4f), far = Record(2, 50.6f), same = Record(2, 80.0f, 0x1234);
    EXPECT_EQ(m.GetFreeState(&close), nullptr) << "0.4 m from an attached pass";
    EXPECT_NE(m.GetFreeState(&far), nullptr);
    EXPECT_EQ(m.GetFreeState(&same), nullptr) << "the same prop and kind";
    same.mKind = 12;
    EXPECT_NE(m.GetFreeState(&same), nullptr) << "the same prop fallen over";
    // The record at 50.6 was accepted a moment ago and not attached, so the pause is the only
    // thing that has changed when it is refused.
    SetSoundControlState(true, 1, "PauseMenu");
    EXPECT_EQ(m.GetFreeState(&far), nullptr) << "nothing while paused";
    SetSoundControlState(false, 1, "PauseMenu");
    m.ExitWorld();
}

TEST_F(StateManagers, AnUprightPropWooshesWithItsTypeOnlyAtWalkingPaceOrFaster) {
    CSTATEMGR_DriveBy m;
    Enter(m, 7);
    SmackableProp prop;
    prop.mMatrix.v0 = {1.0f, 0.0f, 0.0f, 0.0f};
    prop.mMatrix.v1 = {0.0f, 1.0f, 0.0f, 0.0f};
    prop.mMatrix.v2 = {0.0f, 0.0f, 1.0f, 0.0f};
    prop.mMatrix.v3 = {11.0f, 0.0f, 30.0f, 1.0f}; // on a hill above the car
    prop.mWooshEnabled = 1;
    prop.mWooshType = 15;
    prop.mID = 0xBEEF;
    // The car is 25 m below the prop and 11 m to its side, and the prop is still heard in the last
    // case, so the height difference does not count against it.
    SndCamera::m_v3WorldCarPos[0] = {0.0f, 0.0f, 5.0f};
    // The case that succeeds comes last. Until then no state is attached, so the first two
    // refusals come from the speed and the switch and not from the rule against repeating a prop.
    const struct {
        float mSpeed;
        u8 mEnabled;
        bool mWoosh;
    } cases[] = {{2.9f, 1, false}, {3.0f, 0, false}, {3.0f, 1, true}};
    for (const auto& c : cases) {
        SndCamera::m_v3WorldCarVel[0] = {0.0f, c.mSpeed, 0.0f};
        prop.mWooshEnabled = c.mEnabled;
        EXPECT_EQ(m.TestSmackableForWoosh(prop, 0), c.mWoosh) << c.mSpeed;
    }
    const auto* s = static_cast<const CSTATE_DriveBy*>(m.GetStateObj(0));
    ASSERT_TRUE(s->IsAttached());
    EXPECT_EQ(s->GetInfo().mKind, 15);
    EXPECT_EQ(s->GetInfo().mSource, 0xBEEFu);
    // The car moves along y while the prop lies off in x and z, so no part of its velocity points
    // at the prop. The recorded value is 3.0 all the same: it is the car's speed, not the rate at
    // which the gap closes.
    EXPECT_FLOAT_EQ(s->GetInfo().mClosingSpeed, 3.0f);

    // Fallen over: near the point two metres ahead of the camera, kind 12.
    prop.mMatrix.v1 = {0.0f, 0.0f, 1.0f, 0.0f};
    // The camera at the origin looks along y, so the point ahead is y = 2 and the prop is 4.1 m
    // from it. With the camera moved to 0.5 the point is 2.5 and the distance 3.6 m, which is near
    // enough.
    prop.mMatrix.v3 = {0.0f, 6.1f, 0.0f, 1.0f};
    SndCamera::m_CurCamDir[0] = {0.0f, 1.0f, 0.0f};
    EXPECT_FALSE(m.TestSmackableForWoosh(prop, 0)) << "4.1 m from the point: no";
    SndCamera::m_CurCamPos[0] = {0.0f, 0.5f, 0.0f};
    ASSERT_TRUE(m.TestSmackableForWoosh(prop, 0));
    // The prop's own type 15 is not used once it lies down. The same source already holds state 0
    // as kind 15, but the kind is now 12, so the prop gets a second state.
    EXPECT_EQ(static_cast<const CSTATE_DriveBy*>(m.GetStateObj(1))->GetInfo().mKind, 12);

    // The last hash is none of the other four and still gets kind 2, so an unknown trigger name
    // falls back to that kind instead of being dropped.
    const struct {
        u32 mHash;
        int mKind;
    } triggers[] = {{0xF40A48EF, 2}, {0xF6D173D2, 10}, {0x001D5D4F, 1}, {0xD1919B0C, 17}, {0x12345678, 2}};
    for (const auto& t : triggers) EXPECT_EQ(CSTATEMGR_DriveBy::KindForTriggerName(t.mHash), t.mKind);
    m.ExitWorld();
}

// sFindProps is a plain function pointer and can carry no state, so the props to hand out and the
// record of the last call are static and shared by every use in the program.
struct PropsNearFake {
    static inline int sCalls = 0;
    static inline bVector3 sPoint;
    static inline float sRadius = 0.0f;
    static inline std::vector<SmackableProp> sProps;
    // Hands out the props wherever they are, up to max, and only notes the radius. Leaving props
    // out for being disabled or hidden is therefore the manager's work and not done here.
    static int Find(const bVector3& point, float radius, SmackableProp* out, int max) {
        ++sCalls;
        sPoint = point;
        sRadius = radius;
        int n = 0;
        for (const SmackableProp& p : sProps)
            if (n < max) out[n++] = p;
        return n;
    }
};

// The drive-by manager looks for props around each car fast enough and tests
// every one it is handed; a disabled or hidden prop among them is passed over.
TEST_F(StateManagers, ThePropsNearAFastCarAreTestedForWooshes) {
    auto* savedProps = CSTATEMGR_DriveBy::sFindProps;
    auto* savedSection = CSTATEMGR_DriveBy::sFindSection;
    CSTATEMGR_DriveBy::sFindProps = &PropsNearFake::Find;
    // With no section lookup the trigger packs play no part, and the attached passes counted below
    // come from props alone.
    CSTATEMGR_DriveBy::sFindSection = nullptr;
    SmackableProp cone;
    cone.mMatrix.v1 = {0.0f, 1.0f, 0.0f, 0.0f};
    cone.mMatrix.v3 = {104.0f, 2.0f, 0.0f, 1.0f};
    cone.mWooshEnabled = 1;
    cone.mWooshType = eDRIVE_BY_BILLBOARD;
    cone.mID = 0x51;
    // The copies are made after the cone is filled in, so each differs from a prop that is heard
    // only in its position, its ID and the one property that silences it.
    SmackableProp quiet = cone, hidden = cone;
    quiet.mWooshEnabled = 0;
    quiet.mMatrix.v3.x = 96.0f;
    quiet.mID = 0x52;
    hidden.mHidden = true;
    hidden.mMatrix.v3.x = 92.0f;
    hidden.mID = 0x53;
    // The two silent props come first, so a manager that stopped at the first prop it passes over
    // would not reach the cone.
    PropsNearFake::sProps = {quiet, hidden, cone};
    CSTATEMGR_DriveBy m;
    Enter(m, 7);
    // The call count runs on over the cases: none at 9.9, the first at 10.0 and the second at
    // 30.0. The attached count stays at 1, because the second search finds the same source and
    // kind again.
    const struct {
        float mSpeed;
        int mCalls, mAttached;
    } cases[] = {{9.9f, 0, 0}, {10.0f, 1, 1}, {30.0f, 2, 1}};
    PropsNearFake::sCalls = 0;
    SndCamera::m_v3WorldCarPos[0] = {100.0f, 0.0f, 0.5f};
    for (const auto& c : cases) {
        // The speed is kept both as a number and as a vector, and a test has to set the two in
        // step unless it wants them to differ, as the overpass test below does.
        SndCamera::m_WorldCarVel[0] = c.mSpeed;
        SndCamera::m_v3WorldCarVel[0] = {c.mSpeed, 0.0f, 0.0f};
        m.UpdateParams(0.02f);
        EXPECT_EQ(PropsNearFake::sCalls, c.mCalls) << c.mSpeed;
        EXPECT_EQ(AttachedCount(m), c.mAttached) << c.mSpeed << ": the cone once, the same prop again refused";
    }
    EXPECT_FLOAT_EQ(PropsNearFake::sRadius, CSTATEMGR_DriveBy::kPropRadius);
    // The search is centred on the car itself, even at 30 m/s, unlike the trigger probe, which
    // looks ahead of the car.
    EXPECT_FLOAT_EQ(PropsNearFake::sPoint.x, 100.0f);
    const auto* s = static_cast<const CSTATE_DriveBy*>(m.GetStateObj(0));
    EXPECT_EQ(s->GetInfo().mKind, int(eDRIVE_BY_BILLBOARD));
    EXPECT_EQ(s->GetInfo().mSource, 0x51u);
    m.ExitWorld();
    PropsNearFake::sProps.clear();
    CSTATEMGR_DriveBy::sFindProps = savedProps;
    CSTATEMGR_DriveBy::sFindSection = savedSection;
}

// A standing sample cone as the world keeps it: a model with the sample
// disc's cone attributes and, around it, the spawn box whose event names it.
class StandingCone : public Sim::Model {
public:
    // WCollisionAssets must be loaded before a cone is made, because the constructor adds its box
    // to the world. The record is filled in before the trigger receives its address, and carries
    // the cone's instance handle as a key, through which the box leads back to the model.
    StandingCone(const UMath::Vector3& at, bool upright)
        : Sim::Model(nullptr, nullptr, UCrc32("cone"), 0),
          mAttributes(Attrib::FindCollection(stringhash32("smackable"), stringhash32(kltools::kSampleConePropName))) {
        mTransform = UMath::Matrix4::kIdentity;
        if (!upright) { // lying on its side: its up axis along the road
            mTransform.v1 = UMath::Vector4{0.0f, 0.0f, 1.0f, 0.0f};
            // The third axis turns along with the second, so the matrix remains a proper rotation:
            // x crossed with z gives minus y.
            mTransform.v2 = UMath::Vector4{0.0f, -1.0f, 0.0f, 0.0f};
        }
        mTransform.v3 = UMath::Vector4{at.x, at.y, at.z, 1.0f};
        mRecord.mEvent = 0xEB626F77u; // ESpawnSmackable
        mRecord.mPosition = at;
        mRecord.mModel = UTL::HandleToKey(GetInstanceHandle());
        mTrigger = std::make_unique<WTrigger>(mTransform, UMath::Vector3{0.2f, 0.38f, 0.2f},
                                              reinterpret_cast<const EventSys::StaticData*>(&mRecord),
                                              u32(WTrigger::kTriggerEnabled));
        WCollisionAssets::sWCollisionAssets->AddTrigger(mTrigger.get());
        mTrigger->UpdateBox(mTransform, UMath::Vector3{0.2f, 0.38f, 0.2f});
    }
    // The members are destroyed after this body, the trigger among them, so it has to be off the
    // world's list by then. Its event is cleared first because it points at mRecord, which belongs
    // to the cone and not to the trigger.
    ~StandingCone() override {
        mTrigger->mEvent.Set(nullptr);
        WCollisionAssets::sWCollisionAssets->RemoveTrigger(mTrigger.get());
    }
    void OnProcessFrame(float) override {}
    void GetTransform(UMath::Matrix4& out) const override { out = mTransform; }
    const Attrib::Instance& GetAttributes() const override { return mAttributes; }
    bool IsHidden() const override { return mHidden; }
    bool OnDraw(Sim::Packet*) override { return false; }

    struct {
        u32 mEvent;
        UMath::Vector3 mPosition;
        u32 mModel;
        UMath::Vector4 mOrientation{0.0f, 0.0f, 0.0f, 1.0f};
    } mRecord{};
    // The layout has to match the spawn event byte for byte: 4 + 12 + 4 + 16 = 36 with no padding.
    // mModel starts at byte 16, which is 12 bytes past the event word at the front.
    static_assert(sizeof mRecord == 36 && ESpawnSmackable::kModelField == 12);
    UMath::Matrix4 mTransform;
    Attrib::Instance mAttributes;
    std::unique_ptr<WTrigger> mTrigger;
    bool mHidden = false;
};

// The chunks are used in place in this buffer, so it is static and outlives the function that
// fills it, and it is aligned for the structures read from it.
alignas(16) unsigned char sConeWorld[16 * 1024];

// 5 x 5 cells of 20 m from (-50, -50), simulation space: the trigger boxes' grid.
void LoadConeWorld() {
    kltools::ChunkWriter w;
    kltools::WriteOpenGrid(w, -50.0f, 20.0f, 5);
    const std::vector<uint8_t> bytes = w.Take();
    ASSERT_LE(bytes.size(), sizeof sConeWorld);
    std::memcpy(sConeWorld, bytes.data(), bytes.size());
    std::vector<bChunk*> chunks;
    // Each chunk is an 8-byte header followed by GetSize bytes, so the next one starts at p + 8 +
    // size. Chunks with ID 0 are stepped over. The two that remain are used in file order, the
    // world map first and then the island.
    for (size_t p = 0; p < bytes.size();) {
        bChunk* c = reinterpret_cast<bChunk*>(sConeWorld + p);
        if (c->GetID() != 0) chunks.push_back(c);
        p += 8 + c->GetSize();
    }
    ASSERT_EQ(chunks.size(), 2u);
    WCollisionAssets::Init(WCollisionAssets::LoadWorldMap(chunks[0]), nullptr);
    WCollisionAssets::LoadIsland(chunks[1]);
    ASSERT_TRUE(WGridMaker::GridInitializedAndPopulated());
}

// The sample disc's cones, as the world stands them: a car passing them at
// speed hears each upright one with the cones' woosh kind; a cone lying
// ahead of the camera is a fallen prop; a hidden cone and one out of reach
// are not heard, nor is anything below the prop speed.
TEST_F(StateManagers, ASampleConePassedAtSpeedWooshesWithTheConesKind) {
    // The attributes' own allocator: the default one lives on a test's heap.
    AttribTest::DestroyDatabase();
    AttribTest::CountingAllocator alloc;
    // The override must be in place before the attribute pack is built and must last until the
    // database is gone. The end of the test therefore goes backwards: pack, database, then the
    // previous allocator.
    IAttribAllocator* const previous = AttribAlloc::OverrideAllocator(&alloc);
    auto pack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
    ASSERT_NE(pack->mVault, nullptr) << Attrib::GetVaultLoadFault();
    LoadConeWorld();
    auto* savedSection = CSTATEMGR_DriveBy::sFindSection;
    CSTATEMGR_DriveBy::sFindSection = nullptr;
    {
        // Simulation space (Y up); render x = sim z, y = -sim x, z = sim y.
        // From the simulation's memory: the boxes keep 32-bit addresses of the records.
        const std::unique_ptr<StandingCone> beside(new StandingCone({3.0f, 0.38f, 10.0f}, true)),
            hidden(new StandingCone({-3.0f, 0.38f, 12.0f}, true)), far(new StandingCone({0.0f, 0.38f, 40.0f}, true)),
            fallen(new StandingCone({0.5f, 0.2f, 4.0f}, false));
        hidden->mHidden = true;
        CSTATEMGR_DriveBy m;
        Enter(m, 7);
        // The upright cone at sim (3, 0.38, 10) is at render (10, -3, 0.38), 5 m ahead of the car
        // and 3 m to the side. The far one is 35 m ahead. The fallen one, at render (4, -0.5,
        // 0.2), is about 2.4 m from the point (2, 0, 1.5) ahead of the camera.
        SndCamera::m_v3WorldCarPos[0] = {5.0f, 0.0f, 0.0f}; // sim (0, 0, 5), driving along sim z
        SndCamera::m_CurCamPos[0] = {0.0f, 0.0f, 1.5f};
        SndCamera::m_CurCamDir[0] = {1.0f, 0.0f, 0.0f};
        // At 25 the upright and the fallen cone are heard, and the repeated row finds the same two
        // sources and kinds again, so the count stays at 2.
        const struct {
            float mSpeed;
            int mAttached;
        } cases[] = {{9.9f, 0}, {25.0f, 2}, {25.0f, 2}};
        for (const auto& c : cases) {
            SndCamera::m_WorldCarVel[0] = c.mSpeed;
            SndCamera::m_v3WorldCarVel[0] = {c.mSpeed, 0.0f, 0.0f};
            m.UpdateParams(0.02f);
            EXPECT_EQ(AttachedCount(m), c.mAttached) << c.mSpeed;
        }
        int upright = 0, down = 0;
        // Passes are told apart by mSource, the instance handle of the cone, because the order in
        // which the cones are found is not fixed here. With two states attached and one counted
        // for each of these cones, the hidden and the far one have none.
        for (int i = 0; i < m.GetStateCount(); ++i) {
            const auto* s = static_cast<const CSTATE_DriveBy*>(m.GetStateObj(i));
            if (!s->IsAttached()) continue;
            const stDriveByInfo& d = s->GetInfo();
            if (d.mSource == reinterpret_cast<uintptr_t>(beside->GetInstanceHandle())) {
                ++upright;
                EXPECT_EQ(d.mKind, kltools::kSampleConeWooshType);
                EXPECT_FLOAT_EQ(d.mPosition.x, 10.0f);
                EXPECT_FLOAT_EQ(d.mPosition.y, -3.0f);
                EXPECT_FLOAT_EQ(d.mPosition.z, 0.38f);
            } else if (d.mSource == reinterpret_cast<uintptr_t>(fallen->GetInstanceHandle())) {
                ++down;
                EXPECT_EQ(d.mKind, int(eDRIVE_BY_FALLEN_PROP));
            }
        }
        EXPECT_EQ(upright, 1);
        EXPECT_EQ(down, 1);
        m.ExitWorld();
    }
    CSTATEMGR_DriveBy::sFindSection = savedSection;
    // The cones went with the block above, and their destructors call into WCollisionAssets, so it
    // may be shut down only after that block has ended.
    WCollisionAssets::Shutdown();
    pack.reset();
    AttribTest::DestroyDatabase();
    AttribAlloc::OverrideAllocator(previous);
}

// The section lookup is a plain function pointer, so the section it should report is passed to it
// through this global.
int gSampleSection = -1;
int SampleSection(const bVector3&) { return gSampleSection; }

// The sample track's lamp post and overpass: in their section's trigger pack,
// heard as kinds 2 and 10; and the section's own tree, the pack's first
// sphere, heard as a tree. (The section events' pools outlive a test's heap:
// run within the test that made them.)
void SampleStraightsLampPostAndOverpassArePassesOfTheirKinds() {
    kltools::ChunkWriter track;
    kltools::BuiltTrack built;
    std::string error;
    ASSERT_TRUE(kltools::AppendDevelopmentTrack(track, &built, &error)) << error;
    const std::vector<kltools::TrackTriggerPlacement> triggers = kltools::SampleDriveByTriggers(built);
    ASSERT_EQ(triggers.size(), 2u);
    EXPECT_EQ(CSTATEMGR_DriveBy::KindForTriggerName(triggers[0].mTrigger.mTypeHash), int(eDRIVE_BY_LAMPPOST));
    EXPECT_EQ(CSTATEMGR_DriveBy::KindForTriggerName(triggers[1].mTrigger.mTypeHash), int(eDRIVE_BY_OVERPASS));
    ResetSectionEventsForTests();
    const kltools::TrackTriggerPlacement& overpass = triggers[1];
    gSampleSection = overpass.mSection;
    std::vector<uint8_t> chunks;
    kltools::AppendSectionScenery(&chunks, overpass.mSection, bVector2(0, 0), 40.0f, nullptr, &triggers);
    auto* saved = CSTATEMGR_DriveBy::sFindSection;
    CSTATEMGR_DriveBy::sFindSection = &SampleSection;
    PlatformReportSink sink = PlatformSetReportSink([](const char*) {});
    {
        LoadedBundle bundle(chunks);
        CSTATEMGR_DriveBy m;
        m.Initialize(7);
        m.EnterWorld(eSND_GAMEMODE_INGAME);
        const bVector3 at(overpass.mTrigger.mCentre.x, overpass.mTrigger.mCentre.y, overpass.mTrigger.mCentre.z);
        SndCamera::m_WorldCarVel[0] = 30.0f;
        // The number and the vector differ on purpose: 30 m/s passes the speed test, while a zero
        // vector moves the probe nowhere, so the car's own position is what is tried against the
        // trigger.
        SndCamera::m_v3WorldCarVel[0] = {0.0f, 0.0f, 0.0f}; // the probe at the car
        SndCamera::m_v3WorldCarPos[0] = at;
        m.UpdateParams(0.02f);
        ASSERT_EQ(AttachedCount(m), 1);
        EXPECT_EQ(static_cast<const CSTATE_DriveBy*>(m.GetStateObj(0))->GetInfo().mKind, int(eDRIVE_BY_OVERPASS));

        const EventTriggerPack* pack = emGetTriggerPack(overpass.mSection);
        ASSERT_NE(pack, nullptr);
        ASSERT_GE(pack->mNumTriggers, 1u);
        const EventTrigger& tree = pack->mTriggers.Get()[0];
        SndCamera::m_v3WorldCarPos[0] = {tree.mX, tree.mY, tree.mZ};
        m.UpdateParams(0.02f);
        const CSTATE_DriveBy* heard = nullptr;
        // The overpass may still hold its state, so the tree's pass is searched for by position.
        // The comparison can be exact because the car's probe plays no part in it: a pass takes
        // over the trigger's coordinates.
        for (int i = 0; i < m.GetStateCount(); ++i) {
            const auto* s = static_cast<const CSTATE_DriveBy*>(m.GetStateObj(i));
            if (s->IsAttached() && s->GetInfo().mPosition.x == tree.mX && s->GetInfo().mPosition.y == tree.mY) heard = s;
        }
        ASSERT_NE(heard, nullptr) << "the car at the tree hears no pass";
        EXPECT_EQ(heard->GetInfo().mKind, int(eDRIVE_BY_TREE)) << std::hex << "tree trigger 0x" << tree.mTypeHash;
        m.ExitWorld();
    }
    PlatformSetReportSink(sink);
    CSTATEMGR_DriveBy::sFindSection = saved;
    ResetSectionEventsForTests();
    ResetSceneryForTests();
}

int SectionSeven(const bVector3&) { return 7; }

TEST_F(StateManagers, TheWorldsDriveByTriggersAheadOfAMovingCarBecomePassesOfTheirKind) {
    emEventManagerInit();
    ResetSectionEventsForTests();
    kltools::TriggerPackDesc pack;
    pack.mSection = 7;
    pack.mTriggers.push_back({CSTATEMGR_DriveBy::kTriggerEventID, 0xF6D173D2u, {100.0f, 0.0f, 0.0f}, 6.0f}); // overpass
    pack.mTriggers.push_back({0x10008, 0xF40A48EFu, {100.0f, 0.0f, 0.0f}, 6.0f}); // another event: no pass
    kltools::ChunkWriter w;
    kltools::WriteTriggerPack(w, pack);
    const std::vector<uint8_t> chunks = w.Take();
    auto* saved = CSTATEMGR_DriveBy::sFindSection;
    CSTATEMGR_DriveBy::sFindSection = &SectionSeven;
    {
        LoadedBundle bundle(chunks);
        CSTATEMGR_DriveBy m;
        Enter(m, 7);
        // The trigger at x = 100 has a radius of 6. From 92 the probe reaches 95, 5 m short and
        // inside, though the car itself is 8 m away. From 90 it reaches 93, 7 m short. In the
        // first row the car stands on the centre, so only its speed can refuse the pass.
        const struct {
            float mSpeed, mX;
            bool mPass;
        } cases[] = {
            {4.9f, 100.0f, false}, // too slow
            {20.0f, 90.0f, false}, // the probe 3 m ahead is still 7 m short
            {20.0f, 92.0f, true},  // 5 m short
        };
        for (const auto& c : cases) {
            SndCamera::m_WorldCarVel[0] = c.mSpeed;
            SndCamera::m_v3WorldCarVel[0] = {c.mSpeed, 0.0f, 0.0f};
            SndCamera::m_v3WorldCarPos[0] = {c.mX, 0.0f, 0.0f};
            m.UpdateParams(0.02f);
            EXPECT_EQ(AttachedCount(m), c.mPass ? 1 : 0) << c.mSpeed << " at " << c.mX;
        }
        const auto* s = static_cast<const CSTATE_DriveBy*>(m.GetStateObj(0));
        EXPECT_EQ(s->GetInfo().mKind, int(eDRIVE_BY_OVERPASS));
        EXPECT_FLOAT_EQ(s->GetInfo().mPosition.x, 100.0f);
        EXPECT_FLOAT_EQ(s->GetInfo().mClosingSpeed, 20.0f);
        m.UpdateParams(0.02f);
        EXPECT_EQ(AttachedCount(m), 1) << "the same trigger again is within 0.5 m of its pass";
        m.ExitWorld();
    }
    CSTATEMGR_DriveBy::sFindSection = saved;
    ResetSectionEventsForTests();
    SampleStraightsLampPostAndOverpassArePassesOfTheirKinds();
}

// ---- Fountains ------------------------------------------------------------------------------------------

TEST_F(StateManagers, LeavingAFountainsRadiusDetachesItsStateInTheSameFrame) {
    CSTATEMGR_Enviro m;
    Enter(m, 5);
    const bVector3 fountains[2] = {{-2090.0f, 1969.0f, -2.0f}, {-1575.0f, 1881.0f, 18.0f}};
    CSTATEMGR_Enviro::SetFountainPositions(fountains, 2);
    SndCamera::m_v3WorldCarPos[0] = {-2090.0f, 1900.0f, -2.0f}; // 69 m
    m.UpdateParams(0.02f);
    // A fountain's state is found by the address of its entry in the array given to
    // SetFountainPositions, so that array has to stay in place for as long as the manager uses it.
    ASSERT_NE(m.GetStateObjFor(&fountains[0]), nullptr);
    EXPECT_EQ(AttachedCount(m), 1);
    SndCamera::m_v3WorldCarPos[0] = {-2090.0f, 1899.0f, -2.0f}; // 70 m
    m.UpdateParams(0.02f);
    EXPECT_EQ(AttachedCount(m), 0);
    SndCamera::NumPlayers = 0;
    // The car stands exactly on the second fountain, at distance 0, so the missing player is the
    // one reason left for nothing to be attached.
    SndCamera::m_v3WorldCarPos[0] = fountains[1];
    m.UpdateParams(0.02f);
    EXPECT_EQ(AttachedCount(m), 0) << "no player: nothing at all";
    m.ExitWorld();
}

// The report sink is a function pointer made from a lambda without captures, so the text it
// gathers has to be global. It is cleared before each damaged table, so a message from an earlier
// one cannot satisfy a later check.
std::string gReports;

TEST_F(StateManagers, TheTracksFountainTableIsReadAndDamagedTablesAreRefused) {
    const std::vector<bVector3> two = {{-2090.0f, 1969.0f, -2.0f}, {-1575.0f, 1881.0f, 18.0f}};
    PlatformReportSink sink = PlatformSetReportSink([](const char* t) { gReports += t; });
    {
        kltools::ChunkWriter w;
        kltools::WriteFountainTable(w, two);
        LoadedBundle bundle(w.Take());
        ASSERT_EQ(CSTATEMGR_Enviro::GetFountainCount(), 2);
        EXPECT_FLOAT_EQ(gFountainPositions[1].y, 1881.0f);
        EXPECT_FLOAT_EQ(gFountainPositions[1].z, 18.0f);
    }
    EXPECT_EQ(CSTATEMGR_Enviro::GetFountainCount(), 0) << "unloaded with its bundle";
    const std::vector<bVector3> many(103, bVector3(0.0f, 0.0f, 0.0f));
    // mCount is the count written in the table's header, whatever the number of positions really
    // written. The last row is both too many and without records, and the fault reported is the
    // first of these, so the count is held against the table's size before the data's length is
    // looked at.
    const struct {
        std::vector<bVector3> mPositions;
        u32 mCount;
        const char* mFault;
    } cases[] = {
        {two, 3, "truncated records"},
        {many, 103, "more fountains than the table holds"},
        {{}, 0xFFFFFFFFu, "more fountains than the table holds"},
    };
    for (const auto& c : cases) {
        gReports.clear();
        kltools::ChunkWriter w;
        kltools::WriteFountainTable(w, c.mPositions, c.mCount);
        LoadedBundle bundle(w.Take());
        EXPECT_EQ(CSTATEMGR_Enviro::GetFountainCount(), 0) << c.mFault;
        EXPECT_NE(gReports.find(std::string("fountain table refused: ") + c.mFault), std::string::npos) << gReports;
    }
    gReports.clear();
    {
        kltools::ChunkWriter w;
        // Written as a raw chunk, because WriteFountainTable would supply a full header. Six bytes
        // are too few for one, so the reader must refuse the table before it reads a count.
        w.Chunk(FountainChunks::kTable, std::vector<uint8_t>(6, 0));
        LoadedBundle bundle(w.Take());
        EXPECT_NE(gReports.find("fountain table refused: shorter than its header"), std::string::npos) << gReports;
    }
    PlatformSetReportSink(sink);
}

} // namespace
