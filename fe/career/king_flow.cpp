// The showdown kings' flow: the intro waits for its streamed background
// before its screen, Accept leads to the car choice; the reward pays its cash
// once, shows the reward car and, after the last king, plays the closing movie.
#include "fe/career/king_flow.h"

#include "data/dal_career.h"
#include "data/dal_manager.h"
#include "fe/career/car_select.h"
#include "fe/career/career_map_flow.h"
#include "fe/career/hub_internal.h"
#include "fe/engine/localize.h"
#include "fe/garage/garage_main.h"
#include "fe/ui/fe_sound.h"
#include "fe/ui/flows/fe_movie_screen.h"

FEShowdownKingStateManager* FEShowdownKingStateManager::sInstance = nullptr;
u32 FEShowdownKingStateManager::sDynamicTexture = 0;
FEShowdownKing* FEShowdownKing::sInstance = nullptr;
FEShowdownKingReward* FEShowdownKingReward::sInstance = nullptr;

namespace {

using HubFE::Find;
using HubFE::Hash;
using HubFE::Script;

const char* const kKingModeIcons[4] = {"MODE_ICON_GRIP", "MODE_ICON_DRIFT", "MODE_ICON_DRAG", "MODE_ICON_RIRED"};

// Prefers the car select's camera hook and falls back to the career map's. With neither installed
// no camera take is played.
void KingPlayCam(const char* take) {
    if (FEStateManager::sTrace) OSReport("fe: camera take %s\n", take);
    if (gFECarSelectCalls.mPlayICECam) gFECarSelectCalls.mPlayICECam(take);
    else if (gFECareerMapFlowCalls.mPlayICECam) gFECareerMapFlowCalls.mPlayICECam(take);
}

} // namespace

FEShowdownKingStateManager::FEShowdownKingStateManager(FEStateManager* parent, int entry, u32 hubKey)
    : FEStateManager(parent, entry), mHubKey(hubKey), mKingData(hubKey) {
    sInstance = this;
}

FEShowdownKingStateManager::~FEShowdownKingStateManager() {
    // The check keeps a newer flow's pointer intact if one was constructed before this one is
    // destroyed.
    if (sInstance == this) sInstance = nullptr;
    // While the load is pending its callback finds the flow gone and releases the texture.
    if (mCurrentState != kStateWaiting) UnloadDynamicTexture();
}

void FEShowdownKingStateManager::UnloadDynamicTexture() {
    // Zero means no texture is held. The hash is cleared after the unload, so a repeated call does
    // nothing.
    if (sDynamicTexture == 0) return;
    HubUnloadTextures(&sDynamicTexture, 1);
    sDynamicTexture = 0;
}

// The reward entry needs no streamed texture and pushes its screen at once; any other entry takes
// the intro path. mKingData is therefore executed for the intro only.
void FEShowdownKingStateManager::Start() {
    if (mEntryPoint == kEntryReward) {
        KingPlayCam("FEICECAM_CAM7");
        Push(kRewardPackage, kStateReward);
        return;
    }
    mKingData.Execute();
    // The previous background must go before sDynamicTexture is overwritten, or its hash would be
    // lost and it could no longer be unloaded.
    UnloadDynamicTexture();
    sDynamicTexture = mKingData.mBackground;
    // The state is set before the load is requested, because PushKingFlowScreen accepts the
    // finished texture only in kStateWaiting. A callback arriving inside the call would otherwise
    // unload it and show nothing.
    ChangeState(kStateWaiting);
    HubLoadTextures(&sDynamicTexture, 1, &MyFinishedLoadingTextureCallbackBridge, this, 0, 255);
}

void FEShowdownKingStateManager::MyFinishedLoadingTextureCallbackBridge(void* context) {
    // The context may be a flow that has since been destroyed, so it is only compared with
    // sInstance and never dereferenced. On a mismatch the texture has no owner left and is
    // released here.
    if (context != nullptr && context == sInstance) {
        sInstance->PushKingFlowScreen();
        return;
    }
    UnloadDynamicTexture();
}

