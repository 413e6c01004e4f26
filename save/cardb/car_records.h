// The small records of the player car database: one car, one owned car's
// career history, the infraction counts and impound state kept inside it,
// and the pool of owned-part entries that every customisation record keeps
// its list in. Their saved forms are written field by field (car_db_block).
#pragma once
#include "cars/data/vehicle_customizations.h"
#include "platform/os_types.h"

namespace CarDB {
// Car record flags: the high half category bits, the low half type bits.
inline constexpr u32 kCategoryBits = 0xF0000;
inline constexpr u32 kTypeStock = 0x0001;
inline constexpr u32 kTypeCareer = 0x0002;
inline constexpr u32 kTypeShared = 0x0004;
inline constexpr u32 kTypePresetCategory1 = 0x0008;
inline constexpr u32 kTypePreset = 0x0010;
inline constexpr u32 kTypeOther = 0x0020;
inline constexpr u32 kTypeAwarded = 0x0040;
inline constexpr u32 kFilterCareer = 0xF0002;
inline constexpr u32 kFilterAwarded = 0xF0040;
inline constexpr u32 kFilterPresets = 0xF0018;
inline constexpr u32 kNoCar = 0xFFFFFFFF;
inline constexpr u8 kNoHandle = 255;
inline constexpr u32 kPlaceholderFEKey = 0xF93A05C4;
// The data ids the records ask the data layer above: whether the career has
// unlocked a car (by its FE key) and whether every king is defeated.
inline constexpr int kDataCareerIsCarUnlocked = 6016;
inline constexpr int kDataIsAllKingsDefeated = 6029;
// How the records read an int data id: true when it is handled. The data
// layer installs it (SetDataHook); without one no id is handled.
using DataHook = bool (*)(int id, int& value, int a1);
void SetDataHook(DataHook hook);
bool GetDataInt(int id, int& value, int a1 = -1);
} // namespace CarDB

// 0, 1, 2 one of a customisation record's blueprints; 3 the car's active one.
class FECarCustomizationRecord;

enum BLUEPRINT_NUMBER : int { BLUEPRINT_0 = 0, BLUEPRINT_1 = 1, BLUEPRINT_2 = 2, BLUEPRINT_ACTIVE = 3 };

class FECarRecord {
public:
    FECarRecord() = default;
    FECarRecord(const FECarRecord&) = default;
    // What makes a car a copy of another: its keys and flags, not its
    // handles (CreateCar gives those).
    FECarRecord& operator=(const FECarRecord& other) {
        mFEKey = other.mFEKey, mVehicleKey = other.mVehicleKey, mFlags = other.mFlags;
        return *this;
    }

    bool IsFree() const { return mHandle == CarDB::kNoCar; }
    // No records of its own and flags from its front-end entry: the category
    // bit, then 0x20 for category 3 or an entry that is not a stock car, else 0x1.
    void Default();

    // The car type for rendering and parts: the car part database's type of
    // the vehicle's model name (of "" when it has none or no vehicle is found).
    int GetType() const;
    // The FE key; for the shared placeholder key 0xF93A05C4 the front-end
    // entry of the vehicle's parent, when both exist.
    u32 GetFEKey() const;
    // The cost of its front-end entry; 0 without one.
    int GetCost() const;
    // The maker's name: the name of the parent of the front-end entry of
    // feKey; "" without the entry, its parent or a name. Never null.
    static const char* GetManufacturerName(u32 feKey);
    const char* GetManufacturerName() const { return GetManufacturerName(GetFEKey()); }
    // The front-end entry's own name as it spells it; "" without the entry or
    // a name. Never null.
    static const char* GetEntryName(u32 feKey);
    // The special-edition byte of the first car record of the vehicle's model name.
    bool IsSpecialEditionCar() const;
    // The career has unlocked it (asked by its FE key).
    bool IsUnlocked() const {
        int unlocked = 0;
        return CarDB::GetDataInt(CarDB::kDataCareerIsCarUnlocked, unlocked, int(GetFEKey())) && unlocked > 0;
    }
    bool IsPULCUnlocked() const { return false; }
    // 0 front drive (a torque split of exactly 1.0), 1 rear drive (0.0), 2 any other.
    int GetDriveTrain() const;

    // The blueprint calls go through the car's customisation record in the
    // active database; without one they answer as a car without blueprints.
    FECarCustomizationRecord* GetCustomizationRec() const;
    int GetMode() const;            // 0 without a record
    // The mode of all three blueprints, their tiers computed anew; false without a record.
    bool SetMode(int mode);
    int GetActiveBlueprint() const; // 3 without a record
    bool SetActiveBlueprint(int n);
    bool IsBlueprintUsed(int n) const;
    bool GetBlueprintLocked(int n) const;

    // At least one category bit and one type bit in common.
    bool MatchesFilter(u32 filter) const {
        return (mFlags & filter & 0xFFFF0000u) != 0 && (mFlags & filter & 0xFFFFu) != 0;
    }

    u32 mHandle = CarDB::kNoCar;
    u32 mFEKey = 0;
    u32 mVehicleKey = 0;
    u32 mPresetKey = 0;
    u32 mFlags = 0;
    u8 mCustomization = CarDB::kNoHandle;
    u8 mCareer = CarDB::kNoHandle;
    u8 mSkinned = 0;
    u8 mPad = 0;
};
static_assert(sizeof(FECarRecord) == 24);

// One count per infraction type; the type values are single bits.
struct FEInfractionsData {
    static constexpr int kNumTypes = 8;
    // The `infractions` collection holding each type's fine, by bit position.
    static constexpr const char* kFineCollections[kNumTypes] = {"speeding",   "racing",          "reckless_driving",
                                                                "assault",    "hit_and_run",     "damage",
                                                                "resisting_arrest", "off_road"};

