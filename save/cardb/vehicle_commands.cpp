// The car lists, values and hub offers over the active profile's car database.
#include "save/cardb/vehicle_commands.h"

#include "cars/data/car_attrib_format.h"
#include "cars/data/preset_ride_format.h"
#include "cars/data/ride_info.h"
#include "data/dal_career.h"
#include "data/dal_game_source.h"
#include "data/dal_hub.h"
#include "data/dal_hub_commands.h"
#include "data/dal_manager.h"
#include "data/dal_vehicle_commands.h"
#include "sim/attrib/database.h"
#include "save/cardb/easter_eggs.h"
#include "physics/performance/performance_info.h"
#include "physics/vehicle/vehicle_format.h"
#include "foundation/base/bstring.h"
#include "save/fe_career.h"

#include <memory>

namespace DALVehicleCommands {

// Text lookups supplied from outside. An entry left null counts as hash 0, see CallOr0.
CarTextCalls gCarTextCalls;

namespace {

// Asked for anew on each use and not kept, so a command works on the database active at the time
// it runs.
FEPlayerCarDB& Db() { return CarDB::ActiveDatabase(); }

// The car of a handle, in use; null for none.
FECarRecord* UsedCar(u32 handle) {
    FECarRecord* car = Db().GetCarRecordByHandle(handle);
    return car != nullptr && !car->IsFree() ? car : nullptr;
}

// One unlock decides both the list price in GetStockCars and the base value in GetResaleValue, so
// the car given away for nothing also brings back nothing for its base.
bool CodeEntryCarIsFree() { return gEasterEggs.IsEasterEggUnlocked(EasterEggsItem(kCodeEntryUnlockItem)); }

u32 CallOr0(u32 (*call)(const FECarRecord&), const FECarRecord& car) { return call != nullptr ? call(car) : 0; }

// The fields every list takes from the record.
CarInfo InfoOf(const FECarRecord& car) {
    // Cost, mode and damage keep their defaults here; each list fills in those it offers.
    CarInfo info;
    info.mNameHash = CallOr0(gCarTextCalls.mNameHash, car);
    info.mShortNameHash = CallOr0(gCarTextCalls.mShortNameHash, car);
    info.mManuLogoHash = CallOr0(gCarTextCalls.mManuLogoHash, car);
    info.mLogoHash = CallOr0(gCarTextCalls.mLogoHash, car);
    info.mHandle = car.mHandle;
    info.mDriveTrain = car.GetDriveTrain();
    return info;
}

// A car with no career record in use counts as undamaged, so the damage limit of a challenge hub
// lets it through.
float CareerDamageOf(const FECarRecord& car) {
    const FECareerRecord* career = Db().GetCareerRecordByHandle(car.mCareer);
    return career != nullptr && !career->IsFree() ? career->mDamage : 0.0f;
}

const Attrib::Collection* PresetOf(u32 key) { return Attrib::FindCollection(Attrib::Gen::kPresetRideClass, key); }

RaceMode PresetMode(u32 key) {
    // Does not test whether the preset exists; callers look it up with PresetOf first.
    const Attrib::Gen::presetride ride(Attrib::Key(key), 0);
    return GetBlueprintType(ride.GetLayout().BlueprintType);
}

// The preset's stored tier byte; 0 when its layout does not reach it.
int PresetTierByte(const Attrib::Collection* preset) {
    const Attrib::Class* cls = preset != nullptr ? Attrib::GetCollectionClass(preset) : nullptr;
    // The byte at offset n needs a layout of at least n + 1 bytes, hence the "<=". A class that is
    // too short gives 0, which the hub list reads as tier 1.
    if (cls == nullptr || cls->GetLayoutSize() <= kPresetTierByteAt) return 0;
    const Attrib::Instance in(preset);
    const auto* layout = static_cast<const u8*>(in.GetLayoutPointer());
    return layout != nullptr ? layout[kPresetTierByteAt] : 0;
}

// Blueprint 3 is the record's active one.
int BlueprintIndex(const FECarCustomizationRecord& custom, BLUEPRINT_NUMBER blueprint) {
    // Other numbers pass through without a range check, so callers must cope with a blueprint the
    // record does not have.
    return blueprint == BLUEPRINT_ACTIVE ? custom.GetActiveBlueprint() : int(blueprint);
}

// Entry i of a price collection's price array, read from a price entry or
// from a front-end part data element (its tier standing for the flag); false
// without the collection, the array, an entry that far, or for an array of
// another type (whose elements could be shorter than an entry).
bool PriceAt(u32 classKey, u32 collectionKey, u32 i, PriceEntry* out) {
    // On failure the output is left as it was, so callers zero their entry before the call.
    const Attrib::Collection* prices = Attrib::FindCollection(classKey, collectionKey);
    if (prices == nullptr) return false;
    const Attrib::Instance in(prices);
    const Attrib::Attribute array = in.Get(kPriceArray);
    // With five entries the indexes 0 to 4 are good and 5 already fails.
    if (i >= array.GetLength()) return false;
    const auto* element = static_cast<const u8*>(array.GetElementPointer(i));
    if (element == nullptr) return false;
    if (array.GetType() == Attrib::StringHash32(kPriceEntryTypeName)) {
        // Copied as bytes, which asks no alignment of the element. The type test above is what
        // vouches for its length.
        std::memcpy(out, element, sizeof *out);
        return true;
    }
    if (array.GetType() == Attrib::StringHash32(kFEPartDataEntryTypeName)) {
        std::memcpy(&out->mPrice, element + kFEPartDataPriceAt, sizeof out->mPrice);
        // Any tier but 0 sets the flag, so PartPrice can treat both element types alike.
        out->mFlag = element[kFEPartDataTierAt] != 0 ? 1 : 0;
        return true;
    }
    return false;
}

// The price of kit index `kit` of a kit type: the first car_kit record of the
// type names the price collection (whether or not its list holds the index).
int KitPrice(int type, u32 kit) {
    const Attrib::Database* db = Attrib::Database::Get();
    const Attrib::Class* kits = db != nullptr ? db->GetClass(kCarKitClass) : nullptr;
    // The records are read through CarKitPriceLayout below, so a class with a smaller layout is
    // turned away before any of them is touched.
    if (kits == nullptr || kits->GetLayoutSize() < sizeof(CarKitPriceLayout)) return 0;
    // Key 0 ends the walk. Records without a collection, without a layout or of another kit type
    // are passed over.
    for (Attrib::Key k = kits->GetFirstCollection(); k != 0; k = kits->GetNextCollection(k)) {
        const Attrib::Collection* record = kits->GetCollection(k);
        if (record == nullptr) continue;
        const Attrib::Instance in(record);
        const auto* layout = static_cast<const CarKitPriceLayout*>(in.GetLayoutPointer());
        if (layout == nullptr || layout->mKitType != type) continue;
        PriceEntry entry{};
        // The first record of the type settles the matter: if its price list does not reach the
        // index the price is 0 and no later record is tried. Unlike for parts, the entry's flag is
        // not looked at.
        return PriceAt(layout->mPriceClass, layout->mPriceKey, kit, &entry) ? entry.mPrice : 0;
    }
    return 0;
}

// A part's price: its car_part record's price reference leads to the price
// collection, whose entry at the part's kit number counts when its flag is set.
int PartPrice(const DBCarPart& part) {
    const Attrib::Collection* record = Attrib::FindCollection(CarAttrib::kCarPartClass, part.mCollection);
    const Attrib::Class* cls = record != nullptr ? Attrib::GetCollectionClass(record) : nullptr;
    // Same guard as for kits: the cast to CarPartLayout needs a layout at least that long.
    if (cls == nullptr || cls->GetLayoutSize() < sizeof(CarPartLayout)) return 0;
    const Attrib::Instance in(record);
    const auto* layout = static_cast<const CarPartLayout*>(in.GetLayoutPointer());
    if (layout == nullptr) return 0;
    PriceEntry entry{};
    // The kit number is the index itself, so kit 3 reads the fourth entry. An entry with price 500
    // and flag 0 counts as 0.
    return PriceAt(layout->mPriceClass, layout->mPriceKey, part.mKit, &entry) && entry.mFlag != 0 ? entry.mPrice : 0;
}

} // namespace

int ActiveBlueprintNumber(u32 handle) {
    const FECarRecord* car = UsedCar(handle);
    // Without a car the answer is the "active" number 3 and not a real index, the same as
    // FECarRecord gives for a car with no customisation record.
    return car != nullptr ? car->GetActiveBlueprint() : int(BLUEPRINT_ACTIVE);
}

// The blueprint makes no difference to the base value and is accepted to match the other value
// functions. A car without a customisation record, such as a catalogue car, is worth 0 here.
int GetCarBaseValue(u32 handle, BLUEPRINT_NUMBER) {
    const FECarRecord* car = UsedCar(handle);
    if (car == nullptr || Db().GetCustomizationRec(*car) == nullptr) return 0;
    return car->GetCost();
}

// The flagged prices of the parts installed in the blueprint's slots.
int GetCarPartsValue(u32 handle, BLUEPRINT_NUMBER blueprint) {
    const FECarRecord* car = UsedCar(handle);
    const FECarCustomizationRecord* custom = car != nullptr ? Db().GetCustomizationRec(*car) : nullptr;
    // GetBlueprint answers null for a number it does not have, which ends below in a value of 0,
    // as a missing car or record does.
    const VehicleCustomizations* parts = custom != nullptr ? custom->GetBlueprint(BlueprintIndex(*custom, blueprint)) : nullptr;
    if (parts == nullptr) return 0;
    int value = 0;
    for (int slot = 0; slot < VehicleCustomizations::kNumSlots; ++slot) {
        DBCarPart part;
        // A slot counts when it has a part and that part is valid; empty slots add nothing.
        if (parts->GetInstalledPart(slot, custom->GetCarType(), part) && part.IsValid()) value += PartPrice(part);
    }
    return value;
}
int GetCarBodyKitsValue(u32 handle, BLUEPRINT_NUMBER blueprint) {
    const FECarRecord* car = UsedCar(handle);
    const FECarCustomizationRecord* custom = car != nullptr ? Db().GetCustomizationRec(*car) : nullptr;
    int type = 0;
    u32 kit = 0;
    // The type and kit number are read only after GetInstalledBodykit has said yes, so the zeros
    // above never reach KitPrice as a real kit.
    if (custom == nullptr || !custom->GetInstalledBodykit(BlueprintIndex(*custom, blueprint), type, kit)) return 0;
    return KitPrice(type, kit);
}

int GetCarFullValue(u32 handle, BLUEPRINT_NUMBER blueprint) {
    return GetCarBaseValue(handle, blueprint) + GetCarPartsValue(handle, blueprint) +
           GetCarBodyKitsValue(handle, blueprint);
}

float ResaleOf(int base, int parts, int kits) {
    // Base 50000, parts 10000 and kits 2000 give 20000 + 2000 + 200 = 22200.
    return 0.4f * float(base) + 0.2f * float(parts) + 0.1f * float(kits);
}

void GetResaleValue::Execute() {
    const FECarRecord* car = UsedCar(mHandle);
    // Without a car mValue keeps the value it had before the call.
    if (car == nullptr) return;
    int base = GetCarBaseValue(mHandle, mBlueprint);
    // Only the base is dropped. Parts and kits bought for the car still count at their own rates,
    // so with the numbers above 2200 would remain.
    if (CallOr0(gCarTextCalls.mNameHash, *car) == kCodeEntryCarName && CodeEntryCarIsFree()) base = 0;
    mValue = ResaleOf(base, GetCarPartsValue(mHandle, mBlueprint), GetCarBodyKitsValue(mHandle, mBlueprint));
}

void GetCarTotalValue::Execute() { mValue = float(GetCarFullValue(mHandle, mBlueprint)); }

void MaximumPurchasedCarsReached::Execute() {
    mLimit = kMaxPurchasedCars;
    // Reached as soon as the count equals the limit, since the next purchase is the one that would
    // be refused.
    mReached = Db().GetNumPurchasedCars() >= kMaxPurchasedCars;
}

void GetStockCars::Execute() {
    // Makes a repeated Execute replace the list instead of adding to it.
    mCars.clear();
    for (int i = 0; i < CarDB::kNumCarRecords; ++i) {
        // The index stays below kNumCarRecords, so the pointer is used without a null test. The
        // other lists walk the table the same way.
        const FECarRecord& car = *Db().GetCarByIndex(i);
        // The filter wants a type bit and a category bit in common: here the stock bit 1 and any
        // of the four categories in 0xF0000.
        if (car.IsFree() || !car.MatchesFilter(0xF0001)) continue;
        CarInfo info = InfoOf(car);
        info.mCost = car.GetCost();
        // The name hash comes from gCarTextCalls, so without that call the hash is 0 and the
        // record's own cost stands.
        if (info.mNameHash == kFreeStockCarName || (info.mNameHash == kCodeEntryCarName && CodeEntryCarIsFree()))
            info.mCost = 0;
        mCars.push_back(info);
    }
}

void GetPresetCars::Execute() {
    mCars.clear();
    for (int i = 0; i < CarDB::kNumCarRecords; ++i) {
        const FECarRecord& car = *Db().GetCarByIndex(i);
        // The handle of a preset car is also the key of its preset ride collection. A catalogue
        // entry whose collection is absent is left out, which is also what allows PresetMode to
        // read it below.
        if (car.IsFree() || !car.MatchesFilter(0xF0010) || PresetOf(car.mHandle) == nullptr) continue;
        CarInfo info = InfoOf(car);
        info.mMode = PresetMode(car.mHandle);
        mCars.push_back(info);
    }
}

// Falls back twice: to the default preset when the key has no collection, and again when the key
// has one but the catalogue has no car for it. If the default fails as well, mInfo stays
// untouched, and callers take its handle of 0 as "no car".
void GetPresetCarInfo::Execute() {
    u32 key = mPresetKey;
    if (PresetOf(key) == nullptr) key = CarDB::kDefaultPresetKey;
    if (PresetOf(key) == nullptr) return;
    const FECarRecord* car = Db().GetPresetCarRecord(key);
    if (car == nullptr || car->IsFree()) {
        key = CarDB::kDefaultPresetKey;
        car = PresetOf(key) != nullptr ? Db().GetPresetCarRecord(key) : nullptr;
        if (car == nullptr || car->IsFree()) return;
    }
    mInfo = InfoOf(*car);
    // A mode asked for wins over the preset's own; with Any the preset decides. The key is the one
    // finally used, so after a fallback the mode is that of the default preset.
    mInfo.mMode = mMode != RaceMode::Any ? mMode : PresetMode(key);
}

void GetCareerOrSharedCarInfo::Execute() {
    const FECarRecord* car = UsedCar(mHandle);
    // Stock and preset cars are refused here, which leaves mInfo as it was.
    if (car == nullptr || (car->mFlags & (CarDB::kTypeCareer | CarDB::kTypeShared)) == 0) return;
    mInfo = InfoOf(*car);
    mInfo.mMode = GetBlueprintType(car->GetMode());
    // The cost is the record's own, without parts or body kits.
    mInfo.mCost = car->GetCost();
    mInfo.mDamage = CareerDamageOf(*car);
}

void GetCustomizableCars::Execute() {
    mCars.clear();
    u32 vehicle = 0;
    if (mByVehicle) {
        const FECarRecord* like = UsedCar(mHandle);
        // Going on would compare every car with vehicle key 0; returning leaves the list empty.
        if (like == nullptr) return; // no car of a missing car's vehicle
        vehicle = like->mVehicleKey;
    }
    for (int i = 0; i < CarDB::kNumCarRecords; ++i) {
        const FECarRecord& car = *Db().GetCarByIndex(i);
        if (car.IsFree() || !car.MatchesFilter(CarDB::kFilterCareer)) continue;
        const RaceMode mode = GetBlueprintType(car.GetMode());
        // Any lets all modes through; otherwise the car's current mode must match exactly.
        if (mMode != RaceMode::Any && mode != mMode) continue;
        if (mByVehicle && car.mVehicleKey != vehicle) continue;
        CarInfo info = InfoOf(car);
        info.mCost = car.GetCost();
        info.mMode = mode;
        info.mDamage = CareerDamageOf(car);
        mCars.push_back(info);
    }
}

void IsCustomizableCar::Execute() {
    // Goes by the garage list itself, so a car is customisable exactly when GetCustomizableCars
    // would show it. The flag is only ever set to true here, so a car not found leaves it alone.
    GetCustomizableCars all(RaceMode::Any);
    all.Execute();
    for (const CarInfo& c : all.mCars)
        if (c.mHandle == mHandle) mCustomizable = true;
}

void CreateCustomizableCar::Execute() {
    FECarRecord* car = Db().CreateNewCustomCar(mTemplate);
    // Creation fails when a limit is reached or a table is full. mHandle is then not written, and
    // the installed calls read 0 as failure.
    if (car == nullptr || car->IsFree()) return;
    // With Any the new car keeps the mode it was created with.
    if (mMode != RaceMode::Any) car->SetMode(int(mMode));
    mHandle = car->mHandle;
}

// The mask 2 is the career bit, so a handle of a stock car deletes nothing. With false the car's
// bounty and infractions go with it and are not added to the sold totals.
void RemoveCustomizableCar::Execute() { Db().DeleteCar(mHandle, 2, false); }
// The same with the shared bit 4, so a career car cannot be removed by this command.
void RemoveSharedCar::Execute() { Db().DeleteCar(mHandle, 4, false); }

void GetPVehicleKey::Execute() {
    if (const FECarRecord* car = UsedCar(mHandle)) mKey = car->mVehicleKey;
}

// mCars and mOrigins run in parallel: entry i of one belongs to entry i of the other, so both must
// be extended together. The flags collect the origins seen, 1 for garage and 2 for preset, and 3
// means both.
void GetCarsForHub::Add(const CarInfo& car, u8 origin) {
    mCars.push_back(car);
    mOrigins.push_back(origin);
    mOriginFlags = u8(mOriginFlags | (origin == kOriginGarage ? 1 : 2));
}

void GetCarsForHub::AddPreset(u32 presetKey) {
    // The lookup replaces an unknown key with the default preset, so the car offered need not be
    // the one named.
    GetPresetCarInfo preset(presetKey, mMode);
    preset.Execute();
    // A preset with no catalogue car (not even the default's) offers nothing.
    if (preset.mInfo.mHandle != 0) Add(preset.mInfo, kOriginPreset);
}

// Builds the hub's offer by its style. A challenge style hub gives either its named preset or the
// garage cars with little damage; other hubs filter garage and preset cars by tier and fall back
// to a fixed preset. Cars are added to whatever the lists already hold, so each run takes a fresh
// command, as the callers below do.
void GetCarsForHub::Execute() {
    DALGameSource* g = DALGame::GetSource();
    DALHub_t hub = g != nullptr ? g->GetHub(mHubKey) : nullptr;
    if (hub == nullptr) return;
    const int mode = int(mMode);
    if (g->HubAttribInt(hub, kHubStyleAttrib) == kChallengeHubStyle) {
        if (g->HubIsChallenge(hub)) {
            // The mode indexes the attribute table, so only 0 to 3 may be used; Any offers nothing
            // here.
            if (mode < 4) AddPreset(g->HubAttribStringKey(hub, kChallengePresetAttrib[mode]));
        } else {
            // Cars whose damage has reached the first level are left out of this offer.
            GetCustomizableCars cars(mMode);
            cars.Execute();
            for (const CarInfo& c : cars.mCars)
                if (c.mDamage < kLevel1Damage) Add(c, kOriginGarage);
        }
    } else {
        // The 4 stands when the data layer does not supply a tier, because the result of GetInt is
        // not looked at.
        int tier = 4;
        gTheDALManager.GetInt(DALHub::kMaxCarTier, tier);
        // Both must hold. A custom hub that is no challenge still gets the garage cars.
        const bool customChallenge = g->HubIsCustom(hub) && g->HubRecordIsChallenge(hub);
        if (!customChallenge) {
            GetCustomizableCars cars(mMode);
            cars.Execute();
            for (const CarInfo& c : cars.mCars) {
                // CarInfo carries no tier, so the record is looked up again through its handle.
                const FECarRecord* car = UsedCar(c.mHandle);
                const FECarCustomizationRecord* custom = car != nullptr ? Db().GetCustomizationRec(*car) : nullptr;
                // Judged by the active blueprint alone: a car whose other blueprints are above the
                // limit still qualifies.
                if (custom != nullptr && custom->GetBlueprintTier(custom->GetActiveBlueprint()) <= tier)
                    Add(c, kOriginGarage);
            }
        }
        // A custom challenge whose own car is not allowed goes to the other branch and offers
        // preset cars, still without garage cars.
        if (customChallenge && mAllowCustomChallengeCar) {
            // A 0 means the hub record names no car for this mode; the fallback below may then
            // step in.
            const u32 car = mode < 4 ? g->HubRecordCarForMode(hub, mode) : 0;
            if (car != 0) AddPreset(car);
        } else {
            GetPresetCars presets;
            presets.Execute();
            for (const CarInfo& c : presets.mCars) {
                const FECarRecord* car = UsedCar(c.mHandle);
                const Attrib::Collection* preset = car != nullptr ? PresetOf(car->mPresetKey) : nullptr;
                // The stored byte counts from 0 and the limit from 1: byte 2 is tier 3, which a
                // limit of 3 admits and a limit of 2 does not. The mode must be equal, so Any does
                // not act as a wildcard for presets.
                if (c.mMode == mMode && preset != nullptr && PresetTierByte(preset) + 1 <= tier)
                    Add(c, kOriginPreset);
            }
        }
        // Runs after both sources, so the fallback appears only when neither had a car. The mode
        // again has to stay within the table.
        if (mCars.empty() && mode < 4) AddPreset(kFallbackPreset[mode]);
    }
    if (mMode == RaceMode::Drag) mHasWheelieEvents = g->HubHasWheelieEvents(hub);
}

// The outputs may be used only after true, since the car can be set while the record is null.
// Number 3 for "active" is refused: these commands change a blueprint and want a real index from 0
// to 2.
bool BlueprintCommand::Find(FECarRecord*& car, FECarCustomizationRecord*& custom) const {
    if (mBlueprint < 0 || mBlueprint >= FECarCustomizationRecord::kNumBlueprints) return false;
    car = UsedCar(mHandle);
    custom = car != nullptr ? Db().GetCustomizationRec(*car) : nullptr;
    return custom != nullptr;
}

void SetActiveBlueprint::Execute() {
    FECarRecord* car = nullptr;
    FECarCustomizationRecord* custom = nullptr;
    if (Find(car, custom)) mSuccess = car->SetActiveBlueprint(mBlueprint);
}

void SetBlueprintToStock::Execute() {
    FECarRecord* car = nullptr;
    FECarCustomizationRecord* custom = nullptr;
    if (!Find(car, custom) || !custom->SetBlueprintToStock(mBlueprint)) return;
    // The hub lists go by the stored tier, so it must be worked out again once the parts have
    // changed.
    custom->UpdateBlueprintTier(mBlueprint, car->mVehicleKey);
    mSuccess = true;
}

void ClearBlueprint::Execute() {
    FECarRecord* car = nullptr;
    FECarCustomizationRecord* custom = nullptr;
    // Clearing empties the blueprint but leaves its mode in place.
    if (Find(car, custom)) mSuccess = custom->ClearBlueprint(mBlueprint);
}

void ChangeCarMode::Execute() {
    FECarRecord* car = UsedCar(mHandle);
    FECarCustomizationRecord* custom = car != nullptr ? Db().GetCustomizationRec(*car) : nullptr;
    if (custom == nullptr) return;
    // Blueprint 0 is made stock and active before 1 and 2 are cleared, so the car is never left on
    // a cleared blueprint. The tiers are refreshed after that, and the mode comes last, because
    // clearing a blueprint does not change it.
    custom->SetBlueprintToStock(0);
    custom->SetActiveBlueprint(0);
    custom->ClearBlueprint(1);
    custom->ClearBlueprint(2);
    custom->UpdateBlueprintTier(car->mVehicleKey, false);
    car->SetMode(int(mMode));
}

void GetSharedBlueprintCars::Execute() {
    mCars.clear();
    for (int i = 0; i < CarDB::kNumCarRecords; ++i) {
        const FECarRecord& car = *Db().GetCarByIndex(i);
        // Shared cars of any category: type bit 4 with the four category bits.
        if (car.IsFree() || !car.MatchesFilter(0xF0004)) continue;
        const RaceMode mode = GetBlueprintType(car.GetMode());
        if (mMode != RaceMode::Any && mode != mMode) continue;
        CarInfo info = InfoOf(car);
        info.mMode = mode;
        mCars.push_back(info);
    }
}

void ApplySharedBlueprintToCar::Execute() {
    FECarRecord* target = nullptr;
    FECarCustomizationRecord* custom = nullptr;
    const FECarRecord* shared = UsedCar(mShared);
    const FECarCustomizationRecord* from = shared != nullptr ? Db().GetCustomizationRec(*shared) : nullptr;
    // Both cars need a customisation record, and Find also checks the target index. Nothing has
    // been changed up to here, so a refusal leaves the target as it was.
    if (from == nullptr || !Find(target, custom)) return;
    // A shared car's design is taken from its blueprint 0, whichever blueprint of the target
    // receives it.
    const VehicleCustomizations& blueprint = from->mBlueprints[0];
    // The target is given every valid part before the design is written, so what gets installed is
    // also in its inventory.
    for (int slot = 0; slot < VehicleCustomizations::kNumSlots; ++slot) {
        DBCarPart part;
        if (blueprint.GetInstalledPart(slot, from->GetCarType(), part) && part.IsValid())
            custom->AddPartToInventory(slot, &part);
    }
    custom->AddBodykitToInventory(from->mKitType[0], from->mKitNumber[0]);
    // The target blueprint goes back to stock before the shared design is written over it.
    custom->SetBlueprintToStock(mBlueprint);
    const VehicleCustomizations copy = blueprint;
    custom->WriteGameToRecord(mBlueprint, &copy);
    custom->SetBlueprintLocked(mBlueprint, true);
    // Last, because the tier has to reflect the parts just written.
    custom->UpdateBlueprintTier(mBlueprint, target->mVehicleKey);
    mSuccess = true;
}

// Prices what ApplySharedBlueprintToCar would add: the same slots, the same validity test, minus
// what the target owns. With an owned part of 300, a new one of 500 and a new kit of 1000 the cost
// is 1500. A part sitting in two slots is counted for each. If either record is absent mCost is
// not written.
void GetApplySharedBlueprintCost::Execute() {
    const FECarRecord* shared = UsedCar(mShared);
    const FECarRecord* target = UsedCar(mTarget);
    const FECarCustomizationRecord* from = shared != nullptr ? Db().GetCustomizationRec(*shared) : nullptr;
    const FECarCustomizationRecord* to = target != nullptr ? Db().GetCustomizationRec(*target) : nullptr;
    if (from == nullptr || to == nullptr) return;
    int cost = 0;
    for (int slot = 0; slot < VehicleCustomizations::kNumSlots; ++slot) {
        DBCarPart part;
        if (from->mBlueprints[0].GetInstalledPart(slot, from->GetCarType(), part) && part.IsValid() &&
            !to->IsPartInInventory(&part))
            cost += PartPrice(part);
    }
    // Body kits are kept apart from the part lists, so ownership is asked for by type and number.
    if (!to->IsBodykitInInventory(from->mKitType[0], from->mKitNumber[0]))
        cost += KitPrice(from->mKitType[0], from->mKitNumber[0]);
    mCost = cost;
}

void SetUpCarsForTheFirstChallengeHub::Execute() {
    FE::Career::FECareer* career = FE::Career::FECareer::sInstance;
    DALGameSource* g = DALGame::GetSource();
    if (career == nullptr) return;
    // Cleared before the hub is looked up, so an unknown hub leaves empty slots and not the cars
    // of an earlier one.
    for (int slot = 0; slot < FE::Career::FECareer::kHubSlots; ++slot) career->SetCarHandle(FE::Career::FECareer::kNoCar, 0, FE::Career::FECareer::kHubType0, slot);
    career->SetBackupCarType(FE::Career::FECareer::kNoBackupCar, 0, FE::Career::FECareer::kHubType0);
    DALHub_t hub = g != nullptr ? g->GetHub(mHubKey) : nullptr;
    if (hub == nullptr) return;
    // The race modes the hub's events have, in the order grip, drift, drag, speed.
    bool hasMode[4] = {};
    // Events are first reduced to the set of modes, so ten events of one mode still cause a single
    // search for cars. Numbers outside 0 to 3 are skipped.
    for (int i = 0; i < g->HubNumAllEvents(hub); ++i) {
        const int mode = g->HubEventVehicleMode(hub, i);
        if (mode >= 0 && mode < 4) hasMode[mode] = true;
    }
    for (int mode = 0; mode < 4; ++mode) {
        if (!hasMode[mode]) continue;
        // The false keeps a custom challenge's own car out of the offer.
        GetCarsForHub cars(mHubKey, RaceMode(mode), false);
        cars.Execute();
        // A mode offering no car, or a first car of no race mode, fills no slot.
        if (cars.mCars.empty() || int(cars.mCars[0].mMode) > 3) continue;
        // The slot follows the car's own mode, not the loop's, because the car offered can be of
        // another mode.
        career->SetCarHandle(cars.mCars[0].mHandle, 0, FE::Career::FECareer::kHubType0, int(cars.mCars[0].mMode));
    }
    // A career challenge names its own preset car.
    if (!g->HubIsChallenge(hub) || g->HubIsCustom(hub)) return;
    // The attribute counts 1 grip, 2 speed, 3 drag, 4 drift, not as the vehicle modes do.
    const RaceMode mode = GetBlueprintType(DALHubCommands::HubRaceModeToVehicleMode(g->HubAttribInt(hub, kPresetModeAttrib)));
    const u32 name = g->HubAttribStringKey(hub, kPresetNameAttrib);
    // No preset can be named in three ways: no mode, key 0, or the hash of the text NONE. The
    // slots filled above then stand as they are.
    if (mode == RaceMode::Any || name == 0 || name == stringhash32("NONE")) return;
    GetPresetCarInfo preset(name, mode);
    preset.Execute();
    if (preset.mInfo.mHandle == 0) return;
    // Slot 4 comes after the four race mode slots, so the named car displaces none of them. The
    // slot says nothing about the mode, which is why the backup type is stored with it.
    career->SetCarHandle(preset.mInfo.mHandle, 0, FE::Career::FECareer::kHubType0, 4);
    career->SetBackupCarType(u8(mode), 0, FE::Career::FECareer::kHubType0);
}

// Reads the slots that SetUpCarsForTheFirstChallengeHub fills, so that command has to run first.
// The car of the hub's first event becomes the current career car in the data layer.
void SetUpCareerCarforTheFirstChallengeHub::Execute() {
    FE::Career::FECareer* career = FE::Career::FECareer::sInstance;
    DALGameSource* g = DALGame::GetSource();
    DALHub_t hub = g != nullptr ? g->GetHub(mHubKey) : nullptr;
    if (career == nullptr || hub == nullptr || g->HubNumAllEvents(hub) < 1) return;
    const int mode = g->HubEventVehicleMode(hub, 0);
    if (mode < 0) return; // the first event has no race
    // Grip, drift, drag and speed have the slots 0-3; anything else takes slot 0.
    const int slot = mode <= 3 ? mode : 0;
    gTheDALManager.SetInt(DALCareer::kCar, int(career->GetCarHandle(0, FE::Career::FECareer::kHubType0, slot)), 0);
}

namespace {

// The car's customisation record when both exist and the slot is a car slot.
FECarCustomizationRecord* MarkerPartRecord(u32 handle, int slot) {
    // A null walk call ends here as well, so callers that got a record can use mForEachSlotPart
    // without testing it.
    if (slot < 0 || slot >= VehicleCustomizations::kNumSlots || gMarkerPartCalls.mForEachSlotPart == nullptr)
        return nullptr;
    FECarRecord* car = UsedCar(handle);
    return car != nullptr ? Db().GetCustomizationRec(*car) : nullptr;
}

} // namespace

void GetMarkerPartList::Execute() {
    mParts.clear();
    FECarCustomizationRecord* custom = MarkerPartRecord(mHandle, mSlot);
    if (custom == nullptr) return;
    // The visitor captures nothing and gets its state through the void pointer. The context lives
    // on this stack frame, so the walk has to end before Execute returns.
    struct Context {
        GetMarkerPartList* mCommand;
        FECarCustomizationRecord* mRecord;
    } context{this, custom};
    gMarkerPartCalls.mForEachSlotPart(mSlot, custom->GetCarType(), &context, [](void* at, IMarkerPart& part) {
        Context& c = *static_cast<Context*>(at);
        // Tiers from 1 up to the limit are offered; 0 and below are not. Parts the car owns or
        // cannot use in its mode are dropped too.
        const int tier = part.GetTier();
        if (tier <= 0 || tier > c.mCommand->mHighestTier || part.GetIsInInventory(c.mRecord) ||
            !part.IsValidForMode(c.mRecord->GetMode()))
            return;
        // A part can be installed without being in the inventory, so each blueprint in use is
        // checked as well.
        for (int b = 0; b < FECarCustomizationRecord::kNumBlueprints; ++b)
            if (c.mRecord->IsBlueprintUsed(b) && part.GetIsInstalled(c.mRecord, BLUEPRINT_NUMBER(b))) return;
        c.mCommand->mParts.push_back({part.GetHALIDHash(), tier, false});
    });
}

void AddMarkerPartToInventory::Execute() {
    FECarCustomizationRecord* custom = MarkerPartRecord(mHandle, mSlot);
    if (custom == nullptr) return;
    struct Context {
        AddMarkerPartToInventory* mCommand;
        FECarCustomizationRecord* mRecord;
    } context{this, custom};
    gMarkerPartCalls.mForEachSlotPart(mSlot, custom->GetCarType(), &context, [](void* at, IMarkerPart& part) {
        Context& c = *static_cast<Context*>(at);
        // The hash alone does not settle it; the tier must agree too. The walk does not stop at a
        // match, so every part that fits both is added.
        if (part.GetHALIDHash() != c.mCommand->mPartIdHash || part.GetTier() != c.mCommand->mTier) return;
        if (const DBCarPart* p = part.GetPart(); p != nullptr && p->IsValid())
            c.mRecord->AddPartToInventory(c.mCommand->mSlot, p);
    });
}

} // namespace DALVehicleCommands

