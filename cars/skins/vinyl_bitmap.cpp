// Bit maps, samplers, the float map's blur and distance transform, and the
// composites into the 32-bit and 8-bit targets. Every composite clips its
// rect to the target, so a rect from data never writes outside the pixels.
#include "cars/skins/vinyl_bitmap.h"

#include "cars/car_hooks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace VinylSystem {

namespace {

// Rasterises shapes as bits at twice the target resolution and composites them into pixels. Edge
// bits toggled with FlipBit become solid spans in Fill, Convolve thickens them with a Brush, and
// the samplers reduce each 2 by 2 block of bits to one pixel's coverage. A FloatMap takes that
// coverage and turns it into a blur or a distance field for the soft composites, while
// CompressTo8Bit reduces a finished 32-bit map to a palette and indices. Bit and float maps need
// Initialize, then SetBuffer, before use. Brush offsets, row masks and class counts live in shared
// static storage, so this code must not run on two threads at once.
bool Aligned16(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15) == 0; }

// The rect cut to [0, w) x [0, h); false when nothing is left.
bool Clip(const RasterRect* rect, int w, int h, RasterRect& out) {
    // The upper bounds are exclusive. For a width of 64, [-5, 10) becomes [0, 10), and [70, 80)
    // becomes [70, 64), which is reported as empty.
    out.x0 = std::max(rect->x0, 0);
    out.y0 = std::max(rect->y0, 0);
    out.x1 = std::min(rect->x1, w);
    out.y1 = std::min(rect->y1, h);
    return out.x0 < out.x1 && out.y0 < out.y1;
}

u32 Channel(ColorPlat c, int shift) { return (c >> shift) & 0xFF; }

// Each channel trunc(f x colour + (1 - f) x pixel).
u32 Blend(u32 pixel, ColorPlat colour, float f) {
    u32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // Alpha is blended like the other three channels. Truncation makes a half blend of 255
        // over 0 give 127. The clamp is needed because a float map can supply a weight above 1.
        const float v = f * float(Channel(colour, shift)) + (1.0f - f) * float(Channel(pixel, shift));
        out |= u32(std::clamp(int(v), 0, 255)) << shift;
    }
    return out;
}

// Shared by all brushes as x, y pairs: constructing a Brush overwrites the offsets of the one
// before, so finish with one brush before making the next.
s8 sBrushOffsets[Brush::kMaxDiameter * Brush::kMaxDiameter * 2];

} // namespace

// ---- Brush ----

Brush::Brush(float diameter) : mOffsets(sBrushOffsets) {
    const float d = std::min(diameter, float(kMaxDiameter));
    // A diameter below 1, or one that is not a number, gives no cells, and Convolve then does
    // nothing.
    const int n = d > 0.0f ? int(d) : 0;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            // Cell centres are spaced evenly about 0 and kept when they lie within the radius. For
            // a diameter of 4 they are -1.5, -0.5, 0.5 and 1.5: the four corners (4.5 against a
            // limit of 4) drop out, 12 cells remain, and rounding up gives offsets from -1 to 2.
            const float a = (1.0f - d) / 2.0f + float(i), b = (1.0f - d) / 2.0f + float(j);
            if (a * a + b * b > 0.25f * d * d) continue;
            const s8 dx = s8(std::ceil(a)), dy = s8(std::ceil(b));
            sBrushOffsets[mCount * 2] = dx;
            sBrushOffsets[mCount * 2 + 1] = dy;
            ++mCount;
            mMinDx = std::min(mMinDx, dx), mMinDy = std::min(mMinDy, dy);
            mMaxDx = std::max(mMaxDx, dx), mMaxDy = std::max(mMaxDy, dy);
        }
    }
}

// ---- BitFieldMap ----

void BitFieldMap::Initialize(int width, int height) {
    mWidth = std::max(width, 0);
    mHeight = std::max(height, 0);
    // The stride counts 32-bit words and is rounded up to 16 bytes, so each row starts aligned if
    // the buffer does: a width of 128 takes 4 words, 129 takes 8.
    mStride = mWidth > 0 ? 4 * (((mWidth - 1) >> 7) + 1) : 0;
    mBits = nullptr;
}

bool BitFieldMap::SetBuffer(void* buffer, int size) {
    // The size test uses the current dimensions, so Initialize comes first. On failure the earlier
    // pointer stays, and the buffer remains the caller's to free.
    if (buffer == nullptr || !Aligned16(buffer) || size < BufferSize()) return false;
    mBits = static_cast<u32*>(buffer);
    return true;
}

void BitFieldMap::Clear() { std::memset(mBits, 0, size_t(BufferSize())); }

