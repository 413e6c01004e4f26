// The sample engine module end to end: loaded from memory with the sample
// disc's sound bank embedded, one game instance of its class plays the engine
// tone, and the rpm the game sends as member data moves the tone's measured
// pitch through the module's table; the instance's end stops the voice.
#include "sndlib/aems/module_bank.h"
#include "sndlib/aems/module_blocks.h"

#include "platform/ax/ax.h"
#include "platform/os_arena.h"
#include "platform/os_thread.h"
#include "sndlib/bank/snd_bank.h"
#include "sndlib/csis/csis.h"
#include "sndlib/system/snd_system.h"
#include "sndlib/voice/snd_voice.h"
#include "tools/snd/engine_module_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

alignas(64) u8 sEngineModuleHeap[256 * 1024];
alignas(8) u8 sEngineModuleSystem[256];

// A bump allocator over a static arena: Csis instances and adaptors.
class EngineModuleArena final : public Uq::Allocator::ICoreAllocator {
public:
    void* Alloc(unsigned long size, const char*, unsigned) override {
        if (mUsed + size > sizeof mArena) return nullptr;
        void* p = mArena + mUsed;
        mUsed += (size + 15) & ~15ul;
        return p;
    }
    void* Alloc(unsigned long size, const char* n, unsigned f, unsigned, unsigned) override { return Alloc(size, n, f); }
    void Free(void*, unsigned long) override {}
    alignas(16) u8 mArena[8192];
    unsigned long mUsed = 0;
};
EngineModuleArena sEngineModuleCore;

// Zero crossings upwards per second of the left channel.
double Fundamental(const std::vector<s16>& lr) {
    int crossings = 0;
    size_t first = 0, last = 0;
    for (size_t i = 2; i < lr.size(); i += 2) {
        if (lr[i - 2] < 0 && lr[i] >= 0) {
            if (!crossings) first = i / 2;
            last = i / 2;
            ++crossings;
        }
    }
    return crossings < 2 ? 0 : (crossings - 1) * 32000.0 / double(last - first);
}

class EngineModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PlatformArenaInit());
        SNDSYSI_resetfortests();
        SNDBANKI_resetfortests();
        Csis::System::ResetForTests();
        sEngineModuleCore.mUsed = 0;
        Csis::System::SetAllocator(&sEngineModuleCore);
        ASSERT_EQ(Csis::System::Init(), 0);
        Snd::System::VectorToCsisMutex();
        Snd::System::SetVoices(Snd::kDeviceHardware, 16);
        Snd::Memory::SetHeap(Snd::kDeviceSoftware, sEngineModuleHeap, sizeof(sEngineModuleHeap));
        ASSERT_EQ(Snd::System::Init(0), 0);
        std::vector<u8> sys = kltools::BuildEngineModuleSystem();
        ASSERT_LE(sys.size(), sizeof sEngineModuleSystem);
        std::memcpy(sEngineModuleSystem, sys.data(), sys.size());
        Csis::System::Lock();
        Csis::System::Subscribe(sEngineModuleSystem);
        Csis::System::Unlock();
        std::vector<u8> bank = kltools::BuildEngineModuleBank();
        // In place where the voices reach the embedded samples and no allocator hands them out.
        u8* at = static_cast<u8*>(OSGetMEM2ArenaHi()) - ((bank.size() + 0xFFFF) & ~size_t{0xFFFF});
        std::memcpy(at, bank.data(), bank.size());
        DataFault fault;
        mBank = SNDAEMS_addmodulebank(reinterpret_cast<AemsDef::ModuleBank*>(at), u32(bank.size()), "FX_ENGINE", 0,
                                      nullptr, &fault);
        ASSERT_GT(mBank, 0) << fault.mText;
        mImage = reinterpret_cast<AemsDef::ModuleBank*>(at);
    }
    void TearDown() override {
        SNDAEMSI_restore();
        SNDSYSI_resetfortests();
        Csis::System::ResetForTests();
    }
    std::vector<s16> Render(int frames) {
        std::vector<s16> out(static_cast<size_t>(frames) * AX_FRAME_SAMPLES * 2);
        for (int f = 0; f < frames; ++f) {
            AXRenderFrame(out.data() + static_cast<size_t>(f) * AX_FRAME_SAMPLES * 2);
            PlatformWaitWokenThreads();
        }
        return out;
    }
    int mBank = -1;
    AemsDef::ModuleBank* mImage = nullptr;
};

