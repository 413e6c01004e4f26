// The task manager over the implementation and a scripted back end: one
// callback per request, the retry of a step, the boot-up check's steps, the
// guideline filter, a second request refused, and the save banner written
// once into the flash stand-in.
#include "save/memcard/task_manager.h"

#include "platform/nand/nand.h"
#include "platform/nand/nand_memory.h"
#include "save/memcard/fake_backend_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace TovimcIface;
using TovimcTest::FakeBackEnd;
using TovimcTest::FakeGame;

namespace {

// Logs every callback as one line, so a single vector comparison checks the order and the number
// of results as well as their values.
struct Results : ITaskResults {
    std::vector<std::string> mLog;
    void (*mOnSaveDone)(Results&) = nullptr;
    TaskManager* mTasks = nullptr;
    void BootupCheckDone(int status, const BootupCheckResults& r) override {
        mLog.push_back("boot " + std::to_string(status) + " card " + std::to_string(r.mCard));
    }
    void SaveDone(const char* name) override {
        mLog.push_back(std::string("saved ") + name);
        if (mOnSaveDone) mOnSaveDone(*this);
    }
    void LoadDone(const char* name) override { mLog.push_back(std::string("loaded ") + name); }
    void DeleteDone(const char* name) override { mLog.push_back(std::string("deleted ") + name); }
    void FoundEntry(const EntryInfo& e) override { mLog.push_back(std::string("entry ") + e.mName); }
    void ClearEntries() override { mLog.push_back("clear"); }
    void FindEntriesDone(int status) override { mLog.push_back("found " + std::to_string(status)); }
    void Retry(int status) override { mLog.push_back("retry " + std::to_string(status)); }
    void Failed(int result, int status) override {
        mLog.push_back("failed " + std::to_string(result) + " " + std::to_string(status));
    }
    void CardChecked(const CardInfo&) override { mLog.push_back("card"); }
    void SetAutosaveDone(int, int, int state) override { mLog.push_back("autosave " + std::to_string(state)); }
    void ReturnToMenuScreen(int result, int) override { mLog.push_back("menu " + std::to_string(result)); }
};

class TaskManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The store is a member of the fixture, so TearDown takes it out again before the member
        // is destroyed.
        NANDUseStore(&mNand);
        for (unsigned i = 0; i < sizeof mHeader; ++i) mHeader[i] = u8(i + 1);
        for (unsigned i = 0; i < sizeof mData; ++i) mData[i] = u8(i * 7);
        mInfo.mPermission = 1;
        mInfo.mHeaderSize = sizeof mHeader;
        mInfo.mDataSize = sizeof mData;
        mTasks.SetImplementation(&mImpl);
        mResults.mTasks = &mTasks;
        for (unsigned i = 0; i < sizeof mBannerImage; ++i) mBannerImage[i] = u8(i);
        // Counts down where the banner counts up, so the byte comparisons would notice the two
        // images swapped.
        for (unsigned i = 0; i < sizeof mIconImage; ++i) mIconImage[i] = u8(255 - i % 256);
        mIcons.mIcons[0] = mIconImage;
        mBanner.mTitle = u"Kerbline";
        mBanner.mComment = u"Street racing";
        mBanner.mIcons = &mIcons;
        mBanner.mBanner = mBannerImage;
    }
    void TearDown() override { NANDUseStore(nullptr); }
    void Drain() {
        // Both the manager and the implementation must be at rest to stop. The limit of 100 rounds
        // turns a request that never ends into a failed check instead of a hang.
        for (int i = 0; i < 100 && !(mTasks.IsIdle() && mImpl.CurrentOperation() == 0); ++i) {
            mImpl.Update(16);
            mTasks.Update();
        }
    }

    NandMemory mNand;
    FakeBackEnd mBackEnd;
    FakeGame mGame;
    Results mResults;
    // The order of these members matters: mTasks takes the address of mResults, and mImpl that of
    // mTasks. The manager can therefore learn of mImpl only afterwards, which SetUp does before a
    // test makes its first request.
    TaskManager mTasks{&mResults};
    MemcardInterfaceImpl mImpl{&mBackEnd, &mGame, &mTasks, GameInfo{}};
    u8 mHeader[28];
    u8 mData[3000];
    SaveInfo mInfo;
    u8 mBannerImage[REVSaveBanner::kBannerBytes];
    u8 mIconImage[REVSaveBanner::kIconBytes];
    REVIconDataInfo mIcons;
    REVSaveBanner mBanner;
};

