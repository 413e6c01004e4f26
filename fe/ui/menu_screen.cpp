/*
 * Carries a package's notifications to the flow chain and its sound messages to the sound player.
 * The package manager enters through BaseNotify and BaseNotifySound; the first leads to
 * NotificationMessage, which compares the message with a set of name hashes and calls the matching
 * entry point of the root FEStateManager. Sounds are looked up in the attribute data, then pass
 * the root and the screen before they play. Objects are found by package name and name hash at
 * each use, so no object pointers are kept between calls.
 */
#include "fe/ui/menu_screen.h"

#include "data/dal_manager.h"
#include "fe/engine/core/fe_list.h"
#include "fe/engine/core/fe_object.h"
#include "fe/engine/core/fe_package.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/localize.h"
#include "fe/ui/fe_manager.h"
#include "foundation/base/name_hash.h"
#include "sim/attrib/attrib.h"
#include "sim/iface/presentation_calls.h"

#include <cstring>
#include <iterator>

namespace {

struct Messages {
    u32 mPadAccept = FEHashUpper("PAD_ACCEPT"), mPadBack = FEHashUpper("PAD_BACK");
    u32 mPadUp = FEHashUpper("PAD_UP"), mPadDown = FEHashUpper("PAD_DOWN");
    u32 mPadLeft = FEHashUpper("PAD_LEFT"), mPadRight = FEHashUpper("PAD_RIGHT");
    u32 mPadStart = FEHashUpper("PAD_START"), mPadQuit = FEHashUpper("PAD_QUIT");
    u32 mButtonPressed = FEHashUpper("BUTTON_PRESSED"), mButtonReleased = FEHashUpper("BUTTON_RELEASED");
    u32 mButtonHighlight = FEHashUpper("BUTTON_HIGHLIGHT");
    u32 mEnterStarted = FEHashUpper("ENTER_STARTED"), mEnterComplete = FEHashUpper("ENTER_COMPLETE");
    u32 mExitStarted = FEHashUpper("EXIT_STARTED"), mExitComplete = FEHashUpper("EXIT_COMPLETE");
    u32 mShowScreen = FEHashUpper("FEMSG_SHOW_SCREEN"), mHideScreen = FEHashUpper("FEMSG_HIDE_SCREEN");
    u32 mScreenTick = FEHashUpper("FEMSG_SCREEN_TICK");
    u32 mMovieFinished = 0xC3960EB9u; // "FEMSG_MOVIE_FINISHED"
    u32 mMouseChanged = FEHashUpper("FEMSG_MOUSE_CHANGED");
    u32 mWheelUp = FEHashUpper("MOUSE_WHEEL_UP"), mWheelDown = FEHashUpper("MOUSE_WHEEL_DOWN");
    u32 mSetWidescreen = FEHashUpper("SET_WIDESCREEN"), mSetStandard = FEHashUpper("SET_STANDARD");
};
// Built on the first call and kept, so each name is hashed once and NotificationMessage afterwards
// only compares integers.
const Messages& Msg() {
    static const Messages sMessages;
    return sMessages;
}

// The ten glyph images a package may have, and the glyph each shows.
struct GlyphImage {
    const char* mName;
    int mGlyph;
};
constexpr GlyphImage kGlyphImages[] = {
    {"L1_SCALER", 0},    {"L1_CENTER", 0},   {"R1_SCALER", 2},         {"R1_CENTER", 2},
    {"LEFT_TOGGLE", 0},  {"RIGHT_TOGGLE", 2}, {"RIGHT_ANALOG", 17},     {"LEFT_ANALOG", 1},
    {"RIGHT_ANALOGPRESS", 24}, {"RIGHT_ANALOGPRESS_SCALER", 24},
};

FEStateManager* Root() { return FEStateManager::GetRoot(); }

void SoundControl(bool on, const char* package) { Sim::Call(Sim::gPresentationCalls.mFESoundControl, on, package); }

} // namespace

