// What the race day's front end (the hub root, the hub flow and its screens)
// asks of the game above it: the current hub, the career's saved hub, the
// race opponents' damage, the track streamer's pool and the streamed
// textures, and the events it fires. Installed by the program; every entry
// may be empty and is then skipped (a query answers as noted), so the flows
// run in tests on their own.
#pragma once
#include "platform/os_types.h"

struct FEHubCalls {
    // ---- The current hub (GKerblineGame's, a GHub) ----
    bool (*mHasCurrentHub)() = nullptr;     // empty: none
    void (*mResetHub)() = nullptr;          // GHub::Reset
    void (*mPrepareHub)() = nullptr;        // GHub::Prepare
    bool (*mExitAfterRewards)() = nullptr;  // GHub::GetExitAfterRewards; empty: false
    u32 (*mLocalizationNameHash)() = nullptr; // GHub::GetLocalizationNameHash; empty: 0
    u32 (*mRecordThreshold)() = nullptr;    // GHub::GetRecordThreshold; empty: 0
    // The saved record of the hub's collection key in the career's hub saves; empty or absent: 0.
    u32 (*mSavedHubRecord)() = nullptr;
    u32 (*mEventKey)(int index) = nullptr;  // GHub::GetEventKey(index, false); empty: 0
    int (*mHubAttributeInt)(u32 key) = nullptr; // an int attribute of the hub's collection; empty or absent: 0
    void (*mAppendScore)(int player, u32 points) = nullptr; // GHub::AppendScore on the current hub
    // A custom hub's customisation record: its name (at most size - 1
    // characters), whether it is shared, whether its identifier is empty,
    // and its repair markers. False without a current custom hub.
    bool (*mCustomHubRecord)(char* name, int size, bool& shared, bool& noIdentifier, int& repairMarkers) = nullptr;

    // ---- The career object (GCareer::mObj) ----
    bool (*mCareerExists)() = nullptr;      // empty: false
    void (*mSetActiveHubKeyOnSave)(bool on) = nullptr;
    void (*mClearSavedActiveHubKey)() = nullptr;

    // ---- The race opponents of the players ----
    // The damage the player's race opponent brought back
    // (GKerblineGame::TransitionToHubFromRace); false without the opponent.
    bool (*mDamageFromRace)(int player, float& damage) = nullptr;
    // Hands the hub's damage to the player's race opponent (TransitionToRaceFromHub).
    void (*mDamageToRace)(int player, float damage) = nullptr;

    // ---- The track streamer and its streamed textures ----
    void (*mMakeSpaceInPool)(int bytes) = nullptr; // defragmenting, mode 1
    void (*mDisableZoneSwitching)(const char* owner) = nullptr;
    void (*mEnableZoneSwitching)() = nullptr;     // then RefreshLoading
    // In place of the renderer's streamed textures (tests): loads count
    // textures, done(param) at a later frame; empty: eLoadStreamingTexture
    // and eUnloadStreamingTexture.
    void (*mLoadTextures)(const u32* hashes, int count, void (*done)(void* param), void* param, int pool,
                          int fallbackPool) = nullptr;
    void (*mUnloadTextures)(const u32* hashes, int count) = nullptr;

    // ---- Events and the front end's vault ----
    void (*mQuitToFE)(int entryPoint, int careerLocation) = nullptr; // fires EQuitToFE
    void (*mUnloadFrontEndVault)() = nullptr;
    // Empties a reward basket (1 won, 2 dominated, 3 reward car) once its
    // screen is done; empty: the data layer's count is set to 0.
    void (*mEmptyRewardBasket)(int basket) = nullptr;
};
inline constinit FEHubCalls gFEHubCalls;
