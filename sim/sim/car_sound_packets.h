// The packets between a car's sound behaviour and the car sound connection:
// the record that opens the car's sound service, and the service packet the
// connection builds each audio update (holding the audio rpm fraction it last
// used) for the behaviour to fill. Per-wheel arrays run in packet wheel order:
// chassis wheels 0, 1, 3, 2.
#pragma once
#include "foundation/base/name_hash.h"
#include "foundation/base/ptr32.h"
#include "foundation/utl/instanceable.h"
#include "platform/os_types.h"
#include "sim/iface/sim_handles.h"
#include "sim/sim/sim_connection.h"

#include <cstddef>

namespace Attrib {
class Collection;
}

namespace Sound {
// Who the car's sound is for: 0 the player's car, 1 an AI racer, 2 a cop.
enum Context : int { CONTEXT_PLAYER = 0, CONTEXT_AI = 1, CONTEXT_COP = 2 };
// A packet wheel index, as the per-wheel hook receives it.
enum WheelConfig : int { WHEEL_FL = 0, WHEEL_FR = 1, WHEEL_RR = 2, WHEEL_RL = 3 };
} // namespace Sound

namespace SoundConn {

// The key the car's sound service is opened under, shared with the sound side.
inline constexpr UCrc32 kCarServiceKey{"CarSoundService"};

// The open record as the console lays it out (24 bytes): its first word
// stands for the packet interface, pointers and handles are 32-bit slots.
struct CarOpenRecord {
    u32 mInterfaceWord = 0;
    Ptr32<const Attrib::Collection> mAttributes; // class pvehicle
    u32 mWorldID = 0;
    Sound::Context mContext = Sound::CONTEXT_PLAYER;
    bool mSpooled = false; // the car's sound assets are committed already: no commit event is posted
    bool mLowRez = false;  // kept in the car audio state
    u8 mPad[2] = {};
    u32 mCar = 0; // the simulation handle's key
};
static_assert(sizeof(CarOpenRecord) == 24 && offsetof(CarOpenRecord, mAttributes) == 4 &&
              offsetof(CarOpenRecord, mWorldID) == 8 && offsetof(CarOpenRecord, mContext) == 12 &&
              offsetof(CarOpenRecord, mSpooled) == 16 && offsetof(CarOpenRecord, mLowRez) == 17 &&
              offsetof(CarOpenRecord, mCar) == 20);

class Pkt_Car_Open : public Sim::Packet, public CarOpenRecord {
public:
    static constexpr UCrc32 kConnectionClass{"CarSoundConn"};
    static constexpr UCrc32 kType{"Pkt_Car_Open"};

    Pkt_Car_Open(const Attrib::Collection* attributes, u32 worldID, Sound::Context context, bool spooled, bool lowRez,
                 HSIMABLE car) {
        // An address above 4 GB cannot be kept: the car then has no attributes to choose sounds by.
        if (!mAttributes.TrySet(attributes)) mAttributes.SetRaw(0);
        mWorldID = worldID;
        mContext = context;
        mSpooled = spooled;
        mLowRez = lowRez;
        mCar = UTL::HandleToKey(car);
    }

