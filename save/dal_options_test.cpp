// The options interface over a profile's records (display, sound, music and
// jukebox ids, their defaults and string forms), and the jukebox list built
// from the licensed-music mapping.
#include "save/dal_options.h"
#include "save/profile_test_support.h"

#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/vault_writer.h"

#include <cstring>

namespace {

using ProfileTest::Fixture;

// Uses plain TEST, so no fixture sets up a profile. The ASSERT ends the test at once if one
// exists, because the answers below hold only while UserProfile::Get() is null.
TEST(OptionsWithoutProfile, OnlyIntegerDefaultsAnswer) {
    gTheDALManager.Init();
    ASSERT_EQ(UserProfile::Get(), nullptr);
    int v = -7;
    EXPECT_EQ(gTheDALManager.GetDefaultInt(5009, v), 1);
    EXPECT_EQ(v, 3);
    // Reset after the default query wrote 3, so that an untouched output can be told from a stale
    // answer.
    v = -7;
    EXPECT_EQ(gTheDALManager.GetInt(5066, v), 0);
    EXPECT_EQ(v, -7) << "an unanswered id leaves the output";
    float f = -7.0f;
    EXPECT_EQ(gTheDALManager.GetDefaultFloat(5007, f), 0);
    EXPECT_EQ(gTheDALManager.GetFloat(5007, f), 0);
    EXPECT_EQ(f, -7.0f);
}

class Options : public Fixture {};

// Nothing is set first, and the records are read directly rather than through the manager, so this
// checks what the defaults stored and not what a getter reports.
TEST_F(Options, AFreshProfileTakesEveryDefaultFromTheInterface) {
    const AudioSettings& a = Profile().GetOptions().mAudio;
    EXPECT_EQ(a.mMasterVol, 1.0f);
    EXPECT_EQ(a.mCarVol, 0.5f);
    EXPECT_EQ(a.mAudioQuality, 3);
    EXPECT_EQ(a.mAudioMode, ProfileTest::sDefaultAudioMode) << "the sound system's platform default";
    EXPECT_EQ(a.mInteractiveMusicMode, 1);
    EXPECT_EQ(a.mVibelistMode, 0);
    EXPECT_EQ(a.mPlayState, 1);
    EXPECT_EQ(Profile().GetOptions().mGameplay.mHighlightCam, 127.5f);
    EXPECT_EQ(Profile().GetOptions().mVideo.mFEScale, 1.0f);
    EXPECT_EQ(Profile().GetOptions().mForceFeedback.mScale, 1.0f);
}

TEST_F(Options, FloatIdsGetSetIncrementAndMaster) {
    DALManager& m = gTheDALManager;
    float f = 0.0f;
    // With 5007 and 5008 both at 0.5, the mastered id 5010 reads 0.5 * 0.5 = 0.25. These binary
    // fractions are exact, so plain equality works.
    ASSERT_EQ(m.SetFloat(5007, 0.5f), 1);
    ASSERT_EQ(m.SetFloat(5008, 0.5f), 1);
    ASSERT_EQ(m.GetFloat(5010, f), 1);
    EXPECT_EQ(f, 0.25f);
    EXPECT_EQ(m.SetFloat(5010, 0.9f), 0) << "a mastered volume has no setter";
    // 0.98 + 0.05 would be 1.03, past the top of the range.
    m.SetFloat(5007, 0.98f);
    ASSERT_EQ(m.IncrementFloat(5007, 0.05f), 1);
    m.GetFloat(5007, f);
    EXPECT_EQ(f, 1.0f) << "clamped exactly";
    // 0.02 - 0.05 would be -0.03, past the bottom.
    m.SetFloat(5007, 0.02f);
    m.IncrementFloat(5007, -0.05f);
    m.GetFloat(5007, f);
    EXPECT_EQ(f, 0.0f);
    for (int id : {5013, 5017, 5021, 5023, 5010}) EXPECT_EQ(m.IncrementFloat(id, 0.05f), 0) << id;
    // 5009 is backed by an integer field, so 2.9 is stored as 2 and reads back as 2.0, not 2.9.
    ASSERT_EQ(m.SetFloat(5009, 2.9f), 1);
    EXPECT_EQ(Profile().GetOptions().mAudio.mAudioQuality, 2) << "toward zero";
    m.GetFloat(5009, f);
    EXPECT_EQ(f, 2.0f);
    EXPECT_EQ(m.SetFloat(5006, 0.3f), 0) << "the force-feedback setter is a stub";
    // 5005 and 5095 refuse a float here and yet have a string form, which the percent cases
    // further down rely on.
    for (int id : {5004, 5005, 5095}) EXPECT_EQ(m.GetFloat(id, f), 0) << id;
}

TEST_F(Options, WidescreenReportsTheConsoleAndAudioModeApplies) {
    DALManager& m = gTheDALManager;
    int v = -1;
    // The stored flag and the console's state are opposite on both passes, so a getter that
    // returned the stored flag would fail either way.
    for (bool console : {true, false}) {
        ProfileTest::sWidescreen = console;
        m.SetInt(5065, console ? 0 : 1);
        ASSERT_EQ(m.GetInt(5065, v), 1);
        EXPECT_EQ(v, console ? 1 : 0) << "whatever was set";
        EXPECT_EQ(Profile().GetOptions().mVideo.mWidescreen, console ? 0 : 1) << "the flag is stored";
    }
    ASSERT_EQ(m.SetInt(5066, 2), 1);
    EXPECT_EQ(ProfileTest::sAppliedMode, 2) << "applied at once";
    // From the 2 set above, 2 + 2 = 4, and 4 modulo 3 is 1.
    ASSERT_EQ(m.IncrementInt(5066, 2), 1);
    m.GetInt(5066, v);
    EXPECT_EQ(v, 1) << "modulo 3";
    // An addition would give 5 + 3 = 8; the toggle ignores the size of the step.
    m.SetInt(5071, 5);
    m.IncrementInt(5071, 3);
    m.GetInt(5071, v);
    EXPECT_EQ(v, 0) << "anything but 0 toggles to 0";
    // Nothing sets 5070 first, so the step starts from the fresh profile's default and has to
    // reach 0 from there.
    m.IncrementInt(5070, -4);
    m.GetInt(5070, v);
    EXPECT_EQ(v, 0) << "the class filter toggles whatever the step";
}

TEST_F(Options, OtherPlatformsIdsAreUnansweredAndPercentTexts) {
    DALManager& m = gTheDALManager;
    for (int id = 5079; id <= 5101; ++id) {
        // 5095 lies inside the range but answers GetString, so it is checked with the percent
        // texts instead.
        if (id == 5095) continue;
        int v = 0;
        float f = 0.0f;
        char text[8] = "x";
        // Nine answers are summed into one expectation: a single 1 among them breaks the 0, and
        // the message names the id.
        EXPECT_EQ(m.GetInt(id, v) + m.SetInt(id, 1) + m.IncrementInt(id, 1) + m.GetFloat(id, f) + m.SetFloat(id, 1.0f) +
                      m.IncrementFloat(id, 1.0f) + m.GetString(id, text, 8) + m.GetDefaultInt(id, v) +
                      m.GetDefaultFloat(id, f),
                  0)
            << id;
        // A refused GetString must leave the caller's buffer as it was.
        EXPECT_STREQ(text, "x");
    }
    // A negative mSet means that the option is not set before its text is read. The float nearest
    // to 0.29 lies slightly below it, so a percentage computed in higher precision and cut to an
    // integer would show 28; this case pins 29.
    const struct {
        int mId;
        float mSet;
        const char* mWant;
    } cases[] = {{5095, -1.0f, "0%"}, {5005, -1.0f, "0%"}, {5019, 0.29f, "29%"}, {5002, 0.0f, "0%"}};
    for (const auto& c : cases) {
        if (c.mSet >= 0.0f) m.SetFloat(c.mId, c.mSet);
        char text[16] = "";
        EXPECT_EQ(m.GetString(c.mId, text, sizeof text), 1) << c.mId;
        EXPECT_STREQ(text, c.mWant) << c.mId;
    }
    // There is room for one character and the terminator. 5019 still holds 0.29 from the loop, so
    // "29%" is cut to "2".
    char tiny[2] = "x";
    m.GetString(5019, tiny, sizeof tiny);
    EXPECT_STREQ(tiny, "2") << "cut and terminated";
}

// ---- Jukebox ----

class JukeboxOptions : public Fixture {
protected:
    // The base SetUp has to come first, because the rest goes through Profile(). The three entries
    // get indices 0 to 2 and keys 0x100 to 0x102, so index and key differ and a move that carried
    // just one of them would show.
    void SetUp() override {
        Fixture::SetUp();
        Jukebox& j = Profile().GetJukebox();
        j.clear();
        for (int i = 0; i < 3; ++i) j.push_back(JukeboxEntry{i, 0x100u + unsigned(i), 2});
        // A static member outlives the test, so a key set by one test would still be there in the
        // next.
        DALOptions::mCurrentSongKey = 0;
    }
    static Jukebox& Songs() { return Profile().GetJukebox(); }
};

TEST_F(JukeboxOptions, SongPositionMovesOnlyInsideTheList) {
    DALManager& m = gTheDALManager;
    EXPECT_EQ(m.IncrementInt(5073, -1, 0), 0) << "the first entry cannot move up";
    EXPECT_EQ(Songs()[0].mSongKey, 0x100u);
    // The second argument is the direction and the third the entry's position: entry 0 moves down
    // and changes places with entry 1.
    ASSERT_EQ(m.IncrementInt(5073, 1, 0), 1);
    EXPECT_EQ(Songs()[0].mSongKey, 0x101u);
    EXPECT_EQ(Songs()[1].mSongKey, 0x100u);
    EXPECT_EQ(Songs()[1].mSongIndex, 0) << "all three fields move";
    EXPECT_EQ(m.IncrementInt(5073, 1, 2), 0) << "nor the last one down";
    // Position 7 is beyond the three entries and is refused in the same way as a move off the end.
    EXPECT_EQ(m.IncrementInt(5073, 1, 7), 0);
}

TEST_F(JukeboxOptions, CurrentSongAndIndexChecks) {
    DALManager& m = gTheDALManager;
    int v = -3;
    // The key 0 left by SetUp means no current song, so the getter refuses until a key is set.
    EXPECT_EQ(m.GetInt(5075, v), 0) << "no song playing";
    m.SetInt(5075, 0x101);
    ASSERT_EQ(m.GetInt(5075, v), 1);
    EXPECT_EQ(v, 0x101);
    // Preview and playability check the entry index.
    for (int bad : {-1, 3, 40}) {
        // -1 is below the list, 3 is one past its last entry, and 40 is the most entries that
        // Default keeps.
        EXPECT_EQ(m.SetInt(5072, bad), 0) << bad;
        EXPECT_EQ(m.SetInt(5074, 1, bad), 0) << bad;
        EXPECT_EQ(m.IncrementInt(5074, 1, bad), 0) << bad;
    }
    EXPECT_EQ(m.SetInt(5072, 1), 1);
    ASSERT_EQ(m.SetInt(5074, 0, 1), 1);
    EXPECT_EQ(Songs()[1].mPlayability, 0);
    // A step of 1 takes 0 to 2, not to 1.
    m.IncrementInt(5074, 1, 1);
    EXPECT_EQ(Songs()[1].mPlayability, 2);
    m.SetInt(5074, 7, 2);
    EXPECT_EQ(Songs()[2].mPlayability, 2) << "any value above 0 plays it";
}

// A licensed-music mapping of n songs in a vault of its own.
class JukeboxMapping : public Fixture {
protected:
    // The pack is released first, while the database still exists, and the base fixture is torn
    // down last.
    void TearDown() override {
        mPack.reset();
        AttribTest::DestroyDatabase();
        Fixture::TearDown();
    }
    // Builds the chain that Jukebox::Default follows: the main collection refers to the licensed
    // one, whose mapping array refers to one collection per song. It returns void because a gtest
    // ASSERT returns from the function it stands in.
    void Load(int songs) {
        using namespace JukeboxKeys;
        AttribTest::DestroyDatabase();
        kltools::VaultWriter w("db");
        const uint32_t ref = stringhash32("Attrib::RefSpec");
        w.AddDatabase(2, {{"Attrib::RefSpec", 12}});
        kltools::AttribClassSpec system;
        system.mKey = kAudioSystemClass;
        system.mDefinitions.push_back(kltools::DefinitionOf(kLicensedMusic, ref, 0, 12, 0));
        system.mDefinitions.push_back(kltools::DefinitionOf(kMapping, ref, 0, 12, Attrib::kDefArray, 64));
        w.AddClass(system);
        kltools::AttribClassSpec music;
        music.mKey = kMusicClass;
        music.mCollectionSlots = 64;
        music.mLayoutSize = kMusicLayoutSize;
        w.AddClass(music);
        std::vector<uint8_t> refs;
        for (int i = 0; i < songs; ++i) {
            kltools::AttribCollectionSpec song;
            // Keys run on from 0x5000, so a test can work out the key expected at a list position.
            song.mKey = 0x5000u + unsigned(i);
            song.mClass = kMusicClass;
            song.mLayout.assign(kMusicLayoutSize, 0);
            // kPlayabilityWord counts 32-bit words, hence the times 4 for a byte offset. Odd songs
            // get 2 and even ones 0, which lets a test see that each song's own value is read.
            song.mLayout[kPlayabilityWord * 4] = uint8_t(i % 2 ? 2 : 0);
            w.AddCollection(song);
            // A reference is three words, 12 bytes: the class key, the collection key and a zero.
            // The mapping array is these records laid end to end.
            const uint32_t words[3] = {kMusicClass, song.mKey, 0};
            refs.insert(refs.end(), reinterpret_cast<const uint8_t*>(words), reinterpret_cast<const uint8_t*>(words) + 12);
        }
        kltools::AttribCollectionSpec licensed;
        licensed.mKey = stringhash32("licensed");
        licensed.mClass = kAudioSystemClass;
        licensed.mEntries.push_back(kltools::AttribEntrySpec::ArrayOf(kMapping, ref, 12, 64, refs));
        w.AddCollection(licensed);
        kltools::AttribCollectionSpec main;
        main.mKey = kMainCollection;
        main.mClass = kAudioSystemClass;
        const uint32_t words[3] = {kAudioSystemClass, licensed.mKey, 0};
        main.mEntries.push_back(kltools::AttribEntrySpec::Value(
            kLicensedMusic, ref, std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(words),
                                                      reinterpret_cast<const uint8_t*>(words) + 12)));
        w.AddCollection(main);
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({w.Build()}), "db");
        ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
    }
    std::unique_ptr<AttribTest::LoadedPack> mPack;
};

// 41 is one more than the list holds. g_MaxSongs still reports the mapping's full count, while the
// list stops at index 39, key 0x5027.
TEST_F(JukeboxMapping, FortyOneSongsKeepTheFirstForty) {
    Load(41);
    Jukebox& j = Profile().GetJukebox();
    j.Default();
    EXPECT_EQ(g_MaxSongs, 41);
    ASSERT_EQ(j.size(), 40u);
    EXPECT_EQ(j[0].mSongKey, 0x5000u);
    EXPECT_EQ(j[39].mSongIndex, 39);
    EXPECT_EQ(j[39].mSongKey, 0x5000u + 39);
    EXPECT_EQ(j[0].mPlayability, 0);
    EXPECT_EQ(j[1].mPlayability, 2) << "each song's default playability";
}

TEST_F(JukeboxMapping, WithoutTheMainCollectionTheListStays) {
    Jukebox& j = Profile().GetJukebox();
    j.clear();
    // One entry is put in first, since an empty list could not show whether Default kept it or
    // cleared it.
    j.push_back(JukeboxEntry{0, 7, 2});
    AttribTest::DestroyDatabase();
    j.Default();
    EXPECT_EQ(j.size(), 1u);
}

} // namespace
