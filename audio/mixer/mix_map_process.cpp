// One frame of the mix: curves, mix controls, positional controls, event
// envelopes, sub and master channels, then the output blocks, all over the
// pointers the build prepared. Integer arithmetic but for the envelope clocks
// and the positional fractions; nothing is allocated.
#include "audio/mixer/mix_map.h"
#include "audio/mixer/mix_shape.h"
#include "audio/mixer/mixmap_format.h"

#include <algorithm>

using namespace MixMapFormat;
using namespace mixmap_detail;
using namespace ZqfMixShape;

namespace {

// Stored times are multiples of 16.66667 ms, so a time of one unit still lies above this and only
// a zero time falls below.
constexpr float kShortTime = 16.666f; // just under one stored unit
constexpr float kDopplerSmoothing = 0.2f;
// A phase change continues in the same frame; retriggering can bounce between
// attack and release, so a frame takes at most this many changes.
constexpr int kMaxPhaseChanges = 8;

// Multiplies Q15 factors, dropping 15 bits after each step so that the product stays within an
// int. Two factors of 16384 give 16383 and then 8191. An empty list gives 32767.
int ScaleProduct(const Ref* refs, int n) {
    int p = 32767;
    for (int k = 0; k < n; ++k) p = (p * *refs[k].p) >> 15;
    return p;
}

eMIXTABLEID Kind(int k) { return eMIXTABLEID(k); }

void ClearAll(EvtCtl& e) {
    e.phase = 0;
    e.t = e.t0 = 0.0f;
    e.s0 = 0;
    e.level = 0;
    e.value = 0;
}

// Starts a phase at time x, which need not be 0: a phase can be joined partway. Progress is then
// measured from x, and start is the value the phase moves away from.
void Enter(EvtCtl& e, int phase, float x, int start) {
    e.phase = phase;
    e.t = e.t0 = x;
    e.s0 = start;
}

// Share of the phase done since it was entered. Entered at 100 with an end at 500, time 300 gives
// 0.5. When no time is left the division is skipped.
float Fraction(const EvtCtl& e, float T) { return T - e.t0 <= 0.0f ? e.t - e.t0 : (e.t - e.t0) / (T - e.t0); }

// Two 16-bit slots share a word, the odd one in the upper half: slot 5 is the upper half of word
// 2. The other half is kept, and a negative value is stored in two's complement.
void WriteSlot(uint32_t* block, int slot, int value) {
    uint32_t& w = block[slot / 2];
    const uint32_t v = uint32_t(value) & 0xFFFF;
    w = (slot & 1) ? (w & 0x0000FFFFu) | (v << 16) : (w & 0xFFFF0000u) | v;
}

} // namespace

