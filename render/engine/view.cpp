// The view table, its start-up, the view modes and target layouts, the
// per-frame matrices and planes, and the visibility and pixel-size tests.
#include "render/engine/view.h"
#include "render/effects/rain.h"
#include "render/shading/scene_lights.h"

#include <cmath>
#include <initializer_list>

#include "sim/iface/camera.h"
#include "foundation/math/umath.h"
#include "platform/mtx.h"
#include "render/engine/display.h"
#include "render/engine/frame_memory.h"
#include "render/engine/render_hooks.h"
#include "render/engine/render_target.h"
#include "render/engine/screen_effects.h"
#include "render/shading/render_maths.h"
#include "sim/iface/render_calls.h"

// Indexed by view id: the names and the ids come from the same list, so they stay in step. The
// table holds only literal addresses and is ready before any constructor runs, which the View
// constructors rely on when they look up their name.
const char* const View::sViewNames[NUM_RENDER_VIEWS] = {
#define KL_EVIEW_NAME(name) #name,
    KL_EVIEW_LIST(KL_EVIEW_NAME)
#undef KL_EVIEW_NAME
};

// Not constinit: the list heads link to themselves, so the table is built by
// its constructors before main.
View View::sViews[NUM_RENDER_VIEWS];

// The layout that the attached camera movers call for. RenderingViewMode is the layout last
// applied, which differs while ViewMode::TweakerViewMode is non-zero.
int CurrentViewMode = 0;
float SceneryCullingExtraRadius = 6.0f;
int far_clip_size_MAIN = 18;
int RenderingViewMode = 0;
int ViewMode::TweakerViewMode = 0;
Camera* EnvMapCameras[6] = {};
int DisablePrecullerCounter = 0;
bMatrix4 Player1ReflectionProjection, Player2ReflectionProjection;
bMatrix4 Player1SpecularProjection, Player2SpecularProjection;

namespace {

constexpr float kViewTwoPi = 6.28318531f;

// No range check: the id must be from 0 to NUM_RENDER_VIEWS - 1.
View& ViewOf(int id) { return View::sViews[id]; }

// A view with no mover counts as outside, so a missing camera mover can't bring up the mirror.
bool IsOutside(const View& view) {
    ICameraMover* m = view.GetGameCameraMover();
    return m == nullptr || m->IsOutsidePOV();
}

// The mirror condition: player 1 has a mirror mover and is not an outside camera.
bool MirrorWanted() { return ViewOf(EVIEW_PLAYER1).HasMover() && ViewOf(EVIEW_PLAYER1_RVM).HasMover() && !IsOutside(ViewOf(EVIEW_PLAYER1)); }

// Sets a target's rectangle and, if asked, its viewport size and the active flags of target and
// view. A negative on leaves both flags alone, a negative view skips the view's flag, and
// setViewport false keeps the viewport size from an earlier layout.
void Place(int target, int view, int x, int y, int w, int h, int on, bool setViewport = true) {
    eRenderTarget* t = eGetRenderTarget(target);
    t->mX = x, t->mY = y, t->mWidth = w, t->mHeight = h;
    if (setViewport) t->mViewportWidth = w, t->mViewportHeight = h;
    if (on >= 0) {
        t->mActive = on;
        if (view >= 0) ViewOf(view).mActive = static_cast<s8>(on);
    }
}

// Changes the two active flags together and keeps the target's rectangle as it was.
void Switch(int target, int view, int on) {
    eRenderTarget* t = eGetRenderTarget(target);
    t->mActive = on;
    ViewOf(view).mActive = static_cast<s8>(on);
}

// Sets the view's active flag but not the target's; MaybeChangeViewMode switches targets through
// Place and Switch. The camera pointer is copied, so the camera must exist before this call.
void Bind(int id, int target, Camera* camera, bool active) {
    View& v = ViewOf(id);
    v.mRenderTarget = eGetRenderTarget(target);
    v.mCamera = camera;
    v.mActive = active ? 1 : 0;
}

// Leaves out w, because for a plane only x, y and z form the normal.
float Length3(const bVector4& p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }

int Trunc(float v) { return static_cast<int>(v); }

} // namespace

