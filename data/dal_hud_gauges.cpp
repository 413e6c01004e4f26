// The tachometer, staging meter, drag and drift statistics, the input toggle
// and the flasher scripts, over the player's car as the HUD source reads it.
#include "data/dal_hud_gauges.h"

#include "data/dal_hud_source.h"
#include "data/dal_race_source.h"
#include "data/dal_text_calls.h"
#include "foundation/base/name_hash.h"
#include "messages/message_kinds.h"
#include "sim/iface/player.h"

#include <climits>
#include <cmath>

namespace DALRacerCommands {

namespace {

constexpr int kDalDamageLevel = 2025, kGaugeSpeedoUnits = 5052;
// The one units reading that selects km/h. Any other value shows mph.
constexpr int kGaugeMetric = 1;
// Compared with <=, so a clutch at exactly 0.99 counts as released and one at 1.0 does not.
constexpr float kClutchReleasedBelow = 0.99f;

// The way in for the commands here that read a car. False covers a null player, no HUD source, and
// a source without this car. True promises only that the record was filled, so each caller still
// checks the interface flags it depends on.
bool CarOf(const IPlayer* player, DALHudCar& car) {
    DALHudSource* hud = DALHud::GetSource();
    return player != nullptr && hud != nullptr && hud->Car(player, car);
}


} // namespace

// Tachometer -------------------------------------------------------------------

void TachCmd::SetupNewRaceMode(IPlayer* player, int) {
    // Cleared before the early returns, so a set-up that stops halfway does not keep the racer
    // index of the previous race.
    mRacerIndex = -1;
    mPlayer = player;
    // Read at set-up only: a change of units shows on the tachometer after the next
    // SetupNewRaceMode.
    mSpeedoUnits = DALHud::ReadInt(kGaugeSpeedoUnits, mSpeedoUnits);
    DALRaceSource* race = DALHud::Race();
    DALHudCar car;
    if (race == nullptr || !race->HasRaceParameters() || !CarOf(player, car)) return;
    if (!car.mVehicle || !car.mEngine || !car.mTransmission || !car.mInput) return;
    mManualGearbox = !car.mAutomaticShift;
    mGear = car.mGear;
    mTopGear = car.mTopGear;
    mMaxRPM = car.mMaxRPM;
    mRedline = car.mRedline;
    // This window stands only until the first Execute, which swaps in the launch window if the car
    // has yet to launch.
    mShiftLow = car.mShiftMinRPM;
    mShiftHigh = car.mShiftMaxRPM;
    int index = -1;
    DALRacerView r;
    if (DALHud::PlayerRacer(player, index, r)) {
        mRacerIndex = index;
        // A timer past half a second means the race is already under way, so Execute will not post
        // a launch. At exactly 0.5 the car still counts as launching.
        mLaunched = r.mRaceTimer > kLaunchedAfter;
        mRaceVariant = DALHud::RaceVariant();
    }
}

void TachCmd::Execute() {
    DALHudCar car;
    if (!CarOf(mPlayer, car)) return;
    // Needs the chassis and race engine on top of the engine and transmission, but not the input.
    // If one is missing, all the figures of the last update stay.
    if (!car.mVehicle || !car.mEngine || !car.mChassis || !car.mTransmission || !car.mRaceEngine) return;
    // The sign is dropped, so reversing reads like driving: -10 m/s shows as 36 km/h or about 22.4
    // mph.
    mSpeed = std::fabs(car.mRired) * (mSpeedoUnits == kGaugeMetric ? kMpsToKph : kMpsToMph);
    mRPM = car.mRPM;
    mGear = car.mGear;
    // The speed is cut to whole units before the test, so 2.9 still counts as standing and the
    // launch comes at 3.0. That is about 0.83 m/s in km/h but 1.34 m/s in mph, so the units shown
    // affect when the launch is posted.
    if (int(mSpeed) <= kRollingFrom && !mLaunched) {
        mShiftLow = car.mLaunchLow;
        mShiftHigh = car.mLaunchLow + car.mLaunchWidth;
    } else if (!mLaunched) {
        // This update leaves the launch window as it was; the shift window follows from the next
        // one. The flag is set along with the message, so slowing down again can't post a second
        // launch.
        MDragLaunch().Enqueue(Verude::kPortFrontend, 0);
        mLaunched = true;
    } else {
        mShiftLow = car.mShiftMinRPM;
        mShiftHigh = car.mShiftMaxRPM;
    }
    mDamageLevel = DALHud::ReadInt(kDalDamageLevel, mDamageLevel, DALHud::SettingsIndex(mPlayer));
    mTraction = car.mTractionControl;
    mStability = car.mStabilityManagement;
    mAntiLock = car.mAntiBrakeLock;
}

// Reads the car afresh instead of a value kept by Execute, so the answer is current even between
// updates.
bool TachCmd::IsManualClutch() const {
    DALHudCar car;
    return CarOf(mPlayer, car) && car.mInput && car.mManualClutch;
}

// Also false without a car or without its input, so false alone does not mean that the clutch is
// held.
bool TachCmd::IsClutchReleased() const {
    DALHudCar car;
    return CarOf(mPlayer, car) && car.mInput && car.mClutch <= kClutchReleasedBelow;
}

// Staging -------------------------------------------------------------------

void StagingTachCmd::SetupNewRaceMode(IPlayer* player, int) {
    // Kept even if the car can't be read now: Execute looks it up again at each update.
    mPlayer = player;
    DALHudCar car;
    if (!CarOf(player, car) || !car.mVehicle || !car.mEngine || !car.mChassis) return;
    mMaxRPM = car.mMaxRPM;
    mRedline = car.mRedline;
    mDragBoost = car.mDragBoost;
    // Starting from the present boost keeps levels already behind it silent: set up at 0.3, the
    // quarter level at 0.25 is not announced.
    mLastAnnounced = car.mDragBoost;
}

void StagingTachCmd::Execute() {
    DALHudCar car;
    if (!CarOf(mPlayer, car) || !car.mVehicle || !car.mEngine || !car.mChassis || !car.mTransmission) return;
    float width = 0.0f, centre = 0.0f;
    // Must come before mDragBoost is refreshed below: the window is asked for with the boost of
    // the previous update. The source can't be null here, since CarOf has just used it.
    DALHud::GetSource()->BoostWindow(mPlayer, mDragBoost, width, centre);
    const float low = car.mMinRPM, range = car.mMaxRPM - car.mMinRPM;
    mRPM = car.mRPM;
    mDragBoost = car.mDragBoost;
    // Width and centre are fractions of the span from minimum to maximum RPM. With 1000 to 8000,
    // centre 0.5 and width 0.2, the window runs from 3800 to 5200.
    mBoostLow = low + range * (centre - 0.5f * width);
    mBoostHigh = low + range * (centre + 0.5f * width);
}

uint32_t StagingTachCmd::GetStagingMessage() {
    struct Level {
        float mAt;
        uint32_t mText;
    };
    // Highest first, because the first match wins. A jump from 0.3 to 0.8 announces three quarters
    // only, and the half level then stays silent until the next set-up, as mLastAnnounced never
    // goes down in between. Both comparisons are strict, so a boost of exactly 0.5 announces
    // nothing yet.
    static constexpr Level kLevels[] = {
        {0.99f, kFullBoost}, {0.75f, kThreeQuarterBoost}, {0.5f, kHalfBoost}, {0.25f, kQuarterBoost}};
    for (const Level& l : kLevels)
        if (mDragBoost > l.mAt && mLastAnnounced < l.mAt) {
            mLastAnnounced = l.mAt;
            return l.mText;
        }
    return 0;
}

// Drag statistics -------------------------------------------------------------

void DragRaceExtraStats::Execute() {
    DALHudCar car;
    int index = -1;
    DALRacerView r;
    if (!CarOf(mPlayer, car) || !car.mEngine || !DALHud::PlayerRacer(mPlayer, index, r)) return;
    // Reaching the limit is enough: 249.9 is fine and 250 warns. The limit is a variable, so it
    // can be changed while running.
    mOverheating = car.mEngineTemperature >= Tweak_EngineTemperatureBlow;
    // In the order of the timer enum, which GetHeader's table follows too. A change to one has to
    // be made in all three.
    const float times[kTimers] = {r.mReactionTime, r.mZeroTo60Time,   r.mZeroTo100Time,
                                  r.mSixtyFootTime, r.mEighthMileTime, r.mQuarterMileTime};
    for (int i = 0; i < kTimers; ++i) mTimers[i] = DALHud::Ticks(times[i]);
}

float DragRaceExtraStats::GetIsTimerSet(int i) const {
    if (i < 0 || i >= kTimers) return 0.0f;
    // Two values mean "not set": 0 and INT_MAX.
    return mTimers[i] != 0 && mTimers[i] != INT_MAX ? 1.0f : 0.0f;
}

void DragRaceExtraStats::GetTimeString(char* text, int i) const {
    if (text == nullptr) return;
    // Emptied before the range check, so a wrong index leaves an empty string and not the caller's
    // old text.
    text[0] = '\0';
    if (i >= 0 && i < kTimers) DALText::PrintTime(text, mTimers[i], 0);
}

uint32_t DragRaceExtraStats::GetHeader(int i) {
    static constexpr uint32_t kHeaders[kTimers] = {0x82D53EDF, 0x50BD8833, 0x686E797E, 0xB1BA30C5, 0x1E2A787B, 0xDFDD8346};
    return i >= 0 && i < kTimers ? kHeaders[i] : 0x881F8EFA;
}

// Drift scores -------------------------------------------------------------

void DriftRaceScores::SetupNewRaceMode(IPlayer* player, int) {
    DALRaceSource* race = DALHud::Race();
    // Without race parameters the variant of the last race stays, while the player is still taken
    // over.
    if (race != nullptr && race->HasRaceParameters()) mRaceVariant = DALHud::RaceVariant();
    mPlayer = player;
}

void DriftRaceScores::Execute() {
    DALHudCar car;
    int index = -1;
    DALRacerView r;
    if (!CarOf(mPlayer, car) || !DALHud::PlayerRacer(mPlayer, index, r) || !car.mVehicle) return;
    mMultiplier = r.mDriftMultiplier;
    mDriftScore = r.mDriftScore;
    mSpareInt = 0;
    mSpareFloat = 0.0f;
    mSlipAngle = car.mSlipAngle;
}

// Input toggle -------------------------------------------------------------

void TogglePlayerCarInput::Execute() {
    const IPlayer* first = IPlayer::First(PLAYER_LOCAL);
    DALHudCar car;
    if (!CarOf(first, car) || !car.mInputPlayer) return;
    DALHudSource* hud = DALHud::GetSource();
    // Zeroed before the block: a blocked car must not keep the last pedal it had.
    if (mBlock && car.mInput) hud->ZeroGasAndBrake(first);
    hud->BlockInput(first, mBlock);
}

// Flasher scripts -------------------------------------------------------------

void TweakableFlashers::SetupScripts() {
    // A script's position here is the index GetScript takes, so inserting a name shifts all that
    // follow. The list must hold exactly kScripts names: a shorter one would leave null pointers
    // to be hashed.
    static constexpr const char* kNames[kScripts] = {
        "DAMAGE_HEAVY", "DAMAGE_LIGHT", "DAMAGE_TOTALLED", "ZOOMINWHITE", "ZOOMINYELLOW", "GO",
        "REDGREEN",     "GREENRED",     "NEWSCRIPT1",      "NEWSCRIPT2",  "NEWSCRIPT3",   "NEWSCRIPT4",
        "NEWSCRIPT5",   "NEWSCRIPT6",   "NEWSCRIPT7",      "NEWSCRIPT8",  "NEWSCRIPT9",   "NEWSCRIPT10"};
    for (int i = 0; i < kScripts; ++i) mScripts[i] = bStringHash(kNames[i]);
}

} // namespace DALRacerCommands
