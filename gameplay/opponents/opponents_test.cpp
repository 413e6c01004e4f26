// Opponents, their manager and the pickers over a vault of characters and
// hubs, with cars made by test car calls; draws from a seeded bRandom.
#include "foundation/base/setting_registry.h"
#include "foundation/math/bmath.h"
#include "data/dal_manager.h"
#include "gameplay/career/hub.h"
#include "gameplay/career/hub_player_cars.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/objects/characters.h"
#include "gameplay/opponents/opponent_pickers.h"
#include "gameplay/opponents/opponents.h"
#include "gameplay/opponents/opponents_test_support.h"
#include "gameplay/race/race_status.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

namespace {

using namespace GameplayTest;
using namespace OpponentTest;

// These hashes have to spell the same names as the Character entries in SetUp: the entries create
// the characters by name, while the pool, the hubs and the expectations refer to them by key.
constexpr u32 kAlice = stringhash32("char_alice");
constexpr u32 kBob = stringhash32("char_bob");
constexpr u32 kCarol = stringhash32("char_carol");
constexpr u32 kDave = stringhash32("char_dave");
constexpr u32 kLucky = stringhash32("char_lucky");
constexpr u32 kLucky2 = stringhash32("char_lucky2");
constexpr u32 kKing = stringhash32("char_king");
constexpr u32 kHard = stringhash32("char_hard");
constexpr u32 kSkipped = stringhash32("char_skipped");
constexpr u32 kNoRide = stringhash32("char_noride");

// SetUp loads one small world that every test here shares, so a changed character, ride or hub
// moves the expected lists of several picker tests at once. In the Character entries the first
// number tells ordinary racers (0) from chance (2) and king (3) ones, and the next two are the
// lowest and highest difficulty covered.
class Opponents : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        std::vector<GameplayCollectionSpec> c = kltools::GameplayTemplateSpecs();
        // The drift ride is listed first, so an ordinary race has to step over it to reach
        // ride_alice. A lookup that just took the first name would fail the preset ride tests.
        c.push_back(Character("char_alice", 0, 0, 2, {"ride_alice_drift", "ride_alice"}));
        c.back().mTexts = {{"0xBEAB64C5", "Alice"}};
        c.push_back(Character("char_bob", 0, 0, 0, {"ride_bob"}));
        c.push_back(Character("char_carol", 0, 0, 3, {"ride_carol"}));
        c.push_back(Character("char_dave", 0, -1, 0, {"ride_dave"}));
        c.push_back(Character("char_lucky", 2, 0, 0, {"ride_lucky"}));
        // Both chance characters drive the same ride, so a draw between them differs in the
        // character alone.
        c.push_back(Character("char_lucky2", 2, 0, 0, {"ride_lucky"}));
        c.push_back(Character("char_king", 3, 0, 9, {"ride_king"}));
        c.push_back(Character("char_hard", 0, 1, 5, {"ride_hard"}));
        c.push_back(Character("char_skipped", 0, 0, 0, {"ride_bob"}, true));
        // ride_missing is not among the presets registered below, so this character enters the
        // pools like any other and drops out when opponents are picked.
        c.push_back(Character("char_noride", 0, 0, 0, {"ride_missing"}));
        c.push_back(PoolOf({kAlice, kBob, kCarol, kDave, kLucky, kLucky2, kKing, kHard, kSkipped, kNoRide}));
        // Carol stands behind the king, which lets the king test see that the named list ends at
        // him.
        c.push_back(Hub("hub_king", 0, {kAlice, kKing, kCarol}, 0));
        c.push_back(Hub("hub_lucky", 0, {kCarol}, 100));
        c.push_back(Hub("hub_never", 0, {}, 0));
        // Difficulty 5 lies within the ranges of char_hard (1..5) and the king (0..9), but a king
        // stays out of the pool, so the pool comes down to char_hard alone. The chance of 100
        // finds nobody, as both chance characters cover 0..0.
        c.push_back(Hub("hub_five", 5, {}, 100));
        kltools::GameplayVaultSpec v;
        v.mName = "gpcore";
        v.mWithDatabase = v.mWithClass = true;
        v.mExtraDefinitions = CharacterDefinitions();
        v.mCollections = c;
        Load({kltools::BuildGameplayVault(v)}, {"gpcore"});
        mCars.Install();
        for (const char* car : {"alice", "bob", "carol", "dave", "lucky", "king", "hard"}) {
            const std::string name = std::string("ride_") + car;
            mCars.Preset(name.c_str(), car, 0);
        }
        // The last argument is the blueprint type of the ride: 1 is what a drift race asks for, 0
        // what is asked for without a race.
        mCars.Preset("ride_alice_drift", "alice", 1);
        GOpponentManager::Init();
        // Several tests overwrite the global seed, so it is kept here and put back in TearDown.
        mSeed = bDefaultSeed;
    }
    // The order runs against SetUp: the manager with its opponents goes while the cars and the
    // vault are still there, then the cars, then the database.
    void TearDown() override {
        GOpponentManager::Shutdown();
        // Back to empty calls, so neither the stubbed shift and clamp nor an "online" answer given
        // by one test reaches the next.
        gPerformanceMatchCalls = GPerformanceMatchCalls();
        bDefaultSeed = mSeed;
        mCars.Uninstall();
        mCars.mCars.clear(); // their attribute accessors go before the database
        Fixture::TearDown();
    }
    static GameplayCollectionSpec Hub(const char* name, int difficulty, std::vector<u32> opponents, int chance) {
        GameplayCollectionSpec h;
        h.mName = name;
        h.mInts = {{"DifficultyLevel", difficulty}, {"0x617018EF", chance}};
        // A hub without named opponents gets no Opponents field at all, rather than an empty one.
        if (!opponents.empty()) h.mReferences = {{"Opponents", std::move(opponents), true}};
        return h;
    }
    // Reads the pointer directly instead of calling Get(), which would make a manager on demand.
    // It is therefore valid only between SetUp and TearDown.
    GOpponentManager& Manager() { return *GOpponentManager::sOpponentManager; }

    CarWorld mCars;
    unsigned mSeed = 0;
};

