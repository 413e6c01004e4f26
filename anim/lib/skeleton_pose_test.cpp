// Whole poses: still pose, global matrices with the X-axis factor, mirroring
// in place and across buffers with and without the root turn, the pose-palette
// blend weights, the cycle's time mapping, graft order and the skeleton check.
#include "anim/lib/anim_lib_test_support.h"
#include "anim/lib/anim_pool.h"
#include "anim/lib/skeleton_pose.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace UqGL4Anim;

// Three bones: 0 the root on the centre line, 1 and 2 a left-right pair under it.
struct SkeletonImage {
    alignas(16) u8 mBytes[sizeof(Skeleton) + 3 * sizeof(SkeletonBone) + 12] = {};
    Skeleton* Get() { return reinterpret_cast<Skeleton*>(mBytes); }
    SkeletonBone* Bones() { return reinterpret_cast<SkeletonBone*>(mBytes + sizeof(Skeleton)); }
    float* Factors() { return reinterpret_cast<float*>(mBytes + sizeof(Skeleton) + 3 * sizeof(SkeletonBone)); }
    SkeletonImage() {
        Get()->mBoneCount = 3;
        const int parents[3] = {-1, 0, 0}, mirrors[3] = {0, 2, 1};
        for (int i = 0; i < 3; ++i) {
            SkeletonBone& b = Bones()[i];
            b.mScale[0] = b.mScale[1] = b.mScale[2] = 1.0f;
            b.mParent = parents[i];
            b.mMirror = mirrors[i];
            b.mRotation[3] = 1.0f;
            b.mTranslation[0] = float(i);
            b.mTranslation[1] = 2.0f;
            b.mTranslation[2] = float(i) - 1.5f;
        }
    }
};
SkeletonImage gSkeleton; // static: below 4 GB for its pointer slot

std::vector<float> SamplePose() {
    std::vector<float> p(3 * kSQTFloatsPerBone);
    for (int i = 0; i < 3; ++i) {
        float* e = p.data() + i * kSQTFloatsPerBone;
        const float s = std::sin(0.3f * float(i + 1)), c = std::cos(0.3f * float(i + 1));
        const float q[12] = {1, 2, 3, 1, 0.6f * s, 0.8f * s * 0, 0.8f * s, c, float(i), 1.5f, -2.0f * float(i + 1), 1};
        std::copy(q, q + 12, e);
    }
    return p;
}

TEST(SkeletonPose, StillPoseAndCheck) {
    SkeletonImage& s = gSkeleton;
    std::vector<float> sqt(36, -7.0f);
    BoneMask mask{};
    mask.mWords[0] = 0b101;
    s.Get()->GetStillPose(sqt.data(), &mask);
    EXPECT_EQ(sqt[3], 1.0f);                    // no factor array
    EXPECT_EQ(sqt[12 + 8], -7.0f);              // bone 1 not selected
    EXPECT_EQ(sqt[24 + 10], 0.5f);
    EXPECT_EQ(sqt[24 + 11], 1.0f);
    DataFault fault;
    EXPECT_TRUE(Skeleton::Check(s.Get(), sizeof s.mBytes, fault)) << fault.mText;
    SkeletonImage bad;
    bad.Bones()[1].mParent = 2;
    EXPECT_FALSE(Skeleton::Check(bad.Get(), sizeof bad.mBytes, fault));
    SkeletonImage badMirror;
    badMirror.Bones()[2].mMirror = 3;
    EXPECT_FALSE(Skeleton::Check(badMirror.Get(), sizeof badMirror.mBytes, fault));
    EXPECT_FALSE(Skeleton::Check(s.Get(), sizeof s.mBytes - 13, fault)); // cut inside the last bone
}

