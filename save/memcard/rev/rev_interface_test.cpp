// The back end's task thread over the in-memory flash: passes run singly
// (as a run on the virtual clock runs them), one pass per posted message,
// the basic tasks' messages and statuses, the find sequence, the answer
// mapping, clearing, the refused seventeenth task, and one run on a real
// thread.
#include "platform/nand/nand_memory.h"
#include "save/memcard/rev/rev_interface.h"
#include "save/memcard/rev/test_system.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace Tovimc;

namespace {

// Drives a REVInterface by hand: a test starts a task through the public call, runs the passes
// itself and collects the message, so nothing depends on thread timing. The store, the allocator
// and the two prototypes are members because mSystem and NANDUseStore are given their addresses.
class Backend : public ::testing::Test {
protected:
    void SetUp() override {
        NANDUseStore(&mStore);
        mSystem.mAllocator = &mAllocator;
        mSystem.mThread = &mThreadProto;
        mSystem.mMutex = &mMutexProto;
        // Comes before the interface is built, so that it starts out with stepped passes. The
        // switch is static, so TearDown has to put it back or it would carry over into later
        // tests.
        REVInterface::SetSteppedPasses(true);
        mBack = new REVInterface(mSystem);
    }
    void TearDown() override {
        mBack->Release();
        REVInterface::SetSteppedPasses(false);
        NANDUseStore(nullptr);
    }
    // Runs passes until a message is posted (at most n), and collects it.
    REVMessage Next(int n = 4) {
        for (int i = 0; i < n; ++i) {
            mBack->ThreadPass();
            // The message is copied out, so a test can run more passes without holding a pointer
            // into the back end. When n passes bring nothing, the caller gets a default record.
            if (const REVMessage* m = mBack->GetMessage(0)) return *m;
        }
        return REVMessage();
    }
    // Plants a save directly in the store, zero apart from size + 8 and size, each as two bytes
    // with the high one first, so size + 8 must stay below 65,536. The length is rounded up to
    // whole blocks of 16,384 after adding 8: size 10 takes one block, while 16,377 gives 16,385
    // and takes two.
    void Put(const char* name, u32 size) {
        std::vector<u8> bytes((size + 8 + 16383) / 16384 * 16384, 0);
        bytes[2] = u8((size + 8) >> 8), bytes[3] = u8(size + 8);
        bytes[6] = u8(size >> 8), bytes[7] = u8(size);
        mStore.mFiles[name] = bytes;
    }

    NandMemory mStore;
    TovimcTest::HeapAllocator mAllocator;
    TovimcTest::HostThread mThreadProto;
    TovimcTest::HostMutex mMutexProto;
    SystemInterface mSystem;
    REVInterface* mBack = nullptr;
};

// While the first entry sits uncollected, further passes must neither overwrite it nor move the
// find on. Collecting C01 does not itself produce C02; that takes one more pass.
TEST_F(Backend, AnUncollectedMessageHoldsTheThread) {
    Put("C01", 10);
    Put("C02", 10);
    mBack->FindFile(kCardFlash, nullptr, "C*");
    mBack->ThreadPass();
    for (int i = 0; i < 5; ++i) mBack->ThreadPass(); // nothing collects the first entry
    const REVMessage* m = mBack->GetMessage(0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->mId, kMsgEntryFound);
    EXPECT_STREQ(m->mName, "C01");
    EXPECT_EQ(mBack->GetMessage(0), nullptr) << "one message per step";
    mBack->ThreadPass();
    m = mBack->GetMessage(0);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->mName, "C02");
}

// Frame time adds up across calls: 4 ms runs nothing, and 1 ms more completes the 5 ms of a pass.
// ThreadPass is not called here, so the messages can come only from RunFramePasses.
TEST_F(Backend, OnTheVirtualClockFrameTimeRunsOnePassPer5Ms) {
    mBack->CardExists(kCardFlash);
    REVInterface::RunFramePasses(4.0f);
    EXPECT_EQ(mBack->GetMessage(4), nullptr) << "4 ms of frames: no pass yet";
    REVInterface::RunFramePasses(1.0f);
    const REVMessage* m = mBack->GetMessage(1);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->mId, kMsgCardExists);
    // A 20 ms field runs four passes: a find over three files posts its first
    // entry in the first, then waits for the collection.
    Put("C01", 1);
    Put("C02", 1);
    mBack->FindFile(kCardFlash, nullptr, "C*");
    REVInterface::RunFramePasses(20.0f);
    ASSERT_NE(m = mBack->GetMessage(20), nullptr);
    EXPECT_STREQ(m->mName, "C01");
    EXPECT_EQ(mBack->GetMessage(0), nullptr);
}

