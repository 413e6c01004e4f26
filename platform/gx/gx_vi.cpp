// The video interface stand-in: settings latch at VIFlush and take effect at
// the next retrace, where the presenter is shown the current frame buffer.
#include "platform/gx/vi.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {
// Carries each frame buffer through three stages, set, flushed and current, and moves it on only
// in VIFlush and VIWaitForRetrace. Blanking follows the same path, while the picture size applies
// directly. VIWaitForRetrace drives the rest: it paces on the presenter, runs the callbacks and
// shows the result. The system settings at the end are separate and answer from overrides or the
// environment.
struct Vi {
    void* mCurrent = nullptr;
    void* mNext = nullptr;    // set, not flushed
    void* mFlushed = nullptr; // flushed, shown from the next retrace
    // Flags rather than null checks mark a pending buffer, so setting a null buffer counts as a
    // change too.
    bool mHasNext = false, mHasFlushed = false;
    bool mBlack = true, mBlackNext = true, mBlackFlushed = true;
    u32 mRetraces = 0;
    u32 mWidth = 640, mLines = 480;
    VIRetraceCallback mPre = nullptr, mPost = nullptr;
} sVi;
// Not owned, and may be null: retraces then still count and run callbacks, but without waiting or
// showing anything.
ViPresenter* sPresenter = nullptr;
u32 sTvFormat = VI_NTSC;
u8 sAspect = SC_ASPECT_RATIO_4x3;
// -1 means no override, so the environment decides.
s32 sLanguage = -1;
} // namespace

void VIInit() {
    // The callbacks outlive a reset; buffers, blanking, size and the retrace count do not.
    const VIRetraceCallback pre = sVi.mPre, post = sVi.mPost;
    sVi = Vi{};
    sVi.mPre = pre, sVi.mPost = post;
}

void VIConfigure(const GXRenderModeObj* mode) {
    if (!mode) return;
    sVi.mWidth = mode->fbWidth;
    sVi.mLines = mode->xfbHeight;
}

void VIFlush() {
    // A second flush before the retrace replaces the first, whose buffer is then never shown.
    if (sVi.mHasNext) {
        sVi.mFlushed = sVi.mNext;
        sVi.mHasFlushed = true;
        sVi.mHasNext = false;
    }
    sVi.mBlackFlushed = sVi.mBlackNext;
}

void VISetNextFrameBuffer(void* xfb) {
    sVi.mNext = xfb;
    sVi.mHasNext = true;
}

void* VIGetCurrentFrameBuffer() { return sVi.mCurrent; }

void VIWaitForRetrace() {
    if (sPresenter) sPresenter->WaitRetrace();
    // The pre callback gets the coming number while VIGetRetraceCount still returns the old one.
    // It runs before the latch, so a buffer it flushes is shown in this same retrace.
    const u32 count = sVi.mRetraces + 1;
    if (sVi.mPre) sVi.mPre(count);
    if (sVi.mHasFlushed) {
        sVi.mCurrent = sVi.mFlushed;
        sVi.mHasFlushed = false;
    }
    sVi.mBlack = sVi.mBlackFlushed;
    sVi.mRetraces = count;
    // Black is passed as null; mCurrent is kept, so unblanking brings the picture back.
    if (sPresenter) sPresenter->Present(sVi.mBlack ? nullptr : sVi.mCurrent, sVi.mWidth, sVi.mLines, count);
    if (sVi.mPost) sVi.mPost(count);
}

u32 VIGetRetraceCount() { return sVi.mRetraces; }
void VISetBlack(bool black) { sVi.mBlackNext = black; }
u32 VIGetTvFormat() { return sTvFormat; }
u32 VIGetDTVStatus() { return 0; }

VIRetraceCallback VISetPreRetraceCallback(VIRetraceCallback cb) {
    const VIRetraceCallback old = sVi.mPre;
    sVi.mPre = cb;
    return old;
}
VIRetraceCallback VISetPostRetraceCallback(VIRetraceCallback cb) {
    const VIRetraceCallback old = sVi.mPost;
    sVi.mPost = cb;
    return old;
}

void ViSetPresenter(ViPresenter* presenter) { sPresenter = presenter; }
void ViSetTvFormat(u32 format) { sTvFormat = format; }

void SCInit() {}
u32 SCCheckStatus() { return 0; }
u8 SCGetProgressiveMode() { return 0; }
u8 SCGetEuRgb60Mode() { return 0; }
u8 SCGetAspectRatio() { return sAspect; }
void ScSetAspectRatio(u8 aspect) { sAspect = aspect == SC_ASPECT_RATIO_16x9 ? SC_ASPECT_RATIO_16x9 : SC_ASPECT_RATIO_4x3; }

u8 ScLanguageFromLocale(const char* locale) {
    // Two characters at least, so that reading locale[2] below finds no worse than the terminator.
    if (!locale || std::strlen(locale) < 2) return SC_LANG_ENGLISH;
    struct Code {
        const char* mCode;
        u8 mLanguage;
    };
    static constexpr Code kCodes[] = {{"ja", SC_LANG_JAPANESE}, {"en", SC_LANG_ENGLISH}, {"de", SC_LANG_GERMAN},
                                      {"fr", SC_LANG_FRENCH},   {"es", SC_LANG_SPANISH}, {"it", SC_LANG_ITALIAN},
                                      {"nl", SC_LANG_DUTCH},    {"ko", SC_LANG_KOREAN}};
    if (std::strncmp(locale, "zh", 2) == 0) {
        // Traditional script where the locale names it or a region that writes it.
        const bool traditional = std::strstr(locale, "Hant") || std::strstr(locale, "_TW") || std::strstr(locale, "_HK") ||
                                 std::strstr(locale, "_MO");
        return traditional ? SC_LANG_TRAD_CHINESE : SC_LANG_SIMP_CHINESE;
    }
    // The code must end at a separator: "de_DE.UTF-8" is German, but "deu" falls through to
    // English.
    for (const Code& c : kCodes)
        if (std::strncmp(locale, c.mCode, 2) == 0 && (locale[2] == '\0' || locale[2] == '_' || locale[2] == '.' || locale[2] == '@'))
            return c.mLanguage;
    return SC_LANG_ENGLISH;
}

u8 SCGetLanguage() {
    if (sLanguage >= 0) return static_cast<u8>(sLanguage);
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        // The first variable that is not empty decides, even if unrecognised: LC_ALL=C gives
        // English whatever LANG says.
        if (v && *v) return ScLanguageFromLocale(v);
    }
    return SC_LANG_ENGLISH;
}

// A value out of range clears the override.
void ScSetLanguage(s32 language) { sLanguage = language >= 0 && language <= SC_LANG_KOREAN ? language : -1; }
