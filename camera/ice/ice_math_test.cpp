/*
 * Holds the ICE math helpers to the C library's results and to values worked out by hand. Angles
 * are 16-bit fractions of a turn, 65536 to the circle, so 0x4000 is 90° and a cast to short reads
 * the upper half as negative angles. Tolerances are wide where a helper approximates, while
 * results that callers may compare directly are checked for equality. The last test drives a
 * follower through its states, where a target must be set before Update has anything to move
 * towards.
 */
#include "camera/ice/ice_math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(IceMath, SineAtQuarterTurnsIsWithinThePolynomialError) {
    EXPECT_NEAR(ICE::Sin(0x4000), 1.0f, 2e-4f);
    EXPECT_NEAR(ICE::Sin(0xC000), -1.0f, 2e-4f);
    EXPECT_NEAR(ICE::Sin(0), 0.0f, 1e-6f);
    // The step is odd, so the 65 samples land at differing places within each quadrant instead of
    // repeating the quarter turns.
    for (unsigned a = 0; a < 65536; a += 1021) {
        float s, c;
        ICE::SinCos(&s, &c, static_cast<unsigned short>(a));
        double r = a * 6.283185307179586 / 65536.0;
        EXPECT_NEAR(s, std::sin(r), 2e-4) << a;
        EXPECT_NEAR(c, std::cos(r), 2e-4) << a;
        // Both entry points must yield the identical float, so a caller can swap one for the
        // other.
        EXPECT_EQ(s, ICE::Sin(static_cast<unsigned short>(a)));
    }
}

TEST(IceMath, ArcTangentQuadrantsAndTables) {
    struct Case { float x, y; unsigned short angle; };
    // The axes, the diagonals and the origin have exact answers. ATan takes x first, unlike
    // std::atan2: {0, 1} points along +y and gives 0x4000.
    const Case cases[] = {{0, 0, 0}, {1, 1, 0x2000}, {-1, 0, 0x8000}, {0, -1, 0xC000}, {0, 1, 0x4000},
                          {1, 0, 0}, {-1, -1, 0xA000}, {-1, 1, 0x6000}, {1, -1, 0xE000}};
    for (const Case& c : cases) EXPECT_EQ(ICE::ATan(c.x, c.y), c.angle) << c.x << "," << c.y;
    // With x fixed at 1 the angle stays within ±72°, so the signed cast never wraps: t = -3 gives
    // about -13028, stored as 52508.
    for (float t = -3.0f; t <= 3.0f; t += 0.37f) {
        double want = std::atan2(t, 1.0) / 6.283185307179586 * 65536.0;
        int got = static_cast<short>(ICE::ATan(1.0f, t));
        EXPECT_NEAR(got, want, 2.0) << t;
    }
    for (float x = -0.999f; x < 1.0f; x += 0.0371f) {
        double want = std::asin(x) / 6.283185307179586 * 65536.0;
        EXPECT_NEAR(static_cast<short>(ICE::ASin(x)), want, 2.0) << x;
    }
    EXPECT_EQ(ICE::ASin(1.0f), 0x4000);
    // Input outside [-1, 1] is held to the nearest end, here -90°.
    EXPECT_EQ(ICE::ASin(-2.0f), 0xC000);
    // The curve is so steep near 1 that a tiny input error moves the angle far, hence 20 units of
    // slack, about 0.11°.
    EXPECT_NEAR(ICE::ASin(0.9999f), std::asin(0.9999) / 6.283185307179586 * 65536.0, 20.0); // the last segments
}

TEST(IceMath, RoundingModuloAndLens) {
    // The result takes no negative sign, where the % operator would give -1 here, and a divisor of
    // 0 yields 0.
    EXPECT_EQ(ICE::SignedMod(-1, 5), 4);
    EXPECT_EQ(ICE::SignedMod(7, 0), 0);
    EXPECT_EQ(ICE::SignedMod(-11, 5), 4);
    EXPECT_EQ(ICE::SignedMod(12, 5), 2);
    // Halves go upwards for both signs: -2.5 becomes -2 and 2.5 becomes 3.
    EXPECT_EQ(ICE::RoundFloatToInt(-2.5f), -2);
    EXPECT_EQ(ICE::RoundFloatToInt(-0.3f), 0);
    EXPECT_EQ(ICE::RoundFloatToInt(2.5f), 3);
    EXPECT_EQ(ICE::Floor(-1.5f), -2.0f);
    EXPECT_EQ(ICE::Floor(-2.0f), -2.0f);
    EXPECT_EQ(ICE::ConvertApertureNumberToFStop(37), 64.0f);
    EXPECT_EQ(ICE::ConvertApertureNumberToFStop(0), 1.0f);
    EXPECT_FLOAT_EQ(ICE::ConvertApertureNumberToFStop(6), 2.0f);
    EXPECT_EQ(ICE::ConvertLensLengthToFovAngle(15.96f), 0x4000); // 45° each side
    EXPECT_EQ(ICE::ConvertLensLengthToFovAngle(24.0f) & 1, 0);
    EXPECT_EQ(ICE::Sqrt(0.0f), 0.0f);
    EXPECT_NEAR(ICE::Sqrt(2.0f), 1.41421356f, 1e-6f);
}

