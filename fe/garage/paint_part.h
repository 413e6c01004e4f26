// The selectable parts that are not one database entry: a paint (a hue part,
// a swatch of the colour grid and a finish), a group of parts that preview,
// install and sit in the cart as one, and a package of parts sold together.
#pragma once
#include "fe/garage/package_format.h"
#include "fe/garage/selectable_part.h"

#include <vector>

// One colour for one paintable area. The handle is the hue's paint part, the
// slot its swatch slot; the secondary slot (165 none) is a second swatch slot
// taking the same colour: the mirrors take the body's, the rear rims the front's.
class PaintSelectablePart : public StandardSelectablePart {
public:
    static constexpr int kLastSaturation = 13; // grid columns 0-13, 0 full saturation
    static constexpr int kLastBrightness = 8;  // grid rows 0-8, 0 full brightness

    PaintSelectablePart(const DBCarPart* part, int slot);
    PaintSelectablePart(PaintSelectablePart& o);

    ISelectablePart* CopyPart() override { return new PaintSelectablePart(*this); }
    int GetPrice() override { return 0; } // paint costs nothing
    u32 GetCategoryHash() override { return GetHALIDHash(); }
    // Differs per hue, finish and swatch; 0 without a hue or a finish.
    u32 GetUniquePartID() override;
    bool GetColourPartData(FeCust::ColourPartData* out) override;
    // The colour as the secondary slots take it; a counterpart not found keeps out's handle.
    bool GetSecondaryColourPartData(FeCust::ColourPartData* out);
    bool Install(FECarCustomizationRecord* record, BLUEPRINT_NUMBER blueprint) override;
    bool Install(RideInfo* ride) override;

    void SetGroup(int slot, const DBCarPart& part) { mGroupPart = part, mGroupSlot = slot; }
    void SetSecondarySlots(int swatchSlot, int groupSlot) { mSecondarySlot = swatchSlot, mSecondaryGroupSlot = groupSlot; }
    void SetSlot(int slot) { mSlot = slot; }
    void SetIndices(u8 saturation, u8 brightness) { mSaturation = saturation, mBrightness = brightness; }
    u8 GetSaturation() const { return mSaturation; }
    u8 GetBrightness() const { return mBrightness; }
    const DBCarPart& GetGroupPart() const { return mGroupPart; }
    int GetGroupSlot() const { return mGroupSlot; }
    int GetSecondaryGroupSlot() const { return mSecondaryGroupSlot; }
    // The hue (0-1) of the paint part's colour; 0 without a handle.
    float GetHue() const;
    // The finish's front-end data; null without a finish or its records.
    const FEPartData* GetGroupFEPartData();
    // The factors a built car takes: 1 at index 0, 0 at the last column or row.
    float SaturationFactor() const { return 1.0f - float(mSaturation) / 13.0f; }
    float BrightnessFactor() const { return 1.0f - float(mBrightness) * 0.125f; }
    // This paint moved to another swatch and group slot; the caller owns it.
    PaintSelectablePart* GetEquivalentPart(int slot, int groupSlot);

    // Appends every paint of the slot for the car being customised.
    static void GetPartsList(int slot, bTList<ISelectablePart>& list);
    // The finish of the group slot whose text id is languageHash.
    static bool GetGroupPart(DBCarPart& out, u32 languageHash, int groupSlot);
    // The record's and the ride's paint slot (0-10) of a swatch slot; -1 for none.
    static int MapCarSlotToPaintSlot(int slot);
    // The part of another slot with the source's name and variant index.
    static bool GetEquivalentPart(int slot, const DBCarPart& source, DBCarPart& out);

private:
    u8 mSaturation = 0;
    u8 mBrightness = 0;
    DBCarPart mGroupPart; // invalid until set
    int mGroupSlot = GarageKeys::kNoSlot;
    int mSecondaryGroupSlot = GarageKeys::kNoSlot;
    FEPartData mGroupData{}; // the finish's data as last read
};

// Parts under one key that preview, install and sit in the cart as one part;
// it costs nothing. The paint screens gather each area's paint in one.
class GroupSelectablePart : public ISelectablePart {
public:
    explicit GroupSelectablePart(u32 key) : mKey(key) {}
    GroupSelectablePart(GroupSelectablePart& o);
    ~GroupSelectablePart() override { ClearParts(); }

