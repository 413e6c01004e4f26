// The camera-track engine's game bindings: the timer, the cinematic-scene and
// world managers, the camera and anchor wrappers, the view mover through
// which a take drives a game camera, and the start-up that registers them.
#pragma once
#include "camera/camera_mover.h"
#include "camera/ice/ice_camera_mover.h"
#include "camera/ice/ice_manager.h"
#include "foundation/math/bvector.h"
#include "sim/iface/camera.h"
#include "sim/iface/ice_interfaces.h"

struct bChunk;

namespace ICE::User {
// Once at start-up, after TheICEManager.Init: makes and registers the bindings.
void Init();
bool IsInitialized();
void RegisterChannels();
// A camera-track group of the "FE" context for each valid `feicecameras`
// take, keyed by the hash of its group name (the front end's start-up).
void AddFrontEndCameraGroups();
void ConvertVector3(ICE::Vector3* out, const bVector3* in);
void ConvertMatrix4(ICE::Matrix4* out, const bMatrix4* in);
// The game flow's state (6 racing, 3 front end), installed by the flow; null reads as racing.
inline int (*gGameFlowState)() = nullptr;
// The animation layer's scene directory, installed by the program; an empty
// entry reads as no directory loaded.
struct SceneDirectoryCalls {
    unsigned (*mSceneCount)() = nullptr;
    unsigned (*mSceneHash)(unsigned i) = nullptr; // asked only below the count
    // name: the 20-byte buffer of the engine, kept terminated; false without a directory.
    bool (*mNameOfSceneHash)(unsigned hash, char* name) = nullptr;
    int (*mSceneContext)(unsigned hash) = nullptr; // 0 for a scene the directory does not list
};
inline constinit SceneDirectoryCalls gSceneDirectoryCalls;
constexpr int kGameFlowRacing = 6;
constexpr int kGameFlowFrontEnd = 3;
} // namespace ICE::User

// The chunk-loader pair of the camera-set chunk: 1 for that chunk, 0 for any other.
int LoaderICECameras(bChunk* chunk);
int UnloaderICECameras(bChunk* chunk);

class User_ICETimer : public ICETimer, public bHeapObject {
public:
    float GetTimeElapsed() override { return mDt; }
    float GetFrameRate() override; // nothing measures it: 0
    void Update(float dt) override { mDt = dt; }

    float mDt = 0.0f;
};

// The running cinematic as the engine sees it.
class User_ICESceneManager : public ICESceneManager, public bHeapObject {
public:
    int GetMaxSceneNameLength() override { return 20; }
    int GetAvatarCount() override { return 0; }
    const char* GetAvatarName(int) override { return nullptr; }
    const ICE::Matrix4* GetAvatarOrientation(int avatar, bool render) override;
    const ICE::Vector3* GetAvatarPosition(int avatar, bool render) override;
    int GetSceneMarkerSlot(unsigned) override { return -1; }
    const char* GetNameOfMarker(int) override { return nullptr; }
    int GetMarkerSlotCount(int) override { return 0; }
    unsigned GetSceneCount() override;
    unsigned GetSceneHash(unsigned i) override;
    void GetNameOfSceneHash(unsigned hash, char* name) override;
    ICEScene* GetActiveScene() override;
    bool LoadScene(unsigned, int) override { return false; }
    void ReleaseScene() override;
    int GetSceneContext(unsigned hash) override;
    void PeekCameraAnchorMatrix(ICE::Matrix4*, unsigned, int) override {}

private:
    ICE::Matrix4 mAvatar;   // the last answer, overwritten by the next call
    ICE::Vector3 mPosition;
};

// The generic camera groups, from the `nis_generic_cameras` collections.
class User_ICEGenericManager : public ICEGenericManager, public bHeapObject {
public:
    void InitCameraGroups() override;
    // "Unknown", the generic camera whose name has the hash, or in the front
    // end the front-end take's group name ("FEICECAM_" and its name
    // upper-cased); 19 characters at most.
    void GetNameOfSceneHash(unsigned hash, char* name) override;
};

class User_ICEWorldManager : public ICEWorldManager, public bHeapObject {
public:
    void Reset() override {}
    void ResetEffects() override;
    bool SegmentCollideWithWorld(const ICE::Vector3* a, const ICE::Vector3* b) override;
    void ResolveAgainstStaticObjects(ICE::Matrix4* m, const ICE::Vector3* anchorPos) override;
    void ResolveAgainstDynamicObjects(ICE::Matrix4* m, const ICE::Vector3* anchorPos,
                                      const ICE::Vector3* anchorVel) override;
    float GetGroundElevation(float height, const ICE::Vector3* p) override;

    // The results the interface drops: whether a camera-track view moved the matrix.
    bool mStaticResult = false;
    bool mDynamicResult = false;
};

// Always writes the camera of EVIEW_PLAYER1, whatever view the mover serves.
class User_ICECamera : public ICECamera, public bHeapObject {
public:
    User_ICECamera();
    explicit User_ICECamera(Camera* camera) : mCamera(camera) {}
    void Reset() override;
    void SetSimTimeMultiplier(float m) override;
    void SetFieldOfView(unsigned short fov) override;
    unsigned short GetFieldOfView() const override;
    void SetCameraMatrix(const ICE::Matrix4& m, float dt) override;
    const ICE::Vector3* GetPosition() const override;
    const ICE::Vector3* GetDirection() const override;
    void SetTargetDistance(float d) override;

    Camera* mCamera; // not owned; null when the view has none
    mutable ICE::Vector3 mPosition, mDirection;
};

class User_ICECameraAnchor : public ICECameraAnchor, public bHeapObject {
public:
    explicit User_ICECameraAnchor(CameraAnchor* anchor) : mAnchor(anchor) {}
    ~User_ICECameraAnchor() override { mAnchor = nullptr; }
    const ICE::Matrix4* GetOrientation() const override;
    const ICE::Vector3* GetPosition() const override;
    const ICE::Vector3* GetVelocity() const override;
    const ICE::Vector3* GetAcceleration() const override;

    CameraAnchor* mAnchor; // not owned; null answers null
    mutable ICE::Matrix4 mOrientation;
    mutable ICE::Vector3 mPosition, mVelocity, mAcceleration;
};

// The view mover a camera-track take drives; owns its camera-track mover.
class User_ICECameraMover : public CameraMover {
public:
    User_ICECameraMover(int view, CameraAnchor* anchor, ICETake* take);
    ~User_ICECameraMover() override;
    void Update(float dt) override;
    bool IsLockedToRenderObject() const { return mMover && mMover->mLockToRender; }
    ICECameraMover* GetICEMover() const { return mMover; }

private:
    ICECameraMover* mMover; // owned
};
