// The sound library's set-up (its order, the console's mono and stereo, the
// audio option's change applied once a region is loaded) and the sound
// control states (sound groups, stream pausing, the paused test, the demo
// splash's music message).
#include "audio/system/uqx_sound.h"

#include "audio/system/audio_test_support.h"
#include "data/dal_manager.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "messages/messages_test_util.h"
#include "platform/ax/ax.h"
#include "platform/os_thread.h"
#include "platform/sc_sound.h"
#include "sim/iface/audio_calls.h"
#include "sndlib/bank/snd_bank.h"
#include "sndlib/voice/snd_voice.h"
#include "tools/snd/sound_bank_writer.h"

#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

using kltest::AudioSystemFixture;

// The step observer is a plain function pointer with nowhere to keep state, so the recorded steps
// live at file level and SetUp clears them for each test.
std::vector<std::string> sSteps;
void RecordStep(const char* step) { sSteps.emplace_back(step); }

class SoundSetUp : public AudioSystemFixture {
protected:
    void SetUp() override {
        AudioSystemFixture::SetUp();
        sSteps.clear();
        // SCSoundMode is a global that the tests overwrite before StartAudio, so its value is kept
        // here and put back in TearDown.
        mSavedMode = SCSoundMode;
        // The observer goes in before any test calls StartAudio, otherwise the first set-up steps
        // would be missed.
        UqXSND8Wrapper::SetStepObserver(&RecordStep);
    }
    void TearDown() override {
        UqXSND8Wrapper::SetStepObserver(nullptr);
        // Done after every test, although one alone serves the option, so a served value cannot
        // reach the next test's Update.
        gTheDALManager.Unserve(UqXSND8Wrapper::kOptionAudioMode);
        SCSoundMode = mSavedMode;
        AudioSystemFixture::TearDown();
    }
    static UqXSound& Sound() { return *g_pUqXSound; }
    static UqXSND8Wrapper& Wrapper() { return *g_pUqXSound->GetWrapper(); }
    int mSavedMode = 1;
};

TEST_F(SoundSetUp, TwelveStepsInTheirOrderAndStereoIsOutputModeEight) {
    StartAudio();
    // The whole list is compared, so a missing, extra or moved step fails. The sample rate is
    // expected twice, at indexes 5 and 9.
    const std::vector<std::string> expected = {
        "bNewSlotPool 256", "Csis::System::Init", "VectorToCsisMutex", "SetMaxBanks 32", "AllocateHeaps",
        "SetOutputSampleRate 32000", "SetOutputMode 8", "SetHeap 0", "SetVoices 16", "SetOutputSampleRate 32000",
        "SetHeap 2", "Init"};
    EXPECT_EQ(sSteps, expected);
    ASSERT_NE(pCsisSlotPools, nullptr);
    EXPECT_TRUE(Snd::System::IsInited());
    EXPECT_EQ(Wrapper().GetAudioMode(), eSND_AUDIOMODE_STEREO);
    // The wrapper's mode and the library's output mode are separate values: a stereo wrapper runs
    // the library in its surround output.
    EXPECT_EQ(outputmode, Snd::kOutputSurround);
}

TEST_F(SoundSetUp, AMonoConsoleGoesThroughModeOneAndOneServiceToModeZeroAndTheSavedModeYieldsToIt) {
    // Set before StartAudio, because the set-up chooses its output mode steps from the console's
    // setting.
    SCSoundMode = 0;
    StartAudio();
    const std::vector<std::string> mono = {"SetOutputMode 1", "SNDSYS_service", "SetOutputMode 0"};
    // The range below reads indexes 6, 7 and 8. A shorter list must end the test here, before the
    // iterators run past its end.
    ASSERT_GE(sSteps.size(), 9u);
    // Index 6 is where a stereo console has its single "SetOutputMode 8"; on a mono one these
    // three steps stand in its place.
    EXPECT_EQ(std::vector<std::string>(sSteps.begin() + 6, sSteps.begin() + 9), mono);
    EXPECT_EQ(outputmode, Snd::kOutputMono);
    EXPECT_EQ(Sound().GetDefaultPlatformAudioMode(), eSND_AUDIOMODE_MONO);
    // The return value is the mode that took effect, not the one asked for: stereo is asked, mono
    // comes back.
    EXPECT_EQ(Sound().SetAudioModeFromMemoryCard(eSND_AUDIOMODE_STEREO), eSND_AUDIOMODE_MONO);
    ASSERT_NE(Sim::gAudioCalls.mSetAudioModeFromMemoryCard, nullptr) << "the saved-settings loader's way in";
    // The same request by way of the simulation's hook, which takes and returns plain numbers. The
    // mode check after it shows that the request changed nothing.
    EXPECT_EQ(Sim::gAudioCalls.mSetAudioModeFromMemoryCard(1), 0);
    EXPECT_EQ(Wrapper().GetAudioMode(), eSND_AUDIOMODE_MONO);
}

