// Delta, keyed and compound channels, attribute blocks and sound events.
#include "anim/lib/channels.h"

#include "anim/lib/anim_pool.h"
#include "anim/lib/channel_format.h"
#include "anim/lib/delta_codec_format.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace UqGL4Anim {

using namespace ChannelFormat;
using DeltaFormat::BE16;
using DeltaFormat::BE32;
using DeltaFormat::BEFloat;
using DeltaFormat::Slot;

namespace {

// Null as long as no manager is set, so the callers here test it before use.
MemoryPoolManager* Pool() { return MemoryPoolManager::gMemoryManager; }

// Whole frames of a time, towards zero; NaN and huge times land on the ends.
int TruncFrame(float t) {
    // Only NaN differs from itself. The limits below are needed because converting a float beyond
    // the range of int is undefined. Inside them -0.5 gives 0 and 2.9 gives 2.
    if (!(t == t)) return 0;
    if (t > 1.0e9f) return 1000000000;
    if (t < -1.0e9f) return -1000000000;
    return static_cast<int>(t);
}

} // namespace

// ---------------------------------------------------------------- attributes

unsigned AttributeBlock::Count() const { return BE32(mBytes + kAttrCount); }

// A binary search, so the entries have to be sorted by rising id; of two equal ids either may be
// found. The result points at the value word, 4 bytes into the entry. An empty block starts with
// high = -1 and gives null.
const u8* AttributeBlock::FindAttribute(AttributeId id) const {
    int low = 0, high = int(Count()) - 1;
    while (low <= high) {
        int mid = low + (high - low) / 2;
        const u8* e = mBytes + kAttrEntries + unsigned(mid) * kAttrEntrySize;
        unsigned eid = BE16(e);
        if (eid == id) return e + 4;
        if (eid < id) low = mid + 1;
        else high = mid - 1;
    }
    return nullptr;
}

// Hands out a pointer into the block itself, with the bytes as stored. On failure out keeps its
// old value.
bool AttributeBlock::GetAttribute(AttributeId id, const void*& out) const {
    const u8* v = FindAttribute(id);
    if (!v) return false;
    out = v;
    return true;
}

bool AttributeBlock::GetAttribute(AttributeId id, unsigned char& out) const {
    const u8* v = FindAttribute(id);
    if (!v) return false;
    // Takes the first stored byte of the value word: 30 is found in 1E 00 00 00, not in 00 00 00
    // 1E.
    out = v[0];
    return true;
}

bool FnAnim::GetAttribute(AttributeId id, unsigned char& out) const {
    const AttributeBlock* block = GetAttributes();
    return block && block->GetAttribute(id, out);
}

// ---------------------------------------------------------------- delta stream

void DeltaStream::Init(const u8* data) {
    // Without data the count, width and row size all become 0, so loops over the values do
    // nothing.
    mData = data;
    mCount = data ? BE16(data + kDataCount) : 0;
    mBits = data ? data[kDataBits] : 0;
    mRowBytes = RowBytes(mCount, mBits);
}

// Value 2 has its record at 4 + 2 x 12 = 28 and its initial value at 36.
float DeltaStream::Initial(unsigned v) const { return BEFloat(mData + kDataRecords + v * kDataRecordSize + kRecordInitial); }

// A delta is base + q x scale with q unsigned, so a negative delta comes from a negative base:
// base -1 and scale 0.1 give -1 for q = 0 and 0.5 for q = 15.
float DeltaStream::Delta(unsigned row, unsigned v) const {
    const u8* rec = mData + kDataRecords + v * kDataRecordSize;
    const u8* r = mData + RowsOffset(mCount) + row * mRowBytes;
    unsigned q = 0;
    switch (mBits) {
    // Two values share a byte, the even one in the low half: in A3 value 0 reads 3 and value 1
    // reads 10.
    case 4: q = (r[v / 2] >> ((v & 1) * 4)) & 15u; break;
    case 8: q = r[v]; break;
    case 16: q = BE16(r + 2 * v); break;
    default: return 0.0f; // decodes nothing
    }
    return BEFloat(rec + kRecordBase) + float(q) * BEFloat(rec + kRecordScale);
}

