// The player's car database: the catalogue of cars the front end can show,
// the cars owned in the career with their customisation and career records,
// the pool their owned-part lists share, the history of sold cars and the
// last king car awarded. Fixed tables that never grow; the career file
// keeps the whole database as one 293,012-byte block, big-endian, written
// and read field by field (SaveBlock, LoadBlock).
#pragma once
#include "save/cardb/car_customization_record.h"

#include <cstddef>

class RideInfo;
namespace Attrib::Gen {
class presetride;
}

namespace CarDB {
// The block and where each table lies in it.
inline constexpr size_t kBlockSize = 293012;
inline constexpr int kNumCarRecords = 370;
inline constexpr int kNumCustomizations = 40;
inline constexpr int kNumCareerRecords = 40;
inline constexpr size_t kCarRecordSize = 24;
inline constexpr size_t kCustomizationSize = 6088;
inline constexpr size_t kCareerRecordSize = 64;
inline constexpr size_t kPartRecordSize = 4;
inline constexpr size_t kCarRecordsAt = 0;
inline constexpr size_t kCustomizationsAt = kCarRecordsAt + kNumCarRecords * kCarRecordSize;
inline constexpr size_t kCareerRecordsAt = kCustomizationsAt + kNumCustomizations * kCustomizationSize;
inline constexpr size_t kPartPoolAt = kCareerRecordsAt + kNumCareerRecords * kCareerRecordSize;
inline constexpr size_t kSoldTotalsAt = kPartPoolAt + FEPartPool::kSize * kPartRecordSize;
inline constexpr size_t kKingCarAt = kSoldTotalsAt + 4 + 2 + 2 + 16 + 16;
inline constexpr size_t kDefaultingAt = kKingCarAt + 8;
static_assert(kCustomizationsAt == 8880 && kCareerRecordsAt == 252400 && kPartPoolAt == 254960 &&
              kSoldTotalsAt == 292960 && kKingCarAt == 293000 && kDefaultingAt == 293008 &&
              kDefaultingAt + 4 == kBlockSize);
// A catalogue built from the attribute data holds at most this many preset
// and front-end records.
inline constexpr int kMaxCatalogueRecords = 250;
// Car limits of the career.
inline constexpr int kMaxAwardedCars = 17;
inline constexpr int kMaxPurchasedCars = 23;
// The fallback car's handle and flags.
inline constexpr u32 kFallbackHandle = 0x12345678;
inline constexpr u32 kFallbackFlags = 0xF0020;
inline constexpr const char kFallbackPreset[] = "VOVIVIVOZOZI";
// The preset opened when the one asked for is missing.
inline constexpr u32 kDefaultPresetKey = 0xD1D7CB0E;
// The preset category attribute: 1 gives a category-1 preset, 0 any other.
inline constexpr u32 kPresetCategoryKey = 0xB216255A;
} // namespace CarDB

class FEPlayerCarDB {
public:
    // Sums over the career records of owned cars.
    class MyCallback {
    public:
        virtual ~MyCallback() = default;
        virtual int Callback(const FECareerRecord& record) const = 0;
    };
    class NumInfraction;
    class TotalNumInfractions;
    class Bounty;
    class EvadedPursuits;
    class BustedPursuits;
    class Fines;
    class NumCars;

    FEPlayerCarDB();
    // A car record's assignment copies only its keys: the tables are not copied.
    FEPlayerCarDB(const FEPlayerCarDB&) = delete;
    FEPlayerCarDB& operator=(const FEPlayerCarDB&) = delete;

    // Clears every owned record and the history; the catalogue is made anew.
    void Default();
    void DeleteAllCars();
    void DeleteAllCustomizations();
    void DeleteAllCareerRecords();

    FECarRecord* GetCarRecordByHandle(u32 handle);
    FECarRecord* GetStockCarRecord(u32 vehicleKey);
    FECarRecord* GetPresetCarRecord(u32 presetKey);
    FECarRecord* GetCarByIndex(int i);
    // Handles 0-39 only; null for any other, 255 included.
    FECarCustomizationRecord* GetCustomizationRecordByHandle(u8 handle);
    FECareerRecord* GetCareerRecordByHandle(u8 handle);
    // The car's own records; null for none.
    FECarCustomizationRecord* GetCustomizationRec(const FECarRecord& car) {
        return GetCustomizationRecordByHandle(car.mCustomization);
    }
    const FECarCustomizationRecord* GetCustomizationRec(const FECarRecord& car) const;

    FECarRecord* CreateNewCarRecord();
    FECarCustomizationRecord* CreateNewCustomizationRecord();
    FECareerRecord* CreateNewCareerRecord();
    // An owned car copied from a catalogue record, its blueprints built for
    // the template's car type.
    FECarRecord* CreateCar(u32 templateHandle, u32 flags);
    // A career car: at most 17 awarded and 23 bought; null, no table changed, past them.
    FECarRecord* CreateNewCustomCar(u32 templateHandle);

    // A catalogue record of a preset ride, its handle the preset key (also
    // when the fallback preset stood in); null without the preset or its car.
    FECarRecord* CreateNewPresetCar(u32 presetKey);
    FECarRecord* CreateNewPresetCar(const char* presetName);
    void SetCarToPreset(u32 handle, const Attrib::Gen::presetride& preset);
    // A career car of the catalogue's record of that preset; null without both.
    FECarRecord* AwardRivalCar(u32 presetKey);
    // A catalogue record of a front-end preset skin, its handle the skin key;
    // null without a loaded skin of that key or a free record.
    FECarRecord* CreateNewSkinnedCar(u32 skinKey, u32 feKey, u32 vehicleKey);

