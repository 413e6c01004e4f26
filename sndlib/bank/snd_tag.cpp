// The tag stream reader, timbre decoding and the check of a whole bank.
#include "sndlib/bank/snd_bank.h"
#include "sndlib/system/snd_system.h"
#include "sndlib/system/snd_util.h"

#include <cstdio>
#include <cstring>

namespace {

// The built-in envelope: one segment held for ever at 127 (big-endian words).
const u8 kBuiltInEnvelope[kEnvSegmentBytes] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 127};

// What one timbre's tags said, by tag number.
struct TagValues {
    // SNDI_parsetimbre clears only this array, so the other three hold garbage for a tag whose
    // mSeen entry is false. Read them behind a test of mSeen, as Value and SelfRelative do.
    bool mSeen[256];
    int mValue[256];
    const u8* mData[256];
    u32 mLength[256];
};

int Value(const TagValues& t, int tag, int def) { return t.mSeen[tag] ? t.mValue[tag] : def; }
// The tag's value is an offset counted from the first byte of its own data, not from the bank or
// the patch. A value of 16 points 16 bytes past that byte. Nothing is range-checked here;
// Checker::Timbre does that for a bank check.
const u8* SelfRelative(const TagValues& t, int tag, const u8* def) {
    return t.mSeen[tag] ? t.mData[tag] + t.mValue[tag] : def;
}

// The fold-down target of the output: 1 when it is stereo.
int FoldDownTarget() { return gTotalOutputChannels == 2 ? 1 : 0; }

} // namespace

// Reads one tag and moves mPos past it. Returns 1 for a tag, 0 at the end and -1 with mFault set
// when the stream is cut short. The end tag is not consumed, so a further call returns 0 again.
int SNDI_gettag(SNDTAGINFO* t) {
    t->mFault = nullptr;
    while (t->mPos < t->mEnd && *t->mPos == kTagFiller) ++t->mPos;
    if (t->mPos >= t->mEnd || *t->mPos == kTagEnd) {
        t->mTag = -1;
        return 0;
    }
    u8 tag = *t->mPos++;
    t->mTag = tag;
    t->mData = t->mPos;
    t->mLength = 0;
    // These two tags are a single byte with no length after them; reading one would swallow the
    // tag that follows.
    if (tag == kTagMarker || tag == kTagNextTimbre) return 1;
    if (t->mPos >= t->mEnd) {
        t->mFault = "tag without a length byte";
        return -1;
    }
    u32 length = *t->mPos++;
    // One length value is an escape: the real length then follows as four big-endian bytes.
    if (length == kTagLongLength) {
        if (t->mEnd - t->mPos < 4) {
            t->mFault = "long tag length runs past the end";
            return -1;
        }
        length = BankBe(t->mPos, 4);
        t->mPos += 4;
    }
    // Compares with the bytes left instead of adding length to mPos, so a huge 32-bit length
    // cannot wrap the pointer past the test.
    if (length > static_cast<u64>(t->mEnd - t->mPos)) {
        t->mFault = "tag data runs past the end";
        return -1;
    }
    t->mData = t->mPos;
    t->mLength = length;
    // For an empty payload or one longer than four bytes mValue keeps what an earlier tag left
    // there, so callers must look at mLength first.
    if (length >= 1 && length <= 4) t->mValue = SNDI_getb(t->mPos, static_cast<int>(length));
    t->mPos += length;
    return 1;
}

