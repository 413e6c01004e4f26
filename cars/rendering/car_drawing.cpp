// Drawing one car in one view: the LODs its on-screen size chooses, the
// inside-the-car and flash culls, the body models slot by slot (windows of a
// car with vinyls twice, once with the skinned glass), the exhaust tips on
// their markers, then the wheels, tyres and brakes placed by the pose.
#include "cars/rendering/car_render_info.h"

#include "render/assets/solid.h"
#include "render/engine/display.h"
#include "render/engine/frame_memory.h"
#include "render/engine/submission.h"
#include "render/engine/screen_quad.h"
#include "render/engine/view.h"
#include "render/shading/light_context.h"
#include "render/shading/render_maths.h"
#include "render/shading/scene_lights.h"
#include "render/shading/sun_and_sky.h"
#include "cars/car_hooks.h"
#include "sim/iface/nis.h"
#include "sim/sim/car_render_packets.h"

#include <algorithm>
#include <cmath>

namespace {

// Pixel sizes at which the body drops a LOD: player and AI cars, then traffic.
constexpr int kCarBodyLodSwapSize[6] = {240, 100, 20, 6, 2, 0};
constexpr int kTrafficCarBodyLodSwapSize[6] = {20, 10, 4, 0, 0, 0};
constexpr int kMinPixelSize = 1; // a car smaller than this is not drawn
constexpr u32 kTrafficFlags = 0x80000;
constexpr u32 kMirrorFlag = 0x40000;
constexpr u32 kSkinnedWindowFlag = 0x8000000;
constexpr u32 kVinylFlag = 0x10000000;
constexpr u32 kTireFlags = 0x50000000;
constexpr int kExhaustMarkers[3] = {2, 3, 4}; // centre, right, left in the marker table
constexpr int kFrontPlateMarker = 0, kRearPlateMarker = 1, kRoofScoopMarker = 6, kSeatLeftMarker = 7,
              kSeatRightMarker = 8, kSpoilerMarker = 9;

int CountLarger(const int (&table)[6], int size) {
    int n = 0;
    while (n < 6 && table[n] > size) ++n;
    return n;
}

constexpr u32 kTranslucentPartFlag = 0x400;
constexpr u32 kDamageableGlassFlag = 0x400000;

// Body panels the skin's vinyls cover.
bool CarriesVinyls(int slot) {
    switch (slot) {
    case CARSLOTID_BADGING_BUMPER_SET_FRONT: case CARSLOTID_BADGING_BUMPER_SET_REAR: case CARSLOTID_BODY:
    case CARSLOTID_BUMPER_FRONT: case CARSLOTID_BUMPER_REAR: case CARSLOTID_HOOD: case CARSLOTID_ROOF:
    case CARSLOTID_ROOFSCOOP: case CARSLOTID_SKIRT_LEFT: case CARSLOTID_SKIRT_RIGHT: case CARSLOTID_SPOILER:
    case CARSLOTID_TRUNK: case CARSLOTID_UNIVERSAL_SPOILER_BASE:
        return true;
    default:
        return slot >= CARSLOTID_DOOR_LEFT && slot <= CARSLOTID_DOOR_RIGHT;
    }
}

bool IsWindowSlot(int slot) {
    return (slot >= CARSLOTID_DAMAGE_WINDOW_FRONT && slot <= CARSLOTID_DAMAGE_WINDOW_REAR_RIGHT) ||
           (slot >= CARSLOTID_WINDOW_FRONT && slot <= CARSLOTID_WINDOW_REAR_RIGHT);
}

// Drawn by the wheel, brake and accessory steps, never as a body model.
bool IsDrawnElsewhere(int slot) {
    return (slot >= CARSLOTID_BRAKE_CALIPER_FRONT && slot <= CARSLOTID_BRAKE_ROTOR_REAR) ||
           slot == CARSLOTID_LICENSE_PLATE || slot == CARSLOTID_ROOFSCOOP || slot == CARSLOTID_SEAT_LEFT ||
           slot == CARSLOTID_SEAT_RIGHT || slot == CARSLOTID_SPOILER || slot == CARSLOTID_WHEEL_FRONT ||
           slot == CARSLOTID_WHEEL_REAR || (slot >= CARSLOTID_WINDTUNNEL_TYPE1 && slot < kNumCarPartModelSlots);
}

// A frame-memory copy, so the queued draw can read it at flush time.
const bMatrix4* FrameMatrix(const bMatrix4& m) {
    bMatrix4* out = eFrameMallocMatrix(1);
    if (out) *out = m;
    return out;
}

bMatrix4 DrawingThen(const bMatrix4& child, const bMatrix4& parent) {
    bMatrix4 out;
    bMulMatrix(&out, &parent, &child);
    return out;
}


// Of the two front wheels' angles (65,536 per turn), the one turned farther either way.
unsigned short LargerSteer(const u16 (&angles)[2]) {
    auto magnitude = [](u16 a) { return a > 0x8000 ? 0x10000 - a : int(a); };
    return magnitude(angles[1]) > magnitude(angles[0]) ? angles[1] : angles[0];
}

constexpr u32 kCrackedWindscreenFlag = 0x80;

constexpr float kShadowFadeHeight = 0.7f; // m above the ground at which the shadow is gone
constexpr int kShadowAlpha = 0x5A;

} // namespace

