// Fuzz target: a world map chunk's payload from arbitrary bytes, resolved in
// place, its road group read by the network; an accepted network is walked
// as navigation walks it (every node's through roads and junction entrances,
// points along every segment, every profile's lanes).
#include "foundation/files/chunk_format.h"
#include "foundation/files/ugroup.h"
#include "world/roads/road_network.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace {

volatile float gSink;

void Walk() {
    float sum = 0.0f;
    for (int i = 0; i < WRoadNetwork::fNumNodes; ++i) {
        const WRoadNode& n = WRoadNetwork::GetNode(i);
        sum += WRoadNetwork::IsDecisionNode(&n) ? 1.0f : 0.0f;
        if (WRoadSegment* s = WRoadNetwork::GetNextDriveSegment(n, -1)) sum += float(s->mIndex);
        for (unsigned k = 0; k < n.mNumSegments; ++k)
            sum += float(WRoadNetwork::GetRightMostTrafficEntrance(i, n.mSegmentIndex[k]));
    }
    for (int i = 0; i < WRoadNetwork::fNumSegments; ++i) {
        const WRoadSegment& s = WRoadNetwork::GetSegment(i);
        UMath::Vector3 p, v, closest;
        for (float t : {0.0f, 0.5f, 1.0f}) {
            WRoadNetwork::GetPointAndVecOnSegment(s, t, p, v);
            sum += p.x + v.z;
        }
        float t = WRoadNetwork::GetSegmentPointIntersect(s, UMath::Vector3{p.x + 3.0f, p.y, p.z}, closest, true);
        WRoadNetwork::GetPointOnSegment(s, t, closest);
        sum += WRoadNetwork::FindClosestOnSpline(UMath::Vector3{p.x + 3.0f, p.y, p.z}, closest, t, 1.0f, i);
        const WRoadNode& n0 = WRoadNetwork::GetSegmentOppNode(s, WRoadNetwork::GetNode(s.mNodeIndex[1]));
        sum += n0.mPosition[0];
    }
    for (int i = 0; i < WRoadNetwork::fNumProfiles; ++i) {
        const WRoadProfile& p = WRoadNetwork::GetProfile(i);
        for (int lane = 0; lane < p.mNumLanes; ++lane) sum += p.GetRelativeLaneOffset(lane, lane & 1);
        sum += float(p.GetNthTrafficLane(1, true) + p.GetNthTrafficLaneFromCurb(0, false) + p.GetNumTrafficLanes(true));
    }
    gSink = sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Loaded data holds 32-bit addresses: a static block lies low in this program.
    alignas(16) static unsigned char sChunk[1 << 17];
    if (size > sizeof sChunk - 8) return 0;
    bChunk* chunk = reinterpret_cast<bChunk*>(sChunk);
    chunk->mID = 0x3B800;
    chunk->mSize = uint32_t(size);
    std::memcpy(sChunk + 8, data, size);
    DataFault fault;
    const UGroup* map = UGroupResolveChunkTree(chunk, fault);
    if (map == nullptr) return 0;
    if (WRoadNetwork::Init(map, fault) && WRoadNetwork::fValid) Walk();
    WRoadNetwork::Shutdown();
    return 0;
}
