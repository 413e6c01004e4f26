// The quantised delta codecs: rotations (DeltaQ, DeltaQFast, DeltaSingleQ) and
// float channels (DeltaF3, DeltaF1) stored as bins of a physical key and small
// per-frame deltas. Each object keeps its running sum so that playing forward
// costs one frame of deltas; its working buffers come from the anim pool.
// A map is checked once (CheckDeltaCodecMap) before any codec reads it.
#pragma once
#include "anim/lib/fn_anim.h"
#include "foundation/base/data_fault.h"

namespace UqGL4Anim {

// Checks a map of type 17-21 lying in [begin, end): every field, array, pointer and
// bin inside, and every output inside a buffer of outputFloats floats.
bool CheckDeltaCodecMap(const AnimMemoryMap* map, const u8* begin, const u8* end, unsigned outputFloats, DataFault& fault);

// Which key a time falls on, the fraction towards the next, and whether to blend.
struct KeyPick {
    int mKey;
    float mT;
    bool mInterpolate;
};
KeyPick PickKey(float time, int keyCount, const u8* keyTimes, int cachedKey);

void FastPolarizedQuatBlend(float t, const float* a, const float* b, float* out);
void QuatMult(const float* a, const float* b, float* out);
void EulToQuat(float x, float y, float z, float* out);
// w from x, y, z; when they are longer than 1 they are normalised and w = 0.
void DeltaQRecoverW(bool negative, float* q);

// The geometry all five share, read from the map by SetAnimMemoryMap.
class FnDeltaCodec : public FnAnimMemoryMap {
public:
    using FnAnimMemoryMap::FnAnimMemoryMap;
    bool GetLength(float& length) const override;
    void Eval(float, float time, float* out) override { EvalSQT(time, out, nullptr); }

protected:
    const u8* Bin(unsigned b) const { return mBins + b * mBinSize; }
    // True when the walk to key must start again from its bin's physical key.
    bool MustRestart(int key, bool reverseAllowed) const;
    void* TakeBlock(unsigned bytes, void*& slot);
    void GiveBlock(void*& slot);

    int mCachedKey = -1;
    unsigned mKeyCount = 0;
    unsigned mAnimated = 0;
    unsigned mConstant = 0;
    unsigned mBinKeys = 1; // K = 2^shift
    unsigned mBinSize = 0; // of a full bin
    const u8* mKeyTimes = nullptr;
    const u8* mIndices = nullptr; // bone index bytes, or u16 output indices
    const u8* mMinRanges = nullptr;
    const u8* mBins = nullptr;
    const u8* mConstIndices = nullptr;
    const u8* mConstValues = nullptr;
};

class FnDeltaQ : public FnDeltaCodec {
public:
    FnDeltaQ() : FnDeltaCodec(AnimTypeId::DeltaQ) {}
    ~FnDeltaQ() override;
    void SetAnimMemoryMap(AnimMemoryMap* map) override;
    bool EvalSQT(float time, float* sqt, const BoneMask* mask) override;
    virtual bool EvalSQTMasked(float time, const BoneMask* mask, float* sqt);

private:
    void Physical(unsigned bin, unsigned bone, float* q) const;
    void AddDelta(unsigned bin, unsigned pos, unsigned bone, float sign, float* q) const;
    bool DeltaSign(unsigned bin, unsigned pos, unsigned bone) const;
    void* mAccumulator = nullptr; // A x 4 floats
};

class FnDeltaQFast : public FnDeltaCodec {
public:
    FnDeltaQFast() : FnDeltaCodec(AnimTypeId::DeltaQFast) {}
    ~FnDeltaQFast() override;
    void SetAnimMemoryMap(AnimMemoryMap* map) override;
    bool EvalSQT(float time, float* sqt, const BoneMask* mask) override;

private:
    void Physical(unsigned bin, unsigned bone, float* q) const;
    void AddDelta(unsigned bin, unsigned pos, unsigned bone, float sign, float* q) const;
    void* mBlock = nullptr; // per bone: 8 decoded min-range floats, then A accumulators, then A next keys
    float* mDecoded = nullptr;
    float* mAccumulator = nullptr;
    float* mNext = nullptr;
    int mNextKey = -1;
    const BoneMask* mCacheMask = nullptr;
};

class FnDeltaSingleQ : public FnDeltaCodec {
public:
    FnDeltaSingleQ() : FnDeltaCodec(AnimTypeId::DeltaSingleQ) {}
    ~FnDeltaSingleQ() override;
    void SetAnimMemoryMap(AnimMemoryMap* map) override;
    bool EvalSQT(float time, float* sqt, const BoneMask* mask) override;
    virtual bool EvalSQTMasked(float time, const BoneMask* mask, float* sqt);

private:
    bool SetUp();
    void Physical(unsigned bin, unsigned bone, float* q) const;
    void AddDelta(unsigned bin, unsigned pos, unsigned bone, float* q) const;
    void* mAccumulator = nullptr; // A x 4 floats each
    void* mPre = nullptr;
    void* mPost = nullptr;
};

// DeltaF3 and DeltaF1: C floats per channel.
template <unsigned C>
class FnDeltaF : public FnDeltaCodec {
public:
    explicit FnDeltaF(AnimTypeId::Type type) : FnDeltaCodec(type) {}
    ~FnDeltaF() override;
    void SetAnimMemoryMap(AnimMemoryMap* map) override;
    bool EvalSQT(float time, float* out, const BoneMask* mask) override;
    bool EvalWeights(float time, float* out) override { return EvalSQT(time, out, nullptr); }
    bool EvalVel2D(float time, float* out) override { return EvalSQT(time, out, nullptr); }

private:
    static constexpr unsigned kStride = C == 1 ? 1 : 4; // floats per channel in the buffers
    bool SetUp();
    void Physical(unsigned bin, unsigned channel, float* v) const;
    void AddDelta(unsigned bin, unsigned pos, unsigned channel, float sign, float* v) const;
    bool Selected(unsigned channel, const BoneMask* mask) const;
    unsigned Output(unsigned channel) const;
    void* mAccumulator = nullptr;
    void* mNext = nullptr;
    void* mDecoded = nullptr; // per channel and component: base, range/65535, delta minimum, delta step
    int mNextKey = -1;
    const BoneMask* mCacheMask = nullptr;
};

class FnDeltaF3 : public FnDeltaF<3> {
public:
    FnDeltaF3() : FnDeltaF<3>(AnimTypeId::DeltaF3) {}
};
class FnDeltaF1 : public FnDeltaF<1> {
public:
    FnDeltaF1() : FnDeltaF<1>(AnimTypeId::DeltaF1) {}
};

} // namespace UqGL4Anim
