// The part list's rows, its opening row, its statistics and the buying of
// the previewed part.
#include "fe/garage/customize_part_list.h"
#include "fe/garage/sculpt_part.h"

#include "fe/garage/paint_part.h"

#include "cars/data/auto_sculpt.h"
#include "cars/data/ride_info.h"
#include "data/dal_career.h"
#include "data/dal_manager.h"
#include "fe/engine/core/fe_object.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/localize.h"
#include "fe/garage/car_customize.h"
#include "fe/garage/customize_flow.h"
#include "fe/garage/customize_menu.h"
#include "fe/garage/paint_part.h"
#include "foundation/base/name_hash.h"
#include "platform/os_report.h"
#include "save/cardb/car_customization_record.h"

#include <cstdio>
#include <new>

// Turns the parts of a slot or package type into scrolling rows and keeps the statistics in step
// with the highlighted one. Setup first records the basket car's bars as the base, then
// SetupPartList makes the rows. When a selected row updates, it previews its part and calls back
// through sInstance, and the list compares the preview car with that base. Listing, previewing and
// buying share gCarCustomizeManager's preview stack 0 and shopping cart 0. The garage flow reaches
// all this through function pointers installed at the end.
FECustomizePartList* FECustomizePartList::sInstance = nullptr;
FECustomizePartList::Calls FECustomizePartList::sCalls;

namespace {

using DALVehicleCommands::RaceMode;
using DALVehicleCommands::SliderBar;
using LocArg = FE::String::LocArg;

constexpr int kPartListHoodSlot = 79;

// Package objects are looked up by the hash of their numbered name: "LIST_DATA_%d" with 3 gives
// the hash of "LIST_DATA_3". A name over 47 characters would be cut and so hash to something else.
u32 PartListName(const char* format, int n) {
    char name[48];
    std::snprintf(name, sizeof name, format, n);
    return FEHashUpper(name);
}

FEString* PartListString(const char* package, const char* format, int n) {
    return FE::String::FindString(package, PartListName(format, n));
}

// The change of a bar as the statistics show it: in quarter bars per level.
float PartListChange(const SliderBar& now, const SliderBar& base) {
    // A level counts a quarter of the bar and the fill is added on the same scale. Going from
    // level 2, fill 0.20 to level 3, fill 0.05 gives 0.25 + 0.05 - 0.20 = 0.10.
    return 0.25f * float(now.mLevel - base.mLevel) + now.mFill - base.mFill;
}

// The text a row's price place shows: the installed or owned text, or 0 for
// the part's price as a plain integer.
u32 PartListPriceText(ISelectablePart* part) {
    const ShoppingCart& cart = ShoppingCart::sCarts[0];
    if (gCarCustomizeManager.IsPartInstalled(part)) {
        // In the cart or on the blueprint: the one the car will have reads
        // as installed, the other as owned.
        bool installed = true;
        // An item of the part's own kind in the cart decides first; a package that covers the slot
        // is asked only when there is none. With neither, an installed part keeps the installed
        // text. An item that holds no part makes the row read as owned.
        if (const ShoppingCartItem* item = cart.IsPartTypeInCart(part)) {
            installed = item->GetPart() && item->GetPart()->IsEqualTo(part);
        } else if (const ShoppingCartItem* package = cart.IsPartSlotInPackage(part->GetSlotId())) {
            installed = package->GetPart() && part->GetPart() && package->GetPart()->IsPartInPackage(*part->GetPart());
        }
        return installed ? FECustomizePartList::kInstalledText : FECustomizePartList::kOwnedText;
    }
    if (gCarCustomizeManager.IsPartInInventory(part)) return FECustomizePartList::kOwnedText;
    return 0;
}

void PartListSetPrice(FEString* price, ISelectablePart* part) {
    if (price == nullptr) return;
    if (const u32 text = PartListPriceText(part)) FE::String::SetLanguageHash(price, text);
    else FE::String::Printf(price, "{0:d}", {LocArg::Int(part->GetPrice())});
}

} // namespace

