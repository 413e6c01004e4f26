// The quantised delta codecs against poses the writer quantised: keys, blends,
// key-time tables, walking back, bin starts, the w rebuild, lengths, constant
// bones, masks, and the map check.
#include "anim/lib/anim_lib_test_support.h"
#include "anim/lib/anim_pool.h"
#include "anim/lib/delta_codec_format.h"
#include "anim/lib/delta_codecs.h"
#include "anim/lib/dynamic_loader.h"
#include "tools/anim/delta_codec_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

using namespace AnimLibTest;
using namespace UqGL4Anim;
using kltools::CodecMap;
using kltools::Quat;

// Encodes short animations with the kltools writers, links each result as an object, and compares
// what the codecs decode with the keys that went in. Load and Make take the same route for every
// case: loader, symbol lookup, map check, then a codec made by the pool. Eval runs that codec into
// a pose buffer of kBones x 12 floats, where a bone's rotation starts at float 4 and the float
// channels used here at float 8. Codecs point into their loaded map, so the tests delete a codec
// before its loader goes.
constexpr int kBones = 8;

// Unit rotations about one fixed axis, 0.08 radians apart from key to key, so that the deltas stay
// small. Key 5 of bone 3 has angle 0.4 + 1.2 - 0.9 = 0.7. The bone term keeps the tracks apart, so
// a codec that mixes up bones fails the comparison.
Quat Pose(unsigned key, unsigned bone) {
    const float angle = 0.08f * float(key) + 0.4f * float(bone) - 0.9f;
    const float ax = 0.6f, ay = -0.48f, az = 0.64f; // unit axis
    const float s = std::sin(angle / 2);
    return {ax * s, ay * s, az * s, std::cos(angle / 2)};
}

class Codecs : public HookFixture {
protected:
    void SetUp() override {
        HookFixture::SetUp();
        ASSERT_TRUE(Initializer::InitInternal(kGamePoolSize, true));
        mPool = MemoryPoolManager::gMemoryManager;
    }
    // The loaders go first because their index and lists are allocated blocks; LiveBlocks is read
    // only after the pool and the constructor table have been freed too, so a block left behind by
    // a test shows up here.
    void TearDown() override {
        for (auto& l : mLoaders) l.reset();
        MemoryPoolManager::Shutdown();
        UqGL4::DynamicLoader::gConsPool.FreeMemory();
        EXPECT_EQ(LiveBlocks(), 0);
        HookFixture::TearDown();
    }
    // Links the map's object into arena n and gives its map, checked.
    AnimMemoryMap* Load(const CodecMap& map, int n = 0) {
        // The loader works on the bytes in place, so the returned map lies inside arena n and
        // lives as long as mLoaders[n]. Reset that loader before loading into the same arena
        // again.
        std::vector<u8> object = kltools::CodecMapObject(map, "clip");
        u8* at = PlaceAtEnd(object, n);
        mLoaders[n] = std::make_unique<UqGL4::DynamicLoader>(at, unsigned(object.size()), nullptr, "clip.o");
        EXPECT_TRUE(mLoaders[n]->Loaded()) << mLoaders[n]->Fault().mText;
        u8* m = static_cast<u8*>(UqGL4::DynamicLoader::dlsym(mLoaders[n]->Index(), "clip"));
        DataFault fault;
        // EXPECT is used because gtest's ASSERT macros return without a value and so cannot stand
        // in a function that returns a pointer. The range handed to the check ends at the map's
        // own size, not at the object's.
        EXPECT_TRUE(CheckDeltaCodecMap(reinterpret_cast<AnimMemoryMap*>(m), m, m + map.mBytes.size(), kBones * 12, fault)) << fault.mText;
        return reinterpret_cast<AnimMemoryMap*>(m);
    }
    FnAnim* Make(AnimMemoryMap* map) {
        FnAnim* fn = mPool->NewFnAnimAux(map);
        EXPECT_NE(fn, nullptr);
        return fn;
    }
    MemoryPoolManager* mPool = nullptr;
    std::unique_ptr<UqGL4::DynamicLoader> mLoaders[4];
};

