// The tyre and wheel damage a racing car keeps: four tyres that go from intact
// to punctured (deflating) to blown out, and four wheel-damage flags. The
// racer's damage behaviour owns one and fires the puncture and blow-out events.
#pragma once
#include "platform/os_types.h"

class TireDamage {
public:
    static constexpr unsigned kWheels = 4;
    enum State : u8 { kIntact = 0, kPunctured = 1, kBlown = 2 };
    static constexpr float kDeflateTime = 0.15f;        // s from puncture to blow-out
    static constexpr float kRunflatDeflateTime = 180.0f; // s, on run-flat tyres

    // False (nothing changes) unless w < 4 and the tyre is intact.
    bool Puncture(unsigned w, bool runflat);
    // Deflates the punctured tyres by dt; a bit per tyre that blew out in this step.
    unsigned Deflate(float dt);
    void DamageWheel(unsigned w); // w >= 4 ignored
    void Reset();

    State GetTireDamage(unsigned w) const { return w < kWheels ? State(mTire[w]) : kIntact; }
    unsigned GetNumBlowouts() const;
    u8 GetWheelDamage(unsigned w) const { return w < kWheels ? mWheel[w] : 0; }
    unsigned GetNumDamagedWheels() const;
    float GetTimeLeft(unsigned w) const { return w < kWheels ? mTimeLeft[w] : 0.0f; }

private:
    u8 mTire[kWheels] = {};
    float mTimeLeft[kWheels] = {}; // s of deflation left
    u8 mWheel[kWheels] = {};       // 1: damaged
};
