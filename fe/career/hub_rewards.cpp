// The race day's reward steps of its post-race sequence: the celebration
// started by its kind, the reward baskets dealt face down under the
// seeded shuffle, and the marker choice's two accepts.
#include "fe/career/hub_flow.h"

#include "data/dal_hub.h"
#include "data/dal_manager.h"
#include "data/dal_rewards.h"
#include "fe/career/hub_celebration.h"
#include "fe/career/hub_flow_calls.h"
#include "fe/career/hub_internal.h"
#include "fe/career/hub_marker_select.h"
#include "foundation/math/bmath.h"
#include "save/marker_manager.h"

#include <utility>

void HubEmptyRewardBasket(int basket) {
    if (gFEHubCalls.mEmptyRewardBasket) gFEHubCalls.mEmptyRewardBasket(basket);
    else gTheDALManager.SetInt(DALRewards::kNumRewardsForLaterSelection, 0, basket, -1, -1);
}

void FEHubStateManager::StartCelebration() {
    FeFESdominate* screen = FeFESdominate::mInstance;
    if (screen == nullptr) return;
    switch (mCelebrationKind) {
    case 0: screen->StartTrackRecordBrokenFES(); return;
    case 1: screen->StartWonFES(DalInt(DALHub::kCashRewardWon)); return;
    case 2: screen->StartDominatedFES(DalInt(DALHub::kCashRewardDominated)); return;
    default: return;
    }
}

void FEHubStateManager::DealMarkers(FeMarkerSelectionScreen::MarkerInfo (&slots)[5], int keptSlot) {
    // Each slot but the kept one swaps once with a partner drawn from the
    // others, in slot order: empty slots move too, so the dealt cards do
    // not always stand at the front.
    constexpr int kSlots = FeMarkerSelectionScreen::kSlots;
    for (int e = 0; e < kSlots; ++e) {
        if (e == keptSlot) continue;
        int r = bRandom(kSlots);
        while (r == keptSlot) r = bRandom(kSlots);
        std::swap(slots[e], slots[r]);
    }
}

void FEHubStateManager::InitMarkerSelectionScreen(int basket) {
    FeMarkerSelectionScreen* screen = FeMarkerSelectionScreen::mInstance;
    if (screen == nullptr) return;
    FeMarkerSelectionScreen::ScreenData data;
    if (basket == 1) {
        data.mBasketFlag = 0;
        data.mCash = DalInt(DALHub::kCashRewardWon);
    } else if (basket == 2) {
        data.mBasketFlag = 1;
        data.mCash = DalInt(DALHub::kCashRewardDominated);
    }
    DALRewardsCommands::DL_RW_GetListOfRewards list(basket);
    list.Execute();
    for (int i = 0; i < list.mCount && i < FeMarkerSelectionScreen::kSlots; ++i) {
        const DALRewardsCommands::MarkerInfo& m = list.mList[i];
        // A part for a car left outside the hub cannot be fitted here.
        if (m.mKind == FEMarkerManager::kPerformancePart && GetCarTypeFromHandle(m.mValue2, 0) == kCarTypeNone) continue;
        data.mMarkers[i] = {m.mKind, m.mValue1, m.mValue2};
    }
    const FeMarkerSelectionScreen::WinMarker won = FeMarkerSelectionScreen::ReadWinMarker();
    if (won.mSlot >= 0) data.mMarkers[won.mSlot] = won.mMarker;
    DealMarkers(data.mMarkers, won.mSlot);
    screen->Init(data);
}
