// Emitters and clouds: the timing and spawn counts of emitters, spawning
// along the motion, trails across clouds, ageing, trail strips, the
// wheel-well field and texture animation.
#include "render/effects/particle_cloud.h"

#include "foundation/math/bmath.h"
#include "render/effects/effects_test_support.h"

#include <vector>

namespace particle_cloud_test {

using namespace EffectsTest;

constexpr u32 kFx = 0x9000;

class Emitters : public EffectsFixture {};

// Runs each case for a fixed number of updates and records how far the emitter's spawn counter
// rose in each, so the timing is checked per frame and not just in total.
TEST_F(Emitters, SpawnCountsPerUpdate) {
    struct Case {
        const char* mName;
        EmitterDataAttribWrapper mData;
        std::vector<float> mWindows;
        float mDt;
        std::vector<int> mSpawned; // per update
    };
    // Works on its own copy of the emitter data, which lets a case change a few fields inside the
    // table.
    auto with = [](EmitterDataAttribWrapper w, auto edit) {
        edit(w.mData);
        return w;
    };
    // Worked numbers: the one-shot gives 100 x 0.5 = 50 at once. With the delay, the third update
    // ends at 0.6 s, 0.1 s past it, hence 10, and the fourth counts its whole 0.2 s. At 18 a
    // second the sum runs 0.3, 0.6, 0.9, 1.2, spawns one, and goes on from 0.2 to 0.5, 0.8 and
    // 1.1.
    const Case cases[] = {
        {"no on or off time: every frame", Emitter(60), {}, 1.0f / 60, {1, 1, 1, 1, 1}},
        {"on-time without off-time: every frame", with(Emitter(60), [](EmitterData& d) { d.mOnTime = 0.02f; }), {},
         1.0f / 60, {1, 1, 1, 1, 1}},
        {"one-shot with on-time 0: life-base seconds once",
         with(Emitter(100, 0.5f), [](EmitterData& d) { d.mOneShot = 1; }), {}, 1.0f / 60, {50, 0, 0}},
        {"delay 0.5 s at dt 0.2 s: third update spawns 0.1 s", with(Emitter(100), [](EmitterData& d) { d.mDelay = 0.5f; }),
         {}, 0.2f, {0, 0, 10, 20}},
        {"intensity 1 outside the window (0, 0.5)", Emitter(60), {0.0f, 0.5f}, 1.0f / 60, {0, 0, 0}},
        {"0.3 per frame: the accumulator must exceed 1", Emitter(18), {}, 1.0f / 60, {0, 0, 0, 1, 0, 0, 1}},
        {"on 0.1 s, off 0.1 s at dt 0.05 s", with(Emitter(100), [](EmitterData& d) { d.mOnTime = 0.1f, d.mOffTime = 0.1f; }),
         {}, 0.05f, {5, 5, 0, 5, 5, 5}}, // the off-to-on frame spawns its whole dt
    };
    u32 key = kFx;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        // Keys are 16 apart, so the effect at key and its data at key + 1 never meet those of
        // another case.
        key += 0x10;
        gEmitterSystem.DefineEmitterData(key + 1, c.mData);
        gEmitterSystem.DefineZorbEffect(key, {key + 1}, 100.0f, c.mWindows);
        ZorbEffect* e = gEmitterSystem.CreateZorbEffect(key, ZFX_SYSTEM_UPDATES);
        ASSERT_NE(e, nullptr);
        e->MakeOneShot(false);
        std::vector<int> spawned;
        int before = 0;
        for (size_t f = 0; f < c.mSpawned.size(); ++f) {
            // The effect may be gone after an earlier update, so the system's count is asked
            // before e is used.
            ZorbEmitter* em = gEmitterSystem.GetEffectCount() ? FirstEmitter(e) : nullptr;
            const int had = em ? em->mNumSpawned : before;
            gEmitterSystem.Update(c.mDt);
            // Fetched again, because the update can remove the emitter or the whole effect and
            // leave the old pointer dangling. If it did, the frame counts as no spawns.
            em = gEmitterSystem.GetEffectCount() && !e->Emitters().IsEmpty() ? FirstEmitter(e) : nullptr;
            const int now = em ? em->mNumSpawned : had;
            spawned.push_back(now - had);
            before = now;
            if (!em) break; // finished: the effect is gone
        }
        // Updates that were not run after the effect ended count as zero.
        spawned.resize(c.mSpawned.size(), 0);
        EXPECT_EQ(spawned, c.mSpawned);
        // One test body runs all cases, so the fixture is rebuilt by hand between them. The last
        // SetUp is matched by the TearDown the framework calls itself.
        TearDown();
        SetUp();
    }
}

