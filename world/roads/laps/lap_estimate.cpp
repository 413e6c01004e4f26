// The lap-time estimate's walk: a navigator runs the race's route a cookie
// at a time, each cookie becomes a gate of a ring of 78, and a gate leaving
// the ring adds the time to its successor at the planned speeds. The plan is
// solved once per 8 gates leaving, over the 77 still ahead.
#include "world/roads/laps/lap_estimate.h"

#include "ai/driveline/rired_solve.h"
#include "platform/os_report.h"
#include "world/roads/race_line.h"

#include <cmath>
#include <vector>

namespace {

using driveline::vec2;
namespace dmath = driveline::math;

constexpr unsigned kRingSize = 78;
constexpr unsigned kStepsPerSolve = 8;
constexpr unsigned kStartLineMinGates = 20; // fewer: the ring has not settled behind the navigator
constexpr float kStartLineReach = 15.0f;    // m from the oldest gate's line point
constexpr float kStartLineAgreement = 0.2f; // dot of the start direction and the gate's forward
constexpr float kTrapReach = 10.0f;         // m along the trap's direction
constexpr float kTrapArmReach = 10.0f;      // m ahead of the trap along the gate's forward

UMath::Vector3 V3(const UMath::Vector4& v) { return UMath::Vector3{v.x, v.y, v.z}; }
vec2 XZ(const UMath::Vector3& v) { return {v.x, v.z}; }

// Time over one step at the mean of its end speeds. A plan that stands still
// (a car without power) moves nowhere, so the step adds nothing.
float StepTime(const vec2& from, float vFrom, const vec2& to, float vTo) {
    const float closing = vFrom + vTo;
    if (!(closing > 0.0f)) return 0.0f;
    return 2.0f * dmath::length(to - from) / closing;
}

class LapWalk {
public:
    LapWalk(const WRaceCheckpoints& race, const zqf_acceleration_model& model, WLapEstimate& out)
        : mRace(race), mModel(model), mOut(out), mTotal(&out.mFirstLap) {
        const WRaceLine* line = WRaceLine::s_instance;
        mLineA = line != nullptr ? &line->mLineA : &sNoLine;
        mLineB = line != nullptr ? &line->mLineB : &sNoLine;
        mStart = XZ(V3(race.mPositions[0]));
        mStartDirection = dmath::normalize(XZ(V3(race.mDirections[0])));
    }

    // False once the later lap has come round to the start line.
    bool AddCookie(const NavCookie& cookie, uint32_t laps) {
        if (mGates.count == kRingSize) Retire();
        mGates.push_back(driveline::road_gate(cookie));
        const int last = int(mGates.count) - 1;
        driveline::copy_lines_to_gates(mGates, last, last + 1, *mLineA, *mLineB, mLineIndexA, mLineIndexB,
                                       mRace.mLooping, false);
        driveline::road_gate& g = mGates[unsigned(last)];
        g.line = g.line_mid;
        if (mRace.mLooping && !CheckStartLine(laps)) return false;
        CheckTrap();
        return true;
    }

    // The end of the walk: the gates still in the ring are planned from the
    // oldest and their steps summed.
    void Finish() {
        if (mGates.count == 0) return;
        const driveline::road_gate g = mGates[0];
        mGates.pop_front();
        vec2 from = g.get_cross();
        float v = g.rired;
        driveline::solve_rired(mGates, from, g.get_forward(), v, 0.0f, false, mModel);
        for (unsigned k = 0; k < mGates.count; ++k) {
            const vec2 to = mGates[k].get_cross();
            *mTotal += StepTime(from, v, to, mGates[k].rired);
            from = to;
            v = mGates[k].rired;
        }
    }

private:
    void Retire() {
        const driveline::road_gate g = mGates[0];
        mGates.pop_front();
        if (mCursor == kStepsPerSolve) {
            vec2 from = g.get_cross();
            float v = g.rired;
            driveline::solve_rired(mGates, from, g.get_forward(), v, 0.0f, false, mModel);
            for (unsigned k = 0; k < kStepsPerSolve; ++k) {
                if (k >= mGates.count) {
                    mSteps[k] = 0.0f;
                    continue;
                }
                const vec2 to = mGates[k].get_cross();
                mSteps[k] = StepTime(from, v, to, mGates[k].rired);
                from = to;
                v = mGates[k].rired;
            }
            mCursor = 0;
        }
        const float t = mSteps[mCursor++];
        *mTotal += t;
        if (mTrap >= 0) mOut.mTrapTimes[mTrap] += t;
    }

