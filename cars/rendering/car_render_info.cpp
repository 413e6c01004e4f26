/*
 * Builds and looks after what is drawn for one car: part models per slot and LOD, texture
 * replacement tables, wheel offsets and scales, light flares, dynamic lights and effect emitter
 * positions. The constructor reads the car's attributes, fills the texture tables, then has
 * UpdateCarParts create the models, and later steps take pivots, markers and boxes from those
 * models, so the order matters. Part models and emitter nodes live in two slot pools shared by the
 * cars and are built and destroyed in place. Markers are kept as pointers into model data, which
 * Refresh passes through the defrag fixer.
 */
#include "cars/rendering/car_render_info.h"

#include "cars/car_hooks.h"
#include "cars/rendering/car_render_attrib.h"
#include "foundation/base/bprintf.h"
#include "foundation/base/name_hash.h"
#include "foundation/math/bmath.h"
#include "foundation/memory/slot_pool.h"
#include "render/assets/defrag_fixer.h"
#include "render/assets/solid.h"
#include "render/assets/texture_pack.h"
#include "render/shading/light_material.h"
#include "sim/attrib/attrib.h"

#include <algorithm>
#include <new>

// Six drawn cars at most (the render connections' registry), each drawn at the
// three LODs of a race car's range (B to D): 1,024 handles hold 56 modelled
// slots per car (6 x 56 x 3 = 1,008). A full pool leaves the remaining parts
// undrawn and counted instead of handing out an empty handle.

namespace {

// Both pools are created on first use by the Init functions below and then shared, so a car hands
// its slots back one by one and must not delete a pool itself.
SlotPool* CarPartModelPool = nullptr;
SlotPool* CarEmitterPositionSlotPool = nullptr;
// Counts the models turned away because the pool was full or absent; a model without a solid is
// not counted.
int sModelsRefused = 0;

struct FXMarkers {
    u32 mHashes[4];
    u8 mCount; // 255: taken from the wheels
};

// Indexed by effect position. Unused hash entries stay 0, and mCount tells readers how many to
// look at.
FXMarkers FXMarkerNameHashMappings[kNumCarEffectPositions];

// Runs its body once. InitCarEffects and GetNumCarEffectMarkerHashes both call it, so the table is
// filled whichever of them comes first.
void FillFXMarkers() {
    static bool sDone = false;
    if (sDone) return;
    sDone = true;
    for (int p = 0; p <= 8; ++p) FXMarkerNameHashMappings[p] = {{}, 255};
    auto one = [](int p, u32 hash) { FXMarkerNameHashMappings[p] = {{hash, 0, 0, 0}, 1}; };
    one(9, bStringHash("ENGINE_FX"));
    one(10, bStringHash("EXHAUST_FX"));
    // A count of 0 differs from 255: the position is known but has no marker, so
    // InitEmitterPositions searches for nothing and does not fall back to the wheels either.
    for (int p : {11, 12, 18, 21, 24, 25, 26}) FXMarkerNameHashMappings[p] = {{}, 0};
    // Runs parallel to the hashes below, so both lists must keep the same order and length: i = 5
    // gives position 19 the first headlight glass marker.
    const int numbered[] = {13, 14, 15, 16, 17, 19, 20};
    using namespace CarRenderAttrib;
    const u32 hashes[] = {kRearWindowMarker,        kLeftWindowMarkers[0],     kLeftWindowMarkers[1], kRightWindowMarkers[0],
                          kRightWindowMarkers[1], kHeadlightGlassMarkers[0], kHeadlightGlassMarkers[1]};
    for (int i = 0; i < 7; ++i) one(numbered[i], hashes[i]);
    one(22, bStringHash("BRAKELIGHT_LEFT"));
    one(23, bStringHash("BRAKELIGHT_RIGHT"));
    one(27, bStringHash("LICENSE_PLATE_REAR"));
}

// The slots whose lowest-LOD models make up the car's box.
const int kBoxSlots[] = {CARSLOTID_BASE,
                         CARSLOTID_BODY,
                         CARSLOTID_DAMAGE_BODY,
                         CARSLOTID_DAMAGE_BUMPER_FRONT,
                         CARSLOTID_DAMAGE_BUMPER_REAR,
                         CARSLOTID_DAMAGE_FENDER_FRONT_LEFT,
                         CARSLOTID_DAMAGE_FENDER_FRONT_RIGHT,
                         CARSLOTID_DAMAGE_HOOD,
                         CARSLOTID_DAMAGE_TRUNK,
                         CARSLOTID_HOOD,
                         CARSLOTID_ROOF,
                         CARSLOTID_ROOFSCOOP,
                         CARSLOTID_SIDE_MIRROR_LEFT,
                         CARSLOTID_SIDE_MIRROR_RIGHT,
                         CARSLOTID_SPOILER,
                         CARSLOTID_TRUNK};


using namespace CarRenderAttrib;
constexpr u32 kECarReference = kPVehicleECar;

// Debug settings: 0 leaves the attributes in charge.
int TweakKitWheelOffsetFront = 0;
int TweakKitWheelOffsetRear = 0;
float TweakBrakeMarkerY[2] = {0.0f, 0.0f};

// Goes from the car type to its ecar collection in two hops: the lower-cased base model name finds
// the vehicle collection, whose reference at the blueprint index names the ecar collection.
// Without a vehicle collection the base name itself is the key. A missing reference gives key 0,
// and that, like a key that finds nothing, ends at the "default" collection. A negative blueprint
// reads index 0.
const Attrib::Collection* FindECar(const CarTypeInfo* type, int blueprint) {
    if (type == nullptr) return Attrib::FindCollection(kECarClass, stringhash32("default"));
    const Attrib::Key base = Attrib::StringToLowerCaseKey(type->mBaseModelName);
    Attrib::Key key = base;
    if (const Attrib::Collection* vehicle = Attrib::FindCollection(kPVehicleClass, base)) {
        const Attrib::Instance pv(vehicle, 0);
        const void* ref = pv.GetAttributePointer(kECarReference, unsigned(std::max(blueprint, 0)));
        key = ref ? static_cast<const Attrib::RefSpec*>(ref)->GetCollectionKey() : 0;
    }
    const Attrib::Collection* c = key ? Attrib::FindCollection(kECarClass, key) : nullptr;
    return c ? c : Attrib::FindCollection(kECarClass, stringhash32("default"));
}

// Returns a pointer to the stored attribute, or null when the collection or the attribute is
// absent, so callers must test it and bring their own default. The cast is unchecked: T has to
// match the type the attribute is stored as.
template <typename T> const T* Read(const Attrib::Collection* c, u32 key, unsigned index) {
    if (c == nullptr) return nullptr;
    const Attrib::Instance in(c, 0);
    return static_cast<const T*>(in.GetAttributePointer(key, index));
}

} // namespace

