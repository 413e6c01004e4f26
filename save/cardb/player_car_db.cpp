// The player car database: its tables, the owned cars' life cycle and the
// saved block.
#include "save/cardb/player_car_db.h"

#include "save/cardb/car_catalogue_format.h"

#include "cars/data/preset_ride_format.h"
#include "cars/data/preset_skins.h"
#include "cars/data/ride_info.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/bfile.h"
#include "sim/attrib/database.h"
#include "physics/vehicle/vehicle_format.h"

#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {
// Fills a fixed array of car records from the attribute database, turns chosen ones into owned
// cars, and packs the whole state into a big-endian block of fixed size. Default empties
// everything and then adds the fallback car, the presets, the front-end entries and the stock
// cars, in that order. CreateNewCustomCar copies such a catalogue record through CreateCar and
// gives it a customisation and a career record, which the car reaches by one-byte handles equal to
// their array indexes. Customisation records keep their parts as lists in one shared pool.
// LoadBlock reads a block into a scratch database, checks handles, lists and blueprints there, and
// then reads it again into the live one.
constexpr u32 kModelKey = Attrib::StringHash32("MODEL"); // the pvehicle's model name (a string key)
// The pvehicle's reference to its front-end entry.
constexpr u32 kFrontEndRefKey = Attrib::StringHash32("frontend");

// The collection key of that pvehicle's front-end reference; 0 without the
// pvehicle or the reference.
u32 FrontEndKeyOf(const Attrib::Collection* vehicle) {
    if (vehicle == nullptr) return 0;
    const Attrib::Instance in(vehicle);
    const auto* ref = static_cast<const Attrib::RefSpec*>(in.GetAttributePointer(kFrontEndRefKey, 0));
    return ref != nullptr ? ref->GetCollectionKey() : 0;
}

// A refused creation puts the record back as it lay, keys included, so that
// nothing of the attempt is left in the saved block.
void PutBack(FECarRecord& to, const FECarRecord& from) {
    // Restoring the handle also makes the slot free again. The padding byte is left out because
    // creation does not touch it.
    to.mHandle = from.mHandle, to.mFEKey = from.mFEKey, to.mVehicleKey = from.mVehicleKey;
    to.mPresetKey = from.mPresetKey, to.mFlags = from.mFlags;
    to.mCustomization = from.mCustomization, to.mCareer = from.mCareer, to.mSkinned = from.mSkinned;
}

// Keyed attributes of a collection, inherited ones included; 0 (or "", or no
// collection) when missing, as the attribute database's empty defaults read.
template <class T>
T ValueOf(const Attrib::Collection* c, u32 key) {
    if (c == nullptr) return T(0);
    const Attrib::Instance in(c);
    // The bytes are read as T with no type check, so the caller must name the type the attribute
    // is stored as.
    const auto* v = static_cast<const T*>(in.GetAttributePointer(key, 0));
    return v != nullptr ? *v : T(0);
}

// Compared with an attribute's type before its element is read as a RefSpec.
constexpr u32 kRefSpecType = Attrib::StringHash32("Attrib::RefSpec");

// A reference attribute's collection; an attribute of another type is no
// reference (a 12-byte read of a smaller value would leave it).
const Attrib::Collection* RefOf(const Attrib::Collection* c, u32 key, u32 classKey) {
    if (c == nullptr) return nullptr;
    const Attrib::Instance in(c);
    const Attrib::Attribute a = in.Get(key);
    if (a.GetType() != kRefSpecType) return nullptr;
    const auto* ref = static_cast<const Attrib::RefSpec*>(a.GetElementPointer(0));
    // The reference supplies just the collection key. The class to search is the caller's
    // classKey, so a wrong class here finds another collection or none.
    return ref != nullptr ? Attrib::FindCollection(classKey, ref->GetCollectionKey()) : nullptr;
}

// Gives an empty string instead of null for a missing vehicle or name, so callers can compare the
// result or read its first character without a test.
const char* ModelNameOf(const Attrib::Collection* vehicle) {
    if (vehicle == nullptr) return "";
    const Attrib::Instance in(vehicle);
    const auto* key = static_cast<const Attrib::StringKey*>(in.GetAttributePointer(kModelKey, 0));
    return key != nullptr && key->GetString() != nullptr ? key->GetString() : "";
}

// Null when there is no database. The catalogue phases then return without adding a car, so
// Default still completes.
const Attrib::Class* ClassOf(u32 key) {
    const Attrib::Database* db = Attrib::Database::Get();
    return db != nullptr ? db->GetClass(key) : nullptr;
}

// The type bit a catalogue entry's preset category gives: 1 the category-1
// kind, 0 the other; any other value keeps what the record has.
u32 PresetTypeOf(s32 category, u32 otherwise) {
    // Category 1 gives kTypePresetCategory1 and category 0 gives kTypePreset. For category 2 the
    // preset phase would get the kTypePreset it passes in, while the front-end phase keeps the
    // flags the record already has.
    return category == 1 ? CarDB::kTypePresetCategory1 : category == 0 ? CarDB::kTypePreset : otherwise;
}

// The first car record (in class order) whose model name is modelName; null when none.
const Attrib::Collection* CarRecordOfModel(const char* modelName) {
    const Attrib::Class* cars = ClassOf(CarCatalogue::kCarClass);
    if (cars == nullptr || modelName == nullptr) return nullptr;
    // A key of 0 ends the walk. The scan starts afresh on every call, and the catalogue phases
    // make one for each candidate that reaches the platform test, so the cost grows with both
    // classes.
    for (Attrib::Key k = cars->GetFirstCollection(); k != 0; k = cars->GetNextCollection(k)) {
        const Attrib::Collection* car = cars->GetCollection(k);
        if (car == nullptr) continue;
        const Attrib::Instance in(car);
        const auto* name = static_cast<const Ptr32<const char>*>(in.GetAttributePointer(CarCatalogue::kModelName, 0));
        // Both the attribute and the text pointer stored in it can be null. The comparison is
        // case-sensitive and needs the whole name to match.
        if (name != nullptr && name->Get() != nullptr && std::strcmp(name->Get(), modelName) == 0) return car;
    }
    return nullptr;
}

// One hook for the whole program, run at the end of every Default. The constructor calls Default,
// so the hook also runs on the scratch database LoadBlock builds: it must work on the reference it
// is given. It must not call CarDB::ActiveDatabase, whose first call may still be constructing the
// database at that moment.
CarDB::DefaultedHook sDefaultedHook = nullptr;

// Scans in the same order as CreateNewCarRecord, so the record found here is the one that call
// takes next. Callers copy it first to have something for PutBack.
const FECarRecord* FirstFree(const FECarRecord* cars) {
    for (int i = 0; i < CarDB::kNumCarRecords; ++i)
        if (cars[i].IsFree()) return &cars[i];
    return nullptr;
}
} // namespace

// Construction already fills in the whole catalogue through Default, so making even a temporary
// database costs a full pass over the attribute classes.
FEPlayerCarDB::FEPlayerCarDB() {
    for (FECarCustomizationRecord& c : mCustomizations) c.SetHandle(CarDB::kNoHandle);
    mDefaulting = 0;
    Default();
}

// The handle alone marks a record free. The other fields keep their old values until
// CreateNewCarRecord clears them, and SaveBlock writes them out meanwhile.
void FEPlayerCarDB::DeleteAllCars() {
    for (FECarRecord& car : mCars) car.mHandle = CarDB::kNoCar;
}

void FEPlayerCarDB::DeleteAllCustomizations() {
    // The pool is reset whole by Default; the lists go with their records here.
    for (FECarCustomizationRecord& c : mCustomizations) {
        c.SetHandle(CarDB::kNoHandle);
        c.Default(&mPartPool);
    }
}

void FEPlayerCarDB::DeleteAllCareerRecords() {
    for (FECareerRecord& r : mCareers) r.mHandle = CarDB::kNoHandle;
}

