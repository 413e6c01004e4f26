// The sun's direction and colours from the track's sun-and-sky angles and colours.
#include "render/shading/sun_and_sky.h"

#include "foundation/base/name_hash.h"
#include "foundation/files/chunk_loader.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/math/bmath.h"
#include "platform/gx/gx.h"
#include "platform/os_report.h"
#include "render/assets/texture_pack.h"
#include "render/engine/display.h"
#include "render/engine/render_hooks.h"
#include "render/engine/screen_quad.h"
#include "render/engine/view.h"
#include "render/shading/sky.h"
#include "sim/attrib/attrib.h"
#include "sim/iface/camera.h"

#include <cmath>
#include <cstring>

namespace {
// Turns sun-and-sky attribute data into light directions and colours, picks the track's sun record
// for car shadows, and draws the sun sprite. Update reads the chosen collection into the single
// shared instance and passes style and rotation on to the sky. The chunk handlers keep a pointer
// to the sun records, from which SetCurrentSunInfo selects one. For the sprite,
// eCalcSunScreenPosition supplies the position, eCalcSunVisibility measures how much of a probe
// square passes and stores it in SunVisibility, and eRenderSun scales its alpha by that value, so
// the measurement belongs before the drawing.
SunAndSky gSunAndSky;

// Longitude is measured from the +z axis, so 0 points straight up and 90 degrees lies on the
// horizon; heading 0 points along +x. Heading 90 with longitude 90 gives (0, 1, 0). The result has
// unit length.
bVector4 FromAngles(float heading, float longitude) {
    return bVector4(std::cos(heading) * std::sin(longitude), std::sin(heading) * std::sin(longitude),
                    std::cos(longitude), 0.0f);
}
} // namespace

SunAndSky& SunAndSky::Get() { return gSunAndSky; }

void SunAndSky::Init() { gSunAndSky.mCollectionKey = Attrib::kDefaultCollectionKey; }

// Stores the key only; directions and colours change at the next Update.
void SunAndSky::Set(const char* name) { gSunAndSky.mCollectionKey = Attrib::StringToKey(name); }

// Light and visible sun share a heading but have their own longitudes, so the sprite can stand at
// another height than the light comes from.
void SunAndSky::SetAngles(float heading, float sunLongitude, float visibleLongitude) {
    constexpr float kRadians = 3.14159265358979f / 180.0f;
    mSunDirection = FromAngles(heading * kRadians, sunLongitude * kRadians);
    mVisibleSunDirection = FromAngles(heading * kRadians, visibleLongitude * kRadians);
    bScale(&mSunPosition, &mSunDirection, kSunDistance);
    mSunPosition.w = 1.0f;
    bScale(&mVisibleSunPosition, &mVisibleSunDirection, kSunDistance);
    // With w at 0 the visible sun acts as a direction: the behind-the-camera test in
    // eCalcSunVisibility multiplies w by the matrix's translation, which then drops out.
    mVisibleSunPosition.w = 0.0f;
}

// Takes effect when SetCollectionAngles next runs, not at once.
void SunAndSky::OverrideSunPosition(float heading, float longitude, float skyRotation) {
    mOverride = true;
    mOverrideHeading = heading;
    mOverrideLongitude = longitude;
    mOverrideSkyRotation = skyRotation;
}

void SunAndSky::SetCollectionAngles(float heading, float skyRotation, float sunLongitude, float visibleLongitude) {
    if (!mOverride) {
        SetAngles(heading, sunLongitude, visibleLongitude);
        return;
    }
    // Replaces the rotation Update has just handed over through SetEventSkySettings, so that call
    // has to come before this method.
    SetSkyRotation(mOverrideSkyRotation);
    // Keeps the visible sun at its place relative to the sky dome. With heading 100, sky rotation
    // 40 and an override rotation of 90, it ends up at 90 + 60 = 150 degrees.
    SetAngles(mOverrideSkyRotation + (heading - skyRotation), mOverrideLongitude, visibleLongitude);
    constexpr float kRadians = 3.14159265358979f / 180.0f;
    // The override heading goes into the light direction alone; the positions keep what SetAngles
    // derived.
    mSunDirection = FromAngles(mOverrideHeading * kRadians, mOverrideLongitude * kRadians);
}

void SunAndSky::SetColours(const bVector4& sunColour, float sunIntensity, const bVector4& ambientColour,
                           float carSunSaturation, float carAmbientSaturation) {
    // Intensity scales red, green and blue but not w. The car colour below is derived from this
    // scaled value, so this assignment has to come first.
    mSunColour = bVector4(sunColour.x * sunIntensity, sunColour.y * sunIntensity, sunColour.z * sunIntensity,
                          sunColour.w);
    mAmbientColour = ambientColour;
    mCarSunColour = DesaturateColour(mSunColour, carSunSaturation);
    mCarAmbientColour = DesaturateColour(mAmbientColour, carAmbientSaturation);
}

