// The leaderboard, position and sector commands over the race status, the
// racers' opponent records and the localised texts.
#include "data/dal_hud_standings.h"

#include "data/dal_hud_source.h"
#include "data/dal_manager.h"
#include "data/dal_post_race.h"
#include "data/dal_race_source.h"
#include "data/dal_text_calls.h"

#include <cmath>
#include <cstdio>
#include <strings.h>

namespace DALRacerCommands {

namespace {

// Keeps HUD texts in fixed buffers that the getters hand out between runs. SetupNewRaceMode must
// run before Execute, since it stores what the later calls rely on: the player or racer index, the
// race variant and the racer count. Execute then rewrites the texts from the current race and HUD
// sources. Names, owners, colours of sectors and class checks are instead looked up when a getter
// is called, so they can change without another Execute.
constexpr int kDalRacersInClass = 3010;
constexpr uint32_t kDisconnected = 0x20A, kBusted = 0x8A, kKnockedOut = 0x1A, kCrashed = 0x2A;
constexpr int kBoardTimeText = 32;

// Seconds become timer ticks before printing. Callers pass a buffer of kBoardTimeText characters.
void TimeText(char* out, float seconds) { DALText::PrintTime(out, DALHud::Ticks(seconds), 0); }

} // namespace

// Leaderboard ---------------------------------------------------------------

LeaderboardCmd::LeaderboardCmd() {
    // mVoip and mColor have no initialisers in the class, so this loop gives them their first
    // values. The single space is the marker HasScoreToToggleTo tests for.
    for (int i = 0; i < kRows; ++i) {
        std::snprintf(mSecond[i], kTextSize, " ");
        mVoip[i] = kHideScript;
        mColor[i] = kNormalScript;
    }
}

// The null test stands before RacerCount because the call goes through the pointer. With four
// racers, row 3 passes and row 4 fails although the arrays have six rows.
bool LeaderboardCmd::InRange(int i) const {
    DALRaceSource* race = DALHud::Race();
    return i >= 0 && i < kRows && race != nullptr && i < race->RacerCount();
}

void LeaderboardCmd::SetupNewRaceMode(IPlayer* player, int) {
    if (player == nullptr) return;
    int index = -1;
    DALRacerView own;
    // The player is stored only when a racer record is found; otherwise mPlayer keeps its earlier
    // value, null on a new command.
    if (DALHud::PlayerRacer(player, index, own)) {
        mPlayer = player;
        // A player at index 6 or higher has no row to colour.
        if (index < kRows) mColor[index] = kPlayerScript;
    }
    std::snprintf(mTargetTime, sizeof mTargetTime, "%s", kNoScore);
    mRaceVariant = DALHud::RaceVariant();
}

void LeaderboardCmd::Execute() {
    int own = -1;
    DALRacerView r;
    // Both early returns come before any write, so the previous texts stay when the player has no
    // racer or opponent record.
    if (!DALHud::PlayerRacer(mPlayer, own, r)) return;
    DALRaceSource* race = DALHud::Race();
    int opponent = 0;
    if (!race->RacerOpponentId(own, opponent)) return;
    const float target = race->OpponentTargetTime(opponent);
    // The target time is scaled by the distance done. With a target of 100 s and 25 percent of the
    // lap driven, the schedule is 25 s, so a lap timer of 26 s gives a delta of +1 s.
    const float delta = mRaceVariant == 5 ? r.mLapTimer - target * r.mLapPercent / 100.0f
                                          : r.mRaceTimer - target * r.mHudPercent / 100.0f;
    char time[kBoardTimeText];
    // The magnitude is printed alone because the sign is added below; a delta of exactly zero
    // reads "+" and is not ahead.
    TimeText(time, std::fabs(delta));
    mAhead = delta < 0.0f;
    std::snprintf(mTargetTime, sizeof mTargetTime, "%s%s", mAhead ? "-" : "+", time);
    const int ownClass = race->RacerClassGroup(own);
    // ScoreRow indexes the row arrays without a check of its own, so this limit keeps it inside
    // them.
    const int n = race->RacerCount() < kRows ? race->RacerCount() : kRows;
    for (int i = 0; i < n; ++i)
        if (unsigned(race->RacerClassGroup(i)) == unsigned(ownClass)) ScoreRow(i, own);
}

void LeaderboardCmd::ScoreRow(int i, int own) {
    DALRaceSource* race = DALHud::Race();
    DALRacerView r;
    if (!race->GetRacer(i, r)) return;
    char* score = mScores[i];
    auto copy = [score](uint32_t hash) { std::snprintf(score, kTextSize, "%s", DALPostRace::Text(hash)); };
    // These three returns skip the ranking step at the end, so the row's second text stays as it
    // was.
    if (r.FinishedAs(kDisconnected)) return copy(kDisconnectedText);
    if (r.FinishedAs(kBusted)) return copy(kBustedText);
    if (r.FinishedAs(kKnockedOut)) return copy(kKnockedOutText);
    switch (mRaceVariant) {
    case 1:
    case 3: {
        float t = 0.0f;
        DALHudSource* hud = DALHud::GetSource();
        // The estimate is asked for row i against the player. Zero or more gets a "+", a negative
        // one gets no added sign, and a failed estimate gives dashes.
        if (i != own && hud != nullptr && hud->EstimateTimeAhead(i, own, t)) {
            char time[kBoardTimeText];
            TimeText(time, t);
            std::snprintf(score, kTextSize, "%s%s", t >= 0.0f ? "+" : "", time);
        } else {
            std::snprintf(score, kTextSize, "%s", kNoScore);
        }
        break;
    }
    case 4: PrintStat(score, kTextSize, r.mPoints, kPrintWhole); break;
    case 5:
        // A best lap of zero or less counts as no lap yet.
        if (r.mBestLapTime <= 0.0f)
            std::snprintf(score, kTextSize, "%s", kNoScore);
        else
            PrintStat(score, kTextSize, r.mBestLapTime, kPrintTime);
        break;
    case 2: PrintStat(score, kTextSize, GetLocalizedRiredFromKPH(r.mTotalCheckpointSpeed), kPrintTenths); break;
    case 6: std::snprintf(score, kTextSize, "<round time>"); break;
    case 7: std::snprintf(score, kTextSize, "<long dist>"); break;
    case 8:
    case 9:
    case 10: std::snprintf(score, kTextSize, "<round score>"); break;
    // Clearing the text keeps a score from an earlier run from showing.
    default: score[0] = '\0'; break;
    }
    // Unlike the returns above, a crash replaces the score after the switch and still lets the
    // ranking text be refreshed.
    if (r.FinishedAs(kCrashed)) copy(kCrashedText);
    if (r.mHudRanking == 0)
        std::snprintf(mSecond[i], kTextSize, " ");
    else
        DALText::Format(mSecond[i], kTextSize, DALPostRace::Text(kRankingPattern), {DALFormatArg::Int(r.mHudRanking)});
}

const char* LeaderboardCmd::GetRacerName(int i) const {
    DALRacerView r;
    return InRange(i) && DALHud::Race()->GetRacer(i, r) ? r.mName : "";
}

bool LeaderboardCmd::ShouldDisplay(int i) const {
    int own = -1;
    DALRacerView r;
    if (!InRange(i) || !DALHud::PlayerRacer(mPlayer, own, r)) return false;
    DALRaceSource* race = DALHud::Race();
    // The same class comparison as in Execute, so the rows shown are the ones it scores.
    return unsigned(race->RacerClassGroup(i)) == unsigned(race->RacerClassGroup(own));
}

int LeaderboardCmd::GetLeaderboardIndex(int i) const {
    DALRacerView r;
    // Turns a ranking that counts from 1 into an index from 0: ranking 4 answers 3.
    return InRange(i) && DALHud::Race()->GetRacer(i, r) ? r.mRanking - 1 : -1;
}

bool LeaderboardCmd::HasScoreToToggleTo(int i) const { return InRange(i) && strcasecmp(mSecond[i], " ") != 0; }

// Position -------------------------------------------------------------------

void PositionCmd::SetupNewRaceMode(IPlayer* player, int) {
    if (player == nullptr || DALHud::Race() == nullptr) return;
    mNumRacers = DALHud::ReadInt(kDalRacersInClass, mNumRacers, DALHud::SettingsIndex(player));
    mRaceVariant = DALHud::RaceVariant();
    int index = -1;
    DALRacerView r;
    if (DALHud::PlayerRacer(player, index, r)) mRacerIndex = index;
}

void PositionCmd::Execute() {
    DALRaceSource* race = DALHud::Race();
    DALRacerView r;
    // A missing race, an unreadable racer or a ranking of 0 or less all give the dash that
    // GetShowPosition treats as unknown.
    if (race != nullptr && race->GetRacer(mRacerIndex, r) && r.mHudRanking > 0)
        std::snprintf(mPosition, sizeof mPosition, "%u", unsigned(r.mHudRanking) % 100u); // the field holds two digits
    else
        std::snprintf(mPosition, sizeof mPosition, "-");
}

bool PositionCmd::GetShowPosition() const {
    // These variants hide the number even when the ranking is known.
    if (mRaceVariant >= 6 && mRaceVariant <= 10) return false;
    return strcasecmp(mPosition, "-") != 0;
}

// Sectors -------------------------------------------------------------------

void SectorDisplayCmd::SetupNewRaceMode(IPlayer* player, int) {
    DALRaceSource* race = DALHud::Race();
    if (race == nullptr) return;
    int index = -1;
    DALRacerView r;
    if (DALHud::PlayerRacer(player, index, r)) mRacerIndex = index;
    // GetSectorOwner uses this count as its upper bound; while it is 0, valid sectors read as
    // unowned.
    mNumRacers = race->RacerCount();
}

void SectorDisplayCmd::Execute() {
    DALHudSource* hud = DALHud::GetSource();
    if (DALHud::Race() == nullptr || hud == nullptr) return;
    for (int i = 0; i < kSectors; ++i) PrintStat(mTexts[i], kTextSize, hud->SectorBestPoints(i), kPrintWhole);
}

const char* SectorDisplayCmd::GetSectorOwner(int sector) const {
    DALRaceSource* race = DALHud::Race();
    DALHudSource* hud = DALHud::GetSource();
    if (race == nullptr || sector < 0 || sector >= kSectors) return nullptr;
    // Without a HUD source the owner becomes -1 and falls through to kUnowned. Null is kept for a
    // missing race or a sector outside the range.
    const int owner = hud != nullptr ? hud->SectorOwner(sector) : -1;
    DALRacerView r;
    if (owner >= 0 && owner < mNumRacers && race->GetRacer(owner, r)) return r.mName;
    return kUnowned;
}

uint32_t SectorDisplayCmd::GetSectorColorScript(int sector) const {
    DALHudSource* hud = DALHud::GetSource();
    if (DALHud::Race() == nullptr || hud == nullptr || sector < 0 || sector >= kSectors) return 0;
    // An unowned sector's -1 never matches a racer index of 0 or more, so it takes kOtherScript.
    return hud->SectorOwner(sector) == mRacerIndex ? kOwnScript : kOtherScript;
}

float SectorDisplayCmd::GetPerectComplete() const {
    DALRaceSource* race = DALHud::Race();
    DALRacerView r;
    return race != nullptr && race->GetRacer(mRacerIndex, r) ? r.mSectorPercent : 0.0f;
}

bool SectorDisplayCmd::IsSectorOwned(int sector) const {
    const char* owner = GetSectorOwner(sector);
    // The null test must come first, as strcasecmp needs two real strings.
    return owner != nullptr && strcasecmp(owner, kUnowned) != 0;
}

} // namespace DALRacerCommands
