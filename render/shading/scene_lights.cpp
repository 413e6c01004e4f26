// Light contexts: the rig's lights and the scene lights found at a model's
// position become the context's strongest lights and its irradiance.
#include "render/shading/scene_lights.h"

#include "foundation/math/bmath.h"
#include "render/engine/render_hooks.h"
#include "render/engine/view.h"
#include "render/shading/sun_and_sky.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

// Angles a and b are in degrees. RigDirection reads them as azimuth and elevation for types 0 and
// 1, and as offsets from the sun's angles for types 2 and 3. Colour is 0..1 per channel.
constexpr eShaperLight Light(s32 type, float a, float b, float r, float g, float bl, float intensity) {
    return eShaperLight{type, a, b, {r, g, bl}, intensity};
}
constexpr eShaperLight White(s32 type, float a, float b, float intensity) { return Light(type, a, b, 1, 1, 1, intensity); }
constexpr eShaperLightRig Rig(eShaperLight l0, eShaperLight l1, eShaperLight l2, eShaperLight l3) {
    return eShaperLightRig{0, {l0, l1, l2, l3}, {0, 0, 0}, 0, 0};
}

} // namespace

// An intensity of 0 switches an entry off: elSetupLights skips it, so it takes no slot and the
// later lights move up. These rigs are mutable, and RigDirection overwrites the colour of active
// type 2 and 3 entries at each setup.
eShaperLightRig ShaperLightsGCSpecial = Rig(White(2, 0, 0, 1.0f), White(3, 0, 0, 1.0f), White(1, 240, 0, 1.0f), White(0, 0, 0, 0));
eShaperLightRig ShaperLightsDefault = Rig(White(2, 0, 0, 1.0f), White(3, 0, 0, 1.0f), White(1, 0, 0, 0), White(0, 0, 0, 0));
eShaperLightRig ShaperLightsSafehouse = Rig(White(1, 0, 55, 0.95f), White(0, 0, 185, 0.6f), White(0, 0, 0, 0), White(0, 0, 0, 0));
eShaperLightRig ShaperLightsCarsInGame1 = Rig(White(2, 0, 0, 0.9f), White(3, 0, 0, 0.4f), White(0, 0, 0, 0), White(0, 0, 0, 0));
eShaperLightRig ShaperLightsCharacter1 =
    Rig(Light(0, 135.5f, 9.3f, 0.35f, 0.49f, 0.75f, 1.0f), Light(1, 147.2f, 222, 0.43f, 0.53f, 0.84f, 1.3f),
        Light(1, 296.9f, 135.5f, 0.27f, 0.5f, 0.83f, 1.0f), Light(1, 233.7f, 126.2f, 0.5f, 0.5f, 0.5f, 1.0f));
eShaperLightRig ShaperLightsCharacter2 = Rig(White(-1, 0, 0, 0), White(1, 200, 50, 0.8f), White(1, 0, 330, 0.3f), White(1, 0, 0, 0));
// A separate copy taken at start-up, so later edits to ShaperLightsCharacter2 do not reach it. It
// must stay below that definition to copy the finished values.
eShaperLightRig ShaperLightsCharactersBackup = ShaperLightsCharacter2;
eShaperLightRig ShaperLightsScenery = Rig(White(-1, 0, 0, 0), White(1, 200, 50, 0), White(1, 0, 330, 0), White(1, 0, 0, 0.1f));
eShaperLightRig ShaperLightsWorldObjects =
    Rig(White(-1, 0, 0, 0), White(1, 200, 50, 0.2f), White(1, 0, 330, 0.2f), White(1, 0, 0, 0.2f));

// Gain per irradiance slot, applied as each light is added. 1 is neutral, and 0 keeps later lights
// out of that slot without clearing what it holds.
float sh_update_scale[Irradiance::kNumSlots] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
int enable_echo = 0;
int SphericalNormalizeRGB = 0, SphericalNormalizeA = 1;
float SphericalNormalizeRGBScale = 1.0f, SphericalNormalizeAScale = 0.8f, RefAmbMod = 50.0f;
int QueryLightHelperIgnoreDistance = 0;

