// The marker manager: awards, the inventory with its caps, the baskets and
// the saved record.
#include "save/marker_manager.h"

#include "data/dal_game_source.h"
#include "data/dal_manager.h"
#include "data/dal_marker_calls.h"
#include "foundation/base/name_hash.h"
#include "save/unlock_system.h"
#include "sim/attrib/attrib.h"

#include <strings.h>

namespace {

// Turns reward names into marker kinds and carries each award either straight to its effect or
// into one of four baskets for a later choice. AwardMarker reads the reward collection; with
// immediate set it applies the award, otherwise it fills a basket entry with the kind and two
// values. AddPlayerMarker routes unlocks, cash, cars and parts to their systems and keeps the rest
// in the inventory, which UtilizeMarker spends from. The data layer gets here through
// gDALMarkerCalls. The inventory and the win-screen marker are saved; baskets and package facts
// are not.
constexpr int kCareerCashId = 6005; // incremented by an amount

// The award names in the order the first match is taken.
struct MarkerAward {
    const char* mName;
    FEMarkerManager::ePossibleMarker mKind;
};
// Two names, cash_bonus and cash, give kCash, and kCustomizableCar has no name here, so no reward
// text leads to it. Whole names are compared, so cash does not catch cash_bonus.
constexpr MarkerAward kMarkerAwards[] = {
    {"bodykit", FEMarkerManager::kBodykit},
    {"decals", FEMarkerManager::kDecals},
    {"hood", FEMarkerManager::kHood},
    {"hud", FEMarkerManager::kHUD},
    {"paint", FEMarkerManager::kPaint},
    {"rims", FEMarkerManager::kRims},
    {"roofscoop", FEMarkerManager::kRoofScoop},
    {"spoiler", FEMarkerManager::kSpoiler},
    {"vinyls", FEMarkerManager::kVinyls},
    {"add_impound_box", FEMarkerManager::kAddImpoundBox},
    {"cash_bonus", FEMarkerManager::kCash},
    {"out_of_jail_free", FEMarkerManager::kOutOfJailFree},
    {"pink_slip", FEMarkerManager::kPinkSlip},
    {"reduce_heat", FEMarkerManager::kReduceHeat},
    {"cash", FEMarkerManager::kCash},
    {"freerepair", FEMarkerManager::kFreeRepair},
    {"freetotalrepair", FEMarkerManager::kFreeTotalRepair},
    {"freecar", FEMarkerManager::kFreeCar},
    {"performancepart", FEMarkerManager::kPerformancePart},
};

// Relies on the unlock kinds filling the enum's values 1 to 9 without a gap; a kind numbered among
// them would be unlocked rather than stored.
bool IsUnlockKind(int kind) { return kind >= FEMarkerManager::kBodykit && kind <= FEMarkerManager::kPaint; }

// A reward's attributes; missing ones read 0 and the empty text.
const char* RewardText(const Attrib::Instance& reward, u32 key) {
    const char* text = reward.Get(key).Get<const char*>(0).Get();
    return text ? text : "";
}
int RewardInt(const Attrib::Instance& reward, u32 key) { return int(reward.Get(key).Get<s32>(0)); }
float RewardFloat(const Attrib::Instance& reward, u32 key) { return float(reward.Get(key).Get<float>(0)); }

// The data layer's callers (the reward commands) reach the manager here.
const bool sMarkerCallsInstalled = [] {
    // This initialiser runs during static initialisation, when Init has not yet made a manager, so
    // the calls that need one look up sInstance each time and otherwise give 0, false or nothing.
    gDALMarkerCalls.mGetNumMarkers = [](int kind) {
        return FEMarkerManager::sInstance ? FEMarkerManager::sInstance->GetNumMarkers(FEMarkerManager::ePossibleMarker(kind)) : 0;
    };
    gDALMarkerCalls.mUtilizeMarker = [](int kind) {
        if (FEMarkerManager::sInstance) FEMarkerManager::sInstance->UtilizeMarker(FEMarkerManager::ePossibleMarker(kind));
    };
    gDALMarkerCalls.mAddPlayerMarker = [](int kind, uint32_t first, uint32_t second, int basket) {
        if (FEMarkerManager::sInstance)
            FEMarkerManager::sInstance->AddPlayerMarker(FEMarkerManager::ePossibleMarker(kind), first, second, basket);
    };
    gDALMarkerCalls.mAwardMarker = [](int basket, uint32_t rewardKey, int partId, int second) {
        if (FEMarkerManager::sInstance == nullptr) return;
        static const Attrib::Key kGameplay = Attrib::StringToKey("gameplay");
        const Attrib::Instance reward(Attrib::FindCollection(kGameplay, rewardKey), 0);
        FEMarkerManager::sInstance->AwardMarker(basket, reward, false, partId, second);
    };
    gDALMarkerCalls.mGetNumMarkersForLaterSelection = [](int basket) {
        return FEMarkerManager::sInstance ? FEMarkerManager::sInstance->GetNumMarkersForLaterSelection(basket) : 0;
    };
    gDALMarkerCalls.mGetMarkerForLaterSelection = [](int basket, int index, int& kind, uint32_t& first, uint32_t& second) {
        FEMarkerManager::ePossibleMarker k = FEMarkerManager::kNone;
        if (FEMarkerManager::sInstance == nullptr ||
            !FEMarkerManager::sInstance->GetMarkerForLaterSelection(basket, index, k, first, second))
            return false;
        kind = k;
        return true;
    };
    gDALMarkerCalls.mAddMarkerForLaterSelection = [](int basket, int kind, uint32_t first, uint32_t second) {
        if (FEMarkerManager::sInstance)
            FEMarkerManager::sInstance->AddMarkerForLaterSelection(basket, FEMarkerManager::ePossibleMarker(kind), first,
                                                                   second);
    };
    gDALMarkerCalls.mSetPackageMarkerInfo = [](int basket, uint32_t car, uint32_t tier, uint32_t slot, uint32_t part) {
        // The braces follow the order of PackageMarkerInfo: tier, slot, part. All three are u32,
        // so a swapped pair would still compile.
        if (FEMarkerManager::sInstance) FEMarkerManager::sInstance->SetPackageMarkerInfo(basket, car, {tier, slot, part});
    };
    gDALMarkerCalls.mClearPackageMarkerInfo = [](int basket) {
        if (FEMarkerManager::sInstance) FEMarkerManager::sInstance->ClearPackageMarkerInfo(basket);
    };
    gDALMarkerCalls.mGetWinSelectedMarkerKind = [] {
        return FEMarkerManager::sInstance ? FEMarkerManager::sInstance->GetWinSelectedMarker().mMarker.mKind : 0;
    };
    gDALMarkerCalls.mClearWinSelectedMarker = [] {
        if (FEMarkerManager::sInstance) FEMarkerManager::sInstance->ClearWinSelectedMarker();
    };
    gDALMarkerCalls.mMarkerFromAward = [](const char* name) { return int(FEMarkerManager::GetMarkerFromBigBangAward(name)); };
    return true;
}();

} // namespace

