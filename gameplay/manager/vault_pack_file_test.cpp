// Start-up over the gameplay pack on disc: the sample disc's pack read through
// its compressed twin, its vaults set up, and a transient vault read back from
// the pack file itself; a missing or damaged twin leaves the game without vaults.
#include "foundation/base/shared_string_pool.h"
#include "foundation/files/bfile.h"
#include "foundation/syslib/file_system_test_support.h"
#include "gameplay/career/kerbline_game.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/manager/gvault.h"
#include "gameplay/objects/activities.h"
#include "gameplay/objects/triggers.h"
#include "gameplay/opponents/gevent.h"
#include "gameplay/race/race_database.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/gameplay/gameplay_writer.h"

#include <memory>

namespace {

constexpr char kPack[] = "GLOBAL\\GAMEPLAY.BIN";

// The attribute registries keep their storage in the pooled heap from test to
// test, so the heap is kept as the other suites left it and only the file
// system over a disc of its own is set up, once for the suite.
class VaultPackFile : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!PlatformArenaIsMapped()) { ASSERT_TRUE(PlatformArenaInit(TestArenaConfig())); }
        THREAD_init();
        sDisc = kltest::fs::temp_directory_path() / ("kl_gameplay_pack_" + std::to_string(std::random_device()()));
        kltest::fs::create_directories(sDisc / "GLOBAL");
        char err[256];
        ASSERT_TRUE(PlatformDiscSetRoot(sDisc.c_str(), err, sizeof(err))) << err;
        PlatformDvdSetTestMode(true);
        FILESYSOPTS o;
        o.mSize = kFileSysOptsSize;
        FILE_getopts(&o);
        o.mAllocator = gMemoryAllocator;
        o.mNumHandles = 32;
        o.mNumOperations = 64;
        FILE_setopts(&o);
        ASSERT_EQ(FILE_init(nullptr, 0), 1);
        if (!gSharedStringPool.IsInitialized()) gSharedStringPool.Init(kSharedStringPoolSize);
    }
    static void TearDownTestSuite() {
        bFileSystemResetForTests();
        FILE_restore();
        PlatformDvdSetTestMode(false);
        gSharedStringPool.Close();
        kltest::fs::remove_all(sDisc);
    }
    // Written anew: a handle an earlier read left open would show the old bytes.
    static void DiscFile(const std::string& name, const std::string& bytes) {
        bFileFlushCachedFiles();
        kltest::WriteHostFile(sDisc / name, bytes);
    }

    void SetUp() override {
        AttribTest::DestroyDatabase();
        mPrevious = AttribAlloc::OverrideAllocator(&mAlloc);
        // The attribute database the game has before the gameplay pack is read.
        mDatabase = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
        ASSERT_NE(mDatabase->mVault, nullptr) << Attrib::GetVaultLoadFault();
        mPackBytes = kltools::BuildSampleGameplayPack();
        DiscFile("GLOBAL/GAMEPLAY.BIN", std::string(mPackBytes.begin(), mPackBytes.end()));
        const std::vector<uint8_t> twin = kltools::CompressGameplayPack(mPackBytes);
        mTwin.assign(twin.begin(), twin.end());
    }
    void TearDown() override {
        if (GManager::mObj == mManager.get()) GManager::mObj = nullptr;
        if (mManager) {
            for (unsigned i = 0; i < mManager->GetNumVaults(); ++i) mManager->GetVault(i)->DestroyGameplayObjects();
            mManager.reset();
        }
        mDatabase.reset();
        AttribTest::DestroyDatabase();
        AttribAlloc::OverrideAllocator(mPrevious);
        EXPECT_EQ(mAlloc.LiveBlocks(), 0u) << mAlloc.LiveBytes() << " attribute bytes still held";
    }
    GManager& Manager() {
        mManager = std::make_unique<GManager>(kPack);
        GManagerBase::mObj = mManager.get();
        mManager->InitializeInternalData();
        return *mManager;
    }

    AttribTest::CountingAllocator mAlloc;
    IAttribAllocator* mPrevious = nullptr;
    std::unique_ptr<AttribTest::LoadedPack> mDatabase;
    std::vector<uint8_t> mPackBytes;
    std::string mTwin;
    std::unique_ptr<GManager> mManager;
    static inline kltest::fs::path sDisc;
};

