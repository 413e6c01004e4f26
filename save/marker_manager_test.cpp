// The marker manager: the inventory's caps and order, the baskets and their
// package facts, awards read from reward collections (immediate and for
// later choice), the car calls, and the saved record.
#include "save/marker_manager.h"
#include "save/profile_test_support.h"

#include "data/dal_manager.h"
#include "data/dal_marker_calls.h"
#include "data/dal_test_game.h"
#include "foundation/base/name_hash.h"
#include "save/unlock_system.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/vault_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using M = FEMarkerManager;
using Uq::Memcard::IMemcardSavable;
using Uq::Memcard::MemcardChunk;

// A reward collection of the gameplay class: its award name and values.
struct RewardSpec {
    const char* mName;
    const char* mMarkerType;
    // Null leaves the attribute out of the collection, so the manager reads it as empty text.
    const char* mUpgradePart = nullptr;
    float mCash = 0.0f;
    int mPartId = 0;
};

// Each test gets a fresh manager and unlock system, installed as the shared instances so that
// gDALMarkerCalls and the unlock awards reach them. The reward database is built only by tests
// that call LoadRewards.
class Markers : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gTheDALManager.IsReady()) gTheDALManager.Init();
        UnlockSystem::sInstance = &mUnlocks;
        M::sInstance = &mMarkers;
    }
    void TearDown() override {
        // The shared pointers lead to members of this fixture and must not outlast it.
        M::sInstance = nullptr;
        UnlockSystem::sInstance = nullptr;
        // The car calls are global as well; clearing them keeps one test's lambdas out of the
        // next.
        gFEMarkerCarCalls = {};
        mPack.reset();
        AttribTest::DestroyDatabase();
    }
    void LoadRewards(const std::vector<RewardSpec>& rewards) {
        AttribTest::DestroyDatabase();
        kltools::VaultWriter w("db");
        w.AddDatabase(1, {{"char*", 4}, {"float", 4}, {"int", 4}});
        const u32 text = stringhash32("char*"), real = stringhash32("float"), integer = stringhash32("int");
        kltools::AttribClassSpec gameplay;
        gameplay.mKey = Attrib::StringToKey("gameplay");
        for (u32 key : {M::kRewardMarkerTypeKey, M::kUpgradePartIDKey})
            gameplay.mDefinitions.push_back(kltools::DefinitionOf(key, text, 0, 4, 0));
        gameplay.mDefinitions.push_back(kltools::DefinitionOf(M::kCashRewardKey, real, 0, 4, 0));
        // kPartSecondKey is given no definition, so a part reward read from its collection alone
        // carries 0 as its car.
        gameplay.mDefinitions.push_back(kltools::DefinitionOf(M::kPartIDKey, integer, 0, 4, 0));
        w.AddClass(gameplay);
        for (const RewardSpec& r : rewards) {
            kltools::AttribCollectionSpec c;
            c.mKey = stringhash32(r.mName);
            c.mClass = gameplay.mKey;
            c.mEntries.push_back(kltools::AttribEntrySpec::Text(M::kRewardMarkerTypeKey, text, r.mMarkerType));
            if (r.mUpgradePart)
                c.mEntries.push_back(kltools::AttribEntrySpec::Text(M::kUpgradePartIDKey, text, r.mUpgradePart));
            c.mEntries.push_back(kltools::AttribEntrySpec::Float(M::kCashRewardKey, real, r.mCash));
            c.mEntries.push_back(kltools::AttribEntrySpec::Inline(M::kPartIDKey, integer, u32(r.mPartId)));
            w.AddCollection(c);
        }
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({w.Build()}), "db");
        // A failed ASSERT leaves only LoadRewards, not the test that called it, so the
        // expectations after the call still run and may fail too.
        ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
    }
    static Attrib::Instance Reward(const char* name) {
        return Attrib::Instance(Attrib::FindCollection(Attrib::StringToKey("gameplay"), stringhash32(name)), 0);
    }
    // Entry index of a basket as {kind, first, second}; {-1} when there is none.
    std::vector<u32> Entry(int basket, int index) const {
        M::ePossibleMarker kind = M::kNone;
        u32 first = 0, second = 0;
        // A single value stands for no entry, and since a real entry has three, the two cannot
        // compare equal.
        if (!mMarkers.GetMarkerForLaterSelection(basket, index, kind, first, second)) return {0xFFFFFFFFu};
        return {u32(kind), first, second};
    }
    std::vector<int> Inventory() const {
        std::vector<int> kinds;
        for (int i = 0; i < mMarkers.GetNumPlayerMarkers(); ++i) kinds.push_back(mMarkers.GetPlayerMarker(i));
        return kinds;
    }
    UnlockSystem mUnlocks;
    M mMarkers;
    std::unique_ptr<AttribTest::LoadedPack> mPack;
};