// ---- irradiance

void Irradiance::Clear() {
    for (bVector4& s : mSlots) s = bVector4(0, 0, 0, 0);
}

// Adds one light to the second-order spherical harmonic irradiance, stored as a quadratic
// polynomial in the normal. The slots are the constant, then xx, yy, zz, xy, xz, yz, x, y, z, an
// order that Transform and Evaluate rely on. For a channel of 1 from (0, 0, 1), slot 0 gains
// 0.09375, slot 3 gains 0.46875 and slot 9 gains 0.5, so Evaluate gives 1.0625 facing the light
// and 0.0625 facing away.
void Irradiance::UpdateCoeffs(const bVector4& colour, float scale, float x, float y, float z) {
    const float* c = &colour.x;
    for (int k = 0; k < 4; ++k) {
        const float L = scale * c[k];
        float* s[kNumSlots];
        // Steps from x to component k by pointer, so bVector4 must keep x, y, z and w as four
        // adjacent floats.
        for (int i = 0; i < kNumSlots; ++i) s[i] = &mSlots[i].x + k;
        const float zonal = 0.315392f * L * (3.0f * z * z - 1.0f);
        const float quad = 0.429043f * 0.546274f * L * (x * x - y * y);
        const float cross = 0.858086f * 1.092548f * L;
        const float linear = 1.023328f * 0.488603f * L;
        *s[0] += sh_update_scale[0] * (0.886227f * 0.282095f * L - 0.247708f * zonal);
        *s[1] += sh_update_scale[1] * quad;
        *s[2] -= sh_update_scale[2] * quad;
        *s[3] += sh_update_scale[3] * 0.743125f * zonal;
        *s[4] += sh_update_scale[4] * cross * x * y;
        *s[5] += sh_update_scale[5] * cross * x * z;
        *s[6] += sh_update_scale[6] * cross * y * z;
        *s[7] += sh_update_scale[7] * linear * x;
        *s[8] += sh_update_scale[8] * linear * y;
        *s[9] += sh_update_scale[9] * linear * z;
    }
}

void Irradiance::UpdateByDirectionalLight(const bVector3& d, const bVector4& colour) {
    UpdateCoeffs(colour, 1.0f, d.x, d.y, d.z);
    if (!enable_echo) return;
    // The echo is a negative light of one twentieth strength from the opposite side, so it darkens
    // normals that face away from the light.
    const bVector4 echo(-colour.x / 20.0f, -colour.y / 20.0f, -colour.z / 20.0f, -colour.w / 20.0f);
    UpdateCoeffs(echo, 1.0f, -d.x, -d.y, -d.z);
}

// Scales the coefficients so that their root sum of squares over the ten slots becomes the given
// length. An alpha sum of squares of 4 with aLength 0.8 gives a factor of 0.4.
void Irradiance::Normalize(int normaliseRGB, float rgbLength, int normaliseA, float aLength) {
    auto sumOfSquares = [this](int k) {
        float sum = 0.0f;
        for (const bVector4& s : mSlots) sum += (&s.x)[k] * (&s.x)[k];
        return sum;
    };
    auto scale = [this](int k, float f) {
        for (bVector4& s : mSlots) (&s.x)[k] *= f;
    };
    if (normaliseRGB) {
        // The three colour channels share the largest sum, so they get one factor and keep their
        // ratios; only the strongest channel reaches rgbLength. A near-zero sum is left alone to
        // avoid dividing by it.
        const float m = bMax(sumOfSquares(0), bMax(sumOfSquares(1), sumOfSquares(2)));
        if (m > 5e-11f)
            for (int k = 0; k < 3; ++k) scale(k, rgbLength / std::sqrt(m));
    }
    if (normaliseA) {
        const float m = sumOfSquares(3);
        if (m > 5e-11f) scale(3, aLength / std::sqrt(m));
    }
}

