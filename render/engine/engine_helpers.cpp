// Helpers the asset code shares: sorted-table search by key, and the fix-up
// of the engine's fixed textures after chunks load.
#include <cstring>

#include "render/engine/display.h"

#include "foundation/base/name_hash.h"
#include "platform/mtx.h"
#include "render/assets/texture_pack.h"
#include "render/engine/render_target.h"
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

// The front-end layout over the whole frame buffer, and the widescreen
// setting it was built for. Widescreen stays off and the image-adjust scale
// at 1 until the data layer that holds them exists.
Mtx44 projMOrthographic;
Mtx viewMOrthographic;
bool WasWidescreen = false;

namespace {
bool sOrthographicBuilt = false;

void BuildOrthographic(bool widescreen, float depth) {
    const f32 w = f32(ScreenWidth), h = f32(ScreenHeight), k = 1.0f;
    const f32 sx = (widescreen ? 438.54388f : 560.0f) / 540.0f, sy = 480.0f / 448.0f;
    std::memset(viewMOrthographic, 0, sizeof(viewMOrthographic));
    viewMOrthographic[0][0] = k * sx;
    viewMOrthographic[1][1] = k * sy;
    viewMOrthographic[2][2] = 1.0f;
    viewMOrthographic[0][3] = 0.5f * (w - w * k * sx);
    viewMOrthographic[1][3] = 0.5f * (h - h * k * sy);
    viewMOrthographic[2][3] = depth > 0.0f ? depth : 10.0f;
    C_MTXOrtho(projMOrthographic, 0.0f, h, 0.0f, w, 0.0f, -100000.0f);
    sOrthographicBuilt = true;
}
} // namespace

void eRecalculateOthographicProjection(bool force, bool* settingsReady, bool* widescreen, float depth) {
    constexpr bool kReady = false, kWidescreen = false; // no data layer yet
    if (settingsReady) *settingsReady = kReady;
    if (widescreen) *widescreen = kWidescreen;
    if (!force && !(kReady && kWidescreen != WasWidescreen)) return;
    WasWidescreen = kReady && kWidescreen;
    BuildOrthographic(WasWidescreen, depth);
}

void eSetOrthographicMatrixToHW() {
    if (!sOrthographicBuilt) BuildOrthographic(false, 10.0f);
    GXLoadPosMtxImm(viewMOrthographic, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
    GXSetProjection(projMOrthographic, GX_ORTHOGRAPHIC);
}

void eSetOrthographicScreenQuadProjection(const eRenderTarget* target) {
    if (!target) return;
    // Screen pixels over the target, depth out to the 24-bit buffer's reach.
    Mtx44 projection;
    C_MTXOrtho(projection, f32(target->mY), f32(target->mY + target->mHeight), f32(target->mX),
               f32(target->mX + target->mWidth), 0.0f, -16777215.0f);
    GXSetProjection(projection, GX_ORTHOGRAPHIC);
    Mtx identity = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    GXLoadPosMtxImm(identity, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
}
