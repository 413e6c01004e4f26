// The time of day on discs with and without the sunset test file: requested
// times, the tick-over over minute changes of world time in and out of races,
// a pending change and its application between events, and the switch that
// turns the tick-over off.
#include "world/track/time_of_day.h"

#include "foundation/files/file_layer_test_support.h"

#include <gtest/gtest.h>

namespace {

float sWorldSeconds = 0.0f;
bool sRacing = false;

class TimeOfDay : public kltest::FileLayerFixture {
protected:
    void SetUp() override {
        FileLayerFixture::SetUp();
        TimeOfDayResetForTests();
        TimeOfDaySwapEnable = 1;
        sWorldSeconds = 0.0f;
        sRacing = false;
        gTimeOfDayHooks.mWorldTimeSeconds = [] { return sWorldSeconds; };
        gTimeOfDayHooks.mIsRacing = [] { return sRacing; };
    }
    void TearDown() override {
        gTimeOfDayHooks = TimeOfDayHooks{};
        TimeOfDaySwapEnable = 1;
        TimeOfDayResetForTests();
        FileLayerFixture::TearDown();
    }
    void WithSunsetFile() { DiscFile(kSunsetTestFile, "sunset"); }
    // n minute changes of world time, one tick-over each, a frame apart.
    void MinuteChanges(int n) {
        for (int i = 0; i < n; ++i) {
            sWorldSeconds += 60.0f;
            TickOverTimeOfday();
            TickOverTimeOfday(); // the same minute again: no change
        }
    }
};

TEST_F(TimeOfDay, SunsetIsChosenFromPointEightOnlyWhenTheTestFileExists) {
    struct Case {
        bool file;
        eTimeOfDay before;
        float t;
        eTimeOfDay after;
    } cases[] = {
        {true, eTOD_DAY, 0.8f, eTOD_SUNSET},    {false, eTOD_DAY, 0.8f, eTOD_DAY},
        {true, eTOD_DAY, 1.0f, eTOD_SUNSET},    {true, eTOD_SUNSET, 0.7999f, eTOD_DAY},
        {true, eTOD_SUNSET, 0.0f, eTOD_DAY},    {true, eTOD_SUNSET, -1.0f, eTOD_SUNSET},
        {false, eTOD_SUNSET, -1.0f, eTOD_SUNSET}, {true, eTOD_DAY, -1.0f, eTOD_DAY},
    };
    for (const Case& c : cases) {
        if (c.file) WithSunsetFile();
        else std::filesystem::remove(mDisc / kSunsetTestFile);
        gTheTimeOfDay = desiredTOD = c.before;
        SetCurrentTimeOfDay(c.t);
        EXPECT_EQ(GetCurrentTimeOfDay(), c.after) << "t " << c.t << " file " << c.file << " before " << c.before;
        // A set time is not undone by the next application between events.
        ApplyTimeOfDayTickOver();
        EXPECT_EQ(GetCurrentTimeOfDay(), c.after) << "t " << c.t << " file " << c.file << " before " << c.before;
    }
}

TEST_F(TimeOfDay, EveryFifthMinuteChangeInARaceAsksForTheOtherTime) {
    WithSunsetFile();
    MinuteChanges(5); // outside a race: counted and reset, nothing asked
    EXPECT_EQ(desiredTOD, eTOD_DAY);
    sRacing = true;
    MinuteChanges(4);
    EXPECT_EQ(desiredTOD, eTOD_DAY) << "the count started again after the fifth";
    sWorldSeconds -= 120.0f; // a clock that runs back changes the minute too
    TickOverTimeOfday();
    EXPECT_EQ(desiredTOD, eTOD_SUNSET);
    EXPECT_EQ(GetCurrentTimeOfDay(), eTOD_DAY) << "never in the middle of an event";
}

TEST_F(TimeOfDay, WithoutTheTestFileARaceAsksForNothing) {
    sRacing = true;
    MinuteChanges(10);
    EXPECT_EQ(desiredTOD, eTOD_DAY);
}

TEST_F(TimeOfDay, APendingChangeIsKeptUntilItIsAppliedBetweenEvents) {
    WithSunsetFile();
    sRacing = true;
    MinuteChanges(5);
    ASSERT_EQ(desiredTOD, eTOD_SUNSET);
    MinuteChanges(10);
    EXPECT_EQ(desiredTOD, eTOD_SUNSET) << "not toggled back while pending";
    EXPECT_EQ(GetCurrentTimeOfDay(), eTOD_DAY);
    ApplyTimeOfDayTickOver();
    EXPECT_EQ(GetCurrentTimeOfDay(), eTOD_SUNSET);
    EXPECT_EQ(desiredTOD, gTheTimeOfDay);
    MinuteChanges(5);
    EXPECT_EQ(desiredTOD, eTOD_DAY) << "with nothing pending the next fifth asks again";
}

TEST_F(TimeOfDay, TheSwapSwitchOffStopsTickOverAndApplication) {
    WithSunsetFile();
    sRacing = true;
    MinuteChanges(5);
    ASSERT_EQ(desiredTOD, eTOD_SUNSET);
    TimeOfDaySwapEnable = 0;
    ApplyTimeOfDayTickOver();
    EXPECT_EQ(GetCurrentTimeOfDay(), eTOD_DAY);
    gTheTimeOfDay = desiredTOD = eTOD_DAY;
    MinuteChanges(10);
    EXPECT_EQ(desiredTOD, eTOD_DAY);
    // Switched on again, the minutes missed were never counted.
    TimeOfDaySwapEnable = 1;
    MinuteChanges(4);
    EXPECT_EQ(desiredTOD, eTOD_DAY);
    MinuteChanges(1);
    EXPECT_EQ(desiredTOD, eTOD_SUNSET);
}

TEST_F(TimeOfDay, SuffixesAndThePlatformsThatNeedThem) {
    EXPECT_STREQ(GetTimeOfDaySuffix(eTOD_DAY), "");
    EXPECT_STREQ(GetTimeOfDaySuffix(eTOD_SUNSET), "_Sunset");
    EXPECT_STREQ(GetTimeOfDaySuffix(eTimeOfDay(2)), "THIS_IS_NOT_A_TIME_OF_DAY_SUFFIX");
    struct Case {
        const char* platform;
        bool separate;
    } cases[] = {{"PSX2", true}, {"xbox", true}, {"XBox", true}, {"REVOLUTION", false}, {"PC", false},
                 {"XBOX360", false}, {"", false}, {nullptr, false}};
    for (const Case& c : cases)
        EXPECT_EQ(NeedsSeperateTODStreamingFile(c.platform), c.separate) << (c.platform ? c.platform : "(null)");
}

} // namespace
