// The nitrous, boost and wheel gauges.
#include "fe/ingame/hud/car_gauges.h"

#include "data/dal_hud_source.h"
#include "data/dal_manager.h"
#include "data/dal_vehicle_commands.h"
#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_object_api.h"
#include "fe/ingame/hud/hud_calls.h"
#include "fe/ingame/hud/tachometer.h"
#include "foundation/base/name_hash.h"
#include "sim/iface/hook_call.h"

namespace {

// Drives three gauges the same way: the constructor looks up the screen objects and measures what
// it needs, then each Update reads fresh figures through the data manager and turns them into
// sizes, angles and scripts. The nitrous gauge settles at construction whether it is a bar or a
// dial. The boost gauge also needs StartNewMode to have read the maximum before its updates do
// anything.
constexpr int kGaugeIdWheelAngle = 2008, kGaugeIdBoost = 2011, kGaugeIdMaxBoost = 2012, kGaugeIdWheelInRange = 2033,
              kGaugeIdSplitScreen = 3035;
constexpr float kGaugeWheelTurn = 90.0f;

FEObject* GaugeObject(const char* package, const char* name) { return FE::Object::FindObject(package, bStringHash(name)); }

} // namespace

// Nitrous ----------------------------------------------------------------------

NitrousGauge::NitrousGauge(FEngHud*, const char* package) : HudElement(package) {
    RegisterGroup(bStringHash("NOS_GAUGE"));
    mCountText = FE::Object::FindObject(package, kCountText);
    mBar = GaugeObject(package, "NOS_CHARGE_BAR");
    float top = 0.0f, height = 0.0f;
    // The full width is measured here because Update resizes the bar; measuring it later would
    // scale a width already scaled.
    FE::Object::GetSize(mBar, mSpan, height);
    FE::Object::GetTopLeft(mBar, mBarLeft, top);
    const int variant = Sim::CallOr(0, gHudCalls.mRaceVariant);
    int split = 0;
    gTheDALManager.GetInt(kGaugeIdSplitScreen, split, -1);
    // Only a multi-image has the pivot the dial turns by.
    if ((variant == 6 || variant == 7) && split == 0 && mBar && mBar->mType == FE_MultiImage && mBar->mData) {
        mDial = mBar;
        // For the dial the span is the pivot's y instead of the width, and Update reads it as the
        // sweep of the rotation.
        mSpan = mDial->mData->Pivot.y;
        RegisterGroup(FEHash("NOS_GAUGE_2"));
    }
}

void NitrousGauge::Update(IPlayer* player) {
    DALVehicleCommands::GetIngameNos nos(player);
    gTheDALManager.HandleCommand(&nos, -1);
    FE::String::Printf(mCountText, "{0:d}", {FE::String::LocArg::Int(nos.mStages)});
    const float level = nos.mAmount;
    const bool engaged = nos.mNotEngaged; // the command's third figure: the bottle is spent
    // The flag wins over the level: when it is set the gauge takes its full-charge position and
    // the EMPTY script alone tells it apart. GLOW needs a level of exactly 1.
    const unsigned script = bStringHash(engaged ? "EMPTY" : level == 1.0f ? "GLOW" : "DIM");
    if (mDial) {
        // A full charge gives 0 and an empty one -mSpan: with a span of 90, a level of 0.25 gives
        // 22.5 - 90 = -67.5.
        FE::Object::SetMultiImageRot(mDial, engaged ? 0.0f : level * mSpan - mSpan);
        FE::Object::SetScript(mDial, script, false);
        return;
    }
    if (!mBar) return;
    float width = 0.0f, height = 0.0f;
    FE::Object::GetSize(mBar, width, height);
    FE::Object::SetSize(mBar, engaged ? mSpan : mSpan * level, height);
    FE::Object::SetTopLeftX(mBar, mBarLeft);
    FE::Object::SetScript(mBar, script, false);
}

// Boost ------------------------------------------------------------------------

BoostGauge::BoostGauge(const char* package) : HudElement(package) {
    RegisterGroup(bStringHash("BOOSTGROUP"));
    for (int i = 0; i < kPieces; ++i) mPieces[i] = FE::Object::FindObject(package, FE::String::HashString("BOOSTPIECE_%d", i + 1));
}

void BoostGauge::StartNewMode(IPlayer* player, int) {
    // Cleared first so that the last mode's maximum cannot carry over if the read supplies
    // nothing.
    mMaxBoost = 0.0f;
    gTheDALManager.GetFloat(kGaugeIdMaxBoost, mMaxBoost, DALHud::SettingsIndex(player));
}

void BoostGauge::Update(IPlayer* player) {
    // Zero means no maximum is known; leaving here also keeps the division below from dividing by
    // zero.
    if (mMaxBoost == 0.0f) return;
    float boost = 0.0f;
    gTheDALManager.GetFloat(kGaugeIdBoost, boost, DALHud::SettingsIndex(player));
    // Truncated, so a piece lights only when its whole sixteenth is reached: with a maximum of 20,
    // a boost of 10 lights 8 pieces and 9.9 (7.92) lights 7.
    const int lit = int(16.0f * boost / mMaxBoost);
    for (int i = 0; i < kPieces; ++i) HudRunScript(mPieces[i], bStringHash(i < lit ? "ACTIVE" : "INACTIVE"));
}

// Wheel ------------------------------------------------------------------------

RevolutionWheel::RevolutionWheel(const char* package) : HudElement(package) {
    RegisterGroup(bStringHash("STEERING_WHEEL_GROUP"));
    mWheelGroup = GaugeObject(package, "STEERING_WHEEL_GROUP");
    mWheel = GaugeObject(package, "HUD_WII_STEERING_WHEEL");
    mArrowhead = GaugeObject(package, "HIGHLIGHT_BAR_ARROWHEAD");
    if (mArrowhead) mObjects.AddTail(mArrowhead);
}

void RevolutionWheel::Update(IPlayer* player) {
    const int index = DALHud::SettingsIndex(player);
    float angle = 0.0f;
    int inRange = 0;
    // Both reads must succeed, or the wheel keeps its last pose.
    if (!gTheDALManager.GetFloat(kGaugeIdWheelAngle, angle, index) || !gTheDALManager.GetInt(kGaugeIdWheelInRange, inRange, index))
        return;
    if (!inRange) {
        for (FEObject* o : {mWheel, mArrowhead}) FE::Object::SetScript(o, bStringHash("OUT_OF_RANGE"), true);
        return;
    }
    FE::Object::SetRotationZ(mWheelGroup, kGaugeWheelTurn * angle);
    FE::Object::SetScript(mWheel, bStringHash("INIT"), true);
    // The arrowhead is ON at an angle of exactly 0, with no tolerance around it.
    FE::Object::SetScript(mArrowhead, bStringHash(angle == 0.0f ? "ON" : "OFF"), true);
}
