// The cinematic activity's run time: loading the scene and its cars, waiting
// for the pre-race screens and movies, playing with its sound, stepping on
// the wall clock, the event sequencer, pause and skip, and Release putting
// back every global the cinematic changed.
#include "anim/anim_player.h"
#include "anim/anim_driver_manager.h"
#include "anim/anim_scene.h"
#include "anim/nis_listener.h"
#include "anim/skeleton/anim_skeleton.h"
#include "anim/nis_activity.h"
#include "anim/world_anims.h"
#include "fe/engine/fe_engine.h"
#include "fe/ui/fe_subtitler.h"
#include "foundation/base/name_hash.h"
#include "foundation/base/ticker.h"
#include "gameplay/race_status.h"
#include "input/action_id.h"
#include "input/feedback.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "movie/movie_player.h"
#include "sim/events/event_sequencer.h"
#include "sim/iface/nis_event_calls.h"
#include "sim/iface/player.h"
#include "sim/iface/scenery_model.h"
#include "sim/iface/simable.h"
#include "sim/iface/sound_event_calls.h"
#include "sim/iface/vehicle.h"
#include "sim/sim/sim_model.h"
#include "sim/sim/sim_system.h"
#include "speech/speech_manager.h"

#include <cstring>

// A state machine in mState takes one cinematic from load to teardown. ServiceLoads polls the
// loading states, OnTask ticks the waiting, playing and done states, and message handlers move it
// on when a movie or the matchup screen finishes. Play saves some settings and starts scene,
// events and sound; UpdatePlaying then advances the scene by measured time. The ending paths lead
// to Release, which runs RestoreGlobals once before the base class's release. Game services are
// reached through gNISRuntimeHooks, and for Sim::CallOr the first argument is the fallback result.
NISRuntimeHooks gNISRuntimeHooks;

namespace {
// What a cinematic's events ask of the running scene.
const bool sEventCallsInstalled = [] {
    // These assignments run during static initialisation. C++ fixes no order for that between
    // source files, so another file's static initialiser must not count on the table being filled.
    Sim::NISEventCalls& c = Sim::gNISEventCalls;
    c.mEnableAICarControl = [](CAnimScene* scene, IVehicle* vehicle) { scene->EnableAICarControl(vehicle); };
    c.mResetCarAnimState = &ResetCarAnimState;
    c.mStartCopDoorAnim = &StartCopDoorAnim;
    c.mSetStopMotion = [](CAnimScene* scene, bool on) {
        scene->mStopMotion = on;
        // The frame count restarts on both switching on and switching off, so a later stop-motion
        // stretch never inherits an old count.
        scene->mStopMotionFrame = 0;
    };
    c.mInitialAnimMatrices = [](bMatrix4* first, bMatrix4* second) {
        return CAnimLocator::GetInitialAnimMatricies(first, second, true);
    };
    c.mNukeSmackables = &NIS_NukeSmackablesWithinRange;
    // The character's world model is what shows it: its enabled flag.
    c.mSetCharacterVisible = [](CAnimScene* scene, const char* modelName, bool visible) {
        CBasicCharacterAnimEntity* character = scene->GetAnimEntityWithModelName(modelName);
        // False tells the caller that nothing was changed, either because the scene has no such
        // character or because the character has no model hashes.
        if (character == nullptr || character->mModelHashes == nullptr) return false;
        character->SetModelEnabled(visible);
        return true;
    };
    return true;
}();
} // namespace

