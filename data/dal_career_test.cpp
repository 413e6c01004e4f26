// The career ids and the career commands over a fake game: cash net of the
// cart, flags raised only, the adaptive difficulty's scale, repair markers in
// and out of a career hub, damage levels and repair costs, the progress
// percentage, repairs that cannot be paid, and quitting a hub.
#include "data/dal_career.h"
#include "data/dal_career_commands.h"
#include "data/dal_manager.h"
#include "data/dal_test_game.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

// Only kCar is given an entry in the fake's car table, so kOtherCar serves as the handle of a car
// without a record.
constexpr uint32_t kCar = 0x100, kOtherCar = 0x200;
constexpr uint32_t kHubStyle = DALCareer::kHubStyleKey;

// A test with a table of cases needs a new game for each of them. Such loops call TearDown, assign
// a fresh FakeGame and call SetUp. The calls pair up with gtest's own, since gtest runs SetUp
// before the body and TearDown after it.
class Career : public ::testing::Test {
public:
    // The value of 20000 is part of the starting state because expected costs build on it: one
    // percent of it is the 200 seen in several cases.
    void SetUp() override {
        gTheDALManager.Init();
        g().mCars[kCar].mValue = 20000;
    }
    void TearDown() override { gTheDALManager.ReleaseInterfaces(); }
    // Returns the one game held by mScope by reference, so a test resets the state by assigning
    // over it and later calls see the new state.
    FakeGame& g() { return mScope.mGame; }
    DALCareerRecord& r() { return g().mRecord; }
    // A current career race day (no challenge), the game racing in it.
    FakeHub& EnterCareerHub(uint32_t key = 0x4444) {
        FakeHub& hub = g().AddHub(key);
        hub.mAttribs[kHubStyle] = DALCareer::kCareerRaceDay;
        // The current hub is an index into mHubs, so it has to be taken after AddHub has appended
        // the hub.
        g().mCurrent = int(g().mHubs.size()) - 1;
        // Flow 6 is racing. A new FakeGame starts outside it, which is why the front-end cases set
        // no flow.
        g().mFlow = 6;
        return hub;
    }
    // Folds the answer and the output into one number. A served read gives the value. A refused
    // one gives -1000 minus the output: -1077 means the 77 was left untouched, and -1000 means the
    // read was refused but the output was set to 0.
    int Get(int id, int a1 = -1, int a2 = -1) {
        int out = 77;
        return gTheDALManager.GetInt(id, out, a1, a2) ? out : -1000 - out;
    }
    ScopedGame mScope;
};