TEST_F(SoundSetUp, AnOptionChangeWaitsForARegionThenStopsTheStreamsOnceAndLeavesStateSixteenOff) {
    StartAudio();
    ASSERT_TRUE(gTheDALManager.ServeInt(UqXSND8Wrapper::kOptionAudioMode, eSND_AUDIOMODE_STEREO));
    // One update with the option equal to the mode in force, so that the SetInt below is a real
    // change.
    Sound().Update(0.02f);
    ASSERT_TRUE(gTheDALManager.SetInt(UqXSND8Wrapper::kOptionAudioMode, eSND_AUDIOMODE_MONO));
    for (int i = 0; i < 3; ++i) Sound().Update(0.02f);
    EXPECT_EQ(Wrapper().GetModeChanges(), 0) << "no region, no stream manager: the change waits";

    LoadAemsFrontEnd(nullptr, nullptr);
    UqXS_StreamManager& streams = *Sound().GetStreamManager();
    std::vector<int> stops;
    // Stops are counted after the region is loaded and before the change is applied, so the test
    // compares a difference and not a total. A missing channel is noted as -1 and skipped later.
    for (int c = 0; c < 3; ++c) stops.push_back(streams.GetStreamChannel(c) ? streams.GetStreamChannel(c)->GetStops() : -1);
    // More updates than the change needs: a change applied again on a later frame would show as a
    // second mode change and as extra stops.
    for (int i = 0; i < 6; ++i) Sound().Update(0.02f);
    EXPECT_EQ(Wrapper().GetModeChanges(), 1) << "applied once";
    EXPECT_EQ(Wrapper().GetAudioMode(), eSND_AUDIOMODE_MONO);
    EXPECT_EQ(outputmode, Snd::kOutputMono) << "the restart applied mono";
    for (int c = 0; c < 3; ++c) {
        if (!streams.GetStreamChannel(c)) continue;
        // Stop and purge count one each, so a channel that read 0 before must read 2 now; 4 would
        // mean the change ran twice.
        EXPECT_EQ(streams.GetStreamChannel(c)->GetStops(), stops[size_t(c)] + 2) << "channel " << c << ": stopped and purged";
    }
    // State 16 sets all group bits and is one of the pausing states. Left on, it would keep the
    // stream channels paused and hand the managers a step of zero.
    EXPECT_FALSE(IsSoundControlStateOn(16));
    EXPECT_EQ(g_ActiveSFXStates, 0u);
    UnloadAemsFrontEnd();
}

TEST_F(SoundSetUp, WithSoundOffNothingStartsAndStreamingSpeechAndCutSceneAudioGoOff) {
    IsSoundEnabled = 0;
    // A local wrapper is used and StartAudio is never called, so the empty step list speaks for
    // this Initialize alone.
    UqXSND8Wrapper w;
    EXPECT_FALSE(w.Initialize());
    EXPECT_TRUE(sSteps.empty());
    EXPECT_EQ(IsAudioStreamingEnabled + IsSpeechEnabled + IsNISAudioEnabled, 0);
    EXPECT_EQ(w.SetAudioRenderMode(eSND_AUDIOMODE_MONO), eSND_AUDIOMODE_MONO);
    EXPECT_EQ(UqXSND8Wrapper::GetDefaultPlatformAudioMode(), eSND_AUDIOMODE_STEREO);
    // These flags are globals that Initialize cleared; they are set again for the tests that
    // follow.
    IsAudioStreamingEnabled = IsSpeechEnabled = IsNISAudioEnabled = 1;
}

