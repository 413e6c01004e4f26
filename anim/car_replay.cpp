// The car replay's recorder, ring, file and playback.
#include "anim/car_replay.h"

#include "foundation/base/name_hash.h"
#include "foundation/base/setting_registry.h"
#include "platform/host_files.h"
#include "platform/os_report.h"
#include "sim/events/hud_events.h"
#include "sim/iface/player.h"
#include "sim/iface/reset_calls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// Samples the cars at a fixed rate into a ring in memory or into a file, and plays the ring back
// onto the cars. Update takes one path a tick: Playback, Record or Idle. mNeedsReopen links them:
// while it is set, the next due Record starts a new run, and the next Playback sets up the cars
// and frame count again. A playback that ends itself goes straight back to recording. One frame is
// mCarCount records in a row, so positions in ring and file hold only while that count stays the
// same for the whole run.
bool gReplayFromBuffer = false;
bool Tweak_ICERecordingOn = false;
bool Tweak_ICERecordingExport = false;
const char* AnimCarOuputFile = "CarAnimRec.raw";
float AnimCarReplay_gStartTime = 0.0f, AnimCarReplay_gEndTime = 0.0f;
AnimCarReplay TheAnimCarReplay;

namespace {
const SettingRegistration sReplaySettings[] = {
    {"gReplayFromBuffer", gReplayFromBuffer},
    {"Tweak_ICERecordingOn", Tweak_ICERecordingOn},
    {"Tweak_ICERecordingExport", Tweak_ICERecordingExport},
};
} // namespace

namespace {
constexpr u32 kRecordingFlasherStyle = 0xA6797F23u; // the development flasher's look

// The car reset leaves every car where it is while a recording plays back.
bool IsReplayPlaying() { return TheAnimCarReplay.IsPlaybackOn(); }
// The comma expression installs the hook during static initialisation; the constant's value is
// always true and only gives the assignment a place to run.
const bool sResetCallInstalled = (Sim::gResetCalls.mIsCarReplayActive = &IsReplayPlaying, true);

u32 Swap(u32 v) { return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24); }
u32 LE32(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }

// Always gives false, so a failed check can report and return in one statement, for example
// "CarAnimRec.raw @0x4: record size is not 56".
bool Fault(char* out, size_t n, const char* text, unsigned offset) {
    if (out && n) std::snprintf(out, n, "%s @0x%x: %s", AnimCarOuputFile, offset, text);
    return false;
}
} // namespace

// Reads only the first 16 bytes, so a caller may pass just the header together with the size of
// the whole file, as OpenPositionsForRead does. header and frames are written only once every test
// has passed.
bool CheckCarAnimRec(const u8* bytes, size_t size, CarAnimRecHeader* header, u32* frames, char* fault, size_t faultSize) {
    if (!bytes || size < sizeof(CarAnimRecHeader)) return Fault(fault, faultSize, "shorter than its 16-byte header", 0);
    CarAnimRecHeader h;
    h.mDataOffset = LE32(bytes), h.mRecordSize = LE32(bytes + 4), h.mCarCount = LE32(bytes + 8);
    const u32 t = LE32(bytes + 12);
    std::memcpy(&h.mStartTime, &t, 4);
    if (h.mDataOffset < sizeof(CarAnimRecHeader) || h.mDataOffset > size)
        return Fault(fault, faultSize, "data offset outside the file", 0);
    if (h.mRecordSize != sizeof(CarAnimPackage)) return Fault(fault, faultSize, "record size is not 56", 4);
    if (h.mCarCount == 0 || h.mCarCount > u32(kCarReplayMaxCars)) return Fault(fault, faultSize, "car count not 1 to 12", 8);
    if (header) *header = h;
    // The tests above keep the subtraction from wrapping and the divisor from being zero. A
    // partial frame at the end is dropped: 2 cars take 112 bytes a frame, so 250 bytes of data
    // count as 2 frames.
    if (frames) *frames = u32((size - h.mDataOffset) / (size_t(h.mCarCount) * h.mRecordSize));
    return true;
}

