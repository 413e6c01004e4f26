// The scene chooser: kind names, the random pick counting on from the start
// of the list, a named finish camera, racer counts, "DEFAULT" scenes, forced
// heat, and the "SD" and "2" variants kept within the name buffer.
#include "anim/anim_chooser.h"
#include "anim/anim_player.h"
#include "anim/cinematics/anim_directory.h"
#include "anim/cinematics/anim_scene_test_support.h"
#include "anim/vehicle_test_support.h"
#include "foundation/base/name_hash.h"
#include "gameplay/opponents.h"
#include "gameplay/race_status.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/attrib/database.h"
#include "sim/iface/nis_calls.h"
#include "sim/sim/sim_test_support.h"
#include "tools/anim/anim_directory_writer.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/attrib/vault_writer.h"
#include "tools/common/byte_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Pack registers these four type names with their byte sizes in AddDatabase, so a type added here
// needs its row there as well.
constexpr u32 kTextType = stringhash32("char*");
constexpr u32 kIntType = stringhash32("int");
constexpr u32 kBoolType = stringhash32("bool");
constexpr u32 kByteType = stringhash32("uint8_t");

// One collection in the making. The defaults describe a record that passes CompareIntroNIS in the
// intro test, so a test fills in just the key, the scene and the fields it is about.
struct Candidate {
    std::string mKey;
    std::string mScene;
    bool mEnabled = true;
    int mRacerCount = 5;
    int mTrackType = 2;
    int mCameraTrack = 0;
    int mLinked = -1;
    std::vector<int> mRaceTypes = {11};
    std::vector<int> mOrgs = {7};
    bool mPlayerWon = true;
    std::vector<int> mHeat;
};

// Each value takes four bytes and the element count is narrowed to 16 bits: {11} becomes 4 bytes
// with a count of 1. An empty list gives an array of no elements.
kltools::AttribEntrySpec Ints(u32 key, const std::vector<int>& v) {
    kltools::ByteWriter w;
    for (int i : v) w.U32(u32(i));
    return kltools::AttribEntrySpec::ArrayOf(key, kIntType, 4, u16(v.size()), w.Take());
}

// One vault: the candidates of each class, keyed by their names.
std::vector<uint8_t> Pack(const std::vector<std::pair<const char*, std::vector<Candidate>>>& classes) {
    kltools::VaultWriter v("db");
    v.AddDatabase(u32(classes.size()), {{"int", 4}, {"char*", 4}, {"bool", 1}, {"uint8_t", 1}});
    for (const auto& [cls, candidates] : classes) {
        kltools::AttribClassSpec c;
        c.mKey = Attrib::StringHash32(cls);
        // The longest list in these tests is the intro one, six scenes and "_default", so seven
        // collections go into these sixteen slots.
        c.mCollectionSlots = 16;
        c.mTableSlots = 1;
        v.AddClass(c);
        for (const Candidate& k : candidates) {
            kltools::AttribCollectionSpec r;
            // The key is the hash of the candidate's name, so a test can find its record again by
            // hashing mKey, as the intro and arrest checks do.
            r.mKey = Attrib::StringHash32(k.mKey.c_str());
            r.mClass = c.mKey;
            using E = kltools::AttribEntrySpec;
            r.mEntries.push_back(E::Text(stringhash32("scene_name"), kTextType, k.mScene));
            r.mEntries.push_back(E::Inline(stringhash32("enabled"), kBoolType, k.mEnabled));
            r.mEntries.push_back(E::Inline(stringhash32("racer_count"), kIntType, u32(k.mRacerCount)));
            r.mEntries.push_back(E::Inline(stringhash32("track_type"), kIntType, u32(k.mTrackType)));
            r.mEntries.push_back(E::Inline(stringhash32("camera_track"), kByteType, u32(k.mCameraTrack)));
            // The entry is a single byte, so the int is masked first: the default -1 is stored as
            // 0xFF, while 20 to 25 from the intro test go in unchanged.
            r.mEntries.push_back(E::Inline(stringhash32("linked_countdown"), kByteType, u32(k.mLinked) & 0xFF));
            r.mEntries.push_back(E::Inline(stringhash32("player_won"), kBoolType, k.mPlayerWon));
            r.mEntries.push_back(Ints(0xF1031646, k.mRaceTypes));
            r.mEntries.push_back(Ints(stringhash32("org"), k.mOrgs));
            // Heat levels are one-byte elements, unlike the race types and organising bodies, so
            // they can't go through Ints. {3, 10} is two bytes with a count of 2.
            kltools::ByteWriter heat;
            for (int h : k.mHeat) heat.U8(u8(h));
            r.mEntries.push_back(E::ArrayOf(stringhash32("heat_level"), kByteType, 1, u16(k.mHeat.size()), heat.Take()));
            v.AddCollection(r);
        }
    }
    return kltools::WriteVaultPack({v.Build()});
}

