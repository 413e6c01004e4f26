// The race day's root flow: the autosave at entry, the hub flow's exit codes,
// and the single-player root's slide show of hub pictures.
#include "fe/career/hub_root.h"

#include "data/dal_career.h"
#include "data/dal_career_commands.h"
#include "data/dal_hub.h"
#include "data/dal_manager.h"
#include "data/dal_rewards.h"
#include "fe/career/hub_backdrop.h"
#include "fe/career/hub_flow.h"
#include "fe/career/hub_flow_calls.h"
#include "fe/career/hub_internal.h"
#include "fe/ui/fe_chyron.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/flows/boot_flow.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "platform/os_report.h"
#include "render/assets/stream_pack.h"
#include "save/fe_career.h"

#include <climits>
#include <cstring>

namespace {

// The value starts at 0, so a read that writes nothing counts as 0 or as a flag that is off. The
// extra argument picks the basket where a value is kept per basket.
int HubRootInt(int id, int a1 = -1) {
    int v = 0;
    gTheDALManager.GetInt(id, v, a1, -1, -1);
    return v;
}

// Without a timer the time stands still at 0, so the slide show does not advance.
u32 HubRootNow() { return gFEManagerCalls.mRealTimer ? u32(gFEManagerCalls.mRealTimer()) : 0u; }

// The hub attribute keys whose pictures are the showdown's.
constexpr u32 kShowdownPictureHubs[2] = {0xD8243C7C, 0xB417E552};

} // namespace

void HubLoadTextures(const u32* hashes, int count, void (*done)(void*), void* param, int pool, int fallbackPool) {
    if (gFEHubCalls.mLoadTextures) gFEHubCalls.mLoadTextures(hashes, count, done, param, pool, fallbackPool);
    else eLoadStreamingTexture(hashes, count, done, param, pool, fallbackPool);
}

void HubUnloadTextures(const u32* hashes, int count) {
    if (gFEHubCalls.mUnloadTextures) gFEHubCalls.mUnloadTextures(hashes, count);
    else eUnloadStreamingTexture(hashes, count);
}

// The texture callback gets no pointer to its root and looks here instead; null tells it that the
// root is gone.
FESDHubRootStateManager* FESDHubRootStateManager::spInstance = nullptr;
// The names of the set now being loaded. They are static so that the callback can still unload
// them after the root has been destroyed.
u32 FESDHubRootStateManager::sPendingTextureHash[kTextures] = {};

FEStateManager* FEHubRootStateManager::CreateHubRootStateManager(FEStateManager* parent) {
    return new FESDHubRootStateManager(parent);
}

// The hub's flags are read once, here, and later decisions about saving and quitting use these
// copies.
FEHubRootStateManager::FEHubRootStateManager(FEStateManager* parent) : FEStateManager(parent) {
    if (FE::Career::FECareer* career = FE::Career::FECareer::sInstance) mEnteringFromMap = career->mHubEntered;
    mCustom = HubRootInt(DALHub::kIsCustomHub) != 0;
    mCareer = HubRootInt(DALHub::kIsCareerHub) != 0;
    mChallenge = HubRootInt(DALHub::kIsChallengeHub) != 0;
    mShowdown = HubRootInt(DALHub::kIsShowdownHub) != 0;
    mFreestyle = HubRootInt(DALHub::kIsFreeStyleHub) != 0;
    mSplitScreen = HubRootInt(DALHub::kIsSplitScreenHub) != 0;
    mKing = HubRootInt(DALHub::kIsKingHub) != 0;
    mNumPlayers = HubRootInt(DALHub::kNumPlayers);
}

void FEHubRootStateManager::Start() { StartAutoSaveOnHubEnter(); }

void FEHubRootStateManager::PushHubFlow(int entryMode) {
    PushChildManager(FEHubStateManager::CreateHubStateManager(this, entryMode), kStateHubFlow);
}

// The state given here decides what HandleChildFlowDone does once the save has ended.
void FEHubRootStateManager::PushSave(int state) { PushChildManager(FECreateMemcardFlow(this, kMemcardAutosave), state); }

// Runs when the race day opens. A hub entered from the map keeps its stored damage; after a race
// the damage is taken over first, so that the save includes it.
void FEHubRootStateManager::StartAutoSaveOnHubEnter() {
    MControlWayscore(true, 0, 8, 0).Enqueue(Verude::kPortFrontendScreen, 0);
    if (!mEnteringFromMap) {
        for (int p = 0; p < mNumPlayers && p < 2; ++p) {
            float damage = 0.0f;
            // When the hook reports no damage for a player, the stored value is left alone.
            if (gFEHubCalls.mDamageFromRace && gFEHubCalls.mDamageFromRace(p, damage))
                gTheDALManager.SetFloat(DALCareer::kCurrentCarFloatDamage, damage, p, -1, -1);
        }
    }
    // Rewards are chosen before anything is saved.
    if (mCareer && (HubRootInt(DALRewards::kNumRewardsForLaterSelection, kBasketWon) >= 1 ||
                    HubRootInt(DALRewards::kNumRewardsForLaterSelection, kBasketDominated) >= 1)) {
        // No autosave is made on this path; a save then comes with one of the flow's exit codes.
        PushHubFlow(0);
        return;
    }
    if (gFEHubCalls.mSetActiveHubKeyOnSave) gFEHubCalls.mSetActiveHubKeyOnSave(mCareer);
    PushSave(kStateAutosave);
}

