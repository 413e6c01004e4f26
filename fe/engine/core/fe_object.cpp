// Front-end objects: construction, copies and clones, scripts and the value
// setters.
#include "fe/engine/core/fe_object.h"

#include "fe/engine/core/fengine.h"

#include <cstring>

// Builds, copies and changes front-end objects, which own a data block, a name, scripts and
// message responses. A setter writes both the data block and the base keys of matching tracks;
// SetupMoveToTracks later takes the difference of the two as the start of a move. Copies draw a
// fresh GUID from the shared counter SysGUID, so references are rewritten: the copy constructor
// handles those to the object itself, FEGroup::Clone those between members of a cloned tree.
u32 FEngine::SysGUID = 1;
FEColoredImageData MaximumObjData;
void (*FEObject::DeleteCached)(FERenderObject* cached) = nullptr;
void (*FEObject::ForgetCachedPoolsForTests)() = nullptr;

namespace {

u32 Remap(u32 value, u32 from, u32 to) { return value == from ? to : value; }

// The key value arithmetic move-to tracks need: out = current - base
// (quaternions: current x conjugate of base).
void Difference(u8 type, const void* current, const void* base, FEGenericVal& out) {
    switch (type) {
    case FEParam_Float:
    case FEParam_Vector2:
    case FEParam_Vector3: {
        // Zeroed so that a Float or Vector2 leaves 0 in the words it does not use: current 5 and
        // base 2 give 3, 0, 0, 0.
        float c[3] = {};
        float b[3] = {};
        u32 n = FEKeyTypeSize[type] / 4;
        std::memcpy(c, current, n * 4);
        std::memcpy(b, base, n * 4);
        float d[4] = {};
        for (u32 i = 0; i < n; ++i) d[i] = c[i] - b[i];
        std::memcpy(out.mWords, d, sizeof d);
        return;
    }
    case FEParam_Quaternion: {
        FEQuaternion c;
        FEQuaternion b;
        std::memcpy(&c, current, sizeof c);
        std::memcpy(&b, base, sizeof b);
        b.Conjugate();
        FEQuaternion d = c * b;
        std::memcpy(out.mWords, &d, sizeof d);
        return;
    }
    default: {
        s32 c[4] = {};
        s32 b[4] = {};
        u32 n = type == FEParam_Color ? 4 : 1;
        std::memcpy(c, current, n * 4);
        std::memcpy(b, base, n * 4);
        for (u32 i = 0; i < 4; ++i) out.mWords[i] = i < n ? u32(c[i] - b[i]) : 0;
        return;
    }
    }
}

void AddInto(FEVector3& a, const FEVector3& b) { a += b; }
void AddInto(FEColor& a, const FEColor& b) { a += b; }

} // namespace

FEObject::FEObject() : mGUID(FEngine::SysGUID++) {}

FEObject::FEObject(const FEObject& source, bool reference)
    : FEMinNode(), mGUID(FEngine::SysGUID++), mNameHash(source.mNameHash), mName(FEngStrDup(source.mName)),
      mType(source.mType), mFlags(source.mFlags), mRenderContext(source.mRenderContext),
      mResourceIndex(source.mResourceIndex), mHandle(source.mHandle), mUserParam(source.mUserParam) {
    if (source.mData && source.mDataSize) {
        SetDataSize(source.mDataSize);
        std::memcpy(mData, source.mData, mDataSize);
    }
    for (FEMinNode* node = source.mResponses.GetHead(); node; node = node->mNext) {
        FEMessageResponse* copy = new FEMessageResponse();
        *copy = *static_cast<FEMessageResponse*>(node);
        for (u32 i = 0; i < copy->mCount; ++i) {
            FEResponse& command = copy->mCommands[i];
            // With source GUID 7 and copy GUID 12, a target of 7 becomes 12 while 9 stays 9.
            // String codes are left out below because their parameter is a name.
            command.mTarget = Remap(command.mTarget, source.mGUID, mGUID);
            if (!FEResponse::IsStringCode(command.mResponseID))
                command.mParam = Remap(command.mParam, source.mGUID, mGUID);
        }
        mResponses.AddTail(copy);
    }
    for (FEMinNode* node = source.mScripts.GetHead(); node; node = node->mNext) {
        FEScript* copy = new FEScript(*static_cast<FEScript*>(node), reference);
        for (u32 i = 0; i < copy->mEvents.mCount; ++i)
            copy->mEvents.mEvents[i].mTarget = Remap(copy->mEvents.mEvents[i].mTarget, source.mGUID, mGUID);
        mScripts.AddTail(copy);
    }
    // Links between scripts are found again by identifier inside the copy.
    FEMinNode* from = source.mScripts.GetHead();
    // A second pass, since a chained script can stand later in the list than the one naming it.
    // The loop above appended one copy per source script, so both lists advance in step.
    for (FEMinNode* to = mScripts.GetHead(); to; to = to->mNext, from = from->mNext) {
        const FEScript* chained = static_cast<FEScript*>(from)->mChainedScript;
        static_cast<FEScript*>(to)->mChainedScript = chained ? FindScript(chained->mID) : nullptr;
    }
    // Set directly and not through SetCurrentScript, so no move-to keys are computed for the copy
    // here.
    if (source.mCurrentScript) mCurrentScript = FindScript(source.mCurrentScript->mID);
}