// Each threshold belongs to the level it opens: 0.01 is already cosmetic and 3.0 already totalled,
// while 0.009 and 2.99 still count as the level below. The cases rest on the default values of the
// damage tweaks.
TEST(OpponentDamage, SeverityLevelsStartAtTheirThresholds) {
    const struct {
        float mDamage;
        int mSeverity;
    } cases[] = {{0.0f, 0}, {0.009f, 0}, {0.01f, 1}, {0.5f, 1}, {1.0f, 2}, {2.0f, 3}, {2.99f, 3}, {3.0f, 4}, {9.0f, 4}};
    for (const auto& c : cases) EXPECT_EQ(GetDamageSeverityOf(c.mDamage), c.mSeverity) << c.mDamage;
}

TEST_F(Opponents, TheSetReusesIdsAndTheLowestFreeRecordAndRefusesAThirteenth) {
    GOpponentManager& m = Manager();
    GIOpponent* human = m.CreateLocalHuman("player one", 7);
    ASSERT_NE(human, nullptr);
    EXPECT_EQ(m.CreateLocalHuman("again", 7), human) << "an id in the set returns its opponent";
    // The id is looked up before the kind matters: asking for a computer racer under id 7 hands
    // back the human, with name and record unchanged.
    EXPECT_EQ(m.CreateLocalAI(kAlice, 7, 1), human);
    EXPECT_EQ(m.GetOpponentCount(), 1);
    EXPECT_STREQ(human->GetOpponentName(), "player one");
    EXPECT_EQ(human->GetIndex(), 0);
    EXPECT_EQ(m.GetRecordState(0), GOpponentManager::kRecordLocalHuman);
    EXPECT_EQ(m.GetRecordState(1), GOpponentManager::kRecordFree);
    EXPECT_NE(UCOM::QueryInterface<GILocalHumanOpponent>(human), nullptr);
    EXPECT_EQ(UCOM::QueryInterface<GIArtificalOpponent>(human), nullptr);

    GIOpponent* ai[11] = {};
    // With the human in record 0, the racer with id 100 + i lands in record i + 1, so these eleven
    // fill records 1 to 11.
    for (unsigned i = 0; i < 11; ++i) ai[i] = m.CreateLocalAI(kAlice, 100 + i, int(i + 1));
    for (unsigned i = 0; i < 11; ++i) ASSERT_NE(ai[i], nullptr) << i;
    EXPECT_STREQ(ai[0]->GetOpponentName(), "Alice") << "the character's display name";
    EXPECT_EQ(m.GetRecordState(11), GOpponentManager::kRecordLocalAI);
    EXPECT_EQ(m.CreateLocalAI(kBob, 200, 12), nullptr) << "all 12 records in use";
    EXPECT_EQ(m.CreateLocalHuman("late", 201), nullptr);
    EXPECT_EQ(m.GetOpponentCount(), 12);

    // Destroy only sets the status. The opponent stays in the set and its record stays in use
    // until RemoveFlaggedOpponents runs; here that frees records 3 and 7 (ids 102 and 106).
    ai[2]->Destroy();
    ai[6]->Destroy();
    m.RemoveFlaggedOpponents();
    EXPECT_EQ(m.GetOpponentCount(), 10);
    EXPECT_EQ(m.Find(102), nullptr);
    EXPECT_EQ(m.GetRecordState(3), GOpponentManager::kRecordFree);
    GIOpponent* next = m.CreateLocalAI(kBob, 300, 1);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetIndex(), 3) << "the lowest free record, a removed opponent's";
    // Starting at 0 works because every id used here is above it; the walk then has to be strictly
    // ascending. It covers 11 opponents, the ten left after the removal and the new one with id
    // 300.
    unsigned previous = 0;
    int n = 0;
    for (GOpponentIterator it = m.GetIterator(); it.IsValid(); it.Advance(), ++n) {
        EXPECT_GT(it.GetId(), previous);
        previous = it.GetId();
    }
    EXPECT_EQ(n, 11);
    m.RemoveAllOpponents();
    EXPECT_EQ(m.GetOpponentCount(), 0);
    for (int i = 0; i < GOpponentManager::kMaxOpponents; ++i) EXPECT_EQ(m.GetRecordState(i), 0);
}

