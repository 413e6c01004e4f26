// Composing a car's skin over many small tasks through the vector
// rasteriser, lending dummy skins by checksum, and tinting wheel rims.
#include "cars/skins/skin_composition.h"

#include "cars/data/ride_info.h"
#include "cars/loading/car_build_hooks.h"
#include "cars/skins/skin_region_db.h"
#include "cars/skins/vinyl_data.h"
#include "foundation/base/bprintf.h"
#include "foundation/base/name_hash.h"
#include "foundation/base/ticker.h"
#include "platform/gx/gx.h"
#include "render/assets/texture_pack.h"
#include "render/assets/texture_plat.h"
#include "render/engine/render_state.h"
#include "render/render_sync.h"

#include <algorithm>
#include <cstring>

// Draws a ride's vinyl layers into a shared composite texture, then converts the result to the
// format of the ride's own skin texture, one small step at a time. A caller takes a dummy skin,
// which the ride's composite skin hash must then name, loads the temporary textures, calls
// Initialize to plan the job and calls DoTask until it returns 2. Advance picks the next state,
// RunTask carries it out, and the rasterisation manager keeps the images locked from a layer's
// start to its end. Checksums record which pixels a dummy skin or a lower-layer cache already
// holds, with 0 marking an empty cache. Rims are tinted separately, in a single call.
CarSkinManager gCarSkinManager;

namespace {

namespace Tex = SkinTextures;
using VinylSystem::ColorPlat;

constexpr float kTimeLimitOneFrame = 100.0f; // twkTimeLimitOneFrame, ms
constexpr u32 kWheelTextureKey = 0x10C98090u;

// Hash 0 stands for no texture and gives null without a lookup.
TextureInfo* Find(u32 hash) { return hash ? GetTextureInfo(hash, false, false) : nullptr; }

// Locked palettes hold alpha, blue, green, red from the top byte; the skin
// works in ARGB. The swap is its own inverse.
u32 SwapRedBlue(u32 c) { return (c & 0xFF00FF00u) | ((c & 0xFFu) << 16) | ((c >> 16) & 0xFFu); }

// A locked palette as ARGB words; written back (as the texture's own words) on destruction.
class LockedPalette {
public:
    // A null texture or a refused lock leaves mWords null, so users test Words() before touching
    // the palette. Otherwise 256 words are converted whatever the palette's size, so the locked
    // palette must hold that many.
    explicit LockedPalette(TextureInfo* t) : mTexture(t), mWords(t ? TextureInfoPlatInterface::LockPalette(t) : nullptr) {
        // For example 0x80112233 becomes 0x80332211: the top byte and green stay, the other two
        // trade places.
        if (mWords)
            for (int i = 0; i < 256; ++i) mWords[i] = SwapRedBlue(mWords[i]);
    }
    // The write-back happens at the end of the scope, so a block that needs the palette finished
    // before its next step must close first.
    ~LockedPalette() {
        if (!mWords) return;
        for (int i = 0; i < 256; ++i) mWords[i] = SwapRedBlue(mWords[i]);
        TextureInfoPlatInterface::UnlockPalette(mTexture, mWords);
    }
    // A copy would swap the words back a second time and unlock the palette twice.
    LockedPalette(const LockedPalette&) = delete;
    LockedPalette& operator=(const LockedPalette&) = delete;
    u32* Words() const { return mWords; }

private:
    TextureInfo* mTexture;
    u32* mWords;
};

// Bytes per pixel. Every format other than the 8-bit one counts as four.
int Bpp(int format) { return format == kSkinFormat8 ? 1 : 4; }

// 32-bit texture pixels are the bytes A, R, G, B in memory, whatever the
// host's word order; the rasteriser's images are native ARGB words.
u32 LoadARGB(const u8* p) { return (u32(p[0]) << 24) | (u32(p[1]) << 16) | (u32(p[2]) << 8) | u32(p[3]); }
// The bytes are written from the top down, so 0x80112233 lands in memory as 80 11 22 33 on any
// host.
void StoreARGB(u8* p, u32 c) { p[0] = u8(c >> 24), p[1] = u8(c >> 16), p[2] = u8(c >> 8), p[3] = u8(c); }

// Adds a hash once. Zero, a duplicate, or a hash that arrives when the table is full is dropped
// without a sign to the caller, whose count then stays the same.
void AddHash(u32* table, int& count, int capacity, u32 hash) {
    if (hash == 0 || count >= capacity) return;
    for (int i = 0; i < count; ++i)
        if (table[i] == hash) return;
    table[count++] = hash;
}

} // namespace

// Returns 0 for a null texture, one without platform data, or a format the skin code does not
// handle.
int GetSkinTextureFormat(const TextureInfo* t) {
    if (t == nullptr || t->mPlatInfo.Get() == nullptr) return 0;
    switch (t->mPlatInfo->GetTexFormat()) {
    case GX_TF_C8: return kSkinFormat8;
    case GX_TF_RGBA8: return kSkinFormat32;
    case GX_TF_CMPR: return kSkinFormat34;
    default: return 0;
    }
}

// An entry takes two bytes in mPaletteSize, so 512 bytes make the 256 entries that the compression
// steps insist on. A texture without a palette has 0.
int GetNumPaletteEntries(const TextureInfo* t) { return t && t->HasPalette() ? int(t->mPaletteSize / 2) : 0; }

// ---- dummy skins ----

void SkinAllocationManager::Init() {
    const struct {
        const char* mPrefix;
        int mCount;
        SkinAllocType mType;
    } families[] = {{"DUMMY_SKIN", 8, SKIN_NORMAL}, {"DUMMY_SKIN_FE", 2, SKIN_FRONT_END}, {"DUMMY_SKIN_LITE", 30, SKIN_LIGHT}};
    // n runs on across the families, and kNumSkins caps the total so that the table cannot
    // overflow.
    int n = 0;
    for (const auto& f : families)
        for (int i = 1; i <= f.mCount && n < kNumSkins; ++i) {
            char number[12];
            bSNPrintf(number, int(sizeof number), "%d", i);
            // The number's hash is seeded with the prefix's hash, so the pair is hashed without
            // joining the strings. Checksum and reference count start at 0.
            mTable[n++] = {bStringHash(number, bStringHash(f.mPrefix)), 0, f.mType, 0};
        }
    mCount = n;
    // Bubble sort: equal hashes keep their order.
    for (int i = 0; i < mCount; ++i)
        for (int j = 0; j + 1 < mCount - i; ++j)
            if (mTable[j + 1].mNameHash < mTable[j].mNameHash) std::swap(mTable[j], mTable[j + 1]);
}

void SkinAllocationManager::Reset() {
    // Names and types stay, so the table remains sorted and usable. References already lent out
    // are forgotten.
    for (int i = 0; i < mCount; ++i) mTable[i].mChecksum = 0, mTable[i].mRefCount = 0;
}

SkinAllocationManager::SkinAllocInfo* SkinAllocationManager::Find(u32 hash) {
    return VinylSystem::FindInSortedTable(mTable, 0, mCount, hash);
}

