// Sound streams: the stream table, creation in one caller block, queueing
// sources on the chunk reader, the server pass that parses header and data
// chunks into packets, the played-frame bookkeeping of requests, and the
// level, azimuth and multiplier controls with their faders.
#include "sndlib/stream/snd_stream.h"

#include "foundation/base/bprintf.h"
#include "platform/os_report.h"
#include "sndlib/codecs/sprel.h"
#include "sndlib/platform/snd_platform.h"
#include "sndlib/stream/snd_pktplay.h"
#include "sndlib/stream/stream_format.h"
#include "sndlib/voice/chanpub.h"

#include <cstdio>
#include <cstring>
#include <new>

// Turns queued files, memory blocks or tapped reader requests into continuous sound. A queued
// source goes to the chunk reader and gets a request on the active list; the service pass then
// pulls chunks, headers making the next request current and starting or switching the voices, data
// chunks becoming packets. The packet player's callbacks return chunks to the reader and credit
// played frames to requests from the head of the list, which is how they finish. The controls
// store their value in the stream as well as sending it to a live voice, so a restart keeps it.
SNDSTREAMCHANNEL* sndss[kSndMaxStreams];

namespace {

using namespace SndStream;

static_assert(kSprelFrameSamples == Snd::kSprelFrame, "the stream's least speech data counts the decoder's frames");

// Chunks handled in one pass while nothing plays; a playing stream is limited by its ring instead.
constexpr int kServiceBudget = 8;
constexpr int kMaxPasses = 200;
constexpr u32 kMaxBufferedBytes = 4000000;
// Marks a table entry with no voice or slot. It fits the s8 tables and lies below any real index.
constexpr int kNone = -128;

// Slot to voice index within the group, by channel count - 1.
constexpr s8 gChannelToVoiceIndexLut[6][6] = {
    {0, kNone, kNone, kNone, kNone, kNone}, {kNone, 0, 1, kNone, kNone, kNone}, {kNone, kNone, kNone, kNone, kNone, kNone},
    {kNone, 0, 1, 2, 3, kNone},             {kNone, kNone, kNone, kNone, kNone, kNone}, {1, 0, 2, 3, 4, 5},
};
// Voice index within the group to slot: the inverse.
constexpr s8 gVoiceIndexToChannelLut[6][6] = {
    {0, kNone, kNone, kNone, kNone, kNone}, {1, 2, kNone, kNone, kNone, kNone}, {kNone, kNone, kNone, kNone, kNone, kNone},
    {1, 2, 3, 4, kNone, kNone},             {kNone, kNone, kNone, kNone, kNone, kNone}, {1, 0, 2, 3, 4, 5},
};
// Relative azimuth of each voice: the high byte of a 16-bit angle.
constexpr s8 gAzimuthSpacingsLut[6][6] = {
    {0}, {-32, 32}, {0}, {-32, 32, -96, 96}, {0}, {-32, 0, 32, -96, 96, 0},
};

// A setting below 1 means 8 streams, and a large one is cut to the size of the table.
int MaxStreams() {
    int n = sndgs.mOpts.mSet.mMaxStreams;
    return n < 1 ? 8 : n > kSndMaxStreams ? kSndMaxStreams : n;
}

SNDSTREAMCHANNEL* S(int stream) {
    if (stream < 0 || stream >= kSndMaxStreams) return nullptr;
    return sndss[stream];
}

// The cast holds because the link is the first member, which the assertion below enforces.
SNDSTREAMREQUEST* Req(SNDLINKNODE* n) { return reinterpret_cast<SNDSTREAMREQUEST*>(n); }
static_assert(offsetof(SNDSTREAMREQUEST, mLink) == 0);

// The low byte of an id is its stream index, so id 770 (3 << 8 | 2) is looked for in stream 2. The
// active list alone is searched: a finished request is not found.
SNDSTREAMREQUEST* FindRequest(int id, SNDSTREAMCHANNEL** owner) {
    if (id < 0) return nullptr;
    SNDSTREAMCHANNEL* s = S(id & 0xFF);
    if (!s) return nullptr;
    for (SNDLINKNODE* n = s->mActive.mHead; n; n = n->mNext) {
        if (Req(n)->mId != id) continue;
        if (owner) *owner = s;
        return Req(n);
    }
    return nullptr;
}

size_t Align(size_t v, size_t a) { return (v + a - 1) / a * a; }
// Size of the stream record, the effect sends and the request nodes, in that order. Create steps
// through the block with the same roundings, so a change here has to be made there too.
size_t RecordBytes(int maxrequests) {
    return Align(sizeof(SNDSTREAMCHANNEL), 16) + Align(sizeof(float) * size_t(gMaxFxBuses > 0 ? gMaxFxBuses : 1), 16) +
           sizeof(SNDSTREAMREQUEST) * size_t(maxrequests > 0 ? maxrequests : 0);
}

// The 64-bit product keeps long counts from overflowing: 48000 samples at 32000 Hz give 1500. A
// rate of 0 gives 0.
int Ms(u32 samples, int rate) { return rate > 0 ? int(u64(samples) * 1000 / u32(rate)) : 0; }

u32 BufferedBytes(const SNDSTREAMCHANNEL& s) {
    u32 b = u32(STREAM_gettable(s.mReader));
    return b < kMaxBufferedBytes ? b : kMaxBufferedBytes;
}

// The current pointer is dropped first, because the node goes back to the free list and may soon
// carry another request.
void RemoveRequest(SNDSTREAMCHANNEL& s, SNDSTREAMREQUEST* r) {
    if (s.mCurrent == r) s.mCurrent = nullptr;
    SNDLINKI_remove(&s.mActive, &r->mLink);
    SNDLINKI_pushtail(&s.mFree, &r->mLink);
}

// ---- voices ----

CHANPUB* GroupVoice(const SNDSTREAMCHANNEL& s, int vi) {
    // The handle is resolved at every call, so a group that has ended gives null rather than
    // another sound's voice.
    int master = SNDVOICEI_get(s.mVoice);
    if (master < 0 || vi < 0 || vi >= 6) return nullptr;
    int v = sndgs.mVoices[master].mVoices[vi];
    return v >= 0 && v < sndgs.mNumVoices ? &sndgs.mVoices[v] : nullptr;
}

// With two channels, slots 1 and 2 map to voices 0 and 1 and slot 0 has no voice; with six, slot 0
// maps to voice 1.
int VoiceOfSlot(const SNDSTREAMCHANNEL& s, int slot) {
    int ch = s.mFormat.mChannels;
    if (ch < 1 || ch > 6 || slot < 0 || slot >= kStreamSlots) return kNone;
    return gChannelToVoiceIndexLut[ch - 1][slot];
}

void SendSlotLevel(SNDSTREAMCHANNEL& s, int slot) {
    if (s.mVoice < 0) return;
    int vi = VoiceOfSlot(s, slot);
    CHANPUB* v = vi == kNone ? nullptr : GroupVoice(s, vi);
    if (!v) return;
    float level = s.mSlots[slot].mLevel;
    // Setting level and target together with a zero step also ends any fade the voice itself was
    // running.
    v->mFadeLevel = v->mFadeTarget = level;
    v->mFadeStep = 0.0f;
    v->mGain = level * gMasterVol;
    Snd::Hal::SetVol(int(v - sndgs.mVoices));
}

// Degrees to 16 bits a turn: 90 gives 16384, and -45 gives -8192.
int Angle(float degrees) { return SNDI_ftoiround(degrees * 65536.0f / 360.0f); }

// The default spread is laid down first and slots with an angle of their own then override it, so
// a slot returned to the default gets its place back.
void ApplyAzimuths(SNDSTREAMCHANNEL& s) {
    int ch = s.mFormat.mChannels;
    int master = SNDVOICEI_get(s.mVoice);
    if (master < 0 || ch < 1 || ch > 6) return;
    if (s.mDefaultAzimuth && ch > 1) Snd::Util::SetDefaultAzimuths(&sndgs.mVoices[master]);
    for (int vi = 0; vi < ch; ++vi) {
        int slot = gVoiceIndexToChannelLut[ch - 1][vi];
        CHANPUB* v = GroupVoice(s, vi);
        if (slot == kNone || !v) continue;
        const Snd::StreamSourceChannelState& c = s.mSlots[slot];
        if (c.mAzimuth == kStreamDefaultAzimuth) {
            if (ch == 1) v->mAzimuth = u16(s.mOpts.mAzimuth); // as the packet player started it
            continue;
        }
        int a = Angle(c.mAzimuth);
        // An angle set for the whole stream turns the spread as one: 90 degrees on a stereo stream
        // puts its voices at 16384 - 8192 and 16384 + 8192, 45 and 135 degrees. An angle set on a
        // single slot is taken as it is.
        if (c.mAzimuthSet) a += gAzimuthSpacingsLut[ch - 1][vi] * 256;
        v->mAzimuth = u16(a);
    }
    for (int vi = 0; vi < ch; ++vi)
        if (CHANPUB* v = GroupVoice(s, vi)) Snd::Hal::SetPan(int(v - sndgs.mVoices));
}

// ---- starting and stopping ----

void StartStream(SNDSTREAMCHANNEL& s) {
    // A voice starts at its options' volume and ramps to its slot's level
    // over its first audio frame: from full, a stream set silent before it
    // started would sound for that ramp. It starts at its loudest slot's level.
    float loudest = 0.0f;
    for (const Snd::StreamSourceChannelState& c : s.mSlots) loudest = c.mLevel > loudest ? c.mLevel : loudest;
    const u8 volume = s.mOpts.mVolume;
    // Rounds up so that a faint level does not become silence: 0.5 gives 64 and 1.0 gives 127,
    // while exactly 0 stays 0.
    const int start = SNDI_clipint32(int(loudest * 127.0f + 0.999f), 0, 127);
    if (start < volume) s.mOpts.mVolume = u8(start);
    int h = SNDPKTPLAY_start(s.mPlayer, &s.mFormat, &s.mAttr, &s.mOpts);
    // The lowered volume was for this start only; the stream's option is put back whether or not
    // the start worked.
    s.mOpts.mVolume = volume;
    s.mVoice = h >= 0 ? h : -1;
    // Without voices the stream is left stopped, and the next header tries a start again.
    if (h < 0) {
        s.mState = 0;
        return;
    }
    // The packet player sets every send to the wet level, so the stream's own per-bus levels have
    // to be written after the start.
    for (int vi = 0; vi < s.mFormat.mChannels; ++vi) {
        CHANPUB* v = GroupVoice(s, vi);
        if (!v || !v->mSends) continue;
        for (int b = 0; b < gMaxFxBuses; ++b) v->mSends[b] = s.mSends[b];
    }
    for (int slot = 0; slot < kStreamSlots; ++slot) SendSlotLevel(s, slot);
    ApplyAzimuths(s);
    if (s.mOpts.mLowPass != 0xFFFF) SNDCTRL_lowpass(s.mVoice, s.mOpts.mLowPass);
    // States: 0 stopped, 1 playing, 2 playing out the old format before a change.
    s.mState = 1;
}

// Stopping delivers pending callbacks, so chunks can return to the reader and requests can leave
// the active list during this call.
void StopPlaying(SNDSTREAMCHANNEL& s) {
    SNDPKTPLAY_stop(s.mPlayer);
    s.mVoice = -1;
    s.mState = 0;
}

bool SameAttr(const SNDSAMPLEATTR& a, const SNDSAMPLEATTR& b) {
    if (a.mDetune != b.mDetune || a.mPriority != b.mPriority || a.mVolume != b.mVolume || a.mPan != b.mPan ||
        a.mSampleFlags != b.mSampleFlags || a.mBendRange != b.mBendRange || a.mAttribute != b.mAttribute ||
        a.mRenderMask != b.mRenderMask || std::memcmp(a.mAzimuth, b.mAzimuth, sizeof(a.mAzimuth)) != 0)
        return false;
    // Codec states are compared by content, because two headers hold separate copies; the lengths
    // are compared first, so the comparison stays inside both.
    for (int c = 0; c < 6; ++c) {
        if (a.mCodecStateLength[c] != b.mCodecStateLength[c]) return false;
        if (a.mCodecStateLength[c] && std::memcmp(a.mCodecState[c], b.mCodecState[c], a.mCodecStateLength[c]) != 0)
            return false;
    }
    return true;
}

bool SameFormat(const SNDSAMPLEFORMAT& a, const SNDSAMPLEFORMAT& b) {
    return a.mSampleRate == b.mSampleRate && a.mChannels == b.mChannels && a.mCodec == b.mCodec;
}

// Call this only with the voices stopped: the packet player holds pointers into the attributes
// freed here. The pending attributes are reset and not freed, since their copies now belong to the
// adopted ones.
void Adopt(SNDSTREAMCHANNEL& s) {
    SNDI_freeattr(&s.mAttr);
    s.mFormat = s.mPendingFormat;
    s.mAttr = s.mPendingAttr; // the codec state copies move over
    SND_attrsetdef(&s.mPendingAttr);
    s.mChangeFlagged = false;
}

// Leaves a sample rate of 0, which makes the next header adopt its format and makes the status
// report -1 for the queued time.
void ClearFormats(SNDSTREAMCHANNEL& s) {
    SNDI_freeattr(&s.mAttr);
    SNDI_freeattr(&s.mPendingAttr);
    SND_attrsetdef(&s.mAttr);
    SND_attrsetdef(&s.mPendingAttr);
    s.mFormat = s.mPendingFormat = SNDSAMPLEFORMAT{};
    s.mChangeFlagged = false;
}

// ---- callbacks from the packet player ----

void ReleaseCallback(const void* firstChannelData, void*) {
    if (!firstChannelData) return;
    const u8* d = static_cast<const u8*>(firstChannelData);
    u32 back;
    // Copied bytewise because a channel's offset may leave this word unaligned. With 24 stored,
    // the chunk starts 24 bytes before channel 0's data.
    std::memcpy(&back, d - 4, 4);
    u8* chunk = const_cast<u8*>(d) - back;
    s32 id;
    std::memcpy(&id, chunk, 4);
    SNDSTREAMCHANNEL* s = S(id & 0xFF);
    // The stream is found through the table, so it must still be listed there when its last chunks
    // come back.
    if (s) STREAM_release(s->mReader, reinterpret_cast<STREAMCHUNKHDR*>(chunk));
}

void FramesCallback(int, int frames, void* user) {
    auto* s = static_cast<SNDSTREAMCHANNEL*>(user);
    u32 left = frames > 0 ? u32(frames) : 0;
    SNDLINKNODE* n = s->mActive.mHead;
    // Shares the frames out in queue order: 100 frames with 30 submitted by the first request
    // credit it with 30 and the next with up to 70. A walk that reaches 200 requests drops the
    // head and gives up.
    for (int pass = 0; left > 0 && n; ++pass) {
        if (pass >= kMaxPasses) {
            RemoveRequest(*s, Req(s->mActive.mHead));
            break;
        }
        SNDSTREAMREQUEST* r = Req(n);
        // Read before the request can be removed, since removal relinks the node into the free
        // list.
        SNDLINKNODE* next = n->mNext;
        u32 take = left < r->mSubmitted ? left : r->mSubmitted;
        r->mPlayed += take;
        r->mSubmitted -= take;
        left -= take;
        // Done when its section is played, or when a later header took over and all it had is played.
        bool done = r->mStarted && ((r->mSection > 0 && r->mPlayed >= r->mSection) || ((r != s->mCurrent || r->mEnded) && r->mSubmitted == 0));
        // Only the head may leave here, so requests finish in the order they were queued.
        if (done && n == s->mActive.mHead) RemoveRequest(*s, r);
        n = next;
    }
}

// ---- parsing ----

u32 ChunkId(const u8* c) { return ReadBe32(c); }
// The size is the low 24 bits of the word; the top byte is masked off.
u32 ChunkSize(const STREAMCHUNKHDR* c) { return c->mSize & 0xFFFFFF; }

// Adds the chunk's place in its source to the fault's place in the chunk, so the printed offset
// can be looked up in the source itself.
void ReportStreamFault(const SNDSTREAMREQUEST* r, u32 chunkAt, const char* fault, u32 faultAt) {
    OSReport("%s @0x%X: %s; the data chunk is dropped\n", r ? r->mName : "stream", unsigned(chunkAt + faultAt), fault);
}

// Before any header this is the head of the list, afterwards the request behind the current one.
// With none behind, the current request is used again, so a second header can continue it.
SNDSTREAMREQUEST* NextRequest(SNDSTREAMCHANNEL& s) {
    if (!s.mCurrent) return s.mActive.mHead ? Req(s.mActive.mHead) : nullptr;
    return s.mCurrent->mLink.mNext ? Req(s.mCurrent->mLink.mNext) : s.mCurrent;
}

// A header: the next request becomes current with the header's format pending.
void ParseHeader(SNDSTREAMCHANNEL& s, STREAMCHUNKHDR* c) {
    const u8* p = reinterpret_cast<const u8*>(c) + kChunkHead;
    u32 size = ChunkSize(c);
    SNDSTREAMREQUEST* r = NextRequest(s);
    if (!r) {
        STREAM_release(s.mReader, c);
        return;
    }
    SNDI_freeattr(&s.mPendingAttr);
    SNDSAMPLEDESC desc;
    // Decoding must finish before the release below, after which the chunk's memory is the
    // reader's again.
    int ok = SNDI_patchtohdr(p, p, size - kChunkHead, &s.mPendingFormat, &s.mPendingAttr, &desc, nullptr);
    u32 at = r->mSourceOffset;
    r->mSourceOffset += size;
    STREAM_release(s.mReader, c);
    if (ok < 0 || s.mPendingFormat.mSampleRate == 0) {
        ReportStreamFault(r, at, ok < 0 ? "header tags run past the chunk" : "header sample rate 0", 0);
        SNDI_freeattr(&s.mPendingAttr);
        // The request cannot play: it is finished unplayed.
        RemoveRequest(s, r);
        return;
    }
    s.mCurrent = r;
    r->mStarted = 1;
    // A count of 0 leaves the section open: such a request ends through its end chunk or when a
    // later header takes over.
    r->mSection = desc.mSampleCount > 0 ? u32(desc.mSampleCount) : 0;
    r->mPlayed = 0;
    r->mDataRate = SNDSTRMI_datarate(s.mPendingFormat);
    // Once a change is flagged, a header equal to the playing format still counts as a change.
    bool differs = s.mChangeFlagged || !SameFormat(s.mPendingFormat, s.mFormat) || !SameAttr(s.mPendingAttr, s.mAttr);
    // While playing, a different format waits in state 2 until the old frames are out. An equal
    // one changes nothing, so two sources of one format run on without a restart.
    if (s.mState != 0) {
        if (differs) {
            s.mState = 2;
            s.mChangeFlagged = true;
        } else {
            SNDI_freeattr(&s.mPendingAttr);
        }
        return;
    }
    if (differs || s.mFormat.mSampleRate == 0) Adopt(s);
    else SNDI_freeattr(&s.mPendingAttr);
    StartStream(s);
}

void ParseData(SNDSTREAMCHANNEL& s, STREAMCHUNKHDR* c) {
    u8* chunk = reinterpret_cast<u8*>(c);
    u32 size = ChunkSize(c);
    SNDSTREAMREQUEST* r = s.mCurrent;
    u32 at = r ? r->mSourceOffset : 0;
    // Moved on even for a chunk that is dropped, so later fault offsets stay right.
    if (r) r->mSourceOffset += size;
    SNDSTREAMDATA d;
    const char* fault = nullptr;
    u32 faultAt = 0;
    // Without a current request, or while not in state 1, the data counts as empty and the chunk
    // goes straight back to the reader.
    int n = r && s.mState == 1 ? SNDSTRMI_parsedata(chunk, size, s.mFormat, &d, &fault, &faultAt) : 0;
    if (n < 0) ReportStreamFault(r, at, fault, faultAt);
    if (n <= 0) {
        STREAM_release(s.mReader, c);
        return;
    }
    // The release callback gets channel 0's data: the word before it leads
    // back to the chunk (its distance: an address does not fit 32 bits here),
    // and the chunk's first word to the stream.
    u32 back = u32(d.mChannel[0] - chunk);
    // This overwrites part of the chunk, so it has to follow the parse, which reads the offset
    // table.
    std::memcpy(const_cast<u8*>(d.mChannel[0]) - 4, &back, 4);
    s32 id = r->mId;
    std::memcpy(chunk, &id, 4);
    SNDPACKET pk{};
    // The low bit tells a request's first packet from the later ones: 432 samples are sent as 864
    // the first time and as 865 afterwards.
    pk.mFramesFlag = u32(n) << 1 | r->mSubmittedOnce;
    for (int ch = 0; ch < 6; ++ch) pk.mData[ch] = d.mChannel[ch];
    // Bytes from channel 0's data to the end of the chunk, the bound a decoder is later given.
    pk.mBytes = u32(chunk + size - d.mChannel[0]);
    // Counted ahead of the submit and taken back if it is refused, so a request does not wait for
    // frames that will not play.
    r->mSubmitted += u32(n);
    if (SNDPKTPLAY_submit(s.mPlayer, &pk) < 0) {
        r->mSubmitted -= u32(n);
        STREAM_release(s.mReader, c);
        return;
    }
    r->mSubmittedOnce = 1;
}

// Looks at the current request, or at the head before any header was seen. A negative hold lasts
// until it is modified.
bool Held(SNDSTREAMCHANNEL& s) {
    SNDSTREAMREQUEST* r = s.mCurrent ? s.mCurrent : (s.mActive.mHead ? Req(s.mActive.mHead) : nullptr);
    if (!r || r->mHold == 0) return false;
    if (r->mHold < 0) return true;
    // A positive hold pre-buffers: it holds while less than that many ms are
    // buffered and the reader is still reading (not done with its sources,
    // nor waiting for a full buffer to drain, which only playing can do).
    u32 ms = r->mDataRate > 0 ? u32(u64(BufferedBytes(s)) * 1000 / u32(r->mDataRate)) : 0;
    // At 64000 bytes a second, 16000 buffered bytes are 250 ms, so a hold of 300 goes on. Before
    // the header the rate is 0 and so is the time, and the hold lasts as long as the reader keeps
    // reading.
    if (ms < u32(r->mHold) && STREAM_state(s.mReader) == STREAM_READING) return true;
    // Cleared once met, so a buffer that runs low later does not pause the request again.
    r->mHold = 0;
    return false;
}

void ServiceStream(SNDSTREAMCHANNEL& s) {
    if (s.mState == 2) {
        // The new format must not start while frames of the old one are queued or sounding.
        if (SNDPKTPLAY_framesoutstanding(s.mPlayer) > 0) return;
        SNDPKTPLAY_stop(s.mPlayer);
        s.mVoice = -1;
        // Adopting frees the old codec states, which is why the player is stopped first.
        Adopt(s);
        StartStream(s);
        if (s.mState == 0) return;
    }
    if (Held(s)) return;
    int budget = kServiceBudget;
    // Pulls no more chunks than the ring has free slots, so a data chunk is not taken from the
    // reader just to be refused.
    if (s.mState == 1) budget = SNDPKTPLAY_submitspace(s.mPlayer);
    while (budget-- > 0) {
        STREAMCHUNKHDR* c = STREAM_get(s.mReader);
        if (!c) break;
        u32 id = ChunkId(reinterpret_cast<const u8*>(c));
        if (id == kHeaderId) {
            ParseHeader(s, c);
            // A header may have started the voices or begun a format change, so both the budget
            // and the state are out of date; the following data waits for the next pass.
            break;
        }
        if (id == kDataId) {
            ParseData(s, c);
            continue;
        }
        SNDSTREAMREQUEST* r = s.mCurrent;
        if (r) r->mSourceOffset += ChunkSize(c);
        STREAM_release(s.mReader, c);
        // The end of a source: its request is over once what it submitted has
        // played, even when damaged data left its section short.
        if (id == kEndId && r) {
            r->mEnded = 1;
            // With nothing left to play no frame report will come to finish the request, so it is
            // removed here.
            if (r->mSubmitted == 0 && s.mActive.mHead == &r->mLink) RemoveRequest(s, r);
        }
    }
    // A source that stops without its end chunk (a file cut short, or one the
    // reader could not open) sends nothing more: once the reader is idle with
    // nothing waiting, every request has had all it will get and ends when
    // that has played, rather than waiting for its section forever.
    if (STREAM_isendofstream(s.mReader)) {
        // Requests at the head with nothing submitted leave at once; one with frames still playing
        // stops this and goes through the frames callback.
        for (SNDLINKNODE* n = s.mActive.mHead; n; n = n->mNext) Req(n)->mEnded = 1;
        while (s.mActive.mHead && Req(s.mActive.mHead)->mSubmitted == 0) RemoveRequest(s, Req(s.mActive.mHead));
    }
}

// ---- faders ----

void FaderTick(void* context) {
    auto* c = static_cast<Snd::StreamSourceChannelState*>(context);
    c->mLevel += c->mFadeStep;
    // The test follows the direction of the fade, so a step that overshoots is set to the exact
    // target.
    if ((c->mFadeStep > 0 && c->mLevel >= c->mFadeTarget) || (c->mFadeStep < 0 && c->mLevel <= c->mFadeTarget)) {
        c->mLevel = c->mFadeTarget;
        c->mFadeStep = 0;
    }
    // The stream is found by index, and a tick for a stream no longer in the table touches no
    // voice.
    if (SNDSTREAMCHANNEL* s = S(c->mStream)) SendSlotLevel(*s, c->mSlot);
    if (c->mFadeStep == 0) Snd::Util::RemoveVariableTimerClient(&c->mFader);
}

// The level stays where the fade had brought it.
void StopFader(Snd::StreamSourceChannelState& c) {
    c.mFadeStep = 0;
    Snd::Util::RemoveVariableTimerClient(&c.mFader);
}

// ---- the service registration ----

bool AnyStream() {
    for (SNDSTREAMCHANNEL* s : sndss)
        if (s) return true;
    return false;
}

// Destroying the last stream also takes this hook and the service client away.
void ShutdownHook() {
    for (int i = 0; i < kSndMaxStreams; ++i)
        if (sndss[i]) SNDSTRM_destroy(i);
}

// Lays the caller's block out as stream record, sends and requests, then the packet player, then
// the reader on a 32-byte boundary unless a tap is given. Each failure returns before the stream
// enters the table.
int Create(SNDPLAYOPTS* opts, int maxrequests, int memsize, void* mem, int packets, STREAMHANDLE tap) {
    if (!mem || maxrequests < 1 || packets < 2) return kSndErrArg;
    size_t record = RecordBytes(maxrequests);
    int pkt = SNDPKTPLAY_overhead(packets);
    if (memsize < int(record) + pkt) return kSndErrMemory;
    SNDSYS_entercritical();
    int index = -1;
    for (int i = 0; i < MaxStreams(); ++i)
        if (!sndss[i]) {
            index = i;
            break;
        }
    if (index < 0) {
        SNDSYS_leavecritical();
        return kSndErrNoFree;
    }
    u8* base = static_cast<u8*>(mem);
    std::memset(base, 0, record);
    auto* s = new (base) SNDSTREAMCHANNEL{};
    s->mSends = reinterpret_cast<float*>(base + Align(sizeof(SNDSTREAMCHANNEL), 16));
    auto* nodes = reinterpret_cast<SNDSTREAMREQUEST*>(reinterpret_cast<u8*>(s->mSends) +
                                                       Align(sizeof(float) * size_t(gMaxFxBuses > 0 ? gMaxFxBuses : 1), 16));
    u8* pktMem = base + record;
    u8* readerMem = pktMem + pkt;
    int player = SNDPKTPLAY_create(ReleaseCallback, FramesCallback, s, pktMem, pkt);
    if (player < 0) {
        SNDSYS_leavecritical();
        return player;
    }
    // A tapped reader stays its owner's: it gets no greedy level here and is not killed or
    // destroyed with the stream.
    STREAMHANDLE reader = tap;
    if (!tap) {
        u8* aligned = reinterpret_cast<u8*>(Align(reinterpret_cast<uintptr_t>(readerMem), 32));
        int rest = memsize - int(aligned - base);
        reader = rest > 0 ? STREAM_create(maxrequests + 2, 1, 1, aligned, rest) : nullptr;
        if (!reader) {
            // Gives the player's table slot back, which would otherwise point into a block the
            // caller takes back.
            SNDPKTPLAY_destroy(player);
            SNDSYS_leavecritical();
            return kSndErrNoFree;
        }
        STREAM_setgreedylevel(reader, STREAM_buffersize(reader) / 3);
    }
    s->mReader = reader;
    s->mIsTap = tap != nullptr;
    s->mPlayer = player;
    s->mVoice = -1;
    s->mIndex = index;
    s->mDefaultAzimuth = 1;
    if (opts) s->mOpts = *opts;
    else SNDplaysetdef(&s->mOpts);
    // The same ceiling that the pitch control applies.
    if (s->mOpts.mPitchMult > 0x4000) s->mOpts.mPitchMult = 0x4000;
    SND_attrsetdef(&s->mAttr);
    SND_attrsetdef(&s->mPendingAttr);
    SNDLINKI_init(&s->mActive);
    SNDLINKI_init(&s->mFree);
    for (int i = 0; i < maxrequests; ++i) SNDLINKI_pushtail(&s->mFree, &nodes[i].mLink);
    // The wet option feeds bus 0; the other buses start silent.
    for (int b = 0; b < gMaxFxBuses; ++b) s->mSends[b] = b == 0 ? s->mOpts.mWet / 127.0f : 0.0f;
    for (int k = 0; k < kStreamSlots; ++k) {
        Snd::StreamSourceChannelState& c = s->mSlots[k];
        c.mAzimuth = kStreamDefaultAzimuth;
        c.mSlot = u8(k);
        c.mLevel = 1.0f;
        c.mStream = index;
        c.mFader.mSlot = &c;
        c.mFader.mCallback = FaderTick;
        c.mFader.mContext = &c;
    }
    // Checked before the stream is entered in the table, so the first one registers the service
    // once.
    if (!AnyStream()) {
        iSNDserveraddclient(SNDSTRMI_service);
        sndgs.mStreamHook = ShutdownHook;
    }
    // Entered last, when the record is complete, since the service and the controls find streams
    // through this table.
    sndss[index] = s;
    SNDSYS_leavecritical();
    return index;
}

// A source for the reader: a file region, memory, or a request already made on a tap.
struct StreamSource {
    const char* mFile;
    void* mData;
    int mOffset;
    int mReaderRequest;
};

// A file's offset is passed to the reader, while a memory source is advanced to its offset here. A
// tap's request has already been made, so its id is just handed back.
int Ask(SNDSTREAMCHANNEL& s, const StreamSource& src) {
    if (src.mFile) return STREAM_queuefile(s.mReader, src.mFile, src.mOffset, int(kReaderEndMarker));
    if (src.mData) return STREAM_queuemem(s.mReader, static_cast<u8*>(src.mData) + src.mOffset, 0, int(kReaderEndMarker));
    return src.mReaderRequest;
}

int QueueStream(int stream, int hold, const StreamSource& src) {
    SNDSTREAMCHANNEL* s = S(stream);
    if (!s) return kSndErrHandle;
    SNDSYS_entercritical();
    // The node is taken before the reader is asked, so a stream with no free request fails without
    // leaving a source queued on the reader.
    SNDLINKNODE* n = SNDLINKI_pop(&s->mFree);
    SNDSYS_leavecritical();
    if (!n) return kSndErrQueueFull;
    // The reader does its file work outside our lock unless the system says the caller holds it.
    const bool locked = Snd::System::IsLockedAroundCallsToSTREAM_Queuefile();
    if (locked) SNDSYS_entercritical();
    int readerRequest = Ask(*s, src);
    if (!locked) SNDSYS_entercritical();
    // A reader id of 0 is a refusal for a file or memory source, and the node goes back. A tap's
    // id is not judged.
    if (readerRequest == 0 && (src.mFile || src.mData)) {
        SNDLINKI_push(&s->mFree, n);
        SNDSYS_leavecritical();
        return kSndErrArg;
    }
    SNDSTREAMREQUEST* r = Req(n);
    std::memset(reinterpret_cast<u8*>(r) + sizeof(SNDLINKNODE), 0, sizeof(*r) - sizeof(SNDLINKNODE));
    int next = s->mCounter + 1;
    // 0x7FFFFF shifted by 8 is still positive; one more would reach the sign bit, and negative ids
    // are treated as invalid.
    if (next > 0x7FFFFF) next = 0; // the id would turn negative
    s->mCounter = next;
    // Counter 3 on stream 2 gives 770; the low byte leads lookups back to the stream.
    r->mId = next << 8 | stream;
    r->mReaderRequest = readerRequest;
    r->mHold = s16(hold);
    r->mSourceOffset = src.mFile ? u32(src.mOffset > 0 ? src.mOffset : 0) : 0;
    bSNPrintf(r->mName, sizeof r->mName, "%s", src.mFile ? src.mFile : src.mData ? "stream memory" : "stream tap");
    SNDLINKI_pushtail(&s->mActive, n);
    SNDSYS_leavecritical();
    return r->mId;
}

} // namespace

