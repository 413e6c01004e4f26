// The overlay's choice from the remotes' samples: up and down move round the
// three buttons, the pointer picks the one under it, A chooses, HOME resumes;
// a channel's first sample only seeds its presses, a failed read is ignored.
// And the Home-button menu's modal run over it, one sample a modal frame.
// A selection moving and a button chosen each start their tone on the menu's
// own voice, which outlives the overlay until the tone has played out.
#include "fe/ui/home_menu_overlay.h"

#include "fe/ui/wii_home_menu.h"
#include "platform/ax/ax.h"
#include "platform/os_arena.h"
#include "platform/pad/kpad.h"
#include "tools/homemenu/home_menu_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

struct OverlaySample {
    u32 mHold;
    float mX = 0.0f, mY = 0.0f; // pointer, -1..1; (0, 0): the camera is off
    s32 mError = KPAD_READ_ERR_NONE;
};

KPADStatus OverlayStatus(const OverlaySample& s) {
    KPADStatus k{};
    k.mHold = s.mHold;
    k.mPos.x = s.mX;
    k.mPos.y = s.mY;
    k.mError = s.mError;
    return k;
}

TEST(HomeMenuOverlayTest, ButtonsAndThePointerMoveTheSelectionAndAChooses) {
    // Reset's button is the third: y 312..376 of 448, x 160..480 of 640.
    const float resetY = (344.0f / 448.0f) * 2.0f - 1.0f;
    const struct {
        const char* mWhat;
        std::vector<OverlaySample> mSamples;
        int mAnswer;
    } rows[] = {
        {"held A at opening seeds, then nothing", {{WPAD_BUTTON_A}, {WPAD_BUTTON_A}}, HBM_SELECT_NULL},
        {"A after a release resumes", {{WPAD_BUTTON_A}, {0}, {WPAD_BUTTON_A}}, HBM_SELECT_RESUME},
        {"down then A quits", {{0}, {WPAD_BUTTON_DOWN}, {0}, {WPAD_BUTTON_A}}, HBM_SELECT_QUIT},
        {"up wraps to reset", {{0}, {WPAD_BUTTON_UP}, {WPAD_BUTTON_UP | WPAD_BUTTON_A}}, HBM_SELECT_RESET},
        {"down held moves once", {{0}, {WPAD_BUTTON_DOWN}, {WPAD_BUTTON_DOWN}, {WPAD_BUTTON_DOWN | WPAD_BUTTON_A}},
         HBM_SELECT_QUIT},
        {"the pointer over reset", {{0}, {0, 0.1f, resetY}, {WPAD_BUTTON_A, 0.1f, resetY}}, HBM_SELECT_RESET},
        {"the pointer between buttons keeps the selection", {{0}, {0, 0.1f, -0.99f}, {WPAD_BUTTON_A, 0.1f, -0.99f}},
         HBM_SELECT_RESUME},
        {"HOME again resumes", {{WPAD_BUTTON_HOME}, {0}, {WPAD_BUTTON_DOWN}, {WPAD_BUTTON_HOME}}, HBM_SELECT_RESUME},
        {"a failed read tells nothing", {{0}, {WPAD_BUTTON_A, 0, 0, KPAD_READ_ERR_NO_DATA}}, HBM_SELECT_NULL},
    };
    for (const auto& r : rows) {
        HBMDataInfo info;
        HBMCreate(&info);
        HBMInit();
        int answer = HBM_SELECT_NULL;
        for (const OverlaySample& s : r.mSamples) {
            const KPADStatus k = OverlayStatus(s);
            HBMControllerData data;
            data.mChannels[1] = &k; // any channel
            answer = HBMCalc(&data);
        }
        EXPECT_EQ(answer, r.mAnswer) << r.mWhat;
        HBMDelete();
        EXPECT_EQ(HBMCalc(nullptr), HBM_SELECT_NULL) << "deleted: nothing is open";
    }
}