// Bones 1, 3 and 6 are animated and bone 2 is constant; bones 0, 4, 5 and 7 stay unwritten. A
// shift of 2 gives bins of 4 keys. The times list starts at key 1, so 9 keys need 8 entries; an
// empty list puts key k at frame k.
kltools::DeltaQDesc QDesc(unsigned keys, bool fast, std::vector<uint16_t> times = {}) {
    kltools::DeltaQDesc d;
    d.mFast = fast;
    d.mShift = 2;
    d.mKeyTimes = std::move(times);
    for (unsigned b : {1u, 3u, 6u}) {
        kltools::RotationTrack t;
        t.mBone = uint8_t(b);
        for (unsigned k = 0; k < keys; ++k) t.mKeys.push_back(Pose(k, b));
        d.mAnimated.push_back(t);
    }
    d.mConstant.push_back({2, Pose(0, 7)});
    return d;
}

// Outputs are float indices: bones 1 and 4 give 20 and 56, and the constant gives 80. Tracks carry
// three values even when comps is 1; the tests then compare just the first.
kltools::DeltaFDesc FDesc(unsigned comps, unsigned keys) {
    kltools::DeltaFDesc d;
    d.mComponents = comps;
    for (unsigned b : {1u, 4u}) {
        kltools::FloatTrack t;
        t.mOutput = uint16_t(b * 12 + 8);
        // The three components follow a sine, a straight line and a parabola, so both even and
        // changing deltas are covered.
        for (unsigned k = 0; k < keys; ++k) t.mKeys.push_back({std::sin(0.2f * k + b), 0.5f * k - 1.0f, 3.0f - 0.1f * k * k / 4});
        d.mAnimated.push_back(t);
    }
    d.mConstant.push_back({uint16_t(6 * 12 + 8), {1.5f, -2.5f, 0.25f}});
    return d;
}

// One bone for each axis: bone 1 turns about axis 0, bone 2 about axis 1, bone 3 about axis 2.
// Keys are the sine and cosine of half the angle, which runs from -0.5 in steps of 0.1; the two
// fixed angles are the same for the whole track.
kltools::DeltaSingleQDesc SDesc(unsigned keys) {
    kltools::DeltaSingleQDesc d;
    for (unsigned axis = 0; axis < 3; ++axis) {
        kltools::SingleTrack t;
        t.mBone = uint8_t(axis + 1);
        t.mAxis = uint16_t(axis);
        t.mA0 = 0.3f;
        t.mA1 = -0.7f;
        for (unsigned k = 0; k < keys; ++k) {
            const float a = 0.1f * float(k) - 0.5f;
            t.mKeys.push_back({std::sin(a / 2), std::cos(a / 2)});
        }
        d.mAnimated.push_back(t);
    }
    return d;
}

// The pose a codec should give for a key: a rotation slot, or C floats.
struct Reference {
    int mOffset; // float index in the output buffer
    int mCount;
};

std::vector<float> Eval(FnAnim* fn, float time, const BoneMask* mask = nullptr) {
    // -7 marks floats the codec did not write. No rotation component can reach it, so tests can
    // tell an untouched slot from a decoded one.
    std::vector<float> out(kBones * 12, -7.0f);
    EXPECT_TRUE(fn->EvalSQT(time, out.data(), mask));
    return out;
}

// A tolerance of 0 demands equal values, which the position 0 comparison relies on.
void ExpectNear(const float* a, const float* b, int n, float tolerance, const std::string& what) {
    for (int i = 0; i < n; ++i) EXPECT_NEAR(a[i], b[i], tolerance) << what << " [" << i << "]";
}

