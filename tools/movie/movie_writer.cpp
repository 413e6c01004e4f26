// Interleaving MAD or VP6 chunks with a tone's sound stream chunks.
#include "tools/movie/movie_writer.h"

#include "movie/vp6_codec.h"
#include "sndlib/stream/stream_format.h"
#include "tools/movie/vp6_writer.h"
#include "tools/snd/stream_writer.h"

#include <algorithm>
#include <iterator>
#include <cmath>

namespace kltools {

// Rounds to the nearest whole frame: 0.4 s at 25 frames a second gives 10.
int MovieFrameCount(const MovieSpec& desc) { return int(std::lround(desc.mSeconds * desc.mFps)); }

MadPicture SampleMovieFrame(const MovieSpec& desc, int index) {
    MadPicture p = MadPicture::Flat(desc.mWidth, desc.mHeight, 96, 128, 128);
    // The square is at most 32 samples a side and at most half the smaller dimension, so it fits
    // in the picture. A 32 x 32 movie gets side 16, and x0 then wraps at 17: frame 8 starts at 16,
    // frame 9 at 1.
    const int side = std::min(32, std::min(desc.mWidth, desc.mHeight) / 2);
    const int x0 = (index * 2) % (desc.mWidth - side + 1), y0 = desc.mHeight / 2 - side / 2;
    for (int y = y0; y < y0 + side; ++y)
        for (int x = x0; x < x0 + side; ++x) p.mY[size_t(y) * size_t(desc.mWidth) + size_t(x)] = 220;
    return p;
}

int BarAt(const MovieSpec& desc, int i) { return desc.mBarsReversed ? int(std::size(kSampleBars)) - 1 - i : i; }

MadPicture ColourBarsFrame(const MovieSpec& desc, int) {
    MadPicture p = MadPicture::Flat(desc.mWidth, desc.mHeight, 0, 128, 128);
    const int bars = int(std::size(kSampleBars));
    // Rounded down to whole macroblocks but at least one: 320 wide gives 64 a bar. 64 wide gives
    // 16, so just the first four of the five bars fit.
    const int barWidth = std::max(16, desc.mWidth / bars / 16 * 16);
    for (int y = 0; y < desc.mHeight; ++y)
        for (int x = 0; x < desc.mWidth; ++x) {
            // The clamp to the last bar lets it take the columns left over by the rounding.
            const SampleBar& b = y < kSampleTopBandRows ? kSampleTopBand : kSampleBars[BarAt(desc, std::min(bars - 1, x / barWidth))];
            p.mY[size_t(y) * size_t(desc.mWidth) + size_t(x)] = b.mY;
            if (x % 2 == 0 && y % 2 == 0) {
                // U and V hold one sample for each 2 x 2 square of Y, so their rows are half as
                // long.
                const size_t c = size_t(y / 2) * size_t(desc.mWidth / 2) + size_t(x / 2);
                p.mU[c] = b.mU;
                p.mV[c] = b.mV;
            }
        }
    return p;
}

namespace {

// The chunks in playing order: `head` (the video's header chunk, if any),
// then for each frame the sound due by then and the frame's chunk from `video`.
template <class Video>
std::vector<uint8_t> Interleave(const MovieSpec& desc, const std::vector<uint8_t>& head, Video&& video) {
    std::vector<uint8_t> out;
    const int frames = MovieFrameCount(desc);
    SoundStreamSpec sound;
    const size_t samples = size_t(std::lround(desc.mSeconds * desc.mSampleRate));
    const bool withSound = desc.mToneHz > 0;
    if (withSound) {
        sound.mSampleRate = uint16_t(desc.mSampleRate);
        sound.mChannels = {ToneSamples(desc.mToneHz, desc.mSampleRate, samples, desc.mToneAmplitude)};
        const std::vector<uint8_t> h = StreamHeaderChunk(sound);
        out.insert(out.end(), h.begin(), h.end());
    }
    out.insert(out.end(), head.begin(), head.end());
    const size_t step = size_t(desc.mSampleRate / 25); // 40 ms of sound a chunk
    size_t soundAt = 0;
    for (int i = 0; i < frames; ++i) {
        // Sound due by the end of frame i, plus the lead. At the defaults frame 0 needs 240 ms, or
        // 7680 samples: six chunks of 1280 go before the first picture, then one before each later
        // frame.
        const double until = (i + 1) * 1000.0 / desc.mFps + desc.mSoundLeadMs;
        const size_t untilSample = std::min(samples, size_t(until * desc.mSampleRate / 1000.0));
        while (withSound && soundAt < untilSample) {
            // Cut short just at the end of the sound, so a chunk may run past untilSample; the
            // next frame then needs less.
            const size_t n = std::min(step, samples - soundAt);
            const std::vector<uint8_t> d = StreamDataChunk(sound, soundAt, n);
            out.insert(out.end(), d.begin(), d.end());
            soundAt += n;
        }
        const std::vector<uint8_t> v = video(i);
        out.insert(out.end(), v.begin(), v.end());
    }
    // Sound the frames did not call for, as when the lead is negative, still goes in before the
    // end chunk.
    while (withSound && soundAt < samples) {
        const size_t n = std::min(step, samples - soundAt);
        const std::vector<uint8_t> d = StreamDataChunk(sound, soundAt, n);
        out.insert(out.end(), d.begin(), d.end());
        soundAt += n;
    }
    // Written for a silent movie too.
    AppendStreamChunk(out, SndStream::kEndId, {});
    return out;
}

} // namespace

std::vector<uint8_t> WriteMadMovie(const MovieSpec& desc, MadPicture (*frame)(const MovieSpec&, int)) {
    // One encoder serves the whole movie, as predicted frames build on earlier ones; Interleave
    // asks for each frame once, in rising order.
    MadEncoder enc(desc.mWidth, desc.mHeight, desc.mFps);
    return Interleave(desc, {}, [&](int i) {
        const MadPicture p = frame(desc, i);
        // Key frames fall at 0, 25, 50 and so on, which also restarts prediction there.
        return i % 25 == 0 ? enc.KeyFrame(p) : enc.PredictedFrame(p, i % 2 == 1);
    });
}

std::vector<uint8_t> WriteVp6Movie(const MovieSpec& desc, MadPicture (*frame)(const MovieSpec&, int)) {
    const Vp6KeyFrameWriter writer(desc.mWidth, desc.mHeight);
    // The rate goes in as thousandths, so a fractional one survives: 29.97 becomes 29970 / 1000.
    const std::vector<uint8_t> head =
        MovieChunk(RCMP::kVp6HeaderId, Vp6HeaderPayload(desc.mWidth, desc.mHeight, uint32_t(std::lround(desc.mFps * 1000)), 1000));
    return Interleave(desc, head, [&](int i) { return MovieChunk(RCMP::kVp6KeyId, writer.KeyFrame(frame(desc, i))); });
}

} // namespace kltools
