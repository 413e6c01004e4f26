// The race-information panel, the split and lap flashers and the value
// printing, over the race source, the HUD source and the data ids.
#include "data/dal_hud_race_info.h"

#include "data/dal_hud_source.h"
#include "data/dal_post_race.h"
#include "data/dal_race_source.h"
#include "data/dal_text_calls.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace DALRacerCommands {

namespace {

// Prints the player's race values into fixed text slots, picks the header ids that go with them,
// and decides when a split, lap or checkpoint distance is announced. The three commands share one
// pattern: Setup stores the player and the race variant, and Execute then uses that variant to
// choose its work or return early. Setup has to come first, because it also seeds the marks and
// lap counts that later runs compare with. Panel values go through PrintStat, where a float time
// is in seconds and an integer time in ticks.
constexpr int kDalDragStaging = 2035, kDalLapsSeen = 1055, kDalEventBest = 1097, kDalPoints = 1073;
constexpr int kDalEventLaps = 3006, kDalEventHeat = 3012, kDalPractice = 3050, kDalSpeedoUnits = 5052;
constexpr int kMetric = 1;
// The two speed factors are used as a pair: 100 km/h becomes 27.78 m/s and then about 62.1 mph.
constexpr float kKphToMps = 0.2777778f, kMpsToMph = 2.237f, kKmToMiles = 0.621504f, kMetresToFeet = 3.2808f;
// The first two are reciprocals, one for each direction of the conversion, so they have to change
// together.
constexpr float kTicksPerSecond = 4000.0f, kSecondsPerTick = 0.00025f, kSectorRefresh = 2.0f;
// Starting value for a minimum search; a best lap has to be below it to be found.
constexpr float kNoBestLap = 10000000.0f;
constexpr const char* kStagingTimer = "staging";
constexpr int kTimeText = 32; // what the timer's printing needs
constexpr int kFlasherPriority = 3;

// Timer texts are copied, so a short field still gets a whole printing.
void CopyTime(char* text, int length, int ticks, int flags) {
    char time[kTimeText];
    DALText::PrintTime(time, ticks, flags);
    // Cuts the text to length - 1 characters and ends it with a null. Both PrintStat overloads
    // reject a length of 0 or less before the cast to size_t.
    std::snprintf(text, size_t(length), "%s", time);
}


bool IsDragOrDrift(int variant) { return variant >= 6 && variant <= 10; }

} // namespace

// Printing -------------------------------------------------------------------

void IStatPrintable::PrintStat(char* text, int length, float value, ePrintType type) {
    if (text == nullptr || length <= 0) return;
    switch (type) {
    case kPrintNone: text[0] = '\0'; return;
    case kPrintTime: CopyTime(text, length, DALHud::Ticks(value), value >= kHoursFrom ? kHoursFormat : 0); return;
    case kPrintWhole: DALText::Format(text, length, "{0:f.0}", {DALFormatArg::Decimal(value)}); return;
    case kPrintTenths: DALText::Format(text, length, "{0:f.1}", {DALFormatArg::Decimal(value)}); return;
    case kPrintNumber:
        // The fraction is dropped, not rounded: 99.9 prints as 99.
        DALText::Format(text, length, DALPostRace::Text(kNumberPattern), {DALFormatArg::Int(int(value))});
        return;
    case kPrintOf: DALText::Format(text, length, DALPostRace::Text(kOfPattern), {DALFormatArg::Int(int(value))}); return;
    }
}