namespace {

const char kSubtitlePackage[] = "FESubtitler.fng";
constexpr int kSubtitlePriority = 102;
constexpr int kWaitTicksBeforeStart = 30; // the scene starts on the tick after this many
constexpr float kLateFrame = 0.249999f;  // a step this much longer than the tick is dropped
constexpr float kArrestDelay = 2.0f;
constexpr float kDeferredAudioDelay = 0.5f;
constexpr float kPlayStepLimit = 15.0f;
constexpr u32 kStartStimulus = 0xA6A56EA1;

// The scenes for which the renderer's pre-culler is off while they play.
const char* const kNisNamesToDisablePreculler[] = {"IntroNisBL09"};

// One value serves every activity: it holds the last time reported to the callback, whichever
// stream that came from, and nothing here resets it between scenes.
int sStreamTime = 0;

const NISRuntimeHooks& H() { return gNISRuntimeHooks; }

void FrontEnd(int event, int request = 0, const char* name = nullptr) {
    Sim::Call(H().mFrontEndEvent, event, request, name);
}

// UpdatePlaying multiplies tick differences by 0.001 to get seconds, so a replacement hook has to
// count on the same scale as bGetTicker.
unsigned Ticker() { return H().mTicker ? H().mTicker() : bGetTicker(); }
float WallClock() { return Sim::CallOr(0.0f, H().mWallClock); }
bool StreamerIdle() { return Sim::CallOr(true, H().mStreamerIdle); }

bool IsHubKind(int type) { return type == NIS::kHUB || type == NIS::kHUBChallenge || type == NIS::kHUBPinkslip; }

bool DisablesPreculler(u32 sceneHash) {
    for (const char* name : kNisNamesToDisablePreculler)
        if (bStringHash(name) == sceneHash) return true;
    return false;
}

} // namespace

void NISActivity::NISStreamTimeCallback(unsigned, int time) { sStreamTime = time; }

void NISActivity::RaiseFlashers() {
    FrontEnd(NISFrontEnd::kFlasherOn, mType);
    mFlasherRaised = true;
}
int NISActivity::GetStreamTime() { return sStreamTime; }

// A null name leaves the buffer empty. strncpy writes no terminator when the name fills the space
// it is given, so the last byte is set by hand and longer names are cut.
void NISActivity::SetSubtitleMovieName(const char* name) {
    mSubtitleMovie[0] = '\0';
    if (name) {
        std::strncpy(mSubtitleMovie, name, sizeof mSubtitleMovie - 1);
        mSubtitleMovie[sizeof mSubtitleMovie - 1] = '\0';
    }
}

void NISActivity::ServiceLoads() {
    switch (mState) {
    case kStatePreloading:
        if (StreamerIdle()) UpdatePreloading();
        break;
    // Loaded is polled like loading, so the overlay textures, cars and character links are still
    // serviced while the scene waits to start.
    case kStateLoading:
    case kStateLoaded:
        UpdateLoading();
        break;
    default:
        break;
    }
}

void NISActivity::UpdatePreloading() {
    TheCrowdManager.UpdateLoading();
    if (!TheCrowdManager.IsReady()) return;
    // No scene was asked for, so the activity ends without a failure message; a nonzero hash that
    // matches no scene does send one.
    if (mSceneHash == 0) {
        mState = kStateDone;
        return;
    }
    if (!CAnimPlayer::DoesSceneExist(mSceneHash)) {
        FrontEnd(NISFrontEnd::kLoadingScreenOff, 2);
        mState = kStateDone;
        MNISFailed(mType).Enqueue(Verude::kPortGameplay, 0);
        return;
    }
    // A false result leaves the state unchanged, so the load is tried again on the next service
    // call. The audio is queued only after success, in the call that also leaves this state, which
    // keeps it from being queued twice.
    if (!CAnimPlayer::Load(mSceneHash, mCameraTrack, CAnimPlayer::kMemTrackStreaming, mType == NIS::kArrest)) return;
    if (mUseNISAudio) {
        Sim::Call(H().mQueueStream, mAudioStreamID, mCameraTrack);
        Sim::Call(H().mRevOpen, mAudioStreamID);
    }
    mState = kStateLoading;
}

