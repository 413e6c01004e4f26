// The custom race-day editor's commands over a fake game and race database:
// the race lists, the defaults of a new race day and its settings screen,
// the slot finders, the editor's options and races, and saving.
#include "data/dal_custom_hub.h"
#include "data/dal_manager.h"
#include "data/dal_race_day_commands.h"
#include "data/dal_race_day_test_source.h"
#include "foundation/base/name_hash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
// The namespaces opened below stay open for this file's tests only, not for
// the files compiled after it in one unity batch.
namespace RaceDayCommandsTests {

using namespace DALRaceDayCommands;
using DALCustomHubCommands::KeySet;

// Drives the race-day commands end to end by constructing each with its inputs and result
// pointers, running Execute, then reading back the results or the fake's state. The fixture
// installs mGame and mRaces as the global sources, so the commands see just the hubs, records and
// races set up here. Custom hub records live in a map by hub key, and races are found by the event
// keys that hubs list. A test must therefore set up its records and races before it runs a
// command. Expected values follow from the race table in SetUp, so a race added there can change
// results in several tests.
constexpr uint32_t kTrackA = 0xA000, kTrackB = 0xB000, kTrackDrift = 0xD000;

// GoogleTest builds a new fixture for each test, so changes to the two fakes do not carry over.
// The DAL manager is global and stays initialised between tests.
class RaceDayCommands : public ::testing::Test {
protected:
    // The manager is initialised just once per process, hence the IsReady check. The sources are
    // set to the addresses of fixture members, so TearDown has to unset them before those members
    // are destroyed.
    void SetUp() override {
        if (!gTheDALManager.IsReady()) gTheDALManager.Init();
        DALGame::SetSource(&mGame);
        DALRace::SetSource(&mRaces);
        // Career hub 0x100 (unlocked): races on track A and the drift track;
        // hub 0x200 (locked): one on track B; then the five slots and the
        // hub a saved race day is played in.
        FakeHub& a = mGame.AddHub(0x100);
        a.mUnlocked = true;
        mGame.AddHub(0x200);
        // Hub positions matter to later tests: the two career hubs take 0 and 1, so 0xC00 to 0xC05
        // land at 2 to 7 in mHubs. mCustomHubs names positions 2 to 6, the five slots, and the
        // sixth hub at position 7 is reached through the fake's GetCustomHub override.
        for (uint32_t i = 0; i < 6; ++i) mGame.AddHub(0xC00 + i).mCustom = true;
        mGame.mCustomHubs = {2, 3, 4, 5, 6};
        mGame.mEventKeys[0x100] = {0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x31, 0x32};
        mGame.mEventKeys[0x200] = {0x21};
        // Race returns a reference to the stored entry, so fields beyond its four arguments are
        // set on the same line.
        mRaces.Race(0x11, kTrackA, 10, 1).mNumLaps = 3; // grip, layout 1
        mRaces.Race(0x12, kTrackA, 10, 1);              // grip, the same layout
        mRaces.Race(0x13, kTrackA, 10, 2);              // grip, another layout
        mRaces.Race(0x14, kTrackA, 17, 3);              // drag
        mRaces.Race(0x15, kTrackA, 20, 3);              // wheelie drag: hard
        mRaces.Race(0x16, kTrackA, 2, 4).mLooping = true; // speed
        mRaces.Race(0x17, kTrackA, 8, 5).mNumHeats = 3;   // grip type 8: play mode 0 only
        mRaces.Race(0x31, kTrackDrift, 27, 6);
        mRaces.Race(0x32, kTrackDrift, 24, 7);
        mRaces.Race(0x21, kTrackB, 11, 8);
        mGame.mCareer = true;
    }
    void TearDown() override {
        DALGame::SetSource(nullptr);
        DALRace::SetSource(nullptr);
    }
    // The map creates a default record on first access and keeps its references valid, so a
    // reference taken before a command runs also shows what that command loads into the slot. The
    // index is not checked: 5 would give the record of 0xC05.
    DALHubRecord& Slot(int i) { return mGame.mRecords[0xC00 + uint32_t(i)]; }
    // Writes the record directly, without the save command, so mSavesTotal does not move. The copy
    // is unbounded: the name and its terminator must fit mSaveName.
    void SaveSlot(int i, const char* name) {
        Slot(i).mInUse = true;
        std::strcpy(Slot(i).mSaveName, name);
    }