// Mend: the hours format was chosen by comparing the timer value in ticks
// with 3,600, so every integer time past 0.9 s printed with hours.
void IStatPrintable::PrintStat(char* text, int length, int value, ePrintType type) {
    if (text == nullptr || length <= 0) return;
    switch (type) {
    case kPrintNone: text[0] = '\0'; return;
    case kPrintTime:
        // The hour limit is kept in seconds and scaled to ticks here, as the integer value is
        // already in ticks. One hour is 3,600 * 4,000 = 14,400,000 ticks.
        CopyTime(text, length, value, value >= int(kHoursFrom * kTicksPerSecond) ? kHoursFormat : 0);
        return;
    case kPrintWhole:
    // An integer has no fraction to show, so the tenths type prints the same as the whole type.
    case kPrintTenths: DALText::Format(text, length, "{0:d}", {DALFormatArg::Int(value)}); return;
    case kPrintNumber: DALText::Format(text, length, DALPostRace::Text(kNumberPattern), {DALFormatArg::Int(value)}); return;
    case kPrintOf: DALText::Format(text, length, DALPostRace::Text(kOfPattern), {DALFormatArg::Int(value)}); return;
    }
}

float GetLocalizedRiredFromKPH(float kph) {
    // Reads the unit setting at each call instead of a panel's stored mSpeedoUnits, so it works
    // without a command object.
    return DALHud::ReadInt(kDalSpeedoUnits, 0) == kMetric ? kph : kph * kKphToMps * kMpsToMph;
}

// Race information -----------------------------------------------------------

void RaceInformationCmd::DistanceFromRecord(float metres) {
    mDistanceToCheck = metres / 1000.0f;
    // Leaves kilometres for metric and miles otherwise: 1,207 m is 1.207 km or about 0.75 miles.
    // The unit has to be read before this runs.
    if (mSpeedoUnits != kMetric) mDistanceToCheck *= kKmToMiles;
}

void RaceInformationCmd::Setup(IPlayer* player, int) {
    mPlayer = player;
    // Clears the slots before the racer lookup can fail, so a panel without a racer starts blank.
    for (char* t : mTexts) PrintStat(t, kTextSize, 0.0f, kPrintNone);
    mPractice = DALHud::ReadInt(kDalPractice, 0);
    mRaceVariant = DALHud::RaceVariant();
    int index = -1;
    DALRacerView own;
    if (!DALHud::PlayerRacer(player, index, own)) return;
    mSpeedoUnits = DALHud::ReadInt(kDalSpeedoUnits, mSpeedoUnits);
    DALRaceSource* race = DALHud::Race();
    mBestLapSet = false;
    DALRacerView other;
    for (int i = 0; i < race->RacerCount(); ++i)
        if (race->GetRacer(i, other) && other.mBestLapTime > 0.0f) mBestLapSet = true;
    // Execute and the header getters use this flag without reading the setting again.
    mDragStaging = DALHud::ReadInt(kDalDragStaging, 0, DALHud::SettingsIndex(player)) != 0;
    DistanceFromRecord(own.mDistToNextCheck);
}