    bool CheckStartLine(uint32_t laps) {
        if (mGates.count <= kStartLineMinGates || laps <= (mInLaterLap ? 1u : 0u)) return true;
        const driveline::road_gate& g = mGates[0];
        const vec2 c = g.get_cross(), f = g.get_forward();
        const vec2 toStart = mStart - c;
        if (!(dmath::length(toStart) < kStartLineReach && toStart * f < 0.0f && mStartDirection * f > kStartLineAgreement))
            return true;
        if (mInLaterLap) return false;
        mInLaterLap = true;
        mTotal = &mOut.mLaterLap;
        if (mOut.mNumTraps > 0) mTrap = 0;
        return true;
    }

    void CheckTrap() {
        if (mTrap < 0) return;
        const trigger_info& trap = mRace.mTraps[mTrap];
        const driveline::road_gate& g = mGates[0];
        const vec2 c = g.get_cross(), f = g.get_forward();
        const vec2 p = XZ(trap.position), d = dmath::normalize(XZ(trap.direction));
        const float s = (p - c) * d;            // how far the trap lies ahead of c along its direction
        const vec2 across = (c + s * d) - p;    // how far c lies from the trap's centre across it
        if (!(dmath::length(across) < 0.5f * trap.width && std::fabs(s) < kTrapReach)) return;
        const float a = (s * d) * f;
        if (a < 0.0f && mArmed) {
            mTrap = int((unsigned(mTrap) + 1) % mOut.mNumTraps);
            mArmed = false;
        } else {
            mArmed = a >= 0.0f && a <= kTrapArmReach;
        }
    }

    static const std::vector<bVector2> sNoLine;
    const WRaceCheckpoints& mRace;
    const zqf_acceleration_model& mModel;
    WLapEstimate& mOut;
    const std::vector<bVector2>* mLineA;
    const std::vector<bVector2>* mLineB;
    int mLineIndexA = 0, mLineIndexB = 0; // polyline cursors kept from gate to gate
    vec2 mStart{0.0f, 0.0f}, mStartDirection{0.0f, 0.0f};
    driveline::gate_ring mGates;
    float mSteps[kStepsPerSolve] = {};
    unsigned mCursor = kStepsPerSolve; // kStepsPerSolve: used up
    float* mTotal;                     // the lap being timed
    bool mInLaterLap = false;
    int mTrap = -1; // the trap being timed towards, -1 none
    bool mArmed = false;
};

const std::vector<bVector2> LapWalk::sNoLine;

} // namespace

// ---- The navigator -----------------------------------------------------------------

RaceLineRoadNav::RaceLineRoadNav() { SetCookieTrail(true); }

RaceLineRoadNav::~RaceLineRoadNav() { SetCookieTrail(false); }

bool RaceLineRoadNav::InitPath(const UMath::Vector4* positions, const UMath::Vector4* directions, uint32_t count,
                               bool looping) {
    fPathType = kPathRacer;
    fNavType = kTypeDirection;
    fNoConnectors = true;
    mPositions = positions;
    mDirections = directions;
    mCount = count;
    mLooping = looping;
    mFinished = false;
    mNextCheckpoint = 1;
    mLaps = 0;
    if (count <= 1 || positions == nullptr || directions == nullptr) return false;
    InitAtPoint(V3(positions[0]), V3(directions[0]), true, 1.0f);
    if (!fValid) return false;
    FindRouteTo(1);
    return true;
}

void RaceLineRoadNav::FindRouteTo(uint32_t checkpoint) {
    const UMath::Vector3 position = V3(mPositions[checkpoint]), direction = V3(mDirections[checkpoint]);
    FindPathNow(&position, &direction, nullptr);
}

bool RaceLineRoadNav::ShortOfFinish() const {
    const NavCookieTrail* trail = GetCookieTrail();
    if (fNumPathSegments <= 0 || fSegmentInd != int(fPathGoalSegment) || trail == nullptr || trail->Count() == 0)
        return false;
    const UMath::Vector4& finish = mPositions[mCount - 1];
    const UMath::Vector2& f = trail->Newest().fForward;
    return (finish.x - fPosition.x) * f.x + (finish.z - fPosition.z) * f.y > 0.0f;
}

