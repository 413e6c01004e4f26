// The voice table's life: allocation with priority stealing, release with
// group keys, starting a decoded timbre, pitch and volume, the per-sound
// controls and the per-voice part of the 100 Hz tick.
#include "sndlib/voice/snd_voice.h"
#include "sndlib/bank/snd_bank.h"
#include "sndlib/platform/snd_platform.h"
#include "sndlib/system/snd_system.h"
#include "sndlib/voice/chanpub.h"

#include <algorithm>
#include <initializer_list>

namespace {

// Starts, controls and ends sounds held in the shared voice table. SNDBANKI_playtimbre tries the
// configured render modes in order; StartOnVoices reserves voices through SNDVOICEI_alloc, fills
// the master, copies shared state to the other channels and hands the group to the platform driver
// last. The controls first turn a handle into a master index with SNDVOICEI_get, then walk all
// groups that share its key. SNDVOICEI_tick advances modulation, fades and envelopes and stops
// sounds that run out. The reservation list and generation counter are file-wide, so allocations
// must not overlap.
SNDPLAYTIMBREFN sPlayTimbre = nullptr;
// Advances by 256 per allocation, leaving the low byte of a handle free for the master's voice
// index.
int sGeneration = 0;
constexpr int kMaxReserved = 8;
s16 sReserved[kMaxReserved];
int sNumReserved = 0;
// Tick count marking an envelope that holds its level; SNDVOICEI_tick never counts it down.
constexpr s32 kHold = 0x7FFFFFFF;

CHANPUB& V(int i) { return sndgs.mVoices[i]; }
bool Reserved(int i) {
    for (int k = 0; k < sNumReserved; ++k)
        if (sReserved[k] == i) return true;
    return false;
}

// Bounds the count so that it can index the six-entry arrays even when the record holds 0 or more
// than 6.
int Channels(const CHANPUB& m) { return m.mChannels < 1 ? 1 : (m.mChannels > 6 ? 6 : m.mChannels); }

// Calls fn(index) for every voice of the group at master index m.
template <class F>
void ForGroupVoices(int m, F fn) {
    // SNDVOICEI_free leaves mVoices and mChannels as they are, so fn may free the master before
    // its other channels are visited.
    const CHANPUB& master = V(m);
    for (int c = 0; c < Channels(master); ++c) {
        int i = c == 0 ? m : master.mVoices[c];
        if (i >= 0 && i < sndgs.mNumVoices) fn(i);
    }
}

// Calls fn(master index) for every group sharing the key of the group at m (or just m).
template <class F>
void ForGroups(int m, F fn) {
    // The key is copied first because fn may free the voice at m, which clears its key. Held
    // leaders are visited too, since their state is not kVoiceFree.
    u8 key = V(m).mGroupKey;
    if (key == 0) {
        fn(m);
        return;
    }
    for (int i = 0; i < sndgs.mNumVoices; ++i) {
        const CHANPUB& v = V(i);
        if (v.mState != kVoiceFree && v.mHandle >= 0 && v.mMaster < 0 && v.mGroupKey == key) fn(i);
    }
}

// A segment starts with its duration in ticks, followed at offset 4 by its target level, both
// big-endian.
s32 SegmentDuration(const CHANPUB& v, int seg) {
    return static_cast<s32>(BankBe(static_cast<const u8*>(v.mEnvelope) + seg * kEnvSegmentBytes, 4));
}
s32 SegmentLevel(const CHANPUB& v, int seg) {
    return static_cast<s32>(BankBe(static_cast<const u8*>(v.mEnvelope) + seg * kEnvSegmentBytes + 4, 4));
}

// Enters envelope segment `seg`: a segment of 0 ticks takes its level at once
// and passes on (its step would divide by 0). False past the last segment.
bool EnterSegment(CHANPUB& v, int seg) {
    for (; seg < v.mEnvSegments; ++seg) {
        s32 d = SegmentDuration(v, seg);
        s32 target = SegmentLevel(v, seg) << 16;
        if (d == 0) {
            v.mEnvLevel = target;
            continue;
        }
        v.mEnvSegment = static_cast<s8>(seg);
        // A negative duration means hold. Dividing by kHold makes the step 0 for levels in 0..127,
        // so the level stays where it is and the segment's own target is not approached.
        v.mEnvTicks = d < 0 ? kHold : d;
        // The step truncates: 0 to 127 over 100 ticks is 8,323,072 / 100 = 83,230, ending 72 units
        // short. The next segment measures from the level actually reached, so the error does not
        // build up.
        v.mEnvStep = static_cast<s32>((static_cast<s64>(target) - v.mEnvLevel) / v.mEnvTicks);
        return true;
    }
    v.mEnvSegment = v.mEnvSegments;
    v.mEnvStep = 0;
    return false;
}

// The tables are declared signed but hold 0..255, so a byte above 127 must not turn negative.
int RangeByte(const s8* table, int pos) { return static_cast<u8>(table[pos]); }

} // namespace

