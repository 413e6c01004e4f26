/*
 * Keeps the loaded light materials findable by name hash and turns each one's parameters into
 * ready-made colours, power factors and ramps. Those results live in a slot from a pool that all
 * materials share, linked from the record. Loading takes a slot, derives the data, lists the
 * record, may make it the default and then notifies the solids; unloading undoes these steps.
 * Records are used in place in their chunk, so a listed pointer holds until that chunk is
 * unloaded. Light packs pass through the same two chunk functions to the scene lights.
 */
#include "render/shading/light_material.h"

#include "foundation/files/chunk_format.h"
#include "foundation/files/chunk_loader.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/memory/slot_pool.h"
#include "platform/os_report.h"
#include "render/assets/solid.h"
#include "render/shading/scene_lights.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>


namespace {

SlotPool* sPlatPool = nullptr;
// LightMaterialList: the records' 8-byte link field cannot hold native links.
eLightMaterialRecord* sList[eLightMaterial::kMaxMaterials];
int sNumListed = 0;
eLightMaterialRecord StaticDefaultLightMaterial;
eLightMaterialRecord* DefaultLightMaterial = &StaticDefaultLightMaterial;
float SpecScale = 1.0f;

// Loading lists a record after it has obtained a slot, and there are as many slots as list places,
// so the bound is not expected to drop one.
void List(eLightMaterialRecord* m) {
    if (sNumListed < eLightMaterial::kMaxMaterials) sList[sNumListed++] = m;
}
void Unlist(eLightMaterialRecord* m) {
    for (int i = 0; i < sNumListed; ++i)
        if (sList[i] == m) {
            // Closing the gap keeps the load order, on which elGetLightMaterial depends when two
            // records share a name.
            std::memmove(&sList[i], &sList[i + 1], sizeof(sList[0]) * size_t(sNumListed - i - 1));
            --sNumListed;
            return;
        }
}

bool InGroup(u32 hash, std::initializer_list<u32> group) { return std::find(group.begin(), group.end(), hash) != group.end(); }
constexpr std::initializer_list<u32> kGroupA = {0x0B2EC588, 0x471A1DCA, 0x70FED0B5, 0x90D8924A, 0x9136685E,
                                                 0xBC64E767, 0xD3629D42, 0xDA6391C0, 0xE11905C9};
constexpr std::initializer_list<u32> kGroupB = {0x34A33006, 0x3501061A, 0x5056AA32, 0x5B234A9F, 0x7AFEC444, 0xBF8C4974,
                                                 0xBFEA1F88, 0xC18F83D1, 0xD88D39AC, 0xD9833CA3, 0xDACEA6F1, 0xDF8E2E2A,
                                                 0xE643A233, 0xF080F27E, 0xF781E6FC, 0xFE375B05};
constexpr u32 kGroupC = 0xA6348EE3;

// 1.0 becomes 128, which leaves room for values up to nearly 2 before the byte saturates. The
// negated test also sends NaN to 0.
u8 PackByte(float v) {
    const float x = v * 128.0f;
    if (!(x > 0.0f)) return 0;
    if (x >= 255.0f) return 255;
    return u8(x);
}
// Red goes in the top byte and alpha in the lowest.
u32 Pack(const float rgb[3], float a) {
    return u32(PackByte(rgb[0])) << 24 | u32(PackByte(rgb[1])) << 16 | u32(PackByte(rgb[2])) << 8 | PackByte(a);
}
float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
// Parameters come from files: NaN and out-of-range values must not reach a float-to-integer conversion.
u8 RampByte(float t) {
    const float x = 255.0f * t;
    if (!(x > 0.0f)) return 0;
    return x >= 255.0f ? 255 : u8(x);
}

} // namespace

