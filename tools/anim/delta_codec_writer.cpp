// The quantised delta codec map writers.
#include "tools/anim/delta_codec_writer.h"

#include "anim/lib/delta_codec_format.h"
#include "anim/lib/delta_codecs.h"
#include "anim/lib/elf_format.h"
#include "tools/anim/elf_object_writer.h"
#include "tools/common/byte_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kltools {

using namespace UqGL4Anim::DeltaFormat;

namespace {

// Angles from -kPi to kPi fill the 16-bit range in WriteDeltaSingleQ.
constexpr float kPi = 3.14159265358979323846f;

// Limits the value while it is still a long, so that input out of range saturates when narrowed.
// For 1.5, Unit16Of computes 81919 and stores 65535; a bare cast would wrap to 16383.
int Clamp(long v, int lo, int hi) { return int(std::min<long>(hi, std::max<long>(lo, v))); }
// Maps -1..1 onto 0..65535. Zero falls between two codes: it rounds to 32768, which Unit16 decodes
// to about 0.000015.
uint16_t Unit16Of(float v) { return uint16_t(Clamp(std::lround((v + 1.0f) * 65535.0f / 2.0f), 0, 65535)); }
float Unit16(uint16_t u) { return float(u) * 2.0f / 65535.0f - 1.0f; }
// The same step as Unit16 without the -1 offset, because a range is a width from 0 to 2.
float Span16(uint16_t u) { return float(u) * 2.0f / 65535.0f; }

// The minimum and range of a set of deltas as the map stores them: the decoded
// minimum at or below the smallest, the decoded top at or above the largest.
struct MinRange {
    // Callers work with the decoded Min() and Range(), so their arithmetic includes the rounding
    // of the stored codes.
    uint16_t mMin, mRange;
    float Min() const { return Unit16(mMin); }
    float Range() const { return Span16(mRange); }
};
// lo above hi means the caller met no delta, as with one key, and counts as a spread of zero. The
// pad leaves room for deltas taken from a decoded value, which can pass the source deltas a
// little.
MinRange FitDeltas(float lo, float hi) {
    if (lo > hi) lo = hi = 0.0f;
    const float pad = (hi - lo) * 0.02f + 1.0e-4f;
    MinRange m;
    m.mMin = uint16_t(Clamp(long(std::floor((lo - pad + 1.0f) * 65535.0f / 2.0f)), 0, 65535));
    // Measured from the decoded minimum, so what the floor above took away is covered. The lower
    // limit of 1 keeps Quantise from dividing by zero. For lo = hi = 0 the pad is 0.0001, mMin
    // becomes 32764 and mRange 7.
    m.mRange = uint16_t(Clamp(long(std::ceil((hi + pad - m.Min()) * 65535.0f / 2.0f)), 1, 65535));
    return m;
}

// Gives the nearest of levels + 1 codes; range must not be zero. With min -0.1, range 0.2 and 63
// levels, 0.05 becomes 47, which decodes to about 0.0492.
int Quantise(float want, float min, float range, int levels) {
    return Clamp(std::lround((want - min) / range * float(levels)), 0, levels);
}

// Writes the bins: for each bin, every channel's physical key, then the deltas of
// each position. `physical` and `delta` write one channel and update its running
// value; `roundLast` pads the last bin too.
template <class Physical, class Delta>
void WriteBins(ByteWriter& w, unsigned keys, unsigned binKeys, unsigned channels, bool roundLast, Physical physical, Delta delta) {
    // Nine keys in bins of four start bins at keys 0, 4 and 8, and the last bin holds a physical
    // key alone. Each physical key restarts the running values, so a bin decodes without the ones
    // before it.
    for (unsigned first = 0; first < keys; first += binKeys) {
        const size_t start = w.Size();
        const unsigned inBin = std::min(binKeys, keys - first);
        for (unsigned c = 0; c < channels; ++c) physical(w, c, first);
        // Adding to pos avoids subtracting from an unsigned count. The deltas go key by key, with
        // every channel of one key before the next key.
        for (unsigned pos = 0; pos + 1 < inBin; ++pos)
            for (unsigned c = 0; c < channels; ++c) delta(w, c, first + pos + 1);
        // A bin of odd length gets one zero byte so the next starts at an even offset. One
        // WriteDeltaQ bone with four keys a bin takes 6 + 9 = 15 bytes, padded to 16. A full last
        // bin is padded even without roundLast.
        const bool full = inBin == binKeys;
        if ((full || roundLast) && (w.Size() - start) % 2) w.U8(0);
    }
}

// Runs only once mBytes holds the finished map, since it overwrites bytes in place. The recorded
// pair lets CodecMapObject make a relocation for the slot.
void PutSlot(CodecMap& map, uint32_t slot, uint32_t target) {
    std::memcpy(map.mBytes.data() + slot, &target, 4); // the addend, little-endian
    map.mPointers.push_back({slot, target});
}

// Key times and indices go after the map; returns their offset.
uint32_t Append(ByteWriter& w, const std::vector<uint8_t>& bytes, unsigned align) {
    // Aligning comes before the offset is taken, so the offset returned is that of the first byte,
    // not of the padding.
    w.Align(align);
    uint32_t at = uint32_t(w.Size());
    w.Raw(bytes);
    return at;
}

std::vector<uint8_t> KeyTimeBytes(const std::vector<uint16_t>& times) {
    ByteWriter w(Endian::Big);
    for (uint16_t t : times) w.U16(t);
    return w.Take();
}

} // namespace

