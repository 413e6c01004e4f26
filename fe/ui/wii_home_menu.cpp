// The Home-button menu: HOME, the lock-out icon, the wallpaper and the modal run.
#include "fe/ui/wii_home_menu.h"

#include "fe/ui/fe_manager.h"
#include "fe/ui/home_menu_overlay.h"
#include "fe/ui/screen_quads.h"
#include "foundation/base/name_hash.h"
#include "foundation/joylog/joylog.h"
#include "platform/gx/gx.h"
#include "platform/gx/vi.h"
#include "render/assets/texture_pack.h"
#include "render/assets/texture_plat.h"
#include "input/input_calls.h"
#include "platform/pad/kpad.h"

#include <cstdio>
#include <cstring>
#include <iterator>

// Steps a small state machine from Update: a HOME press raises either the lock-out icon or the
// wallpaper fade, and once that fade is full MaybeEnterModalLoop blocks in ShowModal until a
// choice is made. Initialize must succeed first, since mInitialized gates the input, the
// animations, the modal entry and the drawing. ReportInput feeds two stores: mHeld for the HOME
// press and, while mOpen is set, mSamples for the modal loop. What is used of both passes through
// the input log, so a replay takes the same path.
WiiHomeMenu* WiiHomeMenu::mObj = nullptr;

namespace {
// Indexed by the language number, so the order matters; entry 1 is also the fallback in
// LayoutArchive.
const char* const kLayoutArchives[] = {"HOMEMENU\\homeBtn.arc",     "HOMEMENU\\homeBtn_ENG.arc", "HOMEMENU\\homeBtn_GER.arc",
                                       "HOMEMENU\\homeBtn_FRA.arc", "HOMEMENU\\homeBtn_SPA.arc", "HOMEMENU\\homeBtn_ITA.arc",
                                       "HOMEMENU\\homeBtn_NED.arc"};
constexpr const char* kHomeMenuFade = "Home menu fade";
constexpr const char* kHomeMenuModal = "Home menu";

void HomeMenuSound(bool on, const char* owner) {
    if (gWiiHomeMenuCalls.mSetSoundControlState)
        gWiiHomeMenuCalls.mSetSoundControlState(on, WiiHomeMenu::kSoundStateHomeMenu, owner);
}

// Timer ticks, 4000 to the second by Update's factor. Without a timer it stays 0, so timed steps
// last 0 seconds and the fades stand still.
int HomeMenuNow() { return gFEManagerCalls.mRealTimer ? gFEManagerCalls.mRealTimer() : 0; }

float Clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }
} // namespace

// A number outside the table gets entry 1, not entry 0: both -1 and 7 give homeBtn_ENG.arc.
const char* WiiHomeMenu::LayoutArchive(int language) {
    return language >= 0 && language < int(std::size(kLayoutArchives)) ? kLayoutArchives[language] : kLayoutArchives[1];
}

// May be called again, as for another language: the tables of an earlier call are dropped first,
// and mInitialized stays false until the files have been both sized and read.
void WiiHomeMenu::Initialize() {
    ReleaseFiles();
    mLanguage = gWiiHomeMenuCalls.mLanguage ? gWiiHomeMenuCalls.mLanguage() : 0;
    mLayout = LayoutArchive(mLanguage);
    mInitialized = false;
    for (const char* file : {mLayout, kSpeakerSounds, kMessageFile, kSoundArchive, kIconPalette}) {
        // With no size call installed the size is -1, which counts as missing and leaves the menu
        // off.
        const int size = gWiiHomeMenuCalls.mFileSize ? gWiiHomeMenuCalls.mFileSize(file) : -1;
        if (size > 0) continue;
        // A disc without the menu's files has no menu; one with a file gone or
        // emptied says which, as any damaged file is named.
        char fault[96];
        std::snprintf(fault, sizeof fault, "%s is %s", file, size < 0 ? "missing" : "empty");
        if (gWiiHomeMenuCalls.mReport) gWiiHomeMenuCalls.mReport(fault);
        return;
    }
    // A load that fails part way may have filled some tables already, so they are all emptied
    // again.
    if (!LoadFiles()) return ReleaseFiles();
    mInitialized = true;
    // The clock starts after the loading, so the first Update does not count the load time as
    // animation.
    mLastTime = HomeMenuNow();
}

