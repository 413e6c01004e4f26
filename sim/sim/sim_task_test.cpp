// Scheduled tasks: rates and phases, once-a-frame accumulation, removal and
// creation from inside a run, the limit of 1,000 live tasks.
#include "sim/sim/sim_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using SimTest::SimFixture;

// Any positive step will do, because these tests call RunTasks directly instead of going through
// the frame clock.
constexpr float kStep = 0.01f;

// Records the run number of each call and the time it was handed; an optional
// action runs inside OnTask.
struct Owner : Sim::ITaskable {
    // The run is recorded before the action is called, so an action that looks at mRuns already
    // sees the current run counted.
    bool OnTask(HSIMTASK task, float time) override {
        mRuns.push_back(mTick);
        mTimes.push_back(time);
        mTasks.push_back(task);
        if (mAction) mAction(task);
        return true;
    }
    int mTick = 0; // set by the test before each run
    std::vector<int> mRuns;
    std::vector<float> mTimes;
    std::vector<HSIMTASK> mTasks;
    std::function<void(HSIMTASK)> mAction;
};

class Tasks : public SimFixture {
protected:
    // AddTask needs a simulation, so one is started. The system brings tasks of its own, which is
    // why the tests below compare SimTask::Count() with an earlier value instead of with 0.
    void SetUp() override {
        SimFixture::SetUp();
        Sim::Init(UCrc32::kNull, false); // no top activity: tasks are driven slot by slot here
    }
    // Ticks are numbered from 1 on each call. The frame time is always 0, so a once-a-frame task
    // would not run through this helper.
    static void RunTicks(Owner& owner, int slot, int ticks) {
        for (int i = 1; i <= ticks; ++i) {
            owner.mTick = i;
            Sim::Internal::RunTasks(slot, kStep, 0.0f);
        }
    }
};

TEST_F(Tasks, RateAndPhaseChooseTheTicks) {
    // One row of the table: the arguments of AddTask, the ticks out of 8 on which the task must
    // run, and the time that each of those runs must be handed.
    struct Case {
        float mRate;
        float mPhase;
        unsigned mMode;
        std::vector<int> mRuns;
        float mTime;
    };
    // Rate 0.5 with phase 0.5 counts -0.5, 0, 0.5, 1 and runs on tick 3, then needs two ticks for
    // each further run: 5 and 7. Rate 1 with phase 2 counts -2, -1, 0, 1 and also starts on tick
    // 3. At rate 0.25 a run stands for four ticks and gets 0.04.
    const Case cases[] = {
        {1.0f, 0.0f, Sim::kTaskEveryTick, {1, 2, 3, 4, 5, 6, 7, 8}, kStep},
        {1.5f, 0.0f, Sim::kTaskEveryTick, {1, 2, 3, 4, 5, 6, 7, 8}, kStep}, // taken as 1
        {0.5f, 0.0f, Sim::kTaskEveryTick, {2, 4, 6, 8}, 2 * kStep},
        {0.5f, 0.5f, Sim::kTaskEveryTick, {3, 5, 7}, 2 * kStep},
        {0.25f, 0.0f, Sim::kTaskEveryTick, {4, 8}, 4 * kStep},
        {1.0f, -3.0f, Sim::kTaskEveryTick, {1, 2, 3, 4, 5, 6, 7, 8}, kStep}, // a negative phase is 0
        {1.0f, 2.0f, Sim::kTaskEveryTick, {3, 4, 5, 6, 7, 8}, kStep},
        {0.0f, 0.0f, Sim::kTaskEveryTick, {}, 0.0f},
        {-1.0f, 0.0f, Sim::kTaskEveryTick, {}, 0.0f},
        {1.0f, 0.0f, 5, {}, 0.0f},      // not a mode
        {1.0f, 0.0f, 0x10, {1, 2, 3, 4, 5, 6, 7, 8}, kStep}, // only the low 4 bits are the mode
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rate " << c.mRate << " phase " << c.mPhase << " mode " << c.mMode);
        Owner owner;
        HSIMTASK task = Sim::AddTask(6, c.mRate, &owner, c.mPhase, Sim::TaskMode(c.mMode));
        // A handle is expected in every row, even for a rate of 0 or an unknown mode: such a task
        // is made and simply never runs.
        ASSERT_NE(task, nullptr);
        RunTicks(owner, 6, 8);
        EXPECT_EQ(owner.mRuns, c.mRuns);
        for (float t : owner.mTimes) EXPECT_FLOAT_EQ(t, c.mTime);
        // Marking alone would leave the task in the slot with a pointer to an owner that is about
        // to go out of scope. Running the slot once more deletes it before the next case.
        Sim::RemoveTask(task, &owner);
        Sim::Internal::RunTasks(6, kStep, 0.0f);
    }
}

