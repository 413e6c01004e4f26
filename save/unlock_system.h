// The unlock list: the 32-bit keys of the cars, performance packages,
// paints, vinyls and other items the career has unlocked, with counters of
// what is new, saved in the career file as "UnlockSystem". Front-end items
// only: gameplay's own race unlock bits are GUnlockSystem's.
#pragma once
#include "save/memcard_savable.h"

namespace Attrib {
class Instance;
}

extern bool UnlockAllThings; // every unlock counts as unlocked (recorded in the input log's header)

class UnlockSystem : public Uq::Memcard::IMemcardSavable {
public:
    static constexpr int kMaxUnlockables = 1000;
    struct Unlockable {
        u32 mKey = 0;
        bool mFlag = true;
    };
    // eUnlockableEntity values named by the award rules.
    enum Entity : int {
        kNone = 0, kCar = 1, kFirstPerf = 5, kLastPerf = 11, kRideHeight = 18, kFirstPaint = 21, kLastPaint = 27,
        kFirstRimPaint = 28, kLastRimPaint = 34, kVinyls = 44,
    };
    // eCategoryUnlockable.
    enum Category : int { kCategoryVinyls = 0, kCategoryPaint = 1, kCategoryRimPaint = 2, kCategoryRideHeight = 3 };

    static inline UnlockSystem* sInstance = nullptr;
    static inline UnlockSystem* mObj = nullptr; // the same, as start-up names it
    static inline bool IsSpecialEdition = false;
    static void Init();

    UnlockSystem();
    ~UnlockSystem() override;

    void ResetUnlocks() { ClearUnlockables(); }
    void ClearUnlockables() { mCount = mNewCars = mNewItems = mNewPerfPackages = 0; }
    // Key 0 and a key already listed add nothing; beyond 1,000 entries neither.
    void Unlock(u32 key);
    bool IsUnlocked(u32 key) const { return UnlockAllThings || FindUnlockable(key) != nullptr; }
    const Unlockable* FindUnlockable(u32 key) const;
    int GetCount() const { return mCount; }

    void UnlockCar(u32 key, bool count);
    void UnlockPerfPackage(int entity, int tier, int level, bool count);
    void UnlockVinyl(int vinylType, u32 key, bool count);
    void UnlockUpgrade(int entity, u32 key, int level, int tier, bool count);
    // A reward's upgrade: its "UpgradePartID" text, the unlocked key and its
    // level and tier (a reward collection's fields; missing ones read 0 and
    // the empty text).
    static void AwardUnlockUpgrade(const char* partId, u32 key, int level, int tier);
    // The same from a reward collection of the gameplay class.
    static void AwardUnlockUpgrade(const Attrib::Instance& reward);
    static constexpr u32 kUpgradePartIDKey = 0x3C2FDAAB; // "UpgradePartID", text
    static constexpr u32 kUnlockKeyKey = 0xE35E05B7;     // the unlocked car's or item's key, int
    static constexpr u32 kUpgradeLevelKey = 0xD267FACC;  // "UpgradeLevel", int
    static constexpr u32 kUpgradeTierKey = 0xF974C6FD;   // "UpgradeTier", int

    static u32 GetVinylID(int vinylType, u32 key);
    static u32 GetPerfUpgradeId(int entity, int tier, int level);
    static u32 GetCategoryUnlockableID(int category, int n);
    bool IsPaintUnlocked(int level) const { return IsUnlocked(GetCategoryUnlockableID(kCategoryPaint, level)); }
    bool IsRimPaintUnlocked(int level) const { return IsUnlocked(GetCategoryUnlockableID(kCategoryRimPaint, level)); }
    static int MapPerfPkgToUnlockable(int upgradeType) { return upgradeType >= 0 && upgradeType <= 6 ? upgradeType + 5 : 0; }
    // Without regard to case; 0 for a name not in the table.
    static int ConvertBigBangUpgradeAward(const char* name);

    void SaveData(int fileType) override;
    // The count is checked against the list's size first: entries past it are read and dropped.
    bool LoadData(int fileType) override;
    void DefaultData(int) override { ClearUnlockables(); }

    int mNewCars = 0, mNewItems = 0, mNewPerfPackages = 0;

private:
    Unlockable* mList;
    int mCount = 0;
};
