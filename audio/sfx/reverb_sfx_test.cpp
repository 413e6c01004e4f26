// The reverb object over its preset files on a test disc: the front end's
// garage preset, the game's hills and each switch in the tunnel controller's
// reset frame, the wet sends scaled by the mix, the slots sharing a file, the
// non-owner that never switches, and presets missing or refused by name.
#include "audio/sfx/reverb_sfx.h"

#include "audio/controllers/enviro_controllers.h"
#include "audio/sfx/car_sfx_test_support.h"
#include "audio/sfx/engine_audio_keys.h"
#include "audio/system/aems_manager.h"
#include "platform/os_report.h"
#include "platform/os_thread.h"
#include "tools/snd/fx_preset_writer.h"
#include "tools/snd/game_audio_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <utility>
#include <string>
#include <vector>

namespace {

constexpr int kReverbObject = 1 << 13;

std::vector<std::string> sReverbReports;
void CaptureReverbReport(const char* text) { sReverbReports.emplace_back(text); }

class ReverbPresets : public kltest::CarSfxFixture {
protected:
    void SetUp() override {
        SFXObj_Reverb::Provide(); // before the fixture registers the classes
        CarSfxFixture::SetUp();
        sReverbReports.clear();
        mSavedSink = PlatformSetReportSink(&CaptureReverbReport);
        for (const char* file : ReverbPresetKeys::kFiles)
            Preset(file, kltools::BuildEchoFxPreset(kltools::SampleReverbEchoMs(file)));
    }
    void TearDown() override {
        PlatformSetReportSink(mSavedSink);
        CarSfxFixture::TearDown();
    }
    void Preset(const std::string& file, const std::vector<uint8_t>& bytes) {
        DiscFile("SOUND/FXEdit/" + file, std::string(bytes.begin(), bytes.end()));
    }
    // A player-car state in the world of `mode` with its reverb object, its
    // tunnel controller and the object's link into the mix, its presets read.
    struct Car {
        CSTATE_Base* mState = nullptr;
        SFXObj_Reverb* mReverb = nullptr;
        SFXCTL_Tunnel* mTunnel = nullptr;
        kltest::CarSfxLink* mLink = nullptr;
    };
    Car Start(eSndGameMode mode) {
        if (!mPlayers.IsInWorld()) mPlayers.EnterWorld(mode);
        if (g_pUqXSound) g_pUqXSound->SetSndGameMode(mode);
        Car c;
        UqXCar* s = State(mPlayers, kReverbObject); // attaching it asks for the presets
        c.mState = s;
        c.mReverb = Object<SFXObj_Reverb>(s, 13);
        c.mTunnel = Ctl<SFXCTL_Tunnel>(s, 4);
        if (!c.mReverb || !c.mTunnel) return c;
        c.mLink = &LinkTo(c.mReverb);
        c.mLink->Output(0, 32767);
        ReadFiles();
        return c;
    }
    // Audio frames until the sound-data manager has nothing left to read and
    // every requester has been told (files listed already are told at the next frame).
    static void ReadFiles() {
        for (int f = 0; f < 60; ++f) {
            for (int i = 0; i < 2000 && IsQueuedFileBusy(); ++i) {
                bServiceFileSystem();
                ServiceQueuedFiles();
                THREAD_yield(1);
            }
            gAEMSMgr->Update();
            if (!gAEMSMgr->AreResourceLoadsPending() && gAEMSMgr->GetNumRequests() == 0) return;
        }
    }
    // One audio frame of the car's state: controllers and objects, then the objects' updates.
    static void Frame(const Car& c, float dt = 0.02f) {
        c.mState->UpdateParams(dt);
        c.mState->ProcessUpdate();
    }
    // Frames until the tunnel controller's reset request; the frame it came in (1 = the next), -1 for none.
    static int FramesToReset(const Car& c, int limit) {
        for (int f = 1; f <= limit; ++f) {
            const int before = SFXObj_Reverb::GetInstalledPreset();
            Frame(c);
            if (c.mTunnel->IsResetRequested()) return f;
            EXPECT_EQ(SFXObj_Reverb::GetInstalledPreset(), before) << "frame " << f << ": only a reset switches";
        }
        return -1;
    }

