// A car's overall damage value (0 intact, 3.0 wrecked): raised by hard
// collisions, weighted by where the hit lands, set to 3.0 by a roll-over. The
// attachment system holds one per car and announces each rise; this is the
// rating it applies to one collision record.
#pragma once
#include "foundation/math/umath.h"
#include "platform/os_types.h"

class OverallDamage {
public:
    static constexpr unsigned kMaxParts = 31;
    static constexpr u8 kPartState = 7;
    static constexpr float kWrecked = 3.0f;
    static constexpr float kFullScaleSpeed = 55.87875f; // m/s (125 mph) for 3 damage units
    enum Sides : u32 { kLeft = 0x1, kRight = 0x2, kFront = 0x4, kRear = 0x8 };

    struct Weights {
        float mFront = 0.0f, mRear = 0.0f, mSide = 0.0f;
    };
    // One collision of the car, as the rating reads it.
    struct Hit {
        bool mGround = false;             // a ground record
        UMath::Vector3 mClosingVelocity{}; // m/s
        UMath::Vector3 mNormal{};          // as the record holds it, whichever side the car is
        float mUpY = 1.0f;                 // y of the car's up axis
        // Masses, when both sides have rigid bodies (else 0 and no ratio).
        float mOwnMass = 0.0f, mOtherMass = 0.0f;
        bool mVehicle = false; // the car offers a vehicle: the weights follow the direction
        UMath::Vector3 mForward{0, 0, 1}, mRight{1, 0, 0};
    };
    struct Result {
        bool mSend = false;  // the value rose (or the car rolled): announce it
        bool mRolled = false; // the car is to be destroyed
        u32 mSides = 0;
    };

    Result OnHit(const Hit& hit, const Weights& weights, float minimumSpeed);
    void Reset() { mValue = 0.0f; }

    float GetValue() const { return mValue; }
    const u8* GetParts() const { return mParts; }
    unsigned GetPartCount() const { return mPartCount; }

private:
    float mValue = 0.0f;
    u8 mParts[kMaxParts] = {};
    u8 mPartCount = 0;
};
