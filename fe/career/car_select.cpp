// The car choice flow and its screen: one step per race mode of the hub
// and the bonus step, the own/preset filter on the triggers, the garage car
// following the highlight, the drag warning, the second player's turn and
// the race-day editor's save.
#include "fe/career/car_select.h"

#include "data/dal_career.h"
#include "data/dal_career_commands.h"
#include "data/dal_hub.h"
#include "data/dal_manager.h"
#include "data/dal_race_day_commands.h"
#include "data/dal_vehicle_commands.h"
#include "fe/career/career_map_flow.h"
#include "fe/career/hub_internal.h"
#include "fe/engine/fe_engine.h"
#include "fe/garage/garage_main.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/fe_sound.h"
#include "fe/ui/flows/boot_flow.h"
#include "fe/ui/flows/fe_movie_screen.h"
#include "fe/ui/flows/press_start.h"
#include "fe/ui/widgets/dialog_screen.h"
#include "save/cardb/vehicle_stats.h"
#include "save/fe_career.h"
#include "fe/engine/localize.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"

#include <algorithm>
#include <cstdio>
#include <string>

// The flow finds its screen through the second pointer, which is null until the package is built
// and again after it is closed, so each use in the flow checks it first.
FEHubMapCarSelectStateManager* FEHubMapCarSelectStateManager::sInstance = nullptr;
FEHubMapCarSelect* FEHubMapCarSelect::sInstance = nullptr;

namespace {

using FE::Career::FECareer;
using HubFE::Find;
using HubFE::Hash;
using HubFE::Hashf;
using HubFE::Script;

// One past the four race modes. It picks the "no" entry of the trace names, and ShowCarStats hides
// the mode icon for it.
constexpr int kModeNone = 4;
constexpr const char* kTraceModeNames[5] = {"grip", "drift", "drag", "speed", "no"};
constexpr int kEventModeId = 3057;

// Drops the served flag. The value starts at 0, so an id that nobody writes reads like an option
// that is off, and callers cannot tell the two apart.
int CarSelectDalInt(int id, int a1 = -1) {
    int v = 0;
    gTheDALManager.GetInt(id, v, a1);
    return v;
}

const char* CarSelectPackage() {
    return FEHubMapCarSelect::sInstance ? FEHubMapCarSelect::sInstance->GetPackageName() : nullptr;
}

// The icon object of a race mode by the mode's icon texture; -1 when none matches.
int ModeOfIcon(u32 icon) {
    for (int m = 0; m < 4; ++m)
        if (icon == Hash(FEHubMapCarSelect::kModeIcons[m])) return m;
    return -1;
}

// A step's icon group: its SHOW script, and shown (the package keeps the groups hidden until then).
void ShowStepIcon(const char* package, int n) {
    FEObject* group = Find(package, Hashf("EVENT_ICON_GROUP_%d", n));
    Script(group, "SHOW");
    HubFE::Visible(group, true);
}

} // namespace

// ---- The cars of one race mode -------------------------------------------------------------

CustomizableCarsForRaceMode::CustomizableCarsForRaceMode(u32 hubKey, int raceMode, bool allowPreset)
    : mRaceMode(raceMode), mHubKey(hubKey), mAllowPreset(allowPreset) {
    // When the hook is set it fills the whole object, the mSpecialEvents flag included, and the
    // command below is not run. A hook should add cars through Add so that cars and flags stay in
    // step.
    if (gFECarSelectCalls.mCarsForHub) {
        gFECarSelectCalls.mCarsForHub(hubKey, raceMode, allowPreset, *this);
        return;
    }
    DALVehicleCommands::GetCarsForHub cars(hubKey, RaceModes::VehicleRaceModeFromInt(raceMode), allowPreset);
    cars.Execute();
    for (size_t i = 0; i < cars.mCars.size(); ++i) {
        // The origins may run shorter than the cars. A car without an entry is given origin 0
        // instead of reading past the end.
        const u8 origin = i < cars.mOrigins.size() ? cars.mOrigins[i] : 0;
        Add(cars.mCars[i], origin == DALVehicleCommands::GetCarsForHub::kOriginGarage ? kOwnCar : kPresetCar);
    }
    mSpecialEvents = cars.mHasWheelieEvents;
}

// mCars and mFlags run in parallel and are read with one index, so a car has to enter both
// together. mFilters gathers the kinds seen so far.
void CustomizableCarsForRaceMode::Add(const DALVehicleCommands::CarInfo& car, u8 flags) {
    mCars.push_back(car);
    mFlags.push_back(flags);
    mFilters = u8(mFilters | flags);
}

// ---- The flow ------------------------------------------------------------------------------

FEStateManager* FEHubMapCarSelectStateManager::Create(FEStateManager* parent, int mode, u32 hubKey, bool confirmExit) {
    return new FEHubMapCarSelectStateManager(parent, mode, hubKey, confirmExit);
}

FEHubMapCarSelectStateManager::FEHubMapCarSelectStateManager(FEStateManager* parent, int mode, u32 hubKey,
                                                             bool confirmExit)
    : FEStateManager(parent, mode), mHubKey(hubKey), mRaceModes(hubKey), mConfirmExit(confirmExit),
      mHubType(mode == 0 ? 0 : 1) {
    // Written for the other modes too, as 0, so a value left by an earlier split-screen visit does
    // not stay on.
    gTheDALManager.SetInt(DALHub::kIsSplitScreenHub, mode == 3 ? 1 : 0);
    if (mode == 3) FEManager::SetPlayersJoystickPort(0, FEManager::GetLastUsedFeJoyport());
    sInstance = this;
    if (FECareer* career = FECareer::sInstance) {
        // Both players start without cars for this hub type, including the backup type. Cars
        // stored under the other hub type are not touched.
        for (int player = 0; player < 2; ++player) {
            for (int slot = 0; slot < FECareer::kHubSlots; ++slot)
                career->SetCarHandle(kNone, player, FECareer::eHubType(mHubType), slot);
            career->SetBackupCarType(FECareer::kNoBackupCar, player, FECareer::eHubType(mHubType));
        }
    }
}

FEHubMapCarSelectStateManager::~FEHubMapCarSelectStateManager() {
    // Clears the pointer only if it still names this object, so a manager made before this one is
    // destroyed keeps its place.
    if (sInstance == this) sInstance = nullptr;
}

