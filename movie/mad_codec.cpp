// The MAD codec over the decoder: a pool of three frames (the frames out at
// most plus one), the reference picture, catching up by skipping frames that
// are never a reference, and the checks that refuse a damaged stream.
#include "movie/mad_decoder.h"
#include "movie/mad_format.h"
#include "movie/rcmp.h"

#include "platform/os_report.h"

#include <cstring>

namespace RCMP {

namespace {

// Turns MAD chunks into planar pictures. GetFrame takes chunks from the decoder, drops those it
// may skip and passes one to DecodeChunk, which fills a pooled frame macroblock by macroblock. The
// pool is built from the first chunk decoded, and frames then move between a free and an in-use
// list by reference count. A key or reference picture carries two counts, one for the caller and
// one for mReference, and is reused only when both are released. Damage is final: GetFrame returns
// nothing afterwards.
struct MAD_FRAME : FRAME {
    MadPlanes Planes() {
        u8* y = INLINESHAPE_data(mImage);
        const int w = mImage->mWidth, h = mImage->mHeight;
        // The planes lie back to back, each chroma plane a quarter of the luma: at 32 x 48, 1536
        // bytes of Y and then 384 for each of the other two.
        return {y, y + w * h, y + w * h + (w / 2) * (h / 2), w, h};
    }
};

class MAD_CODEC_INTERNAL final : public CODEC {
public:
    // Frees the frames in use as well, so no frame may be touched after its codec is gone.
    ~MAD_CODEC_INTERNAL() override {
        DestroyList(mInUse);
        DestroyList(mFree);
    }
    int Init(DECODER* decoder, CHUNK* first) override;
    FRAME* GetFrame(unsigned n) override;
    unsigned GetCurrentFrameNumber() override { return mFrameNumber; }
    float GetFrameRate() override { return mFrameRate; }
    void ReleaseFrame(FRAME* f) override;

private:
    // The frame number rises with every chunk taken, including those dropped or passed over, so it
    // follows the place in the video and not the pictures decoded. The first chunk is number 1.
    CHUNK* Take() {
        CHUNK* c = mDecoder->GetChunk();
        if (c) ++mFrameNumber;
        // Other video chunks (a VP6 header or frame in a MAD movie) are passed over.
        while (c && !MAD_CODEC_is_chunk_for_codec(ChunkIdOf(c))) {
            mDecoder->ReleaseChunk(c);
            c = mDecoder->GetChunk();
            if (c) ++mFrameNumber;
        }
        return c;
    }
    void Drop(CHUNK*& c) {
        mDecoder->ReleaseChunk(c);
        c = nullptr;
    }
    bool MakeFrames();
    MAD_FRAME* TakeFree(int refs, const char* who);
    MAD_FRAME* DecodeChunk(CHUNK* c);
    static void DestroyList(FRAME*& list) {
        while (FRAME* f = list) {
            // The next link is read before the frame that holds it is deleted.
            list = f->mNext;
            Free(f->mImage);
            Delete(static_cast<MAD_FRAME*>(f));
        }
    }