FEObject::~FEObject() {
    ObjDataPool.Free(mData);
    mData = nullptr;
    FEngFree(mName);
    mName = nullptr;
    if (mCached && DeleteCached) DeleteCached(mCached);
    mCached = nullptr;
    // Cleared before the purge, as it points at one of the scripts about to go.
    mCurrentScript = nullptr;
    mScripts.Purge();
    mResponses.Purge();
}

FEObject* FEObject::Clone(bool reference) { return new FEObject(*this, reference); }

void FEObject::SetName(const char* name) { mNameHash = FESetName(mName, name); }

// The old contents are lost even when the size stays the same. mDataSize is 0 whenever there is no
// block, which the range checks in the setters depend on.
void FEObject::SetDataSize(u32 bytes) {
    ObjDataPool.Free(mData);
    mData = static_cast<FEObjData*>(ObjDataPool.Alloc(bytes));
    mDataSize = mData ? bytes : 0;
}

FEScript* FEObject::FindScript(u32 hash) const {
    for (FEMinNode* node = mScripts.GetHead(); node; node = node->mNext)
        if (static_cast<FEScript*>(node)->mID == hash) return static_cast<FEScript*>(node);
    return nullptr;
}

FEMessageResponse* FEObject::FindResponse(u32 messageHash) const {
    for (FEMinNode* node = mResponses.GetHead(); node; node = node->mNext)
        if (static_cast<FEMessageResponse*>(node)->mMsgID == messageHash) return static_cast<FEMessageResponse*>(node);
    return nullptr;
}

// Leaves mCurrentTime as it is, unlike SetScript, which rewinds to 0. Null leaves the object
// without a script.
void FEObject::SetCurrentScript(FEScript* script) {
    mCurrentScript = script;
    if (script) SetupMoveToTracks();
}

void FEObject::SetScript(u32 hash, bool force) {
    if (FEScript* script = FindScript(hash)) SetScript(script, force);
}

void FEObject::SetScript(FEScript* script, bool force) {
    // Asking again for the current script lets it run on; force restarts it from time 0 and
    // recomputes its move-to keys.
    if (!force && script == mCurrentScript) return;
    SetCurrentScript(script);
    if (script) script->mCurrentTime = 0;
}

// Prepares the current script to start from the values the object holds now. For tracks of
// interpolation type 3 or 4 the first delta key is overwritten with current minus base: a float at
// 5 with base 2 gets the key 3, and 2 + 3 is 5 again.
void FEObject::SetupMoveToTracks() {
    FEScript* script = mCurrentScript;
    if (!script) return;
    for (u32 i = 0; i < script->mTrackCount; ++i) {
        FEKeyTrack& track = script->mTracks[i];
        track.mInterpAction &= u8(~FEKeyTrack::kFinished);
        if (track.mInterpType != 3 && track.mInterpType != 4) continue;
        FEKeyNode* first = track.GetFirstDeltaKey();
        if (!first || track.mParamType > FEParam_Color) continue;
        // GetOffset counts in 32-bit words, the block size in bytes.
        u32 at = track.GetOffset() * 4;
        // A track past the end of this object's block has nothing to start from.
        if (!mData || at + FEKeyTypeSize[track.mParamType] > mDataSize) continue;
        Difference(track.mParamType, reinterpret_cast<const u8*>(mData) + at, track.mBaseKey.mValue.mWords,
                   first->mValue);
    }
}

