// The race day's backdrop screen: two groups of 2 x 4 picture tiles, one
// shown while the other fades in with the next set of the hub's pictures.
#pragma once
#include "fe/ui/menu_screen.h"

class FEHubBackdrop : public MenuScreen {
public:
    static constexpr const char* kPackage = "FEHubBackdrop.fng";
    static constexpr u32 kWidescreenObject = 0xA1C35F05;
    static constexpr u32 kPicturesChanged = 0xF4117C67; // sent when a change of pictures is done

    static FEHubBackdrop* spInstance;
    static MenuScreen* Create(ScreenConstructorData* data) { return new FEHubBackdrop(data); }

    explicit FEHubBackdrop(ScreenConstructorData* data);
    ~FEHubBackdrop() override;
    FEHubBackdrop(const FEHubBackdrop&) = delete;
    FEHubBackdrop& operator=(const FEHubBackdrop&) = delete;

    // names[(r - 1) x columns + (c - 1)] go to "IMAGE_<group>_<r>_<c>" of the
    // shown group; the first set shows at once, later ones fade in over the other group.
    void RefreshTexture(const u32* names, int rows, int columns);
    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;

    int GetShownGroup() const { return mShownGroup; }
    bool IsFirstRefresh() const { return mFirstRefresh; }

private:
    bool mFirstRefresh = true;
    int mShownGroup = 0; // 0 or 1
};