// Does nothing once the pool exists, which lets each car's constructor call it.
void InitCarRenderPools() {
    if (CarPartModelPool == nullptr)
        CarPartModelPool = bNewSlotPool(int(sizeof(eModel)), kCarPartModelPoolSlots, "CarPartModelPool", 0);
}

void InitCarEffects() {
    if (CarEmitterPositionSlotPool == nullptr)
        CarEmitterPositionSlotPool =
            bNewSlotPool(int(sizeof(CarEmitterPosition)), 150, "CarEmitterPositionSlotPool", 0);
    FillFXMarkers();
}

// The pointer is cleared so that a later InitCarEffects creates a new pool instead of using the
// deleted one.
void CloseCarEffects() {
    if (CarEmitterPositionSlotPool) bDeleteSlotPool(CarEmitterPositionSlotPool);
    CarEmitterPositionSlotPool = nullptr;
}

// Forgets the pools without deleting them, so the next car creates new ones. Call it with no car
// alive: FreeModel returns a model to whatever pool the pointer names at that moment.
void CarRenderResetForTests() {
    CarPartModelPool = nullptr;
    CarEmitterPositionSlotPool = nullptr;
    sModelsRefused = 0;
}

int GetNumCarPartModelsRefused() { return sModelsRefused; }

// The names are in the order of the enum's values, 0 to 8, so a new usage needs its name at the
// matching place. Values outside that range give "Error!".
const char* GetCarRenderUsageString(CarRenderUsage u) {
    static const char* const kNames[] = {"Player", "RemotePlayer", "AIRacer", "AICop", "AITraffic",
                                         "AIHeli", "NISCar",       "Ghost",   "Invalid"};
    return u >= 0 && u < 9 ? kNames[u] : "Error!";
}

// Returns 1 when the position is served by markers, even if count is 0, and 0 when it is out of
// range or taken from the wheels. count is written in each case, so a caller may read it without
// testing the result.
int GetNumCarEffectMarkerHashes(int position, int& count) {
    FillFXMarkers();
    count = 0;
    if (position < 0 || position >= kNumCarEffectPositions) return 0;
    const FXMarkers& m = FXMarkerNameHashMappings[position];
    if (m.mCount == 255) return 0;
    count = m.mCount;
    return 1;
}

