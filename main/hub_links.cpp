// The race day's front end wired to the game: the current hub and the
// career's saved hub, the players' race opponents and their damage, the
// track streamer's zone switching, the quit event and the data layer's
// detuning of the career car's active blueprint.
#include "data/dal_career.h"
#include "data/dal_manager.h"
#include "fe/career/fe_hub_state.h"
#include "fe/career/car_select.h"
#include "fe/career/hub_flow_calls.h"
#include "fe/garage/blueprint_summary.h"
#include "fe/ingame/flows/postrace_flow.h"
#include "gameplay/career/career.h"
#include "gameplay/career/hub.h"
#include "gameplay/career/kerbline_game.h"
#include "gameplay/opponents/opponents.h"
#include "main/dev_settings.h"
#include "main/flow/vault_loading.h"
#include "save/cardb/vehicle_commands.h"
#include "save/cardb/vehicle_stats.h"
#include "save/marker_manager.h"
#include "script/api/presentation_events.h"
#include "script/api/race_flow_events.h"
#include "world/track/track_streamer.h"

#include <cstdio>

namespace {

// Looks the hub up afresh on each call, so the table entries below follow whichever hub is current
// and hold no pointer that could go stale. The result is null without the game object, and every
// caller here tests for that before using it.
GHub* HubLinksCurrent() { return GKerblineGame::mObj ? GKerblineGame::mObj->GetCurrentHub() : nullptr; }

// Null while there is no opponent manager. The player index is passed on unchecked, so both damage
// entries test the result before they use it.
GIOpponent* HubLinksOpponent(int player) {
    return GOpponentManager::sOpponentManager ? GOpponentManager::sOpponentManager->GetPlayerOpponentByIndex(player)
                                              : nullptr;
}

// The career car's active blueprint and its detuning.
bool HubLinksCurrentCarDetuning(int& blueprint, int& percent) {
    // The car handle starts as -1, which reads as 0xFFFFFFFF once cast to u32. A failed read and a
    // stored "no car" therefore leave by the same return, with blueprint and percent untouched.
    int car = -1;
    if (!gTheDALManager.GetInt(DALCareer::kCar, car, 0, -1, -1) || u32(car) == 0xFFFFFFFFu) return false;
    blueprint = DALVehicleCommands::ActiveBlueprintNumber(u32(car));
    // Blueprint 3 succeeds without a detuning query: blueprint is set but percent keeps whatever
    // the caller put there, so the caller has to initialise it.
    if (blueprint == 3) return true;
    DALVehicleCommands::GetPerformanceDetuning detuning(u32(car), blueprint);
    detuning.Execute();
    percent = detuning.mDetuning;
    return true;
}

// Initialising this constant runs the lambda once, which fills the call tables as a side effect.
// The entries capture nothing and look up their singletons when called, so the hub, career and
// managers need not exist yet at that point.
const bool sHubLinksInstalled = [] {
    // The car choice offers a highlighted car's blueprint summary.
    gFECarSelectCalls.mCreateBlueprintSummary = [](FEStateManager* parent, const DALVehicleCommands::CarInfo& car,
                                                   int blueprint) -> FEStateManager* {
        // The new state manager goes back as a raw pointer and nothing here keeps or deletes it.
        return new FEBlueprintSummaryStateManager(parent, car, BLUEPRINT_NUMBER(blueprint));
    };
    gFEHubStateCalls.mGetCurrentCarDetuning = &HubLinksCurrentCarDetuning;
    gFEHubStateCalls.mResetCarDetuning = [](u32 car) {
        const int blueprint = DALVehicleCommands::ActiveBlueprintNumber(car);
        // Blueprint 3 is skipped here just as the detuning query skips it, so no reset command is
        // built for it.
        if (blueprint == 3) return;
        DALVehicleCommands::ResetPerformanceDetuning reset(car, blueprint);
        reset.Execute();
    };

    // The setting is read at each call, so a change made after installation is still seen.
    gFEPostRaceCalls.mHubAfterRaceDay = [] { return HubAfterRaceDay; };

    FEHubCalls& c = gFEHubCalls;
    c.mHasCurrentHub = [] { return HubLinksCurrent() != nullptr; };
    c.mResetHub = [] {
        if (GHub* hub = HubLinksCurrent()) hub->Reset();
    };
    c.mPrepareHub = [] {
        if (GHub* hub = HubLinksCurrent()) hub->Prepare();
    };
    c.mExitAfterRewards = [] {
        const GHub* hub = HubLinksCurrent();
        return hub && hub->GetExitAfterRewards();
    };
    c.mLocalizationNameHash = []() -> u32 {
        const GHub* hub = HubLinksCurrent();
        return hub ? hub->GetLocalizationNameHash() : 0;
    };
    c.mRecordThreshold = []() -> u32 {
        const GHub* hub = HubLinksCurrent();
        return hub ? hub->GetRecordThreshold() : 0;
    };
    c.mSavedHubRecord = []() -> u32 {
        GHub* hub = HubLinksCurrent();
        // Needs both a current hub and a career. The saved entry is found by the hub's collection
        // key, and a missing entry gives a best score of 0, the same answer as having no hub.
        const GCareerHubEntry* entry = hub && GCareer::mObj ? GCareer::mObj->GetHubSaveFromKey(hub->GetCollection()) : nullptr;
        return entry ? entry->mBestScore : 0;
    };
    c.mHubAttributeInt = [](u32 key) -> int {
        const GHub* hub = HubLinksCurrent();
        return hub ? hub->Value<s32>(key) : 0;
    };
    c.mAppendScore = [](int player, u32 points) {
        if (GHub* hub = HubLinksCurrent()) hub->AppendScore(player, points);
    };
    c.mEventKey = [](int index) -> u32 {
        const GHub* hub = HubLinksCurrent();
        // The sign is tested before the cast: an index of -1 would otherwise become 4294967295. A
        // negative index or a missing hub gives key 0.
        return hub && index >= 0 ? hub->GetEventKey(unsigned(index), false) : 0;
    };
    c.mCustomHubRecord = [](char* name, int size, bool& shared, bool& noIdentifier, int& markers) {
        const GHub* hub = HubLinksCurrent();
        // Every refusal comes before the first write, so on false the outputs are unchanged. The
        // size test also keeps a negative size from turning into a huge size_t below.
        if (hub == nullptr || !hub->IsCustomHub() || name == nullptr || size < 1) return false;
        const Gameplay::GHubRecord record = hub->GetCustomizationData();
        // Longer names are cut to fit: a size of 8 keeps 7 characters and the terminator.
        std::snprintf(name, size_t(size), "%s", record.GetSaveName());
        shared = record.GetIsShared() != 0;
        // Only the identifier's first element is looked at; zero there counts as having none.
        noIdentifier = record.GetGUID()[0] == 0;
        markers = int(record.GetRepairMarkerCount());
        return true;
    };
    c.mCareerExists = [] { return GCareer::mObj != nullptr; };
    c.mSetActiveHubKeyOnSave = [](bool on) {
        if (GCareer::mObj) GCareer::mObj->SetActiveHubKeyOnSave(on);
    };
    c.mClearSavedActiveHubKey = [] {
        if (GCareer::mObj) GCareer::mObj->ClearSavedActiveHubKey();
    };
    c.mDamageFromRace = [](int player, float& damage) {
        GIOpponent* opponent = HubLinksOpponent(player);
        // Both the opponent and the game object must exist; otherwise damage keeps the caller's
        // value and false tells the caller so.
        if (opponent == nullptr || GKerblineGame::mObj == nullptr) return false;
        damage = GKerblineGame::mObj->TransitionToHubFromRace(opponent);
        return true;
    };
    c.mDamageToRace = [](int player, float damage) {
        GIOpponent* opponent = HubLinksOpponent(player);
        // The way back reports nothing: without an opponent or the game object the damage is
        // dropped silently.
        if (opponent && GKerblineGame::mObj) GKerblineGame::mObj->TransitionToRaceFromHub(opponent, damage);
    };
    c.mMakeSpaceInPool = [](int bytes) { TheTrackStreamer.MakeSpaceInPool(bytes, true, TrackStreamer::DEFRAG_COMPACT_DOWN); };
    c.mDisableZoneSwitching = [](const char* owner) { TheTrackStreamer.DisableZoneSwitching(owner); };
    c.mEnableZoneSwitching = [] {
        TheTrackStreamer.EnableZoneSwitching();
        // Unlike the warp's zone-switching entry, this one also refreshes loading, once switching
        // is enabled again.
        TheTrackStreamer.RefreshLoading();
    };
    c.mQuitToFE = [](int entryPoint, int location) { ScriptApi::FireEvent<ScriptApi::EQuitToFE>(entryPoint, location); };
    // A basket whose screen is done is emptied in the marker manager, where
    // the data layer's count comes from.
    c.mEmptyRewardBasket = [](int basket) {
        if (FEMarkerManager::sInstance) FEMarkerManager::sInstance->ClearMarkersForLaterSelection(basket);
    };
    // The hub's bundle brings the front end's vault for the reward push; once
    // both baskets are chosen the race day has no more use for it.
    c.mUnloadFrontEndVault = &UnloadFrontEndVault;
    return true;
}();

} // namespace