// ---------------------------------------------------------------- delta and keyed base

FnDeltaChanBase::~FnDeltaChanBase() {
    if (Pool()) {
        Pool()->DeleteBlockAux(mState);
        Pool()->DeleteBlockAux(mMasked);
    }
}

// Values per output item: 4 for the quaternion types, else 1. It depends on the type, so it is
// asked for only after the map is set.
unsigned FnDeltaChanBase::Group() const { return GroupSize(GetType()); }
unsigned FnDeltaChanBase::Output(unsigned item) const { return BE16(mOutputs + 2 * item); }

// Binds the channel to another map and forgets all that was worked out from the old one. The
// subclasses call this first and then set their own counts and mOutputs.
void FnDeltaChanBase::SetAnimMemoryMap(AnimMemoryMap* map) {
    FnAnimMemoryMap::SetAnimMemoryMap(map);
    const u8* m = map ? map->Bytes() : nullptr;
    mStream.Init(m ? Slot(m + kDeltaData) : nullptr); // both layouts keep the data at 4
    unsigned n = mStream.mCount;
    mItems = n / Group();
    // The state block only grows: after 8 values a map with 6 reuses it and one with 12 replaces
    // it. If the pool has no room mState is null, and Select turns evaluation down.
    if ((!mState || n > mStateCapacity) && n > 0 && Pool()) {
        Pool()->DeleteBlockAux(mState);
        mState = static_cast<float*>(Pool()->NewBlockAux(n * 4));
        mStateCapacity = mState ? n : 0;
    }
    // The masked item list belongs to the map it was built from.
    if (Pool()) Pool()->DeleteBlockAux(mMasked);
    mMasked = nullptr;
    mMaskedCount = 0;
    mMaskedBuilt = false;
    mLastMask = nullptr;
    // -1 says that mState belongs to no frame, so the next Bring starts from the initial values.
    mCurrentState = -1;
}

// Chooses the items to evaluate. A null list with a count means items 0 to count - 1. It also
// throws the running state away when the selection changes, since Bring moves only the chosen
// items and the others lag behind.
bool FnDeltaChanBase::Select(const BoneMask* mask, const u16*& items, unsigned& count) {
    if (!mMap || !mState) return false;
    items = nullptr;
    count = mItems;
    if (!mask) {
        // The last call moved only the masked items; going on from there would mix values of
        // different frames.
        if (mLastMask) {
            mCurrentState = -1;
            mLastMask = nullptr;
        }
        return true;
    }
    if (!mMaskedBuilt && mStream.mCount != 0) {
        mMaskedBuilt = true;
        // Counts first and fills afterwards, so the block has the exact size. An item's bone is
        // its output index divided by the floats per bone.
        unsigned selected = 0;
        for (unsigned i = 0; i < mItems; ++i)
            if (mask->GetBone(u8(Output(i) / kSQTFloatsPerBone))) ++selected;
        mMasked = selected && Pool() ? static_cast<u16*>(Pool()->NewBlockAux(selected * 2)) : nullptr;
        if (mMasked) {
            for (unsigned i = 0; i < mItems; ++i)
                if (mask->GetBone(u8(Output(i) / kSQTFloatsPerBone))) mMasked[mMaskedCount++] = u16(i);
        }
    }
    if (mask != mLastMask) {
        mCurrentState = -1;
        mLastMask = mask;
    }
    // If no bone is selected the list is null, but the count is 0 as well, so the caller writes
    // nothing instead of taking null for all items.
    items = mMasked;
    count = mMaskedCount;
    return true;
}

// Turns a place in the list into the item and the index of its first value: item 3 of a quaternion
// channel starts at value 12.
void FnDeltaChanBase::ItemValues(const u16* items, unsigned i, unsigned& item, unsigned& first) const {
    item = items ? items[i] : i;
    first = item * Group();
}

