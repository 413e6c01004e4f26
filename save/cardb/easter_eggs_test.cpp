// The code-entry unlocks: an activation recorded in both masks and sounded
// once, the items without a mask bit, the gifts with and without their car,
// the masks through a save and a load, and a new career's restored gifts.
#include "save/cardb/easter_eggs.h"

#include "input/action_queue.h"

#include "data/dal_career.h"
#include "data/dal_test_game.h"
#include "save/fe_career.h"
#include "save/profile_test_support.h"
#include "save/unlock_system.h"
#include "sim/iface/presentation_calls.h"

#include <vector>

namespace {

using FE::Career::FECareer;

// Filled by the hooks that SetUp installs, in call order, so tests can check both how often and
// with what value each hook ran.
std::vector<int> sSounds;
std::vector<int> sReported;

class CodeEntry : public ProfileTest::Fixture {
protected:
    void SetUp() override {
        ProfileTest::Fixture::SetUp();
        FECareer::CreateInstance();
        FECareer::sInstance->Default();
        // Cash, markers and cars given by the awards now land in the fake game, where the tests
        // read them.
        DALGame::SetSource(&mGame);
        Sim::gPresentationCalls.mPlayUISound = [](int sound) { sSounds.push_back(sound); };
        EasterEggs::sOnEasterEggActivated = [](int item) { sReported.push_back(item); };
        sSounds.clear();
        sReported.clear();
        UnlockAllThings = false;
        // The marks sit in a table shared by the whole program, so one test's unlocks would
        // otherwise silence the sound in the next.
        for (int i = 0; i < EasterEggs::kItems; ++i) gEasterEggs.SetUnlockedField(EasterEggsItem(i), false);
    }
    void TearDown() override {
        Sim::gPresentationCalls.mPlayUISound = nullptr;
        EasterEggs::sOnEasterEggActivated = nullptr;
        UnlockAllThings = false;
        for (int i = 0; i < EasterEggs::kItems; ++i) gEasterEggs.SetUnlockedField(EasterEggsItem(i), false);
        DALGame::SetSource(nullptr);
        delete FECareer::sInstance;
        ProfileTest::Fixture::TearDown();
    }
    static u32 CareerMask() { return FECareer::sInstance->mUnlockMask; }
    // Follows the two steps of code entry: activate by table index, then award by item. A refused
    // activation gives no gift.
    static bool Activate(int item) {
        const int index = gEasterEggs.GetEasterEggIndex(EasterEggsItem(item));
        if (!gEasterEggs.NewActivateEasterEgg(index)) return false;
        gEasterEggs.AwardEasterEggActivated(EasterEggsItem(item));
        return true;
    }
    FakeGame mGame;
};

TEST_F(CodeEntry, EachCodeMatchesItsOwnItemOnly) {
    // Also pins row n to item n, which lets an index and an item number stand for each other in
    // the code-entry calls.
    for (int i = 0; i < EasterEggs::kItems; ++i) {
        EXPECT_EQ(gEasterEggs.GetTable()[i].mItem, i);
        EXPECT_EQ(gEasterEggs.FindCode(gEasterEggs.GetTable()[i].mCode), i);
    }
    EXPECT_EQ(gEasterEggs.FindCode("UUDDLRLR2"), -1) << "a code cut short matches nothing";
    EXPECT_EQ(gEasterEggs.FindCode(""), -1);
    EXPECT_FALSE(gEasterEggs.NewActivateEasterEgg(17)) << "an index past the table";
    EXPECT_FALSE(gEasterEggs.NewActivateEasterEgg(-1));
}

TEST_F(CodeEntry, ASecondActivationOnlyRewritesTheMasks) {
    ASSERT_TRUE(Activate(0));
    EXPECT_TRUE(UnlockAllThings);
    EXPECT_EQ(sSounds, std::vector<int>{EasterEggs::kMenuSoundActivated});
    EXPECT_EQ(CareerMask(), 1u);
    EXPECT_EQ(Profile().GetActivatedUnlockMask(), 1u);
    UnlockAllThings = false; // had the second activation any effect, it would set it again
    // Only the career's mask is emptied, so finding bit 0 there again proves that the repeated
    // activation wrote it.
    FECareer::sInstance->mUnlockMask = 0;
    ASSERT_TRUE(Activate(0));
    EXPECT_EQ(sSounds.size(), 1u) << "no second sound";
    EXPECT_FALSE(UnlockAllThings);
    EXPECT_EQ(CareerMask(), 1u) << "the masks are written again";
    EXPECT_EQ(sReported, (std::vector<int>{0, 0})) << "the front end hears both";
    EXPECT_TRUE(gEasterEggs.WasActivated());
}

TEST_F(CodeEntry, ItemSixteenIsMarkedForTheRunOnly) {
    ASSERT_TRUE(Activate(16));
    EXPECT_TRUE(gEasterEggs.IsEasterEggUnlocked(EasterEggsItem(16)));
    EXPECT_EQ(CareerMask(), 0u);
    EXPECT_EQ(Profile().GetActivatedUnlockMask(), 0u);
}

TEST_F(CodeEntry, GiftsWithAndWithoutTheirCar) {
    // Item 5 gives a stock car and five repair markers; the missing car must not stop the markers.
    ASSERT_TRUE(Activate(5)); // the catalogue has no such stock car here
    EXPECT_EQ(mGame.mMarkers[EasterEggs::kFreeRepairMarker], 5) << "the free repairs come anyway";
    ASSERT_TRUE(Activate(14));
    // Item 14 adds its own five to the five from item 5.
    EXPECT_EQ(mGame.mMarkers[EasterEggs::kFreeRepairMarker], 10);
    // Measured as a difference, so the fake game's starting cash does not matter.
    const int before = mGame.mRecord.mCash;
    for (int item : {7, 8, 9, 10}) ASSERT_TRUE(Activate(item));
    EXPECT_EQ(mGame.mRecord.mCash - before, 2000 + 4000 + 8000 + 10000);
}

TEST_F(CodeEntry, TheMasksSurviveASaveAndALoad) {
    for (int item : {2, 3, 15}) ASSERT_TRUE(Activate(item));
    ProfileTest::Aligned careerBlock(32768), profileBlock(32768);
    ProfileTest::SaveAlone(*FECareer::sInstance, careerBlock, 1);
    ProfileTest::SaveAlone(Profile(), profileBlock, 0);
    // Both masks and all the marks are wiped, so whatever appears below can only have come from
    // the saved blocks.
    FECareer::sInstance->mUnlockMask = 0;
    Profile().SetActivatedUnlockMask(0);
    for (int i = 0; i < EasterEggs::kItems; ++i) gEasterEggs.SetUnlockedField(EasterEggsItem(i), false);
    ASSERT_TRUE(ProfileTest::LoadAlone(*FECareer::sInstance, careerBlock, 1));
    ASSERT_TRUE(ProfileTest::LoadAlone(Profile(), profileBlock, 0));
    // Bits 2, 3 and 15 make 4 + 8 + 32768 = 0x800C.
    const u32 expected = 1u << 2 | 1u << 3 | 1u << 15;
    EXPECT_EQ(CareerMask(), expected);
    EXPECT_EQ(Profile().GetActivatedUnlockMask(), expected);

    FECareer::sInstance->mUnlockMask |= 1u; // item 0 and 1 are not taken back from the career
    // Only the first call on the global object reads the career's mask. A test that called it
    // earlier in the same run would make this call return at once, leaving the marks cleared
    // above.
    gEasterEggs.Activate();
    EXPECT_TRUE(gEasterEggs.IsCodeEntryActive());
    for (int i = 0; i < EasterEggs::kItems; ++i)
        EXPECT_EQ(gEasterEggs.IsEasterEggUnlocked(EasterEggsItem(i)), i == 2 || i == 3 || i == 15) << i;
    ASSERT_NE(gEasterEggs.GetQueue(0), nullptr);
    ASSERT_NE(gEasterEggs.GetQueue(1), nullptr);
    EXPECT_TRUE(gEasterEggs.GetQueue(0)->IsEnabled());
}

TEST_F(CodeEntry, ANewCareerGetsTheEntitledGiftsAgain) {
    for (int item : {2, 7}) ASSERT_TRUE(Activate(item));
    mGame.mRecord.mCash = 0; // a new career starts from nothing here
    // Emptied so that the bits checked below have to come back from the profile; the marks of
    // items 2 and 7 stay set and entitle them to their gifts.
    FECareer::sInstance->mUnlockMask = 0;
    // Drops the sounds of the two first activations, leaving only what the restore itself plays.
    sSounds.clear();
    gEasterEggs.RestoreEntitledEggs();
    EXPECT_EQ(mGame.mRecord.mCash, 12000);
    EXPECT_EQ(CareerMask(), 1u << 2 | 1u << 7) << "the profile's mask, then each item's bit";
    EXPECT_TRUE(sSounds.empty()) << "already unlocked: no sound";
}

} // namespace
