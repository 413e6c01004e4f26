// A vinyl or decal layer as the garage picks and edits it: the vinyls offered
// for the car, what a vinyl's group lets the player change, its placement,
// mirror and four colours, and how the layer is written into a blueprint or
// onto a built car. Vinyls and decals are parts of the VECTORVINYL slot.
#pragma once
#include "cars/skins/vinyl_transform.h"
#include "fe/garage/selectable_part.h"

// One layer's vinyl. A vinyl answers no part handle (GetPart), so no two
// vinyls are ever equal to the interface's IsEqualTo.
class MenuScreen;

class VinylSelectablePart : public ISelectablePart {
public:
    static constexpr int kMaxNumberOfVinylColourAreas = 4;
    static constexpr int kSlot = 151; // VECTORVINYL
    static constexpr int kMaxLayers = 20;
    static constexpr u32 kCartValue = 108;
    // The manufacturer attribute's key; GENERIC or all ones mean any maker.
    static constexpr u32 kManufacturerKey = 0xEBB03E66u;
    // Groups the player may only colour (when the vinyl has areas), or not touch.
    static constexpr u32 kGroupColourOnly = 0x37BC5DC1u, kGroupFixed = 0x38F2BE1Eu;
    // Vinyl groups never offered in the selection.
    static constexpr int kHiddenGroupA = 19, kHiddenGroupB = 20;

    // Fitted to region 0 unless it covers the whole body; decal from its data.
    VinylSelectablePart(int layer, const DBCarPart* part);
    // The vinyl in that layer of a built car; empty when the layer holds none.
    VinylSelectablePart(int layer, RideInfo* ride, bool decal);
    VinylSelectablePart(const VinylSelectablePart& o);
    ~VinylSelectablePart() override;

    u32 CartComparisonValue() override { return kCartValue; }
    ISelectablePart* CopyPart() override { return new VinylSelectablePart(*this); }
    // False for a part with no vinyl (nothing is written); otherwise true, also
    // when there was no record or layer to write.
    bool Install(FECarCustomizationRecord* record, BLUEPRINT_NUMBER blueprint) override;
    // False without ride, for an empty part or a layer outside 0-19; missing
    // layers are made so the ride holds this one.
    bool Install(RideInfo* ride) override;
    void Preview(bool delayed) override;
    void PreviewCurrentPart(bool delayed) { Preview(delayed); }
    u32 GetHALIDHash() override { return GetLabelNameHash(); }
    u32 GetCategoryHash() override { return GetLabelNameHash(); }
    u32 GetLabelNameHash();
    u32 GetGroupNameHash();
    int GetPrice() override { return 0; }
    bool GetIsUnlocked() override { return false; }
    bool GetIsStock() override { return false; }
    bool GetIsInInventory(FECarCustomizationRecord*) override { return false; }
    bool GetIsInstalled(FECarCustomizationRecord* record, BLUEPRINT_NUMBER blueprint) override;
    int GetSlotId() override { return kSlot; }
    u32 GetUniquePartID() override { return mPart.IsValid() ? mPart.GetPartNameHash() : 0; }

    void SetColorData(int area, const FeCust::ColourPartData& colour);
    void GetColorData(int area, FeCust::ColourPartData* out) const;
    // The area's own colour; h, s and v unchanged when the vinyl names none.
    void GetDefaultColour(int area, float& h, float& s, float& v) const;
    // One editing step: 0 move x, 1 move y, 2 turn, 3 shear, 4 turn and shear,
    // 5 scale x, 6 scale y. Previews at once, also when the step did nothing.
    void SetTransformData(int type, int step);
    void SetMirror(bool on) { mMirror = on; }
    bool GetMirror() const { return mMirror; }
    bool GetDefaultMirror() const;
    // The record's fast drawing while a direction is held.
    void SetFastVinyl(bool on);
    int GetGroupNumber() const { return mPart.IsValid() ? mPart.GetGroupNumber() : 0; }
    // The text hash of a colour area's name; 0 outside 0-4.
    u32 GetColourHash(int area) const;
    int GetNumberOfColourAreas() const;
    bool IsTransformable() const;
    bool IsNonDeformable() const;
    bool IsVinylColourable() const;
    bool IsVinylEditable() const { return IsVinylColourable() || IsTransformable(); }
    bool IsFullBody() const;
    bool IsDecal() const { return mDecal; }
    // Fits the vinyl to one of the car's regions; false outside them.
    bool SetVinylQuad(int region);

