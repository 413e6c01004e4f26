// The sound behaviours: the car's sound service, the filling of its sound
// packet each audio update, and the damage and repair notices to its sound state.
#include "physics/vehicle/sound_car.h"
#include "physics/interface_lookup.h"
#include "physics/physics_math.h"
#include "physics/vehicle/car_output_internal.h"

#include "messages/message.h"
#include "messages/message_ports.h"
#include "sim/iface/attachment_system.h"
#include "sim/iface/audio_calls.h"
#include "sim/iface/chassis.h"
#include "sim/iface/damageable.h"
#include "sim/iface/drafter.h"
#include "sim/iface/engine.h"
#include "sim/iface/input.h"
#include "sim/iface/nis_car_control.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle_ai.h"
#include "sim/sim/sim_surface.h"

#include <algorithm>
#include <cmath>

namespace {

using PhysicsMath::kPi;
constexpr float kHalfPi = 1.57079633f;
using CarOutputInternal::kRange;
using PhysicsMath::kTwoPi;
constexpr float kWreckedDamage = 3.0f; // the overall damage of a wrecked car
using CarOutputInternal::kTougeGoal;
using CarOutputInternal::PacketWheel;

// Slip angles past a right angle are heard as the angle short of a half turn.
float FoldSlipAngle(float a) {
    // For angles within half a turn, 2.5 rad becomes 3.1416 - 2.5 = 0.6416 and -2.5 becomes
    // -0.6416: the size is folded and the sign kept.
    if (std::fabs(a) <= kHalfPi) return a;
    return std::copysign(kPi - std::fabs(a), a);
}

// Sends the damage as a share of a wreck, so an overall damage of 1.5 is sent as 0.5 and 3 as 1. A
// car without an attachment system sends nothing.
void SetSoundDamage(HSIMABLE car) {
    const ISimable* simable = ISimable::FindInstance(car);
    const IAttachmentSystem* attachments = InterfaceLookup::OwnerInterface<IAttachmentSystem>(simable);
    if (attachments == nullptr) return;
    Sim::Call(Sim::gAudioCalls.mSetCarSoundDamage, car, attachments->GetCarDamageValue() / kWreckedDamage);
}

} // namespace

// ---- SoundCar ---------------------------------------------------------------

SoundCar::SoundCar(const BehaviorParams& params, Sound::Context context)
    : VehicleBehavior(params, 0), ICarAudio(params.mOwner->GetCOMObject()), IAudible(params.mOwner->GetCOMObject()),
      mContext(context) {
    // Both audio interfaces are built from the owner's COM object, so the owner must not be null.
    // The looked-up pointers may be, and each is tested before the packet is filled from it.
    ISimable* owner = GetOwner();
    mInput = InterfaceLookup::OwnerInterface<IInput>(owner);
    mChassis = InterfaceLookup::OwnerInterface<IChassis>(owner);
    mVehicleAI = InterfaceLookup::OwnerInterface<IVehicleAI>(owner);
    mHumanAI = InterfaceLookup::OwnerInterface<IHumanAI>(owner);
    mNISCarControl = InterfaceLookup::OwnerInterface<INISCarControl>(owner);
    CacheEngine();
    const IVehicle* vehicle = GetVehicle();
    const Attrib::Instance* attributes = owner->GetAttributes();
    // The service is opened with a description of the car: its attributes, world id, context and
    // instance handle. The spooled and low-resolution flags are false when the owner has no
    // vehicle interface.
    SoundConn::Pkt_Car_Open open(attributes != nullptr ? attributes->GetConstCollection() : nullptr,
                                 owner->GetWorldID(), context, vehicle != nullptr && vehicle->IsSpooled(),
                                 vehicle != nullptr && vehicle->IsLowRez(), owner->GetInstanceHandle());
    mSoundService = OpenService(SoundConn::kCarServiceKey, &open);
}

SoundCar::~SoundCar() {
    // The handle is null when no service was opened, and then there is nothing to close.
    if (mSoundService != nullptr) CloseService(mSoundService);
}

// Engine and transmission are looked up together, since one change of the engine mechanic
// refreshes both. Without an engine the earlier rpm figures stay, but they are not used for the
// packet while mEngine is null.
void SoundCar::CacheEngine() {
    mEngine = InterfaceLookup::OwnerInterface<IEngine>(GetOwner());
    mTransmission = InterfaceLookup::OwnerInterface<ITransmission>(GetOwner());
    if (mEngine == nullptr) return;
    mAudioRPM = mEngine->GetRPM();
    mMinRPM = mEngine->GetMinRPM();
    mRedline = mEngine->GetRedline();
    mMaxRPM = mEngine->GetMaxRPM();
}

