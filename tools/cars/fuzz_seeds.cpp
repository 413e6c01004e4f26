// Writes seeds for the car-info fuzz target: one kind byte (the target's order)
// and a chunk payload, for each chunk kind the writer makes.
#include "tools/cars/car_info_writer.h"

#include "foundation/base/name_hash.h"

#include <cstdio>
#include <cstring>
#include <string>

// Exits 0 when the expected seeds are written, 1 when their count is off and 2 on a usage error.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SEED_DIR\n", argv[0]);
        return 2;
    }
    using namespace kltools;
    const uint32_t sample = bStringHash("SAMPLE");
    ChunkWriter w;
    WriteCarTypesChunk(w, {{"SAMPLE", "samplecar", 1, 0, 1, 0, 0, false}, {"OTHER", "othercar", 2, 1, 0, 0, 0, true}});
    // Every slot starts with a list of just kOwnType; the one override adds SAMPLE, by hash, for
    // slot 95.
    std::vector<std::vector<uint32_t>> lists(CarInfo::kNumSlots, std::vector<uint32_t>{CarInfo::kOwnType});
    CarSlotTypeOverride o{};
    o.mCarTypeNameHash = sample;
    o.mSlot = 95;
    o.mTypes[0] = sample;
    WriteSlotTypesChunk(w, lists, {o});
    CarPartPackSpec p;
    const uint16_t kit = p.mStrings.Add("KIT00");
    const uint16_t body = p.mStrings.Add("BODY");
    const uint16_t letters = p.mStrings.Add("ABCDE");
    p.mCarTypeNameHashes = {sample, bStringHash("OTHER")};
    CarPartModelTable m{};
    m.mNamesFlag = 1;
    // The table starts zeroed, so these entries are set to kEmpty before the first alone is given
    // BODY.
    for (auto& lod : m.mEntries[0])
        for (uint32_t& e : lod) e = CarPartModelTable::kEmpty;
    m.mEntries[0][0][0] = body;
    p.mModelTables.push_back(m);
    // This part carries its name pieces as attributes; the next has only a model table offset, 0,
    // for the one table pushed.
    p.mParts.push_back({0, 0, 0,
                        {{bStringHash("PARTID_UPGRADE_GROUP"), PartIdUpgradeGroup(8, 0, 0)},
                         {bStringHash("PART_NAME_SELECTOR"), 0},
                         {bStringHash("PART_NAME_OFFSETS"), TwoPieces(kit, body)},
                         {bStringHash("LOD_NAME_PREFIX_SELECTOR"), 0},
                         {bStringHash("LOD_CHARACTERS_OFFSET"), letters},
                         {bStringHash("LOD_BASE_NAME"), TwoPieces(body)},
                         {bStringHash("MAX_LOD"), 4}}});
    p.mParts.push_back({1, 0, 0, {{bStringHash("MODEL_TABLE_OFFSET"), 0}}});
    WritePartPackChunk(w, p);
    const std::vector<uint8_t> bundle = w.Take();
    // A seed's kind byte follows this order, so the two slot kinds with no chunk in the bundle
    // still hold their places.
    const uint32_t ids[] = {CarInfo::kChunkCarTypes, CarInfo::kChunkSlotTypes, CarInfo::kChunkSlotAnimHookups,
                            CarInfo::kChunkSlotHide, CarInfo::kChunkPartPack};
    const int written = WriteChunkFuzzSeeds(bundle, ids, 5, argv[1]);
    // Three of the five kinds were written above: car types, slot types and part pack.
    return written == 3 ? 0 : 1;
}
