// The garage flow's states: the tutorial, the blueprint garage and its
// dialogs, the category menu with its look-ahead, the part lists, the cart's
// purchases, checkout, the child flows and leaving with a save.
#include "fe/garage/customize_flow.h"

#include "cars/data/car_slots.h"
#include "data/dal_career.h"
#include "data/dal_career_commands.h"
#include "data/dal_manager.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/fe_package_manager.h"
#include "fe/engine/localize.h"
#include "fe/garage/blueprint_garage.h"
#include "fe/garage/blueprint_summary.h"
#include "fe/garage/car_customize.h"
#include "fe/garage/colour_chooser.h"
#include "fe/garage/dyno.h"
#include "fe/garage/garage_car_screens.h"
#include "fe/garage/garage_main.h"
#include "fe/garage/paint_flow.h"
#include "fe/garage/part_camera.h"
#include "fe/garage/repair_dialog.h"
#include "fe/garage/sculpt_flow.h"
#include "fe/garage/sculpt_part.h"
#include "fe/garage/tuning.h"
#include "fe/garage/window_tint_flow.h"
#include "fe/ingame/photo_mode.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/fe_sound.h"
#include "fe/ui/flows/boot_flow.h"
#include "fe/ui/flows/fe_movie_screen.h"
#include "fe/ui/widgets/anim_menu.h"
#include "fe/ui/widgets/dialog_screen.h"
#include "foundation/base/bstring.h"
#include "platform/os_report.h"
#include "sim/attrib/attrib.h"
#include "sim/events/moment_events.h"

#include <cstdio>

// Runs the garage's customisation flow as a state machine: mCurrentState names the screen, dialog
// or child flow that is up, and the handlers for input, dialogs and new screens branch on it.
// Browsing picks a car and blueprint, which are activated in gCarCustomizeManager before the
// category menu opens. Menu options lead to part lists or child flows; an accepted part goes into
// the shopping cart, and checkout settles the cart and heads back to the garage. Where a handler
// has a Vinyl counterpart, that one is asked first. Actions that change saved data set
// mSaveNeeded, which LeaveFlow reads to run the save before the flow exits.
FECustomizeStateManager* FECustomizeStateManager::sInstance = nullptr;


using VCarInfo = DALVehicleCommands::CarInfo;
using DALVehicleCommands::RaceMode;

namespace {

// Texts of the flow's dialogs (localised-string ids).
constexpr u32 kTextNoCash = 0xB23EDF47, kTextNoSculpt = 0x1E875149, kTextLeave = 0xC760E56D,
              kButtonCheckout = 0xFA86B580, kButtonDiscard = 0x7F190E9C, kTextCheckout = 0x007215D1,
              kTextMakeActive = 0x471D355B, kTextWheels = 0x297F1852, kButtonFront = 0xD2AA033D,
              kButtonRear = 0x5898FC7E, kButtonAll = 0x3F1B5300, kTextExhaust = 0x84689C47;
constexpr u32 kTextModeChange = 0x2BA22C71, kTextSell = 0x6B1CF6EC, kTextLastCar = 0xC06D238A,
              kTextLastOfMode = 0x7B9AA717, kTextNoRepair = 0x8E4CB6D0, kTextRepair = 0x223B5855,
              kTextDelete = 0x76369151, kTextReset = 0x4409DC81;
// Indexed by race mode, 0 to 3; HandleShowDialog checks the range before reading it.
constexpr u32 kModeNames[4] = {0xAC8A4B87, 0x3D9D71EE, 0xAC88A553, 0x3EABB786};
constexpr const char* kNoPaintText = "DEBUG ERROR: No paint parts could be found!";
constexpr u32 kSilentMessage = 0x610FB236;
// Menu sound triggers.
constexpr int kSoundToggle = 11, kSoundButton5 = 12, kSoundPrevious = 13, kSoundNext = 14, kSoundLeftEnd = 22,
              kSoundRightEnd = 23, kSoundRefused = 26;

// Cars keyed by name hash whose tree leaves out parts they cannot take.
constexpr u32 kPerformanceOnlyCars[] = {0xD46A9465, 0x9EBBFA61};
constexpr u32 kNoScoopTipsCars[] = {0x575C4760, 0x59695D00, 0x43E3C5D9, 0x99F8E5DD, 0x70050D8F, 0xA1CE87FD};
constexpr u32 kNoSpoilerScoopTipsCars[] = {0xF2057387, 0x04278AA7, 0xBE67BEF5, 0xF2909722, 0x6123B6F6, 0x547F6723};


// One part list per state from 36: its slot, second slot, sculpt and option flags, camera slot.
struct FECustomizeListRow {
    // The second slot is kNone when a list serves a single slot. A row is found by state minus 36,
    // so state 40 reads row 4: slots 10 and 11 with camera slot 12.
    int mSlot, mSecondSlot;
    bool mSculpt, mOption;
    int mCameraSlot; // -1: all wheels
};
constexpr int kNone = GarageKeys::kNoSlot;
constexpr FECustomizeListRow kListRows[] = {
    {124, kNone, false, false, 124}, {123, kNone, false, false, 123}, {125, kNone, false, false, 125},
    {147, kNone, false, false, 147}, {10, 11, false, false, 12},     {149, kNone, false, false, 149},
    {131, kNone, false, false, 131}, {8, kNone, true, true, 8},       {79, kNone, true, true, 79},
    {91, kNone, true, false, 91},    {84, kNone, true, true, 84},     {95, kNone, true, false, 95},
    {96, kNone, true, false, 96},    {95, 96, true, false, -1},       {72, kNone, true, false, 72},
    {81, kNone, false, false, 81},   {85, kNone, false, false, 85},
};
// Catches a missing or extra row, 17 being needed for states 36 to 52, but not rows in the wrong
// order.
static_assert(sizeof kListRows / sizeof kListRows[0] == 52 - 36 + 1);

// The install sound of the performance lists (36-42).
constexpr const char* kInstallSounds[7] = {
    "SOUND_CUST_INSTALL",       "SOUND_CUST_DRIVETRAIN_INSTALL", "SOUND_CUST_FORCED_INDUCT_INSTALL",
    "SOUND_CUST_INSTALL",       "SOUND_CUST_INSTALL",            "SOUND_CUST_TIRES_INSTALL",
    "SOUND_CUST_NITROUS_INSTALL",
};

// One look-ahead panel, found by the pair of menu state and highlighted option, so the same option
// value in another state would not match.
struct FECustomizeLookAhead {
    int mState;
    int mOption;
    const char* mTexture;
    u32 mText;
    int mPreview; // 0: none; -1: the option itself
};
// The body rows share one texture and text, but their preview of -1 makes each of them show its
// own children.
constexpr FECustomizeLookAhead kLookAheads[] = {
    {29, 0x50, "LOOKAHEAD_POWER_PACKAGES", 0xDF3C67BC, 0},   {29, 0x51, "LOOKAHEAD_HANDLING_PACKAGES", 0x59681CF4, 0},
    {28, 0x52, "LOOKAHEAD_ENGINE", 0xA16CC35A, 0},           {28, 0x53, "LOOKAHEAD_DRIVETRAIN", 0xC1D1E9FC, 0},
    {28, 0x54, "LOOKAHEAD_FORCED_INDUCTION", 0xEB4F5F23, 0}, {28, 0x55, "LOOKAHEAD_SUSPENSION", 0xC82EBE5B, 0},
    {28, 0x56, "LOOKAHEAD_BRAKES", 0x9AB2689C, 0},           {28, 0x57, "LOOKAHEAD_TIRES", 0x0DB3146B, 0},
    {28, 0x58, "LOOKAHEAD_NITROUS", 0x7917BAD8, 0},          {28, 0x59, "LOOKAHEAD_BODY", 0xAB0B2A12, -1},
    {28, 0x5A, "LOOKAHEAD_BODY", 0xAB0B2A12, -1},            {28, 0x5B, "LOOKAHEAD_BODY", 0xAB0B2A12, -1},
    {28, 0x5C, "LOOKAHEAD_BODY", 0xAB0B2A12, -1},            {28, 0x5D, "LOOKAHEAD_VISUALS", 0xE0D8F0CB, -1},
    {34, 0x5E, "LOOKAHEAD_BODYKIT", 0x320B43D9, 0},          {34, 0x5F, "LOOKAHEAD_HOOD", 0xAB0E75AE, 0},
    {34, 0x60, "LOOKAHEAD_SPOILER", 0x09EF8E42, 0},          {34, 0x61, "LOOKAHEAD_ROOFSCOOP", 0x9363C27D, 0},
    {34, 0x62, "LOOKAHEAD_WHEELS", 0xCAFBE1AC, 0},           {34, 0x63, "LOOKAHEAD_EXHAUST_TIPS", 0xBAC65EE5, 0},
    {34, 0x64, "LOOKAHEAD_ROLLCAGES", 0x9B58EC3F, 0},        {34, 0x65, "LOOKAHEAD_SEATS", 0x0D9E8404, 0},
    {35, 0x66, "LOOKAHEAD_VINYLS", 0xC8BE1609, 0},           {35, 0x67, "LOOKAHEAD_DECALS", 0x0C8F1A7D, 0},
    {35, 0x68, "LOOKAHEAD_PAINT_BODY", 0xF1F7344D, 0},       {35, 0x69, "LOOKAHEAD_PAINT_WHEELS", 0x3255EBD4, 0},
    {35, 0x6A, "LOOKAHEAD_WINDOW_TINT", 0x7D2A6AB7, 0},
};

template <size_t N> bool CustomizeListed(const u32 (&list)[N], u32 v) {
    for (u32 x : list)
        if (x == v) return true;
    return false;
}

// Gives 0 when GetInt writes nothing to v.
int CustomizeDalInt(int id) {
    int v = 0;
    gTheDALManager.GetInt(id, v);
    return v;
}

// Commands carry their results back in their own fields, so callers keep the object and read it
// after this returns.
void CustomizeRun(DLCommandObject& command) { gTheDALManager.HandleCommand(&command, -1); }

const char* CustomizeText(u32 hash) { return Localize::GetLocalizedString(hash); }

// The whole flow works on the first cart.
ShoppingCart& Cart() { return ShoppingCart::sCarts[0]; }

bool CustomizeHasPaintParts(int slot) {
    bTList<ISelectablePart> paints;
    // The chooser's own source of hues: the flow opens the screen only on hues it will list.
    if (FeColourChooser::sListPaints) FeColourChooser::sListPaints(slot, paints);
    else PaintSelectablePart::GetPartsList(slot, paints);
    return !paints.IsEmpty();
}

} // namespace

