// The library's public side against a scripted back end: the translation
// tables, the write sequence of a save, the read and verify sequence of a
// load with its checks, guideline messages, entry searches and the boot-up
// check.
#include "save/memcard/memcard_interface.h"

#include "platform/os_report.h"
#include "save/memcard/card_words.h"
#include "save/memcard/fake_backend_test.h"
#include "save/memcard/tovimc_utils.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace TovimcIface;
using TovimcTest::FakeBackEnd;
using TovimcTest::FakeGame;

namespace {

using CardWords::Get32;

// The sink is a bare function with no context argument, so the text it collects has to live at
// file scope. It grows with each report until SetUp or a test clears it.
std::string sReported;
void Capture(const char* text) { sReported += text; }

// Wires one implementation to a scripted back end and a scripted game. The same FakeGame is passed
// as the game and as the task manager, so shown messages, buffer requests, completions and found
// entries can all be read from mGame.
class MemcardLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        sReported.clear();
        // The call hands back the sink it replaces. TearDown must put that one back, or Capture
        // would go on collecting the reports of later tests.
        mSink = PlatformSetReportSink(&Capture);
        for (unsigned i = 0; i < sizeof mHeader; ++i) mHeader[i] = u8(i + 1);
        // The product wraps at 256, so byte 20 holds 260 - 256 = 4. As 13 is odd, the pattern
        // repeats only after 256 bytes, and a block shifted by less than that cannot compare
        // equal.
        for (unsigned i = 0; i < sizeof mData; ++i) mData[i] = u8(i * 13);
        mInfo.mPermission = 1;
        // These sizes cover the game's two blocks only; the library adds its own 28-byte file
        // header to them.
        mInfo.mHeaderSize = sizeof mHeader;
        mInfo.mDataSize = sizeof mData;
    }
    void TearDown() override { PlatformSetReportSink(mSink); }

    // Saves mHeader and mData as name through an answering back end.
    void SaveFile(const char* name) {
        // The flag stays set after the helper returns, so a load later in the same test is
        // answered as well.
        mBackEnd.mAuto = true;
        mImpl.Save(name, mHeader, mData, &mInfo);
        mBackEnd.Drain(mImpl);
    }

    // The fakes must be declared before mImpl: it is built with their addresses, and members are
    // destroyed in reverse order, so they also outlive it.
    FakeBackEnd mBackEnd;
    FakeGame mGame;
    MemcardInterfaceImpl mImpl{&mBackEnd, &mGame, &mGame, GameInfo{}};
    u8 mHeader[28];
    u8 mData[4000];
    SaveInfo mInfo;
    PlatformReportSink mSink = nullptr;
};

TEST(MemcardTranslate, ResultsAndStatusesTakeThePublicForm) {
    // Each pair is the back end's value, then the public one. The last -1 becomes 0xFFFFFFFF in
    // the cast and, like 6 and 27, comes back as -1.
    const int statuses[][2] = {{0, 0}, {3, 4}, {6, -1}, {8, 11}, {9, 12}, {12, 9}, {16, 8}, {20, 15},
                               {21, 10}, {23, 3}, {25, 17}, {26, 7}, {27, -1}, {-1, -1}};
    for (const auto& s : statuses) EXPECT_EQ(TranslateStatus(u32(s[0])), s[1]) << s[0];
    // The values up to 5 tried here pass unchanged, while 9 comes out as 5.
    const int results[][2] = {{0, 0}, {2, 2}, {4, 4}, {5, 5}, {9, 5}};
    for (const auto& r : results) EXPECT_EQ(TranslateResult(u32(r[0])), r[1]) << r[0];
    // The unqualified name is the public enum's 4096; the back end has its own constant of the
    // same name, with a different value.
    EXPECT_EQ(ToBackEndCard(kCardFlash), Tovimc::kCardFlash);
    EXPECT_EQ(ToPublicCard(0x30000u), 4096);
    EXPECT_EQ(ToPublicCard(0x20000u), 256);
}