void NISActivity::UpdateLoading() {
    GetStartCameraLocation();
    ++mLoadingUpdates;
    const bool loaded = CAnimPlayer::IsLoaded(mSceneHash);
    // The zero test on mAnimSceneID limits creation to one scene even though this method is called
    // repeatedly, including after a pre-race movie has sent the state back to loading.
    if (loaded && StreamerIdle() && !mPaused && LoadOverlayTextures() && mAnimSceneID == 0) {
        mAnimSceneID = CAnimPlayer::CreateAndPlayAnim(mSceneHash, mCameraTrack);
        if (CAnimScene* scene = CAnimPlayer::FindAnimScene(mAnimSceneID)) {
            // The new scene is held at its start until Play resumes it; until then OnTask only
            // gives it zero-length updates.
            scene->Pause();
            if (mType == NIS::kHUB) scene->mLooping = true;
        }
    }
    CAnimScene* scene = CAnimPlayer::FindAnimScene(mAnimSceneID);
    if (!(loaded && IsCarListLoaded() && scene && IsAudioStreamQueued() && StreamerIdle())) return;
    CBasicCharacterAnimEntity::LinkCharacterParts(scene->mEntities, scene->CountEntities());
    if (mType != NIS::kArrest) {
        mState = kStateLoaded;
        return;
    }
    if (mUseNISAudio) Speech::Manager::ClearPlayback();
    // An arrest also waits out a wall-clock delay. With mArrestStart at 10.0, a reading of 12.0
    // still waits because the test is strict, and 12.1 goes on to loaded.
    if (WallClock() - mArrestStart > kArrestDelay) mState = kStateLoaded;
}

bool NISActivity::IsAudioStreamQueued() const {
    if (!mUseNISAudio) return true;
    return Sim::CallOr(true, H().mIsStreamQueued, mAudioStreamID);
}

// Each entry below mCarCount must have a non-null mCar. An entry whose vehicle is null is passed
// over, so it cannot hold up the scene.
bool NISActivity::IsCarListLoaded() const {
    if (Sim::CallOr(false, H().mCarLoaderBusy)) return false;
    for (int i = 0; i < mCarCount; ++i)
        if (IVehicle* v = mCars[i].mCar->mVehicle)
            if (!Sim::CallOr(true, H().mCarRenderable, v)) return false;
    return true;
}

const char* NISActivity::DetermineCarOverride() const {
    // No boss cinematic exists in this game (the chooser's boss id is always 0).
    return nullptr;
}

bool NISActivity::OnTask(HSIMTASK task, float dt) {
    if (task != mTask) return Sim::Activity::OnTask(task, dt);
    // Input is read before the state is examined, so a state change made by a skip takes effect in
    // this same tick.
    JoyHandle(IPlayer::First(PLAYER_LOCAL));
    switch (mState) {
    case kStateLoaded:
        // The test is strict: a count of 30 still waits and 31 may start. The count keeps rising
        // while mPlayWhenLoaded is false and is not reset on returning to this state, so the wait
        // is served only once.
        if (mPlayWhenLoaded && !mPaused && mWaitTicks > kWaitTicksBeforeStart) {
            // Each gate is cleared by its own message handler, which sends the state back towards
            // loaded. A scene with both a movie and a matchup goes loaded, pre-movie, loading,
            // loaded, matchup, loaded, playing.
            if (mHasPreMovie) {
                mLoadingScreenOwed = true;
                FrontEnd(NISFrontEnd::kLoadingScreenOff, 2);
                FrontEnd(NISFrontEnd::kPlayRaceMovie, 0, mPreMovie);
                mState = kStatePreMovie;
            } else if (mMatchupPending) {
                mState = kStateMatchUp;
                MNotifyMatchupEntered().Enqueue(Verude::kPortAdapter, 0);
            } else {
                Play();
            }
        } else {
            ++mWaitTicks;
            if (CAnimScene* scene = CAnimPlayer::FindAnimScene(mAnimSceneID)) scene->UpdateTime(0.0f);
        }
        break;
    case kStateMatchUp:
        if (CAnimScene* scene = CAnimPlayer::FindAnimScene(mAnimSceneID)) scene->UpdateTime(0.0f);
        break;
    case kStatePlaying:
        UpdatePlaying(dt);
        break;
    // A skip or a failed preload only sets this state, and the release happens here on a tick.
    // Paths that call Release themselves may arrive here as well, which RestoreGlobals allows for.
    case kStateDone:
        Sim::Call(H().mSetFullRiredMode, false);
        MoviePlayer::SetRefreshTrackWhenDone(true);
        Release();
        break;
    default:
        break;
    }
    return true;
}

