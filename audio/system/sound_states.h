// The sound-object model: sound objects and controllers (SndBase) made from
// registered type records and found by their runtime id, the sound states
// that hold them for one game thing each, and the state managers with their
// fixed pools and their rules for who is heard.
#pragma once
#include "audio/system/audio_memory.h"
#include "audio/system/car_audio_state.h"
#include "foundation/base/name_hash.h"
#include "foundation/math/bvector.h"
#include "platform/os_types.h"
#include "sim/attrib/attrib.h"

#include <cstdint>

// The sound game mode; no other value is ever set.
enum eSndGameMode : int {
    eSND_GAMEMODE_NONE = 0,
    eSND_GAMEMODE_FRONTEND = 1,
    eSND_GAMEMODE_DRAGRACE = 2,
    eSND_GAMEMODE_INGAME = 5,
    eSND_GAMEMODE_NORACE = 7,
    eSND_GAMEMODE_GAMEBREAKER = 10,
};

// The runtime id of a sound object or controller.
namespace SndID {
inline constexpr u32 kKindObject = 2;       // bits 31-29 010: 0x40000000-0x5FFFFFFF
inline constexpr u32 kKindController0 = 4;  // 100
inline constexpr u32 kKindController1 = 5;  // 101
constexpr u32 Kind(u32 id) { return id >> 29; }
constexpr int Manager(u32 id) { return int((id >> 16) & 0xFF); }
constexpr int State(u32 id) { return int((id >> 11) & 0x1F); }
constexpr int Object(u32 id) { return int((id >> 4) & 0x7F); }
constexpr u32 Make(u32 kind, int manager, int state, int object) {
    return kind << 29 | u32(manager & 0xFF) << 16 | u32(state & 0x1F) << 11 | u32(object & 0x7F) << 4;
}
inline constexpr u32 kSpeechObject = 0x40000000;    // main manager, state 0, object 0
inline constexpr u32 kNISStreamObject = 0x40000040; // main manager, state 0, object 4
inline constexpr u32 kFEHUDObject = 0x40000060;     // main manager, state 0, object 6
inline constexpr u32 kMusicObject = 0x40010000;     // music manager, state 0, object 0
static_assert(Make(kKindObject, 0, 0, 4) == kNISStreamObject && Make(kKindObject, 1, 0, 0) == kMusicObject);
} // namespace SndID

class CSTATE_Base;
class CSTATEMGR_Base;
class SFXCTL;
class UqXCar;
namespace Velmoro {
class DMixIO;
}

// The base of every sound object and controller. Its class id names the
// state-manager kind it serves and its index within that kind; the runtime id
// adds the owning state's number and is what the mix map and the lookups use.
class SndBase : public AudioMemBase {
public:
    struct TypeInfo {
        u32 mClassID;
        const char* mName;
        const TypeInfo* mParent;
        SndBase* (*mCreate)(unsigned fromTop);

        SndBase* CreateObject(unsigned selector) const { return mCreate ? mCreate(selector) : nullptr; }
        unsigned Selector() const { return (mClassID >> 24) & 0xF; }
        int Kind() const { return int((mClassID >> 16) & 0xFF); }
        int Index() const { return int((mClassID >> 4) & 0xFFF); }
        bool HasAncestor(const TypeInfo* other) const;
    };
    static constexpr u32 kAbstractClassID = 0xFFFFFFFFu;
    static const TypeInfo s_TypeInfo;

    // The mixer's output kinds (Velmoro::DMixIO::DMX_PRESET_TYPE).
    enum DMixPresetType { kDMixVolume = 0, kDMixPitch = 1, kDMixCutoff = 2, kDMixAzimuth = 3, kDMixVolume2 = 4 };
    static constexpr int kOptionAzimuthOutputs = 5066;

    SndBase();
    explicit SndBase(u32 runtimeID) : SndBase() { mRuntimeID = runtimeID; }
    ~SndBase() override;

    virtual const TypeInfo* GetTypeInfo() const { return &s_TypeInfo; }
    virtual const char* GetTypeName() const { return GetTypeInfo()->mName; }
    // The index of the i-th controller this instance needs; -1 after the last.
    virtual int GetController(int) { return -1; }
    virtual void AttachController(SFXCTL*) {}
    virtual void SetupSFX(CSTATE_Base* state);
    virtual void SetupLoadData() { InitSFX(); }
    virtual void InitSFX();
    virtual void Destroy() {}
    virtual void UpdateParams(float) {}
    virtual void ProcessUpdate() {}
    virtual void Detach() {}
    virtual void UpdateMixerOutputs() {}
    // Queues a sound-data file for this object (the sound-data manager runs
    // InitSFX once its last file is in): an empty name queues nothing.
    void LoadAsset(const char* name, int folder, int dataType, int slot, bool top);

