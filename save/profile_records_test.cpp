// The profile's records (player settings and their cameras, the audio mode
// through a load), the career record (messages, hub cars, race-day damage,
// its saved list) and the custom race days as the career file keeps them.
#include "save/profile_test_support.h"

#include "data/dal_game_source.h"
#include "save/memcard_file.h"
#include "sim/iface/presentation_calls.h"
#include "sim/iface/race_calls.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace Uq::Memcard;
using FE::Career::FECareer;
using ProfileTest::Fixture;
using ProfileTest::Aligned;
using ProfileTest::LoadAlone;
using ProfileTest::SaveAlone;

// A record of plain ints, to write what a damaged file holds and to read
// what a record wrote. It registers with no file.
class Ints : public IMemcardSavable {
public:
    // For reading: a test sets mRead first, then loads, and finds the ints in mValues.
    Ints() { SetNameHash("Ints"); }
    explicit Ints(std::vector<long> values) : mValues(std::move(values)) { SetNameHash("Ints"); }
    // Each value goes out as one int with no count ahead of them, so a test that imitates a
    // counted list puts the count in mValues itself.
    void SaveData(int) override {
        for (long v : mValues) WriteIntToChunk(v, 0);
    }
    // Takes exactly mRead ints, whatever the block holds after them. The clear keeps a second load
    // from adding to the first one's values.
    bool LoadData(int) override {
        mValues.clear();
        for (int i = 0; i < mRead; ++i) mValues.push_back(ReadInt(true));
        return true;
    }
    void DefaultData(int) override {}
    std::vector<long> mValues;
    int mRead = 0;
};

// ---- Player settings ----

int sRaceType = -1;
// Reads sRaceType at each call, so a test can change the race half way through without installing
// the hook again.
int RaceTypeNow() { return sRaceType; }

// Runs the camera code against a pretended race: the hooks answer from sRaceType, where a negative
// type means that no race exists.
class PlayerCameras : public Fixture {
protected:
    // The changed-camera flag is a global, so it is cleared here; a 1 seen later was raised by the
    // test's own scroll.
    void SetUp() override {
        Fixture::SetUp();
        Sim::gRaceCalls.mRaceStatusExists = [] { return sRaceType >= 0; };
        Sim::gRaceCalls.mGetRaceType = &RaceTypeNow;
        sRaceType = 6; // grip
        Sim::gCameraChangedAfterDefaultCameraOverride = 0;
    }
    // The hooks and the served split-screen value are global and would leak into later tests. The
    // Unserve also runs after tests that never served the value.
    void TearDown() override {
        Sim::gRaceCalls.mRaceStatusExists = nullptr;
        Sim::gRaceCalls.mGetRaceType = nullptr;
        gTheDALManager.Unserve(3035);
        Fixture::TearDown();
    }
    static PlayerSettings& P() { return *Profile().GetPlayerSettings(0); }
};

// Follows the scroll through its wraps and skips: 4 + 1 wraps to 0; in split screen 0 + 1 tries 1
// and settles on 2, 2 - 1 tries 1 and settles on 0, and 0 - 1 wraps to 4, which is refused, and
// settles on 3.
TEST_F(PlayerCameras, ScrollWrapsAndSkipsTheHoodInSplitScreen) {
    P().SetCurrentCamera(PSC_DRIFT);
    P().ScrollDriveCam(1);
    EXPECT_EQ(P().GetCurrentCamera(), PSC_BUMPER) << "after 4 comes 0";
    EXPECT_EQ(P().mRaceModeOptions[PlayerSettings::kGripCamera], 0) << "the grip byte in a grip race";
    gTheDALManager.ServeInt(3035, 1); // split screen, as a two-player hub makes it
    P().ScrollDriveCam(1);
    EXPECT_EQ(P().GetCurrentCamera(), PSC_CLOSE) << "the hood view is skipped in split screen";
    P().ScrollDriveCam(-1);
    EXPECT_EQ(P().GetCurrentCamera(), PSC_BUMPER);
    P().ScrollDriveCam(-1);
    EXPECT_EQ(P().GetCurrentCamera(), PSC_FAR) << "before 0 comes 4, which no drag event makes selectable";
}

