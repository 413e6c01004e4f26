/*
 * Checks the car database from two sides: through its records and setters, and through the bytes
 * of the block it saves. Several tests build a fresh FEPlayerCarDB, put in a catalogue car with
 * Template, let CreateNewCustomCar make owned cars from it and look at the result. Save turns the
 * whole database into a byte vector, so comparing two saves shows whether a refused operation
 * changed a table. The last part sends the database through the career save file; it works on the
 * shared active database and global call tables, so its fixture sets them up before a test and
 * clears them afterwards.
 */
#include "save/cardb/player_car_db.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace CarDB;

// Puts the most significant byte first, whatever the host's byte order: 11 22 33 44 gives
// 0x11223344. The caller keeps at + 3 inside the vector.
u32 BE32(const std::vector<u8>& b, size_t at) {
    return u32(b[at]) << 24 | u32(b[at + 1]) << 16 | u32(b[at + 2]) << 8 | b[at + 3];
}
u16 BE16(const std::vector<u8>& b, size_t at) { return u16(b[at] << 8 | b[at + 1]); }

// The 0xAA filling makes a byte that SaveBlock does not write stand out, where a zeroed buffer
// would pass for written zeros. It also gives two saves the same background, so they can be
// compared whole.
std::vector<u8> Save(const FEPlayerCarDB& db) {
    std::vector<u8> block(kBlockSize, 0xAA);
    db.SaveBlock(block.data());
    return block;
}

// A catalogue car for the owned cars to be copied from.
FECarRecord* Template(FEPlayerCarDB& db, u32 flags, u32 feKey = 0x1000) {
    // The handle stays the one the database gave the record. The vehicle key is one above the FE
    // key, so a mix-up of the two would show.
    FECarRecord* t = db.CreateNewCarRecord();
    t->mFEKey = feKey, t->mVehicleKey = feKey + 1, t->mFlags = flags;
    return t;
}

