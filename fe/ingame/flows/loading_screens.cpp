// The loading screens, their shared texture bundle and the loading event's push and pop.
#include "fe/ingame/flows/loading_screens.h"

#include "data/dal_manager.h"
#include "fe/engine/core/fe_package.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/fe_package_manager.h"
#include "fe/ui/fe_bundle_flow.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/wii_home_menu.h"
#include "foundation/base/bmutex.h"
#include "render/assets/stream_pack.h"
#include "render/render_sync.h"

#include <new>

LoadingScreenBase* LoadingScreenBase::sLoadingScreen = nullptr;
int LoadingScreenBase::sScreensUp = 0;
bool LoadingScreenBase::mDoneLoading = false;
bool LoadingScreenBase::mAllowLoadingScreenToExit = true;
void* LoadingScreenBase::spBundle = nullptr;
bool LoadingScreenBase::sbLoadingBundle = false;
int LoadingScreenBase::sBundleLoads = 0;
LoadingTips* LoadingTips::sLoadingTips = nullptr;
LoadingScreen* LoadingScreen::sLoadingScreen = nullptr;
bool bSawLoadingScreen = false;

namespace {

const char* sLoadingScreenPackageName = LoadingScreen::kPackage;



void SetLoadingHomeMenuLockout(bool on) {
    if (WiiHomeMenu::mObj == nullptr) return;
    if (on) WiiHomeMenu::mObj->Lockout(LoadingScreenBase::kHomeMenuLockout);
    else WiiHomeMenu::mObj->CancelLockout(LoadingScreenBase::kHomeMenuLockout);
}

} // namespace

bool PackageHoldsControls(const char* name) {
    if (cFEng::Get().IsPackageInControl(name)) return true;
    const FEPackage* p = cFEng::Get().FindPackageWithControl();
    return p && p->mFilename && FEHashUpper(p->mFilename) == FEHashUpper(name);
}

// ---- The base -----------------------------------------------------------------------

int LoadingScreenBase::Now() { return gFEManagerCalls.mRealTimer ? gFEManagerCalls.mRealTimer() : 0; }

LoadingScreenBase::LoadingScreenBase(ScreenConstructorData* data) : MenuScreen(data) {
    sLoadingScreen = this;
    ++sScreensUp;
    mStartTime = Now();
    mTip = FELoadingScreenSelector::GetGameTip(GetArgument());
    mDoneLoading = false;
    mAllowLoadingScreenToExit = !IsButtonPressToContinueRequired();
    SetLoadingHomeMenuLockout(true);
    SetDuplicateTextureWarning(false);
    if (spBundle == nullptr && !sbLoadingBundle) {
        sbLoadingBundle = true;
        const int size = gLoadingScreenCalls.mBundleSize ? gLoadingScreenCalls.mBundleSize(kTextureBundle) : 0;
        if (size > 0 && gFEBundleLoader.mMakeSpaceInPool) gFEBundleLoader.mMakeSpaceInPool(size);
        TrackStreamerMakeSpaceCallback();
    }
}

LoadingScreenBase::~LoadingScreenBase() {
    Unlist(); // no unplug question reaches a screen being taken apart
    if (sLoadingScreen == this) sLoadingScreen = nullptr;
    --sScreensUp;
    if (sScreensUp == 0) SetLoadingHomeMenuLockout(false);
    // The bundle stays while another screen stands: it goes with the last one.
    if (sScreensUp == 0 && (spBundle != nullptr || sbLoadingBundle)) {
        while (sbLoadingBundle && gLoadingScreenCalls.mServiceResourceLoading &&
               gLoadingScreenCalls.mIsLoadingInProgress && gLoadingScreenCalls.mIsLoadingInProgress()) {
            bThreadYield(8);
            gLoadingScreenCalls.mServiceResourceLoading();
        }
        if (spBundle && gFEBundleLoader.mUnload) gFEBundleLoader.mUnload(spBundle);
        spBundle = nullptr;
        sbLoadingBundle = false;
    }
    SetDuplicateTextureWarning(true);
}