void FEHubMapCarSelectStateManager::PlayCam(const char* take) const {
    if (sTrace) OSReport("fe: camera take %s\n", take);
    // This flow's own camera call comes first, then the one of the career map. With neither set,
    // only the trace line is written.
    if (gFECarSelectCalls.mPlayICECam) gFECarSelectCalls.mPlayICECam(take);
    else if (gFECareerMapFlowCalls.mPlayICECam) gFECareerMapFlowCalls.mPlayICECam(take);
}

void FEHubMapCarSelectStateManager::StoreCar(u32 handle, int slot) const {
    // The car goes to whichever player is choosing now, so mPlayer must already be right when this
    // is called. Slot 4 holds the bonus car, the other slots the cars of the race modes.
    if (FECareer* career = FECareer::sInstance) career->SetCarHandle(handle, mPlayer, FECareer::eHubType(mHubType), slot);
}

void FEHubMapCarSelectStateManager::SetBackupCarType(int type) const {
    if (FECareer* career = FECareer::sInstance) career->SetBackupCarType(u8(type), mPlayer, FECareer::eHubType(mHubType));
}

void FEHubMapCarSelectStateManager::Start() {
    int canShow = 0;
    // Start runs again when the movie ends. The write below therefore has to turn this answer to
    // 0, or the movie would play over and over.
    if (gTheDALManager.GetInt(DALCareer::kRaceWeekend, canShow) && canShow) {
        gTheDALManager.SetInt(DALCareer::kRaceWeekend, 1);
        PushChildManager(new FEMoviesStateManager(this, kTutorialMovie, false), kStateTutorialMovie);
        return;
    }
    InitDataForScreen();
    // A challenge hub that is not custom brings its own cars, already stored by InitDataForScreen.
    // The flow leaves with code 1 without showing a screen, and HandleFlowDone then passes the
    // cars on as if they had been picked.
    if (mChallenge && !mCustom) {
        Exit(1, false);
        return;
    }
    if (FeGarageMain::spInstance) FeGarageMain::spInstance->HideBlackPoly();
    PlayCam(mEntryPoint == 0 ? "FEICECAM_CAM7" : "FEICECAM_CAM10");
    Push(kPackage, kStateBuilding);
}

void FEHubMapCarSelectStateManager::InitDataForScreen() {
    mStep = 0;
    mShownCar = kNone;
    mDone[0] = mDone[1] = 0;
    mChallenge = CarSelectDalInt(DALHub::kIsChallengeHub) == 1 || CarSelectDalInt(DALHub::kIsCustomChallengeHub) == 1;
    mCustom = CarSelectDalInt(DALHub::kIsCustomHub) == 1;
    // The lists are built once and kept for the whole flow, since they also hold each player's
    // selections. When the second player arrives or the first one returns, only the step and the
    // done bits above start afresh.
    if (mCount == 0) {
        mRaceModes.mTypes.clear();
        mRaceModes.Execute();
        // At most four modes get a step, the same limit as in the screen's Init, so step numbers
        // and icons agree.
        mCount = u8(std::min<size_t>(mRaceModes.mTypes.size(), 4));
        const bool customChallenge = mCustom && mChallenge && mEntryPoint != 4;
        const bool presetAllowed = customChallenge && mEntryPoint != 5;
        mLists.clear();
        for (int i = 0; i < mCount; ++i) {
            const int mode = mRaceModes.mTypes[size_t(i)].mMode;
            CustomizableCarsForRaceMode list(mHubKey, mode, presetAllowed);
            // The hub's preset car joins the list of its own mode only. This comes before the size
            // check below because it counts there: one garage car plus the preset makes two.
            if (presetAllowed && mode == mRaceModes.mPresetRaceMode) {
                DALVehicleCommands::GetPresetCarInfo preset(mRaceModes.mPresetKey, RaceModes::VehicleRaceModeFromInt(mode));
                preset.Execute();
                list.Add(preset.mInfo, CustomizableCarsForRaceMode::kPresetCar);
            }
            // A bonus car is possible only where a mode has a car to spare: one is raced and at
            // least one other is left. A single such mode is enough to add the step, but entry
            // points 3 and 5 go without it.
            if (list.mCars.size() >= 2 && mEntryPoint != 3 && mEntryPoint != 5) mBonusStep = true;
            mLists.push_back(std::move(list));
        }
    }
    if (mChallenge) {
        SetupCarSelectForChallengeHub();
        // Puts the flow past the last mode, where a player who had picked every car would stand.
        if (!mCustom) mStep = mCount;
    }
}

void FEHubMapCarSelectStateManager::SetupCarSelectForChallengeHub() {
    int bit = 0;
    for (CustomizableCarsForRaceMode& list : mLists) {
        // A mode without cars gets no selection and stores nothing. For the others the first car
        // of the list is taken, and its slot comes from the car's own mode.
        if (list.mCars.empty()) continue;
        const DALVehicleCommands::CarInfo& car = list.mCars.front();
        list.mSelection[mPlayer] = car.mHandle;
        StoreCar(car.mHandle, GetHubCarTypeFromVehicleType(int(car.mMode)));
        mDone[mPlayer] = u16(mDone[mPlayer] | 1u << bit++);
    }
    // The preset car takes slot 4 and is remembered as the bonus car, with its mode as the backup
    // type. Otherwise both are written empty, so nothing from an earlier choice stays there.
    if (mEntryPoint != 4 && mEntryPoint != 5 && mRaceModes.mPresetCarHandle != kNone) {
        StoreCar(mRaceModes.mPresetCarHandle, 4);
        SetBackupCarType(mRaceModes.mPresetRaceMode);
        mBonusCar[mPlayer] = mRaceModes.mPresetCarHandle;
        mDone[mPlayer] = u16(mDone[mPlayer] | 1u << bit);
    } else {
        StoreCar(kNone, 4);
        SetBackupCarType(FECareer::kNoBackupCar);
    }
}

