// The race day's backdrop: which group of tiles takes the new pictures, and
// the fade between the groups.
#include "fe/career/hub_backdrop.h"

#include "fe/career/hub_internal.h"
#include "fe/engine/fe_engine.h"
#include "fe/ui/fe_manager.h"

// Swaps pictures between two tile groups: RefreshTexture fills one and starts the fade, and
// kPicturesChanged ends the change by flipping mShownGroup and telling the front end manager.
FEHubBackdrop* FEHubBackdrop::spInstance = nullptr;

FEHubBackdrop::FEHubBackdrop(ScreenConstructorData* data) : MenuScreen(data) {
    FEObject* wide = HubFE::Find(mPackageName, kWidescreenObject);
    HubFE::Visible(wide, true);
    HubFE::Script(wide, "WIDESCREEN");
    spInstance = this;
}

FEHubBackdrop::~FEHubBackdrop() {
    if (spInstance == this) spInstance = nullptr;
}

void FEHubBackdrop::RefreshTexture(const u32* names, int rows, int columns) {
    if (names == nullptr) return;
    // Between changes mShownGroup is the index of the hidden group, the one filled next. Until
    // kPicturesChanged arrives, another refresh writes to the same group.
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= columns; ++c)
            FE::Image::SetTextureHash(HubFE::Find(mPackageName, HubFE::Hashf("IMAGE_%d_%d_%d", mShownGroup + 1, r, c)),
                                      names[(r - 1) * columns + (c - 1)]);
    if (mFirstRefresh) {
        mFirstRefresh = false;
        HubFE::Script(mPackageName, HubFE::Hashf("IMAGE_%d", 1), "SHOW");
        HubFE::Script(mPackageName, HubFE::Hashf("IMAGE_%d", 2), "HIDE");
        NotificationMessage(kPicturesChanged, nullptr, 0, 0); // the first set is in place at once
        return;
    }
    HubFE::Script(mPackageName, HubFE::Hashf("IMAGE_%d", mShownGroup + 1), "FADE_IN");
    // The other group's number: with mShownGroup 1, "IMAGE_2" fades in and "IMAGE_1" (2 - 1) fades
    // out.
    HubFE::Script(mPackageName, HubFE::Hashf("IMAGE_%d", 2 - mShownGroup), "FADE_OUT");
}

void FEHubBackdrop::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    if (message != kPicturesChanged) {
        MenuScreen::NotificationMessage(message, object, param1, param2);
        return;
    }
    // The flip comes before the event, so a refresh made in answer to it already fills the other
    // group.
    mShownGroup = (mShownGroup + 1) % 2;
    if (FEManager::mInstance) FEManager::mInstance->OnEvent(int(kPicturesChanged));
}
