// Composing a car's skin: its vinyls, window mask and decals are rasterised
// one small task at a time into scratch textures of the car's texture data,
// then copied in the hardware's tiled layout into one of 40 dummy skins that
// cars with identical layers share. Wheel rims are tinted with their paint.
#pragma once
#include "cars/skins/vinyl_bitmap.h"
#include "cars/skins/vinyl_rasterizer.h"
#include "platform/os_types.h"

class RideInfo;
struct TextureInfo;

// The scratch and cache textures composition needs while it runs.
namespace SkinTextures {
inline constexpr u32 kComposite = 0xA433C85Au;
inline constexpr u32 kLowerCache = 0x3BF21127u;
inline constexpr u32 kPalettedCache = 0xA71CC43Eu;
inline constexpr u32 kBlend = 0xB2C3EDA8u; // at least 393,216 bytes: the reduction's histogram lives in its second half
inline constexpr u32 kFill = 0x818BF68Au;
inline constexpr u32 kLine = 0x818F410Bu;
inline constexpr u32 kStroke = 0x33813FBBu;
} // namespace SkinTextures

// The texture formats composition knows, by their codes.
inline constexpr int kSkinFormat8 = 8;   // 8-bit indices, 256-colour palette
inline constexpr int kSkinFormat32 = 32; // 32-bit A, R, G, B pixels
inline constexpr int kSkinFormat34 = 34; // 4x4 compressed blocks of 8 bytes
// The code of a texture's format; 0 for any other.
int GetSkinTextureFormat(const TextureInfo* texture);
int GetNumPaletteEntries(const TextureInfo* texture);

class SkinAllocationManager {
public:
    enum SkinAllocType : int { SKIN_NORMAL = 0, SKIN_FRONT_END = 1, SKIN_LIGHT = 2 };
    struct SkinAllocInfo {
        u32 mNameHash;
        u32 mChecksum; // all-layers checksum of the composition held; 0 = none
        SkinAllocType mType;
        s32 mRefCount;
    };
    static constexpr int kNumSkins = 40;

    void Init();
    void Reset();
    u32 AllocateSkinWithChecksum(SkinAllocType type, u32 checksum);
    u32 AllocateSkin(SkinAllocType type);
    void DeAllocateSkin(u32 hash);
    bool SkinChecksumMatch(u32 hash, u32 checksum);
    void UpdateChecksum(u32 hash, u32 checksum);
    void ResetChecksum(u32 hash);
    SkinAllocInfo* Find(u32 hash);
    const SkinAllocInfo* Table() const { return mTable; }

    SkinAllocInfo mTable[kNumSkins] = {};
    int mCount = kNumSkins;
};

class RasterizationManager {
public:
    bool Initialize(TextureInfo* target, int width, int height, RideInfo* ride, int layer, bool fast);
    bool InitializeCompressed(TextureInfo* target, int width, int height, RideInfo* ride, int layer,
                              unsigned char paletteIndex, VinylSystem::ColorPlat& previewOut);
    bool InitializeBuffers(VinylSystem::Rasterizer& rasterizer, bool withBlendBuffer);
    void Finalize();
    VinylSystem::Rasterizer& GetRasterizer() { return mRasterizer; }

private:
    enum { kTarget, kBlendTex, kFillTex, kLineTex, kStrokeTex, kNumTextures };
    bool ReadLayer(RideInfo* ride, int layer, struct RasterizationLayer& out, VinylSystem::Vinyl*& vinyl,
                   VinylSystem::VinylTransform& transform);
    VinylSystem::BitMap32 mBitMap32;
    VinylSystem::BitMap8 mBitMap8;
    VinylSystem::Rasterizer mRasterizer;
    TextureInfo* mTextures[kNumTextures] = {};
    u8* mImages[kNumTextures] = {};
};