// The literal offsets follow from the table sizes: 370 car records of 24 bytes end at 8880, 40
// customisation records of 6088 at 252400, 40 career records of 64 at 254960, and 9500 pool
// entries of 4 at 292960.
TEST(PlayerCarDB, BlockPutsEachTableAtItsOffsetBigEndianAndRoundTripsByteForByte) {
    auto db = std::make_unique<FEPlayerCarDB>();
    FECarRecord* stock = Template(*db, 0xF0001, 0x11223344);
    FECarRecord* owned = db->CreateNewCustomCar(stock->mHandle);
    ASSERT_NE(owned, nullptr);
    FECareerRecord* career = db->GetCareerRecordByHandle(owned->mCareer);
    career->mBounty = 0x01020304;
    career->mHeat = 1.5f;
    FECarCustomizationRecord* custom = db->GetCustomizationRec(*owned);
    ASSERT_TRUE(db->AddPartToInventory(custom->mPartList, 0x0123, 1));
    // Blueprint 1, swatch 2, S 3 and V 4. Four different numbers, so swapped arguments would land
    // on another byte or value.
    custom->SetPaintSV(1, 2, 3, 4);
    // Zone 40 and point 10 are the last of 41 zones of 11 bytes, so the check below reaches the
    // end of the sculpt table. The amount is kept in hundredths: 0.25 becomes 25.
    custom->SetSculptZoneAmount(2, 40, 10, 0.25f);
    custom->SetActiveBlueprint(2);
    db->mSoldBounty = 0x0A0B0C0D;
    db->SetLastAwardedKingCar(0xCAFEF00D, 2);

    const std::vector<u8> block = Save(*db);
    EXPECT_EQ(BE32(block, 0), 0u);                  // the template's handle, record 0
    EXPECT_EQ(BE32(block, 4), 0x11223344u);         // its FE key
    EXPECT_EQ(BE32(block, 24), 1u);                 // the owned car, record 1
    EXPECT_EQ(BE32(block, 24 + 16), 0xF0002u);      // flags: owned, the template's categories
    EXPECT_EQ(block[24 + 20], 0);                   // customisation handle
    EXPECT_EQ(block[24 + 21], 0);                   // career handle
    EXPECT_EQ(BE32(block, 2 * 24), kNoCar);         // a free record
    EXPECT_EQ(BE16(block, 8880), 0u);               // customisation 0: part list head
    EXPECT_EQ(BE16(block, 8882), 0x7FFFu);          // the second head
    EXPECT_EQ(block[8880 + 5980], 0);               // its handle
    // A swatch takes two bytes and a blueprint has twelve of them, so 24 * 1 + 2 * 2 leads to this
    // one.
    EXPECT_EQ(block[8880 + 5988 + 24 + 4], 3);      // blueprint 1, swatch 2: S
    EXPECT_EQ(block[8880 + 4 + 2 * 1920 + 1336 + 40 * 11 + 10], 25); // blueprint 2's last sculpt byte
    EXPECT_EQ(BE32(block, 8880 + 6076), 2u);        // active blueprint
    EXPECT_EQ(block[8880 + 6083], 1);               // tier + 1
    EXPECT_EQ(block[8880 + 6088 + 5980], kNoHandle); // customisation 1 is free
    EXPECT_EQ(block[252400], 0);                    // career 0: handle
    EXPECT_EQ(block[252400 + 2], 3);                // impound: maximum busted
    EXPECT_EQ(BE32(block, 252400 + 8), 0x3FC00000u); // heat 1.5
    EXPECT_EQ(block[252400 + 12], 1);               // first-hub flag
    EXPECT_EQ(BE32(block, 252400 + 16), 0x01020304u);
    EXPECT_EQ(block[252400 + 64], kNoHandle);       // career 1 is free
    EXPECT_EQ(BE16(block, 254960), 0x0123u);        // pool entry 0: the part
    // The link shares its 16 bits with the paintable flag in the top bit: 0x8000 with the end mark
    // 0x7FFF gives 0xFFFF.
    EXPECT_EQ(BE16(block, 254962), 0xFFFFu);        // paintable, end of list
    EXPECT_EQ(BE16(block, 254964), 0xFFFFu);        // entry 1 free
    EXPECT_EQ(BE32(block, 292960), 0x0A0B0C0Du);
    EXPECT_EQ(BE32(block, 293000), 0xCAFEF00Du);
    EXPECT_EQ(BE32(block, 293004), 2u);
    EXPECT_EQ(block[293008], 0);
    // The OR is zero only if all three padding bytes were written as zero; one left at 0xAA would
    // show.
    EXPECT_EQ(block[293009] | block[293010] | block[293011], 0);

    auto back = std::make_unique<FEPlayerCarDB>();
    char fault[160] = "";
    ASSERT_TRUE(back->LoadBlock(block.data(), block.size(), fault, sizeof fault)) << fault;
    // Saving the loaded copy again covers every stored field at once, including those with no
    // check of their own above.
    EXPECT_EQ(Save(*back), block);
    EXPECT_EQ(back->GetTotalBounty(), 0x01020304 + 0x0A0B0C0D);
    EXPECT_TRUE(back->IsPartInInventory(back->mCustomizations[0].mPartList, 0x0123, 1));
}