// Approximates a power by scaling the float's bit pattern, which runs roughly like a logarithm.
// With factor 2 and the offset that keeps 1.0 at 1.0, the input 0.25 gives 0.0625. Both ends are
// cut off first, so the conversion stays in range.
float elFastPower(float x, float factor, float offset) {
    const float bits = factor * float(std::bit_cast<u32>(x)) + offset;
    if (!(bits > 0.0f)) return 0.0f;               // also NaN
    if (bits >= 2139095040.0f) return std::bit_cast<float>(0x7F7FFFFFu); // the largest finite float
    return std::bit_cast<float>(u32(s32(bits)));
}

bool eLightMaterialPlatInterface::CreatePlatInfo(eLightMaterialRecord* m) {
    // The pool is made at the first request, whichever material that comes from.
    if (!sPlatPool)
        sPlatPool = bNewSlotPool(int(sizeof(eLightMaterialPlatInfo)), eLightMaterial::kMaxMaterials,
                                 "eLightMaterialPlatInfoSlotPool", 0);
    eLightMaterialPlatInfo* p = static_cast<eLightMaterialPlatInfo*>(sPlatPool->FastMalloc());
    if (!p) {
        // A zero link marks a material without a slot. UpdatePlatInfo then does nothing, and the
        // unloader takes the record as refused.
        m->mPlatInfo.SetRaw(0);
        return false;
    }
    // Just these two words are set here, so UpdatePlatInfo has to run before the slot's other
    // fields are read.
    p->mWords[0] = p->mWords[1] = 0;
    m->mPlatInfo.Set(p);
    return true;
}

void eLightMaterialPlatInterface::DeletePlatInfo(eLightMaterialRecord* m) {
    // The pool is tested too, because elResetForTests drops it while records may still hold links.
    // Zeroing the link makes a second call harmless to the pool.
    if (m->mPlatInfo && sPlatPool) sPlatPool->Free(m->mPlatInfo.Get());
    m->mPlatInfo.SetRaw(0);
}

