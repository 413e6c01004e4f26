// The rewards, series standings, practice and matchup pages over the race
// status, the current event, the opponent and event ids and the localised
// texts. Texts from the language files are formats only through the typed
// formatter; names and finish texts are copied as text.
#include "data/dal_post_race_results.h"

#include "data/dal_manager.h"
#include "data/dal_race_source.h"
#include "data/dal_text_calls.h"
#include "foundation/base/bstring.h"

#include <algorithm>
#include <cmath>

namespace {

using DALPostRace::Text;
using Stats = DL_PR_GetStatsList;

constexpr uint32_t kNotFinished = Stats::kNotFinishedText;
constexpr uint32_t kPositionFormat = 0x22040970;
constexpr uint32_t kRetired = 42; // the finish state of a racer out of the race
constexpr uint32_t kFinishedState = 6;

DALRaceSource* Race() { return DALRace::GetSource(); }

// Returns start when the manager supplies no value, so each caller chooses what a missing id
// means.
int Ask(int id, int start, int a1 = -1, int a2 = -1) {
    int v = start;
    gTheDALManager.GetInt(id, v, a1, a2, -1);
    return v;
}

// The race type of the race status's race, else of the current event's race; -1 none.
int RaceTypeWithEvent() {
    int type = DALPostRace::RaceType();
    // A failed call sets the type back to -1, whatever it may have written into the argument.
    if (type < 0 && Race() != nullptr && !Race()->EventRaceType(type)) type = -1;
    return type;
}

void Copy(char* out, int size, const char* text) { bSafeStrCpy(out, text, size); }
// The overload for hashes: an unknown hash copies "" and so clears the field.
void Copy(char* out, int size, uint32_t hash) { bSafeStrCpy(out, Text(hash), size); }

// Takes at most four values and drops the rest; n tells the formatter how many of the four slots
// are filled.
void FormatInts(char* out, int size, const char* format, std::initializer_list<int> values) {
    DALFormatArg args[4];
    int n = 0;
    for (int v : values)
        if (n < 4) args[n++] = DALFormatArg::Int(v);
    DALText::Format(out, size, format, args, n);
}

void Number(char* out, int size, int value) { FormatInts(out, size, "{0:d}", {value}); }

// Both ends are included. The -1 of a missing type falls outside every range used here.
bool In(int v, int lo, int hi) { return v >= lo && v <= hi; }

} // namespace

// ---- Rewards ----

void DL_PR_GetRewards::Execute() {
    // Writes the general texts first, lets StoreFormatInformation adjust them for the race type,
    // and blanks them last if the result does not count. Changing that order would bring back
    // texts that a later step replaced.
    const int type = RaceTypeWithEvent();
    mHideTopLine = false;
    DALRaceSource* s = Race();
    int id = 0;
    // The last of these tests fills id, and the reward figures below are all asked for that
    // opponent.
    if (s == nullptr || !s->HasOpponentManager() || !s->LocalPlayerOpponent(mPlayer != 0, id)) return;
    mPlayerName[0] = '\0';
    gTheDALManager.GetString(18009, mPlayerName, kTextSize, id, -1, -1);
    const int total = Ask(18002, 0, id), ranking = Ask(18003, 0, id), time = Ask(18005, 0, id),
              damage = Ask(18004, 0, id);
    int position = 0;
    float result = 0.0f, raceTime = 0.0f;
    uint32_t state = 0;
    // An opponent without a heat record of the event counts as not finished.
    const bool recorded = s->HeatStat(id, 3, position, result, state);
    // raceTime stays 0 unless the record supplies one.
    s->HeatRaceTime(id, 3, raceTime);

    Copy(mRewardTitles[0], kTextSize, 0xAF1C75FA);
    Number(mRewardValues[0], kTextSize, ranking);
    Number(mYourScore, kTextSize, total);
    mTotalPoints = total;
    Copy(mRewardTitles[1], kTextSize, 0xB6D8EF64);
    Number(mRewardValues[1], kTextSize, damage);
    Copy(mRewardTitles[2], kTextSize, 0x1108F114);
    Number(mRewardValues[2], kTextSize, time);
    FormatInts(mCashValue, kTextSize, Text(0xE97F5CFC), {Ask(18007, -1, id)});
    Copy(mTargetTitle, kTextSize, 0x44B8433E);
    Copy(mFinishTitle, kTextSize, 0x3A3E3378);

    // Both times are rounded to ticks before they are compared, so equality is exact on integers:
    // 90.5 s is 362000 ticks.
    const int target = int(std::lround(4000.0 * double(s->OpponentTargetTime(id))));
    // Type 12 takes the heat record's result as its finish time; the other types take the race
    // time.
    const int finish = int(std::lround(4000.0 * double(type == 12 ? result : raceTime)));
    DALText::PrintTime(mTargetValue, target, 0);
    DALText::PrintTime(mFinishValue, finish, 0);
    // Positive when the player beat the target. A target of 362000 and a finish of 360000 give
    // 2000 with style 9; a slower finish gives a negative difference with style 10, and a tie
    // gives 0 with style 0.
    DALText::PrintTime(mTargetDifference, target - finish, target == finish ? 0 : finish < target ? 9 : 10);

    GetDamageString(mDamageDescription, id);
    GetBonusString(mPositionDescription, position);
    // Must follow the titles, the cash value and the time difference written above, because it
    // replaces or blanks some of them.
    StoreFormatInformation(result);
    SetupMainTitle(position);

    int racers = s->RacerCount();
    // For type 8 the count is asked per player, with the full racer count as the fallback.
    if (type == 8) racers = Ask(3010, racers, mPlayer);
    FormatInts(mPlacement, kTextSize, Text(0xD87B77D5), {position, racers});

    // With either id at 1 a heat record is not enough: its state must also be the finished one, or
    // the rewards are withdrawn.
    const bool shared = Ask(3036, 0) == 1 || Ask(3035, 0) == 1;
    if (!recorded || (shared && state != kFinishedState)) InvalidateRewards();
}

