// Shock from impacts and its recovery.
#include "physics/damage/damage_shock.h"

void DamageShock::SetInShock(float x) {
    if (!(mRecoveryTime > 0.0f) || !(x > 0.2f)) return;
    const float raised = x > mShock ? x : mShock;
    mShock = raised < 1.0f ? raised : 1.0f;
}

void DamageShock::SetShockForce(float impulse, float mass) {
    // A car without mass has no velocity change to compare.
    if (!(impulse > 0.0f) || !(mReferenceDV > 0.0f) || !(mass > 0.0f)) return;
    SetInShock((impulse / mass) / mReferenceDV);
}

void DamageShock::Update(float dt) {
    if (!(mShock > 0.0f) || !(mRecoveryTime > 0.0f)) {
        mShock = 0.0f;
        return;
    }
    mShock -= dt / mRecoveryTime;
    if (mShock < 0.0f) mShock = 0.0f;
}