TEST_F(Emitters, IntensityWindowsFromTheGroup) {
    Define(kFx, {});
    gEmitterSystem.DefineEmitterData(kFx + 1, Emitter(1));
    struct Case {
        std::vector<float> mWindows;
        float mMin, mMax;
    };
    // The effect has one emitter reference, so only a list of exactly two values is a fitting
    // window. In the second case the upper value of 1 is kept and the lower becomes 0; the others
    // fall back to 0..999999.
    const Case cases[] = {
        {{0.2f, 0.8f}, 0.2f, 0.8f},
        {{2.0f, 1.0f}, 0.0f, 1.0f},       // not increasing
        {{}, 0.0f, 999999.0f},            // no windows
        {{0.1f, 0.2f, 0.3f, 0.4f}, 0.0f, 999999.0f}, // not one pair per reference: not used
    };
    for (const Case& c : cases) {
        // Defined again under the same key with other windows. Each effect is deleted at the end
        // of its round, before the next definition.
        gEmitterSystem.DefineZorbEffect(kFx, {kFx + 1}, 1.0f, c.mWindows);
        ZorbEffect* e = gEmitterSystem.CreateZorbEffect(kFx, 0);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(FirstEmitter(e)->mWindowMin, c.mMin);
        EXPECT_EQ(FirstEmitter(e)->mWindowMax, c.mMax);
        gEmitterSystem.DeleteZorbEffect(e);
    }
}

// Mend: both emitters spawn along the frame's motion (the previous position
// moves on only after the last of them).
TEST_F(Emitters, SpawnsAlongTheMotionAtTheMinimumDensity) {
    // The rate is 0, so whatever appears comes from the minimum density alone.
    EmitterDataAttribWrapper w = Emitter(0.0f, 5.0f);
    w.mMinDensity = 2.0f;
    ZorbEffect* e = At(gEmitterSystem.CreateZorbEffect(Define(kFx, {w, w}), ZFX_SYSTEM_UPDATES), 0, 0, 0);
    gEmitterSystem.Update(1.0f / 60);
    EXPECT_EQ(gEmitterSystem.GetNumParticles(), 0); // SetLocalWorld is a jump: no motion
    // A copy of the current placement with only x changed, passed through MoveTo so that the 10 m
    // count as motion.
    bMatrix4 m = e->mLocalWorld;
    m.v3.x = 10.0f;
    e->MoveTo(&m);
    gEmitterSystem.Update(1e-6f); // so that the particles hardly move
    // Both emitters are checked. The second would see a segment of zero length if the previous
    // position had moved on after the first.
    for (bNode* n = e->Emitters().GetHead(); n != e->Emitters().EndOfList(); n = n->GetNext()) {
        ZorbEmitter* emitter = static_cast<ZorbEmitter*>(n);
        ZorbParticleCloud* c = emitter->GetCloud();
        ASSERT_NE(c, nullptr);
        ASSERT_GE(c->GetCount(), 20u);
        float lo = 1e9f, hi = -1e9f;
        for (u32 i = 0; i < c->GetCount(); ++i)
            lo = bMin(lo, c->Particle(i).mPosition[0]), hi = bMax(hi, c->Particle(i).mPosition[0]);
        EXPECT_NEAR(lo, 0.0f, 1e-3f);
        // Two per metre over 10 m is 20 particles half a metre apart, from 0 to 9.5; the end of
        // the segment gets none.
        EXPECT_NEAR(hi, 9.5f, 1e-3f);
    }
    // The effect stood still in the next frame: a zero-length segment spawns nothing at density alone.
    const u32 spawned = FirstEmitter(e)->mNumSpawned;
    gEmitterSystem.Update(1e-6f);
    EXPECT_EQ(FirstEmitter(e)->mNumSpawned, spawned);
}