// The buttons stand where the layout file puts them, its 608 x 456 units on
// the overlay's 640 x 448 pixels; the pointer follows them there.
TEST(HomeMenuOverlayTest, TheLayoutFilesRectanglesPlaceTheButtonsAndThePointerFollowsThem) {
    Hbm::Layout layout;
    const int rects[3][4] = {{0, 0, 304, 114}, {304, 114, 304, 114}, {0, 342, 608, 114}};
    for (int b = 0; b < 3; ++b)
        for (int i = 0; i < 4; ++i) layout.mRect[Hbm::kLayoutResume + b][i] = rects[b][i];
    HBMDataInfo info;
    info.mLayout = &layout;
    HBMCreate(&info);
    HBMInit();
    const f32 expected[3][4] = {{0, 0, 320, 112}, {320, 112, 640, 224}, {0, 336, 640, 448}};
    for (int b = 0; b < 3; ++b) {
        f32 r[4];
        HBMGetButtonRect(b, &r[0], &r[1], &r[2], &r[3]);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(r[i], expected[b][i]) << "button " << b << " edge " << i;
    }
    // The pointer right of the middle, a quarter up: quit's button here, resume's edge in the fixed layout.
    const KPADStatus seed = OverlayStatus({0}), point = OverlayStatus({0, 0.5f, -0.25f}),
                     choose = OverlayStatus({WPAD_BUTTON_A, 0.5f, -0.25f});
    int answer = HBM_SELECT_NULL;
    for (const KPADStatus* k : {&seed, &point, &choose}) {
        HBMControllerData data;
        data.mChannels[0] = k;
        answer = HBMCalc(&data);
    }
    EXPECT_EQ(answer, HBM_SELECT_QUIT);
    HBMSetAdjustFlag(true);
    f32 x0, y0, x1, y1;
    HBMGetButtonRect(2, &x0, &y0, &x1, &y1);
    EXPECT_FLOAT_EQ(x0, 80.0f) << "16:9 narrows it about its centre";
    EXPECT_FLOAT_EQ(x1, 560.0f);
    HBMDelete();
}

std::vector<OverlaySample> sOverlayScript;
size_t sOverlayNext = 0;
int sOverlayModalFrames = 0;

TEST(HomeMenuOverlayTest, TheModalRunTakesASampleEachFrameUntilTheOverlayAnswers) {
    WiiHomeMenuCalls& c = gWiiHomeMenuCalls;
    c.mFileSize = [](const char*) { return 100; };
    c.mModalFrame = [] {
        ++sOverlayModalFrames;
        if (sOverlayNext >= sOverlayScript.size()) return;
        const KPADStatus k = OverlayStatus(sOverlayScript[sOverlayNext++]);
        WiiHomeMenu::mObj->ReportInput(0, &k);
    };
    const struct {
        std::vector<OverlaySample> mScript;
        int mSelection, mFrames;
        bool mToMenu, mReset;
    } rows[] = {
        {{{WPAD_BUTTON_HOME}, {0}, {0}, {WPAD_BUTTON_A}}, 0, 4, false, false},
        {{{0}, {WPAD_BUTTON_DOWN}, {0}, {WPAD_BUTTON_A}}, 1, 4, true, false},
        {{{0}, {WPAD_BUTTON_UP}, {0}, {0}, {0}, {WPAD_BUTTON_A}}, 2, 6, false, true},
    };
    for (const auto& r : rows) {
        WiiHomeMenu menu;
        WiiHomeMenu::mObj = &menu;
        sOverlayScript = r.mScript;
        sOverlayNext = 0;
        sOverlayModalFrames = 0;
        EXPECT_EQ(menu.ShowModal(), r.mToMenu);
        EXPECT_EQ(menu.GetLastSelection(), r.mSelection);
        EXPECT_EQ(sOverlayModalFrames, r.mFrames) << "one sample a frame, the answer on the frame of the press";
        EXPECT_EQ(menu.mReset, r.mReset);
        EXPECT_FALSE(menu.mOpen);
        EXPECT_FALSE(HBMIsCreated()) << "the overlay is gone after the run";
        WiiHomeMenu::mObj = nullptr;
    }
    c = WiiHomeMenuCalls{};
}