u32 SkinAllocationManager::AllocateSkinWithChecksum(SkinAllocType type, u32 checksum) {
    // The reference count is not tested here, so a skin that was released but still carries the
    // right checksum is taken up again without being redrawn. Rides whose layers give the same
    // checksum share one skin, with a reference each.
    for (int i = 0; i < mCount; ++i)
        if (mTable[i].mType == type && mTable[i].mChecksum == checksum) {
            ++mTable[i].mRefCount;
            return mTable[i].mNameHash;
        }
    // No skin has these pixels yet. The one taken keeps its old checksum until the finished image
    // is copied into it, which is how Initialize knows that it must be drawn.
    return AllocateSkin(type);
}

u32 SkinAllocationManager::AllocateSkin(SkinAllocType type) {
    // Takes the first skin of the type that nobody holds, in hash order. When all of them are lent
    // out the result is 0, which Initialize treats as having no skin to draw.
    for (int i = 0; i < mCount; ++i)
        if (mTable[i].mType == type && mTable[i].mRefCount == 0) {
            mTable[i].mRefCount = 1;
            return mTable[i].mNameHash;
        }
    return 0;
}

void SkinAllocationManager::DeAllocateSkin(u32 hash) {
    // An unknown hash is ignored and the count stops at 0. The checksum is left in place, so a
    // later ride with the same layers can reuse the pixels.
    if (SkinAllocInfo* s = Find(hash); s && s->mRefCount > 0) --s->mRefCount;
}

bool SkinAllocationManager::SkinChecksumMatch(u32 hash, u32 checksum) {
    // A hash that is not in the table never matches, so such a skin counts as not yet drawn.
    const SkinAllocInfo* s = Find(hash);
    return s && s->mChecksum == checksum;
}

void SkinAllocationManager::UpdateChecksum(u32 hash, u32 checksum) {
    if (SkinAllocInfo* s = Find(hash)) s->mChecksum = checksum;
}

// Marks the pixels as gone while the references stay, since the rides that hold the skin still
// name it.
void SkinAllocationManager::ResetChecksum(u32 hash) { UpdateChecksum(hash, 0); }

// ---- rasterisation set-up ----

bool RasterizationManager::ReadLayer(RideInfo* ride, int layer, RasterizationLayer& out, VinylSystem::Vinyl*& vinyl,
                                     VinylSystem::VinylTransform& transform) {
    // A null ride, a layer it does not have or a vinyl that cannot be found gives false. RunTask
    // then goes past that layer instead of ending the whole job.
    if (ride == nullptr || !ride->GetRasterizationLayer(layer, out)) return false;
    vinyl = gVinylManager.GetVinyl(out.mPartNameHash);
    if (vinyl == nullptr) return false;
    // A whole-skin vinyl gets its transform from the layer's quad and the vinyl's aspect ratio.
    // Any other layer brings its own transform.
    transform = out.mWholeSkin ? out.mQuad.FitVinylToQuad(gVinylManager.GetVinylAspectRatio(out.mPartNameHash))
                               : out.mTransform;
    bVector2 scale(1.0f, 1.0f);
    const char* type = GetCarTypeName(ride->Type());
    // The car type's skin scale is applied about the centre. A type without an entry in the region
    // database leaves the transform unscaled.
    if (type && TheSkinRegionDatabase.GetSkinScale(bStringHash(type), scale))
        transform = VinylSystem::VinylTransform::CreateScaleFromCentre(scale.x, scale.y) * transform;
    return true;
}

bool RasterizationManager::InitializeBuffers(VinylSystem::Rasterizer& r, bool withBlendBuffer) {
    // The order must match the texture slots that follow kBlendTex, because the slot is computed
    // as kBlendTex + i.
    const u32 hashes[] = {Tex::kBlend, Tex::kFill, Tex::kLine, Tex::kStroke};
    for (int i = 0; i < 4; ++i) {
        const int slot = kBlendTex + i;
        // Fast drawing does without the blend buffer, so its texture is neither locked nor needed.
        if (slot == kBlendTex && !withBlendBuffer) continue;
        TextureInfo* t = Find(hashes[i]);
        u8* image = t ? TextureInfoPlatInterface::LockImage(t) : nullptr;
        // Finalize unlocks what was locked so far, including the target that the caller recorded
        // before this call.
        if (image == nullptr) return Finalize(), false;
        // Recorded before the rasteriser is given the buffer, so that Finalize also unlocks an
        // image whose buffer is refused below.
        mTextures[slot] = t;
        mImages[slot] = image;
        const int size = int(t->mImageSize);
        const bool ok = slot == kBlendTex  ? r.SetBlendBuffer(image, size)
                        : slot == kFillTex ? r.SetFillBuffer(image, size)
                        : slot == kLineTex ? r.SetLineBuffer(image, size)
                                           : r.SetStrokeBuffer(image, size);
        if (!ok) return Finalize(), false;
    }
    return true;
}

bool RasterizationManager::Initialize(TextureInfo* target, int width, int height, RideInfo* ride, int layer, bool fast) {
    // The drawn area may be smaller than the texture but not larger.
    if (target == nullptr || width > target->mWidth || height > target->mHeight) return false;
    RasterizationLayer l;
    VinylSystem::Vinyl* vinyl = nullptr;
    VinylSystem::VinylTransform transform;
    if (!ReadLayer(ride, layer, l, vinyl, transform)) return false;
    u8* image = TextureInfoPlatInterface::LockImage(target);
    if (image == nullptr || target->mImageSize < u32(width) * u32(height) * 4u) return false;
    // The target has to be in the tables before InitializeBuffers runs, because a failure there
    // relies on Finalize to unlock it. After success the images stay locked across the RASTERIZE
    // steps until END_LAYER.
    mTextures[kTarget] = target;
    mImages[kTarget] = image;
    mBitMap32.Initialize(width, height, reinterpret_cast<u32*>(image), width);
    mRasterizer.Initialize(width, height);
    if (!InitializeBuffers(mRasterizer, !fast)) return false;
    // At most four colours are replaced, however many the layer lists.
    mRasterizer.SetReplacementColors(l.mSourceColours, l.mTargetColours, std::min(l.mNumColours, 4));
    mRasterizer.SetTarget(&mBitMap32);
    mRasterizer.SetVinyl(vinyl);
    mRasterizer.SetTransform(transform);
    mRasterizer.SetMirror(l.mMirror != 0);
    mRasterizer.SetFast(fast);
    mRasterizer.SetFastColor(l.mContrastColour);
    return true;
}