// Derives the whole slot from the record's parameters, so it has to run again after any of them
// changes. P takes a byte offset into the record.
void eLightMaterialPlatInterface::UpdatePlatInfo(eLightMaterialRecord* m) {
    eLightMaterialPlatInfo* p = m->mPlatInfo.Get();
    if (!p) return;
    const u32 h = m->mNameHash;
    // The name hash decides the special handling: groups A and B raise the environment scale to
    // 1.5, B also spreads the two alphas further apart, and C uses 1.3 for both the scale and the
    // high alpha.
    const bool a = InGroup(h, kGroupA), b = InGroup(h, kGroupB), c = h == kGroupC, d = h == LightMaterialData::kCarbonFibreHash;
    float envScale = 1.0f, lowAlpha = m->P(0x84), highAlpha = m->P(0x88);
    if (a || b) envScale = 1.5f;
    if (b) lowAlpha *= 0.2f, highAlpha *= 1.2f;
    if (c) envScale = 1.3f, highAlpha *= 1.3f;

    float diffLow[3], diffHigh[3], specLow[3], specHigh[3], envLow[3], envHigh[3], packedDiffHigh[3];
    for (int i = 0; i < 3; ++i) {
        // Each colour is a scale followed by three components 4 bytes apart: the scale at 0x64
        // multiplies those at 0x68, 0x6C and 0x70.
        diffLow[i] = m->P(0x64) * m->P(0x68 + 4 * u32(i));
        diffHigh[i] = m->P(0x74) * m->P(0x78 + 4 * u32(i));
        // For carbon fibre 0.25 replaces the scale in the packed high colour alone; the float
        // delta below still uses the record's own scale.
        packedDiffHigh[i] = (d ? 0.25f : m->P(0x74)) * m->P(0x78 + 4 * u32(i));
        specLow[i] = 0.8f * SpecScale * m->P(0x98) * m->P(0x9C + 4 * u32(i));
        specHigh[i] = 0.5f * SpecScale * m->P(0xA8) * m->P(0xAC + 4 * u32(i));
        envLow[i] = envScale * 0.5f * m->P(0xF0) * m->P(0xF4 + 4 * u32(i));
        envHigh[i] = envScale * 0.5f * m->P(0x100) * m->P(0x104 + 4 * u32(i));
        if (d) envLow[i] = 0.5f, envHigh[i] = 0.1f;
        p->mDiffuseLow[i] = diffLow[i];
        // Low and delta are stored so that a blend needs just low + t x delta. For carbon fibre's
        // environment colour that is 0.5 and -0.4.
        p->mDiffuseDelta[i] = diffHigh[i] - diffLow[i];
        p->mSpecularLow[i] = specLow[i];
        p->mSpecularDelta[i] = specHigh[i] - specLow[i];
        p->mEnvmapLow[i] = envLow[i];
        p->mEnvmapDelta[i] = envHigh[i] - envLow[i];
    }
    p->mDiffuseLow[3] = lowAlpha;
    p->mDiffuseDelta[3] = highAlpha - lowAlpha;
    constexpr float kOne = 1065353216.0f; // the bit pattern of 1.0
    p->mDiffusePowerFactor = 1.25f * m->P(0x54);
    // This offset makes elFastPower return 1.0 for 1.0 whatever the factor, so changing the power
    // leaves the top of the curve in place.
    p->mDiffusePowerOffset = kOne * (1.0f - p->mDiffusePowerFactor);
    p->mDiffuseLimit = (a || b) ? 1.0f : m->P(0x58);
    p->mDiffuseLimitInv = p->mDiffuseLimit != 0.0f ? 1.0f / p->mDiffuseLimit : 0.0f;
    p->mSpecularPowerFactor = 1.25f * m->P(0x8C);
    p->mSpecularPowerOffset = kOne * (1.0f - p->mSpecularPowerFactor);
    p->mEnvmapPowerFactor = 1.25f * m->P(0xE4);
    p->mEnvmapPowerOffset = kOne * (1.0f - p->mEnvmapPowerFactor);
    p->mEnvmapLimit = m->P(0xE8);
    p->mEnvmapLimitInv = p->mEnvmapLimit != 0.0f ? 1.0f / p->mEnvmapLimit : 0.0f;
    p->mDiffuseLowRGBA = Pack(diffLow, lowAlpha);
    p->mDiffuseHighRGBA = Pack(packedDiffHigh, highAlpha);
    p->mSpecularLowRGBA = Pack(specLow, m->P(0x110));
    p->mSpecularHighRGBA = Pack(specHigh, m->P(0x114));
    p->mEnvmapLowRGBA = Pack(envLow, m->P(0x110));
    p->mEnvmapHighRGBA = Pack(envHigh, m->P(0x114));
    for (int i = 0; i < 256; ++i) {
        const float x = float(i) / 255.0f;
        // The floor of 0.01 means that entries 0 to 2 share one value, as 2 / 255 is still below
        // it.
        const float cl = Clamp(x, 0.01f, 1.0f);
        // A limit of 0 would divide by zero: the ramp then stays at 0.
        auto limited = [&](float factor, float offset, float limit) -> u8 {
            if (!(limit > 0.0f)) return 0;
            // The curve is cut at the limit and stretched to the full byte. With a limit of 0.5, a
            // power of 0.25 gives 127, and 0.5 or more gives 255.
            const float y = Clamp(Clamp(elFastPower(cl, factor, offset), 0.01f, 1.0f), 0.0f, limit);
            return RampByte(y / limit);
        };
        p->mDiffuseEnvmapRamp[i][0] = limited(p->mDiffusePowerFactor, p->mDiffusePowerOffset, p->mDiffuseLimit);
        p->mDiffuseEnvmapRamp[i][1] = limited(p->mEnvmapPowerFactor, p->mEnvmapPowerOffset, p->mEnvmapLimit);
        p->mSpecularRamp[i] = RampByte(Clamp(elFastPower(cl, p->mSpecularPowerFactor, p->mSpecularPowerOffset), 0.01f, 1.0f));
    }
}

