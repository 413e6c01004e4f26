// The marker shop: Up and Down fill and empty the selected kind's cart within
// the cash and the most a kind may hold, Accept asks to buy, Back asks to
// drop a filled cart; a paid checkout adds the markers, repairs first, takes
// the cash and saves the career before the flow ends.
#include "fe/career/marker_management.h"

#include "data/dal_manager.h"
#include "fe/career/hub_internal.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/localize.h"
#include "fe/engine/localizer.h"
#include "fe/ui/fe_sound.h"
#include "fe/ui/flows/boot_flow.h"
#include "fe/ui/widgets/dialog_screen.h"
#include "platform/os_report.h"
#include "save/marker_manager.h"

FEMarkerManagementStateManager* FEMarkerManagementStateManager::mInstance = nullptr;
FEMarkerManagement* FEMarkerManagement::mInstance = nullptr;

namespace {

// Reads as 0 when there is no marker manager, so the shop can still show its counts.
int HeldMarkers(int kind) {
    const FEMarkerManager* markers = FEMarkerManager::sInstance;
    return markers ? markers->GetNumMarkers(FEMarkerManager::ePossibleMarker(kind)) : 0;
}

// The format is the hash of a localized string, looked up only when the object exists in the
// package.
void ShopPrint(const char* package, const char* object, u32 format, Uq::Localizer::LocArgs args) {
    if (FEObject* o = HubFE::Find(package, HubFE::Hash(object)))
        FE::String::Printf(o, Uq::Localizer::LocalizerManager::GetPackedString(format, true), args);
}

void ShopCount(const char* package, const char* object, int count) {
    if (FEObject* o = HubFE::Find(package, HubFE::Hash(object)))
        FE::String::Printf(o, "X {0:d}", {FE::String::LocArg::Int(count)});
}

} // namespace

FEMarkerManagementStateManager::FEMarkerManagementStateManager(FEStateManager* parent, int entry)
    : FEStateManager(parent, entry) {
    mInstance = this;
}

FEMarkerManagementStateManager::~FEMarkerManagementStateManager() {
    // Only the registered instance clears the pointer, so a newer one that has already taken its
    // place stays registered.
    if (mInstance == this) mInstance = nullptr;
}

void FEMarkerManagementStateManager::Start() { Push(kPackage, kStateBuilding); }

void FEMarkerManagementStateManager::HandleScreenConstructed(MenuScreen*) {
    // Only the first construction moves the flow on. The headers are refreshed before the first
    // kind is selected because UpdateArrows compares the cart with the mCash loaded there.
    if (mCurrentState != kStateBuilding) return;
    RefreshHeaders();
    ChangeState(kStateRepair);
}

// Reloads cash and held counts into the members even when there is no screen; only the drawing
// needs one. The cart is not touched.
void FEMarkerManagementStateManager::RefreshHeaders() {
    // Zeroed first so that a lookup that writes nothing leaves no old amount behind.
    mCash = 0;
    gTheDALManager.GetInt(kDalCash, mCash);
    mRepairHeld = HeldMarkers(kRepairKind);
    mTotalledHeld = HeldMarkers(kTotalledKind);
    mFreeCarHeld = HeldMarkers(kFreeCarKind);
    if (sTrace)
        OSReport("fe: marker shop: cash %d, held %d repair, %d totalled, %d free car\n", mCash, mRepairHeld, mTotalledHeld,
                 mFreeCarHeld);
    if (FEMarkerManagement::mInstance == nullptr) return;
    RefreshKind(RepairKind());
    RefreshKind(TotalledKind());
    // The free-car kind is not sold, so it has a count but no price line or arrows, and cannot go
    // through RefreshKind.
    ShopCount(FEMarkerManagement::mInstance->GetPackageName(), FEMarkerManagement::kCountText[2], mFreeCarHeld);
}