// Each case runs one or more reads and writes through the manager and returns a single int, so a
// table can check the return value and the state left behind together.
TEST_F(Career, IdsReadAndChangeTheRecord) {
    struct Case {
        const char* mName;
        std::function<int(Career&)> mRun;
        int mExpected;
    };
    // Several results are packed as decimal digits. For tips, 101 is 1 * 100 + 0 * 10 + 1: tip 66
    // accepted, tip 67 refused, tip 66 read back as shown. For controller loads, 255 plus one
    // wraps to 0 and the next load gives 1, so 0 * 10 + 1 is 1. For the custom race day, damage
    // 2.5 is kept as level 2 and read as level 2, which gives 22.
    const Case cases[] = {
        {"cash net of the cart", [](Career& t) { t.r().mCash = 10000; t.g().mCart = 2500; return t.Get(6005); }, 7500},
        {"set cash stores the cash itself",
         [](Career& t) { t.g().mCart = 2500; gTheDALManager.SetInt(6005, 7500); return t.r().mCash; }, 7500},
        {"increment cash spends", [](Career& t) { t.r().mCash = 100; gTheDALManager.IncrementInt(6005, -30); return t.r().mCash; }, 70},
        {"career started set 0 answers 0, keeps bit 0",
         [](Career& t) { t.r().mFlags = 1; return gTheDALManager.SetInt(6007, 0) * 10 + int(t.r().mFlags & 1); }, 1},
        {"career started set 0 does not raise it", [](Career& t) { gTheDALManager.SetInt(6007, 0); return int(t.r().mFlags); }, 0},
        {"career completed raised by 0", [](Career& t) { return gTheDALManager.SetInt(6010, 0) * 100 + int(t.r().mFlags); }, 108},
        {"last drag king: bit 8", [](Career& t) { gTheDALManager.SetInt(6033, 1); return int(t.r().mFlags >> 8) * 10 + t.Get(6033); }, 11},
        {"adaptive difficulty 2.0 stores full scale", [](Career& t) { gTheDALManager.SetFloat(6000, 2.0f); return int(t.r().mAdaptiveDifficulty); }, 32767},
        {"adaptive difficulty -0.5", [](Career& t) { gTheDALManager.SetFloat(6000, -0.5f); return int(t.r().mAdaptiveDifficulty); }, -16383},
        {"adaptive difficulty only as a float", [](Career& t) { return t.Get(6000); }, -1077},
        {"controller loads add one whatever the amount",
         [](Career& t) { t.r().mControllerConfigLoads = 255; gTheDALManager.IncrementInt(6014, 5); const int wrapped = t.Get(6014); gTheDALManager.IncrementInt(6014, 5); return wrapped * 10 + t.Get(6014); }, 1},
        {"tutorial bits masked", [](Career& t) { gTheDALManager.SetInt(6013, 0x105); return t.Get(6013, 0x0F); }, 5},
        {"tip 66 shown, 67 refused",
         [](Career& t) { const int a = gTheDALManager.SetInt(6019, 66); const int b = gTheDALManager.SetInt(6019, 67); return a * 100 + b * 10 + t.Get(6019, 66); }, 101},
        {"player 2 has no car", [](Career& t) { return t.Get(6002, 2); }, -1077},
        {"no record: cash not answered", [](Career& t) { t.g().mHasRecord = false; return t.Get(6005); }, -1077},
        // Outside a career hub the record holds the markers.
        {"markers in the front end's free-style hub",
         [](Career& t) { FakeHub& h = t.EnterCareerHub(); h.mAttribs[kHubStyle] = 2; return gTheDALManager.SetInt(6017, 3, 0) * 10 + t.Get(6017, 0); }, 13},
        // In a career hub the marker manager holds them.
        {"career hub: set refused", [](Career& t) { t.EnterCareerHub(); return gTheDALManager.SetInt(6017, 3, 0); }, 0},
        {"career hub: use one without a marker", [](Career& t) { t.EnterCareerHub(); return gTheDALManager.IncrementInt(6017, -1, 0); }, 0},
        {"career hub: use one", [](Career& t) { t.EnterCareerHub(); t.g().mMarkers[15] = 1; return gTheDALManager.IncrementInt(6017, -1, 0) * 10 + t.g().mMarkers[15]; }, 10},
        {"career hub: two at once refused", [](Career& t) { t.EnterCareerHub(); t.g().mMarkers[15] = 3; return gTheDALManager.IncrementInt(6017, -2, 0) * 10 + t.g().mMarkers[15]; }, 3},
        {"career hub: totalled markers are kind 16", [](Career& t) { t.EnterCareerHub(); t.g().mMarkers[16] = 4; return t.Get(6018, 0); }, 4},
        {"front end: damage 0 clears the repair cost",
         [](Career& t) { t.g().mCars[kCar] = {2.5f, 700, 0, 20000}; const int served = gTheDALManager.SetFloat(6024, 0.0f, int(kCar), 0); return served * 100 + int(t.g().mCars[kCar].mDamage) * 10 + t.g().mCars[kCar].mCost; }, 100},
        {"front end: damage sets its repair cost",
         [](Career& t) { gTheDALManager.SetFloat(6024, 1.0f, int(kCar), 0); return t.g().mCars[kCar].mCost; }, 200},
        {"career hub: damage level of a car", [](Career& t) { t.EnterCareerHub(); t.g().mCars[kCar].mDamage = 2.0f; return t.Get(6021, int(kCar), 0); }, 2},
        {"a car without record: damage not answered", [](Career&) { float f = 5.0f; return gTheDALManager.GetFloat(6024, f, int(kOtherCar), 0) * 10 + int(f); }, 0},
        {"custom race day keeps a level",
         [](Career& t) { FakeHub& h = t.EnterCareerHub(); h.mCustom = true; gTheDALManager.SetFloat(6024, 2.5f, int(kCar), 1); return t.r().mCustomHubDamage[1] * 10 + t.Get(6021, int(kCar), 1); }, 22},
        {"no hub outside the front end: damage not answered", [](Career& t) { t.g().mFlow = 6; return t.Get(6021, int(kCar), 0) * 0 + gTheDALManager.SetFloat(6024, 1.0f, int(kCar), 0); }, 0},
    };
    for (const Case& c : cases) {
        // The interfaces are released before the game under them is replaced, and SetUp comes last
        // because a fresh FakeGame has lost the car value it sets.
        TearDown();
        g() = FakeGame{};
        SetUp();
        EXPECT_EQ(c.mRun(*this), c.mExpected) << c.mName;
    }
    // Drops what the last case left behind. The interfaces stay initialised, as the reads below go
    // through the manager.
    g() = FakeGame{};
    float f = 0.0f;
    // The stored value is a signed 16-bit fraction of 32767. Thus -32768 / 32767 lies just below
    // -1 and the read has to clamp it, while 32767 gives exactly 1.0. On the way in, -0.5 becomes
    // -16383.5 and is cut to -16383.
    r().mAdaptiveDifficulty = int16_t(-32768);
    ASSERT_EQ(gTheDALManager.GetFloat(6000, f), 1);
    EXPECT_EQ(f, -1.0f) << "read clamped";
    r().mAdaptiveDifficulty = 32767;
    gTheDALManager.GetFloat(6000, f);
    EXPECT_EQ(f, 1.0f);
}