void NISActivity::JoyHandle(IPlayer* player) {
    if (player == nullptr) return;
    // The pad's button layout is the player's own; the queue follows its port.
    if (mInputQueue.GetPort() != player->GetControllerPort()) mInputQueue.SetPort(player->GetControllerPort());
    if (!mInputQueue.IsEnabled()) mInputQueue.Enable(true);
    while (ActionData* action = mInputQueue.GetAction()) {
        // The ID is copied before PopAction because the action pointer refers to the queue's front
        // entry. Actions are drained in every state, so a skip pressed before play begins is
        // discarded instead of taking effect later.
        const bool skip = action->mID == HUDACTION_SKIPNIS;
        mInputQueue.PopAction();
        if (skip && mState == kStatePlaying)
            if (INIS* nis = UTL::Singleton<INIS>::Get()) nis->SkipOverNIS();
    }
}

void NISActivity::Play() {
    MNISLoaded().Enqueue(Verude::kPortGameplay, 0);
    if (!IsHubKind(mType)) {
        FrontEnd(NISFrontEnd::kLoadingScreenOff, 10);
        FESubtitler::SetMovieName(mSubtitleMovie);
        if (!cFEng::Get().IsPackagePushed(kSubtitlePackage)) {
            cFEng::Get().PushNoControlPackage(kSubtitlePackage, kSubtitlePriority);
            mSubtitlesPushed = true;
        }
    }
    Sim::Call(H().mSetRainOverride, -1.0f);
    Sim::Call(H().mEmittersStartNIS);
    // The hook adjusts a counter, so each +1 needs exactly one -1. mPrecullerAdded records that
    // this activity owes the decrement.
    if (!mPrecullerAdded && DisablesPreculler(mSceneHash)) {
        Sim::Call(H().mChangePrecullerCounter, 1);
        mPrecullerAdded = true;
    }
    // Only the first Play saves these. A repeated Play would otherwise save the raised limit of 15
    // as the value to restore.
    if (!mPlayed) {
        mSavedStepLimit = Sim::CallOr(4.0f, H().mGetMaxTicksPerTimestep);
        mSavedPrecipitation = Sim::CallOr(1, H().mGetPrecipitation);
    }
    mPlayed = true;
    Sim::Call(H().mSetMaxTicksPerTimestep, kPlayStepLimit);
    Sim::Call(H().mSetStreamingPositionFromICE, false);
    mElapsedTime = 0.0f;

    if (mType == NIS::kIntro)
        if (GRaceStatus* status = GRaceStatus::fObj) {
            GRaceParameters* params = status->GetRaceParameters();
            // Missing race parameters count as not quiet, so the flashers are raised; with no race
            // status at all they are not.
            const bool quiet = params && (params->GetIsPracticeMode() || params->GetIsDDayRace());
            if (!quiet) RaiseFlashers();
        }
    if (mType != NIS::kOutro && mType != NIS::kHUB) Sim::Call(H().mSetCarRenderEnabled, false);

    // The activity holds one sequencer at a time, so the old one is released before its pointer is
    // replaced. A null mSequencerName means a scene without events, which the event methods
    // accept.
    if (mSequencer) mSequencer->Release();
    mSequencer = mSequencerName ? EventSequencer::Create(this, EventSys::Hash32(mSequencerName), Sim::GetTime(), 1.0f)
                                : nullptr;
    mState = kStatePlaying;
    StartEvents();

    if (mUseNISAudio) {
        // Black sound outranks story sound, which outranks the plain intro state, but mBlackSound
        // counts only for the listed types or with mStorySound. For example, an outro with
        // mStorySound alone gets 6, and one with neither flag gets no new sound state yet still
        // plays its audio.
        if (mType != NIS::kMoment) {
            if (mType == NIS::kArrest) Sim::Call(H().mSetSoundState, true, 10, "NIS Play Arrest");
            else if (mType == NIS::kIntro || mType == NIS::kCareer || mType == NIS::kFinishCam || mStorySound) {
                if (mBlackSound) Sim::Call(H().mSetSoundState, true, 9, "NIS Play BLK");
                else if (mStorySound) Sim::Call(H().mSetSoundState, true, 6, "NIS Play Story");
                else Sim::Call(H().mSetSoundState, true, 7, "NIS Play Intro");
            }
        }
        Sim::Call(H().mPlaySound);
        Sim::Call(H().mRevStart);
    }
    if (CAnimScene* scene = CAnimPlayer::FindAnimScene(mAnimSceneID)) scene->Play();
    // Taken after the setup above, so the time spent there is not counted as playing time by the
    // first update below.
    mLastTick = Ticker();
    if (IPlayer* player = IPlayer::First(PLAYER_LOCAL))
        if (IFeedback* ffb = player->GetFFB()) ffb->PauseEffects();
    Sim::Call(H().mCameraUpdate, 0.0f);
    UpdatePlaying(1.0f / 60.0f);
}

