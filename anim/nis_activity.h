// The in-game cinematic activity: at most one lives at a time and is the INIS
// singleton. This side sets a cinematic up (Load per type, the cars taking
// part, avatars, start locations, moment scenes, the race-countdown hand-over)
// and tears it down; the runtime plays it on the same fields.
#pragma once
#include "foundation/math/bvector.h"
#include "foundation/math/umath.h"
#include "input/action_queue.h"
#include "messages/handler.h"
#include "messages/message_kinds.h"
#include "sim/iface/ice_scene.h"
#include "sim/iface/nis.h"
#include "sim/events/event_sequencer.h"
#include "sim/iface/vehicle_cache.h"
#include "sim/sim/activity.h"

class IVehicle;
class IPlayer;
class RideInfo;

// A car taking part (gFastMem).
struct NISCar {
    IVehicle* mVehicle = nullptr; // not owned; null once the car is gone
    bool mCreated = false;        // the activity made the car and kills it at the end
    bool mPlayerCar = false;      // the first vehicle of the players' list when added

    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);
};

// A cinematic played on the camera-track engine alone (gFastMem, "ICEScene").
class CAnimMomentScene : public ICEScene {
public:
    CAnimMomentScene(u32 sceneHash, int cameraTrack, const bMatrix4& orientation, const bMatrix4& placement);
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    u32 GetSceneHash() const override { return mSceneHash; }
    int GetCameraTrackNumber() const override { return mCameraTrack; }
    void HandleCameraFinished() override {}
    bool IsControllingCamera() const override { return true; }
    bool IsCameraFixingElevation() const override { return false; }
    float GetTimeTotalLength() const override { return mTotalLength; }
    float GetTimeElapsed() const override { return mElapsed; }
    void SetTime(float) override {}
    bool Pause() override { return true; }
    bool UnPause() override { return true; }
    bool IsPlaying() const override { return true; }
    bool IsPaused() const override { return false; }
    bool IsQueueing() const override { return false; }
    const bMatrix4& GetOrientation() const override { return mOrientation; }
    const bVector4& GetPosition() const override { return mPlacement.v3; }

private:
    u32 mSceneHash;
    int mCameraTrack;
    float mElapsed = 0.0f;
    float mTotalLength = 1.0f; // seconds; the camera track's length once tracks are read
    bMatrix4 mOrientation;
    bMatrix4 mPlacement;
};

// What the cinematic runtime changes or asks of the program around it: the
// step limit, the renderer's, weather's, sound's and the main loop's globals.
// Installed by the program (main/anim_links.cpp); tests install their own. An
// empty entry is skipped, or gives the stated fallback.
struct NISRuntimeHooks {
    unsigned (*mTicker)() = nullptr;           // empty: bGetTicker
    float (*mWallClock)() = nullptr;           // the main loop's wall-clock timer in seconds; empty: 0
    bool (*mStreamerIdle)() = nullptr;         // the track streamer loads nothing; empty: true
    bool (*mCarLoaderBusy)() = nullptr;        // empty: false
    bool (*mCarRenderable)(IVehicle* car) = nullptr; // its renderable is ready; empty: true
    float (*mGetMaxTicksPerTimestep)() = nullptr;    // empty: 4
    void (*mSetMaxTicksPerTimestep)(float ticks) = nullptr;
    void (*mChangePrecullerCounter)(int delta) = nullptr;
    int (*mGetPrecipitation)() = nullptr;      // PrecipitationEnable; empty: 1
    void (*mSetPrecipitation)(int enable) = nullptr;
    void (*mSetRainOverride)(float intensity) = nullptr;
    void (*mEmittersStartNIS)() = nullptr;
    void (*mEmittersEndNIS)() = nullptr;
    void (*mSetStreamingPositionFromICE)(bool on) = nullptr;
    void (*mSetCarRenderEnabled)(bool on) = nullptr; // g_AttachmentEnableCarRender
    void (*mSetNISLight)(bool on) = nullptr;         // gTWEAKER_NISLightEnabled
    void (*mSetPixelation)(bool on) = nullptr;       // FacePixelation::mPixelationOn
    void (*mSetRaceDriverVisible)(int visible) = nullptr;
    void (*mSetRoadNoiseDisabled)(bool off) = nullptr;
    void (*mInitTopologyAndSceneryGroups)() = nullptr;
    void (*mSetFullRiredMode)(bool on) = nullptr;
    void (*mSetFramesToSkip)(int frames) = nullptr;
    // Sound: the cinematic's stream, its start, the engine revs and the mix.
    void (*mQueueStream)(u32 streamID, int cameraTrack) = nullptr;
    bool (*mIsStreamQueued)(u32 streamID) = nullptr; // empty: true
    void (*mPlaySound)() = nullptr;                  // PlayNIS
    void (*mButtonThrough)(u32 streamID) = nullptr;  // QueueNISButtonThrough
    void (*mRevOpen)(u32 streamID) = nullptr;
    void (*mRevStart)() = nullptr;
    void (*mRevStart321)() = nullptr;
    void (*mSetSoundState)(bool on, int state, const char* name) = nullptr;
    void (*mSoundPause)(bool pause, int reason) = nullptr;
    // The first player view's camera: its time multiplier (empty: 1), the
    // camera update of a starting scene and the fade to black.
    float (*mCameraTimeMultiplier)() = nullptr;
    void (*mCameraUpdate)(float dt) = nullptr;
    void (*mScreenToBlack)() = nullptr;
    // The front end's events: what the in-race screens show.
    void (*mFrontEndEvent)(int event, int request, const char* name) = nullptr;
    bool (*mSkipNISs)() = nullptr; // the debug setting; empty: false
    // A scene car's build (the car code's): for its pvehicle record, the
    // preset ride it came from and a front-end preset skin (0 for none each).
    // Empty or null: the car is built from its record alone. The ride goes
    // back through mReleaseRide once the car is made.
    const RideInfo* (*mSceneCarRide)(u32 vehicleKey, u32 presetKey, u32 skinKey) = nullptr;
    void (*mReleaseRide)(const RideInfo* ride) = nullptr;
};
extern NISRuntimeHooks gNISRuntimeHooks;

