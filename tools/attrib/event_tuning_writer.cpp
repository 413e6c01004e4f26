// Writer of the performance matching and event results tuning.
#include "tools/attrib/event_tuning_writer.h"

#include "tools/attrib/attrib_type_keys.h"
#include "tools/common/byte_writer.h"

namespace kltools {

namespace {

// Int and Float each push a definition and an entry under the same key, so the class and its one
// collection stay in step. Add hands over both, so it comes after the last value.
struct EventTuningCollector {
    AttribClassSpec mClass;
    AttribCollectionSpec mCollection;
    EventTuningCollector(uint32_t classKey, uint32_t collectionKey) {
        mClass.mKey = classKey;
        mCollection.mKey = collectionKey;
        mCollection.mClass = classKey;
    }
    void Float(uint32_t key, float value) {
        mClass.mDefinitions.push_back(DefinitionOf(key, kFloatType, 0, 4, 0));
        mCollection.mEntries.push_back(AttribEntrySpec::Float(key, kFloatType, value));
    }
    void Int(uint32_t key, int32_t value) {
        mClass.mDefinitions.push_back(DefinitionOf(key, kIntType, 0, 4, 0));
        // The cast keeps the bit pattern, so a shift of -1 is stored as 0xFFFFFFFF.
        mCollection.mEntries.push_back(AttribEntrySpec::Inline(key, kIntType, uint32_t(value)));
    }
    void Add(VaultWriter& v) {
        v.AddClass(mClass);
        v.AddCollection(mCollection);
    }
};

} // namespace

void AddEventTuning(VaultWriter& v, const GPerformanceMatchTuning& m, const GEventResultsTuning& r) {
    namespace PM = PerformanceMatchKeys;
    EventTuningCollector match(PM::kClass, PM::kCollection);
    match.Int(PM::kMulticlassShift, m.mMulticlassShift);
    for (int i = 0; i < 4; ++i) match.Int(PM::kOpponentTypeShift[i], m.mOpponentTypeShift[i]);
    for (int d = 0; d < 4; ++d)
        for (int j = 0; j < 2; ++j) {
            match.Int(PM::kDifficultyShiftRange[d][j], m.mDifficultyShift[d][j]);
            match.Float(PM::kDifficultyClamp[d][j], m.mDifficultyClamp[d][j]);
        }
    match.Add(v);

    namespace RK = EventResultsKeys;
    EventTuningCollector results(RK::kClass, RK::kCollection);
    // The points are an array, which Float cannot describe, so their definition and entry are
    // pushed by hand under the one key.
    results.mClass.mDefinitions.push_back(DefinitionOf(RK::kRankingPoints, kFloatType, 0, 4, Attrib::kDefArray));
    ByteWriter points;
    // Holds the count within 0..kMaxRanks before it bounds the loop and is narrowed to 16 bits; a
    // negative count would otherwise wrap to a large one. With -3 the loop adds nothing, and the
    // attribute is still written, with zero elements.
    const int count = r.mNumRankingPoints < 0 ? 0
                      : r.mNumRankingPoints > GEventResultsTuning::kMaxRanks ? GEventResultsTuning::kMaxRanks
                                                                              : r.mNumRankingPoints;
    for (int i = 0; i < count; ++i) points.F32(r.mRankingPoints[i]);
    results.mCollection.mEntries.push_back(
        AttribEntrySpec::ArrayOf(RK::kRankingPoints, kFloatType, 4, uint16_t(count), points.Take()));
    results.Float(RK::kMaxEventBonus, r.mMaxEventBonus);
    results.Float(RK::kMaxNoDamageBonus, r.mMaxNoDamageBonus);
    results.Add(v);
}

} // namespace kltools
