// The sound library's spine: options, the global state, start-up, shut-down
// and re-initialisation, the 100 Hz server and the variable timer, the client
// tables, the critical section, error codes and the Snd:: set-up calls.
#pragma once
#include "platform/os_types.h"
#include "sndlib/system/snd_util.h"

struct CHANPUB;
struct SNDBANKSLOT;

// Library error codes: 0 or positive is success.
constexpr int kSndErrArg = -1;
constexpr int kSndErrMemory = -6;
constexpr int kSndErrHandle = -8;
constexpr int kSndErrNoFree = -9;
constexpr int kSndErrQueueFull = -13;
constexpr int kSndErrNotInit = -14;
constexpr int kSndErrNotSupported = -15;
constexpr int kSndErrBusy = -18;
constexpr int kSndErrAsyncFailed = -19;
constexpr int kSndResultRefused = -5; // Snd::System / Snd::Memory: device, mode or state not allowed

namespace Snd {
enum Device : int { kDeviceSoftware = 0, kDeviceUnused = 1, kDeviceHardware = 2 };
enum OutputMode : int { kOutputMono = 0, kOutputStereo = 1, kOutputSurround = 8 };
int SndErrToResult(int err);
} // namespace Snd

// Read-only for callers; filled by the platform the first time options are read.
struct SNDSYSCAPS {
    u16 mSampleRates[2];  // the first is the highest
    u8 mMinChannels, mMaxChannels;
    u8 mMaxVoices[3];     // per device 0, 1, 2
    u8 mNumRenderModes;
    u16 mRenderModes[6];
};

struct SNDSYSSET {
    u32 mRandomSeed;
    u16 mMaxBanks;
    u16 mSampleRate;         // device 0; 0xFFFF for 65,536 and above
    u8 mVoices[3];           // per device 0, 1, 2
    u8 mVoicesPad;           // the byte after the device-2 count, 0
    float mVariableTimerMs;  // -1.0: the platform's 20
    u8 mStealEqual;
    u8 mMaxStreams;
    u8 mOutputChannels;
    u8 mExtraChannels;
    u8 mHeapThreshold;       // percent, stored only
    u8 mNumRenderModes;
    u16 mRenderModes[6];     // mode 0 = 0x220 hardware voices, mode 1 = 0x24 software voices
    void* mHardwareHeap;
    u32 mHardwareHeapSize;
    u16 mAzimuths[6][6];     // rows for channel counts 1..6

    SNDSYSSET() = default;
    SNDSYSSET(const SNDSYSSET& o) { *this = o; }
    SNDSYSSET& operator=(const SNDSYSSET& o); // field by field, never as raw memory
};

typedef void (*SNDABORTHOOK)(const char* message);

struct SNDSYSOPTS {
    SNDSYSCAPS mCaps;
    SNDSYSSET mSet;
    void* mHooks[5]; // the third is the abort-message hook (SNDABORTHOOK); the library reads none
};

typedef void (*SNDCLIENTFN)();
constexpr int kSndClientSlots = 6;

// The global state, zero at load.
struct SNDGLOBALSTATE {
    SNDSYSOPTS mOpts;      // live capabilities and settings
    SNDSYSSET mApplied;    // the settings as last applied to the hardware
    s8 mEnabled;
    s8 mCritDepth;
    s8 mNum100HzClients;
    s8 mNumServerClients;
    s16 mNumVoices;        // device 0 + device 2, fixed when options are applied while stopped
    u32 mTicks;            // runs of the 100 Hz server; voices' time stamps
    SNDCLIENTFN m100HzClients[kSndClientSlots];
    SNDCLIENTFN mServerClients[kSndClientSlots];
    void (*mModuleBankHook)();
    void (*mModuleBankReInitHook)();
    int (*mBankHook)(int handle); // -1 removes every bank
    void (*mStreamHook)();
    void (*mSpareHooks[4])();
    CHANPUB* mVoices;      // the voice table, one block with the send levels behind it; library heap
    SNDBANKSLOT* mBanks;   // max banks slots; library heap
    u32 mTimerCalls;
    s16 mTimerRate;
    void (*mPreMix)();
    void (*mPostMix)();
};