// Checks no bounds: frame and car must lie below the counts CheckCarAnimRec accepted. With data at
// 16 and 3 cars, frame 2 of car 1 is record 7, at byte 16 + 7 * 56 = 408.
CarAnimPackage ReadCarAnimRecord(const u8* bytes, const CarAnimRecHeader& h, u32 frame, u32 car) {
    const u8* p = bytes + h.mDataOffset + (size_t(frame) * h.mCarCount + car) * h.mRecordSize;
    u32 words[14];
    std::memcpy(words, p, sizeof words);
    for (u32& w : words) w = Swap(w);
    CarAnimPackage out;
    std::memcpy(&out, words, sizeof out);
    return out;
}

// The inverse of ReadCarAnimRecord: each of the 14 words is stored byte-reversed, 0x11223344 as
// 0x44332211. The file's header words are not reversed, so the two parts need different readers.
void WriteCarAnimRecord(const CarAnimPackage& p, u8 out[56]) {
    u32 words[14];
    std::memcpy(words, &p, sizeof words);
    for (u32& w : words) w = Swap(w);
    std::memcpy(out, words, sizeof words);
}

u32 AnimCarReplay::GetSceneHash() const { return bStringHash("Recorded0001"); }

const bMatrix4& AnimCarReplay::GetOrientation() const {
    static const bMatrix4 identity = [] {
        bMatrix4 m;
        bIdentity(&m);
        return m;
    }();
    return identity;
}

const bVector4& AnimCarReplay::GetPosition() const { return GetOrientation().v3; }

void AnimCarReplay::HandleCameraFinished() {
    const float total = GetTimeTotalLength();
    if (IsPlaying()) Pause();
    SetTime(total + 1.0f / 30.0f);
}

float AnimCarReplay::GetTimeTotalLength() const {
    auto* self = const_cast<AnimCarReplay*>(this);
    // A finished recording has not yet updated mFrameCount, so it is opened briefly to get the
    // count. mNeedsReopen stays set, and Playback still does its own set-up.
    if (mNeedsReopen) {
        self->OpenPositionsForRead();
        self->CloseFile();
    }
    // Five frames short of the recording: 65 frames give 60 update steps, and fewer than five give
    // a negative length.
    return kUpdateRate * (float(mFrameCount) - 5.0f);
}

float AnimCarReplay::GetTimeElapsed() const { return W()->Now() - mTimeOffset; }

// Elapsed time is the clock minus mTimeOffset, so a seek only moves the offset.
void AnimCarReplay::SetTime(float t) { mTimeOffset = W()->Now() - t; }

int AnimCarReplay::Cars() const { return std::min(W()->CarCount(), kCarReplayMaxCars); }

void AnimCarReplay::CloseFile() {
    if (mFile >= 0) PlatformHostFileClose(mFile);
    mFile = -1;
}

void AnimCarReplay::Reset() {
    CarReplayWorld* world = mWorld;
    // Must come before the assignment, which overwrites mFile and would lose the open handle.
    CloseFile();
    *this = AnimCarReplay();
    mWorld = world;
}

void AnimCarReplay::StartRecording() {
    if (mPlaying) StopPlayback();
    if (!mRecording) {
        mRecording = true;
        // A full step in hand makes the first Record with a positive dt take a sample at once.
        mAccumulator = kUpdateRate;
    }
}

void AnimCarReplay::StopRecording() {
    if (!mRecording) return;
    if (!gReplayFromBuffer) CloseFile();
    mNeedsReopen = true;
    mRecording = false;
}

void AnimCarReplay::Update(float dt) {
    // Playback comes first, so the ring is not written while it is being read.
    if (mPlaying && gReplayFromBuffer) return Playback(dt);
    if (Tweak_ICERecordingExport) return;
    if (gReplayFromBuffer || Tweak_ICERecordingOn) {
        mRecording = true;
        return Record(dt);
    }
    Idle();
}

void AnimCarReplay::Idle() {
    if (mFile < 0) return;
    // The recording's development flasher goes with it.
    if (const IPlayer* first = IPlayer::First(PLAYER_LOCAL))
        EHideLoopingFlasherGeneric::Fire(first->GetSettingsIndex(), 2, 1);
    CloseFile();
    mNeedsReopen = true;
}