// Marker kinds 15 and 16 become table indices 0 and 1. The price table has just those two entries,
// so other kinds must not be passed. The count shown is held plus in the cart: 3 held and 2 chosen
// reads "X 5". The total covers both kinds and is redrawn whichever one changed.
void FEMarkerManagementStateManager::RefreshKind(const Kind& kind) {
    if (FEMarkerManagement::mInstance == nullptr) return;
    const char* package = FEMarkerManagement::mInstance->GetPackageName();
    const int index = kind.mKind - kRepairKind;
    ShopPrint(package, FEMarkerManagement::kPriceText[index], kPriceFormat,
              {FE::String::LocArg::Int(int(kind.mToBuy)), FE::String::LocArg::Int(int(kind.mPrice))});
    ShopCount(package, FEMarkerManagement::kCountText[index], kind.mHeld + int(kind.mToBuy));
    ShopPrint(package, FEMarkerManagement::kTotalText, kTotalFormat,
              {FE::String::LocArg::Int(int(GetPurchaseTotal())), FE::String::LocArg::Int(mCash)});
}

void FEMarkerManagementStateManager::UpdateArrows(const Kind& kind) {
    if (FEMarkerManagement::mInstance == nullptr) return;
    FEMarkerManagement::mInstance->UpdateArrows(kind.mKind - kRepairKind, GetPurchaseTotal() < unsigned(mCash),
                                                kind.mToBuy >= 1);
}

// Kind is passed by value, but its mToBuy is a reference into the cart, so the increment lands in
// the manager's own member and GetPurchaseTotal sees it at once. With 12000 cash and one repair
// marker in the cart, a totalled marker would make 15000 and is refused, while a second repair
// marker makes 10000 and is taken.
void FEMarkerManagementStateManager::AddMarker(Kind kind) {
    // Cash below zero affords nothing.
    const bool affordable = mCash >= 0 && GetPurchaseTotal() + kind.mPrice <= unsigned(mCash);
    // Tested before adding, so a kind can reach 25 but not pass it: 24 held and none in the cart
    // allows one more, then 25 < 25 fails.
    if (affordable && kind.mHeld + int(kind.mToBuy) < int(kMostOfAKind)) {
        ++kind.mToBuy;
        FESound::Play(kSoundAdd);
    } else {
        FESound::Play(kSoundCannotAdd);
    }
    // Runs after a refusal too, which leaves the numbers as they were.
    RefreshKind(kind);
    UpdateArrows(kind);
}

// Takes from the cart only, never from the markers held. The test for at least one also keeps the
// unsigned count from wrapping below zero.
void FEMarkerManagementStateManager::RemoveMarker(Kind kind) {
    if (kind.mToBuy >= 1) {
        --kind.mToBuy;
        FESound::Play(kSoundRemove);
    } else {
        FESound::Play(kSoundCannotRemove);
    }
    RefreshKind(kind);
    UpdateArrows(kind);
}

void FEMarkerManagementStateManager::AddRepairMarker() { AddMarker(RepairKind()); }
void FEMarkerManagementStateManager::RemoveRepairMarker() { RemoveMarker(RepairKind()); }
void FEMarkerManagementStateManager::AddTotalledMarker() { AddMarker(TotalledKind()); }
void FEMarkerManagementStateManager::RemoveTotalledMarker() { RemoveMarker(TotalledKind()); }

bool FEMarkerManagementStateManager::DoCheckout() {
    // Taken before the cart is emptied, since the total is computed from the cart's counts.
    const unsigned total = GetPurchaseTotal();
    // Checked before anything is added, so a refused checkout changes neither markers nor cash.
    // Cash equal to the total is enough: two repair markers and one totalled marker cost 20000 and
    // leave 0 of 20000.
    if (mCash < 0 || unsigned(mCash) < total) return false;
    if (FEMarkerManager* markers = FEMarkerManager::sInstance) {
        for (unsigned i = 0; i < mRepairToBuy; ++i) markers->AddPlayerMarker(FEMarkerManager::kFreeRepair, 0, 0, 0);
        for (unsigned i = 0; i < mTotalledToBuy; ++i)
            markers->AddPlayerMarker(FEMarkerManager::kFreeTotalRepair, 0, 0, 0);
    }
    gTheDALManager.SetInt(kDalCash, mCash - int(total));
    // Emptied after payment, so the same cart cannot be charged twice.
    mRepairToBuy = mTotalledToBuy = 0;
    return true;
}