    u32 CartComparisonValue() override { return mKey; }
    ISelectablePart* CopyPart() override { return new GroupSelectablePart(*this); }
    bool Install(FECarCustomizationRecord* record, BLUEPRINT_NUMBER blueprint) override;
    bool Install(RideInfo* ride) override;
    void Preview(bool delayed) override;
    u32 GetHALIDHash() override { return 0; }
    u32 GetCategoryHash() override { return 0; }
    int GetPrice() override { return 0; }
    bool GetIsStock() override { return true; }
    bool GetIsInInventory(FECarCustomizationRecord*) override { return true; }
    bool GetIsInstalled(FECarCustomizationRecord*, BLUEPRINT_NUMBER) override { return true; }
    u32 GetUniquePartID() override { return mKey; }

    // Stores a copy, replacing the part of the same cart kind (true) or
    // appending (false); the caller keeps part.
    bool AddPart(ISelectablePart* part);
    // The last part, now the caller's; null when empty.
    ISelectablePart* PopPart();
    // The first part of the slot, still the group's; null when none.
    ISelectablePart* GetPart(int slot);
    using ISelectablePart::GetPart;
    void ClearParts();
    int GetNumParts() const { return int(mParts.size()); }
    ISelectablePart* GetPartAt(int i) const { return i >= 0 && i < GetNumParts() ? mParts[size_t(i)] : nullptr; }

private:
    std::vector<ISelectablePart*> mParts; // owned, in the order added
    u32 mKey;
};

// Parts sold together, from a collection of the attribute class "package":
// its type (0 power, 1 handling), its front-end data and the parts it holds
// for the car being customised (found on the first query that needs them).
class PackageSelectablePart : public ISelectablePart {
public:
    static constexpr u32 kClass = PackageFormat::kClass;
    static constexpr u32 kFEDataArray = PackageFormat::kFEDataArray;
    static constexpr u32 kPartsArray = PackageFormat::kPartsArray;
    static constexpr u32 kCarsArray = PackageFormat::kCarsArray;
    static constexpr int kNoType = 11; // a package whose collection does not open
    static constexpr u32 kCartKindStep = 103;

    explicit PackageSelectablePart(u32 key);
    PackageSelectablePart(PackageSelectablePart& o);

    struct CarPart {
        DBCarPart mPart;
        int mSlot;
    };

    u32 CartComparisonValue() override { return u32(mType) * kCartKindStep; } // one package per type
    ISelectablePart* CopyPart() override { return new PackageSelectablePart(*this); }
    bool Install(FECarCustomizationRecord* record, BLUEPRINT_NUMBER blueprint) override;
    bool Install(RideInfo* ride) override;
    void Preview(bool delayed) override;
    u32 GetHALIDHash() override;
    u32 GetCategoryHash() override { return 0; }
    int GetPrice() override;
    int GetTier() override;
    u32 GetLogoHash() override;
    u32 GetDetailHash() override;
    u32 GetPartDetails() override;
    bool IsValidForMode(int mode) override;
    bool GetIsStock() override { return GetTier() == 0; }
    bool GetIsInInventory(FECarCustomizationRecord* record) override;
    bool GetIsInstalled(FECarCustomizationRecord* record, BLUEPRINT_NUMBER blueprint) override;
    bool IsEqualTo(ISelectablePart* other) override;
    // A package has no handle: its collection key names it.
    u32 GetUniquePartID() override { return mKey; }
    bool IsPartInPackage(DBCarPart& part) override;
    bool IsSlotInPackage(int slot) override;
    // Null for key 0 or when a collection does not open.
    virtual const FEPartData* GetFEPartData();

    u32 GetKey() const { return mKey; }
    int GetType() const { return mType; }
    const std::vector<CarPart>& GetCarParts() {
        BuildPartsCache();
        return mParts;
    }
    // The parts of the package, given instead of read (the cache counts as built).
    void SetCarParts(std::vector<CarPart> parts) { mParts = std::move(parts), mCached = true; }

    // Every package of the type offered for the car being customised, in
    // ascending tier, equal tiers in class order.
    static void GetPartsList(bTList<ISelectablePart>& list, int type);
    // The same for the car type of that name.
    static void GetPartsListFor(bTList<ISelectablePart>& list, int type, const char* vehicle);
    // Puts part in before the first of a higher tier.
    static void InsertByTier(bTList<ISelectablePart>& list, ISelectablePart* part);
    // One entry of a package as a handle and its slot on a car type (-1: the car being customised).
    static bool BuildCarPart(u32 partCollection, unsigned index, DBCarPart& out, int& slot, int carType);

private:
    void BuildPartsCache();

    u32 mKey;
    int mType = kNoType;
    bool mCached = false;
    std::vector<CarPart> mParts;
};
