// Game music: the music controller binds the interactive music engine to the
// audio system (the map, the stream track on the music stream channel), and
// the music object decides what plays from the game's messages, the jukebox
// and the mixer. One of each exists, in the music manager's one state.
#pragma once
#include "audio/system/sound_classes.h"
#include "audio/system/sound_states.h"
#include "audio/system/audiosystem_format.h"
#include "platform/os_types.h"
#include "sndlib/music/path.h"

struct HHANDLER__;
class MControlWayscore;
class MRestartRace;
class MNotifyRoamStarted;
class MNotifyRaceStarted;
class MNotifyRacerStarted;
class MHubEntered;
class MNISComplete;
class MEnterPostRaceFlow;
class MNotifyRacerFinished;
class MPlayJukeboxSong;
class MNotifyRacerReady;
class MRaceDone;

// What the music asks of the game above the audio; an empty entry answers
// as without a race status, a hub or a player's car. Filled by main; tests
// replace them.
struct MusicGameCalls {
    bool (*mHasRaceStatus)() = nullptr;
    // The current hub's organisation, -1 outside a hub.
    int (*mHubOrganisation)() = nullptr;
    bool (*mIsPracticeMode)() = nullptr;
    bool (*mIsDDayRace)() = nullptr;
    int (*mRaceType)() = nullptr; // -1 without a race
    int (*mRaceMode)() = nullptr; // -1 without a race
    // The event id of the hub's track's gameplay collection; 0 without a race hub.
    int (*mHubTrackEventID)() = nullptr;
    bool (*mIsPlayerCar)(const void* simable) = nullptr;
    // False when a computer racer of the organisation still racing ranks better.
    bool (*mDidPlayerBeatOpponents)(int organisation, int rank) = nullptr;
    int (*mPlayerRank)() = nullptr;
    // The now-playing banner with its localised texts' keys.
    void (*mQueueChyron)(u32 title, u32 artist, u32 album) = nullptr;
    // A song's event id (music state 2's alternative one when asked), 0 for
    // none; empty: the song's `music` collection.
    u32 (*mSongEvent)(u32 trackID, bool alternative) = nullptr;
    // Whether a song may play in a hub of the organisation; empty: its `Hub` list.
    bool (*mSongMayPlay)(u32 trackID, int organisation) = nullptr;
};
inline constinit MusicGameCalls gMusicGameCalls;

// The engine binding one music object owns and its controller works on.
struct stWSParms {
    u8 mStreamAttached = 0, mMapLoaded = 0;
    u32 mStatusFlags = 0; // bit 1 polls the track status, bit 24 the project status
    u8 mSongEnded = 0, mSongProgress = 0, mEventPending = 0;
    const void* mMapFile = nullptr; // the loaded map (the sound-data listing owns it)
    u32 mMapSize = 0;
    u32 mTrackID = 0, mCallbackID = 0, mProjectID = 0;
    s32 mLastProgress = 0; // -1: the song ended
    s32 mLastTrackStatus = 0;
    PATHSTATUS mProjectStatus = {};
};

class SFXCTL_Music : public SFXCTL {
public:
    static const TypeInfo s_TypeInfo;
    const TypeInfo* GetTypeInfo() const override { return &s_TypeInfo; }
    static constexpr int kQueueAheadMs = 2500;
    static constexpr int kStreamRequests = 3;

    ~SFXCTL_Music() override;
    void InitSFX() override;
    void SetupSFX(CSTATE_Base* state) override;
    void UpdateParams(float dt) override;

    // Ids from the shifts; adds the map and, on success, makes the stream track.
    void InitWSParms(stWSParms* parms, int trackShift, int projectShift);
    void CreateTrack(int);
    // The music stream file's disc path (UqXAemsManager::kPathSize bytes at
    // out) from the audio settings' name, which is data: false, reported with
    // the name, for one that would leave the music's folder or does not fit.
    static bool StreamPath(const char* name, char* out);
    void AttachStreamInstance(stWSParms* parms);
    void DetachStreamInstance(stWSParms* parms);
    void DestroyTrack(stWSParms* parms);
    static void SongProgressCallback(u32 id, int value);
    static void EventReleaseCallback(const u8*, int) {}
    static void EventActionCallback(int, int, int) {}

    Path::IPathTrack* GetStreamImp() const { return mStreamImp; }
    int GetBindings() const { return mBindings; }

    static stWSParms* m_pWSParms; // the binding in use; null without one

private:
    Path::IPathTrack* mStreamImp = nullptr; // owned by its engine track
    int mBindings = 0;                      // never below 0
};
extern SFXCTL_Music* g_pSFXCTL_Music;

class SFXObj_Music : public CARSFX {
public:
    static const TypeInfo s_TypeInfo;
    const TypeInfo* GetTypeInfo() const override { return &s_TypeInfo; }

    // Scores and stingers of the music map.
    static constexpr u32 kFrontEndScore = 0x163D4F3;
    static constexpr u32 kInGameScore = 0x1033159;
    static constexpr u32 kTotalledStinger = 0x12B1EED;
    static constexpr u32 kRaceDoneStinger = 0x14831B3;
    static constexpr u32 kNoEvent = 0xFFFFFFFFu;
    static constexpr u32 kFirstEventSent = 0x157BABA;
    static constexpr u32 kProjectID = 0x11000001;

