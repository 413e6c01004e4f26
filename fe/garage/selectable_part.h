// What the player can pick in the garage: a selectable part lists, prices and
// previews itself, and installs itself into the saved customisation record of
// a blueprint (at checkout) or onto a built car (for the garage car and its
// statistics). The standard part wraps one entry of the car part database.
#pragma once
#include "cars/data/car_part_db.h"
#include "foundation/base/list.h"
#include "foundation/base/ptr32.h"
#include "platform/os_types.h"
#include "save/cardb/car_records.h"

class FECarCustomizationRecord;
class RideInfo;

namespace FeCust {
// The colour a paint part shows: saturation and brightness steps and the
// group and swatch parts behind it.
struct ColourPartData {
    u8 mSaturation = 0;
    u8 mBrightness = 0;
    DBCarPart mPart;
    DBCarPart mSecondaryPart;
};
} // namespace FeCust

// One element of a part's front-end data array (56 bytes as it lies on the disc).
struct FEPartData {
    u32 mNameHash;
    u32 mCarbonNameHash;
    s32 mPrice;
    u8 mTier;
    u8 mOfferedMode1;
    u8 mOfferedMode2;
    u8 mOfferedMode0;
    u8 mOfferedMode3;
    u8 mPad[3];
    u32 mBrandNameHash;
    u32 mLogoHash;
    u8 mNumCameraKeys[3];
    u8 mPad2;
    Ptr32<const u32> mCameraKeys[3]; // into the loaded data
    u32 mDetailHash;
    u32 mPartDetails;
    u32 mUnused;
};
static_assert(sizeof(FEPartData) == 56 && offsetof(FEPartData, mTier) == 12 &&
              offsetof(FEPartData, mBrandNameHash) == 20 && offsetof(FEPartData, mCameraKeys) == 32 &&
              offsetof(FEPartData, mDetailHash) == 44);

namespace GarageKeys {
// The front-end data array of a part's data collection, and its element type.
inline constexpr u32 kFEPartDataArray = 0x3EF64943u;
inline constexpr char kFEPartDataTypeName[] = "FEPartData";
// The geometry reference of a variant, and the class of streamed geometry.
inline constexpr u32 kGeometryRef = 0x91DA5086u;
inline constexpr u32 kStreamedGeometryClass = 0x5726A0B8u;
// Text hashes.
inline constexpr u32 kNoText = 0x881F8EFAu;
inline constexpr u32 kUnnamedPart = 0x6F1C7FA4u;
inline constexpr u32 kPartAction = 0xCF2CF131u;
inline constexpr int kNoSlot = 165;
inline constexpr int kNumPaintableSlots = 19;
} // namespace GarageKeys

// Every selectable part is a node of a list of parts, so it sits in one list at a time.
class ISelectablePart : public bTNode<ISelectablePart> {
public:
    ISelectablePart() = default;
    ISelectablePart(const ISelectablePart& o) : bTNode<ISelectablePart>(), mNameTextOverride(o.mNameTextOverride) {}
    ISelectablePart& operator=(const ISelectablePart&) = delete;
    virtual ~ISelectablePart() = default;

