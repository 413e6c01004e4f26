// Script and key-track records: pools, copies and track lookup.
#include "fe/engine/core/fe_script.h"


// Holds the pools that keys and scripts are allocated from, and the copying of scripts down to
// single keys. A script copy sizes its track array first, then fills each track either with its
// own keys or with a reference to the source's key list. Tracks and events live in heap arrays
// that are replaced whole, so pointers into them last only until the next resize or assignment.
ObjectPool<FEKeyNode, 256> FEKeyNode::NodePool;
ObjectPool<FEScript, 32> FEScript::NodePool;

void* FEKeyNode::operator new(size_t) { return NodePool.AllocSingle(); }
void FEKeyNode::operator delete(void* p) { NodePool.FreeSingle(p); }

namespace {
FEKeyNode* CopyKey(const FEKeyNode& key) {
    // A list node can be linked in one list only, so the copy starts unlinked and takes just time
    // and value.
    FEKeyNode* copy = new FEKeyNode();
    copy->mTime = key.mTime;
    copy->mValue = key.mValue;
    return copy;
}
} // namespace

void FEKeyTrack::CopyFields(const FEKeyTrack& other) {
    mParamType = other.mParamType;
    mParamSize = other.mParamSize;
    mInterpType = other.mInterpType;
    mInterpAction = other.mInterpAction;
    mLengthOffset = other.mLengthOffset;
    // Member by member, to leave the base key's own list links alone.
    mBaseKey.mTime = other.mBaseKey.mTime;
    mBaseKey.mValue = other.mBaseKey.mValue;
}

FEKeyTrack& FEKeyTrack::operator=(const FEKeyTrack& other) {
    if (this == &other) return *this;
    CopyFields(other);
    if (FERefList* source = other.mDeltaKeys.GetRefSource()) {
        mDeltaKeys.ReferenceList(source);
        return *this;
    }
    // The reference is dropped before the purge, so that the purge works on this track's own list
    // and not on a shared one.
    mDeltaKeys.ReferenceList(nullptr);
    mDeltaKeys.Purge();
    for (FEMinNode* key = other.mDeltaKeys.GetHead(); key; key = key->mNext)
        mDeltaKeys.AddTail(CopyKey(*static_cast<FEKeyNode*>(key)));
    return *this;
}

void FEKeyTrack::CopyReferring(const FEKeyTrack& source) {
    CopyFields(source);
    // The source keeps ownership of the keys and has to outlive this track.
    mDeltaKeys.ReferenceList(const_cast<FERefList*>(&source.mDeltaKeys));
}

void FEKeyTrack::InsertKey(FEKeyNode* key) {
    if (!key) return;
    FEMinNode* after = nullptr;
    for (FEMinNode* node = mDeltaKeys.GetHead(); node; node = node->mNext) {
        if (static_cast<FEKeyNode*>(node)->mTime > key->mTime) break;
        after = node;
    }
    // Inserting time 10 into 0, 10, 20 stops at 20 with after on the existing 10. When the first
    // key is already later, after is still null and the new key becomes the head.
    mDeltaKeys.AddNode(after, key);
}

FEEventList& FEEventList::operator=(const FEEventList& other) {
    if (this == &other) return *this;
    FEngDeleteArray(mEvents);
    // Cleared before SetCount, which would otherwise copy from the freed array.
    mEvents = nullptr;
    mCount = 0;
    SetCount(other.mCount);
    for (u32 i = 0; i < mCount; ++i) mEvents[i] = other.mEvents[i];
    return *this;
}

void FEEventList::SetCount(u32 n) {
    FEEvent* events = FEngNewArray<FEEvent>(n);
    // The old array is read here, so it is freed only afterwards. Growing from 2 to 3 keeps events
    // 0 and 1 and zeroes the third.
    for (u32 i = 0; i < n; ++i) events[i] = i < mCount ? mEvents[i] : FEEvent{0, 0, 0};
    FEngDeleteArray(mEvents);
    mEvents = events;
    mCount = n;
}

void* FEScript::operator new(size_t) { return NodePool.AllocSingle(); }
void FEScript::operator delete(void* p) { NodePool.FreeSingle(p); }

FEScript::FEScript(const FEScript& source, bool reference)
    : FEMinNode(), mLength(source.mLength), mCurrentTime(source.mCurrentTime), mScriptFlags(source.mScriptFlags) {
    SetName(source.mName);
    // After SetName, which sets mID from the name: a source without a kept name still passes its
    // identifier on.
    mID = source.mID;
    mEvents = source.mEvents;
    SetTrackCount(source.mTrackCount);
    for (u32 i = 0; i < mTrackCount; ++i) {
        if (reference)
            mTracks[i].CopyReferring(source.mTracks[i]);
        else
            mTracks[i] = source.mTracks[i];
    }
    // The chained script is resolved again by the owner of the copy.
    mChainedScript = nullptr;
}

FEScript::~FEScript() {
    // The events are freed by mEvents' own destructor.
    FEngDeleteArray(mTracks);
    FEngFree(mName);
}

FEScript& FEScript::operator=(const FEScript& other) {
    if (this == &other) return *this;
    SetName(other.mName);
    mID = other.mID;
    mLength = other.mLength;
    mCurrentTime = other.mCurrentTime;
    mScriptFlags = other.mScriptFlags;
    SetTrackCount(other.mTrackCount);
    for (u32 i = 0; i < mTrackCount; ++i) mTracks[i] = other.mTracks[i];
    mEvents = other.mEvents;
    return *this;
}

void FEScript::Init() {
    mLength = 0;
    mCurrentTime = 0;
    mScriptFlags = 0;
    mChainedScript = nullptr;
    SetTrackCount(0);
    FEngFree(mName);
    mName = nullptr;
    mID = 0xFFFFFFFFu;
}

void FEScript::SetName(const char* name) { mID = FESetName(mName, name); }

void FEScript::SetTrackCount(u32 n) {
    FEngDeleteArray(mTracks);
    mTracks = FEngNewArray<FEKeyTrack>(n);
    mTrackCount = n;
}

FEKeyTrack* FEScript::FindTrack(int index) const {
    if (index < 0 || index >= FETrack_Count) return nullptr;
    // index is a field number, not a position in mTracks. Position is field 2: colour (16 bytes)
    // and pivot (12) precede it, so the track sought has word offset 28 / 4 = 7.
    for (u32 i = 0; i < mTrackCount; ++i)
        if (mTracks[i].GetOffset() == FETrackOffsets[index]) return &mTracks[i];
    return nullptr;
}