// Each fault a loaded block could carry into a later lookup or walk.
TEST(PlayerCarDB, LoadRefusesABlockThatWouldLeadOutOfItsTablesAndKeepsTheRecords) {
    auto db = std::make_unique<FEPlayerCarDB>();
    FECarRecord* owned = db->CreateNewCustomCar(Template(*db, 0xF0001)->mHandle);
    FECarCustomizationRecord* custom = db->GetCustomizationRec(*owned);
    db->AddPartToInventory(custom->mPartList, 0x0100, 0);
    // The second part puts pool entry 1 into the list behind entry 0. The link cases below need
    // that entry to be part of a walked list.
    db->AddPartToInventory(custom->mPartList, 0x0200, 0);
    const std::vector<u8> good = Save(*db);

    struct Case {
        const char* mWhat;
        size_t mAt;
        std::vector<u8> mBytes;
    };
    const size_t c0 = kCustomizationsAt;
    // Each case overwrites one field with a value the tables cannot follow: 0x251C is 9500, one
    // past the last pool entry, blueprint 3 follows the last index 2, and customisation handle 40
    // is one past its table. In the last two a record carries a handle that is not its own index.
    const std::vector<Case> cases = {
        {"pool link", kPartPoolAt + 4 * 1 + 2, {0x25, 0x1C}},       // 9500
        {"list loops", kPartPoolAt + 4 * 1 + 2, {0x00, 0x00}},      // entry 1 back to entry 0
        {"list head", c0, {0x25, 0x1C}},
        {"second head", c0 + 2, {0x30, 0x00}},
        {"active blueprint", c0 + 6076, {0, 0, 0, 3}},
        {"vinyl layers", c0 + 4 + 1040, {0, 0, 0, 21}},
        {"decal layers", c0 + 4 + 1920 + 1328, {0, 0, 0, 21}},
        {"customisation handle", kCarRecordsAt + 24 + 20, {40}},
        {"career handle", kCarRecordsAt + 24 + 21, {254}},
        {"career record's own handle", kCareerRecordsAt + 64 * 3, {2}},
        {"customisation record's own handle", c0 + 6088 + 5980, {7}},
    };
    for (const Case& c : cases) {
        // Starting again from the good block keeps the faults apart, so a refusal can come from
        // this case alone.
        std::vector<u8> bad = good;
        std::memcpy(bad.data() + c.mAt, c.mBytes.data(), c.mBytes.size());
        char fault[160] = "";
        EXPECT_FALSE(db->LoadBlock(bad.data(), bad.size(), fault, sizeof fault)) << c.mWhat;
        EXPECT_NE(fault[0], 0) << c.mWhat;
        // The load went into the database that made the good block, so an equal save proves the
        // refusal came before any record was replaced.
        EXPECT_EQ(Save(*db), good) << c.mWhat;
    }
    // A block one byte short is refused, and the call works without a buffer for the fault text.
    EXPECT_FALSE(db->LoadBlock(good.data(), good.size() - 1));
}

TEST(PlayerCarDB, CareerLimitsRefuseTheNextCarAndDeletingOneMakesRoom) {
    struct Case {
        const char* mWhat;
        u32 mTemplateFlags;
        int mLimit;
        bool mAward; // mark the made cars awarded, as a preset ride would
    } const cases[] = {{"bought", 0xF0001, kMaxPurchasedCars, false}, {"awarded", 0xF0010, kMaxAwardedCars, true}};
    // A new database for each case, since the cars of one limit would still be there when the
    // other is counted.
    for (const Case& c : cases) {
        auto db = std::make_unique<FEPlayerCarDB>();
        const u32 templ = Template(*db, c.mTemplateFlags)->mHandle;
        u32 last = kNoCar;
        for (int i = 0; i < c.mLimit; ++i) {
            FECarRecord* car = db->CreateNewCustomCar(templ);
            ASSERT_NE(car, nullptr) << c.mWhat << i;
            // The awarded bit is added to the career bit, not put in its place, which is why
            // kFilterCareer can still delete the car further down.
            if (c.mAward) car->mFlags |= kTypeAwarded;
            last = car->mHandle;
        }
        EXPECT_EQ(db->CreateNewCustomCar(templ), nullptr) << c.mWhat;
        EXPECT_TRUE(db->DeleteCar(last, kFilterCareer, false)) << c.mWhat;
        EXPECT_NE(db->CreateNewCustomCar(templ), nullptr) << c.mWhat;
    }
}

TEST(PlayerCarDB, NoFreeCareerRecordLeavesEveryTableAsItWas) {
    auto db = std::make_unique<FEPlayerCarDB>();
    const u32 templ = Template(*db, 0xF0001)->mHandle;
    // The loop variable only counts: one creation for each career record uses up the table without
    // making any car. Car and customisation records are still to be had, so the creation below can
    // fail on the career record alone, and whatever it took before that must be given back.
    for (FECareerRecord& r : db->mCareers) ASSERT_NE(db->CreateNewCareerRecord(), nullptr), (void)r;
    const std::vector<u8> before = Save(*db);
    EXPECT_EQ(db->CreateNewCustomCar(templ), nullptr);
    EXPECT_EQ(Save(*db), before);
}