namespace NISFrontEnd {
enum Event : int {
    kLoadingScreenOff = 1,
    kLoadingScreenOn = 2,
    kPlayRaceMovie = 3,
    kFlasherOn = 4,
    kRefreshHud = 5,
    kEnterPreRaceMatchup = 6,
    // Release takes down the flashers the cinematic raised with kFlasherOn
    // (their package), and nothing when it raised none.
    kFlasherOff = 7,
};
} // namespace NISFrontEnd

namespace EventSequencer {
class Engine;
}

class IModel;
// Props near a point go before a cinematic plays there: world scenery, and
// props hanging off a car (their root's simulated object is a vehicle).
bool IsValidModelToNuke(const IModel* model);
void NIS_NukeSmackablesWithinRange(const UMath::Vector3& centre, float radius);
// The first player view's camera fades to black (0, 0, 0, 1).
void SetScreenToBlack();

// The first local player's racer group; 0 without a race or a racer.
int AnimChooser_GetPlayersGroup();

// Made by the activity factory under the name "NISActivity". Its event
// sequencer is named by the scene's name; a system keyed by a car's name
// ("car1", ...) fires its events with that car as their context.
class NISActivity : public Sim::Activity, public INIS, public IVehicleCache, public EventSequencer::IContext {
public:
    static constexpr int kNameSize = 32;
    static constexpr int kMovieNameSize = 64;
    static constexpr int kMaxCars = 12;

    enum State : int {
        kStateNone = 0,
        kStatePreloading = 1,
        kStateLoading = 2,
        kStateLoaded = 3,
        kStatePreMovie = 4,
        kStateMatchUp = 5,
        kStatePlaying = 6,
        kStatePostMovie = 7,
        kStateDone = 8,
    };

    explicit NISActivity(const Sim::Param& param);
    ~NISActivity() override;

    // Null while a cinematic exists, so only one cinematic activity lives at a time.
    static Sim::IActivity* Construct(Sim::Param param);

    // INIS
    void AddRaceCars(int type, const char* name) override;
    IVehicle* GetCar(u32 key) const override;
    void StartLocation(const UMath::Vector3& position, float angle) override;
    void StartLocationInRenderCoords(const bVector3& origin, u16 angle) override;
    const UMath::Vector3& GetStartLocation() const override { return mStartLocation; }
    const UMath::Vector3& GetStartCameraLocation() override;
    void SetPreMovie(const char* name) override;
    void SetPostMovie(const char* name) override;
    int GetType() const override { return mType; }
    void Load(int type, const char* name, int cameraTrack, bool playWhenLoaded) override;
    void SkipOverNIS() override { RequestSkip(); }
    bool HasSkipped() const override { return mSkipped; }
    void Pause() override { mPaused = true; }
    void UnPause() override { mPaused = false; }
    bool IsLoaded() const override { return mState > kStateLoading; }
    bool IsPlaying() const override { return mState == kStatePlaying; }
    bool GetDrawHud() const override { return mDrawHud; }
    void SetDrawHud(bool draw) override { mDrawHud = draw; }
    bool InMovie() const override { return mState == kStatePreMovie || mState == kStatePostMovie; }
    bool InPreRaceMatchUp() const override { return mState == kStateMatchUp; }
    void ServiceLoads() override;
    ICEScene* GetScene() const override;
    CAnimScene* GetAnimScene() const override;
    u32 GetSceneKey() const override { return mSceneKey; }
    void Release() override; // the driver scene may play again
    void UpdateCarList(const HSIMABLE* handles, int count) override;
    void StartEvents() override;
    void FireEventTag(const char* tag) override;
    void ResetEvents() override;
    void StartPlayingNow() override;
    bool IsWorldMomement() const override { return mType == NIS::kMoment; }
    bool IsUnplugMessageAllowed() override;
    void StartRaceCountdown(bool unused) override;
    bool UseNISAudio() const override { return mUseNISAudio; }
    int GetGameCarCount() const override { return mCarCount; }
    void Unload() override;
    int GetAvatarCount() const override { return mCarCount + 3; }
    const char* GetAvatarName(int i) const override;
    void GetAvatarMatrix(int i, UMath::Matrix4& out, bool useRenderMatrix) const override;