TEST_F(MemcardLibrary, SaveWritesTheFileHeaderTheGameHeaderAndTheDataEachAfterAWriteThenCloses) {
    // The back end is not set to answer by itself here, so each message is posted by hand and
    // every step can be inspected before the next.
    mImpl.Save("C01", mHeader, mData, &mInfo);
    ASSERT_EQ(mBackEnd.mCalls, std::vector<std::string>{"save"});
    EXPECT_EQ(mBackEnd.mLastSaveType, 1);
    EXPECT_EQ(mBackEnd.mLastInfo.mSize, 28u + 28u + 4000u);
    mBackEnd.Post(Tovimc::kMsgOpen);
    mBackEnd.Post(Tovimc::kMsgWriteNow);
    // Each Update collects one message, so the open and the write-now need a call apiece before
    // the first write appears.
    mImpl.Update(16);
    mImpl.Update(16);
    ASSERT_EQ(mBackEnd.mWrites.size(), 1u);
    const std::vector<u8>& h = mBackEnd.mWrites[0];
    ASSERT_EQ(h.size(), 28u);
    EXPECT_EQ(Get32(&h[0]), 0x4D433032u);
    // The file's 4056 bytes are rounded up to whole sectors.
    EXPECT_EQ(Get32(&h[4]), 16384u); // one sector
    EXPECT_EQ(Get32(&h[8]), 28u);
    EXPECT_EQ(Get32(&h[12]), 4000u);
    EXPECT_EQ(Get32(&h[16]), TovimcUtils::Crc32(mHeader, 28));
    EXPECT_EQ(Get32(&h[20]), TovimcUtils::Crc32(mData, 4000));
    // The last word sums the 24 bytes in front of it, the other two sums included, so it can only
    // be computed once they are in place.
    EXPECT_EQ(Get32(&h[24]), TovimcUtils::Crc32(h.data(), 24));
    // Each write message acknowledges the block before it and brings out the next one. No reply
    // may go out in between, as that would end the sequence with blocks still unwritten.
    for (size_t parts : {2u, 3u}) {
        EXPECT_TRUE(mBackEnd.mReplies.empty());
        mBackEnd.Post(Tovimc::kMsgWrite);
        mImpl.Update(16);
        ASSERT_EQ(mBackEnd.mWrites.size(), parts);
    }
    EXPECT_EQ(mBackEnd.mWrites[1], std::vector<u8>(mHeader, mHeader + 28));
    EXPECT_EQ(mBackEnd.mWrites[2], std::vector<u8>(mData, mData + 4000));
    // This acknowledges the third block. Nothing is left to write, so the answer is the closing
    // reply instead of another write.
    mBackEnd.Post(Tovimc::kMsgWrite);
    mImpl.Update(16);
    EXPECT_EQ(mBackEnd.mReplies, std::vector<int>{1});
    mBackEnd.Post(Tovimc::kMsgSaveDone);
    EXPECT_EQ(mImpl.Update(16), 0u);
    ASSERT_EQ(mGame.mCompleted.size(), 1u);
    EXPECT_EQ(mGame.mCompleted[0].mResult, 0);
}

TEST_F(MemcardLibrary, ANameTooLongForTheFileIsRefusedBeforeTheBackEndHearsOfIt) {
    // The name has 13 characters, one over the limit. The step completes inside Save itself,
    // without an Update.
    mImpl.Save("P1234567890ab", mHeader, mData, &mInfo);
    EXPECT_TRUE(mBackEnd.mCalls.empty());
    ASSERT_EQ(mGame.mCompleted.size(), 1u);
    EXPECT_EQ(mGame.mCompleted[0].mResult, 1);
}

