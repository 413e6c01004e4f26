// The uncompressed channels: raw poses per frame driven by op codes (0-2,
// dispatched by a checked switch; no operation address is ever stored in the
// bank), timed events that call handlers, sampled phase angles and packed
// per-key state records. Maps are checked (CheckAnimMap) before use.
#pragma once
#include "anim/lib/channels.h"
#include "anim/lib/fn_anim.h"

namespace UqGL4Anim {

// A handler table given to event evaluation holds this many entries; events
// naming a later handler are refused with their bank.
constexpr unsigned kEventHandlerTableSize = 64;
constexpr unsigned kMaxStateBytes = 80;

struct State {
    u8 mBytes[kMaxStateBytes];
};
struct StateTest {
    virtual ~StateTest() = default;
    virtual bool Test(const State& state) const = 0;
};

// Checks of the maps below, called by CheckAnimMap (offsets from begin).
bool CheckRawPoseMap(const u8* map, const u8* begin, const u8* end, unsigned outputFloats, DataFault& fault);
bool CheckRawLinearMap(const u8* map, const u8* begin, const u8* end, unsigned outputFloats, DataFault& fault);
bool CheckStatelessMap(const u8* map, const u8* begin, const u8* end, unsigned outputFloats, DataFault& fault, int depth = 0);
bool CheckRawEventMap(const u8* map, const u8* begin, const u8* end, DataFault& fault);
bool CheckPhaseMap(const u8* map, const u8* begin, const u8* end, DataFault& fault);
bool CheckRawStateMap(const u8* map, const u8* begin, const u8* end, DataFault& fault);

class FnRawPoseChannel : public FnAnimMemoryMap {
public:
    FnRawPoseChannel() : FnAnimMemoryMap(AnimTypeId::RawPoseChannel) {}
    void Eval(float, float time, float* out) override { EvalSQT(time, out, nullptr); }
    bool EvalSQT(float time, float* sqt, const BoneMask* mask) override;
    bool GetLength(float& length) const override;
    void SetInterpolate(bool on) { mInterpolate = on; }

private:
    u8 mInterpolate = 1;
};

class FnRawLinearChannel : public FnAnimMemoryMap {
public:
    FnRawLinearChannel() : FnAnimMemoryMap(AnimTypeId::RawLinearChannel) {}
    void Eval(float prevTime, float time, float* out) override;
    bool GetLength(float& length) const override;
    void SetInterpolate(bool on) { mInterpolate = on; }

private:
    u8 mInterpolate = 1;
};

// Keyed 16-bit rotations (22) and scaled 16-bit vectors (23) without deltas; the
// objects live in the pool, found by their map. A StatelessQ's chained F3 map is
// evaluated on the same key through its own pool object.
class FnStatelessBase : public FnAnimMemoryMap {
public:
    using FnAnimMemoryMap::FnAnimMemoryMap;
    void Eval(float, float time, float* out) override { EvalSQT(time, out, nullptr); }
    bool GetLength(float& length) const override;
    void UseFPS(bool on) override;
    const AttributeBlock* GetAttributes() const override;
    void SetAnimMemoryMap(AnimMemoryMap* map) override {
        FnAnimMemoryMap::SetAnimMemoryMap(map);
        mCachedKey = 0;
    }

protected:
    unsigned Keys() const;
    const u8* KeyTimes() const;
    u16 mCachedKey = 0;
    u8 mUseFps = 0;
    u8 mFps = 0;
    const BoneMask* mLastMask = nullptr;
};

class FnStatelessF3 : public FnStatelessBase {
public:
    FnStatelessF3() : FnStatelessBase(AnimTypeId::StatelessF3) {}
    bool EvalSQT(float time, float* sqt, const BoneMask* mask) override;
    void EvalKey(unsigned key, float t, bool interpolate, float* sqt, const BoneMask* mask);
};

class FnStatelessQ : public FnStatelessBase {
public:
    FnStatelessQ() : FnStatelessBase(AnimTypeId::StatelessQ) {}
    bool EvalSQT(float time, float* sqt, const BoneMask* mask) override;
};

class FnRawEventChannel : public FnAnimMemoryMap {
public:
    FnRawEventChannel() : FnAnimMemoryMap(AnimTypeId::RawEventChannel) {}
    void SetAnimMemoryMap(AnimMemoryMap* map) override {
        FnAnimMemoryMap::SetAnimMemoryMap(map);
        mCursor = 0;
        mLastTime = 0;
    }
    bool EvalEvent(float prevTime, float time, EventHandler** handlers, void* context) override;
    void Eval(float prevTime, float time, float* out) override {
        EvalEvent(prevTime, time, reinterpret_cast<EventHandler**>(out), nullptr);
    }
    int Cursor() const { return mCursor; }

private:
    int mCursor = 0;
    float mLastTime = 0;
};

class FnCsisEventChannel : public FnAnimMemoryMap {
public:
    FnCsisEventChannel() : FnAnimMemoryMap(AnimTypeId::CsisEventChannel) {}
    void SetAnimMemoryMap(AnimMemoryMap* map) override {
        FnAnimMemoryMap::SetAnimMemoryMap(map);
        mCursor = 0;
        mLastTime = 0;
    }
    bool EvalEvent(float prevTime, float time, EventHandler** handlers, void* context) override;
    void Eval(float prevTime, float time, float* out) override {
        EvalEvent(prevTime, time, reinterpret_cast<EventHandler**>(out), nullptr);
    }

private:
    int mCursor = 0;
    float mLastTime = 0;
};

class FnPhaseChan : public FnAnimMemoryMap {
public:
    FnPhaseChan() : FnAnimMemoryMap(AnimTypeId::PhaseChan) {}
    void SetAnimMemoryMap(AnimMemoryMap* map) override;
    void Eval(float prevTime, float time, float* out) override;
    bool GetLength(float& length) const override;
    const PhaseChan* GetPhaseChan() override { return reinterpret_cast<const PhaseChan*>(mMap); }
    // The time the channel samples for time (looped into [0, N - 1] when it loops).
    float MapTime(float time) const;

private:
    u16 mCachedKey = 0;
    u16 mValue = 0;
    u8 mInverse = 0;
    u8 mSpacing = 1;
};

class FnRawStateChan : public FnAnimMemoryMap {
public:
    FnRawStateChan() : FnAnimMemoryMap(AnimTypeId::RawStateChan) {}
    void SetAnimMemoryMap(AnimMemoryMap* map) override {
        FnAnimMemoryMap::SetAnimMemoryMap(map);
        mCachedKey = 0;
    }
    bool EvalState(float time, State* state) override;
    bool FindTime(const StateTest& test, float time, float& found) override;
    void Eval(float, float time, float* out) override { EvalState(time, reinterpret_cast<State*>(out)); }
    bool GetLength(float& length) const override;
    void Decode(unsigned key, State* state) const;

private:
    u32 mCachedKey = 0;
};

} // namespace UqGL4Anim