    u32 GetRuntimeID() const { return mRuntimeID; }
    int GetRuntimeKind() const { return int((mRuntimeID >> 16) & 0xFF); }
    int GetIndex() const { return int((mRuntimeID >> 4) & 0x7F); }
    CSTATE_Base* GetOwner() const { return mOwner; }
    UqXCar* GetCarState() const { return mCar; }

    // The object's link into the mix map; not owned.
    void SetDMixIOPtr(Velmoro::DMixIO* io) { mDMixIO = io; }
    Velmoro::DMixIO* GetDMixIOPtr() const { return mDMixIO; }
    int* GetDMixInputPtr() const;
    u32* GetDMixOutputPtr() const;
    int GetDMIX_InputValue(int input) const;
    int GetDMixOutput(int slot, int kind) const;
    void TurnOffMixer();
    void ClearMixerInputs();

    static float m_fDeltaTime;   // the frame's step, s
    static float m_fRunningTime; // the steps' sum, s
    // Instances constructed since start-up: the pools are made once a world.
    static long GetInstancesMade() { return sMade; }

    SndBase* mNext = nullptr; // the owning state's list
    u8 mUserByte = 0;

private:
    friend class CSTATEMGR_Base;
    Velmoro::DMixIO* mDMixIO = nullptr;
    CSTATE_Base* mOwner = nullptr;
    UqXCar* mCar = nullptr;
    u32 mRuntimeID = 0;
    static long sMade;
};

class SFX_Base : public SndBase {
public:
    using SndBase::SndBase;
    static const TypeInfo s_TypeInfo;
    const TypeInfo* GetTypeInfo() const override { return &s_TypeInfo; }
};

class SFXCTL : public SndBase {
public:
    using SndBase::SndBase;
    static const TypeInfo s_TypeInfo;
    const TypeInfo* GetTypeInfo() const override { return &s_TypeInfo; }
};

// A sound state: the objects and controllers of one game thing.
class CSTATE_Base : public AudioMemBase {
public:
    struct StateInfo {
        u32 mClassID;
        const char* mName;
        const StateInfo* mParent;
        CSTATE_Base* (*mCreate)(unsigned fromTop);

        CSTATE_Base* CreateState(unsigned selector) const { return mCreate ? mCreate(selector) : nullptr; }
        int Kind() const { return int((mClassID >> 16) & 0xFF); }
        unsigned Subtype() const { return mClassID & 0xFFFF; }
        bool HasAncestor(const StateInfo* other) const;
    };
    static const StateInfo s_StateInfo;
    static constexpr int kMaxObjects = 128; // the 7 bits of an id
    static constexpr int kMaxSortedControllers = 64;

    ~CSTATE_Base() override { Destroy(); }
    virtual const StateInfo* GetStateInfo() const { return &s_StateInfo; }
    const char* GetStateName() const { return GetStateInfo()->mName; }

    virtual void Setup(int objectMask);
    virtual void PreLoadAssets() {}
    virtual void Attach(void* thing);
    virtual void LoadData();
    virtual void UpdateParams(float dt);
    virtual void ProcessUpdate();
    virtual bool Detach();
    virtual void Destroy();

    void CreateSFXObjs();
    void CreateSFXCtrls();
    void ForceCreateSFXCtrls(int mask);
    SndBase* NewSFXObj(int index);
    SFXCTL* NewSFXCtrl(int index);
    bool HasCtrlBeenAdded(int index) const { return GetSFXCTLObject(index) != nullptr; }
    void SortSFXCtl();
    bool IsDataLoaded() const { return true; } // no sound-data request names a requester yet
    void SafeConnectOrphanObjects() const {}

    SFX_Base* GetSFXObject(int index) const;
    SFXCTL* GetSFXCTLObject(int index) const;
    // Puts an instance made elsewhere at an index (null takes it out): not owned.
    void SetSFXObject(int index, SFX_Base* o);
    void SetSFXCTLObject(int index, SFXCTL* c);
    SndBase* GetObjectList() const { return mObjects; }
    SndBase* GetControllerList() const { return mControllers; }
    int GetObjectCount() const { return mNumObjects; }
    int GetControllerCount() const { return mNumControllers; }