// Keeps the ride pointer rather than a copy, so the ride must outlive its use here. It also writes
// to the ride: paint modes of wheels and windows are set on its parts before the models are built
// from them.
CarRenderInfo::CarRenderInfo(RideInfo* ride) : mRideInfo(ride) {
    mAutoSculptRender.Init(this);
    InitCarRenderPools();
    InitCarEffects();
    mCarTypeInfo = GetCarTypeInfo(ride->Type());
    mAttributes = FindECar(mCarTypeInfo, ride->GetBlueprintType());
    for (int i = 0; i < 4; ++i) {
        // The w component is the tyre radius, which UpdateWheelYRenderOffset divides by the
        // model's radius; a missing attribute therefore gives 0.3 and not 0.
        const bVector4* t = Read<bVector4>(mAttributes, kTireOffsets, unsigned(i));
        mTireOffsets[i] = t ? *t : bVector4{0.0f, 0.0f, 0.0f, 0.3f};
    }
    // An axle without the attribute keeps the camber it already had.
    for (int axle = 0; axle < 2; ++axle)
        if (const float* c = Read<float>(mAttributes, axle == 0 ? kCamberFront : kCamberRear, 0u)) mCamber[axle] = *c;
    mFlareTimeOffset = bRandom(1.0f);
    UpdateReplacementTextures();
    if (CarInFrontEnd()) mMinLOD = ride->mMinAltLod, mMaxLOD = ride->mMaxAltLod;
    else mMinLOD = ride->mMinLod, mMaxLOD = ride->mMaxLod;
    // The lower end is clamped first because it bounds the upper one. A ride asking for D to B
    // ends up with D to D, so the loops from mMinLOD to mMaxLOD run at least once and stay inside
    // the model table.
    mMinLOD = std::clamp(mMinLOD, CARPART_LOD_A, CARPART_LOD_E);
    mMaxLOD = std::clamp(mMaxLOD, mMinLOD, CARPART_LOD_E);
    // Picks the entry of the kit wheel attributes in UpdateWheelYRenderOffset; a car whose last
    // kit is not a widebody uses entry 0.
    mKitArtIndex = ride->LastKitType() == KIT_TYPE_WIDEBODY ? ride->GetArtIndexForKit(KIT_TYPE_WIDEBODY, ride->LastKitIndex()) : 0;
    // Wheels take their base metal from the part's kit; windows are tinted glass.
    for (int s : {CARSLOTID_WHEEL_FRONT, CARSLOTID_WHEEL_REAR})
        if (DBCarPart* wheel = ride->GetPart(s)) {
            char name[32];
            // The width of 2 pads with a space, so kit 3 is looked up as "BASEMAT_KIT 3" and kit
            // 12 as "BASEMAT_KIT12". The padding is part of the hashed name.
            bSNPrintf(name, int(sizeof name), "BASEMAT_KIT%2d", int(wheel->mKit));
            const int metal = wheel->GetAppliedAttributeIParam(bStringHash(name), 0);
            const u16 mode = metal == 1 ? 2 : metal == 2 ? 5 : 3;
            // The lowest three bits are the mode of paint entry 0; the bits above belong to
            // further entries and are kept. With metal 1, 0x29 becomes 0x2A.
            wheel->mPaintBits = u16((wheel->mPaintBits & ~7u) | mode);
        }
    for (int s = CARSLOTID_WINDOW_FRONT; s <= CARSLOTID_WINDOW_REAR_RIGHT; ++s)
        if (DBCarPart* window = ride->GetPart(s)) window->mPaintBits = u16((window->mPaintBits & ~7u) | 4u);
    for (int s = 0; s < kNumCarPartModelSlots; ++s)
        for (int k = 0; k < RideInfo::GetNumPaintEntriesForPartSlot(s); ++k) ride->ProcessLightMaterialForSlot(s, unsigned(k));
    CreateCarLightFlares(); // nothing yet: no model has been chosen
    InitCarDynamicLights();
    // The steps below read markers, pivots and wheel sizes from the models created here, so none
    // of them can move above this call.
    UpdateCarParts();
    mShadowTexture = GetTextureInfo(bStringHash("CARSHADOW"), true, false);
    // Without a base model at the lowest LOD the pivot is left as it was and the flare list stays
    // empty, whatever the other slots hold.
    if (eModel* base = GetModel(CARSLOTID_BASE, mMinLOD)) {
        if (const bVector4* p = base->GetPivotPosition()) mPivotPosition = bVector3(p->x, p->y, p->z);
        CreateCarLightFlares(); // now with the markers
    }
    // Tyres and brakes at their wheels, the side areas at the front left and
    // rear right wheels, the underside at the middle of the four.
    auto at = [&](int i) { return bVector3(mTireOffsets[i].x, mTireOffsets[i].y, mTireOffsets[i].z); };
    for (int i = 0; i < 4; ++i) {
        const bVector3 p = at(i);
        mPartCuller.InitPart(eCullableCarParts(CULLABLE_CAR_PART_TIRE_FL + i), &p);
        mPartCuller.InitPart(eCullableCarParts(CULLABLE_CAR_PART_BRAKE_FL + i), &p);
    }
    // Wheels are numbered front left, front right, rear right, rear left. Index 2 is therefore the
    // wheel diagonally opposite index 0, and 0 and 3 share the left side.
    const bVector3 sideFront = at(0), sideRear = at(2);
    mPartCuller.InitPart(CULLABLE_CAR_PART_SIDE_FRONT, &sideFront);
    mPartCuller.InitPart(CULLABLE_CAR_PART_SIDE_REAR, &sideRear);
    auto mid = [](const bVector3& a, const bVector3& b) {
        return bVector3(0.5f * (a.x + b.x), 0.5f * (a.y + b.y), 0.5f * (a.z + b.z));
    };
    const bVector3 under = mid(mid(at(0), at(3)), mid(at(1), at(2)));
    mPartCuller.InitPart(CULLABLE_CAR_PART_UNDERNEATH, &under);
    // Comes after UpdateCarParts, which measures the wheel models it scales, and before the
    // markers are read, because it writes mBrakeMarkerY too and the marker values must be the last
    // ones stored.
    UpdateWheelYRenderOffset();
    // A missing rear marker takes the front's.
    const ePositionMarker* front = Marker(CARSLOTID_WHEEL_FRONT, mMinLOD, "BRAKE_FRONT");
    const ePositionMarker* rear = Marker(CARSLOTID_WHEEL_REAR, mMinLOD, "BRAKE_REAR");
    if (rear == nullptr) rear = front;
    // Elements 12 to 14 of a marker's matrix are its position, so 13 is y. With neither marker
    // present both axles get 0.
    mBrakeMarkerY[0] = front ? front->mMatrix[13] : 0.0f;
    mBrakeMarkerY[1] = rear ? rear->mMatrix[13] : 0.0f;
    InitEmitterPositions(nullptr);
    // Whole glass until a damage state says otherwise.
    ShowGlassDamage(DamageZone::Info());
}

// Goes through the whole LOD table, not just the current range; FreeModel passes over empty
// entries. Models and emitter nodes were built in pool slots, so their destructors are called by
// hand before the slots are freed.
CarRenderInfo::~CarRenderInfo() {
    mAutoSculptRender.DeInit();
    CloseCarDynamicLights();
    for (int s = 0; s < kNumCarPartModelSlots; ++s)
        for (int l = 0; l < kNumCarPartLods; ++l) FreeModel(s, l);
    for (CarEmitterPosition*& list : mEmitterPositions) {
        while (list) {
            // Read before the node is destroyed, since its link is gone once the slot has been
            // freed.
            CarEmitterPosition* next = list->mNext;
            list->~CarEmitterPosition();
            if (CarEmitterPositionSlotPool) bFree(CarEmitterPositionSlotPool, list);
            list = next;
        }
    }
}

// Can be run again: the light values are written afresh each time, while linking into the pack
// happens on the first run or after CloseCarDynamicLights.
void CarRenderInfo::InitCarDynamicLights() {
    bSNPrintf(mDynamicLightPack.mName, int(sizeof mDynamicLightPack.mName), "%s", "Car Lights");
    const char* type = mCarTypeInfo ? mCarTypeInfo->mCarTypeName : "";
    // On the scale of 65,536 per turn, 12,288 is 67.5 degrees and 16,384 is 90 degrees.
    const struct {
        const char* mName;
        u8 mType;
        u32 mColour;
        float mSize, mAngle;
    } lights[2] = {{"HEADLIGHT", 5, mHeadlightColour, 90.0f, 12288.0f}, {"TAILLIGHT", 3, 0x00000090u, 10.0f, 16384.0f}};
    for (int i = 0; i < 2; ++i) {
        eDynamicLight& d = mDynamicLights[i];
        // A light already in the list must not be added a second time, as that would overwrite its
        // links and break the list.
        if (!mLightsLinked) mDynamicLightPack.mLights.AddTail(&d);
        eLight& l = d.mLight;
        // Resets the light's values but not the eDynamicLight around it, whose list links have to
        // survive a second run.
        l = eLight{};
        bSNPrintf(l.mName, int(sizeof l.mName), "%s:%s", type, lights[i].mName);
        l.mType = lights[i].mType;
        l.mBlendMode = 2, l.mReserved06 = 0, l.mState = 1;
        l.mColour = lights[i].mColour;
        // After the position the set-up runs: size, far start (0), angle
        // (65,536 per turn, as a float), fall-off (10), then 1.0 twice.
        l.mOuterRadius = lights[i].mSize;
        l.mDirection[0] = 0.0f;
        l.mDirection[1] = lights[i].mAngle;
        l.mDirection[2] = 10.0f;
        l.mIntensity = 1.0f;
        l.mInnerRadius = 1.0f;
    }
    mLightsLinked = true;
}

