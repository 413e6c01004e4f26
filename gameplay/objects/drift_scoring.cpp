// Drift detection, chain scoring, bonuses and the score report.
#include "gameplay/objects/drift_scoring.h"

#include "gameplay/race/race_tuning.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "platform/os_report.h"

#include <cmath>
#include <limits>

namespace {

constexpr u32 kFlasherOffTrack = 0xA54C1386u;
constexpr u32 kFlasherRaceCompletion = 0x099D7049u;
constexpr u32 kFlasherNitrous = 0xB813E30Bu;
constexpr u32 kFlasherLongDrift = 0xF7421274u;
constexpr u32 kFlasherEntrySpeed = 0xAB835807u;
constexpr u32 kFeedbackStrings[4] = {0x03DDCB81u, 0x28966162u, 0xC585FE5Bu, 0xEEDAE2B9u};
constexpr float kMaxSlipForPoints = 0.11111119f; // 40 degrees of a turn
constexpr float kLongDriftTime = 15.0f;
constexpr float kNitrousWindow = 2.0f;
constexpr float kMphPerMetrePerSecond = 2.237f;
constexpr float kEntrySpeedMph = 75.0f;

using GRaceTuning::Ramp;

// A long chain at full slip would pass 2^32 fifths: it holds there.
u32 SaturatingAdd(u32 a, u32 b) {
    // Comparing a with max - b tests for overflow without adding first, since a + b would already
    // have wrapped. With b = 10, an a of max - 9 or more gives max.
    return a > std::numeric_limits<u32>::max() - b ? std::numeric_limits<u32>::max() : a + b;
}

u32 ToUnsigned(float x) {
    // Written as a negated test so that NaN returns 0 along with zero and negatives.
    if (!(x > 0.0f)) return 0;
    // 4294967040 is 2^32 - 256, the largest float below 2^32. The cap has to come before the cast,
    // because converting a float beyond the u32 range is undefined.
    if (x >= 4294967040.0f) return std::numeric_limits<u32>::max();
    return static_cast<u32>(x);
}

float Distance(const UMath::Vector3& a, const UMath::Vector3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

const DriftSectionReport* DriftLapReport::GetDriftSectionReport(int section) const {
    const auto it = mSections.find(section);
    return it == mSections.end() ? nullptr : &it->second;
}

const DriftLapReport* DriftScoreReport::GetDriftLapReport(int lap) const {
    const auto it = mLaps.find(lap);
    return it == mLaps.end() ? nullptr : &it->second;
}

// Rebuilds the derived figures from the filed chains, so it can be run again at no risk of
// counting a chain twice. The wrong-way and broken counts and the bonus points are kept, as
// FinalizeLastDrift and UpdateScore count those up themselves.
void DriftScoreReport::Update() {
    mTotalScore = 0;
    mNumChains = 0;
    mLongestTime = mLongestDistance = mBestScore = nullptr;
    // Starting below zero lets a chain with zero time or distance still become the longest, so the
    // pointers are set once a chain is filed.
    float longestTime = -1.0f, longestDistance = -1.0f, sumTime = 0.0f, sumDistance = 0.0f;
    u32 bestScore = 0;
    for (auto& [lapIndex, lap] : mLaps) {
        lap.mScore = 0;
        for (auto& [sectionIndex, section] : lap.mSections) {
            section.mScore = 0;
            for (const DriftChainInfo& chain : section.mChains) {
                section.mScore = SaturatingAdd(section.mScore, chain.mAwardedScore);
                mTotalScore = SaturatingAdd(mTotalScore, chain.mAwardedScore);
                ++mNumChains;
                // A later chain wins ties.
                if (chain.mTotalTime >= longestTime) {
                    longestTime = chain.mTotalTime;
                    mLongestTime = &chain;
                }
                if (chain.mDistance >= longestDistance) {
                    longestDistance = chain.mDistance;
                    mLongestDistance = &chain;
                }
                if (chain.mAwardedScore >= bestScore) {
                    bestScore = chain.mAwardedScore;
                    mBestScore = &chain;
                }
                sumTime += chain.mTotalTime;
                sumDistance += chain.mDistance;
            }
            // The map runs in ascending lap and section order, so this is the running total up to
            // and including this section, without the race bonus points.
            section.mTotalAtEnd = mTotalScore;
            lap.mScore = SaturatingAdd(lap.mScore, section.mScore);
        }
        lap.mTotalAtEnd = mTotalScore;
    }
    if (mNumChains > 0) {
        mAverageScore = mTotalScore / mNumChains;
        mAverageDistance = sumDistance / float(mNumChains);
        mAverageTime = sumTime / float(mNumChains);
    } else {
        mAverageScore = 0;
        mAverageDistance = 0.0f;
        mAverageTime = 0.0f;
    }
    // Added last so that the bonus points stay out of the averages and the lap and section totals
    // above.
    mTotalScore = SaturatingAdd(mTotalScore, mBonusPoints);
}

void DriftScoring::Reset() {
    mChainBreak = mDriftActive = mFinalized = mInSection = mWasDrifting = 0;
    mOffTrackWarningShown = mRaceCompletionBonus = mNitrousBonus = mNitrousWasEngaged = 0;
    mNitrousWindowOpen = mEntrySpeedBonus = 0;
    mSectionIndex = 0;
    // Entering section 0 raises the lap index, so the first lap becomes 0.
    mLapIndex = -1;
    mDirection = 0;
    mTimeInDirection = mCountdownA = mCountdownB = mTimeNotDrifting = 0.0f;
    mSectionMultiplier = 0.0f;
    mNitrousWindowTime = 0.0f;
    mLastPosition = {0.0f, 0.0f, 0.0f};
    // This flag is static: constructing or resetting a scorer turns it back on for all of them, so
    // UseSectionsInDrift(false) has to be called afterwards.
    mUseSectionsInDrift = true;
    mChains.clear();
    // mChains must hold at least one chain, the open one at the back. The other methods call
    // mChains.back() without a check.
    mChains.emplace_back();
    mReport.Reset();
}

void DriftScoring::DriftSectionEntered(int section, float multiplier) {
    mInSection = 1;
    mSectionIndex = section;
    mSectionMultiplier = multiplier;
    if (mSectionIndex == 0) ++mLapIndex;
}

void DriftScoring::DriftSectionExited(int) { mInSection = 0; }

// Turns points on the 3000-point display scale into real points. With a first section maximum of
// 60000, 1500 scaled gives 30000. The bonuses are set on that scale, so their real worth follows
// the maximum.
u32 DriftScoring::GetUnscaledPoints(float scaled) {
    return ToUnsigned(float(mSectionMaxScores[0]) * (scaled / kMaxScoreScaled));
}

float DriftScoring::GetScaledPoints(float points) {
    const s32 m = mSectionMaxScores[0];
    // A maximum that is still zero would divide by zero, so the scaled score is 0 until one is
    // set. With 60000, 15000 points give 750.
    return m == 0 ? 0.0f : kMaxScoreScaled * points / float(m);
}

float DriftScoring::GetCurrentTotalScoreScaled() const {
    return std::ceil(GetTotalScoreScaled() + GetCurrentDriftScoreScaled());
}

u32 DriftScoring::GetCurrentDriftScore() const {
    if (mChains.empty() || mChains.back().mAccumulators.empty()) return 0;
    // Whole points of the open segment only. Segments closed by an earlier swing are already in
    // the chain's mPoints, and no multiplier is applied here.
    return mChains.back().mAccumulators.back() / 5;
}

float DriftScoring::ComputeAwardedMultiplier(const DriftChainInfo& chain) const {
    // The multiplier starts from the number of segments, so a swing to the other side raises it by
    // one: two swings make three segments and a factor of 3.
    float m = float(chain.mAccumulators.size());
    if (chain.mBegunInSection) m += mSectionMultiplier;
    // FinalizeLastDrift sets an end state before it asks for the multiplier, so this extra one
    // applies to a chain still running and not to an awarded score.
    if (chain.mEndState == DriftChainInfo::kRunning) m += 1.0f;
    return m;
}

int DriftScoring::GetCurrentMultiplier() const {
    if (!mDriftActive) return 1;
    const DriftChainInfo& c = mChains.back();
    float m = float(c.mAccumulators.size());
    if (c.mBegunInSection) m += mSectionMultiplier;
    return int(m);
}

int DriftScoring::GetLastCompletedDriftChainAwardedMultiplier() const {
    // The back of mChains is the open chain, so the last completed one is next to it. This is its
    // segment count, without a section multiplier.
    return mChains.size() < 2 ? 0 : int(mChains[mChains.size() - 2].mAccumulators.size());
}

int DriftScoring::GetNumberOfDriftSections() const {
    return mReport.mLaps.empty() ? 0 : int(mReport.mLaps.begin()->second.mSections.size());
}

void DriftScoring::AddToAccumulator(u32 fifths) {
    u32& acc = mChains.back().mAccumulators.back();
    acc = SaturatingAdd(acc, fifths);
}

void DriftScoring::Flash(u32 key, int amount, int priority) const {
    if (gDriftScoringCalls.mFlash) gDriftScoringCalls.mFlash(key, amount, priority);
}

void DriftScoring::Finalize() {
    // A second call must not file another chain. Once the flag is set, UpdateScore returns at once
    // too.
    if (mFinalized) return;
    FinalizeLastDrift();
    mFinalized = 1;
    if (sTrace)
        OSReport("drift score: %u chain(s), %u bonus point(s), total %u point(s), shown %.0f of a section maximum of %d\n",
                 unsigned(mReport.mNumChains), unsigned(mReport.mBonusPoints), unsigned(mReport.mTotalScore),
                 double(std::ceil(GetTotalScoreScaled())), int(mSectionMaxScores[0]));
}

void DriftScoring::FinalizeLastDrift() {
    DriftChainInfo& c = mChains.back();
    // Keeps a fault that UpdateScore has recorded. A chain that timed out, or that Finalize
    // closes, is still running here and becomes ended.
    if (c.mEndState != DriftChainInfo::kBroken && c.mEndState != DriftChainInfo::kWrongWay &&
        c.mEndState != DriftChainInfo::kOffTrack)
        c.mEndState = DriftChainInfo::kEnded;
    // Earlier segments were banked at their swings, so only the last one is still to be added.
    // Dividing by 5 and multiplying back drops part points: 23 fifths bank as 20.
    c.mPoints = SaturatingAdd(c.mPoints, 5 * (c.mAccumulators.back() / 5));
    // A chain without a whole point is not filed and does not count as wrong-way or broken, but it
    // is still replaced by a new one below.
    if (c.mPoints != 0) {
        if (c.mEndState == DriftChainInfo::kWrongWay) ++mReport.mWrongWayChains;
        if (c.mEndState == DriftChainInfo::kBroken) ++mReport.mBrokenChains;
        // With 5000 fifths banked over three segments and no section multiplier, this awards 1000
        // x 3 = 3000 points.
        c.mAwardedScore = ToUnsigned(ComputeAwardedMultiplier(c) * float(c.mPoints / 5));
        mReport.mTotalScore = SaturatingAdd(mReport.mTotalScore, c.mAwardedScore);
        mReport.mLaps[c.mLapIndex].mSections[c.mSectionIndex].mChains.push_back(c);
        // Must follow the push_back: a growing vector can move its chains and leave the report's
        // best and longest pointers dangling until Update sets them again.
        mReport.Update();
        if (sTrace) {
            static const char* const kEnds[] = {"running", "broken", "wrong way", "ended", "off track"};
            OSReport("drift chain: lap %d, section %d: %.2f s, %.1f m, %u segment(s), %u point(s) x %.1f = %u (%s); "
                     "total %u, shown %.0f\n",
                     int(c.mLapIndex), int(c.mSectionIndex), double(c.mTotalTime), double(c.mDistance),
                     unsigned(c.mAccumulators.size()), unsigned(c.mPoints / 5), double(ComputeAwardedMultiplier(c)),
                     unsigned(c.mAwardedScore), c.mEndState < 5 ? kEnds[c.mEndState] : "?",
                     unsigned(mReport.mTotalScore), double(std::ceil(GetTotalScoreScaled())));
        }
    }
    // Opens the next chain, to keep one at the back. This may reallocate mChains, so c is not
    // valid after it.
    mChains.emplace_back();
}

void DriftScoring::UpdateScore(float dt, const DriftCarSample& car, bool facingWrongWay) {
    if (mFinalized) return;
    mCountdownA -= dt;
    mCountdownB -= dt;

    bool wrongWay = false;
    // After a wrong-way hit the test rests for a second, and the same countdown holds drifting
    // false below, so no new drift can start in that time.
    if (mCountdownB <= 0.0f && car.mRoadDirectionValid) {
        float d = car.mRoadDirection.x * car.mForward.x + car.mRoadDirection.y * car.mForward.y +
                  car.mRoadDirection.z * car.mForward.z;
        if (facingWrongWay) d = -d;
        // For unit vectors, -0.7 means the car points about 134 degrees or more away from the
        // road's direction.
        if (d < -0.7f) {
            wrongWay = true;
            mCountdownB = 1.0f;
        }
    }
    // With four wheels, one on the band and two allowed off, 3 > 2 counts as off track.
    const bool offTrack = car.mHasChassis && car.mWheels - car.mWheelsOnBand > car.mWheelsAllowedOffTrack;
    const bool behind = car.mBehindProgress;

    const float slip = std::fabs(car.mSlip);
    int direction = 0;
    // 1 and 2 stand for the two signs of slip; 0 means too little slip or speed to be sliding.
    if (slip > kMinSlip && car.mSpeed > kMinSpeed) direction = car.mSlip > 0.0f ? 1 : 2;
    const bool drifting = direction != 0 && mCountdownA <= 0.0f && mCountdownB <= 0.0f;
    // Every update as the scorer sees the car: what a search for a driven
    // line reads its slides and its keeping to the road from.
    if (sTrace)
        OSReport("drift update: slip %.2f deg, speed %.2f m/s, in section %d, off track %d, wheels on the band %d of %d, "
                 "race %.1f %%, drifting %d\n",
                 double(car.mSlip * 360.0f), double(car.mSpeed), mInSection ? 1 : 0, offTrack ? 1 : 0, car.mWheelsOnBand,
                 car.mWheels, double(car.mAIPctComplete), drifting ? 1 : 0);

    bool ending = false;
    if (mDriftActive) {
        DriftChainInfo& c = mChains.back();
        // A short straightening does not end the chain. The time adds up until it reaches
        // kDriftTimeout, and one drifting update clears it.
        mTimeNotDrifting = drifting ? 0.0f : mTimeNotDrifting + dt;
        if (offTrack || wrongWay || behind || mChainBreak || (!drifting && mTimeNotDrifting >= kDriftTimeout))
            ending = true;
        if (direction != 0 && direction != mDirection) {
            if (c.mAccumulators.back() == 0) {
                // Nothing banked yet: the swing does not count.
            } else if (!mInSection && mUseSectionsInDrift) {
                // Outside a section a swing closes the chain instead of adding a segment to it.
                ending = true;
            } else if (mTimeInDirection > 0.0f) {
                // The swing banks the segment's points and opens the next one.
                c.mPreviousSegmentTime = c.mSegmentTime;
                // The finished segment's time was saved first, as half of it feeds the points
                // formula. A new swing is ignored until the new direction has been held for a
                // further update.
                c.mSegmentTime = 0.0f;
                mTimeInDirection = 0.0f;
                mDirection = direction;
                // Bank before the push_back, which makes back() the new, empty segment.
                c.mPoints = SaturatingAdd(c.mPoints, 5 * (c.mAccumulators.back() / 5));
                c.mAccumulators.push_back(0);
            }
        } else {
            mTimeInDirection += dt;
        }
    } else if (drifting && (mInSection || !mUseSectionsInDrift)) {
        mDriftActive = 1;
        mTimeInDirection = 0.0f;
        mTimeNotDrifting = 0.0f;
        mDirection = direction;
        DriftChainInfo& c = mChains.back();
        // The chain is filed under the section and lap where it began, even if it ends in another.
        c.mSectionIndex = mSectionIndex;
        c.mLapIndex = mLapIndex;
    }

    if (!car.mHasAI) return;

    if (!Tweak_DriftDeactivateBonuses) {
        if (offTrack && !mOffTrackWarningShown) {
            // Besides limiting the warning to one, this flag rules out the race completion bonus
            // from now on.
            mOffTrackWarningShown = 1;
            Flash(kFlasherOffTrack, 0, 2);
        }
        if (car.mAIPctComplete > 90.0f && !mOffTrackWarningShown && !mRaceCompletionBonus) {
            mRaceCompletionBonus = 1;
            // Goes to the report and not to a chain, so no multiplier applies. Update then brings
            // it into the total.
            mReport.mBonusPoints = SaturatingAdd(mReport.mBonusPoints, GetUnscaledPoints(200.0f));
            mReport.Update();
            Flash(kFlasherRaceCompletion, 200, 2);
        }
        if (!mNitrousBonus) {
            // The window opens when nitrous is switched on outside a drift. A slide has to start
            // within two seconds of that to earn the bonus.
            if (car.mNOSEngaged && !mNitrousWasEngaged && !drifting) {
                mNitrousWindowOpen = 1;
                mNitrousWindowTime = 0.0f;
            }
            if (mNitrousWindowOpen) {
                mNitrousWindowTime += dt;
                if (mNitrousWindowTime > kNitrousWindow) mNitrousWindowOpen = 0;
            }
            if (mNitrousWindowOpen && mDriftActive && drifting && !mWasDrifting && !offTrack && !behind) {
                // Accumulators hold fifths, hence the 5. Being part of the chain, this bonus is
                // multiplied when the chain is awarded.
                AddToAccumulator(5 * GetUnscaledPoints(100.0f));
                Flash(kFlasherNitrous, 100, 2);
                mNitrousWindowOpen = 0;
                mNitrousBonus = 1;
            }
        }
        mNitrousWasEngaged = car.mNOSEngaged;
    }

    if (mDriftActive && !facingWrongWay && !offTrack && !behind && drifting && !ending) {
        DriftChainInfo& c = mChains.back();
        c.mTotalTime += dt;
        c.mSegmentTime += dt;
        // The rate grows with the time the slide is held, and half the previous segment's time
        // carries over a swing: 2 s into a segment that follows one of 4 s, the factor is 2 + 2 =
        // 4.
        const float points = 10000.0f * Ramp(slip, 0.0f, kMaxSlipForPoints) * std::pow(car.mSpeed, 1.65f) * dt *
                             (c.mSegmentTime + 0.5f * c.mPreviousSegmentTime);
        // Fractions are dropped before and after the factor: 7.9 fifths at 1.5 become 7, then
        // 10.5, then 10.
        AddToAccumulator(ToUnsigned(float(ToUnsigned(points)) * car.mScoreFactor));
        if (!Tweak_DriftDeactivateBonuses) {
            // The flag is in the chain, so a later chain can earn this again. The entry-speed flag
            // below belongs to the scorer and allows one award until Reset.
            if (c.mTotalTime > kLongDriftTime && !c.mLongDriftBonus) {
                c.mLongDriftBonus = 1;
                AddToAccumulator(5 * GetUnscaledPoints(250.0f));
                Flash(kFlasherLongDrift, 250, 2);
            }
            // 75 mph is about 33.5 m/s. mWasDrifting still holds the previous update's state here,
            // so this passes only on the first update of a slide.
            if (!mWasDrifting && !mEntrySpeedBonus && car.mSpeed * kMphPerMetrePerSecond > kEntrySpeedMph) {
                mEntrySpeedBonus = 1;
                AddToAccumulator(5 * GetUnscaledPoints(250.0f));
                Flash(kFlasherEntrySpeed, 250, 2);
                // The entry-speed bonus is the drift's perfect entry: the panel's banner shows it too.
                if (gDriftScoringCalls.mPerfectEntry) gDriftScoringCalls.mPerfectEntry(car.mCar);
            }
        }
        c.mDistance += Distance(car.mPosition, mLastPosition);
    }

    if (ending) {
        DriftChainInfo& c = mChains.back();
        // Wrong way outranks a requested break, and that outranks off track. A time-out or a swing
        // outside a section sets none of these, and FinalizeLastDrift marks it as ended.
        if (wrongWay)
            c.mEndState = DriftChainInfo::kWrongWay;
        else if (mChainBreak)
            c.mEndState = DriftChainInfo::kBroken;
        else if (offTrack || behind)
            c.mEndState = DriftChainInfo::kOffTrack;
        FinalizeLastDrift();
        mDriftActive = 0;
        mTimeInDirection = 0.0f;
        mTimeNotDrifting = 0.0f;
    }

    mWasDrifting = drifting;
    // A break request lasts for one update, so one made while no drift is running does not carry
    // over to a later chain.
    mChainBreak = 0;
    // Stored outside drifts too, so the first scoring update adds one step of distance and not the
    // whole way since the last slide.
    mLastPosition = car.mPosition;
}

int DriftScoring::DriftFeedbackTriggerEntered(int, int percentage, bool feedbackAllowed) {
    float share = float(percentage) / 100.0f;
    share = share < 0.0f ? 0.0f : (share > 1.0f ? 1.0f : share);
    // With a maximum of 60000 and 50 percent, the target is 1500 scaled. A current score of 1250
    // lies between 1200 (0.8) and 1650 (1.1), so the level is 2. A target of zero gives level 1.
    const float target = GetScaledPoints(GetMaxScore() * share);
    const float current = std::ceil(GetTotalScoreScaled() + GetCurrentDriftScoreScaled());
    // Leaves before the text is flashed or the message sent; 0 is not one of the levels.
    if (!feedbackAllowed) return 0;
    int level = 4;
    if (current >= 1.1f * target)
        level = 1;
    else if (current >= 0.8f * target)
        level = 2;
    else if (current >= 0.5f * target)
        level = 3;
    Flash(kFeedbackStrings[level - 1], 0, 3);
    MMiscSound(level).Send(Verude::kPortPlayerDriftProgress);
    return level;
}