void BitFieldMap::SetBit(int x, int y) {
    if (x >= mWidth || y < 0 || y >= mHeight) return;
    if (x < 0) x = 0;
    mBits[y * mStride + (x >> 5)] |= 1u << (x & 31);
}

void BitFieldMap::FlipBit(int x, int y) {
    if (x >= mWidth || y < 0 || y >= mHeight) return;
    // A crossing left of the map is moved to column 0 rather than dropped, because Fill must still
    // see it to know that the row starts inside the shape. Flips at -3 and 10 fill columns 0 to 9.
    // A crossing past the right edge affects no visible column and is ignored.
    if (x < 0) x = 0;
    mBits[y * mStride + (x >> 5)] ^= 1u << (x & 31);
}

void BitFieldMap::Fill(const RasterRect* rect) {
    // Unlike in Clip, the right and bottom bounds are inclusive here, and columns are widened to
    // whole words. The inside state starts as outside at the first word, so the rect must take in
    // the leftmost crossings.
    const int y0 = std::max(rect->y0, 0), y1 = std::min(rect->y1, mHeight - 1);
    const int w0 = std::max(rect->x0, 0) >> 5, w1 = std::min(std::max(rect->x1, 0), mWidth - 1) >> 5;
    for (int y = y0; y <= y1; ++y) {
        u32* row = mBits + y * mStride;
        u32 carry = 0;
        for (int w = w0; w <= w1; ++w) {
            // The five shifts make each bit the parity of all bits at or below it: crossings at 3
            // and 7 become a span from 3 to 6. Running Fill again on the result would treat the
            // solid bits as crossings, so it must run once per shape.
            u32 v = row[w];
            v ^= v << 1;
            v ^= v << 2;
            v ^= v << 4;
            v ^= v << 8;
            v ^= v << 16;
            v ^= carry;
            row[w] = v;
            // If the word ends inside the shape, the next word starts inside, which inverts all of
            // its bits.
            carry = (v & 0x80000000u) ? 0xFFFFFFFFu : 0u;
        }
    }
}

// Stamps the brush into this map at each set source bit of the rect, on top of what is already
// there. Narrow brushes are stamped a row at a time, wide ones cell by cell.
void BitFieldMap::Convolve(const BitFieldMap* source, const BitFieldMap* mask, const Brush* brush,
                           const RasterRect* rect, bool outside) {
    if (brush == nullptr || brush->IsEmpty()) return;
    // The working box keeps every stamp inside the map.
    const int x0 = std::max(rect->x0, 1 - brush->mMinDx), y0 = std::max(rect->y0, 1 - brush->mMinDy);
    // The last column is inclusive, but the last row below is exclusive. With a width of 128 and a
    // largest offset of 2, sources stop at column 125 and stamps reach column 127. Source bits
    // nearer the border are not stamped.
    const int x1 = std::min({rect->x1, mWidth - brush->mMaxDx - 1, source->mWidth - 1});
    const int y1 = std::min({rect->y1, mHeight - brush->mMaxDy - 1, source->mHeight});
    if (x0 > x1 || y0 >= y1) return;
    const int loX = brush->mMinDx, loY = brush->mMinDy;
    const int spanX = brush->mMaxDx - loX, spanY = brush->mMaxDy - loY;
    const s8* offsets = brush->Offsets();
    auto maskAllows = [&](int x, int y) { return mask == nullptr || mask->GetBit(x, y) != outside; };
    // A brush of up to 32 columns fits one row in a single word.
    if (spanX + 1 <= 32) {
        // Row masks: bit (dx - loX) of row (dy - loY); one OR per row per stamp.
        static u32 sRowMasks[Brush::kMaxDiameter + 1];
        // The masks are static and still hold the previous brush's rows.
        for (int r = 0; r <= spanY; ++r) sRowMasks[r] = 0;
        for (int i = 0; i < brush->Count(); ++i)
            sRowMasks[offsets[i * 2 + 1] - loY] |= 1u << (offsets[i * 2] - loX);
        for (int y = y0; y < y1; ++y) {
            const u32* srow = source->mBits + y * source->mStride;
            for (int x = x0; x <= x1; ++x) {
                if (((srow[x >> 5] >> (x & 31)) & 1u) == 0) continue;
                const int cx = x + loX, word = cx >> 5, shift = cx & 31;
                for (int r = 0; r <= spanY; ++r) {
                    // The shifted row can straddle two words, hence 64 bits: a 5-wide row starting
                    // at column 30 fills bits 30 and 31 of one word and bits 0 to 2 of the next.
                    const u64 m = u64(sRowMasks[r]) << shift;
                    u32* drow = mBits + (y + loY + r) * mStride;
                    drow[word] |= u32(m);
                    // In the last word of a row there is no next word; writing it would touch the
                    // row below.
                    if (word + 1 < mStride) drow[word + 1] |= u32(m >> 32);
                }
            }
        }
        if (mask == nullptr) return;
        // Keep the stamped box inside (or outside) the mask.
        const int my0 = std::max(y0 + loY, 0), my1 = std::min(y1 + loY + spanY, std::min(mHeight, mask->mHeight));
        const int w0 = std::max(x0 + loX, 0) >> 5, w1 = std::min((x1 + loX + spanX) >> 5, std::min(mStride, mask->mStride) - 1);
        for (int y = my0; y < my1; ++y) {
            for (int w = w0; w <= w1; ++w) {
                const u32 m = mask->mBits[y * mask->mStride + w];
                // Works on whole words of the stamped box, so it also trims bits that the map held
                // there before the stamps.
                mBits[y * mStride + w] &= outside ? ~m : m;
            }
        }
        return;
    }
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            if (!source->GetBit(x, y)) continue;
            for (int i = 0; i < brush->Count(); ++i) {
                const int px = x + offsets[i * 2], py = y + offsets[i * 2 + 1];
                // Here the mask is tested for each cell before it is set, so bits already in the
                // map are left alone.
                if (maskAllows(px, py)) SetBit(px, py);
            }
        }
    }
}

