// The audio system: the one object through which the game reaches game audio.
// It owns the library wrapper, the mixer, the stitch player, the stream
// manager, the menu one-shot players and the eight state-manager slots, runs
// all of game audio once a frame and carries the audio side of the game's
// phases (front end, in game, restart, track closed) with their callbacks.
#pragma once
#include "audio/system/aems_manager.h"
#include "audio/system/audio_memory.h"
#include "audio/system/audiosystem_format.h"
#include "audio/system/sound_parts.h"
#include "audio/system/sound_states.h"
#include "audio/system/stream_channels.h"
#include "sim/attrib/attrib.h"

// 32-bit switches, 1 at start; recorded into or replayed from the input log's header.
extern int IsSoundEnabled;
extern int IsAudioStreamingEnabled;
extern int IsSpeechEnabled;
extern int IsNISAudioEnabled;
extern int DisableSoundUpdate; // development switch: Update does nothing
extern int SkipFELanguage;     // development setting: the language of a SkipFE run
extern unsigned SoundRandomSeed;
// The development setting SkipFE (off when start-up registered none).
bool UqXSkipFEIsSet();


// The menu sound triggers: below 199 and 400-419 common, 200-398 front end.
using eMenuSoundTriggers = int;

// What the audio system asks of the game above it, filled by main; an empty
// entry answers as without a race or option.
struct UqXSoundGameCalls {
    // GRaceParameters::GetRaceMode of the race being run (3 drag), -1 without one.
    int (*mGetRaceMode)() = nullptr;
    // A float option by data-access id (5012, 5014); false when none answers.
    bool (*mGetFloatOption)(int id, float& out) = nullptr;
    // MoviePlayer::IsMoviePlaying; empty: no movie plays.
    bool (*mIsMoviePlaying)() = nullptr;
    // The race being run is a boss race; empty: none is.
    bool (*mIsBossRace)() = nullptr;
};
inline constinit UqXSoundGameCalls gUqXSoundGameCalls;

// The least form's per-car engine voices, installed by the
// audio library above this one; run once a frame before the library's service.
using UqXLeastVoicesUpdate = void (*)();
inline constinit UqXLeastVoicesUpdate gUqXLeastVoicesUpdate = nullptr;

// The car sound connections' frame work, installed by them: commit and load
// every connection and hand the car managers the list of sounding cars.
using UqXCarConnectionsUpdate = void (*)();
inline constinit UqXCarConnectionsUpdate gUqXCarConnections = nullptr;

// The controllers' lines of the audio trace, installed by them; printed after the system's own.
using UqXControllerTrace = void (*)(long frame);
inline constinit UqXControllerTrace gUqXControllerTrace = nullptr;
// The car sound objects' lines, each kind installing its own; printed after the controllers'.
inline constexpr int kUqXObjectTraces = 4;
inline constinit UqXControllerTrace gUqXObjectTraces[kUqXObjectTraces] = {};
inline bool AddUqXObjectTrace(UqXControllerTrace trace) {
    for (UqXControllerTrace& t : gUqXObjectTraces)
        if (!t || t == trace) {
            t = trace;
            return true;
        }
    return false;
}

class UqXSound : public AudioMemBase {
public:
    static constexpr int kStateManagers = 8;
    static constexpr int kUpdateSkipsAfterFrontEnd = 2;
    // The mix-map files: 0 front end and one player, 1 two players.
    static constexpr const char* szMixMapFiles[2] = {"SOUND\\MixMaps\\MAPOUTPUTCIRCUIT.mxb",
                                                     "SOUND\\MixMaps\\MAPOUTPUTTWOCIRC.mxb"};
    static CSTATEMGR_Base* m_pStateMgr[kStateManagers];
    static void* m_pMixMap; // the current map image, from the audio pool; null without one

    // The phases, for the trace.
    enum class Phase { kBooted, kFrontEnd, kBetweenRegions, kInGameLoading, kInGamePlaying, kTrackClosed };

    UqXSound();
    ~UqXSound() override;

    // Start-up.
    void InitializeDriver();
    void InitializeSoundBootLoad();
    void RefreshLocalAttr();
    // The language index of a game language (0 for any outside the six).
    static int LanguageIndexOf(int language);

    // The frame.
    void Update(float dt);

