// The VP6 codec over the decoder kit: the header chunk starts the kit, each
// frame chunk is decoded into the kit's frame buffer, and frames are small
// images pointing into that buffer. Catching up drops at most one picture a
// call, or skips to the next key frame when far behind. The kit's memory
// comes from the movie library's hook through one allocator.
#include "movie/vp6_codec.h"

#include "platform/os_report.h"
#include "platform/vp6/vp6.h"

#include <cstring>

namespace RCMP {

MyAllocator gMyAllocator;

void* MyAllocator::Block(unsigned long size) {
    u8* p = static_cast<u8*>(RCMP::Alloc("MyAllocator::Alloc", unsigned(size + 4), 0, 4));
    if (!p) return nullptr;
    const u32 n = u32(size);
    std::memcpy(p, &n, 4);
    mInUse += n;
    if (mInUse > mPeak) mPeak = mInUse;
    ++mAllocations;
    return p + 4;
}

void MyAllocator::FreeBlock(void* block) {
    if (!block) return;
    u8* p = static_cast<u8*>(block) - 4;
    u32 n;
    std::memcpy(&n, p, 4);
    mInUse -= n;
    RCMP::Free(p);
}

int MyAllocator::Release() { return --mRefCount; }

namespace {

constexpr u32 kMaxHeaderSide = 4096;
constexpr u32 kHeaderPayload = 22;
constexpr unsigned kFarBehind = 16;

struct VP6_FRAME : FRAME {};

class VP6_CODEC_INTERNAL final : public CODEC {
public:
    VP6_CODEC_INTERNAL() {
        Vp6::SetAllocator(&gMyAllocator);
        VP6_VPInitLibrary();
    }
    ~VP6_CODEC_INTERNAL() override {
        DestroyList(mInUse);
        DestroyList(mFree);
        if (mHandle) VP6_StopDecoder(&mHandle);
        VP6_VPDeInitLibrary();
    }
    int Init(DECODER* decoder, CHUNK*) override {
        mDecoder = decoder;
        mFrameNumber = 0;
        return kCodecAccepted;
    }
    FRAME* GetFrame(unsigned n) override;
    unsigned GetCurrentFrameNumber() override { return mFrameNumber; }
    float GetFrameRate() override { return mFrameRate; }
    void ReleaseFrame(FRAME* f) override;

private:
    CHUNK* Take() {
        CHUNK* c = mDecoder->GetChunk();
        if (c) ++mFrameNumber;
        return c;
    }
    void Drop(CHUNK*& c) {
        mDecoder->ReleaseChunk(c);
        c = nullptr;
    }
    bool StartFromHeader(const CHUNK* c);
    bool DecodeIntoKit(const CHUNK* c) {
        return VP6_DecodeFrameToYUV(mHandle, c->mData + 8, c->mSize - 8, mWidth, mHeight) == 0;
    }
    FRAME* DecodeChunk(const CHUNK* c);
    void PointAtPicture(FRAME* f);
    static void DestroyList(FRAME*& list) {
        while (FRAME* f = list) {
            list = f->mNext;
            SHAPE_destroy(f->mImage);
            Delete(static_cast<VP6_FRAME*>(f));
        }
    }

