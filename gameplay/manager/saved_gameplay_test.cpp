// The saved gameplay record: the durable state written and read back through
// one buffer, records refused whole (size, digest, magic, version, counts and
// sections past the end) with nothing changed, and markers of data no longer
// loaded dropped.
#include "gameplay/gameplay_test_support.h"
#include "gameplay/manager/saved_gameplay.h"
#include "gameplay/manager/saved_gameplay_format.h"

#include "foundation/codec/md5.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace GameplayTest;
using namespace SavedGameplay;
using CareerBytes::GetU32;
using CareerBytes::PutU32;

// The career's section as a stand-in writes it: the marker byte and four letters.
char sCareerRead[5];
bool WriteCareer(u8*& cursor, u8* start, unsigned size, unsigned& written) {
    if (cursor + 5 > start + size) return false;
    cursor[0] = 0xCE;
    std::memcpy(cursor + 1, "CARE", 4);
    cursor += 5;
    written = 5;
    return true;
}
bool ReadCareer(const u8*& cursor, unsigned size) {
    if (size < 5 || cursor[0] != 0xCE) return false;
    std::memcpy(sCareerRead, cursor + 1, 4);
    cursor += 5;
    return true;
}

// A digest over the record as it now stands: tests change a field and sign
// again, so that only the reader's own checks stand between it and the data.
void Sign(std::vector<u8>& record) {
    MD5 md5;
    md5.Update(record.data() + kDigestSize, int(record.size() - kDigestSize));
    std::memcpy(record.data(), md5.GetRaw(), kDigestSize);
}

class SavedGameplayTest : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        using Kind = kltools::GameplayAttributeDef::Kind;
        kltools::GameplayVaultSpec core;
        core.mName = "gpcore";
        core.mWithDatabase = core.mWithClass = true;
        core.mExtraDefinitions = {{"MilestoneName", Kind::Text}, {"GoalEasy", Kind::Float}, {"0xC3710777", Kind::Float}};
        core.mCollections = kltools::GameplayTemplateSpecs();
        for (const char* t : {"milestone", "speedtrap"}) {
            GameplayCollectionSpec c;
            c.mName = t;
            c.mIsTemplate = true;
            core.mCollections.push_back(c);
        }
        GameplayCollectionSpec milestones = Instance("milestones", 0, TemplateBinding::None);
        for (const char* m : {"m1", "m2"}) {
            GameplayCollectionSpec c = Instance(m, K("milestone"), TemplateBinding::None);
            c.mTexts = {{"MilestoneName", m}};
            c.mFloats = {{"GoalEasy", 10.0f}};
            core.mCollections.push_back(c);
            milestones.mChildren.push_back(K(m));
        }
        GameplayCollectionSpec traps = Instance("speedtraps", 0, TemplateBinding::None);
        GameplayCollectionSpec trap = Instance("trap1", K("speedtrap"), TemplateBinding::None);
        trap.mFloats = {{"0xC3710777", 100.0f}};
        traps.mChildren = {K("trap1")};
        core.mCollections.insert(core.mCollections.end(),
                                 {milestones, traps, trap, Instance("zone_a", 0, TemplateBinding::None),
                                  Instance("gate_b", 0, TemplateBinding::None)});
        Load({kltools::BuildGameplayVault(core)}, {"gpcore"});
        GManager::mObj = &mManager;
        mManager.AllocateMilestones();
        mManager.AllocateRiredTraps();
        gSavedCareerCalls = {&WriteCareer, &ReadCareer};
        std::memset(sCareerRead, 0, sizeof sCareerRead);
    }
    void TearDown() override {
        gSavedCareerCalls = {};
        mManager.ReleaseMilestones();
        mManager.ReleaseRiredTraps();
        GManager::mObj = nullptr;
        Fixture::TearDown();
    }

    // Some of everything the record carries.
    void FillState() {
        u8* vars = static_cast<u8*>(mManager.AllocObjectStateBlock(K("world_activity"), 12, true));
        const u8 activityVars[12] = {0x12, 0x34, 0x56, 0x78, 0, 1, 0, 4, 'v', 'a', 'r', 's'};
        std::memcpy(vars, activityVars, sizeof activityVars);
        std::memset(mManager.AllocObjectStateBlock(K("other"), 30, true), 0xAB, 30);
        mManager.AllocObjectStateBlock(K("session"), 8, false); // sessions are not kept
        ASSERT_TRUE(mManager.SetTimer("race_clock", 5.0f));
        ASSERT_TRUE(mManager.SetTimer("a_timer_name_longer_than_kept", 2.0f));
        mManager.UpdateTimers(0.5f);
        for (unsigned i = 0; i < 2; ++i)
            if (mManager.GetMilestone(i)->mCollectionKey == K("m2")) const_cast<GMilestone*>(mManager.GetMilestone(i))->mValue = 7.5f;
        const_cast<GRiredTrap*>(mManager.GetRiredTrap(0))->mValue = 42.25f;
        for (unsigned bit : {0u, 77u, 511u}) mManager.SetFlagBit(bit, true);
        for (int id : {30, 10, 20}) mManager.QueuePendingSMS(id);
        mManager.SetZoneMarker(K("zone_a"));
        mManager.SetMenuGateMarker(K("gate_b"));
    }

    std::vector<u8> Save() {
        std::vector<u8> record(kRecordSize, 0xEE);
        EXPECT_TRUE(mManager.SerializeGameplayData(record.data(), kRecordSize));
        return record;
    }

    // The state the refused reads must leave alone.
    void ExpectUntouched() {
        EXPECT_EQ(mManager.GetNumPendingSMS(), 1u);
        EXPECT_EQ(mManager.GetPendingSMS(0), 99);
        EXPECT_NE(mManager.GetObjectStateBlock(K("kept")), nullptr);
    }
    void MarkUntouched() {
        mManager.ResetAllGameplayData();
        mManager.QueuePendingSMS(99);
        mManager.AllocObjectStateBlock(K("kept"), 4, true);
    }
};

