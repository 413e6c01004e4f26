// The event ids over a settable race database: one table of ids and what
// they answer, the mode numberings and the score-records command.
#include "data/dal_event.h"
#include "data/dal_manager.h"
#include "data/dal_race_test_source.h"
#include "foundation/base/name_hash.h"
#include "foundation/math/bmath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>

namespace {

// Checks the event ids through gTheDALManager against a race source held in maps, so the path from
// manager to interface to source is covered. The fixture registers that source with three races
// before a test and takes it out afterwards. Most cases then change the maps or serve a value for
// a neighbouring id, ask one id and compare both the result and the written value. The last two
// tests need no source, because they check pure number conversions.
constexpr uint32_t kGripHash = 0x1111u, kDragHash = 0x2222u, kDriftHash = 0x3333u;
constexpr uint32_t kGripKey = 0xA1u;

// A race source whose answers a test sets by writing to its fields. Races are stored once, by
// event hash; keys lead to a hash first, so changing a race in mByHash shows through every way of
// finding it.
struct EventSource : TestRaceSource {
    bool mDatabase = true;
    bool mHasCurrent = true;
    uint32_t mCurrent = kGripHash;
    std::map<uint32_t, DALEventRace> mByHash;
    std::map<uint32_t, uint32_t> mKeyToHash;
    std::map<uint32_t, unsigned> mBest;
    std::map<uint32_t, unsigned> mScoreFlags;
    std::map<uint32_t, std::string> mTexts;
    int mCleared = 0;

    bool HasRaceDatabase() override { return mDatabase; }
    bool CurrentRace(DALEventRace& r) override {
        // A race that runs but has no parameters has no current race, even though mCurrent names
        // one. The 3008 case without parameters depends on this.
        if (HasRaceStatus() && !HasRaceParameters()) return false;
        return mHasCurrent && RaceFromHash(mCurrent, r);
    }
    bool RaceFromHash(uint32_t h, DALEventRace& r) override {
        auto it = mByHash.find(h);
        if (it == mByHash.end()) return false;
        r = it->second;
        return true;
    }
    bool RaceFromKey(uint32_t k, DALEventRace& r) override {
        auto it = mKeyToHash.find(k);
        return it != mKeyToHash.end() && RaceFromHash(it->second, r);
    }
    // Kept apart from mKeyToHash so that a key can fail RaceFromKey and still be found as an
    // event's key, which is the second lookup the score command tries.
    std::map<uint32_t, uint32_t> mEventToHash; // an event collection's key -> its race's event hash
    bool RaceOfEventKey(uint32_t k, DALEventRace& r) override {
        auto it = mEventToHash.find(k);
        return it != mEventToHash.end() && RaceFromHash(it->second, r);
    }
    std::map<uint32_t, int> mHubScores, mHubRankings; // by event hash
    // Asks count first, because indexing a map with a missing key would add an entry, and for the
    // rankings an added entry would make HubIsEventRaced true.
    int HubEventScore(uint32_t h) override { return mHubScores.count(h) ? mHubScores[h] : 0; }
    int HubEventRanking(uint32_t h) override { return mHubRankings.count(h) ? mHubRankings[h] : 0; }
    // Raced means that a ranking is stored at all, whatever its value.
    bool HubIsEventRaced(uint32_t h) override { return mHubRankings.count(h) != 0; }
    // The bounds are tested in rising order, so each one starts where the previous ended: 16 is
    // the first drag code and 23 the first drift code.
    GRaceMode RaceModeOfType(int code) override {
        if (code >= 0 && code <= 5) return GRaceMode::Speed;
        if (code <= 15) return GRaceMode::Grip;
        if (code <= 22) return GRaceMode::Drag;
        if (code <= 31) return GRaceMode::Drift;
        return GRaceMode::None;
    }
    unsigned BestScore(uint32_t h) override { return mBest.count(h) ? mBest[h] : 0u; }
    bool CheckRaceScoreFlags(uint32_t h, unsigned mask) override { return (mScoreFlags[h] & mask) != 0; }
    void ClearNewlyCompleted(uint32_t h) override {
        // Takes away just the bit of value 32, which is the one id 3030 asks for, and leaves the
        // other flags standing.
        mScoreFlags[h] &= ~32u;
        ++mCleared;
    }
    bool HasCurrentHub() override { return mHub; }
    // The pointer leads into the stored string, so it holds only until that entry is changed or
    // the map is cleared.
    const char* LocalizedString(uint32_t h) override { return mTexts.count(h) ? mTexts[h].c_str() : ""; }
    bool DoesStringExist(uint32_t h) override { return mTexts.count(h) != 0; }

