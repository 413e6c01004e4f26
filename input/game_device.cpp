// The Wii remote device: the scalar table, the per-frame poll, the sample
// formulas, connection and battery.
#include "input/game_device.h"

#include "input/controllers.h"
#include "input/input_calls.h"
#include "input/input_shaping.h"
#include "input/kpad_status_queue.h"

#include <cmath>
#include <cstring>

namespace {

struct DeviceInfo {
    int mAttachment; // 0 remote, 1 nunchuk
    DeviceScalarType mType;
    const char* mName;
    u32 mCode; // a button's mask, an analog scalar's formula
};

constexpr DeviceScalarType A = kDeviceScalarAnalog, B = kDeviceScalarButton;

// Row i describes scalar slot i: Initialize fills the slots in this order and FetchValues looks up
// row i for value i. A new analog row needs a case for its code in FetchValues, and a code that
// reads the nunchuk must also be covered by IsNunchukFormula.
const DeviceInfo device_infos[] = {
    {1, A, "NC_L", 1}, {1, A, "NC_R", 0}, {1, A, "NC_U", 2}, {1, A, "NC_D", 3},
    {1, A, "NC_DIVE", 10}, {1, A, "NC_PITCH", 11}, {1, A, "NC_DIVE_REVERSE", 12}, {1, A, "NC_PITCH_REVERSE", 13},
    {1, A, "NC_ROLL_R", 14}, {1, A, "NC_ROLL_L", 15}, {1, A, "COMBINED_ROLL_R", 16}, {1, A, "COMBINED_ROLL_L", 17},
    {1, B, "NC_Z", 0x2000}, {1, B, "NC_C", 0x4000},
    {1, A, "NC_TILT_L", 43}, {1, A, "NC_TILT_R", 44}, {1, A, "NC_TILT_F", 45}, {1, A, "NC_TILT_B", 46},
    {1, A, "NC_SENSOR_FB_F", 4}, {1, A, "NC_SENSOR_FB_B", 5}, {1, A, "NC_SENSOR_LR_L", 6},
    {1, A, "NC_SENSOR_LR_R", 7}, {1, A, "NC_SENSOR_UD_U", 8}, {1, A, "NC_SENSOR_UD_D", 9},
    {0, A, "RC_DIVE", 18}, {0, A, "RC_PITCH", 19}, {0, A, "RC_DIVE_REVERSE", 20}, {0, A, "RC_PITCH_REVERSE", 21},
    {0, A, "RC_DIVE_FLIPLOCK", 22}, {0, A, "RC_PITCH_FLIPLOCK", 23}, {0, A, "RC_ROLL_R", 24}, {0, A, "RC_ROLL_L", 25},
    {0, B, "RC_U", 0x0008}, {0, B, "RC_D", 0x0004}, {0, B, "RC_L", 0x0001}, {0, B, "RC_R", 0x0002},
    {0, B, "RC_A", 0x0800}, {0, B, "RC_B", 0x0400}, {0, B, "RC_MINUS", 0x1000}, {0, B, "RC_HOME", 0x8000},
    {0, B, "RC_PLUS", 0x0010}, {0, B, "RC_1", 0x0200}, {0, B, "RC_2", 0x0100},
    {0, A, "RC_TILT_L", 47}, {0, A, "RC_TILT_R", 48}, {0, A, "RC_TILT_F", 49}, {0, A, "RC_TILT_B", 50},
    {0, A, "RC_POINT_L", 51}, {0, A, "RC_POINT_R", 52}, {0, A, "RC_POINT_U", 53}, {0, A, "RC_POINT_D", 54},
    {0, A, "RC_SENSOR_FB_F", 26}, {0, A, "RC_SENSOR_FB_B", 27}, {0, A, "RC_SENSOR_LR_L", 28},
    {0, A, "RC_SENSOR_LR_R", 29}, {0, A, "RC_SENSOR_UD_U", 30}, {0, A, "RC_SENSOR_UD_D", 31},
    {0, A, "RC_HARDMOVEMENT", 32},
    {1, A, "ALWAYS_ZERO", 63}, {1, A, "ALWAYS_ONE", 64},
    {0, A, nullptr, 0},
};
// The last row has a null name and only ends the loop in Initialize, so it is not counted.
constexpr int kNumInfos = sizeof(device_infos) / sizeof(device_infos[0]) - 1;
static_assert(kNumInfos == 60 && kNumInfos <= GameDevice::kMaxScalars);

using InputShaping::kPi;
// About 0.637 per radian. An asin or atan2 result of pi/2 becomes 1, and 45 degrees becomes 0.5.
constexpr float K = 4.0f / (2.0f * kPi); // a quarter turn gives 1
// Close to the sine of 45 degrees, so a component of a normalised direction passes it once that
// axis leans more than about 45 degrees. TiltTimers also uses it as the least acceleration
// magnitude for which a direction counts.
constexpr float kTiltThreshold = 0.707f;
// Compared with the raw remote acceleration and not the normalised direction, since a shake shows
// in the magnitude.
constexpr float kShakeThreshold = 1.4f;
constexpr float kTiltTimeMs = 100.0f;

// Indexed by port. The constructor enters the device and the destructor takes it out, so a battery
// reply that arrives after the device is gone finds null and is dropped.
GameDevice* sPortDevices[WPAD_MAX_CONTROLLERS]; // for the battery callback
bool sLowLevelDone = false;

using InputShaping::Clamp;

// Normalised to length 1, each component then clamped to -1..1; zero stays zero.
void Direction(const KPADVec3& a, float (&out)[3]) {
    const float len = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    // A zero vector gets a factor of 0 instead of a division by zero, and so gives the direction
    // 0, 0, 0.
    const float inv = len > 0.0f ? 1.0f / len : 0.0f;
    // Rounding can push a component slightly past 1, where asin would return NaN; the clamp keeps
    // each one within its domain.
    out[0] = Clamp(a.x * inv, -1.0f, 1.0f);
    out[1] = Clamp(a.y * inv, -1.0f, 1.0f);
    out[2] = Clamp(a.z * inv, -1.0f, 1.0f);
}

// These are the codes whose cases read the nunchuk direction, the stick or the nunchuk tilt
// timers, including the combined rolls 16 and 17. FetchValues skips them when no nunchuk is
// attached. The constants 63 and 64 are outside, so they are still written.
bool IsNunchukFormula(u32 code) { return code <= 17 || (code >= 43 && code <= 46); }

// Each axis has a signed time in milliseconds: a lean to the positive side counts up, one to the
// negative side counts down, and an axis under either threshold returns to 0. Seven calls with a
// dt of 16 at direction 0.9 reach 112, which passes kTiltTimeMs. One timer thus serves two
// opposite gestures.
void TiltTimers(const float (&dir)[3], float gate, float dt, float (&timers)[4]) {
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(dir[i]) > kTiltThreshold && gate > kTiltThreshold) timers[i] += dir[i] > 0.0f ? dt : -dt;
        else timers[i] = 0.0f;
    }
}