// With the console set to mono the library mixes one channel: a voice panned
// hard left comes out the same on both sides of the output; in stereo it does not.
TEST_F(SoundSetUp, AMonoConsoleHearsAVoicePannedHardLeftEquallyOnBothSides) {
    // The stereo pass is the control: it proves that this voice can make the two sides differ,
    // which gives the mono pass's zero its meaning.
    for (int mode : {0, 1}) {
        SCSoundMode = mode;
        // The mode is set first and the library then reset, so that StartAudio runs the full
        // set-up again under the new mode.
        ResetSound();
        UqXSoundResetForTests();
        StartAudio();
        std::vector<uint8_t> bytes = kltools::BuildSampleSoundBank();
        void* image = gAudioMemoryManager.AllocateMemory(int(bytes.size()), "bank", false);
        std::memcpy(image, bytes.data(), bytes.size());
        int bank = -1;
        ASSERT_GE(SNDbankadd(&bank, static_cast<BANKVER5*>(image)), 0);
        SNDPLAYOPTS o;
        SNDplaysetdef(&o);
        // A full turn is 65536, so 0xC000 (49152) is three quarters of a turn; as a signed 16-bit
        // value it is -16384, a quarter turn the other way.
        o.mAzimuth = s16(0xC000); // hard left
        const int voice = SNDBANK_play(bank, 1, &o); // the software device's beep
        ASSERT_GE(voice, 0);
        // Room for 20 frames of interleaved pairs. Frame f starts at f * AX_FRAME_SAMPLES * 2, and
        // each even index begins a pair of the two sides.
        std::vector<s16> out(20 * AX_FRAME_SAMPLES * 2);
        for (int f = 0; f < 20; ++f) {
            AXRenderFrame(out.data() + size_t(f) * AX_FRAME_SAMPLES * 2);
            PlatformWaitWokenThreads();
        }
        long differ = 0, heard = 0;
        for (size_t k = 0; k + 1 < out.size(); k += 2) {
            differ += out[k] != out[k + 1];
            heard += out[k] != 0 || out[k + 1] != 0;
        }
        // Silence would also give no differing pairs, so enough sound must be heard before the
        // mono check counts for anything.
        EXPECT_GT(heard, 1000) << "mode " << mode;
        if (mode == 0) EXPECT_EQ(differ, 0) << "mono: both channels alike";
        else EXPECT_GT(differ, 1000) << "stereo: the left side louder";
        // The voice is stopped before the bank it was started from is removed.
        SNDstop(voice);
        SNDbankremove(bank);
    }
}

// ---- Control states ------------------------------------------------------------

class SoundControl : public AudioSystemFixture {
protected:
    void SetUp() override {
        AudioSystemFixture::SetUp();
        StartAudio();
        // There is no stream manager until a region is loaded, and without one
        // SetSoundControlState changes its masks but pauses nothing.
        LoadAemsFrontEnd(nullptr, nullptr);
        ASSERT_NE(g_pUqXSound->GetStreamManager(), nullptr);
    }
    void TearDown() override {
        UnloadAemsFrontEnd();
        AudioSystemFixture::TearDown();
    }
    // Pauses minus resumes of channels 0..3 (-99: no such channel).
    static std::vector<int> Paused() {
        // A balance hides matched calls: one pause and one resume read 0, the same as no call at
        // all. PauseCalls is there to tell those apart.
        std::vector<int> v;
        for (int c = 0; c < 4; ++c) {
            const UqXS_StreamChannel* s = g_pUqXSound->GetStreamManager()->GetStreamChannel(c);
            v.push_back(s ? s->GetPauses() - s->GetResumes() : -99);
        }
        return v;
    }
    static int PauseCalls() {
        // Pauses and resumes are added, so a pause undone by a resume counts 2 here.
        int n = 0;
        for (int c = 0; c < 4; ++c)
            if (const UqXS_StreamChannel* s = g_pUqXSound->GetStreamManager()->GetStreamChannel(c))
                n += s->GetPauses() + s->GetResumes();
        return n;
    }
};

TEST_F(SoundControl, PauseMenuPausesEveryChannelAndOffResumesThem) {
    const std::vector<int> none = Paused();
    // Group bit 1 names channels 0 and 3. Channel 3 does not exist in the front end, so its -99
    // must stay as it is through the whole test.
    ASSERT_EQ(none, (std::vector<int>{0, 0, 0, -99})) << "the front end's channels 0 to 2";
    SetSoundControlState(true, 1, "PauseMenu");
    EXPECT_EQ(g_ActiveSFXStates, 0x3Fu);
    std::vector<int> paused = none;
    for (int& p : paused)
        if (p != -99) p = 1;
    EXPECT_EQ(Paused(), paused);
    // A state has no count of its holders: the second switch-on returns early, and the single
    // switch-off below is enough to resume.
    SetSoundControlState(true, 1, "PauseMenu");
    EXPECT_EQ(Paused(), paused) << "already on: nothing";
    SetSoundControlState(false, 1, "PauseMenu");
    EXPECT_EQ(Paused(), none);
    EXPECT_EQ(g_ActiveSFXStates, 0u);
    EXPECT_EQ(g_PrevActiveSFXStates, 0x3Fu);
}

