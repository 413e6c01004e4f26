// The music object: what plays, chosen from the game's messages, the music
// volume options and the jukebox, and the gain the mix gives the music.
#include "audio/music.h"

#include "audio/system/aems_manager.h"
#include "audio/system/audiosystem_format.h"
#include "audio/system/uqx_sound.h"
#include "audio/vibelist.h"
#include "data/dal_manager.h"
#include "messages/handler.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "sim/attrib/attrib.h"
#include "sndlib/system/snd_system.h"

#include <new>

// Set by SetupSFX and cleared by the destructor of the object it points to. It does not own the
// object.
SFXObj_Music* g_pSFXObj_Music = nullptr;

namespace {

// Allocates from the audio heap and constructs in place, so a failed allocation gives null and no
// constructor runs.
SndBase* CreateMusicObject(unsigned fromTop) {
    void* place = AudioMemBase::operator new(sizeof(SFXObj_Music), SFXObj_Music::s_TypeInfo.mName, fromTop != 0);
    return place ? ::new (place) SFXObj_Music : nullptr;
}

// The fallback is returned whenever the option can't be read, even if the failed call wrote to v.
float FloatOption(int id, float otherwise) {
    float v = otherwise;
    return gTheDALManager.GetFloat(id, v) ? v : otherwise;
}
int IntOption(int id) {
    int v = 0;
    return gTheDALManager.GetInt(id, v) ? v : 0;
}

// The game's calls are optional hooks. Through these wrappers an unset one answers false, or -1
// for the numbers, so the rest of the code need not test the pointers.
bool HasRaceStatus() { return gMusicGameCalls.mHasRaceStatus && gMusicGameCalls.mHasRaceStatus(); }
int HubOrganisation() { return gMusicGameCalls.mHubOrganisation ? gMusicGameCalls.mHubOrganisation() : -1; }
bool InHub() { return HasRaceStatus() && HubOrganisation() >= 0; }
bool IsPractice() { return gMusicGameCalls.mIsPracticeMode && gMusicGameCalls.mIsPracticeMode(); }
bool IsDDay() { return gMusicGameCalls.mIsDDayRace && gMusicGameCalls.mIsDDayRace(); }
int RaceType() { return gMusicGameCalls.mRaceType ? gMusicGameCalls.mRaceType() : -1; }
int RaceMode() { return gMusicGameCalls.mRaceMode ? gMusicGameCalls.mRaceMode() : -1; }
bool IsPlayerCar(const void* simable) { return gMusicGameCalls.mIsPlayerCar && gMusicGameCalls.mIsPlayerCar(simable); }

const Attrib::Instance SongCollection(u32 trackID) {
    return Attrib::Instance(Attrib::FindCollection(MusicKeys::kClass, trackID));
}

// A hook from the game takes precedence over the song data. An alternative event counts only when
// it is present and not 0; otherwise the song's main event is used. 0 means the song has no event.
u32 SongEvent(u32 trackID, bool alternative) {
    if (gMusicGameCalls.mSongEvent) return gMusicGameCalls.mSongEvent(trackID, alternative);
    Attrib::Instance song = SongCollection(trackID);
    if (!song.IsValid()) return 0;
    if (alternative)
        if (const auto* alt = static_cast<const u32*>(song.GetAttributePointer(MusicKeys::kAltEventID, 0)); alt && *alt)
            return *alt;
    song.SetDefaultLayout(MusicKeys::kLayoutSize);
    const u32* words = static_cast<const u32*>(song.GetLayoutPointer());
    return words ? words[MusicKeys::kEventWord] : 0;
}

// A song plays in a hub only if its hub list names that organisation, so a song without a list is
// refused in all of them.
bool SongMayPlay(u32 trackID, int organisation) {
    if (gMusicGameCalls.mSongMayPlay) return gMusicGameCalls.mSongMayPlay(trackID, organisation);
    const Attrib::Instance song = SongCollection(trackID);
    const Attrib::Attribute hubs = song.IsValid() ? song.Get(MusicKeys::kHub) : Attrib::Attribute();
    const unsigned n = hubs.IsValid() ? hubs.GetLength() : 0;
    for (unsigned i = 0; i < n; ++i)
        if (const auto* org = static_cast<const s32*>(song.GetAttributePointer(MusicKeys::kHub, i)); org && *org == organisation)
            return true;
    return false;
}

// The playlist entry of a song number; false without one.
bool PlaylistEntry(u64 song, VibelistSong& out) {
    if (song == VibelistState::kNone || !gVibelistCalls.mReadPlaylist) return false;
    VibelistSong songs[VibelistState::kMaxSongs];
    const int n = gVibelistCalls.mReadPlaylist(songs, VibelistState::kMaxSongs);
    // The count comes from outside, so the loop is also bounded by the array's size.
    for (int i = 0; i < n && i < VibelistState::kMaxSongs; ++i)
        if (u64(songs[i].mSongNumber) == song) {
            out = songs[i];
            return true;
        }
    return false;
}

// The track id whose song plays this event; 0 for none.
u32 TrackOfEvent(u32 event) {
    if (!gVibelistCalls.mReadPlaylist || event == SFXObj_Music::kNoEvent) return 0;
    VibelistSong songs[VibelistState::kMaxSongs];
    const int n = gVibelistCalls.mReadPlaylist(songs, VibelistState::kMaxSongs);
    // Both the main and the alternative event of a song lead back to it, so a song started on a
    // quiet front-end screen is found as well. The first match wins.
    for (int i = 0; i < n && i < VibelistState::kMaxSongs; ++i)
        if (songs[i].mTrackID && (SongEvent(songs[i].mTrackID, false) == event || SongEvent(songs[i].mTrackID, true) == event))
            return songs[i].mTrackID;
    return 0;
}

bool ControlStopsMusic() { return g_ActiveCtlStates & (1u << 11 | 1u << 20 | 1u << 22); }

} // namespace

