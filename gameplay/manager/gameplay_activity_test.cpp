// GameplayActivity in a running simulation: it begins gameplay when made,
// tells "Gameplay" the time and updates the manager on its task, and ends
// gameplay when the simulation sweeps it away.
#include "gameplay/manager/gameplay_activity.h"

#include "gameplay/manager/gmanager.h"
#include "gameplay/opponents/gevent.h"
#include "gameplay/race/race_status.h"
#include "messages/handler.h"
#include "messages/message_kinds.h"
#include "messages/message_system.h"
#include "script/runtime/lua_runtime.h"
#include "sim/sim/sim_test_support.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Shared by the recording manager, the tick handler and the test, so the order of entries shows
// the order of events across them. SetUp empties it.
std::vector<std::string> sLog;

// The manager's session steps, recorded in place of the real ones.
class RecordingManager : public GManager {
public:
    // Each step notes whether the event, race status and the script runtime exist at that moment.
    static std::string Scripts() {
        // Gives a suffix such as " event race scripts" when all three exist, or an empty string
        // when none does, so one comparison checks both the step and what was alive during it.
        return std::string(GEvent::Exists() ? " event" : "") + (GRaceStatus::fObj ? " race" : "") +
               (LuaRuntimeBase::mObj ? " scripts" : "");
    }
    void PreBeginGameplay() override { sLog.push_back("pre" + Scripts()); }
    void BeginGameplay() override { sLog.push_back("begin" + Scripts()); }
    void EndGameplay() override { sLog.push_back("end" + Scripts()); }
    void Update(float seconds) override { sLog.push_back("update " + std::to_string(seconds)); }

protected:
    // The session steps that would need this storage are replaced above, so none is provided.
    void* AllocateInstanceMap(unsigned) override { return nullptr; }
    void* AllocateObjectStateBuffer(unsigned) override { return nullptr; }
};

void OnSimTick(const MNotifySimTick& m) {
    sLog.push_back("tick " + std::to_string(m.GetSimTime()) + " " + std::to_string(m.GetTimeStep()));
}

// Puts the recording manager in place of the global one for each test and restores the previous
// pointers afterwards.
class GameplayActivityTest : public SimTest::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        Verude::Init();
        sLog.clear();
        mPrevious = GManager::mObj;
        mPreviousBase = GManagerBase::mObj;
        // Both pointers are set: the activity reaches the manager through GManager::mObj, the
        // script calls through GManagerBase::mObj.
        GManager::mObj = &mManager;
        GManagerBase::mObj = &mManager;
        mHandler = Verude::Handler::Create<MNotifySimTick>(&OnSimTick, Verude::kPortGameplay, 0);
    }
    void TearDown() override {
        Verude::Handler::Destroy(mHandler);
        // Runs before the old pointers return, so anything the simulation ends here still meets
        // the recording manager.
        SimFixture::TearDown();
        GManager::mObj = mPrevious;
        GManagerBase::mObj = mPreviousBase;
    }
    RecordingManager mManager;
    GManager* mPrevious = nullptr;
    GManagerBase* mPreviousBase = nullptr;
    Verude::HHANDLER mHandler = nullptr;
};

// Follows one activity from the factory to its deletion and reads each stage from the log.
TEST_F(GameplayActivityTest, BeginsTicksAndEndsGameplay) {
    StartSim();
    Sim::IActivity* activity = Sim::ActivityFactory::CreateInstance(UCrc32("GameplayActivity"), Sim::Param());
    ASSERT_NE(activity, nullptr);
    // "pre" has no suffix because nothing else had been made by then.
    EXPECT_EQ(sLog, (std::vector<std::string>{"pre", "begin event race scripts"}))
        << "gameplay begins with the activity, the event, race status and script runtime made between";
    ASSERT_NE(static_cast<GameplayActivity*>(activity)->GetTask(), nullptr);

    // Drops "pre", which leaves the begin entry at index 0. The loop then runs until one more
    // entry arrives, ten frames at most.
    sLog.erase(sLog.begin());
    for (int i = 0; i < 10 && sLog.size() < 2; ++i) Frame(Sim::kTickStep); // until the simulation runs
    // The one frame that ran the task added two entries: the update made directly and the tick
    // delivered from the queue after it.
    ASSERT_EQ(sLog.size(), 3u);
    EXPECT_EQ(sLog[1], "update " + std::to_string(Sim::kTickStep));
    EXPECT_EQ(sLog[2], "tick " + std::to_string(Sim::GetTime()) + " " + std::to_string(Sim::kTickStep))
        << "the time the scripts are told, delivered with the queue";
    // The activity's own task was checked to be non-null above, so a null handle is a foreign one
    // and must be refused.
    EXPECT_FALSE(static_cast<GameplayActivity*>(activity)->OnTask(nullptr, Sim::kTickStep)) << "another task is not its own";

    activity->Release();
    Frame(Sim::kTickStep); // the sweep deletes it
    ASSERT_FALSE(sLog.empty());
    EXPECT_EQ(sLog.back(), "end race scripts") << "the event goes first, race status and scripts after gameplay";
    EXPECT_EQ(LuaRuntimeBase::mObj, nullptr);
    EXPECT_FALSE(GEvent::Exists());
    EXPECT_EQ(GRaceStatus::fObj, nullptr);
    // The begin entry was kept in the log, so a count of 1 shows that the frames did not begin
    // gameplay again.
    EXPECT_EQ(std::count(sLog.begin(), sLog.end(), "begin event race scripts"), 1);
}

} // namespace
