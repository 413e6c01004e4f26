// Our own small Home-button menu overlay, behind the calls the game makes of
// the console's menu library: three buttons (resume, quit to the system
// menu, reset) moved by up and down or the pointer and chosen with A, drawn
// with graphics quads over the menu's wallpaper. Main thread only.
#pragma once
#include "platform/hbm/hbm_text.h"
#include "platform/os_types.h"

struct KPADStatus;

// What the menu is made with: its labels and the console language they are
// read in (the labels must outlive the overlay).
struct HBMDataInfo {
    const Hbm::Messages* mMessages = nullptr;
    const Hbm::Layout* mLayout = nullptr; // null: the buttons where the sample disc's layout puts them
    int mLanguage = 1;
    bool mWide = false; // 16:9: the menu is laid out narrower, the wide screen stretches it back
};

// Each remote's latest sample this frame (null: none).
struct HBMControllerData {
    const KPADStatus* mChannels[4] = {};
};

enum HBMSelect : int { HBM_SELECT_NULL = -1, HBM_SELECT_RESUME = 0, HBM_SELECT_QUIT = 1, HBM_SELECT_RESET = 2 };

void HBMCreate(const HBMDataInfo* info);
void HBMInit();          // opens with resume selected
// One frame of input: HBM_SELECT_NULL while open, then the choice.
int HBMCalc(const HBMControllerData* controllers);
void HBMDraw();          // the three buttons; the wallpaper is the caller's
void HBMSetAdjustFlag(bool wide);
void HBMDelete();
// The sound calls. soundData is the tone table (Hbm::Tones, read from
// "HOMEMENU\HomeButtonSe.brsar"), memory a work area of size bytes in an
// arena that outlives the overlay (the voice engine plays from there). The
// overlay then plays a tone as HBMCalc moves the selection and another as it
// answers (the button's), each on a voice of its own at the top priority: the
// game's sound, held paused while the menu is up, never silences it. A tone
// starts in the HBMCalc of a modal frame, so a replay starts it as the
// capture did. HBMDeleteSound lets the last tone play out: HBMUpdateSound,
// called on after (each frame of the main loop), frees its voice once it
// has stopped. Without tones or a work area the overlay is silent.
void HBMCreateSound(const void* soundData, void* memory, u32 size);
void HBMUpdateSound();
void HBMDeleteSound();
// The voice the tones play on (null: none held), for tests.
struct AXVPB* HBMGetSoundVoice();

// The selected button (0 resume .. 2 reset) and the screen rectangle of a
// button in 640 x 448 pixels, for the drawing and the pointer.
int HBMGetSelection();
bool HBMIsCreated();
void HBMGetButtonRect(int button, f32* x0, f32* y0, f32* x1, f32* y1);