// The id serves a text hash as an int, so it is cast back to unsigned before the lookup.
void DL_PR_GetRewards::SetupMainTitle(int ranking) { Copy(mMainTitle, kTextSize, uint32_t(Ask(4005, 0, ranking))); }

void DL_PR_GetRewards::GetDamageString(char* text, int opponent) const {
    static constexpr uint32_t kBySeverity[5] = {0x95E7A457, 0xB4CDA67E, 0x52B496DF, 0x5269EBA4, 0x48EDF374};
    const int severity = Race() ? Race()->OpponentDamageSeverity(opponent) : 0;
    // A severity outside 0 to 4 uses the first entry, which keeps the index inside the table.
    uint32_t hash = severity >= 0 && severity <= 4 ? kBySeverity[severity] : kBySeverity[0];
    // The highest severity drops to the entry below it when either id is 1.
    if (severity == 4 && (Ask(3036, 0) == 1 || Ask(3035, 0) == 1)) hash = kBySeverity[3];
    Copy(text, kTextSize, hash);
}

void DL_PR_GetRewards::GetBonusString(char* text, int ranking) const {
    // Places 1 to 3 have their own texts; every other value, including the 0 of a missing record,
    // uses the fourth.
    const uint32_t hash = ranking == 1 ? 0xE8ECC04F : ranking == 2 ? 0xE8ECBF9A : ranking == 3 ? 0xE8ECC01E : 0xE8ECC064;
    FormatInts(text, kTextSize, Text(hash), {ranking});
}

// Relies on Execute having filled the general texts. A type outside all the ranges, such as 15, 22
// or -1, keeps them.
void DL_PR_GetRewards::StoreFormatInformation(float resultValue) {
    const int type = RaceTypeWithEvent();
    // The default of 1 keeps the cash line when the id is not served; only a served 0 empties it.
    if (Ask(3033, 1) == 0) mCashLabel[0] = mCashValue[0] = '\0';
    if (In(type, 0, 8) || In(type, 12, 14)) {
        mHideTopLine = false;
    } else if (In(type, 9, 11) || In(type, 23, 31)) {
        mHideTopLine = true;
        Copy(mRewardTitles[2], kTextSize, 0xA868D3AB);
        // These types are not run against a target time, so the difference is emptied.
        mTargetDifference[0] = '\0';
    } else if (In(type, 16, 18)) {
        Copy(mFinishTitle, kTextSize, 0x78695305);
        mHideTopLine = false;
    } else if (In(type, 19, 21)) {
        mHideTopLine = true;
        Copy(mTargetTitle, kTextSize, 0x1D594779);
        Copy(mRewardTitles[2], kTextSize, 0x1B2481D2);
        // The field that holds the time difference for other types carries the distance reached
        // here.
        Stats::FormatStatString(mTargetDifference, resultValue, Stats::kDistance);
    }
}