// Phases are 0 idle, 1 attack, 2 decay, 3 sustain and 4 release. The clock moves once per call,
// then the loop follows phase changes until one phase settles on a value.
void ZqfMixMap::ProcessEvent(EvtCtl& e) {
    const bool trig = *e.trig != 0;
    const bool hold = e.w0 & kEvtHold;
    const bool retrigger = e.w0 & kEvtRetrigger;
    const bool gainMode = e.w0 & kEvtGainMode;
    if (e.phase == 0 && !trig) {
        ClearAll(e);
        // A level of 0 means full volume for a gain but no change for an offset, so an idle
        // envelope in gain mode has to report silence.
        if (gainMode) e.level = kSilence;
        return;
    }
    e.t += mDtMs;
    auto attackValue = [&](float T) { return e.s0 + int(float(32767 - e.s0) * GetFloatCurveOutput(Kind(e.kindA), Fraction(e, T))); };
    // The AR release; ASR and ADSR read the curve the other way up.
    auto release = [&](bool inverted) -> bool {
        if (e.t >= e.TR) {
            ClearAll(e);
            return false;
        }
        // Carries the remaining part of the release over to the attack. With TA 200, TR 500 and
        // 125 ms of release done, the attack is joined at 200 * 375 / 500 = 150 ms, starting from
        // the present value so that there is no jump.
        const float x = e.TR < kShortTime ? e.TA : e.TA * (e.TR - e.t) / e.TR;
        // An attack already over would release again at once: held, the two would bounce forever.
        if (retrigger && trig && x < e.TA) {
            Enter(e, 1, x, e.value);
            return true;
        }
        const float c = GetFloatCurveOutput(Kind(e.kindR), 1.0f - Fraction(e, e.TR));
        e.value = e.s0 + int(float(-e.s0) * (inverted ? 1.0f - c : c));
        return false;
    };
    for (int step = 0; step < kMaxPhaseChanges; ++step) {
        bool again = false;
        if (e.kind == kEnvAR) {
            if (e.phase == 0) { e.phase = 1; again = true; }
            else if (e.phase == 1) {
                // AR doesn't look at the trigger here: once started, the attack runs to its end
                // and goes straight into the release.
                if (e.t < e.TA) e.value = e.TA == 0.0f ? 32767 : attackValue(e.TA);
                else { Enter(e, 4, 0.0f, 32767); again = true; }
            } else again = release(false);
        } else if (e.kind == kEnvASR) {
            if (e.phase == 0) { e.phase = 1; again = true; }
            else if (e.phase == 1) {
                // Letting go during the attack joins the release partway. With TA 400, TR 800 and
                // 100 ms of attack done, it enters at 800 * 300 / 400 = 600 ms, leaving 200 ms to
                // fade from the present value.
                if (hold && !trig) { Enter(e, 4, e.TA < kShortTime ? e.TR : e.TR * (e.TA - e.t) / e.TA, e.value); again = true; }
                else if (e.t < e.TA) e.value = e.TA == 0.0f ? 32767 : attackValue(e.TA);
                else { Enter(e, 3, 0.0f, 32767); again = true; }
            } else if (e.phase == 3) {
                // With the hold flag the sustain lasts as long as the trigger, without it for TS.
                // The held clock is put back to 0 so that it doesn't grow.
                if ((hold && !trig) || (!hold && e.t > e.TS)) { Enter(e, 4, 0.0f, 32767); again = true; }
                else { e.value = 32767; if (hold) e.t = 0.0f; }
            } else again = release(true);
        } else if (e.kind == kEnvADSR) {
            const int L = e.sustainLevel;
            if (e.phase == 0) { e.phase = 1; again = true; }
            else if (e.phase == 1) {
                if (hold && !trig) { Enter(e, 4, e.TA < kShortTime ? e.TR : e.TR * (e.TA - e.t) / e.TA, e.value); again = true; }
                else if (e.t < e.TA) e.value = e.TA <= kShortTime ? 32767 : attackValue(e.TA);
                else { Enter(e, 2, 0.0f, 32767); again = true; }
            } else if (e.phase == 2) {
                if (hold && !trig) {
                    // Same carry-over as in the attack, measured against the decay. A decay time
                    // of 0 would divide by zero, so it enters at TR and the release ends at once.
                    Enter(e, 4, e.TD > 0.0f ? e.TR * (e.TD - e.t) / e.TD : e.TR, e.value);
                    again = true;
                } else if (e.t > e.TD) { Enter(e, 3, 0.0f, L); again = true; }
                else e.value = e.s0 + int(float(L - e.s0) * (1.0f - GetFloatCurveOutput(Kind(e.kindD), 1.0f - Fraction(e, e.TD))));
            } else if (e.phase == 3) {
                if ((hold && !trig) || (!hold && e.t > e.TS)) { Enter(e, 4, 0.0f, L); again = true; }
                else { e.value = L; if (hold) e.t = 0.0f; }
            } else again = release(true);
        }
        if (!again) break;
    }
    int level;
    const int v = e.value;
    // Outside gain mode the level moves from about 0 at rest to about R at the peak, whatever the
    // sign of R. With R = 600, value 0 gives about -600 plus the offset of 600, and full value
    // gives about 600.
    if (gainMode) level = GetdBFromQ15(v);
    else if (e.R <= 0) level = GetdBFromQ15(32767 - ((v * e.depth) >> 15));
    else level = GetdBFromQ15(((e.depth * v) >> 15) - e.depth + 32767) + e.offset;
    if (e.nScales) {
        const int p = ScaleProduct(e.scales, e.nScales);
        // A gain is scaled as a linear factor and turned back into dB. An offset is scaled
        // directly, so half of -600 is -300.
        level = gainMode ? GetdBFromQ15((p * GetQ15FromHundredthsdB(level)) >> 15) : (p * level) >> 15;
    }
    e.level = level;
}

