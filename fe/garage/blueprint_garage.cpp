// The cars-and-blueprints screen: car list, filter, slots, menu and damage.
#include "fe/garage/blueprint_garage.h"

#include "data/dal_career.h"
#include "data/dal_manager.h"
#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/localize.h"
#include "fe/garage/garage_main.h"
#include "fe/ui/fe_state_manager.h"
#include "foundation/base/name_hash.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "platform/os_report.h"
#include "save/cardb/car_customization_record.h"
#include "save/cardb/player_car_db.h"
#include "save/cardb/vehicle_stats.h"

#include <cstdio>
#include <string>

using VCarInfo = DALVehicleCommands::CarInfo;
using DALVehicleCommands::RaceMode;
using LocArg = FE::String::LocArg;

// The first screen made takes sInstance, and one made while that is set takes sInstance2. The
// second is not moved up when the first goes.
FECarsBlueprints* FECarsBlueprints::sInstance = nullptr;
FECarsBlueprints* FECarsBlueprints::sInstance2 = nullptr;

namespace {

// Package objects and texts addressed directly by hash; the others are hashed from their names by
// GarageH where they are used.
constexpr u32 kHelpGroup = 0x320CBCCB, kCarGroup = 0xBA8854E0, kLockedMarker = 0xA934550F;
constexpr u32 kNoticeString = 0xB79423A7, kLockedText = 0xC45703DB, kDamagedText = 0x0BDD7205;
constexpr u32 kFilterPopup = 0x0A0C8AC1, kOnlineMarker = 0x3BC40C9C, kMenuObject = 0x9DD95AA8;
constexpr u32 kActionString = 0x1B473D72, kRepairText = 0x663443F5, kSellText = 0xA5C88F62;
constexpr u32 kNoCarText = 0x8FCE1D43, kDamageHeaderText = 0x514B447E;
constexpr u32 kApplyTitle = 0x34AC9C95, kGarageTitle = 0x389E1E86;
constexpr u32 kGarageScreenMoney = 0xE97F5CFC;
// The texture the logo shows without a car.
constexpr const char* kEmptyLogoTexture = "LOGO_NONE";
// UpdateMenuList picks these by option, not by row: the copy entry uses index 2 or 3 depending on
// how many blueprints exist.
constexpr u32 kMenuTexts[5] = {0x0795BF00, 0xC65697FF, 0x944FA564, 0x4B4D7214, 0x187C27B8};

u32 GarageH(const char* name) { return FEHashUpper(name); }

// Hashes a numbered object name, so "POS%d" with 3 gives the hash of "POS3". The result is cut to
// 63 characters before hashing, so longer names would no longer match.
u32 GarageHf(const char* format, int n) {
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    return FEHashUpper(name);
}

int GarageScreenDalInt(int id) {
    // Starting from 0 gives callers a defined value even if GetInt leaves v untouched.
    int v = 0;
    gTheDALManager.GetInt(id, v);
    return v;
}

} // namespace

FECarsBlueprints::FECarsBlueprints(ScreenConstructorData* data)
    : MenuScreen(data), mStats(data->mPackageName, 3, 0.0f, 0.25f) {
    if (sInstance == nullptr) sInstance = this;
    else sInstance2 = this;
    // This handle means no particular vehicle, so UpdateCarList asks for cars of every type until
    // ShowCarType sets one.
    mCarType.mHandle = 0xFFFFFFFFu;
    FE::String::SetLanguageHash(FE::String::FindString(mPackageName, GarageH("DAMAGE_HEADER_1")), kDamageHeaderText);
    MControlWayscore(true, 0, 5, 0).Enqueue(Verude::kPortFrontendScreen, 0);
}

FECarsBlueprints::~FECarsBlueprints() {
    // Each screen clears its own pointer: the first one going while the
    // second lives must not leave itself behind in sInstance.
    if (sInstance2 == this) sInstance2 = nullptr;
    else if (sInstance == this) sInstance = nullptr;
}

// ---- Queries ----

