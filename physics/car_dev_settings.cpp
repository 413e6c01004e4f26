// The cars' development settings and their registrations.
#include "physics/car_dev_settings.h"

#include "foundation/base/setting_registry.h"

int SkipFETractionControlLevel = -1;
int SkipFEAntiLockBrakesLevel = -1;
int SkipFEStabilityControlLevel = -1;
int SkipFEDriftAssistLevel = -1;
int SkipFERacelineAssistLevel = -1;
int SkipFEBrakingAssistLevel = -1;
bool Tweak_RunDyno = false;

namespace {
// Aid levels are small counts; the upper bound only keeps typing errors out.
constexpr int kMaxAidLevel = 99;
const SettingRegistration sTractionControl("SkipFETractionControlLevel", SkipFETractionControlLevel, -1, kMaxAidLevel);
const SettingRegistration sAntiLockBrakes("SkipFEAntiLockBrakesLevel", SkipFEAntiLockBrakesLevel, -1, kMaxAidLevel);
const SettingRegistration sStabilityControl("SkipFEStabilityControlLevel", SkipFEStabilityControlLevel, -1,
                                            kMaxAidLevel);
const SettingRegistration sDriftAssist("SkipFEDriftAssistLevel", SkipFEDriftAssistLevel, -1, kMaxAidLevel);
const SettingRegistration sRacelineAssist("SkipFERacelineAssistLevel", SkipFERacelineAssistLevel, -1, kMaxAidLevel);
const SettingRegistration sBrakingAssist("SkipFEBrakingAssistLevel", SkipFEBrakingAssistLevel, -1, kMaxAidLevel);
const SettingRegistration sRunDyno("Tweak_RunDyno", Tweak_RunDyno);
} // namespace