// GetMessage counts its argument as elapsed milliseconds even when it returns null: 1,200 and
// 1,800 make 3,000, and one more goes past the default that Set(0) selects.
TEST_F(Backend, GetMessageWithNoneAnswersNullAndStillAdvancesTheTimer) {
    MessageTimer& timer = mBack->GetMessageTimer();
    timer.Set(0);
    EXPECT_EQ(mBack->GetMessage(1200), nullptr);
    EXPECT_EQ(mBack->GetMessage(1800), nullptr);
    EXPECT_EQ(timer.mElapsed, 3000u);
    EXPECT_FALSE(timer.IsExpired()) << "3,000 ms is not past the 3 s";
    mBack->GetMessage(1);
    EXPECT_TRUE(timer.IsExpired());
    timer.Set(0);
    // No pass runs after this, so the dismissal has to take effect inside SendMessage.
    mBack->SendMessage(kReplyDismissed, 0);
    EXPECT_TRUE(timer.IsExpired()) << "user message 8 stops the timer";
}

// Replies from 10 up count through the set bits from the lowest: with 0x204, 10 gives 0x4, 11
// gives 0x200 and 12 finds no third bit. The task matters too: reply 11 with 0x14 gives 0x10 to
// kTaskTrcStartGame but 0 to kTaskTrcLoadFile.
TEST(REVInterfaceOptions, AnswersSelectTheOfferedBitsInOrder) {
    const struct {
        int mReply;
        u32 mOptions;
        TaskID mTask;
        u32 mBit;
    } cases[] = {{11, 0x204, kTaskTrcSaveFile, 0x200}, {10, 0x204, kTaskTrcSaveFile, 0x4},
                 {12, 0x204, kTaskTrcSaveFile, 0},     {9, 0x204, kTaskTrcSaveFile, 0},
                 {11, 0x14, kTaskTrcLoadFile, 0},      {10, 0x14, kTaskTrcLoadFile, 0x4},
                 {11, 0x14, kTaskTrcStartGame, 0x10},  {13, 0xF, kTaskTrcSaveFile, 0x8}};
    for (const auto& c : cases)
        EXPECT_EQ(REVInterface::ConvertUmsgToOption(UserMessage(c.mReply), c.mOptions, c.mTask), c.mBit)
            << c.mReply << " " << std::hex << c.mOptions << " task " << std::dec << c.mTask;
}

// Result and status are separate answers: a find without a match still ends with kTaskSuccess, and
// only its status says that nothing was found.
TEST_F(Backend, AFindPostsEachMatchThenItsEnd) {
    Put("C01", 10);
    Put("PKim", 10);
    Put("C03", 10);
    mBack->FindFile(kCardFlash, nullptr, "X*");
    REVMessage m = Next();
    EXPECT_EQ(m.mId, kMsgFindEnd);
    EXPECT_EQ(s32(m.mStatus), kStatusFileNotFound);
    EXPECT_EQ(m.mResult, kTaskSuccess);
    EXPECT_FALSE(mBack->IsBusy());

    mBack->FindFile(kCardFlash, nullptr, "C*");
    std::vector<std::string> found;
    for (m = Next(); m.mId == kMsgEntryFound; m = Next()) {
        found.push_back(m.mName);
        // The length is that of the stored file, one whole block, not the 10 given to Put.
        EXPECT_EQ(m.mLength, 16384u);
        EXPECT_EQ(s32(m.mStatus), kStatusReady);
    }
    EXPECT_EQ(found, (std::vector<std::string>{"C01", "C03"}));
    EXPECT_EQ(m.mId, kMsgFindEnd);
    EXPECT_EQ(s32(m.mStatus), kStatusReady);
}

