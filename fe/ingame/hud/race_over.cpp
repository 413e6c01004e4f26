// The race-over verdict and its results timer, and the fade to black.
#include "fe/ingame/hud/race_over.h"

#include "data/dal_manager.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/localize.h"
#include "fe/ingame/hud/hud_calls.h"
#include "foundation/base/name_hash.h"
#include "messages/message_kinds.h"
#include "sim/iface/hook_call.h"

#include <cstdio>
#include <cstring>

namespace {
constexpr int kDalRaceTime = 1007, kDalPosition = 1054, kDalKnockedOut = 1061, kDalDrivingCamera = 2023,
              kDalEngineBlown = 2026, kDalDestroyed = 2027, kDalTimeLimit = 3004, kDalChallenge = 3018,
              kDalTimeLimited = 3019, kDalChallengeEvent = 3023;
constexpr unsigned kWorldClockStopped = 0x7FFFFFFFu;
constexpr int kResultsScreenRace = 3;
constexpr int kTimeFormatRace = 4; // Timer::PrintToString's race-time format

const char* Label(const char* name) { return Localize::GetLocalizedString(bStringHash(name)); }
} // namespace

RaceOverMessage::RaceOverMessage(UCOM::Object* owner, const char* package, int settingsIndex)
    : HudElement(package), IRaceOverMessage(owner), mSettingsIndex(settingsIndex) {}

// Tests run from the most specific end of a race to the plain result, and the first hit decides: a
// destroyed car that is also in first place still gives "HUD_TOTALLED". raceTime may be null, and
// it is filled before the first return, so it is set for every verdict.
const char* RaceOverMessage::VerdictLabel(float* raceTime) const {
    auto readInt = [this](int id) {
        int v = 0;
        gTheDALManager.GetInt(id, v, mSettingsIndex);
        return v;
    };
    float time = 0.0f;
    gTheDALManager.GetFloat(kDalRaceTime, time, mSettingsIndex);
    if (raceTime) *raceTime = time;
    if (readInt(kDalChallenge)) readInt(kDalChallengeEvent); // the challenge's event, not used further
    if (readInt(kDalDestroyed)) return "HUD_TOTALLED";
    if (readInt(kDalEngineBlown)) return "HUD_BLOWN_ENGINE";
    if (readInt(kDalKnockedOut)) return "HUD_KNOCKED_OUT";
    if (readInt(kDalTimeLimited)) {
        float limit = 0.0f;
        gTheDALManager.GetFloat(kDalTimeLimit, limit, mSettingsIndex);
        // With a limit of 120 s, a time of 120.0 counts as finished and 120.5 as time up. The
        // position is not consulted in these races.
        return time > limit ? "HUD_TIME_UP" : "HUD_FINISH_FIRST";
    }
    return readInt(kDalPosition) == 1 ? "HUD_FINISH_WINNER" : "HUD_FINISH_YOU_LOST";
}

// text must have room for kTextBytes; longer results are cut there.
void RaceOverMessage::ChooseMessage(char* text) const {
    float raceTime = 0.0f;
    const char* label = VerdictLabel(&raceTime);
    // Only the two verdicts decided by position carry the race time, and the label's contents tell
    // them apart from the others.
    const bool finish = std::strcmp(label, "HUD_FINISH_WINNER") == 0 || std::strcmp(label, "HUD_FINISH_YOU_LOST") == 0;
    if (!finish) {
        std::snprintf(text, kTextBytes, "%s", Label(label));
        return;
    }
    char time[32] = {};
    const int ticks = int(raceTime * 4000.0f + 0.5f);
    if (gHudCalls.mPrintTime) gHudCalls.mPrintTime(ticks, kTimeFormatRace, time);
    else std::snprintf(time, sizeof time, "%.2f", double(raceTime));
    std::snprintf(text, kTextBytes, "%s\n%s %s", Label(label), Label("HUD_YOUR_TIME"), time);
}

void RaceOverMessage::Update(IPlayer*) {
    const unsigned now = Sim::CallOr(0u, gHudCalls.mWorldTimer);
    if (mRequested) {
        int driving = 1;
        gTheDALManager.GetInt(kDalDrivingCamera, driving, mSettingsIndex);
        // The request stays pending, so each later update tries again. The verdict is worked out
        // when it is shown, not when it was requested.
        if (driving == 0) return; // shown once the driving camera is back
        char text[kTextBytes];
        ChooseMessage(text);
        mRequested = false;
        if (mStartResultsTimer) {
            mStartResultsTimer = false;
            // The results delay counts from the moment the message appears, not from the request.
            mResultsTimerStart = now;
        }
        Sim::Call(gHudCalls.mFlasherGeneric, mSettingsIndex, static_cast<const char*>(text), 0u,
                  bStringHash("ZOOMIN"), 1, 1, 3);
        return;
    }
    if (mResultsTimerStart == 0 || mResultsTimerStart == kWorldClockStopped) return;
    // The clock runs at 4000 ticks a second, so 5 s are 20000 ticks. The unsigned difference also
    // holds across a wrap: from 0xFFFFFF00 to 0x100 is 512 ticks.
    if (float(now - mResultsTimerStart) * 0.00025f < kResultsSeconds) return;
    // Stopped before the call, so the results are asked for once per timer.
    mResultsTimerStart = 0;
    Sim::Call(gHudCalls.mShowResults, kResultsScreenRace);
}

FeFadeToBlack::FeFadeToBlack(UCOM::Object* owner, const char* package, int)
    : HudElement(package), IFadeToBlack(owner) {
    mFadeObject = FE::Object::FindObject(package, bStringHash("FADE_TO_BLACK"));
    if (mFadeObject) mObjects.AddTail(mFadeObject);
}

void FeFadeToBlack::BeginFadeToBlack() {
    FE::Object::SetScript(mFadeObject, bStringHash("APPEAR"), true);
    mFading = true;
}

void FeFadeToBlack::EndFadeToBlack() {
    FE::Object::SetScript(mFadeObject, bStringHash("HIDE"), true);
    // Clearing the flag also cancels the notice: a fade ended before APPEAR has finished sends no
    // done message.
    mFading = false;
}

void FeFadeToBlack::Update(IPlayer*) {
    // The fade is complete once APPEAR is no longer running. mFading is cleared before sending, so
    // gameplay hears of each fade once.
    if (!mFading || FE::Object::IsScriptRunning(mFadeObject, bStringHash("APPEAR"))) return;
    mFading = false;
    MNotifyFadeToBlackDone().Send(Verude::kPortGameplay);
}