// Expected DeltaSingleQ output for a key, from the writer's own inputs.
Quat SingleExpected(const kltools::SingleTrack& t, unsigned key) {
    float q[4] = {0, 0, 0, t.mKeys[key][1]};
    q[t.mAxis] = t.mKeys[key][0];
    float pre[4] = {0, 0, 0, 1}, post[4] = {0, 0, 0, 1}, tmp[4], out[4];
    if (t.mAxis == 0) EulToQuat(0, t.mA0, t.mA1, post);
    if (t.mAxis == 1) {
        EulToQuat(t.mA0, 0, 0, pre);
        EulToQuat(0, 0, t.mA1, post);
    }
    if (t.mAxis == 2) EulToQuat(t.mA0, t.mA1, 0, pre);
    QuatMult(pre, q, tmp);
    QuatMult(tmp, post, out);
    return {out[0], out[1], out[2], out[3]};
}

TEST_F(Codecs, KeysBlendsAndHoldingTheLastKey) {
    // Eleven keys fall into bins of 4, 4 and 3, so the short last bin is decoded as well.
    const unsigned keys = 11; // bins of 4: the last holds 3 keys
    for (bool fast : {false, true}) {
        kltools::DeltaQDesc d = QDesc(keys, fast);
        CodecMap map = kltools::WriteDeltaQ(d);
        FnAnim* fn = Make(Load(map));
        // The tolerance comes from the writer's step for this map, so it follows the precision the
        // data was stored with.
        const float tol = 2 * map.mStep;
        const std::string what = fast ? "DeltaQFast" : "DeltaQ";
        // Forward key by key, then a jump back, then half frames.
        for (unsigned k : {0u, 1u, 2u, 3u, 4u, 5u, 9u, 10u, 6u, 2u}) {
            std::vector<float> out = Eval(fn, float(k));
            for (const auto& t : d.mAnimated) ExpectNear(&out[t.mBone * 12 + 4], t.mKeys[k].data(), 4, tol, what + " key " + std::to_string(k));
            EXPECT_EQ(out[0], -7.0f) << "bone 0 is not animated";
        }
        // Both times lie past key 10, the last one. At 10.5 there is no key 11 to blend with, so
        // the pose must be key 10 itself.
        for (float time : {25.0f, 10.5f}) {
            std::vector<float> out = Eval(fn, time);
            for (const auto& t : d.mAnimated) ExpectNear(&out[t.mBone * 12 + 4], t.mKeys[keys - 1].data(), 4, tol, what + " held");
        }
        // Key 1 blends inside a bin, while 3 to 4 and 7 to 8 each cross into the next bin, where
        // the second key comes from another physical key.
        for (unsigned k : {1u, 3u, 7u}) {
            // The expected blend is built from the codec's own decoded keys, so quantisation error
            // drops out and the tolerance covers the blending alone.
            std::vector<float> a = Eval(fn, float(k)), b = Eval(fn, float(k + 1)), mid = Eval(fn, float(k) + 0.5f);
            for (const auto& t : d.mAnimated) {
                float blend[4];
                FastPolarizedQuatBlend(0.5f, &a[t.mBone * 12 + 4], &b[t.mBone * 12 + 4], blend);
                ExpectNear(&mid[t.mBone * 12 + 4], blend, 4, fast ? 1e-3f : 1e-5f, what + " half");
            }
        }
        std::vector<float> out = Eval(fn, 3.0f);
        ExpectNear(&out[2 * 12 + 4], d.mConstant[0].second.data(), 4, fast ? 2.0f / 4095 : 1e-4f, what + " constant");
        if (fast) {
            // On a key the fast codec gives its sum as it stands, not normalised.
            float length = 0;
            for (int c = 4; c < 8; ++c) length += out[12 + c] * out[12 + c];
            EXPECT_NE(length, 1.0f);
        }
        // The codec holds pointers into the map, so it is deleted before the loader that owns the
        // lookup is reset and the arena is used again.
        mPool->DeleteFnAnimAux(fn);
        mLoaders[0].reset();
    }

    kltools::DeltaFDesc fd = FDesc(3, keys);
    for (unsigned comps : {3u, 1u}) {
        fd.mComponents = comps;
        CodecMap map = kltools::WriteDeltaF(fd);
        FnAnim* fn = Make(Load(map));
        // The order covers a start, a skip, single steps, the step from 3 to 4 over a bin
        // boundary, the last key, and a walk back to 5 in an earlier bin.
        for (unsigned k : {0u, 2u, 3u, 4u, 8u, 10u, 5u}) {
            std::vector<float> out = Eval(fn, float(k));
            for (const auto& t : fd.mAnimated) ExpectNear(&out[t.mOutput], t.mKeys[k].data(), int(comps), 2 * map.mStep, "F key");
            EXPECT_EQ(out[6 * 12 + 8], 1.5f);
            if (comps == 1) {
                EXPECT_EQ(out[6 * 12 + 9], -7.0f) << "one float per channel";
            }
        }
        // Float channels blend linearly: at 6.25 the result is key 6 plus a quarter of the
        // difference to key 7.
        std::vector<float> a = Eval(fn, 6.0f), b = Eval(fn, 7.0f), mid = Eval(fn, 6.25f);
        for (const auto& t : fd.mAnimated)
            for (unsigned c = 0; c < comps; ++c)
                EXPECT_NEAR(mid[t.mOutput + c], a[t.mOutput + c] + 0.25f * (b[t.mOutput + c] - a[t.mOutput + c]), 1e-5f);
        std::vector<float> held = Eval(fn, 99.0f);
        for (const auto& t : fd.mAnimated) ExpectNear(&held[t.mOutput], t.mKeys[keys - 1].data(), int(comps), 2 * map.mStep, "F held");
        // EvalWeights passes on to EvalSQT without a mask and writes at the same output indices,
        // up to 80 and beyond for three components, so it needs the full pose buffer.
        float w[kBones * 12];
        EXPECT_TRUE(fn->EvalWeights(2.0f, w));
        mPool->DeleteFnAnimAux(fn);
        mLoaders[0].reset();
    }

    kltools::DeltaSingleQDesc sd = SDesc(keys);
    CodecMap smap = kltools::WriteDeltaSingleQ(sd);
    FnAnim* fn = Make(Load(smap));
    for (unsigned k : {0u, 1u, 3u, 4u, 6u, 10u, 2u}) {
        std::vector<float> out = Eval(fn, float(k));
        for (const auto& t : sd.mAnimated) {
            Quat e = SingleExpected(t, k);
            ExpectNear(&out[t.mBone * 12 + 4], e.data(), 4, 2 * smap.mStep, "SingleQ key " + std::to_string(k));
        }
    }
    mPool->DeleteFnAnimAux(fn);
}