TEST_F(Career, DamageLevelsFromAmounts) {
    // A level is the whole part of the amount, held between 0 and 3: 1.999 is still level 1, 7.0
    // is level 3 and -1.0 is level 0. The pairs sit on both sides of each boundary.
    const std::pair<float, int> cases[] = {{0.0f, 0}, {0.99f, 0}, {1.0f, 1}, {1.999f, 1}, {2.0f, 2},
                                           {2.999f, 2}, {3.0f, 3}, {7.0f, 3}, {-1.0f, 0}};
    for (auto [amount, level] : cases) EXPECT_EQ(DALCareerHelpers::DamageFloatToLevel(amount), level) << amount;
    // Turning a level into an amount and back must give the same level, so the amount for a level
    // may not fall below that level's lower boundary.
    for (int level : {0, 1, 2, 3})
        EXPECT_EQ(DALCareerHelpers::DamageFloatToLevel(DALCareerHelpers::DamageLevelToFloat(level)), level);
    // A level outside 0 to 3 turns into no damage and is not held at the highest level. The same
    // goes for the database level on the next line.
    EXPECT_EQ(DALCareerHelpers::DamageLevelToFloat(4), 0.0f);
    EXPECT_EQ(DALCareerHelpers::DamageVehicleDBToDALCareerLevel(5), 0);
}

// A car is unlocked with the tier its front-end entry names; the ninth tier
// is the last an index can name.
TEST_F(Career, ACarIsUnlockedWithTheTierItsFrontEndEntryNames) {
    // Each case unlocks exactly one tier, so a result of 1 shows that the car's index led to that
    // very tier. Index 8 leads to 0x053833F3, the last entry of kKingTiers.
    struct Case {
        const char* mWhat;
        bool mCareer;
        int mIndex; // -1: the car has no front-end entry
        uint32_t mUnlockedTier;
        int mExpected; // -1000 - 77: not handled
    } cases[] = {
        {"start tier unlocked", true, 0, 0x7ACAB1AF, 1},
        {"second tier locked", true, 1, 0x7ACAB1AF, 0},
        {"second tier unlocked", true, 1, 0x446F3129, 1},
        {"ninth tier", true, 8, 0x053833F3, 1},
        {"index past the tiers", true, 9, 0x053833F3, -1077},
        {"no front-end entry", true, -1, 0x7ACAB1AF, -1077},
        {"no career", false, 0, 0x7ACAB1AF, -1077},
    };
    for (const Case& c : cases) {
        g().mCareer = c.mCareer;
        // The game is not replaced between these cases, so both maps are emptied. Otherwise a tier
        // unlocked earlier would make a later locked case pass as unlocked.
        g().mTierUnlocked.clear();
        g().mTierUnlocked[c.mUnlockedTier] = true;
        g().mCarTierIndex.clear();
        // For -1 the entry is left out of the map altogether, which makes the id unanswered rather
        // than answered with 0.
        if (c.mIndex >= 0) g().mCarTierIndex[kCar] = c.mIndex;
        EXPECT_EQ(Get(6016, int(kCar)), c.mExpected) << c.mWhat;
    }
}