VCarInfo FECarsBlueprints::GetSelectedCar() const {
    // An index outside the list, which includes index 0 of an empty list, gives a default record
    // instead of reading past mCars.
    return mCurrentCar >= 0 && mCurrentCar < mCarCount ? mCars[size_t(mCurrentCar)] : VCarInfo{};
}

// Counts the used slots in the copy made by UpdateBlueprintList. UpdateMenuList relies on it to
// choose between the two copy options.
int FECarsBlueprints::GetNumBlueprints() const {
    int n = 0;
    for (const DALBlueprintInfo& b : mBlueprints) n += b.IsUsed() ? 1 : 0;
    return n;
}

// Finds a used slot other than the active one: with slot 0 active, slot 1 empty and slot 2 used,
// the result is 2. It is -1 when no such slot exists.
int FECarsBlueprints::GetFirstInactiveBlueprintIndex() const {
    for (int i = 0; i < kSlots; ++i)
        if (mBlueprints[i].IsUsed() && !mBlueprints[i].IsActive()) return i;
    return -1;
}

// ---- The car list ----

void FECarsBlueprints::ShowCarType(const VCarInfo& info) {
    // The vehicle limit lasts until SetCarFilter resets the handle. Both it and the filter must be
    // set before UpdateCarList, which reads them to build the query.
    mCarType = info;
    mCarFilter = kAllModes;
    UpdateCarList(0);
}

// Rebuilds the whole screen from the filter and the vehicle limit: it fetches the cars, chooses
// the current one, shows or hides the car controls, and then hands over to UpdateCarDisplay. A
// selectHandle that is not in the new list selects the first car.
void FECarsBlueprints::UpdateCarList(unsigned selectHandle) {
    DALVehicleCommands::GetModeHashes mode{mCarFilter};
    mode.Execute();
    FE::String::SetLanguageHash(FE::String::FindString(mPackageName, GarageH("MODE_FILTER_DATA")), mode.mText);
    const RaceMode filter = RaceModes::VehicleRaceModeFromInt(mCarFilter);
    // Handle -1: every car type; another handle limits the list to that car's vehicle.
    DALVehicleCommands::GetCustomizableCars cars = mCarType.mHandle == 0xFFFFFFFFu
                                                       ? DALVehicleCommands::GetCustomizableCars(filter)
                                                       : DALVehicleCommands::GetCustomizableCars(filter, mCarType.mHandle);
    cars.Execute();
    cFEng::Get().QueuePackageMessage(GarageH("BLUEPRINT_OFF"), mPackageName, nullptr);
    // These help items are turned on before the list size is considered; for an empty list
    // UpdateCarDisplay hides them again at the end.
    FE::Object::SetVisibility(FE::Object::FindObject(mPackageName, GarageH("HELP_SELECT_GROUP_1")), true);
    if (!mMenuVisible) {
        FE::Object::SetVisibility(FE::Object::FindObject(mPackageName, GarageH("HELP_SELL_CAR")), true);
        FE::Object::SetVisibility(FE::Object::FindObject(mPackageName, GarageH("CHANGE_MODE")), true);
    }
    FE::Object::SetVisibility(FE::Object::FindObject(mPackageName, GarageH("CHECKMARK")), true);
    // Icon 1 belongs to all modes and the race modes start at icon 2, so drift, filter 1, lights
    // MODE_ICON_3 and moves the highlight to POS3A.
    const int icon = mCarFilter == kAllModes ? 1 : mCarFilter + 2;
    for (int i = 1; i <= 6; ++i)
        FE::Object::SetScript(mPackageName, GarageHf("MODE_ICON_%d", i), GarageH(i == icon ? "HIGHLIGHT" : "UNHIGHLIGHT"), true);
    FE::Object::SetScript(mPackageName, GarageH("FILTER_HIGHLIGHT"), GarageHf("POS%dA", icon), true);

    // mCars and mCarCount must change together, because index checks elsewhere use the count and
    // not the vector.
    mCars = cars.mCars;
    mCarCount = int(mCars.size());
    if (FEStateManager::sTrace) TraceCarList();
    mCurrentCar = 0;
    for (int i = 0; i < mCarCount; ++i)
        if (mCars[size_t(i)].mHandle == selectHandle) {
            mCurrentCar = i;
            break;
        }
    FeGarageMain* garage = FeGarageMain::spInstance;
    if (mCarCount == 0) {
        cFEng::Get().QueuePackageMessage(GarageH("NO_BLUEPRINT"), mPackageName, nullptr);
        FE::Object::SetScript(mPackageName, kHelpGroup, GarageH("HIDE"), true);
        if (garage != nullptr) {
            // With no car to show, a load under way is cancelled before rendering is turned off.
            // The garage pointer is tested first because it may be null.
            garage->CancelCarLoad();
            garage->DisableCarRendering();
        }
    } else {
        if (garage != nullptr) garage->EnableCarRendering();
        // One car leaves nothing to scroll to, and ScrollCar ignores input below two cars, so the
        // arrows go away with it.
        const u32 arrows = GarageH(mCarCount == 1 ? "HIDE" : "SHOW");
        FE::Object::SetScript(mPackageName, GarageH("LEFT_ARROW"), arrows, true);
        FE::Object::SetScript(mPackageName, GarageH("RIGHT_ARROW"), arrows, true);
        FE::Object::SetScript(mPackageName, kCarGroup, GarageH("SHOW"), true);
        // This state is provisional: UpdateCarDisplay leads to UpdateHelpbars, which sets the same
        // group again according to whether the selected slot is used.
        FE::Object::SetScript(mPackageName, kHelpGroup, GarageH("SHOW"), true);
    }
    UpdateCarDisplay();
}

