// Helpers the asset code shares: sorted-table search by key, and the fix-up
// of the engine's fixed textures after chunks load.
#include <cstring>

#include "render/engine/display.h"

#include "data/dal_manager.h"
#include "foundation/base/name_hash.h"
#include "platform/mtx.h"
#include "render/assets/texture_pack.h"
#include "render/engine/render_target.h"
#include "render/shading/light_material.h"

// Searches sorted record tables by key, looks up the engine's fixed textures again when a dirty
// flag asks for it, and builds the front end's orthographic layout. The flags gate eFixUpTables,
// which clears them after the lookup. SettingsWidescreen picks the width handed to
// BuildOrthographic, which fills the shared matrices; eSetOrthographicMatrixToHW must then load
// them before a draw sees the change. The screen-quad projection is computed apart from these but
// takes the same position matrix slot.
int eDirtySolids = 0, eDirtyTextures = 0, eDirtyAnimations = 0;

namespace {

// Binary search, so the records must be in ascending order of the unsigned key. A null table, an
// empty one, or a stride too short to hold the key at keyOffset gives null, as does a missing key.
template <class K>
void* ScanHashTable(K key, void* table, int count, int keyOffset, unsigned stride) {
    if (!table || count <= 0 || keyOffset < 0 || stride < unsigned(keyOffset) + sizeof(K)) return nullptr;
    u8* base = static_cast<u8*>(table);
    auto keyAt = [&](int i) {
        K k;
        // Copied out bytewise because a packed record may leave its key unaligned.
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
            // With duplicates the first record wins: for keys 3, 7, 7, 7, 9 a search for 7 lands
            // on index 2 and steps back to 1.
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
    // eDirtyAnimations alone starts no pass, though a pass clears it too.
    if (!eDirtySolids && !eDirtyTextures) return;
    eFixUpTablesPlat();
    eDirtySolids = eDirtyTextures = eDirtyAnimations = 0;
}

TextureInfo* pTextureInfoWhite = nullptr;
TextureInfo* pRoadDetailTexture = nullptr;
TextureInfo* pCarbonFiberTileTexture = nullptr;
eLightMaterialRecord* pCarbonFiberLightMaterial = nullptr;

// Overwrites all four pointers on each run, so none keeps an address found before the tables
// changed.
void eFixUpTablesPlat() {
    pCarbonFiberLightMaterial = elGetLightMaterial(LightMaterialData::kCarbonFibreHash, 1);
    pTextureInfoWhite = GetTextureInfo(bStringHash("WHITE"), false, false);
    pRoadDetailTexture = GetTextureInfo(bStringHash("ROADDETAILNOISE"), false, false);
    pCarbonFiberTileTexture = GetTextureInfo(bStringHash("CARBONFIBRE_TILE"), false, false);
}

TextureInfo* eGetOtherGlimmorTexture(u32) { return nullptr; }

// The front-end layout over the whole frame buffer, and the widescreen
// setting it was built for.
Mtx44 projMOrthographic;
Mtx viewMOrthographic;
Mtx44 projMOrthographicScreenQuad;
Mtx viewMOrthographicScreenQuad = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
bool WasWidescreen = false;

namespace {
bool sOrthographicBuilt = false;
constexpr int kDalWidescreen = 5065;

// The data layer's widescreen option, off while it is not ready (or does not answer).
bool SettingsWidescreen(bool* ready) {
    *ready = gTheDALManager.IsReady();
    int value = 0;
    if (*ready && !gTheDALManager.GetInt(kDalWidescreen, value)) value = 0;
    return *ready && value != 0;
}

// hx is the layout's width over 540 (the start-up build and a rebuild differ in the widescreen one).
void BuildOrthographic(float hx, float depth, bool fieldLines) {
    const f32 w = f32(ScreenWidth), h = f32(ScreenHeight), k = sImageAdj ? sImageAdj[2] : 1.0f;
    const f32 sx = hx / 540.0f, sy = 480.0f / 448.0f;
    std::memset(viewMOrthographic, 0, sizeof(viewMOrthographic));
    viewMOrthographic[0][0] = k * sx;
    viewMOrthographic[1][1] = k * sy;
    viewMOrthographic[2][2] = 1.0f;
    // The offset keeps the scaling centred: at w = 640, k = 1 and hx = 560 the layout is about
    // 663.7 wide and starts near -11.9.
    viewMOrthographic[0][3] = 0.5f * (w - w * k * sx);
    viewMOrthographic[1][3] = 0.5f * (h - h * k * sy);
    viewMOrthographic[2][3] = depth > 0.0f ? depth : 10.0f;
    // Top is 0 and bottom is h, so y grows downwards; the negative far plane puts positive depths
    // such as 10 in range. Field lines double the vertical span.
    C_MTXOrtho(projMOrthographic, 0.0f, fieldLines ? 2.0f * h : h, 0.0f, w, 0.0f, -100000.0f);
    sOrthographicBuilt = true;
}
} // namespace

// Leaves WasWidescreen alone, so with the option on, the first unforced recalculation still
// rebuilds, at the narrower width.
void __InitMatrices() {
    bool ready;
    const bool widescreen = SettingsWidescreen(&ready);
    BuildOrthographic(widescreen ? 640.0f : 560.0f, 10.0f, false);
    std::memcpy(projMOrthographicScreenQuad, projMOrthographic, sizeof(Mtx44));
    eSetOrthographicMatrixToHW();
}

void eRecalculateOthographicProjection(bool force, bool* settingsReady, bool* widescreen, float depth) {
    bool ready;
    const bool wide = SettingsWidescreen(&ready);
    // Both answers are written before the early return, so a caller gets them even when nothing is
    // rebuilt.
    if (settingsReady) *settingsReady = ready;
    if (widescreen) *widescreen = wide;
    if (!force && !(ready && wide != WasWidescreen)) return;
    WasWidescreen = wide;
    BuildOrthographic(wide ? 438.54388f : 560.0f, depth, eGetRenderMode().field_rendering != 0);
}

void eSetOrthographicMatrixToHW() {
    // Covers a call made before any build, using the non-widescreen width without asking the
    // settings.
    if (!sOrthographicBuilt) BuildOrthographic(560.0f, 10.0f, false);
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
    // This replaces the layout's matrix in GX_PNMTX0; layout drawing afterwards needs
    // eSetOrthographicMatrixToHW again.
    GXLoadPosMtxImm(identity, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
}