void FEPlayerCarDB::Default() {
    // Stays 1 through all the phases and the hook, so code called from here can tell a reset from
    // normal play. The byte is part of the saved block as well.
    mDefaulting = 1;
    DeleteAllCars();
    DeleteAllCustomizations();
    DeleteAllCareerRecords();
    // Comes after DeleteAllCustomizations, because each customisation record's Default is handed
    // the pool its lists lie in.
    mPartPool.Default();
    // All the records have just been freed, so this car takes slot 0.
    if (FECarRecord* fallback = CreateNewPresetCar(CarDB::kFallbackPreset)) {
        // The handle must stop being the preset's key. SetCarToPreset fills the first record with
        // a given handle, so if AddPresetCars met the same preset later, it would refill this
        // record and leave the new one without its keys.
        fallback->mHandle = CarDB::kFallbackHandle;
        fallback->mFlags = CarDB::kFallbackFlags;
    }
    // The fallback car above and the stock cars below are not counted. Those are bounded just by
    // the free records left.
    int count = 0; // catalogue records of the preset and front-end phases
    AddPresetCars(count);
    AddFrontEndCars(count);
    AddStockCars();
    mSoldBounty = 0;
    mSoldEvaded = mSoldBusted = 0;
    mSoldInfractions1.Default();
    mSoldInfractions2.Default();
    mKingCar = CarDB::kNoCar;
    mKingCarType = 0;
    // Runs last so that the hook sees a complete catalogue and can change it, while mDefaulting is
    // still 1.
    if (sDefaultedHook != nullptr) sDefaultedHook(*this);
    mDefaulting = 0;
}

void FEPlayerCarDB::AddPresetCars(int& count) {
    const Attrib::Class* presets = ClassOf(Attrib::Gen::kPresetRideClass);
    if (presets == nullptr) return;
    for (Attrib::Key k = presets->GetFirstCollection(); k != 0; k = presets->GetNextCollection(k)) {
        const Attrib::Collection* preset = presets->GetCollection(k);
        if (preset == nullptr) continue;
        const s32 category = ValueOf<s32>(preset, CarDB::kPresetCategoryKey);
        // A preset without the category attribute reads as 0 and is kept.
        if (category == 2 || category == 3) continue;
        bServiceFileSystem();
        const Attrib::Gen::presetride ride(k, 0);
        const Attrib::Collection* vehicle =
            Attrib::FindCollection(Attrib::Gen::kPVehicleClass, ride.GetLayout().CarType.mCollection);
        // A preset needs an existing vehicle, a model allowed on this platform and a front-end
        // entry for that vehicle. Failing any of these costs neither a record nor a place in the
        // count.
        if (vehicle == nullptr || !IsCarValidForThisPlatform(ModelNameOf(vehicle)) ||
            RefOf(vehicle, CarCatalogue::kFrontEndRef, CarCatalogue::kFrontEndClass) == nullptr)
            continue;
        if (count >= CarDB::kMaxCatalogueRecords) return;
        FECarRecord* car = CreateNewPresetCar(u32(k));
        // Counted even when no record could be made, so the limit here is on presets tried.
        // AddFrontEndCars counts just the records it gets.
        ++count;
        // Replaces the flags creation has set. For category 0 the result is the same, and for
        // category 1 the type bit becomes kTypePresetCategory1.
        if (car != nullptr) car->mFlags = PresetTypeOf(category, CarDB::kTypePreset) | CarDB::kCategoryBits;
    }
}

void FEPlayerCarDB::AddFrontEndCars(int& count) {
    const Attrib::Class* entries = ClassOf(CarCatalogue::kFrontEndClass);
    if (entries == nullptr) return;
    for (Attrib::Key k = entries->GetFirstCollection(); k != 0; k = entries->GetNextCollection(k)) {
        const Attrib::Collection* entry = entries->GetCollection(k);
        // Takes just the direct children of the kCarEntriesParent collection. Entries with no
        // parent, or further down the tree, are passed over.
        if (entry == nullptr || entry->GetParent() == nullptr ||
            entry->GetParent()->GetKey() != CarCatalogue::kCarEntriesParent)
            continue;
        const s32 category = ValueOf<s32>(entry, CarDB::kPresetCategoryKey);
        // Category 2 is let through here, unlike in the preset phase, and keeps the type that
        // FECarRecord::Default gives it.
        if (category == 3) continue;
        bServiceFileSystem();
        const Attrib::Collection* vehicle = RefOf(entry, CarCatalogue::kVehicle, Attrib::Gen::kPVehicleClass);
        if (vehicle == nullptr || !IsCarValidForThisPlatform(ModelNameOf(vehicle))) continue;
        // The key comes from the vehicle's own reference and not from the entry being walked, so
        // the two can differ when several entries share one vehicle.
        const u32 feKey = FrontEndKeyOf(vehicle);
        const u32 skin = ValueOf<u32>(entry, CarCatalogue::kPresetCar);
        FECarRecord* car = nullptr;
        if (skin != CarCatalogue::kNoPresetCar) {
            // A skin met at the limit ends the phase; a plain car is only skipped.
            if (count >= CarDB::kMaxCatalogueRecords) return;
            car = CreateNewSkinnedCar(skin, feKey, vehicle->GetKey());
            if (car != nullptr) ++count;
        } else {
            if (count >= CarDB::kMaxCatalogueRecords) continue;
            car = CreateNewCarRecord();
            if (car != nullptr) {
                ++count;
                // Both keys go in before Default, which looks up the category and the stock mark
                // through mFEKey.
                car->mFEKey = feKey;
                car->mVehicleKey = vehicle->GetKey();
                car->Default();
            }
        }
        if (car != nullptr) car->mFlags = PresetTypeOf(category, car->mFlags) | CarDB::kCategoryBits;
    }
}

void FEPlayerCarDB::AddStockCars() {
    const Attrib::Collection* list = Attrib::FindCollection(CarCatalogue::kCarListClass, CarCatalogue::kStockCarList);
    if (list == nullptr) return;
    const Attrib::Instance in(list);
    const Attrib::Attribute cars = in.Get(CarCatalogue::kStockCars);
    // Checked once for the whole array, since the elements below are read as RefSpec without a
    // further test.
    if (cars.GetType() != kRefSpecType) return;
    for (unsigned i = 0; i < cars.GetLength(); ++i) {
        const auto* ref = static_cast<const Attrib::RefSpec*>(cars.GetElementPointer(i));
        if (ref == nullptr) continue;
        const Attrib::Collection* vehicle = Attrib::FindCollection(Attrib::Gen::kPVehicleClass, ref->GetCollectionKey());
        if (vehicle == nullptr || vehicle->IsDynamic()) continue;
        const char* model = ModelNameOf(vehicle);
        if (!IsCarValidForThisPlatform(model) ||
            RefOf(vehicle, CarCatalogue::kFrontEndRef, CarCatalogue::kFrontEndClass) == nullptr)
            continue;
        // The override is read while the list is built, so switching it later has no effect until
        // the next Default.
        const bool shown = ValueOf<u8>(vehicle, CarCatalogue::kShowInFE) != 0 || CarDB::ShowAllCarsInFE;
        if (!shown || model[0] == '\0') continue;
        FECarRecord* car = CreateNewCarRecord();
        if (car == nullptr) return; // no phase after this one needs a record
        // As in the front-end phase, the keys must be in place before Default derives the flags
        // from them. The record keeps its slot index as its handle.
        car->mFEKey = FrontEndKeyOf(vehicle);
        car->mVehicleKey = vehicle->GetKey();
        car->Default();
    }
}

FECarRecord* FEPlayerCarDB::CreateNewSkinnedCar(u32 skinKey, u32 feKey, u32 vehicleKey) {
    // Looked up before a record is taken, so an unknown skin leaves nothing to undo.
    if (FindFEPresetSkin(skinKey) == nullptr) return nullptr;
    FECarRecord* car = CreateNewCarRecord();
    if (car == nullptr) return nullptr;
    car->mFEKey = feKey;
    car->mVehicleKey = vehicleKey;
    car->Default();
    // BuildRideForPlayer passes the handle to FindFEPresetSkin, so a skinned car must carry the
    // skin's key here and not its slot index.
    car->mHandle = skinKey;
    // Must follow Default, which clears this mark.
    car->mSkinned = 1;
    return car;
}