// The record starts zeroed and with a slot if one is free, but nothing is derived yet: set the
// parameters, then call BuildData. The material is not listed, so elGetLightMaterial does not find
// it.
eLightMaterial::eLightMaterial() {
    std::memset(static_cast<eLightMaterialRecord*>(this), 0, sizeof(eLightMaterialRecord));
    mVersion = LightMaterialData::kVersion;
    eLightMaterialPlatInterface::CreatePlatInfo(this);
}
// A run-time material (a car's custom paint) dies with its car while the
// model's solids, shared by every car of that model, may still name it: they
// go back to the material of their own entry's name, or a later car of the
// model would draw with freed memory.
eLightMaterial::~eLightMaterial() {
    eSolidNotifyLightMaterial(this, nullptr, false);
    eLightMaterialPlatInterface::DeletePlatInfo(this);
}
void eLightMaterial::BuildData() { eLightMaterialPlatInterface::UpdatePlatInfo(this); }

void elInit() {
    eLightMaterialPlatInterface::DeletePlatInfo(&StaticDefaultLightMaterial); // a second start-up keeps one slot
    std::memset(&StaticDefaultLightMaterial, 0, sizeof(StaticDefaultLightMaterial));
    eLightMaterialPlatInterface::CreatePlatInfo(&StaticDefaultLightMaterial);
    // Derived from its zero parameters, so that whoever draws with it reads defined data.
    eLightMaterialPlatInterface::UpdatePlatInfo(&StaticDefaultLightMaterial);
    DefaultLightMaterial = &StaticDefaultLightMaterial;
}

// Searches in load order and returns the first match. With useDefault 0 a miss gives null, which
// the caller has to handle.
eLightMaterialRecord* elGetLightMaterial(u32 nameHash, int useDefault) {
    for (int i = 0; i < sNumListed; ++i)
        if (sList[i]->mNameHash == nameHash) return sList[i];
    return useDefault ? DefaultLightMaterial : nullptr;
}

eLightMaterialRecord* elGetDefaultLightMaterial() { return DefaultLightMaterial; }

void eRebuildLightMaterials(bool) {
    SpecScale = 1.0f;
    // This covers the listed records only. Run-time materials and the static default keep what was
    // last derived for them.
    for (int i = 0; i < sNumListed; ++i) eLightMaterialPlatInterface::UpdatePlatInfo(sList[i]);
}

float GetSpecularScale() { return SpecScale; }

// Reverses the four bytes, 0x11223344 to 0x44332211; applying it twice gives the first value back.
u32 PlatConvertColor(u32 c) { return (c >> 24) | ((c >> 8) & 0xFF00u) | ((c << 8) & 0xFF0000u) | (c << 24); }

// Writes parameters only, so the result needs UpdatePlatInfo before it is drawn with. The ranges
// below together cover the offsets from 0x54 to 0x118.
void elInterpolateLightMaterial(eLightMaterialRecord* out, const eLightMaterialRecord* a, const eLightMaterialRecord* b,
                                float t) {
    t = Clamp(t, 0.0f, 1.0f);
    auto blend = [&](u32 off) { out->P(off) = a->P(off) + t * (b->P(off) - a->P(off)); };
    for (u32 off = 0x54; off <= 0x94; off += 4) blend(off);
    for (u32 off = 0xB8; off <= 0xC0; off += 4) blend(off);
    for (u32 off = 0xE4; off <= 0xEC; off += 4) blend(off);
    blend(0x110);
    blend(0x114);
    // Colour groups other than the diffuse ones blend scale x colour and keep scale 1.
    for (u32 scale : {0x98u, 0xA8u, 0xC4u, 0xD4u, 0xF0u, 0x100u}) {
        for (u32 k = 1; k <= 3; ++k) {
            // Blending the products keeps the mix straight. Scale 2 with colour 0.5 against scale
            // 1 with colour 0 gives 0.5 halfway; blending scale and colour apart would give 1.5 x
            // 0.25 = 0.375.
            const float va = a->P(scale) * a->P(scale + 4 * k), vb = b->P(scale) * b->P(scale + 4 * k);
            out->P(scale + 4 * k) = va + t * (vb - va);
        }
        // Written after the three components, which still need the old scale if out is also one of
        // the inputs.
        out->P(scale) = 1.0f;
    }
    out->P(0x118) = a->P(0x118);
}