// ---- Samplers ----

namespace {
int SubPixels(const BitFieldMap* m, int x, int y) {
    return int(m->GetBit(2 * x, 2 * y)) + int(m->GetBit(2 * x + 1, 2 * y)) + int(m->GetBit(2 * x, 2 * y + 1)) +
           int(m->GetBit(2 * x + 1, 2 * y + 1));
}
} // namespace

// Gives 0, 64, 128, 192 or 256; the composites divide by 256, so four set bits mean full weight.
int Sampler4XAABoxFilter::GetSample(int x, int y) const { return SubPixels(mMap, x, y) * 64; }
// Set when all four bits are, which shrinks a shape to its fully covered pixels.
bool Sampler4XAAMinFilter::GetSample(int x, int y) const { return SubPixels(mMap, x, y) == 4; }
// Set when any of the four bits is, which grows a shape to every pixel it touches.
bool Sampler4XAAMaxFilter::GetSample(int x, int y) const { return SubPixels(mMap, x, y) != 0; }
int Sampler4XAANoFilter::GetSample(int x, int y) const { return mMap->GetBit(2 * x, 2 * y) ? 256 : 0; }

// ---- FloatMap ----

void FloatMap::Initialize(int width, int height) {
    mWidth = std::max(width, 0);
    mHeight = std::max(height, 0);
    mStride = mWidth;
    mValues = nullptr;
}

bool FloatMap::SetBuffer(void* buffer, int size) {
    if (buffer == nullptr || !Aligned16(buffer) || size < BufferSize()) return false;
    mValues = static_cast<float*>(buffer);
    return true;
}

void FloatMap::Clear() { std::memset(mValues, 0, size_t(BufferSize())); }

float FloatMap::GetPixel(int x, int y) const {
    // Reading 0 outside lets the composites look up shifted positions without clipping them.
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return 0.0f;
    return mValues[y * mStride + x];
}

void FloatMap::FromMask(const Sampler4XAAMaxFilter& sampler, const RasterRect* rect) {
    RasterRect r;
    if (!Clip(rect, mWidth, mHeight, r)) return;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) mValues[y * mStride + x] = sampler.GetSample(x, y) ? 1.0f : 0.0f;
}