// The matrix record comes from a function that builds its table on first call, so this works while
// the views are still being constructed before main.
eView::eView(int id) : mPlatInfo(eViewPlatInterface::GimmeMyViewPlatInfo(id)), mName(View::sViewNames[id]), mID(id) {}

// The list owns whatever is still attached here, so a mover deleted elsewhere has to be unattached
// first. Each one is unlinked before it is deleted.
eView::~eView() {
    // Movers still attached are the view's at program end.
    while (!mCameraMovers.IsEmpty()) delete static_cast<ICameraMover*>(mCameraMovers.RemoveHead());
}

// The id is this object's position in sViews, so a View is valid only as an element of that table;
// one made anywhere else would compute a meaningless id.
View::View() : eView(static_cast<int>(this - sViews)) {}

// The rain record keeps the shelter flags; nothing in a race sets them yet, so
// a player view stays out in the open.
bool View::AmIinATunnel(int either) const {
    if (!mRain) return false;
    return either ? (mRain->mInTunnel != 0 || mRain->mUnderCover != 0) : mRain->mInTunnel != 0;
}

eViewPlatInfo* eViewPlatInterface::GimmeMyViewPlatInfo(int id) {
    // Function-local, so the records exist as soon as the first view asks, whatever the order of
    // static construction. Until CalculateViewMatricies fills them, the zero planes make
    // GetVisibleState report a box as completely visible and GetVisibleStateSB report a point as
    // not visible.
    static eViewPlatInfo sInfo[NUM_RENDER_VIEWS];
    static bool sMade = [] {
        for (eViewPlatInfo& p : sInfo) {
            PSMTX44Identity(p.mViewMatrix.Rows());
            PSMTX44Identity(p.mProjectionMatrix.Rows());
            PSMTX44Identity(p.mBiasedProjection.Rows());
            PSMTX44Identity(p.mViewProjection.Rows());
            for (bVector4& pl : p.mPlanes) pl = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
        }
        return true;
    }();
    (void)sMade;
    // An id outside the table gives null, which the visibility tests don't check for.
    return id >= 0 && id < NUM_RENDER_VIEWS ? &sInfo[id] : nullptr;
}

// ---- start-up

void InitRenderTargetAndCameraObjects() {
    // Each camera is made only if its pointer is still null, so a repeated call keeps the existing
    // cameras and the views bound to them.
    if (!FlailerCamera) FlailerCamera = new Camera();
    if (!Player1Camera) Player1Camera = new Camera();
    if (!Player2Camera) Player2Camera = new Camera();
    if (!Player1RVMCamera) Player1RVMCamera = new Camera();
}

