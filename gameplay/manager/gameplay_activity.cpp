// GameplayActivity. The script runtime, the events and the race status of a
// session come with their own subsystems; until then the activity brackets
// the manager's session and ticks it.
#include "gameplay/manager/gameplay_activity.h"

#include "gameplay/gameplay_startup.h"
#include "gameplay/opponents.h"
#include "messages/message_kinds.h"
#include "sim/sim/sim_system.h"

GameplayActivity::GameplayActivity(const Sim::Param&) : Sim::Activity(0) {
    mTask = AddTask(kTaskSlot, 1.0f, 0.0f, Sim::kTaskOnceAFrame);
    Sim::ProfileTask(mTask, "GameplayActivity");
    if (GManager* m = GManager::mObj) m->BeginGameplay();
}

GameplayActivity::~GameplayActivity() {
    if (GManager* m = GManager::mObj) m->EndGameplay();
    GOpponentManager::Get().RemoveAllOpponents();
    RemoveTask(mTask);
    mTask = nullptr;
}

Sim::IActivity* GameplayActivity::Construct(Sim::Param param) { return new GameplayActivity(param); }

bool GameplayActivity::OnTask(HSIMTASK task, float seconds) {
    if (task != mTask) return false;
    MNotifySimTick(Sim::GetTime(), Sim::GetTimeStep()).Enqueue(Verude::kPortGameplay, 0);
    if (GManager* m = GManager::mObj) m->Update(seconds);
    return true;
}

namespace {
const Sim::ActivityFactory::Prototype sPrototype(UCrc32("GameplayActivity"), &GameplayActivity::Construct);
}
