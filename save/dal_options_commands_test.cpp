// The option commands: the lists by option id and hub, the race type's
// choice of stored option, the fallbacks without a player, and the driving
// aids a level gives a car from the fe_global records.
#include "save/dal_options_commands.h"
#include "save/profile_test_support.h"

#include "data/dal_race_source.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/iface/player_test_support.h"
#include "sim/sim/body_test_stubs.h"
#include "tools/attrib/fe_global_writer.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/attrib/vault_writer.h"

#include <vector>

namespace {

// Runs the option commands through the data-access manager against a test profile and checks what
// they write. The fixture installs a fake race source whose status, race type and event type each
// test sets, and a fake player that hands out the profile's own settings. A fake car logs the aid
// levels it is given. Tests that need aid records load an attribute pack into the shared attribute
// database, and TearDown undoes these global changes in a fixed order.
struct RaceOf : DALRaceSource {
    bool mStatus = true;
    int mType = -1; // -1: no race parameters
    int mEventType = -1; // -1: no event race
    bool HasRaceStatus() override { return mStatus; }
    bool EventRaceType(int& type) override {
        if (mEventType == -1) return false;
        type = mEventType;
        return true;
    }
    bool HasRaceParameters() override { return mType != -1; }
    int RaceType() override { return mType; }
};

// A player whose settings pointer the test chooses; left null, it stands for a player without
// settings.
struct Player : PlayerTest::LocalPlayer {
    Player() : LocalPlayer(nullptr) {}
    PlayerSettings* GetSettings() const override { return mSettings; }
    PlayerSettings* mSettings = nullptr;
};

// Logs each aid and level in call order, so that a test can check the sequence as well as the
// values. The third argument is dropped.
struct Car : UCOM::Object, SimTest::VehicleStub {
    // Object is the first base, so it is constructed before VehicleStub is handed this.
    Car() : UCOM::Object(1), VehicleStub(this) {}
    void SetDriverAidLevel(int aid, int level, bool) override { mCalls.push_back({aid, level}); }
    std::vector<std::pair<int, int>> mCalls;
};

class OptionCommands : public ProfileTest::Fixture {
protected:
    void SetUp() override {
        // The base fixture goes first: the profile read two lines below comes from it.
        ProfileTest::Fixture::SetUp();
        DALRace::SetSource(&mRace);
        // Points into the profile, so a level stored through the manager can be read back from
        // mPlayer.
        mPlayer.mSettings = Profile().GetPlayerSettings(0);
    }
    void TearDown() override {
        // mRace is a member of the fixture, so the global pointer to it must go before the fixture
        // does.
        DALRace::SetSource(nullptr);
        // Drops the values served by ServeInt, so they do not reach the next test.
        gTheDALManager.UnserveAll();
        // The pack is released while the database it was loaded into still exists.
        mPack.reset();
        AttribTest::DestroyDatabase();
        ProfileTest::Fixture::TearDown();
    }
    // Runs the list command for one id and returns the label hashes in list order. Hashes are
    // compared because they do not depend on a text hook.
    static std::vector<u32> List(int id) {
        bTList<FETreeOptionItem> list;
        DALOptionsCommands::GetOptionList command(id, 0.0f, &list);
        gTheDALManager.HandleCommand(&command, -1);
        std::vector<u32> hashes;
        for (FETreeOptionItem* i = list.GetHead(); i != list.EndOfList(); i = i->GetNext()) hashes.push_back(i->mLabelHash);
        return hashes;
    }
    // Runs a per-race command and returns what it wrote. A result of -9 would mean that the
    // command left its output alone.
    template <class Command>
    static int Read(const IPlayer* player, int fallback = -9) {
        int v = fallback;
        Command command(player, &v);
        gTheDALManager.HandleCommand(&command, -1);
        return v;
    }
    static int Camera(const IPlayer* player) {
        // Starts from a value that is no camera, so an unwritten output shows up.
        ePlayerSettingsCameras c = ePlayerSettingsCameras(-9);
        DALOptionsCommands::GetCameraType command(player, &c);
        gTheDALManager.HandleCommand(&command, -1);
        return c;
    }
    // fe_global's level-1 collection with a drag record of six integers.
    void LoadAids() {
        // Starts from an empty database, so the records written here are the only ones the command
        // can find.
        AttribTest::DestroyDatabase();
        kltools::VaultWriter w("db");
        const uint32_t type = stringhash32("DriverAidLevels");
        // 24 bytes are the six 32-bit integers of a record.
        w.AddDatabase(1, {{"DriverAidLevels", 24}});
        kltools::AttribClassSpec global;
        global.mKey = Attrib::StringToKey("fe_global");
        // The class defines all four mode attributes, although only one gets a value below.
        for (u32 key : DALOptionsCommands::SetDriverAids::kModeAttributes)
            global.mDefinitions.push_back(kltools::DefinitionOf(key, type, 0, 24, 0));
        w.AddClass(global);
        kltools::AttribCollectionSpec level1;
        // Only level 1 gets a collection; a lookup for level 0 or 2 finds none.
        level1.mKey = DALOptionsCommands::SetDriverAids::kLevelCollections[1];
        level1.mClass = global.mKey;
        // Each value is its index plus 10, so a logged level tells which integer it came from: 15
        // is integer 5.
        const s32 record[6] = {10, 11, 12, 13, 14, 15};
        const u8* bytes = reinterpret_cast<const u8*>(record);
        // Index 2 is race mode 3, since the command subtracts one from the mode.
        level1.mEntries.push_back(kltools::AttribEntrySpec::Value(DALOptionsCommands::SetDriverAids::kModeAttributes[2],
                                                                  type, std::vector<uint8_t>(bytes, bytes + 24)));
        w.AddCollection(level1);
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({w.Build()}), "db");
        ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
    }
    RaceOf mRace;
    Player mPlayer;
    std::unique_ptr<AttribTest::LoadedPack> mPack;
};

