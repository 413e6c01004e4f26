// The screen lens flare: up to 15 textured elements strung along the line
// from the sun's screen position through the centre, sized, tinted and turned
// by the sun's distance from the centre. Ten sets, one chosen by the sky.
#pragma once
#include "foundation/math/bvector.h"
#include "platform/os_types.h"

class View;
struct TextureInfo;

inline constexpr u32 kLensFlareClassKey = 0x8950FAEAu; // layout 76 bytes
inline constexpr u32 kLensFlareTextureNameKey = 0x8CB2BAE4u;
inline constexpr u32 kLensFlareFixedRotationKey = 0x1CF7C8C1u;
inline constexpr int kLensFlareStandardTextures = 9;

struct LensFlareElement {
    u32 mEnabled;
    float mWidth, mHeight;
    float mKx, mKy;
    TextureInfo* mTexture; // null when missing
    u32 mModifiers;        // bit n: modifier n present
    float mFalloffScale, mFalloffExponent;
    float mSizeScale, mSizeExponent;
    float mRotationValue;   // degrees
    float mColourValues[6]; // centre red, edge red, centre green, edge green, centre blue, edge blue
    float mAlphaValues[2];  // centre, edge
    float mFixedRotation;   // 1.0: not scaled by d
    // Computed each frame.
    float mFalloff, mSize, mRotation;
    float mColour[3], mAlpha;
    float mPosition[2];
    float mHalfA[2], mHalfB[2];
};

class LensFlare {
public:
    LensFlare(unsigned numSets, unsigned elementsPerSet);
    ~LensFlare();
    LensFlare(const LensFlare&) = delete;
    LensFlare& operator=(const LensFlare&) = delete;

    // textureIndex -1: the texture named textureName.
    void InitElement(unsigned set, int element, float width, float height, int textureIndex, float kx, float ky,
                     const char* textureName);
    void ModifyElement(unsigned set, unsigned element, unsigned modifier, const void* values);
    void Update(unsigned set, const bVector3* sunPosition, View* view, float intensity);
    // The elements' quads in 640 x 480 screen units; count drawn returned.
    int Render(unsigned set);
    // As Update, with the sun already projected to normalised screen units (hidden: behind the camera).
    void UpdateProjected(unsigned set, float x, float y, bool hidden, float intensity);

    LensFlareElement* Element(unsigned set, unsigned element);
    unsigned NumSets() const { return mNumSets; }
    unsigned ElementsPerSet() const { return mElementsPerSet; }
    float mAlphaScale = 1.0f, mSizeScale = 1.0f;
    float mDistance = 0.0f;
    bool mHidden = false;
    // Each drawn quad, when set (tests).
    void (*mQuadObserver)(const struct ePoly& quad, const LensFlareElement& element) = nullptr;

private:
    unsigned mNumSets, mElementsPerSet;
    LensFlareElement** mElements; // one block a set, from bMalloc; owned
    TextureInfo* mStandard[kLensFlareStandardTextures] = {};
    bool mLookedUp = false;
};

extern LensFlare* ScreenLensFlare; // created on first use, lives for the program

void TestLensFlare();
// For a frame nobody sees: the screen flare made where TestLensFlare would
// first make it (its heap blocks come at the same point of the run), neither
// updated nor drawn.
void MakeLensFlareAsTestWould();
void UpdateLensFlareParameters();
// The sky's set for the time of day; -1 (no flare) for an index of 10 or more.
int GetCurrentFlareSet();
int FlareSetOf(u32 skyIndex);