TEST_F(EngineModuleTest, TheGamesRpmMovesTheMeasuredPitchOfTheModulesVoice) {
    EXPECT_GE(s32(CsisBe(mImage->mPatchHandle, 4)), 0) << "the embedded bank is registered";
    Csis::InterfaceId id{kltools::kEngineModuleClassName, kltools::kEngineModuleSystem, kltools::kEngineModuleClass};
    Csis::ClassHandle cls;
    ASSERT_EQ(cls.Set(&id), 0);
    Csis::Class* engine = nullptr;
    s32 rpm = 3000;
    ASSERT_EQ(Csis::Class::CreateInstance(&cls, reinterpret_cast<Csis::Parameter*>(&rpm), &engine), 0);
    ASSERT_EQ(SNDAEMSI_liveinstances(mBank, 0), 1);

    for (s32 r : {3000, 4500, 1500}) {
        SCOPED_TRACE(r);
        rpm = r;
        engine->SetMemberData(reinterpret_cast<Csis::Parameter*>(&rpm));
        Render(40); // the module's next ticks apply the pitch; the level settles
        double hz = Fundamental(Render(400));
        EXPECT_NEAR(hz, 100.0 * r / 3000.0, 100.0 * r / 3000.0 * 0.03);
    }

    // The game's release ends the module instance and its teardown stops the tone.
    engine->Release();
    Render(40);
    EXPECT_EQ(SNDAEMSI_liveinstances(mBank, 0), 0);
    std::vector<s16> after = Render(20);
    int loud = 0;
    for (s16 x : after) loud += x != 0;
    EXPECT_EQ(loud, 0) << "silent once the module is gone";
}

// A player record over the embedded bank: patch 1 is the 0.25 s one-shot beep.
struct Player {
    AemsDef::PLAYERSTATE mState;
    AemsDef::PLAYERINPUT mInputs[1];
    s32 mPosition[2];
};
struct SampleTable {
    s32 mCount;
    AemsDef::AEMSSAMPLE mEntries[2];
};
alignas(8) AemsDef::ModuleBank sFakeBank; // static: the record's slots hold 32 bits
SampleTable sSamples;

TEST_F(EngineModuleTest, PlayerStopsPausesResumesAndRetriesOnlyWhenAskedAgain) {
    using namespace AemsDef;
    std::memcpy(sFakeBank.mPatchHandle, mImage->mPatchHandle, 4);
    sSamples = {2, {{1, {}, kPlayerBank}, {99, {}, kPlayerBank}}}; // entry 1: no such patch
    Player p{};
    p.mState.mBank.Set(&sFakeBank);
    p.mState.mSamples.Set(reinterpret_cast<const u8*>(&sSamples));
    p.mState.mVoice = -1;
    p.mState.mKind = kPlayerNone;
    p.mState.mInputCount = 1;
    p.mState.mHasPosition = 1;
    p.mInputs[0] = {kInPitch, {}, 4096, 4096};
    ASSERT_TRUE(sndaemsfuncs[kFnPlayer].mCheck(&p, sizeof p));
    auto step = [&](s32 state) {
        p.mState.mStateInput = state;
        SNDSYS_entercritical();
        s32 r = SNDAEMSI_updateplayer(&p);
        SNDSYS_leavecritical();
        return r;
    };

    EXPECT_EQ(step(1), 1);
    int voice = p.mState.mVoice;
    ASSERT_GE(voice, 0);
    EXPECT_NEAR(p.mPosition[0], 250, 2) << "ms still to play";
    EXPECT_NEAR(p.mPosition[1], 0, 2) << "ms played";
    Render(20);
    EXPECT_EQ(step(1), 1);
    EXPECT_GT(p.mPosition[1], 0);
    EXPECT_EQ(step(2), 0) << "paused";
    EXPECT_EQ(step(1), 1);
    EXPECT_EQ(p.mState.mVoice, voice) << "resumed, not played again";
    EXPECT_EQ(step(0), 0);
    EXPECT_EQ(SNDover(voice), 1) << "stopped";
    EXPECT_EQ(p.mState.mKind, kPlayerNone);
    EXPECT_EQ(p.mPosition[0], 0);

    // A play that fails is not retried while the state stays 1.
    p.mState.mSampleIndex = 1;
    EXPECT_EQ(step(1), 0);
    EXPECT_LT(p.mState.mVoice, 0);
    p.mState.mSampleIndex = 0;
    EXPECT_EQ(step(1), 0);
    EXPECT_LT(p.mState.mVoice, 0);
    EXPECT_EQ(step(0), 0);
    EXPECT_EQ(step(1), 1) << "leaving 1 and coming back plays";

    // A sound that ends by itself resets the outputs at the next update.
    Render(200);
    EXPECT_EQ(step(1), 0);
    EXPECT_EQ(p.mState.mKind, kPlayerNone);
    EXPECT_EQ(p.mPosition[1], 0);
}

} // namespace