TEST_F(Markers, RepairKindsStopAtTwentyFiveAndTheInventoryAtItsCap) {
    for (int i = 0; i < 26; ++i) mMarkers.AddPlayerMarker(M::kFreeRepair, 0, 0, 0);
    EXPECT_EQ(mMarkers.GetNumMarkers(M::kFreeRepair), 25) << "a 26th free repair is not stored";
    for (int i = 0; i < 30; ++i) mMarkers.AddPlayerMarker(M::kFreeTotalRepair, 0, 0, 0);
    for (int i = 0; i < 30; ++i) mMarkers.AddPlayerMarker(M::kFreeCar, 0, 0, 0);
    EXPECT_EQ(mMarkers.GetNumMarkers(M::kFreeTotalRepair), 25);
    EXPECT_EQ(mMarkers.GetNumMarkers(M::kFreeCar), 25);
    for (int i = 0; i < 40; ++i) mMarkers.AddPlayerMarker(M::kOutOfJailFree, 0, 0, 0);
    EXPECT_EQ(mMarkers.GetNumMarkers(M::kOutOfJailFree), 40) << "other kinds have no limit of their own";
    for (int i = 0; i < 400; ++i) mMarkers.AddPlayerMarker(M::kReduceHeat, 0, 0, 0);
    EXPECT_EQ(mMarkers.GetNumPlayerMarkers(), M::kMaxMarkers) << "all kinds together stop at the cap";
    // 25 + 25 + 25 + 40 = 115 places are taken before this kind, so 140 of the 400 are kept.
    EXPECT_EQ(mMarkers.GetNumMarkers(M::kReduceHeat), M::kMaxMarkers - 115);
}

TEST_F(Markers, UsingAMiddleMarkerMovesTheLastIntoItsPlace) {
    for (M::ePossibleMarker k : {M::kFreeRepair, M::kOutOfJailFree, M::kFreeCar, M::kAddImpoundBox})
        mMarkers.AddPlayerMarker(k, 0, 0, 0);
    mMarkers.UtilizeMarker(M::kOutOfJailFree);
    // The second slot is filled from the end: the impound box moves from index 3 to 1 and the free
    // car stays at 2.
    EXPECT_EQ(Inventory(), (std::vector<int>{M::kFreeRepair, M::kAddImpoundBox, M::kFreeCar}));
    mMarkers.UtilizeMarker(M::kReduceHeat);
    EXPECT_EQ(Inventory().size(), 3u) << "none of that kind: nothing";
    EXPECT_FALSE(mMarkers.HasMarker(M::kOutOfJailFree));
    // Unlock kinds unlock their first value and are not kept.
    mMarkers.AddPlayerMarker(M::kPaint, 0x1234, 0, 0);
    EXPECT_TRUE(mUnlocks.IsUnlocked(0x1234));
    EXPECT_EQ(Inventory().size(), 3u);
}