void FEMarkerManagementStateManager::SelectNextMarkerType() {
    FESound::Play(kSoundRight);
    // Wraps from the last kind to the first. A plain +1 from kStateFreeCar (3) would land on
    // kStateLeaveDialog (4), so the three kinds must stay consecutive in the enum.
    ChangeState(mCurrentState == kStateFreeCar ? kStateRepair : mCurrentState + 1);
}

void FEMarkerManagementStateManager::SelectPrevMarkerType() {
    FESound::Play(kSoundLeft);
    // Wraps the other way; one below kStateRepair (1) would be kStateBuilding (0).
    ChangeState(mCurrentState == kStateRepair ? kStateFreeCar : mCurrentState - 1);
}

// True only while a kind is selected. The pad handlers use it to ignore input during building,
// dialogs and the save.
static bool ShopChoosing(int state) {
    return state >= FEMarkerManagementStateManager::kStateRepair && state <= FEMarkerManagementStateManager::kStateFreeCar;
}

void FEMarkerManagementStateManager::HandlePadLeft(u32) {
    if (ShopChoosing(mCurrentState)) SelectPrevMarkerType();
}

void FEMarkerManagementStateManager::HandlePadRight(u32) {
    if (ShopChoosing(mCurrentState)) SelectNextMarkerType();
}

// The free-car state has no branch because its markers cannot be bought here.
void FEMarkerManagementStateManager::HandlePadUp() {
    if (mCurrentState == kStateRepair) AddRepairMarker();
    else if (mCurrentState == kStateTotalled) AddTotalledMarker();
}

void FEMarkerManagementStateManager::HandlePadDown() {
    if (mCurrentState == kStateRepair) RemoveRepairMarker();
    else if (mCurrentState == kStateTotalled) RemoveTotalledMarker();
}

void FEMarkerManagementStateManager::HandlePadAccept() {
    // An empty cart has nothing to check out, so Accept does nothing and makes no sound.
    if (!ShopChoosing(mCurrentState) || IsShoppingCartEmpty()) return;
    FESound::Play(kSoundAccept);
    ShowDialog(kStateBuyDialog);
}

void FEMarkerManagementStateManager::HandlePadBack() {
    if (!ShopChoosing(mCurrentState)) return;
    // Leaving with an empty cart loses nothing and needs no question; a filled cart is dropped
    // only after the dialog is confirmed.
    if (IsShoppingCartEmpty()) {
        FESound::Play(kSoundBack);
        Exit(true);
        return;
    }
    ShowDialog(kStateLeaveDialog);
}

void FEMarkerManagementStateManager::HandleShowDialog() {
    switch (mCurrentState) {
    case kStateLeaveDialog:
        if (FEMarkerManagement::mInstance) FEMarkerManagement::mInstance->ClearSelectedIcons();
        FEDialogScreen::ShowOkCancel(Localize::GetLocalizedString(kTextLeave));
        return;
    case kStateBuyDialog:
        if (FEMarkerManagement::mInstance) FEMarkerManagement::mInstance->ClearSelectedIcons();
        FEDialogScreen::ShowOkCancel(Localize::GetLocalizedString(kTextBuy));
        return;
    case kStateNoCashDialog: FEDialogScreen::ShowOk(Localize::GetLocalizedString(kTextNoCash)); return;
    default: return;
    }
}

