// Light flares: the camera-facing glows drawn where a light is. The track
// sections' flare packs, the pool the scenery culling fills every frame, the
// parameter table of the 32 flare types, and the one routine that draws them
// all (with distance fade, facing, reflection and blinking).
#pragma once
#include "foundation/math/bvector.h"
#include "platform/os_types.h"
#include "render/shading/light_flare_format.h"

#include <cstddef>

struct bChunk;
struct ePoly;
struct TextureInfo;
class View;

constexpr int kLightFlarePoolSize = 300;

// Kinds of pass a flare is drawn in.
enum flareType : int { FLARE_NORMAL = 0, FLARE_ENVMAP = 1, FLARE_REFLECT = 2 };
// 1: work the reflection height out again; anything else keeps the stored one.
enum eLightReflexionType : int { LIGHT_REFLEXION_KEEP = 0, LIGHT_REFLEXION_RECOMPUTE = 1 };

// Settings.
extern int DrawLightFlares;   // 0 draws no flares at all
extern int poolOFF;           // 1 skips the pool
extern int flarelogic, FGstate;
extern float LightFlareEnvmapExpandSize, FlareSweep, RainInTheHeadlights;
extern float MINreflectionStretch, MAXreflectionStretch, reflectionStretch;
extern int LightFlareParametersVoveUpdating; // 1 until the attribute data has been read

// What the flares ask of the world above the renderer; an empty entry answers
// "nothing there". Filled by the program's wiring or by tests.
struct LightFlareHooks {
    // A loaded pack is noted in its section's user record, and forgotten.
    void (*mAttach)(int section, eLightFlarePackHeader* pack) = nullptr;
    void (*mDetach)(int section) = nullptr;
    // The section numbers visible from the drivable section under (x, y); -1 without one.
    int (*mVisibleSections)(float x, float y, const s16** sections) = nullptr;
    // The pack a section's user record points at.
    eLightFlarePackHeader* (*mSectionPack)(int section) = nullptr;
    // The world's height under a point given in simulation axes; false without ground.
    bool (*mWorldHeight)(const bVector3& simPoint, float* height) = nullptr;
};
inline constinit LightFlareHooks gLightFlareHooks;

// ---- packs

// Chunk 0x80135100; 1 for that id, 0 otherwise. A refused pack (named, with
// the offset and the fault) is left unregistered.
int LoaderLightFlares(bChunk* chunk);
int UnloaderLightFlares(bChunk* chunk);
constexpr int kMaxLightFlarePacks = 256;
int GetNumLightFlarePacks();
eLightFlarePackHeader* GetLightFlarePack(int index);
void eResetLightFlarePacksForTests();

// ---- parameters and textures

// Entry e of the table (an entry number, not a flare type); null outside 0..31.
LightFlareParams* QueryLightFlareParams(int entry);
// The entries a type draws (one or two): the count, the entries in out. 0 for a type outside 0..31.
int GetLightFlareParameterEntries(int type, int out[2]);
// Once, when the attribute data exists: the table from the light-flare collections.
void UpdateLightFlareParameters();
// Back to the built-in values, to read the attribute data again (tests).
void eResetLightFlareParameters();
void eInitLightFlareTextures(); // names the five handles (the pool's set-up does it)
TextureInfo* GetLightFlareTexture(int index); // 0..4; null while not loaded
TextureInfo* GetLightFlareReflectionTexture();

// ---- the pool

void eInitLightFlarePool();
// The next free pool flare, tagged with the views of viewMask (bit v: view v); null when all are in use (counted).
eLightFlare* eGetNextLightFlareInPool(unsigned viewMask);
// Gives the most recently taken pool flare back.
void eRemoveCurrentLightFlareInPool();
// Marks the view as having filled the pool this frame; true when its partner
// view (1 and 5, 2 and 6) already has, so that the two share those flares.
bool CheckFriendView(unsigned viewId);
// End of frame: the blinking advances by the world time passed, the pool empties.
void eResestLightFlarePool();
void eAdvanceLightFlareBlink(float dt);
unsigned GetLightFlareBlink(int word); // 0 or all ones

int eGetNumLightFlaresInPool();
eLightFlare* eGetLightFlareInPool(int i); // in order of taking; null past the last
unsigned eGetLightFlarePoolViewMask(int i);
int eGetLightFlarePoolOverflow();

// ---- drawing

// Draws one flare whose position and direction are in the space of local.
// 1 when it got as far as its parameter entries, 0 when rejected. A non-zero
// colour gives red, green and blue in its upper three bytes.
int eRenderLightFlare(View* view, eLightFlare* flare, const bMatrix4* local, float intensity, eLightReflexionType reflexion,
                      flareType kind, float, float mirrorHeight, unsigned colour, float sizeScale);
// The flares of the packs near the camera (kind 1 in the environment-map faces).
void eRenderWorldLightFlares(View* view, int kind);
// The pool flares meant for this view.
void eRenderLightFlarePool(View* view);
void eBuildAssociatedLight(eLightFlare* flare, float on);

// Sees every quad a flare draws, before it goes to the hardware (tests and traces).
extern void (*gLightFlareQuadObserver)(const View* view, const eLightFlare* flare, int entry, const ePoly& poly,
                                       TextureInfo* texture);
// The colour word of a quad: each channel clamped to 0..255 first.
u32 PackLightFlareColour(float r, float g, float b, float a);
