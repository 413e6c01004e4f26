// The stream player: the file stream with its three routing filters, the
// chunk source the decoder pulls from, the sound stream over the sound tap,
// and the movie clock with its pull towards the sound.
#include "movie/av_player.h"
#include "movie/vp6_codec.h"

#include "foundation/files/bfile.h"
#include "foundation/syslib/async_file.h"
#include "foundation/syslib/synctask.h"
#include "foundation/syslib/thread.h"
#include "platform/os_report.h"
#include "platform/os_time.h"
#include "sndlib/stream/snd_stream.h"
#include "sndlib/stream/stream_format.h"
#include "sndlib/system/snd_system.h"

#include <algorithm>
#include <cstring>

namespace RCMP {

// Runs a movie from queued stream to due frame. A constructor sets up the stream, and
// GetFirstFrame then builds the sound, the decoder and the clock in that order. After that
// IsTimeForDecode turns the synced time into a target frame, and GetFrame has the decoder pull
// chunks back through NextChunk, which also chooses the codec. The decoder reaches the player only
// through static callbacks that are given the address of mSelf. The first damage report sets
// mDamaged, and from then on NextChunk hands out nothing.
RCMP_SYSTEM rcmp_sys;

namespace {

constexpr int kRequests = 2, kFilters = 3, kTaps = 2;
constexpr int kVideoTap = 1, kSoundTap = 2;
constexpr u64 kTicksPerMs = OS_TIMER_CLOCK / 1000;

// The chunk reader's end mark: the sound's end chunk, which the writer puts last.
constexpr int kEndId = int(SndStream::kReaderEndMarker);

// Holds the sound system's critical section for a scope, so the early returns in the AUDIO_PLAYER
// methods leave it too.
struct Critical {
    Critical() { SNDSYS_entercritical(); }
    ~Critical() { SNDSYS_leavecritical(); }
};

// NextChunk counts chunks with this test and LocateVideoChunk counts them again with it. Both must
// agree, VP6 header chunks included, or a damage report names the wrong offset.
bool IsVideoChunk(u32 id) {
    return MAD_CODEC_is_chunk_for_codec(id) || VP6_CODEC_is_chunk_for_codec(id) || id == kVp6HeaderId;
}

} // namespace

// ---- clock

void AV_MS_TIMER::Start() {
    mLast = OSGetTime();
    mTicks = 0;
    mSpeed = kNormalSpeed;
}

void AV_MS_TIMER::Update() {
    const OSTime now = OSGetTime();
    // A time base that stands still or steps back counts as no time; the unsigned difference would
    // otherwise be huge.
    const u64 passed = now > mLast ? u64(now - mLast) : 0;
    mLast = now;
    // Speed is in 1/4,096 units: at 2048, 8000 ticks passed add 8000 * 2048 >> 12 = 4000. At speed
    // 0 nothing is added while mLast still moves on, so a pause is not made up afterwards.
    mTicks += mSpeed == kNormalSpeed ? passed : (passed * mSpeed) >> 12;
}

void AV_MS_TIMER::SetSpeed(u32 speed) {
    Update();
    mSpeed = std::min(speed, kMaxSpeed);
}

s32 AV_MS_TIMER::Milliseconds() {
    Update();
    return s32(mTicks / kTicksPerMs);
}

s32 AV_SYNC::Update(s32 now, bool soundValid, s32 a) {
    s32 t = now - mClockStart;
    // A position that has not advanced carries no news, and counting it again would inflate the
    // drift. As the last position starts at 0, zero and negative positions are passed over as
    // well.
    if (!soundValid || a <= mLastSoundPosition) return t;
    mLastSoundPosition = a;
    // A steady difference builds up towards eight times itself. With the sound 40 ms ahead the
    // drift runs 40, 75, 106, 133 and so on, and passes the limit at the 13th new position with
    // 266.
    mDrift = (a - t) + mDrift - mDrift / 8;
    if (mDrift > kDriftLimit || mDrift < -kDriftLimit) {
        // Sound ahead gives a positive drift and an earlier clock start, so movie time jumps
        // forward: 266 / 8 moves it by 33 ms. The time is then worked out again so that this call
        // already returns the corrected value.
        mClockStart -= mDrift / 8;
        mDrift = 0;
        t = now - mClockStart;
    }
    return t;
}

// ---- sound

bool AUDIO_PLAYER::Create(STREAMHANDLE soundTap, int fileRequest) {
    Critical lock;
    SNDPLAYOPTS opts;
    SNDplaysetdef(&opts);
    const int size = SNDSTRM_overheadtap(1, kSoundPackets);
    mTapBuffer = Alloc("AUDIO_PLAYER::TapBuffer", unsigned(size), 32);
    if (!mTapBuffer) return false;
    mTapStream = SNDSTRM_createtap(&opts, 1, size, mTapBuffer, kSoundPackets, soundTap);
    // The buffer stays allocated on this path; the caller has to call Destroy, as GetFirstFrame
    // does.
    if (mTapStream < 0) {
        mTapStream = -1;
        return false;
    }
    mRequest = SNDSTRM_queuerequestid(mTapStream, -1, fileRequest);
    // A refused request still lets Create succeed. The sound then counts as finished and gives no
    // position, so the clock runs alone.
    if (mRequest < 0) mRequest = -1;
    return true;
}

// The stream goes before the buffer it was created in, and the inner scope leaves the critical
// section before the memory is freed. Resetting the ids and the pointer makes a second call
// harmless.
void AUDIO_PLAYER::Destroy() {
    {
        Critical lock;
        if (mTapStream >= 0) SNDSTRM_destroy(mTapStream);
    }
    mTapStream = mRequest = -1;
    Free(mTapBuffer);
    mTapBuffer = nullptr;
}

void AUDIO_PLAYER::Release() {
    Critical lock;
    if (mTapStream >= 0 && mRequest >= 0) SNDSTRM_modifyhold(mRequest, 0);
}

void AUDIO_PLAYER::SetRired(u32 speed) {
    Critical lock;
    mSpeed = float(speed) / float(kNormalSpeed);
    // The stream takes the raw 1/4,096 units, while mSpeed keeps the ratio: 2048 is stored as 0.5.
    if (mTapStream >= 0) SNDSTRM_pitchmult(mTapStream, int(speed));
}

void AUDIO_PLAYER::SetVol(unsigned volume) {
    Critical lock;
    if (mTapStream >= 0) SNDSTRM_setvol(mTapStream, -1, float(std::min(volume, 127u)) / 127.0f);
}

// Sound that was never queued counts as finished, so a wait for its end does not hang. A failed
// status query counts as still playing.
bool AUDIO_PLAYER::IsFinished() {
    Critical lock;
    if (mTapStream < 0 || mRequest < 0) return true;
    SNDSTREAMREQSTATUS st;
    if (SNDSTRM_requeststatus(mRequest, &st) < 0) return false;
    return st.mState == 3; // no longer known to the stream: played out
}

bool AUDIO_PLAYER::Position(s32& ms) {
    Critical lock;
    if (mTapStream < 0 || mRequest < 0) return false;
    SNDSTREAMSTATUS s;
    SNDSTREAMREQSTATUS r;
    // The position comes from the request the stream lists first, not from mRequest, and only
    // while that request is in state 2. On false, ms is left untouched.
    if (SNDSTRM_status(mTapStream, &s) < 0 || s.mFirstRequest < 0) return false;
    if (SNDSTRM_requeststatus(s.mFirstRequest, &r) < 0 || r.mState != 2) return false;
    // Taking off the output latency can make the position negative just after the start; AV_SYNC
    // ignores such values.
    ms = r.mPlayedMs - SNDPROFILE_outputlatency();
    return true;
}

// ---- decoder front

CHUNK* DECODER::GetChunk() {
    if (CHUNK* c = mPending) {
        mPending = nullptr;
        return c;
    }
    return mData.mGetChunk(mData.mSource);
}

// The chunk is kept pending so that the codec's first GetChunk returns the very chunk it was
// initialised with. The codec is stored even when Init refuses it, so the caller must then call
// FreeChosenCodec.
int DECODER::ChooseCodec(CODEC* codec, CHUNK* chunk) {
    mPending = chunk;
    mCodec = codec;
    return codec->Init(this, chunk);
}

void DECODER::FreeChosenCodec() {
    Delete(mCodec);
    mCodec = nullptr;
}

FRAME* DECODER::GetFrame(unsigned n) {
    // Fetching the first chunk is what brings a codec: NextChunk calls ChooseCodec on the way. If
    // there is still none afterwards, the chunk goes back and there is no frame.
    if (!mCodec && !mPending) mPending = GetChunk();
    if (!mCodec) {
        ReleaseChunk(mPending);
        mPending = nullptr;
        return nullptr;
    }
    return mCodec->GetFrame(n);
}

// ---- player

AV_PLAYER::AV_PLAYER(const char* fileName, int streamBufferSize, bool wholeFile, bool noSound) {
    // The array starts zeroed and its last byte is never written, so a name cut at 255 characters
    // stays terminated.
    std::strncpy(mFileName, fileName ? fileName : "", sizeof mFileName - 1);
    mSourceMode = wholeFile ? 1 : 0;
    mNoSound = (noSound || !Snd::System::IsInited()) ? 1 : 0;
    if (!MakeStream(streamBufferSize)) return;
    // In whole-file mode only the load starts here; GetFirstFrame queues the loaded data.
    // Otherwise the stream gets the file at once, and one request stands for both video and sound.
    if (mSourceMode == 0) mVideoRequest = mSoundRequest = STREAM_queuefile(mStream, mFileName, 0, kEndId);
    else mLoadRequest = ASYNCFILE_load(mFileName, 0);
}

AV_PLAYER::AV_PLAYER(const char* name, const void* data, int size, int streamBufferSize, bool noSound) {
    std::strncpy(mFileName, name ? name : "", sizeof mFileName - 1);
    mNoSound = (noSound || !Snd::System::IsInited()) ? 1 : 0;
    if (!MakeStream(streamBufferSize) || size <= 0) return;
    // Only the pointer is kept, and LocateVideoChunk reads through it later, so the caller's block
    // must outlive the player.
    mMemory = static_cast<const u8*>(data);
    mMemorySize = size;
    mVideoRequest = mSoundRequest = STREAM_queuemem(mStream, const_cast<void*>(data), size, kEndId);
}

bool AV_PLAYER::MakeStream(int streamBufferSize) {
    if (!rcmp_sys.alloc || !rcmp_sys.free) {
        OSReport("movie: %s: the movie library has no memory hooks\n", mFileName);
        return false;
    }
    mStreamBuffer = Alloc("AV::VideoStreamBuffer", unsigned(streamBufferSize), 32);
    // On this and the next failure mStream stays null, which is what IsValid tests; the destructor
    // frees whatever was allocated.
    if (!mStreamBuffer) return false;
    mStream = STREAM_create(kRequests, kFilters, kTaps, mStreamBuffer, streamBufferSize);
    if (!mStream) return false;
    mSoundTap = STREAM_taphandle(mStream, kSoundTap);
    STREAM_setpriority(mSoundTap, 0x98, 0x34);
    STREAM_setfilter(mStream, 1, 0xFF, 'M', kVideoTap);
    STREAM_setfilter(mStream, 2, 0xFFFF, 0x4353, mNoSound ? -1 : kSoundTap);
    // With a mask of 0 there is nothing to compare, so this filter fits whatever the two before it
    // did not claim.
    STREAM_setfilter(mStream, 3, 0, 0, -2);
    return true;
}

// Tears down users before what they use: the sound stream before the file stream whose tap it
// plays, and the file stream before the loaded file and the buffer beneath it.
AV_PLAYER::~AV_PLAYER() {
    if (mDecoder && mCurrentFrame) mDecoder->ReleaseFrame(mCurrentFrame);
    Delete(mDecoder);
    if (mAudio) {
        mAudio->Destroy();
        Delete(mAudio);
    }
    Delete(mClock);
    if (mStream) STREAM_destroy(mStream);
    // A request still set means GetFirstFrame never collected the load, so its buffer is collected
    // here just to be freed. Once collected, the request is 0 and the other branch frees the file.
    if (mLoadRequest) {
        int size = 0;
        ASYNCFILE_release(mLoadRequest, &mLoadedFile, &size);
        mLoadRequest = 0;
        if (mLoadedFile) ASYNCFILE_freebuffer(mLoadedFile, size);
    } else if (mLoadedFile) {
        ASYNCFILE_freebuffer(mLoadedFile, mLoadedSize);
    }
    Free(mStreamBuffer);
}

FRAME* AV_PLAYER::GetFirstFrame(unsigned maxFramesOut, int decodeLeadMs) {
    if (!mStream) return nullptr;
    STREAM_setpriority(mSoundTap, 0x97, 0x33);
    if (mSourceMode == 1) {
        int size = 0;
        ASYNCFILE_release(mLoadRequest, &mLoadedFile, &size);
        mLoadRequest = 0;
        mLoadedSize = size;
        // A failed or empty load queues nothing; mSoundRequest then stays 0 and no sound is
        // created below.
        if (mLoadedFile && size > 0) mVideoRequest = mSoundRequest = STREAM_queuemem(mStream, mLoadedFile, size, kEndId);
    }
    if (!mNoSound && mSoundRequest) {
        mAudio = New<AUDIO_PLAYER>("AUDIO_PLAYER");
        if (mAudio && !mAudio->Create(mSoundTap, mSoundRequest)) {
            mAudio->Destroy();
            Delete(mAudio);
            mAudio = nullptr;
        }
        mSoundValid = mAudio && mAudio->mTapStream >= 0;
    }
    CODEC_IDATA data;
    // The address of the mSelf pointer is passed, not the player itself, so each callback
    // dereferences twice.
    data.mSource = &mSelf;
    data.mGetChunk = GetChunk;
    data.mReleaseChunk = ReleaseChunk;
    data.mMaxFramesOut = maxFramesOut;
    data.mReportDamage = ReportDamage;
    mDecoder = New<DECODER>("RCMP::DECODER", data);
    // The first frame is decoded before the clock starts and the sound is released, so the time it
    // takes does not count as movie time.
    FRAME* first = mDecoder ? mDecoder->GetFrame(0) : nullptr;
    mCurrentFrame = first;
    mCurrentFrameNumber = mDecoder ? mDecoder->GetCurrentFrameNumber() : 0;
    mClock = New<AV_MS_TIMER>("AV_MS_TIMER");
    if (mClock) mClock->Start();
    mSync = AV_SYNC{};
    mSync.mClockStart = mClock ? mClock->Milliseconds() : 0;
    mDecodeLead = decodeLeadMs;
    if (mAudio) mAudio->Release();
    SetRired(kNormalSpeed);
    // The caller owns the frame it gets; the player keeps no count of its own.
    mCurrentFrame = nullptr;
    return first;
}

// Not a plain read: a new sound position feeds the drift and may move the clock start.
s32 AV_PLAYER::SyncedAudioTime() {
    const s32 now = mClock ? mClock->Milliseconds() : 0;
    s32 a = 0;
    const bool valid = mSoundValid && mAudio && mAudio->Position(a);
    return mSync.Update(now, valid, a);
}

bool AV_PLAYER::IsTimeForDecode() {
    const float rate = mDecoder ? mDecoder->GetFrameRate() : 0.0f;
    // At 400 ms with a lead of 40 ms and 25 frames a second the target is about 11, so a frame is
    // due while the current number is 10 or less. Without a decoder the target is 0 and nothing is
    // due.
    mTargetFrame = float(SyncedAudioTime() + mDecodeLead) * rate * 0.001f;
    return mTargetFrame > float(mCurrentFrameNumber);
}

FRAME* AV_PLAYER::GetFrame(float targetFrame) {
    if (!mDecoder) return nullptr;
    // A negative target becomes 0 first, since converting a negative float to unsigned is
    // undefined.
    FRAME* f = mDecoder->GetFrame(targetFrame > 0.0f ? unsigned(targetFrame) : 0u);
    mCurrentFrameNumber = mDecoder->GetCurrentFrameNumber();
    return f;
}

bool AV_PLAYER::IsAudioFinished() { return !mSoundValid || !mAudio || mAudio->IsFinished(); }

void AV_PLAYER::SetRired(unsigned speed) {
    // Limited once here so that the clock and the sound get the same speed.
    speed = std::min(speed, kMaxSpeed);
    if (mClock) mClock->SetSpeed(speed);
    if (mAudio) mAudio->SetRired(speed);
}

void AV_PLAYER::SetVol(unsigned volume) {
    if (mAudio) mAudio->SetVol(volume);
}

CHUNK* AV_PLAYER::NextChunk() {
    if (!mStream || mDamaged) return nullptr;
    for (;;) {
        STREAMCHUNKHDR* raw = STREAM_get(mStream);
        SYNCTASK_run();
        if (!raw) {
            // A null chunk alone only means nothing is ready yet; the video ends when the stream
            // also says it is at its end.
            if (STREAM_isendofstream(mStream)) return nullptr;
            // A millisecond's sleep, not a bare yield: on the virtual clock
            // only a sleep lets the modelled disc time pass.
            THREAD_yield(1);
            continue;
        }
        const u32 id = raw->mId, size = raw->mSize;
        if (!IsVideoChunk(id)) {
            STREAM_release(mStream, raw);
            continue;
        }
        if (size < 8) {
            // The reader hands out whole chunks only; anything else ends the video.
            ReportDamage(&mSelf, nullptr, 0, "video chunk shorter than its head");
            STREAM_release(mStream, raw);
            return nullptr;
        }
        // Two slots take turns, so the previously handed out CHUNK stays intact while the next is
        // filled. ReportDamage also tells the two apart by slot.
        mChunkSlot ^= 1;
        CHUNK& c = mChunks[mChunkSlot];
        c.mRaw = raw;
        c.mData = reinterpret_cast<const u8*>(raw);
        c.mSize = size;
        ++mVideoChunks;
        const u32 firstWord = size >= 12 ? Uq::Endian::little_get(c.mData + 8, 4) : 0;
        if (!mDecoder->HasCodec() && (MAD_CODEC_is_chunk_for_codec(id) || VP6_CODEC_is_head_chunk_for_codec(id, firstWord))) {
            CODEC* codec = MAD_CODEC_is_chunk_for_codec(id) ? MAD_CODEC_create() : VP6_CODEC_create();
            if (codec && mDecoder->ChooseCodec(codec, &c) != kCodecAccepted) {
                mDecoder->FreeChosenCodec();
                ReportDamage(&mSelf, &c, 8, "the first video chunk describes no picture");
            }
        }
        // A chunk whose codec was refused is returned as well: the decoder front finds no codec,
        // releases it and gives no frame.
        return &c;
    }
}

CHUNK* AV_PLAYER::GetChunk(void* self) { return (*static_cast<AV_PLAYER**>(self))->NextChunk(); }

void AV_PLAYER::ReleaseChunk(void* self, CHUNK* c) {
    AV_PLAYER* p = *static_cast<AV_PLAYER**>(self);
    if (c && c->mRaw && p->mStream) STREAM_release(p->mStream, c->mRaw);
    // Clearing the raw pointer keeps a second release of the same CHUNK from reaching the stream.
    if (c) c->mRaw = nullptr;
}

// The damage report's offset: the chunk heads walked again from the start
// (the reader hands out chunks without their place in the file). Only on
// this path, once per movie.
s64 AV_PLAYER::LocateVideoChunk(u32 index) {
    const u8* image = mMemory ? mMemory : static_cast<const u8*>(mLoadedFile);
    const s64 imageSize = mMemory ? mMemorySize : mLoadedSize;
    bFile* f = image ? nullptr : bOpen(mFileName, 1, 1);
    if (!image && !f) return -1;
    const s64 fileSize = image ? imageSize : bFileSize(f);
    s64 at = 0, found = -1;
    u32 seen = 0;
    while (at + 8 <= fileSize) {
        u8 head[8];
        if (image) std::memcpy(head, image + at, 8);
        else {
            bSeek(f, int(at), 0);
            bRead(f, head, 8);
        }
        const u32 id = Uq::Endian::little_get(head, 4), size = Uq::Endian::little_get(head + 4, 4);
        // A size under 8 could leave the walk standing still, for ever at 0, so it ends with the
        // offset unknown.
        if (size < 8 || size >= kStreamMaxChunkSize) break;
        if (IsVideoChunk(id) && ++seen == index) {
            found = at;
            break;
        }
        at += size;
    }
    if (f) bClose(f);
    return found;
}

void AV_PLAYER::ReportDamage(void* self, const CHUNK* c, u32 offset, const char* fault) {
    AV_PLAYER* p = *static_cast<AV_PLAYER**>(self);
    if (p->mDamaged) return;
    p->mDamaged = true;
    // The count includes the chunk in the current slot: after 7 chunks that one is number 7 and
    // the one in the other slot number 6.
    const u32 index = c ? p->mVideoChunks - (c == &p->mChunks[p->mChunkSlot] ? 0u : 1u) : p->mVideoChunks;
    const s64 at = p->LocateVideoChunk(index);
    if (at >= 0)
        OSReport("movie: %s @0x%llX: damaged movie, %s (video chunk %u); the movie ends here\n", p->mFileName,
                 static_cast<unsigned long long>(at + offset), fault, index);
    else
        OSReport("movie: %s @video chunk %u +0x%X: damaged movie, %s; the movie ends here\n", p->mFileName, index,
                 offset, fault);
}

} // namespace RCMP
