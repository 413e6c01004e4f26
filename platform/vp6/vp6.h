// The VP6 decoder kit as the movie codec calls it: one library set-up, a
// decoder per movie that decodes a frame's payload into its own frame
// buffer, and the buffer's layout read back through the configuration
// record. All kit memory comes from the allocator set before use.
//
// Frame buffer: the Y plane of (width + 96) x (height + 96) bytes with a
// 48-pixel border round the picture, then U and V, each ((width + 96) / 2) x
// ((height + 96) / 2) bytes with a 24-pixel border; rows bottom row first.
// The border repeats the picture's edge samples.
//
// The host kit decodes through libavcodec's VP6 decoder; tests install a
// kit of their own (Vp6::SetKit) to drive the codec without a bitstream.
#pragma once
#include "platform/os_types.h"

struct VP6_DECODER;
using VP6_HANDLE = VP6_DECODER*;

// The kit's configuration record: the frame-buffer start follows nine 32-bit
// words (the tenth slot; pointer-wide here, since kit memory may lie above 4 GB).
struct VP6_YUV_CONFIG {
    s32 mYWidth, mYHeight, mYStride; // stride = width + 96
    s32 mUVWidth, mUVHeight, mUVStride;
    s32 mYBorder, mUVBorder;         // 48 and 24
    u32 mFrames;                     // pictures decoded so far
    u8* mBuffer;
};

constexpr int kVp6YBorder = 48;
constexpr int kVp6UVBorder = 24;

// Copies a picture (Y, U, V planes top row first, each with its pitch) into
// a frame buffer of Vp6FrameBufferSize(width, height) bytes, borders included.
void Vp6CopyPicture(u8* buffer, int width, int height, const u8* const planes[3], const int pitches[3]);

// Bytes of the frame buffer of a width x height movie; 0 outside 1..4,096.
u32 Vp6FrameBufferSize(int width, int height);

namespace Vp6 {
// Where the kit's memory comes from (the movie library's allocator; the
// platform sits below the foundation's allocator interface, so it names its own).
struct Allocator {
    virtual void* KitAlloc(unsigned long size) = 0;
    virtual void KitFree(void* p, unsigned long size) = 0;

protected:
    ~Allocator() = default;
};
void SetAllocator(Allocator* allocator);

// A kit in place of the host one (null: the host kit again).
struct Kit {
    virtual ~Kit() = default;
    virtual int InitLibrary() = 0;
    virtual int DeInitLibrary() = 0;
    virtual int StartDecoder(VP6_HANDLE* handle, int width, int height) = 0;
    virtual int StopDecoder(VP6_HANDLE* handle) = 0;
    virtual int SetPbParam(VP6_HANDLE handle, int a, int b) = 0;
    virtual int DecodeFrameToYUV(VP6_HANDLE handle, const u8* data, u32 size, int width, int height) = 0;
    virtual int GetYUVConfig(VP6_HANDLE handle, VP6_YUV_CONFIG* config) = 0;
};
void SetKit(Kit* kit);

// Kit memory through the allocator set (the host's heap when none is set).
void* KitAlloc(unsigned long size);
void KitFree(void* p, unsigned long size);
} // namespace Vp6

int VP6_VPInitLibrary();
int VP6_VPDeInitLibrary();
// 0 on success, the handle filled; non-zero (handle null) for a refused size.
int VP6_StartDecoder(VP6_HANDLE* handle, int width, int height);
int VP6_StopDecoder(VP6_HANDLE* handle); // the handle is cleared
int VP6_SetPbParam(VP6_HANDLE handle, int a, int b);
// 0 when the payload decoded; otherwise the buffer keeps the previous picture.
int VP6_DecodeFrameToYUV(VP6_HANDLE handle, const u8* data, u32 size, int width, int height);
int VP6_GetYUVConfig(VP6_HANDLE handle, VP6_YUV_CONFIG* config);
