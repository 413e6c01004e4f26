/*
 * Checks the bit widths and steps of the quantizers and the lifetime, locking and capacity of
 * extrapolated cars. The quantizer tests use fresh objects for the edge cases and the global
 * table, as its constructor left it, for the full list of ranges. The car tests share one
 * program-wide list, so each begins and ends by checking that it is empty. Locking is tested with
 * a second thread, and the overfull list with a death test.
 */
#include "world/track/online_quantizers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

TEST(Quantizers, BitWidthsFollowTheRangeAndPrecision) {
    IntQuantizer q;
    // Zero counts as a value: 255 makes 256 values and fits 8 bits, 256 makes 257 and needs 9. A
    // single value still gets one bit.
    for (auto [max, bits] : {std::pair{165, 8}, {255, 8}, {256, 9}, {1, 1}, {0, 1}}) {
        q.Init("q", 0, max);
        EXPECT_EQ(q.mBits, bits) << max;
    }
    // The quantizer still holds the last case, max 0, so the statistics start at 0 + 1 and 0 - 1.
    EXPECT_EQ(q.mSmallestSeen, 1);
    EXPECT_EQ(q.mLargestSeen, -1);
    FloatQuantizer f;
    // 0.1 / 2 + 0.5 truncates to 0 steps, hence one value and one bit. Its two codes are the ends
    // of the range, so the step is the whole 0.1.
    f.Init("narrow", 0.0f, 0.1f, 1.0f);
    EXPECT_EQ(f.mBits, 1) << "a range below twice its precision is one step";
    EXPECT_FLOAT_EQ(f.mStep, 0.1f);
    EXPECT_EQ(f.mHalfStep, 0.05f);
    f.Init("none", 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(f.mBits, 1) << "no precision: no division by zero";
}

TEST(Quantizers, TheTableAsTheNetworkPacksIt) {
    const OnlineQuantizers& m = TheQuantizerManager;
    const IntQuantizer* ints[] = {&m.mCarSlotID, &m.mCarType, &m.mPartIndex, &m.mInt2Bit, &m.mInt3Bit, &m.mInt4Bit};
    // Rows follow the order of the pointer array above, as the loop pairs them by index.
    const struct {
        const char* name;
        int max, bits;
    } intTable[] = {{"QuantCarSlotID", 165, 8}, {"QuantCarType", 1, 1}, {"QuantPartIndex", 16000, 14},
                    {"QuantInt2Bit", 3, 2},     {"QuantInt3Bit", 7, 3}, {"QuantInt4Bit", 15, 4}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_STREQ(ints[i]->mName, intTable[i].name);
        EXPECT_EQ(ints[i]->mMin, 0);
        EXPECT_EQ(ints[i]->mMax, intTable[i].max) << intTable[i].name;
        EXPECT_EQ(ints[i]->mBits, intTable[i].bits) << intTable[i].name;
        EXPECT_EQ(ints[i]->mInitialised, 1);
    }
    const FloatQuantizer* floats[] = {&m.mTime,     &m.mSimTime,  &m.mPositionX,    &m.mPositionY,
                                      &m.mPositionZ, &m.mVelocity, &m.mMatrix,       &m.mAngle,
                                      &m.mAcceleration, &m.mCompression, &m.mAVelocity, &m.mControl};
    // Apart from the time's fixed 24, the widths follow from the precisions. A position has 32000
    // / 0.02 = 1,600,000 steps, more than 2^20, so 21 bits; a control has 1 / 0.3 + 0.5, truncated
    // to 3 steps, so 4 values in 2 bits.
    const struct {
        const char* name;
        float min, max;
        int bits;
    } floatTable[] = {
        {"QuantFloatTime", 0, 14400, 24},         {"QuantFloatSimTime", 0, 5400, 22},
        {"PositionQuantizerX", -16000, 16000, 21}, {"PositionQuantizerY", -16000, 16000, 21},
        {"PositionQuantizerZ", -16000, 16000, 21}, {"VelocityQuantizer", -125, 125, 11},
        {"MatrixQuantizer", -1, 1, 7},             {"AngleQuantizer", -0.5f, 0.5f, 8},
        {"AccelerationQuantizer", -25, 25, 8},     {"CompressionQuantizer", 0, 0.5f, 8},
        {"AVelocityQuantizer", -5, 5, 9},          {"ControlQuantizer", 0, 1, 2},
    };
    for (int i = 0; i < 12; ++i) {
        const FloatQuantizer& q = *floats[i];
        EXPECT_STREQ(q.mName, floatTable[i].name);
        EXPECT_EQ(q.mMin, floatTable[i].min);
        EXPECT_EQ(q.mMax, floatTable[i].max);
        EXPECT_EQ(q.mBits, floatTable[i].bits) << q.mName;
        const double levels = double((1u << q.mBits) - 1u);
        // The expected step is divided in double and the table's in float, so they are compared
        // within a few units in the last place.
        EXPECT_FLOAT_EQ(q.mStep, float((floatTable[i].max - floatTable[i].min) / levels)) << q.mName;
        EXPECT_FLOAT_EQ(q.mHalfStep, 0.5f * q.mStep);
    }
}

} // namespace

