// Engine voices: one per car with an engine, pitched by its rpm, quieter with
// distance, gone with the car; and the tone measured at the engine's output.
#include "audio/engine_voices.h"
#include "platform/ax/ax.h"
#include "platform/os_arena.h"
#include "platform/os_thread.h"
#include "sim/iface/engine.h"
#include "sim/iface/engine_audio.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sndlib/bank/snd_bank.h"
#include "sndlib/platform/snd_platform.h"
#include "sndlib/system/snd_system.h"
#include "sndlib/voice/chanpub.h"
#include "sndlib/voice/snd_voice.h"
#include "tools/snd/sound_bank_writer.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Plays engine sounds through the real sound library and checks the samples that come out. Fake
// cars join the game's vehicle lists when built and leave them when destroyed, so a test changes
// the cars, calls EngineVoices::Update to bring the voices into line, renders frames and measures
// the result. The library, its heap and the engine audio callbacks are static state that outlives
// a test, so the fixture resets the library before configuring it and clears the callbacks
// afterwards.
alignas(64) u8 sHeap[256 * 1024];

// The faces of a car's engine and gearbox that audio reads.
struct FakeEngine : IEngine {
    explicit FakeEngine(UCOM::Object* o) : IEngine(o) {}
    float GetNOSBoost() const override { return 1.0f; }
    float GetThrottle() const override { return 0.0f; }
    float GetRPM() const override { return mRpm; }
    float mRpm = 3000.0f;
};
struct FakeGearbox : ITransmission {
    explicit FakeGearbox(UCOM::Object* o) : ITransmission(o) {}
    GearID GetGear() const override { return mGear; }
    bool IsClutchEngaged() const override { return true; }
    float GetDriveTorque() const override { return 0.0f; }
    float GetEngineBrakingTorque() const override { return 0.0f; }
    float GetTorqueSplit() const override { return 0.0f; }
    float GetPerfectLaunchError() const override { return 0.0f; }
    GearID mGear = G_FIRST;
};

class Car : public UCOM::Object, public ISimable, public IVehicle {
public:
    // Bits to be combined: kEngine | kGearbox is 3 and builds both parts, while 0 gives a car that
    // is on the list but has neither.
    enum Parts { kEngine = 1, kGearbox = 2, kPlayer = 4 };
    explicit Car(int parts = kEngine) : UCOM::Object(6), ISimable(this), IVehicle(this) {
        AddToList(VEHICLE_ALL);
        if (parts & kPlayer) AddToList(VEHICLE_PLAYERS);
        // The part is built on the car as its UCOM object, which lets code holding only the car
        // reach its IEngine.
        if (parts & kEngine) mEngine = std::make_unique<FakeEngine>(this);
        if (parts & kGearbox) mGearbox = std::make_unique<FakeGearbox>(this);
    }
    // A destructor's body runs before members and bases go, so the car leaves its lists while
    // still whole and a later Update cannot meet a dead one.
    ~Car() override { UnList(); }
    const UMath::Vector3& GetPosition() const override { return mPosition; }
    IRigidBody* GetRigidBody() override { return nullptr; }
    void GetLinearVelocity(UMath::Vector3& v) const override { v = UMath::Vector3::kZero; }
    void GetAngularVelocity(UMath::Vector3& v) const override { v = UMath::Vector3::kZero; }
    bool IsRigidBodySimple() const override { return false; }
    void Kill() override {}
    ISimable* GetSimable() const override { return const_cast<Car*>(this); }
    void SetAnimating(bool) override {}
    bool IsAnimating() const override { return false; }
    bool IsStaging() const override { return false; }
    bool IsLoading() const override { return false; }
    bool IsDestroyed() const override { return false; }
    void CommitBehaviorOverrides() override {}
    void SetRired(float) override {}
    float GetSpeedometer() const override { return 0.0f; }
    void GlareOn(unsigned) override {}
    int GetDriverClass() const override { return 0; }
    void SetDriverClass(int) override {}
    int GetDriverStyle() const override { return 0; }
    void Deactivate() override {}

    UMath::Vector3 mPosition{0, 0, 0};
    // Members are destroyed before base classes, so the engine and gearbox go while the
    // UCOM::Object they were built on still exists.
    std::unique_ptr<FakeEngine> mEngine;
    std::unique_ptr<FakeGearbox> mGearbox;
};

// Supplies the point distances are measured from; at the origin, a car at {0, 0, 40} is simply 40
// away.
bool AtOrigin(UMath::Vector3* p) {
    *p = UMath::Vector3{0, 0, 0};
    return true;
}

// Zero crossings upwards per second of the left channel.
double Fundamental(const std::vector<s16>& lr) {
    int crossings = 0;
    size_t first = 0, last = 0;
    // Left and right samples alternate, so steps of 2 stay on the left channel; the start at 2
    // leaves a previous left sample to compare with.
    for (size_t i = 2; i < lr.size(); i += 2) {
        if (lr[i - 2] < 0 && lr[i] >= 0) {
            if (!crossings) first = i / 2;
            last = i / 2;
            ++crossings;
        }
    }
    // N crossings enclose N - 1 whole periods: 101 crossings spread over 32000 sample pairs give
    // 100 Hz. Silence has no crossings and returns 0, which also avoids a division by zero.
    return crossings < 2 ? 0 : (crossings - 1) * 32000.0 / double(last - first);
}

class EngineVoicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PlatformArenaInit());
        SNDSYSI_resetfortests();
        SNDBANKI_resetfortests();
        // The voice count and heap have to be in place before Init, as in the game's own start-up.
        Snd::System::SetVoices(Snd::kDeviceHardware, 16);
        Snd::Memory::SetHeap(Snd::kDeviceSoftware, sHeap, sizeof(sHeap));
        ASSERT_EQ(Snd::System::Init(0), 0);
        std::vector<uint8_t> bytes = kltools::BuildSampleSoundBank();
        // Sample data where the engine reaches it and no allocator hands it out.
        u8* at = static_cast<u8*>(OSGetMEM2ArenaHi()) - ((bytes.size() + 0xFFFF) & ~size_t{0xFFFF});
        // The size is rounded up to whole 64 KB steps, so a bank of 70000 bytes starts 131072
        // bytes below the arena's top.
        std::memcpy(at, bytes.data(), bytes.size());
        ASSERT_EQ(SNDbankadd(&mBank, reinterpret_cast<BANKVER5*>(at)), 8);
        Sim::gEngineAudioCalls = {nullptr, AtOrigin}; // rpm from the cars' own IEngine
    }
    void TearDown() override {
        // The test's cars are locals and already gone here, but a voice may still be playing, so
        // voices are stopped while the library is still up.
        EngineVoices::StopAll();
        Sim::gEngineAudioCalls = {};
        SNDSYSI_resetfortests();
    }
    std::vector<s16> Render(int frames) {
        std::vector<s16> out(static_cast<size_t>(frames) * AX_FRAME_SAMPLES * 2);
        for (int f = 0; f < frames; ++f) {
            AXRenderFrame(out.data() + static_cast<size_t>(f) * AX_FRAME_SAMPLES * 2);
            // The frame wakes the library's driver thread; waiting for it keeps its ticks in step
            // with the rendered frames, so the measured tone does not depend on scheduling.
            PlatformWaitWokenThreads();
        }
        return out;
    }
    int mBank = -1;
};

TEST(EngineVoiceLevels, PitchAndDistance) {
    EXPECT_EQ(EngineVoices::PitchMultForRpm(3000.0f), 4096);
    EXPECT_EQ(EngineVoices::PitchMultForRpm(6000.0f), 8192);
    // The expected pitch follows 4096 * rpm / 3000, held between 1 and 65535: a stopped engine
    // gives 1 rather than 0, and a huge rpm stays within 16 bits.
    EXPECT_EQ(EngineVoices::PitchMultForRpm(0.0f), 1);
    EXPECT_EQ(EngineVoices::PitchMultForRpm(1e9f), 65535);
    EXPECT_EQ(EngineVoices::LevelForDistance(0.0f), 127);
    EXPECT_EQ(EngineVoices::LevelForDistance(20.0f), 63);
    EXPECT_LT(EngineVoices::LevelForDistance(200.0f), EngineVoices::LevelForDistance(50.0f));
}

TEST_F(EngineVoicesTest, EachCarIsHeardAtItsRpmAndFallsSilentWhenItGoes) {
    auto car = std::make_unique<Car>();
    auto far = std::make_unique<Car>(0); // no engine: no voice
    far->mPosition = UMath::Vector3{0, 0, 40};
    EngineVoices::Update(mBank);
    int h = EngineVoices::HandleOf(car.get());
    ASSERT_GE(h, 0);
    EXPECT_EQ(EngineVoices::HandleOf(far.get()), -1);
    // The second pass changes the rpm of a voice already playing: 4500 rpm must move the tone from
    // 100 Hz to 150 Hz, within 4.5 Hz.
    for (float rpm : {3000.0f, 4500.0f}) {
        car->mEngine->mRpm = rpm;
        EngineVoices::Update(mBank);
        Render(40); // the level ramps in over two ticks
        double hz = Fundamental(Render(400));
        EXPECT_NEAR(hz, 100.0 * rpm / 3000.0, 100.0 * rpm / 3000.0 * 0.03) << rpm;
    }
    // A car that gains its engine after it was listed must get a voice at the next Update.
    far->mEngine = std::make_unique<FakeEngine>(far.get());
    EngineVoices::Update(mBank);
    int hf = EngineVoices::HandleOf(far.get());
    ASSERT_GE(hf, 0);
    // Both cars play at once, at distances 40 and 0, so only distance can explain the lower level.
    EXPECT_LT(sndgs.mVoices[SNDVOICEI_get(hf)].mFadeLevel, sndgs.mVoices[SNDVOICEI_get(h)].mFadeLevel);
    car.reset();
    EngineVoices::Update(mBank);
    EXPECT_EQ(SNDover(h), 1) << "the car left the list";
}

} // namespace