int SNDplaysetdef(SNDPLAYOPTS* opts) {
    *opts = SNDPLAYOPTS();
    return 0;
}

// Keeps the time factor between half and double, with 4096 as normal.
void SNDI_checkplayopts(SNDPLAYOPTS* opts) {
    if (opts->mTimeMult < 2048) opts->mTimeMult = 2048;
    if (opts->mTimeMult > 8192) opts->mTimeMult = 8192;
}

void SNDBANKI_setplaytimbre(SNDPLAYTIMBREFN fn) { sPlayTimbre = fn; }
void SNDVOICEI_resetfortests() { sGeneration = 0; }

// The low byte names the slot and the whole handle must match what the slot holds. Handle 0x503
// looks at voice 3 and fails once a later allocation has put another handle there. Held leaders
// still resolve. The result can be 0, so callers test for a negative value.
int SNDVOICEI_get(int handle) {
    if (handle < 0 || !sndgs.mVoices) return kSndErrHandle;
    int index = handle & 0xFF;
    if (index >= sndgs.mNumVoices) return kSndErrHandle;
    const CHANPUB& v = V(index);
    if (v.mState == kVoiceFree || v.mHandle != handle) return kSndErrHandle;
    return index;
}

// Returns the master's index and passes the handle out through the pointer. Voices are only chosen
// at first; nothing is stopped until the full count is found, so a failed request leaves the
// playing sounds alone.
int SNDVOICEI_alloc(int count, int priority, int* handle, int first, int last) {
    if (!sndgs.mVoices || count < 1 || count > 6) return kSndErrNoFree;
    if (first < 0) first = 0;
    if (last > sndgs.mNumVoices) last = sndgs.mNumVoices;
    sNumReserved = 0;
    sGeneration += 256;
    // Handles must stay non-negative, because a negative mHandle marks a voice that is not a
    // master.
    if (sGeneration < 0) sGeneration = 0;
    for (int n = 0; n < count; ++n) {
        int pick = -1;
        for (int i = first; i < last; ++i) {
            if (V(i).mState != kVoiceFree || Reserved(i)) continue;
            // Among free voices the one with the smallest time stamp wins, which is the one
            // released longest ago.
            if (pick < 0 || V(i).mTimeStamp < V(pick).mTimeStamp) pick = i;
        }
        if (pick < 0) break;
        sReserved[sNumReserved++] = static_cast<s16>(pick);
    }
    // Without mStealEqual a sound can take voices only from lower priorities: a request at 50
    // reaches those up to 49.
    int threshold = sndgs.mOpts.mSet.mStealEqual ? priority : priority - 1;
    while (sNumReserved < count) {
        int pick = -1;
        for (int i = first; i < last; ++i) {
            const CHANPUB& v = V(i);
            // Every free voice in range is already reserved by now, so the candidates are in use.
            // Priority 101 and above is never stolen.
            if (Reserved(i) || v.mPriority >= 101 || v.mPriority > threshold) continue;
            if (pick < 0 || v.mPriority < V(pick).mPriority ||
                (v.mPriority == V(pick).mPriority && v.mTimeStamp < V(pick).mTimeStamp))
                pick = i;
        }
        if (pick < 0) {
            sNumReserved = 0;
            return kSndErrNoFree;
        }
        sReserved[sNumReserved++] = static_cast<s16>(pick);
    }
    // Sorting makes the lowest index the master, and the handle below is built from that index.
    std::sort(sReserved, sReserved + sNumReserved);
    int h = sGeneration + sReserved[0];
    for (int k = 0; k < sNumReserved; ++k) {
        int i = sReserved[k];
        if (V(i).mState != kVoiceFree) {
            // Taking one channel ends the whole sound, so the stop goes through the master's
            // handle. That also stops the groups sharing its key, which can free later entries of
            // this loop; hence the state tests.
            int m = V(i).mMaster >= 0 ? V(i).mMaster : i;
            if (m < sndgs.mNumVoices && V(m).mState != kVoiceFree) SNDstop(V(m).mHandle);
            if (V(i).mState != kVoiceFree) SNDVOICEI_free(i);
        }
    }
    for (int k = 0; k < sNumReserved; ++k) {
        CHANPUB& v = V(sReserved[k]);
        // The pointer leads into a block shared by the table. Clearing the record would lose it,
        // and StartOnVoices writes the bus levels through it.
        float* sends = v.mSends;
        v = CHANPUB{};
        v.mSends = sends;
        v.mState = kVoicePlaying;
        v.mTimeStamp = sndgs.mTicks;
        v.mPriority = static_cast<u8>(priority);
        v.mHandle = k == 0 ? h : -1;
        v.mMaster = static_cast<s16>(k == 0 ? -1 : sReserved[0]);
        v.mEnvSegments = 0;
        for (int c = 0; c < 6; ++c) v.mVoices[c] = -1;
    }
    CHANPUB& master = V(sReserved[0]);
    for (int k = 0; k < sNumReserved; ++k) master.mVoices[k] = sReserved[k];
    master.mChannels = static_cast<u8>(count);
    *handle = h;
    int m = sReserved[0];
    sNumReserved = 0;
    return m;
}

