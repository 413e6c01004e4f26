// Where a vinyl sits on a car's skin: the 2-D affine map from the vinyl's unit
// square to the skin's, the 8-byte form a car's layers and saved
// customisation store it in, the garage's editing steps on that form, and the
// quads that liveries and skin regions place vinyls in.
#pragma once
#include "platform/os_types.h"
#include "foundation/math/bvector.h"

#include <cstddef>

namespace VinylSystem {

// p maps to a * p.x + b * p.y + c: a and b are the images of the vinyl's x and
// y axes, c that of its origin (all in skin units, 0..1).
struct VinylTransform {
    bVector2 a, b, c;

    VinylTransform() : a(1.0f, 0.0f), b(0.0f, 1.0f), c(0.0f, 0.0f) {}
    VinylTransform(bVector2 a_, bVector2 b_, bVector2 c_) : a(a_), b(b_), c(c_) {}
    // Scaled by sx, sy and turned by theta radians about the origin, then moved to c.
    VinylTransform(float sx, float sy, bVector2 c_, float theta);

    // Scaling about the square's centre (0.5, 0.5).
    static VinylTransform CreateScaleFromCentre(float sx, float sy);
};

// B first, then A.
VinylTransform operator*(const VinylTransform& A, const VinylTransform& B);
bVector2 operator*(const VinylTransform& t, const bVector2& p);

// The stored form (also the layout inside saved customisation data).
struct VinylTransformPacked {
    static constexpr u8 kProportional = 0x80; // in mShear: scale y is the y/x ratio x 16
    static constexpr u8 kShearMask = 0x7F;

    s16 mTranslationX = 0; // centre offset in 1/512 of the skin, -512..511
    s16 mTranslationY = 0;
    u8 mRotation = 0;      // 2 pi / 256 units, wraps
    u8 mScaleX = 255;      // scale x 255, 1..255; 0 reads as 255
    u8 mScaleY = 255;      // likewise, or the ratio in proportional mode
    u8 mShear = 0;         // bit 7 proportional mode, bits 0-6 shear in 2 pi / 128 units

    VinylTransformPacked() = default;
    explicit VinylTransformPacked(const VinylTransform& t);

    // Writes 255 over a scale byte of 0 before reading it.
    VinylTransform GetTransform();

    bool IsProportional() const { return (mShear & kProportional) != 0; }
    unsigned GetShear() const { return mShear & kShearMask; }

    void StepTranslationX(int d);
    void StepTranslationY(int d);
    void StepRotation(int d);
    void StepShear(int d);
    void StepScaleX(int d);
    void StepScaleY(int d);
    void StepScaleProportional(int d);
    // True while the vinyl is turned by roughly a quarter turn: the screen's
    // horizontal axis is then the vinyl's y axis.
    bool SwapScale() const;
    void ConvertToAspectRatio();
    void ConvertFromAspectRatio();
};
static_assert(sizeof(VinylTransformPacked) == 8 && offsetof(VinylTransformPacked, mRotation) == 4 &&
              offsetof(VinylTransformPacked, mShear) == 7);

struct Quad {
    bVector2 mCentre;
    float mSizeX = 0.0f;
    float mSizeY = 0.0f;
    float mRotation = 0.0f; // radians

    Quad() : mCentre(0.0f, 0.0f) {}
    Quad(bVector2 centre, float sizeX, float sizeY, float rotation)
        : mCentre(centre), mSizeX(sizeX), mSizeY(sizeY), mRotation(rotation) {}

    // The vinyl (height over width = aspect) grown to cover the quad with its
    // own proportions, centred on the quad and turned with it.
    VinylTransform FitVinylToQuad(float aspect) const;
};
static_assert(sizeof(Quad) == 20);

} // namespace VinylSystem