// Empties the fields that have no meaning without a result and marks the others as not finished.
// Titles and the three reward values stay.
void DL_PR_GetRewards::InvalidateRewards() {
    mPlacement[0] = mTargetDifference[0] = mCashValue[0] = '\0';
    for (char* t : {mYourScore, mTargetValue, mFinishValue, mPositionDescription}) Copy(t, kTextSize, kNotFinished);
}

void GetPostRaceInfo::Execute() {
    // The first match wins, so the order is the priority: with 3050 and 3036 both at 1 the kind is
    // 7, not 5.
    if (Race() != nullptr && Race()->SkipFEDemo()) mPostRaceKind = 8;
    else if (Ask(3050, 0) == 1) mPostRaceKind = 7;
    else if (Ask(3036, 0) == 1) mPostRaceKind = 5;
    else mPostRaceKind = 1;
}

// ---- Series standings ----

SeriesStanding::SeriesStanding(const char* position, const char* name, const char* total, const char* round1,
                               const char* round2, const char* round3, unsigned opponent, unsigned ranking, int order)
    : mOpponent(opponent), mRanking(ranking), mEventOrder(order) {
    // All texts are copied, because the caller builds them in buffers that last for one pass of
    // its loop.
    Copy(mPosition, kTextSize, position);
    Copy(mName, kTextSize, name);
    Copy(mTotal, kTextSize, total);
    Copy(mRounds[0], kTextSize, round1);
    Copy(mRounds[1], kTextSize, round2);
    Copy(mRounds[2], kTextSize, round3);
}

void DL_PR_GetSeriesStandings::FormatRoundResult(char* text, DL_PR_GetStatsList::eDALUnits units, float value) {
    // Execute puts exactly -1 into a score before asking for it, so an equal comparison finds the
    // ones that were not supplied.
    if (value == -1.0f) Copy(text, Stats::kValueSize, "ERROR");
    else Stats::FormatStatString(text, value, units);
}

uint32_t DL_PR_GetSeriesStandings::GetRoundName() {
    static constexpr uint32_t kRounds[3] = {0x938AE111, 0x938AE112, 0x938AE113};
    const int heat = Ask(3012, -1);
    // Heats count from 0. Any other value, including the -1 of a missing id, gives the title that
    // the final page also uses.
    return heat >= 0 && heat <= 2 ? kRounds[heat] : 0x2A65B522;
}

