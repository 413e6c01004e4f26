// The engine synthesiser: a recording of an engine's rpm sweep played at its
// natural speed, jumping whole firing cycles forward or back (with a half
// millisecond cross-fade, phase kept) whenever the rpm it plays drifts from
// the one asked for. It feeds a packet player of the sound library, refilled
// on the driver thread; fine pitch is left to the voice's pitch multiplier.
#pragma once
#include "audio/sfx/synth/quenta_format.h"

#include <atomic>

using QuentaFormat::QuentaDataLayout;

// Reverses the 4 bytes at p.
void swapbytes(unsigned char* p);
// A console image's header fields and maps into machine order, once (the
// marker says whether it was done). Nothing moves on this host.
void AdjustEndienness(QuentaDataLayout* image);
// Halves round away from zero: IntRound(2.5) = 3, IntRound(-2.5) = -3.
int IntRound(float x);
// A decoded sample as 16 bits: truncated toward zero, clamped.
short convertsample(float x);

// One recording bound in place (not owned: the image stays loaded while bound).
class QuentaSynthData {
public:
    QuentaSynthData() = default;
    virtual ~QuentaSynthData() = default;

    // 1 when the image carries the tag (it is converted if it was not); 0
    // otherwise, with the fields cleared. The image must have passed
    // QuentaFormat::Check: only the tag is looked at here.
    int BindToData(void* image);
    // The sample where the recording runs at `rpm` (clamped to L..H).
    int FrequencyToSample(float rpm) const;
    // The sample at a fractional cycle position (clamped to 0..N2).
    int CycleToSample(float cycle) const;
    // The fractional cycle that holds `sample` (0..N2).
    float SampleToCycle(int sample) const;
    // A cycle's length in samples at a fractional cycle position.
    float CyclePeriod(float cycle) const;
    // Samples start..start + count - 1 into out: 0, writing nothing, when any lies outside the recording.
    int GetSamples(int start, int count, short* out);
    void DecodeBlock(int b);

    float GetLowRPM() const { return mLowRPM; }
    float GetHighRPM() const { return mHighRPM; }
    int GetRPMIntervals() const { return mN1; }
    int GetCycles() const { return mN2; }
    int GetTotalSamples() const { return mTotal; }
    int GetSampleRate() const { return mSampleRate; }
    float GetShortestCycle() const { return mShortestCycle; }
    int GetDecodedBlock() const { return mDecodedIndex; }
    const float* GetDecoded() const { return mDecoded; }

private:
    float mLowRPM = 0.0f, mHighRPM = 0.0f;
    int mN1 = 0, mN2 = 0, mTotal = 0, mSampleRate = 0;
    const int32_t* mRPMMap = nullptr;
    const int32_t* mCycleStarts = nullptr;
    const uint8_t* mBlocks = nullptr;
    float mShortestCycle = 0.0f;
    int mDecodedIndex = -1; // belongs to the refill (the driver thread)
    float mDecoded[QuentaFormat::kBlockSamples] = {};
};

// One voice of synthesis over a caller's workspace: two packet buffers, then
// the packet player's memory. The main thread starts, stops, sets data and
// retargets; the refill runs on the driver thread.
class QuentaSynthesis {
public:
    static constexpr float kPacketSeconds = 0.011f;
    static constexpr float kCrossFadeSeconds = 0.0005f;
    static constexpr int kPlayerPackets = 8;

    QuentaSynthesis(void* workspace, int size);
    virtual ~QuentaSynthesis();
    QuentaSynthesis(const QuentaSynthesis&) = delete;
    QuentaSynthesis& operator=(const QuentaSynthesis&) = delete;

    // The packet player's memory + 2,212 bytes of buffers.
    static int GetMemblockSize();
    // 0 for a rate of 0, a rate change while playing, or packets that would not fit the buffers.
    int SetSynthData(QuentaSynthData& data);
    // The voice handle (>= 0), or a negative result.
    int StartSynthesis(float rpm, void* workspace, int size);
    // Retargets to `rpm`, reached over glideMs / 11 + 1 packets. Returns 1.
    int UpdateFrequency(float rpm, float glideMs);
    // The cycle frequency (Hz) at the centre; 0 when stopped or without data.
    float GetCurrentPitch() const;
    // 0 when a running synthesis was stopped, -1 when none ran.
    int StopSynthesis();

    static void PacketReleaseCallback(const void* buffer, void* synthesiser);
    // Refills a released buffer and submits it again.
    void HandlePacketRelease(short* buffer);

    // The refill's arithmetic without the submit: fills `buffer` (room for
    // P + X samples) and returns how many samples it holds. The driver
    // thread's part; tests and the benchmark render through it.
    int Refill(short* buffer);
    // Places read, centre and target at `rpm` with the countdown full, as a
    // start does, without a voice (tests render from there through Refill).
    void BeginAt(float rpm);

    int GetCapacity() const { return mCapacity; }
    int GetPacketLength() const { return mPacket; }
    int GetJumpSpacing() const { return mSpacing; }
    int GetCrossFadeLength() const { return mCrossFade; }
    int GetVoiceHandle() const { return mVoice; }
    int GetPlayerHandle() const { return mPlayer; }
    int GetPlayingRate() const { return mPlayingRate.load(std::memory_order_relaxed); }
    int GetReadPosition() const { return mRead; }
    int GetCentrePosition() const { return mCentre; }
    int GetTargetPosition() const { return mTarget.load(std::memory_order_relaxed); }
    int GetGlideCount() const { return mGlide.load(std::memory_order_relaxed); }
    int GetCountdown() const { return mCountdown; }
    float GetCentreCycle() const { return mCentreCycle.load(std::memory_order_relaxed); }
    bool IsTwoChannel() const { return mTwoChannels != 0; } // never: one channel is always played
    // Jumps taken by the refill since the data was set (tests).
    int GetJumps() const { return mJumps; }

private:
    short* mBuffer[2] = {};
    int mCapacity = 0; // C, samples per buffer
    int mSpacing = 0;  // S
    int mPacket = 0;   // P
    int mCrossFade = 0; // X
    int mPlayer = -1, mVoice = -1;
    std::atomic<int> mPlayingRate{0};
    QuentaSynthData* mData = nullptr; // not owned
    int mRead = 0, mCentre = 0; // the refill's own (driver thread)
    // Written by the main thread, read by the refill: atomics, so neither
    // sees a torn value however the threads meet.
    std::atomic<int> mTarget{0};
    std::atomic<int> mGlide{1}; // at least 1
    int mCountdown = 0;
    std::atomic<float> mCentreCycle{0.0f}; // read by GetCurrentPitch on the main thread
    uint8_t mTwoChannels = 0;
    int mJumps = 0;
    short mScratch[64] = {}; // X samples of the jump's far side (X <= 24 at 48 kHz)
    int mSubmitted[2] = {};  // samples of each buffer last handed to the library (in its byte order)
};