TEST(PlayerCarDB, HandlesOutsideTheTablesFindNothing) {
    auto db = std::make_unique<FEPlayerCarDB>();
    db->CreateNewCustomCar(Template(*db, 0xF0001)->mHandle);
    // 40 is the first handle past both tables and 255 the highest a u8 can hold.
    for (u8 h : {u8(40), u8(255)}) {
        EXPECT_EQ(db->GetCustomizationRecordByHandle(h), nullptr) << int(h);
        EXPECT_EQ(db->GetCareerRecordByHandle(h), nullptr) << int(h);
    }
    EXPECT_NE(db->GetCareerRecordByHandle(0), nullptr);
    EXPECT_EQ(db->GetCareerRecordByHandle(1), nullptr); // in range, free
    EXPECT_EQ(db->GetCarByIndex(370), nullptr);
}

TEST(PlayerCarDB, SellingACarWithItsHistoryKeepsTheTotalBounty) {
    auto db = std::make_unique<FEPlayerCarDB>();
    const u32 templ = Template(*db, 0xF0001)->mHandle;
    FECarRecord* kept = db->CreateNewCustomCar(templ);
    FECarRecord* sold = db->CreateNewCustomCar(templ);
    db->GetCareerRecordByHandle(kept->mCareer)->mBounty = 700;
    FECareerRecord* soldCareer = db->GetCareerRecordByHandle(sold->mCareer);
    soldCareer->mBounty = 5000;
    // Counter 2 belongs to the bit 1 << 2, so the sold total is asked for with the value 4.
    soldCareer->mInfractions1.mCounts[2] = 4;
    EXPECT_EQ(db->GetTotalBounty(), 5700);
    EXPECT_FALSE(db->DeleteCar(sold->mHandle, kTypeStock, true)); // no bit in common
    EXPECT_TRUE(db->DeleteCar(sold->mHandle, kFilterCareer, true));
    // The 5000 moved from the career record to the sold bounty: 700 + 5000 is still 5700.
    EXPECT_EQ(db->GetTotalBounty(), 5700);
    EXPECT_EQ(db->mSoldInfractions1.GetValue(4), 4);
    EXPECT_EQ(db->GetNumCareerCars(), 1);
    // Without the history the bounty goes with the car.
    EXPECT_TRUE(db->DeleteCar(kept->mHandle, kFilterCareer, false));
    // The 700 of the second car is gone, while the 5000 kept from the first sale stays.
    EXPECT_EQ(db->GetTotalBounty(), 5000);
}

TEST(PlayerCarDB, OwnedPartListsKeepEachPartAndPaintableFlagOnceAndAFullPoolChangesNoList) {
    auto db = std::make_unique<FEPlayerCarDB>();
    // The list heads are plain variables here. AddPartToInventory writes the first entry's index
    // into an empty head, so no customisation record is needed.
    u16 a = FEPartPool::kEnd, b = FEPartPool::kEnd;
    EXPECT_FALSE(db->AddPartToInventory(a, FECarPartRecord::kNone, 0));
    EXPECT_TRUE(db->AddPartToInventory(a, 0x0310, 0));
    EXPECT_TRUE(db->AddPartToInventory(a, 0x0310, 0)); // owned already: no second entry
    EXPECT_TRUE(db->AddPartToInventory(a, 0x0310, 1)); // the paintable one is another part
    EXPECT_TRUE(db->AddPartToInventory(b, 0x0310, 0));
    EXPECT_EQ(a, 0);
    EXPECT_EQ(db->mPartPool.mEntries[0].GetNext(), 1); // insertion order
    // List a holds entries 0 and 1. That b begins at 2 shows the repeated part took no entry from
    // the pool.
    EXPECT_EQ(b, 2);
    EXPECT_TRUE(db->IsPartInInventory(a, 0x0310, 1));
    EXPECT_FALSE(db->IsPartInInventory(b, 0x0310, 1));

    // A part index other than the free mark is enough to make an entry taken. These entries belong
    // to no list, which fills the pool without lengthening a or b.
    for (int i = 3; i < FEPartPool::kSize; ++i) db->mPartPool.mEntries[i].mPartIndex = 0x0001;
    const std::vector<u8> before = Save(*db);
    EXPECT_FALSE(db->AddPartToInventory(a, 0x0400, 0));
    EXPECT_FALSE(db->AddPartToInventory(b, 0x0400, 0));
    EXPECT_EQ(Save(*db), before);

    // A released record gives its list back to the pool.
    FECarCustomizationRecord& c = db->mCustomizations[0];
    c.mPartList = a;
    // Release walks the list from mPartList, so entries 0 and 1 become free while entry 2, which
    // is in list b, stays taken.
    c.Release(&db->mPartPool);
    EXPECT_TRUE(db->mPartPool.mEntries[0].IsFree() && db->mPartPool.mEntries[1].IsFree());
    EXPECT_FALSE(db->mPartPool.mEntries[2].IsFree());
}

