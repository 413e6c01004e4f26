// The race activities' loading sequence, time scale and gates.
#include "game/quick_game.h"

#include "camera/camera.h"
#include "data/dal_manager.h"
#include "fe/engine/fe_services.h"
#include "fe/ingame/hud.h"
#include "fe/ingame/loading_screen.h"
#include "fe/ui/fe_manager.h"
#include "game/local_player.h"
#include "gameplay/gameplay_startup.h"
#include "gameplay/opponents.h"
#include "gameplay/race_status.h"
#include "platform/os_report.h"
#include "render/view.h"
#include "sim/iface/nis.h"
#include "sim/iface/player.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/sim/entity.h"
#include "world/track/track_streamer.h"
#include "world/world_object.h"

#include <cstring>

float Tweak_GameRired = 1.0f;

namespace {

constexpr int kDalLocalPlayers = 14026;
constexpr int kDalMultiplayerEvent = 3037;
constexpr float kGameBreakerScale = 0.25f;
// At these rates the drop from 1 to 0.25 takes 0.375 seconds and the way back 1.5, measured in the
// dt given to OnManageTime.
constexpr float kGameBreakerRate = 2.0f;  // scale per second into slow motion
constexpr float kRecoverRate = 0.5f;      // scale per second back out
constexpr float kMinTimeScale = 0.01f;

// Player labels; the localised strings come with the string tables.
const char kDefaultPlayerName[] = "Player";
const char kSecondPlayerName[] = "Player 2";

bool TrackLoadingNow() { return TheTrackStreamer.CheckLoadingBar(); }

IPlayer* FirstLocalPlayer() { return IPlayer::First(PLAYER_LOCAL); }

float Approach(float current, float target, float rate, float dt) {
    // A rate of zero or less means an immediate jump. Otherwise the step is limited so it cannot
    // pass the target: from 1.0 towards 0.25 at rate 2 and dt 0.1 gives 0.8, while from 0.3 it
    // stops at 0.25.
    if (rate <= 0.0f) return target;
    const float step = rate * dt;
    if (current < target) return current + step > target ? target : current + step;
    return current - step < target ? target : current - step;
}

} // namespace

// A replaceable hook that loading step 0 calls without a null test, so it must always point to a
// function.
bool (*QuickGame::sIsTrackLoading)() = &TrackLoadingNow;

float FirstViewTimeScale() {
    // Without a camera mover or a camera the multiplier is 1, which OnManageTime takes as no
    // request from the camera.
    ICameraMover* mover = View::sViews[EVIEW_PLAYER1].GetGameCameraMover();
    Camera* camera = mover ? mover->GetCamera() : nullptr;
    return camera ? camera->GetSimTimeMultiplier() : 1.0f;
}

QuickGame::QuickGame(const Sim::Param&)
    : Sim::Activity(5), Sim::ITimeManager(this), Sim::IStateManager(this), IGameState(this) {
    mTask = AddTask(11, 1.0f, 0.0f, Sim::kTaskEveryTick);
    Sim::ProfileTask(mTask, "QuickGame");
    // The world's debug start location (the race database's start-up race
    // comes with the race database); the track streams in around it before
    // the first tick, so the sections there are active when the race begins.
    World_DEBUGStartLocation(mStartPosition, mStartDirection);
    OSReport("race start: (%.2f, %.2f, %.2f) facing (%.3f, %.3f, %.3f)\n", mStartPosition.x, mStartPosition.y,
             mStartPosition.z, mStartDirection.x, mStartDirection.y, mStartDirection.z);
    Sim::SetStream(mStartPosition, true);
    OSReport("race start: %d track sections active around it\n", TheTrackStreamer.GetNumSectionsActivated());
    // Step 0 is logged here because OnBeginState runs only after a step has been completed.
    OSReport("quick game: loading step 0\n");
}

QuickGame::~QuickGame() {
    RemoveTask(mTask);
    mTask = nullptr;
}

Sim::IActivity* QuickGame::Construct(Sim::Param param) { return new QuickGame(param); }
Sim::IActivity* CareerGame::Construct(Sim::Param param) { return new CareerGame(param); }

bool QuickGame::OnTask(HSIMTASK task, float dt) {
    // The task has no work of its own; it is claimed here so that only other tasks reach the base
    // class.
    if (task == mTask) return true;
    return Sim::Activity::OnTask(task, dt);
}