void FEHubMapCarSelectStateManager::HandleScreenConstructed(MenuScreen*) {
    FEHubMapCarSelect* screen = FEHubMapCarSelect::sInstance;
    if (mCurrentState != kStateBuilding || screen == nullptr) return;
    const char* package = screen->GetPackageName();
    cFEng::Get().QueuePackageMessage(Hash(CarSelectDalInt(MenuScreen::kWidescreenOption) ? "SET_WIDESCREEN" : "SET_STANDARD"),
                                     package, nullptr);
    int hubName = 0;
    gTheDALManager.GetInt(DALHub::kHubNameHash, hubName, int(mHubKey));
    // Init comes before the list is filled: it sets up the step modes and the highlighted step
    // that ShowDropDown reads.
    screen->Init(mRaceModes.mTypes, u32(hubName), mBonusStep);
    screen->HideBluePrintSummaryButton();
    if (mEntryPoint == 3) {
        Script(package, kPlayerMarker, "SHOW");
        HubFE::Label(package, kPlayerText, mPlayer == 0 ? kPlayerOneText : kPlayerTwoText);
    }
    SetCarsFromRaceType(false, false);
    ShowCar(GetCarToShow());
    // The step states follow one another, so the state is always kStateStep1 plus the step.
    // StepBack and HandlePadAccept move the two together to keep it so.
    ChangeState(kStateStep1 + mStep);
}

u8 FEHubMapCarSelectStateManager::GetCarsFiltersForCurrentRaceType() const {
    // Collects the kinds of the cars that can still be picked, not of all cars in the list. If a
    // mode has two own cars and one preset car and the preset is already the bonus car, only the
    // own kind is left and the filter toggle disappears.
    u8 filters = 0;
    if (mStep < mCount) {
        const CustomizableCarsForRaceMode& list = mLists[mStep];
        for (size_t i = 0; i < list.mCars.size(); ++i)
            if (list.mCars[i].mHandle != mBonusCar[mPlayer]) filters = u8(filters | list.mFlags[i]);
        return filters;
    }
    for (const CustomizableCarsForRaceMode& list : mLists) {
        // A mode with one car has nothing to give to the bonus step, because that car is needed
        // for its own race.
        if (list.mCars.size() < 2) continue;
        for (size_t i = 0; i < list.mCars.size(); ++i)
            if (list.mCars[i].mHandle != list.mSelection[mPlayer]) filters = u8(filters | list.mFlags[i]);
    }
    return filters;
}

void FEHubMapCarSelectStateManager::ShowFilterLabel() const {
    HubFE::Label(CarSelectPackage(), kFilterLabel, mFilter == kFilterOwn ? kFilterOwnText : kFilterPresetText);
}

void FEHubMapCarSelectStateManager::SetCarsFromRaceType(bool refresh, bool keepFilter) {
    const char* package = CarSelectPackage();
    // keepFilter is for CycleCarsToSelect, which has just changed the filter itself. Working it
    // out again here would undo the player's press.
    if (!keepFilter) {
        mFilters = GetCarsFiltersForCurrentRaceType();
        if (mFilters == (kFilterOwn | kFilterPreset)) {
            Script(package, kFilterToggle, "SHOW");
            if (mEntryPoint == 0) {
                mFilter = kFilterOwn;
            } else if (mStep < mCount && mLists[mStep].mSelection[mPlayer] != kNone) {
                const CustomizableCarsForRaceMode& list = mLists[mStep];
                mFilter = kFilterPreset;
                for (size_t i = 0; i < list.mCars.size(); ++i)
                    if (list.mCars[i].mHandle == list.mSelection[mPlayer])
                        mFilter = (list.mFlags[i] & CustomizableCarsForRaceMode::kOwnCar) ? kFilterOwn : kFilterPreset;
            } else {
                mFilter = kFilterPreset;
            }
            ShowFilterLabel();
        } else {
            // One filter (or none, for a mode without cars) shows everything there is.
            if (mFilters != 0) mFilter = mFilters;
            Script(package, kFilterToggle, "HIDE");
        }
    }
    std::vector<CarSelectDatum*> datums;
    u32 title = kBonusTitle;
    if (mStep < mCount) {
        const CustomizableCarsForRaceMode& list = mLists[mStep];
        title = list.mRaceMode >= 0 && list.mRaceMode < 4 ? kModeTitles[list.mRaceMode] : kBonusTitle;
        const u32 selected = list.mSelection[mPlayer];
        // Two passes put the car picked earlier first: pass 0 takes only that car, pass 1 all the
        // others in their order. With cars A, B, C and B picked, the list is B, A, C. ShowDropDown
        // highlights the first entry, so the earlier choice is shown again.
        for (int pass = 0; pass < 2; ++pass)
            for (size_t i = 0; i < list.mCars.size(); ++i) {
                const DALVehicleCommands::CarInfo& car = list.mCars[i];
                // The bonus car is left out of the mode steps, just as the bonus step below leaves
                // out each mode's selected car, so one car is not offered for both uses.
                if (car.mHandle == mBonusCar[mPlayer] || (list.mFlags[i] & mFilter) == 0) continue;
                if ((pass == 0) != (car.mHandle == selected)) continue;
                datums.push_back(new CarSelectDatum(car.mShortNameHash, car.mHandle, u8(list.mRaceMode)));
            }
    } else {
        for (const CustomizableCarsForRaceMode& list : mLists) {
            if (list.mCars.size() < 2) continue;
            for (size_t i = 0; i < list.mCars.size(); ++i) {
                const DALVehicleCommands::CarInfo& car = list.mCars[i];
                if (car.mHandle == list.mSelection[mPlayer] || (list.mFlags[i] & mFilter) == 0) continue;
                // The entry carries the mode of the list it came from. Accepting it in the bonus
                // step stores that mode as the backup car type.
                datums.push_back(new CarSelectDatum(car.mShortNameHash, car.mHandle, u8(list.mRaceMode)));
            }
        }
    }
    FEHubMapCarSelect* screen = FEHubMapCarSelect::sInstance;
    if (screen == nullptr) {
        // Nobody takes the entries over without a screen, so they are freed here.
        for (CarSelectDatum* d : datums) delete d;
        return;
    }
    // Has to come before ShowDropDown, which hands the entries to the screen and empties the
    // vector.
    if (sTrace) TraceCarList(datums);
    screen->ShowDropDown(mStep, title, datums, mStep == mCount, refresh);
    if (CarSelectDatum* current = screen->CurrentDatum()) ShowCar(current->mHandle);
}