TEST_F(TaskManagerTest, SaveEndsInOneSaveDoneAndWritesTheBannerOnlyOnce) {
    mTasks.SetSaveBanner(&mBanner);
    mBackEnd.mAuto = true;
    ASSERT_TRUE(mTasks.Save("C01", mHeader, mData, &mInfo));
    EXPECT_EQ(mTasks.MainType(), McTask::kSave);
    Drain();
    EXPECT_EQ(mResults.mLog, (std::vector<std::string>{"saved C01"}));
    ASSERT_EQ(mNand.mFiles.count("banner.bin"), 1u);
    const std::vector<u8>& banner = mNand.mFiles["banner.bin"];
    // 160 bytes of head, 24,576 of banner image and 4,608 for the single icon: 160 + 24576 + 4608
    // = 29344.
    ASSERT_EQ(banner.size(), 29344u);
    EXPECT_EQ(banner[0], 'W');
    EXPECT_EQ(banner[3], 'N');
    EXPECT_EQ(banner[9], 2); // one icon at the middle speed
    // The texts are 16-bit characters stored high byte first, so the letter is the second byte:
    // the title's K at 32 + 1, the comment's S at 96 + 1.
    EXPECT_EQ(banner[33], 'K');
    EXPECT_EQ(banner[97], 'S');
    EXPECT_EQ(std::vector<u8>(banner.begin() + 160, banner.begin() + 160 + 24576),
              std::vector<u8>(mBannerImage, mBannerImage + 24576));
    EXPECT_EQ(std::vector<u8>(banner.begin() + 160 + 24576, banner.end()),
              std::vector<u8>(mIconImage, mIconImage + 4608));

    // The second save keeps the banner file as it is.
    mNand.mFiles["banner.bin"][0] = 'X';
    ASSERT_TRUE(mTasks.Save("C01", mHeader, mData, &mInfo));
    Drain();
    EXPECT_EQ(mResults.mLog, (std::vector<std::string>{"saved C01", "saved C01"}));
    // The X put in above is the marker: a banner written again would begin with W.
    EXPECT_EQ(mNand.mFiles["banner.bin"][0], 'X');
    EXPECT_TRUE(mTasks.GetBannerError().empty()) << mTasks.GetBannerError();
}

// A missing image does not spoil the save: it still ends in its one SaveDone, and the reason is
// left in GetBannerError.
TEST_F(TaskManagerTest, NoBannerWithoutItsImages) {
    mBanner.mBanner = nullptr;
    mTasks.SetSaveBanner(&mBanner);
    mBackEnd.mAuto = true;
    mTasks.Save("C01", mHeader, mData, &mInfo);
    Drain();
    EXPECT_EQ(mResults.mLog, (std::vector<std::string>{"saved C01"}));
    EXPECT_EQ(mNand.mFiles.count("banner.bin"), 0u);
    EXPECT_FALSE(mTasks.GetBannerError().empty());
}

TEST_F(TaskManagerTest, ResultThreeRetriesTheSameStepWithoutAResult) {
    // The answers are posted by hand here. Save reaches the back end at once, before any Update,
    // as the count of 1 shows.
    mTasks.Save("C01", mHeader, mData, &mInfo);
    ASSERT_EQ(std::count(mBackEnd.mCalls.begin(), mBackEnd.mCalls.end(), "save"), 1);
    mBackEnd.Post(Tovimc::kMsgSaveDone, 3, 0);
    mImpl.Update(16);
    EXPECT_EQ(mResults.mLog, (std::vector<std::string>{"retry 0"}));
    EXPECT_EQ(mTasks.MainType(), McTask::kSave);
    // The step began again on the implementation, and its success reports once.
    ASSERT_EQ(std::count(mBackEnd.mCalls.begin(), mBackEnd.mCalls.end(), "save"), 2);
    mBackEnd.Post(Tovimc::kMsgSaveDone, 0, 0);
    mImpl.Update(16);
    EXPECT_EQ(mResults.mLog, (std::vector<std::string>{"retry 0", "saved C01"}));
    EXPECT_TRUE(mTasks.IsIdle());
}