Sim::State QuickGame::OnManageState(Sim::State state) {
    // Loading moves at most one step per call: the current step must be done before the next one
    // begins. The call that finishes the last step still returns 1, so CanSimulate is first
    // consulted on the following call.
    if ((state == 0 || state == 1) && mLoadingStep <= kLastLoadingStep) {
        if (IsStateDone()) {
            ++mLoadingStep;
            OnBeginState();
        }
        return 1;
    }
    // Asked again on each call, so a running race drops to state 4 while a movie, a load or a
    // pause holds it, and comes back afterwards.
    return CanSimulate() ? Sim::kStateRunning : 4;
}

bool QuickGame::IsStateDone() const {
    GRaceStatus* status = GRaceStatus::fObj;
    // This is a poll, repeated until it returns true, and despite the const it has effects in
    // steps 8 and 9.
    switch (mLoadingStep) {
    case 0:
        return !sIsTrackLoading();
    case 2:
        // A vehicle without the interface does not hold up the step, and with no vehicles the step
        // is done at once. Step 3 follows the same rule.
        for (IVehicle* v : IVehicle::GetList(VEHICLE_ALL))
            if (IAudible* a = UCOM::QueryInterface<IAudible>(v); a && !a->IsAudible()) return false;
        return true;
    case 3:
        for (IVehicle* v : IVehicle::GetList(VEHICLE_ALL))
            if (IRenderable* r = UCOM::QueryInterface<IRenderable>(v); r && !r->IsRenderable()) return false;
        return true;
    case 6:
        // Empty slots and HUDs of another class are skipped.
        for (int i = 0; i < IHud::kMaxHuds; ++i)
            if (FEngHud* hud = dynamic_cast<FEngHud*>(IHud::Get(i)); hud && !hud->AreResourcesLoaded()) return false;
        return true;
    case 7:
        return !(status && status->IsAudioLoading());
    case 8:
        // The pending start is cleared only once the models are in, because this return comes
        // first.
        if (status && status->IsModelsLoading()) return false;
        if (GManager::mObj) { // no start-up race exists yet
            GManager::mObj->mPendingStart = false;
            GManager::mObj->mPendingStartTime = 0.0f;
        }
        return true;
    case 9:
        // A handshake with the loading screen: the first poll normally announces that loading is
        // done and returns false, and later polls wait until the screen allows the exit.
        if (LoadingScreenBase::mAllowLoadingScreenToExit) return true;
        LoadingScreenBase::mDoneLoading = true;
        return false;
    case 10: {
        INIS* nis = UTL::Singleton<INIS>::Get();
        return nis == nullptr || nis->IsLoaded();
    }
    default:
        // Steps such as 1 and 4 do their work in OnBeginState and have nothing to wait for.
        return true;
    }
}

void QuickGame::OnBeginState() {
    // After the last step the counter stands one past kLastLoadingStep, which is logged as
    // running.
    if (mLoadingStep <= kLastLoadingStep) OSReport("quick game: loading step %d\n", mLoadingStep);
    else OSReport("quick game: running\n");
    switch (mLoadingStep) {
    case 1:
        // The players come first, then their cars.
        CreateOpponents();
        // Cars come from an optional hook; without one the race goes on with players only.
        if (sCreateCars != nullptr) sCreateCars(this, mStartPosition, mStartDirection);
        break;
    case 4:
        for (const char* name : {"AvoidableManager", "AICopManager", "AITrafficManager", "AIParkedCarSpawner",
                                 "PathFinder", "GameplayActivity", "Gps", "NISListenerActivity", "CrowdAnimActivity"})
            Sim::ActivityFactory::CreateInstance(UCrc32(name), Sim::Param());
        break;
    default:
        break; // the audio and render commits have no listener yet
    }
}

void QuickGame::CreateOpponents() {
    // Stays 1 if the lookup leaves the variable untouched.
    int players = 1;
    gTheDALManager.GetInt(kDalLocalPlayers, players);
    GOpponentManager& opponents = GOpponentManager::Get();
    // Clears entries from an earlier call so that local players are not listed twice.
    opponents.RemoveAllOpponents();
    // Every player exists before any HUD is chosen, so the first one's HUD is
    // already the split-screen one when there are two.
    IPlayer* made[2] = {};
    // Limits the count to the two slots of the array: 5 becomes 2 and -1 becomes 0.
    const int count = players < 0 ? 0 : players > 2 ? 2 : players;
    for (int i = 0; i < count; ++i)
        made[i] = UCOM::QueryInterface<IPlayer>(Sim::EntityFactory::CreateInstance(UCrc32("LocalPlayer"), Sim::Param()));
    for (int i = 0; i < count; ++i) {
        IPlayer* player = made[i];
        if (!player) continue;
        const char* name = i == 0 ? kDefaultPlayerName : kSecondPlayerName;
        GOpponent* opponent = opponents.CreateLocalHumanOpponent(name, opponents.GetNextOfflineID());
        if (auto* human = UCOM::QueryInterface<GILocalHumanOpponent>(static_cast<GIOpponent*>(opponent)))
            human->SetPlayer(player);
        player->SetControllerPort(FEManager::GetPlayersJoystickPort(i));
        // Must come before ResetHudType, which gives up on a negative settings index and uses the
        // index to choose the split-screen HUD.
        player->SetSettings(i);
        player->SetRenderPort(i == 0 ? 1 : -1);
        player->ResetHudType();
        OSReport("quick game: local player %d: controller port %d, render port %d, settings index %d, opponent %d\n",
                 i, player->GetControllerPort(), player->GetRenderPort(), player->GetSettingsIndex(),
                 opponent ? opponent->GetOfflineID() : -1);
    }
}