// ---- Life ----

FECustomizeStateManager::FECustomizeStateManager(FEStateManager* parent, unsigned carHandle, bool saveNeeded,
                                                 bool fromGarageHub)
    : FEStateManager(parent), mSaveNeeded(saveNeeded), mFromGarageHub(fromGarageHub) {
    // Only the handle is known at this point. The other fields are filled when a car is taken from
    // the garage screen's selection.
    mCarInfo.mHandle = carHandle;
    mCurrentState = kStateBrowse;
    if (FeGarageMain* garage = FeGarageMain::spInstance) {
        // HandleFlowDone plays the matching BCK camera, chosen by the same flag, so the two pairs
        // of names must be kept in step.
        garage->PlayICECam(fromGarageHub ? "FEICECAM_CAM9" : "FEICECAM_CAM6");
        if (!garage->IsCarRendering()) garage->EnableCarRendering();
    }
    sInstance = this;
}

FECustomizeStateManager::~FECustomizeStateManager() {
    // Frees the saved menu, which this object owns, in case the flow ends while a child or list is
    // still up.
    ClearTreeState();
    if (sInstance == this) sInstance = nullptr;
    gCarCustomizeManager.DeActivate();
}

void FECustomizeStateManager::Start() {
    // The flag is set when the tutorial movie's child flow ends, so a player who has seen it goes
    // straight to the garage.
    if (CustomizeDalInt(kMovieSeenId)) {
        PushGarage();
        return;
    }
    PushChildManager(new FEMoviesStateManager(this, kTutorialMovie, false), kStateTutorial);
}

void FECustomizeStateManager::HandleFlowDone() {
    FeGarageMain* garage = FeGarageMain::spInstance;
    if (garage == nullptr) return;
    garage->ShowRandomCar();
    garage->PlayICECam(mFromGarageHub ? "FEICECAM_CAM9BCK" : "FEICECAM_CAM6BCK");
}

void FECustomizeStateManager::LeaveFlow() {
    if (mSaveNeeded) {
        // The exit is put off until the save flow reports back: HandleChildFlowDone calls Exit for
        // kStateSaving.
        StartChild(FECreateMemcardFlow(this, kSaveEntry), kStateSaving);
        return;
    }
    Exit(true);
}

void FECustomizeStateManager::HandleChildFlowDone(int exitCode) {
    switch (mCurrentState) {
    case kStateTutorial: {
        // The event is built in place in memory from the event queue; when the allocation fails it
        // is simply not sent.
        void* at = EventSys::Event::Allocate(sizeof(EMagicBlackCurtainOff), EventSys::kQueueGeneral);
        if (at) new (at) EMagicBlackCurtainOff({}, {}, EventSys::DynamicData{});
        gTheDALManager.SetInt(kMovieSeenId, 1);
        PushGarage();
        return;
    }
    case kStateSummary: Push(kGaragePackage, kStateBrowse); return;
    case kStateSculptMenu:
    case kStateTuning:
    case kStateBodyPaint:
    case kStateWheelPaint:
    case kStateWindowTint: PushMenu(); return;
    // Exit code 0 goes to the category menu. Any other code reopens the part list the sculpt flow
    // was started from, which SetupList recorded in mReturnState.
    case kStateSculptPart:
        if (exitCode == 0) PushMenu();
        else Push(kListPackage, mReturnState);
        return;
    case kStatePhotoMode:
        if (mSavedMenu != nullptr) {
            PushMenu();
        } else {
            // The list is built afresh, so the preview is reset before it is pushed again under
            // its former state.
            gCarCustomizeManager.ResetPreview(true);
            Push(kListPackage, mPreviousState);
        }
        return;
    case kStateSaving: Exit(true); break;
    default: break;
    }
    // Reached only by the states that did not return above. The rebuild is left to
    // HandleScreenTick, which waits for a state that shows the garage.
    if (Garage() != nullptr) mListRefreshPending = true;
}

// ---- Screens ----

FECarsBlueprints* FECustomizeStateManager::Garage() const {
    // The second instance wins when both exist, so every caller must go through here instead of
    // reading either pointer.
    return FECarsBlueprints::sInstance2 ? FECarsBlueprints::sInstance2 : FECarsBlueprints::sInstance;
}

// Null when there is no package manager, the menu is not open, or the screen has another type;
// callers must check.
FEAnimMenu* FECustomizeStateManager::Menu() const {
    FEPackageManager* m = FEPackageManager::mInstance;
    return m ? dynamic_cast<FEAnimMenu*>(m->FindScreen(kMenuPackage)) : nullptr;
}

MenuScreen* FECustomizeStateManager::List() const {
    FEPackageManager* m = FEPackageManager::mInstance;
    return m ? dynamic_cast<MenuScreen*>(m->FindScreen(kListPackage)) : nullptr;
}

void FECustomizeStateManager::Sound(int trigger) const { FESound::Play(trigger); }

