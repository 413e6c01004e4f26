// Host tracks on the sound library: the shared levels and multipliers of a
// sound track, the stream track (segments queued as stream requests from the
// track's file or its cache) and the bank track (segments as patches of
// loaded sub-banks), and their status words.
#include "sndlib/music/path_internal.h"

#include "foundation/base/bprintf.h"
#include "platform/os_report.h"
#include "sndlib/bank/snd_bank.h"
#include "sndlib/stream/snd_stream.h"
#include "sndlib/system/snd_system.h"
#include "sndlib/voice/snd_voice.h"

#include <cstring>
#include <initializer_list>

namespace {

// Set() accepts indices 0 to 15. Any other set reads as volume 127 and position 0, and writes to
// it are dropped.
constexpr int kChannelSets = 16;
// Size of a stream track's request list. Play refuses a ninth entry, and CreateStreamTrack clamps
// the caller's count to this figure.
constexpr int kStreamTrackRequests = 8;
constexpr int kMaxSubBankSlots = 32;
// Goes into both SNDSTRM_overhead and SNDSTRM_create. The two calls must use the same count, since
// the block is sized from the first and laid out by the second.
constexpr int kStreamPackets = 16;

// What the sound tracks share: levels, multipliers, channel sets and the status.
class PathTrackSnd : public Path::IPathTrack {
public:
    // The defaults are filled in once here. Play and the stream constructor work on copies, so one
    // sound's settings don't leak into the next.
    PathTrackSnd() { SNDplaysetdef(&mOpts); }
    void SetTrackInfo(const u8* info) override { mInfo = info; }
    float GetGain() override { return mGain; }
    void SetGain(float g) override {
        mGain = g;
        ApplyVolume();
    }
    int GetVolume() override { return mVolume; }
    void SetVolume(int v) override {
        // Volume is held to 0..127, while the gain beside it is stored as given. ApplyVolume is
        // virtual and does nothing here; each derived track uses it to pass the product on to its
        // own sound.
        mVolume = v < 0 ? 0 : v > 127 ? 127 : v;
        ApplyVolume();
    }
    int GetDryLevel() override { return mDry; }
    int GetFXSendLevel(int) override { return mFx; }
    int GetPitchMult() override { return mPitch; }
    int GetStretchMult() override { return mStretch; }
    int GetChannelsVolume(int set) override { return Set(set) ? Set(set)->mVolume : 127; }
    int GetChannelsPosition(int set, int c) override { return Set(set) && c >= 0 && c < 4 ? Set(set)->mPosition[c] : 0; }
    void SetChannelsVolume(int set, int v) override {
        if (Set(set)) Set(set)->mVolume = v;
    }
    void SetChannelsPosition(int set, int c0, int c1, int c2, int c3) override {
        if (!Set(set)) return;
        int c[4] = {c0, c1, c2, c3};
        // A negative argument leaves that position as it was, so (10, -1, -1, 40) changes the
        // first and the fourth only.
        for (int i = 0; i < 4; ++i)
            if (c[i] >= 0) Set(set)->mPosition[i] = c[i];
    }
    int GetHandle() override { return mHandle; }
    void SetName(const char* n) override { bSNPrintf(mName, sizeof mName, "%s", n ? n : ""); }
    void SetFilePath(const char* p) override { bSNPrintf(mPath, sizeof mPath, "%s", p ? p : ""); }
    // The count is a big-endian 16-bit value at byte 4 of the track info. Until SetTrackInfo has
    // supplied a record there are no sub-banks, and so no usable slots on a bank track.
    int GetNumSubBanks() override { return mInfo ? PathMap::Be16(mInfo + 4) : 0; }

