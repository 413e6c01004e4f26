// The blenders: the pose blender's window, alignment bone and still poses, the
// event blender's modes, cycle time folding and the run and turn blenders'
// pair choice with their re-phased rate.
#include "anim/lib/blenders.h"

#include "anim/lib/channels.h"
#include "anim/lib/skeleton_pose.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {
// The namespaces opened below stay open for this file's tests only, not for
// the files compiled after it in one unity batch.
namespace BlendersTests {

using namespace UqGL4Anim;
// The stride from one bone to the next in a pose. The tests read scale from 0, the rotation
// quaternion from 4 with w at 7, and translation from 8, so out[B + 8] is bone 1's X.
constexpr int B = kSQTFloatsPerBone;

// A skeleton with its two bones straight behind the header in one aligned buffer. The bones are
// reached by stepping over sizeof(Skeleton), so the array has to hold both parts without a gap.
struct TwoBones {
    alignas(16) u8 mBytes[sizeof(Skeleton) + 2 * sizeof(SkeletonBone)] = {};
    TwoBones() {
        Get()->mBoneCount = 2;
        for (int i = 0; i < 2; ++i) {
            SkeletonBone& b = reinterpret_cast<SkeletonBone*>(mBytes + sizeof(Skeleton))[i];
            b.mScale[0] = b.mScale[1] = b.mScale[2] = 1.0f;
            // Bone 0 gets parent -1 and is the root, bone 1 gets parent 0.
            b.mParent = i - 1;
            b.mRotation[3] = 1.0f; // the still pose: no turn
        }
    }
    Skeleton* Get() { return reinterpret_cast<Skeleton*>(mBytes); }
};
TwoBones gTwoBoneSkeleton; // static: below 4 GB for its pointer slot

// A child that writes one pose (bones from `first` on) and logs its calls.
struct Child : FnAnim {
    // The turn is in degrees about Y, and mX is the X translation given to each bone written.
    float mAngle, mX;
    int mFirst;
    std::string* mLog;
    const char* mName;
    Child(float angleDegrees, float x, std::string* log, const char* name, int first = 0)
        : FnAnim(AnimTypeId::PoseAnim), mAngle(angleDegrees), mX(x), mFirst(first), mLog(log), mName(name) {}
    // Logs the name and the time rounded to a whole number, so a test can see which children ran,
    // in what order and at what time. lround takes halves away from zero: 1.5 is logged as 2.
    bool EvalSQT(float time, float* out, const BoneMask*) override {
        *mLog += std::string(mName) + "@" + std::to_string(int(std::lround(time))) + " ";
        // A quaternion holds half the angle, hence 360 and not 180: 90 degrees gives h = 0.785 and
        // sin h = cos h = 0.707.
        const float h = mAngle * 3.14159265f / 360.0f;
        // Bones below mFirst are not written, so whatever the buffer held for them remains.
        for (int i = mFirst; i < 2; ++i) {
            float* e = out + i * B;
            e[0] = e[1] = e[2] = 1.0f;
            e[4] = 0, e[5] = std::sin(h), e[6] = 0, e[7] = std::cos(h);
            // The Y translation is the bone's number, which tells the two bones apart.
            e[8] = mX, e[9] = float(i), e[10] = 0;
        }
        return true;
    }
    // Goes through EvalSQT so that event evaluation leaves the same log entry. The earlier time is
    // dropped and never shows in the log.
    void Eval(float, float time, float* out) override { EvalSQT(time, out, nullptr); }
};

// Reads back the angle that Child writes. It holds for turns about Y only, and a quaternion and
// its negative give angles 360 degrees apart.
float TurnDegrees(const float* e) { return 2.0f * std::atan2(e[5], e[7]) * 180.0f / 3.14159265f; }

// Two children under one pose blender: A without a turn at X 0, B turned 90 degrees at X 10. Each
// expected blend can be read off as a share of 90 and of 10.
struct PoseBlend : ::testing::Test {
    std::string mLog;
    Child mA{0.0f, 0.0f, &mLog, "A"};
    Child mB{90.0f, 10.0f, &mLog, "B"};
    float mBufA[2 * B] = {}, mBufB[2 * B] = {};
    FnPoseBlender mBlender;
    void SetUp() override {
        mBlender.mSkeleton = gTwoBoneSkeleton.Get();
        mBlender.mBufferA = mBufA, mBlender.mBufferB = mBufB;
        mBlender.mChildA = &mA, mBlender.mChildB = &mB;
        // The three window fields are set directly and have to agree: 10 + 10 = 20. Time 15 then
        // has weight (15 - 10) / 10 = 0.5.
        mBlender.mBlendStart = 10, mBlender.mBlendDuration = 10, mBlender.mBlendEnd = 20;
    }
};

TEST_F(PoseBlend, TheWindowWeighsTheChildrenAndOnlyTheRootMoves) {
    float out[2 * B];
    // No blend here yields -7, so a float that still reads -7 was not written.
    for (float& f : out) f = -7.0f;
    // Half way between the children the turn is 45 degrees and the root's X is 0 + 0.5 x 10 = 5.
    ASSERT_TRUE(mBlender.EvalSQT(15.0f, out, nullptr));
    EXPECT_NEAR(TurnDegrees(out), 45.0f, 1e-3f) << "weight 0.5";
    EXPECT_NEAR(TurnDegrees(out + B), 45.0f, 1e-3f);
    EXPECT_FLOAT_EQ(out[8], 5.0f) << "the root's translation is blended";
    EXPECT_EQ(out[B + 8], -7.0f) << "without an alignment bone no other translation is written";
    EXPECT_EQ(out[0], -7.0f) << "scales are left";

    // The log is emptied before each evaluation so that it names the children of that one call
    // only.
    mLog.clear();
    ASSERT_TRUE(mBlender.EvalSQT(10.0f, out, nullptr));
    EXPECT_EQ(mLog, "A@10 ") << "at the start child A alone";
    mLog.clear();
    // The offset is taken off the blender's time: 20 - 5 = 15 for child B.
    mBlender.mTimeOffsetB = 5.0f;
    ASSERT_TRUE(mBlender.EvalSQT(20.0f, out, nullptr));
    EXPECT_EQ(mLog, "B@15 ") << "at the end child B alone, at its offset time";
    EXPECT_NEAR(TurnDegrees(out), 90.0f, 1e-3f);
}

TEST_F(PoseBlend, TheAlignmentBoneIsReBasedAndAloneHasItsTranslationBlended) {
    mBlender.mAlignBone = 1;
    // A quarter turn about Y, then 4 along X.
    float m[4][4] = {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {4, 0, 0, 1}};
    // The translation stands in the fourth row. Child B's 90 degrees and the 90 of this matrix add
    // up to the 180 expected for bone 1.
    std::memcpy(mBlender.mAlignMatrix, m, sizeof m);
    float out[2 * B];
    for (float& f : out) f = -7.0f;
    ASSERT_TRUE(mBlender.EvalSQT(20.0f, out, nullptr));
    // 180 and -180 degrees are the same turn, and the quaternion's sign decides which one comes
    // out, so only the size is compared.
    EXPECT_NEAR(std::fabs(TurnDegrees(out + B)), 180.0f, 1e-2f) << "child B's quarter turn and the alignment's";
    EXPECT_NEAR(out[0 * B + 8], 10.0f, 1e-5f) << "other bones stay as child B wrote them";
    // out is not refilled between the two calls. A blended root would read 5 at weight 0.5, where
    // 10 is expected.
    ASSERT_TRUE(mBlender.EvalSQT(15.0f, out, nullptr));
    EXPECT_EQ(out[8], 10.0f) << "with an alignment bone the root's translation is not blended";
    EXPECT_NE(out[B + 8], -7.0f);
}

TEST_F(PoseBlend, AStillPoseFillsWhatAChildLeaves) {
    // Stands in for mB with the same turn and X but leaves bone 0 unwritten, so bone 0 of child
    // B's pose has to come from elsewhere.
    Child partial(90.0f, 10.0f, &mLog, "B", 1); // animates bone 1 only
    mBlender.mChildB = &partial;
    for (float& f : mBufB) f = 0.0f; // stale contents: a zero rotation
    mBlender.mStillPoseB = true;
    float out[2 * B] = {};
    // Child A's bone 0 and the skeleton's still pose both have the rotation (0, 0, 0, 1), so w
    // stays 1 at any weight between them.
    ASSERT_TRUE(mBlender.EvalSQT(15.0f, out, nullptr));
    EXPECT_NEAR(out[7], 1.0f, 1e-5f) << "bone 0 blends towards the still pose, not the stale buffer";
}

TEST(PoseBlender, WeightZeroCopiesANormalised) {
    // a's rotation has length 2, so w = 1 in the result shows the normalising. out starts at zero
    // while both inputs have scale 1, so a scale copied by mistake would show.
    float a[B] = {1, 1, 1, 1, 0, 0, 0, 2, 1, 2, 3, 1}, b[B] = {1, 1, 1, 1, 0, 1, 0, 0, 9, 9, 9, 1}, out[B] = {};
    FnPoseBlender::Blend(1, a, b, out, nullptr, 0.0f);
    EXPECT_FLOAT_EQ(out[7], 1.0f);
    EXPECT_FLOAT_EQ(out[8], 1.0f);
    EXPECT_FLOAT_EQ(out[10], 3.0f);
    EXPECT_EQ(out[0], 0.0f) << "scales are not touched";
}

TEST(EventBlender, TheModeChoosesWhoseEventsFireInTheOverlap) {
    std::string log;
    Child a(0, 0, &log, "A"), b(0, 0, &log, "B");
    FnEventBlender e;
    // With the window 10 to 20 and an offset of 10, time 15 reaches child B as 5 and time 25 as
    // 15.
    e.mChildA = &a, e.mChildB = &b, e.mBlendStart = 10, e.mBlendEnd = 20, e.mTimeOffsetB = 10;
    float out[2 * B];
    const struct {
        int mode;
        float time;
        const char* fired;
    } cases[] = {{0, 15, "A@15 "}, {1, 15, "B@5 "}, {2, 15, "A@15 B@5 "}, {2, 5, "A@5 "}, {0, 25, "B@15 "}};
    // In the window mode 0 fires A, mode 1 fires B and mode 2 both, A first. The rows at 5 and 25
    // lie outside it: mode 2 still fires A alone there, and mode 0 fires B alone.
    for (const auto& c : cases) {
        log.clear();
        e.mEventMode = c.mode;
        e.Eval(c.time - 1, c.time, out);
        EXPECT_EQ(log, c.fired) << "mode " << c.mode << " at " << c.time;
    }
}

TEST(Cycles, TimesFoldIntoThePeriod) {
    // The period is half open, so its end 10 folds to 0, and a time before the start folds up from
    // the end: -2 becomes 10 - 2 = 8.
    EXPECT_FLOAT_EQ(CycleTime(-2, 0, 10), 8.0f);
    EXPECT_FLOAT_EQ(CycleTime(10, 0, 10), 0.0f);
    EXPECT_FLOAT_EQ(CycleTime(27, 0, 10), 7.0f);
    EXPECT_FLOAT_EQ(CycleTime(4, 0, 10), 4.0f);
    EXPECT_EQ(ComputeCycleIdx(25, 0, 10), 2);
    // A time before the start counts as cycle 0, not -1, although CycleTime folds it. Index x 10 +
    // folded time gives back 25 = 2 x 10 + 5, but not -2.
    EXPECT_EQ(ComputeCycleIdx(-2, 0, 10), 0);
    EXPECT_EQ(ComputeCycleIdx(5, 0, 10), 0);
    EXPECT_FLOAT_EQ(CycleTime(5, 0, 0), 0.0f) << "an empty period folds to its start";
}

// A phase map: frames, the start value, flags and the two length bytes.
std::vector<u8> PhaseMap(u16 frames, u16 start, u8 flags, u8 l0, u8 l1) {
    // Laid out as in a bank, high byte first: type 14 at 0, frames at 4, start at 6, flags at 8,
    // the number of length bytes at 9 and the bytes themselves from 10. 41 frames are stored as 0,
    // 41.
    return {0, 14, 0, 0, u8(frames >> 8), u8(frames), u8(start >> 8), u8(start), flags, 2, l0, l1, 0, 0};
}

TEST(RunBlender, TheWeightChoosesAPairAndTheRateKeepsThePhase) {
    std::vector<std::vector<u8>> maps = {PhaseMap(21, 0, 1, 10, 10), PhaseMap(41, 3, 1, 20, 20), PhaseMap(41, 0, 0, 6, 10),
                                         PhaseMap(11, 0, 1, 4, 4)};
    // These point into the vectors in maps, which must not be resized or destroyed while the
    // blender uses them.
    const AnimMemoryMap* phases[4];
    // The pose maps stay null, as only phase data is looked at here.
    AnimMemoryMap* poses[4] = {};
    for (int i = 0; i < 4; ++i) phases[i] = reinterpret_cast<const AnimMemoryMap*>(maps[i].data());
    FnRunBlender run;
    run.mPhaseMaps = phases, run.mPoseMaps = poses, run.mCycleCount = 4;

    const struct {
        float weight;
        int pair;
        float fraction;
    } cases[] = {{1.25f, 1, 0.25f}, {3.0f, 2, 1.0f}, {-0.5f, 0, -0.5f}};
    // The whole part of the weight picks the pair and the rest is the fraction. Weight 3 has no
    // cycle 4 to pair with, so it is the end of pair 2. A weight below 0 keeps its negative
    // fraction in pair 0.
    for (const auto& c : cases) {
        run.SetWeight(c.weight);
        EXPECT_EQ(run.mBlend.mPair, c.pair) << c.weight;
        EXPECT_FLOAT_EQ(run.mBlend.mFraction, c.fraction) << c.weight;
    }
    // Weight 2 pairs maps 2 and 3. A cycle's length is the mean of its two length bytes, (6 + 10)
    // / 2 = 8, and the frame count of B comes from map 3.
    run.SetWeight(2.0f);
    EXPECT_FLOAT_EQ(run.mStartA, 0.0f + 6.0f) << "flag bit 0 clear: the first length byte is added";
    EXPECT_FLOAT_EQ(run.mLengthA, 8.0f);
    EXPECT_FLOAT_EQ(run.mFramesB, 11.0f);

    // Cycle 0 is 10 frames long, cycle 1 20: from weight 0 to 1 the rate halves.
    run.SetWeight(0.0f);
    // The phase is then (3 + 0) x 0.1 = 0.3. At the new rate of 0.05 it needs last + offset = 6,
    // so the offset has to become 3; without it the phase would jump to 0.15.
    run.mBlend.mLastTime = 3.0f;
    run.SetWeight(0.0f); // the same pair: only the rate is recomputed
    EXPECT_FLOAT_EQ(run.mBlend.mRate, 0.1f);
    const float before = (run.mBlend.mLastTime + run.mBlend.mTimeOffset) * run.mBlend.mRate;
    run.SetWeight(1.0f);
    EXPECT_FLOAT_EQ(run.mBlend.mRate, 0.05f);
    EXPECT_FLOAT_EQ((run.mBlend.mLastTime + run.mBlend.mTimeOffset) * run.mBlend.mRate, before);
    EXPECT_FLOAT_EQ(run.mBlend.mTimeOffset, 3.0f) << "(last + offset) doubled, less the last time";
}

TEST(RunBlender, FractionZeroEvaluatesOneCycleAndTheFirstAlignmentIsIdentity) {
    std::string log;
    Child a(30.0f, 1.0f, &log, "A"), b(60.0f, 2.0f, &log, "B");
    FnRunBlender run;
    run.mSkeleton = gTwoBoneSkeleton.Get();
    run.mPoseA = &a, run.mPoseB = &b; // the client's, given back before the blender goes
    // The frame counts and lengths are set directly, so the blender needs no maps.
    run.mFramesA = run.mFramesB = 21, run.mLengthA = run.mLengthB = 20;
    run.mBlend.mPair = 0, run.mBlend.mRate = 0.05f;
    float out[2 * B];
    ASSERT_TRUE(run.EvalSQT(1.5f, out, nullptr));
    // The frame is 1.5; the 2 in the log comes from Child's rounding.
    EXPECT_EQ(log, "A@2 ") << "at fraction 0 only A, at frame 1.5 x 0.05 x 20";
    EXPECT_NEAR(TurnDegrees(out), 30.0f, 1e-3f) << "the first alignment is the identity";
    EXPECT_TRUE(run.mBlend.mAlignStarted);
    run.mPoseA = run.mPoseB = nullptr;
}

TEST(TurnBlender, ItsPairFollowsItsRunBlendersRates) {
    FnRunBlender a, b, c;
    // A child's cycle length is one over its rate: 2, 4 and 1. The turn blender reads these and
    // the offsets from the run blenders themselves.
    a.mBlend.mRate = 0.5f, b.mBlend.mRate = 0.25f, c.mBlend.mRate = 1.0f;
    b.mBlend.mTimeOffset = 2.0f;
    FnRunBlender* children[3] = {&a, &b, &c};
    FnTurnBlender turn;
    turn.mChildren = children, turn.mChildCount = 3;
    turn.SetWeight(0.5f);
    EXPECT_EQ(turn.mChildA, &a);
    EXPECT_EQ(turn.mChildB, &b);
    EXPECT_FLOAT_EQ(turn.mLengthB, 4.0f);
    EXPECT_FLOAT_EQ(turn.mOffsetB, 2.0f);
    // Half of each child's rate: 0.25 + 0.125 = 0.375.
    EXPECT_FLOAT_EQ(turn.mBlend.mRate, 0.5f / 2.0f + 0.5f / 4.0f);
    turn.SetWeight(1.5f);
    EXPECT_EQ(turn.mChildA, &b) << "moved along by one";
    EXPECT_EQ(turn.mChildB, &c);
}

TEST(Alignment, TheTurnBetweenTwoFacings) {
    // Facings are pairs of x and z, so a looks along Z and b along X, a quarter turn apart.
    const float a[2] = {0, 1}, b[2] = {1, 0};
    float q[4];
    ComputeAlignQ(a, b, q);
    EXPECT_NEAR(std::fabs(2.0f * std::atan2(q[1], q[3])) * 180.0f / 3.14159265f, 90.0f, 1e-3f);
    const float p[3] = {a[0], 0, a[1]};
    float r[4];
    // r needs four floats, because QuatTransformPoint also writes a 1 behind the three
    // coordinates.
    QuatTransformPoint(q, p, r);
    EXPECT_NEAR(r[0], b[0], 1e-5f) << "the rotation takes the first facing onto the second";
    EXPECT_NEAR(r[2], b[1], 1e-5f);
}

// Phase matching over a phase rising 0.1 a second: the crossing is
// interpolated, a wrong direction falls back to the nearest sample, the limit
// cuts the samples, and a blender without a phase source matches only 0.
TEST(RunBlender, FindMatchTimeLooksForTheWantedPhase) {
    // Replaces the phase source with a known slope, so that each match time can be worked out by
    // hand.
    struct Ramp : FnRunBlender {
        bool EvalPhase(float time, PhaseValue& out) override {
            out.mPhase = 0.1f * time;
            return true;
        }
    };
    Ramp ramp;
    ramp.mLengthA = ramp.mLengthB = 5.0f; // ten samples: phases 0 to 0.9
    // Wanted 0.35 lies between sample 3 (0.3) and sample 4 (0.4), so 3 + 0.05 / 0.1 = 3.5.
    // Direction 0 accepts this rising crossing too, while -1 refuses it and gets sample 3. Phases
    // beyond the ramp end at its nearer end, 9 or 0.
    struct Case {
        float mWanted, mDirection, mLimit, mTime;
    } cases[] = {
        {0.35f, 1.0f, 0.0f, 3.5f},  {0.35f, 0.0f, 0.0f, 3.5f}, {0.35f, -1.0f, 0.0f, 3.0f},
        {0.35f, 1.0f, 2.0f, 2.0f},  {2.0f, 1.0f, 0.0f, 9.0f},  {-1.0f, 1.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        float time = -1.0f;
        EXPECT_TRUE(ramp.FindMatchTime(MatchPhaseInput{c.mWanted, c.mDirection, c.mLimit}, time));
        EXPECT_NEAR(time, c.mTime, 1e-5f) << "wanted " << c.mWanted << " direction " << c.mDirection << " limit " << c.mLimit;
    }
    FnRunBlender flat; // no phase source: every sample reads 0
    flat.mLengthA = flat.mLengthB = 5.0f;
    float time = -1.0f;
    // Two equal samples that both hit the wanted phase give the middle between them, 0.5.
    EXPECT_TRUE(flat.FindMatchTime(MatchPhaseInput{0.0f, 1.0f, 0.0f}, time));
    EXPECT_EQ(time, 0.5f);
    // No sample comes nearer to 0.3 than another, and the first one, at 0, is the answer.
    EXPECT_TRUE(flat.FindMatchTime(MatchPhaseInput{0.3f, 1.0f, 0.0f}, time));
    EXPECT_EQ(time, 0.0f);
    flat.mLengthA = flat.mLengthB = 1e30f; // a length from bad data samples no more than the cap
    EXPECT_TRUE(flat.FindMatchTime(MatchPhaseInput{0.3f, 1.0f, 0.0f}, time));
}

} // namespace BlendersTests
} // namespace
