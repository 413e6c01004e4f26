// Writer of the race's result and target-time tuning.
#include "tools/attrib/race_tuning_writer.h"

#include "tools/attrib/attrib_type_keys.h"
#include "tools/common/byte_writer.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace kltools {

namespace {

// Gathers a class and its single collection side by side. Every scalar goes in through Float or
// Int, which push a definition and the matching entry together, so the two lists cannot drift
// apart. The caller sets the class and collection keys itself, and calls Add once the last value
// is in.
struct Collector {
    AttribClassSpec mClass;
    AttribCollectionSpec mCollection;
    void Float(const char* name, float value) { Float(stringhash32(name), value); }
    // Flags 0 and offset 0 mark a plain attribute, neither in the layout nor an array; the value
    // itself travels in the collection's entry.
    void Float(uint32_t key, float value) {
        mClass.mDefinitions.push_back(DefinitionOf(key, kFloatType, 0, 4, 0));
        mCollection.mEntries.push_back(AttribEntrySpec::Float(key, kFloatType, value));
    }
    void Int(const char* name, int32_t value) { Int(stringhash32(name), value); }
    void Int(uint32_t key, int32_t value) {
        mClass.mDefinitions.push_back(DefinitionOf(key, kIntType, 0, 4, 0));
        // The cast keeps the bits of a negative value: -1 is stored as 0xFFFFFFFF.
        mCollection.mEntries.push_back(AttribEntrySpec::Inline(key, kIntType, uint32_t(value)));
    }
    void Add(VaultWriter& v) {
        v.AddClass(mClass);
        v.AddCollection(mCollection);
    }
};

// The Overrides array: its records, then the event id texts they point at.
AttribEntrySpec Overrides(const GTargetTimeTuning& t) {
    // Key, type and record size must match the definition AddRaceTuning pushes for this array.
    const uint32_t key = stringhash32("Overrides");
    const uint32_t type = stringhash32(RaceTuningKeys::kOverrideRecordTypeName);
    ByteWriter records;
    for (int i = 0; i < t.mNumOverrides; ++i) {
        // mNumOverrides is taken as it stands, so it must not exceed the filled part of
        // mOverrides.
        const GTargetTimeTuning::Override& o = t.mOverrides[i];
        records.U32(0); // the vehicle class: any
        records.U32(o.mVehicleKey);
        records.U32(0);
        // This fourth word sits at byte 12 of the record, the offset the pointer loop below relies
        // on.
        records.U32(0); // the event id, pointed below
        records.F32(o.mMinDelta);
        records.F32(o.mMaxDelta);
        records.F32(o.mShift);
    }
    const uint16_t size = sizeof(GTargetTimeOverrideRecord);
    const uint16_t count = uint16_t(t.mNumOverrides);
    AttribEntrySpec e = AttribEntrySpec::ArrayOf(key, type, size, count, records.Take());
    // The pointers count from the start of the entry's bytes, so they must step over the array
    // header, which is 16 bytes for these 28-byte records.
    const uint32_t header = size >= 16 ? 16 : 8;
    for (int i = 0; i < t.mNumOverrides; ++i) {
        // A null id becomes an empty text, so each record still gets a pointer.
        const char* id = t.mOverrides[i].mEventID ? t.mOverrides[i].mEventID : "";
        // Taken before the insert, as an offset, because mBytes may move when it grows.
        const uint32_t text = uint32_t(e.mBytes.size());
        e.mBytes.insert(e.mBytes.end(), id, id + std::strlen(id) + 1);
        while (e.mBytes.size() % 4) e.mBytes.push_back(0);
        // For record 1 the patched word is at 16 + 28 + 12 = 56.
        e.mPointers.push_back({header + uint32_t(i) * size + 12, text});
    }
    return e;
}

} // namespace

