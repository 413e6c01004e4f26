// Race definitions and the race database over a pack written by tools/gameplay:
// the type codes and packed numbers, the vaults a race needs and their slots,
// the layout's checkpoints and barriers, custom and startup races.
#include "gameplay/gameplay_test_support.h"
#include "gameplay/objects/activities.h"
#include "gameplay/objects/triggers.h"
#include "gameplay/race/race_database.h"
#include "gameplay/race_status.h"
#include "world/roads/path_finder.h"

#include <cmath>
#include <cstring>

namespace {

using namespace GameplayTest;

TEST(RaceCodes, VariantsModesAndPackedNumbers) {
    // Variant 6 has base 16, so handicap modes 1, 0 and 3 give 17, 16 and 18. The offset for mode
    // 3 is 2, so the mode can't simply be added to the base.
    EXPECT_EQ(GRace::TypeFromVariant(6, 1), 17);
    EXPECT_EQ(GRace::TypeFromVariant(6, 0), 16);
    EXPECT_EQ(GRace::TypeFromVariant(6, 3), 18);
    EXPECT_EQ(GRace::TypeFromVariant(11, 0), -1) << "no variant: base -1";
    // The codes 15, 22 and 32 lie inside 0..35 yet belong to no variant, while -1 and 36 lie just
    // outside the range. Both kinds must answer -1.
    for (int code : {15, 22, 32, -1, 36}) EXPECT_EQ(GRaceParameters::GetRaceVariant(code), -1) << code;
    EXPECT_EQ(GRaceParameters::GetRaceVariant(34), 2);
    EXPECT_EQ(GRaceParameters::GetRaceMode(33), GRace::kRaceMode_None);
    EXPECT_EQ(GRaceParameters::GetRaceMode(17), GRace::kRaceMode_Drag);
    EXPECT_EQ(GRaceParameters::GetRaceMode(7), GRace::kRaceMode_Grip);
    EXPECT_EQ(GRaceParameters::GetRaceMode(2), GRace::kRaceMode_Speed);
    EXPECT_EQ(GRaceParameters::GetRaceMode(31), GRace::kRaceMode_Drift);
    EXPECT_EQ(GRaceParameters::GetScoreUnitType(20), 3);

    // 12345 keeps the digits 123 with exponent 2, packed as 0x107B (2 in bits 15..11, 123 in bits
    // 10..0). It decodes as 123 x 100 = 12300, so the last 45 is lost.
    const u16 cash = FloatingPointCash::Encode(12345.0f);
    EXPECT_EQ(FloatingPointCash::Mantissa(cash), 123);
    EXPECT_EQ(FloatingPointCash::Exponent(cash), 2);
    EXPECT_FLOAT_EQ(FloatingPointCash::Decode(cash), 12300.0f);
    // Values below 100 are scaled up until three digits stand before the point, so 0.5 becomes 500
    // x 10^-3. The negative exponent relies on the sign extension in Exponent.
    const u16 half = FloatingPointCash::Encode(0.5f);
    EXPECT_EQ(FloatingPointCash::Mantissa(half), 500);
    EXPECT_EQ(FloatingPointCash::Exponent(half), -3);
    EXPECT_FLOAT_EQ(FloatingPointCash::Decode(half), 0.5f);
    // The sign travels in the mantissa, which Mantissa sign-extends from 11 bits. Three digits are
    // enough for -250, so the round trip is exact.
    EXPECT_FLOAT_EQ(FloatingPointCash::Decode(FloatingPointCash::Encode(-250.0f)), -250.0f);
    // Zero has no leading digit to scale to three places, so it needs a result of its own: the
    // all-zero word.
    EXPECT_EQ(FloatingPointCash::Encode(0.0f), 0u);
    // Far below the smallest exponent: the scaling stops at its floor.
    EXPECT_EQ(FloatingPointCash::Exponent(FloatingPointCash::Encode(1e-30f)), -16);

    // 65.432 x 100 is about 6543.2, and the integer cast drops the fraction instead of rounding,
    // so 65.439 would pack to 6543 as well.
    EXPECT_EQ(FixedPointHundredths::Encode(65.432f), 6543u);
    EXPECT_FLOAT_EQ(FixedPointHundredths::Decode(6543), 65.43f);
}

// A pack of the shape the sample disc has: races in the resident vault, a
// race-bin vault, and per race a race vault, a region vault holding the
// layout and its triggers, and the track vault the layout names.
class RaceDatabaseTest : public AttribTest::Fixture {
protected:
    // Builds six vaults in memory and opens them through a new manager. The race database is left
    // out, so a test starts it with StartDatabase once the vaults are open.
    void SetUp() override {
        AttribTest::Fixture::SetUp();
        using kltools::GameplayVaultSpec;
        GameplayVaultSpec core;
        core.mName = "gpcore";
        core.mWithDatabase = core.mWithClass = true;
        core.mExtraDefinitions = kltools::GameplayRaceDefinitions();
        core.mCollections = kltools::GameplayTemplateSpecs();
        for (const char* t : {"race", "race_bin", "race_track"}) {
            GameplayCollectionSpec c;
            c.mName = t;
            c.mIsTemplate = true;
            if (std::strcmp(t, "race") == 0) c.mParent = Gameplay::kActivityTemplateKey; // a race is run as an activity
            core.mCollections.push_back(c);
        }
        // The values are picked for their edges: the event id has eleven characters where the
        // index keeps nine, the cash value has more than three significant digits, and difficulty
        // 67 is the first level that counts as hard.
        GameplayCollectionSpec a = Instance("race_a", K("race"), TemplateBinding::Activity);
        a.mInts = {{"Variant", 6}, {"HandicapMode", 1}, {"NumLaps", 3}, {"LocalizationTag", 11}, {"DifficultyLevel", 67}};
        a.mFloats = {{"CashValue", 12345.0f}, {"RivalBestTime", 65.432f}};
        a.mTexts = {{"gameplayvault", "race_a"}, {"EventID", "E1234567890"}};
        a.mReferences = {{"TrackLayout", {K("layout_a")}, false}};
        a.mBools = {{"IsLoopingRace", true}};
        // This race names neither a vault nor a track layout, so it stands for the no-layout case.
        // Its stored handicap mode 2 and difficulty 33 test the mode read as 0 and the top of the
        // easy range.
        GameplayCollectionSpec b = Instance("race_b", K("race"), TemplateBinding::Activity);
        b.mInts = {{"Variant", 6}, {"HandicapMode", 2}, {"DifficultyLevel", 33}};
        b.mTexts = {{"EventID", "B"}};
        GameplayCollectionSpec c = Instance("race_c", K("race_b"), TemplateBinding::None); // a race by ancestry
        // Mode 3 on the child replaces the 2 stored on race_b, which gives type 18 instead of 16.
        // The event id "B" is repeated on purpose, so two races share one event hash.
        c.mInts = {{"Variant", 6}, {"HandicapMode", 3}};
        c.mTexts = {{"EventID", "B"}};
        // An activity that starts by itself but doesn't descend from the race template, so the
        // database must not count it. The startup test uses it to see whether the world's
        // activities run.
        GameplayCollectionSpec world = Instance("world", Gameplay::kActivityTemplateKey, TemplateBinding::Activity);
        world.mBools = {{"AutoStart", true}};
        core.mCollections.insert(core.mCollections.end(), {a, b, c, world});

        GameplayVaultSpec bin;
        bin.mName = "bin_a";
        GameplayCollectionSpec binC = Instance("bin_a", K("race_bin"), TemplateBinding::None);
        binC.mTexts = {{"gameplayvault", "bin_a"}};
        // The bin's number is 7 although it is the sole bin and sits at position 0, which keeps
        // lookup by number apart from lookup by position.
        binC.mInts = {{"BinIndex", 7}};
        binC.mChildren = {K("bin_a_stuff")};
        bin.mCollections = {binC, Instance("bin_a_stuff", Gameplay::kMarkerTemplateKey, TemplateBinding::Marker)};

        GameplayVaultSpec race;
        race.mName = "race_a";
        race.mCollections = {Instance("race_a_cop", Gameplay::kMarkerTemplateKey, TemplateBinding::Marker)};

        GameplayVaultSpec region;
        region.mName = "region_a";
        // race_a doesn't name its region vault: it refers to layout_a, and the vault holding that
        // layout is the region. The layout's own "gameplayvault" text then leads on to track_a, so
        // a broken layout reference would lose both vaults.
        GameplayCollectionSpec layout = Instance("layout_a", Gameplay::kTrackLayoutTemplateKey, TemplateBinding::TrackLayout);
        layout.mFloats = {{"TrackLength", 2000.0f}};
        layout.mTexts = {{"gameplayvault", "track_a"}};
        layout.mReferences = {{"Checkpoint", {K("cp1"), K("cp2")}, true},
                              {"racefinish", {K("fin")}, false},
                              {"racestart", {K("start")}, false}};
        // The sign of a numbered barrier marks it as flipped and its magnitude picks the spline,
        // so -3 is spline 3 flipped. The extra barriers carry the same mark as a leading '*' on
        // the name.
        layout.mShortArrays = {{"Barriers", {-3, 2}}};
        layout.mTextArrays = {{"BarriersExtra", {"*left", "right"}}};
        layout.mInts = {{"LocalizationTag", 4}};
        GameplayCollectionSpec start = Instance("start", Gameplay::kMarkerTemplateKey, TemplateBinding::Marker);
        start.mPosition[0] = 10.0f, start.mPosition[1] = 20.0f, start.mPosition[2] = 1.0f;
        start.mRotation = 90.0f;
        region.mCollections = {layout, start, Instance("cp1", Gameplay::kTriggerTemplateKey, TemplateBinding::Trigger),
                               Instance("cp2", Gameplay::kTriggerTemplateKey, TemplateBinding::Trigger),
                               Instance("fin", Gameplay::kTriggerTemplateKey, TemplateBinding::Trigger)};

        GameplayVaultSpec track;
        track.mName = "track_a";
        track.mCollections = {Instance("track_a_prop", Gameplay::kMarkerTemplateKey, TemplateBinding::Marker)};
        GameplayVaultSpec spare; // flagged by nothing: no slot
        spare.mName = "zz_spare";
        spare.mCollections = {Instance("spare", Gameplay::kMarkerTemplateKey, TemplateBinding::Marker)};

        mImage.Assign(kltools::BuildGameplayPack({kltools::BuildGameplayVault(core), kltools::BuildGameplayVault(bin),
                                                  kltools::BuildGameplayVault(race), kltools::BuildGameplayVault(region),
                                                  kltools::BuildGameplayVault(track), kltools::BuildGameplayVault(spare)}));
        mManager = std::make_unique<GManager>();
        // The fixture owns the manager, so it sets both static pointers by hand, and TearDown must
        // clear both or they would dangle into the next test.
        GManagerBase::mObj = GManager::mObj = mManager.get();
        mManager->InitializeInternalData();
        ASSERT_TRUE(mManager->InitializeVaultsFromImage(mImage.Data(), mImage.Size(), "GLOBAL\\GAMEPLAY.BIN"));
        mManager->SetPackImage(mImage.Data());
    }
    // Must run before InitializeVaultStreaming: creating the races flags their vaults with slot
    // classes, and the streaming slots are sized from those vaults.
    void StartDatabase() {
        mDatabase = std::make_unique<GRaceDatabase>();
        GRaceDatabase::mObj = mDatabase.get();
    }
    void TearDown() override {
        // A fatal assertion can leave a test body in the middle of a session, and TearDown still
        // runs then. The session is ended first, while the database and the manager both exist.
        if (mManager && mManager->GetInGameplay()) mManager->EndGameplay();
        // The races hold accessors and vault pointers, so the database goes before the vaults it
        // reads from.
        mDatabase.reset();
        if (mManager) {
            mManager->ReleaseStreamingBuffers();
            // The runtime objects of every vault are destroyed before the first vault goes, so
            // none is left standing on a vault already taken down.
            for (unsigned i = 0; i < mManager->GetNumVaults(); ++i) mManager->GetVault(i)->DestroyGameplayObjects();
            mManager->DestroyVaults();
            mManager.reset();
        }
        GManagerBase::mObj = nullptr;
        GManager::mObj = nullptr;
        AttribTest::Fixture::TearDown();
    }
    GVault* V(const char* name) const { return mManager->FindVault(name); }