// Changes the track for index in every script that has one, not just the current script, and then
// the object's own block. With relative, each place adds to what it holds: adding 10 to a base of
// 5 and a field of 20 gives 15 and 30. On false the base keys have been changed all the same.
template <class V>
bool FEObject::WriteField(int index, const V& value, bool relative) {
    for (FEMinNode* node = mScripts.GetHead(); node; node = node->mNext) {
        FEKeyTrack* track = static_cast<FEScript*>(node)->FindTrack(index);
        if (!track) continue;
        V base;
        std::memcpy(&base, track->mBaseKey.mValue.mWords, sizeof base);
        if (relative)
            AddInto(base, value);
        else
            base = value;
        std::memcpy(track->mBaseKey.mValue.mWords, &base, sizeof base);
        track->mInterpAction &= u8(~FEKeyTrack::kFinished);
    }
    u32 at = GetDataOffset(index);
    // A block too small for the field (or none yet) is left alone.
    if (!mData || at + sizeof(V) > mDataSize) return false;
    V* field = reinterpret_cast<V*>(reinterpret_cast<u8*>(mData) + at);
    if (relative)
        AddInto(*field, value);
    else
        *field = value;
    return true;
}

void FEObject::SetTrackValue(int index, const FEVector3& value, bool relative) { WriteField(index, value, relative); }
void FEObject::SetTrackValue(int index, const FEColor& value, bool relative) { WriteField(index, value, relative); }

namespace {
constexpr float kVectorEpsilon = 0.000001f;

// Has to be asked before the write, which would make both sides equal. A relative value is an
// increment, so it is not compared with the field.
bool VectorChanges(const FEVector3* current, const FEVector3& value, bool relative) {
    FEVector3 from = (relative || !current) ? FEVector3() : *current;
    return !Close(from.x, value.x, kVectorEpsilon) || !Close(from.y, value.y, kVectorEpsilon) ||
           !Close(from.z, value.z, kVectorEpsilon);
}

// A step of 1 does not count: 100 to 101 is no change, 100 to 102 is. This decides only whether
// the flag is raised; SetColor writes the value either way.
bool ChannelChanges(s32 from, s32 to) { return to - from > 1 || from - to > 1; }
} // namespace

// The flag is raised here but not cleared, so an earlier change stays marked after a call that
// changes nothing.
void FEObject::SetPosition(const FEVector3& position, bool relative) {
    if (mType >= kFirstUnsettableType) return;
    if (VectorChanges(mData ? &mData->Pos : nullptr, position, relative)) mFlags |= kValueChanged;
    SetTrackValue(FETrack_Position, position, relative);
}

void FEObject::SetSize(const FEVector3& size, bool relative) {
    if (mType >= kFirstUnsettableType) return;
    if (VectorChanges(mData ? &mData->Size : nullptr, size, relative)) mFlags |= kValueChanged;
    SetTrackValue(FETrack_Size, size, relative);
}

void FEObject::SetColor(const FEColor& color, bool relative) {
    if (mType >= kFirstUnsettableType) return;
    FEColor from = (relative || !mData) ? FEColor() : mData->Col;
    if (ChannelChanges(from.b, color.b) || ChannelChanges(from.g, color.g) || ChannelChanges(from.r, color.r) ||
        ChannelChanges(from.a, color.a))
        mFlags |= kValueChanged;
    SetTrackValue(FETrack_Color, color, relative);
}

