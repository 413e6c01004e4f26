// The VP6 codec's chunk ids, its entry points and the allocator every block
// of the decoder kit comes from.
#pragma once
#include "foundation/memory/allocator.h"
#include "movie/rcmp.h"
#include "platform/vp6/vp6.h"

namespace RCMP {

constexpr u32 Fourcc(const char (&s)[5]) { return u32(u8(s[0])) | u32(u8(s[1])) << 8 | u32(u8(s[2])) << 16 | u32(u8(s[3])) << 24; }
constexpr u32 kVp6HeaderId = Fourcc("MVhd");
constexpr u32 kVp6KeyId = Fourcc("MV0K");
constexpr u32 kVp6FrameId = Fourcc("MV0F");
constexpr u32 kVp6MpegTag = Fourcc("mpeg"); // a header with this codec tag is no VP6 movie

CODEC* VP6_CODEC_create();
// id is "MVhd" and its first payload word is not "mpeg".
bool VP6_CODEC_is_head_chunk_for_codec(u32 id, u32 firstPayloadWord);
bool VP6_CODEC_is_chunk_for_codec(u32 id); // "MV0K" or "MV0F"

// The kit's allocator: each block through the library hook ("MyAllocator::Alloc",
// 4 bytes more, aligned at offset 4) with its size in the prefix.
class MyAllocator final : public Uq::Allocator::IAllocator, public Vp6::Allocator {
public:
    void* Alloc(unsigned long size, const Uq::TagValuePair&) override { return Block(size); }
    void Free(void* p, unsigned long) override { FreeBlock(p); }
    int AddRef() override { return ++mRefCount; }
    int Release() override;
    void* KitAlloc(unsigned long size) override { return Block(size); }
    void KitFree(void* p, unsigned long) override { FreeBlock(p); }

    u32 BytesInUse() const { return mInUse; }
    u32 PeakBytesInUse() const { return mPeak; }
    u32 Allocations() const { return mAllocations; }

private:
    void* Block(unsigned long size);
    void FreeBlock(void* block);
    int mRefCount = 1;
    u32 mInUse = 0, mPeak = 0, mAllocations = 0;
};
extern MyAllocator gMyAllocator;

} // namespace RCMP
