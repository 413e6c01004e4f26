// The camera-track bindings: what the engine asks of the game answered from
// the camera record, the followed car's anchor, the cinematic and the world.
#include "camera/ice_user/ice_user.h"

#include "camera/ice_user/ice_user_channels.h"
#include "camera/ice_user/generic_cameras_format.h"

#include "camera/ice/ice_context.h"
#include "camera/ice/ice_math.h"
#include "camera/ice/ice_take_format.h"
#include "foundation/files/chunk_format.h"
#include "foundation/files/chunk_loader.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/math/coord_sys.h"
#include "platform/os_report.h"
#include "render/engine/view.h"
#include "sim/attrib/attrib.h"
#include "sim/attrib/database.h"
#include "sim/iface/ice_scene.h"
#include "sim/iface/nis.h"
#include "world/collision/collision_mgr.h"
#include "world/scenery/screen_effects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Start-up makes the timer, scene, generic and world bindings once, hands them to TheICEManager
// and then adds the effect channels. Camera groups go in as hashes of names read from attribute
// collections, and the same hash later finds the name again by a fresh walk of those collections.
// Camera sets arrive through a chunk-loader pair. While a take drives a view, User_ICECameraMover
// passes the frame time to an ICECameraMover, which was given wrappers that convert between the
// engine's vectors and the game's. World queries turn render-space points into simulation space
// first, and game hooks that are null give fixed fallback answers.
bool sUserInitialized = false;

// The cameras' segment and height queries (as the movers' gap services).
constexpr u32 kSegmentMask = 0x80, kSegmentMode = 3;
constexpr u32 kHeightMask = 0, kHeightMode = 3;

float PreviousCpuFrameRate = 0.0f;
float PreviousGpuFrameRate = 0.0f;

bVector3 ToB(const ICE::Vector3& v) { return bVector3(v.x, v.y, v.z); }

// The type tag stands in for a run-time cast: the two Resolve methods cast a view's mover to
// CameraMover only after this test. A view without a mover answers false.
bool IsICEMover(const ICameraMover* m) { return m && m->GetType() == CM_ICE; }

// The camera name of each `nis_generic_cameras` collection in the database's
// order, until visit answers true; null names are skipped.
template <class Visit>
void ForEachGenericCamera(Visit visit) {
    Attrib::Database* db = Attrib::Database::Get();
    const Attrib::Class* cls = db ? db->GetClass(GenericCameras::kClassKey) : nullptr;
    // The records are read through a cast to Layout, so a class with a smaller stored layout would
    // be read past its end. Such a class, or a missing database, yields no names.
    if (!cls || cls->GetLayoutSize() < sizeof(GenericCameras::Layout)) return;
    // Key 0 marks the end of the collections.
    for (Attrib::Key k = cls->GetFirstCollection(); k != 0; k = cls->GetNextCollection(k)) {
        const Attrib::Instance record(cls->GetCollection(k));
        const auto* layout = static_cast<const GenericCameras::Layout*>(record.GetLayoutPointer());
        const char* name = layout ? layout->mCameraName.Get() : nullptr;
        if (name && visit(name)) return;
    }
}

// The group name of each valid `feicecameras` collection, until visit answers true.
template <class Visit>
void ForEachFECamera(Visit visit) {
    Attrib::Database* db = Attrib::Database::Get();
    const Attrib::Class* cls = db ? db->GetClass(GenericCameras::kFEClassKey) : nullptr;
    // The test covers the whole 12-byte take record, although the walk uses the name alone.
    if (!cls || cls->GetLayoutSize() < sizeof(GenericCameras::FELayout)) return;
    for (Attrib::Key k = cls->GetFirstCollection(); k != 0; k = cls->GetNextCollection(k)) {
        const Attrib::Instance record(cls->GetCollection(k));
        const auto* layout = static_cast<const GenericCameras::FELayout*>(record.GetLayoutPointer());
        const char* name = layout ? layout->mName.Get() : nullptr;
        if (!record.IsValid() || !name) continue;
        // The buffer lives for one pass of the loop, so a visitor must hash or copy the name
        // before it returns.
        char full[GenericCameras::kFEGroupNameBytes];
        GenericCameras::FEGroupName(name, full, sizeof full);
        if (visit(static_cast<const char*>(full))) return;
    }
}

} // namespace