// Moves mState to a whole frame or key by adding up rows. Going from 5 to 7 adds rows 5 and 6.
// Going from 7 back to 3 reloads the initial values and adds rows 0, 1 and 2. Steady forward play
// therefore costs a row per step, while a step back costs all rows up to the target.
void FnDeltaChanBase::Bring(const u16* items, unsigned count, int target) {
    if (mCurrentState == target) return;
    unsigned g = Group();
    if (target < mCurrentState || target == 0 || mCurrentState < 0) {
        for (unsigned i = 0; i < count; ++i) {
            unsigned item, first;
            ItemValues(items, i, item, first);
            for (unsigned k = 0; k < g; ++k) mState[first + k] = mStream.Initial(first + k);
        }
        mCurrentState = 0;
    }
    // Row r leads from state r to state r + 1, so the row numbered target is not added.
    for (int row = mCurrentState; row < target; ++row) {
        for (unsigned i = 0; i < count; ++i) {
            unsigned item, first;
            ItemValues(items, i, item, first);
            for (unsigned k = 0; k < g; ++k) mState[first + k] += mStream.Delta(unsigned(row), first + k);
        }
    }
    mCurrentState = target;
}

// ---------------------------------------------------------------- delta channels

void FnDeltaChan::SetAnimMemoryMap(AnimMemoryMap* map) {
    FnDeltaChanBase::SetAnimMemoryMap(map);
    mFrames = map ? BE16(map->Bytes() + kDeltaFrames) : 0;
    // The output indices lie in the map itself, so the map has to stay in memory as long as the
    // channel uses it.
    mOutputs = map ? map->Bytes() + kDeltaOutputs : nullptr;
}

bool FnDeltaChan::GetLength(float& length) const {
    length = float(mFrames);
    return true;
}

// Brings the state to the whole frame below t and adds a share of the next row. With 4 frames, t =
// 1.25 gives state 1 plus 0.25 of row 1, and t = 3.5 holds state 3, as there is no row behind it.
bool FnDeltaChan::EvalSQT(float t, float* out, const BoneMask* mask) {
    const u16* items;
    unsigned count;
    if (mFrames == 0 || !Select(mask, items, count)) return false;
    int s = TruncFrame(t);
    // Times before the first frame use state 0 and times past the end use state F - 1.
    int state = s < 0 ? 0 : s > int(mFrames) - 1 ? int(mFrames) - 1 : s;
    Bring(items, count, state);
    // Rows exist for states 0 .. F - 2 only: a negative frame never picks one.
    bool lerp = t != float(s) && s >= 0 && s + 1 < int(mFrames);
    float f = lerp ? t - float(s) : 0.0f;
    unsigned g = Group();
    for (unsigned i = 0; i < count; ++i) {
        unsigned item, first;
        ItemValues(items, i, item, first);
        float* o = out + Output(item);
        // The share is added on the way out and mState stays on the whole frame. Were it stored,
        // the next Bring would add full rows on top of a part of one.
        for (unsigned k = 0; k < g; ++k)
            o[k] = lerp ? mState[first + k] + f * mStream.Delta(unsigned(s), first + k) : mState[first + k];
    }
    return true;
}

// ---------------------------------------------------------------- keyed channels

void FnKeyDeltaChan::SetAnimMemoryMap(AnimMemoryMap* map) {
    FnDeltaChanBase::SetAnimMemoryMap(map);
    const u8* m = map ? map->Bytes() : nullptr;
    mTable = m ? Slot(m + kKeyTable) : nullptr;
    mKeys = m ? BE16(m + kKeyCount) : 0;
    mOutputs = m ? m + kKeyOutputs : nullptr;
}

// Key 0 lies on frame 0 and has no entry, so key must be 1 or more: key 1 reads entry 0.
unsigned FnKeyDeltaChan::KeyFrame(unsigned key) const { return BE16(mTable + 2 * (key - 1)); }

bool FnKeyDeltaChan::GetLength(float& length) const {
    // A last key on frame 30 makes 31 frames, since frame 0 counts too. A single key counts as one
    // frame.
    length = mKeys >= 2 ? float(KeyFrame(mKeys - 1) + 1) : 1.0f;
    return true;
}

