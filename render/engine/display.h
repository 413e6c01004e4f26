// The renderer's spine: start-up on the graphics and video hardware (render
// mode, two XFBs, command FIFO, default state, views and targets), the
// display state and frame feature switches, presenting one frame late, and
// the display frame that draws every active view through its fixed passes.
#pragma once
#include "foundation/math/bvector.h"
#include "platform/gx/gx.h"
#include "platform/mtx.h"
#include "platform/os_types.h"

struct eRenderTarget;

class View;

namespace Render {
// Start-up: engine, light-flare pool, display system (through the hook the
// platform start-up installs), animation engine. Once; later calls do nothing.
void Init();
void SetDisplaySystemInit(void (*init)());
bool IsInitialized();
// After the global bundles: visual treatment, light materials, sun and sky, mip-map tuning, racing line.
void PostGlobalChunkInit();
void PreDisplay();
void PostDisplay();
void SetWindowReflectionID(View*, int);
float GetScrollTime(); // seconds of wall-clock time in the front end, else of world time
// Player 1's police cars of the last frame, and the light modifier their flashing lights give (0.25..1).
extern int NumCopsActiveView, NumCopsActiveTotal, NumCopsActiveCherry;
extern float RenderModifier;
} // namespace Render

bool eInitEngine();
bool eInitEnginePlat();
void eInitGX();
bool eIsGXInitialized();
void eInitGXlite();
const GXRenderModeObj& eGetRenderMode();

// Records the mode (0 = 50 Hz, 1 = 60 Hz, 2 = start-up), the 640 x 480
// screen and the retrace callbacks; nothing when the mode is the current one.
bool eSetDisplaySystem(int mode);
int eGetDisplaySystem(); // -1 until set
int eGetScreenWidth();
int eGetScreenHeight();
bool eIsWidescreen(); // the console's aspect setting, latched at the first call

// ---- display state
extern int ScreenWidth, ScreenHeight;
extern int eCurrentVideoMode;
extern bool bProgressiveScan, bEURGB60, bWiiUserWidescreen;
extern const float ImageAdjust_4x3[3], ImageAdjust_16x9[3];
// [0] multiplies the aspect of perspective views, [1] their field of view, [2] the front-end layout.
extern const float* sImageAdj;
extern int eFrameCounter;
extern volatile u32 FrameCounter, LastFrameCounterTick;

// ---- frame feature switches (set every frame from the view mode)
extern int EnableLODZ, DrawCarsReflections, EnableMinimalEnvMap, EnableEnvMap, BloomEnable, SmokeEnable,
    RenderHorizonFogEnable;
extern float SmearDistanceMultiplier;
extern int EnableSky, bBestLineOn, EnableRainIn2P, PreFE_psReset, FastForwardEnabled, FastForwardRate,
    eDisableFixUpTables, DrawWorld;
extern int CurrentlyRenderingFENG;

// ---- per-frame colours
// Where the sun stands in world space (a far point along its direction).
bVector3 eGetSunPosition();
extern u8 SunColor[3], AmbientColor[3], SmokeAmbientColor[3], KColorWorldSpecular[3], WorldDarkenScale[3],
    WorldLightingMaxColor[3];
extern const u8 SmokeBaseColor[4];
extern u8 blendFacCounter, worldDarkenFacCounter;
extern u8 roadSpecSunInView[2];
extern float Player1SunScreenPos[2];

// ---- presenting and waiting
// The 2-D frame's set-up (the disc-error screen draws one): screen-space
// projection and the vertex format of its quads. Nothing 2-D draws yet, so
// neither changes the graphics state.
// The front-end layout's pair: view scaled about the screen's centre by the
// image adjustment (narrower when the data layer's widescreen option is on)
// and pushed to a depth (10 unless depth > 0), projection over 640 x 480 out
// to 100,000. Rebuilt when forced or when the option changed;
// eSetOrthographicMatrixToHW loads it. __InitMatrices builds the start-up
// pair (and the screen-quad pair) and loads it.
extern Mtx44 projMOrthographic, projMOrthographicScreenQuad;
extern Mtx viewMOrthographic, viewMOrthographicScreenQuad;
extern bool WasWidescreen;
void __InitMatrices();
void eRecalculateOthographicProjection(bool force, bool* settingsReady, bool* widescreen, float depth);
void eSetOrthographicMatrixToHW();
// Screen quads over one target: its rectangle in screen pixels, position matrix identity.
void eSetOrthographicScreenQuadProjection(const eRenderTarget* target);
void vsVtxAttrFmt(int format);
void eBeginScene();
void eEndScene();
void eWaitUntilRenderingDone();
u16 eEmitSync(bool flush);
void eSendDrawDone(bool flush);
bool eIsDrawDone();
bool IsSyncValid();
bool KeepAlive();
void eWaitRetrace(unsigned count);
void eWaitDrawDone();
void eStallWorkaround(bool on);
void eDLSaveContext(bool on);
extern u32 eMAX_ITERATIONS; // draw-done polls before the frame goes on (50,331,648)
extern bool bESyncError, bHangDiagnose, bStallWorkaround, bDLSaveContext;
extern u16 last_sync_token, e_sync, e_endsync;
extern volatile bool bDrawDoneEncountered;
extern u32 e_resync, e_keepalive;

// ---- the frame
void eDisplayFrame();
// On: no frame of the run is ever shown (it has no display at all), so the
// display frame builds only what something besides the picture reads: the
// views' matrices, the cars' and props' visibility, the scenery culling and
// its flares, the particles' draw counts, the counters and fades; the sky,
// fog, flares, captures, screen effects and model batches are passed over.
// Off at start-up.
void eSetNoFrameSeen(bool on);
bool eNoFrameSeen();
// A frame of the Home-button menu's modal run: nothing of the game, only what
// the menu draws (its wallpaper and overlay), shown as any frame is.
void eDisplayModalFrame();
int eGetFrameCounter();
// The three sub-pixel offsets and two blend alphas of the front end's anti-aliasing.
extern const float antialiasOffset[4][2];
extern const u8 antialiasBlendingFac[3];
// One bloom step: the counter moves 3 toward the sun's target, the darkening 5 when more than 4 away.
void eStepBloomCounters(float sunDot, float sunVisibility);

// ---- engine helpers used by the asset code
// Binary search of count records of stride bytes sorted by the unsigned key
// at keyOffset; the first record of equal keys, or null.
void* ScanHashTableKey32(u32 key, void* table, int count, int keyOffset, unsigned stride);
void* ScanHashTableKey8(u8 key, void* table, int count, int keyOffset, unsigned stride);
extern int eDirtySolids, eDirtyTextures, eDirtyAnimations;
void eFixUpTables();
struct TextureInfo;
// The engine's fixed textures, found again by each table fix-up; null while absent.
extern TextureInfo* pTextureInfoWhite;       // "WHITE": letterboxes and fades
extern TextureInfo* pRoadDetailTexture;      // "ROADDETAILNOISE"
extern TextureInfo* pCarbonFiberTileTexture; // "CARBONFIBRE_TILE"
extern struct eLightMaterialRecord* pCarbonFiberLightMaterial; // 0x721AFDDC, or the default
void eFixUpTablesPlat();
TextureInfo* eGetOtherGlimmorTexture(u32 nameHash); // nothing fills the table: null

void ClearXenonEmitters();
void InitWorldModels();
void MaybePrintUnusedTextures(); // development report; nothing to report