// ---- Shared with the menu ----

std::unique_ptr<RideInfo> FECustomizeTemporaryRide() {
    // The replacement's car goes into a unique_ptr, so it must come from new and belong to the
    // caller.
    if (FECustomizePartList::sCalls.mNewTemporaryRide)
        return std::unique_ptr<RideInfo>(FECustomizePartList::sCalls.mNewTemporaryRide());
    std::unique_ptr<RideInfo> ride(new (std::nothrow) RideInfo());
    // This sets up just the car type. Callers then fit the parts with CreateShoppingCartRideInfo
    // or CreatePreviewRideInfo before asking for statistics.
    if (ride) ride->Init(gCarCustomizeManager.GetCarType(), CarRenderUsage(0), 0, 0, 0, nullptr);
    return ride;
}

u32 FECustomizeVehicleKey() {
    const FECarRecord* record = gCarCustomizeManager.GetCarRecord();
    return record ? record->mVehicleKey : 0;
}

bool FECustomizeSliderStats(RideInfo* ride, RaceMode mode, SliderBar out[3]) {
    // Callers may pass the result of a failed FECustomizeTemporaryRide straight in; false tells
    // them that out was not written.
    if (ride == nullptr) return false;
    if (FECustomizePartList::sCalls.mSliderStats)
        return FECustomizePartList::sCalls.mSliderStats(ride, FECustomizeVehicleKey(), mode, out);
    DALVehicleCommands::GetSliderStats stats(ride, FECustomizeVehicleKey(), mode);
    gTheDALManager.HandleCommand(&stats, -1);
    for (int i = 0; i < 3; ++i) out[i] = stats.mBars[i];
    return true;
}

// Has no null check of its own. The menu and the list call it only after FECustomizeSliderStats
// has returned true, which rules out a null ride.
int FECustomizeTier(RideInfo* ride, RaceMode mode) {
    DALVehicleCommands::GetTierForCustomizableCar tier(ride, FECustomizeVehicleKey(), mode);
    gTheDALManager.HandleCommand(&tier, -1);
    return tier.mTier;
}

void FECustomizeWriteCash(const char* package, u32 formatText) {
    int cash = 0;
    gTheDALManager.GetInt(DALCareer::kCash, cash);
    // A format text of 0, or one with no localised string, falls back to the plain integer. The
    // part list passes 0, the menu its own text.
    const char* format = formatText ? Localize::GetLocalizedString(formatText) : nullptr;
    FE::String::Printf(FE::String::FindString(package, FEHashUpper("CASH_DATA")), format ? format : "{0:d}",
                       {LocArg::Int(cash)});
}

// ---- Rows ----

void CustomizePartArrayDatum::SetSelected() {
    if (mIsSculpt) {
        AutoSculpt::SetFastSculptOnOff(false);
        const bool hood = mPart->GetSlotId() == kPartListHoodSlot;
        // Both calls also run with false, so moving from a hood to another sculpt part puts the
        // highlights out again.
        gCarCustomizeManager.EnableAutosculptHighlighting(hood);
        gCarCustomizeManager.EnableAllHoodHighlights(hood);
    }
    mPart->Preview(true);
}

CustomizePartArraySlot::CustomizePartArraySlot(const char* package, int row)
    : ArraySlot(FE::Object::FindObject(package, PartListName("UNDER_OPTION_%d", row))),
      mName(PartListString(package, "LIST_DATA_%d", row)),
      mStage(PartListString(package, "LIST_STAGE_DATA_%d", row)),
      mPrice(PartListString(package, "PART_PRICE_DATA_%d", row)) {}