bool FEPlayerCarDB::IsCarValidForThisPlatform(const char* modelName) {
    // A model that no car record names reads as 0 and so counts as not valid.
    return ValueOf<u8>(CarRecordOfModel(modelName), CarCatalogue::kValidOnPlatform) != 0;
}

u32 FEPlayerCarDB::GetDefaultCar() {
    const Attrib::Collection* fe = Attrib::FindCollection(CarCatalogue::kFrontEndClass, CarCatalogue::kDefaultFrontEnd);
    if (fe == nullptr) return 0;
    const Attrib::Instance in(fe);
    const Attrib::Attribute a = in.Get(CarCatalogue::kDefaultPresetCar);
    // The type is tested before the read, as in RefOf, but the key is returned without checking
    // that its collection exists. A result of 0 means there is no default.
    const auto* ref = a.GetType() == kRefSpecType ? static_cast<const Attrib::RefSpec*>(a.GetElementPointer(0)) : nullptr;
    return ref != nullptr ? ref->GetCollectionKey() : 0;
}

// Slot indexes, preset keys and skin keys share this one number space, and the first match in
// array order wins. The search does not skip free records: asking for kNoCar returns the first
// free one, which is why CreateCar and DeleteCar test IsFree afterwards.
FECarRecord* FEPlayerCarDB::GetCarRecordByHandle(u32 handle) {
    for (FECarRecord& car : mCars)
        if (car.mHandle == handle) return &car;
    return nullptr;
}

// Several records can share a vehicle, so the type bit is tested too. Of the stock ones the first
// in array order is returned.
FECarRecord* FEPlayerCarDB::GetStockCarRecord(u32 vehicleKey) {
    for (FECarRecord& car : mCars)
        if (!car.IsFree() && car.mVehicleKey == vehicleKey && (car.mFlags & CarDB::kTypeStock) != 0) return &car;
    return nullptr;
}

// Matches mPresetKey and not the handle, so it also works where the two differ. Cars made by
// CreateCar do not match by a real preset key, as their mPresetKey stays 0.
FECarRecord* FEPlayerCarDB::GetPresetCarRecord(u32 presetKey) {
    for (FECarRecord& car : mCars)
        if (!car.IsFree() && car.mPresetKey == presetKey && (car.mFlags & (CarDB::kTypePreset | CarDB::kTypePresetCategory1)) != 0)
            return &car;
    return nullptr;
}

FECarRecord* FEPlayerCarDB::GetCarByIndex(int i) { return i >= 0 && i < CarDB::kNumCarRecords ? &mCars[i] : nullptr; }

// The handle is the array index, and kNoHandle falls outside the range and gives null. A record in
// range is returned even when it is free, unlike in GetCareerRecordByHandle.
FECarCustomizationRecord* FEPlayerCarDB::GetCustomizationRecordByHandle(u8 handle) {
    return handle < CarDB::kNumCustomizations ? &mCustomizations[handle] : nullptr;
}

const FECarCustomizationRecord* FEPlayerCarDB::GetCustomizationRec(const FECarRecord& car) const {
    return car.mCustomization < CarDB::kNumCustomizations ? &mCustomizations[car.mCustomization] : nullptr;
}

// A free record gives null as well, so history must be read before the record is released.
FECareerRecord* FEPlayerCarDB::GetCareerRecordByHandle(u8 handle) {
    return handle < CarDB::kNumCareerRecords && !mCareers[handle].IsFree() ? &mCareers[handle] : nullptr;
}

// Takes the first free slot and uses its index as the handle: with slots 0 to 4 taken, the new car
// gets handle 5. Setting the handle claims the slot, so the next call moves on to another. Preset
// and skinned cars have the handle replaced afterwards.
FECarRecord* FEPlayerCarDB::CreateNewCarRecord() {
    for (int i = 0; i < CarDB::kNumCarRecords; ++i) {
        FECarRecord& car = mCars[i];
        if (!car.IsFree()) continue;
        car.mCustomization = car.mCareer = CarDB::kNoHandle;
        car.mFlags = 0;
        car.mSkinned = 0;
        // The slot may still hold the keys of a deleted car, so they are cleared before it is used
        // again.
        car.mFEKey = car.mVehicleKey = car.mPresetKey = 0;
        car.mHandle = u32(i);
        return &car;
    }
    return nullptr;
}

FECarCustomizationRecord* FEPlayerCarDB::CreateNewCustomizationRecord() {
    for (int i = 0; i < CarDB::kNumCustomizations; ++i) {
        FECarCustomizationRecord& c = mCustomizations[i];
        if (!c.IsFree()) continue;
        c.Default(&mPartPool);
        // The index serves as the handle, which is what a car's mCustomization is resolved by and
        // what CheckDatabase demands of a loaded record.
        c.SetHandle(u8(i));
        return &c;
    }
    return nullptr;
}

FECareerRecord* FEPlayerCarDB::CreateNewCareerRecord() {
    for (int i = 0; i < CarDB::kNumCareerRecords; ++i) {
        FECareerRecord& r = mCareers[i];
        if (!r.IsFree()) continue;
        r.Default();
        // Set after Default, and equal to the index as for customisation records.
        r.mHandle = u8(i);
        return &r;
    }
    return nullptr;
}

// Copies the template's keys into a new record with a customisation of its own but no career
// record. It returns null when the template is unknown or free, or when either kind of record has
// run out.
FECarRecord* FEPlayerCarDB::CreateCar(u32 templateHandle, u32 flags) {
    const FECarRecord* source = GetCarRecordByHandle(templateHandle);
    if (source == nullptr || source->IsFree()) return nullptr;
    const FECarRecord templ(*source);
    const FECarRecord* free = FirstFree(mCars);
    if (free == nullptr) return nullptr;
    const FECarRecord was(*free);
    // Cannot be null, because FirstFree has just found a free record and nothing has taken one
    // since.
    FECarRecord* car = CreateNewCarRecord();
    car->mFEKey = templ.mFEKey, car->mVehicleKey = templ.mVehicleKey, car->mFlags = templ.mFlags;
    FECarCustomizationRecord* custom = CreateNewCustomizationRecord();
    if (custom == nullptr) {
        // Without this the slot would stay claimed by a car that the caller never gets.
        PutBack(*car, was);
        return nullptr;
    }
    car->mCustomization = custom->GetHandle();
    // The low half, which holds the type bits, comes from the caller and the high half with the
    // category bits from the template. For example, flags 0x8 with a template of 0x00020001 give
    // 0x00020008.
    car->mFlags = (flags & 0xFFFFu) | (templ.mFlags & 0xFFFF0000u);
    // Taken from the template, whose vehicle key the new car shares, so both resolve to the same
    // type.
    custom->SetCarType(templ.GetType());
    custom->SetBlueprintToStockFast(0, nullptr);
    return car;
}