// One line per list the filter gives ("fe: blueprint garage: drift cars 00000015; cash 5000"),
// so a run can tell which cars each race mode holds.
void FECarsBlueprints::TraceCarList() const {
    // The order must match the filter numbers, since mCarFilter is the index.
    static const char* const kFilterNames[kAllModes + 1] = {"grip", "drift", "drag", "speed", "all"};
    std::string line = "fe: blueprint garage: ";
    line += mCarFilter >= 0 && mCarFilter <= kAllModes ? kFilterNames[mCarFilter] : "?";
    line += " cars";
    char handle[12];
    for (const VCarInfo& car : mCars) {
        // A space, eight hex digits and the closing zero take 10 of the 12 bytes.
        std::snprintf(handle, sizeof handle, " %08x", car.mHandle);
        line += handle;
    }
    OSReport("%s; cash %d\n", line.c_str(), GarageScreenDalInt(DALCareer::kCash));
}

void FECarsBlueprints::SetCarFilter(int filter, unsigned selectHandle) {
    // The keep value has to be replaced before the range tests below, which would treat it as an
    // ordinary filter number. Those tests wrap instead of clamping: below 0 becomes all modes, and
    // above kAllModes becomes 0.
    if (filter == kKeepFilter) filter = mCarFilter;
    FE::Object::SetVisibility(FE::Object::FindObject(mPackageName, kFilterPopup), false);
    FE::Object::SetScript(mPackageName, kOnlineMarker, GarageH("NOTONLINE"), true);
    if (filter < 0) filter = kAllModes;
    if (filter > kAllModes) filter = 0;
    mCarFilter = filter;
    // Choosing a filter drops the vehicle limit left by ShowCarType, so the new list covers every
    // car type again.
    mCarType.mHandle = 0xFFFFFFFFu;
    UpdateCarList(selectHandle);
}

void FECarsBlueprints::ScrollCarFilter(int direction) {
    // All modes first, then grip, drift, drag and speed.
    int position = mCarFilter == kAllModes ? 0 : mCarFilter + 1;
    // Adding 5 after the first remainder handles negative steps, as % keeps the sign in C++. From
    // all modes, a step of -1 gives -1, then 4, which is filter 3, speed.
    position = ((position + direction) % 5 + 5) % 5;
    SetCarFilter(position == 0 ? kAllModes : position - 1, 0);
}