TEST_F(TaskManagerTest, FailuresEndTheRequestWithTheirResult) {
    struct Case {
        u32 result;
        std::string expected;
    };
    // Results 1 and 2 end in Failed, result 4 in ReturnToMenuScreen. The posted status 27 does not
    // come through: Failed gets -1. One manager runs all three, so each failure must leave it idle
    // for the next Save.
    for (const Case& c : {Case{1, "failed 1 -1"}, Case{2, "failed 2 -1"}, Case{4, "menu 4"}}) {
        mResults.mLog.clear();
        mTasks.Save("C01", mHeader, mData, &mInfo);
        mBackEnd.Post(Tovimc::kMsgSaveDone, c.result, 27);
        mImpl.Update(16);
        EXPECT_EQ(mResults.mLog, std::vector<std::string>{c.expected}) << c.result;
        EXPECT_TRUE(mTasks.IsIdle());
    }
}

TEST_F(TaskManagerTest, BootupCheckWithoutNamesHasOneStepAndReportsOnce) {
    BootupCheckParams params;
    params.mName = "P*";
    params.mCard = kCardFlash;
    // With no names there is nothing to search for or load, so the one start-game answer completes
    // the check.
    ASSERT_TRUE(mTasks.BootupCheck(&params, 0, nullptr));
    EXPECT_EQ(mTasks.MainType(), McTask::kBootupCheck);
    mBackEnd.Post(Tovimc::kMsgStartGame, 0, 0);
    mImpl.Update(16);
    EXPECT_EQ(mResults.mLog, (std::vector<std::string>{"boot 0 card 4096"}));
    EXPECT_TRUE(mTasks.IsIdle());
}

TEST_F(TaskManagerTest, BootupCheckLoadsOnlyTheNamesItsSearchFound) {
    mBackEnd.mAuto = true;
    // Stores PANNA first so the later load has bytes to return; the log and call list are then
    // cleared, and the counts below belong to the check alone.
    mTasks.Save("PANNA", mHeader, mData, &mInfo);
    Drain();
    mResults.mLog.clear();
    mBackEnd.mCalls.clear();
    mBackEnd.mAuto = false;
    BootupCheckParams params;
    params.mName = "P*";
    // PANNA is matched by the reported "panna", while C02 is never reported and so causes no load.
    const char* names[] = {"PANNA", "C02"};
    ASSERT_TRUE(mTasks.BootupCheck(&params, 2, names));
    mBackEnd.Post(Tovimc::kMsgStartGame, 0, 0);
    mImpl.Update(16);
    ASSERT_EQ(std::count(mBackEnd.mCalls.begin(), mBackEnd.mCalls.end(), "list"), 1);
    // The search reports the profile (its case differs) and nothing else.
    mBackEnd.PostEntry(Tovimc::kMsgEntryFound, "panna", 16384);
    mBackEnd.Post(Tovimc::kMsgListDone);
    static u8 header[28], data[3000];
    mGame.mLoadReady = [](const char*, u32 h, u32 d, u8** ph, u8** pd) {
        if (h != sizeof header || d != sizeof data) return false;
        *ph = header;
        *pd = data;
        return true;
    };
    mBackEnd.mAuto = true;
    Drain();
    EXPECT_EQ(std::count(mBackEnd.mCalls.begin(), mBackEnd.mCalls.end(), "load"), 1);
    // The load is logged under the name the caller passed, not the "panna" of the search, and the
    // check's own result comes last.
    EXPECT_EQ(mResults.mLog, (std::vector<std::string>{"loaded PANNA", "boot 0 card 4096"}));
    EXPECT_EQ(std::vector<u8>(data, data + sizeof data), std::vector<u8>(mData, mData + sizeof mData));
}

