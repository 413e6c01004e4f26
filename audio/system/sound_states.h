// What the audio frame drives of the sound-object model: sound objects and
// controllers (SndBase) found by their runtime id, the sound states that hold
// them and the eight state-manager slots. Only the least of each exists yet:
// the managers keep no pools of states except the main map, which holds the
// cut-scene stream object; the model's own classes extend these.
#pragma once
#include "audio/system/audio_memory.h"
#include "platform/os_types.h"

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
inline constexpr u32 kNISStreamObject = 0x40000040; // main manager, state 0, object 4
inline constexpr u32 kMusicObject = 0x40010000;     // music manager, state 0, object 0
static_assert(Make(kKindObject, 0, 0, 4) == kNISStreamObject && Make(kKindObject, 1, 0, 0) == kMusicObject);
} // namespace SndID

// The base of every sound object and controller.
class SndBase : public AudioMemBase {
public:
    explicit SndBase(u32 runtimeID) : mRuntimeID(runtimeID) {}
    virtual const char* GetTypeName() const = 0;
    u32 GetRuntimeID() const { return mRuntimeID; }
    // The object's link into the mix map (Velmoro::DMixIO); not owned.
    void SetDMixIOPtr(void* io) { mDMixIO = io; }
    void* GetDMixIOPtr() const { return mDMixIO; }

    static float m_fDeltaTime;   // the frame's step, s
    static float m_fRunningTime; // the steps' sum, s

private:
    u32 mRuntimeID;
    void* mDMixIO = nullptr;
};

class SFX_Base : public SndBase {
public:
    using SndBase::SndBase;
};

class SFXCTL : public SndBase {
public:
    using SndBase::SndBase;
};

// A sound state: the objects and controllers of one game thing, by number.
class CSTATE_Base : public AudioMemBase {
public:
    static constexpr int kMaxObjects = 128; // the 7 bits of an id

    SFX_Base* GetSFXObject(int n) const { return n >= 0 && n < kMaxObjects ? mObjects[n] : nullptr; }
    SFXCTL* GetSFXCTLObject(int n) const { return n >= 0 && n < kMaxObjects ? mControllers[n] : nullptr; }
    // Not owned: whoever makes an object keeps it.
    void SetSFXObject(int n, SFX_Base* o) {
        if (n >= 0 && n < kMaxObjects) mObjects[n] = o;
    }
    void SetSFXCTLObject(int n, SFXCTL* c) {
        if (n >= 0 && n < kMaxObjects) mControllers[n] = c;
    }
    bool IsAttached() const { return mAttached; }
    virtual void Attach(void*) { mAttached = true; }
    virtual void Detach() { mAttached = false; }

private:
    SFX_Base* mObjects[kMaxObjects] = {};
    SFXCTL* mControllers[kMaxObjects] = {};
    bool mAttached = false;
};

// A state manager: a fixed pool of states of one kind (slot = manager number).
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
    virtual void ExitWorld() { mInWorld = false; }
    virtual void UpdateParams(float t) {
        ++mUpdateParams;
        mLastParamsStep = t;
    }
    virtual void ProcessUpdate() { ++mProcessUpdates; }

    int GetStateCount() const { return mNumStates; }
    CSTATE_Base* GetStateObj(int n) const { return n >= 0 && n < mNumStates ? mStates[n] : nullptr; }
    CSTATE_Base* GetFreeState() const; // null when every state is attached
    // Objects made before the mix map existed get their links (none exist yet).
    void SafeConnectOrphanObjects() {}

    int GetSlot() const { return mSlot; }
    bool IsInitialized() const { return mInitialized; }
    bool IsInWorld() const { return mInWorld; }
    eSndGameMode GetWorldMode() const { return mWorldMode; }
    int GetUpdateParamsCalls() const { return mUpdateParams; }
    int GetProcessUpdateCalls() const { return mProcessUpdates; }
    float GetLastParamsStep() const { return mLastParamsStep; }

    // The registries of state and sound-object classes, by class id.
    static void ClearClassLists();
    static void RegisterStates();
    static void RegisterSFX();
    static int GetRegistrations() { return sRegistrations; }

protected:
    // Owned by the manager.
    void AddState(CSTATE_Base* state);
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
    static int sRegistrations;
};

// The cut-scene stream object of the main map. No cut-scene stream file
// is read yet: a queued stream counts as buffered at once.
class SFXObj_NISStream : public SFX_Base {
public:
    using ReadyCallback = void (*)(unsigned long key, int cameraTrack);

    SFXObj_NISStream() : SFX_Base(SndID::kNISStreamObject) {}
    const char* GetTypeName() const override { return "SFXObj_NISStream"; }
    void QueueNISStream(unsigned long key, int cameraTrack, ReadyCallback ready, bool buttonThrough = false,
                        bool second = true);
    bool IsQueueRequestPending() const { return false; }
    bool HasBufferedData() const { return mQueued; }
    void StartNIS() { mStarted = true; }
    void NISActivityDone() { mQueued = mStarted = false; }
    unsigned long GetQueuedKey() const { return mKey; }
    bool IsButtonThrough() const { return mButtonThrough; }

private:
    unsigned long mKey = 0;
    bool mQueued = false;
    bool mStarted = false;
    bool mButtonThrough = false;
};

// The eight manager classes (slot 4 has none).
class CSTATEMGR_Music : public CSTATEMGR_Base {
public:
    const char* GetName() const override { return "CSTATEMGR_Music"; }
};
class CSTATEMGR_PlayerCar : public CSTATEMGR_Base {
public:
    const char* GetName() const override { return "CSTATEMGR_PlayerCar"; }
};
class CSTATEMGR_AICar : public CSTATEMGR_Base {
public:
    const char* GetName() const override { return "CSTATEMGR_AICar"; }
};
class CSTATEMGR_Enviro : public CSTATEMGR_Base {
public:
    const char* GetName() const override { return "CSTATEMGR_Enviro"; }
};
class CSTATEMGR_Collision : public CSTATEMGR_Base {
public:
    const char* GetName() const override { return "CSTATEMGR_Collision"; }
};
class CSTATEMGR_DriveBy : public CSTATEMGR_Base {
public:
    const char* GetName() const override { return "CSTATEMGR_DriveBy"; }
};

// The main map: speech, ambience, movies, common effects, the cut-scene
// stream, the front-end HUD objects and the master controllers. Its one state
// lives from entering the world to leaving it.
class CSTATEMGR_Main : public CSTATEMGR_Base {
public:
    static constexpr int kNISStreamNumber = 4;
    ~CSTATEMGR_Main() override;
    const char* GetName() const override { return "CSTATEMGR_Main"; }
    void EnterWorld(eSndGameMode mode) override;
    void ExitWorld() override;

private:
    SFXObj_NISStream* mNISStream = nullptr; // owned while in the world
};
