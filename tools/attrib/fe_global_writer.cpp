// The fe_global driver-aid records.
#include "tools/attrib/fe_global_writer.h"

#include "save/fe_global_format.h"

namespace kltools {

// The help runs from 2 at level 0 down to 0 at level 2. Level 0 in mode 4 gives 3, 3, 3, 10, 10,
// 7; level 2 in mode 1 gives 1, 1, 1, 0, 0, 0. The last aid is 0 outside mode 4.
void SampleDriverAidLevels(int assistLevel, int raceMode, int32_t out[6]) {
    const int32_t help = int32_t(2 - assistLevel);
    const bool drift = raceMode == 4;
    const int32_t levels[6] = {help + 1, help + 1, help + 1, help * 5, help * 5, drift ? help * 3 + 1 : 0};
    for (int i = 0; i < 6; ++i) out[i] = levels[i];
}

void AddSampleDriverAidRecords(VaultWriter& v) {
    const uint32_t type = stringhash32(FEGlobal::kDriverAidRecordTypeName);
    AttribClassSpec global;
    global.mKey = FEGlobal::kClassKey;
    for (uint32_t key : FEGlobal::kModeAttributes)
        global.mDefinitions.push_back(DefinitionOf(key, type, 0, sizeof(FEGlobal::DriverAidRecord), 0));
    v.AddClass(global);
    for (int level = 0; level < 3; ++level) {
        AttribCollectionSpec c;
        c.mKey = FEGlobal::kLevelCollections[level];
        c.mClass = global.mKey;
        // Modes count from 1 but the attribute keys from 0, hence mode - 1 below.
        for (int mode = 1; mode <= 4; ++mode) {
            FEGlobal::DriverAidRecord r;
            SampleDriverAidLevels(level, mode, r.mLevels);
            // The record is stored as its raw bytes, whose size matches the sizeof given in the
            // definitions.
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&r);
            c.mEntries.push_back(AttribEntrySpec::Value(FEGlobal::kModeAttributes[mode - 1], type,
                                                        std::vector<uint8_t>(bytes, bytes + sizeof r)));
        }
        v.AddCollection(c);
    }
}

} // namespace kltools