namespace {

constexpr u32 kSunAndSkyClassKey = 0x51C0E631u;
namespace Key {
constexpr u32 kSkyDomeStyle = 0x295014E6, kSunLongitude = 0xB1CE58F1, kVisibleLongitude = 0x0D1F88D6,
              kSunColour = 0xDAE25361, kSunIntensity = 0x6083E82D, kAmbientColour = 0x52194D72,
              kCarSunSaturation = 0x066B1A4C, kCarAmbientSaturation = 0xF72E50E6, kFogColour = 0x4CB5C46B,
              kLensFlareIndex = 0x4EA45DFE;
// Key i fills mFogValues[i] in Update, so reordering the keys reorders the values.
constexpr u32 kFog[7] = {0x682C4AFC, 0x87149D83, 0xEFA7A9B8, 0xF4AE17B0, 0x7BE9C950, 0x593C37CD, 0x6BC1D046};
} // namespace Key

// A missing field reads as zeros, as the attribute system's default data does.
template <class T>
T ReadField(const Attrib::Instance& inst, u32 key) {
    // The bytes are copied without a type check, so T has to match the stored field in size and
    // layout. Copying also avoids any demand on the field's alignment.
    T v{};
    if (const void* p = inst.GetAttributePointer(key, 0)) std::memcpy(&v, p, sizeof v);
    return v;
}
bVector4 ReadColour(const Attrib::Instance& inst, u32 key) {
    float c[4] = {};
    if (const void* p = inst.GetAttributePointer(key, 0)) std::memcpy(c, p, sizeof c);
    return bVector4(c[0], c[1], c[2], c[3]);
}

} // namespace

// Outside state 6 the stored key is ignored and "fe" is used, even if the stored collection
// exists. In state 6 a stored key without a collection falls back to the default one.
u32 SunAndSky::ChooseCollection(u32 stored, bool storedExists, int gameFlowState) {
    if (gameFlowState != 6) return Attrib::StringToKey("fe");
    return storedExists ? stored : Attrib::kDefaultCollectionKey;
}

void SunAndSky::Update() {
    SunAndSky& s = gSunAndSky;
    // A missing hook counts as state 0, which selects the "fe" collection.
    const int state = gRenderHooks.mGameFlowState ? gRenderHooks.mGameFlowState() : 0;
    const bool exists = Attrib::FindCollection(kSunAndSkyClassKey, s.mCollectionKey) != nullptr;
    Attrib::Instance inst(Attrib::FindCollection(kSunAndSkyClassKey, ChooseCollection(s.mCollectionKey, exists, state)));
    if (!inst.IsValid()) return; // no sun-and-sky data at all: the start-up values stand
    // Has to precede GetLayoutPointer; two floats are then read through that pointer, the heading
    // and the sky rotation.
    inst.SetDefaultLayout(8);
    const float* layout = static_cast<const float*>(inst.GetLayoutPointer());
    const float heading = layout[0];
    s.mSkyRotation = layout[1];
    s.mSkyDomeStyle = ReadField<u32>(inst, Key::kSkyDomeStyle);
    // One style value serves both the dome and the environment map.
    SetEventSkySettings(int(s.mSkyDomeStyle), int(s.mSkyDomeStyle), s.mSkyRotation);
    s.SetCollectionAngles(heading, s.mSkyRotation, ReadField<float>(inst, Key::kSunLongitude),
                          ReadField<float>(inst, Key::kVisibleLongitude));
    s.SetColours(ReadColour(inst, Key::kSunColour), ReadField<float>(inst, Key::kSunIntensity),
                 ReadColour(inst, Key::kAmbientColour), ReadField<float>(inst, Key::kCarSunSaturation),
                 ReadField<float>(inst, Key::kCarAmbientSaturation));
    s.mFogColour = ReadColour(inst, Key::kFogColour);
    for (int i = 0; i < 7; ++i) s.mFogValues[i] = ReadField<float>(inst, Key::kFog[i]);
    s.mLensFlareIndex = ReadField<u32>(inst, Key::kLensFlareIndex);
}