    // Phases.
    void LoadFrontEndSoundBanks(SoundLoadCallback callback, void* param);
    void UnloadFrontEndSoundBanks();
    void LoadInGameSoundBanks(SoundLoadCallback callback, void* param);
    void UnLoadInGameSoundBanks();
    void StartNewGamePlay();
    void CloseSound();
    // The car sound banks resolved and every car sound connection committed
    // (the connections install the work).
    void CommitAssets() {
        if (sCommitCarSounds) sCommitCarSounds();
    }
    static inline void (*sCommitCarSounds)() = nullptr;
    void SetSndGameMode(eSndGameMode mode);
    eSndGameMode GetSndGameMode() const { return mGameMode; }
    eSndGameMode GetPreviousSndGameMode() const { return mPreviousGameMode; }
    bool AreResourceLoadsPending() const { return gAEMSMgr && gAEMSMgr->AreResourceLoadsPending(); }

    // Menu sounds and the cut-scene stream.
    void PlayUISoundFX(eMenuSoundTriggers trigger);
    void QueueNISStream(unsigned long key, int cameraTrack, void (*ready)(unsigned long, int));
    void QueueNISButtonThrough(unsigned long key, int cameraTrack);
    bool IsNISStreamQueued();
    void PlayNIS();
    void NISFinished();

    // Lookup by runtime id; null when the manager, state or object is missing.
    SFX_Base* GetSFXBase_Object(int id);
    SndBase* GetSndBase_Object(int id);
    void SetSFXBaseObject(SFX_Base* object, int mapState, int number, int ignored);
    void SetCsisName(const SndBase* object);
    void SetCsisName(const char* text) { mCsisName = text; }
    const char* GetCsisName() const { return mCsisName; }

    eSndAudioMode SetAudioRenderMode(eSndAudioMode mode) { return mWrapper ? mWrapper->SetAudioRenderMode(mode) : mode; }
    eSndAudioMode GetDefaultPlatformAudioMode() const { return UqXSND8Wrapper::GetDefaultPlatformAudioMode(); }
    eSndAudioMode SetAudioModeFromMemoryCard(eSndAudioMode mode) {
        return mWrapper ? mWrapper->SetAudioModeFromMemoryCard(mode) : mode;
    }

    float GetCurMusicVolume() const;
    int Random(int range);
    CSTATE_Base* GetPlayerTunerCar(int index) const;
    // A car audio state going away: the sound state attached to it lets it go.
    void DestroyUqXCar(UqX_CarState* car);
    // The sound state heard for a car audio state (player or AI car); null when none.
    UqXCar* FindCarSoundState(const UqX_CarState* car) const;
    void StartSND11() {}
    void PlayerOverCliff() { ++mOverCliffs; }
    int GetOverCliffs() const { return mOverCliffs; }

    // The mix map: the file read whole into the audio pool, or null.
    void* DMixLoadFile(const char* name, void (*callback)(void*));

    // What exists, for tests and the trace.
    UqXFrontEnd* GetFrontEndPlayer() const { return mFrontEnd; }
    UqXCommon* GetCommonPlayer() const { return mCommon; }
    UqXSND8Wrapper* GetWrapper() const { return mWrapper; }
    UqXS_StreamManager* GetStreamManager() const { return mStreamManager; }
    Velmoro::IDynamicMixer& GetMixer() { return mGameMixer; }
    cSTICH_PlayBack* GetStitchPlayer() const { return mStitchPlayer; }
    const Attrib::Instance* GetAudioSettings() const { return mAudioSettings; }
    const Attrib::Instance* GetLanguageSettings() const { return mLanguageSettings; }
    int GetSplitScreen() const { return mSplitScreen; }
    int GetMixMapIndex() const { return mMixMapIndex; } // -1 before a map was chosen
    Phase GetPhase() const { return mPhase; }
    int GetUpdates() const { return mUpdates; }     // frames that ran
    float GetLastStep() const { return mLastStep; }
    int GetServices() const { return mServices; }   // SNDSYS_service calls
    int GetCloses() const { return mCloses; }
    int GetGamePlayStarts() const { return mGamePlayStarts; }
    int GetFrontEndCallbacks() const { return mFrontEndCallbacks; }
    int GetInGameCallbacks() const { return mInGameCallbacks; }

    // The audio trace (kerbline --trace-audio): one line a frame.
    static void SetTrace(bool on);
    static bool IsTracing();
    void Trace(long frame) const;

private:
    // The console's order of fields.
    UqXFrontEnd* mFrontEnd = nullptr; // global allocator
    UqXCommon* mCommon = nullptr;     // global allocator
    int mSplitScreen = 0;
    eSndGameMode mGameMode = eSND_GAMEMODE_NONE;
    eSndGameMode mPreviousGameMode = eSND_GAMEMODE_NONE;
    UqXSND8Wrapper* mWrapper = nullptr;           // audio pool
    UqXS_StreamManager* mStreamManager = nullptr; // audio pool
    class GameDMixImp : public Velmoro::IDynamicMixer {
    public:
        explicit GameDMixImp(UqXSound* owner) : mOwner(owner) {}
        bool ConnectDMixIO(Velmoro::DMixIO* io) override;
        int GetStateCount(int manager) override;
        void DMixPrintf(const char* format, ...) override;