int DrawCars = 1;

int CarRenderInfo::GetLOD(View* view, const bVector3* pos, const bMatrix4* body, int reduced, int& bodyLOD,
                          int& tireLOD) {
    bodyLOD = tireLOD = -1;
    if (view == nullptr || view->GetCamera() == nullptr) return -1;
    int size = view->GetPixelSize(pos, mBoundingRadius);
    if (reduced) size = int(float(size) * 0.7f);
    if (size < kMinPixelSize) return -1;
    bMatrix4 placed = *body;
    placed.v3 = bVector4(pos->x, pos->y, pos->z, 1.0f);
    if (view->GetVisibleState(&mBoundingBoxMin, &mBoundingBoxMax, &placed) == EVISIBLESTATE_NOT_VISIBLE) return -1;
    int n = CountLarger(kCarBodyLodSwapSize, size);
    if (reduced && !CarInFrontEnd()) ++n;
    bodyLOD = tireLOD = std::min(n + int(mMinLOD), int(mMaxLOD));
    return bodyLOD;
}

int CarRenderInfo::PreRender(View* view, const bVector3* pos, const bMatrix4* world, const bMatrix4* body, int reduced) {
    (void)world;
    GetLOD(view, pos, body, reduced, mBodyLOD, mTireLOD);
    if (view != nullptr && view->GetCamera() != nullptr) {
        const bVector3 camera = view->GetCamera()->GetPosition();
        mCameraDistance = bDistBetween(&camera, pos);
    }
    mPreRenderFrame = eFrameCounter;
    return mBodyLOD >= 0;
}

void CarRenderInfo::UpdateFlashing(float wallDt) {
    if (!mFlashing) return;
    mFlashTimer += wallDt;
    if (mFlashTimer > 0.05f) mFlashTimer -= 0.07f + 0.05f;
}

