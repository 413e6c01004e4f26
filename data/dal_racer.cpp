// The racer ids over the registered race source.
#include "data/dal_racer.h"

#include "data/dal_event.h"
#include "data/dal_lang_hash.h"
#include "data/dal_manager.h"
#include "data/dal_vehicle.h"
#include "foundation/base/bstring.h"

#include <algorithm>

namespace {

// Answers numeric racer ids by picking a racer record from the registered race source and
// converting or combining its figures. GetFloat, GetInt and GetString take a selector in a1, which
// IndexFor turns into an array index; without a source, a race status or a matching racer they
// return 0. Event figures and the units option come from gTheDALManager, so some ids depend on
// other interfaces being served. Some ids call back into GetFloat or GetInt to share another id's
// rule. The return value says whether the id was answered, and a 0 may still leave something
// written to the output.
constexpr float kMpsToMph = 2.23699f, kMilesToKm = 1.60931f, kKmhToMps = 0.27778f;
constexpr int kEventLength = 3000, kEventLaps = 3006, kEventRanked = 3025, kEventOnline = 3036,
              kEventPractice = 3050;
constexpr int kCareerCar = 6002, kCareerCarName = 6052;

namespace Finish {
// The masks overlap, and FinishedAs asks for every bit of its mask. 0x1A contains 0x0A, which
// contains 0x02, so a knocked-out racer also answers yes to the DNF and finished ids. Changing one
// value can therefore change the answers of several ids.
constexpr uint32_t kFinished = 0x02, kDNF = 0x0A, kKnockedOut = 0x1A, kCrashed = 0x2A, kBusted = 0x8A,
                   kChallengeComplete = 0x102, kEngineBlown = 0x4A, kFalseStart = 0x40A;
}
constexpr uint32_t kFlagCameraDetached = 0x100;

// A source without a race status counts as no source, so callers need only the null check.
DALRaceSource* Source() {
    DALRaceSource* s = DALRace::GetSource();
    return s != nullptr && s->HasRaceStatus() ? s : nullptr;
}

// The type ranges include both ends. A race without parameters has type -1 and falls in none of
// them.
bool IsRiredTrapRace(int type) { return type >= 3 && type <= 5; }
bool IsSectorRace(int type) { return type >= 9 && type <= 11; }
bool IsDragRace(int type) { return type >= 16 && type <= 22; }
constexpr int kCheckpointRace = 35;

// Whether option 5052 is served and reads this value.
bool UnitsRead(int value) {
    int units = 0;
    return gTheDALManager.GetInt(DALVehicle::kSpeedoUnits, units, -1, -1, -1) && units == value;
}
// Speeds go through mph first: 50 m/s is about 111.8 mph, or 180 km/h when the units option reads
// 1. If the option is not served the result stays in mph.
float DisplaySpeed(float mps) {
    const float mph = mps * kMpsToMph;
    return UnitsRead(1) ? mph * kMilesToKm : mph;
}
// Only a units option that is served and reads 0 gives feet; otherwise the distance stays in
// metres.
float DisplayDistance(float metres) { return UnitsRead(0) ? metres * DALLangHash::kMetresToFeet : metres; }
// Speed-trap totals are km/h; imperial shows them in mph.
float TrapTotalForDisplay(float kmh) { return UnitsRead(0) ? kmh * kKmhToMps * kMpsToMph : kmh; }

bool IsBestRoundDrag(DALRaceSource& s) { return IsDragRace(s.RaceType()) && s.HasRaceParameters() && s.EventStyle() == 0; }

// Turns a selector into an array index, or -1. Selector 0 is the first local player, 1 the last
// one, and 2 to 7 are rankings 1 to 6, so selector 3 finds the racer ranked second. In a
// best-round drag event the ranking selectors find nobody.
int IndexFor(DALRaceSource& s, int selector) {
    const int count = s.RacerCount();
    const bool bestRound = IsBestRoundDrag(s);
    int index = -1;
    if (selector == 0) {
        index = s.LocalPlayerRacer(false);
    } else if (selector == 1) {
        // A best-round drag event runs two records: the player and the one opponent at index 1.
        index = bestRound ? 1 : s.LocalPlayerRacer(true);
    } else if (selector >= 2 && selector <= 7 && !bestRound) {
        DALRacerView v;
        for (int i = 0; i < count; ++i)
            if (s.GetRacer(i, v) && v.mRanking == selector - 1) return i;
    }
    // Checked here for the local player and best-round cases, so index 1 with a single racer
    // becomes -1 instead of reaching the source.
    return index >= 0 && index < count ? index : -1;
}

int Trunc(float x) { return static_cast<int>(x); }

// What every racer id starts from: the selected racer, its race-status index
// and the race type.
struct Selected {
    DALRaceSource* mSource = nullptr;
    DALRacerView mRacer;
    int mIndex = -1, mType = -1;
};
// On false, out may be partly filled, for instance with a source and a type but no racer, so only
// a true result may be used.
bool Select(int selector, Selected& out) {
    out.mSource = Source();
    if (!out.mSource) return false;
    out.mIndex = IndexFor(*out.mSource, selector);
    out.mType = out.mSource->RaceType();
    return out.mIndex >= 0 && out.mSource->GetRacer(out.mIndex, out.mRacer);
}

} // namespace

