// Fuzz target: the car-info chunks from arbitrary bytes. The first byte picks
// the chunk kind, the rest is its payload; every lookup then runs over what
// the loader accepted, and the chunk is unloaded again.
#include "cars/data/car_part_db.h"

#include "foundation/files/chunk_format.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace {
constexpr u32 kIds[] = {CarInfo::kChunkCarTypes, CarInfo::kChunkSlotTypes, CarInfo::kChunkSlotAnimHookups,
                        CarInfo::kChunkSlotHide, CarInfo::kChunkPartPack};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    alignas(16) static u8 sChunk[1 << 17]; // static data lies below 4 GB
    if (size < 1 || size - 1 > sizeof sChunk - sizeof(bChunk)) return 0;
    // The payload ends at the buffer's end, so a read past it trips the sanitizer.
    const size_t payload = size - 1;
    u8* at = sChunk + ((sizeof sChunk - sizeof(bChunk) - payload) & ~size_t(3));
    bChunk* chunk = reinterpret_cast<bChunk*>(at);
    chunk->mID = kIds[data[0] % (sizeof kIds / sizeof kIds[0])];
    chunk->mSize = u32(payload);
    std::memcpy(chunk->GetData(), data + 1, payload);

    LoaderCarInfo(chunk);
    for (int type = -1; type < 3; ++type) {
        (void)GetCarTypeName(type);
        (void)CarPartDB.GetCarTypeNameHash(type);
        for (int slot : {CARSLOTID_BODY, CARSLOTID_WHEEL_FRONT, CARSLOTID_HOOD, CARSLOTID_WINDOW_TINT_SWATCH}) {
            for (DBCarPart* p = CarPartDB.GetFirstCarPart("fuzz", type, slot, 0, -1); p != nullptr;
                 p = CarPartDB.GetNextCarPart("fuzz", p, type, slot, 0, -1)) {
                (void)p->GetName();
                (void)p->GetPartNameHash();
                (void)p->IsNotPaintable();
                for (int lod = 0; lod < 6; ++lod) (void)p->GetModelNameHash(0, lod, lod & 3);
            }
        }
    }
    if (const CarPartPack* pack = CarPartDB.GetMasterPack()) {
        const DBCarPart* records = static_cast<const DBCarPart*>(pack->mParts.Get());
        for (u32 i = 0; i < pack->mNumParts; ++i) {
            (void)records[i].GetPartNameHash();
            (void)records[i].GetModelNameHash(0, 1, 2);
        }
    }
    UnloaderCarInfo(chunk);
    return 0;
}
