// The VP6 decoder kit: the calls dispatch to the kit installed (tests) or
// to the host kit, which decodes through libavcodec's VP6 decoder and copies
// each picture into the kit's own bordered, bottom-up frame buffer.
#include "platform/vp6/vp6.h"
#include "platform/os_report.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/macros.h>
#include <libavutil/version.h>
}

#include <dlfcn.h>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr int kMaxSide = 4096;
Vp6::Allocator* sAllocator = nullptr;
Vp6::Kit* sKit = nullptr;

// A plane of the kit's buffer: size x size samples of picture inside a border.
struct Plane {
    u8* mStart; // first stored row (the bottom border's lowest row)
    int mStride, mRows, mBorder;
};

// The picture rows top first from `src` (stride `pitch`) into the plane bottom
// row first, then the border repeats the edges: columns first, then whole rows.
void FillPlane(const Plane& p, const u8* src, int pitch, int width, int height) {
    for (int y = 0; y < height; ++y) {
        u8* row = p.mStart + size_t(p.mStride) * size_t(p.mBorder + height - 1 - y);
        std::memcpy(row + p.mBorder, src + size_t(pitch) * size_t(y), size_t(width));
        std::memset(row, row[p.mBorder], size_t(p.mBorder));
        std::memset(row + p.mBorder + width, row[p.mBorder + width - 1], size_t(p.mStride - p.mBorder - width));
    }
    const u8* bottom = p.mStart + size_t(p.mStride) * size_t(p.mBorder);
    const u8* top = p.mStart + size_t(p.mStride) * size_t(p.mBorder + height - 1);
    for (int y = 0; y < p.mBorder; ++y) std::memcpy(p.mStart + size_t(p.mStride) * size_t(y), bottom, size_t(p.mStride));
    for (int y = p.mBorder + height; y < p.mRows; ++y) std::memcpy(p.mStart + size_t(p.mStride) * size_t(y), top, size_t(p.mStride));
}

// libavcodec and libavutil, loaded when the first decoder starts: linked in,
// they and the hundred libraries they need were loaded by every run of the
// program and every test binary, a fifth of a short run's start-up under the
// sanitizers, though most runs play no VP6 movie. The headers give the
// libraries' types and the sonames their major versions.
struct LibAv {
    decltype(&av_log_set_level) mLogSetLevel;
    decltype(&av_frame_alloc) mFrameAlloc;
    decltype(&av_frame_free) mFrameFree;
    decltype(&av_frame_unref) mFrameUnref;
    decltype(&avcodec_find_decoder) mFindDecoder;
    decltype(&avcodec_alloc_context3) mAllocContext;
    decltype(&avcodec_open2) mOpen;
    decltype(&avcodec_free_context) mFreeContext;
    decltype(&avcodec_send_packet) mSendPacket;
    decltype(&avcodec_receive_frame) mReceiveFrame;
    decltype(&av_packet_alloc) mPacketAlloc;
    decltype(&av_packet_free) mPacketFree;
    decltype(&av_packet_unref) mPacketUnref;
    decltype(&av_new_packet) mNewPacket;
};

constexpr const char* kLibAvUtil = "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR);
constexpr const char* kLibAvCodec = "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR);

template <typename F>
bool Bind(void* lib, const char* name, F& out) {
    out = reinterpret_cast<F>(dlsym(lib, name));
    return out != nullptr;
}