TEST_F(PlayerCameras, ScrollZeroKeepsTheCameraButRaisesTheFlag) {
    P().SetCurrentCamera(PSC_FAR);
    P().ScrollDriveCam(0);
    EXPECT_EQ(P().GetCurrentCamera(), PSC_FAR);
    EXPECT_EQ(Sim::gCameraChangedAfterDefaultCameraOverride, 1);
}

TEST_F(PlayerCameras, OutsideARaceTheCameraIsTheCloseOneAndFixed) {
    sRaceType = -1;
    EXPECT_EQ(P().GetCurrentCamera(), PSC_CLOSE);
    P().SetCurrentCamera(PSC_BUMPER);
    EXPECT_EQ(P().GetCurrentCamera(), PSC_CLOSE);
    // 15 and 22 are the types without a mode inside the range; 32 lies just past 31, which the
    // table below still expects to use the drift byte.
    for (int type : {15, 22, 32}) {
        sRaceType = type;
        EXPECT_EQ(P().GetCurrentCamera(), PSC_CLOSE) << type;
    }
    // One race type for each of the four camera bytes. 14 and 21 sit directly below the mode-less
    // 15 and 22, so a range that ends one too early or too late shows up here.
    const struct {
        int mType;
        int mByte;
    } modes[] = {{0, PlayerSettings::kSpeedCamera}, {14, PlayerSettings::kGripCamera},
                 {21, PlayerSettings::kDragCamera}, {31, PlayerSettings::kDriftCamera}};
    for (const auto& m : modes) {
        sRaceType = m.mType;
        P().SetCurrentCamera(PSC_HOOD);
        EXPECT_EQ(P().mRaceModeOptions[m.mByte], PSC_HOOD) << m.mType;
    }
    sRaceType = 18;
    // The false selects the overload that looks up the current race. An int in its place would
    // call the static one and be taken as the race type itself.
    EXPECT_EQ(P().GetControllerAttribs(PlayerSettings::kControllerKindDriving, false), PlayerSettings::kControllerDrag);
}

// ---- The profile file ----

class ProfileFile : public Fixture {};

// Saves the whole profile, defaults it and loads it back. The player index is neither saved nor
// defaulted, so it has to come through both steps untouched.
TEST_F(ProfileFile, PlayerIndicesSurviveDefaultAndALoadAndTheRefusedAudioModeIsReplaced) {
    Profile().SetName("Ann");
    // Written straight into the field, so the mode gets into the block without the sound system
    // being asked; the question comes with the load.
    Profile().GetOptions().mAudio.mAudioMode = 2;
    Profile().GetOptions().mAudio.mMasterVol = 0.25f;
    Profile().GetPlayerSettings(3)->mHudBestLine = 1;
    Aligned block(MemcardProfile::kSaveSize);
    // The flag is static and shared by the records, so it is cleared first to make the assert
    // below speak for this save alone.
    IMemcardSavable::sSaveFailed = false;
    MemcardProfile().GenerateSavableData(block.mData);
    ASSERT_FALSE(IMemcardSavable::sSaveFailed) << "every record fits the profile block";

    // Runs between the save and the load, so that the values checked at the end come from the
    // block and not from what the test set above.
    Profile().Default();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Profile().GetPlayerSettings(i)->GetPlayerIndex(), i) << "after Default";
    // Turns the saved mode 2 into 0 and passes other modes through. A 2 after the load would mean
    // that LoadData kept what it read instead of the answer.
    ProfileTest::sAcceptMode = [](int mode) { return mode == 2 ? 0 : mode; };
    IMemcardSavable::sAbortLoad = false;
    MemcardProfile().LoadSavableData(block.mData, int(block.mSize));
    EXPECT_FALSE(IMemcardSavable::sAbortLoad);
    EXPECT_STREQ(Profile().GetProfileName(), "Ann");
    EXPECT_EQ(Profile().GetOptions().mAudio.mAudioMode, 0) << "the sound system's answer is kept";
    EXPECT_EQ(Profile().GetOptions().mAudio.mMasterVol, 0.25f);
    EXPECT_EQ(Profile().GetPlayerSettings(3)->mHudBestLine, 1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Profile().GetPlayerSettings(i)->GetPlayerIndex(), i) << "after a load";
}