    // The key under which the cart keeps one item per kind.
    virtual u32 CartComparisonValue() = 0;
    virtual ISelectablePart* CopyPart() = 0;
    virtual bool Install(FECarCustomizationRecord* record, BLUEPRINT_NUMBER blueprint) = 0;
    virtual bool Install(RideInfo* ride) = 0;
    // Makes a copy the top of the preview stack and refreshes the garage car
    // (with delayed, after the preview delay).
    virtual void Preview(bool delayed) = 0;
    virtual float GetSculptZoneAmount(int, int) { return -1.0f; }
    virtual u32 GetHALIDHash() = 0;
    virtual u32 GetActionLanguageHash() { return GarageKeys::kPartAction; }
    virtual u32 GetCategoryHash() = 0;
    virtual int GetPrice() = 0;
    virtual int GetTier() { return 0; }
    virtual u32 GetBrandNameHash() { return 0; }
    virtual u32 GetLogoHash() { return 0; }
    virtual bool GetIsUnlocked() { return true; }
    virtual bool IsValidForMode(int) { return false; }
    virtual bool GetIsStock() = 0;
    virtual bool GetIsInInventory(FECarCustomizationRecord* record) = 0;
    virtual bool GetIsInstalled(FECarCustomizationRecord* record, BLUEPRINT_NUMBER blueprint) = 0;
    virtual DBCarPart* GetPart() { return nullptr; }
    virtual int GetSlotId() { return GarageKeys::kNoSlot; }
    // Same slot, name, handle index and tier, both with a handle.
    virtual bool IsEqualTo(ISelectablePart* other);
    virtual u32 GetUniquePartID() = 0;
    virtual bool IsCarbon() { return false; }
    virtual bool HasOwnSliderValues() { return false; }
    virtual bool GetColourPartData(FeCust::ColourPartData*) { return false; }
    virtual bool ResetAutosculptValues() { return false; }
    virtual u32 GetDetailHash() { return 0; }
    virtual u32 GetPartDetails() { return 0; }
    virtual bool IsReallyAutosculptable() { return false; }
    virtual void DumpWebToolInfo() {}
    virtual bool IsPartInPackage(DBCarPart&) { return false; }
    virtual bool IsSlotInPackage(int) { return false; }

    // Whether a vinyl tied to a code-entry unlock may be listed.
    static bool CheckOnlineParts(DBCarPart* vinyl);

    u32 mNameTextOverride = GarageKeys::kNoText;
};

class StandardSelectablePart : public ISelectablePart {
public:
    StandardSelectablePart(const DBCarPart* part, int slot);
    StandardSelectablePart(StandardSelectablePart& o);
    ~StandardSelectablePart() override;

    u32 CartComparisonValue() override { return u32(mSlot); }
    ISelectablePart* CopyPart() override { return new StandardSelectablePart(*this); }
    bool Install(FECarCustomizationRecord* record, BLUEPRINT_NUMBER blueprint) override;
    bool Install(RideInfo* ride) override;
    void Preview(bool delayed) override;
    u32 GetHALIDHash() override;
    u32 GetCategoryHash() override;
    int GetPrice() override;
    int GetTier() override;
    u32 GetBrandNameHash() override;
    u32 GetLogoHash() override;
    bool GetIsUnlocked() override;
    bool IsValidForMode(int mode) override;
    bool GetIsStock() override { return GetTier() == 0; }
    bool GetIsInInventory(FECarCustomizationRecord* record) override;
    bool GetIsInstalled(FECarCustomizationRecord* record, BLUEPRINT_NUMBER blueprint) override;
    DBCarPart* GetPart() override { return mPart; }
    int GetSlotId() override { return mSlot; }
    u32 GetUniquePartID() override { return mPart ? mPart->GetPartNameHash() : 0; }
    bool IsCarbon() override { return mPart && (mPart->mPaintBits & 1) != 0; }
    u32 GetDetailHash() override;
    u32 GetPartDetails() override;
    virtual bool SetCarbon(bool on);
    // The part's front-end data; null without a handle or when its records
    // cannot be opened; a missing element reads as zeros.
    virtual const FEPartData* GetFEPartData();

    // Pairs a front wheel with the rear wheel of the same variant; only the
    // wheel slots may be secondary.
    bool SetSecondarySlot(int slot);
    int GetSecondarySlot() const { return mSecondarySlot; }
    const DBCarPart& GetSecondaryPart() const { return mSecondaryPart; }

    // Appends a new part per offered variant of the slot in database order;
    // carType -1 takes the car being customised.
    static void GetPartsList(int slot, bTList<ISelectablePart>& list, unsigned, int carType);

protected:
    DBCarPart* mPart = nullptr; // owned
    int mSlot;
    int mSecondarySlot = GarageKeys::kNoSlot;
    DBCarPart mSecondaryPart;
    FEPartData mPriceOnly{}; // the front-end data of a part whose data array only prices it
};