void FloatMap::GaussianSelf(const RasterRect* rect, float sigma) {
    // Derives the filter strength from sigma for a recursive approximation of a Gaussian, whose
    // cost per pixel doesn't grow with sigma. The second formula takes a root that would turn
    // negative above about 3.7, so large values must use the first.
    const float q = sigma >= 2.5f ? 0.98711f * sigma - 0.96330f : 3.97156f - 4.14554f * std::sqrt(1.0f - 0.26891f * sigma);
    const float q2 = q * q, q3 = q2 * q;
    const float b0 = 1.57825f + 2.44413f * q + 1.4281f * q2 + 0.422205f * q3;
    const float b1 = 2.44413f * q + 2.85619f * q2 + 1.26661f * q3;
    const float b2 = -(1.4281f * q2 + 1.26661f * q3);
    const float b3 = 0.422205f * q3;
    // Chosen so that the weights sum to 1: an area of constant value comes through the blur
    // unchanged.
    const float B = 1.0f - (b1 + b2 + b3) / b0;
    // The filter reads three pixels back and three ahead, so a 4-pixel border stays unfiltered;
    // the recursion also starts from its values.
    const int x0 = std::max(rect->x0, 4), x1 = std::min(rect->x1, mWidth - 4);
    const int y0 = std::max(rect->y0, 4), y1 = std::min(rect->y1, mHeight - 4);
    if (x0 >= x1 || y0 >= y1) return;
    for (int y = y0; y < y1; ++y) {
        float* w = mValues + y * mStride;
        // Works in place on purpose: each pixel builds on neighbours that are already filtered.
        // This pass smears to the right, and the next one runs over its output to the left to
        // balance it. The columns then repeat both passes on the filtered rows.
        for (int x = x0; x < x1; ++x) w[x] = B * w[x] + (b1 * w[x - 1] + b2 * w[x - 2] + b3 * w[x - 3]) / b0;
        for (int x = x1 - 1; x >= x0; --x) w[x] = B * w[x] + (b1 * w[x + 1] + b2 * w[x + 2] + b3 * w[x + 3]) / b0;
    }
    const int s = mStride;
    for (int x = x0; x < x1; ++x) {
        float* w = mValues + x;
        for (int y = y0; y < y1; ++y)
            w[y * s] = B * w[y * s] + (b1 * w[(y - 1) * s] + b2 * w[(y - 2) * s] + b3 * w[(y - 3) * s]) / b0;
        for (int y = y1 - 1; y >= y0; --y)
            w[y * s] = B * w[y * s] + (b1 * w[(y + 1) * s] + b2 * w[(y + 2) * s] + b3 * w[(y + 3) * s]) / b0;
    }
}

void FloatMap::DistanceTransform(const Sampler4XAAMaxFilter& sampler, const RasterRect* rect) {
    RasterRect r;
    if (!Clip(rect, mWidth, mHeight, r)) return;
    // The values' memory holds pairs of signed 16-bit offsets meanwhile.
    s16* d = reinterpret_cast<s16*>(mValues);
    // Capped so that an offset fits 16 bits and the sum of two squares, about 2.05 billion, still
    // fits an int.
    const s16 far = s16(std::min(mWidth, 32000)), farY = s16(std::min(mHeight, 32000));
    auto at = [&](int x, int y) { return d + 2 * (y * mStride + x); };
    auto len2 = [](int dx, int dy) { return dx * dx + dy * dy; };
    // Neighbours outside the rect read as (width, height), never as the map's other contents.
    auto take = [&](s16* p, int nx, int ny, int ddx, int ddy) {
        if (nx < r.x0 || nx >= r.x1 || ny < r.y0 || ny >= r.y1) return;
        const s16* n = at(nx, ny);
        // An offset points from a source pixel to this one, so a step down adds 1 to y and a step
        // right adds 1 to x. With a set pixel at (2, 2), pixel (3, 2) gets (1, 0) from its left,
        // and (3, 3) gets (1, 1) from above, a distance of about 1.41. The current offset wins
        // ties.
        const int cx = n[0] + ddx, cy = n[1] + ddy;
        if (len2(cx, cy) < len2(p[0], p[1])) p[0] = s16(cx), p[1] = s16(cy);
    };
    // All pixels are seeded before the sweeps, since these read neighbours on both sides and the
    // memory still holds floats.
    for (int y = r.y0; y < r.y1; ++y) {
        for (int x = r.x0; x < r.x1; ++x) {
            s16* p = at(x, y);
            const bool set = sampler.GetSample(x, y);
            p[0] = set ? 0 : far;
            p[1] = set ? 0 : farY;
        }
    }
    // The downward sweep carries offsets from above and from the left, then a second run along the
    // same row carries them from the right. The upward sweep below does the mirror image, so
    // offsets can spread in all directions.
    for (int y = r.y0; y < r.y1; ++y) {
        for (int x = r.x0; x < r.x1; ++x) {
            s16* p = at(x, y);
            take(p, x, y - 1, 0, 1);
            take(p, x - 1, y, 1, 0);
        }
        for (int x = r.x1 - 2; x >= r.x0; --x) take(at(x, y), x + 1, y, -1, 0);
    }
    for (int y = r.y1 - 1; y >= r.y0; --y) {
        for (int x = r.x1 - 1; x >= r.x0; --x) {
            s16* p = at(x, y);
            take(p, x, y + 1, 0, -1);
            take(p, x + 1, y, -1, 0);
        }
        for (int x = r.x0 + 1; x < r.x1; ++x) take(at(x, y), x - 1, y, 1, 0);
    }
    for (int y = r.y0; y < r.y1; ++y) {
        for (int x = r.x0; x < r.x1; ++x) {
            const s16* p = at(x, y);
            // The pair is read in full before the float replaces it. Both take 4 bytes at the same
            // index, so the pairs of later pixels are still intact.
            const float v = std::sqrt(float(len2(p[0], p[1])));
            mValues[y * mStride + x] = v;
        }
    }
}

