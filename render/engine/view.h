// The renderer's 47 fixed views: each binds a camera, a render target and
// this frame's matrices and frustum planes. The split-screen mode lays the
// player views out; the drawing code asks a view whether a box is visible and
// how many pixels an object covers.
#pragma once
#include "foundation/base/list.h"
#include "foundation/math/bvector.h"
#include "platform/os_types.h"
#include "sim/iface/camera.h"
#include "sim/iface/view_id.h"

class Rain;
class ScreenEffectDB;
class FacePixelation;
struct eLightContext;
struct eRenderTarget;
class View;
class eModel;

enum EVISIBLESTATE {
    EVISIBLESTATE_NOT_VISIBLE = 0,
    EVISIBLESTATE_PARTIAL = 1,
    EVISIBLESTATE_COMPLETELY = 2,
};

// One per view id, in a table of 47 made on first use.
struct eViewPlatInfo {
    bMatrix4 mViewMatrix;        // world to camera
    bMatrix4 mProjectionMatrix;  // this frame's perspective projection
    bMatrix4 mBiasedProjection;  // near and far each 0.0004 further
    bMatrix4 mViewProjection;    // view matrix x transposed projection
    bMatrix4* mTextureProjection = nullptr; // reflection and specular views only
    View* mReflectionView = nullptr; // player views: set every frame
    View* mSpecularView = nullptr;
    float mAspectRatio = 1.0f;   // width / height of the projection
    // Planes (a, b, c, d), unit normals pointing inwards: left, right, top,
    // bottom, far, near. A point p is inside when a p.x + b p.y + c p.z + d > 0.
    bVector4 mPlanes[6];

    static void CalculateViewMatricies(View* view, float nearOverride, float farOverride, float ignored);
};

class eView {
public:
    explicit eView(int id);
    ~eView();
    eView(const eView&) = delete;
    eView& operator=(const eView&) = delete;

    EVISIBLESTATE GetVisibleState(const bVector3* min, const bVector3* max, const bMatrix4* matrix) const;
    // Approximate on-screen sizes in pixels, truncated; 0 behind the camera.
    int GetPixelSize(float size, float distance) const;
    int GetPixelSize(const bVector3* centre, float radius) const;
    int GetPixelSize(const bVector3* a, const bVector3* b) const;
    // Scales a model matrix about the camera: nearer (f < 1) or farther (f > 1)
    // for the depth order, with the same picture.
    void BiasMatrixForZSorting(bMatrix4* m, float factor) const;
    void SetupWorldLightContext();

    Camera* GetCamera() const { return mCamera; }
    eRenderTarget* GetRenderTarget() const { return mRenderTarget; }
    bool IsActive() const { return mActive != 0; }
    eViewPlatInfo* GetPlatInfo() const { return mPlatInfo; }

    eViewPlatInfo* mPlatInfo;
    const char* mName;
    int mID;
    s8 mActive = 0;
    float mH = 0.0f;      // pixels: 256 / tan(half the field of view)
    float mNearZ = 0.0f, mFarZ = 0.0f;
    float mUnitScale = 1.0f; // set at construction, read by no step built here
    float mFieldOfView = 0.0f; // degrees, as this frame's projection used it
    int mMinPixelSize = 4;     // below this many pixels the world models draw their low-detail slot or nothing
    bVector3 mCameraDirection{0.0f, 0.0f, 0.0f};
    Camera* mCamera = nullptr;
    bList mCameraMovers; // newest first
    eLightContext* mWorldLightContext = nullptr; // frame scratch memory; null when it ran out
    eRenderTarget* mRenderTarget = nullptr;
};

class View : public eView {
public:
    View();

    static View sViews[NUM_RENDER_VIEWS];
    static const char* const sViewNames[NUM_RENDER_VIEWS];
    static constexpr int kNumViews = NUM_RENDER_VIEWS;

    void AttachGameCameraMover(ICameraMover* mover) { mCameraMovers.AddHead(mover); }
    void UnattachGameCameraMover(ICameraMover* mover) { mCameraMovers.Remove(mover); }
    // The first mover, or null.
    ICameraMover* GetGameCameraMover() const {
        return mCameraMovers.IsEmpty() ? nullptr : static_cast<ICameraMover*>(mCameraMovers.GetHead());
    }
    ICameraMover* GetCameraMover() const { return GetGameCameraMover(); }
    bool HasMover() const { return !mCameraMovers.IsEmpty(); }
    // False without a rain object; either: in a tunnel or under cover, else the tunnel flag.
    bool AmIinATunnel(int either) const;

    int mNumCopsInView = 0, mNumCopsTotal = 0, mNumCopsCherry = 0;
    Rain* mRain = nullptr;
    ScreenEffectDB* mScreenEffects = nullptr;
    FacePixelation* mFacePixelation = nullptr;
};

namespace eViewPlatInterface {
eViewPlatInfo* GimmeMyViewPlatInfo(int id);
EVISIBLESTATE GetVisibleStateSB(const View* view, const bVector3* point, const bMatrix4* matrix);
// A world point on the 640 x 480 screen, depth 0 to 99,800.
void GetScreenPosition(const View* view, bVector3* out, const bVector3* in);
int GetPixelWidth(const View* view);
} // namespace eViewPlatInterface

// 0 no player, 1 one player, 2 one player with the mirror, 3 split screen, 4 side by side.
extern int CurrentViewMode;
extern int RenderingViewMode;
// Level-of-detail sizes shared by the scenery and the world models: the radius
// added before measuring, and the pixels from which the detailed model is drawn.
extern float SceneryCullingExtraRadius; // 6.0
extern int far_clip_size_MAIN;          // 18

namespace ViewMode {
int GetCurrent();
void Update();
extern int TweakerViewMode; // non-zero overrides the layout
} // namespace ViewMode
inline int eGetCurrentViewMode() { return CurrentViewMode; }
void MaybeChangeViewMode();

void InitRenderTargetAndCameraObjects();
void epInitViews();
// While above zero the preculler is off (the debug and track-car cameras hold it).
extern int DisablePrecullerCounter;
// The cameras of the environment-map faces (views 41 to 46).
extern Camera* EnvMapCameras[6];

// The views the frame culls the scenery for.
struct GrandSceneryCullInfo;
void SetupWorldCulling(GrandSceneryCullInfo* cull);

extern bMatrix4 Player1ReflectionProjection, Player2ReflectionProjection;
extern bMatrix4 Player1SpecularProjection, Player2SpecularProjection;
