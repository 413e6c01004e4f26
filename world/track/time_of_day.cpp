// The time of day: the current and the desired value, the request rule with
// its sunset test file, and the tick-over over minute changes of world time.
#include "world/track/time_of_day.h"

#include "foundation/base/bstring.h"
#include "foundation/base/setting_registry.h"
#include "foundation/files/bfile.h"

eTimeOfDay gTheTimeOfDay = eTOD_DAY;
eTimeOfDay desiredTOD = eTOD_DAY;
int TimeOfDaySwapEnable = 1;
TimeOfDayHooks gTimeOfDayHooks;

namespace {

SettingRegistration sSwapEnable("TimeOfDaySwapEnable", TimeOfDaySwapEnable, 0, 1);

constexpr int kMinuteChangesPerToggle = 5;

// The tick-over's counters; they outlive races.
unsigned sLastMinute = 0;
int sMinuteChanges = 0;

bool SunsetAvailable() { return bFileExists(kSunsetTestFile) != 0; }

// Whole minutes of world time; a time below zero or not a number counts as
// minute 0, and one beyond the counter's range as its last minute, since
// converting either to unsigned would be undefined.
unsigned WholeMinutes(float seconds) {
    const float minutes = seconds / 60.0f;
    if (!(minutes >= 0.0f)) return 0;
    if (minutes >= 4294967296.0f) return 0xFFFFFFFFu;
    return unsigned(minutes);
}

} // namespace

eTimeOfDay GetCurrentTimeOfDay() { return gTheTimeOfDay; }

// A time that is set also becomes the desired one: a change still pending
// from the tick-over would otherwise undo it at the next application.
void SetCurrentTimeOfDay(float t) {
    if (t < 0.0f) return;
    gTheTimeOfDay = t >= 0.8f && SunsetAvailable() ? eTOD_SUNSET : eTOD_DAY;
    desiredTOD = gTheTimeOfDay;
}

const char* GetTimeOfDaySuffix(eTimeOfDay timeOfDay) {
    switch (timeOfDay) {
    case eTOD_DAY: return "";
    case eTOD_SUNSET: return "_Sunset";
    }
    return "THIS_IS_NOT_A_TIME_OF_DAY_SUFFIX";
}

bool NeedsSeperateTODStreamingFile(const char* platformName) {
    if (platformName == nullptr) return false;
    return bStrICmp(platformName, "PSX2") == 0 || bStrICmp(platformName, "XBOX") == 0;
}

void TickOverTimeOfday() {
    if (!TimeOfDaySwapEnable) return;
    const float seconds = gTimeOfDayHooks.mWorldTimeSeconds ? gTimeOfDayHooks.mWorldTimeSeconds() : 0.0f;
    const unsigned minute = WholeMinutes(seconds);
    if (minute == sLastMinute) return;
    sLastMinute = minute;
    if (++sMinuteChanges < kMinuteChangesPerToggle) return;
    sMinuteChanges = 0;
    const bool racing = gTimeOfDayHooks.mIsRacing && gTimeOfDayHooks.mIsRacing();
    if (desiredTOD == gTheTimeOfDay && racing && SunsetAvailable())
        desiredTOD = eTimeOfDay((int(gTheTimeOfDay) + 1) % 2);
}

void ApplyTimeOfDayTickOver() {
    if (!TimeOfDaySwapEnable) return;
    if (desiredTOD != gTheTimeOfDay) gTheTimeOfDay = desiredTOD;
}

void TimeOfDayResetForTests() {
    gTheTimeOfDay = desiredTOD = eTOD_DAY;
    sLastMinute = 0;
    sMinuteChanges = 0;
}