bool LoadLibAv(LibAv& av) {
    // Never closed: the decoders of a run may start and stop many times.
    void* util = dlopen(kLibAvUtil, RTLD_NOW | RTLD_LOCAL);
    void* codec = util ? dlopen(kLibAvCodec, RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (!codec) {
        OSReport("vp6: cannot load %s: %s\n", util ? kLibAvCodec : kLibAvUtil, dlerror());
        return false;
    }
    const bool bound = Bind(util, "av_log_set_level", av.mLogSetLevel) && Bind(util, "av_frame_alloc", av.mFrameAlloc) &&
                       Bind(util, "av_frame_free", av.mFrameFree) && Bind(util, "av_frame_unref", av.mFrameUnref) &&
                       Bind(codec, "avcodec_find_decoder", av.mFindDecoder) &&
                       Bind(codec, "avcodec_alloc_context3", av.mAllocContext) && Bind(codec, "avcodec_open2", av.mOpen) &&
                       Bind(codec, "avcodec_free_context", av.mFreeContext) &&
                       Bind(codec, "avcodec_send_packet", av.mSendPacket) &&
                       Bind(codec, "avcodec_receive_frame", av.mReceiveFrame) &&
                       Bind(codec, "av_packet_alloc", av.mPacketAlloc) && Bind(codec, "av_packet_free", av.mPacketFree) &&
                       Bind(codec, "av_packet_unref", av.mPacketUnref) && Bind(codec, "av_new_packet", av.mNewPacket);
    if (!bound) {
        OSReport("vp6: libav lacks an entry point: %s\n", dlerror());
        return false;
    }
    av.mLogSetLevel(AV_LOG_QUIET); // a damaged payload is the caller's to report
    return true;
}

// The libraries' entry points, null where they cannot be loaded (said once).
const LibAv* Av() {
    static LibAv av;
    static const bool loaded = LoadLibAv(av);
    return loaded ? &av : nullptr;
}

} // namespace

// The host kit's decoder: libavcodec's context, its frame and packet, and the buffer.
struct VP6_DECODER {
    int mWidth = 0, mHeight = 0;
    u8* mBuffer = nullptr;
    u32 mBufferSize = 0;
    u32 mFrames = 0;
    AVCodecContext* mContext = nullptr;
    AVFrame* mFrame = nullptr;
    AVPacket* mPacket = nullptr;
};

void Vp6CopyPicture(u8* buffer, int width, int height, const u8* const planes[3], const int pitches[3]) {
    const int yStride = width + 2 * kVp6YBorder, yRows = height + 2 * kVp6YBorder;
    const int cStride = yStride / 2, cRows = yRows / 2;
    u8* u = buffer + size_t(yStride) * size_t(yRows);
    u8* v = u + size_t(cStride) * size_t(cRows);
    FillPlane({buffer, yStride, yRows, kVp6YBorder}, planes[0], pitches[0], width, height);
    FillPlane({u, cStride, cRows, kVp6UVBorder}, planes[1], pitches[1], width / 2, height / 2);
    FillPlane({v, cStride, cRows, kVp6UVBorder}, planes[2], pitches[2], width / 2, height / 2);
}

u32 Vp6FrameBufferSize(int width, int height) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return 0;
    const u32 w = u32(width) + 2 * kVp6YBorder, h = u32(height) + 2 * kVp6YBorder;
    return w * h + 2 * ((w / 2) * (h / 2));
}

namespace Vp6 {

void SetAllocator(Allocator* allocator) { sAllocator = allocator; }
void SetKit(Kit* kit) { sKit = kit; }

void* KitAlloc(unsigned long size) {
    return sAllocator ? sAllocator->KitAlloc(size) : std::malloc(size);
}
void KitFree(void* p, unsigned long size) {
    if (!p) return;
    if (sAllocator) sAllocator->KitFree(p, size);
    else std::free(p);
}

} // namespace Vp6

int VP6_VPInitLibrary() {
    if (sKit) return sKit->InitLibrary();
    return 0; // libav is quietened as it loads, with the first decoder
}

int VP6_VPDeInitLibrary() { return sKit ? sKit->DeInitLibrary() : 0; }