// The name has room for 64 characters with its terminator, so 63 letters fit and 64 do not. A name
// that is too long is refused whole, not cut.
TEST_F(Career, TheCarNameMustFitWhole) {
    // The interface is built directly and called without the manager, so the buffer size and the
    // return values tested are its own.
    DALCareer career(6);
    const std::string fits(63, 'a'), tooLong(64, 'b');
    EXPECT_EQ(career.SetString(6052, tooLong.c_str(), -1, -1, -1, -1), 0);
    EXPECT_EQ(career.SetString(6052, fits.c_str(), -1, -1, -1, -1), 1);
    // The name was set outside a race, but reading it is answered in flow 6. Without this line the
    // small-buffer check would fail for the flow and prove nothing about the size.
    g().mFlow = 6;
    // One byte short of 64. The text in it shows that a refused read leaves the caller's buffer as
    // it was.
    char small[63] = "keep";
    EXPECT_EQ(career.GetString(6052, small, sizeof small, -1, -1, -1), 0) << "a buffer under 64";
    EXPECT_STREQ(small, "keep");
    char buffer[64];
    ASSERT_EQ(career.GetString(6052, buffer, sizeof buffer, -1, -1, -1), 1);
    EXPECT_EQ(std::string(buffer), fits);
    // Same buffer and same stored name as in the read that worked, so the flow alone causes the
    // refusal.
    g().mFlow = 3;
    EXPECT_EQ(career.GetString(6052, buffer, sizeof buffer, -1, -1, -1), 0) << "only while racing";
}

// The six king hubs, all dominated: repairs are free.
void DefeatAllKings(FakeGame& g) {
    // The hubs are added without making any of them current, so the game stays in the front end
    // and the cost is 0 because of the kings alone.
    for (uint32_t key : {0xB1C976EFu, 0x882A5A72u, 0xD8243C7Cu, 0xFA5D360Au, 0xB417E552u, 0x258D62FCu})
        g.AddHub(key).mCareerDominated = true;
}

// The cost is a percentage of the car's value, chosen by the damage and cut down to a multiple of
// ten. One percent of 123490 is 1234.9, which becomes 1230. In a career hub the resale value kept
// in the player's hub slot is used instead: 30 percent of 1000 is 300, though the car's own value
// is 0.
TEST_F(Career, RepairCostFollowsTheDamageAndTheCarValue) {
    struct Case {
        const char* mName;
        float mDamage;
        int mValue;
        int mExpected;
        std::function<void(Career&)> mArrange;
    };
    // The percentage is not a straight line between levels: 1.0 costs 1 percent, 1.5 costs 2
    // percent and 2.0 costs 5 percent. Entry 4 of the collection's percentages replaces the 30
    // percent of a totalled car, so 10 percent of 20000 is 2000.
    const Case cases[] = {
        {"no cost below level one", 0.5f, 20000, 0, nullptr},
        {"level one: 1 %", 1.0f, 20000, 200, nullptr},
        {"half way: 2 %", 1.5f, 20000, 400, nullptr},
        {"level two: 5 %", 2.0f, 20000, 1000, nullptr},
        {"totalled: 30 %", 3.0f, 20000, 6000, nullptr},
        {"cut to tens", 1.0f, 123490, 1230, nullptr},
        {"all kings defeated", 3.0f, 20000, 0, [](Career& t) { DefeatAllKings(t.g()); }},
        {"no active blueprint in the front end", 3.0f, 20000, 0, [](Career& t) { t.g().mCars[kCar].mBlueprint = 3; }},
        {"the collection's percentages",
         3.0f, 20000, 2000, [](Career& t) { t.g().mHasPercentages = true; t.g().mPercentages[4] = 10.0f; }},
        {"a hub car's resale value", 3.0f, 0, 300,
         [](Career& t) { t.EnterCareerHub(); t.r().mHubCarHandle[0][2] = kCar; t.r().mHubCarResale[0][2] = 1000.0f; }},
        {"no career hub in a race", 3.0f, 20000, 0, [](Career& t) { t.EnterCareerHub().mChallenge = true; t.r().mHubCarHandle[0][0] = kCar; t.r().mHubCarResale[0][0] = 1000.0f; }},
    };
    for (const Case& c : cases) {
        TearDown();
        g() = FakeGame{};
        SetUp();
        // This overwrites the 20000 from SetUp, and it comes before mArrange so that a case can
        // still change the car afterwards.
        g().mCars[kCar].mValue = c.mValue;
        if (c.mArrange) c.mArrange(*this);
        // The damage is passed in and need not match the car's record, which stays undamaged here.
        // Player 0 matches the first index of the hub slots that the cases fill.
        DALCareerCommands::GetCarRepairCost cost(kCar, c.mDamage, 0);
        cost.Execute();
        EXPECT_EQ(cost.mRepairCost, c.mExpected) << c.mName;
    }
}