// ---- BitMap32 ----

void BitMap32::Initialize(int width, int height, u32* pixels, int stride) {
    mWidth = width, mHeight = height, mPixels = pixels, mStride = stride;
}

void BitMap32::AddAllocation(IVinylSystemAllocator* allocator) {
    // Registers the address of the pixel pointer, which the allocator fills in later. The size
    // comes from stride and height, so Initialize must run first, and the bitmap must not move
    // while it is registered.
    allocator->AddAllocation(reinterpret_cast<void**>(&mPixels), u32(mStride * mHeight * 4), 1024);
}

void BitMap32::Clear() {
    // Goes row by row so that pixels between the width and the stride are left alone.
    for (int y = 0; y < mHeight; ++y) std::memset(mPixels + y * mStride, 0, size_t(mWidth) * 4);
}

void BitMap32::SetPixel(int x, int y, u32 colour) {
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return;
    mPixels[y * mStride + x] = colour;
}

void BitMap32::CompositeFill(const ISamplerFilter* sampler, ColorPlat colour, const RasterRect* rect, bool mirror) {
    RasterRect r;
    if (sampler == nullptr || !Clip(rect, mWidth, mHeight, r)) return;
    auto put = [&](int x, int y, u32 v) {
        mPixels[y * mStride + x] = v;
        // The mirror receives the finished pixel instead of being blended itself: in a 64-wide map
        // column 10 also writes column 53. Keep a mirrored rect within one half, or the loop later
        // reads pixels that it has already mirrored.
        if (mirror) mPixels[y * mStride + (mWidth - 1 - x)] = v;
    };
    // The sampler tells its kind by which of these getters returns non-null. The box filter has
    // partial coverage and must blend; the other three are on or off and overwrite the pixel.
    if (const Sampler4XAABoxFilter* box = sampler->GetSampler4XAABoxFilter()) {
        for (int y = r.y0; y < r.y1; ++y)
            for (int x = r.x0; x < r.x1; ++x) {
                // A zero sample leaves the pixel, but the mirror still takes it.
                const int s = box->GetSample(x, y);
                put(x, y, s != 0 ? Blend(mPixels[y * mStride + x], colour, float(s) / 256.0f) : mPixels[y * mStride + x]);
            }
        return;
    }
    const Sampler4XAAMinFilter* mn = sampler->GetSampler4XAAMinFilter();
    const Sampler4XAAMaxFilter* mx = sampler->GetSampler4XAAMaxFilter();
    const Sampler4XAANoFilter* no = sampler->GetSampler4XAANoFilter();
    if (mn == nullptr && mx == nullptr && no == nullptr) return;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
            const bool set = mn ? mn->GetSample(x, y) : mx ? mx->GetSample(x, y) : no->GetSample(x, y) != 0;
            if (set) put(x, y, colour);
        }
}

void BitMap32::CompositeFill(const FloatMap* map, ColorPlat colour, int dx, int dy, const RasterRect* rect, bool mirror) {
    RasterRect r;
    if (!Clip(rect, mWidth, mHeight, r)) return;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
            float v = map->GetPixel(x + dx, y + dy);
            // Cuts off the faint tail of a blur. A weight of 0 gives the pixel back unchanged, and
            // a mirror still takes it.
            if (v < 0.1f) v = 0.0f;
            const u32 out = Blend(mPixels[y * mStride + x], colour, v);
            mPixels[y * mStride + x] = out;
            if (mirror) mPixels[y * mStride + (mWidth - 1 - x)] = out;
        }
}

void BitMap32::CompositeDistanceBlendedFill(const FloatMap* map, int dx, int dy, float d0, float d1, bool edge,
                                            ColorPlat colour, const Sampler4XAAMinFilter& sampler,
                                            const RasterRect* rect, bool mirror) {
    RasterRect r;
    if (!Clip(rect, mWidth, mHeight, r)) return;
    const float a = float(ColorA(colour)) / 255.0f;
    // The weight is 1 from d0 upwards and falls to 0 over a distance of |d0 - d1| below it, along
    // a curve that is flat near d0. With d0 = 10 and d1 = 2, a distance of 6 gives (64 - 16) / 64
    // = 0.75.
    const float span2 = (d0 - d1) * (d0 - d1);
    // When both distances coincide the division would fail, so a huge factor turns the ramp into a
    // step at d0.
    const float k = std::fabs(d0 - d1) < 0.0001f ? 1e12f : 1.0f / span2;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
            if (!sampler.GetSample(x, y)) continue;
            const float v = map->GetPixel(x + dx, y + dy);
            float t = std::clamp(k * (span2 + (v - d0) * std::fabs(v - d0)), 0.0f, 1.0f);
            if (edge) t = 1.0f - t;
            const u32 out = Blend(mPixels[y * mStride + x], colour, t * a);
            mPixels[y * mStride + x] = out;
            if (mirror) mPixels[y * mStride + (mWidth - 1 - x)] = out;
        }
}