void ZqfMixMap::ProcessOutputs(MasterCh& m) {
    if (!m.block || !m.routing) return;
    const uint32_t h = W(m.routing);
    const int n = RoutingApplied(h), kind = RoutingKind(h);
    // For an inactive object only the first route is written, with a resting value for its kind.
    // The other slots keep what they held.
    if (!(m.block[15] & 1)) {
        if (n == 0) return;
        const int slot = RouteSlot(W(m.routing + 4));
        WriteSlot(m.block, slot, kind == 1 ? 0 : (kind == 2 ? 25000 : kSilence));
        return;
    }
    for (int i = 0; i < n; ++i) {
        const uint32_t w = W(m.routing + 4 + 4 * size_t(i));
        const int slot = RouteSlot(w), off = RouteOffset(w), in = Route3DInput(w);
        // A route without a usable 3D input falls through to the channel's own level below.
        const Ctl3D* c = in < m.n3D ? m.in3D[in] : nullptr;
        int value;
        if (c) {
            if (RouteAzimuth(w)) value = c->azimuth & 0xFFFF;
            else if (kind == 1) {
                value = std::min(off + c->pitch + m.level, 2400);
                if (value < -4800) value = 0;
            } else if (kind == 0 || kind == 4) value = GetQ15FromHundredthsdB(std::clamp(off + c->level + m.level, kSilence, 0));
            // Positional routing of a cutoff or plain value has no defined form: the channel's own below.
            else value = kind == 2 ? int(25000.0f * GetPitchMultFromCents(std::clamp(m.level + off, kSilence, 0)))
                                   : std::clamp(m.level + off, 0, 25000);
        } else {
            const int x = m.level + off;
            // Kinds 0 and 4 are capped at 0 dB before conversion, so an offset can't lift them
            // above full scale. Kind 2 reads the sum as cents below 25000: -1200 gives about
            // 12500.
            if (kind == 0 || kind == 4) value = GetQ15FromHundredthsdB(std::clamp(x, kSilence, 0));
            else if (kind == 1) value = std::clamp(x, -4800, 2400);
            else if (kind == 2) value = int(25000.0f * GetPitchMultFromCents(std::clamp(x, kSilence, 0)));
            else value = std::clamp(x, 0, 25000);
        }
        WriteSlot(m.block, slot, value);
    }
}