void AnimCarReplay::Record(float dt) {
    const int n = Cars();
    mAccumulator += dt;
    if (!(mAccumulator > kUpdateRate)) return;
    mAccumulator -= kUpdateRate;
    const bool ring = gReplayFromBuffer;
    // A new run starts after any reopen request; file mode also needs one when no file is open.
    // The ring is not cleared: the run simply begins at the current write position.
    if (mNeedsReopen || (!ring && mFile < 0)) {
        CloseFile();
        OSReport("car replay: Recording...\n");
        if (const IPlayer* first = IPlayer::First(PLAYER_LOCAL))
            EFlasherGenericDebug::Fire(first->GetSettingsIndex(), "Recording...", nullptr, kRecordingFlasherStyle, 2, 2);
        mHeader = CarAnimRecHeader{16, 56, u32(n), W()->Now()};
        mStartTime = mHeader.mStartTime;
        mCarCount = u32(n);
        mRecordingStart = mRingWrite;
        mRecordedFrames = 0;
        if (!ring) {
            // Written only into the save directory; a file that cannot be made stops the recording.
            mFile = PlatformHostFileOpen(AnimCarOuputFile, kHostFileTruncate);
            if (mFile < 0) {
                OSReport("car replay: %s cannot be written; recording stops\n", AnimCarOuputFile);
                Tweak_ICERecordingOn = false;
                mRecording = false;
                mNeedsReopen = true;
                return;
            }
            u32 words[4];
            std::memcpy(words, &mHeader, sizeof words); // little-endian host: stored as they are
            PlatformHostFileWrite(mFile, 0, words, sizeof words);
            mFileBytes = sizeof words;
        }
    }
    // A frame with another car count would break the fixed stride, so this sample is dropped and
    // the next due one starts a new run with the new count.
    if (u32(n) != mCarCount) {
        mNeedsReopen = true;
        return;
    }
    for (int i = 0; i < n; ++i) {
        CarAnimPackage p{};
        W()->Sample(i, &p);
        if (ring) {
            p.mSample = mSampleCounter;
            mRing[mRingWrite] = p;
            mRingWrite = (mRingWrite + 1) % kRingRecords;
        } else {
            u8 bytes[56];
            WriteCarAnimRecord(p, bytes);
            PlatformHostFileWrite(mFile, mFileBytes, bytes, sizeof bytes);
            mFileBytes += sizeof bytes;
        }
    }
    mNeedsReopen = false;
    ++mSampleCounter;
    ++mRecordedFrames;
}

void AnimCarReplay::OpenPositionsForRead() {
    if (gReplayFromBuffer) {
        // Only the current recording is played, at most its last 225 frames.
        mFrameCount = std::min(mRecordedFrames, kCarReplayMaxRingFrames);
        const u32 records = mFrameCount * mCarCount;
        // Steps back from the write position by the records to be played; adding kRingRecords
        // first keeps the unsigned subtraction from wrapping. With 2 cars and 300 recorded frames,
        // 225 are kept and the base lies 450 records back.
        mRingBase = (mRingWrite + kRingRecords - records % kRingRecords) % kRingRecords;
        AnimCarReplay_gStartTime = 0.0f;
        mReadFrame = 0;
        return;
    }
    if (mFile >= 0) return; // read from its start again
    const s32 f = PlatformHostFileOpen(AnimCarOuputFile, kHostFileRead);
    if (f < 0) return;
    const s64 size = PlatformHostFileSize(f);
    u8 head[16];
    CarAnimRecHeader h;
    u32 frames = 0;
    char fault[160];
    if (size < 16 || PlatformHostFileRead(f, 0, head, 16) != 16) {
        OSReport("car replay: %s @0x0: shorter than its 16-byte header\n", AnimCarOuputFile);
        PlatformHostFileClose(f);
        return;
    }
    if (!CheckCarAnimRec(head, size_t(size), &h, &frames, fault, sizeof fault)) {
        OSReport("car replay: %s\n", fault);
        PlatformHostFileClose(f);
        return;
    }
    // Members change only from here on, so a file that fails a check leaves the earlier header and
    // frame count as they were.
    mFile = f;
    mHeader = h;
    mCarCount = h.mCarCount;
    mStartTime = h.mStartTime;
    mFrameCount = frames;
    AnimCarReplay_gStartTime = 0.0f;
    AnimCarReplay_gEndTime = kUpdateRate * (float(frames) - 1.0f);
    mReadFrame = 0;
}