// Hubs of a tier: counted career race days, dominated or not.
void AddTierHubs(FakeGame& g, uint32_t tier, int count, bool dominated, int org = 0) {
    for (int i = 0; i < count; ++i) {
        // The key is built from the number of hubs so far, which grows with each hub added, so the
        // hubs of one tier get different keys.
        FakeHub& hub = g.AddHub(tier + uint32_t(g.mHubs.size()) + 1);
        // Without the race day style the progress would not count the hub, whether dominated or
        // not.
        hub.mAttribs[kHubStyle] = DALCareer::kCareerRaceDay;
        hub.mCareerDominated = dominated;
        hub.mOrg = org;
        // Tiers refer to their hubs by index into mHubs, so hubs may be appended later but not
        // removed from the middle.
        g.mTierHubs[tier].push_back(int(g.mHubs.size()) - 1);
    }
}

// The steps build on one another in the same game, so every expected percentage depends on all the
// hubs and flags added before it.
TEST_F(Career, ProgressCountsDominatedHubsTiersAndOrganisations) {
    using DALCareerCommands::kKingTiers;
    using DALCareerCommands::kRegularTiers;
    using DALCareerCommands::kTopTiers;
    // A new command is made for each reading, so no count from an earlier Execute can carry over.
    auto percent = [] {
        DALCareerCommands::CalcCareerProgression c;
        c.Execute();
        return c.mPercentComplete;
    };
    // Every organisation holds an undominated counted hub.
    for (int org = 0; org < 7; ++org) AddTierHubs(g(), kRegularTiers[0], 1, false, org);
    EXPECT_EQ(percent(), 0);
    // Starts at -1 so that the 0.0 expected below must have been written by the read. Id 6011
    // gives the same progress as the command, as a float.
    float out = -1.0f;
    ASSERT_EQ(gTheDALManager.GetFloat(6011, out), 1);
    EXPECT_EQ(out, 0.0f);

    // A king tier's six dominated hubs add 4; its domination adds 5.
    AddTierHubs(g(), kKingTiers[1], 6, true, 1);
    EXPECT_EQ(percent(), 4);
    // A tier's domination is a flag of its own in the fake. Dominating all six hubs did not set
    // it, which lets the two shares be checked apart.
    g().mTierDominated[kKingTiers[1]] = true;
    EXPECT_EQ(percent(), 9);
    // A hub flagged out of the count is not counted.
    g().mHubs.back().mAttribs[DALCareerCommands::kUncountedAttribs[2]] = 1;
    // The last three hubs belong to the king tier, and each gets a different one of the three
    // flags, so any single flag must be enough. Three of the six hubs still count and the tier
    // stays dominated, which takes 9 down to 8.
    g().mHubs[g().mHubs.size() - 2].mAttribs[DALCareerCommands::kUncountedAttribs[0]] = 1;
    g().mHubs[g().mHubs.size() - 3].mAttribs[DALCareerCommands::kUncountedAttribs[1]] = 1;
    EXPECT_EQ(percent(), 8);

    // Everything dominated: never above 100.
    for (FakeHub& hub : g().mHubs) hub.mCareerDominated = true;
    // Forty more dominated hubs in each regular tier, 160 in all, put the totals far above the
    // handful used so far.
    for (uint32_t tier : kRegularTiers) AddTierHubs(g(), tier, 40, true);
    for (uint32_t tier : kKingTiers) g().mTierDominated[tier] = true;
    for (uint32_t tier : kTopTiers) g().mTierDominated[tier] = true;
    EXPECT_EQ(percent(), 100);

    // Three from the showdown tier's count plus the three top tiers dominated above make the 6
    // expected.
    g().mTierDominatedCount[kKingTiers[0]] = 3;
    // The counters are uint8_t, so 260 is kept as 260 - 256 = 4.
    g().mTierDominatedCount[kKingTiers[4]] = 260;
    DALCareerCommands::CalcCareerProgression c;
    c.Execute();
    EXPECT_EQ(c.mShowdownsDefeated, 6) << "the showdown tier's count and the top tiers";
    EXPECT_EQ(c.mSpeedKingsDefeated, 4) << "low 8 bits";
}