// One file is opened, written, read back and deleted in order, so each part relies on the state
// that the one before it left in the store.
TEST_F(Backend, BasicTasksPostTheirMessagesAndStatuses) {
    FileInfo info;
    info.mName = "PKim";
    info.mSize = 20000;
    info.mPermission = 1;
    mBack->OpenFile(kCardFlash, info, kOpenRead);
    REVMessage m = Next();
    EXPECT_EQ(m.mId, kMsgOpen);
    EXPECT_EQ(m.mResult, kTaskFailed);
    EXPECT_EQ(s32(m.mStatus), kStatusFileNotFound);

    mBack->OpenFile(kCardFlash, info, kOpenWrite);
    m = Next();
    ASSERT_EQ(m.mResult, kTaskSuccess);
    ASSERT_NE(m.mHandle, nullptr);
    EXPECT_STREQ(m.mName, "PKim");
    // Kept apart because m is assigned again by the next message, while the write, the flush and
    // the close all need the handle.
    const OpenFileDescriptor h = m.mHandle;
    std::vector<u8> data(20000, 0x5A);
    mBack->Write(h, data.data(), u32(data.size()));
    m = Next();
    EXPECT_EQ(m.mId, kMsgWrite);
    EXPECT_EQ(m.mValue2, 20000u);
    mBack->Flush(h);
    EXPECT_EQ(Next().mId, kMsgFlush);
    mBack->CloseFile(h);
    m = Next();
    EXPECT_EQ(m.mId, kMsgClose);
    EXPECT_EQ(m.mResult, kTaskSuccess);
    // 20,000 bytes do not fit in one block of 16,384, so the closed file takes two.
    ASSERT_EQ(mStore.mFiles.at("PKim").size(), 32768u);

    mBack->OpenFile(kCardFlash, info, kOpenRead);
    const OpenFileDescriptor r = Next().mHandle;
    std::vector<u8> back(20000);
    mBack->Read(r, back.data(), 20000);
    m = Next();
    EXPECT_EQ(m.mId, kMsgRead);
    EXPECT_EQ(m.mValue1, 20000u);
    EXPECT_EQ(back, data);
    // 40,000 lies beyond even the padded length of 32,768.
    mBack->Seek(r, 40000, kSeekStart);
    m = Next();
    EXPECT_EQ(m.mId, kMsgSeek);
    EXPECT_EQ(s32(m.mStatus), kStatusPastEnd);
    mBack->CloseFile(r);
    Next();

    mBack->SetFileAttribute(kCardFlash, nullptr, "PKim", 4);
    EXPECT_EQ(s32(Next().mStatus), kStatusReady);
    mBack->DeleteFile(kCardFlash, nullptr, "PKim");
    m = Next();
    EXPECT_EQ(m.mId, kMsgDelete);
    EXPECT_EQ(s32(m.mStatus), kStatusReady);
    mBack->DeleteFile(kCardFlash, nullptr, "PKim");
    EXPECT_EQ(s32(Next().mStatus), kStatusFileNotFound);
    mBack->DeleteFile(kCardFlash, nullptr, "../escape");
    m = Next();
    EXPECT_EQ(m.mResult, kTaskFailed) << "a name the flash refuses is never a path";
    EXPECT_EQ(s32(m.mStatus), kStatusOther);

    mBack->CardExists(kCardFlash);
    m = Next();
    EXPECT_EQ(m.mId, kMsgCardExists);
    EXPECT_EQ(m.mResult, kTaskSuccess);
    EXPECT_EQ(m.mCard, kCardFlash);
    mBack->CardExists(0x10000);
    m = Next();
    EXPECT_EQ(s32(m.mStatus), kStatusWrongDevice) << "card slots are left out";
    EXPECT_EQ(m.mResult, kTaskSuccess);
    mBack->GetCardInfo(kCardFlash);
    m = Next();
    EXPECT_EQ(m.mId, kMsgGetCardInfo);
    EXPECT_EQ(m.mValue1, NandArea().mTitleBlocks);
    EXPECT_EQ(m.mValue2, NandArea().mTitleInodes);
    mStore.Plant(NandCall::kGetAvailableArea, kNandFatal);
    mBack->GetCardInfo(kCardFlash);
    m = Next();
    EXPECT_EQ(m.mResult, kTaskSuccess);
    EXPECT_EQ(s32(m.mStatus), kStatusOther);
    mBack->Mount(kCardFlash);
    EXPECT_EQ(Next().mId, kMsgMount);
    mBack->Unmount(kCardFlash);
    EXPECT_EQ(Next().mId, kMsgUnmount);
    EXPECT_TRUE(mBack->GetDriver()->WasCardPresent());
    EXPECT_FALSE(mBack->CheckForAutosaveCardRemoval()) << "the flash memory never goes";
}