bool RasterizationManager::InitializeCompressed(TextureInfo* target, int width, int height, RideInfo* ride, int layer,
                                                unsigned char paletteIndex, ColorPlat& previewOut) {
    if (target == nullptr || width > target->mWidth || height > target->mHeight) return false;
    RasterizationLayer l;
    VinylSystem::Vinyl* vinyl = nullptr;
    VinylSystem::VinylTransform transform;
    if (!ReadLayer(ride, layer, l, vinyl, transform)) return false;
    // Passed out before any texture is locked, because the pixels drawn here are palette indices
    // and the colour itself reaches the palette separately, through mOpenColours.
    previewOut = l.mContrastColour;
    u8* image = TextureInfoPlatInterface::LockImage(target);
    // One byte a pixel is enough here: on the paletted path the composite texture holds indices,
    // not ARGB words.
    if (image == nullptr || target->mImageSize < u32(width) * u32(height)) return false;
    mTextures[kTarget] = target;
    mImages[kTarget] = image;
    mBitMap8.Initialize(width, height, image, width, paletteIndex);
    mRasterizer.Initialize(width, height);
    if (!InitializeBuffers(mRasterizer, false)) return false;
    // No colours are replaced, since the layer is drawn with the one index given to mBitMap8.
    mRasterizer.SetReplacementColors(nullptr, nullptr, 0);
    mRasterizer.SetTarget(&mBitMap8);
    mRasterizer.SetVinyl(vinyl);
    mRasterizer.SetTransform(transform);
    mRasterizer.SetMirror(l.mMirror != 0);
    mRasterizer.SetFast(true);
    return true;
}

void RasterizationManager::Finalize() {
    // Slots without an image are passed over and the tables are cleared afterwards, so calling
    // this twice or with nothing locked does no harm. It must not run while a layer is still being
    // rasterised, as it takes away the images being drawn into.
    for (int i = 0; i < kNumTextures; ++i)
        if (mImages[i] && mTextures[i]) TextureInfoPlatInterface::UnlockImage(mTextures[i]);
    std::memset(mTextures, 0, sizeof mTextures);
    std::memset(mImages, 0, sizeof mImages);
}

// ---- texture helpers ----

bool FillTexture(TextureInfo* t, ColorPlat colour) {
    if (t == nullptr) return true;
    const int format = GetSkinTextureFormat(t);
    u8* image = TextureInfoPlatInterface::LockImage(t);
    if (image == nullptr) return true;
    const u32 pixels = u32(t->mWidth) * u32(t->mHeight);
    if (format == kSkinFormat32) {
        // The count is capped by the image size, so a texture with less storage than its
        // dimensions suggest is not overrun. The words are in native order, as the rasteriser's
        // images are.
        const u32 n = std::min(pixels, t->mImageSize / 4);
        for (u32 i = 0; i < n; ++i) std::memcpy(image + 4 * i, &colour, 4);
    } else if (format == kSkinFormat8) {
        // Every pixel gets index 0 and only entry 0 takes the colour. The other palette entries
        // keep their values.
        std::memset(image, 0, std::min(pixels, t->mImageSize));
        LockedPalette palette(t);
        if (palette.Words()) palette.Words()[0] = colour;
    } else if (format == kSkinFormat34) {
        // Packs the colour as 5-6-5 bits, dropping fractions and alpha. Pure red gives 31 << 11 =
        // 0xF800, and the block's colour word becomes 0xF800F800.
        const u32 c16 = (u32(31.0f * float(VinylSystem::ColorR(colour)) / 255.0f) << 11) |
                        (u32(63.0f * float(VinylSystem::ColorG(colour)) / 255.0f) << 5) |
                        u32(31.0f * float(VinylSystem::ColorB(colour)) / 255.0f);
        const u32 word = c16 | (c16 << 16), indices = 0xFFFFFFFFu;
        // A block covers 16 pixels in 8 bytes: one colour word and one word of indices.
        const u32 blocks = std::min(pixels / 16, t->mImageSize / 8);
        for (u32 i = 0; i < blocks; ++i) {
            std::memcpy(image + 8 * i, &word, 4);
            std::memcpy(image + 8 * i + 4, &indices, 4);
        }
    }
    TextureInfoPlatInterface::UnlockImage(t);
    return true;
}

bool CopyTexture(TextureInfo* d, TextureInfo* s) {
    // Pixels are copied as they are, with no scaling or conversion, so dimensions and format must
    // agree, and for 8-bit textures the palette size too.
    if (d == nullptr || s == nullptr || d->mWidth != s->mWidth || d->mHeight != s->mHeight) return false;
    const int format = GetSkinTextureFormat(s);
    if (format != GetSkinTextureFormat(d)) return false;
    if (format == kSkinFormat8 && d->mPaletteSize != s->mPaletteSize) return false;
    // The format's image size, never more than either texture holds.
    const u32 bytes = u32(s->mWidth) * u32(s->mHeight) * u32(Bpp(format));
    if (bytes > d->mImageSize || bytes > s->mImageSize) return false;
    u8* to = TextureInfoPlatInterface::LockImage(d);
    u8* from = TextureInfoPlatInterface::LockImage(s);
    if (to && from) std::memcpy(to, from, bytes);
    // Both images are unlocked before the result is tested, so a failed lock leaves nothing held.
    TextureInfoPlatInterface::UnlockImage(s);
    TextureInfoPlatInterface::UnlockImage(d);
    if (to == nullptr || from == nullptr) return false;
    if (format == kSkinFormat8) {
        // Palettes are copied apart from the pixels, as 256 words of 4 bytes. Both are converted
        // on locking and converted back when the block ends.
        LockedPalette src(s), dst(d);
        if (src.Words() && dst.Words()) std::memcpy(dst.Words(), src.Words(), 1024);
    }
    return true;
}

u32 ScaleColours(u32 a, u32 b) {
    u32 out = 0;
    for (int k = 0; k < 4; ++k) {
        // Each byte of a is multiplied by b's as a fraction of 255 and cut to a whole number: 200
        // by 128 gives 100. White as b leaves a unchanged.
        const float ak = float((a >> (8 * k)) & 0xFF), bk = float((b >> (8 * k)) & 0xFF);
        out |= u32(ak * (bk / 255.0f)) << (8 * k);
    }
    return out;
}

u32 GetBlendColour(const u32* colours, const float* weights, int count, bool maxLowByte) {
    u32 sum[4] = {};
    for (int i = 0; i < count; ++i) {
        const float w = weights[i];
        // Weights up to 1/255 are skipped, and written this way the test skips a NaN too.
        if (!(w > 1.0f / 255.0f)) continue;
        // Each product is cut to a whole number before it is added, so two halves of 255 give 127
        // + 127 = 254.
        for (int k = 1; k < 4; ++k) sum[k] += u32(w * float((colours[i] >> (8 * k)) & 0xFF));
        const u32 low = u32(w * float(colours[i] & 0xFF));
        // The lowest byte can take the strongest contribution instead of the sum: with
        // contributions of 100 and 50 it becomes 100, not 150.
        sum[0] = maxLowByte ? std::max(sum[0], low) : sum[0] + low;
    }
    u32 out = 0;
    // Weights may add up to more than 1, so each sum is held to 255 to keep it from spilling into
    // the next byte.
    for (int k = 0; k < 4; ++k) out |= std::min<u32>(sum[k], 255) << (8 * k);
    return out;
}

// ---- the skin manager ----

