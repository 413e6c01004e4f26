// The packets between a car's sound behaviour and the car sound connection:
// the record that opens the car's sound service, and the service packet the
// connection builds each audio update (holding the audio rpm fraction it last
// used) for the behaviour to fill. Per-wheel arrays run in packet wheel order:
// chassis wheels 0, 1, 3, 2.
#pragma once
#include "foundation/base/name_hash.h"
#include "platform/os_types.h"
#include "sim/iface/sim_handles.h"
#include "sim/sim/sim_connection.h"

namespace Attrib {
class Collection;
}

namespace Sound {
// Who the car's sound is for: 0 the player's car, 1 every other car.
enum Context : int { CONTEXT_PLAYER = 0, CONTEXT_AI = 1 };
// A packet wheel index, as the per-wheel hook receives it.
enum WheelConfig : int { WHEEL_FL = 0, WHEEL_FR = 1, WHEEL_RR = 2, WHEEL_RL = 3 };
} // namespace Sound

namespace SoundConn {

// The key the car's sound service is opened under, shared with the sound side.
inline constexpr UCrc32 kCarServiceKey{"CarSoundService"};

class Pkt_Car_Open : public Sim::Packet {
public:
    static constexpr UCrc32 kConnectionClass{"CarSoundConn"};
    static constexpr UCrc32 kType{"Pkt_Car_Open"};

    Pkt_Car_Open(const Attrib::Collection* attributes, u32 worldID, Sound::Context context, bool spooled, bool lowRez,
                 HSIMABLE car)
        : mAttributes(attributes), mWorldID(worldID), mContext(context), mSpooled(spooled), mLowRez(lowRez),
          mCar(car) {}

    UCrc32 ConnectionClass() override { return kConnectionClass; }
    u32 Type() override { return kType.GetValue(); }
    u32 Size() override { return 24; } // bytes of the console record

    const Attrib::Collection* mAttributes;
    u32 mWorldID;
    Sound::Context mContext;
    bool mSpooled;
    bool mLowRez;
    HSIMABLE mCar;
};

// Driver kinds as the sound side tells engines apart.
enum DriverKind : int { DRIVER_NONE = 0, DRIVER_HUMAN = 1, DRIVER_AI = 2, DRIVER_NIS = 3, DRIVER_REMOTE = 4 };

class Pkt_Car_Service : public Sim::Packet {
public:
    static constexpr UCrc32 kConnectionClass{"CarSoundConn"};
    static constexpr UCrc32 kType{"Pkt_Car_Service"};
    static constexpr unsigned kWheels = 4;

    explicit Pkt_Car_Service(float audioRPMFraction) : mAudioRPMFraction(audioRPMFraction) {}

    UCrc32 ConnectionClass() override { return kConnectionClass; }
    u32 Type() override { return kType.GetValue(); }
    u32 Size() override { return sizeof(*this); }

    void SetWheelTerrain(unsigned index, const void* surface, bool onGround) {
        if (index >= kWheels) return;
        mWheelSurface[index] = surface;
        mWheelOnGround[index] = onGround;
    }

    // Read by the behaviour: the fraction the sound side last played at.
    float mAudioRPMFraction;

    // Written by the behaviour (radians, m/s, N, metres).
    float mRPMFraction = 0.0f;
    float mThrottle = 0.0f;
    float mBrake = 0.0f;
    float mHandBrake = 0.0f;
    float mSteering = 0.0f;
    int mGear = 0;
    float mSlipAngle = 0.0f; // the car's
    const void* mWheelSurface[kWheels] = {}; // SimSurface collections
    bool mWheelOnGround[kWheels] = {};
    float mSlip[kWheels][2] = {}; // (slip, -skid)
    float mLoad[kWheels] = {};
    float mSlipRatio[kWheels] = {};
    float mToleratedSlipRatio[kWheels] = {};
    float mWheelSlipAngle[kWheels] = {}; // folded into [-pi/2, pi/2]
    float mEdgeOfControlLow[kWheels] = {};
    float mEdgeOfControlHigh[kWheels] = {};
    float mCompression[kWheels] = {};
    float mWheelTorqueRatio[kWheels] = {};
    bool mDriven[kWheels] = {};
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
    u8 mWheelFlags[kWheels] = {}; // 4: the wheel is damaged
    int mDriverKind = DRIVER_NONE;
    Sound::Context mContext = Sound::CONTEXT_PLAYER;
    int mInductionType = 0;
    float mSpool = 0.0f;
    float mBoostPSI = 0.0f;
    float mRelativeTorqueGain = 0.0f;
    float mBypassPosition = 0.0f;
    u32 mInductionFlags = 0; // bit 0 blow-off valve, 1 bypass valve, 2 blow-off open, 3 wastegate open
    int mClutchState = 0;
    float mClutchGrind = 0.0f;
    float mDraftingValue = 0.0f;
};

} // namespace SoundConn
