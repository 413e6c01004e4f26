// The two memory budgets the global loading sets and the game flow reconfigures.
#include "main/flow/global_loading.h"

#include "audio/game_audio.h"
#include "main/dev_settings.h"

#include <gtest/gtest.h>

TEST(GlobalLoading, PoolSizesFollowTheDevelopmentSettings) {
    struct Case {
        int mEmergency, mPreculling, mSound;
        int mCarPool, mSplitCarPool, mStreamer;
    } cases[] = {
        {0, 0, 1, 13568000, 5120000, 24576000},
        {1, 0, 1, 13568000 - 262144, 5120000 - 262144, 24576000 - 262144}, // 512 KB less in all
        {0, 0, 0, 13568000, 5120000, 24576000 + 524288},                   // no sound: the streamer grows
        {0, 1, 0, 13568000 / 2, 5120000 / 2, 24576000 + 1048576},          // the culling tool, sound or not
        {1, 1, 1, (13568000 - 262144) / 2, (5120000 - 262144) / 2, 24576000 - 262144 + 1048576},
    };
    for (const Case& c : cases) {
        EmergencySaveMemory = c.mEmergency;
        RunPrecullingTool = c.mPreculling;
        IsSoundEnabled = c.mSound;
        EXPECT_EQ(CalculateCarLoaderPoolSize(false), c.mCarPool) << c.mEmergency << c.mPreculling << c.mSound;
        EXPECT_EQ(CalculateCarLoaderPoolSize(true), c.mSplitCarPool) << c.mEmergency << c.mPreculling << c.mSound;
        EXPECT_EQ(CalculateTrackStreamerPoolSize(), c.mStreamer) << c.mEmergency << c.mPreculling << c.mSound;
    }
    EmergencySaveMemory = 0;
    RunPrecullingTool = 0;
    IsSoundEnabled = 1;
    // Emergency saving takes 512 KB from the combined pool, 256 KB from each share.
    EmergencySaveMemory = 1;
    const int saved = CalculateCarLoaderPoolSize(false) + CalculateTrackStreamerPoolSize();
    EmergencySaveMemory = 0;
    EXPECT_EQ(CalculateCarLoaderPoolSize(false) + CalculateTrackStreamerPoolSize() - saved, 524288);
}