TEST_F(SoundControl, CutSceneAndCountdownMasksPauseNothingAndTheFullMaskOverThePauseMenuPausesNothingTwice) {
    SetSoundControlState(true, 8, "countdown");
    SetSoundControlState(true, 7, "NIS Play Intro");
    // Rows 7 and 8 of the table are 0x100 and 0x200, joined to 0x300. Only bits 0 to 2 reach
    // stream channels, so no call is expected.
    EXPECT_EQ(g_ActiveSFXStates, 0x300u);
    EXPECT_EQ(PauseCalls(), 0);
    SetSoundControlState(false, 7, "");
    SetSoundControlState(false, 8, "");

    SetSoundControlState(true, 1, "PauseMenu");
    const int calls = PauseCalls();
    SetSoundControlState(true, 16, "PauseAllSystems");
    EXPECT_EQ(g_PrevActiveSFXStates, 0x3Fu);
    EXPECT_EQ(g_ActiveSFXStates, 0xFFFFFFFFu);
    // The mask goes from 0x3F to all ones, so the changed bits are 0xFFFFFFC0. The low three are
    // not among them and no channel is paused a second time.
    EXPECT_EQ(PauseCalls(), calls);
}

TEST_F(SoundControl, OnlyThePausingStatesPauseAndOnlyThenDoTheManagersGetStepZero) {
    struct Case {
        std::vector<int> mStates;
        bool mPaused;
    };
    // Between them the cases cover all 24 states. The paused test goes by state number, not by
    // mask: state 9's mask 0x32 has a stream bit, yet the managers keep their normal step.
    const Case cases[] = {{{6}, false}, {{7}, false}, {{9}, false}, {{10}, false}, {{8}, false}, {{6, 7, 8, 9, 10}, false},
                          {{0}, true},  {{1}, true},  {{3}, true},  {{4}, true},   {{5}, true},  {{11}, true},
                          {{14}, true}, {{16}, true}, {{17}, true}, {{2, 12, 13, 15, 18, 19, 20, 21, 22, 23}, false}};
    // The music manager's last step is the probe for what Update hands to the managers.
    CSTATEMGR_Base& music = *UqXSound::m_pStateMgr[1];
    for (int i = 0; i < 3; ++i) g_pUqXSound->Update(0.02f); // past the front end's skipped frames
    for (const Case& c : cases) {
        for (int s : c.mStates) SetSoundControlState(true, s, "test");
        EXPECT_EQ(g_UqXIsPaused(), c.mPaused) << "first state " << c.mStates[0];
        g_pUqXSound->Update(0.02f);
        EXPECT_EQ(music.GetLastParamsStep(), c.mPaused ? 0.0f : 0.02f) << "first state " << c.mStates[0];
        // Switched off again, since a pausing state left on would make the later unpaused cases
        // fail.
        for (int s : c.mStates) SetSoundControlState(false, s, "test");
    }
}

TEST_F(SoundControl, StatesOutsideTheTableAreIgnored) {
    // 24 is the first number past the table and 31 the last that still fits the mask; 32 and above
    // would shift past its width, as -1 would be a negative shift.
    for (int s : {-1, 24, 31, 32, 1000}) {
        SetSoundControlState(true, s, "bad");
        EXPECT_EQ(g_ActiveCtlStates, 0u) << s;
        EXPECT_FALSE(IsSoundControlStateOn(s));
    }
    RUN_SOUND_STATE = 0;
    SetSoundControlState(true, 1, "off");
    // Restored before the check, as the other control state tests need the switch on.
    RUN_SOUND_STATE = 1;
    EXPECT_EQ(g_ActiveCtlStates, 0u) << "the master switch";
}

class FrontEndSoundControl : public MessagesTest::MessageSystemTest {};

// The handler below is a lambda without captures turned into a function pointer, so its results
// have to go to file-level variables.
int sWayscores = 0;
bool sWayscoreOn = false;

TEST_F(FrontEndSoundControl, TheDemoSplashSendsOneMusicMessageOtherPackagesNone) {
    // The test's own fixture is the message system's, so the audio fixture is run by hand. This
    // struct supplies the TestBody that gtest leaves pure virtual and makes the protected calls
    // public.
    struct Audio : AudioSystemFixture {
        void TestBody() override {}
        using AudioSystemFixture::SetUp;
        using AudioSystemFixture::StartAudio;
        using AudioSystemFixture::TearDown;
    } audio;
    audio.SetUp();
    audio.StartAudio();
    sWayscores = 0;
    Verude::HHANDLER h = Verude::Handler::Create<MControlWayscore>(
        +[](const MControlWayscore& m) {
            ++sWayscores;
            sWayscoreOn = m.GetLicenced();
        },
        Verude::kPortDemoSplash, 0);
    FESoundControl(true, "DEMO_SPLASH.fng");
    EXPECT_EQ(sWayscores, 1);
    EXPECT_TRUE(sWayscoreOn);
    // The name is compared exactly, so a different case, a missing extension and an empty name
    // must all send nothing.
    for (const char* other : {"MainMenu.fng", "demo_splash.fng", "DEMO_SPLASH", ""}) FESoundControl(true, other);
    FESoundControl(true, nullptr);
    EXPECT_EQ(sWayscores, 1);
    Verude::Handler::Destroy(h);
    audio.TearDown();
}

} // namespace
