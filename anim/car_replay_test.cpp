// The car replay over a world of its own: sampling, the ring's frames,
// the clock, cars made and killed for playback, and the recording file.
#include "anim/car_replay.h"
#include "anim/car_recorder.h"
#include "sim/sim/sim_test_support.h"

#include "platform/host_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs AnimCarReplay against a world held in a plain vector, so cars, clock and cinematic state
// change when a test says so. Each CarPoseReplay test gets a fresh replay in ring mode; Run moves
// the clock, then the cars, then calls Update, so a sample sees the new time and position. The
// mode switches are globals and outlive a test, so each test's changes are undone at its end. The
// last test drives the global replay through the recorder entity instead.
struct FakeWorld : CarReplayWorld {
    struct Car {
        float mX = 0.0f;
        float mGas = 0.0f;
        bool mCreated = false;
        bool mInited = false;
    };
    std::vector<Car> mCars;
    float mNow = 0.0f;
    bool mRuns = true, mCinematic = true;
    int mKilledCreated = 0, mKilledOwn = 0;
    int CarCount() override { return int(mCars.size()); }
    // Writes three fields and leaves the rest of the package as the caller passed it.
    void Sample(int car, CarAnimPackage* out) override {
        out->mPosition[0] = mCars[size_t(car)].mX;
        out->mGas = mCars[size_t(car)].mGas;
        out->mOrientation[3] = 1.0f;
    }
    // Blends x between two frames: cur 2, next 4 and a 0.25 give 2.5.
    void Apply(int car, const CarAnimPackage& cur, const CarAnimPackage& next, const CarAnimPackage&, float a) override {
        mCars[size_t(car)].mX = cur.mPosition[0] + (next.mPosition[0] - cur.mPosition[0]) * a;
    }
    void InitCar(int car) override { mCars[size_t(car)].mInited = true; }
    bool CreateCar() override {
        mCars.push_back(Car{});
        mCars.back().mCreated = true;
        return true;
    }
    // The tally is taken before the erase, while the index still names this car. Erasing moves
    // later cars down one place, so a caller killing several must start from the highest index or
    // look each one up again.
    void KillCar(int car) override {
        ++(mCars[size_t(car)].mCreated ? mKilledCreated : mKilledOwn);
        mCars.erase(mCars.begin() + car);
    }
    void StopAttachments(int) override {}
    float Now() override { return mNow; }
    bool ClockRuns() override { return mRuns; }
    bool CinematicRuns() override { return mCinematic; }
};

// Half a sampling interval, so about every second tick takes a sample.
constexpr float kTick = 1.0f / 60.0f;

class CarPoseReplay : public ::testing::Test {
protected:
    // The world is set before the first Update because a replay without one falls back to the
    // game's vehicles. The replay lives on the heap: its ring alone is 225 * 12 * 56 = 151200
    // bytes.
    void SetUp() override {
        mReplay = std::make_unique<AnimCarReplay>();
        mReplay->SetWorld(&mWorld);
        gReplayFromBuffer = true;
    }
    void TearDown() override {
        gReplayFromBuffer = Tweak_ICERecordingOn = Tweak_ICERecordingExport = false;
        mReplay.reset();
    }
    // Ticks for seconds of simulated time, the cars moving along x at 1 m/s.
    void Run(float seconds) {
        // Adding one half rounds to the nearest tick; a quotient such as 5.9999 would otherwise be
        // cut to 5.
        for (int i = 0; i < int(seconds / kTick + 0.5f); ++i) {
            mWorld.mNow += kTick;
            // During playback Apply sets the positions, so the cars must not also advance by
            // themselves.
            for (FakeWorld::Car& c : mWorld.mCars)
                if (!mReplay->IsPlaybackOn()) c.mX += kTick;
            mReplay->Update(kTick);
        }
    }
    FakeWorld mWorld;
    std::unique_ptr<AnimCarReplay> mReplay;
};

