// Scene lights: the query's weights and ambient zones over loaded light packs,
// light contexts from rigs and scene lights, the irradiance against the
// closed form of a directional light, and corrupt light packs refused.
#include "render/shading/scene_lights.h"

#include "foundation/files/chunk_walk.h"
#include "platform/os_report.h"
#include "render/shading/sun_and_sky.h"
#include "tools/render/light_pack_writer.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace scene_lights_test {

using kltools::LightPackDesc;
using kltools::MakeLight;

std::string gReports;
void Capture(const char* text) { gReports += text; }

std::vector<uint8_t> PackBytes(const LightPackDesc& desc) {
    kltools::ChunkWriter w;
    kltools::WriteLightPack(w, desc);
    return w.Take();
}

// One loaded bundle at a time, in static memory (below 4 GB, 16-byte aligned).
class Lights : public ::testing::Test {
protected:
    void SetUp() override {
        gReports.clear();
        mSink = PlatformSetReportSink(Capture);
        elResetLightPacksForTests();
    }
    void TearDown() override {
        Unload();
        PlatformSetReportSink(mSink);
        EXPECT_EQ(GetNumLightPacks(), 0);
    }
    void Load(const std::vector<uint8_t>& bytes, const char* name = "TRACKS\\L6001.BUN") {
        Unload();
        ASSERT_LE(bytes.size(), sizeof sMemory);
        std::memcpy(sMemory, bytes.data(), bytes.size());
        mSize = int(bytes.size());
        mName = name;
        LoadChunks(reinterpret_cast<bChunk*>(sMemory), mSize, mName);
    }
    void Unload() {
        if (mSize) UnloadChunks(reinterpret_cast<bChunk*>(sMemory), mSize, mName);
        mSize = 0;
    }
    alignas(128) static inline u8 sMemory[16384];
    int mSize = 0;
    const char* mName = "";
    PlatformReportSink mSink = nullptr;
};

const float kOrigin[3] = {0, 0, 0};

TEST_F(Lights, PointLightWeightsByDistance) {
    // inner 2, outer 4: full weight inside 2, falling with the squared distance to 0 at 4.
    Load(PackBytes({.mSection = 6001, .mLights = {MakeLight(2, kOrigin, 2, 4, 255, 128, 0)}}));
    ASSERT_EQ(GetNumLightPacks(), 1);
    const struct {
        float x;
        int found;
        float weight;
    } cases[] = {{0.0f, 1, 1.0f}, {1.9f, 1, 1.0f}, {2.0f, 1, 1.0f}, {3.0f, 1, 1.0f - 5.0f / 12.0f}, {4.0f, 0, 0}, {5.0f, 0, 0}};
    for (const auto& c : cases) {
        eLightQuery q;
        const bVector3 p(c.x, 0, 0);
        EXPECT_EQ(elQueryLightDatabase(&q, &p), c.found) << c.x;
        if (c.found) { EXPECT_NEAR(q.mWeights[0], c.weight, 1e-6f) << c.x; }
    }
}

TEST_F(Lights, AmbientZonesAreWeightedOnce) {
    // Blended zones of inner 0, outer 2 at the corners give weight 0.5 at
    // squared distance 2 and 0.25 at 3; the nearest-wins zone fills what is left.
    const float a[3] = {1, 1, 0}, b[3] = {-1, -1, 0}, c[3] = {1, 1, 1};
    auto zone = [](const float* at, u8 r, u8 g, u8 bl, u8 mode) {
        eLight l = MakeLight(0, at, 0, 2, r, g, bl, 1.0f);
        l.mBlendMode = mode;
        return l;
    };
    const eLight nearest = zone(kOrigin, 0, 0, 200, 0);
    const struct {
        const char* name;
        std::vector<eLight> lights;
        float ambient[3];
    } cases[] = {
        {"two halves", {zone(a, 200, 0, 0, 2), zone(b, 0, 100, 0, 2), nearest}, {100, 50, 0}},
        {"one quarter", {zone(c, 200, 0, 0, 2), nearest}, {50, 0, 150}},
        {"nearest only", {nearest}, {0, 0, 200}},
        // Three full zones sum to 3: scaled back to one in all.
        {"over one", {zone(kOrigin, 240, 0, 0, 2), zone(kOrigin, 0, 240, 0, 2), zone(kOrigin, 0, 0, 240, 2), nearest}, {80, 80, 80}},
    };
    for (const auto& t : cases) {
        Load(PackBytes({.mSection = 1, .mLights = t.lights}));
        eLightQuery q;
        const bVector3 p(0, 0, 0);
        EXPECT_EQ(elQueryLightDatabase(&q, &p), 0) << t.name; // zones are not counted as lights
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(q.mAmbient[k], t.ambient[k], 1e-3f) << t.name << " channel " << k;
        EXPECT_NEAR(q.mAmbient[3], 1.0f, 1e-5f) << t.name;
    }
}