    RaceDayGame mGame;
    RaceDayRaces mRaces;
};

// ---- Race lists ----

TEST_F(RaceDayCommands, TheRaceListsSkipWhatNoPlayerCanChoose) {
    // Every hub event that is not a race on a track is left out: the "null"
    // event (a race of that key exists), a D-Day race, a race without a track,
    // a key of no race, and the events of a custom race day.
    constexpr uint32_t kNull = stringhash32("null");
    // Key 0x42 is deliberately given no race, so its lookup fails. The other added keys do find a
    // race and must be dropped for what that race or key is.
    mGame.mEventKeys[0x100].insert(mGame.mEventKeys[0x100].end(), {kNull, 0x40, 0x41, 0x42});
    mRaces.Race(kNull, kTrackA, 10, 9);
    mRaces.Race(0x40, kTrackA, 10, 9).mDDay = true;
    mRaces.Race(0x41, 0, 10, 9);
    // The fake reports listed events for custom hubs too, so the command itself has to leave 0x50
    // out.
    mGame.mEventKeys[0xC00] = {0x50};
    mRaces.Race(0x50, kTrackA, 10, 9);

    KeySet all, unlocked;
    DALCustomHubCommands::GetAllRaces(&all).Execute();
    EXPECT_EQ(all, (KeySet{0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x21, 0x31, 0x32}));
    DALCustomHubCommands::GetUnlockedRaces(&unlocked).Execute();
    EXPECT_EQ(unlocked.count(0x21), 0u) << "the locked hub's race is not offered";
    EXPECT_EQ(unlocked.size(), all.size() - 1);
    mGame.mCareer = false;
    // Emptied first, because the nine keys of the previous run could otherwise remain and hide
    // what this run gives.
    unlocked.clear();
    DALCustomHubCommands::GetUnlockedRaces(&unlocked).Execute();
    EXPECT_TRUE(unlocked.empty()) << "without a career no hub is unlocked";

    KeySet tracks;
    // Tracks come from the race set passed in, not from the hubs' lock state: track B appears
    // because 0x21 is in the full set, although its hub is locked.
    DALCustomHubCommands::GetUnlockedTracks(&tracks, &all).Execute();
    EXPECT_EQ(tracks, (KeySet{kTrackA, kTrackB, kTrackDrift}));
}

TEST_F(RaceDayCommands, RaceTypesByModeAndOneRacePerLayout) {
    KeySet races;
    DALCustomHubCommands::GetAllRaces(&races).Execute();
    // Modes 1 to 4 follow the GRaceMode numbering, and 5 takes types of any mode. On track A, mode
    // 3 gives the drag types 17 and 20, while mode 4 gives none because the drift races run on
    // another track.
    const struct {
        int mMode;
        KeySet mTypes;
    } modes[] = {{5, {2, 8, 10, 17, 20}}, {3, {17, 20}}, {1, {8, 10}}, {2, {2}}, {4, {}}};
    for (const auto& m : modes) {
        KeySet types;
        DALCustomHubCommands::GetUnlockedRaceModes(&types, &races, kTrackA, m.mMode).Execute();
        EXPECT_EQ(types, m.mTypes) << "mode " << m.mMode;
    }
    // A given type keeps one race per layout: 0x11 and 0x12 are both type 10 on layout 1, so 0x11
    // stays, and 0x13 stays for layout 2. Type -1 filters neither by type nor by layout, so 0x12
    // is back.
    const struct {
        int mType;
        KeySet mRaces;
    } filters[] = {{10, {0x11, 0x13}}, {-1, {0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17}}, {17, {0x14}}, {27, {}}};
    for (const auto& f : filters) {
        KeySet out;
        DALCustomHubCommands::GetFilteredRaces(&out, &races, kTrackA, f.mType).Execute();
        EXPECT_EQ(out, f.mRaces) << "type " << f.mType;
    }
}

// ---- Defaults and settings ----

TEST_F(RaceDayCommands, ANewRaceDayTakesTheSmallestTrackAndItsDefaultRaces) {
    TestRaceSource::RaceDayRecord& r = mRaces.mRaceDay;
    // Starting values that differ from the defaults, so the checks below prove that the command
    // wrote these fields.
    r.mEvents = 4, r.mDifficulty = 4, r.mRepair = 0;
    DefaultRaceDay(1).Execute();
    EXPECT_EQ(r.mPlayMode, 1);
    EXPECT_EQ(r.mDifficulty, 1);
    EXPECT_EQ(r.mRepair, 3);
    EXPECT_EQ(r.mTrack, kTrackA) << "the smallest unlocked track";
    EXPECT_EQ(r.mEvents, 0);
    EXPECT_EQ(r.mGUID, "");
    // All eight keys are filled although the event count is 0, so the count and not a non-zero key
    // tells how many events have been chosen.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(r.mKeys[i], 0x17u) << "type 8 is the first of 6-16 on the track, its one race";
        EXPECT_EQ(r.mLaps[i], 2);
    }

