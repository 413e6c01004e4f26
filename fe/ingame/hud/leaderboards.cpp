// The leaderboards' rows, their name/score toggle and the target-time line.
#include "fe/ingame/hud/leaderboards.h"

#include "data/dal_hud_source.h"
#include "data/dal_manager.h"
#include "data/dal_race_source.h"
#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_object_api.h"
#include "fe/ingame/hud/hud_calls.h"
#include "foundation/base/name_hash.h"
#include "sim/iface/hook_call.h"

namespace {

using FE::String::LocArg;

// Draws the race standings in two forms, both filled from a leaderboard command that the data
// manager handles. StartNewMode sizes the board for the race and hides it; Update then fades it in
// or out with the player's option and prints the entries. The full list has one text per row for
// name and score and alternates them through a small state machine, while the compact list shows
// both and refills at an interval. Each entry of the command names the row it belongs on, so entry
// order and row order may differ. Outside one race variant, both add a target-time line.
constexpr int kBoardDalOption = 5043, kBoardDalRacersInClass = 3010;
constexpr int kSectorShootout = 4; // the race variant without a target time
// One tick is 1/4000 s, so 4000 ticks make one second.
constexpr float kBoardSecondsPerTick = 0.00025f;

const u32 kBoardHide = bStringHash("HIDE"), kFadeIn = bStringHash("FADEIN"), kFadeOut = bStringHash("FADEOUT");
const u32 kBoardLeave = bStringHash("LEAVE"), kBoardAppear = bStringHash("APPEAR");
const u32 kAhead = bStringHash("AHEAD"), kBehind = bStringHash("BEHIND");
const u32 kVoipUnavailable = bStringHash("VOIP_UNAVAILABLE");
const u32 kTargetLabel = bStringHash("HUD_TARGET_TIME");

unsigned BoardNow() { return Sim::CallOr(0u, gHudCalls.mWorldTimer); }

// The subtraction is unsigned, so it stays right if the clock wraps between the two times. From
// 2000 to 10000 is 8000 ticks, or 2 seconds.
float Seconds(unsigned now, unsigned since) { return float(now - since) * kBoardSecondsPerTick; }

// The option is on unless the player's settings say otherwise.
bool OptionOn(const IPlayer* player) {
    int on = 1;
    gTheDALManager.GetInt(kBoardDalOption, on, DALHud::SettingsIndex(player));
    return on != 0;
}

// Package names count from 1, so callers pass the row index plus one: row 2 with "RACER_%d" finds
// RACER_3.
FEObject* BoardObject(const char* package, const char* format, int row) {
    return FE::Object::FindObject(package, FE::String::HashString(format, row));
}

FEObject* BoardObject(const char* package, const char* name) { return FE::Object::FindObject(package, bStringHash(name)); }

// The text goes in as an argument, not as the format, so braces in a racer's name are printed as
// they are.
void BoardPrint(FEObject* object, const char* text) { FE::String::Printf(object, "{0:s}", {LocArg::Text(text)}); }

int RacersInRace() {
    DALRaceSource* race = DALHud::Race();
    return race ? race->RacerCount() : 0;
}

// The "POS<n>" script on a backing: the backing's height for n rows.
void BackingFor(FEObject* backing, int rows) { FE::Object::SetScript(backing, FE::String::HashString("POS%d", rows), true); }

// Label and time get the same script, so they change together when the racer passes or falls
// behind the target.
void TargetTimeLine(DALRacerCommands::LeaderboardCmd& command, FEObject* label, FEObject* time) {
    FE::String::SetLanguageHash(label, kTargetLabel);
    BoardPrint(time, command.GetTargetTime());
    const u32 script = command.IsAheadOfTarget() ? kAhead : kBehind;
    FE::Object::SetScript(label, script, false);
    FE::Object::SetScript(time, script, false);
}

} // namespace

// The full-screen list --------------------------------------------------------