    // Members are destroyed in reverse order, so the image bytes outlive the manager that was
    // handed a raw pointer to them, and the manager outlives the database.
    AttribTest::LowBytes mImage;
    std::unique_ptr<GManager> mManager;
    std::unique_ptr<GRaceDatabase> mDatabase;
};

TEST_F(RaceDatabaseTest, RacesFlagTheirVaultsAndTheSlotsAreSizedForThem) {
    StartDatabase();
    ASSERT_EQ(mDatabase->GetStaticRaceCount(), 3u) << "race_c is a race through race_b";
    ASSERT_EQ(mDatabase->GetBinCount(), 1u);
    EXPECT_EQ(mDatabase->GetBinNumber(7), mDatabase->GetBin(0));
    EXPECT_EQ(mDatabase->GetBin(0)->GetChildVault(), V("bin_a"));
    // The slot follows the vault's class: 0 for a bin, 1 for a region, 2 for a race, 3 for a
    // track. A vault that no race or bin leads to stays at -1.
    EXPECT_EQ(V("bin_a")->GetSlot(), 0);
    EXPECT_EQ(V("race_a")->GetSlot(), 2);
    EXPECT_EQ(V("track_a")->GetSlot(), 3);
    EXPECT_EQ(V("region_a")->GetSlot(), 1);
    EXPECT_EQ(V("zz_spare")->GetSlot(), -1);
    GRaceParameters* a = mDatabase->GetRaceFromKey(K("race_a"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetParentVault(), V("gpcore"));
    EXPECT_EQ(a->GetRaceVault(), V("race_a"));
    EXPECT_EQ(a->GetRegionVault(), V("region_a"));
    EXPECT_EQ(a->GetTrackVault(), V("track_a"));
    EXPECT_EQ(mDatabase->GetLocTagForTrackLayout(K("layout_a")), 4);
    EXPECT_EQ(mDatabase->GetLocTagForTrackLayout(K("nothing")), -1);

    // Listed in slot order and read before streaming starts, which unloads race_a. Each class has
    // a single vault here, so a slot's size must equal that vault's footprint.
    const unsigned footprints[4] = {V("bin_a")->GetFootprint(), V("region_a")->GetFootprint(),
                                    V("race_a")->GetFootprint(), V("track_a")->GetFootprint()};
    mManager->InitializeVaultStreaming();
    for (unsigned s = 0; s < 4; ++s) EXPECT_EQ(mManager->GetSlotSize(s), footprints[s]) << s;
    EXPECT_FALSE(V("race_a")->IsLoaded());

    // The index serves while the race's vaults are out.
    EXPECT_EQ(a->GetRaceType(), 17);
    EXPECT_EQ(mDatabase->GetRaceFromKey(K("race_b"))->GetRaceType(), 16) << "a stored handicap mode 2 reads as 0";
    EXPECT_EQ(mDatabase->GetRaceFromKey(K("race_c"))->GetRaceType(), 18);
    EXPECT_STREQ(a->GetEventID(), "E12345678");
    // The hash covers all eleven characters, not the nine kept in the index. Hashing the result of
    // GetEventID would therefore miss this race.
    EXPECT_EQ(a->GetEventHash(), Attrib::StringHash32("E1234567890"));
    EXPECT_FLOAT_EQ(a->GetCashValue(), 12300.0f);
    EXPECT_FLOAT_EQ(a->GetRivalBestTime(), 65.43f);
    // The race stores 11 and its layout 4, yet the tag reads as 8, with an index or without one,
    // so neither stored number comes back as it is.
    EXPECT_EQ(a->GetLocalizationTag(), 8);
    // A looping race is the layout's length times its laps: 2,000 m x 3 = 6,000 m.
    EXPECT_FLOAT_EQ(a->GetRaceLengthMeters(), 6000.0f);
    EXPECT_TRUE(a->GetIsLoopingRace());
    GRaceParameters* first = nullptr; // of the two races with event "B", the one in the lower position
    // The position is searched for instead of assumed, so the check holds in whichever order the
    // database lists race_b and race_c.
    for (unsigned i = 0; i < mDatabase->GetRaceCount() && !first; ++i)
        if (std::strcmp(mDatabase->GetRaceParameters(i)->GetEventID(), "B") == 0) first = mDatabase->GetRaceParameters(i);
    EXPECT_EQ(mDatabase->GetRaceFromHash(Attrib::StringHash32("B")), first);
    EXPECT_FALSE(V("race_a")->IsLoaded()) << "index reads load nothing";

    // Loading brings the three vaults into their slots.
    a->BlockUntilLoaded();
    EXPECT_EQ(mManager->GetSlotVault(1), V("region_a"));
    EXPECT_EQ(mManager->GetSlotVault(2), V("race_a"));
    EXPECT_EQ(mManager->GetSlotVault(3), V("track_a"));
    // A race has no need of its bin's vault, so loading one leaves slot 0 empty.
    EXPECT_EQ(mManager->GetSlotVault(0), nullptr);
}

TEST_F(RaceDatabaseTest, EnsureLoadedBringsInTheRaceVaultsOnly) {
    StartDatabase();
    mManager->InitializeVaultStreaming();
    GRaceParameters* a = mDatabase->GetRaceFromKey(K("race_a"));
    EXPECT_FALSE(a->IsLoaded());
    // Taken before the load, so that a connection pass made by the load itself would show in the
    // comparison.
    const unsigned passes = mManager->GetConnectionPassCount();
    a->EnsureLoaded();
    EXPECT_TRUE(a->IsLoaded());
    EXPECT_EQ(mManager->GetSlotVault(1), V("region_a"));
    EXPECT_EQ(mManager->GetSlotVault(2), V("race_a"));
    EXPECT_EQ(mManager->GetSlotVault(3), V("track_a"));
    EXPECT_FALSE(V("bin_a")->IsLoaded());
    EXPECT_EQ(mManager->GetConnectionPassCount(), passes) << "outside gameplay nothing connects";
    // The layout reads through the loaded vaults now that the race keeps an accessor.
    EXPECT_EQ(a->GetNumCheckpoints(), 2u);
    a->BlockUntilLoaded(); // already in: nothing unloads
    EXPECT_EQ(mManager->GetSlotVault(2), V("race_a"));
}

TEST_F(RaceDatabaseTest, LayoutReadsWithoutIndex) {
    StartDatabase();
    // With no index record each getter must work from the attributes, and the length, tag and type
    // must match what the index gave.
    GRaceParameters a(K("race_a"), nullptr); // every vault still loaded from its measuring
    EXPECT_FLOAT_EQ(a.GetRaceLengthMeters(), 6000.0f) << "2,000 m looping, 3 laps";
    EXPECT_EQ(a.GetLocalizationTag(), 8);
    EXPECT_EQ(a.GetRaceType(), 17);
    EXPECT_EQ(a.GetDifficulty(), GRace::kRaceDifficulty_Hard) << "above 66";
    ASSERT_EQ(a.GetNumCheckpoints(), 2u);
    // Two numbered barriers come first, then the two extra ones, so indices 0 to 3 are valid and 4
    // is the first one past the end.
    EXPECT_EQ(a.GetBarrierCount(), 4u);
    struct Case {
        unsigned mIndex;
        const char* mName;
        bool mFlipped;
    } cases[] = {{0, "BARRIER_SPLINE_3", true}, {1, "BARRIER_SPLINE_2", false}, {2, "left", true}, {3, "right", false}};
    for (const Case& c : cases) {
        char name[32];
        ASSERT_TRUE(a.GetBarrierName(c.mIndex, name, sizeof name));
        EXPECT_STREQ(name, c.mName);
        EXPECT_EQ(a.GetBarrierIsFlipped(c.mIndex), c.mFlipped) << c.mIndex;
    }
    // Starts non-empty so that the check below proves a failed call clears the buffer.
    char name[8] = "x";
    EXPECT_FALSE(a.GetBarrierName(4, name, sizeof name));
    EXPECT_STREQ(name, "");

    UMath::Vector3 p, d;
    a.GetStartPosition(p);
    a.GetStartDirection(d);
    // Stored (10, 20, 1) reads as (-20, 1, 10): x is the stored y negated, y the stored z, and z
    // the stored x.
    EXPECT_FLOAT_EQ(p.x, -20.0f);
    EXPECT_FLOAT_EQ(p.y, 1.0f);
    EXPECT_FLOAT_EQ(p.z, 10.0f);
    // The marker's 90 degrees point along the stored +y axis, which the same change of axes turns
    // into -x.
    EXPECT_NEAR(d.x, -1.0f, 1e-5f);
    EXPECT_NEAR(d.z, 0.0f, 1e-5f);
    // The finish trigger was given no position. The vector still holds the start's -20, so a zero
    // shows that it was written.
    a.GetFinishPosition(p);
    EXPECT_FLOAT_EQ(p.x, 0.0f);
    GRaceParameters none(K("race_b"), nullptr); // no layout
    EXPECT_EQ(none.GetDifficulty(), GRace::kRaceDifficulty_Easy) << "33 and below";
    EXPECT_EQ(none.GetHandicapMode(), 0) << "a stored 2 reads as 0";
    none.GetStartPosition(p);
    EXPECT_FLOAT_EQ(p.x + p.y + p.z, 0.0f);
    EXPECT_FALSE(none.HasFinishLine());
    EXPECT_TRUE(a.HasFinishLine());

    // The finish trigger's checkpoint index is the number of checkpoints.
    mManager->InitializeVaultStreaming();
    // Streaming has just put the race's vaults out. They must be in again before gameplay begins,
    // because the trigger getters below return live objects instead of attribute values.
    a.BlockUntilLoaded();
    mManager->BeginGameplay();
    GTrigger* fin = a.GetFinishTrigger();
    ASSERT_NE(fin, nullptr);
    EXPECT_EQ(a.GetCheckpointIndex(fin), 2u);
    EXPECT_EQ(a.GetCheckpointIndex(a.GetCheckpoint(1)), 1u);
    // Null gives 0, the same answer as the first checkpoint, so a caller can't take 0 alone as
    // proof of a match.
    EXPECT_EQ(a.GetCheckpointIndex(nullptr), 0u);
    EXPECT_EQ(a.GetActivity(), GRuntimeInstance::FindObject<GActivity>(K("race_a")));
}

TEST_F(RaceDatabaseTest, CustomAndStartupRaces) {
    StartDatabase();
    mManager->InitializeVaultStreaming();
    GRaceParameters* a = mDatabase->GetRaceFromKey(K("race_a"));
    GRaceParameters* b = mDatabase->GetRaceFromKey(K("race_b"));
    GRaceCustom* ca = mDatabase->AllocCustomRace(a);
    ASSERT_NE(ca, nullptr);
    EXPECT_TRUE(V("race_a")->IsLoaded()) << "a custom race's source is loaded first";
    EXPECT_EQ(ca->GetRaceType(), 17);
    EXPECT_TRUE(ca->GetIndex()->mFlags & kRaceFlag_CustomRace);
    GRaceCustom* cb = mDatabase->AllocCustomRace(b);
    GRaceCustom* cc = mDatabase->AllocCustomRace(b);
    // Three static races plus three custom ones. Custom races follow the static ones, so the
    // copies stand at positions 3, 4 and 5, and 6 is out of range.
    EXPECT_EQ(mDatabase->GetRaceCount(), 6u);
    EXPECT_EQ(mDatabase->GetRaceParameters(4), cb);
    EXPECT_EQ(mDatabase->GetRaceParameters(6), nullptr);
    EXPECT_EQ(mDatabase->AllocCustomRace(nullptr), nullptr);

    // The startup race is only marked when freed; the others go, compacted.
    mDatabase->SetStartupRace(ca, GRace::kRaceContext_Career);
    mDatabase->FreeCustomRace(ca);
    EXPECT_EQ(mDatabase->GetCustomRaceCount(), 3u);
    mDatabase->FreeCustomRaces();
    EXPECT_EQ(mDatabase->GetCustomRaceCount(), 1u);
    EXPECT_EQ(mDatabase->GetRaceParameters(3), ca);
    (void)cc;
    // This is where the race marked earlier is finally released: the count goes from 1 to 0 with
    // no further call to free it.
    mDatabase->ClearStartupRace();
    EXPECT_EQ(mDatabase->GetCustomRaceCount(), 0u);
    EXPECT_EQ(mDatabase->GetStartupRace(), nullptr);
    EXPECT_EQ(mDatabase->GetStartupRaceContext(), 0);
}

TEST_F(RaceDatabaseTest, StartupRaceDecidesWhichActivitiesStart) {
    StartDatabase();
    mManager->InitializeVaultStreaming();
    // A local, so it is destroyed at the end of the test body, before TearDown takes the manager
    // and database down.
    GRaceStatus status;

    // A startup race by hash: copied, made the career startup race, its activity run with the world's.
    mManager->SetStartupRaceHash(Attrib::StringHash32("E1234567890"));
    // Turns the hash into a startup race and resets it to 0, so one request serves a single
    // session.
    mManager->PreBeginGameplay();
    EXPECT_EQ(mManager->GetStartupRaceHash(), 0u);
    ASSERT_NE(mDatabase->GetStartupRace(), nullptr);
    EXPECT_EQ(mDatabase->GetStartupRaceContext(), GRace::kRaceContext_Career);
    mManager->BeginGameplay();
    auto* race = GRuntimeInstance::FindObject<GActivity>(K("race_a"));
    auto* world = GRuntimeInstance::FindObject<GActivity>(K("world"));
    ASSERT_NE(race, nullptr);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(race->GetRunCount(), 1u);
    EXPECT_EQ(world->GetRunCount(), 1u);
    // Static because the hook's lambda captures nothing and can reach no local. It is reset by
    // hand since a static keeps its value when the test is repeated in one process.
    static int sTimeOfDayApplied;
    sTimeOfDayApplied = 0;
    gSessionWorldCalls.mApplyTimeOfDayTickOver = [] { ++sTimeOfDayApplied; };
    mManager->EndGameplay();
    gSessionWorldCalls.mApplyTimeOfDayTickOver = nullptr;
    EXPECT_EQ(sTimeOfDayApplied, 1) << "between events a pending time of day becomes current";
    EXPECT_EQ(mDatabase->GetStartupRace(), nullptr) << "the session's end clears it";
    EXPECT_EQ(mDatabase->GetCustomRaceCount(), 0u);

    // Outside the career the race runs alone.
    mDatabase->SetStartupRace(mDatabase->AllocCustomRace(mDatabase->GetRaceFromKey(K("race_a"))), 1);
    mManager->BeginGameplay();
    // Both activities are looked up again because the earlier pointers belong to the session that
    // ended. A run count of 1, not 2, shows that counting starts afresh.
    race = GRuntimeInstance::FindObject<GActivity>(K("race_a"));
    world = GRuntimeInstance::FindObject<GActivity>(K("world"));
    EXPECT_EQ(race->GetRunCount(), 1u);
    EXPECT_EQ(world->GetRunCount(), 0u) << "a non-career startup race starts no world activity";
    EXPECT_EQ(status.GetRaceContext(), 1);
    mManager->EndGameplay();

    // No startup race: race status roams.
    status.SetRaceContext(0);
    mManager->BeginGameplay();
    // The context was set to 0 just before, so the career value must come from the start of the
    // session.
    EXPECT_EQ(status.GetRaceContext(), GRace::kRaceContext_Career);
    EXPECT_TRUE(status.IsFreeRoaming());
    mManager->EndGameplay();

    // A startup race chosen in the front end, with no development start, is
    // the race status's race from the session's start: its route and the HUD
    // ask the race status.
    mDatabase->SetStartupRace(mDatabase->AllocCustomRace(mDatabase->GetRaceFromKey(K("race_a"))),
                              GRace::kRaceContext_Career);
    // Cleared first, so the race found below can have come from nowhere but BeginGameplay.
    status.SetRaceParameters(nullptr);
    mManager->BeginGameplay();
    EXPECT_EQ(status.GetRaceParameters(), mDatabase->GetStartupRace());
    EXPECT_FALSE(status.IsFreeRoaming());
    mManager->EndGameplay();
    delete PathFinder::pInstance; // made for the route's legs; later tests start without one

    // A hash naming no race leaves no startup race and is cleared.
    mManager->SetStartupRaceHash(0x1234u);
    // No session is begun after this, so TearDown finds none to end.
    mManager->PreBeginGameplay();
    EXPECT_EQ(mDatabase->GetStartupRace(), nullptr);
    EXPECT_EQ(mManager->GetStartupRaceHash(), 0u);
}

} // namespace