TEST(HomeMenuOverlayTest, AMoveAndAChoiceEachStartTheirToneOnTheMenusOwnVoice) {
    if (!PlatformArenaIsMapped()) {
        ASSERT_TRUE(PlatformArenaInit());
    }
    AXInit();
    const std::vector<uint8_t> file = kltools::WriteHomeMenuSounds({523, 659, 784, 1047});
    Hbm::Tones tones;
    char fault[160];
    ASSERT_TRUE(Hbm::ReadTones(file.data(), file.size(), "tones", &tones, fault, sizeof fault)) << fault;
    // The work area at the top of MEM2, clear of any heap of the binary's other tests.
    u8* work = static_cast<u8*>(OSGetMEM2ArenaHi()) - WiiHomeMenu::kSoundBufferBytes;
    work -= reinterpret_cast<uintptr_t>(work) % 32;
    const u32 firstSample = AXDspAddress(work) / 2;
    // The game's voices fill the engine, below the menu's priority: one gives way.
    for (u32 i = 0; i < AX_MAX_VOICES; ++i) ASSERT_NE(AXAcquireVoice(AX_PRIORITY_MIN + i % 30, nullptr, 0), nullptr);
    const struct {
        const char* mWhat;
        std::vector<OverlaySample> mSamples;
        int mTone; // -1: no tone started
    } rows[] = {
        {"the opening sample", {{0}}, -1},
        {"down", {{0}, {WPAD_BUTTON_DOWN}}, Hbm::kToneMove},
        {"the pointer onto reset", {{0}, {0, 0.1f, (344.0f / 448.0f) * 2.0f - 1.0f}}, Hbm::kToneMove},
        {"the pointer on the selected button", {{0}, {0, 0.1f, (152.0f / 448.0f) * 2.0f - 1.0f}}, -1},
        {"A on resume", {{0}, {WPAD_BUTTON_A}}, Hbm::kToneResume},
        {"down, then A on quit", {{0}, {WPAD_BUTTON_DOWN}, {0}, {WPAD_BUTTON_A}}, Hbm::kToneQuit},
        {"up and A at once: reset", {{0}, {WPAD_BUTTON_UP | WPAD_BUTTON_A}}, Hbm::kToneReset},
        {"HOME again resumes", {{0}, {WPAD_BUTTON_HOME}}, Hbm::kToneResume},
    };
    for (const auto& r : rows) {
        HBMDataInfo info;
        HBMCreate(&info);
        HBMInit();
        HBMCreateSound(&tones, work, WiiHomeMenu::kSoundBufferBytes);
        AXVPB* voice = HBMGetSoundVoice();
        ASSERT_NE(voice, nullptr) << r.mWhat << ": the menu's voice, taken from the game's lowest";
        EXPECT_EQ(voice->mPriority, AX_PRIORITY_MAX) << r.mWhat;
        for (const OverlaySample& s : r.mSamples) {
            const KPADStatus k = OverlayStatus(s);
            HBMControllerData data;
            data.mChannels[2] = &k;
            HBMCalc(&data);
        }
        if (r.mTone < 0) {
            EXPECT_EQ(voice->mState, AX_PB_STATE_STOP) << r.mWhat;
        } else {
            EXPECT_EQ(voice->mState, AX_PB_STATE_RUN) << r.mWhat;
            EXPECT_EQ(voice->mAddr.mFormat, AX_PB_FORMAT_PCM16) << r.mWhat;
            EXPECT_EQ(voice->mAddr.mCurrentAddress, firstSample + u32(r.mTone) * Hbm::kToneSamples) << r.mWhat;
            EXPECT_EQ(voice->mAddr.mEndAddress, firstSample + u32(r.mTone + 1) * Hbm::kToneSamples - 1) << r.mWhat;
            EXPECT_EQ(voice->mAddr.mLooping, 0) << r.mWhat;
        }
        HBMDelete();
        HBMDeleteSound();
        // The tone plays out past the overlay, heard in both sides, then its voice is given back.
        s16 out[AX_FRAME_SAMPLES * 2];
        int loud = 0, frames = 0;
        for (; HBMGetSoundVoice() && frames < 40; ++frames) {
            AXRenderFrame(out);
            for (u32 i = 0; i < AX_FRAME_SAMPLES; ++i) loud = std::max({loud, std::abs(int(out[2 * i])), std::abs(int(out[2 * i + 1]))});
            HBMUpdateSound();
        }
        EXPECT_EQ(HBMGetSoundVoice(), nullptr) << r.mWhat << ": the voice is free once the tone has stopped";
        if (r.mTone >= 0) {
            EXPECT_GT(loud, 2000) << r.mWhat;
            EXPECT_GE(frames, int(Hbm::kToneSamples / AX_FRAME_SAMPLES)) << r.mWhat << ": the whole tone first";
        } else {
            EXPECT_EQ(loud, 0) << r.mWhat;
        }
    }
    // Without a work area in an arena the menu is silent and takes no voice.
    std::vector<u8> heap(WiiHomeMenu::kSoundBufferBytes);
    HBMCreateSound(&tones, heap.data(), u32(heap.size()));
    EXPECT_EQ(HBMGetSoundVoice(), nullptr);
    HBMDeleteSound();
    AXQuit();
}

} // namespace
