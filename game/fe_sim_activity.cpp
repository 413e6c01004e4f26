// The front end's top activity: one local player, a time scale that follows
// the first view's camera, input never paused; the garage dyno's one car.
#include "game/fe_sim_activity.h"

#include "game/quick_game.h"
#include "sim/iface/input.h"
#include "sim/iface/player.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/sim/entity.h"
#include "world/collision/collision_mgr.h"

// Registers an activity under the name FESimActivity and runs the front end's simulation through
// it. Its state handler makes the one local player on the way to running, and its time handler
// turns the first view's camera scale into the simulation's. LoadSimCar hands its car to that
// player and UnloadSimCar finds it again only through the player, so no pointer to the car is kept
// here.
FESimActivity* FESimActivity::sFESimActivity = nullptr;
FESimActivity::Calls FESimActivity::sCalls;

FESimActivity::FESimActivity(const Sim::Param&) : Sim::Activity(3), Sim::ITimeManager(this), Sim::IStateManager(this) {
    sFESimActivity = this;
}

FESimActivity::~FESimActivity() {
    // A newer instance may have taken the pointer over by now; the test keeps an older one's death
    // from clearing it.
    if (sFESimActivity == this) sFESimActivity = nullptr;
}

Sim::IActivity* FESimActivity::Construct(Sim::Param param) { return new FESimActivity(param); }

Sim::State FESimActivity::OnManageState(Sim::State state) {
    // State 0 only moves on to 1. The player is made in the call that sees 1, so later calls in
    // the running state make no second one.
    if (state == 0) return 1;
    if (state == 1) {
        Sim::IEntity* entity = Sim::EntityFactory::CreateInstance(UCrc32("LocalPlayer"), Sim::Param());
        if (IPlayer* player = UCOM::QueryInterface<IPlayer>(entity)) {
            player->SetSettings(0);
            player->SetRenderPort(1);
        }
    }
    return Sim::kStateRunning;
}

float FESimActivity::OnManageTime(float, float) {
    const float scale = FirstViewTimeScale();
    if (scale >= 1.0f) return 1.0f;
    return scale < kMinTimeScale ? kMinTimeScale : scale;
}

ISimable* FESimActivity::LoadSimCar(const Attrib::Gen::pvehicle& vehicle, RideInfo* ride,
                                    const Physics::Info::PerformanceMatching* match) {
    if (sCalls.mCreateCar == nullptr) return nullptr;
    UMath::Vector3 position{kSimCarX, 0.0f, 0.0f};
    float ground = 0.0f;
    // Ground found at 2 m puts the car at 3 m; with none found y stays 0, without the lift.
    if (WCollisionMgr(0, 3).GetWorldHeightAtPoint(position, ground, nullptr)) position.y = ground + kSimCarLift;
    const UMath::Vector3 direction{1.0f, 0.0f, 0.0f};
    ISimable* car = sCalls.mCreateCar(vehicle, ride, match, this, position, direction, kSimCarFlags);
    if (car == nullptr) return nullptr;
    if (IPlayer* player = IPlayer::First(PLAYER_LOCAL)) car->Attach(player);
    // Held still until the dyno's run takes the controls.
    if (IInput* input = UCOM::QueryInterface<IInput>(car)) input->SetControlBrake(1.0f);
    return car;
}

void FESimActivity::UnloadSimCar() {
    IPlayer* player = IPlayer::First(PLAYER_LOCAL);
    ISimable* car = player ? player->GetSimable() : nullptr;
    if (car == nullptr) return;
    // Detached first, while the player still points at a live car.
    car->Detach(player);
    if (IVehicle* vehicle = UCOM::QueryInterface<IVehicle>(car)) vehicle->Deactivate();
    car->Kill();
}

namespace {
const Sim::ActivityFactory::Prototype sFESimActivityPrototype(UCrc32("FESimActivity"), &FESimActivity::Construct);
}