// Finds the last key at or before t by walking from the key of the last evaluation, so play in
// small steps moves by few keys. j counts table entries and stands for key j + 1. With keys on 0,
// 10, 20 and 30, t = 25 stops at j = 1 and gives key 2.
int FnKeyDeltaChan::FindLowerKey(float t) const {
    // One key: the channel is constant (there is no table entry to compare).
    if (mKeys < 2 || t < float(KeyFrame(1))) return 0;
    int f = TruncFrame(t);
    int last = int(mKeys) - 2;
    // In this channel the state is a key number. The values -1 and 0, for no state and for key 0,
    // both start at the first entry.
    int j = mCurrentState - 1;
    if (j < 0) j = 0;
    if (j > last) j = last;
    while (j > 0 && int(KeyFrame(unsigned(j) + 1)) > f) --j;
    while (j < last && int(KeyFrame(unsigned(j) + 2)) <= f) ++j;
    return j + 1;
}

bool FnKeyDeltaChan::EvalSQT(float t, float* out, const BoneMask* mask) {
    const u16* items;
    unsigned count;
    if (mKeys == 0 || !Select(mask, items, count)) return false;
    int key = FindLowerKey(t);
    Bring(items, count, key);
    float t0 = key == 0 ? 0.0f : float(KeyFrame(unsigned(key)));
    // These are the cases with nothing to blend: a single key, t exactly on a key, past the last
    // key, before frame 0, or NaN. The last key must be among them, because it has no next key
    // frame to divide by and no row to read.
    bool hold = mKeys < 2 || t == t0 || key == int(mKeys) - 1 || (key == 0 && t < 0.0f) || !(t == t);
    // The share of the way to the next key: with keys on 10 and 20, t = 12.5 gives 0.25.
    float f = hold ? 0.0f : (t - t0) / (float(KeyFrame(unsigned(key) + 1)) - t0);
    unsigned g = Group();
    for (unsigned i = 0; i < count; ++i) {
        unsigned item, first;
        ItemValues(items, i, item, first);
        float* o = out + Output(item);
        const float* s = mState + first;
        if (hold) {
            for (unsigned k = 0; k < g; ++k) o[k] = s[k];
        } else if (g == 4) {
            // A quaternion needs the whole next key first, as the blend compares both ends to
            // choose a direction and then normalises. Single values take a share of the row
            // directly.
            float next[4];
            for (unsigned k = 0; k < 4; ++k) next[k] = s[k] + mStream.Delta(unsigned(key), first + k);
            FastQuatBlendF4(s, next, f, o);
        } else {
            o[0] = s[0] + f * mStream.Delta(unsigned(key), first);
        }
    }
    return true;
}

// ---------------------------------------------------------------- compound channel

FnCompoundChannel::~FnCompoundChannel() { ReleaseSubChannels(); }

unsigned FnCompoundChannel::Count() const { return mMap ? BE16(mMap->Bytes() + kCompoundCount) : 0; }

const AttributeBlock* FnCompoundChannel::GetAttributes() const {
    return mMap ? reinterpret_cast<const AttributeBlock*>(Slot(mMap->Bytes() + kCompoundAttributes)) : nullptr;
}

// Creates the children on first use; the evaluating methods call this first and give up if it
// fails. Later calls return at once. It fails for a compound without children, without a pool or
// when the block cannot be had.
bool FnCompoundChannel::InitSubChannels() {
    if (mChildren) return true;
    unsigned n = Count();
    if (n == 0 || !Pool()) return false;
    // General blocks are 4-aligned; the pointer array takes the next 8-aligned address.
    mChildBlock = Pool()->NewBlockAux(n * unsigned(sizeof(FnAnim*)) + 4);
    if (!mChildBlock) return false;
    // Rounds up to a multiple of 8: an address ending in 4 moves up by 4, which the 4 extra bytes
    // pay for, and one already on a multiple stays.
    uintptr_t at = (reinterpret_cast<uintptr_t>(mChildBlock) + 7) & ~uintptr_t(7);
    mChildren = reinterpret_cast<FnAnim**>(at);
    for (unsigned i = n; i-- > 0;) {
        auto* sub = reinterpret_cast<AnimMemoryMap*>(const_cast<u8*>(Slot(mMap->Bytes() + kCompoundChildren + 4 * i)));
        mChildren[i] = Pool()->NewFnAnimAux(sub);
    }
    return true;
}

