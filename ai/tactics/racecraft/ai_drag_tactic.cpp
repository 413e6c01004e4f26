// The drag racer's single tactic: a fixed lane through the launch, a slow
// drift and a little weave at speed, its own gear changes and one nitrous
// decision a race.
#include "ai/ai_vehicle.h"
#include "ai/tactics/racecraft/ai_tactics.h"
#include "gameplay/race/race_parameters.h"
#include "gameplay/race/race_status.h"
#include "gameplay/race/racer_info.h"
#include "sim/iface/chassis.h"
#include "sim/iface/engine.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"

#include <algorithm>

AITactic* AIDragTactic::Construct(AITacticParams* params) { return new AIDragTactic(*params); }

// Scoring has a side effect: once racer info is found, the drag throttle is switched to match the
// result. The earlier returns leave it as it was.
float AIDragTactic::GetScore() {
    if (mVehicle == nullptr || mVehicle->IsDragStaging()) return 0.0f;
    const GRacerInfo* info = AITactics::RacerInfo(mOwner);
    if (info == nullptr) return 0.0f;
    const int state = info->GetState();
    // States 5 to 9 inclusive score 1; 4 and 10 score 0.
    const float score = state >= 5 && state <= 9 ? 1.0f : 0.0f;
    if (mAI != nullptr) mAI->SetUseDragThrottle(score > 0.0f);
    return score;
}

void AIDragTactic::BeginTactic() {
    if (mAI == nullptr) return;
    if (mAI->GetGates().count > 0) {
        mAI->SetDynamicGateCount(5);
        // The lane is measured before the target line is set, so the car holds the lane it stands
        // in instead of steering to a preset one.
        AITactics::CurrentLaneFraction(*mAI, mLaneFraction);
        mAI->SetTargetLineOffset(mLaneFraction);
        mAI->CopyLineToGates(mLaneFraction, 0, int(mAI->GetGates().count), true, true);
        mAI->SetUseDragThrottle(false);
        if (ITransmission* gearbox = UCOM::QueryInterface<ITransmission>(mOwner)) gearbox->Shift(G_NEUTRAL);
    }
    // Outside the gate check, so automatic shifting is off for the whole tactic even when it
    // begins without gates. FinishTactic turns it on again.
    mAI->SetAutomaticShift(false);
}

void AIDragTactic::FinishTactic() {
    if (mAI == nullptr) return;
    mAI->SetUseDragThrottle(false);
    mAI->SetAutomaticShift(true);
}

void AIDragTactic::Update(float dT) {
    if (mAI == nullptr || mAI->GetGates().count == 0) return;
    const IRigidBody* body = mOwner->GetRigidBody();
    const IChassis* chassis = UCOM::QueryInterface<IChassis>(mOwner);
    // Zero compression on wheel 0 or 1 counts as the front being in the air. A car without a
    // chassis interface counts as grounded.
    const bool frontInAir = chassis != nullptr && (chassis->GetCompression(0) == 0.0f || chassis->GetCompression(1) == 0.0f);
    float measured = 0.5f;
    AITactics::CurrentLaneFraction(*mAI, measured);
    const float speed = body != nullptr ? body->GetRired() : 0.0f;
    if (racecraft::DragLaneStep(mLaneFraction, mDriftTimer, speed, frontInAir, measured, dT))
        mAI->SetDynamicGateCount(5);
    DefaultCollisionResolution();
    GRaceParameters* race = GRaceStatus::fObj != nullptr ? GRaceStatus::fObj->GetRaceParameters() : nullptr;
    // Must come before DoNOS, which overwrites mLastGear. In the other order the weave would not
    // notice a gear change.
    if (race == nullptr || racecraft::DragWeaves(int(race->GetRaceType()))) DontDriveStraight(dT);
    DoNOS(dT);
    mAI->SetUseDragThrottle(true);
}

void AIDragTactic::DontDriveStraight(float dT) {
    const IRigidBody* body = mOwner->GetRigidBody();
    const float speed = body != nullptr ? body->GetRired() : 0.0f;
    // At low speed, or with no race status, the car keeps its lane: full force, with the line
    // copied to all gates.
    if (GRaceStatus::fObj == nullptr || speed <= 15.0f) {
        mAI->SetTargetLineOffset(mLaneFraction);
        mAI->SetTargetLineOffsetForce(1.0f);
        mAI->CopyLineToGates(mLaneFraction, 0, int(mAI->GetGates().count), true, true);
        return;
    }
    const GRacerInfo* info = AITactics::RacerInfo(mOwner);
    if (info == nullptr) return;
    const float p = info->GetHudPctRaceComplete() / 100.0f;
    if (p < 0.9f) {
        const ITransmission* gearbox = UCOM::QueryInterface<ITransmission>(mOwner);
        // Without a gearbox the last gear stands in, so no change is seen and only the timer can
        // redraw the direction.
        const int gear = gearbox != nullptr ? int(gearbox->GetGear()) : mLastGear;
        // Tested before the timer is reduced, so a timer that runs out now causes a redraw on the
        // next update. From 0.05 with a dT of 0.1 it drops to -0.05 first, and the following call
        // redraws.
        const bool expired = mWeaveTimer < 0.0f;
        mWeaveTimer -= dT;
        if (expired || gear != mLastGear) {
            mWeaveDirection = racecraft::Draw() > 0.5f ? 1.0f : -1.0f;
            mWeaveTimer = racecraft::DrawUpTo(2.5f);
        }
        const Attrib::Gen::aggression& a = mAI->GetAggression();
        mWeaveOffset = racecraft::WeaveStep(mWeaveOffset, mLaneFraction, mWeaveDirection,
                                            a.Keyed(Attrib::Gen::kWeaveRateLow), a.Keyed(Attrib::Gen::kWeaveRateHigh),
                                            racecraft::Draw());
        mAI->SetTargetLineOffset(mLaneFraction + mWeaveOffset);
        mAI->SetTargetLineOffsetForce(1.0f);
    } else {
        // Fades the last weave offset out over the final tenth. At p = 0.95, t is 0.5 and half the
        // offset remains; at 1.0 none does.
        const float t = 10.0f * (p - 0.9f);
        mAI->SetTargetLineOffset(t > 1.0f ? mLaneFraction : mLaneFraction + (1.0f - t) * mWeaveOffset);
        mAI->SetTargetLineOffsetForce(0.01f);
    }
}

void AIDragTactic::DoNOS(float) {
    const ITransmission* gearbox = UCOM::QueryInterface<ITransmission>(mOwner);
    if (gearbox == nullptr || mAI == nullptr) return;
    const int gear = int(gearbox->GetGear());
    const float threshold = mAI->GetAggression().Keyed(Attrib::Gen::kDragNosThreshold);
    // The previous decision goes in with both gears and the result is stored back, so mLastGear
    // may be updated only after this call.
    mNosDecided = racecraft::RollDragNos(gear, mLastGear, mNosDecided, threshold, [] { return racecraft::Draw(); });
    mLastGear = gear;
    const IRigidBody* body = mOwner->GetRigidBody();
    // The decision alone does not fire it: the speed and readiness tests are repeated on each
    // update while the decision stands.
    if (mNosDecided && body != nullptr && body->GetRired() >= 13.8889f && AITactics::NosReady(mOwner))
        mAI->SetControlNOS(true);
}