SFXObj_Music::SFXObj_Music() {
    using Verude::Handler;
    // The pointer walks through mHandlers as the handlers are made, so the array needs room for
    // all nineteen. A new message needs a larger array too.
    HHANDLER__** h = mHandlers;
    *h++ = Handler::Create<MControlWayscore>(this, &SFXObj_Music::MessageStartWayscore, Verude::kPortWayscore5, 0);
    *h++ = Handler::Create<MControlWayscore>(this, &SFXObj_Music::MessageSendPathEvent, Verude::kPortEvent, 0);
    *h++ = Handler::Create<MControlWayscore>(this, &SFXObj_Music::MessageJuke, Verude::kPortJuke, 0);
    *h++ = Handler::Create<MRestartRace>(this, &SFXObj_Music::MessageRestart, Verude::kPortGameplay, 0);
    *h++ = Handler::Create<MNotifyRoamStarted>(this, &SFXObj_Music::MessageRoamStart, Verude::kPortGameplay, 0);
    *h++ = Handler::Create<MControlWayscore>(this, &SFXObj_Music::MessageLoadAndPlay, Verude::kPortLoadEvent, 0);
    *h++ = Handler::Create<MNotifyRaceStarted>(this, &SFXObj_Music::MessageRaceStarted, Verude::kPortGameplay, 0);
    *h++ = Handler::Create<MNotifyRacerStarted>(this, &SFXObj_Music::MessageRacerStarted, Verude::kPortGameplay, 0);
    *h++ = Handler::Create<MHubEntered>(this, &SFXObj_Music::MessageEnterHub, Verude::kPortFrontend, 0);
    *h++ = Handler::Create<MControlWayscore>(this, &SFXObj_Music::MessagePlayerTotalled, Verude::kPortPlayerTotalled, 0);
    *h++ = Handler::Create<MNISComplete>(this, &SFXObj_Music::MessageNISComplete, Verude::kPortGameplay, 0);
    *h++ = Handler::Create<MEnterPostRaceFlow>(this, &SFXObj_Music::MessageRaceFinished, Verude::kPortGameplay, 0);
    *h++ = Handler::Create<MControlWayscore>(this, &SFXObj_Music::MessageSongAboutToStop, Verude::kPortSongAboutToStop, 0);
    *h++ = Handler::Create<MNotifyRacerFinished>(this, &SFXObj_Music::MessagePlayerFinishedRace, Verude::kPortGameplay, 0);
    *h++ = Handler::Create<MControlWayscore>(this, &SFXObj_Music::MessageMatchupScreen, Verude::kPortMatchupScreen, 0);
    *h++ = Handler::Create<MPlayJukeboxSong>(this, &SFXObj_Music::MessagePlayJukeboxSong, Verude::kPortFrontend, 0);
    *h++ = Handler::Create<MNotifyRacerReady>(this, &SFXObj_Music::MessageRacerReady, Verude::kPortGameplay, 0);
    *h++ = Handler::Create<MControlWayscore>(this, &SFXObj_Music::MessageFrontendScreen, Verude::kPortFrontendScreen, 0);
    *h++ = Handler::Create<MRaceDone>(this, &SFXObj_Music::MessageRaceDone, Verude::kPortGameplay, 0);
    for (HHANDLER__* handler : mHandlers)
        if (handler) Verude::Handler::SetIDFilter(handler, false);
    if (IntOption(kOptionVibelist)) mFlags |= kVibelistMode;
    if (IntOption(kOptionInteractive)) mFlags |= kInteractiveMode;
}

// The two shared pointers are cleared only when they still refer to this object, since a newer one
// may have taken them over. Left alone, m_pWSParms would point into freed memory.
SFXObj_Music::~SFXObj_Music() {
    for (HHANDLER__* handler : mHandlers)
        if (handler) Verude::Handler::Destroy(handler);
    if (g_pSFXObj_Music == this) g_pSFXObj_Music = nullptr;
    if (SFXCTL_Music::m_pWSParms == &mParms) SFXCTL_Music::m_pWSParms = nullptr;
}