TEST_F(Career, RepairsThatCannotBePaidChangeNothing) {
    // In the garage: cash 100 against a cost of 200.
    r().mCash = 100;
    // Damage 1.0 with a stored repair cost of 200, on a car worth 20000. The garage command
    // reports this cost and level.
    g().mCars[kCar] = {1.0f, 200, 0, 20000};
    DALCareerCommands::CarDamageInfoFromFE fe(kCar);
    // Execute fills in the cash, cost and level that the command holds, so it has to run before
    // Repair.
    fe.Execute();
    EXPECT_EQ(fe.mRepairCost, 200u);
    EXPECT_EQ(fe.mDamageLevel, 1);
    fe.Repair(DALCareerCommands::kRepairWithCash);
    EXPECT_EQ(r().mCash, 100);
    EXPECT_EQ(g().mCars[kCar].mDamage, 1.0f);
    // With enough cash it pays and clears the damage and the cost.
    r().mCash = 250;
    // The command has its own mCash, so it is run again after the record's cash has changed. The
    // payment then leaves 250 - 200 = 50.
    fe.Execute();
    fe.Repair(DALCareerCommands::kRepairWithCash);
    EXPECT_EQ(r().mCash, 50);
    EXPECT_EQ(g().mCars[kCar].mDamage, 0.0f);
    EXPECT_EQ(g().mCars[kCar].mCost, 0);

    // After a race: a totalled car with repair markers but no totalled-repair marker.
    EnterCareerHub();
    // The race command takes a player and not a car, so the car comes from the player's current
    // car. Its hub slot supplies the resale value: 30 percent of 20000 is the cost of 6000.
    r().mCurrentCar[0] = kCar;
    r().mHubCarHandle[0][0] = kCar;
    r().mHubCarResale[0][0] = 20000.0f;
    g().mMarkers[15] = 2;
    // Damage after a race comes from the player in the race. The car's own record was cleared by
    // the garage repair above and would give level 0.
    g().mPlayerDamage = 3.0f;
    r().mCash = 100000;
    DALCareerCommands::CarDamageInfoFromRace race(0);
    race.Execute();
    EXPECT_EQ(race.mDamageLevel, 3);
    EXPECT_EQ(race.mRepairMarkers, 2);
    EXPECT_EQ(race.mRepairCost, 6000u);
    // Level 3 asks for a marker of kind 16, and the two held are of kind 15. The repair must
    // neither happen nor use up one of them.
    race.Repair(DALCareerCommands::kRepairWithMarker);
    EXPECT_EQ(g().mRepairs, 0);
    EXPECT_EQ(g().mMarkers[15], 2);
    // Cash pays for it.
    race.Repair(DALCareerCommands::kRepairWithCash);
    EXPECT_EQ(g().mRepairs, 1);
    // 100000 less the cost of 6000.
    EXPECT_EQ(r().mCash, 94000);
    // Cash short of the cost.
    r().mCash = 100;
    race.Execute();
    race.Repair(DALCareerCommands::kRepairWithCash);
    EXPECT_EQ(g().mRepairs, 1);
    EXPECT_EQ(r().mCash, 100);
}

