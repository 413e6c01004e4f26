// The environment map's face cameras and their schedule, and the depth
// look-up texture.
#include "render/shading/env_map.h"

#include <cstring>

#include "foundation/memory/heap.h"
#include "render/assets/texture_pack.h"
#include "render/assets/texture_plat.h"
#include "render/engine/capture.h"
#include "render/engine/display.h"
#include "render/engine/render_hooks.h"
#include "render/engine/render_state.h"
#include "render/engine/render_target.h"
#include "render/engine/screen_quad.h"
#include "render/engine/view.h"
#include "render/shading/render_maths.h"

const bVector3 EnvMapFaceDirection[6] = {{-1, 0, 0}, {0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}};
// Each up must not be parallel to its face's direction. Faces 4 and 5 look along z, so they take
// theirs from x.
const bVector3 EnvMapFaceUp[6] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {1, 0, 0}, {-1, 0, 0}};
const int EnableEnvMapFacesNum[2] = {4, 6};
bMatrix4 hack_man_matrix;
u8 FogCurve[256] = {};
u8* DepthLookup2DTextureBuffer = nullptr;
TextureInfo* mDepthLookup2DTextureInfo = nullptr;

namespace {

eEnvMap* TheOnlyEnvMap = nullptr;

// The heading's look-ats share one reference up: the world's (0, 0, 1), so
// that R is the rotation carrying +x onto the camera-to-car direction.
const bVector3 kHeadingUp(0.0f, 0.0f, 1.0f);

// Clears both the last row and the last column, leaving a pure rotation.
void ClearTranslation(bMatrix4& m) {
    float(*r)[4] = m.Rows();
    for (int i = 0; i < 3; ++i) r[i][3] = r[3][i] = 0.0f;
    r[3][3] = 1.0f;
}

// Uses the upper 3x3 alone, so a direction is turned but never moved.
bVector3 RowTimes(const bVector3& v, const bMatrix4& m) {
    const float(*r)[4] = m.Rows();
    return bVector3(v.x * r[0][0] + v.y * r[1][0] + v.z * r[2][0], v.x * r[0][1] + v.y * r[1][1] + v.z * r[2][1],
                    v.x * r[0][2] + v.y * r[1][2] + v.z * r[2][2]);
}

// Seconds of wall-clock time since the last placement (0 the first time).
float WallClockStep() {
    static u32 sLast = 0;
    static bool sHave = false;
    if (!gRenderHooks.mWallClockTimer) return 0.0f;
    const u32 now = gRenderHooks.mWallClockTimer();
    // 4000 ticks make one second. The subtraction is unsigned, so a step across the timer's wrap
    // to zero still comes out right.
    const float dt = sHave ? float(now - sLast) * 0.00025f : 0.0f;
    sLast = now, sHave = true;
    return dt;
}

// Schedule s at step: does it redraw face e?
bool Scheduled(int schedule, int step, int face) { return schedule == 0 ? true : step == face; }

} // namespace

eEnvMap* eGetEnvMap() {
    if (!TheOnlyEnvMap) TheOnlyEnvMap = new eEnvMap[1];
    return TheOnlyEnvMap;
}

void eInitEnvMap() {
    // Returning before eGetEnvMap leaves the map unmade here, and eUpdateEnvMapCameras does
    // nothing while there is none.
    if (!eIsGXInitialized()) return;
    eEnvMap* map = eGetEnvMap();
    SphereMap.Init(SphereMap.faceSize, SphereMap.faceSize, SphereMap.faceSize, SphereMap.faceSize, SphereMap.faceSize,
                   SphereMap.faceSize);
    for (int e = 0; e < 6; ++e) {
        // The six face views must be consecutive and in the order of the direction tables. Their
        // targets run alongside: face 0 takes target 14 and face 5 target 19.
        View& v = View::sViews[EVIEW_ENVMAP0F + e];
        EnvMapCameras[e] = &map->mFaceCameras[e];
        v.mCamera = &map->mFaceCameras[e];
        v.mRenderTarget = eGetRenderTarget(14 + e);
        v.mActive = 1;
        if (v.mRenderTarget) v.mRenderTarget->mActive = 1;
        map->mFaceViews[e] = &v;
    }
}

void eDisplayEnvRenderTargets(eView*) {}

void eUpdateEnvMapCameras() {
    if (!TheOnlyEnvMap) return;
    const View& v = View::sViews[EVIEW_PLAYER1];
    const Camera* camera = v.mCamera;
    if (!camera) return;
    const ICameraMover* mover = v.GetCameraMover();
    const CameraAnchor* anchor = mover ? mover->GetAnchor() : nullptr;
    // The map is centred on the mover's anchor if it has one, otherwise on the point the camera
    // looks at.
    const bVector3 centre = anchor ? anchor->mGeomPos : camera->GetTarget();
    const bVector3 eye = camera->GetPosition();
    TheOnlyEnvMap->UpdateCameras(&eye, &centre);
}