// The nothrow form returns null when memory runs out, so no exception passes through the library
// that calls it. Blocks come from new[], so the matching free must use delete[].
void* WPADAlloc_Zqf(u32 size) { return new (std::nothrow) unsigned char[size]; }
u8 WPADFree_Zqf(void* block) {
    delete[] static_cast<unsigned char*>(block);
    return 1;
}

} // namespace

void WiiLowLevelControllerInit() {
    if (!sLowLevelDone) {
        sLowLevelDone = true;
        // The allocator pair is registered before KPADInit so that the library already has it when
        // it starts up.
        WPADRegisterAllocator(WPADAlloc_Zqf, WPADFree_Zqf);
        KPADInit();
        WPADSetAutoSleepTime(5);
    }
    KPADStatusQueue::Init(); // once; tests may have removed it
}

// Needs both halves of the start-up: the remote library, and the action names, for which a lookup
// of ACTION_FLUSH serves as the test.
bool ControllersInitialized() { return sLowLevelDone && getActionIDString(ACTION_FLUSH) != nullptr; }

namespace {
// Constructing this static object ties the hash of the name GameDevice to Construct, which lets
// the factory build the device by that name.
InputDevice::Factory::Prototype sGameDevicePrototype(UCrc32("GameDevice"), &GameDevice::Construct);
}

// The constructor indexes sPortDevices with the port unchecked, so the range has to be tested
// here. A port out of range gives null.
InputDevice* GameDevice::Construct(int port) {
    if (port < 0 || port >= WPAD_MAX_CONTROLLERS) return nullptr;
    return new GameDevice(port);
}

const char* GameDevice::ScalarName(int index) {
    return index >= 0 && index < kNumInfos ? device_infos[index].mName : nullptr;
}