// Builds an owned car in three steps: CreateCar for the car and customisation records, then a
// career record, then the three blueprints according to the template's kind. Any refusal leaves
// the car record as it was before the call.
FECarRecord* FEPlayerCarDB::CreateNewCustomCar(u32 templateHandle) {
    const FECarRecord* source = GetCarRecordByHandle(templateHandle);
    if (source == nullptr || source->IsFree()) return nullptr;
    const FECarRecord templ(*source);
    const bool preset = (templ.mFlags & (CarDB::kTypePreset | CarDB::kTypePresetCategory1)) != 0;
    // Two separate limits apply: a preset template is held to the awarded cars, any other to the
    // purchased ones. Awarded cars therefore use up no purchase places.
    if (preset ? GetNumCars(CarDB::kFilterAwarded) >= CarDB::kMaxAwardedCars : GetNumPurchasedCars() >= CarDB::kMaxPurchasedCars)
        return nullptr;
    const FECarRecord* free = FirstFree(mCars);
    if (free == nullptr) return nullptr;
    // Copied before CreateCar runs, because that call overwrites this very slot and the career
    // step can still fail.
    const FECarRecord was(*free);
    // Passing kFilterCareer as the type bits replaces the template's type, so the kind of template
    // is tested on templ from here on.
    FECarRecord* car = CreateCar(templateHandle, CarDB::kFilterCareer);
    if (car == nullptr) return nullptr;
    FECareerRecord* career = CreateNewCareerRecord();
    FECarCustomizationRecord* custom = GetCustomizationRec(*car);
    if (career == nullptr) {
        // The customisation record was already claimed by CreateCar, so it and its parts go back
        // to the pool before the car record is restored.
        if (custom != nullptr) custom->Release(&mPartPool);
        PutBack(*car, was);
        return nullptr;
    }
    car->mCareer = career->mHandle;
    if (custom == nullptr) return car;
    const int carType = custom->GetCarType();
    if (preset) {
        // The preset key of a catalogue preset is its handle.
        const Attrib::Gen::presetride ride(Attrib::Key(templ.mPresetKey != 0 ? templ.mPresetKey : templateHandle), 0);
        if (ride.IsValid()) {
            auto built = std::make_unique<RideInfo>();
            built->Init(carType, 0, 0, 0, 0, nullptr);
            built->FillWithPreset(ride);
            // The preset's parts go into blueprint 0, the one locked below. Blueprints 1 and 2 are
            // set to stock and marked unused.
            custom->WriteRideIntoRecord(built.get(), 0);
            // GetNumPurchasedCars leaves out cars with this bit.
            car->mFlags |= CarDB::kTypeAwarded;
        }
        custom->SetBlueprintLocked(0, true);
        custom->UpdateBlueprintTier(car->mVehicleKey, true);
        custom->SetBlueprintToStock(1);
        custom->SetBlueprintUsed(1, false);
        custom->SetBlueprintToStock(2);
        custom->SetBlueprintUsed(2, false);
    } else if ((templ.mFlags & CarDB::kTypeStock) != 0) {
        auto ride = std::make_unique<RideInfo>();
        ride->Init(carType, 0, 0, 0, 0, nullptr);
        ride->SetStockParts();
        custom->SetBlueprintToStockFast(0, ride.get());
        custom->UpdateBlueprintTier(car->mVehicleKey, true);
        custom->SetBlueprintToStockFast(1, ride.get());
        custom->SetBlueprintUsed(1, false);
        custom->SetBlueprintToStockFast(2, ride.get());
        custom->SetBlueprintUsed(2, false);
    }
    return car;
}

FECarRecord* FEPlayerCarDB::CreateNewPresetCar(const char* presetName) {
    // An unknown name does not fail here, as the overload substitutes the default preset. The
    // second attempt is reached when that is missing too, when the vehicle does not exist, or when
    // no record is free.
    if (FECarRecord* car = CreateNewPresetCar(Attrib::StringHash32(presetName))) return car;
    return CreateNewPresetCar(bStringHash(CarDB::kFallbackPreset)); // the name is upper case already
}

FECarRecord* FEPlayerCarDB::CreateNewPresetCar(u32 presetKey) {
    Attrib::Gen::presetride preset(Attrib::Key(presetKey), 0);
    // The record made from this substitute still gets the requested key as its handle, so looking
    // up that key finds it, while mPresetKey tells which preset was really used.
    if (!preset.IsValid()) preset = Attrib::Gen::presetride(Attrib::Key(CarDB::kDefaultPresetKey), 0);
    if (!preset.IsValid()) return nullptr;
    // Tested before a record is taken. SetCarToPreset would otherwise return early and leave a
    // claimed record without keys.
    if (Attrib::FindCollection(Attrib::Gen::kPVehicleClass, preset.GetLayout().CarType.mCollection) == nullptr)
        return nullptr;
    FECarRecord* car = CreateNewCarRecord();
    if (car == nullptr) return nullptr;
    // Must come before SetCarToPreset, which finds the record by this handle.
    car->mHandle = presetKey;
    SetCarToPreset(presetKey, preset);
    // Replaces the bare category number that SetCarToPreset has left in the flags.
    car->mFlags = CarDB::kCategoryBits | CarDB::kTypePreset;
    return car;
}

void FEPlayerCarDB::SetCarToPreset(u32 handle, const Attrib::Gen::presetride& preset) {
    FECarRecord* car = GetCarRecordByHandle(handle);
    const u32 vehicleKey = preset.GetLayout().CarType.mCollection;
    if (car == nullptr || Attrib::FindCollection(Attrib::Gen::kPVehicleClass, vehicleKey) == nullptr) return;
    car->mFEKey = FrontEndKeyOf(Attrib::FindCollection(Attrib::Gen::kPVehicleClass, vehicleKey));
    car->mVehicleKey = vehicleKey;
    const auto* category = static_cast<const s32*>(preset.GetAttributePointer(CarDB::kPresetCategoryKey, 0));
    // Stores the category as a plain number, such as 1, and not as type bits. CreateNewPresetCar
    // overwrites it straight after this call.
    car->mFlags = category != nullptr ? u32(*category) : 0;
    car->mPresetKey = preset.GetCollection();
}

FECarRecord* FEPlayerCarDB::AwardRivalCar(u32 presetKey) {
    // An unknown key is refused here, where CreateNewPresetCar would put in the default preset.
    if (!Attrib::Gen::presetride(Attrib::Key(presetKey), 0).IsValid()) return nullptr;
    const FECarRecord* preset = GetPresetCarRecord(presetKey);
    // Passes the record's handle and not presetKey, since CreateNewCustomCar looks its template up
    // by handle.
    return preset != nullptr ? CreateNewCustomCar(preset->mHandle) : nullptr;
}

bool FEPlayerCarDB::DeleteCar(u32 handle, u32 filter, bool keepHistory) {
    FECarRecord* car = GetCarRecordByHandle(handle);
    if (car == nullptr || car->IsFree()) return false;
    // One shared bit is enough, so a filter with several types deletes a car of any of them.
    if ((filter & car->mFlags) == 0) return false;
    // Has to run while the career record is still live: once freed below, GetCareerRecordByHandle
    // would return null and the history would be lost.
    if (keepHistory) BackupSoldCarHistory(car->mCareer);
    car->mHandle = CarDB::kNoCar;
    // A catalogue car has kNoHandle for both links. The lookups then return null and just the car
    // record is freed.
    if (FECarCustomizationRecord* c = GetCustomizationRecordByHandle(car->mCustomization)) c->Release(&mPartPool);
    if (FECareerRecord* r = GetCareerRecordByHandle(car->mCareer)) r->mHandle = CarDB::kNoHandle;
    return true;
}

void FEPlayerCarDB::BackupSoldCarHistory(u8 careerHandle) {
    const FECareerRecord* r = GetCareerRecordByHandle(careerHandle);
    if (r == nullptr) return;
    // Added as unsigned so that an overflow wraps instead of being undefined: 2147483647 plus 1
    // becomes -2147483648.
    mSoldBounty = s32(u32(mSoldBounty) + u32(r->mBounty));
    // The sum is made as int and cut back to 16 bits, so 32767 plus 1 is stored as -32768.
    mSoldEvaded = s16(mSoldEvaded + r->mEvaded);
    mSoldBusted = s16(mSoldBusted + r->mBusted);
    mSoldInfractions1 += r->mInfractions1;
    mSoldInfractions2 += r->mInfractions2;
}

int FEPlayerCarDB::GetNumCars(u32 filter) const {
    int n = 0;
    for (const FECarRecord& car : mCars)
        if (!car.IsFree() && car.MatchesFilter(filter)) ++n;
    return n;
}

// Counts the live cars that match the career filter and were not awarded. This is the number
// CreateNewCustomCar holds against the purchase limit.
int FEPlayerCarDB::GetNumPurchasedCars() const {
    int n = 0;
    for (const FECarRecord& car : mCars)
        if (!car.IsFree() && car.MatchesFilter(CarDB::kFilterCareer) && (car.mFlags & CarDB::kTypeAwarded) == 0) ++n;
    return n;
}

