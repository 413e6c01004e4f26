// One audio frame: every running voice decoded, resampled, enveloped and
// mixed into the 12 buses; the aux-A callback; the output fold to stereo.
#include "platform/ax/ax_internal.h"
#include "platform/os_arena.h"
#include "platform/os_interrupt.h"
#include "platform/os_report.h"

#include <cstring>

namespace {

// Source ratios above 16.0 are taken as 16.0, so a corrupt ratio cannot make
// a frame read millions of samples.
constexpr u32 kMaxRatio = 16u << 16;
constexpr s32 kFoldGain = 23170; // -3 dB, 32,768 = 1.0

// The arenas as DSP byte offsets, read once per frame.
struct DspMemory {
    uintptr_t mBase = 0;
    u32 mMem1Size = 0;
    u32 mMem2Offset = 0;
    u32 mMem2Size = 0;

    // With the arenas unmapped the sizes stay 0, so At() answers null for every offset and a
    // running voice stops with a report.
    DspMemory() {
        if (!PlatformArenaIsMapped()) return;
        const PlatformArenaConfig& c = PlatformArenaGetConfig();
        mBase = c.mMem1Base;
        mMem1Size = c.mMem1Size;
        mMem2Offset = c.mMem2Base - c.mMem1Base;
        mMem2Size = c.mMem2Size;
    }
    // The byte at DSP byte offset `off`, or null outside both arenas.
    const u8* At(u64 off) const {
        // Compared in 64 bits, so an offset past 4 GiB fails here before the cast could wrap it
        // back into MEM1. Subtracting the MEM2 offset, once it is known not to exceed `off`,
        // avoids a sum that could overflow 32 bits.
        if (off < mMem1Size || (off >= mMem2Offset && off - mMem2Offset < mMem2Size))
            return reinterpret_cast<const u8*>(static_cast<uintptr_t>(mBase + static_cast<u32>(off)));
        return nullptr;
    }
};

s32 Clamp16(s64 v) { return v > 32767 ? 32767 : (v < -32768 ? -32768 : static_cast<s32>(v)); }

// A voice's sample reader over one frame: the block's addresses and decoder
// history held in locals, written back at the end.
struct Reader {
    // Formats, coefficients, loop and end addresses are read from the block throughout the frame;
    // the position and decoder history below live here until Store().
    AXVPB& mVoice;
    const DspMemory& mMem;
    bool mAdpcm;
    u32 mCur;
    u32 mPredScale;
    s32 mYn1, mYn2;
    bool mStopped = false;

    Reader(AXVPB& v, const DspMemory& mem)
        : mVoice(v), mMem(mem), mAdpcm(v.mAddr.mFormat == AX_PB_FORMAT_ADPCM), mCur(v.mAddr.mCurrentAddress),
          mPredScale(v.mAdpcm.mPredScale), mYn1(v.mAdpcm.mYn1), mYn2(v.mAdpcm.mYn2) {
        if (v.mAddr.mFormat != AX_PB_FORMAT_ADPCM && v.mAddr.mFormat != AX_PB_FORMAT_PCM16) {
            Fault("has a sample format the engine does not play");
            return;
        }
        // A start address on a header nibble moves to the frame's first sample and takes that
        // header. Any other start keeps the header of the ADPCM record.
        if (mAdpcm) SkipHeader();
    }

    // Ends the voice for the rest of the frame: Next() gives zeros from here on and Store() writes
    // the stop state. While the block's flag is set, further faults stop the voice without a line.
    void Fault(const char* what) {
        if (!mVoice.mBadAddressReported) {
            OSReport("AX: voice %u %s (address 0x%08X); stopped\n", mVoice.mIndex, what, mCur);
            mVoice.mBadAddressReported = 1;
        }
        mStopped = true;
    }