// Blends towards the weighted grey: s = 1 keeps the colour, s = 0 leaves grey alone. Pure red at s
// = 0.5 has grey 0.2125 x 0.5 = 0.10625 and becomes (0.60625, 0.10625, 0.10625). The weights add
// up to 1, so greys stay as they are. The input's w is dropped for 1.
bVector4 SunAndSky::DesaturateColour(const bVector4& c, float s) {
    const float grey = (0.2125f * c.x + 0.7154f * c.y + 0.0721f * c.z) * (1.0f - s);
    return bVector4(c.x * s + grey, c.y * s + grey, c.z * s + grey, 1.0f);
}

float (*gSunIntensityOverride)(View*) = nullptr;

// The override wins over the tunnel test and receives the view even when it is null. Without an
// override a null view gives full intensity.
float GetSunIntensity(View* view) {
    if (gSunIntensityOverride) return gSunIntensityOverride(view);
    if (view && view->AmIinATunnel(1)) return 0.0f;
    return 1.0f;
}

// ---- the track's sun records

namespace {
SunInfo* sSunInfoTable = nullptr;
int sNumSunInfo = 0;
const SunInfo* sCurrentSunInfo = nullptr;
} // namespace

// Returns 0 only for a foreign chunk ID; a refused chunk still counts as handled and leaves the
// previous table in place. The records are used where they lie in the chunk, not copied, so they
// are valid only until UnloaderSun runs.
int LoaderSun(bChunk* chunk) {
    if (chunk->GetID() != SunData::kChunkSun) return 0;
    u8* begin = chunk->GetData();
    // Rounds up to the next aligned address, which needs a power of two. If the alignment were 16,
    // data at 0x1004 would start at 0x1010.
    const uintptr_t aligned =
        (reinterpret_cast<uintptr_t>(begin) + SunData::kDataAlignment - 1) & ~uintptr_t(SunData::kDataAlignment - 1);
    const uintptr_t end = reinterpret_cast<uintptr_t>(begin) + chunk->GetSize();
    if (aligned > end) {
        OSReport("%s @0x%X: sun chunk refused: %u bytes hold no aligned records\n", bChunkLoadingBundleName(),
                 unsigned(bChunkLoadingBundleOffset(chunk)), chunk->GetSize());
        return 1;
    }
    // The records are in platform order on this host: there is nothing to swap.
    sSunInfoTable = reinterpret_cast<SunInfo*>(aligned);
    // The division drops an incomplete record at the end. Data that ends exactly at the aligned
    // address gives a table of none.
    sNumSunInfo = int((end - aligned) / sizeof(SunInfo));
    // The old selection points into the previous table, so SetCurrentSunInfo has to be called
    // again after a load.
    sCurrentSunInfo = nullptr;
    return 1;
}

int UnloaderSun(bChunk* chunk) {
    if (chunk->GetID() != SunData::kChunkSun) return 0;
    const u8* p = reinterpret_cast<const u8*>(sSunInfoTable);
    // Clears only a table inside this chunk, so unloading an older chunk after a newer one has
    // loaded keeps the newer table. The upper bound is inclusive because an empty table may start
    // at the chunk's very end.
    if (p >= chunk->GetData() && p <= chunk->GetData() + chunk->GetSize()) {
        sSunInfoTable = nullptr, sNumSunInfo = 0, sCurrentSunInfo = nullptr;
    }
    return 1;
}

namespace {
bChunkLoader sSunLoader(SunData::kChunkSun, LoaderSun, UnloaderSun);
} // namespace

int GetNumSunInfo() { return sNumSunInfo; }

// With duplicate names the last record wins, and the kind is tested only on that one: if it is not
// of the used kind, an earlier duplicate is not tried. No match clears the selection, and the
// shadow light falls back to its fixed position.
void SetCurrentSunInfo(u32 nameHash) {
    const SunInfo* found = nullptr;
    for (int i = 0; i < sNumSunInfo; ++i)
        if (sSunInfoTable[i].mNameHash == nameHash) found = &sSunInfoTable[i];
    sCurrentSunInfo = found && found->mKind == SunData::kKindUsed ? found : nullptr;
}

// Only 1 means sunset; any other value means midday. The argument's type picks the overload, so a
// time of day has to be passed as a signed int and a hash as u32.
void SetCurrentSunInfo(int timeOfDay) { SetCurrentSunInfo(bStringHash(timeOfDay == 1 ? "SUNSET" : "MIDDAY")); }
const SunInfo* GetCurrentSunInfo() { return sCurrentSunInfo; }
void SunTrackLoader(int timeOfDay) { SetCurrentSunInfo(timeOfDay); }

bVector3 GetCarShadowLightPosition() {
    if (!sCurrentSunInfo) return bVector3(-16384.0f, 0.0f, 7000.0f);
    const float* p = sCurrentSunInfo->mLightPosition;
    return bVector3(p[0], p[1], p[2]);
}

// ---- the sun sprite