void Irradiance::Transform(const bMatrix4& matrix) {
    // E is a quadratic form n^T Q n + b.n + c; substituting n' = M n gives
    // Q' = M^T Q M and b' = M^T b. M[i][j] = row i, column j of the rotation.
    const float(*m)[4] = matrix.Rows();
    for (int k = 0; k < 4; ++k) {
        auto s = [this, k](int i) { return (&mSlots[i].x)[k]; };
        // The cross terms are halved because a symmetric matrix counts each twice. They are put
        // back together below by adding the two mirrored entries.
        const float q[3][3] = {{s(1), s(4) / 2, s(5) / 2}, {s(4) / 2, s(2), s(6) / 2}, {s(5) / 2, s(6) / 2, s(3)}};
        const float b[3] = {s(7), s(8), s(9)};
        float r[3][3] = {};
        for (int a = 0; a < 3; ++a)
            for (int c = 0; c < 3; ++c)
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j) r[a][c] += m[i][a] * q[i][j] * m[j][c];
        float nb[3] = {};
        for (int a = 0; a < 3; ++a)
            for (int i = 0; i < 3; ++i) nb[a] += m[i][a] * b[i];
        auto set = [this, k](int i, float v) { (&mSlots[i].x)[k] = v; };
        set(1, r[0][0]), set(2, r[1][1]), set(3, r[2][2]);
        set(4, r[0][1] + r[1][0]), set(5, r[0][2] + r[2][0]), set(6, r[1][2] + r[2][1]);
        set(7, nb[0]), set(8, nb[1]), set(9, nb[2]);
    }
}

// Expects a unit normal, since the coefficients assume one. The basis order has to match the slot
// order written by UpdateCoeffs.
bVector4 Irradiance::Evaluate(float x, float y, float z) const {
    const float basis[kNumSlots] = {1, x * x, y * y, z * z, x * y, x * z, y * z, x, y, z};
    bVector4 e(0, 0, 0, 0);
    for (int i = 0; i < kNumSlots; ++i) bScaleAdd(&e, &e, &mSlots[i], basis[i]);
    return e;
}

// ---- angles and hardware light ids

void SphericalToCartesian(bVector3* out, float azimuth, float polar, float radius) {
    // Going through an integer before the 16-bit cast makes angles wrap: 450 degrees becomes 81920
    // and then 16384, a quarter turn, and -90 becomes 49152. Polar is measured from +z.
    const unsigned short a = static_cast<unsigned short>(bFloatToIntTrunc(65536.0f * azimuth / 360.0f));
    const unsigned short p = static_cast<unsigned short>(bFloatToIntTrunc(65536.0f * polar / 360.0f));
    const float sp = bSin(p);
    *out = bVector3(radius * sp * bCos(a), radius * sp * bSin(a), radius * bCos(p));
}

// Returns azimuth and polar in 65,536ths of a turn, not in the degrees SphericalToCartesian takes,
// so callers must convert. Straight up gives polar 0, the horizon 16384 and straight down 32768. A
// vector of near-zero length gives radius 0 and polar 16384.
void CartesianToSpherical(bVector3* out, float x, float y, float z) {
    const float r2 = x * x + y * y + z * z;
    const float r = r2 <= 5e-11f ? 0.0f : std::sqrt(r2);
    const float sine = r > 0.0f ? bClamp(z / r, -1.0f, 1.0f) : 0.0f;
    // The arcsine is a signed angle (-0x4000..0x4000) in its 16-bit form.
    *out = bVector3(float(bATan(x, y)), float(16384 - int(static_cast<short>(bASin(sine)))), r);
}

unsigned GetLightID(int n) { return n >= 0 && n <= 7 ? 1u << n : 0u; }
// Covers bits 0 to n inclusive: n = 3 gives 15 and n = 7 gives 255. An n outside 0..7 gives 0.
unsigned GetLightMask(int n) { return n >= 0 && n <= 7 ? (2u << n) - 1u : 0u; }

// ---- the light database

