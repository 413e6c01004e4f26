// The body sculpt a car as built holds: 41 regions of 11 zone amounts, each
// 0..1. Only the amounts and their changed flags; posing the shapes from
// them belongs to the sculpt renderer.
#pragma once
#include "platform/os_types.h"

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

private:
    AutoSculptRegion mRegions[kNumRegions];
};