namespace {

// On false the output keeps its old content, because it is cleared only once the car is known to
// have a record. On true entry n describes blueprint n.
bool BlueprintInfoOf(unsigned handle, std::vector<DALBlueprintInfo>& out) {
    const FECarRecord* car = CarDB::ActiveDatabase().GetCarRecordByHandle(handle);
    if (car == nullptr || car->IsFree() || car->GetCustomizationRec() == nullptr) return false;
    out.clear();
    for (int n = 0; n < FECarCustomizationRecord::kNumBlueprints; ++n) {
        DALBlueprintInfo info{}; // blueprint names are not kept yet
        info.mBytes[DALBlueprintInfo::kActiveByte] = n == car->GetActiveBlueprint() ? 1 : 0;
        info.mBytes[DALBlueprintInfo::kUsedByte] = car->IsBlueprintUsed(n) ? 1 : 0;
        info.mBytes[DALBlueprintInfo::kLockedByte] = car->GetBlueprintLocked(n) ? 1 : 0;
        out.push_back(info);
    }
    return true;
}

// The record of a blueprint of a car with a customisation record.
FEBlueprintStats* BlueprintStatsOf(unsigned handle, int blueprint) {
    // The pointer returned leads into the database record itself: what is written through it
    // changes the car's statistics, and it must not be kept beyond the life of that car.
    const FECarRecord* car = CarDB::ActiveDatabase().GetCarRecordByHandle(handle);
    FECarCustomizationRecord* custom = car != nullptr && !car->IsFree() ? car->GetCustomizationRec() : nullptr;
    if (custom == nullptr || blueprint < 0 || blueprint >= FECarCustomizationRecord::kNumBlueprints) return nullptr;
    return &custom->mStats[blueprint];
}

} // namespace