void ZqfMixMap::ProcessMixMap(float dt, int cameraState) {
    ++mFrames;
    mPrevCameraState = mCameraState;
    mCameraState = cameraState;
    mDt = dt;
    mDtMs = dt * 1000.0f;

    // Curves run first, so one that reads a 3D control, event or channel sees the value of the
    // previous frame.
    for (int kind = 0; kind < 10; ++kind)
        for (int q = 0; q < mCurveUsed[kind]; ++q) {
            CurveRec& c = mCurves[mCurveBase[kind] + q];
            c.gain = GetCurveOutput(Kind(kind), *c.input, false);
        }
    for (int i = 0; i < mUsed[kPoolMixCtls]; ++i) {
        MixCtl& m = mMixes[i];
        const int g = m.curve ? m.curve->gain : 0;
        // At gain 0 this leaves 32767 minus the depth, and at full gain close to 32767, which
        // gives the two ends of the range set by RangeToOffsetDepth.
        const int v = 32767 - (((32767 - g) * m.depth) >> 15);
        m.level = m.offset + GetdBFromQ15(v);
        if (m.nScales) m.level = (ScaleProduct(m.scales, m.nScales) * m.level) >> 15;
    }
    const bool cameraChanged = mCameraState != mPrevCameraState;
    for (int i = 0; i < mUsed[kPool3DCtls]; ++i) {
        Ctl3D& c = m3D[i];
        if (cameraChanged) {
            size_t found = 0, zero = 0;
            // An exact camera match wins, then the first variant with camera 0; with neither, the
            // active one stays. Record offsets are not 0 here, so 0 can mean "not found".
            for (int v = 0; v < c.variants; ++v) {
                const size_t off = c.rec + k3DVariants + k3DVariantSize * size_t(v);
                const int cam = VariantCamera(W(off));
                if (cam == mCameraState && !found) found = off;
                if (cam == 0 && !zero) zero = off;
            }
            if (found) c.active = found;
            else if (zero) c.active = zero;
        }
        int* block = c.block;
        if (!block || !(block[15] & 1)) {
            c.level = kSilence;
            c.gain = c.azimuth = c.pitch = 0;
            continue;
        }
        const uint32_t w0 = W(c.active), w4 = W(c.active + 4);
        const int dsel = VariantDistanceSel(w0), asel = VariantAzimuthSel(w0);
        const float d = dsel == 0 ? float(block[1]) / 100.0f : (dsel == 1 ? float(block[0]) / 100.0f : -1.0f);
        const int a = asel == 0 ? block[3] : (asel == 1 ? block[2] : 0);
        c.azimuth = a;
        // A full turn is 65536 steps, so the top two bits give the quadrant. Azimuth 60000 gives
        // quadrant 3 with 10848 steps into it, and the blend is between directions 3 and 0.
        const int q = (a >> 14) & 3, b = a - q * 16384;
        const int dirs[2] = {q, (q + 1) & 3};
        float nearD[2], farD[2];
        for (int k = 0; k < 2; ++k) {
            const uint32_t rw = W(c.active + 8 + 4 * size_t(dirs[k]));
            nearD[k] = float(RangeNear(rw));
            farD[k] = float(RangeFar(rw));
        }
        // Silent only when the distance is beyond both neighbouring ranges. If one still reaches,
        // the blend goes on.
        if (d > farD[0] && d > farD[1]) {
            c.level = kSilence;
            c.gain = c.pitch = 0;
            continue;
        }
        int pair[2];
        for (int k = 0; k < 2; ++k) {
            // Position between near and far, from 0 to 1: near 10, far 50 and distance 20 give
            // 0.25, or 8191 in Q15. The std::max keeps the clamp bounds in order when far is below
            // near, and equal bounds skip the division.
            const float dc = std::clamp(d, nearD[k], std::max(nearD[k], farD[k]));
            const float f = farD[k] == nearD[k] ? 0.0f : (dc - nearD[k]) / (farD[k] - nearD[k]);
            pair[k] = int(32767.0f * f);
        }
        // The blend stays inside one quadrant even for an azimuth off the turn.
        c.gain = GetAzimShapeOutput(Kind(VariantKind(w4, dirs[0])), Kind(VariantKind(w4, dirs[1])), pair, std::clamp(b, 0, 16383));
        c.level = GetdBFromQ15(c.gain);
        const int speed = VariantSoundSpeed(w4);
        if (speed) {
            const bool sel1 = dsel == 1;
            const float vel = float(sel1 ? block[13] : block[14]) / 100.0f;
            const uint32_t resetBit = sel1 ? 0x80000000u : 0x40000000u;
            int target;
            // The reset bit works once: it is cleared here, and for this frame the velocity is
            // ignored and the pitch heads for 0.
            if (uint32_t(block[15]) & resetBit) {
                block[15] = int(uint32_t(block[15]) & ~resetBit);
                target = 0;
            } else {
                float den = float(speed) + vel;
                if (den <= 0.0f) den = float(speed);
                // With speed 340, velocity 0 gives 0 cents and velocity 340 halves the ratio,
                // about -1200 cents. A denominator of 0 or less is replaced by the speed above,
                // which also gives 0.
                target = GetCentsFromPitchMult(float(speed) / den);
            }
            // Covers a fifth of the gap per frame, whatever the frame length: towards 100 it goes
            // 0, 20, 36. The cast drops fractions, so it stops when the gap is under 5.
            c.pitch += int(kDopplerSmoothing * float(target - c.pitch));
        }
    }
    for (int i = 0; i < mUsed[kPoolEvtCtls]; ++i) ProcessEvent(mEvts[i]);
    for (int i = 0; i < mUsed[kPoolSubChs]; ++i) {
        SubCh& s = mSubs[i];
        int v = 0;
        for (int k = 0; k < s.n; ++k) v += *s.inputs[k].p;
        // The lower bound is applied last and wins if the two bounds cross.
        s.value = std::max(std::min(v, s.upper), s.lower);
    }
    for (int i = 0; i < mUsed[kPoolMasterChs]; ++i) {
        MasterCh& m = mMasters[i];
        if (!m.block || !(m.block[15] & 1)) {
            m.level = kSilence;
            continue;
        }
        int level = m.base;
        for (int k = 0; k < m.n; ++k) {
            const int v = *m.inputs[k].p;
            // Silence is a marker and not a sum: one silent input silences the channel, where
            // adding on could let a positive input lift it back up.
            if (v == kSilence) {
                level = kSilence;
                break;
            }
            level += v;
        }
        m.level = level;
    }
    // Runs once all levels are final. Channels that share a block each write their own routed
    // slots, and the later channel wins where two name the same slot.
    for (int i = 0; i < mUsed[kPoolMasterChs]; ++i) ProcessOutputs(mMasters[i]);
}
