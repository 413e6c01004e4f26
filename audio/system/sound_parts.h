// The parts the audio system owns and runs each frame that later work fills
// in: the sound library's wrapper, the two menu one-shot players, the dynamic
// mixer with its map, the stitch player, the cut-scene rev manager and the
// speech manager's entry points. Each does the least its callers rely on.
#pragma once
#include "audio/mixer/dynamic_mixer.h"
#include "audio/system/audio_memory.h"
#include "audio/system/snd8_wrapper.h"
#include "audio/system/sound_states.h"
#include "platform/os_types.h"

// ---- Menu one-shot players ---------------------------------------------------

// A player of menu triggers: each play makes one menu-sample instance at
// the loudness the front-end sound object's mix gives, and releases it at
// once (the instance plays out under the module interface). `Play` answers 0
// when it plays and -1 when it refuses.
class UqXOneShotPlayer {
public:
    struct Played {
        s32 mId = -1, mVolume = 0, mPitch = 0, mAzimuth = 0; // the binding's values, clamped
        bool mInstance = false; // the module class's bank was in: an instance was made
    };
    // The record a caller describes a sample with: an instance word, then Id, Volume, Pitch, Azimuth.
    struct Request {
        s32 mInstance, mId, mVolume, mPitch, mAzimuth;
    };
    virtual ~UqXOneShotPlayer() = default;
    virtual const char* GetName() const = 0;
    void Initialize() { mInitialized = true; }
    void Stop(int) {}
    void* GetEventPointer(int) { return nullptr; }
    int Play(int trigger);
    int Play(const void* request);
    virtual void Update(void*) { ++mUpdates; }
    void AttachSFXOBJ(SndBase* object, int type) {
        if (type == 6) mHUDObject = object;
    }
    bool IsInitialized() const { return mInitialized; }
    int GetPlays() const { return mPlays; }
    int GetLastTrigger() const { return mLastTrigger; }
    int GetUpdates() const { return mUpdates; }
    SndBase* GetHUDObject() const { return mHUDObject; }
    const Played& GetLastPlayed() const { return mLastPlayed; }
    int GetInstancesMade() const { return mMade; }

protected:
    // The front-end player reads mixer output 2 and plays PlayFrontEndSample;
    // the common player output 1 and PlayCommonSample.
    virtual int MixOutput() const = 0;
    virtual void MakeInstance(s32 id, s32 volume, s32 pitch, s32 azimuth) = 0;
    // The front-end player plays nothing (0) without its object; the common one refuses (-1).
    virtual int WithoutObject() const = 0;
    virtual void OnTrigger(int) {}
    void Record(const s32* values, bool instance) {
        mLastPlayed = {values[0], values[1], values[2], values[3], instance};
        ++mMade;
    }

private:
    bool mInitialized = false;
    int mPlays = 0;
    int mLastTrigger = -1;
    int mUpdates = 0;
    int mMade = 0;
    Played mLastPlayed;
    SndBase* mHUDObject = nullptr; // not owned
};
class UqXFrontEnd : public UqXOneShotPlayer {
public:
    const char* GetName() const override { return "UqXFrontEnd"; }

protected:
    int MixOutput() const override { return 2; }
    void MakeInstance(s32 id, s32 volume, s32 pitch, s32 azimuth) override;
    int WithoutObject() const override { return 0; }
};
class UqXCommon : public UqXOneShotPlayer {
public:
    static constexpr int kPulseTrigger = 24; // raises the front-end object's input 5 for one frame
    static constexpr int kPulseInput = 5;
    const char* GetName() const override { return "UqXCommon"; }
    void Update(void*) override;

protected:
    int MixOutput() const override { return 1; }
    void MakeInstance(s32 id, s32 volume, s32 pitch, s32 azimuth) override;
    int WithoutObject() const override { return -1; }
    void OnTrigger(int trigger) override;
};

// ---- The dynamic mixer: audio/mixer/dynamic_mixer.h ------------------------------

// ---- Stitched samples and cut-scene revs --------------------------------------

class cSTICH_PlayBack; // audio/system/stitch_playback.h

// The hook through which cut-scenes and the start countdown would rev the
// engines on screen. Nothing here revs: the engines rev by their own
// controllers, so every operation leaves the rev data as it is and reports
// nothing; the call points stay so a cinematic's revs have a home. The call
// counts only tell tests the call points are reached.
class NIS_RevManager {
public:
    static constexpr int kNumRevPoints = 38;
    struct RevPoint {
        u32 mWords[2];
    };
    static NIS_RevManager& Get();
    void OpenNISRevData(u32) { ++mCalls.mOpens; }
    void StartNISReving() { ++mCalls.mStarts; }
    void Start321Reving() { ++mCalls.mCountdownStarts; }
    void Update(float) {}
    void CloseNIS() { ++mCalls.mCloses; }