    // A track of drift races only: the smallest drift type.
    DefaultRaceDayEvent(3, kTrackDrift).Execute();
    // The type decides, not the key: 0x32 has type 24 and beats 0x31 with type 27, although its
    // key is larger.
    EXPECT_EQ(r.mKeys[3], 0x32u);

    // Mend: nothing to choose from leaves the record cleared.
    mGame.mHubs[0].mUnlocked = false;
    // Hub 0x100 was the sole unlocked hub, so no track is left. The record still holds the earlier
    // defaults, so the zeros show a real clear, and even the requested play mode 1 is not kept.
    DefaultRaceDay(1).Execute();
    EXPECT_EQ(r.mTrack, 0u);
    EXPECT_EQ(r.mPlayMode, 0);
    EXPECT_EQ(r.mKeys[0], 0u);
}

TEST_F(RaceDayCommands, SettingsByPlayModeAndTheScreensLists) {
    const struct {
        int mMode;
        int mOn; // ranked and AI opponents
    } cases[] = {{0, 1}, {1, 0}, {2, 1}};
    for (const auto& c : cases) {
        DefaultRaceDaySettings(c.mMode).Execute();
        FERaceDaySettingsScreenData data;
        GetRaceDaySettingsScreenData(&data).Execute();
        EXPECT_EQ(data.mValues[0], c.mOn) << "ranked, mode " << c.mMode;
        EXPECT_EQ(data.mValues[1], c.mOn) << "AI opponents, mode " << c.mMode;
        EXPECT_EQ(data.mValues[2], 1) << "collisions";
        EXPECT_EQ(data.mValues[3], 2) << "minimum players";
        EXPECT_EQ(data.mValues[4], 0) << "private race";
        // Starts at -1, so an expected 0 cannot pass unless the command wrote it.
        int32_t ai = -1;
        GetRaceDaySettingsScreenDataSD(&ai).Execute();
        EXPECT_EQ(ai, c.mOn);
    }

    mGame.mStrings[kOnText] = "On";
    mGame.mStrings[kPrivateText] = "A private race of a name longer than the sixty-three characters a list option keeps";
    FESettingsList lists[5];
    // Run twice on the same lists, since a command that appended without clearing would double the
    // sizes.
    GetRaceDaySettingsScreenOptions(lists).Execute();
    GetRaceDaySettingsScreenOptions(lists).Execute();
    // The list of seven is the minimum number of players, 2 to 8: entry 0 reads "2" and entry 6
    // has the value 8.
    const size_t sizes[5] = {2, 2, 2, 7, 2};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(lists[i].size(), sizes[i]) << "list " << i << " filled once";
    EXPECT_STREQ(lists[1][1].mText, "On");
    EXPECT_EQ(lists[1][1].mValue, 1u);
    EXPECT_STREQ(lists[3][0].mText, "2");
    EXPECT_EQ(lists[3][6].mValue, 8u);
    EXPECT_EQ(std::strlen(lists[4][1].mText), 63u);
    EXPECT_STREQ(lists[0][0].mText, "") << "a hash without text";
    FESettingsList single;
    GetRaceDaySettingsScreenOptionsSD(&single).Execute();
    GetRaceDaySettingsScreenOptionsSD(&single).Execute();
    ASSERT_EQ(single.size(), 2u);
    EXPECT_EQ(single[0].mValue, 0u);

    TestRaceSource::RaceDayRecord& r = mRaces.mRaceDay;
    r.mEvents = 3, r.mKeys[0] = 1, r.mKeys[1] = 2, r.mKeys[2] = 3;
    // The argument is a zero-based index: with keys 1, 2, 3, index 2 removes the last one.
    // Counting from one would have removed key 2 and moved 3 into mKeys[1].
    RemoveEventFromList(2).Execute();
    EXPECT_EQ(r.mEvents, 2);
    EXPECT_EQ(r.mKeys[1], 2u);
}