// Entry 25 is the default. Three kinds of hub lead elsewhere when dominated for the first time:
// the last showdown to 28 while its flag is still clear, a king intro to 29 and king progress to
// 30. Of these, 28 and 29 also repair the cars in the hub slots.
TEST_F(Career, QuittingAHubPicksTheEntryPoint) {
    constexpr uint32_t kLastShowdown = 0x5DD504CF, kKingProgress = 0xB417E552;
    struct Case {
        const char* mName;
        uint32_t mKey;
        bool mFirstTime;
        bool mFlagSet;
        int mEntry;
        bool mRepaired;
    };
    const Case cases[] = {
        {"last showdown, flag set", kLastShowdown, true, true, 25, false},
        {"last showdown, first time", kLastShowdown, true, false, 28, true},
        {"last showdown, not first time", kLastShowdown, false, false, 25, false},
        {"king intro", 0xD8243C7C, true, false, 29, true},
        {"king progress", kKingProgress, true, false, 30, false},
        {"any other hub", 0x7777, true, false, 25, false},
    };
    for (const Case& c : cases) {
        TearDown();
        g() = FakeGame{};
        SetUp();
        FakeHub& hub = EnterCareerHub(c.mKey);
        hub.mDominatedFirstTime = c.mFirstTime;
        // Set after SetUp, since a flag raised earlier would be lost with the replaced game.
        if (c.mFlagSet) r().mFlags |= DALCareer::kFlagLastShowdown;
        // A damaged car in the second slot, not the first, shows whether the repair goes through
        // the slots.
        r().mHubCarHandle[0][1] = kCar;
        g().mCars[kCar].mDamage = 2.0f;
        DALCareerCommands::CareerHubQuitToFE quit;
        quit.Execute();
        EXPECT_EQ(quit.mEntryPoint, c.mEntry) << c.mName;
        // An assertion that stops the test, because the next line reads the first element. It also
        // catches a hub that is quit twice.
        ASSERT_EQ(g().mQuits.size(), 1u) << c.mName;
        EXPECT_EQ(g().mQuits[0], c.mEntry) << c.mName;
        EXPECT_EQ(g().mCars[kCar].mDamage == 0.0f, c.mRepaired) << c.mName;
        // The flag must be up after both first-time cases: raised by the quit itself in one, left
        // as it was in the other.
        if (c.mKey == kLastShowdown && c.mFirstTime) {
            EXPECT_NE(r().mFlags & DALCareer::kFlagLastShowdown, 0u);
        }
        if (c.mKey == kKingProgress) {
            bool kept = false;
            // Other statistics may be submitted as well, so the whole list is searched for number
            // 16 with the value 1.
            for (auto [stat, value] : g().mSubmitted) kept |= stat == 16 && value == 1.0f;
            EXPECT_TRUE(kept) << "the king progress statistic is submitted";
        }
    }
    // Outside a career race day: entry 25, nothing submitted.
    g() = FakeGame{};
    DALCareerCommands::CareerHubQuitToFE quit;
    quit.Execute();
    EXPECT_EQ(quit.mEntryPoint, 25);
    EXPECT_TRUE(g().mSubmitted.empty());
}

// A career continued in its saved hub goes into it from the front end, as the
// car choice sends the player in; with no hub made current it goes nowhere.
TEST_F(Career, ResumingIntoASavedHubEntersItFromTheFrontEnd) {
    DALCareerCommands::ResumeCareer resume;
    resume.Execute();
    EXPECT_FALSE(r().mHubEntered) << "no hub is current";
    EnterCareerHub();
    // The same command is run a second time. Only the current hub has changed in between, so that
    // is what decides whether the hub is entered.
    resume.Execute();
    EXPECT_TRUE(r().mHubEntered);
}