    // At a frame's header nibbles: take the header, go to its first sample.
    void SkipHeader() {
        // A frame is 16 nibbles, the first two its header, so the low four bits tell the place in
        // it. From 0x1F the next address is 0x20: the header is byte 0x10 and the first sample
        // nibble 0x22. This needs frames aligned to 8 bytes from the arena base.
        if ((mCur & 0xF) >= 2) return;
        mCur &= ~0xFu;
        const u8* h = mMem.At(mCur >> 1);
        if (!h) return Fault("reads outside memory");
        mPredScale = *h;
        mCur += 2;
    }

    // Gives the sample at the current address and moves on, past a loop end or frame header where
    // needed. Once stopped it gives 0, so the caller can go on filling its frame.
    s32 Next() {
        if (mStopped) return 0;
        s32 s;
        if (mAdpcm) {
            const u8* b = mMem.At(mCur >> 1);
            if (!b) {
                Fault("reads outside memory");
                return 0;
            }
            s32 n = (mCur & 1) ? (*b & 0xF) : (*b >> 4);
            // Signed nibbles: 7 stays 7, 8 becomes -8 and 15 becomes -1.
            if (n >= 8) n -= 16;
            u32 pair = (mPredScale >> 4) & 7;
            s = DspAdpcmSample(n, mPredScale & 0xF, mVoice.mAdpcm.mCoefs[pair * 2], mVoice.mAdpcm.mCoefs[pair * 2 + 1],
                               mYn1, mYn2);
            mYn2 = mYn1;
            mYn1 = s;
        } else {
            // Widened before doubling: sample address 0x80000000 would wrap to byte 0 in 32 bits
            // and pass as memory inside MEM1.
            const u8* hi = mMem.At(u64{mCur} * 2);
            const u8* lo = mMem.At(u64{mCur} * 2 + 1);
            if (!hi || !lo) {
                Fault("reads outside memory");
                return 0;
            }
            s32 raw = static_cast<s16>(static_cast<u16>(*hi << 8 | *lo));
            s = Clamp16((s64{raw} * mVoice.mAdpcm.mGain) >> 11);
        }
        // Tested for equality after the sample is read, which makes the end address inclusive. For
        // ADPCM it must name a sample nibble, as header nibbles are stepped over.
        if (mCur == mVoice.mAddr.mEndAddress) {
            if (!mVoice.mAddr.mLooping) {
                mStopped = true;
                return s;
            }
            mCur = mVoice.mAddr.mLoopAddress;
            if (mAdpcm) {
                // A loop address inside a frame passes no header on the way, so the scale and
                // history must come from the loop record. If it points at the header nibbles,
                // SkipHeader() then replaces the scale.
                mPredScale = mVoice.mAdpcmLoop.mPredScale;
                mYn1 = mVoice.mAdpcmLoop.mYn1;
                mYn2 = mVoice.mAdpcmLoop.mYn2;
                SkipHeader();
            }
        } else {
            ++mCur;
            if (mAdpcm) SkipHeader();
        }
        return s;
    }

