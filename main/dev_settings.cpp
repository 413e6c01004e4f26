// The development settings' defaults.
#include "main/dev_settings.h"

#include "foundation/base/setting_registry.h"
#include "main/joylog/joylog_services.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Defines the development settings as plain globals with their start values and registers in
// sDevSettings those that can be set by name, with the values each accepts. The two car functions
// work out which car name a local player gets and which setting supplied it. The two Note
// functions remember where values came from; RefuseGivenSetting reads that memory to blame a bad
// value on the replayed log or on --set, so they have to run before it. SettingsTableMarkdown
// walks the registry and prints each setting's current state.
int ExitTheGameFlag = 0;
int Tweak_LockSimStep = 0;
bool LOCK_TO_30 = false;
bool Tweak_FullRiredMode = false;
bool Tweak_DisplayFrameInFullRiredMode = false;
// Has no entry in sDevSettings, nor have ExitTheGameFlag, gDebugEventStrings and
// SkipFEOverrideStartPosition, so that table gives --set no name for them.
int gFramesToSkip = 0;
bool SkipFEAutoRaceTest = false;
unsigned char gDebugEventStrings = 0;

int SkipFE = 0;
int SkipFETrackNumber = 6000;
// The size counts the terminating null, so 32 leaves 31 characters for a name. The registration
// below passes the same constant, which keeps its limit in step with the array.
char SkipFEPlayerCar[kSkipFEPlayerCarSize] = "SAMPLECAR";
char SkipFEPlayer2Car[kSkipFEPlayerCarSize] = "";
char SkipFEPlayer3Car[kSkipFEPlayerCarSize] = "";
char SkipFEPlayer4Car[kSkipFEPlayerCarSize] = "";
// -1 sits just below the real choices 0 to 2, and the registered range starts there, so --set can
// ask for "leave it alone" too.
int SkipFETransmissionSetup = -1;
int SkipFEAssistLevel = -1;
float SkipFEMusicVolume = -1.0f;
char SkipFERaceID[kSkipFERaceIDSize] = "";
char SkipFEAIStartMarker[kSkipFEAIStartMarkerSize] = "";
// AIControlPlayerCar belongs to the human driver (ai/drivers/ai_human.cpp).
int SkipFENumPlayerCars = 1;
int SkipFENumAICars = 0;
int SkipFENumLaps = 2;
bool SkipFEPracticeMode = false;
int SkipFERaceType = 0;
int SkipFEMaxCops = 0;
bool SkipFEHelicopter = false;
float SkipFETrafficDensity = 0.0f;
float SkipFETrafficOncoming = 0.5f;
int SkipFEDifficulty = 1;
bool SkipFEBootFlow = false;
bool ShowStrapNotice = false;
bool SkipFEDemo = false;
bool HubAfterRaceDay = false;
int SkipFETrackDirection = 0;
bool SkipFEPoint2Point = false;
bool SkipFEDamageEnabled = true;
bool SkipFESlotcarRace = false;
int SkipFEControllerConfig1 = -1;
int SkipFEControllerConfig2 = -1;
int SkipFEPovType1 = 3;
int SkipFEForever = 0;
float SkipFEOverrideStartPosition[3] = {0.0f, 0.0f, 0.0f};
int RunPrecullingTool = 0;

int EmergencySaveMemory = 0;
int SkipMovies = 0;
int ForceSubtitles = 0;

// By name for the command line's --set. Ranges: what the loop and the race
// starter can use (cars: the starter's eight grid places; laps: 1..99).
static SettingRegistration sDevSettings[] = {
    {"Tweak_LockSimStep", Tweak_LockSimStep, 0, 60},
    {"LOCK_TO_30", LOCK_TO_30},
    {"Tweak_FullRiredMode", Tweak_FullRiredMode},
    {"Tweak_DisplayFrameInFullRiredMode", Tweak_DisplayFrameInFullRiredMode},
    {"SkipFEAutoRaceTest", SkipFEAutoRaceTest},
    {"SkipFE", SkipFE, 0, 1},
    {"SkipFETrackNumber", SkipFETrackNumber, 0, 65535},
    {"AIControlPlayerCar", AIControlPlayerCar},
    {"SkipFENumPlayerCars", SkipFENumPlayerCars, 1, 4},
    {"SkipFENumAICars", SkipFENumAICars, 0, 7},
    {"SkipFENumLaps", SkipFENumLaps, 1, 99},
    {"SkipFEPracticeMode", SkipFEPracticeMode},
    {"SkipFERaceType", SkipFERaceType, 0, 31},
    {"SkipFEMaxCops", SkipFEMaxCops, 0, 16},
    {"SkipFEHelicopter", SkipFEHelicopter},
    {"SkipFETrafficDensity", SkipFETrafficDensity, 0.0f, 1.0f},
    {"SkipFETrafficOncoming", SkipFETrafficOncoming, 0.0f, 1.0f},
    {"SkipFEDifficulty", SkipFEDifficulty, 0, 2},
    {"SkipFEBootFlow", SkipFEBootFlow},
    {"ShowStrapNotice", ShowStrapNotice},
    {"SkipFEDemo", SkipFEDemo},
    {"HubAfterRaceDay", HubAfterRaceDay},
    {"SkipFETrackDirection", SkipFETrackDirection, 0, 1},
    {"SkipFEPoint2Point", SkipFEPoint2Point},
    {"SkipFEDamageEnabled", SkipFEDamageEnabled},
    {"SkipFESlotcarRace", SkipFESlotcarRace},
    {"SkipFEControllerConfig1", SkipFEControllerConfig1, -1, 15},
    {"SkipFEControllerConfig2", SkipFEControllerConfig2, -1, 15},
    {"SkipFEPovType1", SkipFEPovType1, 0, 7},
    {"SkipFEForever", SkipFEForever, 0, 1},
    {"RunPrecullingTool", RunPrecullingTool, 0, 1},
    {"EmergencySaveMemory", EmergencySaveMemory, 0, 1},
    {"SkipMovies", SkipMovies, 0, 1},
    {"ForceSubtitles", ForceSubtitles, 0, 1},
    {"SkipFERaceID", SkipFERaceID, kSkipFERaceIDSize},
    {"SkipFEAIStartMarker", SkipFEAIStartMarker, kSkipFEAIStartMarkerSize},
    {"SkipFEPlayerCar", SkipFEPlayerCar, kSkipFEPlayerCarSize},
    {"SkipFEPlayer2Car", SkipFEPlayer2Car, kSkipFEPlayerCarSize},
    {"SkipFEPlayer3Car", SkipFEPlayer3Car, kSkipFEPlayerCarSize},
    {"SkipFEPlayer4Car", SkipFEPlayer4Car, kSkipFEPlayerCarSize},
    {"SkipFETransmissionSetup", SkipFETransmissionSetup, -1, 2},
    {"SkipFEAssistLevel", SkipFEAssistLevel, -1, 2},
    {"SkipFEMusicVolume", SkipFEMusicVolume, -1.0f, 1.0f},
};