TEST_F(Markers, BasketsHoldFiveAndOnlyBasketsOneAndTwoKeepPackages) {
    for (int i = 0; i < 6; ++i) mMarkers.AddMarkerForLaterSelection(1, M::kCash, u32(100 * (i + 1)), 0);
    EXPECT_EQ(mMarkers.GetNumMarkersForLaterSelection(1), 5) << "a sixth entry is dropped";
    EXPECT_EQ(Entry(1, 4), (std::vector<u32>{M::kCash, 500, 0}));
    // Index 5 is outside the basket and fails, which Entry reports as its single value. An unused
    // index below 5 would succeed with zeros.
    EXPECT_EQ(Entry(1, 5), std::vector<u32>{0xFFFFFFFFu});
    mMarkers.AddMarkerForLaterSelection(4, M::kCash, 1, 0);
    EXPECT_EQ(mMarkers.GetNumMarkersForLaterSelection(4), 0);

    const M::PackageMarkerInfo info{3, 124, 0xABCD};
    M::PackageMarkerInfo out;
    for (int basket = 0; basket < 4; ++basket) {
        mMarkers.SetPackageMarkerInfo(basket, 0x20, info);
        // out is written only on success, so after the refusal for basket 3 it still holds what
        // basket 2 gave, which the check after the loop relies on.
        const bool kept = mMarkers.GetPackageMarkerInfo(basket, 0x20, out);
        EXPECT_EQ(kept, basket == 1 || basket == 2) << "basket " << basket;
    }
    EXPECT_EQ(out.mCarSlot, 124u);
    mMarkers.SetPackageMarkerInfo(2, 0xFFFFFFFFu, info);
    EXPECT_FALSE(mMarkers.GetPackageMarkerInfo(2, 0xFFFFFFFFu, out));
    mMarkers.ClearMarkersForLaterSelection(1);
    EXPECT_EQ(mMarkers.GetNumMarkersForLaterSelection(1), 0);
    EXPECT_FALSE(mMarkers.GetPackageMarkerInfo(1, 0x20, out)) << "clearing a basket clears its packages";
    EXPECT_TRUE(mMarkers.GetPackageMarkerInfo(2, 0x20, out));
}

TEST_F(Markers, AwardsReadTheirRewardCollections) {
    // Supplies the game record that the cash award is added to and read back from.
    ScopedGame game;
    // The marker types mix upper and lower case to show that the match ignores it on the whole
    // award path. The last one is not in the award table and must give nothing.
    LoadRewards({{"r_cash", "CASH", nullptr, 2500.9f},
                 {"r_repair", "freerepair"},
                 {"r_gloss", "paint", "paint_gloss"},
                 {"r_wings", "spoiler", "wings"},
                 {"r_part", "PerformancePart", nullptr, 0.0f, 0x5150},
                 {"r_pink", "pink_slip"},
                 {"r_none", "no_such_award"}});
    // Immediate awards take effect at once.
    mMarkers.AwardMarker(0, Reward("r_cash"), true);
    EXPECT_EQ(game.mGame.mRecord.mCash, 2500) << "the cash reward, truncated";
    mMarkers.AwardMarker(0, Reward("r_repair"), true);
    EXPECT_EQ(mMarkers.GetNumMarkers(M::kFreeRepair), 1);
    mMarkers.AwardMarker(0, Reward("r_gloss"), true);
    // The unlock system turns the reward's paint_gloss into the part PAINT_1, while the basket
    // further down carries the plain hash of paint_gloss.
    EXPECT_TRUE(mUnlocks.IsUnlocked(bStringHash("PAINT_1")));
    const int unlocked = mUnlocks.GetCount();
    mMarkers.AwardMarker(0, Reward("r_wings"), true);
    EXPECT_EQ(mUnlocks.GetCount(), unlocked) << "an unknown UpgradePartID unlocks nothing";
    // Installed so that a call would fail the test; an empty entry would hide it.
    gFEMarkerCarCalls.mAwardRivalCar = [](u32) { FAIL() << "an immediate pink slip gives no car"; };
    mMarkers.AwardMarker(0, Reward("r_pink"), true);
    mMarkers.AwardMarker(0, Reward("r_none"), true);
    // A collection that does not exist reads as empty text, which names no marker, so it ends the
    // same way as the unknown name.
    mMarkers.AwardMarker(0, Reward("no_such_collection"), true);
    EXPECT_EQ(mMarkers.GetNumPlayerMarkers(), 1);

    // Awards for later choice carry their values into the basket.
    for (const char* r : {"r_cash", "r_repair", "r_gloss", "r_part", "r_none"}) mMarkers.AwardMarker(2, Reward(r), false);
    ASSERT_EQ(mMarkers.GetNumMarkersForLaterSelection(2), 4);
    const std::pair<M::ePossibleMarker, u32> want[4] = {
        {M::kCash, 2500}, {M::kFreeRepair, 1}, {M::kPaint, bStringHash("paint_gloss")}, {M::kPerformancePart, 0x5150}};
    for (int i = 0; i < 4; ++i) {
        const std::vector<u32> e = Entry(2, i);
        ASSERT_EQ(e.size(), 3u) << i;
        EXPECT_EQ(e[0], u32(want[i].first)) << i;
        EXPECT_EQ(e[1], want[i].second) << i;
    }
    // An award event's part reward: the event's part id and car.
    mMarkers.ClearMarkersForLaterSelection(2);
    ASSERT_NE(gDALMarkerCalls.mAwardMarker, nullptr);
    // The collection says 0x5150, yet the entry holds 0x777: for a part, the event's id and car
    // win over the reward's own.
    gDALMarkerCalls.mAwardMarker(2, stringhash32("r_part"), 0x777, 0x31);
    EXPECT_EQ(Entry(2, 0), (std::vector<u32>{M::kPerformancePart, 0x777, 0x31}));
}