    PlatformReportSink mSavedSink = nullptr;
};

TEST_F(ReverbPresets, TheFrontEndStartsInTheGarageAndNeverSwitchesOrScales) {
    const Car c = Start(eSND_GAMEMODE_FRONTEND);
    ASSERT_NE(c.mReverb, nullptr);
    ASSERT_TRUE(c.mReverb->IsStarted());
    ASSERT_NE(SFXObj_Reverb::m_pFXEditModule[0], nullptr);
    EXPECT_EQ(SFXObj_Reverb::m_pFXEditModule[1], nullptr) << "only the first processor is made";
    EXPECT_EQ(SFXObj_Reverb::GetInstalledPreset(), SFXObj_Reverb::kFrontEndPreset);
    EXPECT_STREQ(ReverbPresetKeys::kFiles[SFXObj_Reverb::kFrontEndPreset], "Garage.fx");
    EXPECT_TRUE(c.mTunnel->IsReverbOwner());
    // The controller moves to the front end's module and asks for its reset; the preset stays.
    bool reset = false;
    for (int f = 0; f < 40; ++f) {
        Frame(c);
        reset = reset || c.mTunnel->IsResetRequested();
        EXPECT_EQ(SFXObj_Reverb::GetInstalledPreset(), SFXObj_Reverb::kFrontEndPreset) << "frame " << f;
    }
    EXPECT_TRUE(reset);
    c.mLink->Output(0, 16384);
    c.mTunnel->mOutputs[0] = c.mTunnel->mOutputs[2] = 20000;
    c.mReverb->UpdateParams(0.02f);
    EXPECT_EQ(c.mTunnel->mOutputs[0], 20000);
    EXPECT_EQ(c.mTunnel->mOutputs[2], 20000);
}

TEST_F(ReverbPresets, InGameTheHillsStandUntilEachResetFrameSwitchesToTheModuleThen) {
    const Car c = Start(eSND_GAMEMODE_INGAME);
    ASSERT_NE(c.mReverb, nullptr);
    ASSERT_TRUE(c.mReverb->IsStarted());
    EXPECT_EQ(SFXObj_Reverb::GetInstalledPreset(), SFXObj_Reverb::kInGamePreset);
    EXPECT_STREQ(ReverbPresetKeys::kFiles[SFXObj_Reverb::kInGamePreset], "Hills.fx");
    EXPECT_EQ(c.mTunnel->GetRequestedModule(), 8) << "the controller starts on the processor's module";
    // The open road's city module (9) after the module in force has faded out.
    ASSERT_GT(FramesToReset(c, 40), 0);
    EXPECT_EQ(c.mTunnel->GetCurrentModule(), 9);
    EXPECT_EQ(SFXObj_Reverb::GetInstalledPreset(), 9);
    EXPECT_STREQ(ReverbPresetKeys::kFiles[9], "City_Open.fx");
    for (int f = 0; f < 20; ++f) Frame(c);
    // A tunnel's module: module 9's 120 ms fade-out ends in the first 20 ms
    // frame past it (the seventh), the switch comes one frame later; leaving
    // the tunnel, module 5's 300 ms end in the sixteenth, the switch in the next.
    const struct {
        int mModule, mFrames;
        const char* mFile;
    } switches[] = {{5, 8, "Simple_Tunnel.fx"}, {9, 17, "City_Open.fx"}};
    for (const auto& s : switches) {
        c.mTunnel->SetCurrentReverbType(s.mModule, 0);
        EXPECT_EQ(FramesToReset(c, 40), s.mFrames) << s.mFile;
        EXPECT_EQ(SFXObj_Reverb::GetInstalledPreset(), s.mModule) << "in the reset frame itself";
        EXPECT_STREQ(ReverbPresetKeys::kFiles[s.mModule], s.mFile);
        // The new module's wet send, from silence in the reset frame (after
        // the old one's fade-out), 0.02 s a frame.
        std::vector<int> wet = {c.mTunnel->mOutputs[0]};
        for (int f = 0; f < 20; ++f) {
            Frame(c);
            wet.push_back(c.mTunnel->mOutputs[0]);
        }
        EXPECT_EQ(SFXObj_Reverb::GetInstalledPreset(), s.mModule);
        if (s.mModule != 5) continue;
        // The tunnel's fades in over its 120 ms, in equal steps, and then
        // stands (the controller's dither and the mix's scaling move it by one).
        const int full = wet.back();
        ASSERT_GT(full, 16000) << "module 5's wet level, 2 dB down";
        for (int f = 0; f <= 6; ++f) EXPECT_NEAR(wet[size_t(f)], full * f / 6, 3) << "fading in, frame " << f;
        for (size_t f = 7; f < wet.size(); ++f) EXPECT_NEAR(wet[f], full, 1) << "faded in, frame " << f;
    }
}

TEST_F(ReverbPresets, TheMixScalesBothWetSendsAndLeavesTheDryOnes) {
    const Car c = Start(eSND_GAMEMODE_INGAME);
    ASSERT_NE(c.mReverb, nullptr);
    ASSERT_TRUE(c.mReverb->IsStarted());
    const struct {
        int mMix, mWet, mScaled;
    } cases[] = {
        {16384, 300, 150}, {16384, 301, 150}, // an odd level loses the half step
        {32767, 20000, 19999}, {32767, 1, 0}, {32767, 32767, 32766},
        {0, 20000, 0},
    };
    for (const auto& k : cases) {
        c.mLink->Output(0, k.mMix);
        c.mTunnel->mOutputs[0] = c.mTunnel->mOutputs[2] = k.mWet;
        c.mTunnel->mOutputs[1] = c.mTunnel->mOutputs[3] = 12345;
        c.mReverb->UpdateParams(0.02f);
        EXPECT_EQ(c.mTunnel->mOutputs[0], k.mScaled) << k.mMix << " x " << k.mWet;
        EXPECT_EQ(c.mTunnel->mOutputs[2], k.mScaled) << k.mMix << " x " << k.mWet;
        EXPECT_EQ(c.mTunnel->mOutputs[1], 12345);
        EXPECT_EQ(c.mTunnel->mOutputs[3], 12345);
    }
}

TEST_F(ReverbPresets, ThreeFilesServeTwoSlotsEachAndAllGoWithTheObject) {
    const Car c = Start(eSND_GAMEMODE_INGAME);
    ASSERT_NE(c.mReverb, nullptr);
    ASSERT_TRUE(c.mReverb->IsStarted());
    void* const* images = SFXObj_Reverb::m_pFXEditPatch;
    const std::set<std::pair<int, int>> shared = {{2, 9}, {0, 10}, {1, 11}};
    for (int a = 0; a < SFXObj_ReverbPresets::kPresets; ++a) {
        EXPECT_NE(images[a], nullptr) << a;
        for (int b = a + 1; b < SFXObj_ReverbPresets::kPresets; ++b)
            EXPECT_EQ(images[a] == images[b], shared.count({a, b}) == 1) << "slots " << a << " and " << b;
    }
    c.mReverb->Destroy();
    EXPECT_EQ(SFXObj_Reverb::m_pFXEditModule[0], nullptr);
    for (int s = 0; s < SFXObj_ReverbPresets::kPresets; ++s) EXPECT_EQ(images[s], nullptr) << s;
}

TEST_F(ReverbPresets, ASecondCarScalesItsSendsButNeverSwitches) {
    const Car owner = Start(eSND_GAMEMODE_INGAME);
    const Car other = Start(eSND_GAMEMODE_INGAME);
    ASSERT_NE(owner.mReverb, nullptr);
    ASSERT_NE(other.mReverb, nullptr);
    ASSERT_TRUE(other.mReverb->IsStarted());
    EXPECT_TRUE(owner.mTunnel->IsReverbOwner());
    EXPECT_FALSE(other.mTunnel->IsReverbOwner()) << "the second state's";
    ASSERT_NE(SFXObj_Reverb::m_pFXEditModule[0], nullptr) << "the last car in made the processor that stays";
    const int installed = SFXObj_Reverb::GetInstalledPreset();
    other.mTunnel->mResetRequest = true;
    other.mTunnel->mCurrentModule = 5;
    other.mReverb->ProcessUpdate();
    EXPECT_EQ(SFXObj_Reverb::GetInstalledPreset(), installed);
    other.mLink->Output(0, 16384);
    other.mTunnel->mOutputs[0] = other.mTunnel->mOutputs[2] = 1000;
    other.mReverb->UpdateParams(0.02f);
    EXPECT_EQ(other.mTunnel->mOutputs[0], 500);
    EXPECT_EQ(other.mTunnel->mOutputs[2], 500);
}

TEST_F(ReverbPresets, AMissingOrRefusedPresetMakesNoProcessorAndARefusalIsReportedByFileAndOffset) {
    std::vector<uint8_t> bad = kltools::BuildEchoFxPreset(kltools::SampleReverbEchoMs("Alley.fx"));
    bad[56] = 10; // the first module record: no such module type
    const struct {
        bool mOnDisc;
        const char* mReport;
    } cases[] = {{false, nullptr}, {true, "sound data: sound\\FXEdit\\Alley.fx @0x38: effect preset: unknown module type 10"}};
    for (const auto& k : cases) {
        if (k.mOnDisc) Preset("Alley.fx", bad);
        else std::filesystem::remove(mDisc / "SOUND/FXEdit/Alley.fx");
        sReverbReports.clear();
        const Car c = Start(eSND_GAMEMODE_INGAME);
        ASSERT_NE(c.mReverb, nullptr);
        EXPECT_FALSE(c.mReverb->IsStarted()) << k.mOnDisc;
        EXPECT_EQ(SFXObj_Reverb::m_pFXEditModule[0], nullptr) << k.mOnDisc;
        const int installed = SFXObj_Reverb::GetInstalledPreset();
        c.mTunnel->mResetRequest = true;
        c.mReverb->ProcessUpdate();
        EXPECT_EQ(SFXObj_Reverb::GetInstalledPreset(), installed) << "nothing to switch";
        bool reported = false;
        for (const std::string& r : sReverbReports) reported = reported || (k.mReport && r.find(k.mReport) != std::string::npos);
        EXPECT_EQ(reported, k.mReport != nullptr) << (sReverbReports.empty() ? "(no report)" : sReverbReports.front());
        mPlayers.ExitWorld();
        gAEMSMgr->UnloadAll();
    }
}

} // namespace

namespace {

// The presets are read once the race's cars are in: read before, they would
// hold the engines' recordings back and move the race's start.
TEST_F(ReverbPresets, ThePresetsWaitForEveryCarsSoundThenStartTheProcessor) {
    UqX_CarState other;
    ASSERT_TRUE(other.Register());
    const Car c = Start(eSND_GAMEMODE_INGAME);
    ASSERT_NE(c.mReverb, nullptr);
    EXPECT_TRUE(c.mReverb->IsLoadHeld()) << "another car's sound is still coming in";
    EXPECT_FALSE(c.mReverb->IsStarted());
    EXPECT_EQ(SFXObj_Reverb::m_pFXEditModule[0], nullptr);
    other.mLoaded = true;
    Frame(c);
    EXPECT_FALSE(c.mReverb->IsLoadHeld());
    ReadFiles();
    Frame(c);
    EXPECT_TRUE(c.mReverb->IsStarted());
    EXPECT_NE(SFXObj_Reverb::m_pFXEditModule[0], nullptr);
    EXPECT_EQ(SFXObj_Reverb::GetInstalledPreset(), SFXObj_Reverb::kInGamePreset);
    other.Unregister();
}

} // namespace