int DALRacer::GetRaceStatusRacerIndex(int selector) {
    DALRaceSource* s = Source();
    return s ? IndexFor(*s, selector) : -1;
}

// Leaves out untouched when the selector matches no racer.
bool DALRacer::GetRacerInfo(int selector, DALRacerView& out) {
    DALRaceSource* s = Source();
    const int index = s ? IndexFor(*s, selector) : -1;
    return index >= 0 && s->GetRacer(index, out);
}

// Only the selector in a1 is examined. A yes means the racer exists, not that the id is known or
// has a value.
int DALRacer::IsInterfaceValid(int, int a1, int, int) {
    DALRacerView v;
    return GetRacerInfo(a1, v) ? 1 : 0;
}

// a1 selects the racer. The meaning of a2 depends on the id: a second selector, a lap, a split, a
// trap or a checkpoint.
int DALRacer::GetFloat(int id, float& out, int a1, int a2, int) {
    Selected sel;
    if (!IsInterfaceValid(id, a1, -1, -1) || !Select(a1, sel)) return 0;
    DALRaceSource& s = *sel.mSource;
    const DALRacerView& r = sel.mRacer;
    const int index = sel.mIndex, type = sel.mType;
    const bool trapRace = IsRiredTrapRace(type);
    // Writes v and answers whether it is not 0.0 (the ids that treat 0.0 as nothing yet).
    auto nonZero = [&out](float v) {
        out = v;
        return v != 0.0f ? 1 : 0;
    };
    auto served = [&out](float v) {
        out = v;
        return 1;
    };
    // The 1023 value of a selector; 0.0 when not served.
    auto trapTotal = [this](int selector) {
        // Asks through id 1023 so the race-type check and unit conversion are shared. The result
        // is already in display units and must not be converted again.
        float v = 0.0f;
        return GetFloat(1023, v, selector, -1, -1) ? v : 0.0f;
    };
    auto lapTime = [&out](float t) {
        out = 0.0f;
        // -1 marks a time that does not exist; the caller then gets 0.0 in out and the answer 0. A
        // time of 0.0 is still served.
        if (t == -1.0f) return 0;
        out = t;
        return 1;
    };

    switch (id) {
    case 1000: return served(DisplaySpeed(r.mTopSpeed));
    case 1001: return served(DisplaySpeed(r.mAverageSpeed));
    // The finished mask is also contained in the DNF, knocked-out, crashed and busted codes, so
    // those racers read 100 as well.
    case 1002: return served(r.FinishedAs(Finish::kFinished) ? 100.0f : r.mHudPercent);
    case 1003: {
        DALRacerView b;
        float length = 0.0f;
        if (!GetRacerInfo(a2, b) || !gTheDALManager.GetFloat(kEventLength, length, -1, -1, -1)) return 0;
        // Positive when the selected racer is further along than the one in a2.
        return served(length * (r.mHudPercent - b.mHudPercent));
    }
    case 1004: {
        DALRacerView b;
        if (!GetRacerInfo(a2, b)) return 0;
        // Below one percent there is no mark worth comparing, so the gap is cleared and left
        // unanswered.
        if (r.mHudPercent < 1.0f || b.mHudPercent < 1.0f) {
            out = 0.0f;
            return 0;
        }
        // Compares both racers at the last whole percentage both have reached: 57.8 and 42.3 give
        // mark 42. If they passed it at 61.0 s and 63.5 s, the answer is -2.5, so negative means
        // the selected racer was earlier. The cap of 99 keeps a finished racer within the range
        // TimeAtPercent takes.
        const int at = std::min(std::min(Trunc(r.mHudPercent), Trunc(b.mHudPercent)), DALRacerView::kPercents - 1);
        return served(s.TimeAtPercent(index, at) - s.TimeAtPercent(GetRaceStatusRacerIndex(a2), at));
    }
    case 1005: {
        DALRacerView b;
        if (!GetRacerInfo(a2, b)) return 0;
        return served(r.mPoints - b.mPoints);
    }
    case 1006: return served(trapRace ? TrapTotalForDisplay(r.mPoints) : r.mPoints);
    case 1007:
        // A race with a time limit counts down; any other shows the racer's own timer. Id 1011
        // gives the countdown alone and is unanswered without a limit.
        return served(s.HasRaceParameters() && s.TimeLimit() > 0.0f ? s.RaceTimeRemaining() : r.mRaceTimer);
    case 1008: return served(r.mRaceTimer);
    case 1009: {
        float sum = 0.0f;
        DALRacerView v;
        for (int i = 0; i < s.RacerCount(); ++i)
            if (s.GetRacer(i, v)) sum += v.mRaceTimer;
        return served(sum);
    }
    case 1010: return served(s.RaceTimeElapsed());
    case 1011:
        out = 0.0f;
        if (!(s.HasRaceParameters() && s.TimeLimit() > 0.0f)) return 0;
        return served(s.RaceTimeRemaining());
    case 1012: return nonZero(s.LapTime(a2, index));
    case 1013: {
        DALRacerView leader, second;
        // Selectors 2 and 3 are rankings 1 and 2, so both must exist; a lone racer has no split
        // gap.
        if (a2 < 0 || a2 >= DALRacerView::kSplits || !GetRacerInfo(2, leader) || !GetRacerInfo(3, second)) return 0;
        // The leader is measured against second place and everyone else against the leader. With
        // splits of 30.0 and 31.5 the leader reads 1.5 and the second racer -1.5.
        const bool isLeader = GetRaceStatusRacerIndex(2) == index;
        const float first = isLeader ? second.mSplitTimes[a2] : leader.mSplitTimes[a2];
        const float own = isLeader ? leader.mSplitTimes[a2] : r.mSplitTimes[a2];
        // A split of 0.0 has not been reached yet, so a gap needs both times.
        if (!(first > 0.0f && own > 0.0f)) return 0;
        return served(first - own);
    }
    case 1014:
        if (a2 >= 0 && a2 < DALRacerView::kSplits) return nonZero(r.mSplitTimes[a2]);
        // The index one past the last split stands for the whole race, so 4 gives the race timer.
        if (a2 == DALRacerView::kSplits) return served(r.mRaceTimer);
        return 0;
    case 1015: return lapTime(r.mLastLapTime);
    case 1016: return lapTime(r.mBestLapTime);
    case 1017: return lapTime(r.mLapTimer);
    case 1018: return served(s.FinishTimeBehind(index));
    case 1019: return served(s.BestLapTime(index));
    case 1020: return served(r.mTopSpeed);
    case 1021: {
        if (!trapRace) return 0;
        const float v = s.RiredTrapSpeed(a2, index);
        // Zero means no speed for that trap; out is then left as the caller had it.
        return v != 0.0f ? served(DisplaySpeed(v)) : 0;
    }
    case 1022: {
        // Stays 0 if the event type is not served, which matches neither range and leaves the id
        // unanswered.
        int eventType = 0;
        gTheDALManager.GetInt(DALEvent::kEventType, eventType, -1, -1, -1);
        // Types 26 to 28 take the time rule of id 1007, including its countdown.
        if (eventType >= 26 && eventType <= 28) return GetFloat(1007, out, a1, a2, -1);
        if (eventType >= 32 && eventType <= 40) return served(static_cast<float>(Trunc(r.mPoints)));
        return 0;
    }
    case 1023:
        if (!trapRace) return 0;
        // A zero total is written but not answered, so callers can tell it from a real total.
        out = r.mPoints;
        if (r.mPoints == 0.0f) return 0;
        out = TrapTotalForDisplay(r.mPoints);
        return 1;
    case 1024: return trapRace ? nonZero(r.mPoints * kKmhToMps) : 0;
    case 1025: {
        if (!trapRace) return 0;
        const float v = s.BestRiredTrapSpeed(index);
        return v != 0.0f ? served(DisplaySpeed(v)) : 0;
    }
    case 1026: return trapRace ? nonZero(s.BestRiredTrapSpeed(index)) : 0;
    case 1027: {
        int laps = 0;
        // An event of no laps has no average: left unanswered rather than divided by zero.
        if (!trapRace || !gTheDALManager.GetInt(kEventLaps, laps, -1, -1, -1) || laps == 0) return 0;
        // A displayed total of 600 over 3 laps averages 200. A racer with no total yet is served
        // 0.0.
        return served(trapTotal(a1) / static_cast<float>(laps));
    }
    case 1028: {
        if (!trapRace) return 0;
        const float own = trapTotal(a1);
        float best = own;
        for (int sel = 0; sel < s.RacerCount(); ++sel)
            if (sel != a1) best = std::max(best, trapTotal(sel));
        // Zero when the selected racer has the highest total found, otherwise negative: 300
        // against 320 gives -20.
        return served(own - best);
    }
    case 1029: case 1030: case 1031: case 1032: case 1035: case 1036: case 1037:
    case 1040: case 1041: case 1042: return served(0.0f);
    case 1033: return served(r.mBestCheckpointSpeed);
    case 1034: return served(r.mTotalCheckpointSpeed);
    case 1043: return served(r.mTopSpeed);
    case 1044: return served(r.mAverageSpeed);
    case 1045: return served(r.mReactionTime);
    case 1046: return served(r.mSixtyFootTime);
    case 1047: return served(r.mZeroTo100Time);
    case 1048: return served(r.mZeroTo60Time);
    case 1049: return type == kCheckpointRace ? nonZero(s.CheckpointTime(a2, index)) : 0;
    case 1050: return served(r.mNOSUsed);
    case 1051: return nonZero(r.mRiredBreakerTime);
    case 1052: return nonZero(r.mJumpTime);
    case 1053: return served(r.mOnlineXpGain);
    // Without a recorded drift the distance is still served as 0.0, while the time in id 1088 is
    // left unanswered.
    case 1087: return served(r.mHasDrift ? DisplayDistance(r.mDriftLongestDistance) : 0.0f);
    case 1088: return r.mHasDrift ? served(r.mDriftLongestTime) : 0;
    case 1093: return served(DisplayDistance(r.mDriftAverageDistance));
    case 1094: return served(r.mDriftAverageTime);
    case 1096: return served(r.mWheelieDistance);
    case 1097:
        // An event result is given only when the front end is not skipped and there is a current
        // event.
        if (s.SkipFE() || !s.EventExists()) return 0;
        return served(s.EventRaceResult());
    default: return 0;
    }
}

