// A car's shock: the driving model's short loss of control after a hard hit,
// 0..1, raised by impacts and recovering linearly over the car's recovery time.
#pragma once

class DamageShock {
public:
    // recoveryTime: s from full shock to none; 0 or less turns shock off.
    // referenceDV: the velocity change, m/s, that counts as full shock.
    DamageShock(float recoveryTime, float referenceDV) : mRecoveryTime(recoveryTime), mReferenceDV(referenceDV) {}

    // Values of 0.2 or less are ignored; shock only rises, up to 1.
    void SetInShock(float x);
    // An impulse (N s) on a car of mass kg, as a share of the reference change.
    void SetShockForce(float impulse, float mass);
    void Update(float dt);
    void Reset() { mShock = 0.0f; }
    float InShock() const { return mShock; }

private:
    float mRecoveryTime;
    float mReferenceDV;
    float mShock = 0.0f;
};
