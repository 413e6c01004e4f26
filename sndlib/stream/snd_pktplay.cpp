// The packet player's ring, per-channel pulls and callback queue.
#include "sndlib/stream/snd_pktplay.h"
#include "sndlib/bank/snd_bank.h"
#include "sndlib/platform/snd_platform.h"
#include "sndlib/system/snd_util.h"
#include "sndlib/system/snd_system.h"
#include "sndlib/voice/chanpub.h"
#include "sndlib/voice/snd_voice.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// Hands caller-owned packets to a group of voices and tells the caller when they have been used.
// Submitting copies a packet's record into a ring slot that the channels share, and a channel
// pulls it with its own read position; a packet counts as consumed once the slowest channel has
// taken it, and a later pull gives it back. Releases and played-frame counts go into one queue
// shared by the players, which a flush turns into callbacks. Create comes first, start rewinds the
// ring before packets of a new format are submitted, and stop belongs before destroy.
SNDPPS sndpps;

namespace {

// Null for an index out of range and for a free slot alike, so one test in the callers covers
// both.
SNDPKTPLAYER* P(int player) {
    return player >= 0 && player < kPktMaxPlayers ? sndpps.mPlayers[player] : nullptr;
}

// With 96 records waiting, the 97th call first delivers those 96, so a callback can run in the
// middle of a pull or a frame report.
void Queue(u16 kind, int player, s32 value, const void* data) {
    // Never overflows: a full queue is delivered early.
    if (sndpps.mCount >= kPktCallbackQueue) SNDPKTPLAYI_flushcallbackdata();
    sndpps.mQueue[sndpps.mCount++] = {kind, static_cast<u16>(player), value, data};
}

// The count bounds loops over arrays of six, so it is held to 1..6 here whatever the record says.
int PacketChannels(const SNDPKTPLAYER& p) { return p.mChannels < 1 ? 1 : (p.mChannels > kPktMaxChannels ? kPktMaxChannels : p.mChannels); }

} // namespace

// The extra alignment bytes pay for a block that starts off the player's alignment, so the ring
// still gets the slots asked for.
int SNDPKTPLAY_overhead(int packets) {
    if (packets < 0) packets = 0;
    return static_cast<int>(alignof(SNDPKTPLAYER) + sizeof(SNDPKTPLAYER) + static_cast<size_t>(packets) * sizeof(SNDPKTSLOT));
}

int SNDPKTPLAY_create(SNDPKTRELEASE release, SNDPKTFRAMES frames, void* user, void* mem, int memsize) {
    SNDSYS_entercritical();
    int slot = -1;
    for (int i = 0; i < kPktMaxPlayers && slot < 0; ++i)
        if (!sndpps.mPlayers[i]) slot = i;
    if (slot < 0) {
        SNDSYS_leavecritical();
        return kSndErrNoFree;
    }
    auto a = (reinterpret_cast<uintptr_t>(mem) + alignof(SNDPKTPLAYER) - 1) & ~uintptr_t{alignof(SNDPKTPLAYER) - 1};
    // A null block is given a size one over memsize, so it takes the same path as a block that is
    // too small: capacity 0 and the memory error.
    int used = mem ? static_cast<int>(a - reinterpret_cast<uintptr_t>(mem)) + static_cast<int>(sizeof(SNDPKTPLAYER)) : memsize + 1;
    int capacity = used <= memsize ? (memsize - used) / static_cast<int>(sizeof(SNDPKTSLOT)) : 0;
    if (capacity < 2) { // a ring of one could never hold a packet
        SNDSYS_leavecritical();
        return kSndErrMemory;
    }
    // Ring positions and queued counts are s16, so a larger block is used only up to 32767 slots.
    if (capacity > 0x7FFF) capacity = 0x7FFF;
    auto* p = reinterpret_cast<SNDPKTPLAYER*>(a);
    std::memset(p, 0, sizeof(*p));
    p->mVoice = -1;
    for (int& b : p->mLastBytes) b = -1;
    p->mCapacity = static_cast<s16>(capacity);
    p->mMem = mem;
    p->mRelease = release;
    p->mFrames = frames;
    p->mUser = user;
    p->mChannels = 1;
    // The ring starts right behind the player record in the same block, which is why the capacity
    // is worked out after that record is taken off.
    p->mRing = reinterpret_cast<SNDPKTSLOT*>(p + 1);
    sndpps.mPlayers[slot] = p;
    SNDSYS_leavecritical();
    return slot;
}