// Takes layout, messages, tones and icon in turn and stops at the first that fails. Each block is
// freed as soon as its reader returns, so the tables must not depend on it afterwards.
bool WiiHomeMenu::LoadFiles() {
    const WiiHomeMenuCalls& c = gWiiHomeMenuCalls;
    // No load call counts as success: the menu runs with empty tables, and ShowModal then passes
    // the library no layout.
    if (!c.mLoadFile) return true;
    char fault[192];
    // Reports and yields false, so a failure is a single return. The fault text must be written
    // before the call, by load, by a reader given the buffer, or by the size check on the icon.
    auto refuse = [&] {
        if (c.mReport) c.mReport(fault);
        return false;
    };
    auto load = [&](const char* name, int& size) {
        void* block = c.mLoadFile(name, &size);
        if (!block) std::snprintf(fault, sizeof fault, "%s: cannot be read", name);
        return block;
    };
    int size = 0;
    void* layout = load(mLayout, size);
    if (!layout) return refuse();
    const bool laidOut = Hbm::ReadLayout(layout, size_t(size), mLayout, &mButtons, fault, sizeof fault);
    if (c.mFreeFile) c.mFreeFile(layout);
    if (!laidOut) return refuse();
    void* labels = load(kMessageFile, size);
    if (!labels) return refuse();
    const bool read = Hbm::ReadMessages(labels, size_t(size), kMessageFile, &mMessages, fault, sizeof fault);
    if (c.mFreeFile) c.mFreeFile(labels);
    if (!read) return refuse();
    void* sounds = load(kSoundArchive, size);
    if (!sounds) return refuse();
    const bool heard = Hbm::ReadTones(sounds, size_t(size), kSoundArchive, &mTones, fault, sizeof fault);
    if (c.mFreeFile) c.mFreeFile(sounds);
    if (!heard) return refuse();
    void* icon = load(kIconPalette, size);
    if (!icon) return refuse();
    const u32 bytes = u32(size);
    // The size is tested before the copy, and the refusal waits until the block is freed, so an
    // oversized file does not leak.
    if (bytes > kMaxIconFile) std::snprintf(fault, sizeof fault, "%s @0x0: file of %u bytes exceeds %u", kIconPalette, bytes, kMaxIconFile);
    else std::memcpy(mIconFile, icon, bytes);
    if (c.mFreeFile) c.mFreeFile(icon);
    if (bytes > kMaxIconFile) return refuse();
    // Bound to the member copy because the loaded block is gone by now; mIconFile must keep its
    // bytes for as long as mIconPalette is in use.
    return TPLBind(&mIconPalette, mIconFile, bytes, kIconPalette, fault, sizeof fault) || refuse();
}

// Only resets the tables, as LoadFiles has already freed its blocks. mInitialized is left to the
// caller.
void WiiHomeMenu::ReleaseFiles() {
    mIconPalette = TPLPalette{};
    mMessages = Hbm::Messages{};
    mButtons = Hbm::Layout{};
    mTones = Hbm::Tones{};
}

void WiiHomeMenu::Update() {
    const int now = HomeMenuNow();
    // A negative mLastTime means no time has been taken yet, so that step is 0 seconds. Otherwise
    // 200 ticks give 0.05 s.
    const float seconds = mLastTime < 0 ? 0.0f : float(now - mLastTime) * 0.00025f;
    mLastTime = now;
    Update(seconds);
}

// The sound update comes before the mInitialized test, so it runs even with the menu off. Input
// precedes the animations, so a press starts its fade in the same update.
void WiiHomeMenu::Update(float seconds) {
    ++mUpdates;
    HBMUpdateSound(); // the last visit's tone, played out, gives its voice back
    if (!mInitialized) return;
    HandleInput();
    AnimateLockoutIcon(seconds);
    AnimateWallpaper(seconds);
}

void WiiHomeMenu::HandleInput() {
    bool home = false;
    // Runs over all channels even after HOME is found, because each report has to be cleared.
    for (unsigned& held : mHeld) {
        home = home || (held & kHomeButton) != 0;
        held = 0; // a report counts once
    }
    // A replay reads no remote: HOME comes from the input log, as it was seen.
    home = Joylog::AddOrGetData(unsigned(home), 1, JOYLOG_CHANNEL_JOYEVENTS) != 0;
    if (!home) return;
    if (mLockout != 0) {
        // Only an invisible icon starts, so a press during the flash neither restarts nor prolongs
        // it.
        if (mIconAlpha <= 0.0f) mIconPhase = 1;
        return;
    }
    // A press during the icon's flash or either wallpaper fade is dropped. Setting the rate is
    // enough to begin: AnimateWallpaper raises the fade, and the menu opens when it reaches 1.
    if (mIconPhase == 0 && mWallpaperFade <= 0.0f) {
        HomeMenuSound(true, kHomeMenuFade);
        mWallpaperFadeRate = kWallpaperFadeIn;
    }
}