TEST_F(TaskManagerTest, GuidelineFilterByTask) {
    // During a save a second 49 in a row is hidden, not the first.
    mTasks.Save("C01", mHeader, mData, &mInfo);
    // 0 means the message is shown, a set bit that it is hidden. The four calls give 0, 0x4, 0 and
    // 0, because message 50 breaks the run of 49s.
    EXPECT_EQ(mTasks.FilterGuidelinesMessage(49, 0), 0u);
    EXPECT_EQ(mTasks.FilterGuidelinesMessage(49, 0), 0x4u);
    EXPECT_EQ(mTasks.FilterGuidelinesMessage(50, 0), 0u);
    EXPECT_EQ(mTasks.FilterGuidelinesMessage(49, 0), 0u);
    // Result 1 ends the save; the boot-up check below would be refused while it ran.
    mBackEnd.Post(Tovimc::kMsgSaveDone, 1, 0);
    mImpl.Update(16);
    // A boot-up check hides its own groups, and message 62 after the first.
    BootupCheckParams params;
    params.mName = "P*";
    mTasks.BootupCheck(&params, 0, nullptr);
    EXPECT_EQ(mTasks.FilterGuidelinesMessage(20, 0), 0x1000u);
    // The bits add up: 0x1000 is joined by 0x8000 when the second argument is 12, and by 0x2000
    // for a repeated 62, giving 0x9000 and 0x3000.
    EXPECT_EQ(mTasks.FilterGuidelinesMessage(20, 12), 0x9000u);
    EXPECT_EQ(mTasks.FilterGuidelinesMessage(62, 0), 0x1000u);
    EXPECT_EQ(mTasks.FilterGuidelinesMessage(62, 0), 0x3000u);
    // Idle: nothing is hidden.
    mBackEnd.Post(Tovimc::kMsgStartGame, 0, 0);
    mImpl.Update(16);
    EXPECT_EQ(mTasks.FilterGuidelinesMessage(49, 0), 0u);
    EXPECT_EQ(mTasks.FilterGuidelinesMessage(49, 0), 0u);
}

TEST_F(TaskManagerTest, ASecondRequestIsRefusedAndTheFirstStillEnds) {
    mBackEnd.mAuto = true;
    ASSERT_TRUE(mTasks.Save("C01", mHeader, mData, &mInfo));
    // A refused request returns false and reports Failed at once, which is why both failures stand
    // before the save's result in the log.
    EXPECT_FALSE(mTasks.Delete("C02"));
    EXPECT_FALSE(mTasks.Load("C01", nullptr, 0, nullptr, 0));
    Drain();
    EXPECT_EQ(mResults.mLog, (std::vector<std::string>{"failed 1 -1", "failed 1 -1", "saved C01"}));
    EXPECT_EQ(std::count(mBackEnd.mCalls.begin(), mBackEnd.mCalls.end(), "delete"), 0);
}

TEST_F(TaskManagerTest, ARequestFromInsideAResultRunsAtOnce) {
    mBackEnd.mAuto = true;
    mResults.mOnSaveDone = [](Results& r) {
        // Clears the hook before making the request, so it runs for one save only.
        r.mOnSaveDone = nullptr;
        EXPECT_TRUE(r.mTasks->Delete("C01"));
    };
    mTasks.Save("C01", mHeader, mData, &mInfo);
    Drain();
    EXPECT_EQ(mResults.mLog, (std::vector<std::string>{"saved C01"}));
    // The delete has reached the back end and is the manager's main type, yet the log holds no
    // line for it: the test looks at its start, not its result.
    EXPECT_EQ(std::count(mBackEnd.mCalls.begin(), mBackEnd.mCalls.end(), "delete"), 1);
    EXPECT_EQ(mTasks.MainType(), McTask::kDelete);
}

} // namespace
