// The car render connection: its registry of six, loading through the car
// loader, the per-frame service and state copy, the pose, and drawing in
// each view, and the one-shot glass bursts it hands the particle system.
#include "cars/rendering/car_render_conn.h"

#include "cars/rendering/car_lights.h"

#include "cars/car_hooks.h"
#include "cars/data/car_part_db.h"
#include "cars/data/car_slots.h"
#include "cars/data/ride_info.h"
#include "cars/data/vehicle_customizations.h"
#include "cars/loading/car_loader.h"
#include "cars/rendering/car_render_attrib.h"
#include "cars/rendering/car_render_info.h"
#include "cars/rendering/vehicle_effects.h"
#include "cars/rendering/front_end_car.h"
#include "cars/rendering/render_connections.h"
#include "cars/rendering/tire_effects.h"
#include "foundation/base/name_hash.h"
#include "foundation/memory/heap.h"
#include "platform/os_report.h"
#include "render/engine/display.h"
#include "render/engine/render_hooks.h"
#include "render/assets/stream_pack.h"
#include "render/effects/emitter_system.h"
#include "render/effects/sprite_sparks.h"
#include "render/engine/view.h"
#include "sim/attrib/attrib.h"
#include "sim/iface/nis.h"
#include "sim/iface/nis_event_calls.h"
#include "sim/sim/sim_service.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

// Entries are held by pointer and a null one is free. Destroying a car leaves a hole in the
// middle, so the loops over this array test for null instead of stopping at the count, and
// sNumRegistered is kept separately.
VehicleRenderConn* sRegistry[VehicleRenderConn::kMaxConnections] = {};
int sNumRegistered = 0;

// The distance a car starts each frame with, before any player view has measured it. It lies
// beyond every range tested here, so an unmeasured car fails the distance test.
constexpr float kMaxViewDistance = 999999.0f;
// Metres from a player's camera within which a car's wheels get their detail
// and the car its particle effects.
constexpr float kEffectsRange = 80.0f;
// Car effect positions the glass bursts leave from.
constexpr int kRearWindowPosition = 13;
constexpr int kLeftWindowPositions[2] = {14, 15};
constexpr int kRightWindowPositions[2] = {16, 17};
// Pairs a bit of the broken-lights mask with the car effect position its glass leaves from. A
// change in bit 0x8, for example, fires from position 22.
constexpr struct {
    u32 mBit;
    int mPosition;
} kLightGlass[4] = {{0x8, 22}, {0x10, 23}, {0x1, 19}, {0x2, 20}};
// The contrails' fuelcell_effect collections: the boost trail, and the trail of plain speed.
constexpr u32 kBoostContrailEffect = kBoostContrailEffectKey;
constexpr u32 kContrailEffect = stringhash32("contrail");

// The emitter group an ecar attribute refers to; 0 when the car has none.
u32 EmitterGroupOf(const CarRenderInfo* info, u32 key) {
    // FireParticles takes the 0 returned here as "start nothing", so a car without the attribute
    // needs no separate check by the callers.
    if (info == nullptr || info->mAttributes == nullptr) return 0;
    const Attrib::Instance ecar(info->mAttributes, 0);
    const void* ref = ecar.GetAttributePointer(key, 0);
    return ref ? static_cast<const Attrib::RefSpec*>(ref)->GetCollectionKey() : 0;
}

} // namespace

// Bit n - 1 stands for skin slot n, and a set bit means the slot is free. The start value has the
// low thirty bits set, so slots 1 to 30 begin open. Load clears a bit and Unload sets it again.
u32 VehicleRenderConn::sOpenSkinSlots = 0x3FFFFFFFu;
bool CarRenderConn::sTraceBursts = false;

// Takes the lowest free registry entry and remembers its index, which the destructor uses to empty
// that same entry. Construct refuses a new car when the registry is full, so the search finds a
// place for the cars it makes.
VehicleRenderConn::VehicleRenderConn(const Sim::ConnectionData& data, int carType) : Connection(data), mCarType(carType) {
    for (int i = 0; i < kMaxConnections; ++i)
        if (sRegistry[i] == nullptr) {
            sRegistry[i] = this;
            mRegistryIndex = i;
            ++sNumRegistered;
            break;
        }
}

// Unload comes first so that the loader's hold, the skin slot and both info objects are given back
// before the entry is opened to another car.
VehicleRenderConn::~VehicleRenderConn() {
    Unload();
    if (mRegistryIndex >= 0) {
        sRegistry[mRegistryIndex] = nullptr;
        --sNumRegistered;
    }
}

VehicleRenderConn* VehicleRenderConn::Find(u32 worldId) {
    for (VehicleRenderConn* c : sRegistry)
        if (c != nullptr && c->mWorldRef.GetWorldID() == worldId) return c;
    return nullptr;
}
int VehicleRenderConn::GetNumConnections() { return sNumRegistered; }
// The index counts live connections, not array entries: i is decremented only on a non-null entry.
// With entries 0 and 2 filled, index 1 gives entry 2. An index can therefore mean another car once
// one is created or destroyed.
VehicleRenderConn* VehicleRenderConn::GetConnection(int i) {
    for (VehicleRenderConn* c : sRegistry)
        if (c != nullptr && i-- == 0) return c;
    return nullptr;
}
bool VehicleRenderConn::IsRegistryFull() { return sNumRegistered >= kMaxConnections; }