// Each mechanic change renews only the pointers tied to it: the input and both AI interfaces
// follow the AI mechanic, while the chassis and the cinematic control follow the suspension. A
// pointer left out here would go on naming the replaced object.
void SoundCar::OnBehaviorChange(const UCrc32& mechanic) {
    const ISimable* owner = GetOwner();
    if (mechanic == BEHAVIOR_MECHANIC_ENGINE) CacheEngine();
    if (mechanic == BEHAVIOR_MECHANIC_AI) {
        mInput = InterfaceLookup::OwnerInterface<IInput>(owner);
        mVehicleAI = InterfaceLookup::OwnerInterface<IVehicleAI>(owner);
        mHumanAI = InterfaceLookup::OwnerInterface<IHumanAI>(owner);
    }
    if (mechanic == BEHAVIOR_MECHANIC_SUSPENSION) {
        mChassis = InterfaceLookup::OwnerInterface<IChassis>(owner);
        mNISCarControl = InterfaceLookup::OwnerInterface<INISCarControl>(owner);
    }
}

// An open service is not enough; its check must also return 1.
bool SoundCar::IsAudible() const { return mSoundService != nullptr && CheckService(mSoundService) == 1; }

bool SoundCar::OnService(HSIMSERVICE service, Sim::Packet* packet) {
    // The cast below relies on this handle test, because only the car's own service is known to
    // carry a car packet. While paused the packet is left unfilled and false is returned.
    if (service == nullptr || service != mSoundService || packet == nullptr || IsPaused()) return false;
    OnService(*static_cast<SoundConn::Pkt_Car_Service*>(packet));
    return true;
}

