// The per-frame delta and keyed channels (types 10-13), the compound channel
// (15) that evaluates its sub-animations together, attribute blocks and the
// decoder of sound events stored in animations. Delta and keyed channels keep
// their decoding state, so playing forward costs only the rows in between.
// Maps are checked once (CheckAnimMap) before any channel reads them.
#pragma once
#include "anim/lib/fn_anim.h"
#include "foundation/base/data_fault.h"

namespace UqGL4Anim {

// A skeletal output buffer handed to any evaluator of a bank's maps holds this
// many floats: every bone a byte can name.
constexpr unsigned kMaxPoseFloats = 256 * kSQTFloatsPerBone;

// Checks a map of any type read by the library lying in [begin, end): every
// field, array and pointer inside, outputs inside outputFloats floats, sub-maps
// of compound channels to a bounded depth, and the slot bytes in front of an
// in-place type's map inside [begin, end).
bool CheckAnimMap(const AnimMemoryMap* map, const u8* begin, const u8* end, unsigned outputFloats, DataFault& fault);

using AttributeId = u16;
constexpr AttributeId kAttributeFrameRate = 1;

struct AttributeBlock {
    u8 mBytes[4];
    unsigned Count() const;
    // The entry's value word, or null.
    const u8* FindAttribute(AttributeId id) const;
    bool GetAttribute(AttributeId id, const void*& out) const;
    bool GetAttribute(AttributeId id, unsigned char& out) const;
};

// Sound events: the record a handler receives and the decoded parameters.
struct EventRecord {
    u32 mHandler;
    float mTime;
    float mA = 0, mB = 0;
};
constexpr unsigned kMaxCsisParams = 266;
struct CsisParams {
    void* mUser;
    u16 mExtra;
    u16 mCount;
    s32 mValues[kMaxCsisParams];
};
struct EventHandler {
    virtual ~EventHandler() = default;
    // context: the caller's pointer (for sound events, the CsisParams).
    virtual void HandleEvent(const EventRecord& event, float time, void* context) = 0;
};

// The quantised delta stream: N values, rows of unsigned deltas of 4, 8 or 16 bits.
struct DeltaStream {
    const u8* mData = nullptr;
    unsigned mCount = 0;
    unsigned mBits = 0;
    unsigned mRowBytes = 0;
    void Init(const u8* data);
    float Initial(unsigned v) const;
    float Delta(unsigned row, unsigned v) const; // base + q x scale
};

class FnDeltaChanBase : public FnAnimMemoryMap {
public:
    using FnAnimMemoryMap::FnAnimMemoryMap;
    ~FnDeltaChanBase() override;
    void SetAnimMemoryMap(AnimMemoryMap* map) override;
    void Eval(float, float time, float* out) override { EvalSQT(time, out, nullptr); }

protected:
    // The items to evaluate (null: all), their count; false when nothing can be had.
    bool Select(const BoneMask* mask, const u16*& items, unsigned& count);
    // Brings the state buffer of the selected items to state target.
    void Bring(const u16* items, unsigned count, int target);
    unsigned Group() const;
    unsigned Output(unsigned item) const;
    void ItemValues(const u16* items, unsigned i, unsigned& item, unsigned& first) const;

