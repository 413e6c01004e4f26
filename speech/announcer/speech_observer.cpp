// The speech observer: its message handlers and its periodic race checks.
#include "speech/announcer/speech_observer.h"

#include "messages/handler.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "speech/announcer/announcer.h"
#include "speech/announcer/sound_ai.h"
#include "speech/announcer/speech_world.h"
#include "speech/manager/speech_manager.h"

#include <cmath>

namespace Speech {

namespace {

// One second is 4000 ticks, so a difference of 10000 ticks comes out as 2.5 s.
constexpr float kObserverTicksToSeconds = 0.00025f;
constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kSpinAway = 0.7f;
constexpr float kDeadAirForFiller = 5.0f; // s of silence
constexpr int kModeGrip = 1, kModeDrag = 3, kModeDrift = 4;
constexpr int kReasonTotalled = 0x2A;
constexpr int kReasonDisqualified = 0x40A;
constexpr int kReasonBlownEngine = 0x4A;
constexpr unsigned kHubScreen = 8; // the front-end screen value of a race-day screen

// A non-null result also proves that the SoundAI exists. Update and AssessPlayerIdle rely on this
// when they use the SoundAI after testing nothing but the announcer.
PAAnnouncer* ObserverAnnouncer() {
    SoundAI* ai = SoundAI::Get();
    return ai != nullptr ? ai->GetAnnouncer() : nullptr;
}

Observer* TheObserver() {
    SoundAI* ai = SoundAI::Get();
    return ai != nullptr ? ai->GetObserver() : nullptr;
}

// An object whose facts cannot be read counts as not being the player's car.
bool ObserverIsPlayerCar(HSIMABLE car) {
    ObjectFacts o;
    return ReadObject(car, o) && o.mReportsPlayer;
}

float ObserverSeconds(u32 since) { return float(WorldTicks() - since) * kObserverTicksToSeconds; }

float ObserverDistance(const UMath::Vector3& a, const UMath::Vector3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// ---- the handlers ----

template <class M>
void ObserverIgnores(const M&) {}

void RaceStart(const MNotifyRaceStarted&) {
    if (PAAnnouncer* a = ObserverAnnouncer()) a->Play_CountDown();
}
void RacerStarted(const MNotifyRacerStarted& m) {
    if (PAAnnouncer* a = ObserverAnnouncer(); a != nullptr && ObserverIsPlayerCar(m.GetRacer())) a->StartRace();
}
void RaceFinished(const MEnterPostRaceFlow&) {
    if (PAAnnouncer* a = ObserverAnnouncer()) a->RaceFinished();
}

// The voice is that of the race day the announcer speaks in, which a start
// without the front end picks only after the sound AI is made.
void ObserverFollowsRaceDay() {
    if (SoundAI* ai = SoundAI::Get()) ai->FollowRaceDay();
}

// The voice is brought up to date first, even with no announcer. Queued speech and the last race's
// data are cleared just when there is an announcer to start afresh.
void HubEventStarted(const MHubEventStarted&) {
    ObserverFollowsRaceDay();
    if (PAAnnouncer* a = ObserverAnnouncer()) {
        SoundAI::ClearSpeech();
        a->ResetSpeechInfoFromLastRace();
    }
}
// StartRace is also reached from RacerStarted, so the announcer may get it from either message.
void CountdownDone(const MCountdownDone&) {
    if (PAAnnouncer* a = ObserverAnnouncer()) a->StartRace();
}
// The observer is looked up when the message arrives, not bound at registration, so a message that
// comes while there is no observer is dropped.
void LapFinished(const MNotifyLapFinished& m) {
    if (Observer* o = TheObserver()) o->OnLapFinished(m.GetRacer());
}
void RacerFinished(const MNotifyRacerFinished& m) {
    if (Observer* o = TheObserver()) o->OnRacerFinished(m.GetRacer(), m.GetReason());
}
void EnterStaging(const MNotifyStagingEntered& m) {
    if (Observer* o = TheObserver()) o->OnEnterStaging(m.GetRacer(), m.GetStagingDuration());
}
void ExitStaging(const MNotifyExitStaging&) {
    if (Observer* o = TheObserver()) o->OnExitStaging();
}
void ExitEvent(const MNotifyExitEvent&) {
    if (PAAnnouncer* a = ObserverAnnouncer()) a->ExitEvent();
}
void TriggerEnter(const MTriggerEnter& m) {
    if (PAAnnouncer* a = ObserverAnnouncer(); a != nullptr && ReadRace().mStatus) a->CornerTriggerEnter(m.GetElement(), m.GetSender());
}
void RacerReady(const MNotifyRacerReady& m) {
    if (Observer* o = TheObserver()) o->OnRacerReady(m.GetRacer());
}
// The screen value travels in the message's path control field; any value other than kHubScreen is
// ignored. The voice has to follow the race day before EnterHub can speak with it.
void FrontendScreen(const MControlWayscore& m) {
    if (PAAnnouncer* a = ObserverAnnouncer(); a != nullptr && m.GetPathControl() == kHubScreen) {
        ObserverFollowsRaceDay();
        a->EnterHub();
    }
}
void RaceDone(const MRaceDone&) {
    if (PAAnnouncer* a = ObserverAnnouncer()) a->RaceDone();
}
void DriftProgress(const MMiscSound& m) {
    if (PAAnnouncer* a = ObserverAnnouncer(); a != nullptr && ReadRace().mStatus) a->SetPlayerDriftProg(m.GetSoundID());
}

} // namespace

// The slots are filled in order through i, 27 in total, so mHandlers needs room for at least that
// many and must grow with each added line. Messages bound to ObserverIgnores are received but have
// no effect.
Observer::Observer() {
    using Verude::Handler;
    int i = 0;
    HHANDLER__** h = mHandlers;
    h[i++] = Handler::Create<MNotifySpeechStatus>(&ObserverIgnores<MNotifySpeechStatus>, Verude::kPortPlayStart, 0);
    h[i++] = Handler::Create<MNotifySpeechStatus>(&ObserverIgnores<MNotifySpeechStatus>, Verude::kPortGameplay, 0);
    h[i++] = Handler::Create<MNotifySpeechStatus>(&ObserverIgnores<MNotifySpeechStatus>, Verude::kPortNoSentence, 0);
    h[i++] = Handler::Create<MNotifyRaceStarted>(&RaceStart, Verude::kPortGameplay, 0);
    h[i++] = Handler::Create<MNotifyRacerStarted>(&RacerStarted, Verude::kPortGameplay, 0);
    h[i++] = Handler::Create<MEnterPostRaceFlow>(&RaceFinished, Verude::kPortGameplay, 0);
    h[i++] = Handler::Create<MNotifyRoamStarted>(&ObserverIgnores<MNotifyRoamStarted>, Verude::kPortGameplay, 0);
    h[i++] = Handler::Create<MHubEntered>(&ObserverIgnores<MHubEntered>, Verude::kPortFrontend, 0);
    h[i++] = Handler::Create<MNotifyAbandoned>(&ObserverIgnores<MNotifyAbandoned>, Verude::kPortGameplay, 0);
    h[i++] = Handler::Create<MEnterRaceOverFlow>(&ObserverIgnores<MEnterRaceOverFlow>, Verude::kPortGameplay, 0);
    h[i++] = Handler::Create<MHubEventStarted>(&HubEventStarted, Verude::kPortGameplay, 0);
    h[i++] = Handler::Create<MCountdownDone>(&CountdownDone, Verude::kPortGameplay, 0);
    h[i++] = Handler::Create<MNotifyLapFinished>(&LapFinished, Verude::kPortGameplay, 0);
    h[i++] = Handler::Create<MWheelieStart>(&ObserverIgnores<MWheelieStart>, Verude::kPortGameplay, 0);
    h[i++] = Handler::Create<MWheelieEnd>(&ObserverIgnores<MWheelieEnd>, Verude::kPortGameplay, 0);
    h[i++] = Handler::Create<MNotifyKnockedOut>(&ObserverIgnores<MNotifyKnockedOut>, Verude::kPortGameplay, 0);
    h[i++] = Handler::Create<MNotifyRacerFinished>(&RacerFinished, Verude::kPortGameplay, 0);
    h[i++] = Handler::Create<MNISFlagGirlStart>(&ObserverIgnores<MNISFlagGirlStart>, Verude::kPortGameplay, 0);
    h[i++] = Handler::Create<MNotifyStagingEntered>(&EnterStaging, Verude::kPortGameplay, 0);
    h[i++] = Handler::Create<MNotifyExitStaging>(&ExitStaging, Verude::kPortGameplay, 0);
    h[i++] = Handler::Create<MNotifyExitEvent>(&ExitEvent, Verude::kPortGameplay, 0);
    h[i++] = Handler::Create<MTriggerEnter>(&TriggerEnter, Verude::kPortGameplay, 0);
    h[i++] = Handler::Create<MNotifyRacerReady>(&RacerReady, Verude::kPortGameplay, 0);
    // OnLapFinished posts this same message type on kPortPlayerLastLap; the port is what tells the
    // two uses apart.
    h[i++] = Handler::Create<MControlWayscore>(&FrontendScreen, Verude::kPortFrontendScreen, 0);
    h[i++] = Handler::Create<MReturnToHub>(&ObserverIgnores<MReturnToHub>, Verude::kPortGameplay, 0);
    h[i++] = Handler::Create<MRaceDone>(&RaceDone, Verude::kPortGameplay, 0);
    h[i++] = Handler::Create<MMiscSound>(&DriftProgress, Verude::kPortPlayerDriftProgress, 0);
}

// The loop covers the whole array, so its length should match the number of slots the constructor
// fills.
Observer::~Observer() {
    for (HHANDLER__* h : mHandlers) Verude::Handler::Destroy(h);
}

// Clears the once-per-race marks and the flag bits. The start times and the spin sample count can
// stay stale, because each is written again when its flag bit is next set. State -1 makes the next
// Update switch to state 0 before any cull check runs.
void Observer::Reset() {
    ChangeStateTo(-1);
    mBusy = 0;
    mLaunchSaid = mHalfSaid = mLastLapSaid = mInStaging = false;
    mPlayerForward = mRoadDirection = {0.0f, 0.0f, 0.0f};
    mFlags = 0;
}

void Observer::CullCheck() {
    const PlayerFacts player = ReadPlayer();
    if (!player.mExists) return;
    mPlayerForward = player.mForward;
    // Without vehicle AI or a road the previous direction is kept, so Assess180 still has a road
    // to compare against.
    if (player.mHasVehicleAI && player.mHasRoad) mRoadDirection = player.mRoadDirection;
}

// ---- the handlers' work ----

void Observer::OnLapFinished(HSIMABLE car) {
    PAAnnouncer* a = ObserverAnnouncer();
    if (a == nullptr || !ObserverIsPlayerCar(car)) return;
    const RaceFacts race = ReadRace();
    if (!race.mStatus || !race.mParameters || race.mRaceMode != kModeGrip) return;
    a->GripLapFinished();
    const RacerFacts r = ReadPlayer().mRacer;
    // In a 3-lap race this matches when the player's count reads 2, that is, with one lap left to
    // drive.
    if (r.mExists && r.mLapsCompleted == race.mNumLaps - 1)
        MControlWayscore(false, 0, 0, 0).Enqueue(Verude::kPortPlayerLastLap, 0);
}

void Observer::OnRacerFinished(HSIMABLE car, int reason) {
    PAAnnouncer* a = ObserverAnnouncer();
    if (a == nullptr) return;
    // A totalled car is reported whoever drives it, while the two reasons below count just for the
    // player. Other reasons produce no call.
    if (reason == kReasonTotalled) a->RacerTotalled(car);
    if ((reason == kReasonDisqualified || reason == kReasonBlownEngine) && ObserverIsPlayerCar(car)) a->PlayerDisqualified(reason);
}

// Stores the delay without starting a clock. Update starts the timer the first time it sees
// mInStaging in a drag race.
void Observer::OnEnterStaging(HSIMABLE car, float delay) {
    if (ObserverIsPlayerCar(car)) {
        mInStaging = true;
        mStagingDelay = delay;
    }
    mInStagingArea = true;
}

void Observer::OnRacerReady(HSIMABLE car) {
    if (PAAnnouncer* a = ObserverAnnouncer(); a != nullptr && ObserverIsPlayerCar(car)) {
        ObserverFollowsRaceDay();
        a->NISFlagGirlStart();
    }
    // Reset sits outside the player test, so a ready message from any racer clears the marks, the
    // flag bits and a pending staging call.
    Reset();
}

// ---- the periodic checks ----

void Observer::Update() {
    // The race checks need both a status and parameters, but the state step at the end runs either
    // way, so the player's directions are refreshed outside races too.
    const RaceFacts race = ReadRace();
    if (race.mStatus && race.mParameters) {
        const PlayerFacts player = ReadPlayer();
        const RacerFacts& r = player.mRacer;
        SoundAI* ai = SoundAI::Get();
        PAAnnouncer* a = ObserverAnnouncer();
        AssessPlayerIdle();
        if (race.mRaceMode == kModeDrag) {
            if (r.mExists && a != nullptr) {
                // Testing a is enough to use ai here. The mark makes the launch call happen once
                // until Reset, and the wheelie angle is turned from radians into degrees: 0.5
                // becomes about 28.6.
                if (r.mRaceTime > 0.1f && !mLaunchSaid && r.mDistanceDriven >= ai->GetTuning().LaunchLineDistance) {
                    a->OffTheLine(player.mWheelieAngle * kDegreesPerRadian);
                    mLaunchSaid = true;
                }
                if (!mHalfSaid && r.mPctRaceComplete >= 50.0f) {
                    a->DragRaceHalfComplete();
                    mHalfSaid = true;
                }
            }
            if (mInStaging) {
                if ((mFlags & kStagingTimer) == 0) {
                    mStagingSince = WorldTicks();
                    mFlags |= kStagingTimer;
                }
                // With a staging delay of 2.0 and a scale of 0.5 the call comes after 1.0 s, or
                // 4000 ticks. Clearing mInStaging stops a repeat, and the next drag update then
                // drops the timer bit so that a later staging gets a new start time.
                if (a != nullptr && ObserverSeconds(mStagingSince) >= mStagingDelay * ai->GetTuning().StagingDelayScale) {
                    a->EnterStaging();
                    mInStaging = false;
                    mStagingDelay = 0.0f;
                }
            } else {
                mFlags &= ~kStagingTimer;
            }
        } else if (race.mRaceMode == kModeGrip && r.mExists) {
            if (race.mLeader.mExists && a != nullptr) {
                // This is the player's own distance left, clamped to 0 once the distance driven
                // exceeds the race length. Both grip lines below are held back when it falls under
                // the tuned minimum.
                const float remaining =
                    race.mRaceLength >= r.mDistanceDriven ? race.mRaceLength - r.mDistanceDriven : 0.0f;
                const float least = ai->GetTuning().GripProgressMinRemaining;
                // Depends on the leader's lap, not the player's: in a 3-lap race the leader must
                // have 2 laps done and be past 40 percent of the third.
                if (race.mLeader.mLapsCompleted == race.mNumLaps - 1 && !mLastLapSaid &&
                    race.mLeader.mPctLapComplete > 40.0f && remaining >= least) {
                    a->Play_GripRaceProgress(2);
                    mLastLapSaid = true;
                }
                // No mark limits the filler, so it is requested on each update while the silence
                // stays above 5 s.
                if (r.mStillRacing && r.mRaceTime > 0.1f && Manager::m_deadair > kDeadAirForFiller && remaining >= least)
                    a->Play_GripFiller();
            }
            if (r.mStillRacing && r.mRaceTime > 0.1f) AssessOffTrack();
        } else if (race.mRaceMode == kModeDrift) {
            Assess180();
            if (r.mExists && r.mStillRacing && r.mRaceTime > 0.1f) AssessOffTrack();
        }
    }
    // Runs after the race checks, so Assess180 works with the road direction kept by an earlier
    // update.
    if (GetState() == 0)
        CullCheck();
    else
        ChangeStateTo(0);
}

// The idle clock lives in the SoundAI, not here, and Reset leaves it alone. Restarting it after
// the line spaces repeats by at least IdleTime.
void Observer::AssessPlayerIdle() {
    SoundAI* ai = SoundAI::Get();
    PAAnnouncer* a = ObserverAnnouncer();
    const RacerFacts r = ReadPlayer().mRacer;
    if (a == nullptr || !r.mExists || !r.mStillRacing || r.mRaceTime <= 0.1f) return;
    if (ObserverSeconds(ai->mIdleSince) >= ai->GetTuning().IdleTime) {
        a->Play_InIdle();
        ai->mIdleSince = WorldTicks();
    }
}

void Observer::AssessOffTrack() {
    SoundAI* ai = SoundAI::Get();
    const PlayerFacts player = ReadPlayer();
    if (ai == nullptr || !player.mExists || !player.mHasVehicleAI) return;
    // The absolute value treats both sides of the road alike. The first update off the road starts
    // the clock, so t begins near 0. Past their thresholds both calls are made on every update, as
    // nothing here records that they were made.
    if (std::fabs(player.mRoadOffset) > ai->GetTuning().OffTrackOffset) {
        if ((mFlags & kOffTrack) == 0) {
            mOffTrackSince = WorldTicks();
            mFlags |= kOffTrack;
        }
        const float t = ObserverSeconds(mOffTrackSince);
        PAAnnouncer* a = ai->GetAnnouncer();
        if (a == nullptr) return;
        if (t >= ai->GetTuning().OffTrackTime) a->Play_OffTrack();
        if (t >= ai->GetTimeLostOffTrack()) a->Play_LostOffTrack();
    } else {
        // Back within the limit the bit is dropped, so the next excursion is timed from zero.
        mFlags &= ~kOffTrack;
    }
}

// A spin passes through two stages, tracking and confirmed. With alignments 0.6, 0.2, -0.3 and
// -0.8 on successive updates, the first starts tracking, the first three count as samples, and the
// fourth confirms the spin if SpinMinSamples is 3 or less and the car has stayed near its start.
// The line then waits for SpinHoldTime.
void Observer::Assess180() {
    SoundAI* ai = SoundAI::Get();
    if (ai == nullptr) return;
    const float a = ai->CalcFWVec_Road_Car();
    // Leaves kSpinConfirmed alone, since both callers run while that bit is clear.
    const auto stopTracking = [this] {
        mFlags &= ~kSpinTracking;
        mSpinSamples = 0;
        mSpinTime = WorldTicks();
        mSpinStart = {0.0f, 0.0f, 0.0f};
    };
    if (a >= kSpinAway && (mFlags & kSpinConfirmed) == 0) mSpinTime = WorldTicks();
    // The road direction and position are frozen at the start, so a bend in the road during the
    // spin does not shift the reference for the later heading test.
    if (a < kSpinAway && (mFlags & (kSpinTracking | kSpinConfirmed)) == 0) {
        mBestAlignment = a;
        mSpinRoad = mRoadDirection;
        mSpinSamples = 0;
        mFlags |= kSpinTracking;
        mSpinStart = ai->mPlayerPos;
    }
    if ((mFlags & kSpinTracking) == 0) return;
    // The alignment must keep falling; one rise above the lowest value so far ends the attempt. At
    // -0.7 or below samples stop counting, so a sudden flip does not gather enough by just staying
    // reversed.
    if (a > -kSpinAway && (mFlags & kSpinConfirmed) == 0) {
        if (a > mBestAlignment) {
            stopTracking(); // turning back towards the road direction
        } else {
            mBestAlignment = a;
            // Because of this cap, a SpinMinSamples above 127 could not be met.
            if (mSpinSamples < 127) ++mSpinSamples;
        }
    }
    if (a <= -kSpinAway && mSpinSamples >= ai->GetTuning().SpinMinSamples && (mFlags & kSpinConfirmed) == 0) {
        if (ObserverDistance(mSpinStart, ai->mPlayerPos) > ai->GetTuning().SpinMaxTravel) {
            stopTracking(); // the car drove away
        } else {
            mFlags |= kSpinConfirmed;
            mSpinTime = WorldTicks();
        }
    }
    if ((mFlags & kSpinConfirmed) == 0) return;
    // This update's heading: the one the last cull check kept still points
    // the way the car faced before it turned, and would end every spin the
    // moment it is confirmed.
    const UMath::Vector3 f = ReadPlayer().mForward;
    // A heading directly against the frozen road gives -1 for unit vectors and keeps the spin
    // alive; -0.5 means the car has swung back, and the spin ends without a line.
    if (f.x * mSpinRoad.x + f.y * mSpinRoad.y + f.z * mSpinRoad.z > -kSpinAway) {
        mFlags &= ~(kSpinTracking | kSpinConfirmed);
        mSpinSamples = 0;
        mSpinTime = WorldTicks();
    } else if (ObserverSeconds(mSpinTime) > ai->GetTuning().SpinHoldTime) {
        if (PAAnnouncer* an = ai->GetAnnouncer()) an->Play_InSpin();
        // Cleared even without an announcer. If the car stays backwards, tracking starts again
        // next update, but with 0 samples and none being counted it is not confirmed again while
        // SpinMinSamples is above 0.
        mFlags &= ~(kSpinTracking | kSpinConfirmed);
        mSpinSamples = 0;
        mSpinTime = WorldTicks();
    }
}

} // namespace Speech