void SoundCar::OnService(SoundConn::Pkt_Car_Service& packet) {
    packet.mContext = mContext;
    const IVehicle* vehicle = GetVehicle();

    // These fields need both the engine and the transmission. If either is gone, the whole group
    // keeps the values the packet came with.
    if (mEngine != nullptr && mTransmission != nullptr) {
        // A maximum still at zero is read again, so an engine that had no figure when it was
        // cached can supply one later.
        if (mMaxRPM == 0.0f) mMaxRPM = mEngine->GetMaxRPM();
        packet.mTorqueRatio = mEngine->GetTorqueRatio();
        const bool manual = mInput != nullptr && !mInput->IsAutomaticShift();
        // With manual shifting the scale ends at the engine's maximum, otherwise at the redline.
        // The same end serves both directions of the conversion below.
        const float top = manual ? mMaxRPM : mRedline;
        // The fraction is read from the packet here, not written. With a minimum of 1000, a top of
        // 7000 and a fraction of 0.5 the audio rpm is 4000.
        mAudioRPM = mMinRPM + (top - mMinRPM) * packet.mAudioRPMFraction;
        const float range = top - mMinRPM;
        // The engine's rpm becomes a fraction of the same scale: 5500 between 1000 and 7000 gives
        // 0.75. The range test avoids a division by zero or by a tiny range, and the clamp holds
        // rpm outside the scale to 0 or 1.
        packet.mRPMFraction = range > kRange ? std::clamp((mEngine->GetRPM() - mMinRPM) / range, 0.0f, 1.0f) : 0.0f;
        const float split = mTransmission->GetTorqueSplit();
        // A split of 1 marks only packet wheels 0 and 1 as driven, a split of 0 only 2 and 3, and
        // anything between, such as 0.4, marks all four.
        packet.mDriven[0] = packet.mDriven[1] = split > 0.0f;
        packet.mDriven[2] = packet.mDriven[3] = split < 1.0f;
        bool nos = mEngine->IsNOSEngaged();
        // Under this AI goal nitrous is reported as off even while the engine has it engaged.
        if (mVehicleAI != nullptr && mVehicleAI->GetGoalName() == kTougeGoal) nos = false;
        packet.mNOSEngaged = nos;
        packet.mNOSCapacity = mEngine->GetNOSCapacity();
        packet.mGear = int(mTransmission->GetGear());
        packet.mClutchPosition = mTransmission->GetClutchPosition();
        packet.mClutchState = mTransmission->GetClutchState();
        packet.mTotalShiftTime = mTransmission->GetTotalShiftTime();
        packet.mTimeUntilTransition = mTransmission->GetTimeUntilTransition();
        packet.mClutchGrind = mTransmission->GetClutchGrind();
    }

    if (mInput != nullptr) {
        // The throttle comes from the engine, not from the input, so it is 0 without an engine
        // even when the pedal is pressed.
        packet.mThrottle = mEngine != nullptr ? mEngine->GetThrottle() : 0.0f;
        packet.mBrake = std::clamp(mInput->GetControlBrake(), 0.0f, 1.0f);
        // The hand brake is heard as on or off: any nonzero control value becomes 1.
        packet.mHandBrake = mInput->GetControlHandBrake() != 0.0f ? 1.0f : 0.0f;
        packet.mSteering = std::clamp(mInput->GetControlSteering(), -1.0f, 1.0f);
        const int driverClass = vehicle != nullptr ? vehicle->GetDriverClass() : 0;
        // The order decides when several cases fit: cinematic control wins over everything, then
        // driver classes 6 and 7. A human driver whose car is under AI control falls through to
        // the AI case. If nothing fits, the packet's driver kind is left as it was.
        if (mNISCarControl != nullptr) packet.mDriverKind = SoundConn::DRIVER_NIS;
        else if (driverClass == 6 || driverClass == 7) packet.mDriverKind = SoundConn::DRIVER_REMOTE;
        else if (mHumanAI != nullptr && !mHumanAI->GetAiControl()) packet.mDriverKind = SoundConn::DRIVER_HUMAN;
        else if (mVehicleAI != nullptr) packet.mDriverKind = SoundConn::DRIVER_AI;
    }

    // The vehicle's figure is scaled from turns to radians, so 0.25 becomes about 1.571. Without a
    // vehicle it is 0.
    packet.mSlipAngle = (vehicle != nullptr ? vehicle->GetSlipAngle() : 0.0f) * kTwoPi;

    // All that follows reads the chassis. The fields above are already filled, so a car without
    // one still gets its engine and driver sound.
    if (mChassis == nullptr) return;
    // Anti-lock is reported only while stability management is off, so the two are never both set
    // in one packet.
    packet.mAntiLock = mChassis->IsAntiBrakeLockOn() && !mChassis->IsStabilityManagementOn();
    packet.mTractionControl = mEngine != nullptr && mEngine->IsTractionControlOn();
    packet.mStabilityManagement = mChassis->IsStabilityManagementOn();
    // A chassis with more wheels never writes past the packet's four.
    const unsigned wheels = std::min(mChassis->GetNumWheels(), SoundConn::Pkt_Car_Service::kWheels);
    for (unsigned w = 0; w < wheels; ++w) {
        // Chassis and packet number their wheels separately: w goes to the chassis getters, i to
        // the packet's arrays. Mixing them up would give a wheel another wheel's sound.
        const unsigned i = PacketWheel(w);
        packet.SetWheelTerrain(i, mChassis->GetWheelRoadSurface(w).GetConstCollection(), mChassis->IsWheelOnGround(w));
        packet.mWheelSlipAngle[i] = FoldSlipAngle(mChassis->GetWheelDynamicSlipAngle(w));
        packet.mEdgeOfControlLow[i] = mChassis->GetWheelEdgeOfControlSlipAngleLow(int(w));
        packet.mEdgeOfControlHigh[i] = mChassis->GetWheelEdgeOfControlSlipAngleHigh(int(w));
        packet.mSlipRatio[i] = mChassis->GetWheelSlipRatio(w);
        packet.mToleratedSlipRatio[i] = mChassis->GetWheelToleratedSlipRatio(int(w));
        packet.mWheelTorqueRatio[i] = mChassis->GetWheelTorqueRatio(w);
        packet.mSlip[i][0] = mChassis->GetWheelSlip(w);
        // The skid is stored with its sign turned, unlike the slip beside it.
        packet.mSlip[i][1] = -mChassis->GetWheelSkid(w);
        packet.mLoad[i] = mChassis->GetWheelLoad(w);
        packet.mCompression[i] = mChassis->GetCompression(w);
        // Runs last for each wheel and is handed both numbers, since the per-wheel hook reads by
        // one and writes by the other.
        OnServiceTire(packet, w, Sound::WheelConfig(i));
    }
}

// ---- SoundRacer -------------------------------------------------------------

Sound::Context SoundRacer::ContextOf(const IVehicle* vehicle) {
    // Any driver class other than 0 counts as AI here, remote classes included. The vehicle must
    // not be null; both callers test it first.
    return vehicle->GetDriverClass() != 0 ? Sound::CONTEXT_AI : Sound::CONTEXT_PLAYER;
}

Behavior* SoundRacer::Construct(const BehaviorParams& params) {
    const IVehicle* vehicle =
        params.mOwner != nullptr ? InterfaceLookup::OwnerInterface<IVehicle>(params.mOwner) : nullptr;
    // The context is taken from the vehicle, so an owner without that interface gets no sound
    // behaviour at all.
    if (vehicle == nullptr) return nullptr;
    return new SoundRacer(params, ContextOf(vehicle));
}