// Fills the headings even without an event, then builds one row per existing opponent, sorts the
// rows by ranking and finally looks up where the local players ended up.
void DL_PR_GetSeriesStandings::Execute() {
    mTitle[0] = '\0';
    mPlayer1Row = mPlayer2Row = -1;
    const char* notFinished = Text(kNotFinished);
    const char* notRun = Text(kNotRunText);
    constexpr int kHeading = 32;
    Copy(mTitle, kHeading, GetRoundName());
    Copy(mHeadings[0], kHeading, 0x76E9C8FA);
    Copy(mHeadings[1], kHeading, 0x938AE111);
    Copy(mHeadings[2], kHeading, 0x938AE112);
    Copy(mHeadings[3], kHeading, 0x938AE113);
    int type = -1;
    DALRaceSource* s = Race();
    if (s == nullptr || !s->EventRaceType(type)) type = -1;
    Copy(mHeadings[4], kHeading, In(type, 19, 21) ? 0x121FE688u : In(type, 23, 31) ? 0x9AA3EAA1u : 0xCE62B474u);
    // The final page replaces the round name written above, so this has to come after it.
    if (mFinal) Copy(mTitle, kHeading, 0x2A65B522);
    mList.clear();
    if (s == nullptr || !s->EventExists()) return;

    const int heat = Ask(3012, -1);
    int player1 = -1, player2 = -1;
    const bool hasFirst = s->LocalPlayerOpponent(false, player1);
    // The second player counts only if both lookups succeed and name different opponents;
    // otherwise one player would be marked in two rows. The test reads player1, so it comes before
    // player1 is reset.
    if (!s->LocalPlayerOpponent(true, player2) || !hasFirst || player2 == player1) player2 = -1;
    if (!hasFirst) player1 = -1;
    // order is the position in the event's list and goes into the row unchanged; a skipped
    // opponent leaves a gap in the numbers.
    for (int order = 0; order < s->EventOpponentCount(); ++order) {
        const int id = s->EventOpponentId(order);
        if (!s->OpponentExists(id)) continue;
        char name[32] = "";
        gTheDALManager.GetString(18009, name, int(sizeof name), id, -1, -1);
        int ranking = 0;
        float score = 0.0f;
        uint32_t reason = 0;
        // Mend: an opponent without a heat record of the event counts as not finished.
        const bool recorded = s->HeatStat(id, 3, ranking, score, reason);
        char position[kTextSize];
        FormatInts(position, kTextSize, Text(kPositionFormat), {ranking});
        float scores[4];
        for (int r = 0; r < 4; ++r) {
            // Marks the score as missing until the manager supplies one.
            scores[r] = -1.0f;
            gTheDALManager.GetFloat(18000, scores[r], id, r, -1);
        }
        char rounds[4][Stats::kValueSize]; // rounds 1-3, then the total
        for (int r = 0; r < 4; ++r) {
            const float v = scores[r];
            if (In(type, 16, 18)) FormatRoundResult(rounds[r], Stats::kTime, v);
            else if (In(type, 19, 21)) FormatRoundResult(rounds[r], Stats::kDistance, v);
            else if (In(type, 23, 31)) FormatRoundResult(rounds[r], Stats::kPoints, v);
            else {
                const DALFormatArg args[] = {DALFormatArg::Decimal(double(v)), DALFormatArg::Text(Text(Stats::kPointsLabel))};
                DALText::Format(rounds[r], Stats::kValueSize, "{0:f.2}", args);
            }
        }
        int states[3];
        for (int r = 0; r < 3; ++r) {
            states[r] = Ask(18006, -1, id, r);
            // States 0 and 6 keep the figure formatted above; any other state asks for a text to
            // put in its place.
            if (states[r] != 0 && states[r] != int(kFinishedState))
                gTheDALManager.GetString(18010, rounds[r], Stats::kValueSize, id, r, -1);
        }
        // Comes after the state texts so that rounds still to be run say so, whatever their state.
        // In heat 0 that is rounds 2 and 3, in heat 1 only round 3.
        if (heat == 0) Copy(rounds[1], Stats::kValueSize, notRun), Copy(rounds[2], Stats::kValueSize, notRun);
        if (heat == 1) Copy(rounds[2], Stats::kValueSize, notRun);
        const bool king = Ask(18008, 0, id) == 1;
        const bool anyRetired = states[0] == int(kRetired) || states[1] == int(kRetired) || states[2] == int(kRetired);
        // With 18008 at 1 only the retired rounds are marked and the total stays. For the others a
        // single retired round, or a missing record, marks all three rounds and the total.
        if (king) {
            for (int r = 0; r < 3; ++r)
                if (states[r] == int(kRetired)) Copy(rounds[r], Stats::kValueSize, notFinished);
        } else if (anyRetired || !recorded) {
            for (char* t : rounds) Copy(t, Stats::kValueSize, notFinished);
        }
        // The total sits in the last buffer but is passed ahead of the rounds, as the constructor
        // expects.
        mList.push_back(std::make_unique<SeriesStanding>(position, name, rounds[3], rounds[0], rounds[1], rounds[2],
                                                         unsigned(id), unsigned(ranking), order));
    }
    // Equal rankings may come out in either order, since this sort is not stable.
    std::sort(mList.begin(), mList.end(), [](const auto& a, const auto& b) { return a->mRanking < b->mRanking; });
    // The player rows can be found only now, because sorting moves them.
    for (size_t i = 0; i < mList.size(); ++i) {
        if (int(mList[i]->mOpponent) == player1) mPlayer1Row = int(i);
        if (player2 >= 0 && int(mList[i]->mOpponent) == player2) mPlayer2Row = int(i);
    }
}

// ---- Practice ----

void DL_PR_GetPracticeResults::Execute() {
    DALRaceSource* s = Race();
    if (s == nullptr) return;
    // The page depends on the mode of the type, not on the type number itself.
    const GRaceMode mode = s->RaceModeOfType(RaceTypeWithEvent());
    auto readFloat = [](int id) {
        float v = 0.0f;
        gTheDALManager.GetFloat(id, v, 0, -1, -1);
        return v;
    };
    // Returns before anything is written, so titles and values keep their contents.
    if (mode == GRaceMode::None) return;
    // A drift result is a single line of points; the second title and value are not written.
    if (mode == GRaceMode::Drift) {
        Copy(mTitles[0], 32, 0xC2A4B8FCu);
        Stats::FormatStatString(mValues[0], Ask(1073, 0, 0), Stats::kPoints);
        return;
    }
    // Drag shows the top speed and the remaining modes the average speed; both then share the race
    // time on the second line.
    if (mode == GRaceMode::Drag) {
        Copy(mTitles[0], 32, 0x236B8FF2u);
        Stats::FormatStatString(mValues[0], readFloat(1000), Stats::kSpeedDisplay);
    } else {
        Copy(mTitles[0], 32, 0x5229AA74u);
        Stats::FormatStatString(mValues[0], readFloat(1001), Stats::kSpeedDisplay);
    }
    Copy(mTitles[1], 32, 0xEBC52B1Eu);
    Stats::FormatStatString(mValues[1], readFloat(1008), Stats::kTime);
}