// Returns 0 for a chunk that is not its own and 1 for a material it has dealt with, even a refused
// one.
int LoaderLightMaterial(bChunk* chunk) {
    if (chunk->GetID() == LightMaterialData::kChunkLightPack) return LoaderLights(chunk);
    if (chunk->GetID() != LightMaterialData::kChunkLightMaterial) return 0;
    // Size and alignment are checked before the cast, because the record is used in the chunk's
    // own memory.
    if (chunk->GetSize() < sizeof(eLightMaterialRecord) || (reinterpret_cast<uintptr_t>(chunk->GetData()) & 3) != 0) {
        OSReport("%s @0x%X: light material refused: %u bytes, %u needed, 4-byte aligned\n", bChunkLoadingBundleName(),
                 unsigned(bChunkLoadingBundleOffset(chunk)), chunk->GetSize(), unsigned(sizeof(eLightMaterialRecord)));
        return 1;
    }
    eLightMaterialRecord* m = reinterpret_cast<eLightMaterialRecord*>(chunk->GetData());
    if (!eLightMaterialPlatInterface::CreatePlatInfo(m)) {
        OSReport("%s: light material 0x%08X refused: all %d materials in use; the default stands in\n",
                 bChunkLoadingBundleName(), m->mNameHash, eLightMaterial::kMaxMaterials);
        return 1;
    }
    if (m->mVersion != LightMaterialData::kVersion) return 1; // invisible to lookups; the slot goes at unload
    eLightMaterialPlatInterface::UpdatePlatInfo(m);
    List(m);
    // Read before the next line can replace it, so that the solids are told which default held
    // until now.
    eLightMaterialRecord* previousDefault = DefaultLightMaterial;
    if (m->mNameHash == LightMaterialData::kDefaultHash) DefaultLightMaterial = m;
    eSolidNotifyLightMaterial(m, previousDefault, true);
    return 1;
}

int UnloaderLightMaterial(bChunk* chunk) {
    if (chunk->GetID() == LightMaterialData::kChunkLightPack) return UnloaderLights(chunk);
    if (chunk->GetID() != LightMaterialData::kChunkLightMaterial) return 0;
    if (chunk->GetSize() < sizeof(eLightMaterialRecord) || (reinterpret_cast<uintptr_t>(chunk->GetData()) & 3) != 0) return 1;
    eLightMaterialRecord* m = reinterpret_cast<eLightMaterialRecord*>(chunk->GetData());
    if (!m->mPlatInfo) return 1; // refused at load
    // The slot goes back before the version is checked, since a record of another version was
    // given one at load too.
    eLightMaterialPlatInterface::DeletePlatInfo(m);
    if (m->mVersion != LightMaterialData::kVersion) return 1;
    Unlist(m);
    // By the time the solids are notified, the record is neither listed nor the default, so a
    // lookup made from there cannot return it.
    if (DefaultLightMaterial == m) DefaultLightMaterial = &StaticDefaultLightMaterial;
    eSolidNotifyLightMaterial(m, nullptr, false);
    return 1;
}

namespace {
// Both chunk kinds register the same pair of functions, which tell them apart by the chunk's ID.
bChunkLoader sLightMaterialLoader(LightMaterialData::kChunkLightMaterial, LoaderLightMaterial, UnloaderLightMaterial);
bChunkLoader sLightPackLoader(LightMaterialData::kChunkLightPack, LoaderLightMaterial, UnloaderLightMaterial);
} // namespace

void elResetForTests() {
    // With the pointer cleared, the next CreatePlatInfo makes a new pool.
    sPlatPool = nullptr;
    sNumListed = 0;
    DefaultLightMaterial = &StaticDefaultLightMaterial;
    SpecScale = 1.0f;
}
