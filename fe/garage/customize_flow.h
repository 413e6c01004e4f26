// The garage flow: the blueprint garage (browse the career cars by race
// mode, a blueprint's menu, race-mode change, repair, sale) and the
// customisation of one blueprint through the category menu, the part lists
// and the shopping cart until checkout; leaving after a change saves first.
#pragma once
#include "data/dal_vehicle_commands.h"
#include "fe/ui/fe_state_manager.h"
#include "fe/ui/widgets/fe_tree_data.h"
#include "save/cardb/vehicle_commands.h"

class FEAnimMenu;
struct FEAnimMenuStateData;
class FECarsBlueprints;
class FeGarageMain;
class FEModeSelectDialog;

// What the flow asks of the category menu and the part list beyond the tree
// menu the category menu is built on. The screens' own file fills the
// entries; an empty entry skips the call. The screen passed is the live one
// of its package.
struct FECustomizeScreenCalls {
    // FECustomizationMenu::Setup: the menu shows the car being customised.
    void (*mMenuSetup)(MenuScreen* menu, const DALVehicleCommands::CarInfo& car) = nullptr;
    // FECustomizationMenu::SetLookAheadHashes: the look-ahead panel's texture and text.
    void (*mMenuLookAhead)(MenuScreen* menu, u32 texture, u32 text) = nullptr;
    // FECustomizePartList::Setup for a slot (second slot 165 for none) with its sculpt and option flags.
    void (*mListSetup)(MenuScreen* list, int slot, int secondSlot, bool sculpt, bool option,
                       const DALVehicleCommands::CarInfo& car) = nullptr;
    // FECustomizePartList::Setup for packages: type 0 power, 1 handling.
    void (*mListSetupPackages)(MenuScreen* list, int packageType, const DALVehicleCommands::CarInfo& car) = nullptr;
    // FECustomizePartList::RefreshHeader.
    void (*mListRefreshHeader)(MenuScreen* list) = nullptr;
};
inline FECustomizeScreenCalls gFECustomizeScreenCalls;

class FECustomizeStateManager : public FEStateManager {
public:
    static constexpr const char* kGaragePackage = "FECarsBlueprints.fng";
    static constexpr const char* kModePackage = "FE_ModeSelect.fng";
    static constexpr const char* kRepairPackage = "FEGarageRepairDialog.fng";
    static constexpr const char* kMenuPackage = "FECustomizationMenu.fng";
    static constexpr const char* kListPackage = "FECustomizePart_LIST.fng";
    static constexpr const char* kDynoPackage = "FEDyno.fng";
    static constexpr const char* kTutorialMovie = "Tutorial03_Customization";
    static constexpr int kMovieSeenId = 6043;
    static constexpr int kSaveEntry = 18;

