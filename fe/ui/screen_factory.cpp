/*
 * Makes the screen object that belongs to a loaded package, choosing its class from a table of
 * package names and creator functions. InstallScreenFactory puts two hooks into gFEScreenFactory:
 * one finds a package's row, the other builds the screen. Building goes from the name's hash to
 * the row, to its creator, to InitInstance and last to the root flow, which is told of the new
 * screen. Some creators also look at the push argument or the current game mode, so one package
 * can get different classes. The table is constant and no screen is remembered here.
 */
#include "fe/ui/screen_factory.h"

#include "fe/career/car_select.h"
#include "fe/career/career_map_flow.h"
#include "fe/career/career_map_not_eligible.h"
#include "fe/career/career_map_screen.h"
#include "fe/career/career_overview.h"
#include "fe/career/fe_stats_screen.h"
#include "fe/career/hub_backdrop.h"
#include "fe/career/hub_celebration.h"
#include "fe/career/hub_marker_select.h"
#include "fe/career/hub_repair.h"
#include "fe/career/hub_reward_car.h"
#include "fe/career/hub_screen.h"
#include "fe/career/king_flow.h"
#include "fe/career/marker_management.h"
#include "fe/career/race_day_editor.h"
#include "fe/career/race_day_events.h"
#include "fe/ingame/flows/loading_screens.h"
#include "fe/ingame/flows/pause_flow.h"
#include "fe/ingame/nis_flasher.h"
#include "fe/engine/core/fe_list.h"
#include "fe/engine/core/fe_package.h"
#include "fe/ui/fe_chyron.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/fe_subtitler.h"
#include "fe/ingame/flows/car_repair.h"
#include "fe/ingame/flows/postrace_screens.h"
#include "fe/ingame/flows/crash_spectator_flows.h"
#include "fe/ingame/flows/postrace_more_flows.h"
#include "fe/ingame/photo_mode.h"
#include "fe/ingame/flows/event_matchup.h"
#include "fe/ui/flows/controller_unplugged.h"
#include "fe/ui/flows/fe_movie_screen.h"
#include "fe/ui/flows/strap_screen.h"
#include "fe/garage/blueprint_garage.h"
#include "fe/garage/blueprint_summary.h"
#include "fe/garage/garage_car_screens.h"
#include "fe/garage/customize_menu.h"
#include "fe/garage/customize_part_list.h"
#include "fe/garage/garage_main.h"
#include "fe/garage/debug_car_screen.h"
#include "fe/garage/vinyl_colour_chooser.h"
#include "fe/garage/vinyl_layer_list.h"
#include "fe/garage/vinyl_select.h"
#include "fe/garage/vinyl_transform.h"
#include "fe/garage/paint_screens.h"
#include "fe/garage/window_tint.h"
#include "fe/garage/repair_dialog.h"
#include "fe/garage/dyno.h"
#include "fe/garage/sculpt_screen.h"
#include "fe/garage/tuning.h"
#include "fe/ui/widgets/dialog_screen.h"
#include "fe/ui/widgets/keyboard_screen.h"
#include "fe/ui/fe_music_chyron.h"
#include "fe/ui/flows/main_menu_flow.h"
#include "fe/ui/flows/press_start.h"
#include "fe/ui/flows/code_entry.h"
#include "fe/ui/flows/tutorial.h"
#include "fe/ui/flows/controller_config.h"
#include "fe/ui/flows/credits.h"
#include "fe/ui/flows/jukebox.h"
#include "fe/ui/flows/pc_options.h"
#include "fe/ui/flows/splash_screen.h"