bool FECustomizeStateManager::IsMenuState() const {
    const int s = mCurrentState;
    return s == kStateMenu || s == kStateMenuCustom || s == kStateMenuQuick || s == kStateMenuBody ||
           s == kStateMenuVisuals;
}

bool FECustomizeStateManager::IsListState() const {
    const int s = mCurrentState;
    // Relies on the list states being numbered without gaps from kStateEngine to kStateSeats, as
    // kListRows does.
    return s == kStatePowerPackages || s == kStateHandlingPackages || (s >= kStateEngine && s <= kStateSeats);
}

void FECustomizeStateManager::HandleScreenConstructed(MenuScreen* screen) {
    if (VinylScreenConstructed(screen)) return;
    FECarsBlueprints* garage = Garage();
    switch (mCurrentState) {
    case kStateBrowse:
        // Browsing edits nothing, so the customisation of the last car is shut down before the
        // garage picks its car again.
        gCarCustomizeManager.DeActivate();
        if (garage) garage->SetCarFilter(FECarsBlueprints::kAllModes, mCarInfo.mHandle);
        OnNewBlueprintSelected();
        return;
    case kStateBlueprintMenu:
        if (garage == nullptr) return;
        garage->SetCarFilter(FECarsBlueprints::kAllModes, mCarInfo.mHandle);
        OnNewBlueprintSelected();
        // Read after the filter is applied, because filtering is what settles which car is
        // selected.
        mCarInfo = garage->GetSelectedCar();
        garage->SetMenuVisible(true);
        return;
    case kStateModeSelect: {
        if (garage) mCarInfo = garage->GetSelectedCar();
        SetUpModeSelect(FEModeSelectDialog::mInstance, mCarInfo);
        FEObject* current = FE::Button::GetCurrentButton(kModePackage);
        // Remembers the highlighted button so that the left and right handlers can tell whether a
        // press moved the highlight.
        mModeHighlight = current ? current->mNameHash : 0;
        return;
    }
    case kStateRepair:
        // These figures come from the last UpdateRenderingCar, so they describe the car shown in
        // the garage, not a fresh query.
        if (FECustomizeRepairDialog* r = FECustomizeRepairDialog::mInstance) {
            r->SetRepairCost(mRepairCost);
            r->SetCash(mCash);
            r->SetNumRepairMarkers(mRepairMarkers);
            r->SetNumTotalledMarkers(mTotalledMarkers);
            r->Init(mDamageLevel);
        }
        return;
    case kStateMenu: SetupMenu(screen); return;
    case kStateDyno:
        if (FEDyno::sInstance) FEDyno::sInstance->Setup(mCarInfo);
        return;
    default: break;
    }
    if (IsListState()) SetupList(screen, mCurrentState);
}

void FECustomizeStateManager::HandleScreenDestructed() { mLoadingNoticeShown = false; }

void FECustomizeStateManager::SetupList(MenuScreen* list, int state) {
    // The no-cash dialog and the sculpt flow use this state to come back to the list.
    mReturnState = state;
    const FECustomizeScreenCalls& c = gFECustomizeScreenCalls;
    if (state == kStatePowerPackages || state == kStateHandlingPackages) {
        // The state's offset from kStatePowerPackages tells the screen which package kind to list,
        // 0 being power.
        if (list && c.mListSetupPackages) c.mListSetupPackages(list, state - kStatePowerPackages, mCarInfo);
        return;
    }
    const FECustomizeListRow& row = kListRows[state - kStateEngine];
    // The screen calls are optional hooks: without one the list is left unfilled, but the camera
    // still moves.
    if (list && c.mListSetup) c.mListSetup(list, row.mSlot, row.mSecondSlot, row.mSculpt, row.mOption, mCarInfo);
    if (row.mCameraSlot < 0) SwitchAllWheelsCamera();
    else SwitchCamera(row.mCameraSlot);
}

void FECustomizeStateManager::HandleScreenTick() {
    VinylScreenTick();
    FECarsBlueprints* garage = Garage();
    // Loading the car waits for the tick, so several selection changes between two ticks cost one
    // UpdateRenderingCar.
    if (mCarRefreshPending) {
        mCarRefreshPending = false;
        if (garage && garage->GetNumCars() > 0)
            UpdateRenderingCar(garage->GetSelectedCar().mHandle, BLUEPRINT_NUMBER(garage->GetSelectedBlueprint()));
    }
    // The request stays pending until the garage screen exists and one of the two states below is
    // current.
    if (!mListRefreshPending || garage == nullptr) return;
    if (mCurrentState == kStateBrowse) {
        garage->SetCarFilter(FECarsBlueprints::kKeepFilter, 0);
        OnNewBlueprintSelected();
        mListRefreshPending = false;
    } else if (mCurrentState == kStateBlueprintMenu) {
        // The rebuilt list may select another car or blueprint, so the open blueprint menu is
        // closed and the flow returns to browsing.
        garage->SetMenuVisible(false);
        garage->SetCarFilter(FECarsBlueprints::kKeepFilter, 0);
        OnNewBlueprintSelected();
        mListRefreshPending = false;
        ChangeState(kStateBrowse);
    }
}

// ---- The blueprint garage ----

void FECustomizeStateManager::OnNewBlueprintSelected() {
    FECarsBlueprints* garage = Garage();
    // With no cars to show there is nothing to load, so customisation is deactivated at once
    // instead of on the next tick.
    if (garage && garage->GetNumCars() > 0) mCarRefreshPending = true;
    else gCarCustomizeManager.DeActivate();
}

void FECustomizeStateManager::UpdateRenderingCar(unsigned handle, BLUEPRINT_NUMBER blueprint) {
    if (handle == 0) return;
    // One command returns markers, cash, damage level and repair cost together, so RepairOrSell
    // and the repair dialog work from the same set of figures.
    DALCareerCommands::CarDamageInfoFromFE damage(handle);
    CustomizeRun(damage);
    mRepairMarkers = damage.mRepairMarkers;
    mTotalledMarkers = damage.mTotalledRepairMarkers;
    mCash = int(damage.mCash);
    mDamageLevel = damage.mDamageLevel;
    mRepairCost = int(damage.mRepairCost);
    if (FECarsBlueprints* garage = Garage()) {
        // The button's text must agree with RepairOrSell, which makes the same test on
        // mDamageLevel.
        if (mDamageLevel != 0) garage->SetCarRepairText();
        else garage->SetCarSellText();
        garage->SetDamageLevel(mDamageLevel);
    }
    // Kept so that the repair confirmation acts on the car these figures belong to.
    mDamageCar = handle;
    mGarage = FeGarageMain::spInstance;
    if (mGarage) mGarage->SetRideInfo(handle, blueprint);
}

void FECustomizeStateManager::ShowSellCarDialog() {
    FECarsBlueprints* garage = Garage();
    if (garage == nullptr) return;
    mCarInfo = garage->GetSelectedCar();
    const int blueprint = garage->GetSelectedBlueprint();
    // Only blueprints 0 to 2 can be priced; for any other index no dialog opens.
    if (blueprint >= 3) return;
    DALVehicleCommands::GetResaleValue resale(mCarInfo.mHandle, BLUEPRINT_NUMBER(blueprint));
    CustomizeRun(resale);
    // The dialog's text and the payment both use this stored value, so the player gets the amount
    // that was shown.
    mResaleValue = unsigned(resale.mValue);
    ShowDialog(kStateSellDialog);
    Sound(kSoundButton5);
}