    // Queries the sound library only when mStale is set, then derives the musical words on a copy,
    // so mStatus keeps the plain values of the last CheckStatus. With a length of 8,000 ms, 4 bars
    // of 4 beats and 6,700 ms left, a bar is 2,000 and a beat 500. The beat number is 1300 / 500 +
    // 1 = 3, the bar has 6700 % 2000 = 700 ms to go and the beat 200.
    void GetPathStatus(PATHSTATUS* out) override {
        if (mStale) CheckStatus();
        PATHSTATUS s = mStatus;
        const u8* node = PATHI_getnode(s.mWord[0]);
        int L = s.mWord[6];
        int bars = node ? PathMap::NodeBars(node) : 0, beats = node ? PathMap::NodeBeatsPerBar(node) : 0;
        if (bars) s.mWord[7] = L / bars;
        if (bars && beats) s.mWord[8] = L / (beats * bars);
        s.mWord[2] = s.mWord[8] ? (L - s.mWord[9]) / s.mWord[8] + 1 : 0;
        // Without a bar or beat length the whole segment stands in for it, so words 10 and 11 then
        // hold the time left in the segment. The tests below guard the remainder against a zero
        // length.
        int bar = s.mWord[7] ? s.mWord[7] : L, beat = s.mWord[8] ? s.mWord[8] : L;
        s.mWord[10] = bar ? s.mWord[9] % bar : 0;
        s.mWord[11] = beat ? s.mWord[9] % beat : 0;
        // Scaling comes last: the beat number and the remainders above need length and time left
        // in the same unscaled milliseconds.
        Scale(s);
        *out = s;
    }

protected:
    struct ChannelSet {
        int mVolume = 127;
        int mPosition[4] = {};
    };
    ChannelSet* Set(int set) { return set >= 0 && set < kChannelSets ? &mSets[set] : nullptr; }
    virtual void ApplyVolume() {}
    virtual void Scale(PATHSTATUS&) {}
    // Words 0, 3 and 4 carry nodes and a handle, where 0 is a real value, so -1 marks them as
    // empty. Clearing mStale here means any CheckStatus counts as a refresh, even one that returns
    // early.
    void ResetStatus() {
        mStatus = {};
        for (int w : {0, 3, 4}) mStatus.mWord[w] = -1;
        mStale = false;
    }
    // Full volume at gain 1 gives 1.0, and volume 64 at gain 0.5 gives about 0.25. A gain above 1
    // can take the result past 1.0.
    float Level() const { return mVolume / 127.0f * mGain; }

