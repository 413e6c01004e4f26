// The career's reward markers: the inventory of markers the player owns and
// spends later (free repairs, impound tokens, a free car ...), four baskets of
// markers offered for choice after a win, the marker chosen on the win screen
// and the performance-package facts of baskets 1 and 2. Awarded markers take
// effect at once (unlocks, cash, cars, parts) or are kept. Saved in the
// career file as "MarkerSystem" (the inventory and the win-screen marker).
#pragma once
#include "save/memcard_savable.h"

#include <map>

namespace Attrib {
class Instance;
}

// The car database's part of an award, a layer above this one; it installs
// them at start-up. Empty entries give nothing.
struct FEMarkerCarCalls {
    // FEPlayerCarDB::AwardRivalCar on the active profile's database.
    void (*mAwardRivalCar)(u32 presetKey) = nullptr;
    // The vehicle command AddMarkerPartToInventory, run at once.
    void (*mAddMarkerPartToInventory)(u32 partIdHash, u32 carHandle, u32 carSlot, u32 partTier) = nullptr;
};
inline constinit FEMarkerCarCalls gFEMarkerCarCalls;

class FEMarkerManager : public Uq::Memcard::IMemcardSavable {
public:
    enum ePossibleMarker : int {
        kNone = 0, kBodykit = 1, kHood = 2, kSpoiler = 3, kRims = 4, kRoofScoop = 5, kHUD = 6, kVinyls = 7,
        kDecals = 8, kPaint = 9, kOutOfJailFree = 10, kPinkSlip = 11, kCash = 12, kAddImpoundBox = 13,
        kReduceHeat = 14, kFreeRepair = 15, kFreeTotalRepair = 16, kFreeCar = 17, kPerformancePart = 18,
        kCustomizableCar = 19,
    };
    using BasketType = int; // 0 to 3
    static constexpr int kNumBaskets = 4;
    static constexpr int kBasketSize = 5;
    // Free repairs, free totalled repairs and free cars each stop at this many.
    static constexpr int kMaxOfARepairKind = 25;
    // All kinds together: the inventory is a fixed table, so a career block
    // (one int chunk a marker) can never outgrow the file.
    static constexpr int kMaxMarkers = 255;

    struct SelectableMarker {
        int mKind = kNone;
        u32 mFirst = 0, mSecond = 0;
    };
    struct MarkerBasket {
        int mCount = 0; // 0 to 5
        SelectableMarker mEntry[kBasketSize];
    };
    struct WinScreenSelectedMarker {
        SelectableMarker mMarker;
        u32 mExtra[2] = {};
    };
    struct PackageMarkerInfo {
        u32 mPartTier = 0, mCarSlot = 0, mPartIdHash = 0;
    };

    // Reward attributes (keys of the gameplay class) the awards read.
    static constexpr u32 kRewardMarkerTypeKey = 0x06A077D5; // "RewardMarkerType", text
    static constexpr u32 kPartIDKey = 0xBA470BF3;           // "PartID", int
    static constexpr u32 kPartSecondKey = 0x40890958;       // the part reward's car, int
    static constexpr u32 kUpgradePartIDKey = 0x3C2FDAAB;    // "UpgradePartID", text
    static constexpr u32 kCashRewardKey = 0xAB0179F4;       // "CashReward", float

    static inline FEMarkerManager* sInstance = nullptr;
    static void Init();

    FEMarkerManager();
    ~FEMarkerManager() override;

    void Default();
    void AddPlayerMarker(ePossibleMarker kind, u32 first, u32 second, BasketType basket);
    // reward: a collection of the gameplay class (its "RewardMarkerType" names the kind).
    void AwardMarker(BasketType basket, const Attrib::Instance& reward, bool immediate);
    // As an award event gives it: a performance part's part id and car come
    // with the event (they become the reward's "PartID" and second value).
    void AwardMarker(BasketType basket, const Attrib::Instance& reward, bool immediate, int partId, int second);
    // One marker of that kind leaves the inventory, the last taking its place.
    void UtilizeMarker(ePossibleMarker kind);
    bool HasMarker(ePossibleMarker kind) const { return GetNumMarkers(kind) > 0; }
    int GetNumMarkers(ePossibleMarker kind) const;
    int GetNumPlayerMarkers() const { return mInventoryCount; }
    ePossibleMarker GetPlayerMarker(int index) const {
        return index >= 0 && index < mInventoryCount ? ePossibleMarker(mInventory[index]) : kNone;
    }
    void ClearPlayerMarkers() { mInventoryCount = 0; }

    // A sixth marker offered to a basket is dropped; a basket outside 0-3 takes nothing.
    void AddMarkerForLaterSelection(BasketType basket, ePossibleMarker kind, u32 first, u32 second);
    int GetNumMarkersForLaterSelection(BasketType basket) const { return IsBasket(basket) ? mBaskets[basket].mCount : 0; }
    // Entry index 0 to 4 of the basket; false (outputs unchanged) outside them.
    bool GetMarkerForLaterSelection(BasketType basket, int index, ePossibleMarker& kind, u32& first, u32& second) const;
    void ClearMarkersForLaterSelection(BasketType basket);

    WinScreenSelectedMarker GetWinSelectedMarker() const { return mWinSelected; }
    void SetWinSelectedMarker(const WinScreenSelectedMarker& marker) { mWinSelected = marker; }
    void ClearWinSelectedMarker() { mWinSelected = WinScreenSelectedMarker{}; }

    // Only baskets 1 and 2 keep package facts, never for the key 0xFFFFFFFF.
    bool GetPackageMarkerInfo(BasketType basket, u32 packageKey, PackageMarkerInfo& out) const;
    void SetPackageMarkerInfo(BasketType basket, u32 packageKey, const PackageMarkerInfo& info);
    void ClearPackageMarkerInfo(BasketType basket);

    // Without regard to case; 0 for a name not in the table.
    static ePossibleMarker GetMarkerFromBigBangAward(const char* name);

    void SaveData(int fileType) override;
    // Starts from Default(); a stored count is read to its end but at most
    // kMaxMarkers are kept, so the win-screen marker after them still reads.
    bool LoadData(int fileType) override;
    void DefaultData(int) override { Default(); }

private:
    static bool IsBasket(BasketType b) { return b >= 0 && b < kNumBaskets; }
    static bool HasPackages(BasketType b) { return b == 1 || b == 2; }
    void Append(int kind);

    std::map<u32, PackageMarkerInfo> mPackages[kNumBaskets]; // keyed by car handle; baskets 1 and 2 only
    MarkerBasket mBaskets[kNumBaskets];
    int mInventory[kMaxMarkers] = {};
    int mInventoryCount = 0;
    WinScreenSelectedMarker mWinSelected;
};