    VP6_HANDLE mHandle = nullptr;
    int mWidth = 0, mHeight = 0;
    float mFrameRate = 0.0f;
    bool mFirstChunk = true;
    u32 mFrameNumber = 0;
    FRAME* mInUse = nullptr;
    FRAME* mFree = nullptr;
    DECODER* mDecoder = nullptr;
    bool mEnded = false;
    bool mDecodedOnce = false;
};

bool VP6_CODEC_INTERNAL::StartFromHeader(const CHUNK* c) {
    if (c->mSize < 8 + kHeaderPayload) {
        mDecoder->ReportDamage(c, 0, "movie header shorter than its fields");
        return false;
    }
    const u8* p = c->mData + 8;
    const u32 w = Uq::Endian::little_get(p + 4, 2), h = Uq::Endian::little_get(p + 6, 2);
    const u32 num = Uq::Endian::little_get(p + 16, 4), den = Uq::Endian::little_get(p + 20, 2);
    // A picture of no size, or a rate over nothing, is no movie: it ends here.
    if (w == 0 || h == 0 || w > kMaxHeaderSide || h > kMaxHeaderSide) {
        mDecoder->ReportDamage(c, 8 + 4, "picture size refused");
        return false;
    }
    if (den == 0) {
        mDecoder->ReportDamage(c, 8 + 20, "frame-rate denominator of 0");
        return false;
    }
    mWidth = int(w);
    mHeight = int(h);
    mFrameRate = float(num) / float(den);
    const unsigned count = mDecoder->Data().mMaxFramesOut + 1;
    for (unsigned i = 0; i < count; ++i) {
        VP6_FRAME* f = New<VP6_FRAME>("VP6_FRAME");
        if (!f) return false;
        f->mKind = kFrameVp6;
        f->mImage = SHAPE_create(4, 1, 32, 0, 0, rcmp_sys.memoryClass, 0, 64);
        if (!f->mImage) {
            Delete(f);
            mDecoder->ReportDamage(c, 0, "no memory for the frames");
            return false;
        }
        SHAPE_settype(f->mImage, kShapeTypeMovieVp6);
        // No size until a picture has been decoded into the kit: nothing to show before.
        f->mImage->mWidth = 0;
        f->mImage->mHeight = 0;
        FrameListPush(mFree, f);
    }
    if (VP6_StartDecoder(&mHandle, mWidth, mHeight) != 0 || !mHandle) {
        mHandle = nullptr;
        mDecoder->ReportDamage(c, 8 + 4, "the decoder refused the picture size");
        return false;
    }
    VP6_SetPbParam(mHandle, 0, 0);
    return true;
}

void VP6_CODEC_INTERNAL::PointAtPicture(FRAME* f) {
    VP6_YUV_CONFIG config;
    if (VP6_GetYUVConfig(mHandle, &config) != 0 || !config.mBuffer) return;
    u8* image = reinterpret_cast<u8*>(f->mImage);
    const s64 distance = config.mBuffer - image;
    // The image holds a 32-bit distance: kit memory out of its reach stays unshown.
    if (distance < INT32_MIN || distance > INT32_MAX) return;
    const u32 offset = u32(s32(distance));
    std::memcpy(image + 16, &offset, 4);
    f->mImage->mFlags |= kShapeDataAtOffset;
    f->mImage->mWidth = u16(mWidth);
    f->mImage->mHeight = u16(mHeight);
}

FRAME* VP6_CODEC_INTERNAL::DecodeChunk(const CHUNK* c) {
    FRAME* f = mFree;
    if (!f)
        OSPanic(__FILE__, __LINE__,
                "VP6_CODEC_INTERNAL::GetFrameFromList() out of frames did you call CODEC::ReleaseFrame( FRAME *Frame )\n");
    FrameListUnlink(mFree, f);
    FrameListPush(mInUse, f);
    f->mRefCount = 1;
    if (DecodeIntoKit(c)) mDecodedOnce = true;
    // After a failed decode the kit still holds the previous picture; before
    // any decode succeeded there is none, and the frame shows nothing.
    if (mDecodedOnce) PointAtPicture(f);
    return f;
}

FRAME* VP6_CODEC_INTERNAL::GetFrame(unsigned n) {
    if (mEnded) return nullptr;
    CHUNK* c = Take();
    if (mFirstChunk) {
        if (!c) return nullptr;
        mFirstChunk = false;
        if (!StartFromHeader(c)) {
            mEnded = true;
            Drop(c);
            return nullptr;
        }
        Drop(c);
        c = Take();
    } else {
        const s64 behind = s64(n) - s64(mFrameNumber);
        if (behind > s64(kFarBehind)) {
            while (c && ChunkIdOf(c) != kVp6KeyId) {
                Drop(c);
                c = Take();
            }
        } else if (behind > 0 && c && VP6_CODEC_is_chunk_for_codec(ChunkIdOf(c))) {
            if (DecodeIntoKit(c)) mDecodedOnce = true;
            Drop(c);
            c = Take();
        }
    }
    // A second header, or another 'M' chunk, has no picture: passed over.
    while (c && !VP6_CODEC_is_chunk_for_codec(ChunkIdOf(c))) {
        Drop(c);
        c = Take();
    }
    if (!c) return nullptr;
    FRAME* f = DecodeChunk(c);
    Drop(c);
    return f;
}

void VP6_CODEC_INTERNAL::ReleaseFrame(FRAME* f) {
    if (!f) return;
    if (--f->mRefCount > 0) return;
    FrameListUnlink(mInUse, f);
    FrameListPush(mFree, f);
}

} // namespace

CODEC* VP6_CODEC_create() { return New<VP6_CODEC_INTERNAL>("VP6_CODEC_INTERNAL"); }

bool VP6_CODEC_is_head_chunk_for_codec(u32 id, u32 firstPayloadWord) {
    return id == kVp6HeaderId && firstPayloadWord != kVp6MpegTag;
}
bool VP6_CODEC_is_chunk_for_codec(u32 id) { return id == kVp6KeyId || id == kVp6FrameId; }

} // namespace RCMP
