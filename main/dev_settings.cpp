// The development settings' defaults.
#include "main/dev_settings.h"

int ExitTheGameFlag = 0;
int Tweak_LockSimStep = 0;
bool LOCK_TO_30 = false;
bool Tweak_FullRiredMode = false;
bool Tweak_DisplayFrameInFullRiredMode = false;
int gFramesToSkip = 0;
bool SkipFEAutoRaceTest = false;
unsigned char gDebugEventStrings = 0;

int SkipFE = 0;
int SkipFETrackNumber = 6000;
bool AIControlPlayerCar = false;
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
