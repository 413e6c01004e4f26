// The HUD's car gauges and race controls: the tachometer with its shift and
// launch windows, the drag staging meter with its boost window, the drag
// and drift statistics, the player-input toggle and the flasher scripts.
#pragma once
#include "sim/iface/dal_interface.h"

#include <cstdint>

class IPlayer;
struct DALHudCar;

namespace DALRacerCommands {

class TachCmd : public DLCommandObject {
public:
    static constexpr float kMpsToKph = 3.6f, kMpsToMph = 2.23699f;
    static constexpr float kLaunchedAfter = 0.5f; // s of race timer: set up already rolling
    static constexpr int kRollingFrom = 2;        // whole display units

    void SetupNewRaceMode(IPlayer* player, int);
    void Execute() override;
    bool IsLaunching() const { return !mLaunched; }
    bool IsManualClutch() const;
    bool IsClutchReleased() const;
    bool IsDragRace() const { return mRaceVariant == 6 || mRaceVariant == 7; }

    IPlayer* mPlayer = nullptr;
    float mSpeed = 0.0f;
    int mSpeedoUnits = 1;
    int mGear = 1, mTopGear = 1;
    float mShiftLow = 0.0f, mShiftHigh = 0.0f;
    float mRPM = 0.0f, mMaxRPM = 0.0f, mRedline = 0.0f;
    int mDamageLevel = 0;
    bool mAntiLock = false, mStability = false, mTraction = false;
    int mRacerIndex = -1; // the player's race-status record; -1 none
    bool mLaunched = false;
    int mRaceVariant = -1;
    bool mManualGearbox = false;
};

class StagingTachCmd : public DLCommandObject {
public:
    static constexpr uint32_t kFullBoost = 0xB05AE747, kThreeQuarterBoost = 0x3A2FC14D, kHalfBoost = 0xA6B0DB66,
                              kQuarterBoost = 0xAD5491C8;

    void SetupNewRaceMode(IPlayer* player, int);
    void Execute() override;
    // The hash of a boost level the boost has just risen past, each once; 0 none.
    uint32_t GetStagingMessage();

    IPlayer* mPlayer = nullptr;
    float mRPM = 0.0f, mMaxRPM = 0.0f, mRedline = 0.0f;
    float mDragBoost = 0.0f, mBoostLow = 0.0f, mBoostHigh = 0.0f;
    float mLastAnnounced = 0.0f;
};

class DragRaceExtraStats : public DLCommandObject {
public:
    enum { kReaction = 0, kZeroTo60, kZeroTo100, kSixtyFeet, kEighthMile, kQuarterMile, kTimers };
    static constexpr float kEngineBlowsAt = 250.0f;

    void Execute() override;
    float GetIsTimerSet(int i) const;
    // The timer text (flags 0) into at least 32 characters; "" for another i.
    void GetTimeString(char* text, int i) const;
    static uint32_t GetHeader(int i);

    IPlayer* mPlayer = nullptr; // set by the HUD element
    int mTimers[kTimers] = {};  // 1/4000 s
    bool mOverheating = false;
};

// The engine temperature at which the drag HUD warns of a blown engine.
inline float Tweak_EngineTemperatureBlow = DragRaceExtraStats::kEngineBlowsAt;

class DriftRaceScores : public DLCommandObject {
public:
    void SetupNewRaceMode(IPlayer* player, int);
    void Execute() override;

    IPlayer* mPlayer = nullptr;
    int mMultiplier = 0;
    int mDriftScore = 0;
    int mSpareInt = 0;
    float mSpareFloat = 0.0f;
    float mSlipAngle = 0.0f;
    int mRaceVariant = -1;
};

// Blocks or releases the first local player's car controls (pausing).
class TogglePlayerCarInput : public DLCommandObject {
public:
    void Execute() override;
    bool mBlock = false;
};

class TweakableFlashers : public DLCommandObject {
public:
    static constexpr int kScripts = 18;
    TweakableFlashers() { SetupScripts(); }
    void SetupScripts();
    void Execute() override {}
    uint32_t GetScript(int i) const { return i >= 0 && i < kScripts ? mScripts[i] : 0; }

    uint32_t mScripts[kScripts] = {};
};

} // namespace DALRacerCommands