void FECustomizeStateManager::BrowseAccept() {
    FECarsBlueprints* garage = Garage();
    if (garage == nullptr || garage->GetNumCars() == 0) return;
    mCarInfo = garage->GetSelectedCar();
    const int blueprint = garage->GetSelectedBlueprint();
    // A used blueprint opens its menu of actions. An unused one has nothing to act on, so it is
    // set to stock and goes straight to the category menu.
    if (garage->GetBlueprint(blueprint).IsUsed()) {
        mNewBlueprint = false;
        ChangeState(kStateBlueprintMenu);
        garage->SetMenuVisible(true);
        return;
    }
    gCarCustomizeManager.Activate(mCarInfo.mHandle, BLUEPRINT_NUMBER(blueprint));
    // Tells a later discard to clear this blueprint, and lets checkout from the menu skip its
    // question.
    mNewBlueprint = true;
    DALVehicleCommands::SetBlueprintToStock stock(mCarInfo.mHandle, blueprint);
    CustomizeRun(stock);
    SwitchForward(kMenuPackage, kStateMenu, 1);
}

void FECustomizeStateManager::RepairOrSell() {
    FECarsBlueprints* garage = Garage();
    if (garage == nullptr || garage->GetNumCars() == 0) return;
    mCarInfo = garage->GetSelectedCar();
    Sound(kSoundButton5);
    if (mDamageLevel != 0) {
        // Damage level 3 needs a totalled marker; the other levels need a repair marker. With cost
        // 500, cash 200 and one repair marker at level 1, the repair dialog still opens, because
        // either means is enough.
        const bool marker = mDamageLevel == 3 ? mTotalledMarkers > 0 : mRepairMarkers > 0;
        if (mCash >= mRepairCost || marker) Push(kRepairPackage, kStateRepair);
        else ShowDialog(kStateNoRepairDialog);
        return;
    }
    DALVehicleCommands::GetCustomizableCars all(RaceMode::Any);
    CustomizeRun(all);
    // The player's only car cannot be sold: this dialog leads back without reaching the sell
    // dialog.
    if (all.mCars.size() <= 1) {
        ShowDialog(kStateLastCarDialog);
        return;
    }
    DALVehicleCommands::GetCustomizableCars ofMode(mCarInfo.mMode);
    CustomizeRun(ofMode);
    // A warning, not a refusal: pressing the dialog's button goes on to ShowSellCarDialog.
    if (ofMode.mCars.size() <= 1) {
        ShowDialog(kStateLastOfModeDialog);
        return;
    }
    ShowSellCarDialog();
}

void FECustomizeStateManager::SelectMode(u32 button) {
    // Stays -1 for a button that is none of the four modes, and the press is then ignored.
    int mode = -1;
    if (button == FEHashUpper("GRIP_MODE_BUTTON")) mode = 0;
    else if (button == FEHashUpper("DRIFT_MODE_BUTTON")) mode = 1;
    else if (button == FEHashUpper("DRAG_MODE")) mode = 2;
    else if (button == FEHashUpper("RIRED_MODE_BUTTON")) mode = 3;
    if (mode < 0) return;
    Sound(kSoundAccept);
    mSaveNeeded = true;
    FECarsBlueprints* garage = Garage();
    if (garage == nullptr) return;
    const VCarInfo car = garage->GetSelectedCar();
    // Choosing the mode the car already has closes the dialog without running a command or
    // rebuilding the list.
    if (mode == int(car.mMode)) {
        garage->SetMenuVisible(false);
        PopForward(kStateBrowse);
        return;
    }
    DALVehicleCommands::ChangeCarMode change(car.mHandle, RaceMode(mode));
    CustomizeRun(change);
    PopForward(kStateBrowse);
    // The filter moves to the new mode and names the car, so that the changed car can be found in
    // the list it now belongs to.
    garage->SetCarFilter(mode, car.mHandle);
    OnNewBlueprintSelected();
}

void FECustomizeStateManager::SetUpModeSelect(FEModeSelectDialog* modes, const VCarInfo& car) {
    if (modes == nullptr) return;
    // Only a rear-driven car can drift.
    const u32 drift = FEHashUpper("DRIFT_MODE_BUTTON");
    if (car.mDriveTrain == 1) {
        // Undoes the disabled look step by step: plain highlight, hidden icon, and a button that
        // can be selected again.
        FE::Object::SetScript(kModePackage, drift, FEHashUpper("UNHIGHLIGHT"), true);
        FE::Object::SetScript(kModePackage, FEHashUpper("UNAVAILABLE_ICON"), FEHashUpper("HIDE"), true);
        FE::Button::SetButtonState(kModePackage, drift, true);
    } else {
        modes->DisableDriftIcon();
    }
    modes->SetCurrentButton(car.mMode);
}

// ---- The category menu ----

int FECustomizeStateManager::MenuRootFor(u32 carNameHash, bool hasRoofScoops) {
    // The name lists are checked in order and come before the scoop test, so a listed car gets its
    // root whatever hasRoofScoops says.
    if (CustomizeListed(kPerformanceOnlyCars, carNameHash)) return kRootPerformance;
    if (CustomizeListed(kNoScoopTipsCars, carNameHash)) return kRootNoScoopTips;
    if (CustomizeListed(kNoSpoilerScoopTipsCars, carNameHash)) return kRootNoSpoilerScoopTips;
    return hasRoofScoops ? kRootFull : kRootNoScoop;
}

void FECustomizeStateManager::ReplaceHandlingPackage(bTList<FETreeDataNode>* nodes, int raceMode) {
    // Mode 0 keeps the general handling label; modes 1 to 3 index kHandlingLabelByMode.
    if (nodes == nullptr || raceMode < 1 || raceMode > 3) return;
    for (FETreeDataNode* n = nodes->GetHead(); n != nodes->EndOfList(); n = n->GetNext())
        if (n->mLabelHash == kHandlingLabel) n->mLabelHash = kHandlingLabelByMode[raceMode];
}

bool FECustomizeStateManager::HasRoofScoops() const {
    bTList<ISelectablePart> parts;
    AutosculptSelectablePart::GetPartsList(CARSLOTID_ROOFSCOOP, parts, 0, -1, false, GarageKeys::kNoSlot);
    // Must be read before the loop below, which empties the list while freeing its parts.
    const bool any = !parts.IsEmpty();
    while (!parts.IsEmpty()) delete parts.RemoveHead();
    return any;
}

void FECustomizeStateManager::SetupMenu(MenuScreen* screen) {
    // The screen is not yet listed with its package while it is being constructed.
    FEAnimMenu* menu = dynamic_cast<FEAnimMenu*>(screen);
    // The menu passed in is used throughout, because Menu() may not find it yet.
    if (menu != nullptr) {
        // Set before Init, which hands it on inverted to the preview level.
        menu->SetPreviewEnabled(true);
        // A saved menu means the flow is coming back from a list or child, so the former level and
        // highlight are restored instead of starting at the root.
        if (mSavedMenu != nullptr) {
            LoadTreeState(menu);
        } else {
            bTList<FETreeDataNode> nodes;
            // The root depends on the car, so categories whose parts it cannot take are not
            // offered.
            FETreeData::GetChildren(MenuRootFor(mCarInfo.mNameHash, HasRoofScoops()), &nodes);
            menu->AddLevel(&nodes);
            while (!nodes.IsEmpty()) delete nodes.RemoveHead();
        }
    } else {
        ClearTreeState();
    }
    if (menu && gFECustomizeScreenCalls.mMenuSetup) gFECustomizeScreenCalls.mMenuSetup(menu, mCarInfo);
    if (FEManager::mInstance) FEManager::mInstance->SetRichPresence(1);
    // Drops a preview left over from the screen before, so the car shows what is actually chosen.
    gCarCustomizeManager.ResetPreview(true);
}

void FECustomizeStateManager::SaveTreeState() {
    FEAnimMenu* menu = Menu();
    // An earlier snapshot may still be held. It is freed first, as mSavedMenu is the only pointer
    // to it.
    delete mSavedMenu;
    mSavedMenu = menu ? menu->GetStateData() : nullptr;
    // The submenus share one screen, so the snapshot needs the state with it to know which submenu
    // was open.
    mSavedState = mCurrentState;
}

