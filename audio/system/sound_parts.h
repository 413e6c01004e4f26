// The parts the audio system owns and runs each frame that later work fills
// in: the sound library's wrapper, the two menu one-shot players, the dynamic
// mixer with its map, the stitch player, the cut-scene rev manager and the
// speech manager's entry points. Each does the least its callers rely on.
#pragma once
#include "audio/system/audio_memory.h"
#include "audio/system/snd8_wrapper.h"
#include "audio/system/sound_states.h"
#include "platform/os_types.h"

// ---- Menu one-shot players ---------------------------------------------------

// A player of menu triggers. No menu sample banks exist yet: a trigger is
// counted, nothing sounds.
class UqXOneShotPlayer {
public:
    virtual ~UqXOneShotPlayer() = default;
    virtual const char* GetName() const = 0;
    void Initialize() { mInitialized = true; }
    void Update(void*) { ++mUpdates; }
    void Play(int trigger) {
        ++mPlays;
        mLastTrigger = trigger;
    }
    void AttachSFXOBJ(SFX_Base* object, int type) {
        if (type == 6) mHUDObject = object;
    }
    bool IsInitialized() const { return mInitialized; }
    int GetPlays() const { return mPlays; }
    int GetLastTrigger() const { return mLastTrigger; }
    int GetUpdates() const { return mUpdates; }
    SFX_Base* GetHUDObject() const { return mHUDObject; }

private:
    bool mInitialized = false;
    int mPlays = 0;
    int mLastTrigger = -1;
    int mUpdates = 0;
    SFX_Base* mHUDObject = nullptr; // not owned
};
class UqXFrontEnd : public UqXOneShotPlayer {
public:
    const char* GetName() const override { return "UqXFrontEnd"; }
};
class UqXCommon : public UqXOneShotPlayer {
public:
    const char* GetName() const override { return "UqXCommon"; }
};

// ---- The dynamic mixer --------------------------------------------------------

namespace Velmoro {

// An object's link to the mixer, named by the object's runtime id.
class DMixIO {
public:
    static constexpr int kInputs = 16;      // the values the object writes
    static constexpr int kOutputWords = 16; // 32 16-bit outputs; word 15 switches the output
    explicit DMixIO(u32 id) : mID(id) {}
    u32 GetDMixID() const { return mID; }
    // The map's blocks for this object (not owned; either may be absent).
    void SetBlocks(short* inputs, u32* outputs) {
        mInputs = inputs;
        mOutputs = outputs;
    }
    short* GetInputBlock() const { return mInputs; }
    u32* GetOutputBlock() const { return mOutputs; }
    int GetDMixInput(int input) const { return mInputs && input >= 0 && input < kInputs ? mInputs[input] : 0; }

private:
    u32 mID;
    short* mInputs = nullptr;
    u32* mOutputs = nullptr;
};

// What the mixer asks of the game.
class IDynamicMixer {
public:
    virtual ~IDynamicMixer() = default;
    virtual bool ConnectDMixIO(DMixIO* io) = 0;
    virtual int GetStateCount(int manager) = 0;
    virtual void DMixPrintf(const char* format, ...) = 0;
};

struct DMixCreateParams {
    int mReserved;
    int mNumMapStates;
    Uq::Allocator::ICoreAllocator* mAllocator;
};

// The mixer: a map is built from a mix-map image once per phase and
// evaluated once a frame. No map is evaluated yet: building keeps the image.
class DynamicMixer {
public:
    void Create(const DMixCreateParams& params, IDynamicMixer* game) {
        mParams = params;
        mGame = game;
        mCreated = true;
    }
    void InitMap(const void* image) { mMap = image; }
    void DestroyMap() { mMap = nullptr; }
    void SetCameraState(int state) { mCameraState = state; }
    void ProcessMixMap(float) { ++mFrames; }

    bool IsCreated() const { return mCreated; }
    bool HasMap() const { return mMap != nullptr; }
    int GetFrames() const { return mFrames; }
    const DMixCreateParams& GetParams() const { return mParams; }

private:
    DMixCreateParams mParams{};
    IDynamicMixer* mGame = nullptr; // not owned
    const void* mMap = nullptr;     // the image, owned by the audio system
    int mCameraState = 0;
    int mFrames = 0;
    bool mCreated = false;
};

} // namespace Velmoro

// ---- Stitched samples and cut-scene revs --------------------------------------

class cSTICH_PlayBack : public AudioMemBase {
public:
    void Update(float) {}
};

// The engine revs a cinematic's stream carries, and the countdown's.
class NIS_RevManager {
public:
    static NIS_RevManager& Get();
    void Open(u32 streamID) { mStream = streamID; }
    void Start() { ++mStarts; }
    void Start321Reving() { ++mCountdownStarts; }
    void Update(float) {}
    void CloseNIS() { ++mCloses; }
    u32 GetStream() const { return mStream; }
    int GetStarts() const { return mStarts; }
    int GetCountdownStarts() const { return mCountdownStarts; }
    int GetCloses() const { return mCloses; }

private:
    u32 mStream = 0;
    int mStarts = 0, mCountdownStarts = 0, mCloses = 0;
};
// Published at start-up; null before.
extern NIS_RevManager* g_pNISRevMgr;

// ---- Listeners -----------------------------------------------------------------

// The listener data per player view; the camera state listener 0 gives the mixer.
// Positions are render space (Z up), entry p for player p.
struct SndCamera {
    static constexpr int kMaxPlayers = 2;
    static int m_CurCamState; // 3: one-shot world sounds within 150 m are never culled
    static int NumPlayers;
    static bVector3 m_CurCamPos[kMaxPlayers];
    static bVector3 m_CurCamDir[kMaxPlayers];
    static bVector3 m_v3WorldCarPos[kMaxPlayers];
    static bVector3 m_v3WorldCarVel[kMaxPlayers];
    static float m_WorldCarVel[kMaxPlayers]; // the car's speed, m/s
    static UqXCar* m_PLayerCars[kMaxPlayers];
    // Back to no players, cameras at the origin (a test's start).
    static void Reset();
    static void UpdateCameras() {}
};

// ---- Speech ----------------------------------------------------------------------

// The speech manager's entry points the audio system calls, filled by speech
// when it is built; an empty entry is skipped. (The manager's own needs of the
// layers around it are Speech::gManagerCalls, beside the manager.)
namespace Speech {
struct ManagerEntries {
    void (*mInit)(int mode) = nullptr; // 1 one player, 2 front end, 3 split screen
    void (*mDestroy)() = nullptr;
    void (*mUpdate)(float dt) = nullptr;
    void (*mDeduce)() = nullptr;
    void (*mClearPlayback)() = nullptr;
    void (*mReleaseModule1)() = nullptr; // speech module 1's ReleaseResource, when it exists
    void (*mAttachSFXOBJ)(SFX_Base* object, int type) = nullptr;
};
// Constant-initialised, so installers may write it from static constructors.
inline constinit ManagerEntries gManagerEntries;
} // namespace Speech

// ---- Reverb presets ------------------------------------------------------------

// The reverb object's 12 preset images; the listing that loaded them owns them.
struct SFXObj_Reverb {
    static constexpr int kPresets = 12;
    static void* m_pFXEditPatch[kPresets];
};