    enum State : int {
        kStateTutorial = 0, kStateBrowse = 1, kStateBlueprintMenu = 2, kStateNoCash = 3, kStateSummary = 4,
        kStateModeSelect = 5, kStateModeDialog = 6, kStateSellDialog = 7, kStateLastCarDialog = 8,
        kStateLastOfModeDialog = 9, kStateRepair = 10, kStateNoRepairDialog = 11, kStateRepairConfirm = 12,
        kStateMenu = 13, kStateDyno = 14, kStateSculptMenu = 15, kStateNoSculptDialog = 16,
        kStateDeleteDialog = 17, kStateResetDialog = 18, kStateLeaveDialog = 19, kStateCheckoutDialog = 20,
        kStateMakeActiveDialog = 21, kStateMenuCustom = 28, kStateMenuQuick = 29, kStateTuning = 30,
        kStatePowerPackages = 31, kStateHandlingPackages = 32, kStateSculptPart = 33, kStateMenuBody = 34,
        kStateMenuVisuals = 35, kStateEngine = 36, kStateNitrous = 42, kStateBody = 43, kStateWheelsFront = 47,
        kStateWheelsRear = 48, kStateWheelsAll = 49, kStateSeats = 52, kStateWheelsDialog = 53,
        kStateExhaustDialog = 54, kStateVinyls = 55, kStateVinylSelect = 56, kStateVinylColourLayer = 57,
        kStateVinylColourNew = 58, kStateVinylMoveColouredLayer = 59, kStateVinylMoveColouredNew = 60,
        kStateVinylMoveLayer = 61, kStateVinylMoveNew = 62, kStateVinylNotEditable = 63, kStateVinylNoLayer = 66,
        kStateBodyPaint = 68, kStateWheelPaint = 69,
        kStateWindowTint = 70, kStateNoPaintDialog = 71, kStatePhotoMode = 73, kStateSaving = 74,
    };
    // Menu option ids of the front end's option tree.
    enum Option : int {
        kRootFull = 0x41, kRootNoScoop = 0x42, kRootPerformance = 0x43, kRootNoScoopTips = 0x44,
        kRootNoSpoilerScoopTips = 0x45, kQuickUpgrade = 0x46, kCustomFirst = 0x47, kCustomLast = 0x4B,
        kTuning = 0x4C, kDyno = 0x4D, kSculpt = 0x4E, kCheckout = 0x4F, kPowerPackages = 0x50,
        kHandlingPackages = 0x51, kEngine = 0x52, kNitrous = 0x58, kBodyFirst = 0x59, kBodyLast = 0x5C,
        kVisuals = 0x5D, kBodyKit = 0x5E, kRoofScoop = 0x61, kWheels = 0x62, kExhaustTips = 0x63,
        kRollCages = 0x64, kSeats = 0x65, kVinyls = 0x66, kDecals = 0x67, kPaintBody = 0x68, kPaintWheels = 0x69,
        kWindowTint = 0x6A,
    };
    // The blueprint garage's menu options.
    enum BlueprintOption : u32 { kBpCustomize = 0, kBpSummary = 1, kBpDelete = 2, kBpReset = 3, kBpMakeActive = 4 };
    // The handling-package label and its race-mode names (drift, drag, speed).
    static constexpr u32 kHandlingLabel = 0xFE8F9B0D;
    static constexpr u32 kHandlingLabelByMode[4] = {kHandlingLabel, 0xE92EEDFC, 0x86D4D5DF, 0xC25C2110};

    // carHandle: the car to select first (0 none); saveNeeded: a purchase
    // already happened (the car lot), the blueprint menu opens at once.
    FECustomizeStateManager(FEStateManager* parent, unsigned carHandle, bool saveNeeded, bool fromGarageHub);
    ~FECustomizeStateManager() override;
    const char* GetFlowName() const override { return "FECustomizeStateManager"; }

    void Start() override;
    void HandleButtonPressed(u32 button) override;
    void HandleChildFlowDone(int exitCode) override;
    void HandleEvent(int event) override;
    void HandleFlowDone() override;
    bool HandleIsGameMode(int mode) const override;
    int HandleNotifySound(u32 message, int trigger) override;
    void HandleOptionHighlighted(u32 option) override;
    void HandleOptionSelected(u32 option, int button) override;
    void HandlePadAccept() override;
    void HandlePadBack() override;
    void HandlePadDown() override;
    void HandlePadUp() override;
    void HandlePadButton(int button) override;
    void HandleLTrigger() override;
    void HandleRTrigger() override;
    void HandlePadLeft(u32 hash) override;
    void HandlePadRight(u32 hash) override;
    void HandleScreenConstructed(MenuScreen* screen) override;
    void HandleScreenDestructed() override;
    void HandleScreenTick() override;
    void HandleShowDialog() override;

    // ---- Pieces the tests and the screens reach ----
    // The root of the category tree for a car: two performance-only cars,
    // two keyed lists without some body parts, else by its roof scoops.
    static int MenuRootFor(u32 carNameHash, bool hasRoofScoops);
    // The handling-package option renamed for the car's race mode (0-4).
    static void ReplaceHandlingPackage(bTList<FETreeDataNode>* nodes, int raceMode);
    // Part camera of a slot: the key of the last "customization" part_camera
    // element naming it, else 0; slot -1 takes the all-wheels element.
    static u32 FindPartCamera(int slot);
    void SwitchCamera(int slot) { mPartCamera = FindPartCamera(slot); }
    void SwitchAllWheelsCamera() { mPartCamera = FindPartCamera(-1); }
    // The race-mode screen for the car: drift open only for drive train 1, the car's mode current.
    static void SetUpModeSelect(FEModeSelectDialog* modes, const DALVehicleCommands::CarInfo& car);
    static bool CanAfford(int amount);
    static bool CanAffordCurrentPart();
    void CheckAndPurchasePart(bool leaveTwo);
    bool HasRoofScoops() const;

