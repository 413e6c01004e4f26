// Front-end cars: their list, the placement lookups the garage makes on them
// and the front-end passes that draw them.
#include "cars/rendering/front_end_car.h"

#include "cars/rendering/car_render_attrib.h"
#include "cars/rendering/car_render_info.h"
#include "foundation/math/bmath.h"
#include "render/engine/display.h"
#include "render/shading/render_maths.h"
#include "sim/attrib/attrib.h"

#include <cstring>

// Keeps front-end cars in one program-wide list, which the passes walk to draw them, draw their
// highlights or refresh their render states. A car's render state is built on the car's own copy
// of the ride, so ReInit must run before anything can be looked up or drawn. The wheel lookups and
// UpdateRenderMatrix read the same attribute collection through that state, so wheels and body
// take their tilt from one pitch value.
bTList<FrontEndRenderingCar> FrontEndRenderingCarList;

namespace {

using namespace CarRenderAttrib;

constexpr u32 kExtraFEPitch = 0x1CB076C8u;      // degrees the garage tilts the car nose up, element 0
constexpr u32 kFrontEndWheelRaise = 0x8D5BEB72u; // m, one float per axle (front, rear)
// The ecar record's fixed block: the ride-height range in inches, lowest and highest setting.
constexpr unsigned kECarLayoutSize = 0x60;
constexpr unsigned kRideHeightLowOffset = 0x44, kRideHeightHighOffset = 0x4C;
constexpr float kMetresPerInch = 0.0254f;

// A missing collection or attribute reads as 0, which leaves the car without pitch or wheel raise.
float ReadFloat(const Attrib::Collection* c, u32 key, unsigned index) {
    if (c == nullptr) return 0.0f;
    const Attrib::Instance in(c, 0);
    const float* v = static_cast<const float*>(in.GetAttributePointer(key, index));
    return v ? *v : 0.0f;
}

// An offset holds the wheel's centre in x, y, z and the tyre radius in w; wheels 0 and 1 are the
// front axle.
const bVector4* TireOffset(const Attrib::Collection* c, unsigned wheel) {
    if (c == nullptr || wheel >= 4) return nullptr;
    const Attrib::Instance in(c, 0);
    return static_cast<const bVector4*>(in.GetAttributePointer(kTireOffsets, wheel));
}

// A float of the fixed block; a record whose block is shorter reads the zeroed default.
float LayoutFloat(const Attrib::Collection* c, unsigned offset) {
    if (c == nullptr) return 0.0f;
    Attrib::Instance in(c, 0);
    in.SetDefaultLayout(kECarLayoutSize);
    const void* layout = in.GetLayoutPointer();
    if (layout == nullptr) return 0.0f;
    float v;
    std::memcpy(&v, static_cast<const u8*>(layout) + offset, sizeof v);
    return v;
}

} // namespace

FrontEndRenderingCar::FrontEndRenderingCar(RideInfo* ride, int index) : mIndex(index) {
    bIdentity(&mBodyMatrix);
    for (int i = 0; i < 4; ++i) {
        bIdentity(&mTireMatrices[i]);
        bIdentity(&mBrakeMatrices[i]);
    }
    ReInit(ride);
    // Linked last, so the list passes meet the car only once its matrices and render state are
    // set.
    FrontEndRenderingCarList.AddTail(this);
}

FrontEndRenderingCar::~FrontEndRenderingCar() {
    // The graphics processor may still be drawing from the render state.
    eWaitUntilRenderingDone();
    delete mRenderInfo;
    mRenderInfo = nullptr;
    // Unlinking twice (the list's own destructor unlinks first) leaves the list as it is.
    bNode::Remove();
    mNext = mPrev = this;
}

CarRenderInfo* FrontEndRenderingCar::ReInit(RideInfo* ride) {
    // The old state was built on mRideInfo, so it goes before that copy is overwritten. Passing
    // the car's own mRideInfo is allowed and rebuilds the state from the copy as it stands.
    delete mRenderInfo;
    mRenderInfo = nullptr;
    if (ride == nullptr) return nullptr;
    if (ride != &mRideInfo) mRideInfo = *ride;
    mRenderInfo = new CarRenderInfo(&mRideInfo);
    return mRenderInfo;
}