void FECustomizeStateManager::LoadTreeState(FEAnimMenu* menu) {
    if (menu) menu->Init(mSavedMenu);
    delete mSavedMenu;
    mSavedMenu = nullptr;
    // The state must be back before Highlight runs, because Highlight chooses the look-ahead by
    // mCurrentState.
    ChangeState(mSavedState);
    if (menu) Highlight(menu, u32(menu->GetOptionHighlighted()));
}

void FECustomizeStateManager::ClearTreeState() {
    delete mSavedMenu;
    mSavedMenu = nullptr;
    // With nothing saved, a later restore would begin at the top menu.
    mSavedState = kStateMenu;
}

void FECustomizeStateManager::LookAhead(FEAnimMenu* menu, const char* texture, u32 text, int previewOf) {
    if (menu == nullptr) return;
    if (gFECustomizeScreenCalls.mMenuLookAhead)
        gFECustomizeScreenCalls.mMenuLookAhead(menu, FE::String::HashString("%s", texture), text);
    // The panel's picture and text are already set; 0 means the option has no children to preview.
    if (previewOf == 0) return;
    bTList<FETreeDataNode> children;
    FETreeData::GetChildren(previewOf, &children);
    // The quick upgrade children include the handling package, whose label depends on the car's
    // race mode. It is changed in this copy before the menu shows it.
    if (previewOf == kQuickUpgrade) ReplaceHandlingPackage(&children, int(mCarInfo.mMode));
    menu->SetPreview(&children);
    while (!children.IsEmpty()) delete children.RemoveHead();
}

void FECustomizeStateManager::HandleOptionHighlighted(u32 option) { Highlight(Menu(), option); }

void FECustomizeStateManager::Highlight(FEAnimMenu* menu, u32 option) {
    const int o = int(option);
    if (mCurrentState == kStateMenu) {
        // At the top menu the option itself is the tree node to preview, so no table row is
        // needed.
        if (o == kQuickUpgrade) LookAhead(menu, "LOOKAHEAD_QUICK_UPGRADE", 0x75EE4828, kQuickUpgrade);
        else if (o >= kCustomFirst && o <= kCustomLast) LookAhead(menu, "LOOKAHEAD_CUSTOM_UPGRADE", 0x69FE4E66, o);
        else cFEng::Get().QueuePackageMessage(FE::String::HashString("MINIMIZE"), kMenuPackage, nullptr);
        return;
    }
    if (!IsMenuState()) return;
    for (const FECustomizeLookAhead& l : kLookAheads)
        if (l.mState == mCurrentState && l.mOption == o) {
            // A preview of -1 stands for the option: highlighting 0x59 previews the children of
            // 0x59, while a row with 0 previews none.
            LookAhead(menu, l.mTexture, l.mText, l.mPreview < 0 ? o : l.mPreview);
            return;
        }
}

void FECustomizeStateManager::MenuSelected(u32 option) {
    const int o = int(option);
    // Saves the menu before the list replaces it; afterwards Menu() would have nothing to take a
    // snapshot of.
    auto list = [this](int state) {
        SaveTreeState();
        SwitchForward(kListPackage, state, 1);
    };
    switch (mCurrentState) {
    case kStateMenu:
        // Moving between menu levels changes only the state. The menu screen stays up, so nothing
        // is saved or pushed.
        if (o == kQuickUpgrade) ChangeState(kStateMenuQuick);
        else if (o >= kCustomFirst && o <= kCustomLast) ChangeState(kStateMenuCustom);
        else if (o == kTuning) {
            SaveTreeState();
            StartChild(new FECustomizeTuningStateManager(this, 0, &mCarInfo), kStateTuning);
        } else if (o == kDyno) {
            SaveTreeState();
            SwitchForward(kDynoPackage, kStateDyno, 1);
        } else if (o == kSculpt) {
            if (!FEAutosculptStateManager::HasAutosculptableParts()) {
                ShowDialog(kStateNoSculptDialog);
                return;
            }
            SaveTreeState();
            StartChild(new FEAutosculptStateManager(this, &mCarInfo, true), kStateSculptMenu);
        } else if (o == kCheckout) {
            // A blueprint that was unused before is checked out without a question. The pop count
            // is 1 here because no dialog lies on top of the menu.
            if (mNewBlueprint) Checkout(1);
            else ShowDialog(kStateCheckoutDialog);
        }
        return;
    case kStateMenuQuick:
        // Options and states run in the same order, so the option's offset gives the state: the
        // second package option opens the second package list.
        if (o == kPowerPackages || o == kHandlingPackages) list(kStatePowerPackages + (o - kPowerPackages));
        return;
    case kStateMenuCustom:
        if (o >= kEngine && o <= kNitrous) list(kStateEngine + (o - kEngine));
        else if (o >= kBodyFirst && o <= kBodyLast) ChangeState(kStateMenuBody);
        else if (o == kVisuals) ChangeState(kStateMenuVisuals);
        return;
    case kStateMenuBody:
        if (o >= kBodyKit && o <= kRoofScoop) list(kStateBody + (o - kBodyKit));
        else if (o == kWheels) {
            // Saved now because the dialog's answer switches straight to a wheel list and passes
            // no other point that saves.
            SaveTreeState();
            ShowDialog(kStateWheelsDialog);
        } else if (o == kExhaustTips) {
            ShoppingCartItem* body = Cart().IsPartTypeInCart(CARSLOTID_BODY);
            // A body item in the cart without a part counts as stock. With no body item in the
            // cart at all, the test is false and the tip list opens.
            const bool stock = body ? (body->GetPart() == nullptr || body->GetPart()->GetIsStock()) : false;
            if (stock) ShowDialog(kStateExhaustDialog);
            else list(50);
        } else if (o == kRollCages || o == kSeats) list(51 + (o - kRollCages));
        return;
    case kStateMenuVisuals:
        // Saved once for all the branches below, since each of them can replace the menu with
        // another screen.
        SaveTreeState();
        if (o == kVinyls || o == kDecals) EnterVinyls(o == kDecals);
        else if (o == kWindowTint && FEWindowTintStateManager::CarHasTints())
            // A car with tints of its own lists them by name.
            StartChild(new FEWindowTintStateManager(this), kStateWindowTint);
        else if (o >= kPaintBody && o <= kWindowTint) {
            // Body paint and window tint choose among the body's hues, rim paint among the rims'.
            const int category = int(o - kPaintBody);
            // The category is 0 for body paint, and its offset picks the child state as well.
            // Window tint gets here only when the car has no tints of its own.
            if (CustomizeHasPaintParts(o == kPaintWheels ? CARSLOTID_WHEEL_PAINT_SWATCH : CARSLOTID_BODY_PAINT_SWATCH))
                StartChild(new FECustomizePaintStateManager(this, category), kStateBodyPaint + category);
            else ShowDialog(kStateNoPaintDialog);
        }
        return;
    default: return;
    }
}