void FEMarkerManager::Init() {
    if (sInstance == nullptr) sInstance = new FEMarkerManager;
}

// Does not set sInstance, so a manager made outside Init can load and save without becoming the
// one the data layer reaches.
FEMarkerManager::FEMarkerManager() {
    RegisterForSave("MarkerSystem", 1);
    Default();
}

FEMarkerManager::~FEMarkerManager() {
    if (sInstance == this) sInstance = nullptr;
}

void FEMarkerManager::Default() {
    ClearPlayerMarkers();
    for (int b = 0; b < kNumBaskets; ++b) ClearMarkersForLaterSelection(b);
    ClearWinSelectedMarker();
}

FEMarkerManager::ePossibleMarker FEMarkerManager::GetMarkerFromBigBangAward(const char* name) {
    if (name == nullptr) return kNone;
    for (const MarkerAward& a : kMarkerAwards)
        if (strcasecmp(name, a.mName) == 0) return a.mKind;
    return kNone;
}

int FEMarkerManager::GetNumMarkers(ePossibleMarker kind) const {
    int n = 0;
    for (int i = 0; i < mInventoryCount; ++i) n += mInventory[i] == kind ? 1 : 0;
    return n;
}

void FEMarkerManager::Append(int kind) {
    if (mInventoryCount < kMaxMarkers) mInventory[mInventoryCount++] = kind;
}

