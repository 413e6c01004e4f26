// The certification tasks as the player and the upper layer meet them:
// scripted runs on the in-memory flash, passes run singly on a 20 ms frame
// clock, every posted message collected and answered from a script, and the
// whole sequence checked against a table of expected messages, texts,
// buttons, results and statuses (one table per task family).
#include "platform/host_files.h"
#include "platform/nand/nand_memory.h"
#include "save/memcard/locale_file.h"
#include "save/memcard/rev/rev_interface.h"
#include "save/memcard/rev/test_system.h"
#include "save/memcard/rev/trc_script.h"
#include "save/memcard/tovimc_utils.h"
#include "tools/memcard/locale_writer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace Tovimc;
using namespace TovimcTest;

namespace {

// Fixture for the task tests. SetUp joins an in-memory flash, the English texts and host thread
// parts to one REVInterface; a test then puts files in mStore, starts a Trc task on mBack and
// hands a table of rows to the script base. Play answers each posted message from the rows and
// returns what was seen, Expect compares that with a table, and RunAndExpect does both. Tests that
// loop over cases keep the same back end and store, so each pass of the loop has to set again
// whatever the one before it changed.
class Trc : public ::testing::Test, protected TrcScript {
protected:
    // Runs after the constructors, which lets a derived fixture choose its mode there: mThreaded
    // is read here once, before the back end is created.
    void SetUp() override {
        mLocaleFile = kltools::WriteLocaleFile({kltools::EnglishMemcardTexts()}, true);
        mLocale = std::make_unique<Uq::Core::Locale>(mLocaleFile.data(), u32(mLocaleFile.size()), "LOCALE_ENGLISH.loc", 0);
        sLocale = mLocale.get();
        // Has to follow the two locale lines above. An override may put another locale into
        // mLocale and sLocale, and setting the built-in one afterwards would undo that.
        UseStore();
        mSystem.mGetMessage = &Lookup;
        mSystem.mAllocator = &mAllocator;
        mSystem.mThread = &mThreadProto;
        mSystem.mMutex = &mMutexProto;
        // A static switch, not a property of mBack, so it is set before the back end is
        // constructed and TearDown puts it back to false for whatever test runs next.
        REVInterface::SetSteppedPasses(!mThreaded);
        mBack = new REVInterface(mSystem);
        // The script takes the bytes it writes from here. It holds the address of the vector and
        // not of its contents, so a later SetData that resizes mData stays in effect.
        mWrites = &mData;
        mInfo.mName = "C01";
        mInfo.mTitle = u"Kerbline";
        mInfo.mSaveText1 = u"the career";
        mInfo.mSaveText2 = u"C01";
        mInfo.mDisplayName = u"Career 1";
        mInfo.mPermission = 1;
        SetData(1000);
    }
    // The back end is released first, while the store, the locale and the allocator it was given
    // are still in place. Only then are the global hooks cleared, so that none of them points into
    // a fixture that is about to be destroyed.
    void TearDown() override {
        mBack->Release();
        REVInterface::SetSteppedPasses(false);
        NANDUseStore(nullptr);
        Locale::SetLocaleGetStrCallback(nullptr);
        sLocale = nullptr;
    }
    virtual void UseStore() { NANDUseStore(&mStore); }
    // Sets the bytes to save and the size in mInfo together; a task is told the size through
    // mInfo, so changing only one of them would make request and data disagree. The pattern runs
    // 3, 10, 17 and so on and repeats every 256 bytes.
    void SetData(u32 n) {
        mData.resize(n);
        for (u32 i = 0; i < n; ++i) mData[i] = u8(i * 7 + 3);
        mInfo.mSize = n;
    }
    // Stores the content in its on-flash form through StoredFile: 8 bytes are added and the whole
    // is rounded up to 16384-byte sectors. Ten bytes therefore occupy one sector, and 3 * 16384 -
    // 8 bytes fill exactly three.
    void Put(const char* name, const std::vector<u8>& content) { mStore.mFiles[name] = StoredFile(content); }
    // Stored as a plain image without StoredFile, exactly 16384 bytes, so it takes one block and
    // one file entry.
    void PutBanner() { mStore.mFiles["banner.bin"] = std::vector<u8>(16384, 1); }

    // Builds a request for the whole game and not for one save, hence the name "*". The blocks are
    // the flash's 16 KB units, while the texts count in 128 KB blocks, eight of these, rounded up:
    // 10 becomes 2, 8 becomes 1 and 0 stays 0.
    StartGameInfo StartGame(u32 blocks, u32 files) {
        StartGameInfo g;
        g.mFile = mInfo;
        g.mFile.mName = "*";
        g.mBlocksNeeded = blocks;
        g.mFileCount = files;
        g.mCard = kCardFlash;
        return g;
    }

