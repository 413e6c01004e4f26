// The speech codec's fields, each written as the decoder reads it.
#include "tools/snd/sprel_writer.h"

#include <cstdlib>

namespace kltools {

// Packs codec fields into bytes, filling each byte from its lowest bit up. Put is the base: it
// opens a new byte when mBit is 0, and Align only resets mBit, so aligning twice adds nothing.
// Headers and frames share one SprelBitWriter, and a 15-bit header is not aligned, so the first
// frame starts in the header's last byte.
void SprelBitWriter::Put(uint32_t value, int bits) {
    for (int i = 0; i < bits; ++i) {
        if (mBit == 0) mBytes.push_back(0);
        if ((value >> i) & 1u) mBytes.back() |= static_cast<uint8_t>(1u << mBit);
        mBit = (mBit + 1) & 7;
    }
}
void SprelBitWriter::Align() { mBit = 0; }
void SprelBitWriter::Byte(uint8_t b) {
    Align();
    mBytes.push_back(b);
}
void SprelBitWriter::Be16(int16_t v) {
    Byte(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
    Byte(static_cast<uint8_t>(v));
}

void SprelPutHeader(SprelBitWriter& w, int reduced, int t, int g, int r) {
    w.Put(static_cast<uint32_t>(reduced), 1);
    w.Put(static_cast<uint32_t>(t), 4);
    w.Put(static_cast<uint32_t>(g), 4);
    w.Put(static_cast<uint32_t>(r), 6);
}

namespace {
void Ones(SprelBitWriter& w, int n) {
    for (int i = 0; i < n; ++i) w.Put(1, 1);
}
} // namespace

// In context 0, +-1 take two bits and larger values start with two or more ones. A magnitude of 2
// or more switches to context 1, where the runs of ones are one shorter; 0 or +-1 switches back.
void SprelPutValue(SprelBitWriter& w, int& ctx, int v) {
    int m = std::abs(v);
    if (ctx == 0) {
        if (m <= 1) {
            w.Put(v == 0 ? 0 : (v < 0 ? 2 : 1), 2); // bits in reading order: 00, 01, 10
            return;
        }
        if (m <= 6) {
            Ones(w, m);
            w.Put(0, 1);
        } else {
            // Seven ones and a 0 announce a second run of m - 7 ones: -9 gives 1111111 0 11 0,
            // then sign bit 0.
            Ones(w, 7);
            w.Put(0, 1);
            Ones(w, m - 7);
            w.Put(0, 1);
        }
        w.Put(v > 0 ? 1 : 0, 1);
        ctx = 1;
        return;
    }
    if (m == 0) {
        w.Put(0, 2);
        ctx = 0;
        return;
    }
    if (m == 1) {
        w.Put(0, 1);
        w.Put(1, 1);
        w.Put(v > 0 ? 1 : 0, 1);
        ctx = 0;
        return;
    }
    if (m <= 6) {
        Ones(w, m - 1);
        w.Put(0, 1);
    } else {
        Ones(w, 6);
        w.Put(0, 1);
        Ones(w, m - 7);
        w.Put(0, 1);
    }
    w.Put(v > 0 ? 1 : 0, 1);
    ctx = 1;
}

void SprelPutZeroRun(SprelBitWriter& w, int& ctx, int r) {
    // One more one than the large-value prefix of the same context, which tells the two apart.
    Ones(w, ctx == 0 ? 8 : 7);
    w.Put(static_cast<uint32_t>(r), 6);
    ctx = 0;
}

void SprelPutFrame(SprelBitWriter& w, const int (&indices)[12], const SprelSubframe (&sub)[4], bool multipulse,
                   bool reduced) {
    // Four 6-bit and eight 5-bit indices: 64 bits.
    for (int i = 0; i < 12; ++i) w.Put(static_cast<uint32_t>(indices[i]), i < 4 ? 6 : 5);
    for (const SprelSubframe& s : sub) {
        w.Put(static_cast<uint32_t>(s.mLag), 8);
        w.Put(static_cast<uint32_t>(s.mPitchGain), 4);
        w.Put(static_cast<uint32_t>(s.mFixedGain), 6);
        if (reduced) {
            w.Put(static_cast<uint32_t>(s.mPhase), 1);
            w.Put(static_cast<uint32_t>(s.mZero), 1);
        }
        // The context starts over in every subframe.
        int ctx = 0;
        for (int v : s.mValues) {
            if (multipulse) {
                SprelPutValue(w, ctx, v);
            } else if (v == 0) {
                w.Put(0, 1);
            } else {
                w.Put(1, 1);
                // Only the sign is kept here; the magnitude is not written.
                w.Put(v > 0 ? 1 : 0, 1);
            }
        }
    }
    w.Align();
}

} // namespace kltools
