// The statistics: float career totals (time raced, races entered and won,
// cars totalled, per discipline; the career's seen-marks) and the profile's
// seen-marks. One object saved in both files: "CareerStats" holds the career
// half in the career file and "ProfileStats" the profile half in the profile
// file; the file type of each call picks the half. Registered twice, it keeps
// the second name's hash, so its chunk key is "ProfileStats" in both.
#pragma once
#include "save/memcard_savable.h"

namespace FE::Stats {

class FEStats : public Uq::Memcard::IMemcardSavable {
public:
    static constexpr int kNumCareer = 15;  // ids 0 to 14
    static constexpr int kNoStorage = 15;  // the id between the halves
    static constexpr int kNumProfile = 5;  // ids 16 to 20
    static constexpr int kNumStats = 21;
    static inline FEStats* sInstance = nullptr;

    // Made on the first call only, registering with both files.
    static FEStats* CreateInstance();
    FEStats();
    ~FEStats() override;

    // 0.0 for id 15 and ids outside 0 to 20; the changes do nothing there.
    float GetStat(int id) const { return IsStored(id) ? *Slot(id) : 0.0f; }
    void SetStat(int id, float value) {
        if (IsStored(id)) *Slot(id) = value;
    }
    void IncStat(int id, float amount) {
        if (IsStored(id)) *Slot(id) += amount;
    }
    void SetStatTrue(int id) { SetStat(id, 1.0f); }
    // Both halves to 0.0.
    void Reset() {
        DefaultData(0);
        DefaultData(1);
    }
    static bool IsStored(int id) { return id >= 0 && id < kNumStats && id != kNoStorage; }

    // 0 the profile half, 1 the career half, any other nothing.
    void SaveData(int fileType) override;
    // A count other than the half's size fails the load before anything is read.
    bool LoadData(int fileType) override;
    void DefaultData(int fileType) override;

    float mCareer[kNumCareer] = {};
    float mProfile[kNumProfile] = {};

private:
    float* Slot(int id) { return id < kNumCareer ? &mCareer[id] : &mProfile[id - kNoStorage - 1]; }
    const float* Slot(int id) const { return const_cast<FEStats*>(this)->Slot(id); }
};

} // namespace FE::Stats