// The state to return to must be a selectable kind. A dialog or building state falls back to the
// repair kind, so the player is not sent back into a dialog.
void FEMarkerManagementStateManager::ReturnTo(int state) { PopBack(ShopChoosing(state) ? state : kStateRepair); }

void FEMarkerManagementStateManager::HandleButtonPressed(u32 hash) {
    // Button 1 is the confirming one; a different hash counts as a refusal in the two question
    // dialogs.
    const bool ok = hash == FEDialogScreen::GetButtonHash(1);
    switch (mCurrentState) {
    case kStateLeaveDialog:
        if (ok) Exit(true);
        else ReturnTo(mPreviousState);
        return;
    case kStateBuyDialog:
        if (!ok) {
            ReturnTo(mPreviousState);
        } else if (DoCheckout()) {
            // Pushed only after a successful checkout, so the save includes the new markers and
            // the reduced cash. The flow ends later, in HandleChildFlowDone.
            PushChildManager(FECreateMemcardFlow(this, kMemcardSave), kStateMemcard);
        } else {
            // The selected kind is stored before switching dialogs, so that closing the second one
            // does not depend on what mPreviousState holds by then.
            mReturnState = mPreviousState;
            SwitchDialogForward(kStateNoCashDialog);
        }
        return;
    // This dialog only informs, so whichever button closes it leads back to the kind with the cart
    // unchanged.
    case kStateNoCashDialog: ReturnTo(mReturnState); return;
    default: return;
    }
}

// The child's result code is not looked at: the shop closes however the save ended, with the
// purchase already made.
void FEMarkerManagementStateManager::HandleChildFlowDone(int) {
    if (mCurrentState == kStateMemcard) Exit(true);
}

void FEMarkerManagementStateManager::HandleStateChange() {
    if (!ShopChoosing(mCurrentState) || FEMarkerManagement::mInstance == nullptr) return;
    FEMarkerManagement* screen = FEMarkerManagement::mInstance;
    // The clearing messages are queued before the select message, so the new kind's icon is not
    // cleared again by them.
    screen->ClearSelectedIcons();
    // The state doubles as the table index: kStateTotalled (2) minus kStateRepair (1) picks entry
    // 1.
    cFEng::Get().QueuePackageMessage(FEMarkerManagement::kSelectKind[mCurrentState - kStateRepair],
                                     screen->GetPackageName(), nullptr);
    switch (mCurrentState) {
    case kStateRepair:
        // Only the selected kind may show lit arrows, so the other kind's are turned off; with the
        // free-car kind selected, both pairs go dark.
        UpdateArrows(RepairKind());
        screen->UpdateTotalledMarkerArrows(false, false);
        return;
    case kStateTotalled:
        UpdateArrows(TotalledKind());
        screen->UpdateRepairMarkerArrows(false, false);
        return;
    default:
        screen->UpdateRepairMarkerArrows(false, false);
        screen->UpdateTotalledMarkerArrows(false, false);
        return;
    }
}

// ---- The screen ------------------------------------------------------------------------

FEMarkerManagement::FEMarkerManagement(ScreenConstructorData* data) : MenuScreen(data) { mInstance = this; }

FEMarkerManagement::~FEMarkerManagement() {
    if (mInstance == this) mInstance = nullptr;
}

void FEMarkerManagement::ClearSelectedIcons() {
    for (u32 message : kClearIcons) cFEng::Get().QueuePackageMessage(message, GetPackageName(), nullptr);
}

// Here kind is a table index, 0 for repair and 1 for totalled, not the marker numbers 15 and 16.
// The arrow tables have two entries and the index is not checked.
void FEMarkerManagement::UpdateArrows(int kind, bool up, bool down) {
    const char* package = GetPackageName();
    HubFE::Script(package, HubFE::Hash(kUpArrow[kind]), up ? "HIGHLIGHT" : "UNHIGHLIGHT");
    HubFE::Script(package, HubFE::Hash(kDownArrow[kind]), down ? "HIGHLIGHT" : "UNHIGHLIGHT");
}