bool VehicleRenderConn::Load(u32 worldId, int usage, bool commit, bool lowDetail, IAttachmentSystem* attachments,
                             const VehicleCustomizations* customizations) {
    (void)commit;
    // A connection holds one car at a time: a second Load fails until Unload has cleared both
    // pointers. A car type without info is refused here, before anything is allocated or reserved.
    if (mRenderInfo != nullptr || mRideInfo != nullptr || GetCarTypeInfo(mCarType) == nullptr) return false;
    mWorldRef.Set(worldId);
    mRideInfo = new RideInfo();
    mRideInfo->Init(mCarType, usage, 0, 0, lowDetail ? 1 : 0, attachments);
    if (CarInfo_IsSkinned(mCarType)) {
        // Takes the lowest open slot and marks it used at once, so two skinned cars can't share
        // one composite name. With none open the loop ends without naming a composite, and the
        // load goes on.
        for (int slot = 1; slot <= kNumSkinSlots; ++slot)
            if (sOpenSkinSlots & (1u << (slot - 1))) {
                sOpenSkinSlots &= ~(1u << (slot - 1));
                mSkinSlot = slot;
                mRideInfo->SetCompositeNameHash(slot, usage == CARRENDERUSAGE_PLAYER);
                break;
            }
    }
    // Stock parts go in first and the customizations are written after them, so that a customized
    // part is not put back to stock.
    mRideInfo->SetStockParts();
    if (customizations != nullptr) customizations->WriteTo(mRideInfo);
    // The id is what UpdateLoading polls with and what Unload hands back to the loader. The ride
    // info stays owned by this connection and is deleted only after the loader has been told to
    // unload.
    mLoaderId = TheCarLoader.Load(mRideInfo);
    mState = STATE_LOADING;
    TheCarLoader.BeginLoading(nullptr, nullptr);
    return true;
}

// Tears down in the reverse order of the build: the render info, which was made from the ride
// info, then the loader's entry, then the ride info itself. Every field is reset, so a second call
// returns at once and a later Load can succeed.
void VehicleRenderConn::Unload() {
    if (mState == STATE_EMPTY && mRideInfo == nullptr) return;
    delete mRenderInfo;
    mRenderInfo = nullptr;
    if (mLoaderId >= 0) TheCarLoader.Unload(mLoaderId);
    mLoaderId = -1;
    delete mRideInfo;
    mRideInfo = nullptr;
    // The inverse of the reservation in Load: slot 3 sets bit 2, which is 0x4. Slot 0 means none
    // was taken, and the test keeps the shift from going negative.
    if (mSkinSlot > 0) sOpenSkinSlots |= 1u << (mSkinSlot - 1);
    mSkinSlot = 0;
    mState = STATE_EMPTY;
}

// Takes ownership of info, which Unload deletes. A null info still moves the state to loaded, so
// callers have to test the render info pointer as well as the state.
void VehicleRenderConn::OnLoaded(CarRenderInfo* info) {
    mState = STATE_LOADED;
    mRenderInfo = info;
    if (info == nullptr) return;
    info->Init();
    // No collision geometry is consulted yet: the model's box centre stands in.
    mCentreOffset = info->mBoundingBoxCentre;
}

void CarRenderConn::SeenForTests(float distance) {
    // Equal frame numbers are what TestVisibility reads as "drawn when last offered". The floor of
    // 1 is needed because a last drawn frame of 0 means never drawn.
    mLastPreRenderFrame = mLastDrawnFrame = std::max(eFrameCounter, 1);
    mViewDistance = distance;
}

void VehicleRenderConn::FinishLoadingForTests() {
    if (mState == STATE_LOADING) OnLoaded(new CarRenderInfo(mRideInfo));
}

void VehicleRenderConn::UpdateLoading() {
    for (VehicleRenderConn* c : sRegistry) {
        // Once OnLoaded has moved the state on, this test skips the car, so its render info is
        // built a single time per load.
        if (c == nullptr || c->mState != STATE_LOADING || c->mLoaderId < 0) continue;
        if (!TheCarLoader.IsLoaded(c->mLoaderId)) continue;
        c->OnLoaded(new CarRenderInfo(c->mRideInfo));
    }
}

// Runs the per-frame step of the open connections. Closed ones stay in the registry until they are
// destroyed, so they are passed over here and in RenderAll.
void VehicleRenderConn::FetchData(float dt) {
    for (VehicleRenderConn* c : sRegistry)
        if (c != nullptr && !c->IsClosed()) c->OnFetch(dt);
}

void VehicleRenderConn::RenderAll(View* view, int reflection, unsigned options) {
    for (VehicleRenderConn* c : sRegistry)
        if (c != nullptr && !c->IsClosed()) c->OnRender(view, reflection, options);
}