TEST_F(Markers, CarMarkersGoToTheCarDatabase) {
    // Static because the calls are plain function pointers, whose lambdas cannot capture; cleared
    // since it would keep its rows if the test ran again.
    static std::vector<std::vector<u32>> sCalls;
    sCalls.clear();
    // Each row starts with the number of the marker kind, 11 for a pink slip and 18 for a part,
    // followed by the arguments in call order.
    gFEMarkerCarCalls.mAwardRivalCar = [](u32 key) { sCalls.push_back({11, key}); };
    gFEMarkerCarCalls.mAddMarkerPartToInventory = [](u32 part, u32 car, u32 slot, u32 tier) {
        sCalls.push_back({18, part, car, slot, tier});
    };
    mMarkers.AddPlayerMarker(M::kPinkSlip, 0, 0, 0);
    mMarkers.AddPlayerMarker(M::kPinkSlip, 0xBEEF, 0, 0);
    // A part reward needs its car's package facts in its basket.
    mMarkers.AddPlayerMarker(M::kPerformancePart, 0x51, 0x20, 1);
    mMarkers.SetPackageMarkerInfo(1, 0x20, {2, 125, 0x51});
    mMarkers.AddPlayerMarker(M::kPerformancePart, 0x51, 0x20, 1);
    // Four awards give two rows: the pink slip with key 0 and the part without facts are missing.
    // The facts hold tier before slot, the call takes slot before tier.
    EXPECT_EQ(sCalls, (std::vector<std::vector<u32>>{{11, 0xBEEF}, {18, 0x51, 0x20, 125, 2}}));
    EXPECT_EQ(mMarkers.GetNumPlayerMarkers(), 0);
}


// A record of the saved form written by hand: the count, the kinds, the
// win-screen marker's five ints.
struct HandWritten : IMemcardSavable {
    // Written as they stand, so a test can store counts and lists that the manager itself would
    // never write.
    std::vector<long> mInts;
    int mStringAfter = -1; // a text chunk after that many ints, or none
    void SaveData(int) override {
        for (size_t i = 0; i < mInts.size(); ++i) {
            if (int(i) == mStringAfter) WriteStringToChunk("text", 5, 0);
            WriteIntToChunk(mInts[i], 0);
        }
    }
    bool LoadData(int) override { return true; }
    void DefaultData(int) override {}
};