TEST_F(Opponents, CleanupTakesAnOpponentOffTheGridWithoutTouchingAnotherRacer) {
    GRaceStatus status;
    GOpponentManager& m = Manager();
    GOpponent* human = m.CreateLocalHumanOpponent("human", 1);
    TestCar car(0, 0);
    GRacerInfo* racer = status.AddSimablePlayer(&car);
    ASSERT_NE(racer, nullptr);
    // This link is what the test watches: the computer racer's Cleanup must leave it alone and the
    // human's own must clear it.
    racer->SetOpponent(human);
    GIOpponent* ai = m.CreateLocalAI(kAlice, 2, 1);
    EXPECT_EQ(ai->GetGridNumber(), GOpponent::kNotInGrid);
    // This racer was never prepared, so its grid number is still -1. Cleanup must not take that
    // for a grid place and unlink somebody else's racer.
    ai->Cleanup(); // off the grid: racer 0 is the human's and keeps its link
    EXPECT_EQ(racer->GetOpponent(), human);
    human->Cleanup();
    EXPECT_EQ(racer->GetOpponent(), nullptr);
    EXPECT_EQ(human->GetGridNumber(), GOpponent::kNotInGrid);
    // A local human's Cleanup passes false for both the driver entity and the car, unlike a
    // computer racer's, which kills its car.
    EXPECT_FALSE(car.mKilled) << "the player's car stays";
}

// A human opponent's car is the profile's record of the player's career car:
// the handle is the data-access layer's, the vehicle the record's; without a
// record the grid's key stands in.
TEST(HumanOpponentCar, TheCareerCarsProfileRecordGivesTheVehicleAndItsCustomisation) {
    // Only handles 7 and 9 have a record. For others the call returns false and leaves the output
    // untouched, which is the case where the grid's key must be used.
    gHubCarCalls.mGetCarRecord = [](unsigned handle, GHubCarRecord* out) {
        if (handle != 7u && handle != 9u) return false;
        out->mVehicleKey = handle == 7u ? 0x7000u : 0x9000u;
        out->mCustomization = handle == 7u ? 0x70u : 0x90u;
        return true;
    };
    ASSERT_TRUE(gTheDALManager.ServeInt(DALIds::kCareerCar, 7));
    GLocalHumanOpponent me(0, 1u, "me");
    // This key is recognisably different from both records' vehicles, so each row shows whether
    // the record or the fallback answered.
    me.SetVehicleKey(0x1234u);
    const struct {
        // Handle 4 is a proper handle that names no car, while -1 turns into 0xFFFFFFFF, the
        // handle for no career car. Both end at the grid's key 0x1234.
        int mServed;
        unsigned mHandle;
        u32 mVehicle;
    } rows[] = {{7, 7u, 0x7000u}, {9, 9u, 0x9000u}, {4, 4u, 0x1234u}, {-1, 0xFFFFFFFFu, 0x1234u}};
    for (const auto& row : rows) {
        ASSERT_TRUE(gTheDALManager.ServeInt(DALIds::kCareerCar, row.mServed));
        EXPECT_EQ(me.GetCarHandle(), row.mHandle) << row.mServed;
        EXPECT_EQ(me.GetVehicleKey(), row.mVehicle) << row.mServed;
    }
    // The vehicle key is looked up at each call, but the customisation is a copy taken by
    // SetCarHandle. Serving new handles above therefore changed the vehicle and left the
    // customisation at 0.
    EXPECT_EQ(me.GetVehicleCustomizations(), 0u) << "nothing taken before the car is set";
    me.SetCarHandle(9u);
    int kept = 0;
    ASSERT_TRUE(gTheDALManager.GetInt(DALIds::kCareerCar, kept));
    EXPECT_EQ(kept, 9) << "the career car is written through";
    EXPECT_EQ(me.GetVehicleCustomizations(), 0x90u);
    EXPECT_EQ(me.GetVehicleKey(), 0x9000u);
    // The career car is still 9 at this point, so the fallback comes from the absent record call
    // and not from the handle.
    gHubCarCalls.mGetCarRecord = nullptr;
    EXPECT_EQ(me.GetVehicleKey(), 0x1234u) << "no profile: no record";
    // The served value and the record call are global and this test has no fixture to restore
    // them, so it clears both itself.
    gTheDALManager.Unserve(DALIds::kCareerCar);
}

// A comma followed by a space counts as one separator; otherwise number 2 would yield an empty
// name instead of "beta". Number 4 runs past the three names and reports no override.
TEST(OpponentDebugCars, TheListIsReadByAINumberOverRunsOfSeparators) {
    const char* list = "alpha, beta,gamma";
    char out[32];
    const struct {
        int mAINumber;
        const char* mName; // null: no override
    } cases[] = {{0, "alpha"}, {1, "alpha"}, {2, "beta"}, {3, "gamma"}, {4, nullptr}};
    for (const auto& c : cases) {
        const bool found = GLocalArtificalOpponent::GetDebugCarName(list, c.mAINumber, out);
        EXPECT_EQ(found, c.mName != nullptr) << c.mAINumber;
        // The buffer is compared only after a hit, since nothing here promises its contents when
        // no name was found.
        if (found && c.mName) { EXPECT_STREQ(out, c.mName) << c.mAINumber; }
    }
    EXPECT_FALSE(GLocalArtificalOpponent::GetDebugCarName("", 1, out));
    // The name has 40 characters. The 32-byte buffer keeps 31 of them and the terminating NUL.
    ASSERT_TRUE(GLocalArtificalOpponent::GetDebugCarName("a234567890123456789012345678901234567890", 1, out));
    EXPECT_EQ(std::strlen(out), 31u);
}