// Moves the three-pose window on and raises mReadFrame to one past the frame read, which tells
// Playback that this frame is loaded.
void AnimCarReplay::ReadPositions() {
    ++mReadFrame;
    const u32 cars = std::min(mCarCount, u32(kCarReplayMaxCars));
    mFrameReadTime = GetTimeElapsed();
    for (u32 o = 0; o < cars; ++o) {
        mPrevious[o] = mCurrent[o];
        const u32 k = (mRingBase + o + cars * mCurrentFrame) % kRingRecords;
        mCurrent[o] = mRing[k];
        // The same car one frame later lies exactly cars records on, wrapping at the ring's end.
        mNext[o] = mRing[(k + cars) % kRingRecords];
    }
}

void AnimCarReplay::Playback(float dt) {
    const float now = W()->Now();
    const bool runs = W()->ClockRuns();
    if (mNeedsReopen) {
        mCreatedCount = 0;
        const int have = W()->CarCount();
        const u32 cars = std::min(mCarCount, u32(kCarReplayMaxCars));
        for (u32 i = 0; i < cars; ++i) {
            if (int(i) < have) {
                W()->InitCar(int(i));
            } else {
                ++mCreatedCount;
                if (W()->CreateCar()) W()->InitCar(int(i));
            }
        }
        OpenPositionsForRead();
        mCurrentFrame = 0;
        mNeedsReopen = false;
    }
    // Nothing to play means back to recording; returning here also keeps mFrameCount - 1 below
    // from wrapping.
    if (mFrameCount == 0) {
        StopPlayback();
        StartRecording();
        return;
    }
    // On the start frame the offset is set again, so that elapsed time begins at the start time
    // whatever the clock shows.
    if (mReadFrame == u32(AnimCarReplay_gStartTime / kUpdateRate)) {
        mCurrentFrame = mReadFrame;
        mTimeOffset = now - std::max(0.0f, AnimCarReplay_gStartTime);
    }
    if (mReadFrame == mCurrentFrame) ReadPositions();
    // Raising the offset by dt cancels a clock advance of dt, so elapsed time stands still.
    if (mPaused || !runs) mTimeOffset += dt;
    const float t = std::max(0.0f, std::min(now - mTimeOffset, kUpdateRate * (float(mFrameCount) - 1.0f)));
    u32 frame = u32(t / kUpdateRate);
    frame = std::min(frame, mFrameCount - 1);
    mCurrentFrame = frame;
    // After frame 4 is read, mReadFrame is 5. While time stays in frame 4 nothing is read; once it
    // reaches frame 5, or a seek lands on 9, mReadFrame becomes that frame and the next tick loads
    // it.
    if (mReadFrame != frame + 1) mReadFrame = frame;
    const int cars = std::min(int(mCarCount), std::min(W()->CarCount(), kCarReplayMaxCars));
    // Blend weight since the poses were loaded: half an update step later it is 0.5, and it stays
    // at 1 if the next read is late.
    const float alpha = std::max(0.0f, std::min(1.0f, (GetTimeElapsed() - mFrameReadTime) / kUpdateRate));
    for (int i = 0; i < cars; ++i) W()->Apply(i, mCurrent[i], mNext[i], mPrevious[i], alpha);
    if (!W()->CinematicRuns() || frame == mFrameCount - 1) {
        StopPlayback();
        StartRecording();
        mCurrentFrame = 0;
    }
}

void AnimCarReplay::StopPlayback() {
    if (!mPlaying) return;
    CloseFile();
    // In ring mode the flag is left alone, so once Playback has cleared it, recording continues
    // the same run if the car count still matches.
    if (!gReplayFromBuffer) mNeedsReopen = true;
    mPlaying = false;
    // Counts the cars again, since playback may have added some: with 5 cars of which 2 were
    // created, cars 4 and 3 are killed.
    const int cars = std::min(int(mCarCount), std::min(W()->CarCount(), kCarReplayMaxCars));
    for (int i = 0; i < cars; ++i) W()->StopAttachments(i);
    // The cars playback made are the last ones: killed from the end.
    for (int i = cars - 1; i >= cars - int(mCreatedCount) && i >= 0; --i) W()->KillCar(i);
    mCreatedCount = 0;
}
