// Lens-flare elements read from the lensflare collections, placed and tinted
// from the sun's projected position, and drawn as screen quads in view 1.
#include "render/effects/lens_flare.h"

#include "foundation/base/bprintf.h"
#include "foundation/base/name_hash.h"
#include "foundation/base/ptr32.h"
#include "foundation/memory/heap.h"
#include "render/assets/texture_pack.h"
#include "render/engine/display.h"
#include "render/engine/render_hooks.h"
#include "render/engine/screen_quad.h"
#include "render/engine/view.h"
#include "render/shading/render_maths.h"
#include "render/shading/sun_and_sky.h"
#include "sim/attrib/attrib.h"
#include "sim/iface/camera.h"
#include "sim/iface/view_id.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Each race frame, TestLensFlare picks the sky's flare set, rereads the elements from their
// collections, projects the sun and draws the result. Update turns the sun's world position into
// screen units and hands it to UpdateProjected, which stores size, turn, colour and corner axes in
// the elements. Render only reads those stored values and mHidden, so it must follow an update of
// the same set. One LensFlare object, made on demand by Screen, carries this state from frame to
// frame.
LensFlare* ScreenLensFlare = nullptr;

namespace {

constexpr unsigned kSets = 10, kElements = 15;
// The order matters: a collection's texture index picks from this list, so 0 is LF_A and 8 is
// LF_SUN.
constexpr const char* kStandardNames[kLensFlareStandardTextures] = {"LF_A",    "LF_B",    "LF_C",    "LF_D",  "LF_CRCL",
                                                                     "LF_FLAR", "LF_HXGN", "LF_RING", "LF_SUN"};
u32 sKeys[kSets][kElements];
bool sKeysMade = false;

// An exponent of 1, which ModifyElement also stores in place of 0, skips the pow call.
float Power(float base, float exponent) { return exponent == 1.0f ? base : std::pow(base, exponent); }

// An element's turn in degrees as a 16-bit angle. A sun near the eye's plane
// projects towards infinity and turns a distance-driven element through
// billions of degrees: the turn wraps first, so the conversion stays defined.
unsigned short FlareAngle(float degrees) {
    // 182.04445 is 65536 / 360, so 45 degrees becomes 8192.
    const float units = degrees * 182.04445f;
    if (!std::isfinite(units)) return 0;
    // fmod keeps the sign, and going through int makes a negative turn wrap: -90 degrees gives
    // -16384, which becomes 49152. Converting a negative float straight to an unsigned type would
    // be undefined.
    return static_cast<unsigned short>(static_cast<int>(std::fmod(units, 65536.0f)));
}

LensFlare& Screen() {
    if (!ScreenLensFlare) ScreenLensFlare = new LensFlare(kSets, kElements);
    return *ScreenLensFlare;
}

} // namespace

LensFlare::LensFlare(unsigned numSets, unsigned elementsPerSet) : mNumSets(numSets), mElementsPerSet(elementsPerSet) {
    mElements = new LensFlareElement*[numSets];
    const int bytes = int(sizeof(LensFlareElement) * elementsPerSet);
    for (unsigned s = 0; s < numSets; ++s) {
        mElements[s] = static_cast<LensFlareElement*>(bMalloc(bytes, 0x800));
        // No constructor runs for the elements; zero bytes are their starting state, meaning
        // disabled and without a texture. LensFlareElement must therefore stay plain data.
        std::memset(static_cast<void*>(mElements[s]), 0, size_t(bytes));
    }
}

LensFlare::~LensFlare() {
    // The element blocks came from bMalloc and go back through bFree, while the pointer table came
    // from new[].
    for (unsigned s = 0; s < mNumSets; ++s) bFree(mElements[s]);
    delete[] mElements;
}

// Null for a set or element out of range, which InitElement and ModifyElement treat as nothing to
// do.
LensFlareElement* LensFlare::Element(unsigned set, unsigned element) {
    return set < mNumSets && element < mElementsPerSet ? &mElements[set][element] : nullptr;
}