CarSkinManager::CarSkinManager() {
    mAllocation.mCount = SkinAllocationManager::kNumSkins;
    std::memset(mAllocation.mTable, 0, sizeof mAllocation.mTable);
    // Init builds the table of names first; Reset then clears the state around it without touching
    // the names.
    mAllocation.Init();
    Reset();
}

void CarSkinManager::Reset() {
    mRide = nullptr;
    mCompositeHash = mDestinationHash = mLowerCacheHash = mPalettedCacheHash = 0;
    mFillColour = 0;
    mWidth = mHeight = 0;
    mRenderLowerLayers = mReuseLowerLayers = false;
    mOpenLayer = mLayerEnd = 0;
    mFastVinyl = mRebuildPalettedCache = false;
    mTask = SKIN_TASK_IDLE;
    mLayer = 0;
    mRasterizerReady = false;
    mStepDone = true;
    mPalettedPath = false;
    // Unlike TaskReset, this also empties both lower-layer caches and the dummy skins' checksums,
    // so the next skin is drawn from nothing.
    mLowerCacheChecksum = mPalettedCacheChecksum = 0;
    mOpenColoursUsed = 0;
    mOpenColourCount = 0;
    mFirstOpenColour = 256;
    mOpenColours[0] = mOpenColours[1] = 0;
    mAllocation.Reset();
    mRasterization.Finalize();
}

void CarSkinManager::TaskReset() {
    // Ends the current job and unlocks its images. The cache checksums stay, because the layers
    // already finished in those textures can still serve the next job.
    mTask = SKIN_TASK_IDLE;
    mLayer = 0;
    mStepDone = true;
    mRasterization.Finalize();
}

u32 CarSkinManager::AllocateDummySkin(RideInfo* ride) {
    // A ride with no layers needs no skin of its own and gets 0.
    if (ride == nullptr || ride->GetNumRasterizationLayers() == 0) return 0;
    // A nonzero skin class draws from the light family, which has its own set of skins. The
    // checksum covers all layers, so a change in any of them asks for another skin.
    const auto type = ride->GetSkinClass() != 0 ? SkinAllocationManager::SKIN_LIGHT : SkinAllocationManager::SKIN_NORMAL;
    return mAllocation.AllocateSkinWithChecksum(type, ride->GetRasterizationAllLayersChecksum());
}

void CarSkinManager::DeAllocateDummySkin(RideInfo* ride) {
    // The skin is found by the ride's composite hash, so that must still be the one
    // AllocateDummySkin gave out.
    if (ride) mAllocation.DeAllocateSkin(ride->GetCompositeSkinNameHash());
}

int CarSkinManager::Initialize(RideInfo* ride) {
    mRide = ride;
    mCompositeHash = mDestinationHash = mLowerCacheHash = mPalettedCacheHash = 0;
    mFastVinyl = ride && ride->GetFastVinyl() != 0;
    // Returning 1 with the task idle means that there is nothing to draw, and the next DoTask
    // answers 2. A return of 0 means that a needed texture was not found.
    if (ride == nullptr || ride->HasPreRasterizedLivery()) return TaskReset(), 1;
    const u32 skin = ride->GetCompositeSkinNameHash();
    // A matching checksum means that the skin already shows these layers, drawn for this ride or
    // for another one that shares it.
    if (ride->GetNumRasterizationLayers() == 0 || skin == 0 ||
        mAllocation.SkinChecksumMatch(skin, ride->GetRasterizationAllLayersChecksum()))
        return TaskReset(), 1;
    mDestinationHash = skin;
    TextureInfo* destination = Find(mDestinationHash);
    if (destination == nullptr) return TaskReset(), 0;
    mWidth = destination->mWidth;
    mHeight = destination->mHeight;
    mCompositeHash = Tex::kComposite;
    if (Find(mCompositeHash) == nullptr) return TaskReset(), 0;
    mFillColour = 0;
    const u32 lowerChecksum = ride->GetRasterizationLowerLayersChecksum();
    // While a layer is open for editing, the layers below it are kept in a cache, so that a change
    // to the open one does not redraw them all.
    if (ride->IsVinylLayerOpen() || ride->IsDecalLayerOpen()) {
        mLowerCacheHash = Tex::kLowerCache;
        if (Find(mLowerCacheHash) == nullptr) return TaskReset(), 0;
        // Checksum 0 marks an empty cache, so it must not count as a match even if the ride's
        // checksum is 0 as well.
        mReuseLowerLayers = mLowerCacheChecksum != 0 && mLowerCacheChecksum == lowerChecksum;
        mRenderLowerLayers = !mReuseLowerLayers;
        mRebuildPalettedCache = false;
        mPalettedPath = false;
        // With fast drawing into an 8-bit skin, the open layers are drawn straight into palette
        // indices, which avoids reducing the whole image to 256 colours after each change.
        if (GetSkinTextureFormat(destination) == kSkinFormat8 && mFastVinyl) {
            mPalettedCacheHash = Tex::kPalettedCache;
            if (Find(mPalettedCacheHash) == nullptr) return TaskReset(), 0;
            // The reuse flags are decided again, because on this path the open layers start from
            // the paletted cache and not from the 32-bit one.
            mReuseLowerLayers = mPalettedCacheChecksum != 0 && mPalettedCacheChecksum == lowerChecksum;
            mRenderLowerLayers = !mReuseLowerLayers;
            mRebuildPalettedCache = !mReuseLowerLayers;
            mPalettedPath = true;
        }
        const int open = ride->GetNumOpenRasterizationLayers();
        mOpenLayer = ride->GetOpenRasterizationLayer();
        // Drawing stops after the open layers. With the open layer at 2 and one open, layers 0 and
        // 1 go to the cache and layer 2 is drawn over them.
        mLayerEnd = mOpenLayer + open;
        mOpenColoursUsed = 0;
        mOpenColourCount = std::clamp(open, 0, 2);
        // The open layers take the last palette entries, one each: two open layers get 254 and
        // 255, leaving 0 to 253 for the colours below. At most two colours are kept.
        mFirstOpenColour = 256 - open;
    } else {
        mRenderLowerLayers = mReuseLowerLayers = false;
        mLayerEnd = ride->GetNumRasterizationLayers();
        mPalettedPath = false;
        mRebuildPalettedCache = false;
        mOpenColourCount = 0;
        // No entry is set aside, so the reduction may use the full palette.
        mFirstOpenColour = 256;
    }
    // Only the plan is made here. RunTask advances before it acts, so its first call already
    // performs the step after BEGIN.
    mTask = SKIN_TASK_BEGIN;
    return 1;
}