int CarRenderInfo::Render(View* view, const bVector3* pos, const bMatrix4* world, const bMatrix4* body,
                          const bMatrix4* wheels, const bMatrix4* wheelSteering, const bMatrix4* wheelSpin, u32 flags,
                          int, unsigned options, int reduced, float) {
    mNumModelsSubmitted = 0;
    PreRender(view, pos, world, body, reduced);
    if (mBodyLOD < 0) return 0;
    if (DrawCars == 0) return 1;
    // While the garage sculpts quickly, each drawn frame poses the slider's latest amounts.
    if (mRideInfo != nullptr && CarGameFlowState() != kCarGameFlowRacing) mRideInfo->GetAutoSculpt().DoFastPose(mRideInfo);
    const bool traffic = mCarTypeInfo != nullptr && mCarTypeInfo->mUsageType == 2;
    const int size = view->GetPixelSize(pos, mBoundingRadius);
    int tire = CountLarger(traffic || mMinLOD >= CARPART_LOD_C ? kTrafficCarBodyLodSwapSize : kCarBodyLodSwapSize, size);
    if (reduced) ++tire;
    mTireLOD = std::min(tire + int(mMinLOD), int(mMaxLOD));
    if (traffic) flags = kTrafficFlags;
    else if (mCarTypeInfo != nullptr && mCarTypeInfo->mUsageType != 0) flags |= 0x800;
    const CarRenderUsage usage = mRideInfo ? mRideInfo->GetUsage() : CARRENDERUSAGE_INVALID;
    if (!traffic && usage >= CARRENDERUSAGE_REMOTE_PLAYER && usage <= CARRENDERUSAGE_AI_HELI) flags |= 0x800;
    if (!traffic && usage == CARRENDERUSAGE_GHOST) flags |= 0x2000000;

    bMatrix4 car = *body;
    car.v3 = bVector4(pos->x, pos->y, pos->z, 1.0f);
    // A camera inside the car's box (the player's own car from a seat) sees nothing of it.
    const bVector3 camera = view->GetCamera()->GetPosition();
    if (mBodyLOD == 0 && mCameraDistance < 4.0f && view->mID == EVIEW_PLAYER1) {
        bMatrix4 inverse = car;
        bInvertMatrix(&inverse, &car);
        bVector3 local;
        bMulMatrix(&local, &inverse, &camera);
        local.z += 0.5f;
        if (bBoundingBoxIsInside(&mBoundingBoxMin, &mBoundingBoxMax, &local, 0.0f)) return 0;
    }
    if (mFlashing && mFlashTimer > 0.0f) return 1;
    {
        // Which tyres and brakes the camera sees from where it stands against the car.
        bMatrix4 inverse = car;
        bInvertMatrix(&inverse, &car);
        bVector3 local;
        bMulMatrix(&local, &inverse, &camera);
        mPartCuller.CullParts(&local, LargerSteer(mSteerAngles), usage == CARRENDERUSAGE_GHOST);
    }
    mLastRenderFlags = flags;
    // No ground probe yet: the car stands where it is placed.
    mGroundHeight = pos->z;
    const bool shadowView = view->mID == EVIEW_SHADOWMAP1 || view->mID == EVIEW_SHADOWMAP2 ||
                            view->mID == EVIEW_SHADOWMAPCAR1 || view->mID == EVIEW_SHADOWMAPCAR2 ||
                            view->mID == EVIEW_DEPTHTEXTURE;
    if (!shadowView && usage != CARRENDERUSAGE_GHOST && !reduced) DrawAmbientShadow(view, pos, &car);

    const bMatrix4* bodyMatrix = FrameMatrix(car);
    if (bodyMatrix == nullptr) return 0;
    // The car's light for this view: the car rig (the sun and its counter-light
    // in the sun and sky's car colours) and the lights near it, in the body's
    // frame, shared by every part; the shadow views draw no shading. A car
    // wearing vinyls is lit as well: its body skins lay the composed skin over
    // the paint by the skin's alpha, so where it has no vinyl the paint shows.
    const bool vinyls = mRideInfo != nullptr && mRideInfo->HasVinyls();
    eDynamicLightContext* light = nullptr;
    if (!shadowView) {
        light = static_cast<eDynamicLightContext*>(eFrameMalloc(sizeof(eDynamicLightContext)));
        if (light != nullptr) {
            const Camera* c = view->GetCamera();
            const bVector4 eye(camera.x, camera.y, camera.z, 1.0f);
            elSetupLightContext(light, GetShaperLightsCars(), bodyMatrix, c ? &c->GetCameraMatrix() : nullptr, &eye,
                                view, 0);
        }
    }
    auto submit = [&](eModel* model, const bMatrix4* m, u32 f) {
        if (model == nullptr || m == nullptr) return;
        eViewPlatInterface::Render(view, model, m, light, f);
        ++mNumModelsSubmitted;
    };
    const DBCarPart* exhaust = mRideInfo ? mRideInfo->GetPart(CARSLOTID_EXHAUST) : nullptr;
    // A kit exhaust sits on the bumper's markers; the stock one is part of the body.
    const bool exhaustOnMarkers = exhaust != nullptr && exhaust->mKit != 0 && exhaust->mKit != 11 &&
                                  !IsHidden(CARSLOTID_BODY, mBodyLOD) && GetModel(CARSLOTID_BODY, mBodyLOD) != nullptr;
    const bool flaggedReduced = (options & 2u) != 0;
    for (int slot = 0; slot < kNumCarPartModelSlots; ++slot) {
        eModel* model = GetModel(slot, mBodyLOD);
        if (model == nullptr || IsHidden(slot, mBodyLOD) || IsDrawnElsewhere(slot)) continue;
        if (slot == CARSLOTID_EXHAUST && exhaustOnMarkers) continue;
        if (mRideInfo != nullptr && !mRideInfo->IsPartEnabled(slot) && slot != CARSLOTID_BASE) continue;
        if (flaggedReduced && slot != CARSLOTID_BODY && slot != CARSLOTID_BASE) continue;
        u32 f = flags;
        if (IsWindowSlot(slot)) f |= kTranslucentPartFlag;
        if (slot >= CARSLOTID_WINDOW_FRONT && slot <= CARSLOTID_WINDOW_REAR_RIGHT) f |= kDamageableGlassFlag;
        if (slot == CARSLOTID_WINDOW_FRONT && mDamageInfo.IsDamaged(DamageZone::DZ_FRONT)) f |= kCrackedWindscreenFlag;
        if (vinyls && CarriesVinyls(slot)) f |= kVinylFlag;
        submit(model, bodyMatrix, f);
        if (vinyls && IsWindowSlot(slot)) {
            // The skinned glass goes on top, biased towards the camera so it
            // wins the depth test. The table applies as the model is queued,
            // so the window's own goes straight back for the next draw.
            bMatrix4 biased = car;
            if (mCameraDistance > 0.0f) view->BiasMatrixForZSorting(&biased, (mCameraDistance - 0.01f) / mCameraDistance);
            eReplacementTextures* own = model->GetReplacementTextureTable();
            model->AttachReplacementTextureTable(&mSkinnedWindowTextures);
            submit(model, FrameMatrix(biased), (f | kSkinnedWindowFlag) & ~kDamageableGlassFlag);
            model->AttachReplacementTextureTable(own);
        }
    }
    auto markerMatrix = [](const ePositionMarker* marker) {
        bMatrix4 m;
        for (int r = 0; r < 4; ++r)
            m[r] = bVector4(marker->mMatrix[r * 4], marker->mMatrix[r * 4 + 1], marker->mMatrix[r * 4 + 2],
                            marker->mMatrix[r * 4 + 3]);
        return m;
    };
    auto shown = [&](int slot) { return IsHidden(slot, mBodyLOD) ? nullptr : GetModel(slot, mBodyLOD); };
    if (exhaustOnMarkers) {
        eModel* tip = GetModel(CARSLOTID_EXHAUST, mBodyLOD);
        for (int i = 0; i < 3; ++i) {
            const ePositionMarker* marker = GetMarker(kExhaustMarkers[i]);
            if (marker == nullptr) continue;
            submit(tip, FrameMatrix(DrawingThen(markerMatrix(marker), car)), i == 1 ? flags | kMirrorFlag : flags);
        }
    }
    if (!flaggedReduced) {
        // Plates stand on their markers turned a quarter turn about y.
        if (usage != CARRENDERUSAGE_GHOST)
            if (eModel* plate = shown(CARSLOTID_LICENSE_PLATE))
                for (int i : {kFrontPlateMarker, kRearPlateMarker})
                    if (const ePositionMarker* marker = GetMarker(i)) {
                        bMatrix4 quarter, identity;
                        bIdentity(&identity);
                        eRotateY(&quarter, &identity, 0x4000);
                        submit(plate, FrameMatrix(DrawingThen(DrawingThen(quarter, markerMatrix(marker)), car)), flags);
                    }
        if (eModel* scoop = shown(CARSLOTID_ROOFSCOOP)) {
            const ePositionMarker* marker = GetMarker(kRoofScoopMarker);
            submit(scoop, FrameMatrix(marker ? DrawingThen(markerMatrix(marker), car) : car),
                   vinyls ? flags | kVinylFlag : flags);
        }
        for (int side = 0; side < 2; ++side) {
            const int slot = side == 0 ? CARSLOTID_SEAT_LEFT : CARSLOTID_SEAT_RIGHT;
            const ePositionMarker* marker = GetMarker(side == 0 ? kSeatLeftMarker : kSeatRightMarker);
            if (mRideInfo != nullptr && mRideInfo->GetPart(slot) != nullptr && marker != nullptr)
                submit(shown(slot), FrameMatrix(DrawingThen(markerMatrix(marker), car)), flags);
        }
        // A kit spoiler sits on the base's mount; the stock one is modelled in place.
        if (eModel* spoiler = shown(CARSLOTID_SPOILER)) {
            const DBCarPart* part = mRideInfo ? mRideInfo->GetPart(CARSLOTID_SPOILER) : nullptr;
            const ePositionMarker* mount = GetMarker(kSpoilerMarker);
            const bool onMount = mount != nullptr && part != nullptr && part->mKit >= 1;
            submit(spoiler, FrameMatrix(onMount ? DrawingThen(markerMatrix(mount), car) : car),
                   vinyls ? flags | kVinylFlag : flags);
        }
    }
    if (wheels == nullptr || mTireLOD < 0 || flaggedReduced) return 1;
    const bool cinematic = INIS::Exists(); // during a cinematic all four tyres are drawn, seen or not
    // Camber, seen only close up (tyre LOD 0 and 1): the ecar's own, and more
    // as the ride is lowered below its middle setting. Each wheel tilts about
    // its axle's x where it stands and sits lower by 3 cm per unit.
    unsigned short camberAngle[2] = {0, 0};
    float camberDrop[2] = {0.0f, 0.0f};
    if (mTireLOD <= 1) {
        const float height = mRideInfo != nullptr ? mRideInfo->RideHeight() : 0.5f;
        const float lowered = height < 0.5f ? 0.25f * (0.5f - height) : 0.0f;
        for (int axle = 0; axle < 2; ++axle) {
            const float camber = lowered + mCamber[axle];
            camberAngle[axle] = static_cast<unsigned short>(static_cast<int>(65536.0f * 7.0f * camber / 360.0f));
            camberDrop[axle] = 0.03f * camber;
        }
    }
    auto tilted = [](bMatrix4 m, unsigned short angle, float drop) {
        const bVector4 at(m.v3.x, m.v3.y, m.v3.z - drop, m.v3.w);
        if (angle != 0) eRotateX(&m, &m, angle);
        m.v3 = at;
        return m;
    };
    for (int i = 0; i < 4; ++i) {
        const bool front = i < 2, left = i == 0 || i == 3;
        const int axle = front ? 0 : 1;
        eModel* wheel = GetModel(front ? CARSLOTID_WHEEL_FRONT : CARSLOTID_WHEEL_REAR, mTireLOD);
        if (wheel == nullptr) wheel = GetModel(CARSLOTID_WHEEL_FRONT, mTireLOD);
        bMatrix4 w = tilted(wheels[i], camberAngle[axle], camberDrop[axle]);
        if (left) {
            // Left wheels are the right model turned about z.
            w.v0 = bVector4(-w.v0.x, -w.v0.y, -w.v0.z, 0.0f);
            w.v1 = bVector4(-w.v1.x, -w.v1.y, -w.v1.z, 0.0f);
        }
        if (cinematic || mPartCuller.IsVisible(eCullableCarParts(CULLABLE_CAR_PART_TIRE_FL + i)))
            submit(wheel, FrameMatrix(DrawingThen(w, car)), flags | kTireFlags);
        if (reduced || wheelSteering == nullptr || wheelSpin == nullptr) continue;
        if (!mPartCuller.IsVisible(eCullableCarParts(CULLABLE_CAR_PART_BRAKE_FL + i))) continue;
        const int caliper = front ? CARSLOTID_BRAKE_CALIPER_FRONT : CARSLOTID_BRAKE_CALIPER_REAR;
        const int rotor = front ? CARSLOTID_BRAKE_ROTOR_FRONT : CARSLOTID_BRAKE_ROTOR_REAR;
        // The brakes tilt with their wheel: the left ones one way, the right ones the other.
        const unsigned short brakeAngle = left ? camberAngle[axle] : static_cast<unsigned short>(-camberAngle[axle]);
        auto mirrored = [&](bMatrix4 m) {
            m = tilted(m, brakeAngle, camberDrop[axle]);
            if (left) m.v1 = bVector4(-m.v1.x, -m.v1.y, -m.v1.z, 0.0f);
            return DrawingThen(m, car);
        };
        submit(GetModel(caliper, mTireLOD), FrameMatrix(mirrored(wheelSteering[i])), left ? flags | kMirrorFlag : flags);
        submit(GetModel(rotor, mTireLOD), FrameMatrix(mirrored(wheelSpin[i])), left ? flags | kMirrorFlag : flags);
    }
    return 1;
}