void FECustomizeStateManager::HandleOptionSelected(u32 option, int button) {
    if (VinylOptionSelected(button)) return;
    if (IsMenuState()) {
        MenuSelected(option);
        return;
    }
    // Outside the category menus only the blueprint menu has options to handle.
    if (mCurrentState != kStateBlueprintMenu) return;
    FECarsBlueprints* garage = Garage();
    if (garage == nullptr) return;
    const VCarInfo car = garage->GetSelectedCar();
    const int blueprint = garage->GetSelectedBlueprint();
    switch (option) {
    case kBpCustomize:
        gCarCustomizeManager.Activate(car.mHandle, BLUEPRINT_NUMBER(blueprint));
        SwitchForward(kMenuPackage, kStateMenu, 1);
        Sound(kSoundAccept);
        return;
    case kBpSummary:
        StartChild(new FEBlueprintSummaryStateManager(this, mCarInfo, BLUEPRINT_NUMBER(blueprint)), kStateSummary);
        Sound(kSoundAccept);
        return;
    case kBpDelete: ShowDialog(kStateDeleteDialog); return;
    case kBpReset: ShowDialog(kStateResetDialog); return;
    case kBpMakeActive: {
        // After the command the blueprint list is refreshed so that the garage shows which one is
        // active now.
        DALVehicleCommands::SetActiveBlueprint active(car.mHandle, blueprint);
        CustomizeRun(active);
        garage->SetMenuVisible(false);
        garage->RefreshBlueprintList(0);
        ChangeState(kStateBrowse);
        Sound(kSoundAccept);
        return;
    }
    default: return;
    }
}

// ---- Buying and checkout ----

bool FECustomizeStateManager::CanAfford(int amount) {
    // Career cash less the cart: the cart is paid at checkout.
    return CustomizeDalInt(DALCareer::kCash) >= amount;
}

bool FECustomizeStateManager::CanAffordCurrentPart() {
    ISelectablePart* top = gCarCustomizeManager.GetTopPart(0);
    if (top == nullptr) return true;
    ShoppingCartItem* same = Cart().IsPartTypeInCart(top);
    // A carted part of the same type would be replaced, so its price is set against the new one:
    // 3000 with 2000 carted asks for 1000. A cheaper part gives a negative amount.
    const int carted = same && same->GetPart() ? same->GetPart()->GetPrice() : 0;
    return CanAfford(top->GetPrice() - carted);
}

void FECustomizeStateManager::CheckAndPurchasePart(bool) {
    if (!CanAffordCurrentPart()) {
        // The part stays on the preview stack; closing the dialog returns to the list in
        // mReturnState.
        ShowDialog(kStateNoCash);
        return;
    }
    // Popping takes the part off the preview stack, and the cart receives it. With no part on the
    // stack the flow still goes back to the menu.
    if (ISelectablePart* part = gCarCustomizeManager.PopTopPart(0)) {
        if (sTrace) OSReport("fe: customise: carted part %08x, price %d\n", part->GetHALIDHash(), part->GetPrice());
        Cart().AddPartToCart(part, true);
    }
    SwitchForward(kMenuPackage, kStateMenu, 1);
}

void FECustomizeStateManager::Checkout(int popCount) {
    // Read before the cart is settled, and used only by the trace line.
    const int before = CustomizeDalInt(DALCareer::kCash);
    Cart().Checkout();
    if (sTrace) OSReport("fe: customise: checkout, cash %d to %d\n", before, CustomizeDalInt(DALCareer::kCash));
    mSaveNeeded = true;
    // Once paid for, the blueprint is an ordinary one, and a later discard must not clear it.
    mNewBlueprint = false;
    DALVehicleCommands::GetActiveBlueprintNumber active(mCarInfo.mHandle);
    CustomizeRun(active);
    // When the blueprint just built is the active one the flow returns to the garage; otherwise it
    // first asks whether to make it active.
    if (active.mNumber == int(gCarCustomizeManager.GetBlueprint())) SwitchForward(kGaragePackage, kStateBrowse, popCount);
    else ShowDialog(kStateMakeActiveDialog);
}

// ---- Cameras ----

u32 FECustomizeStateManager::FindPartCamera(int slot) {
    // A negative slot is the mark kListRows uses for the list that covers all wheels.
    return slot < 0 ? FECustomizeAllWheelsCameraKey() : FECustomizePartCameraKey(slot);
}

// ---- Input ----

void FECustomizeStateManager::HandlePadUp() {
    FECarsBlueprints* garage = Garage();
    if (garage == nullptr) return;
    if (mCurrentState == kStateBrowse) {
        garage->ScrollBlueprint(-1);
        Sound(kSoundUp);
        // A new blueprint means another car model to show. Scrolling the menu below does not
        // change the selection, so it needs no refresh.
        OnNewBlueprintSelected();
    } else if (mCurrentState == kStateBlueprintMenu) {
        garage->ScrollMenu(-1);
        Sound(kSoundUp);
    }
}

void FECustomizeStateManager::HandlePadDown() {
    FECarsBlueprints* garage = Garage();
    if (garage == nullptr) return;
    if (mCurrentState == kStateBrowse) {
        garage->ScrollBlueprint(1);
        Sound(kSoundDown);
        OnNewBlueprintSelected();
    } else if (mCurrentState == kStateBlueprintMenu) {
        garage->ScrollMenu(1);
        Sound(kSoundDown);
    }
}

void FECustomizeStateManager::HandlePadLeft(u32) {
    if (mCurrentState == kStateBrowse) {
        if (FECarsBlueprints* garage = Garage()) garage->ScrollCar(-1);
        Sound(kSoundLeft);
        OnNewBlueprintSelected();
    } else if (mCurrentState == kStateRepair) {
        if (FECustomizeRepairDialog::mInstance) FECustomizeRepairDialog::mInstance->ScrollLeft();
        Sound(kSoundLeft);
    } else if (mCurrentState == kStateModeSelect) {
        FEObject* current = FE::Button::GetCurrentButton(kModePackage);
        const u32 now = current ? current->mNameHash : 0;
        // An unchanged button means the highlight was already at its left end, and the end sound
        // replaces the move sound.
        Sound(now == mModeHighlight ? kSoundLeftEnd : kSoundLeft);
        mModeHighlight = now;
    } else if (IsMenuState() && mCurrentState != kStateMenu && Menu() != nullptr) {
        // Left steps out of a submenu just as back does. The top menu is excluded, since back
        // there would open the leave dialog.
        HandlePadBack();
    }
}

void FECustomizeStateManager::HandlePadRight(u32) {
    if (mCurrentState == kStateBrowse) {
        if (FECarsBlueprints* garage = Garage()) garage->ScrollCar(1);
        Sound(kSoundRight);
        OnNewBlueprintSelected();
    } else if (mCurrentState == kStateRepair) {
        if (FECustomizeRepairDialog::mInstance) FECustomizeRepairDialog::mInstance->ScrollRight();
        Sound(kSoundRight);
    } else if (mCurrentState == kStateModeSelect) {
        FEObject* current = FE::Button::GetCurrentButton(kModePackage);
        const u32 now = current ? current->mNameHash : 0;
        Sound(now == mModeHighlight ? kSoundRightEnd : kSoundRight);
        mModeHighlight = now;
    }
}

void FECustomizeStateManager::HandleLTrigger() {
    if (mCurrentState != kStateBrowse) return;
    if (FECarsBlueprints* garage = Garage()) garage->ScrollCarFilter(-1);
    Sound(kSoundPrevious);
    // The filter decides which cars are listed, so the selected car may have changed.
    OnNewBlueprintSelected();
}

void FECustomizeStateManager::HandleRTrigger() {
    if (mCurrentState != kStateBrowse) return;
    if (FECarsBlueprints* garage = Garage()) garage->ScrollCarFilter(1);
    Sound(kSoundNext);
    OnNewBlueprintSelected();
}