TEST_F(SavedGameplayTest, WriteThenReadRestoresTheDurableState) {
    FillState();
    const std::vector<u8> record = Save();
    EXPECT_EQ(GetU32(record.data() + kMagicAt), kMagic);
    EXPECT_EQ(GetU32(record.data() + kVersionAt), 12u);
    EXPECT_EQ(GetU32(record.data() + kNumBlocksAt), 2u);
    EXPECT_EQ(GetU32(record.data() + kNumTimersAt), 8u);
    EXPECT_EQ(GetU32(record.data() + kNumMilestonesAt), 2u);
    EXPECT_EQ(GetU32(record.data() + kNumTrapsAt), 1u);
    EXPECT_EQ(GetU32(record.data() + kNumFlagBitsAt), 512u);
    EXPECT_EQ(GetU32(record.data() + kNumMessagesAt), 3u);
    // Blocks in key order behind big-endian headers, each padded to 16.
    const u32 first = std::min(K("world_activity"), K("other"));
    EXPECT_EQ(GetU32(record.data() + 128), first);
    EXPECT_EQ(GetU32(record.data() + 132), first == K("other") ? 30u : 12u);
    // The sections follow at 16-byte steps: blocks of 48 and 32 bytes, 8
    // timers, no tracking, 2 milestones, 1 trap, the flags, then the messages.
    const unsigned timers = 128 + 48 + 32, milestones = timers + 256, traps = milestones + 48, flags = traps + 32;
    const unsigned messages = flags + 64, zone = messages + 16, gate = zone + 16, career = gate + 16;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data() + timers + 12)), "race_clock");
    EXPECT_EQ(GetU32(record.data() + milestones + 4), mManager.GetMilestone(0)->mCollectionKey);
    EXPECT_EQ(GetU32(record.data() + traps + 4), K("trap1"));
    EXPECT_EQ(record[flags], 0x01);
    const int ids[] = {30, 10, 20};
    for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(GetU32(record.data() + messages + 4 * i), u32(ids[i])) << "one after another";
    EXPECT_EQ(GetU32(record.data() + zone), K("zone_a"));
    EXPECT_EQ(GetU32(record.data() + gate), K("gate_b"));
    EXPECT_EQ(record[career], 0xCE);
    EXPECT_EQ(record[career + 5], 0) << "zero to the end";
    EXPECT_EQ(record.back(), 0);

    // Another session's state in between: everything is replaced.
    mManager.ResetAllGameplayData();
    mManager.QueuePendingSMS(5);
    mManager.SetFlagBit(3, true);
    mManager.AllocObjectStateBlock(K("stale"), 4, true);
    ASSERT_TRUE(mManager.DeserializeGameplayData(record.data(), kRecordSize)) << GManager::GetSavedGameplayFault();

    const u8* vars = static_cast<const u8*>(mManager.GetObjectStateBlock(K("world_activity")));
    ASSERT_NE(vars, nullptr);
    EXPECT_EQ(mManager.GetObjectStateBlockSize(K("world_activity")), 12u);
    EXPECT_EQ(std::memcmp(vars + 8, "vars", 4), 0);
    EXPECT_EQ(vars[0], 0x12);
    EXPECT_EQ(static_cast<const u8*>(mManager.GetObjectStateBlock(K("other")))[29], 0xAB);
    EXPECT_EQ(mManager.GetObjectStateBlock(K("session")), nullptr);
    EXPECT_EQ(mManager.GetObjectStateBlock(K("stale")), nullptr);

    float left = 0.0f;
    ASSERT_TRUE(mManager.GetTimerTimeRemaining("race_clock", &left));
    EXPECT_FLOAT_EQ(left, 4.5f);
    EXPECT_STREQ(mManager.GetTimer(1).GetName(), "a_timer_name_longe");
    EXPECT_TRUE(mManager.GetTimer(1).IsRunning());
    EXPECT_FALSE(mManager.GetTimer(2).IsRunning());

    // The reset puts the milestones back in gathered order: they are matched by collection.
    for (unsigned i = 0; i < 2; ++i) {
        const GMilestone* m = mManager.GetMilestone(i);
        EXPECT_EQ(m->mValue, m->mCollectionKey == K("m2") ? 7.5f : 0.0f) << i;
        EXPECT_EQ(m->mState, GMilestone::kStateUnlocked) << "the saved state, not the reset's";
    }
    EXPECT_EQ(mManager.GetRiredTrap(0)->mValue, 42.25f);
    EXPECT_NEAR(mManager.GetRiredTrap(0)->mThreshold, 27.778f, 1e-3f);
    for (unsigned bit = 0; bit < GManager::kNumFlagBits; ++bit)
        EXPECT_EQ(mManager.GetFlagBit(bit), bit == 0 || bit == 77 || bit == 511) << bit;
    ASSERT_EQ(mManager.GetNumPendingSMS(), 3u);
    for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(mManager.GetPendingSMS(i), ids[i]) << "in order";
    EXPECT_EQ(mManager.GetZoneMarker(), K("zone_a"));
    EXPECT_EQ(mManager.GetMenuGateMarker(), K("gate_b"));
    EXPECT_STREQ(sCareerRead, "CARE");
}

