// An owned car's customisation record.
#include "save/cardb/car_customization_record.h"

#include "cars/data/ride_info.h"
#include "physics/performance/performance_info.h"
#include "physics/vehicle/vehicle_format.h"
#include "save/cardb/player_car_db.h"
#include "save/customization_record.h"

#include <cstring>
#include <memory>

namespace {
// BLUEPRINT_ACTIVE (3) fails this test too, so callers must turn it into the active number, 0 to
// 2, first.
bool InBlueprints(int n) { return n >= 0 && n < FECarCustomizationRecord::kNumBlueprints; }
// Kit types as the owned-kit masks hold them.
bool InKitTypes(int type) { return type >= 0 && type < FECarCustomizationRecord::kNumKitTypes; }
} // namespace

// Resets everything but the handle, which Release clears separately, so a record in use can be
// defaulted and keep its place.
void FECarCustomizationRecord::Default(FEPartPool* pool) {
    mCarType = 0;
    // The chain must go back before the heads are reset on the next line, since the head is the
    // only way to find its entries.
    if (pool != nullptr) pool->DefaultList(mPartList);
    mPartList = mReservedList = FEPartPool::kEnd;
    std::memset(mReserved, 0, sizeof mReserved);
    mReservedWords[0] = mReservedWords[1] = 0;
    for (int n = 0; n < kNumBlueprints; ++n) {
        // VehicleCustomizations::Default zeroes the sculpt block and the car type.
        mBlueprints[n].Default();
        mLocked[n] = mUsed[n] = 0;
        mKitType[n] = KIT_TYPE_STOCK;
        mKitNumber[n] = 0;
        for (FEPaintSV& sv : mSwatches[n]) sv = FEPaintSV{};
        mPerformanceDelta[n] = 0.0f;
        // Stored tiers are one above the physics tier, so 1 stands for physics tier 0.
        mTier[n] = 1;
        mStats[n].Reset();
    }
    for (u32& mask : mOwnedKits) mask = 0;
    mFastVinyl = 0;
    mActive = 0;
}

// The type is held by the record and by each blueprint; ClearBlueprint relies on the record's copy
// to restore a blueprint's.
void FECarCustomizationRecord::SetCarType(int type) {
    mCarType = type;
    for (VehicleCustomizations& bp : mBlueprints) bp.SetCarType(type);
}

// GetMode reads blueprint 0 only, so the mode has to be the same in all three.
void FECarCustomizationRecord::SetMode(int mode) {
    for (VehicleCustomizations& bp : mBlueprints) bp.mBlueprintType = mode;
}

// A blueprint outside 0-2 would put a loaded or later read out of range, so
// the setter refuses it rather than store it.
bool FECarCustomizationRecord::SetActiveBlueprint(int n) {
    if (!InBlueprints(n)) return false;
    mActive = n;
    return true;
}

bool FECarCustomizationRecord::SetBlueprintLocked(int n, bool on) {
    if (!InBlueprints(n)) return false;
    mLocked[n] = on ? 1 : 0;
    return true;
}

bool FECarCustomizationRecord::ClearBlueprint(int n) {
    if (!InBlueprints(n)) return false;
    // Default wipes the mode and car type along with the parts, so the mode is saved here and both
    // are put back. The installed kit, swatches and tier of the blueprint are not touched.
    const int mode = mBlueprints[n].mBlueprintType;
    mBlueprints[n].Default();
    mBlueprints[n].SetCarType(mCarType);
    mBlueprints[n].mBlueprintType = mode;
    mLocked[n] = mUsed[n] = 0;
    mStats[n].Reset();
    return true;
}

bool FECarCustomizationRecord::SetBlueprintToStock(int n) {
    if (!InBlueprints(n)) return false;
    RideInfo ride;
    ride.Init(mCarType, 0, 0, 0, 0, nullptr);
    ride.SetStockParts();
    return SetBlueprintToStockFast(n, &ride);
}

bool FECarCustomizationRecord::SetBlueprintToStockFast(int n, const RideInfo* ride) {
    if (!InBlueprints(n)) return false;
    // Taken before the ride is written over the blueprint and set again on all three afterwards,
    // so the record's mode does not depend on what ReadFrom stores.
    const int mode = GetMode();
    ClearBlueprint(n);
    if (ride != nullptr) WriteRideIntoRecord(ride, n);
    // ClearBlueprint has just zeroed the mark; a stock blueprint counts as used, even when no ride
    // was given.
    mUsed[n] = 1;
    SetMode(mode);
    return true;
}