    int GetLayer() const { return mLayer; }
    const DBCarPart& GetVinyl() const { return mPart; }
    VinylSystem::VinylTransformPacked& GetTransform() { return mTransform; }

    // The vinyl regions of the car being customised, and a region's name hash (0 outside).
    static int GetTotalNumRegions();
    static u32 GetRegionNameHash(int region);
    // Appends, in database order, each vinyl (or decal) of the car's type made
    // by the maker (or any) for the car (or any) of the group (-1 any).
    static void GetPartsList(int layer, bTList<VinylSelectablePart>& list, u32 manufacturerHash, u32 carHash,
                             bool decal, int group);
    // What every maker's vinyls carry.
    static u32 GenericManufacturerHash();
    // How a colour area reaches the record's layer; empty: the blueprint's own
    // store (whose decal layers keep one colour). Tests see every area asked.
    static inline bool (*sSetRecordColour)(FECarCustomizationRecord* record, BLUEPRINT_NUMBER blueprint, int layer,
                                           int area, const FeCust::ColourPartData& colour, bool decal) = nullptr;

private:
    int AttribI(const char* name) const;
    u32 AttribU(const char* name) const;

    int mLayer = 0;
    DBCarPart mPart; // invalid when empty
    VinylSystem::VinylTransformPacked mTransform;
    FeCust::ColourPartData mColours[kMaxNumberOfVinylColourAreas];
    bool mMirror = false;
    bool mDecal = false;
};

// The vinyl screens reach the package and the car through these; tests fill
// them to see what is asked. An empty entry takes the front end's own way.
struct VinylScreenCalls {
    // A message to a package (cFEng::QueuePackageMessage).
    void (*mQueueMessage)(const char* package, u32 message) = nullptr;
    // A string of the package shows a text id (or a formatted number when format is set).
    void (*mSetText)(const char* package, u32 stringHash, u32 text) = nullptr;
    // A string of the package shows a whole number ("{0:d}").
    void (*mSetNumber)(const char* package, u32 stringHash, int value) = nullptr;
    // The garage camera's orbit angle in degrees.
    float (*mCameraAngle)() = nullptr;
    // The car's vinyl regions: count, and a region's name hash (false outside).
    int (*mNumRegions)() = nullptr;
    bool (*mRegion)(int region, u32& nameHash, VinylSystem::Quad& quad) = nullptr;
    // The vinyls of slot 151 for the customised car, in database order (tests).
    void (*mVinylParts)(void (*each)(const DBCarPart* part, void* user), void* user) = nullptr;
    // The vinyl colour chooser on the paint package is given the layer's part
    // (the chooser is the paint screens'; empty: it is not set up).
    void (*mColourChooserSetup)(MenuScreen* screen, VinylSelectablePart* part, bool decal) = nullptr;
    // The customised car's makers' and name hashes.
    u32 (*mManufacturerHash)() = nullptr;
    u32 (*mCarHash)() = nullptr;
};
inline VinylScreenCalls gVinylScreenCalls;

namespace VinylScreens {
void Queue(const char* package, u32 message);
void SetText(const char* package, u32 stringHash, u32 text);
void SetNumber(const char* package, u32 stringHash, int value);
// The front end's trace: each vinyl layer of a car the garage builds, with its
// first colour area and its place (nothing for a car without vinyls).
void TraceRide(const RideInfo* ride);
} // namespace VinylScreens