namespace {

// The table holds plain function pointers, and a constructor has no address to put there, so each
// class without a static Create of its own gets a small wrapper. Every wrapper returns a new
// object that the caller owns. This one gives the base class itself, for packages that need no
// more than the standard messages, sounds and title bar; many rows share it.
MenuScreen* CreateMenuScreen(ScreenConstructorData* data) { return new MenuScreen(data); }
// MenuScreen queues EXIT_STARTED to this screen's package, FeGarageMain.fng, by name, so a rename
// in the table has to be made there as well.
MenuScreen* CreateGarageMain(ScreenConstructorData* data) { return new FeGarageMain(data); }
MenuScreen* CreateCarsBlueprints(ScreenConstructorData* data) { return new FECarsBlueprints(data); }
MenuScreen* CreateRepairDialogScreen(ScreenConstructorData* data) { return new FECustomizeRepairDialog(data); }
MenuScreen* CreateBlueprintSummary(ScreenConstructorData* data) { return new FEBlueprintSummary(data); }
MenuScreen* CreateCustomizeTuning(ScreenConstructorData* data) { return new FECustomizeTuning(data); }
MenuScreen* CreateDyno(ScreenConstructorData* data) { return new FEDyno(data); }
MenuScreen* CreateAutosculpt(ScreenConstructorData* data) { return new FE_Autosculpt(data); }
MenuScreen* CreateCustomizationMenu(ScreenConstructorData* data) { return new FECustomizationMenu(data); }
MenuScreen* CreateCustomizePartList(ScreenConstructorData* data) { return new FECustomizePartList(data); }
MenuScreen* CreateMyCars(ScreenConstructorData* data) { return new FeMyCarsManager(data); }
MenuScreen* CreateShowcase(ScreenConstructorData* data) { return new FeShowcase(data); }
MenuScreen* CreateModeSelect(ScreenConstructorData* data) { return new FEModeSelectDialog(data); }
MenuScreen* CreateCarLot(ScreenConstructorData* data) { return new FECarLot(data); }
MenuScreen* CreateWindowTint(ScreenConstructorData* data) { return new FeVisualWindowTint(data); }
MenuScreen* CreateVinylLayerList(ScreenConstructorData* data) { return new FeVinylLayerManagement(data); }
MenuScreen* CreateVinylSelect(ScreenConstructorData* data) { return new FeVinylSelection(data); }
MenuScreen* CreateVinylModify(ScreenConstructorData* data) { return new FeVinylTransform(data); }
MenuScreen* CreateDebugCarCustomize(ScreenConstructorData* data) { return new FeDebugCarCustomizeScreen(data); }
MenuScreen* CreateNISFlasher(ScreenConstructorData* data) { return new FENISFlasher(data); }
MenuScreen* CreateDialogScreen(ScreenConstructorData* data) { return new FEDialogScreen(data); }
MenuScreen* CreateKeyboard(ScreenConstructorData* data) { return new FEKeyboard(data); }
MenuScreen* CreateMainMenu(ScreenConstructorData* data) { return new FeMainMenu(data); }
// Serves three rows, LS_Splash.fng, WS_LS_Splash.fng and Splash.fng. The constructor data carries
// the name of the row that matched, which is how the screen can tell them apart.
MenuScreen* CreateSplash(ScreenConstructorData* data) { return new SplashScreen(data); }
MenuScreen* CreateLanguageSelect(ScreenConstructorData* data) { return new LanguageSelectScreen(data); }
MenuScreen* CreatePressStart(ScreenConstructorData* data) { return new FePressStart(data); }
MenuScreen* CreatePCOptionsDialog(ScreenConstructorData* data) { return new FePCOptions(data); }
MenuScreen* CreatePCControlsDialog(ScreenConstructorData* data) { return new FePCControlsDialog(data); }
MenuScreen* CreateCredits(ScreenConstructorData* data) { return new FeCreditsScreen(data); }
MenuScreen* CreateJukebox(ScreenConstructorData* data) { return new FeJukeboxScreen(data); }
MenuScreen* CreateCodeEntry(ScreenConstructorData* data) { return new FeCodeEntryScreen(data); }
MenuScreen* CreateTutorialIntro(ScreenConstructorData* data) { return new FETutorialIntro(data); }
MenuScreen* CreateTutorialTry(ScreenConstructorData* data) { return new FETutorialTry(data); }
MenuScreen* CreateTutorialPost(ScreenConstructorData* data) { return new FETutorialPost(data); }
MenuScreen* CreateFeControllerConfig(ScreenConstructorData* data) { return new FeControllerConfigWii(data); }
// Shared by two rows, the demo's results package and the regular one; a change to this class
// reaches both.
MenuScreen* CreatePostRaceResults(ScreenConstructorData* data) { return new FePostRaceResults(data); }
MenuScreen* CreatePostRaceStats(ScreenConstructorData* data) { return new FePostRaceStats(data); }
MenuScreen* CreatePostRaceRewards(ScreenConstructorData* data) { return new FEPostRaceRewards(data); }
MenuScreen* CreatePostRaceRewardsSplit(ScreenConstructorData* data) { return new FEPostRaceRewardsSplit(data); }
MenuScreen* CreatePostRacePlayerList(ScreenConstructorData* data) { return new PlayerList(data); }
MenuScreen* CreatePostRaceMultiClass(ScreenConstructorData* data) { return new FEPostRaceMultiClass(data); }
MenuScreen* CreateEventMatchup(ScreenConstructorData* data) { return new FEEventMatchupScreen(data); }
MenuScreen* CreateDamageDialog(ScreenConstructorData* data) { return new FeDamageDialog(data); }
MenuScreen* CreateSaveShadowDialog(ScreenConstructorData* data) { return new FeSaveShadowDialog(data); }

// The argument the package was pushed with picks the class: 1 gives FeBlackScreen, while 0 or
// another value gives a plain MenuScreen on the same package. The data is read here before a
// constructor sees it, so it must not be null, although MenuScreen's own constructor would accept
// that.
MenuScreen* CreateFeBlackScreen(ScreenConstructorData* data) {
    if (data->mArgument == 1) return new FeBlackScreen(data);
    return new MenuScreen(data);
}

// Without a root flow no mode is current and the answer is false. The two paint creators below
// then fall through all their tests and return null.
bool IsGameMode(int mode) {
    const FEStateManager* root = FEStateManager::GetRoot();
    return root != nullptr && root->IsGameMode(mode);
}

// One package serves several game modes, so the mode at the moment of creation decides the class
// and the two numbers it is given; in mode 20, for example, the screen is made with 155 and 154. A
// mode change afterwards does not alter a screen already made. In a mode not listed, or without a
// root, the result is null and ScreenFactory passes that on, so the flow must have set its mode
// before the package is loaded.
MenuScreen* CreateCustomizePaint(ScreenConstructorData* data) {
    if (IsGameMode(19)) return new FECustomizePaint(data, 115, 114);
    if (IsGameMode(20)) return new FECustomizePaint(data, 155, 154);
    if (IsGameMode(21)) return new FECustomizePaint(data, 115, 162);
    // Mode 18 takes the same class here and in CreateFeColourChooser, whichever of the two
    // packages is loaded, and it needs no numbers.
    if (IsGameMode(18)) return new FeVinylColourChooser(data);
    return nullptr;
}

// Works as CreateCustomizePaint does, but with FeVisualPaint for modes 19 to 21. The number pairs
// are not the same throughout: mode 21 gets 115 and 114 here, and 115 and 162 there. So the two
// functions cannot simply share one list of numbers.
MenuScreen* CreateFeColourChooser(ScreenConstructorData* data) {
    if (IsGameMode(18)) return new FeVinylColourChooser(data);
    if (IsGameMode(19)) return new FeVisualPaint(data, 115, 114);
    if (IsGameMode(20)) return new FeVisualPaint(data, 155, 154);
    if (IsGameMode(21)) return new FeVisualPaint(data, 115, 114);
    return nullptr;
}

// Row 99 repeats row 98 and is never reached: the first match wins.
const ScreenFactoryRow kScreenFactoryData[ScreenFactoryTable::kRows] = {
    {"FeMainMenu.fng", &CreateMainMenu}, // 0
    {"FeMainMenu_Sub.fng", &CreateMenuScreen}, // 1
    {"FEMarkerSelection.fng", &FeMarkerSelectionScreen::Create}, // 2
    {"FE_SelectRewardCar.fng", &FEHubChallengeCarRewardScreen::Create}, // 3
    {"FESdominate.fng", &FeFESdominate::Create}, // 4
    {"FEHubForcedCarRepair.fng", &FeForcedCarRepairScreen::Create}, // 5
    {"FEHubOnline.fng", &FEHubScreen::Create}, // 6
    {"FESSHubWinDialog.fng", &CreateMenuScreen}, // 7
    {"FEHubProgress.fng", &FEHubProgress::Create}, // 8
    {"DEMO_FEWiiPostRaceResults.fng", &CreatePostRaceResults}, // 9
    {"FEHubMap.fng", &FEMapScreen::Create}, // 10
    {"FEHubTree.fng", &FEMapTreeMenu::Create}, // 11
    {"FEHubNotEligible.fng", &FEHubNotEligible::Create}, // 12
    {"Car_Select.fng", &FEHubMapCarSelect::Create}, // 13
    {"FECareerOverview.fng", &FECareerOverview::Create}, // 14
    {"FEMarkerManagement.fng", &FEMarkerManagement::Create}, // 15
    {"FEKingFlow.fng", &FEShowdownKing::Create}, // 16
    {"FEKingFlowRewards.fng", &FEShowdownKingReward::Create}, // 17
    {"FERaceDayHubMap.fng", &FEMapScreen::Create}, // 18
    {"FeEventRecords.fng", &FEStatsScreen::Create}, // 19
    {"FeEventMatchup.fng", &CreateEventMatchup}, // 20
    {"FEHubBackdrop.fng", &FEHubBackdrop::Create}, // 21
    {"FePauseMain.fng", &FePauseMain::Create}, // 22
    {"FePauseOptionsMain.fng", &CreateMenuScreen}, // 23
    {"Credits.fng", &CreateCredits}, // 24
    {"FePCOptions.fng", &CreatePCOptionsDialog}, // 25
    {"FeControllerConfig_PC_ReMap_Dialog.fng", &CreatePCControlsDialog}, // 26
    {"HUD_SingleRace.fng", nullptr}, // 27
    {"HUD_SingleRaceDrag.fng", nullptr}, // 28
    {"ControllerUnplugged.fng", &ControllerUnplugged::Create}, // 29
    {"FECarsBlueprints.fng", &CreateCarsBlueprints}, // 30
    {"FECustomizationMenu.fng", &CreateCustomizationMenu}, // 31
    {"FeCustomizePart_LIST.fng", &CreateCustomizePartList}, // 32
    {"FeCustomization_TUNING.fng", &CreateCustomizeTuning}, // 33
    {"FeGarageRepairDialog.fng", &CreateRepairDialogScreen}, // 34
    {"FeBlueprint_Summary.fng", &CreateBlueprintSummary}, // 35
    {"FEDyno.fng", &CreateDyno}, // 36
    {"FE_Autosculpt.fng", &CreateAutosculpt}, // 37
    {"FeVisualWindowTint.fng", &CreateWindowTint}, // 38
    {"UI_DebugCarCustomize.fng", &CreateDebugCarCustomize}, // 39
    {"FeMyCarsManager.fng", &CreateMyCars}, // 40
    {"FeShowcase.fng", &CreateShowcase}, // 41
    {"FeVinylsLayerList.fng", &CreateVinylLayerList}, // 42
    {"FeVinylSelect.fng", &CreateVinylSelect}, // 43
    {"FeColourChooser.fng", &CreateFeColourChooser}, // 44
    {"FeVinylModify.fng", &CreateVinylModify}, // 45
    {"FePaint.fng", &CreateCustomizePaint}, // 46
    {"FEJukebox.fng", &CreateJukebox}, // 47
    {"FeControllerConfig_Rev.fng", &CreateFeControllerConfig}, // 48
    {"HUD_NISflashers.fng", &CreateNISFlasher}, // 49
    {"trackStreamerLoading.fng", &CreateMenuScreen}, // 50
    {"FePressStart.fng", &CreatePressStart}, // 51
    {"Tutorial_Try.fng", &CreateTutorialTry}, // 52
    {"Tutorial_Intro.fng", &CreateTutorialIntro}, // 53
    {"TutorialEndstate.fng", &CreateTutorialPost}, // 54
    {"FeGarageMain.fng", &CreateGarageMain}, // 55
    {"DiscError.fng", nullptr}, // 56
    {"FeDialog.fng", &CreateDialogScreen}, // 57
    {"Vibelist.fng", &FeMusicChyron::Create}, // 58
    {"Chyron_IG.fng", &FeMusicChyron::Create}, // 59
    {"InGameDialog.fng", nullptr}, // 60
    {"Keyboard.fng", &CreateKeyboard}, // 61
    {"Keyboard_PS3.fng", &CreateMenuScreen}, // 62
    {"FeComingSoonM2.fng", &CreateMenuScreen}, // 63
    {"FePhotoMode.fng", &FePhotoModeMenuScreen::Create}, // 64
    {"FeComingSoonM3.fng", &CreateMenuScreen}, // 65
    {"FEAnyMovie.fng", &FEAnyMovieScreen::Create}, // 66
    {"FESubtitler.fng", &FESubtitler::Create}, // 67
    {"FE_ModeSelect.fng", &CreateModeSelect}, // 68
    {"FECarLot.fng", &CreateCarLot}, // 69
    {"FeChyron.fng", &FeChyron::Create}, // 70
    {"FE_CodeEntry.fng", &CreateCodeEntry}, // 71
    {"FeBlackScreen.fng", &CreateFeBlackScreen}, // 72
    {"FeBackdrop.fng", &CreateMenuScreen}, // 73
    {"FeStrapScreen_Rev.fng", &FEWiiStrapScreen::Create}, // 74
    {"LS_Splash.fng", &CreateSplash}, // 75
    {"WS_LS_Splash.fng", &CreateSplash}, // 76
    {"Splash.fng", &CreateSplash}, // 77
    {"DEMO_PSA.fng", &CreateMenuScreen}, // 78
    {"FePSA.fng", &CreateMenuScreen}, // 79
    {"Loading_Tips.fng", &LoadingTips::Create}, // 80
    {"loading_boot.fng", nullptr}, // 81
    {"loading_boot_2.fng", nullptr}, // 82
    {"loading_boot_3.fng", nullptr}, // 83
    {"loading_boot_4.fng", nullptr}, // 84
    {"LS_LangSelect.fng", &CreateLanguageSelect}, // 85
    {"Loading.fng", &LoadingScreen::Create}, // 86
    {"Autosave_Overlay.fng", nullptr}, // 87
    {"Loading_Controller_Rev.fng", &LoadingControllerScreen::Create}, // 88
    {"FEICEGradient.fng", &CreateMenuScreen}, // 89
    {"FePostRaceResults.fng", &CreatePostRaceResults}, // 90
    {"FePostRaceStats.fng", &CreatePostRaceStats}, // 91
    {"FePostRaceRewards.fng", &CreatePostRaceRewards}, // 92
    {"FePostRaceRewards_Split.fng", &CreatePostRaceRewardsSplit}, // 93
    {"SpectatorOverlay.fng", &FESpectatorOverlay::Create}, // 94
    {"TotaledOverlay.fng", &FETotaledOverlay::Create}, // 95
    {"FePostRacePlayerList.fng", &CreatePostRacePlayerList}, // 96
    {"FePracticeMenu.fng", &FEPostRacePractice::Create}, // 97
    {"FePostRaceMultiClass.fng", &CreatePostRaceMultiClass}, // 98
    {"FePostRaceMultiClass.fng", &CreateMenuScreen}, // 99
    {"FeSaveShadowDialog.fng", &CreateSaveShadowDialog}, // 100
    {"FeDamageDialog.fng", &CreateDamageDialog}, // 101
    {"FE_RaceDayEventSettings_New.fng", &CreateMenuScreen}, // 102
    {"FE_ShareRaceDayPreview.fng", &CreateMenuScreen}, // 103
    {"FE_RaceDayCreation.fng", &FERaceDayManageScreen::Create}, // 104
    {"FE_RaceDayDefineEvents_NEW.fng", &FERaceDayEventManageScreen::Create}, // 105
};

} // namespace

