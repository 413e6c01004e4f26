// Helpers the asset code shares: sorted-table search by key, and the fix-up
// of the engine's fixed textures after chunks load.
#include <cstring>

#include "render/engine/display.h"

#include "foundation/base/name_hash.h"
#include "render/assets/texture_pack.h"
#include "render/shading/light_material.h"

int eDirtySolids = 0, eDirtyTextures = 0, eDirtyAnimations = 0;

namespace {

template <class K>
void* ScanHashTable(K key, void* table, int count, int keyOffset, unsigned stride) {
    if (!table || count <= 0 || keyOffset < 0 || stride < unsigned(keyOffset) + sizeof(K)) return nullptr;
    u8* base = static_cast<u8*>(table);
    auto keyAt = [&](int i) {
        K k;
        std::memcpy(&k, base + size_t(i) * stride + size_t(keyOffset), sizeof(K));
        return k;
    };
    int lo = 0, hi = count - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const K k = keyAt(mid);
        if (k < key) lo = mid + 1;
        else if (k > key) hi = mid - 1;
        else {
            int first = mid;
            while (first > 0 && keyAt(first - 1) == key) --first;
            return base + size_t(first) * stride;
        }
    }
    return nullptr;
}

} // namespace

void* ScanHashTableKey32(u32 key, void* table, int count, int keyOffset, unsigned stride) {
    return ScanHashTable<u32>(key, table, count, keyOffset, stride);
}

void* ScanHashTableKey8(u8 key, void* table, int count, int keyOffset, unsigned stride) {
    return ScanHashTable<u8>(key, table, count, keyOffset, stride);
}

void eFixUpTables() {
    if (eDisableFixUpTables) return;
    if (!eDirtySolids && !eDirtyTextures) return;
    eFixUpTablesPlat();
    eDirtySolids = eDirtyTextures = eDirtyAnimations = 0;
}

TextureInfo* pTextureInfoWhite = nullptr;
TextureInfo* pRoadDetailTexture = nullptr;
TextureInfo* pCarbonFiberTileTexture = nullptr;
eLightMaterialRecord* pCarbonFiberLightMaterial = nullptr;

void eFixUpTablesPlat() {
    pCarbonFiberLightMaterial = elGetLightMaterial(LightMaterialData::kCarbonFibreHash, 1);
    pTextureInfoWhite = GetTextureInfo(bStringHash("WHITE"), false, false);
    pRoadDetailTexture = GetTextureInfo(bStringHash("ROADDETAILNOISE"), false, false);
    pCarbonFiberTileTexture = GetTextureInfo(bStringHash("CARBONFIBRE_TILE"), false, false);
}

TextureInfo* eGetOtherGlimmorTexture(u32) { return nullptr; }

void eSetOrthographicMatrixToHW() {}
