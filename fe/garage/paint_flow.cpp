// The paint flow's states: the paint screen, photo mode, the question before
// a kept colour is thrown away, and leaving without buying.
#include "fe/garage/paint_flow.h"

#include "fe/engine/localize.h"
#include "fe/garage/car_customize.h"
#include "fe/garage/garage_main.h"
#include "fe/garage/paint_screens.h"
#include "fe/ingame/photo_mode.h"
#include "fe/ui/fe_sound.h"
#include "fe/ui/widgets/dialog_screen.h"
#include "platform/os_report.h"

// Drives one paint screen, with the three categories doubling as entry states. The colour being
// tried sits on player 0's preview stack: Accept moves the top part into the cart, while leaving
// clears the stack and resets the preview. Keeping a colour sets mColoursKept, which makes Back
// ask first. For photo mode the screen's choice is copied into members here and given to the next
// paint screen once that has been constructed.
FECustomizePaintStateManager* FECustomizePaintStateManager::sInstance = nullptr;

FECustomizePaintStateManager::FECustomizePaintStateManager(FEStateManager* parent, int category)
    : FEStateManager(parent, category), mCategory(category) {
    mCurrentState = category;
    sInstance = this;
}

FECustomizePaintStateManager::~FECustomizePaintStateManager() {
    // A newer flow may have taken over sInstance by now, and its pointer must survive this one's
    // end.
    if (sInstance == this) sInstance = nullptr;
}

void FECustomizePaintStateManager::Start() { Push(kPackage, mCategory); }

bool FECustomizePaintStateManager::HandleIsGameMode(int mode) const {
    return (mode == 19 && mCurrentState == kStateBody) || (mode == 20 && mCurrentState == kStateRims) ||
           (mode == 21 && mCurrentState == kStateTint);
}

void FECustomizePaintStateManager::HandleScreenConstructed(MenuScreen*) {
    if (mCurrentState == kStateTint) {
        // Stays set for the rest of the flow and turns KeepColour off.
        mWindowTint = true;
        if (FECustomizePaint* screen = FECustomizePaint::sInstance) screen->HideApplyPaintButton(true);
    }
    if (mCurrentState == kStateBody || mCurrentState == kStateRims || mCurrentState == kStateTint) SetupPaintScreen();
    if (FeGarageMain* garage = FeGarageMain::spInstance) garage->ICECamFinished();
}

void FECustomizePaintStateManager::SetupPaintScreen() {
    FECustomizePaint* screen = FECustomizePaint::sInstance;
    // With no screen yet the pending flag stays set, so a later construction tries again; clearing
    // it after Setup makes the restore happen once.
    if (!mRestorePending || screen == nullptr) return;
    screen->Setup(mAreaId, mGroupId, &mRestoreColour);
    mRestorePending = false;
}

void FECustomizePaintStateManager::HandlePadAccept() {
    // Popped before the stack is cleared, so the clear cannot take the accepted part with it.
    ISelectablePart* top = gCarCustomizeManager.PopTopPart(0);
    if (sTrace) {
        const auto* group = dynamic_cast<GroupSelectablePart*>(top);
        OSReport("fe: paint: carted %d colour(s)\n", group ? group->GetNumParts() : top ? 1 : 0);
    }
    ShoppingCart::sCarts[0].AddPartToCart(top, true);
    gCarCustomizeManager.ClearPreviewPartStack(0);
    FESound::Play("SOUND_CUST_PAINT_INSTALL");
    Exit(true);
}

void FECustomizePaintStateManager::HandlePadButton(int button) {
    if (button == 5) KeepColour();
    else if (button == 4) StartPhotoMode();
}

void FECustomizePaintStateManager::KeepColour() {
    // States above kStateTint are photo mode, the dialog and leaving, where there is no colour to
    // keep.
    if (mWindowTint || mCurrentState > kStateTint) return;
    FESound::Play(kSoundKeep);
    mColoursKept = true;
    FECustomizePaint* screen = FECustomizePaint::sInstance;
    if (screen == nullptr) return;
    if (sTrace) {
        const FeCust::ColourPartData kept = screen->GetSelectedColour();
        OSReport("fe: paint: kept hue %d of %d, saturation %d, brightness %d\n",
                 int(screen->GetBar().GetCurrentValue()), screen->GetHueCount(), int(kept.mSaturation),
                 int(kept.mBrightness));
    }
    screen->BackupColour();
    screen->SetRevertToBackup(true);
    if (screen->GetFilterHash() != FECustomizePaint::kAreaSpokesAll) return;
    // The kept spoke colours stand alone on the preview stack.
    ISelectablePart* kept = gCarCustomizeManager.PopTopPart(0);
    gCarCustomizeManager.ClearPreviewPartStack(0);
    if (kept) gCarCustomizeManager.PushPart(kept, 0);
    screen->SetGroupPushed(false);
}

void FECustomizePaintStateManager::HandlePadBack() {
    // mColoursKept is not cleared again in this flow, so after one keep every Back asks.
    if (mColoursKept) ShowDialog(kStateDropDialog);
    else ChangeState(kStateLeave);
}

void FECustomizePaintStateManager::HandleShowDialog() {
    if (mCurrentState == kStateDropDialog) FEDialogScreen::ShowYesNo(Localize::GetLocalizedString(kTextDropKept));
}

void FECustomizePaintStateManager::HandleButtonPressed(u32 button) {
    if (mCurrentState != kStateDropDialog) return;
    // Yes goes on to kStateLeave, whose work HandleStateChange does; any other answer returns to
    // the state the dialog was opened from.
    if (button == FEDialogScreen::GetButtonHash(1)) PopBack(kStateLeave);
    else PopBack(mPreviousState);
}

void FECustomizePaintStateManager::HandleStateChange() {
    if (mCurrentState != kStateLeave) return;
    // Both ways out without buying meet here. The stack is emptied first, so the reset no longer
    // finds the dropped colour.
    gCarCustomizeManager.ClearPreviewPartStack(0);
    gCarCustomizeManager.ResetPreview(false);
    FESound::Play(kSoundBack);
    Exit(true);
}

void FECustomizePaintStateManager::StartPhotoMode() {
    FECarRecord* record = gCarCustomizeManager.GetCarRecord();
    if (record == nullptr || record->mHandle == 0xFFFFFFFFu) return;
    if (FECustomizePaint* screen = FECustomizePaint::sInstance) {
        // Read before the switch to photo mode, while the paint screen still exists to be asked.
        mRestoreColour = screen->GetSelectedColour();
        mAreaId = screen->GetFilterHash();
        mGroupId = screen->GetGroupHash();
        mRestorePending = true;
    }
    SwitchChildManager(new FEPhotoModeStateManager(this, 1, record->mHandle), kStatePhotoMode, 1);
}

void FECustomizePaintStateManager::HandleChildFlowDone(int) {
    // Start pushes with mCategory, so the flow is back in a paint state when the screen is
    // constructed and the saved choice can be restored.
    if (mCurrentState == kStatePhotoMode) Start();
}