// The pack's list links the light members themselves, so they are taken out before the car goes
// away. The flag makes a second call do nothing.
void CarRenderInfo::CloseCarDynamicLights() {
    if (!mLightsLinked) return;
    for (eDynamicLight& d : mDynamicLights) mDynamicLightPack.mLights.Remove(&d);
    mLightsLinked = false;
}

// Destroys the model in place, returns its slot and clears the entry, so freeing an empty or
// already freed entry does nothing. slot and lod are not checked here.
void CarRenderInfo::FreeModel(int slot, int lod) {
    CarPartModel& m = mPartModels[slot][lod];
    if (eModel* model = m.GetModel()) {
        model->~eModel();
        bFree(CarPartModelPool, model);
        m.SetModel(nullptr);
    }
}

// Overwrites the entry without freeing what it held, so the entry must be empty or its old model
// would never return to the pool. Returns true only if the entry now holds a model with a solid;
// on failure the entry is left untouched.
bool CarRenderInfo::NewModel(int slot, int lod, u32 hash) {
    if (CarPartModelPool == nullptr || bIsSlotPoolFull(CarPartModelPool)) {
        ++sModelsRefused;
        return false;
    }
    eModel* model = ::new (bMalloc(CarPartModelPool)) eModel();
    model->Init(hash);
    // No solid was found for this name. The slot goes back at once, so that a handle with nothing
    // to draw does not use up the shared pool.
    if (model->GetSolid() == nullptr) {
        model->~eModel();
        bFree(CarPartModelPool, model);
        return false;
    }
    mPartModels[slot][lod].SetModel(model);
    return true;
}

// Out-of-range arguments give null just as an empty entry does, so callers need a single test.
eModel* CarRenderInfo::GetModel(int slot, int lod) const {
    if (slot < 0 || slot >= kNumCarPartModelSlots || lod < 0 || lod >= kNumCarPartLods) return nullptr;
    return mPartModels[slot][lod].GetModel();
}

// An entry outside the table counts as not hidden.
bool CarRenderInfo::IsHidden(int slot, int lod) const {
    return slot >= 0 && slot < kNumCarPartModelSlots && lod >= 0 && lod < kNumCarPartLods &&
           mPartModels[slot][lod].IsHidden();
}

const ePositionMarker* CarRenderInfo::Marker(int slot, int lod, const char* name) const {
    const eModel* model = GetModel(slot, lod);
    return model ? model->GetPostionMarker(bStringHash(name)) : nullptr;
}

// Grows the car's box to take in the model's. Models that are missing or have no box leave it
// unchanged.
void CarRenderInfo::ExpandBox(const eModel* model) {
    bVector3 lo, hi;
    if (model == nullptr || !model->GetBoundingBox(&lo, &hi)) return;
    // The first box replaces the zeros set by UpdateCarParts instead of being merged with them.
    // Merging x from 1 to 2 with the zeros would give 0 to 2 and stretch the box to the origin.
    if (mBoxEmpty) {
        mBoundingBoxMin = lo, mBoundingBoxMax = hi;
        mBoxEmpty = false;
        return;
    }
    mBoundingBoxMin = bVector3(std::min(mBoundingBoxMin.x, lo.x), std::min(mBoundingBoxMin.y, lo.y),
                               std::min(mBoundingBoxMin.z, lo.z));
    mBoundingBoxMax = bVector3(std::max(mBoundingBoxMax.x, hi.x), std::max(mBoundingBoxMax.y, hi.y),
                               std::max(mBoundingBoxMax.z, hi.z));
}

// Writes the old names, those the models were built with, and leaves most of the new names to
// SwitchSkin. The two methods are tied by entry number: an entry moved here has to move there as
// well.
void CarRenderInfo::UpdateReplacementTextures() {
    GetUsedCarTextureInfo(mUsedTextureInfo, *mRideInfo, false);
    const UsedCarTextureInfo& t = mUsedTextureInfo;
    // Entries 1, 2, 7 and 8 receive their new names in SwitchSkin, 0 and 3 at the end of this
    // method. Entries 4 to 6 have 0 as their old name.
    const u32 misc[9] = {t.mBadgingHash, t.mWheelHashes[0], t.mWheelHashes[1], bStringHash("DRIVER"), 0, 0, 0,
                         t.mSpoilerSkinHash, t.mRoofSkinHash};
    for (int i = 0; i < 9; ++i) mMiscTextures.SetOldNameHash(i, misc[i]);
    mPaintTextures.SetOldNameHash(0, t.mSkin1Hash);
    mBodyPaintTextures.SetOldNameHash(0, t.mSkin1Hash);
    mBodyPaintTextures.SetOldNameHash(1, 0x65FF171Eu);
    const char* const windows[8] = {nullptr, "WINDOW_FRONT", "WINDOW_REAR", "REAR_DEFROSTER", "WINDOW_LEFT_FRONT",
                                    "WINDOW_LEFT_REAR", "WINDOW_RIGHT_FRONT", "WINDOW_RIGHT_REAR"};
    for (int i = 0; i < 8; ++i) {
        // Entry 0 has no window name and stands for the skin texture itself, which is why
        // SwitchSkin gives it the skin in both window tables.
        const u32 old = windows[i] ? bStringHash(windows[i]) : t.mSkin1Hash;
        mWindowTextures.SetOldNameHash(i, old);
        mSkinnedWindowTextures.SetOldNameHash(i, old);
    }
    const u32 lights[11] = {t.mSkin1Hash,
                            t.mHeadlightOnHashes[0],
                            t.mHeadlightOnHashes[1],
                            t.mHeadlightGlassOnHashes[0],
                            t.mHeadlightGlassOnHashes[1],
                            t.mBrakelightOffHashes[0],
                            t.mBrakelightOffHashes[1],
                            t.mBrakelightOffHashes[2],
                            t.mBrakelightGlassOffHashes[0],
                            t.mBrakelightGlassOffHashes[1],
                            t.mBrakelightGlassOffHashes[2]};
    for (int i = 0; i < 11; ++i) mLightTextures.SetOldNameHash(i, lights[i]);
    // Fills mUsedTextureInfo again. t refers to that member, so the badging hash read below is the
    // refilled one.
    SwitchSkin(mRideInfo);
    // The badging keeps its own name (no region suffix on this build); the driver wears 0xA244D489.
    mMiscTextures.SetNewNameHash(0, t.mBadgingHash);
    mMiscTextures.SetNewNameHash(3, 0xA244D489u);
}