    bool IsAttached() const { return mAttached; }
    void* GetAttachedThing() const { return mThing; }
    CSTATEMGR_Base* GetManager() const { return mManager; }
    int GetStateNumber() const { return mStateNumber; }
    int GetKind() const { return mKind; }
    int GetObjectMask() const { return mObjectMask; }
    float GetRunningTime() const { return mRunningTime; }
    float GetDeltaTime() const { return mDeltaTime; }

private:
    friend class CSTATEMGR_Base;
    static void Place(SndBase*& list, int& count, int index, SndBase* instance);
    void AddController(SFXCTL* c, SndBase* asker);

    CSTATEMGR_Base* mManager = nullptr;
    int mStateNumber = 0;
    int mKind = 0;
    unsigned mSubtype = 0;
    void* mThing = nullptr;
    SndBase* mControllers = nullptr;
    SndBase* mObjects = nullptr;
    int mObjectMask = 0;
    int mNumObjects = 0;
    int mNumControllers = 0;
    bool mAttached = false;
    float mRunningTime = 0.0f;
    float mDeltaTime = 0.0f;
};

// A state manager: a fixed pool of states of one kind (kind = slot number).
class CSTATEMGR_Base {
public:
    static constexpr int kMaxStates = 32; // the 5 bits of an id

    virtual ~CSTATEMGR_Base() = default;
    virtual const char* GetName() const = 0;
    virtual void Initialize(int slot) {
        mSlot = slot;
        mInitialized = true;
    }
    virtual void EnterWorld(eSndGameMode mode) {
        mInWorld = true;
        mWorldMode = mode;
    }
    virtual CSTATE_Base* GetFreeState(void* thing = nullptr); // null when every state is attached
    virtual void UpdateParams(float dt);
    virtual void ProcessUpdate();
    virtual void ExitWorld();
    virtual bool IsDataLoaded() const;

    int GetStateCount() const { return mNumStates; }
    CSTATE_Base* GetStateObj(int n) const { return n >= 0 && n < mNumStates ? mStates[n] : nullptr; }
    CSTATE_Base* GetStateObjFor(const void* thing) const;
    void SafeConnectOrphanObjects() {}

    int GetSlot() const { return mSlot; }
    bool IsInitialized() const { return mInitialized; }
    bool IsInWorld() const { return mInWorld; }
    eSndGameMode GetWorldMode() const { return mWorldMode; }
    int GetUpdateParamsCalls() const { return mUpdateParams; }
    int GetProcessUpdateCalls() const { return mProcessUpdates; }
    float GetLastParamsStep() const { return mLastParamsStep; }
    float GetRunningTime() const { return mRunningTime; }

    // Creation by the most derived registered class (null when none answers).
    SndBase* CreateSFX(int stateNumber, int index);
    SFXCTL* CreateSFXCTL(int stateNumber, int index);
    CSTATE_Base* CreateState(unsigned subtype);

    // The registries of state, object and controller classes. Fixed-size: the
    // lists hold static records and never allocate.
    static constexpr int kMaxClasses = 64;
    static void ClearClassLists();
    static void RegisterStates();
    static void RegisterSFX();
    static bool RegisterSFX(const SndBase::TypeInfo* info);
    static bool RegisterSFXCTL(const SndBase::TypeInfo* info);
    static bool RegisterSTATE(const CSTATE_Base::StateInfo* info);
    // A class built in a library above this one takes the place of the
    // registration table's silent shell of the same name (its place in the
    // table, and so in the choice of class, is kept). Called from static
    // constructors, before the boot load registers the table; at most
    // kMaxClasses, a second class of one name is refused.
    static bool ProvideClass(const SndBase::TypeInfo* info);
    // The class provided for a name; null when none was.
    static const SndBase::TypeInfo* ProvidedClass(const char* name);
    static int GetRegistrations() { return sRegistrations; }
    static int GetClassCount(int list); // 0 objects, 1 controllers, 2 states
    // The choice alone, for a manager of kind K.
    static const SndBase::TypeInfo* ChooseSFX(int kind, int index, bool controller);
    static const CSTATE_Base::StateInfo* ChooseState(int kind, unsigned subtype);

protected:
    void DeleteStates();

private:
    CSTATE_Base* mStates[kMaxStates] = {};
    int mNumStates = 0;
    int mSlot = -1;
    bool mInitialized = false;
    bool mInWorld = false;
    eSndGameMode mWorldMode = eSND_GAMEMODE_NONE;
    int mUpdateParams = 0;
    int mProcessUpdates = 0;
    float mLastParamsStep = 0.0f;
    float mRunningTime = 0.0f;
    float mDeltaTime = 0.0f;
    static int sRegistrations;
};

