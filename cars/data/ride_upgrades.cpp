// The upgrade operations that read a car as built: they walk its 165 slots
// and hand each installed part's physics collection to the upgrade module.
#include "cars/data/car_slots.h"
#include "cars/data/ride_info.h"
#include "physics/performance/performance_info.h"
#include "physics/performance/upgrades.h"
#include "sim/attrib/database.h"

#include <cstring>

namespace Refactor::Physics::Upgrades {

namespace {

// Walks the car's slots, turns each installed part into its car_part collection, and uses the
// part's kit number to pick one reference from the collection's physics list. From these
// references come the upgrade power map, the changes to a vehicle's attributes and the performance
// bar bonuses. CompareRideInfos goes further: it applies two builds to the same comparison car and
// subtracts the resulting scores. The diagnostics pass through a print function with an empty
// body, so they produce no output.
void ConditionalPrint(bool, const char*, ...) {}

const char* SlotName(int slot) {
    const char* name = GetCarSlotNameFromID(slot);
    // An unnamed slot becomes an empty string so that %s never receives null.
    return name != nullptr ? name : "";
}

// The installed part of a slot as a car_part, or null (with its diagnostic).
const DBCarPart* InstalledPart(const RideInfo& ride, int slot, Attrib::Instance& part) {
    const DBCarPart* p = ride.GetPart(slot);
    if (p == nullptr) return nullptr;
    if (p->mAttributeTable == CarPartRecord::kNoAttributes) {
        ConditionalPrint(Tweak_PrintVehicleConstruction,
                         "UPGRADE WARNING : the part in slot %s has NULL partAttributes\n", SlotName(slot));
        return nullptr;
    }
    // A part is returned even if its collection was not found, so callers have to test
    // part.IsValid() as well as the pointer.
    part = Attrib::Instance(Attrib::FindCollection(kCarPartClass, p->mCollection));
    return p;
}

// The part-physics collection of the slot's part at its kit number; 0 when none.
u32 PartPhysicsOf(const RideInfo& ride, int slot, bool warnInvalid) {
    Attrib::Instance part;
    const DBCarPart* p = InstalledPart(ride, slot, part);
    if (p == nullptr) return 0;
    if (!part.IsValid()) {
        if (warnInvalid)
            ConditionalPrint(Tweak_PrintVehicleConstruction, "UPGRADE WARNING : The part in slot %s is not valid\n",
                             SlotName(slot));
        return 0;
    }
    const Attrib::Attribute physics = part.Get(Keys::physics);
    // The kit number is a zero-based index into the physics list: with two entries, kits 0 and 1
    // are valid and kit 2 gives 0.
    if (p->mKit >= physics.GetLength()) return 0;
    return physics.Get<Attrib::RefSpec>(p->mKit).GetCollectionKey();
}

} // namespace

UpgradeParts GetUpgradePartsFromRideInfo(const RideInfo& ride) {
    UpgradeParts out;
    for (int slot = 0; slot < CarInfo::kNumSlots; ++slot) {
        Attrib::Instance part;
        const DBCarPart* p = InstalledPart(ride, slot, part);
        if (p == nullptr || !part.IsValid()) continue;
        const Attrib::Attribute physics = part.Get(Keys::physics);
        if (!physics.IsValid()) continue;
        if (p->mKit < physics.GetLength()) {
            // Keyed by collection, so two slots holding the same part share one entry and the
            // later slot's kit number stays.
            out.mParts[p->mCollection] = p->mKit;
        } else {
            ConditionalPrint(Tweak_PrintVehicleConstruction,
                             "UPGRADE WARNING : The part in slot %s (%x) has a kit number (%d) higher than the number "
                             "of physics references in that part (%d)\n",
                             SlotName(slot), p->mCollection, int(p->mKit), int(physics.GetLength()));
        }
    }
    // Runs after the loop, when the Instance and Attribute objects of each slot have already gone
    // out of scope.
    Attrib::Database::CollectGarbage();
    return out;
}

void GetUpgradeMapFromRideInfo(const RideInfo& ride, UpgradePowerMap& map) {
    GetUpgradeMapFromUpgradeParts(GetUpgradePartsFromRideInfo(ride).mParts, map, BlueprintBias(ride.GetBlueprintType()));
}

void UpdateReferences(Attrib::Gen::vehicle& vehicle, const RideInfo& ride) {
    for (int slot = 0; slot < CarInfo::kNumSlots; ++slot) {
        Attrib::Instance part;
        const DBCarPart* p = InstalledPart(ride, slot, part);
        if (p == nullptr || !part.IsValid()) continue;
        const Attrib::Attribute physics = part.Get(Keys::physics);
        // Physics and audio are tested separately because their lists can differ in length; a kit
        // may have one and not the other.
        if (p->mKit < physics.GetLength())
            UpdateReferences(vehicle, physics.Get<Attrib::RefSpec>(p->mKit).GetCollectionKey());
        const Attrib::Attribute audio = part.Get(Keys::audio);
        if (p->mKit < audio.GetLength()) {
            const Attrib::RefSpec ref = audio.Get<Attrib::RefSpec>(p->mKit);
            // The audio reference can name another class, and only a car audio collection is
            // passed on. The call goes to the overload that takes a collection key.
            if (ref.GetClassKey() == kCarAudioClass) UpdateReferences(vehicle, ref.GetCollectionKey());
        }
    }
}

void ModifyValues(Attrib::Gen::vehicle& vehicle, const RideInfo& ride) {
    for (int slot = 0; slot < CarInfo::kNumSlots; ++slot)
        if (const u32 physics = PartPhysicsOf(ride, slot, true); physics != 0) ModifyValues(vehicle, physics);
}

// Bonuses of one bar type add up over all slots. The map is cleared first, so nothing the caller
// put in it survives.
void GetPerformanceBarsModifiers(const RideInfo& ride, PerformanceBars& bars) {
    bars.clear();
    for (int slot = 0; slot < CarInfo::kNumSlots; ++slot) {
        const u32 key = PartPhysicsOf(ride, slot, true);
        const Attrib::Instance physics(Attrib::FindCollection(kPartPhysicsClass, key));
        const unsigned n = physics.Get(Keys::InfluenceOnFEPerformanceBars).GetLength();
        for (unsigned i = 0; i < n; ++i) {
            const void* p = physics.GetAttributePointer(Keys::InfluenceOnFEPerformanceBars, i);
            if (p == nullptr) continue;
            PerformanceBarInfluence r{};
            // Copied into a local record, so the attribute data need not be aligned for
            // PerformanceBarInfluence.
            std::memcpy(&r, p, sizeof r);
            bars[r.mType] += r.mBonus;
        }
    }
    Attrib::Database::CollectGarbage();
    // The clamp applies to the finished totals; clamping each part's bonus would give a different
    // sum.
    for (auto& [type, bonus] : bars) bonus = Refactor::SmoothClamp(bonus);
}

namespace {
// A build upgraded on the comparison car; an empty instance when its list is short.
Attrib::Gen::vehicle UpgradedOnComparisonCar(const RideInfo& ride) {
    UpgradeMap map;
    GetUpgradeMapFromRideInfo(ride, map.mPowers);
    const Attrib::Gen::pvehicle pv(kComparisonPVehicle, 0);
    CarBlendingExtremum low = 0, high = 0;
    GetBlendingExtrema(ride.GetBlueprintType(), low, high);
    // The blending extremes are indexes into the comparison car's vehicle list, so a high index
    // equal to the list length is already outside it.
    if (high >= pv.Num_vehicle()) return Attrib::Gen::vehicle(static_cast<const Attrib::Collection*>(nullptr), 0);
    const Attrib::Gen::vehicle stock(pv.vehicle(low), 0), top(pv.vehicle(high), 0);
    return Attrib::Gen::vehicle(Upgrade(stock, top, map), 0);
}
} // namespace

// The caller chooses the bars: only types already in the map are computed, and an empty map stays
// empty. The result is a minus b, so scores of 7 and 5 give 2, and a negative value means b is
// ahead.
void CompareRideInfos(const RideInfo& a, const RideInfo& b, PerformanceBars& bars) {
    const Attrib::Gen::vehicle va = UpgradedOnComparisonCar(a), vb = UpgradedOnComparisonCar(b);
    for (auto& [type, value] : bars)
        value = ::Physics::Info::ComputeSinglePerformance(va, type) - ::Physics::Info::ComputeSinglePerformance(vb, type);
}

} // namespace Refactor::Physics::Upgrades
