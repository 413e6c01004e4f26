// What the saved records take from this layer: the localised texts (the
// profile's default name, the career's phone messages) and the game-mode
// root's custom hubs, whose race days the career file keeps; and what the
// career gives them: its marker grants.
#include "fe/engine/localize.h"
#include "foundation/base/bstring.h"
#include "gameplay/career/career.h"
#include "gameplay/career/hub.h"
#include "gameplay/career/hub_record.h"
#include "gameplay/career/kerbline_game.h"
#include "save/marker_manager.h"
#include "save/save_game_calls.h"

namespace {

GHub* CustomHub(int slot) {
    GKerblineGame* game = GKerblineGame::Get();
    return game ? game->GetCustomHubFromIndex(slot) : nullptr;
}

} // namespace

void ToSavedRaceDay(const Gameplay::GHubRecord& r, SavedRaceDay& out) {
    out = SavedRaceDay();
    out.mTrack = s32(r.GetTrack());
    out.mChallenge = r.GetIsChallengeCustomHub() ? 1 : 0;
    for (int m = 0; m < 5; ++m) out.mCars[m] = s32(r.GetCarForMode(m));
    out.mBackupCarMode = r.GetBackupCarMode();
    out.mDifficulty = s32(r.GetDifficulty());
    out.mRepairMarkers = s32(r.GetRepairMarkerCount());
    out.mShared = r.GetIsShared();
    out.mCreatorID = s32(r.GetCreatorVuntID());
    out.mPlayMode = r.GetPlayMode();
    bStrNCpy(out.mGUID, r.GetGUID(), int(sizeof out.mGUID) - 1);
    bStrNCpy(out.mSaveName, r.GetSaveName(), int(sizeof out.mSaveName) - 1);
    out.mEventCount = s32(r.GetEventCount());
    const int events = out.mEventCount > SavedRaceDay::kMaxEvents ? SavedRaceDay::kMaxEvents : out.mEventCount;
    for (int i = 0; i < events; ++i) {
        out.mRaceKey[i] = s32(r.GetCustomRaceDayEvent(i).GetRaceKey());
        out.mRaceValue[i] = s32(r.GetCustomRaceDayEvent(i).GetLaps());
    }
}

// The record a loaded race day gives its hub: built through the record's
// setters; 9 events or more, or a record that fails the full check, leave it
// cleared; either way it is marked in use.
Gameplay::GHubRecord BuildLoadedRaceDay(const SavedRaceDay& in) {
    Gameplay::GHubRecord r;
    r.SetTrack(u32(in.mTrack));
    r.SetIsChallengeCustomHub(in.mChallenge != 0);
    for (int m = 0; m < 5; ++m) r.SetCarForMode(m, u32(in.mCars[m]));
    r.SetBackupCarMode(in.mBackupCarMode);
    r.SetDifficulty(u32(in.mDifficulty));
    r.SetRepairMarkerCount(u32(in.mRepairMarkers));
    r.SetIsShared(in.mShared);
    r.SetCreatorVuntID(u32(in.mCreatorID));
    r.SetPlayMode(in.mPlayMode);
    r.SetGUID(in.mGUID);
    r.SetSaveName(in.mSaveName);
    r.SetEventCount(u32(in.mEventCount));
    if (u32(in.mEventCount) > Gameplay::GHubRecord::kMaxEvents) {
        r.Clear();
        r.SetLoaded(true);
        return r;
    }
    for (int i = 0; i < in.mEventCount; ++i) r.GetCustomRaceDayEvent(i).SetRaceData(u32(in.mRaceKey[i]), u32(in.mRaceValue[i]));
    Gameplay::GHubRecord::AcceptLoaded(r);
    return r;
}

namespace {

const bool sSaveLinksInstalled = [] {
    gSaveTextCalls.mDoesStringExist = [](u32 hash) { return Localize::DoesStringExist(hash); };
    gSaveTextCalls.mGetLocalizedString = [](u32 hash) { return Localize::GetLocalizedString(hash); };
    gSaveRaceDayCalls.mHasGame = [] { return GKerblineGame::Get() != nullptr; };
    // The career's marker grants go to the marker manager.
    gCareerServiceCalls.mAddPlayerMarker = [](int kind, int first, int second, int basket) {
        if (FEMarkerManager::sInstance)
            FEMarkerManager::sInstance->AddPlayerMarker(FEMarkerManager::ePossibleMarker(kind), u32(first), u32(second),
                                                        basket);
    };
    gSaveRaceDayCalls.mGetRecord = [](int slot, SavedRaceDay& out) {
        GHub* hub = CustomHub(slot);
        if (hub == nullptr) return false;
        ToSavedRaceDay(hub->GetCustomizationData(), out);
        return true;
    };
    gSaveRaceDayCalls.mLoadRecord = [](int slot, const SavedRaceDay* in) {
        if (GHub* hub = CustomHub(slot)) hub->LoadCustomizationData(in ? BuildLoadedRaceDay(*in) : Gameplay::GHubRecord());
    };
    return true;
}();

} // namespace