    const u8* mInfo = nullptr; // the map's track info record
    SNDPLAYOPTS mOpts;
    int mHandle = -1;
    int mDry = 127, mVolume = 127, mFx = 0;
    float mGain = 1.0f;
    // Fixed point with 4096 as 1.0: 8192 doubles and 2048 halves.
    int mPitch = 4096, mStretch = 4096;
    char mName[kPathDisplayName] = {};
    char mPath[kPathFilePath] = {};
    PATHSTATUS mStatus = {};
    // Starts true so the first status request runs CheckStatus. Code that changes what plays must
    // set it again, or GetPathStatus keeps returning the old words.
    bool mStale = true;
    ChannelSet mSets[kChannelSets];
};

class PathTrackSndStream final : public PathTrackSnd {
public:
    // Makes the stream in one block that holds the library's overhead and the sample buffer. A
    // failure leaves mStream negative, which Made() reports, since a constructor has no result to
    // return.
    PathTrackSndStream(int requests, int bufferBytes) : mMaxRequests(requests) {
        if (bufferBytes <= 0) return; // a stream is attached later
        int overhead = SNDSTRM_overhead(requests, kStreamPackets);
        mBlockSize = overhead + bufferBytes;
        // The 32 spare bytes pay for the alignment below, which skips at most 31, so mBlockSize
        // bytes still fit behind the aligned address.
        mBlock = PATHI_memalloc(u32(mBlockSize) + 32);
        if (!mBlock) return;
        // Rounds up to a multiple of 32: 0x1004 becomes 0x1020, and 0x1020 stays. mBlock keeps the
        // unrounded address, because that is the one to free.
        void* aligned = reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(mBlock) + 31) & ~uintptr_t{31});
        SNDPLAYOPTS o = mOpts;
        mStream = SNDSTRM_create(&o, requests, mBlockSize, aligned, kStreamPackets);
        mHandle = mStream;
        mOwned = true;
    }
    ~PathTrackSndStream() override {
        // The stream lives inside mBlock, so it has to be destroyed before the block is freed. An
        // attached stream belongs to whoever attached it and is left running.
        if (mStream >= 0 && mOwned) SNDSTRM_destroy(mStream);
        PATHI_memfree(mBlock);
    }
    bool Made() const { return mStream >= 0; }

    void AttachStream(int handle) override {
        // A track that made its own stream can't take another: the old handle would be lost and
        // the destructor would destroy the wrong stream.
        if (mOwned || handle < 0) return;
        mStream = mHandle = handle;
        mCount = 0;
        mStale = true;
        // The new stream has not heard of this track's volume and gain yet, so they are sent at
        // once.
        ApplyVolume();
    }
    // Gives the stream back to the caller with its queue purged. Returns -1 when the track owns
    // its stream or has none, so an owned stream never leaves the track.
    int DetachStream() override {
        if (mOwned || mStream < 0) return -1;
        SNDSTRM_purge(mStream);
        const int handle = mStream;
        mStream = mHandle = -1;
        mCount = 0;
        mStale = true;
        return handle;
    }

    void Stop() override {
        // Purging drops the queued requests but keeps the stream, so Play can follow without a new
        // attach.
        if (mStream >= 0) SNDSTRM_purge(mStream);
        mCount = 0;
        mStale = true;
    }
    void Pause(bool pause) override {
        // Pausing is a pitch of zero. mPitch is not changed by it, so resuming sends back the
        // multiplier that was set before.
        if (mStream >= 0) SNDSTRM_pitchmult(mStream, pause ? 0 : mPitch);
    }
    void SetDryLevel(int v) override {
        mDry = v;
        if (mStream >= 0) SNDSTRM_drylevel(mStream, v);
    }
    void SetFXSendLevel(int bus, int v) override {
        mFx = v;
        if (mStream >= 0) SNDSTRM_fxlevel(mStream, bus, v);
    }
    void SetPitchMult(int m) override {
        mPitch = m;
        if (mStream >= 0) SNDSTRM_pitchmult(mStream, m);
    }
    void SetStretchMult(int m) override {
        mStretch = m;
        if (mStream >= 0) SNDSTRM_timemult(mStream, m);
    }
    void StreamCache(void* data, u32 size) override {
        mCache = static_cast<u8*>(data);
        // A null pointer also zeroes the size, which turns the cache off. Only the pointer is
        // kept, so the memory must stay valid while Play can still queue from it.
        mCacheSize = data ? size : 0;
    }
    void ModifyHold(int hold) override {
        // Entry 0 is the newest request, so the hold applies to the segment queued last and not to
        // the one sounding.
        if (mCount > 0) SNDSTRM_modifyhold(mRequests[0].mId, hold);
    }

    void CheckStatus() override {
        ResetStatus();
        if (mStream < 0) return;
        mStatus.mWord[4] = mStream;
        // Finished requests have to go first: the room in word 5 and the choice of the playing
        // entry both depend on mCount.
        Forget();
        // Room for one more request under both limits, the fixed list and the count the stream was
        // made for. With mMaxRequests 2 and two requests alive this is 0.
        mStatus.mWord[5] = mCount < kStreamTrackRequests && mCount < mMaxRequests;
        if (mCount == 0) return;
        mStatus.mWord[3] = mRequests[0].mNode;
        // The oldest request sits at the end of the list, and it is the one the stream is playing.
        // Word 3 above names the newest instead.
        const Request& playing = mRequests[mCount - 1];
        mStatus.mWord[0] = playing.mNode;
        int length = 0, left = 0;
        Times(playing, &length, &left);
        mStatus.mWord[6] = length;
        mStatus.mWord[9] = left;
        SNDSTREAMSTATUS ss;
        SNDSTRM_status(mStream, &ss);
        mStatus.mWord[12] = ss.mQueuedMs > 0 ? ss.mQueuedMs : 0;
        mStatus.mWord[13] = Remaining();
    }
    bool ReadyForNewRequest() override {
        if (mStale) CheckStatus();
        return mStatus.mWord[5] != 0;
    }
    s32 TimeRemaining() override {
        Forget();
        return Remaining();
    }
    s32 TimeBuffered() override {
        SNDSTREAMSTATUS ss;
        return mStream >= 0 && SNDSTRM_status(mStream, &ss) == 0 && ss.mQueuedMs > 0 ? ss.mQueuedMs : 0;
    }
    int Play(int node, u32 offset, int, int, u32 length) override {
        mStale = true;
        if (mStream < 0 || mCount >= kStreamTrackRequests) return -1;
        // Offsets are in units of 128 bytes, so offset 3 is byte 384. The product is formed in 64
        // bits because a 32-bit offset times 128 can exceed 32 bits.
        u64 at = u64(offset) * 128;
        int id;
        // The start position decides the source: inside the cache it is queued from memory,
        // otherwise from the file set by SetFilePath. A file position that does not fit a signed
        // int is refused.
        if (mCache && at < mCacheSize) id = SNDSTRM_queuemem(mStream, 0, mCache, int(at));
        else if (at <= 0x7FFFFFFF) id = SNDSTRM_queuefile(mStream, 0, mPath, int(at));
        else id = -1;
        if (id < 0) return -1;
        // The newest at the front.
        std::memmove(mRequests + 1, mRequests, sizeof(Request) * size_t(mCount));
        // CheckStatus and ModifyHold rely on this order. The shift stays inside the array because
        // a full list was refused above.
        mRequests[0] = Request{id, node, length};
        ++mCount;
        return id;
    }