// Estimated bytes a second, with k / 256 as the bytes for one sample: codec 7 at 32000 Hz stereo
// gives 32000 * 2 * 2 = 128000. An unknown codec gives 0, which callers take as no estimate.
int SNDSTRMI_datarate(const SNDSAMPLEFORMAT& f) {
    int k = 0;
    switch (f.mCodec) {
    case 7: k = 512; break;
    case 10: k = 136; break;
    case 4: k = 51; break;
    case 22: k = 102; break;
    case 16:
    case 23: return f.mChannels * 8;
    default: return 0;
    }
    return int(s64(f.mSampleRate) * f.mChannels * k / 256);
}

// Returns the sample count, 0 for an empty chunk, or -1 with the fault and its offset in the
// chunk. The service and the file check share it, so they refuse the same data.
int SNDSTRMI_parsedata(const u8* chunk, u32 size, const SNDSAMPLEFORMAT& format, SNDSTREAMDATA* out,
                       const char** fault, u32* faultAt) {
    *out = SNDSTREAMDATA{};
    int ch = format.mChannels;
    *faultAt = 0;
    if (ch < 1 || ch > kMaxChannels) {
        *fault = "more channels than 6";
        return -1;
    }
    if (size < DataTableEnd(ch)) {
        *fault = "data chunk shorter than its offset table";
        return -1;
    }
    u32 samples = ReadBe32(chunk + kDataCountOffset);
    if (samples < 1) return 0;
    u32 need = ChannelBytes(format.mCodec, samples);
    // At least one byte is asked for, so a channel pointer cannot sit at the very end of the
    // chunk.
    if (need == 0) need = 1;
    if (samples > kStreamMaxChunkSize) {
        *fault = "sample count larger than a chunk";
        *faultAt = kDataCountOffset;
        return -1;
    }
    const u32 tableEnd = DataTableEnd(ch);
    for (int c = 0; c < ch; ++c) {
        u32 off = ReadBe32(chunk + kDataTableOffset + 4 * u32(c));
        // Written as subtractions so that a huge offset cannot wrap. With 80 bytes after the table
        // and 50 needed, offset 30 passes and 31 fails; the first test keeps the second
        // subtraction from going below 0.
        if (off > size - tableEnd || need > size - tableEnd - off) {
            *fault = "channel data offset outside the chunk";
            *faultAt = kDataTableOffset + 4 * u32(c);
            return -1;
        }
        out->mChannel[c] = chunk + tableEnd + off;
    }
    out->mSamples = samples;
    return int(samples);
}