// The order matters: cameras come first because Bind copies their pointers, and player 1's and 2's
// effect objects come before the reflection and specular views that copy them at the end.
void epInitViews() {
    InitRenderTargetAndCameraObjects();
    Bind(EVIEW_FLAILER, 0, FlailerCamera, true);
    Bind(EVIEW_PLAYER1, 1, Player1Camera, true);
    Bind(EVIEW_PLAYER2, 2, Player2Camera, false);
    // Each player view has its own screen effects; only player 1's face is
    // pixelated, in its own view and in its reflection. Built once, never freed.
    for (int id : {EVIEW_PLAYER1, EVIEW_PLAYER2})
        if (!ViewOf(id).mScreenEffects && gRenderHooks.mNewScreenEffectDB) ViewOf(id).mScreenEffects = gRenderHooks.mNewScreenEffectDB(&ViewOf(id));
    if (!ViewOf(EVIEW_PLAYER1).mFacePixelation) ViewOf(EVIEW_PLAYER1).mFacePixelation = new FacePixelation(&ViewOf(EVIEW_PLAYER1));
    // Player 1's rain record, and player 2's when two players see rain; the
    // reflection and specular views share them. Built once, never freed.
    if (!ViewOf(EVIEW_PLAYER1).mRain) ViewOf(EVIEW_PLAYER1).mRain = new Rain(&ViewOf(EVIEW_PLAYER1), RAIN_TYPE_0);
    if (EnableRainIn2P && !ViewOf(EVIEW_PLAYER2).mRain) ViewOf(EVIEW_PLAYER2).mRain = new Rain(&ViewOf(EVIEW_PLAYER2), RAIN_TYPE_0);
    Bind(EVIEW_PLAYER1_RVM, 3, Player1RVMCamera, false);
    Bind(EVIEW_PLAYER1_REFLECTION, 4, Player1Camera, true);
    ViewOf(EVIEW_PLAYER1_REFLECTION).mPlatInfo->mTextureProjection = &Player1ReflectionProjection;
    // Without EnableRainIn2P, target 5 is not bound to player 2's reflection view.
    // MaybeChangeViewMode tests the same flag before it switches that pair.
    if (EnableRainIn2P) {
        Bind(EVIEW_PLAYER2_REFLECTION, 5, Player2Camera, false);
        ViewOf(EVIEW_PLAYER2_REFLECTION).mPlatInfo->mTextureProjection = &Player2ReflectionProjection;
    }
    Bind(EVIEW_PLAYER1_SPECULAR, 6, Player1Camera, true);
    ViewOf(EVIEW_PLAYER1_SPECULAR).mPlatInfo->mTextureProjection = &Player1SpecularProjection;
    Bind(EVIEW_PLAYER2_SPECULAR, 7, Player2Camera, false);
    ViewOf(EVIEW_PLAYER2_SPECULAR).mPlatInfo->mTextureProjection = &Player2SpecularProjection;
    Bind(EVIEW_PLAYER1_GLOW, 8, Player1Camera, false);
    Bind(EVIEW_PLAYER2_GLOW, 9, Player2Camera, false);
    // The four quadrants share player 1's camera and take targets 10 to 13 in id order.
    for (int q = 0; q < 4; ++q) Bind(EVIEW_QUADRANT_TOP_LEFT + q, 10 + q, Player1Camera, false);
    // These are shared pointers, not copies of the records. If player 2 has no rain record its two
    // extra views get null, and AmIinATunnel then answers false for them.
    ViewOf(EVIEW_PLAYER1_REFLECTION).mRain = ViewOf(EVIEW_PLAYER1_SPECULAR).mRain = ViewOf(EVIEW_PLAYER1).mRain;
    ViewOf(EVIEW_PLAYER1_REFLECTION).mFacePixelation = ViewOf(EVIEW_PLAYER1).mFacePixelation;
    ViewOf(EVIEW_PLAYER2_REFLECTION).mRain = ViewOf(EVIEW_PLAYER2_SPECULAR).mRain = ViewOf(EVIEW_PLAYER2).mRain;
}

// ---- view modes

int ViewMode::GetCurrent() { return CurrentViewMode; }

// Two movers are tested first, so split screen wins over the mirror. Mode 4 is not chosen here.
void ViewMode::Update() {
    if (ViewOf(EVIEW_PLAYER1).HasMover() && ViewOf(EVIEW_PLAYER2).HasMover()) CurrentViewMode = 3;
    else if (MirrorWanted()) CurrentViewMode = 2;
    else CurrentViewMode = ViewOf(EVIEW_PLAYER1).HasMover() ? 1 : 0;
}