// What the cut-scene stream object asks of its stream: stream channel 2 in
// the game, a test's own otherwise.
class NISStreamIO {
public:
    virtual ~NISStreamIO() = default;
    virtual int AddToStrmReq(const char* file, long position, int hold) = 0; // the request id
    virtual int ModifyHold(int request, int hold) = 0;
    virtual void PurgeStream() = 0;
    virtual int GetTimeBuffered() = 0;            // ms
    virtual void SetVol(int volume, bool ramp) = 0; // ramped: a percentage, 100 and up full
    virtual void SetLowPass(int value) = 0;
    virtual int GetFirstStatusValue() = 0;        // requests queued; 0 with nothing to play
};

// The cut-scene stream object of the main map: plays a cut-scene's audio
// from the language's cut-scene stream file, held until the scene starts,
// re-queued while it loops, and mutes the player's or the other cars.
class SFXObj_NISStream : public SFX_Base {
public:
    using ReadyCallback = void (*)(unsigned long key, int cameraTrack);
    static const TypeInfo s_TypeInfo;
    static constexpr int kNameSize = 128;

    SFXObj_NISStream() = default;
    ~SFXObj_NISStream() override;
    const TypeInfo* GetTypeInfo() const override { return &s_TypeInfo; }
    void InitSFX() override;
    void SetupLoadData() override {}
    void UpdateParams(float dt) override;

    void QueueNISStream(unsigned long key, int cameraTrack, ReadyCallback ready, bool buttonThrough = false,
                        bool second = true);
    bool QueueItem(int index, bool hold);
    void StartNIS();
    void NISActivityDone();
    void StopStream();
    // Takes stream channel 2 of the current stream manager.
    void CreateSndPlayerVoice();

    bool IsQueueRequestPending() const { return mPending >= 0; }
    bool HasBufferedData() const { return mBuffered; }
    unsigned long GetQueuedKey() const { return mKey; }
    bool IsButtonThrough() const { return mButtonThrough; }
    int GetVolume() const { return mVolume; }
    int GetCurrentIndex() const { return mCurrentIndex; }
    int GetCurrentRequest() const { return mCurrentRequest; }
    bool IsLooping() const { return mLooping; }
    bool KeepsPlaying() const { return mKeepPlaying; }
    // The stream file of the current language ("sound\NIS\..."), empty when none.
    static const char* StreamFileName(char* out);
    // The byte position of stream index `index` for the current language.
    static long StreamPosition(int index);
    // The stream (not owned; null takes channel 2 again at the next use).
    void SetStreamIO(NISStreamIO* io) { mIO = io; }

private:
    NISStreamIO* Stream();

    unsigned long mKey = 0;
    ReadyCallback mReady = nullptr;
    NISStreamIO* mIO = nullptr;
    NISStreamIO* mOwnIO = nullptr; // over channel 2, owned
    const void* mChannel = nullptr; // the channel mOwnIO is over
    int mHeldRequest = -1;
    bool mLooping = false;
    int mCurrentRequest = -1;
    int mCurrentIndex = -1;
    int mVolume = 32767;
    bool mBuffered = true;
    bool mKeepPlaying = false;
    int mPending = -1;
    bool mButtonThrough = false;
};

// ---- What the states follow --------------------------------------------------------

// One car sound connection as the car managers walk them, in registry order.
struct CarSoundConnEntry {
    UqX_CarState* mCar = nullptr;
    bool mAssetsCommitted = false;
    bool mServiced = false; // serviced at least once
};

