// The race records over a small catalogue: claiming and finding records, the
// best-value rules, completion bits, the event score bar, the saved block and
// its corrupt forms, and the unlock bits per race context.
#include "gameplay/gameplay_test_support.h"
#include "gameplay/opponents/race_records.h"
#include "gameplay/opponents/unlock_system.h"
#include "gameplay/race/race_database.h"

#include "foundation/base/data_fault.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace GameplayTest;
using K_ = kltools::GameplayAttributeDef::Kind;

// Builds a small gameplay pack in memory, loads it through the manager and the race database, and
// checks the race records made from it. The fixture brings up the manager, the database and the
// record table in that order, because the default unlocks read the races from the database. Tests
// name a race by its event id, hash it with H and look its record up through mRecords, which
// points at the shared GRaceStatistics object. SetUp and TearDown run round each test, so claimed
// records and flags do not pass from one test to the next.
struct RaceDef {
    const char* mId;
    int mVariant;
    std::vector<const char*> mFlags;
};

// Each race's event id names it; the flags are the data's unlock marks.
const RaceDef kRecordRaces[] = {
    {"GRIP", 3, {"AvailableQR"}},
    {"DRAG", 6, {}},
    {"SPEED", 2, {}},
    {"SECTOR", 4, {}},
    {"ONLINE", 3, {"AvailableOnline", "NeverInQuickRace"}},
    {"BOSS", 3, {"BossRace", "InitiallyUnlocked", "NeverInQuickRace"}},
    {"NEVER", 3, {"NeverInQuickRace"}},
    {"ONLINEONLY", 3, {"AvailableQR", "0xB91EC73E"}},
    {"SPECIAL", 3, {"AvailableQR", "0x637584FE"}},
    {"DDAY", 3, {"AvailableQR", "DDayRace"}},
    {"CHALLENGE", 3, {"InitiallyUnlocked"}},
};

// The hash of an event id is the key both of a race's record and of the database's
// GetRaceFromHash.
u32 H(const char* id) { return Attrib::StringHash32(id); }