void VehicleRenderConn::RenderNames(View* view) {
    // Names belong to the first player's view alone, and are dropped during a playing cinematic
    // and while paused. The two hooks default differently when unset: no pause hook means not
    // paused, while no names hook means names are off.
    if (view == nullptr || view->mID != EVIEW_PLAYER1) return;
    if (INIS::Exists() && INIS::Get()->IsPlaying()) return;
    if (gCarHooks.mGameIsPaused && gCarHooks.mGameIsPaused()) return;
    if (!gCarHooks.mNamesAboveOn || !gCarHooks.mNamesAboveOn()) return;
    for (VehicleRenderConn* c : sRegistry)
        if (c != nullptr && !c->IsClosed()) c->RenderDriverName(view);
}

// ---- CarRenderConn ----------------------------------------------------------

Sim::Connection* CarRenderConn::Construct(const Sim::ConnectionData& data) {
    auto* open = static_cast<RenderConn::Pkt_Car_Open*>(data.mPacket);
    // The packet's type is checked before any of its car fields is read, since the cast above it
    // proves nothing about what was sent.
    if (open == nullptr || open->Type() != RenderConn::Pkt_Car_Open::kType.GetValue()) return nullptr;
    const CarTypeInfo* type = GetCarTypeInfoFromHash(open->mModelHash);
    if (type == nullptr) return nullptr;
    // The registry holds six: a seventh car is not drawn rather than overrunning it.
    if (IsRegistryFull()) return nullptr;
    // Car types are numbered by their place in the table.
    return new CarRenderConn(data, int(type - GetCarTypeInfo(0)), *open);
}

// Starts the load at once, so the car goes through the loading states without further calls from
// the creator. The attachments pointer is kept as given and is not deleted by this class's
// destructor.
CarRenderConn::CarRenderConn(const Sim::ConnectionData& data, int carType, const RenderConn::Pkt_Car_Open& open)
    : VehicleRenderConn(data, carType), mUsage(open.mUsage) {
    mAttachments = open.mAttachments;
    if (mUsage == CARRENDERUSAGE_PLAYER) mFlags |= FLAG_PLAYER;
    Load(open.mWorldID, open.mUsage, !open.mSpooled, open.mLowRez, open.mAttachments, open.mCustomizations);
}

// The animation values the car's ecar record names; what it lacks stays as it was.
void CarRenderConn::ReadAnimationParams(const Attrib::Collection* ecar, CarAnim::Params* out) {
    if (ecar == nullptr || out == nullptr) return;
    const Attrib::Instance in(ecar, 0);
    // Pairs each attribute key with the parameter it fills, so a new animation value needs one
    // more row here. Each value is read as a float, and the attribute's type is not checked.
    const struct {
        u32 mKey;
        float CarAnim::Params::*mField;
    } fields[] = {
        {CarRenderAttrib::kMaxTireSteer, &CarAnim::Params::mMaxTireSteer},
        {CarRenderAttrib::kSteerRired, &CarAnim::Params::mSteerRate},
        {CarRenderAttrib::kWheelHopScale, &CarAnim::Params::mWheelHopScale},
        {CarRenderAttrib::kRoadNoise, &CarAnim::Params::mRoadNoise},
        {CarRenderAttrib::kShiftAngle, &CarAnim::Params::mShiftAngle},
        {CarRenderAttrib::kShiftRired, &CarAnim::Params::mShiftRate},
        {CarRenderAttrib::kEngineRev, &CarAnim::Params::mEngineRev},
        {CarRenderAttrib::kEngineRevRired, &CarAnim::Params::mEngineRevRate},
        {CarRenderAttrib::kEngineVibrationMax, &CarAnim::Params::mEngineVibrationMax},
        {CarRenderAttrib::kEngineVibrationMin, &CarAnim::Params::mEngineVibrationMin},
    };
    for (const auto& f : fields)
        if (const float* v = static_cast<const float*>(in.GetAttributePointer(f.mKey, 0))) out->*f.mField = *v;
}

CarRenderConn::~CarRenderConn() {
    delete mTires;
    // The name was allocated with bMalloc in Update, so it has to go back through bFree, not
    // delete.
    if (mDriverName != nullptr) bFree(mDriverName);
}

void CarRenderConn::SetSpokeCounts(int partSpokes, int recordSpokes) {
    mAnim.mWheelStepLimit = CarAnim::WheelStepLimit(partSpokes, recordSpokes);
}

void CarRenderConn::OnLoaded(CarRenderInfo* info) {
    // The base step runs first because it calls Init on the render info, and the tyre offsets and
    // attributes are read from it below.
    VehicleRenderConn::OnLoaded(info);
    if (info == nullptr) return;
    ReadAnimationParams(info->mAttributes, &mParams);
    for (int i = 0; i < 4; ++i) {
        mTireOffsets[i] = info->mTireOffsets[i];
        // The fourth component of a tyre offset carries the radius. It is taken out first and then
        // zeroed, leaving a plain position. The floor of 0.1 means a record with radius 0 still
        // gives a wheel of usable size.
        mTireRadius[i] = std::max(mTireOffsets[i].w, 0.1f);
        mTireOffsets[i].w = 0.0f;
        mHalfWheelDiameter[i] = mTireRadius[i];
    }
    const DBCarPart* wheel = mRideInfo ? mRideInfo->GetPart(CARSLOTID_WHEEL_FRONT) : nullptr;
    SetSpokeCounts(wheel ? wheel->GetAppliedAttributeIParam(bStringHash("SPOKE_COUNT"), 0) : 0, 0);
    // The tyre effects outlive an Unload and are reused by a later load, which refreshes their
    // attributes but not the radius they were made with.
    if (mTires == nullptr) mTires = new CarEffects::CarTires(mTireRadius[0]);
    mTires->ReadAttributes(info->mAttributes);
}