// Rewinds the ring and zeroes the counts as well as storing the format. Packets still in the ring
// are forgotten and no release is queued for them.
int SNDPKTPLAYI_setformat(int player, int channels, int rate, int codec) {
    SNDPKTPLAYER* p = P(player);
    if (!p) return kSndErrArg;
    p->mChannels = static_cast<u8>(channels < 1 ? 1 : (channels > kPktMaxChannels ? kPktMaxChannels : channels));
    p->mSampleRate = static_cast<u16>(rate);
    p->mCodec = static_cast<u8>(codec);
    p->mSubmitted = p->mReleased = p->mConsumed = 0;
    std::memset(p->mChanConsumed, 0, sizeof(p->mChanConsumed));
    std::memset(p->mRead, 0, sizeof(p->mRead));
    std::memset(p->mQueued, 0, sizeof(p->mQueued));
    p->mReleasePos = p->mWritePos = 0;
    p->mFramesSubmitted = p->mFramesOutstanding = p->mFramesConsumed = 0;
    // Without voices the last channel reports played frames; StartOn replaces this once it knows
    // the voices.
    p->mReportChannel = static_cast<u8>(p->mChannels - 1);
    for (int& b : p->mLastBytes) b = -1;
    return 0;
}

namespace {

// Allocates a voice group inside the range the mask selects, fills the master with the group's
// values and then each member, computes volume and pitch, and last hands the group to the
// platform. A negative result leaves the player without a voice, so the caller can try another
// mask.
int StartOn(int player, SNDPKTPLAYER& p, const SNDSAMPLEFORMAT* f, const SNDSAMPLEATTR* a, const SNDPLAYOPTS* o, int mask) {
    int first = 0, end = 0;
    SNDPLATFORM_getvoicerange(mask, &first, &end);
    int channels = PacketChannels(p);
    int handle = 0;
    int m = SNDVOICEI_alloc(channels, 101, &handle, first, end);
    if (m < 0) return m;
    CHANPUB& master = sndgs.mVoices[m];
    p.mReportChannel = static_cast<u8>(SNDPKTPLAYI_gethighchannel(m, channels));
    master.mLoopEnd = -1;
    master.mSampleCount = 0;
    master.mSampleRate = f->mSampleRate;
    master.mChannels = static_cast<u8>(channels);
    master.mCodec = f->mCodec;
    master.mBank = -1;
    master.mPatch = -1;
    master.mDetune = a->mDetune;
    master.mPitchMult = o->mPitchMult;
    master.mTimeMult = o->mTimeMult;
    master.mBend = static_cast<s8>(o->mBend & 0x7F);
    master.mBendRange = static_cast<s16>(a->mBendRange * 100);
    master.mGroupKey = 0;
    master.mBendCurve = nullptr;
    master.mVolMod = nullptr;
    master.mVolModLength = 0;
    master.mPitchModLength = 0;
    master.mLinearPitch = 0;
    static const u16 kDefault[6][6] = {{0},
                                       {0xE000, 0x2000},
                                       {0},
                                       {0xE000, 0x2000, 0xA000, 0x6000},
                                       {0xE000, 0, 0x2000, 0xA000, 0x6000},
                                       {0xE000, 0, 0x2000, 0xA000, 0x6000, 0}};
    for (int c = 0; c < channels; ++c) {
        CHANPUB& v = sndgs.mVoices[master.mVoices[c]];
        // Kept as the distance from the channel's default direction. Angles are 16 bits to a turn
        // and the cast wraps: a stereo channel 0 asked to sit at 0xE000 stores 0, and one asked to
        // sit at 0x2000 stores 0x4000, a quarter turn.
        master.mChannelAzimuth[c] = static_cast<s16>(a->mAzimuth[c] - kDefault[channels - 1][c]);
        v.mRenderFlags = static_cast<u16>(mask);
        v.mDry = static_cast<s8>(o->mDry & 0x7F);
        v.mVolume = a->mVolume;
        // Level and target are equal and the step is 0, so no fade runs at the start; option
        // volume 127 gives 1.0.
        v.mFadeLevel = v.mFadeTarget = o->mVolume / 127.0f;
        v.mFadeStep = 0.0f;
        v.mEnvelope = nullptr; // held at 127 for ever
        v.mEnvSegments = 0;
        v.mEnvLevel = 127 << 16;
        v.mEnvStep = 0;
        v.mEnvTicks = 0x7FFFFFFF;
        v.mSampleRate = master.mSampleRate;
        v.mChannels = master.mChannels;
        v.mCodec = master.mCodec;
        v.mLowFrequency = c == 5 ? 1 : 0;
        v.mWet = static_cast<u8>(o->mWet & 0x7F);
        for (int b = 0; b < gMaxFxBuses; ++b) v.mSends[b] = v.mWet / 127.0f;
    }
    // The play options' own azimuth and elevation apply to a mono group; with more channels the
    // voices are spread by the default layout.
    if (channels == 1) {
        master.mAzimuth = static_cast<u16>(master.mChannelAzimuth[0] + o->mAzimuth);
        master.mElevation = static_cast<s16>(SNDI_clipint32(o->mElevation, -0x4000, 0x4000));
    } else {
        Snd::Util::SetDefaultAzimuths(&master);
    }
    for (int c = 0; c < channels; ++c) iSNDcalcvol(master.mVoices[c]);
    iSNDcalcpitch(m);
    p.mVoice = handle;
    if (SNDPLATFORM_packetplay(player, m, o->mTimeMult, o->mLowPass, o->mHighPass, f, a) < 0) {
        p.mVoice = -1;
        // The member list is read from the master's record while members are being freed, so the
        // loop runs from the last channel down. The state test skips a voice that is already free.
        for (int c = channels - 1; c >= 0; --c)
            if (sndgs.mVoices[master.mVoices[c]].mState != kVoiceFree) SNDVOICEI_free(master.mVoices[c]);
        return kSndErrNoFree;
    }
    return handle;
}

} // namespace

