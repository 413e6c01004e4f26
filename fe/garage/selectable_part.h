// What the player can pick in the garage: a selectable part lists, prices and
// previews itself, and installs itself into the saved customisation record of
// a blueprint (at checkout) or onto a built car (for the garage car and its
// statistics). The standard part wraps one entry of the car part database.
#pragma once
#include "cars/data/car_part_db.h"
#include "foundation/base/list.h"
#include "fe/garage/fe_part_data_format.h"
#include "platform/os_types.h"
#include "save/cardb/car_records.h"

class FECarCustomizationRecord;
class RideInfo;

namespace FeCust {
// The colour a paint part shows: saturation and brightness steps and the
// group and swatch parts behind it.
struct ColourPartData {
    u8 mSaturation = 0;    // grid column 0-13, 0 full saturation
    u8 mBrightness = 0;    // grid row 0-8, 0 full brightness
    DBCarPart mPart;       // the hue's paint part; invalid: no colour
    DBCarPart mSecondaryPart; // the finish (paint group part), or invalid

    // Grid steps to the renderer's 0-255 (index 0 gives 255, the last column or row 0), and back.
    static void ConvertFromFEToRendering(u8 s, u8 v, u8& outS, u8& outV);
    static void ConvertFromRenderingToFE(u8 a, u8 b, u8& s, u8& v);
};
// The byte-colour forms of the float conversions (channels 0-255; hue, saturation and value 0-1).
void RGB2HSV(u8 r, u8 g, u8 b, float& h, float& s, float& v);
void HSV2RGB(float h, float s, float v, u8& r, u8& g, u8& b);
} // namespace FeCust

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