// Visits the career records through the cars that own them and adds up what the callback returns
// for each. Cars without a career link, and links to a free record, add nothing.
int FEPlayerCarDB::ForAllCustomizeRecordsSum(const MyCallback& callback) const {
    int sum = 0;
    for (const FECarRecord& car : mCars) {
        if (car.IsFree() || !car.MatchesFilter(CarDB::kFilterCareer) || car.mCareer >= CarDB::kNumCareerRecords) continue;
        const FECareerRecord& r = mCareers[car.mCareer];
        if (!r.IsFree()) sum += callback.Callback(r);
    }
    return sum;
}

// Selling a car with its history kept leaves the total unchanged. With cars of 5000 and 3000,
// selling the second moves 3000 into mSoldBounty and the sum stays 8000.
int FEPlayerCarDB::GetTotalBounty() const { return ForAllCustomizeRecordsSum(Bounty()) + mSoldBounty; }

bool FEPlayerCarDB::AddPartToInventory(u16& listHead, u16 partIndex, int paintable) {
    if (partIndex == FECarPartRecord::kNone) return false;
    // A part already listed counts as success and takes no second pool entry. The same part with
    // the other paint setting is a different item and gets its own entry.
    if (IsPartInInventory(listHead, partIndex, paintable)) return true;
    return mPartPool.InsertElement(listHead, FECarPartRecord(partIndex, paintable));
}

bool FEPlayerCarDB::IsPartInInventory(const u16& listHead, u16 partIndex, int paintable) const {
    if (partIndex == FECarPartRecord::kNone) return false;
    // Just the lowest bit counts, so 3 means paintable and 2 does not.
    const bool paint = (paintable & 1) != 0;
    const FECarPartRecord* at = mPartPool.GetElementByIndex(listHead);
    // A list cannot have more entries than the pool, so the step limit ends the walk even if the
    // links form a loop.
    for (int steps = 0; at != nullptr && steps < FEPartPool::kSize; ++steps, at = mPartPool.GetNextElement(*at))
        if (at->mPartIndex == partIndex && at->IsPaintable() == paint) return true;
    return false;
}

void FEPlayerCarDB::BuildRideForPlayer(u32 handle, int, RideInfo* ride, int blueprint) {
    const FECarRecord* car = GetCarRecordByHandle(handle);
    if (car == nullptr || ride == nullptr) return;
    const FECarCustomizationRecord* custom = GetCustomizationRec(*car);
    // A customised car uses the type stored in its customisation record, and other cars work it
    // out from their vehicle.
    const int type = custom != nullptr ? custom->GetCarType() : car->GetType();
    ride->Init(type, 0, 0, 0, 0, nullptr);
    if (custom != nullptr) {
        // BLUEPRINT_ACTIVE stands for whichever blueprint the record has selected and is resolved
        // here. Other values are passed on as an index.
        const int n = blueprint == BLUEPRINT_ACTIVE ? custom->GetActiveBlueprint() : blueprint;
        custom->WriteRecordIntoRide(n, ride);
        return;
    }
    // Without a customisation record the flags decide, and the order of the tests matters: a car
    // outside the preset filter gets stock parts, a skinned one stock parts with the skin on top,
    // and the rest are looked up as preset rides.
    if (!car->MatchesFilter(CarDB::kFilterPresets)) {
        ride->SetStockParts();
    } else if (car->mSkinned != 0) {
        ride->SetStockParts();
        if (const PresetSkin* skin = FindFEPresetSkin(handle)) ride->FillWithPreset(skin);
    } else {
        // Here the handle is taken as the preset's key. If no preset has that key, the car is
        // shown with stock parts.
        const Attrib::Gen::presetride preset(Attrib::Key(handle), 0);
        if (preset.IsValid())
            ride->FillWithPreset(preset);
        else
            ride->SetStockParts();
    }
}

bool CarDB::ShowAllCarsInFE = false;

// Setting a hook does not run it. It must be installed before the database is first made to see
// that first Default.
void CarDB::SetDefaultedHook(CarDB::DefaultedHook hook) { sDefaultedHook = hook; }

namespace {
CarDB::DataHook sDataHook = nullptr;
}
void CarDB::SetDataHook(CarDB::DataHook hook) { sDataHook = hook; }
// Returns false without a hook, and value then keeps whatever the caller put in it.
bool CarDB::GetDataInt(int id, int& value, int a1) { return sDataHook != nullptr && sDataHook(id, value, a1); }

u32 FEPlayerCarDB::ComputeVersion() const {
    // The hash is taken over the saved form and not over the object in memory, so neither padding
    // nor the machine's byte order affects it.
    const auto block = std::make_unique<u8[]>(CarDB::kBlockSize);
    SaveBlock(block.get());
    return ComputeVersion(block.get(), CarDB::kBlockSize);
}

u32 FEPlayerCarDB::ComputeVersion(const u8* block, size_t size) {
    u32 hash = 0xFFFFFFFF;
    for (size_t i = 0; i < size; ++i)
        if (block[i] != 0) hash = hash * 33 + block[i];
    return hash;
}

// ---- The car record's attribute and blueprint calls ----

void FECarRecord::Default() {
    // The links and flags are cleared even for a free record. A live one then has its flags
    // derived from its front-end entry, so mFEKey must already be set.
    mCustomization = mCareer = CarDB::kNoHandle;
    mFlags = 0;
    mSkinned = 0;
    if (IsFree()) return;
    const Attrib::Collection* fe = Attrib::FindCollection(CarCatalogue::kFrontEndClass, mFEKey);
    const s32 category = ValueOf<s32>(fe, CarCatalogue::kCategory);
    // Each category has one bit: 0 gives 0x10000, 1 gives 0x20000, 2 gives 0x40000 and 3 gives
    // 0x80000. A missing entry reads as category 0.
    if (category >= 0 && category <= 3) mFlags |= 0x10000u << category;
    // Category 3 is marked kTypeOther even when the entry carries the stock mark.
    mFlags |= category == 3 ? CarDB::kTypeOther : ValueOf<u8>(fe, CarCatalogue::kStockCar) != 0 ? CarDB::kTypeStock : CarDB::kTypeOther;
}

u32 FECarRecord::GetFEKey() const {
    // The placeholder key means that the vehicle has no entry of its own, so the reference of its
    // parent vehicle is used. Without a parent the placeholder itself is returned.
    if (mFEKey != CarDB::kPlaceholderFEKey) return mFEKey;
    const Attrib::Collection* vehicle = Attrib::FindCollection(Attrib::Gen::kPVehicleClass, mVehicleKey);
    const Attrib::Collection* parent = vehicle != nullptr ? vehicle->GetParent() : nullptr;
    return parent != nullptr ? FrontEndKeyOf(parent) : mFEKey;
}

const char* FECarRecord::GetManufacturerName(u32 feKey) {
    const Attrib::Collection* entry = Attrib::FindCollection(CarCatalogue::kFrontEndClass, feKey);
    // The maker is the parent of the car's entry, so a car entry must be a child of its maker's
    // collection for this to find a name.
    const Attrib::Collection* maker = entry != nullptr ? entry->GetParent() : nullptr;
    if (maker == nullptr) return "";
    const Attrib::Instance in(maker);
    const auto* name = static_cast<const Ptr32<const char>*>(in.GetAttributePointer(CarCatalogue::kManufacturerName, 0));
    return name != nullptr && name->Get() != nullptr ? name->Get() : "";
}

const char* FECarRecord::GetEntryName(u32 feKey) {
    const Attrib::Collection* entry = Attrib::FindCollection(CarCatalogue::kFrontEndClass, feKey);
    if (entry == nullptr) return "";
    const Attrib::Instance in(entry);
    const auto* name = static_cast<const Ptr32<const char>*>(in.GetAttributePointer(CarCatalogue::kEntryName, 0));
    return name != nullptr && name->Get() != nullptr ? name->Get() : "";
}

int FECarRecord::GetCost() const {
    // A missing entry and a missing price both read as 0, so 0 does not prove that a price was
    // set.
    return ValueOf<s32>(Attrib::FindCollection(CarCatalogue::kFrontEndClass, mFEKey), CarCatalogue::kCost);
}