// a1 selects the racer; a2 is a lap, split, trap or section depending on the id, and a3 is the lap
// of a drift section.
int DALRacer::GetInt(int id, int& out, int a1, int a2, int a3) {
    Selected sel;
    if (!IsInterfaceValid(id, a1, -1, -1) || !Select(a1, sel)) return 0;
    DALRaceSource& s = *sel.mSource;
    const DALRacerView& r = sel.mRacer;
    const int index = sel.mIndex, type = sel.mType;
    auto served = [&out](int v) {
        out = v;
        return 1;
    };
    auto nonZero = [&out](int v) {
        out = v;
        return v != 0 ? 1 : 0;
    };
    auto eventLaps = [](int& laps) { return gTheDALManager.GetInt(kEventLaps, laps, -1, -1, -1) != 0; };

    switch (id) {
    case 1038: {
        out = 0;
        // A race without sectors has no share: left unanswered rather than divided by zero.
        const unsigned sectors = s.NumSectors();
        if (!IsSectorRace(type) || sectors == 0) return 0;
        // Whole percent, rounded down: 3 of 8 sectors is 300 / 8, which gives 37.
        return served(static_cast<int>(static_cast<unsigned>(r.mSectorsClaimed) * 100u / sectors));
    }
    case 1039: case 1110: return served(r.mSectorsClaimed);
    case 1054: return served(r.mRanking);
    case 1055: {
        // In checkpoint and trap races the finish counts as one more passage: 4 tollbooths crossed
        // plus the finish reads 5. Lap races use the completed laps unchanged.
        const int finished = r.FinishedAs(Finish::kFinished) ? 1 : 0;
        if (type == kCheckpointRace) return served(r.mTollboothsCrossed + finished);
        if (IsRiredTrapRace(type)) return served(r.mRiredTrapsPassed + finished);
        return served(r.mLapsCompleted);
    }
    case 1056: {
        int laps = 0;
        // Starts from id 1055, so trap and checkpoint races count passages here instead of laps.
        if (!GetInt(1055, laps, a1, a2, a3)) return 0;
        out = laps;
        int practice = 0;
        // Practice has no last lap to stop at, so the running lap is not capped.
        if (gTheDALManager.GetInt(kEventPractice, practice, -1, -1, -1) && practice != 0) return served(laps + 1);
        int total = 0;
        // If the event's laps are not served, the answer is 0 but out keeps the completed count
        // written above.
        if (!eventLaps(total)) return 0;
        // Turns completed laps into the lap being driven, held at the total: in a 3-lap event, 2
        // completed reads 3, and 3 completed still reads 3.
        if (laps < total) ++laps;
        return served(std::min(total, laps));
    }
    case 1057: return gTheDALManager.GetInt(kCareerCar, out, -1, -1, -1);
    case 1058: case 1066: out = 0; return 0;
    case 1059: return served(r.FinishedAs(Finish::kCrashed));
    case 1060: return served(r.FinishedAs(Finish::kBusted));
    case 1061: return served(r.FinishedAs(Finish::kKnockedOut));
    case 1062: return served(r.FinishedAs(Finish::kFinished));
    case 1065: return served(r.FinishedAs(Finish::kDNF));
    // False start and blown engine compare the whole finish reason, so one extra bit makes them
    // read 0. The neighbouring ids accept extra bits.
    case 1067: return served(r.mFinishReason == Finish::kFalseStart);
    case 1068: return served(r.mFinishReason == Finish::kEngineBlown);
    case 1069: return served(r.FinishedAs(Finish::kChallengeComplete));
    case 1070: return served(r.mTrafficCollisions);
    case 1071:
        if (index < 0) return 0;
        return nonZero(IsRiredTrapRace(type) ? s.RiredTrapPosition(a2, index) : s.LapPosition(a2, index));
    case 1072:
        // As with the split times, indexes 0 to 3 are splits and 4 is the whole race, here the
        // current ranking. A position of 0 is unanswered.
        if (a2 >= 0 && a2 < DALRacerView::kSplits) return nonZero(r.mSplitPositions[a2]);
        if (a2 == DALRacerView::kSplits) return nonZero(r.mRanking);
        return 0;
    case 1073: case 1078: case 1079: case 1109: return served(Trunc(r.mPoints));
    // The live drift figures are given only for selector 0, the first local player, even when
    // another selector leads to the same racer.
    case 1074: return a1 == 0 ? served(Trunc(r.mPoints)) : 0;
    case 1075: return a1 == 0 ? served(r.mDriftMultiplier) : 0;
    case 1077: return a1 == 0 ? served(r.mDriftLastAwardedMultiplier) : 0;
    case 1076: case 1104: case 1111: return served(0);
    case 1080: {
        if (a2 > s.NumLaps()) return 0;
        int score = 0;
        // A lap within the limit but without a report is served as 0, not refused.
        return served(s.DriftLapScore(index, a2, score) ? score : 0);
    }
    case 1081: return served(r.mRanking);
    case 1082: {
        // The unsigned comparison also rejects a negative section, which becomes a very large
        // number. A section equal to the racer's section count is accepted.
        if (a3 > s.NumLaps() || static_cast<unsigned>(a2) > static_cast<unsigned>(r.mDriftSections)) return 0;
        int score = 0;
        // A negative lap in a3 is read as lap 0.
        return served(s.DriftSectionScore(index, std::max(a3, 0), a2, score) ? score : 0);
    }
    case 1083: return served(r.mRanking);
    case 1084: {
        if (!IsRiredTrapRace(type)) return 0;
        // out is written even when the position is zero or lower and the id goes unanswered.
        out = s.RiredTrapPosition(a2, index);
        return out > 0 ? 1 : 0;
    }
    case 1085: {
        int laps = 0;
        // The result is ignored on purpose of the zero start: unserved laps are answered as 0.
        eventLaps(laps);
        return served(laps);
    }
    case 1086: return served(r.mHasDrift ? r.mDriftHighestScore : 0);
    case 1089: return served(r.mDriftAverageScore);
    case 1090: {
        int best = 0, score = 0;
        // Walks up from lap 0 and stops at the first lap without a report, so a later lap behind a
        // gap is not seen. It relies on the source refusing some lap eventually.
        for (int lap = 0; s.DriftLapScore(index, lap, score); ++lap) best = std::max(best, score);
        return served(best);
    }
    case 1091: {
        // Stands as the output for a racer with no completed lap or no report for the last one.
        out = -1;
        int laps = 0, score = 0;
        if (!GetInt(1055, laps, a1, -1, -1) || laps == 0) return 0;
        // Laps are reported from index 0, so after 2 completed laps the latest report is at index
        // 1.
        if (!s.DriftLapScore(index, laps - 1, score)) return 0;
        return served(score);
    }
    case 1092: return served(r.mDriftCount);
    case 1095: return r.mHasVehicleAI ? served(r.mTurnIndicatorLevel) : 0;
    case 1098: {
        int scratch = 0;
        gTheDALManager.GetInt(kEventOnline, scratch, -1, -1, -1);
        return 0;
    }
    case 1105: return served(r.mRaceBreakers);
    case 1106: {
        out = 0;
        int ranked = 0;
        // Showboating shows only in a ranked event of race type 0 and for a local player. In other
        // cases the id is still answered, with 0.
        if (gTheDALManager.GetInt(kEventRanked, ranked, -1, -1, -1) && ranked != 0 && type == 0 && index >= 0 &&
            r.mIsLocalPlayer)
            out = r.mShowboating != 0 ? 1 : 0;
        return 1;
    }
    case 1107: return served(index >= 0 && r.mGaveHeadStart ? 1 : 0);
    // Inverted: reads 1 while the flag is clear and 0 once it is set.
    case 1108: return served((r.mFlags & kFlagCameraDetached) != 0 ? 0 : 1);
    case 1112: return served(Trunc(r.mBestSectorPoints));
    case 1113: return served(-1);
    case 1114: case 1115: return served(r.mCheckpointsWon);
    default: return 0;
    }
}

int DALRacer::GetString(int id, char* buffer, int length, int a1, int, int) {
    if (!IsInterfaceValid(id, a1, -1, -1)) return 0;
    // The check above succeeds only with a registered source that has a race status, so the
    // dereference relies on it staying first.
    DALRaceSource& s = *Source();
    DALRacerView r;
    GetRacerInfo(a1, r);
    switch (id) {
    case 1116: bSafeStrCpy(buffer, r.mName ? r.mName : "", length); return 1;
    case 1117:
        // Outside a career event the id counts as answered but the buffer is not written, so the
        // caller's earlier text remains.
        if (s.RaceContext() != DALRaceSource::kCareerContext) return 1;
        return gTheDALManager.GetString(kCareerCarName, buffer, length, -1, -1, -1);
    case 1118: bSafeStrCpy(buffer, "BLUEPRINT1 (FAKE)", length); return 1;
    case 1120: bSafeStrCpy(buffer, "GAMEPLAY TO DO(FAKE)", length); return 1;
    default: return 0;
    }
}