void CarRenderConn::DoSetSmokeOverride(float front, float rear) {
    // An override sent before the car has loaded is dropped, not stored, because the tyre effects
    // don't exist until OnLoaded.
    if (mTires != nullptr) mTires->SetSmokeOverride(front, rear);
}

void CarRenderConn::OnEvent(EventID id) {
    // A missed shift only raises a flag, which stays up until an UpdateEffects call gets past its
    // range test. The gear changes set a signed phase instead: +1 for up, -1 for down.
    if (id == MISSED_SHIFT) mFlags |= FLAG_MISS_SHIFT;
    else if (id == UP_SHIFT) mAnim.mShiftPhase = 1.0f;
    else if (id == DOWN_SHIFT) mAnim.mShiftPhase = -1.0f;
}

bool CarRenderConn::IsAnchorOf(int viewId) const {
    const ICameraMover* mover = View::sViews[viewId].GetCameraMover();
    // The zero test matters because an id of 0 on both sides would otherwise match and make an
    // unattached car count as the camera's own.
    return mover != nullptr && GetWorldID() != 0 && mover->GetAnchorID() == GetWorldID();
}

// During a cinematic, or for the car a player's camera is anchored to, the range is ignored.
// Otherwise the car must have been drawn in the last frame it was offered for drawing: offered in
// 101 but last drawn in 100 fails, whatever its distance.
bool CarRenderConn::TestVisibility(float range) const {
    if (INIS::Exists() || IsAnchorOf(EVIEW_PLAYER1) || IsAnchorOf(EVIEW_PLAYER2)) return true;
    const bool drawnRecently = mLastDrawnFrame != 0 && mLastDrawnFrame >= mLastPreRenderFrame;
    return drawnRecently && mViewDistance <= range;
}

void CarRenderConn::Hide(bool hide) {
    // Acts only on a change, so a car that stays hidden doesn't kill its tyre effects every frame.
    // Showing the car again clears the flag and leaves mHidden as it is.
    if (hide == ((mFlags & FLAG_HIDDEN) != 0)) return;
    if (!hide) {
        mFlags &= ~FLAG_HIDDEN;
        return;
    }
    mFlags |= FLAG_HIDDEN;
    mAnim.mAnimTime = 0.0f;
    mHidden = true;
    if (mTires != nullptr) mTires->Kill();
}

void CarRenderConn::OnFetch(float dt) {
    const bool drawnRecently = mLastDrawnFrame != 0 && mLastDrawnFrame >= mLastPreRenderFrame;
    // The packet goes out carrying whether the car was in view and how far off, and comes back
    // filled with the car's state. When nobody services it there is no state to animate from, so
    // the car is hidden instead of updated.
    RenderConn::Pkt_Car_Service packet(drawnRecently || IsAnchorOf(EVIEW_PLAYER1) || IsAnchorOf(EVIEW_PLAYER2),
                                       mViewDistance);
    if (Service(&packet)) {
        Hide(false);
        Update(dt, packet);
    } else {
        Hide(true);
    }
}

void CarRenderConn::BuildRenderMatrix(float dt) {
    const bMatrix4* world = mWorldRef.GetMatrix();
    if (world == nullptr) return;
    const bVector3 velocity = mWorldRef.GetVelocity();
    // A step of zero keeps the last velocity and acceleration and avoids the division. The first
    // sample is only stored: without that, a car appearing at speed 30 with a step of 1/60 would
    // show an acceleration of 1800.
    if (dt > 0.0f) {
        if (mHaveVelocity) mAcceleration = bScale(bSub(velocity, mVelocity), 1.0f / dt);
        mVelocity = velocity;
        mHaveVelocity = true;
    }
    bMatrix4 body = *world;
    bVector3 offset;
    // The centre offset is in car space, so it is turned by the car's rotation before being
    // subtracted. This puts the box centre, not the model's origin, at the world position, less
    // 0.03 in height: world z 1.0 with an offset of 0.4 gives 0.57.
    bRotateVector(&offset, world, &mCentreOffset);
    body.v3.x -= offset.x;
    body.v3.y -= offset.y;
    body.v3.z -= offset.z + 0.03f;
    mPose.mBody = mPose.mTarget = body;
}

void CarRenderConn::UpdateParts(const RenderConn::Pkt_Car_Service& packet) {
    for (int slot = 0; slot < int(RenderConn::Pkt_Car_Service::kPartBits); ++slot) {
        // Slots are packed 32 to a word: slot 37 is bit 5 of word 1, mask 0x20.
        const u32 word = u32(slot) / 32, bit = 1u << (slot % 32);
        // The packet carries visible bits: a cleared bit is a hidden part.
        const bool hidden = (packet.mVisibleParts[word] & bit) == 0 || IsHiddenByCinematic(slot);
        const bool was = (mHiddenParts[word] & bit) != 0;
        // mHiddenParts remembers what the render info was last told, so HideCarPart is called just
        // for the slots that changed.
        if (hidden == was) continue;
        mRenderInfo->HideCarPart(slot, hidden);
        if (hidden) mHiddenParts[word] |= bit;
        else mHiddenParts[word] &= ~bit;
    }
}