void BitMap32::CompositeGradient(const Sampler4XAABoxFilter& sampler, const GradientEffect* g, const RasterRect* rect,
                                 bool mirror) {
    // Taken from the rect before clipping, so a shape partly off the target keeps the same
    // gradient.
    const float W = float(rect->x1 - rect->x0), H = float(rect->y1 - rect->y0);
    const float x0 = float(rect->x0), y0 = float(rect->y0), x1 = float(rect->x1), y1 = float(rect->y1);
    RasterRect r;
    if (!Clip(rect, mWidth, mHeight, r) || !std::isfinite(g->mAngle)) return;
    // The angle is in degrees and runs the other way round: 30 becomes 330. The remainder keeps
    // its sign, so -90 gives 450, and one subtraction always brings the value below 360.
    float beta = 360.0f - std::fmod(g->mAngle, 360.0f);
    if (beta >= 360.0f) beta -= 360.0f;
    int quadrant = 0;
    // Folds the angle into 0 to 90 degrees and notes the quadrant, which later picks the starting
    // corner and the signs: 330 becomes 30 in quadrant 3.
    if (beta < 90.0f) quadrant = 0;
    else if (beta < 180.0f) quadrant = 1, beta = 180.0f - beta;
    else if (beta < 270.0f) quadrant = 2, beta = beta - 180.0f;
    else quadrant = 3, beta = 360.0f - beta;
    const float rad = beta * 3.14159265f / 180.0f;
    const float tanB = std::tan(rad);
    float px, py, vx, vy;
    // Decides whether the line through the rect's middle meets the top and bottom edges or the
    // left and right ones. For 200 by 100 at 45 degrees it meets top and bottom, inset by s = 50,
    // and runs from (x0 + 50, y0) by (100, 100). The cosine test catches 90 degrees, where the
    // tangent is huge and may have either sign.
    if (std::fabs(std::cos(rad)) < 0.0001f || W * tanB > H) {
        const float s = (W - H / tanB) / 2.0f;
        switch (quadrant) {
        case 0: px = x0 + s, py = y0, vx = W - 2 * s, vy = H; break;
        case 1: px = x1 - s, py = y0, vx = 2 * s - W, vy = H; break;
        case 2: px = x1 - s, py = y1, vx = 2 * s - W, vy = -H; break;
        default: px = x0 + s, py = y1, vx = W - 2 * s, vy = -H; break;
        }
    } else {
        const float s = (H - W * tanB) / 2.0f;
        switch (quadrant) {
        case 0: px = x0, py = y0 + s, vx = W, vy = H - 2 * s; break;
        case 1: px = x1, py = y0 + s, vx = -W, vy = H - 2 * s; break;
        case 2: px = x1, py = y1 - s, vx = -W, vy = 2 * s - H; break;
        default: px = x0, py = y1 - s, vx = W, vy = 2 * s - H; break;
        }
    }
    px += g->mCentreX * W;
    py += g->mCentreY * H;
    const float L = std::sqrt(vx * vx + vy * vy);
    // Written this way round so that a length that is not a number is refused as well as zero.
    if (!(L > 0.0f)) return;
    const float dx = vx / L, dy = vy / L;
    auto ramp = [](float u, float start, float end) {
        // Equal ends make a hard step instead of a division by zero. A start above the end is fine
        // and runs the ramp backwards.
        if (end == start) return u >= start ? 1.0f : 0.0f;
        return std::clamp((u - start) / (end - start), 0.0f, 1.0f);
    };
    auto lerp = [](u32 c0, u32 c1, float t) {
        const float lo = float(std::min(c0, c1)), hi = float(std::max(c0, c1));
        return std::clamp(float(c0) + (float(c1) - float(c0)) * t, lo, hi);
    };
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
            const int s = sampler.GetSample(x, y);
            if (s == 0) continue;
            // The position along the gradient line: 0 at its start, 1 at its end. In the 200 by
            // 100 example, a pixel 50 right of and 50 below the start gives 0.5.
            const float u = ((float(x) - px) * dx + (float(y) - py) * dy) / L;
            // Colour and alpha have separate ranges, so the fade can begin and end elsewhere than
            // the colour change.
            const float t1 = ramp(u, g->mColourStart, g->mColourEnd), t2 = ramp(u, g->mAlphaStart, g->mAlphaEnd);
            const float R = lerp(ColorR(g->mColour0), ColorR(g->mColour1), t1);
            const float G = lerp(ColorG(g->mColour0), ColorG(g->mColour1), t1);
            const float Bc = lerp(ColorB(g->mColour0), ColorB(g->mColour1), t1);
            const float A = lerp(ColorA(g->mColour0), ColorA(g->mColour1), t2);
            const float f = float(s) * A / (256.0f * 255.0f);
            const u32 colour = MakeColorPlat(u32(A), u32(R), u32(G), u32(Bc));
            const u32 out = Blend(mPixels[y * mStride + x], colour, f);
            mPixels[y * mStride + x] = out;
            if (mirror) mPixels[y * mStride + (mWidth - 1 - x)] = out;
        }
}

