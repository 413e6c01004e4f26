// The controller configuration screens and the options' flow that shows them.
#include "fe/ui/flows/controller_config.h"

#include "data/dal_manager.h"
#include "fe/engine/core/fe_list.h"
#include "fe/engine/core/fengine.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/ui/fe_button_glyphs.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/fe_sound.h"
#include "fe/ui/widgets/anim_menu.h"
#include "foundation/base/name_hash.h"
#include "render/assets/stream_pack.h"

// Shows a picture of the controller with a label for each button, and streams the picture in when
// the configuration calls for another one. Setup does the main work: it picks the texture, starts
// a load if it changed, stores the configuration and fills the labels, leaving platform details to
// virtual hooks. The load ends in a callback that reveals the picture and clears mLoading; until
// then the Wii screen drops its messages. The callback and the options' flow both find the live
// screen through sInstance.
FEControllerTextureCalls gFEControllerTextureCalls = {
    [](u32 hash, void (*done)(void*), void* param) { eLoadStreamingTexture(&hash, 1, done, param, 0, -1); },
    [](u32 hash) { eUnloadStreamingTexture(&hash, 1); },
    [](const char* file) { eWaitForStreamingTexturePackLoading(file); },
};

FeControllerConfigConsoleBase* FeControllerConfigConsoleBase::sInstance = nullptr;

namespace {
int ControllerGameFlow() { return gFEManagerCalls.mGameFlowState ? gFEManagerCalls.mGameFlowState() : 0; }
} // namespace

void MyFinishLoadingControllerTextureCallbackBridge(void* screen) {
    // A load that completes after its screen went must not reach it.
    if (screen != nullptr && screen == FeControllerConfigConsoleBase::sInstance)
        static_cast<FeControllerConfigConsoleBase*>(screen)->FinishedLoadingTexture_Callback();
}

// ---- The console base ------------------------------------------------------------

FeControllerConfigConsoleBase::FeControllerConfigConsoleBase(ScreenConstructorData* data, int dropDowns)
    : FEDropDownMenu(data, dropDowns) {
    sInstance = this;
    // Opened from a race, the screen must not wait for a front-end camera move.
    if (ControllerGameFlow() != FEManager::kGameFlowInFrontEnd)
        cFEng::Get().QueueMessage(FEHashUpper("ICE_CAMERA_DONE"), nullptr, FETarget_Package, 0xFFu);
}

FeControllerConfigConsoleBase::~FeControllerConfigConsoleBase() {
    // The wait comes first so that a load still running can finish before its texture is unloaded.
    // sInstance is still set during it, so a completion arriving then is delivered to this screen.
    if (gFEControllerTextureCalls.mWaitForPack) gFEControllerTextureCalls.mWaitForPack(kDynamicTexturePack);
    UnloadControllerConfig();
    if (sInstance == this) sInstance = nullptr;
}

FEObject* FeControllerConfigConsoleBase::Obj(u32 hash) const { return FE::Object::FindObject(mPackageName, hash); }

int FeControllerConfigConsoleBase::GetResolvedJoystickPortForPlayer(int player) {
    // Two results are not usable as a device's port: 4 becomes port 0 and -1 becomes port 1. Other
    // values pass through.
    const int port = FEManager::GetPlayersJoystickPort(player);
    if (port == 4) return 0;
    if (port == -1) return 1;
    return port;
}

int FeControllerConfigConsoleBase::GetConfig(int player, int port) {
    // A wheel gives 0 before the stored option is even read.
    if (gFEManagerCalls.mIsJoystickTypeWheel && gFEManagerCalls.mIsJoystickTypeWheel(port)) return 0;
    int config = 0;
    gTheDALManager.GetInt(kDalControllerConfig, config, player);
    return config;
}