    // Must follow the frame's last Next(), or the next frame would replay samples. PCM16 leaves
    // the ADPCM scale and history as they were.
    void Store() {
        mVoice.mAddr.mCurrentAddress = mCur;
        mVoice.mAdpcm.mPredScale = static_cast<u16>(mPredScale);
        mVoice.mAdpcm.mYn1 = static_cast<s16>(mYn1);
        mVoice.mAdpcm.mYn2 = static_cast<s16>(mYn2);
        if (mStopped) mVoice.mState = AX_PB_STATE_STOP;
    }
};

// Keeps a ramp from wrapping: level 100 with step -2 reaches -92 after 96 samples and is held at
// 0.
u16 ClampU16(s32 v) { return static_cast<u16>(v < 0 ? 0 : (v > 0xFFFF ? 0xFFFF : v)); }

// Decodes, resamples and envelopes one voice's frame into `out`.
void RenderVoice(AXVPB& v, const DspMemory& mem, s32* out) {
    // The order is decode, resample, then envelope. The resampler's history is saved before the
    // envelope, so a volume change does not alter the samples the next frame interpolates from.
    Reader r(v, mem);
    AXPBSRC& src = v.mSrc;
    s32 h0 = src.mLast[0], h1 = src.mLast[1];
    if (v.mSrcType == AX_SRC_TYPE_NONE) {
        for (u32 k = 0; k < AX_FRAME_SAMPLES; ++k) {
            h0 = h1;
            h1 = r.Next();
            out[k] = h1;
        }
    } else {
        u32 ratio = static_cast<u32>(src.mRatioHi) << 16 | src.mRatioLo;
        if (ratio > kMaxRatio) ratio = kMaxRatio;
        u32 frac = src.mFraction;
        for (u32 k = 0; k < AX_FRAME_SAMPLES; ++k) {
            frac += ratio;
            // Reads as many source samples as the position crossed. At ratio 1.5 from fraction 0
            // the outputs read 1, 2, 1, 2 samples; at 0.5 every second output reads one. The
            // clamped ratio limits this to 16 reads per output.
            while (frac >= 0x10000) {
                h0 = h1;
                h1 = r.Next();
                frac -= 0x10000;
            }
            out[k] = h0 + static_cast<s32>((s64{h1 - h0} * frac) >> 16);
        }
        src.mFraction = static_cast<u16>(frac);
    }
    src.mLast[0] = static_cast<s16>(h0);
    src.mLast[1] = static_cast<s16>(h1);
    r.Store();

    s32 vol = v.mVe.mVolume;
    s32 step = (v.mSync & AX_SYNC_VE) ? v.mVe.mStep : 0;
    if (step == 0) {
        if (vol != 0x8000)
            for (u32 k = 0; k < AX_FRAME_SAMPLES; ++k) out[k] = static_cast<s32>((s64{out[k]} * vol) >> 15);
    } else {
        for (u32 k = 0; k < AX_FRAME_SAMPLES; ++k)
            out[k] = static_cast<s32>((s64{out[k]} * ClampU16(vol + static_cast<s32>(k) * step)) >> 15);
        // Stored from sample 96, not 95, so the next frame starts where this glide was heading:
        // 0x8000 with step -100 leaves 23,168.
        v.mVe.mVolume = ClampU16(vol + static_cast<s32>(AX_FRAME_SAMPLES) * step);
        v.mVe.mStep = 0;
    }
}

// Whether bus i reaches the output in this mode (mixing the others is wasted).
bool BusHeard(const AxEngine::State& e, u32 i) {
    switch (i) {
    case AX_MIX_L:
    case AX_MIX_R:
        return true;
    case AX_MIX_AUXA_L:
    case AX_MIX_AUXA_R:
        // Without a callback aux A has no way back into the output, so its buses are not mixed.
        return e.mAuxA != nullptr;
    case AX_MIX_S:
    case AX_MIX_AUXC_L:
        return e.mMode == AX_MODE_DPL2;
    case AX_MIX_AUXA_S:
    case AX_MIX_AUXC_R:
        return e.mMode == AX_MODE_DPL2 && e.mAuxA != nullptr;
    default:
        return false;
    }
}

// Adds one voice to the buses and finishes its level ramps. An unmarked step is neither applied
// nor cleared; it waits in the block for a frame marked with AX_SYNC_MIX.
void MixLevels(const AxEngine::State& e, AXVPB& v, const s32* in, s32 (*bus)[AX_FRAME_SAMPLES]) {
    bool ramp = (v.mSync & AX_SYNC_MIX) != 0;
    for (u32 i = 0; i < AX_MIX_COUNT; ++i) {
        s32 level = v.mMix.mLevel[i];
        s32 step = ramp ? v.mMix.mStep[i] : 0;
        if (level == 0 && step == 0) continue;
        if (BusHeard(e, i)) {
            s32* b = bus[i];
            if (step == 0) {
                for (u32 k = 0; k < AX_FRAME_SAMPLES; ++k) b[k] += static_cast<s32>((s64{in[k]} * level) >> 15);
            } else {
                for (u32 k = 0; k < AX_FRAME_SAMPLES; ++k)
                    b[k] += static_cast<s32>((s64{in[k]} * ClampU16(level + static_cast<s32>(k) * step)) >> 15);
            }
        }
        // Done for unheard buses too, so a level has its final value if the mode or callback later
        // makes its bus audible.
        if (step != 0) {
            v.mMix.mLevel[i] = ClampU16(level + static_cast<s32>(AX_FRAME_SAMPLES) * step);
            v.mMix.mStep[i] = 0;
        }
    }
}

// Volume 0xFFFF multiplies by 65,536 and returns v unchanged; 0x7FFF halves it. Zero is handled
// apart, because the shift would otherwise turn a small negative v into -1.
s32 Returned(s32 v, u16 volume) {
    return volume == 0 ? 0 : static_cast<s32>((s64{v} * (s32{volume} + 1)) >> 16);
}

} // namespace