// Glass leaves from markers: a position made from numbers has no matrix of its own.
void CarRenderConn::FireParticles(u32 groupKey, int position) {
    // Counted before the group and the markers are checked, so the count and the last position
    // record bursts asked for, even when no effect starts.
    ++mNumBursts;
    mLastBurstPosition = position;
    int started = 0;
    if (groupKey != 0 && mRenderInfo != nullptr)
        for (const CarEmitterPosition* e = mRenderInfo->GetEmitterPositionList(position); e != nullptr; e = e->mNext) {
            if (e->mMarker == nullptr) continue;
            bMatrix4 marker, where;
            std::memcpy(&marker, e->mMarker->mMatrix, sizeof marker);
            // The marker's matrix is relative to the car, so it is combined with the body pose to
            // place the burst in the world. A position with several markers starts one effect at
            // each.
            bMulMatrix(&where, &mPose.mBody, &marker);
            if (FireOneShotEffect(where, groupKey, nullptr, 1.0f)) ++started;
        }
    if (sTraceBursts)
        OSReport("glass burst: car %08x position %d group %08x: %d effects at %.2f %.2f %.2f\n", GetWorldID(), position,
                 groupKey, started, double(mPose.mBody.v3.x), double(mPose.mBody.v3.y), double(mPose.mBody.v3.z));
}

void CarRenderConn::UpdateEffects(const RenderConn::Pkt_Car_Service& packet, const DamageZone::Info& previousDamage,
                                  u32 lightChanges) {
    // Past 80 m (less while the cops' lights cut the detail) a car throws no
    // particles: glass broken out there breaks unseen.
    if (!TestVisibility(kEffectsRange * Render::RenderModifier)) return;
    const DamageZone::Info damage(packet.mZoneDamage);
    using namespace CarRenderAttrib;
    // A window shatters the frame its zone first takes damage; the groups are
    // looked up only then.
    if (CarRenderInfo::WillGlassBreak(damage, previousDamage, DamageZone::DZ_REAR))
        FireParticles(EmitterGroupOf(mRenderInfo, kRearWindowGlassEffect), kRearWindowPosition);
    // Each side window fires two groups, one from each of its two markers: the C group at the
    // first position and the B group at the second.
    for (const auto& side : {std::pair{DamageZone::DZ_LEFT, kLeftWindowPositions}, std::pair{DamageZone::DZ_RIGHT, kRightWindowPositions}}) {
        if (!CarRenderInfo::WillGlassBreak(damage, previousDamage, side.first)) continue;
        FireParticles(EmitterGroupOf(mRenderInfo, kSideWindowGlassEffectC), side.second[0]);
        FireParticles(EmitterGroupOf(mRenderInfo, kSideWindowGlassEffectB), side.second[1]);
    }
    // The lights share one group, so it is looked up once, and only in a frame where some light's
    // bit changed.
    const u32 lights = lightChanges ? EmitterGroupOf(mRenderInfo, kLightGlassEffect) : 0;
    for (const auto& l : kLightGlass)
        if (lightChanges & l.mBit) FireParticles(lights, l.mPosition);
    mFlags &= ~FLAG_MISS_SHIFT;
}

