// The race catalogue over a pack of forty races: positions of static and
// custom races, lookups by hash and event key, the custom-race slots and the
// startup race, and what a custom race writes to its own run-time collection.
#include "gameplay/gameplay_test_support.h"
#include "gameplay/objects/triggers.h"
#include "gameplay/race/race_database.h"
#include "gameplay/race_status.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace GameplayTest;

constexpr unsigned kRaces = 40;

std::string RaceName(unsigned i) {
    char name[16];
    std::snprintf(name, sizeof name, "race_%02u", i);
    return name;
}

// Each test starts from a fresh one-vault pack built in memory, a manager that has loaded it and a
// race database with no custom races yet. The tests share no state beyond what SetUp makes, so
// they may fill the custom-race table or change a startup race freely.
class RaceCatalogueTest : public AttribTest::Fixture {
protected:
    void SetUp() override {
        AttribTest::Fixture::SetUp();
        using kltools::GameplayVaultSpec;
        using K_ = kltools::GameplayAttributeDef::Kind;
        GameplayVaultSpec core;
        core.mName = "gpcore";
        core.mWithDatabase = core.mWithClass = true;
        core.mExtraDefinitions = kltools::GameplayRaceDefinitions();
        core.mExtraDefinitions.push_back({"races", K_::ReferenceArray});
        core.mCollections = kltools::GameplayTemplateSpecs();
        for (const char* t : {"race", "race_bin", "race_track"}) {
            GameplayCollectionSpec c;
            c.mName = t;
            c.mIsTemplate = true;
            // Only the race template gets a parent: the races below name K("race") as theirs, and
            // through it they reach the activity template.
            if (std::strcmp(t, "race") == 0) c.mParent = Gameplay::kActivityTemplateKey;
            core.mCollections.push_back(c);
        }
        // Five checkpoints, each turned 10 degrees more than the last.
        GameplayCollectionSpec layout = Instance("layout_r", Gameplay::kTrackLayoutTemplateKey, TemplateBinding::TrackLayout);
        // Its start-finish line's flare waits for the field (race 0 loops on it).
        layout.mInts = {{"0xB0A24ADC", int32_t(K("flare_line"))}, {"LocalizationTag", 4}};
        GameplayCollectionSpec raceline;
        raceline.mName = "raceline";
        raceline.mKey = 0x45E28759u;
        raceline.mParent = Gameplay::kTriggerTemplateKey;
        raceline.mIsTemplate = true;
        core.mCollections.push_back(raceline);
        core.mCollections.push_back(Instance("flare_line", 0x45E28759u, TemplateBinding::Trigger));
        std::vector<u32> checkpoints;
        for (int i = 0; i < 5; ++i) {
            const std::string name = "cp" + std::to_string(i);
            GameplayCollectionSpec cp = Instance(name.c_str(), Gameplay::kTriggerTemplateKey, TemplateBinding::Trigger);
            // Checkpoint i lies at 100 * i on one axis and at 7 on another, so cp4 has 400 and 7.
            // The 7 keeps even cp0 off the origin, because a zero vector is what a race returns
            // when it has no position to give.
            cp.mPosition[0] = 100.0f * float(i), cp.mPosition[2] = 7.0f;
            cp.mRotation = 10.0f * float(i);
            core.mCollections.push_back(cp);
            checkpoints.push_back(K(name.c_str()));
        }
        // The references go in before the push_back, which stores a copy: a change made to layout
        // after that would not reach the pack.
        layout.mReferences = {{"Checkpoint", checkpoints, true}};
        core.mCollections.push_back(layout);
        // More checkpoints than a race keeps: eighteen, cycling through the five.
        GameplayCollectionSpec big = Instance("layout_big", Gameplay::kTrackLayoutTemplateKey, TemplateBinding::TrackLayout);
        std::vector<u32> many;
        // Entry i is cp(i % 5): entry 14 is cp4 again, while entries 16 and 17 name cp1 and cp2
        // but lie past the sixteen a race keeps.
        for (int i = 0; i < 18; ++i) many.push_back(checkpoints[size_t(i % 5)]);
        big.mReferences = {{"Checkpoint", many, true}};
        core.mCollections.push_back(big);
        for (unsigned i = 0; i < kRaces; ++i) {
            const std::string name = RaceName(i);
            GameplayCollectionSpec r = Instance(name.c_str(), K("race"), TemplateBinding::Activity);
            // Races 1 and 2 share an event id; every other race has its own.
            r.mTexts = {{"EventID", i == 1 || i == 2 ? std::string("DUP") : "E" + std::to_string(i)}};
            // These two laps are what a race that does not loop must still report after a skip-fe
            // start asks for four, and what turns percent into laps in the finish flare test.
            r.mInts = {{"NumLaps", 2}, {"Variant", 3}};
            if (i == 0) {
                // Race 0 alone loops and lists opponents. Race 10 gets a layout but no loop flag,
                // and the remaining races have neither layout nor opponents, which the tests use
                // for the empty cases.
                r.mReferences = {{"TrackLayout", {K("layout_r")}, false}, {"Opponents", {1, 2, 3, 4}, true}};
                r.mBools = {{"IsLoopingRace", true}};
            }
            if (i == 10) r.mReferences = {{"TrackLayout", {K("layout_big")}, false}};
            core.mCollections.push_back(r);
        }
        // An event that is not a race but names one.
        GameplayCollectionSpec event = Instance("event_7", Gameplay::kActivityTemplateKey, TemplateBinding::None);
        event.mReferences = {{"races", {K("race_07")}, true}};
        core.mCollections.push_back(event);

        mImage.Assign(kltools::BuildGameplayPack({kltools::BuildGameplayVault(core)}));
        mManager = std::make_unique<GManager>();
        // Both manager pointers are set before anything loads, since race objects look up their
        // vaults through GManagerBase::mObj. The database comes last because its static races are
        // the ones the loaded vaults hold.
        GManagerBase::mObj = GManager::mObj = mManager.get();
        mManager->InitializeInternalData();
        ASSERT_TRUE(mManager->InitializeVaultsFromImage(mImage.Data(), mImage.Size(), "GLOBAL\\GAMEPLAY.BIN"));
        mManager->SetPackImage(mImage.Data());
        mDatabase = std::make_unique<GRaceDatabase>();
        GRaceDatabase::mObj = mDatabase.get();
    }
    void TearDown() override {
        // The database goes first, because its races keep pointers to the manager's vaults.
        // TearDown also runs when the ASSERT in SetUp has failed; mDatabase is then still null and
        // the reset does nothing.
        mDatabase.reset();
        if (mManager) {
            // Game objects made from a vault are destroyed while that vault still exists. Only the
            // finish flare test creates such objects, but the loop asks every vault, so a test
            // need not clean up after itself.
            for (unsigned i = 0; i < mManager->GetNumVaults(); ++i) mManager->GetVault(i)->DestroyGameplayObjects();
            mManager->DestroyVaults();
            mManager.reset();
        }
        GManagerBase::mObj = nullptr;
        GManager::mObj = nullptr;
        AttribTest::Fixture::TearDown();
    }
    // Looks a race up by name, not by position: positions follow the collection order of the
    // class, so GetRaceParameters(i) need not be race i.
    GRaceParameters* Race(unsigned i) const { return mDatabase->GetRaceFromKey(K(RaceName(i).c_str())); }
    // Reads the list back from the run-time collection rather than from the race's own count, so a
    // test sees what BuildOpponentList really wrote.
    static std::vector<u32> Opponents(const GRaceCustom& c) {
        std::vector<u32> out;
        const Attrib::Gen::gameplay* r = c.GetRuntimeObj();
        for (unsigned i = 0; i < r->Count(RaceKeys::kOpponents); ++i) out.push_back(r->Value<u32>(RaceKeys::kOpponents, i));
        return out;
    }