namespace DALVehicleCommands {

// Takes the statistics, mode and vehicle key at construction, so later races do not change what
// this summary shows. Any early return leaves mValid as it was initialised, and Execute then shows
// the empty summary.
GetBlueprintSummary::GetBlueprintSummary(u32 handle, int blueprint) : mHandle(handle), mBlueprint(blueprint) {
    if (blueprint < 0 || blueprint >= FECarCustomizationRecord::kNumBlueprints) return;
    FECarRecord* car = UsedCar(handle);
    const FECarCustomizationRecord* custom = car != nullptr ? Db().GetCustomizationRec(*car) : nullptr;
    if (custom == nullptr) return;
    mValid = true;
    mStats = custom->mStats[blueprint];
    mCarMode = car->GetMode();
    mVehicleKey = car->mVehicleKey;
}

void GetBlueprintSummary::Execute() {
    // Everything is reset before the validity test, so an invalid summary shows zeros and the
    // placeholder name, and figures a mode does not use stay 0.
    mRaces = mWins = mTotalled = 0;
    for (float& v : mEngine) v = 0.0f;
    for (float& v : mMode) v = 0.0f;
    bSafeStrCpy(mPlayerName, "UNKNOWN PLAYER", int(sizeof mPlayerName));
    if (!mValid) return;
    mRaces = mStats.mA, mWins = mStats.mB, mTotalled = mStats.mC;
    // The blueprint's parts written into a private copy of the car's
    // attributes, so each blueprint shows its own figures.
    Attrib::Gen::pvehicle pv(mVehicleKey, 0);
    // The parts come from the live record, unlike the statistics. If the car has been removed
    // since, the figures are those of the vehicle without its parts.
    const FECarRecord* car = UsedCar(mHandle);
    const FECarCustomizationRecord* custom = car != nullptr ? Db().GetCustomizationRec(*car) : nullptr;
    if (custom != nullptr && pv.IsValid()) {
        auto ride = std::make_unique<RideInfo>();
        ride->Init(custom->GetCarType(), 0, 0, 0, 0, nullptr);
        // Must happen before the performance figures are computed below, since those are read from
        // pv. A blueprint that cannot be written leaves the attributes alone.
        if (custom->WriteRecordIntoRide(mBlueprint, ride.get())) ride->WriteTo(pv, true);
    }
    // A mode outside 0 to 3 is computed as 0, which matches the default branch of the switch.
    const Physics::Info::BluePrintType bp = mCarMode >= 0 && mCarMode <= 3 ? mCarMode : 0;
    const Physics::Info::CorrectedPerformance perf(pv, bp);
    const float* f = perf.mStats.mFigures;
    const Attrib::Gen::vehicle v = Attrib::Gen::ResolveVehicle(&pv);
    constexpr float kPoundsPerKg = 2.2046f;
    // Mass is converted for display: 1500 kg gives 3306.9 pounds.
    const float engine[7] = {f[30], f[31], f[32], f[33], kPoundsPerKg * v.GetLayout().MASS, v.GetLayout().RED_LINE, f[35]};
    for (int i = 0; i < 7; ++i) mEngine[i] = engine[i];
    // The first n figures come from the blueprint's recorded statistics; the computed ones follow
    // directly after them.
    auto record = [&](int n) {
        for (int i = 0; i < n; ++i) mMode[i] = mStats.GetValue(i);
    };
    // Each mode fills mMode from the front without gaps: drift 4 figures, drag and speed 7, grip
    // 5.
    switch (mCarMode) {
    case 1: // drift
        record(2);
        mMode[2] = f[12], mMode[3] = f[13];
        break;
    case 2: // drag
        record(4);
        mMode[4] = f[9], mMode[5] = f[7], mMode[6] = f[8];
        break;
    case 3: // speed
        record(4);
        mMode[4] = f[10], mMode[5] = f[2], mMode[6] = f[0] + f[3];
        break;
    default: // grip, and any other mode
        record(2);
        mMode[2] = f[1], mMode[3] = f[0], mMode[4] = f[5];
        break;
    }
}

} // namespace DALVehicleCommands