// The step comes from the ticker, not from dt, which serves only to judge lateness. At dt of 1/60
// the limit is about 0.267 seconds, so a 300 ms gap gives a step of zero. mLastTick moves on
// regardless, and also while paused, so dropped or paused time is never caught up later.
void NISActivity::UpdatePlaying(float dt) {
    const unsigned now = Ticker();
    float step = bGetTickerDifference(mLastTick, now) * 0.001f;
    mLastTick = now;
    if (step > dt + kLateFrame) step = 0.0f;
    step *= Sim::CallOr(1.0f, H().mCameraTimeMultiplier);
    if (mPaused) step = 0.0f;
    mElapsedTime += step;

    if (mLoadingScreenOwed) FrontEnd(NISFrontEnd::kLoadingScreenOff, 6);
    // This runs on the wall clock, not on scene time, so pausing does not delay it: with
    // mAudioStart at 20.0 it fires from 20.5. Clearing mDeferredAudio makes it happen once.
    if (mType == NIS::kFinishCam && mDeferredAudio && WallClock() >= mAudioStart + kDeferredAudioDelay &&
        mUseNISAudio) {
        Sim::Call(H().mPlaySound);
        mDeferredAudio = false;
        MNotifyMusicFlow(0x7FFF, 0).Send(Verude::kPortPostRaceFlow);
    }
    CAnimScene* scene = CAnimPlayer::FindAnimScene(mAnimSceneID);
    // A duration timer takes the place of the scene's own ending, and the post movie is not
    // reached. Element 0 counts up to element 1: from 0 to a limit of 1.0 in steps of 0.5, two
    // ticks count and the third ends the play.
    if (mDurationTimer) {
        if (mDurationTimer[0] < mDurationTimer[1]) {
            mDurationTimer[0] += step;
            return;
        }
        if (mType == NIS::kFinishCam) MFreezeCamera(true).Enqueue(Verude::kPortCameraMessagePort, 0);
        mState = kStateDone;
        Release();
        return;
    }
    // A scene that can no longer be found is treated like a finished one, so play moves on to the
    // post movie or the end.
    if (scene && !scene->IsFinished()) {
        if (!scene->IsPaused()) scene->UpdateTime(step);
        else scene->AnimatedCars_Update(0.0f);
    } else if (mPostMovie[0] != '\0') {
        Sim::Call(H().mSetFramesToSkip, 4);
        FrontEnd(NISFrontEnd::kPlayRaceMovie, 0, mPostMovie);
        // The activity stays alive during the movie; OnMovieComplete does the release.
        mState = kStatePostMovie;
    } else {
        mState = kStateDone;
        Release();
    }
    if (mState == kStatePlaying && Sim::CallOr(false, H().mSkipNISs)) RequestSkip();
}

