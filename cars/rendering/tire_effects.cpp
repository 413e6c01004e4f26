// Tyre states: the ground under each wheel, the surface's effect records for
// the conditions, skid marks, the four ramped surface effects, the wheel-well
// air, and the per-wheel steps of a car's frame.
#include "cars/rendering/tire_effects.h"

#include "cars/rendering/car_animation.h"
#include "foundation/math/coord_sys.h"
#include "render/effects/emitter_system.h"
#include "render/engine/display.h"
#include "render/engine/view.h"
#include "sim/iface/nis.h"
#include "sim/sim/car_render_packets.h"
#include "sim/sim/sim_system.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace CarEffects {

// DoFX reads these. Clearing one skips that effect's update entirely, which leaves an emitter
// already made as it is instead of releasing it.
bool Tweak_DoFXSlip = true, Tweak_DoFXSlide = true, Tweak_DoFXSmoke = true, Tweak_DoFXDrive = true;
float Tweak_MaxTimeSlippingToEmitSmoke = 10.0f;
// When true, CarTires::Update skips the smoke timer, the surface effects and the wheel-well
// forces. Skid marks are still laid.
bool SkipFEDisableSmoke = false;
// One flag shared by all cars. SetSmokeOverride writes it, UpdateWorld uses it to pick the
// condition and CarTires::Update to pick the smoke value.
bool NISSmokeOverride = false;
bList gTireStateList;