// The bad values go directly into the fields and are saved as they stand, so it is the load that
// has to catch them.
TEST_F(ProfileFile, LoadedValuesOutsideTheirRangeTakeTheDefault) {
    AudioSettings& a = Profile().GetOptions().mAudio;
    a.mMasterVol = 7.5f;
    a.mSpeechVol = -1.0f;
    // NaN compares false with both ends of a range. A check that only asks "below the minimum or
    // above the maximum" would let it through, so the load has to test that the value is inside.
    a.mCarVol = std::numeric_limits<float>::quiet_NaN();
    a.mAudioMode = 9;
    Profile().GetPlayerSettings(1)->mCurrentCamera = 40;
    Aligned block(MemcardProfile::kSaveSize);
    MemcardProfile().GenerateSavableData(block.mData);
    MemcardProfile().LoadSavableData(block.mData, int(block.mSize));
    EXPECT_EQ(a.mMasterVol, 1.0f);
    EXPECT_EQ(a.mSpeechVol, 1.0f);
    // 0.5 where the two volumes above get 1.0: the replacement is the field's own default, not one
    // value shared by the volumes.
    EXPECT_EQ(a.mCarVol, 0.5f);
    EXPECT_EQ(a.mAudioMode, ProfileTest::sDefaultAudioMode);
    // Leaves the static flag down for the tests that follow, whatever this load did to it.
    IMemcardSavable::sAbortLoad = false;
}

// The name given has 36 characters; 31 are kept, which with the terminator makes 32 bytes.
TEST_F(ProfileFile, NamesStayTerminated) {
    const char* longName = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    Profile().SetName(longName);
    EXPECT_EQ(std::strlen(Profile().GetProfileName()), 31u);
}

// ---- The career record ----

class CareerRecord : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        mCareer = std::make_unique<FECareer>();
    }
    // The career goes first, while the hooks are still installed. The source is set back to null
    // because the damage test installs one that is local to its own body.
    void TearDown() override {
        mCareer.reset();
        gSaveTextCalls = SaveTextCalls();
        gSaveCarCalls = SaveCarCalls();
        DALGame::SetSource(nullptr);
        Fixture::TearDown();
    }
    std::unique_ptr<FECareer> mCareer;
};

TEST_F(CareerRecord, MessagesMissingFromTheLanguageFilesAreNoneAndNoTips) {
    for (int i = 0; i < FECareer::kMessages; ++i) {
        EXPECT_EQ(mCareer->GetMessage(i).mNumber, 255) << i;
        EXPECT_EQ(mCareer->GetMessage(i).mFlags, 0) << i;
    }
    gSaveTextCalls.mDoesStringExist = [](u32 hash) { return hash != bStringHash("SMS_MESSAGE_100"); };
    // The constructor ran in SetUp, before the text hook was installed, so the messages are
    // defaulted again to ask it.
    mCareer->Default();
    for (int i = 0; i < FECareer::kMessages; ++i) {
        // Tips are messages 30 to 70, both ends included. The missing message 100 lies outside
        // them, so its expected flag is clear in any case.
        const bool tip = i >= 30 && i <= 70;
        EXPECT_EQ(mCareer->GetMessage(i).mNumber, i == 100 ? 255 : i) << i;
        EXPECT_EQ((mCareer->GetMessage(i).mFlags & FE::Career::SMSMessage::kTipFlag) != 0, tip) << i;
    }
}