// Picks the next state from the outcome of the last one. A plain skin runs from CLEAR_COMPOSITE
// through START_LAYER, RASTERIZE and END_LAYER for each layer, then COPY_TO_SKIN and IDLE. With
// lower layers to render, CLEAR_LOWER and the lower layers come first, followed by a copy into the
// composite.
void CarSkinManager::Advance() {
    switch (mTask) {
    case SKIN_TASK_IDLE:
    case SKIN_TASK_COPY_TO_SKIN_PALETTED: mTask = SKIN_TASK_IDLE; break;
    case SKIN_TASK_BEGIN:
        if (mRenderLowerLayers) {
            mTask = SKIN_TASK_CLEAR_LOWER;
            mLayer = 0;
        } else if (mReuseLowerLayers) {
            // The cache already holds the layers below, so counting starts at the open layer.
            mLayer = mOpenLayer;
            mTask = mPalettedPath ? SKIN_TASK_COPY_LOWER_PALETTED : SKIN_TASK_COPY_LOWER;
        } else {
            mTask = SKIN_TASK_CLEAR_COMPOSITE;
            mLayer = 0;
        }
        break;
    case SKIN_TASK_CLEAR_COMPOSITE: mTask = SKIN_TASK_START_LAYER; break;
    case SKIN_TASK_CLEAR_LOWER:
        // An open layer at 0 has nothing beneath it, so the cleared cache is used as it is.
        mTask = mLayer < mOpenLayer      ? SKIN_TASK_START_LOWER_LAYER
                : mRebuildPalettedCache ? SKIN_TASK_COMPRESS_LOWER
                                        : SKIN_TASK_COPY_LOWER;
        break;
    case SKIN_TASK_START_LOWER_LAYER:
    case SKIN_TASK_START_LAYER:
    case SKIN_TASK_START_PALETTED_LAYER:
        // A layer that could not be set up goes directly to END_LAYER, so it is left out and the
        // next one still gets its turn.
        if (mRasterizerReady) {
            mTask = SKIN_TASK_RASTERIZE;
            mStepDone = false;
        } else {
            mTask = SKIN_TASK_END_LAYER;
            mStepDone = true;
        }
        break;
    case SKIN_TASK_COMPRESS_LOWER: mTask = SKIN_TASK_COPY_LOWER_PALETTED; break;
    case SKIN_TASK_RASTERIZE:
        // The state stays at RASTERIZE over as many calls as the rasteriser needs to report that
        // it is done.
        if (!(mRasterizerReady && !mStepDone)) mTask = SKIN_TASK_END_LAYER;
        break;
    case SKIN_TASK_END_LAYER:
        ++mLayer;
        // mRenderLowerLayers stays set for the whole job, so it is the layer number that tells the
        // passes apart. With the open layer at 2, the end of layer 1 moves to the cache copy, and
        // the end of layer 2 falls through to the tests below.
        if (mRenderLowerLayers && mLayer == mOpenLayer)
            mTask = mRebuildPalettedCache ? SKIN_TASK_COMPRESS_LOWER : SKIN_TASK_COPY_LOWER;
        else if (mRenderLowerLayers && mLayer < mOpenLayer)
            mTask = SKIN_TASK_START_LOWER_LAYER;
        else if (mLayer >= mLayerEnd)
            mTask = mPalettedPath ? SKIN_TASK_COPY_TO_SKIN_PALETTED : SKIN_TASK_COPY_TO_SKIN;
        else
            mTask = mPalettedPath && mLayer >= mOpenLayer ? SKIN_TASK_START_PALETTED_LAYER : SKIN_TASK_START_LAYER;
        break;
    case SKIN_TASK_COPY_LOWER: mTask = SKIN_TASK_START_LAYER; break;
    case SKIN_TASK_COPY_LOWER_PALETTED: mTask = SKIN_TASK_START_PALETTED_LAYER; break;
    case SKIN_TASK_COPY_TO_SKIN: mTask = SKIN_TASK_IDLE; break;
    }
}

// Advances and performs one step. The result is 0 for failure, 1 for a step done and 2 when
// nothing is left.
int CarSkinManager::RunTask(float budget) {
    Advance();
    // A failure returns the manager to idle with its images unlocked, so the next call reports 2
    // and does not repeat the failed step.
    auto fail = [this] { TaskReset(); return 0; };
    switch (mTask) {
    case SKIN_TASK_IDLE: return 2;
    case SKIN_TASK_BEGIN: return 1;
    case SKIN_TASK_CLEAR_COMPOSITE: {
        TextureInfo* t = Find(mCompositeHash);
        if (t == nullptr) return fail();
        FillTexture(t, mFillColour);
        return 1;
    }
    case SKIN_TASK_CLEAR_LOWER: {
        TextureInfo* t = Find(mLowerCacheHash);
        if (t == nullptr) return fail();
        FillTexture(t, mFillColour);
        return 1;
    }
    case SKIN_TASK_START_LOWER_LAYER: {
        TextureInfo* t = Find(mLowerCacheHash);
        if (t == nullptr) return fail();
        // Lower layers are drawn with the blend buffer even when fast drawing is on.
        mRasterizerReady = mRasterization.Initialize(t, mWidth, mHeight, mRide, mLayer, false);
        return 1;
    }
    case SKIN_TASK_START_LAYER: {
        TextureInfo* t = Find(mCompositeHash);
        if (t == nullptr) return fail();
        // Only this pass follows the ride's fast setting.
        mRasterizerReady = mRasterization.Initialize(t, mWidth, mHeight, mRide, mLayer, mFastVinyl);
        return 1;
    }
    case SKIN_TASK_START_PALETTED_LAYER: {
        TextureInfo* t = Find(mCompositeHash);
        if (t == nullptr) return fail();
        ColorPlat preview = 0;
        // With two open layers the indices are 254 and then 255. An index of 256 would not fit in
        // a byte, so such a layer is not started.
        const int index = mFirstOpenColour + mOpenColoursUsed;
        mRasterizerReady = index < 256 && mRasterization.InitializeCompressed(t, mWidth, mHeight, mRide, mLayer,
                                                                               u8(index), preview);
        if (mOpenColoursUsed < 2) mOpenColours[mOpenColoursUsed] = preview;
        // Counted even when the layer failed to start, so that the next layer still gets the index
        // set aside for it.
        ++mOpenColoursUsed;
        return 1;
    }
    case SKIN_TASK_COMPRESS_LOWER: {
        TextureInfo* cache = Find(mPalettedCacheHash);
        TextureInfo* lower = Find(mLowerCacheHash);
        // LockedPalette converts 256 words, so a cache with any other palette size is turned down
        // before it is locked.
        if (cache == nullptr || lower == nullptr || GetNumPaletteEntries(cache) != 256) return fail();
        u8* image = TextureInfoPlatInterface::LockImage(cache);
        const u8* source = TextureInfoPlatInterface::LockImage(lower);
        const u32 pixels = u32(mWidth) * u32(mHeight);
        // The cache needs one byte a pixel and the source four. A 256 by 256 skin takes 65,536 and
        // 262,144 bytes.
        if (image && source && cache->mImageSize >= pixels && lower->mImageSize >= 4 * pixels) {
            LockedPalette palette(cache);
            if (palette.Words())
                CompressTo8Bit(image, palette.Words(), reinterpret_cast<const u32*>(source), mWidth, mHeight);
        }
        TextureInfoPlatInterface::UnlockImage(lower);
        TextureInfoPlatInterface::UnlockImage(cache);
        mPalettedCacheChecksum = mRide->GetRasterizationLowerLayersChecksum();
        return 1;
    }
    case SKIN_TASK_RASTERIZE:
        mStepDone = mRasterization.GetRasterizer().Step(budget);
        return 1;
    // The layer's images are unlocked here so that later steps can lock the same textures, such as
    // the blend texture that the colour reduction borrows.
    case SKIN_TASK_END_LAYER: mRasterization.Finalize(); return 1;
    case SKIN_TASK_COPY_LOWER:
        if (!CopyTexture(Find(mCompositeHash), Find(mLowerCacheHash))) return fail();
        // Recorded only now, when the lower layers are drawn and copied. A job stopped earlier
        // does not get this far, so it does not mark a half-drawn cache as complete.
        mLowerCacheChecksum = mRide->GetRasterizationLowerLayersChecksum();
        return 1;
    case SKIN_TASK_COPY_LOWER_PALETTED: {
        TextureInfo* to = Find(mCompositeHash);
        TextureInfo* from = Find(mPalettedCacheHash);
        if (to == nullptr || from == nullptr) return fail();
        // Only indices are copied into the composite, as many as both textures hold. Their palette
        // stays in the cache until FinishPaletted fetches it.
        const u32 bytes = std::min(from->mImageSize, to->mImageSize);
        u8* d = TextureInfoPlatInterface::LockImage(to);
        const u8* s = TextureInfoPlatInterface::LockImage(from);
        if (d && s) std::memcpy(d, s, bytes);
        TextureInfoPlatInterface::UnlockImage(from);
        TextureInfoPlatInterface::UnlockImage(to);
        return 1;
    }
    case SKIN_TASK_COPY_TO_SKIN: return CopyToDestination();
    case SKIN_TASK_COPY_TO_SKIN_PALETTED: return FinishPaletted();
    }
    return 0;
}