namespace {

struct AmbientEntry {
    float mColour[4]; // R, G, B (0..255), intensity
    float mDistance2;
};

// Scratch state for one query. mWeightSum covers only the blended ambient zones, and mCount rises
// for each static light tested, even one that TestLight turns away.
struct QueryWork {
    static constexpr int kMaxBlended = 10;
    static constexpr int kMaxStaticLights = 10;
    AmbientEntry mNearest;
    AmbientEntry mBlended[kMaxBlended];
    int mNumBlended;
    float mWeightSum;
    int mCount; // lights tested from the static packs
};

void TestLight(eLightQuery* q, QueryWork& w, eLight* light, const bVector3& p) {
    if (light->mState != 1) return;
    const float dx = p.x - light->mPosition[0], dy = p.y - light->mPosition[1], dz = p.z - light->mPosition[2];
    const float d2 = dx * dx + dy * dy + dz * dz;
    const float outer2 = light->mOuterRadius * light->mOuterRadius;
    // Written as a negated less-than so that a NaN distance is rejected too, unless the ignore
    // flag is set.
    if (!(d2 < outer2) && !QueryLightHelperIgnoreDistance) return;
    const float inner2 = light->mInnerRadius * light->mInnerRadius;
    float weight = 1.0f;
    // The falloff is linear in squared distance, not in distance. With radii 10 and 20, a point 15
    // away gets 1 - (225 - 100) / 300 = 0.583. With the range test active, outer2 exceeds inner2
    // here; the 0 arm covers equal radii when the flag skips that test.
    if (d2 > inner2) weight = outer2 > inner2 ? 1.0f - (d2 - inner2) / (outer2 - inner2) : 0.0f;
    const float colour[4] = {float(light->mColour & 0xFF), float((light->mColour >> 8) & 0xFF),
                             float((light->mColour >> 16) & 0xFF), light->mIntensity};
    switch (light->mType) {
    case 0:
        if (light->mBlendMode == 2) {
            if (w.mNumBlended >= QueryWork::kMaxBlended) return;
            AmbientEntry& e = w.mBlended[w.mNumBlended];
            // Kept unweighted here: the ambient sum weights each zone once.
            for (int k = 0; k < 4; ++k) e.mColour[k] = colour[k] * weight;
            e.mDistance2 = d2;
            // The entry is committed only now, so a zone with no weight is simply overwritten by
            // the next one.
            if (weight > 0.0f) ++w.mNumBlended, w.mWeightSum += weight;
        } else if (d2 < w.mNearest.mDistance2) {
            // The nearest zone competes on distance to its centre alone, and its colour is stored
            // without the falloff. On a tie the earlier zone stays.
            for (int k = 0; k < 4; ++k) w.mNearest.mColour[k] = colour[k];
            w.mNearest.mDistance2 = d2;
        }
        return;
    case 2:
    case 3:
    case 5:
        // When the list is full a light is counted as dropped, however strong it is; nothing
        // already stored is replaced.
        if (q->mNumLights >= eLightQuery::kMaxLights) {
            ++q->mNumDropped;
            return;
        }
        // Stores a pointer into the pack's own light, so the query result must not outlive the
        // packs.
        q->mLights[q->mNumLights] = light;
        q->mWeights[q->mNumLights] = weight;
        ++q->mNumLights;
        return;
    default: return;
    }
}

} // namespace