private:
    struct Request {
        int mId;
        int mNode;
        u32 mLength; // samples, from the map
    };
    void ApplyVolume() override {
        if (mStream >= 0) SNDSTRM_setvol(mStream, -1, Level());
    }
    // Converts words 6 to 13 from the segment's own time to heard time. Pitch 8192 turns 2,000 ms
    // into 1,000, and stretch 8192 turns it into 4,000. A zero multiplier has no finite time, so
    // the largest value is given instead of dividing by zero.
    void Scale(PATHSTATUS& s) override {
        if (mPitch == 4096 && mStretch == 4096) return;
        for (int w = 6; w <= 13; ++w) {
            if (mPitch == 0 || mStretch == 0) s.mWord[w] = 0x7FFFFFFF;
            else s.mWord[w] = s32(double(s.mWord[w]) * (4096.0 / mPitch) * (mStretch / 4096.0));
        }
    }
    // Turns the map's sample counts into milliseconds in Times: 64,000 samples at 32,000 Hz are
    // 2,000 ms. The fallback rate also keeps that division away from zero while no stream or
    // format is known.
    int Rate() const {
        int r = mStream >= 0 && sndss[mStream] ? sndss[mStream]->mFormat.mSampleRate : 0;
        return r > 0 ? r : 32000;
    }
    // Length and time left (ms) of a request: from the stream once its header is read.
    void Times(const Request& r, int* length, int* left) const {
        SNDSTREAMREQSTATUS st;
        SNDSTRM_requeststatus(r.mId, &st);
        if (st.mState == 1 || st.mState == 2) {
            *length = st.mPlayedMs + st.mToPlayMs;
            *left = st.mToPlayMs;
            return;
        }
        *length = int(u64(r.mLength) * 1000 / u32(Rate()));
        *left = st.mState == 3 ? 0 : *length;
    }
    // Adds up what is left of each listed request, the playing one and those waiting. It does not
    // drop finished ones itself, so callers run Forget first.
    s32 Remaining() const {
        s32 sum = 0;
        for (int i = 0; i < mCount; ++i) {
            int length = 0, left = 0;
            Times(mRequests[i], &length, &left);
            sum += left;
        }
        return sum;
    }
    // Requests the stream has finished leave the list.
    void Forget() {
        // Survivors slide down in place and keep their order, so the newest stays at 0 and the
        // oldest at mCount - 1.
        int k = 0;
        for (int i = 0; i < mCount; ++i) {
            // A stream handle gone bad writes nothing: its request is over, as
            // the status of a request the stream no longer knows says.
            SNDSTREAMREQSTATUS st{3, 0, 0, 0};
            SNDSTRM_requeststatus(mRequests[i].mId, &st);
            if (st.mState != 3) mRequests[k++] = mRequests[i];
        }
        mCount = k;
    }

    void* mBlock = nullptr;
    int mBlockSize = 0;
    int mStream = -1;
    int mMaxRequests;
    Request mRequests[kStreamTrackRequests] = {};
    int mCount = 0;
    u8* mCache = nullptr; // not owned
    u32 mCacheSize = 0;
    bool mOwned = false; // the stream was made here (else attached, or none)
};