// ---- Slots ----

TEST_F(RaceDayCommands, SlotFindersAndNames) {
    FindFirstSavedRaceDay none;
    none.Execute();
    EXPECT_EQ(none.mSlot, -1);
    SaveSlot(1, "Sunday");
    SaveSlot(3, "Monday");
    Slot(3).mShared = 1;
    // Slots are reported in ascending order from the front of the array, and mCount tells how many
    // entries are valid.
    int slots[5] = {-1, -1, -1, -1, -1};
    FindAllSavedSlots all(slots, 5);
    all.Execute();
    ASSERT_EQ(all.mCount, 2);
    EXPECT_EQ(slots[0], 1);
    EXPECT_EQ(slots[1], 3);
    FindAllSavedSlots one(slots, 1);
    one.Execute();
    EXPECT_EQ(one.mCount, 1) << "stops at its capacity";
    FindFirstSavedRaceDay first;
    first.Execute();
    EXPECT_EQ(first.mSlot, 1);
    FindEmptyRaceDay empty;
    empty.Execute();
    EXPECT_EQ(empty.mSlot, 0);

    // Names match whatever their case, which also matters when a save picks a unique name.
    EXPECT_TRUE(ExistsRaceDayWithName("SUNDAY"));
    EXPECT_FALSE(ExistsRaceDayWithName("Tuesday"));
    GetSharedRaceDaySaveName name(3);
    name.Execute();
    EXPECT_STREQ(name.mName, "Monday");
    // Slot 1 was never marked as shared but is still listed: the options cover the saved slots, in
    // slot order.
    std::vector<FERaceDayShareOption> shared;
    GetRaceDaySavesOptionsForShareScreen(&shared).Execute();
    ASSERT_EQ(shared.size(), 2u);
    EXPECT_EQ(shared[1].mSlot, 3);
    EXPECT_STREQ(shared[1].mName, "Monday");

    // The GUID lookup, by text or by a custom hub's own record.
    std::strcpy(Slot(3).mGUID, "ABC");
    // The played hub gets the same GUID as slot 3. The search still has to answer 0xC03, because
    // 0xC05 is not one of the five slots.
    std::strcpy(mGame.mRecords[0xC05].mGUID, "ABC");
    const struct {
        const char* mGUID;
        uint32_t mKey;
        bool mFound;
    } lookups[] = {{"ABC", 0, true}, {"abc", 0, false}, {"", 0, false}, {nullptr, 0, false}, {nullptr, 0xC05, true},
                   {nullptr, 0xC00, false}, {nullptr, 0x100, false}};
    // With a null GUID the key's own record supplies the text: 0xC05 gives "ABC", which is found
    // in slot 3. Career hub 0x100 has no record, so nothing is found. Unlike names, GUIDs are
    // compared with case, and a failed lookup leaves the hub key 0.
    for (const auto& l : lookups) {
        DoesUserHaveCustomHub has(l.mGUID, l.mKey);
        has.Execute();
        EXPECT_EQ(has.mFound, l.mFound) << (l.mGUID ? l.mGUID : "null") << " " << l.mKey;
        EXPECT_EQ(has.mHubKey, l.mFound ? 0xC03u : 0u);
    }

    LoadRaceDay(3).Execute();
    EXPECT_STREQ(mGame.mRecords[0xC05].mSaveName, "Monday") << "the hub a saved race day is played in";
}