class RaceRecords : public AttribTest::Fixture {
protected:
    // GRaceStatistics::Init has to come last: ResetDefaultUnlocks returns at once while
    // GRaceDatabase::mObj is null, and the table would then start without its default unlocks.
    void SetUp() override {
        AttribTest::Fixture::SetUp();
        kltools::GameplayVaultSpec core;
        core.mName = "gpcore";
        core.mWithDatabase = core.mWithClass = true;
        core.mExtraDefinitions = kltools::GameplayRaceDefinitions();
        for (const char* b : {"AvailableOnline", "NeverInQuickRace", "InitiallyUnlocked", "DDayRace", "0xB91EC73E",
                              "0x637584FE"})
            core.mExtraDefinitions.push_back({b, K_::Bool});
        core.mCollections = kltools::GameplayTemplateSpecs();
        GameplayCollectionSpec race;
        race.mName = "race";
        race.mIsTemplate = true;
        race.mParent = Gameplay::kActivityTemplateKey;
        // The template goes in ahead of the instances, which name it as their parent.
        core.mCollections.push_back(race);
        for (const RaceDef& d : kRecordRaces) {
            GameplayCollectionSpec r = Instance((std::string("race_") + d.mId).c_str(), K("race"), TemplateBinding::Activity);
            // The event id text is what ties a row to its hash: H("GRIP") finds the race built
            // from the GRIP row.
            r.mTexts = {{"EventID", d.mId}};
            r.mInts = {{"Variant", d.mVariant}, {"NumLaps", 2}};
            // Marks are written only as true. The tests rely on a mark that is absent being read
            // as false.
            for (const char* f : d.mFlags) r.mBools.push_back({f, true});
            core.mCollections.push_back(r);
        }
        mImage.Assign(kltools::BuildGameplayPack({kltools::BuildGameplayVault(core)}));
        mManager = std::make_unique<GManager>();
        // The base class and the derived class each have their own global pointer, so both are set
        // here and both are cleared in TearDown.
        GManagerBase::mObj = GManager::mObj = mManager.get();
        mManager->InitializeInternalData();
        // A fatal failure here ends SetUp with mDatabase and mRecords still null. GoogleTest then
        // skips the test body but still runs TearDown, which has to cope with the half-built
        // fixture.
        ASSERT_TRUE(mManager->InitializeVaultsFromImage(mImage.Data(), mImage.Size(), "GLOBAL\\GAMEPLAY.BIN"));
        mManager->SetPackImage(mImage.Data());
        mDatabase = std::make_unique<GRaceDatabase>();
        GRaceDatabase::mObj = mDatabase.get();
        GRaceStatistics::Init();
        mRecords = GRaceStatistics::mObj;
    }
    // Takes things down in the reverse order of SetUp: records, database, then manager.
    void TearDown() override {
        GRaceStatistics::Shutdown();
        mDatabase.reset();
        GRaceDatabase::mObj = nullptr;
        if (mManager) {
            // The gameplay objects of each vault are destroyed while the vaults still exist;
            // DestroyVaults follows.
            for (unsigned i = 0; i < mManager->GetNumVaults(); ++i) mManager->GetVault(i)->DestroyGameplayObjects();
            mManager->DestroyVaults();
            mManager.reset();
        }
        GManagerBase::mObj = nullptr;
        GManager::mObj = nullptr;
        AttribTest::Fixture::TearDown();
    }
    // Looks up with FindScoreInfo, which claims nothing, so asking does not change the table.
    // 0xDEAD stands for "no record" and differs from every flag value the tests expect.
    u32 Flags(const char* id) const {
        const GRaceSaveInfo* r = mRecords->FindScoreInfo(H(id));
        return r ? r->mFlags : 0xDEADu;
    }
    // A record is free when its race hash is 0. Tests compare this count before and after a call
    // to prove that no record was claimed.
    unsigned FreeRecords() const {
        unsigned n = 0;
        for (unsigned i = 0; i < mRecords->GetCount(); ++i) n += mRecords->GetRecord(i).mRaceHash == 0;
        return n;
    }

    AttribTest::LowBytes mImage;
    std::unique_ptr<GManager> mManager;
    std::unique_ptr<GRaceDatabase> mDatabase;
    GRaceStatistics* mRecords = nullptr;
};

TEST_F(RaceRecords, DefaultUnlocksFollowTheDataMarks) {
    // The table has one place for each catalogue race plus the spare ones, here 11 +
    // kSpareRecords.
    ASSERT_EQ(mRecords->GetCount(), std::size(kRecordRaces) + GRaceStatistics::kSpareRecords);
    EXPECT_EQ(Flags("GRIP"), 0x04u | 0x08u);
    // Without any mark a race still gets the career bit, because it is not marked
    // NeverInQuickRace.
    EXPECT_EQ(Flags("DRAG"), 0x08u);
    EXPECT_EQ(Flags("ONLINE"), 0x10u);       // online alone, never in quick race
    EXPECT_EQ(Flags("BOSS"), 0xDEADu);       // a boss's challenge mark does not count: skipped
    // No initial unlock and never in quick race: the race is passed over before a record is
    // claimed for it.
    EXPECT_EQ(Flags("NEVER"), 0xDEADu);
    // A D-Day race is skipped before its marks are read, so its AvailableQR has no effect.
    EXPECT_EQ(Flags("DDAY"), 0xDEADu);
    // InitiallyUnlocked on a race that is no boss race counts as a quick race unlock, 0x04, and
    // the career bit 0x08 joins it.
    EXPECT_EQ(Flags("CHALLENGE"), 0x04u | 0x08u);
}

