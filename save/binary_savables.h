// The career file's three binary records, each one block of game data saved
// as one chunk: the gameplay manager's durable state (65,536 bytes), the race
// statistics (an entry count, then 28 bytes per entry) and the player car
// database (293,012 bytes). The save layer sits below gameplay and the car
// code, so the manager's serialiser, the race statistics and the car
// database reach it through calls their owners install at start-up.
#pragma once
#include "save/memcard_savable.h"

struct GGameplaySaveCalls {
    // GManager::SerializeGameplayData / DeserializeGameplayData on the
    // 16-aligned buffer; false when the manager cannot write or refuses it.
    bool (*mSerialize)(unsigned char* buffer, unsigned size) = nullptr;
    bool (*mDeserialize)(unsigned char* buffer, unsigned size) = nullptr;
    // GCareer::ResetCareerData, then GManager::ResetAllGameplayData.
    void (*mReset)() = nullptr;
};
inline constinit GGameplaySaveCalls gGameplaySaveCalls;

// GRaceStatistics::mObj as the race-data record uses it; mHasRaceDatabase
// empty or false: no race database, and nothing race-related is saved.
struct GRaceDataSaveCalls {
    bool (*mHasRaceDatabase)() = nullptr;
    unsigned (*mGetCount)() = nullptr;    // the statistics' entries
    unsigned (*mGetSaveSize)() = nullptr; // entries x 28
    // Copies min(count, entries) entries at cursor, which moves past them.
    void (*mSave)(unsigned char*& cursor, unsigned count) = nullptr;
    // count entries in the size bytes at cursor; false when refused.
    bool (*mLoad)(const unsigned char*& cursor, unsigned count, unsigned size) = nullptr;
    void (*mReset)() = nullptr; // GRaceStatistics::Reset
};
inline constinit GRaceDataSaveCalls gRaceDataSaveCalls;

// The player car database as the car-database record uses it; empty: the
// block is kept as it was loaded.
struct GCarDatabaseSaveCalls {
    // The database's block, big-endian, into the size bytes at block.
    void (*mSave)(unsigned char* block, unsigned size) = nullptr;
    // False, the database unchanged, for a block that fails its checks.
    bool (*mLoad)(const unsigned char* block, unsigned size) = nullptr;
    void (*mReset)() = nullptr; // FEPlayerCarDB::Default
};
inline constinit GCarDatabaseSaveCalls gCarDatabaseSaveCalls;

namespace Uq::Memcard {

class GameplayBinarySavableHelper : public IMemcardSavable {
public:
    static constexpr u32 kSize = 65536;
    static constexpr char kName[] = "GameplayData";
    static constexpr char kKeyText[] = "GameplayBinarySavableHelper";

    GameplayBinarySavableHelper() : IMemcardSavable(kName, 1) {}
    // A manager that cannot write its state fails the save.
    void SaveData(int fileType) override;
    bool LoadData(int fileType) override;
    void DefaultData(int fileType) override;

private:
    // The block is built here, 16-aligned as the serialiser expects, and
    // copied into the chunk; the chunk's payload lies on a 16-byte boundary
    // of the save buffer too, so a load reads it in place.
    alignas(16) unsigned char mBlock[kSize];
};

class RaceDataBinarySavableHelper : public IMemcardSavable {
public:
    static constexpr u32 kEntrySize = 28;
    static constexpr char kName[] = "RaceData";
    static constexpr char kKeyText[] = "RaceDataBinarySavableHelper";

    RaceDataBinarySavableHelper() : IMemcardSavable(kName, 1) {}
    void SaveData(int fileType) override;
    // The stored count and block size must be the current statistics'.
    bool LoadData(int fileType) override;
    void DefaultData(int fileType) override;
};

class VehicleBinarySavableHelper : public IMemcardSavable {
public:
    static constexpr u32 kSize = 293012;
    static constexpr char kName[] = "FEPlayerCarDB";
    static constexpr char kKeyText[] = "VehicleBinarySavableHelper";

    VehicleBinarySavableHelper() : IMemcardSavable(kName, 1) {}
    void SaveData(int fileType) override;
    // A block the database refuses fails the load.
    bool LoadData(int fileType) override;
    void DefaultData(int fileType) override;

    // The block as last saved or loaded (zeros before either).
    unsigned char* GetCarDatabase() { return mCarDatabase; }

private:
    unsigned char mCarDatabase[kSize] = {};
};

// The records the game's memory-card interface makes; null until MakeBinarySavables.
GameplayBinarySavableHelper* GetGameplaySavable();
RaceDataBinarySavableHelper* GetRaceDataSavable();
VehicleBinarySavableHelper* GetVehicleSavable();
// Makes them once, registering them with the career file in this order:
// gameplay, race data, car database.
void MakeBinarySavables();

} // namespace Uq::Memcard
