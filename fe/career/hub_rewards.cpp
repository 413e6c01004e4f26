// The race day's reward steps of its post-race sequence: the celebration
// started by its kind, the reward baskets dealt face down under the
// seeded shuffle, and the challenge's reward car.
#include "fe/career/hub_flow.h"

#include "data/dal_hub.h"
#include "data/dal_manager.h"
#include "data/dal_rewards.h"
#include "fe/career/hub_celebration.h"
#include "fe/career/hub_flow_calls.h"
#include "fe/career/hub_internal.h"
#include "fe/career/hub_marker_select.h"
#include "fe/career/hub_reward_car.h"
#include "foundation/math/bmath.h"
#include "platform/os_report.h"
#include "save/marker_manager.h"

#include <memory>
#include <string>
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
    // The deal face up, so runs on one seed can be seen to deal alike.
    if (FEStateManager::sTrace) {
        std::string cards;
        for (const FeMarkerSelectionScreen::MarkerInfo& m : data.mMarkers)
            cards += " " + std::to_string(m.mKind) + ":" + std::to_string(m.mValue);
        const std::string revealed = won.mSlot >= 0 ? "card " + std::to_string(won.mSlot + 1) : std::string("none");
        OSReport("fe: marker deal: basket %d, kind:value by card%s; revealed %s\n", basket, cards.c_str(), revealed.c_str());
    }
    screen->Init(data);
}

// The challenge's attribute names the reward car's type by race mode.
int FEHubStateManager::RewardCarTypeFromChallenge(int value) {
    switch (value) {
    case 1: return 0;
    case 2: return 3;
    case 3: return 2;
    case 4: return 1;
    default: return kCarTypeNone;
    }
}

void FEHubStateManager::InitChallengeCarSelectionScreen() {
    FEHubChallengeCarRewardScreen* screen = FEHubChallengeCarRewardScreen::sInstance;
    const bool hub = gFEHubCalls.mHasCurrentHub && gFEHubCalls.mHasCurrentHub();
    if (screen == nullptr || !hub) {
        PopForward(kStateSequence);
        return;
    }
    int type = RewardCarTypeFromChallenge(gFEHubCalls.mHubAttributeInt ? gFEHubCalls.mHubAttributeInt(kRewardCarTypeKey) : 0);
    u32 car = CarOfType(type, 0);
    if (type == kCarTypeNone || car == kNoCar) {
        // A type the player has no car of: the first car of the four race modes.
        car = kNoCar;
        for (int t = 0; t < 4 && car == kNoCar; ++t)
            if (mCarTable[t][0] != kNoCar) type = t, car = mCarTable[t][0];
    }
    if (car == kNoCar) {
        // The basket keeps its marker, so the choice comes up again at the next race day's sequence.
        if (sTrace) OSReport("fe: reward car: the player has no car of the challenge's type\n");
        PopForward(kStateSequence);
        return;
    }
    const auto mode = DALVehicleCommands::RaceMode(GetVehicleCommandsRaceModeFromDalHubMode(type));
    screen->SetRaceMode(mode);
    for (int i = 0; i < 2; ++i) {
        auto stats = std::make_unique<DALVehicleCommands::GetSliderStats>(car, mode);
        stats->Execute();
        screen->SetEntry(i, car, GetCarNameHash(car, 0), GetCarManuLogoHash(car, 0), std::move(stats));
    }
    screen->Refresh();
}