// Reads tags up to the next-timbre tag or the end of the patch, then fills the header from what
// was seen or from defaults. Returns 1 when another timbre follows at the cursor, 0 after the last
// one and -1 on a broken stream. After -1 the header holds no more than its start and user data.
int SNDI_parsetimbre(SNDTAGINFO* cursor, SNDIPATCHHEADER* h) {
    TagValues t; // about 4 KB of stack: decoding may run outside the critical section (bank checks)
    std::memset(t.mSeen, 0, sizeof(t.mSeen));
    std::memset(h, 0, sizeof(*h));
    h->mTimbreStart = cursor->mPos;
    int more = 0;
    for (;;) {
        int r = SNDI_gettag(cursor);
        if (r < 0) return -1;
        if (r == 0) break;
        int tag = cursor->mTag;
        if (tag == kTagNextTimbre) {
            more = 1;
            break;
        }
        // User data may occur several times, so it is gathered in stream order instead of going
        // through the table, where a later tag replaces an earlier one. Entries beyond
        // kMaxUserData are dropped without an error.
        if (tag == kTagUserData) {
            if (h->mNumUserData < kMaxUserData) {
                h->mUserData[h->mNumUserData] = cursor->mData;
                h->mUserDataLength[h->mNumUserData] = cursor->mLength;
                ++h->mNumUserData;
            }
            continue;
        }
        // Keeps tags 0 to 42 and 128 to 173. The reader has already stepped over the payload, so a
        // tag outside these ranges costs nothing but its bytes.
        if (tag > 42 && (tag < 128 || tag > 173)) continue; // read and ignored
        t.mSeen[tag] = true;
        // The length test keeps a stale mValue from the previous tag out of the table; such a tag
        // counts as seen with value 0, not as absent with its default.
        t.mValue[tag] = cursor->mLength >= 1 && cursor->mLength <= 4 ? cursor->mValue : 0;
        t.mData[tag] = cursor->mData;
        t.mLength[tag] = cursor->mLength;
    }
    // From here each field takes its tag's value or the default given. The casts keep just the low
    // bits: 300 stored in a u8 field becomes 44.
    h->mDetuneRange = static_cast<s16>(Value(t, kTagDetuneRange, 0));
    h->mAttribute = static_cast<u8>(Value(t, kTagAttribute, 2));
    h->mChannels = static_cast<u8>(Value(t, kTagChannels, 1));
    h->mFineTune = static_cast<s16>(Value(t, kTagFineTune, 0));
    h->mRandomPitch = static_cast<s16>(Value(t, kTagRandomPitch, 0));
    h->mVelLow = static_cast<u8>(Value(t, kTagVelLow, 0));
    h->mVelHigh = static_cast<u8>(Value(t, kTagVelHigh, 127));
    h->mKeyLow = static_cast<u8>(Value(t, kTagKeyLow, 0));
    h->mKeyHigh = static_cast<u8>(Value(t, kTagKeyHigh, 127));
    h->mPriority = static_cast<u8>(Value(t, kTagPriority, 0));
    h->mRootKey = static_cast<u8>(Value(t, kTagRootKey, 60));
    h->mEnvRelease = static_cast<s8>(Value(t, kTagEnvRelease, -1));
    h->mEnvSegments = static_cast<u8>(Value(t, kTagEnvSegments, 1));
    h->mBendRange = static_cast<u8>(Value(t, kTagBendRange, 0));
    h->mPan = static_cast<u8>(Value(t, kTagPan, 64));
    h->mRandomPan = static_cast<u8>(Value(t, kTagRandomPan, 0));
    h->mCodec = static_cast<u8>(Value(t, kTagCodec, kCodecPcm16));
    h->mVolume = static_cast<u8>(Value(t, kTagVolume, 127));
    h->mRandomVolume = static_cast<u8>(Value(t, kTagRandomVolume, 0));
    h->mSampleFlags = static_cast<u8>(Value(t, kTagSampleFlags, 0));
    h->mRenderMask = static_cast<u16>(Value(t, kTagRenderMask, 0x200));
    h->mInitialEnvLevel = static_cast<u8>(Value(t, kTagInitialEnvLevel, 127));
    h->mVolModLength = static_cast<u8>(Value(t, kTagVolModLength, 0));
    h->mVolModRandom = static_cast<u8>(Value(t, kTagVolModRandom, 0));
    h->mPitchModLength = static_cast<u8>(Value(t, kTagPitchModLength, 0));
    h->mPitchModRandom = static_cast<u8>(Value(t, kTagPitchModRandom, 0));
    h->mByte37 = static_cast<u8>(Value(t, kTagByte37, 1));
    h->mVolumeCurve = SelfRelative(t, kTagVolumeCurve, nullptr);
    h->mBendCurve = SelfRelative(t, kTagBendCurve, nullptr);
    // Without the tag this points at a constant outside the bank, which Checker::Timbre has to
    // recognise by address before it tests the range.
    h->mEnvelope = SelfRelative(t, kTagEnvelope, kBuiltInEnvelope);
    h->mVolModTable = SelfRelative(t, kTagVolModTable, nullptr);
    h->mPitchModTable = SelfRelative(t, kTagPitchModTable, nullptr);
    h->mPitchModDepth = static_cast<s16>(Value(t, kTagPitchModDepth, 0));
    h->mSampleRate = static_cast<u16>(Value(t, kTagSampleRate, 24000));
    h->mSampleCount = Value(t, kTagSampleCount, 0);
    // -1 stands for no loop; Checker::Timbre tests the loop points only when the end is 0 or more.
    h->mLoopStart = Value(t, kTagLoopStart, -1);
    h->mLoopEnd = Value(t, kTagLoopEnd, -1);
    // This is the address of the payload itself, inside the bank, not a value read from it. The
    // const_cast makes that place in the bank writable through the header.
    h->mAddressSlot = t.mSeen[kTagAddressSlot] ? const_cast<u8*>(t.mData[kTagAddressSlot]) : nullptr;
    // The clamp only protects the index into mAzimuths below. mChannels keeps the stored count, so
    // that Checker::Timbre can still reject a bad one.
    int channels = h->mChannels >= 1 && h->mChannels <= 6 ? h->mChannels : 1;
    bool fold = FoldDownTarget() == 1 && channels == 2;
    for (int c = 0; c < 6; ++c) {
        h->mChannelOffset[c] = Value(t, kTagChannelOffset[c], 0);
        h->mSecondOffset[c] = Value(t, kTagSecondOffset[c], 0);
        if (t.mSeen[kTagCodecState[c]]) {
            h->mCodecState[c] = t.mData[kTagCodecState[c]];
            h->mCodecStateLength[c] = static_cast<u16>(t.mLength[kTagCodecState[c]]);
        }
        // For a two-channel timbre on stereo output the timbre's own azimuths are ignored and the
        // global settings alone place the channels. Otherwise the two are added.
        int own = fold ? 0 : Value(t, kTagChannelAzimuth[c], 0);
        h->mChannelAzimuth[c] = static_cast<u16>(own + sndgs.mOpts.mSet.mAzimuths[channels - 1][c]);
        // Channels 2 to 5 take their ADPCM blocks only when the count reaches them.
        if (c < 2 || c < channels) {
            h->mAdpcmCoefs[c] = t.mSeen[kTagAdpcmCoefs[c]] ? t.mData[kTagAdpcmCoefs[c]] : nullptr;
            h->mAdpcmLoop[c] = t.mSeen[kTagAdpcmLoop[c]] ? t.mData[kTagAdpcmLoop[c]] : nullptr;
        }
    }
    return more;
}