TEST(SkeletonPose, MirrorInPlaceTwiceRestoresAndRootTurns) {
    Skeleton* s = gSkeleton.Get();
    std::vector<float> p = SamplePose(), start = p;
    s->MirrorPose(p.data(), p.data(), true, nullptr);
    // The centre bone: rotation x, y and translation z negated, scale and translation x, y kept.
    EXPECT_EQ(p[4], -start[4]);
    EXPECT_EQ(p[6], start[6]);
    EXPECT_EQ(p[10], -start[10]);
    EXPECT_EQ(p[8], start[8]);
    // The pair swapped, each mirrored; scales stay.
    EXPECT_EQ(p[12 + 10], -start[24 + 10]);
    EXPECT_EQ(p[24 + 8], start[12 + 8]);
    EXPECT_EQ(p[12 + 0], start[12 + 0]);
    s->MirrorPose(p.data(), p.data(), true, nullptr);
    EXPECT_EQ(p, start);

    // Across buffers: the same result as in place.
    std::vector<float> across(36, 0.0f), inplace = start;
    s->MirrorPose(start.data(), across.data(), true, nullptr);
    s->MirrorPose(inplace.data(), inplace.data(), true, nullptr);
    for (int i = 0; i < 36; ++i)
        if (i % 12 != 3 && i % 12 != 11) { EXPECT_EQ(across[i], inplace[i]) << i; }

    std::vector<float> id(36, 0.0f);
    id[7] = 1.0f;
    id[8] = 1.0f, id[10] = 2.0f;
    s->MirrorPose(id.data(), id.data(), false, nullptr);
    EXPECT_EQ(std::vector<float>(id.begin() + 4, id.begin() + 8), std::vector<float>({0, 1, 0, 0}));
    EXPECT_EQ(id[8], -1.0f);
    EXPECT_EQ(id[10], 2.0f); // z negated by the mirror, then by the turn
}

TEST(SkeletonPose, GlobalMatricesChainAndApplyTheXFactor) {
    SkeletonImage& s = gSkeleton;
    std::vector<float> sqt(36, 0.0f);
    s.Get()->GetStillPose(sqt.data(), nullptr);
    // Root a quarter turn about z, bone 1 with an X-axis factor of -1.
    const float h = std::sqrt(0.5f);
    sqt[6] = h, sqt[7] = h;
    sqt[12 + 3] = -1.0f;
    sqt[12 + 8] = 1.0f, sqt[12 + 9] = 0.0f, sqt[12 + 10] = 0.0f;
    UqGL4::Transform m[3];
    s.Get()->PoseSQTToGlobal(sqt.data(), m, nullptr);
    // Root row 0: x maps to y.
    EXPECT_NEAR(m[0].m[0][0], 0.0f, 1e-6f);
    EXPECT_NEAR(m[0].m[0][1], 1.0f, 1e-6f);
    // Bone 1: local x column negated, then the root applies: local x row (-1, 0, 0) -> (0, -1, 0).
    EXPECT_NEAR(m[1].m[0][1], -1.0f, 1e-6f);
    // Its origin (1, 0, 0) through the root: (0, 1, 0) + root translation (0, 2, -1.5).
    EXPECT_NEAR(m[1].m[3][0], 0.0f, 1e-6f);
    EXPECT_NEAR(m[1].m[3][1], 3.0f, 1e-6f);
    EXPECT_NEAR(m[1].m[3][2], -1.5f, 1e-6f);
}

TEST(SkeletonPose, CycleMapsTimesIntoItsRange) {
    FnCycle cycle;
    cycle.Set(nullptr, 10.0f, 30.0f, 20.0f);
    for (auto [in, want] : {std::pair{35.0f, 15.0f}, {5.0f, 25.0f}, {30.0f, 30.0f}, {10.0f, 10.0f}, {75.0f, 15.0f}, {-15.0f, 25.0f}})
        EXPECT_EQ(cycle.MapTime(in), want) << in;
    FnCycle flat;
    flat.Set(nullptr, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(flat.MapTime(4.0f), 4.0f);
}

TEST(SkeletonPose, PaletteWeightsEase) {
    EXPECT_EQ(PoseEase(0.5f), 0.5f);
    EXPECT_EQ(PoseEase(0.25f), 0.15625f);
    EXPECT_EQ(PoseEase(0.0f), 0.0f);
    EXPECT_EQ(PoseEase(1.0f), 1.0f);
}

// Writes its id into out[0] so the graft's order shows.
struct Marker : FnAnim {
    explicit Marker(float id) : FnAnim(AnimTypeId::Graft), mId(id) {}
    void Eval(float, float, float* out) override { out[0] = mId, out[1] += 1.0f; }
    float mId;
};

TEST(SkeletonPose, GraftRunsChildrenInOrderIntoOneBuffer) {
    Marker a(1.0f), b(2.0f);
    FnAnim* children[2] = {&a, &b};
    FnGraft graft;
    graft.Set(children, 2);
    float out[2] = {0, 0};
    graft.Eval(0.0f, 1.0f, out);
    EXPECT_EQ(out[0], 2.0f);
    EXPECT_EQ(out[1], 2.0f);
}

} // namespace