TEST_F(Emitters, LinkedTrailContinuesInANewCloudWithoutAGap) {
    // At 60 a second and 60 updates a second about one particle is added per frame, and with 20 s
    // of life none dies before the cloud is full.
    EmitterDataAttribWrapper w = Emitter(60.0f, 20.0f);
    w.mLinked = true;
    w.mData.mWorldAxes = 1;
    w.mData.mVelocity[0] = 1.0f;
    gEmitterSystem.DefineEmitterData(kFx + 1, w);
    gEmitterSystem.DefineZorbEffect(kFx, {kFx + 1}, 100.0f);
    ZorbEffect* e = At(gEmitterSystem.CreateZorbEffect(kFx, ZFX_SYSTEM_UPDATES), 0, 0, 0);
    ZorbParticleCloud* first = nullptr;
    // The limit of 60 frames ends the loop if the cloud never fills; the assertion after it then
    // reports that.
    for (int f = 0; f < 60 && !first; ++f) {
        gEmitterSystem.Update(1.0f / 60);
        if (FirstEmitter(e)->GetCloud() && FirstEmitter(e)->GetCloud()->IsFull()) first = FirstEmitter(e)->GetCloud();
    }
    ASSERT_NE(first, nullptr);
    gEmitterSystem.Update(1.0f / 60);
    ZorbParticleCloud* second = FirstEmitter(e)->GetCloud();
    ASSERT_NE(second, first);
    // The emitter has let go of the full cloud, which lives on only for its remaining particles.
    EXPECT_EQ(first->mUsers, 0u);
    const EmitterParticle& tail = first->Particle(first->GetCount() - 1);
    const EmitterParticle& head = second->Particle(0);
    // The last particle of the full cloud and the first of the new one share a place, so the two
    // ribbons meet.
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(head.mPosition[k], tail.mPosition[k]);
    EXPECT_GE(second->GetCount(), 3u); // the carried particle, its nudged copy, the new one
}

// Mend: a grid of 1 is one frame, not an animation (the phase would divide by 0).
TEST_F(Emitters, AnimationGridOfOneIsNoAnimation) {
    EmitterDataAttribWrapper w = Emitter(60.0f);
    w.mData.mAnimGrid = 1;
    w.mData.mAnimFps = 8;
    // With a random start an animated emitter could show a phase other than 0, so the zero phase
    // checked below proves that animation stayed off.
    w.mData.mAnimRandomStart = 1;
    gEmitterSystem.DefineEmitterData(kFx + 1, w);
    gEmitterSystem.DefineZorbEffect(kFx, {kFx + 1}, 100.0f);
    ZorbEffect* e = gEmitterSystem.CreateZorbEffect(kFx, ZFX_SYSTEM_UPDATES);
    for (int f = 0; f < 3; ++f) gEmitterSystem.Update(1.0f / 60);
    ZorbParticleCloud* c = FirstEmitter(e)->GetCloud();
    ASSERT_NE(c, nullptr);
    for (u32 i = 0; i < c->GetCount(); ++i) {
        // The particles keep the whole texture, from (0, 0) to (1, 1).
        EXPECT_EQ(c->Particle(i).mUV0, 0u);
        EXPECT_EQ(c->Particle(i).mUV1, 0xFFFFFFFFu);
        EXPECT_EQ(c->Particle(i).mAnimPhase, 0u);
    }
}

TEST(MotionSegment, ZeroLengthHasNoDirection) {
    bMatrix4 m;
    bIdentity(&m);
    m.v3 = bVector4(3, 4, 0, 1);
    ZorbEmitter::LineSegment seg;
    // Filled with a value that cannot be a result, to prove that the zero direction is written and
    // not just left over.
    seg.mDirection = bVector3(7, 7, 7);
    ZorbEffect::CreateLineSegment(m, bVector3(3, 4, 0), &seg);
    EXPECT_EQ(seg.mLength, 0.0f);
    EXPECT_EQ(seg.mDirection.x, 0.0f);
    EXPECT_EQ(seg.mDirection.y, 0.0f);
    EXPECT_EQ(seg.mDirection.z, 0.0f);
    ZorbEffect::CreateLineSegment(m, bVector3(0, 0, 0), &seg);
    EXPECT_FLOAT_EQ(seg.mLength, 5.0f);
    // The direction runs from the present position back to the previous one: (0 - 3) / 5 = -0.6.
    EXPECT_FLOAT_EQ(seg.mDirection.x, -0.6f);
}

