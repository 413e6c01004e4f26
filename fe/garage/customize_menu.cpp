// The category menu's statistics, cash and look-ahead panel.
#include "fe/garage/customize_menu.h"

#include "cars/data/ride_info.h"
#include "fe/engine/core/fe_object.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/garage/car_customize.h"
#include "fe/garage/customize_part_list.h"
#include "foundation/base/name_hash.h"

// Fills the category screen from a temporary car fitted with the shopping cart. Setup writes the
// cash, then asks the helpers shared with the part list for that car's three bars and its tier.
// The look-ahead calls work apart from Setup, on package objects found by hashed name.
FECustomizationMenu* FECustomizationMenu::mInstance = nullptr;

FECustomizationMenu::FECustomizationMenu(ScreenConstructorData* data)
    : FEAnimMenu(data), mStats(data->mPackageName, 3, 0.0f, 0.25f) {
    mInstance = this;
    SetTitleHash(kTitleText);
}

FECustomizationMenu::~FECustomizationMenu() {
    // A newer menu may have taken mInstance before this one is destroyed, and it must keep it.
    if (mInstance == this) mInstance = nullptr;
}

void FECustomizationMenu::Setup(const DALVehicleCommands::CarInfo& info) {
    mStats.Setup(info);
    FECustomizeWriteCash(mPackageName, kCashFormatText);
    std::unique_ptr<RideInfo> basket = FECustomizeTemporaryRide();
    if (basket == nullptr) return;
    gCarCustomizeManager.CreateShoppingCartRideInfo(basket.get());
    DALVehicleCommands::SliderBar bars[3];
    if (!FECustomizeSliderStats(basket.get(), info.mMode, bars)) return;
    // The change is 0 because the cart's car is itself the base that the part list measures
    // previews against.
    for (unsigned i = 0; i < 3; ++i) mStats.SetValue(i, bars[i].mLabel, unsigned(bars[i].mLevel), bars[i].mFill, 0.0f);
    mStats.SetTier(u8(FECustomizeTier(basket.get(), info.mMode)));
}

void FECustomizationMenu::SetLookAheadHashes(u32 textureHash, u32 textHash) {
    ShowLookAheadPanel();
    FE::Image::SetTextureHash(FE::Object::FindObject(mPackageName, FEHashUpper("LOOK_AHEAD_GRAPHIC")), textureHash);
    FE::String::SetLanguageHash(mPackageName, FEHashUpper("LOOK_AHEAD_DESC"), textHash);
}

void FECustomizationMenu::ShowLookAheadPanel() {
    cFEng::Get().QueuePackageMessage(FEHashUpper("SHOW_LOOKAHEAD"), mPackageName, nullptr);
}