TEST_F(CareerRecord, RaceDayDamageAndClearingAHubCar) {
    // Looks with count, which enters nothing, so the 1 two lines below is the work of
    // GetCustomHubDamageInfo.
    EXPECT_EQ(mCareer->mCustomHubDamageMap[1].count(0xABCu), 0u);
    EXPECT_EQ(mCareer->GetCustomHubDamageInfo(0xABC, 1), 0);
    EXPECT_EQ(mCareer->mCustomHubDamageMap[1].count(0xABCu), 1u) << "a new key is entered";
    mCareer->SetCustomHubDamageInfo(0xABC, 1, 4);
    EXPECT_EQ(mCareer->GetCustomHubDamageInfo(0xABC, 1), 0) << "level 4 is refused";
    mCareer->SetCustomHubDamageInfo(0xABC, 1, 3);
    EXPECT_EQ(mCareer->GetCustomHubDamageInfo(0xABC, 1), 3);
    // Each race day has its own map: the same car asked for under 2 does not see the level 3
    // stored under 1.
    EXPECT_EQ(mCareer->GetCustomHubDamageInfo(0xABC, 2), 0);

    // Stands in for the game's data: the total value 4200 is what the slot should then hold as its
    // resale value.
    struct Values : DALGameSource {
        int ActiveBlueprintNumber(uint32_t) override { return 1; }
        int CarTotalValue(uint32_t, int) override { return 4200; }
    } values;
    DALGame::SetSource(&values);
    gSaveCarCalls.mCarNameAndLogo = [](u32, u32& name, u32& logo) {
        name = 0x11, logo = 0x22;
        return true;
    };
    // Setting a handle also fills the slot's name, logo and resale value, from the hook and the
    // source above.
    mCareer->SetCarHandle(0x777, 1, FECareer::kHubType1, 4);
    EXPECT_EQ(mCareer->GetCarNameHash(1, FECareer::kHubType1, 4), 0x11u);
    EXPECT_EQ(mCareer->GetCarManuLogoHash(1, FECareer::kHubType1, 4), 0x22u);
    EXPECT_EQ(mCareer->GetCarResaleValue(1, FECareer::kHubType1, 4), 4200.0f);
    // 0xFFFFFFFF is the empty handle. The hook would still answer 0x11 and 0x22 for it, so the
    // zeros below show that clearing a slot does not take the hook's answer.
    mCareer->SetCarHandle(0xFFFFFFFF, 1, FECareer::kHubType1, 4);
    EXPECT_EQ(mCareer->GetCarHandle(1, FECareer::kHubType1, 4), 0xFFFFFFFFu);
    EXPECT_EQ(mCareer->GetCarNameHash(1, FECareer::kHubType1, 4), 0u);
    EXPECT_EQ(mCareer->GetCarManuLogoHash(1, FECareer::kHubType1, 4), 0u);
    EXPECT_EQ(mCareer->GetCarResaleValue(1, FECareer::kHubType1, 4), 0.0f);
    mCareer->SetCarHandle(0x777, 2, FECareer::kHubType1, 4);
    EXPECT_EQ(mCareer->GetCarHandle(2, FECareer::kHubType1, 4), 0xFFFFFFFFu) << "out of range";
    EXPECT_EQ(mCareer->mRepairMarkers[0] + mCareer->mTotalRepairMarkers[1], 0) << "start at 0";
}

TEST_F(CareerRecord, SavedListRoundTripsAndALongMessageCountIsDropped) {
    mCareer->mCash = 12345;
    mCareer->mAdaptiveDifficulty = -3;
    mCareer->mMessages[149].mValue = 77;
    std::strcpy(mCareer->mCareerName, "C01");
    // Resale returns a reference into the tables, so it can be assigned to; the last check reads
    // the same cell directly as mHubCarResale[0][2].
    mCareer->Resale(0, 2, 0) = 9.5f;
    Aligned block(32768);
    SaveAlone(*mCareer, block, 1);
    // A second record, so the values checked below can only have come out of the block.
    FECareer loaded;
    ASSERT_TRUE(LoadAlone(loaded, block, 1));
    EXPECT_EQ(loaded.mCash, 12345);
    EXPECT_EQ(loaded.mAdaptiveDifficulty, -3);
    EXPECT_EQ(loaded.mMessages[149].mValue, 77);
    EXPECT_STREQ(loaded.mCareerName, "C01");
    EXPECT_EQ(loaded.mHubCarResale[0][2], 9.5f) << "the career ids' table";

    // 23 words of cars and counters, then a count of two billion messages.
    std::vector<long> words(23, 0);
    // The 24th value, where the load expects the number of messages. It still fits a signed 32-bit
    // int, so it arrives as a huge positive count and not as a negative one.
    words.push_back(2000000000L);
    // Three ints for each message, the number first, so every third int is 5. Message 149 starts
    // at 3 * 149 = 447 and should therefore read 5 if the messages are still taken in step after
    // the bad count.
    for (int i = 0; i < 3 * 151; ++i) words.push_back(i % 3 == 0 ? 5 : 0);
    Ints damaged(words);
    Aligned bad(32768);
    SaveAlone(damaged, bad, 1);
    FECareer fromBad;
    LoadAlone(fromBad, bad, 1); // reads to the record's end, and returns
    EXPECT_EQ(fromBad.mMessages[149].mNumber, 5);
}