LeaderBoard::LeaderBoard(FEngHud* hud, const char* package, int)
    : HudLeaderboard(hud, package, "HUD_LeaderBoard") {
    mGroup = BoardObject(package, "LEADERBOARDGROUP");
    RegisterGroup(bStringHash("LEADERBOARDGROUP"));
    RegisterGroup(bStringHash("LBBACKING_BOTTOM"));
    mBacking = FE::Object::FindObject(package, FEHash("LBBACKING_BOTTOM"));
    for (int i = 0; i < kRows; ++i) {
        Row& r = mRows[i];
        r.mGroup = BoardObject(package, "RACER_%d", i + 1);
        r.mName = BoardObject(package, "RACER_POSITION_%d", i + 1);
        r.mPosition = BoardObject(package, "POSITION_%d", i + 1);
        r.mVoip = BoardObject(package, "VOIP_ICON_RACER_%d", i + 1);
    }
    // These two names carry on the numbering of the row names but belong to the target line, not
    // to a racer.
    mTargetLabel = BoardObject(package, "RACER_POSITION_13");
    mTargetTime = BoardObject(package, "RACER_POSITION_14");
    mTargetBacking = BoardObject(package, "BASEPOLY_6");
    // The list starts hidden; the first Update with the option on fades it in.
    FE::Object::SetScript(mGroup, kBoardHide, true);
}

// Acts as a switch: the same event shows a hidden list and dismisses a shown one. Update therefore
// sends it only when the list is not shown.
void LeaderBoard::OnEvent(eHudEvent event) {
    if (event != kHudEventNone) return;
    if (mShown) {
        Leave();
        return;
    }
    // Mend: shown is its own flag, so a world clock still at 0 does not
    // read as hidden and fade the list in again every update.
    mShown = true;
    mShownSince = BoardNow();
    // Every showing begins with names, and the time until the first swap counts from this moment.
    mToggleState = kNames;
    FE::Object::SetScript(mGroup, kFadeIn, false);
}

void LeaderBoard::Leave() {
    FE::Object::SetScript(mGroup, kFadeOut, true);
    mShown = false;
    mShownSince = 0;
}

void LeaderBoard::StartNewMode(IPlayer* player, int eventType) {
    DALRaceSource* race = DALHud::Race();
    // Without a race and its parameters the former variant and row count stay, but the list is
    // still hidden and the command set up again.
    if (race && race->HasRaceStatus() && race->HasRaceParameters()) {
        mVariant = DALHud::RaceVariant();
        mRowCount = RacersInRace();
        // The target time takes a row of its own: 8 racers use the POS9 backing, or POS8 in the
        // variant without a target.
        BackingFor(mBacking, mVariant == kSectorShootout ? mRowCount : mRowCount + 1);
        for (int i = 0; i < kRows; ++i) FE::Object::SetVisibility(mRows[i].mGroup, i < mRowCount);
        // The row just below the last racer makes space for the target line, so it is shown but
        // blanked. With 8 racers that is index 8; with all 12 rows in use there is none left to
        // blank.
        if (mVariant != kSectorShootout && mRowCount >= 0 && mRowCount < kRows) {
            Row& target = mRows[mRowCount];
            FE::Object::SetVisibility(target.mGroup, true);
            FE::Object::SetScript(target.mVoip, kVoipUnavailable, true);
            BoardPrint(target.mName, "");
            BoardPrint(target.mPosition, "");
        }
    }
    // Clearing the flag makes the next Update fade the list in afresh if the option is on.
    mShown = false;
    mShownSince = 0;
    FE::Object::SetScript(mGroup, kBoardHide, true);
    mToggleState = kNames;
    mCommand.SetupNewRaceMode(player, eventType);
}