// Custom and freestyle hubs have no career to close and go directly to the front end; the others
// leave through the career's quit command.
void FEHubRootStateManager::QuitFromHub() {
    if (mCustom || mFreestyle) {
        if (mSplitScreen) {
            if (FEManager::mInstance) FEManager::mInstance->SetControllingPlayer(0);
            FEManager::SetPlayersJoystickPort(0, 4);
            FEManager::SetPlayersJoystickPort(1, -1);
        }
        if (gFEHubCalls.mQuitToFE) gFEHubCalls.mQuitToFE(kQuitEntryPoint, 0);
        return;
    }
    DALCareerCommands::CareerHubQuitToFE quit;
    quit.Execute();
}

// Control returns here whenever a child flow ends, and mCurrentState tells which one it was. The
// exit code matters for the hub flow alone; after a save the state itself says how to go on.
void FEHubRootStateManager::HandleChildFlowDone(int exitCode) {
    const FEHubCalls& c = gFEHubCalls;
    auto activeKeyOnSave = [](bool on) {
        if (gFEHubCalls.mSetActiveHubKeyOnSave) gFEHubCalls.mSetActiveHubKeyOnSave(on);
    };
    auto clearSaved = [] {
        if (gFEHubCalls.mClearSavedActiveHubKey) gFEHubCalls.mClearSavedActiveHubKey();
    };
    auto careerExists = [] { return gFEHubCalls.mCareerExists && gFEHubCalls.mCareerExists(); };
    switch (mCurrentState) {
    case kStateHubFlow:
        switch (exitCode) {
        case 0:
            Exit(0, true);
            return;
        case 1:
            // Outside a career there is nothing to save, so the quit happens at once.
            if (!mCareer) {
                QuitFromHub();
                return;
            }
            // Both calls have to come before the save is pushed, so that the game is saved without
            // an active hub to resume.
            clearSaved();
            activeKeyOnSave(false);
            PushSave(kStateSaveAfterQuit);
            return;
        case 2:
            // Unlike code 1, the key stays active through this save, so the hub remains recorded
            // in it.
            activeKeyOnSave(true);
            PushSave(kStateSaveAfterQuitNoCheck);
            return;
        case 3:
            FeChyron::DismissIcon(eChyronType(0));
            Exit(3, true);
            return;
        case 4:
            clearSaved();
            activeKeyOnSave(false);
            PushSave(kStateSaveAfterRewards);
            return;
        case 5:
            if (!(c.mHasCurrentHub && c.mHasCurrentHub())) {
                Exit(true);
                return;
            }
            // The hub is reset before it is prepared, and the flag is set before the new flow is
            // built, so the flow starts as one entered from the map.
            if (c.mResetHub) c.mResetHub();
            if (c.mPrepareHub) c.mPrepareHub();
            if (FE::Career::FECareer* career = FE::Career::FECareer::sInstance) career->mHubEntered = true;
            PushHubFlow(0);
            return;
        // Opens the hub again on its forced repair, as after a quit with a damaged car; backing
        // out of it then comes back here as code 1.
        case 6:
            PushHubFlow(1);
            return;
        case 7:
            PushHubFlow(0);
            return;
        default:
            // Codes from 8 up belong to the parent and are passed on unchanged.
            if (exitCode >= 8) Exit(exitCode, true);
            return;
        }
    case kStateAutosave:
        if (careerExists()) activeKeyOnSave(true);
        PushHubFlow(0);
        return;
    case kStateSaveAfterQuitNoCheck: {
        DALCareerCommands::CareerHubQuitToFEAchievments quit;
        quit.Execute();
        if (c.mQuitToFE) c.mQuitToFE(kQuitAchievementsEntryPoint, 0);
        return;
    }
    case kStateSaveAfterQuit:
    case kStateSaveAfterRewards:
        // The key was off just for the time of the save; it goes on again if there is a career,
        // and then the hub is left.
        if (careerExists()) activeKeyOnSave(true);
        QuitFromHub();
        return;
    default:
        return;
    }
}

// ---- The single-player root -------------------------------------------------

FESDHubRootStateManager::FESDHubRootStateManager(FEStateManager* parent) : FEHubRootStateManager(parent) {
    spInstance = this;
    // Zone switching stays off for as long as this root lives; the destructor turns it on again.
    if (gFEHubCalls.mDisableZoneSwitching) gFEHubCalls.mDisableZoneSwitching(kZoneOwner);
}

FESDHubRootStateManager::~FESDHubRootStateManager() {
    // Both sets can be in memory at once, one on screen and one waiting for the change. UnloadSet
    // skips a set that is empty.
    UnloadSet(mShownTextures);
    UnloadSet(mNextTextures);
    if (gFEHubCalls.mEnableZoneSwitching) gFEHubCalls.mEnableZoneSwitching();
    // Cleared only if it still points here, so a root created later is not unregistered by an
    // older one.
    if (spInstance == this) spInstance = nullptr;
}