void CarRenderConn::Update(float dt, const RenderConn::Pkt_Car_Service& packet) {
    if (mState < STATE_LOADED || mRenderInfo == nullptr) return;
    CarRenderInfo& info = *mRenderInfo;
    // Copied before the new damage is stored, because UpdateEffects compares the two to find the
    // frame in which a window breaks.
    const DamageZone::Info previousDamage = info.mDamageInfo;
    info.SetDamageInfo(DamageZone::Info(packet.mZoneDamage));
    info.mFrameDt = dt;
    info.mLitLights = packet.mLightsOn;
    // The exclusive or leaves the bits that differ from the last update and must be taken before
    // the old mask is overwritten. Going from 0x1 to 0x9 leaves 0x8, which fires one burst, at
    // position 22.
    const u32 lightChanges = info.mBrokenLights ^ packet.mLightsDamaged;
    info.mBrokenLights = packet.mLightsDamaged;
    info.mGlassOffLights = packet.mLightsCracked;
    // Comes after the lit, broken and glass-off masks have all been set, so that the textures are
    // chosen from this frame's lights.
    info.UpdateLightStateTextures();
    info.mDamagedWindows = packet.mWindowsDamaged;
    info.mCrackedWindows = packet.mWindowsCracked;
    info.mFlashing = packet.mInvulnerable ? 1 : 0;
    info.UpdateFlashing(dt);
    info.mNitrous = packet.mNOS;
    // Radians become 16-bit angles at 65,536 per turn, and 65,536 / 2π is 10430.378. Going through
    // int lets a negative angle wrap: 0.5 gives 5215 and -0.5 gives 60321. UpdateSteering runs
    // further down, so these are the angles the previous update left.
    for (int i = 0; i < 2; ++i) info.mSteerAngles[i] = u16(int(mAnim.mDisplayedSteering[i] * 10430.378f));
    const bMatrix4* world = mWorldRef.GetMatrix();
    float speed = world ? bLength(&mWorldRef.GetVelocity()) : 0.0f;
    if (speed < 1.0f) speed = 0.0f;
    mAnim.mAnimTime += dt;
    // Subtracting, not zeroing, keeps the remainder, so the clock runs on smoothly: 9.99 plus 0.02
    // becomes 0.01.
    if (mAnim.mAnimTime >= 10.0f) mAnim.mAnimTime -= 10.0f;
    info.mAnimTime = mAnim.mAnimTime;
    UpdateParts(packet);
    // Must run before the animation calls below, which take the body matrix and the acceleration
    // it works out.
    BuildRenderMatrix(dt);

    CarAnim::Frame frame;
    frame.mDt = dt;
    frame.mSpeed = speed;
    frame.mAcceleration = mAcceleration;
    // Three ranges switch off detail in steps: 30 m, the effects range of 80 m, and 100 m for
    // steering. They all hold for a camera's own car and during a cinematic.
    frame.mNear = TestVisibility(30.0f);
    frame.mDetail = TestVisibility(kEffectsRange); // the tyres' effects: not scaled by the cops' lights
    frame.mSteer = TestVisibility(100.0f);
    CarAnim::UpdateSteering(mAnim, mParams, frame, packet);
    CarAnim::UpdateTires(mAnim, mPose, mParams, frame, packet, mTireOffsets, mTireRadius, mHalfWheelDiameter);
    if (mTires != nullptr) {
        CarEffects::CarTires::Frame tires;
        tires.mDt = dt;
        tires.mDetail = frame.mDetail;
        tires.mInRain = (mFlags & FLAG_RAIN) != 0;
        // These pointers lend the connection's own arrays to the tyre effects, with the wheel
        // poses already brought up to date by UpdateTires.
        tires.mBody = &mPose.mBody;
        tires.mWheels = mPose.mWheel;
        tires.mTireOffsets = mTireOffsets;
        mTires->Update(tires, packet);
    }
    for (int i = 0; i < 4; ++i) info.mWheelSpeeds[i] = packet.mSurfaceSpeed[i];
    CarAnim::UpdateRoadNoise(mAnim, mParams, frame, packet, mTireOffsets);
    CarAnim::UpdateBodyAnimation(mAnim, mParams, frame, mPose.mBody, packet);
    CarAnim::UpdateEngineAnimation(mAnim, mParams, frame, mPose.mBody, packet);
    // The name is copied once, terminator included, so it doesn't depend on the packet's memory.
    // Names in later packets are ignored; if the allocation fails, the next update tries again.
    if (mDriverName == nullptr && packet.mDriverName != nullptr) {
        const size_t n = std::strlen(packet.mDriverName);
        mDriverName = static_cast<char*>(bMalloc(int(n + 1), 0));
        if (mDriverName) std::memcpy(mDriverName, packet.mDriverName, n + 1);
    }
    // Cleared on every update, so a car whose boost has ended stops trailing even though
    // UpdateContrails is then skipped. The player's car goes through it regardless, because its
    // speed alone can start a trail.
    mContrailOn = false;
    mContrailAmount = 0.0f;
    if ((mFlags & FLAG_PLAYER) || packet.mContrailAmount >= 1e-6f) UpdateContrails(packet);
    // Rear wheels skidding past 2 damp the body roll.
    const float skid = std::max(std::fabs(packet.mSkid[2]) + std::fabs(packet.mSkid[3]) - 2.0f, 0.0f);
    // The damping factor is 1 up to a combined skid of 2 and then falls quickly: rear skids of 2
    // and 1 leave 1 over, giving 1/11, about 0.09. Without ride info the ride height is taken as
    // 0.5.
    CarAnim::UpdateRenderMatrix(mAnim, mPose, mParams, frame, 1.0f / (1.0f + 10.0f * skid), 1.0f,
                                mRideInfo ? mRideInfo->RideHeight() : 0.5f, mTireRadius);
    // Runs after the pose is final, because glass bursts are placed with the body matrix.
    UpdateEffects(packet, previousDamage, lightChanges);
    VehicleRenderConn::Update(dt);
}

// Folds "no name to draw" and "faded out completely" into -1, so a result above 0 is the one case
// in which a name is drawn.
int CarRenderConn::DriverNameAlphaAt(float distance) const {
    if (mHidden || mState != STATE_UPDATED || mDriverName == nullptr) return -1;
    const int alpha = CarAnim::DriverNameAlpha(distance);
    return alpha > 0 ? alpha : -1;
}