bool FECarRecord::IsSpecialEditionCar() const {
    const Attrib::Collection* vehicle = Attrib::FindCollection(Attrib::Gen::kPVehicleClass, mVehicleKey);
    if (vehicle == nullptr) return false;
    // The mark sits on the car record and not on the vehicle, so the model name links the two. A
    // model without a car record is not special.
    return ValueOf<u8>(CarRecordOfModel(ModelNameOf(vehicle)), CarCatalogue::kSpecialEdition) != 0;
}

int FEInfractionsData::GetFineValue() const {
    if (NumInfractions() == 0) return 0;
    u32 sum = 0;
    // mCounts and kFineCollections run in parallel, one entry per infraction type. Three
    // infractions at 250 and two at 100 would give 950.
    for (int i = 0; i < kNumTypes; ++i) {
        const Attrib::Collection* fine =
            Attrib::FindCollection(CarCatalogue::kInfractionsClass, Attrib::StringToKey(kFineCollections[i]));
        if (fine == nullptr || mCounts[i] == 0) continue;
        Attrib::Instance in(fine);
        in.SetDefaultLayout(sizeof(s32)); // a layout too small to hold the fine reads 0
        s32 value = 0;
        std::memcpy(&value, in.GetLayoutPointer(), sizeof value);
        // Both factors are unsigned, so an extreme total wraps instead of overflowing a signed
        // value.
        sum += u32(mCounts[i]) * u32(value);
    }
    return int(sum);
}

int FECarRecord::GetDriveTrain() const {
    const Attrib::Gen::pvehicle car(Attrib::Key(mVehicleKey), 0);
    const float split = Attrib::Gen::ResolveVehicle(&car).GetLayout().FRONT_DRIVE_FRACTION;
    // Compared exactly: 1.0 gives 0, 0.0 gives 1, and any share between them, such as 0.4, gives
    // 2.
    return split == 1.0f ? 0 : split == 0.0f ? 1 : 2;
}

int FECarRecord::GetType() const {
    const Attrib::Collection* vehicle = Attrib::FindCollection(Attrib::Gen::kPVehicleClass, mVehicleKey);
    const char* model = "";
    if (vehicle != nullptr) {
        const Attrib::Instance in(vehicle);
        const auto* key = static_cast<const Attrib::StringKey*>(in.GetAttributePointer(kModelKey, 0));
        if (key != nullptr && key->GetString() != nullptr) model = key->GetString();
    }
    // As the preset code does: a model naming no car type leaves the type the
    // vehicle's collection keys.
    const unsigned byModel = CarPartDB.GetCarType(bStringHash(model));
    return int(byModel != 0 ? byModel : CarPartDB.GetCarType(mVehicleKey));
}

FECarCustomizationRecord* FECarRecord::GetCustomizationRec() const {
    // Looks in the active database, not in the one that holds this record. A car in another
    // FEPlayerCarDB must go through that object's own lookup, or it gets the customisation of an
    // unrelated car. The calls below share this rule.
    return IsFree() ? nullptr : CarDB::ActiveDatabase().GetCustomizationRecordByHandle(mCustomization);
}
int FECarRecord::GetMode() const {
    const FECarCustomizationRecord* c = GetCustomizationRec();
    return c != nullptr ? c->GetMode() : 0;
}
bool FECarRecord::SetMode(int mode) {
    FECarCustomizationRecord* c = GetCustomizationRec();
    if (c == nullptr) return false;
    c->SetMode(mode);
    // The tier is worked out again after the mode has changed, so the two stay in step.
    c->UpdateBlueprintTier(mVehicleKey, true);
    return true;
}
int FECarRecord::GetActiveBlueprint() const {
    const FECarCustomizationRecord* c = GetCustomizationRec();
    // Without a customisation record this gives BLUEPRINT_ACTIVE, a value BuildRideForPlayer
    // accepts.
    return c != nullptr ? c->GetActiveBlueprint() : BLUEPRINT_ACTIVE;
}
bool FECarRecord::SetActiveBlueprint(int n) {
    FECarCustomizationRecord* c = GetCustomizationRec();
    return c != nullptr && c->SetActiveBlueprint(n);
}
bool FECarRecord::IsBlueprintUsed(int n) const {
    const FECarCustomizationRecord* c = GetCustomizationRec();
    return c != nullptr && c->IsBlueprintUsed(n);
}
bool FECarRecord::GetBlueprintLocked(int n) const {
    const FECarCustomizationRecord* c = GetCustomizationRec();
    return c != nullptr && c->GetBlueprintLocked(n);
}

// ---- The saved block ----

