// The staging meter's pieces, marker, grip bar and warnings.
#include "fe/ingame/hud/drag_staging_meter.h"

#include "data/dal_hud_source.h"
#include "data/dal_manager.h"
#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/localize.h"
#include "fe/ingame/hud/fe_hud.h"
#include "fe/ingame/hud/hud_calls.h"
#include "fe/ingame/hud/tachometer.h"
#include "foundation/base/name_hash.h"
#include "sim/iface/hook_call.h"
#include "sim/iface/presentation_calls.h"

#include <cmath>

namespace {

// Draws the staging display from one command, which StartNewMode sets up for the player and Update
// has refilled on every call. StartNewMode fixes the scale and the red zone's pieces; Update
// places the revs and the launch window on that scale, then handles the warnings, the grip bar and
// the window marker. The work on the staging timer comes last, because Update returns early when
// there is no such timer.
constexpr unsigned kStagingClockStopped = 0x7FFFFFFFu;
constexpr double kStagingTicksPerSecond = 4000.0;

bool StagingClockRuns(unsigned t) { return t != 0 && t != kStagingClockStopped; }

} // namespace

DragStagingMeter::DragStagingMeter(FEngHud* hud, const char* package) : CommandElement(hud, package, "HUD_Staging") {
    // The package numbers its pieces from 1 and the array from 0, hence the n - 1 here and in
    // Update.
    for (int n = 1; n <= kPieces; ++n)
        mPieces[n - 1] = FE::Object::FindObject(package, FE::String::HashString("STAGING_REVPIECE_%d", n));
    mGripBar = FE::Object::FindObject(package, kGripBar);
    mWindowMarker = FE::Object::FindObject(package, FEHash("GRIPWINDOWGROWTH"));
    using FE::String::LocArg;
    FE::String::LocSNPrintf(mWarningText, kWarning, "\n{0:s}", {LocArg::Text(Localize::GetLocalizedString(kWarningLabel))});
    RegisterGroup(FEHashUpper("DRAGSTAGINGGROUP"));
    const struct {
        const char* mObject;
        const char* mLabel;
    } labels[] = {{"FONT_ZQF_MENU", "HUD_STAGING_GRIP"}, {"FONT_ZQF_MENU_1", "HUD_SYMBOL_PLUS"}, {"FONT_ZQF_MENU_2", "HUD_SYMBOL_MINUS"}};
    for (const auto& l : labels)
        FE::String::Printf(package, FEHashUpper(l.mObject), "{0:s}",
                           {LocArg::Text(Localize::GetLocalizedString(bStringHash(l.mLabel)))});
}

void DragStagingMeter::StartNewMode(IPlayer* player, int eventType) {
    mCommand.SetupNewRaceMode(player, eventType);
    gTheDALManager.HandleCommand(&mCommand, -1);
    mScaleMax = HudRevScaleMax(mCommand.mMaxRPM);
    // The red zone starts at the redline, while mRedlinePiece comes from the maximum revs and is
    // the last piece not switched OFF.
    mRedStartPiece = HudRevPieceCeil(mCommand.mRedline, mScaleMax, kPieces);
    mRedlinePiece = HudRevPieceCeil(mCommand.mMaxRPM, mScaleMax, kPieces);
}

void DragStagingMeter::Update(IPlayer* player) {
    gTheDALManager.HandleCommand(&mCommand, -1);
    const int lit = HudRevPieceCeil(mCommand.mRPM, mScaleMax, kPieces);
    // The low end is rounded down so that a piece partly inside the window counts as green: 3050
    // on a scale of 8200 gives 15.25, so piece 15.
    const int low = int(std::floor(double(mCommand.mBoostLow) * kPieces / mScaleMax));
    const int high = HudRevPieceCeil(mCommand.mBoostHigh, mScaleMax, kPieces);
    for (int n = 1; n <= kPieces; ++n) {
        const bool on = n <= lit;
        // The window is tested first, so green wins where it overlaps the red zone.
        const char* script = low <= n && n <= high ? (on ? "ACTIVE GREEN" : "INACTIVE GREEN")
                             : n < mRedStartPiece  ? (on ? "ACTIVE" : "INACTIVE")
                             : n > mRedlinePiece   ? "OFF"
                                                   : (on ? "ACTIVE RED" : "INACTIVE RED");
        HudRunScript(mPieces[n - 1], bStringHash(script));
    }

    // Held in the red zone: warned of on every update past the first 2 s.
    const unsigned now = Sim::CallOr(0u, gHudCalls.mWorldTimer);
    if (lit >= mRedStartPiece) {
        // The start is kept while the revs stay in the red; restarting it on each update would
        // never let 2 s pass.
        if (!StagingClockRuns(mOverRevSince)) mOverRevSince = now;
        // The start is checked again because now may itself have been a stopped clock. The limit
        // is strict: 8000 ticks are exactly 2 s and give no warning, 8001 do.
        if (StagingClockRuns(mOverRevSince) && double(now - mOverRevSince) / kStagingTicksPerSecond > kOverRevSeconds)
            mHud->ShowFlasher(Localize::GetLocalizedString(kOverheatingLabel), bStringHash("OVERHEATING"), kPriority,
                              player, false);
    } else {
        mOverRevSince = 0;
    }

    if (const unsigned message = mCommand.GetStagingMessage()) {
        mHud->ShowFlasher(Localize::GetLocalizedString(message), bStringHash("FADEINYELLOW"), kPriority, player, false);
        Sim::Call(Sim::gPresentationCalls.mPlayUISound, kMessageSound);
    }

    FE::Object::SetScaleX(mGripBar, mCommand.mDragBoost);
    // Latched: once any grip is gained, the banner below stays off even if the bonus falls back to
    // 0.
    if (mCommand.mDragBoost > 0.0f) mGripGained = true;

    // Pieces become degrees on a half circle, the low edge moved back by half a piece. Low 15 and
    // high 20 give a = 63.7 and b = 87.8, so the marker is turned to 62.7 and its image to -64.9.
    const float a = (float(low) - 0.5f) / float(kPieces) * 180.0f, b = float(high) / float(kPieces) * 180.0f;
    FE::Object::SetRotationZ(mWindowMarker, a - 1.0f);
    FE::Object::SetMultiImageRot(mWindowMarker, 1.0f + (b - a - 90.0f));

    float left = 0.0f;
    DALHudSource* source = DALHud::GetSource();
    if (!source || !source->TimerTimeRemaining("staging", left)) return;
    if (left <= kWarnAt && !mGripGained && !mWarningShown) {
        mHud->ShowFlasher(mWarningText, bStringHash("REDGREEN"), kPriority, player, false);
        mWarningShown = true;
    }
    if (left <= kRedAt) HudRunScript(FE::Object::FindObject(mPackage, FEHashUpper("PRIMARY_SCORE_STRING")), bStringHash("RED"));
}