// ---- 256 colours ----

int HistFindIndexFromColor(ColorPlat c) {
    // Packs 2 bits of alpha and 4 each of green, red and blue into a 14-bit cell number. Alpha
    // 255, green 0x80, red 0x40 and blue 0x10 give 12288 + 2048 + 64 + 1 = 14401.
    return int((ColorA(c) >> 6) * 4096 + (ColorG(c) >> 4) * 256 + (ColorR(c) >> 4) * 16 + (ColorB(c) >> 4));
}

u32 HistFindColorFromIndex(int i) {
    // Returns the lowest colour of the cell, so the low bits are lost: cell 14401 gives alpha 192,
    // not 255. CompressTo8Bit scales the palette up at the end to make up for this.
    return MakeColorPlat(u32((i >> 12) & 3) * 64, u32((i >> 4) & 15) * 16, u32((i >> 8) & 15) * 16, u32(i & 15) * 16);
}

namespace {

// The class with the most used cells; the lowest on ties.
int HistFindLargestIndex(const HistEntry* hist, int classes) {
    static int sUsed[256];
    std::fill(sUsed, sUsed + classes, 0);
    for (int i = 0; i < kHistCells; ++i)
        if (hist[i].mCount > 0) ++sUsed[hist[i].mClass];
    int best = 0;
    for (int k = 1; k < classes; ++k)
        if (sUsed[k] > sUsed[best]) best = k;
    return best;
}

// Per channel the integer mean of the class's used cells' base colours; black when empty.
u32 HistFindMedian(const HistEntry* hist, int cls) {
    u64 sum[4] = {}, n = 0;
    for (int i = 0; i < kHistCells; ++i) {
        if (hist[i].mCount <= 0 || hist[i].mClass != cls) continue;
        // Each used cell weighs the same, however many pixels fall into it.
        for (int c = 0; c < 4; ++c) sum[c] += Channel(hist[i].mColour, c * 8);
        ++n;
    }
    if (n == 0) return 0;
    u32 out = 0;
    for (int c = 0; c < 4; ++c) out |= u32(sum[c] / n) << (c * 8);
    return out;
}

int L1(u32 a, u32 b) {
    int d = 0;
    for (int c = 0; c < 32; c += 8) d += std::abs(int(Channel(a, c)) - int(Channel(b, c)));
    return d;
}
int L2(u32 a, u32 b) {
    int d = 0;
    for (int c = 0; c < 32; c += 8) {
        const int e = int(Channel(a, c)) - int(Channel(b, c));
        d += e * e;
    }
    return d;
}

// Finds the used cell of the class farthest from m; the lowest cell wins ties. If no cell differs
// from m, the result is 0.
u32 HistFindMaxDistFrom(const HistEntry* hist, int cls, u32 m) {
    u32 best = 0;
    int bestD = 0;
    for (int i = 0; i < kHistCells; ++i) {
        if (hist[i].mCount <= 0 || hist[i].mClass != cls) continue;
        const int d = L1(hist[i].mColour, m);
        if (d > bestD) bestD = d, best = hist[i].mColour;
    }
    return best;
}

// Splits a class by a plane between m and m2: cells nearer to m move to the new class, while ties
// and cells nearer to m2 stay.
void HistReclassify(HistEntry* hist, int from, int to, u32 m, u32 m2) {
    for (int i = 0; i < kHistCells; ++i) {
        if (hist[i].mCount <= 0 || hist[i].mClass != from) continue;
        if (L2(hist[i].mColour, m) < L2(hist[i].mColour, m2)) hist[i].mClass = to;
    }
}

} // namespace

