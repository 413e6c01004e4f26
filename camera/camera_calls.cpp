// The camera calls of the simulation: the camera track at a frame's start and
// the camera update of every frame. Until the camera directors exist, player
// 1's view follows a car with the least mover.
#include <cstring>

#include "camera/camera.h"
#include "camera/camera_mover.h"
#include "camera/camera_shakers.h"
#include "camera/ice/ice_context.h"
#include "camera/ice_manager.h"
#include "camera/ice/ice_take_format.h"
#include "foundation/files/chunk_format.h"
#include "foundation/files/chunk_loader.h"
#include "foundation/files/chunk_walk.h"

#include "platform/os_report.h"
#include "render/engine/view.h"
#include "foundation/math/coord_sys.h"
#include "sim/iface/player.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"

#include "sim/iface/camera_calls.h"
#include "sim/sim/sim_system.h"

bool TrackCopCameraMover_IdleSim = false;

ICEManager TheICEManager;

void ICECameraMover::UpdateFrameBegin(float) {}

bool ICEManager::LoadICECameras(ICEChunk* root, uint32_t size, const char* file, DataFault* fault) {
    bool ok = ICELoadCameraSets(root, size, file, fault);
    if (mCameraMover) mCameraMover->RegisterShakeData();
    return ok;
}

void ICEManager::UnloadICECameras(ICEChunk* root, uint32_t size) { ICEUnloadCameraSets(root, size); }

namespace {

// A bundle's camera sets join the camera-track contexts while it is loaded. A
// damaged set is refused (the rest of the chunk still loads) and named.
int LoaderICECameras(bChunk* chunk) {
    if (chunk->GetID() != kICECamerasChunkId) return 0;
    DataFault fault;
    if (!TheICEManager.LoadICECameras(reinterpret_cast<ICEChunk*>(chunk->GetData()), chunk->GetSize(),
                                      bChunkLoadingBundleName(), &fault))
        OSReport("%s: camera sets refused: %s\n", bChunkLoadingBundleName(), fault.mText);
    return 1;
}

int UnloaderICECameras(bChunk* chunk) {
    if (chunk->GetID() != kICECamerasChunkId) return 0;
    TheICEManager.UnloadICECameras(reinterpret_cast<ICEChunk*>(chunk->GetData()), chunk->GetSize());
    return 1;
}

bChunkLoader sICECamerasLoader(kICECamerasChunkId, &LoaderICECameras, &UnloaderICECameras);

} // namespace

void ICEManager::Update(float time) {
    if (!mPaused) mTrackTime += time;
}

namespace {
// Made with the simulation, when the renderer has made player 1's camera.
FollowCarCameraMover* sPlayer1Mover = nullptr;
} // namespace

void Camera::UpdateAll(float dt) {
    UpdateCameraMovers(dt);
    UpdateCameraShakers(dt);
}

void CameraAI::Init() {
    if (sPlayer1Mover || !View::sViews[EVIEW_PLAYER1].mCamera) return;
    sPlayer1Mover = new FollowCarCameraMover(EVIEW_PLAYER1); // enables itself
    sPlayer1Mover->Update(0.0f);
}

void CameraAI::Shutdown() {
    delete sPlayer1Mover; // disables it
    sPlayer1Mover = nullptr;
}

void CameraAI::Update(float) {
    // Until the camera directors exist: player 1's view follows the first
    // local player's car, from the first simulation frame that has one.
    if (!View::sViews[EVIEW_PLAYER1].mCamera) return;
    const IRigidBody* body = nullptr;
    for (IPlayer* p : IPlayer::GetList(PLAYER_LOCAL))
        if (const ISimable* s = p->GetSimable(); s && (body = s->GetRigidBody()) != nullptr) break;
    if (!body) return;
    static bMatrix4 sTarget; // render space, read by the mover until the next update
    UMath::Matrix4 sim;
    body->GetMatrix4(sim);
    const UMath::Vector3& at = body->GetPosition();
    sim.v3 = UMath::Vector4{at.x, at.y, at.z, 1.0f};
    bMatrix4 simMatrix;
    static_assert(sizeof(simMatrix) == sizeof(sim));
    std::memcpy(&simMatrix, &sim, sizeof(simMatrix));
    CoordSys::SimToRender(sTarget, simMatrix);
    if (!sPlayer1Mover) sPlayer1Mover = new FollowCarCameraMover(EVIEW_PLAYER1); // enables itself
    sPlayer1Mover->SetTarget(&sTarget);
}

namespace {

void UpdateCameraTrack(float time) {
    TheICEManager.Update(time);
    if (ICECameraMover* mover = TheICEManager.GetCameraMover()) mover->UpdateFrameBegin(time);
}

const bool sInstalled = [] {
    Sim::CameraCalls& c = Sim::gCameraCalls;
    c.mUpdateCameraTrack = &UpdateCameraTrack;
    c.mUpdateCameraAI = &CameraAI::Update;
    c.mUpdateCameras = &Camera::UpdateAll;
    c.mUpdateCameraMovers = &UpdateCameraMovers;
    c.mRestartRace = [] {
        CameraMoverRestartRace();
        ResetCameraShakers();
    };
    return true;
}();

const Sim::SubSystem sCameraAI("CameraAI", &CameraAI::Init, &CameraAI::Shutdown);

} // namespace