TEST_F(OptionCommands, ListsFollowTheIdAndTheHub) {
    const u32 close = 0x8504FAA8, far = 0x46A54F0B, hood = 0x1B50849C, bumper = 0x23F0DE5D;
    gTheDALManager.ServeInt(14024, 1);
    EXPECT_EQ(List(5103), (std::vector<u32>{close, far, bumper})) << "no hood view on a split-screen hub";
    // Turning the flag off brings the hood view back, between far and bumper.
    gTheDALManager.SetInt(14024, 0);
    EXPECT_EQ(List(5117), (std::vector<u32>{close, far, hood, bumper}));
    int v = -1;
    // The list is built from the id alone, so it has items even though the manager answers no
    // value for this id.
    EXPECT_EQ(gTheDALManager.GetInt(5133, v), 0);
    EXPECT_EQ(List(5133), (std::vector<u32>{0x886E4AAD, 0x6B803EC6})) << "a list without an answering id";
    EXPECT_EQ(List(5051), (std::vector<u32>{0x70DFE5C2, 0x417B2604})) << "names above: off first";
    EXPECT_EQ(List(5111).size(), 2u) << "transmission: no clutch";
    EXPECT_EQ(List(5097).size(), 4u);
    EXPECT_TRUE(List(5081).empty());
    EXPECT_TRUE(List(5026).empty()) << "an id without a list";

    bTList<FETreeOptionItem> list;
    // Built by hand because List returns only hashes, and here the values matter.
    DALOptionsCommands::GetOptionList units(5135, 0.0f, &list);
    gTheDALManager.HandleCommand(&units, -1);
    ASSERT_EQ(list.GetHead()->mValue, DALOptionsCommands::METRIC);
    EXPECT_EQ(list.GetTail()->mValue, DALOptionsCommands::IMPERIAL);

    // The id plays no part in the range; any would do.
    DALOptionsCommands::GetOptionRange range(5007);
    gTheDALManager.HandleCommand(&range, -1);
    EXPECT_EQ(range.mMin, 0.0f);
    EXPECT_EQ(range.mMax, 1.0f);
    EXPECT_EQ(range.mStep, 0.05f);
}