// Fills one Collector per class and adds each when complete. Names are hashed into keys, so a
// changed spelling yields a different attribute.
void AddRaceTuning(VaultWriter& v, const GResolveTuning& r, const GTargetTimeTuning& t) {
    static const char* const kLevels[] = {"Easy", "Normal", "Hard", "Insane"};
    // The second level is "Medium" here but "Normal" above; the lists are not interchangeable.
    static const char* const kHubLevels[] = {"Easy", "Medium", "Hard", "Insane"};
    // The longest name built, such as "SSPlayer_HubDifficulty_Medium_MinDelta", has 38 characters;
    // a truncated one would hash to another key.
    char name[64];

    Collector resolve;
    resolve.mClass.mKey = RaceTuningKeys::kResolutionClass;
    resolve.mCollection.mKey = stringhash32("default");
    resolve.mCollection.mClass = RaceTuningKeys::kResolutionClass;
    resolve.Int("DragFalseStartChance", r.mDragFalseStartChance);
    for (int i = 0; i < 4; ++i) {
        std::snprintf(name, sizeof name, "DragWheelieDistance%s", kLevels[i]);
        resolve.Float(name, r.mDragWheelieDistance[i]);
        std::snprintf(name, sizeof name, "Drift%sFactor", kLevels[i]);
        resolve.Float(name, r.mDriftFactor[i]);
    }
    resolve.Float("DragWheelieSpread", r.mDragWheelieSpread);
    resolve.Int("DriftRatingSpreadPercent", r.mDriftRatingSpreadPercent);
    resolve.Float("DriftSpread", r.mDriftSpread);
    resolve.Add(v);

    Collector targets;
    targets.mClass.mKey = RaceTuningKeys::kTargetTimeOverridesClass;
    targets.mCollection.mKey = RaceTuningKeys::kTargetTimeOverridesCollection;
    targets.mCollection.mClass = RaceTuningKeys::kTargetTimeOverridesClass;
    // The one value from the result tuning that is stored in the target-time class.
    targets.Float("MaxWheeliePoints", r.mMaxWheeliePoints);
    targets.Float("TimeAttack_GlobalShift", t.mTimeAttackShift);
    targets.Float("RiredChallenge_GlobalShift", t.mRiredChallengeShift);
    targets.Float("Drag_GlobalShift", t.mDragShift);
    targets.Float("Drag_NoNOSShift", t.mDragNoNOSShift);
    const struct {
        const char* mPrefix;
        const float* mMin;
        const float* mMax;
    } tables[] = {{"", t.mHubMin, t.mHubMax}, {"SSPlayer_", t.mSSPlayerMin, t.mSSPlayerMax},
                  {"SSAI_", t.mSSAIMin, t.mSSAIMax}};
    for (const auto& table : tables) {
        for (int i = 0; i < 4; ++i) {
            // For "SSAI_" and i = 1 this makes "SSAI_HubDifficulty_Medium_MinDelta", holding
            // mSSAIMin[1].
            std::snprintf(name, sizeof name, "%sHubDifficulty_%s_MinDelta", table.mPrefix, kHubLevels[i]);
            targets.Float(name, table.mMin[i]);
            std::snprintf(name, sizeof name, "%sHubDifficulty_%s_MaxDelta", table.mPrefix, kHubLevels[i]);
            targets.Float(name, table.mMax[i]);
        }
    }
    targets.Int("Num_Overrides", t.mNumOverrides);
    // Collector's helpers take only scalars, so the array's definition and entry are pushed by
    // hand.
    targets.mClass.mDefinitions.push_back(DefinitionOf(stringhash32("Overrides"),
                                                       stringhash32(RaceTuningKeys::kOverrideRecordTypeName), 0,
                                                       sizeof(GTargetTimeOverrideRecord), Attrib::kDefArray));
    targets.mCollection.mEntries.push_back(Overrides(t));
    targets.Float(RaceTuningKeys::kDragBaseTime, t.mDragBaseTime);
    targets.Float(RaceTuningKeys::kBaseTime, t.mBaseTime);
    targets.Float(RaceTuningKeys::kBaseTimePerKm, t.mBaseTimePerKm);
    targets.Int(RaceTuningKeys::kSectorTighteningPercent, t.mSectorTighteningPercent);
    targets.Float(RaceTuningKeys::kRandomSectorFactorPercent, t.mRandomSectorFactorPercent);
    targets.Add(v);
}

} // namespace kltools