TEST_F(Career, EnteringACareerHubHandsOutItsMarkers) {
    // The reference is kept because the test later changes the style of this same hub.
    FakeHub& hub = EnterCareerHub();
    hub.mAttribs[DALCareerCommands::kRepairMarkerCount] = 2;
    hub.mAttribs[DALCareerCommands::kTotalledRepairMarkerCount] = 1;
    DALCareerCommands::ExitForwardFromCarSelect exit;
    exit.Execute();
    EXPECT_EQ(g().mMarkers[15], 2);
    EXPECT_EQ(g().mMarkers[16], 1);
    EXPECT_TRUE(r().mHubEntered);
    hub.mAttribs[kHubStyle] = 2; // free style
    exit.Execute();
    // The second exit finds the marker counts still set on the hub, but its style is no longer a
    // career race day, so nothing is added.
    EXPECT_EQ(g().mMarkers[15], 2) << "only career race days";

    DALCareerCommands::DDayFlowDone done;
    done.Execute();
    // The end of the first-day flow adds five markers of each kind to those held: 2 becomes 7 and
    // 1 becomes 6. It does so although the current hub is free style.
    EXPECT_EQ(g().mMarkers[15], 7);
    EXPECT_EQ(g().mMarkers[16], 6);
    EXPECT_EQ(g().mStats[12], 1.0f);
}

// The tutorial is due when the first challenge is won or dominated, the current hub is another one
// with the race day style, and the shown flag is clear. Each case that expects 0 breaks one of
// these conditions.
TEST_F(Career, TheRaceWeekendTutorialWaitsForTheFirstChallengeAndARaceDayAfterIt) {
    struct Case {
        const char* mName;
        bool mFirstChallenge, mWon, mDominated, mInFirstChallenge, mShown;
        int mStyle;
        int mExpected; // below -999: not answered
    };
    constexpr int kRaceDay = DALCareer::kCareerRaceDay;
    const Case cases[] = {
        {"a race day after the first challenge was dominated", true, false, true, false, false, kRaceDay, 1},
        {"won is enough", true, true, false, false, false, kRaceDay, 1},
        {"the first challenge not yet beaten", true, false, false, false, false, kRaceDay, 0},
        {"already shown", true, true, true, false, true, kRaceDay, 0},
        {"in the first challenge itself", true, true, true, true, false, kRaceDay, 0},
        {"a hub that is no career race day", true, true, true, false, false, 2, 0},
        {"a disc without the first challenge", false, false, false, false, false, kRaceDay, -1000},
    };
    for (const Case& c : cases) {
        TearDown();
        g() = FakeGame{};
        SetUp();
        // The first challenge is added before any other hub, so its index is 0, which the case
        // played inside it relies on.
        if (c.mFirstChallenge) {
            FakeHub& first = g().AddHub(DALCareer::kFirstChallengeHub);
            first.mChallenge = true;
            first.mWon = c.mWon;
            first.mDominated = c.mDominated;
        }
        EnterCareerHub().mAttribs[kHubStyle] = c.mStyle;
        // Removes the hub just entered and makes the first challenge current. It gets the race day
        // style too, so the answer 0 comes from which hub it is and not from its style.
        if (c.mInFirstChallenge) {
            g().mHubs.pop_back();
            g().mCurrent = 0;
            g().mHubs[0].mAttribs[kHubStyle] = c.mStyle;
        }
        if (c.mShown) r().mFlags |= DALCareer::kFlagRaceWeekendShown;
        EXPECT_EQ(Get(DALCareer::kRaceWeekend), c.mExpected) << c.mName;
    }
    TearDown();
    g() = FakeGame{};
    SetUp();
    // The output is 0 here and not 77: the read sets it even though it is not answered.
    EXPECT_EQ(Get(DALCareer::kRaceWeekend), -1000) << "no current hub";
    g().AddHub(DALCareer::kFirstChallengeHub).mDominated = true;
    EnterCareerHub();
    EXPECT_EQ(gTheDALManager.SetInt(DALCareer::kRaceWeekend, 0), 0) << "set 0 is refused";
    EXPECT_EQ(Get(DALCareer::kRaceWeekend), 1);
    // Setting 1 marks the tutorial as shown, so the read that gave 1 a line earlier gives 0 from
    // then on.
    EXPECT_EQ(gTheDALManager.SetInt(DALCareer::kRaceWeekend, 1), 1);
    EXPECT_EQ(Get(DALCareer::kRaceWeekend), 0) << "shown once";
}

} // namespace
