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
