// Scripts and key tracks as records: the keys of a track (from their pool),
// the tracks of a script with their delta-key lists (owned, or referring to a
// library object's lists), the timed events, and the copies objects make of
// them. Evaluation and the per-frame update build on these.
#pragma once
#include "fe/engine/core/fe_object_data.h"
#include "fe/engine/core/fe_pool.h"

class FEKeyNode : public FEMinNode {
public:
    static void* operator new(size_t size);
    static void operator delete(void* p);

    s32 mTime = 0; // engine time units (1/1200 s)
    FEGenericVal mValue;

    static ObjectPool<FEKeyNode, 256> NodePool;
};

// Value types of a track.
enum FEParamType : u8 {
    FEParam_Word = 0,
    FEParam_Integer = 1,
    FEParam_Float = 2,
    FEParam_Vector2 = 3,
    FEParam_Vector3 = 4,
    FEParam_Quaternion = 5,
    FEParam_Color = 6,
};
inline constexpr u8 FEKeyTypeSize[7] = {4, 4, 4, 8, 12, 16, 16};
inline constexpr u8 FEKeyInterpDefault[7] = {0, 1, 1, 1, 1, 1, 1};

class FEKeyTrack {
public:
    static constexpr u8 kFinished = 0x80; // in InterpAction: written, nothing left to animate

    FEKeyTrack() = default;
    FEKeyTrack(const FEKeyTrack&) = delete;
    // Copies everything; a referring source makes this refer to the same
    // list, an owning one has its keys duplicated.
    FEKeyTrack& operator=(const FEKeyTrack& other);

    u32 GetLength() const { return mLengthOffset >> 8; }
    void SetLength(u32 length) { mLengthOffset = (length << 8) | (mLengthOffset & 0xFF); }
    u32 GetOffset() const { return mLengthOffset & 0xFF; } // data-block word offset
    void SetOffset(u32 offset) { mLengthOffset = (mLengthOffset & ~0xFFu) | (offset & 0xFF); }
    FEKeyNode* GetFirstDeltaKey() const { return static_cast<FEKeyNode*>(mDeltaKeys.GetHead()); }
    // The first delta key whose time is not below t, else the last one; null without delta keys.
    FEKeyNode* GetDeltaKeyAt(s32 t) const;
    // As GetDeltaKeyAt, but the base key for a negative t or without delta keys.
    FEKeyNode* GetKeyAt(s32 t);
    // The key at exactly t, else a new pool key inserted there.
    FEKeyNode* CreateKeyAt(s32 t);
    // t = -1 sets the base value; otherwise the key at t (created when
    // missing) holds value - base (quaternions: value x conjugate of base).
    // Clears the finished bit; true when a key was created.
    bool SetKeyValueAt(s32 t, s32 value);
    bool SetKeyValueAt(s32 t, const FEVector2& value);
    bool SetKeyValueAt(s32 t, const FEVector3& value);
    bool SetKeyValueAt(s32 t, const FEColor& value);
    bool SetKeyValueAt(s32 t, const FEQuaternion& value);
    // In ascending time; after any key of the same time.
    void InsertKey(FEKeyNode* key);
    // Refers to source's delta keys (sharing them) and copies the rest.
    void CopyReferring(const FEKeyTrack& source);

    // Everything but the delta keys.
    void CopyFields(const FEKeyTrack& other);

    u8 mParamType = 0;
    u8 mParamSize = 0;
    u8 mInterpType = 0;
    u8 mInterpAction = 0;
    u32 mLengthOffset = 0; // length (engine time units) << 8 | word offset
    FEKeyNode mBaseKey;
    FERefList mDeltaKeys; // of FEKeyNode

private:
    template <class V>
    bool SetValueAt(s32 t, const V& value);
};

struct FEEvent {
    u32 mMsgID;
    u32 mTarget; // a GUID, or a special target
    u32 mTime;
};

class FEEventList {
public:
    FEEventList() = default;
    FEEventList(const FEEventList&) = delete;
    ~FEEventList() { FEngDeleteArray(mEvents); }
    FEEventList& operator=(const FEEventList& other);

    // Keeps the first events, zeroes new ones; 0 frees them.
    void SetCount(u32 n);

    u32 mCount = 0;
    FEEvent* mEvents = nullptr; // engine heap, ascending time
};

class FEScript : public FEMinNode {
public:
    static constexpr u32 kEndModeMask = 3; // 0 play once, 1 loop, 2 ping-pong, 3 none

    static void* operator new(size_t size);
    static void operator delete(void* p);

    FEScript() = default;
    // reference: tracks share the source's delta-key lists.
    FEScript(const FEScript& source, bool reference);
    ~FEScript() override;
    FEScript& operator=(const FEScript& other);

    // Clears length, time, flags, chained script, tracks, name and identifier.
    void Init();
    // A copy of the name and its FEHashUpper as the identifier.
    void SetName(const char* name);
    // n fresh tracks in place of the old ones.
    void SetTrackCount(u32 n);
    // The track writing track index's field, or null.
    FEKeyTrack* FindTrack(int index) const;

    s32 mLength = 0;      // engine time units
    s32 mCurrentTime = 0; // engine time units
    u32 mScriptFlags = 0;
    FEScript* mChainedScript = nullptr;
    u32 mTrackCount = 0;
    FEKeyTrack* mTracks = nullptr; // engine heap; ascending data offset
    FEEventList mEvents;
    char* mName = nullptr; // owned; only when names are kept
    u32 mID = 0xFFFFFFFFu;

    static ObjectPool<FEScript, 32> NodePool;
};

class FEObject;

// Evaluation of key tracks. The value comes out in the track's own type
// (ParamSize bytes of out are meaningful).
//
// Linear tracks hold the base value and delta keys relative to it; step
// tracks hold the values in their delta keys. Interpolation 0 is a step,
// 1 and 3 (move-to) linear; 2, 4 and anything else are not evaluated.
void FEInterpNone(FEKeyTrack* track, s32 t, FEGenericVal& out);
void FEInterpLinear(FEKeyTrack* track, s32 t, FEGenericVal& out);
// Spherical from a to b along the shorter arc (b negated when a.b < 0);
// nearly equal keys are blended and normalised instead.
FEQuaternion FELerpQuaternion(const FEQuaternion& a, const FEQuaternion& b, float f);
// Evaluates in full; false when the interpolation is not evaluated.
bool FEKeyInterp(FEKeyTrack* track, s32 t, FEGenericVal& out);
// Only while the finished bit is clear; a track without delta keys is then
// finished. False when nothing was evaluated.
bool FEKeyInterpFast(FEKeyTrack* track, s32 t, FEGenericVal& out);
// Track trackIndex of the script (an array index) into the object's data
// block at the track's offset; a block too small for the field is left alone.
void FEKeyInterp(FEScript* script, u32 trackIndex, s32 t, FEObject* object);
