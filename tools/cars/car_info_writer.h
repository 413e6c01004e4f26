// Writes the car-info chunks of a global bundle from plain descriptions: car
// types, per-slot car-type lists and part packs, over the runtime's layouts.
#pragma once
#include "cars/data/car_info_format.h"
#include "tools/chunks/chunk_writer.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kltools {

struct CarTypeSpec {
    std::string mName;       // at most 15 characters
    std::string mBaseModel;  // at most 63
    uint32_t mTypeKey = 0;
    uint32_t mCarType = 0;
    uint32_t mUsageType = 0;
    uint32_t mResourceCostClass = 0;
    uint32_t mDefaultBasePaint = 0;
    bool mCompositeSkin = false;
};

// The string table: strings at 4-byte boundaries, addressed in 4-byte units.
class CarPartStrings {
public:
    uint16_t Add(const std::string& s); // the string's offset in 4-byte units
    const std::vector<uint8_t>& Bytes() const { return mBytes; }

private:
    std::vector<uint8_t> mBytes;
};

struct CarPartSpec {
    uint8_t mCarTypeIndex = 0;
    uint32_t mCollection = 0;
    uint16_t mKit = 0;
    std::vector<std::pair<uint32_t, uint32_t>> mAttributes; // key, value; none: no table
};

struct CarPartPackSpec {
    CarPartStrings mStrings;
    std::vector<uint32_t> mCarTypeNameHashes;
    std::vector<CarPartModelTable> mModelTables;
    std::vector<CarPartSpec> mParts; // written sorted by car type index
};

// Part-name attribute values.
uint32_t PartIdUpgradeGroup(int partId, int level, int group);
uint32_t TwoPieces(uint16_t first, uint16_t second = 0xFFFF);

// Each writes one whole chunk (the car types' payload padded to 16 bytes
// from the bundle's start).
void WriteCarTypesChunk(ChunkWriter& w, const std::vector<CarTypeSpec>& types);
// defaults: 165 lists of 32 (missing slots empty); overrides: (type hash, slot, list).
void WriteSlotTypesChunk(ChunkWriter& w, const std::vector<std::vector<uint32_t>>& defaults,
                         const std::vector<CarSlotTypeOverride>& overrides);
void WritePartPackChunk(ChunkWriter& w, const CarPartPackSpec& pack);

} // namespace kltools