TEST_F(Codecs, KeyTimeTablesAndLength) {
    // Keys at frames 0, 4, 8, ...: time 2.0 lies halfway between keys 0 and 1.
    std::vector<uint16_t> times;
    for (unsigned k = 1; k < 9; ++k) times.push_back(uint16_t(4 * k));
    kltools::DeltaQDesc d = QDesc(9, false, times);
    FnAnim* fn = Make(Load(kltools::WriteDeltaQ(d)));
    // Key 1 is at frame 4 and key 2 at frame 8, so time 5 gives key 1 with a fraction of (5 - 4) /
    // 4 = 0.25.
    std::vector<float> k0 = Eval(fn, 0.0f), k1 = Eval(fn, 4.0f), mid = Eval(fn, 2.0f), late = Eval(fn, 5.0f);
    for (const auto& t : d.mAnimated) {
        float blend[4];
        FastPolarizedQuatBlend(0.5f, &k0[t.mBone * 12 + 4], &k1[t.mBone * 12 + 4], blend);
        ExpectNear(&mid[t.mBone * 12 + 4], blend, 4, 1e-5f, "halfway");
        // The vector returned by this Eval is a temporary that lives until the end of the full
        // expression, so the pointer into it stays valid throughout the blend call.
        FastPolarizedQuatBlend(0.25f, &k1[t.mBone * 12 + 4], &Eval(fn, 8.0f)[t.mBone * 12 + 4], blend);
        ExpectNear(&late[t.mBone * 12 + 4], blend, 4, 1e-5f, "a quarter into key 1");
    }
    float length = 0;
    ASSERT_TRUE(fn->GetLength(length));
    // With a table the length is the last key's frame plus one: 4 x 8 + 1 = 33.
    EXPECT_EQ(length, 33.0f);
    mPool->DeleteFnAnimAux(fn);
    mLoaders[0].reset();

    kltools::DeltaFDesc f = FDesc(1, 3);
    f.mKeyTimes = {10, 20};
    FnAnim* three = Make(Load(kltools::WriteDeltaF(f)));
    ASSERT_TRUE(three->GetLength(length));
    EXPECT_EQ(length, 21.0f);
    mPool->DeleteFnAnimAux(three);
    mLoaders[0].reset();
    f.mKeyTimes.clear();
    FnAnim* plain = Make(Load(kltools::WriteDeltaF(f)));
    ASSERT_TRUE(plain->GetLength(length));
    // Without a table keys sit on consecutive frames, so three keys give a length of 3: the last
    // frame, 2, plus one.
    EXPECT_EQ(length, 3.0f);
    mPool->DeleteFnAnimAux(plain);
}