extern SNDGLOBALSTATE sndgs;
extern float gMasterVol;
extern int gMaxFxBuses;
extern Snd::OutputMode outputmode;
extern u8 gTotalOutputChannels;

struct SNDPENDING {
    int mValue;
    bool mPending;
};
extern SNDPENDING gOutputModeNext;
extern SNDPENDING gVoicesNext[4];
extern SNDPENDING gOutputSampleRateNext[4];
extern void* pheap;
extern int heapsize;
extern void (*gMutexLockFn)();
extern void (*gMutexUnlockFn)();
// Takes the same lock only when no thread holds it, the caller included (the
// driver's turn taken on another thread asks it: the driver thread would have
// waited for the lock). Null answers false.
extern bool (*gMutexTryLockFreeFn)();

namespace Snd {
void DefaultMutexLockFn();
void DefaultMutexUnlockFn();
bool DefaultMutexTryLockFreeFn();

// A variable-timer client; its callback may remove the client itself.
struct VariableTimerClient : CListDNode {
    void (*mCallback)(void* context) = nullptr;
    void* mContext = nullptr;
};
} // namespace Snd
extern CListDStack gVariableTimerList;
extern int gVariableTimerTick;
extern float gVariableTimerPeriod; // ms of one variable tick, set by the platform at start

int SNDSYS_getopts(SNDSYSOPTS* opts);
int SNDSYS_setopts(const SNDSYSOPTS* opts);
void SNDSYS_service();
// 0, or -13 when the table is full (nothing written) and -14 while stopped.
int SNDSYS_add100hzclient(SNDCLIENTFN fn);
void SNDSYS_remove100hzclient(SNDCLIENTFN fn); // an absent client changes nothing
int iSNDserveraddclient(SNDCLIENTFN fn);       // callers hold the critical section
void iSNDserverremoveclient(SNDCLIENTFN fn);
void SNDSYS_entercritical();
void SNDSYS_leavecritical();
int SNDSYS_restore();

int SNDSYSI_init(void* heap, int size, int ignored);
int SNDSYSI_chanpubinit();
void SNDSYSI_updatesso(SNDSYSOPTS* opts);
void SNDSYSI_timerservice(int callsPerSecond);
void SNDSYSI_100hzserver();
void SNDSYSI_variabletimerservice();
// Tests only: stops the library and forgets every setting, as at load.
void SNDSYSI_resetfortests();

namespace Snd::System {
int SetMaxBanks(int n);
int SetMaxStreams(int n);
int SetOutputSampleRate(Device d, int rate);
int SetVoices(Device d, int n);
int CapOutputMode(OutputMode m, bool* allowed);
int SetOutputMode(OutputMode m);
int Init(int unused);
int ReInit();
bool IsInited();
int Restore();
bool IsLockedAroundCallsToSTREAM_Queuefile();
int VectorToTovi6();
int VectorToCsisMutex(); // the library's lock becomes the Csis mutex
} // namespace Snd::System

namespace Snd::Memory {
int SetHeap(Device d, void* block, int size);
int SetHeapThreshold(Device d, float fraction);
} // namespace Snd::Memory

namespace Snd::Util {
void RemoveVariableTimerClient(VariableTimerClient* client);
} // namespace Snd::Util

// Voices in use: {software range (render mask 0x4), 0, hardware range (0x200)}; their sum.
int SNDPROFILE_voices(int out[3]);
int SNDPROFILEI_voicesinrange(int mask);
int SNDPROFILE_outputlatency();

namespace Snd {
// An effects processor on an FX bus, from the library heap.
class GlobalFxProcessor {
public:
    static constexpr u32 kMagic = 0x46584253;    // "FXBS"
    static constexpr u32 kMagicAlt = 0x43534253; // also accepted as valid
    static int CreateInstance(Device d, int bus, GlobalFxProcessor** out); // -2 when the heap is full
    int SetCustom(void* preset);
    int Reset();
    int Release();

    u32 mMagic;
    int mBus;
    float mParams[6];
    Device mDevice;
    u8 mResetFlag; // 1 at creation and after a reset, 0 while a custom effect is installed
    int mCustom;   // the platform's handle of the installed effect

private:
    bool Valid() const { return mMagic == kMagic || mMagic == kMagicAlt; }
};
} // namespace Snd