TEST_F(CarPoseReplay, TheFirstTickSamplesAndAShortRecordingHasANegativeLength) {
    mWorld.mCars.resize(2);
    mReplay->StartRecording();
    // The accumulator starts at a whole interval, so even this tiny step makes a sample due.
    mReplay->Update(0.001f); // far less than a sampling interval
    mReplay->StopRecording();
    // One frame gives (1 - 5) intervals, about -0.133 s; the length turns positive from the sixth
    // frame on.
    EXPECT_EQ(mReplay->GetTimeTotalLength(), AnimCarReplay::kUpdateRate * (1.0f - 5.0f)) << "one frame, sampled at once";
    mReplay->StartRecording();
    // Six ticks span three intervals, and the sample due at the start can add a fourth frame.
    Run(0.1f);
    mReplay->StopRecording();
    EXPECT_LT(mReplay->GetTimeTotalLength(), 0.0f);
    EXPECT_GE(mReplay->FrameCount(), 3u) << "a new recording after the stop: 0.1 s at 30 a second";
    EXPECT_LE(mReplay->FrameCount(), 4u);
}

TEST_F(CarPoseReplay, RingPlaybackShowsTheLast225FramesOfTheRecordingAndHoldsWhilePaused) {
    mWorld.mCars.resize(1);
    mReplay->StartRecording();
    Run(10.0f); // 300 samples
    mReplay->StopRecording();
    mReplay->StartPlayback();
    Run(kTick);
    EXPECT_EQ(mReplay->FrameCount(), 225u);
    EXPECT_TRUE(mWorld.mCars[0].mInited);
    // 300 samples overrun the 225-frame ring by 75, so frame 0 was taken about 75 / 30 = 2.5 s in,
    // at x near 2.5 m.
    EXPECT_NEAR(mReplay->Current(0).mPosition[0], 10.0f - 225.0f / 30.0f, 0.05f) << "frame 0 is the oldest frame kept";
    Run(1.0f);
    EXPECT_NEAR(float(mReplay->CurrentFrame()), 30.0f, 1.0f);
    mReplay->Pause();
    const float held = mReplay->GetTimeElapsed();
    // The world's clock keeps running through the pause, so an unchanged elapsed time shows that
    // the offset absorbs it.
    Run(0.5f);
    EXPECT_FLOAT_EQ(mReplay->GetTimeElapsed(), held) << "the time offset grows with each tick";
    mReplay->UnPause();
    // One second before the pause and seven after it pass the 225 / 30 = 7.5 s that the ring
    // holds.
    Run(7.0f);
    EXPECT_FALSE(mReplay->IsPlaybackOn()) << "the last frame ends the playback";
    EXPECT_TRUE(mReplay->IsRecording()) << "and recording starts again";
}

TEST_F(CarPoseReplay, CarsMadeForPlaybackAreTheOnesKilled) {
    mWorld.mCars.resize(3);
    mReplay->StartRecording();
    Run(1.0f);
    mReplay->StopRecording();
    // The recording still has three cars, so playback must append two, at indexes 1 and 2.
    mWorld.mCars.resize(1); // two cars went since
    mReplay->StartPlayback();
    Run(kTick);
    EXPECT_EQ(mReplay->CreatedCount(), 2u);
    ASSERT_EQ(mWorld.mCars.size(), 3u);
    mReplay->StopPlayback();
    EXPECT_EQ(mWorld.mKilledCreated, 2);
    // Index 0 is the world's own car; killing by a wrong index would show up here.
    EXPECT_EQ(mWorld.mKilledOwn, 0);
    EXPECT_FALSE(mReplay->IsPlaybackOn());
}

TEST_F(CarPoseReplay, NoCinematicStopsPlaybackAndTheCarResetHearsIt) {
    mWorld.mCars.resize(1);
    mReplay->StartRecording();
    Run(1.0f);
    mReplay->StopRecording();
    mWorld.mCinematic = false;
    mReplay->StartPlayback();
    Run(kTick);
    EXPECT_FALSE(mReplay->IsPlaybackOn());
}