TEST_F(VaultPackFile, TheSamplePackIsReadThroughItsTwinAndStreamsFromThePackFile) {
    DiscFile("GLOBAL/GAMEPLAY.LZC", mTwin);
    GManager& m = Manager();
    ASSERT_TRUE(m.InitializeVaults()) << GManagerBase::GetVaultPackFault();
    ASSERT_EQ(m.GetNumVaults(), 5u);
    for (const char* name : {"bin_sample", "gpcore", "race_sample", "region_l6r", "track_l6r"})
        EXPECT_NE(m.FindVault(name), nullptr) << name;
    GVault* core = m.FindVault("gpcore");
    GVault* region = m.FindVault("region_l6r");
    EXPECT_TRUE(core->IsResident());
    EXPECT_EQ(core->GetObjectCount(), 43u) << "the free-roam activity, its state, its five handlers and six "
                                              "characters; the sample hub, the second tier's race day, the first "
                                              "challenge and the race-day map's race day, with their state and six "
                                              "handlers each (the arrival from the map, an event "
                                              "start, the next heat's word, a car change, an event's end, the way "
                                              "back after the post-race screens); the custom race days' arrival handler; the "
                                              "three-heat event";
    EXPECT_EQ(region->GetObjectCount(), 14u) << "the layout, its start, finish, four checkpoints and a shortcut "
                                                "marker; the bend's shortcut marker and the layout that lists it; "
                                                "the drag strip's layout and its end; two speed traps";
    EXPECT_EQ(m.FindVault("bin_sample")->GetObjectCount(), 215u)
        << "the grip race, run as an activity, its five states and seventeen handlers (one for a start by its "
           "hub, one for a later heat's start, one for the HUD's countdown done, one for the end of the verdict's "
           "wait); its copies for the race-day map's race day and for the sample hub's event of heats with "
           "seventeen handlers of their own each; ten more races "
           "with fourteen handlers each, the sample hub's drag race and wheelie run and the second tier's speed "
           "race and drift with one more for a start by their hub, the drift one more for its second heat's start, "
           "the race-day race with one more for the HUD's countdown done";
    EXPECT_NE(m.GetGameplayClass(), nullptr);

    // The race database flags what the races need; the slots are sized for it.
    GManager::mObj = &m;
    GRaceDatabase db;
    GRaceDatabase::mObj = &db;
    ASSERT_EQ(db.GetStaticRaceCount(), 13u);
    GRaceParameters* race = db.GetRaceFromKey(stringhash32("race_sample"));
    ASSERT_NE(race, nullptr);
    EXPECT_EQ(race->GetRaceType(), 6) << "a grip circuit";
    EXPECT_FLOAT_EQ(race->GetRaceLengthMeters(), 4000.0f) << "two laps of 2,000 m";
    // A race of every discipline: two laps of the circuit, or one run of the drag strip.
    const struct {
        const char* mName;
        int mType;
        float mLength;
        u32 mKey = 0; // when not the name's hash
    } races[] = {{"race_sample_sectors", 9, 4000.0f}, {"race_sample_timeattack", 12, 4000.0f},
                 {"race_sample_speed", 0, 4000.0f},   {"race_sample_topspeed", 3, 4000.0f},
                 {"race_sample_drift", 23, 4000.0f},  {"race_sample_drag", 16, 201.0f},
                 {"race_sample_wheelie", 19, 201.0f}, {"race_sample_raceday", 6, 4000.0f},
                 // The heats of the sample hub's event of heats: the grip circuit under the event's id.
                 {"race_sample_heats", 6, 4000.0f},
                 // The race-day editor's own: two heats of a drift circuit, a grip circuit of the third handicap type.
                 {"race_sample_drift_heats", 23, 4000.0f}, {"race_sample_handicap", 8, 4000.0f},
                 {"race_sample_dday", 6, 4000.0f, 0x8B1671F4u}}; // the key a new career opens with
    for (const auto& r : races) {
        GRaceParameters* p = db.GetRaceFromKey(r.mKey ? r.mKey : stringhash32(r.mName));
        ASSERT_NE(p, nullptr) << r.mName;
        EXPECT_EQ(p->GetRaceType(), r.mType) << r.mName;
        EXPECT_FLOAT_EQ(p->GetRaceLengthMeters(), r.mLength) << r.mName;
        EXPECT_EQ(p->GetIsDDayRace(), std::string(r.mName) == "race_sample_dday") << r.mName;
        const std::string name = r.mName;
        // The drifts run two heats of their own.
        EXPECT_EQ(p->GetNumHeats(), name == "race_sample_drift_heats" || name == "race_sample_drift" ? 2 : 0) << r.mName;
        // The race-day editor's own and the event of heats' race stay out of quick race.
        EXPECT_EQ(p->GetInitiallyUnlockedQuickRace(),
                  name != "race_sample_drift_heats" && name != "race_sample_handicap" && name != "race_sample_heats")
            << r.mName;
    }
    m.InitializeVaultStreaming();
    EXPECT_FALSE(region->IsLoaded());
    const u32 start = stringhash32("region_l6r_start");
    EXPECT_EQ(Attrib::FindCollection(Gameplay::kClassKey, start), nullptr);
    for (unsigned s = 0; s < GManager::kNumSlots; ++s) EXPECT_GT(m.GetSlotSize(s), 0u) << s;

    // No image any more: the race's four vaults come from GAMEPLAY.BIN on the disc.
    ASSERT_TRUE(core->CreateGameplayObjects());
    GEvent::Init(); // the event stands on the pack's own collection: one heat of no race
    ASSERT_NE(GEvent::Get()->GetActivity(), nullptr);
    EXPECT_EQ(GEvent::Get()->GetActivity()->Get(Gameplay::kEventRacesKey).GetLength(), 1u);
    // The sample hub's second event runs the grip circuit under its own id as three heats, lower times winning.
    const u32 heats = stringhash32("event_sample_heats");
    EXPECT_EQ(GEvent::Get()->StartEventFromKey(heats, false), heats);
    EXPECT_EQ(GEvent::Get()->GetNumHeats(), 3);
    ASSERT_NE(GEvent::Get()->GetEventRace(), nullptr);
    EXPECT_EQ(GEvent::Get()->GetEventRace()->GetCollectionKey(), stringhash32("race_sample_heats"));
    EXPECT_STREQ(GEvent::Get()->GetEventRace()->GetEventID(), "1_1_2");
    EXPECT_TRUE(GEvent::Get()->GetLowerScoreIsBetter());
    // The grip race by its own key is one heat; the pack's event collection cannot list it.
    EXPECT_EQ(GEvent::Get()->StartEventFromKey(race->GetCollectionKey(), false), GEvent::kEventActivityKey);
    EXPECT_EQ(GEvent::Get()->GetNumHeats(), 1);
    EXPECT_EQ(GEvent::Get()->GetEventRace(), race);
    GEvent::Shutdown();
    m.SetInGameplay(true);
    race->BlockUntilLoaded();
    EXPECT_EQ(m.GetSlotVault(0), m.FindVault("bin_sample"));
    EXPECT_EQ(m.GetSlotVault(1), region);
    EXPECT_EQ(m.GetSlotVault(2), m.FindVault("race_sample"));
    EXPECT_EQ(m.GetSlotVault(3), m.FindVault("track_l6r"));
    EXPECT_NE(m.FindInstance(start), nullptr);
    EXPECT_NE(race->GetActivity(), nullptr);
    EXPECT_EQ(race->GetCheckpointIndex(race->GetFinishTrigger()), 4u);
    EXPECT_TRUE(race->GetFinishTrigger()->GetFlags() & GTrigger::kFlagRaceLine);
    EXPECT_EQ(m.GetNumIcons(), 4u) << "one per checkpoint";
    EXPECT_FALSE(race->GetCheckpoint(0)->IsEnabled());
    UMath::Vector3 p;
    race->GetCheckpointPosition(1, p);
    EXPECT_NEAR(p.x, 190.99f, 1e-3f) << "at the apex of the first half circle";
    EXPECT_NEAR(p.z, 590.99f, 1e-3f);
    // The shortcut across the infield, with its chances in percent.
    ASSERT_EQ(race->GetNumShortcuts(), 1u);
    const GMarker* shortcut = race->GetShortcut(0);
    ASSERT_NE(shortcut, nullptr);
    EXPECT_NEAR(shortcut->GetPosition().x, 190.0f, 1e-3f);
    EXPECT_EQ(shortcut->Value<float>(stringhash32("ShortcutMinChance")), 20.0f);
    EXPECT_EQ(shortcut->Value<float>(stringhash32("ShortcutMaxChance")), 80.0f);
    m.UnloadTransientVaults(nullptr, 0, GVault::kSlot3 | GVault::kSlot2 | GVault::kSlot1 | GVault::kSlotRaceBin);
    EXPECT_FALSE(region->IsLoaded());
    EXPECT_EQ(race->GetGameplayObj(), nullptr) << "the race let go of its collection with its parent vault";
    for (unsigned i = 0; i < m.GetNumVaults(); ++i) m.GetVault(i)->DestroyGameplayObjects();
    m.SetInGameplay(false);
    GManager::mObj = nullptr;
}