bool FECarCustomizationRecord::IsBodykitInstalled(int n, int type, u32 kit) const {
    return InBlueprints(n) && mKitType[n] == type && mKitNumber[n] == kit;
}

// The fitted kit is kept twice, in the record's arrays and inside the blueprint, and both must
// change together. Ownership is separate: this does not add the kit to the inventory.
bool FECarCustomizationRecord::SetBodykitInstalled(int n, int type, u32 kit) {
    if (!InBlueprints(n)) return false;
    mKitType[n] = type;
    mKitNumber[n] = kit;
    mBlueprints[n].SetKit(type, kit);
    return true;
}

bool FECarCustomizationRecord::GetInstalledBodykit(int n, int& type, u32& kit) const {
    if (!InBlueprints(n)) return false;
    type = mKitType[n];
    kit = mKitNumber[n];
    return true;
}

bool FECarCustomizationRecord::AddBodykitToInventory(int type, u32 kit) {
    // Each kit type has one 32-bit mask, so a kit number of 32 or more has no bit and would make
    // the shift undefined. Kit 5 of type 2 sets 0x20 in mOwnedKits[2]; adding it again changes
    // nothing.
    if (kit >= 32 || !InKitTypes(type)) return false;
    mOwnedKits[type] |= 1u << kit;
    return true;
}

bool FECarCustomizationRecord::IsBodykitInInventory(int type, u32 kit) const {
    return kit < 32 && InKitTypes(type) && (mOwnedKits[type] & (1u << kit)) != 0;
}

void FECarCustomizationRecord::GetPaintSV(int n, int i, u8& s, u8& v) const {
    // Out of range, s and v keep whatever the caller had in them.
    if (!InBlueprints(n) || i < 0 || i >= kNumPaintSlots) return;
    s = mSwatches[n][i].mS;
    v = mSwatches[n][i].mV;
}

void FECarCustomizationRecord::SetPaintSV(int n, int i, u8 s, u8 v) {
    if (!InBlueprints(n) || i < 0 || i >= kNumPaintSlots) return;
    mSwatches[n][i] = FEPaintSV{s, v};
    // The steps run against the paint's values: s 0 gives saturation 1.0 and s 13 gives 0.0, while
    // v 4 gives a value of 0.5. SwatchesFromBlueprint does the reverse.
    mBlueprints[n].SetPaintSV(i, 1.0f - float(s) / 13.0f, 1.0f - float(v) * 0.125f);
}

bool FECarCustomizationRecord::SetSculptZoneAmount(int n, int zone, int control, float amount) {
    return InBlueprints(n) && mBlueprints[n].SetSculptZoneAmount(zone, control, amount);
}

float FECarCustomizationRecord::GetSculptZoneAmount(int n, int zone, int control) const {
    // A blueprint out of range answers -1.0, not 0.0.
    return InBlueprints(n) ? mBlueprints[n].GetSculptZoneAmount(zone, control) : -1.0f;
}

namespace {
// The part's packed index for the car type; false when the part database has none.
bool PackedPart(const DBCarPart* part, int carType, u16& packed) {
    unsigned entry = 0, index = 0, kit = 0;
    // The order matters: FindPartIndex fills the three numbers that CompressIndexValues then packs
    // into 16 bits. The null test comes first and also covers the callers' later use of part.
    return part != nullptr && CarPartDB.FindPartIndex(*part, carType, entry, index, kit) &&
           FECarPartRecord::CompressIndexValues(packed, entry, index, kit);
}
} // namespace

bool FECarCustomizationRecord::AddPartToInventory(int, const DBCarPart* part) {
    u16 packed = FECarPartRecord::kNone;
    return PackedPart(part, mCarType, packed) &&
           CarDB::ActiveDatabase().AddPartToInventory(mPartList, packed, part->mPaintBits & 1);
}

bool FECarCustomizationRecord::IsPartInInventory(const DBCarPart* part) const {
    u16 packed = FECarPartRecord::kNone;
    // The query uses the same packed index and low paint bit that AddPartToInventory passes, so
    // both must be changed alike.
    return PackedPart(part, mCarType, packed) &&
           CarDB::ActiveDatabase().IsPartInInventory(mPartList, packed, part->mPaintBits & 1);
}

bool FECarCustomizationRecord::WriteRecordIntoRide(int n, RideInfo* ride) const {
    if (ride == nullptr || !InBlueprints(n)) return false;
    // The ride is set up anew for the record's car type but keeps its own usage and skin class,
    // which are read before Init runs.
    ride->Init(mCarType, ride->GetUsage(), 0, 0, ride->GetSkinClass(), nullptr);
    FECustomizationRecord part;
    std::memcpy(part.Customizations(), mBlueprints[n].Bytes(), FECustomizationRecord::kCustomizationsSize);
    // Fast vinyl belongs to the whole record, not to a blueprint, so it is added after the
    // blueprint's bytes are copied.
    part.SetFastVinyl(mFastVinyl != 0);
    return part.WriteRecordIntoRide(ride);
}