// A leader that ends while other groups of its key still sound is held, not freed, and goes with
// the last of them. With leader A and groups B and C: freeing A holds it, freeing B releases B
// alone, and freeing C finds two left and releases both C and A. Freeing a leader that is already
// held releases it.
void SNDVOICEI_free(int index) {
    if (index < 0 || index >= sndgs.mNumVoices) return;
    CHANPUB& v = V(index);
    auto release = [](CHANPUB& x) {
        x.mState = kVoiceFree;
        x.mGroupKey = 0;
        x.mLeader = 0;
        // The release time is what SNDVOICEI_alloc compares to reuse the oldest free voice first.
        x.mTimeStamp = sndgs.mTicks;
    };
    if (v.mGroupKey == 0) {
        release(v);
        return;
    }
    int sounding = 0, leader = -1;
    for (int i = 0; i < sndgs.mNumVoices; ++i) {
        const CHANPUB& o = V(i);
        // Counts masters only, so a group of several channels counts once. The voice being freed
        // is still included, which is why the tests below use 1 and 2.
        if (o.mState == kVoiceFree || o.mHandle < 0 || o.mMaster >= 0 || o.mGroupKey != v.mGroupKey) continue;
        ++sounding;
        if (o.mLeader) leader = i;
    }
    if (leader == index && v.mState == kVoicePlaying && sounding > 1) {
        v.mState = kVoiceHeldLeader;
        v.mTimeStamp = sndgs.mTicks;
        return;
    }
    if (leader >= 0 && leader != index && V(leader).mState == kVoiceHeldLeader && sounding == 2) {
        release(V(leader));
        release(v);
        return;
    }
    release(v);
}

