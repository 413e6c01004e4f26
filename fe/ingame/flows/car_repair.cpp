// The damage dialog and the repair flows.
#include "fe/ingame/flows/car_repair.h"

#include "data/dal_career_commands.h"
#include "data/dal_manager.h"
#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/localize.h"
#include "fe/ui/fe_sound.h"
#include "fe/ui/widgets/dialog_screen.h"
#include "foundation/base/name_hash.h"

using DALCareerCommands::CarDamageInfoFromRace;

namespace {

// Asks the player how to repair a damaged or totalled car and carries out the answer. Each flow's
// Start picks the first question from the markers, and for a damaged car also the cash, in its
// CarDamageInfoFromRace. Going on from that question switches to FeDamageDialog, and once the
// screen is constructed the flow fills in its texts and buttons. A pressed button comes back as a
// hash and leads to Repair or to a plain exit through Finish. Both dialog screens remember their
// current button, so a left or right that moved nothing sounds different.
constexpr int kDalEventHasCash = 3033;
// The sound triggers after which the dialog's current button may have moved.
constexpr u32 kSoundMoveTriggers[2] = {0x480DF13F, 0xB205316C};

bool EventHasCash() {
    // Starts at 0, so the event counts as having no cash unless GetInt writes something else.
    int cash = 0;
    gTheDALManager.GetInt(kDalEventHasCash, cash);
    return cash != 0;
}

// Object names are hashed with bStringHash here, while messages and script names go through
// FEHashUpper.
FEObject* Find(const char* package, const char* name) { return FE::Object::FindObject(package, bStringHash(name)); }

void PrintLocalized(FEObject* object, u32 key) {
    // The text goes in as an argument and not as the format, so braces inside it are not read as
    // fields.
    if (object) FE::String::Printf(object, "{0:s}", {FE::String::LocArg::Text(Localize::GetLocalizedString(key))});
}

// The localised format of key with one number.
void PrintNumber(FEObject* object, u32 format, int value) {
    // Here the localised text is itself the format, so it has to hold the field for the number.
    if (object) FE::String::Printf(object, Localize::GetLocalizedString(format), {FE::String::LocArg::Int(value)});
}

// The yes/no and ok/cancel questions: index 1 is the confirming button.
void AskYesNo(u32 text) {
    FEDialogScreen::ShowDialog(text, 2, bStringHash("COMMON_NO_CAPS"), bStringHash("COMMON_YES_CAPS"), 0, false);
}
void AskOkCancel(u32 text) {
    FEDialogScreen::ShowDialog(text, 2, bStringHash("COMMON_CANCEL_CAPS"), bStringHash("COMMON_OK_CAPS"), 0, false);
}
void ShowCancelOnly(u32 text) { FEDialogScreen::ShowDialog(text, 1, bStringHash("COMMON_CANCEL_CAPS"), 0, 0, false); }

// Zero is refused first, so an empty hash never counts as a yes, even if the dialog has no second
// button and its hash is 0 too.
bool IsConfirm(u32 button) { return button != 0 && button == FEDialogScreen::GetButtonHash(1); }

} // namespace

// ---- The dialog ----

const u32 FeDamageDialog::sButtonHashes[3] = {0xD869BC97u, 0x2563F958u, 0x725E3619u};
FeDamageDialog* FeDamageDialog::mInstance = nullptr;

FeDamageDialog::FeDamageDialog(ScreenConstructorData* data) : MenuScreen(data) {
    mInstance = this;
    mTwoButtons = false;
    Setup();
}

FeDamageDialog::~FeDamageDialog() {
    // A newer dialog may already be registered; only the one still in mInstance clears it.
    if (mInstance == this) mInstance = nullptr;
}