int CarSkinManager::DoTask() {
    // Without fast drawing each call performs a single step, which spreads the work over many
    // calls.
    if (!mFastVinyl) return RunTask(0.0f);
    const unsigned start = bGetTicker();
    int result = RunTask(kTimeLimitOneFrame);
    while (result != 2) {
        // Steps follow one another until the time is used up: after 60 ms the next one is given
        // 40. The clock is read between steps, so one that overruns its share is not cut short.
        const float left = kTimeLimitOneFrame - bGetTickerDifference(start);
        if (!(left > 0.0f)) break;
        result = RunTask(left);
    }
    return result;
}

void CarSkinManager::CompressTo8Bit(unsigned char* image, u32* palette, const u32* source, int width, int height) {
    TextureInfo* blend = Find(Tex::kBlend);
    u8* scratch = blend ? TextureInfoPlatInterface::LockImage(blend) : nullptr;
    // Without the scratch memory nothing is written, and both image and palette keep their
    // contents.
    if (scratch == nullptr) return;
    VinylSystem::BitMap32 bitmap;
    bitmap.Initialize(width, height, const_cast<u32*>(source), width);
    // The histogram goes into the upper half of the blend texture, because CopyToDestination
    // passes the lower half as the image to write. Both uses share the texture, so the halves must
    // not overlap.
    const int half = int(blend->mImageSize / 2);
    // A blend buffer under 393,216 bytes cannot hold the histogram: the
    // reduction refuses it and the image keeps its previous indices.
    bitmap.CompressTo8Bit(image, palette, mFirstOpenColour, reinterpret_cast<VinylSystem::HistEntry*>(scratch + half),
                          half);
    // The reduction was limited to the entries below mFirstOpenColour, so the open layers' colours
    // fit in after it without replacing any of its colours.
    for (int i = 0; i < mOpenColourCount; ++i) palette[mFirstOpenColour + i] = mOpenColours[i];
    TextureInfoPlatInterface::UnlockImage(blend);
}

int CarSkinManager::CopyToDestination() {
    TextureInfo* destination = Find(mDestinationHash);
    TextureInfo* composite = Find(mCompositeHash);
    if (destination == nullptr || composite == nullptr) return 0;
    const int format = GetSkinTextureFormat(destination);
    const u32 pixels = u32(mWidth) * u32(mHeight);
    u8* source = TextureInfoPlatInterface::LockImage(composite);
    if (source == nullptr || composite->mImageSize < 4 * pixels) return TaskReset(), 0;
    if (format == kSkinFormat32) {
        u8* to = TextureInfoPlatInterface::LockImage(destination);
        if (to == nullptr || destination->mImageSize < 4 * pixels) return TaskReset(), 0;
        // The destination may still be in use by a frame being drawn, so rendering has to finish
        // before its pixels change.
        eWaitUntilRenderingDone();
        // Into the texture's byte order first, then tiled in place.
        for (u32 i = 0; i < pixels; ++i) {
            u32 c;
            std::memcpy(&c, source + 4 * i, 4);
            StoreARGB(to + 4 * i, c);
        }
        // Source and destination are the same memory here, so the tiling must be able to work in
        // place.
        eSwizzle32Bit(reinterpret_cast<u32*>(to), reinterpret_cast<const u32*>(to), mWidth, mHeight);
        TextureInfoPlatInterface::UnlockImage(destination);
    } else if (format == kSkinFormat8) {
        TextureInfo* blend = Find(Tex::kBlend);
        if (blend == nullptr || GetNumPaletteEntries(destination) != 256) return TaskReset(), 0;
        u8* temp = TextureInfoPlatInterface::LockImage(blend);
        u8* to = TextureInfoPlatInterface::LockImage(destination);
        // The indices must fit into the lower half of the blend texture, since the upper half
        // serves as the histogram. That is why half its size is compared with the pixel count.
        if (temp == nullptr || to == nullptr || blend->mImageSize / 2 < pixels || destination->mImageSize < pixels)
            return TaskReset(), 0;
        {
            // The inner block makes the palette go back into the texture before the pixels are
            // replaced.
            LockedPalette palette(destination);
            if (palette.Words())
                CompressTo8Bit(temp, palette.Words(), reinterpret_cast<const u32*>(source), mWidth, mHeight);
        }
        eWaitUntilRenderingDone();
        // The reduced image is in row order in the scratch texture and is tiled on its way into
        // the skin.
        eSwizzle8bitTexture(mWidth, mHeight, temp, reinterpret_cast<u32*>(to));
        TextureInfoPlatInterface::UnlockImage(destination);
        TextureInfoPlatInterface::UnlockImage(blend);
    } else {
        return TaskReset(), 0;
    }
    TextureInfoPlatInterface::UnlockImage(composite);
    // Set last, once the pixels are in place. From here on Initialize leaves this skin alone, and
    // other rides with the same layers can be lent it.
    mAllocation.UpdateChecksum(mDestinationHash, mRide->GetRasterizationAllLayersChecksum());
    return 1;
}

