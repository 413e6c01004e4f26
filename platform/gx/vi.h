// The video interface: two XFBs, the one shown switched at a retrace, black
// while blanked, and the SC settings the renderer asks about. What a retrace
// shows goes to the installed presenter (a window, screenshots, a test).
// Headless the retrace is virtual: waiting for it passes one at once, so a
// run repeats exactly; a window's presenter paces it by the field rate.
#pragma once
#include "platform/gx/gx.h"

typedef void (*VIRetraceCallback)(u32 retraceCount);

enum VITVFormat : u32 { VI_NTSC = 0, VI_PAL = 1, VI_MPAL = 2, VI_EURGB60 = 5 };

void VIInit();
void VIConfigure(const GXRenderModeObj* mode);
// Settings made since the last flush (next frame buffer, black) take effect
// at the next retrace.
void VIFlush();
void VISetNextFrameBuffer(void* xfb);
void* VIGetCurrentFrameBuffer();
void VIWaitForRetrace();
u32 VIGetRetraceCount();
void VISetBlack(bool black);
u32 VIGetTvFormat(); // the build region's format
u32 VIGetDTVStatus(); // 0: no digital (progressive-capable) cable
VIRetraceCallback VISetPreRetraceCallback(VIRetraceCallback cb);
VIRetraceCallback VISetPostRetraceCallback(VIRetraceCallback cb);

// What a retrace shows: xfb (an XFB display copies went to), or null while
// blanked or before any frame buffer; width x lines from the configured mode.
class ViPresenter {
  public:
    virtual ~ViPresenter() = default;
    virtual void Present(const void* xfb, u32 width, u32 lines, u32 retraceCount) = 0;
    // Blocks until the retrace is due (a window: the field rate). Headless: returns at once.
    virtual void WaitRetrace() {}
};
void ViSetPresenter(ViPresenter* presenter); // null: retraces show nothing
// The TV format VIGetTvFormat answers (the build region's; NTSC by default).
void ViSetTvFormat(u32 format);

// SC: the console's settings, as the host sets them.
enum SCAspect : u32 { SC_ASPECT_RATIO_4x3 = 0, SC_ASPECT_RATIO_16x9 = 1 };
void SCInit();
u32 SCCheckStatus(); // 0: settings ready
u8 SCGetProgressiveMode(); // off
u8 SCGetEuRgb60Mode(); // off
u8 SCGetAspectRatio();
void ScSetAspectRatio(u8 aspect); // host setting, 4:3 until set
// The console language: 0 Japanese, 1 English, 2 German, 3 French, 4 Spanish,
// 5 Italian, 6 Dutch, 7 and 8 Chinese, 9 Korean. The host's locale (LC_ALL,
// LC_MESSAGES, LANG, in that order) decides it; English for any other.
enum SCLanguage : u8 {
    SC_LANG_JAPANESE = 0, SC_LANG_ENGLISH = 1, SC_LANG_GERMAN = 2, SC_LANG_FRENCH = 3, SC_LANG_SPANISH = 4,
    SC_LANG_ITALIAN = 5, SC_LANG_DUTCH = 6, SC_LANG_SIMP_CHINESE = 7, SC_LANG_TRAD_CHINESE = 8, SC_LANG_KOREAN = 9,
};
u8 SCGetLanguage();
u8 ScLanguageFromLocale(const char* locale); // "fr_FR.UTF-8" -> French; null or unknown -> English
void ScSetLanguage(s32 language);            // test setting; -1: the locale again
