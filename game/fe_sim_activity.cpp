// The front end's top activity: one local player, a time scale that follows
// the first view's camera, input never paused. The garage's dyno car comes
// with the car objects.
#include "game/fe_sim_activity.h"

#include "game/quick_game.h"
#include "sim/iface/player.h"
#include "sim/sim/entity.h"

FESimActivity* FESimActivity::sFESimActivity = nullptr;

FESimActivity::FESimActivity(const Sim::Param&) : Sim::Activity(3), Sim::ITimeManager(this), Sim::IStateManager(this) {
    sFESimActivity = this;
}

FESimActivity::~FESimActivity() {
    if (sFESimActivity == this) sFESimActivity = nullptr;
}

Sim::IActivity* FESimActivity::Construct(Sim::Param param) { return new FESimActivity(param); }

Sim::State FESimActivity::OnManageState(Sim::State state) {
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

void FESimActivity::UnloadSimCar() {
    IPlayer* player = IPlayer::First(PLAYER_LOCAL);
    if (!player || !player->GetSimable()) return;
    // The dyno car is spawned and killed with the car objects.
}

namespace {
const Sim::ActivityFactory::Prototype sPrototype(UCrc32("FESimActivity"), &FESimActivity::Construct);
}