// Writes the header, each bone's delta ranges, the bins, the constant bones and then the tables
// the pointer slots refer to. Encoding follows the decoder: each delta is taken from the value
// decoded so far, so rounding errors do not add up. The first track sets the key count, so every
// other track needs at least as many keys.
CodecMap WriteDeltaQ(const DeltaQDesc& d) {
    CodecMap map;
    const unsigned a = unsigned(d.mAnimated.size());
    const unsigned keys = a ? unsigned(d.mAnimated[0].mKeys.size()) : 1;
    const unsigned k = 1u << d.mShift;
    // The fast layout stores all four components. The other stores x, y and z, with one bit for
    // the sign of w.
    const int comps = d.mFast ? 4 : 3;
    ByteWriter w(Endian::Big);
    w.U16(d.mFast ? 18 : 17);
    w.U16(d.mChecksum);
    w.U16(uint16_t(keys));
    w.U8(uint8_t(a));
    w.U8(uint8_t(d.mConstant.size()));
    // Room for the two pointers, which are known only after the tables are placed. PutSlot fills
    // them at the end.
    w.U32(0);
    w.U32(0);
    w.U8(d.mShift);
    w.U8(0);

    // Deltas between keys of one bin, per bone and component.
    std::vector<std::array<MinRange, 4>> ranges(a);
    for (unsigned i = 0; i < a; ++i) {
        for (int c = 0; c < comps; ++c) {
            float lo = 1e9f, hi = -1e9f;
            for (unsigned key = 1; key < keys; ++key) {
                // The first key of a bin is stored whole, so the jump into it must not widen the
                // range. With k = 4, keys 4 and 8 are skipped.
                if (key % k == 0) continue;
                float dv = d.mAnimated[i].mKeys[key][c] - d.mAnimated[i].mKeys[key - 1][c];
                lo = std::min(lo, dv);
                hi = std::max(hi, dv);
            }
            ranges[i][c] = FitDeltas(lo, hi);
        }
        for (int c = 0; c < comps; ++c) w.U16(ranges[i][c].mMin);
        for (int c = 0; c < comps; ++c) w.U16(ranges[i][c].mRange);
    }
    // mStep ends as the coarsest quantisation step in the map. It starts from the physical keys'
    // step (12 bits fast, 15 bits for x otherwise) and grows to any larger delta step.
    map.mStep = d.mFast ? 2.0f / 4095.0f : 2.0f / 32767.0f;
    for (unsigned i = 0; i < a; ++i)
        for (int c = 0; c < comps; ++c) map.mStep = std::max(map.mStep, ranges[i][c].Range() / (d.mFast ? 63.0f : (c == 0 ? 127.0f : 255.0f)));

    // The running value of each bone as a decoder would hold it: set by physical, advanced by
    // delta.
    std::vector<Quat> acc(a);
    auto physical = [&](ByteWriter& out, unsigned i, unsigned key) {
        const Quat& q = d.mAnimated[i].mKeys[key];
        if (d.mFast) {
            int v[4];
            for (int c = 0; c < 4; ++c) {
                v[c] = Clamp(std::lround((q[c] + 1.0f) * 4095.0f / 2.0f), 0, 4095);
                acc[i][c] = float(v[c]) * 2.0f / 4095.0f - 1.0f;
            }
            // The 12 bits of w are shared out four at a time, highest first, in the low bits of
            // the x, y and z words.
            out.U16(uint16_t(v[0] << 4 | (v[3] >> 8 & 15)));
            out.U16(uint16_t(v[1] << 4 | (v[3] >> 4 & 15)));
            out.U16(uint16_t(v[2] << 4 | (v[3] & 15)));
            return;
        }
        int x = Clamp(std::lround((q[0] + 1.0f) * 32767.0f / 2.0f), 0, 32767);
        uint16_t y = Unit16Of(q[1]), z = Unit16Of(q[2]);
        // x keeps 15 bits, because the lowest bit of its word carries the sign of w.
        out.U16(uint16_t(x << 1 | (q[3] < 0 ? 1 : 0)));
        out.U16(y);
        out.U16(z);
        acc[i] = {float(x) * 2.0f / 32767.0f - 1.0f, Unit16(y), Unit16(z), 0};
        UqGL4Anim::DeltaQRecoverW(q[3] < 0, acc[i].data());
    };
    auto delta = [&](ByteWriter& out, unsigned i, unsigned key) {
        const Quat& q = d.mAnimated[i].mKeys[key];
        const auto& r = ranges[i];
        if (d.mFast) {
            int v[4];
            for (int c = 0; c < 4; ++c) {
                // The difference is from the decoded value, not the previous source key, so this
                // step also corrects the last one's rounding.
                v[c] = Quantise(q[c] - acc[i][c], r[c].Min(), r[c].Range(), 63);
                acc[i][c] += float(v[c]) * r[c].Range() / 63.0f + r[c].Min();
            }
            // Six bits a component: w is split into three pairs of bits, highest first, below x, y
            // and z.
            out.U8(uint8_t(v[0] << 2 | (v[3] >> 4 & 3)));
            out.U8(uint8_t(v[1] << 2 | (v[3] >> 2 & 3)));
            out.U8(uint8_t(v[2] << 2 | (v[3] & 3)));
            return;
        }
        // x has 7 bits here and y and z have 8, since the sign of w again takes the lowest bit of
        // the x byte.
        const int bx = Quantise(q[0] - acc[i][0], r[0].Min(), r[0].Range(), 127);
        const int by = Quantise(q[1] - acc[i][1], r[1].Min(), r[1].Range(), 255);
        const int bz = Quantise(q[2] - acc[i][2], r[2].Min(), r[2].Range(), 255);
        out.U8(uint8_t(bx << 1 | (q[3] < 0 ? 1 : 0)));
        out.U8(uint8_t(by));
        out.U8(uint8_t(bz));
        acc[i][0] += float(bx) * r[0].Range() / 127.0f + r[0].Min();
        acc[i][1] += float(by) * r[1].Range() / 255.0f + r[1].Min();
        acc[i][2] += float(bz) * r[2].Range() / 255.0f + r[2].Min();
        UqGL4Anim::DeltaQRecoverW(q[3] < 0, acc[i].data());
    };
    // Without animated bones there are no bins, though the header still gives one key.
    if (a) WriteBins(w, keys, k, a, false, physical, delta);
    for (const auto& c : d.mConstant) w.U8(c.first);
    // The bone bytes may end at an odd offset, and 16-bit words follow.
    w.Align(2);
    for (const auto& c : d.mConstant) {
        // Constants are packed like physical keys but leave the running values alone.
        const Quat& q = c.second;
        if (d.mFast) {
            int v[4];
            for (int j = 0; j < 4; ++j) v[j] = Clamp(std::lround((q[j] + 1.0f) * 4095.0f / 2.0f), 0, 4095);
            w.U16(uint16_t(v[0] << 4 | (v[3] >> 8 & 15)));
            w.U16(uint16_t(v[1] << 4 | (v[3] >> 4 & 15)));
            w.U16(uint16_t(v[2] << 4 | (v[3] & 15)));
        } else {
            int x = Clamp(std::lround((q[0] + 1.0f) * 32767.0f / 2.0f), 0, 32767);
            w.U16(uint16_t(x << 1 | (q[3] < 0 ? 1 : 0)));
            w.U16(Unit16Of(q[1]));
            w.U16(Unit16Of(q[2]));
        }
    }
    std::vector<uint8_t> bones;
    for (const RotationTrack& t : d.mAnimated) bones.push_back(t.mBone);
    const uint32_t bonesAt = Append(w, bones, 4);
    // With no key times the slot stays zero and gets no entry in mPointers, so it is never
    // relocated.
    const uint32_t timesAt = d.mKeyTimes.empty() ? 0 : Append(w, KeyTimeBytes(d.mKeyTimes), 2);
    w.Align(4);
    map.mBytes = w.Take();
    PutSlot(map, kQBones, bonesAt);
    if (!d.mKeyTimes.empty()) PutSlot(map, kQKeyTimes, timesAt);
    return map;
}