// No text message is ever shown: the manager's tick asks whether one may
// play, is told no, and the queue stays as it was, in order, for the save.
TEST_F(SavedGameplayTest, PendingTextMessagesStayPendingThroughTheTicks) {
    for (int id : {30, 10, 20}) mManager.QueuePendingSMS(id);
    for (int tick = 0; tick < 3; ++tick) mManager.UpdatePendingSMS();
    EXPECT_FALSE(mManager.CanPlaySMS());
    std::vector<int> pending;
    for (unsigned i = 0; i < mManager.GetNumPendingSMS(); ++i) pending.push_back(mManager.GetPendingSMS(i));
    EXPECT_EQ(pending, (std::vector<int>{30, 10, 20}));
}

TEST_F(SavedGameplayTest, DamagedOrForeignRecordsAreRefusedWholeAndChangeNothing) {
    FillState();
    const std::vector<u8> good = Save();
    std::vector<u8> small(127, 0);
    EXPECT_FALSE(mManager.SerializeGameplayData(small.data(), 127));
    // Header only: the timers do not fit after it.
    std::vector<u8> header(kHeaderSize + 100, 0);
    EXPECT_FALSE(mManager.SerializeGameplayData(header.data(), unsigned(header.size())));

    MarkUntouched();
    EXPECT_FALSE(mManager.DeserializeGameplayData(good.data(), 127));
    ExpectUntouched();
    for (unsigned at : {0u, 15u, 16u, 20u, 24u, 129u, 300u, kRecordSize - 1}) {
        std::vector<u8> bad = good;
        bad[at] ^= 0x40;
        EXPECT_FALSE(mManager.DeserializeGameplayData(bad.data(), kRecordSize)) << "byte " << at;
        EXPECT_STREQ(GManager::GetSavedGameplayFault(), "@0x0: digest does not match the contents") << at;
    }
    ExpectUntouched();

    // The text messages start at 0x260: the bytes left are counted from there.
    const std::string messagesFault = "@0x260: 1073741824 text message records of 4 bytes exceed the " +
                                      std::to_string(kRecordSize - 0x260) + " bytes left";
    struct Case {
        unsigned mAt;
        u32 mValue;
        bool mAccepted;
        const char* mFault; // the fault, or a part of it
    } cases[] = {
        {kVersionAt, 13, true, ""},
        {kVersionAt, 11, false, "@0x14: version 11 is older than 12"},
        {kMagicAt, 0x47616D65, false, "@0x10: magic 47616D65 is not 656D6147"},
        // Counts beyond what the manager keeps, and sections past the end.
        {kNumTimersAt, 9, false, "@0x1C: 9 timer records exceed the 8 kept"},
        {kNumFlagBitsAt, 513, false, "@0x30: 513 flag bit records exceed the 512 kept"},
        {kNumMilestonesAt, 1025, false, "@0x24: 1025 milestone records exceed the 1024 kept"},
        {kNumTrapsAt, 0xFFFFFFFF, false, "@0x28: 4294967295 speed trap records exceed the 1024 kept"},
        {kNumTrackingAt, 33, false, "@0x20: 33 milestone tracking records exceed the 32 kept"},
        {kNumBlocksAt, 5000, false, "of 5000 runs past the end"},
        {kNumMessagesAt, 0x40000000, false, messagesFault.c_str()},
        {128 + 4, 0xFFFFFFF0u, false, "@0x80: state block 0 of 2 runs past the end"},
        // Fewer timers or flag bits than written: the rest stays reset.
        {kNumTimersAt, 1, true, ""},
        {kNumFlagBitsAt, 8, true, ""},
    };
    for (const Case& c : cases) {
        MarkUntouched();
        std::vector<u8> bad = good;
        PutU32(bad.data() + c.mAt, c.mValue);
        Sign(bad);
        EXPECT_EQ(mManager.DeserializeGameplayData(bad.data(), kRecordSize), c.mAccepted) << c.mAt << " = " << c.mValue;
        EXPECT_NE(std::string(GManager::GetSavedGameplayFault()).find(c.mFault), std::string::npos)
            << c.mAt << ": " << GManager::GetSavedGameplayFault();
        if (!c.mAccepted) ExpectUntouched();
    }
    // The last case read 8 flag bits: bit 0 came back, 77 and 511 stayed reset.
    EXPECT_TRUE(mManager.GetFlagBit(0));
    EXPECT_FALSE(mManager.GetFlagBit(77));
}

TEST_F(SavedGameplayTest, UnterminatedTimerNamesAndUnknownMarkersComeBackBounded) {
    FillState();
    std::vector<u8> record = Save();
    const unsigned timers = 128 + 48 + 32;
    std::memset(record.data() + timers + 12, 'x', 20); // name and padding without a zero
    PutU32(record.data() + timers + 256 + 48 + 32 + 64 + 16, K("zone_gone")); // the zone marker
    Sign(record);
    ASSERT_TRUE(mManager.DeserializeGameplayData(record.data(), kRecordSize));
    EXPECT_EQ(std::string(mManager.GetTimer(0).GetName()), std::string(18, 'x'));
    EXPECT_EQ(mManager.GetZoneMarker(), 0u) << "a marker no collection has is dropped";
    EXPECT_EQ(mManager.GetMenuGateMarker(), K("gate_b"));
}

} // namespace