void RaceInformationCmd::Execute() {
    int index = -1;
    DALRacerView r;
    if (!DALHud::PlayerRacer(mPlayer, index, r)) return;
    DALRaceSource* race = DALHud::Race();
    if (!race->HasRaceParameters()) return;
    const int settings = DALHud::SettingsIndex(mPlayer);
    int lap = r.mLapsCompleted + 1;
    // The current lap is one more than those completed, held at the race's total: after 3 of 3
    // laps it shows 3, not 4.
    if (lap > race->NumLaps()) lap = race->NumLaps();
    auto stagingTime = [](char* text) {
        float left = 0.0f;
        DALHudSource* hud = DALHud::GetSource();
        // If the timer can't be read, nothing is printed and the slot keeps its previous text.
        if (hud != nullptr && hud->TimerTimeRemaining(kStagingTimer, left)) PrintStat(text, kTextSize, left, kPrintTime);
    };
    // A multiplier, not a distance: 1 leaves metres alone, otherwise 100 m becomes about 328 feet.
    const float feet = mSpeedoUnits == kMetric ? 1.0f : kMetresToFeet;
    switch (mRaceVariant) {
    case 3:
    case 5:
        PrintStat(mTexts[kLap], kTextSize, lap, kPrintWhole);
        // Practice leaves out the lap total, so this slot stays as Setup cleared it.
        if (mPractice == 0) PrintStat(mTexts[kProgress], kTextSize, race->NumLaps(), kPrintOf);
        PrintStat(mTexts[kPrimaryScore], kTextSize, r.mLapTimer, kPrintTime);
        if (mRaceVariant == 5) {
            float best = kNoBestLap;
            bool found = false;
            DALRacerView other;
            for (int i = 0; i < race->RacerCount(); ++i)
                if (race->GetRacer(i, other) && other.mBestLapTime > 0.0f && other.mBestLapTime < best) {
                    best = other.mBestLapTime;
                    found = true;
                }
            if (found) mBestLapSet = true;
            // The search's large starting value is never printed; without a best lap the slot
            // shows a time of 0.
            PrintStat(mTexts[kSecondaryScore], kTextSize, found ? best : 0.0f, kPrintTime);
        }
        return;
    case 1:
        PrintStat(mTexts[kProgress], kTextSize, r.mHudPercent, kPrintNumber);
        PrintStat(mTexts[kPrimaryScore], kTextSize, r.mRaceTimer, kPrintTime);
        return;
    case 2: {
        PrintStat(mTexts[kProgress], kTextSize, r.mHudPercent, kPrintNumber);
        PrintStat(mTexts[kCheckpointsPassed], kTextSize, r.mCheckpointCount, kPrintWhole);
        DALHudSource* hud = DALHud::GetSource();
        PrintStat(mTexts[kCheckpointTotal], kTextSize, hud != nullptr ? hud->NumCheckpoints() : 0, kPrintOf);
        PrintStat(mTexts[kSecondaryScore], kTextSize, GetLocalizedRiredFromKPH(r.mTotalCheckpointSpeed), kPrintTenths);
        // The distance has to be refreshed before the flash check, which reads the converted value
        // and not the racer's metres.
        DistanceFromRecord(r.mDistToNextCheck);
        ShouldFlashDistanceToCheck();
        return;
    }
    case 4: {
        DALHudSource* hud = DALHud::GetSource();
        const unsigned now = hud != nullptr ? hud->WorldTimer() : 0u;
        // Lap, total and points are reprinted only after more than 2 seconds, or 8,000 ticks,
        // while the points at stake below are printed on each run. The unsigned subtraction gives
        // the right gap even when the timer wraps past its maximum.
        if (float(now - mLastRefresh) * kSecondsPerTick > kSectorRefresh) {
            mLastRefresh = now;
            PrintStat(mTexts[kLap], kTextSize, lap, kPrintWhole);
            PrintStat(mTexts[kProgress], kTextSize, race->NumLaps(), kPrintOf);
            PrintStat(mTexts[kSecondaryScore], kTextSize, r.mPoints, kPrintWhole);
        }
        PrintStat(mTexts[kPrimaryScore], kTextSize, r.mSectorPointsAtStake, kPrintWhole);
        return;
    }
    case 7: {
        const float best = DALHud::ReadFloat(kDalEventBest, 0.0f, settings) * feet;
        PrintStat(mTexts[kProgress], kTextSize, r.mHudPercent, kPrintNumber);
        PrintStat(mTexts[kSecondaryScore], kTextSize, best, kPrintWhole);
        // During staging the primary slot shows the countdown in place of the wheelie distance.
        if (mDragStaging)
            stagingTime(mTexts[kPrimaryScore]);
        else
            PrintStat(mTexts[kPrimaryScore], kTextSize, r.mWheelieDistance * feet, kPrintWhole);
        return;
    }
    case 6: {
        const float best = DALHud::ReadFloat(kDalEventBest, 0.0f, settings);
        PrintStat(mTexts[kProgress], kTextSize, r.mHudPercent, kPrintNumber);
        PrintStat(mTexts[kSecondaryScore], kTextSize, best, kPrintTime);
        if (mDragStaging)
            stagingTime(mTexts[kPrimaryScore]);
        else
            PrintStat(mTexts[kPrimaryScore], kTextSize, r.mRaceTimer, kPrintTime);
        return;
    }
    case 8:
    case 9:
    case 10: {
        const int points = DALHud::ReadInt(kDalPoints, 0, settings);
        const float best = DALHud::ReadFloat(kDalEventBest, 0.0f, settings);
        PrintStat(mTexts[kProgress], kTextSize, r.mHudPercent, kPrintNumber);
        PrintStat(mTexts[kPrimaryScore], kTextSize, points, kPrintWhole);
        PrintStat(mTexts[kSecondaryScore], kTextSize, best, kPrintWhole);
        return;
    }
    default: return;
    }
}