// Puts the screen in its three-button form with the first button current. A flow that offers fewer
// choices calls SetTwoButtonDialog afterwards, which relies on this having run.
void FeDamageDialog::Setup() {
    FE::Button::SetCurrentButton(mPackageName, sButtonHashes[0], true);
    FE::Button::SetLastButton(mPackageName, 2);
    for (u32 button : sButtonHashes) FE::Button::SetButtonState(mPackageName, button, true);
    // Steps through the levels and ends on 3, all bars filled, until SetDamageDialogTexts sets the
    // real level.
    for (int level = 0; level <= 3; ++level) SetDamageLevel(level);
    if (!EventHasCash()) cFEng::Get().QueuePackageMessage(FEHashUpper("HIDE_CASH"), mPackageName, nullptr);
}

void FeDamageDialog::SetDialogTitle(u32 key) { PrintLocalized(Find(mPackageName, "REPAIR_TITLE_LABEL"), key); }
void FeDamageDialog::SetDialogText(u32 key) { PrintLocalized(Find(mPackageName, "BODY_TEXT"), key); }
void FeDamageDialog::SetRepairDisplayTitle(u32 key) { PrintLocalized(Find(mPackageName, "REPAIR_COST_LABEL"), key); }
void FeDamageDialog::SetCashDisplayTitle(u32 key) { PrintLocalized(Find(mPackageName, "CURRENT_CASH_LABEL"), key); }
void FeDamageDialog::SetRepairCost(int cash) { PrintNumber(Find(mPackageName, "REPAIR_COST_DATA"), kCashFormat, cash); }
void FeDamageDialog::SetCashDisplay(int cash) { PrintNumber(Find(mPackageName, "CURRENT_CASH_DATA"), kCashFormat, cash); }
void FeDamageDialog::SetNumberOfRepairMarkers(int count) {
    PrintNumber(FE::Object::FindObject(mPackageName, 0x65CF62EDu), kCountFormat, count);
}
void FeDamageDialog::SetNumberOfTotaledMarkers(int count) {
    PrintNumber(FE::Object::FindObject(mPackageName, 0x666AE0D7u), kCountFormat, count);
}

// Takes an index into sButtonHashes, 0 to 2; anything else is ignored.
void FeDamageDialog::SetButtonLabel(int button, u32 key) {
    if (button >= 0 && button < 3) PrintLocalized(FE::Object::FindObject(mPackageName, sButtonHashes[button]), key);
}

// Fills the bars below the level: level 2 gives FILLED, FILLED, UNFILLED, and level 0 leaves all
// three unfilled. A level outside 0 to 3 changes nothing.
void FeDamageDialog::SetDamageLevel(int level) {
    if (level < 0 || level > 3) return;
    static const char* const kBars[3] = {"DAMAGE_BAR_1", "DAMAGE_BAR_2", "DAMAGE_BAR_3"};
    for (int bar = 0; bar < 3; ++bar)
        FE::Object::SetScript(Find(mPackageName, kBars[bar]), FEHashUpper(bar < level ? "FILLED" : "UNFILLED"), true);
}

// Keeps buttons 1 and 2 and turns button 0 off, so callers must put the leaving choice on 1 and
// the repair on 2.
void FeDamageDialog::SetTwoButtonDialog() {
    mTwoButtons = true;
    cFEng::Get().QueuePackageMessage(FEHashUpper("2BUTTONS"), mPackageName, nullptr);
    // The current button moves to 1 before button 0 is disabled, so the cursor never rests on a
    // disabled button.
    FE::Button::SetCurrentButton(mPackageName, sButtonHashes[1], true);
    FE::Button::SetLastButton(mPackageName, 2);
    FE::Button::SetButtonState(mPackageName, sButtonHashes[0], false);
    FE::Button::SetButtonState(mPackageName, sButtonHashes[1], true);
    FE::Button::SetButtonState(mPackageName, sButtonHashes[2], true);
    // Without this the next left or right would be compared with the button from before the switch
    // and could sound like a move.
    RememberCurrent();
}

void FeDamageDialog::RememberCurrent() {
    // With no current button the remembered one is kept.
    if (const FEObject* current = FE::Button::GetCurrentButton(mPackageName)) mRememberedButton = current->mNameHash;
}

