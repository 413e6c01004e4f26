// A blueprint's race record, kept in a car's customisation record: races
// run, won and totalled, and four best values whose meaning follows the
// blueprint's mode (0.0: no record yet). The statistics commands of this
// layer write it; the car database above keeps and saves it.
#pragma once
#include <cstdint>
#include <cstring>

struct FEBlueprintStats {
    static constexpr int kNumValues = 4;
    void Reset() { *this = FEBlueprintStats{}; }
    // 0.0 outside 0-3.
    float GetValue(int i) const {
        float v = 0.0f;
        if (i >= 0 && i < kNumValues) std::memcpy(&v, mBytes + 4 * i, 4);
        return v;
    }
    void SetValue(int i, float v) {
        if (i >= 0 && i < kNumValues) std::memcpy(mBytes + 4 * i, &v, 4);
    }
    // A lower-is-better record: the first value fills an empty slot, later
    // only a positive value below it; true when stored.
    bool SetIfLesser(int i, float v) {
        const float at = GetValue(i);
        if (i < 0 || i >= kNumValues || !(at == 0.0f || (v > 0.0f && v < at))) return false;
        SetValue(i, v);
        return true;
    }
    bool SetIfGreater(int i, float v) {
        if (i < 0 || i >= kNumValues || !(v > GetValue(i))) return false;
        SetValue(i, v);
        return true;
    }
    int32_t mA = 0, mB = 0, mC = 0; // races, wins, times totalled
    uint8_t mBytes[16] = {};        // the four values, as the block keeps them
};