// Does not go through WriteField, because rotations combine by multiplication and not by AddInto.
// The flag is raised without comparing, even for an equal rotation.
void FEObject::SetRotation(const FEQuaternion& rotation, bool relative) {
    if (mType >= kFirstUnsettableType) return;
    mFlags |= kValueChanged;
    for (FEMinNode* node = mScripts.GetHead(); node; node = node->mNext) {
        FEKeyTrack* track = static_cast<FEScript*>(node)->FindTrack(FETrack_Rotation);
        if (!track) continue;
        FEQuaternion base;
        std::memcpy(&base, track->mBaseKey.mValue.mWords, sizeof base);
        // The order matters, as quaternion products do not commute: the new rotation is the
        // right-hand factor here and in the block below.
        base = relative ? base * rotation : rotation;
        std::memcpy(track->mBaseKey.mValue.mWords, &base, sizeof base);
        track->mInterpAction &= u8(~FEKeyTrack::kFinished);
    }
    if (mData && sizeof(FEObjData) <= mDataSize) mData->Rot = relative ? mData->Rot * rotation : rotation;
}

namespace {

// The copy of the source object with that GUID, by walking both trees in parallel; 0 when none.
const FEObject* CopyOf(u32 guid, const FEObject* source, const FEObject* copy) {
    // Compares the source's GUID but returns the object at the same place in the copy, so both
    // trees must hold their children in the same order.
    if (source->mGUID == guid) return copy;
    const FEGroup* sourceGroup = dynamic_cast<const FEGroup*>(source);
    const FEGroup* copyGroup = dynamic_cast<const FEGroup*>(copy);
    if (!sourceGroup || !copyGroup) return nullptr;
    const FEMinNode* s = sourceGroup->mChildren.GetHead();
    const FEMinNode* c = copyGroup->mChildren.GetHead();
    for (; s && c; s = s->mNext, c = c->mNext)
        if (const FEObject* found = CopyOf(guid, static_cast<const FEObject*>(s), static_cast<const FEObject*>(c)))
            return found;
    return nullptr;
}

// Targets that name nothing in the source tree stay: if group 10 with child 11 was copied as 20
// and 21, target 11 becomes 21 and target 50 stays 50. The roots are passed down unchanged, so a
// child can refer to any member of the tree.
void RetargetObject(FEObject* object, const FEObject* sourceRoot, const FEObject* copyRoot) {
    auto retarget = [&](u32& target) {
        if (const FEObject* copy = CopyOf(target, sourceRoot, copyRoot)) target = copy->mGUID;
    };
    for (FEMinNode* node = object->mResponses.GetHead(); node; node = node->mNext) {
        FEMessageResponse* response = static_cast<FEMessageResponse*>(node);
        for (u32 i = 0; i < response->mCount; ++i) retarget(response->mCommands[i].mTarget);
    }
    for (FEMinNode* node = object->mScripts.GetHead(); node; node = node->mNext) {
        FEEventList& events = static_cast<FEScript*>(node)->mEvents;
        for (u32 i = 0; i < events.mCount; ++i) retarget(events.mEvents[i].mTarget);
    }
    FEGroup* group = dynamic_cast<FEGroup*>(object);
    if (!group) return;
    for (FEMinNode* node = group->mChildren.GetHead(); node; node = node->mNext)
        RetargetObject(static_cast<FEObject*>(node), sourceRoot, copyRoot);
}

} // namespace

void FEObject::RetargetCopies(const FEObject* sourceRoot, const FEObject* copyRoot) {
    RetargetObject(this, sourceRoot, copyRoot);
}

FEObject* FEImage::Clone(bool reference) { return new FEImage(*this, reference); }
FEObject* FEColoredImage::Clone(bool reference) { return new FEColoredImage(*this, reference); }
FEObject* FEAnimImage::Clone(bool reference) { return new FEAnimImage(*this, reference); }
FEObject* FESimpleImage::Clone(bool reference) { return new FESimpleImage(*this, reference); }
FEObject* FEMovie::Clone(bool reference) { return new FEMovie(*this, reference); }

FEMultiImage::FEMultiImage(const FEMultiImage& source, bool reference) : FEImage(source, reference) {
    for (u32 i = 0; i < kMasks; ++i) {
        mTextures[i] = source.mTextures[i];
        mTextureFlags[i] = source.mTextureFlags[i];
    }
}