// Chooses the sound for left and right by whether the current button changed since it was last
// remembered. From button 1, a right that lands on button 2 plays kSoundRight; another right that
// stays on 2 plays kSoundBlockedRight. Other messages go no further than the base class.
void FeDamageDialog::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    MenuScreen::NotificationMessage(message, object, param1, param2);
    const bool left = message == FEHashUpper("PAD_LEFT");
    if (!left && message != FEHashUpper("PAD_RIGHT")) return;
    const FEObject* current = FE::Button::GetCurrentButton(mPackageName);
    const u32 hash = current ? current->mNameHash : 0;
    if (hash != mRememberedButton) {
        mRememberedButton = hash;
        FESound::Play(left ? kSoundLeft : kSoundRight);
    } else {
        FESound::Play(left ? kSoundBlockedLeft : kSoundBlockedRight);
    }
}

// Only refreshes the remembered button; the trigger is returned unchanged, so the sound asked for
// is not altered.
int FeDamageDialog::NotifySoundMessage(u32 message, int trigger) {
    for (u32 t : kSoundMoveTriggers)
        if (message == t) RememberCurrent();
    return trigger;
}

// ---- The ghost question ----

FeSaveShadowDialog* FeSaveShadowDialog::spInstance = nullptr;

FeSaveShadowDialog::FeSaveShadowDialog(ScreenConstructorData* data) : MenuScreen(data) { spInstance = this; }

FeSaveShadowDialog::~FeSaveShadowDialog() {
    if (spInstance == this) spInstance = nullptr;
}

void FeSaveShadowDialog::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    MenuScreen::NotificationMessage(message, object, param1, param2);
    const FEObject* current = FE::Button::GetCurrentButton(mPackageName);
    const u32 hash = current ? current->mNameHash : 0;
    if (message == FEHashUpper("ENTER_COMPLETE")) {
        // Records the starting button once the screen has entered, so the first left or right has
        // something real to compare with.
        mRememberedButton = hash;
    } else if (message == FEHashUpper("PAD_LEFT") || message == FEHashUpper("PAD_RIGHT")) {
        const bool left = message == FEHashUpper("PAD_LEFT");
        const bool moved = hash != mRememberedButton;
        mRememberedButton = hash;
        // Same rule as in FeDamageDialog: the plain sound for a move, the blocked one when the
        // button stayed the same.
        FESound::Play(moved ? (left ? kSoundLeft : kSoundRight) : (left ? kSoundBlockedLeft : kSoundBlockedRight));
    } else if (message == FEHashUpper("PAD_ACCEPT")) {
        FESound::Play(kSoundAccept);
    } else if (message == FEHashUpper("PAD_BACK")) {
        FESound::Play(kSoundBack);
    }
}

// Fills what both repair flows show alike. Button labels are left to the caller, because they
// depend on which ways to pay are on offer.
void SetDamageDialogTexts(FeDamageDialog& dialog, const CarDamageInfoFromRace& damage) {
    dialog.SetDialogTitle(CarRepairText::kDialogTitle);
    dialog.SetNumberOfRepairMarkers(damage.mRepairMarkers);
    dialog.SetNumberOfTotaledMarkers(damage.mTotalledRepairMarkers);
    dialog.SetDamageLevel(damage.mDamageLevel);
    dialog.SetCashDisplay(int(damage.mCash));
    dialog.SetCashDisplayTitle(CarRepairText::kCashTitle);
    dialog.SetRepairCost(int(damage.mRepairCost));
    dialog.SetRepairDisplayTitle(CarRepairText::kRepairTitle);
    dialog.SetDialogText(CarRepairText::kBodyText);
}

// ---- A damaged car ----

FixDamagedCarStateManager::FixDamagedCarStateManager(FEStateManager* parent, CarDamageInfoFromRace* damage)
    : FEStateManager(parent), mDamage(damage) {}

