// Fuzz target of the saved car database: the input laid over a block the
// writer made (so that mutations start from a well-formed one), checked by
// the load; a block it takes is then walked as the game would: every lookup
// by handle, every owned-part list, inserting a part, building each car's
// ride, and saving it again.
#include "cars/data/ride_info.h"
#include "save/cardb/player_car_db.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace CarDB;

struct Seed {
    Seed() : mBlock(kBlockSize) {
        auto db = std::make_unique<FEPlayerCarDB>();
        FECarRecord* stock = db->CreateNewCarRecord();
        stock->mFlags = 0xF0001;
        for (int i = 0; i < 3; ++i) {
            FECarRecord* car = db->CreateNewCustomCar(stock->mHandle);
            FECarCustomizationRecord* c = db->GetCustomizationRec(*car);
            for (u16 p = 0; p < 4; ++p) db->AddPartToInventory(c->mPartList, u16(0x100 * (i + 1) + p), p & 1);
            c->SetPaintSV(1, 3, 6, 2);
        }
        db->SaveBlock(mBlock.data());
    }
    std::vector<u8> mBlock;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Seed seed;
    static FEPlayerCarDB* db = new FEPlayerCarDB;
    std::vector<u8> block = seed.mBlock;
    // The input overwrites the block from an offset it names, so a mutation
    // reaches any table.
    if (size >= 3) {
        const size_t at = (size_t(data[0]) << 16 | size_t(data[1]) << 8 | data[2]) % kBlockSize;
        const size_t n = std::min(size - 3, kBlockSize - at);
        std::memcpy(block.data() + at, data + 3, n);
    }
    if (!db->LoadBlock(block.data(), block.size())) return 0;
    RideInfo ride;
    for (const FECarRecord& car : db->mCars) {
        if (car.IsFree()) continue;
        db->GetCustomizationRecordByHandle(car.mCustomization);
        db->GetCareerRecordByHandle(car.mCareer);
        db->BuildRideForPlayer(car.mHandle, 0, &ride, BLUEPRINT_ACTIVE);
    }
    for (FECarCustomizationRecord& c : db->mCustomizations) {
        db->IsPartInInventory(c.mPartList, 0x0101, 1);
        db->AddPartToInventory(c.mPartList, 0x0F0F, 0);
    }
    db->GetTotalBounty();
    db->SaveBlock(block.data());
    db->DeleteAllCustomizations();
    return 0;
}