FEObject* FEMultiImage::Clone(bool reference) { return new FEMultiImage(*this, reference); }

void FEMultiImage::SetUVs(u32 i, const FEVector2& upperLeft, const FEVector2& lowerRight) {
    if (i >= kMasks || !mData || mDataSize < sizeof(FEMultiImageData)) return;
    FEMultiImageData* data = static_cast<FEMultiImageData*>(mData);
    data->TopLeftUV[i] = upperLeft;
    data->BottomRightUV[i] = lowerRight;
}

// When the index or block does not fit, both outputs keep the caller's values, so they need to be
// set beforehand.
void FEMultiImage::GetUVs(u32 i, FEVector2& upperLeft, FEVector2& lowerRight) const {
    if (i >= kMasks || !mData || mDataSize < sizeof(FEMultiImageData)) return;
    const FEMultiImageData* data = static_cast<const FEMultiImageData*>(mData);
    upperLeft = data->TopLeftUV[i];
    lowerRight = data->BottomRightUV[i];
}

// The label is duplicated because the destructor frees it; a shared pointer would be freed twice.
FEString::FEString(const FEString& source, bool reference)
    : FEObject(source, reference), mLabel(FEngStrDup(source.mLabel)), mLabelHash(source.mLabelHash),
      mString(source.mString), mJustification(source.mJustification), mLeading(source.mLeading),
      mMaxWidth(source.mMaxWidth), mMaxLength(source.mMaxLength) {}

FEString::~FEString() { FEngFree(mLabel); }

FEObject* FEString::Clone(bool reference) { return new FEString(*this, reference); }

void FEString::SetLabel(const char* text) {
    mLabelHash = FESetName(mLabel, text);
    mFlags |= kValueChanged;
}

void FEString::SetLabelHash(u32 hash) {
    if (hash != mLabelHash) mFlags |= kValueChanged;
    mLabelHash = hash;
}

void FEString::SetString(const char16_t* text) {
    if (!(mString == text)) mFlags |= kValueChanged;
    mString = text;
}

void FEString::SetString(const char* text) {
    if (!(mString == text)) mFlags |= kValueChanged;
    mString = text;
}

// deep decides only whether children come along; the copy constructor gets true in both cases.
// Children are cloned with true, so nested groups bring their own.
FEObject* FEGroup::Clone(bool deep) {
    FEGroup* copy = new FEGroup(*this, true);
    if (!deep) return copy;
    for (FEMinNode* node = mChildren.GetHead(); node; node = node->mNext)
        copy->mChildren.AddTail(static_cast<FEObject*>(node)->Clone(true));
    // Runs once all children are in place, because a child may name a sibling cloned after it.
    // Targets a nested group has already rewritten hold GUIDs of copies, so they match nothing in
    // the source tree and stay.
    copy->RetargetCopies(this, copy);
    return copy;
}

// Depth first, a parent before its children; the group itself is not passed. A false from the
// callback ends the walk at all levels. mNext is read after the callback, which therefore must not
// delete or unlink the child.
bool FEGroup::ForAllChildren(FEObjectCallback* callback) {
    for (FEMinNode* node = mChildren.GetHead(); node; node = node->mNext) {
        FEObject* child = static_cast<FEObject*>(node);
        if (!callback->Callback(child)) return false;
        FEGroup* group = dynamic_cast<FEGroup*>(child);
        if (group && !group->ForAllChildren(callback)) return false;
    }
    return true;
}

// Objects still held from these pools must not be used afterwards. Until InitFEngMemoryPool runs
// again, FEngMalloc takes its blocks from pool 0.
void FEngPoolsResetForTests() {
    FEKeyNode::NodePool.ForgetForTests();
    FEScript::NodePool.ForgetForTests();
    FEMessageResponse::NodePool.ForgetForTests();
    ObjDataPool.ForgetForTests();
    if (FEObject::ForgetCachedPoolsForTests) FEObject::ForgetCachedPoolsForTests();
    FEngMemoryResetForTests();
}