struct MatchCalls {
    static inline int sShifts = 0, sClamps = 0;
    static void Install() {
        sShifts = sClamps = 0;
        gPerformanceMatchCalls.mGetShift = [](int, int, int) { return ++sShifts, 10; };
        gPerformanceMatchCalls.mClampPerformance = [](int, float) { return ++sClamps, 0.5f; };
        gPerformanceMatchCalls.mAveragePlayerPerformance = [] { return 0.6f; };
    }
};

TEST_F(Opponents, PerformanceMatchingShiftsFromThePlayersAndClampsUnlessHandicapModeTwo) {
    MatchCalls::Install();
    GPerformanceMatch m = GArtificalOpponent::MakeMatch(true, 36, 1, 0, 2, 0);
    EXPECT_TRUE(m.mEnabled);
    EXPECT_EQ(m.mType, 36);
    EXPECT_FLOAT_EQ(m.mTarget, 0.5f) << "clamped";
    EXPECT_EQ(MatchCalls::sClamps, 1);
    m = GArtificalOpponent::MakeMatch(true, 36, 1, 0, 2, 2);
    // 0.6 * (1 + 10 / 100) = 0.66. The clamp count staying at 1 shows that mode 2 skips the call
    // and does not merely ignore its answer.
    EXPECT_FLOAT_EQ(m.mTarget, 0.66f) << "0.6 shifted by 10 per cent, not clamped";
    EXPECT_EQ(MatchCalls::sClamps, 1);
    m = GArtificalOpponent::MakeMatch(false, 36, 1, 0, 2, 0);
    EXPECT_FALSE(m.mEnabled);
    // The two shifts come from the two enabled matches above; the disabled one returns before
    // asking.
    EXPECT_EQ(MatchCalls::sShifts, 2) << "disabled matching asks for no shift";
    EXPECT_EQ(MatchCalls::sClamps, 1);
}

TEST_F(Opponents, AComputerCarIsBuiltFromTheCharactersPresetRideWithTheRacersFlags) {
    MatchCalls::Install();
    // Constructing the status is enough to give Prepare a grid to join; it is not passed to
    // anything.
    GRaceStatus status;
    GOpponentManager& m = Manager();
    GIOpponent* ai = m.CreateLocalAI(kAlice, 5, 1);
    LowObject<GCharacter> alice(kAlice);
    ai->Prepare(GIOpponent::kFlagNone);
    ASSERT_EQ(mCars.mRequests.size(), 1u);
    // A reference into the request list, so it must be read before another car is requested, which
    // could move the elements.
    const GVehicleRequest& r = mCars.mRequests[0];
    EXPECT_EQ(r.mDriverClass, 3);
    EXPECT_EQ(r.mVehicleKey, Attrib::StringToKey("alice")) << "the grip preset's car";
    EXPECT_EQ(r.mPresetRide, Attrib::StringHash32("ride_alice"));
    EXPECT_TRUE(r.mHasRide);
    EXPECT_EQ(r.mFlags, 0x5Bu);
    EXPECT_EQ(r.mPosition.x, 0.0f);
    EXPECT_EQ(r.mDirection.z, 1.0f);
    ASSERT_EQ(mCars.mMatches.size(), 1u);
    EXPECT_TRUE(mCars.mMatches[0].mEnabled);
    ASSERT_EQ(mCars.mCars.size(), 1u);
    const TestCar& car = *mCars.mCars[0];
    EXPECT_EQ(car.mAids[0], 4);
    EXPECT_EQ(car.mAids[1], 5);
    EXPECT_EQ(car.mAids[2], 6);
    EXPECT_EQ(car.mAids[3], 0) << "only aids 1, 0 and 2 are raised";
    EXPECT_EQ(ai->GetSimable(), mCars.mCars[0].get());
    ASSERT_EQ(status.GetRacerCount(), 1);
    EXPECT_EQ(status.GetRacerInfo(0)->GetOpponent(), ai);
    EXPECT_EQ(ai->GetGridNumber(), 0);
    EXPECT_EQ(ai->GetVehicleKey(), Attrib::StringToKey("alice"));

    // Hidden adds 0x80 and the ghostly flag (2) adds 0x20 to the base of 0x5B: 0x5B + 0x80 = 0xDB,
    // 0x5B + 0x20 = 0x7B, and both give 0xFB. The last row passes flag value 1, which must change
    // nothing.
    const struct {
        bool mHidden;
        unsigned mFlags;
        u32 mExpected;
    } flags[] = {{false, 0, 0x5B}, {true, 0, 0xDB}, {false, 2, 0x7B}, {true, 2, 0xFB}, {false, 1, 0x5B}};
    for (const auto& f : flags)
        EXPECT_EQ(GArtificalOpponent::CreationFlags(f.mHidden, GIOpponent::Flags(f.mFlags)), f.mExpected);

    ai->Cleanup();
    // The killed car can still be examined because the car world keeps hold of it until TearDown.
    EXPECT_TRUE(mCars.mCars[0]->mKilled);
    EXPECT_FALSE(mCars.mCars[0]->mActive);
    EXPECT_EQ(ai->GetGridNumber(), GOpponent::kNotInGrid);
    // Only the link is cleared; the racer record itself stays on the grid and can still be
    // fetched.
    EXPECT_EQ(status.GetRacerInfo(0)->GetOpponent(), nullptr);
}