// The cents part is cached in mLinearPitch, with 0 as the request to recompute. Changing the bend,
// detune or modulation position therefore needs that field cleared first, while a new mPitchMult
// does not.
void iSNDcalcpitch(int voice) {
    CHANPUB& v = V(voice);
    if (v.mLinearPitch == 0) {
        int cents = v.mDetune;
        if (v.mBendRange) {
            int b = v.mBendCurve ? RangeByte(v.mBendCurve, v.mBend & 0x7F) : v.mBend;
            // Bend 64 is neutral: bend 96 with a range of 200 cents adds (32 * 200) >> 6 = 100.
            cents += ((b - 64) * v.mBendRange) >> 6;
        }
        if (v.mPitchMod && v.mPitchModLength)
            cents += ((RangeByte(v.mPitchMod, v.mPitchModPos) - 64) * v.mPitchModDepth) >> 6;
        int lin = iSNDdetunetolinear(cents);
        // Held at 1 or more, since a stored 0 would read as "recompute".
        v.mLinearPitch = static_cast<u16>(lin < 1 ? 1 : (lin > 0xFFFF ? 0xFFFF : lin));
    }
    // The unsigned 32-bit product holds even 65,535 * 65,535. A linear pitch of 6128 with a
    // multiplier of 8192 gives 12,256.
    u32 p = static_cast<u32>(v.mLinearPitch) * v.mPitchMult / 4096;
    v.mPitch = static_cast<u16>(p > 0xFFFF ? 0xFFFF : p);
}

void iSNDcalcvol(int voice) {
    CHANPUB& v = V(voice);
    // Volume and envelope each run 0..127 and the fade level is 1.0 at full, so dividing by 127 *
    // 127 gives 1.0 when all are full. An envelope level of 64 at full volume gives about 0.50.
    float gain = v.mVolume * v.mFadeLevel * (v.mEnvLevel / 65536.0f) / 16129.0f;
    if (v.mVolMod && v.mVolModLength) gain *= RangeByte(v.mVolMod, v.mVolModPos) / 127.0f;
    if (v.mVolumeCurve) {
        // A modulation byte above 127 can lift the gain past 1.0, so the curve index is clipped.
        // Master volume is applied after the curve and does not shift the lookup.
        int i = SNDI_clipint32(SNDI_ftoiround(127.0f * gain), 0, 127);
        gain = RangeByte(v.mVolumeCurve, i) / 127.0f;
    }
    v.mGain = gain * gMasterVol;
}

// Hardware voices get their first bus level sent; the others get one for each bus.
void Snd::Hal::SetVol(int voice) {
    Snd::Hal::SetVolInternal(voice);
    int buses = (V(voice).mRenderFlags & 0x200) ? 1 : gMaxFxBuses;
    for (int b = 0; b < buses; ++b) SNDPLATFORM_setfxlevel(voice, b);
}

