// The sun and the sky's state as the lighting reads it: the sun's direction
// and position, the sun and ambient colours and their desaturated copies for
// cars. One object, reached through SunAndSky::Get().
#pragma once
#include "foundation/math/bvector.h"
#include "platform/os_types.h"
#include "render/shading/sun_format.h"

struct bChunk;
struct ePoly;
class View;

class SunAndSky {
public:
    static constexpr float kSunDistance = 100000.0f;

    static SunAndSky& Get();
    // The collection the region loader picks ("sdtrack%d") or the start-up's "default".
    static void Init();
    static void Set(const char* name);
    // Once a frame: the angles, colours and fog of the collection to read.
    static void Update();
    // The collection Update reads: "fe" outside a race (game-flow state other
    // than 6), else the stored one when it exists, else "default".
    static u32 ChooseCollection(u32 stored, bool storedExists, int gameFlowState);

    // Sets the directions and positions from the angles (degrees; longitudes
    // from the zenith) and the colours from their attributes.
    void SetAngles(float heading, float sunLongitude, float visibleLongitude);
    void SetColours(const bVector4& sunColour, float sunIntensity, const bVector4& ambientColour,
                    float carSunSaturation, float carAmbientSaturation);
    // The collection's angles (degrees: heading, sky-dome rotation, longitudes),
    // bent while a camera take overrides the sun: the sky turns to the
    // override's rotation and the sun keeps its heading relative to the sky;
    // the lit direction takes the override's heading and longitude, the
    // positions (what the flare and the sprite follow) the turned heading.
    void SetCollectionAngles(float heading, float skyRotation, float sunLongitude, float visibleLongitude);
    // Degrees; lasts until released. Applied by the next Update.
    void OverrideSunPosition(float heading, float longitude, float skyRotation);
    void ReleaseSunPositionOverride() { mOverride = false; }
    bool IsSunPositionOverridden() const { return mOverride; }

    // Towards grey by luminance: saturation 1 keeps the colour, 0 gives its grey; alpha becomes 1.
    static bVector4 DesaturateColour(const bVector4& colour, float saturation);

    u32 GetCollectionKey() const { return mCollectionKey; }
    u32 GetSkyDomeStyle() const { return mSkyDomeStyle; }
    float GetSkyRotation() const { return mSkyRotation; }
    const bVector4* GetFogColour() const { return &mFogColour; }
    const float* GetFogValues() const { return mFogValues; } // alpha, start, end, exponent, falloff, scale x, scale y
    u32 GetLensFlareIndex() const { return mLensFlareIndex; }
    const bVector4* GetSunDirection() const { return &mSunDirection; }
    const bVector4* GetVisibleSunDirection() const { return &mVisibleSunDirection; }
    const bVector4* GetSunPosition() const { return &mSunPosition; }
    const bVector4* GetVisibleSunPosition() const { return &mVisibleSunPosition; }
    const bVector4* GetSunColour() const { return &mSunColour; }
    const bVector4* GetAmbientColour() const { return &mAmbientColour; }
    const bVector4* GetCarSunColour() const { return &mCarSunColour; }
    const bVector4* GetCarAmbientColour() const { return &mCarAmbientColour; }

private:
    u32 mCollectionKey = 0;
    // Until a collection is read: a midday sun straight above, white light.
    bVector4 mSunDirection{0, 0, 1, 0};
    bVector4 mVisibleSunDirection{0, 0, 1, 0};
    bVector4 mSunPosition{0, 0, kSunDistance, 1};
    bVector4 mVisibleSunPosition{0, 0, kSunDistance, 0};
    bVector4 mSunColour{1, 1, 1, 1};
    bVector4 mAmbientColour{0.3f, 0.3f, 0.3f, 1};
    bVector4 mCarSunColour{1, 1, 1, 1};
    bVector4 mCarAmbientColour{0.3f, 0.3f, 0.3f, 1};
    bVector4 mFogColour{0, 0, 0, 0};
    float mFogValues[7] = {};
    u32 mLensFlareIndex = 0;
    float mSkyRotation = 0.0f;
    u32 mSkyDomeStyle = 16;
    bool mOverride = false;
    float mOverrideHeading = 0.0f, mOverrideLongitude = 0.0f, mOverrideSkyRotation = 0.0f; // degrees
};

// ---- the track's sun records

int LoaderSun(bChunk* chunk);   // 1 for chunk 0x34202 (refused ones named with the offset), else 0
int UnloaderSun(bChunk* chunk);
int GetNumSunInfo();
// The last record of that name, when it is of the used kind; else none.
void SetCurrentSunInfo(u32 nameHash);
// "MIDDAY", or "SUNSET" at time of day 1.
void SetCurrentSunInfo(int timeOfDay);
const SunInfo* GetCurrentSunInfo(); // null: none
void SunTrackLoader(int timeOfDay);
// The car shadows' light: the current record's, or (-16384, 0, 7000) without one.
bVector3 GetCarShadowLightPosition();

// The sun's strength as seen from the view: 1, 0 in a tunnel (the rain's
// share is not taken off: no view has rain yet).
float GetSunIntensity(View* view);
// Tests: when set, answers GetSunIntensity in place of the views.
extern float (*gSunIntensityOverride)(View* view);

// ---- the sun sprite

extern float SunVisibility;   // 0..1, 1 at start
extern float SunMaxIntensity; // 127
extern float SunPosX, SunPosY; // debug screen position; both 0: none
// How long the occlusion test waits for the graphics processor's sync token
// before it gives up and keeps the last visibility.
extern int SunOcclusionWaitSpins;

// The square of a sun layer at screen (x, y): turned by the layer's sweep as
// it crosses the screen, alpha from the layer's intensity and SunVisibility.
void eBuildSunPoly(ePoly* poly, const SunLayer* layer, float margin, float x, float y);
// The angle (16-bit units) eBuildSunPoly turns the square by at x.
u16 eSunPolyAngle(const SunLayer* layer, float margin, float x);
// Measures SunVisibility: 0 at once off the screen's 200-pixel margins or
// behind the camera; otherwise every 5th frame through the pixel counters.
void eCalcSunVisibility(View* view, float x, float y);

constexpr u32 kSunTextureHash = 0x9E8209BF;
extern SunLayer sunCombinedLayer; // the drawn sun: 200 px, 0.7 of full intensity, a third of a turn across the screen
// As eBuildSunPoly, keeping the corners so eUpdateSunPolyFix can move the
// square later without turning it.
void eBuildSunPolyFix(ePoly* poly, const SunLayer* layer, float margin, float x, float y);
// The kept corners moved by (x, y), alphas from the layer and SunVisibility.
void eUpdateSunPolyFix(ePoly* poly, const SunLayer* layer, float margin, float x, float y);
// Start-up: the probe layer and its square around the origin, and the drawn layer.
void eInitSunPat();
// Where the visible sun falls on view's screen (640 x 480), from its camera.
void eCalcSunScreenPosition(View* view, bVector2* out);
// Draws the sun sprite at (x, y) (or the debug position) while it is visible
// and the sun texture is loaded; a race frame only.
void eRenderSun(View* view, float x, float y);