// Points at the first of kRows rows. The table has no end marker, so a caller must count with
// kRows. The rows last as long as the program and are not to be freed.
const ScreenFactoryRow* ScreenFactoryTable::GetRows() { return kScreenFactoryData; }

// Turns the untyped pointer handed out by the find hook back into a row number. A pointer to the
// table's third row gives 2; one outside the table, such as null for a package that was not found,
// gives -1. The upper bound is exclusive, since kScreenFactoryData + kRows is one past the last
// row.
int ScreenFactoryTable::RowOf(const void* createData) {
    const auto* row = static_cast<const ScreenFactoryRow*>(createData);
    return row >= kScreenFactoryData && row < kScreenFactoryData + kRows ? int(row - kScreenFactoryData) : -1;
}

// Finds a row even if its creator is null. HUD_SingleRace.fng, for example, is found here while
// ScreenFactory makes no screen for it, so a result from this function does not promise a screen.
// The names are hashed anew on every search, row by row, until one matches; null means that no row
// has the name.
const ScreenFactoryRow* FindScreenCreateData(u32 packageHash) {
    for (const ScreenFactoryRow& row : kScreenFactoryData)
        if (FEHashUpper(row.mPackageName) == packageHash) return &row;
    return nullptr;
}

// The package may be null: the screen is still made and initialised, but the root flow is not
// told. Null comes back for an unknown hash, for a row without a creator and for a creator that
// declines.
MenuScreen* ScreenFactory(u32 packageHash, FEPackage* package, int argument) {
    for (const ScreenFactoryRow& row : kScreenFactoryData) {
        // A row without a creator is passed over instead of ending the search, so a later row of
        // the same name could still supply one. If none does, the loop runs out and the result is
        // null.
        if (FEHashUpper(row.mPackageName) != packageHash || row.mCreate == nullptr) continue;
        // The name comes from the table, whose string literals live as long as the program, so the
        // screen can keep the pointer. The struct itself is gone when this function returns; a
        // creator has to copy what it needs, as MenuScreen's constructor does.
        ScreenConstructorData data{row.mPackageName, package, argument};
        MenuScreen* screen = row.mCreate(&data);
        // The creator declined, as the paint ones do in a mode they don't list. This must come
        // before InitInstance, and no further row is tried.
        if (screen == nullptr) return nullptr;
        // Called only once the whole object exists. InitInstance is virtual, and from the base
        // constructor it would run MenuScreen's version instead of the derived screen's.
        screen->InitInstance();
        FEStateManager* root = FEStateManager::GetRoot();
        // The flow hears of the screen after InitInstance, so it gets one that is ready for use.
        // Error packages and those of priority 100 or more are left out: 99 is reported, 100 is
        // not. The destructor of MenuScreen repeats this test for OnScreenDestructing, and the two
        // have to stay alike or the flow would see one call without the other.
        if (package && !package->mIsErrorPackage && package->mPriority < 100 && root) root->OnScreenConstructed(screen);
        // Ownership passes to the caller; no pointer to the screen is kept here.
        return screen;
    }
    return nullptr;
}

// Has to run before a screen is asked for through gFEScreenFactory. Calling it again does no harm,
// as it sets the same two hooks once more.
void InstallScreenFactory() {
    // The row leaves as a const void*, so the user of the hook needs no knowledge of
    // ScreenFactoryRow; RowOf is the way back.
    gFEScreenFactory.mFindScreenCreateData = [](u32 hash) -> const void* { return FindScreenCreateData(hash); };
    // The row pointer given as first argument is ignored and the row is looked up again by hash,
    // so it is the hash that decides which screen is made. The result goes out as the base type
    // FEPackageScreen.
    gFEScreenFactory.mScreenFactory = [](const void*, u32 hash, FEPackage* package, int argument) -> FEPackageScreen* {
        return ScreenFactory(hash, package, argument);
    };
}