// Sets a cursor on the first tag of a patch, ready for SNDI_parsetimbre. Returns false, with the
// cursor untouched, for an index out of range or an empty slot. The stored offset is used without
// a range test, which is the work of SNDBANK_check.
bool SNDBANKI_patchcursor(const BANKVER5* bank, int index, SNDTAGINFO* cursor) {
    if (index < 0 || index >= BankPatchCount(bank)) return false;
    s32 off = BankPatchOffset(bank, index);
    if (off == 0) return false;
    const u8* base = reinterpret_cast<const u8*>(bank);
    u64 size = static_cast<u64>(BankHeaderSize(bank)) + BankAppendedSize(bank);
    // Offsets count from the patch's own table entry: an entry at byte 20 holding 64 leads to byte
    // 84.
    const u8* patch = BankPatchEntry(bank, index) + off;
    std::memset(cursor, 0, sizeof(*cursor));
    cursor->mPos = patch + kPatchTagStart;
    // The limit is the end of the bank, as no patch length is read; the end tag is what normally
    // stops the reader.
    cursor->mEnd = base + size;
    return true;
}

namespace {

struct Checker {
    const u8* mBase;
    u64 mSize;
    SNDBANKFAULT* mFault;

    // The result is false in every case, so a check can return it directly. Arguments travel as
    // long long, so fmt has to use %lld. Without a fault record only the verdict is given.
    bool Fail(const u8* at, const char* fmt, long long a = 0, long long b = 0) {
        if (mFault) {
            mFault->mOffset = static_cast<u32>(at - mBase);
            snprintf(mFault->mText, sizeof(mFault->mText), fmt, a, b);
        }
        return false;
    }
    // Tests the bytes left after p, because p plus a large count could wrap. In a bank of 100
    // bytes, p at byte 96 may cover 4 bytes but not 5, and an empty range at byte 100 passes.
    bool Inside(const u8* p, u64 bytes) const {
        if (p < mBase || p > mBase + mSize) return false;
        return bytes <= static_cast<u64>(mBase + mSize - p);
    }
    // A pointer the timbre took from a tag, with the bytes it must cover.
    bool Range(const u8* at, const u8* p, u64 bytes, const char* what) {
        // Null means the tag was absent, which is no fault.
        if (!p || Inside(p, bytes)) return true;
        if (mFault) {
            mFault->mOffset = static_cast<u32>(at - mBase);
            snprintf(mFault->mText, sizeof(mFault->mText), "%s (%llu bytes) lies outside the bank", what,
                     static_cast<unsigned long long>(bytes));
        }
        return false;
    }
    bool Timbre(const SNDIPATCHHEADER& h, const u8* at);
};

// Checks one decoded timbre against the bank's bounds; at is the timbre's first tag and is the
// offset reported for each fault found here.
bool Checker::Timbre(const SNDIPATCHHEADER& h, const u8* at) {
    if (h.mChannels < 1 || h.mChannels > 6) return Fail(at, "channel count %lld is not 1 to 6", h.mChannels);
    if (h.mSampleCount < 0) return Fail(at, "negative sample count %lld", h.mSampleCount);
    // The loop end is the last sample played, not one past it: with 100 samples 0..99 passes and
    // 0..100 fails. An end without a start also fails, since the start defaults to -1.
    if (h.mLoopEnd >= 0 && (h.mLoopEnd >= h.mSampleCount || h.mLoopStart < 0 || h.mLoopStart > h.mLoopEnd))
        return Fail(at, "loop %lld..%lld does not lie within the sample", h.mLoopStart, h.mLoopEnd);
    if (!Range(at, h.mVolumeCurve, kCurveBytes, "volume curve")) return false;
    if (!Range(at, h.mBendCurve, kCurveBytes, "pitch-bend curve")) return false;
    if (h.mEnvSegments < 1) return Fail(at, "envelope with no segments");
    if (h.mEnvelope != kBuiltInEnvelope &&
        !Range(at, h.mEnvelope, static_cast<u64>(h.mEnvSegments) * kEnvSegmentBytes, "envelope"))
        return false;
    if (!Range(at, h.mVolModTable, h.mVolModLength, "volume-modulation table")) return false;
    if (!Range(at, h.mPitchModTable, h.mPitchModLength, "pitch-modulation table")) return false;
    if (!Range(at, h.mAddressSlot, 4, "address slot")) return false;
    // Stays 0 for any other codec, for which just the start offset of each channel is tested
    // below.
    u64 bytes = 0;
    if (h.mCodec == kCodecPcm16) bytes = static_cast<u64>(h.mSampleCount) * 2;
    // Rounds up to whole frames: one sample more than a full frame needs another complete frame of
    // bytes.
    if (h.mCodec == kCodecDspAdpcm)
        bytes = (static_cast<u64>(h.mSampleCount) + kDspAdpcmFrameSamples - 1) / kDspAdpcmFrameSamples *
                kDspAdpcmFrameBytes;
    if (h.mCodec == kCodecDspAdpcm && h.mLoopEnd >= 0 && !Range(at, h.mAdpcmLoop[0], kAdpcmLoopBytes, "ADPCM loop context"))
        return false;
    for (int c = 0; c < h.mChannels; ++c) {
        s64 off = h.mChannelOffset[c];
        // The order matters: a negative offset is refused before the cast, and an offset beyond
        // mSize before the subtraction, which would otherwise wrap to a huge unsigned number.
        if (off < 0 || static_cast<u64>(off) > mSize || bytes > mSize - static_cast<u64>(off))
            return Fail(at, "channel %lld sample data at %lld runs outside the bank", c, off);
        if (h.mCodec == kCodecDspAdpcm && !Range(at, h.mAdpcmCoefs[c], kAdpcmCoefBytes, "ADPCM coefficients"))
            return false;
    }
    return true;
}

} // namespace