class CarSkinManager {
public:
    enum eCarSkinTask : int {
        SKIN_TASK_IDLE = 0,
        SKIN_TASK_BEGIN,
        SKIN_TASK_CLEAR_COMPOSITE,
        SKIN_TASK_CLEAR_LOWER,
        SKIN_TASK_START_LOWER_LAYER,
        SKIN_TASK_START_LAYER,
        SKIN_TASK_START_PALETTED_LAYER,
        SKIN_TASK_COMPRESS_LOWER,
        SKIN_TASK_RASTERIZE,
        SKIN_TASK_END_LAYER,
        SKIN_TASK_COPY_LOWER,
        SKIN_TASK_COPY_LOWER_PALETTED,
        SKIN_TASK_COPY_TO_SKIN,
        SKIN_TASK_COPY_TO_SKIN_PALETTED,
    };

    CarSkinManager();
    // 1 ready (or nothing to do), 0 a required texture is missing.
    int Initialize(RideInfo* ride);
    // 2 finished (or idle), 1 more work, 0 a task failed.
    int DoTask();
    u32 AllocateDummySkin(RideInfo* ride);
    void DeAllocateDummySkin(RideInfo* ride);
    void TaskReset();
    void Reset();
    void NotifyTemporaryTexturesUnloaded(const u32* hashes, int count);
    void NotifyPermanentTexturesUnloaded(const u32* hashes, int count);
    // The 256-colour reduction of a 32-bit image, reserving the open layers' entries.
    void CompressTo8Bit(unsigned char* image, u32* palette, const u32* source, int width, int height);

    eCarSkinTask GetTask() const { return mTask; }
    int GetLayer() const { return mLayer; }
    SkinAllocationManager& GetAllocationManager() { return mAllocation; }
    int GetFirstOpenColour() const { return mFirstOpenColour; }
    int GetOpenColourCount() const { return mOpenColourCount; }
    VinylSystem::ColorPlat GetOpenColour(int i) const { return i >= 0 && i < 2 ? mOpenColours[i] : 0u; }

private:
    int RunTask(float timeBudgetMs);
    void Advance();
    int CopyToDestination();
    int FinishPaletted();

    RideInfo* mRide = nullptr;
    u32 mCompositeHash = 0;
    u32 mDestinationHash = 0;
    u32 mLowerCacheHash = 0;
    u32 mPalettedCacheHash = 0;
    VinylSystem::ColorPlat mFillColour = 0;
    int mWidth = 0, mHeight = 0;
    bool mRenderLowerLayers = false;
    bool mReuseLowerLayers = false;
    int mOpenLayer = 0;
    int mLayerEnd = 0;
    bool mFastVinyl = false;
    bool mRebuildPalettedCache = false;
    eCarSkinTask mTask = SKIN_TASK_IDLE;
    int mLayer = 0;
    bool mRasterizerReady = false;
    bool mStepDone = true;
    bool mPalettedPath = false;
    u32 mLowerCacheChecksum = 0;
    u32 mPalettedCacheChecksum = 0;
    SkinAllocationManager mAllocation;
    RasterizationManager mRasterization;
    int mOpenColoursUsed = 0;
    int mOpenColourCount = 0;
    int mFirstOpenColour = 256;
    VinylSystem::ColorPlat mOpenColours[2] = {};
};

extern CarSkinManager gCarSkinManager;

// Both wheel textures of the car, tinted with their paint; true when both succeeded.
bool CompositeSkin(RideInfo* ride);
bool CompositeRim(RideInfo* ride);
bool CompositeWheel(RideInfo* ride, u32 destination, u32 wheel, u32 mask, int paintSlot);
bool CompositeWheel8(TextureInfo* destination, TextureInfo* wheel, TextureInfo* mask, u32 tint);
bool CompositeWheel32(TextureInfo* destination, TextureInfo* wheel, TextureInfo* mask, u32 tint);
u32 GetWheelTextureHash(const RideInfo* ride, unsigned wheel);
u32 GetWheelTextureMaskHash(const RideInfo* ride, unsigned wheel);

// Appends the textures composing the ride's skin needs only while it runs
// (skipping 0, repeats and entries past capacity); returns the new count.
int GetTempCarSkinTextures(u32* table, int count, int capacity, const RideInfo* ride);

bool CopyTexture(TextureInfo* destination, TextureInfo* source);
bool FillTexture(TextureInfo* texture, VinylSystem::ColorPlat colour);
u32 ScaleColours(u32 a, u32 b);
u32 GetBlendColour(const u32* colours, const float* weights, int count, bool maxLowByte);