TEST_F(RaceRecords, UnlockAndIsUnlockedPerContext) {
    // NEVER has no record after the defaults, so this call also has to claim one.
    GUnlockRace::Unlock(H("NEVER"));
    EXPECT_EQ(Flags("NEVER"), 0x08u); // never in quick race: career only
    GUnlockRace::Unlock(H("DRAG"));
    // The new bits are added to those present: 0x08 from the defaults becomes 0x0C.
    EXPECT_EQ(Flags("DRAG"), 0x0Cu);
    // Taken after NEVER has claimed its record, so the same count serves for the unknown hash
    // below and for the queries at the end.
    const unsigned before = FreeRecords();
    GUnlockRace::Unlock(0x12345678u); // unknown to the catalogue: nothing claimed
    EXPECT_EQ(FreeRecords(), before);

    struct Case {
        const char* mId;
        int mContext;
        bool mUnlocked;
    };
    // GRIP holds 0x0C, so contexts 0 and 3 answer true and 2 false; contexts 1 and 4 have no bit
    // at all. ONLINEONLY and SPECIAL hold 0x0C as well, yet are refused because they are excluded.
    const Case cases[] = {
        {"GRIP", 0, true},        {"GRIP", 3, true},         {"GRIP", 2, false},  {"GRIP", 1, false},
        {"GRIP", 4, false},       {"ONLINE", 2, true},       {"ONLINE", 0, false}, {"ONLINE", 1, false},
        {"NEVER", 3, true},       {"NEVER", 0, false},       {"ONLINEONLY", 0, false}, {"ONLINEONLY", 2, false},
        {"ONLINEONLY", 3, false}, {"SPECIAL", 0, false},     {"SPECIAL", 3, false}, {"UNKNOWN", 3, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GUnlockRace::IsUnlocked(H(c.mId), c.mContext), c.mUnlocked) << c.mId << " in context " << c.mContext;
    EXPECT_TRUE(GUnlockSystem::IsExcluded(H("ONLINEONLY"), 0, 3));
    EXPECT_FALSE(GUnlockSystem::IsUnlocked(H("GRIP"), 1, 0)); // category 1 has no unlocks
    // The edition switch is a global, so it is put back below. The check between uses EXPECT,
    // which carries on after a failure and lets the reset run.
    IsSpecialEdition = true;
    // The quick race bit was in the record from the start; only the exclusion has gone.
    EXPECT_TRUE(GUnlockRace::IsUnlocked(H("SPECIAL"), 0));
    IsSpecialEdition = false;
    // Questions claim nothing.
    EXPECT_EQ(FreeRecords(), before);
}

TEST_F(RaceRecords, BestTimesAndSpeeds) {
    GRaceRecordValues v;
    v.mRaceTime = 95.0f;
    v.mBestLap = 47.0f;
    v.mTopSpeed = 55.555f;
    mRecords->Update(H("GRIP"), v);
    // The pointer is kept across the later updates, since an update of a known race writes to the
    // record it already has.
    const GRaceSaveInfo* r = mRecords->FindScoreInfo(H("GRIP"));
    ASSERT_NE(r, nullptr);
    // A stored 0.0 is "no time yet": even a slower first time replaces it.
    EXPECT_EQ(r->BestFloat(0), 95.0f);
    EXPECT_EQ(r->BestFloat(1), 47.0f);
    // Top speed is kept in whole hundredths with the rest cut off: 55.555 becomes 5555.
    EXPECT_EQ(r->mBestTopSpeed, 5555u);
    v.mRaceTime = 99.0f, v.mBestLap = -1.0f, v.mTopSpeed = 55.551f; // slower, no lap, same hundredths
    mRecords->Update(H("GRIP"), v);
    EXPECT_EQ(r->BestFloat(0), 95.0f);
    EXPECT_EQ(r->BestFloat(1), 47.0f);
    EXPECT_EQ(r->mBestTopSpeed, 5555u);
    // The lap is still -1 here, and the best lap must again stay at 47. The speed moves up by one
    // hundredth, to 5556.
    v.mRaceTime = 90.5f, v.mTopSpeed = 55.56f;
    mRecords->Update(H("GRIP"), v);
    EXPECT_EQ(r->BestFloat(0), 90.5f);
    EXPECT_EQ(r->mBestTopSpeed, 5556u);

    // Drag: race time, launch time and 0-60 smaller; a speed-trap race's
    // values bigger; a sector race keeps its best sector's whole points.
    v = {};
    v.mRaceTime = 12.0f, v.mLaunchTime = 0.5f, v.mZeroTo60 = 3.5f;
    mRecords->Update(H("DRAG"), v);
    // Each value is judged by itself. Race and launch time are worse in this run and 0-60 is
    // better, so the record ends up with 12.0 and 0.5 from the first run and 3.25 from the second.
    v.mRaceTime = 12.5f, v.mLaunchTime = 0.75f, v.mZeroTo60 = 3.25f;
    mRecords->Update(H("DRAG"), v);
    const GRaceSaveInfo* drag = mRecords->FindScoreInfo(H("DRAG"));
    EXPECT_EQ(drag->BestFloat(0), 12.0f);
    EXPECT_EQ(drag->BestFloat(1), 0.5f);
    EXPECT_EQ(drag->BestFloat(2), 3.25f);
    v = {};
    v.mPoints = 40.0f, v.mBestSector = 9.75f;
    mRecords->Update(H("SECTOR"), v);
    v.mPoints = 30.0f, v.mBestSector = 6.0f;
    mRecords->Update(H("SECTOR"), v);
    const GRaceSaveInfo* sector = mRecords->FindScoreInfo(H("SECTOR"));
    ASSERT_NE(sector, nullptr);
    // The same numbered places hold floats for some races and whole numbers for others, so the
    // accessor has to fit the race's variant. Here 40 points are read as unsigned, and 9.75 has
    // been cut to 9.
    EXPECT_EQ(sector->BestUnsigned(0), 40u);
    EXPECT_EQ(sector->BestUnsigned(2), 9u);
    v = {};
    v.mTrapSpeedSum = 140.0f, v.mTrapsWon = 2;
    mRecords->Update(H("SPEED"), v);
    // A lower speed sum with more traps won: 140.0 stays from the first run while the trap count
    // rises from 2 to 3.
    v.mTrapSpeedSum = 120.0f, v.mTrapsWon = 3;
    mRecords->Update(H("SPEED"), v);
    const GRaceSaveInfo* speed = mRecords->FindScoreInfo(H("SPEED"));
    EXPECT_EQ(speed->BestFloat(0), 140.0f);
    EXPECT_EQ(speed->BestUnsigned(1), 3u);
    // A hash the catalogue does not know claims no record.
    const unsigned before = FreeRecords();
    // The values in v would be good enough to store, so only the unknown hash can be what stops a
    // record from being claimed.
    mRecords->Update(0x12345678u, v);
    EXPECT_EQ(FreeRecords(), before);
}

TEST_F(RaceRecords, CompletionAndEventScore) {
    mRecords->SetComplete(H("GRIP"), 0);
    EXPECT_TRUE(mRecords->CheckRaceScoreFlags(H("GRIP"), 0x20));
    mRecords->ClearNewlyCompleted(H("GRIP"));
    // A repeat outside the career after the mark was cleared, so bit 0x20 must stay off.
    mRecords->SetComplete(H("GRIP"), 0);
    EXPECT_FALSE(mRecords->CheckRaceScoreFlags(H("GRIP"), 0x20)); // not new outside the career
    mRecords->SetComplete(H("GRIP"), GRace::kRaceContext_Career);
    EXPECT_EQ(Flags("GRIP") & 0x23u, 0x23u); // new again: first in the career

    // Bar = max(track record, best so far); equal to it sets nothing.
    EXPECT_EQ(mRecords->UpdateEventScore(H("DRAG"), 500, 500.0f), 0);
    EXPECT_FALSE(mRecords->CheckRaceScoreFlags(H("DRAG"), 0x40));
    // The bar is 500, the track record, as 600 is the first score above it. The answer 1 means the
    // track record was beaten, and bit 0x40 records it.
    EXPECT_EQ(mRecords->UpdateEventScore(H("DRAG"), 600, 500.0f), 1);
    EXPECT_TRUE(mRecords->CheckRaceScoreFlags(H("DRAG"), 0x40));
    EXPECT_EQ(mRecords->UpdateEventScore(H("DRAG"), 700, 500.0f), 2); // the player's own 600 beaten
    // 650 is above the track record but below the player's own 700, so the bar is 700 and nothing
    // changes.
    EXPECT_EQ(mRecords->UpdateEventScore(H("DRAG"), 650, 500.0f), 0);
    EXPECT_EQ(mRecords->GetBestScore(H("DRAG")), 700u);
}

TEST_F(RaceRecords, QueriesClaimNothingAndAFullTableIsHandled) {
    const unsigned before = FreeRecords();
    GRaceSaveInfo out;
    EXPECT_FALSE(mRecords->GetRaceData(0xABCDu, out));
    // Even when the race has no record, the output carries the hash that was asked for.
    EXPECT_EQ(out.mRaceHash, 0xABCDu);
    EXPECT_EQ(mRecords->GetBestScore(0xABCDu), 0u);
    EXPECT_FALSE(mRecords->CheckRaceScoreFlags(0xABCDu, 0xFF));
    mRecords->ClearNewlyCompleted(0xABCDu);
    mRecords->Reset(0xABCDu);
    EXPECT_EQ(FreeRecords(), before);

    // GetScoreInfo claims a free record for a new hash without asking the catalogue, so each pass
    // uses up one. The assertion also ends the loop if a claim fails while records are still free,
    // which would otherwise repeat for ever.
    for (unsigned i = 0; FreeRecords() > 0; ++i) ASSERT_NE(mRecords->GetScoreInfo(0x1000u + i), nullptr);
    EXPECT_EQ(mRecords->GetScoreInfo(0xABCDu), nullptr);
    mRecords->SetComplete(0xABCDu, 3);
    // 900 beats a bar of 0, but with no record to keep it in the answer is 0.
    EXPECT_EQ(mRecords->UpdateEventScore(0xABCDu, 900, 0.0f), 0);
    // A full table stops new claims only; a race that has a record can still be unlocked.
    GUnlockSystem::Unlock(H("SPECIAL"), 0, 0); // has its record already
    EXPECT_EQ(Flags("SPECIAL"), 0x0Cu);
    // A freed record in the middle is claimed again; records behind it are still found.
    mRecords->Reset(0x1000u);
    EXPECT_NE(mRecords->GetScoreInfo(0xABCDu), nullptr);
    // 0x1001 was claimed after 0x1000, so the search must not stop at the first free record it
    // meets.
    EXPECT_NE(mRecords->FindScoreInfo(0x1001u), nullptr);
}

TEST_F(RaceRecords, SavedBlockRoundTripsBigEndian) {
    mRecords->SetComplete(H("GRIP"), 3);
    GRaceRecordValues v;
    v.mRaceTime = 95.0f, v.mTopSpeed = 55.555f;
    mRecords->Update(H("GRIP"), v);
    // The buffer is exactly as long as GetSaveSize says, and the check on the advanced pointer
    // below proves that Save fills it to the last byte.
    std::vector<u8> block(mRecords->GetSaveSize());
    u8* at = block.data();
    mRecords->Save(at, mRecords->GetCount());
    EXPECT_EQ(at, block.data() + block.size());
    // Record 0 is the first race's: its hash first, big-endian.
    const u32 hash = mRecords->GetRecord(0).mRaceHash;
    EXPECT_EQ(block[0], u8(hash >> 24));
    EXPECT_EQ(block[3], u8(hash));

    // Built for the same number of races, so both tables have equal counts and can be compared as
    // whole blocks of memory.
    GRaceStatistics other(unsigned(std::size(kRecordRaces)));
    const u8* src = block.data();
    ASSERT_TRUE(other.Load(src, mRecords->GetCount(), unsigned(block.size())));
    EXPECT_EQ(src, block.data() + block.size());
    EXPECT_EQ(std::memcmp(&other.GetRecord(0), &mRecords->GetRecord(0), sizeof(GRaceSaveInfo) * other.GetCount()), 0);
    // Fewer records leave the rest free; more are ignored.
    GRaceStatistics small(0);
    // The first Load moved src to the end of the block, so it is set back before the second.
    src = block.data();
    ASSERT_TRUE(small.Load(src, mRecords->GetCount(), unsigned(block.size())));
    EXPECT_EQ(small.GetRecord(0).mRaceHash, hash);
}

TEST_F(RaceRecords, CorruptBlocksAreRefusedAndLeaveDefaults) {
    std::vector<u8> good(mRecords->GetSaveSize());
    u8* at = good.data();
    mRecords->Save(at, mRecords->GetCount());
    const unsigned n = mRecords->GetCount();
    // The size of one record in the saved block, used below to work out the byte offsets.
    const unsigned R = GRaceStatistics::kRecordSize;
    // A poke puts one byte; the repeated race copies record 0's hash into record 1.
    constexpr unsigned kNoPoke = ~0u, kRepeat = ~1u;
    // One way to spoil a good block, with the count and size handed to Load and the fault text and
    // byte offset expected back.
    struct Case {
        const char* mWhat;
        unsigned mCount;
        unsigned mSize;
        unsigned mPokeAt;
        u8 mPoke;
        const char* mFault;
        unsigned mOffset;
    };
    // A saved record starts with its 4-byte hash, then the flags in big-endian order, so 0x80 at
    // byte 4 reads as flag 0x80000000. The last record is a spare one and still free, so a byte
    // set inside it is data without a race. Faults of the block as a whole report offset 0, the
    // others the place in the block.
    const Case cases[] = {
        {"cut short", n, n * R - 1, kNoPoke, 0, "exceeds the remaining", 0},
        {"count over", n + 1, n * R, kNoPoke, 0, "race-record count", 0},
        {"unknown flags", n, n * R, 4, 0x80, "unknown flag bits 0x80000000", 4},
        {"free with data", n, n * R, (n - 1) * R + 10, 1, "free race record", (n - 1) * R + 10},
        {"repeated race", n, n * R, kRepeat, 0, "repeats the race", R},
    };
    for (const Case& c : cases) {
        std::vector<u8> bytes = good;
        if (c.mPokeAt == kRepeat) std::memcpy(&bytes[R], &bytes[0], 4);
        else if (c.mPokeAt != kNoPoke) bytes[c.mPokeAt] = c.mPoke;
        // The block at the end of its buffer, so a read past it trips the sanitizer.
        std::vector<u8> placed(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), c.mSize));
        GRaceStatistics table(unsigned(std::size(kRecordRaces)));
        // Claims a record for a foreign hash, so that the check below can tell a table that was
        // reset from one merely left alone.
        table.GetScoreInfo(0x777u);
        const u8* src = placed.data();
        DataFault fault;
        EXPECT_FALSE(table.Load(src, c.mCount, unsigned(placed.size()), &fault)) << c.mWhat;
        EXPECT_NE(std::strstr(fault.mText, c.mFault), nullptr) << c.mWhat << ": " << fault.mText;
        EXPECT_EQ(fault.mOffset, c.mOffset) << c.mWhat;
        // A refused block must not move the caller's read pointer.
        EXPECT_EQ(src, placed.data()) << c.mWhat;
        // Refused: the table is fresh, with the default unlocks and nothing of before.
        EXPECT_EQ(table.FindScoreInfo(0x777u), nullptr) << c.mWhat;
        // Fatal, because the next check reads through the pointer.
        ASSERT_NE(table.FindScoreInfo(H("GRIP")), nullptr) << c.mWhat;
        EXPECT_EQ(table.FindScoreInfo(H("GRIP"))->mFlags, 0x0Cu) << c.mWhat;
    }
}

} // namespace