namespace {

// Writes values one after another with the high byte first, whatever the machine: 0x12345678
// becomes 12 34 56 78. It does not know where the buffer ends, so the caller must supply room for
// everything written.
class BlockWriter {
public:
    explicit BlockWriter(u8* at) : mAt(at) {}
    void U8(u8 v) { *mAt++ = v; }
    void U16(u16 v) { U8(u8(v >> 8)), U8(u8(v)); }
    void U32(u32 v) { U16(u16(v >> 16)), U16(u16(v)); }
    void S32(s32 v) { U32(u32(v)); }
    // Stores the exact bits of the float, so a value comes back unchanged.
    void F32(float v) { U32(std::bit_cast<u32>(v)); }
    void Bytes(const u8* p, size_t n) { std::memcpy(mAt, p, n), mAt += n; }
    void Zeros(size_t n) { std::memset(mAt, 0, n), mAt += n; }
    u8* At() const { return mAt; }

private:
    u8* mAt;
};

// The counterpart of BlockWriter. It has no end check either, so the block's size must be verified
// before reading starts.
class BlockReader {
public:
    explicit BlockReader(const u8* at) : mAt(at) {}
    u8 U8() { return *mAt++; }
    u16 U16() {
        // The high byte is read in a statement of its own, because the operands of | may be
        // evaluated in either order and two reads in one expression could swap the bytes.
        const u16 hi = U8();
        return u16((hi << 8) | U8());
    }
    u32 U32() {
        // Read separately for the same reason as in U16.
        const u32 hi = U16();
        return (hi << 16) | U16();
    }
    s32 S32() { return s32(U32()); }
    // The bits are taken over as they are, so 0xFFFF reads as -1.
    s16 S16() { return s16(U16()); }
    float F32() { return std::bit_cast<float>(U32()); }
    void Bytes(u8* p, size_t n) { std::memcpy(p, mAt, n), mAt += n; }
    void Skip(size_t n) { mAt += n; }
    const u8* At() const { return mAt; }

private:
    const u8* mAt;
};

// Takes eight bytes in the block: two 16-bit translations and four single bytes.
void WriteTransform(BlockWriter& w, const VinylSystem::VinylTransformPacked& t) {
    w.U16(u16(t.mTranslationX)), w.U16(u16(t.mTranslationY));
    w.U8(t.mRotation), w.U8(t.mScaleX), w.U8(t.mScaleY), w.U8(t.mShear);
}
void ReadTransform(BlockReader& r, VinylSystem::VinylTransformPacked& t) {
    t.mTranslationX = r.S16(), t.mTranslationY = r.S16();
    t.mRotation = r.U8(), t.mScaleX = r.U8(), t.mScaleY = r.U8(), t.mShear = r.U8();
}
void WriteColour(BlockWriter& w, const PackedVinylColor& c) { w.U16(c.mHue), w.U8(c.mSaturation), w.U8(c.mBrightness); }
void ReadColour(BlockReader& r, PackedVinylColor& c) { c.mHue = r.U16(), c.mSaturation = r.U8(), c.mBrightness = r.U8(); }

// The order and widths here are the saved format. ReadBlueprint must follow it step by step, since
// nothing in the block marks where a field begins and one changed field shifts all that follow.
void WriteBlueprint(BlockWriter& w, const VehicleCustomizations& v) {
    for (u16 part : v.mParts) w.U16(part);
    w.Bytes(v.mCustomPaint, sizeof v.mCustomPaint);
    // Stands for the structure's two padding bytes, written as zero so that stray memory does not
    // reach the block or its hash.
    w.Zeros(2);
    for (const PackedPaint& p : v.mPaints) w.U16(p.mGroup), w.U16(p.mSwatch), w.F32(p.mSaturation), w.F32(p.mValue);
    w.Bytes(v.mPaintModes, sizeof v.mPaintModes);
    w.S32(v.mBlueprintType), w.S32(v.mKitKind), w.U32(v.mKitIndex), w.F32(v.mRideHeight);
    for (const PackedVinylLayer& l : v.mVinyls) {
        w.U16(u16(l.mVinyl));
        WriteTransform(w, l.mTransform);
        for (const PackedVinylColor& c : l.mColours) WriteColour(w, c);
    }
    w.U32(v.mVinylMirror), w.U32(v.mNumVinyls);
    for (const PackedDecalLayer& l : v.mDecals) {
        w.U16(u16(l.mDecal));
        WriteTransform(w, l.mTransform);
        WriteColour(w, l.mColour);
    }
    w.U32(v.mDecalMirror), w.U32(v.mNumDecals), w.S32(v.mLivery);
    w.Bytes(&v.mSculpt[0][0], sizeof v.mSculpt);
    w.Zeros(1);
    for (float t : v.mTuning) w.F32(t);
    w.S32(v.mCarType);
}

void ReadBlueprint(BlockReader& r, VehicleCustomizations& v) {
    for (u16& part : v.mParts) part = r.U16();
    r.Bytes(v.mCustomPaint, sizeof v.mCustomPaint);
    r.Skip(2);
    // The two bytes in the block are ignored and the padding is set to zero, so it does not depend
    // on what was loaded.
    v.mPad0[0] = v.mPad0[1] = 0;
    for (PackedPaint& p : v.mPaints) p.mGroup = r.U16(), p.mSwatch = r.U16(), p.mSaturation = r.F32(), p.mValue = r.F32();
    r.Bytes(v.mPaintModes, sizeof v.mPaintModes);
    v.mBlueprintType = r.S32(), v.mKitKind = r.S32(), v.mKitIndex = r.U32(), v.mRideHeight = r.F32();
    for (PackedVinylLayer& l : v.mVinyls) {
        l.mVinyl = r.S16();
        ReadTransform(r, l.mTransform);
        for (PackedVinylColor& c : l.mColours) ReadColour(r, c);
    }
    v.mVinylMirror = r.U32(), v.mNumVinyls = r.U32();
    for (PackedDecalLayer& l : v.mDecals) {
        l.mDecal = r.S16();
        ReadTransform(r, l.mTransform);
        ReadColour(r, l.mColour);
    }
    v.mDecalMirror = r.U32(), v.mNumDecals = r.U32(), v.mLivery = r.S32();
    r.Bytes(&v.mSculpt[0][0], sizeof v.mSculpt);
    // Matches the single zero byte written after the sculpt values.
    r.Skip(1);
    v.mPad1 = 0;
    for (float& t : v.mTuning) t = r.F32();
    v.mCarType = r.S32();
}

void WriteStats(BlockWriter& w, const FEBlueprintStats& s) {
    w.S32(s.mA), w.S32(s.mB), w.S32(s.mC);
    w.Bytes(s.mBytes, sizeof s.mBytes);
}
void ReadStats(BlockReader& r, FEBlueprintStats& s) {
    s.mA = r.S32(), s.mB = r.S32(), s.mC = r.S32();
    r.Bytes(s.mBytes, sizeof s.mBytes);
}

// Writes one record with its three blueprints inside it. ReadCustomization has to change together
// with this function.
void WriteCustomization(BlockWriter& w, const FECarCustomizationRecord& c) {
    using R = FECarCustomizationRecord;
    w.U16(c.mPartList), w.U16(c.mReservedList);
    for (const VehicleCustomizations& v : c.mBlueprints) WriteBlueprint(w, v);
    for (s32 t : c.mKitType) w.S32(t);
    for (u32 k : c.mKitNumber) w.U32(k);
    for (u32 m : c.mOwnedKits) w.U32(m);
    for (const FEBlueprintStats& s : c.mStats) WriteStats(w, s);
    w.Bytes(&c.mReserved[0][0], sizeof c.mReserved);
    w.S32(c.mReservedWords[0]), w.S32(c.mReservedWords[1]);
    w.U8(c.mHandle), w.Zeros(3);
    w.S32(c.mCarType);
    for (int n = 0; n < R::kNumBlueprints; ++n)
        for (const FEPaintSV& sv : c.mSwatches[n]) w.U8(sv.mS), w.U8(sv.mV);
    for (float d : c.mPerformanceDelta) w.F32(d);
    w.U8(c.mFastVinyl);
    w.Bytes(c.mLocked, sizeof c.mLocked);
    w.S32(c.mActive);
    w.Bytes(c.mUsed, sizeof c.mUsed);
    w.Bytes(c.mTier, sizeof c.mTier);
    w.Zeros(2);
}

void ReadCustomization(BlockReader& r, FECarCustomizationRecord& c) {
    using R = FECarCustomizationRecord;
    c.mPartList = r.U16(), c.mReservedList = r.U16();
    for (VehicleCustomizations& v : c.mBlueprints) ReadBlueprint(r, v);
    for (s32& t : c.mKitType) t = r.S32();
    for (u32& k : c.mKitNumber) k = r.U32();
    for (u32& m : c.mOwnedKits) m = r.U32();
    for (FEBlueprintStats& s : c.mStats) ReadStats(r, s);
    r.Bytes(&c.mReserved[0][0], sizeof c.mReserved);
    c.mReservedWords[0] = r.S32(), c.mReservedWords[1] = r.S32();
    // The handle comes from the block as it is. CheckDatabase later requires it to be the record's
    // own index or kNoHandle.
    c.mHandle = r.U8(), r.Skip(3);
    c.mCarType = r.S32();
    for (int n = 0; n < R::kNumBlueprints; ++n)
        for (FEPaintSV& sv : c.mSwatches[n]) sv.mS = r.U8(), sv.mV = r.U8();
    for (float& d : c.mPerformanceDelta) d = r.F32();
    c.mFastVinyl = r.U8();
    r.Bytes(c.mLocked, sizeof c.mLocked);
    c.mActive = r.S32();
    r.Bytes(c.mUsed, sizeof c.mUsed);
    r.Bytes(c.mTier, sizeof c.mTier);
    r.Skip(2);
}

void WriteInfractions(BlockWriter& w, const FEInfractionsData& d) {
    for (u16 c : d.mCounts) w.U16(c);
}
void ReadInfractions(BlockReader& r, FEInfractionsData& d) {
    for (u16& c : d.mCounts) c = r.U16();
}

// The runs of zeros hold the places of padding, and ReadCareer skips the same number of bytes at
// each of them.
void WriteCareer(BlockWriter& w, const FECareerRecord& c) {
    w.U8(c.mHandle), w.Zeros(1);
    w.U8(c.mImpound.mMaxBusted), w.U8(c.mImpound.mByte), w.U16(c.mImpound.mWord), w.Zeros(2);
    w.F32(c.mHeat);
    w.U8(c.mFirstHub), w.Zeros(3);
    w.S32(c.mBounty), w.U16(u16(c.mEvaded)), w.U16(u16(c.mBusted));
    w.F32(c.mDamage), w.S32(c.mRepairCost);
    WriteInfractions(w, c.mInfractions1);
    WriteInfractions(w, c.mInfractions2);
}

void ReadCareer(BlockReader& r, FECareerRecord& c) {
    c.mHandle = r.U8(), r.Skip(1);
    c.mImpound.mMaxBusted = r.U8(), c.mImpound.mByte = r.U8(), c.mImpound.mWord = r.U16(), r.Skip(2);
    c.mHeat = r.F32();
    c.mFirstHub = r.U8(), r.Skip(3);
    c.mBounty = r.S32(), c.mEvaded = r.S16(), c.mBusted = r.S16();
    c.mDamage = r.F32(), c.mRepairCost = r.S32();
    ReadInfractions(r, c.mInfractions1);
    ReadInfractions(r, c.mInfractions2);
}

// Returns false in every case, so a check can report and fail in one return statement. The message
// is cut to fit the buffer, and without a buffer it is dropped. The arguments must match the
// format.
bool Refuse(char* fault, int size, const char* format, ...) {
    if (fault != nullptr && size > 0) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(fault, size_t(size), format, args);
        va_end(args);
    }
    return false;
}