void FEHubMapCarSelectStateManager::TraceCarList(const std::vector<CarSelectDatum*>& datums) const {
    std::string cars;
    for (const CarSelectDatum* d : datums) {
        // Room for a space, eight hex digits and the ending zero, ten bytes at most.
        char car[16];
        std::snprintf(car, sizeof car, "%s%08x", cars.empty() ? "" : " ", unsigned(d->mHandle));
        cars += car;
    }
    const int mode = mStep < mCount ? mLists[mStep].mRaceMode : kModeNone;
    OSReport("fe: car choice: player %d, %s step, filter %d of %d: %s\n", mPlayer,
             mStep >= mCount ? "bonus" : kTraceModeNames[mode >= 0 && mode < 4 ? mode : kModeNone], mFilter, mFilters,
             cars.empty() ? "no car" : cars.c_str());
}

void FEHubMapCarSelectStateManager::CycleCarsToSelect(bool right) {
    if (mFilters != (kFilterOwn | kFilterPreset)) {
        Script(CarSelectPackage(), kFilterToggle, "HIDE");
        return;
    }
    // With two filters, both triggers do the same switch; the direction only decides the sound.
    mFilter = mFilter == kFilterOwn ? kFilterPreset : kFilterOwn;
    SetCarsFromRaceType(true, true);
    Script(CarSelectPackage(), kFilterToggle, "SHOW");
    ShowFilterLabel();
    FESound::Play(right ? kSoundNextFilter : kSoundPrevFilter);
}

u32 FEHubMapCarSelectStateManager::GetCarToShow() const {
    FEHubMapCarSelect* screen = FEHubMapCarSelect::sInstance;
    CarSelectDatum* current = screen ? screen->CurrentDatum() : nullptr;
    return current ? current->mHandle : kNone;
}

void FEHubMapCarSelectStateManager::ShowCar(u32 handle) {
    // The placeholder of an empty step has this handle, so the garage keeps the car it was
    // showing.
    if (handle == kNone) return;
    DALVehicleCommands::GetBlueprintInfo blueprints(handle);
    blueprints.Execute();
    const int blueprint = blueprints.ActiveNumber();
    // The garage loads a car only when the handle changes. The statistics below are refreshed on
    // every call, since the same car can come up again under another race mode.
    if (handle != mShownCar) {
        if (FeGarageMain* garage = FeGarageMain::spInstance) {
            if (garage->GetCarState() == 0) garage->CancelCarLoad();
            garage->SetRideInfo(handle, BLUEPRINT_NUMBER(blueprint));
        }
        mShownCar = handle;
        if (sTrace) OSReport("fe: car choice: the garage shows car %08x\n", unsigned(handle));
    }
    if (!mRenderingOn) {
        mRenderingOn = true;
        if (FeGarageMain* garage = FeGarageMain::spInstance)
            if (!garage->IsCarRendering()) garage->EnableCarRendering();
    }
    FEHubMapCarSelect* screen = FEHubMapCarSelect::sInstance;
    CarSelectDatum* current = screen ? screen->CurrentDatum() : nullptr;
    const int type = current ? current->mType : kModeNone;
    int tier = 0, levels[3] = {};
    float bars[3] = {};
    CarSelectCarStats(handle, blueprint, type, tier, levels, bars);
    // Blueprint 3 means that none is active, and the screen then hides the blueprint button and
    // its text.
    if (screen) screen->ShowCarStats(tier, type, blueprint != 3, levels, bars);
}

bool FEHubMapCarSelectStateManager::GetBluePrintInfoForCar(DALVehicleCommands::CarInfo& info, int& index) const {
    FEHubMapCarSelect* screen = FEHubMapCarSelect::sInstance;
    CarSelectDatum* current = screen ? screen->CurrentDatum() : nullptr;
    if (current == nullptr || current->mHandle == kNone) return false;
    DALVehicleCommands::GetBlueprintInfo blueprints(current->mHandle);
    blueprints.Execute();
    index = blueprints.ActiveNumber();
    if (index == 3) return false;
    // The entry holds only a handle, so the full car record is looked up in the lists and the
    // first match is used. On failure info stays as the caller made it, while index may already
    // have been written.
    for (const CustomizableCarsForRaceMode& list : mLists)
        for (const DALVehicleCommands::CarInfo& car : list.mCars)
            if (car.mHandle == current->mHandle) {
                info = car;
                return true;
            }
    return false;
}

void FEHubMapCarSelectStateManager::SetupBlueprintDisplay() {
    DALVehicleCommands::CarInfo info;
    int index = 3;
    // Both conditions match the checks in HandlePadButton, so the button is shown only when
    // pressing it opens something.
    Script(CarSelectPackage(), FEHubMapCarSelect::kBlueprintButton,
           GetBluePrintInfoForCar(info, index) && gFECarSelectCalls.mCreateBlueprintSummary ? "SHOW" : "HIDE");
}

bool FEHubMapCarSelectStateManager::IsAllCarsSelected() const {
    // Looks at the bits of the race modes alone. With three modes, bits 0 to 2 must be set, while
    // bit 3, the bonus step, may be missing because a bonus car is optional.
    for (int s = 0; s < mCount; ++s)
        if ((mDone[mPlayer] & 1u << s) == 0) return false;
    return true;
}

bool FEHubMapCarSelectStateManager::AllowedToSelectBonusCar() {
    // Reads the selections rather than the done bits: accepting the placeholder of an empty mode
    // sets its bit but leaves kNone as the selection.
    for (const CustomizableCarsForRaceMode& list : mLists)
        if (list.mSelection[mPlayer] == kNone) return false;
    if (FEHubMapCarSelect::sInstance) FEHubMapCarSelect::sInstance->mBonusAllowed = true;
    return true;
}