    float mFrameRate = 0.0f;
    u32 mDuration = 0;
    bool mFirstChunk = true;
    int mWidth = 0, mHeight = 0;
    // Either null or a frame on the in-use list, on which the codec holds one count of its own.
    MAD_FRAME* mReference = nullptr;
    u32 mFrameNumber = 0;
    FRAME* mInUse = nullptr;
    FRAME* mFree = nullptr;
    DECODER* mDecoder = nullptr;
    bool mDamaged = false;
};

u16 Le16(const u8* p) { return u16(p[0] | p[1] << 8); }

// The stream is refused when its first chunk cannot describe a picture.
bool ValidHead(const CHUNK* c, int& width, int& height, s32& duration) {
    if (c->mSize < Mad::kChunkHead + Mad::kPayloadHead) return false;
    const u8* p = c->mData + Mad::kChunkHead;
    duration = s32(Uq::Endian::little_get(p + Mad::kDurationOffset, 4));
    width = Le16(p + Mad::kWidthOffset);
    height = Le16(p + Mad::kHeightOffset);
    // Decoding steps 16 samples at a time in both directions, so a width of 20 is refused. The
    // duration is read as signed, so a set top bit fails as negative.
    return duration > 0 && width > 0 && height > 0 && width % 16 == 0 && height % 16 == 0 && width <= Mad::kMaxSide &&
           height <= Mad::kMaxSide;
}

// Only checks that the head describes a picture; the frames are allocated later by DecodeChunk.
int MAD_CODEC_INTERNAL::Init(DECODER* decoder, CHUNK* first) {
    mDecoder = decoder;
    mFrameNumber = 0;
    mReference = nullptr;
    s32 duration;
    if (!first || !ValidHead(first, mWidth, mHeight, duration)) return 0;
    return kCodecAccepted;
}

bool MAD_CODEC_INTERNAL::MakeFrames() {
    // The extra frame makes room for the reference, which the codec may hold after the caller has
    // released it.
    const unsigned count = mDecoder->Data().mMaxFramesOut + 1;
    const unsigned pixels = unsigned(mWidth) * unsigned(mHeight) * 3 / 2;
    for (unsigned i = 0; i < count; ++i) {
        MAD_FRAME* f = New<MAD_FRAME>("MAD_FRAME");
        if (!f) return false;
        f->mKind = kFrameMad;
        f->mImage = static_cast<SHAPE*>(Alloc("MAD_FRAME::m_Shape", 16 + pixels, 0, 16));
        if (!f->mImage) {
            Delete(f);
            // This frame is on no list yet and has to be deleted here; those made earlier are on
            // mFree and go with the codec.
            return false;
        }
        std::memset(f->mImage, 0, 16);
        SHAPE_settype(f->mImage, kShapeTypeMovieMad);
        f->mImage->mWidth = u16(mWidth);
        f->mImage->mHeight = u16(mHeight);
        FrameListPush(mFree, f);
    }
    return true;
}

MAD_FRAME* MAD_CODEC_INTERNAL::TakeFree(int refs, const char* who) {
    FRAME* f = mFree;
    // The pool runs dry when the caller keeps more frames than mMaxFramesOut allows, and that
    // stops the program.
    if (!f) OSPanic(__FILE__, __LINE__, "MAD_CODEC_INTERNAL::%s() out of frames did you call CODEC::ReleaseFrame( FRAME *Frame )\n", who);
    FrameListUnlink(mFree, f);
    FrameListPush(mInUse, f);
    f->mRefCount = refs;
    return static_cast<MAD_FRAME*>(f);
}

void MAD_CODEC_INTERNAL::ReleaseFrame(FRAME* f) {
    if (!f) return;
    if (--f->mRefCount > 0) return;
    FrameListUnlink(mInUse, f);
    FrameListPush(mFree, f);
}

MAD_FRAME* MAD_CODEC_INTERNAL::DecodeChunk(CHUNK* c) {
    const u8* payload = c->mData + Mad::kChunkHead;
    if (c->mSize < Mad::kChunkHead + Mad::kPayloadHead) {
        mDecoder->ReportDamage(c, 0, "chunk shorter than its frame head");
        mDamaged = true;
        return nullptr;
    }
    // The head is checked again because GetFrame may have skipped the chunk Init saw while looking
    // for a key frame. The first chunk decoded fixes the picture size and the rate.
    if (mFirstChunk) {
        s32 duration;
        if (!ValidHead(c, mWidth, mHeight, duration)) {
            mDecoder->ReportDamage(c, Mad::kChunkHead + Mad::kDurationOffset, "frame duration or size refused");
            mDamaged = true;
            return nullptr;
        }
        mDuration = u32(duration);
        // A duration of 40 times the unit gives 1000 / 40 = 25 frames a second.
        mFrameRate = float(1000.0 / (double(duration) / Mad::kDurationUnit));
        if (!MakeFrames()) {
            mDecoder->ReportDamage(c, 0, "no memory for the frames");
            mDamaged = true;
            return nullptr;
        }
        mFirstChunk = false;
    }
    const u32 id = ChunkIdOf(c);
    const bool key = id == Mad::kKeyId;
    MAD_FRAME* f;
    if (key) {
        // A key frame needs no earlier picture, so the old reference is given up first and its
        // frame may be reused at once. A kRefId frame still predicts from the old one, which is
        // therefore released only after decoding.
        if (mReference) ReleaseFrame(mReference);
        mReference = nullptr;
        f = TakeFree(2, "CreateIorP");
    } else if (id == Mad::kRefId) {
        f = TakeFree(2, "CreateIorP");
    } else {
        f = TakeFree(1, "CreateB");
    }
    MAD_initdecode(payload + Mad::kPayloadHead, c->mData + c->mSize, !key, s8(payload[Mad::kQuantOffset]));
    const MadPlanes dst = f->Planes();
    MadPlanes ref{};
    if (mReference) ref = mReference->Planes();
    for (int y = 0; y < mHeight; y += 16)
        for (int x = 0; x < mWidth; x += 16)
            if (!MAD_decodemacroblock(mReference ? &ref : nullptr, dst, x, y)) {
                mDecoder->ReportDamage(c, Mad::kChunkHead + Mad::kPayloadHead + MAD_faultbyte(), MadFaultText(MAD_fault()));
                mDamaged = true;
                ReleaseFrame(f);
                // The frame has not become mReference yet, so its second count must be returned
                // here too, or it would stay on the in-use list.
                if (key || id == Mad::kRefId) ReleaseFrame(f);
                return nullptr;
            }
    if (id == Mad::kRefId) {
        if (mReference) ReleaseFrame(mReference);
        mReference = f;
    } else if (key) {
        mReference = f;
    }
    return f;
}

FRAME* MAD_CODEC_INTERNAL::GetFrame(unsigned n) {
    if (mDamaged) return nullptr;
    CHUNK* c = Take();
    if (c && !mFirstChunk) {
        // Lag is measured from the chunk just taken. With frame 1 shown and 4 asked for, chunk 2
        // gives d = 2, and up to two disposable chunks go before 4 is decoded. A reference chunk
        // stops the skipping, since later frames build on it.
        const s64 d = s64(n) - s64(mFrameNumber);
        if (d > 2) {
            // More than two behind, everything up to the next key frame is dropped, reference
            // frames too, because a key frame depends on none of them.
            while (c && ChunkIdOf(c) != Mad::kKeyId) {
                Drop(c);
                c = Take();
            }
        } else {
            for (s64 i = 0; i < d && c && ChunkIdOf(c) == Mad::kDisposableId; ++i) {
                Drop(c);
                c = Take();
            }
        }
    }
    // A predicted frame has nothing to move before the first key frame: skipped.
    while (c && !mReference && ChunkIdOf(c) != Mad::kKeyId) {
        Drop(c);
        c = Take();
    }
    if (!c) {
        // With no chunk left nothing will predict from the reference, so the codec's count on it
        // is returned.
        if (mReference) ReleaseFrame(mReference);
        mReference = nullptr;
        return nullptr;
    }
    MAD_FRAME* f = DecodeChunk(c);
    mDecoder->ReleaseChunk(c);
    return f;
}

} // namespace

void* Alloc(const char* name, unsigned size, unsigned alignment, unsigned offset) {
    if (!rcmp_sys.alloc) return nullptr;
    return rcmp_sys.alloc(name, size, alignment, offset, rcmp_sys.memoryClass);
}
// Null is accepted, so callers such as AUDIO_PLAYER::Destroy need no check of their own.
void Free(void* p) {
    if (p && rcmp_sys.free) rcmp_sys.free(p);
}

CODEC* MAD_CODEC_create() { return New<MAD_CODEC_INTERNAL>("MAD_CODEC_INTERNAL"); }

bool MAD_CODEC_is_chunk_for_codec(u32 id) { return id == Mad::kKeyId || id == Mad::kRefId || id == Mad::kDisposableId; }

} // namespace RCMP
