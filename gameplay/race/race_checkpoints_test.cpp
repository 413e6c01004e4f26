// A race's course for the lap-time estimate read from its parameters: start,
// checkpoints and finish in order, and the speed traps of a sector race from
// its trap list's triggers; a race listing more than the course holds, a trap
// list naming no trigger, and a race of a kind without traps.
#include "gameplay/gameplay_test_support.h"
#include "gameplay/objects/triggers.h"
#include "gameplay/race/race_checkpoints.h"
#include "gameplay/race/race_parameters.h"
#include "platform/os_report.h"

#include <string>

namespace {

using namespace GameplayTest;

// The report sink below is a lambda without captures, so the text it gathers has to live outside
// the fixture.
std::string sReports;

// Build writes a gameplay vault in memory, loads it and creates its objects, so it has to run
// before a GRaceParameters is made for "the_race" or a trigger is looked up with T. TearDown takes
// the same state down again.
class RaceCheckpoints : public Fixture {
protected:
    // A looping layout of n checkpoints and a race of the variant whose trap
    // list names the given triggers ("trap0" .. "trap4" exist, 10 to 14 m wide).
    void Build(int checkpoints, int variant, const std::vector<const char*>& traps) {
        kltools::GameplayVaultSpec core;
        core.mName = "gpcore";
        core.mWithDatabase = core.mWithClass = true;
        core.mExtraDefinitions = kltools::GameplayRaceDefinitions();
        core.mExtraDefinitions.push_back({"Width", kltools::GameplayAttributeDef::Kind::Float});
        // The trap list attribute goes by this same string in the race's references below; the two
        // have to match for the list to be found.
        core.mExtraDefinitions.push_back({"0x822179D1", kltools::GameplayAttributeDef::Kind::ReferenceArray});
        core.mCollections = kltools::GameplayTemplateSpecs();
        GameplayCollectionSpec raceTemplate;
        raceTemplate.mName = "race";
        raceTemplate.mIsTemplate = true;
        raceTemplate.mParent = Gameplay::kActivityTemplateKey;
        core.mCollections.push_back(raceTemplate);

        // The instance is made from the template "race" and then renamed, so that its key differs
        // from the template's. The tests find it as K("the_race").
        GameplayCollectionSpec race = Instance("race", K("race"), TemplateBinding::Activity);
        race.mName = "the_race";
        race.mInts = {{"Variant", variant}};
        race.mReferences = {{"TrackLayout", {K("layout")}, false}};
        race.mBools = {{"IsLoopingRace", true}};
        std::vector<u32> trapKeys;
        // A name without a trigger still gives a key, which is how "nothere" becomes a list entry
        // that finds nothing.
        for (const char* t : traps) trapKeys.push_back(K(t));
        // With no traps the race gets no list attribute at all, rather than an empty one.
        if (!traps.empty()) race.mReferences.push_back({"0x822179D1", trapKeys, true});
        core.mCollections.push_back(race);

        GameplayCollectionSpec layout = Instance("layout", Gameplay::kTrackLayoutTemplateKey, TemplateBinding::TrackLayout);
        std::vector<u32> cps;
        for (int i = 0; i < checkpoints; ++i) {
            const std::string name = "cp" + std::to_string(i);
            GameplayCollectionSpec cp = Instance(name.c_str(), Gameplay::kTriggerTemplateKey, TemplateBinding::Trigger);
            // The checkpoints differ in this coordinate alone (cp0 at 100, cp1 at 200), and the
            // sector race test tells them apart by their z.
            cp.mPosition[0] = 100.0f * float(i + 1);
            core.mCollections.push_back(cp);
            cps.push_back(K(name.c_str()));
        }
        // One trigger serves as both start and finish, as on a circuit.
        layout.mReferences = {{"Checkpoint", cps, true}, {"racefinish", {K("start")}, false},
                              {"racestart", {K("start")}, false}};
        core.mCollections.push_back(layout);
        GameplayCollectionSpec start = Instance("start", Gameplay::kTriggerTemplateKey, TemplateBinding::Trigger);
        start.mPosition[1] = 40.0f;
        start.mRotation = 90.0f;
        core.mCollections.push_back(start);
        // All five traps exist whatever the race lists, each with its own width and place, so a
        // mixed-up order shows in the values.
        for (int i = 0; i < 5; ++i) {
            const std::string name = "trap" + std::to_string(i);
            GameplayCollectionSpec t = Instance(name.c_str(), Gameplay::kTriggerTemplateKey, TemplateBinding::Trigger);
            t.mFloats = {{"Width", 10.0f + float(i)}};
            t.mPosition[1] = -50.0f * float(i + 1);
            t.mRotation = 180.0f;
            core.mCollections.push_back(t);
        }
        Load({kltools::BuildGameplayVault(core)}, {"gpcore"});
        // The manager is in place before the vault's objects are created.
        GManager::mObj = &mManager;
        ASSERT_TRUE(Vault(0).CreateGameplayObjects());
    }
    void TearDown() override {
        // Puts the earlier sink back even when a test ends between capturing and restoring.
        PlatformSetReportSink(mPreviousSink);
        mVaults.clear();
        mManager.FreeAllIcons();
        // The pointer leads into this fixture, which is destroyed after each test, so it must not
        // stay set.
        GManager::mObj = nullptr;
        Fixture::TearDown();
    }
    void CaptureReports() {
        // The string outlives a single test, so text from an earlier case is dropped before
        // capturing starts.
        sReports.clear();
        mPreviousSink = PlatformSetReportSink([](const char* text) { sReports += text; });
    }
    // Finds a trigger by key through the same lookup that GetRaceCheckpoints uses, so both see the
    // same object.
    static GTrigger* T(const char* name) { return GRuntimeInstance::FindObject<GTrigger>(K(name)); }
    PlatformReportSink mPreviousSink = nullptr;
};

// Compares x, y and z only; w is left out because the wanted vector has none.
void ExpectAt(const UMath::Vector4& got, const UMath::Vector3& want, const char* what) {
    EXPECT_FLOAT_EQ(got.x, want.x) << what;
    EXPECT_FLOAT_EQ(got.y, want.y) << what;
    EXPECT_FLOAT_EQ(got.z, want.z) << what;
}

TEST_F(RaceCheckpoints, ASectorRaceIsItsStartCheckpointsFinishAndTheTriggersOfItsTrapList) {
    // The traps are listed against their numbering, so that list order can be told from the order
    // of creation.
    Build(2, 4, {"trap1", "trap0"});
    GRaceParameters race(K("the_race"), nullptr);
    // Without variant 4 the trap list would not be read, and the trap checks below would fail for
    // a reason of their own.
    ASSERT_EQ(GRaceParameters::GetRaceVariant(race.GetRaceType()), 4);
    WRaceCheckpoints c;
    EXPECT_TRUE(GetRaceCheckpoints(race, c)) << "a looping race";
    // Start, two checkpoints and finish: 2 + 2 = 4.
    ASSERT_EQ(c.mCount, 4u);
    EXPECT_EQ(c.mListedCheckpoints, 2u);
    UMath::Vector3 p, d;
    race.GetStartPosition(p);
    race.GetStartDirection(d);
    ExpectAt(c.mPositions[0], p, "start");
    ExpectAt(c.mDirections[0], d, "start direction");
    for (unsigned i = 0; i < 2; ++i) {
        race.GetCheckpointPosition(i, p);
        ExpectAt(c.mPositions[i + 1], p, "checkpoint");
    }
    // The loop above takes its wanted values from the race itself, so it would also pass if both
    // indices gave the same checkpoint.
    EXPECT_NE(c.mPositions[1].z, c.mPositions[2].z) << "two different checkpoints";
    race.GetFinishPosition(p);
    ExpectAt(c.mPositions[3], p, "finish");
    // The traps in the list's order, each its trigger's centre, passage and width.
    ASSERT_EQ(c.mNumTraps, 2u);
    const char* order[] = {"trap1", "trap0"};
    for (unsigned i = 0; i < 2; ++i) {
        const GTrigger* t = T(order[i]);
        // Stops the test before a missing trigger is dereferenced.
        ASSERT_NE(t, nullptr);
        EXPECT_FLOAT_EQ(c.mTraps[i].position.x, t->GetPosition().x) << i;
        EXPECT_FLOAT_EQ(c.mTraps[i].position.z, t->GetPosition().z) << i;
        EXPECT_FLOAT_EQ(c.mTraps[i].direction.x, t->GetDirection().x) << i;
        EXPECT_FLOAT_EQ(c.mTraps[i].direction.z, t->GetDirection().z) << i;
        EXPECT_FLOAT_EQ(c.mTraps[i].width, t->GetDimensions().x) << i;
    }
    // Fixed numbers from Build, independent of the trigger lookup: trap1 is 10 + 1 = 11 wide,
    // trap0 is 10.
    EXPECT_FLOAT_EQ(c.mTraps[0].width, 11.0f);
    EXPECT_FLOAT_EQ(c.mTraps[1].width, 10.0f);
}

// What the course cannot hold is counted (the estimate then gives no times);
// a trap list naming no trigger times no trap.
struct CourseCase {
    // The rows below fill these fields by position, so their order here must match the rows.
    int mCheckpoints, mVariant;
    std::vector<const char*> mTraps;
    unsigned mCount, mListedCheckpoints, mNumTraps, mListedTraps;
    const char* mReport; // "" for none
};
// mCount is the checkpoints read plus start and finish: 16 + 2 = 18 in the first row, 1 + 2 = 3 in
// the others.
const CourseCase kCourseCases[] = {
    {17, 4, {}, 18, 17, 0, 0, ""},                                         // 16 read, 17 listed
    {1, 4, {"trap0", "trap1", "trap2", "trap3", "trap4"}, 3, 1, 4, 5, ""}, // 4 read, 5 listed
    {1, 4, {"trap0", "nothere"}, 3, 1, 0, 0, "speed trap 1 names trigger"},
    {1, 3, {"trap0"}, 3, 1, 0, 0, ""}, // a grip race times no trap
};

// Adds the table row to the fixture, so the parametrised test can use Build and CaptureReports as
// they are.
class RaceCourseLimits : public RaceCheckpoints, public ::testing::WithParamInterface<CourseCase> {};

TEST_P(RaceCourseLimits, WhatTheCourseCannotHoldIsCountedAndATrapListWithoutItsTriggerTimesNoTrap) {
    const CourseCase& c = GetParam();
    Build(c.mCheckpoints, c.mVariant, c.mTraps);
    GRaceParameters race(K("the_race"), nullptr);
    WRaceCheckpoints out;
    // Capturing starts after Build, so reports made while loading do not mix with those of the
    // call under test.
    CaptureReports();
    GetRaceCheckpoints(race, out);
    // The earlier sink is back before the checks run; sReports keeps the captured text for them.
    PlatformSetReportSink(mPreviousSink);
    EXPECT_EQ(out.mCount, c.mCount);
    EXPECT_EQ(out.mListedCheckpoints, unsigned(c.mListedCheckpoints));
    EXPECT_EQ(out.mNumTraps, c.mNumTraps);
    EXPECT_EQ(out.mListedTraps, c.mListedTraps);
    // Only part of the message is searched for, so a row need not spell out the race and trigger
    // keys printed around it.
    if (*c.mReport != '\0') { EXPECT_NE(sReports.find(c.mReport), std::string::npos) << sReports; }
}
// Runs the test once for each row of the table, with a fresh fixture and vault each time.
INSTANTIATE_TEST_SUITE_P(Cases, RaceCourseLimits, ::testing::ValuesIn(kCourseCases));

} // namespace