    // The manager is given a pointer into this image, so the image must outlive it. Members are
    // destroyed in reverse order, which is why it is declared before mManager.
    AttribTest::LowBytes mImage;
    std::unique_ptr<GManager> mManager;
    std::unique_ptr<GRaceDatabase> mDatabase;
};

TEST_F(RaceCatalogueTest, PositionsAndLookups) {
    ASSERT_EQ(mDatabase->GetStaticRaceCount(), kRaces);
    // Custom races take the positions right after the forty static ones: the first is at 40, the
    // second at 41, and 42 is past the end and gives null.
    GRaceCustom* first = mDatabase->AllocCustomRace(Race(3));
    GRaceCustom* second = mDatabase->AllocCustomRace(Race(4));
    EXPECT_EQ(mDatabase->GetRaceCount(), 42u);
    EXPECT_EQ(mDatabase->GetRaceParameters(40), first);
    EXPECT_EQ(mDatabase->GetRaceParameters(41), second);
    EXPECT_EQ(mDatabase->GetRaceParameters(42), nullptr);
    // Positions follow the class's collection order: the lower of races 1 and 2 wins.
    GRaceParameters* lower = nullptr;
    for (unsigned i = 0; i < kRaces && !lower; ++i)
        if (GRaceParameters* r = mDatabase->GetRaceParameters(i); r == Race(1) || r == Race(2)) lower = r;
    EXPECT_EQ(mDatabase->GetRaceFromHash(Attrib::StringHash32("DUP")), lower);
    // The copy of race 3 has race 3's hash but comes after it.
    EXPECT_EQ(mDatabase->GetRaceFromHash(Attrib::StringHash32("E3")), Race(3));
    EXPECT_EQ(mDatabase->GetCustomRaceFromHash(Attrib::StringHash32("E3")), first);
    EXPECT_EQ(mDatabase->GetRaceFromEventKey(K("race_05")), Race(5));
    EXPECT_EQ(mDatabase->GetRaceFromEventKey(K("event_7")), Race(7)) << "the event names its race";
    EXPECT_EQ(mDatabase->GetRaceFromEventKey(K("no_such_event")), nullptr);
    EXPECT_EQ(mDatabase->GetLocTagForTrackLayout(K("layout_r")), 4);
}