TEST_F(Opponents, AComputerOpponentsCarIsToldTheRacerRecordItDrivesFor) {
    MatchCalls::Install();
    GRaceStatus status;
    // Makes the car world build PerpTestCar objects. The static_cast below depends on it, as a
    // plain TestCar has no racer to read.
    mCars.mPerpetrators = true;
    GIOpponent* ai = Manager().CreateLocalAI(kAlice, 5, 1);
    LowObject<GCharacter> alice(kAlice);
    ai->Prepare(GIOpponent::kFlagNone);
    ASSERT_EQ(mCars.mCars.size(), 1u);
    ASSERT_EQ(status.GetRacerCount(), 1);
    EXPECT_EQ(static_cast<PerpTestCar*>(mCars.mCars[0].get())->mRacer, status.GetRacerInfo(0));
    ai->Cleanup();
}

// The ratings the car calls give: stock and top by pvehicle key, the car's
// own by car; what they were asked is kept.
struct RatingCalls {
    struct Asked {
        u32 mKey;
        int mPerformance, mBlueprint;
    };
    static inline std::vector<Asked> sRecords;
    static inline std::vector<ISimable*> sCars;
    static inline float sStock = 0.0f, sTop = 0.0f, sCar = 0.0f;
    // When false, the car call reports that the car has no rating, and the live level must then be
    // 0 whatever number was written to the output.
    static inline bool sCarRated = true;
    static void Install() {
        sRecords.clear();
        sCars.clear();
        // Logs each question before answering, so a test can count how often the records were
        // really consulted and with which types.
        gCarCalls.mRecordLevels = [](u32 key, int performance, int blueprint, float& stock, float& top) {
            sRecords.push_back({key, performance, blueprint});
            stock = sStock, top = sTop;
            return true;
        };
        gCarCalls.mCarLevel = [](ISimable* car, int, float& level) {
            sCars.push_back(car);
            level = sCar;
            return sCarRated;
        };
    }
};

TEST_F(Opponents, AComputerDriversLevelsAreItsCarModelsStockAndTopRatingsAndItsCarsOwn) {
    MatchCalls::Install();
    RatingCalls::Install();
    GRaceStatus status;
    GIOpponent* ai = Manager().CreateLocalAI(kAlice, 5, 1);
    LowObject<GCharacter> alice(kAlice);
    ai->Prepare(GIOpponent::kFlagNone);
    ASSERT_EQ(mCars.mCars.size(), 1u);
    const struct {
        const char* mName;
        // Stock and top come from the records and the middle level from the car. The second case
        // needs clamping at both ends: -0.2 becomes 0, while 1.3 and 1.7 become 1. In the third
        // the car's 0.9 must be ignored because the call reports no rating.
        float mStock, mCar, mTop;
        bool mCarRated;
        float mLevels[3];
    } cases[] = {
        {"between the ends", 0.25f, 0.4f, 0.6f, true, {0.25f, 0.4f, 0.6f}},
        {"each clamped to 0..1", -0.2f, 1.3f, 1.7f, true, {0.0f, 1.0f, 1.0f}},
        {"a car with no rating of its own", 0.25f, 0.9f, 0.6f, false, {0.25f, 0.0f, 0.6f}},
    };
    unsigned id = 10;
    for (const auto& c : cases) {
        RatingCalls::sStock = c.mStock, RatingCalls::sTop = c.mTop, RatingCalls::sCar = c.mCar;
        RatingCalls::sCarRated = c.mCarRated;
        RatingCalls::sRecords.clear();
        // Another driver of the same character in the same car, asking afresh.
        GIOpponent* o = Manager().CreateLocalAI(kAlice, id++, 2);
        // Every case needs its own opponent because the record ratings are cached per opponent by
        // vehicle key and types, none of which change between cases. A reused opponent would
        // answer with the first case's numbers. It is handed the car directly, without a Prepare
        // that would build another.
        static_cast<GOpponent*>(o)->SetSimable(ai->GetSimable());
        for (int which = 0; which < 3; ++which)
            EXPECT_FLOAT_EQ(o->GetPerformanceLevel(GIOpponent::PerformanceLevel(which)), c.mLevels[which])
                << c.mName << ", level " << which;
        EXPECT_FLOAT_EQ(o->GetPerformanceLevel(GIOpponent::kPerformanceStock), c.mLevels[0]) << c.mName;
        // 3 is past the last level and gives 0 instead of reading beyond the levels.
        EXPECT_EQ(o->GetPerformanceLevel(GIOpponent::PerformanceLevel(3)), 0.0f) << c.mName;
        // Stock was asked twice and top once, yet one question reaches the records: a single call
        // yields both ratings and the opponent keeps them.
        ASSERT_EQ(RatingCalls::sRecords.size(), 1u) << c.mName << ": the records rate the same every time";
        EXPECT_EQ(RatingCalls::sRecords[0].mKey, Attrib::StringToKey("alice")) << "the preset ride's car";
        EXPECT_EQ(RatingCalls::sRecords[0].mPerformance, 36) << "no race: grip";
        EXPECT_EQ(RatingCalls::sRecords[0].mBlueprint, 0);
        ASSERT_FALSE(RatingCalls::sCars.empty());
        EXPECT_EQ(RatingCalls::sCars.back(), mCars.mCars[0].get()) << "the car it drives";
    }
    // A drift race rates cars by the drift composite of the drift blueprint,
    // the records asked again; a race whose blueprint the character has no
    // ride for has no records to rate.
    const struct {
        // mRecords is how many times the records may be consulted for the race type: once for
        // drift (23), not at all for type 0.
        int mType, mRecords, mPerformance, mBlueprint;
    } races[] = {{23, 1, 37, 1}, {0, 0, 0, 0}};
    for (const auto& r : races) {
        GRaceFigures figures;
        figures.mType = r.mType;
        status.SetRaceFigures(figures);
        RatingCalls::sRecords.clear();
        const float stock = ai->GetPerformanceLevel(GIOpponent::kPerformanceStock);
        // The value is not needed. The call is there so the count below proves that top is served
        // from the ratings fetched for stock.
        ai->GetPerformanceLevel(GIOpponent::kPerformanceTop);
        ASSERT_EQ(int(RatingCalls::sRecords.size()), r.mRecords) << r.mType;
        if (r.mRecords == 0) {
            // The stub would still answer 0.25 from the last case, and the drift race has just
            // filled the cache. A 0 therefore shows that neither the stub nor the cached levels
            // were used.
            EXPECT_EQ(stock, 0.0f) << r.mType;
            continue;
        }
        EXPECT_EQ(RatingCalls::sRecords[0].mKey, Attrib::StringToKey("alice")) << r.mType;
        EXPECT_EQ(RatingCalls::sRecords[0].mPerformance, r.mPerformance) << r.mType;
        EXPECT_EQ(RatingCalls::sRecords[0].mBlueprint, r.mBlueprint) << r.mType;
    }
    // Levels given outright stand over the ratings.
    static_cast<GOpponent*>(ai)->SetPerformanceLevels(0.1f, 0.2f, 0.3f);
    RatingCalls::sRecords.clear();
    EXPECT_FLOAT_EQ(ai->GetPerformanceLevel(GIOpponent::kPerformanceLive), 0.2f);
    EXPECT_FLOAT_EQ(ai->GetPerformanceLevel(GIOpponent::kPerformanceTop), 0.3f);
    EXPECT_TRUE(RatingCalls::sRecords.empty());
}