void LoadingScreenBase::TrackStreamerMakeSpaceCallback() {
    if (sScreensUp == 0) {
        sbLoadingBundle = false;
        return;
    }
    ++sBundleLoads;
    if (gFEBundleLoader.mLoad == nullptr) {
        BundleLoaderCallback(nullptr); // no loader: the bundle counts as loaded
        return;
    }
    spBundle = gFEBundleLoader.mLoad(kTextureBundle, FEBundleStateManager::kPoolFileType, &BundleLoaderCallback);
    if (spBundle == nullptr) sbLoadingBundle = false; // no such file: the screens show without pictures
}

void LoadingScreenBase::BundleLoaderCallback(void*) {
    if (!sbLoadingBundle) return; // the last screen went first
    sbLoadingBundle = false;
    FE::Object::SetScript(sLoadingScreenPackageName, FEHashUpper("IMAGE_GROUP"), FEHashUpper("SHOW"), true);
}

bool LoadingScreenBase::IsButtonPressToContinueRequired() const {
    return mTip && (mTip->mFlags & GameTipInfo::kFlagPressToContinue);
}

void LoadingScreenBase::HandleMaybeAllowInput() {
    if (!mDoneLoading || mInputAllowed || !IsButtonPressToContinueRequired()) return;
    if (float(Now() - mStartTime) * kSecondsPerTick <= kSecondsBeforeContinue) return;
    mInputAllowed = true;
    cFEng::Get().QueuePackageMessage(FEHashUpper("SHOW_ACCEPT"), nullptr, nullptr);
    mWaitingForButton = true;
}

void LoadingScreenBase::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    MenuScreen::NotificationMessage(message, object, param1, param2);
    if (message == kMsgScreenTick) {
        HandleMaybeAllowInput();
    } else if ((message == kMsgButtonPressed || message == kMsgPadAccept) && mInputAllowed) {
        mAllowLoadingScreenToExit = true;
        mWaitingForButton = false;
    }
}

// ---- The tips screen ----------------------------------------------------------------

bool LoadingTips::IsTipAMobileTip(const GameTipInfo* tip) { return tip && (tip->mFlags & GameTipInfo::kMobileFlags); }

LoadingTips::LoadingTips(ScreenConstructorData* data) : LoadingScreenBase(data) {
    sLoadingTips = this;
    const char* names[kMaxTextures] = {"BLACK", nullptr, nullptr, nullptr};
    char tipNames[3][64] = {};
    if (IsTipAMobileTip(mTip)) {
        names[1] = "KERBLINE_LOGO_LOADSCREEN";
        names[2] = (mTip->mFlags & GameTipInfo::kFlagEuropeItalian) ? "VOXITEL_LOGO_LOADSCREEN"
                   : (mTip->mFlags & GameTipInfo::kFlagEuropeFrench) ? "VOXITELFR_LOGO_LOADSCREEN"
                                                                     : "UQ_LOGO_LOADSCREEN";
        names[3] = "UQMOBILE_LOGO_LOADSCREEN";
    } else if (mTip && mTip->mFlags == GameTipInfo::kOnlineNews) {
        names[1] = "LOAD_TIP_026_L";
        names[2] = "LOAD_TIP_026_M";
        names[3] = "LOAD_TIP_026_RIGHT";
    } else if (mTip) {
        static constexpr const char* kSuffixes[3] = {"%s_L", "%s_M", "%s_RIGHT"};
        for (int i = 0; i < 3; ++i) {
            FE::String::SNPrintf(tipNames[i], int(sizeof tipNames[i]), kSuffixes[i], mTip->mName);
            names[i + 1] = tipNames[i];
        }
    }
    for (const char* name : names) {
        if (name == nullptr) break;
        mTextures[mNumTextures++] = FE::String::HashString("%s", name);
    }
    StartLoadingStreamedTexture();
}

LoadingTips::~LoadingTips() {
    if (sLoadingTips == this) sLoadingTips = nullptr;
    eWaitForStreamingTexturePackLoading(kTextureBundle);
    UnloadStreamedTexture();
}

void LoadingTips::TexturesLoaded(void*) {
    if (sLoadingTips) sLoadingTips->FinishLoadingSteamedTextureCallback();
}

void LoadingTips::StartLoadingStreamedTexture() { eLoadStreamingTexture(mTextures, mNumTextures, &TexturesLoaded, nullptr, 0, -1); }

void LoadingTips::UnloadStreamedTexture() { eUnloadStreamingTexture(mTextures, mNumTextures); }