// The hooks are plain function pointers, so the lambdas installed in SetUp can't capture anything.
// They read these file-level values instead, and a test steers the hub and the draw by assigning
// to them.
AnimChooserHub sHub;
bool sHasHub = false;
float sRandom = 0.0f;

// Gives each test empty global hooks, an empty scene directory and a chooser of its own, then
// takes down whatever vault and directory the test loaded. The hooks and the forced heat are
// globals, so they are reset on both sides of a test.
class Chooser : public SimTest::SimFixture {
protected:
    void SetUp() override {
        SimTest::SimFixture::SetUp();
        AnimDirectory::Clear();
        // Clearing the whole struct first puts the hooks not set below, such as the heat and
        // topology ones, back to their fallbacks, whatever ran before.
        gAnimChooserHooks = {};
        gAnimChooserHooks.mGameModeRoot = [] { return true; };
        gAnimChooserHooks.mCurrentHub = [](AnimChooserHub& out) {
            out = sHub;
            return sHasHub;
        };
        gAnimChooserHooks.mRandom = [] { return sRandom; };
        // Every scene reports four camera tracks, so a search for a usable one has the indices 0
        // to 3 to try.
        gAnimChooserHooks.mCameraCount = [](u32) { return 4; };
        // The hub is reset here but sRandom is not: it keeps the value of the last test that set
        // it. A test whose result depends on the draw has to assign it.
        sHub = AnimChooserHub();
        sHasHub = false;
        ForcePursuitHeatLevel = 0.0f;
        // A new object for each test, because a chooser carries the linked countdown and intro
        // name from one ChooseAnim call to the next.
        mChooser = std::make_unique<CAnimChooser>();
    }
    // The order matters: the pack goes before the database its vault was loaded into, and the
    // directory is unloaded while mDirectory still owns the chunk memory. That image is freed
    // later, with the fixture itself.
    void TearDown() override {
        mPack.reset();
        AttribTest::DestroyDatabase();
        if (mDirectory) UnloaderAnimDirectoryData(mDirectory->Chunk());
        AnimDirectory::Clear();
        gAnimChooserHooks = {};
        ForcePursuitHeatLevel = 0.0f;
        SimTest::SimFixture::TearDown();
    }
    // The scenes the player holds (and the directory lists).
    void Scenes(const std::vector<std::string>& names) {
        kltools::AnimDirectoryDesc d;
        d.mFileNames = {"NIS\\A.bun"};
        for (const std::string& n : names) d.mScenes.push_back(kltools::SceneInfo(n, 0, 1));
        // The fixture keeps the image because TearDown must hand the same chunk to the unloader.
        mDirectory = std::make_unique<AlignedChunkImage>(kltools::WriteAnimDirectoryChunk(d));
        LoaderAnimDirectoryData(mDirectory->Chunk());
    }
    void Load(const std::vector<std::pair<const char*, std::vector<Candidate>>>& classes) {
        mPack = std::make_unique<AttribTest::LoadedPack>(Pack(classes), "db");
        // A failed ASSERT leaves just this helper, not the test that called it, so the test runs
        // on and can report further failures that stem from this one.
        ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
    }
    std::unique_ptr<CAnimChooser> mChooser;
    std::unique_ptr<AttribTest::LoadedPack> mPack;
    std::unique_ptr<AlignedChunkImage> mDirectory;
};