// The visitor answers false to keep the walk going to the last collection. The group key must come
// from the same hash that GetNameOfSceneHash compares, or the group could not be named later.
void User_ICEGenericManager::InitCameraGroups() {
    ForEachGenericCamera([](const char* name) {
        TheICEContextManager.AddCameraGroup(GenericCameras::kGenericContext, ICE::StringHash(name));
        return false;
    });
}

// The caller's buffer must hold 20 bytes. "Unknown" goes in first, so a hash that matches nothing
// still leaves a terminated string. Nothing is cached: a lookup hashes the names one by one and
// stops at the first match, so of two names with the same hash the earlier one in the database
// wins.
void User_ICEGenericManager::GetNameOfSceneHash(unsigned hash, char* name) {
    constexpr size_t kNameBytes = 20;
    std::snprintf(name, kNameBytes, "Unknown");
    bool found = false;
    ForEachGenericCamera([&](const char* camera) {
        if (ICE::StringHash(camera) != hash) return false;
        std::snprintf(name, kNameBytes, "%s", camera);
        found = true;
        return true;
    });
    // Front-end takes are named only while the front end runs.
    if (found || !ICE::User::gGameFlowState || ICE::User::gGameFlowState() != ICE::User::kGameFlowFrontEnd) return;
    ForEachFECamera([&](const char* full) {
        if (ICE::StringHash(full) != hash) return false;
        // Cut to the engine's buffer: the group's name is hashed whole, then shortened.
        const size_t n = std::min(std::strlen(full), kNameBytes - 1);
        // The prefix takes 9 of the 19 characters, which leaves 10 for the take: a take called
        // mainmenucam comes out as FEICECAM_MAINMENUCA.
        std::memcpy(name, full, n);
        name[n] = '\0';
        return true;
    });
}

void ICE::User::ConvertVector3(ICE::Vector3* out, const bVector3* in) { *out = ICE::Vector3(in->x, in->y, in->z); }

// Rows are copied to rows without transposing, so the translation stays in row 3.
void ICE::User::ConvertMatrix4(ICE::Matrix4* out, const bMatrix4* in) {
    for (int r = 0; r < 4; ++r) out->v[r] = ICE::Vector4((*in)[r].x, (*in)[r].y, (*in)[r].z, (*in)[r].w);
}

void ICE::User::Init() {
    if (sUserInitialized) return;
    // Set before the work starts, so a nested or repeated call returns at once and no binding is
    // registered twice.
    sUserInitialized = true;
    TheICEManager.Init();
    TheICEManager.Register(new User_ICETimer);
    TheICEManager.Register(new User_ICESceneManager);
    TheICEManager.Register(new User_ICEGenericManager);
    TheICEManager.Register(new User_ICEWorldManager);
    RegisterChannels();
}

bool ICE::User::IsInitialized() { return sUserInitialized; }

void ICE::User::AddFrontEndCameraGroups() {
    ForEachFECamera([](const char* full) {
        TheICEContextManager.AddCameraGroup(GenericCameras::kFEContext, ICE::StringHash(full));
        return false;
    });
}

void ICE::User::RegisterChannels() {
    // Call this once: it makes new handlers each time, and the guard against repeats is the flag
    // in Init. Without a channel manager no handler is added, which is why Init runs the manager's
    // own Init first.
    ICEChannelManager* channels = TheICEManager.GetChannelManager();
    if (!channels) return;
    channels->RegisterChannel(new ICEUserChannelLens);
    channels->RegisterChannel(new ICEUserChannelFade);
    channels->RegisterChannel(new ICEUserChannelLetterBox);
    channels->RegisterChannel(new ICEUserChannelEvents);
    channels->RegisterChannel(new ICEUserChannelOverlays);
    channels->RegisterChannel(new ICEUserChannelFocus);
    channels->RegisterChannel(new ICEUserChannelRawFocus);
    channels->RegisterChannel(new ICEUserChannelFreezeBomb);
    channels->RegisterChannel(new ICEUserChannelLensFlare);
    channels->RegisterChannel(new ICEUserChannelColour);
    channels->RegisterChannel(new ICEUserChannelGradFilter);
    channels->RegisterChannel(new ICEUserChannelAnchorFreeze);
    channels->RegisterChannel(new ICEUserChannelSmoke);
}