class PathTrackSndBank final : public PathTrackSnd {
public:
    void Stop() override {
        // The handle is cleared after the stop so later level changes don't reach a sound that has
        // ended.
        if (mHandle >= 0) SNDstop(mHandle);
        mHandle = -1;
        mStale = true;
    }
    int GetMaxSubBanks() override {
        int n = GetNumSubBanks();
        return n < kMaxSubBankSlots ? n : kMaxSubBankSlots;
    }
    // Takes a position in the table, whereas Slot() searches for a sub-bank number. A slot must
    // already carry that number in mIndex before AddSubBank can find it.
    PATHSUBBANKSLOT* GetSubBankSlot(int k) override { return k >= 0 && k < GetMaxSubBanks() ? &mSlots[k] : nullptr; }
    // Checks the data before the library sees it, then registers it. On success the slot owns the
    // block and RemoveSubBank will free it; on -1 the slot is untouched and the block is still the
    // caller's.
    int AddSubBank(int sub, void* data, u32 size) override {
        PATHSUBBANKSLOT* s = Slot(sub);
        if (!s || !data) return -1;
        SNDBANKFAULT fault;
        if (!SNDBANK_check(data, size, &fault)) {
            OSReport("%s sub-bank %d @0x%X: %s\n", mPath, sub, unsigned(fault.mOffset), fault.mText);
            return -1;
        }
        int handle = -1;
        // The bank table is changed with the sound system's critical section held, and the section
        // is left before the result is examined so that a failure can't skip the release.
        SNDSYS_entercritical();
        int r = SNDbankadd(&handle, static_cast<BANKVER5*>(data));
        SNDSYS_leavecritical();
        if (r < 0) return -1;
        s->mBank = handle;
        s->mData = data;
        s->mDataSize = size;
        mResult = r;
        return 0;
    }
    // Adding is finished when AddSubBank returns, so this reports done on the first call. The
    // result is that of the latest successful add, whichever sub-bank is asked about.
    int AddSubBankDone(int, int* result) override {
        *result = mResult;
        return 1;
    }
    void DetachSubBankHeader(int sub, int result) override {
        PATHSUBBANKSLOT* s = Slot(sub);
        if (s) s->mAttached = true;
        if (!s || result != 7) return;
        // The sample data went to the voice engine's memory: only the header stays.
        int size = SNDbankheadersize(s->mBank);
        // If the memory or the copy fails, the slot keeps its full block and goes on working, only
        // larger than needed.
        void* copy = size > 0 ? PATHI_memalloc(u32(size)) : nullptr;
        if (!copy || SNDbankheadercopy(copy, s->mBank) < 0) {
            PATHI_memfree(copy);
            return;
        }
        PATHI_memfree(s->mData);
        s->mData = copy;
        s->mDataSize = u32(size);
    }
    void RemoveSubBank(int sub) override {
        PATHSUBBANKSLOT* s = Slot(sub);
        if (!s) return;
        // The bank leaves the library before its memory is freed, since a registered bank refers
        // to that memory.
        if (s->mBank >= 0) SNDbankremove(s->mBank);
        PATHI_memfree(s->mData);
        *s = PATHSUBBANKSLOT{};
    }
    ~PathTrackSndBank() override {
        // The sound is stopped before its bank is removed. RemoveSubBank finds slots through the
        // track info, so while slots are in use the map's record must still be readable here.
        Stop();
        for (int k = 0; k < kMaxSubBankSlots; ++k)
            if (mSlots[k].mIndex >= 0) RemoveSubBank(mSlots[k].mIndex);
    }