TEST_F(RaceCatalogueTest, CustomSlotsAndTheStartupRace) {
    // Slot 0 is the startup race, freed: it stays; slots 1 and 2 go.
    GRaceCustom* startup = mDatabase->AllocCustomRace(Race(0));
    GRaceCustom* other = mDatabase->AllocCustomRace(Race(1));
    mDatabase->AllocCustomRace(Race(2));
    mDatabase->SetStartupRace(startup, GRace::kRaceContext_Career);
    mDatabase->FreeCustomRace(startup);
    EXPECT_TRUE(startup->IsFreed());
    // Freeing the startup race only marks it, so three races are still counted. The next steps
    // remove the copy of race 1, then the copy of race 2, and leave the startup race alone in slot
    // 0, at position 40.
    EXPECT_EQ(mDatabase->GetCustomRaceCount(), 3u);
    mDatabase->FreeCustomRace(other); // not the startup race: destroyed and compacted at once
    EXPECT_EQ(mDatabase->GetCustomRaceCount(), 2u);
    mDatabase->FreeCustomRaces();
    ASSERT_EQ(mDatabase->GetCustomRaceCount(), 1u);
    EXPECT_EQ(mDatabase->GetRaceParameters(kRaces), startup);
    EXPECT_EQ(mDatabase->GetStartupRace(), startup);
    mDatabase->ClearStartupRace();
    EXPECT_EQ(mDatabase->GetCustomRaceCount(), 0u) << "a freed startup race goes when cleared";
    EXPECT_EQ(mDatabase->GetStartupRace(), nullptr);

    // Eight at most: the ninth request makes nothing and counts nothing.
    for (unsigned i = 0; i < GRaceDatabase::kMaxCustomRaces; ++i) ASSERT_NE(mDatabase->AllocCustomRace(Race(i)), nullptr);
    EXPECT_EQ(mDatabase->AllocCustomRace(Race(9)), nullptr);
    EXPECT_EQ(mDatabase->GetCustomRaceCount(), GRaceDatabase::kMaxCustomRaces);
    // ... and the skip-fe start stops there too, without a startup race.
    GSkipFERaceOptions o;
    // E9 names a race that exists, so the null result below comes from the full table and not from
    // a failed lookup.
    o.mRaceID = "E9";
    EXPECT_EQ(mDatabase->HandleSkipFEOptions(o), nullptr);
    EXPECT_EQ(mDatabase->GetStartupRace(), nullptr);
}