namespace Sound {

// What a world effect hands the audio when it makes a sound.
struct AudioEventParams {
    bVector3 mPosition;  // render space
    bVector3 mDirection; // render space; a scrape's direction
    bVector3 mVelocity;  // render space, m/s
    float mIntensity;    // 0..1
    Attrib::RefSpec mAttributes; // what describes the sound (audioimpact, simsurface)
    u32 mWorldID;        // the first body
    u32 mValue;          // passed through from the effect: the second body of a hit
};

// A playing world sound. Release lets it finish on its own.
class AudioEvent {
public:
    virtual ~AudioEvent() = default;
    virtual void Release() = 0;
    virtual void Pause(bool) {}
    virtual void Update(float intensity, const bVector3& position, const bVector3& direction, const bVector3& velocity) = 0;
};

// A collision to be heard: its flags, intensity, the stitch an impact plays
// or the scrape's figure, and the two things that met. Made by the world's
// effects through the audio-event factory (audio/objects); held by the
// world (a scrape) and by the collision state that plays it.
class CollisionEvent : public AudioEvent {
public:
    static constexpr u32 kFlagPrimary = 0x001, kFlagTwo = 0x002, kFlagWall = 0x004, kFlag8 = 0x008, kFlagCar = 0x010,
                         kFlagRollover = 0x020, kFlagBottomOut = 0x040, kFlagFront = 0x080, kFlagSide = 0x100,
                         kFlagScrape = 0x200, kFlagScripted = 0x400;
    CollisionEvent() = default;
    CollisionEvent(const CollisionEvent&) = default;
    CollisionEvent& operator=(const CollisionEvent&) = default;

    // Stores the new place and strength; the intensity becomes 0..32767.
    void Update(float intensity, const bVector3& position, const bVector3& direction, const bVector3& velocity) override;
    // Ends the scrape, lets the owner go (its detach releases once more) and
    // drops one reference; the last one deletes an event the factory made.
    void Release() override;
    void SetOwner(void* owner) { mOwner = owner; }
    void* GetOwner() const { return mOwner; }
    bool IsReleased() const { return mReleased; }
    void AddRef() { ++mRefCount; }
    int GetRefCount() const { return mRefCount; }
    // The events' slot pool: a race's hits allocate nothing from the heap.
    // Made when a collision manager first enters a world, with the manager.
    static constexpr int kPoolSlots = 32;
    static constexpr unsigned kSlotBytes = 256;
    static void* AllocSlot(size_t size); // null when every slot is taken or the size does not fit
    static void FreeSlot(void* slot);
    static int GetFreeSlots();

    u32 mFlags = 0;
    int mIntensity = 0;             // 0..127 when made, 0..32767 once updated
    u32 mObjectA = 0, mObjectB = 0; // the two bodies' world ids
    unsigned mTicks = 0;            // world timer (1/4000 s) when made or last updated
    const void* mStitch = nullptr;  // an impact's stitch header (SND_Stich); null for scrapes
    bVector3 mFirstPosition{0.0f, 0.0f, 0.0f};
    bVector3 mPosition{0.0f, 0.0f, 0.0f};
    bVector3 mLastVelocity{0.0f, 0.0f, 0.0f};  // the third vector of the last update
    bVector3 mLastDirection{0.0f, 0.0f, 0.0f}; // the scrape's second vector
    int mLevelVolume = 32767;
    bool mScrapeActive = false;
    int mScrapeValue = 0; // the surface's scrape figure
    u32 mSerial = 0;      // the factory's count when it was made (traces)
    int mLevel = -1;      // an impact's stitch level (traces)
    // What deletes an event at its last release; null leaves it to its maker.
    void (*mDelete)(CollisionEvent*) = nullptr;

private:
    void* mOwner = nullptr;
    int mRefCount = 1;
    bool mReleased = false;
};

// What the collision sounds ask of the world, installed by the layer that
// knows it (audio/objects); empty entries answer nothing.
struct CollisionWorldCalls {
    // A body's velocity (m/s) by world id; false when there is no such body.
    bool (*mBodyVelocity)(u32 worldID, bVector3& velocity) = nullptr;
};
inline constinit CollisionWorldCalls gCollisionWorldCalls;
} // namespace Sound

enum eDRIVE_BY_TYPE : int {
    eDRIVE_BY_TREE = 1,
    eDRIVE_BY_LAMPPOST = 2,
    eDRIVE_BY_OVERPASS = 10,
    eDRIVE_BY_FALLEN_PROP = 12,
    eDRIVE_BY_13 = 13,
    eDRIVE_BY_14 = 14,
    eDRIVE_BY_BILLBOARD = 15,
    eDRIVE_BY_16 = 16,
    eDRIVE_BY_STAGING = 17,
};

// One pass, kept by value in a drive-by state.
struct stDriveByInfo {
    int mKind = eDRIVE_BY_LAMPPOST;
    UqXCar* mCar = nullptr; // the car state that hears it
    float mClosingSpeed = 0.0f;
    bVector3 mPosition{0.0f, 0.0f, 0.0f};
    uintptr_t mSource = 0; // what passed; 0 for world triggers
};

// ---- The concrete states -------------------------------------------------------------