void SFXObj_Music::AttachController(SFXCTL* c) {
    // Only the controller with index 0 is taken. If it is of another class, the cast stores null,
    // and later code tests mController before using it.
    if (c && c->GetIndex() == 0) mController = dynamic_cast<SFXCTL_Music*>(c);
}

void SFXObj_Music::SetupSFX(CSTATE_Base* state) {
    CARSFX::SetupSFX(state);
    g_pSFXObj_Music = this;
    // Wipes whatever an earlier setup left, so the ids and flags below must be set after it.
    mParms = stWSParms{};
    mParms.mProjectID = kProjectID;
    mParms.mCallbackID = kNoEvent;
    mParms.mStatusFlags = 2;
    mLastEventSent = kFirstEventSent;
    const float master = FloatOption(kOptionMaster, 1.0f);
    const bool frontEnd = g_pUqXSound && g_pUqXSound->GetSndGameMode() == eSND_GAMEMODE_FRONTEND;
    // -1 when the master volume is zero, 0 in the front end and 1 in the game.
    mVibelistState = master <= 0.0f ? -1 : frontEnd ? 0 : 1;
}

void SFXObj_Music::SetupLoadData() {
    const Attrib::Instance* settings = g_pUqXSound ? g_pUqXSound->GetAudioSettings() : nullptr;
    const auto* name = settings ? static_cast<const Attrib::StringKey*>(
                                      settings->GetAttributePointer(AudioSystemKeys::kWSDataFile, 0))
                                : nullptr;
    // With no data file named there is nothing to load, so the object is initialised at once.
    if (!name || !name->IsNotEmpty()) return InitSFX();
    LoadAsset(name->GetString(), eSNDPATH_WSDATA, eSNDDATATYPE_RAW, eBANK_SLOT_NONE, false);
}

void SFXObj_Music::InitSFX() {
    CARSFX::InitSFX();
    // Set before the map is looked up: an object without a map or controller still counts as
    // initialised and goes on handling messages.
    mFlags |= kInitialised;
    const bool frontEnd = g_pUqXSound && g_pUqXSound->GetSndGameMode() == eSND_GAMEMODE_FRONTEND;
    mMode = frontEnd ? kModeNone : kModeLicensed;
    const Attrib::Instance* settings = g_pUqXSound ? g_pUqXSound->GetAudioSettings() : nullptr;
    const auto* name = settings ? static_cast<const Attrib::StringKey*>(
                                      settings->GetAttributePointer(AudioSystemKeys::kWSDataFile, 0))
                                : nullptr;
    const int i = name && gAEMSMgr ? gAEMSMgr->IsAssetLoaded(*name) : -1;
    if (i < 0 || !mController) return;
    const stSndDataLoadParams& e = gAEMSMgr->GetAsset(i);
    // A loaded asset's data is taken from its bank slot when it has one, otherwise from its own
    // pointer.
    mParms.mMapFile = e.mSlot ? static_cast<void*>(e.mSlot->mBuffer) : e.mData;
    // A negative size would turn into a huge unsigned one, so it becomes 0.
    mParms.mMapSize = u32(e.mSize > 0 ? e.mSize : 0);
    if (mParms.mMapFile) mController->InitWSParms(&mParms, 0, 0);
}

// The two front-end states use the front-end volume; every other state uses the in-game one, so
// mState must be right before a song is asked for.
float SFXObj_Music::StateVolume() const {
    const int id = mState == kStateFrontEnd || mState == kStateFrontEndQuiet ? kOptionFEMusic : kOptionIGMusic;
    return FloatOption(id, 1.0f);
}

// Returns true only when the engine took the event. force lifts only the test for a repeated
// event; a pending event or a zero volume still refuses it.
bool SFXObj_Music::SendPathEvent(u32 event, bool force, bool hardStop) {
    if (mParms.mEventPending) return false;
    // Score mode gets past a muted music volume, so a caller that sends a score because the volume
    // is zero must set mMode to kModeScore first.
    if (StateVolume() <= 0.0f && mMode != kModeScore) return false;
    if (!force && event == mCurrentEvent) return false;
    if (hardStop) {
        HardStop(-1);
        PATH_clearallevents(PATH_ALLPROJECTS);
    }
    // Set before the call, so a report that arrives during it can clear the flag again. Set
    // afterwards, the flag could outlive its event.
    mParms.mEventPending = 1;
    const int r = PATH_event(mParms.mProjectID, event);
    if (r == 0) {
        // The event starts at zero gain; ProcessUpdate brings it up to MixGain on its next pass.
        PATH_gain(mParms.mProjectID, 0.0f);
        mLastEventSent = event;
        mPreviousEvent = mCurrentEvent;
        mCurrentEvent = event;
        mSongStartPending = 0;
        return true;
    }
    // The engine took no event: nothing is left for a progress report to clear.
    mParms.mEventPending = 0;
    // Busy is no error: the current event stays as it was, so the same request can be made again
    // later. Other results raise mEventError.
    if (r == PATH_ERR_BUSY) {
        mSongStartPending = 0;
        return false;
    }
    mPreviousEvent = 0;
    mEventError = 1;
    return false;
}

