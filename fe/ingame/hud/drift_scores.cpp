// The drift element's update: multiplier animations, meter, banner, the
// angle and partner texts, and the tandem role message.
#include "fe/ingame/hud/drift_scores.h"

#include "data/dal_hud_source.h"
#include "data/dal_manager.h"
#include "data/dal_race_source.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/localize.h"
#include "fe/ingame/hud/hud_calls.h"
#include "foundation/base/name_hash.h"
#include "sim/iface/hook_call.h"
#include "sim/iface/presentation_calls.h"

namespace {

using FE::String::LocArg;

constexpr int kDalLastAwardedMultiplier = 1077, kDalDriftCap = 2009, kDalShareOfDriftCap = 2010;
constexpr float kFreshStartPercent = 1.0f;
constexpr int kRoleIcon = 0, kRoleMode = 1, kRolePlacement = 1, kRolePriority = 2;

const u32 kDriftAppear = bStringHash("APPEAR"), kDriftHide = bStringHash("HIDE"), kDriftLeave = bStringHash("LEAVE");
const u32 kWinLeave = bStringHash("WIN_LEAVE"), kLoseLeave = bStringHash("LOSE_LEAVE");
const u32 kZoomInBlue = bStringHash("ZOOMINBLUE"), kPulseYellow = bStringHash("PULSEYELLOW");
const u32 kZoomInWhite = bStringHash("ZOOMINWHITE");
// Ordered from the lowest share to the highest. MeterZoneScript picks by position, so a new zone
// needs a new bound there too.
const u32 kZones[] = {bStringHash("RED_ZONE"), bStringHash("ORANGE_ZONE"), bStringHash("YELLOW_ZONE"),
                      bStringHash("GREEN_ZONE"), bStringHash("BLUE_ZONE")};

const char* DriftLabel(const char* name) { return Localize::GetLocalizedString(bStringHash(name)); }

FEObject* Group(const char* package, const char* name) { return FE::Object::FindObject(package, bStringHash(name)); }

} // namespace

DriftScores::DriftScores(FEngHud* hud, UCOM::Object* owner, const char* package)
    : HudDriftScores(hud, package), IDriftScores(owner) {
    mMultiplierGroup = Group(package, "X_MULTIPLIER_FLASHER");
    RegisterGroup(bStringHash("X_MULTIPLIER_FLASHER"));
    mHeaderGroup = Group(package, "HEADERSECONDARY_DRIFT");
    RegisterGroup(bStringHash("HEADERSECONDARY_DRIFT"));
    mMultiplierText = FE::Object::FindObject(package, bStringHashUpper("MULTIPLIER1"));
    mBannerText = FE::Object::FindObject(package, bStringHashUpper("HEADERSECONDARY_DRIFT2"));
    mMeter = Group(package, "DRIFT_METER_COLOR");
    mAngleText = Group(package, "DRIFT_ANGLE_GROUP");
    RegisterGroup(bStringHash("DRIFT_ANGLE_GROUP"));
    mDistanceText = Group(package, "DRIFT_DIST_TO_FRIEND_GROUP");
    RegisterGroup(bStringHash("DRIFT_DIST_TO_FRIEND_GROUP"));
    // Its leaves start hidden with the element.
    RegisterGroup(bStringHash("DRIFT_METER"));
}

u32 DriftScores::MeterZoneScript(float share) {
    if (share <= 0.2f) return kZones[0];
    if (share <= 0.4f) return kZones[1];
    if (share <= 0.6f) return kZones[2];
    if (share <= 0.8f) return kZones[3];
    return kZones[4];
}

void DriftScores::StartNewMode(IPlayer* player, int eventType) {
    mCommand.SetupNewRaceMode(player, eventType);
    if (eventType == kComboEventType)
        FE::String::Printf(mHeaderGroup, "{0:s}", {LocArg::Text(DriftLabel("HUD_DRIFT_COMBO_MULTIPLIER"))});
    if (eventType != kTandemEventType) FE::Object::SetVisibility(mDistanceText, false);
    // A fresh start shows the tandem role; a restart mid-race does not.
    DALRacerView r;
    // The lookup below fills the index, whose parity Update reads for the role. A false mRoleShown
    // means the message is still owed: progress 0.3 with no lap done leaves it false, while
    // progress 40 or a finished lap marks it as told.
    mRacerIndex = -1;
    // Without the player's record there is no role to tell.
    mRoleShown = !DALHud::PlayerRacer(player, mRacerIndex, r) ||
                 !(r.mHudPercent < kFreshStartPercent && r.mLapsCompleted == 0);
}