TEST_F(Lights, QueryFollowsStateTreeAndDynamicPacks) {
    eLight off = MakeLight(2, kOrigin, 1, 4, 255, 255, 255);
    off.mState = 0;
    const float far[3] = {100, 0, 0};
    Load(PackBytes({.mSection = 2, .mLights = {off, MakeLight(5, kOrigin, 1, 4, 1, 2, 3), MakeLight(2, far, 1, 4, 9, 9, 9)}}));
    eLightQuery q;
    const bVector3 p(0.5f, 0, 0);
    // The leaf box spans both; the light switched off takes no part, the far one is out of range.
    ASSERT_EQ(elQueryLightDatabase(&q, &p), 1);
    EXPECT_EQ(q.mLights[0]->mType, 5);
    // Outside the tree's box nothing of the pack is found.
    const bVector3 outside(0, 500, 0);
    EXPECT_EQ(elQueryLightDatabase(&q, &outside), 0);

    eDynamicLightPack pack;
    eDynamicLight head;
    head.mLight = MakeLight(2, kOrigin, 1, 4, 255, 0, 0);
    pack.mLights.AddTail(&head);
    DynamicLightPackList.AddTail(&pack);
    EXPECT_EQ(elQueryLightDatabase(&q, &outside), 0);
    EXPECT_EQ(elQueryLightDatabase(&q, &p), 2);
    pack.mEnabled = 0;
    EXPECT_EQ(elQueryLightDatabase(&q, &p), 1);
    DynamicLightPackList.Remove(&pack);
    pack.mLights.Remove(&head);
}

TEST_F(Lights, QueryKeepsAtMostTwentyFourLights) {
    eDynamicLightPack pack;
    static eDynamicLight lights[30];
    for (eDynamicLight& d : lights) d.mLight = MakeLight(2, kOrigin, 1, 4, 1, 1, 1), pack.mLights.AddTail(&d);
    DynamicLightPackList.AddTail(&pack);
    eLightQuery q;
    const bVector3 p(0, 0, 0);
    EXPECT_EQ(elQueryLightDatabase(&q, &p), 24);
    EXPECT_EQ(q.mNumDropped, 6);
    DynamicLightPackList.Remove(&pack);
    for (eDynamicLight& d : lights) pack.mLights.Remove(&d);
}

// A rig whose lights are all off but the ones a case sets.
eShaperLightRig DarkRig() {
    eShaperLightRig rig{};
    for (eShaperLight& l : rig.mLights) l.mType = 0, l.mIntensity = 0.0f;
    return rig;
}

bVector3 Column(const eLightContext& ctx, int i) {
    const float(*d)[4] = ctx.mDirections.Rows();
    return bVector3(d[0][i], d[1][i], d[2][i]);
}

TEST_F(Lights, SpotLightsFallOffTowardTheirConeEdge) {
    // A spot 3 units along x, cone 90 degrees, lighting the model at the origin.
    const float at[3] = {3, 0, 0};
    const struct {
        const char* name;
        float direction[3];
        float expected; // cone factor
    } cases[] = {
        {"on its axis", {-1, 0, 0}, 1.0f},
        {"pointing away", {1, 0, 0}, 0.0f},
        {"side on", {0, 1, 0}, 0.0f},
    };
    for (const auto& c : cases) {
        eLight spot = MakeLight(3, at, 5, 10, 200, 100, 40);
        std::memcpy(spot.mDirection, c.direction, sizeof spot.mDirection);
        spot.mConeAngle = 3.14159265f / 2.0f;
        Load(PackBytes({.mSection = 3, .mLights = {spot}}));
        eShaperLightRig rig = DarkRig();
        bMatrix4 model;
        bIdentity(&model);
        eLightContext ctx;
        ASSERT_EQ(elSetupLightContext(&ctx, &rig, &model, nullptr, nullptr, nullptr), 1);
        const float(*col)[4] = ctx.mColours.Rows();
        EXPECT_NEAR(col[0][0], 0.75f * 200.0f / 255.0f * c.expected, 1e-5f) << c.name;
        EXPECT_NEAR(col[0][1], 0.75f * 100.0f / 255.0f * c.expected, 1e-5f) << c.name;
        const bVector3 d = Column(ctx, 0);
        EXPECT_NEAR(d.x, 1.0f, 1e-6f) << c.name; // towards the light, unit length
    }
}