// Walks a file in memory chunk by chunk and writes the first fault with its offset into text.
// Bytes after an end chunk are not looked at, and a file without one still passes.
bool SNDSTRMI_checkfile(const u8* data, u32 size, const char* name, char* text, int textSize) {
    SNDSAMPLEFORMAT f{24000, 1, 7};
    bool header = false;
    for (u32 at = 0; at < size;) {
        auto fail = [&](u32 where, const char* what) {
            bSNPrintf(text, textSize, "%s @0x%X: %s", name, unsigned(where), what);
            return false;
        };
        if (size - at < kChunkHead) return fail(at, "chunk head cut short");
        u32 id = ReadBe32(data + at), len = ReadLe32(data + at + 4);
        // A length of at least the chunk head also guarantees that the walk moves forward.
        if (len < kChunkHead || len >= kStreamMaxChunkSize) return fail(at + 4, "bad chunk size");
        if (len > size - at) return fail(at + 4, "chunk runs past the end of the file");
        const u8* c = data + at;
        if (id == kHeaderId) {
            // Back to the defaults, so a tag missing from this header does not inherit the
            // previous header's value.
            f = SNDSAMPLEFORMAT{24000, 1, 7};
            SNDTAGINFO t{};
            t.mPos = c + kChunkHead + kPatchTagStart;
            t.mEnd = c + len;
            if (len < kChunkHead + kPatchTagStart) return fail(at, "header chunk shorter than a patch");
            int r;
            while ((r = SNDI_gettag(&t)) == 1) {
                // Only the first timbre's tags count.
                if (t.mTag == kTagNextTimbre) break;
                if (t.mTag == kTagChannels) f.mChannels = u8(t.mValue);
                if (t.mTag == kTagCodec) f.mCodec = u8(t.mValue);
                if (t.mTag == kTagSampleRate) f.mSampleRate = u16(t.mValue);
            }
            if (r < 0) return fail(u32(t.mPos - data), t.mFault ? t.mFault : "header tags run past the chunk");
            if (f.mChannels < 1 || f.mChannels > 6) f.mChannels = 1; // as the header decoder takes it
            header = true;
        } else if (id == kDataId) {
            if (!header) return fail(at, "data chunk before any header");
            SNDSTREAMDATA d;
            const char* fault = nullptr;
            u32 faultAt = 0;
            if (SNDSTRMI_parsedata(c, len, f, &d, &fault, &faultAt) < 0) return fail(at + faultAt, fault);
        } else if (id == kEndId) {
            return true;
        }
        at += len;
    }
    return true;
}

