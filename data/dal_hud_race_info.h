// The HUD's race-information panel, its split-time and lap-time flashers and
// its distance-to-checkpoint flasher: commands a HUD element owns for the
// whole race, sets up with its player when a race mode starts and runs on
// every update, then reads. Also the value printing every HUD command shares.
#pragma once
#include "sim/iface/dal_interface.h"

#include <cstdint>

class IPlayer;

namespace DALRacerCommands {

inline constexpr uint32_t kNoText = 0x881F8EFA;      // no header: the screen hides the field
inline constexpr uint32_t kZoomInWhite = 0xA2B7D07C; // bStringHash("ZOOMINWHITE")

// Writes one value into a text of a given length by print type.
class IStatPrintable {
public:
    enum ePrintType {
        kPrintNone = 0,   // empty text
        kPrintTime = 1,   // the timer text of seconds
        kPrintWhole = 2,  // "{0:f.0}" / "{0:d}"
        kPrintTenths = 3, // "{0:f.1}" / "{0:d}"
        kPrintNumber = 4, // the localised number pattern, truncated
        kPrintOf = 5,     // the localised "of" pattern, truncated
    };
    static constexpr uint32_t kNumberPattern = 0x5C9D9C7A, kOfPattern = 0x3794E1F3;
    static constexpr float kHoursFrom = 3600.0f; // seconds: timer texts with hours from here
    static constexpr int kHoursFormat = 16;

    static void PrintStat(char* text, int length, float value, ePrintType type);
    // The integer form of the time is a timer value in 1/4000 s.
    static void PrintStat(char* text, int length, int value, ePrintType type);
};

// km/h as the player reads speeds: unchanged with metric units, else mph.
float GetLocalizedRiredFromKPH(float kph);

class RaceInformationCmd : public DLCommandObject, public IStatPrintable {
public:
    static constexpr int kTextSize = 40, kMessageSize = 96, kFlasherSize = 64;
    static constexpr float kDistanceTolerance = 0.005f;
    static constexpr uint32_t kStagingHeader = 0xDD729F67;
    static constexpr uint32_t kMetresPattern = 0x773768F4, kFractionPattern = 0xD87B77D5, kMilesPattern = 0x41AE67FE;
    enum Text { kLap = 0, kProgress, kCheckpointsPassed, kCheckpointTotal, kPrimaryScore, kSecondaryScore, kTertiaryScore, kTexts };

    void Setup(IPlayer* player, int);
    void Execute() override;

    uint32_t GetPrimaryProgressHeader() const;
    uint32_t GetSecondaryProressHeader() const;
    uint32_t GetPrimaryScoreHeader() const;
    uint32_t GetSecondaryScoreHeader() const;
    uint32_t GetTertiaryScoreHeader() const;
    bool UsesPrimaryProgress() const { return GetPrimaryProgressHeader() != kNoText; }
    bool UsesSecondaryProress() const { return GetSecondaryProressHeader() != kNoText; }
    bool UsesPrimaryScore() const { return GetPrimaryScoreHeader() != kNoText; }
    bool UsesSecondaryScore() const;
    bool UsesTertiaryScore() const { return GetTertiaryScoreHeader() != kNoText; }
    // Flashes each distance mark once while the car is within the tolerance of it.
    void ShouldFlashDistanceToCheck();

    const char* GetText(int i) const { return i >= 0 && i < kTexts ? mTexts[i] : ""; }

    IPlayer* mPlayer = nullptr;
    char mTexts[kTexts][kTextSize] = {};
    int mPractice = 0;
    int mRaceVariant = -1;
    float mDistanceToCheck = 0.0f; // km or miles
    int mSpeedoUnits = 0;
    char mMessage[kMessageSize] = {};
    bool mBestLapSet = false, mDragStaging = false, mDistanceFlashed = false;
    unsigned mLastRefresh = 0; // world-clock ticks of the sector texts

private:
    void DistanceFromRecord(float metres);
};

class SplitTimeCmd : public DLCommandObject {
public:
    static constexpr uint32_t kSplitMessage = 0x7771A159;

    void Setup(IPlayer* player, int);
    void Execute() override;
    void ResetSplitString() {
        mSplitHash = 0;
        mCarAhead = mCarBehind = 0.0f;
    }
    uint32_t GetSplitString() const { return mSplitHash; }
    float GetCarAheadTime() const { return mCarAhead; }
    float GetCarBehindTime() const { return mCarBehind; }

    IPlayer* mPlayer = nullptr;
    int mRaceVariant = -1;
    int mRacerIndex = -1;
    int mPractice = 0;
    uint32_t mSplitHash = 0;
    int mLapsSeen = 0;
    float mCarAhead = 0.0f, mCarBehind = 0.0f;
    float mNextSplit = 0.0f; // percentage of the lap
};

class LapTimeCmd : public DLCommandObject {
public:
    static constexpr int kMessageSize = 96;
    static constexpr uint32_t kFirstLapHeader = 0xAC0A3717, kBestLapHeader = 0xDC6CCFE0, kLapHeader = 0xBF64ACCE;
    static constexpr uint32_t kFinalLapText = 0x8F138CC5;

    void Setup(IPlayer* player, int);
    void Execute() override;
    bool IsFinalLap() const { return mLapsSeen == mLapCount - 1 && mPractice == 0; }
    // The flasher text of the last completed lap (its script becomes ZOOMINWHITE).
    const char* GetMessageStr();

    IPlayer* mPlayer = nullptr;
    int mRaceVariant = -1;
    int mLapsSeen = 0;
    int mRacerIndex = -1;
    int mPractice = 0;
    int mLapCount = 0;
    uint32_t mHeaderHash = 0;
    uint32_t mFlasherScript = 0;
    float mLastLapTime = 0.0f;
    char mMessage[kMessageSize] = {};
    // Counts the headers chosen: the HUD flashes the lap when it moves.
    int mHeadersChosen = 0;
};

} // namespace DALRacerCommands
