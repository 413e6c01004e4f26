// Least forms of the top activities the game flow starts the simulation with:
// "FESimActivity" for the front end, "QuickGame" and "CareerGame" for races.
// Each reports the simulation running from its first tick; a race activity
// first takes the race's start location and streams the track in around it,
// so the sections there are active before the first tick. The race and
// front-end behaviour of the activities comes with their own code.
#include "main/activities/top_activities.h"

#include "foundation/base/name_hash.h"
#include "platform/os_report.h"
#include "sim/sim/activity.h"
#include "sim/sim/sim_system.h"
#include "world/track/track_streamer.h"
#include "world/world_object.h"

namespace {

UMath::Vector3 sRaceStart{0.0f, 0.0f, 0.0f};
UMath::Vector3 sRaceStartDirection{0.0f, 0.0f, 1.0f};

class TopActivityStandIn : public Sim::Activity, public Sim::IStateManager {
public:
    explicit TopActivityStandIn(bool race) : Sim::Activity(1), Sim::IStateManager(this), mRace(race) {}
    Sim::State OnManageState(Sim::State) override {
        if (mRace && !mStarted) {
            mStarted = true;
            sRaceStart = UMath::Vector3{0.0f, 0.0f, 0.0f};
            World_DEBUGStartLocation(sRaceStart, sRaceStartDirection);
            OSReport("race start: (%.2f, %.2f, %.2f) facing (%.3f, %.3f, %.3f)\n", sRaceStart.x, sRaceStart.y, sRaceStart.z,
                     sRaceStartDirection.x, sRaceStartDirection.y, sRaceStartDirection.z);
            Sim::SetStream(sRaceStart, true);
            OSReport("race start: %d track sections active around it\n", TheTrackStreamer.GetNumSectionsActivated());
        }
        return Sim::kStateRunning;
    }
    bool ShouldPauseInput() override { return false; }
    static Sim::IActivity* ConstructFrontEnd(Sim::Param) { return new TopActivityStandIn(false); }
    static Sim::IActivity* ConstructRace(Sim::Param) { return new TopActivityStandIn(true); }

private:
    bool mRace;
    bool mStarted = false;
};

const Sim::ActivityFactory::Prototype sFESimActivity(UCrc32("FESimActivity"), &TopActivityStandIn::ConstructFrontEnd);
const Sim::ActivityFactory::Prototype sQuickGame(UCrc32("QuickGame"), &TopActivityStandIn::ConstructRace);
const Sim::ActivityFactory::Prototype sCareerGame(UCrc32("CareerGame"), &TopActivityStandIn::ConstructRace);

} // namespace

const UMath::Vector3& GetRaceStartPosition() { return sRaceStart; }
const UMath::Vector3& GetRaceStartDirection() { return sRaceStartDirection; }