// Makes ride the car's ride from now on, without copying it, so RefreshParts and GetBodyPaint read
// from it afterwards. Writes new names only; the old names stay as UpdateReplacementTextures set
// them.
void CarRenderInfo::SwitchSkin(RideInfo* ride) {
    mRideInfo = ride;
    GetUsedCarTextureInfo(mUsedTextureInfo, *ride, false);
    const UsedCarTextureInfo& t = mUsedTextureInfo;
    mMiscTextures.SetNewNameHash(1, t.mSkinWheelHashes[0]);
    mMiscTextures.SetNewNameHash(2, t.mSkinWheelHashes[1]);
    mMiscTextures.SetNewNameHash(7, t.mSkinHash);
    mMiscTextures.SetNewNameHash(8, t.mSkinHash);
    mPaintTextures.SetNewNameHash(0, t.mSkinHash);
    mPaintTextures.SetNewNameHash(1, 0);
    mBodyPaintTextures.SetNewNameHash(0, t.mSkinHash);
    mBodyPaintTextures.SetNewNameHash(1, bStringHash("CARBONFIBRE"));
    mWindowTextures.SetNewNameHash(0, t.mSkinHash);
    // All eight entries become the skin here, while mWindowTextures replaces entry 0 alone. That
    // is the whole difference between the two window tables, whose old names are the same.
    for (int i = 0; i < 8; ++i) mSkinnedWindowTextures.SetNewNameHash(i, t.mSkinHash);
    mLightTextures.SetNewNameHash(0, t.mSkinHash);
}

// Creates the models for each valid part over the LOD range, then attaches materials and texture
// tables. A slot without a valid part is skipped before FreeModel is reached, so a model left from
// a removed part goes away only because UpdateCarParts empties the range first.
void CarRenderInfo::RefreshParts() {
    const bool frontEnd = CarInFrontEnd();
    for (int s = 0; s < kNumCarPartModelSlots; ++s) {
        const DBCarPart* part = mRideInfo->GetPart(s);
        if (part == nullptr || !part->IsValid()) continue;
        for (int l = mMinLOD; l <= mMaxLOD; ++l) {
            int m = l;
            CARPART_LOD lo = mMinLOD, hi = mMaxLOD;
            // A slot may be limited to a narrower LOD range. The wanted LOD is clamped into it,
            // but the model is still stored under l: with a range of C to C on a car drawn at B to
            // D, all three entries hold the C model, so lookups by the car's LOD keep working.
            if (mRideInfo->GetSpecialLODRangeForCarSlot(s, &lo, &hi, frontEnd, 0, true)) m = std::min(std::max<int>(l, lo), int(hi));
            const u32 hash = part->GetModelNameHash(0, m, 0);
            FreeModel(s, l);
            // A hash of 0 means the part has no model at this LOD. Either way the entry stays
            // empty and the other LODs are still tried.
            if (hash == 0 || !NewModel(s, l, hash)) continue;
            eModel* model = GetModel(s, l);
            const int entries = RideInfo::GetNumPaintEntriesForPartSlot(s);
            // Each paint entry can name up to four materials in the model; all of them are
            // replaced by the entry's one custom material. An entry without a custom material is
            // passed over, here and in the table loop below.
            for (int k = 0; k < entries; ++k) {
                const eLightMaterialRecord* material = nullptr;
                unsigned hashes[4], count = 0, flags = 0;
                if (!mRideInfo->FindCustomLightMatAndStringHashForPartSlot(s, &material, hashes, count, flags, unsigned(k)))
                    continue;
                for (unsigned h = 0; h < count; ++h)
                    model->ReplaceLightMaterial(hashes[h], const_cast<eLightMaterialRecord*>(material));
            }
            for (int k = 0; k < entries; ++k) {
                const eLightMaterialRecord* material = nullptr;
                unsigned hashes[4], count = 0, flags = 0;
                if (!mRideInfo->FindCustomLightMatAndStringHashForPartSlot(s, &material, hashes, count, flags, unsigned(k)))
                    continue;
                // Each paint entry has three bits, entry 0 lowest. With mPaintBits 0x29, entry 0
                // has mode 1 and takes the body paint table, and entry 1 has mode 5 and takes the
                // plain paint table.
                const unsigned mode = (part->mPaintBits >> (3 * k)) & 7u;
                model->AttachReplacementTextureTable(mode == 1 ? static_cast<eReplacementTextures*>(&mBodyPaintTextures)
                                                               : &mPaintTextures);
            }
            // These are inclusive ranges over the slot numbering, so a slot inserted between the
            // ends of a range would get the light textures too. The same holds for the window
            // range below.
            if ((s >= CARSLOTID_BRAKELIGHT_GLASS_LEFT && s <= CARSLOTID_BRAKELIGHT_RIGHT) ||
                (s >= CARSLOTID_HEADLIGHT_GLASS_LEFT && s <= CARSLOTID_HEADLIGHT_RIGHT) || s == CARSLOTID_TRUNK)
                model->AttachReplacementTextureTable(&mLightTextures);
            if (s >= CARSLOTID_WINDOW_FRONT && s <= CARSLOTID_WINDOW_REAR_RIGHT)
                model->AttachReplacementTextureTable(&mWindowTextures);
        }
    }
    // ExpandBox only ever enlarges, so the box fits the current parts only if it was reset
    // beforehand, as UpdateCarParts does.
    for (int s : kBoxSlots) ExpandBox(GetModel(s, mMinLOD));
    // A car without its own rear wheel or caliper draws copies of the front ones.
    const int pairs[2][2] = {{CARSLOTID_WHEEL_FRONT, CARSLOTID_WHEEL_REAR},
                             {CARSLOTID_BRAKE_CALIPER_FRONT, CARSLOTID_BRAKE_CALIPER_REAR}};
    // Runs after all slots are done, because only then is it known that a rear slot stayed empty.
    for (int l = mMinLOD; l <= mMaxLOD; ++l)
        for (const auto& p : pairs) {
            const eModel* front = GetModel(p[0], l);
            // The copy is a model of its own with the same name and needs its own pool slot, so
            // the two can be freed separately. If the pool is full NewModel returns false and the
            // attachment is skipped.
            if (front && GetModel(p[1], l) == nullptr && NewModel(p[1], l, front->GetNameHash()))
                GetModel(p[1], l)->AttachReplacementTextureTable(&mMiscTextures);
        }
}