// Static packs are searched first through their trees, then each enabled dynamic pack in full. The
// return value counts positional lights only; ambient zones end up in mAmbient. Entries of mLights
// from mNumLights upwards are not valid, except that the first is null when nothing is found.
int elQueryLightDatabase(eLightQuery* q, const bVector3* position) {
    q->mLights[0] = nullptr;
    q->mWeights[0] = 0.0f;
    q->mNumLights = q->mNumDropped = 0;
    for (float& a : q->mAmbient) a = 0.0f;
    QueryWork w;
    // Black with intensity 1 at the greatest distance: any ambient zone in range replaces it, and
    // with no zone at all mAmbient comes out as (0, 0, 0, 1).
    w.mNearest = AmbientEntry{{0, 0, 0, 1.0f}, FLT_MAX};
    w.mNumBlended = 0;
    w.mWeightSum = 0.0f;
    w.mCount = 0;
    const bVector3& p = *position;
    for (int i = 0; i < GetNumLightPacks(); ++i) {
        // Either limit ends the search of static packs, so pack order decides which lights are
        // considered. Dynamic packs are still searched afterwards.
        if (w.mCount >= QueryWork::kMaxStaticLights || w.mNumBlended >= QueryWork::kMaxBlended) break;
        eLightPackHeader* pack = GetLightPack(i);
        vAABBTree* tree = pack->mTree.Get();
        eLight* lights = pack->mLights.Get();
        if (!tree || !lights) continue;
        const vAABB* leaf = tree->QueryLeaf(p.x, p.y, p.z);
        if (!leaf) continue;
        for (int j = 0; j < leaf->GetNumItems() && w.mCount < QueryWork::kMaxStaticLights; ++j) {
            const int index = leaf->mIndices[j];
            if (index < 0 || u32(index) >= pack->mNumLights) continue; // checked at load too; the tree is data
            TestLight(q, w, &lights[index], p);
            ++w.mCount;
        }
    }
    for (eDynamicLightPack* pack = DynamicLightPackList.GetHead(); pack != DynamicLightPackList.EndOfList();
         pack = pack->GetNext()) {
        if (!pack->mEnabled) continue;
        for (eDynamicLight* d = pack->mLights.GetHead(); d != pack->mLights.EndOfList(); d = d->GetNext())
            TestLight(q, w, &d->mLight, p);
    }
    // The blended zones already carry their weights; what they leave (below a
    // total of 1) goes to the nearest zone, and a total above 1 is scaled back to 1.
    const float blendScale = w.mWeightSum > 1.0f ? 1.0f / w.mWeightSum : 1.0f;
    // Blended weights of 0.3 and 0.5 leave 0.2 for the nearest zone. Weights of 0.9 and 0.6 total
    // 1.5, so they are scaled by 0.667 and the nearest zone adds nothing.
    const float nearestScale = w.mWeightSum > 1.0f ? 0.0f : 1.0f - w.mWeightSum;
    for (int k = 0; k < 4; ++k) {
        float sum = w.mNearest.mColour[k] * nearestScale;
        for (int i = 0; i < w.mNumBlended; ++i) sum += w.mBlended[i].mColour[k] * blendScale;
        q->mAmbient[k] = sum;
    }
    return q->mNumLights;
}

// ---- light contexts