TEST_F(Lights, RigLightsWithoutIntensityTakeNoSlot) {
    eShaperLightRig rig = DarkRig();
    rig.mLights[1] = eShaperLight{0, 0, 0, {1, 0.5f, 0.25f}, 0.8f}; // on the horizon, along -x after the 180 degree turn
    rig.mLights[3] = eShaperLight{4, 0, 0, {1, 1, 1}, 1.0f};
    rig.mPosition[1] = 10.0f;
    bMatrix4 model;
    bIdentity(&model);
    eLightContext ctx;
    ASSERT_EQ(elSetupLightContext(&ctx, &rig, &model, nullptr, nullptr, nullptr), 1);
    const bVector3 first = Column(ctx, 0), second = Column(ctx, 1), third = Column(ctx, 2);
    EXPECT_NEAR(first.x, -1.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(first.z), 0.0f, 1e-3f);
    EXPECT_NEAR(second.y, 1.0f, 1e-6f); // the type 4 light, from the rig position
    EXPECT_EQ(third.x, 0.0f);
    EXPECT_EQ(third.y, 0.0f);
    const float(*col)[4] = ctx.mColours.Rows();
    EXPECT_NEAR(col[0][0], 0.8f, 1e-6f);
    EXPECT_NEAR(col[0][1], 0.4f, 1e-6f);
    EXPECT_NEAR(col[1][2], 1.0f, 1e-6f);
    EXPECT_EQ(col[2][0], 0.0f);
    EXPECT_EQ(ctx.mDisabled, 0u);
}

TEST_F(Lights, SunLightsTakeTheSunsDirectionAndColours) {
    SunAndSky& sky = SunAndSky::Get();
    sky.SetAngles(0.0f, 60.0f, 60.0f);
    sky.SetColours(bVector4(1, 0.5f, 0.5f, 1), 1.0f, bVector4(0.2f, 0.2f, 0.4f, 1), 1.0f, 1.0f);
    eShaperLightRig rig = ShaperLightsCarsInGame1;
    bMatrix4 model;
    bIdentity(&model);
    eLightContext ctx;
    ASSERT_EQ(elSetupLightContext(&ctx, &rig, &model, nullptr, nullptr, nullptr), 1);
    const bVector4* sun = sky.GetSunDirection();
    const bVector3 key = Column(ctx, 0), counter = Column(ctx, 1);
    // Towards the sun, and the counter-light from the opposite side (16-bit angle precision).
    EXPECT_NEAR(key.x, sun->x, 2e-3f);
    EXPECT_NEAR(key.y, sun->y, 2e-3f);
    EXPECT_NEAR(key.z, sun->z, 2e-3f);
    EXPECT_NEAR(counter.x, -sun->x, 2e-3f);
    EXPECT_NEAR(counter.z, -sun->z, 2e-3f);
    EXPECT_FLOAT_EQ(rig.mLights[0].mColour[1], 0.5f); // overwritten with the car sun colour
    EXPECT_FLOAT_EQ(rig.mLights[1].mColour[2], 0.4f); // and the car ambient colour
    const float(*col)[4] = ctx.mColours.Rows();
    EXPECT_NEAR(col[0][0], 0.9f, 1e-5f);
    // The ambient row comes from the irradiance's constant term, whole numbers within 0..255.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(col[3][k], std::floor(col[3][k]));
        EXPECT_GE(col[3][k], 0.0f);
        EXPECT_LE(col[3][k], 255.0f);
    }
    EXPECT_GT(col[3][0], 0.0f);
    sky = SunAndSky();
}

