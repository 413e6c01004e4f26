// A car as built: its car type, the part in each of the 165 slots with the
// rules between slots and kits, the LOD ranges it is drawn with, and its
// tuning slider values, its vinyl and decal layers. Paints and the body
// sculpt are kept by their own owners.
#pragma once
#include "cars/data/auto_sculpt.h"
#include "cars/data/car_attrib_format.h"
#include "cars/data/car_part_db.h"
#include "cars/data/ride_layers.h"
#include "cars/rendering/car_paint_part.h"
#include "physics/chassis/upgrades.h"

namespace Attrib {
class RefSpec;
namespace Gen {
class presetride;
}
} // namespace Attrib

enum CARPART_LOD : int { CARPART_LOD_A = 0, CARPART_LOD_B, CARPART_LOD_C, CARPART_LOD_D, CARPART_LOD_E };
// How a car is used: 0 and 1 the garage and front-end views, 2, 6 and others in the world.
typedef int CarRenderUsage;
class IAttachmentSystem;
struct PresetSkin;


inline constexpr int kNumTuningSliders = 32;

// Debug switches for the garage and front-end views: with CarGuysForceLODS
// set and ForceCarLOD not -1 every range is that LOD; with CarGuysSeeAllLODS
// the ranges are 0..3. Start values 0, 0, -1.
extern int CarGuysForceLODS;
extern int CarGuysSeeAllLODS;
extern int ForceCarLOD;

// The slider's position in the slider list; -1 when it is not there.
int GetArrayIndexForSlider(const Attrib::RefSpec& slider);

class RideInfo {
public:
    RideInfo() { Init(-1, 0, 0, 0, 0, nullptr); }
    RideInfo(int type, int, int a, int b, IAttachmentSystem* attach) { Init(type, 0, a, b, 0, attach); }
    RideInfo(const RideInfo& other, bool copyCustomPaint) { Copy(other, copyCustomPaint); }
    RideInfo(const RideInfo& other) { Copy(other, true); }
    RideInfo& operator=(const RideInfo& other) {
        if (this != &other) Copy(other, true);
        return *this;
    }

    void Init(int type, CarRenderUsage usage, int, int, int skinClass, IAttachmentSystem* attach);
    // The skin's body paint (or none) and its one vinyl; nothing for a null
    // skin, a type without a car record or of usage class other than 0.
    void FillWithPreset(const PresetSkin* skin);
    // The presetride record of that collection key, when it exists.
    void FillWithPreset(unsigned presetKey);
    // Re-initialises the ride from the record with its current render usage.
    void FillWithPreset(const Attrib::Gen::presetride& preset);
    void Init(const Attrib::Gen::presetride& preset, CarRenderUsage usage, int, int, int skinClass,
              IAttachmentSystem* attach);
    void Copy(const RideInfo& other, bool copyCustomPaint);

    int Type() const { return mType; }
    // Null when the slot is empty or not a slot.
    DBCarPart* GetPart(int slot);
    const DBCarPart* GetPart(int slot) const;
    // Installs without rules; null or an empty part empties the slot.
    void SetCarPart(int slot, const DBCarPart* part);
    // Installs with the rules between slots (foreign types, zero-damage pieces).
    void SetPart(int slot, const DBCarPart* part, bool updateEnabled);
    void UpdatePartsEnabled();
    bool IsPartEnabled(int slot) const { return slot >= 0 && slot < CarInfo::kNumSlots && mPartsEnabled[slot] != 0; }
    void SetPreviewPart(const DBCarPart* part) { mPreviewPart = part; }
    const DBCarPart* GetPreviewPart() const { return mPreviewPart; }
    bool IsPartValidForSlot(int slot, const DBCarPart* part) const;
    static bool IsPartUniversal(const DBCarPart* part);
    void SetZeroDamageOverride(bool on) { mZeroDamageOverride = on ? 1 : 0; }

    void SetStockParts();
    bool CreateRideForKit(KIT_TYPE kind, unsigned kitIndex, bool keepUniversal);
    int GetArtIndexForKit(KIT_TYPE kind, unsigned kitIndex) const;
    bool GetSpecialLODRangeForCarSlot(int slot, CARPART_LOD* min, CARPART_LOD* max, bool preferLow, int, bool) const;

    u32 GetCompositeSkinNameHash() const { return mCompositeSkinHash; }
    void SetCompositeSkinNameHash(u32 hash);
    void SetCompositeWheelNameHash(u32 hash, unsigned index) {
        if (index < 2) mCompositeWheelHash[index] = hash;
    }
    void SetCompositeNameHash(int n, bool);
    u32 GetCompositeWheelNameHash(unsigned index) const { return index < 2 ? mCompositeWheelHash[index] : 0; }
    u32 GetPreRasterizedLiveryNameHash() const;
    // The skin texture the car is drawn with: the livery's when it has one,
    // else the composite skin while anything is composed onto it, else 0.
    u32 GetSkinNameHash() const;
    // A LIVERY part replaces the composed skin with its own texture.
    bool HasPreRasterizedLivery() const { return GetPart(CARSLOTID_LIVERY) != nullptr; }