void FEHubMapCarSelectStateManager::HandleLastCarSelected() {
    if (!IsAllCarsSelected()) return;
    // The warning comes before all ways out and returns. Once the player goes on,
    // HandleButtonPressed sets mWarned and calls this method again, which then passes this block.
    if (!mWarned) {
        for (const CustomizableCarsForRaceMode& list : mLists) {
            if (list.mRaceMode != 2 || !list.mSpecialEvents) continue;
            // The warning is shown for either result; the drive train of the chosen or bonus car
            // in the drag list only selects the text.
            bool rearDrive = false;
            for (const DALVehicleCommands::CarInfo& car : list.mCars)
                if ((car.mHandle == list.mSelection[mPlayer] || car.mHandle == mBonusCar[mPlayer]) && car.mDriveTrain == 1)
                    rearDrive = true;
            ShowDialog(rearDrive ? kStateDragWarningRwd : kStateDragWarning);
            return;
        }
    }
    // In split screen the first player's last car does not end the flow. The press-start flow runs
    // next, and HandleChildFlowDone starts the choice again for player 1.
    if (mEntryPoint == 3 && mPlayer == 0) {
        mUnplugAllowed = false;
        SwitchChildManager(new FEPressStartStateManager(this), kStatePressStart, mScreenCount);
        return;
    }
    if (mEntryPoint == 3) {
        if (FECareer* career = FECareer::sInstance) {
            // Stored only after the second player is done, when both ports are known.
            career->SetSSPlayerPort(0, s8(FEManager::GetPlayersJoystickPort(0)));
            career->SetSSPlayerPort(1, s8(FEManager::GetPlayersJoystickPort(1)));
        }
        Exit(1, true);
        return;
    }
    if (mEntryPoint == 4 || mEntryPoint == 5) {
        ShowDialog(kStateSaveDialog);
        return;
    }
    Exit(1, true);
}

void FEHubMapCarSelectStateManager::HandlePadAccept() {
    FEHubMapCarSelect* screen = FEHubMapCarSelect::sInstance;
    if (!OnStep() || screen == nullptr) return;
    CarSelectDatum* current = screen->CurrentDatum();
    if (current == nullptr) return;
    FESound::Play(kSoundAccept);
    mDone[mPlayer] = u16(mDone[mPlayer] | 1u << mStep);
    Script(screen->GetPackageName(), kAcceptPrompt, "HIDE");
    // Done before the step moves on, because the name goes into the text field of the step that is
    // still highlighted.
    screen->SetSelectedCarName();
    const u32 handle = current->mHandle;
    const int type = current->mType;
    if (sTrace) {
        const char* name = Localize::GetLocalizedString(current->mName);
        OSReport("fe: car choice: player %d, %s step takes car %08x \"%s\"\n", mPlayer,
                 mStep >= mCount ? "bonus" : kTraceModeNames[type < 4 ? type : kModeNone], unsigned(handle),
                 name ? name : "");
    }
    // The bonus step is the last one, so mStep is not moved on. The car goes to slot 4, and the
    // race mode it was listed under is stored with it.
    if (mStep >= mCount) {
        mBonusCar[mPlayer] = handle;
        StoreCar(handle, 4);
        SetBackupCarType(type);
        HandleLastCarSelected();
        return;
    }
    CustomizableCarsForRaceMode& list = mLists[mStep];
    list.mSelection[mPlayer] = handle;
    // The placeholder of a mode without cars records no car.
    if (handle != kNone) StoreCar(handle, GetHubCarTypeFromVehicleType(type));
    // Held on the last mode's step while some mode still has no car.
    if (mStep + 1 == mCount && !AllowedToSelectBonusCar()) return;
    ++mStep;
    // Without a bonus step mStep now stands one past the last mode while the state still names
    // that mode's step. The dialogs' first button takes the step back by one for this reason.
    if (!mBonusStep && mStep == mCount) {
        HandleLastCarSelected();
        return;
    }
    ChangeState(mCurrentState + 1);
    // The filter is chosen afresh for the new step, since its list can hold other kinds of cars.
    SetCarsFromRaceType(true, false);
    ShowCar(GetCarToShow());
    SetupBlueprintDisplay();
}

void FEHubMapCarSelectStateManager::StepBack() {
    Script(CarSelectPackage(), kAcceptPrompt, "HIDE");
    // The state and the step go back together. The selection and the stored car are kept, so the
    // earlier pick heads the list when its step opens again.
    ChangeState(mCurrentState - 1);
    --mStep;
    SetCarsFromRaceType(true, false);
    ShowCar(GetCarToShow());
    SetupBlueprintDisplay();
}

void FEHubMapCarSelectStateManager::HandlePadBack() {
    if (!OnStep()) return;
    FESound::Play(kSoundBack);
    if (mCurrentState > kStateStep1) {
        StepBack();
        return;
    }
    // From the second player's first step, back returns to the first player. Port 1 is released,
    // and mWarned is cleared so the drag warning can come up again for the new choice.
    if (mEntryPoint == 3 && mPlayer == 1) {
        FEManager::SetPlayersJoystickPort(1, -1);
        mPlayer = 0;
        mWarned = false;
        // The first player chooses again over the same lists.
        mStep = 0;
        mDone[0] = 0;
        SwitchBack(kPackage, kStateBuilding, 1);
        return;
    }
    // The first player leaves split screen altogether, so the pad ports and the split-screen flag
    // set on entry are changed back before the exit.
    if (mEntryPoint == 3) {
        FEManager::SetPlayersJoystickPort(1, -1);
        FEManager::SetPlayersJoystickPort(0, 4);
        gTheDALManager.SetInt(DALHub::kIsSplitScreenHub, 0);
        Exit(0, true);
        return;
    }
    if (mConfirmExit) ShowDialog(kStateLeaveDialog);
    else Exit(0, true);
}

void FEHubMapCarSelectStateManager::HandleShowDialog() {
    const char* text = nullptr;
    switch (mCurrentState) {
    // The only dialog with OK and Cancel, so it returns at once; the others set a text and share
    // the yes/no call below. A state that is no dialog opens nothing.
    case kStateLeaveDialog: FEDialogScreen::ShowOkCancel(Localize::GetLocalizedString(kTextLeave)); return;
    case kStateSaveDialog: text = Localize::GetLocalizedString(kTextSaveDay); break;
    case kStateDragWarningRwd: text = Localize::GetLocalizedString(kTextDragWarningRwd); break;
    case kStateDragWarning: text = Localize::GetLocalizedString(kTextDragWarning); break;
    default: return;
    }
    FEDialogScreen::ShowYesNo(text);
}