namespace {

// The rig loop fills the array without a bounds check, so this must stay at least the rig's four
// lights. Database lights beyond the limit are left out.
constexpr int kMaxContextLights = 19;

// The inverse of a matrix's rotation part, translation dropped.
bMatrix4 InverseRotation(const bMatrix4& m) {
    bMatrix4 r = m;
    r.v0.w = r.v1.w = r.v2.w = 0.0f;
    r.v3 = bVector4(0, 0, 0, 1);
    bMatrix4 inv = r;
    // A full inverse rather than a transpose, so any scale in the matrix is inverted as well and
    // rotated vectors can change length. Starting inv as a copy of r keeps its contents defined
    // even if the call writes nothing.
    bInvertMatrix(&inv, &r);
    return inv;
}

bVector3 Rotate(const bMatrix4& m, const bVector3& v) {
    bVector3 out;
    bRotateVector(&out, &m, &v);
    return out;
}

struct ContextLight {
    bVector3 mDirection;
    bVector4 mColour; // 0..255 until step 5
};

// Gives the direction from the model towards the light in world space. Type 4 returns an
// unnormalised offset and unlisted types return zero; elSetupLights normalises later.
bVector3 RigDirection(eShaperLight& l, const bMatrix4& inverseCamera, const eShaperLightRig& rig, const bVector3& p) {
    bVector3 d(0, 0, 0);
    switch (l.mType) {
    case 0: SphericalToCartesian(&d, 180.0f + l.mAngleA, 90.0f - l.mAngleB, 1.0f); return d;
    case 1:
        SphericalToCartesian(&d, 180.0f + l.mAngleA, 90.0f - l.mAngleB, 1.0f);
        // The angles describe a frame with x forward, y left and z up, while the camera has x
        // right, y down and z forward. Angles of 0 and 0 give d = (-1, 0, 0), which becomes (0, 0,
        // -1): a light behind the camera. The inverse camera rotation then takes it to world
        // space.
        return Rotate(inverseCamera, bVector3(-d.y, -d.z, d.x));
    case 2:
    case 3: {
        const SunAndSky& sky = SunAndSky::Get();
        const bVector4* sun = sky.GetSunDirection();
        const bVector4* colour = l.mType == 2 ? sky.GetCarSunColour() : sky.GetCarAmbientColour();
        // Writes the current sky colour into the caller's rig, so a rig shared between models is
        // changed by each setup.
        l.mColour[0] = colour->x, l.mColour[1] = colour->y, l.mColour[2] = colour->z;
        const float sign = l.mType == 2 ? 1.0f : -1.0f;
        bVector3 angles;
        CartesianToSpherical(&angles, sign * sun->x, sign * sun->y, sign * sun->z);
        const float azimuth = angles.x * 360.0f / 65536.0f;
        const float polar = angles.y * 360.0f / 65536.0f + 90.0f;
        // The half turn and the negated polar angle cancel out, so with zero offsets this returns
        // the sun's own direction, or its opposite for type 3. A sun along +x has azimuth 0 and
        // polar 180 here; the call gets 180 and -90 and yields (1, 0, 0) again.
        SphericalToCartesian(&d, 180.0f + azimuth + l.mAngleA, 90.0f - (polar + l.mAngleB), 1.0f);
        return d;
    }
    case 4: return bVector3(rig.mPosition[0] - p.x, rig.mPosition[1] - p.y, rig.mPosition[2] - p.z);
    default: return d;
    }
}

// The cosine-cone falloff of a spot light seen from p: 1 on its axis, 0 at and beyond the cone's edge.
float SpotFactor(const eLight& light, const bVector3& p) {
    // The sine shifted by a quarter turn is the cosine of half the cone angle, which is in
    // radians. For a cone of pi / 2, c is 0.707, and a point with t = 0.85 gets about 0.49.
    // mDirection must be of unit length for the result to stay within 0..1.
    const float c = std::sin(light.mConeAngle / 2.0f + 3.14159265358979f / 2.0f);
    const bVector3 toModel = bNormalize(bVector3(p.x - light.mPosition[0], p.y - light.mPosition[1], p.z - light.mPosition[2]));
    const bVector3 axis(light.mDirection[0], light.mDirection[1], light.mDirection[2]);
    const float t = bDot(axis, toModel);
    return t > c ? (t - c) / (1.0f - c) : 0.0f;
}

} // namespace

void elResetLightContext(eDynamicLightContext* ctx) { std::memset(static_cast<void*>(ctx), 0, sizeof(*ctx)); }

void elSetupEnvMap(eDynamicLightContext* ctx, const bMatrix4* model, const bMatrix4* camera, const bVector4* eye) {
    // With no eye or model the context keeps its earlier eye and map, which elCloneLightContext
    // relies on to keep the source's values.
    if (!eye || !model) return;
    const bVector3 toEye(eye->x - model->v3.x, eye->y - model->v3.y, eye->z - model->v3.z);
    bVector3 e = Rotate(InverseRotation(*model), toEye);
    bNormalize(&e, &e, 4.0f);
    ctx->mEye = bVector4(e.x, e.y, e.z, 1.0f);
    if (!camera) return;
    bMulMatrix(&ctx->mEnvMap, camera, model); // the model's frame first, then the camera's
    ctx->mEnvMap.v0.w = ctx->mEnvMap.v1.w = ctx->mEnvMap.v2.w = 0.0f;
    // The translation row is reused to carry the eye in model space, so it has to be written after
    // the multiplication.
    ctx->mEnvMap.v3 = bVector4(ctx->mEye.x, ctx->mEye.y, ctx->mEye.z, 0.0f);
}