    UCrc32 ConnectionClass() override { return kConnectionClass; }
    u32 Type() override { return kType.GetValue(); }
    u32 Size() override { return sizeof(CarOpenRecord); }
    HSIMABLE GetCar() const { return UTL::KeyToHandle<HSIMABLE>(mCar); }
};

// Driver kinds as the sound side tells engines apart.
enum DriverKind : int { DRIVER_NONE = 0, DRIVER_HUMAN = 1, DRIVER_AI = 2, DRIVER_NIS = 3, DRIVER_REMOTE = 4 };

// A wheel's state as the racer's sound behaviour sends it and the car audio
// state reacts to it: one definition for both sides.
enum WheelSoundState : u8 { WHEEL_SOUND_INTACT = 0, WHEEL_SOUND_DAMAGED = 1, WHEEL_SOUND_BLOWN = 2 };

// A wheel's surface: the slot of an attribute instance of class simsurface
// (16 bytes on the console); only its collection is read.
struct SurfaceSlot {
    Ptr32<const void> mCollection;
    u32 mUnused[3];
};
static_assert(sizeof(SurfaceSlot) == 16);

// The service record as the console lays it out (356 bytes).
struct CarServiceRecord {
    static constexpr unsigned kWheels = 4;
    u32 mInterfaceWord = 0;
    // Written by the behaviour (radians, m/s, N, metres).
    float mRPMFraction = 0.0f; // 0..1 between the minimum and the redline (the maximum when shifting by hand)
    float mThrottle = 0.0f;
    float mBrake = 0.0f;
    float mHandBrake = 0.0f;
    float mSteering = 0.0f;
    int mGear = 1;
    float mSlipAngle = 0.0f; // the car's, times two pi
    SurfaceSlot mWheelSurface[kWheels] = {};
    // Read by the behaviour: the fraction the sound side last played at.
    float mAudioRPMFraction = 0.0f;
    float mSlip[kWheels][2] = {}; // (slip, -skid)
    float mLoad[kWheels] = {};
    float mSlipRatio[kWheels] = {};
    float mToleratedSlipRatio[kWheels] = {};
    float mWheelSlipAngle[kWheels] = {}; // folded into [-pi/2, pi/2]
    float mEdgeOfControlLow[kWheels] = {};
    float mEdgeOfControlHigh[kWheels] = {};
    float mCompression[kWheels] = {};
    bool mWheelOnGround[kWheels] = {};
    float mWheelTorqueRatio[kWheels] = {};
    bool mDriven[kWheels] = {true, true, true, true};
    bool mAntiLock = false;
    bool mTractionControl = false;
    bool mStabilityManagement = false;
    int mEngineState = 0; // 1 blown, 2 sabotaged
    float mTorqueRatio = 0.0f;
    bool mNOSEngaged = false;
    float mNOSCapacity = 0.0f;
    float mClutchPosition = 0.0f;
    float mTimeUntilTransition = 0.0f;
    float mTotalShiftTime = 0.0f;
    u8 mWheelFlags[kWheels] = {}; // WheelSoundState
    int mDriverKind = 0;
    Sound::Context mContext = Sound::CONTEXT_AI;
    // The induction (the car audio state keeps these seven words whole).
    u32 mInductionType = 0;
    float mSpool = 0.0f;
    float mBoostPSI = 0.0f;
    float mInductionUnused = 0.0f;
    float mRelativeTorqueGain = 0.0f;
    float mBypassPosition = 0.0f;
    u32 mInductionFlags = 0; // bit 0 blow-off valve, 1 bypass valve, 2 blow-off open, 3 wastegate open
    int mClutchState = 0;
    float mClutchGrind = 0.0f;
    float mDraftingValue = 0.0f;
    float mReserved = 0.0f;
};
static_assert(sizeof(CarServiceRecord) == 356 && offsetof(CarServiceRecord, mRPMFraction) == 4 &&
              offsetof(CarServiceRecord, mGear) == 24 && offsetof(CarServiceRecord, mSlipAngle) == 28 &&
              offsetof(CarServiceRecord, mWheelSurface) == 32 && offsetof(CarServiceRecord, mAudioRPMFraction) == 96 &&
              offsetof(CarServiceRecord, mSlip) == 100 && offsetof(CarServiceRecord, mLoad) == 132 &&
              offsetof(CarServiceRecord, mCompression) == 228 && offsetof(CarServiceRecord, mWheelOnGround) == 244 &&
              offsetof(CarServiceRecord, mWheelTorqueRatio) == 248 && offsetof(CarServiceRecord, mDriven) == 264 &&
              offsetof(CarServiceRecord, mAntiLock) == 268 && offsetof(CarServiceRecord, mStabilityManagement) == 270 &&
              offsetof(CarServiceRecord, mEngineState) == 272 && offsetof(CarServiceRecord, mTorqueRatio) == 276 &&
              offsetof(CarServiceRecord, mNOSEngaged) == 280 && offsetof(CarServiceRecord, mNOSCapacity) == 284 &&
              offsetof(CarServiceRecord, mTotalShiftTime) == 296 && offsetof(CarServiceRecord, mWheelFlags) == 300 &&
              offsetof(CarServiceRecord, mDriverKind) == 304 && offsetof(CarServiceRecord, mContext) == 308 &&
              offsetof(CarServiceRecord, mInductionType) == 312 && offsetof(CarServiceRecord, mInductionFlags) == 336 &&
              offsetof(CarServiceRecord, mClutchState) == 340 && offsetof(CarServiceRecord, mDraftingValue) == 348 &&
              offsetof(CarServiceRecord, mReserved) == 352);

class Pkt_Car_Service : public Sim::Packet, public CarServiceRecord {
public:
    static constexpr UCrc32 kConnectionClass{"CarSoundConn"};
    static constexpr UCrc32 kType{"Pkt_Car_Service"};

    explicit Pkt_Car_Service(float audioRPMFraction) { mAudioRPMFraction = audioRPMFraction; }

    UCrc32 ConnectionClass() override { return kConnectionClass; }
    u32 Type() override { return kType.GetValue(); }
    u32 Size() override { return sizeof(CarServiceRecord); }

    void SetWheelTerrain(unsigned index, const void* surface, bool onGround) {
        if (index >= kWheels) return;
        // A surface above 4 GB cannot be kept: the wheel reads as on no surface.
        if (!mWheelSurface[index].mCollection.TrySet(surface)) mWheelSurface[index].mCollection.SetRaw(0);
        mWheelOnGround[index] = onGround;
    }
    const void* GetWheelSurface(unsigned index) const { return index < kWheels ? mWheelSurface[index].mCollection.Get() : nullptr; }
};

} // namespace SoundConn