void FEHubMapCarSelectStateManager::HandleButtonPressed(u32 hash) {
    // In each of these dialogs the first button keeps the player in the car choice and the other
    // one goes on.
    const bool first = hash == FEDialogScreen::GetButtonHash(0);
    const int previous = mPreviousState;
    switch (mCurrentState) {
    case kStateLeaveDialog:
        if (first) PopBack(previous);
        else Exit(0, true);
        return;
    case kStateSaveDialog:
        if (first) {
            // Undoes the step that HandlePadAccept added past the last mode. With a bonus step
            // mStep did not move past its state, so nothing is taken back.
            if (!mBonusStep) --mStep;
            PopBack(previous);
            return;
        }
        {
            // The cars are put into the race day before it is saved, so the save contains them.
            // The memory card flow starts after both commands.
            DALRaceDayCommands::AddCarsToCustomChallengeRaceDay cars{u8(mRaceDaySlot)};
            gTheDALManager.HandleCommand(&cars, -1);
            DALRaceDayCommands::SaveActiveRaceDay save{u8(mRaceDaySlot)};
            gTheDALManager.HandleCommand(&save, -1);
        }
        PushChildManager(FECreateMemcardFlow(this, 16), kStateMemcard);
        return;
    case kStateDragWarningRwd:
    case kStateDragWarning:
        if (first) {
            if (!mBonusStep) --mStep;
            PopBack(previous);
            SetCarsFromRaceType(true, false);
            return;
        }
        mWarned = true;
        // The dialog is closed first, so whatever HandleLastCarSelected opens next is raised from
        // the step.
        PopBack(previous);
        HandleLastCarSelected();
        return;
    default: return;
    }
}

void FEHubMapCarSelectStateManager::HandlePadButton(int button) {
    if (button != 5 || !OnStep()) return;
    DALVehicleCommands::CarInfo info;
    int index = 3;
    if (!GetBluePrintInfoForCar(info, index) || gFECarSelectCalls.mCreateBlueprintSummary == nullptr) return;
    FESound::Play(kSoundBlueprint);
    PushChildManager(gFECarSelectCalls.mCreateBlueprintSummary(this, info, index), kStateBlueprintSummary);
}

void FEHubMapCarSelectStateManager::HandleLTrigger() {
    if (OnStep()) CycleCarsToSelect(false);
}

void FEHubMapCarSelectStateManager::HandleRTrigger() {
    if (OnStep()) CycleCarsToSelect(true);
}

void FEHubMapCarSelectStateManager::HandleOptionHighlighted(u32) {
    if (OnStep()) ShowCar(GetCarToShow());
}

void FEHubMapCarSelectStateManager::HandleChildFlowStart() {
    // HandleLastCarSelected turned this off before switching to the press-start flow; it is
    // allowed again once that flow has started.
    if (mCurrentState == kStatePressStart) mUnplugAllowed = true;
}

void FEHubMapCarSelectStateManager::HandleChildFlowDone(int code) {
    switch (mCurrentState) {
    case kStateBlueprintSummary: ChangeState(mPreviousState); return;
    case kStatePressStart:
        mWarned = false;
        // Code 1 brings in the next player. With any other code the same player chooses again,
        // from the first step, over lists that are already built.
        if (code == 1) mPlayer = u8(mPlayer + 1);
        InitDataForScreen();
        Push(kPackage, kStateBuilding);
        return;
    case kStateTutorialMovie: Start(); return;
    // Code 2 makes HandleFlowDone do nothing: no camera move back and no career car is set.
    case kStateMemcard: Exit(code == 1 ? 2 : 0, true); return;
    default: return;
    }
}

void FEHubMapCarSelectStateManager::HandleFlowDone() {
    if (mExitCode == 0) {
        // With no garage and no camera call there is nothing to move. Without this check PlayCam
        // would still write its trace line.
        if (FeGarageMain::spInstance == nullptr && gFECarSelectCalls.mPlayICECam == nullptr &&
            gFECareerMapFlowCalls.mPlayICECam == nullptr)
            return;
        PlayCam(mEntryPoint == 0 ? "FEICECAM_CAM7BCK" : mEntryPoint == 6 ? "FEICECAM_CAM8BCK" : "FEICECAM_CAM10BK");
        return;
    }
    if (mExitCode != 1) return;
    // An unanswered player count reads as 0 and is raised to 1, so the first player's car is
    // always set. The cars are set before the command that leaves the hub.
    const int players = std::clamp(CarSelectDalInt(DALHub::kNumPlayers), 1, 2);
    for (int player = 0; player < players; ++player) SelectCareerCar(mHubType, player);
    DALCareerCommands::ExitForwardFromCarSelect exit;
    gTheDALManager.HandleCommand(&exit, -1);
}

void FEHubMapCarSelectStateManager::HandleOnlineDisconnect() {
    if (mConfirmExit) Exit(true);
}

void FEHubMapCarSelectStateManager::HandleOnlineGameDisconnect() {
    if (mConfirmExit) Exit(true);
}

int FEHubMapCarSelectStateManager::SlotOfEventMode(int eventMode) {
    // Event modes count from 1 and slots from 0: mode 3 gives slot 2. Anything outside 1-4,
    // including the 0 of an unanswered event, falls back to slot 0.
    return eventMode >= 1 && eventMode <= 4 ? eventMode - 1 : 0;
}

void FEHubMapCarSelectStateManager::SelectCareerCar(int hubType, int player) {
    FECareer* career = FECareer::sInstance;
    if (career == nullptr) return;
    int event = 0, mode = 0;
    // The mode is asked for only when there is an event to ask about; otherwise mode stays 0 and
    // the car of slot 0 is used.
    if (gTheDALManager.GetInt(DALHub::kEventHash, event, 0)) gTheDALManager.GetInt(kEventModeId, mode, event);
    const u32 car = career->GetCarHandle(player, FECareer::eHubType(hubType), SlotOfEventMode(mode));
    gTheDALManager.SetInt(DALCareer::kCar, int(car), player);
}

// ---- The screen ----------------------------------------------------------------------------