int SNDSTRM_overheadtap(int maxrequests, int packets) {
    return int(RecordBytes(maxrequests)) + SNDPKTPLAY_overhead(packets);
}

// Two more reader requests than stream requests, matching what Create asks for, and 32 bytes for
// aligning the reader's memory.
int SNDSTRM_overhead(int maxrequests, int packets) {
    return SNDSTRM_overheadtap(maxrequests, packets) + STREAM_overhead(maxrequests + 2, 1, 1) + 32;
}

int SNDSTRM_create(SNDPLAYOPTS* opts, int maxrequests, int memsize, void* mem, int packets) {
    return Create(opts, maxrequests, memsize, mem, packets, nullptr);
}

int SNDSTRM_createtap(SNDPLAYOPTS* opts, int maxrequests, int memsize, void* mem, int packets, STREAMHANDLE reader) {
    // Refused here because Create takes a null reader as the order to make its own.
    if (!reader) return kSndErrArg;
    return Create(opts, maxrequests, memsize, mem, packets, reader);
}

int SNDSTRM_destroy(int stream) {
    SNDSTREAMCHANNEL* s = S(stream);
    if (!s) return kSndErrHandle;
    // The purge runs while the stream is still in the table, since the release callback looks it
    // up there to return chunks.
    SNDSTRM_purge(stream);
    SNDSYS_entercritical();
    // The fader nodes lie inside the caller's block, so they must leave the timer list before the
    // block is given back.
    for (Snd::StreamSourceChannelState& c : s->mSlots) StopFader(c);
    SNDPKTPLAY_destroy(s->mPlayer);
    if (!s->mIsTap) STREAM_destroy(s->mReader);
    sndss[stream] = nullptr;
    if (!AnyStream()) {
        iSNDserverremoveclient(SNDSTRMI_service);
        if (sndgs.mStreamHook == ShutdownHook) sndgs.mStreamHook = nullptr;
    }
    SNDSYS_leavecritical();
    return 0;
}