// Rebuilds everything that depends on the chosen parts: the box and models first, then the wheel
// sizes, box centre and markers read from them. Call this rather than RefreshParts when parts
// change.
void CarRenderInfo::UpdateCarParts() {
    mBoxEmpty = true;
    mBoundingBoxMin = mBoundingBoxMax = bVector3(0.0f, 0.0f, 0.0f);
    for (int s = 0; s < kNumCarPartModelSlots; ++s)
        for (int l = mMinLOD; l <= mMaxLOD; ++l) FreeModel(s, l);
    RefreshParts();
    const int wheels[2] = {CARSLOTID_WHEEL_FRONT, CARSLOTID_WHEEL_REAR};
    for (int i = 0; i < 2; ++i) {
        bVector3 lo, hi;
        // y runs across the car and z upwards, so the width is the extent in y and the radius half
        // the extent in z: z from -0.3 to 0.3 gives 0.3. A wheel without a model or box keeps its
        // previous sizes.
        if (const eModel* w = GetModel(wheels[i], mMinLOD); w && w->GetBoundingBox(&lo, &hi)) {
            mWheelWidths[i] = std::abs(hi.y - lo.y);
            mWheelRadii[i] = 0.5f * std::abs(hi.z - lo.z);
        }
    }
    // If no slot supplied a box, both corners are still zero and so is the centre.
    mBoundingBoxCentre = bVector3(0.5f * (mBoundingBoxMin.x + mBoundingBoxMax.x), 0.5f * (mBoundingBoxMin.y + mBoundingBoxMax.y),
                                  0.5f * (mBoundingBoxMin.z + mBoundingBoxMax.z));
    CARPART_LOD lo = mMinLOD, hi = mMaxLOD;
    const CARPART_LOD special =
        mRideInfo->GetSpecialLODRangeForCarSlot(CARSLOTID_BASE, &lo, &hi, CarInFrontEnd(), 0, true) ? lo : mMinLOD;
    // A row's position is its index in mMarkers, so the rows must keep the order in which readers
    // index that array. Rows flagged true use the lower end of the base slot's own LOD range when
    // it has one.
    const struct {
        int mSlot;
        bool mSpecial;
        const char* mName;
    } markers[kNumMarkers] = {
        {CARSLOTID_BUMPER_FRONT, false, "FRONT_LICENSE_PLATE"}, {CARSLOTID_BUMPER_REAR, false, "LICENSE_PLATE_REAR"},
        {CARSLOTID_BUMPER_REAR, false, "EXHAUST_CENTER"},       {CARSLOTID_BUMPER_REAR, false, "EXHAUST_RIGHT"},
        {CARSLOTID_BUMPER_REAR, false, "EXHAUST_LEFT"},         {CARSLOTID_BASE, true, "DRIVER_POSITION"},
        {CARSLOTID_BASE, true, "ROOF_SCOOP"},                   {CARSLOTID_BASE, true, "SEAT_LEFT"},
        {CARSLOTID_BASE, true, "SEAT_RIGHT"},                   {CARSLOTID_BASE, true, "SPOILER"},
    };
    // A marker that is absent is stored as null, which also clears a pointer into a model freed
    // above.
    for (int i = 0; i < kNumMarkers; ++i)
        mMarkers[i] = Marker(markers[i].mSlot, markers[i].mSpecial ? special : mMinLOD, markers[i].mName);
    // The dent pieces start hidden: the damage display shows them.
    SetCarDamageState(false, CARSLOTID_DAMAGE0_FRONT, CARSLOTID_DAMAGE0_REARRIGHT);
}

// Works out, for each wheel, where it is drawn across the car and how far its model is stretched
// to the wanted size. Needs the tyre offsets and the wheel sizes measured by UpdateCarParts.
// Without a car type the offsets become 0 and the scales are not touched.
void CarRenderInfo::UpdateWheelYRenderOffset() {
    if (mCarTypeInfo == nullptr) {
        for (float& o : mWheelYRenderOffsets) o = 0.0f;
        return;
    }
    const unsigned kit = unsigned(std::max(mKitArtIndex, 0));
    // Points at a pair of floats, index 0 for the front and 1 for the rear, chosen by kit.
    const float* sizes = Read<float>(mAttributes, kKitWheelSizes, kit); // front, rear
    for (int i = 0; i < 4; ++i) {
        const bool front = i < 2;
        // The sign is flipped here, and the kit offset below follows the flipped sign. With y =
        // 0.8 and a kit offset of 25 the result is -0.8 - 0.025 = -0.825; with y = -0.8 it is
        // 0.825.
        float offset = -mTireOffsets[i].y;
        int kitOffset = front ? TweakKitWheelOffsetFront : TweakKitWheelOffsetRear;
        // A debug setting other than 0 replaces the attribute. The attribute is a signed byte in
        // thousandths, so it can move a wheel by 0.127 outwards at most.
        if (kitOffset == 0) {
            const s8* mm = Read<s8>(mAttributes, front ? kKitWheelOffsetFront : kKitWheelOffsetRear, kit);
            kitOffset = mm ? *mm : 0;
        }
        // The kit pushes the wheel outwards.
        offset += offset > 0.0f ? float(kitOffset) / 1000.0f : -float(kitOffset) / 1000.0f;
        mWheelYRenderOffsets[i] = offset;
        const float* wheel = Read<float>(mAttributes, kWheelSize, unsigned(i));
        // The wheel's own size times the kit's factor for its axle; if either is missing the
        // product is 0 and the width scale below falls back to 1.
        const float size = (wheel ? *wheel : 0.0f) * (sizes ? sizes[front ? 0 : 1] : 0.0f);
        const float width = mWheelWidths[front ? 0 : 1], radius = mWheelRadii[front ? 0 : 1];
        // Wanted width over model width: a size of 0.2 with a kit factor of 1.2 gives 0.24, which
        // on a model 0.2 wide is a scale of 1.2. The tests keep a zero width or radius from being
        // divided by and leave the model at its natural size.
        mWheelWidthScales[i] = size > 0.0f && width > 0.0f ? size / width : 1.0f;
        mWheelRadiusScales[i] = mTireOffsets[i].w > 0.0f && radius > 0.0f ? mTireOffsets[i].w / radius : 1.0f;
    }
    mBrakeMarkerY[0] = TweakBrakeMarkerY[0];
    mBrakeMarkerY[1] = TweakBrakeMarkerY[1];
}

