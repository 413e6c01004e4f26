// Animation's view of the program around it: the renderer's frame number for
// the once-a-frame pose, the world's ground under a cinematic's origin and the
// track's position markers for the moment-scene choice.
#include "anim/anim_ctrl.h"
#include "anim/cinematics/anim_directory.h"
#include "anim/skeleton/anim_skeleton.h"
#include "render/engine/display.h"
#include "world/collision/collision_mgr.h"
#include "world/collision/world_collider.h"
#include "world/collision/world_math.h"
#include "world/track/track_data.h"

namespace {

// The closest road face under the point, else a segment 4,000 m up into the world.
bool WorldHeight(const float point[3], float& height, float normal[3]) {
    const UMath::Vector3 p{point[0], point[1], point[2]};
    WWorldPos pos(0.025f);
    if (pos.FindClosestFace(p, true) && pos.OnValidFace()) {
        UMath::Vector3 n;
        pos.UNormal(&n);
        height = WWorldMath::GetPlaneY(n, pos.GetFace().fPt0, p);
        normal[0] = n.x, normal[1] = n.y, normal[2] = n.z;
        return true;
    }
    const UMath::Vector4 segment[2] = {{p.x, p.y, p.z, 1.0f}, {p.x, p.y + 4000.0f, p.z, 1.0f}};
    WCollisionMgr::WorldCollisionInfo info;
    if (!WCollisionMgr(0, 3).CheckHitWorld(segment, info, 1) || info.fType != WCollisionMgr::WorldCollisionInfo::kFace)
        return false;
    height = info.fCollidePt.y;
    normal[0] = -info.fNormal.x, normal[1] = -info.fNormal.y, normal[2] = -info.fNormal.z;
    return true;
}

// The marker walk's visitor and context, for the one walk in progress (main thread).
void (*sVisit)(const AnimTrackMarkerView&, void*) = nullptr;
void* sVisitContext = nullptr;

// The loaded marker records carry no scenery-group list, so every marker takes part.
void WalkTrackMarkers(void (*visit)(const AnimTrackMarkerView&, void*), void* context) {
    sVisit = visit;
    sVisitContext = context;
    ForEachTrackPositionMarker(
        [](TrackPositionMarker* m, u32) {
            sVisit(AnimTrackMarkerView{m->mNameHash, CAnimMarker{m->mPosition, m->mHeading}, true}, sVisitContext);
            return true;
        },
        0);
}

const bool sInstalled = [] {
    gAnimTrackMarkers = &WalkTrackMarkers;
    gAnimFrameCounter = [] { return eFrameCounter; };
    gAnimWorldHeight = &WorldHeight;
    return true;
}();

} // namespace