void FECarSelectArraySlot::Update(ArrayDatum* datum, bool selected, FEObject* cursor) {
    ArraySlot::Update(datum, selected, cursor);
    if (mText == nullptr) return;
    if (datum == nullptr) {
        FE::Object::SetVisibility(mText, false);
        return;
    }
    FE::Object::SetVisibility(mText, true);
    // The cast holds because ShowDropDown gives this screen nothing but CarSelectDatum entries.
    FE::String::SetLanguageHash(mText, static_cast<CarSelectDatum*>(datum)->mName);
}

FEHubMapCarSelect::FEHubMapCarSelect(ScreenConstructorData* data) : ArrayScrollerMenu(data, 1, 1, false, false) {
    sInstance = this;
    EnableSingleScrolling();
    const char* package = GetPackageName();
    // A grid of one by one with a single slot: the list shows one car at a time, and left and
    // right change which one.
    AddSlot(new FECarSelectArraySlot(Find(package, kSlotImage), Find(package, kSlotText)));
    MControlWayscore(false, 0, 6, 0).Enqueue(Verude::kPortFrontendScreen, 0);
}

FEHubMapCarSelect::~FEHubMapCarSelect() {
    if (sInstance == this) sInstance = nullptr;
}

void FEHubMapCarSelect::Init(const std::vector<DALHubCommands::FEHubRaceModeType>& modes, u32, bool bonusStep) {
    const char* package = GetPackageName();
    mStepHighlight = 1;
    mBonusStep = bonusStep;
    mStepModes.clear();
    // The texts the choice fills in later start blank.
    for (int i = 1; i <= 5; ++i) HubFE::Text(package, Hashf("CAR_TYPE_DATA_%d", i), "");
    for (int i = 1; i <= 3; ++i) {
        HubFE::Text(package, Hashf("STATS_LEVEL_%d", i), "");
        HubFE::Text(package, Hashf("STATS_HEADER_%d", i), "");
    }
    for (u32 text : {FEHubMapCarSelectStateManager::kFilterLabel, FEHubMapCarSelectStateManager::kPlayerText, kBlueprintText})
        HubFE::Text(package, text, "");
    for (u32 dropDown : kDropDown) HubFE::Visible(package, dropDown, false);
    int n = 0;
    for (const DALHubCommands::FEHubRaceModeType& type : modes) {
        if (n == 4) break;
        ++n;
        ShowStepIcon(package, n);
        // The mask keeps the value inside the four-entry tables, so a mode of 5 would be treated
        // as 1.
        mStepModes.push_back(type.mMode & 3);
        const u32 icon = Hash(kModeIcons[type.mMode & 3]);
        FE::Image::SetTextureHash(Find(package, Hashf("EVENT_ICON_%d", n)), icon);
        const int mode = ModeOfIcon(icon);
        if (mode < 0) continue;
        HubFE::Visible(package, kDropDown[mode], true);
        // Each mode has its own drop-down object, moved to the place of its step. If drag is the
        // hub's first mode, kDropDown[2] goes to POS_1.
        FE::Object::SetScript(Find(package, kDropDown[mode]), Hashf("POS_%d", n), true);
    }
    HubFE::Visible(package, kBonusObject, bonusStep);
    if (bonusStep) {
        // The bonus step takes the place after the last mode, so in a hub with three modes it is
        // number 4.
        ++n;
        ShowStepIcon(package, n);
        FE::Image::SetTextureHash(Find(package, Hashf("EVENT_ICON_%d", n)), kBonusIcon);
        FE::Object::SetScript(Find(package, kBonusObject), Hashf("POS_%d", n), true);
    }
    mSteps = u8(n);
}

void FEHubMapCarSelect::ShowDropDown(int step, u32 title, std::vector<CarSelectDatum*>& datums, bool isBonusStep,
                                     bool refresh) {
    const char* package = GetPackageName();
    ClearData();
    for (u32 t : kTitles) HubFE::Label(package, t, title);
    // The old step is dimmed before mStepHighlight changes, as its number is needed for the names.
    // If the step is the same, it ends up highlighted again.
    Script(package, Hashf("UNDER_EVENT_%d", mStepHighlight), "UNHIGHLIGHT");
    Script(package, Hashf("EVENT_ICON_%d", mStepHighlight), "UNHIGHLIGHT");
    mStepHighlight = u8(step + 1);
    FE::Object::SetScript(Find(package, kStepMarker), Hashf("POS_%d", mStepHighlight), true);
    Script(package, Hashf("UNDER_EVENT_%d", mStepHighlight), "HIGHLIGHT");
    Script(package, Hashf("EVENT_ICON_%d", mStepHighlight), "HIGHLIGHT");
    // Counted before the placeholder is added, so an empty step shows 0 of 0 and has both arrows
    // disabled.
    const int count = int(datums.size());
    if (datums.empty()) {
        HideBluePrintSummaryButton();
        AddDatum(new CarSelectDatum(kPlaceholderName, CustomizableCarsForRaceMode::kNone, CarSelectDatum::kPlaceholder));
        HideCarStats();
    } else {
        for (CarSelectDatum* d : datums) AddDatum(d);
    }
    // The screen holds the entries now. Emptying the caller's vector leaves it no pointers to
    // entries that the next ClearData drops.
    datums.clear();
    for (const char* icon : kModeIcons) Script(package, Hash(icon), "UNHIGHLIGHT");
    Script(package, kBonusIcon, "UNHIGHLIGHT");
    int picture = 4; // the bonus step's
    if (!isBonusStep && step >= 0 && step < int(mStepModes.size())) picture = mStepModes[size_t(step)];
    FE::Image::SetTextureHash(Find(package, kPicture), kStepPictures[picture]);
    Script(package, picture == 4 ? kBonusIcon : Hash(kModeIcons[picture]), "HIGHLIGHT");
    FE::String::Printf(package, kCountText, Localize::GetLocalizedString(kCountFormat),
                       {FE::String::LocArg::Int(count ? 1 : 0), FE::String::LocArg::Int(count)});
    SetInitialPosition(0, 0);
    if (ArrayDatum* first = GetDatumAt(0)) SetSelection(first, 0);
    UpdateSlots();
    Script(package, Hash("LEFT_ARROW"), "DISABLE");
    Script(package, Hash("RIGHT_ARROW"), count < 2 ? "DISABLE" : "NORMAL");
    if (refresh) cFEng::Get().QueuePackageMessage(kRefresh, package, nullptr);
}