// The override applies only while the SkipFE setting is on. Racer 1 gets "truck_tuned", racer 2
// "bus_tuned", and racer 3 is past the end of the list and falls back to the character's ride.
TEST_F(Opponents, TheDevelopmentCarListOverridesTheRideAndAVehicleOnlyNameDrivesAsItsStem) {
    const SettingRegistration* skipFE = FindSetting("SkipFE");
    ASSERT_NE(skipFE, nullptr) << "registered by the gameplay tests";
    char error[64];
    ASSERT_TRUE(skipFE->SetFromText("1", error, sizeof error));
    // Both names are marked vehicle-only, but just the stem "truck" is registered as a pvehicle,
    // so cutting at the underscore helps the first racer and leaves the second without a car.
    mCars.mVehicleOnly = {Attrib::StringToKey("truck_tuned"), Attrib::StringToKey("bus_tuned")};
    mCars.mPVehicles.push_back(Attrib::StringToKey("truck"));
    std::snprintf(SkipFEAICars, sizeof SkipFEAICars, "%s", "truck_tuned, bus_tuned");
    GOpponentManager& m = Manager();
    // CreateVehicle is not part of the GIOpponent interface, hence the casts. GIOpponent is not
    // the first base of GOpponent, so static_cast has to adjust the address; a reinterpret_cast
    // would yield a wrong pointer.
    auto* first = static_cast<GLocalArtificalOpponent*>(static_cast<GOpponent*>(m.CreateLocalAI(kAlice, 1, 1)));
    auto* second = static_cast<GLocalArtificalOpponent*>(static_cast<GOpponent*>(m.CreateLocalAI(kAlice, 2, 2)));
    auto* third = static_cast<GLocalArtificalOpponent*>(static_cast<GOpponent*>(m.CreateLocalAI(kAlice, 3, 3)));
    EXPECT_NE(first->CreateVehicle(3, GIOpponent::kFlagNone), nullptr);
    ASSERT_EQ(mCars.mRequests.size(), 1u);
    EXPECT_EQ(mCars.mRequests[0].mVehicleKey, Attrib::StringToKey("truck")) << "cut at its underscore";
    EXPECT_EQ(second->CreateVehicle(3, GIOpponent::kFlagNone), nullptr) << "no pvehicle \"bus\"";
    EXPECT_EQ(mCars.mRequests.size(), 1u) << "nothing asked of the factory";
    EXPECT_NE(third->CreateVehicle(3, GIOpponent::kFlagNone), nullptr) << "past the list: the preset ride";
    EXPECT_EQ(mCars.mRequests.back().mVehicleKey, Attrib::StringToKey("alice"));
    // The list and the setting are global and the fixture does not reset them, so both are put
    // back here.
    SkipFEAICars[0] = '\0';
    ASSERT_TRUE(skipFE->SetFromText("0", error, sizeof error));
}

