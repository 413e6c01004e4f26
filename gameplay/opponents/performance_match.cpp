// The matching tables and the shift of one computer car.
#include "gameplay/opponents/performance_match.h"

#include "fe/career/fe_hub_state.h"
#include "foundation/math/bmath.h"
#include "gameplay/opponents/event_tuning_format.h"
#include "gameplay/opponents/opponents.h"
#include "sim/attrib/attrib.h"

#include <cstring>

// Works out by how many percent one computer car's target is shifted and holds the resulting level
// inside its difficulty's range. Init loads the tuning tables into one shared sState and clears
// the per-race values, so the event range, the tune shift and the multi-class groups have to be
// set after it. GetShift then sums a random draw, the grid place, the opponent type and a one-time
// tune shift. Other code gets here through function pointers filled in during static
// initialisation.
GPerformanceMatchManager GPerformanceMatchManager::mObj;
bool Tweak_ShowGridPerformance = false;

namespace {

GPerformanceMatchManager::State sState;

template <class T>
void ReadMatchTuning(const Attrib::Instance& c, u32 key, T& out) {
    // Cleared first, so a missing attribute reads as 0 and not as the value of an earlier load.
    out = T();
    if (const void* p = c.GetAttributePointer(key, 0)) out = static_cast<T>(*static_cast<const Attrib::Stored<T>*>(p));
}

// Indexes from data tables of four; anything else is the first entry.
int TableIndex(int value) { return value >= 0 && value < 4 ? value : 0; }

// The computer cars' matching and the front end's detuning reach the tables here.
const bool sMatchCallsInstalled = [] {
    gPerformanceMatchCalls.mGetShift = &GPerformanceMatchManager::GetShiftCall;
    gPerformanceMatchCalls.mClampPerformance = &GPerformanceMatchManager::ClampCall;
    gFEHubStateCalls.mSetTuneShiftPercent = &GPerformanceMatchManager::SetTuneShiftPercent;
    return true;
}();

} // namespace

GPerformanceMatchManager::State& GPerformanceMatchManager::GetState() { return sState; }

void GPerformanceMatchManager::Init() {
    State& s = sState;
    s.mEventMinPercent = s.mEventMaxPercent = 0;
    s.mTuneShiftPercent = 0;
    s.mTuneShiftUsesLeft = 1;
    std::memset(s.mGridPlaceShift, 0, sizeof s.mGridPlaceShift);
    namespace K = PerformanceMatchKeys;
    const Attrib::Instance c(Attrib::FindCollection(K::kClass, K::kCollection));
    ReadMatchTuning(c, K::kMulticlassShift, s.mMulticlassShift);
    for (int i = 0; i < kNumOpponentTypes; ++i) ReadMatchTuning(c, K::kOpponentTypeShift[i], s.mOpponentTypeShift[i]);
    for (int d = 0; d < kNumDifficulties; ++d) {
        ReadMatchTuning(c, K::kDifficultyShiftRange[d][0], s.mDifficultyShift[d].mMin);
        ReadMatchTuning(c, K::kDifficultyShiftRange[d][1], s.mDifficultyShift[d].mMax);
        ReadMatchTuning(c, K::kDifficultyClamp[d][0], s.mDifficultyClamp[d].mMin);
        ReadMatchTuning(c, K::kDifficultyClamp[d][1], s.mDifficultyClamp[d].mMax);
    }
}

void GPerformanceMatchManager::SetMulticlassGroups(const bool* groups, unsigned groupSize) {
    if (groups == nullptr || groupSize == 0) return;
    State& s = sState;
    for (unsigned i = 0; i < kNumGridPlaces; ++i) {
        // With a groupSize of 3, places 0 to 2 read groups[0] and places 3 to 5 read groups[1];
        // the array needs a flag for each group the grid reaches.
        const unsigned g = i / groupSize;
        if (groups[g]) continue;
        // Adds to what is there: a second call without Init in between moves the places twice.
        s.mGridPlaceShift[i] += g == 0 ? -s.mMulticlassShift : s.mMulticlassShift;
    }
}

int GPerformanceMatchManager::GetShift(GRace::Difficulty difficulty, GRace::OpponentType type, unsigned gridPlace) {
    State& s = sState;
    const IntRange& range = s.mDifficultyShift[TableIndex(int(difficulty))];
    // A range given upside down is empty: bRandom takes its bound as unsigned.
    const int spread = range.mMax > range.mMin ? range.mMax - range.mMin : 0;
    // The upper bound is left out, so -20 to -10 gives -20 to -11. The draw is made even if an
    // event range replaces it below, and moves the random seed on.
    int shift = range.mMin + bRandom(spread);
    if (s.mEventMinPercent != 0 || s.mEventMaxPercent != 0) {
        const int eventSpread = s.mEventMaxPercent > s.mEventMinPercent ? s.mEventMaxPercent - s.mEventMinPercent : 0;
        shift = s.mEventMinPercent + bRandom(eventSpread);
    }
    if (gridPlace < unsigned(kNumGridPlaces)) shift += s.mGridPlaceShift[gridPlace];
    shift += s.mOpponentTypeShift[TableIndex(type)];
    // A percentage of 0 does not spend the use, so one set later still reaches the next car.
    if (s.mTuneShiftPercent != 0 && s.mTuneShiftUsesLeft > 0) {
        shift += s.mTuneShiftPercent;
        --s.mTuneShiftUsesLeft;
    }
    return shift;
}

void GPerformanceMatchManager::ClampPerformance(GRace::Difficulty difficulty, float& level) {
    const FloatRange& r = sState.mDifficultyClamp[TableIndex(int(difficulty))];
    if (level < r.mMin) level = r.mMin;
    // Checked last, so the maximum wins if the range is upside down.
    if (level > r.mMax) level = r.mMax;
}

int GPerformanceMatchManager::GetShiftCall(int difficulty, int opponentType, int gridNumber) {
    // A grid number of -1 turns into a huge unsigned value and gets no place shift.
    return GetShift(GRace::Difficulty(TableIndex(difficulty)), opponentType, unsigned(gridNumber));
}

float GPerformanceMatchManager::ClampCall(int difficulty, float level) {
    ClampPerformance(GRace::Difficulty(TableIndex(difficulty)), level);
    return level;
}
