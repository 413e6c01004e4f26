// The renderer's start-up: the engine's pools, views and targets, the render
// mode from the console's settings, the FIFO and both XFBs, the default
// graphics state, and the display system. Nothing here is torn down.
#include <cmath>

#include "sim/iface/camera.h"
#include "foundation/base/ticker.h"
#include "foundation/memory/heap.h"
#include "foundation/memory/slot_pool.h"
#include "platform/gx/vi.h"
#include "platform/os_report.h"
#include "render/effects/racing_line.h"
#include "render/effects/visual_treatment.h"
#include "render/shading/sun_and_sky.h"
#include "render/engine/display.h"
#include "render/shading/env_map.h"
#include "render/engine/render_hooks.h"
#include "render/engine/render_internal.h"
#include "render/engine/render_target.h"
#include "render/engine/view.h"
#include "render/engine/submission.h"
#include "render/shading/render_maths.h"
#include "render/shading/shading_setups.h"
#include "render/shading/sky.h"

// Render::Init runs the start-up once: eInitEngine makes the pools and views, then eInitEnginePlat
// brings up the graphics through eInitGX. InitRenderMode fills sRenderMode first, because the XFB
// sizes, the video set-up, the viewport and the display copy are all taken from it. The callbacks
// registered on the way store the values that the frame waits poll. Render::PostGlobalChunkInit is
// a separate, later step for what needs loaded data.
int ScreenWidth = 640, ScreenHeight = 480;
int eCurrentVideoMode = -1;
bool bProgressiveScan = false, bEURGB60 = false, bWiiUserWidescreen = false;
const float ImageAdjust_4x3[3] = {0.95f, 0.835f, 0.875f};
const float ImageAdjust_16x9[3] = {1.27f, 0.843f, 0.8463f};
const float* sImageAdj = ImageAdjust_4x3;
int eFrameCounter = 0;
volatile u32 FrameCounter = 0, LastFrameCounterTick = 0;

int EnableLODZ = 1, DrawCarsReflections = 1, EnableMinimalEnvMap = 0, EnableEnvMap = 1, BloomEnable = 1, SmokeEnable = 1,
    RenderHorizonFogEnable = 1;
float SmearDistanceMultiplier = 2.0f;
int EnableSky = 1, bBestLineOn = 1, EnableRainIn2P = 0, PreFE_psReset = 1, FastForwardEnabled = 0, FastForwardRate = 4,
    eDisableFixUpTables = 0, DrawWorld = 1;
int CurrentlyRenderingFENG = 0;

