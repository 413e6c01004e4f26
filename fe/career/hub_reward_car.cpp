// The reward car screen's entries: names, logos and bars, and the highlight.
#include "fe/career/hub_reward_car.h"

#include "fe/career/hub_internal.h"
#include "fe/engine/core/fe_object.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/localize.h"
#include "fe/ui/fe_sound.h"
#include "fe/ui/fe_state_manager.h"

FEHubChallengeCarRewardScreen* FEHubChallengeCarRewardScreen::sInstance = nullptr;

// The widget has six bars, three for each of the two cars. The icon handles made here belong to
// the screen and are given back in its destructor.
FEHubChallengeCarRewardScreen::FEHubChallengeCarRewardScreen(ScreenConstructorData* data)
    : MenuScreen(data), mStatsWidget(mPackageName, 6, 0.0f, 0.25f) {
    sInstance = this;
    for (int i = 0; i < 2; ++i)
        mLogoIcons[i] = FEStreamedIcon::CreateStreamedIcon(FE::Image::FindImage(mPackageName, HubFE::Hashf("CAR_LOGO_%d", i + 1)));
}

FEHubChallengeCarRewardScreen::~FEHubChallengeCarRewardScreen() {
    if (sInstance == this) sInstance = nullptr;
    for (int icon : mLogoIcons)
        if (icon) FEStreamedIcon::DestroyStreamedIcon(icon);
}

// Takes ownership of the stats and only stores the entry; nothing changes on screen until Refresh.
// An index other than 0 or 1 is ignored, and the stats passed with it are freed.
void FEHubChallengeCarRewardScreen::SetEntry(int i, u32 car, u32 name, u32 logo,
                                             std::unique_ptr<DALVehicleCommands::GetSliderStats> stats) {
    if (i < 0 || i > 1) return;
    mCars[i] = car;
    mNames[i] = name;
    mLogos[i] = logo;
    mStats[i] = std::move(stats);
}

// Shows both entries and puts the highlight back on the first, so both should be set before the
// call.
void FEHubChallengeCarRewardScreen::Refresh() {
    for (int i = 0; i < 2; ++i) {
        HubFE::Label(mPackageName, HubFE::Hashf("DATA_CAR_%d", i + 1), mNames[i]);
        if (FEStreamedIcon* icon = FEStreamedIcon::Get(mLogoIcons[i])) icon->ShowIcon(mLogos[i]);
        // An entry without stats still gets its name and logo, but its three bars are not touched.
        if (!mStats[i]) continue;
        for (int j = 0; j < 3; ++j) {
            const DALVehicleCommands::SliderBar& bar = mStats[i]->mBars[j];
            // The first car has bars 0 to 2 and the second 3 to 5: i = 1, j = 2 gives 1 * 3 + 2 =
            // 5.
            mStatsWidget.SetValue(unsigned(i * 3 + j), bar.mLabel, unsigned(bar.mLevel), bar.mFill);
        }
    }
    HubFE::Label(mPackageName, HubFE::Hash("TITLE_DATA"), 0xB100DC17);
    mHighlight = 0;
    Highlight();
}

void FEHubChallengeCarRewardScreen::Highlight() {
    // The highlight is 0-based and the package's messages count from 1, so entry 0 sends
    // HIGHLIGHT1.
    cFEng::Get().QueuePackageMessage(HubFE::Hashf("HIGHLIGHT%d", mHighlight + 1), mPackageName, nullptr);
}

void FEHubChallengeCarRewardScreen::MoveHighlightUp() {
    // With two entries, up can only lead from 1 to 0; otherwise just the blocked sound plays.
    if (mHighlight != 1) return FESound::Play(21);
    mHighlight = 0;
    Highlight();
    FESound::Play(6);
}

void FEHubChallengeCarRewardScreen::MoveHighlightDown() {
    if (mHighlight != 0) return FESound::Play(20);
    mHighlight = 1;
    Highlight();
    FESound::Play(5);
}

void FEHubChallengeCarRewardScreen::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    switch (message) {
    case kPadAccept:
        FESound::Play(1);
        // Sends the 0-based entry as the option. The accept sound plays even when there is no root
        // to tell.
        if (FEStateManager* root = FEStateManager::GetRoot()) root->OnOptionSelected(u32(mHighlight), FEStateManager::kGenericButton);
        return;
    case kPadUp: MoveHighlightUp(); return;
    case kPadDown: MoveHighlightDown(); return;
    default: MenuScreen::NotificationMessage(message, object, param1, param2); return;
    }
}