TEST_F(OptionCommands, TheRaceTypeChoosesTheStoredOption) {
    PlayerSettings& p = *mPlayer.mSettings;
    using DOC = DALOptionsCommands;
    mRace.mType = 18; // drag: the stored flag picks the automatic
    // The drag flag is inverted on the way out: stored 1 gives 0, and stored 0 gives 1.
    p.mRaceModeOptions[PlayerSettings::kDragTransmission0] = 1;
    EXPECT_EQ(Read<DOC::GetTransmission>(&mPlayer), 0);
    p.mRaceModeOptions[PlayerSettings::kDragTransmission0] = 0;
    EXPECT_EQ(Read<DOC::GetTransmission>(&mPlayer), 1);
    EXPECT_EQ(Read<DOC::GetTractionControl>(&mPlayer), 0) << "no aids in a drag race";
    p.mRaceModeOptions[PlayerSettings::kDragCamera] = PSC_HOOD;
    // On a split-screen hub the option list leaves the hood view out, but the camera command still
    // returns it when stored.
    gTheDALManager.ServeInt(14024, 1);
    EXPECT_EQ(Camera(&mPlayer), PSC_HOOD) << "the stored byte, whatever the hub";

    struct Case {
        int type;
        PlayerSettings::RaceModeOption transmission, traction, stability;
    };
    // One type from inside each range: 3 is Speed, 9 Grip and 27 Drift.
    for (const Case& c : {Case{3, PlayerSettings::kSpeedTransmission, PlayerSettings::kSpeedTraction, PlayerSettings::kSpeedStability},
                          Case{9, PlayerSettings::kGripTransmission, PlayerSettings::kGripTraction, PlayerSettings::kGripStability},
                          Case{27, PlayerSettings::kDriftTransmission, PlayerSettings::kDriftTraction, PlayerSettings::kDriftStability}}) {
        mRace.mType = c.type;
        // Everything else is zeroed, so reading another mode's entry would give 0 and fail the
        // checks.
        std::fill(std::begin(p.mRaceModeOptions), std::end(p.mRaceModeOptions), 0);
        // The 2 is passed through as stored; only the drag flag is converted.
        p.mRaceModeOptions[c.transmission] = 2;
        p.mRaceModeOptions[c.traction] = 1;
        p.mRaceModeOptions[c.stability] = 1;
        EXPECT_EQ(Read<DOC::GetTransmission>(&mPlayer), 2) << c.type;
        EXPECT_EQ(Read<DOC::GetTractionControl>(&mPlayer), 1) << c.type;
        EXPECT_EQ(Read<DOC::GetElectronicControl>(&mPlayer), 1) << c.type;
    }
    // Set once, outside the loop, because this option does not depend on the race type.
    p.mRaceModeOptions[PlayerSettings::kGripABS] = 1;
    p.mCurrentCamera = PSC_CLOSE;
    // The two gaps between the ranges, the code for no race parameters, and the first code past
    // the end.
    for (int type : {15, 22, -1, 32}) {
        mRace.mType = type;
        EXPECT_EQ(Read<DOC::GetTransmission>(&mPlayer), 0) << type;
        EXPECT_EQ(Read<DOC::GetElectronicControl>(&mPlayer), 0) << type;
        EXPECT_EQ(Camera(&mPlayer), PSC_CLOSE) << "the player's current camera, " << type;
        EXPECT_EQ(Read<DOC::GetABSBreaks>(&mPlayer), 1) << "one switch for every race, " << type;
    }
    // The transmission takes the current event's race before the runtime's.
    mRace.mType = 9;
    // Event 18 is drag, runtime 9 is grip. Both stored options are 0, so grip would give 0 while
    // the inverted drag flag gives 1: the answer tells which race was used.
    mRace.mEventType = 18;
    p.mRaceModeOptions[PlayerSettings::kGripTransmission] = 0;
    p.mRaceModeOptions[PlayerSettings::kDragTransmission0] = 0;
    EXPECT_EQ(Read<DOC::GetTransmission>(&mPlayer), 1) << "the event's drag race";
    EXPECT_EQ(Camera(&mPlayer), p.mRaceModeOptions[PlayerSettings::kGripCamera]) << "the camera keeps the runtime's";
}

TEST_F(OptionCommands, WithoutAPlayerTheFallbacks) {
    using DOC = DALOptionsCommands;
    // A grip race is running, so the fallbacks below come from the missing player or settings, not
    // from a missing race.
    mRace.mType = 9;
    EXPECT_EQ(Camera(nullptr), PSC_FAR);
    EXPECT_EQ(Read<DOC::GetTransmission>(nullptr), 0);
    EXPECT_EQ(Read<DOC::GetABSBreaks>(nullptr), 0);
    Player none; // no settings
    EXPECT_EQ(Read<DOC::GetTractionControl>(&none), 0);
    // The race type stays 9 and a bumper camera is stored, so a far camera can only come from the
    // missing status.
    mRace.mStatus = false;
    mPlayer.mSettings->mRaceModeOptions[PlayerSettings::kGripCamera] = PSC_BUMPER;
    EXPECT_EQ(Camera(&mPlayer), PSC_FAR) << "no race status at all";
    DOC::GetTransmission nowhere(&mPlayer, nullptr);
    gTheDALManager.HandleCommand(&nowhere, -1); // no output: nothing to write
}

