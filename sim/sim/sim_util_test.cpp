// The simulation's random generator and the car set-up geometry helpers.
#include "sim/sim/sim_random.h"
#include "sim/sim/sim_util.h"

#include "sim/sim/sim_test_support.h"
#include "sim/sim/sim_system.h"

#include <gtest/gtest.h>

namespace {

TEST(SimRandom, ResetRestartsTheSameSequenceAfter39WarmUpDraws) {
    SimRandom* r = Sim::GetRandom();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Sim::GetRandom(), r); // one object
    r->Reset();
    EXPECT_EQ(r->GetDraws(), 39u);
    // The product wraps at 32 bits and only its low 16 bits carry on.
    const unsigned expected[] = {23624, 23847, 13037, 47618, 10782};
    for (unsigned e : expected) EXPECT_EQ(r->Generate(), e);
    EXPECT_EQ(r->GetState(), 0x1E91u);
    EXPECT_EQ(r->GetDraws(), 44u);
    EXPECT_EQ(r->GetLastProduct() & 0xFFFFu, r->GetState());

    r->Reset();
    EXPECT_EQ(r->SimRandom_Generate(), expected[0]);
}

TEST(SimRandom, EverySimulationStartsFromTheSameState) {
    SimRandom* r = Sim::GetRandom();
    for (int i = 0; i < 10; ++i) r->Generate();
    const SimTest::InstalledCalls saved = SimTest::InstalledCalls::Take();
    Sim::gPartCalls.mResetRandom = saved.mParts.mResetRandom; // installed by the generator's file
    Sim::Init(UCrc32("NoSuchActivity"), false);
    EXPECT_EQ(r->GetDraws(), 39u);
    r->Generate();
    Sim::Shutdown();
    EXPECT_EQ(r->GetDraws(), 39u);
    saved.Restore();
}

TEST(UtilGenerateMatrix, RowsFollowTheForwardVector) {
    struct Case {
        UMath::Vector3 forward;
        const UMath::Vector3* up;
        UMath::Matrix4 expected;
    };
    static const UMath::Vector3 kDownUp{0.0f, 0.0f, 1.0f};
    const Case cases[] = {
        // No up vector: (0, 1, 0); forward along z gives the identity.
        {{0, 0, 1}, nullptr, UMath::Matrix4::kIdentity},
        // Forward is normalised; looking along +x.
        {{5, 0, 0}, nullptr, {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}}},
        // An explicit up vector: forward -y with up +z.
        {{0, -2, 0}, &kDownUp, {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {0, 0, 0, 1}}},
    };
    for (const Case& c : cases) {
        const UMath::Matrix4 m = Util_GenerateMatrix(c.forward, c.up);
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col)
                EXPECT_FLOAT_EQ(m.Rows()[row][col] + 0.0f, c.expected.Rows()[row][col])
                    << "forward " << c.forward.x << "," << c.forward.y << "," << c.forward.z << " row " << row
                    << " col " << col;
    }
}

TEST(UtilGenerateCarTensor, SolidBoxMoments) {
    struct Case {
        float mass, x, y, z;
        UMath::Vector3 scale;
        UMath::Vector3 expected;
    };
    const Case cases[] = {
        {12.0f, 0.5f, 0.5f, 0.5f, {1, 1, 1}, {2, 2, 2}},
        // Full extents 2, 4, 6: m/12 = 1 -> (16 + 36, 4 + 36, 4 + 16), then scaled per axis.
        {12.0f, 1.0f, 2.0f, 3.0f, {1, 0.5f, 2}, {52, 20, 40}},
        {0.0f, 1.0f, 2.0f, 3.0f, {1, 1, 1}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const UMath::Vector3 t = Util_GenerateCarTensor(c.mass, c.x, c.y, c.z, c.scale);
        EXPECT_FLOAT_EQ(t.x, c.expected.x);
        EXPECT_FLOAT_EQ(t.y, c.expected.y);
        EXPECT_FLOAT_EQ(t.z, c.expected.z);
    }
}

} // namespace