    struct Calls {
        int mOpens = 0, mStarts = 0, mCountdownStarts = 0, mCloses = 0;
    };
    const Calls& GetCalls() const { return mCalls; }
    int GetCloses() const { return mCalls.mCloses; }
    // True while the rev storage is as construction left it.
    bool IsUntouched() const;

private:
    void* mRevData = nullptr;   // owned; never loaded
    RevPoint mRevPoints[kNumRevPoints] = {};
    u8 mFlag = 0;
    void* mSecondData = nullptr; // owned; never loaded
    u32 mValue = 0;
    Calls mCalls;
};
// Published at start-up; null before.
extern NIS_RevManager* g_pNISRevMgr;

// ---- Listeners -----------------------------------------------------------------

// The listener data per player view, gathered once an audio frame from the
// players' cameras (views 1 and 2) and their cars' audio states: every
// positional sound reads these rather than the cameras. Render space (Z up;
// x and y the ground plane), entry p for player p.
class Camera;
struct SndCamera {
    static constexpr int kMaxPlayers = 2;
    // Camera states (player 0's goes to the mixer).
    enum : int { kDriving = 0, kDriveView0 = 1, kDriveView1 = 2, kTrackCar = 3, kIce = 4, kCinematic = 6 };
    static constexpr int kCinematicType = 13; // the cinematic type that gives state 6
    static UqXCar* m_PLayerCars[kMaxPlayers];
    static Camera* m_pCams[kMaxPlayers]; // kept while the player has no car
    static bVector3 m_CurCamPos[kMaxPlayers];
    static bVector3 m_CurCamDir[kMaxPlayers];
    static bVector3 m_CurCamTarget[kMaxPlayers];
    static bVector2 m_NormCamDir[kMaxPlayers];
    static bVector2 m_AvergeCamDir[kMaxPlayers];
    static bVector2 m_WorldCamPos[kMaxPlayers];
    static bVector2 m_AveragedCamPos[kMaxPlayers];
    static bVector2 m_WorldCarPos[kMaxPlayers];
    static bVector2 m_CenteredCarPos[kMaxPlayers];
    static bVector2 m_NormCarDir[kMaxPlayers];
    static bVector3 m_v3WorldCamVel[kMaxPlayers];
    static bVector3 m_v3WorldCarPos[kMaxPlayers];
    static bVector3 m_v3WorldCarDir[kMaxPlayers];
    static bVector3 m_v3WorldCarVel[kMaxPlayers];
    static float m_WorldCarVel[kMaxPlayers]; // the car's speed, m/s
    static u32 m_CamAction[kMaxPlayers];     // the action last classified (its name's key)
    static u32 m_NewCamAction[kMaxPlayers];  // the action last announced
    static int m_CurCamState[kMaxPlayers];   // 3: one-shot world sounds within 150 m are never culled
    static int m_PrevCamState[kMaxPlayers];
    static int NumPlayers; // players whose car and car audio state exist; 1 before the first update
    // Back to no players, cameras at the origin (a test's start).
    static void Reset();
    static void UpdateCameras();
    // The player's camera, else player 0's, else null; a player outside 0..1 gets null.
    static Camera* GetCam(int player);
    // The cameras of views 1 and 2 and the running cinematic's type (-1 for none):
    // the game's by default, replaced by tests.
    static Camera* (*sViewCamera)(int view);
    static int (*sCinematicType)();
};

// The game flow's sound states (the event ESndGameState): fifteen values,
// 32767 on and 0 off; cleared when the main state's volume controller is made.
extern int GameFlowSndState[15];

// The small geometry the car and world sounds share (render space).
float DistSqrdBetween(const bVector3* a, const bVector3* b);
// The player whose car (or, useCamera, whose camera) is nearer the point:
// player 1 only when strictly nearer; null with no player (player untouched).
UqX_CarState* GetClosestPlayerCar(const bVector3* point, bool useCamera, int* player);
inline UqX_CarState* GetClosestPlayerCar(const bVector3* point) { return GetClosestPlayerCar(point, false, nullptr); }
// Within r of the point: each of x and y within -r..r, then the 3-D distance below r.
bool IsCarInRadius(const UqX_CarState* car, const bVector3* point, float r);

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
    void (*mFlowsUpdate)() = nullptr; // the sound AI's speech flows that run every frame: the music flow
};
// Constant-initialised, so installers may write it from static constructors.
inline constinit ManagerEntries gManagerEntries;
} // namespace Speech

// ---- Reverb presets ------------------------------------------------------------

// The reverb object's 12 preset images; the listing that loaded them owns
// them. Kept here, below the object, because the audio system's shutdown
// clears them with the listing.
struct SFXObj_ReverbPresets {
    static constexpr int kPresets = 12;
    static void* m_pFXEditPatch[kPresets]; // null when not loaded
};