    enum Mode : int { kModeNone = 0, kModeScore = 1, kModeLicensed = 2, kModeStinger = 3 };
    // 1 and 2 front-end screens (the front-end volume), 3 front-end screens
    // on the in-game volume, 4 racing, 5 after the race.
    enum State : int { kStateNone = 0, kStateFrontEnd = 1, kStateFrontEndQuiet = 2, kStateFrontEndInGame = 3,
                       kStateRacing = 4, kStatePostRace = 5 };
    // Flag bits.
    static constexpr u32 kInitialised = 1u << 2;
    static constexpr u32 kLicensedChosen = 1u << 6;
    static constexpr u32 kNoLicensedQuery = 1u << 11;
    static constexpr u32 kNoSong = 1u << 16;
    static constexpr u32 kVibelistMode = 1u << 17;
    static constexpr u32 kInteractiveMode = 1u << 18;
    static constexpr u32 kJukeboxOn = 1u << 19;
    static constexpr u32 kHubFiltered = 1u << 21;
    static constexpr int kNumHandlers = 19;
    // Options read.
    static constexpr int kOptionMaster = 5007, kOptionFEMusic = 5012, kOptionIGMusic = 5014;
    static constexpr int kOptionInteractive = 5067, kOptionVibelist = 5068, kOptionCurrentSong = 5075;

    SFXObj_Music();
    ~SFXObj_Music() override;
    int GetController(int i) override { return i == 0 ? 0 : -1; }
    void AttachController(SFXCTL* c) override;
    void SetupSFX(CSTATE_Base* state) override;
    void SetupLoadData() override;
    void InitSFX() override;
    void UpdateParams(float dt) override;
    void ProcessUpdate() override;
    void Destroy() override;

    // The event, unless one is pending, the volume is 0 outside the score,
    // or (unless forced) it is the current one. True when the engine took it.
    bool SendPathEvent(u32 event, bool force, bool hardStop);
    void HardStop(int project);
    void Stop();
    // The event to send for a licensed song (a requested one, else the
    // jukebox's next), or kNoEvent.
    u32 StartLicensedMusic(u32 event);
    int GetTrackID() const;
    void NotifyChyron();
    void SongAboutToStop();
    bool WayscoreIsPlaying() const;
    bool EngineQueueEmpty() const;
    // The gain the mix gives this frame, 0..1.28 before the engine clamps it.
    float MixGain() const;

    int GetMode() const { return mMode; }
    int GetState() const { return mState; }
    void SetState(int state) { mState = state; }
    void SetMode(int mode) { mMode = mode; }
    u32 GetFlags() const { return mFlags; }
    u32 GetCurrentEvent() const { return mCurrentEvent; }
    u32 GetPreviousEvent() const { return mPreviousEvent; }
    u32 GetQueuedEvent() const { return mQueuedEvent; }
    u32 GetLastEventSent() const { return mLastEventSent; }
    int GetJukeboxState() const { return mVibelistState; }
    bool IsChyronPending() const { return mChyronPending != 0; }
    // The last answer to the jukebox's question on "Wayscore5": the low word
    // of the songs the playlist offers, 0 when it offers none.
    u32 GetLicensedQueryAnswer() const { return mQueryAnswer; }
    stWSParms& GetParms() { return mParms; }

private:
    // The music volume the state hears: the front end's in states 1 and 2.
    float StateVolume() const;
    void StartAndSend(bool hardStop);
    static int OrganisationCode(int organisation);
    void SetOrgID();

    void MessageStartWayscore(const MControlWayscore& m);
    void MessageSendPathEvent(const MControlWayscore& m);
    void MessageJuke(const MControlWayscore& m);
    void MessageRestart(const MRestartRace& m);
    void MessageRoamStart(const MNotifyRoamStarted&) {}
    void MessageLoadAndPlay(const MControlWayscore&) {}
    void MessageRaceStarted(const MNotifyRaceStarted&) {}
    void MessageRacerStarted(const MNotifyRacerStarted& m);
    void MessageEnterHub(const MHubEntered&) {}
    void MessagePlayerTotalled(const MControlWayscore& m);
    void MessageNISComplete(const MNISComplete&) {}
    void MessageRaceFinished(const MEnterPostRaceFlow&) {}
    void MessageSongAboutToStop(const MControlWayscore&) {}
    void MessagePlayerFinishedRace(const MNotifyRacerFinished& m);
    void MessageMatchupScreen(const MControlWayscore& m);
    void MessagePlayJukeboxSong(const MPlayJukeboxSong& m);
    void MessageRacerReady(const MNotifyRacerReady& m);
    void MessageFrontendScreen(const MControlWayscore& m);
    void MessageRaceDone(const MRaceDone& m);

    stWSParms mParms;
    u32 mLastEventSent = kFirstEventSent;
    int mSongStartPending = 0;
    u32 mCurrentTrackID = 0;
    u32 mFlags = 64;
    u8 mChyronPending = 0, mChyronShown = 0, mEventError = 0;
    u32 mQueryAnswer = 0;
    u32 mCurrentEvent = kNoEvent, mPreviousEvent = kNoEvent, mQueuedEvent = kNoEvent;
    int mMode = kModeNone;
    int mState = kStateNone;
    int mVibelistState = 0;
    SFXCTL_Music* mController = nullptr; // not owned
    HHANDLER__* mHandlers[kNumHandlers] = {};
};
extern SFXObj_Music* g_pSFXObj_Music; // null without one


// Registers the two classes in place of the table's shells; main calls it
// once before the audio system starts.
bool ProvideMusicClasses();
