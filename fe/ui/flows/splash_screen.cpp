// The splash and language screens.
#include "fe/ui/flows/splash_screen.h"

#include "data/dal_manager.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/ui/fe_manager.h"
#include "foundation/base/name_hash.h"
#include "sim/iface/presentation_calls.h"

// Prepares two package screens as they are constructed and publishes a pointer to each. The splash
// does its work in its constructor: it queues messages announcing itself, turns a sound-control
// state on, then sets framing, visibility, texts and movie. Its destructor queues the closing
// message and turns the sound state off again. The language screen adds only the hiding of one
// object to its base menu.
SplashScreen* SplashScreen::mInstance = nullptr;
LanguageSelectScreen* LanguageSelectScreen::sInstance = nullptr;

namespace {
void SplashSoundControl(bool on, int state, const char* owner) {
    Sim::Call(Sim::gPresentationCalls.mSetSoundControlState, on, state, owner);
}
FEObject* Obj(const char* package, const char* name) { return FE::Object::FindObject(package, FEHashUpper(name)); }
void Script(FEObject* o, const char* script) { FE::Object::SetScript(o, FEHashUpper(script), true); }
void ShowBy(FEObject* o, bool show) {
    Script(o, show ? "SHOW" : "HIDE");
    FE::Object::SetVisibility(o, show);
}
} // namespace

// Text ids are hashed with bStringHash, but object and script names with FEHashUpper. Both end up
// as a plain u32, so the compiler will not catch a mix-up.
u32 SplashScreen::GetStartClickText() const { return bStringHash("MENU_SPLASH_START_PROMPT_REV"); }

SplashScreen::SplashScreen(ScreenConstructorData* data) : MenuScreen(data) {
    cFEng& host = cFEng::Get();
    host.QueuePackageMessage(kMsgShown, nullptr, nullptr);
    host.QueuePackageMessage(FEHashUpper("WII"), nullptr, nullptr);
    mInstance = this;
    SplashSoundControl(true, kSoundControlState, "FESplashScreen()");
    // Starting from 0 selects the standard framing if GetInt leaves the variable unwritten.
    int widescreen = 0;
    gTheDALManager.GetInt(kWidescreenOption, widescreen);
    // IsLetterBox() returns false, so a nonzero option picks WS_MOVIE and zero picks
    // STANDARD_LETTERBOX.
    Script(Obj(mPackageName, "movie"), widescreen ? (IsLetterBox() ? "WS_LETTERBOX_MOVIE" : "WS_MOVIE") : "STANDARD_LETTERBOX");
    // IsHD() and ShowESRB() both return false, so this object and the next are hidden.
    ShowBy(Obj(mPackageName, "HD_GROUP"), IsHD());
    ShowBy(Obj(mPackageName, "XENON_ESRB"), ShowESRB());
    FEObject* prompt = Obj(mPackageName, "START_CLICK");
    FE::String::SetLanguageHash(prompt, GetStartClickText());
    FEObject* licence = Obj(mPackageName, "LICENSED_BY_NINTENDO");
    Script(licence, "SHOW");
    FE::String::SetLanguageHash(licence, bStringHash("MENU_SPLASH_LICENSED_BY_NINTENDO"));
    FE::Object::SetVisibility(prompt, false); // the boot flow shows it after 4 s
    FE::Movie::SetMovieName(Obj(mPackageName, "MOVIE"), "FE_BG");
}

SplashScreen::~SplashScreen() {
    cFEng::Get().QueuePackageMessage(kMsgGone, nullptr, nullptr);
    if (mInstance == this) mInstance = nullptr;
    // Must pass the same state as the constructor's call, or the one switched on there stays on.
    SplashSoundControl(false, kSoundControlState, "~FESplashScreen()");
}

LanguageSelectScreen::LanguageSelectScreen(ScreenConstructorData* data) : FEAnimMenu(data) {
    sInstance = this;
    FE::Object::SetVisibility(FE::Object::FindObject(mPackageName, kHiddenObject), false);
}

LanguageSelectScreen::~LanguageSelectScreen() {
    if (sInstance == this) sInstance = nullptr;
    Unlist();
}