// Extrapolated cars are listed while they live, in the order made, and each
// one's lock holds another thread out until it is let go.
TEST(ExtrapolatedCars, AreListedWhileTheyLiveAndLockAgainstAnotherThread) {
    ASSERT_EQ(ExtrapolatedCar::Count(), 0);
    {
        ExtrapolatedCar a, b;
        // Held by pointer so that it can leave the list before the other two.
        auto c = std::make_unique<ExtrapolatedCar>();
        ASSERT_EQ(ExtrapolatedCar::Count(), 3);
        EXPECT_EQ(ExtrapolatedCar::Cars()[0], &a);
        EXPECT_EQ(ExtrapolatedCar::Cars()[1], &b);
        EXPECT_EQ(ExtrapolatedCar::Cars()[2], c.get());
        c.reset();
        EXPECT_EQ(ExtrapolatedCar::Count(), 2);

        std::atomic<bool> released{false}, entered{false}, enteredBeforeRelease{false};
        a.Lock();
        a.Lock(); // recursive: the holder may take it again
        std::thread other([&] {
            a.Lock();
            // Read while holding the lock, so it records whether the owner had announced the
            // release by the time this thread got in.
            enteredBeforeRelease = !released.load();
            entered = true;
            a.Unlock();
        });
        // Gives the other thread time to reach the lock. If it starts later, the check below still
        // passes, so a slow machine cannot cause a false failure.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(entered.load()) << "the other thread took a held lock";
        // Set before unlocking; set afterwards, the other thread could get in between and record
        // an early entry that never happened.
        released = true;
        // The lock was taken twice, so it takes two releases to let the other thread in.
        a.Unlock();
        a.Unlock();
        // Joined before the flags are judged and before the car whose lock the thread uses is
        // destroyed.
        other.join();
        EXPECT_TRUE(entered.load());
        EXPECT_FALSE(enteredBeforeRelease.load());
        b.Lock(); // another car's lock is its own
        b.Unlock();
    }
    EXPECT_EQ(ExtrapolatedCar::Count(), 0);
}

// Six fill the set, and each of them leaving gives its place back; a seventh
// stops the program, as every full registry does.
TEST(ExtrapolatedCarsDeathTest, SixFillTheSetAndASeventhStops) {
    ASSERT_EQ(ExtrapolatedCar::Count(), 0);
    {
        std::unique_ptr<ExtrapolatedCar> cars[ExtrapolatedCar::kMaxCars];
        for (auto& car : cars) car = std::make_unique<ExtrapolatedCar>();
        EXPECT_EQ(ExtrapolatedCar::Count(), ExtrapolatedCar::kMaxCars);
        // The statement runs in a child process, so the six cars here are untouched. The element
        // is a pointer to a car, 8 bytes on a 64-bit host.
        EXPECT_DEATH({ ExtrapolatedCar seventh; }, "no room for another 8-byte element \\(capacity 6\\)");
        cars[2].reset();
        ExtrapolatedCar again; // the place the third left
        EXPECT_EQ(ExtrapolatedCar::Count(), ExtrapolatedCar::kMaxCars);
        // The newcomer is last, at index 5, not at the freed index 2: the later cars have moved up
        // and the list keeps the order of creation.
        EXPECT_EQ(ExtrapolatedCar::Cars()[ExtrapolatedCar::kMaxCars - 1], &again);
    }
    EXPECT_EQ(ExtrapolatedCar::Count(), 0);
}
