// The music flow's handlers, its active-time clock and its level report.
#include "speech/announcer/music_flow.h"

#include "audio/system/uqx_sound.h"
#include "messages/handler.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "sim/iface/nis.h"
#include "sim/sim/sim_system.h"
#include "speech/announcer/speech_world.h"

namespace Speech {
namespace {

constexpr int kMusicObjectID = 0x40010000;
constexpr float kFlowMphPerMps = 2.23699f;

// Without an audio system the volume reads 0, which Update takes as silent music and so finishes
// the flow.
float GameMusicVolume() { return g_pUqXSound ? g_pUqXSound->GetCurMusicVolume() : 0.0f; }

// The music object has no flag word yet, so its busy bit reads clear.
bool GamePlayActive() {
    // A missing simulation counts as running, so the clock is stopped by a simulation that exists
    // in another state, not by its absence.
    const bool simulation = !Sim::Exists() || Sim::GetState() == Sim::kStateRunning;
    const INIS* nis = INIS::Get();
    const bool cutScene = nis != nullptr && (nis->IsPlaying() || nis->InMovie());
    const bool musicReady = gMusicFlowCalls.mMusicReady
                                ? gMusicFlowCalls.mMusicReady()
                                : g_pUqXSound != nullptr && g_pUqXSound->GetSndBase_Object(kMusicObjectID) != nullptr;
    return simulation && !cutScene && musicReady;
}

float MusicVolume() { return gMusicFlowCalls.mMusicVolume ? gMusicFlowCalls.mMusicVolume() : GameMusicVolume(); }
bool PlayActive() { return gMusicFlowCalls.mPlayActive ? gMusicFlowCalls.mPlayActive() : GamePlayActive(); }

} // namespace

MusicFlow::MusicFlow() {
    using Verude::Handler;
    // h walks through mHandlers with no bounds check, so the number of Create lines must match
    // kNumHandlers.
    HHANDLER__** h = mHandlers;
    *h++ = Handler::Create<MNotifyMusicFlow>(this, &MusicFlow::MessageNewPart, Verude::kPortPartUpdate, 0);
    *h++ = Handler::Create<MNotifyMusicFlow>(this, &MusicFlow::MessageInitFlow, Verude::kPortInit, 0);
    *h++ = Handler::Create<MNotifyMusicFlow>(this, &MusicFlow::MessageTerminate, Verude::kPortTerminate, 0);
    *h++ = Handler::Create<MNotifyMusicFlow>(this, &MusicFlow::MessageDone, Verude::kPortInteractiveDone, 0);
    *h++ = Handler::Create<MNotifyMusicFlow>(this, &MusicFlow::MessageUserSoundtrack, Verude::kPortUserSoundtrack, 0);
    *h++ = Handler::Create<MNotifyMusicFlow>(this, &MusicFlow::MessagePostRaceScreen, Verude::kPortPostRaceFlow, 0);
    *h++ = Handler::Create<MNotifyMusicFlow>(this, &MusicFlow::MessageTransition, Verude::kPortTransition, 0);
    for (HHANDLER__* handler : mHandlers)
        if (handler) Verude::Handler::SetIDFilter(handler, false);
    mState = kIdle;
}

MusicFlow::~MusicFlow() {
    // The handlers are bound to this flow, so they must go before it does, or a later message
    // would reach a destroyed object.
    for (HHANDLER__* handler : mHandlers)
        if (handler) Verude::Handler::Destroy(handler);
}

// Asking for the present state changes nothing, so a repeated request does not restart the clock.
// Any move to another state than idle, kTerminating included, starts the active time again from
// now.
void MusicFlow::ChangeStateTo(int state) {
    if (state == mState) return;
    if (state == kIdle) {
        SpeechFlow::ChangeStateTo(kIdle);
        return;
    }
    SpeechFlow::ChangeStateTo(state);
    mActiveBase = WorldTicks();
    mChanged = 1;
}

void MusicFlow::Reset() {
    mActiveBase = 0;
    mActiveTime = 0.0f;
    mLevel = 0.0f;
    SpeechFlow::ChangeStateTo(kIdle);
    // The whole flag word is replaced, which also drops the soundtrack, post-race and play-active
    // bits.
    mFlags = kActiveBaseSet | kStarted;
}

void MusicFlow::Done() { SpeechFlow::ChangeStateTo(kIdle); }

void MusicFlow::MessageNewPart(const MNotifyMusicFlow& msg) {
    mMusicType = msg.GetMusicType();
    mAnnouncedPart = msg.GetPart();
}

void MusicFlow::MessageInitFlow(const MNotifyMusicFlow& msg) {
    // Just the running state refuses an init. One that arrives while the flow is terminating
    // starts it again.
    if (mState == kRunning) return;
    mMusicType = msg.GetMusicType();
    ChangeStateTo(kRunning);
    const PlayerFacts player = ReadPlayer();
    // The player's speed is in metres per second: 50 becomes about 111.85 mph.
    mTopSpeed = player.mHasVehicleAI ? kFlowMphPerMps * player.mTopSpeed : kDefaultTopSpeedMPH;
    if (!(mFlags & kActiveBaseSet)) {
        mActiveBase = WorldTicks();
        mFlags |= kActiveBaseSet;
    }
    mPart = msg.GetPart();
}

void MusicFlow::MessageTerminate(const MNotifyMusicFlow&) { ChangeStateTo(kTerminating); }

void MusicFlow::MessageDone(const MNotifyMusicFlow&) { Done(); }

void MusicFlow::MessageUserSoundtrack(const MNotifyMusicFlow& msg) {
    // The part serves as a switch here: 1 or more turns the bit on, 0 or less turns it off.
    if (msg.GetPart() >= 1) mFlags |= kUserSoundtrack;
    else mFlags &= ~kUserSoundtrack;
}

void MusicFlow::MessageTransition(const MNotifyMusicFlow&) { ChangeStateTo(kIdle); }

void MusicFlow::MessagePostRaceScreen(const MNotifyMusicFlow& msg) {
    const int part = msg.GetPart();
    if (part == 0) mFlags &= ~kPostRaceScreen;
    if (part == 1) mFlags |= kPostRaceScreen;
    if (part != 0 && part != 1) return;
    // A flow that is not idle is terminated by both parts, the screen going as well as showing. An
    // idle one sends the force message for part 1 alone.
    if (mState != kIdle) {
        mFlags |= kPostRaceStop;
        ChangeStateTo(kTerminating);
        return;
    }
    if (mFlags & kPostRaceScreen) MControlWayscore(false, 0, 1, 0).Send(Verude::kPortForce);
}

void MusicFlow::Update() {
    // This comes before the clock and the report, so silence sends no level. Sound coming back
    // does not resume the flow; it needs a new init.
    if (MusicVolume() == 0.0f) {
        if (mState != kIdle) Done();
        return;
    }
    if (mState != kIdle) {
        const u32 now = WorldTicks();
        if (!mStampsSet) {
            mStampsSet = true;
            // Both stamps start at now, so the first switch to active below adds 0 to the base.
            mInactiveSince = mActiveSince = now;
        }
        if (!PlayActive()) {
            if (mFlags & kPlayActive) {
                mFlags &= ~kPlayActive;
                mInactiveSince = now;
            }
        } else if (!(mFlags & kPlayActive)) {
            // The time play was inactive does not count.
            mFlags |= kPlayActive;
            mActiveSince = now;
            // With base 0, a pause from tick 8000 to 20000 moves the base to 12000, so the time
            // reads 8000 ticks, or 2 s.
            mActiveBase += now - mInactiveSince;
        }
        mActiveTime = kSecondsPerTick * float(int(now - mActiveBase));
        // A pause that began before the flow was started again pushes the base past now. The cast
        // to int makes that difference negative instead of huge, and the clock restarts at 0.
        if (mActiveTime < 0.0f) {
            mActiveBase = now;
            mActiveTime = 0.0f;
        }
        mSecondElapsed = kSecondsPerTick * float(int(now - mSecondStamp));
    }
    if (mState != kRunning && mState != kTerminating && mState != kIdle) mFlags &= ~kStateKnown;
    // The level is scaled to 0..127 and cut to a whole number, so 0.5 is sent as 63.
    if (mState != kIdle) MControlWayscore(false, 0, u32(int(127.0f * mLevel)), 0).Send(Verude::kPortControl);
}

} // namespace Speech