    // Paint slots (0 body .. 11 roof scoop) and the paint of each part's sub-parts.
    static constexpr int kNumPaintSlots = 12;
    static constexpr unsigned kNoPaintSlot = 13;
    static int GetPaintableSlotID(unsigned i);
    static int GetNumPaintEntriesForPartSlot(int slot);
    static unsigned FindPaintSlotForPartSlot(int slot, unsigned k);
    static unsigned FindSubPartEntryPaintSlot(unsigned pair);
    static int CarPaintGroupSlotFromPaintSlot(unsigned e);
    static int CarPaintSwatchSlotFromPaintSlot(unsigned e);
    void SetCustomPaintInfo(unsigned char e, const CarPaintPart* paint);
    CarPaintPart* GetCustomPaintInfo(unsigned char e);
    const CarPaintPart* GetCustomPaintInfo(unsigned char e) const;
    bool IsCustomPaintValid(unsigned char e) const;
    const eLightMaterialRecord* GetCustomPaintLightMat(unsigned char e) const;
    bool GetCustomPaint(unsigned char e, float& saturation, float& value) const;
    void SetUpCustomPaint(unsigned char e, float saturation, float value);
    // The paints of the car record's stockPaint list, in order, until one
    // cannot be built.
    void SetStockPaint();
    const eLightMaterialRecord* GetMaterialForCustomPaintSlot(unsigned e) const;
    void GetMaterialReplaceStringHashForCustomPaintSlot(unsigned e, unsigned* hashes, unsigned& count) const;
    bool ProcessLightMaterialForSlot(int slot, unsigned k);
    bool FindCustomLightMatAndStringHashForPartSlot(int slot, const eLightMaterialRecord** material, unsigned* hashes,
                                                    unsigned& count, unsigned& flags, unsigned k) const;

    // Vinyl and decal layers. Indexes outside the count are ignored; getters
    // then give null, 0 or false.
    static int GetMaxVinylLayers() { return RideLayerState::kMaxLayers; }
    static int GetMaxVinylColors() { return RideLayerState::kMaxColours; }
    int GetNumVinylLayers() const { return mLayers.mNumVinyls; }
    int GetNumDecalLayers() const { return mLayers.mNumDecals; }
    void InsertVinylLayer(int i);
    void DeleteVinylLayer(int i);
    void DeleteAllVinylLayers() { mLayers.mNumVinyls = 0; }
    bool MoveVinylLayer(bool down, int i);
    void SetVinylPart(int i, const DBCarPart* part);
    const DBCarPart* GetVinylPart(int i) const;
    void SetVinylColorHuePart(int i, int colour, const DBCarPart* hue);
    const DBCarPart* GetVinylColorHuePart(int i, int colour) const;
    void SetVinylColorSaturation(int i, int colour, unsigned char v);
    unsigned char GetVinylColorSaturation(int i, int colour) const;
    void SetVinylColorBrightness(int i, int colour, unsigned char v);
    unsigned char GetVinylColorBrightness(int i, int colour) const;
    void SetVinylTransform(int i, const VinylSystem::VinylTransformPacked& t);
    const VinylSystem::VinylTransformPacked& GetVinylTransform(int i) const;
    void SetVinylMirror(int i, bool on);
    bool GetVinylMirror(int i) const;
    void InsertDecalLayer(int i);
    void DeleteDecalLayer(int i);
    void DeleteAllDecalLayers() { mLayers.mNumDecals = 0; }
    bool MoveDecalLayer(bool down, int i);
    void SetDecalPart(int i, const DBCarPart* part);
    const DBCarPart* GetDecalPart(int i) const;
    void SetDecalColorHuePart(int i, const DBCarPart* hue);
    const DBCarPart* GetDecalColorHuePart(int i) const;
    void SetDecalColorSaturation(int i, unsigned char v);
    unsigned char GetDecalColorSaturation(int i) const;
    void SetDecalColorBrightness(int i, unsigned char v);
    unsigned char GetDecalColorBrightness(int i) const;
    void SetDecalTransform(int i, const VinylSystem::VinylTransformPacked& t);
    const VinylSystem::VinylTransformPacked& GetDecalTransform(int i) const;
    void SetDecalMirror(int i, bool on);
    bool GetDecalMirror(int i) const;
    void OpenVinylLayer(int i);
    void CloseVinylLayer() { mLayers.mVinylOpen = 0; }
    void OpenDecalLayer(int i);
    void CloseDecalLayer() { mLayers.mDecalOpen = 0; }
    bool IsVinylLayerOpen() const { return mLayers.mVinylOpen != 0; }
    bool IsDecalLayerOpen() const { return mLayers.mDecalOpen != 0; }
    void SetLayerSerial(u16 serial) { mLayers.mLayerSerial = serial; }