// A repair needs a marker or, in an event with cash, enough money. With no markers, 500 cash and a
// cost of 800 it is false; cash equal to the cost is enough. Null damage gives false, which keeps
// Start away from the path to the damage dialog, where mDamage is dereferenced.
bool FixDamagedCarStateManager::CanRepairCar() const {
    if (mDamage == nullptr) return false;
    if (EventHasCash()) return mDamage->mRepairMarkers > 0 || mDamage->mCash >= mDamage->mRepairCost;
    return mDamage->mRepairMarkers > 0;
}

void FixDamagedCarStateManager::Start() { ShowDialog(CanRepairCar() ? kStateAsk : kStateCannotRepair); }

void FixDamagedCarStateManager::HandleShowDialog() {
    if (mCurrentState == kStateAsk) AskYesNo(CarRepairText::kBodyText);
    else if (mCurrentState == kStateCannotRepair) AskYesNo(CarRepairText::kNoRepairPossible);
}

void FixDamagedCarStateManager::HandleStateChange() {
    // kStateGoToDialog is only a step between the question and the damage dialog; the switch
    // itself moves the flow on to kStateDialog.
    if (mCurrentState == kStateGoToDialog) SwitchForward(FeDamageDialog::kPackage, kStateDialog, 1);
}

void FixDamagedCarStateManager::HandleScreenConstructed(MenuScreen* screen) {
    // The last null check matters: with no dialog up, a null screen would equal a null mInstance.
    if (mCurrentState == kStateDialog && screen == FeDamageDialog::mInstance && screen) HandleDamageDialogConstructed();
}

// Chooses between three layouts: marker only, cash only, or both. CanRepairCar has already held,
// so when cash is ruled out there is a marker to use.
void FixDamagedCarStateManager::HandleDamageDialogConstructed() {
    FeDamageDialog& dialog = *FeDamageDialog::mInstance;
    SetDamageDialogTexts(dialog, *mDamage);
    const bool hasMarker = mDamage->mRepairMarkers > 0;
    const bool cashCovers = mDamage->mCash >= mDamage->mRepairCost;
    // With one marker, 500 cash and a cost of 800 this branch is taken; with 800 cash in an event
    // that has cash, both choices are offered.
    if ((!EventHasCash() && hasMarker) || !cashCovers) {
        // Buttons 0 and 1 both get the leaving text; SetTwoButtonDialog then disables 0, so the
        // player sees leave on 1 and the repair on 2.
        for (int b = 0; b < 3; ++b) dialog.SetButtonLabel(b, b < 2 ? CarRepairText::kLeave : CarRepairText::kUseMarker);
        dialog.SetTwoButtonDialog();
        // Tells HandleDamageButtonPressed that button 2 now means the marker and button 1 means
        // leaving.
        mMarkerOnly = true;
    } else if (!hasMarker) {
        for (int b = 0; b < 3; ++b) dialog.SetButtonLabel(b, b < 2 ? CarRepairText::kLeave : CarRepairText::kPayCash);
        dialog.SetTwoButtonDialog();
        mCashOnly = true;
    } else {
        // All three buttons stay on and both flags stay false, so button 1 is the marker and
        // button 2 the cash.
        dialog.SetButtonLabel(0, CarRepairText::kLeave);
        dialog.SetButtonLabel(1, CarRepairText::kUseMarker);
        dialog.SetButtonLabel(2, CarRepairText::kPayCash);
    }
}

void FixDamagedCarStateManager::HandleButtonPressed(u32 button) {
    switch (mCurrentState) {
    case kStateAsk:
        // Turning the repair down still ends with code 0, the same as a finished repair.
        if (IsConfirm(button)) ChangeState(kStateGoToDialog);
        else Finish(kStateDone, 0);
        break;
    case kStateCannotRepair:
        // The question here is about going on without a repair: yes ends with 0, no cancels with
        // 1.
        if (IsConfirm(button)) Finish(kStateDone, 0);
        else Finish(kStateCancelled, 1);
        break;
    case kStateDialog: HandleDamageButtonPressed(button); break;
    default: break;
    }
}

