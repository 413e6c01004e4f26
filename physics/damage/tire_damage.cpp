// Tyre punctures, blow-outs and wheel damage.
#include "physics/damage/tire_damage.h"

// A tyre already punctured or blown is refused, so a second puncture cannot restart the deflation
// time.
bool TireDamage::Puncture(unsigned w, bool runflat) {
    if (w >= kWheels || mTire[w] != kIntact) return false;
    mTire[w] = kPunctured;
    mTimeLeft[w] = runflat ? kRunflatDeflateTime : kDeflateTime;
    return true;
}

unsigned TireDamage::Deflate(float dt) {
    unsigned blown = 0;
    for (unsigned w = 0; w < kWheels; ++w) {
        if (mTire[w] != kPunctured || !(mTimeLeft[w] > 0.0f)) continue;
        mTimeLeft[w] -= dt;
        if (!(mTimeLeft[w] < 0.0f)) continue;
        // Leaving kPunctured makes later calls pass over this tyre, so its blow-out is reported
        // once.
        mTire[w] = kBlown;
        mTimeLeft[w] = 0.0f;
        // Bit w stands for tyre w: tyres 0 and 2 blowing together return 5.
        blown |= 1u << w;
    }
    return blown;
}

void TireDamage::DamageWheel(unsigned w) {
    if (w < kWheels) mWheel[w] = 1;
}

void TireDamage::Reset() { *this = TireDamage{}; }

unsigned TireDamage::GetNumBlowouts() const {
    unsigned n = 0;
    for (u8 t : mTire) n += t == kBlown;
    return n;
}

unsigned TireDamage::GetNumDamagedWheels() const {
    unsigned n = 0;
    for (u8 w : mWheel) n += w == 1;
    return n;
}