// Overwrites the physical key of a bin in the loaded map, so that a decode that
// restarts from it shows and one that walks the deltas does not.
void SpoilPhysicalKey(AnimMemoryMap* map, unsigned bin, unsigned binSize, unsigned binsAt, unsigned bytes) {
    u8* p = map->Bytes() + binsAt + bin * binSize;
    for (unsigned i = 0; i < bytes; ++i) p[i] ^= 0x5A;
}

TEST_F(Codecs, WalkingBackSubtractsAndBinStartsRestart) {
    using namespace DeltaFormat;
    struct Case {
        const char* what;
        CodecMap map;
        // binsAt is the byte offset of the first bin in the map, physical the bytes of key data to
        // spoil at a bin's start (for DeltaQ 3 bones x 6 = 18), and out the first float compared.
        unsigned binsAt, binSize, physical, out;
        bool subtracts;
    };
    kltools::DeltaQDesc q = QDesc(16, false), qf = QDesc(16, true);
    kltools::DeltaFDesc f3 = FDesc(3, 16), f1 = FDesc(1, 16);
    kltools::DeltaSingleQDesc s = SDesc(16);
    // A shift of 4 puts all 16 keys in one bin. Going from 10 to 9 then crosses no boundary, which
    // would force a restart for every codec.
    for (auto* d : {&q, &qf}) d->mShift = 4;
    f3.mShift = f1.mShift = s.mShift = 4;
    Case cases[] = {
        {"DeltaQ", kltools::WriteDeltaQ(q), kQMinRanges + 3 * kQMinRangeSize, BinSize(3, 6, 3, 16), 18, 1 * 12 + 4, true},
        {"DeltaQFast", kltools::WriteDeltaQ(qf), kQMinRanges + 3 * kQFastMinRangeSize, BinSize(3, 6, 3, 16), 18, 1 * 12 + 4, true},
        {"DeltaF3", kltools::WriteDeltaF(f3), kFMinRanges + 2 * 36, BinSize(2, 6, 3, 16), 12, 1 * 12 + 8, true},
        {"DeltaF1", kltools::WriteDeltaF(f1), kFMinRanges + 2 * 12, BinSize(2, 2, 1, 16), 4, 1 * 12 + 8, true},
        {"DeltaSingleQ", kltools::WriteDeltaSingleQ(s), kSMinRanges + 3 * kSMinRangeSize, BinSize(3, 2, 1, 16), 6, 1 * 12 + 4, false},
    };
    for (Case& c : cases) {
        AnimMemoryMap* map = Load(c.map);
        FnAnim* fresh = Make(map);
        // The reference for key 9 is decoded by a separate codec while the map is still intact.
        std::vector<float> at9 = Eval(fresh, 9.0f);
        mPool->DeleteFnAnimAux(fresh);

        FnAnim* fn = Make(map);
        // Brings the running sum to key 10 before the physical key is spoilt. From then on a codec
        // that takes one frame of deltas off gives the old key 9, and one that restarts gives a
        // visibly different value.
        Eval(fn, 10.0f);
        SpoilPhysicalKey(map, 0, c.binSize, c.binsAt, c.physical);
        std::vector<float> back = Eval(fn, 9.0f);
        // Three floats are compared for every codec. DeltaF1 writes just the first, and the other
        // two hold the -7 filler on both sides.
        if (c.subtracts) ExpectNear(&back[c.out], &at9[c.out], 3, 1e-4f, std::string(c.what) + ": one frame of deltas off");
        else EXPECT_GT(std::fabs(back[c.out] - at9[c.out]) + std::fabs(back[c.out + 3] - at9[c.out + 3]), 1e-3f) << c.what << " restarts";
        // Position 0 of the same bin always starts again from the (spoilt) key.
        std::vector<float> zero = Eval(fn, 0.0f);
        FnAnim* again = Make(map);
        std::vector<float> zeroFresh = Eval(again, 0.0f);
        ExpectNear(&zero[c.out], &zeroFresh[c.out], 3, 0.0f, std::string(c.what) + " position 0");
        mPool->DeleteFnAnimAux(again);
        mPool->DeleteFnAnimAux(fn);
        mLoaders[0].reset();
    }
}

