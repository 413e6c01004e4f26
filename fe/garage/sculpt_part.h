// The sculptable part: a standard part that carries the body-sculpt amounts
// of up to three regions of the car (eleven zones each), taken over from the
// cart, the saved blueprint or the preview car when it is listed, moved by
// the sculpt screen and written into the record or onto a built car. Body
// kits are sculptable parts of the body slot, so their listing lives here too.
#pragma once
#include "cars/data/auto_sculpt.h"
#include "cars/data/car_slots.h"
#include "fe/garage/selectable_part.h"

namespace FeCust {
// What the sculpt screen offers of one part: up to three regions of the car.
enum SELECTABLE_REGION : int {
    SELECTABLE_REGION_0 = 0,
    SELECTABLE_REGION_1 = 1,
    SELECTABLE_REGION_2 = 2,
    kNumSelectableRegions = 3,
};
} // namespace FeCust

class AutosculptSelectablePart : public StandardSelectablePart {
public:
    static constexpr int kNumZones = AutoSculpt::kNumZones;
    static constexpr int kNoRegion = 41;
    static constexpr u32 kWindTunnelRef = GarageKeys::kWindTunnelRef;

    AutosculptSelectablePart(const DBCarPart* part, int slot);
    AutosculptSelectablePart(AutosculptSelectablePart& o);

    ISelectablePart* CopyPart() override { return new AutosculptSelectablePart(*this); }
    using StandardSelectablePart::Install;
    bool Install(FECarCustomizationRecord* record, BLUEPRINT_NUMBER blueprint) override;
    bool Install(RideInfo* ride) override;
    void Preview(bool delayed) override;
    // 0.0 for a region above 2.
    float GetSculptZoneAmount(int zone, int region) override;
    bool HasOwnSliderValues() override { return true; }
    // A kit's handle holds its kit type where a part's holds its carbon flag.
    bool IsCarbon() override { return mSlot != CARSLOTID_BODY && StandardSelectablePart::IsCarbon(); }
    // Regions whose amounts came from the car keep them; the others take the
    // garage car's defaults.
    bool ResetAutosculptValues() override;
    bool IsReallyAutosculptable() override;

    void SetSculptZoneAmount(int zone, float amount, int region);
    int GetNumRegionsForThisPart() const;
    int MapSelectableRegionToRegion(int region) const;
    int MapSelectableRegionToSlot(int region) const;
    int GetDefaultSelectableRegion() const;
    void HighlightZone(int zone, int region) const;
    int GetValidZones(int region) const;
    // The camera key index of the region from the part's front-end data; 0 past the count.
    u32 GetCameraKey(int region, int index);
    bool IsWindTunnelable(int region) const;
    bool IsWidebodyKit() const { return GetKitType() == KIT_TYPE_WIDEBODY; }
    int GetKitType() const;
    int GetKitNum() const;
    bool HasOwnValues(int region) const { return region >= 0 && region < FeCust::kNumSelectableRegions && mOwnValues[region]; }

    static int ConvertSlotToRegion(int slot);
    static int MapSlotToSelectableRegion(int slot);

    // Appends the slot's sculptable parts (each variant, then its carbon-fibre
    // copy with carbon); the body slot lists the car's kits. carType -1
    // takes the car being customised, whose cart and record lend the amounts.
    static void GetPartsList(int slot, bTList<ISelectablePart>& list, unsigned, int carType, bool carbon,
                             int secondarySlot);
    // The base kit, then the sculptable kits, then the wide-body kits.
    static void HandleBodyKits(bTList<ISelectablePart>& list, unsigned, int carType);
    // The amounts of the kind's cart item when it is this very part, else the
    // installed ones; nothing for a list of another car.
    static void GetAutosculptValues(AutosculptSelectablePart* part, bool listedForOtherCar);
    // A wheel's amounts from the preview ride when that ride wears it; those
    // regions then count as the car's own.
    static void GetWheelAutosculptValues(AutosculptSelectablePart* part, bool, RideInfo* ride);

    // One variant a base part offers, as the listing sees it.
    struct Variant {
        DBCarPart mHandle;
        u32 mModelHash = 0;
        bool mInPack = false; // its model is in the streaming pack (or it is not streamed)
    };
    // Fetches variant v; false when there is none.
    using VariantSource = bool (*)(void* context, unsigned v, Variant& out);
    // The listing rules over variants first..last of one base part.
    static void AppendVariants(int slot, unsigned first, unsigned last, bool carbon, int secondarySlot,
                               bool listedForOtherCar, RideInfo* wheelRide, VariantSource source, void* context,
                               bTList<ISelectablePart>& list);

protected:
    bool mOwnValues[FeCust::kNumSelectableRegions] = {};
    int mRegion;
    float mAmounts[FeCust::kNumSelectableRegions][kNumZones] = {};
};
