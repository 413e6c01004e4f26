// The car-info chunk writer.
#include "tools/cars/car_info_writer.h"

#include <algorithm>
#include <cstring>

namespace kltools {

// Padding after each string keeps the size a multiple of 4, so the next start divides exactly.
// "abcd" takes 5 bytes with its terminator, is padded to 8, and the next string gets offset 2.
// Repeated strings are stored again, and an empty one still takes a whole unit.
uint16_t CarPartStrings::Add(const std::string& s) {
    const size_t at = mBytes.size();
    mBytes.insert(mBytes.end(), s.begin(), s.end());
    mBytes.push_back(0);
    while (mBytes.size() % 4 != 0) mBytes.push_back(0);
    return uint16_t(at / 4);
}

// Part id in bits 8 to 23, level in bits 5 to 7, group in bits 0 to 4: (2, 3, 5) gives 0x265. The
// uint16_t cast keeps a negative id out of the top byte; level and group wrap, so level 8 is
// stored as 0.
uint32_t PartIdUpgradeGroup(int partId, int level, int group) {
    return (uint32_t(uint16_t(partId)) << 8) | (uint32_t(level & 7) << 5) | uint32_t(group & 31);
}

// The first piece is the low half: TwoPieces(5) gives 0xFFFF0005.
uint32_t TwoPieces(uint16_t first, uint16_t second) { return uint32_t(first) | (uint32_t(second) << 16); }

void WriteCarTypesChunk(ChunkWriter& w, const std::vector<CarTypeSpec>& types) {
    w.AlignNextPayload(CarInfo::kCarTypeAlignment);
    w.Begin(CarInfo::kChunkCarTypes);
    for (const CarTypeSpec& t : types) {
        CarTypeInfo r{};
        // Copying one byte less than the field leaves the zeroed record's last byte as terminator,
        // so longer names are cut.
        std::strncpy(r.mCarTypeName, t.mName.c_str(), sizeof r.mCarTypeName - 1);
        std::strncpy(r.mBaseModelName, t.mBaseModel.c_str(), sizeof r.mBaseModelName - 1);
        r.mTypeKey = t.mTypeKey;
        r.mCarType = t.mCarType;
        r.mUsageType = t.mUsageType;
        r.mResourceCostClass = t.mResourceCostClass;
        r.mDefaultBasePaint = t.mDefaultBasePaint;
        r.mBytesBC[11] = t.mCompositeSkin ? 1 : 0;
        w.Out().Raw(&r, sizeof r);
    }
    w.End();
}

void WriteSlotTypesChunk(ChunkWriter& w, const std::vector<std::vector<uint32_t>>& defaults,
                         const std::vector<CarSlotTypeOverride>& overrides) {
    w.AlignNextPayload(4);
    w.Begin(CarInfo::kChunkSlotTypes);
    // Writes the full grid whatever the size of defaults, so the overrides start at a fixed
    // offset. Missing entries become 0; surplus ones are dropped.
    for (int s = 0; s < CarInfo::kNumSlots; ++s)
        for (int i = 0; i < CarInfo::kSlotListLength; ++i)
            w.Out().U32(size_t(s) < defaults.size() && size_t(i) < defaults[s].size() ? defaults[s][i] : 0);
    for (const CarSlotTypeOverride& o : overrides) w.Out().Raw(&o, sizeof o);
    w.End();
}

void WritePartPackChunk(ChunkWriter& w, const CarPartPackSpec& pack) {
    std::vector<CarPartSpec> parts = pack.mParts;
    // Stable, so parts of one car type keep the caller's order.
    std::stable_sort(parts.begin(), parts.end(),
                     [](const CarPartSpec& a, const CarPartSpec& b) { return a.mCarTypeIndex < b.mCarTypeIndex; });
    ByteWriter tables, attributes;
    std::vector<CarPartRecord> records;
    uint32_t numAttributes = 0;
    for (const CarPartSpec& p : parts) {
        CarPartRecord r{};
        r.mCarTypeIndex = p.mCarTypeIndex;
        r.mCollection = p.mCollection;
        r.mKit = p.mKit;
        r.mAttributeTable = CarPartRecord::kNoAttributes;
        if (!p.mAttributes.empty()) {
            // Taken before the count is written, in 16-bit units. If the first table holds two
            // attributes it is {2, 0, 1}, so the next one starts at unit 3 and its first attribute
            // index is 2.
            r.mAttributeTable = uint16_t(tables.Size() / 2);
            tables.S16(int16_t(p.mAttributes.size()));
            for (const auto& [key, value] : p.mAttributes) {
                tables.S16(int16_t(numAttributes++));
                attributes.U32(key);
                attributes.U32(value);
            }
        }
        records.push_back(r);
    }
    CarPartPack header{};
    header.mNumAttributes = numAttributes;
    header.mNumCarTypeNameHashes = uint32_t(pack.mCarTypeNameHashes.size());
    header.mNumModelTables = uint32_t(pack.mModelTables.size());
    header.mNumParts = uint32_t(records.size());

    w.AlignNextPayload(4);
    w.Begin(CarInfo::kChunkPartPack);
    // Writes one nested chunk: lead zero bytes, the data, then zeros up to a 4-byte boundary. An
    // empty array still gets its chunk, without passing its possibly null pointer to Raw.
    auto sub = [&](uint32_t id, const void* data, size_t size, size_t lead = 0) {
        w.Begin(id);
        for (size_t i = 0; i < lead; ++i) w.Out().U8(0);
        if (size) w.Out().Raw(data, size);
        while (w.Out().Size() % 4 != 0) w.Out().U8(0);
        w.End();
    };
    sub(0x00034603, &header, sizeof header);
    sub(0x00034604, pack.mStrings.Bytes().data(), pack.mStrings.Bytes().size());
    sub(0x00034605, tables.Data(), tables.Size());
    sub(0x00034606, attributes.Data(), attributes.Size());
    sub(0x0003460A, pack.mModelTables.data(), pack.mModelTables.size() * sizeof(CarPartModelTable));
    sub(0x0003460B, pack.mCarTypeNameHashes.data(), pack.mCarTypeNameHashes.size() * 4);
    sub(0x0003460C, records.data(), records.size() * sizeof(CarPartRecord), CarInfo::kPartRecordsOffset);
    w.End();
}

} // namespace kltools