int elSetupLights(eDynamicLightContext* ctx, eShaperLightRig* rig, const bVector3* position, const bMatrix4* model,
                  const bMatrix4* camera, eView* view) {
    // A missing rig or position returns 1 without touching the context. A camera in the view takes
    // precedence over the camera argument, and with neither the identity is used.
    if (!ctx) return -1;
    if (!rig || !position) return 1;
    bMatrix4 identity;
    bIdentity(&identity);
    const bMatrix4* cam = view && view->GetCamera() ? &view->GetCamera()->GetCameraMatrix() : camera;
    const bMatrix4 inverseCamera = InverseRotation(cam ? *cam : identity);
    const bVector3& p = *position;

    ContextLight lights[kMaxContextLights];
    int n = 0;
    for (eShaperLight& l : rig->mLights) {
        if (l.mIntensity == 0.0f) continue;
        lights[n].mDirection = RigDirection(l, inverseCamera, *rig, p);
        // Rig colours are raised to 0..255 to match the packed byte colours of database lights;
        // the later loop brings both back down together.
        const float s = l.mIntensity * 255.0f;
        lights[n].mColour = bVector4(l.mColour[0] * s, l.mColour[1] * s, l.mColour[2] * s, 0.0f);
        ++n;
    }
    eLightQuery query;
    const int found = elQueryLightDatabase(&query, &p);
    for (int i = 0; i < found && n < kMaxContextLights; ++i) {
        const eLight& light = *query.mLights[i];
        lights[n].mDirection = bVector3(light.mPosition[0] - p.x, light.mPosition[1] - p.y, light.mPosition[2] - p.z);
        // A weight of 0.583 gives s = 0.4375, so a colour byte of 200 becomes 87.5 and finally
        // 0.343.
        float s = 0.75f * query.mWeights[i];
        if (light.mType == 3 || light.mType == 5) s *= SpotFactor(light, p);
        lights[n].mColour = bVector4(float(light.mColour & 0xFF) * s, float((light.mColour >> 8) & 0xFF) * s,
                                     float((light.mColour >> 16) & 0xFF) * s, 0.0f);
        ++n;
    }
    const bMatrix4 inverseModel = model ? InverseRotation(*model) : identity;
    for (int i = 0; i < n; ++i) {
        bVector3& d = lights[i].mDirection;
        // Directions move into model space, and are normalised after that because the inverse can
        // carry scale.
        if (model) d = Rotate(inverseModel, d);
        // A light with no direction (a rig type without one, or a light at the
        // model's own position) stays zero rather than pointing down the x axis.
        if (bDot(d, d) > 0.0f) d = bNormalize(d);
        bScale(&lights[i].mColour, &lights[i].mColour, 1.0f / 255.0f);
    }
    float(*dir)[4] = ctx->mDirections.Rows();
    float(*col)[4] = ctx->mColours.Rows();
    // Nothing is sorted: the first lights in the array win, rig lights before database ones. The
    // fourth gives only a direction, because the last colour row holds the ambient term. Columns
    // beyond n are not written, hence the reset in elSetupLightContext.
    for (int i = 0; i < n && i < 4; ++i) {
        dir[0][i] = lights[i].mDirection.x, dir[1][i] = lights[i].mDirection.y, dir[2][i] = lights[i].mDirection.z;
        if (i < 3) col[i][0] = lights[i].mColour.x, col[i][1] = lights[i].mColour.y, col[i][2] = lights[i].mColour.z;
    }
    Irradiance irradiance;
    irradiance.Clear();
    for (int i = 0; i < n; ++i) {
        bVector4& c = lights[i].mColour;
        // The weights add up to 1, so w is the light's brightness on the colour scale. It feeds
        // the alpha irradiance, the only channel normalised by default.
        c.w = 0.3f * c.x + 0.5f * c.y + 0.2f * c.z;
        irradiance.UpdateByDirectionalLight(lights[i].mDirection, c);
    }
    irradiance.Normalize(SphericalNormalizeRGB, SphericalNormalizeRGBScale, SphericalNormalizeA, SphericalNormalizeAScale);
    for (int i = 0; i < Irradiance::kNumSlots; ++i) ctx->mIrradiance[i] = irradiance.mSlots[i];
    const float* slot0 = &irradiance.mSlots[0].x;
    // Must follow Normalize, which can rescale slot 0. This row runs 0..255 in whole steps, unlike
    // the light colours above it: 0.09375 times 50 is 4.69 and is stored as 4.
    for (int k = 0; k < 3; ++k) {
        // Through an unsigned integer, as the hardware colour takes it; a negative term is no light.
        const float v = slot0[k] * RefAmbMod;
        const unsigned u = v > 0.0f ? unsigned(bMin(v, 255.0f)) : 0u;
        col[3][k] = float(u);
    }
    return 1;
}