TEST_F(RaceCatalogueTest, CustomRaceWritesItsOwnCollection) {
    GRaceCustom* c = mDatabase->AllocCustomRace(Race(0));
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->GetRuntimeObj(), nullptr);
    EXPECT_NE(c->GetRuntimeObj()->GetCollection(), K("race_00")) << "a run-time collection of its own";
    EXPECT_EQ(c->GetRuntimeObj()->GetParent(), K("race_00"));
    // Nothing has set a number on this copy yet, so the four come from the list it inherits from
    // race 0.
    EXPECT_EQ(c->GetNumOpponents(), 4u) << "as many as the race lists";

    // Six wanted from a list of four starts again after the fourth: 1, 2, 3, 4, 1, 2. Nine wanted
    // gives the same six, so the list stops at six and the race's count follows it down. Two
    // wanted takes the first two.
    struct Case {
        int mWanted;
        std::vector<u32> mList;
    } cases[] = {{6, {1, 2, 3, 4, 1, 2}}, {9, {1, 2, 3, 4, 1, 2}}, {2, {1, 2}}};
    for (const Case& k : cases) {
        GRaceCustom* d = mDatabase->AllocCustomRace(Race(0));
        d->SetNumOpponents(k.mWanted);
        d->BuildOpponentList();
        EXPECT_EQ(Opponents(*d), k.mList) << k.mWanted;
        EXPECT_EQ(d->GetNumOpponents(), k.mList.size()) << k.mWanted;
        mDatabase->DestroyCustomRace(d);
    }
    // A race listing none is filled with the default opponent.
    GRaceCustom* none = mDatabase->AllocCustomRace(Race(5));
    none->SetNumOpponents(2);
    none->BuildOpponentList();
    EXPECT_EQ(Opponents(*none), (std::vector<u32>{GRaceCustom::kDefaultOpponentKey, GRaceCustom::kDefaultOpponentKey}));

    // Difficulty is stored as a level from 0 to 100. The stored 33, 66 and 100 fall into the easy,
    // medium and hard bands of GRaceParameters::GetDifficulty, and the stored 0 reads back as easy
    // too. Traffic is held within 0 to 100, so 250 becomes 100 and -5 becomes 0.
    struct Write {
        int mValue;
        bool mDifficulty; // else traffic
        s32 mStored;
    } writes[] = {{3, true, 0}, {0, true, 33}, {1, true, 66}, {2, true, 100},
                  {250, false, 100}, {-5, false, 0}, {40, false, 40}};
    for (const Write& w : writes) {
        if (w.mDifficulty) c->SetDifficulty(GRace::Difficulty(w.mValue));
        else c->SetTrafficDensity(w.mValue);
        const u32 key = w.mDifficulty ? RaceKeys::kDifficultyLevel : RaceKeys::kTrafficLevel;
        EXPECT_EQ(c->GetRuntimeObj()->Value<s32>(key), w.mStored) << w.mValue << (w.mDifficulty ? " difficulty" : " traffic");
    }
    // Opens race_00 itself after the writes. The copy's last difficulty was 100, so a write that
    // had reached the parent collection would show here as 100 instead of 0.
    const Attrib::Gen::gameplay source(K("race_00"), 0);
    EXPECT_EQ(source.Value<s32>(RaceKeys::kDifficultyLevel), 0) << "the disc's race is untouched";

    c->SetNumLaps(5);
    c->SetCopsEnabled(true);
    c->SetIsPracticeMode(true);
    // Laps live in two places: the getter answers from the index record, the line below reads the
    // run-time collection. A setter that wrote only one of them would fail one of the two checks.
    EXPECT_EQ(c->GetNumLaps(), 5);
    EXPECT_EQ(c->GetRuntimeObj()->Value<s32>(RaceKeys::kNumLaps), 5);
    EXPECT_TRUE(c->GetIndex()->mFlags & kRaceFlag_CopsInRace);
    EXPECT_TRUE(c->GetIndex()->mFlags & kRaceFlag_IsPracticeMode);
    EXPECT_TRUE(c->GetIndex()->mFlags & kRaceFlag_CustomRace);
    c->SetEventId("ABCDEFGHIJKL");
    EXPECT_STREQ(c->GetEventID(), "ABCDEFGHI") << "nine characters kept";
    // The hash covers all twelve characters although only nine are kept, so hashing the text that
    // GetEventID returns would not find this race.
    EXPECT_EQ(c->GetEventHash(), Attrib::StringHash32("ABCDEFGHIJKL"));
}

