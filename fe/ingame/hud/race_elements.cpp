// The race elements' updates and the flashers they raise.
#include "fe/ingame/hud/race_elements.h"

#include "data/dal_manager.h"
#include "fe/engine/localize.h"
#include "fe/ingame/hud/fe_hud.h"
#include "fe/ingame/hud/hud_calls.h"
#include "platform/os_report.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kLapPriority = 3, kSplitPriority = 2, kStagingPriority = 2;
constexpr int kGapTimeText = 32;

// A gap in the timer's text, signed as the player reads it: + behind the car ahead, - ahead of the one behind.
void GapText(char* out, int size, float seconds, char sign) {
    char time[kGapTimeText] = "";
    const int ticks = int(std::lround(double(std::fabs(seconds)) * 4000.0));
    if (gHudCalls.mPrintTime)
        gHudCalls.mPrintTime(ticks, 0, time);
    else
        std::snprintf(time, sizeof time, "%.2f", double(std::fabs(seconds)));
    std::snprintf(out, size_t(size), "%c%s", sign, time);
}

} // namespace

template <class Command>
void CommandElement<Command>::Update(IPlayer* player) {
    gTheDALManager.HandleCommand(&mCommand, -1);
    Shown(player);
}

template class CommandElement<DALRacerCommands::RaceInformationCmd>;
template class CommandElement<DALRacerCommands::SplitTimeCmd>;
template class CommandElement<DALRacerCommands::LapTimeCmd>;
template class CommandElement<DALRacerCommands::TachCmd>;
template class CommandElement<DALRacerCommands::StagingTachCmd>;
template class CommandElement<DALRacerCommands::DragRaceExtraStats>;
template class CommandElement<DALRacerCommands::DriftRaceScores>;
template class CommandElement<DALRacerCommands::LeaderboardCmd>;
template class CommandElement<DALRacerCommands::PositionCmd>;
template class CommandElement<DALRacerCommands::SectorDisplayCmd>;

void HudSplitTime::Shown(IPlayer* player) {
    const unsigned hash = mCommand.GetSplitString();
    if (hash == 0) return;
    char gaps[2 * kGapTimeText + 2] = "";
    char ahead[kGapTimeText + 1] = "", behind[kGapTimeText + 1] = "";
    if (mCommand.GetCarAheadTime() != 0.0f) GapText(ahead, sizeof ahead, mCommand.GetCarAheadTime(), '+');
    if (mCommand.GetCarBehindTime() != 0.0f) GapText(behind, sizeof behind, mCommand.GetCarBehindTime(), '-');
    std::snprintf(gaps, sizeof gaps, "%s%s%s", ahead, *ahead && *behind ? " " : "", behind);
    char text[FEngHud::kMaxMessage];
    std::snprintf(text, sizeof text, "%s %s", Localize::GetLocalizedString(hash), gaps);
    mHud->ShowFlasher(text, DALRacerCommands::kZoomInWhite, kSplitPriority, player, false);
    mCommand.ResetSplitString();
}

void HudLapTime::Setup(IPlayer* player) {
    mCommand.Setup(player, 0);
    mFlashed = mCommand.mHeadersChosen;
}

void HudLapTime::Shown(IPlayer* player) {
    if (mCommand.mHeadersChosen == mFlashed) return;
    mFlashed = mCommand.mHeadersChosen;
    const char* text = mCommand.GetMessageStr();
    mHud->ShowFlasher(text, mCommand.mFlasherScript, kLapPriority, player, false);
}

void HudStaging::Shown(IPlayer* player) {
    if (const unsigned hash = mCommand.GetStagingMessage())
        mHud->ShowFlasher(Localize::GetLocalizedString(hash), DALRacerCommands::kZoomInWhite, kStagingPriority, player,
                          false);
}

void HudPosition::Shown(IPlayer*) {
    const char* now = mCommand.GetPosition();
    if (std::strcmp(now, mLast) == 0) return;
    std::snprintf(mLast, sizeof mLast, "%s", now);
    if (mCommand.GetShowPosition()) OSReport("hud: position %s of %d\n", now, mCommand.GetNumRacers());
}
