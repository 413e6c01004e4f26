// The race cinematic's start: where the scene is placed and its heading,
// and the cases in which nothing plays.
#include "anim/anim_player.h"
#include "anim/cinematics/anim_directory.h"
#include "anim/nis_activity.h"
#include "anim/skeleton/anim_skeleton.h"
#include "anim/vehicle_test_support.h"
#include "audio/game_audio.h"
#include "gameplay/race/race_status.h"
#include "main/nis_race_links.h"
#include "messages/message_system.h"
#include "sim/events/moment_events.h"
#include "sim/iface/moment_event_calls.h"
#include "sim/iface/player_test_support.h"
#include "sim/iface/presentation_calls.h"
#include "sim/sim/sim_test_support.h"

#include <gtest/gtest.h>

namespace {

// A players' car standing at a place, facing along its transform's row 0.
class PlacedCar : public AnimTest::FakeCar {
public:
    PlacedCar(const UMath::Vector3& at, const UMath::Vector3& facing) : FakeCar(true), mAt(at), mFacing(facing) {}
    void GetTransform(UMath::Matrix4& out) const override {
        out = UMath::Matrix4::kIdentity;
        out.v0 = {mFacing.x, mFacing.y, mFacing.z, 0.0f};
        out.v3 = {mAt.x, mAt.y, mAt.z, 1.0f};
    }
    UMath::Vector3 mAt, mFacing;
};

// The race cinematic event, fired and run as the general queue runs it.
void PlayRaceNIS(unsigned marker, const char* scene, const char* type, int loadArgument, const char* pre,
                 const char* post) {
    ASSERT_TRUE(MomentEvents::FirePlayRaceNIS(marker, scene, type, 0, loadArgument, pre, post));
    EventSys::Flush(EventSys::kQueueGeneral);
}

class RaceCinematic : public SimTest::SimFixture {
protected:
    void SetUp() override {
        SimTest::SimFixture::SetUp();
        Verude::Init();
        AnimDirectory::Clear();
        CAnimPlayer::Clear();
        StartSim();
    }
    void TearDown() override {
        if (INIS* nis = UTL::Singleton<INIS>::Get()) nis->Release();
        Frame(Sim::kTickStep);
        SimTest::SimFixture::TearDown();
    }
    static NISActivity* Running() { return static_cast<NISActivity*>(UTL::Singleton<INIS>::Get()); }
};

TEST(RaceCinematicHeading, IsAFractionOfATurnFromTheFacing) {
    EXPECT_FLOAT_EQ(MomentEvents::HeadingFromDirection(0, 1), 1.0f);
    EXPECT_FLOAT_EQ(MomentEvents::HeadingFromDirection(1, 0), 0.75f);
    EXPECT_FLOAT_EQ(MomentEvents::HeadingFromDirection(-1, 0), 1.25f);
}

TEST_F(RaceCinematic, WithoutACarTheSceneStartsAtTheOrigin) {
    PlayRaceNIS(0, "Intro03", "Intro", 0, "", "");
    NISActivity* nis = Running();
    ASSERT_NE(nis, nullptr);
    EXPECT_EQ(nis->GetType(), NIS::kIntro);
    EXPECT_STREQ(nis->GetName(), "Intro03");
    const UMath::Vector3& at = nis->GetStartLocation();
    EXPECT_EQ(at.x, 0.0f);
    EXPECT_EQ(at.y, 0.0f);
    EXPECT_EQ(at.z, 0.0f);
}

TEST_F(RaceCinematic, TheSceneStandsAtThePlayersCarWithItsCars) {
    PlacedCar car({5, 1, 7}, {1, 0, 0});
    PlayRaceNIS(0, "Intro03", "Intro", 0, "", "");
    NISActivity* nis = Running();
    ASSERT_NE(nis, nullptr);
    const UMath::Vector3& at = nis->GetStartLocation();
    EXPECT_EQ(at.x, 5.0f);
    EXPECT_EQ(at.y, 1.0f);
    EXPECT_EQ(at.z, 7.0f);
    EXPECT_EQ(nis->GetGameCarCount(), 1) << "the car taken into the scene";
    bVector3 origin;
    unsigned short angle = 0;
    CAnimLocator::GetAnimOriginPosition(&origin, &angle, true);
    EXPECT_EQ(angle, 0xC000) << "three quarters of a turn";
    // A marker key naming no marker keeps the car's place.
    nis->Release();
    Frame(Sim::kTickStep);
    ASSERT_EQ(Running(), nullptr);
    PlayRaceNIS(0x1234, "Intro03", "Intro", 0, "", "");
    ASSERT_NE(Running(), nullptr);
    EXPECT_EQ(Running()->GetStartLocation().x, 5.0f);
}

// The cliff finish plays no scene: the first racer is flagged over the cliff
// and the sound is told. A crash scene stands where the local player's car was
// wrecked, facing the way the record saved, not where the car is now.
TEST_F(RaceCinematic, TheCliffFinishFlagsTheRacerAndACrashSceneStandsAtTheWreck) {
    PlacedCar car({5, 1, 7}, {1, 0, 0});
    GRaceStatus status;
    GRacerInfo* racer = status.AddSimablePlayer(&car);
    ASSERT_NE(racer, nullptr);
    UqXSound sound;
    UqXSound* const savedSound = g_pUqXSound;
    g_pUqXSound = &sound;
    PlayRaceNIS(0, "FINISHCAMCLIFF", "FinishCam", 0, "", "");
    EXPECT_EQ(Running(), nullptr) << "no cinematic plays";
    EXPECT_NE(racer->GetFlags() & 0x100u, 0u);
    EXPECT_EQ(sound.GetOverCliffs(), 1);
    g_pUqXSound = savedSound;

    racer->SaveCrashPosition(); // no rigid body: the cleared place, facing +z
    PlayerTest::LocalPlayer player(&car);
    PlayRaceNIS(0, "Crash01", "Replay", 0, "", "");
    NISActivity* nis = Running();
    ASSERT_NE(nis, nullptr);
    const UMath::Vector3& at = nis->GetStartLocation();
    EXPECT_EQ(at.x, 0.0f);
    EXPECT_EQ(at.z, 0.0f);
    bVector3 origin;
    unsigned short angle = 0xFFFF;
    CAnimLocator::GetAnimOriginPosition(&origin, &angle, true);
    EXPECT_EQ(angle, 0) << "the saved direction, not the car's facing";
}

TEST_F(RaceCinematic, NothingPlaysWhenTheStartIsRefused) {
    struct Case {
        const char* scene;
        const char* type;
        const char* why;
    };
    for (const Case& c : {Case{"", "Intro", "an empty scene name"}, Case{nullptr, "Intro", "no scene name"},
                          Case{"Intro03", "Intros", "a type name of no type"},
                          Case{"Jump01", "Moment", "a moment with the jump camera off"}}) {
        PlayRaceNIS(0, c.scene, c.type, 0, "", "");
        EXPECT_EQ(Running(), nullptr) << c.why;
    }
    // While one runs, a second start changes nothing of it.
    PlayRaceNIS(0, "Intro03", "Intro", 0, "", "");
    NISActivity* first = Running();
    ASSERT_NE(first, nullptr);
    PlayRaceNIS(0, "Other", "Outro", 0, "", "");
    EXPECT_EQ(Running(), first);
    EXPECT_STREQ(first->GetName(), "Intro03");
    EXPECT_EQ(first->GetType(), NIS::kIntro);
}

TEST_F(RaceCinematic, TheScriptsCallsAnswerFromTheRunningCinematic) {
    const Sim::PresentationCalls& c = Sim::gPresentationCalls;
    ASSERT_NE(c.mNISExists, nullptr);
    ASSERT_NE(Sim::gMomentEventCalls.mCreateNISActivity, nullptr);
    EXPECT_FALSE(c.mNISExists());
    EXPECT_EQ(c.mNISTypeFromString("INTRO"), NIS::kIntro);
    PlayRaceNIS(0, "Intro03", "Intro", 0, "", "");
    EXPECT_TRUE(c.mNISExists());
    c.mNISReleaseAndUnload();
    Frame(Sim::kTickStep);
    EXPECT_FALSE(c.mNISExists());
}

} // namespace