    void Default() {
        for (u16& c : mCounts) c = 0;
    }
    FEInfractionsData& operator+=(const FEInfractionsData& other) {
        for (int i = 0; i < kNumTypes; ++i) mCounts[i] = u16(mCounts[i] + other.mCounts[i]);
        return *this;
    }
    u16 NumInfractions() const {
        u16 sum = 0;
        for (u16 c : mCounts) sum = u16(sum + c);
        return sum;
    }
    // The counts times each type's fine (the first int of its `infractions`
    // collection; a missing one adds nothing); 0, nothing opened, without infractions.
    int GetFineValue() const;
    // 0 for a value that is not one of the eight bits.
    u16 GetValue(u32 type) const {
        for (int i = 0; i < kNumTypes; ++i)
            if (type == (1u << i)) return mCounts[i];
        return 0;
    }

    u16 mCounts[kNumTypes] = {};
};
static_assert(sizeof(FEInfractionsData) == 16);

struct FEImpoundData {
    static constexpr u8 kMaxBustedLimit = 5;
    void Default() { mMaxBusted = 3, mByte = 0, mWord = 0; }
    bool CanAddMaxBusted() const { return mMaxBusted < kMaxBustedLimit; }
    // A loaded count above the limit comes back to it too.
    void AddMaxBusted() { mMaxBusted = mMaxBusted + 1 > kMaxBustedLimit ? kMaxBustedLimit : u8(mMaxBusted + 1); }

    u8 mMaxBusted = 3;
    u8 mByte = 0;
    u16 mWord = 0;
};
static_assert(sizeof(FEImpoundData) == 4);

class FECareerRecord {
public:
    void Default() {
        mHandle = CarDB::kNoHandle;
        mImpound.Default();
        mHeat = 0.0f;
        mFirstHub = 1;
        mBounty = 0;
        mEvaded = mBusted = 0;
        mInfractions1.Default();
        mInfractions2.Default();
        mDamage = 0.0f;
        mRepairCost = 0;
    }
    bool IsFree() const { return mHandle == CarDB::kNoHandle; }
    void SetVehicleHeat(float heat) { mHeat = heat; }
    int GetCostToReduceHeat() const { return mHeat != 0.0f ? 1000 : 0; }
    void ReduceVehicleHeat() { mHeat = mHeat - 1.0f < 0.0f ? 0.0f : mHeat - 1.0f; }
    // Nothing to repair once every king is defeated.
    int GetCareerRecordDamageCost() const {
        int allKings = 0;
        return CarDB::GetDataInt(CarDB::kDataIsAllKingsDefeated, allKings) && allKings != 0 ? 0 : mRepairCost;
    }

    u8 mHandle = CarDB::kNoHandle;
    FEImpoundData mImpound;
    float mHeat = 0.0f;
    u8 mFirstHub = 1;
    s32 mBounty = 0;
    s16 mEvaded = 0;
    s16 mBusted = 0;
    float mDamage = 0.0f; // 0.0 to 3.0
    s32 mRepairCost = 0;
    FEInfractionsData mInfractions1;
    FEInfractionsData mInfractions2;
};

// The pool every owned-part list lives in: lists are chains of entries
// through their link words, each named by a head its owner keeps.
template <class T, class IndexT, class HeadT, int kCount, int kFreeValue, int kEndValue>
class FELinkedPool {
public:
    static constexpr int kSize = kCount;
    static constexpr HeadT kEnd = HeadT(kEndValue);

    T* GetElementByIndex(IndexT i) { return i < IndexT(kCount) ? &mEntries[i] : nullptr; }
    const T* GetElementByIndex(IndexT i) const { return i < IndexT(kCount) ? &mEntries[i] : nullptr; }
    T* GetNextElement(const T& entry) { return GetElementByIndex(entry.GetNext()); }
    const T* GetNextElement(const T& entry) const { return GetElementByIndex(entry.GetNext()); }

    // The first free entry takes the value at the end of the list; false,
    // nothing changed, when the pool is full.
    bool InsertElement(HeadT& head, const T& value) {
        int slot = 0;
        while (slot < kCount && mEntries[slot].mPartIndex != IndexT(kFreeValue)) ++slot;
        if (slot == kCount) return false;
        mEntries[slot] = value;
        mEntries[slot].SetNext(kEnd);
        if (head == kEnd) {
            head = HeadT(slot);
            return true;
        }
        // A list is at most the pool long; a loaded block has been checked
        // for that, so the bound only guards against a broken invariant.
        T* at = GetElementByIndex(head);
        for (int steps = 0; at != nullptr && at->GetNext() != kEnd && steps < kCount; ++steps) at = GetNextElement(*at);
        if (at == nullptr || at->GetNext() != kEnd) {
            mEntries[slot].Default();
            return false;
        }
        at->SetNext(HeadT(slot));
        return true;
    }
    // Resets the entries of one list; the owner resets its head.
    void DefaultList(HeadT head) {
        T* at = GetElementByIndex(head);
        for (int steps = 0; at != nullptr && steps < kCount; ++steps) {
            T* next = GetNextElement(*at);
            at->Default();
            at = next;
        }
    }
    void Default() {
        for (T& e : mEntries) e.Default();
    }

    T mEntries[kCount];
};

using FEPartPool = FELinkedPool<FECarPartRecord, unsigned short, unsigned short, 9500, 65535, 32767>;
static_assert(sizeof(FEPartPool) == 38000);