GameDevice::GameDevice(int port) : InputDevice(port) {
    sPortDevices[port] = this;
    mNextInfoTime = WPADGetSampleTime();
    WiiLowLevelControllerInit();
    KPADDisableDPD(port);
    WPADControlDpd(port, WPAD_DPD_OFF);
    // The base class works through these pointers, which refer to arrays inside this object. The
    // slots themselves are filled by Initialize.
    mScalars = mScalarSlots;
    mPrevious = mPreviousValues;
    mCurrent = mCurrentValues;
}

GameDevice::~GameDevice() {
    // If another device has since registered for the same port, its entry must stay, hence the
    // comparison with this.
    if (sPortDevices[mPort] == this) sPortDevices[mPort] = nullptr;
}

void GameDevice::Initialize() {
    // Starting again from 0 makes a second call rebuild the same slots instead of adding to them.
    mNumScalars = 0;
    for (int i = 0; device_infos[i].mName && mNumScalars < kMaxScalars; ++i) {
        mScalarSlots[mNumScalars].InitializeDeviceScalar(device_infos[i].mType, device_infos[i].mName,
                                                         &mPreviousValues[mNumScalars], &mCurrentValues[mNumScalars]);
        ++mNumScalars;
    }
}

// The bits add up: remote 1 with nunchuk 2 gives 3, remote 1 with classic controller 4 gives 5.
// The type comes from mStatus, the sample PollDevice read last, so the mask already matches the
// sample when FetchValues asks for it.
unsigned GameDevice::GetControllerTypeMask() const {
    switch (mStatus.mDevType) {
    case WPAD_DEV_NUNCHUK: return 3;
    case WPAD_DEV_CLASSIC: return 5;
    default: return 1;
    }
}

// Fails until an info query has succeeded since the last connection change. A battery reading of 3
// gives 0.75. The level pointer may be null when the caller only wants to know whether a reading
// exists.
bool GameDevice::GetBatteryLife(float* level) const {
    if (!mInfoValid) return false;
    if (level) *level = static_cast<float>(mInfo.mBattery) * 0.25f;
    return true;
}

void GameDevice::SetConnected(bool connected) {
    // The resets below belong to a change of state; without this return each repeated report would
    // wipe the held values and stop the motor.
    if ((mConnected != 0) == connected) return;
    // On a connection this, with the query time set to now, lets UpdateInfo ask for the battery at
    // once. On a loss it blocks further queries.
    mInfoRequested = connected;
    mInfoValid = 0;
    mNextInfoTime = WPADGetSampleTime();
    mProbeTimer = 0.0f;
    mVibrationTimeLeft = 0.0f;
    mMotorOn = 0;
    mConnected = connected;
    // Otherwise a button held when the remote went away would stay at 1.
    ClearCurrentValues();
    if (!connected && Input::gCalls.mHomeMenuReportInput) Input::gCalls.mHomeMenuReportInput(mPort, nullptr);
}

void GameDevice::PollDevice() {
    if (mPort >= 2) WPADDisconnect(mPort); // two remotes at most stay connected
    // The previous values are saved before any new sample is read, so a press shows as a
    // difference between the two arrays. In a poll without samples both arrays are equal and
    // nothing changes.
    memcpy(mPreviousValues, mCurrentValues, sizeof(mCurrentValues));

    const OSTime now = WPADGetSampleTime();
    // Milliseconds since the last poll: a sixtieth of a second of ticks gives about 16.7. The
    // first poll has no earlier time and uses 0.
    const float dt = mLastPollTime ? static_cast<float>(now - mLastPollTime) * 1000.0f / OS_TIMER_CLOCK : 0.0f;
    mLastPollTime = now;

    mProbeTimer -= dt;
    if (mProbeTimer <= 0.0f) {
        mProbeTimer = 1.0f;
        u32 type = 0;
        // Only this answer counts as a loss. The return leaves queued samples unread, and other
        // probe results go on to the samples, which then decide.
        if (WPADProbe(mPort, &type) == WPAD_ERR_NO_CONTROLLER) {
            SetConnected(false);
            return;
        }
    }

    KPADStatusQueue* queue = KPADStatusQueue::Get();
    bool any = false;
    // Starts from the present state, so a sample with any other error leaves it alone. If several
    // samples disagree, the last one with a clear answer wins.
    bool connected = mConnected != 0;
    while (queue && queue->GetNextStatus(mPort, &mStatus)) {
        any = true;
        if (mStatus.mError == KPAD_READ_ERR_NONE) {
            connected = true;
            FetchValues(mStatus, dt);
        } else if (mStatus.mError == KPAD_READ_ERR_NO_CONTROLLER) {
            connected = false;
        }
    }
    // No sample is not taken as a disconnect: state and values stay as they are, and the reports,
    // the battery query and the motor wait for a later poll.
    if (!any) return;
    // This comes after FetchValues, so a poll that establishes the connection has its values
    // cleared again here.
    if (connected != (mConnected != 0)) SetConnected(connected);
    if (Input::gCalls.mStrapScreenReportInput) Input::gCalls.mStrapScreenReportInput(mPort, &mStatus);
    if (Input::gCalls.mHomeMenuReportInput) Input::gCalls.mHomeMenuReportInput(mPort, &mStatus);
    UpdateInfo();
    if (mConnected) ScheduleMotor(dt);
}

