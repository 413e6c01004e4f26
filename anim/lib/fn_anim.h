// The animation function interface: every animation, whatever its storage, is
// evaluated through UqGL4Anim::FnAnim; those whose data is an anim memory map
// derive from FnAnimMemoryMap. Also the anim type ids, the SQT pose buffer
// layout, the bone mask and the memory map head as it lies in a loaded bank.
#pragma once
#include "platform/os_types.h"

namespace UqGL4Anim {

// The X-macro list of anim type ids: id, enumerator, and the class the factory
// makes for it (its only copy: the enum, the size table and the factory).
#define KL_ANIM_TYPES(X)                                  \
    X(0, RawPoseChannel, FnRawPoseChannel)                \
    X(1, RawEventChannel, FnRawEventChannel)              \
    X(2, RawLinearChannel, FnRawLinearChannel)            \
    X(3, Cycle, FnCycle)                                  \
    X(4, EventBlender, FnEventBlender)                    \
    X(5, Graft, FnGraft)                                  \
    X(6, PoseBlender, FnPoseBlender)                      \
    X(7, PoseMirror, FnPoseMirror)                        \
    X(8, RunBlender, FnRunBlender)                        \
    X(9, TurnBlender, FnTurnBlender)                      \
    X(10, DeltaLerpChan, FnDeltaLerpChan)                 \
    X(11, DeltaQuatChan, FnDeltaQuatChan)                 \
    X(12, KeyLerpChan, FnKeyLerpChan)                     \
    X(13, KeyQuatChan, FnKeyQuatChan)                     \
    X(14, PhaseChan, FnPhaseChan)                         \
    X(15, CompoundChannel, FnCompoundChannel)             \
    X(16, RawStateChan, FnRawStateChan)                   \
    X(17, DeltaQ, FnDeltaQ)                               \
    X(18, DeltaQFast, FnDeltaQFast)                       \
    X(19, DeltaSingleQ, FnDeltaSingleQ)                   \
    X(20, DeltaF3, FnDeltaF3)                             \
    X(21, DeltaF1, FnDeltaF1)                             \
    X(22, StatelessQ, FnStatelessQ)                       \
    X(23, StatelessF3, FnStatelessF3)                     \
    X(24, CsisEventChannel, FnCsisEventChannel)           \
    X(25, PoseAnim, FnPoseAnim)

struct AnimTypeId {
    enum Type : u16 {
#define KL_ANIM_TYPE_ENUM(id, name, cls) name = id,
        KL_ANIM_TYPES(KL_ANIM_TYPE_ENUM)
#undef KL_ANIM_TYPE_ENUM
        kCount
    };
};
static_assert(AnimTypeId::kCount == 26 && AnimTypeId::PoseAnim == 25);

// Objects of these types live in front of their map in the bank's layout; here
// they live in the pool, found by their map, and the slot is never written (no
// dispatch pointer ever comes from a file or goes into one).
constexpr bool IsInPlaceType(unsigned type) {
    return type == AnimTypeId::StatelessQ || type == AnimTypeId::StatelessF3 || type == AnimTypeId::PoseAnim;
}
constexpr unsigned InPlaceSlotSize(unsigned type) { return type == AnimTypeId::PoseAnim ? 16 : 24; }

// SQT pose buffer: 12 floats per bone (scale 0-2, X-axis factor 3, rotation x y z w
// 4-7, translation 8-10, 1.0 at 11), owned by the caller.
constexpr int kSQTFloatsPerBone = 12;
constexpr int kSQTScale = 0;
constexpr int kSQTRotation = 4;
constexpr int kSQTTranslation = 8;

// Bone i is selected when bit (i mod 32) of word (i div 32) is set; bone indices
// in the data are bytes, so 256 bits cover every bone. A null mask selects all.
struct BoneMask {
    u32 mWords[8];
    bool GetBone(unsigned i) const { return i < 256 && ((mWords[i >> 5] >> (i & 31)) & 1u) != 0; }
};

// Head of every animation's data in a loaded bank; fields big-endian as stored.
struct AnimMemoryMap {
    u8 mBytes[4];
    // The map and the type-specific layout behind it.
    const u8* Bytes() const { return reinterpret_cast<const u8*>(this); }
    u8* Bytes() { return reinterpret_cast<u8*>(this); }
    u16 GetType() const { return u16(mBytes[0] << 8 | mBytes[1]); }
    u16 GetTargetCheckSum() const { return u16(mBytes[2] << 8 | mBytes[3]); }
};
static_assert(sizeof(AnimMemoryMap) == 4);

// What phase matching looks for: the wanted phase, which way the phase must
// be moving there (its sign; 0 either way) and a cap on the samples (<= 0: none).
struct MatchPhaseInput {
    float mPhase = 0.0f;
    float mDirection = 1.0f;
    float mLimit = 0.0f;
};
// One sample of an animation's phase (0..1 round a cycle).
struct PhaseValue {
    float mPhase = 0.0f;
};
struct EventHandler;
struct State;
struct StateTest;
struct PosePaletteBank;
struct PhaseChan;
struct AttributeBlock;

class FnAnim {
public:
    explicit FnAnim(AnimTypeId::Type type) : mTypeId(type) {}
    virtual ~FnAnim() = default;
    FnAnim(const FnAnim&) = delete;
    FnAnim& operator=(const FnAnim&) = delete;

