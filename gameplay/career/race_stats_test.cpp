// Race statistics: the moments reach the registered recorders (none without
// the front end); the game's recorder writes the career statistics of a
// career race day and the statistics of the car's active blueprint.
#include "gameplay/career/race_stats.h"

#include "data/dal_manager.h"
#include "data/dal_vehicle_commands.h"
#include "foundation/base/setting_registry.h"
#include "gameplay/career/career_test_support.h"
#include "messages/message_kinds.h"
#include "save/save_startup.h"

#include <cstring>
#include <vector>

namespace {

using namespace CareerTest;
using namespace GCareerStatIds;

// The handle served as the career car, which the written statistics must carry again.
constexpr unsigned kCar = 0x51u;

// A recorder that notes the moments it was told.
class Recorder : public UCOM::Object, public IGameplayStats {
public:
    // The base class lists the recorder on construction, so declaring one in a test is enough for
    // it to be told.
    Recorder() : UCOM::Object(1), IGameplayStats(this) {}
    void UpdateStats(StatsUpdateType type) override { mTypes.push_back(type); }
    std::vector<int> mTypes;
};

// The bytes are zeroed first, so the active byte is the one thing in which two of these blueprints
// can differ.
DALBlueprintInfo Blueprint(bool active) {
    DALBlueprintInfo b;
    std::memset(b.mBytes, 0, sizeof b.mBytes);
    b.mBytes[DALBlueprintInfo::kActiveByte] = active ? 1 : 0;
    return b;
}

// Gives the tests a profile with empty statistics, a career car with three blueprints and a local
// player in mCar. The player has no racer until a test asks for one.
class RaceStats : public CareerFixture {
protected:
    void SetUp() override {
        CareerFixture::SetUp();
        UserProfile::Init();
        UserProfile::Get()->GetCareerStats().Reset();
        gTheDALManager.ServeInt(DALIds::kCareerCar, int(kCar));
        // The active blueprint is the middle one, so index 1 is expected later. A search that just
        // took the first or the last entry would be noticed.
        DALVehicleCommands::ServeBlueprintInfo(kCar, {Blueprint(false), Blueprint(true), Blueprint(false)});
        // Called for its effect of emptying the list of written statistics, so that a test counts
        // its own writes alone.
        DALVehicleCommands::TakeStatsWritten();
        mPlayer = std::make_unique<Player>(&mCar);
    }
    void TearDown() override {
        // The player holds a pointer to mCar and goes first, while the fixture's world still
        // stands.
        mPlayer.reset();
        gTheDALManager.Unserve(DALIds::kCareerCar);
        DALVehicleCommands::UnserveAllBlueprintInfo();
        DALVehicleCommands::TakeStatsWritten();
        CareerFixture::TearDown();
    }
    static float Stat(int id) { return UserProfile::Get()->GetCareerStats().GetStat(id); }
    // All twelve statistics in id order, 0 to 11, so one comparison also shows that no other id
    // was touched.
    static std::vector<float> Stats() {
        std::vector<float> v;
        for (int id = 0; id <= kRiredWins; ++id) v.push_back(Stat(id));
        return v;
    }
    // The player's racer, in the event, with its result for the heat.
    GRacerInfo* PlayerRacer() {
        // The racer is made on first use and then reused, so several results belong to one
        // opponent. A test that wants the player without a racer must not call this or Result
        // first.
        if (!mRacer) mRacer = AddRacer(mCar, true, 1);
        return mRacer;
    }
    void Result(int heat, int rank, float time) {
        GRacerInfo::GRacerHeatStats* s = GEvent::Get()->GetStat(PlayerRacer()->GetOpponent(), heat);
        // Ends this helper alone, not the test that called it.
        ASSERT_NE(s, nullptr);
        s->mRank = rank;
        s->mTime = time;
        s->mResult = 1234.0f;
    }

