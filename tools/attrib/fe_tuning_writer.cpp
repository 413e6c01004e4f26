// The tuning screen's slider groups.
#include "tools/attrib/fe_tuning_writer.h"

#include "fe/engine/loc_format.h"
#include "physics/performance/performance_format.h"
#include "tools/attrib/performance_writer.h"
#include "tools/attrib/sample_vaults.h"

#include <cstring>

namespace kltools {

namespace {

namespace Up = Refactor::Physics::Upgrades;

struct FESliderRow {
    uint32_t mClass;
    const char* mSlider; // the physics slider collection's name
    uint32_t mTitle;     // a text hash, or 0: the slider name's own label
};

// The ride height's row is known to the screen by this title.
constexpr uint32_t kFERideHeightTitle = 0x3E848102u;

std::vector<uint8_t> FESliderBytes(const std::vector<FESliderRow>& rows) {
    std::vector<uint8_t> out;
    for (const FESliderRow& r : rows) {
        std::string upper = r.mSlider; // "tuning_brakes": the label TUNING_BRAKES
        for (char& c : upper) c = char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        const uint32_t words[7] = {r.mClass,
                                   stringhash32(r.mSlider),
                                   0,
                                   r.mTitle ? r.mTitle : LocFormat::StringHash(upper.c_str()),
                                   LocFormat::StringHash("TUNING_END_LOW"),
                                   LocFormat::StringHash("TUNING_END_HIGH"),
                                   LocFormat::StringHash((upper + "_HELP").c_str())};
        const uint8_t* b = reinterpret_cast<const uint8_t*>(words);
        out.insert(out.end(), b, b + sizeof words);
    }
    return out;
}

} // namespace

void AddSampleFETuningSliders(VaultWriter& v) {
    AttribClassSpec c;
    c.mKey = stringhash32("fe_tuning_sliders");
    c.mTableSlots = 4;
    v.AddClass(c);
    const uint32_t slider = Up::kTuningSliderClass;
    // The drivetrain lists six gears and the final drive; no sample part
    // opens them, so their rows stay locked at 0..0.
    const std::vector<FESliderRow> groups[4] = {
        {{slider, kSampleSliderRideHeight, kFERideHeightTitle}, {slider, kSampleSliderHandling, 0}},
        {{Up::kCurveSliderClass, kSampleSliderTorque, 0}},
        {{slider, "tuning_gear_1", 0}, {slider, "tuning_gear_2", 0}, {slider, "tuning_gear_3", 0},
         {slider, "tuning_gear_4", 0}, {slider, "tuning_gear_5", 0}, {slider, "tuning_gear_6", 0},
         {slider, "tuning_final_drive", 0}},
        {{slider, kSampleSliderBrakes, 0}},
    };
    const char* names[4] = {"suspension", "engine", "drivetrain", "brakes"};
    for (int g = 0; g < 4; ++g) {
        AttribCollectionSpec r;
        r.mKey = stringhash32(names[g]);
        r.mClass = c.mKey;
        r.mEntries.push_back(AttribEntrySpec::ArrayOf(stringhash32(kFESliderTypeName), stringhash32(kFESliderTypeName),
                                                      uint16_t(kFESliderRecordSize), uint16_t(groups[g].size()),
                                                      FESliderBytes(groups[g])));
        v.AddCollection(r);
    }
}

} // namespace kltools