bool BitMap32::CompressTo8Bit(unsigned char* indices, u32* palette, int n, HistEntry* hist, int scratchSize) {
    // The limit of 256 keeps each class number within a byte and within the table of class counts.
    if (hist == nullptr || scratchSize < kHistBytes || n < 1 || n > 256) return false;
    for (int i = 0; i < kHistCells; ++i) hist[i] = {HistFindColorFromIndex(i), 0, 0};
    for (int y = 0; y < mHeight; ++y)
        for (int x = 0; x < mWidth; ++x) ++hist[HistFindIndexFromColor(mPixels[y * mStride + x])].mCount;
    if (gCarHooks.mUpdateEssentials != nullptr) gCarHooks.mUpdateEssentials();
    int used = 0;
    for (int i = 0; i < kHistCells; ++i) used += hist[i].mCount > 0;
    // With fewer used cells than palette entries, each cell gets an entry of its own and the rest
    // stay 0.
    if (used < n) {
        std::fill(palette, palette + n, 0u);
        int k = 0;
        for (int i = 0; i < kHistCells; ++i) {
            if (hist[i].mCount == 0) continue;
            hist[i].mClass = k;
            palette[k++] = hist[i].mColour;
        }
    } else {
        // All cells start in class 0 and each round splits one class in two, so n - 1 rounds make
        // n classes. The class with the most used cells is split, since it covers the widest
        // variety.
        for (int k = 1; k < n; ++k) {
            const int L = HistFindLargestIndex(hist, k);
            const u32 m = HistFindMedian(hist, L);
            const u32 f = HistFindMaxDistFrom(hist, L, m);
            u32 m2 = 0;
            for (int c = 0; c < 32; c += 8) {
                // Moves the mean one step towards the farthest colour, which gives the split its
                // direction. The step is never 0: a channel mean of 100 goes to 101 for 160, and
                // to 99 for 100 or less.
                const int step = Channel(f, c) > Channel(m, c) ? 1 : -1;
                m2 |= u32(std::clamp(int(Channel(m, c)) + step, 0, 255)) << c;
            }
            HistReclassify(hist, L, k, m, m2);
        }
        for (int k = 0; k < n; ++k) palette[k] = HistFindMedian(hist, k);
    }
    for (int y = 0; y < mHeight; ++y)
        for (int x = 0; x < mWidth; ++x)
            indices[y * mWidth + x] = u8(hist[HistFindIndexFromColor(mPixels[y * mStride + x])].mClass);
    for (int k = 0; k < n; ++k) {
        const u32 c = palette[k];
        // Stretches cell colours back to the full range: the highest alpha step, 192, and the
        // highest colour step, 240, both become 255, and 0 stays 0.
        palette[k] = MakeColorPlat(std::min(u32(float(ColorA(c)) * 1.328125f), 255u),
                                   std::min(u32(float(ColorR(c)) * 1.0625f), 255u),
                                   std::min(u32(float(ColorG(c)) * 1.0625f), 255u),
                                   std::min(u32(float(ColorB(c)) * 1.0625f), 255u));
    }
    return true;
}

// ---- BitMap8 ----

void BitMap8::Initialize(int width, int height, unsigned char* pixels, int stride, int index) {
    mWidth = width, mHeight = height, mPixels = pixels, mStride = stride, mIndex = index;
}

void BitMap8::AddAllocation(IVinylSystemAllocator* allocator) {
    // One byte per pixel here, so the size is not multiplied by 4 as in the 32-bit map.
    allocator->AddAllocation(reinterpret_cast<void**>(&mPixels), u32(mStride * mHeight), 1024);
}

void BitMap8::Clear() {
    for (int y = 0; y < mHeight; ++y) std::memset(mPixels + y * mStride, 0, size_t(mWidth));
}

// The colour argument is ignored: the map stores its own palette index.
void BitMap8::CompositeFill(const ISamplerFilter* sampler, ColorPlat, const RasterRect* rect, bool mirror) {
    RasterRect r;
    if (sampler == nullptr || !Clip(rect, mWidth, mHeight, r)) return;
    const Sampler4XAABoxFilter* box = sampler->GetSampler4XAABoxFilter();
    const Sampler4XAAMinFilter* mn = sampler->GetSampler4XAAMinFilter();
    const Sampler4XAAMaxFilter* mx = sampler->GetSampler4XAAMaxFilter();
    const Sampler4XAANoFilter* no = sampler->GetSampler4XAANoFilter();
    if (!box && !mn && !mx && !no) return;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
            // An index can't be blended, so any coverage at all, even one of four bits, writes it
            // in full.
            const bool set = box ? box->GetSample(x, y) != 0
                             : mn ? mn->GetSample(x, y)
                             : mx ? mx->GetSample(x, y)
                                  : no->GetSample(x, y) != 0;
            if (!set) continue;
            mPixels[y * mStride + x] = u8(mIndex);
            if (mirror) mPixels[y * mStride + (mWidth - 1 - x)] = u8(mIndex);
        }
}

} // namespace VinylSystem