// A negative project means this object's own. The pending flag goes as well, or SendPathEvent
// would refuse the next event, but only when a controller is attached.
void SFXObj_Music::HardStop(int project) {
    if (mController) mParms.mEventPending = 0;
    PATH_stop(project < 0 ? mParms.mProjectID : u32(project));
}

void SFXObj_Music::Stop() {
    mVibelistState = -1;
    PATH_clearallevents(PATH_ALLPROJECTS);
    HardStop(int(mParms.mProjectID));
    mSongStartPending = 0;
}

void SFXObj_Music::Destroy() {
    {
        // The track is destroyed inside the critical section, and only if the shared pointer still
        // names this object's parameters; another object's track is left alone.
        SNDSYS_entercritical();
        if (mController && SFXCTL_Music::m_pWSParms == &mParms) mController->DestroyTrack(&mParms);
        SNDSYS_leavecritical();
    }
    mSongStartPending = 0;
    mVibelistState = -2;
    SNDSYS_service();
    mFlags &= ~kInitialised;
}

bool SFXObj_Music::EngineQueueEmpty() const {
    for (int slot = 0; slot < 16; ++slot) {
        PATHPROJECTVIEW view;
        // Slots whose id mask has no bit in common with this project don't count, so with no
        // matching slot the queue is taken as empty.
        if (!PATHI_projectview(slot, &view) || !(view.mIdMask & mParms.mProjectID & PATH_ALLPROJECTS)) continue;
        if (view.mQueueCount > 0) return false;
    }
    return true;
}

// A track with a node under way (status 1 is a track with none; errors are negative).
bool SFXObj_Music::WayscoreIsPlaying() const { return mParms.mMapLoaded && PATH_trackstatus(mParms.mProjectID) >= 2; }

float SFXObj_Music::MixGain() const {
    int slot = -1;
    if (mState == kStateFrontEnd) slot = mMode == kModeScore ? 4 : 0;
    else if (mState == kStateFrontEndQuiet) slot = 2;
    else if (mState >= kStateFrontEndInGame && mState <= kStatePostRace) slot = mMode == kModeScore ? 5 : 1;
    // Turns the mix output into whole hundredths: 32767 gives 33022 / 258 = 127, a gain of 1.27,
    // and 16384 gives 0.64. A state without a slot is silent.
    const int c = slot < 0 ? 0 : (GetDMixOutput(slot, kDMixVolume) + 255) / 258;
    // Hundredths in floating point: an integer division would leave the gain 0 or 1.
    return float(c / 100.0);
}

// Runs in a fixed order: a stop or the gain, then the pending flag, then the engine's reports,
// then the queued event. A song chosen by SongAboutToStop can so be sent in the same pass, if the
// old one has already finished.
void SFXObj_Music::ProcessUpdate() {
    if ((mFlags & kInitialised) && ControlStopsMusic() && WayscoreIsPlaying()) {
        HardStop(-1);
        PATH_clearallevents(PATH_ALLPROJECTS);
        // A queued event would start the music again as soon as the track stopped, so it is
        // dropped with the stop.
        mQueuedEvent = kNoEvent;
        mPreviousEvent = mCurrentEvent;
        mCurrentEvent = kNoEvent;
    } else if (mParms.mMapLoaded) {
        PATH_gain(mParms.mProjectID, MixGain());
    }
    // The engine reports progress only at the nodes that ask for it: an
    // event it has taken from its queue is no longer pending either.
    if (mParms.mEventPending && EngineQueueEmpty()) mParms.mEventPending = 0;
    if (mParms.mSongEnded) SongAboutToStop();
    // Song titles belong to licensed songs; in the other modes the report is dropped so that it
    // does not wait for a later song.
    if (mParms.mSongProgress) {
        if (mMode == kModeLicensed) NotifyChyron();
        else mParms.mSongProgress = 0;
    }
    // The queued event waits until the current track has ended. It gets one attempt: it is
    // forgotten even if SendPathEvent refuses it.
    if (mQueuedEvent != kNoEvent && !WayscoreIsPlaying()) {
        SendPathEvent(mQueuedEvent, true, false);
        mQueuedEvent = kNoEvent;
    }
    SNDSYS_service();
}

// Draws a song and sends it. When no song comes, the mode and the running track stay as they are.
// Callers set mState first, since the draw and the volume test depend on it.
void SFXObj_Music::StartAndSend(bool hardStop) {
    const u32 event = StartLicensedMusic(kNoEvent);
    if (event == kNoEvent) return;
    PATH_clearallevents(PATH_ALLPROJECTS);
    mMode = kModeLicensed;
    SendPathEvent(event, true, hardStop);
}