// The constructor data is copied because the caller's struct need not outlive this call; only the
// name and package pointers inside must. A null data leaves both null. Images the package lacks
// are skipped.
MenuScreen::MenuScreen(ScreenConstructorData* data)
    : mPackageName(data ? data->mPackageName : nullptr), mConstructData(data ? *data : ScreenConstructorData{}) {
    SoundControl(true, mPackageName);
    for (const GlyphImage& g : kGlyphImages)
        if (FEObject* image = FE::Object::FindObject(mPackageName, bStringHash(g.mName)))
            FE::Image::SetTextureHash(image, FindButtonTextureForLanguage(g.mGlyph));
}

MenuScreen::~MenuScreen() {
    const FEPackage* p = GetPackage();
    // The same test as in ScreenFactory, so a screen reported as constructed is also reported
    // here; change both together. The package is read, so it must still exist. A derived screen's
    // own part is already destroyed at this point, and a virtual call on this reaches MenuScreen's
    // version.
    if (p && !p->mIsErrorPackage && p->mPriority < 100 && Root()) Root()->OnScreenDestructing(this);
    SoundControl(false, mPackageName);
}

void MenuScreen::InitInstance() {
    RefreshTitleBar();
    SetAspectRatio();
}

void MenuScreen::BaseNotify(u32 message, FEObject* object, u32 param1, u32 param2, FEPackage*) {
    const FEPackage* p = GetPackage();
    // A package with a control mask of 0 takes no mouse changes, but its other messages still go
    // through. The package asked is the one the screen was made with, not the one passed in.
    if (message == Msg().mMouseChanged && p && p->mControlMask == 0) return;
    NotificationMessage(message, object, param1, param2);
}

void MenuScreen::NotificationMessage(u32 message, FEObject* object, u32 param1, u32) {
    FEStateManager* root = Root();
    if (root == nullptr) return;
    // Only 1 to 254 is taken as a control mask; with 0, or 255 and above, the last used joyport
    // stays as it was.
    if (param1 >= 1 && param1 <= 254) FEManager::SetLastUsedFeJoyport(cFEng::MapControlMaskToJoyport(param1));
    const Messages& m = Msg();
    const u32 objectHash = object ? object->mNameHash : 0;
    if (message == m.mPadAccept) root->OnPadAccept();
    else if (message == m.mPadBack) root->OnPadBack();
    else if (message == m.mPadUp) root->OnPadUp();
    else if (message == m.mPadDown) root->OnPadDown();
    else if (message == m.mPadLeft) root->OnPadLeft(objectHash);
    else if (message == m.mPadRight) root->OnPadRight(objectHash);
    else if (message == m.mPadStart) root->OnPadStart();
    else if (message == m.mPadQuit) root->OnPadQuit();
    else if (message == m.mButtonPressed) {
        // Button messages without an object are dropped, whereas left and right go on with a hash
        // of 0.
        if (object) root->OnButtonPressed(objectHash);
    } else if (message == m.mButtonReleased) {
        if (object) root->OnPadButtonRelease(int(objectHash));
    } else if (message == m.mButtonHighlight) {
        if (object) root->OnButtonHighlight(objectHash);
    } else if (message == m.mEnterStarted) root->OnEnterStarted();
    else if (message == m.mEnterComplete) root->OnEnterComplete();
    else if (message == m.mExitStarted) cFEng::Get().QueueMessage(message, "FeGarageMain.fng", 0xFFFFFFFFu, 0xFFu);
    else if (message == m.mExitComplete) root->OnExitComplete();
    else if (message == m.mShowScreen) root->OnShowScreen();
    else if (message == m.mHideScreen) root->OnHideScreen();
    else if (message == m.mScreenTick) root->OnScreenTick();
    else if (message == m.mMovieFinished) {
        // The movie is shut down before the flow hears that it is complete, so whatever the flow
        // starts next does not meet it still playing.
        if (FEAnyMovieScreen::sIsMoviePlaying && gFEMovieShutdown) gFEMovieShutdown();
        root->OnMovieComplete();
    } else if (message == m.mMouseChanged) root->OnMouseChanged();
    else if (message == m.mWheelUp) root->OnMouseWheelUp();
    else if (message == m.mWheelDown) root->OnMouseWheelDown();
    else {
        // The pad buttons and triggers, pressed or released; "BUTTON_*" came above.
        const FEStateManager::ePadButton b = FEStateManager::TranslateFEButtonHash(message);
        // Values past kRTrigger are no pad button, so a message that matched nothing above ends
        // here.
        if (b > FEStateManager::kRTrigger) return;
        if (FEStateManager::IsReleaseHash(message)) root->OnPadButtonRelease(b);
        else root->OnPadButton(b);
    }
}