void RaceInformationCmd::ShouldFlashDistanceToCheck() {
    static const float sTolerance = kDistanceTolerance;
    const float d = mDistanceToCheck;
    const bool metric = mSpeedoUnits == kMetric;
    // Marks are matched within a tolerance because the distance is sampled once per run and may
    // step over the exact value.
    auto near = [d](float mark) { return std::fabs(d - mark) <= sTolerance; };
    auto metres = [this](float m) { DALText::Format(mMessage, kMessageSize, DALPostRace::Text(kMetresPattern), {DALFormatArg::Decimal(m)}); };
    auto miles = [this](int num, int den) {
        char fraction[12];
        DALText::Format(fraction, sizeof fraction, DALPostRace::Text(kFractionPattern),
                        {DALFormatArg::Int(num), DALFormatArg::Int(den)});
        DALText::Format(mMessage, kMessageSize, DALPostRace::Text(kMilesPattern), {DALFormatArg::Text(fraction)});
    };
    // The marks depend on the unit: 1, 0.5 and 0.25 for kilometres, 0.75, 0.5 and 0.25 for miles.
    // A distance near 1 mile or 0.75 km matches no branch and reaches the reset.
    if (near(1.0f) && metric)
        metres(1000.0f);
    else if (near(0.75f) && !metric)
        miles(3, 4);
    else if (near(0.5f))
        metric ? metres(500.0f) : miles(1, 2);
    else if (near(0.25f))
        metric ? metres(250.0f) : miles(1, 4);
    else {
        // Away from the marks the latch opens again, so the next one can flash.
        mDistanceFlashed = false;
        return;
    }
    // The distance can stay near a mark for several runs; the latch lets the message flash once
    // and not on each of them.
    if (!mDistanceFlashed) {
        // Static storage keeps the text alive after this method returns. All panels share the
        // buffer, so a later flash overwrites it.
        static char sFlasher[kFlasherSize];
        DALText::Format(sFlasher, kFlasherSize, "\n{0:s}", {DALFormatArg::Text(mMessage)});
        if (DALHudSource* hud = DALHud::GetSource()) hud->ShowFlasher(sFlasher, kZoomInWhite, kFlasherPriority, mPlayer, false);
    }
    mDistanceFlashed = true;
}

uint32_t RaceInformationCmd::GetPrimaryProgressHeader() const {
    if (mDragStaging) return kNoText;
    // The groups follow what Execute prints in the progress slot: a percentage for 1, 2 and 6 to
    // 10, a lap total for 3 to 5. A variant moved in one place has to move in the other.
    switch (mRaceVariant) {
    case 1: case 2: case 6: case 7: case 8: case 9: case 10: return 0x59BB1918;
    case 3: case 4: case 5: return 0x8569A51C;
    default: return kNoText;
    }
}

uint32_t RaceInformationCmd::GetSecondaryProressHeader() const {
    return !mDragStaging && mRaceVariant == 2 ? 0x392A2DA7 : kNoText;
}