void CustomizePartArraySlot::Update(ArrayDatum* datum, bool selected, FEObject* cursor) {
    ArraySlot::Update(datum, selected, cursor);
    auto* row = static_cast<CustomizePartArrayDatum*>(datum);
    // A null datum is still null after the cast, so the row's strings are left alone and nothing
    // is previewed.
    if (row == nullptr) return;
    ISelectablePart* part = row->mPart;
    if (mName) FE::String::SetLanguageHash(mName, part->GetHALIDHash());
    if (mStage) {
        const int tier = part->GetTier();
        // Visibility is set both ways because a slot shows different parts as the list scrolls: a
        // tier 0 part hides the string, and the next part with a tier must bring it back.
        FE::Object::SetVisibility(mStage, tier != 0);
        if (tier != 0) {
            const char* format = Localize::GetLocalizedString(FECustomizePartList::kStageFormat);
            char stage[256];
            FE::String::LocSNPrintf(stage, sizeof stage, format ? format : "{0:d}", {LocArg::Int(tier)});
            // The finished text goes in as an argument, not as the format, so braces in a
            // localised string are not read as placeholders a second time.
            FE::String::Printf(mStage, "{0:s}", {LocArg::Text(stage)});
        }
    }
    if (selected) {
        // The preview must come first: SetSelectedPart rebuilds the preview car for the bars, and
        // in the other order they would show the part highlighted before.
        row->SetSelected();
        if (FECustomizePartList::sInstance) FECustomizePartList::sInstance->SetSelectedPart(part);
    }
    PartListSetPrice(mPrice, part);
}

// ---- The list ----

FECustomizePartList::FECustomizePartList(ScreenConstructorData* data)
    : ArrayScrollerMenu(data, 1, kRows, true, false), mStats(data->mPackageName, 3, 0.0f, 0.25f) {
    // Rows find the list through this pointer when they are selected, so it is set before any slot
    // exists.
    sInstance = this;
    for (int n = 1; n <= kRows; ++n) {
        // A slot that cannot be made is left out rather than handed on empty.
        if (auto* slot = new (std::nothrow) CustomizePartArraySlot(mPackageName, n)) AddSlot(slot);
    }
}

FECustomizePartList::~FECustomizePartList() {
    sInstance = nullptr;
    // A hood row in a sculpt list may have left these highlights on; they belong to the shared
    // manager and would outlast the list.
    gCarCustomizeManager.EnableAutosculptHighlighting(false);
    gCarCustomizeManager.EnableAllHoodHighlights(false);
}

void FECustomizePartList::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    ArrayScrollerMenu::NotificationMessage(message, object, param1, param2);
}

// Takes a row number counted from 1, so callers pass the row count plus one: 2 rows give 3 and
// hide rows 3 and 4. With 4 or more rows the loop does not run.
void FECustomizePartList::HideRowsFrom(int first) {
    for (int n = first; n <= kRows; ++n) {
        FE::Object::SetScript(mPackageName, PartListName("LIST_MASTER_%d", n), FEHashUpper("HIDE"), true);
        for (const char* format : {"LIST_DATA_%d", "LIST_STAGE_DATA_%d", "PART_PRICE_DATA_%d"})
            FE::Object::SetVisibility(FE::Object::FindObject(mPackageName, PartListName(format, n)), false);
    }
}

