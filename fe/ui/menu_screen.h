// The base of every screen: the code bound to one loaded package. The
// package manager hands it the package's notifications; the base turns the
// engine's standard ones into the flow chain's entry points, plays the menu
// sounds the flows choose, keeps the title bar tidy and tells the package
// the screen's shape.
#pragma once
#include "fe/ui/fe_button_glyphs.h"
#include "fe/engine/fe_package_manager.h"
#include "platform/os_types.h"

class FEObject;
class FEPackage;

// What every screen is made with: the factory row's package name, the
// package being set up and the argument it was pushed with.
struct ScreenConstructorData {
    const char* mPackageName = nullptr;
    FEPackage* mPackage = nullptr;
    int mArgument = 0;
};

class MenuScreen : public FEPackageScreen {
public:
    // The front-end sound collection whose mapping turns messages into menu triggers.
    static constexpr u32 kFrontEndSfx = 0xC831160Au;
    static constexpr int kWidescreenOption = 5065;
    static constexpr float kTitleMargin = 10.0f;

    explicit MenuScreen(ScreenConstructorData* data);
    ~MenuScreen() override;

    virtual void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2);
    // The trigger this screen plays for a sound message; -1 plays nothing.
    virtual int NotifySoundMessage(u32 message, int trigger) {
        (void)message;
        return trigger;
    }
    virtual void SetInitialOption(int) {}
    virtual void SetInitialOptionUsingDescHash(int) {}
    virtual void ShowHelpbar(char*) {}
    virtual void ShowScreen(bool show);
    virtual void InitInstance();
    virtual void SetAspectRatio();

    void BaseNotify(u32 message, FEObject* object, u32 param1, u32 param2, FEPackage* package) override;
    void BaseNotifySound(u32 message) override;

    // The trigger the front-end sound collection maps the message to, and its
    // position in the mapping; -1 (index untouched) when none does.
    static int GetSoundTriggerFromFEMsg(u32 message, int* index);
    void RefreshTitleBar();

    const char* GetPackageName() const { return mPackageName; }
    FEPackage* GetPackage() const { return mConstructData.mPackage; }
    int GetArgument() const { return mConstructData.mArgument; }

protected:
    bool mFlag0 = true; // the vector scroller menu clears it
    int mValue = 0;
    const char* mPackageName;
    ScreenConstructorData mConstructData;
    bool mFlag1 = false;
};

