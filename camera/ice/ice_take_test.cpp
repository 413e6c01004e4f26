#include "camera/ice/ice_take.h"

#include "camera/ice/ice_test_support.h"
#include "tools/ice/ice_writer.h"

#include <gtest/gtest.h>

#include <cmath>

using kltools::IceSimpleTake;
using kltools::IceTakeSpec;
using kltools::WriteIceTake;

namespace {

using IceTest::F;
using IceTest::I;

// A record held by the test, bound directly (no group).
struct Record {
    explicit Record(const IceTakeSpec& desc) : mBytes(WriteIceTake(desc)) {}
    ICETakeData* Data() { return reinterpret_cast<ICETakeData*>(mBytes.data()); }
    std::vector<uint8_t> mBytes;
};

class IceTake : public ::testing::Test {
protected:
    void SetUp() override { InitICEDescriptions(); }
};

TEST_F(IceTake, OneIntervalRunsFromKeyZeroToKeyOne) {
    IceTakeSpec desc = IceSimpleTake(ICE::CHANNEL_MAIN, 1, 2);
    desc.mValues[ICE::EYE_X] = {F(2.0f), F(6.0f)};
    Record r(desc);
    ICETake take;
    take.SetData(r.Data(), 0.0f);
    const ICEChannel& main = take.GetChannel(ICE::CHANNEL_MAIN);
    EXPECT_EQ(main.mCurrent, 0);
    float a, b;
    main.GetIntervalBracket(0, &a, &b);
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(b, 1.0f);
    EXPECT_EQ(main.GetKeyIndex(0), 0);
    EXPECT_FLOAT_EQ(take.GetValueFloat(ICE::EYE_X), 2.0f);
    take.SetParameter(0.5f, false, false);
    EXPECT_NEAR(take.GetValueFloat(ICE::EYE_X), 4.0f, 1e-4f);
    take.SetParameter(1.0f, false, false);
    EXPECT_FLOAT_EQ(take.GetValueFloat(ICE::EYE_X), 6.0f);
}

// Three intervals on keys 0, 3 and 5 (seven values): every boundary is a cut.
TEST_F(IceTake, KeysThatSkipMakeAHardCutThatSharesNoSlope) {
    IceTakeSpec cut = IceSimpleTake(ICE::CHANNEL_MAIN, 3, 7);
    cut.mKeyIndices[ICE::CHANNEL_MAIN] = {3};
    cut.mBoundaries[ICE::CHANNEL_MAIN] = {20000, 40000};
    cut.mValues[ICE::EYE_X] = {F(0), F(1), F(2), F(10), F(20), F(100), F(300)};
    Record r(cut);
    ICETake take;
    take.SetData(r.Data(), 0.0f);
    const ICEChannel& main = take.GetChannel(ICE::CHANNEL_MAIN);
    EXPECT_EQ(main.GetKeyIndex(1), 3);
    EXPECT_EQ(main.GetKeyIndex(2), 5);
    EXPECT_TRUE(main.IsHardCut(1, 1));
    EXPECT_TRUE(main.IsHardCut(2, 0));
    EXPECT_TRUE(main.IsHardCut(0, 0)); // no neighbour
    EXPECT_TRUE(main.IsHardCut(2, 1));

    // Just before the second boundary: interval 1's end key; at it: interval 2's start key.
    take.SetParameter(39999.0f / 65535.0f, false, false);
    EXPECT_EQ(main.mCurrent, 1);
    EXPECT_NEAR(take.GetValueFloat(ICE::EYE_X), 20.0f, 0.01f);
    take.SetParameter(40000.0f / 65535.0f, false, false);
    EXPECT_EQ(main.mCurrent, 2);
    EXPECT_FLOAT_EQ(take.GetValueFloat(ICE::EYE_X), 100.0f);
    // No blending across the cut: both end slopes of interval 2 are its own chord.
    EXPECT_FLOAT_EQ(take.GetSlope(ICE::EYE_X, ICE::CHANNEL_MAIN, 2, 0), 200.0f);
    EXPECT_FLOAT_EQ(take.GetSlope(ICE::EYE_X, ICE::CHANNEL_MAIN, 2, 1), 200.0f);

    // The same keys shared (0, 1, 2): the slope at the shared key blends the neighbour's chord.
    IceTakeSpec shared = IceSimpleTake(ICE::CHANNEL_MAIN, 3, 4);
    shared.mBoundaries[ICE::CHANNEL_MAIN] = {32768, 49152};
    shared.mValues[ICE::EYE_X] = {F(0), F(10), F(30), F(30)};
    Record s(shared);
    take.SetData(s.Data(), 0.6f);
    const ICEChannel& m2 = take.GetChannel(ICE::CHANNEL_MAIN);
    EXPECT_EQ(m2.mCurrent, 1);
    EXPECT_FALSE(m2.IsHardCut(1, 0));
    // Interval 1 (size 0.25, chord 20) after interval 0 (size 0.5, chord 10):
    // w1 = 0.5 / 0.75, w2 = (1 − w1) × 0.25 / 0.5.
    float so = (49152.0f - 32768.0f) / 65535.0f, sn = 32768.0f / 65535.0f;
    float w1 = sn / (so + sn);
    EXPECT_NEAR(take.GetSlope(ICE::EYE_X, ICE::CHANNEL_MAIN, 1, 0), 20.0f * w1 + 10.0f * (1.0f - w1) * so / sn, 1e-3f);
    take.SetData(nullptr, 0.0f); // s goes first
}

// At a quarter of the interval: a straight line gives 0.25, the Hermite with flat ends 0.15625.
TEST_F(IceTake, SmoothingOffMovesInAStraightLineWhateverTheTangents) {
    struct Case { int smooth; float tangent; float expected; };
    const Case cases[] = {{0, 8.0f, 0.25f}, {0, 0.0f, 0.25f}, {1, 0.0f, 0.15625f}, {1, 1.0f, 0.25f}};
    for (const Case& c : cases) {
        IceTakeSpec desc = IceSimpleTake(ICE::CHANNEL_MAIN, 1, 2);
        desc.mValues[ICE::EYE_X] = {F(0.0f), F(1.0f)};
        desc.mValues[ICE::TANGENT_EYE] = {F(c.tangent), F(c.tangent)};
        desc.mValues[ICE::CUBIC_EYE] = {I(c.smooth)};
        Record r(desc);
        ICETake take;
        take.SetData(r.Data(), 0.25f);
        EXPECT_NEAR(take.GetValueFloat(ICE::EYE_X), c.expected, 1e-4f) << c.smooth << " " << c.tangent;
    }
}

TEST_F(IceTake, FloatsReadAsIntegersRoundToTheNearest) {
    struct Case { float v; int expected; };
    const Case cases[] = {{-0.3f, 0}, {-0.7f, -1}, {0.5f, 1}, {2.4f, 2}};
    for (const Case& c : cases) {
        IceTakeSpec desc = IceSimpleTake(ICE::CHANNEL_MAIN, 1, 2);
        desc.mValues[ICE::EYE_X] = {F(c.v), F(c.v)};
        Record r(desc);
        ICETake take;
        take.SetData(r.Data(), 0.5f);
        EXPECT_EQ(take.GetValueInt(ICE::EYE_X), c.expected) << c.v;
        EXPECT_EQ(take.GetValueInt(ICE::EYE_X, 0), c.expected) << c.v;
    }
    // An integer element read as a float is its signed value.
    ICETake take;
    EXPECT_EQ(take.GetValueFloat(ICE::TIME_SCALE), 100.0f); // the default of an empty channel
}

TEST_F(IceTake, OneGivesTheLastIntervalsEndKeysAndParametersAreClamped) {
    IceTakeSpec desc = IceSimpleTake(ICE::CHANNEL_MAIN, 3, 4);
    desc.mValues[ICE::EYE_X] = {F(1), F(2), F(3), F(4)};
    Record r(desc);
    ICETake take;
    take.SetData(r.Data(), 1.0f);
    EXPECT_EQ(take.GetChannel(ICE::CHANNEL_MAIN).mCurrent, 2);
    EXPECT_FLOAT_EQ(take.GetValueFloat(ICE::EYE_X), 4.0f);
    take.SetParameter(-3.0f, false, false);
    EXPECT_EQ(take.GetParameter(), 0.0f);
    EXPECT_FLOAT_EQ(take.GetValueFloat(ICE::EYE_X), 1.0f);
    take.SetParameter(NAN, true, false);
    EXPECT_EQ(take.GetParameter(), 0.0f);
    // Queried directly outside [0, 1], a channel has no interval and brackets [0, 1].
    ICEChannel ch = take.GetChannel(ICE::CHANNEL_MAIN);
    float a, b;
    EXPECT_TRUE(ch.SetParameter(1.5f, &a, &b));
    EXPECT_EQ(ch.mCurrent, ICEChannel::kNone);
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(b, 1.0f);
}

// Interval 1 has no width (both boundaries at the end); it is read at its start key.
TEST_F(IceTake, AZeroWidthIntervalIsReadAtItsStartKey) {
    IceTakeSpec desc = IceSimpleTake(ICE::CHANNEL_MAIN, 2, 3);
    desc.mBoundaries[ICE::CHANNEL_MAIN] = {65535};
    desc.mValues[ICE::EYE_X] = {F(1), F(2), F(7)};
    Record r(desc);
    ICETake take;
    take.SetData(r.Data(), 1.0f);
    EXPECT_EQ(take.GetChannel(ICE::CHANNEL_MAIN).mCurrent, 1);
    EXPECT_FLOAT_EQ(take.GetValueFloat(ICE::EYE_X), 2.0f);
}

TEST_F(IceTake, AnAssemblyIntervalWithoutSubTakeZeroesOnlyTheShake) {
    IceTakeSpec desc = IceSimpleTake(ICE::CHANNEL_ASSEMBLY, 1, 0);
    desc.mValues[ICE::CONTAINS_SUBTAKE] = {I(0)};
    Record r(desc);
    ICETake take;
    take.SetData(r.Data(), 0.0f);
    take.mValues[ICE::SHAKE_AMPLITUDE].f = 3.0f;
    take.mValues[ICE::SHAKE_FREQUENCY].f = 2.0f;
    take.mValues[ICE::EYE_X].f = 7.0f;
    take.mValues[ICE::EYE_Y].f = 0.5f;
    take.SetParameter(0.5f, false, false);
    EXPECT_EQ(take.GetValueFloat(ICE::SHAKE_AMPLITUDE), 0.0f);
    EXPECT_EQ(take.GetValueFloat(ICE::SHAKE_FREQUENCY), 0.0f);
    EXPECT_EQ(take.GetValueFloat(ICE::EYE_X), 7.0f);
    EXPECT_EQ(take.GetValueFloat(ICE::EYE_Y), 0.5f);
}

TEST_F(IceTake, AnUnchangedParameterWithoutForceTouchesNothing) {
    IceTakeSpec desc = IceSimpleTake(ICE::CHANNEL_MAIN, 1, 2);
    desc.mValues[ICE::EYE_X] = {F(0), F(10)};
    Record r(desc);
    ICETake take;
    take.SetData(r.Data(), 0.5f);
    take.mValues[ICE::EYE_X].f = 99.0f;
    EXPECT_FALSE(take.SetParameter(0.5f, false, false));
    EXPECT_EQ(take.GetValueFloat(ICE::EYE_X), 99.0f);
    take.SetParameter(0.5f, true, false);
    EXPECT_NEAR(take.GetValueFloat(ICE::EYE_X), 5.0f, 1e-4f);
}

// An 8 s assembly over two 4 s plain takes: interval 0 plays take 1 from its
// start, interval 1 (from 0.5) take 0 from its middle.
TEST_F(IceTake, AssemblyIntervalsPlayTheirSubTakesFromTheirStart) {
    IceTakeSpec plain0 = IceSimpleTake(ICE::CHANNEL_MAIN, 1, 2, 4.0f);
    plain0.mValues[ICE::EYE_X] = {F(0), F(40)};
    IceTakeSpec plain1 = IceSimpleTake(ICE::CHANNEL_MAIN, 1, 2, 4.0f);
    plain1.mValues[ICE::EYE_X] = {F(100), F(140)};
    IceTakeSpec assembly = IceSimpleTake(ICE::CHANNEL_ASSEMBLY, 2, 0, 8.0f);
    assembly.mBoundaries[ICE::CHANNEL_ASSEMBLY] = {32768};
    assembly.mValues[ICE::CONTAINS_SUBTAKE] = {I(1), I(1)};
    assembly.mValues[ICE::TAKE_NUMBER] = {I(1), I(0)};
    assembly.mValues[ICE::TAKE_START] = {F(0.0f), F(0.5f)};
    IceTest::LoadedSets sets({{0x80000003u, {{0x0003B202u, 77, {plain0, plain1, assembly}}}}});
    ASSERT_TRUE(sets.Loaded());
    ICEGroup* g = TheICEContextManager.GetCameraGroup(0, 77);
    ASSERT_TRUE(g && g->GetAssembly(0));
    ICETake take;
    take.SetData(g->GetAssembly(0), 0.0f);
    EXPECT_EQ(take.GetSubTake(), g->GetTake(1));
    EXPECT_FLOAT_EQ(take.GetValueFloat(ICE::EYE_X), 100.0f);
    EXPECT_FALSE(take.SetParameter(0.25f, false, false)); // 2 s in: half of take 1
    EXPECT_NEAR(take.GetSubTakeParameter(), 0.5f, 1e-4f);
    EXPECT_NEAR(take.GetValueFloat(ICE::EYE_X), 120.0f, 1e-3f);
    EXPECT_TRUE(take.SetParameter(0.75f, false, false)); // into interval 1: take 0 from 0.5 on
    EXPECT_EQ(take.GetSubTake(), g->GetTake(0));
    EXPECT_NEAR(take.GetSubTakeParameter(), 0.5f + (0.75f - 32768.0f / 65535.0f) * 2.0f, 1e-3f);
    EXPECT_FLOAT_EQ(take.GetSubTakeLength(), 4.0f);
    take.SetData(nullptr, 0.0f);
}

} // namespace
