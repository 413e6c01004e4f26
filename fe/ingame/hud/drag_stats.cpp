// The drag statistics' texts and highlights and the lane partner's finish.
#include "fe/ingame/hud/drag_stats.h"

#include "data/dal_hud_source.h"
#include "data/dal_manager.h"
#include "data/dal_race_source.h"
#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/localize.h"
#include "fe/ingame/hud/fe_hud.h"
#include "fe/ingame/hud/hud_calls.h"
#include "foundation/base/name_hash.h"
#include "messages/message_kinds.h"
#include "sim/iface/hook_call.h"
#include "sim/iface/player.h"

namespace {

// Shows a drag race's statistics as each becomes known, and announces when the player or the racer
// in the paired lane goes out by a false start or a blown engine. Update refreshes the command and
// prints what is new, while the finish notices arrive through a message handler held from
// construction to destruction. Both rely on StartNewMode, which sets the player and racer index
// and clears the record of statistics already shown.
constexpr int kDragStatsIdOnline = 3036, kDragStatsIdAssistLevel = 5042;
constexpr int kDragStatsOwnPriority = 2, kDragStatsPartnerPriority = 3;
constexpr int kDragStatsText = 32;

int DragStatsRead(int id, int fallback, int a1) {
    int v = fallback;
    gTheDALManager.GetInt(id, v, a1);
    return v;
}

} // namespace

DragStats::DragStats(FEngHud* hud, const char* package) : CommandElement(hud, package, "HUD_DragStats") {
    for (int i = 0; i < kStats; ++i) {
        mStatObjects[i] = FE::Object::FindObject(package, FE::String::HashString("DRAG_STAT_%d", i + 1));
        // Each statistic stays hidden until PrintAll runs another script on it.
        FE::Object::SetScript(mStatObjects[i], bStringHash("HIDE"), true);
        mValueObjects[i] = FE::Object::FindObject(package, FE::String::HashString("DRAG_STAT_VALUE_%d", i + 1));
    }
    RegisterGroup(FEHashUpper("GROUP_12"));
    for (int i = 0; i < kStats; ++i)
        FE::String::SetLanguageHash(FE::Object::FindObject(package, FE::String::HashString("DRAG_STAT_HEADER_%d", i + 1)),
                                    DALRacerCommands::DragRaceExtraStats::GetHeader(i));
    mFinishHandler =
        Verude::Handler::Create<MNotifyRacerFinished>(this, &DragStats::OnRacerFinished, Verude::kPortGameplay, 0);
}

// The handler calls back into this object, so it must not outlive it.
DragStats::~DragStats() { Verude::Handler::Destroy(mFinishHandler); }

int DragStats::LanePartner(int grid) {
    // Lanes pair up as 0 and 1, 2 and 3, 4 and 5: an even grid number looks one up, an odd one
    // looks one down.
    if (grid == 0) return 1;
    if (grid == 1) return 0;
    return grid % 2 != 0 ? grid - 1 : grid + 1;
}

void DragStats::StartNewMode(IPlayer* player, int) {
    // Cleared before the early return, so that a mode without a race or player leaves no old index
    // for OnRacerFinished to use.
    mRacerIndex = -1;
    if (!Sim::CallOr(false, gHudCalls.mRaceExists) || !player) return;
    mShownStats = 0;
    DALRacerView record;
    if (!DALHud::PlayerRacer(player, mRacerIndex, record)) mRacerIndex = -1;
    mPlayer = player;
    mCommand.mPlayer = player;
    // Only assist level 0 shows the group, and a level that cannot be read counts as 0.
    if (DragStatsRead(kDragStatsIdAssistLevel, 0, DALHud::SettingsIndex(player)) == 0)
        FE::Object::SetScript(mPackage, FEHashUpper("GROUP_12"), bStringHash("SHOW"), true);
}

void DragStats::Update(IPlayer* player) {
    PrintAll(bStringHash("HIGHLIGHT"));
    if (mCommand.mOverheating)
        mHud->ShowFlasher(Localize::GetLocalizedString(kOverheatingLabel), bStringHash("OVERHEATING"),
                          kDragStatsPartnerPriority, player, false);
}

void DragStats::PrintAll(unsigned script) {
    gTheDALManager.HandleCommand(&mCommand, -1);
    for (int i = 0; i < kStats; ++i) {
        // A time of 0 means not set yet. The bit for a printed statistic (4 for index 2) keeps
        // later updates from restarting its script, and also means its text is not refreshed until
        // the next mode.
        if ((mShownStats & (1u << i)) || mCommand.GetIsTimerSet(i) == 0.0f) continue;
        char text[kDragStatsText];
        mCommand.GetTimeString(text, i);
        FE::String::Printf(mValueObjects[i], "{0:s}", {FE::String::LocArg::Text(text)});
        FE::Object::SetScript(mStatObjects[i], script, true);
        mShownStats |= 1u << i;
    }
}

void DragStats::OnRacerFinished(const MNotifyRacerFinished& m) {
    const int reason = m.GetReason();
    // Other ways to finish, an ordinary one included, bring no notice here.
    if (reason != kFalseStart && reason != kBlownEngine) return;
    DALRaceSource* race = DALHud::Race();
    DALRacerView own, finished;
    // The player's own racer must still resolve, as the lanes are compared from its grid place.
    if (!Sim::CallOr(false, gHudCalls.mRaceExists) || !race || !mPlayer || mRacerIndex < 0 ||
        !race->GetRacer(mRacerIndex, own) || !own.mSimable)
        return;
    // With no hook to answer, the -1 counts as an unknown racer and the message is dropped.
    const int index = Sim::CallOr(-1, gHudCalls.mRacerIndexOfSimable, static_cast<const void*>(m.GetRacer()));
    if (index < 0 || !race->GetRacer(index, finished)) return;
    using FE::String::LocArg;
    char text[kMessage];
    if (index == mRacerIndex) {
        // The player's own exit is announced only online; offline it ends here, before the lane
        // test.
        if (DragStatsRead(kDragStatsIdOnline, 0, -1) == 0) return;
        FE::String::LocSNPrintf(text, kMessage, "\n{0:s}", {LocArg::Text(Localize::GetLocalizedString(kOwnOutLabel))});
        mHud->ShowFlasher(text, kOwnOutScript, kDragStatsOwnPriority, mPlayer, true);
        return;
    }
    int opponent = -1, ownOpponent = -1;
    if (!race->RacerOpponentId(index, opponent)) return;
    // A player without an opponent record of its own starts in the first lane.
    const int ownGrid = race->RacerOpponentId(mRacerIndex, ownOpponent) ? race->OpponentGridNumber(ownOpponent) : 0;
    // A player on grid 2 hears only of the racer on grid 3; others going out are ignored.
    if (race->OpponentGridNumber(opponent) != LanePartner(ownGrid)) return;
    const char* label = reason == kFalseStart ? Localize::GetLocalizedString(bStringHash("HUD_OPPONENT_FALSE_START"))
                                              : Localize::GetLocalizedString(kPartnerBlownLabel);
    // The localized label is itself the format and the racer's name its argument, so a translation
    // needs the placeholder for the name to appear.
    FE::String::LocSNPrintf(text, kMessage, label, {LocArg::Text(finished.mName ? finished.mName : "")});
    mHud->ShowFlasher(text, DALRacerCommands::kZoomInWhite, kDragStatsPartnerPriority, mPlayer, false);
}