// ---- Matchup ----

EventMatchupResult::EventMatchupResult(const char* position, const char* name, const char* result, unsigned grid,
                                       eRacerType type)
    : mGridNumber(grid), mRacerType(type) {
    Copy(mPosition, kTextSize, position);
    Copy(mName, kTextSize, name);
    Copy(mResult, kTextSize, result);
}

float GetMatchupResults::GetTopRired(float metresPerSecond) {
    // Converts to mph first, and from there to km/h when 5052 is 1: 50 m/s gives about 111.85 mph,
    // then about 180 km/h.
    float v = metresPerSecond * 2.23699f;
    if (Ask(5052, 0) == 1) v *= 1.60931f;
    return v;
}

void GetMatchupResults::SetupTableTitle(int type) {
    if (In(type, 0, 7) || In(type, 9, 14)) {
        Copy(mTitle, 32, 0xCCCA8DB3u);
    } else if (type == 8) {
        Copy(mTitle, 32, 0xF276BB08u);
        // Only type 8 writes the subtitle.
        Copy(mSubtitle, 32, 0x3F70F7C9u);
    } else if (In(type, 16, 21) || In(type, 23, 31)) {
        // Heats count from 0 and the title from 1, so heat 0 is shown as 1.
        FormatInts(mTitle, 32, Text(0xBE57A5A4), {Ask(3012, 0) + 1});
    }
}

namespace {

// A racer's one result: its finish state's text, else its figure by race type.
void MatchupStat(char* text, const DALRacerView& r, int type) {
    // The finish reason is compared as a whole number, not bit by bit. A match replaces the
    // figure, so a racer who is out shows the reason and not a time.
    const struct {
        uint32_t mState, mText;
    } kStates[] = {{42, 0x5ABE2E76}, {74, 0xC1447D20}, {522, 0x6D83E1DC}, {1034, 0x6AA125C1}, {10, kNotFinished}};
    for (const auto& s : kStates)
        if (r.mFinishReason == s.mState) return Copy(text, 32, s.mText);
    // A type outside these ranges leaves the text untouched, which is why callers start with an
    // empty one.
    if (In(type, 0, 2) || In(type, 6, 8)) {
        Stats::FormatStatString(text, r.mRaceTimer, Stats::kTime);
    } else if (In(type, 3, 5)) {
        Stats::FormatStatString(text, r.mTotalCheckpointSpeed, Stats::kSpeedKph);
    } else if (In(type, 9, 11) || In(type, 23, 31)) {
        Stats::FormatStatString(text, int(r.mPoints), Stats::kPoints);
    } else if (In(type, 12, 14)) {
        Stats::FormatStatString(text, r.mBestLapTime, Stats::kTime);
    } else if (In(type, 16, 18)) {
        // Two results share one line for these types. The localised format decides how time and
        // speed are arranged, and the caller's buffer must hold EventMatchupResult::kTextSize
        // characters.
        char time[Stats::kValueSize], speed[Stats::kValueSize];
        Stats::FormatStatString(time, r.mRaceTimer, Stats::kTime);
        Stats::FormatStatString(speed, GetMatchupResults::GetTopRired(r.mTopSpeed), Stats::kSpeedDisplay);
        const DALFormatArg args[] = {DALFormatArg::Text(time), DALFormatArg::Text(speed)};
        DALText::Format(text, EventMatchupResult::kTextSize, Text(0x19C4712B), args);
    } else if (In(type, 19, 21)) {
        Stats::FormatStatString(text, r.mWheelieDistance, Stats::kDistance);
    }
}

} // namespace