// A first hash of 0 marks an empty set. Zeroing the set after the unload makes a second call
// harmless.
void FESDHubRootStateManager::UnloadSet(u32* set) {
    if (set[0] == 0) return;
    HubUnloadTextures(set, kTextures);
    std::memset(set, 0, sizeof(u32) * kTextures);
}

void FESDHubRootStateManager::Start() { Push(kBackdropPackage, kStateBackdrop); }

// The autosave and hub flow wait until the backdrop is up, since the texture callback needs it to
// show the pictures. Screens constructed in later states are ignored.
void FESDHubRootStateManager::HandleScreenConstructed(MenuScreen*) {
    if (mCurrentState != kStateBackdrop) return;
    if (gFEManagerCalls.mLoadingScreenOff) gFEManagerCalls.mLoadingScreenOff(10);
    SetHubId();
    StartAutoSaveOnHubEnter();
}

void FESDHubRootStateManager::SetHubId() {
    mHubPictureId = HubRootInt(DALHub::kOrgId);
    const u32 key = u32(HubRootInt(DALHub::kCurrentHubKey));
    // A showdown hub shares one picture id, except a king's hub; two further hubs get the same
    // pictures by their key.
    if ((mShowdown && !mKing) || key == kShowdownPictureHubs[0] || key == kShowdownPictureHubs[1])
        mHubPictureId = kShowdownPictureId;
    LoadTexture();
}

void FESDHubRootStateManager::LoadTexture() {
    // Rows and columns count from 1 in the picture names but from 0 in the array: row 2, column 1
    // lands at index kColumns. The image set is likewise stored from 0 and named from 1.
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kColumns; ++c)
            sPendingTextureHash[(r - 1) * kColumns + (c - 1)] =
                HubFE::Hashf("HUB_%d_%d_%d_%d", mHubPictureId, mImageSet + 1, r, c);
    // Set before the request, because the load may complete inside the call and the callback
    // clears it. While it is set, OnScreenTick starts no other load that would overwrite the
    // pending names.
    mLoadingSet = true;
    if (gFEHubCalls.mMakeSpaceInPool) gFEHubCalls.mMakeSpaceInPool(kPoolSpace);
    HubLoadTextures(sPendingTextureHash, kTextures, &TextureLoadCallback, nullptr, 7, 255);
}

void FESDHubRootStateManager::TextureLoadCallback(void*) {
    FESDHubRootStateManager* root = spInstance;
    if (root && FEHubBackdrop::spInstance) {
        // The display time counts from the end of the load, so a slow disc does not shorten it.
        root->mShownSince = HubRootNow();
        root->mLoadingSet = false;
        // Kept as the next set for now: the old pictures stay loaded until the backdrop reports
        // that it has changed over.
        std::memcpy(root->mNextTextures, sPendingTextureHash, sizeof sPendingTextureHash);
        if (sTrace) root->TraceLoadedSet();
        FEHubBackdrop::spInstance->RefreshTexture(root->mNextTextures, kRows, kColumns);
    } else {
        HubUnloadTextures(sPendingTextureHash, kTextures); // nobody is left to show them
    }
    std::memset(sPendingTextureHash, 0, sizeof sPendingTextureHash);
}

// A set the disc lacks still completes (its pictures blank): the line says how
// many of them reached memory.
void FESDHubRootStateManager::TraceLoadedSet() const {
    // Counts a picture only if it has a streaming entry and that entry has memory.
    int inMemory = 0;
    for (u32 hash : mNextTextures) {
        const eStreamingEntry* entry = StreamingTexturePackLoader.GetStreamingEntry(hash);
        if (entry && entry->mMemoryBlock != 0) ++inMemory;
    }
    OSReport("fe: hub backdrop: pictures HUB_%d_%d: %d of %d in memory\n", mHubPictureId, mImageSet + 1, inMemory, kTextures);
}

void FESDHubRootStateManager::OnScreenTick() {
    // Time is measured only in the hub flow, so no new set is requested during a save. The
    // unsigned subtraction stays right even when the timer wraps.
    if (mCurrentState == kStateHubFlow && !mLoadingSet &&
        float(HubRootNow() - mShownSince) * kSecondsPerTick >= kSecondsPerSet)
        LoadTexture();
    FEStateManager::OnScreenTick();
}

void FESDHubRootStateManager::OnEvent(int event) {
    if (u32(event) != kPicturesChanged) {
        FEStateManager::OnEvent(event);
        return;
    }
    // The order matters: the old set is unloaded first, then the new one takes its place, and the
    // next set is emptied so that the destructor does not unload the same pictures twice.
    UnloadSet(mShownTextures);
    std::memcpy(mShownTextures, mNextTextures, sizeof mShownTextures);
    std::memset(mNextTextures, 0, sizeof mNextTextures);
    // Advanced after the change and not at the load, so the trace names the set just loaded. After
    // the last set it returns to 0.
    mImageSet = (mImageSet + 1) % kImageSets;
}