// Phase 1 raises the alpha, 2 holds it, 3 lowers it and 0 keeps it at nothing. A call changes
// phase at most once, and time left over is not carried into the next phase.
void WiiHomeMenu::AnimateLockoutIcon(float seconds) {
    switch (mIconPhase) {
    case 1:
        mIconAlpha += kIconFadeRate * seconds;
        if (mIconAlpha >= 1.0f) {
            mIconHold = kIconHoldSeconds;
            mIconPhase = 2;
        }
        break;
    case 2:
        mIconAlpha = 1.0f;
        mIconHold -= seconds;
        if (mIconHold <= 0.0f) mIconPhase = 3;
        break;
    case 3:
        mIconAlpha -= kIconFadeRate * seconds;
        if (mIconAlpha <= 0.0f) mIconPhase = 0;
        break;
    default:
        mIconAlpha = 0.0f;
        break;
    }
    // A long step can overshoot: 0.9 plus a rise of 0.3 is 1.2, stored as 1.0. RenderLockoutIcon
    // relies on the range, as a larger alpha would spill out of its byte into the colour.
    mIconAlpha = Clamp01(mIconAlpha);
}

// The sign of the rate gives the direction. Clamping makes the fade land on exactly 0 or 1, the
// bounds that HandleInput and MaybeEnterModalLoop test.
void WiiHomeMenu::AnimateWallpaper(float seconds) { mWallpaperFade = Clamp01(mWallpaperFade + mWallpaperFadeRate * seconds); }

void WiiHomeMenu::MaybeEnterModalLoop() {
    // The fade is still 1 just after the menu closes; without the test on the rate the menu would
    // open again at once.
    if (!mInitialized || mWallpaperFade < 1.0f || mWallpaperFadeRate < 0.0f) return;
    ShowModal();
    // The modal run can last minutes. Taking the time anew keeps them out of the next step, which
    // would otherwise finish the fade-out in one jump.
    mLastTime = HomeMenuNow();
    mWallpaperFadeRate = kWallpaperFadeOut;
}

// Blocks until a selection of 0 or more arrives. Selection 1 sets mReturnToMenu, which is also the
// result, and 2 sets mReset; other values just close the menu.
bool WiiHomeMenu::ShowModal() {
    const WiiHomeMenuCalls& c = gWiiHomeMenuCalls;
    // Set before the loop because ReportInput stores samples, and Render draws the overlay, only
    // while this is true.
    mOpen = true;
    HomeMenuSound(true, kHomeMenuModal);
    HBMDataInfo info;
    info.mMessages = &mMessages;
    info.mLayout = gWiiHomeMenuCalls.mLoadFile ? &mButtons : nullptr; // read only through the load call
    info.mLanguage = mLanguage;
    HBMCreate(&info);
    HBMSetAdjustFlag(c.mWide && c.mWide());
    HBMInit();
    // The library's sound calls in its order: the tones from a work area the voice engine can read.
    void* soundMemory = c.mSoundMemory ? c.mSoundMemory(kSoundBufferBytes) : nullptr;
    HBMCreateSound(&mTones, soundMemory, soundMemory ? kSoundBufferBytes : 0);
    for (bool& has : mHasSample) has = false;
    // Noted once, so that only a movie found playing here is paused, and later resumed or shut
    // down.
    const bool movie = c.mMoviePlaying && c.mMoviePlaying();
    if (movie && c.mPauseMovie) c.mPauseMovie(true);
    if (c.mPointers) c.mPointers(true);
    bool discError = false;
    int selection = -1;
    while (selection < 0) {
        // Latched: an error seen in one frame still counts at the end, where it has the movie shut
        // down instead of resumed.
        discError = discError || (c.mDiscError && c.mDiscError());
        // With neither call installed nothing would move the loop on, so it ends with selection 0.
        if (!c.mModalFrame && !c.mCalc) {
            selection = 0;
            break;
        }
        // Comes before the samples are read, so input reported during the frame counts in this
        // same pass.
        if (c.mModalFrame) c.mModalFrame();
        HBMUpdateSound();
        // An installed mCalc makes the choice in place of the library, and the samples are then
        // neither logged nor used.
        if (c.mCalc) {
            selection = c.mCalc();
            continue;
        }
        // The overlay's samples pass through the input log: a replay's modal
        // frames choose what the capture's chose.
        HBMControllerData data;
        for (int i = 0; i < kChannels; ++i) {
            const bool usable = mHasSample[i] && mSamples[i].mError == KPAD_READ_ERR_NONE; // a failed read tells nothing
            // Presence is logged for each channel, and the values below only for those present, so
            // capture and replay make the same sequence of calls.
            mHasSample[i] = Joylog::AddOrGetData(unsigned(usable), 1, JOYLOG_CHANNEL_JOYEVENTS) != 0;
            if (!mHasSample[i]) continue;
            KPADStatus& k = mSamples[i];
            // Blanked in a replay, so that fields outside the log read as zero and not as whatever
            // a live remote sent.
            if (Joylog::IsReplaying()) k = KPADStatus{};
            k.mHold = Joylog::AddOrGetData(k.mHold, 16, JOYLOG_CHANNEL_JOYEVENTS);
            k.mPos.x = Joylog::AddOrGetData(k.mPos.x, JOYLOG_CHANNEL_JOYEVENTS);
            k.mPos.y = Joylog::AddOrGetData(k.mPos.y, JOYLOG_CHANNEL_JOYEVENTS);
            k.mError = KPAD_READ_ERR_NONE;
        }
        for (int i = 0; i < kChannels; ++i) data.mChannels[i] = mHasSample[i] ? &mSamples[i] : nullptr;
        selection = HBMCalc(&data);
        for (bool& has : mHasSample) has = false; // a sample counts once
    }
    HBMDeleteSound();
    HBMDelete();
    if (c.mPointers) c.mPointers(false);
    if (movie && discError && c.mShutDownMovie) c.mShutDownMovie();
    else if (movie && c.mPauseMovie) c.mPauseMovie(false);
    if (c.mFlushInput) c.mFlushInput(); // what was pressed for the menu is no input of the game's
    mLastSelection = selection;
    HomeMenuSound(false, kHomeMenuModal);
    mOpen = false;
    mReturnToMenu = selection == 1;
    mReset = selection == 2;
    return mReturnToMenu;
}