int SNDPKTPLAY_start(int player, const SNDSAMPLEFORMAT* format, const SNDSAMPLEATTR* attr, SNDPLAYOPTS* opts) {
    SNDPKTPLAYER* p = P(player);
    if (!p || !format || !attr || !opts) return kSndErrArg;
    SNDI_checkplayopts(opts);
    SNDSYS_entercritical();
    SNDPKTPLAYI_setformat(player, format->mChannels, format->mSampleRate, format->mCodec);
    // The pointers are copied, not what they point to, so the attribute's codec states must
    // outlive the playing; stop clears these copies.
    for (int c = 0; c < kPktMaxChannels; ++c) p->mCodecState[c] = attr->mCodecState[c];
    int r = kSndErrNoFree;
    const SNDSYSSET& s = sndgs.mOpts.mSet;
    // Render modes are tried in their configured order until one yields a voice handle. A mode
    // whose mask comes out 0 is passed over, and if none works the last error is returned.
    for (int mode = 0; sndgs.mVoices && mode < s.mNumRenderModes && mode < 6 && r < 0; ++mode) {
        int mask = SNDVOICEI_modemask(attr->mRenderMask, s.mRenderModes[mode]);
        if (mask) r = StartOn(player, *p, format, attr, opts, mask);
    }
    SNDSYS_leavecritical();
    return r;
}

// Takes no lock itself. A ring of capacity 4 holds 3 queued packets: the spare slot keeps the
// record of the packet last consumed, which the next pull still reads to release it.
int SNDPKTPLAY_submit(int player, const SNDPACKET* packet) {
    SNDPKTPLAYER* p = P(player);
    if (!p || !packet) return kSndErrArg;
    int n = PacketChannels(*p);
    for (int c = 0; c < n; ++c)
        if (p->mQueued[c] >= p->mCapacity - 1) return kSndErrQueueFull;
    SNDPKTSLOT& s = p->mRing[p->mWritePos];
    s.mId = p->mSubmitted;
    s.mFramesFlag = packet->mFramesFlag;
    std::memcpy(s.mData, packet->mData, sizeof(s.mData));
    s.mBytes = packet->mBytes;
    p->mWritePos = static_cast<s16>((p->mWritePos + 1) % p->mCapacity);
    for (int c = 0; c < n; ++c) ++p->mQueued[c];
    p->mFramesSubmitted += packet->mFramesFlag >> 1;
    p->mFramesOutstanding += packet->mFramesFlag >> 1;
    return static_cast<int>(p->mSubmitted++);
}