namespace {

constexpr float kPi = 3.14159265f;
using CarAnim::Ramp;

// Exact inverse of ToRender for the three coordinates: render (5, -2, 0) is simulation (2, 0, 5).
// Positions and heights given to mWorldPos must be in simulation axes.
UMath::Vector3 ToSim(const bVector4& r) { return UMath::Vector3{-r.y, r.z, r.x}; }
bVector4 ToRender(const UMath::Vector3& s) { return bVector4(s.z, -s.x, s.y, 1.0f); }

// Runs when the emitter is deleted from elsewhere. Clearing the pointer avoids a dangling one, and
// clearing the key with it lets CreateFX make a new emitter next time.
void NotifyTireStateEffectOfEmitterDelete(void* user, ZorbEffect*) {
    auto* e = static_cast<SurfaceEffects::Effect*>(user);
    e->mEffect = nullptr;
    e->mEffectKey = 0;
}

// The first match in array order wins, so later records of the same condition are ignored. Null
// means an invalid surface, another attribute type or no match.
const TireEffectRecord* FirstOfCondition(const SimSurface& surface, u32 key, u32 condition) {
    if (!surface.IsValid()) return nullptr;
    const Attrib::Attribute a = surface.Get(key);
    // Only records of their own type are read as 36-byte records.
    if (a.GetType() != kTireEffectRecordType) return nullptr;
    const unsigned n = a.GetLength();
    for (unsigned i = 0; i < n; ++i) {
        const auto* r = static_cast<const TireEffectRecord*>(a.GetElementPointer(i));
        if (r != nullptr && r->mCondition == condition) return r;
    }
    return nullptr;
}

// Falls back on a null collection, an index past the attribute's length or a null element. The
// stored type is not compared with T, so the caller must ask for the type the attribute really
// holds.
template <typename T> T ReadECar(const Attrib::Collection* c, u32 key, unsigned index, T fallback) {
    if (c == nullptr) return fallback;
    const Attrib::Instance ecar(c);
    const Attrib::Attribute a = ecar.Get(key);
    const void* p = index < a.GetLength() ? a.GetElementPointer(index) : nullptr;
    if (p == nullptr) return fallback;
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

} // namespace

// A blown tyre beats rain, and rain beats the driver style: style 2 on a blown tyre in the rain
// gives CONDITION_BLOWN. The smoke override turns only style 2 into normal; style 1 keeps its
// condition.
u32 ChooseCondition(int driverStyle, bool blown, bool inRain, bool smokeOverride) {
    u32 c = driverStyle == 2 ? CONDITION_STYLE2 : driverStyle == 1 ? CONDITION_STYLE1 : CONDITION_NORMAL;
    if (c == CONDITION_STYLE2 && smokeOverride) c = CONDITION_NORMAL;
    if (blown) c = CONDITION_BLOWN;
    else if (inRain) c = CONDITION_RAIN;
    return c;
}

// Measures slip from the nearer end of the rolling line, so a car sliding backwards counts as
// slipping little. An angle of 3.0 becomes about 0.14, and so does -3.0; the sign is not kept, and
// both callers take the absolute value.
float FoldSlipAngle(float alpha) {
    if (2.0f * std::fabs(alpha) > kPi) return alpha > 0.0f ? kPi - alpha : kPi + alpha;
    return alpha;
}

float SkidIntensity(float load, float totalLoad, float slipRatio, float tolerated, float slipAngle, float low,
                    float high) {
    const float s = Ramp(std::fabs(FoldSlipAngle(slipAngle)), low, high);
    const float l = Ramp(load, 0.05f * totalLoad, 0.5f * totalLoad);
    // A negative ratio ramps from the tolerated value to 1 and is scaled by load. A positive one
    // starts halfway between tolerated and 1, so at 0.6 for a tolerated 0.2, runs to 5 and ignores
    // load.
    const float g = slipRatio < 0.0f ? l * Ramp(std::fabs(slipRatio), tolerated, 1.0f)
                                     : Ramp(std::fabs(slipRatio), 0.5f * (1.0f + tolerated), 5.0f);
    return std::max(l * std::pow(s, 2.0f * (1.0f - l)), g);
}

float UpdateSmokeTimer(float timer, float slipRatio, float dt) {
    const float r = slipRatio > 0.0f ? Ramp(std::fabs(slipRatio), 0.8f, 5.0f) : Ramp(std::fabs(slipRatio), 0.15f, 1.0f);
    timer += r > 0.0f ? 7.0f * r * dt : -5.0f * dt;
    return std::clamp(timer, 0.0f, Tweak_MaxTimeSlippingToEmitSmoke);
}

// ---- Surface effects --------------------------------------------------------------

namespace SurfaceEffects {

bool Effect::CreateFX(const bMatrix4& where) {
    // mEffectKey is the group the living emitter was made from, mKey the group now wanted. When
    // they differ, the old emitter is released and another made.
    if (mEffect != nullptr && mEffectKey == mKey) return true;
    ReleaseFX();
    // Checked after the release, so changing to an empty or default group also gets rid of the
    // previous emitter.
    if (mKey == 0 || mKey == kDefaultGroupKey) return false;
    ZorbEffect* e = gEmitterSystem.CreateZorbEffect(mKey, kSurfaceEffectFlags);
    if (e == nullptr) return false;
    mEffect = e;
    mEffectKey = mKey;
    e->Enable();
    // The emitter system now holds this object's address, so the Effect must stay where it is
    // until ReleaseFX unsubscribes.
    e->SubscribeToDeletion(this, &NotifyTireStateEffectOfEmitterDelete);
    e->SetLocalWorld(&where);
    return true;
}

// Unsubscribing first keeps our own deletion from coming back through the callback. Calling this
// with no emitter is harmless.
void Effect::ReleaseFX() {
    if (mEffect != nullptr) {
        mEffect->UnSubscribe();
        gEmitterSystem.DeleteZorbEffect(mEffect);
    }
    mEffect = nullptr;
    mEffectKey = 0;
}

void Effect::UpdateEffect(const bVector3* velocity, const bMatrix4* orientation, const bVector3* position,
                          float intensity, float dt) {
    // The emitter takes the body's orientation but sits at the given point, so only the
    // translation row is replaced.
    bMatrix4 m = *orientation;
    m.v3 = bVector4(position->x, position->y, position->z, 1.0f);
    if (eGetCurrentViewMode() == 3) intensity *= 0.5f;
    // At zero intensity the emitter is kept, switched off and moved along, so it can resume at the
    // right place without being made again. None is created just to be idle.
    if (intensity <= 0.0f) {
        if (mEffect != nullptr) {
            mEffect->Disable();
            mEffect->MoveTo(&m);
        }
        return;
    }
    if (!CreateFX(m)) return;
    // Needed for an emitter that an earlier zero intensity disabled, since CreateFX returns early
    // for one that already exists.
    mEffect->Enable();
    mEffect->MoveTo(&m);
    mEffect->SetInheritVelocity(velocity);
    mEffect->mIntensity = intensity;
    mEffect->Update(dt);
}

float RampedEffect::Intensity(float v) const { return Ramp(v, mRampMin, mRampMax); }

} // namespace SurfaceEffects

// ---- Tyre states ------------------------------------------------------------------

TireState::TireState() {
    SetSurface(SimSurface::kNull, false);
    // The list and the emitter system keep pointers into this object, so a TireState must not
    // change address while it lives. The destructor undoes both registrations.
    gTireStateList.AddTail(this);
    gEmitterSystem.AddZorbForceField(&mWheelWell);
}

TireState::~TireState() {
    KillSkids();
    bNode::Remove();
    gEmitterSystem.RemoveZorbForceField(&mWheelWell);
}

// Takes simulation axes despite the render vector type. Outside tests the height comes from
// mWorldPos, so UpdateWorld must have placed that near the point first.
float TireState::GroundHeight(const bVector3& simPoint) const {
    if (mFlatGroundForTests) return mGroundHeightForTests;
    return mWorldPos.HeightAtPoint(UMath::Vector3{simPoint.x, simPoint.y, simPoint.z});
}

// Gives -1 when the surface has no layout or is not valid. The stored number is returned
// unchecked; DoSkids accepts only 0 to 7.
int TireState::SkidDecalIndex() const {
    const void* layout = mSurface.GetLayoutPointer();
    if (layout == nullptr || !mSurface.IsValid()) return -1;
    s32 index;
    std::memcpy(&index, static_cast<const u8*>(layout) + kSkidDecalOffset, sizeof index);
    return index;
}

// Expects mPosition to be set for this frame. It finds the ground face first, then refreshes the
// effect records, then stores the ground point below the wheel that DoFX emits from.
void TireState::UpdateWorld(const WCollider* collider, bool inRain, bool blown, int driverStyle, int driverClass,
                            const SimSurface& surface) {
    UMath::Vector3 p = ToSim(mPosition);
    if (!mFlatGroundForTests) {
        if (collider != nullptr) {
            UMath::Vector4 plane;
            mWorldPos.Update(p, plane, true, collider, false);
        } else {
            mWorldPos.FindClosestFace(p, true);
        }
    }
    const bool override = NISSmokeOverride;
    if (surface.GetConstCollection() != mSurface.GetConstCollection() || u8(inRain) != mInRain || u8(blown) != mBlown ||
        driverStyle != mDriverStyle || u8(override) != mSmokeOverridden) {
        // Stored before the SetSurface call because that reads the condition from these members,
        // not from arguments.
        mInRain = inRain, mBlown = blown, mDriverStyle = driverStyle, mSmokeOverridden = override;
        // Reduced groups serve driver classes other than 0 and 6, and every car when there are two
        // users. The smoke override brings back the full groups.
        bool reduced = (driverClass != 0 && driverClass != 6) || Sim::GetNumUsers() == 2;
        if (override) reduced = false;
        SetSurface(surface, reduced);
    }
    p.y = GroundHeight(bVector3(p.x, p.y, p.z));
    mGroundPoint = ToRender(p);
}

void TireState::SetSurface(const SimSurface& surface, bool reduced) {
    const u32 c = ChooseCondition(mDriverStyle, mBlown != 0, mInRain != 0, mSmokeOverridden != 0);
    const struct {
        u32 mKey;
        SurfaceEffects::RampedEffect* mEffect;
    } lists[] = {{kTireSlipEffects, &mSlip}, {kTireSlideEffects, &mSlide}, {kTireDriveEffects, &mDrive},
                 {kTireSmokeEffects, &mSmoke}};
    for (const auto& l : lists) {
        const TireEffectRecord* r = FirstOfCondition(surface, l.mKey, c);
        // With no record for the condition, this effect keeps the group and ramp it had.
        if (r == nullptr) continue;
        // A reduced key of 0 means the record has no reduced group, so the normal one is used.
        const u32 group = reduced && r->mReducedKey != 0 ? r->mReducedKey : r->mGroupKey;
        l.mEffect->Set(group, r->mRampMin, r->mRampMax);
    }
    mSurface = surface;
}

void TireState::DoSkids(const bVector3* displacement, float intensity, float width, const bMatrix4* wheelWorld) {
    const int decal = SkidDecalIndex();
    // The negated comparisons also turn away NaN. An intensity of exactly 0.1 lays no mark.
    if (!OnRoadFace() || decal < 0 || decal > 7 || !(intensity > 0.1f) || !(width > 0.0f)) {
        mSkidMaker.MakeNoSkid();
        return;
    }
    // Level direction at right angles to the travel: moving along (1, 0) gives (0, 1).
    bVector3 across(-displacement->y, displacement->x, 0.0f);
    across = bNormalize(across);
    bVector3 axle;
    const bVector3 y(0.0f, 1.0f, 0.0f);
    bRotateVector(&axle, wheelWorld, &y);
    // 1 when the wheel rolls straight along its path, 0 when it slides along its axle. The mark
    // narrows to no less than half width: a 0.3 wide tyre gives a half width of 0.15 rolling and
    // 0.075 sideways.
    const float a = std::fabs(bDot(&axle, &across));
    const float half = 0.5f * width * std::max(a, 0.5f);
    across = bScale(across, half);
    const bVector4 w = wheelWorld->v3;
    const bVector4 left(w.x + across.x, w.y + across.y, w.z, 1.0f), right(w.x - across.x, w.y - across.y, w.z, 1.0f);
    const UMath::Vector3 ls = ToSim(left), rs = ToSim(right);
    // The ground is sampled under both edges, so that the mark tilts with the road instead of
    // cutting into a banked surface.
    const float hl = GroundHeight(bVector3(ls.x, ls.y, ls.z)), hr = GroundHeight(bVector3(rs.x, rs.y, rs.z));
    bVector3 centre(w.x, w.y, 0.5f * (hl + hr));
    across.z = 0.5f * (hl - hr);
    // Adding the height difference lengthened the vector, so it is normalised again and brought
    // back to the half width.
    across = bNormalize(across);
    across = bScale(across, half);
    mSkidMaker.MakeSkid(nullptr, &centre, &across, DECAL_SKID, SkidSet::Decal2TextureMap[decal],
                        std::max(a * intensity, 0.1f));
}

void TireState::DoFX(float slip, float slide, float smokeTime, float dt, const bVector3* velocity,
                     const bVector3* rollDirection, const bMatrix4* body) {
    if (!OnRoadFace()) {
        KillFX();
        return;
    }
    const float speed = bLength(velocity);
    // Thrown against the roll direction, at a speed equal to the slip.
    const bVector3 spin = bScale(*rollDirection, -slip);
    const bVector3 ground(mGroundPoint.x, mGroundPoint.y, mGroundPoint.z);
    if (Tweak_DoFXSlip) mSlip.UpdateEffect(&spin, body, &ground, mSlip.Intensity(std::fabs(slip)), dt);
    if (Tweak_DoFXSlide) mSlide.UpdateEffect(velocity, body, &ground, mSlide.Intensity(std::fabs(slide)), dt);
    if (Tweak_DoFXSmoke) {
        // Below a speed of 1 the car hardly moves, as in a burnout, so the smoke follows the
        // spinning tread instead of the car.
        const bVector3* v = speed < 1.0f ? &spin : velocity;
        mSmoke.UpdateEffect(v, body, &ground, mSmoke.Intensity(std::fabs(smokeTime)), dt);
    }
    // The drive effect depends on speed alone and would run on every moving car; it is left out
    // with two or more cops in view or while an INIS exists.
    if (Tweak_DoFXDrive && Render::NumCopsActiveView < 2 && !INIS::Exists())
        mDrive.UpdateEffect(velocity, body, &ground, mDrive.Intensity(speed), dt);
}

void TireState::UpdateWheelWellForces(float spin, float, const bMatrix4* wheel, const bMatrix4* body) {
    // The strength follows the spin every time, but the box is rebuilt only above a spin of 1 and
    // otherwise stays where it was.
    mWheelWell.SetStrength(0.1f * spin);
    if (!(spin > 1.0f) || mWellProfile == nullptr) return;
    bMatrix4 m = *body;
    bVector3 centre;
    const bVector3 at(wheel->v3.x, wheel->v3.y, wheel->v3.z);
    bMulMatrix(&centre, body, &at);
    // The wheel matrix is relative to the body, so its centre is taken to world space first. The
    // profile points are then placed around that centre with the body's orientation, not the
    // wheel's.
    m.v3 = bVector4(centre.x, centre.y, centre.z, 1.0f);
    mWheelWell.ResetBox();
    for (int i = 0; i < kWellPoints; ++i) {
        bVector3 p;
        const bVector3 local(mWellProfile[i].x, mWellProfile[i].y, mWellProfile[i].z);
        bMulMatrix(&p, &m, &local);
        mWheelWell.SetPoint(i, &p);
    }
}

void TireState::KillFX() {
    mDrive.ReleaseFX();
    mSlip.ReleaseFX();
    mSlide.ReleaseFX();
    mSmoke.ReleaseFX();
}

void KillSkidsOnRaceRestart() {
    for (bNode* n = gTireStateList.GetHead(); n != gTireStateList.EndOfList(); n = n->GetNext())
        static_cast<TireState*>(static_cast<bTNode<TireState>*>(n))->KillSkids();
    // The sets go last, after each tyre has dropped its own skid.
    SkidSet::DeleteAllSkids();
}

// ---- A car's four tyres -------------------------------------------------------------

CarTires::CarTires(float frontRadius) {
    // From 225 degrees down by 45 per point around the wheel of axle 0.
    const float r = kWheelWellHeightScale * frontRadius;
    for (int i = 0; i < TireState::kWellPoints; ++i) {
        // 0x10000 is a full turn, so 0xA000 is 225 degrees and each 0x2000 is 45: point 1 lies at
        // 180 and point 2 at 135.
        const float angle = (float(0xA000 - 0x2000 * i) / 65536.0f) * 2.0f * kPi;
        mWheelWellProfile[i] = bVector4(r * std::cos(angle), 0.05f, r * std::sin(angle), 0.0f);
    }
    // The tyres point into this object's array, so a CarTires must not be copied or moved once
    // built.
    for (TireState& t : mTires) t.mWellProfile = mWheelWellProfile;
}

void CarTires::ReadAttributes(const Attrib::Collection* ecar) {
    // The present value is passed as the fallback, so an attribute that is absent or too short
    // leaves it unchanged. Widths are per wheel, the two effect scales per axle.
    for (int i = 0; i < 4; ++i) mSkidWidth[i] = ReadECar<float>(ecar, kTireSkidWidth, unsigned(i), mSkidWidth[i]);
    for (int a = 0; a < 2; ++a) {
        mSlipFX[a] = ReadECar<float>(ecar, kSlipFX, unsigned(a), mSlipFX[a]);
        mSkidFX[a] = ReadECar<float>(ecar, kSkidFX, unsigned(a), mSkidFX[a]);
    }
}

void CarTires::Kill() {
    for (TireState& t : mTires) {
        t.KillFX();
        t.KillSkids();
    }
}

void CarTires::SetSmokeOverride(float front, float rear) {
    // Zero counts as an override, so smoke can be forced off. Only negative values for both axles
    // clear the flag.
    NISSmokeOverride = front >= 0.0f || rear >= 0.0f;
    mSmokeOverride[0] = mSmokeOverride[1] = front;
    mSmokeOverride[2] = mSmokeOverride[3] = rear;
}

void CarTires::Update(const Frame& f, const RenderConn::Pkt_Car_Service& packet) {
    if (f.mBody == nullptr || f.mWheels == nullptr) return;
    const bMatrix4& body = *f.mBody;
    float loads = 0.0f;
    for (float l : packet.mLoad) loads += l;
    for (int i = 0; i < 4; ++i) {
        TireState& t = mTires[i];
        const bMatrix4& wheel = f.mWheels[i];
        bVector3 at;
        const bVector3 local(wheel.v3.x, wheel.v3.y, wheel.v3.z);
        bMulMatrix(&at, &body, &local);
        t.mPosition = bVector4(at.x, at.y, at.z, 1.0f);
        const SimSurface surface(static_cast<const Attrib::Collection*>(packet.mTireSurface[i]));
        t.UpdateWorld(f.mCollider, f.mInRain, (packet.mBlownTires >> i) & 1u, packet.mDriverStyle, packet.mDriverClass,
                      surface);
        const bool onGround = (packet.mOnGround >> i) & 1u;
        // A wheel in the air, or a car without detail, goes to the other branch, which clears the
        // timer, emitters and skid so nothing resumes from old values.
        if (onGround && f.mDetail) {
            UMath::Vector3 un;
            t.mWorldPos.UNormal(&un);
            // The normal comes in simulation axes and is turned to render axes by the same swap as
            // ToRender.
            const bVector3 n = t.mFlatGroundForTests ? bVector3(0.0f, 0.0f, 1.0f) : bVector3(un.z, -un.x, un.y);
            bMatrix4 w;
            bMulMatrix(&w, &body, &wheel);
            bVector3 axle;
            const bVector3 y(0.0f, 1.0f, 0.0f);
            bRotateVector(&axle, &w, &y);
            bVector3 d;
            // Axle cross ground normal gives the roll direction along the ground: (0, 1, 0) and
            // (0, 0, 1) give (1, 0, 0).
            bCross(&d, &axle, &n);
            const float s = Ramp(std::fabs(FoldSlipAngle(packet.mDynamicSlipAngle[i])), packet.mEdgeOfControlLow[i],
                                 packet.mEdgeOfControlHigh[i]);
            const float k = SkidIntensity(packet.mLoad[i], loads, packet.mSlipRatio[i], packet.mToleratedSlipRatio[i],
                                          packet.mDynamicSlipAngle[i], packet.mEdgeOfControlLow[i],
                                          packet.mEdgeOfControlHigh[i]);
            mLastSkidIntensity[i] = k;
            const bVector3 displacement(t.mPosition.x - t.mLastPosition.x, t.mPosition.y - t.mLastPosition.y,
                                        t.mPosition.z - t.mLastPosition.z);
            // The floor on the time step prevents a division by zero on a frame with no elapsed
            // time.
            const bVector3 velocity = bScale(displacement, 1.0f / std::max(f.mDt, 1e-6f));
            if (k > 0.0f) t.DoSkids(&displacement, k, mSkidWidth[i], &w);
            else t.KillSkids();
            const int axleIndex = i < 2 ? 0 : 1;
            const float a = mSlipFX[axleIndex], b = mSkidFX[axleIndex];
            if (!packet.mDriverClass8 && !SkipFEDisableSmoke) {
                // The timer keeps running under an override, so it is up to date when the override
                // ends.
                mSlipTime[i] = UpdateSmokeTimer(mSlipTime[i], packet.mSlipRatio[i], f.mDt);
                const float smoke = NISSmokeOverride ? mSmokeOverride[i] : mSlipTime[i];
                t.DoFX(a * packet.mExcessSlip[i], s * b * packet.mSkid[i], smoke, f.mDt, &velocity, &d, &body);
                t.UpdateWheelWellForces(a * packet.mExcessSlip[i], f.mDt, &wheel, &body);
            }
        } else {
            mSlipTime[i] = 0.0f;
            mLastSkidIntensity[i] = 0.0f;
            t.KillFX();
            t.KillSkids();
        }
        // Must come after the displacement is taken. It also runs for wheels off the ground, so a
        // landing wheel measures one frame of travel and not the whole jump.
        t.mLastPosition = t.mPosition;
    }
}

} // namespace CarEffects
