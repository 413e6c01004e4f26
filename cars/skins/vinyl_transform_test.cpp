/*
 * Checks the conversion between a vinyl's transform and its packed bytes, the editing steps on
 * those bytes, and the fitting of a vinyl into a quad. The tests push known values through the
 * packed form or a composition and compare the result with numbers worked out by hand. The editing
 * steps run from one table: each row is copied, changed by its own function and compared field by
 * field. Unpacking can write to the packed object, so the tests unpack from objects that are not
 * const.
 */
#include "cars/skins/vinyl_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace VinylSystem;

namespace {

void ExpectNear(bVector2 v, float x, float y, const char* what) {
    EXPECT_NEAR(v.x, x, 1e-5f) << what;
    EXPECT_NEAR(v.y, y, 1e-5f) << what;
}

// Rotation comes before the scales here. The shear byte is passed raw, so a caller sets
// proportional mode by adding 0x80 to it.
VinylTransformPacked Packed(s16 tx, s16 ty, u8 rot, u8 sx, u8 sy, u8 shear) {
    VinylTransformPacked p;
    p.mTranslationX = tx;
    p.mTranslationY = ty;
    p.mRotation = rot;
    p.mScaleX = sx;
    p.mScaleY = sy;
    p.mShear = shear;
    return p;
}

TEST(VinylTransform, IdentityPacksAndUnpacksToItself) {
    // The braces matter: with parentheses this line would declare a function instead of an object.
    const VinylTransformPacked p{VinylTransform()};
    const VinylTransformPacked defaults;
    EXPECT_EQ(std::memcmp(&p, &defaults, sizeof p), 0);
    EXPECT_EQ(p.mTranslationX, 0);
    EXPECT_EQ(p.mScaleX, 255);
    EXPECT_EQ(p.mScaleY, 255);
    EXPECT_EQ(p.mRotation, 0);
    EXPECT_EQ(p.mShear, 0);
    // GetTransform may rewrite scale bytes, so it is called on a copy that is not const.
    VinylTransformPacked q = p;
    const VinylTransform t = q.GetTransform();
    ExpectNear(t.a, 1, 0, "a");
    ExpectNear(t.b, 0, 1, "b");
    ExpectNear(t.c, 0, 0, "c");

    // Scale bytes of 0 read as 255 and are written back as such.
    VinylTransformPacked zero = Packed(0, 0, 0, 0, 0, 0);
    const VinylTransform z = zero.GetTransform();
    EXPECT_EQ(zero.mScaleX, 255);
    EXPECT_EQ(zero.mScaleY, 255);
    ExpectNear(z.a, 1, 0, "zero a");
}

TEST(VinylTransform, UnpackingPlacesTheCentreAndComposesBFirst) {
    // Half size, turned a quarter, centre moved right by 128/512.
    VinylTransformPacked p = Packed(128, 0, 64, 255, 255, 0);
    p.mScaleX = 128;
    p.mScaleY = 128;
    const VinylTransform t = p.GetTransform();
    // 128/512 is 0.25, so the centre goes from 0.5 to 0.75; the scale and the turn leave it in
    // place.
    ExpectNear(t * bVector2(0.5f, 0.5f), 0.75f, 0.5f, "centre");
    // A rotation of 64 out of 256 is a quarter turn, which points a along y with the length of the
    // x scale.
    EXPECT_NEAR(t.a.y, 128.0f / 255.0f, 1e-5f);

    const VinylTransform s = VinylTransform::CreateScaleFromCentre(0.5f, 0.5f);
    const VinylTransform move(bVector2(1, 0), bVector2(0, 1), bVector2(0.25f, 0));
    // The right operand acts first: (1, 1) shrinks to (0.75, 0.75), then moves to x 1.0. The other
    // way round, x goes to 1.25 and then to 0.5 + 0.75 * 0.5 = 0.875.
    ExpectNear((move * s) * bVector2(1, 1), 1.0f, 0.75f, "scale then move");
    ExpectNear((s * move) * bVector2(1, 1), 0.875f, 0.75f, "move then scale");
}

TEST(VinylTransform, PackingWrapsANegativeShearIntoTheTurn) {
    // b leans 0.3 rad back from a's right angle: a shear of -0.3 rad, kept as
    // a turn less 0.3 rather than clamped to none.
    const VinylTransform t(bVector2(1, 0), bVector2(std::sin(0.3f), std::cos(0.3f)),
                           bVector2(0, 0));
    const VinylTransformPacked p(t);
    // (2 pi - 0.3) / 2 pi is about 0.952 of a turn, which is 121 on the seven-bit shear scale. It
    // stays below 0x80, so proportional mode is not switched on.
    EXPECT_EQ(p.GetShear(), 121u);
    EXPECT_FALSE(p.IsProportional());
}

TEST(VinylTransform, EditingSteps) {
    struct Case {
        const char* what;
        VinylTransformPacked start;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*step)(VinylTransformPacked&);
        s16 tx;
        u8 rot, sx, sy, shear;
    };
    // In proportional mode the expected y bytes fit 16 * y / x: 255 over 200 gives 20, and 32 on a
    // width of 128 means 256, held to 255. Rotation wraps at 256, so 250 + 10 is 4, while shears
    // of -1 and 130 both end at 127.
    const Case cases[] = {
        {"translation up clamps", Packed(0, 0, 0, 255, 255, 0), [](VinylTransformPacked& p) { p.StepTranslationX(600); },
         511, 0, 255, 255, 0},
        {"translation down clamps", Packed(0, 0, 0, 255, 255, 0),
         [](VinylTransformPacked& p) { p.StepTranslationX(-600); }, -512, 0, 255, 255, 0},
        {"rotation wraps", Packed(0, 0, 250, 255, 255, 0), [](VinylTransformPacked& p) { p.StepRotation(10); }, 0, 4,
         255, 255, 0},
        {"shear below 0", Packed(0, 0, 0, 255, 255, 0), [](VinylTransformPacked& p) { p.StepShear(-1); }, 0, 0, 255, 255,
         127},
        {"shear past 127", Packed(0, 0, 0, 255, 255, 125), [](VinylTransformPacked& p) { p.StepShear(5); }, 0, 0, 255,
         255, 127},
        {"shear keeps proportional mode", Packed(0, 0, 0, 255, 16, 0x80 | 3),
         [](VinylTransformPacked& p) { p.StepShear(2); }, 0, 0, 255, 16, 0x80 | 5},
        {"proportional step out of range", Packed(0, 0, 0, 200, 255, 0),
         [](VinylTransformPacked& p) { p.StepScaleProportional(-300); }, 0, 0, 200, 20, 0x80},
        {"proportional round trip", Packed(0, 0, 0, 128, 128, 0),
         [](VinylTransformPacked& p) {
             p.ConvertToAspectRatio();
             p.ConvertFromAspectRatio();
         },
         0, 0, 128, 128, 0},
        {"quarter turn: x step grows y", Packed(0, 0, 64, 100, 100, 0),
         [](VinylTransformPacked& p) { p.StepScaleX(10); }, 0, 64, 100, 110, 0},
        {"no turn: x step grows x", Packed(0, 0, 10, 100, 100, 0), [](VinylTransformPacked& p) { p.StepScaleX(10); }, 0,
         10, 110, 100, 0},
        {"x step leaves proportional mode", Packed(0, 0, 0, 128, 32, 0x80),
         [](VinylTransformPacked& p) { p.StepScaleX(1); }, 0, 0, 129, 255, 0},
    };
    for (const Case& c : cases) {
        VinylTransformPacked p = c.start;
        c.step(p);
        EXPECT_EQ(p.mTranslationX, c.tx) << c.what;
        EXPECT_EQ(p.mRotation, c.rot) << c.what;
        EXPECT_EQ(p.mScaleX, c.sx) << c.what;
        EXPECT_EQ(p.mScaleY, c.sy) << c.what;
        EXPECT_EQ(p.mShear, c.shear) << c.what;
    }
    // The axes swap when the vinyl lies nearer to sideways: 32 (45 degrees) is already inside, 96
    // (135 degrees) is outside again, and 223 is the last step before 224 (315 degrees).
    EXPECT_TRUE(Packed(0, 0, 32, 1, 1, 0).SwapScale());
    EXPECT_FALSE(Packed(0, 0, 96, 1, 1, 0).SwapScale());
    EXPECT_TRUE(Packed(0, 0, 223, 1, 1, 0).SwapScale());
}

TEST(VinylTransform, FitIntoAQuadKeepsTheVinylsProportions) {
    const Quad unit(bVector2(0.5f, 0.5f), 1.0f, 1.0f, 0.0f);
    const VinylTransform t = unit.FitVinylToQuad(2.0f);
    ExpectNear(t.a, 1, 0, "width");
    ExpectNear(t.b, 0, 2, "height");
    ExpectNear(t * bVector2(0.5f, 0.5f), 0.5f, 0.5f, "centre");
    // A wide quad: the height grows to keep the ratio; turned, the centre stays.
    const Quad wide(bVector2(0.3f, 0.6f), 0.4f, 0.1f, 1.0f);
    // The width of 0.4 is kept and the height becomes 0.4 * 0.5 = 0.2, more than the quad's own
    // 0.1.
    const VinylTransform w = wide.FitVinylToQuad(0.5f);
    ExpectNear(w * bVector2(0.5f, 0.5f), 0.3f, 0.6f, "turned centre");
    // The quad is turned by 1 rad, so the height is measured as the length of b and not read from
    // one component.
    EXPECT_NEAR(std::sqrt(w.b.x * w.b.x + w.b.y * w.b.y), 0.2f, 1e-5f);
}

} // namespace