#define KL_SOUND_STATE(Name, Parent)                                                                                   \
    class Name : public Parent {                                                                                      \
    public:                                                                                                           \
        static const StateInfo s_StateInfo;                                                                           \
        const StateInfo* GetStateInfo() const override { return &s_StateInfo; }

KL_SOUND_STATE(CSTATE_Main, CSTATE_Base)
};
KL_SOUND_STATE(CSTATE_Music, CSTATE_Base)
};
// A car sound state; the tuner cars derive from it.
KL_SOUND_STATE(UqXCar, CSTATE_Base)
    void Attach(void* car) override {
        mCarState = static_cast<UqX_CarState*>(car);
        CSTATE_Base::Attach(car);
    }
    bool Detach() override {
        mCarState = nullptr;
        return CSTATE_Base::Detach();
    }
    UqX_CarState* GetCarAudioState() const { return mCarState; }
    int GetPOVType() const { return mPOVType; }
    void SetPOVType(int type) { mPOVType = type; }

    // The car's physics controller (it registers itself) and what it
    // publishes each update for the sound objects.
    void SetPhysicsController(SFXCTL* c) { mPhysics = c; }
    SFXCTL* GetPhysicsController() const { return mPhysics; }
    void SetPhysTRQ(float percent) { mTorquePercent = percent; }
    float GetPhysTRQ() const { return mTorquePercent; }       // 0..100
    void SetPhysRPM(float scaled) { mScaledRPM = scaled; }
    float GetPhysRPM() const { return mScaledRPM; }           // 1000..10000
    void SetIsAccelerating(bool on) { mAccelerating = on; }
    bool IsAccelerating() const { return mAccelerating; }
    void SetPhysGear(int gear) { mGear = gear; }
    int GetPhysGear() const { return mGear; }
    void SetPhysThrottle(float percent) { mThrottlePercent = percent; }
    float GetPhysThrottle() const { return mThrottlePercent; } // 0..100
    // The engine sound's kind: 2 with the two-voice synthesised engine
    // (object 2), else 1 with the one-voice one (object 1), else 0 (a sample bank).
    int GetEngineKind() const { return GetSFXObject(2) ? 2 : GetSFXObject(1) ? 1 : 0; }

private:
    UqX_CarState* mCarState = nullptr;
    int mPOVType = 0; // the player's point of view: 0 and 1 the chase views
    SFXCTL* mPhysics = nullptr; // not owned: one of this state's controllers
    float mTorquePercent = 0.0f, mScaledRPM = 1000.0f, mThrottlePercent = 0.0f;
    bool mAccelerating = false;
    int mGear = 1;
};
KL_SOUND_STATE(UqXTunerCar, UqXCar)
};
KL_SOUND_STATE(UqXAITunerCar, UqXCar)
    // A drive-by of kind 8 when it passes the nearest player's car within
    // 12 m at 15 m/s or more relative to it.
    static constexpr float kDriveByRadius = 12.0f, kDriveBySpeed = 15.0f;
    static constexpr int kDriveByKind = 8;
    void UpdateParams(float dt) override;
    void UpdateAIDriveBy();
};
KL_SOUND_STATE(CSTATE_WorldObject, CSTATE_Base)
    void Attach(void* position) override {
        mPosition = static_cast<const bVector3*>(position);
        CSTATE_Base::Attach(position);
    }
    bool Detach() override {
        mPosition = nullptr;
        return CSTATE_Base::Detach();
    }
    const bVector3* GetPosition() const { return mPosition; }

private:
    const bVector3* mPosition = nullptr; // not owned
};
KL_SOUND_STATE(CSTATE_Collision, CSTATE_Base)
    void Attach(void* event) override {
        mEvent = static_cast<Sound::CollisionEvent*>(event);
        CSTATE_Base::Attach(event);
    }
    bool Detach() override;
    Sound::CollisionEvent* GetEvent() const { return mEvent; }

private:
    Sound::CollisionEvent* mEvent = nullptr;
};
KL_SOUND_STATE(CSTATE_DriveBy, CSTATE_Base)
    void Attach(void* record) override {
        if (record) mInfo = *static_cast<const stDriveByInfo*>(record);
        CSTATE_Base::Attach(record);
    }
    const stDriveByInfo& GetInfo() const { return mInfo; }

private:
    stDriveByInfo mInfo;
};
#undef KL_SOUND_STATE

// ---- The managers (slot 4 has none) --------------------------------------------------

