// The tuning of one blueprint as a selectable part: the slider values of the
// four slider groups, the ranges the installed parts open and the ride
// height. It previews, goes in the cart and installs like any other part, so
// the garage buys tuning with the cart; the pause menu installs it at once.
#pragma once
#include "fe/garage/selectable_part.h"
#include "physics/performance/upgrades.h"

#include <map>

class FECarRecord;

// One record of a group's "fe_slider" array, as the attribute data holds it.
struct FETuningSliderRecord {
    u32 mSliderClass = 0;      // the physics slider: class, collection, cache word
    u32 mSliderKey = 0;        // the key of the slider's value everywhere
    u32 mSliderCache = 0;
    u32 mTitle = 0;            // text hashes
    u32 mFirstEndLabel = 0;
    u32 mSecondEndLabel = 0;
    u32 mDescription = 0;
};
static_assert(sizeof(FETuningSliderRecord) == 28);

namespace TuningKeys {
inline constexpr u32 kSlidersClass = Attrib::StringHash32("fe_tuning_sliders");
inline constexpr u32 kSliderArray = Attrib::StringHash32("fe_slider");
inline constexpr u32 kRideHeightTitle = 0x3E848102u;
// The group collections, by SliderType.
inline constexpr const char* kGroupNames[4] = {"suspension", "engine", "drivetrain", "brakes"};
} // namespace TuningKeys

class TuningSelectablePart : public ISelectablePart {
public:
    enum SliderType : int { kSuspension = 0, kEngine = 1, kDrivetrain = 2, kBrakes = 3, kNumSliderTypes = 4 };
    static constexpr float kUnsetRideHeight = 0.5f;

    // Loads the blueprint's saved tuning (nothing without a record).
    TuningSelectablePart(FECarRecord* car, BLUEPRINT_NUMBER blueprint);
    // The same for a customisation record without a car record (the garage's own record).
    TuningSelectablePart(FECarCustomizationRecord* record, BLUEPRINT_NUMBER blueprint);
    explicit TuningSelectablePart(TuningSelectablePart* other);

    u32 CartComparisonValue() override { return GetUniquePartID(); }
    ISelectablePart* CopyPart() override { return new TuningSelectablePart(this); }
    // Every slider of every group, 0.0 for those without a value, and the ride height.
    bool Install(FECarCustomizationRecord* record, BLUEPRINT_NUMBER blueprint) override;
    bool Install(RideInfo* ride) override;
    void Preview(bool delayed) override;
    u32 GetHALIDHash() override { return 0; }
    u32 GetCategoryHash() override { return 0; }
    int GetPrice() override { return 0; } // tuning is free and always owned
    bool GetIsStock() override { return true; }
    bool GetIsInInventory(FECarCustomizationRecord*) override { return true; }
    bool GetIsInstalled(FECarCustomizationRecord*, BLUEPRINT_NUMBER) override { return true; }
    u32 GetUniquePartID() override;

    // From the car record's blueprint; zeros are not kept.
    void ResetTuningValues();
    // Every value gone, the ride height back to 0.5.
    void EmptyTuningValues();
    // The ranges the ride's parts open, and the ride's ride height.
    void SetRanges(RideInfo* ride);
    float GetTuningValue(u32 slider) const;
    void SetTuning(u32 slider, float value) { mValues[slider] = value; }
    // Record index of the group; its range, or 0..0 without one.
    FETuningSliderRecord GetTuningSlider(float& value, float& lower, float& upper, SliderType group, int index) const;
    static int GetNumTuningSliders(SliderType group);
    // Forward gears of the car's vehicle as the ride builds it; 6 without a vehicle.
    int GetNumGears(const RideInfo& ride) const;
    float GetRideHeight() const { return mRideHeight; }
    void SetRideHeight(float h) { mRideHeight = h; }
    const std::map<u32, float>& GetValues() const { return mValues; }
    void SetRange(u32 slider, float lower, float upper) { mRanges[slider] = {lower, upper, 0.0f}; }

    // Visits every slider record of the four groups in order.
    template <class F>
    static void ForEachSlider(F&& f);

    // The gear count of a vehicle key and ride; tests replace it.
    struct Calls {
        int (*mNumGears)(const RideInfo& ride, u32 vehicleKey) = nullptr;
    };
    static Calls sCalls;

private:
    std::map<u32, Physics::Upgrades::Tuning> mRanges; // by physics slider key
    std::map<u32, float> mValues;                     // a slider without an entry is 0.0
    float mRideHeight = kUnsetRideHeight;              // 0 lowest .. 1 highest
    FECarRecord* mCarRecord = nullptr;                 // not owned; may be null
    FECarCustomizationRecord* mRecord = nullptr;       // the car record's, or given; not owned
    BLUEPRINT_NUMBER mBlueprint;
};

// The record at index of the group's collection; false (record zeroed) when
// the collection or element is missing.
bool ReadTuningSliderRecord(TuningSelectablePart::SliderType group, int index, FETuningSliderRecord& out);

template <class F>
void TuningSelectablePart::ForEachSlider(F&& f) {
    for (int g = 0; g < kNumSliderTypes; ++g) {
        const int n = GetNumTuningSliders(SliderType(g));
        for (int i = 0; i < n; ++i) {
            FETuningSliderRecord r;
            ReadTuningSliderRecord(SliderType(g), i, r);
            f(r);
        }
    }
}