    // IVehicleCache
    const char* GetCacheName() const override { return "NISActivity"; }
    int OnQueryVehicleCache(const IVehicle* vehicle, const IVehicleCache* cache) const override;
    void OnRemovedVehicleCache(const IVehicle*) override {}

    // EventSequencer::IContext
    UCOM::IUnknown* GetContextOwner() override { return static_cast<INIS*>(this); }
    bool GetDynamicData(const EventSequencer::System* system, EventSys::DynamicData* data) override;
    bool GetContextDebugName(char*, unsigned long) override { return false; }

    void OnDetached(IAttachable* other) override;
    bool OnTask(HSIMTASK task, float dt) override;

    // The runtime's steps (states 1 to 8).
    void UpdatePreloading();
    void UpdateLoading();
    void Play();
    void UpdatePlaying(float dt);
    // Asks the front end for the flashers of this cinematic's type (intro,
    // finish camera); Release takes them down again.
    void RaiseFlashers();
    void JoyHandle(IPlayer* player);
    // false when the skip is refused (not skippable, past the skip window, in the matchup).
    bool RequestSkip();
    bool IsAudioStreamQueued() const;
    bool IsCarListLoaded() const;
    // The car a boss cinematic substitutes; null without a boss.
    const char* DetermineCarOverride() const;
    static void NISStreamTimeCallback(unsigned, int time);
    static int GetStreamTime();
    bool IsPaused() const { return mPaused; }
    float GetElapsedTime() const { return mElapsedTime; }
    int GetWaitTicks() const { return mWaitTicks; }
    void SetStartAllowed(bool allowed) { mPlayWhenLoaded = allowed; }
    void SetMatchupPending(bool pending) { mMatchupPending = pending; }
    void SetSkipWindow(float seconds) { mHasSkipWindow = true, mSkipWindow = seconds; }
    void SetNonSkippable(bool on) { mNonSkippable = on; }
    void SetUseNISAudio(bool on) { mUseNISAudio = on; }
    void SetSoundMix(bool story, bool black) { mStorySound = story, mBlackSound = black; }
    void SetArrestStart(float seconds) { mArrestStart = seconds; }
    void SetDurationTimer(float* timer) { mDurationTimer = timer; } // {current, end}; not owned
    void SetSequencerName(u32 hash) { mSequencerName = hash; }
    void SetSkipPlaysOut(bool on) { mSkipPlaysOut = on; }
    void SetDeferredAudio(float wallClock) { mDeferredAudio = true, mAudioStart = wallClock; }
    void SetSubtitleMovieName(const char* name);
    EventSequencer::Engine* GetSequencer() const { return mSequencer; }
    bool IsLoadingScreenOwed() const { return mLoadingScreenOwed; }

    // false: the car is not taken (refused attach, full table).
    bool AddCar(u32 key, IVehicle* vehicle, bool created);
    void RemoveCar(const IVehicle* vehicle);
    // The cars the scene's record lists past those the race supplied (slots
    // from GetGameCarCount on), made here and killed when the cinematic goes;
    // a hub scene fills its open slots with the hub opponents' preset rides.
    // Nothing for a scene the directory lists without its cars flag (bit 0).
    void PrepareVehicles(int unused);
    // Each car taking part is animated again with its overrides committed, its
    // cinematic control state restored and its damage repaired, where it
    // offers those: what a replayed scene's events set on it is undone.
    void ResetCars();
    // The runtime's: the cinematic to play once this one goes, in place of
    // the completion message; null or empty asks for none. At most 19
    // characters are kept.
    void SetEndNIS(const char* name);
    // Where the scene's camera track puts its eye at its start, in simulation
    // coordinates; false without a scene, an eye or with an eye in another
    // space than the world's or the scene's.
    bool GetNISStartLocation(UMath::Vector3& out) const;
    bool IsMultiplayer() const;
    static bool IsMultiplayerCapableNIS(int type) { return type != NIS::kFinishCam && type != NIS::kReplay; }
    // Not skippable unless the type is the replay; the scene key plays no part.
    static bool IsNonSkippableNIS(u32 sceneKey, int type);
    bool LoadOverlayTextures() { return true; }