// Returns false when the skip is refused. The window includes its end: with mSkipWindow at 3.0, an
// elapsed time of 3.0 is accepted and 3.1 is not. An accepted skip does not release the activity,
// but leaves it in the done state for OnTask to finish.
bool NISActivity::RequestSkip() {
    if (mNonSkippable) return false;
    if (mHasSkipWindow) {
        if (mElapsedTime > mSkipWindow) return false;
        mSkipRequested = true;
    }
    if (mState == kStateMatchUp) return false;
    mState = kStateDone;
    if (mUseNISAudio) {
        Sim::Call(H().mButtonThrough, mAudioStreamID);
        Speech::Manager::ClearPlayback();
        if (Speech::Module* m = Speech::Manager::GetSpeechModule(1)) m->Stop();
    }
    if (CAnimScene* scene = CAnimPlayer::FindAnimScene(mAnimSceneID)) {
        mSkipped = true;
        // Fired by hand before the scene is moved on, so listeners to this tag are reached even
        // when the skip comes before its normal moment.
        if (mSequencer) mSequencer->FireEventTag(EventSys::Hash32("FlagGirlStart"), nullptr);
        if (mSkipPlaysOut) scene->SkipOverNIS();
        else scene->JumpToEnd();
    }
    return true;
}

void NISActivity::StartEvents() {
    if (!mSequencer) return;
    // Reset comes before the stimulus, since resetting afterwards would undo the start. Both use
    // simulation time, unlike the scene, which advances by ticker time.
    mSequencer->Reset(Sim::GetTime());
    mSequencer->ProcessStimulus(EventSys::Hash32(kStartStimulus), Sim::GetTime(), nullptr, EventSequencer::QUEUE_ALLOW);
}

void NISActivity::FireEventTag(const char* tag) {
    if (mSequencer && tag) mSequencer->FireEventTag(EventSys::Hash32(tag), nullptr);
}

// The cars are reset even when the scene has no sequencer.
void NISActivity::ResetEvents() {
    if (mSequencer) {
        mSequencer->SetVerbose(false);
        mSequencer->Reset(Sim::GetTime());
    }
    ResetCars();
}

void NISActivity::OnMatchupScreenEntered(const MNotifyMatchupEntered&) {
    FrontEnd(NISFrontEnd::kEnterPreRaceMatchup);
}

// The state stays at matchup here. The HUD refresh is requested behind a black screen, and
// OnHudLoaded makes the move back to loaded.
void NISActivity::OnMatchupScreenComplete(const MNotifyExitMatchup&) {
    if (mState != kStateMatchUp) return;
    Sim::Call(H().mSetFramesToSkip, 2);
    Sim::Call(H().mScreenToBlack);
    FrontEnd(NISFrontEnd::kRefreshHud);
}

void NISActivity::OnHudLoaded(const MNotifyHudLoaded&) {
    if (mState != kStateMatchUp) return;
    // Must be cleared before the state returns to loaded, or OnTask would open the matchup again
    // instead of calling Play.
    mMatchupPending = false;
    mState = kStateLoaded;
}

void NISActivity::OnMovieComplete(const MNotifyMovieFinished&) {
    if (mState == kStatePreMovie) {
        mHasPreMovie = false;
        // Going back to loading instead of straight to playing makes UpdateLoading check streamer,
        // cars and audio again after the movie.
        mState = kStateLoading;
        return;
    }
    if (mState == kStatePostMovie) FrontEnd(NISFrontEnd::kLoadingScreenOn, 6, nullptr);
    mState = kStateDone;
    Release();
}