void CarRenderInfo::RenderHighlight(View* view, const bMatrix4* body) {
    if (mAutoSculptRender.IsInitialised()) mAutoSculptRender.RenderHighlight(view, body, this);
}

void CarRenderInfo::BuildAmbientShadow(const bVector3* pos, const bMatrix4* car, ShadowGrid& grid) const {
    const float h = pos->z - mGroundHeight;
    const float fade = h <= 0.0f ? 0.0f : h < kShadowFadeHeight ? h / kShadowFadeHeight : 1.0f;
    grid.mAlpha = u8(std::min(0xFE, int(float(kShadowAlpha) * (1.0f - fade))));
    grid.mCarSpace = CarInFrontEnd();
    // Away from the sun: its direction turned into car space, a third of it.
    const bVector3 sunAt = GetCarShadowLightPosition();
    const bVector3 toSun = bNormalize(bVector3(sunAt.x - pos->x, sunAt.y - pos->y, sunAt.z - pos->z));
    const float sx = toSun.x * car->v0.x + toSun.y * car->v0.y + toSun.z * car->v0.z;
    const float sy = toSun.x * car->v1.x + toSun.y * car->v1.y + toSun.z * car->v1.z;
    const float cx = 0.5f * (mBoundingBoxMin.x + mBoundingBoxMax.x) - sx / 3.0f;
    const float cy = 0.5f * (mBoundingBoxMin.y + mBoundingBoxMax.y) - sy / 3.0f;
    const float hx = 0.5f * (mBoundingBoxMax.x - mBoundingBoxMin.x) * 1.14f;
    const float hy = 0.5f * (mBoundingBoxMax.y - mBoundingBoxMin.y) * 1.12f;
    const bVector3 up = bNormalize(bVector3(car->v2.x, car->v2.y, car->v2.z));
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            const int k = j * 4 + i;
            const float x = cx - hx + 2.0f * hx * float(i) / 3.0f, y = cy - hy + 2.0f * hy * float(j) / 3.0f;
            grid.mUV[k][0] = float(i) / 3.0f;
            grid.mUV[k][1] = float(j) / 3.0f;
            if (grid.mCarSpace) {
                // In the car's own plane, down to its floor.
                grid.mVertices[k] = bVector3(x - up.x * mShadowFloorOffset, y - up.y * mShadowFloorOffset,
                                             -up.z * mShadowFloorOffset);
            } else {
                // In the world, flat on the ground under the car.
                grid.mVertices[k] = bVector3(pos->x + x * car->v0.x + y * car->v1.x,
                                             pos->y + x * car->v0.y + y * car->v1.y, mGroundHeight);
            }
        }
}