namespace {

// The voice mask a render mode gives a request, or 0 when the mode does not suit.
int ModeMask(int request, int mode) {
    int mask = 0;
    for (int group : {0x70C, 0x60}) {
        int r = request & group, m = mode & group;
        if (r) {
            if (!(r & m)) return 0;
            mask |= r & m;
        } else {
            mask |= m;
        }
    }
    return mask;
}

int StartOnVoices(int bankHandle, int patch, const BANKVER5* base, const SNDPLAYOPTS* opts, int key, int velocity,
                  int detune, SNDIPATCHHEADER* h, int mask) {
    int first = 0, end = 0;
    SNDPLATFORM_getvoicerange(mask, &first, &end);
    int channels = h->mChannels < 1 ? 1 : (h->mChannels > 6 ? 6 : h->mChannels);
    int handle = 0;
    // This may already stop other sounds to make room, and they stay stopped if the driver later
    // refuses the start.
    int m = SNDVOICEI_alloc(channels, h->mPriority, &handle, first, end);
    if (m < 0) return m;
    CHANPUB& master = V(m);
    int pan = SNDI_clipint32(h->mPan + randrange(h->mRandomPan), 0, 127);
    master.mPanAzimuth = static_cast<u16>(SNDI_pantoazimuth(pan));
    // Each key above the root adds 100 cents: root 60 played at key 72 gives +1200, twice the
    // recorded pitch.
    master.mDetune = static_cast<s16>(h->mFineTune - (h->mRootKey - key) * 100 + detune + randrange(h->mRandomPitch));
    master.mBendRange = static_cast<s16>(h->mBendRange * 100);
    master.mBend = static_cast<s8>(opts->mBend & 0x7F);
    master.mBendCurve = reinterpret_cast<const s8*>(h->mBendCurve);
    master.mEnvelope = h->mEnvelope;
    master.mEnvSegments = static_cast<s8>(h->mEnvelope ? h->mEnvSegments : 0);
    master.mEnvRelease = h->mEnvRelease;
    // The level must be set before EnterSegment, which derives the first step from it.
    master.mEnvLevel = h->mInitialEnvLevel << 16;
    if (!master.mEnvelope || master.mEnvSegments <= 0) {
        master.mEnvSegments = 0;
        // Without an envelope the voice holds full level and never ends through the envelope.
        master.mEnvLevel = 127 << 16;
        master.mEnvTicks = kHold;
        master.mEnvStep = 0;
    } else if (!EnterSegment(master, 0)) {
        master.mEnvTicks = 1; // every segment passed at once: the first tick ends it
    }
    master.mVolMod = reinterpret_cast<const s8*>(h->mVolModTable);
    master.mVolModLength = h->mVolModTable ? h->mVolModLength : 0;
    master.mVolModPos = static_cast<u8>(master.mVolModLength && h->mVolModRandom
                                            ? (iSNDrandom() % master.mVolModLength) : 0);
    master.mPitchMod = reinterpret_cast<const s8*>(h->mPitchModTable);
    master.mPitchModLength = h->mPitchModTable ? h->mPitchModLength : 0;
    master.mPitchModPos = static_cast<u8>(master.mPitchModLength && h->mPitchModRandom
                                              ? (iSNDrandom() % master.mPitchModLength) : 0);
    master.mPitchModDepth = h->mPitchModDepth;
    master.mTimeMult = opts->mTimeMult;
    master.mPitchMult = opts->mPitchMult;
    // Zero makes iSNDcalcpitch work from the detune, bend and modulation fields set above, so the
    // call has to follow them.
    master.mLinearPitch = 0;
    iSNDcalcpitch(m);
    master.mPatch = static_cast<s16>(patch);
    master.mBank = static_cast<s16>(bankHandle);
    master.mSampleCount = h->mSampleCount;
    master.mLoopEnd = h->mLoopEnd;
    master.mSampleRate = h->mSampleRate;
    master.mCodec = h->mCodec;
    master.mChannels = static_cast<u8>(channels);

    // The random part is clipped before velocity scales it: 100 at velocity 64 becomes 100 * 64 /
    // 127 = 50.
    int volume = SNDI_clipint32(h->mVolume + randrange(h->mRandomVolume), 0, 127) * velocity / 127;
    static const u16 kDefault[6][6] = {{0},
                                       {0xE000, 0x2000},
                                       {0},
                                       {0xE000, 0x2000, 0xA000, 0x6000},
                                       {0xE000, 0, 0x2000, 0xA000, 0x6000},
                                       {0xE000, 0, 0x2000, 0xA000, 0x6000, 0}};
    // Channel angles are kept as offsets from the default layout. SetDefaultAzimuths later adds
    // them to the layout for the current output, so a stereo channel authored at the default angle
    // stores 0.
    for (int c = 0; c < channels; ++c) {
        u16 def = kDefault[channels - 1][c];
        if (channels == 2 && gTotalOutputChannels == 2) def = c == 0 ? 0xC000 : 0x4000;
        if (channels == 3) def = sndgs.mOpts.mSet.mAzimuths[2][c == 0 ? 2 : c - 1];
        master.mChannelAzimuth[c] = static_cast<s16>(h->mChannelAzimuth[c] - def);
    }
    for (int c = 0; c < channels; ++c) {
        int i = master.mVoices[c];
        CHANPUB& v = V(i);
        v.mRenderFlags = static_cast<u16>(mask);
        v.mVolume = static_cast<u8>(volume);
        v.mDry = static_cast<s8>(opts->mDry & 0x7F);
        // The level and target start equal with a step of 0, so no fade is running.
        v.mFadeLevel = opts->mVolume / 127.0f;
        v.mFadeStep = 0.0f;
        v.mFadeTarget = v.mFadeLevel;
        v.mVolumeCurve = reinterpret_cast<const s8*>(h->mVolumeCurve);
        // The tick runs envelope and volume modulation on every playing voice separately. Copying
        // the master's state, including a random start position, lets all channels begin in step.
        // Pitch modulation stays on the master.
        if (c > 0) {
            v.mEnvelope = master.mEnvelope;
            v.mEnvSegments = master.mEnvSegments;
            v.mEnvSegment = master.mEnvSegment;
            v.mEnvRelease = master.mEnvRelease;
            v.mEnvLevel = master.mEnvLevel;
            v.mEnvStep = master.mEnvStep;
            v.mEnvTicks = master.mEnvTicks;
            v.mVolMod = master.mVolMod;
            v.mVolModLength = master.mVolModLength;
            v.mVolModPos = master.mVolModPos;
            v.mSampleRate = master.mSampleRate;
            v.mChannels = master.mChannels;
            v.mCodec = master.mCodec;
        }
        v.mLowFrequency = c == 5 ? 1 : 0;
        // Comes after the copies because the gain depends on the envelope level and volume
        // modulation.
        iSNDcalcvol(i);
    }
    // Only a single-channel sound takes the patch pan and the caller's direction. Several channels
    // keep their speaker layout at elevation 0.
    if (channels == 1) {
        master.mAzimuth = static_cast<u16>(master.mChannelAzimuth[0] + master.mPanAzimuth + opts->mAzimuth);
        master.mElevation = static_cast<s16>(SNDI_clipint32(opts->mElevation, -0x4000, 0x4000));
    } else {
        Snd::Util::SetDefaultAzimuths(&master);
    }
    for (int c = 0; c < channels; ++c) {
        CHANPUB& v = V(master.mVoices[c]);
        v.mWet = static_cast<u8>(opts->mWet & 0x7F);
        for (int b = 0; b < gMaxFxBuses; ++b) v.mSends[b] = v.mWet / 127.0f;
    }
    // The driver is called last, when the whole group is filled in. If it refuses, the voices not
    // already free are given back.
    if (SNDPLATFORM_playtimbre(h, base, m, opts->mTimeMult, opts->mLowPass, opts->mHighPass) < 0) {
        ForGroupVoices(m, [](int i) {
            if (V(i).mState != kVoiceFree) SNDVOICEI_free(i);
        });
        return kSndErrNoFree;
    }
    return handle;
}

} // namespace