void FECustomizePartList::Setup(int slot, const DALVehicleCommands::CarInfo& info, bool sculpt, bool option,
                                int secondSlot) {
    // Must come before the rows are made: it sets the race mode and base bars that SetSelectedPart
    // relies on once a row is highlighted.
    SetupScreenElements(info);
    mIsSculptList = sculpt;
    // Gives a sculpt list its help line before a row is selected; after that SetSelectedPart
    // chooses the line for each part.
    if (sculpt) FE::String::SetLanguageHash(mPackageName, FEHashUpper("SELECT_HELP"), kSculptHelpText);
    // Of the two results, mText is the title's text id, while mName serves as the texture hash of
    // the icon.
    DALVehicleCommands::GetSlotHashes hashes(slot);
    hashes.Execute();
    FE::String::SetLanguageHash(mPackageName, FEHashUpper("TITLE_DATA"), hashes.mText);
    FE::Image::SetTextureHash(FE::Object::FindObject(mPackageName, FEHashUpper("PART_ICON")), hashes.mName);
    bTList<ISelectablePart> parts;
    if (sCalls.mSlotParts) sCalls.mSlotParts(slot, parts, sculpt, option, secondSlot);
    else if (sculpt) AutosculptSelectablePart::GetPartsList(slot, parts, 0, -1, option, secondSlot);
    else StandardSelectablePart::GetPartsList(slot, parts, 0, -1);
    const int rows = SetupPartList(parts, sculpt);
    HideRowsFrom(rows + 1);
    if (!FEStateManager::sTrace) return;
    // What each row offers, for runs that check a purchase by the log.
    for (int n = 0; n < rows; ++n) {
        // GetDatumAt counts from 0, while the log counts rows from 1 as the package's object names
        // do.
        auto* row = static_cast<CustomizePartArrayDatum*>(GetDatumAt(n));
        if (row == nullptr) continue;
        const u32 text = PartListPriceText(row->mPart);
        if (text) OSReport("fe: part list: slot %d, row %d of %d, part %08x, text %08X\n", slot, n + 1, rows,
                           row->mPart->GetHALIDHash(), text);
        else OSReport("fe: part list: slot %d, row %d of %d, part %08x, price %d\n", slot, n + 1, rows,
                      row->mPart->GetHALIDHash(), row->mPart->GetPrice());
    }
}

void FECustomizePartList::Setup(int packageType, const DALVehicleCommands::CarInfo& info) {
    SetupScreenElements(info);
    mIsSculptList = false;
    bTList<ISelectablePart> parts;
    if (sCalls.mPackageParts) sCalls.mPackageParts(parts, packageType);
    else PackageSelectablePart::GetPartsList(parts, packageType);
    const int count = SetupPartList(parts, false);
    u32 icon = FEHashUpper("PERFORMANCE_PACKAGE"), title = kPerformancePackagesText;
    if (packageType == kHandlingPackages) {
        icon = FEHashUpper("HANDLING_PACKAGE");
        const int mode = int(info.mMode);
        // A mode outside 0 to 3 takes the first title, which keeps the index inside the table:
        // mode 2 reads the third entry, while 4 or -1 reads entry 0.
        title = mode >= 0 && mode < 4 ? kHandlingPackagesText[mode] : kHandlingPackagesText[0];
    }
    FE::String::SetLanguageHash(mPackageName, FEHashUpper("TITLE_DATA"), title);
    FE::Image::SetTextureHash(FE::Object::FindObject(mPackageName, FEHashUpper("PART_ICON")), icon);
    HideRowsFrom(count + 1);
    // Only an empty package list goes on to hide the statistics' headers and values as well, since
    // there is no package to compare.
    if (count > 0) return;
    for (int n = 1; n <= kRows; ++n)
        for (const char* format : {"PART_STAT_HEADER_%d", "PART_STAT_DATA_%d"})
            FE::Object::SetVisibility(FE::Object::FindObject(mPackageName, PartListName(format, n)), false);
}

void FECustomizePartList::SetupScreenElements(const DALVehicleCommands::CarInfo& info) {
    mRaceMode = info.mMode;
    FECustomizeWriteCash(mPackageName, 0);
    mStats.Setup(info);
    std::unique_ptr<RideInfo> basket = FECustomizeTemporaryRide();
    if (basket) gCarCustomizeManager.CreateShoppingCartRideInfo(basket.get());
    // Without a basket car this stores false, and UpdateSlotSliders then returns before it reads
    // mBaseStats.
    mHaveBaseStats = FECustomizeSliderStats(basket.get(), mRaceMode, mBaseStats);
    // Fills the bars before any row is highlighted. For RaceMode::Any they then stay as they are,
    // because SetSelectedPart skips the update.
    UpdateSlotSliders();
}