// Fills in cash, car name, mode, logo and counter for the current car, then reloads its
// blueprints. The damage meter is hidden first, so a damage level has to be set again after each
// call.
void FECarsBlueprints::UpdateCarDisplay() {
    FE::Object::SetScript(mPackageName, GarageH("DAMAGE_METER_GROUP"), GarageH("HIDE"), true);
    const char* money = Localize::GetLocalizedString(kGarageScreenMoney);
    // The localized text serves as the format; the plain number format stands in when there is
    // none.
    FE::String::Printf(FE::String::FindString(mPackageName, GarageH("CASH_DATA")), money ? money : "{0:d}",
                       {LocArg::Int(GarageScreenDalInt(DALCareer::kCash))});
    FEString* type = FE::String::FindString(mPackageName, GarageH("CAR_TYPE_DATA"));
    FEString* modeText = FE::String::FindString(mPackageName, GarageH("MODE_TYPE_DATA"));
    FEImage* logo = FE::Image::FindImage(mPackageName, "CAR_LOGO");
    FEObject* counter = FE::Object::FindObject(mPackageName, GarageH("NUMBER_OF_DATA"));
    if (mCarCount > 0) {
        const VCarInfo& car = mCars[size_t(mCurrentCar)];
        // The mode shown is the car's own, since under all modes it can differ from car to car.
        // Without a car, the filter's mode text is shown instead.
        DALVehicleCommands::GetModeHashes mode{int(car.mMode)};
        mode.Execute();
        FE::String::SetLanguageHash(modeText, mode.mText);
        FE::String::SetLanguageHash(type, car.mNameHash);
        FE::Image::SetTextureHash(logo, car.mManuLogoHash);
        FE::Object::SetVisibility(counter, true);
        FE::String::Printf(counter, "{0:d} / {1:d}", {LocArg::Int(mCurrentCar + 1), LocArg::Int(mCarCount)});
        UpdateBlueprintList();
        return;
    }
    FE::String::SetLanguageHash(type, kNoCarText);
    // The texture name is hashed with bStringHash, whereas object names here go through
    // FEHashUpper.
    FE::Image::SetTextureHash(logo, bStringHash(kEmptyLogoTexture));
    DALVehicleCommands::GetModeHashes mode{mCarFilter};
    mode.Execute();
    FE::String::SetLanguageHash(modeText, mode.mText);
    FE::Object::SetScript(mPackageName, GarageH("CURSOR_POSITION"), GarageH("HIDE"), true);
    FE::Object::SetVisibility(counter, false);
    for (const char* name : {"HELP_SELECT_GROUP_1", "HELP_SELL_CAR", "CHANGE_MODE"})
        FE::Object::SetVisibility(FE::Object::FindObject(mPackageName, GarageH(name)), false);
}

// Stepping past either end lands on the opposite end: with 3 cars, 2 + 1 gives 3, which becomes 0.
void FECarsBlueprints::ScrollCar(int direction) {
    if (mCarCount < 2) return;
    mCurrentCar += direction;
    if (mCurrentCar < 0) mCurrentCar = mCarCount - 1;
    if (mCurrentCar >= mCarCount) mCurrentCar = 0;
    UpdateCarDisplay();
}

// ---- Blueprint slots ----

void FECarsBlueprints::UpdateBlueprintList() {
    DALVehicleCommands::GetBlueprintInfo info(GetSelectedCar().mHandle);
    info.Execute();
    // Slots beyond the returned list are reset to default records, so nothing from the previous
    // car remains in them.
    for (int i = 0; i < kSlots; ++i) mBlueprints[i] = i < int(info.mList.size()) ? info.mList[size_t(i)] : DALBlueprintInfo{};
    // Slot 0 stays selected when no slot is active.
    mSelectedBlueprint = 0;
    for (int i = 0; i < kSlots; ++i)
        if (mBlueprints[i].IsActive()) {
            mSelectedBlueprint = i;
            break;
        }
    UpdateBlueprintDisplay();
}

