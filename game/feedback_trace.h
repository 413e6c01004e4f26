// The rumble trace (--trace-rumble): a local player's feedback reports pass
// through it to the controller unchanged, and each feedback update prints one
// line of what it reported (steering, each wheel's shock, slip and skid, rpm,
// shift advice, nitrous, engine) and what the controller's motor then does;
// hits, pauses and resumes print their own lines. It only reads: the rumble,
// and so the run, is the same with it on or off.
#pragma once
#include "input/feedback.h"

class FeedbackTrace final : public IFeedback {
public:
    static bool sEnabled;
    static constexpr int kWheels = 4; // wheels past the fourth are passed on, not printed

    // The controller the reports go on to, and the player's settings index printed.
    void Bind(IFeedback* target, int player) { mTarget = target, mPlayer = player; }

    void PauseEffects() override;
    void ResumeEffects() override;
    void ResetEffects() override { mTarget->ResetEffects(); }
    void BeginUpdate() override;
    void EndUpdate() override;
    void UpdateRoadNoise(bool on, const SimSurface& surface, float v) override {
        mTarget->UpdateRoadNoise(on, surface, v);
    }
    void UpdateTireSkid(const SimSurface& surface, float angle, float low, float high, float share) override;
    void UpdateTireSlip(const SimSurface& surface, float slip, float threshold) override;
    void UpdateRPM(float rpm, float unused, float gas) override;
    void UpdateShiftPotential(ShiftPotential potential) override;
    void UpdateNOS(bool on, float capacity) override;
    void UpdateEngineBlown(bool blown) override;
    void UpdateShifting(bool shifting) override;
    void UpdateDrafting(const IDrafter& drafter) override { mTarget->UpdateDrafting(drafter); }
    void UpdateDrifSlip(const SimSurface& surface, float a, float b) override { mTarget->UpdateDrifSlip(surface, a, b); }
    void UpdateDrifSkid(const SimSurface& surface, float angle, float b, float c) override;
    void UpdateSteering(float steering) override;
    void UpdateShockDigression(int wheel, float shock, const SimSurface& surface) override;
    void ReportCollision(const Sim::Collision::Info& info, bool mine, const UMath::Vector3& impulse) override;

private:
    // What the controller's motor is doing after a report, for the line's end.
    void MotorText(char* out, int size) const;

    IFeedback* mTarget = nullptr;
    int mPlayer = -1;
    bool mPaused = false; // a pause prints once, not every update it lasts
    // The current update's reports.
    float mSteering = 0.0f;
    float mShock[kWheels] = {};
    float mSlip[kWheels] = {};
    float mSlipThreshold = 0.0f;
    float mSkid[kWheels] = {};
    float mLoadShare[kWheels] = {};
    float mDrift[kWheels] = {};
    int mShocks = 0, mSlips = 0, mSkids = 0, mDrifts = 0;
    float mRpm = 0.0f, mGas = 0.0f;
    int mShiftPotential = 0;
    bool mHasNOS = false, mNOSOn = false;
    float mNOSCapacity = 0.0f;
    int mEngineBlown = -1; // -1 not reported (a car without engine damage reports shifting)
    int mShifting = -1;
};