TEST_F(RaceDayCommands, SavingNamesTheRaceDayUniquely) {
    mGame.mStrings[kSaveNameText] = "Race Day";
    SaveSlot(0, "race day 5");
    mGame.mSavesTotal = 4;
    // A total of 4 makes 5 the first number tried. "Race Day 5" collides with slot 0's "race day
    // 5" despite the case, so 6 is used, and the total is stored as 6, the number taken, rather
    // than as 5 saves.
    SaveActiveRaceDay(2).Execute();
    EXPECT_STREQ(Slot(2).mSaveName, "Race Day 6");
    EXPECT_TRUE(Slot(2).mInUse);
    EXPECT_EQ(mGame.mSavesTotal, 6);

    CancelSaveForActiveRaceDay(2).Execute();
    FindEmptyRaceDay empty;
    empty.Execute();
    EXPECT_FALSE(Slot(2).mInUse);
    // Slot 0 is saved, so the lowest free slot is 1 even though slot 2 has just been released.
    EXPECT_EQ(empty.mSlot, 1);
    CancelSaveForActiveRaceDay(1).Execute();
    empty.Execute();
    EXPECT_EQ(empty.mSlot, 1) << "the cancelled slot is empty again";
}

TEST_F(RaceDayCommands, TheDeleteOfASlotForgetsItsStatisticsAndRecordOnly) {
    SaveSlot(4, "Friday");
    DeleteRaceDay(4).Execute();
    // Slot 4 is position 6 in mHubs, because the two career hubs come first.
    EXPECT_EQ(mGame.mHubs[6].mCleared, 1);
    // Mend: an index of no slot (the key of no custom hub gives one) leaves the sixth hub alone.
    for (int index : {-1, 5, 0x7FFFFFFD}) DeleteRaceDay(index).Execute();
    // The fake answers any index outside 0 to 4 with the sixth hub, so this holds only if the
    // command rejects such an index before asking for the hub.
    EXPECT_EQ(mGame.mHubs[7].mCleared, 0);
}