void FEMarkerManager::AddPlayerMarker(ePossibleMarker kind, u32 first, u32 second, BasketType basket) {
    if (IsUnlockKind(kind)) {
        if (UnlockSystem::sInstance) UnlockSystem::sInstance->Unlock(first);
        return;
    }
    switch (kind) {
    case kCash:
        // The online winnings report that follows it on other platforms does nothing here.
        gTheDALManager.IncrementInt(kCareerCashId, int(first));
        return;
    case kPerformancePart: {
        PackageMarkerInfo info;
        // second is the car handle that keys the basket's package facts, and those supply the slot
        // and tier. With facts {2, 125, 0x51} under 0x20 in basket 1, first 0x51 and second 0x20
        // give the call (0x51, 0x20, 125, 2). Without facts no part is added.
        if (GetPackageMarkerInfo(basket, second, info) && gFEMarkerCarCalls.mAddMarkerPartToInventory)
            gFEMarkerCarCalls.mAddMarkerPartToInventory(first, second, info.mCarSlot, info.mPartTier);
        return;
    }
    case kCustomizableCar:
        if (gDALVehicleCalls.mCreateCustomizableCar) gDALVehicleCalls.mCreateCustomizableCar(first, int(second));
        return;
    case kPinkSlip:
        if (first != 0 && gFEMarkerCarCalls.mAwardRivalCar) gFEMarkerCarCalls.mAwardRivalCar(first);
        return;
    case kFreeRepair:
    case kFreeTotalRepair:
    case kFreeCar:
        // The 25 is counted for each kind, so 25 free repairs still leave room for free cars;
        // Append then applies the cap on all kinds together.
        if (GetNumMarkers(kind) < kMaxOfARepairKind) Append(kind);
        return;
    default: Append(kind); return;
    }
}

void FEMarkerManager::AwardMarker(BasketType basket, const Attrib::Instance& reward, bool immediate) {
    const ePossibleMarker kind = GetMarkerFromBigBangAward(RewardText(reward, kRewardMarkerTypeKey));
    if (kind == kNone) return;
    // Cash is truncated, 2500.9 adding 2500, and a pink slip gives nothing this way. Unlocks are
    // read from the reward itself by AwardUnlockUpgrade. The rest go on with zero values and
    // basket 0, which has no package facts, so a performance part adds nothing here either.
    if (immediate) {
        if (kind == kCash) gTheDALManager.IncrementInt(kCareerCashId, int(RewardFloat(reward, kCashRewardKey)));
        else if (kind == kPinkSlip) return;
        else if (IsUnlockKind(kind) && UnlockSystem::sInstance) UnlockSystem::AwardUnlockUpgrade(reward);
        else AddPlayerMarker(kind, 0, 0, 0);
        return;
    }
    // What first holds depends on the kind: 1 for a free repair, the whole amount for cash, the
    // part id for a part, the hash of the UpgradePartID text for an unlock. second is filled for
    // parts alone, with the car; the remaining kinds carry two zeros.
    u32 first = 0, second = 0;
    if (kind == kFreeRepair) first = 1;
    else if (kind == kCash) first = u32(int(RewardFloat(reward, kCashRewardKey)));
    else if (kind == kPerformancePart) {
        first = u32(RewardInt(reward, kPartIDKey));
        second = u32(RewardInt(reward, kPartSecondKey));
    } else if (IsUnlockKind(kind)) first = bStringHash(RewardText(reward, kUpgradePartIDKey));
    AddMarkerForLaterSelection(basket, kind, first, second);
}

void FEMarkerManager::AwardMarker(BasketType basket, const Attrib::Instance& reward, bool immediate, int partId,
                                  int second) {
    // A performance part's facts come with the award event, not the collection.
    if (GetMarkerFromBigBangAward(RewardText(reward, kRewardMarkerTypeKey)) == kPerformancePart && !immediate) {
        AddMarkerForLaterSelection(basket, kPerformancePart, u32(partId), u32(second));
        return;
    }
    // For any other kind, or an immediate award, the event's two values are ignored.
    AwardMarker(basket, reward, immediate);
}

void FEMarkerManager::UtilizeMarker(ePossibleMarker kind) {
    for (int i = 0; i < mInventoryCount; ++i) {
        if (mInventory[i] != kind) continue;
        // Filling the gap with the last marker avoids shifting the list, at the cost of its order:
        // {15, 10, 17, 13} without its 10 becomes {15, 13, 17}. If the match is the last one, it
        // is copied onto itself and the count alone drops.
        mInventory[i] = mInventory[--mInventoryCount];
        return;
    }
}