TEST_F(VaultPackFile, AMissingOrDamagedTwinLeavesNoVaults) {
    std::string badId = mTwin;
    badId[0] ^= 0x5A;
    std::string wrongSize = mTwin;
    wrongSize[8] = char(wrongSize[8] + 1); // the header's decompressed size
    std::string damagedImage;              // a twin whose image is no pack
    {
        std::vector<uint8_t> junk(mPackBytes.size(), 0xEE);
        const std::vector<uint8_t> twin = kltools::CompressGameplayPack(junk);
        damagedImage.assign(twin.begin(), twin.end());
    }
    const std::string cut = mTwin.substr(0, mTwin.size() / 2);
    const struct {
        const char* mWhat;
        const std::string* mTwin; // null: no twin on the disc
        const char* mReport;      // the start of what is reported
    } cases[] = {{"missing", nullptr, "GLOBAL\\GAMEPLAY.LZC: "},
                 {"bad id", &badId, "GLOBAL\\GAMEPLAY.LZC @0x0: "},
                 {"wrong size", &wrongSize, "GLOBAL\\GAMEPLAY.LZC @0x"},
                 {"cut", &cut, "GLOBAL\\GAMEPLAY.LZC @0x"},
                 {"no pack inside", &damagedImage, "GLOBAL\\GAMEPLAY.BIN @0x4: "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        if (c.mTwin) DiscFile("GLOBAL/GAMEPLAY.LZC", *c.mTwin);
        else {
            bFileFlushCachedFiles();
            kltest::fs::remove(sDisc / "GLOBAL/GAMEPLAY.LZC");
        }
        GManager& m = Manager();
        kltest::ReportCapture report;
        EXPECT_FALSE(m.InitializeVaults());
        EXPECT_EQ(report.Get().rfind(c.mReport, 0), 0u) << report.Get();
        EXPECT_EQ(m.GetNumVaults(), 0u);
        m.InitializeVaultStreaming(); // start-up goes on without vaults
        EXPECT_TRUE(m.IsVaultStreamingInitialized());
        mManager.reset();
    }
}

} // namespace