// A function installed with SNDBANKI_setplaytimbre takes over the whole start. Otherwise the modes
// are tried in the order configured, and any failure, including a lack of voices, moves on to the
// next one. Success returns a handle, which is 0 or more.
int SNDBANKI_playtimbre(int bank, int patch, const BANKVER5* base, const SNDPLAYOPTS* opts, int key, int velocity,
                        int detune, SNDIPATCHHEADER* timbre) {
    if (sPlayTimbre) return sPlayTimbre(bank, patch, base, opts, key, velocity, detune, timbre);
    if (!sndgs.mVoices) return kSndErrNoFree;
    const SNDSYSSET& s = sndgs.mOpts.mSet;
    for (int mode = 0; mode < s.mNumRenderModes && mode < 6; ++mode) {
        int mask = ModeMask(timbre->mRenderMask, s.mRenderModes[mode]);
        if (!mask) continue;
        int r = StartOnVoices(bank, patch, base, opts, key, velocity, detune, timbre, mask);
        if (r >= 0) return r;
    }
    return kSndErrNoFree;
}

int SNDVOICEI_modemask(int request, int mode) { return ModeMask(request, mode); }

// A held leader still counts as running, because its handle resolves until the rest of its key has
// ended.
int SNDover(int handle) { return SNDVOICEI_get(handle) < 0 ? 1 : 0; }

int SNDstop(int handle) {
    int index = SNDVOICEI_get(handle);
    if (index < 0) return index;
    // The masters first: stopping one group may free another's held leader.
    int masters[256];
    int n = 0;
    ForGroups(index, [&](int m) {
        if (n < 256) masters[n++] = m;
    });
    // The state is checked again because an earlier stop in this loop can free a later entry.
    for (int k = 0; k < n; ++k)
        if (V(masters[k]).mState != kVoiceFree) SNDPLATFORM_stop(masters[k]);
    return index;
}