// ---- Custom race days ----

struct FakeHubs {
    // mInUse and mRecords are what the hubs answer during a save; the members after them log what
    // a load hands back, mLoadedSlots and mLoaded in step.
    bool mInUse[5] = {};
    SavedRaceDay mRecords[5];
    std::vector<int> mLoadedSlots;
    std::vector<SavedRaceDay> mLoaded;
    int mCleared = 0;
};
// The hook lambdas capture nothing, so they reach the running test's hubs through this pointer. It
// is set only between SetUp and TearDown of RaceDays.
FakeHubs* sHubs = nullptr;

// The custom hubs as the race-day commands find the saved slots: hub i is in
// use when the fake says so.
struct SlotHubs : DALGameSource {
    // The ints are never read; their addresses serve as hub handles. HubRecord gets the index back
    // by subtracting the start of the array, so &mHub[3] gives 3, and a handle must come from this
    // object's GetCustomHub.
    int mHub[5] = {};
    DALHub_t GetCustomHub(int i) override { return i >= 0 && i < 5 ? &mHub[i] : nullptr; }
    bool HubRecord(DALHub_t h, DALHubRecord& r) override {
        r = DALHubRecord();
        r.mInUse = sHubs->mInUse[static_cast<int*>(h) - mHub];
        return true;
    }
};

class RaceDays : public Fixture {
protected:
    // sHubs is set before the hooks that follow it, and the old data source is remembered so that
    // TearDown can put it back.
    void SetUp() override {
        Fixture::SetUp();
        sHubs = &mHubs;
        gSaveRaceDayCalls.mHasGame = [] { return true; };
        mPrevious = DALGame::GetSource();
        DALGame::SetSource(&mSlots);
        gSaveRaceDayCalls.mGetRecord = [](int slot, SavedRaceDay& out) {
            out = sHubs->mRecords[slot];
            return true;
        };
        // A null record means "clear this slot" and is only counted. Others are copied, so the
        // test can look at them after the load has returned.
        gSaveRaceDayCalls.mLoadRecord = [](int slot, const SavedRaceDay* r) {
            if (r == nullptr) return void(++sHubs->mCleared);
            sHubs->mLoadedSlots.push_back(slot);
            sHubs->mLoaded.push_back(*r);
        };
    }
    // The hooks go before sHubs is set to null, so no installed hook is left to follow a null
    // pointer.
    void TearDown() override {
        gSaveRaceDayCalls = SaveRaceDayCalls();
        DALGame::SetSource(mPrevious);
        sHubs = nullptr;
        Fixture::TearDown();
    }
    FakeHubs mHubs;
    SlotHubs mSlots;
    DALGameSource* mPrevious = nullptr;
    CustomRaceDayMemcard mRecord;
};