// Applies the layout to targets and views. Before that it moves only between modes 1 and 2, as
// player 1's camera goes inside or outside; changes to or from modes 0 and 3 come from
// ViewMode::Update.
void MaybeChangeViewMode() {
    if (CurrentViewMode == 1 && MirrorWanted()) CurrentViewMode = 2;
    else if (CurrentViewMode == 2 && !MirrorWanted()) CurrentViewMode = 1;
    // Zero means no override, so the tweaker can't force mode 0.
    const int mode = ViewMode::TweakerViewMode != 0 ? ViewMode::TweakerViewMode : CurrentViewMode;
    RenderingViewMode = mode;
    const int W = ScreenWidth, H = ScreenHeight;
    const bool rain2 = EnableRainIn2P != 0;
    switch (mode) {
    case 0:
    case 1:
    case 2:
        Place(1, EVIEW_PLAYER1, 0, 0, W, H, 1);
        Place(2, EVIEW_PLAYER2, 0, 0, 0, 0, 0);
        // Mode 2 gives the mirror a 256 x 256 rectangle but leaves it off at this point. Place is
        // told to skip the view, whose flag is cleared separately.
        if (mode == 2) Place(3, -1, 0, 0, 256, 256, 0), ViewOf(EVIEW_PLAYER1_RVM).mActive = 0;
        else Place(3, EVIEW_PLAYER1_RVM, 0, 0, 0, 0, 0);
        if (mode != 2 && rain2) Switch(5, EVIEW_PLAYER2_REFLECTION, 0);
        if (mode == 0) Switch(7, EVIEW_PLAYER2_SPECULAR, 0);
        if (mode == 0) Switch(8, EVIEW_PLAYER1_GLOW, 0), Switch(9, EVIEW_PLAYER2_GLOW, 0);
        if (mode == 1) Place(8, EVIEW_PLAYER1_GLOW, 0, 0, 160, 120, 1), Place(9, EVIEW_PLAYER2_GLOW, 0, 0, 0, 0, 0);
        break;
    case 3:
        // Player 1 gets the upper half and player 2 the lower: at 640 x 480 each is 640 x 240,
        // with player 2 starting at y = 240.
        Place(1, EVIEW_PLAYER1, 0, 0, W, H / 2, 1);
        Place(2, EVIEW_PLAYER2, 0, H / 2, W, H / 2, 1);
        Place(3, EVIEW_PLAYER1_RVM, 0, 0, 0, 0, 0);
        Switch(4, EVIEW_PLAYER1_REFLECTION, 1);
        if (rain2) Switch(5, EVIEW_PLAYER2_REFLECTION, 1);
        Switch(6, EVIEW_PLAYER1_SPECULAR, 1);
        Switch(7, EVIEW_PLAYER2_SPECULAR, 1);
        Place(8, EVIEW_PLAYER1_GLOW, 0, 0, 160, 120, 1);
        Place(9, EVIEW_PLAYER2_GLOW, 0, 60, 160, 60, 1);
        break;
    case 4:
        // The viewport size is left alone here, so CalculateViewMatricies goes on deriving these
        // views' field of view and aspect from the last viewport set, not from the half-width
        // rectangles.
        Place(1, EVIEW_PLAYER1, 0, 0, W / 2, H, 1, false);
        Place(2, EVIEW_PLAYER2, W / 2, 0, W / 2, H, 1, false);
        Place(3, EVIEW_PLAYER1_RVM, 0, 0, 0, 0, 0);
        break;
    default:
        break;
    }
    // The quadrants: their views are always on; their targets only serve the
    // effects where a player view fills the screen's height.
    const int quadTargets = (mode >= 1 && mode <= 3) ? 1 : 0;
    for (int q = 0; q < 4; ++q) {
        ViewOf(EVIEW_QUADRANT_TOP_LEFT + q).mActive = 1;
        eGetRenderTarget(10 + q)->mActive = quadTargets;
    }
}

// ---- matrices