void MenuScreen::BaseNotifySound(u32 message) {
    int index = -1;
    const int trigger = GetSoundTriggerFromFEMsg(message, &index);
    FEStateManager* root = Root();
    // The flow is asked even when the mapping gave -1, so it can give a sound to an unmapped
    // message or silence a mapped one. The screen's NotifySoundMessage comes last and has the
    // final word.
    const int flowTrigger = root ? root->OnNotifySound(message, trigger) : trigger;
    const int finalTrigger = NotifySoundMessage(message, flowTrigger);
    if (finalTrigger != -1) Sim::Call(Sim::gPresentationCalls.mPlayUISound, finalTrigger);
}

int MenuScreen::GetSoundTriggerFromFEMsg(u32 message, int* index) {
    static const Attrib::Key kClass = Attrib::StringToKey("frontend_sfx");
    static const Attrib::Key kSoundMapping = Attrib::StringToKey("SoundMapping");
    const Attrib::Instance sfx(Attrib::FindCollection(kClass, kFrontEndSfx));
    if (!sfx.IsValid()) return -1;
    const Attrib::Attribute mapping = sfx.Get(kSoundMapping);
    struct Pair {
        u32 mMessage;
        s32 mTrigger;
    };
    // The first pair with the message wins, so a later duplicate has no effect.
    for (unsigned i = 0, n = mapping.GetLength(); i < n; ++i) {
        const void* at = mapping.GetElementPointer(i);
        if (at == nullptr) break;
        Pair pair;
        // Copied out bytewise, so the element needs no particular alignment for Pair.
        std::memcpy(&pair, at, sizeof pair);
        if (pair.mMessage != message) continue;
        if (index) *index = int(i);
        return pair.mTrigger;
    }
    return -1;
}

void MenuScreen::ShowScreen(bool show) {
    FE::Object::SetVisibility(FE::Object::FindObject(mPackageName, bStringHash("MAIN_GROUP")), show);
}

void MenuScreen::RefreshTitleBar() {
    FEObject* title = FE::String::FindString(mPackageName, bStringHash("TITLE_DATA"));
    FEObject* grower = FE::Object::FindObject(mPackageName, bStringHash("TITLE_GROWER"));
    if (title == nullptr || grower == nullptr) return;
    // A string is measured with its font; one that cannot be measured says
    // nothing about the grower, which then stays as it is.
    constexpr float kUnmeasured = -1.0e30f;
    float textRight = kUnmeasured, textBottom = 0.0f;
    FE::Object::GetBottomRight(title, textRight, textBottom);
    if (textRight == kUnmeasured) return;
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    FE::Object::GetTopLeft(grower, left, top);
    FE::Object::GetBottomRight(grower, right, bottom);
    const float edge = textRight + kTitleMargin;
    if (edge < left) {
        FE::Object::SetVisibility(grower, false);
    } else if (edge > left) {
        float w = 0.0f, h = 0.0f;
        FE::Object::GetSize(grower, w, h);
        // Moves the right edge to kTitleMargin past the text. With left 100, right 300, width 200
        // and the text ending at 250, the width becomes 200 + (250 - 300) + 10 = 160 and the edge
        // lands on 260. The corner read before the resize is then set again, so the grower changes
        // on its right side only.
        FE::Object::SetSize(grower, w + (textRight - right) + kTitleMargin, h);
        FE::Object::SetTopLeft(grower, left, top);
    }
}

void MenuScreen::SetAspectRatio() {
    // Starts at 0, so the standard shape is sent if GetInt writes nothing.
    int widescreen = 0;
    gTheDALManager.GetInt(kWidescreenOption, widescreen);
    cFEng::Get().QueuePackageMessage(widescreen ? Msg().mSetWidescreen : Msg().mSetStandard, mPackageName, nullptr);
}