// ---- clouds

class Clouds : public EffectsFixture {
protected:
    // Defines the data under one fixed key and takes a cloud from the plain or the linked list.
    ZorbParticleCloud* Cloud(const EmitterDataAttribWrapper& w, EmitterSystem::CloudList list = EmitterSystem::PLAIN) {
        EmitterDataAttribWrapper* d = gEmitterSystem.DefineEmitterData(kFx + 1, w);
        return list == EmitterSystem::LINKED ? gEmitterSystem.RequestUnusedLinkedParticleCloud(d)
                                             : gEmitterSystem.RequestUnusedParticleCloud(d);
    }
    // Starts from all zeros, so it has no velocity and stays in place unless something moves it.
    // The field state has to be set by hand, because 0 would mean held at the first point.
    static EmitterParticle Particle(float x, u16 life) {
        EmitterParticle p{};
        p.mPosition[0] = x;
        p.mLife = life;
        p.mForceFieldState = -1;
        p.mPacked = 63u << 20 | 63u << 12 | 63u << 4; // factors 63 x 4/255, about 1
        return p;
    }
};

TEST_F(Clouds, ParticleDiesWhenItsLifeRunsOut) {
    ZorbParticleCloud* c = Cloud(Emitter(0, 1.0f));
    c->AddParticle(Particle(0, 10), nullptr);  // 10/1024 s left, dt is 17 ticks
    c->AddParticle(Particle(1, 18), nullptr);
    c->Update(1.0f / 60, nullptr);
    ASSERT_EQ(c->GetCount(), 1u);
    // 18 - 17 = 1 tick left. The survivor has moved down to index 0.
    EXPECT_EQ(c->Particle(0).mLife, 1u);
    EXPECT_EQ(c->Particle(0).mPosition[0], 1.0f);
}