// Reads the button by the layout chosen earlier, since button 1 leaves in a two-button dialog but
// spends a marker in the full one. Leaving and repairing both end in kStateDone; an unknown hash
// returns early and keeps the dialog open.
void FixDamagedCarStateManager::HandleDamageButtonPressed(u32 button) {
    using DALCareerCommands::kRepairWithCash;
    using DALCareerCommands::kRepairWithMarker;
    if (mMarkerOnly || mCashOnly) {
        if (button == FeDamageDialog::GetButtonHash(2)) mDamage->Repair(mMarkerOnly ? kRepairWithMarker : kRepairWithCash);
        else if (button != FeDamageDialog::GetButtonHash(1)) return;
    } else if (button == FeDamageDialog::GetButtonHash(1)) {
        mDamage->Repair(kRepairWithMarker);
    } else if (button == FeDamageDialog::GetButtonHash(2)) {
        mDamage->Repair(kRepairWithCash);
    } else if (button != FeDamageDialog::GetButtonHash(0)) {
        return;
    }
    Finish(kStateDone, 0);
}

void FixDamagedCarStateManager::Finish(int state, int code) {
    ChangeState(state);
    Exit(code, true);
}

// ---- A totalled car ----

FixTotaledCarStateManager::FixTotaledCarStateManager(FEStateManager* parent, CarDamageInfoFromRace* damage)
    : FEStateManager(parent), mDamage(damage) {}

void FixTotaledCarStateManager::Start() {
    // Only a marker can bring back a totalled car, so cash is not looked at. Null damage is
    // treated as having no marker.
    ShowDialog(mDamage && mDamage->mTotalledRepairMarkers > 0 ? kStateAsk : kStateNoMarker);
}

void FixTotaledCarStateManager::HandleShowDialog() {
    if (mCurrentState == kStateAsk) AskOkCancel(CarRepairText::kUseTotaledMarker);
    else if (mCurrentState == kStateNoMarker) ShowCancelOnly(CarRepairText::kNoTotaledMarker);
}

void FixTotaledCarStateManager::HandleStateChange() {
    if (mCurrentState == kStateGoToDialog) SwitchForward(FeDamageDialog::kPackage, kStateDialog, 1);
}

void FixTotaledCarStateManager::HandleScreenConstructed(MenuScreen* screen) {
    // mDamage can be dereferenced below because the dialog is reached only from kStateAsk, which
    // Start picks only for non-null damage.
    if (mCurrentState != kStateDialog || screen == nullptr || screen != FeDamageDialog::mInstance) return;
    FeDamageDialog& dialog = *FeDamageDialog::mInstance;
    SetDamageDialogTexts(dialog, *mDamage);
    // The same layout as a damaged car's marker-only dialog: leave on button 1, the marker on
    // button 2.
    for (int b = 0; b < 3; ++b) dialog.SetButtonLabel(b, b < 2 ? CarRepairText::kLeave : CarRepairText::kUseMarker);
    dialog.SetTwoButtonDialog();
    mMarkerOnly = true;
}

void FixTotaledCarStateManager::HandleButtonPressed(u32 button) {
    switch (mCurrentState) {
    case kStateAsk:
        // Index 0 is the cancel button of AskOkCancel; any other hash goes on to the damage
        // dialog.
        if (button == FEDialogScreen::GetButtonHash(0)) Finish(kStateCancelled, 1);
        else ChangeState(kStateGoToDialog);
        break;
    case kStateNoMarker: Finish(kStateCancelled, 1); break;
    case kStateDialog:
        FESound::Play(kSoundAccept);
        if (button == FeDamageDialog::GetButtonHash(1)) {
            // Unlike a damaged car, leaving without a repair counts as a cancel and reports code
            // 1.
            Finish(kStateCancelled, 1);
        } else if (button == FeDamageDialog::GetButtonHash(2)) {
            mDamage->Repair(DALCareerCommands::kRepairWithMarker);
            Finish(kStateDone, 0);
        }
        break;
    default: break;
    }
}

void FixTotaledCarStateManager::Finish(int state, int code) {
    ChangeState(state);
    Exit(code, true);
}