void eViewPlatInfo::CalculateViewMatricies(View* view, float nearOverride, float farOverride, float) {
    // Everything is written to the record of the given view. The visibility tests read the planes
    // made here, so this has to run after the camera moves and before they are asked. Without a
    // camera only the view and projection matrices are reset; the planes and the combined matrix
    // keep their previous values.
    eViewPlatInfo* p = view->mPlatInfo;
    Camera* camera = view->mCamera;
    if (!camera) {
        PSMTX44Identity(p->mViewMatrix.Rows());
        PSMTX44Identity(p->mProjectionMatrix.Rows());
        return;
    }
    // An override of zero means the camera's own distance is used.
    const float nearZ = nearOverride != 0.0f ? nearOverride : camera->GetNearZ();
    const float farZ = farOverride != 0.0f ? farOverride : camera->GetFarZ();
    view->mNearZ = nearZ, view->mFarZ = farZ;
    // Camera angles count 65536 to a full turn. For example 16384 is 90 degrees, so halfFov is pi
    // / 4, the tangent is 1 and mH is 256. A zero angle would divide by zero, so mH falls back to
    // 10.
    const float halfFov = camera->GetFieldOfView() * (kViewTwoPi / 65536.0f) / 2.0f;
    const float tangent = std::tan(halfFov);
    view->mH = tangent != 0.0f ? 256.0f / tangent : 10.0f;

    const float W = static_cast<float>(ScreenWidth), H = static_cast<float>(ScreenHeight);
    const float* A = sImageAdj;
    const int id = view->mID;
    float scale, aspect;
    switch (id) {
    case EVIEW_PLAYER1_RVM:
    case EVIEW_PLAYER1_REFLECTION:
    case EVIEW_PLAYER2_REFLECTION:
    case EVIEW_PLAYER1_GLOW:
    case EVIEW_PLAYER2_GLOW:
    case EVIEW_PLAYER1_SPECULAR:
    case EVIEW_PLAYER2_SPECULAR:
        // These views take the shape of the whole screen, whatever the size of their own target.
        scale = A[1];
        aspect = W * A[0] / H;
        // A split-screen player view is half as high, so the glow views follow it. At 640 x 480
        // with both adjustments at 1, scale goes from 1 to 0.5 and aspect from 1.33 to 2.67, the
        // same values the default case gives a 640 x 240 viewport.
        if ((id == EVIEW_PLAYER1_GLOW || id == EVIEW_PLAYER2_GLOW) && RenderingViewMode == 3) scale /= 2.0f, aspect *= 2.0f;
        break;
    case EVIEW_ENVMAP0F:
    case EVIEW_ENVMAP0R:
    case EVIEW_ENVMAP0B:
    case EVIEW_ENVMAP0L:
        scale = 0.83f, aspect = W / H;
        break;
    case EVIEW_ENVMAP0U:
    case EVIEW_ENVMAP0D:
        scale = 1.21f, aspect = 0.72f * W / H;
        break;
    default: {
        const eRenderTarget* t = view->mRenderTarget;
        // A missing target or an empty viewport falls back to the full screen, which also keeps vh
        // from being a zero divisor.
        const float vw = t && t->mViewportWidth > 0 ? float(t->mViewportWidth) : W;
        const float vh = t && t->mViewportHeight > 0 ? float(t->mViewportHeight) : H;
        scale = vh / H * A[1];
        aspect = vw * A[0] / vh;
        break;
    }
    }
    // Converts to degrees and scales the angle itself, not its tangent: 16384 at scale 0.5 gives
    // 45. mH above was taken from the unscaled angle.
    view->mFieldOfView = camera->GetFieldOfView() * 360.0f / 65536.0f * scale;
    view->mCameraDirection = camera->GetDirection();
    // The projection needs a usable angle, so anything outside 0 to 180 is replaced by 90;
    // mFieldOfView keeps the computed value.
    const float fov = (view->mFieldOfView > 0.0f && view->mFieldOfView <= 180.0f) ? view->mFieldOfView : 90.0f;
    p->mAspectRatio = aspect;
    C_MTXPerspective(p->mProjectionMatrix.Rows(), fov, aspect, nearZ, farZ);
    C_MTXPerspective(p->mBiasedProjection.Rows(), fov, aspect, nearZ + 0.0004f, farZ + 0.0004f);

    p->mViewMatrix = camera->GetCameraMatrix();
    float(*vm)[4] = p->mViewMatrix.Rows();
    // Flips the y and z outputs because C_MTXPerspective expects a camera looking down negative z
    // with y up. Row 3 holds the translation and must flip too, or the camera position would be
    // mirrored.
    for (int r = 0; r < 4; ++r) vm[r][1] = -vm[r][1], vm[r][2] = -vm[r][2];
    // C_MTXPerspective builds a matrix for column vectors, while the view matrix keeps its
    // translation in row 3 for row vectors. The transpose brings both to the same convention
    // before they are multiplied.
    bMatrix4 projT;
    bTransposeMatrix(&projT, &p->mProjectionMatrix);
    eMulMatrix(&p->mViewProjection, &p->mViewMatrix, &projT);

    const float(*M)[4] = p->mViewProjection.Rows();
    // With row vectors, clip coordinate j of a world point is its dot product with column j, so
    // sums and differences of columns are planes in world space.
    auto col = [&](int j) { return bVector4(M[0][j], M[1][j], M[2][j], M[3][j]); };
    const bVector4 c0 = col(0), c1 = col(1), c2 = col(2), c3 = col(3);
    // A point is inside when x and y lie between -w and w and z between -w and 0, the depth range
    // of this projection. That is why the far plane is just -c2 while the near plane is c3 + c2.
    const bVector4 planes[6] = {c3 + c0, c3 - c0, c3 - c1, c3 + c1, bVector4(-c2.x, -c2.y, -c2.z, -c2.w), c3 + c2};
    for (int i = 0; i < 6; ++i) {
        const float len = Length3(planes[i]);
        // Dividing all four terms by the normal's length turns the plane equation into a distance
        // in world units, which GetVisibleState compares with the box's extent. A zero normal
        // gives an all-zero plane instead of a division by zero.
        const float k = len > 0.0f ? 1.0f / len : 0.0f;
        p->mPlanes[i] = bVector4(planes[i].x * k, planes[i].y * k, planes[i].z * k, planes[i].w * k);
    }
    if (eRenderTarget* t = view->mRenderTarget) {
        // The target gets pointers into the view's static record, so it sees later updates without
        // being set again.
        t->mViewProjection = &p->mViewProjection;
        t->mView = &p->mViewMatrix;
        t->mProjection = &p->mProjectionMatrix;
    }
}