TEST_F(Markers, TheInventoryAndWinScreenMarkerSaveAndLoad) {
    for (int i = 0; i < 3; ++i) mMarkers.AddPlayerMarker(M::kFreeRepair, 0, 0, 0);
    mMarkers.AddPlayerMarker(M::kAddImpoundBox, 0, 0, 0);
    mMarkers.AddMarkerForLaterSelection(0, M::kCash, 10, 0);
    M::WinScreenSelectedMarker w;
    w.mMarker = {M::kCash, 900, 2};
    w.mExtra[1] = 5;
    mMarkers.SetWinSelectedMarker(w);
    ProfileTest::Aligned b(16 * 1024);
    // The flag is shared by the savables; clearing it first makes the check below speak for this
    // save alone.
    IMemcardSavable::sSaveFailed = false;
    mMarkers.SaveToBuffer(b.Chunk(), b.End(), 1);
    ASSERT_FALSE(IMemcardSavable::sSaveFailed);

    M loaded;
    // A marker the record does not hold, so it can disappear only if the load clears the inventory
    // first.
    loaded.AddPlayerMarker(M::kFreeCar, 0, 0, 0);
    IMemcardSavable::sAbortLoad = false;
    loaded.LoadFromBuffer(b.Chunk(), b.End(), 1);
    EXPECT_FALSE(IMemcardSavable::sAbortLoad);
    EXPECT_EQ(loaded.GetNumPlayerMarkers(), 4);
    EXPECT_EQ(loaded.GetNumMarkers(M::kFreeRepair), 3);
    EXPECT_EQ(loaded.GetNumMarkers(M::kFreeCar), 0) << "a load starts from the defaults";
    EXPECT_EQ(loaded.GetNumMarkersForLaterSelection(0), 0) << "baskets are not saved";
    EXPECT_EQ(loaded.GetWinSelectedMarker().mMarker.mFirst, 900u);
    EXPECT_EQ(loaded.GetWinSelectedMarker().mExtra[1], 5u);

    // A stored list past the cap (and with a 0 among it) keeps at most the
    // cap and still reads the win-screen marker after it.
    HandWritten hand;
    hand.SetNameHash("MarkerSystem");
    hand.mInts.push_back(300);
    // The 0 is dropped and 299 of kind 14 remain, of which 255 are kept. The other 44 still have
    // to be read: had the loop stopped when full, the next 14 would have been taken for the
    // win-screen kind instead of 12.
    for (int i = 0; i < 300; ++i) hand.mInts.push_back(i == 0 ? 0 : M::kReduceHeat);
    for (long v : {12L, 77L, 0L, 0L, 0L}) hand.mInts.push_back(v);
    ProfileTest::Aligned h(16 * 1024);
    hand.SaveToBuffer(h.Chunk(), h.End(), 1);
    ASSERT_FALSE(IMemcardSavable::sSaveFailed);
    M capped;
    capped.LoadFromBuffer(h.Chunk(), h.End(), 1);
    EXPECT_FALSE(IMemcardSavable::sAbortLoad);
    EXPECT_EQ(capped.GetNumPlayerMarkers(), M::kMaxMarkers);
    EXPECT_EQ(capped.GetWinSelectedMarker().mMarker.mKind, M::kCash);
    EXPECT_EQ(capped.GetWinSelectedMarker().mMarker.mFirst, 77u);

    // A damaged list: a count of two thousand million and a text chunk among
    // the kinds. The load ends at the text, failed, keeping what it read.
    HandWritten damaged;
    damaged.SetNameHash("MarkerSystem");
    // With the text after three ints the record runs count, 14, 14, text, 1, 2, 3. The count asks
    // for 2,147,483,647 kinds, so it is the failed read at the text, not the count, that ends the
    // loop.
    damaged.mInts = {0x7FFFFFFF, M::kReduceHeat, M::kReduceHeat, 1, 2, 3};
    damaged.mStringAfter = 3;
    ProfileTest::Aligned d(16 * 1024);
    damaged.SaveToBuffer(d.Chunk(), d.End(), 1);
    ASSERT_FALSE(IMemcardSavable::sSaveFailed);
    M hurt;
    IMemcardSavable::sAbortLoad = false;
    hurt.LoadFromBuffer(d.Chunk(), d.End(), 1);
    EXPECT_TRUE(IMemcardSavable::sAbortLoad);
    EXPECT_EQ(hurt.GetNumPlayerMarkers(), 2);
    // Lowered again so that the failure does not carry over to later tests.
    IMemcardSavable::sAbortLoad = false;
}

TEST(MarkerAwards, NamesMapToKindsWithoutRegardToCase) {
    // Kinds are given as plain numbers, so a change to the enum's values shows up here; saved
    // records hold those numbers. wings is an upgrade part and not an award, and the empty and
    // null names give 0 as well.
    const std::pair<const char*, int> cases[] = {
        {"BodyKit", 1}, {"decals", 8}, {"HUD", 6}, {"vinyls", 7}, {"add_impound_box", 13}, {"cash_bonus", 12},
        {"CASH", 12}, {"out_of_jail_free", 10}, {"pink_slip", 11}, {"reduce_heat", 14}, {"freerepair", 15},
        {"FreeTotalRepair", 16}, {"freecar", 17}, {"performancepart", 18}, {"wings", 0}, {"", 0}, {nullptr, 0}};
    for (const auto& [name, kind] : cases)
        EXPECT_EQ(FEMarkerManager::GetMarkerFromBigBangAward(name), kind) << (name ? name : "null");
}

} // namespace