void FEShowdownKingStateManager::PushKingFlowScreen() {
    // A flow that is leaving (backed out while the texture loaded) shows nothing.
    if (mCurrentState != kStateWaiting || mExitCode != -1) {
        UnloadDynamicTexture();
        return;
    }
    if (FeGarageMain::spInstance) FeGarageMain::spInstance->HideBlackPoly();
    Push(kIntroPackage, kStateIntro);
}

// The current state and the screens' static instances decide which screen is filled; the argument
// is ignored. When the intro is pushed again after the car choice, it reuses the data that Start
// fetched and the background still held in sDynamicTexture.
void FEShowdownKingStateManager::HandleScreenConstructed(MenuScreen*) {
    if (mCurrentState == kStateIntro && FEShowdownKing::sInstance) {
        FEShowdownKing::sInstance->Init(mKingData);
    } else if (mCurrentState == kStateReward && FEShowdownKingReward::sInstance) {
        // Running the command pays the reward: once per reward screen.
        DALHubCommands::GetKingHubRewardData reward(mHubKey);
        gTheDALManager.HandleCommand(&reward, -1);
        FEShowdownKingReward::sInstance->Init(reward);
    }
}

// Accept does nothing while the background loads, as only the intro and reward states are handled.
void FEShowdownKingStateManager::HandlePadAccept() {
    if (mCurrentState == kStateIntro) {
        FESound::Play(kSoundAccept);
        SwitchChildManager(FEHubMapCarSelectStateManager::Create(this, 0, mHubKey, false), kStateCarSelect, mScreenCount);
        return;
    }
    if (mCurrentState != kStateReward) return;
    FESound::Play(kSoundAccept);
    // Starts at zero so that a read which leaves it untouched takes the ordinary exit and not the
    // movie.
    int allDefeated = 0;
    gTheDALManager.GetInt(DALCareer::kAllKingsDefeated, allDefeated);
    if (allDefeated) {
        if (FEShowdownKingReward::sInstance)
            HubFE::Visible(FEShowdownKingReward::sInstance->GetPackageName(), kRewardPrompt, false);
        // The flow stays alive beneath the movie; HandleChildFlowDone exits with code 2 when it
        // ends.
        PushChildManager(new FEMoviesStateManager(this, kClosingMovie, false), kStateMovie);
        return;
    }
    KingPlayCam("FEICECAM_CAM7BK");
    Exit(1, true);
}

// The reward screen ignores Back and is left through Accept. Exit code 1 is shared by backing out
// of the intro and by accepting an ordinary reward, so the code alone does not tell them apart.
void FEShowdownKingStateManager::HandlePadBack() {
    // Back while the background loads acts as on the intro: nothing was pushed.
    if (mCurrentState != kStateIntro && mCurrentState != kStateWaiting) return;
    FESound::Play(kSoundBack);
    if (FeGarageMain::spInstance) FeGarageMain::spInstance->ShowBlackPoly();
    Exit(1, true);
}

void FEShowdownKingStateManager::HandleChildFlowDone(int code) {
    if (mCurrentState == kStateCarSelect) {
        // Code 1 from the car choice ends this flow with code 0. Any other code counts as a return
        // and brings the intro back.
        if (code == 1) Exit(0, true);
        else Push(kIntroPackage, kStateIntro);
    } else if (mCurrentState == kStateMovie) {
        Exit(2, true);
    }
}

// ---- The screens ---------------------------------------------------------------------------

FEShowdownKing::FEShowdownKing(ScreenConstructorData* data) : MenuScreen(data) { sInstance = this; }

FEShowdownKing::~FEShowdownKing() {
    if (sInstance == this) sInstance = nullptr;
}