// ---- tests against the view

EVISIBLESTATE eView::GetVisibleState(const bVector3* min, const bVector3* max, const bMatrix4* matrix) const {
    // A missing corner counts as not visible.
    if (!min || !max) return EVISIBLESTATE_NOT_VISIBLE;
    bVector3 lo = *min, hi = *max;
    if (matrix) {
        const float(*m)[4] = matrix->Rows();
        // Builds the world box that encloses the transformed one, starting from the translation.
        // Each matrix term adds its smaller product to the low corner and its larger to the high
        // one: a term of -2 with bounds 1 and 3 gives -2 and -6, so low gets -6 and high gets -2.
        // The result can be larger than the turned box, which errs towards visible.
        float nlo[3] = {m[3][0], m[3][1], m[3][2]}, nhi[3] = {m[3][0], m[3][1], m[3][2]};
        const float* a = &min->x;
        const float* b = &max->x;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                const float u = m[i][j] * a[i], v = m[i][j] * b[i];
                nlo[j] += u < v ? u : v;
                nhi[j] += u < v ? v : u;
            }
        lo = bVector3(nlo[0], nlo[1], nlo[2]);
        hi = bVector3(nhi[0], nhi[1], nhi[2]);
    }
    const bVector3 c((lo.x + hi.x) / 2.0f, (lo.y + hi.y) / 2.0f, (lo.z + hi.z) / 2.0f);
    const bVector3 e(hi.x - c.x, hi.y - c.y, hi.z - c.z);
    EVISIBLESTATE state = EVISIBLESTATE_COMPLETELY;
    for (const bVector4& p : mPlatInfo->mPlanes) {
        // r is the box's reach along the plane normal and s the signed distance of its centre.
        // With r = 3, s = -4 puts the whole box outside, s = -2 leaves it crossing the plane, and
        // s = 5 puts it inside. A crossing doesn't end the loop, since a later plane may still
        // reject the box.
        const float r = std::fabs(p.x) * e.x + std::fabs(p.y) * e.y + std::fabs(p.z) * e.z;
        const float s = p.x * c.x + p.y * c.y + p.z * c.z + p.w;
        if (s + r < 0.0f) return EVISIBLESTATE_NOT_VISIBLE;
        if (s - r < 0.0f) state = EVISIBLESTATE_PARTIAL;
    }
    return state;
}