void SFXObj_Music::UpdateParams(float) {
    if (ControlStopsMusic()) return;
    if (IntOption(kOptionVibelist)) mFlags |= kVibelistMode;
    else mFlags &= ~kVibelistMode;
    mFlags &= ~kInteractiveMode;
    if (Velmoro::DMixIO* io = GetDMixIOPtr()) {
        // All three mode inputs are cleared first, so at most one of them is raised at a time.
        for (int i = 0; i < 3; ++i) io->SetDMixInput(i, 0);
        if (mMode == kModeLicensed) io->SetDMixInput(0, 32767);
        else if (mMode == kModeStinger) io->SetDMixInput(1, 32767);
        else if (mMode == kModeScore) io->SetDMixInput(2, 32767);
    }
    const bool frontEnd = mState == kStateFrontEnd || mState == kStateFrontEndQuiet;
    // A range test on the state values, also used in MixGain and SongAboutToStop: the in-game
    // states must stay contiguous from kStateFrontEndInGame to kStatePostRace.
    const bool inGame = mState >= kStateFrontEndInGame && mState <= kStatePostRace;
    // Outside score mode the question is whether to fall back to the score; in score mode, further
    // down, whether a song can take over again.
    if (mMode != kModeScore) {
        // While the jukebox is on it has charge of the front end, so nothing is switched here.
        if (frontEnd && !(mFlags & kJukeboxOn)) {
            if (FloatOption(kOptionFEMusic, 1.0f) <= 0.0f || (mFlags & kNoSong)) {
                mMode = kModeScore;
                // Quiet screens change to score mode without starting the score.
                if (mState != kStateFrontEndQuiet) SendPathEvent(kFrontEndScore, true, true);
            } else if (mState == kStateFrontEndQuiet && !WayscoreIsPlaying() && !mParms.mEventPending) {
                StartAndSend(false);
            }
        } else if (inGame) {
            // A zero volume ends any mode, a stinger included, while a lack of songs ends only
            // licensed mode, so a stinger is allowed to finish.
            if (FloatOption(kOptionIGMusic, 1.0f) <= 0.0f || ((mFlags & kNoSong) && mMode == kModeLicensed)) {
                // The value goes to the engine before the score's event, so that it is in place
                // when the event is handled.
                PATH_setnamedvalue(mParms.mProjectID, "TrackID", GetTrackID());
                mMode = kModeScore;
                SendPathEvent(kInGameScore, true, true);
            }
        }
        return;
    }
    if (frontEnd) {
        if (FloatOption(kOptionFEMusic, 1.0f) > 0.0f) {
            const u32 event = StartLicensedMusic(kNoEvent);
            if (event != kNoEvent) {
                PATH_clearallevents(PATH_ALLPROJECTS);
                // The queue was just emptied and no hard stop follows, so the flag is cleared by
                // hand; otherwise SendPathEvent would refuse the song.
                mParms.mEventPending = 0;
                mMode = kModeLicensed;
                SendPathEvent(event, true, false);
                mChyronPending = 1;
                mChyronShown = 0;
            }
        } else if (!WayscoreIsPlaying() && mState != kStateFrontEndQuiet) {
            mMode = kModeScore;
            SendPathEvent(kFrontEndScore, true, true);
        }
    } else if (inGame && FloatOption(kOptionIGMusic, 1.0f) > 0.0f) {
        InitializeVibelist(false, 1);
        const u32 event = StartLicensedMusic(kNoEvent);
        // Only a song ends the score: without one the mode would swing back
        // next frame and stop and restart the score every other frame.
        if (event == kNoEvent) return;
        SendPathEvent(event, true, true);
        mMode = kModeLicensed;
    }
}

// Maps the hub's event to a small number, for example 6140 to 2. Outside a hub, without the hook
// or for an unlisted event it is 0.
int SFXObj_Music::GetTrackID() const {
    if (!HasRaceStatus() || HubOrganisation() < 0 || !gMusicGameCalls.mHubTrackEventID) return 0;
    static constexpr struct {
        int mEvent, mTrack;
    } kTracks[] = {{6111, 1}, {6140, 2}, {6170, 3}, {6150, 4}, {6000, 5}, {6100, 6},
                   {6071, 7}, {6050, 8}, {6131, 9}, {6090, 10}, {6080, 11}};
    const int event = gMusicGameCalls.mHubTrackEventID();
    for (const auto& t : kTracks)
        if (t.mEvent == event) return t.mTrack;
    return 0;
}