void FEHubMapCarSelect::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    static const u32 kPadLeft = Hash("PAD_LEFT"), kPadRight = Hash("PAD_RIGHT");
    // The base class does the moving, so the index is read before and after it. An unchanged index
    // on a left or right press means the end of the list, which gets the blocked sound and no
    // other update.
    const int before = GetCurrentIndex();
    ArrayScrollerMenu::NotificationMessage(message, object, param1, param2);
    if (message != kPadLeft && message != kPadRight) return;
    const char* package = GetPackageName();
    const bool left = message == kPadLeft;
    const int index = GetCurrentIndex();
    if (index == before) {
        FESound::Play(left ? ArrayScroller::kSoundBlockedLeft : ArrayScroller::kSoundBlockedRight);
        return;
    }
    FE::String::Printf(package, kCountText, Localize::GetLocalizedString(kCountFormat),
                       {FE::String::LocArg::Int(index + 1), FE::String::LocArg::Int(CountData())});
    FESound::Play(left ? ArrayScroller::kSoundLeft : ArrayScroller::kSoundRight);
    ArrowScripts();
    cFEng::Get().QueuePackageMessage(Hash(left ? "LEFT" : "RIGHT"), package, nullptr);
}

void FEHubMapCarSelect::ArrowScripts() {
    const char* package = GetPackageName();
    const int index = GetCurrentIndex();
    // With three cars, index 0 disables the left arrow and index 2 the right one. A list of one
    // car disables both.
    Script(package, Hash("LEFT_ARROW"), index <= 0 ? "DISABLE" : "NORMAL");
    Script(package, Hash("RIGHT_ARROW"), index + 1 >= CountData() ? "DISABLE" : "NORMAL");
}

void FEHubMapCarSelect::SetSelectedCarName() {
    if (CarSelectDatum* current = CurrentDatum())
        HubFE::Label(GetPackageName(), Hashf("CAR_TYPE_DATA_%d", mStepHighlight), current->mName);
}

void FEHubMapCarSelect::ShowCarStats(int tier, int raceMode, bool activeBlueprint, const int levels[3],
                                     const float fills[3]) {
    const char* package = GetPackageName();
    HubFE::Visible(package, kStatsPanel, true);
    SetStatsShown(true);
    FE::Image::SetTextureHash(Find(package, kTierImage), Hashf("CAR_TIER_%d", tier));
    FEObject* icon = Find(package, kModeIconImage);
    // Has to follow SetStatsShown, which makes this icon visible along with the rest. Here it is
    // hidden again for a car without a race mode.
    HubFE::Visible(icon, raceMode >= 0 && raceMode < 4);
    if (raceMode >= 0 && raceMode < 4) FE::Image::SetTextureHash(icon, Hash(kModeIcons[raceMode]));
    Script(package, kBlueprintButton, activeBlueprint ? "SHOW" : "HIDE");
    HubFE::Visible(package, kBlueprintText, activeBlueprint);
    ShowCarStatBars(package, levels, fills);
}

void FEHubMapCarSelect::HideCarStats() {
    const char* package = GetPackageName();
    HubFE::Visible(package, kStatsPanel, false);
    Script(package, kStatsGroup, "HIDE");
    SetStatsShown(false);
}

// The panel's pictures and bars stand beside it in the package: they come and go with it.
void FEHubMapCarSelect::SetStatsShown(bool shown) {
    const char* package = GetPackageName();
    for (u32 object : {kTierImage, kModeIconImage}) HubFE::Visible(package, object, shown);
    for (const char* format : {"STATS_BAR_%d", "STATS_BACKING_%d", "STATS_LEVEL_%d", "STATS_HEADER_%d"})
        for (int i = 1; i <= 3; ++i) HubFE::Visible(package, Hashf(format, i), shown);
}

void FEHubMapCarSelect::HideBluePrintSummaryButton() { Script(GetPackageName(), kBlueprintButton, "HIDE"); }

void ShowCarStatBars(const char* package, const int levels[3], const float fills[3]) {
    for (int i = 0; i < 3; ++i) {
        // Levels count from 0 and are shown from 1. The number is written before the check below,
        // so it appears even if the bar or its backing is missing.
        HubFE::Number(package, Hashf("STATS_LEVEL_%d", i + 1), levels[i] + 1);
        FEObject* bar = Find(package, Hashf("STATS_BAR_%d", i + 1));
        FEObject* backing = Find(package, Hashf("STATS_BACKING_%d", i + 1));
        if (bar == nullptr || backing == nullptr) continue;
        float w = 0.0f, h = 0.0f, bw = 0.0f, bh = 0.0f;
        FE::Object::GetSize(bar, w, h);
        FE::Object::GetSize(backing, bw, bh);
        // Four levels make up the full bar. Level 2 with a fill of 0.5 gives 2.5 / 4 = 0.625, and
        // level 3 with a fill of 1 gives the whole width.
        const float fill = std::clamp((float(levels[i]) + fills[i]) / 4.0f, 0.0f, 1.0f);
        // The width is taken from the backing, not from the bar itself, so repeated calls do not
        // shrink it further. The bar's left edge is then set to the backing's.
        FE::Object::SetSize(bar, bw * fill, h);
        float x = 0.0f, y = 0.0f;
        FE::Object::GetTopLeft(backing, x, y);
        FE::Object::SetTopLeftX(bar, x);
    }
}

void CarSelectCarStats(u32 handle, int blueprint, int raceMode, int& tier, int levels[3], float fills[3]) {
    // The hook gets the blueprint and answers everything. The commands below are asked by handle
    // and race mode only, so on that path the blueprint has no effect.
    if (gFECarSelectCalls.mCarStats) {
        gFECarSelectCalls.mCarStats(handle, blueprint, raceMode, tier, levels, fills);
        return;
    }
    const DALVehicleCommands::RaceMode mode = RaceModes::VehicleRaceModeFromInt(raceMode);
    DALVehicleCommands::GetTierForCustomizableCar t(handle, mode);
    t.Execute();
    tier = t.mTier;
    DALVehicleCommands::GetSliderStats stats(handle, mode);
    stats.Execute();
    for (int i = 0; i < 3; ++i) levels[i] = stats.mBars[i].mLevel, fills[i] = stats.mBars[i].mFill;
}