// Packs the first custom paint into 32 bits, the first colour channel in the top byte. The value
// at 0x64 scales the three channels but not the last byte, which comes from 0x84. With a scale of
// 0.5 a channel of 1.0 becomes int(127.5) = 127; with a scale of 2 a channel of 0.8 would be 408
// and is held at 255. Returns 0 without a ride or a material.
u32 CarRenderInfo::GetBodyPaint() const {
    const eLightMaterialRecord* m = mRideInfo ? mRideInfo->GetCustomPaintLightMat(0) : nullptr;
    if (m == nullptr) return 0;
    // Truncated toward zero and kept to a byte, so that a scale past 1 cannot spill into the next channel.
    auto byte = [](float v) { return u32(std::clamp(int(255.0f * v), 0, 255)); };
    const float scale = m->P(0x64);
    return byte(m->P(0x68) * scale) << 24 | byte(m->P(0x6C) * scale) << 16 | byte(m->P(0x70) * scale) << 8 |
           byte(m->P(0x84));
}

// Answers with the name hash of the slot's model at the lowest LOD, or 0 if the slot is invalid or
// has no model there.
u32 CarRenderInfo::FindCarPart(int slot) const {
    const eModel* m = slot >= 0 && slot < kNumCarPartModelSlots ? GetModel(slot, mMinLOD) : nullptr;
    return m ? m->GetNameHash() : 0;
}

// Sets the flag at each LOD of the current range, so a part does not reappear when the LOD
// changes. The return value is the part's model hash and not the earlier hidden state; it is the
// same for hiding and showing.
u32 CarRenderInfo::HideCarPart(int slot, bool hide) {
    if (slot < 0 || slot >= kNumCarPartModelSlots) return 0;
    for (int l = mMinLOD; l <= mMaxLOD; ++l) mPartModels[slot][l].Hide(hide);
    return FindCarPart(slot);
}

// Markers lie in model data that the defragmenter may move, so each stored pointer is exchanged
// for its new address. A new member that keeps a marker pointer has to be added here. Flares and
// emitter positions copied their coordinates and need no fixing.
void CarRenderInfo::Refresh() {
    for (const ePositionMarker*& m : mMarkers)
        m = static_cast<const ePositionMarker*>(gDefragFixer.Fix(const_cast<ePositionMarker*>(m)));
    for (CarEmitterPosition* list : mEmitterPositions)
        for (CarEmitterPosition* p = list; p; p = p->mNext)
            p->mMarker = static_cast<const ePositionMarker*>(gDefragFixer.Fix(const_cast<ePositionMarker*>(p->mMarker)));
}

namespace {

// Flare types of the light markers (by name, or by hash where the name is
// only known by it); markers missing here carry no light.
int LightFlareType(u32 hash) {
    struct Entry {
        u32 mHash;
        s8 mType;
    };
    // Built on the first call and kept for later ones.
    static const Entry* const table = [] {
        static Entry t[] = {
            {bStringHash("HEADLIGHT_LEFT"), 0},         {bStringHash("HEADLIGHT_RIGHT"), 0},
            {bStringHash("HEADLIGHT_CENTRE"), 0},       {bStringHash("BRAKELIGHT_LEFT"), 1},
            {bStringHash("BRAKELIGHT_RIGHT"), 1},       {bStringHash("BRAKELIGHT_CENTRE"), 1},
            {bStringHash("BRAKELIGHT_LEFT_EXTRA"), 1},  {bStringHash("BRAKELIGHT_RIGHT_EXTRA"), 1},
            {0x12B1291Bu, 1},                           {0xB0C05E0Eu, 1},
            {bStringHash("REVERSE_LEFT"), 3},           {bStringHash("REVERSE_RIGHT"), 3},
            {bStringHash("COPLIGHTRED"), 5},            {bStringHash("COPLIGHTBLUE"), 6},
            {bStringHash("COPLIGHTWHITE"), 7},          {0x41489594u, 10},
            {0x6A52A241u, 11},                          {bStringHash("COPLIGHTORANGE"), 12},
            {0, -1},
        };
        return t;
    }();
    // Stops at the entry with a negative type, so that entry must remain last. Its hash of 0 is
    // not compared.
    for (const Entry* e = table; e->mType >= 0; ++e)
        if (e->mHash == hash) return e->mType;
    return -1;
}

constexpr int kReverseLightType = 3;

bool IsCopLightType(int type) { return (type >= 5 && type <= 7) || (type >= 10 && type <= 12); }

} // namespace