// The slowest channel decides: with capacity 8 and channels holding 2 and 5 packets, 2 more fit.
int SNDPKTPLAY_submitspace(int player) {
    SNDPKTPLAYER* p = P(player);
    if (!p) return kSndErrArg;
    int most = 0;
    for (int c = 0; c < PacketChannels(*p); ++c)
        if (p->mQueued[c] > most) most = p->mQueued[c];
    return p->mCapacity - most - 1;
}

// Sums frames not yet pulled by every channel and frames pulled but not yet reported as played, so
// 0 means that what was submitted has been played out.
int SNDPKTPLAY_framesoutstanding(int player) {
    SNDPKTPLAYER* p = P(player);
    if (!p) return kSndErrArg;
    return static_cast<int>(p->mFramesOutstanding + p->mFramesConsumed);
}

int SNDPKTPLAYI_lastbytes(int player, int channel) {
    SNDPKTPLAYER* p = P(player);
    if (!p || channel < 0 || channel >= kPktMaxChannels) return -1;
    return p->mLastBytes[channel];
}

const void* SNDPKTPLAYI_get(int player, int channel, int* frames, int* continued) {
    SNDPKTPLAYER* p = P(player);
    if (!p || channel < 0 || channel >= PacketChannels(*p)) return nullptr;
    int n = PacketChannels(*p);
    // A consumed packet is given back one pull late, because its data may be in use until then.
    // This comes before the empty test below so that a pull on an empty ring still releases the
    // last packet. At most one packet is ever waiting here.
    if (p->mReleased < p->mConsumed) {
        const SNDPKTSLOT& r = p->mRing[p->mReleasePos];
        if (p->mRelease) Queue(1, player, static_cast<s32>(r.mId), r.mData[0]);
        ++p->mReleased;
        p->mReleasePos = static_cast<s16>((p->mReleasePos + 1) % p->mCapacity);
    }
    if (p->mQueued[channel] <= 0) return nullptr;
    const SNDPKTSLOT& s = p->mRing[p->mRead[channel]];
    if (frames) *frames = static_cast<int>(s.mFramesFlag >> 1);
    if (continued) *continued = (s.mFramesFlag & 1) ? -1 : 0;
    const void* data = s.mData[channel] ? s.mData[channel] : reinterpret_cast<const void*>(intptr_t{-1});
    p->mLastBytes[channel] = -1;
    if (s.mBytes != 0 && s.mData[channel] && s.mData[0]) {
        // The bound counts from channel 0's data, so a channel starting further in gets less: 32
        // bytes with channel 1 at offset 16 leaves it 16. A channel starting past the bound gets
        // 0, not a negative that would read as no bound.
        const std::ptrdiff_t left = static_cast<std::ptrdiff_t>(s.mBytes) -
                                    (static_cast<const u8*>(s.mData[channel]) - static_cast<const u8*>(s.mData[0]));
        p->mLastBytes[channel] = left > 0 ? static_cast<int>(left) : 0;
    }
    p->mRead[channel] = static_cast<s16>((p->mRead[channel] + 1) % p->mCapacity);
    ++p->mChanConsumed[channel];
    --p->mQueued[channel];
    u32 least = p->mChanConsumed[0];
    for (int c = 1; c < n; ++c)
        if (p->mChanConsumed[c] < least) least = p->mChanConsumed[c];
    // The minimum rises only when the last channel behind takes its packet, so `s` is the packet
    // just completed and its frames move from outstanding to consumed once, whatever the channel
    // count.
    if (least > p->mConsumed) {
        p->mConsumed = least;
        u32 f = s.mFramesFlag >> 1;
        p->mFramesOutstanding -= f < p->mFramesOutstanding ? f : p->mFramesOutstanding;
        p->mFramesConsumed += f;
    }
    return data;
}