int elSetupLightContext(eDynamicLightContext* ctx, eShaperLightRig* rig, const bMatrix4* model, const bMatrix4* camera,
                        const bVector4* eye, eView* view, u16) {
    if (!ctx || !rig) return 0;
    // The reset comes before the model check, so a null model returns 0 but still leaves a cleared
    // context. A null rig leaves the context untouched.
    elResetLightContext(ctx);
    if (!model) return 0;
    elSetupEnvMap(ctx, model, camera, eye);
    const bVector3 position(model->v3.x, model->v3.y, model->v3.z);
    elSetupLights(ctx, rig, &position, model, camera, view);
    return 1;
}

// Carries a finished context into another model's frame without a new light query. Directions are
// not renormalised, so the matrix should be a pure rotation.
void elRotateLightContext(eDynamicLightContext* dst, const eDynamicLightContext* src, const bMatrix4* matrix) {
    *dst = *src;
    if (!matrix) return;
    const bMatrix4 inverse = InverseRotation(*matrix);
    const float(*s)[4] = src->mDirections.Rows();
    float(*d)[4] = dst->mDirections.Rows();
    // Only the first three directions, those that have a colour, are turned; the fourth column
    // stays as copied.
    for (int i = 0; i < 3; ++i) {
        const bVector3 r = Rotate(inverse, bVector3(s[0][i], s[1][i], s[2][i]));
        d[0][i] = r.x, d[1][i] = r.y, d[2][i] = r.z;
    }
    Irradiance irradiance;
    for (int i = 0; i < Irradiance::kNumSlots; ++i) irradiance.mSlots[i] = src->mIrradiance[i];
    irradiance.Transform(inverse);
    for (int i = 0; i < Irradiance::kNumSlots; ++i) dst->mIrradiance[i] = irradiance.mSlots[i];
}

int elCloneLightContext(eDynamicLightContext* ctx, const bMatrix4* model, const bMatrix4* camera, const bVector4* eye,
                        eView*, const eDynamicLightContext* source) {
    // The copy comes first because it overwrites the whole context, including the eye and
    // environment map that the next call sets for this model.
    elRotateLightContext(ctx, source, model);
    elSetupEnvMap(ctx, model, camera, eye);
    return 1;
}

eShaperLightRig* GetShaperLightsCars() {
    // Without a hook the state counts as 0, which selects the in-game rig. Callers get the shared
    // global rig itself, not a copy.
    const int state = gRenderHooks.mGameFlowState ? gRenderHooks.mGameFlowState() : 0;
    return state == 3 ? &ShaperLightsSafehouse : &ShaperLightsCarsInGame1;
}

void SetSelectCarLighting(int, float, int) {}
void AdjustQuickDynamicLight(eShaperLightRig*, const bVector3*) {}
void elBeginFrame() {}
