// The goal's choice rule, the goal slot of the AI car, the factories' unknown
// names and the data repository.
#include "ai/ai_goal.h"

#include "ai/ai_test_car.h"
#include "ai/ai_vehicle.h"
#include "sim/sim/sim_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// An action whose answers the test sets; it logs its begins and finishes.
class Probe : public AIAction {
public:
    Probe(float priority, std::string* log, char tag) : AIAction(nullptr, priority), mLog(log), mTag(tag) {}
    bool CanBeAttempted(float) override { return mAttemptable; }
    bool IsFinished() override { return mFinished; }
    void BeginAction(float) override { *mLog += std::string("B") + mTag; }
    void FinishAction(float) override { *mLog += std::string("F") + mTag; }
    void Update(float) override { *mLog += std::string("U") + mTag; }
    bool mAttemptable = true;
    bool mFinished = false;

private:
    std::string* mLog;
    char mTag;
};

struct Goal : AIGoal {
    Goal() : AIGoal(nullptr) {}
    Probe* Add(float priority, char tag) {
        auto* p = new Probe(priority, &mLog, tag);
        AddAction(p, "Probe");
        return p;
    }
    std::string mLog;
};

TEST(AIGoals, ChooseActionKeepsOrReplacesByPriorityTiesToTheLater) {
    {   // An unfinished current 1.0 against an attemptable 0.5: kept; at 1.0: replaced.
        Goal g;
        Probe* current = g.Add(1.0f, 'a');
        Probe* other = g.Add(0.5f, 'b');
        other->mAttemptable = false;
        g.ChooseAction(0.1f);
        ASSERT_EQ(g.GetCurrentAction(), current);
        other->mAttemptable = true;
        g.mLog.clear();
        g.ChooseAction(0.1f);
        EXPECT_EQ(g.GetCurrentAction(), current);
        EXPECT_EQ(g.mLog, "");
        Probe* equal = g.Add(1.0f, 'c');
        g.ChooseAction(0.1f);
        EXPECT_EQ(g.GetCurrentAction(), equal);
        EXPECT_EQ(g.mLog, "FaBc");
    }
    {   // Equal priorities and no current action: the later one.
        Goal g;
        g.Add(0.7f, 'a');
        Probe* later = g.Add(0.7f, 'b');
        g.Add(0.2f, 'c')->mAttemptable = false;
        g.Update(0.1f);
        EXPECT_EQ(g.GetCurrentAction(), later);
        EXPECT_EQ(g.mLog, "BbUb");
    }
    {   // A finished only action is finished and begun again in one call; a
        // finished current action gives way to any attemptable one.
        Goal g;
        Probe* only = g.Add(1.0f, 'a');
        g.ChooseAction(0.0f);
        only->mFinished = true;
        g.mLog.clear();
        g.ChooseAction(0.0f);
        EXPECT_EQ(g.GetCurrentAction(), only);
        EXPECT_EQ(g.mLog, "FaBa");
        Probe* low = g.Add(0.1f, 'b');
        only->mAttemptable = false;
        g.mLog.clear();
        g.ChooseAction(0.0f);
        EXPECT_EQ(g.GetCurrentAction(), low);
        EXPECT_EQ(g.mLog, "FaBb");
        // Nothing attemptable: the current stays, finished or not.
        low->mAttemptable = false;
        low->mFinished = true;
        g.mLog.clear();
        g.ChooseAction(0.0f);
        EXPECT_EQ(g.GetCurrentAction(), low);
        EXPECT_EQ(g.mLog, "");
    }
}

TEST(AIGoals, UnknownActionNamesAreLeftOut) {
    // Every goal's own actions are registered (drivers/ai_actions_test.cpp);
    // a name the factory does not know joins no goal.
    AIGoal* g = AIGoalFactory::CreateInstance(UCrc32("AIGoalNone"), nullptr);
    ASSERT_NE(g, nullptr);
    g->AddAction("AIActionNoSuchAction");
    EXPECT_EQ(g->GetNumActions(), 1u);
    g->Update(0.1f);
    delete g;
    EXPECT_EQ(AIGoalFactory::CreateInstance(UCrc32("AIGoalNoSuchGoal"), nullptr), nullptr);
    AIGoal* none = AIGoalFactory::CreateInstance(UCrc32("AIGoalNone"), nullptr);
    none->ChooseAction(0.0f);
    ASSERT_NE(none->GetCurrentAction(), nullptr);
    EXPECT_STREQ(none->GetCurrentAction()->GetName(), "AIActionNone");
    EXPECT_EQ(none->GetCurrentAction()->GetNameKey(), UCrc32("AIActionNone"));
    delete none;
}

TEST(AIGoals, TheDataRepositoryKeepsOneSlotPerKey) {
    IDataRepositoryImpl repo;
    EXPECT_EQ(repo.GetDataIndex(0xA), 0);
    EXPECT_EQ(repo.GetDataIndex(0xB), 1);
    EXPECT_EQ(repo.GetDataIndex(0xC), 2);
    EXPECT_EQ(repo.GetDataIndex(0xA), 0);
    int value = 7;
    repo.SetData(0xB, &value);
    EXPECT_EQ(repo.GetData(1), &value);
    EXPECT_EQ(repo.GetData(0), nullptr);
    EXPECT_EQ(repo.GetData(3), nullptr); // never handed out
    // Past the first reservation the slots keep their values.
    for (unsigned k = 0; k < 25; ++k) repo.GetDataIndex(0x100 + k);
    EXPECT_EQ(repo.GetData(1), &value);
    EXPECT_EQ(repo.GetDataIndex(0x100 + 24), 27);
}

class AIGoalSlot : public SimTest::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        StartSim();
        mCar = new AITest::Car;
        mAI = static_cast<AIVehicle*>(mCar->LoadBehavior(BEHAVIOR_MECHANIC_AI, UCrc32("AIVehicle"), Sim::Param()));
        ASSERT_NE(mAI, nullptr);
    }
    void TearDown() override {
        mCar->Kill();
        Frame(Sim::kTickStep);
        SimFixture::TearDown();
    }
    AITest::Car* mCar = nullptr;
    AIVehicle* mAI = nullptr;
};

TEST_F(AIGoalSlot, SetGoalWithTheCurrentNameRebuildsNothing) {
    EXPECT_EQ(mAI->GetGoalName(), UCrc32::kNull);
    EXPECT_EQ(mAI->GetActionName(), UCrc32::kNull);
    mAI->SetGoal(UCrc32("AIGoalNone"));
    AIGoal* goal = mAI->GetGoal();
    ASSERT_NE(goal, nullptr);
    goal->Update(0.1f);
    EXPECT_TRUE(mAI->IsCurrentAction(UCrc32("AIActionNone")));
    EXPECT_EQ(mAI->GetActionName(), UCrc32("AIActionNone"));
    mAI->SetGoal(UCrc32("AIGoalNone"));
    EXPECT_EQ(mAI->GetGoal(), goal);
    EXPECT_TRUE(mAI->IsCurrentAction(UCrc32("AIActionNone")));

    // A name no factory knows: the name without a goal.
    mAI->SetGoal(UCrc32("AIGoalUnbuilt"));
    EXPECT_EQ(mAI->GetGoal(), nullptr);
    EXPECT_TRUE(mAI->IsCurrentGoal(UCrc32("AIGoalUnbuilt")));
    EXPECT_FALSE(mAI->IsGoalAccomplished());
    EXPECT_EQ(mAI->GetActionName(), UCrc32::kNull);
    mAI->ClearGoal();
    EXPECT_EQ(mAI->GetGoalName(), UCrc32::kNull);
}

} // namespace