    virtual u16 GetTargetCheckSum() const { return 0; }
    virtual void UseFPS(bool) {}
    virtual void Eval(float /*prevTime*/, float /*time*/, float* /*out*/) {}
    virtual bool GetLength(float& /*length*/) const { return false; }
    virtual bool FindMatchTime(const MatchPhaseInput&, float& /*time*/) const { return false; }
    virtual bool EvalSQT(float /*time*/, float* /*sqt*/, const BoneMask* /*mask*/) { return false; }
    virtual bool EvalPhase(float /*time*/, PhaseValue&) { return false; }
    virtual bool EvalVel2D(float /*time*/, float* /*out*/) { return false; }
    virtual bool EvalEvent(float /*prevTime*/, float /*time*/, EventHandler** /*handlers*/, void* /*context*/) { return false; }
    virtual bool EvalWeights(float /*time*/, float* /*out*/) { return false; }
    virtual bool EvalState(float /*time*/, State* /*out*/) { return false; }
    virtual bool EvalPose(float /*time*/, const PosePaletteBank*, float* /*out*/) { return false; }
    virtual bool FindTime(const StateTest&, float /*time*/, float& /*found*/) { return false; }
    virtual const PhaseChan* GetPhaseChan() { return nullptr; }
    virtual const AttributeBlock* GetAttributes() const { return nullptr; }

    // The byte attribute of that id in GetAttributes' block; false without one.
    bool GetAttribute(u16 id, unsigned char& out) const;

    AnimTypeId::Type GetType() const { return static_cast<AnimTypeId::Type>(mTypeId); }

    // Read by the delta codecs: walking back within a bin subtracts deltas.
    static bool gReverseDeltaSumEnabled;

private:
    [[maybe_unused]] u32 mReserved = 0; // zero, never read
    u32 mTypeId;
};

class FnAnimMemoryMap : public FnAnim {
public:
    using FnAnim::FnAnim;
    u16 GetTargetCheckSum() const override { return mMap ? mMap->GetTargetCheckSum() : 0; }
    virtual void SetAnimMemoryMap(AnimMemoryMap* map) { mMap = map; }
    virtual AnimMemoryMap* GetAnimMemoryMap() { return mMap; }
    virtual const AnimMemoryMap* GetAnimMemoryMap() const { return mMap; }

protected:
    AnimMemoryMap* mMap = nullptr; // inside a loaded bank; never modified
};

// The channels are in anim/lib/channels.h and anim/lib/raw_channels.h, the
// pose classes in anim/lib/skeleton_pose.h, the blenders in anim/lib/blenders.h.
class FnEventBlender;
class FnPoseBlender;
class FnRunBlender;
class FnTurnBlender;

} // namespace UqGL4Anim