    int GetState() const { return mState; }
    // Puts the activity in a state without its steps (tests of one state's work).
    void SetState(int state) { mState = state; }
    const char* GetName() const { return mName; }
    const char* GetPreMovie() const { return mPreMovie; }
    bool IsRaceIntro() const { return mRaceIntro; }
    bool IsNonSkippable() const { return mNonSkippable; }
    bool IsFlagGirlRunning() const { return mFlagGirl; }
    bool GetPlayWhenLoaded() const { return mPlayWhenLoaded; }
    // The runtime's: the playing scene's id with the anim player, 0 for none.
    void SetAnimSceneID(int id) { mAnimSceneID = id; }

private:
    struct CarEntry {
        u32 mKey;
        NISCar* mCar; // owned
    };
    CarEntry* FindEntry(u32 key);
    void MakeMomentScene(int cameraTrack);
    void OnMovieComplete(const MNotifyMovieFinished&);
    void OnMatchupScreenComplete(const MNotifyExitMatchup&);
    void OnMatchupScreenEntered(const MNotifyMatchupEntered&);
    void OnHudLoaded(const MNotifyHudLoaded&);
    void RestoreGlobals();

    char mName[kNameSize] = {};
    HSIMTASK mTask = nullptr;
    ActionQueue mInputQueue;
    int mState = kStateNone;
    Verude::HHANDLER mHandlers[4] = {};
    int mType = NIS::kIntro;
    bVector3 mOrigin{0.0f, 0.0f, 0.0f}; // render coordinates
    float mOriginAngle = 0.0f;          // a fraction of a turn
    char mPreMovie[kMovieNameSize] = {};
    char mPostMovie[kMovieNameSize] = {};
    u32 mSceneHash = 0;
    u32 mNameHash = 0;
    u32 mSceneKey = 0;
    int mAnimSceneID = 0;
    int mCameraTrack = 0;
    CarEntry mCars[kMaxCars] = {}; // sorted by key
    int mCarCount = 0;
    UMath::Vector3 mStartLocation{0.0f, 0.0f, 0.0f}; // simulation coordinates
    UMath::Vector3 mStartCameraLocation{0.0f, 0.0f, 0.0f};
    bool mPlayWhenLoaded = true;
    bool mHasPreMovie = false;
    bool mIsIntro = false;
    int mLoadingUpdates = 0;
    ICEScene* mMomentScene = nullptr; // owned
    bool mSoundStateSent = false;
    bool mRaceIntro = false;
    bool mNonSkippable = false;
    char mEndNIS[20] = {}; // set by the runtime with mPlayEndNIS
    bool mPlayEndNIS = false;
    bool mSkipped = false;
    bool mDrawHud = false;
    bool mStreamQueued = false;
    bool mFlagGirl = false;
    bool mUseNISAudio = true;

    // The runtime's.
    float mElapsedTime = 0.0f;
    float mSavedStepLimit = 4.0f;
    int mSavedPrecipitation = 1;
    int mWaitTicks = 0;
    u32 mSequencerName = 0;
    u32 mAudioStreamID = 0;
    EventSequencer::Engine* mSequencer = nullptr; // owned
    float* mDurationTimer = nullptr;              // not owned
    float mArrestStart = 0.0f;
    float mAudioStart = 0.0f;
    float mSkipWindow = 0.0f;
    unsigned mLastTick = 0; // gNISLastTick
    char mSubtitleMovie[kMovieNameSize] = {};
    bool mMatchupPending = false;
    bool mLoadingScreenOwed = false;
    bool mStorySound = false, mBlackSound = false;
    bool mHasSkipWindow = false;
    bool mSkipRequested = false;
    bool mPaused = false;
    bool mDeferredAudio = false;
    bool mSkipPlaysOut = false;
    // What Play changed, so Release undoes each once however often it runs.
    bool mPlayed = false;
    bool mPrecullerAdded = false;
    bool mSubtitlesPushed = false;
    bool mFlasherRaised = false; // the front end was asked for this cinematic's flashers
    bool mGlobalsRestored = false;
};