// Chooses a song and prepares for it, but leaves the sending to the caller. kNoEvent as the
// argument asks for a draw from the playlist; any other event is kept and only its track is looked
// up. A result of kNoEvent means that there is nothing to play.
u32 SFXObj_Music::StartLicensedMusic(u32 event) {
    if (StateVolume() <= 0.0f) return kNoEvent;
    // The front-end state counts as playlist mode whatever the option says.
    if (mState == kStateFrontEnd || IntOption(kOptionVibelist)) mFlags |= kVibelistMode;
    else mFlags &= ~kVibelistMode;
    const eSndGameMode mode = g_pUqXSound ? g_pUqXSound->GetSndGameMode() : eSND_GAMEMODE_FRONTEND;
    if (mode != eSND_GAMEMODE_FRONTEND && mode != eSND_GAMEMODE_INGAME && mode != eSND_GAMEMODE_NORACE) return kNoEvent;
    // Without playlist mode the songs depend on the race, so there must be one.
    if (!(mFlags & kVibelistMode) && !HasRaceStatus()) return kNoEvent;
    u32 result = event;
    if (event != kNoEvent) {
        mCurrentTrackID = TrackOfEvent(event);
        mFlags &= ~kLicensedChosen;
        mPreviousEvent = 0;
    } else {
        // In a hub the playlist is narrowed to the songs its organisation allows. kHubFiltered
        // remembers this, so the full list is restored once when playlist mode returns.
        if (InHub() && !(mFlags & kVibelistMode)) {
            FilterVibelistForHub(&SongMayPlay, HubOrganisation());
            mFlags |= kHubFiltered;
        } else if ((mFlags & kVibelistMode) && (mFlags & kHubFiltered)) {
            LeaveVibelistHub();
            InitializeVibelist(false, 1);
            mFlags &= ~kHubFiltered;
        }
        // The draw comes from the audio's sequence, which each world starts
        // from the run's seed rather than a clock: headless runs choose alike.
        const u32 track = GenNextMusicTrackID();
        // UpdateParams reads this flag to decide on the score, so it is refreshed on each draw,
        // before the return for a missing track.
        if (GetVibelistState().mNoSong) mFlags |= kNoSong;
        else mFlags &= ~kNoSong;
        if (!track) return kNoEvent;
        // Quiet front-end screens ask for the song's alternative event.
        result = SongEvent(track, mState == kStateFrontEndQuiet);
        if (!result) return kNoEvent;
        mCurrentTrackID = track;
        mPreviousEvent = 0;
        mFlags &= ~kLicensedChosen;
    }
    // The engine's queue is cleared only for a song to play: the score's
    // event, asked for every frame while no song comes, waits for the
    // engine's next pass, which may be frames away.
    PATH_clearallevents(PATH_ALLPROJECTS);
    mSongStartPending = 1;
    if (mParms.mLastTrackStatus == 3) PATH_pause(mParms.mProjectID, 0);
    // mPreviousEvent is 0 on both paths above, so this holds unless the current event is 0 too, as
    // MessageRestart leaves it.
    if (mCurrentEvent != mPreviousEvent) mChyronPending = 1;
    VibelistSongStarted();
    return result;
}

void SFXObj_Music::NotifyChyron() {
    // Cleared before the early returns, so a song missing from the playlist does not bring
    // ProcessUpdate back here on each pass.
    mParms.mSongProgress = 0;
    VibelistSong entry;
    if (!PlaylistEntry(GetVibelistState().mChosen, entry)) return;
    // The current song is recorded even when the game has no hook for showing its title.
    gTheDALManager.SetInt(kOptionCurrentSong, int(entry.mTrackID));
    if (!gMusicGameCalls.mQueueChyron) return;
    const Attrib::Instance song = SongCollection(entry.mTrackID);
    const auto* name = song.IsValid() ? static_cast<const u32*>(song.GetAttributePointer(MusicKeys::kNameKey, 0)) : nullptr;
    // One base key serves the three texts, each hashed on from it with its own suffix. A song
    // without a name key uses its track id.
    const u32 base = name ? *name : entry.mTrackID;
    gMusicGameCalls.mQueueChyron(bStringHash("_TITLE", base), bStringHash("_ARTIST", base), bStringHash("_ALBUM", base));
    mChyronShown = 1;
    mChyronPending = 0;
}

void SFXObj_Music::SongAboutToStop() {
    mParms.mSongEnded = 0;
    const bool inGame = mState >= kStateFrontEndInGame && mState <= kStatePostRace;
    // A quiet front-end screen gets no follow-up here: UpdateParams starts its next song once the
    // track is silent.
    if (mState != kStateFrontEnd && !(inGame && mMode == kModeLicensed)) return;
    const u32 event = StartLicensedMusic(kNoEvent);
    if (event == kNoEvent) return;
    // Queued rather than sent, so the ending song plays out; ProcessUpdate sends the event when
    // the track has stopped.
    mQueuedEvent = event;
    mMode = kModeLicensed;
}

// Organisations 0 to 6 give 7 down to 1, so organisation 2 gives 5. Anything outside that range
// gives 1.
int SFXObj_Music::OrganisationCode(int organisation) {
    if (organisation < 0) return 1;
    static constexpr int kCodes[7] = {7, 6, 5, 4, 3, 2, 1};
    return organisation < 7 ? kCodes[organisation] : 1;
}

void SFXObj_Music::SetOrgID() { PATH_setnamedvalue(mParms.mProjectID, "OrgID", OrganisationCode(HubOrganisation())); }