// Rebuilds the flare list from the markers of the lowest-LOD models. Starting from zero makes it
// repeatable, though mNumLightFlaresRefused keeps adding up over the runs.
void CarRenderInfo::CreateCarLightFlares() {
    mNumLightFlares = 0;
    if (mCarTypeInfo == nullptr) return;
    // Goes from the highest slot down, which decides who keeps a reverse light: if slots 40 and 12
    // both carry REVERSE_LEFT, slot 40 is met first and the one in slot 12 is dropped. Markers
    // repeated within one slot are all kept.
    for (int slot = kNumCarPartModelSlots - 1; slot >= 0; --slot) {
        const eModel* model = GetModel(slot, mMinLOD);
        if (model == nullptr) continue;
        // The cast selects the overload that steps through markers instead of the one that
        // searches by name: null asks for the first marker, and each marker then leads to the
        // next.
        for (const ePositionMarker* m = model->GetPostionMarker(static_cast<const ePositionMarker*>(nullptr)); m;
             m = model->GetPostionMarker(m)) {
            const int type = LightFlareType(m->mNameHash);
            if (type < 0) continue;
            // A reverse light comes from one slot: the first that carries it.
            bool taken = false;
            if (type == kReverseLightType)
                for (int i = 0; i < mNumLightFlares && !taken; ++i)
                    taken = mLightFlares[i].mNameHash == m->mNameHash && mLightFlareSlots[i] != slot;
            if (taken) continue;
            // The walk goes on when the list is full, so that the counter shows how many flares
            // did not fit.
            if (mNumLightFlares == kMaxLightFlares) {
                ++mNumLightFlaresRefused;
                continue;
            }
            eLightFlare& f = mLightFlares[mNumLightFlares];
            f = eLightFlare{};
            f.mNameHash = m->mNameHash;
            f.mType = s8(type);
            f.mFlags = IsCopLightType(type) ? 2 : 4;
            // The matrix holds the position in elements 12 to 14 and the flare's direction in 8 to
            // 10.
            for (int k = 0; k < 3; ++k) {
                f.mPosition[k] = m->mMatrix[12 + k];
                f.mDirection[k] = m->mMatrix[8 + k];
            }
            f.mReflectionHeight = 0.0f; // the position's w
            mLightFlareSlots[mNumLightFlares++] = s16(slot);
        }
    }
}

// Appends a node to list for each marker in the lowest-LOD models whose name is among the hashes,
// and returns how many were added. A name found in several slots gives several nodes. Nodes
// already in the list stay in front.
int CarRenderInfo::GetEmitterPositions(CarEmitterPosition*& list, const unsigned* hashes, int count) {
    if (mCarTypeInfo == nullptr || CarEmitterPositionSlotPool == nullptr) return 0;
    int added = 0;
    CarEmitterPosition** tail = &list;
    while (*tail) tail = &(*tail)->mNext;
    for (int s = 0; s < kNumCarPartModelSlots; ++s) {
        const eModel* model = GetModel(s, mMinLOD);
        if (model == nullptr) continue;
        for (const ePositionMarker* m = model->GetPostionMarker(static_cast<const ePositionMarker*>(nullptr)); m;
             m = model->GetPostionMarker(m))
            for (int h = 0; h < count; ++h) {
                // The pool is tested before each allocation because other cars share it; once it
                // is full the remaining matches are left out and missing from the returned count.
                if (hashes[h] != m->mNameHash || bIsSlotPoolFull(CarEmitterPositionSlotPool)) continue;
                CarEmitterPosition* p = new (bMalloc(CarEmitterPositionSlotPool)) CarEmitterPosition();
                p->mPosition = bVector3(m->mMatrix[12], m->mMatrix[13], m->mMatrix[14]);
                // The position is a copy, but the marker pointer refers to model data and is kept
                // current by Refresh.
                p->mMarker = m;
                *tail = p;
                tail = &p->mNext;
                ++added;
            }
    }
    return added;
}

// Appends a node for a given marker without needing a model that carries it. An invalid position,
// a null marker or a missing pool makes it do nothing.
void CarRenderInfo::AddEmitterPositionForTests(int p, const ePositionMarker* marker) {
    if (p < 0 || p >= kNumCarEffectPositions || marker == nullptr || CarEmitterPositionSlotPool == nullptr) return;
    CarEmitterPosition* e = new (bMalloc(CarEmitterPositionSlotPool)) CarEmitterPosition();
    e->mPosition = bVector3(marker->mMatrix[12], marker->mMatrix[13], marker->mMatrix[14]);
    e->mMarker = marker;
    CarEmitterPosition** tail = &mEmitterPositions[p];
    while (*tail) tail = &(*tail)->mNext;
    *tail = e;
}

// Fills the lists of the effect positions once per car. The lists are only appended to, so the
// flag at the end keeps a second call from doubling the nodes.
void CarRenderInfo::InitEmitterPositions(const bVector4* wheels) {
    if (mCarTypeInfo == nullptr || mEmitterPositionsReady) return;
    for (int p = 0; p < kNumCarEffectPositions; ++p) {
        int count = 0;
        // Positions with a marker entry end here, including those with a count of 0; what follows
        // is for the positions taken from the wheels, 0 to 8.
        if (GetNumCarEffectMarkerHashes(p, count)) {
            if (count > 0) GetEmitterPositions(mEmitterPositions[p], FXMarkerNameHashMappings[p].mHashes, count);
            continue;
        }
        if (wheels == nullptr || CarEmitterPositionSlotPool == nullptr || bIsSlotPoolFull(CarEmitterPositionSlotPool))
            continue;
        auto mid = [&](int a, int b) {
            return bVector3(0.5f * (wheels[a].x + wheels[b].x), 0.5f * (wheels[a].y + wheels[b].y),
                            0.5f * (wheels[a].z + wheels[b].z));
        };
        bVector3 at(0.0f, 0.0f, 0.0f);
        // Positions 1 to 4 are midpoints between two wheels, and 5 to 8 are the single wheels in
        // order, so p = 7 takes wheels[2]. Position 0 stays at the origin.
        switch (p) {
        case 1: at = mid(0, 1); break;
        case 2: at = mid(2, 3); break;
        case 3: at = mid(0, 3); break;
        case 4: at = mid(1, 2); break;
        case 5: case 6: case 7: case 8: at = bVector3(wheels[p - 5].x, wheels[p - 5].y, wheels[p - 5].z); break;
        default: break;
        }
        CarEmitterPosition* e = new (bMalloc(CarEmitterPositionSlotPool)) CarEmitterPosition();
        e->mPosition = at;
        CarEmitterPosition** tail = &mEmitterPositions[p];
        while (*tail) tail = &(*tail)->mNext;
        *tail = e;
    }
    mEmitterPositionsReady = 1;
}
