// The cars' development settings and their registrations.
#include "physics/car_dev_settings.h"

#include "foundation/base/setting_registry.h"

// Holds the development overrides as plain globals and ties each to a text name, so that
// SetSettingByAssignment can write it while the program runs. The registrations are file-scope
// objects, so they are built during static initialisation and need no call from elsewhere.
int SkipFETractionControlLevel = -1;
int SkipFEAntiLockBrakesLevel = -1;
int SkipFEStabilityControlLevel = -1;
int SkipFEDriftAssistLevel = -1;
int SkipFERacelineAssistLevel = -1;
int SkipFEBrakingAssistLevel = -1;
bool Tweak_RunDyno = false;

namespace {
// Aid levels are small counts; the upper bound only keeps typing errors out.
constexpr int kMaxDevAidLevel = 99;
// The lower limit is itself allowed: -1 is accepted as the unset level, while an assignment of -2
// is refused and leaves the old value.
const SettingRegistration sTractionControl("SkipFETractionControlLevel", SkipFETractionControlLevel, -1,
                                           kMaxDevAidLevel);
const SettingRegistration sAntiLockBrakes("SkipFEAntiLockBrakesLevel", SkipFEAntiLockBrakesLevel, -1, kMaxDevAidLevel);
const SettingRegistration sStabilityControl("SkipFEStabilityControlLevel", SkipFEStabilityControlLevel, -1,
                                            kMaxDevAidLevel);
const SettingRegistration sDriftAssist("SkipFEDriftAssistLevel", SkipFEDriftAssistLevel, -1, kMaxDevAidLevel);
const SettingRegistration sRacelineAssist("SkipFERacelineAssistLevel", SkipFERacelineAssistLevel, -1, kMaxDevAidLevel);
const SettingRegistration sBrakingAssist("SkipFEBrakingAssistLevel", SkipFEBrakingAssistLevel, -1, kMaxDevAidLevel);
// The switch is registered without limits; Tweak_RunDyno=1 makes it true.
const SettingRegistration sRunDyno("Tweak_RunDyno", Tweak_RunDyno);
} // namespace
