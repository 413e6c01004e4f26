// The Wii-remote libraries as the game calls them: status samples with their
// error codes (KPAD), probing, disconnection, the rumble motor, the pointer
// camera switch and battery queries (WPAD). Our own small layer over the host
// back ends of pad_host.h; every call may come from the sampling alarm's thread.
#pragma once
#include "platform/os_types.h"

constexpr s32 WPAD_MAX_CONTROLLERS = 4;

// Held-button masks of the remote and of the nunchuk's two buttons.
constexpr u32 WPAD_BUTTON_LEFT = 0x0001;
constexpr u32 WPAD_BUTTON_RIGHT = 0x0002;
constexpr u32 WPAD_BUTTON_DOWN = 0x0004;
constexpr u32 WPAD_BUTTON_UP = 0x0008;
constexpr u32 WPAD_BUTTON_PLUS = 0x0010;
constexpr u32 WPAD_BUTTON_2 = 0x0100;
constexpr u32 WPAD_BUTTON_1 = 0x0200;
constexpr u32 WPAD_BUTTON_B = 0x0400;
constexpr u32 WPAD_BUTTON_A = 0x0800;
constexpr u32 WPAD_BUTTON_MINUS = 0x1000;
constexpr u32 WPAD_BUTTON_Z = 0x2000;
constexpr u32 WPAD_BUTTON_C = 0x4000;
constexpr u32 WPAD_BUTTON_HOME = 0x8000;

// Attachment types of a sample.
constexpr u8 WPAD_DEV_CORE = 0;     // the remote alone
constexpr u8 WPAD_DEV_NUNCHUK = 1;
constexpr u8 WPAD_DEV_CLASSIC = 2;

// Error codes of KPADRead and of a sample: 0 valid, -1 no controller, any other
// value is transient (the remote is there but this read told nothing).
constexpr s32 KPAD_READ_ERR_NONE = 0;
constexpr s32 KPAD_READ_ERR_NO_CONTROLLER = -1;
constexpr s32 KPAD_READ_ERR_NO_DATA = -2;
constexpr s32 KPAD_READ_ERR_LOWEST = -16; // the most negative code a back end reports

// Results of WPADProbe and WPADGetInfoAsync.
constexpr s32 WPAD_ERR_NONE = 0;
constexpr s32 WPAD_ERR_NO_CONTROLLER = -1;
constexpr s32 WPAD_ERR_BUSY = -2;

constexpr u32 WPAD_MOTOR_STOP = 0;
constexpr u32 WPAD_MOTOR_RUMBLE = 1;
constexpr u32 WPAD_DPD_OFF = 0;
constexpr u32 WPAD_DPD_STD = 3; // the pointer camera on

struct KPADVec2 {
    f32 x, y;
};
struct KPADVec3 {
    f32 x, y, z;
};

// One status sample (132 bytes). Acceleration in g, the remote's axes: x to
// the left, y down the remote's length (-1 when held flat and still), z out of
// its face; stick components -1..1.
struct KPADStatus {
    u32 mHold;           // buttons held (masks above)
    u32 mTrigger;        // pressed since the previous sample of the channel
    u32 mRelease;        // released since the previous sample
    KPADVec3 mAcc;       // remote acceleration
    f32 mAccValue;       // its magnitude
    KPADVec2 mPos;       // pointer position, -1..1 (0 while the pointer camera is off)
    u8 mDevType;         // attachment (WPAD_DEV_*)
    s8 mError;           // KPAD_READ_ERR_* of this sample
    u8 mPad[2];
    KPADVec2 mStick;     // nunchuk stick
    KPADVec3 mNcAcc;     // nunchuk acceleration
    f32 mNcAccValue;     // its magnitude
    u8 mReserved[68];
};
static_assert(sizeof(KPADStatus) == 132 && offsetof(KPADStatus, mDevType) == 36 &&
              offsetof(KPADStatus, mStick) == 40 && offsetof(KPADStatus, mNcAccValue) == 60);

// Battery record of WPADGetInfoAsync (24 bytes).
struct WPADInfo {
    u8 mDpd;
    u8 mSpeaker;
    u8 mAttach;
    u8 mLowBattery; // 1 when the battery is nearly empty
    u8 mNearEmpty;
    u8 mBattery;    // level 0..4
    u8 mLed;
    u8 mProtocol;
    u32 mFirmware;
    u32 mReserved[3];
};
static_assert(sizeof(WPADInfo) == 24 && offsetof(WPADInfo, mFirmware) == 8);

typedef void* (*WPADAllocFunc)(u32 size);
typedef u8 (*WPADFreeFunc)(void* block);
typedef void (*WPADInfoCallback)(s32 chan, s32 result);

void KPADInit();
// Up to `length` of the channel's samples not read before, oldest first, into
// samples; returns how many. *err is the read's error code (null allowed).
s32 KPADRead(s32 chan, KPADStatus* samples, u32 length, s32* err);
void KPADDisableDPD(s32 chan);

// WPAD_ERR_NONE with the attachment in *type (null allowed) when a remote is
// there, WPAD_ERR_NO_CONTROLLER when not.
s32 WPADProbe(s32 chan, u32* type);
void WPADDisconnect(s32 chan);
void WPADControlMotor(s32 chan, u32 command);
void WPADControlDpd(s32 chan, u32 command);
// Starts a battery query; WPAD_ERR_NONE when accepted. The callback gets
// WPAD_ERR_NONE after *info was filled, an error code when the query failed.
s32 WPADGetInfoAsync(s32 chan, WPADInfo* info, WPADInfoCallback callback);
void WPADSetAutoSleepTime(u8 minutes);
void WPADRegisterAllocator(WPADAllocFunc alloc, WPADFreeFunc free);

// Whether some thread is inside the library now. The sampling alarm asks this
// in place of walking the interrupted thread's stack: the library is never
// entered again from the alarm while another call of it runs.
bool WPADIsLibraryActive();
// The time base the remote samples are stamped with: the console time under
// the host back ends, the script's frame time under a pad script.
OSTime WPADGetSampleTime();

// GameCube controller ports: the host has none, so the library starts and its
// motors are commanded without effect (the commands are counted).
constexpr u32 PAD_MOTOR_STOP_HARD = 2;
void PADInit();
void PADControlAllMotors(const u32* commands); // four commands, one a port
int PlatformPadAllMotorCommands();