    // What skin composition draws: vinyls, the window mask, decals (with
    // their mirror copies), each with its colours and transform.
    bool HasVinyls() const;
    int GetNumRasterizationVinyls() const;
    int GetNumRasterizationWindowMasks() const;
    int GetNumRasterizationDecals(bool countMirrorCopies) const;
    int GetNumRasterizationLayers() const;
    int GetNumVectorArtParts() const;
    bool GetRasterizationLayer(int l, RasterizationLayer& out) const;
    // The decal layer at decal position r, and whether r is its mirror copy; -1 beyond.
    int GetDecalLayerFromDecalRasterizationLayer(int r, bool& mirrorCopy) const;
    const DBCarPart* GetWindowMaskPart() const;
    const DBCarPart* GetVectorArtPart(int i) const;
    VinylSystem::ColorPlat GetRasterizationBasePaint() const;
    int GetOpenRasterizationLayer() const;
    int GetNumOpenRasterizationLayers() const;
    u32 GetVinylLayersChecksum(int n) const;
    u32 GetDecalLayersChecksum(int n) const;
    u32 GetRasterizationAllLayersChecksum() const;
    u32 GetRasterizationLowerLayersChecksum() const;

    void EmptyTuning();
    void SetTuning(int index, float value);
    void SetTuning(const Attrib::RefSpec& slider, float value);
    Physics::Upgrades::Tuning GetTuning(const Attrib::RefSpec& slider);
    // The tuning map of the ride's upgrade parts, with the ride's own values
    // for the first 32 sliders of the slider list.
    void GetTuningSliders(Physics::Upgrades::TuningMap& out);
    // Turns the ride into the physics record: the vehicle instance becomes a
    // private copy (false when none can be made) whose "vehicle" entry 0 is
    // the blend of the blueprint type's two entries, upgraded and, with tune,
    // tuned by the ride. A record without those entries is left as it is
    // (true when it has any entry).
    bool WriteTo(Attrib::Gen::pvehicle& vehicle, bool tune);
    void SetBlueprintType(int type) { mBlueprintType = type; }
    int GetBlueprintType() const { return mBlueprintType; }
    void SetRandomPaint() {}
    void DumpForPreset(const unsigned long&) {}

    AutoSculpt& GetAutoSculpt() { return mSculpt; }
    const AutoSculpt& GetAutoSculpt() const { return mSculpt; }
    // Non-zero while the garage edits a vinyl: skin composition then draws
    // the open layers as flat previews (set from the saved record).
    u16 GetFastVinyl() const { return mFastVinyl; }
    void SetFastVinyl(u16 v) { mFastVinyl = v; }
    // Set by the garage on the rides it shows while its sculpting flow runs:
    // the car loader then keeps the morph shapes after posing, so the sliders
    // can pose the car on show again without a reload.
    bool IsBeingSculpted() const { return mBeingSculpted != 0; }
    void SetBeingSculpted(bool on) { mBeingSculpted = on ? 1 : 0; }
    u8 GetSkinClass() const { return mSkinClass; }
    void SetRideHeight(float setting) { mRideHeight = setting; }

    bool PartsChanged() const { return mPartsChanged != 0; }
    void ClearPartsChanged() { mPartsChanged = 0; }
    float RideHeight() const { return mRideHeight; }
    CarRenderUsage GetUsage() const { return mUsage; }
    KIT_TYPE LastKitType() const { return mLastKitType; }
    unsigned LastKitIndex() const { return mLastKitIndex; }

    CARPART_LOD mMinLod = CARPART_LOD_A, mMaxLod = CARPART_LOD_A;
    CARPART_LOD mMinAltLod = CARPART_LOD_A, mMaxAltLod = CARPART_LOD_A;
    u8 mLodMode = 0; // 0 normal, 1 all LODs visible, 2 forced lowest

private:
    void InstallZeroDamagePieces(int slot, const DBCarPart* part);
    void SetPiece(int pieceSlot, const char* prefix, const char* piece);

    int mType = -1;                 // 0 or -1: none
    u8 mReserved = 0;
    u8 mSkinClass = 0;
    u8 mZeroDamageOverride = 0;
    bool mInitialised = false;
    u32 mCompositeSkinHash = 0;
    u32 mCompositeWheelHash[2] = {0, 0};
    DBCarPart mParts[CarInfo::kNumSlots];
    u8 mPartsEnabled[CarInfo::kNumSlots] = {};
    const DBCarPart* mPreviewPart = nullptr; // set by the garage; not owned
    CarRenderUsage mUsage = 0;
    float mRideHeight = 0.5f;       // 0..1
    IAttachmentSystem* mAttach = nullptr; // shared, not owned
    u8 mPartsChanged = 0;
    KIT_TYPE mLastKitType = KIT_TYPE_BASE;
    unsigned mLastKitIndex = 0;
    int mBlueprintType = 0;
    Physics::Upgrades::Tuning mTuning[kNumTuningSliders];
    RideLayerState mLayers;
    AutoSculpt mSculpt;
    u16 mFastVinyl = 0;
    u8 mBeingSculpted = 0;
    CarPaintPart mPaints[kNumPaintSlots];
    u8 mCustomPaint[kNumPaintSlots] = {};
    const eLightMaterialRecord* mPaintMaterials[kNumPaintSlots] = {};
};
