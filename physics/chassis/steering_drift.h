// The drift discipline's steering: the racing design with a 75 degree lock, its
// own counter-steer rules, and a drift assist that blends in a PID regulator
// steering the slip angle towards a target drift angle read from the road ahead.
#pragma once
#include "foundation/math/pid_error.h"
#include "physics/chassis/steering.h"

// What the drift assist reads of the road through the car's AI link: the
// road curvature ahead and the drive-to navigation's cookie trail. The chassis
// supplies it; a model without one steers by the mended fallback (no road).
class IDriftRoad {
public:
    struct Cookie {
        UMath::Vector3 mPosition; // world
        UMath::Vector3 mLeft;     // gate end A (x and z used)
        UMath::Vector3 mRight;    // gate end B
    };
    virtual float GetRoadCurvature() const = 0;
    virtual int GetCookieIndex() const = 0;       // the drive-to navigation's current cookie
    virtual int GetCookieCount() const = 0;       // cookies in the trail
    virtual Cookie NthOldest(int n) const = 0;    // 0 <= n < count
    virtual UMath::Vector3 GetCarPosition() const = 0;

protected:
    ~IDriftRoad() = default;
};

class SteeringDrift : public SteeringHuman {
public:
    enum DriftState { kNoDrift = 0, kDriftStarting = 1, kDriftEnding = 2, kDrifting = 3 };

    SteeringDrift();

    int GetDriftState() const override { return mDriftState; }
    void Reset() override;
    void Update(const HumanSteeringInputs& in, float dT) override;
    bool CalcFFBSteeringState(FFBSteeringState& s) const override;
    float CalculateSteeringRired(const HumanSteeringInputs& in) override { return SteeringRiredFor(in, 0.2083335f); }
    float CalculateMaxSteering(const HumanSteeringInputs& in) override;

    float AIHelpedSteering(const HumanSteeringInputs& in, float angle, float assistLevel);
    float PIDCalcSteeringDirection(const HumanSteeringInputs& in);
    // Writes the unit road direction; false (D = forward, result 0) when the
    // trail is too short to read.
    float CalcVelocityToRoadNetworkAngle(const HumanSteeringInputs& in, UMath::Vector3& roadDirection,
                                         bool* readable = nullptr) const;

    void SetRoad(const IDriftRoad* road) { mRoad = road; }
    float GetRecoveryTimer() const { return mRecoveryTimer; }

private:
    PidError mError;  // never reset after construction
    int mDriftState = kNoDrift;
    float mRecoveryTimer = 0.0f; // s in state 2
    const IDriftRoad* mRoad = nullptr;
};