// The matrix is ignored, so the point must already be in world space. A point exactly on a plane
// counts as outside, and the answer is never partial.
EVISIBLESTATE eViewPlatInterface::GetVisibleStateSB(const View* view, const bVector3* point, const bMatrix4*) {
    for (const bVector4& p : view->mPlatInfo->mPlanes)
        if (!(p.x * point->x + p.y * point->y + p.z * point->z + p.w > 0.0f)) return EVISIBLESTATE_NOT_VISIBLE;
    return EVISIBLESTATE_COMPLETELY;
}

// With mH = 256, size 2 at distance 8 gives 64 pixels. At half the size or closer the result is
// held at 2 x mH, the value the formula reaches there, so it doesn't jump and a zero distance is
// never divided by.
int eView::GetPixelSize(float size, float distance) const {
    if (distance > size / 2.0f) return Trunc(size * mH / distance);
    return Trunc(2.0f * mH);
}

int eView::GetPixelSize(const bVector3* centre, float radius) const {
    const Camera* camera = mCamera;
    if (!camera) return 0;
    const bVector3 d = bSub(*centre, camera->GetPosition());
    // Gives 0 only when the whole sphere is behind the camera; one that straddles the camera's
    // plane is still measured.
    if (bDot(d, camera->GetDirection()) < -radius) return 0;
    // Measures to the near surface, not the centre: radius 2 centred 10 ahead gives e = 8 and,
    // with mH = 256, 64 pixels. A camera inside the sphere makes e negative and takes the capped
    // result below.
    const float e = bLength(&d) - radius;
    if (e > radius / 2.0f) return Trunc(radius * mH / e);
    return Trunc(2.0f * mH);
}

int eView::GetPixelSize(const bVector3* a, const bVector3* b) const {
    const Camera* camera = mCamera;
    if (!camera) return 0;
    const bVector3 centre((a->x + b->x) / 2.0f, (a->y + b->y) / 2.0f, (a->z + b->z) / 2.0f);
    // The box is treated as a sphere around its diagonal, so the order of the two corners doesn't
    // matter.
    const float radius = bDistBetween(a, b) / 2.0f;
    const bVector3 d = bSub(centre, camera->GetPosition());
    if (bDot(d, camera->GetDirection()) < -radius) return 0;
    const float e = bLength(&d) - radius;
    // The cap starts at one radius from the surface here, so the largest answer is mH, half that
    // of the centre-and-radius version.
    if (e > radius) return Trunc(radius * mH / e);
    return Trunc(mH);
}

void eView::BiasMatrixForZSorting(bMatrix4* m, float f) const {
    if (!mCamera) return;
    const bVector3& P = mCamera->GetPosition();
    // Copied before m->v3 is overwritten, because the new position is worked out from it.
    const bVector3 T(m->v3.x, m->v3.y, m->v3.z);
    bMatrix4 S;
    S.v0 = bVector4(f, 0, 0, 0);
    S.v1 = bVector4(0, f, 0, 0);
    S.v2 = bVector4(0, 0, f, 0);
    // Moves the origin along the line from the camera: with P.x = 10, T.x = 30 and f = 0.5 it
    // lands at 20. The model shrinks by the same factor, so it covers the same part of the picture
    // at half the distance.
    S.v3 = bVector4(P.x + (T.x - P.x) * f, P.y + (T.y - P.y) * f, P.z + (T.z - P.z) * f, 1.0f);
    // The translation now lives in S. Left in m as well, it would be scaled and added a second
    // time.
    m->v3 = bVector4(0.0f, 0.0f, 0.0f, 1.0f);
    eMulMatrix(m, m, &S);
}