// Setting level and target together and clearing the step cancels any running fade. The driver is
// updated only for voices whose level really changed.
int SNDvol(int handle, int vol) {
    int index = SNDVOICEI_get(handle);
    if (index < 0) return index;
    float level = SNDI_clipint32(vol, 0, 127) / 127.0f;
    ForGroups(index, [&](int m) {
        ForGroupVoices(m, [&](int i) {
            CHANPUB& v = V(i);
            bool changed = v.mFadeLevel != level;
            v.mFadeLevel = v.mFadeTarget = level;
            v.mFadeStep = 0.0f;
            if (changed) {
                iSNDcalcvol(i);
                Snd::Hal::SetVol(i);
            }
        });
    });
    return index;
}

// The walk ends at the first group that already has this multiplier, and the call then returns 0
// instead of the index. Groups visited before it keep the new value.
int SNDpitchmult(int handle, int mult) {
    int index = SNDVOICEI_get(handle);
    if (index < 0) return index;
    bool same = false;
    ForGroups(index, [&](int m) {
        if (same) return;
        CHANPUB& v = V(m);
        if (v.mPitchMult == mult) {
            same = true;
            return;
        }
        v.mPitchMult = static_cast<u16>(SNDI_clipint32(mult, 0, 0xFFFF));
        iSNDcalcpitch(m);
        SNDPLATFORM_setpitch(m);
    });
    return same ? 0 : index;
}

// Sets one bus on all channels of the sound, replacing the level that mWet gave it at the start.
// The handle is checked before the bus, so a stale handle reports its own error.
int SNDfxlevel(int handle, int bus, int level) {
    int index = SNDVOICEI_get(handle);
    if (index < 0) return index;
    if (bus < 0 || bus >= gMaxFxBuses) return kSndErrArg;
    ForGroups(index, [&](int m) {
        ForGroupVoices(m, [&](int i) {
            V(i).mSends[bus] = SNDI_clipint32(level, 0, 127) / 127.0f;
            SNDPLATFORM_setfxlevel(i, bus);
        });
    });
    return index;
}

int SNDCTRL_drylevel(int handle, int level) {
    int index = SNDVOICEI_get(handle);
    if (index < 0) return index;
    ForGroups(index, [&](int m) {
        ForGroupVoices(m, [&](int i) {
            V(i).mDry = static_cast<s8>(SNDI_clipint32(level, 0, 127));
            Snd::Hal::SetDry(i);
        });
    });
    return index;
}

int SNDCTRL_lowpass(int handle, int cutoff) {
    int index = SNDVOICEI_get(handle);
    if (index < 0) return index;
    ForGroups(index, [&](int m) { SNDPLATFORM_lowpass(m, cutoff); });
    return index;
}

int SNDCTRL_filteradd(int handle, SNDMIXFILTERDESC* filter) {
    int index = SNDVOICEI_get(handle);
    if (index < 0) return index;
    ForGroups(index, [&](int m) { SNDPLATFORM_filteradd(m, filter); });
    return index;
}

// Returns 0 for a stale handle as well, so the result cannot tell a caller whether the sound still
// exists.
int SNDCTRL_timemult(int handle, int mult) {
    int index = SNDVOICEI_get(handle);
    if (index < 0) return 0;
    mult = SNDI_clipint32(mult, 2048, 8192);
    ForGroups(index, [&](int m) {
        V(m).mTimeMult = static_cast<u16>(mult);
        SNDPLATFORM_timemult(m, mult);
    });
    return 0;
}

int SNDCTRL_getprogvol(int handle) {
    int index = SNDVOICEI_get(handle);
    if (index < 0) return index;
    // Reads the current fade level, so a call during a fade gives the value in between. Rounding
    // recovers the set volume despite the division by 127.
    return SNDI_ftoiround(V(index).mFadeLevel * 127.0f);
}

// Gives the longest remaining time among the groups of the key, in 100 Hz ticks. Looping groups
// are passed over, so a sound that only loops returns -7, the same as a stale handle.
int SNDtimeremaining(int handle) {
    int index = SNDVOICEI_get(handle);
    if (index < 0) return -7;
    int best = -7;
    ForGroups(index, [&](int m) {
        const CHANPUB& v = V(m);
        if (v.mLoopEnd > 0) return; // loops; a loop end of 0 plays once
        if (v.mSampleRate == 0) return;
        // 48,000 frames left at 24,000 Hz are 200 ticks; a pitch of 8192 then halves that to 100.
        s64 t = (static_cast<s64>(v.mSampleCount) - SNDPLATFORM_getcurframe(m)) * 100 / v.mSampleRate;
        // Pitches this low count as practically stopped and report the largest time, which also
        // avoids dividing by 0.
        if (v.mPitch <= 16) {
            t = 0x7FFFFFFF;
        } else {
            t = t * 4096 / v.mPitch;
            t = t * 4096 / (v.mTimeMult ? v.mTimeMult : 4096);
        }
        int r = static_cast<int>(std::clamp<s64>(t, 0, 0x7FFFFFFF));
        if (r > best) best = r;
    });
    return best;
}