// Frames of two ticks; the first tick of a frame carries the previous frame's time.
TEST_F(Tasks, AOnceAFrameTaskSumsTheFramesItSkips) {
    Owner owner;
    Sim::AddTask(13, 0.5f, &owner, 0.0f, Sim::kTaskOnceAFrame);
    const float frameTimes[] = {0.03f, 0.05f, 0.04f, 0.06f, 0.02f};
    for (int frame = 0; frame < 5; ++frame) {
        owner.mTick = frame + 1;
        Sim::Internal::RunTasks(13, kStep, frameTimes[frame]);
        // The second tick of the frame passes 0 and must neither advance the accumulator nor add
        // time. If it did, the task would run in every frame.
        Sim::Internal::RunTasks(13, kStep, 0.0f);
    }
    // At rate 0.5 the accumulator reaches 1 in frames 2 and 4, which receive 0.08 and 0.10. The
    // 0.02 of frame 5 is still waiting in the task when the test ends.
    EXPECT_EQ(owner.mRuns, (std::vector<int>{2, 4}));
    ASSERT_EQ(owner.mTimes.size(), 2u);
    EXPECT_FLOAT_EQ(owner.mTimes[0], 0.03f + 0.05f);
    EXPECT_FLOAT_EQ(owner.mTimes[1], 0.04f + 0.06f);
}

TEST_F(Tasks, ATaskRemovedInItsOwnRunIsDeletedAtTheEndOfTheSlot) {
    Owner first, second;
    const int before = SimTask::Count();
    first.mAction = [&](HSIMTASK task) {
        Sim::RemoveTask(task, &first);
        EXPECT_NE(SimTask::Find(task), nullptr); // still there while the slot runs
    };
    Sim::AddTask(4, 1.0f, &first, 0.0f, Sim::kTaskEveryTick);
    Sim::AddTask(4, 1.0f, &second, 0.0f, Sim::kTaskEveryTick);
    EXPECT_EQ(SimTask::Count(), before + 2);
    RunTicks(first, 4, 1);
    // Exactly one task has gone after a single run of the slot: the first was marked during the
    // walk and deleted by the sweep that follows it.
    EXPECT_EQ(SimTask::Count(), before + 1);
    EXPECT_EQ(SimTask::Find(first.mTasks[0]), nullptr);
    RunTicks(first, 4, 2);
    EXPECT_EQ(first.mRuns, std::vector<int>{1});
    // One run in the first tick and two in the later ones: the removal of its neighbour, in the
    // middle of the walk, cost the second task nothing.
    EXPECT_EQ(second.mRuns.size(), 3u);
}

TEST_F(Tasks, TasksOfASlotRunInCreationOrderIncludingOnesMadeDuringTheRun) {
    std::vector<int> order;
    Owner a, b, c;
    a.mAction = [&](HSIMTASK) {
        order.push_back(0);
        // The size is 1 only during the first run of a, so c is added once.
        if (a.mRuns.size() == 1) Sim::AddTask(9, 1.0f, &c, 0.0f, Sim::kTaskEveryTick);
    };
    b.mAction = [&](HSIMTASK) { order.push_back(1); };
    c.mAction = [&](HSIMTASK) { order.push_back(2); };
    HSIMTASK ha = Sim::AddTask(9, 1.0f, &a, 0.0f, Sim::kTaskEveryTick);
    HSIMTASK hb = Sim::AddTask(9, 1.0f, &b, 0.0f, Sim::kTaskEveryTick);
    Sim::Internal::RunTasks(9, kStep, 0.0f);
    Sim::Internal::RunTasks(9, kStep, 0.0f);
    // The first 2 shows that c, appended while the slot was being walked, was reached in that same
    // walk.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0, 1, 2}));
    // Serial handles: one more per task, never 0.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(hb), reinterpret_cast<uintptr_t>(ha) + 1);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(c.mTasks[0]), reinterpret_cast<uintptr_t>(hb) + 1);
}