TEST_F(Codecs, LongKeysNormaliseAndConstantOnlyMaps) {
    kltools::DeltaQDesc d;
    // The squared length of x, y, z is 3 x 0.81 = 2.43, more than 1, so the vector must come back
    // normalised with w = 0: each component becomes 1 / sqrt(3), about 0.577.
    d.mConstant.push_back({5, Quat{0.9f, 0.9f, 0.9f, 0.5f}});
    d.mConstant.push_back({0, Pose(3, 3)});
    kltools::RotationTrack t;
    t.mBone = 2;
    // Key 0 of the animated track is too long as well, 3 x 0.64 = 1.92, so the same rule is tested
    // on the physical key path.
    t.mKeys = {Quat{0.8f, -0.8f, 0.8f, -0.1f}, Pose(1, 2)};
    d.mAnimated.push_back(t);
    FnAnim* fn = Make(Load(kltools::WriteDeltaQ(d)));
    std::vector<float> out = Eval(fn, 0.0f);
    const float r = 1.0f / std::sqrt(3.0f);
    for (int bone : {5, 2}) {
        // Magnitudes are compared, leaving the sign of the stored quaternion out of the test.
        EXPECT_NEAR(std::fabs(out[bone * 12 + 4]), r, 1e-3f) << bone;
        EXPECT_NEAR(std::fabs(out[bone * 12 + 5]), r, 1e-3f) << bone;
        EXPECT_EQ(out[bone * 12 + 7], 0.0f) << bone;
    }
    mPool->DeleteFnAnimAux(fn);
    mLoaders[0].reset();

    // No animated bones: only the constant bones' rotation slots change.
    d.mAnimated.clear();
    FnAnim* still = Make(Load(kltools::WriteDeltaQ(d)));
    out = Eval(still, 4.0f);
    for (int i = 0; i < kBones * 12; ++i) {
        // Just floats 4 to 7 of bones 5 and 0 may differ from the filler; the rest of those bones'
        // 12 floats must be left alone too.
        const bool written = (i / 12 == 5 || i / 12 == 0) && i % 12 >= 4 && i % 12 < 8;
        if (!written) {
            EXPECT_EQ(out[i], -7.0f) << i;
        }
    }
    ExpectNear(&out[4], Pose(3, 3).data(), 4, 1e-4f, "constant bone 0");
    mPool->DeleteFnAnimAux(still);
}

