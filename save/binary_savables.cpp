// The binary records of the career file.
#include "save/binary_savables.h"

#include "foundation/base/name_hash.h"
#include "platform/os_report.h"

#include <cstring>

namespace Uq::Memcard {

namespace {
// Live for the run: records never unregister from their file's list.
GameplayBinarySavableHelper* sGameplay = nullptr;
// The three pointers are set together by MakeBinarySavables and stay null before it, so the
// getters below can answer null.
RaceDataBinarySavableHelper* sRaceData = nullptr;
VehicleBinarySavableHelper* sVehicle = nullptr;

// An uninstalled call counts as no race database, so start-up order cannot lead to a call through
// null.
bool HasRaceDatabase() { return gRaceDataSaveCalls.mHasRaceDatabase && gRaceDataSaveCalls.mHasRaceDatabase(); }
} // namespace

// The block is zeroed first because LoadData uses the same buffer; bytes the serialiser leaves
// alone are then zeros and not remains of an earlier load. With no serialiser installed, a block
// of zeros is written.
void GameplayBinarySavableHelper::SaveData(int) {
    std::memset(mBlock, 0, kSize);
    if (gGameplaySaveCalls.mSerialize && !gGameplaySaveCalls.mSerialize(mBlock, kSize)) {
        OSReport("save: the gameplay data does not fit its %u bytes\n", kSize);
        // The method returns nothing, so the failure travels through this flag, and no gameplay
        // chunk is written.
        sSaveFailed = true;
        return;
    }
    WriteBinaryToChunk(mBlock, kSize, int(bStringHash(kKeyText)));
}

bool GameplayBinarySavableHelper::LoadData(int) {
    const u8* payload = BinaryChunkPayload(kSize, bStringHash(kKeyText));
    if (payload == nullptr || AbortLoad()) {
        OSReport("MEMCARD: Unable to load the Game play DB as the size of the db and save file do not match \n");
        return false;
    }
    // Without a reader the load fails even though the chunk was found, whereas the car database
    // record accepts its block without one.
    if (gGameplaySaveCalls.mDeserialize == nullptr) return false;
    // The reader takes a writable buffer; it is given a copy so the save
    // buffer stays as loaded.
    std::memcpy(mBlock, payload, kSize);
    return gGameplaySaveCalls.mDeserialize(mBlock, kSize);
}

void GameplayBinarySavableHelper::DefaultData(int) {
    if (gGameplaySaveCalls.mReset) gGameplaySaveCalls.mReset();
}

void RaceDataBinarySavableHelper::SaveData(int) {
    if (!HasRaceDatabase()) return;
    const unsigned count = gRaceDataSaveCalls.mGetCount ? gRaceDataSaveCalls.mGetCount() : 0;
    const unsigned size = gRaceDataSaveCalls.mGetSaveSize ? gRaceDataSaveCalls.mGetSaveSize() : 0;
    // The count goes out as its own int ahead of the block, and LoadData reads the two back in
    // this order.
    WriteIntToChunk(long(count), 0);
    u8* payload = BeginBinaryChunk(size, int(bStringHash(kKeyText)));
    if (payload == nullptr) return;
    // The block is filled in place in the save buffer, so it is cleared first: entries that mSave
    // does not write are saved as zeros.
    std::memset(payload, 0, size);
    if (gRaceDataSaveCalls.mSave) gRaceDataSaveCalls.mSave(payload, count);
}

bool RaceDataBinarySavableHelper::LoadData(int) {
    if (!HasRaceDatabase()) return false;
    const auto refuse = [] {
        OSReport("MEMCARD: Unable to load the race DB as the size of the db and save file do not match \n");
        return false;
    };
    if (AbortLoad()) return refuse();
    const bool aborted = sAbortLoad;
    // The flag is lowered around the count's read so that a failure of this one read can be told
    // apart, then put back as it was. A missing count thus refuses this record without leaving the
    // abort flag raised by it.
    sAbortLoad = false;
    const long count = ReadInt(true);
    const bool countRead = !sAbortLoad;
    sAbortLoad = aborted;
    const unsigned size = gRaceDataSaveCalls.mGetSaveSize ? gRaceDataSaveCalls.mGetSaveSize() : 0;
    const unsigned entries = gRaceDataSaveCalls.mGetCount ? gRaceDataSaveCalls.mGetCount() : 0;
    const u8* payload = countRead ? BinaryChunkPayload(size, bStringHash(kKeyText)) : nullptr;
    // Both the block size and the count must match the running statistics. With 10 entries saved
    // and 12 now, the size asked for is 336 bytes against 280 stored, and 10 differs from 12, so
    // the record is refused.
    if (payload == nullptr || count != long(entries) || gRaceDataSaveCalls.mLoad == nullptr) return refuse();
    return gRaceDataSaveCalls.mLoad(payload, entries, size);
}

void RaceDataBinarySavableHelper::DefaultData(int) {
    if (gRaceDataSaveCalls.mReset) gRaceDataSaveCalls.mReset();
}

void VehicleBinarySavableHelper::SaveData(int) {
    if (gCarDatabaseSaveCalls.mSave) gCarDatabaseSaveCalls.mSave(mCarDatabase, kSize);
    WriteBinaryToChunk(mCarDatabase, kSize, int(bStringHash(kKeyText)));
}

bool VehicleBinarySavableHelper::LoadData(int) {
    const u8* payload = BinaryChunkPayload(kSize, bStringHash(kKeyText));
    if (payload == nullptr || AbortLoad()) {
        OSReport("MEMCARD: Unable to load the Vehicle DB as the size of the db and save file do not match \n");
        return false;
    }
    // The database judges the block before it is copied, so a refused block leaves mCarDatabase as
    // it was.
    if (gCarDatabaseSaveCalls.mLoad && !gCarDatabaseSaveCalls.mLoad(payload, kSize)) return false;
    std::memcpy(mCarDatabase, payload, kSize);
    return true;
}

void VehicleBinarySavableHelper::DefaultData(int) {
    // The kept block is cleared even without a reset call, since SaveData writes this block when
    // no mSave is installed.
    std::memset(mCarDatabase, 0, kSize);
    if (gCarDatabaseSaveCalls.mReset) gCarDatabaseSaveCalls.mReset();
}

GameplayBinarySavableHelper* GetGameplaySavable() { return sGameplay; }
RaceDataBinarySavableHelper* GetRaceDataSavable() { return sRaceData; }
VehicleBinarySavableHelper* GetVehicleSavable() { return sVehicle; }

void MakeBinarySavables() {
    // The first pointer stands for all three. A second pass would register the records again and
    // lose the first ones.
    if (sGameplay != nullptr) return;
    sGameplay = new GameplayBinarySavableHelper;
    sRaceData = new RaceDataBinarySavableHelper;
    sVehicle = new VehicleBinarySavableHelper;
}

} // namespace Uq::Memcard