TEST_F(Opponents, PresetRidesFollowTheRacesBlueprintType) {
    EXPECT_STREQ(GOpponentManager::GetPresetRide(kAlice), "ride_alice");
    // The lookup takes only a character key and finds the race by itself, so the status has to
    // stay alive for the checks that follow.
    GRaceStatus status;
    GRaceFigures drift;
    drift.mType = 23;
    status.SetRaceFigures(drift);
    EXPECT_STREQ(GOpponentManager::GetPresetRide(kAlice), "ride_alice_drift");
    // Bob's single ride has blueprint type 0, and there is no falling back to a ride of another
    // type.
    EXPECT_EQ(GOpponentManager::GetPresetRide(kBob), nullptr);
    EXPECT_EQ(GOpponentManager::GetPresetRide(kNoRide), nullptr);
}

// ---- Pickers ----------------------------------------------------------------------------------

TEST_F(Opponents, AKingNamedSecondEndsTheHubListsWithEmptyPools) {
    GHub hub(stringhash32("hub_king"));
    GOfflineOpponentPicker p;
    p.SetupHubOpponents(&hub);
    // Naming the king ends the list at him, so Carol, third in the hub, is dropped, and neither
    // pool is filled afterwards.
    EXPECT_EQ(p.GetNamed(), (GCharacterKeys{kAlice, kKing}));
    EXPECT_TRUE(p.IsKingPresent());
    EXPECT_TRUE(p.GetChancePool().empty());
    EXPECT_TRUE(p.GetPool().empty());
}

TEST_F(Opponents, WithoutAHubThePoolHoldsTheOrdinaryCharactersCoveringDifficultyZero) {
    GOfflineOpponentPicker p;
    p.SetupHubOpponents(nullptr);
    EXPECT_TRUE(p.GetNamed().empty());
    EXPECT_TRUE(p.GetChancePool().empty());
    // The order is that of the vault's pool. Dave's range of -1..0 still includes 0, while
    // char_hard starts at 1 and is left out. The character without a usable ride is present,
    // because rides are checked only when picking.
    EXPECT_EQ(p.GetPool(), (GCharacterKeys{kAlice, kBob, kCarol, kDave, kNoRide}))
        << "not the chance, king, harder or skipped ones";
    GOnlineOpponentPicker online;
    online.SetupHubOpponents(nullptr);
    EXPECT_EQ(online.GetHubOpponents(), (GCharacterKeys{kAlice, kBob, kCarol, kDave, kSkipped, kNoRide}))
        << "online reads no skip flag";
}

TEST_F(Opponents, TheChanceOpponentJoinsAtPercentZeroNeverAndAtHundredAlways) {
    GHub never(stringhash32("hub_never")), lucky(stringhash32("hub_lucky"));
    std::set<unsigned> drawn;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        // The seeds are spread out but fixed, so the outcome is the same in every run.
        bDefaultSeed = 0x12345678u + seed * 0x9E3779B9u;
        GOfflineOpponentPicker p;
        p.PopulateRaceList(&never);
        EXPECT_EQ(std::count(p.GetRaceList().begin(), p.GetRaceList().end(), kLucky) +
                      std::count(p.GetRaceList().begin(), p.GetRaceList().end(), kLucky2),
                  0);
        GOfflineOpponentPicker q;
        q.PopulateRaceList(&lucky);
        ASSERT_EQ(q.GetChancePool(), (GCharacterKeys{kLucky, kLucky2}));
        // At least two entries are required before the second is read: Carol, whom the hub names,
        // and then the chance opponent that 100 per cent guarantees.
        ASSERT_GE(q.GetRaceList().size(), 2u);
        EXPECT_EQ(q.GetRaceList()[0], kCarol) << "named first";
        const unsigned chance = q.GetRaceList()[1];
        EXPECT_TRUE(chance == kLucky || chance == kLucky2);
        drawn.insert(chance);
    }
    EXPECT_EQ(drawn.size(), 2u) << "either of two chance opponents can be drawn";
}

TEST_F(Opponents, TheShuffleIsSeededLeavesAOneEntryPoolAndCanMoveEveryEntry) {
    GOfflineOpponentPicker a, b;
    bDefaultSeed = 1234;
    a.PopulateRaceList(nullptr);
    // The seed is set again so that both pickers begin their draws from the same state.
    bDefaultSeed = 1234;
    b.PopulateRaceList(nullptr);
    EXPECT_EQ(a.GetRaceList(), b.GetRaceList()) << "one seed, one race list";
    std::set<unsigned> last;
    for (unsigned seed = 1; seed <= 60; ++seed) {
        bDefaultSeed = seed * 104729u;
        GOfflineOpponentPicker p;
        p.PopulateRaceList(nullptr);
        ASSERT_EQ(p.GetRaceList().size(), 5u);
        // Collects who ends up last. The pool has five characters, so five distinct keys mean the
        // shuffle pins no entry to its place.
        last.insert(p.GetRaceList().back());
    }
    EXPECT_EQ(last.size(), 5u) << "any entry can end up last";

    GHub five(stringhash32("hub_five"));
    for (unsigned seed = 1; seed <= 5; ++seed) {
        bDefaultSeed = seed;
        GOfflineOpponentPicker p;
        p.PopulateRaceList(&five);
        EXPECT_EQ(p.GetPool(), (GCharacterKeys{kHard}));
        EXPECT_EQ(p.GetRaceList(), (GCharacterKeys{kHard})) << "no chance opponent covers difficulty 5";
    }
}