void FECarsBlueprints::RefreshBlueprintList(int slot) {
    // The reload moves the selection to the active slot, so the requested slot can be applied only
    // afterwards, with a second display pass. A slot out of range keeps the active one selected.
    UpdateBlueprintList();
    if (slot >= 0 && slot < kSlots) {
        mSelectedBlueprint = slot;
        UpdateBlueprintDisplay();
    }
}

// Redraws all slots from mBlueprints, mSelectedBlueprint and mMenuVisible, so callers must change
// those first. It ends by refreshing the stats and help bars, which depend on the same selection.
void FECarsBlueprints::UpdateBlueprintDisplay() {
    // Hidden first and shown again only if the selected slot is locked. This also removes the
    // marker that SetDamageLevel shows.
    FE::Object::SetScript(mPackageName, kLockedMarker, GarageH("HIDE"), true);
    if (!mMenuVisible) FE::Object::SetVisibility(FE::Object::FindObject(mPackageName, GarageH("HELP_SELL_CAR")), true);
    for (int n = 1; n <= kSlots; ++n) {
        // Object names count from 1 and the slot array from 0.
        const DALBlueprintInfo& slot = mBlueprints[n - 1];
        FEObject* under = FE::Object::FindObject(mPackageName, GarageHf("UNDER_TEXT_%d", n));
        FEObject* data = FE::Object::FindObject(mPackageName, GarageHf("BLUEPRINT_DATA_%d", n));
        if (n - 1 == mSelectedBlueprint) {
            FE::Object::SetScript(under, GarageH(mMenuVisible ? "HIGHLIGHT_IDLE" : "HIGHLIGHT"), true);
            FE::Object::SetScript(data, GarageH("HIGHLIGHT"), true);
            if (slot.IsLocked()) {
                FE::Object::SetScript(mPackageName, kLockedMarker, GarageH("SHOW"), true);
                FE::String::SetLanguageHash(FE::String::FindString(mPackageName, kNoticeString), kLockedText);
            }
        } else {
            const u32 script = GarageH(slot.IsUsed() ? "UNHIGHLIGHT" : "GREY");
            FE::Object::SetScript(under, script, true);
            FE::Object::SetScript(data, script, true);
        }
        if (slot.IsUsed()) {
            // The extra byte stays zero, so a name that fills all kNameBytes is still terminated.
            char name[DALBlueprintInfo::kNameBytes + 1] = {};
            for (int i = 0; i < DALBlueprintInfo::kNameBytes; ++i) name[i] = char(slot.mBytes[i]);
            FE::String::Printf(data, "{0:s}", {LocArg::Text(name)});
        } else {
            FE::String::SetLanguageHash(data, mEmptySlotText);
        }
        // The mark follows the active slot, which need not be the selected one.
        if (slot.IsActive()) FE::Object::SetScript(mPackageName, GarageH("CHECKMARK"), GarageHf("POS%d", n), true);
    }
    FE::Object::SetScript(mPackageName, GarageH("CURSOR_POSITION"),
                          mMenuVisible ? GarageH("HIDE") : GarageHf("POS%d", mSelectedBlueprint + 1), true);
    UpdateStats();
    UpdateHelpbars();
}

void FECarsBlueprints::UpdateStats() {
    const VCarInfo car = GetSelectedCar();
    // Without a valid car the bars and the tier badge keep their last contents.
    if (mCarCount == 0 || car.mHandle == 0xFFFFFFFFu) return;
    const FECarRecord* record = CarDB::ActiveDatabase().GetCarRecordByHandle(car.mHandle);
    DALVehicleCommands::GetSliderStats stats(record, mSelectedBlueprint);
    stats.Execute();
    FE::Object::SetVisibility(FE::Object::FindObject(mPackageName, GarageH("CAR_TIER")), true);
    const FECarCustomizationRecord* custom = record != nullptr ? record->GetCustomizationRec() : nullptr;
    // The tier belongs to the selected blueprint. A car without a record or customization record
    // gets tier 0.
    FESetTierBadge(mPackageName, custom != nullptr ? custom->GetBlueprintTier(mSelectedBlueprint) : 0);
    for (unsigned i = 0; i < 3; ++i)
        mStats.SetValue(i, stats.mBars[i].mLabel, unsigned(stats.mBars[i].mLevel), stats.mBars[i].mFill);
}