void WiiHomeMenu::RenderLockoutIcon() {
    GXTexObj texture;
    GXTlutObj lookup;
    if (mIconAlpha <= 0.0f || !TPLGetGXTexObjFromPaletteCI(&mIconPalette, &texture, &lookup, GX_TLUT0, 0)) return;
    ScreenQuads::SetUpTextured(448);
    // The icon as it is, its alpha scaled by the flash's.
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC);
    // Texture alpha times vertex alpha, so the icon's transparent parts stay transparent
    // throughout the flash.
    GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_TEXA, GX_CA_RASA, GX_CA_ZERO);
    GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
    GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    GXSetCullMode(GX_CULL_NONE);
    GXLoadTlut(&lookup, GX_TLUT0);
    GXInitTexObjLOD(&texture, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&texture, GX_TEXMAP0);
    // White with the alpha in the low byte; the added 0.5 rounds to nearest, so an alpha of 0.5
    // gives 128 and 1.0 gives 255.
    const u32 colour = 0xFFFFFF00u | u32(mIconAlpha * 255.0f + 0.5f);
    const f32 x0 = kIconLeft, y0 = kIconTop, x1 = x0 + f32(texture.mWidth), y1 = y0 + f32(texture.mHeight);
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    GXPosition3f32(x0, y0, 0), GXColor1u32(colour), GXTexCoord2f32(0, 0);
    GXPosition3f32(x1, y0, 0), GXColor1u32(colour), GXTexCoord2f32(1, 0);
    GXPosition3f32(x1, y1, 0), GXColor1u32(colour), GXTexCoord2f32(1, 1);
    GXPosition3f32(x0, y1, 0), GXColor1u32(colour), GXTexCoord2f32(0, 1);
    GXEnd();
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
}

// Drawn back to front: the wallpaper covers the icon and the library's overlay lies on top.
// HBMDraw waits for mOpen as well as the fade, since the library is created only within ShowModal.
void WiiHomeMenu::Render() {
    if (!mInitialized) return;
    RenderLockoutIcon();
    RenderWallpaper();
    if (mWallpaperFade > 0.0f && mOpen) HBMDraw();
}