uint32_t RaceInformationCmd::GetPrimaryScoreHeader() const {
    // Tested before the variant because the staging countdown takes over the primary slot.
    if (mDragStaging) return kStagingHeader;
    switch (mRaceVariant) {
    case 1: return 0xEE933D71;
    case 3: case 5: return 0x7A6F9F0A;
    case 4: return 0xD21CE4A7;
    case 6: return 0x1B06C2CB;
    case 7: return 0xDABFCFED;
    case 8: case 9: case 10: return 0x86E726FB;
    // Variant 2 ends here, matching Execute, which prints no primary score for it.
    default: return kNoText;
    }
}

uint32_t RaceInformationCmd::GetSecondaryScoreHeader() const {
    if (mDragStaging) return kNoText;
    switch (mRaceVariant) {
    case 2: return 0xC0EC87F3;
    case 4: return 0xD76E4E1F;
    case 5: return 0xFE28F8A7;
    case 6: return 0xA5D46B2B;
    case 7: return 0xDF94EBCF;
    case 8: case 9: case 10: return 0xDA5DE198;
    // Variants 1 and 3 have no secondary value in Execute, so they get no header, and
    // UsesSecondaryScore then answers false for them.
    default: return kNoText;
    }
}

uint32_t RaceInformationCmd::GetTertiaryScoreHeader() const { return kNoText; }

bool RaceInformationCmd::UsesSecondaryScore() const {
    // Variants 6 to 10 need a non-zero event heat setting before their secondary score is shown;
    // the others depend on the header alone.
    if (IsDragOrDrift(mRaceVariant) && DALHud::ReadInt(kDalEventHeat, 0) == 0) return false;
    return GetSecondaryScoreHeader() != kNoText;
}

// Splits -------------------------------------------------------------------

void SplitTimeCmd::Setup(IPlayer* player, int) {
    mPlayer = player;
    mRaceVariant = DALHud::RaceVariant();
    float p = 0.0f;
    int index = -1;
    DALRacerView own;
    if (DALHud::PlayerRacer(player, index, own)) {
        mRacerIndex = index;
        p = own.mLapPercent;
    }
    mPractice = DALHud::ReadInt(kDalPractice, 0);
    mLapsSeen = DALHud::ReadInt(kDalLapsSeen, mLapsSeen, DALHud::SettingsIndex(player));
    if (mRaceVariant == 3) {
        // Picks the mark ahead of the lap percentage in steps of 20: 45 gives 60.
        mNextSplit = p > 80.0f ? 20.0f : p > 60.0f ? 80.0f : p > 40.0f ? 60.0f : p > 20.0f ? 40.0f : 20.0f;
    } else if (mRaceVariant == 1) {
        // The same in steps of 10: 45 is floored to 4 tens, and one more gives 50.
        mNextSplit = p > 90.0f ? 10.0f : (std::floor(p / 10.0f) + 1.0f) * 10.0f;
    }
}