// "Introx" and "Intr" both give 0, so neither a longer name nor a prefix counts as a match. An
// empty or null name gives 0 too.
TEST(ChooserKinds, NamesMatchWhateverTheirCaseAndNothingElse) {
    struct Case {
        const char* mName;
        int mKind;
    } cases[] = {
        {"Intro", 1},         {"intro", 1},        {"HUB_PINKSLIP", 16}, {"hub_challenge", 15}, {"FinishCam", 12},
        {"Crowd", 17},        {"Countdown", 9},    {"Introx", 0},        {"Intr", 0},          {"HUB_Pinkslips", 0},
        {"", 0},              {nullptr, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(CAnimChooser::eTypeStringToEnum(c.mName), c.mKind) << (c.mName ? c.mName : "null");
}

TEST_F(Chooser, AnIntroCountsOnFromTheStartOfTheListToItsTarget) {
    std::vector<Candidate> candidates;
    std::vector<std::string> scenes;
    for (int i = 0; i < 6; ++i) {
        Candidate c;
        c.mKey = "intro_" + std::to_string(i);
        c.mScene = "IntroScene" + std::to_string(i);
        c.mCameraTrack = 10 + i;
        c.mLinked = 20 + i;
        // Number 3 is listed in the directory like the others, so the enabled flag alone keeps it
        // out of the pick.
        c.mEnabled = i != 3; // five pass
        candidates.push_back(c);
        scenes.push_back(c.mScene);
    }
    Candidate fallback;
    // Its scene is left out of the directory list, and the count of five below shows that this
    // record doesn't pass the compare either.
    fallback.mKey = "_default";
    fallback.mScene = "IntroDEFAULT";
    candidates.push_back(fallback);
    Scenes(scenes);
    GRaceStatus status;
    GRaceIndexData index{};
    GRaceParameters params(0, &index);
    status.SetRaceParameters(&params);
    Load({{"nis_data_race_start", candidates}});

    // The passing candidates in the class's own order.
    std::vector<u32> passing;
    // The class need not walk its collections in the order of the candidates list, so the expected
    // picks are taken from this walk and not from the list's indices.
    const Attrib::Class* cls = Attrib::Database::Get()->GetClass(Attrib::StringHash32("nis_data_race_start"));
    for (Attrib::Key k = cls->GetFirstCollection(); k != 0; k = cls->GetNextCollection(k))
        if (CAnimChooser::CompareIntroNIS(k)) passing.push_back(k);
    ASSERT_EQ(passing.size(), 5u);

    sRandom = 6.5f / 8.0f; // target 6: the seventh passing, counting on from the start
    // 6.5 / 8 times the spread of 8 is 6.5, which is cut to 6; the half keeps the product well
    // away from a whole number. Five candidates pass, so counts 0 to 4 use up one round, 5 lands
    // on passing[0] and 6 on passing[1].
    EXPECT_EQ(CAnimChooser::ChooseRandomScene(cls->GetKey(), 8, &CAnimChooser::CompareIntroNIS), passing[1]);
    char name[CAnimChooser::kNameSize] = "(Automatic)";
    // The start value is no real track, so the check below proves that ChooseAnim wrote its
    // result.
    int track = -5;
    EXPECT_TRUE(mChooser->ChooseAnim("Intro", name, track));
    int chosen = -1;
    // Goes back from the collection key to the list index, since the scene, camera track and
    // linked countdown were all derived from that index.
    for (int i = 0; i < 6; ++i)
        if (Attrib::StringHash32(candidates[i].mKey.c_str()) == passing[1]) chosen = i;
    // This has to stop the test, because chosen indexes the list next and -1 would read in front
    // of it.
    ASSERT_GE(chosen, 0);
    EXPECT_STREQ(name, candidates[chosen].mScene.c_str());
    EXPECT_EQ(track, 10 + chosen);
    EXPECT_EQ(mChooser->GetLinkedCountdown(), 20 + chosen);

    // The countdown that follows takes the intro's linked countdown.
    char countdown[CAnimChooser::kNameSize] = "(Automatic)";
    int countdownTrack = 0;
    // No countdown class is loaded here. The scene and track come from what the "Intro" call left
    // in mChooser, so both calls must use the same object, in this order.
    EXPECT_TRUE(mChooser->ChooseAnim("Countdown", countdown, countdownTrack));
    EXPECT_STREQ(countdown, candidates[chosen].mScene.c_str());
    EXPECT_EQ(countdownTrack, 20 + chosen);

    // Nothing passes: the "_default" record, whose scene is never valid.
    for (Candidate& c : candidates) c.mEnabled = false;
    // A second Load in one test needs the old pack and then the old database gone first, in the
    // same order as in TearDown.
    mPack.reset();
    AttribTest::DestroyDatabase();
    Load({{"nis_data_race_start", candidates}});
    // The earlier call replaced the placeholder with a scene name, which would now be taken as a
    // request for that scene.
    std::strcpy(name, "(Automatic)");
    // The result is false because "IntroDEFAULT" is not in the directory, yet the name is still
    // written and the track becomes -1.
    EXPECT_FALSE(mChooser->ChooseAnim("Intro", name, track));
    EXPECT_STREQ(name, "IntroDEFAULT");
    EXPECT_EQ(track, -1);
    // params is declared after status and is therefore destroyed first; clearing the pointer keeps
    // status from holding a dead one.
    status.SetRaceParameters(nullptr);
}

TEST_F(Chooser, ANamedFinishCameraKeepsItsSceneAndCameraTrack) {
    Scenes({"FinishNamed", "FinishAuto"});
    Candidate c;
    c.mKey = "finish";
    c.mScene = "FinishAuto";
    // The loaded record offers "FinishAuto", so a request that comes back as "FinishNamed" shows
    // that the name won over the candidates.
    Load({{"nis_data_race_end", {c}}});
    char name[CAnimChooser::kNameSize] = "FinishNamed";
    int track = 7;
    // As the script binding asks, through the interface tier.
    ASSERT_NE(Sim::gNISCalls.mChooseAnim, nullptr);
    EXPECT_TRUE(Sim::gNISCalls.mChooseAnim("FinishCam", name, track));
    EXPECT_STREQ(name, "FinishNamed");
    EXPECT_EQ(track, 7);

    GRaceStatus status;
    GRaceIndexData index{};
    GRaceParameters params(0, &index);
    status.SetRaceParameters(&params);
    // Cameras 0 and 1 of the four break the topology, so the search settles on 2. The record's own
    // camera track is 0, so the 2 can't have come from there.
    gAnimChooserHooks.mCameraViolatesTopology = [](u32, int i) { return i < 2; };
    std::strcpy(name, "(Automatic)");
    EXPECT_TRUE(mChooser->ChooseAnim("FinishCam", name, track));
    EXPECT_STREQ(name, "FinishAuto");
    EXPECT_EQ(track, 2) << "the first camera keeping to the topology";
    status.SetRaceParameters(nullptr);
}

TEST_F(Chooser, RacerCountsHeatLevelsAndDefaultScenes) {
    // Two visible racers at a hub of organising body 5 in a race of variant 3 count as three.
    GRace::Type variant3 = -1;
    // The type is looked up by its variant so the test doesn't depend on the numbering. The search
    // ends at 63, which keeps the later cast to s8 in range.
    for (int t = 0; t < 64 && variant3 < 0; ++t)
        if (GRaceParameters::GetRaceVariant(GRace::Type(t)) == 3) variant3 = GRace::Type(t);
    ASSERT_GE(variant3, 0);
    StartSim();
    // The cars are declared before status, so they outlive the object that was given their
    // addresses.
    AnimTest::FakeCar a, b;
    GRaceStatus status;
    status.AddSimablePlayer(&a);
    status.AddSimablePlayer(&b);
    GRaceIndexData index{};
    GRaceParameters params(0, &index);
    // Set after params is built, because that constructor writes to the index and would replace
    // the value.
    index.mRaceType = s8(variant3);
    status.SetRaceParameters(&params);
    sHasHub = true;
    sHub.mOrgBody = 5;
    // The argument is a code and not a count: code 2 goes with three racers and code 1 with two.
    // Changing the organising body from 5 to 2 takes the extra racer away, so the two answers
    // swap.
    EXPECT_TRUE(CAnimChooser::ValidateCarNumber(2));
    EXPECT_FALSE(CAnimChooser::ValidateCarNumber(1));
    sHub.mOrgBody = 2;
    EXPECT_FALSE(CAnimChooser::ValidateCarNumber(2));
    EXPECT_TRUE(CAnimChooser::ValidateCarNumber(1));
    // The scene and heat checks that follow run without a race, though status itself lives on to
    // the end of the test.
    status.SetRaceParameters(nullptr);

    Scenes({"IntroDEFAULT", "ArrestA", "ArrestB"});
    EXPECT_TRUE(AnimDirectory::DoesNISExist("IntroDEFAULT"));
    EXPECT_FALSE(CAnimChooser::ValidateSceneName("IntroDEFAULT")) << "listed, but a default";
    EXPECT_FALSE(CAnimChooser::ValidateSceneName(""));
    EXPECT_FALSE(CAnimChooser::ValidateSceneName(nullptr));

    Candidate ten, twelve;
    ten.mKey = "ten", ten.mScene = "ArrestA", ten.mHeat = {3, 10};
    twelve.mKey = "twelve", twelve.mScene = "ArrestB", twelve.mHeat = {12};
    Load({{"nis_data_arrest", {ten, twelve}}});
    // The level is capped at 10, so a forced heat of 12 matches the record listing 10 and misses
    // the one listing 12 itself.
    ForcePursuitHeatLevel = 12.0f;
    EXPECT_EQ(CAnimChooser::GetHeatLevel(), 10);
    EXPECT_TRUE(CAnimChooser::CompareArrestNIS(Attrib::StringHash32("ten")));
    EXPECT_FALSE(CAnimChooser::CompareArrestNIS(Attrib::StringHash32("twelve")));
    // The fraction is dropped, not rounded: 3.7 gives 3 and not 4.
    ForcePursuitHeatLevel = 3.7f;
    EXPECT_EQ(CAnimChooser::GetHeatLevel(), 3);
}

// A variant's name is looked for only when it fits the 64-character buffer whole.
TEST_F(Chooser, TheSDAndAbbreviatedVariantsStayWithinTheNameBuffer) {
    const std::string fits(61, 'a');   // + "SD" = 63
    const std::string tooLong(62, 'b'); // + "SD" = 64: no room for the end
    // The overlong variant is listed on purpose, so its refusal comes from its length and not from
    // a missing scene. The plain 61-character name is not listed, so the chooser has to fall back
    // to its "SD" form.
    Scenes({fits + "SD", tooLong + "SD", "Intro7", "Intro72"});
    struct Case {
        std::string mName;
        std::string mResult;
        bool mFound;
    } cases[] = {
        {"Intro7", "Intro7", true},
        {fits, fits + "SD", true},
        {tooLong, "(Automatic)", false},
        {"Missing", "(Automatic)", false},
    };
    for (const Case& c : cases) {
        char name[CAnimChooser::kNameSize] = {};
        // The extra byte copies the terminator. The longest case is 62 characters, so 63 bytes go
        // into the 64-byte buffer.
        std::memcpy(name, c.mName.c_str(), c.mName.size() + 1);
        EXPECT_EQ(CAnimChooser::DeterminePlatformScene(name), c.mFound) << c.mName;
        EXPECT_EQ(std::string(name), c.mResult);
    }
    char name[CAnimChooser::kNameSize] = "Intro7";
    CAnimChooser::SwitchToAbbreviatedVersion(name);
    EXPECT_STREQ(name, "Intro72");
    char full[CAnimChooser::kNameSize];
    // 63 characters and the terminator fill the buffer exactly, so one more character would push
    // the terminator out.
    std::memset(full, 'c', sizeof full - 1);
    full[sizeof full - 1] = '\0';
    CAnimChooser::SwitchToAbbreviatedVersion(full); // no room for "2"
    EXPECT_EQ(std::strlen(full), sizeof full - 1);
}

// The sample disc's candidates: an automatic intro on the sample track is its intro scene.
TEST_F(Chooser, TheSampleDiscsIntroIsChosenForAnAutomaticIntro) {
    // Storing the sample directory and pack in the fixture's own members lets TearDown release
    // them like those made by Scenes and Load.
    mDirectory = std::make_unique<AlignedChunkImage>(kltools::WriteAnimDirectoryChunk(kltools::SampleAnimDirectory()));
    LoaderAnimDirectoryData(mDirectory->Chunk());
    mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
    ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
    GRaceStatus status;
    GRaceIndexData index{};
    GRaceParameters params(0, &index);
    status.SetRaceParameters(&params);
    sRandom = 0.5f;
    char name[CAnimChooser::kNameSize] = "(Automatic)";
    int track = -5;
    EXPECT_TRUE(mChooser->ChooseAnim("Intro", name, track));
    EXPECT_STREQ(name, "Intro03");
    EXPECT_EQ(track, 0);
    // -1 means that the chosen intro has no countdown linked to it.
    EXPECT_EQ(mChooser->GetLinkedCountdown(), -1);
    status.SetRaceParameters(nullptr);
}

// The wheelie race's cars stand apart in an intro of their own; every other
// race type, one without a variant included, keeps the sample intro, however
// the draw falls.
TEST_F(Chooser, TheSampleDiscsWheelieRaceAloneHasItsOwnIntro) {
    mDirectory = std::make_unique<AlignedChunkImage>(kltools::WriteAnimDirectoryChunk(kltools::SampleAnimDirectory()));
    LoaderAnimDirectoryData(mDirectory->Chunk());
    mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
    ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
    struct Case {
        int mRaceType;
        const char* mScene;
    } cases[] = {{19, "Intro05"}, {21, "Intro05"}, {0, "Intro03"}, {15, "Intro03"},
                 {16, "Intro03"}, {22, "Intro03"}, {23, "Intro03"}, {31, "Intro03"}};
    for (const Case& c : cases) {
        // The draws cover the bottom, the middle and nearly the top of the hook's range [0, 0.99).
        // A second passing scene for a race type would be likely to show up at one of them.
        for (float draw : {0.0f, 0.5f, 0.98f}) {
            SCOPED_TRACE(testing::Message() << "race type " << c.mRaceType << ", draw " << draw);
            // Status, index and parameters are built anew for each draw, so nothing of the
            // previous race type carries over.
            GRaceStatus status;
            GRaceIndexData index{};
            GRaceParameters params(0, &index); // fills the index from its (absent) record
            index.mRaceType = s8(c.mRaceType);
            status.SetRaceParameters(&params);
            sRandom = draw;
            char name[CAnimChooser::kNameSize] = "(Automatic)";
            int track = -5;
            EXPECT_TRUE(mChooser->ChooseAnim("Intro", name, track));
            EXPECT_STREQ(name, c.mScene);
            EXPECT_EQ(track, 0);
            status.SetRaceParameters(nullptr);
        }
    }
}

} // namespace
