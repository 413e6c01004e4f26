// Least forms of the top activities the game flow starts the simulation with:
// "FESimActivity" for the front end, "QuickGame" and "CareerGame" for races.
// Each reports the simulation running from its first tick; the race and
// front-end behaviour of the activities comes with their own code.
#include "foundation/base/name_hash.h"
#include "sim/sim/activity.h"
#include "sim/sim/sim_system.h"

namespace {

class TopActivityStandIn : public Sim::Activity, public Sim::IStateManager {
public:
    TopActivityStandIn() : Sim::Activity(1), Sim::IStateManager(this) {}
    Sim::State OnManageState(Sim::State) override { return Sim::kStateRunning; }
    bool ShouldPauseInput() override { return false; }
    static Sim::IActivity* Construct(Sim::Param) { return new TopActivityStandIn(); }
};

const Sim::ActivityFactory::Prototype sFESimActivity(UCrc32("FESimActivity"), &TopActivityStandIn::Construct);
const Sim::ActivityFactory::Prototype sQuickGame(UCrc32("QuickGame"), &TopActivityStandIn::Construct);
const Sim::ActivityFactory::Prototype sCareerGame(UCrc32("CareerGame"), &TopActivityStandIn::Construct);

} // namespace