TEST_F(Lights, EyeVectorHasLengthFour) {
    bMatrix4 model;
    bIdentity(&model);
    model.v0 = bVector4(0, 1, 0, 0), model.v1 = bVector4(-1, 0, 0, 0); // turned a quarter about z
    model.v3 = bVector4(5, 5, 0, 1);
    for (float distance : {0.01f, 1.0f, 37.0f, 5000.0f}) {
        eLightContext ctx;
        const bVector4 eye(5 + distance, 5, 0, 1);
        eShaperLightRig rig = DarkRig();
        ASSERT_EQ(elSetupLightContext(&ctx, &rig, &model, &model, &eye, nullptr), 1);
        EXPECT_NEAR(std::sqrt(ctx.mEye.x * ctx.mEye.x + ctx.mEye.y * ctx.mEye.y + ctx.mEye.z * ctx.mEye.z), 4.0f, 1e-4f);
        EXPECT_EQ(ctx.mEye.w, 1.0f);
        // World +x is the model's -y after the quarter turn.
        EXPECT_NEAR(ctx.mEye.y, -4.0f, 1e-4f) << distance;
        EXPECT_EQ(ctx.mEnvMap.v3.x, ctx.mEye.x);
        EXPECT_EQ(ctx.mEnvMap.v0.w, 0.0f);
    }
}