void FECustomizeStateManager::HandlePadAccept() {
    if (VinylPadAccept()) return;
    const int s = mCurrentState;
    if (s == kStateBrowse) {
        Sound(kSoundAccept);
        BrowseAccept();
        return;
    }
    if (s == kStateRepair) {
        FECustomizeRepairDialog* r = FECustomizeRepairDialog::mInstance;
        // Asks for confirmation only on options 0 to 2; the option is read again when the answer
        // arrives.
        if (r && r->GetCurrentOption() >= 0 && r->GetCurrentOption() <= 2) ShowDialog(kStateRepairConfirm);
        Sound(kSoundAccept);
        return;
    }
    if (s == kStatePowerPackages || s == kStateHandlingPackages || (s >= kStateBody && s <= kStateSeats)) {
        ISelectablePart* top = gCarCustomizeManager.GetTopPart(0);
        // A part that can be sculpted goes to the sculpt flow instead of the cart. Its price is
        // checked first, so the player does not shape a part that cannot be bought.
        if (top && top->IsReallyAutosculptable()) {
            if (CanAffordCurrentPart()) StartChild(new FEAutosculptStateManager(this, &mCarInfo, false), kStateSculptPart);
            else ShowDialog(kStateNoCash);
        } else {
            CheckAndPurchasePart(false);
        }
        Sound(kSoundAccept);
        return;
    }
    if (s >= kStateEngine && s <= kStateNitrous) {
        // The sound is picked by the list's offset from kStateEngine and plays before the purchase
        // is checked, so it is heard even when the no-cash dialog follows.
        FESound::Play(kInstallSounds[s - kStateEngine]);
        CheckAndPurchasePart(false);
    }
}

void FECustomizeStateManager::HandleEvent(int event) {
    if (event != 5) return;
    MenuScreen* list = List();
    if (list == nullptr) return;
    // The header is refreshed for any open list, while the purchase below is limited to certain
    // states.
    if (gFECustomizeScreenCalls.mListRefreshHeader) gFECustomizeScreenCalls.mListRefreshHeader(list);
    const int s = mCurrentState;
    // Body, wheel and other visual lists are left out; they buy only through HandlePadAccept,
    // which can divert to the sculpt flow.
    if (s == kStatePowerPackages || s == kStateHandlingPackages || (s >= kStateEngine && s <= kStateNitrous) || s == 51 ||
        s == kStateSeats)
        CheckAndPurchasePart(false);
}

void FECustomizeStateManager::HandlePadBack() {
    if (VinylPadBack()) return;
    const int s = mCurrentState;
    FECarsBlueprints* garage = Garage();
    switch (s) {
    // Plays its own sound and returns, because leaving may end the flow before the shared sound at
    // the bottom.
    case kStateBrowse: Sound(kSoundBack); LeaveFlow(); return;
    case kStateBlueprintMenu:
        if (garage) garage->SetMenuVisible(false);
        ChangeState(kStateBrowse);
        break;
    case kStateModeSelect:
        if (garage) garage->SetMenuVisible(false);
        PopBack(kStateBrowse);
        break;
    case kStateRepair:
    case kStateSellDialog: PopBack(kStateBrowse); break;
    case kStateModeDialog:
    case kStateLastCarDialog:
    case kStateNoRepairDialog:
    case kStateRepairConfirm:
    case kStateDeleteDialog:
    case kStateResetDialog:
    case kStateNoSculptDialog:
    case kStateExhaustDialog: PopBack(mPreviousState); break;
    case kStateLastOfModeDialog: break;
    // The cart may hold unpaid parts, so the player must choose between checkout and discarding
    // before leaving.
    case kStateMenu: ShowDialog(kStateLeaveDialog); break;
    case kStateMenuCustom:
    case kStateMenuQuick: ChangeState(kStateMenu); break;
    case kStateMenuBody:
    case kStateMenuVisuals: ChangeState(kStateMenuCustom); break;
    case kStateWheelsDialog: PopBack(kStateMenuBody); break;
    // The preview stack is untouched here, so the list comes back with the part still under
    // consideration.
    case kStateNoCash: PopBack(mReturnState); break;
    default:
        if (s != kStateDyno && !IsListState()) return;
        // Leaving a list without buying must drop the previewed part, or it would still be on the
        // stack for the next list.
        gCarCustomizeManager.ClearPreviewPartStack(0);
        gCarCustomizeManager.ResetPreview(false);
        SwitchBack(kMenuPackage, kStateMenu, 1);
        break;
    }
    Sound(kSoundBack);
}

void FECustomizeStateManager::HandlePadButton(int button) {
    if (VinylPadButton(button)) return;
    FECarsBlueprints* garage = Garage();
    if (mCurrentState == kStateBrowse) {
        // The mode dialog needs a car to act on, so an empty garage ignores the button.
        if (button == 4 && garage && garage->GetNumCars() > 0) {
            ShowDialog(kStateModeDialog);
            Sound(kSoundToggle);
        } else if (button == 5) {
            RepairOrSell();
        }
        return;
    }
    if (button != 4) return;
    const int s = mCurrentState;
    // Photo mode is open from the menus, the part lists and the vinyl and paint states, all tested
    // as number ranges. A state added inside a range is let in too.
    const bool photo = s == kStateMenu || s == kStateSculptMenu || (s >= kStateMenuCustom && s <= kStateSeats) ||
                       (s >= kStateVinyls && s <= kStateWindowTint);
    if (!photo) return;
    // Equal strings give 0, so the menu is saved only when it is the screen on top.
    if (bStrICmp(mPackageName, kMenuPackage) == 0) SaveTreeState();
    FECarRecord* record = gCarCustomizeManager.GetCarRecord();
    // A record without a real handle gives photo mode no car to show, so the request is refused
    // with a sound.
    if (record == nullptr || record->mHandle == 0xFFFFFFFFu) {
        Sound(kSoundRefused);
        return;
    }
    StartChild(new FEPhotoModeStateManager(this, 1, record->mHandle), kStatePhotoMode);
    Sound(kSoundToggle);
}

// ---- Dialogs ----

void FECustomizeStateManager::HandleShowDialog() {
    if (VinylShowDialog()) return;
    // ShowDialog sets the state first and this picks the text for it, so a new dialog state needs
    // a case here and one in HandleButtonPressed.
    switch (mCurrentState) {
    case kStateNoCash: FEDialogScreen::ShowOk(CustomizeText(kTextNoCash)); return;
    case kStateNoSculptDialog: FEDialogScreen::ShowOk(CustomizeText(kTextNoSculpt)); return;
    // The button order matters: HandleButtonPressed takes the first as checkout and the second as
    // discard.
    case kStateLeaveDialog: FEDialogScreen::ShowDialog(kTextLeave, 2, kButtonCheckout, kButtonDiscard, 0, true); return;
    case kStateCheckoutDialog: FEDialogScreen::ShowYesNo(CustomizeText(kTextCheckout)); return;
    case kStateMakeActiveDialog: FEDialogScreen::ShowYesNo(CustomizeText(kTextMakeActive)); return;
    case kStateWheelsDialog:
        // First, second and third map to the front, rear and all-wheels lists when the answer
        // comes in.
        FEDialogScreen::ShowDialog(kTextWheels, 3, kButtonFront, kButtonRear, kButtonAll, true);
        return;
    case kStateExhaustDialog: FEDialogScreen::ShowOk(CustomizeText(kTextExhaust)); return;
    case kStateNoPaintDialog: FEDialogScreen::ShowOk(kNoPaintText); return;
    case kStateModeDialog: FEDialogScreen::ShowYesNo(CustomizeText(kTextModeChange)); return;
    case kStateSellDialog: {
        char text[256];
        FE::String::LocSNPrintf(text, int(sizeof text), CustomizeText(kTextSell), {FE::String::LocArg::Int(int(mResaleValue))});
        FEDialogScreen::ShowYesNo(text);
        return;
    }
    case kStateLastCarDialog: FEDialogScreen::ShowOk(CustomizeText(kTextLastCar)); return;
    case kStateLastOfModeDialog: {
        const int mode = int(mCarInfo.mMode);
        char name[32] = {};
        // An out-of-range mode leaves the name empty, so the text is still formed without reading
        // past kModeNames.
        if (mode >= 0 && mode < 4) std::snprintf(name, sizeof name, "%s", CustomizeText(kModeNames[mode]));
        char text[256];
        FE::String::LocSNPrintf(text, int(sizeof text), CustomizeText(kTextLastOfMode), {FE::String::LocArg::Text(name)});
        FEDialogScreen::ShowOk(text);
        return;
    }
    case kStateNoRepairDialog: FEDialogScreen::ShowOk(CustomizeText(kTextNoRepair)); return;
    case kStateRepairConfirm: FEDialogScreen::ShowYesNo(CustomizeText(kTextRepair)); return;
    case kStateDeleteDialog: FEDialogScreen::ShowYesNo(CustomizeText(kTextDelete)); return;
    case kStateResetDialog: FEDialogScreen::ShowYesNo(CustomizeText(kTextReset)); return;
    default: return;
    }
}

