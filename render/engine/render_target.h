// Render targets: the 21 regions of the embedded frame buffer that views draw
// into, with their viewport, clear colour and copy filter, and the render
// state setters that making one current goes through.
#pragma once
#include "foundation/math/bvector.h"
#include "platform/os_types.h"

struct TextureInfo;

struct eRenderTarget {
    int mID;
    const char* mName; // null for the two unused slots
    int mActive;       // drawn into this frame
    int mX, mY, mWidth, mHeight; // EFB region: viewport origin, scissor, copy source
    TextureInfo* mTexture;       // holds the pixels after a copy; null for targets shown directly
    int mViewportWidth, mViewportHeight; // viewport and projection aspect
    int mCopyFilter;                     // index into the copy filters; 0: vertical filtering off
    u8 mClearColour[4];                  // R, G, B, A
    int mFlag;                           // always 1
    // The matrices of the view that last drew into the target (identity at start).
    bMatrix4* mViewProjection;
    bMatrix4* mView;
    bMatrix4* mProjection;
};

constexpr int kNumRenderTargets = 21;
extern eRenderTarget RenderTargets[kNumRenderTargets];

// Sets the table up as start-up leaves it.
void SetScreenBuffers();
eRenderTarget* eGetRenderTarget(int index); // null outside 0..20
eRenderTarget* eGetCurrentRenderTarget();
inline TextureInfo* eGetRenderTargetTextureInfo(int) { return nullptr; }
// Viewport (offset by a sub-pixel shift), scissor, clear colour and copy
// filter of the target; null only records that none is current.
void eSetCurrentRenderTarget(eRenderTarget* target, float offsetX = 0.0f, float offsetY = 0.0f);

// The 11 vertical copy filters (1/64 units).
constexpr int kNumCopyFilters = 11;
extern const u8 eCopyFilters[kNumCopyFilters][7];
void eSetCopyFilter(int index, bool enable);
void eSetBackgroundColor(const u8 rgba[4]);
// Indices: pixel 0 RGB8_Z24, 1 RGBA6_Z24, 2 RGB565_Z16; z 0..3 linear, near, mid, far.
void eSetPixelFormat(int pixelFormat, int zFormat);
void eSetScissor(int x, int y, int w, int h);
// Forgets what the cached setters last sent (after GX state was reset).
void eResetStateCache();
