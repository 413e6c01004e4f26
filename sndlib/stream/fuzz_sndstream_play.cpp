// Fuzz target: any bytes played as a stream, through the parse the service
// itself does (headers decoded into formats, data chunks into packets, format
// changes, the played-frame bookkeeping), the packet player and the mixer.
// The bytes are a sized memory source on a reader the target owns, so the
// reader stops at their end whatever their chunk sizes say; a stream must
// finish its request, refused chunks dropped, within a bounded run.
#include "platform/ax/ax.h"
#include "platform/os_report.h"
#include "platform/os_thread.h"
#include "sndlib/platform/snd_platform.h"
#include "sndlib/stream/snd_pktplay.h"
#include "sndlib/stream/snd_stream.h"
#include "sndlib/stream/stream_format.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

alignas(64) u8 sHeap[256 * 1024];
constexpr int kRing = 16384;
constexpr int kRequests = 4;
constexpr int kPackets = 16;
// A header may ask for any rate down to 1 Hz, which the mixer plays as asked
// (for hours). Below this rate a stream is stopped once the wait is over
// instead of waited for: stopping must then leave nothing behind.
constexpr int kLowestWaitedRate = 8000;
// Frames to wait for the end. The bytes bound what a stream can hold, not the
// ring (the reader refills it as chunks play): the densest data is the speech
// codec's, a 432-sample frame in 25 bytes (the service refuses denser counts),
// so `size` bytes hold at most size * 432 / 25 samples a channel. An audio
// frame (96 samples at 32 kHz) plays 96 * rate / 32000 * pitch / 4096 of
// them, 6 at the lowest waited rate and a quarter of the pitch. The service
// takes a chunk a frame at the least (chunks are 8 bytes or more) and a few
// frames to start and to drain for a format change.
u32 FramesToWait(size_t size, int pitch) {
    const u64 samples = u64(size) * SndStream::kSprelFrameSamples / SndStream::kSprelFewestFrameBytes;
    const u64 played = samples * kSndOutputRate * 4096 / (u64(AX_FRAME_SAMPLES) * kLowestWaitedRate * u64(pitch));
    return u32(played + size / 8 + 64);
}
// Waiting is for a fault, not for a long stream: one whose bytes could play
// longer than this (at 64 KB of speech and a quarter of the pitch: 200,000
// frames, a minute or more of running) is stopped after it like a slow one.
constexpr u32 kMostFramesWaited = 30000;

void Quiet(const char*) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 1 << 16) return 0;
    PlatformSetReportSink(Quiet);
    SNDSYSI_resetfortests();
    SNDPKTPLAYI_resetfortests();
    Snd::System::SetVoices(Snd::kDeviceSoftware, 8);
    Snd::System::SetVoices(Snd::kDeviceHardware, 4);
    Snd::System::SetOutputMode(Snd::kOutputStereo);
    Snd::Memory::SetHeap(Snd::kDeviceSoftware, sHeap, sizeof(sHeap));
    if (Snd::System::Init(0) != 0) __builtin_trap();

    const int readerBytes = STREAM_overhead(kRequests, 1, 1) + kRing;
    std::unique_ptr<u8[]> readerBlock(new u8[size_t(readerBytes) + 32]);
    void* rm = reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(readerBlock.get()) + 31) & ~uintptr_t{31});
    STREAMHANDLE reader = STREAM_create(kRequests, 1, 1, rm, readerBytes);
    const int streamBytes = SNDSTRM_overheadtap(kRequests, kPackets);
    std::unique_ptr<u8[]> streamBlock(new u8[size_t(streamBytes) + 32]);
    void* sm = reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(streamBlock.get()) + 31) & ~uintptr_t{31});
    SNDPLAYOPTS o;
    SNDplaysetdef(&o);
    // The first byte varies the pitch the stream plays at.
    o.mPitchMult = 1024 + (data[0] & 0x3F) * 256;
    int s = reader ? SNDSTRM_createtap(&o, kRequests, streamBytes, sm, kPackets, reader) : -1;
    if (s < 0) __builtin_trap();

    // At the end of its own block, so a read past the source trips the sanitizer.
    std::unique_ptr<u8[]> source(new u8[size]);
    std::memcpy(source.get(), data, size);
    int readerRequest = STREAM_queuemem(reader, source.get(), int(size), int(SndStream::kReaderEndMarker));
    if (readerRequest != 0 && SNDSTRM_queuerequestid(s, 0, readerRequest) < 0) __builtin_trap();
    s16 out[AX_FRAME_SAMPLES * 2];
    const u32 bound = FramesToWait(size, sndss[s]->mOpts.mPitchMult);
    const u32 wait = bound < kMostFramesWaited ? bound : kMostFramesWaited;
    u32 frames = 0;
    while (sndss[s]->mActive.mCount > 0) {
        if (++frames > wait) {
            const int rate = sndss[s]->mFormat.mSampleRate, pending = sndss[s]->mPendingFormat.mSampleRate;
            if (wait == bound && (rate == 0 || rate >= kLowestWaitedRate) && (pending == 0 || pending >= kLowestWaitedRate))
                __builtin_trap(); // a request that never ends
            SNDSTRM_purge(s);
            STREAM_kill(reader);
            break;
        }
        SNDSYS_service();
        AXRenderFrame(out);
        PlatformWaitWokenThreads();
    }
    SNDSTREAMSTATUS st;
    if (SNDSTRM_status(s, &st) != 0 || st.mRequests != 0) __builtin_trap();
    SNDSTRM_destroy(s);
    if (STREAM_state(reader) != STREAM_IDLE) __builtin_trap(); // every chunk went back to the reader
    STREAM_destroy(reader);
    SNDSYSI_resetfortests();
    PlatformSetReportSink(nullptr);
    return 0;
}