// Cycles names, leaving for scores, scores, leaving for names. The two leaving states wait until a
// row's group has its APPEAR script set, so the text changes between the animations and not during
// them.
void LeaderBoard::ToggleNamesAndScores(unsigned now, float elapsed) {
    // Every row sees the state of the update's start; the last row that
    // moves decides the next one. Mend: at most the 12 rows there are.
    const int state = mToggleState;
    int next = state;
    const int rows = mRowCount < kRows ? mRowCount : kRows;
    for (int i = 0; i < rows; ++i) {
        Row& r = mRows[i];
        switch (state) {
        case kNames:
            // The score flag was stored by the previous Update, as the rows are filled after this
            // step. If no row has a score, the list stays on names.
            if (elapsed >= kToggleSeconds && r.mHasScore) {
                FE::Object::SetScript(r.mGroup, kBoardLeave, true);
                next = kToScores;
            }
            break;
        case kToScores:
            if (FE::Object::IsScriptSet(r.mGroup, kBoardAppear)) {
                next = kScores;
                // The interval restarts when the scores appear, so the animation takes nothing
                // from their time. With toggling off, the list stays on scores from here on.
                if (mToggleScores) mShownSince = now;
            }
            break;
        case kScores:
            // Every row leaves on the way back, including those that kept their name.
            if (mToggleScores && elapsed >= kToggleSeconds) {
                FE::Object::SetScript(r.mGroup, kBoardLeave, true);
                next = kToNames;
            }
            break;
        case kToNames:
            if (mToggleScores && FE::Object::IsScriptSet(r.mGroup, kBoardAppear)) {
                // Restarting the time here gives the names a full interval before the next swap.
                mShownSince = now;
                next = kNames;
            }
            break;
        default: break;
        }
    }
    mToggleState = next;
}

void LeaderBoard::Update(IPlayer* player) {
    const bool on = OptionOn(player);
    if (on && !mShown)
        OnEvent(kHudEventNone);
    else if (!on && mShown)
        Leave();
    if (!mShown) return;

    // The command must be handled before anything is read from it, or the rows would show the
    // previous update's standings.
    gTheDALManager.HandleCommand(&mCommand, -1);
    const unsigned now = BoardNow();
    ToggleNamesAndScores(now, Seconds(now, mShownSince));

    // The text lags behind the state on purpose: while leaving for scores a row still prints its
    // name, and while leaving for names it still prints its score.
    const bool scores = mToggleState == kScores || mToggleState == kToNames;
    for (int i = 0; i < mRowCount && i < DALRacerCommands::LeaderboardCmd::kRows; ++i) {
        if (!mCommand.ShouldDisplay(i)) continue;
        // The entry says which row it fills, so entry 0 may land on row 3. An index outside the
        // rows is skipped, as it would address past the array.
        const int row = mCommand.GetLeaderboardIndex(i);
        if (row < 0 || row >= kRows) continue;
        Row& r = mRows[row];
        r.mHasScore = mCommand.HasScoreToToggleTo(i);
        BoardPrint(r.mPosition, mCommand.GetPosition(i));
        const u32 colour = mCommand.GetColorScript(i);
        FE::Object::SetScript(r.mName, colour, false);
        FE::Object::SetScript(r.mPosition, colour, false);
        FE::Object::SetScript(r.mVoip, mCommand.GetVoipStatusScript(i), false);
        // A row without a score keeps its name while the others show theirs.
        BoardPrint(r.mName, scores && r.mHasScore ? mCommand.GetRacerScore(i) : mCommand.GetRacerName(i));
    }

    if (mVariant != kSectorShootout) {
        TargetTimeLine(mCommand, mTargetLabel, mTargetTime);
    } else {
        // This variant has no target time, so the line and its backing are hidden instead of
        // printed.
        FE::Object::SetVisibility(mTargetBacking, false);
        FE::Object::SetVisibility(mTargetLabel, false);
        FE::Object::SetVisibility(mTargetTime, false);
    }
}

// The compact list ------------------------------------------------------------

LeaderBoard4Up::LeaderBoard4Up(FEngHud* hud, const char* package)
    : HudLeaderboard(hud, package, "HUD_LeaderBoard4Up") {
    // Unlike the full list, each row has a separate score object, so name and score stand side by
    // side and no toggling is needed.
    mGroup = BoardObject(package, "LEADERBOARD4UPGROUP");
    RegisterGroup(bStringHash("LEADERBOARD4UPGROUP"));
    for (int i = 0; i < kRows; ++i) {
        Row& r = mRows[i];
        r.mGroup = BoardObject(package, "RACER_4UP_%d", i + 1);
        r.mName = BoardObject(package, "RACER_POSITION_4UP_%d", i + 1);
        r.mPosition = BoardObject(package, "POSITION_4UP_%d", i + 1);
        r.mScore = BoardObject(package, "RACER_SCORE_4UP_%d", i + 1);
        r.mVoip = BoardObject(package, "VOIP_ICON_RACER_4UP_%d", i + 1);
    }
    mTargetLabel = BoardObject(package, "RACER_POSITION_15");
    mTargetTime = BoardObject(package, "RACER_POSITION_16");
    // The variant is read here and not in StartNewMode, which already relies on it to choose a
    // backing.
    mVariant = DALHud::RaceVariant();
    FE::Object::SetScript(mGroup, kBoardHide, true);
}

