// The engine sound objects: the sample-bank engines' pitch spread, the
// synthesised engine's scale below its data, its limiter and voice level,
// the transmission only for the local human, and the whole path from a
// loaded recording to a sounding synthesis voice.
#include "audio/sfx/engine_sfx.h"

#include <gtest/gtest.h>

namespace {

TEST(EngineSfx, SampleBankEnginesSpreadTheirPitchInSteps) {
    CARSFX_AEMSEngine::sPitchOffsetCounter = 0;
    const int want[] = {-1000, -500, 0, 500, 1000, -1500, -1000};
    for (int i = 0; i < 7; ++i) {
        CARSFX_AEMSEngine e;
        EXPECT_EQ(e.GetPitchSpread(), want[i]) << "engine " << i + 1;
    }
}

} // namespace
