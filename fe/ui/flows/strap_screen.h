// The wrist-strap notice the front end shows once it has loaded
// ("FeStrapScreen_Rev.fng"): the notice image streamed for the build region
// and language, accept ignored for its first second, and leaving by itself
// after 15 s.
#pragma once
#include "fe/ui/menu_screen.h"

// What the notice asks of the layers above (installed by the program).
// Empty entries: the region "NA", and textures that load at once.
struct FEWiiStrapScreenCalls {
    const char* (*mRegionAbbreviation)() = nullptr; // BuildRegion::GetAbbreviation
    // Streams a texture by name; done runs once it is in (eLoadStreamingTexture).
    void (*mLoadStreamingTexture)(const char* name, void (*done)()) = nullptr;
    // Gives a streamed texture back once its pack has finished loading
    // (eUnloadStreamingTexture); empty: nothing to give back.
    void (*mUnloadStreamingTexture)(const char* name) = nullptr;
};
inline FEWiiStrapScreenCalls gFEWiiStrapScreenCalls;

class FEWiiStrapScreen : public MenuScreen {
public:
    static constexpr const char* kPackage = "FeStrapScreen_Rev.fng";
    static constexpr const char* kNoticeObject = "NOTICE"; // the package's notice image
    static constexpr const char* kLogo = "ZQF07_LOGO";
    static constexpr float kAcceptAfterSeconds = 1.0f;
    static constexpr float kLeaveAfterSeconds = 15.0f;
    static constexpr int kUnset = 0x7FFFFFFF;

    explicit FEWiiStrapScreen(ScreenConstructorData* data);
    ~FEWiiStrapScreen() override;
    static MenuScreen* Create(ScreenConstructorData* data) { return new FEWiiStrapScreen(data); }
    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;

    void OnDoneLoadingStrapTexture();
    bool CanLeave() const { return mCanLeave; }
    // The notice has run its leave to the end: the flow showing it moves on.
    bool HasLeft() const;
    static const char* GetTextureName() { return sTextureName; }

    static FEWiiStrapScreen* sInstance;
    static u32 sStrapTextureNameHash;
    static u32 sLogoHash;
    static bool sDoneLoadingLogo;

private:
    void Leave();
    int mButtonAllowedTime = kUnset; // wall-clock ticks, 1/4000 s
    int mShownTime = kUnset;
    bool mCanLeave = false;
    bool mLeaving = false;
    u32 mNoticeHash;
    static char sTextureName[160];
};