TEST_F(Lights, ContextSetUpRefusals) {
    eShaperLightRig rig = ShaperLightsDefault;
    bMatrix4 model;
    bIdentity(&model);
    eLightContext ctx;
    std::memset(&ctx, 0x5A, sizeof ctx);
    EXPECT_EQ(elSetupLightContext(nullptr, &rig, &model, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(elSetupLightContext(&ctx, nullptr, &model, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(ctx.mDisabled, 0x5A5A5A5Au); // untouched without a rig
    EXPECT_EQ(elSetupLightContext(&ctx, &rig, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(ctx.mDisabled, 0u); // reset without a model
    EXPECT_EQ(ctx.mIrradiance[9].w, 0.0f);
    EXPECT_EQ(elSetupLights(nullptr, &rig, nullptr, nullptr, nullptr, nullptr), -1);
}

// A directional light of colour L seen along n: the quadratic irradiance gives
// L (1/4 + t/2 + 5/16 P2(t)) with t = n.d, P2(t) = (3t^2 - 1)/2.
float ClosedForm(float t) { return 0.25f + 0.5f * t + 0.3125f * (3.0f * t * t - 1.0f) / 2.0f; }

TEST(Irradiance, DirectionalLightMatchesTheClosedForm) {
    const bVector3 directions[] = {bVector3(0, 0, 1), bVector3(1, 0, 0), bVector3(0.6f, 0, 0.8f),
                                   bNormalize(bVector3(1, -2, 3))};
    const bVector3 probes[] = {bVector3(0, 0, 1), bVector3(0, 1, 0), bNormalize(bVector3(-1, 1, 1)),
                               bNormalize(bVector3(2, -1, 0.5f)), bVector3(-0.6f, 0, -0.8f)};
    const bVector4 colour(1.0f, 0.5f, 0.25f, 2.0f);
    for (const bVector3& d : directions) {
        Irradiance e;
        e.Clear();
        e.UpdateByDirectionalLight(d, colour);
        for (const bVector3& n : probes) {
            const float f = ClosedForm(bDot(n, d));
            const bVector4 v = e.Evaluate(n.x, n.y, n.z);
            EXPECT_NEAR(v.x, f * colour.x, 1e-4f);
            EXPECT_NEAR(v.y, f * colour.y, 1e-4f);
            EXPECT_NEAR(v.w, f * colour.w, 2e-4f);
        }
        // Facing the light: 17/16 of it; facing away: 1/16.
        EXPECT_NEAR(e.Evaluate(d.x, d.y, d.z).x, 1.0625f, 1e-4f);
        EXPECT_NEAR(e.Evaluate(-d.x, -d.y, -d.z).x, 0.0625f, 1e-4f);
    }
}

TEST(Irradiance, TransformAndRotatedContextsFollowTheMatrix) {
    Irradiance e;
    e.Clear();
    e.UpdateByDirectionalLight(bNormalize(bVector3(1, 2, 3)), bVector4(1, 0.5f, 0.2f, 1));
    e.UpdateByDirectionalLight(bVector3(0, -1, 0), bVector4(0.3f, 0.3f, 1, 1));
    // A rotation of 30 degrees about x, then 50 about z.
    const float c1 = std::cos(0.5235988f), s1 = std::sin(0.5235988f), c2 = std::cos(0.8726646f), s2 = std::sin(0.8726646f);
    bMatrix4 rx, rz, m;
    bIdentity(&rx), bIdentity(&rz);
    rx.v1 = bVector4(0, c1, s1, 0), rx.v2 = bVector4(0, -s1, c1, 0);
    rz.v0 = bVector4(c2, s2, 0, 0), rz.v1 = bVector4(-s2, c2, 0, 0);
    bMulMatrix(&m, &rz, &rx);
    Irradiance t = e;
    t.Transform(m);
    const float(*r)[4] = m.Rows();
    for (const bVector3& n : {bVector3(0, 0, 1), bNormalize(bVector3(1, 1, -1)), bNormalize(bVector3(-3, 1, 2))}) {
        const float n2[3] = {r[0][0] * n.x + r[0][1] * n.y + r[0][2] * n.z, r[1][0] * n.x + r[1][1] * n.y + r[1][2] * n.z,
                             r[2][0] * n.x + r[2][1] * n.y + r[2][2] * n.z};
        const bVector4 a = t.Evaluate(n.x, n.y, n.z), b = e.Evaluate(n2[0], n2[1], n2[2]);
        EXPECT_NEAR(a.x, b.x, 1e-5f);
        EXPECT_NEAR(a.z, b.z, 1e-5f);
    }
    // A context rotated into a wheel's frame lights that frame's directions as
    // the original lit the world's: light i's column and the irradiance turn together.
    eLightContext world{}, wheel{};
    const bVector3 d = bNormalize(bVector3(1, 2, 3));
    world.mDirections.Rows()[0][0] = d.x, world.mDirections.Rows()[1][0] = d.y, world.mDirections.Rows()[2][0] = d.z;
    for (int i = 0; i < Irradiance::kNumSlots; ++i) world.mIrradiance[i] = e.mSlots[i];
    elRotateLightContext(&wheel, &world, &m);
    bVector3 local;
    bMatrix4 inverse = m;
    bInvertMatrix(&inverse, &m);
    bRotateVector(&local, &inverse, &d);
    const bVector3 column = Column(wheel, 0);
    EXPECT_NEAR(column.x, local.x, 1e-5f);
    EXPECT_NEAR(column.z, local.z, 1e-5f);
    Irradiance w;
    for (int i = 0; i < Irradiance::kNumSlots; ++i) w.mSlots[i] = wheel.mIrradiance[i];
    EXPECT_NEAR(w.Evaluate(local.x, local.y, local.z).x, e.Evaluate(d.x, d.y, d.z).x, 1e-5f);
}

TEST(Irradiance, NormalizeScalesEachChannelGroupToItsLength) {
    Irradiance e;
    e.Clear();
    e.UpdateByDirectionalLight(bVector3(0, 0, 1), bVector4(2, 1, 0, 3));
    Irradiance rgb = e;
    rgb.Normalize(1, 1.0f, 0, 0.0f);
    auto length = [](const Irradiance& x, int k) {
        float s = 0;
        for (const bVector4& v : x.mSlots) s += (&v.x)[k] * (&v.x)[k];
        return std::sqrt(s);
    };
    EXPECT_NEAR(length(rgb, 0), 1.0f, 1e-5f);             // the largest colour channel becomes 1
    EXPECT_NEAR(length(rgb, 1), 0.5f, 1e-5f);             // the others keep their ratio
    EXPECT_NEAR(length(rgb, 3), length(e, 3), 1e-6f);     // alpha untouched
    Irradiance a = e;
    a.Normalize(0, 0.0f, 1, 0.8f);
    EXPECT_NEAR(length(a, 3), 0.8f, 1e-5f);
    EXPECT_NEAR(length(a, 0), length(e, 0), 1e-6f);
    Irradiance dark;
    dark.Clear();
    dark.Normalize(1, 1.0f, 1, 0.8f); // nothing to scale: stays zero, no division by zero
    EXPECT_EQ(dark.mSlots[0].x, 0.0f);
}

TEST(SceneLights, AnglesAndHardwareIds) {
    bVector3 v;
    SphericalToCartesian(&v, 0.0f, 90.0f, 2.0f);
    EXPECT_NEAR(v.x, 2.0f, 1e-4f);
    EXPECT_NEAR(v.z, 0.0f, 1e-4f);
    SphericalToCartesian(&v, 90.0f, 0.0f, 1.0f);
    EXPECT_NEAR(v.z, 1.0f, 1e-4f);
    CartesianToSpherical(&v, 0.0f, 3.0f, 0.0f);
    EXPECT_FLOAT_EQ(v.x, 16384.0f);
    EXPECT_FLOAT_EQ(v.y, 16384.0f); // on the equator
    EXPECT_FLOAT_EQ(v.z, 3.0f);
    CartesianToSpherical(&v, 0.0f, 0.0f, -1.0f);
    EXPECT_FLOAT_EQ(v.y, 32768.0f); // straight down: half a turn from the zenith
    CartesianToSpherical(&v, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
    const struct {
        int n;
        unsigned id, mask;
    } cases[] = {{0, 1, 1}, {3, 8, 15}, {7, 128, 255}, {8, 0, 0}, {-1, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(GetLightID(c.n), c.id) << c.n;
        EXPECT_EQ(GetLightMask(c.n), c.mask) << c.n;
    }
}

TEST_F(Lights, CorruptPacksAreRefusedNamingFileAndOffset) {
    const LightPackDesc good{.mSection = 7, .mLights = {MakeLight(2, kOrigin, 1, 4, 1, 1, 1), MakeLight(2, kOrigin, 1, 4, 2, 2, 2)}};
    auto headerAt = [](std::vector<uint8_t>& b) { return b.data() + 16; }; // after the container's and the sub-chunk's headers, 16-aligned
    const struct {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> breakIt;
        const char* fault;
    } cases[] = {
        {"light count", [&](auto& b) { reinterpret_cast<eLightPackHeader*>(headerAt(b))->mNumLights = 3; },
         "light count 3 exceeds the light array's 192 bytes"},
        {"huge light count", [&](auto& b) { reinterpret_cast<eLightPackHeader*>(headerAt(b))->mNumLights = 0xFFFFFFFFu; },
         "light count 4294967295 exceeds"},
        {"node count", [&](auto& b) { reinterpret_cast<vAABBTree*>(headerAt(b) + 48)->mNumNodes = 2; },
         "light tree node count 2 exceeds its 64 bytes"},
        {"leaf index", [&](auto& b) { reinterpret_cast<vAABB*>(headerAt(b) + 48 + 16)->mIndices[1] = 2; },
         "light tree leaf 0 names light 2 of 2"},
        {"short header", [&](auto& b) { std::memcpy(b.data() + 12, "\x10\x00\x00\x00", 4), std::memcpy(b.data() + 32, "\0\0\0\0\x08\0\0\0", 8); },
         "light pack header of 16 bytes"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = PackBytes(good);
        c.breakIt(bytes);
        gReports.clear();
        Load(bytes, "TRACKS\\BAD.BUN");
        EXPECT_EQ(GetNumLightPacks(), 0) << c.name;
        EXPECT_NE(gReports.find("TRACKS\\BAD.BUN @0x"), std::string::npos) << c.name << ": " << gReports;
        EXPECT_NE(gReports.find(c.fault), std::string::npos) << c.name << ": " << gReports;
        eLightQuery q;
        const bVector3 p(0, 0, 0);
        EXPECT_EQ(elQueryLightDatabase(&q, &p), 0);
    }
    // A sub-chunk running past its container stops the bundle walker; handed
    // to the loader directly (as the fuzz target does) it is refused too.
    std::vector<uint8_t> bytes = PackBytes(good);
    std::memcpy(bytes.data() + 12, "\xFF\xFF\x00\x00", 4);
    std::memcpy(sMemory, bytes.data(), bytes.size());
    gReports.clear();
    EXPECT_EQ(LoaderLights(reinterpret_cast<bChunk*>(sMemory)), 1);
    EXPECT_EQ(GetNumLightPacks(), 0);
    EXPECT_NE(gReports.find("@0x8: light pack refused: light pack sub-chunk overruns the pack"), std::string::npos) << gReports;
    // Another version is left unregistered without complaint; the good pack loads.
    LightPackDesc old = good;
    old.mVersion = 3;
    gReports.clear();
    Load(PackBytes(old));
    EXPECT_EQ(GetNumLightPacks(), 0);
    EXPECT_EQ(gReports, "");
    Load(PackBytes(good));
    EXPECT_EQ(GetNumLightPacks(), 1);
    EXPECT_EQ(GetLightPack(0)->mSectionNumber, 7u);
    EXPECT_EQ(GetLightPack(0)->mSwapped, 1);
}

} // namespace scene_lights_test