float SunVisibility = 1.0f;
float SunMaxIntensity = 127.0f;
// If either is non-zero, both replace the computed screen position in the drawing and in the
// probe. The pair (0, 0) means no replacement.
float SunPosX = 0.0f, SunPosY = 0.0f;
int SunOcclusionWaitSpins = 1 << 20;

SunLayer sunCombinedLayer = {2, 1, 0.7f, 200.0f, 0.0f, 0.0f, {159, 122, 90, 0}, 0, 0.3f};

namespace {
// The probe square drawn with colour writes off: 32 pixels, no turn.
const SunLayer kVisLayerFix = {0, 0, 1.0f, 32.0f, 0, 0, {0, 0, 0, 0}, 0, 0.0f};
ePoly sSunVisPolyFix;            // the probe square, moved to the sun each test
float sSunVisPolyFixIni[4][2];   // its corners around the origin
bool sSunPatReady = false;

// At a maximum of 127, intensity 0.7 and full visibility the product is 88.9, which truncates to
// 88. Negative products give 0, but larger ones wrap at 256, so 300 would give 44.
u32 SunAlphaByte(const SunLayer* l) {
    const float alpha = SunMaxIntensity * l->mIntensity * SunVisibility;
    return alpha > 0.0f ? (u32(alpha) & 0xFF) : 0u;
}
} // namespace

// The angle grows with the sun's way across the screen, from the start angle at x = -r to a
// further mSweep turns at x = width + r. With width 640, r = 200, sweep 0.3 and x = 320 the
// fraction is 520 / 1040 = 0.5, so the turn is 9830 of 65536. Adding as unsigned lets a negative
// turn wrap correctly.
u16 eSunPolyAngle(const SunLayer* l, float margin, float x) {
    float r = margin;
    if (l->mKind == 0 && l->mSize > r) r = l->mSize;
    const float w = float(ScreenWidth);
    const int turn = bFloatToIntTrunc(65536.0f * l->mSweep * (x + r) / (w + 2.0f * r));
    return u16(l->mStartAngle + u32(turn));
}

void eBuildSunPoly(ePoly* poly, const SunLayer* l, float margin, float x, float y) {
    const u16 angle = eSunPolyAngle(l, margin, x);
    const float a = l->mSize / 2.0f;
    const float s = bSin(angle), c = bCos(angle);
    // A and B are the rotated half-diagonal's components, which give all four corners by swapping
    // and negating. At angle 0 both equal half the size, so a 200 pixel layer reaches 100 pixels
    // each way.
    const float A = a * (s + c), B = a * (c - s);
    const float cx = x + l->mOffsetX, cy = y + l->mOffsetY;
    const float corners[4][2] = {{cx - A, cy - B}, {cx + B, cy - A}, {cx + A, cy + B}, {cx - B, cy + A}};
    const u32 alphaByte = SunAlphaByte(l);
    for (int i = 0; i < 4; ++i) {
        poly->mCorners[i][0] = corners[i][0], poly->mCorners[i][1] = corners[i][1], poly->mCorners[i][2] = 1.0f;
        // Red sits in the top byte and alpha in the lowest. The layer's fourth colour byte is not
        // used; alpha comes from SunAlphaByte.
        poly->mColours[i] = u32(l->mColour[0]) << 24 | u32(l->mColour[1]) << 16 | u32(l->mColour[2]) << 8 | alphaByte;
    }
}

// The saved corners serve as offsets from the origin, so x and y have to be 0 here, as eInitSunPat
// passes them. There is one saved set, shared by every polygon built this way.
void eBuildSunPolyFix(ePoly* poly, const SunLayer* l, float margin, float x, float y) {
    eBuildSunPoly(poly, l, margin, x, y);
    for (int i = 0; i < 4; ++i) sSunVisPolyFixIni[i][0] = poly->mCorners[i][0], sSunVisPolyFixIni[i][1] = poly->mCorners[i][1];
}

// Moves the saved square without recomputing its angle, and renews only the alpha byte of each
// colour.
void eUpdateSunPolyFix(ePoly* poly, const SunLayer* l, float, float x, float y) {
    const u32 alphaByte = SunAlphaByte(l);
    for (int i = 0; i < 4; ++i) {
        poly->mCorners[i][0] = sSunVisPolyFixIni[i][0] + x;
        poly->mCorners[i][1] = sSunVisPolyFixIni[i][1] + y;
        poly->mColours[i] = (poly->mColours[i] & 0xFFFFFF00u) | alphaByte;
    }
}