class CSTATEMGR_Main : public CSTATEMGR_Base {
public:
    static constexpr int kNISStreamNumber = 4;
    static constexpr int kObjectMask = 0x5F, kControllerMask = 0x13;
    ~CSTATEMGR_Main() override { ExitWorld(); }
    const char* GetName() const override { return "CSTATEMGR_Main"; }
    void EnterWorld(eSndGameMode mode) override;
};

class CSTATEMGR_Music : public CSTATEMGR_Base {
public:
    ~CSTATEMGR_Music() override { ExitWorld(); }
    const char* GetName() const override { return "CSTATEMGR_Music"; }
    void EnterWorld(eSndGameMode mode) override;
};

class CSTATEMGR_PlayerCar : public CSTATEMGR_Base {
public:
    static constexpr int kMaskOneUser = 0x767BC, kMaskMoreUsers = 0x767BA, kControllerMask = 0x40;
    ~CSTATEMGR_PlayerCar() override { ExitWorld(); }
    const char* GetName() const override { return "CSTATEMGR_PlayerCar"; }
    void EnterWorld(eSndGameMode mode) override;
};

// The car managers: which of the sounding cars get a state.
class CSTATEMGR_CarState : public CSTATEMGR_Base {
public:
    static constexpr float kHearingDistanceSq = 18225.0f; // 135 m
    static constexpr int kMaxPairs = 6;
    static constexpr int kMaxConnections = 16;
    ~CSTATEMGR_CarState() override { ExitWorld(); }
    void UpdateParams(float dt) override;
    int GetContext() const { return mContext; }
    void SetContext(int context) { mContext = context; }

    // The car sound connections in registry order (not owned; null clears).
    static void SetCarConnections(const CarSoundConnEntry* list, int count);
    static bool CopsCanBeInGame;

    // ---- The engine-bank mapping: which engine banks AI and cop cars load,
    // and which engine each plays (keys of engineaudio collections).
    struct EngineMappingPair {
        u32 mFrom = 0, mTo = 0;
    };
    struct EngToCarStruct {
        u32 mEngine = 0;
        UqX_CarState* mCar = nullptr; // not owned
    };
    static constexpr int kMaxBanks = 3; // distinct engine banks of AI and cop cars
    static constexpr int kMaxFinalEngines = 8, kMaxPairs24 = 24;
    static constexpr u32 kV8CopEngines[4] = {0xF6A7F776u, 0x6F1563C2u, 0xEFF995DDu, 0x7A947AB6u};
    // The engineaudio attributes the mapping reads (names of this program's
    // data: the game's own are not known): a float, higher more important,
    // and an int, engines of one family sharing a bank.
    static constexpr u32 kEnginePriorityKey = stringhash32("EnginePriority");
    static constexpr u32 kEngineFamilyKey = stringhash32("EngineFamily");
    static u32 FinalEngines[kMaxFinalEngines];
    static int NumFinalEngines;
    static u32 FinalCopV8Engines[kMaxFinalEngines];
    static int NumFinalCopV8Engines;
    static EngineMappingPair FinalMapping[kMaxPairs24];
    static int NumFinalMapping;
    static EngToCarStruct EngineToCarMapping[kMaxPairs24];
    static int NumEngineToCarMapping;
    static void ResetCarBanks();
    // Extends the mapping for the cars of `list` whose assets are not yet
    // committed (the registered connections without a list).
    static void ResolveCarBanks();
    static void ResolveCarBanks(const CarSoundConnEntry* list, int count);
    static void DestroyCar(UqX_CarState* car);
    static void AddMapping(u32 from, u32 to);
    static bool sort_engine_priority(u32 a, u32 b);
    // What the mapping asks of the data and the race; replaceable in tests.
    static float (*sEnginePriority)(u32 engine);
    static int (*sEngineFamily)(u32 engine);
    static u32 (*sCarEngine)(const UqX_CarState& car);      // its engineaudio collection's key, 0 for none
    static void (*sSetCarEngine)(UqX_CarState& car, u32 engine); // plays that engine from now on
    static bool (*sCopsPossible)();
    static int (*sRandom)(int range);

private:
    int mContext = 1;
    static const CarSoundConnEntry* sConnections;
    static int sNumConnections;
};

class CSTATEMGR_AICar : public CSTATEMGR_CarState {
public:
    static constexpr int kStates = 3, kMask = 0x41, kMaskQuenta = 0x42, kControllerMask = 0x30;
    const char* GetName() const override { return "CSTATEMGR_AICar"; }
    void EnterWorld(eSndGameMode mode) override;
    static void QueueSlots();
    static bool bUsingQuenta;
};