void FEMarkerManager::AddMarkerForLaterSelection(BasketType basket, ePossibleMarker kind, u32 first, u32 second) {
    if (!IsBasket(basket)) return;
    MarkerBasket& b = mBaskets[basket];
    if (b.mCount >= kBasketSize) return;
    b.mEntry[b.mCount++] = SelectableMarker{kind, first, second};
}

bool FEMarkerManager::GetMarkerForLaterSelection(BasketType basket, int index, ePossibleMarker& kind, u32& first,
                                                 u32& second) const {
    // The bound is the basket's size and not its count, so an index past the last offered marker
    // succeeds with kNone and zeros. Take the count from GetNumMarkersForLaterSelection first.
    if (!IsBasket(basket) || index < 0 || index >= kBasketSize) return false;
    const SelectableMarker& m = mBaskets[basket].mEntry[index];
    kind = ePossibleMarker(m.mKind);
    first = m.mFirst;
    second = m.mSecond;
    return true;
}

void FEMarkerManager::ClearMarkersForLaterSelection(BasketType basket) {
    if (!IsBasket(basket)) return;
    // Replacing the whole basket, not just its count, is what makes unused entries read as kNone.
    mBaskets[basket] = MarkerBasket{};
    if (HasPackages(basket)) ClearPackageMarkerInfo(basket);
}

bool FEMarkerManager::GetPackageMarkerInfo(BasketType basket, u32 packageKey, PackageMarkerInfo& out) const {
    if (!HasPackages(basket) || packageKey == 0xFFFFFFFFu) return false;
    const auto it = mPackages[basket].find(packageKey);
    if (it == mPackages[basket].end()) return false;
    out = it->second;
    return true;
}

void FEMarkerManager::SetPackageMarkerInfo(BasketType basket, u32 packageKey, const PackageMarkerInfo& info) {
    if (!HasPackages(basket) || packageKey == 0xFFFFFFFFu) return;
    mPackages[basket][packageKey] = info;
}

void FEMarkerManager::ClearPackageMarkerInfo(BasketType basket) {
    if (HasPackages(basket)) mPackages[basket].clear();
}

void FEMarkerManager::SaveData(int) {
    // The count leads because LoadData needs it to find where the kinds end and the five
    // win-screen ints begin. A full inventory makes 1 + 255 + 5 = 261 ints.
    WriteIntToChunk(mInventoryCount, 0);
    for (int i = 0; i < mInventoryCount; ++i) WriteIntToChunk(mInventory[i], 0);
    const WinScreenSelectedMarker& w = mWinSelected;
    WriteIntToChunk(w.mMarker.mKind, 0);
    WriteIntToChunk(long(w.mMarker.mFirst), 0);
    WriteIntToChunk(long(w.mMarker.mSecond), 0);
    WriteIntToChunk(long(w.mExtra[0]), 0);
    WriteIntToChunk(long(w.mExtra[1]), 0);
}

bool FEMarkerManager::LoadData(int) {
    Default();
    const long count = ReadInt(true);
    // Bounded by the record's chunks, whatever the count says; past the cap
    // markers are read and dropped. A chunk that is not an int stops the
    // list: the cursor stays on it, so reading on would never end.
    const bool failedBefore = sAbortLoad;
    // sAbortLoad is shared by the savables, so an earlier failure would stop this loop at once. It
    // is set aside here and merged back after the loop, which leaves the flag up if either failed.
    sAbortLoad = false;
    for (long i = 0; i < count && IsMoreChunks() && !sAbortLoad; ++i) {
        const int kind = int(ReadInt(true));
        // The flag is tested again because the read just made may have failed. A stored 0 uses up
        // one of the count but is not kept.
        if (kind != kNone && !sAbortLoad) Append(kind);
    }
    sAbortLoad = sAbortLoad || failedBefore;
    WinScreenSelectedMarker& w = mWinSelected;
    w.mMarker.mKind = int(ReadInt(true));
    w.mMarker.mFirst = u32(ReadInt(true));
    w.mMarker.mSecond = u32(ReadInt(true));
    w.mExtra[0] = u32(ReadInt(true));
    w.mExtra[1] = u32(ReadInt(false));
    return true;
}
