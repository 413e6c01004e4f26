// The race parameters the game flow loads the next race region by (track
// first), their defaults, and the two direct ways of starting a race: from
// the development settings and career free roam from the front end.
#pragma once
#include <cstdint>

// Fields in their order and widths; the unnamed ones belong to the race and
// world code that reads them and only get their defaults here.
struct RaceParameters {
    int mTrackNumber;
    int mTrackDirection;
    int mInt08;
    float mTrafficOncoming;
    uint8_t mNoEasterEggClear[2]; // both clear: leaving a race clears the non-persistent easter eggs
    int mRaceType;
    int mPoint2Point;
    float mFloat18;
    int mNumLaps;
    int mNumPlayerCars;
    int mNumAICars;
    int mInt28[2];
    uint8_t mCounts[2];
    uint8_t mDamageEnabled;
    int mInt34;
    int mInt38;
    uint8_t mFlags3C[4];
    uint8_t mFlag40;
    uint8_t mPracticeMode;
    uint8_t mSlotcarRace;
    int mMaxCops;
    int mDifficulty;
    float mScale4C;
    int mDifficulty2;
    int mInt54;
    float mScales[2];
    int mInt60[2];
    int mIndices[2];
    int mInt70;
    int mInt74;
    uint8_t mFlag78;

    // Zeroes the record, then sets the defaults.
    void InitWithDefaults();
};

extern RaceParameters TheRaceParameters;

namespace RaceStarter {
// A race from the SkipFE* settings: joystick ports, the parameters, controller
// configurations and cameras; then the front end is unloaded when it runs, else the track loads.
void StartSkipFERace();
void StartCareerFreeRoam(int mode);
} // namespace RaceStarter

// The player camera of a point-of-view setting.
int GetPlayerCameraFromPOVType(int povType);