TEST_F(RaceDayCommands, TheEditorsOptionsForASavedOrANewSlot) {
    DALHubRecord& saved = Slot(1);
    saved.mInUse = true;
    saved.mTrack = kTrackA, saved.mDifficulty = 3, saved.mRepairMarkers = 2, saved.mPlayMode = 2;
    saved.mChallenge = true, saved.mShared = 1;
    saved.mEventCount = 3;
    saved.mEvents[0] = {0x11, 3, 1};   // laps
    saved.mEvents[1] = {0x17, 1, 3};   // heats
    saved.mEvents[2] = {0x9999, 5, 1}; // no race: keeps the entry as it was

    FERaceDayManageScreenOptions o;
    // A marker value: the third event's race does not exist, so 0x77 must survive the call.
    o.mEvents[2].mRaceKey = 0x77;
    // Leftover cursor positions, which the call has to reset to 0.
    o.mCurrentRow = 3, o.mSelectedEvent = 4;
    GetRaceDaySlotOptionsForIndex(1, &o).Execute();
    EXPECT_EQ(o.mInUse, 1);
    EXPECT_EQ(o.mShared, 1);
    EXPECT_EQ(o.mCurrentRow, 0);
    EXPECT_EQ(o.mSelectedEvent, 0);
    // A saved race day is not editable here: each list shrinks to the single stored choice, and
    // the count must agree with the vector's size.
    for (const FERaceDayManageList& l : o.mLists) {
        EXPECT_EQ(l.mCount, 1);
        EXPECT_EQ(l.mOptions.size(), 1u);
    }
    EXPECT_EQ(o.mLists[FERaceDayManageScreenOptions::kChallenge].mOptions[0].mLabelHash, kChallengeOnText);
    EXPECT_EQ(o.mLists[FERaceDayManageScreenOptions::kDifficulty].mOptions[0].mLabelHash,
              bStringHash("RACE_DAY_DIFFICULTY_3"));
    EXPECT_EQ(o.mPlayMode, 2);
    EXPECT_EQ(o.mEventCount, 3);
    EXPECT_EQ(o.mEvents[0].mCountKind, FERaceDayEventData::kLaps);
    EXPECT_EQ(o.mEvents[0].mCount, 3);
    EXPECT_EQ(o.mEvents[1].mCountKind, FERaceDayEventData::kHeats);
    EXPECT_EQ(o.mEvents[1].mCount, 3);
    // The event count stays 3, so an unknown race leaves its entry in place and does not move the
    // others up.
    EXPECT_EQ(o.mEvents[2].mRaceKey, 0x77u);

    // The same play mode on a new race day: a single repair-marker entry.
    FERaceDayManageScreenOptions fresh;
    // For a new slot the play mode is an input that shapes the lists. For a saved slot, as above,
    // it is filled from the record.
    fresh.mPlayMode = 2;
    GetRaceDaySlotOptionsForIndex(0, &fresh).Execute();
    EXPECT_EQ(fresh.mInUse, 0);
    const FERaceDayManageList& markers = fresh.mLists[FERaceDayManageScreenOptions::kRepairMarkers];
    ASSERT_EQ(markers.mCount, 1);
    EXPECT_EQ(markers.mOptions[0].mLabelHash, kNoRepairMarkersText);
    EXPECT_EQ(fresh.mLists[FERaceDayManageScreenOptions::kLocation].mCount, 2) << "track A and the drift track";
    EXPECT_EQ(fresh.mLists[FERaceDayManageScreenOptions::kDifficulty].mCount, 4);
    fresh.mPlayMode = 0;
    GetRaceDaySlotOptionsForIndex(0, &fresh).Execute();
    // Six entries for 0 to 5 markers, so the selected index is itself the number of markers.
    EXPECT_EQ(fresh.mLists[FERaceDayManageScreenOptions::kRepairMarkers].mCount, 6);
    EXPECT_EQ(fresh.mLists[FERaceDayManageScreenOptions::kLocation].mCount, 2) << "asked again: not doubled";
}