bool RaceLineRoadNav::UpdatePath() {
    if (mFinished || mCount <= 1) return false;
    if (OnPath()) return true;
    // The route counts as left on its last segment; a race that ends at its
    // finish is driven on to the finish itself.
    if (!mLooping && mNextCheckpoint + 1 == mCount && ShortOfFinish()) return true;
    if (++mNextCheckpoint >= mCount) {
        if (!mLooping) {
            mFinished = true;
            return false;
        }
        // The finish is the start: the sequence goes on at checkpoint 1.
        mNextCheckpoint = 1;
        ++mLaps;
    }
    FindRouteTo(mNextCheckpoint);
    return true;
}

bool RaceLineRoadNav::IncNavPositionToNextCookie() {
    const NavCookieTrail* trail = GetCookieTrail();
    if (!fValid || trail == nullptr) return false;
    if (trail->Count() == 0) UpdateCookieTrail(kCookieSpacing);
    if (trail->Count() == 0) return false;
    const NavCookie was = trail->Newest();
    const UMath::Vector3 d{was.fForward.x, 0.0f, was.fForward.y};
    // An invalid navigator does not move, so it would never lay the cookie.
    for (int step = 0;; ++step) {
        const UMath::Vector3& now = trail->Newest().fCentre;
        const float dx = now.x - was.fCentre.x, dy = now.y - was.fCentre.y, dz = now.z - was.fCentre.z;
        if (std::sqrt(dx * dx + dy * dy + dz * dz) > 0.000001f) return true;
        if (fDeadEnd || !fValid || step >= kMaxStepsPerCookie) return false;
        IncNavPosition(1.0f, d, 0.0f, false);
    }
}

// ---- The estimate ------------------------------------------------------------------

WLapEstimate EstimateLapTimes(const ai_handling_stats& stats, const WRaceCheckpoints& race) {
    WLapEstimate out;
    if (race.mListedCheckpoints > WRaceCheckpoints::kMaxCheckpoints || race.mListedTraps > WRaceCheckpoints::kMaxTraps ||
        race.mCount > WRaceCheckpoints::kMaxPoints || race.mNumTraps > WRaceCheckpoints::kMaxTraps) {
        OSReport("lap estimate: the race lists %u checkpoints and %u speed traps, more than the %u and %u an estimate "
                 "holds; no times are estimated\n",
                 unsigned(race.mListedCheckpoints), unsigned(race.mListedTraps),
                 unsigned(WRaceCheckpoints::kMaxCheckpoints), unsigned(WRaceCheckpoints::kMaxTraps));
        return out;
    }
    out.mNumTraps = race.mNumTraps;
    out.mEnd = WLapEstimateEnd::kNoRoute;
    RaceLineRoadNav nav;
    if (!nav.InitPath(race.mPositions, race.mDirections, race.mCount, race.mLooping)) return out;
    const zqf_acceleration_model model(stats, 1.0f, 1.0f, 1.0f);
    LapWalk walk(race, model, out);

    float firstPass = 0.0f; // metres round the checkpoints once, known after the first pass
    for (;;) {
        if (race.mLooping && (nav.GetLaps() > kLapEstimateMaxLaps ||
                              (firstPass > 0.0f && out.mMetres > kLapEstimateMaxRouteLengths * firstPass))) {
            OSReport("lap estimate: the start line was not passed its way round within %u laps (%.0f m); the times "
                     "measured so far stand\n",
                     unsigned(kLapEstimateMaxLaps), double(out.mMetres));
            out.mEnd = WLapEstimateEnd::kWalkLimit;
            break;
        }
        if (!nav.UpdatePath()) {
            out.mEnd = WLapEstimateEnd::kRouteEnd;
            break;
        }
        if (!nav.IncNavPositionToNextCookie()) {
            out.mEnd = WLapEstimateEnd::kDeadEnd;
            break;
        }
        const NavCookie& cookie = nav.GetCookieTrail()->Newest();
        out.mMetres += cookie.fSpacing;
        if (firstPass == 0.0f && nav.GetLaps() > 0) firstPass = out.mMetres;
        if (!walk.AddCookie(cookie, nav.GetLaps())) {
            out.mEnd = WLapEstimateEnd::kStartLine;
            return out;
        }
    }
    walk.Finish();
    return out;
}