int CarSkinManager::FinishPaletted() {
    TextureInfo* destination = Find(mDestinationHash);
    TextureInfo* composite = Find(mCompositeHash);
    if (destination == nullptr || composite == nullptr) return 0;
    TextureInfo* cache = Find(mPalettedCacheHash);
    const u32 pixels = u32(mWidth) * u32(mHeight);
    u8* source = TextureInfoPlatInterface::LockImage(composite);
    u8* to = TextureInfoPlatInterface::LockImage(destination);
    if (source == nullptr || to == nullptr || composite->mImageSize < pixels || destination->mImageSize < pixels)
        return TaskReset(), 0;
    // The composite already holds finished indices, so they only need tiling, once no frame is
    // using the skin any more.
    eWaitUntilRenderingDone();
    eSwizzle8bitTexture(mWidth, mHeight, source, reinterpret_cast<u32*>(to));
    TextureInfoPlatInterface::UnlockImage(destination);
    TextureInfoPlatInterface::UnlockImage(composite);
    LockedPalette palette(destination);
    if (palette.Words()) {
        if (cache) {
            LockedPalette cached(cache);
            // The cached palette replaces all 256 entries, so it has to be copied before the open
            // layers' colours are written.
            if (cached.Words()) std::memcpy(palette.Words(), cached.Words(), 1024);
        }
        // Puts each open layer's colour at the index its pixels were drawn with, for example 254
        // and 255 for two layers.
        for (int i = 0; i < mOpenColourCount; ++i) palette.Words()[mFirstOpenColour + i] = mOpenColours[i];
    }
    return 1;
}

void CarSkinManager::NotifyTemporaryTexturesUnloaded(const u32* hashes, int count) {
    for (int i = 0; hashes && i < count; ++i) {
        const u32 h = hashes[i];
        // These textures hold nothing between jobs, so losing one ends the current job but leaves
        // the caches valid.
        if (h == Tex::kBlend || h == Tex::kFill || h == Tex::kLine || h == Tex::kStroke) {
            TaskReset();
        } else if (h == Tex::kLowerCache) {
            TaskReset();
            // The cached pixels went with the texture, so the checksum is cleared too; otherwise
            // the next job would start from a cache that no longer exists.
            mLowerCacheChecksum = 0;
        } else if (h == Tex::kPalettedCache) {
            TaskReset();
            mPalettedCacheChecksum = 0;
        }
    }
}

void CarSkinManager::NotifyPermanentTexturesUnloaded(const u32* hashes, int count) {
    for (int i = 0; hashes && i < count; ++i) {
        // A hash that is not a dummy skin's is ignored. For one that is, the pixels are lost, so
        // the skin must be drawn again before it can match.
        mAllocation.ResetChecksum(hashes[i]);
        // The skin being drawn is gone, so the job that would copy into it ends. The zero test
        // keeps a zero hash in the list from matching when no destination is set.
        if (hashes[i] == mDestinationHash && mDestinationHash != 0) TaskReset();
    }
}

// ---- temporary textures ----

int GetTempCarSkinTextures(u32* table, int count, int capacity, const RideInfo* ride) {
    // Appends to a table that may already hold count entries and returns the new count. Without a
    // ride nothing is added.
    if (ride == nullptr) return count;
    // A skin that already shows the right layers needs none of the drawing textures.
    if (!gCarSkinManager.GetAllocationManager().SkinChecksumMatch(ride->GetCompositeSkinNameHash(),
                                                                  ride->GetRasterizationAllLayersChecksum()) &&
        ride->GetNumRasterizationLayers() > 0) {
        AddHash(table, count, capacity, Tex::kComposite);
        AddHash(table, count, capacity, Tex::kBlend);
        // The two caches are listed only while a layer is open, the one case in which Initialize
        // looks for them.
        if (ride->IsVinylLayerOpen() || ride->IsDecalLayerOpen()) {
            AddHash(table, count, capacity, Tex::kLowerCache);
            AddHash(table, count, capacity, Tex::kPalettedCache);
        }
        AddHash(table, count, capacity, Tex::kFill);
        AddHash(table, count, capacity, Tex::kLine);
        AddHash(table, count, capacity, Tex::kStroke);
    }
    for (unsigned w = 0; w < 2; ++w) {
        const u32 wheel = GetWheelTextureHash(ride, w), mask = GetWheelTextureMaskHash(ride, w);
        // Tinting needs both textures, so a wheel that lacks either name adds neither.
        if (wheel == 0 || mask == 0) continue;
        AddHash(table, count, capacity, wheel);
        AddHash(table, count, capacity, mask);
    }
    return count;
}

// ---- wheels ----

namespace {
u32 WheelBaseHash(const RideInfo* ride, unsigned wheel) {
    // Only 0 for the front and 1 for the rear are accepted. A missing part or attribute also gives
    // 0, which the two callers pass on as no texture.
    if (ride == nullptr || wheel > 1) return 0;
    const DBCarPart* part = ride->GetPart(wheel == 0 ? CARSLOTID_WHEEL_FRONT : CARSLOTID_WHEEL_REAR);
    return part ? part->GetAppliedAttributeUParam(kWheelTextureKey, 0) : 0;
}
} // namespace

u32 GetWheelTextureHash(const RideInfo* ride, unsigned wheel) {
    // Seeding with the base hash extends the wheel's name by the suffix without needing the name
    // itself.
    const u32 base = WheelBaseHash(ride, wheel);
    return base ? bStringHash("_WHEEL", base) : 0;
}

u32 GetWheelTextureMaskHash(const RideInfo* ride, unsigned wheel) {
    const u32 base = WheelBaseHash(ride, wheel);
    return base ? bStringHash("_WHEEL_INNER_MASK", base) : 0;
}

bool CompositeWheel8(TextureInfo* destination, TextureInfo* wheel, TextureInfo* mask, u32 tint) {
    const u32 pixels = u32(destination->mWidth) * u32(destination->mHeight);
    u8* to = TextureInfoPlatInterface::LockImage(destination);
    const u8* from = TextureInfoPlatInterface::LockImage(wheel);
    const u8* m = TextureInfoPlatInterface::LockImage(mask);
    if (to && from && m && destination->mImageSize >= pixels && wheel->mImageSize >= pixels && mask->mImageSize >= pixels) {
        LockedPalette dp(destination), wp(wheel), mp(mask);
        if (dp.Words() && wp.Words()) {
            // The new palette is a grid: the column is one of the wheel's first 16 colours, and
            // the row is the strength of the tint, from none in row 0 to full in row 15.
            for (int i = 0; i < 16; ++i)
                for (int j = 0; j < 16; ++j) {
                    const u32 c = wp.Words()[j];
                    const u32 colours[2] = {c, ScaleColours(c, tint)};
                    const float weights[2] = {1.0f - float(i) / 15.0f, float(i) / 15.0f};
                    // The tint changes only the colour. The top byte comes from the wheel's own
                    // entry.
                    dp.Words()[16 * i + j] = (GetBlendColour(colours, weights, 2, false) & 0x00FFFFFFu) | (c & 0xFF000000u);
                }
        }
        for (u32 p = 0; p < pixels; ++p) {
            // The upper four bits of the mask colour's lowest byte choose the row. A wheel pixel
            // of 5 under a mask value of 0xFF becomes 0xF5, column 5 at full tint. This needs
            // wheel indices below 16, or the sum would run into another row.
            const u32 row = mp.Words() ? (mp.Words()[m[p]] & 0xF0u) : 0u;
            to[p] = u8(from[p] + row);
        }
    }
    TextureInfoPlatInterface::UnlockImage(mask);
    TextureInfoPlatInterface::UnlockImage(wheel);
    TextureInfoPlatInterface::UnlockImage(destination);
    return true;
}