TEST(PlayerCarDB, RecordRules) {
    auto db = std::make_unique<FEPlayerCarDB>();
    FECarCustomizationRecord& c = db->mCustomizations[0];
    // Swatch steps to paint values.
    struct Swatch {
        // The steps count down from full strength: S runs from 0 for 1.0 to 13 for 0.0, and V from
        // 0 for 1.0 over 4 for 0.5 to 8 for 0.0.
        u8 mS, mV;
        float mSaturation, mValue;
    } const swatches[] = {{13, 8, 0.0f, 0.0f}, {0, 0, 1.0f, 1.0f}, {13, 4, 0.0f, 0.5f}};
    for (const Swatch& s : swatches) {
        c.SetPaintSV(1, 11, s.mS, s.mV);
        EXPECT_EQ(c.mBlueprints[1].GetPaint(11)->mSaturation, s.mSaturation) << int(s.mS);
        EXPECT_EQ(c.mBlueprints[1].GetPaint(11)->mValue, s.mValue) << int(s.mV);
    }
    c.SetPaintSV(1, 12, 5, 5); // past the last paint slot: nothing
    // The 99s show that a slot out of range leaves the outputs as they were.
    u8 s = 99, v = 99;
    c.GetPaintSV(1, 12, s, v);
    EXPECT_EQ(s, 99);
    // Sculpt amounts.
    EXPECT_TRUE(c.SetSculptZoneAmount(0, 3, 4, 0.5f));
    EXPECT_EQ(c.mBlueprints[0].mSculpt[3][4], 50);
    EXPECT_FLOAT_EQ(c.GetSculptZoneAmount(0, 3, 4), 0.5f);
    EXPECT_FALSE(c.SetSculptZoneAmount(0, 3, 4, 1.5f));
    EXPECT_EQ(c.mBlueprints[0].mSculpt[3][4], 50);
    // Zone 41 does not exist; -1 cannot be mistaken for a stored amount, which is never negative.
    EXPECT_EQ(c.GetSculptZoneAmount(0, 41, 0), -1.0f);
    // Body kits.
    EXPECT_TRUE(c.AddBodykitToInventory(2, 31));
    EXPECT_FALSE(c.AddBodykitToInventory(2, 32));
    EXPECT_TRUE(c.IsBodykitInInventory(2, 31));
    EXPECT_FALSE(c.IsBodykitInInventory(2, 32));
    // Blueprint setters check their index.
    EXPECT_FALSE(c.SetActiveBlueprint(3));
    EXPECT_FALSE(c.SetBlueprintLocked(3, true));
    EXPECT_EQ(c.GetActiveBlueprint(), 0);
    c.SetMode(2);
    EXPECT_TRUE(c.ClearBlueprint(1));
    EXPECT_EQ(c.mBlueprints[1].GetBlueprintType(), 2); // the mode stays
    // A car without a customisation record.
    FECarRecord plain;
    plain.mHandle = 7;
    EXPECT_EQ(plain.GetActiveBlueprint(), BLUEPRINT_ACTIVE);
    EXPECT_EQ(plain.GetMode(), 0);
    // Filters want a category bit and a type bit.
    plain.mFlags = 0x20002;
    EXPECT_TRUE(plain.MatchesFilter(kFilterCareer));
    EXPECT_FALSE(plain.MatchesFilter(kFilterAwarded));
    plain.mFlags = 0x00002;
    // The career type bit alone is not enough: without a category bit the filter fails.
    EXPECT_FALSE(plain.MatchesFilter(kFilterCareer));
}

