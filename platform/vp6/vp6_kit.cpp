// The VP6 decoder kit: the calls dispatch to the kit installed (tests) or
// to the host kit, which decodes through libavcodec's VP6 decoder and copies
// each picture into the kit's own bordered, bottom-up frame buffer.
#include "platform/vp6/vp6.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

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
    av_log_set_level(AV_LOG_QUIET); // a damaged payload is the caller's to report
    return 0;
}

int VP6_VPDeInitLibrary() { return sKit ? sKit->DeInitLibrary() : 0; }

int VP6_StartDecoder(VP6_HANDLE* handle, int width, int height) {
    if (sKit) return sKit->StartDecoder(handle, width, height);
    if (!handle) return -1;
    *handle = nullptr;
    const u32 size = Vp6FrameBufferSize(width, height);
    if (!size) return -1;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_VP6);
    if (!codec) return -2;
    void* mem = Vp6::KitAlloc(sizeof(VP6_DECODER));
    if (!mem) return -3;
    VP6_DECODER* d = new (mem) VP6_DECODER;
    d->mWidth = width;
    d->mHeight = height;
    d->mBufferSize = size;
    d->mBuffer = static_cast<u8*>(Vp6::KitAlloc(size));
    d->mContext = avcodec_alloc_context3(codec);
    d->mFrame = av_frame_alloc();
    d->mPacket = av_packet_alloc();
    if (d->mContext) {
        d->mContext->width = width;
        d->mContext->height = height;
        d->mContext->thread_count = 1; // one picture at a time, the same on every run
    }
    if (!d->mBuffer || !d->mContext || !d->mFrame || !d->mPacket || avcodec_open2(d->mContext, codec, nullptr) < 0) {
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
    av_packet_free(&d->mPacket);
    av_frame_free(&d->mFrame);
    avcodec_free_context(&d->mContext);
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
    if (av_new_packet(d->mPacket, int(size)) < 0) return -3;
    std::memcpy(d->mPacket->data, data, size);
    int rc = avcodec_send_packet(d->mContext, d->mPacket);
    av_packet_unref(d->mPacket);
    if (rc < 0) return -4;
    rc = avcodec_receive_frame(d->mContext, d->mFrame);
    if (rc < 0) return -5;
    const AVFrame* f = d->mFrame;
    if (f->format != AV_PIX_FMT_YUV420P || f->width != width || f->height != height || !f->data[0] || !f->data[1] ||
        !f->data[2] || f->linesize[0] < width || f->linesize[1] < width / 2 || f->linesize[2] < width / 2) {
        av_frame_unref(d->mFrame);
        return -6;
    }
    const u8* const planes[3] = {f->data[0], f->data[1], f->data[2]};
    const int pitches[3] = {f->linesize[0], f->linesize[1], f->linesize[2]};
    Vp6CopyPicture(d->mBuffer, width, height, planes, pitches);
    av_frame_unref(d->mFrame);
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