// Works like WriteDeltaQ for tracks of two components, with 8-bit physical values and 4-bit
// deltas. It has no constant bones, and each track's record also holds two fixed angles and an
// axis.
CodecMap WriteDeltaSingleQ(const DeltaSingleQDesc& d) {
    CodecMap map;
    const unsigned a = unsigned(d.mAnimated.size());
    const unsigned keys = a ? unsigned(d.mAnimated[0].mKeys.size()) : 1;
    const unsigned k = 1u << d.mShift;
    ByteWriter w(Endian::Big);
    w.U16(19);
    w.U16(0x1234);
    w.U16(uint16_t(keys));
    w.U8(uint8_t(a));
    w.U8(d.mShift);
    w.U32(0);
    w.U32(0);
    std::vector<std::array<MinRange, 2>> ranges(a);
    // The step of an 8-bit physical value, raised below wherever a 4-bit delta step (range / 15)
    // is coarser.
    map.mStep = 2.0f / 255.0f;
    for (unsigned i = 0; i < a; ++i) {
        const SingleTrack& t = d.mAnimated[i];
        for (int c = 0; c < 2; ++c) {
            float lo = 1e9f, hi = -1e9f;
            for (unsigned key = 1; key < keys; ++key) {
                if (key % k == 0) continue;
                float dv = t.mKeys[key][c] - t.mKeys[key - 1][c];
                lo = std::min(lo, dv);
                hi = std::max(hi, dv);
            }
            ranges[i][c] = FitDeltas(lo, hi);
            map.mStep = std::max(map.mStep, ranges[i][c].Range() / 15.0f);
        }
        // Angles are in radians; one outside -kPi..kPi is held at the nearest end, not wrapped
        // round.
        auto angle = [](float r) { return uint16_t(Clamp(std::lround((r + kPi) * 65535.0f / (2.0f * kPi)), 0, 65535)); };
        w.U16(angle(t.mA0));
        w.U16(angle(t.mA1));
        w.U16(ranges[i][0].mMin);
        w.U16(ranges[i][1].mMin);
        w.U16(ranges[i][0].mRange);
        w.U16(ranges[i][1].mRange);
        w.U16(t.mAxis);
    }
    std::vector<std::array<float, 2>> acc(a);
    auto physical = [&](ByteWriter& out, unsigned i, unsigned key) {
        for (int c = 0; c < 2; ++c) {
            int b = Clamp(std::lround((d.mAnimated[i].mKeys[key][c] + 1.0f) * 255.0f / 2.0f), 0, 255);
            out.U8(uint8_t(b));
            acc[i][c] = float(b) * 2.0f / 255.0f - 1.0f;
        }
    };
    auto delta = [&](ByteWriter& out, unsigned i, unsigned key) {
        int v[2];
        for (int c = 0; c < 2; ++c) {
            const MinRange& r = ranges[i][c];
            v[c] = Quantise(d.mAnimated[i].mKeys[key][c] - acc[i][c], r.Min(), r.Range(), 15);
            acc[i][c] += float(v[c]) * r.Range() / 15.0f + r.Min();
        }
        // Both deltas share a byte, the first component in the high half: codes 9 and 4 give 0x94.
        out.U8(uint8_t(v[0] << 4 | v[1]));
    };
    if (a) WriteBins(w, keys, k, a, false, physical, delta);
    std::vector<uint8_t> bones;
    for (const SingleTrack& t : d.mAnimated) bones.push_back(t.mBone);
    const uint32_t bonesAt = Append(w, bones, 4);
    const uint32_t timesAt = d.mKeyTimes.empty() ? 0 : Append(w, KeyTimeBytes(d.mKeyTimes), 2);
    w.Align(4);
    map.mBytes = w.Take();
    PutSlot(map, kSBones, bonesAt);
    if (!d.mKeyTimes.empty()) PutSlot(map, kSKeyTimes, timesAt);
    return map;
}

