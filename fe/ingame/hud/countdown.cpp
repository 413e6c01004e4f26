// The countdown's step machine on the world clock.
#include "fe/ingame/hud/countdown.h"

#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_object_api.h"
#include "fe/ingame/hud/hud_calls.h"
#include "foundation/base/name_hash.h"
#include "messages/message_kinds.h"
#include "platform/os_report.h"
#include "sim/iface/hook_call.h"
#include "sim/iface/player.h"
#include "sim/iface/presentation_calls.h"

namespace {
// Runs the race start as a counter going from 4 (armed) through 3, 2, 1 and 0 (go) to -1
// (finished). BeginCountdown arms it, and Update then takes at most one step a call, once the
// current step's wait is over, and restarts the step's clock. Going to 0 tells gameplay the
// countdown is done. StartNewMode supplies the racer without whom IsActive is false, though Update
// counts on regardless.
constexpr unsigned kClockStopped = 0x7FFFFFFFu;
const u32 kCountHide = bStringHash("HIDE");
constexpr const char* kTollBooths[] = {"EN_TollBoothArm_01", "EN_TollBoothArm_02", "EN_TollBoothArm_03",
                                       "EN_TollBoothArm_04"};
unsigned WorldNow() { return Sim::CallOr(0u, gHudCalls.mWorldTimer); }
} // namespace

Countdown::Countdown(const char* package) : HudElement(package) {
    if (Sim::CallOr(false, gHudCalls.mRaceExists)) {
        const int variant = Sim::CallOr(0, gHudCalls.mRaceVariant);
        // Read once here, so the choice of step sound holds for the element's whole life.
        mDragSounds = variant == 6 || variant == 7;
    }
    Refresh();
}

void Countdown::Refresh() {
    ReleaseObjects();
    mInstructionsShown = false;
    mGroup = FE::Object::FindObject(mPackage, FEHashUpper("321_GO_GROUP"));
    for (const char* group : {"321_GO_GROUP", "321GO_PULSE_GROUP", "MAIN_TICK_GROUP", "321_GO_TEXT_GROUP", "COUNTDOWN_RING"})
        RegisterGroup(FEHashUpper(group));
    mText = FE::Object::FindObject(mPackage, FEHashUpper("321_GO"));
}

void Countdown::StartNewMode(IPlayer* player, int) {
    // A player who fails one of these tests leaves the earlier mRacer in place.
    if (player && player->GetSimable() && Sim::CallOr(false, gHudCalls.mHasRacerInfo, static_cast<const IPlayer*>(player)))
        mRacer = player;
}

void Countdown::BeginCountdown(int silent) {
    // No step time is set, because the armed step waits for the stream and not for the clock.
    mCount = kArmed;
    mSilent = silent != 0;
    mInstructionsShown = false;
    Sim::Call(Sim::gPresentationCalls.mSetSoundControlState, true, 8, "Countdown");
}

bool Countdown::IsActive() const {
    if (!mGroup || !mText || !mRacer) return false;
    if (Sim::CallOr(false, gHudCalls.mRacerFinishReason, static_cast<const IPlayer*>(mRacer), 2)) return false;
    // Already false at go, since kGo is 0, although Update still has the instructions and the
    // hiding to do.
    return mCount > 0;
}

float Countdown::GetSecondsBeforeRaceStart() const {
    if (mCount == kArmed) return 3.0f;
    // With the count at 2 and 0.25 s gone, 1.75 s is left.
    if (mCount >= 1 && mCount <= 3) return float(mCount) - Elapsed(WorldNow());
    return 0.0f;
}

void Countdown::TollBooths(int a) {
    for (const char* booth : kTollBooths) Sim::Call(gHudCalls.mWorldAnimTrigger, booth, 0.0f, a, 0);
}

void Countdown::Update(IPlayer*) {
    if (!mGroup || !mText) return;
    const unsigned now = WorldNow();
    // The count is kept while the clock is stopped, so stepping goes on from it afterwards.
    if (now == 0 || now == kClockStopped) {
        FE::Object::SetScript(mGroup, kCountHide, true);
        mStepStart = 0;
        return;
    }
    // The flag makes this happen once per countdown; the 2.5 s must stay below kGoSeconds, or the
    // count would leave kGo first.
    if (!mInstructionsShown && mCount == kGo && Elapsed(now) >= kInstructionSeconds) {
        mInstructionsShown = true;
        Sim::Call(gHudCalls.mInstructionFlashers);
    }
    bool step = false;
    // The default of true lets the countdown start when no hook answers.
    if (mCount == kArmed) step = Sim::CallOr(true, gHudCalls.mNISStreamQueued);
    else if (mCount >= 1 && mCount <= 3) step = Elapsed(now) >= kStepSeconds;
    else if (mCount == kGo) step = Elapsed(now) >= kGoSeconds;
    if (!step) return;
    --mCount;
    const int sound = mDragSounds ? kDragSound : kSound;
    switch (mCount) {
    case 3:
    case 2:
    case 1: {
        static const char* const kScripts[] = {nullptr, "ONE", "TWO", "THREE"};
        // A silent countdown skips the visuals but still plays the sounds and keeps the timing.
        if (!mSilent) FE::Object::SetScript(mGroup, FEHashUpper(kScripts[mCount]), true);
        if (mCount == 3) TollBooths(1);
        Sim::Call(Sim::gPresentationCalls.mPlayUISound, sound);
        if (!mSilent) {
            FE::String::Printf(mText, "{0:d}", {FE::String::LocArg::Int(mCount)});
            OSReport("hud: %d\n", mCount);
        }
        // Counted from this update, not from when the step was due, so a late frame pushes the
        // later steps back too.
        mStepStart = now;
        break;
    }
    case kGo:
        if (!mSilent) {
            FE::Object::SetVisibility(mGroup, false);
            FE::Object::SetVisibility(mText, false);
        }
        // Sent for a silent countdown too, since gameplay waits on the step and not on the
        // display.
        MCountdownDone().Enqueue(Verude::kPortGameplay, 0);
        // Both the instructions' 2.5 s and the final 6 s are measured from here.
        mStepStart = now;
        TollBooths(0);
        Sim::Call(Sim::gPresentationCalls.mSetSoundControlState, false, 8, "NIS 321");
        Sim::Call(Sim::gPresentationCalls.mSetSoundControlState, false, 12, "HUDLoaded");
        break;
    default:
        FE::Object::SetScript(mGroup, kCountHide, true);
        mStepStart = 0;
        break;
    }
}