int FECustomizePartList::SetupPartList(bTList<ISelectablePart>& list, bool sculpt) {
    if (list.IsEmpty()) {
        SetInitialPosition(-1, -1);
        return 0;
    }
    // The tail part stands for the whole list, so the cart is searched once and not for every row.
    // It is read before the loop because the loop may delete it.
    ISelectablePart* sample = list.GetTail();
    ShoppingCart& cart = ShoppingCart::sCarts[0];
    const ShoppingCartItem* cartItem = cart.IsPartTypeInCart(sample);
    const ShoppingCartItem* cartPackage = cart.IsPartSlotInPackage(sample->GetSlotId());
    ISelectablePart* top = gCarCustomizeManager.GetTopPart(0);
    const FECarCustomizationRecord* record = gCarCustomizeManager.GetTuningCarRecord();
    int rows = 0, initial = -1;
    bool onTop = false;
    // RemoveHead leaves this loop responsible for the part: it is either handed to a datum, which
    // deletes it later, or deleted here.
    while (ISelectablePart* part = list.RemoveHead()) {
        // Without a tuning record no part can be checked against a mode, so each one is dropped
        // and no rows result. The null test must stay ahead of GetMode.
        if (!part->GetIsUnlocked() || record == nullptr || !part->IsValidForMode(record->GetMode())) {
            delete part;
            continue;
        }
        auto* datum = new (std::nothrow) CustomizePartArrayDatum(part, sculpt);
        if (datum == nullptr) {
            delete part;
            continue;
        }
        AddDatum(datum);
        // Only listed parts are counted, so row matches the datum's index: if the second of three
        // parts is locked, the third becomes row 1.
        const int row = rows++;
        if (onTop) continue;
        if (top && part->IsEqualTo(top)) {
            // The previewed part overrides an installed row found earlier and ends the search.
            // With the installed part at row 1 and the previewed one at row 3, initial goes from 1
            // to 3.
            initial = row, onTop = true;
            continue;
        }
        if (initial >= 0 || !gCarCustomizeManager.IsPartInstalled(part)) continue;
        // More than one row can count as installed, the blueprint's part and the cart's. The
        // cart's item decides, then a package covering the slot; with neither, the first installed
        // row is taken.
        bool agrees = true;
        if (cartItem) agrees = cartItem->GetPart() && part->IsEqualTo(cartItem->GetPart());
        else if (cartPackage)
            agrees = part->GetPart() && cartPackage->GetPart() && cartPackage->GetPart()->IsPartInPackage(*part->GetPart());
        if (agrees) initial = row;
    }
    SetInitialPosition(initial < 0 ? 0 : initial, -1);
    return rows;
}

void FECustomizePartList::SetSelectedPart(ISelectablePart* part) {
    if (part == nullptr) return;
    FE::Image::SetTextureHash(FE::Object::FindObject(mPackageName, FEHashUpper("MANUFACTURER_LOGO")), part->GetLogoHash());
    if (mRaceMode != RaceMode::Any) UpdateSlotSliders();
    // The help line follows the highlighted part itself, not mIsSculptList.
    FE::String::SetLanguageHash(mPackageName, FEHashUpper("SELECT_HELP"),
                                part->IsReallyAutosculptable() ? kSculptHelpText : kSelectHelpText);
}

void FECustomizePartList::UpdateSlotSliders() {
    // Without the basket car's bars or a preview car there is no change to
    // show: the bars keep what they showed.
    if (!mHaveBaseStats) return;
    std::unique_ptr<RideInfo> preview = FECustomizeTemporaryRide();
    if (preview == nullptr) return;
    gCarCustomizeManager.CreatePreviewRideInfo(preview.get());
    SliderBar now[3];
    if (!FECustomizeSliderStats(preview.get(), mRaceMode, now)) return;
    // Each bar shows the previewed car's own level and fill; the last argument is its difference
    // from the basket car.
    for (unsigned i = 0; i < 3; ++i)
        mStats.SetValue(i, now[i].mLabel, unsigned(now[i].mLevel), now[i].mFill, PartListChange(now[i], mBaseStats[i]));
    mStats.SetTier(u8(FECustomizeTier(preview.get(), mRaceMode)));
}