// One channel of the group reports, otherwise a stereo packet's frames would be counted twice. The
// counter stops at 0, while the queued report carries the full count passed in.
void SNDPKTPLAYI_freeframes(int player, int channel, int frames) {
    SNDPKTPLAYER* p = P(player);
    if (!p || channel != p->mReportChannel || frames <= 0) return;
    u32 f = static_cast<u32>(frames) < p->mFramesConsumed ? static_cast<u32>(frames) : p->mFramesConsumed;
    p->mFramesConsumed -= f;
    if (p->mFrames) Queue(0, player, frames, nullptr);
}

void SNDPKTPLAYI_flushcallbackdata() {
    // A callback may queue more: only what was there at the start is delivered now.
    int n = sndpps.mCount;
    // Emptied before the first callback runs, so records queued by callbacks start a new batch
    // instead of being wiped afterwards.
    sndpps.mCount = 0;
    SNDPPCALLBACK pending[kPktCallbackQueue];
    std::memcpy(pending, sndpps.mQueue, sizeof(SNDPPCALLBACK) * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const SNDPPCALLBACK& r = pending[i];
        // Looked up again for each record, since an earlier callback may have destroyed the
        // player.
        SNDPKTPLAYER* p = P(r.mPlayer);
        if (!p) continue;
        if (r.mKind == 0 && p->mFrames) p->mFrames(r.mPlayer, r.mValue, p->mUser);
        if (r.mKind == 1 && p->mRelease) p->mRelease(r.mData, p->mUser);
    }
}

// The flush delivers the waiting records of other players too. It runs while this player is still
// in the table, so its last reports reach their callbacks.
int SNDPKTPLAY_stop(int player) {
    SNDPKTPLAYER* p = P(player);
    if (!p) return kSndErrArg;
    SNDSYS_entercritical();
    if (p->mVoice >= 0) SNDstop(p->mVoice);
    SNDPKTPLAYI_flushcallbackdata();
    p->mVoice = -1;
    std::memset(p->mCodecState, 0, sizeof(p->mCodecState));
    SNDSYS_leavecritical();
    return 0;
}

// Does not stop the voice or free the block, which stays the caller's; call stop first.
int SNDPKTPLAY_destroy(int player) {
    SNDPKTPLAYER* p = P(player);
    if (!p) return kSndErrArg;
    SNDSYS_entercritical();
    // Records of this player are dropped, not delivered to a freed player.
    int k = 0;
    for (int i = 0; i < sndpps.mCount; ++i)
        if (sndpps.mQueue[i].mPlayer != player) sndpps.mQueue[k++] = sndpps.mQueue[i];
    sndpps.mCount = k;
    sndpps.mPlayers[player] = nullptr;
    SNDSYS_leavecritical();
    return 0;
}

// Resolves each player's stored handle to a voice index and compares. A negative voice is refused
// early so that it cannot match a handle that no longer resolves.
int SNDPKTPLAYI_voicetopackethandle(int voice) {
    if (voice < 0) return -1;
    for (int i = 0; i < kPktMaxPlayers; ++i) {
        SNDPKTPLAYER* p = sndpps.mPlayers[i];
        if (p && p->mVoice >= 0 && SNDVOICEI_get(p->mVoice) == voice) return i;
    }
    return -1;
}

// Gives the channel whose voice has the highest index: members at voices 5, 9 and 7 give channel
// 1. A voice out of range gives channel 0.
int SNDPKTPLAYI_gethighchannel(int voice, int channels) {
    if (voice < 0 || voice >= sndgs.mNumVoices || !sndgs.mVoices) return 0;
    const CHANPUB& m = sndgs.mVoices[voice];
    int best = 0;
    for (int c = 1; c < channels && c < kPktMaxChannels; ++c)
        if (m.mVoices[c] > m.mVoices[best]) best = c;
    return best;
}

// Forgets players and queued records without calling anyone back.
void SNDPKTPLAYI_resetfortests() { sndpps = SNDPPS{}; }