int LoaderICECameras(bChunk* chunk) {
    if (chunk->GetID() != kICECamerasChunkId) return 0;
    DataFault fault;
    // The return value tells whose chunk it is, not whether the load worked: refused sets are
    // reported with the bundle's name and the fault text, and the chunk still answers 1.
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

namespace {
bChunkLoader sICECamerasLoader(kICECamerasChunkId, &LoaderICECameras, &UnloaderICECameras);
}

float User_ICETimer::GetFrameRate() {
    return PreviousCpuFrameRate < PreviousGpuFrameRate ? PreviousCpuFrameRate : PreviousGpuFrameRate;
}

// The cinematic carries no avatars yet: every avatar is the identity at the origin.
const ICE::Matrix4* User_ICESceneManager::GetAvatarOrientation(int, bool) {
    ICE::Identity(&mAvatar);
    return &mAvatar;
}

const ICE::Vector3* User_ICESceneManager::GetAvatarPosition(int, bool) {
    mPosition = ICE::Vector3();
    return &mPosition;
}

// The scene directory is the animation layer's; without it no scene is known.
unsigned User_ICESceneManager::GetSceneCount() {
    const ICE::User::SceneDirectoryCalls& d = ICE::User::gSceneDirectoryCalls;
    return d.mSceneCount ? d.mSceneCount() : 0;
}

unsigned User_ICESceneManager::GetSceneHash(unsigned i) {
    const ICE::User::SceneDirectoryCalls& d = ICE::User::gSceneDirectoryCalls;
    // GetSceneCount gives 0 when its hook is null, so no index passes then even if the hash hook
    // is installed. With 3 scenes, indices 0 to 2 reach the hook and 3 answers 0.
    return d.mSceneHash && i < GetSceneCount() ? d.mSceneHash(i) : 0;
}

void User_ICESceneManager::GetNameOfSceneHash(unsigned hash, char* name) {
    const ICE::User::SceneDirectoryCalls& d = ICE::User::gSceneDirectoryCalls;
    if (d.mNameOfSceneHash && d.mNameOfSceneHash(hash, name)) return;
    // Reached when the hook is null or answers false, so it replaces whatever the hook may have
    // written. Hash 0x1a2b becomes 0x00001a2b, 10 characters, well within the 20 bytes.
    std::snprintf(name, 20, "0x%08x", hash);
}

int User_ICESceneManager::GetSceneContext(unsigned hash) {
    const ICE::User::SceneDirectoryCalls& d = ICE::User::gSceneDirectoryCalls;
    return d.mSceneContext ? d.mSceneContext(hash) : 0;
}

ICEScene* User_ICESceneManager::GetActiveScene() {
    INIS* nis = UTL::Singleton<INIS>::Get();
    // A cinematic that exists but is not playing counts as no scene. ReleaseScene makes no such
    // test and releases it in either state.
    return nis && nis->IsPlaying() ? nis->GetScene() : nullptr;
}

void User_ICESceneManager::ReleaseScene() {
    if (INIS* nis = UTL::Singleton<INIS>::Get()) nis->Release();
}

void User_ICEWorldManager::ResetEffects() { FlushAccumulationBuffer(); }

bool User_ICEWorldManager::SegmentCollideWithWorld(const ICE::Vector3* a, const ICE::Vector3* b) {
    bVector3 sa, sb;
    // The engine works in render space and the collision manager in simulation space, so both ends
    // must be converted before the query. RenderToSim takes the result first and the source
    // second.
    CoordSys::RenderToSim(sa, ToB(*a));
    CoordSys::RenderToSim(sb, ToB(*b));
    UMath::Vector4 segment[2] = {{sa.x, sa.y, sa.z, 1.0f}, {sb.x, sb.y, sb.z, 1.0f}};
    // The hit details are dropped; the caller learns only whether something was hit.
    WCollisionMgr::WorldCollisionInfo info;
    return WCollisionMgr(kSegmentMask, kSegmentMode).CheckHitWorld(segment, info, 3);
}

void User_ICEWorldManager::ResolveAgainstStaticObjects(ICE::Matrix4* m, const ICE::Vector3* anchorPos) {
    bool result = false;
    for (int v = 0; v < NUM_RENDER_VIEWS; ++v) {
        ICameraMover* mover = View::sViews[v].GetGameCameraMover();
        if (!IsICEMover(mover)) continue;
        // Row 3 is the eye. Both points are local copies, so the mover can change them freely: the
        // eye is written back below, with the row's w kept, and the caller's anchor stays as it
        // was.
        bVector3 eye(m->v[3].x, m->v[3].y, m->v[3].z), look = ToB(*anchorPos);
        result = static_cast<CameraMover*>(mover)->AdjustHeightAroundTopology(&eye, &look);
        m->v[3] = ICE::Vector4(eye.x, eye.y, eye.z, m->v[3].w);
    }
    mStaticResult = result;
}

void User_ICEWorldManager::ResolveAgainstDynamicObjects(ICE::Matrix4* m, const ICE::Vector3* anchorPos,
                                                        const ICE::Vector3* anchorVel) {
    bool result = false;
    const bVector3 pos = ToB(*anchorPos), vel = ToB(*anchorVel);
    for (int v = 0; v < NUM_RENDER_VIEWS; ++v) {
        ICameraMover* mover = View::sViews[v].GetGameCameraMover();
        if (!IsICEMover(mover)) continue;
        // Taken afresh for each camera-track view, because an earlier view may already have raised
        // the same matrix.
        const float h0 = m->v[3].z;
        // A lift can bring the eye against another obstacle, so the test repeats from the new
        // height until it asks for no more. The bound of 16 ends the loop even if the lifts never
        // settle.
        for (int i = 0; i < 16; ++i) {
            bVector3 eye(m->v[3].x, m->v[3].y, m->v[3].z);
            float lift = static_cast<CameraMover*>(mover)->AdjustHeightAroundCar(&eye, &pos, &vel);
            if (lift <= 0.0f) break;
            m->v[3].z += lift;
            result = true;
        }
        // From a height of 2.0, lifts of 0.3 and 0.1 followed by 0 give a rise of 0.4.
        float rise = m->v[3].z - h0;
        if (result && rise > 0.0f) {
            ICE::Vector3 eye(m->v[3].x, m->v[3].y, m->v[3].z);
            // The raised eye would look over the anchor, so the matrix is turned about Y by the
            // angle that the rise makes with the distance to the anchor. That distance is measured
            // from the eye after lifting.
            ICE::RotateY(m, m, ICE::ATan(ICE::DistBetween(&eye, anchorPos), rise));
        }
    }
    mDynamicResult = result;
}

float User_ICEWorldManager::GetGroundElevation(float height, const ICE::Vector3* p) {
    // Outside racing the caller's own height comes back and the collision world is not asked. A
    // null hook counts as racing.
    if (ICE::User::gGameFlowState && ICE::User::gGameFlowState() != ICE::User::kGameFlowRacing) return height;
    bVector3 c;
    CoordSys::RenderToSim(c, ToB(*p));
    // Height is y in simulation space, so the probes start 2 units above the point.
    c.y += 2.0f;
    // The point itself and the corners of a triangle with sides of 1 around it. The offsets cancel
    // to within rounding, so on an even slope the mean equals the height at the centre, while
    // small bumps are smoothed.
    static constexpr float kOffsets[4][2] = {{0.0f, 0.0f}, {-0.5f, -0.289f}, {0.5f, -0.289f}, {0.0f, 0.577f}};
    float sum = 0.0f;
    int count = 0;
    const WCollisionMgr query(kHeightMask, kHeightMode);
    for (const auto& o : kOffsets) {
        UMath::Vector3 probe{c.x + o[0], c.y, c.z + o[1]};
        float h = 0.0f;
        if (query.GetWorldHeightAtPointRigorous(probe, h, nullptr)) {
            sum += h;
            ++count;
        }
    }
    // Probes that find no ground are left out of the mean: hits at 1.0, 1.2 and 1.1 with one miss
    // give 3.3 / 3 = 1.1. With no hit at all the caller's height is returned, which also avoids
    // dividing by zero.
    return count ? sum / static_cast<float>(count) : height;
}

// The pointer is read once, here. A camera given to the view later is not picked up by this
// wrapper.
User_ICECamera::User_ICECamera() : mCamera(View::sViews[EVIEW_PLAYER1].GetCamera()) {}

void User_ICECamera::Reset() {
    if (mCamera) mCamera->ClearVelocity();
}

void User_ICECamera::SetSimTimeMultiplier(float m) {
    if (mCamera) mCamera->SetSimTimeMultiplier(m); // also while the cameras are frozen
}

void User_ICECamera::SetFieldOfView(unsigned short fov) {
    if (mCamera) mCamera->SetFieldOfView(fov);
}

unsigned short User_ICECamera::GetFieldOfView() const { return mCamera ? mCamera->GetFieldOfView() : 0; }

// The engine's rows forward, left, up become the view's right, down, forward;
// the inverse is the world-to-view matrix the camera record keeps.
void User_ICECamera::SetCameraMatrix(const ICE::Matrix4& m, float dt) {
    if (!mCamera) return;
    ICE::Matrix4 v, inverse;
    // With an identity matrix at the origin the rows become (0,-1,0), (0,0,-1) and (1,0,0), so a
    // world point at (5,0,0), straight ahead, lands at (0,0,5) in view space.
    v.v[0] = ICE::Vector4(-m.v[1].x, -m.v[1].y, -m.v[1].z, 0.0f);
    v.v[1] = ICE::Vector4(-m.v[2].x, -m.v[2].y, -m.v[2].z, 0.0f);
    v.v[2] = ICE::Vector4(m.v[0].x, m.v[0].y, m.v[0].z, 0.0f);
    v.v[3] = m.v[3];
    // Needs a separate target: v holds view-to-world, and the record wants the opposite direction.
    ICE::InvertTransformationMatrix(&inverse, &v);
    bMatrix4 out;
    for (int r = 0; r < 4; ++r) out[r] = bVector4(inverse.v[r].x, inverse.v[r].y, inverse.v[r].z, inverse.v[r].w);
    mCamera->SetCameraMatrix(out, dt);
}

// The answer points into this wrapper and is refilled by the next call, so a caller that needs the
// old position must copy it. The other vector and matrix getters of the camera and anchor wrappers
// work the same way.
const ICE::Vector3* User_ICECamera::GetPosition() const {
    if (!mCamera) return nullptr;
    ICE::User::ConvertVector3(&mPosition, &mCamera->GetPosition());
    return &mPosition;
}

const ICE::Vector3* User_ICECamera::GetDirection() const {
    if (!mCamera) return nullptr;
    ICE::User::ConvertVector3(&mDirection, &mCamera->GetDirection());
    return &mDirection;
}

void User_ICECamera::SetTargetDistance(float d) {
    if (mCamera) mCamera->SetTargetDistance(d);
}

const ICE::Matrix4* User_ICECameraAnchor::GetOrientation() const {
    if (!mAnchor) return nullptr;
    ICE::User::ConvertMatrix4(&mOrientation, &mAnchor->mGeomRot);
    return &mOrientation;
}
const ICE::Vector3* User_ICECameraAnchor::GetPosition() const {
    if (!mAnchor) return nullptr;
    ICE::User::ConvertVector3(&mPosition, &mAnchor->mGeomPos);
    return &mPosition;
}
const ICE::Vector3* User_ICECameraAnchor::GetVelocity() const {
    if (!mAnchor) return nullptr;
    ICE::User::ConvertVector3(&mVelocity, &mAnchor->mVelocity);
    return &mVelocity;
}
const ICE::Vector3* User_ICECameraAnchor::GetAcceleration() const {
    if (!mAnchor) return nullptr;
    ICE::User::ConvertVector3(&mAcceleration, &mAnchor->mAccel);
    return &mAcceleration;
}

// CM_ICE is the tag that IsICEMover looks for, so the world manager's Resolve methods act on views
// driven by this class. The anchor is wrapped, not copied, and must outlive the mover.
User_ICECameraMover::User_ICECameraMover(int view, CameraAnchor* anchor, ICETake* take)
    : CameraMover(view, CM_ICE),
      mMover(new ICECameraMover(view, new User_ICECameraAnchor(anchor), take, new User_ICECamera)) {
    TheICEManager.Register(mMover);
}

// Deletes the engine's mover alone; the wrappers were handed to it at construction and are not
// touched here.
User_ICECameraMover::~User_ICECameraMover() { delete mMover; }

void User_ICECameraMover::Update(float dt) {
    if (mMover) mMover->UpdateFrameEnd(dt);
}
