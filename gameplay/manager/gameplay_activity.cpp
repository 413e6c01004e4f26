// GameplayActivity: brackets the event, the race status, the script runtime
// and the manager's session around one world in play, and ticks the session.
#include "gameplay/manager/gameplay_activity.h"

#include "gameplay/gameplay_startup.h"
#include "gameplay/objects/activities.h"
#include "gameplay/objects/lua_attributes.h"
#include "gameplay/objects/runtime_instance.h"
#include "gameplay/opponents.h"
#include "gameplay/opponents/gevent.h"
#include "gameplay/race/race_status.h"
#include "messages/message_kinds.h"
#include "script/runtime/lua_bindery.h"
#include "script/runtime/lua_post_office.h"
#include "script/runtime/lua_runtime.h"
#include "script/runtime/script_gameplay_calls.h"
#include "sim/sim/sim_system.h"

namespace {

// What the script runtime asks of gameplay that gameplay can already answer.
GRuntimeInstance* FindInstanceForScripts(u32 key) {
    // Scripts may ask while no manager exists; they get null then, and the timer calls below do
    // nothing.
    return GManagerBase::mObj ? GManagerBase::mObj->FindInstance(key) : nullptr;
}
u32 InstanceKeyForScripts(const GRuntimeInstance* instance) { return instance ? instance->GetCollection() : 0; }
void SetTimerForScripts(const char* name, float seconds) {
    if (GManagerBase::mObj) GManagerBase::mObj->SetTimer(name, seconds);
}
void KillTimerForScripts(const char* name) {
    if (GManagerBase::mObj) GManagerBase::mObj->KillTimer(name);
}

// Fills empty slots only, so a call that was installed earlier stays, and running this for a
// second activity does not replace it.
void InstallScriptCalls() {
    Script::GameplayCalls& c = Script::gGameplayCalls;
    if (!c.mFindInstance) c.mFindInstance = &FindInstanceForScripts;
    if (!c.mInstanceKey) c.mInstanceKey = &InstanceKeyForScripts;
    if (!c.mSetTimer) c.mSetTimer = &SetTimerForScripts;
    if (!c.mKillTimer) c.mKillTimer = &KillTimerForScripts;
    GActivity::InstallScriptCalls();
}

} // namespace

// The order matters. The manager's first step runs before the event, race status and scripts
// exist, because it only picks the startup race. BeginGameplay comes last, because it starts
// activities and uses the race status.
GameplayActivity::GameplayActivity(const Sim::Param&) : Sim::Activity(0) {
    mTask = AddTask(kTaskSlot, 1.0f, 0.0f, Sim::kTaskOnceAFrame);
    Sim::ProfileTask(mTask, "GameplayActivity");
    GManager* m = GManager::mObj;
    if (m) m->PreBeginGameplay();
    GEvent::Init();
    GRaceStatus::Init();
    // The host's VM objects are about twice their console size: so is the pool.
    InstallScriptCalls();
    LuaRuntime::Init(2 * LuaRuntimeBase::kDefaultPoolSize, 2 * LuaRuntimeBase::kDefaultResetMargin);
    LuaPostOffice::Init();
    LuaBindery::Init();
    LuaAttributes::Init();
    // Both bindings need the Lua state that LuaRuntime::Init made, and the bindery and attributes
    // initialised before them.
    LuaBindery::BindToGameCode(LuaRuntimeBase::mObj->GetState());
    LuaAttributes::BindAccessors(LuaRuntimeBase::mObj->GetState());
    // Taken after both bindings and before BeginGameplay, so the session's activities have not run
    // yet.
    LuaRuntimeBase::mObj->TakeResetSnapshot();
    if (m) m->BeginGameplay();
}

// The event goes before the session ends. EndGameplay still finds the race status and script
// runtime, and the script parts are then shut down in the reverse of the order they were made in.
GameplayActivity::~GameplayActivity() {
    if (GRaceDatabase* db = GRaceDatabase::mObj) db->FreeCustomRaces();
    GEvent::Shutdown();
    if (GManager* m = GManager::mObj) m->EndGameplay();
    LuaAttributes::Shutdown();
    LuaBindery::Shutdown();
    LuaPostOffice::Shutdown();
    LuaRuntime::Shutdown();
    GRaceStatus::Shutdown();
    GOpponentManager::Get().RemoveAllOpponents();
    RemoveTask(mTask);
    mTask = nullptr;
}

Sim::IActivity* GameplayActivity::Construct(Sim::Param param) { return new GameplayActivity(param); }

bool GameplayActivity::OnTask(HSIMTASK task, float seconds) {
    if (task != mTask) return false;
    // The message is only queued here, so the manager's update below runs before a handler sees
    // this tick.
    MNotifySimTick(Sim::GetTime(), Sim::GetTimeStep()).Enqueue(Verude::kPortGameplay, 0);
    if (GManager* m = GManager::mObj) m->Update(seconds);
    return true;
}

namespace {
// Registers Construct under the hashed name during static initialisation, so the factory can make
// the activity without its caller knowing the class.
const Sim::ActivityFactory::Prototype sPrototype(UCrc32("GameplayActivity"), &GameplayActivity::Construct);
}