int SNDSTRM_queuefile(int stream, int hold, const char* file, int offset) {
    if (!file) return S(stream) ? kSndErrArg : kSndErrHandle;
    return QueueStream(stream, hold, StreamSource{file, nullptr, offset, 0});
}

int SNDSTRM_queuemem(int stream, int hold, void* data, int offset) {
    if (!data) return S(stream) ? kSndErrArg : kSndErrHandle;
    return QueueStream(stream, hold, StreamSource{nullptr, data, offset, 0});
}

int SNDSTRM_queuerequestid(int stream, int hold, int readerrequest) {
    return QueueStream(stream, hold, StreamSource{nullptr, nullptr, 0, readerrequest});
}

// The order matters: stopping returns chunks to the reader before it is killed, and lets go of the
// codec states before they are freed. With a tap, ending the source is left to the reader's owner.
int SNDSTRM_purge(int stream) {
    SNDSTREAMCHANNEL* s = S(stream);
    if (!s) return kSndErrHandle;
    SNDSYS_entercritical();
    StopPlaying(*s);
    if (!s->mIsTap) STREAM_kill(s->mReader);
    ClearFormats(*s);
    while (SNDLINKNODE* n = SNDLINKI_pop(&s->mActive)) SNDLINKI_pushtail(&s->mFree, n);
    s->mCurrent = nullptr;
    SNDSYS_leavecritical();
    return 0;
}