bool FrontEndRenderingCar::LookupWheelPosition(unsigned wheel, bVector4* out) const {
    if (mRenderInfo == nullptr || out == nullptr) return false;
    const Attrib::Collection* ecar = mRenderInfo->mAttributes;
    const bVector4* offset = TireOffset(ecar, wheel);
    if (offset == nullptr) return false;
    const float low = LayoutFloat(ecar, kRideHeightLowOffset), high = LayoutFloat(ecar, kRideHeightHighOffset);
    const float setting = mRideInfo.RideHeight();
    const float pitch = ReadFloat(ecar, kExtraFEPitch, 0);
    *out = *offset;
    // Setting 0 gives the low height, 1 the high one. With 4 and 8 inches and a setting of 0.25
    // the height is 5 inches, which takes 0.127 m off z.
    out->z += ReadFloat(ecar, kFrontEndWheelRaise, wheel / 2) - kMetresPerInch * (low + setting * (high - low));
    const bVector4* front = TireOffset(ecar, 0);
    const bVector4* rear = TireOffset(ecar, 2);
    if (front != nullptr && rear != nullptr && wheel < 2) {
        // The front wheels rise with the car's front-end pitch about the rear axle.
        const unsigned short q = static_cast<unsigned short>(int(65536.0f * pitch) / 360);
        const float wheelbase = front->x - rear->x;
        // Angles count 65536 to a turn: a pitch of 2 degrees gives 131072 / 360 = 364, whose
        // tangent is about 0.035, so a 2.7 m wheelbase lifts the front wheels by about 0.094 m.
        out->z += wheelbase * bSin(q) / bCos(q);
    }
    // Replaces the tyre radius that came along with the copied offset.
    out->w = 1.0f;
    return true;
}

bool FrontEndRenderingCar::LookupWheelRadius(unsigned wheel, float& out) const {
    if (mRenderInfo == nullptr) return false;
    const bVector4* offset = TireOffset(mRenderInfo->mAttributes, wheel);
    if (offset == nullptr) return false;
    out = offset->w;
    return true;
}

void FrontEndRenderingCar::UpdateRenderMatrix() {
    if (mRenderInfo == nullptr) return;
    const float radians = ReadFloat(mRenderInfo->mAttributes, kExtraFEPitch, 0) * 0.017453f;
    bMatrix4 identity, pitch;
    bIdentity(&identity);
    // 10430.378 is 65536 / (2 pi), so 2 degrees become 364 here too; a negative pitch wraps to the
    // matching unsigned angle.
    eRotateY(&pitch, &identity, static_cast<unsigned short>(int(10430.378f * radians)));
    const bMatrix4 body = mBodyMatrix;
    // The tilt multiplies onto what the matrix already holds, so a second call without rewriting
    // the matrix tilts the car twice.
    eMulMatrix(&mBodyMatrix, &pitch, &body);
    mBodyMatrix.v3.x += mBodyMatrix.v2.x;
    mBodyMatrix.v3.y += mBodyMatrix.v2.y;
    mBodyMatrix.v3.z += mBodyMatrix.v2.z;
}

void FrontEndRenderingCar::SetTireMatrices(const bMatrix4* m) {
    // Null keeps the previous matrices; otherwise m must point at four.
    if (m == nullptr) return;
    for (int i = 0; i < 4; ++i) mTireMatrices[i] = m[i];
}

void FrontEndRenderingCar::SetBrakeMatrices(const bMatrix4* m) {
    if (m == nullptr) return;
    for (int i = 0; i < 4; ++i) mBrakeMatrices[i] = m[i];
}

void RenderFrontEndCars(View* view, int reflection, unsigned flags) {
    if (DrawCars == 0) return;
    for (FrontEndRenderingCar* car = FrontEndRenderingCarList.GetHead(); car != FrontEndRenderingCarList.EndOfList();
         car = car->GetNext()) {
        CarRenderInfo* info = car->mRenderInfo;
        if (info == nullptr || !car->mRendering) continue;
        // Both calls share this copy, separate from the car's stored matrix, and it is taken
        // afresh for each car.
        bMatrix4 body = car->mBodyMatrix;
        const bVector3 pos = car->mPosition;
        info->mShadowFloorOffset = car->mFloorOffset;
        info->PreRender(view, &pos, &car->mBodyMatrix, &body, reflection);
        info->Render(view, &pos, &car->mBodyMatrix, &body, car->mTireMatrices, car->mBrakeMatrices, car->mTireMatrices,
                     0, 0, flags, reflection, 1.0f);
    }
}

void RenderFrontEndCarHighlights(View* view, int) {
    for (FrontEndRenderingCar* car = FrontEndRenderingCarList.GetHead(); car != FrontEndRenderingCarList.EndOfList();
         car = car->GetNext())
        if (car->mRenderInfo != nullptr && car->mRendering) car->mRenderInfo->RenderHighlight(view, &car->mBodyMatrix);
}

// Hidden cars are refreshed as well, since mRendering can be switched back on without a ReInit.
void RefreshAllFrontEndCarRenderInfos(int carType) {
    for (FrontEndRenderingCar* car = FrontEndRenderingCarList.GetHead(); car != FrontEndRenderingCarList.EndOfList();
         car = car->GetNext())
        if (car->mRenderInfo != nullptr && (carType == 0 || car->mRideInfo.Type() == carType)) car->mRenderInfo->Refresh();
}
