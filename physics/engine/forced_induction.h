// The engine's forced induction: a relative torque gain that builds with
// throttle, engine speed and time by the induction type, with the boost
// pressure, spool and valve states the sound and the HUD show. And the
// nitrous: a torque multiplier while a bottle burns, bottle after bottle.
// The engine owns one of each and ticks them.
#pragma once
#include "foundation/ucom/ucom.h"
#include "physics/engine/engine_format.h"
#include "physics/vehicle/vehicle_format.h"

class ForcedInduction : public UCOM::Object {
public:
    ForcedInduction() : UCOM::Object(1) {}
    virtual ~ForcedInduction() = default;

    void SetInduction(const Attrib::Gen::forced_induction& induction) { mInduction = induction; }
    const Attrib::Gen::forced_induction& GetInduction() const { return mInduction; }
    // rpm the smoothed engine speed, throttle the effective one. human is not read.
    void Update(const Attrib::Gen::vehicle& vehicle, float rpm, float throttle, bool human, float dT);

    int GetInductionType() const { return mType; }
    float GetSpool() const { return mSpool; }
    float GetCurrentPSI() const { return mPressure; }
    float GetMaxPSI() const { return mInduction.GetLayout().PSI_MAX; }
    bool HasBlowoffValve() const { return mInduction.GetLayout().HAS_BLOWOFF != 0; }
    bool HasBypassValve() const { return mInduction.GetLayout().HAS_BYPASS != 0; }
    float GetRelativeTorqueGain() const { return mGain; }
    float GetBypassPosition() const { return mBypass; }
    bool IsBlowoffOpened() const { return mBlowoffOpen; }
    bool IsWastegateOpened() const { return mWastegateOpen; }

private:
    // The share of the boost the throttle lets through between the thresholds.
    float ThrottleBypass(float throttle) const;

    Attrib::Gen::forced_induction mInduction;
    float mBypass = 0.0f;
    bool mBlowoffOpen = false;
    bool mWastegateOpen = false;
    float mGain = 0.0f;
    float mSpool = 0.0f;
    float mSpoolLimit = 0.0f;
    float mPressure = 0.0f; // psi
    int mType = 0;
    float mTimeOpen = 0.0f, mTimeClosed = 0.0f; // s, of the blow-off valve
};

class Nitrous {
public:
    // Re-reads the collection; the bottles are filled by Charge.
    void SetAttributes(const Attrib::Gen::nos& nos) { mNos = nos; }
    bool HasNOS() const;
    // Refills the bottles not yet opened; the one burning is left alone.
    void Charge();
    // One engine tick; the torque multiplier. wanted is the driver's button;
    // gear, throttle and blown say whether nitrous may open; modifier is the
    // player's nitrous modifier (1 without a player), catchup the AI's catch-up
    // cheat (0 without one).
    float Update(float dT, bool wanted, int gear, float throttle, bool blown, float modifier, float catchup);
    // The multiplier back to 1 and the level to 0; bottles and what is left stay.
    void Reset() {
        mBoost = 1.0f;
        mLevel = 0.0f;
    }

    float GetCapacity() const { return mLeft; }
    bool IsEngaged() const { return mLevel > 0.999999f; }
    float GetPressure() const { return 1.0f - mLevel; }
    float GetFlowRate() const { return mNos.GetLayout().FLOW_RATE; }
    float GetBoost() const { return mBoost; }
    int GetNumStages() const { return mBottles; }
    float GetLevel() const { return mLevel; }

private:
    Attrib::Gen::nos mNos;
    float mLeft = 0.0f;  // of the current bottle
    float mLevel = 0.0f;
    int mBottles = 0;    // not yet opened
    float mBoost = 1.0f;
};