    // The byte of the first car record whose model name is modelName; false
    // when none is.
    static bool IsCarValidForThisPlatform(const char* modelName);
    // The preset the front end's "default" entry names; 0 without one.
    static u32 GetDefaultCar();

    bool DeleteCar(u32 handle, u32 filter, bool keepHistory);
    void BackupSoldCarHistory(u8 careerHandle);

    int GetNumCars(u32 filter) const;
    int GetNumCareerCars() const { return GetNumCars(CarDB::kFilterCareer); }
    int GetNumPurchasedCars() const;
    int ForAllCustomizeRecordsSum(const MyCallback& callback) const;
    int GetTotalBounty() const;

    // Owned-part lists: a part and its paintable flag are kept once per list.
    // False for part 0xFFFF, or when a new part finds the pool full.
    bool AddPartToInventory(u16& listHead, u16 partIndex, int paintable);
    bool IsPartInInventory(const u16& listHead, u16 partIndex, int paintable) const;

    // The car as built from its blueprint (3: the active one); the ride is
    // untouched without a record of the handle.
    void BuildRideForPlayer(u32 handle, int player, RideInfo* ride, int blueprint);

    void SetLastAwardedKingCar(u32 handle, int type) { mKingCar = handle, mKingCarType = type; }
    u32 GetLastAwardedKingCar() const { return mKingCar; }
    int GetLastAwardedKingCarType() const { return mKingCarType; }

    // The hash of the block as saved; zero bytes do not enter it.
    u32 ComputeVersion() const;
    static u32 ComputeVersion(const u8* block, size_t size);

    // The block as the career file keeps it (kBlockSize bytes).
    void SaveBlock(u8* block) const;
    // A saved block is untrusted: every handle, link, count and index that
    // a later lookup or walk would follow is checked first. False, with the
    // fault named and nothing changed, for a block that fails.
    bool LoadBlock(const u8* block, size_t size, char* fault = nullptr, int faultSize = 0);

private:
    // The catalogue phases of Default: presets, front-end entries, stock cars.
    void AddPresetCars(int& count);
    void AddFrontEndCars(int& count);
    void AddStockCars();
    static void ReadDatabase(const u8* block, FEPlayerCarDB& db);

public:
    FECarRecord mCars[CarDB::kNumCarRecords];
    FECarCustomizationRecord mCustomizations[CarDB::kNumCustomizations];
    FECareerRecord mCareers[CarDB::kNumCareerRecords];
    FEPartPool mPartPool;
    s32 mSoldBounty = 0;
    s16 mSoldEvaded = 0;
    s16 mSoldBusted = 0;
    FEInfractionsData mSoldInfractions1;
    FEInfractionsData mSoldInfractions2;
    u32 mKingCar = CarDB::kNoCar;
    s32 mKingCarType = 0;
    u8 mDefaulting = 0;
};

class FEPlayerCarDB::NumInfraction : public FEPlayerCarDB::MyCallback {
public:
    NumInfraction(u32 type, bool set1) : mType(type), mSet1(set1) {}
    int Callback(const FECareerRecord& r) const override {
        return (mSet1 ? r.mInfractions1 : r.mInfractions2).GetValue(mType);
    }

private:
    u32 mType;
    bool mSet1;
};
class FEPlayerCarDB::TotalNumInfractions : public FEPlayerCarDB::MyCallback {
public:
    explicit TotalNumInfractions(bool set1) : mSet1(set1) {}
    int Callback(const FECareerRecord& r) const override {
        return (mSet1 ? r.mInfractions1 : r.mInfractions2).NumInfractions();
    }

private:
    bool mSet1;
};
class FEPlayerCarDB::Bounty : public FEPlayerCarDB::MyCallback {
public:
    int Callback(const FECareerRecord& r) const override { return r.mBounty; }
};
class FEPlayerCarDB::EvadedPursuits : public FEPlayerCarDB::MyCallback {
public:
    int Callback(const FECareerRecord& r) const override { return r.mEvaded; }
};
class FEPlayerCarDB::BustedPursuits : public FEPlayerCarDB::MyCallback {
public:
    int Callback(const FECareerRecord& r) const override { return r.mBusted; }
};
class FEPlayerCarDB::Fines : public FEPlayerCarDB::MyCallback {
public:
    explicit Fines(bool set1) : mSet1(set1) {}
    int Callback(const FECareerRecord& r) const override {
        return (mSet1 ? r.mInfractions1 : r.mInfractions2).GetFineValue();
    }

private:
    bool mSet1;
};
class FEPlayerCarDB::NumCars : public FEPlayerCarDB::MyCallback {
public:
    int Callback(const FECareerRecord&) const override { return 1; }
};

namespace CarDB {
// The database the career file saves; made on first use.
FEPlayerCarDB& ActiveDatabase();
// Every stock car is shown in the front end, not only those whose vehicle says so.
extern bool ShowAllCarsInFE;
// Called at the end of every Default, before the defaulting flag drops: the
// data layer above sets its data version from the database there.
using DefaultedHook = void (*)(FEPlayerCarDB& db);
void SetDefaultedHook(DefaultedHook hook);
} // namespace CarDB