void FECarsBlueprints::ScrollBlueprint(int direction) {
    if (mCarCount == 0 || GetSelectedCar().mHandle == 0xFFFFFFFFu) return;
    // Wraps in both directions: a step of -1 from slot 0 gives kSlots - 1.
    mSelectedBlueprint = ((mSelectedBlueprint + direction) % kSlots + kSlots) % kSlots;
    UpdateBlueprintDisplay();
}

// ---- The pop-up menu ----

void FECarsBlueprints::SetMenuVisible(bool visible) {
    // Cursor and flag are set before any drawing, because UpdateBlueprintDisplay reads the flag
    // and UpdateMenuDisplay the cursor. Opening the menu always starts at its first option.
    mMenuCursor = 0;
    mMenuVisible = visible;
    FEObject* help = FE::Object::FindObject(mPackageName, GarageH("HELP_SELL_CAR"));
    FEObject* change = FE::Object::FindObject(mPackageName, GarageH("CHANGE_MODE"));
    if (visible) {
        // The menu opens at the position of the selected slot, which counts from 1.
        FE::Object::SetScript(mPackageName, kMenuObject, GarageHf("POS%d", mSelectedBlueprint + 1), true);
        FE::Object::SetVisibility(help, false);
        FE::Object::SetVisibility(change, false);
        // The options depend on the selected slot, so they are rebuilt at each opening and before
        // UpdateMenuDisplay highlights a row.
        UpdateMenuList();
    } else {
        FE::Object::SetScript(mPackageName, kMenuObject, GarageH("HIDE"), true);
        FE::Object::SetVisibility(help, true);
        FE::Object::SetVisibility(change, true);
    }
    UpdateBlueprintDisplay();
    UpdateMenuDisplay();
}

void FECarsBlueprints::AddMenuItem(u32 option, u32 text) {
    // Options beyond kMaxMenuItems are dropped without notice, which keeps the write inside
    // mMenuItems.
    if (mMenuItemCount >= kMaxMenuItems) return;
    mMenuItems[mMenuItemCount] = MenuItem{option, true};
    // The count goes up before the text is set because rows are numbered from 1: the item at index
    // 0 uses OPTION_DATA_1.
    ++mMenuItemCount;
    FE::String::SetLanguageHash(FE::String::FindString(mPackageName, GarageHf("OPTION_DATA_%d", mMenuItemCount)), text);
}

// Options are added in the order they appear on screen. An unlocked, inactive slot of an editable
// car with two used blueprints gets edit, summary, copy and activate, and so sends OPTION_SET_4; a
// slot both locked and active gets two options and sends OPTION_SET_2.
void FECarsBlueprints::UpdateMenuList() {
    mMenuItemCount = 0;
    const DALBlueprintInfo& slot = mBlueprints[mSelectedBlueprint];
    const u32 name = GetSelectedCar().mNameHash;
    if (!slot.IsLocked() && name != kNoEditCars[0] && name != kNoEditCars[1]) AddMenuItem(kOptionEdit, kMenuTexts[0]);
    AddMenuItem(kOptionSummary, kMenuTexts[1]);
    if (GetNumBlueprints() == 1) AddMenuItem(kOptionCopyOnly, kMenuTexts[3]);
    else AddMenuItem(kOptionCopy, kMenuTexts[2]);
    if (!slot.IsActive()) AddMenuItem(kOptionActivate, kMenuTexts[4]);
    // Must follow the last AddMenuItem, as the final count selects the message.
    cFEng::Get().QueuePackageMessage(GarageHf("OPTION_SET_%d", mMenuItemCount), mPackageName, nullptr);
}