// Count reads the current map, so this has to run while the map the children were made from is
// still set.
void FnCompoundChannel::ReleaseSubChannels() {
    if (!mChildren || !Pool()) return;
    for (unsigned i = Count(); i-- > 0;) Pool()->DeleteFnAnimAux(mChildren[i]);
    // The block goes back by its own address; mChildren may lie 4 bytes behind it.
    Pool()->DeleteBlockAux(mChildBlock);
    mChildBlock = nullptr;
    mChildren = nullptr;
}

void FnCompoundChannel::SetAnimMemoryMap(AnimMemoryMap* map) {
    // Releasing comes first, as the new map may have another number of children.
    ReleaseSubChannels();
    FnAnimMemoryMap::SetAnimMemoryMap(map);
}

// The frame rate is looked up once, when it is first wanted, and 0 means not known. Without the
// attribute mFps stays 0, and lengths and found times are left in frames.
void FnCompoundChannel::UseFPS(bool on) {
    mUseFps = on;
    if (on && mFps == 0) {
        unsigned char fps = 0;
        if (GetAttribute(kAttributeFrameRate, fps)) mFps = fps;
    }
}

bool FnCompoundChannel::GetLength(float& length) const {
    length = mMap ? float(BE16(mMap->Bytes() + kCompoundLength)) : 0.0f;
    // Without a frame rate the length stays in frames rather than dividing by 0.
    if (mUseFps && mFps) length /= float(mFps);
    return true;
}

// The call stands left of the || so that it runs for each child, even after one has answered;
// swapped, the first success would silence the rest. Children run from last to first, so where two
// write the same output the one with the lower index wins. The result is true if at least one
// child answered.
#define KL_FOR_CHILDREN(call)                                   \
    bool any = false;                                           \
    if (!InitSubChannels()) return false;                       \
    for (unsigned i = Count(); i-- > 0;)                        \
        if (FnAnim* c = mChildren[i]) any = (c->call) || any;   \
    return any;

// Written out because the children's Eval returns nothing to gather; the order is the same, last
// to first.
void FnCompoundChannel::Eval(float prevTime, float time, float* out) {
    if (!InitSubChannels()) return;
    for (unsigned i = Count(); i-- > 0;)
        if (FnAnim* c = mChildren[i]) c->Eval(Scale(prevTime), Scale(time), out);
}
bool FnCompoundChannel::EvalSQT(float t, float* sqt, const BoneMask* mask) { KL_FOR_CHILDREN(EvalSQT(Scale(t), sqt, mask)) }
bool FnCompoundChannel::EvalPhase(float t, PhaseValue& out) { KL_FOR_CHILDREN(EvalPhase(Scale(t), out)) }
bool FnCompoundChannel::EvalVel2D(float t, float* out) { KL_FOR_CHILDREN(EvalVel2D(Scale(t), out)) }
bool FnCompoundChannel::EvalEvent(float p, float t, EventHandler** h, void* context) {
    KL_FOR_CHILDREN(EvalEvent(Scale(p), Scale(t), h, context))
}
bool FnCompoundChannel::EvalWeights(float t, float* out) { KL_FOR_CHILDREN(EvalWeights(Scale(t), out)) }
bool FnCompoundChannel::EvalState(float t, State* out) { KL_FOR_CHILDREN(EvalState(Scale(t), out)) }
bool FnCompoundChannel::EvalPose(float t, const PosePaletteBank* p, float* out) { KL_FOR_CHILDREN(EvalPose(Scale(t), p, out)) }
#undef KL_FOR_CHILDREN

// Unlike the evaluations this stops at the first child that finds a time, again starting from the
// last.
bool FnCompoundChannel::FindTime(const StateTest& test, float time, float& found) {
    if (!InitSubChannels()) return false;
    for (unsigned i = Count(); i-- > 0;) {
        FnAnim* c = mChildren[i];
        if (c && c->FindTime(test, Scale(time), found)) {
            // The child answers in frames, so the result is turned back: frame 45 at a rate of 30
            // is 1.5.
            if (mUseFps && mFps) found /= float(mFps);
            return true;
        }
    }
    return false;
}