TEST_F(Tasks, TheThousandAndFirstLiveTaskIsRefused) {
    Owner owner;
    std::vector<HSIMTASK> tasks;
    // The count includes the system's own tasks, so the loop adds fewer than 1,000 and stops
    // exactly at the limit.
    while (SimTask::Count() < Sim::kMaxTasks) {
        HSIMTASK t = Sim::AddTask(tasks.size() % Sim::kTaskSlots, 1.0f, &owner, 0.0f, Sim::kTaskEveryTick);
        ASSERT_NE(t, nullptr);
        tasks.push_back(t);
    }
    EXPECT_EQ(Sim::AddTask(2, 1.0f, &owner, 0.0f, Sim::kTaskEveryTick), nullptr);
    // Looked up before the removal, because only a run of this very slot will delete the task.
    const int slot = SimTask::Find(tasks.back())->GetSlot();
    Sim::RemoveTask(tasks.back(), &owner);
    // Marked removed, it still counts until its slot runs.
    EXPECT_EQ(Sim::AddTask(2, 1.0f, &owner, 0.0f, Sim::kTaskEveryTick), nullptr);
    Sim::Internal::RunTasks(slot, kStep, 0.0f);
    // The sweep has freed one place, so the same request that was refused twice now succeeds.
    EXPECT_NE(Sim::AddTask(2, 1.0f, &owner, 0.0f, Sim::kTaskEveryTick), nullptr);
}

TEST_F(Tasks, ASlotOutsideTheScheduleIsRefused) {
    Owner owner;
    const int before = SimTask::Count();
    for (int slot : {-1, Sim::kTaskSlots, 1000}) EXPECT_EQ(Sim::AddTask(slot, 1.0f, &owner, 0.0f, Sim::kTaskEveryTick), nullptr);
    // A refused request must not leave a task behind that would count towards the limit.
    EXPECT_EQ(SimTask::Count(), before);
    Sim::Internal::RunTasks(Sim::kTaskSlots, kStep, 0.0f); // running a slot outside it does nothing
}

TEST_F(Tasks, UnknownHandlesAreIgnoredAndModifyReplacesTheRate) {
    Owner owner;
    HSIMTASK task = Sim::AddTask(8, 1.0f, &owner, 0.0f, Sim::kTaskEveryTick);
    // A serial number far above those handed out here, so no live task carries it.
    HSIMTASK unknown = reinterpret_cast<HSIMTASK>(uintptr_t(0x7FFFFFF0));
    Sim::RemoveTask(unknown, &owner);
    Sim::ModifyTask(unknown, 0.0f);
    Sim::RemoveTask(nullptr, &owner);
    RunTicks(owner, 8, 2);
    EXPECT_EQ(owner.mRuns, (std::vector<int>{1, 2}));

    // After two runs at rate 1 the accumulator is back at 0, so the new rate takes effect from a
    // clean start: runs on ticks 2 and 4.
    Sim::ModifyTask(task, 0.5f);
    owner.mRuns.clear();
    RunTicks(owner, 8, 4);
    EXPECT_EQ(owner.mRuns, (std::vector<int>{2, 4}));
}

// Objects count the tasks added through them, and only the ones made.
TEST_F(Tasks, AnObjectCountsItsTasks) {
    struct Plain : Sim::Object {
        Plain() : Sim::Object(0) {}
    };
    Plain* object = new Plain;
    HSIMTASK a = object->AddTask(3, 1.0f, 0.0f, Sim::kTaskEveryTick);
    EXPECT_NE(a, nullptr);
    // A request that yields no task must leave the object's count alone, and so must the removal
    // of a null handle below.
    EXPECT_EQ(object->AddTask(Sim::kTaskSlots, 1.0f, 0.0f, Sim::kTaskEveryTick), nullptr);
    EXPECT_EQ(object->GetTaskCount(), 1);
    object->RemoveTask(nullptr);
    EXPECT_EQ(object->GetTaskCount(), 1);
    object->RemoveTask(a);
    EXPECT_EQ(object->GetTaskCount(), 0);
    // The object's count drops at once, but the task itself stays in slot 3 until that slot runs.
    // Its removed flag keeps it from calling the object, which is deleted next.
    EXPECT_TRUE(SimTask::Find(a)->IsRemoved());
    delete object;
}

TEST_F(Tasks, WithoutASimulationNoTaskIsMade) {
    // The fixture's SetUp has already started a simulation, so it has to be ended first.
    Sim::Shutdown();
    Owner owner;
    EXPECT_EQ(Sim::AddTask(1, 1.0f, &owner, 0.0f, Sim::kTaskEveryTick), nullptr);
    EXPECT_EQ(SimTask::Count(), 0); // the shutdown deleted every task
}

} // namespace