int SND3dpos(int handle, int azimuth, int angle) {
    int index = SNDVOICEI_get(handle);
    if (index < 0) return index;
    angle = SNDI_clipint32(angle, -0x4000, 0x3FFF);
    ForGroups(index, [&](int m) {
        CHANPUB& v = V(m);
        // Groups with several channels keep their layout, yet the call still returns the index as
        // if they had moved.
        if (Channels(v) != 1) return;
        int offset = gTotalOutputChannels == 1 ? 0 : v.mChannelAzimuth[0];
        v.mAzimuth = static_cast<u16>(azimuth + v.mPanAzimuth + offset);
        v.mElevation = static_cast<s16>(angle);
        Snd::Hal::SetPan(m);
    });
    return index;
}

// Runs once per 100 Hz tick and expects the table to exist. Held leaders are skipped, so their
// modulation, fade and envelope stand still. Volume changes are gathered in a flag, so the gain is
// computed and sent at most once per voice.
void SNDVOICEI_tick() {
    if (!sndgs.mVoices) return;
    for (int i = 0; i < sndgs.mNumVoices; ++i) {
        CHANPUB& v = V(i);
        if (v.mState != kVoicePlaying) continue;
        bool volume = false;
        // Pitch belongs to the master, so the other channels skip this. Clearing mLinearPitch
        // forces the cents to be summed again at the new position.
        if (v.mHandle >= 0 && v.mPitchMod && v.mPitchModLength) {
            v.mPitchModPos = static_cast<u8>((v.mPitchModPos + 1) % v.mPitchModLength);
            v.mLinearPitch = 0;
            iSNDcalcpitch(i);
            SNDPLATFORM_setpitch(i);
        }
        if (v.mVolMod && v.mVolModLength) {
            v.mVolModPos = static_cast<u8>((v.mVolModPos + 1) % v.mVolModLength);
            volume = true;
        }
        if (v.mFadeStep != 0.0f) {
            v.mFadeLevel += v.mFadeStep;
            if ((v.mFadeStep < 0.0f && v.mFadeLevel <= v.mFadeTarget) ||
                (v.mFadeStep > 0.0f && v.mFadeLevel >= v.mFadeTarget)) {
                // A step rarely lands exactly on the target, so crossing it in either direction
                // snaps the level there.
                v.mFadeLevel = v.mFadeTarget;
                v.mFadeStep = 0.0f;
            }
            volume = true;
            // A fade towards a negative target therefore ends the sound, while one that stops at 0
            // leaves it playing silently.
            if (v.mFadeLevel < 0.0f) {
                int m = v.mMaster >= 0 ? v.mMaster : i;
                SNDstop(V(m).mHandle);
                // The stop can free this voice, so the envelope and the volume update must not run
                // on it.
                continue;
            }
        }
        if (v.mEnvTicks != kHold) {
            --v.mEnvTicks;
            if (v.mEnvStep != 0) {
                v.mEnvLevel += v.mEnvStep;
                volume = true;
            }
            if (v.mEnvTicks <= 0) {
                // Entering a segment can pass through ones of 0 ticks that jump the level, so the
                // gain is recomputed even when the step was 0.
                volume = true;
                // Running past the last segment ends the whole sound through its master, whichever
                // channel gets there first.
                if (!EnterSegment(v, v.mEnvSegment + 1)) {
                    int m = v.mMaster >= 0 ? v.mMaster : i;
                    SNDstop(V(m).mHandle);
                    continue;
                }
            }
        }
        if (volume) {
            iSNDcalcvol(i);
            Snd::Hal::SetVol(i);
        }
    }
}
