// The race parameters the game flow loads the next race region by (track
// first), their defaults, and the two direct ways of starting a race: from
// the development settings and career free roam from the front end.
#pragma once
#include <cstddef>
#include <cstdint>

// Fields in their order and widths. The unnamed ones belong to the race and
// world code that reads them and only get their defaults here; they take
// their names when that code lands.
struct RaceParameters {
    int mTrackNumber;       // the race region to load: its TrackRegion plus 1000
    int mTrackDirection;
    int mUnnamedInt1;       // 3 by default
    float mTrafficOncoming;
    uint8_t mNoEasterEggClear[2]; // both clear: leaving a race clears the non-persistent easter eggs
    int mRaceType;
    int mPoint2Point;
    float mUnnamedFloat;
    int mNumLaps;
    int mNumPlayerCars;
    int mNumAICars;
    int mUnnamedInts1[2];
    uint8_t mCounts[2];     // the number of AI cars plus 1 and plus 2
    uint8_t mDamageEnabled;
    int mUnnamedInt2;       // 1 by default
    int mUnnamedInt3;
    uint8_t mUnnamedFlags[4];
    uint8_t mUnnamedFlag1;  // 1 by default
    uint8_t mPracticeMode;
    uint8_t mSlotcarRace;
    int mMaxCops;
    int mDifficulty;
    float mUnnamedScale;    // 1.0 by default
    int mDifficulty2;       // the second difficulty
    int mUnnamedInt4;       // 1 by default
    float mScales[2];
    int mUnnamedInts2[2];
    int mIndices[2];        // -1 by default
    int mIntAfterIndices;   // cleared again by the development race start
    int mUnnamedInt5;
    uint8_t mUnnamedFlag2;

    // Zeroes the record, then sets the defaults.
    void InitWithDefaults();
};
static_assert(offsetof(RaceParameters, mTrafficOncoming) == 0x0C && offsetof(RaceParameters, mNoEasterEggClear) == 0x10 &&
              offsetof(RaceParameters, mRaceType) == 0x14 && offsetof(RaceParameters, mUnnamedFloat) == 0x1C &&
              offsetof(RaceParameters, mNumLaps) == 0x20 && offsetof(RaceParameters, mNumAICars) == 0x28 &&
              offsetof(RaceParameters, mUnnamedInts1) == 0x2C && offsetof(RaceParameters, mCounts) == 0x34 &&
              offsetof(RaceParameters, mDamageEnabled) == 0x36 && offsetof(RaceParameters, mUnnamedInt2) == 0x38 &&
              offsetof(RaceParameters, mUnnamedFlags) == 0x40 && offsetof(RaceParameters, mUnnamedFlag1) == 0x44 &&
              offsetof(RaceParameters, mSlotcarRace) == 0x46 && offsetof(RaceParameters, mMaxCops) == 0x48 &&
              offsetof(RaceParameters, mUnnamedScale) == 0x50 && offsetof(RaceParameters, mDifficulty2) == 0x54 &&
              offsetof(RaceParameters, mScales) == 0x5C && offsetof(RaceParameters, mUnnamedInts2) == 0x64 &&
              offsetof(RaceParameters, mIndices) == 0x6C && offsetof(RaceParameters, mIntAfterIndices) == 0x74 &&
              offsetof(RaceParameters, mUnnamedFlag2) == 0x7C && sizeof(RaceParameters) == 0x80);

extern RaceParameters TheRaceParameters;
class GRaceCustom;

namespace RaceStarter {
// A race from the SkipFE* settings: joystick ports, the parameters, controller
// configurations and cameras; then the front end is unloaded when it runs, else the track loads.
void StartSkipFERace();
// With SkipFE and a SkipFERaceID: that race, shaped by the debug start
// settings, made the race database's startup race. Null when nothing was made.
// Writes SkipFEAssistLevel (when not negative) as player 1's assist level
// and SkipFEMusicVolume (when not negative) as both music volumes first,
// whether or not a race is named.
GRaceCustom* HandleSkipFEOptions();
// A development start's setup of the player with that settings index, before
// the player's car is built: SkipFETransmissionSetup (when not negative) as
// that player's transmission.
void SetupSkipFEPlayer(int settingsIndex);
void StartCareerFreeRoam(int mode);

// The countdown on the grid, while the cameras show the race-start shot: it
// asks for the shot when a race region starts racing, and for the drive
// camera once the race script's countdown begins on the HUD (EndStartShot),
// so that the HUD counts under the driving camera; the countdown lasts until
// the HUD's MCountdownDone. Without a countdown (an activity with no race
// script to count in) the shot ends kCountdownFrames main-loop frames after it
// was taken up. A request left unread would otherwise be overtaken by the next.
inline constexpr int kCountdownFrames = 180;
void BeginCountdown();
void EndStartShot();
void UpdateCountdown(); // once a main-loop frame
bool IsCountingDown();
} // namespace RaceStarter

// The player camera of a point-of-view setting.
int GetPlayerCameraFromPOVType(int povType);