TEST(IceMath, HashVectorsAndMatrices) {
    EXPECT_EQ(ICE::StringHash(""), 0xFFFFFFFFu);
    // The arithmetic wraps at 32 bits: 0xFFFFFFFF acts as -1, so this is -33 + 97 = 64.
    EXPECT_EQ(ICE::StringHash("a"), 0xFFFFFFFFu * 33u + 'a');
    EXPECT_NE(ICE::StringHash("Shake"), ICE::StringHash("shake"));

    ICE::Vector3 zero, n;
    // A vector without length has no direction, so the x axis is given in place of a division by
    // zero.
    ICE::Normalize(&n, &zero);
    EXPECT_EQ(n.x, 1.0f);
    EXPECT_EQ(n.y, 0.0f);
    EXPECT_EQ(n.z, 0.0f);

    // b applied first: translate then rotate 90° about Z.
    ICE::Matrix4 t, r, m;
    ICE::Identity(&t);
    t.v[3] = ICE::Vector4(1, 0, 0, 1);
    ICE::Identity(&r);
    // Source and destination are the same matrix, so RotateZ has to work in place.
    ICE::RotateZ(&r, &r, 0x4000);
    ICE::MulMatrix(&m, &r, &t);
    ICE::Vector3 p(0, 0, 0), q;
    // The origin first moves to (1, 0, 0), then turns to (0, 1, 0). In the other order it would
    // end at (1, 0, 0).
    ICE::MulMatrix(&q, &m, &p);
    EXPECT_NEAR(q.x, 0.0f, 1e-3f);
    EXPECT_NEAR(q.y, 1.0f, 1e-3f);

    ICE::Matrix4 inv, id;
    ICE::InvertTransformationMatrix(&inv, &m);
    ICE::MulMatrix(&id, &inv, &m);
    for (int i = 0; i < 4; ++i) {
        // Row 3 holds the translation, which must cancel to zero as well.
        EXPECT_NEAR(id.v[i].x, i == 0, 1e-3f);
        EXPECT_NEAR(id.v[i].y, i == 1, 1e-3f);
        EXPECT_NEAR(id.v[i].z, i == 2, 1e-3f);
    }
    // A quaternion holds half the angle: sin 45° in z and cos 45° in w make a 90° turn.
    ICE::Quat q90(0, 0, std::sqrt(0.5f), std::sqrt(0.5f)), qi(0, 0, 0, 1);
    ICE::Matrix4 qm;
    ICE::QuatToMatrix(&qm, &q90);
    EXPECT_NEAR(qm.v[0].y, 1.0f, 1e-6f); // the same turn as RotateZ: forward goes to +y
    ICE::QuatToMatrix(&qm, &qi);
    EXPECT_EQ(qm.v[1].y, 1.0f);
}

TEST(IceMath, NoiseIsInRangeAndInterpolatesBetweenIntegers) {
    EXPECT_EQ(ICE::NoiseInterpolated(3.0f), ICE::NoiseBase(3));
    EXPECT_FLOAT_EQ(ICE::NoiseInterpolated(3.5f), 0.5f * (ICE::NoiseBase(3) + ICE::NoiseBase(4)));
    // Negative inputs count too, and only the upper bound may be reached.
    for (int n = -1000; n < 1000; n += 7) {
        float v = ICE::NoiseBase(n);
        EXPECT_GT(v, -1.0f);
        EXPECT_LE(v, 1.0f);
    }
}

TEST(IceMath, FollowerReachesAFixedTargetAfterItsDurationThenIdles) {
    ICE::Cubic1D c(0, 1.0f);
    c.SetValDesired(10.0f);
    EXPECT_EQ(c.mState, ICE::Cubic1D::kNeedsCoeffs);
    float last = 0.0f;
    for (int i = 0; i < 3; ++i) {
        // Four steps of 0.25 add up to the duration of 1 without rounding, so the arrival falls
        // exactly on the fourth.
        c.Update(0.25f);
        EXPECT_GE(c.mVal, last);
        EXPECT_LT(c.mVal, 10.0f);
        last = c.mVal;
    }
    c.Update(0.25f);
    EXPECT_EQ(c.mVal, 10.0f);
    EXPECT_EQ(c.mDVal, 0.0f);
    EXPECT_EQ(c.mState, ICE::Cubic1D::kIdle);
    c.Update(0.5f);
    EXPECT_EQ(c.mVal, 10.0f);
    EXPECT_EQ(c.mState, ICE::Cubic1D::kIdle);

    // The Hermite segment itself meets both ends and their slopes.
    ICE::Cubic1D h;
    h.mVal = 1.0f, h.mDVal = 2.0f, h.mValDesired = 5.0f, h.mDValDesired = -1.0f;
    // The cubic that fits is -7t³ + 9t² + 2t + 1: at t = 1 it gives 5, with slope -21 + 18 + 2 =
    // -1.
    h.MakeCoeffs();
    EXPECT_FLOAT_EQ(h.GetVal(0), 1.0f);
    EXPECT_FLOAT_EQ(h.GetVal(1), 5.0f);
    EXPECT_FLOAT_EQ(h.GetDVal(0), 2.0f);
    EXPECT_FLOAT_EQ(h.GetDVal(1), -1.0f);

    // A nonzero mode restarts from the present value on every update.
    ICE::Cubic1D r(1, 1.0f);
    r.SetValDesired(1.0f);
    r.Update(0.25f);
    EXPECT_EQ(r.mState, ICE::Cubic1D::kNeedsCoeffs);
    EXPECT_EQ(r.mTime, 0.25f);
}

} // namespace
