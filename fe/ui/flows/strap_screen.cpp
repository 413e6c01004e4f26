// The front end's wrist-strap notice: its streamed image and its timing.
#include "fe/ui/flows/strap_screen.h"

#include "fe/engine/fe_object_api.h"
#include "fe/engine/localize.h"
#include "fe/ui/fe_manager.h"
#include "foundation/base/name_hash.h"
#include "render/engine/display.h"

#include <cstdio>

// Streams a notice image, shows it, and decides when it may go. The constructor builds the texture
// name and requests it; its arrival starts the notice's script and the automatic-leave clock, then
// requests the logo. Screen ticks check that clock and a second one, started by ENTER_COMPLETE,
// that unlocks accept. Either way out goes through Leave(), after which HasLeft() reports the end
// of the script.
FEWiiStrapScreen* FEWiiStrapScreen::sInstance = nullptr;
u32 FEWiiStrapScreen::sStrapTextureNameHash = 0;
u32 FEWiiStrapScreen::sLogoHash = 0;
bool FEWiiStrapScreen::sDoneLoadingLogo = false;
char FEWiiStrapScreen::sTextureName[160] = {};

namespace {
const u32 kStrapEnterComplete = FEHashUpper("ENTER_COMPLETE");
const u32 kStrapScreenTick = FEHashUpper("FEMSG_SCREEN_TICK");
const u32 kStrapPadAccept = FEHashUpper("PAD_ACCEPT");

int StrapNow() { return gFEManagerCalls.mRealTimer ? gFEManagerCalls.mRealTimer() : 0; }
// Ticks are 1/4000 s: 4400 ticks give 1.1 s. Without a timer StrapNow() stays 0, so no time passes
// and neither limit is reached.
float SecondsSince(int ticks) { return float(StrapNow() - ticks) * 0.00025f; }

void StreamTexture(const char* name, void (*done)()) {
    // With no loader installed, done runs inside this call, before StreamTexture returns.
    if (gFEWiiStrapScreenCalls.mLoadStreamingTexture) gFEWiiStrapScreenCalls.mLoadStreamingTexture(name, done);
    else done();
}
void DoneLoadingStrapTexture() {
    if (FEWiiStrapScreen::sInstance) FEWiiStrapScreen::sInstance->OnDoneLoadingStrapTexture();
}
void DoneLoadingLogoTexture() { FEWiiStrapScreen::sDoneLoadingLogo = true; }
} // namespace

FEWiiStrapScreen::FEWiiStrapScreen(ScreenConstructorData* data) : MenuScreen(data), mNoticeHash(FEHashUpper(kNoticeObject)) {
    // Must come before StreamTexture: the callback may run at once and does nothing while
    // sInstance is null. The texture hash it applies must be ready by then too.
    sInstance = this;
    const char* region = gFEWiiStrapScreenCalls.mRegionAbbreviation ? gFEWiiStrapScreenCalls.mRegionAbbreviation() : "NA";
    char name[129];
    std::snprintf(name, sizeof name, "WII_STRAP_NOTICE_%s_%s", region, Localize::GetLanguageName(Localize::GetCurrentLanguage()));
    // Region "NA" on a widescreen display gives "WII_STRAP_NOTICE_NA_", the language name, then
    // "_WS".
    std::snprintf(sTextureName, sizeof sTextureName, "%s%s", name, eIsWidescreen() ? "_WS" : "");
    sStrapTextureNameHash = bStringHash(sTextureName);
    StreamTexture(sTextureName, &DoneLoadingStrapTexture);
}

// The notice's image goes back with the logo: nothing else shows either,
// and the front end's texture memory is short.
FEWiiStrapScreen::~FEWiiStrapScreen() {
    if (sInstance == this) sInstance = nullptr;
    if (!gFEWiiStrapScreenCalls.mUnloadStreamingTexture) return;
    gFEWiiStrapScreenCalls.mUnloadStreamingTexture(kLogo);
    gFEWiiStrapScreenCalls.mUnloadStreamingTexture(sTextureName);
    // Reached only when the textures were given back; without an unload entry the flag keeps its
    // value.
    sDoneLoadingLogo = false;
}

void FEWiiStrapScreen::OnDoneLoadingStrapTexture() {
    if (FEObject* notice = FE::Object::FindObject(kPackage, mNoticeHash)) {
        FE::Image::SetTextureHash(notice, sStrapTextureNameHash);
        FE::Object::SetScript(notice, FEHashUpper("APPEAR"), true);
    }
    // Counting starts here, not in the constructor, so a slow load does not shorten the time the
    // notice is up.
    mShownTime = StrapNow();
    sLogoHash = bStringHash(kLogo);
    StreamTexture(kLogo, &DoneLoadingLogoTexture);
}

bool FEWiiStrapScreen::HasLeft() const {
    // mLeaving is needed because LEAVE is also not running before Leave() has been called.
    return mLeaving && !FE::Object::IsScriptRunning(FE::Object::FindObject(kPackage, mNoticeHash), FEHashUpper("LEAVE"));
}

void FEWiiStrapScreen::Leave() {
    mLeaving = true;
    if (FEObject* notice = FE::Object::FindObject(kPackage, mNoticeHash)) FE::Object::SetScript(notice, FEHashUpper("LEAVE"), true);
}

void FEWiiStrapScreen::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    if (message == kStrapEnterComplete) {
        mButtonAllowedTime = StrapNow();
        return;
    }
    if (message == kStrapScreenTick) {
        if (mButtonAllowedTime != kUnset && SecondsSince(mButtonAllowedTime) > kAcceptAfterSeconds) {
            mCanLeave = true;
            // Resetting the stamp stops later ticks from unlocking accept again after it has been
            // used.
            mButtonAllowedTime = kUnset;
        }
        if (mShownTime != kUnset && SecondsSince(mShownTime) > kLeaveAfterSeconds) {
            // Without this reset each later tick would restart LEAVE, and it would not finish.
            mShownTime = kUnset;
            Leave();
        }
        return;
    }
    if (message == kStrapPadAccept) {
        // An early accept is swallowed, not remembered: pressed at 0.5 s it does nothing, and it
        // must be pressed again after 1 s.
        if (!mCanLeave) return;
        mCanLeave = false;
        Leave();
        return;
    }
    MenuScreen::NotificationMessage(message, object, param1, param2);
}