TEST_F(Codecs, MasksSelectBones) {
    kltools::DeltaQDesc d = QDesc(8, false);
    BoneMask mask{};
    // Bit n of the word stands for bone n here, so this selects animated bone 3 and leaves out the
    // animated bones 1 and 6 and the constant bone 2.
    mask.mWords[0] = 1u << 3;
    FnAnim* fn = Make(Load(kltools::WriteDeltaQ(d)));
    std::vector<float> out = Eval(fn, 5.0f, &mask);
    for (unsigned bone : {1u, 6u, 2u}) EXPECT_EQ(out[bone * 12 + 4], -7.0f) << bone;
    ExpectNear(&out[3 * 12 + 4], Pose(5, 3).data(), 4, 0.01f, "selected bone");
    mPool->DeleteFnAnimAux(fn);
    mLoaders[0].reset();

    kltools::DeltaFDesc f = FDesc(3, 8);
    // A float channel is selected by the bone its output falls in: output 56 belongs to bone 56 /
    // 12 = 4.
    mask.mWords[0] = 1u << 4;
    FnAnim* floats = Make(Load(kltools::WriteDeltaF(f)));
    out = Eval(floats, 5.0f, &mask);
    EXPECT_EQ(out[1 * 12 + 8], -7.0f);
    EXPECT_NE(out[4 * 12 + 8], -7.0f);
    // Same codec and same time as the masked call. The key is unchanged, so a cache judged by key
    // alone would leave channel 20 undecoded.
    out = Eval(floats, 5.0f);
    EXPECT_NE(out[1 * 12 + 8], -7.0f) << "an unmasked call after a masked one decodes every channel";
    mPool->DeleteFnAnimAux(floats);
}

TEST_F(Codecs, MapCheckRefusesWhatACodecWouldReadOutside) {
    kltools::DeltaQDesc q = QDesc(9, false);
    CodecMap map = kltools::WriteDeltaQ(q);
    AnimMemoryMap* m = Load(map);
    u8* begin = m->Bytes();
    // Each case keeps the map intact and narrows what the check is told: an earlier end, or an
    // output buffer for bones 0 to 5 while bone 6 is animated.
    struct Case {
        const char* what;
        size_t size;
        unsigned outputs;
        const char* fault;
    } cases[] = {
        {"cut inside the bins", 60, kBones * 12, "outside its bank"},
        {"cut inside the header", 10, kBones * 12, "header"},
        {"bone beyond the pose buffer", map.mBytes.size(), 6 * 12, "animated bone 6"},
    };
    for (const Case& c : cases) {
        DataFault fault;
        EXPECT_FALSE(CheckDeltaCodecMap(m, begin, begin + c.size, c.outputs, fault)) << c.what;
        EXPECT_NE(std::string(fault.mText).find(c.fault), std::string::npos) << c.what << ": " << fault.mText;
    }
    // Every byte of the head spoilt in turn: refused, or checked and safe to evaluate.
    std::vector<u8> original(begin, begin + map.mBytes.size());
    // Covers the fields before the min ranges, with 0, 255 and the old value plus one, where 255
    // wraps to 0.
    for (size_t at = 0; at < DeltaFormat::kQMinRanges; ++at) {
        for (u8 v : {u8(0), u8(0xFF), u8(original[at] + 1)}) {
            // The whole map is restored each round, so exactly one byte differs from a valid map
            // at a time.
            std::memcpy(begin, original.data(), original.size());
            begin[at] = v;
            DataFault fault;
            if (!CheckDeltaCodecMap(m, begin, begin + original.size(), kBones * 12, fault)) continue;
            FnAnim* fn = mPool->NewFnAnimAux(m);
            // A spoilt type can leave the pool without a codec to make, which is an accepted
            // outcome.
            if (!fn) continue;
            // Times before the start, between keys, on the last key and far past the end. The
            // values are not compared; the point is that the evaluation stays inside its memory.
            for (float time : {0.0f, 3.5f, 8.0f, 1e6f, -3.0f}) {
                std::vector<float> out(kBones * 12);
                fn->EvalSQT(time, out.data(), nullptr);
            }
            mPool->DeleteFnAnimAux(fn);
        }
    }
}

} // namespace
