// The memory-card task queue: one command at a time, owned and deleted by the
// queue; and the memory-card questions, not answered without a manager.
#include "save/dal_memcard.h"
#include "save/save_startup.h"

#include <gtest/gtest.h>

namespace {

struct Task : DLCommandObject {
    static inline int sDeleted = 0;
    int mRuns = 0;
    ~Task() override { ++sDeleted; }
    void Execute() override {
        ++mRuns;
        mState = kInProgress;
    }
};

TEST(MemcardTasks, OneAtATimeAndDeletedWhenDone) {
    DALMemcardTaskInterface queue(20);
    Task::sDeleted = 0;
    Task* first = new Task;
    Task* second = new Task;
    queue.HandleCommand(first);
    queue.HandleCommand(second);
    EXPECT_EQ(first->mRuns, 1) << "in progress: not run again";
    EXPECT_EQ(second->mRuns, 0) << "waits for the first";
    queue.HandleCommand(nullptr);
    EXPECT_EQ(queue.GetQueue().size(), 2u);
    queue.CancelCommand(second); // the argument is not looked at: the front goes
    EXPECT_EQ(Task::sDeleted, 1);
    EXPECT_EQ(second->mRuns, 1) << "the next starts";
    queue.CancelCommand(nullptr);
    EXPECT_EQ(Task::sDeleted, 2);
    queue.CancelCommand(nullptr); // empty: nothing
    EXPECT_EQ(Task::sDeleted, 2);

    const int enabled = IsMemcardEnabled;
    IsMemcardEnabled = 0;
    queue.HandleCommand(new Task);
    EXPECT_EQ(Task::sDeleted, 3) << "not queued with the memory card off";
    EXPECT_TRUE(queue.GetQueue().empty());
    IsMemcardEnabled = enabled;
}

TEST(MemcardTasks, TheQuestionsAreNotAnsweredWithoutAMemoryCardManager) {
    DALMemcard memcard(19);
    int v = 5;
    EXPECT_EQ(memcard.GetInt(19012, v, -1, -1, -1) + memcard.GetInt(19014, v, -1, -1, -1), 0);
    EXPECT_EQ(memcard.SetInt(19015, 16, -1, -1, -1), 0);
    EXPECT_EQ(v, 5);
    EXPECT_NE(gDALInterfaceMakers[19], nullptr) << "the slots' makers are installed";
    EXPECT_NE(gDALInterfaceMakers[20], nullptr);
}

} // namespace