// Runs when the screen opens and again at each change of configuration. On the Wii screen
// mConfiguration must be set beforehand, because both the texture choice and GetConfig read it.
void FeControllerConfigConsoleBase::Setup(int player) {
    const int flow = ControllerGameFlow();
    if (flow == FEManager::kGameFlowRacing) {
        int freeRoam = 0;
        gTheDALManager.GetInt(kDalIsInFreeRoam, freeRoam);
        if (freeRoam == 0) cFEng::Get().QueuePackageMessage(kStateInGame, mPackageName, nullptr);
    }
    const bool frontEnd = flow == FEManager::kGameFlowInFrontEnd;
    // Exactly one of the two groups is shown; each state other than the front end counts as
    // in-game here.
    FEObject* shown = Obj(bStringHash(frontEnd ? "FE_SHOW_GROUP" : "INGAME_SHOW_GROUP"));
    FEObject* hidden = Obj(bStringHash(frontEnd ? "INGAME_SHOW_GROUP" : "FE_SHOW_GROUP"));
    FE::Object::SetScript(shown, FEHashUpper("SHOW"), true);
    FE::Object::SetVisibility(shown, true);
    FE::Object::SetVisibility(hidden, false);

    const int port = GetResolvedJoystickPortForPlayer(player);
    const u32 texture = CalcControllerTextureToLoad(player, port);
    // mTexture starts at 0, so the first set-up loads, and later ones load only when the picture
    // differs. The unload must precede the assignment, since it releases whatever texture mTexture
    // names.
    if (texture != mTexture) {
        UnloadControllerConfig();
        mTexture = texture;
        LoadControllerConfig();
    }
    // The drag layout forces configuration 1, and that value is also what gets stored for the
    // player.
    const int configuration = gFEShowWiiDragControllerConfig ? 1 : GetConfig(player, port);
    gTheDALManager.SetInt(kDalControllerConfig, configuration, player);

    const u32 init = FEHashUpper("INIT");
    char name[32];
    // Object names count from 1 to 17 but the button lookups from 0 to 16: n = 1 fills CButton_1
    // and BUTTON_1 from button 0.
    for (int n = 1; n <= kButtons; ++n) {
        GetPlatCButtonLabel(name, sizeof name, n);
        FEObject* label = Obj(FEHashUpper(name));
        GetPlatButtonLabel(name, sizeof name, n);
        FEObject* picture = Obj(FEHashUpper(name));
        const u32 buttonName = FindButtonNameHashForFEString(configuration, n - 1, port);
        FE::Object::SetScript(label, init, true);
        FE::Object::SetScript(picture, init, true);
        FE::String::SetLanguageHash(label, buttonName ? buttonName : kNoButtonName);
        FE::Image::SetTextureHash(picture, FindButtonTextureForLanguage(n - 1));
    }
    // Label 18, one past the loop's last, is hidden together with the two Xbox labels.
    GetPlatCButtonLabel(name, sizeof name, kButtons + 1);
    for (u32 hash : {FEHashUpper(name), kL1Xbox, kR1Xbox}) FE::Object::SetVisibility(Obj(hash), false);
    // Must follow the loop: the Wii hook rearranges the names just written, and the loop would
    // overwrite its work. As each set-up writes fresh names first, the rearrangement does not
    // build up over repeated calls.
    SetupPlatSpecificLabels(configuration, port);
}

void FeControllerConfigConsoleBase::LoadControllerConfig() {
    // Raised before the load is requested, because the callback clears it; raised afterwards, it
    // would stay set if the load completed within the call.
    mLoading = true;
    for (u32 picture : kPictures) {
        FE::Image::SetTextureHash(Obj(picture), mTexture);
        FE::Object::SetVisibility(Obj(picture), false);
    }
    if (gFEControllerTextureCalls.mLoad)
        gFEControllerTextureCalls.mLoad(mTexture, MyFinishLoadingControllerTextureCallbackBridge, this);
    else
        FinishedLoadingTexture_Callback();
}

void FeControllerConfigConsoleBase::FinishedLoadingTexture_Callback() {
    ShowControllerConfig();
    mLoading = false;
}

void FeControllerConfigConsoleBase::ShowControllerConfig() {
    FE::Object::SetVisibility(Obj(kController), true);
    FE::Object::SetScript(Obj(kShowOnLoad), FEHashUpper("SHOW"), true);
    for (u32 picture : kPictures) FE::Object::SetVisibility(Obj(picture), true);
    FE::Object::SetVisibility(Obj(kControllerGroup), true);
}

void FeControllerConfigConsoleBase::HideControllerConfig() {
    FE::Object::SetVisibility(Obj(kController), false);
    FE::Object::SetVisibility(Obj(kControllerGroup), false);
}