TEST_F(RaceDays, HubsOneAndThreeSaveTheirIndicesAndRecords) {
    mHubs.mInUse[1] = mHubs.mInUse[3] = true;
    mHubs.mRecords[1].mTrack = 111;
    mHubs.mRecords[3].mTrack = 333;
    mHubs.mRecords[3].mEventCount = 2;
    mHubs.mRecords[3].mRaceKey[1] = 0x4242;
    std::strcpy(mHubs.mRecords[3].mSaveName, "Sunday");
    std::strcpy(mHubs.mRecords[1].mSaveName, "A race day of thirty-one chars"); // 30 characters, then a 31st
    // Overwrites the terminator that strcpy put at index 30, so the stored name runs on past the
    // 30 characters a save keeps.
    mHubs.mRecords[1].mSaveName[30] = 'X';
    Profile().SetNumRaceDaySavesTotal(6);
    Aligned block(4096);
    SaveAlone(mRecord, block, 1);

    // Reads the same block as bare ints to pin the order in the file: the total 6, then two hubs
    // in use, then slot 1, ahead of that hub's record.
    Ints head;
    head.mRead = 3;
    ASSERT_TRUE(LoadAlone(head, block, 1));
    EXPECT_EQ(head.mValues, (std::vector<long>{6, 2, 1})) << "total, count, first index";

    // Zeroed so that the 6 expected after the load has to come from the block.
    Profile().SetNumRaceDaySavesTotal(0);
    ASSERT_TRUE(LoadAlone(mRecord, block, 1));
    EXPECT_EQ(mHubs.mCleared, 5) << "every custom hub cleared first";
    EXPECT_EQ(Profile().GetNumRaceDaySavesTotal(), 6);
    ASSERT_EQ(mHubs.mLoadedSlots, (std::vector<int>{1, 3}));
    EXPECT_EQ(mHubs.mLoaded[0].mTrack, 111);
    EXPECT_EQ(mHubs.mLoaded[1].mTrack, 333);
    EXPECT_EQ(mHubs.mLoaded[1].mRaceKey[1], 0x4242);
    EXPECT_STREQ(mHubs.mLoaded[1].mSaveName, "Sunday");
    EXPECT_STREQ(mHubs.mLoaded[0].mSaveName, "A race day of thirty-one chars") << "30 characters kept";
}

// The head of the list as a damaged file holds it: the count or the slot
// fails before any hub record is read.
TEST_F(RaceDays, ACountOfSixOrABadSlotFailsTheLoad) {
    // Each list is total, count, slot. With five hubs, 6 is the first count too many and 5 the
    // first slot past the end; a count of 0 is a good file and needs no slot.
    const struct {
        std::vector<long> mInts;
        bool mLoads;
    } cases[] = {
        {{0, 6, 0}, false}, {{0, 1, 5}, false}, {{0, 1, -1}, false}, {{0, 0}, true},
    };
    for (const auto& c : cases) {
        Ints file(c.mInts);
        Aligned block(1024);
        SaveAlone(file, block, 1);
        EXPECT_EQ(LoadAlone(mRecord, block, 1), c.mLoads) << c.mInts[1] << " " << (c.mInts.size() > 2 ? c.mInts[2] : 0);
    }
}

TEST_F(RaceDays, NineEventsStopTheRecordsRead) {
    // Two saved hubs: the first claims 9 events and holds none; the second
    // must still be read from where the first one's fields end.
    mHubs.mInUse[0] = mHubs.mInUse[2] = true;
    mHubs.mRecords[0].mEventCount = 0;
    mHubs.mRecords[2].mTrack = 222;
    Aligned block(4096);
    SaveAlone(mRecord, block, 1);
    // Patch the first record's event count (its 16th value, after total, count and slot) to 9.
    char* p = block.mData + 16; // the first value chunk
    int values = 0;
    // Walks chunk by chunk to the 19th value: total, count and slot, then the record's 16th. A
    // chunk takes its head plus its data, rounded up to a multiple of 16, so 20 bytes would take
    // 32.
    while (values < 3 + 16) {
        auto* c = reinterpret_cast<MemcardChunk*>(p);
        const unsigned next = (MemcardChunk::kHeadSize + c->GetSize() + 15) / 16 * 16;
        if (++values == 3 + 16) {
            ASSERT_EQ(c->GetSize(), 4u);
            // The int is stored with its highest byte first, so its last byte is the low one. The
            // count was saved as 0, which makes the four bytes 0, 0, 0, 9.
            p[MemcardChunk::kHeadSize + 3] = 9;
        }
        p += next;
    }
    ASSERT_TRUE(LoadAlone(mRecord, block, 1));
    ASSERT_EQ(mHubs.mLoaded.size(), 2u);
    EXPECT_EQ(mHubs.mLoaded[0].mEventCount, 9) << "handed on as read, for the hub to clear";
    EXPECT_EQ(mHubs.mLoadedSlots[1], 2);
    // 222 arrives only if the load read no event fields for the first record; reading any would
    // have eaten into the second one.
    EXPECT_EQ(mHubs.mLoaded[1].mTrack, 222);
}

} // namespace