void LoadingTips::FinishLoadingSteamedTextureCallback() {
    if (mTip) {
        FE::String::SetLanguageHash(mPackageName, kTitleText, FE::String::HashString("%s_TITLE", mTip->mName));
        FE::String::SetLanguageHash(mPackageName, kBodyText, FE::String::HashString("%s", mTip->mName));
        FE::Image::SetTextureHash(FE::Object::FindObject(mPackageName, kBackgroundImage), GetTexture(0));
        for (int i = 0; i < 3; ++i)
            FE::Image::SetTextureHash(FE::Object::FindObject(mPackageName, kPictureImages[i]), GetTexture(i + 1));
        FE::Object::SetScript(mPackageName, kRevealObject, kRevealScript, true);
    }
    mStartTime = Now(); // the wait counts from the moment the tip is seen
}

// ---- The plain and controller screens ----------------------------------------------

LoadingScreen::LoadingScreen(ScreenConstructorData* data) : LoadingScreenBase(data) {
    sLoadingScreen = this;
    bSawLoadingScreen = true;
    FEObject* text = FE::Object::FindObject(mPackageName, kLoadingText);
    FE::String::SetLanguageHash(text, FE::String::HashString("ID_COMMON_LOADING"));
    FE::Object::SetVisibility(text, true);
    int widescreen = 0;
    if (gTheDALManager.GetInt(kWidescreenOption, widescreen) && widescreen)
        cFEng::Get().QueuePackageMessage(FEHashUpper("CURRENT_GEN_WIDESCREEN"), mPackageName, nullptr);
}

LoadingScreen::~LoadingScreen() {
    if (sLoadingScreen == this) sLoadingScreen = nullptr;
    if (PackageHoldsControls(LoadingTips::kPackage)) cFEng::Get().QueuePackagePop(1);
}

LoadingControllerScreen::LoadingControllerScreen(ScreenConstructorData* data) : LoadingScreenBase(data), mConfig(data) {
    // The set-up writes the layout it shows to the player's controller
    // option; a loading screen only shows one, so the player's own choice
    // (the nunchuk, say, before a race that is no drag race) is kept.
    int stored = 0;
    const bool hadChoice = gTheDALManager.GetInt(FeControllerConfigConsoleBase::kDalControllerConfig, stored, 0);
    mConfig.Setup(0);
    if (hadChoice) gTheDALManager.SetInt(FeControllerConfigConsoleBase::kDalControllerConfig, stored, 0);
}

bool LoadingControllerScreen::GetConfig(int) const { return FELoadingScreenSelector::sShowWiiDragControllerConfig; }

// ---- The loading event ---------------------------------------------------------------

const char* LoadingPackageForTip(int tip) {
    switch (tip) {
    case kTipNone:
    case kTipNoneHackForPC: return LoadingScreen::kPackage;
    case kTipControllerConfigWait:
    case kTipControllerScreen: return LoadingControllerScreen::kPackage;
    default: return LoadingTips::kPackage;
    }
}

const char* GetLoadingScreenPackageName() { return sLoadingScreenPackageName; }

int ChooseLoadingScreen(int direction) {
    const int tip = FELoadingScreenSelector::WhatLoadingScreenShouldIUseToday(direction);
    // The plain screen of "no tip" leaves a finished load standing; every other answer starts a new one.
    if (tip != kTipNone) LoadingScreenBase::mDoneLoading = false;
    sLoadingScreenPackageName = LoadingPackageForTip(tip);
    return tip;
}

bool IsLoadingScreenUp() { return cFEng::mInstance && cFEng::Get().IsPackagePushed(sLoadingScreenPackageName); }

void PushLoadingScreen(int tip) {
    if (!cFEng::mInstance || IsLoadingScreenUp()) return;
    cFEng::Get().PushNoControlPackage(sLoadingScreenPackageName, kLoadingScreenPriority, tip);
}

void ServiceLoadingScreen() {
    bSawLoadingScreen = false;
    if (!cFEng::mInstance) return;
    cFEng::Get().Service(0);
    if (FEPackageManager::mInstance) FEPackageManager::mInstance->Tick();
}

void PopLoadingScreen() {
    if (!IsLoadingScreenUp()) return;
    cFEng::Get().PopNoControlPackage(sLoadingScreenPackageName);
}

void LoadingScreenOn(int, int direction) {
    PushLoadingScreen(ChooseLoadingScreen(direction));
}

void LoadingScreenOff(int) { PopLoadingScreen(); }
