// The pixel side of the vinyl system: the 32-bit and 8-bit target bitmaps,
// the 1-bit sub-pixel maps shapes are drawn into, the 2 x 2 samplers, the
// float map with its blur and distance transform, the composites, and the
// reduction of a 32-bit image to 256 colours. No object owns its memory:
// buffers are handed in and must outlive it.
#pragma once
#include "cars/skins/vinyl_format.h"

namespace VinylSystem {

// Half-open where a composite takes it: y0 <= y < y1, x0 <= x < x1.
struct RasterRect {
    int x0, y0, x1, y1;
    void Clear() { x0 = y0 = 65535, x1 = y1 = 0; }
    void ExpandToFit(int x, int y) {
        if (x < x0) x0 = x;
        if (y < y0) y0 = y;
        if (x > x1) x1 = x;
        if (y > y1) y1 = y;
    }
};

// Signed-byte offsets covering a disc of diameter D sub-pixels. The offsets
// live in one static table (brushes are made one at a time, main thread only),
// so making one allocates nothing.
class Brush {
public:
    static constexpr int kMaxDiameter = 254; // larger diameters are cut to it: the offsets are signed bytes
    explicit Brush(float diameter);
    int Count() const { return mCount; }
    bool IsEmpty() const { return mCount == 0; }
    const s8* Offsets() const { return mOffsets; } // dx, dy pairs
    s8 mMinDx = 127, mMinDy = 127, mMaxDx = -1, mMaxDy = -1;

private:
    const s8* mOffsets;
    int mCount = 0;
};

class BitFieldMap {
public:
    void Initialize(int width, int height);
    bool SetBuffer(void* buffer, int size); // refused unless 16-byte aligned and large enough
    int BufferSize() const { return mStride * mHeight * 4; }
    void Clear();
    // x >= width, y < 0 and y >= height are dropped; x < 0 acts on column 0.
    void SetBit(int x, int y);
    void FlipBit(int x, int y);
    bool GetBit(int x, int y) const { return (mBits[y * mStride + (x >> 5)] >> (x & 31)) & 1u; }
    // Each row y0 <= y <= y1 becomes the running parity of its bits over the
    // words holding x0 to x1.
    void Fill(const RasterRect* rect);
    // Stamps the brush at every set bit of source within rect, kept inside
    // (outside false) or outside mask when a mask is given.
    void Convolve(const BitFieldMap* source, const BitFieldMap* mask, const Brush* brush, const RasterRect* rect,
                  bool outside);

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    int GetStride() const { return mStride; } // 32-bit words, a multiple of 4
    u32* Words() const { return mBits; }

private:
    u32* mBits = nullptr;
    int mWidth = 0, mHeight = 0, mStride = 0;
};

class Sampler4XAABoxFilter;
class Sampler4XAAMinFilter;
class Sampler4XAAMaxFilter;
class Sampler4XAANoFilter;

// Each answers null except the kind a concrete sampler is.
class ISamplerFilter {
public:
    virtual ~ISamplerFilter() = default;
    virtual const Sampler4XAABoxFilter* GetSampler4XAABoxFilter() const { return nullptr; }
    virtual const Sampler4XAAMinFilter* GetSampler4XAAMinFilter() const { return nullptr; }
    virtual const Sampler4XAAMaxFilter* GetSampler4XAAMaxFilter() const { return nullptr; }
    virtual const Sampler4XAANoFilter* GetSampler4XAANoFilter() const { return nullptr; }
};

// Each reads the sub-pixels (2x, 2y), (2x + 1, 2y), (2x, 2y + 1), (2x + 1, 2y + 1).
class Sampler4XAABoxFilter : public ISamplerFilter {
public:
    explicit Sampler4XAABoxFilter(const BitFieldMap* map) : mMap(map) {}
    const Sampler4XAABoxFilter* GetSampler4XAABoxFilter() const override { return this; }
    int GetSample(int x, int y) const; // set sub-pixels x 64: 0..256
    const BitFieldMap* mMap;
};
class Sampler4XAAMinFilter : public ISamplerFilter {
public:
    explicit Sampler4XAAMinFilter(const BitFieldMap* map) : mMap(map) {}
    const Sampler4XAAMinFilter* GetSampler4XAAMinFilter() const override { return this; }
    bool GetSample(int x, int y) const; // all four set
    const BitFieldMap* mMap;
};
class Sampler4XAAMaxFilter : public ISamplerFilter {
public:
    explicit Sampler4XAAMaxFilter(const BitFieldMap* map) : mMap(map) {}
    const Sampler4XAAMaxFilter* GetSampler4XAAMaxFilter() const override { return this; }
    bool GetSample(int x, int y) const; // any set
    const BitFieldMap* mMap;
};
class Sampler4XAANoFilter : public ISamplerFilter {
public:
    explicit Sampler4XAANoFilter(const BitFieldMap* map) : mMap(map) {}
    const Sampler4XAANoFilter* GetSampler4XAANoFilter() const override { return this; }
    int GetSample(int x, int y) const; // 256 when (2x, 2y) is set, else 0
    const BitFieldMap* mMap;
};

class FloatMap {
public:
    void Initialize(int width, int height);
    bool SetBuffer(void* buffer, int size); // refused unless 16-byte aligned and large enough
    int BufferSize() const { return mStride * mHeight * 4; }
    void Clear();
    float GetPixel(int x, int y) const; // 0.0 outside the map
    float* Values() const { return mValues; }
    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    // 1.0 where the sample is set, else 0.0, over the half-open rect.
    void FromMask(const Sampler4XAAMaxFilter& sampler, const RasterRect* rect);
    // The recursive Gaussian of Young and van Vliet in place; a 4-pixel border stays as it is.
    void GaussianSelf(const RasterRect* rect, float sigma);
    // Euclidean distance (pixels) to the nearest set sample, over the rect.
    void DistanceTransform(const Sampler4XAAMaxFilter& sampler, const RasterRect* rect);

private:
    float* mValues = nullptr;
    int mWidth = 0, mHeight = 0, mStride = 0;
};

// Registers memory a bitmap wants (slot order as the system has it).
class IVinylSystemAllocator {
public:
    virtual ~IVinylSystemAllocator() = default;
    virtual void AddAllocation(void** slot, u32 size, u32 flags) = 0;
    virtual bool AllocateAll() = 0;
    virtual void DeAllocateAll() = 0;
};

class IBitMap {
public:
    virtual ~IBitMap() = default;
    virtual void AddAllocation(IVinylSystemAllocator* allocator) = 0;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual void Clear() = 0;
    virtual void SetPixel(int x, int y, u32 colour) = 0;
    virtual void CompositeFill(const ISamplerFilter* sampler, ColorPlat colour, const RasterRect* rect, bool mirror) = 0;
    virtual void CompositeFill(const FloatMap* map, ColorPlat colour, int dx, int dy, const RasterRect* rect,
                               bool mirror) = 0;
    virtual void CompositeGradient(const Sampler4XAABoxFilter& sampler, const GradientEffect* gradient,
                                   const RasterRect* rect, bool mirror) = 0;
    virtual void CompositeDistanceBlendedFill(const FloatMap* map, int dx, int dy, float distance, float falloff,
                                              bool edge, ColorPlat colour, const Sampler4XAAMinFilter& sampler,
                                              const RasterRect* rect, bool mirror) = 0;
};

// 16,384 cells: 2 bits of alpha and 4 of each colour.
struct HistEntry {
    ColorPlat mColour; // the cell's base colour
    s32 mCount;        // pixels in the cell
    s32 mClass;        // palette index the cell goes to
};
static_assert(sizeof(HistEntry) == 12);
constexpr int kHistCells = 16384;
constexpr int kHistBytes = kHistCells * int(sizeof(HistEntry)); // 196,608

int HistFindIndexFromColor(ColorPlat c);
u32 HistFindColorFromIndex(int index);

class BitMap32 : public IBitMap {
public:
    void Initialize(int width, int height, u32* pixels, int stride); // stride in pixels
    void AddAllocation(IVinylSystemAllocator* allocator) override;
    int GetWidth() const override { return mWidth; }
    int GetHeight() const override { return mHeight; }
    void Clear() override;
    void SetPixel(int x, int y, u32 colour) override;
    u32 GetPixel(int x, int y) const { return mPixels[y * mStride + x]; }
    void CompositeFill(const ISamplerFilter* sampler, ColorPlat colour, const RasterRect* rect, bool mirror) override;
    void CompositeFill(const FloatMap* map, ColorPlat colour, int dx, int dy, const RasterRect* rect,
                       bool mirror) override;
    void CompositeGradient(const Sampler4XAABoxFilter& sampler, const GradientEffect* gradient, const RasterRect* rect,
                           bool mirror) override;
    void CompositeDistanceBlendedFill(const FloatMap* map, int dx, int dy, float distance, float falloff, bool edge,
                                      ColorPlat colour, const Sampler4XAAMinFilter& sampler, const RasterRect* rect,
                                      bool mirror) override;
    // Reduces the image to `colours` palette entries: indices (width x height,
    // row order) and palette (colours words). False, writing nothing, when the
    // scratch holds fewer than kHistBytes bytes or colours is outside 1..256.
    bool CompressTo8Bit(unsigned char* indices, u32* palette, int colours, HistEntry* scratch, int scratchSize);

private:
    u32* mPixels = nullptr;
    int mWidth = 0, mHeight = 0, mStride = 0;
};

class BitMap8 : public IBitMap {
public:
    void Initialize(int width, int height, unsigned char* pixels, int stride, int index); // stride in bytes
    void AddAllocation(IVinylSystemAllocator* allocator) override;
    int GetWidth() const override { return mWidth; }
    int GetHeight() const override { return mHeight; }
    void Clear() override;
    void SetPixel(int, int, u32) override {}
    unsigned char GetPixel(int x, int y) const { return mPixels[y * mStride + x]; }
    // Writes the palette index wherever the sample is non-zero; the colour is not used.
    void CompositeFill(const ISamplerFilter* sampler, ColorPlat colour, const RasterRect* rect, bool mirror) override;
    void CompositeFill(const FloatMap*, ColorPlat, int, int, const RasterRect*, bool) override {}
    void CompositeGradient(const Sampler4XAABoxFilter&, const GradientEffect*, const RasterRect*, bool) override {}
    void CompositeDistanceBlendedFill(const FloatMap*, int, int, float, float, bool, ColorPlat,
                                      const Sampler4XAAMinFilter&, const RasterRect*, bool) override {}

private:
    unsigned char* mPixels = nullptr;
    int mWidth = 0, mHeight = 0, mStride = 0;
    int mIndex = 0;
};

} // namespace VinylSystem