// ---- Messages --------------------------------------------------------------------------------

void SFXObj_Music::MessageStartWayscore(const MControlWayscore& m) {
    const u32 value = m.GetPathEvent();
    if (value == kNoEvent) {
        // The jukebox screen's question: which songs the playlist may offer.
        const bool offer = IntOption(kOptionVibelist) && g_pUqXSound && g_pUqXSound->GetCurMusicVolume() > 0.0f &&
                           !(mFlags & kNoLicensedQuery);
        // The answer carries only the low 32 bits of the song mask, and 0 when no songs are on
        // offer.
        mQueryAnswer = offer ? u32(GetVibelistState().mAllSongs & 0xFFFFFFFFu) : 0;
        return;
    }
    if (value != 0 || !(mFlags & kInitialised)) return;
    // Set before the draw, because StartLicensedMusic reads the state for the volume option and
    // for playlist mode.
    mState = kStateFrontEnd;
    PATH_clearallevents(PATH_ALLPROJECTS);
    InitializeVibelist(false, 1);
    StartAndSend(true);
    mChyronPending = 1;
}

void SFXObj_Music::MessageSendPathEvent(const MControlWayscore& m) {
    const u32 value = m.GetPathEvent();
    // These cases send kNoEvent with a hard stop. It is not forced, so nothing happens when the
    // current event is already kNoEvent or another is pending.
    if (!(mFlags & kInitialised) || value == 1 || value == 2) {
        SendPathEvent(kNoEvent, false, true);
        return;
    }
    if (value != 0) return;
    InitializeVibelist(false, 1);
    mState = kStateFrontEnd;
    const u32 event = StartLicensedMusic(kNoEvent);
    mMode = kModeLicensed;
    // Not forced: if the draw gives the event already playing, it goes on undisturbed.
    if (event != kNoEvent) SendPathEvent(event, false, true);
}

void SFXObj_Music::MessageJuke(const MControlWayscore& m) {
    if (m.GetLicenced()) {
        mFlags |= kJukeboxOn;
        return;
    }
    // With the jukebox off, a new song is drawn only if the current one is in the playlist and its
    // bit is set in mAllSongs; otherwise the track is left to run.
    mFlags &= ~kJukeboxOn;
    const u32 track = TrackOfEvent(mCurrentEvent);
    VibelistSong entry;
    bool listed = false;
    if (track && gVibelistCalls.mReadPlaylist) {
        VibelistSong songs[VibelistState::kMaxSongs];
        const int n = gVibelistCalls.mReadPlaylist(songs, VibelistState::kMaxSongs);
        for (int i = 0; i < n && i < VibelistState::kMaxSongs; ++i)
            if (songs[i].mTrackID == track) entry = songs[i], listed = true;
    }
    // The mask keeps the shift within the 64 bits of the song set.
    if (!listed || !(GetVibelistState().mAllSongs & (1ull << (entry.mSongNumber & 63)))) return;
    const u32 event = StartLicensedMusic(kNoEvent);
    if (event != kNoEvent) SendPathEvent(event, true, false);
}

void SFXObj_Music::MessageRestart(const MRestartRace&) {
    // Forgetting the current event lets the same one be sent again after the restart without
    // force.
    mCurrentEvent = 0;
    mFlags &= ~(1u << 3 | 1u << 8);
}

void SFXObj_Music::MessageRacerStarted(const MNotifyRacerStarted& m) {
    if (!IsPlayerCar(m.GetRacer()) || !(mFlags & kInitialised) || !HasRaceStatus()) return;
    // In hub practice or on D-Day a song starts only if nothing is playing. Outside a hub, race
    // modes 1 and 2 replace whatever plays.
    if (((InHub() && IsPractice()) || IsDDay()) && !WayscoreIsPlaying()) {
        mState = kStateRacing;
        StartAndSend(true);
    } else if (!InHub() && (RaceMode() == 1 || RaceMode() == 2)) {
        InitializeVibelist(false, 1);
        mState = kStateRacing;
        mFlags |= kVibelistMode;
        StartAndSend(true);
    }
}

void SFXObj_Music::MessagePlayerTotalled(const MControlWayscore&) {
    // With the playlist option on, the songs carry on and no stinger cuts in.
    if (IntOption(kOptionVibelist) || !(mFlags & kInitialised) || !InHub() || IsPractice()) return;
    // The engine gets the organisation before the stinger's event is sent.
    SetOrgID();
    mState = kStateRacing;
    mMode = kModeStinger;
    SendPathEvent(kTotalledStinger, false, false);
}

void SFXObj_Music::MessageRacerReady(const MNotifyRacerReady& m) {
    if (!HasRaceStatus() || !InHub() || !IsPractice() || !IsPlayerCar(m.GetRacer()) || !(mFlags & kInitialised)) return;
    mState = kStateRacing;
    StartAndSend(true);
}

