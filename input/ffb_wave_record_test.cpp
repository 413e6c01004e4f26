// Force-feedback wave segments: before the start, inside, past the end, and
// a span that does not move forward.
#include "input/ffb_wave_record.h"

#include <gtest/gtest.h>

TEST(FFBWaveRecord, SamplesLinearlyAndHoldsTheEnd) {
    const FFBWaveRecord wave = {0.0f, 1.0f, -2.0f, 1.0f, 10.0f, 3.0f, 2.0f, 3.0f};
    struct Case {
        float t;
        bool ok;
        float x, y, z;
    } cases[] = {
        {0.5f, false, 0, 0, 0}, {1.0f, true, 0.0f, 1.0f, -2.0f}, {2.0f, true, 5.0f, 2.0f, 0.0f},
        {3.0f, true, 10.0f, 3.0f, 2.0f}, {9.0f, true, 10.0f, 3.0f, 2.0f},
    };
    for (const Case& c : cases) {
        float x = -99, y = -99, z = -99;
        EXPECT_EQ(wave.Sample(c.t, x, y, z), c.ok) << c.t;
        if (!c.ok) continue;
        EXPECT_FLOAT_EQ(x, c.x) << c.t;
        EXPECT_FLOAT_EQ(y, c.y) << c.t;
        EXPECT_FLOAT_EQ(z, c.z) << c.t;
    }
    FFBWaveRecord still = wave;
    still.mEndTime = still.mStartTime;
    float x, y, z;
    EXPECT_FALSE(still.Sample(1.0f, x, y, z));
}
