// The options interface's per-player, race-mode, mute, gameplay and map ids:
// the split-screen camera and minimap rules, the per-player index, the
// increments and wraps, and the defaults a fresh profile takes.
#include "save/dal_options.h"
#include "save/profile_test_support.h"

#include "sim/iface/build_region.h"

namespace {

class PlayerOptions : public ProfileTest::Fixture {
protected:
    // Served ids and the language hook are global. Left in place, a served 3035 would change how a
    // later test reads the racing minimap.
    void TearDown() override {
        gTheDALManager.UnserveAll();
        BuildRegion::gCurrentLanguage = nullptr;
        ProfileTest::Fixture::TearDown();
    }
    // The fallback of -99 makes an unanswered id show up as a value that no test here expects.
    // Player 0 is the default argument.
    static int Get(int id, int a1 = 0, int fallback = -99) {
        int v = fallback;
        gTheDALManager.GetInt(id, v, a1);
        return v;
    }
    // Gives the stored record, past the getters' rules. The index has to be 0 to 3, since the
    // pointer is used unchecked.
    static PlayerSettings& P(int i) { return *Profile().GetPlayerSettings(i); }
};

TEST_F(PlayerOptions, ASplitScreenHubShowsTheBumperForAStoredHoodCamera) {
    DALManager& m = gTheDALManager;
    ASSERT_EQ(m.SetInt(5103, PSC_HOOD, 0), 1);
    // 14024 is the id that the getter asks as kIsSplitScreenHub. Serving it makes it answer, and
    // the later SetInt calls change the served value.
    m.ServeInt(14024, 1);
    EXPECT_EQ(Get(5103), PSC_BUMPER);
    // Read from the record because Get would report the substituted bumper.
    EXPECT_EQ(P(0).mRaceModeOptions[PlayerSettings::kGripCamera], PSC_HOOD) << "the stored byte stays";
    m.SetInt(14024, 0); // a single-player hub
    EXPECT_EQ(Get(5103), PSC_HOOD);
    // 5113 is a race-mode option but not one of the four camera ids, so with the hub split again
    // it must read the stored 1.
    m.SetInt(5113, 1, 0);
    m.SetInt(14024, 1);
    EXPECT_EQ(Get(5113), 1) << "only the cameras follow the hub";
}

TEST_F(PlayerOptions, IdsWithoutStorageHaveOnlyADefault) {
    DALManager& m = gTheDALManager;
    int v = -5;
    for (int id : {5111, 5114, 5115}) {
        EXPECT_EQ(m.GetInt(id, v, 0), 0) << id;
        EXPECT_EQ(m.SetInt(id, 1, 0), 0) << id;
    }
    // One check covers the whole loop: had any of the three reads written its output, v would no
    // longer be -5.
    EXPECT_EQ(v, -5);
    // A default does not need storage: 5111 has one although reads and writes of it are refused,
    // while 5114 has neither.
    ASSERT_EQ(m.GetDefaultInt(5111, v), 1);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(m.GetDefaultInt(5114, v), 0);
    // The mutes are accepted and read 0; 5136 only names one of them.
    EXPECT_EQ(m.SetInt(5125, 1, 0), 1);
    EXPECT_EQ(Get(5125), 0);
    // The second argument is a mute id here, not a player. 5120 is the first valid one, and 5119
    // just below it is refused.
    EXPECT_EQ(Get(5136, 5120), 0);
    EXPECT_EQ(m.GetInt(5136, v, 5119), 0);
    // 5132 and 5133 lie between the last mute and 5136, and no lookup knows them.
    EXPECT_EQ(m.GetInt(5132, v), 0);
    EXPECT_EQ(m.GetInt(5133, v), 0);
    EXPECT_EQ(m.SetInt(5035, 1, 0), 1);
    EXPECT_EQ(Get(5035), 0) << "analog driving always reads off";
}

TEST_F(PlayerOptions, SettersStoreFlagsAndLowBytesForThePlayerNamed) {
    DALManager& m = gTheDALManager;
    // Gauges are on by default, so all four players are cleared first; otherwise the sum over the
    // others could not be 0.
    for (int i = 0; i < 4; ++i) m.SetInt(5025, 0, i);
    ASSERT_EQ(m.SetInt(5025, 7, 2), 1);
    EXPECT_EQ(P(2).mGauges, 1);
    EXPECT_EQ(P(0).mGauges + P(1).mGauges + P(3).mGauges, 0) << "player 2 only";
    // Only the low 8 bits are kept: 300 - 256 = 44.
    ASSERT_EQ(m.SetInt(5039, 300, 0), 1);
    EXPECT_EQ(P(0).mSplitTimeType, 44);
    // -1 is player 0; outside 0..3 is no player and nothing is touched.
    m.SetInt(5041, 2, -1);
    EXPECT_EQ(P(0).mHandling, 2);
    int v = -5;
    // 4 is the first index past the four players, and -2 is just below the accepted -1.
    for (int bad : {4, -2, 1000}) {
        EXPECT_EQ(m.SetInt(5041, 0, bad), 0) << bad;
        EXPECT_EQ(m.GetInt(5041, v, bad), 0) << bad;
        EXPECT_EQ(m.GetInt(5102, v, bad), 0) << bad;
        // 5036 is used because its increment honours the player argument; 5042 would ignore it and
        // answer 1.
        EXPECT_EQ(m.IncrementInt(5036, 1, bad), 0) << bad;
    }
    EXPECT_EQ(v, -5);
    m.SetInt(5045, 9, 1);
    EXPECT_EQ(P(1).mHudBestLine, 9) << "a byte, not a flag";
}

TEST_F(PlayerOptions, MinimapModesFollowTheEventAndWrap) {
    DALManager& m = gTheDALManager;
    m.SetInt(5054, 0);
    m.SetInt(5055, 0);
    EXPECT_EQ(Get(5053), 0) << "no event: the exploring mode";
    m.ServeInt(3035, 1);
    EXPECT_EQ(Get(5054), 1) << "a split-screen event reads 1 whatever was stored";
    // Split screen has to be off again, or 5054 would read 1 whatever is stored. With racing at 0
    // and exploring at 1, the value of 5053 then shows which one was picked.
    m.SetInt(3035, 0);
    m.SetInt(5055, 1);
    m.ServeInt(3013, 2);
    EXPECT_EQ(Get(5053), 0) << "in an event: the racing mode";
    // Setting 3013 to 0 would not do, because any answer to it counts as being in an event.
    m.Unserve(3013);
    EXPECT_EQ(Get(5053), 1);
    // The increment itself answers 1, but the SetInt that it ends in refuses 5053, so neither
    // minimap byte changes.
    ASSERT_EQ(m.IncrementInt(5053, 1), 1);
    EXPECT_EQ(Get(5055), 1) << "the current mode has no setter";
    m.IncrementInt(5055, 1);
    EXPECT_EQ(Get(5055), 0) << "above 1 wraps to 0";
    m.IncrementInt(5055, -1);
    EXPECT_EQ(Get(5055), 1) << "below 0 wraps to 1";
    m.SetInt(3035, 1);
    m.IncrementInt(5055, 1); // 1 + 1 wraps to 0, then once more unwrapped
    EXPECT_EQ(Get(5055), 1);
}

TEST_F(PlayerOptions, IncrementsWrapByTheirOwnRules) {
    DALManager& m = gTheDALManager;
    m.SetInt(5042, 0, 0);
    // 0 - 1 wraps to 2 under the signed modulo 3. The argument names player 3, yet the change
    // lands on player 0.
    ASSERT_EQ(m.IncrementInt(5042, -1, 3), 1);
    EXPECT_EQ(P(0).mAssistLevel, 2) << "player 0 whatever the argument";
    m.SetInt(5102, 2, 0);
    m.IncrementInt(5102, 1, 0);
    EXPECT_EQ(Get(5102), 0);
    m.SetInt(5104, 1, 0);
    // A step larger than the range still wraps by modulo: 1 + 3 = 4, which is 0 modulo 2.
    m.IncrementInt(5104, 3, 0);
    EXPECT_EQ(Get(5104), 0);
    // The controller configuration tops out at 0 when the third argument is 1.
    m.SetInt(5037, 0, 1);
    m.IncrementInt(5037, 1, 1, 1);
    EXPECT_EQ(Get(5037, 1), 0);
    // With the third argument at 0 the top is 1, so 0 goes to 1, and the next step goes past it
    // and back to 0.
    m.IncrementInt(5037, 1, 1, 0);
    EXPECT_EQ(Get(5037, 1), 1);
    m.IncrementInt(5037, 1, 1, 0);
    EXPECT_EQ(Get(5037, 1), 0);
    // Unlike 5042, the sensitivity is stepped for the named player: 2 + 1 wraps to 0, and 0 - 1
    // wraps back to 2.
    m.SetInt(5036, 2, 3);
    m.IncrementInt(5036, 1, 3);
    EXPECT_EQ(Get(5036, 3), 0);
    m.IncrementInt(5036, -1, 3);
    EXPECT_EQ(Get(5036, 3), 2);
    m.SetInt(5135, 1);
    m.IncrementInt(5135, 1);
    EXPECT_EQ(Get(5135), 0);
}

TEST_F(PlayerOptions, MapItemsAndTheSharedUnits) {
    DALManager& m = gTheDALManager;
    EXPECT_EQ(Get(5056), -1) << "every item kind by default";
    EXPECT_EQ(Get(5057, 0), 0) << "an empty mask has no bit set";
    // Value 0 clears the bits of the mask, here 0x2 and 0x4, and leaves the others set.
    m.SetInt(5057, 0, 0x6);
    EXPECT_EQ(u32(Get(5056)), ~0x6u);
    EXPECT_EQ(Get(5057, 0x2), 0);
    // Bit 0x1 is still set, and one shared bit is enough for a 1.
    EXPECT_EQ(Get(5057, 0x3), 1);
    m.SetInt(5057, 1, 0x2);
    EXPECT_EQ(Get(5057, 0x2), 1);
    int v = 0;
    EXPECT_EQ(m.SetInt(5053, 1), 0);
    // The writes alternate between the two ids, and both are read after each one, so neither can
    // keep a copy of its own.
    for (int units : {0, 1, 0}) {
        m.SetInt(units % 2 ? 5052 : 5135, units);
        EXPECT_EQ(Get(5052), units);
        EXPECT_EQ(Get(5135), units);
    }
    (void)v;
}

TEST_F(PlayerOptions, StringFormsNameTheValue) {
    // A lambda without captures converts to the plain function pointer that the hook takes. Hashes
    // not listed return null, which leaves the buffer untouched.
    static const char* (*const text)(u32) = [](u32 hash) -> const char* {
        switch (hash) {
        case 0x417B2604: return "On";
        case 0x70DFE5C2: return "Off";
        case 0xDD697FF5: return "High";
        case 0xA177D9D1: return "Manual";
        case 0xE45C524A: return "Metric";
        default: return nullptr;
        }
    };
    gSaveTextCalls.mGetLocalizedString = text;
    DALManager& m = gTheDALManager;
    char buffer[16] = "";
    m.SetInt(5105, 1, 0);
    ASSERT_EQ(m.GetString(5105, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "On");
    m.SetInt(5042, 2, 0);
    m.GetString(5042, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "High");
    m.SetInt(5102, 1, 0);
    m.GetString(5102, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "Manual");
    m.SetInt(5135, 1);
    // Passing 4 instead of the buffer's size leaves room for three characters and the terminator.
    m.GetString(5135, buffer, 4);
    EXPECT_STREQ(buffer, "Met") << "cut to the buffer";
    std::strcpy(buffer, "kept");
    // 7 is outside the three transmission texts, so the call still answers 1 but copies nothing.
    m.SetInt(5102, 7, 0);
    EXPECT_EQ(m.GetString(5102, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "kept") << "a value without a text writes nothing";
    // The hook is global, so it is emptied again before other tests run.
    gSaveTextCalls = SaveTextCalls();
}

TEST_F(PlayerOptions, AFreshProfileDefaultsEveryOption) {
    // A reference, so the checks after the second Default() below see the new values.
    const GameplaySettings& g = Profile().GetOptions().mGameplay;
    EXPECT_EQ(g.mAutosave, 0);
    EXPECT_EQ(g.mUnits, 0) << "imperial in English";
    EXPECT_EQ(g.mDamage, 1);
    EXPECT_EQ(g.mRacingMinimap, 1);
    EXPECT_EQ(g.mPursuitMapZoom, 2);
    EXPECT_EQ(g.mMapItems, 0xFFFFFFFFu);
    // Player 3 is the last of the four records, which shows that the defaults reach further than
    // player 0.
    const PlayerSettings& p = P(3);
    EXPECT_EQ(p.mGauges, 1);
    EXPECT_EQ(p.mCurrentCamera, PSC_FAR);
    EXPECT_EQ(p.mSplitTimeType, 1);
    EXPECT_EQ(p.mAssistLevel, 0);
    EXPECT_EQ(p.mHudBestLine, 1);
    EXPECT_EQ(p.mHudInGameLeaderboard, 0);
    // Listed in the order of kRaceModeOptionIds. The four 3s are PSC_FAR for the camera ids, and
    // the four 0s belong to 5102, 5107, 5113 and 5116.
    const u8 raceModes[PlayerSettings::kNumRaceModeOptions] = {0, 3, 1, 1, 1, 0, 3, 1, 1, 0, 3, 0, 3, 1, 1};
    for (int i = 0; i < PlayerSettings::kNumRaceModeOptions; ++i)
        EXPECT_EQ(p.mRaceModeOptions[i], raceModes[i]) << PlayerSettings::kRaceModeOptionIds[i];

    // The language is asked for when a default is taken, so the hook has to be in place before
    // Default() runs.
    BuildRegion::gCurrentLanguage = [] { return int(BuildRegion::kGerman); };
    Profile().GetOptions().Default();
    EXPECT_EQ(g.mUnits, 1) << "metric in any other language";
    EXPECT_EQ(g.mAutosave, 0);
}

} // namespace