void CarRenderInfo::DrawAmbientShadow(View* view, const bVector3* pos, const bMatrix4* car) {
    if (mShadowTexture == nullptr) return;
    ShadowGrid grid;
    BuildAmbientShadow(pos, car, grid);
    if (grid.mAlpha == 0) return;
    bMatrix4 identity;
    bIdentity(&identity);
    const bMatrix4* placed = grid.mCarSpace ? car : &identity;
    // Darkening by the vertex colour's alpha: the grid reads the same whether
    // the disc has the shadow's texture or the default stands in for it.
    const u32 colour = grid.mAlpha;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            ePoly quad;
            const int corners[4] = {j * 4 + i, j * 4 + i + 1, (j + 1) * 4 + i + 1, (j + 1) * 4 + i};
            for (int c = 0; c < 4; ++c) {
                const bVector3& v = grid.mVertices[corners[c]];
                quad.mCorners[c][0] = v.x, quad.mCorners[c][1] = v.y, quad.mCorners[c][2] = v.z;
                quad.mUV[c][0] = grid.mUV[corners[c]][0];
                quad.mUV[c][1] = grid.mUV[corners[c]][1];
                quad.mColours[c] = colour;
            }
            eViewPlatInterface::Render(view, &quad, mShadowTexture, placed, QUAD_VERTEX_COLOUR, 0.0f);
        }
}