TEST_F(RaceDayCommands, TheRacesOnOfferByModeTypeAndDifficulty) {
    FERaceDayManageScreenOptions o;
    o.mPlayMode = 1;
    GetRaceDaySlotOptionsForIndex(0, &o).Execute(); // track A selected
    // Difficulty is 1 to 4 but the list index starts at 0, hence the subtraction. The command runs
    // twice to show that it does not append, and the chosen mode is returned by copy because modes
    // is local. Since o is captured by reference, a later change of play mode affects the next
    // call.
    auto typesOf = [&](int difficulty, int mode) {
        o.mLists[FERaceDayManageScreenOptions::kDifficulty].mSelected = difficulty - 1;
        FERaceDayEventManageModeScreenOptions modes;
        GetRaceDayAvailableRaces(&o, &modes).Execute();
        GetRaceDayAvailableRaces(&o, &modes).Execute();
        return modes.mModes[mode];
    };
    EXPECT_EQ(typesOf(2, FERaceDayEventManageModeScreenOptions::kDrag).mCount, 1) << "no type 19-21 on difficulty 2";
    // Raising the difficulty from 2 to 3 adds type 20, the hard race 0x15, after type 17.
    const auto drag = typesOf(3, FERaceDayEventManageModeScreenOptions::kDrag);
    ASSERT_EQ(drag.mCount, 2) << "type 20 on difficulty 3";
    EXPECT_EQ(drag.mTypes[1].mRaces[0].mRaceKey, 0x15u);
    EXPECT_EQ(drag.mTypes[1].mRaces[0].mCountKind, FERaceDayEventData::kSingleRace);
    // Type 10 is left alone here: layouts 1 and 2 give 0x11 and 0x13, and 0x12 is dropped as a
    // repeat of layout 1.
    const auto grip = typesOf(1, FERaceDayEventManageModeScreenOptions::kGrip);
    ASSERT_EQ(grip.mCount, 1) << "type 8 only in play mode 0";
    ASSERT_EQ(grip.mTypes[0].mCount, 2) << "one race per layout";
    EXPECT_EQ(grip.mTypes[0].mRaces[0].mRaceKey, 0x11u);
    const auto speed = typesOf(1, FERaceDayEventManageModeScreenOptions::kSpeed);
    ASSERT_EQ(speed.mCount, 1);
    EXPECT_EQ(speed.mTypes[0].mRaces[0].mCountKind, FERaceDayEventData::kSingleRace) << "a speed loop counts no laps";
    o.mPlayMode = 0;
    // Play mode 0 brings in type 8, which sorts before type 10. Its race 0x17 is set up with three
    // heats, so it is counted in heats.
    const auto all = typesOf(1, FERaceDayEventManageModeScreenOptions::kGrip);
    ASSERT_EQ(all.mCount, 2);
    EXPECT_EQ(all.mTypes[0].mRaces[0].mCountKind, FERaceDayEventData::kHeats);
    EXPECT_EQ(all.mTypes[0].mRaces[0].mCount, 3);
    // The list has two locations, so 9 is out of range. The 7 set below would be overwritten if
    // the command rebuilt its output anyway.
    o.mLists[FERaceDayManageScreenOptions::kLocation].mSelected = 9;
    FERaceDayEventManageModeScreenOptions untouched;
    untouched.mModes[0].mCount = 7;
    GetRaceDayAvailableRaces(&o, &untouched).Execute();
    EXPECT_EQ(untouched.mModes[0].mCount, 7) << "a location past the list does nothing";
}

TEST_F(RaceDayCommands, TheEditedRaceDayIsBuiltIntoItsSlotWithTheChallengeCars) {
    FERaceDayManageScreenOptions o;
    // Fills the lists first, because the selections below are indices into them. Tracks are in
    // ascending order, so location 1 is the drift track, and difficulty index 3 stands for 4.
    GetRaceDaySlotOptionsForIndex(2, &o).Execute();
    o.mLists[FERaceDayManageScreenOptions::kLocation].mSelected = 1;   // the drift track
    o.mLists[FERaceDayManageScreenOptions::kChallenge].mSelected = 1;  // on
    o.mLists[FERaceDayManageScreenOptions::kDifficulty].mSelected = 3; // 4
    o.mLists[FERaceDayManageScreenOptions::kRepairMarkers].mSelected = 5;
    o.mPlayMode = 1;
    o.mEventCount = 2;
    o.mEvents[0].mRaceKey = 0x31, o.mEvents[0].mCount = 1;
    o.mEvents[1].mRaceKey = 0x32, o.mEvents[1].mCount = 4;
    CreateActiveRaceDay create(&o, 2, nullptr);
    create.Execute();
    EXPECT_EQ(create.mHubKey, 0xC02u);
    const DALHubRecord& r = Slot(2);
    EXPECT_EQ(r.mTrack, kTrackDrift);
    EXPECT_TRUE(r.mChallenge);
    EXPECT_EQ(r.mDifficulty, 4);
    EXPECT_EQ(r.mRepairMarkers, 5);
    EXPECT_EQ(r.mPlayMode, 1);
    EXPECT_EQ(r.mEventCount, 2);
    EXPECT_EQ(r.mEvents[1].mRace, 0x32u);
    EXPECT_EQ(r.mEvents[1].mLaps, 4);
    EXPECT_FALSE(r.mInUse) << "saved only by the save";

    // Player 0's challenge cars: modes 1 and 4 hold one; the backup type 7 is no mode.
    mGame.mSlots[1][1] = 501, mGame.mSlots[1][4] = 504;
    mGame.mPresetKeys = {{501, 0xF1}, {504, 0xF4}};
    mGame.mBackupType = 7;
    AddCarsToCustomChallengeRaceDay(2).Execute();
    EXPECT_EQ(Slot(2).mCars[0], 0u);
    EXPECT_EQ(Slot(2).mCars[1], 0xF1u);
    EXPECT_EQ(Slot(2).mCars[4], 0xF4u);
    EXPECT_EQ(Slot(2).mBackupCarMode, 0);
    // A valid backup type is stored as it is, while the 7 above became 0.
    mGame.mBackupType = 3;
    AddCarsToCustomChallengeRaceDay(2).Execute();
    EXPECT_EQ(Slot(2).mBackupCarMode, 3);
}