// Creates the children if need be, and so is not const. Nested compounds are searched through the
// same call, and the highest child index with a phase channel wins.
const PhaseChan* FnCompoundChannel::GetPhaseChan() {
    if (!InitSubChannels()) return nullptr;
    for (unsigned i = Count(); i-- > 0;)
        if (mChildren[i])
            if (const PhaseChan* p = mChildren[i]->GetPhaseChan()) return p;
    return nullptr;
}

// Prepares the maps below a compound without creating channels. Nested compounds are followed
// here, other types go to the pool, and the depth limit is the one the map check uses.
bool FnCompoundChannel::InitAnimMemoryMap(AnimMemoryMap* map, int depth) {
    if (!map || depth > kMaxCompoundDepth || !MemoryPoolManager::gMemoryManager) return false;
    unsigned n = BE16(map->Bytes() + kCompoundCount);
    bool ok = true;
    for (unsigned i = n; i-- > 0;) {
        auto* sub = reinterpret_cast<AnimMemoryMap*>(const_cast<u8*>(Slot(map->Bytes() + kCompoundChildren + 4 * i)));
        if (!sub) continue;
        // ok is tested last so that a failure does not keep the remaining children from being
        // prepared.
        if (sub->GetType() == AnimTypeId::CompoundChannel) ok = InitAnimMemoryMap(sub, depth + 1) && ok;
        else ok = MemoryPoolManager::gMemoryManager->InitAnimMemoryMapAux(sub) && ok;
    }
    return ok;
}

// ---------------------------------------------------------------- transforms

void FastQuatBlendF4(const float* q0, const float* q1, float f, float* out) {
    // A quaternion and its negative are the same rotation. If the two point apart, q1 is negated,
    // so that the blend takes the shorter way: q0 - f (q1 + q0) is (1 - f) q0 + f (-q1).
    float dot = q0[0] * q1[0] + q0[1] * q1[1] + q0[2] * q1[2] + q0[3] * q1[3];
    // The result is gathered here first, so out may be the same array as q0 or q1.
    float r[4];
    for (int k = 0; k < 4; ++k) r[k] = dot > 0.0f ? q0[k] + f * (q1[k] - q0[k]) : q0[k] - f * (q1[k] + q0[k]);
    float len = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2] + r[3] * r[3]);
    // Two zero quaternions give a zero result instead of a division by 0.
    float inv = len > 0.0f ? 1.0f / len : 0.0f;
    for (int k = 0; k < 4; ++k) out[k] = r[k] * inv;
}

// Turns p by q, which must have length 1 and holds w last. Three floats of p are read but four of
// out are written. For q = (0, 0.707, 0, 0.707) and p = (0, 0, 1), u x v is (0.707, 0, 0) and the
// result is (1, 0, 0), a quarter turn about Y.
void QuatTransformPoint(const float* q, const float* p, float* out) {
    // v' = v + 2w (u x v) + 2 u x (u x v)
    float ux = q[0], uy = q[1], uz = q[2], w = q[3];
    float cx = uy * p[2] - uz * p[1], cy = uz * p[0] - ux * p[2], cz = ux * p[1] - uy * p[0];
    float dx = uy * cz - uz * cy, dy = uz * cx - ux * cz, dz = ux * cy - uy * cx;
    out[0] = p[0] + 2.0f * (w * cx + dx);
    out[1] = p[1] + 2.0f * (w * cy + dy);
    out[2] = p[2] + 2.0f * (w * cz + dz);
    out[3] = 1.0f;
}

} // namespace UqGL4Anim

// ---------------------------------------------------------------- sound events