// Each global comes back once: Release is reached from the end of play, a
// movie's end and again from state 8's tick.
void NISActivity::RestoreGlobals() {
    if (mGlobalsRestored) return;
    // Set before the work starts, so a nested call made by any step below returns at once.
    mGlobalsRestored = true;
    cFEng& fe = cFEng::Get();
    // Mend: the flashers' package goes exactly when this cinematic raised
    // them. Popping "one package" whenever the flasher package was not up
    // took a screen of someone else's, and left the flashers (a screen with
    // control, which keeps the HUD hidden) up for the rest of the race.
    if (mFlasherRaised) {
        mFlasherRaised = false;
        FrontEnd(NISFrontEnd::kFlasherOff);
    }
    if (fe.IsPackagePushed(kSubtitlePackage)) fe.PopNoControlPackage(kSubtitlePackage);
    mSubtitlesPushed = false;

    TheCrowdManager.Unpause();
    Sim::Call(H().mSetNISLight, false);
    CAnimDriverManager::Enable();
    Sim::Call(H().mSetPixelation, false);
    Sim::Call(H().mSetRaceDriverVisible, 1);
    Sim::Call(H().mSetRoadNoiseDisabled, false);
    // The saved value is taken from the game only in Play, so an activity that ended before
    // playing must not write it back.
    if (mPlayed) Sim::Call(H().mSetPrecipitation, mSavedPrecipitation);
    Sim::Call(H().mSetRainOverride, 0.0f);

    if (mLoadingScreenOwed) {
        mLoadingScreenOwed = false;
        fe.QueuePackagePop(1);
    }
    if (mPlayed) {
        Sim::Call(H().mSetMaxTicksPerTimestep, mSavedStepLimit);
        Sim::Call(H().mInitTopologyAndSceneryGroups);
        Sim::Call(H().mEmittersEndNIS);
    }
    if (mPrecullerAdded) {
        Sim::Call(H().mChangePrecullerCounter, -1);
        mPrecullerAdded = false;
    }
    Sim::Call(H().mRevStart321);
    if (mType != NIS::kMoment && mType != NIS::kPIP && mType != NIS::kFinishCam && mUseNISAudio)
        Sim::Call(H().mSoundPause, false, 9);
    // This lies on the common release path, so an intro that was skipped or failed to load still
    // starts the countdown.
    if (mType == NIS::kIntro) StartRaceCountdown(false);
    if (mType == NIS::kOutro || IsHubKind(mType)) FrontEnd(NISFrontEnd::kLoadingScreenOn, 2, nullptr);
    if (mSequencer) {
        mSequencer->Release();
        // With the pointer cleared, later FireEventTag, StartEvents and ResetEvents calls pass
        // over the sequencer instead of using a released one.
        mSequencer = nullptr;
    }
}

void NISActivity::Release() {
    // A scene's road-noise silence ends with the scene.
    Tweak_DisableRoadNoise = 0;
    // Must precede the base release, because it reads this activity's saved values and flags.
    RestoreGlobals();
    Sim::Activity::Release();
}

// Accepts scenery, any part whose root is scenery, and the child parts of a vehicle. A vehicle's
// own root model is refused by the IsRootModel test, so a car can lose loose parts but not its
// body.
bool IsValidModelToNuke(const IModel* model) {
    if (model == nullptr) return false;
    if (UCOM::QueryInterface<ISceneryModel>(model) || UCOM::QueryInterface<IPlaceableScenery>(model)) return true;
    if (model->IsRootModel()) return false;
    const IModel* root = model->GetRootModel();
    if (root == nullptr) return false;
    if (UCOM::QueryInterface<ISceneryModel>(root) || UCOM::QueryInterface<IPlaceableScenery>(root)) return true;
    ISimable* simable = root->GetSimable();
    return simable != nullptr && UCOM::QueryInterface<IVehicle>(simable) != nullptr;
}

void NIS_NukeSmackablesWithinRange(const UMath::Vector3& centre, float radius) {
    // Releasing a model takes it (and its children) off the list: the walk
    // chooses first, then releases.
    IModel* chosen[442];
    int n = 0;
    for (IModel* model : IModel::GetList()) {
        if (!IsValidModelToNuke(model)) continue;
        UMath::Matrix4 m;
        model->GetTransform(m);
        const float dx = m.v3.x - centre.x, dy = m.v3.y - centre.y, dz = m.v3.z - centre.z;
        // Squared distances avoid a square root, and the edge is outside: with radius 5, an offset
        // of (3, 4, 0) gives 25 < 25 and is left alone. Once 442 models are chosen, further ones
        // in range stay in the world.
        if (dx * dx + dy * dy + dz * dz < radius * radius && n < 442) chosen[n++] = model;
    }
    for (int i = 0; i < n; ++i) {
        // A child released with its parent earlier in this pass is gone from the list.
        bool listed = false;
        // Only pointer values are compared here, so an entry that has already been released is
        // never dereferenced.
        for (IModel* model : IModel::GetList()) listed = listed || model == chosen[i];
        if (!listed) continue;
        chosen[i]->HideModel();
        chosen[i]->ReleaseModel();
    }
}

void SetScreenToBlack() { Sim::Call(gNISRuntimeHooks.mScreenToBlack); }