    DeltaStream mStream;
    const u8* mOutputs = nullptr;
    unsigned mItems = 0;
    int mCurrentState = -1;
    float* mState = nullptr;
    unsigned mStateCapacity = 0;
    u16* mMasked = nullptr;
    unsigned mMaskedCount = 0;
    bool mMaskedBuilt = false;
    const BoneMask* mLastMask = nullptr;
};

class FnDeltaChan : public FnDeltaChanBase {
public:
    using FnDeltaChanBase::FnDeltaChanBase;
    void SetAnimMemoryMap(AnimMemoryMap* map) override;
    bool GetLength(float& length) const override;
    bool EvalSQT(float time, float* sqt, const BoneMask* mask) override;

protected:
    unsigned mFrames = 0;
};

class FnDeltaLerpChan : public FnDeltaChan {
public:
    FnDeltaLerpChan() : FnDeltaChan(AnimTypeId::DeltaLerpChan) {}
    bool EvalWeights(float time, float* out) override { Eval(time, time, out); return true; }
    bool EvalVel2D(float time, float* out) override { Eval(time, time, out); return true; }
};
class FnDeltaQuatChan : public FnDeltaChan {
public:
    FnDeltaQuatChan() : FnDeltaChan(AnimTypeId::DeltaQuatChan) {}
};

class FnKeyDeltaChan : public FnDeltaChanBase {
public:
    using FnDeltaChanBase::FnDeltaChanBase;
    void SetAnimMemoryMap(AnimMemoryMap* map) override;
    bool GetLength(float& length) const override;
    bool EvalSQT(float time, float* sqt, const BoneMask* mask) override;
    int FindLowerKey(float time) const;

protected:
    unsigned KeyFrame(unsigned key) const; // key >= 1
    const u8* mTable = nullptr;
    unsigned mKeys = 0;
};

class FnKeyLerpChan : public FnKeyDeltaChan {
public:
    FnKeyLerpChan() : FnKeyDeltaChan(AnimTypeId::KeyLerpChan) {}
};
class FnKeyQuatChan : public FnKeyDeltaChan {
public:
    FnKeyQuatChan() : FnKeyDeltaChan(AnimTypeId::KeyQuatChan) {}
};

class FnCompoundChannel : public FnAnimMemoryMap {
public:
    FnCompoundChannel() : FnAnimMemoryMap(AnimTypeId::CompoundChannel) {}
    ~FnCompoundChannel() override;
    void UseFPS(bool on) override;
    void Eval(float prevTime, float time, float* out) override;
    bool GetLength(float& length) const override;
    bool EvalSQT(float time, float* sqt, const BoneMask* mask) override;
    bool EvalPhase(float time, PhaseValue& out) override;
    bool EvalVel2D(float time, float* out) override;
    bool EvalEvent(float prevTime, float time, EventHandler** handlers, void* context) override;
    bool EvalWeights(float time, float* out) override;
    bool EvalState(float time, State* out) override;
    bool EvalPose(float time, const PosePaletteBank* palettes, float* out) override;
    bool FindTime(const StateTest& test, float time, float& found) override;
    const PhaseChan* GetPhaseChan() override;
    const AttributeBlock* GetAttributes() const override;
    void SetAnimMemoryMap(AnimMemoryMap* map) override;

    unsigned FramesPerSecond() const { return mFps; }
    // Prepares the sub-channel maps of a type 15 map for a bank, last to first.
    static bool InitAnimMemoryMap(AnimMemoryMap* map, int depth = 0);

private:
    unsigned Count() const;
    bool InitSubChannels();
    void ReleaseSubChannels();
    float Scale(float t) const { return mUseFps ? t * float(mFps) : t; }

    FnAnim** mChildren = nullptr;
    void* mChildBlock = nullptr;
    u8 mUseFps = 0;
    u8 mFps = 0;
};

// Sound events of an animation, in bank data (never modified).
struct CsisEventChannel {
    u8 mBytes[20];
    unsigned Count() const;
    float EventTime(unsigned i) const;
    // Fires the events crossed from prevTime to time; index and lastTime are the caller's cursor.
    void Eval(float prevTime, float time, int& index, float& lastTime, EventHandler** handlers, unsigned handlerCount,
              void* user) const;
    void HandleEvent(unsigned i, float time, EventHandler** handlers, unsigned handlerCount, void* user) const;
};
struct CsisDictionary {
    u8 mBytes[12];
    s32 GetEventParamStartValue(unsigned entry, unsigned parameter) const;
    unsigned GetEventParamNumBits(unsigned entry, unsigned parameter) const;
};
// Checks a sound event channel and its dictionary lying in [begin, end).
bool CheckCsisEventChannel(const u8* channel, const u8* begin, const u8* end, DataFault& fault);

// Transform operations shared by the evaluators (x y z w quaternions, row vectors).
void FastQuatBlendF4(const float* q0, const float* q1, float f, float* out);
void QuatTransformPoint(const float* q, const float* p, float* out);

} // namespace UqGL4Anim