// Starting CardExists while the find is current puts the find on the stack. One ClearTask has to
// unwind both levels; a find left behind would post C01 in the passes at the end.
TEST_F(Backend, ClearTaskEndsASubTaskAndItsParent) {
    Put("C01", 10);
    mBack->FindFile(kCardFlash, nullptr, "C*");
    mBack->CardExists(kCardFlash); // suspends the find
    TaskManager& tm = mBack->GetTaskManager();
    ASSERT_EQ(tm.mDepth, 1);
    ASSERT_NE(tm.mCurrent, nullptr);
    EXPECT_EQ(tm.mCurrent->mId, kTaskCardExists);
    mBack->ClearTask();
    EXPECT_EQ(tm.mCurrent, nullptr);
    EXPECT_EQ(tm.mDepth, 0);
    EXPECT_FALSE(mBack->IsBusy());
    EXPECT_EQ(Next(2).mId, kMsgNone);
}

// A find that started again after the interruption would post C01 a second time instead of its
// end.
TEST_F(Backend, ASuspendedTaskResumesWhereItLeft) {
    Put("C01", 10);
    mBack->FindFile(kCardFlash, nullptr, "C*");
    EXPECT_EQ(Next().mId, kMsgEntryFound);
    mBack->CardExists(kCardFlash);
    EXPECT_EQ(Next().mId, kMsgCardExists);
    const REVMessage m = Next();
    EXPECT_EQ(m.mId, kMsgFindEnd) << "the find goes on after its first entry";
    EXPECT_EQ(s32(m.mStatus), kStatusReady);
}

// Sixteen tasks can be suspended beside the current one, so seventeen starts succeed and the
// eighteenth is refused. Ending them must hand control back in reverse order.
TEST(REVTaskManager, WithSixteenSuspendedANewTaskIsRefusedAndTheCurrentOneKept) {
    TaskManager tm;
    std::vector<REVTask> tasks(18, REVTask(kTaskRead));
    for (int i = 0; i < 17; ++i) ASSERT_TRUE(tm.StartTask(&tasks[i])) << i;
    ASSERT_EQ(tm.mDepth, 16);
    tasks[17].Init(true);
    EXPECT_FALSE(tm.StartTask(&tasks[17]));
    EXPECT_EQ(tasks[17].mResult, kTaskFailed);
    EXPECT_EQ(tasks[17].mStatus, kStatusOther);
    EXPECT_EQ(tm.mCurrent, &tasks[16]);
    for (int i = 16; i >= 0; --i) {
        ASSERT_EQ(tm.mCurrent, &tasks[i]);
        tm.EndTask(&tasks[i]);
    }
    EXPECT_EQ(tm.mCurrent, nullptr);
}

TEST(REVInterfaceThread, TheRealThreadRunsTheStepsAndWaitsForEachCollection) {
    NandMemory store;
    NANDUseStore(&store);
    store.mFiles["C01"] = std::vector<u8>(16384);
    store.mFiles["C02"] = std::vector<u8>(16384);
    TovimcTest::HeapAllocator allocator;
    TovimcTest::HostThread thread;
    TovimcTest::HostMutex mutex;
    SystemInterface system;
    system.mAllocator = &allocator;
    system.mThread = &thread;
    system.mMutex = &mutex;
    REVInterface::SetSteppedPasses(false);
    Interface* back = REVInterface::CreateInstance(system);
    ASSERT_EQ(back, gInterface);
    EXPECT_EQ(REVInterface::CreateInstance(system), back) << "one back end";
    // Drops the reference that the second CreateInstance took; the last Release then returns 0 and
    // clears gInterface.
    back->Release();
    back->FindFile(kCardFlash, nullptr, "C*");
    std::vector<u32> ids;
    // The limit keeps a stalled thread from hanging the test: ids then stays short and the
    // comparison fails.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ids.size() < 3 && std::chrono::steady_clock::now() < until) {
        if (const REVMessage* m = back->GetMessage(16)) ids.push_back(m->mId);
        else std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(ids, (std::vector<u32>{kMsgEntryFound, kMsgEntryFound, kMsgFindEnd}));
    EXPECT_EQ(back->Release(), 0);
    EXPECT_EQ(gInterface, nullptr);
    NANDUseStore(nullptr);
}

} // namespace