void CarRenderConn::RenderDriverName(View* view) {
    if (!gCarHooks.mDrawName || !view || mHidden || mState != STATE_UPDATED || mDriverName == nullptr) return;
    const bVector3 at(mPose.mBody.v3.x, mPose.mBody.v3.y, mPose.mBody.v3.z + 1.4f);
    bVector3 camera(0.0f, 0.0f, 0.0f);
    if (view->GetCamera()) camera = view->GetCamera()->GetPosition();
    // The fade goes by horizontal distance only, so a camera high above a car counts as near. A
    // view without a camera is measured from the world origin.
    const bVector2 a(camera.x, camera.y), b(at.x, at.y);
    const int alpha = DriverNameAlphaAt(bFastDistBetween(&a, &b));
    if (alpha <= 0) return;
    bMatrix4 m;
    CarAnim::DriverNameMatrix(at, camera, &m);
    // The alpha is merged into the low end of the colour word: 200 gives 0x808000C8.
    gCarHooks.mDrawName(view, mDriverName, 0x80800000u | unsigned(alpha), &m);
}

// A boost amount streams the boost trail from the car whatever the point of
// view; plain speed leaves the thin trail, seen only from outside the car.
void CarRenderConn::StartContrails(const View* view) const {
    const ICameraMover* mover = view->GetCameraMover();
    const bMatrix4* world = mWorldRef.GetMatrix();
    if (mover == nullptr || world == nullptr) return;
    const bVector3 v = mWorldRef.GetVelocity();
    const float speed = bLength(&v);
    u32 collection = 0;
    float scale = 1.0f, intensity = 0.0f;
    if (mContrailAmount >= 1e-6f) {
        collection = kBoostContrailEffect;
        scale = 2.5f;
        // The clamp keeps the boost trail within a narrow band: 0.8 up to speed 17, 0.85 at 18 and
        // 0.9 from 19 on. Its velocity is also stretched 2.5 times.
        intensity = std::clamp((speed - 1.0f) / 20.0f, 0.8f, 0.9f);
    } else if (mover->IsOutsidePOV()) {
        collection = kContrailEffect;
        // The plain trail grows from speed 23: at 48 the intensity is 0.5. The lower bound keeps
        // it just above zero when nitrous has switched the trail on at a lower speed.
        intensity = std::clamp((speed - 23.0f) / 50.0f, 0.001f, 20.0f);
    } else {
        return;
    }
    const XenonEffectWrapper* fx = gEmitterSystem.GetXenonEffect(Attrib::FindCollection(kSparkEffectClassKey, collection));
    if (fx == nullptr) return;
    const bVector4 velocity(v.x * scale, v.y * scale, v.z * scale, 0.0f);
    AddXenonEffect(nullptr, fx, world, &velocity, intensity);
}

void CarRenderConn::UpdateContrails(const RenderConn::Pkt_Car_Service& packet) {
    const float speed = mWorldRef.GetMatrix() ? bLength(&mWorldRef.GetVelocity()) : 0.0f;
    // Nitrous is enough at any speed, a boost amount needs speed 1, and otherwise the car must
    // reach 23. A cinematic turns all of them off, and the amount is then zeroed so that
    // StartContrails can't pick the boost trail.
    const bool on = !INIS::Exists() &&
                    (packet.mNOS || speed >= 23.0f || (packet.mContrailAmount > 1e-6f && speed >= 1.0f));
    mContrailOn = on;
    mContrailAmount = on ? packet.mContrailAmount : 0.0f;
}

u32 VehicleRenderConn::sRearViewMirrorAnchor = 0;

// True means this car is not drawn in this view. It mostly concerns the car the camera rides in,
// which would otherwise block the view or appear in its own environment map.
bool VehicleRenderConn::IsLeftOutOfView(const View* view) const {
    if (view == nullptr) return true;
    const u32 self = GetWorldID();
    const ICameraMover* mover = view->GetCameraMover();
    if (mover != nullptr && mover->GetAnchorID() == self && !mover->IsRenderCarPOV()) return true;
    auto playerMover = [](int id) { return View::sViews[id].GetCameraMover(); };
    // A reflection view follows the point of view of the player it belongs to, so a car left out
    // of the main picture from inside is missing from its reflection too.
    if (view->mID == EVIEW_PLAYER1_REFLECTION || view->mID == EVIEW_PLAYER2_REFLECTION) {
        const ICameraMover* player = playerMover(view->mID == EVIEW_PLAYER1_REFLECTION ? EVIEW_PLAYER1 : EVIEW_PLAYER2);
        if (player != nullptr && player->GetAnchorID() == self && !player->IsOutsidePOV()) return true;
    }
    if (view->mID >= EVIEW_ENVMAP0F && view->mID <= EVIEW_ENVMAP0D) {
        const ICameraMover* player = playerMover(EVIEW_PLAYER1);
        if (player != nullptr && player->GetAnchorID() == self) return true;
    }
    if (view->mID == EVIEW_PLAYER1_RVM) {
        // Besides deciding for this car, the test records whose mirror is being drawn, or 0 when
        // the view has no camera mover.
        sRearViewMirrorAnchor = mover != nullptr ? mover->GetAnchorID() : 0;
        if (sRearViewMirrorAnchor != 0 && sRearViewMirrorAnchor == self) return true;
    }
    return false;
}

