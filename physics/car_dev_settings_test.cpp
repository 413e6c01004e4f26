// The cars' development settings are reachable by name, as --set reaches them.
#include "physics/car_dev_settings.h"

#include "foundation/base/setting_registry.h"

#include <gtest/gtest.h>

namespace CarDevSettingsTests {

namespace {

// Writes each setting through its text name and reads the global back, which proves that the name
// is tied to the right variable. A value below the lower limit must be refused. The settings are
// process-wide, so the test ends by putting them back.
TEST(CarDevSettings, AreSetByName) {
    const struct {
        const char* mAssignment;
        const int* mValue;
        int mWant;
    } cases[] = {
        {"SkipFETractionControlLevel=2", &SkipFETractionControlLevel, 2},
        {"SkipFEAntiLockBrakesLevel=0", &SkipFEAntiLockBrakesLevel, 0},
        {"SkipFEStabilityControlLevel=1", &SkipFEStabilityControlLevel, 1},
        {"SkipFEDriftAssistLevel=3", &SkipFEDriftAssistLevel, 3},
        {"SkipFERacelineAssistLevel=1", &SkipFERacelineAssistLevel, 1},
        {"SkipFEBrakingAssistLevel=-1", &SkipFEBrakingAssistLevel, -1},
    };
    char error[128];
    for (const auto& c : cases) {
        EXPECT_TRUE(SetSettingByAssignment(c.mAssignment, error, sizeof error)) << c.mAssignment << ": " << error;
        EXPECT_EQ(*c.mValue, c.mWant) << c.mAssignment;
    }
    EXPECT_FALSE(SetSettingByAssignment("SkipFETractionControlLevel=-2", error, sizeof error)); // below unset
    // The refused -2 must leave the 2 written by the first case.
    EXPECT_EQ(SkipFETractionControlLevel, 2);
    EXPECT_TRUE(SetSettingByAssignment("Tweak_RunDyno=1", error, sizeof error));
    EXPECT_TRUE(Tweak_RunDyno);
    // SkipFEBrakingAssistLevel needs no reset, because its own case already leaves it at -1.
    for (const char* reset : {"SkipFETractionControlLevel=-1", "SkipFEAntiLockBrakesLevel=-1",
                              "SkipFEStabilityControlLevel=-1", "SkipFEDriftAssistLevel=-1",
                              "SkipFERacelineAssistLevel=-1", "Tweak_RunDyno=0"})
        SetSettingByAssignment(reset, error, sizeof error);
}

} // namespace

} // namespace CarDevSettingsTests