// Names the setting that really supplied the car, so that a refusal blames the right one. The
// comparison is of addresses, not text: player 2 with an empty SkipFEPlayer3Car gets
// "SkipFEPlayerCar", but with the same text as player 1's car still gets "SkipFEPlayer3Car".
const char* SkipFECarSettingOfPlayer(int player) {
    static const char* const kNames[] = {"SkipFEPlayerCar", "SkipFEPlayer2Car", "SkipFEPlayer3Car", "SkipFEPlayer4Car"};
    return player > 0 && player < 4 && SkipFECarOfPlayer(player) != SkipFEPlayerCar ? kNames[player] : kNames[0];
}

// Returns the global array itself, not a copy; SkipFECarSettingOfPlayer depends on that.
const char* SkipFECarOfPlayer(int player) {
    const char* const cars[] = {SkipFEPlayerCar, SkipFEPlayer2Car, SkipFEPlayer3Car, SkipFEPlayer4Car};
    // The range tests come first, so that cars is indexed only with 1 to 3. Player 0 and numbers
    // out of range share the first player's car.
    if (player <= 0 || player >= 4 || cars[player][0] == '\0') return SkipFEPlayerCar;
    return cars[player];
}

namespace {
std::vector<std::string> sSetOnCommandLine; // the names --set gave, in order
std::string sInputLog;                      // the replayed log whose header set the recorded settings
} // namespace

// Keeps the part before the first '=': "SkipFENumLaps=3" is stored as "SkipFENumLaps". A null or a
// text without '=' is ignored.
void NoteSettingSetOnCommandLine(const char* assignment) {
    const char* eq = assignment ? std::strchr(assignment, '=') : nullptr;
    if (eq) sSetOnCommandLine.emplace_back(assignment, size_t(eq - assignment));
}

// Copies the name, so the caller's buffer may go away. Null or an empty name means that no log is
// replayed.
void NoteSettingsFromInputLog(const char* logFile) { sInputLog = logFile ? logFile : ""; }

void RefuseGivenSetting(const char* name, const char* fault) {
    const SettingRegistration* setting = FindSetting(name);
    // "?" is what the message shows when no setting has this name.
    char value[128] = "?";
    if (setting) setting->Format(value, sizeof value);
    // A replay's header sets every recorded setting, over --set.
    bool recorded = false;
    for (const char* header : kJoylogHeaderSettings) recorded |= std::strcmp(header, name) == 0;
    int status = 0;
    // The log is tested before the command line because its header has the last word. A setting
    // the header doesn't list falls through to the --set test even during a replay.
    if (!sInputLog.empty() && recorded) {
        // std::_Exit need not flush the streams, so pending output is written out by hand, and
        // ahead of the error line.
        std::fflush(stdout);
        std::fprintf(stderr, "kerbline: input log %s: its header sets %s=%s: %s; refused\n", sInputLog.c_str(), name,
                     value, fault);
        status = 1;
    } else {
        for (const std::string& given : sSetOnCommandLine)
            if (given == name) status = 2;
        // Neither source gave the value, so it is a default and control goes back to the caller.
        if (status == 0) return;
        std::fflush(stdout);
        std::fprintf(stderr, "kerbline: --set %s=%s: %s\n", name, value, fault);
    }
    std::fflush(stderr);
    // Threads of the running game may be inside the statics exit handlers would destroy.
    std::_Exit(status);
}

std::string SettingsTableMarkdown() {
    // Indexed by the setting's type, so the order must follow that enumeration's values.
    static const char* const kTypeNames[] = {"switch", "integer", "number", "text"};
    std::string table = "| Setting | Type | Values | Default | Input logs |\n|---|---|---|---|---|\n";
    for (const SettingRegistration* s = FirstSetting(); s; s = s->Next()) {
        char range[64], value[128];
        s->FormatRange(range, sizeof range);
        // Format reads the present value, which is the default only while nothing has been set.
        s->Format(value, sizeof value);
        bool recorded = false;
        for (const char* header : kJoylogHeaderSettings) recorded |= std::strcmp(header, s->Name()) == 0;
        // An empty text would leave a blank cell, so it is spelt "(empty)"; an unrecorded setting
        // does leave its last cell blank.
        table += std::string("| `") + s->Name() + "` | " + kTypeNames[int(s->Type())] + " | " + range + " | " +
                 (value[0] ? value : "(empty)") + " | " + (recorded ? "recorded" : "") + " |\n";
    }
    return table;
}