// ---- Buying ----

int FECustomizePartList::PriceToBuy() {
    ISelectablePart* top = gCarCustomizeManager.GetTopPart(0);
    if (top == nullptr) return 0;
    const ShoppingCartItem* held = ShoppingCart::sCarts[0].IsPartTypeInCart(top);
    // The cart's item of this kind will be replaced, so its price counts towards the new part:
    // 1600 against a held 1200 costs 400. A cheaper part gives a negative result, such as 1000 -
    // 1200 = -200.
    return top->GetPrice() - (held && held->GetPart() ? held->GetPart()->GetPrice() : 0);
}

bool FECustomizePartList::CanAffordPreview() {
    if (gCarCustomizeManager.GetPreviewStackSize(0) == 0) return true;
    int cash = 0;
    gTheDALManager.GetInt(DALCareer::kCash, cash);
    // Cash already has the cart taken off, which is why it is compared with the difference and not
    // the full price: 500 left covers a 1600 part that replaces a 1200 one.
    return cash >= PriceToBuy();
}

bool FECustomizePartList::BuyPreview() {
    if (gCarCustomizeManager.GetTopPart(0) == nullptr || !CanAffordPreview()) return false;
    // The part is popped only after both checks, since PriceToBuy reads it from the top of the
    // stack and a refused purchase must leave it there.
    ShoppingCart::sCarts[0].AddPartToCart(gCarCustomizeManager.PopTopPart(0), true);
    return true;
}

void FECustomizePartList::DiscardPreview() {
    // The stack is emptied before the reset, so that the rebuilt car has no previewed parts to
    // pick up.
    gCarCustomizeManager.ClearPreviewPartStack(0);
    gCarCustomizeManager.ResetPreview(false);
}

// The garage flow drives the menu and the lists through its screen calls: the
// flow is built without knowing these classes, so they hand it their methods.
namespace {
// The constant exists so that its initialiser runs during static initialisation and fills the
// table before the flow uses it. The lambdas capture nothing, which lets them convert to plain
// function pointers.
const bool sCustomizeScreenCallsInstalled = [] {
    FECustomizeScreenCalls& c = gFECustomizeScreenCalls;
    c.mMenuSetup = [](MenuScreen* menu, const DALVehicleCommands::CarInfo& car) {
        // The flow holds plain MenuScreen pointers, so each call checks the type first; a null
        // pointer or a screen of another class is ignored.
        if (auto* m = dynamic_cast<FECustomizationMenu*>(menu)) m->Setup(car);
    };
    c.mMenuLookAhead = [](MenuScreen* menu, u32 texture, u32 text) {
        if (auto* m = dynamic_cast<FECustomizationMenu*>(menu)) m->SetLookAheadHashes(texture, text);
    };
    c.mListSetup = [](MenuScreen* list, int slot, int secondSlot, bool sculpt, bool option,
                      const DALVehicleCommands::CarInfo& car) {
        // The argument order differs: the flow passes secondSlot right after slot, while Setup
        // takes it last. Both are int, so the compiler would not catch a swap.
        if (auto* l = dynamic_cast<FECustomizePartList*>(list)) l->Setup(slot, car, sculpt, option, secondSlot);
    };
    c.mListSetupPackages = [](MenuScreen* list, int packageType, const DALVehicleCommands::CarInfo& car) {
        if (auto* l = dynamic_cast<FECustomizePartList*>(list)) l->Setup(packageType, car);
    };
    c.mListRefreshHeader = [](MenuScreen* list) {
        if (auto* l = dynamic_cast<FECustomizePartList*>(list)) l->RefreshHeader();
    };
    return true;
}();
} // namespace