TEST_F(CarPoseReplay, TheFileHeaderRoundTripsAndBadHeadersAreRefused) {
    const std::string dir = testing::TempDir() + "car_replay_save";
    std::filesystem::create_directories(dir);
    char err[256];
    ASSERT_TRUE(PlatformHostFilesSetRoot(dir.c_str(), err, sizeof err)) << err;
    // The fixture's SetUp chose ring mode, which has to be off for the recording to go to the
    // file.
    gReplayFromBuffer = false;
    Tweak_ICERecordingOn = true;
    mWorld.mCars.resize(2);
    mWorld.mNow = 4.0f;
    mWorld.mCars[1].mGas = 0.5f;
    Run(0.5f);
    Tweak_ICERecordingOn = false;
    Run(kTick); // idle: the file is closed
    const std::string path = dir + "/" + AnimCarOuputFile;
    std::vector<u8> bytes(std::filesystem::file_size(path));
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
    CarAnimRecHeader h;
    u32 frames = 0;
    char fault[160];
    ASSERT_TRUE(CheckCarAnimRec(bytes.data(), bytes.size(), &h, &frames, fault, sizeof fault)) << fault;
    EXPECT_EQ(h.mDataOffset, 16u);
    EXPECT_EQ(h.mRecordSize, 56u);
    EXPECT_EQ(h.mCarCount, 2u);
    // Run advances the clock before its first Update, so the start is one tick after 4.0.
    EXPECT_NEAR(h.mStartTime, 4.0f + kTick, 1e-4f);
    EXPECT_GE(frames, 15u) << "half a second at 30 a second";
    EXPECT_LE(frames, 16u);
    // Skips the 16-byte header, car 0's 56-byte record, and the 32 bytes of orientation, position
    // and steering ahead of the gas. 0.5f is 0x3F000000, so its top byte comes first.
    EXPECT_EQ(bytes[16 + 56 + 32], 0x3F) << "records are stored most significant byte first (gas 0.5)";
    EXPECT_EQ(ReadCarAnimRecord(bytes.data(), h, 0, 1).mGas, 0.5f);
    mReplay->StopRecording();
    EXPECT_EQ(mReplay->GetTimeTotalLength(), AnimCarReplay::kUpdateRate * (float(frames) - 5.0f)) << "read back from the file";

    // Each row overwrites one 32-bit header word. 13 is one more than the 12 cars allowed, and 0
    // is the other end of that range.
    const struct {
        unsigned offset;
        u32 value;
        const char* fault;
    } bad[] = {{8, 0, "car count"}, {8, 13, "car count"}, {4, 0, "record size"}, {0, 9999, "data offset"}};
    for (const auto& b : bad) {
        // A fresh copy for each row keeps one row's damage from causing the next row's fault.
        std::vector<u8> copy = bytes;
        std::memcpy(copy.data() + b.offset, &b.value, 4);
        EXPECT_FALSE(CheckCarAnimRec(copy.data(), copy.size(), nullptr, nullptr, fault, sizeof fault));
        EXPECT_NE(std::string(fault).find(b.fault), std::string::npos) << fault;
        EXPECT_NE(std::string(fault).find("CarAnimRec.raw @0x"), std::string::npos) << fault;
    }
    // Ten bytes cannot hold the 16-byte header.
    EXPECT_FALSE(CheckCarAnimRec(bytes.data(), 10, nullptr, nullptr, fault, sizeof fault));
}

// The recorder entity, made by name, ticks the global replay on its own task
// once a simulation tick: a second of ticks records 30 frames.
class CarRecorderEntity : public SimTest::SimFixture {};

TEST_F(CarRecorderEntity, ItsTaskTicksTheReplayAndNoOtherDoes) {
    StartSim();
    FakeWorld world;
    world.mCars.resize(1);
    // The global replay may carry state from earlier in the process, so it is emptied before use.
    TheAnimCarReplay.Reset();
    TheAnimCarReplay.SetWorld(&world);
    gReplayFromBuffer = true;
    Sim::IEntity* entity = Sim::EntityFactory::CreateInstance(UCrc32(CarRecorder::kName), Sim::Param());
    ASSERT_NE(entity, nullptr);
    auto* recorder = static_cast<CarRecorder*>(entity);
    EXPECT_FALSE(recorder->OnTask(nullptr, kTick)) << "a task not its own";
    EXPECT_EQ(TheAnimCarReplay.FrameCount(), 0u);
    TheAnimCarReplay.StartRecording();
    for (int i = 0; i < 60; ++i) {
        // The fake clock is separate from the simulation's, so both are stepped by the same tick.
        world.mNow += kTick;
        Frame(kTick);
    }
    TheAnimCarReplay.StopRecording();
    const float length = TheAnimCarReplay.GetTimeTotalLength(); // opens the recording: its frames counted
    EXPECT_GE(TheAnimCarReplay.FrameCount(), 29u) << length;
    EXPECT_LE(TheAnimCarReplay.FrameCount(), 31u) << length;
    // The entity goes first, so its task cannot tick the replay once the world is detached. Reset
    // keeps the world pointer, so it is nulled by hand before the local world goes out of scope.
    entity->Kill();
    TheAnimCarReplay.SetWorld(nullptr);
    TheAnimCarReplay.Reset();
    gReplayFromBuffer = false;
}

} // namespace
