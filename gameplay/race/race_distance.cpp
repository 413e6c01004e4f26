// Distances along the race route: node distances read back at any point of a
// road segment, the stretch lengths by lap, and distances to planes.
#include "gameplay/race/race_status.h"

#include "world/roads/road_nav.h"
#include "world/roads/road_network.h"

#include <cmath>

float GRaceStatus::GetSegmentLength(int index, int lap) const {
    if (index < 0 || index >= mRoute.mSegmentCount || index >= GRaceRoute::kMaxSegments) return 0.0f;
    float length = mRoute.mSegmentLengths[index];
    if (index == 0 && lap > 0) length += mRoute.mLapLength - mRoute.mFirstLapLength;
    return length;
}

float GRaceStatus::DATAtCheckpoint(int checkpoint) const {
    float d = 0.0f;
    for (int i = 0; i < checkpoint && i < mRoute.mSegmentCount; ++i) d += GetSegmentLength(i, 1);
    return d;
}

bool GRaceStatus::GetNodeRaceDistance(unsigned short node, float* out) const {
    const auto it = mNodeDistances.find(node);
    if (it == mNodeDistances.end()) {
        *out = 0.0f;
        return false;
    }
    *out = it->second;
    return true;
}

namespace GRace {

bool GetRaceDistance(float& out, short segment, float t, unsigned char direction) {
    out = 0.0f;
    const GRaceStatus* status = GRaceStatus::fObj;
    if (!status || !status->HasCurrentRace()) return false;
    // The segment and direction come from navigators and cookies: refuse what
    // the network does not hold instead of reading past its table.
    if (!WRoadNetwork::fSegments || segment < 0 || segment >= WRoadNetwork::fNumSegments || direction > 1)
        return false;
    const WRoadSegment& s = WRoadNetwork::GetSegment(segment);
    float start, end;
    if (!status->GetNodeRaceDistance(s.mNodeIndex[direction ^ 1], &start)) return false;
    if (!status->GetNodeRaceDistance(s.mNodeIndex[direction], &end)) return false;
    const float lap = status->GetRoute().mLapLength;
    // A segment across the line runs from the end of one lap into the next.
    const float span = end < start ? end + (lap - start) : end - start;
    out = start + t * span;
    if (status->GetRaceFigures().mLooping && lap > 0.0f) out = std::fmod(out, lap);
    return true;
}

bool GetRaceDistanceAtNavCookie(float& out, unsigned short segmentWord, unsigned short parameter) {
    return GetRaceDistance(out, static_cast<short>(segmentWord >> 1), static_cast<float>(parameter) / 65535.0f,
                           static_cast<unsigned char>(segmentWord & 1));
}

bool GetRaceDistanceAtNav(float& out, const WRoadNav* nav) {
    out = 0.0f;
    if (!nav || !nav->fValid) return false;
    return GetRaceDistance(out, nav->fSegmentInd, nav->fSegmentParam, static_cast<unsigned char>(nav->fHeadingEnd));
}

bool GetRaceDistanceAtPoint(float& out, const UMath::Vector3& point) {
    out = 0.0f;
    // Set-up only (a race's sectors), so one navigator made here is enough.
    WRoadNav nav;
    nav.SetPathType(WRoadNav::kPathRacer);
    nav.fRaceFilter = WRoadNetwork::fValidRaceFilter;
    nav.InitAtPoint(point, UMath::Vector3{0.0f, 0.0f, 0.0f}, true, 0.0f);
    return GetRaceDistanceAtNav(out, &nav);
}

void CrashPlaceAt(const UMath::Vector3& car, UMath::Vector3& position, UMath::Vector3& direction) {
    position = car;
    direction = {0.0f, 0.0f, 1.0f};
    // Only when a car is wrecked, so one navigator made here is enough.
    WRoadNav nav;
    nav.InitAtPoint(car, UMath::Vector3{0.0f, 0.0f, 0.0f}, true, 0.0f);
    if (!nav.fValid) return;
    position = nav.fPosition;
    const UMath::Vector3 off{car.x - position.x, car.y - position.y, car.z - position.z};
    const float length = UMath::fpu::Length(off);
    // On the road's line the offset has no direction: the default stands.
    if (length <= 1e-6f) return;
    direction = {-off.z / length, off.y / length, off.x / length};
}

float SignedDistanceToPlane(const UMath::Vector3& p, const UMath::Vector3& q, const UMath::Vector3& n) {
    const float length = UMath::fpu::Length(n);
    if (length <= 0.0f) return 0.0f;
    return ((p.x - q.x) * n.x + (p.y - q.y) * n.y + (p.z - q.z) * n.z) / length;
}

} // namespace GRace