void SFXObj_Music::MessagePlayerFinishedRace(const MNotifyRacerFinished& m) {
    if (!IsPlayerCar(m.GetRacer()) || IntOption(kOptionVibelist) || !(mFlags & kInitialised) || !InHub() || IsPractice())
        return;
    SetOrgID();
    const int type = RaceType();
    if (type == 74 || type == 42) {
        // A car totalled just before the finish has already started this stinger, so it is not
        // sent twice.
        if (mCurrentEvent != kTotalledStinger) SendPathEvent(kTotalledStinger, false, false);
        return;
    }
    u32 event = kNoEvent;
    if (type == 1034) {
        static constexpr u32 kByMode[4] = {0x1761444, 0x103ADD2, 0x11D3C6E, 0x116131E};
        const int mode = RaceMode();
        // Race modes 1 to 4 index the table; any other mode gets no stinger, and the state stays
        // unchanged.
        if (mode < 1 || mode > 4) return;
        event = kByMode[mode - 1];
        mState = kStateRacing;
    } else if (type == 6) {
        static constexpr u32 kBeat[4] = {0x15D7DAB, 0x1A29923, 0x118475D, 0x1F23EE5};
        static constexpr u32 kLost[4] = {0x1761444, 0x103ADD2, 0x11D3C6E, 0x116131E};
        const int code = OrganisationCode(HubOrganisation());
        // Only codes 1 to 4, organisations 6 down to 3, have an entry in these tables.
        if (code < 1 || code > 4) return;
        const int rank = gMusicGameCalls.mPlayerRank ? gMusicGameCalls.mPlayerRank() : 0;
        // Without the hook the player counts as having beaten the opponents.
        const bool beat = !gMusicGameCalls.mDidPlayerBeatOpponents ||
                          gMusicGameCalls.mDidPlayerBeatOpponents(HubOrganisation(), rank);
        // Winning a D-Day race in the organisation with code 1 ends the music with no stinger.
        if (code == 1 && beat && IsDDay()) {
            HardStop(-1);
            return;
        }
        event = beat ? kBeat[code - 1] : kLost[code - 1];
        mState = kStatePostRace;
    } else {
        return;
    }
    mMode = kModeStinger;
    SendPathEvent(event, true, false);
}

void SFXObj_Music::MessageMatchupScreen(const MControlWayscore&) {
    if (WayscoreIsPlaying()) return;
    InitializeVibelist(false, 1);
    mState = kStateRacing;
    // A running score mode is left alone; UpdateParams moves on to a song when one can play.
    if (mMode != kModeScore) StartAndSend(false);
}

void SFXObj_Music::MessagePlayJukeboxSong(const MPlayJukeboxSong& m) {
    const u32 event = SongEvent(u32(m.GetAttribKey()), false);
    if (!event) return;
    PATH_clearallevents(PATH_ALLPROJECTS);
    // The player's choice overrides a pending event. With the flag still set, SendPathEvent would
    // return before reaching its hard stop.
    mParms.mEventPending = 0;
    mMode = kModeLicensed;
    SendPathEvent(event, true, true);
}

void SFXObj_Music::MessageFrontendScreen(const MControlWayscore& m) {
    const u32 kind = m.GetPathControl();
    // The screen kinds map to three states: 1 to front end in game, 2 to 4 and 8 to quiet, 5 to 7
    // and 9 to the normal front end. Any other kind keeps the state.
    if (kind == 1) mState = kStateFrontEndInGame;
    else if ((kind >= 2 && kind <= 4) || kind == 8) mState = kStateFrontEndQuiet;
    else if ((kind >= 5 && kind <= 7) || kind == 9) mState = kStateFrontEnd;
    // Music already playing carries on from screen to screen; only the state, and with it the mix
    // slot and volume option, has changed.
    if (WayscoreIsPlaying()) return;
    InitializeVibelist(false, 1);
    StartAndSend(true);
}

void SFXObj_Music::MessageRaceDone(const MRaceDone&) {
    mState = kStatePostRace;
    if (IntOption(kOptionVibelist) && mMode == kModeLicensed) {
        InitializeVibelist(false, 1);
        const u32 event = StartLicensedMusic(kNoEvent);
        // Both outcomes are queued, not sent, so the track playing at the finish ends first. If no
        // song can be drawn, an event queued earlier stays.
        if (event != kNoEvent) mQueuedEvent = event;
        return;
    }
    mMode = kModeStinger;
    mQueuedEvent = kRaceDoneStinger;
}

const SndBase::TypeInfo SFXObj_Music::s_TypeInfo{0x01010000, "SFXObj_Music", &CARSFX::s_TypeInfo, &CreateMusicObject};

bool ProvideMusicClasses() {
    // The static runs the registration once and keeps its result, so later calls repeat the first
    // answer. The controller's class is offered only if the music object's was accepted.
    static const bool sProvided =
        CSTATEMGR_Base::ProvideClass(&SFXObj_Music::s_TypeInfo) && CSTATEMGR_Base::ProvideClass(&SFXCTL_Music::s_TypeInfo);
    return sProvided;
}