// Rebuilds the garage's steps from the blueprint's paints. The casts cut off fractions: a
// saturation of 0.5 gives 6.5 and is stored as 6, a value of 0.5 gives 4.
void FECarCustomizationRecord::SwatchesFromBlueprint(int n) {
    for (int i = 0; i < kNumPaintSlots; ++i) {
        const PackedPaint& paint = mBlueprints[n].mPaints[i];
        mSwatches[n][i].mS = u8(int(13.0f * (1.0f - paint.mSaturation)));
        mSwatches[n][i].mV = u8(int(8.0f * (1.0f - paint.mValue)));
    }
}

void FECarCustomizationRecord::WriteRideIntoRecord(const RideInfo* ride, int n) {
    if (ride == nullptr || !InBlueprints(n)) return;
    // The blueprint is read from the ride first, because the kit, the owned-kit mask and the
    // swatches below are all derived from it.
    mBlueprints[n].ReadFrom(ride);
    SetBodykitInstalled(n, mBlueprints[n].GetKitKind(), mBlueprints[n].GetKitIndex());
    AddBodykitToInventory(mBlueprints[n].GetKitKind(), mBlueprints[n].GetKitIndex());
    SwatchesFromBlueprint(n);
}

void FECarCustomizationRecord::WriteToGame(int n, VehicleCustomizations* out) const {
    if (out == nullptr) return;
    // Cleared first, so a blueprint number out of range hands back a default blueprint and not the
    // caller's old contents.
    out->Default();
    if (InBlueprints(n)) *out = mBlueprints[n];
}

void FECarCustomizationRecord::WriteGameToRecord(int n, const VehicleCustomizations* in) {
    if (in == nullptr || !InBlueprints(n)) return;
    mBlueprints[n] = *in;
    // Only the record's copy of the kit is set here, as the blueprint copied above already carries
    // its own.
    mKitType[n] = in->GetKitKind();
    mKitNumber[n] = in->GetKitIndex();
    AddBodykitToInventory(in->GetKitKind(), in->GetKitIndex());
    SwatchesFromBlueprint(n);
}

void FECarCustomizationRecord::UpdateBlueprintTier(int n, Attrib::Gen::pvehicle& vehicle) {
    if (n < 0 || n >= kNumBlueprints) return;
    const int mode = GetMode();
    // The mode picks which performance type is rated; a physics tier of 2 is then stored as 3.
    const u32 type = Physics::Info::GetPerformanceTypeAssociatedWithBluePrintType(mode);
    mTier[n] = u8(Physics::Info::GetTier(vehicle, type, mode) + 1);
}

namespace {
// The blueprint's ride applied to a private copy of the vehicle, then its
// tier. A missing vehicle has no performance to rate: the tier stays.
void TierOf(FECarCustomizationRecord& record, int n, u32 vehicleKey, RideInfo& ride) {
    Attrib::Gen::pvehicle vehicle(Attrib::Key(vehicleKey), 0);
    if (!vehicle.IsValid()) return;
    ride.Init(record.GetCarType(), 0, 0, 0, 0, nullptr);
    record.WriteRecordIntoRide(n, &ride);
    // The blueprint's parts must be on the vehicle before it is rated, or the tier would be that
    // of the unmodified car.
    ride.WriteTo(vehicle, true);
    record.UpdateBlueprintTier(n, vehicle);
}
} // namespace

void FECarCustomizationRecord::UpdateBlueprintTier(int n, u32 vehicleKey) {
    if (n < 0 || n >= kNumBlueprints) return;
    auto ride = std::make_unique<RideInfo>();
    TierOf(*this, n, vehicleKey, *ride);
}

void FECarCustomizationRecord::UpdateBlueprintTier(u32 vehicleKey, bool copySecond) {
    auto ride = std::make_unique<RideInfo>();
    for (int n = 0; n < kNumBlueprints; ++n) {
        if (n == 2 && copySecond) {
            // Relies on the loop going upwards: blueprint 1's tier has already been worked out in
            // this same pass.
            mTier[2] = mTier[1];
            break;
        }
        // One ride serves every blueprint because TierOf initialises it again before each use.
        TierOf(*this, n, vehicleKey, *ride);
    }
}