// Builds the rows in order of place by searching the racers once for each place, within each class
// group in turn.
void GetMatchupResults::Execute() {
    DALRaceSource* s = Race();
    if (s == nullptr) return;
    const int racers = Ask(3009, s->RacerCount());
    const int type = DALPostRace::RaceType();
    SetupTableTitle(type);
    // Type 8 lists group 0 completely before group 1; for the other types only group 0 is walked.
    const int groups = type == 8 ? 2 : 1;
    const int first = s->LocalPlayerRacer(false), last = s->LocalPlayerRacer(true);
    for (int g = 0; g < groups; ++g) {
        for (int p = 1; p <= racers; ++p) {
            for (int i = 0; i < s->RacerCount(); ++i) {
                DALRacerView r;
                // A racer whose ranking is 0 matches no place, since places start at 1, and so
                // gets no row.
                if (!s->GetRacer(i, r) || r.mRanking != p || s->RacerClassGroup(i) != g) continue;
                char position[EventMatchupResult::kTextSize], result[EventMatchupResult::kTextSize] = "";
                FormatInts(position, EventMatchupResult::kTextSize, Text(kPositionFormat), {r.mRanking});
                MatchupStat(result, r, type);
                EventMatchupResult::eRacerType kind = EventMatchupResult::kOther;
                int featured = 0;
                // A local player is marked as such before the featured attribute is read. The
                // second player must have a valid index that differs from the first's.
                if (i == first) kind = EventMatchupResult::kPlayer1;
                else if (last >= 0 && last != first && i == last) kind = EventMatchupResult::kPlayer2;
                else if (s->RacerAttribInt(i, kFeaturedAttrib, featured) && (featured == 2 || featured == 3))
                    kind = EventMatchupResult::kFeatured;
                int opponent = 0;
                // Grid number 0 stands for a racer without an opponent id.
                const unsigned grid = s->RacerOpponentId(i, opponent) ? unsigned(s->OpponentGridNumber(opponent)) : 0u;
                char name[32];
                Copy(name, 32, r.mName);
                mList.push_back(std::make_unique<EventMatchupResult>(position, name, result, grid, kind));
                // One racer is taken per place and group, so the search moves on to the next
                // place.
                break;
            }
        }
    }
    // Drag-style types 16 to 21 are listed by grid number. The stable sort keeps racers with equal
    // numbers in the order of place built above.
    if (In(type, 16, 21))
        std::stable_sort(mList.begin(), mList.end(), [](const auto& a, const auto& b) { return a->mGridNumber < b->mGridNumber; });
}

void DL_PR_GetStandingsList::Execute() {
    // The list and both class results are emptied before the first return, so a missing race
    // status leaves no rows from an earlier race.
    mList.clear();
    mClassResults[0].reset();
    mClassResults[1].reset();
    DALRaceSource* s = Race();
    if (s == nullptr || !s->HasRaceStatus()) return;
    const int type = DALPostRace::RaceType();
    const bool classes = type == 8;
    // By place: a racer without one (0) is not in the standings.
    for (int p = 1; p <= s->RacerCount(); ++p) {
        for (int i = 0; i < s->RacerCount(); ++i) {
            DALRacerView r;
            if (!s->GetRacer(i, r) || r.mRanking != p) continue;
            char position[DL_PR_PlayerStanding::kTextSize], result[EventMatchupResult::kTextSize] = "";
            FormatInts(position, DL_PR_PlayerStanding::kTextSize, Text(kPositionFormat), {p});
            MatchupStat(result, r, type);
            // The texts here are name, place and result, and the place is also the row's tag.
            mList.push_back(std::make_unique<DL_PR_PlayerStanding>(r.mName, position, result, 0u, unsigned(p)));
            const int group = s->RacerClassGroup(i);
            // Places are visited from 1 upwards, so the first racer found in a group is its best.
            // With group 1 in places 2 and 4, place 2 is kept and 4 finds the slot taken.
            if (classes && (group == 0 || group == 1) && !mClassResults[group])
                mClassResults[group] = std::make_unique<DL_PR_PlayerStanding>(r.mName, position, result, 0u, unsigned(p));
            break;
        }
    }
}

void GetEventMatchupType::Execute() {
    const int type = DALPostRace::RaceType();
    // Types 15, 22 and -1 match none of these ranges and leave mMatchupType as it was.
    if (type == 8) mMatchupType = 2;
    else if (In(type, 16, 21)) mMatchupType = 1;
    else if (In(type, 0, 7) || In(type, 9, 14) || In(type, 23, 31)) mMatchupType = 0;
}