int SNDSTRM_status(int stream, SNDSTREAMSTATUS* out) {
    SNDSTREAMCHANNEL* s = S(stream);
    if (!s || !out) return kSndErrHandle;
    SNDSYS_entercritical();
    out->mRequests = s->mActive.mCount;
    SNDSTREAMREQUEST* first = s->mActive.mHead ? Req(s->mActive.mHead) : nullptr;
    out->mFirstRequest = first ? first->mId : -1;
    int frames = SNDPKTPLAY_framesoutstanding(s->mPlayer);
    int rate = s->mFormat.mSampleRate;
    // -1 means that no format is known; 16000 frames at 32000 Hz give 500.
    out->mQueuedMs = rate == 0 ? -1 : Ms(u32(frames > 0 ? frames : 0), rate);
    // With nothing in the player, the time is estimated from the reader's buffered bytes and the
    // first request's data rate.
    if (out->mQueuedMs == 0 && first && first->mDataRate > 0)
        out->mQueuedMs = int(u64(BufferedBytes(*s)) * 1000 / u32(first->mDataRate));
    SNDSYS_leavecritical();
    return 0;
}

int SNDSTRM_requeststatus(int requestid, SNDSTREAMREQSTATUS* out) {
    if (!out) return kSndErrHandle;
    if (requestid < 0 || !S(requestid & 0xFF)) return kSndErrHandle;
    SNDSYS_entercritical();
    SNDSTREAMCHANNEL* s = nullptr;
    SNDSTREAMREQUEST* r = FindRequest(requestid, &s);
    *out = SNDSTREAMREQSTATUS{3, 0, 0, 0};
    if (r) {
        bool first = s->mActive.mHead == &r->mLink;
        // 0 is waiting for its header, 1 started behind another request, 2 at the head; 3 above
        // stays for an id that is no longer active.
        out->mState = !r->mStarted ? 0 : first ? 2 : 1;
        // A request waiting behind a format change is measured at the rate it will play at.
        int rate = out->mState == 1 && s->mState == 2 ? s->mPendingFormat.mSampleRate : s->mFormat.mSampleRate;
        if (out->mState == 0) rate = 0;
        out->mPlayedMs = Ms(r->mPlayed, rate);
        out->mToPlayMs = Ms(r->mSection > r->mPlayed ? r->mSection - r->mPlayed : 0, rate);
        out->mSubmittedMs = Ms(r->mSubmitted, rate);
    }
    SNDSYS_leavecritical();
    return 0;
}