TEST_F(Opponents, AnExcludedRideGoesLastAndChanceOrKingRidesAreNeverExcluded) {
    GOfflineOpponentPicker p;
    p.SetupHubOpponents(nullptr);
    p.ExcludeOpponentRide(kBob, Attrib::StringHash32("ride_bob"));
    // The exclusions for the chance and king characters are accepted as calls but have no effect;
    // only Bob's, an ordinary character's, is kept.
    p.ExcludeOpponentRide(kLucky, Attrib::StringHash32("ride_lucky"));
    p.ExcludeOpponentRide(kKing, Attrib::StringHash32("ride_king"));
    EXPECT_TRUE(p.CheckIfExcluded(kBob, Attrib::StringHash32("ride_bob")));
    EXPECT_FALSE(p.CheckIfExcluded(kLucky, Attrib::StringHash32("ride_lucky")));
    EXPECT_FALSE(p.CheckIfExcluded(kKing, Attrib::StringHash32("ride_king")));
    for (unsigned seed = 1; seed <= 10; ++seed) {
        bDefaultSeed = seed * 31u;
        // Populating refills the lists every time, yet the exclusion made before the loop must
        // survive all ten rounds. Bob moves to the back and is not removed, so the size stays 5.
        p.PopulateRaceList(nullptr);
        ASSERT_EQ(p.GetRaceList().size(), 5u);
        EXPECT_EQ(p.GetRaceList().back(), kBob) << "kept, behind every other pool character";
    }
    // Named opponents are never excluded either.
    GHub hub(stringhash32("hub_lucky"));
    GOfflineOpponentPicker q;
    q.SetupHubOpponents(&hub);
    q.ExcludeOpponentRide(kCarol, Attrib::StringHash32("ride_carol"));
    EXPECT_FALSE(q.CheckIfExcluded(kCarol, Attrib::StringHash32("ride_carol")));
}

TEST_F(Opponents, PickingKeepsTheCharactersWithAUsableRideAndGetCharacterEndsInZero) {
    bDefaultSeed = 99;
    GOpponentManager& m = Manager();
    m.GetOfflinePicker()->PopulateRaceList(nullptr);
    // Kept as a copy, to compare with what the manager returns entry by entry.
    const GCharacterKeys picked = m.GetOfflinePicker()->PickOpponents();
    EXPECT_EQ(picked.size(), 4u) << "the character without a usable ride is left out";
    EXPECT_EQ(std::count(picked.begin(), picked.end(), kNoRide), 0);
    for (unsigned i = 0; i < picked.size(); ++i) EXPECT_EQ(m.GetCharacter(i), picked[i]);
    EXPECT_EQ(m.GetCharacter(unsigned(picked.size())), 0u);

    GRaceStatus status;
    GRaceFigures drift;
    drift.mType = 23;
    status.SetRaceFigures(drift);
    // The race list is not populated again. Picking checks the rides against the current race each
    // time, so the same list that gave four opponents now gives one.
    EXPECT_EQ(m.GetOfflinePicker()->PickOpponents(), (GCharacterKeys{kAlice})) << "only alice has a drift ride";
}

TEST_F(Opponents, OnlineTheManagerForwardsToThePoolPickerAndNamesNoKing) {
    gPerformanceMatchCalls.mIsOnlineIntended = [] { return true; };
    GOpponentManager& m = Manager();
    // Fills the offline pools first, so the empty race list below is due to the manager not
    // populating it online and not to a lack of characters.
    m.GetOfflinePicker()->SetupHubOpponents(nullptr);
    m.PopulateRaceList();
    EXPECT_TRUE(m.GetOfflinePicker()->GetRaceList().empty()) << "no race list online";
    m.SetupHubOpponents();
    EXPECT_EQ(m.GetHubOpponents(), (GCharacterKeys{kAlice, kBob, kCarol, kDave, kSkipped, kNoRide}));
    EXPECT_EQ(m.GetCharacter(0), kAlice);
    EXPECT_EQ(m.GetCharacter(4), kSkipped) << "picked from the pool in its order, skip flag unread";
    // Six characters are in the pool and five are picked, so index 5 is already past the end and
    // gives 0.
    EXPECT_EQ(m.GetCharacter(5), 0u) << "the character without a usable ride is left out";
    EXPECT_FALSE(m.IsKingPresent());
    m.ClearOpponentPickers();
    EXPECT_TRUE(m.GetOnlinePicker()->GetHubOpponents().empty());
}

TEST_F(Opponents, TotallingExcludesTheCurrentRideOfferedOnlyOffline) {
    GOpponentManager& m = Manager();
    // Set up without a hub, so Carol is an ordinary pool character; as a named opponent she could
    // not be excluded.
    m.GetOfflinePicker()->SetupHubOpponents(nullptr);
    m.OpponentTotalled(kCarol);
    EXPECT_TRUE(m.GetOfflinePicker()->CheckIfExcluded(kCarol, Attrib::StringHash32("ride_carol")));
    gPerformanceMatchCalls.mIsOnlineIntended = [] { return true; };
    // Dave would be excluded just like Carol if the game were offline; only the online answer,
    // switched on between the two calls, makes the difference.
    m.OpponentTotalled(kDave);
    EXPECT_FALSE(m.GetOfflinePicker()->CheckIfExcluded(kDave, Attrib::StringHash32("ride_dave")));
    EXPECT_FALSE(m.IsKingPresent());
}

} // namespace