bool CompositeWheel32(TextureInfo* destination, TextureInfo* wheel, TextureInfo* mask, u32 tint) {
    const u32 pixels = u32(destination->mWidth) * u32(destination->mHeight);
    u8* to = TextureInfoPlatInterface::LockImage(destination);
    const u8* from = TextureInfoPlatInterface::LockImage(wheel);
    const u8* m = TextureInfoPlatInterface::LockImage(mask);
    if (to && from && m && destination->mImageSize >= 4 * pixels && wheel->mImageSize >= 4 * pixels &&
        mask->mImageSize >= 4 * pixels) {
        for (u32 p = 0; p < pixels; ++p) {
            const u32 c = LoadARGB(from + 4 * p), mk = LoadARGB(m + 4 * p);
            // The mask's green byte is the share of tint: 0 leaves the wheel's colour and 255
            // gives the fully tinted one.
            const float t = float((mk >> 8) & 0xFF) / 255.0f;
            const u32 colours[2] = {c, ScaleColours(c, tint)};
            const float weights[2] = {1.0f - t, t};
            // As in the paletted version, the wheel's own alpha is kept.
            const u32 out = (GetBlendColour(colours, weights, 2, false) & 0x00FFFFFFu) | (c & 0xFF000000u);
            StoreARGB(to + 4 * p, out);
        }
        u32* words = reinterpret_cast<u32*>(to);
        // Tiling comes after the loop, because until then the pixels are addressed one after
        // another in row order.
        eSwizzle32Bit(words, words, destination->mWidth, destination->mHeight);
    }
    TextureInfoPlatInterface::UnlockImage(mask);
    TextureInfoPlatInterface::UnlockImage(wheel);
    TextureInfoPlatInterface::UnlockImage(destination);
    return true;
}

bool CompositeWheel(RideInfo* ride, u32 destinationHash, u32 wheelHash, u32 maskHash, int paintSlot) {
    TextureInfo* destination = Find(destinationHash);
    // No destination means that there is nothing to tint, which counts as success. A missing wheel
    // or mask, with a destination to fill, is a failure.
    if (destination == nullptr) return true;
    TextureInfo* wheel = Find(wheelHash);
    TextureInfo* mask = Find(maskHash);
    if (wheel == nullptr || mask == nullptr) return false;
    // White leaves the wheel's colours as they are, for a ride without a paint part in this slot.
    u32 tint = 0xFFFFFFFFu;
    if (const DBCarPart* paint = ride ? ride->GetPart(paintSlot) : nullptr) {
        // An attribute that the part does not have counts as 0, and only the low 8 bits are used,
        // so a value cannot spill into its neighbour.
        auto byte = [paint](const char* name) { return u32(paint->GetAppliedAttributeIParam(bStringHash(name), 0)) & 0xFFu; };
        // ARGB, as the pixels and the converted palette words it scales.
        tint = (byte("GLOSS") << 24) | (byte("RED") << 16) | (byte("GREEN") << 8) | byte("BLUE");
    }
    const int df = GetSkinTextureFormat(destination), wf = GetSkinTextureFormat(wheel), mf = GetSkinTextureFormat(mask);
    // Either all three textures are 32-bit or none is, because each of the two routines reads them
    // all with one pixel size.
    if (df == kSkinFormat32 ? (wf != kSkinFormat32 || mf != kSkinFormat32) : (wf == kSkinFormat32 || mf == kSkinFormat32))
        return false;
    // One pixel number is used for all three images, so their dimensions must be equal.
    if (wheel->mWidth != destination->mWidth || mask->mWidth != destination->mWidth ||
        wheel->mHeight != destination->mHeight || mask->mHeight != destination->mHeight)
        return false;
    return df == kSkinFormat32 ? CompositeWheel32(destination, wheel, mask, tint)
                               : CompositeWheel8(destination, wheel, mask, tint);
}

bool CompositeRim(RideInfo* ride) {
    // Each result is stored before the two are combined, so the rear wheel is still tinted when
    // the front one fails. The ride must not be null here; CompositeSkin checks that.
    const bool front = CompositeWheel(ride, ride->GetCompositeWheelNameHash(0), GetWheelTextureHash(ride, 0),
                                      GetWheelTextureMaskHash(ride, 0), CARSLOTID_WHEEL_SPOKE_FRONT_PAINT);
    const bool rear = CompositeWheel(ride, ride->GetCompositeWheelNameHash(1), GetWheelTextureHash(ride, 1),
                                     GetWheelTextureMaskHash(ride, 1), CARSLOTID_WHEEL_SPOKE_REAR_PAINT);
    return front && rear;
}

bool CompositeSkin(RideInfo* ride) {
    if (ride == nullptr) return false;
    // Rim textures are written in place, so drawing has to end first. The body's layers are not
    // touched here; they go through DoTask.
    eWaitUntilRenderingDone();
    return CompositeRim(ride);
}

// ---- the car loader's calls ----

namespace {
// The constructor fills the hook table during static initialisation, so the loader can reach the
// skin code through function pointers alone. gCarSkinManager is defined earlier in the same file
// and is therefore built before this object.
struct InstallSkinHooks {
    InstallSkinHooks() {
        gCarBuildHooks.mAllocateDummySkin = [](RideInfo* r) { return gCarSkinManager.AllocateDummySkin(r); };
        gCarBuildHooks.mDeAllocateDummySkin = [](RideInfo* r) { gCarSkinManager.DeAllocateDummySkin(r); };
        // The result is dropped. After a failure the manager is idle, so the loader's next skin
        // task returns 2 and its loading can go on.
        gCarBuildHooks.mInitializeSkin = [](RideInfo* r) { gCarSkinManager.Initialize(r); };
        gCarBuildHooks.mDoSkinTask = [] { return gCarSkinManager.DoTask(); };
        gCarBuildHooks.mCompositeSkin = [](RideInfo* r) { CompositeSkin(r); };
        gCarBuildHooks.mNotifyTemporaryTexturesUnloaded = [](const u32* h, int n) {
            gCarSkinManager.NotifyTemporaryTexturesUnloaded(h, n);
        };
        gCarBuildHooks.mNotifyPermanentTexturesUnloaded = [](const u32* h, int n) {
            gCarSkinManager.NotifyPermanentTexturesUnloaded(h, n);
        };
    }
} sInstallSkinHooks;
} // namespace