void WiiHomeMenu::RenderWallpaper() {
    if (mWallpaperFade <= 0.0f) return;
    TextureInfo* wallpaper = mWallpaper ? GetTextureInfo(bStringHash(mWallpaper), false, false) : nullptr;
    ScreenQuads::SetUpTextured(448);
    const bool textured = wallpaper != nullptr;
    if (textured) eSetTexture(wallpaper, 0); // false when it is bound already
    // The wallpaper's texel times the vertex colour (the dimming), over the
    // game by the fade; without its texture, a plain dim grey.
    GXSetTevOrder(GX_TEVSTAGE0, textured ? GX_TEXCOORD0 : GX_TEXCOORD_NULL, textured ? GX_TEXMAP0 : GX_TEXMAP_NULL,
                  GX_COLOR0A0);
    if (textured) GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_ZERO);
    else GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC);
    // Alpha comes from the vertex alone, so the fade decides how much of the game shows through,
    // whatever alpha the wallpaper's texture has.
    GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
    GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
    GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    GXSetCullMode(GX_CULL_NONE);
    GXSetColorUpdate(GX_TRUE);
    const u32 alpha = u32(mWallpaperFade * 255.0f + 0.5f);
    const u32 colour = kWallpaperDim << 24 | kWallpaperDim << 16 | kWallpaperDim << 8 | alpha;
    // The vertical count is scaled by the screen's shape to keep the tiles square: a tiling of 10
    // gives 10 across and 7 down, each 64 by 64.
    const f32 s = mWallpaperTiling, t = mWallpaperTiling * 448.0f / 640.0f;
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    GXPosition3f32(0, 0, 0), GXColor1u32(colour), GXTexCoord2f32(0, 0);
    GXPosition3f32(640, 0, 0), GXColor1u32(colour), GXTexCoord2f32(s, 0);
    GXPosition3f32(640, 448, 0), GXColor1u32(colour), GXTexCoord2f32(s, t);
    GXPosition3f32(0, 448, 0), GXColor1u32(colour), GXTexCoord2f32(0, t);
    GXEnd();
    // The mask over it, white by the same fade: its own colour and alpha shade the wallpaper.
    TextureInfo* mask = mWallpaperMask ? GetTextureInfo(bStringHash(mWallpaperMask), false, false) : nullptr;
    // Changes only the texture and the stage's inputs; the blend, depth and cull states set for
    // the wallpaper still apply, so this has to precede the blend reset below. The mask is
    // stretched once over the screen, whatever the tiling.
    if (mask) {
        eSetTexture(mask, 0);
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
        GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_ZERO);
        GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_TEXA, GX_CA_RASA, GX_CA_ZERO);
        const u32 white = 0xFFFFFF00u | alpha;
        GXBegin(GX_QUADS, GX_VTXFMT0, 4);
        GXPosition3f32(0, 0, 0), GXColor1u32(white), GXTexCoord2f32(0, 0);
        GXPosition3f32(640, 0, 0), GXColor1u32(white), GXTexCoord2f32(1, 0);
        GXPosition3f32(640, 448, 0), GXColor1u32(white), GXTexCoord2f32(1, 1);
        GXPosition3f32(0, 448, 0), GXColor1u32(white), GXTexCoord2f32(0, 1);
        GXEnd();
    }
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
}

// Keeps the pointer, not a copy, so the name must stay valid while the wallpaper is in use. The
// texture is looked up at each draw; a null name gives the plain dim.
void WiiHomeMenu::SetWallpaper(const char* name, float tiling) {
    mWallpaper = name;
    mWallpaperTiling = tiling;
    mWallpaperMask = kWallpaperMask;
}

void WiiHomeMenu::ReportInput(int channel, const KPADStatus* status) {
    if (channel < 0 || channel >= kChannels) return;
    // The latest report replaces the one before. A null status clears the held buttons but leaves
    // an earlier sample in place.
    mHeld[channel] = status ? status->mHold : 0;
    if (!mOpen || !status) return;
    mSamples[channel] = *status;
    mHasSample[channel] = true;
}

namespace {
// The remote device asks whether the menu shows and tells it of input.
const bool sHomeMenuInputInstalled = [] {
    // Installed during static initialisation. Both calls look up mObj each time, so before a menu
    // exists it counts as not visible and reports are dropped.
    Input::gCalls.mHomeMenuVisible = [] { return WiiHomeMenu::mObj != nullptr && WiiHomeMenu::mObj->mOpen; };
    Input::gCalls.mHomeMenuReportInput = [](int channel, const KPADStatus* status) {
        if (WiiHomeMenu::mObj) WiiHomeMenu::mObj->ReportInput(channel, status);
    };
    return true;
}();
} // namespace