void FECarsBlueprints::UpdateMenuDisplay() {
    // Only rows in use are touched; k counts from 1 while the cursor counts from 0.
    for (int k = 1; k <= mMenuItemCount; ++k) {
        const u32 script = GarageH(k - 1 == mMenuCursor ? "HIGHLIGHT" : "UNHIGHLIGHT");
        FE::Object::SetScript(mPackageName, GarageHf("OPTION_DATA_%d", k), script, true);
        FE::Object::SetScript(mPackageName, GarageHf("OPTION_HIGHLIGHT_%d", k), script, true);
    }
}

void FECarsBlueprints::ScrollMenu(int direction) {
    // The count test also prevents a remainder by zero when no options have been added.
    if (mMenuItemCount > 0) mMenuCursor = ((mMenuCursor + direction) % mMenuItemCount + mMenuItemCount) % mMenuItemCount;
    UpdateMenuDisplay();
}

void FECarsBlueprints::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    // While the menu is open, accept goes to the root state manager as the chosen option and never
    // reaches the base class, even if the item is disabled. Other messages, and accept with the
    // menu closed, pass on to MenuScreen.
    if (message == GarageH("PAD_ACCEPT") && mMenuVisible) {
        if (mMenuCursor >= 0 && mMenuCursor < mMenuItemCount && mMenuItems[mMenuCursor].mEnabled)
            if (FEStateManager* root = FEStateManager::GetRoot()) root->OnOptionSelected(mMenuItems[mMenuCursor].mOption, 14);
        return;
    }
    MenuScreen::NotificationMessage(message, object, param1, param2);
}

// ---- Other displays ----

void FECarsBlueprints::UpdateHelpbars() {
    // An empty slot offers nothing to act on, so both help groups follow whether the selected slot
    // is used.
    const u32 script = GarageH(mBlueprints[mSelectedBlueprint].IsUsed() ? "SHOW" : "HIDE");
    FE::Object::SetScript(mPackageName, GarageH("HELP_SELECT_GROUP_3"), script, true);
    FE::Object::SetScript(mPackageName, kHelpGroup, script, true);
}

// Changes only the title and the visibility of the filter group; the filter and the car list stay
// as they are.
void FECarsBlueprints::SetApplyBlueprintMode(bool on) {
    FE::Object::SetVisibility(FE::Object::FindObject(mPackageName, GarageH("FILTER_GROUP")), !on);
    FE::String::SetLanguageHash(FE::String::FindString(mPackageName, GarageH("TITLE_DATA")), on ? kApplyTitle : kGarageTitle);
}

void FECarsBlueprints::SetDamageLevel(int level) {
    // Level 0 hides the meter alone and leaves the marker and notice text as they were.
    if (level == 0) {
        FE::Object::SetScript(mPackageName, GarageH("DAMAGE_METER_GROUP"), GarageH("HIDE"), true);
        return;
    }
    // Bars fill from the first up: level 2 fills bars 1 and 2 and leaves 3 unfilled. Other nonzero
    // levels keep the bars' last state but still show the meter and notice.
    if (level >= 1 && level <= 3)
        for (int n = 1; n <= 3; ++n)
            FE::Object::SetScript(mPackageName, GarageHf("DAMAGE_BAR_%d", n), GarageH(n <= level ? "FILLED" : "UNFILLED"), true);
    FE::Object::SetScript(mPackageName, GarageH("DAMAGE_METER_GROUP"), GarageH("SHOW"), true);
    // The damage notice shares its marker and text with the locked-slot notice, so whichever is
    // written last is seen. Call this after a blueprint redraw, which hides the marker.
    FE::Object::SetScript(mPackageName, kLockedMarker, GarageH("SHOW"), true);
    FE::String::SetLanguageHash(FE::String::FindString(mPackageName, kNoticeString), kDamagedText);
}

// Writes the same text object as SetCarSellText, so the later of the two calls decides what is
// shown.
void FECarsBlueprints::SetCarRepairText() {
    FE::String::SetLanguageHash(FE::String::FindString(mPackageName, kActionString), kRepairText);
}

void FECarsBlueprints::SetCarSellText() {
    FE::String::SetLanguageHash(FE::String::FindString(mPackageName, kActionString), kSellText);
}