// A stored file, damaged one way, loaded with the game's buffers.
TEST_F(MemcardLibrary, ALoadIsGoodOnlyWithEveryCheckPassed) {
    // mReport is both the expected text and the verdict. The offset in it is the place in the
    // file: 0x18 is the header's own sum at byte 24, and 0x38 is byte 56, where the data starts
    // after two 28-byte headers. mReadsBuffers marks how far the load got, since the file header
    // is checked before the game is asked for buffers.
    struct Case {
        const char* mWhat;
        std::function<void(std::vector<u8>&)> mDamage;
        bool mRefuseBuffers, mBadData;
        const char* mReport; // in the line naming the file; null: loads
        bool mReadsBuffers;  // the game was asked for buffers
    } cases[] = {
        {"good", [](std::vector<u8>&) {}, false, false, nullptr, true},
        {"magic", [](std::vector<u8>& f) { f[0] ^= 1; }, false, false, "@0x0: not a save file", false},
        {"allocated size", [](std::vector<u8>& f) { f[6] ^= 1; }, false, false, "@0x4: allocated size", false},
        {"header sum", [](std::vector<u8>& f) { f[27] ^= 1; }, false, false, "@0x18: file header checksum", false},
        {"game refuses", [](std::vector<u8>&) {}, true, false, "@0x8: not this file's sizes", true},
        {"game header sum", [](std::vector<u8>& f) { f[28] ^= 1; }, false, false, "@0x10: game header", true},
        {"data sum", [](std::vector<u8>& f) { f[28 + 28 + 5] ^= 1; }, false, false, "@0x14: data block", true},
        {"game finds the data bad", [](std::vector<u8>&) {}, false, true, "@0x38: data signature", true},
        {"cut short", [](std::vector<u8>& f) { f.resize(1000); }, false, false, "cut short", true},
    };
    SaveFile("C02");
    const std::vector<u8> stored = mBackEnd.mFiles.at("C02");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        std::vector<u8> file = stored;
        // The stored sums are not recomputed. Flipping byte 6 turns the allocated size from 16384
        // into 16640 and also spoils the header's own sum, so the expected report proves the size
        // is tested first. The cut to 1000 bytes leaves both headers whole and 944 bytes of data.
        c.mDamage(file);
        mBackEnd.mFiles["C02"] = file;
        // Cut short, the medium still reports the whole length: the reads come up short.
        mBackEnd.mReportLength = u32(stored.size());
        mBackEnd.mReplies.clear();
        mGame.mCompleted.clear();
        mGame.mLoadReadies = 0;
        sReported.clear();
        // Static, because a lambda turned into a plain function pointer cannot capture locals.
        static u8 sHeader[28], sData[4000];
        // The buffer outlives each round, so it is zeroed to keep bytes of an earlier load from
        // passing the comparison.
        std::memset(sData, 0, sizeof sData);
        // The unary plus turns the lambda into a function pointer, which the conditional needs to
        // find a common type with nullptr.
        mGame.mLoadReady = c.mRefuseBuffers ? nullptr : +[](const char*, u32 h, u32 d, u8** hb, u8** db) {
            if (h != 28 || d != 4000) return false;
            *hb = sHeader;
            *db = sData;
            return true;
        };
        static bool sBad;
        // Assigned apart from the declaration, because a static's initialiser would run in the
        // first round only.
        sBad = c.mBadData;
        mGame.mCheck = [](const char*, const u8*) { return sBad; };
        mImpl.Load("C02", nullptr, 0, nullptr, 0);
        mBackEnd.Drain(mImpl);
        ASSERT_EQ(mGame.mCompleted.size(), 1u);
        EXPECT_EQ(mGame.mLoadReadies, c.mReadsBuffers ? 1 : 0);
        // Guards the index below: with fewer than two replies, size() - 2 would wrap round to a
        // huge value.
        ASSERT_GE(mBackEnd.mReplies.size(), 2u);
        EXPECT_EQ(mBackEnd.mReplies[mBackEnd.mReplies.size() - 2], 2); // close
        // The verdict follows the close: 6 for a good file, 7 for a bad one.
        EXPECT_EQ(mBackEnd.mReplies.back(), c.mReport ? 7 : 6);
        EXPECT_EQ(mGame.mCompleted[0].mResult, c.mReport ? 1 : 0);
        if (c.mReport) {
            EXPECT_NE(sReported.find("memcard: C02 "), std::string::npos) << sReported;
            EXPECT_NE(sReported.find(c.mReport), std::string::npos) << sReported;
            // A load stops at its first fault, so one bad file gives exactly one line.
            EXPECT_EQ(std::count(sReported.begin(), sReported.end(), '\n'), 1) << sReported;
        } else {
            EXPECT_EQ(std::memcmp(sData, mData, sizeof mData), 0);
            EXPECT_EQ(std::memcmp(sHeader, mHeader, sizeof mHeader), 0);
        }
    }
}