TEST(PlayerCarDB, CareerRecordRules) {
    FEImpoundData impound;
    // A new impound record starts at 3, so two additions reach the limit of 5.
    EXPECT_TRUE(impound.CanAddMaxBusted());
    impound.AddMaxBusted();
    impound.AddMaxBusted();
    EXPECT_EQ(impound.mMaxBusted, 5);
    EXPECT_FALSE(impound.CanAddMaxBusted());
    impound.AddMaxBusted();
    EXPECT_EQ(impound.mMaxBusted, 5);
    impound.mMaxBusted = 200; // as a loaded block may hold it
    impound.AddMaxBusted();
    // A value already above the limit is brought back to it, which a test for exactly 5 would
    // miss.
    EXPECT_EQ(impound.mMaxBusted, 5);

    FECareerRecord r;
    r.Default();
    r.SetVehicleHeat(0.4f);
    EXPECT_EQ(r.GetCostToReduceHeat(), 1000);
    r.ReduceVehicleHeat();
    // Heat stops at zero: taking a full step from 0.4 must not leave it negative.
    EXPECT_EQ(r.mHeat, 0.0f);
    EXPECT_EQ(r.GetCostToReduceHeat(), 0);

    FEInfractionsData d;
    d.mCounts[0] = 0xFFFF;
    d.mCounts[7] = 2;
    // 65535 + 2 is 65537, which wraps to 1 in 16 bits.
    EXPECT_EQ(d.NumInfractions(), 1); // 16-bit sum
    EXPECT_EQ(d.GetValue(128), 2);
    EXPECT_EQ(d.GetValue(3), 0); // not one bit
}

// What the data layer answers decides a car's unlock and a career car's repair cost.
struct FakeData {
    // The hook is a plain function pointer and can carry no state, so answers and questions are
    // kept in statics.
    static inline bool sHandled = false;
    static inline int sValue = 0;
    static inline int sAskedId = 0, sAskedA1 = 0;
    static bool Get(int id, int& value, int a1) {
        sAskedId = id, sAskedA1 = a1;
        if (sHandled) value = sValue;
        return sHandled;
    }
};

TEST(PlayerCarDB, UnlockAndRepairCostFollowTheDataLayer) {
    FECarRecord car;
    car.mHandle = 3;
    car.mFEKey = 0x1234;
    FECareerRecord r;
    r.Default();
    r.mRepairCost = 750;
    // Without the data layer no id is handled.
    EXPECT_FALSE(car.IsUnlocked());
    EXPECT_EQ(r.GetCareerRecordDamageCost(), 750);
    CarDB::SetDataHook(&FakeData::Get);
    // An unhandled id is ignored whatever its value. The -1 row tells the two readers apart: it
    // does not unlock the car, yet it clears the repair cost.
    const struct {
        bool handled;
        int value;
        bool unlocked;
        int cost;
    } cases[] = {{false, 1, false, 750}, {true, 0, false, 750}, {true, 1, true, 0}, {true, -1, false, 0}};
    for (const auto& c : cases) {
        FakeData::sHandled = c.handled, FakeData::sValue = c.value;
        EXPECT_EQ(car.IsUnlocked(), c.unlocked) << c.handled << " " << c.value;
        // Checked before the cost is asked for, because that call overwrites the recorded id.
        EXPECT_EQ(FakeData::sAskedId, CarDB::kDataCareerIsCarUnlocked);
        EXPECT_EQ(FakeData::sAskedA1, 0x1234);
        EXPECT_EQ(r.GetCareerRecordDamageCost(), c.cost) << c.handled << " " << c.value;
        EXPECT_EQ(FakeData::sAskedId, CarDB::kDataIsAllKingsDefeated);
    }
    // The hook is global and would otherwise answer in the tests that follow.
    CarDB::SetDataHook(nullptr);
    EXPECT_FALSE(car.IsPULCUnlocked());
}