namespace {

// The data layer's game source reaches the commands through these.
struct InstallVehicleCalls {
    // Runs when the static object below is constructed at program start, so the calls are in place
    // without anyone asking for it.
    InstallVehicleCalls() {
        DALVehicleCommands::gCarRecordCalls.mBlueprintInfo = BlueprintInfoOf;
        DALVehicleCommands::gCarRecordCalls.mBlueprintStats = BlueprintStatsOf;
        gDALVehicleCalls.mActiveBlueprintNumber = [](uint32_t car) { return DALVehicleCommands::ActiveBlueprintNumber(car); };
        gDALVehicleCalls.mCarTotalValue = [](uint32_t car, int blueprint) {
            // 3 is let through because it means the active blueprint; other numbers have no
            // meaning as a BLUEPRINT_NUMBER.
            if (blueprint < 0 || blueprint > 3) return 0;
            DALVehicleCommands::GetCarTotalValue c(car, BLUEPRINT_NUMBER(blueprint));
            c.Execute();
            return int(c.mValue);
        };
        gDALVehicleCalls.mCreateCustomizableCar = [](uint32_t templ, int mode) {
            DALVehicleCommands::CreateCustomizableCar c(templ, DALVehicleCommands::GetBlueprintType(mode));
            c.Execute();
            return c.mHandle != 0;
        };
        gDALVehicleCalls.mSetUpCarsForTheFirstChallengeHub = [](uint32_t hub) {
            DALVehicleCommands::SetUpCarsForTheFirstChallengeHub c(hub);
            c.Execute();
        };
        gDALVehicleCalls.mSetUpCareerCarForTheFirstChallengeHub = [](uint32_t hub) {
            DALVehicleCommands::SetUpCareerCarforTheFirstChallengeHub c(hub);
            c.Execute();
        };
        gDALVehicleCalls.mCarPresetKey = [](uint32_t handle) {
            const FECarRecord* car = CarDB::ActiveDatabase().GetCarRecordByHandle(handle);
            return car != nullptr ? car->mPresetKey : 0u;
        };
        gDALVehicleCalls.mPresetCarHandle = [](uint32_t key) {
            const FECarRecord* car = CarDB::ActiveDatabase().GetPresetCarRecord(key);
            // A missing car is reported as kNoCar here, not as the 0 other calls use.
            return car != nullptr ? car->mHandle : CarDB::kNoCar;
        };
        // The car texts have no short name of their own yet: the name stands for it.
        gDALVehicleCalls.mPresetCarInfo = [](uint32_t key, int mode, uint32_t& handle, uint32_t& name,
                                             uint32_t& shortName) {
            DALVehicleCommands::GetPresetCarInfo c(key, DALVehicleCommands::GetBlueprintType(mode));
            c.Execute();
            // The outputs are written only on success, so a caller's values survive a false.
            if (c.mInfo.mHandle == 0) return false;
            handle = c.mInfo.mHandle, name = c.mInfo.mNameHash, shortName = c.mInfo.mNameHash;
            return true;
        };
        gDALVehicleCalls.mHubHasCars = [](uint32_t hub, int mode) {
            // Builds the whole offer just to see whether it is empty, fallback preset included, so
            // the answer agrees with the list a player would get.
            DALVehicleCommands::GetCarsForHub c(hub, DALVehicleCommands::GetBlueprintType(mode), false);
            c.Execute();
            return !c.mCars.empty();
        };
        gDALVehicleCalls.mCreateCustomizableCarHandle = [](uint32_t templ, int mode) {
            DALVehicleCommands::CreateCustomizableCar c(templ, DALVehicleCommands::GetBlueprintType(mode));
            c.Execute();
            // 0 when the car could not be made.
            return c.mHandle;
        };
        gDALVehicleCalls.mCarVehicleKey = [](uint32_t car) {
            DALVehicleCommands::GetPVehicleKey c(car);
            c.Execute();
            return c.mKey;
        };
        gDALVehicleCalls.mMarkerPartList = [](uint32_t car, int slot, int tier, uint32_t* hashes, int* tiers, int max) {
            DALVehicleCommands::GetMarkerPartList c(car, slot, tier);
            c.Execute();
            int n = 0;
            for (const DALVehicleCommands::CarPartMarkerInfo& part : c.mParts) {
                // Stops at the room the caller has and returns the number written, not the number
                // found: five parts with max 3 give 3.
                if (n >= max) break;
                hashes[n] = part.mPartIdHash, tiers[n] = part.mTier, ++n;
            }
            return n;
        };
        gDALVehicleCalls.mLastKingCar = [](uint32_t& car, int& mode) {
            const FEPlayerCarDB& db = CarDB::ActiveDatabase();
            car = db.GetLastAwardedKingCar();
            mode = db.GetLastAwardedKingCarType();
            // True whatever the database holds, so the caller has to judge from the car value
            // whether one was awarded.
            return true;
        };
    }
} sInstallVehicleCalls;

} // namespace