// Also puts sunCombinedLayer back to its starting values, so changes made to it before the first
// probe are lost.
void eInitSunPat() {
    eBuildSunPolyFix(&sSunVisPolyFix, &kVisLayerFix, 32.0f, 0.0f, 0.0f);
    sunCombinedLayer = {2, 1, 0.7f, 200.0f, 0.0f, 0.0f, {159, 122, 90, 0}, 0, 0.3f};
    sSunPatReady = true;
}

// Without a camera the output is left unwritten, so the caller has to give it a starting value.
void eCalcSunScreenPosition(View* view, bVector2* out) {
    Camera* camera = view ? view->GetCamera() : nullptr;
    if (!out || !camera) return;
    const bVector4* p = SunAndSky::Get().GetVisibleSunPosition();
    const bVector3 eye = camera->GetPosition();
    // The visible sun's position is an offset from the eye, so moving the camera does not bring
    // the sun nearer.
    const bVector3 at(p->x + eye.x, p->y + eye.y, p->z + eye.z);
    bVector3 screen;
    eViewPlatInterface::GetScreenPosition(view, &screen, &at);
    out->x = screen.x, out->y = screen.y;
}

void eRenderSun(View* view, float x, float y) {
    if (SunVisibility <= 0.0f) return;
    // Not "E3DEMO" as the demo build did: forcing that record every frame
    // would hand car shadows a light that is not the track's time of day.
    if (SunPosX != 0.0f || SunPosY != 0.0f) x = SunPosX, y = SunPosY;
    TextureInfo* texture = GetTextureInfo(kSunTextureHash, false, false);
    if (!texture) return;
    ePoly poly;
    eBuildSunPoly(&poly, &sunCombinedLayer, 200.0f, x, y);
    // The glow adds to what is behind it; the layer's alpha carries the occlusion.
    eViewPlatInterface::Render(view, &poly, texture, QUAD_ADDITIVE);
}

void eCalcSunVisibility(View* view, float x, float y) {
    if (SunPosX != 0.0f || SunPosY != 0.0f) x = SunPosX, y = SunPosY;
    const bVector4* p = SunAndSky::Get().GetVisibleSunPosition();
    Camera* camera = view ? view->GetCamera() : nullptr;
    bool behind = false;
    if (camera) {
        const float(*m)[4] = camera->GetCameraMatrix().Rows();
        // Depth along the camera's z axis; a negative value lies behind the camera, where a
        // projected position would mean nothing.
        behind = p->x * m[0][2] + p->y * m[1][2] + p->z * m[2][2] + p->w * m[3][2] < 0.0f;
    }
    const float w = float(ScreenWidth), h = float(ScreenHeight);
    // This test runs on every call, so the sprite vanishes at once. The 200 pixel border leaves
    // room for the sprite: a 200 pixel square reaches at most about 141 pixels from its centre.
    if (behind || x < -200.0f || x > w + 200.0f || y < -200.0f || y > h + 200.0f) {
        SunVisibility = 0.0f;
        return;
    }
    // The probe runs on every fifth frame only and the last result holds in between, so a sun
    // coming back into range stays hidden until the next probe.
    if (eFrameCounter % 5 != 0) return;
    if (!sSunPatReady) eInitSunPat();
    eUpdateSunPolyFix(&sSunVisPolyFix, &kVisLayerFix, 32.0f, x, y);
    ePoly& probe = sSunVisPolyFix;
    // Clearing right before the probe keeps earlier drawing out of the counts.
    GXClearPixMetric();
    GXSetColorUpdate(GX_FALSE);
    GXSetAlphaUpdate(GX_FALSE);
    eViewPlatInterface::Render(view, &probe, DefaultTextureInfo, QUAD_VERTEX_COLOUR);
    GXSetDrawSync(0xBEEF);
    GXFlush();
    // Bounded: a lost token keeps the last visibility instead of hanging the frame.
    bool reached = false;
    for (int i = 0; i < SunOcclusionWaitSpins && !reached; ++i) reached = GXReadDrawSync() == 0xBEEF;
    // Writes are switched on again before the timeout check, since leaving them off would hide
    // whatever is drawn next.
    GXSetColorUpdate(GX_TRUE);
    GXSetAlphaUpdate(GX_TRUE);
    if (!reached) return;
    u32 topIn = 0, topOut = 0, bottomIn = 0, bottomOut = 0, clearIn = 0, copyClocks = 0;
    GXReadPixMetric(&topIn, &topOut, &bottomIn, &bottomOut, &clearIn, &copyClocks);
    // The added 1 avoids a division by zero when no pixel goes in. A fully visible 32 x 32 probe
    // gives 1024 / 1025, just under 1.
    SunVisibility = float(topOut) / float(topIn + 1);
}
