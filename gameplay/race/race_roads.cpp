// The race as the roads see it: the race status and parameters answering the
// navigators and the route search (shortcut markers, exemptions, reveals and
// pairs), and the race laid on the roads when it is set up.
#include "gameplay/race/race_status.h"

#include "foundation/base/name_hash.h"
#include "gameplay/objects/triggers.h"
#include "sim/iface/race_calls.h"
#include "world/roads/road_nav.h"

#include <vector>

namespace {

constexpr u32 kShortcutMinChance = stringhash32("ShortcutMinChance");
constexpr u32 kShortcutMaxChance = stringhash32("ShortcutMaxChance");

GRaceParameters* Parameters() { return GRaceStatus::fObj != nullptr ? GRaceStatus::fObj->GetRaceParameters() : nullptr; }

float MarkerFloat(const GMarker& m, u32 key) {
    const float* f = static_cast<const float*>(m.GetAttributePointer(key, 0));
    return f != nullptr ? *f : 0.0f;
}

const bool sInstalled = [] {
    Sim::RaceCalls& c = Sim::gRaceCalls;
    c.mRaceStatusExists = [] { return GRaceStatus::fObj != nullptr; };
    c.mHasRaceParameters = [] { return Parameters() != nullptr; };
    c.mGetShortcutPair = [](int n) { return GRaceStatus::fObj != nullptr ? GRaceStatus::fObj->GetShortcutPair(n) : 255; };
    c.mGetSideRouteShortcutNumber = [](int road) {
        return GRaceStatus::fObj != nullptr ? GRaceStatus::fObj->GetSideRouteShortcutNumber(road) : 255;
    };
    c.mIsShortcutRevealed = [](int n) { return GRaceStatus::fObj != nullptr && GRaceStatus::fObj->IsShortcutRevealed(n); };
    c.mGetNumShortcuts = [] { return Parameters() != nullptr ? int(Parameters()->GetNumShortcuts()) : 0; };
    c.mGetShortcut = [](int i, UMath::Vector3& position, UMath::Vector3& direction, float& minChance, float& maxChance) {
        GRaceParameters* p = Parameters();
        const GMarker* m = p != nullptr && i >= 0 ? p->GetShortcut(unsigned(i)) : nullptr;
        if (m == nullptr) return false;
        position = m->GetPosition(), direction = m->GetDirection();
        minChance = MarkerFloat(*m, kShortcutMinChance), maxChance = MarkerFloat(*m, kShortcutMaxChance);
        return true;
    };
    c.mGetNumBarrierExemptions = [] { return Parameters() != nullptr ? int(Parameters()->GetNumBarrierExemptions()) : 0; };
    c.mGetBarrierExemption = [](int i, UMath::Vector3& position, UMath::Vector3& direction) {
        GRaceParameters* p = Parameters();
        const GMarker* m = p != nullptr && i >= 0 ? p->GetBarrierExemption(unsigned(i)) : nullptr;
        if (m == nullptr) return false;
        position = m->GetPosition(), direction = m->GetDirection();
        return true;
    };
    return true;
}();

} // namespace

void DeleteRaceRoute(WRoadNav* route) { delete route; }

void GRaceStatus::SetShortcutPair(int a, int b) {
    if (a < 0 || a >= kMaxShortcuts || b < 0 || b >= kMaxShortcuts) return;
    mShortcutPairs[a] = u8(b);
    mShortcutPairs[b] = u8(a);
}

bool GRaceStatus::LayRaceOnRoads() {
    WRoadNetwork::ResetRaceSegments();
    GRaceParameters* p = mRaceParameters;
    if (p == nullptr) return false;
    UMath::Vector3 start, startDirection;
    p->GetStartPosition(start);
    p->GetStartDirection(startDirection);
    // Set-up time only: the goals are gathered once per race.
    std::vector<UMath::Vector3> goals, directions;
    for (unsigned i = 0; i < p->GetNumCheckpoints(); ++i) {
        const GTrigger* t = p->GetCheckpoint(i);
        if (t == nullptr) continue;
        goals.push_back(t->GetPosition());
        directions.push_back(t->GetDirection());
    }
    if (p->HasFinishLine()) {
        UMath::Vector3 finish, finishDirection;
        p->GetFinishPosition(finish);
        p->GetFinishDirection(finishDirection);
        goals.push_back(finish);
        directions.push_back(finishDirection);
    }
    if (mRaceRoute == nullptr) mRaceRoute = new WRoadNav();
    return WRoadNetwork::LayRaceRoute(start, startDirection, goals.data(), directions.data(), int(goals.size()), *mRaceRoute);
}