    private:
        UqXSound* mOwner;
    } mGameMixer{this};
    cSTICH_PlayBack* mStitchPlayer = nullptr; // audio pool
    Attrib::Instance* mAudioSettings = nullptr;    // the main collection
    Attrib::Instance* mLanguageSettings = nullptr; // chosen by RefreshLocalAttr

    void InitializeFrontEnd();
    void InitializeInGame();
    void AttachHUDToPlayers();
    static void Reseed();
    void MixMapReadyCallback();
    void AttachPlayerCars();
    void LoadMixMap(int index);
    void DestroyMixMap();
    void ExitWorldAll();
    void WaitForLoads();
    void UnloadListedAssets();
    void DeletePlayers();

    int mUpdateSkips = 0;         // frames still to skip after a front-end load
    bool mSkipNextUpdate = false; // the frame after a gameplay start
    bool mGamePlayStarted = false; // in this region
    int mMixMapIndex = -1;
    int mMixMapSize = 0; // bytes of m_pMixMap
    const char* mCsisName = nullptr;
    char mCsisNameBuffer[32] = {};
    Phase mPhase = Phase::kBooted;
    void StoreLoadCallback(int kind, SoundLoadCallback callback, void* param);
    static void PhaseLoaded(void* self);
    int mLoadKind = 0; // the phase whose callback is waiting: 1 front end, 2 in game
    SoundLoadCallback mLoadCallback = nullptr; // the caller's
    void* mLoadParam = nullptr;
    int mUpdates = 0, mServices = 0, mCloses = 0, mOverCliffs = 0, mGamePlayStarts = 0;
    int mFrontEndCallbacks = 0, mInGameCallbacks = 0;
    float mLastStep = 0.0f;
};

extern UqXSound* g_pUqXSound; // null until the sound driver is set up

// Element `index` of a string array of the main audio settings: empty when
// there are no settings or no such element.
const char* AudioSettingString(u32 key, unsigned index);

// Start-up, in the program's order.
void InitializeSoundDriver();
void InitializeSoundLoad();

// The phases as the game flow, the region and the track loaders call them;
// with sound disabled a load calls its callback at once.
void LoadAemsFrontEnd(SoundLoadCallback callback, void* param);
void UnloadAemsFrontEnd();
void LoadAemsInGame(SoundLoadCallback callback, void* param);
void UnloadAemsInGame();
void CloseSound();
bool AreAemsFrontEndLoaded();
bool AreAemsInGameLoaded();
int GetInGameSoundBankHandle(); // -1 when not registered

// The sound control states (0..23): each on state silences its row of sound
// groups; bits 0 to 2 of the groups pause stream channels, bits 0 to 14 feed
// the mixer. States are not counted: on twice and off once leaves one off.
constexpr int kSndCtlStates = 24;
using eSNDCTLSTATE = int;
extern u32 g_ActiveCtlStates;     // bit n: control state n on
extern u32 g_PrevActiveCtlStates; // before the last change
extern u32 g_ActiveSFXStates;     // the sound-group mask
extern u32 g_PrevActiveSFXStates;
extern u8 RUN_SOUND_STATE;        // 0: SetSoundControlState does nothing
extern const u32 g_CtlStateActions[kSndCtlStates];
// Accepted from every caller; pausing goes through the control states.
void SoundPause(bool pause, int reason);
// Nothing without the audio system or with sound off; states outside 0..23
// are ignored. The label is for reports.
void SetSoundControlState(bool on, eSNDCTLSTATE state, const char* label);
bool IsSoundControlStateOn(int state);
void ClearSoundControlStates(); // every state and sound-group mask, current and previous
// While any of control states 0, 1, 3, 4, 5, 11, 14, 16 or 17 is on, the
// audio frame gives the state managers a step of 0.
bool g_UqXIsPaused();
// A front-end package built (true) or torn down: the demo splash tells the
// music object on "DemoSplash".
void FESoundControl(bool on, const char* packageName);

// The game-audio cameras: which camera action (its name's key) each player
// view (1 or 2) switched to last; 0 before any. Other views are ignored.
void SetNewSndCamAction(unsigned action, int view);
unsigned GetSndCamAction(int view);

// Tests only: drops the audio system, its pool and the sound-data manager's
// state, so that InitializeSoundDriver starts afresh over a reset heap.
void UqXSoundResetForTests();