TEST_F(MemcardLibrary, ALoadIntoTheCallersBuffersTakesOnlyAFileThatFitsThem) {
    SaveFile("C02");
    static u8 sHeader[28], sData[4000];
    // An exact fit is accepted and a single byte too few is refused.
    for (u32 room : {4000u, 3999u}) {
        mGame.mCompleted.clear();
        mImpl.Load("C02", sHeader, sizeof sHeader, sData, room);
        mBackEnd.Drain(mImpl);
        EXPECT_EQ(mGame.mLoadReadies, 0);
        ASSERT_EQ(mGame.mCompleted.size(), 1u);
        EXPECT_EQ(mGame.mCompleted[0].mResult, room == 4000u ? 0 : 1) << room;
    }
    EXPECT_NE(sReported.find("sizes exceed the buffers"), std::string::npos);
}

TEST_F(MemcardLibrary, HiddenGuidelinesAreAnsweredUnseenAndForcedOnesShown) {
    mImpl.FindEntries("*");
    mImpl.SetMessage(kMessageHide, 0x100);
    mBackEnd.PostGuideline(26);
    mImpl.Update(16);
    EXPECT_TRUE(mGame.mShown.empty());
    // A hidden message is answered at once with 10, without waiting for MessageDone; the player's
    // second answer further down gives 11.
    EXPECT_EQ(mBackEnd.mReplies, std::vector<int>{10});

    mImpl.SetMessage(kMessageForce, 0x100);
    // Forcing a group also takes it out of the hidden ones, so the later setting wins.
    EXPECT_EQ(mImpl.HiddenGroups(), 0u);
    EXPECT_EQ(mImpl.ForcedGroups(), 0x100u);
    mGame.mFilter = 0x100; // forcing wins over the task manager's filter too
    for (u32 number : {24u, 25u, 26u}) {
        mBackEnd.PostGuideline(number);
        mImpl.Update(16);
    }
    EXPECT_EQ(mGame.mShown.size(), 3u);
    // The player's second answer.
    mBackEnd.mReplies.clear();
    mImpl.MessageDone(2);
    EXPECT_EQ(mBackEnd.mReplies, std::vector<int>{11});
    mImpl.SetMessage(kMessageDefault, 0x100);
    EXPECT_EQ(mImpl.ForcedGroups(), 0u);
    // An unlisted message is always shown.
    mImpl.SetMessage(kMessageHide, 0xFFFFFFFFu);
    mBackEnd.PostGuideline(40);
    mImpl.Update(16);
    EXPECT_EQ(mGame.mShown.size(), 4u);
}

