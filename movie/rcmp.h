// The movie stream library (RCMP): allocation hooks the game installs,
// frames, chunks, the codec interface and the decoder front that picks the
// codec from the first video chunk. Everything it makes comes from the hooks.
#pragma once
#include "foundation/syslib/stream.h"
#include "movie/shape.h"
#include "platform/os_types.h"

#include <new>
#include <utility>

namespace RCMP {

struct RCMP_SYSTEM {
    void* (*alloc)(const char* name, unsigned size, unsigned alignment, unsigned offset, int memoryClass) = nullptr;
    void (*free)(void* p) = nullptr;
    int memoryClass = 0;
};
extern RCMP_SYSTEM rcmp_sys;

void* Alloc(const char* name, unsigned size, unsigned alignment = 0, unsigned offset = 0);
void Free(void* p);
// Objects of the library live in hook memory.
template <class T, class... A>
T* New(const char* name, A&&... args) {
    void* p = Alloc(name, sizeof(T), alignof(T) > 4 ? unsigned(alignof(T)) : 0u);
    return p ? new (p) T(std::forward<A>(args)...) : nullptr;
}
template <class T>
void Delete(T* p) {
    if (!p) return;
    p->~T();
    Free(p);
}

constexpr int kFrameMad = 1;
constexpr int kFrameVp6 = 3;

// A decoded frame; its image's pixels are the Y, U and V planes. Owned by
// the codec's pool; callers hand each frame back with ReleaseFrame.
struct FRAME {
    int mKind = 0;
    SHAPE* mImage = nullptr;
    FRAME* mNext = nullptr;
    FRAME* mPrev = nullptr;
    int mRefCount = 0;
};

// A codec's frame lists (in use, free): doubly linked through the frames.
inline void FrameListUnlink(FRAME*& list, FRAME* f) {
    if (f->mPrev) f->mPrev->mNext = f->mNext;
    else list = f->mNext;
    if (f->mNext) f->mNext->mPrev = f->mPrev;
    f->mNext = f->mPrev = nullptr;
}
inline void FrameListPush(FRAME*& list, FRAME* f) {
    f->mPrev = nullptr;
    f->mNext = list;
    if (list) list->mPrev = f;
    list = f;
}

// A chunk out of the stream: the reader's record (handed back), the whole
// chunk with its 8-byte head, and its size field.
struct CHUNK {
    STREAMCHUNKHDR* mRaw = nullptr;
    const u8* mData = nullptr;
    u32 mSize = 0;
};
inline u32 ChunkIdOf(const CHUNK* c) { return Uq::Endian::little_get(c->mData, 4); }

struct CODEC_IDATA {
    void* mSource = nullptr;
    CHUNK* (*mGetChunk)(void* source) = nullptr;
    void (*mReleaseChunk)(void* source, CHUNK* chunk) = nullptr;
    unsigned mMaxFramesOut = 2;
    // A damaged chunk: the video ends; the source names its file and offset.
    void (*mReportDamage)(void* source, const CHUNK* chunk, u32 offsetInChunk, const char* fault) = nullptr;
};

class DECODER;

class CODEC {
public:
    virtual ~CODEC() = default;
    virtual int Init(DECODER* decoder, CHUNK* first) = 0; // 2 when the codec takes the stream
    virtual FRAME* GetFrame(unsigned targetFrame) = 0;    // null at the end of the video
    virtual unsigned GetCurrentFrameNumber() = 0;
    virtual float GetFrameRate() = 0;
    virtual void ReleaseFrame(FRAME* frame) = 0;
};
constexpr int kCodecAccepted = 2;

class DECODER {
public:
    explicit DECODER(const CODEC_IDATA& data) : mData(data) {}
    virtual ~DECODER() { FreeChosenCodec(); }

    FRAME* GetFrame(unsigned n);
    void ReleaseFrame(FRAME* f) { if (mCodec && f) mCodec->ReleaseFrame(f); }
    unsigned GetCurrentFrameNumber() const { return mCodec ? mCodec->GetCurrentFrameNumber() : 0; }
    float GetFrameRate() const { return mCodec ? mCodec->GetFrameRate() : 0.0f; }
    CHUNK* GetChunk();
    void ReleaseChunk(CHUNK* c) { if (c) mData.mReleaseChunk(mData.mSource, c); }
    int ChooseCodec(CODEC* codec, CHUNK* chunk);
    void FreeChosenCodec();
    bool HasCodec() const { return mCodec != nullptr; }
    const CODEC_IDATA& Data() const { return mData; }
    void ReportDamage(const CHUNK* c, u32 offset, const char* fault) {
        if (mData.mReportDamage) mData.mReportDamage(mData.mSource, c, offset, fault);
    }

private:
    CODEC_IDATA mData;
    CHUNK* mPending = nullptr;
    CODEC* mCodec = nullptr;
};

CODEC* MAD_CODEC_create();
bool MAD_CODEC_is_chunk_for_codec(u32 id);

} // namespace RCMP
