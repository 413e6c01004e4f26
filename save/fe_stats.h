// The profile's career statistics: a table of float values by statistic id
// (time raced, races entered and won, cars totalled, per discipline).
#pragma once

namespace FE::Stats {

class FEStats {
public:
    static constexpr int kNumStats = 21;
    // Adds amount to the statistic; ids outside 0-14 and 16-20 are not stored.
    void IncStat(int id, float amount) {
        if (IsStored(id)) mValues[id] += amount;
    }
    float GetStat(int id) const { return IsStored(id) ? mValues[id] : 0.0f; }
    void Reset() {
        for (float& v : mValues) v = 0.0f;
    }
    static bool IsStored(int id) { return id >= 0 && id < kNumStats && id != 15; }

private:
    float mValues[kNumStats] = {};
};

} // namespace FE::Stats