TEST_F(Clouds, TrailStrips) {
    struct Case {
        int mParticles;
        std::vector<std::pair<int, int>> mStrips; // first particle, vertex count
    };
    // 50 particles need two strips: 0 to 31 give 64 vertices, and the second starts again at 31,
    // so 31 to 49 are 19 particles and 38 vertices. A single particle makes no strip.
    const Case cases[] = {
        {1, {}},
        {2, {{0, 4}}},
        {50, {{0, 64}, {31, 38}}},
    };
    for (const Case& c : cases) {
        ZorbParticleCloud* cloud = Cloud(Emitter(0, 10.0f), EmitterSystem::LINKED);
        // Oldest (shortest life) at the largest x: the strips run from x = n-1 down.
        for (int i = 0; i < c.mParticles; ++i) cloud->AddParticle(Particle(float(i), u16(10000 - i)), nullptr);
        std::vector<std::pair<int, int>> strips;
        std::vector<u32> alphas;
        cloud->BuildLinkedStrips(bVector3(0, 0, -10), [&](const TrailVertex* v, int n) {
            // Turns x back into the trail index: sorting puts x = n - 1 first. The ribbon's
            // sideways offset is perpendicular to the trail along x, so it does not disturb x, and
            // the half only rounds.
            strips.push_back({c.mParticles - 1 - int(v[0].mPosition.x + 0.5f), n});
            for (int k = 0; k < n; ++k) alphas.push_back(v[k].mColour >> 24);
            for (int k = 0; k < n; k += 2) {
                EXPECT_EQ(v[k].mV, 0.0f);
                EXPECT_EQ(v[k + 1].mV, 1.0f);
                // u alternates 0 and 1 from particle to particle and starts at 0 in each strip.
                EXPECT_EQ(v[k].mU, float((k / 2) & 1));
            }
        });
        EXPECT_EQ(strips, c.mStrips) << c.mParticles;
        // With two particles both are ends of the trail, and the ends are drawn with zero alpha.
        if (c.mParticles == 2) { EXPECT_EQ(alphas, (std::vector<u32>{0, 0, 0, 0})); }
        if (c.mParticles == 50) {
            EXPECT_EQ(alphas.front(), 0u);
            EXPECT_EQ(alphas.back(), 0u);
            // Index 2 is the first vertex of the second particle, the first one that is not faded
            // out.
            EXPECT_GT(alphas[2], 0u);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(Clouds, WheelWellFieldCapturesCarriesAndReleasesSmallYoungParticles) {
    // An L-shaped path of two 1 m legs; with a radius of 0.3 a free young particle is caught from
    // less than 0.6 away.
    WheelWellForceField field(3, 0.3f);
    const bVector3 pts[3] = {bVector3(0, 0, 0), bVector3(1, 0, 0), bVector3(1, 1, 0)};
    for (int i = 0; i < 3; ++i) field.SetPoint(i, &pts[i]);
    field.SetStrength(10.0f);
    // Four equal keys give the same size at every age, so only the size limit is tested.
    // CalculateBases has to follow the edit, because SizeAt reads the coefficients.
    auto sized = [](float size) {
        EmitterDataAttribWrapper w = Emitter(0, 1.0f);
        for (float& k : w.mData.mSizeKeys) k = 2.0f * size; // halved when used
        w.CalculateBases();
        return w;
    };
    // One on each side of the field's limit of 0.2.
    const EmitterDataAttribWrapper big = sized(0.3f), small = sized(0.1f);
    const float dt = 1.0f / 60;
    bVector3 pos(0.5f, 0.15f, 0), vel(0, 0, 0), acc(0, 0, 0);
    // 1000 of 1024 ticks left is an age of about 0.02, well under the 0.2 at which catching ends.
    // The start is 0.15 from the first leg.
    float life = 1000.0f;
    short state = -1;
    field.Apply(&big, pos, vel, acc, life, state, dt);
    EXPECT_EQ(state, -1);
    EXPECT_EQ(pos.x, 0.5f);
    field.Apply(&small, pos, vel, acc, life, state, dt);
    // Caught: put on the first point, with the 17 ticks of this frame added to its life.
    EXPECT_EQ(state, 0);
    EXPECT_EQ(pos.x, 0.0f);
    EXPECT_EQ(life, 1000.0f + 17.0f);
    int released = 0;
    // Each call moves it 10 / 60, about 0.17 m, so far fewer than 200 calls are needed; the limit
    // only guards against a loop without end.
    for (int f = 0; f < 200 && state != -2; ++f) {
        field.Apply(&small, pos, vel, acc, life, state, dt);
        if (state == -2) ++released;
    }
    EXPECT_EQ(released, 1);
    EXPECT_GT(vel.x, 0.0f); // pushed along the path's first leg
    const bVector3 at = pos;
    pos = bVector3(0.0f, 0.0f, 0.0f); // back on the path: never caught again
    // It lies right on the first point, but the released state is tested before any distance.
    field.Apply(&small, pos, vel, acc, life, state, dt);
    EXPECT_EQ(state, -2);
    EXPECT_EQ(pos.x, 0.0f);
    (void)at;
}

TEST(TextureAnimation, GridOfTwoAtEightFramesASecondStepsEveryEighth) {
    unsigned phase = 0;
    std::vector<unsigned> frames;
    for (int i = 0; i < 5; ++i) {
        unsigned next;
        // The returned phase goes into the next call, as Update does with the one stored in the
        // particle. The phases are 16383, 32766, 49149, 65533 and 16381, each just short of a
        // frame boundary, which gives 0, 1, 2, 3, 0.
        frames.push_back(GetAnimatedTextureFrameIndex(2, u16(phase), 8.0f, 0.125f, &next));
        phase = next;
    }
    EXPECT_EQ(frames, (std::vector<unsigned>{0, 1, 2, 3, 0}));
    unsigned uv0 = 0, uv1 = 0xFFFFFFFF;
    // Frame 3 is row 1, column 1, the quarter from 0.5 to 1. 0.5 x 65535 is 32767.5 and is cut to
    // 32767.
    GetAnimatedUVs(2, 3, &uv0, &uv1);
    EXPECT_EQ(uv0, 32767u << 16 | 32767u);
    EXPECT_EQ(uv1, 65535u << 16 | 65535u);
}

} // namespace particle_cloud_test
