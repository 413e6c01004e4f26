// A car whose part database holds only the vinyls and decals a test
// describes, loaded as a global bundle: each vinyl's group, colour areas,
// decal, mirror, full-body, maker and car attributes as the garage reads them.
#pragma once
#include "cars/data/car_part_db.h"
#include "cars/data/car_slots.h"
#include "fe/engine/core/fe_list.h"
#include "fe/garage/vinyl_part.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/loaded_bundle_test_support.h"
#include "tools/cars/car_info_writer.h"
#include "tools/cars/vinyl_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace GarageTest {

struct VinylSpec {
    std::string mName;
    u32 mGroupText = 0xCAFE0001u; // an ordinary group: moves, deforms, takes colours
    int mGroup = 1;
    int mColourAreas = 0;
    bool mDecal = false;
    bool mMirror = false;
    bool mFullBody = false;
    u32 mMaker = 0xFFFFFFFFu; // any maker
    u32 mCar = 0;             // any car
};

inline constexpr const char kVinylCarName[] = "VINYLCAR";
inline constexpr const char kVinylPaintName[] = "VINYL_PAINT_ONE";

inline u32 VinylAreaText(int area) { return 0xA0000000u + u32(area); }

class VinylCar {
public:
    explicit VinylCar(const std::vector<VinylSpec>& vinyls) {
        kltools::ChunkWriter w;
        // Type 0 reads as no type in places: the vinyl car is type 1.
        kltools::WriteCarTypesChunk(w, {{"NOCAR", "nocar", stringhash32("nocar"), 0, 0, 0, 0, false},
                                        {kVinylCarName, "vinylcar", stringhash32("vinylcar"), 1, 0, 0, 0, false}});
        kltools::WriteSlotTypesChunk(
            w, std::vector<std::vector<uint32_t>>(::CarInfo::kNumSlots, std::vector<uint32_t>{::CarInfo::kOwnType}), {});
        kltools::CarPartPackSpec p;
        p.mCarTypeNameHashes = {bStringHash(kVinylCarName)};
        std::vector<VinylSystem::VinylMetadata> metadata;
        for (const VinylSpec& v : vinyls) {
            std::vector<std::pair<uint32_t, uint32_t>> a = {
                {bStringHash("PARTID_UPGRADE_GROUP"), kltools::PartIdUpgradeGroup(CARPARTID_VECTORVINYL, 0, v.mGroup)},
                {bStringHash("PART_NAME_BASE_HASH"), bStringHash(v.mName.c_str())},
                {bStringHash("VINYLLANGUAGEHASH"), FEHashUpper(v.mName.c_str())},
                {bStringHash("GROUPLANGUAGEHASH"), v.mGroupText},
                {bStringHash("ISDECAL"), v.mDecal ? 1u : 0u},
                {bStringHash("MIRROR"), v.mMirror ? 1u : 0u},
                {bStringHash("FULLBODY"), v.mFullBody ? 1u : 0u},
                {VinylSelectablePart::kManufacturerKey, v.mMaker},
                {bStringHash("SPECIFICCARNAME"), v.mCar}};
            for (int area = 0; area < 4; ++area) {
                const std::string name = "COLOR" + std::to_string(area) + "LANGUAGEHASH";
                a.push_back({bStringHash(name.c_str()), area < v.mColourAreas ? VinylAreaText(area) : 0u});
            }
            p.mParts.push_back({0, 0, 0, a});
            metadata.push_back({bStringHash(v.mName.c_str()), 1.0f});
        }
        // The car's one vinyl paint: what black and white decals are painted with.
        p.mParts.push_back({0, 0, 0,
                            {{bStringHash("PARTID_UPGRADE_GROUP"), kltools::PartIdUpgradeGroup(CARPARTID_VINYL_PAINT, 0, 0)},
                             {bStringHash("PART_NAME_BASE_HASH"), bStringHash(kVinylPaintName)}}});
        kltools::WritePartPackChunk(w, p);
        w.AlignNextPayload(16);
        kltools::WriteVinylMetadataChunk(w, metadata);
        mBundle = std::make_unique<LoadedBundle>(w.Take(), "GLOBAL\\GLOBALB.BUN");
        for (int i = 0; i < GetNumCarTypes(); ++i)
            if (std::string(GetCarTypeName(i)) == kVinylCarName) mType = i;
    }

    int Type() const { return mType; }
    // The database's part of that name, or null.
    const DBCarPart* Part(const char* name) const {
        for (DBCarPart* p = CarPartDB.GetFirstCarPart("test", mType, VinylSelectablePart::kSlot, 0, -1); p != nullptr;
             p = CarPartDB.GetNextCarPart("test", p, mType, VinylSelectablePart::kSlot, 0, -1))
            if (p->GetPartNameHash() == bStringHash(name)) return p;
        ADD_FAILURE() << "no vinyl " << name;
        return nullptr;
    }

private:
    std::unique_ptr<LoadedBundle> mBundle;
    int mType = -1;
};

} // namespace GarageTest