TEST(PlayerCarDB, VersionSkipsZeroBytes) {
    const std::vector<u8> zeros(64, 0);
    EXPECT_EQ(FEPlayerCarDB::ComputeVersion(zeros.data(), zeros.size()), 0xFFFFFFFFu);
    const u8 a[] = {0, 7, 0, 0, 200, 1};
    const u8 b[] = {7, 200, 0, 1, 0, 0};
    // Each nonzero byte multiplies the running value by 33 and is then added, so 7, 200 and 1 give
    // this sum in both arrays, wherever their zeros lie.
    const u32 expect = (0xFFFFFFFFu * 33 + 7) * 33 * 33 + 200 * 33 + 1;
    EXPECT_EQ(FEPlayerCarDB::ComputeVersion(a, sizeof a), expect);
    EXPECT_EQ(FEPlayerCarDB::ComputeVersion(b, sizeof b), expect);
}

} // namespace

#include "save/binary_savables.h"
#include "save/save_file.h"

namespace {

using namespace Uq::Memcard;

// The career file's other two records, as small as they come.
class CareerFileWithCarDB : public ::testing::Test {
protected:
    void SetUp() override {
        MakeBinarySavables();
        // The gameplay record accepts everything and writes nothing.
        gGameplaySaveCalls = {[](unsigned char*, unsigned) { return true; },
                              [](unsigned char*, unsigned) { return true; }, [] {}};
        gRaceDataSaveCalls.mHasRaceDatabase = [] { return true; };
        gRaceDataSaveCalls.mGetCount = [] { return 1u; };
        gRaceDataSaveCalls.mGetSaveSize = [] { return 28u; };
        // Saving and loading must move the cursor by the same 28 bytes the size call reports, or
        // the records after this one would be read from the wrong place.
        gRaceDataSaveCalls.mSave = [](unsigned char*& cursor, unsigned) { cursor += 28; };
        gRaceDataSaveCalls.mLoad = [](const unsigned char*& cursor, unsigned, unsigned) { return cursor += 28, true; };
        gRaceDataSaveCalls.mReset = [] {};
        ActiveDatabase().Default();
    }
    void TearDown() override {
        gGameplaySaveCalls = {};
        gRaceDataSaveCalls = {};
        ActiveDatabase().Default();
    }
};

TEST_F(CareerFileWithCarDB, TheDatabaseComesBackThroughTheCareerFileAndARefusedBlockFailsTheLoad) {
    FEPlayerCarDB& db = ActiveDatabase();
    FECarRecord* stock = Template(db, 0xF0001, 0x5151);
    FECarRecord* owned = db.CreateNewCustomCar(stock->mHandle);
    db.GetCareerRecordByHandle(owned->mCareer)->mBounty = 4321;
    const std::vector<u8> saved = Save(db);
    const std::vector<u8> image = CareerSaveFile::Build();
    EXPECT_EQ(std::memcmp(GetVehicleSavable()->GetCarDatabase(), saved.data(), kBlockSize), 0);

    // Emptied first, so whatever is found after the read must have come from the image.
    db.Default();
    ASSERT_TRUE(CareerSaveFile::Read(image.data(), image.size()));
    EXPECT_EQ(Save(db), saved);
    EXPECT_EQ(db.GetTotalBounty(), 4321);

    // A signed file whose block fails the database's checks.
    db.mCustomizations[0].mActive = 3;
    // Build takes the bad index 3 into the file without complaint; the refusal has to come from
    // Read.
    const std::vector<u8> bad = CareerSaveFile::Build();
    // A valid index that differs from the 3 in the file, so a partly applied load would show in
    // the comparison.
    db.mCustomizations[0].mActive = 1;
    const std::vector<u8> before = Save(db);
    EXPECT_FALSE(CareerSaveFile::Read(bad.data(), bad.size()));
    EXPECT_EQ(Save(db), before);
}

} // namespace