void eView::SetupWorldLightContext() {
    // Taken from frame memory, so nothing here frees it and the context has to be set up again for
    // each frame. Users of mWorldLightContext must allow for null.
    mWorldLightContext = static_cast<eLightContext*>(eFrameMalloc(384));
    if (!mWorldLightContext) return;
    // The world is lit in its own frame (identity) with the default rig; the
    // reflection frame is a fixed one, and the eye a point ahead of and above
    // the camera, so the environment map does not swim as the camera turns.
    static const bMatrix4 kCharacterMatrix = [] {
        bMatrix4 m;
        bIdentity(&m);
        return m;
    }();
    bMatrix4 local;
    bIdentity(&local);
    bVector4 eye(0, 0, 4, 1);
    if (mCamera) {
        const bVector3& p = mCamera->GetPosition();
        const bVector3& f = mCamera->GetDirection();
        // Height is z: a camera at (0, 0, 2) facing along x puts the eye at (10, 0, 6). Without a
        // camera the eye stays at (0, 0, 4).
        eye = bVector4(p.x + 10.0f * f.x, p.y + 10.0f * f.y, p.z + 10.0f * f.z + 4.0f, 1.0f);
    }
    elSetupLightContext(mWorldLightContext, &ShaperLightsDefault, &local, &kCharacterMatrix, &eye, this);
}

void eViewPlatInterface::GetScreenPosition(const View* view, bVector3* out, const bVector3* in) {
    // Uses the matrices last calculated for this view and the size of the whole screen, not the
    // view's own rectangle.
    eRotTransPers(out, in, &view->mPlatInfo->mViewMatrix, &view->mPlatInfo->mProjectionMatrix, 0.0f, 0.0f,
                  float(ScreenWidth), float(ScreenHeight), 0.0f, 99800.0f);
}

// The width of the target's rectangle, not of its viewport; 0 when no target is bound.
int eViewPlatInterface::GetPixelWidth(const View* view) { return view->mRenderTarget ? view->mRenderTarget->mWidth : 0; }

// Registers the views to cull for, then starts the culling. The culling hook runs even when no
// view was added, and the parameter is unused.
void SetupWorldCulling(GrandSceneryCullInfo*) {
    const int state = gRenderHooks.mGameFlowState ? gRenderHooks.mGameFlowState() : 0;
    if (DrawWorld == 1 && state != 4 && state != 5 && gRenderHooks.mSetupSceneryCullInfo) {
        // At most eight views are registered, which is just enough for two players and six
        // environment-map faces.
        int added = 0;
        for (int id : {int(EVIEW_PLAYER1), int(EVIEW_PLAYER2)})
            if (ViewOf(id).IsActive() && ViewOf(id).mCamera && added < 8) gRenderHooks.mSetupSceneryCullInfo(&ViewOf(id), 0), ++added;
        if (EnableEnvMap)
            for (int id = EVIEW_ENVMAP0F; id <= EVIEW_ENVMAP0D; ++id)
                if (ViewOf(id).IsActive() && ViewOf(id).mCamera && added < 8) gRenderHooks.mSetupSceneryCullInfo(&ViewOf(id), 0), ++added;
    }
    if (gRenderHooks.mDoCulling) gRenderHooks.mDoCulling();
}

// ---- the simulation and the movers reach the views through these

namespace {

// The outputs are written only on success; on false the caller's values are untouched. The
// position comes from the first mover's camera, not from the view's mCamera.
bool GetViewCamera(int view, UMath::Vector3& position, u32& anchor) {
    if (view < 0 || view >= NUM_RENDER_VIEWS) return false;
    ICameraMover* mover = View::sViews[view].GetGameCameraMover();
    if (mover == nullptr || mover->GetCamera() == nullptr) return false;
    const bVector3& p = mover->GetCamera()->GetPosition();
    position = UMath::Vector3{p.x, p.y, p.z};
    anchor = mover->GetAnchorID();
    return true;
}

// The flag exists for its initialiser, which installs the callback during static initialisation,
// so the simulation can ask for a camera without knowing the View class.
const bool sViewInstalled = [] {
    Sim::gRenderCalls.mGetViewCamera = &GetViewCamera;
    return true;
}();

} // namespace
