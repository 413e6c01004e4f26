// The body sculpt a car as built holds: 41 regions of 11 zone amounts, each
// 0..1, with a changed flag per region. Posing the loaded shapes from the
// amounts (cars/rendering/car_sculpt.cpp) works through a posing state held
// once for the whole program: the garage shows one front-end car at a time,
// and every binding of a loaded car's shapes replaces it.
#pragma once
#include "platform/os_types.h"

class RideInfo;
struct eSolid;

class AutoSculptRegion {
public:
    static constexpr int kNumZones = 11;
    // An equal value changes nothing (the changed flag stays as it is).
    void SetSculptZoneAmount(int zone, float amount) {
        if (zone < 0 || zone >= kNumZones || mAmounts[zone] == amount) return;
        mAmounts[zone] = amount;
        mChanged = 1;
    }
    float GetSculptZoneAmount(int zone) const { return zone >= 0 && zone < kNumZones ? mAmounts[zone] : 0.0f; }
    bool Changed() const { return mChanged != 0; }
    void ClearChanged() { mChanged = 0; }

private:
    float mAmounts[kNumZones] = {};
    u8 mChanged = 0;
};

class AutoSculpt {
public:
    static constexpr int kNumRegions = 41;
    static constexpr int kNumZones = AutoSculptRegion::kNumZones;
    static constexpr int kModelsPerRegion = 12; // the part as drawn, its base shape, ten targets
    static constexpr int kNumPoseHashes = kNumRegions * kModelsPerRegion;
    static constexpr int kNoFamily = 41;
    // Which family table a region follows: 1 with the wide-body kit.
    enum AutoSculptFamilyType : int { FAMILY_TYPE_NORMAL = 0, FAMILY_TYPE_WIDEBODY = 1 };
    enum AutoSculptRegionID : int {
        REGION_BUMPER_FRONT = 0,
        REGION_BUMPER_REAR = 1,
        REGION_SKIRT_LEFT = 2,
        REGION_SKIRT_RIGHT = 3,
        REGION_WHEEL_FRONT = 4,
        REGION_WHEEL_REAR = 5,
        REGION_HOOD = 12,
        REGION_SPOILER = 13,
        REGION_ROOFSCOOP = 14,
        REGION_EXHAUST = 16,
        REGION_WINDTUNNEL_TYPE1 = 29,
        REGION_WINDTUNNEL_TYPE10 = 38,
        REGION_BUMPER_REAR_EXTRA = 39,
        REGION_BUMPER_FRONT_EXTRA = 40,
    };
    // Region-major: region r, zone z at r x 11 + z.
    struct AutoSculptStateRecord {
        float mAmounts[kNumRegions * kNumZones];
    };
    static_assert(sizeof(AutoSculptStateRecord) == 41 * 11 * 4);

    AutoSculptRegion* GetRegion(int r) { return r >= 0 && r < kNumRegions ? &mRegions[r] : nullptr; }
    const AutoSculptRegion* GetRegion(int r) const { return r >= 0 && r < kNumRegions ? &mRegions[r] : nullptr; }
    void SetSculptZoneAmount(int r, int zone, float amount) {
        if (AutoSculptRegion* region = GetRegion(r)) region->SetSculptZoneAmount(zone, amount);
    }
    float GetSculptZoneAmount(int r, int zone) const {
        const AutoSculptRegion* region = GetRegion(r);
        return region ? region->GetSculptZoneAmount(zone) : 0.0f;
    }
    void Clear() { *this = AutoSculpt(); }

    // Every zone back to its default: the neutral middle of a split slider, else 0.
    void Reset();
    void ResetRegion(int region);
    static float GetDefaultSculptAmount(int region, int zone);
    static void ResetAutosculptChanges(RideInfo* ride, int region);
    // Only the regions whose changed flag is set go across; nothing for a null ride.
    void CopyTo(RideInfo* ride) const;
    void ReadFrom(const RideInfo* ride);
    void Save(AutoSculptStateRecord* out) const;
    void Load(const AutoSculptStateRecord* in);

    // Binds the shapes named 12 per region (the car loader's list; fewer
    // count as zeros) and poses this sculpt on them.
    void Pose(const unsigned* hashes, unsigned count, RideInfo* ride);
    // Blends the bound shapes from the amounts; regions that follow a family
    // head take its amounts first. Only weights that move by 0.01 re-blend.
    void Pose(RideInfo* ride);
    void DoFastPose(RideInfo* ride); // while fast sculpting in the front end
    void PropagatePose(RideInfo* ride, int region);
    void CopyPoseValueToFamily(int region, AutoSculptFamilyType type);
    void ManageWindTunnel();
    static void ManageExhaustMatching(RideInfo* ride);

    static int GetActiveZoneNum(int region);
    static int GetLastActiveZoneID(int region);
    static void ResetActiveZones();
    static void SetHighlightSelection(int region, int zone) {
        mHighlightRegion = region;
        mHighlightZone = zone;
    }
    static void SetWindTunnelOnOff(bool on);
    static void SetFastSculptOnOff(bool on);
    static AutoSculptFamilyType FamilyTypeOf(const RideInfo* ride);

    static const int (&mRegionSlotList)[kNumRegions];
    static const u8 mRegionFamilyList[kNumRegions][2];

    // The posing state, program-wide.
    static inline u32 mSolidHash[kNumPoseHashes] = {};
    static inline eSolid* mSourceSolidList[kNumRegions] = {};
    static inline u8 mFunctionalZones[kNumRegions][kNumZones] = {};
    static inline s32 mHighlightRegion = 12;
    static inline s32 mHighlightZone = 0;
    static inline u8 mHighlightEnabled = 0;
    static inline u8 mHighlightRenderAllEnabled = 0;
    static inline u8 mFastSculptEnabled = 0;
    static inline u8 mWindTunnelEnabled = 0;

private:
    AutoSculptRegion mRegions[kNumRegions];
};