void FECustomizeStateManager::HandleButtonPressed(u32 button) {
    if (VinylButtonPressed(button)) return;
    // In the yes/no dialogs the second button carries out the action and the first declines. The
    // leave dialog has two actions instead, checkout first.
    const bool first = button == FEDialogScreen::GetButtonHash(0);
    const bool second = button == FEDialogScreen::GetButtonHash(1);
    const bool third = button == FEDialogScreen::GetButtonHash(2);
    FECarsBlueprints* garage = Garage();
    // The garage's own selection is preferred; mCarInfo serves when that screen is not open.
    const unsigned handle = garage ? garage->GetSelectedCar().mHandle : mCarInfo.mHandle;
    const int blueprint = garage ? garage->GetSelectedBlueprint() : 0;
    switch (mCurrentState) {
    case kStateModeSelect: SelectMode(button); return;
    case kStateNoCash: PopBack(mReturnState); return;
    case kStateNoSculptDialog:
    case kStateExhaustDialog:
    case kStateNoPaintDialog:
    case kStateLastCarDialog:
    case kStateNoRepairDialog: PopForward(mPreviousState); return;
    case kStateLastOfModeDialog: ShowSellCarDialog(); return;
    case kStateLeaveDialog:
        if (first) {
            Checkout(2);
        } else if (second) {
            // Discarding empties the cart first. A blueprint begun in this visit is then cleared,
            // so it becomes unused again instead of staying behind as stock.
            Cart().DeleteCartElements();
            if (mNewBlueprint) {
                DALVehicleCommands::ClearBlueprint clear(mCarInfo.mHandle, int(gCarCustomizeManager.GetBlueprint()));
                CustomizeRun(clear);
                mNewBlueprint = false;
            }
            SwitchForward(kGaragePackage, kStateBrowse, 2);
        }
        return;
    case kStateCheckoutDialog:
        if (first) PopForward(kStateMenu);
        else if (second) Checkout(2);
        return;
    case kStateMakeActiveDialog:
        if (second) {
            DALVehicleCommands::SetActiveBlueprint active(mCarInfo.mHandle, int(gCarCustomizeManager.GetBlueprint()));
            CustomizeRun(active);
        }
        // Either answer ends in the garage; declining only leaves the previously active blueprint
        // in place.
        if (first || second) SwitchForward(kGaragePackage, kStateBrowse, 2);
        return;
    case kStateWheelsDialog:
        // The count of 2 takes away the dialog as well as the menu beneath it.
        if (first) SwitchForward(kListPackage, kStateWheelsFront, 2);
        else if (second) SwitchForward(kListPackage, kStateWheelsRear, 2);
        else if (third) SwitchForward(kListPackage, kStateWheelsAll, 2);
        return;
    case kStateModeDialog:
        if (second) SwitchForward(kModePackage, kStateModeSelect, 1);
        else if (first) PopBack(mPreviousState);
        return;
    case kStateSellDialog:
        if (second) {
            // Pays the value stored when the dialog opened, then removes the car. The list is
            // rebuilt afterwards with the current filter, as the sold car is no longer in it.
            gTheDALManager.IncrementInt(DALCareer::kCash, int(mResaleValue));
            DALVehicleCommands::RemoveCustomizableCar remove(mCarInfo.mHandle);
            CustomizeRun(remove);
            if (garage) garage->SetCarFilter(FECarsBlueprints::kKeepFilter, 0);
            OnNewBlueprintSelected();
            mSaveNeeded = true;
        }
        if (first || second) PopForward(kStateBrowse);
        return;
    case kStateRepairConfirm:
        if (second) {
            // A new command is made for the car in mDamageCar, because the one that fetched the
            // figures is long gone.
            DALCareerCommands::CarDamageInfoFromFE damage(mDamageCar);
            CustomizeRun(damage);
            const FECustomizeRepairDialog* r = FECustomizeRepairDialog::mInstance;
            const int option = r ? r->GetCurrentOption() : 0;
            // Option 2 pays with cash; options 0 and 1, or a missing dialog, use a marker.
            damage.Repair(option == 2 ? DALCareerCommands::kRepairWithCash : DALCareerCommands::kRepairWithMarker);
            mSaveNeeded = true;
            SwitchBack(kGaragePackage, kStateBrowse, 3);
        } else if (first) {
            PopForward(kStateRepair);
        }
        return;
    case kStateDeleteDialog:
        if (second) {
            // The active blueprint cannot simply be cleared: another one is made active first, so
            // the car is not left pointing at an empty one.
            if (garage && garage->GetBlueprint(blueprint).IsActive()) {
                DALVehicleCommands::SetActiveBlueprint active(handle, garage->GetFirstInactiveBlueprintIndex());
                CustomizeRun(active);
            }
            DALVehicleCommands::ClearBlueprint clear(handle, blueprint);
            CustomizeRun(clear);
            // Passing the handle asks the rebuilt list to stay on the same car.
            if (garage) garage->SetCarFilter(FECarsBlueprints::kKeepFilter, handle);
            OnNewBlueprintSelected();
            PopForward(kStateBrowse);
            if (garage) garage->SetMenuVisible(false);
            Sound(kSoundAccept);
            mSaveNeeded = true;
        } else if (first) {
            PopForward(kStateBlueprintMenu);
        }
        return;
    case kStateResetDialog:
        if (second) {
            // Reset puts stock parts on the blueprint but keeps it in use, so the active blueprint
            // need not change as it does for delete.
            DALVehicleCommands::SetBlueprintToStock stock(handle, blueprint);
            CustomizeRun(stock);
            PopForward(kStateBrowse);
            if (garage) {
                garage->SetMenuVisible(false);
                garage->RefreshBlueprintList(-1);
            }
            OnNewBlueprintSelected();
            Sound(kSoundAccept);
            mSaveNeeded = true;
        } else if (first) {
            PopForward(kStateBlueprintMenu);
        }
        return;
    default: return;
    }
}

// ---- Game modes and sounds ----

bool FECustomizeStateManager::HandleIsGameMode(int mode) const {
    const int s = mCurrentState;
    // Modes 0 and 5 hold throughout the flow; the others depend on which screen is up, and an
    // unknown mode gives false.
    if (mode == 0 || mode == 5) return true;
    // Covers the same states as IsListState, so the two tests must change together.
    if (mode == 23) return s == kStatePowerPackages || s == kStateHandlingPackages || (s >= kStateEngine && s <= kStateSeats);
    if (mode == 18) return s >= kStateVinyls && s <= 66;
    if (mode == 19) return s == kStateBodyPaint;
    if (mode == 20) return s == kStateWheelPaint;
    if (mode == 21) return s == kStateWindowTint;
    return false;
}

int FECustomizeStateManager::HandleNotifySound(u32 message, int trigger) {
    // The vinyl screens may claim a message, and its trigger then passes even if it is the silent
    // one. Otherwise that one message gives -1 and the rest keep their trigger.
    if (VinylNotifySound(message, trigger)) return trigger;
    return message == kSilentMessage ? -1 : trigger;
}