void eEnvMap::UpdateCameras(const bVector3* from, const bVector3* centre) {
    bMatrix4 l0, l1, r, t1;
    eCreateLookAtMatrix(&l0, bVector3(0.0f, 0.0f, 0.0f), bVector3(1.0f, 0.0f, 0.0f), kHeadingUp);
    eCreateLookAtMatrix(&l1, *from, *centre, kHeadingUp);
    // With the translation gone the matrix is a rotation, so its transpose below is its inverse.
    ClearTranslation(l1);
    hack_man_matrix = l1;
    // Row vectors: world to the reference camera's frame, then that frame read
    // as the camera-to-car frame back to world. +x goes to the heading.
    bTransposeMatrix(&t1, &l1);
    eMulMatrix(&r, &l0, &t1);
    ClearTranslation(r);

    const int mode = eGetCurrentViewMode();
    // View modes 1 and 2 redraw all six faces each frame; other modes redraw one face a frame in
    // turn.
    const int schedule = (mode == 1 || mode == 2) ? 0 : 1;
    // Under schedule 1, frame 14 gives step 2, so only face 2 is active.
    const int step = eFrameCounter % EnableEnvMapFacesNum[schedule];
    const float dt = WallClockStep();
    for (int e = 0; e < 6; ++e) {
        eView* view = mFaceViews[e];
        if (!view) continue;
        // An inactive face still has its camera placed below; only its drawing waits for its turn.
        view->mActive = Scheduled(schedule, step, e) ? 1 : 0;
        Camera* camera = view->mCamera;
        if (!camera) continue;
        const bVector3 up = RowTimes(EnvMapFaceUp[e], r);
        // With the car due +y of the camera, r carries +x to +y: face 2 looks along +y, away from
        // the camera, and face 0 looks back at it. A camera looking down on the car tilts all six
        // faces with it.
        const bVector3 dir = RowTimes(EnvMapFaceDirection[e], r);
        const bVector3 target(centre->x + dir.x, centre->y + dir.y, centre->z + dir.z);
        bMatrix4 m;
        eCreateLookAtMatrix(&m, *centre, target, up);
        // Replaces the camera-to-car rotation stored before the loop, so the global ends up
        // holding the look-at of the face along the heading.
        if (e == 2) hack_man_matrix = m;
        camera->SetCameraMatrix(m, dt);
        if (!Camera::StopUpdating) {
            camera->SetFocalDistance(0.0f);
            // 0x4000 of 0x10000 is a quarter turn, 90 degrees, which lets six square faces cover
            // every direction without gaps. Camera::StopUpdating holds back this and the focal
            // distance, but not the calls for the matrix and clip range.
            camera->SetFieldOfView(0x4000);
        }
        camera->SetNearZ(0.5f);
        camera->SetFarZ(1000.0f);
    }
}

u8 CalcDepthLookup2D(unsigned char high, unsigned char low) {
    const float d = float(int(high) * 256 + int(low)) / 65535.0f;
    // Only the far end of the depth range reaches the curve: 65272 (high 254, low 248) still gives
    // 0, and 65273 is the first depth looked up.
    if (d < 0.996f) return 0;
    if (d > 1.0f) return 255;
    // Stretches 0.996..1 over the curve's 256 entries. Depth 65404 (high 255, low 124) is about
    // 0.998 and reads entry 127.
    int i = int(255.0f * (d - 0.996f) / 0.004f);
    if (i < 0) i = 0;
    if (i > 255) i = 255;
    return FogCurve[i];
}

void InitDepthLookup2DTexture() {
    // (The visual treatment's colour-curve set-up fills FogCurve before this once it exists.)
    if (!DepthLookup2DTextureBuffer) DepthLookup2DTextureBuffer = static_cast<u8*>(bMalloc(65536, 0x800));
    std::memset(DepthLookup2DTextureBuffer, 0, 65536);
    // The buffer and the texture record are made once; a later call refills the same ones.
    if (!mDepthLookup2DTextureInfo) mDepthLookup2DTextureInfo = eCreateTextureInfo();
    TextureInfo* t = mDepthLookup2DTextureInfo;
    std::strcpy(t->mName, "GLIMMOR Depth Look up Buffer");
    // The length includes the terminating zero.
    t->mNameLength = s8(std::strlen(t->mName) + 1);
    t->mWidth = t->mHeight = 256;
    t->mNumMipMapLevels = 1;
    t->mWrapBits = 0;
    t->mImageData.Set(DepthLookup2DTextureBuffer);
    t->mImageSize = 65536;
    // I8 holds one byte a texel, so 256 by 256 matches the 65536-byte image size.
    t->mPlatInfo->mFormat = GX_TF_I8;
    SetImage(t->mPlatInfo.Get(), t, false);
    u8* linear = static_cast<u8*>(bMalloc(65536, 0x800));
    // The high depth byte picks the row and the low byte the column, so depth 0xFE80 lands at row
    // 254, column 128. FogCurve is sampled here, so a later change to it shows only after another
    // call.
    for (int h = 0; h < 256; ++h)
        for (int l = 0; l < 256; ++l) linear[h * 256 + l] = CalcDepthLookup2D(u8(h), u8(l));
    // The texels are reordered from a separate linear copy into the texture's own buffer, after
    // which the copy can be freed.
    eSwizzle8bitTexture(256, 256, linear, reinterpret_cast<u32*>(DepthLookup2DTextureBuffer));
    bFree(linear);
    gQuadMaps.mDepthLookup = t;
}