void LeaderBoard4Up::OnEvent(eHudEvent event) {
    if (event != kHudEventNone) return;
    if (mShown) {
        Leave();
        return;
    }
    mShown = true;
    mShownSince = BoardNow();
    // Forces the first Update after showing to fill the rows at once instead of waiting for the
    // interval.
    mRefreshed = false;
    FE::Object::SetScript(mGroup, kFadeIn, false);
}

void LeaderBoard4Up::Leave() {
    FE::Object::SetScript(mGroup, kFadeOut, true);
    mShown = false;
    mShownSince = 0;
}

void LeaderBoard4Up::StartNewMode(IPlayer* player, int eventType) {
    mRowCount = RacersInRace();
    int inClass = 0;
    gTheDALManager.GetInt(kBoardDalRacersInClass, inClass, DALHud::SettingsIndex(player));
    FEObject* bottom = BoardObject(mPackage, "LBBACKING_BOTTOM_4UP");
    FEObject* second = FE::Object::FindObject(mPackage, kSecondBacking);
    // Exactly one of the two backings is used and the other hidden. Its height follows the number
    // of racers in the class, while the visible rows follow the number in the race.
    if (mVariant != kSectorShootout) {
        FE::Object::SetScript(bottom, kBoardHide, true);
        BackingFor(second, inClass);
    } else {
        FE::Object::SetScript(second, kBoardHide, true);
        BackingFor(bottom, inClass);
    }
    // With 3 racers, rows 0 to 2 are shown and the rest hidden; more racers than rows simply shows
    // every row.
    for (int i = 0; i < kRows; ++i) FE::Object::SetVisibility(mRows[i].mGroup, i < mRowCount);
    mShown = false;
    mShownSince = 0;
    FE::Object::SetScript(mGroup, kBoardHide, true);
    mCommand.SetupNewRaceMode(player, eventType);
}

void LeaderBoard4Up::Update(IPlayer* player) {
    const bool on = OptionOn(player);
    if (on && !mShown)
        OnEvent(kHudEventNone);
    else if (!on && mShown)
        Leave();
    if (!mShown) return;

    const unsigned now = BoardNow();
    // The stored time means nothing until a first refresh has happened, so the flag is tested
    // before it. Between refreshes the rows keep their last text.
    if (!mRefreshed || Seconds(now, mLastRefresh) > kRefreshSeconds) {
        mRefreshed = true;
        mLastRefresh = now;
        gTheDALManager.HandleCommand(&mCommand, -1);
        for (int i = 0; i < mRowCount && i < DALRacerCommands::LeaderboardCmd::kRows; ++i) {
            if (!mCommand.ShouldDisplay(i)) continue;
            const int row = mCommand.GetLeaderboardIndex(i);
            if (row < 0 || row >= kRows) continue;
            Row& r = mRows[row];
            BoardPrint(r.mPosition, mCommand.GetPosition(i));
            BoardPrint(r.mName, mCommand.GetRacerName(i));
            BoardPrint(r.mScore, mCommand.GetRacerScore(i));
            const u32 colour = mCommand.GetColorScript(i);
            for (FEObject* o : {r.mPosition, r.mName, r.mScore}) FE::Object::SetScript(o, colour, false);
            FE::Object::SetScript(r.mVoip, mCommand.GetVoipStatusScript(i), false);
        }
    }
    // Printed on every update, but from the command as it was last handled, so its values change
    // no faster than the rows.
    if (mVariant != kSectorShootout) TargetTimeLine(mCommand, mTargetLabel, mTargetTime);
}
