// What the HUD's commands read of the layers above the data layer beyond the
// race source: which race-status record is a player's, the player's car as
// its interfaces give it, the race-status figures between racers and of the
// sectors, the gameplay timers and the world clock, and the HUD's flasher.
// Those layers include this one, so they answer through one registered
// source; with none registered no player has a record or a car and no
// flasher shows. Every method has the answer of a missing object, so a
// source (or a test's fake) gives only what it has.
#pragma once

#include <cstdint>

class IPlayer;
class DALRaceSource;
struct DALRacerView;

// A player's car, read once per update through its interfaces. A flag is
// false when the car lacks that interface; the figures of a missing
// interface stay as constructed.
struct DALHudCar {
    bool mVehicle = false, mEngine = false, mChassis = false, mTransmission = false;
    bool mInput = false, mRaceEngine = false, mInputPlayer = false;
    // IVehicle
    float mRired = 0.0f; // m/s, signed
    float mSlipAngle = 0.0f;
    // IEngine
    float mRPM = 0.0f, mMinRPM = 0.0f, mMaxRPM = 0.0f, mRedline = 0.0f;
    float mShiftMinRPM = 0.0f, mShiftMaxRPM = 0.0f; // the perfect shift of the current gear
    float mEngineTemperature = 0.0f;
    bool mTractionControl = false;
    // IChassis
    float mDragBoost = 0.0f;
    bool mStabilityManagement = false, mAntiBrakeLock = false;
    // ITransmission
    int mGear = 1, mTopGear = 1;
    // IInput
    bool mAutomaticShift = true, mManualClutch = false;
    float mClutch = 0.0f;
    // IRaceEngine: the perfect launch's low engine speed and its width.
    float mLaunchLow = 0.0f, mLaunchWidth = 0.0f;
};

// A racer's car as the pre-race matchup reads it. mCar: the record has a
// car; mVehicle: the car offers IVehicle; mAttributes: its vehicle
// attributes are there (a non-empty collection).
struct DALHudMatchupCar {
    bool mCar = false, mVehicle = false, mAttributes = false;
    bool mIsPlayer = false;
    float mHorsePower = 0.0f;
    const char* mCollectionName = ""; // never null
};

class DALHudSource {
public:
    virtual ~DALHudSource() = default;

    // The race-status index of the record of the player's car; -1 none.
    virtual int RacerIndexOf(const IPlayer*) { return -1; }
    // The player's car; false without the player or a car.
    virtual bool Car(const IPlayer*, DALHudCar&) { return false; }
    // The perfect shift window of a gear of the player's car; false without the engine.
    virtual bool PerfectShift(const IPlayer*, int /*gear*/, float& /*low*/, float& /*high*/) { return false; }
    // The boost window of the car's vehicle attributes at a drag boost:
    // width and centre as fractions of the engine-speed range.
    virtual bool BoostWindow(const IPlayer*, float /*dragBoost*/, float& /*width*/, float& /*centre*/) { return false; }
    // The first local player's car controls: gas and brake to 0, and its
    // input player's block. Nothing without the car or the interface.
    virtual void ZeroGasAndBrake(const IPlayer*) {}
    virtual void BlockInput(const IPlayer*, bool) {}
    // The racer record at a race-status index for the matchup; false without the record.
    virtual bool MatchupCar(int, DALHudMatchupCar&) { return false; }

    // GRace::EstimateTimeAhead(a, b) of two race-status records; false when it cannot.
    virtual bool EstimateTimeAhead(int /*a*/, int /*b*/, float&) { return false; }
    // The race parameters' checkpoint count.
    virtual int NumCheckpoints() { return 0; }
    // The race status's sectors: owner index (-1 none) and best points.
    virtual int SectorOwner(int) { return -1; }
    virtual float SectorBestPoints(int) { return 0.0f; }
    // The current hub is a challenge race day.
    virtual bool CurrentHubIsChallenge() { return false; }
    // The gameplay timer of that name: its time remaining; false without it.
    virtual bool TimerTimeRemaining(const char*, float&) { return false; }
    // The world clock in 1/4000 s.
    virtual unsigned WorldTimer() { return 0; }

    // FEngHud::ShowFlasher on the player's HUD; nothing without one.
    virtual void ShowFlasher(const char* /*text*/, unsigned /*script*/, int /*priority*/, const IPlayer*, bool) {}
};

namespace DALHud {
// The source the HUD commands ask; null unregisters.
void SetSource(DALHudSource* source);
DALHudSource* GetSource();

// The shared reads of the HUD commands.
// The race source while a race status exists; null otherwise.
DALRaceSource* Race();
// The race-status index and record of the player's car; false (index -1)
// without the player, the race status or the record.
bool PlayerRacer(const IPlayer* player, int& index, DALRacerView& out);
// A data id read into a value that starts as fallback (kept when not served).
int ReadInt(int id, int fallback, int a1 = -1);
float ReadFloat(int id, float fallback, int a1 = -1);
// The player's settings index, -1 without a player.
int SettingsIndex(const IPlayer* player);
// The race variant of a race type code (1 to 10, -1 none), and of the
// running race (-1 without a race status or race parameters).
int VariantOfRaceType(int type);
int RaceVariant();
// Seconds as a timer value in 1/4000 s, rounded to the nearest tick.
int Ticks(float seconds);
} // namespace DALHud