SoundRacer::SoundRacer(const BehaviorParams& params, Sound::Context context) : SoundCar(params, context) {
    const ISimable* owner = GetOwner();
    mEngineDamage = InterfaceLookup::OwnerInterface<IEngineDamage>(owner);
    mInductable = InterfaceLookup::OwnerInterface<IInductable>(owner);
    mDrafter = InterfaceLookup::OwnerInterface<IDrafter>(owner);
    mWheelDamage = InterfaceLookup::OwnerInterface<IWheelDamage>(owner);
    // The handlers hold a pointer to this object, which is why they are kept and destroyed with
    // it.
    mDamageHandler = Verude::Handler::Create<MNotifyCarDamage, SoundRacer, SoundRacer>(
        this, &SoundRacer::DamageNotification, Verude::kPortOverallDamage, 0);
    mRepairHandler = Verude::Handler::Create<MNotifyCarRepaired, SoundRacer, SoundRacer>(
        this, &SoundRacer::RepairNotification, Verude::kPortGameplay, 0);
}

SoundRacer::~SoundRacer() {
    // Both have to go before the object does, or a later notice would call into a deleted
    // behaviour.
    Verude::Handler::Destroy(mDamageHandler);
    Verude::Handler::Destroy(mRepairHandler);
}

void SoundRacer::OnBehaviorChange(const UCrc32& mechanic) {
    // The base class renews the pointers it holds itself; the rest of this method covers only
    // those added here.
    SoundCar::OnBehaviorChange(mechanic);
    const ISimable* owner = GetOwner();
    if (mechanic == BEHAVIOR_MECHANIC_ENGINE) {
        mEngineDamage = InterfaceLookup::OwnerInterface<IEngineDamage>(owner);
        mInductable = InterfaceLookup::OwnerInterface<IInductable>(owner);
        mDrafter = InterfaceLookup::OwnerInterface<IDrafter>(owner);
    }
    if (mechanic == BEHAVIOR_MECHANIC_DAMAGE) mWheelDamage = InterfaceLookup::OwnerInterface<IWheelDamage>(owner);
    // The drafting figure is the chassis's: a cinematic swaps the chassis
    // (the old one is gone), so the pointer follows the new one.
    if (mechanic == BEHAVIOR_MECHANIC_SUSPENSION) mDrafter = InterfaceLookup::OwnerInterface<IDrafter>(owner);
}

void SoundRacer::OnService(SoundConn::Pkt_Car_Service& packet) {
    // Renewed before the base call because that call copies mContext into the packet. A driver
    // class that has changed is thus heard in the same update.
    if (const IVehicle* vehicle = GetVehicle()) mContext = ContextOf(vehicle);
    SoundCar::OnService(packet);
    if (mEngineDamage != nullptr) {
        // The second test overrides the first, so an engine both blown and sabotaged reports 2.
        // When neither holds, the state is left as it arrived.
        if (mEngineDamage->IsBlown()) packet.mEngineState = 1;
        if (mEngineDamage->IsSabotaged()) packet.mEngineState = 2;
    }
    if (mInductable != nullptr) {
        packet.mInductionType = mInductable->GetInductionType();
        // Sets or clears one bit and leaves the others alone, so flags outside the four below
        // survive. A car with a blow-off valve and an open wastegate, and neither of the other
        // two, gets 1 + 8 = 9 in the low bits.
        const auto bit = [&](u32 mask, bool on) {
            packet.mInductionFlags = on ? packet.mInductionFlags | mask : packet.mInductionFlags & ~mask;
        };
        bit(1u << 0, mInductable->HasBlowoffValve());
        bit(1u << 1, mInductable->HasBypassValve());
        bit(1u << 2, mInductable->IsBlowoffOpened());
        bit(1u << 3, mInductable->IsWastegateOpened());
        packet.mSpool = mInductable->GetSpool();
        packet.mBoostPSI = mInductable->GetCurrentPSI();
        packet.mRelativeTorqueGain = mInductable->GetRelativeTorqueGain();
        packet.mBypassPosition = mInductable->GetBypassPosition();
    }
    if (mDrafter != nullptr) packet.mDraftingValue = mDrafter->GetDraftingValue();
}

// The damage is read by the chassis's wheel number and stored under the packet's.
void SoundRacer::OnServiceTire(SoundConn::Pkt_Car_Service& packet, unsigned wheel, Sound::WheelConfig index) {
    // Guards the write below, as the index is used directly in an array of kWheels entries.
    if (unsigned(index) >= SoundConn::Pkt_Car_Service::kWheels) return;
    // The state the car audio state reacts to (one definition with the reader).
    packet.mWheelFlags[index] = mWheelDamage != nullptr && mWheelDamage->GetWheelDamage(wheel) == 1
                                    ? SoundConn::WHEEL_SOUND_DAMAGED
                                    : SoundConn::WHEEL_SOUND_INTACT;
}

// The car is the one named in the message, not this behaviour's owner. Both notices read the
// current damage again, so a repair needs no value of its own.
void SoundRacer::DamageNotification(const MNotifyCarDamage& message) { SetSoundDamage(message.GetObject()); }

void SoundRacer::RepairNotification(const MNotifyCarRepaired& message) { SetSoundDamage(message.GetCar()); }