void LensFlare::InitElement(unsigned set, int element, float width, float height, int textureIndex, float kx, float ky,
                            const char* textureName) {
    LensFlareElement* e = element >= 0 ? Element(set, unsigned(element)) : nullptr;
    if (!e) return;
    // The standard textures are looked up once, on the first call that names a valid element, and
    // the pointers are reused from then on. Textures given by name are looked up on each call.
    if (!mLookedUp) {
        for (int i = 0; i < kLensFlareStandardTextures; ++i) mStandard[i] = GetTextureInfo(bStringHash(kStandardNames[i]), false, false);
        mLookedUp = true;
    }
    e->mWidth = width, e->mHeight = height, e->mKx = kx, e->mKy = ky;
    // An index other than -1 and outside 0 to 8 leaves the element without a texture.
    if (textureIndex == -1) e->mTexture = textureName ? GetTextureInfo(bStringHash(textureName), false, false) : nullptr;
    else e->mTexture = textureIndex >= 0 && textureIndex < kLensFlareStandardTextures ? mStandard[textureIndex] : nullptr;
}

// The modifier decides how many floats are read from values: six for 3, two for 0, 1 and 4, one
// for 2 and 5. The caller must supply at least that many.
void LensFlare::ModifyElement(unsigned set, unsigned element, unsigned modifier, const void* values) {
    LensFlareElement* e = Element(set, element);
    if (!e || !values || modifier > 5) return;
    const float* v = static_cast<const float*>(values);
    // UpdateProjected does not consult these bits; a modifier never set acts through its zeros.
    // Without modifier 1 the size is pow(0, 0) = 1, and without modifier 4 the alpha is 0, so
    // nothing is drawn.
    e->mModifiers |= 1u << modifier;
    switch (modifier) {
    // An exponent of 0 would make the result 1 at any distance, so it is stored as 1, a linear
    // response.
    case 0: e->mFalloffScale = v[0], e->mFalloffExponent = v[1] == 0.0f ? 1.0f : v[1]; break;
    case 1: e->mSizeScale = v[0], e->mSizeExponent = v[1] == 0.0f ? 1.0f : v[1]; break;
    case 2: e->mRotationValue = v[0]; break;
    case 3: std::memcpy(e->mColourValues, v, sizeof e->mColourValues); break;
    case 4: e->mAlphaValues[0] = v[0], e->mAlphaValues[1] = v[1]; break;
    default: e->mFixedRotation = v[0]; break;
    }
}

void LensFlare::UpdateProjected(unsigned set, float x, float y, bool hidden, float intensity) {
    mHidden = hidden;
    if (set >= mNumSets) return;
    const float d = std::sqrt(x * x + y * y);
    mDistance = d;
    for (unsigned i = 0; i < mElementsPerSet; ++i) {
        LensFlareElement& e = mElements[set][i];
        // A disabled element keeps its old results, which Render also passes over.
        if (!e.mEnabled) continue;
        e.mFalloff = Power(d * e.mFalloffScale, e.mFalloffExponent);
        e.mRotation = e.mFixedRotation != 0.0f ? e.mRotationValue : d * e.mRotationValue;
        // With scale 1 and exponent 2, a sun at d = 0.5 gives a size of 0.25. At the centre the
        // size is 0 and the quad shrinks to a point.
        e.mSize = Power(d * e.mSizeScale, e.mSizeExponent) * mSizeScale;
        for (int c = 0; c < 3; ++c) {
            const float centre = e.mColourValues[2 * c], edge = e.mColourValues[2 * c + 1];
            // d is 1 at the middle of a screen edge and about 1.41 in a corner, so the blend can
            // run past the edge colour; the clamp keeps it in the range Render packs into bytes.
            e.mColour[c] = std::clamp(centre + d * (edge - centre), 0.0f, 1.0f);
        }
        const float a0 = e.mAlphaValues[0], a1 = e.mAlphaValues[1];
        e.mAlpha = std::clamp((a0 + d * (a1 - a0)) * mAlphaScale * intensity, 0.0f, 1.0f);
        // mKx and mKy place the element along the line: -1 puts it on the sun, 0 at the centre and
        // 1 at the mirrored point.
        e.mPosition[0] = -x * e.mKx, e.mPosition[1] = -y * e.mKy;
        bMatrix4 r;
        eCreateAxisRotationMatrix(&r, bVector3(0.0f, 0.0f, 1.0f), FlareAngle(e.mRotation));
        bVector3 a, b;
        const bVector3 ax(e.mWidth * e.mSize, 0.0f, 0.0f), bx(0.0f, e.mHeight * e.mSize, 0.0f);
        bRotateVector(&a, &r, &ax);
        bRotateVector(&b, &r, &bx);
        // The factor is applied after the turn and to x alone, so it follows the screen's
        // horizontal and not the element's own width.
        e.mHalfA[0] = a.x * 0.525f, e.mHalfA[1] = a.y;
        e.mHalfB[0] = b.x * 0.525f, e.mHalfB[1] = b.y;
    }
}