namespace UqGL4Anim {

namespace {
// Byte offsets within the event channel. Each event has 8 bytes: its dictionary entry and offset
// index as u16, then its time as a float.
constexpr unsigned kCsisCount = 4, kCsisDictionary = 8, kCsisOffsets = 12, kCsisParams = 16, kCsisEvents = 20, kCsisEventSize = 8;
// An entry of the dictionary has 12 bytes: handler number (u32), parameter count and extra value
// (u16 each), and the index of its first parameter (u32).
constexpr unsigned kDictStarts = 4, kDictWidths = 8, kDictEntries = 12, kDictEntrySize = 12;
} // namespace

unsigned CsisEventChannel::Count() const { return BE32(mBytes + kCsisCount); }
float CsisEventChannel::EventTime(unsigned i) const { return BEFloat(mBytes + kCsisEvents + i * kCsisEventSize + 4); }

// The entries share one table of start values, and each knows where its own run begins: with first
// = 5, parameter 2 is word 7. The widths use the same index.
s32 CsisDictionary::GetEventParamStartValue(unsigned entry, unsigned parameter) const {
    unsigned first = BE32(mBytes + kDictEntries + entry * kDictEntrySize + 8);
    return s32(BE32(Slot(mBytes + kDictStarts) + 4 * (first + parameter)));
}
unsigned CsisDictionary::GetEventParamNumBits(unsigned entry, unsigned parameter) const {
    unsigned first = BE32(mBytes + kDictEntries + entry * kDictEntrySize + 8);
    return Slot(mBytes + kDictWidths)[first + parameter];
}

// Unpacks the parameters of event i and calls its handler. params lives on the stack, so a handler
// that needs the values later has to copy them.
void CsisEventChannel::HandleEvent(unsigned i, float time, EventHandler** handlers, unsigned handlerCount, void* user) const {
    const u8* ev = mBytes + kCsisEvents + i * kCsisEventSize;
    unsigned entry = BE16(ev), offsetIndex = BE16(ev + 2);
    const auto* dict = reinterpret_cast<const CsisDictionary*>(Slot(mBytes + kCsisDictionary));
    const u8* e = dict->mBytes + kDictEntries + entry * kDictEntrySize;
    unsigned handler = BE32(e);
    CsisParams params;
    params.mUser = user;
    params.mCount = BE16(e + 4);
    params.mExtra = BE16(e + 6);
    if (params.mCount > kMaxCsisParams) return; // refused by the check; never past the buffer
    // The event names a slot in a table of u16 byte offsets, so events with equal parameters can
    // share the same bits.
    const u8* bits = Slot(mBytes + kCsisParams) + BE16(Slot(mBytes + kCsisOffsets) + 2 * offsetIndex);
    unsigned at = 0; // bit position, least significant bits first
    for (unsigned k = 0; k < params.mCount; ++k) {
        unsigned width = dict->GetEventParamNumBits(entry, k);
        u32 field = 0;
        // Fields follow each other without padding and may cross bytes: after a field of 3 bits,
        // one of 6 takes bits 3 to 7 of the first byte and bit 0 of the second.
        for (unsigned b = 0; b < width; ++b, ++at) field |= u32((bits[at / 8] >> (at % 8)) & 1u) << b;
        // The stored field is the distance from the start value: start -10 and field 5 give -5.
        // Adding as unsigned lets a large sum wrap where signed overflow would be undefined.
        params.mValues[k] = s32(u32(dict->GetEventParamStartValue(entry, k)) + field);
    }
    // An event whose handler number is out of range or has no handler is dropped without a report.
    if (handler < handlerCount && handlers && handlers[handler]) {
        // The record carries the event's own time, while time is that of the evaluation, which may
        // be later.
        EventRecord record{handler, EventTime(i)};
        handlers[handler]->HandleEvent(record, time, &params);
    }
}

// Fires the events after p and up to t, so one at 8 fires in the step from 7 to 8 and not again in
// the step from 8 to 9. The events must be sorted by time. index and lastTime belong to the caller
// and carry the place from call to call, which saves a search from the start.
void CsisEventChannel::Eval(float p, float t, int& index, float& lastTime, EventHandler** handlers, unsigned handlerCount,
                            void* user) const {
    int n = int(Count());
    if (n == 0) { // no events: nothing fires
        index = 0;
        lastTime = t;
        return;
    }
    // The caller's index may come from a channel with more events, so it is brought into range
    // before use.
    if (index < 0) index = 0;
    if (index > n) index = n;
    // The caller jumped back before the last evaluation: step down to the last event at or before
    // p and go on behind it.
    if (p < lastTime) {
        int i = index < n ? index : n - 1;
        while (i >= 0 && EventTime(unsigned(i)) > p) --i;
        index = i + 1;
    }
    while (index < n && EventTime(unsigned(index)) <= p) ++index;
    if (p == t) {
        if (index > n - 1) index = n - 1;
        while (index > 0 && EventTime(unsigned(index - 1)) >= t) --index;
    } else if (t < p) {
        // Time has wrapped, so the events up to the end fire first and then those from the start
        // to t. With events at 2 and 8, a step from 7 to 3 fires 8, then 2.
        for (; index < n; ++index) HandleEvent(unsigned(index), t, handlers, handlerCount, user);
        index = 0;
    }
    for (; index < n && EventTime(unsigned(index)) <= t; ++index) HandleEvent(unsigned(index), t, handlers, handlerCount, user);
    // The index may rest on an event that has already fired; the next call steps over it because
    // its time is not after p.
    if (index > n - 1) index = n - 1;
    lastTime = t;
}

// Follows the same tables as HandleEvent for each event in turn. Dictionary entries that no event
// names are not looked at. The handler number is left out, since HandleEvent compares it with the
// number of handlers it is given.
bool CheckCsisEventChannel(const u8* channel, const u8* begin, const u8* end, DataFault& fault) {
    auto inside = [&](const u8* p, u64 bytes) {
        uintptr_t a = reinterpret_cast<uintptr_t>(p);
        return p && a >= reinterpret_cast<uintptr_t>(begin) && a <= reinterpret_cast<uintptr_t>(end) &&
               bytes <= u64(reinterpret_cast<uintptr_t>(end) - a);
    };
    auto off = static_cast<unsigned long long>(channel - begin);
    auto bad = [&](const char* what) { return fault.Set(off, "sound events @0x%llx: %s", off, what); };
    if (!inside(channel, kCsisEvents)) return bad("head outside its bank");
    unsigned n = BE32(channel + kCsisCount);
    if (!inside(channel, kCsisEvents + u64(n) * kCsisEventSize)) return bad("events outside its bank");
    // Without events Eval returns before it touches the dictionary, so the other pointers may be
    // null.
    if (n == 0) return true;
    const u8* dict = Slot(channel + kCsisDictionary);
    const u8* offsets = Slot(channel + kCsisOffsets);
    const u8* packed = Slot(channel + kCsisParams);
    if (!inside(dict, kDictEntries)) return bad("dictionary outside its bank");
    if (!offsets || !packed) return bad("no parameter tables");
    const u8* starts = Slot(dict + kDictStarts);
    const u8* widths = Slot(dict + kDictWidths);
    for (unsigned i = 0; i < n; ++i) {
        const u8* ev = channel + kCsisEvents + i * kCsisEventSize;
        const u8* e = dict + kDictEntries + u64(BE16(ev)) * kDictEntrySize;
        if (!inside(e, kDictEntrySize)) return bad("dictionary entry outside its bank");
        unsigned count = BE16(e + 4);
        u64 first = BE32(e + 8);
        if (count > kMaxCsisParams) return bad("more parameters than an event can carry");
        if (count == 0) continue;
        // Reaches to the end of this entry's own run of parameters. first is 64 bits wide, so
        // neither the sum nor the product can wrap.
        if (!inside(starts, 4 * (first + count)) || !inside(widths, first + count)) return bad("parameter tables outside its bank");
        u64 totalBits = 0;
        for (unsigned k = 0; k < count; ++k) {
            // The unpacking shifts a 32-bit word by the bit number, which is defined only below
            // 32.
            if (widths[first + k] > 32) return bad("parameter wider than 32 bits");
            totalBits += widths[first + k];
        }
        const u8* o = offsets + 2 * u64(BE16(ev + 2));
        if (!inside(o, 2)) return bad("parameter offset outside its bank");
        // Bits are rounded up to whole bytes: widths 3 and 6 make 9 bits and need 2 bytes from the
        // event's offset on.
        if (!inside(packed + BE16(o), (totalBits + 7) / 8)) return bad("parameter bits outside its bank");
    }
    return true;
}

} // namespace UqGL4Anim