// Setting 0 lets a held request go at the next service pass.
int SNDSTRM_modifyhold(int requestid, int hold) {
    SNDSYS_entercritical();
    SNDSTREAMREQUEST* r = FindRequest(requestid, nullptr);
    if (r) r->mHold = s16(hold);
    SNDSYS_leavecritical();
    return r ? 0 : kSndErrHandle;
}

int SNDSTRM_setvol(int stream, int slot, float level) {
    SNDSTREAMCHANNEL* s = S(stream);
    if (!s || slot < -1 || slot >= kStreamSlots) return kSndErrHandle;
    SNDSYS_entercritical();
    for (int k = 0; k < kStreamSlots; ++k) {
        if (slot != -1 && k != slot) continue;
        // Without this a running fade would overwrite the new level at its next tick.
        StopFader(s->mSlots[k]);
        s->mSlots[k].mLevel = level;
        SendSlotLevel(*s, k);
    }
    SNDSYS_leavecritical();
    return 0;
}

int SNDSTRM_autovol(int stream, int time, int vol) {
    SNDSTREAMCHANNEL* s = S(stream);
    if (!s) return kSndErrHandle;
    float target = SNDI_clipint32(vol, 0, 127) / 127.0f;
    if (time < 1) return SNDSTRM_setvol(stream, -1, target);
    SNDSYS_entercritical();
    for (Snd::StreamSourceChannelState& c : s->mSlots) {
        StopFader(c);
        c.mFadeTarget = target;
        // The change for one timer tick: from 1.0 to 0 over a time of 1000 with a period of 10 it
        // is -0.01, reached in 100 ticks. A slot already at the target gets no timer.
        c.mFadeStep = (target - c.mLevel) * gVariableTimerPeriod / float(time);
        if (c.mFadeStep != 0.0f) gVariableTimerList.Push(&c.mFader);
    }
    SNDSYS_leavecritical();
    return 0;
}

