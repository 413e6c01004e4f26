// Development settings of start-up, the frame loop and the race started
// without the front end: plain globals with their defaults, never read from a
// file; each is registered by name (foundation/base/setting_registry.h) for
// the command line's --set. The input log records the ones its header lists
// (joylog_services.h); a replay may set those and no others.
#pragma once
#include <string>

// The frame loop.
extern int ExitTheGameFlag;                     // non-zero ends the outer loop; main then returns 0
constexpr float Tweak_MinimumRealTimeStep = 0.25f; // ms: shorter steps start no frame
extern int Tweak_LockSimStep;                   // 0 off, else the simulation step is n/60 s
extern bool LOCK_TO_30;                         // the simulation step is 1/60 s (after Tweak_LockSimStep)
extern bool Tweak_FullRiredMode;                // the simulation step is 1/6 s (applied last); no drawing
extern bool Tweak_DisplayFrameInFullRiredMode;  // ... unless this is set
extern int gFramesToSkip;                       // coming frames whose drawing is skipped
extern bool SkipFEAutoRaceTest;                 // every wall-clock step is 1/15 s
extern unsigned char gDebugEventStrings;        // the event sequencer keeps its strings

// Starting a race without the front end.
extern int SkipFE;
extern int SkipFETrackNumber;
constexpr int kSkipFEPlayerCarSize = 32;
// The player's car: a car type's name, or a preset ride's.
extern char SkipFEPlayerCar[kSkipFEPlayerCarSize];
// Local players 2 to 4's cars, named as SkipFEPlayerCar; empty: player 1's car.
extern char SkipFEPlayer2Car[kSkipFEPlayerCarSize];
extern char SkipFEPlayer3Car[kSkipFEPlayerCarSize];
extern char SkipFEPlayer4Car[kSkipFEPlayerCarSize];
// Local player `player`'s (0 to 3) car name and the setting that names it.
const char* SkipFECarOfPlayer(int player);
const char* SkipFECarSettingOfPlayer(int player);
// Each player's transmission (data-access 5040: 0 automatic, 1 manual, 2
// manual with clutch) and the assist level (5042: 0 to 2). -1 leaves the
// player's own option as it is, so a run that gives neither races with
// what the profile holds.
extern int SkipFETransmissionSetup;
extern int SkipFEAssistLevel;
// The front end's and the game's music volumes (data-access 5011 and 5013,
// 0 silent to 1 full) the development race starts with; -1 leaves the
// profile's, so a run that does not give it hears what the profile holds.
extern float SkipFEMusicVolume;
constexpr int kSkipFERaceIDSize = 64;
extern char SkipFERaceID[kSkipFERaceIDSize]; // the race's event id; empty: the disc's first race
// A track position marker's name: the development race's first AI car starts
// on it (its place and heading) instead of in the grid; empty or unknown: the grid.
constexpr int kSkipFEAIStartMarkerSize = 32;
extern char SkipFEAIStartMarker[kSkipFEAIStartMarkerSize];
extern bool AIControlPlayerCar;
extern int SkipFENumPlayerCars;
extern int SkipFENumAICars;
extern int SkipFENumLaps;
extern bool SkipFEPracticeMode;
extern int SkipFERaceType;
extern int SkipFEMaxCops;
extern bool SkipFEHelicopter;
extern float SkipFETrafficDensity;
extern float SkipFETrafficOncoming;
extern int SkipFEDifficulty;
extern bool SkipFEBootFlow;
// The boot-time wrist-strap notice before anything else (off: development runs start at once).
extern bool ShowStrapNotice;
extern bool SkipFEDemo; // the demonstration set-up: the reduced pause menu
// After a race-day race the race day's hub opens in the world instead of the front end.
extern bool HubAfterRaceDay;
extern int SkipFETrackDirection;
extern bool SkipFEPoint2Point;
extern bool SkipFEDamageEnabled;
extern bool SkipFESlotcarRace;
extern int SkipFEControllerConfig1; // -1: leave player 0's configuration alone
extern int SkipFEControllerConfig2; // -1: leave player 1's configuration alone
extern int SkipFEPovType1;
extern int SkipFEForever;           // leaving a race keeps SkipFE set
extern float SkipFEOverrideStartPosition[3]; // render coordinates; length 0: the world's own start
extern int RunPrecullingTool;       // halves the car pool, grows the streaming share by 1 MB

// Where a setting was given, so that a value naming no record (a track the
// disc's table lacks) is blamed on the setting rather than on the data: main
// notes each --set; a replay notes its log, whose header then sets them.
void NoteSettingSetOnCommandLine(const char* assignment); // "NAME=VALUE"
void NoteSettingsFromInputLog(const char* logFile);
// For a setting whose value is refused (fault: why, no newline): one line on
// stderr naming the setting, its value and where it was given, then the run
// ends, with status 1 for a log's header and 2 for --set. Returns, doing
// nothing, for a default value: the caller then reports the data's fault.
void RefuseGivenSetting(const char* name, const char* fault);

// Every registered setting as a Markdown table in name order (its type, the
// values --set takes, its default and whether input logs record it): what
// `kerbline --list-settings` prints and docs/settings.md holds. Taken before
// anything sets a setting, so the values are the defaults.
std::string SettingsTableMarkdown();

// Memory and movies.
extern int EmergencySaveMemory; // the streaming pool gives up 512 KB
extern int SkipMovies;          // movies are not played; they report completion at once
// 1: movies show their subtitles in any language, this build's French and
// German too (which show none); 0: as the build region says.
extern int ForceSubtitles;
