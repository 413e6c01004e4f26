// The window-tint list's flow: the list, the tint carted on Accept, the
// preview dropped on Back.
#include "fe/garage/window_tint_flow.h"

#include "cars/data/car_slots.h"
#include "data/dal_career.h"
#include "data/dal_manager.h"
#include "fe/garage/car_customize.h"
#include "fe/garage/selectable_part.h"
#include "fe/garage/window_tint.h"
#include "fe/ui/fe_sound.h"
#include "fe/ui/widgets/scroll_option.h"
#include "platform/os_report.h"

// Runs the tint list as a flow with a single state. Start pushes the list screen; Accept reads the
// highlighted option from the live FeVisualWindowTint, weighs its price against the career cash
// and carts it, while Back drops the preview. CarHasTints is static and can be asked before a flow
// exists.
FEWindowTintStateManager* FEWindowTintStateManager::sInstance = nullptr;

FEWindowTintStateManager::FEWindowTintStateManager(FEStateManager* parent) : FEStateManager(parent, kStateList) {
    mCurrentState = kStateList;
    sInstance = this;
}

FEWindowTintStateManager::~FEWindowTintStateManager() {
    if (sInstance == this) sInstance = nullptr;
}

void FEWindowTintStateManager::Start() { Push(FeVisualWindowTint::kPackage, kStateList); }

bool FEWindowTintStateManager::CarHasTints() {
    bTList<ISelectablePart> tints;
    // The list's own source, so the row opens the list only on tints it will show.
    if (FeVisualWindowTint::sListTints) FeVisualWindowTint::sListTints(tints);
    else StandardSelectablePart::GetPartsList(CARSLOTID_WINDOW_TINT, tints, 0, -1);
    // Read before the loop, which empties the list while freeing its parts.
    const bool any = !tints.IsEmpty();
    while (ISelectablePart* p = tints.RemoveHead()) delete p;
    return any;
}

void FEWindowTintStateManager::HandlePadAccept() {
    FeVisualWindowTint* list = FeVisualWindowTint::sInstance;
    auto* option = list ? dynamic_cast<CarPartTextOption*>(list->GetScroller().GetCurrentOption()) : nullptr;
    // No list or no highlighted tint means nothing to cart, so the flow just leaves.
    if (option == nullptr || option->mPart == nullptr) {
        Exit(true);
        return;
    }
    // Paid at checkout: only the difference to a tint already carted counts now.
    ShoppingCart& cart = ShoppingCart::sCarts[0];
    ShoppingCartItem* carted = cart.IsPartTypeInCart(option->mPart);
    // With a 500 tint carted, a 700 one owes 200; a cheaper one owes a negative amount.
    const int owed = option->mPart->GetPrice() - (carted && carted->GetPart() ? carted->GetPart()->GetPrice() : 0);
    int cash = 0;
    gTheDALManager.GetInt(DALCareer::kCash, cash);
    if (owed > cash) {
        // Returns without Exit, so the list stays open for another choice.
        FESound::Play(kSoundRefused);
        return;
    }
    if (sTrace) OSReport("fe: window tint: carted %08x, price %d\n", option->mPart->GetHALIDHash(), option->mPart->GetPrice());
    // The option owns its part, so the cart is given a copy that can outlive the screen.
    cart.AddPartToCart(option->mPart->CopyPart(), true);
    gCarCustomizeManager.ClearPreviewPartStack(0);
    FESound::Play("SOUND_CUST_INSTALL");
    Exit(true);
}

void FEWindowTintStateManager::HandlePadBack() {
    gCarCustomizeManager.ClearPreviewPartStack(0);
    gCarCustomizeManager.ResetPreview(false);
    FESound::Play(kSoundBack);
    Exit(true);
}