int VP6_StartDecoder(VP6_HANDLE* handle, int width, int height) {
    if (sKit) return sKit->StartDecoder(handle, width, height);
    if (!handle) return -1;
    *handle = nullptr;
    const u32 size = Vp6FrameBufferSize(width, height);
    if (!size) return -1;
    const LibAv* av = Av();
    if (!av) return -2;
    const AVCodec* codec = av->mFindDecoder(AV_CODEC_ID_VP6);
    if (!codec) return -2;
    void* mem = Vp6::KitAlloc(sizeof(VP6_DECODER));
    if (!mem) return -3;
    VP6_DECODER* d = new (mem) VP6_DECODER;
    d->mWidth = width;
    d->mHeight = height;
    d->mBufferSize = size;
    d->mBuffer = static_cast<u8*>(Vp6::KitAlloc(size));
    d->mContext = av->mAllocContext(codec);
    d->mFrame = av->mFrameAlloc();
    d->mPacket = av->mPacketAlloc();
    if (d->mContext) {
        d->mContext->width = width;
        d->mContext->height = height;
        d->mContext->thread_count = 1; // one picture at a time, the same on every run
    }
    if (!d->mBuffer || !d->mContext || !d->mFrame || !d->mPacket || av->mOpen(d->mContext, codec, nullptr) < 0) {
        VP6_StopDecoder(&d);
        return -3;
    }
    // Mid-grey until the first picture: never memory from before.
    std::memset(d->mBuffer, 0, size_t(width + 96) * size_t(height + 96));
    std::memset(d->mBuffer + size_t(width + 96) * size_t(height + 96), 128, size - size_t(width + 96) * size_t(height + 96));
    *handle = d;
    return 0;
}

int VP6_StopDecoder(VP6_HANDLE* handle) {
    if (sKit) return sKit->StopDecoder(handle);
    if (!handle || !*handle) return 0;
    VP6_DECODER* d = *handle;
    // A host decoder exists only once libav has loaded.
    const LibAv* av = Av();
    av->mPacketFree(&d->mPacket);
    av->mFrameFree(&d->mFrame);
    av->mFreeContext(&d->mContext);
    Vp6::KitFree(d->mBuffer, d->mBufferSize);
    d->~VP6_DECODER();
    Vp6::KitFree(d, sizeof(VP6_DECODER));
    *handle = nullptr;
    return 0;
}

int VP6_SetPbParam(VP6_HANDLE handle, int a, int b) {
    if (sKit) return sKit->SetPbParam(handle, a, b);
    return handle ? 0 : -1; // the host kit does no post-processing
}

int VP6_DecodeFrameToYUV(VP6_HANDLE d, const u8* data, u32 size, int width, int height) {
    if (sKit) return sKit->DecodeFrameToYUV(d, data, size, width, height);
    if (!d || !data || size == 0 || width != d->mWidth || height != d->mHeight) return -1;
    // libavcodec reads up to its padding past the end: the payload goes through a copy.
    const LibAv* av = Av();
    if (av->mNewPacket(d->mPacket, int(size)) < 0) return -3;
    std::memcpy(d->mPacket->data, data, size);
    int rc = av->mSendPacket(d->mContext, d->mPacket);
    av->mPacketUnref(d->mPacket);
    if (rc < 0) return -4;
    rc = av->mReceiveFrame(d->mContext, d->mFrame);
    if (rc < 0) return -5;
    const AVFrame* f = d->mFrame;
    if (f->format != AV_PIX_FMT_YUV420P || f->width != width || f->height != height || !f->data[0] || !f->data[1] ||
        !f->data[2] || f->linesize[0] < width || f->linesize[1] < width / 2 || f->linesize[2] < width / 2) {
        av->mFrameUnref(d->mFrame);
        return -6;
    }
    const u8* const planes[3] = {f->data[0], f->data[1], f->data[2]};
    const int pitches[3] = {f->linesize[0], f->linesize[1], f->linesize[2]};
    Vp6CopyPicture(d->mBuffer, width, height, planes, pitches);
    av->mFrameUnref(d->mFrame);
    ++d->mFrames;
    return 0;
}

int VP6_GetYUVConfig(VP6_HANDLE d, VP6_YUV_CONFIG* c) {
    if (sKit) return sKit->GetYUVConfig(d, c);
    if (!d || !c) return -1;
    c->mYWidth = d->mWidth;
    c->mYHeight = d->mHeight;
    c->mYStride = d->mWidth + 2 * kVp6YBorder;
    c->mUVWidth = d->mWidth / 2;
    c->mUVHeight = d->mHeight / 2;
    c->mUVStride = c->mYStride / 2;
    c->mYBorder = kVp6YBorder;
    c->mUVBorder = kVp6UVBorder;
    c->mFrames = d->mFrames;
    c->mBuffer = d->mBuffer;
    return 0;
}