void FEShowdownKing::Init(const DALHubCommands::GetKingHubData& kingData) {
    const char* package = GetPackageName();
    FE::Image::SetTextureHash(Find(package, Hash(kBackground)), kingData.mBackground);
    HubFE::Label(package, Hash(kTitle), kingData.mHash1);
    HubFE::Label(package, Hash(kBody), kingData.mHash2);
    // Indices 0 and 1 each have their own emblem, and the other one is faded: index 1 shows
    // SHOWDOWN_EMBLEM_2 and fades SHOWDOWN_EMBLEM_1. Indices 2 to 5 share a single emblem.
    switch (kingData.mKingIndex) {
    case 0:
    case 1: {
        const int shown = kingData.mKingIndex;
        Script(package, Hash(kShowdownEmblem[shown]), "SHOW");
        Script(package, Hash(kShowdownEmblem[1 - shown]), "FADE");
        break;
    }
    case 2:
    case 3:
    case 4:
    case 5: Script(package, Hash(kKingEmblem), "SHOW"); break;
    default: return; // no king: no emblem and no event names
    }
    // Caps the count at the size limit of the event data, so the loop cannot read past it; a
    // negative count labels nothing.
    const int events = kingData.mNumEvents < DALHubCommands::GetKingHubData::kMaxEvents
                           ? kingData.mNumEvents
                           : DALHubCommands::GetKingHubData::kMaxEvents;
    for (int i = 0; i < events; ++i)
        HubFE::Label(package, kingData.mEvents[i].mObjectHash, kingData.mEvents[i].mNameHash);
}

FEShowdownKingReward::FEShowdownKingReward(ScreenConstructorData* data) : MenuScreen(data) { sInstance = this; }

FEShowdownKingReward::~FEShowdownKingReward() {
    if (sInstance == this) sInstance = nullptr;
}

void FEShowdownKingReward::Init(const DALHubCommands::GetKingHubRewardData& reward) {
    const char* package = GetPackageName();
    // This handle value stands for no car. The whole screen is then left unfilled, cash text
    // included, although the command that pays the reward has already run.
    if (reward.mCarHandle == 0xFFFFFFFFu) return;
    DALVehicleCommands::GetActiveBlueprintNumber blueprint(reward.mCarHandle);
    blueprint.Execute();
    // Zeroed so the tier image and the bars have defined values even where the stats call sets
    // nothing.
    int tier = 0, levels[3] = {};
    float fills[3] = {};
    CarSelectCarStats(reward.mCarHandle, blueprint.mNumber, reward.mRaceMode, tier, levels, fills);
    ShowCarStatBars(package, levels, fills);
    DALVehicleCommands::GetCareerOrSharedCarInfo info(reward.mCarHandle);
    info.Execute();
    HubFE::Label(package, Hash("CAR_TYPE_DATA"), info.mInfo.mNameHash);
    FE::Image::SetTextureHash(Find(package, Hash("CAR_TIER")), HubFE::Hashf("CAR_TIER_%d", tier));
    if (FEObject* cash = Find(package, Hash(kCashText)))
        FE::String::Printf(cash, "{0:f.0}", {FE::String::LocArg::Decimal(double(reward.mReward))});
    FEObject* icon = Find(package, Hash(kModeIcon));
    // The mode indexes kKingModeIcons, which has four entries: mode 1 picks MODE_ICON_DRIFT, while
    // -1 or 4 hides the icon and skips the lookup.
    const bool known = reward.mRaceMode >= 0 && reward.mRaceMode < 4;
    HubFE::Visible(icon, known);
    if (known) FE::Image::SetTextureHash(icon, Hash(kKingModeIcons[reward.mRaceMode]));
    if (FeGarageMain* garage = FeGarageMain::spInstance) {
        if (garage->GetCarState() == 0) garage->CancelCarLoad();
        // A blueprint number outside 0 to 2 falls back to 0 for the garage car, so 3 becomes 0.
        // The stats above were computed with the number as reported.
        garage->SetRideInfo(reward.mCarHandle,
                            BLUEPRINT_NUMBER(blueprint.mNumber >= 0 && blueprint.mNumber <= 2 ? blueprint.mNumber : 0));
        if (!garage->IsCarRendering()) garage->EnableCarRendering();
    }
}