TEST_F(RaceCatalogueTest, ReversedCheckpointsRunBackwardsAndTurnRound) {
    GRaceCustom* c = mDatabase->AllocCustomRace(Race(0));
    ASSERT_EQ(c->GetNumCheckpoints(), 5u);
    UMath::Vector3 forward4, back0, dir4, backDir0;
    // The forward values are read before SetReversed, since from then on the same getters answer
    // for the reversed order. With five checkpoints, reversed index 0 is forward index 4: the same
    // place, facing the other way.
    c->GetCheckpointPosition(4, forward4);
    c->GetCheckpointDirection(4, dir4);
    c->SetReversed(true);
    c->GetCheckpointPosition(0, back0);
    c->GetCheckpointDirection(0, backDir0);
    EXPECT_FLOAT_EQ(back0.x, forward4.x);
    EXPECT_FLOAT_EQ(back0.y, forward4.y);
    EXPECT_FLOAT_EQ(back0.z, forward4.z);
    EXPECT_NEAR(backDir0.x, -dir4.x, 1e-5f);
    EXPECT_NEAR(backDir0.z, -dir4.z, 1e-5f);
    // Two zero vectors would also pass the negation checks above, so this makes sure that a
    // direction was found. At cp4's 40 degrees the two parts add up to about 1.4.
    EXPECT_GT(std::fabs(dir4.x) + std::fabs(dir4.z), 0.5f) << "a real direction";
    UMath::Vector3 p;
    c->GetCheckpointPosition(5, p); // beyond the list: nothing, as forwards
    EXPECT_FLOAT_EQ(p.x + p.y + p.z, 0.0f);
}

TEST_F(RaceCatalogueTest, ALayoutGivesAtMostSixteenCheckpoints) {
    GRaceParameters* r = Race(10);
    ASSERT_EQ(r->GetNumCheckpoints(), GRaceParameters::kMaxCheckpoints);
    UMath::Vector3 p, q;
    r->GetCheckpointPosition(14, p);
    r->GetCheckpointPosition(4, q);
    EXPECT_FLOAT_EQ(p.x + p.z, q.x + q.z) << "the fifteenth is cp4 again";
    // Two missing positions would compare equal as zero vectors; this rules that out.
    EXPECT_GT(std::fabs(q.x) + std::fabs(q.z), 1.0f);
    r->GetCheckpointPosition(16, p); // the seventeenth is ignored: no position
    EXPECT_FLOAT_EQ(p.x + p.y + p.z, 0.0f);
}

TEST_F(RaceCatalogueTest, TheSkipFEStartShapesItsRace) {
    GSkipFERaceOptions o;
    o.mRaceID = "E0";
    o.mReversed = true;
    o.mNumLaps = 4;
    o.mTrafficDensity = 30;
    o.mNumOpponents = 3;
    o.mDifficulty = 2;
    o.mContext = 1;
    GRaceCustom* c = mDatabase->HandleSkipFEOptions(o);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(mDatabase->GetStartupRace(), c);
    EXPECT_EQ(mDatabase->GetStartupRaceContext(), 1);
    EXPECT_TRUE(c->IsFreed()) << "freed at once, kept as the startup race";
    EXPECT_TRUE(c->IsReversed());
    EXPECT_EQ(c->GetNumLaps(), 4) << "a looping race takes the laps";
    EXPECT_EQ(c->GetNumOpponents(), 3u);
    EXPECT_EQ(c->GetRuntimeObj()->Value<s32>(RaceKeys::kTrafficLevel), 30);
    EXPECT_EQ(c->GetRuntimeObj()->Value<s32>(RaceKeys::kDifficultyLevel), 100);
    // The refusal comes from the startup race still held, not from a lack of slots: the same
    // options would succeed again once ClearStartupRace has run.
    EXPECT_EQ(mDatabase->HandleSkipFEOptions(o), nullptr) << "one startup race at a time";
    mDatabase->ClearStartupRace();

    o.mRaceID = "E3"; // not looping: its own laps stay
    c = mDatabase->HandleSkipFEOptions(o);
    ASSERT_NE(c, nullptr);
    // The options still ask for four laps, but race 3 has no loop flag, so its copy keeps the two
    // from the pack.
    EXPECT_EQ(c->GetNumLaps(), 2);
    mDatabase->ClearStartupRace();
    o.mRaceID = "NoSuchRace";
    EXPECT_EQ(mDatabase->HandleSkipFEOptions(o), nullptr);
    // Both startup races were already freed, so clearing them emptied their slots, and the failed
    // lookup allocated nothing.
    EXPECT_EQ(mDatabase->GetCustomRaceCount(), 0u);
}