// Compares m with mLastMultiplier, which still holds the previous update's value. From 2 to 3 the
// appear animation and sound play again; from 3 to 2 the number changes without either.
void DriftScores::Multiplier(IPlayer* player, int m) {
    if (m >= 2) FE::String::Printf(mMultiplierText, "{0:d}", {LocArg::Int(m)});
    if (m < 2) {
        // Once a leave script has replaced APPEAR this test fails, so the leave animation is not
        // restarted on later updates. If the awarded multiplier cannot be read, the group stays in
        // APPEAR and the next update tries again.
        if (FE::Object::IsScriptSet(mMultiplierGroup, kDriftAppear)) {
            int last = 0;
            if (gTheDALManager.GetInt(kDalLastAwardedMultiplier, last, DALHud::SettingsIndex(player)))
                FE::Object::SetScript(mMultiplierGroup, last >= 2 ? kWinLeave : kLoseLeave, true);
        }
        if (!FE::Object::IsScriptSet(mHeaderGroup, kDriftHide)) FE::Object::SetScript(mHeaderGroup, kDriftHide, true);
    } else if (unsigned(m) > mLastMultiplier) {
        FE::Object::SetScript(mMultiplierGroup, kDriftAppear, true);
        Sim::Call(Sim::gPresentationCalls.mPlayUISound, kMultiplierSound);
        if (!FE::Object::IsScriptSet(mHeaderGroup, kDriftAppear)) FE::Object::SetScript(mHeaderGroup, kDriftAppear, true);
    }
}

void DriftScores::Meter(IPlayer* player) {
    const int index = DALHud::SettingsIndex(player);
    float share = 0.0f;
    if (!gTheDALManager.GetFloat(kDalShareOfDriftCap, share, index)) return;
    // The slide runs against the share: 0.25 gives 1.75 and a full 1.0 gives 1.0.
    FE::Object::SetMultiImageHorizontalSlide(mMeter, 2.0f - share);
    float cap = 0.0f;
    // When this read fails the slide has already moved, but the colour stays as it was.
    if (!gTheDALManager.GetFloat(kDalDriftCap, cap, index)) return;
    const u32 zone = MeterZoneScript(share);
    // Set on a change of zone alone; setting it on each update would keep restarting the colour
    // animation.
    if (!FE::Object::IsScriptSet(mMeter, zone)) FE::Object::SetScript(mMeter, zone, true);
}

void DriftScores::Banner() {
    // ShowPerfectEntryFlasher only raises this flag, and the next update consumes it here, so two
    // entries between updates count as one.
    if (mPerfectEntry) {
        // A second entry while the banner still zooms in neither restarts it nor sounds again.
        mPerfectEntry = false;
        if (!FE::Object::IsScriptSet(mBannerText, kZoomInBlue)) {
            FE::Object::SetScript(mBannerText, kZoomInBlue, true);
            Sim::Call(Sim::gPresentationCalls.mPlayUISound, kPerfectEntrySound);
        }
        FE::String::Printf(mBannerText, "{0:s}", {LocArg::Text(DriftLabel("HUD_DRIFT_PERFECT_ENTRY"))});
    } else if (FE::Object::IsScriptSet(mBannerText, kPulseYellow)) {
        // The banner is sent away once it has reached PULSEYELLOW, a script this class does not
        // start itself. In any other script it is left to play on.
        FE::Object::SetScript(mBannerText, kDriftLeave, true);
    }
}

void DriftScores::Update(IPlayer* player) {
    // Fills mCommand, from which the multiplier, angle, distance and race variant below are taken,
    // so it has to come first.
    gTheDALManager.HandleCommand(&mCommand, -1);
    const int m = mCommand.mMultiplier;
    Multiplier(player, m);
    Meter(player);
    Banner();
    // Mend: whole degrees and tenths of a metre in the formatter's own grammar.
    FE::String::Printf(mAngleText, "{0:f.0}", {LocArg::Decimal(double(mCommand.mSlipAngle))});
    FE::String::Printf(mDistanceText, "{0:f.1}", {LocArg::Decimal(double(mCommand.mSpareFloat))});
    // Stored after Multiplier has made its comparison; stored earlier, a rise would not be seen. A
    // negative value becomes 0, since cast to unsigned it would be huge and block later rises.
    mLastMultiplier = m > 0 ? unsigned(m) : 0u;
    if (!mRoleShown && mCommand.mRaceVariant == kTandemVariant) {
        // Index 0 is told it leads and index 1 that it follows. A failed lookup in StartNewMode
        // sets mRoleShown, so its index of -1 does not reach this test.
        const char* label = (mRacerIndex & 1) != 0 ? "HUD_DRIFT_FOLLOWER" : "HUD_DRIFT_LEADER";
        Sim::Call(gHudCalls.mFlasherGeneric, DALHud::SettingsIndex(player), DriftLabel(label), unsigned(kRoleIcon),
                  kZoomInWhite, kRoleMode, kRolePlacement, kRolePriority);
        mRoleShown = true;
    }
}