void FeControllerConfigConsoleBase::UnloadControllerConfig() {
    HideControllerConfig();
    // Before the first load mTexture is 0 and there is nothing to release.
    if (mTexture && gFEControllerTextureCalls.mUnload) gFEControllerTextureCalls.mUnload(mTexture);
}

void FeControllerConfigConsoleBase::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    // Only pad right updates the port, taken from the control mask in param1.
    if (message == FEAnimMenu::kPadRight) mJoystickPort = cFEng::MapControlMaskToJoyport(param1);
    FEDropDownMenu::NotificationMessage(message, object, param1, param2);
}

// ---- The Wii screen ------------------------------------------------------------------

void FeControllerConfigWii::GetPlatCButtonLabel(char* buffer, int size, int n) {
    FE::String::SNPrintf(buffer, size, "CButton_%d", n);
}

void FeControllerConfigWii::GetPlatButtonLabel(char* buffer, int size, int n) {
    FE::String::SNPrintf(buffer, size, "BUTTON_%d", n);
}

u32 FeControllerConfigWii::CalcControllerTextureToLoad(int, int) {
    // The port and player play no part; the drag flag or a non-zero configuration selects the
    // nunchuk picture.
    return gFEShowWiiDragControllerConfig || mConfiguration != 0 ? kTextureNunchuk : kTextureRemote;
}

void FeControllerConfigWii::SetupPlatSpecificLabels(int configuration, int) {
    FEObject* title = Obj(kTitle);
    if (gFEShowWiiDragControllerConfig || configuration == 1) {
        FE::String::SetLanguageHash(title, kTitleNunchuk);
        cFEng::Get().QueuePackageMessage(kConfig2, mPackageName, nullptr);
        return;
    }
    if (configuration != 0) return;
    FE::String::SetLanguageHash(title, kTitleRemote);
    cFEng::Get().QueuePackageMessage(kConfig1, mPackageName, nullptr);
    // The remote held sideways: the cross's four labels turn a quarter.
    FEString* s[12] = {};
    char name[32];
    for (int n = 8; n <= 11; ++n) {
        GetPlatCButtonLabel(name, sizeof name, n);
        s[n] = FE::String::FindString(mPackageName, FEHashUpper(name));
    }
    // All four or none: with one missing, a partial turn would show one name twice and lose
    // another.
    if (!s[8] || !s[9] || !s[10] || !s[11]) return;
    // Label 8 is overwritten first, so its name is kept for the last step. If labels 8, 9, 10 and
    // 11 hold A, B, C and D, they end as C, A, D and B.
    const u32 old8 = s[8]->mLabelHash;
    FE::String::SetLanguageHash(s[8], s[10]->mLabelHash);
    FE::String::SetLanguageHash(s[10], s[11]->mLabelHash);
    FE::String::SetLanguageHash(s[11], s[9]->mLabelHash);
    FE::String::SetLanguageHash(s[9], old8);
}

void FeControllerConfigWii::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    // The base class does not see the message either.
    if (mLoading) return; // nothing until the picture is in
    // Right and up select configuration 1, left and down 0. There is no wrapping; repeating a
    // direction only plays the blocked sound.
    if (message == FEAnimMenu::kPadRight || message == FEAnimMenu::kPadUp) {
        if (mConfiguration != 1) {
            FESound::Play(kSoundRight);
            mConfiguration = 1;
            Setup(0);
        } else {
            FESound::Play(kSoundBlockedRight);
        }
    } else if (message == FEAnimMenu::kPadLeft || message == FEAnimMenu::kPadDown) {
        if (mConfiguration != 0) {
            FESound::Play(kSoundLeft);
            mConfiguration = 0;
            Setup(0);
        } else {
            FESound::Play(kSoundBlockedLeft);
        }
    }
    // Reached even when Setup has just started a load, so the message that switched the
    // configuration still gets to the base class.
    FeControllerConfigConsoleBase::NotificationMessage(message, object, param1, param2);
}

// ---- The options' flow ------------------------------------------------------------------

void FeControllerOptionsStateManagerWii::HandleScreenConstructed(MenuScreen*) {
    mScreen = FeControllerConfigConsoleBase::sInstance;
    // Setup calls the subclass's hooks, so it has to wait until the whole screen is built; from
    // the base constructor they could not be reached.
    if (mScreen) mScreen->Setup(0);
}