class CSTATEMGR_Enviro : public CSTATEMGR_Base {
public:
    static constexpr int kStates = 5;
    static constexpr float kNearSq = 4900.0f; // 70 m
    ~CSTATEMGR_Enviro() override { ExitWorld(); }
    const char* GetName() const override { return "CSTATEMGR_Enviro"; }
    void EnterWorld(eSndGameMode mode) override;
    void UpdateParams(float dt) override;
    // The fountain positions of the track (render space, not owned).
    static void SetFountainPositions(const bVector3* positions, int count);
    static int GetFountainCount() { return sNumFountains; }

private:
    static const bVector3* sFountains;
    static int sNumFountains;
};

// The track's fountain positions (render space), filled when its table loads.
extern bVector3 gFountainPositions[102];

class CSTATEMGR_Collision : public CSTATEMGR_Base {
public:
    static constexpr int kStates = 10;
    static constexpr float kDuplicateWindow = 0.25f; // s
    ~CSTATEMGR_Collision() override;
    const char* GetName() const override { return "CSTATEMGR_Collision"; }
    void EnterWorld(eSndGameMode mode) override;
    CSTATE_Base* GetFreeState(void* event) override;
    static int GetCollisionPriority(const Sound::CollisionEvent& event);
    // The world timer (1/4000 s); null reads 0.
    static unsigned (*sWorldTimer)();

private:
    static bool MakeEventPool(); // false when one exists
    bool mMadeEventPool = false;
};

// A roadside prop as the woosh test reads it.
struct SmackableProp {
    // The woosh switch: a byte of the smackable attributes' layout, beside the
    // vehicle-contact switches; and the woosh kind's attribute.
    static constexpr unsigned kWooshEnabledByte = 26;
    static constexpr u32 kWooshTypeKey = 0x7E744600u;
    // Rows 0-2 the model's axes as the simulation holds them (Y up: element
    // (1,1) tells upright), row 3 its position in render space.
    bMatrix4 mMatrix;
    bool mHidden = false;
    bool mSmackable = true; // its attributes are of the class smackable
    u8 mWooshEnabled = 0;
    int mWooshType = eDRIVE_BY_LAMPPOST;
    uintptr_t mID = 0;
};

class CSTATEMGR_DriveBy : public CSTATEMGR_Base {
public:
    static constexpr int kStates = 6;
    static constexpr u32 kTriggerEventID = 0x10007;
    // The trigger names the kinds are read from, as the world's data carries them.
    static constexpr u32 kTreeTrigger = 0x001D5D4F, kOverpassTrigger = 0xF6D173D2, kBillboardTrigger = 0xF33920EA,
                         kStagingTrigger = 0xD1919B0C, kKind13Trigger = 0x55E7408A, kKind14Trigger = 0xB69D246E,
                         kKind16Trigger = 0xB941CD50;
    static constexpr float kCameraWooshOffset = 2.0f; // CAMERA_WOOSH_OFFSET
    ~CSTATEMGR_DriveBy() override { ExitWorld(); }
    const char* GetName() const override { return "CSTATEMGR_DriveBy"; }
    void EnterWorld(eSndGameMode mode) override;
    CSTATE_Base* GetFreeState(void* record) override;
    // A trigger's woosh kind by its name hash.
    static int KindForTriggerName(u32 nameHash);
    // Hands a woosh state to a prop the player passes; true when one was attached.
    bool TestSmackableForWoosh(const SmackableProp& prop, int player);
    // A world trigger the player's probe met: its kind by name, attached when a state answers.
    bool TriggerDriveBy(u32 nameHash, const bVector3& position, int player);
    // The props near each fast player and the world triggers under each
    // moving player's probe become passes.
    void UpdateParams(float dt) override;
    static constexpr float kPropSpeed = 10.0f;  // m/s a car needs before props are looked for
    static constexpr float kPropRadius = 20.0f; // m around the car
    static constexpr int kMaxPropsNear = 32;
    // The standing props (their spawn boxes) within radius of a render-space
    // point, at most max of them; the world's by default.
    static int (*sFindProps)(const bVector3& point, float radius, SmackableProp* out, int max);
    // The world's props near a point: models named by the spawn boxes met.
    static int WorldPropsNear(const bVector3& point, float radius, SmackableProp* out, int max);
    // The drivable section under a point, -1 for none (the world's by default).
    static int (*sFindSection)(const bVector3& point);
};