TEST(ProgressionWrapper, RoundTripsBothHalvesAndIsRefreshedWhileAlive) {
    struct Counting : GProgressionActivityWrapper {
        using GProgressionActivityWrapper::GProgressionActivityWrapper;
        void RefreshProgress() override { ++mRefreshes; }
        int mRefreshes = 0;
    };
    Counting a(K("tier_a"));
    a.SetProgress(0, 0x1234);
    // The two halves take 16 bits each, four bytes in all. 0xFEDC has its top bit set, so a half
    // read back as a signed number would come out negative and fail the comparison.
    a.SetProgress(1, 0xFEDC);
    unsigned char bytes[4] = {};
    EXPECT_EQ(a.Serialize(bytes), 4);
    Counting b(K("tier_b"));
    EXPECT_EQ(b.Deserialize(bytes), 4);
    EXPECT_EQ(b.GetProgress(0), 0x1234);
    EXPECT_EQ(b.GetProgress(1), 0xFEDC);
    {
        // The third wrapper registers itself when made and leaves the list at the closing brace.
        // The refresh that follows must reach just the two that are left; an entry left behind
        // would be a call on a dead object.
        Counting gone(K("tier_c"));
        EXPECT_EQ(GProgressionActivityWrapper::Count(), 3u);
    }
    GRaceDatabase::RefreshProgression();
    EXPECT_EQ(a.mRefreshes + b.mRefreshes, 2);
    EXPECT_EQ(GProgressionActivityWrapper::Count(), 2u) << "a wrapper leaves the list when it ends";
}

TEST_F(RaceCatalogueTest, ALoopsFinishFlareIsOffAtTheStartAndOnAfterATenthOfTheFirstLap) {
    // The fixture loads collections but creates no game objects. Without this step the search for
    // the trigger below would find nothing.
    ASSERT_TRUE(mManager->GetVault(0)->CreateGameplayObjects());
    GTrigger* line = GRuntimeInstance::FindObject<GTrigger>(K("flare_line"));
    ASSERT_NE(line, nullptr);
    // Starts the line enabled, so that the first step proves the update switches it off.
    line->Enable(true);
    GRaceStatus status;
    status.SetRaceParameters(Race(0)); // two laps
    // Race completion in percent: 4 % of two laps is 0.08 of the first.
    struct Step {
        float mCompletion;
        bool mLit;
        int mState;
    } steps[] = {{0.0f, false, GRaceStatus::kFlareOff}, {4.0f, false, GRaceStatus::kFlareOff},
                 {5.0f, true, GRaceStatus::kFlareOn},   {1.0f, true, GRaceStatus::kFlareOn}};
    for (const Step& s : steps) {
        status.SetWeightedMeanCompletion(s.mCompletion);
        status.UpdateFinishFlareVisibility();
        EXPECT_EQ(line->IsEnabled(), s.mLit) << s.mCompletion;
        EXPECT_EQ(status.GetFinishFlareState(), s.mState) << s.mCompletion;
    }
    status.ResetRaceData();
    EXPECT_EQ(status.GetFinishFlareState(), GRaceStatus::kFlareUntouched);

    // A race that does not loop leaves its line alone.
    line->Enable(true);
    GRaceStatus other;
    other.SetRaceParameters(Race(10));
    other.UpdateFinishFlareVisibility();
    EXPECT_TRUE(line->IsEnabled());
    EXPECT_EQ(other.GetFinishFlareState(), GRaceStatus::kFlareUntouched);
}

} // namespace