// Every list of the pool ends inside it, and no entry is on two lists (or
// twice on one): a later walk, insert or reset then stays bounded.
bool CheckPartList(const FEPartPool& pool, u16 head, std::unique_ptr<bool[]>& seen, int record, char* fault,
                   int size) {
    if (head == FEPartPool::kEnd) return true;
    if (head >= FEPartPool::kSize)
        return Refuse(fault, size, "customisation record %d: part list head %u outside the pool", record, head);
    for (u16 at = head; at != FEPartPool::kEnd; at = pool.mEntries[at].GetNext()) {
        // Tested before the entry is used as an index, in the loop body as well as for the head.
        if (at >= FEPartPool::kSize)
            return Refuse(fault, size, "customisation record %d: part list link %u outside the pool", record, at);
        // The marks carry over from record to record. If one list runs 5, 9 and a later one 7, 9,
        // the second is refused at entry 9. This also ends a looped list, as no entry is passed
        // twice.
        if (seen[at])
            return Refuse(fault, size, "customisation record %d: part list meets entry %u a second time", record, at);
        seen[at] = true;
    }
    return true;
}

bool CheckDatabase(const FEPlayerCarDB& db, char* fault, int size) {
    for (int i = 0; i < CarDB::kNumCarRecords; ++i) {
        const FECarRecord& car = db.mCars[i];
        // These handles are used as array indexes, so the range is checked, with kNoHandle allowed
        // for a car that has no such record.
        if (car.mCustomization != CarDB::kNoHandle && car.mCustomization >= CarDB::kNumCustomizations)
            return Refuse(fault, size, "car record %d: customisation handle %u not 0-39 or 255", i, car.mCustomization);
        if (car.mCareer != CarDB::kNoHandle && car.mCareer >= CarDB::kNumCareerRecords)
            return Refuse(fault, size, "car record %d: career handle %u not 0-39 or 255", i, car.mCareer);
    }
    for (int i = 0; i < CarDB::kNumCareerRecords; ++i) {
        const u8 h = db.mCareers[i].mHandle;
        if (h != CarDB::kNoHandle && h != i) return Refuse(fault, size, "career record %d: handle %u is not its own", i, h);
    }
    // Goes through the whole pool, so entries that are on no customisation record's list have
    // their links checked too.
    for (int i = 0; i < FEPartPool::kSize; ++i) {
        const u16 next = db.mPartPool.mEntries[i].GetNext();
        if (next != FEPartPool::kEnd && next >= FEPartPool::kSize)
            return Refuse(fault, size, "part pool entry %d: link %u outside the pool", i, next);
    }
    // One array for all the records, starting out false, so that an entry shared between two
    // records is noticed.
    auto seen = std::make_unique<bool[]>(FEPartPool::kSize);
    for (int i = 0; i < CarDB::kNumCustomizations; ++i) {
        const FECarCustomizationRecord& c = db.mCustomizations[i];
        if (c.mHandle != CarDB::kNoHandle && c.mHandle != i)
            return Refuse(fault, size, "customisation record %d: handle %u is not its own", i, c.mHandle);
        if (c.mActive < 0 || c.mActive >= FECarCustomizationRecord::kNumBlueprints)
            return Refuse(fault, size, "customisation record %d: active blueprint %d not 0-2", i, int(c.mActive));
        if (!CheckPartList(db.mPartPool, c.mPartList, seen, i, fault, size)) return false;
        if (c.mReservedList != FEPartPool::kEnd && c.mReservedList >= FEPartPool::kSize)
            return Refuse(fault, size, "customisation record %d: second list head %u outside the pool", i,
                          c.mReservedList);
        for (int n = 0; n < FECarCustomizationRecord::kNumBlueprints; ++n) {
            // The blueprint's own check writes its reason here, and the refusal adds the record
            // and blueprint numbers.
            char why[96];
            if (!c.mBlueprints[n].Check(why, sizeof why))
                return Refuse(fault, size, "customisation record %d blueprint %d: %s", i, n, why);
        }
    }
    return true;
}

} // namespace

// Overwrites db field by field in the order SaveBlock writes, and checks nothing itself. Old part
// lists need no release, since the pool and every list head are replaced together.
void FEPlayerCarDB::ReadDatabase(const u8* block, FEPlayerCarDB& db) {
    BlockReader r(block);
    for (FECarRecord& car : db.mCars) {
        car.mHandle = r.U32(), car.mFEKey = r.U32(), car.mVehicleKey = r.U32(), car.mPresetKey = r.U32();
        car.mFlags = r.U32();
        // Each car takes 24 bytes: five 32-bit values, three single bytes and one skipped.
        car.mCustomization = r.U8(), car.mCareer = r.U8(), car.mSkinned = r.U8(), r.Skip(1);
        car.mPad = 0;
    }
    for (FECarCustomizationRecord& c : db.mCustomizations) ReadCustomization(r, c);
    for (FECareerRecord& c : db.mCareers) ReadCareer(r, c);
    for (FECarPartRecord& e : db.mPartPool.mEntries) e.mPartIndex = r.U16(), e.mLink = r.U16();
    db.mSoldBounty = r.S32(), db.mSoldEvaded = r.S16(), db.mSoldBusted = r.S16();
    ReadInfractions(r, db.mSoldInfractions1);
    ReadInfractions(r, db.mSoldInfractions2);
    db.mKingCar = r.U32(), db.mKingCarType = r.S32();
    // The three zero bytes that SaveBlock puts after this one are left unread.
    db.mDefaulting = r.U8();
}

// The caller must supply CarDB::kBlockSize bytes. Free records are written like live ones, so the
// block's size does not depend on how many cars there are.
void FEPlayerCarDB::SaveBlock(u8* block) const {
    BlockWriter w(block);
    for (const FECarRecord& car : mCars) {
        w.U32(car.mHandle), w.U32(car.mFEKey), w.U32(car.mVehicleKey), w.U32(car.mPresetKey), w.U32(car.mFlags);
        w.U8(car.mCustomization), w.U8(car.mCareer), w.U8(car.mSkinned), w.Zeros(1);
    }
    for (const FECarCustomizationRecord& c : mCustomizations) WriteCustomization(w, c);
    for (const FECareerRecord& c : mCareers) WriteCareer(w, c);
    for (const FECarPartRecord& e : mPartPool.mEntries) w.U16(e.mPartIndex), w.U16(e.mLink);
    w.S32(mSoldBounty), w.U16(u16(mSoldEvaded)), w.U16(u16(mSoldBusted));
    WriteInfractions(w, mSoldInfractions1);
    WriteInfractions(w, mSoldInfractions2);
    w.U32(mKingCar), w.S32(mKingCarType);
    // The zeros fill the last byte up to a four-byte step.
    w.U8(mDefaulting), w.Zeros(3);
}

bool FEPlayerCarDB::LoadBlock(const u8* block, size_t size, char* fault, int faultSize) {
    // The size must match exactly. The readers below do not look for the end of the block, so this
    // test is what keeps them inside it.
    if (block == nullptr || size != CarDB::kBlockSize)
        return Refuse(fault, faultSize, "car database block is %zu bytes, not %zu", size, CarDB::kBlockSize);
    // Read and checked apart first, so that a refused block leaves this one as it was.
    auto read = std::make_unique<FEPlayerCarDB>();
    ReadDatabase(block, *read);
    if (!CheckDatabase(*read, fault, faultSize)) return false;
    // Reads the same bytes a second time, now that they have passed the checks, so block must not
    // change during the call.
    ReadDatabase(block, *this);
    return true;
}

FEPlayerCarDB& CarDB::ActiveDatabase() {
    // Made on the first call and not destroyed, so it can still be used while other static objects
    // are being torn down. The constructor runs Default, so the attribute data should be loaded by
    // then: missing classes just add no cars.
    static FEPlayerCarDB* sDatabase = new FEPlayerCarDB;
    return *sDatabase;
}