TEST_F(OptionCommands, DriverAidsStoreTheLevelAndSetSixAids) {
    LoadAids();
    using DOC = DALOptionsCommands;
    // Stored first, so that the command with -1 has a level to read.
    gTheDALManager.SetInt(5042, 2, 0);
    Car car;
    DOC::SetDriverAids keep(0, 3, &car, -1);
    gTheDALManager.HandleCommand(&keep, -1);
    EXPECT_EQ(mPlayer.mSettings->mAssistLevel, 2) << "-1 changes nothing stored";
    EXPECT_EQ(car.mCalls.size(), 6u) << "level 2 has no record here: the default data stands in";
    // Level 2 was not loaded, so the six levels are read from the default data, which gives zeros.
    for (auto& call : car.mCalls) EXPECT_EQ(call.second, 0);

    car.mCalls.clear();
    // Level 1 with mode 3 is the one pair LoadAids wrote a record for.
    DOC::SetDriverAids level1(0, 3, &car, 1);
    gTheDALManager.HandleCommand(&level1, -1);
    EXPECT_EQ(mPlayer.mSettings->mAssistLevel, 1);
    // The pairs follow kCalls: aid 3 gets 15 from integer 5, then aids 7 and 8 go back to integers
    // 3 and 4.
    const std::vector<std::pair<int, int>> order = {{0, 10}, {1, 11}, {2, 12}, {3, 15}, {7, 13}, {8, 14}};
    EXPECT_EQ(car.mCalls, order);

    car.mCalls.clear();
    // Modes 5 and 0 lie on either side of 1..4, and level 3 is just past the last collection.
    for (auto [mode, level] : {std::pair{5, 1}, std::pair{0, 1}, std::pair{3, 3}}) {
        DOC::SetDriverAids none(0, mode, &car, level);
        gTheDALManager.HandleCommand(&none, -1);
    }
    EXPECT_TRUE(car.mCalls.empty()) << "a mode or level outside the records ends the command";
    // Uses player 1, which also shows that the level goes to the player named in the command.
    DOC::SetDriverAids noCar(1, 3, nullptr, 2);
    gTheDALManager.HandleCommand(&noCar, -1);
    EXPECT_EQ(Profile().GetPlayerSettings(1)->mAssistLevel, 2) << "without a car the level is still stored";
}

// The sample disc's attribute pack carries a record for every level and mode:
// each call takes its integer of the written record, none the default data.
TEST_F(OptionCommands, TheSampleDiscsAidRecordsServeEveryLevelAndMode) {
    AttribTest::DestroyDatabase();
    mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
    ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
    using DOC = DALOptionsCommands;
    for (int level = 0; level < 3; ++level) {
        for (int mode = 1; mode <= 4; ++mode) {
            // A new car for each pair, so its log holds only that pair's six calls.
            Car car;
            DOC::SetDriverAids aids(0, mode, &car, level);
            gTheDALManager.HandleCommand(&aids, -1);
            int32_t want[6];
            kltools::SampleDriverAidLevels(level, mode, want);
            ASSERT_EQ(car.mCalls.size(), 6u);
            // The log is in call order and want is in record order, so kCalls translates between
            // them.
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(car.mCalls[i].second, want[DOC::SetDriverAids::kCalls[i].mInteger]) << level << " " << mode;
            // Checked against plain numbers as well as the sample records: levels 0, 1 and 2 give
            // 3, 2 and 1.
            EXPECT_EQ(car.mCalls[0].second, 3 - level) << "traction at level " << level;
        }
    }
}

TEST_F(OptionCommands, PercentTextIsWholeAndBounded) {
    char buffer[8] = "";
    // Only 3 of the 8 bytes are declared: two digits and the terminator fit, the percent sign does
    // not. A truncated 28.99 would show as "28".
    DALOptionsCommands::GetPercentOptionString text(0.29f, buffer, 3);
    gTheDALManager.HandleCommand(&text, -1);
    EXPECT_STREQ(buffer, "29");
}

} // namespace