void SplitTimeCmd::Execute() {
    if ((mRaceVariant != 1 && mRaceVariant != 3) || mPractice != 0 || mPlayer == nullptr) return;
    DALRaceSource* race = DALHud::Race();
    DALRacerView own;
    if (race == nullptr || mRacerIndex < 0 || !race->GetRacer(mRacerIndex, own)) return;
    const float step = mRaceVariant == 3 ? 20.0f : 10.0f;
    // Kept in a variable because the mark moves on below, while the result is still needed to
    // decide whether to compare cars.
    const bool crossed = mNextSplit < own.mLapPercent;
    if (crossed) mNextSplit += step;
    if (mLapsSeen < own.mLapsCompleted) {
        // Has to follow the step above, so that a new lap starts at the first mark and not one
        // step past it.
        mNextSplit = step;
        // Moves up by one lap per run, so a count that is two behind catches up over two runs.
        ++mLapsSeen;
    }
    if (!crossed || !race->HasRaceParameters()) return;
    // Zero means no car found on that side, both in the search below and in the final test.
    mCarAhead = mCarBehind = 0.0f;
    DALHudSource* hud = DALHud::GetSource();
    const unsigned ownClass = unsigned(race->RacerClassGroup(mRacerIndex));
    DALRacerView other;
    for (int i = 0; i < race->RacerCount(); ++i) {
        if (i == mRacerIndex || !race->GetRacer(i, other) || unsigned(race->RacerClassGroup(i)) != ownClass) continue;
        // A racer is left out only when all the bits of one mask are set. A reason of 0x0A has
        // part of both masks and is still compared.
        if ((other.mFinishReason & 0x2A) == 0x2A || (other.mFinishReason & 0x20A) == 0x20A) continue;
        float t = 0.0f;
        if (hud == nullptr || !hud->EstimateTimeAhead(i, mRacerIndex, t)) continue;
        if (t > 0.0f) {
            // Keeps the smallest positive time, the nearest car on that side: 3.0 and then 1.5
            // leaves 1.5.
            if (mCarAhead == 0.0f || mCarAhead >= t) mCarAhead = t;
        } else if (mCarBehind == 0.0f || mCarBehind <= t) {
            mCarBehind = t;
        }
    }
    if (mCarAhead != 0.0f || mCarBehind != 0.0f) mSplitHash = kSplitMessage;
}

// Laps -------------------------------------------------------------------

void LapTimeCmd::Setup(IPlayer* player, int) {
    mPlayer = player;
    mRaceVariant = DALHud::RaceVariant();
    // Starts from the stored count, so laps already seen are not announced again.
    mLapsSeen = DALHud::ReadInt(kDalLapsSeen, mLapsSeen, DALHud::SettingsIndex(player));
    int index = -1;
    DALRacerView own;
    if (DALHud::PlayerRacer(player, index, own)) mRacerIndex = index;
    mPractice = DALHud::ReadInt(kDalPractice, 0);
    mLapCount = DALHud::ReadInt(kDalEventLaps, mLapCount);
}

void LapTimeCmd::Execute() {
    if ((mRaceVariant != 3 && mRaceVariant != 5) || mPlayer == nullptr) return;
    DALRaceSource* race = DALHud::Race();
    DALRacerView r;
    if (race == nullptr || mRacerIndex < 0 || !race->GetRacer(mRacerIndex, r)) return;
    if (r.mLapsCompleted <= mLapsSeen) return;
    // Completing the event's last lap outside practice chooses no header; practice has no such
    // end.
    const bool over = r.mLapsCompleted == mLapCount && mPractice == 0;
    if (!over) {
        mLastLapTime = r.mLastLapTime;
        if (r.mLapsCompleted <= 1)
            mHeaderHash = kFirstLapHeader;
        else if (!(mLastLapTime > r.mBestLapTime))
            mHeaderHash = kBestLapHeader;
        else
            mHeaderHash = kLapHeader;
        ++mHeadersChosen;
    }
    // Updated even when no header was chosen, so the lap is handled once. A jump from 1 to 3
    // completed laps gives one announcement.
    mLapsSeen = r.mLapsCompleted;
}

// Builds the text from the header and time Execute stored, so it is meant to follow a chosen
// header. The returned pointer is to the command's own buffer, which the next call rewrites.
const char* LapTimeCmd::GetMessageStr() {
    char time[kTimeText];
    DALText::PrintTime(time, DALHud::Ticks(mLastLapTime), 4);
    mFlasherScript = kZoomInWhite;
    if (IsFinalLap())
        std::snprintf(mMessage, sizeof mMessage, "\n%s\n%s %s", DALPostRace::Text(kFinalLapText),
                      DALPostRace::Text(mHeaderHash), time);
    else
        std::snprintf(mMessage, sizeof mMessage, "\n%s\n%s", DALPostRace::Text(mHeaderHash), time);
    return mMessage;
}

} // namespace DALRacerCommands