    void CheckStatus() override {
        ResetStatus();
        // With nothing playing the time remaining is -1, not 0.
        mStatus.mWord[13] = -1;
        mStatus.mWord[5] = 1;
        if (mHandle < 0 || SNDover(mHandle)) return;
        mStatus.mWord[0] = mNode;
        mStatus.mWord[4] = mHandle;
        int left = SNDtimeremaining(mHandle);
        // The library's count is in hundredths of a second: 150 becomes 1,500 ms, the unit of
        // mLengthMs.
        mStatus.mWord[9] = left > 0 ? left * 10 : 0;
        mStatus.mWord[6] = mLengthMs;
        mStatus.mWord[13] = mStatus.mWord[9];
    }
    bool ReadyForNewRequest() override { return true; }
    s32 TimeRemaining() override {
        int left = mHandle >= 0 && !SNDover(mHandle) ? SNDtimeremaining(mHandle) : 0;
        return left > 0 ? left * 10 : 0;
    }
    int Play(int node, u32 offset, int beat, int, u32) override {
        mStale = true;
        // The offset packs two numbers, the sub-bank in the upper 16 bits and a base patch in the
        // lower. Offset 0x00020005 with beat 3 means sub-bank 2 and patch 3 + 5 - 1 = 7, because
        // beats count from 1.
        PATHSUBBANKSLOT* s = Slot(int(offset >> 16));
        if (!s || !s->mReady) return -1;
        int patch = beat + int(offset & 0xFFFF) - 1;
        // One sound at a time: the old one stops before the new one starts. The slot test above
        // comes earlier, so a sub-bank that isn't ready leaves the current sound playing.
        if (mHandle >= 0) SNDstop(mHandle);
        SNDPLAYOPTS o = mOpts;
        o.mVolume = u8(Level() * 127.0f + 0.5f);
        o.mDry = u8(mDry);
        mHandle = SNDBANK_play(s->mBank, patch, &o);
        if (mHandle < 0) {
            mHandle = -1;
            return -1;
        }
        // The effects send needs a handle, so it can only be set once the sound has started.
        SNDfxlevel(mHandle, 0, mFx);
        mNode = node;
        s->mLastUse = PATH_milliseconds();
        SNDSAMPLEFORMAT f;
        SNDSAMPLEATTR a;
        SNDSAMPLEDESC d;
        // Multiplied in 64 bits, since 3,000,000 samples times 1,000 would overflow 32. An unknown
        // patch or a zero rate gives length 0.
        mLengthMs = SNDBANK_patchinfo(s->mBank, patch, &f, &a, &d) == 0 && f.mSampleRate
                        ? int(s64(d.mSampleCount) * 1000 / f.mSampleRate)
                        : 0;
        SNDI_freeattr(&a);
        return mHandle;
    }
    void SetDryLevel(int v) override {
        mDry = v;
        if (mHandle >= 0) SNDCTRL_drylevel(mHandle, v);
    }
    void SetFXSendLevel(int bus, int v) override {
        mFx = v;
        if (mHandle >= 0) SNDfxlevel(mHandle, bus, v);
    }
    void SetPitchMult(int m) override {
        mPitch = m;
        if (mHandle >= 0) SNDpitchmult(mHandle, m);
    }

private:
    PATHSUBBANKSLOT* Slot(int sub) {
        // Searches the slots the map declares, up to the table size. The sub >= 0 test keeps a
        // negative number from matching an unused slot.
        for (int k = 0; k < GetMaxSubBanks(); ++k)
            if (mSlots[k].mIndex == sub && sub >= 0) return &mSlots[k];
        return nullptr;
    }
    void ApplyVolume() override {
        if (mHandle >= 0) SNDvol(mHandle, int(Level() * 127.0f + 0.5f));
    }
    PATHSUBBANKSLOT mSlots[kMaxSubBankSlots];
    int mNode = -1;
    int mLengthMs = 0;
    int mResult = 0;
};

} // namespace

int Path::PathToSnd::CreateStreamTrack(IPathTrack** out, int requests, int bytesPerMs, int seconds) {
    *out = nullptr;
    if (seconds < 0) return PATH_ERR_BADARG;
    // Two requests are the minimum, so the next segment can be queued while one still plays.
    if (requests < 2) requests = 2;
    if (requests > kStreamTrackRequests) requests = kStreamTrackRequests;
    if (seconds == 0) {
        *out = new PathTrackSndStream(requests, 0);
        return 0;
    }
    // Two seconds at the default 48 bytes per millisecond make 96,000 bytes. The host's or the
    // built-in minimum then raises a smaller buffer.
    int bytes = seconds * 1000 * (bytesPerMs > 0 ? bytesPerMs : 48);
    int least = gPath.mTovi ? gPath.mTovi->GetMinStreamBufferSize(requests) : kStreamMinBuffer;
    if (bytes < least) bytes = least;
    auto* t = new PathTrackSndStream(requests, bytes);
    // The constructor can't report failure itself, so the half-made track is deleted here and *out
    // stays null.
    if (!t->Made()) {
        delete t;
        return PATH_ERR_NOMEM;
    }
    *out = t;
    return 0;
}

int Path::PathToSnd::CreateBankTrack(IPathTrack** out) {
    *out = new PathTrackSndBank();
    return 0;
}