    void AddRace(uint32_t hash, int type, GRaceMode mode, int laps, int heats, float metres) {
        DALEventRace r;
        r.mEventHash = hash;
        r.mType = type;
        r.mMode = mode;
        r.mNumLaps = laps;
        r.mNumHeats = heats;
        r.mLengthMeters = metres;
        // The tag and layout are the same for each race and show up in expected texts: tag 7 gives
        // "RACE_NAME_007", and layout 0x55 is 85 and gives "MINIMAP_85".
        r.mLocalizationTag = 7;
        r.mTrackLayout = 0x55u;
        r.mEventID = "E1";
        mByHash[hash] = r;
    }
};

class EventDataIds : public ::testing::Test {
protected:
    void SetUp() override {
        gTheDALManager.Init();
        DALRace::SetSource(&mRace);
        mRace.Add("Player");
        // Laps and heats differ within each race, so an answer shows which of the two was read:
        // the drag race gives 5 for heats and 1 for laps.
        mRace.AddRace(kGripHash, 6, GRaceMode::Grip, 3, 1, 1000.0f);
        mRace.AddRace(kDragHash, 16, GRaceMode::Drag, 1, 5, 402.0f);
        mRace.AddRace(kDriftHash, 25, GRaceMode::Drift, 2, 3, 800.0f);
        // The grip race alone has a key; a key lookup for the other two fails unless a test adds
        // one.
        mRace.mKeyToHash[kGripKey] = kGripHash;
    }
    void TearDown() override {
        // The source is a member of the fixture, so it is unregistered before it goes away. Served
        // values are dropped too, or they would answer in the next test.
        DALRace::SetSource(nullptr);
        gTheDALManager.UnserveAll();
        gTheDALManager.ReleaseInterfaces();
    }
    EventSource mRace;
};

TEST_F(EventDataIds, WithoutARaceDatabaseNothingIsServed) {
    mRace.mDatabase = false;
    for (int id = 3000; id <= 3068; ++id) {
        // The start values -7 and "x" are ones the ids do not give here, so finding them
        // afterwards proves that nothing was written.
        int i = -7;
        float f = -7.0f;
        char text[16] = "x";
        EXPECT_EQ(gTheDALManager.GetInt(id, i, -1, -1, -1), 0) << id;
        EXPECT_EQ(gTheDALManager.GetFloat(id, f, -1, -1, -1), 0) << id;
        EXPECT_EQ(gTheDALManager.GetString(id, text, sizeof text, -1, -1, -1), 0) << id;
        EXPECT_EQ(gTheDALManager.SetInt(id, 0, -1, -1, -1), 0) << id;
        EXPECT_EQ(i, -7) << id;
        EXPECT_EQ(f, -7.0f) << id;
        EXPECT_STREQ(text, "x") << id;
    }
}

TEST_F(EventDataIds, AnswerTable) {
    struct Case {
        const char* what;
        std::function<void(EventSource&)> setup;
        int id, a1;
        int served;
        // The value expected in the output after the call. In rows that are not served, -7 means
        // the output was left alone and 0 means it was written all the same.
        double value;
        bool isFloat = false;
    };
    // Several rows name their event by hash while the current race stays the grip race, so a
    // lookup that ignored the argument would give other numbers. For 3059, type 26 becomes code
    // 16, which the source calls drag, number 3 among the event modes.
    const Case cases[] = {
        {"3000 metric: raw metres", [](EventSource&) { gTheDALManager.ServeInt(5052, 1); }, 3000, -1, 1, 1000.0, true},
        {"3000 imperial: feet", [](EventSource&) { gTheDALManager.ServeInt(5052, 0); }, 3000, -1, 1, 3280.8, true},
        {"3001 metres", [](EventSource&) {}, 3001, -1, 1, 1000.0, true},
        {"3003 never served", [](EventSource&) {}, 3003, -1, 0, -7.0, true},
        {"3006 laps of a race hash", [](EventSource&) {}, 3006, int(kDriftHash), 1, 2},
        {"3006 unknown hash", [](EventSource&) {}, 3006, 0x999, 0, -7},
        {"3008 drift race (code 25)", [](EventSource& r) { r.mCurrent = kDriftHash; }, 3008, -1, 1, 1},
        {"3008 grip race", [](EventSource&) {}, 3008, -1, 1, 4},
        {"3008 runtime without parameters", [](EventSource& r) { r.mParameters = false; r.mCurrent = kDriftHash; }, 3008,
         -1, 1, 4},
        {"3008 needs a runtime", [](EventSource& r) { r.mRaceStatus = false; }, 3008, -1, 0, -7},
        {"3013 DAL type of code 16", [](EventSource&) {}, 3013, int(kDragHash), 1, 26},
        {"3044 free roam without a race", [](EventSource& r) { r.mHasCurrent = false; }, 3044, -1, 1, 1},
        {"3053 grip event: laps", [](EventSource& r) { r.mHub = true; gTheDALManager.ServeInt(14007, int(kGripHash)); },
         3053, 0, 1, 3},
        {"3053 drag event: heats", [](EventSource& r) { r.mHub = true; gTheDALManager.ServeInt(14007, int(kDragHash)); },
         3053, 0, 1, 5},
        {"3053 needs a hub", [](EventSource&) { gTheDALManager.ServeInt(14007, int(kGripHash)); }, 3053, 0, 0, -7},
        {"3057 drift mode", [](EventSource&) {}, 3057, int(kDriftHash), 1, 2},
        {"3058 drag mode icon", [](EventSource&) {}, 3058, int(kDragHash), 1, double(int(0xAAAB31E9u))},
        {"3059 mode of DAL type 26 (drag)", [](EventSource&) {}, 3059, 26, 1, 3},
        {"3059 invalid type", [](EventSource&) {}, 3059, 5, 0, 0},
        {"3060 code 15 writes 0", [](EventSource&) {}, 3060, 15, 0, 0},
        {"3060 code 25", [](EventSource&) {}, 3060, 25, 1, double(int(0x704AC2B8u))},
        {"3035 two hub players", [](EventSource&) { gTheDALManager.ServeInt(14026, 2); }, 3035, -1, 1, 1},
        {"3036 online intended", [](EventSource&) {}, 3036, -1, 1, 0},
        {"3025 custom hub unranked", [](EventSource&) { gTheDALManager.ServeInt(14021, 1); }, 3025, -1, 1, 0},
        {"3047 name hash", [](EventSource&) {}, 3047, -1, 1, double(int(bStringHash("RACE_NAME_007")))},
        {"3055 best score", [](EventSource& r) { r.mBest[kGripHash] = 42; }, 3055, int(kGripHash), 1, 42},
    };
    for (const Case& c : cases) {
        // Every row starts afresh. Without this, a value served for one row, such as the hub's
        // event hash under 14007, would still answer in the next. The order matters: the source is
        // unregistered before it is replaced, and the row's own setup comes last so that the fresh
        // start does not wipe it.
        TearDown();
        mRace = EventSource();
        SetUp();
        c.setup(mRace);
        if (c.isFloat) {
            float f = -7.0f;
            EXPECT_EQ(gTheDALManager.GetFloat(c.id, f, c.a1, -1, -1), c.served) << c.what;
            // The feet value in the table is rounded to one decimal, so the comparison allows
            // 0.01.
            EXPECT_NEAR(f, c.value, 0.01) << c.what;
        } else {
            int i = -7;
            EXPECT_EQ(gTheDALManager.GetInt(c.id, i, c.a1, -1, -1), c.served) << c.what;
            EXPECT_EQ(i, int(c.value)) << c.what;
        }
    }
}

TEST_F(EventDataIds, APreviewPictureLeavesTheSharedGeneratorAlone) {
    // Taken before the query; if 3052 drew from the shared generator, this value would have moved
    // on by the second comparison.
    const unsigned seed = bDefaultSeed;
    int icon = 0;
    ASSERT_EQ(gTheDALManager.GetInt(3052, icon, -1, -1, -1), 1);
    EXPECT_EQ(bDefaultSeed, seed);
    // Which picture comes depends on how often 3052 was asked before in this process, so the test
    // accepts any of the ten names. The names repeat the table in the event code and must be kept
    // in step with it.
    bool known = false;
    for (const char* name : {"PREVIEW_853950415", "PREVIEW_3383941398", "PREVIEW_3437449292", "PREVIEW_3488923179",
                             "PREVIEW_3045352211", "PREVIEW_3902544830", "PREVIEW_221826545", "PREVIEW_4039593830",
                             "PREVIEW_156508365", "PREVIEW_494267789"})
        known = known || int(bStringHash(name)) == icon;
    EXPECT_TRUE(known);
}

TEST_F(EventDataIds, NewlyCompletedClearsOnlyWithZero) {
    mRace.mScoreFlags[kGripHash] = 32;
    // The refused write comes first, while the flag is still set, so the read after it can show
    // that the flag survived. Only then is it cleared with 0.
    EXPECT_EQ(gTheDALManager.SetInt(3030, 1, int(kGripHash), -1, -1), 0);
    EXPECT_EQ(mRace.mCleared, 0);
    int v = 0;
    ASSERT_EQ(gTheDALManager.GetInt(3030, v, int(kGripHash), -1, -1), 1);
    EXPECT_EQ(v, 1) << "a set with 1 changes nothing";
    EXPECT_EQ(gTheDALManager.SetInt(3030, 0, int(kGripHash), -1, -1), 1);
    ASSERT_EQ(gTheDALManager.GetInt(3030, v, int(kGripHash), -1, -1), 1);
    EXPECT_EQ(v, 0);
}

TEST_F(EventDataIds, StringsAreBoundedAndNamed) {
    char text[12] = "";
    ASSERT_EQ(gTheDALManager.GetString(3068, text, sizeof text, -1, -1, -1), 1);
    EXPECT_STREQ(text, "MINIMAP_85");
    // Room for three characters and the closing zero. The call still reports 1, so a shortened
    // text is not told apart from a whole one by the result.
    char tiny[4] = "";
    ASSERT_EQ(gTheDALManager.GetString(3068, tiny, sizeof tiny, -1, -1, -1), 1);
    EXPECT_STREQ(tiny, "MIN") << "the caller's length bounds the write";
    // Stored under the name that tag 7 produces, because 3065 asks 3047 for the hash and then
    // looks the text up by it.
    mRace.mTexts[bStringHash("RACE_NAME_007")] = "Harbour Loop";
    char name[32] = "";
    ASSERT_EQ(gTheDALManager.GetString(3065, name, sizeof name, -1, -1, -1), 1);
    EXPECT_STREQ(name, "Harbour Loop");
    // A race without a route tag writes an empty text and is not served.
    char route[8] = "x";
    EXPECT_EQ(gTheDALManager.GetString(3067, route, sizeof route, int(kGripHash), -1, -1), 0);
    EXPECT_STREQ(route, "");
}

TEST_F(EventDataIds, ScoreRecords) {
    struct Case {
        const char* what;
        bool custom;
        unsigned best;
        float record;
        bool holderKnown;
        unsigned value, holder;
    };
    // Hashed with the upper-casing function, as the command does with the holder's name; the plain
    // hash would not find the text.
    const uint32_t holderHash = bStringHashUpper("Rival Name");
    const Case cases[] = {
        {"best equal to the record: the player holds it", false, 500, 500.0f, true, 500, 0x44885A91u},
        {"best below the record: the record's holder", false, 400, 500.0f, true, 500, holderHash},
        {"a holder without a text stays none", false, 400, 500.0f, false, 500, 0x881F8EFAu},
        {"custom hub: no track record", true, 400, 500.0f, true, 400, 0x44885A91u},
        {"a negative record is none", false, 400, -1.0f, true, 400, 0x44885A91u},
    };
    for (const Case& c : cases) {
        // The rows share one source, so each sets every field it depends on and empties the texts.
        // Otherwise a holder known in one row would remain known in the next.
        mRace.mHub = true;
        mRace.mCustomHub = c.custom;
        mRace.mBest[kGripHash] = c.best;
        mRace.mByHash[kGripHash].mTrackRecord = c.record;
        mRace.mByHash[kGripHash].mTrackRecordHolderName = "Rival Name";
        mRace.mTexts.clear();
        if (c.holderKnown) mRace.mTexts[holderHash] = "Rival";
        // The command is given the race's key, while the best score is filed under its event hash,
        // so the row also covers the step from one to the other.
        DALEventCommands::GetEventScoresRecordsInfo cmd(kGripKey);
        gTheDALManager.HandleCommand(&cmd, -1);
        EXPECT_EQ(cmd.mPlayerBest, c.best) << c.what;
        EXPECT_EQ(cmd.mRecordValue, c.value) << c.what;
        EXPECT_EQ(cmd.mRecordHolderNameHash, c.holder) << c.what;
    }
    // Without a hub nothing is written.
    mRace.mHub = false;
    DALEventCommands::GetEventScoresRecordsInfo none(kGripKey);
    gTheDALManager.HandleCommand(&none, -1);
    // A command that gets past the hub check writes a holder that is not 0 in any case, either a
    // name or kNoText, so 0 shows that it stopped early.
    EXPECT_EQ(none.mRecordHolderNameHash, 0u);
}

// A hub's row is read by the key its event list holds: a race's own, or an
// event of heats by the race it names, whose event id is the event's. The
// row takes the score and ranking kept under that race's id, not another's.
TEST_F(EventDataIds, ScoresRecordsInfoReadsAnEventOfHeatsByTheRaceItNames) {
    constexpr uint32_t kHeatsEventKey = 0xE1u, kHeatsRaceHash = 0x4444u, kUnknownKey = 0xE2u;
    mRace.AddRace(kHeatsRaceHash, 6, GRaceMode::Grip, 2, 3, 1000.0f);
    // The key goes into the event map and not into mKeyToHash, so the command's first lookup fails
    // and the second has to find the race.
    mRace.mEventToHash[kHeatsEventKey] = kHeatsRaceHash;
    mRace.mHub = true;
    // The two races have different scores and rankings, so a row that picked up the wrong race's
    // numbers would show it.
    mRace.mHubScores = {{kGripHash, 950}, {kHeatsRaceHash, 1250}};
    mRace.mHubRankings = {{kGripHash, 2}, {kHeatsRaceHash, 1}};
    const struct {
        uint32_t mKey;
        int mScore, mRanking;
        bool mRaced;
    } cases[] = {{kGripKey, 950, 2, true}, {kHeatsEventKey, 1250, 1, true}, {kUnknownKey, 0, 0, false}};
    // The unknown key fails both lookups, so its expected zeros and false are the command's
    // starting values.
    for (const auto& c : cases) {
        DALEventCommands::GetEventScoresRecordsInfo cmd(c.mKey);
        gTheDALManager.HandleCommand(&cmd, -1);
        EXPECT_EQ(cmd.mHubEventScore, c.mScore) << std::hex << c.mKey;
        EXPECT_EQ(cmd.mHubEventRanking, c.mRanking) << std::hex << c.mKey;
        EXPECT_EQ(cmd.mRaced, c.mRaced) << std::hex << c.mKey;
    }
}

TEST(EventTypes, ConvertersAreInverseOnTheirRange) {
    // Starts below 0 and runs past the last code with a type, so the ends and gaps are visited as
    // well. Codes that give type 0 are skipped, since 0 has no way back.
    for (int code = -2; code <= 40; ++code) {
        const int type = DALEvent::ConvertRaceTypeToDALEventType(code);
        if (type == 0) continue;
        EXPECT_EQ(DALEvent::ConvertDALEventTypeToGRaceType(type), code) << code;
    }
    EXPECT_EQ(DALEvent::ConvertRaceTypeToDALEventType(15), 0);
    // The loop only proves that the two functions undo each other; these fixed pairs hold the
    // actual numbers, including the changed places of 26 to 28 and 29 to 31.
    EXPECT_EQ(DALEvent::ConvertRaceTypeToDALEventType(29), 35);
    EXPECT_EQ(DALEvent::ConvertRaceTypeToDALEventType(26), 38);
    EXPECT_EQ(DALEvent::ConvertDALEventTypeToGRaceType(41), -1);
    EXPECT_EQ(DALEvent::ConvertRaceVariantToDALEventVariant(11), 0);
    EXPECT_EQ(DALEvent::ConvertRaceVariantToDALEventVariant(-1), -1);
}

TEST(RaceModes, EachNumberingConvertsExplicitly) {
    using R = DALVehicleCommands::RaceMode;
    // One row per mode, with its name in all three numberings. No mode is called None in two of
    // them and Any in the vehicle one.
    struct Row {
        GRaceMode g;
        DALEventMode e;
        R v;
    } rows[] = {{GRaceMode::Grip, DALEventMode::Grip, R::Grip},
                {GRaceMode::Speed, DALEventMode::Speed, R::Speed},
                {GRaceMode::Drag, DALEventMode::Drag, R::Drag},
                {GRaceMode::Drift, DALEventMode::Drift, R::Drift},
                {GRaceMode::None, DALEventMode::None, R::Any}};
    for (const Row& r : rows) {
        // All six directions are checked for each row, so a conversion that is right one way and
        // wrong the other still fails.
        EXPECT_EQ(RaceModes::ToDALEventMode(r.g), r.e);
        EXPECT_EQ(RaceModes::ToGRaceMode(r.e), r.g);
        EXPECT_EQ(RaceModes::ToVehicleRaceMode(r.g), r.v);
        EXPECT_EQ(RaceModes::ToGRaceMode(r.v), r.g);
        EXPECT_EQ(RaceModes::ToVehicleRaceMode(r.e), r.v);
        EXPECT_EQ(RaceModes::ToDALEventMode(r.v), r.e);
    }
    // The same number means a different mode in each numbering.
    EXPECT_EQ(RaceModes::GRaceModeFromInt(2), GRaceMode::Speed);
    EXPECT_EQ(RaceModes::DALEventModeFromInt(2), DALEventMode::Drift);
    EXPECT_EQ(RaceModes::VehicleRaceModeFromInt(2), R::Drag);
    // Numbers outside a numbering fall back to its no-mode value, None or Any, and do not become
    // an invalid enum value.
    EXPECT_EQ(RaceModes::GRaceModeFromInt(9), GRaceMode::None);
    EXPECT_EQ(RaceModes::VehicleRaceModeFromInt(-1), R::Any);
}

} // namespace