// Walks the header, the patch table and each timbre of each patch, and stops at the first fault.
// fault may be null when only the answer is wanted, and it is written only on failure.
bool SNDBANK_check(const void* bank, u32 size, SNDBANKFAULT* fault) {
    const u8* base = static_cast<const u8*>(bank);
    Checker k{base, size, fault};
    // Must come first, since the accessors below read fields of the header.
    if (!bank || size < sizeof(BANKVER5)) return k.Fail(base, "bank of %lld bytes is shorter than its header", size);
    const BANKVER5* b = static_cast<const BANKVER5*>(bank);
    u64 header = BankHeaderSize(b);
    // The sum is taken in 64 bits so that two large stored sizes cannot wrap to a small total.
    u64 total = header + BankAppendedSize(b);
    int count = BankPatchCount(b);
    if (total > size) return k.Fail(base + 8, "bank size %lld exceeds the %lld bytes loaded", static_cast<long long>(total), size);
    if (kBankPatchTable + 4ull * count > header)
        return k.Fail(base + 6, "patch table of %lld entries exceeds the header size %lld", count, static_cast<long long>(header));
    k.mSize = total; // the bank's own bytes: nothing it refers to may lie beyond them
    for (int i = 0; i < count; ++i) {
        const u8* entry = BankPatchEntry(b, i);
        s64 off = BankPatchOffset(b, i);
        if (off == 0) continue;
        // Worked out as a signed byte position, so a negative offset shows up as a number below
        // zero before any pointer is formed from it.
        s64 at = (entry - base) + off;
        if (at < 0 || static_cast<u64>(at) + kPatchTagStart > total)
            return k.Fail(entry, "patch %lld offset %lld lies outside the bank", i, off);
        const u8* patch = base + at;
        if (patch[0] != kPatchMagic[0] || patch[1] != kPatchMagic[1])
            return k.Fail(patch, "patch %lld does not begin with PT", i);
        SNDTAGINFO cursor{};
        cursor.mPos = patch + kPatchTagStart;
        cursor.mEnd = base + total;
        // Each round reads one timbre. It ends because a result of 1 means that at least the
        // next-timbre tag was consumed.
        for (int more = 1; more == 1;) {
            SNDIPATCHHEADER h;
            const u8* start = cursor.mPos;
            more = SNDI_parsetimbre(&cursor, &h);
            if (more < 0) {
                if (fault) {
                    fault->mOffset = static_cast<u32>(cursor.mPos - base);
                    snprintf(fault->mText, sizeof(fault->mText), "patch %d: %s", i, cursor.mFault);
                }
                return false;
            }
            if (!k.Timbre(h, start)) return false;
        }
    }
    return true;
}
