// The car sound objects' test fixture: the audio system started (so module
// bindings are made), a player-car and an AI-car manager, one car audio
// state, and each object's link into the mix with its own input and output
// blocks, so a test sets the mix's outputs and reads the object's inputs.
#pragma once
#include "audio/mixer/dynamic_mixer.h"
#include "audio/system/audio_memory.h"
#include "audio/system/audio_test_support.h"
#include "audio/system/csis_bindings.h"
#include "platform/ax/ax.h"
#include "platform/os_thread.h"
#include "sndlib/aems/module_bank.h"
#include "tools/snd/game_audio_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace kltest {

struct CarSfxManager : CSTATEMGR_Base {
    const char* GetName() const override { return "test"; }
};

// One object's link into the mix.
struct CarSfxLink {
    explicit CarSfxLink(SndBase* o) : mIO(o->GetRuntimeID()) {
        mIO.SetDMixInputPtr(mIn);
        mIO.SetDMixOutputPtr(mOut);
        o->SetDMixIOPtr(&mIO);
    }
    // The 16-bit output slot `slot`.
    void Output(int slot, int value) {
        u32& w = mOut[slot / 2];
        w = (slot & 1) ? (w & 0xFFFFu) | u32(value) << 16 : (w & 0xFFFF0000u) | (u32(value) & 0xFFFFu);
    }
    int mIn[Velmoro::DMixIO::kInputs] = {};
    u32 mOut[Velmoro::DMixIO::kOutputWords] = {};
    Velmoro::DMixIO mIO;
};

// One event system of the sample disc's and one module bank registered, so
// that its classes' bindings get module instances (a looped module's plays
// on; a one-shot's ends when the module lets it go). Undone when it goes.
class SampleModules {
public:
    SampleModules(int eventSystem, const char* bankName) {
        const std::vector<uint8_t> system = kltools::BuildGameAudioEventSystem(eventSystem);
        const std::vector<uint8_t> bank = kltools::BuildGameAudioBank(bankName);
        EXPECT_FALSE(system.empty());
        EXPECT_FALSE(bank.empty()) << bankName;
        if (system.empty() || bank.empty()) return;
        mSystem = gAudioMemoryManager.AllocateMemory(int(system.size()), "test event system", false);
        std::memcpy(mSystem, system.data(), system.size());
        Csis::System::Lock();
        Csis::System::Subscribe(mSystem);
        Csis::System::Unlock();
        void* image = gAudioMemoryManager.AllocateMemory(int(bank.size()), bankName, false);
        std::memcpy(image, bank.data(), bank.size());
        DataFault fault;
        mBank = SNDAEMS_addmodulebank(static_cast<AemsDef::ModuleBank*>(image), u32(bank.size()), bankName, 0, nullptr, &fault);
        EXPECT_GE(mBank, 0) << fault.mText;
    }
    ~SampleModules() {
        if (mBank >= 0) SNDAEMS_removemodulebank(mBank);
        if (!mSystem) return;
        Csis::System::Lock();
        Csis::System::Unsubscribe(mSystem);
        Csis::System::Unlock();
    }
    SampleModules(const SampleModules&) = delete;
    SampleModules& operator=(const SampleModules&) = delete;

private:
    void* mSystem = nullptr; // in the audio pool, which the fixture's end clears
    int mBank = -1;
};

// A sample module heard: what the mixer renders, and the level of one tone in it.
struct HeardModule {
    static constexpr int kTick = 6; // audio frames (96 samples) to a variable tick, 18 ms
    static constexpr size_t kWindow = 640; // 20 ms of samples
    // The level in dBFS of hz in the summed channels of a 20 ms window
    // from `from`, through a Blackman-Harris window (sidelobes 92 dB down).
    static double Band(const std::vector<s16>& lr, size_t from, double hz) {
        double c = 0.0, s = 0.0;
        for (size_t i = 0; i < kWindow; ++i) {
            const double q = 2.0 * M_PI * double(i) / double(kWindow - 1);
            const double win = 0.35875 - 0.48829 * std::cos(q) + 0.14128 * std::cos(2.0 * q) - 0.01168 * std::cos(3.0 * q);
            const double x = (double(lr[2 * (from + i)]) + double(lr[2 * (from + i) + 1])) / 65536.0 * win;
            c += x * std::cos(2.0 * M_PI * hz * double(from + i) / 32000.0);
            s += x * std::sin(2.0 * M_PI * hz * double(from + i) / 32000.0);
        }
        return 20.0 * std::log10(2.0 * std::hypot(c, s) / (0.35875 * double(kWindow)) + 1e-12);
    }
    // Renders `frames` more audio frames onto lr (interleaved stereo).
    static void Render(std::vector<s16>& lr, int frames) {
        const size_t at = lr.size();
        lr.resize(at + size_t(frames) * AX_FRAME_SAMPLES * 2);
        for (int f = 0; f < frames; ++f) {
            AXRenderFrame(lr.data() + at + size_t(f) * AX_FRAME_SAMPLES * 2);
            PlatformWaitWokenThreads();
        }
    }
};

class CarSfxFixture : public AudioSystemFixture {
protected:
    void SetUp() override {
        AudioSystemFixture::SetUp();
        StartAudio();
        mPlayers.Initialize(2);
        mAI.Initialize(3);
        mCar.mContext = 0;
        mCar.mServiced = true;
        mCar.mMaxRPM = 7000.0f;
        mCar.mDriveline.mGear = 2;
        mCar.mDriveline.mClutchPosition = 1.0f;
    }
    void TearDown() override {
        mPlayers.ExitWorld();
        mAI.ExitWorld();
        mLinks.clear();
        AudioSystemFixture::TearDown();
    }
    // A state of manager m holding the objects of the mask, attached to the car.
    UqXCar* State(CSTATEMGR_Base& m, int objects) {
        CSTATE_Base* s = m.CreateState(0);
        if (!s) return nullptr;
        s->Setup(objects);
        s->Attach(&mCar);
        return static_cast<UqXCar*>(s);
    }
    template <class T>
    static T* Object(UqXCar* s, int index) {
        SFX_Base* o = s ? s->GetSFXObject(index) : nullptr;
        return o && o->GetTypeInfo() == &T::s_TypeInfo ? static_cast<T*>(o) : nullptr;
    }
    template <class T>
    static T* Ctl(UqXCar* s, int index) {
        SFXCTL* c = s ? s->GetSFXCTLObject(index) : nullptr;
        return c && c->GetTypeInfo() == &T::s_TypeInfo ? static_cast<T*>(c) : nullptr;
    }
    CarSfxLink& LinkTo(SndBase* o) { return *mLinks.emplace_back(std::make_unique<CarSfxLink>(o)); }

    UqX_CarState mCar;
    CarSfxManager mPlayers, mAI;
    std::vector<std::unique_ptr<CarSfxLink>> mLinks;
};

} // namespace kltest