    NandMemory mStore;
    TovimcTest::HeapAllocator mAllocator;
    TovimcTest::HostThread mThreadProto;
    TovimcTest::HostMutex mMutexProto;
    SystemInterface mSystem;
    std::vector<u8> mLocaleFile;
    std::unique_ptr<Uq::Core::Locale> mLocale;
    FileInfo mInfo;
    std::vector<u8> mData;
};

// Answers pick a button by its place in the row's list and not by its id: kSecond on {41, 40}
// gives 40, on {52, 47} it gives 47. When a task changes the order of its buttons, the same answer
// means something else.
constexpr int kFirst = 10, kSecond = 11, kThird = 12;

// Start game: the whole need in one space check, the banner's own share when
// it is missing, the space texts and their answers.
TEST_F(Trc, StartGame) {
    const struct Case {
        const char* mWhat;
        bool mBanner;
        u32 mTitleBlocks, mBlocks;
        // With -1 the outcome follows from the files and mTitleBlocks, as the 11 and 12 block
        // cases show. Another value is given as the answer of the space check whatever the store
        // holds: 0x1 leads to text 10, 0x2 to text 11 and 0x4 to text 22.
        s32 mCheckAnswer;
        // A row reads message, text id, button ids, result, status, answer and full text. kAny
        // leaves a result or status open, and trailing fields are left out where the case has
        // nothing to say about them.
        std::vector<Row> mTable;
    } cases[] = {
        {"enough space with a banner: one check", true, 1024, 10, -1, {{kMsgStartGame, 0, {}, 0, 0}}},
        {"no banner: 10 + 2 blocks do not fit in 11", false, 11, 10, -1,
         {{kMsgGuidelines, 10, {50}, kAny, kAny, kFirst,
           u"The system memory has no room to save the career Career 1. Free 2 blocks in the Data Management screen "
           u"to keep your progress."},
          {kMsgStartGame, 0, {}, 2, 10}}},
        {"no banner: 10 + 2 blocks fit in 12", false, 12, 10, -1, {{kMsgStartGame, 0, {}, 0, 0}}},
        {"exactly one 128 KB block: the unit word 32", true, 1024, 8, 0x1,
         {{kMsgGuidelines, 10, {50}, kAny, kAny, kSecond,
           u"The system memory has no room to save the career Career 1. Free 1 block in the Data Management screen "
           u"to keep your progress."},
          {kMsgGuidelines, 34, {41, 40}, kAny, kAny, kSecond},
          {kMsgStartGame, 0, {}, 4, 10}}},
        {"no block at all: the unit word 33", true, 1024, 0, 0x1,
         {{kMsgGuidelines, 10, {50}, kAny, kAny, kSecond,
           u"The system memory has no room to save the career Career 1. Free 0 blocks in the Data Management screen "
           u"to keep your progress."},
          {kMsgGuidelines, 34, {41, 40}, kAny, kAny, kFirst},
          {kMsgStartGame, 0, {}, 2, 10}}},
        {"the console's blocks: text 22, an answer not offered ends as it stands", true, 1024, 9, 0x4,
         {{kMsgGuidelines, 22, {50, 42}, kAny, kAny, kThird, u"The system memory is full: Kerbline needs 2 more blocks."},
          {kMsgStartGame, 0, {}, 5, 8}}},
        {"the title's files: text 11", true, 1024, 1, 0x2,
         {{kMsgGuidelines, 11, {50}, kAny, kAny, kFirst}, {kMsgStartGame, 0, {}, 2, 11}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // The store outlives the case, so files, limit and forced answer are all set anew; a
        // banner left from the case before would hide the extra 2 blocks that the cases without
        // one are about.
        mStore.mFiles.clear();
        if (c.mBanner) PutBanner();
        mStore.mArea.mTitleBlocks = c.mTitleBlocks;
        mStore.mCheckAnswer = c.mCheckAnswer;
        mBack->TrcStartGame(StartGame(c.mBlocks, 1));
        const std::vector<Seen> seen = Play(c.mTable);
        Expect(c.mTable, seen);
        // The check for an empty list comes first because back() on an empty vector is undefined;
        // a run that posted nothing has already been reported by Expect.
        if (!seen.empty() && seen.back().mMsg.mId == kMsgStartGame) {
            EXPECT_EQ(seen.back().mMsg.mCard, kCardFlash);
        }
        // The end message alone is not enough: the next case starts another task on the same back
        // end, so this one must be over.
        EXPECT_FALSE(mBack->IsBusy());
    }
}

// One row is the whole expectation: the task ends at once with result 1 and status 5, and no text
// is shown to the player on the way.
TEST_F(Trc, StartGameWithoutADeviceFailsInsteadOfWaiting) {
    StartGameInfo g = StartGame(1, 1);
    g.mCard = kCardNone;
    mBack->TrcStartGame(g);
    RunAndExpect({{kMsgStartGame, 0, {}, 1, 5}});
    EXPECT_FALSE(mBack->IsBusy());
}

// A save of the same name counts as freed: the upper layer claims each
// listed entry (user message 3) and a 4-sector need over a 3-sector file
// is 1 block.
TEST_F(Trc, StartGameCountsTheGamesOwnFilesAsFreed) {
    PutBanner();
    // Fills exactly three sectors with its 8 added bytes. Of the 4 blocks needed, 3 come back from
    // this file, which leaves 1 to find, and 1 block of 16 KB is shown as 1 block of 128 KB.
    Put("C01", std::vector<u8>(3 * 16384 - 8));
    Put("PKim", std::vector<u8>(10));
    mStore.mArea.mTitleBlocks = 5; // the banner, C01 and PKim use 5 blocks: none free
    mBack->TrcStartGame(StartGame(4, 1));
    const std::vector<Row> table = {
        {kMsgSpaceCheckEntry, 0, {}, kAny, kAny, kReplyOurs},
        {kMsgSpaceCheckEntry, 0, {}, kAny, kAny, kReplyNotOurs},
        {kMsgGuidelines, 10, {50}, kAny, kAny, kFirst,
         u"The system memory has no room to save the career Career 1. Free 1 block in the Data Management screen to "
         u"keep your progress."},
        {kMsgStartGame, 0, {}, 2, 10}};
    const std::vector<Seen> seen = Play(table);
    Expect(table, seen);
    ASSERT_GE(seen.size(), 2u);
    // Entries arrive in name order, and the answers in the table depend on it: the first, C01, is
    // claimed as the game's own and the second, PKim, is not. The banner is not offered for
    // claiming. The length is that of the stored file, full sectors, and not the size of the
    // content.
    EXPECT_EQ(seen[0].mName, "C01");
    EXPECT_EQ(seen[0].mMsg.mLength, 3u * 16384);
    EXPECT_EQ(seen[1].mName, "PKim");
}

TEST_F(Trc, CardExistsAndCardInfo) {
    mBack->TrcCardExists(kCardFlash);
    RunAndExpect({{kMsgCardExistsDone, 0, {}, 0, 0}});
    PutBanner();
    mBack->TrcGetCardInfo(kCardFlash);
    const std::vector<Seen> seen = Play({{kMsgCardInfo}});
    Expect({{kMsgCardInfo, 0, {}, 0, 0}}, seen);
    ASSERT_EQ(seen.size(), 1u);
    // The expected values are what is left of the default limits once the banner has taken its one
    // block and one file entry.
    EXPECT_EQ(seen[0].mMsg.mValue1, NandArea().mTitleBlocks - 1);
    EXPECT_EQ(seen[0].mMsg.mValue2, NandArea().mTitleInodes - 1);
}

// The save and the save check.
TEST_F(Trc, Save) {
    // Differs from mData in both length and fill, so a comparison with either image tells plainly
    // which of the two is in the store.
    const std::vector<u8> previous(5000, 0xEE);
    const struct Case {
        const char* mWhat;
        bool mExisting;
        // 1 runs the whole save and ends in kMsgSaveDone. 0 stops after the questions and the
        // space check, ends in kMsgSaveCheckDone and writes nothing, even when the player agrees
        // to replace the file.
        int mSaveType;
        u32 mSystemBlocks;
        std::vector<Row> mTable;
        bool mWritten;
    } cases[] = {
        {"over a same-name file: declining writes nothing", true, 1, 8192,
         {{kMsgGuidelines, 25, {41, 40}, kAny, kAny, kFirst, u"Kerbline has the career C01 saved already. Replace it?"},
          {kMsgSaveDone, 0, {}, 2, 0}},
         false},
        {"space and no file", false, 1, 8192,
         {{kMsgGuidelines, 26, {43}, kAny, kAny, kFirst},
          {kMsgGuidelines, 27, {}},
          {kMsgOpen, 0, {}, 0, 0},
          {kMsgWriteNow, 0, {}, kAny, kAny, kWriteAll},
          {kMsgWrite, 0, {}, 0, 0, kReplyWritesDone},
          {kMsgSaveDone, 0, {}, 0, 0}},
         true},
        {"over a same-name file: replacing", true, 1, 8192,
         {{kMsgGuidelines, 25, {41, 40}, kAny, kAny, kSecond},
          {kMsgGuidelines, 26, {43}, kAny, kAny, kFirst},
          {kMsgGuidelines, 27, {}},
          {kMsgOpen, 0, {}, 0, 0},
          {kMsgWriteNow, 0, {}, kAny, kAny, kWriteAll},
          {kMsgWrite, 0, {}, 0, 0, kReplyWritesDone},
          {kMsgSaveDone, 0, {}, 0, 0}},
         true},
        {"the save check short of the console's blocks shows the request's own, not the banner's", false, 0, 10,
         {{kMsgGuidelines, 22, {50, 42}, kAny, kAny, kFirst, u"The system memory is full: Kerbline needs 2 more blocks."},
          {kMsgSaveCheckDone, 0, {}, 0, 8}},
         false},
        {"the save check over a same-name file asks text 24", true, 0, 8192,
         {{kMsgGuidelines, 24, {41, 40}, kAny, kAny, kSecond}, {kMsgSaveCheckDone, 0, {}, 0, 0}},
         false},
        {"the save check with room", false, 0, 8192, {{kMsgSaveCheckDone, 0, {}, 0, 0}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        mStore.mFiles.clear();
        // Without a banner the check needs 16 + 2 blocks (3 of 128 KB); the
        // text names the request's 16 (2).
        if (c.mSaveType == 1 || c.mExisting) PutBanner();
        if (c.mExisting) Put("C01", previous);
        mStore.mArea.mSystemBlocks = c.mSystemBlocks;
        // Taken after Put, which fills the map directly. Comparing the counter as well as the
        // bytes also catches a commit that happened to store the same content again.
        const u32 commits = mStore.mCommits;
        mBack->TrcSaveFile(kCardFlash, mInfo, c.mSaveType, 16, 1);
        const std::vector<Seen> seen = Play(c.mTable);
        Expect(c.mTable, seen);
        if (c.mWritten) {
            EXPECT_EQ(mStore.mFiles["C01"], StoredFile(mData));
            // The in-progress text stays up 3 s before the file is opened.
            ASSERT_GE(seen.size(), 4u);
            // Counted from the end because the replacing case has one question more at the front.
            // The last five messages are text 27, open, write now, write and done, so index 1 of 6
            // or 2 of 7. On the 20 ms clock the 3000 ms wait is 150 passes.
            const size_t at = seen.size() - 5;
            EXPECT_EQ(seen[at].mMsg.mTextId, 27u);
            EXPECT_GE(seen[at + 1].mAtMs - seen[at].mAtMs, 3000);
        } else {
            EXPECT_EQ(mStore.mCommits, commits) << "nothing written";
            if (c.mExisting) {
                EXPECT_EQ(mStore.mFiles["C01"], StoredFile(previous));
            } else {
                EXPECT_EQ(mStore.mFiles.count("C01"), 0u);
            }
        }
    }
}

// A save replacing a 3-sector file with a 4-sector one needs 1 block more.
TEST_F(Trc, SaveCountsTheReplacedFileAsFreed) {
    PutBanner();
    Put("C01", std::vector<u8>(3 * 16384 - 8));
    SetData(4 * 16384 - 8);
    // The banner's 1 block and the 3 of C01 use up all 4. The new image needs 4 and gets 3 back
    // from the old one, so it is 1 short and text 20 appears.
    mStore.mArea.mTitleBlocks = 4;
    // The block and file counts are passed as 0, so the need in this test comes from the size in
    // mInfo.
    mBack->TrcSaveFile(kCardFlash, mInfo, 1, 0, 0);
    RunAndExpect({{kMsgGuidelines, 20, {50}, kAny, kAny, kFirst,
                   u"There is no room to save the career Career 1: 1 block must be freed first."},
                  {kMsgSaveDone, 0, {}, 2, 10}});
    // With one block free, the missing one is there and the task goes on to the question about
    // replacing. If the old file were not counted, 4 blocks would be needed against 1 and the
    // space text would come again.
    mStore.mArea.mTitleBlocks = 5;
    mBack->TrcSaveFile(kCardFlash, mInfo, 1, 0, 0);
    RunAndExpect({{kMsgGuidelines, 25, {41, 40}, kAny, kAny, kFirst}, {kMsgSaveDone, 0, {}, 2, 0}});
}

// A failed write is never committed and never reported done; the previous
// save stays byte for byte.
TEST_F(Trc, InjectedWriteFailures) {
    const std::vector<u8> previous(5000, 0xEE);
    const struct Case {
        const char* mWhat;
        // Decides where the failure strikes. 20000 + 8 bytes exceed one 16384-byte sector, so a
        // full sector goes out while the writes are running; 1000 + 8 bytes stay within the first
        // sector and reach the flash only at the close.
        u32 mSize;
        // A limit of 100 cuts the next write short, -1 sets no limit. The error cases use mFault
        // instead, where 0 plants nothing.
        s64 mLimit;
        s32 mFault;
        int mText;
        s32 mStatus;
    } cases[] = {
        {"a short sector write during the writes", 20000, 100, 0, 28, kStatusOther},
        {"an input/output error during the writes", 20000, -1, kNandIoError, 49, kStatusIoError},
        {"a short write at the close", 1000, 100, 0, 28, kStatusOther},
        {"an input/output error at the close", 1000, -1, kNandIoError, 49, kStatusIoError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        mStore.mFiles.clear();
        PutBanner();
        Put("C01", previous);
        SetData(c.mSize);
        mStore.mNextWriteLimit = c.mLimit;
        if (c.mFault) mStore.Plant(NandCall::kWrite, c.mFault);
        mBack->TrcSaveFile(kCardFlash, mInfo, 1, 0, 0);
        // These rows only supply answers and are not compared in full, because the failure comes
        // at a different message depending on the size. The last row closes the error text,
        // whichever of 28 and 49 it is.
        const std::vector<Seen> seen = Play({{kMsgGuidelines, 25, {}, kAny, kAny, kSecond},
                                            {kMsgGuidelines, 26, {}, kAny, kAny, kFirst},
                                            {kMsgGuidelines},
                                            {kMsgOpen},
                                            {kMsgWriteNow, 0, {}, kAny, kAny, kWriteAll},
                                            {kMsgWrite, 0, {}, kAny, kAny, kReplyWritesDone},
                                            {kMsgGuidelines, 0, {}, kAny, kAny, kFirst}});
        ASSERT_GE(seen.size(), 3u);
        // Wherever the failure struck, the run ends with the error text followed by the done
        // message, so the two are found from the end. The text offers a single button, and both
        // messages carry the same status.
        const Seen& shown = seen[seen.size() - 2];
        EXPECT_EQ(int(shown.mMsg.mTextId), c.mText);
        EXPECT_EQ(shown.mMsg.mOptionCount, 1u);
        EXPECT_EQ(s32(shown.mMsg.mStatus), c.mStatus);
        const REVMessage& end = seen.back().mMsg;
        EXPECT_EQ(end.mId, kMsgSaveDone);
        EXPECT_NE(end.mResult, kTaskSuccess) << "never reported saved";
        EXPECT_EQ(s32(end.mStatus), c.mStatus);
        EXPECT_EQ(mStore.mFiles["C01"], StoredFile(previous));
        // The new image must not stay behind as a half-written temporary file, which would go on
        // taking up space beside the old save.
        EXPECT_EQ(mStore.OpenTemporaries(), 0u);
        mStore.mNextWriteLimit = -1;
    }
}

TEST_F(Trc, Load) {
    const struct Case {
        const char* mWhat;
        bool mExisting;
        std::vector<Row> mTable;
        // Whether C01 is absent at the end, which is also true in the case where it never existed.
        // Only the answers 47 to text 29 and then 47 to text 48 delete it; button 52 goes on
        // without loading and keeps it.
        bool mGone;
    } cases[] = {
        {"good data", true,
         {{kMsgGuidelines, 61, {43}, kAny, kAny, kFirst},
          {kMsgGuidelines, 62, {}},
          {kMsgOpen, 0, {}, 0, 0},
          {kMsgReadNow, 0, {}, kAny, kAny, kReadAll},
          {kMsgRead, 0, {}, 0, 0, kReplyReadsDone},
          {kMsgVerify, 0, {}, kAny, kAny, kReplyDataGood},
          {kMsgLoadDone, 0, {}, 0, 0}},
         false},
        {"a verdict of 7, then deleting the damaged file", true,
         {{kMsgGuidelines, 61, {43}, kAny, kAny, kFirst},
          {kMsgGuidelines, 62, {}},
          {kMsgOpen, 0, {}, 0, 0},
          {kMsgReadNow, 0, {}, kAny, kAny, kReadAll},
          {kMsgRead, 0, {}, 0, 0, kReplyReadsDone},
          {kMsgVerify, 0, {}, kAny, kAny, kReplyDataBad},
          {kMsgGuidelines, 29, {52, 47}, 1, 16, kSecond},
          {kMsgGuidelines, 48, {52, 47}, kAny, kAny, kSecond},
          {kMsgGuidelines, 37, {}},
          {kMsgLoadDone, 0, {}, 1, 21}},
         true},
        {"a verdict of 7, going on without loading", true,
         {{kMsgGuidelines, 61, {43}, kAny, kAny, kFirst},
          {kMsgGuidelines, 62, {}},
          {kMsgOpen},
          {kMsgReadNow, 0, {}, kAny, kAny, kReadAll},
          {kMsgRead, 0, {}, kAny, kAny, kReplyReadsDone},
          {kMsgVerify, 0, {}, kAny, kAny, kReplyDataBad},
          {kMsgGuidelines, 29, {52, 47}, 1, 16, kFirst},
          {kMsgLoadDone, 0, {}, 2, 16}},
         false},
        {"a missing file", false,
         {{kMsgGuidelines, 61, {43}, kAny, kAny, kFirst},
          {kMsgGuidelines, 62, {}},
          {kMsgGuidelines, 46, {44, 52}, 1, 12, kSecond, u"No saved data the career C01 was found."},
          {kMsgLoadDone, 0, {}, 2, 12}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        mStore.mFiles.clear();
        PutBanner();
        // Needed for the case that deletes C01: removing the last save removes the banner too, so
        // without this second save the banner check at the end of the loop would fail.
        Put("PKim", std::vector<u8>(10));
        if (c.mExisting) Put("C01", mData);
        mBack->TrcLoadFile(kCardFlash, mInfo);
        RunAndExpect(c.mTable);
        EXPECT_EQ(mStore.mFiles.count("C01") == 0, c.mGone);
        // The bytes are handed over before the verdict is asked for, so they must match even in
        // the cases where the upper layer then calls the data bad.
        if (c.mExisting) {
            EXPECT_EQ(mRead, mData);
        }
        EXPECT_EQ(mStore.mFiles.count("banner.bin"), 1u) << "another save is left";
    }
}

// A file whose header disagrees with it is damaged data; a medium that
// fails the read is an input/output error. Neither is offered for checking.
TEST_F(Trc, LoadFailures) {
    // Both tables lack kMsgOpen: the failure is found before the open is reported, so neither a
    // read nor a verdict is requested. Both answers choose button 52, which is first under text 29
    // and second under text 49.
    const struct Case {
        const char* mWhat;
        bool mBadHeader;
        s32 mFault;
        std::vector<Row> mTable;
    } cases[] = {
        {"a header that disagrees", true, 0,
         {{kMsgGuidelines, 61, {43}, kAny, kAny, kFirst},
          {kMsgGuidelines, 62, {}},
          {kMsgGuidelines, 29, {52, 47}, 1, 16, kFirst},
          {kMsgLoadDone, 0, {}, 2, 16}}},
        {"an input/output error", false, kNandIoError,
         {{kMsgGuidelines, 61, {43}, kAny, kAny, kFirst},
          {kMsgGuidelines, 62, {}},
          {kMsgGuidelines, 49, {44, 52}, 1, 4, kSecond},
          {kMsgLoadDone, 0, {}, 2, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        mStore.mFiles.clear();
        PutBanner();
        Put("C01", mData);
        // Flips one bit near the start of the stored file, in front of the content, so the data
        // bytes themselves are unchanged.
        if (c.mBadHeader) mStore.mFiles["C01"][3] ^= 0x40;
        if (c.mFault) mStore.Plant(NandCall::kRead, c.mFault);
        // Copied after the damage is done, so the comparison below asks for the damaged image to
        // be kept exactly as it was, neither repaired nor removed.
        const std::vector<u8> before = mStore.mFiles["C01"];
        mBack->TrcLoadFile(kCardFlash, mInfo);
        RunAndExpect(c.mTable);
        EXPECT_EQ(mStore.mFiles["C01"], before) << "a declined delete keeps the file";
        EXPECT_EQ(mStore.OpenTemporaries(), 0u);
    }
}

TEST_F(Trc, DeleteAndList) {
    const struct Case {
        const char* mWhat;
        std::vector<const char*> mFiles;
        bool mList;
        const char* mName;
        std::vector<Row> mTable;
        std::vector<std::string> mListed;
        // Compared in the order in which the store walks its files, by character code, so upper
        // case comes first: "C01", "PKim", "banner.bin". A new case has to list its names in that
        // order.
        std::vector<std::string> mLeft;
    } cases[] = {
        {"deleting a missing file", {"banner.bin", "C02"}, false, "C01",
         {{kMsgGuidelines, 48, {53, 47}, kAny, kAny, kSecond},
          {kMsgGuidelines, 37, {}},
          {kMsgGuidelines, 38, {44, 53}, 1, 12, kSecond},
          {kMsgDeleteDone, 0, {}, 2, 12}},
         {},
         {"C02", "banner.bin"}},
        {"declining the question", {"banner.bin", "C01"}, false, "C01",
         {{kMsgGuidelines, 48, {53, 47}, kAny, kAny, kFirst}, {kMsgDeleteDone, 0, {}, 2, 0}},
         {},
         {"C01", "banner.bin"}},
        {"the last save takes the banner with it", {"banner.bin", "C01"}, false, "C01",
         {{kMsgGuidelines, 48, {53, 47}, kAny, kAny, kSecond},
          {kMsgGuidelines, 37, {}},
          {kMsgDeleteDone, 0, {}, 0, 0}},
         {},
         {}},
        {"three matches", {"banner.bin", "C01", "C02", "C03", "PKim"}, true, "C*",
         {{kMsgEntryFound, 0, {}, 0, 0}, {kMsgEntryFound}, {kMsgEntryFound}, {kMsgListDone, 0, {}, 0, 0}},
         {"C01", "C02", "C03"},
         {"C01", "C02", "C03", "PKim", "banner.bin"}},
        {"no match", {"banner.bin", "PKim"}, true, "C*", {{kMsgListDone, 0, {}, 0, 12}}, {}, {"PKim", "banner.bin"}},
        {"the banner is never listed", {"banner.bin"}, true, "*", {{kMsgListDone, 0, {}, 0, 12}}, {}, {"banner.bin"}},
        {"everything but the banner", {"banner.bin", "PKim"}, true, "*",
         {{kMsgEntryFound}, {kMsgListDone, 0, {}, 0, 0}},
         {"PKim"},
         {"PKim", "banner.bin"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        mStore.mFiles.clear();
        // The banner goes through Put here like the other files and holds ten bytes of content
        // instead of its usual image; these cases turn on names alone.
        for (const char* f : c.mFiles) Put(f, std::vector<u8>(10));
        // A copy, so that a pattern such as "C*" does not remain in mInfo for the next case.
        FileInfo info = mInfo;
        info.mName = c.mName;
        if (c.mList) mBack->TrcListFiles(kCardFlash, info, 0);
        else mBack->TrcDeleteFile(kCardFlash, info);
        const std::vector<Seen> seen = Play(c.mTable);
        Expect(c.mTable, seen);
        std::vector<std::string> listed, left;
        for (const Seen& s : seen)
            if (s.mMsg.mId == kMsgEntryFound) listed.push_back(s.mName);
        for (const auto& f : mStore.mFiles) left.push_back(f.first);
        EXPECT_EQ(listed, c.mListed);
        EXPECT_EQ(left, c.mLeft);
    }
}

// The sample disc's case: a career-sized image saved through the save task
// into a --save folder (the host form of the flash memory) and read back
// through the load task, every text from the disc's English message file.
class TrcOnHost : public Trc {
protected:
    // Takes the place of the in-memory store. The root folder must be set before NANDInit, and the
    // null store selects the host files. The process id in the folder name keeps parallel runs
    // apart, and the folder is emptied first in case an earlier process with the same id left
    // files there.
    void UseStore() override {
        mDir = std::filesystem::temp_directory_path() / ("kl_trc_" + std::to_string(getpid()));
        std::filesystem::remove_all(mDir);
        std::filesystem::create_directories(mDir);
        char err[512];
        ASSERT_TRUE(PlatformHostFilesSetRoot(mDir.c_str(), err, sizeof err)) << err;
        NANDUseStore(nullptr);
        ASSERT_EQ(NANDInit(), kNandOk);
        std::ifstream in(std::string(KL_SAMPLE_DISC_DIR) + "/MEMCARD/LOCALE_ENGLISH.loc", std::ios::binary);
        ASSERT_TRUE(in) << "the sample disc has no MEMCARD/LOCALE_ENGLISH.loc";
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        // Rounded up so that an odd byte count still fits: 5 bytes take 3 words, the last one
        // padded with zero. The locale is told the true byte count, without the padding.
        mDiscWords.assign((bytes.size() + 1) / 2, 0);
        std::memcpy(mDiscWords.data(), bytes.data(), bytes.size());
        mLocale = std::make_unique<Uq::Core::Locale>(mDiscWords.data(), u32(bytes.size()), "MEMCARD/LOCALE_ENGLISH.loc", 0);
        ASSERT_TRUE(mLocale->IsValid()) << mLocale->GetError();
        sLocale = mLocale.get();
    }
    // The base goes first: the back end has to be released before the folder with its files is
    // removed.
    void TearDown() override {
        Trc::TearDown();
        std::filesystem::remove_all(mDir);
    }
    std::filesystem::path mDir;
    std::vector<u16> mDiscWords;
};

TEST_F(TrcOnHost, ACareerImageSavedAndLoadedIsByteIdentical) {
    constexpr u32 kCareerImage = 28 + 28 + 460800; // library header, game header, data block
    SetData(kCareerImage);
    // Replaces the SetData pattern, which repeats every 256 bytes and so looks the same in each
    // sector; two swapped sectors would go unnoticed. This one takes bits 13 to 20 of a wrapping
    // product and repeats only after 2097152 bytes, far beyond the image.
    for (u32 i = 0; i < kCareerImage; ++i) mData[i] = u8((i * 2654435761u) >> 13);
    mBack->TrcSaveFile(kCardFlash, mInfo, 1, 0, 0);
    const std::vector<Seen> saved = Play({{kMsgGuidelines, 26, {43}, kAny, kAny, kFirst},
                                         {kMsgGuidelines, 27, {}},
                                         {kMsgOpen, 0, {}, 0, 0},
                                         {kMsgWriteNow, 0, {}, kAny, kAny, kWriteAll},
                                         {kMsgWrite, 0, {}, 0, 0, kReplyWritesDone},
                                         {kMsgSaveDone, 0, {}, 0, 0}});
    // The texts are compared with the disc's own strings as they stand, so the wording is not
    // repeated here. This works because texts 26, 27, 61 and 62 are shown with nothing filled in.
    Expect({{kMsgGuidelines, 26, {43}, kAny, kAny, kFirst, sLocale->GetString(26)},
            {kMsgGuidelines, 27, {}, kAny, kAny, kNoReply, sLocale->GetString(27)},
            {kMsgOpen, 0, {}, 0, 0},
            {kMsgWriteNow},
            {kMsgWrite, 0, {}, 0, 0},
            {kMsgSaveDone, 0, {}, 0, 0}},
           saved);
    ASSERT_TRUE(std::filesystem::exists(mDir / "nand" / "C01"));
    // 460856 bytes and the 8 added ones make 460864, a little over 28 sectors, so the file takes
    // 29, or 475136 bytes.
    EXPECT_EQ(std::filesystem::file_size(mDir / "nand" / "C01"), (kCareerImage + 8 + 16383) / 16384 * 16384);

    const std::vector<u8> written = mData;
    // Clears the source buffer after copying it, so the bytes compared at the end can only have
    // come from the file.
    std::fill(mData.begin(), mData.end(), 0);
    mBack->TrcLoadFile(kCardFlash, mInfo);
    const std::vector<Row> load = {{kMsgGuidelines, 61, {43}, kAny, kAny, kFirst, sLocale->GetString(61)},
                                   {kMsgGuidelines, 62, {}, kAny, kAny, kNoReply, sLocale->GetString(62)},
                                   {kMsgOpen, 0, {}, 0, 0},
                                   {kMsgReadNow, 0, {}, kAny, kAny, kReadAll},
                                   {kMsgRead, 0, {}, 0, 0, kReplyReadsDone},
                                   {kMsgVerify, 0, {}, kAny, kAny, kReplyDataGood},
                                   {kMsgLoadDone, 0, {}, 0, 0}};
    RunAndExpect(load);
    EXPECT_TRUE(mRead == written) << "the image read back differs";
}

// The same save and load with the back end's own thread running the steps
// while this thread collects and answers.
class TrcOnThread : public Trc {
protected:
    // Set in the constructor because SetUp reads the flag when it creates the back end; a change
    // after that would have no effect.
    TrcOnThread() { mThreaded = true; }
};

TEST_F(TrcOnThread, ASaveAndALoadRunTheirWholeSequences) {
    PutBanner();
    // 20008 stored bytes span two sectors, so the thread writes one during the writes and the
    // remaining 3624 bytes at the close.
    SetData(20000);
    mBack->TrcSaveFile(kCardFlash, mInfo, 1, 0, 0);
    RunAndExpect({{kMsgGuidelines, 26, {43}, kAny, kAny, kFirst},
                  {kMsgGuidelines, 27, {}},
                  {kMsgOpen, 0, {}, 0, 0},
                  {kMsgWriteNow, 0, {}, kAny, kAny, kWriteAll},
                  {kMsgWrite, 0, {}, 0, 0, kReplyWritesDone},
                  {kMsgSaveDone, 0, {}, 0, 0}});
    // The store is looked at from this thread only after kMsgSaveDone has been collected, when the
    // task has finished with the file.
    EXPECT_EQ(mStore.mFiles["C01"], StoredFile(mData));
    mBack->TrcLoadFile(kCardFlash, mInfo);
    RunAndExpect({{kMsgGuidelines, 61, {43}, kAny, kAny, kFirst},
                  {kMsgGuidelines, 62, {}},
                  {kMsgOpen, 0, {}, 0, 0},
                  {kMsgReadNow, 0, {}, kAny, kAny, kReadAll},
                  {kMsgRead, 0, {}, 0, 0, kReplyReadsDone},
                  {kMsgVerify, 0, {}, kAny, kAny, kReplyDataGood},
                  {kMsgLoadDone, 0, {}, 0, 0}});
    EXPECT_EQ(mRead, mData);
}

} // namespace