// Plain values have no fixed limits, so each component stores its own float base and range, and
// the codes are fractions of that range. mComponents is expected to be 1 or 3, and each track
// needs at least the first one's key count.
CodecMap WriteDeltaF(const DeltaFDesc& d) {
    CodecMap map;
    const unsigned comps = d.mComponents;
    const unsigned a = unsigned(d.mAnimated.size());
    const unsigned keys = a ? unsigned(d.mAnimated[0].mKeys.size()) : 1;
    const unsigned k = 1u << d.mShift;
    ByteWriter w(Endian::Big);
    w.U16(comps == 3 ? 20 : 21);
    w.U16(0x1234);
    w.U32(0);
    w.U32(0);
    w.U16(uint16_t(keys));
    w.U16(uint16_t(a));
    w.U8(d.mShift);
    w.U8(uint8_t(d.mConstant.size()));
    w.U16(0);

    // mD and mE give the smallest delta and the deltas' width as fractions of mRange. With a range
    // of 10, an mD of 0 means a smallest delta of -10.
    struct Comp {
        float mBase, mRange;
        uint16_t mD, mE;
        float DMin() const { return mRange * (2.0f * float(mD) / 65535.0f - 1.0f); }
        float DStep() const { return mRange * (2.0f * float(mE) / 65535.0f) / 255.0f; }
    };
    std::vector<std::array<Comp, 3>> cs(a);
    for (unsigned i = 0; i < a; ++i) {
        const FloatTrack& t = d.mAnimated[i];
        for (unsigned c = 0; c < comps; ++c) {
            float lo = 1e30f, hi = -1e30f, dlo = 1e30f, dhi = -1e30f;
            for (unsigned key = 0; key < keys; ++key) {
                lo = std::min(lo, t.mKeys[key][c]);
                hi = std::max(hi, t.mKeys[key][c]);
                // Base and range cover every key, because physical keys are coded against them;
                // the delta limits cover only steps inside a bin.
                if (key && key % k) {
                    float dv = t.mKeys[key][c] - t.mKeys[key - 1][c];
                    dlo = std::min(dlo, dv);
                    dhi = std::max(dhi, dv);
                }
            }
            if (dlo > dhi) dlo = dhi = 0.0f;
            Comp& o = cs[i][c];
            o.mBase = lo;
            // A component that never changes gets a small range in place of zero, which the
            // divisions below could not take.
            o.mRange = hi > lo ? hi - lo : 1.0e-3f;
            const float pad = (dhi - dlo) * 0.02f + o.mRange * 1.0e-4f;
            // mD has to be set before mE, since DMin() reads it. For keys 0 to 5 rising by 1, the
            // range is 5, the pad 0.0005 and mD 39317.
            o.mD = uint16_t(Clamp(long(std::floor(((dlo - pad) / o.mRange + 1.0f) * 65535.0f / 2.0f)), 0, 65535));
            // At least 1, so that DStep(), a divisor in delta, is never zero.
            o.mE = uint16_t(Clamp(long(std::ceil((dhi + pad - o.DMin()) / o.mRange * 65535.0f / 2.0f)), 1, 65535));
            map.mStep = std::max({map.mStep, o.mRange / 65535.0f, o.DStep()});
        }
        for (unsigned c = 0; c < comps; ++c) w.F32(cs[i][c].mBase);
        for (unsigned c = 0; c < comps; ++c) w.F32(cs[i][c].mRange);
        for (unsigned c = 0; c < comps; ++c) w.U16(cs[i][c].mD);
        for (unsigned c = 0; c < comps; ++c) w.U16(cs[i][c].mE);
    }
    std::vector<std::array<float, 3>> acc(a);
    auto physical = [&](ByteWriter& out, unsigned i, unsigned key) {
        for (unsigned c = 0; c < comps; ++c) {
            const Comp& o = cs[i][c];
            int u = Clamp(std::lround((d.mAnimated[i].mKeys[key][c] - o.mBase) / o.mRange * 65535.0f), 0, 65535);
            out.U16(uint16_t(u));
            acc[i][c] = o.mBase + float(u) * (o.mRange / 65535.0f);
        }
    };
    auto delta = [&](ByteWriter& out, unsigned i, unsigned key) {
        for (unsigned c = 0; c < comps; ++c) {
            const Comp& o = cs[i][c];
            // The same closed loop as in WriteDeltaQ, with the offset and step scaled by the
            // component's range.
            int b = Clamp(std::lround((d.mAnimated[i].mKeys[key][c] - acc[i][c] - o.DMin()) / o.DStep()), 0, 255);
            out.U8(uint8_t(b));
            acc[i][c] += o.DMin() + float(b) * o.DStep();
        }
    };
    // The last bin is padded too, because 16-bit output indices follow it directly.
    if (a) WriteBins(w, keys, k, a, true, physical, delta);
    for (const auto& c : d.mConstant) w.U16(c.first);
    // An odd number of indices would leave the floats below off their 4-byte boundary.
    w.Align(4);
    for (const auto& c : d.mConstant)
        for (unsigned j = 0; j < comps; ++j) w.F32(c.second[j]);
    ByteWriter outputs(Endian::Big);
    for (const FloatTrack& t : d.mAnimated) outputs.U16(t.mOutput);
    const uint32_t outputsAt = Append(w, outputs.Take(), 4);
    const uint32_t timesAt = d.mKeyTimes.empty() ? 0 : Append(w, KeyTimeBytes(d.mKeyTimes), 2);
    w.Align(4);
    map.mBytes = w.Take();
    PutSlot(map, kFOutputs, outputsAt);
    if (!d.mKeyTimes.empty()) PutSlot(map, kFKeyTimes, timesAt);
    return map;
}

// Wraps a map as an object with one section and one symbol. The symbol sits at offset 0 and each
// slot already holds its target's offset, so adding the symbol's address turns the slot into a
// pointer.
std::vector<uint8_t> CodecMapObject(const CodecMap& map, const std::string& name) {
    ElfObjectWriter w;
    int section = w.AddSection(".anim", map.mBytes);
    int symbol = w.AddSymbol(name, section, 0, uint32_t(map.mBytes.size()));
    for (const auto& p : map.mPointers) w.AddReloc(section, p.first, symbol, UqGL4::kRelocWord32);
    return w.Write();
}

} // namespace kltools