namespace {

class Statistics : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        // The statistics are one shared record that outlives a test, so each test starts by
        // emptying it.
        Stats().Reset();
    }
    static FE::Stats::FEStats& Stats() { return Profile().GetCareerStats(); }
};

// Ids 0 to 14 are the career half and 16 to 20 the profile half, which starts again at index 0: id
// 16 is mProfile[0]. 15, -1 and 21 belong to neither, so writes to them are dropped and reads give
// 0.
TEST_F(Statistics, TheIdBetweenTheHalvesAndOutsideIdsKeepNothing) {
    FE::Stats::FEStats& s = Stats();
    EXPECT_EQ(&s, FE::Stats::FEStats::sInstance) << "one record for the profile and the career";
    EXPECT_EQ(s.GetNameHash(), MemcardChunk::StringHash("ProfileStats")) << "the second registration's name";
    for (int id : {15, -1, 21}) {
        s.SetStat(id, 1.0f);
        s.IncStat(id, 2.0f);
        s.SetStatTrue(id);
        EXPECT_EQ(s.GetStat(id), 0.0f) << id;
    }
    s.SetStat(14, 3.0f);
    s.IncStat(16, 2.5f);
    s.SetStatTrue(20);
    EXPECT_EQ(s.mCareer[14], 3.0f);
    EXPECT_EQ(s.mProfile[0], 2.5f);
    EXPECT_EQ(s.GetStat(20), 1.0f);
}

TEST_F(Statistics, EachFileKeepsItsHalfAndAWrongCountFailsTheLoad) {
    FE::Stats::FEStats& s = Stats();
    s.SetStat(3, 7.0f);
    s.SetStat(18, 1.0f);
    Aligned career(512), profile(512);
    // The last argument is the file type, and it picks the half: 1 writes the career's statistics,
    // 0 the profile's.
    SaveAlone(s, career, 1);
    SaveAlone(s, profile, 0);
    s.DefaultData(1);
    EXPECT_EQ(s.GetStat(3), 0.0f);
    EXPECT_EQ(s.GetStat(18), 1.0f) << "defaulting the career half leaves the profile's";
    s.SetStat(3, 7.0f);
    s.DefaultData(0);
    EXPECT_EQ(s.GetStat(18), 0.0f);
    EXPECT_EQ(s.GetStat(3), 7.0f) << "and the other way round";
    // Empties both halves, so each value checked below has to come from its own block, and the
    // second load must not wipe what the first one brought in.
    s.Reset();
    ASSERT_TRUE(LoadAlone(s, career, 1));
    ASSERT_TRUE(LoadAlone(s, profile, 0));
    EXPECT_EQ(s.GetStat(3), 7.0f);
    EXPECT_EQ(s.GetStat(18), 1.0f);

    // The profile half holds five values, ids 16 to 20. 6 is one too many, 15 is the career half's
    // count, and -1 would pass a check against the upper limit alone.
    for (long count : {6L, 15L, -1L}) {
        // For the count of 6 all six values are present, so that load has to fail on the count
        // itself and not for want of data.
        Ints damaged({count, 0, 0, 0, 0, 0, 0});
        Aligned block(512);
        SaveAlone(damaged, block, 0);
        EXPECT_FALSE(LoadAlone(s, block, 0)) << "a profile count of " << count;
    }
    // The damaged blocks hold zeros after the count, so a load that had gone on reading would have
    // turned this 1 into 0.
    EXPECT_EQ(s.GetStat(18), 1.0f) << "nothing read past the count";
}

} // namespace
