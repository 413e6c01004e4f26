// Sound module banks: the one definition of the module bank header, the
// module function table's order and the state records of the module blocks,
// shared by the blocks, the graph check, the writer in tools/ and the fuzz target.
//
// Host representation. The console's banks carry each class's update as
// compiled code linked to the function table by index. Here nothing in a
// bank is ever executed: where a class record names its update, it names a
// module graph instead, a declarative list of block nodes in run order. Each
// node gives its function-table index, where its state record lies in the
// instance and where its output word goes; its wires copy output words of
// other nodes (by node index) into its state before it runs. The graph is
// checked against the instance size at load and then interpreted. Bank
// header words stay big-endian; instance templates, state records and
// graphs are written by our tools in host order (our tools are the only
// producers of module graphs).
#pragma once
#include "foundation/base/ptr32.h"
#include "platform/os_types.h"

#include <cstddef>

namespace AemsDef {

// The module function table, in its index order (part of the bank format).
enum AemsFunction : u16 {
    kFnClassDestructor = 0, kFnClassData = 1, kFnGlobalVariable = 2, kFnCreate = 3, kFnDestroy = 4,
    kFnCallFunction = 5, kFnCounter = 6, kFnRandom = 7, kFnRandomShuffle = 8, kFnRandomWeighted = 9,
    kFnRangeTrig = 10, kFnDelayTrig = 11, kFnStateGen = 12, kFnMerge = 13, kFnEnvelope = 14, kFnTable = 15,
    kFnDelayLine = 16, kFnMux = 17, kFnDemux = 18, kFnMin = 19, kFnMax = 20, kFnScale = 21, kFnAdd = 22,
    kFnSubtract = 23, kFnMultiply = 24, kFnDivide = 25, kFnModulo = 26, kFnPlayer = 27, kFnOscillator = 28,
    kFnRamp = 29, kFnAddMax = 30, kFnSubtractMin = 31, kFnMultiplyMax = 32, kFnMin2 = 33, kFnMax2 = 34,
    kFnScale2 = 35, kFnAdd2 = 36, kFnFunction = 37, kFnControlClass = 38, kFnSetGlobalVariable = 39,
    kFnCount = 40,
};

// ---- state records (host order, laid out by the module tools) -------------

struct COUNTERSTATE {
    s32 mMin, mMax, mCount;
    s8 mStep; // the first byte of its 32-bit field
    u8 mStepPad[3];
    s32 mClock, mInput;
};
static_assert(sizeof(COUNTERSTATE) == 24 && offsetof(COUNTERSTATE, mStep) == 12 && offsetof(COUNTERSTATE, mInput) == 20);

struct RANDOMSTATE {
    s32 mMin, mRange, mValue, mTrigger;
};
static_assert(sizeof(RANDOMSTATE) == 16);

// Entries (count of them, 8- or 16-bit) follow the record.
struct RANDOMSHUFFLESTATE {
    u16 mTriggerOffset; // from the record's start to the trigger word
    u8 mEntryWidth;     // 1: 8-bit entries, other: 16-bit
    u8 mNoRepeat;
    s32 mBase;
    u16 mPosition, mCount;
    s32 mOutput;
};
static_assert(sizeof(RANDOMSHUFFLESTATE) == 16 && offsetof(RANDOMSHUFFLESTATE, mPosition) == 8);

struct ENVSEGMENT {
    float mDuration; // variable-timer time units
    float mLevel;
};
// Segments (count of them) follow the record.
struct ENVELOPESTATE {
    u16 mGateOffset; // from the record's start to the gate word
    s8 mPrevGate;
    u8 mSegment;
    float mTimeLeft, mSlope, mValue;
    u8 mSegmentCount;
    u8 mPad13;
    s16 mReleaseSegment;
    float mStartValue;
};
static_assert(sizeof(ENVELOPESTATE) == 24 && offsetof(ENVELOPESTATE, mTimeLeft) == 4 &&
              offsetof(ENVELOPESTATE, mSegmentCount) == 16 && offsetof(ENVELOPESTATE, mStartValue) == 20);
constexpr int kGateRun = 1, kGateHold = 2, kGateRelease = 3;

// The table a table block reads: entries (count, of width bytes, signed) follow.
struct AEMSTABLE {
    u8 mWidth; // 1, 2 or 4
    u8 mPad1;
    u16 mCount;
    s32 mMinInput, mMaxInput;
    float mScale;
};
static_assert(sizeof(AEMSTABLE) == 16);
struct TABLESTATE {
    Ptr32<const AEMSTABLE> mTable; // relocated at load
    s32 mLastInput, mOutput, mInput;
};
static_assert(sizeof(TABLESTATE) == 16);

// Length 32-bit values follow the record.
struct DELAYLINESTATE {
    u16 mInputsOffset; // from the record's start to {value, delay (time units)}
    u16 mLength, mWrite, mRead;
    s32 mLastDelay;
};
static_assert(sizeof(DELAYLINESTATE) == 12);

struct RAMPSTATE {
    float mValue, mStep;
    s32 mLastTarget, mLastTime, mTime, mRate, mTarget; // rate 4096 = 1.0; time in time units
};
static_assert(sizeof(RAMPSTATE) == 28);

// Two-input arithmetic (subtract .. modulo, min2, max2, add2).
struct TWOSTATE {
    s32 mA, mB;
};
struct SCALE2STATE {
    float mFactor;
    s32 mA, mB;
};

// Blocks over a count of trailing words: min, max, add (and the headers of
// scale and add-with-maximum below).
struct COUNTSTATE {
    u8 mCount;
    u8 mPad[3];
    // mCount values
};
struct SCALESTATE {
    u8 mCount;
    u8 mPad[3];
    float mFactor;
    // mCount values
};
struct ADDMAXSTATE {
    u8 mCount;
    u8 mPad[3];
    s32 mMaximum;
    // mCount values
};
struct LIMITSTATE { // subtract with minimum, multiply with maximum
    s32 mLimit, mA, mB;
};
static_assert(sizeof(COUNTSTATE) == 4 && sizeof(SCALESTATE) == 8 && sizeof(ADDMAXSTATE) == 8 && sizeof(LIMITSTATE) == 12);

// The weight table a weighted random reads: signed weights from its 17th byte on.
constexpr u32 kWeightsAt = 16;
struct RANDOMWEIGHTEDSTATE {
    Ptr32<const u8> mWeights; // relocated at load
    s32 mBase, mCount, mOutput, mTrigger;
};
static_assert(sizeof(RANDOMWEIGHTEDSTATE) == 20);

struct RANGETRIGSTATE {
    s32 mLow, mHigh, mRearmLow, mRearmHigh;
    u8 mArmed, mTrigger;
    u8 mPad[2];
    s32 mInput;
};
static_assert(sizeof(RANGETRIGSTATE) == 24 && offsetof(RANGETRIGSTATE, mInput) == 20);

struct DELAYTRIGSTATE {
    float mTime; // time units since the trigger; -1: idle
    u8 mOutput;
    u8 mPad[3];
    s32 mTrigger, mDelay;
};
static_assert(sizeof(DELAYTRIGSTATE) == 16);

// Count values follow the record; the count inputs lie at the inputs offset.
struct STATEGENSTATE {
    u16 mInputsOffset;
    u8 mCount;
    u8 mPad;
    s32 mOutput;
};
static_assert(sizeof(STATEGENSTATE) == 8);

struct MUXSTATE {
    u8 mCount;
    u8 mPad[3];
    s32 mIndex; // 1-based
    // mCount inputs
};
struct DEMUXSTATE {
    u8 mCount, mLastIndex;
    u8 mPad[2];
    s32 mIndex, mValue;
    // mCount outputs
};
static_assert(sizeof(MUXSTATE) == 8 && sizeof(DEMUXSTATE) == 12);

struct OSCILLATORSTATE {
    u8 mWaveform; // 0 sine, 1 square, 2 saw, other triangle
    u8 mPad[3];
    float mPhase; // 0..1
    s32 mPeriod, mAmplitude; // period in time units
};
static_assert(sizeof(OSCILLATORSTATE) == 16);

// Asks, when its flag is set, that its instance be destroyed after this tick.
struct DESTROYSTATE {
    s32 mFlag;
};

// The Csis blocks. Their handles lie at the record's start, inside the
// template, bound through the binding table like the class records' ones.
struct CALLFUNCTIONSTATE {
    u8 mHandle[8]; // a Csis::FunctionHandle
    u8 mClamp, mParamCount;
    u8 mPad[2];
    // [min, max] per parameter when clamping, the trigger, the parameters
};
struct CONTROLCLASSSTATE {
    u8 mHandle[8];   // a Csis::ClassHandle
    u8 mInstance[8]; // the Csis::Class it made (a host pointer), 0 in the template
    u8 mClamp, mParamCount;
    u8 mPad[2];
    // [min, max] per parameter when clamping, create, release, the parameters
};
struct SETGLOBALSTATE {
    u8 mHandle[8]; // a Csis::GlobalVariableHandle
    s32 mMin, mMax, mLastSent, mInput;
};
struct FUNCTIONSTATE {
    u8 mHandle[8]; // a Csis::FunctionHandle the instance subscribes to
    u16 mParamWords; // words of each call's parameters kept (at most kMaxParamWords)
    u8 mCalled;
    u8 mPad;
    // mParamWords words
};
static_assert(sizeof(CALLFUNCTIONSTATE) == 12 && sizeof(CONTROLCLASSSTATE) == 20 && sizeof(SETGLOBALSTATE) == 24 &&
              sizeof(FUNCTIONSTATE) == 12);
// The most words a module copies from, or clamps in, a caller's parameter
// record: the game's parameter records for modules are this many words at most.
constexpr u32 kMaxParamWords = 16;

struct ModuleBank;
// The player. Its sample table: a count (s32), then 12-byte entries whose
// last byte gives the player kind.
struct AEMSSAMPLE {
    s32 mPatch; // in the module bank's patch bank
    u8 mUnused[7];
    s8 mKind;   // 0: the bank player
};
static_assert(sizeof(AEMSSAMPLE) == 12);
constexpr int kPlayerBank = 0, kPlayerNone = -1;
struct PLAYERINPUT {
    u8 mType; // index of the live change and initial option it drives
    u8 mPad[3];
    s32 mLast, mValue;
};
struct PLAYERSTATE {
    Ptr32<const ModuleBank> mBank;   // relocated at load: the bank itself
    Ptr32<const u8> mSamples;        // relocated at load
    s32 mVoice;
    s8 mState, mPrevState;
    u8 mInputCount, mHasPosition;
    s8 mKind;
    u8 mExtraOutputs;
    u8 mPad[2];
    s32 mSampleIndex, mStateInput;
    // mInputCount PLAYERINPUT, then the outputs (2 position outputs when it has them, then the extras)
};
static_assert(sizeof(PLAYERINPUT) == 12 && sizeof(PLAYERSTATE) == 28 && offsetof(PLAYERSTATE, mStateInput) == 24);
enum PlayerInput : u8 {
    kInPitch = 0, kInTime = 1, kInVolume = 2, kInAzimuth = 3, kInWet = 5, kInLowPass = 6, kInHighPass = 7, kInDry = 8,
    kInTypeCount = 12,
};

// ---- module graphs -------------------------------------------------------

struct AemsGraphHeader {
    u16 mNodeCount;
    u16 mWireCount;
    u32 mInstanceSize; // bytes of instance data the graph may touch
    // mNodeCount AemsNode, then mWireCount AemsWire
};
struct AemsNode {
    u16 mFunction;    // index into the module function table
    u16 mStateOffset; // byte offset of the state record in the instance (4-aligned)
    u16 mStateSize;   // bytes of the record, its trailing tables included
    u16 mOutputOffset; // byte offset of the output word in the instance (4-aligned)
    u16 mFirstWire, mWireCount;
};
struct AemsWire {
    u16 mSourceNode;   // whose output word is copied
    u16 mTargetOffset; // byte offset inside this node's state record (4-aligned)
};
static_assert(sizeof(AemsGraphHeader) == 8 && sizeof(AemsNode) == 12 && sizeof(AemsWire) == 4);


// ---- module banks --------------------------------------------------------

// The 92-byte header, big-endian; offsets from the bank's first byte.
struct ModuleBank {
    u8 mUnused0[10];
    u8 mClassCount[2];
    u8 mUnused12[8];
    u8 mTotalSize[4];    // to the end of the fix-up tables
    u8 mModuleSize[4];   // header, classes, templates, graphs and data
    u8 mFirstClass[4];
    u8 mPatchBank[4], mPatchBankSize[4];   // an embedded BANKVER5; 0: none
    u8 mSecondBank[4], mSecondBankSize[4];
    u8 mFixups[4];       // the call fix-up table
    u8 mRelocations[4];
    u8 mBindings[4];
    u8 mHandle[4], mPatchHandle[4], mSecondHandle[4]; // written at load; -1: no such bank
    u8 mName[4], mValue[4];                            // written at load (the name: a library heap copy)
    Ptr32<ModuleBank> mNext, mPrev;                    // the loaded-bank list
    u8 mUnused88[4];
};
static_assert(sizeof(ModuleBank) == 92 && offsetof(ModuleBank, mClassCount) == 10 &&
              offsetof(ModuleBank, mTotalSize) == 20 && offsetof(ModuleBank, mPatchBank) == 32 &&
              offsetof(ModuleBank, mFixups) == 48 && offsetof(ModuleBank, mHandle) == 60 &&
              offsetof(ModuleBank, mName) == 72 && offsetof(ModuleBank, mNext) == 80);

// Interface binding entry (big-endian), 12 bytes; the id record at its id
// offset is {system id (u16), entry id (s16), name text}.
constexpr u32 kBindingSize = 12;
constexpr u8 kBindGlobalVariable = 0, kBindClass = 1; // any other kind: a function

// A module class (host order, our tools' layout; consecutive from the first
// class offset). Offsets count from the bank's first byte unless said.
struct MODULECLASS {
    u8 mClassHandle[8];     // a Csis::ClassHandle, bound through the binding table
    u16 mMaxInstances;
    u16 mGlobalCount;       // MODULEGLOBAL records from mGlobals
    u8 mHasDestructor, mHasMemberData;
    u16 mMemberDataWords;   // words of member data kept from each SetMemberData
    u32 mTemplate, mInstanceSize; // the initial instance data
    u32 mGraph, mGraphSize;
    u32 mGlobals;
    u32 mDestructorFlag;    // instance offset of the class-destructor word (when it has one)
    u32 mMemberData;        // instance offset of the member data words (when it has some)
};
static_assert(sizeof(MODULECLASS) == 44);
// The most member data a class keeps: the game's parameter records for module
// classes are this many words at most (the engine's 26, the skids' 24).
constexpr u16 kMaxMemberDataWords = 32;

// One global variable a class's instances follow: the bound handle in the bank
// and the instance word each delivered value goes to.
struct MODULEGLOBAL {
    u8 mHandle[8]; // a Csis::GlobalVariableHandle, bound through the binding table
    u32 mValueWord;
};
static_assert(sizeof(MODULEGLOBAL) == 12);

} // namespace AemsDef