int SNDSTRM_setazimuth(int stream, int slot, float degrees) {
    SNDSTREAMCHANNEL* s = S(stream);
    if (!s || slot < -1 || slot >= kStreamSlots) return kSndErrHandle;
    SNDSYS_entercritical();
    for (int k = 0; k < kStreamSlots; ++k) {
        if (slot != -1 && k != slot) continue;
        s->mSlots[k].mAzimuth = degrees;
        // Marks an angle given to all slots at once, which keeps the voices' spacing; one slot's
        // own angle is used exactly.
        s->mSlots[k].mAzimuthSet = degrees != kStreamDefaultAzimuth && slot == -1;
    }
    if (s->mVoice >= 0) ApplyAzimuths(*s);
    SNDSYS_leavecritical();
    return 0;
}

int SNDSTRM_fxlevel(int stream, int bus, int level) {
    SNDSTREAMCHANNEL* s = S(stream);
    if (!s) return kSndErrHandle;
    if (bus < 0 || bus >= gMaxFxBuses) return kSndErrArg;
    SNDSYS_entercritical();
    level = SNDI_clipint32(level, 0, 127);
    s->mSends[bus] = level / 127.0f;
    // Bus 0 and the wet option are the same level, so both are kept in step for the next start.
    if (bus == 0) s->mOpts.mWet = u8(level);
    if (s->mVoice >= 0) SNDfxlevel(s->mVoice, bus, level);
    SNDSYS_leavecritical();
    return 0;
}

int SNDSTRM_drylevel(int stream, int level) {
    SNDSTREAMCHANNEL* s = S(stream);
    if (!s) return kSndErrHandle;
    SNDSYS_entercritical();
    s->mOpts.mDry = u8(SNDI_clipint32(level, 0, 127));
    if (s->mVoice >= 0) SNDCTRL_drylevel(s->mVoice, s->mOpts.mDry);
    SNDSYS_leavecritical();
    return 0;
}

int SNDSTRM_lowpass(int stream, int cutoff) {
    SNDSTREAMCHANNEL* s = S(stream);
    if (!s) return kSndErrHandle;
    SNDSYS_entercritical();
    s->mOpts.mLowPass = u16(SNDI_clipint32(cutoff, 0, 0xFFFF));
    if (s->mVoice >= 0) SNDCTRL_lowpass(s->mVoice, s->mOpts.mLowPass);
    SNDSYS_leavecritical();
    return 0;
}

int SNDSTRM_pitchmult(int stream, int mult) {
    SNDSTREAMCHANNEL* s = S(stream);
    if (!s) return kSndErrHandle;
    SNDSYS_entercritical();
    // Stored even without a voice, so the next start plays at it.
    s->mOpts.mPitchMult = u16(SNDI_clipint32(mult, 0, 0x4000));
    if (s->mVoice >= 0) SNDpitchmult(s->mVoice, s->mOpts.mPitchMult);
    SNDSYS_leavecritical();
    return 0;
}

int SNDSTRM_timemult(int stream, int mult) {
    SNDSTREAMCHANNEL* s = S(stream);
    if (!s) return kSndErrHandle;
    SNDSYS_entercritical();
    s->mOpts.mTimeMult = u16(SNDI_clipint32(mult, 2048, 8192));
    if (s->mVoice >= 0) SNDCTRL_timemult(s->mVoice, s->mOpts.mTimeMult);
    SNDSYS_leavecritical();
    return 0;
}

int SNDSTRM_getprogvol(int stream) {
    SNDSTREAMCHANNEL* s = S(stream);
    if (!s) return kSndErrHandle;
    // Reads slot 0, so a level set on another slot alone does not show here.
    return SNDI_ftoiround(s->mSlots[0].mLevel * 127.0f);
}

int SNDSTRM_setgreedylevel(int stream, int bytes) {
    SNDSTREAMCHANNEL* s = S(stream);
    if (!s) return kSndErrHandle;
    // Goes to a tapped reader as well, where it affects its owner's other uses.
    STREAM_setgreedylevel(s->mReader, bytes);
    return 0;
}

// Holds the critical section over the whole pass, so the controls do not change a stream halfway
// through. Streams without an active request are skipped.
void SNDSTRMI_service() {
    SNDSYS_entercritical();
    for (SNDSTREAMCHANNEL* s : sndss)
        if (s && s->mActive.mCount > 0) ServiceStream(*s);
    SNDSYS_leavecritical();
}