void GameDevice::UpdateInfo() {
    const OSTime now = WPADGetSampleTime();
    // The flag is set on connection and by the callback, and is clear while a query is pending, so
    // two queries never write mInfo at once.
    if (now < mNextInfoTime || !mConnected || !mInfoRequested) return;
    // Accepted: the next query in 10 s; the callback asks again and marks the record valid.
    mInfoRequested = 0;
    mNextInfoTime = now + OSSecondsToTicks(10);
    if (WPADGetInfoAsync(mPort, &mInfo, WPadInfoCB) != WPAD_ERR_NONE) {
        // A refused query will get no callback, so the request is armed again here and the next
        // poll with samples retries at once.
        mInfoRequested = 1;
        mNextInfoTime = now;
    }
}

void GameDevice::WPadInfoCB(s32 chan, s32 result) {
    if (chan < 0 || chan >= WPAD_MAX_CONTROLLERS || !sPortDevices[chan]) return;
    GameDevice* d = sPortDevices[chan];
    // The request is armed again even after a failed query, but the next one still waits for the
    // time set when this one was accepted. A failure leaves an earlier valid reading in force.
    d->mInfoRequested = 1;
    if (result == WPAD_ERR_NONE) d->mInfoValid = 1;
}

// Runs once for each good sample, so the scalars end up with the newest one, while the shake
// counts and tilt timers build up over all of them.
void GameDevice::FetchValues(const KPADStatus& sample, float dt) {
    const bool nunchuk = GetControllerTypeMask() == 3;
    float n[3] = {}, stick[2] = {};
    if (nunchuk) {
        Direction(sample.mNcAcc, n);
        stick[0] = sample.mStick.x;
        stick[1] = sample.mStick.y;
    }
    mRemoteAcc[0] = sample.mAcc.x;
    mRemoteAcc[1] = sample.mAcc.y;
    mRemoteAcc[2] = sample.mAcc.z;
    float r[3];
    Direction(sample.mAcc, r);

    // Consecutive samples of a hard movement along one dominant axis.
    const float ax = std::fabs(mRemoteAcc[0]), ay = std::fabs(mRemoteAcc[1]), az = std::fabs(mRemoteAcc[2]);
    int axis = -1;
    // The axis must exceed both others strictly, so 1.6 on two axes at once counts for neither and
    // resets every count.
    if (ax > kShakeThreshold && ax > ay && ax > az) axis = 0;
    else if (ay > kShakeThreshold && ay > ax && ay > az) axis = 1;
    else if (az > kShakeThreshold && az > ax && az > ay) axis = 2;
    for (int i = 0; i < 3; ++i) mShake[i] = i == axis ? mShake[i] + 1 : 0;

    // Each set is gated by its own accelerometer's magnitude, so the remote's
    // tilt gestures work without a nunchuk.
    TiltTimers(n, nunchuk ? sample.mNcAccValue : 0.0f, dt, mNunchukTilt);
    TiltTimers(r, std::sqrt(ax * ax + ay * ay + az * az), dt, mRemoteTilt);

    // While the home menu is showing, all scalars read 0, ALWAYS_ONE included. The shake counts
    // and tilt timers above keep running meanwhile.
    const bool homeMenu = Input::gCalls.mHomeMenuVisible && Input::gCalls.mHomeMenuVisible();
    // With the nunchuk direction at 0, -1, 0 this is 0; at 0, 0, 1 it is pi/2, which K scales to
    // 1.
    const float ncRoll = std::atan2(n[2], -n[1]);
    for (int i = 0; i < mNumScalars; ++i) {
        const DeviceInfo& info = device_infos[i];
        float& v = mCurrentValues[i];
        if (homeMenu) {
            v = 0.0f;
            continue;
        }
        if (info.mType == kDeviceScalarButton) {
            v = (sample.mHold & info.mCode) == info.mCode ? 1.0f : 0.0f;
            continue;
        }
        if (!nunchuk && IsNunchukFormula(info.mCode)) continue;
        float x = 0.0f;
        // Opposite directions are separate scalars with the sign turned round, and the final clamp
        // removes the negative half. Stick x at -0.6 gives NC_L 0.6 and NC_R 0.
        switch (info.mCode) {
        case 0: x = stick[0]; break;
        case 1: x = -stick[0]; break;
        case 2: x = stick[1]; break;
        case 3: x = -stick[1]; break;
        case 4: x = K * std::asin(n[2]); break;
        case 5: x = -K * std::asin(n[2]); break;
        case 6: x = K * std::asin(n[0]); break;
        case 7: x = -K * std::asin(n[0]); break;
        case 8: x = -K * std::asin(n[1]); break;
        case 9: x = K * std::asin(n[1]); break;
        case 10: x = K * ncRoll; break;
        case 11: x = -K * ncRoll; break;
        // The reversed forms rest at 1 and fall as the angle grows: an eighth of a turn gives 0.5
        // and a quarter turn gives 0.
        case 12: x = 1.0f - K * ncRoll; break;
        case 13: x = 1.0f + K * ncRoll; break;
        case 14: x = -K * std::atan2(n[0], -n[1]); break;
        case 15: x = K * std::atan2(n[0], -n[1]); break;
        // Adding the two directions gives a roll between them. With the nunchuk at 1, 0 and the
        // remote at 0, -1 the angle is pi/4, so COMBINED_ROLL_L reads 0.5.
        case 16: x = -K * std::atan2(n[0] + r[0], -n[1] - r[1]); break;
        case 17: x = K * std::atan2(n[0] + r[0], -n[1] - r[1]); break;
        case 18: case 26: x = K * std::asin(r[2]); break;
        case 19: case 27: x = -K * std::asin(r[2]); break;
        case 20: x = 1.0f - K * std::asin(r[2]); break;
        case 21: x = 1.0f + K * std::asin(r[2]); break;
        // Once y is positive and the angle lies between 0.1 and 0.4 of a turn (36 to 144 degrees),
        // the value locks to full in the direction it already has. For 0, 0.8, 0.6 the plain
        // result would be about 0.41; the lock makes code 22 give 1, and code 23 gives -1, which
        // clamps to 0.
        case 22:
        case 23: {
            x = (info.mCode == 22 ? K : -K) * std::asin(r[2]);
            const float turn = std::atan2(r[1], r[0]) / (2.0f * kPi);
            if (r[1] > 0.0f && turn > 0.1f && turn < 0.4f) x = x > 0.0f ? 1.0f : -1.0f;
            break;
        }
        case 24: x = -K * std::atan2(r[0], -r[1]); break;
        case 25: x = K * std::atan2(r[0], -r[1]); break;
        case 28: x = K * std::asin(r[0]); break;
        case 29: x = -K * std::asin(r[0]); break;
        case 30: x = -K * std::asin(r[1]); break;
        case 31: x = K * std::asin(r[1]); break;
        // Needs six samples in a row dominated by the y axis, as any other sample sets the count
        // back to 0.
        case 32: x = mShake[1] > 5 ? 1.0f : 0.0f; break;
        case 43: x = mNunchukTilt[0] > kTiltTimeMs ? 1.0f : 0.0f; break;
        case 44: x = mNunchukTilt[0] < -kTiltTimeMs ? 1.0f : 0.0f; break;
        case 45: x = mNunchukTilt[2] > kTiltTimeMs ? 1.0f : 0.0f; break;
        case 46: x = mNunchukTilt[2] < -kTiltTimeMs ? 1.0f : 0.0f; break;
        case 47: x = mRemoteTilt[0] > kTiltTimeMs ? 1.0f : 0.0f; break;
        case 48: x = mRemoteTilt[0] < -kTiltTimeMs ? 1.0f : 0.0f; break;
        case 49: x = mRemoteTilt[2] > kTiltTimeMs ? 1.0f : 0.0f; break;
        case 50: x = mRemoteTilt[2] < -kTiltTimeMs ? 1.0f : 0.0f; break;
        case 51: x = -sample.mPos.x; break;
        case 52: x = sample.mPos.x; break;
        case 53: x = -sample.mPos.y; break;
        case 54: x = sample.mPos.y; break;
        case 63: x = 0.0f; break;
        case 64: x = 1.0f; break;
        default: break;
        }
        v = Clamp(x, 0.0f, 1.0f);
    }
}