void LensFlare::Update(unsigned set, const bVector3* sunPosition, View* view, float intensity) {
    // Cleared before the early return, so a call without a sun or view leaves the flare visible
    // with the elements' previous values.
    mHidden = false;
    if (!sunPosition || !view || !view->mPlatInfo) return;
    const bVector4 p(sunPosition->x, sunPosition->y, sunPosition->z, 1.0f);
    bVector4 c;
    bMulMatrix(&c, &view->mPlatInfo->mViewProjection, &p);
    float x = c.x, y = c.y;
    // The perspective divide. A w of exactly 0 is replaced by a tiny number, and a negative w
    // means the sun is behind the camera, which is passed on as hidden.
    if (c.w != 0.0f) x /= c.w, y /= c.w;
    else x /= 1e-7f, y /= 1e-7f;
    UpdateProjected(set, x, y, c.w < 0.0f, intensity);
}

int LensFlare::Render(unsigned set) {
    if (mHidden || set >= mNumSets) return 0;
    // 0.75 is 4:3 over 16:9. It narrows the quads only; the elements' centres keep their places.
    const float wide = eIsWidescreen() ? 0.75f : 1.0f;
    int drawn = 0;
    for (unsigned i = 0; i < mElementsPerSet; ++i) {
        const LensFlareElement& e = mElements[set][i];
        if (!e.mEnabled || e.mAlpha < 0.01f) continue;
        const float sx[4] = {-1.0f, 1.0f, 1.0f, -1.0f}, sy[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
        static constexpr float kUV[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        // The colour bytes reach only 127 while alpha uses the full 255, and fractions are cut
        // off: 0.5 becomes 63.
        const u32 colour = u32(127.0f * e.mColour[0]) << 24 | u32(127.0f * e.mColour[1]) << 16 |
                           u32(127.0f * e.mColour[2]) << 8 | u32(255.0f * e.mAlpha);
        ePoly poly;
        for (int k = 0; k < 4; ++k) {
            const float x = e.mPosition[0] + (sx[k] * e.mHalfA[0] + sy[k] * e.mHalfB[0]) * wide;
            const float y = e.mPosition[1] + sx[k] * e.mHalfA[1] + sy[k] * e.mHalfB[1];
            // Normalised x from -1 to 1 maps to 0 to 640. Below, y is flipped, so 1 is the top row
            // 0 and -1 is 480.
            poly.mCorners[k][0] = 0.5f * (1.0f + x) * 640.0f;
            poly.mCorners[k][1] = -0.5f * (y - 1.0f) * 480.0f;
            poly.mCorners[k][2] = 0.0f;
            poly.mCorners[k][3] = 0.0f;
            poly.mUV[k][0] = kUV[k][0];
            poly.mUV[k][1] = kUV[k][1];
            poly.mColours[k] = colour;
        }
        ++drawn;
        if (mQuadObserver) mQuadObserver(poly, e);
        eViewPlatInterface::Render(&View::sViews[EVIEW_PLAYER1], &poly, e.mTexture, QUAD_ADDITIVE);
    }
    return drawn;
}

int FlareSetOf(u32 index) { return index < kSets ? int(index) : -1; }
int GetCurrentFlareSet() { return FlareSetOf(SunAndSky::Get().GetLensFlareIndex()); }

void UpdateLensFlareParameters() {
    LensFlare& flare = Screen();
    if (!sKeysMade) {
        for (unsigned s = 0; s < kSets; ++s)
            for (unsigned e = 0; e < kElements; ++e) {
                char name[16];
                // Set 3, element 7 gives "s03elem07", nine characters and the terminator, which
                // fits the 16 bytes.
                bSNPrintf(name, int(sizeof name), "s%02uelem%02u", s, e);
                sKeys[s][e] = Attrib::StringToKey(name);
            }
        sKeysMade = true;
    }
    for (unsigned s = 0; s < kSets; ++s)
        for (unsigned e = 0; e < kElements; ++e) {
            Attrib::Instance inst(Attrib::FindCollection(kLensFlareClassKey, sKeys[s][e]));
            inst.SetDefaultLayout(76);
            float f[19] = {};
            u8 enabled = 0;
            // Without a layout the zeros above stand, and the element ends up disabled.
            if (const void* p = inst.GetLayoutPointer()) {
                std::memcpy(f, p, sizeof f);
                // The flag is one byte at offset 72, inside the 19th float's place, so f[18] is
                // not used as a number.
                std::memcpy(&enabled, static_cast<const u8*>(p) + 0x48, 1);
            }
            u32 index = 0;
            // The 13th word holds an integer, so its bits are copied, not converted from float.
            std::memcpy(&index, &f[12], 4);
            const char* name = nullptr;
            if (inst.IsValid())
                if (const auto* text = static_cast<const Ptr32<const char>*>(inst.GetAttributePointer(kLensFlareTextureNameKey, 0)))
                    name = text->Get();
            u8 fixed = 0;
            if (inst.IsValid())
                if (const void* p = inst.GetAttributePointer(kLensFlareFixedRotationKey, 0)) std::memcpy(&fixed, p, 1);
            const bool named = name && name[0];
            // A non-empty name wins over the index; otherwise an index above 8 falls back to the
            // last standard texture.
            flare.InitElement(s, int(e), f[8], f[9], named ? -1 : int(std::min(index, 8u)), f[10], f[11], named ? name : nullptr);
            flare.Element(s, e)->mEnabled = enabled;
            // The layout keeps each exponent before its scale, while ModifyElement expects the
            // scale first.
            const float falloff[2] = {f[14], f[13]}, size[2] = {f[16], f[15]};
            // Layout colours are (alpha, red, green, blue) at the edge, then at the centre.
            const float colour[6] = {f[5], f[1], f[6], f[2], f[7], f[3]};
            const float alpha[2] = {f[4], f[0]};
            const float fixedValue = fixed == 1 ? 1.0f : 0.0f;
            flare.ModifyElement(s, e, 0, falloff);
            flare.ModifyElement(s, e, 1, size);
            flare.ModifyElement(s, e, 3, colour);
            flare.ModifyElement(s, e, 4, alpha);
            flare.ModifyElement(s, e, 2, &f[17]);
            flare.ModifyElement(s, e, 5, &fixedValue);
        }
}

namespace {
// The flare set a race frame's flare shows; -1 outside a race, in a movie or where the sky names none.
int RaceFlareSet() {
    // Without the hook the state is 0, which counts as outside a race.
    const int state = gRenderHooks.mGameFlowState ? gRenderHooks.mGameFlowState() : 0;
    if (state != 6) return -1;
    if (gRenderHooks.mIsMoviePlaying && gRenderHooks.mIsMoviePlaying()) return -1;
    return GetCurrentFlareSet();
}
} // namespace

void MakeLensFlareAsTestWould() {
    if (RaceFlareSet() >= 0) Screen();
}

void TestLensFlare() {
    const int set = RaceFlareSet();
    if (set < 0) return;
    // This comes before the camera check, so the screen flare is created even in a frame without a
    // camera. MakeLensFlareAsTestWould relies on that when it tests the flare set alone.
    UpdateLensFlareParameters();
    View* view = &View::sViews[EVIEW_PLAYER1];
    const Camera* camera = view->GetCamera();
    if (!camera) return;
    // The sky keeps the sun as a direction from the eye: place it around the camera.
    const bVector4* p = SunAndSky::Get().GetVisibleSunPosition();
    const bVector3 eye = camera->GetPosition();
    const bVector3 sun(p->x + eye.x, p->y + eye.y, p->z + eye.z);
    // The sun's visibility scales each alpha, so a covered sun fades the elements until Render
    // skips them.
    Screen().Update(unsigned(set), &sun, view, SunVisibility);
    Screen().Render(unsigned(set));
}