TEST_F(MemcardLibrary, AnEntrySearchReportsItsMatchesAndEndsWithNineWhenNothingMatched) {
    mImpl.FindEntries("C*");
    EXPECT_EQ(mGame.mEntryClears, 1);
    // The back end reports a name outside the pattern, and the library has to drop it itself. The
    // listing succeeded, so the 9 comes from the empty outcome.
    mBackEnd.PostEntry(Tovimc::kMsgEntryFound, "PABC", 16384);
    mBackEnd.Post(Tovimc::kMsgListDone);
    mBackEnd.Drain(mImpl);
    ASSERT_EQ(mGame.mCompleted.size(), 1u);
    EXPECT_EQ(mGame.mCompleted[0].mStatus, 9);
    EXPECT_TRUE(mGame.mEntries.empty());

    mImpl.FindEntries("C*");
    mBackEnd.PostEntry(Tovimc::kMsgEntryFound, "C03", 475136);
    mBackEnd.Post(Tovimc::kMsgListDone);
    mBackEnd.Drain(mImpl);
    ASSERT_EQ(mGame.mEntries.size(), 1u);
    EXPECT_STREQ(mGame.mEntries[0].mName, "C03");
    EXPECT_EQ(mGame.mCompleted[1].mStatus, 0);
    // A failed listing keeps the back end's status.
    mImpl.FindEntries("C*");
    // Nothing matched here either, but the failure's status 3 is translated to 4 and not replaced
    // by 9.
    mBackEnd.Post(Tovimc::kMsgListDone, 1, 3);
    mBackEnd.Drain(mImpl);
    EXPECT_EQ(mGame.mCompleted[2].mStatus, 4);
}

TEST_F(MemcardLibrary, ABootUpCheckShortOfSpaceReportsTheBlocksNeeded) {
    SaveInfo career = mInfo;
    career.mHeaderSize = 28;
    career.mDataSize = 460800;
    SaveInfo empty;
    SaveReq careers{3, &career}, none{5, &empty};
    SaveReq* requests[] = {&careers, &none};
    BootupCheckParams params;
    params.mName = "P*";
    params.mRequestCount = 2;
    params.mRequests = requests;
    params.mCard = kCardFlash;
    for (u32 status : {25u, 0u}) {
        mGame.mCompleted.clear();
        mBackEnd.mReplies.clear();
        mImpl.BootupCheck(params);
        // One file takes 28 + 28 + 460800 = 460856 bytes, just over 28 blocks of 16384, so 29;
        // three of them make 87.
        EXPECT_EQ(mBackEnd.mLastBlocks, 3u * 29u); // the empty request counts nothing
        mBackEnd.PostEntry(Tovimc::kMsgSpaceCheckEntry, "C01", 0);
        mBackEnd.PostEntry(Tovimc::kMsgSpaceCheckEntry, "banner.bin", 0);
        mBackEnd.Post(Tovimc::kMsgStartGame, 1, status);
        mBackEnd.Drain(mImpl);
        EXPECT_EQ(mBackEnd.mReplies, (std::vector<int>{3, 4}));
        ASSERT_EQ(mGame.mCompleted.size(), 1u);
        // The completion carries an untyped pointer, so the cast must name the type that belongs
        // to the finished step.
        const auto* results = static_cast<BootupCheckResults*>(mGame.mCompleted[0].mData);
        EXPECT_EQ(results->mCard, 4096);
        EXPECT_TRUE(results->mDataFound);
        // Both rounds compute the same 87 blocks, but the figure is passed on only with status 25,
        // the one that becomes the public 17.
        EXPECT_EQ(results->mBlocksNeeded, status == 25 ? 87u : 0u);
        EXPECT_EQ(mGame.mCompleted[0].mStatus, status == 25 ? 17 : 0);
    }
}

TEST_F(MemcardLibrary, TheConsoleMayNotBeResetWhileASaveInProgressIsShown) {
    mImpl.Save("C01", mHeader, mData, &mInfo);
    mBackEnd.PostGuideline(27);
    mImpl.Update(16);
    EXPECT_FALSE(mImpl.IsResettable());
    mBackEnd.PostGuideline(40);
    mImpl.Update(16);
    // The save has not finished at this point. It is the message on show, not the running
    // operation, that holds the reset off.
    EXPECT_TRUE(mImpl.IsResettable());
    EXPECT_EQ(mGame.mCleared, 1); // the first message went before the second came
}

} // namespace
