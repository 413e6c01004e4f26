// The textures one car needs: those the drawn car keeps, those only its skin
// composition needs, and the named hashes its render state points model
// textures at. Worked out from the ride's type, wheels, lights and skin.
#pragma once
#include "platform/os_types.h"

#include <cstddef>

class RideInfo;

inline constexpr int kMaxUsedCarTextures = 113;
// The key of a part's texture base name attribute: bStringHash("TEXTURE_NAME").
inline constexpr u32 kTextureNameAttribute = 0x10C98090u;

// All name hashes; cleared to zero first. Light arrays of 3 are indexed by
// light state: 0 off, 1 on, 2 damaged.
struct UsedCarTextureInfo {
    u32 mPermanentTextures[kMaxUsedCarTextures];
    u32 mTemporaryTextures[kMaxUsedCarTextures];
    u32 mNumPermanentTextures;
    u32 mNumTemporaryTextures;
    u32 mSkin1Hash;                    // "%s_SKIN1"
    u32 mWheelHashes[2];               // front, rear: the wheel part's TEXTURE_NAME + "_WHEEL"; 0 without a part
    u32 mBadgingHash;
    u32 mSpoilerSkinHash;
    u32 mRoofSkinHash;
    u32 mHeadlightOnHashes[2];
    u32 mBrakelightOffHashes[3];
    u32 mHeadlightGlassOnHashes[2];
    u32 mBrakelightGlassOffHashes[3];
    u32 mBaseWheelHashes[2];           // both "%s_WHEEL"
    u32 mSkinHash;
    u32 mSkinWheelHashes[2];           // as mWheelHashes
    u32 mSkinHashCopies[2];            // both mSkinHash
    u32 mHeadlightHashes[3];
    u32 mHeadlightGlassHashes[3];
    u32 mBrakelightHashes[3];
    u32 mBrakelightGlassHashes[3];
};
static_assert(sizeof(UsedCarTextureInfo) == 4 * (2 * kMaxUsedCarTextures + 37) &&
              offsetof(UsedCarTextureInfo, mNumPermanentTextures) == 904 &&
              offsetof(UsedCarTextureInfo, mSkinHash) == 904 + 4 * 20 &&
              offsetof(UsedCarTextureInfo, mBrakelightGlassHashes) == 4 * (2 * kMaxUsedCarTextures + 34));

// Fills info for the ride; frontEnd chooses the front-end variants (interior
// always, the "FE" shadow). A ride without a car type lists nothing.
void GetUsedCarTextureInfo(UsedCarTextureInfo& info, const RideInfo& ride, bool frontEnd);
// Adds hash as entry count of table unless it is 0, already among the first
// count entries, or count has reached max; 1 when added, else 0.
int UsedCarTextureAddToTable(u32* table, int count, int max, u32 hash);