// Bad input: a saved record the editor cannot trust leaves its slot available.
TEST_F(RaceDayCommands, ASavedRecordIsTheEditorsOnlyWithEightEventsATerminatedNameAndAKnownTrack) {
    // Each case spoils one thing in an otherwise good record. The limits are tested on both sides:
    // 8 events pass and 9 fail, 31 characters with a terminator pass and a full array without one
    // fails. Track B passes although its hub is locked, so the track is checked against all races,
    // not just the unlocked ones.
    const struct {
        const char* mWhat;
        void (*mSpoil)(DALHubRecord&);
        bool mFilled;
    } cases[] = {
        {"as saved", [](DALHubRecord&) {}, true},
        {"eight events", [](DALHubRecord& r) { r.mEventCount = 8; }, true},
        {"nine events", [](DALHubRecord& r) { r.mEventCount = 9; }, false},
        {"a negative count", [](DALHubRecord& r) { r.mEventCount = -1; }, false},
        {"a name of 31 characters", [](DALHubRecord& r) { std::memset(r.mSaveName, 'a', 31), r.mSaveName[31] = 0; }, true},
        {"an unterminated name", [](DALHubRecord& r) { std::memset(r.mSaveName, 'a', sizeof r.mSaveName); }, false},
        {"the locked hub's track", [](DALHubRecord& r) { r.mTrack = kTrackB; }, true},
        {"a track no race runs on", [](DALHubRecord& r) { r.mTrack = 0xE000; }, false},
        {"no track", [](DALHubRecord& r) { r.mTrack = 0; }, false},
    };
    for (const auto& c : cases) {
        DALHubRecord& r = Slot(1);
        // Resets the whole record, so that one case's damage cannot reach the next.
        r = DALHubRecord();
        SaveSlot(1, "Monday");
        r.mTrack = kTrackA, r.mDifficulty = 2, r.mEventCount = 1;
        r.mEvents[0] = {0x11, 3, 1};
        c.mSpoil(r);
        FERaceDayManageScreenOptions o;
        GetRaceDaySlotOptionsForIndex(1, &o).Execute();
        EXPECT_EQ(o.mInUse, c.mFilled ? 1 : 0) << c.mWhat;
        // One location means the saved track was taken over. Two means that the slot was treated
        // as new and offers track A and the drift track.
        EXPECT_EQ(o.mLists[FERaceDayManageScreenOptions::kLocation].mCount, c.mFilled ? 1 : 2)
            << c.mWhat << ": an available slot offers every unlocked track";
        EXPECT_LE(o.mEventCount, c.mFilled ? 8 : 0) << c.mWhat;
    }
}

} // namespace RaceDayCommandsTests
} // namespace