namespace {

bool sInitialized = false;
bool sGXInitialized = false;
// Render::Init is the one place that calls this, so it has to be set before Init runs.
void (*sDisplaySystemInit)() = nullptr;
GXRenderModeObj sRenderMode;
SlotPool* ePolySlotPool = nullptr;
SlotPool* eAnimTextureSlotPool = nullptr;
bool sWidescreenLatched = false, sWidescreen = false;

constexpr u32 kFifoSize = 0x80000;
// InitRenderMode reads these by index: 0 is the EFB width, 1 the EFB height, 3 the XFB height, and
// 4 and 5 the size shown on the television.
constexpr u16 VideoScaling_NTSC[6] = {640, 480, 640, 480, 704, 480};
constexpr u16 VideoScaling_PAL[6] = {640, 480, 640, 574, 700, 574};

void cb_PreRetrace(u32) {}
// Counts retraces, not drawn frames, so it goes on counting while a frame takes several retraces.
void cb_PostRetrace(u32) {
    LastFrameCounterTick = bGetTicker();
    FrameCounter = FrameCounter + 1;
}
void cb_DrawDone() { bDrawDoneEncountered = true; }
void sync_cb(u16 token) { e_sync = token; }

void InitRenderMode() {
    // The console's settings can be read once the status is 0, so this spins until then.
    while (SCCheckStatus() != 0) {
    }
    // Progressive scan needs both the user's setting and a video connection that can carry it.
    bProgressiveScan = SCGetProgressiveMode() != 0 && VIGetDTVStatus() != 0;
    bEURGB60 = SCGetEuRgb60Mode() == 1;
    bWiiUserWidescreen = SCGetAspectRatio() == SC_ASPECT_RATIO_16x9;
    sImageAdj = bWiiUserWidescreen ? ImageAdjust_16x9 : ImageAdjust_4x3;
    u32 format = VIGetTvFormat();
    // The 60 Hz setting matters on a PAL console alone; the other formats pass through unchanged.
    if (format == VI_PAL && bEURGB60) format = VI_EURGB60;
    const GXRenderModeObj* chosen = nullptr;
    const u16* scaling = VideoScaling_NTSC;
    int maxW = 720, maxH = 480;
    switch (format) {
    case VI_NTSC: chosen = bProgressiveScan ? &GXNtsc480Prog : &GXNtsc480IntDf; break;
    case VI_MPAL: chosen = bProgressiveScan ? &GXMpal480Prog : &GXMpal480IntDf; break;
    case VI_EURGB60: chosen = bProgressiveScan ? &GXEurgb60Hz480Prog : &GXEurgb60Hz480IntDf; break;
    case VI_PAL:
        chosen = &GXPal528IntDf;
        scaling = VideoScaling_PAL;
        maxH = 574;
        break;
    // No mode is chosen here, so the copy below relies on OSPanic not returning.
    default: OSPanic(__FILE__, __LINE__, "Init: invalid TV format\n");
    }
    // A copy, so the sizes set below leave the library's own mode untouched.
    sRenderMode = *chosen;
    sRenderMode.fbWidth = scaling[0];
    sRenderMode.efbHeight = scaling[1];
    sRenderMode.xfbHeight = scaling[3];
    sRenderMode.viWidth = scaling[4];
    sRenderMode.viHeight = scaling[5];
    // Centres the picture: NTSC gives (720 - 704) / 2 = 8 and PAL (720 - 700) / 2 = 10. The
    // vertical origin comes out as 0 for both.
    sRenderMode.viXOrigin = static_cast<u16>((maxW - scaling[4]) / 2);
    sRenderMode.viYOrigin = static_cast<u16>((maxH - scaling[5]) / 2);
}

void InitMem() {
    // The width is rounded up to a multiple of 16 and a pixel takes 2 bytes, so 640 by 480 needs
    // 614400 bytes for each XFB. Both lie in one block, the second right after the first.
    const u32 width = (u32(sRenderMode.fbWidth) + 15u) & ~15u;
    const u32 bytes = width * sRenderMode.xfbHeight * 2;
    u8* both = static_cast<u8*>(bMalloc(int(bytes * 2), 0x800)); // owned for the program's life
    SetFrameBuffers(both, both ? both + bytes : nullptr);
}

void InitGXState() {
    const GXRenderModeObj& m = sRenderMode;
    GXSetViewport(0.0f, 0.0f, m.fbWidth, m.efbHeight, 0.0f, 1.0f);
    eResetStateCache();
    SetDefaultScissor();
    GXSetDispCopySrc(0, 0, m.fbWidth, m.efbHeight);
    GXSetDispCopyDst(m.fbWidth, m.xfbHeight);
    // Stretches the EFB's lines to the XFB's height: 480 to 480 is a factor of 1, while PAL's 480
    // to 574 is about 1.196.
    GXSetDispCopyYScale(GXGetYScaleFactor(m.efbHeight, m.xfbHeight));
    GXSetCopyFilter(m.aa, m.sample_pattern, GX_TRUE, m.vfilter);
    eSetPixelFormat(m.aa ? 2 : 0, 0);
    // Opaque black and the farthest 24-bit depth, so that with the GX_LEQUAL test the first thing
    // drawn at a pixel passes.
    GXSetCopyClear(GXColor{0, 0, 0, 255}, 0xFFFFFF);
    GXSetDispCopyGamma(GX_GM_1_0);
    GXSetDither(GX_TRUE);
    GXSetCullMode(GX_CULL_NONE);
    GXSetBlendMode(GX_BM_NONE, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
    GXSetColorUpdate(GX_TRUE);
    GXSetAlphaUpdate(GX_TRUE);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
    eResetShadingState();
    __InitMatrices();
    eInitStrip();
    // Fills buffer 0, which InitVI shows next, and leaves the EFB cleared for the first scene.
    GXCopyDisp(CurrentFrameBuffer(), GX_TRUE);
    GXFlush();
}

void InitVI() {
    VISetNextFrameBuffer(FrameBuffer(0));
    // Buffer 0 is on screen from here, so the first flip must copy into buffer 1.
    SetCurrentFrameBuffer(1);
    VIFlush();
    VIWaitForRetrace();
    // The low bit marks a non-interlaced mode, which waits one retrace more.
    if (sRenderMode.viTVmode & 1) VIWaitForRetrace();
}

} // namespace

const GXRenderModeObj& eGetRenderMode() { return sRenderMode; }
bool eIsGXInitialized() { return sGXInitialized; }

void Render::Init() {
    if (sInitialized) return;
    // Raised before the work, so a call to Init from one of the hooks below returns at once.
    // IsInitialized is therefore already true while start-up is still running.
    sInitialized = true;
    eInitEngine();
    eInitLightFlarePool();
    eInitSunPat();
    SetPlatformSkyScale(0.84f);
    if (sDisplaySystemInit) sDisplaySystemInit();
    if (gRenderHooks.mInitAnimEngine) gRenderHooks.mInitAnimEngine();
}

void Render::SetDisplaySystemInit(void (*init)()) { sDisplaySystemInit = init; }
bool Render::IsInitialized() { return sInitialized; }

void Render::PostGlobalChunkInit() {
    // Light materials and mip-map tuning start here once they exist.
    OpenVisualTreatment();
    SunAndSky::Init();
    InitBestLine();
}

void Render::SetWindowReflectionID(View*, int) {}

bool eInitEngine() {
    ePolySlotPool = bNewSlotPool(148, 32, "ePolySlotPool", 0);
    eInitModelsTexturesSolids();
    epInitViews();
    eInitEnvMap(); // nothing yet: the graphics are not set up
    eInitEnginePlat();
    return true;
}

bool eInitEnginePlat() {
    eSetDisplaySystem(2);
    eInitGX();
    eInitCaptureAndDrawStartup();
    eAnimTextureSlotPool = bNewSlotPool(8, 256, "eAnimTextureSlotPool", 0);
    eTextureBucketSlotPool = bNewSlotPool(int(sizeof(eTextureBucket)), 512, "eTextureBucketSlotPool", 0);
    eMeshRenderSlotPool = bNewSlotPool(int(sizeof(eDataRender)), 2048, "eMeshRender", 0);
    // The call that counts: eInitGX has finished by now, unlike at the earlier call in
    // eInitEngine.
    eInitEnvMap();
    SetScreenBuffers();
    return true;
}

// The order matters: the mode sizes the XFBs, GXInit needs its FIFO before other graphics calls,
// and the callbacks are in place before commands are sent. sGXInitialized is raised last, when all
// of it is ready.
void eInitGX() {
    InitRenderMode();
    InitMem();
    VIConfigure(&sRenderMode);
    void* fifo = bMalloc(int(kFifoSize), 0x800); // owned for the program's life
    GXInit(fifo, kFifoSize);
    VIFlush();
    VIWaitForRetrace();
    VIWaitForRetrace();
    GXSetDrawDoneCallback(&cb_DrawDone);
    GXSetDrawSyncCallback(&sync_cb);
    InitGXState();
    InitVI();
    sGXInitialized = true;
}

// Puts the drawing state back to defaults without touching the FIFO, the XFBs or the display copy
// settings. Unlike InitGXState it also resets the alpha test, the indirect stages and each TEV
// stage's constant selectors, and drops the texture cache.
void eInitGXlite() {
    const GXRenderModeObj& m = sRenderMode;
    GXSetViewport(0.0f, 0.0f, m.fbWidth, m.efbHeight, 0.0f, 1.0f);
    eResetStateCache();
    SetDefaultScissor();
    GXSetCullMode(GX_CULL_NONE);
    GXSetBlendMode(GX_BM_NONE, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
    GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    GXSetColorUpdate(GX_TRUE);
    GXSetNumIndStages(0);
    for (int s = 0; s < int(GX_MAX_TEVSTAGE); ++s) {
        GXSetTevDirect(GXTevStageID(s));
        GXSetTevKColorSel(GXTevStageID(s), GX_TEV_KCSEL_1_4);
        GXSetTevKAlphaSel(GXTevStageID(s), GX_TEV_KASEL_1);
    }
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
    GXInvalidateTexAll();
}

bool eSetDisplaySystem(int mode) {
    // eCurrentVideoMode starts at -1, so the first call with mode 2 registers the callbacks and a
    // repeat does nothing. The screen size is 640 by 480 whatever the mode.
    if (mode == eCurrentVideoMode) return true;
    eCurrentVideoMode = mode;
    ScreenWidth = 640;
    ScreenHeight = 480;
    VISetPreRetraceCallback(&cb_PreRetrace);
    VISetPostRetraceCallback(&cb_PostRetrace);
    return true;
}

int eGetDisplaySystem() { return eCurrentVideoMode; }
int eGetScreenWidth() { return ScreenWidth; }
int eGetScreenHeight() { return ScreenHeight; }

bool eIsWidescreen() {
    // The setting is read on the first call and kept, so a later change to it is not seen here.
    if (!sWidescreenLatched) {
        while (SCCheckStatus() != 0) {
        }
        sWidescreen = SCGetAspectRatio() == SC_ASPECT_RATIO_16x9;
        sWidescreenLatched = true;
    }
    return sWidescreen;
}

float Render::GetScrollTime() {
    const int state = gRenderHooks.mGameFlowState ? gRenderHooks.mGameFlowState() : 0;
    // State 3, the front end, scrolls by the wall clock and other states by the world timer. A
    // timer value of 4000 gives 1.0, and a timer that is not set gives 0.
    auto (*timer)() = state == 3 ? gRenderHooks.mWallClockTimer : gRenderHooks.mWorldTimer;
    return float(timer ? timer() : 0u) * 0.00025f;
}
