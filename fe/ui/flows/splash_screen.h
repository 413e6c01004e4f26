// The boot flow's two screens: the title splash (the background movie's
// framing for the screen's shape, the parts this platform hides, the
// press-start and licence texts; the boot flow shows the prompt) and the
// language choice, a tree menu the boot flow fills with one row a language.
#pragma once
#include "fe/ui/widgets/anim_menu.h"
#include "sim/iface/unplug_error_allowable.h"

class SplashScreen : public MenuScreen {
public:
    static constexpr const char* kPackage = "Splash.fng";
    static constexpr u32 kMsgShown = 0x9CA839DC, kMsgGone = 0x58CB88C3;
    static constexpr int kSoundControlState = 4;
    explicit SplashScreen(ScreenConstructorData* data);
    ~SplashScreen() override;
    static SplashScreen* mInstance;
    bool IsHD() const { return false; }
    bool IsLetterBox() const { return false; }
    bool ShowESRB() const { return false; }
    u32 GetStartClickText() const;
};

class LanguageSelectScreen : public FEAnimMenu, public IUnplugErrorAllowable {
public:
    static constexpr u32 kHiddenObject = 0xCB569BDC;
    explicit LanguageSelectScreen(ScreenConstructorData* data);
    ~LanguageSelectScreen() override;
    bool IsUnplugMessageAllowed() override { return true; }
    static LanguageSelectScreen* sInstance;
};