    const DALVehicleCommands::CarInfo& GetCarInfo() const { return mCarInfo; }
    bool IsSaveNeeded() const { return mSaveNeeded; }
    bool IsNewBlueprint() const { return mNewBlueprint; }
    u32 GetPartCamera() const { return mPartCamera; }
    int GetReturnState() const { return mReturnState; }
    bool HasSavedMenu() const { return mSavedMenu != nullptr; }
    int GetSavedState() const { return mSavedState; }

    // The vinyl states: decal mode is read by the layer list; the layer is the one being edited.
    static constexpr const char* kVinylListPackage = "FEVinylsLayerList.fng";
    static constexpr const char* kVinylSelectPackage = "FEVinylSelect.fng";
    static constexpr const char* kVinylColourPackage = "FEPaint.fng";
    static constexpr const char* kVinylModifyPackage = "FeVinylModify.fng";
    bool IsDecalMode() const { return mDecalMode; }
    int GetVinylLayer() const { return mVinylLayer; }

    static FECustomizeStateManager* sInstance;

private:
    // The vinyl and decal states (their own file); each answers whether it handled the event.
    static bool IsVinylState(int s) { return s >= kStateVinyls && s <= kStateVinylNoLayer; }
    void EnterVinyls(bool decal);
    bool VinylScreenConstructed(MenuScreen* screen);
    void VinylScreenTick();
    bool VinylOptionSelected(int button);
    bool VinylPadAccept();
    bool VinylPadBack();
    bool VinylPadButton(int button);
    bool VinylShowDialog();
    bool VinylButtonPressed(u32 button);
    bool VinylNotifySound(u32 message, int& trigger);
    void CommitVinyl();
    void LeaveVinylTransform();

    FECarsBlueprints* Garage() const;
    FEAnimMenu* Menu() const;
    MenuScreen* List() const;
    void Sound(int trigger) const;
    void PushGarage() { Push(kGaragePackage, mSaveNeeded ? kStateBlueprintMenu : kStateBrowse); }
    void PushMenu() { Push(kMenuPackage, kStateMenu); }
    void OnNewBlueprintSelected();
    void UpdateRenderingCar(unsigned handle, BLUEPRINT_NUMBER blueprint);
    void ShowSellCarDialog();
    void SaveTreeState();
    void LoadTreeState(FEAnimMenu* menu);
    void ClearTreeState();
    void SetupMenu(MenuScreen* screen);
    void SetupList(MenuScreen* list, int state);
    void LookAhead(FEAnimMenu* menu, const char* texture, u32 text, int previewOf);
    void Highlight(FEAnimMenu* menu, u32 option);
    void MenuSelected(u32 option);
    void BrowseAccept();
    void RepairOrSell();
    void SelectMode(u32 button);
    void Checkout(int popCount);
    void LeaveFlow();
    void StartChild(FEStateManager* child, int state) { SwitchChildManager(child, state, 1); }
    bool IsMenuState() const;
    bool IsListState() const;

    FeGarageMain* mGarage = nullptr; // not owned
    DALVehicleCommands::CarInfo mCarInfo;
    bool mNewBlueprint = false;
    unsigned mResaleValue = 0;
    FEAnimMenuStateData* mSavedMenu = nullptr; // owned
    int mSavedState = kStateMenu;
    int mRepairMarkers = 0, mTotalledMarkers = 0, mCash = 0, mDamageLevel = 0, mRepairCost = 0;
    unsigned mDamageCar = 0;
    bool mSaveNeeded;
    bool mFromGarageHub;
    u32 mPartCamera = 0;
    int mReturnState = 0;
    u32 mModeHighlight = 0;
    bool mListRefreshPending = false;
    bool mCarRefreshPending = false;
    int mVinylLayer = -1;
    bool mDecalMode = false;
    bool mLoadingNoticeShown = false;
};