void AXRenderFrame(s16* out) {
    // Outside the interrupt lock: what the frame wakes runs after the lock is given back.
    PlatformInterruptHandlerScope handler;
    // Declared after the handler scope, so it is destroyed first. Swapping the two would end the
    // handler scope with the lock still held.
    AxEngine::InterruptScope lock;
    AxEngine::State& e = AxEngine::Engine();
    if (!e.mInitialized) {
        std::memset(out, 0, AX_FRAME_SAMPLES * 2 * sizeof(s16));
        return;
    }
    std::memset(e.mBus, 0, sizeof(e.mBus));
    DspMemory mem;
    for (AXVPB& v : e.mVoices) {
        if (v.mPriority != 0 && v.mState == AX_PB_STATE_RUN) {
            RenderVoice(v, mem, e.mVoice);
            MixLevels(e, v, e.mVoice, e.mBus);
        }
        // Cleared after mixing, as both steps above read the flags, and for stopped and free
        // voices as well.
        v.mSync = 0;
    }

    bool dpl2 = e.mMode == AX_MODE_DPL2;
    if (e.mAuxA) {
        s32* buffers[4] = {e.mBus[AX_MIX_AUXA_L], e.mBus[AX_MIX_AUXA_R], dpl2 ? e.mBus[AX_MIX_AUXA_S] : nullptr,
                           dpl2 ? e.mBus[AX_MIX_AUXC_R] : nullptr};
        e.mAuxA(buffers, e.mAuxAContext);
    }
    // The callback is looked up again after it ran: if it removed itself, this frame already
    // leaves out the aux-A return.
    u16 ret = e.mAuxA ? e.mAuxAReturn : 0;
    for (u32 k = 0; k < AX_FRAME_SAMPLES; ++k) {
        // Sums are 64-bit because the callback may leave any s32 in its buffers; clamping waits
        // until everything is added.
        s64 l = s64{e.mBus[AX_MIX_L][k]} + Returned(e.mBus[AX_MIX_AUXA_L][k], ret);
        s64 r = s64{e.mBus[AX_MIX_R][k]} + Returned(e.mBus[AX_MIX_AUXA_R][k], ret);
        if (dpl2) {
            s64 ls = s64{e.mBus[AX_MIX_S][k]} + Returned(e.mBus[AX_MIX_AUXA_S][k], ret);
            s64 rs = s64{e.mBus[AX_MIX_AUXC_L][k]} + Returned(e.mBus[AX_MIX_AUXC_R][k], ret);
            l += (ls * kFoldGain) >> 15;
            r += (rs * kFoldGain) >> 15;
        }
        out[k * 2] = static_cast<s16>(Clamp16(l));
        out[k * 2 + 1] = static_cast<s16>(Clamp16(r));
    }
}