float QuickGame::OnManageTime(float dt, float scale) {
    int multiplayer = 0;
    gTheDALManager.GetInt(kDalMultiplayerEvent, multiplayer);
    // The checks run in order of priority: a multiplayer event fixes the scale at 1, then the
    // tweak overrides everything below it, then the camera, and last the game breaker.
    if (multiplayer != 0) return 1.0f;
    if (Tweak_GameRired != 1.0f) return Tweak_GameRired;
    const float camera = FirstViewTimeScale();
    if (camera < 1.0f) {
        // A camera slowdown is applied directly and drops the memory of the game breaker, so time
        // later jumps back to 1 instead of easing, unless the game breaker is active. The floor
        // turns a multiplier of 0 into 0.01.
        mSlowMotion = false;
        return camera < kMinTimeScale ? kMinTimeScale : camera;
    }
    float target = 1.0f, rate = 0.0f;
    IPlayer* first = FirstLocalPlayer();
    if (UTL::Singleton<INIS>::Exists()) {
        // The rate is still 0 here, so Approach returns to full speed at once while an INIS
        // exists.
        target = 1.0f;
    } else if (first && first->InGameBreaker()) {
        target = kGameBreakerScale;
        rate = kGameBreakerRate;
        // Remembers that the slowdown came from the game breaker, so that its end is eased by the
        // branch below until the scale is back at 1.
        mSlowMotion = true;
    } else if (mSlowMotion && scale < 1.0f) {
        rate = kRecoverRate;
    } else {
        mSlowMotion = false;
    }
    return Approach(scale, target, rate, dt);
}

bool QuickGame::CanSimulate() const {
    // Any one of these gates stops the simulation; objects that do not exist hold nothing up.
    if (TrackCopCameraMover_IdleSim || FEAnyMovieScreen::sIsMoviePlaying) return false;
    if (INIS* nis = UTL::Singleton<INIS>::Get(); nis && (!nis->IsLoaded() || nis->InMovie())) return false;
    if (GRaceStatus::fObj && GRaceStatus::fObj->IsLoading()) return false;
    if (GManager::mObj && GManager::mObj->mWarpPending) return false;
    return !DALPauseStates::ShouldPause();
}

bool QuickGame::ShouldPauseInput() {
    // Input, and with it the local player's rumble through GameInputPaused, stays off in every
    // state but running.
    if (Sim::GetState() != Sim::kStateRunning) return true;
    if (INIS* nis = UTL::Singleton<INIS>::Get(); nis && !nis->GetDrawHud()) return true;
    return cFEng::Get().IsPackageInControl(GetLoadingScreenPackageName());
}

void QuickGame::RaceReset() {
    IPlayer* first = FirstLocalPlayer();
    // The test matters because the call is a toggle: on an idle player it could start the game
    // breaker. With mSlowMotion cleared as well, time returns to 1 without easing.
    if (first && first->InGameBreaker()) first->ToggleGameBreaker();
    mSlowMotion = false;
}

int QuickGame::OnQueryVehicleCache(const IVehicle* vehicle, const IVehicleCache*) const {
    // Gives 0 for a vehicle that is some player's own car and 1 for any other, a null vehicle
    // included.
    for (IPlayer* p : IPlayer::GetList(PLAYER_ALL))
        if (ISimable* s = p->GetSimable(); s && vehicle && UCOM::ComparePtr(s, vehicle)) return 0;
    return 1;
}

namespace {
// Each class is registered under its own name, so the activity factory can construct either from
// the hash of that name.
const Sim::ActivityFactory::Prototype sQuickGame(UCrc32("QuickGame"), &QuickGame::Construct);
const Sim::ActivityFactory::Prototype sCareerGame(UCrc32("CareerGame"), &CareerGame::Construct);
} // namespace