void CarRenderConn::OnRender(View* view, int reflection, unsigned options) {
    if (mHidden || mState != STATE_UPDATED || view == nullptr) return;
    // The first view of a frame resets the distance, and the player views then pull it down to the
    // nearest. Both lines must come before the early returns, so that a car offered but left out
    // counts as not drawn.
    if (mLastPreRenderFrame != eFrameCounter) mViewDistance = kMaxViewDistance;
    mLastPreRenderFrame = eFrameCounter;
    if (IsLeftOutOfView(view)) return;
    if (mContrailOn && (view->mID == EVIEW_PLAYER1 || view->mID == EVIEW_PLAYER2)) StartContrails(view);
    if (view->mID >= EVIEW_PLAYER1 && view->mID <= EVIEW_PLAYER1_RVM && view->GetCamera() != nullptr) {
        const bVector3 camera = view->GetCamera()->GetPosition();
        const bVector3 at(mPose.mBody.v3.x, mPose.mBody.v3.y, mPose.mBody.v3.z);
        // With two views measuring 40 m and 25 m, the car ends the frame at 25 m. Views outside
        // this id range don't affect the distance.
        mViewDistance = std::min(mViewDistance, bDistBetween(&camera, &at));
    }
    if (mRenderInfo == nullptr) return;
    if (reflection) return; // reflections are drawn by the reflection pass once it exists
    bMatrix4 m = mPose.mBody;
    // The position is handed over separately, so the matrix passed on keeps its rotation but has
    // its translation cleared.
    const bVector3 position(m.v3.x, m.v3.y, m.v3.z);
    m.v3 = bVector4(0.0f, 0.0f, 0.0f, 1.0f);
    const int drawn = mRenderInfo->Render(view, &position, &mPose.mTarget, &m, mPose.mWheel, mPose.mWheelSteering,
                                          mPose.mWheelSpin, 0, 0, options, 0, 1.0f);
    // Drawing in a view past the mirror's id, such as an environment map, doesn't count as being
    // seen by a player.
    if (drawn && view->mID <= EVIEW_PLAYER1_RVM) mLastDrawnFrame = eFrameCounter;
}

void RefreshAllRenderInfo(int carType) {
    for (int i = 0; i < VehicleRenderConn::GetNumConnections(); ++i) {
        VehicleRenderConn* c = VehicleRenderConn::GetConnection(i);
        // Cars still loading have nothing to refresh and are skipped. A carType of 0 refreshes
        // every loaded car.
        if (c == nullptr || c->GetState() < VehicleRenderConn::STATE_LOADED || c->GetRenderInfo() == nullptr) continue;
        if (carType == 0 || c->GetCarType() == carType) c->GetRenderInfo()->Refresh();
    }
    RefreshAllFrontEndCarRenderInfos(carType);
}

void InstallCarRenderConn() {
    // Being a function static, the prototype is built on the first call only and lasts until the
    // program ends, so later calls don't register the connection class again.
    static const Sim::ConnectionFactory::Prototype sPrototype(RenderConn::Pkt_Car_Open::kConnectionClass,
                                                              &CarRenderConn::Construct);
    gRenderHooks.mRenderCars = [](View* view, int reflection, unsigned options) {
        VehicleRenderConn::RenderAll(view, reflection, options);
    };
    gRenderHooks.mUpdateCarLoading = &VehicleRenderConn::UpdateLoading;
    gRenderHooks.mFetchCars = &VehicleRenderConn::FetchData;
    gRenderHooks.mRenderFrontEndCars = &RenderFrontEndCars;
    gRenderHooks.mRenderFrontEndCarHighlights = &RenderFrontEndCarHighlights;
    gRenderHooks.mRenderVehicleFlares = &RenderCarFlares;
    gRenderHooks.mRenderCarNames = &VehicleRenderConn::RenderNames;
    // Without it a compaction or eviction would leave the cars' markers pointing at the old memory.
    gStreamPackHooks.mRefreshAllRenderInfo = &RefreshAllRenderInfo;
    Sim::gRenderCalls.mCarSlotOfPartName = [](u32 name) { return GetCarSlotIDFromHashName(name); };
    Sim::gRenderCalls.mVehicleRenderEvent = [](u32 worldID, int event) {
        // Cars are looked up by world id on every call, so callers hold no pointer that could
        // outlive a connection. A missing car is an ordinary answer: false here, -1 for the state
        // query, and no action for the part and smoke calls.
        VehicleRenderConn* conn = VehicleRenderConn::Find(worldID);
        if (conn == nullptr) return false;
        conn->HandleEvent(VehicleRenderConn::EventID(event));
        return true;
    };
    Sim::NISEventCalls& nis = Sim::gNISEventCalls;
    nis.mCarRenderState = [](u32 worldID) {
        const VehicleRenderConn* conn = VehicleRenderConn::Find(worldID);
        return conn != nullptr ? conn->GetState() : -1;
    };
    nis.mCarRenderHidePart = [](u32 worldID, int slot, bool hide) {
        if (VehicleRenderConn* conn = VehicleRenderConn::Find(worldID)) hide ? conn->HidePart(slot) : conn->ShowPart(slot);
    };
    nis.mCarRenderSmokeOverride = [](u32 worldID, float front, float rear) {
        if (VehicleRenderConn* conn = VehicleRenderConn::Find(worldID)) conn->DoSetSmokeOverride(front, rear);
    };
    nis.mCarSlotFromName = &GetCarSlotIDFromName;
    InstallRenderConnections(); // props, the helicopter and car fragments; fetched with the cars
}