    Car mCar;
    std::unique_ptr<Player> mPlayer;
    GRacerInfo* mRacer = nullptr;
    // A listed recorder too, so the GStatsHelpers functions reach it. Most tests call it directly
    // and so do not depend on the SkipFE setting.
    GKerblineRaceStats mStats;
};

TEST_F(RaceStats, TheMomentsReachEveryRecorderButNotWithoutTheFrontEnd) {
    Recorder first, second;
    GStatsHelpers::UpdatePreRaceStats();
    GStatsHelpers::UpdatePostRaceStats();
    GStatsHelpers::UpdatePostHubEventStats();
    // The numbers are the enum's values for before the race, after the race and after the hub
    // event, in the order of the calls.
    EXPECT_EQ(first.mTypes, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(second.mTypes, first.mTypes);

    const SettingRegistration* skipFE = FindSetting("SkipFE");
    ASSERT_NE(skipFE, nullptr) << "registered by the gameplay tests";
    char error[64];
    ASSERT_TRUE(skipFE->SetFromText("1", error, sizeof error));
    // A complete career win is set up, which would otherwise be written: a time of 80, a counted
    // race and a blueprint command. The zeros below therefore come from the setting.
    MakeHubCurrent("hub_career");
    Race(kGripType);
    Result(0, 1, 80.0f);
    SetHeats(1, 0);
    GStatsHelpers::UpdatePostRaceStats();
    // Switched back before the checks that follow, so a failure among them cannot leave the
    // setting on for other tests.
    ASSERT_TRUE(skipFE->SetFromText("0", error, sizeof error));
    // Still the three moments from the start of the test.
    EXPECT_EQ(first.mTypes.size(), 3u) << "no recorder is called";
    EXPECT_EQ(Stat(kTimeRaced), 0.0f);
    EXPECT_TRUE(DALVehicleCommands::GetStatsWritten().empty());
}

// A won drift event counts once, after its third heat, from the event's totals.
TEST_F(RaceStats, AWonDriftEventCountsOnceAfterItsLastHeat) {
    MakeHubCurrent("hub_career");
    Race(kDriftType);
    Result(0, 2, 100.0f);
    // First place in the second heat, to show that winning a heat does not count as winning the
    // event.
    Result(1, 1, 110.0f);
    // The total has a record of its own, which is read at heat index 2. No record is filled in for
    // the third heat itself.
    Result(GEvent::kTotal, 1, 330.0f);
    SetHeats(3, 0);
    mStats.UpdateStats(IGameplayStats::kPostRace);
    EXPECT_EQ(Stats(), (std::vector<float>{100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})) << "heat 1: the time only";
    SetHeats(3, 1);
    mStats.UpdateStats(IGameplayStats::kPostRace);
    // 100 from the first heat and 110 from the second.
    EXPECT_EQ(Stats(), (std::vector<float>{210, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})) << "heat 2: the time only";
    SetHeats(3, 2);
    mStats.UpdateStats(IGameplayStats::kPostRace);
    // The time grows by the total's 330, from 210 to 540. Ids 1 and 3 are the races entered and
    // won, ids 6 and 7 the drift events and their wins.
    EXPECT_EQ(Stats(), (std::vector<float>{540, 1, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0})) << "heat 3: the event's total";
    // The function is called for both other moments, and the count of races must stay at 1.
    mStats.UpdateStats(IGameplayStats::kPreRace);
    mStats.UpdateStats(IGameplayStats::kPostHubEvent);
    EXPECT_EQ(Stat(kRacesEntered), 1.0f) << "the other moments write nothing";
}

// Each mode's ids and its blueprint command; a race day of another type
// writes the blueprint's statistics only.
TEST_F(RaceStats, EachModeCountsItsOwnIdsAndWritesItsBlueprintCommand) {
    using BS = DALVehicleCommands::BlueprintStats;
    // mHub may be null for no current hub, and mStats lists the expected values by id. In the
    // second row a second place raises ids 1 and 10 but neither of the win counters.
    struct Case {
        int mType;
        const char* mHub;
        int mRank;
        std::vector<float> mStats; // ids 0..11 after the race
        BS::Kind mCommand;
    };
    const Case cases[] = {
        {kGripType, "hub_career", 1, {60, 1, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0}, BS::kGrip},
        {kRiredType, "hub_career", 2, {60, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}, BS::kRired},
        {kDragType, "hub_career", 1, {60, 1, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0}, BS::kDrag},
        {kGripType, "hub_other", 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, BS::kGrip},
        {kGripType, nullptr, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, BS::kGrip},
    };
    // One heat, which is current and also the last, so the drag row counts its event straight
    // away.
    SetHeats(1, 0);
    for (const Case& c : cases) {
        // Profile and written statistics are emptied for each row, since the expected values are
        // those of a single race.
        UserProfile::Get()->GetCareerStats().Reset();
        DALVehicleCommands::TakeStatsWritten();
        MakeHubCurrent(c.mHub);
        Race(c.mType);
        Result(0, c.mRank, 60.0f);
        mStats.UpdateStats(IGameplayStats::kPostRace);
        EXPECT_EQ(Stats(), c.mStats) << c.mType << " " << (c.mHub ? c.mHub : "no hub");
        const std::vector<BS>& written = DALVehicleCommands::GetStatsWritten();
        // Must hold before the first element is read below.
        ASSERT_EQ(written.size(), 1u) << c.mType;
        EXPECT_EQ(written[0].mKind, c.mCommand);
        EXPECT_EQ(written[0].mCarHandle, kCar);
        EXPECT_EQ(written[0].mBlueprint, 1) << "the first active blueprint";
        EXPECT_EQ(written[0].mWon, c.mRank == 1);
        EXPECT_FALSE(written[0].mTotalled);
    }
}

TEST_F(RaceStats, ATotalledCarsWinCountsForTheCareerButNotForItsBlueprint) {
    MakeHubCurrent("hub_career");
    Race(kGripType);
    Result(0, 1, 70.0f);
    SetHeats(1, 0);
    // 4 is the severity the recorder takes as totalled. The rank stays 1, so the damage alone
    // makes the career and the blueprint disagree.
    PlayerRacer()->GetOpponent()->SetDamageSeverity(4);
    mStats.UpdatePostRaceStats();
    EXPECT_EQ(Stat(kCarsTotalled), 1.0f);
    EXPECT_EQ(Stat(kRacesWon), 1.0f);
    EXPECT_EQ(Stat(kGripWins), 1.0f);
    const auto& written = DALVehicleCommands::GetStatsWritten();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_TRUE(written[0].mTotalled);
    EXPECT_FALSE(written[0].mWon);
}

// Without a racer of the local player, or a car without an active blueprint,
// nothing is written.
TEST_F(RaceStats, NothingIsWrittenWithoutThePlayersRacerOrAnActiveBlueprint) {
    MakeHubCurrent("hub_career");
    Race(kGripType);
    SetHeats(1, 0);
    // Result has not been called yet, so the player's car has no racer and the recorder stops
    // before both kinds of statistics.
    mStats.UpdatePostRaceStats();
    EXPECT_EQ(Stats(), std::vector<float>(12, 0.0f)) << "the player's car races in no record";
    EXPECT_TRUE(DALVehicleCommands::GetStatsWritten().empty());

    Result(0, 1, 50.0f);
    // One list without an active blueprint and one without any entry: the search runs to 2 and to
    // 0, the list's size in both cases, and no command is sent.
    for (const std::vector<DALBlueprintInfo>& list :
         {std::vector<DALBlueprintInfo>{Blueprint(false), Blueprint(false)}, std::vector<DALBlueprintInfo>{}}) {
        DALVehicleCommands::ServeBlueprintInfo(kCar, list);
        mStats.UpdatePostRaceStats();
        EXPECT_TRUE(DALVehicleCommands::GetStatsWritten().empty()) << list.size() << " blueprints";
    }
    // The loop ran two races through the recorder, and each was counted for the career before the
    // blueprint was looked for.
    EXPECT_EQ(Stat(kRacesEntered), 2.0f) << "the career statistics still count";
}

TEST_F(RaceStats, TheAchievementsCheckTellsTheScripts) {
    std::vector<int> heard;
    // The handler is a lambda without captures, so it reaches the test's local list through this
    // static pointer.
    static std::vector<int>* sHeard = nullptr;
    sHeard = &heard;
    Verude::HHANDLER h = Verude::Handler::Create<MNotifyAchievmentsUpdated>(
        [](const MNotifyAchievmentsUpdated&) { sHeard->push_back(1); }, Verude::kPortGameplay, 0);
    ASSERT_NE(GKerblineAchievments::Get(), nullptr) << "made with the game-mode root";
    EUpdateAchievments::Fire(false);
    // The event is queued, and its destructor posts the message the handler waits for. The second
    // flush makes sure that this message has been delivered too.
    EventSys::Flush(0);
    EventSys::Flush(0);
    EXPECT_EQ(heard.size(), 1u);
    // Removed before the local list goes out of scope, as the handler would otherwise write
    // through a dangling pointer.
    Verude::Handler::Destroy(h);
}

} // namespace
