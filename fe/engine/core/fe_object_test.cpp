// Front-end objects: identities, the setters' change flags, kinds' members,
// copies that follow their own references, and group clones.
#include "fe/engine/core/fe_core_test_support.h"
#include "fe/engine/core/fe_code_list_box.h"
#include "fe/engine/core/fe_list_box.h"
#include "fe/engine/core/fe_object.h"
#include "fe/engine/core/fengine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Tests on this fixture build real objects with new, run setters or clones on them, and read the
// results back from the flags, the raw data words and the script tracks. Each test deletes what it
// made; scripts, responses and children are never deleted directly, since they go with the object
// or group they were added to.
class FEObjectTest : public FECoreTest {
protected:
    void SetUp() override {
        FECoreTest::SetUp();
        // Runs after the base fixture's set-up and before any test body, so the engine pool is
        // initialised by the time a test creates its first object.
        InitFEngMemoryPool();
    }
};

// Makes an object of kind T with a zeroed data block; the caller deletes it. The default size
// covers only the 17 words that every kind has, so a test that touches a kind's own fields must
// pass that kind's size, such as sizeof(FEMultiImageData), which is 144 bytes.
template <class T>
T* MakeObject(u32 dataSize = sizeof(FEObjData)) {
    T* object = new T();
    object->SetDataSize(dataSize);
    // SetDataSize leaves the contents undefined, and relative setters add to what is there, so the
    // block must be cleared before a test sets the few fields it cares about.
    std::memset(static_cast<void*>(object->mData), 0, dataSize);
    return object;
}

// A script with one linear position track of two delta keys, and an event.
FEScript* AddScript(FEObject* object, const char* name, u32 eventTarget = 0) {
    FEScript* script = new FEScript();
    script->SetName(name);
    script->mLength = 100;
    script->SetTrackCount(1);
    // Taken only after SetTrackCount, which is what makes track 0 exist.
    FEKeyTrack& track = script->mTracks[0];
    track.mParamType = FEParam_Vector3;
    track.mParamSize = 12;
    track.mInterpType = 1;
    // The offset counts words, not bytes: 7 for the position. It is what ties the track to its
    // field, so FindTrack(FETrack_Position) finds this track although it sits at array index 0 and
    // the track index is 2.
    track.SetOffset(FETrackOffsets[FETrack_Position]);
    track.SetLength(100);
    for (s32 t : {0, 100}) {
        FEKeyNode* key = new FEKeyNode();
        key->mTime = t;
        track.InsertKey(key);
    }
    script->mEvents.SetCount(1);
    // The target is 0 unless the caller passes one. The clone tests pass a GUID here to see
    // whether a copy keeps it or swaps it for the GUID of a copied object.
    script->mEvents.mEvents[0] = FEEvent{FEHashUpper("EVENT"), eventTarget, 50};
    object->mScripts.AddTail(script);
    return script;
}

// Adds a response with a single command, which FindResponse later finds by the message hash. Both
// param and target can carry an object's GUID, so a copy may have to rewrite either.
FEMessageResponse* AddResponse(FEObject* object, u32 message, u32 code, u32 param, u32 target) {
    FEMessageResponse* response = new FEMessageResponse();
    response->mMsgID = message;
    response->SetCount(1);
    response->mCommands[0].mResponseID = code;
    response->mCommands[0].mParam = param;
    response->mCommands[0].mTarget = target;
    object->mResponses.AddTail(response);
    return response;
}

// Reads a track's base value as a vector. The key stores raw 32-bit words, hence the memcpy. The
// script must have a track for that index, because the result of FindTrack is used unchecked.
FEVector3 TrackBase(const FEScript* script, int index) {
    FEVector3 v;
    std::memcpy(&v, script->FindTrack(index)->mBaseKey.mValue.mWords, sizeof v);
    return v;
}

// Records the name hash of each visited object and ends the walk at the one whose hash is mStopAt.
// The hash is stored before the test, so the stopping object is itself in mSeen.
class Collect : public FEObjectCallback {
public:
    explicit Collect(u32 stopAt) : mStopAt(stopAt) {}
    bool Callback(FEObject* object) override {
        mSeen.push_back(object->mNameHash);
        return object->mNameHash != mStopAt;
    }
    u32 mStopAt;
    std::vector<u32> mSeen;
};

TEST_F(FEObjectTest, FreshObjectsTakeTheirIdentityFromTheCounterOneByOne) {
    // Read before anything is made, so the expectations are relative to wherever the counter
    // stands. A subclass object takes one GUID, not one per constructor in its chain: three
    // objects move the counter by exactly 3.
    u32 next = FEngine::SysGUID;
    FEObject* a = new FEObject();
    FEString* b = new FEString();
    FEGroup* c = new FEGroup();
    EXPECT_EQ(a->mGUID, next);
    EXPECT_EQ(b->mGUID, next + 1);
    EXPECT_EQ(c->mGUID, next + 2);
    EXPECT_EQ(FEngine::SysGUID, next + 3);
    EXPECT_EQ(a->mNameHash, 0xFFFFFFFFu);
    EXPECT_EQ(a->mName, nullptr);
    EXPECT_EQ(a->mResourceIndex, 0xFFFF);
    EXPECT_EQ(b->mType, u32(FE_String));
    EXPECT_EQ(b->mLabelHash, 0xFFFFFFFFu);
    a->SetName("Title");
    // The name was given in mixed case and the expected hash is of capitals: name hashes ignore
    // case.
    EXPECT_EQ(a->mNameHash, FEHashUpper("TITLE"));
    a->SetName(nullptr);
    EXPECT_EQ(a->mNameHash, 0xFFFFFFFFu);
    EXPECT_EQ(a->mName, nullptr);
    delete a;
    delete b;
    delete c;
}

TEST_F(FEObjectTest, SetPositionFlagsOnlyAChangeButAlwaysWritesValueAndTrackBases) {
    // Near 10, neighbouring floats are about 0.00000095 apart, so 10.0000005f rounds to the float
    // just above 10. That is a real difference, yet still under the 0.000001 threshold, so the
    // first case must not flag.
    struct Case {
        FEVector3 value;
        bool relative;
        bool flagged;
    } cases[] = {
        {{10.0000005f, 20, 30}, false, false}, // within 0.000001
        {{10, 20, 30}, false, false},
        {{10, 20.001f, 30}, false, true},
        {{0, 0, 0.0000005f}, true, false}, // relative: compared with zero
        {{0, -1, 0}, true, true},
    };
    for (const Case& c : cases) {
        FEObject* object = MakeObject<FEObject>();
        object->mData->Pos = FEVector3(10, 20, 30);
        FEScript* first = AddScript(object, "INIT");
        // Neither script is made current, so the checks below show that the setter reaches the
        // tracks of all scripts, not just those of a running one.
        FEScript* second = AddScript(object, "HIGHLIGHT");
        // Set beforehand so that the last check can show the setter clearing it; a fresh track
        // might not have the bit at all.
        first->FindTrack(FETrack_Position)->mInterpAction = FEKeyTrack::kFinished;
        object->SetPosition(c.value, c.relative);
        // A new object's flags are 0, so the bit can only come from the setter call. A fresh
        // object per case keeps one case from flagging the next.
        EXPECT_EQ((object->mFlags & FEObject::kValueChanged) != 0, c.flagged) << c.value.y;
        FEVector3 expected = c.relative ? FEVector3(10 + c.value.x, 20 + c.value.y, 30 + c.value.z) : c.value;
        EXPECT_FLOAT_EQ(object->mData->Pos.y, expected.y);
        EXPECT_FLOAT_EQ(object->mData->Pos.z, expected.z);
        FEVector3 base = c.relative ? c.value : c.value; // the bases started at zero
        EXPECT_FLOAT_EQ(TrackBase(first, FETrack_Position).y, base.y);
        EXPECT_FLOAT_EQ(TrackBase(second, FETrack_Position).z, base.z);
        EXPECT_EQ(first->FindTrack(FETrack_Position)->mInterpAction & FEKeyTrack::kFinished, 0);
        delete object;
    }
}

TEST_F(FEObjectTest, SetColorFlagsAChannelThatMovesByMoreThanOne) {
    // Values are in blue, green, red, alpha order. Channels are judged one by one: the relative
    // {0, 1, 0, -1} moves two channels by 1 each and stays unflagged, while {0, 0, 2, 0} moves a
    // single one by 2 and flags.
    struct Case {
        FEColor value;
        bool relative;
        bool flagged;
    } cases[] = {
        {{101, 100, 100, 255}, false, false}, {{100, 100, 99, 255}, false, false}, {{100, 98, 100, 255}, false, true},
        {{100, 100, 100, 253}, false, true},  {{0, 1, 0, -1}, true, false},        {{0, 0, 2, 0}, true, true},
    };
    for (const Case& c : cases) {
        FEObject* object = MakeObject<FEObject>();
        object->mData->Col = FEColor(100, 100, 100, 255);
        object->SetColor(c.value, c.relative);
        EXPECT_EQ((object->mFlags & FEObject::kValueChanged) != 0, c.flagged) << c.value.g;
        FEColor expected = c.relative ? FEColor(100 + c.value.b, 100 + c.value.g, 100 + c.value.r, 255 + c.value.a) : c.value;
        // Checked for the unflagged cases too: a change too small to flag is still written.
        EXPECT_EQ(object->mData->Col.g, expected.g);
        EXPECT_EQ(object->mData->Col.a, expected.a);
        delete object;
    }
}

TEST_F(FEObjectTest, SetRotationAlwaysFlagsAndComposesWhenRelative) {
    FEObject* object = MakeObject<FEObject>();
    object->mData->Rot = FEQuaternion(0, 0, 0, 1);
    FEScript* script = AddScript(object, "INIT");
    script->SetTrackCount(2);
    script->mTracks[1].SetOffset(FETrackOffsets[FETrack_Rotation]);
    FEQuaternion baseRotation(0, 0, 0, 1);
    // Bases start as zeros, and a zero quaternion times any turn stays zero, so the base needs the
    // identity before relative turns can build up in it.
    std::memcpy(script->mTracks[1].mBaseKey.mValue.mWords, &baseRotation, sizeof baseRotation);
    // The object already has this rotation, so a flag here shows that no threshold applies.
    object->SetRotation(FEQuaternion(0, 0, 0, 1), false);
    EXPECT_TRUE(object->mFlags & FEObject::kValueChanged);
    // A unit quaternion, as 0.36 + 0.64 = 1, about the z axis. Applied twice to the identity it
    // gives z = 2 x 0.6 x 0.8 = 0.96 and w = 0.64 - 0.36 = 0.28. Both turns share an axis, so the
    // result is the same in either order of multiplication and the test does not pin that order.
    FEQuaternion turn(0, 0, 0.6f, 0.8f);
    object->SetRotation(turn, true);
    object->SetRotation(turn, true);
    FEQuaternion twice = turn * turn;
    EXPECT_FLOAT_EQ(object->mData->Rot.z, twice.z);
    EXPECT_FLOAT_EQ(object->mData->Rot.w, twice.w);
    FEQuaternion base;
    std::memcpy(&base, script->mTracks[1].mBaseKey.mValue.mWords, sizeof base);
    EXPECT_FLOAT_EQ(base.z, twice.z);
    delete object;
}

TEST_F(FEObjectTest, ObjectsOfType256OrMoreIgnoreTheSetters) {
    FEObject* object = MakeObject<FEObject>();
    // Equal to kFirstUnsettableType, the lowest kind id the setters refuse.
    object->mType = 256;
    object->mData->Pos = FEVector3(1, 2, 3);
    object->mData->Size = FEVector3(4, 5, 6);
    object->mData->Col = FEColor(7, 8, 9, 10);
    object->mData->Rot = FEQuaternion(0, 0, 0, 1);
    object->SetPosition(FEVector3(100, 100, 100), false);
    object->SetSize(FEVector3(100, 100, 100), true);
    object->SetColor(FEColor(100, 100, 100, 100), false);
    object->SetRotation(FEQuaternion(1, 0, 0, 0), false);
    // The whole word is compared. SetRotation would otherwise flag on any call, so zero shows that
    // it returned before reaching that step.
    EXPECT_EQ(object->mFlags, 0u);
    EXPECT_EQ(object->mData->Pos.x, 1.0f);
    EXPECT_EQ(object->mData->Size.x, 4.0f);
    EXPECT_EQ(object->mData->Col.b, 7);
    EXPECT_EQ(object->mData->Rot.w, 1.0f);
    delete object;
    // Without a data block the setters still flag but write nothing.
    FEObject* bare = new FEObject();
    // The constructor leaves mData null until SetDataSize is called, so this also checks that the
    // setter does not write through a null block.
    bare->SetPosition(FEVector3(1, 0, 0), false);
    EXPECT_TRUE(bare->mFlags & FEObject::kValueChanged);
    delete bare;
}

TEST_F(FEObjectTest, MultiImageTexturesAndMaskCorners) {
    // The mask corners lie at words 21 to 32, beyond the base layout, so the block must have the
    // full multi-image size or SetUVs would write past its end.
    FEMultiImage* image = MakeObject<FEMultiImage>(sizeof(FEMultiImageData));
    EXPECT_EQ(image->GetTexture(0), 0u);
    EXPECT_EQ(image->GetTexture(3), 0xFFFFFFFFu);
    EXPECT_EQ(image->mTextureFlags[2], 1u);
    image->SetUVs(2, FEVector2(0.25f, 0.5f), FEVector2(0.75f, 1.0f));
    image->SetUVs(3, FEVector2(9, 9), FEVector2(9, 9));
    // Read as raw words, because scripts and package files address the block that way. Mask 2
    // starts at 21 + 2 x 2 = 25 for the upper left, and its lower right y is at 27 + 2 x 2 + 1 =
    // 32.
    const u32* words = reinterpret_cast<const u32*>(image->mData);
    float upperLeftX;
    float lowerRightY;
    std::memcpy(&upperLeftX, words + 25, 4);  // "Mask 3: Upper Left"
    std::memcpy(&lowerRightY, words + 32, 4); // "Mask 3: Lower Right".y
    EXPECT_EQ(upperLeftX, 0.25f);
    EXPECT_EQ(lowerRightY, 1.0f);
    // The -1 values are markers: after a call with index 3 they must still be there, since GetUVs
    // leaves its outputs alone for a mask that does not exist.
    FEVector2 ul(-1, -1);
    FEVector2 lr(-1, -1);
    image->GetUVs(3, ul, lr);
    EXPECT_EQ(ul.x, -1.0f);
    image->GetUVs(2, ul, lr);
    EXPECT_EQ(ul.y, 0.5f);
    EXPECT_EQ(lr.x, 0.75f);
    delete image;
}

TEST_F(FEObjectTest, StringSettersFlagOnlyChanges) {
    FEString* text = MakeObject<FEString>();
    text->SetString(u"Go");
    EXPECT_TRUE(text->mFlags & FEObject::kValueChanged);
    // Cleared between steps, because the setters only ever raise the bit and an earlier change
    // would hide whether the next call flagged.
    text->mFlags = 0;
    // Narrow text is compared by its characters with the stored 16-bit text, so the same word in
    // the other form is no change.
    text->SetString("Go");
    EXPECT_EQ(text->mFlags, 0u);
    // A new string already has this hash, so setting it changes nothing.
    text->SetLabelHash(0xFFFFFFFFu);
    EXPECT_EQ(text->mFlags, 0u);
    text->SetLabel("MENU_TITLE");
    EXPECT_TRUE(text->mFlags & FEObject::kValueChanged);
    EXPECT_EQ(text->mLabelHash, FEHashUpper("MENU_TITLE"));
    text->mFlags = 0;
    text->SetLabelHash(FEHashUpper("menu_title"));
    EXPECT_EQ(text->mFlags, 0u);
    FEString* copy = static_cast<FEString*>(text->Clone(false));
    EXPECT_STREQ(copy->mLabel, "MENU_TITLE");
    EXPECT_TRUE(copy->mString == u"Go");
    delete copy;
    delete text;
}

TEST_F(FEObjectTest, ScriptsBecomeCurrentByIdentifierAndMoveToStartsWhereTheObjectStands) {
    FEObject* object = MakeObject<FEObject>();
    object->mData->Pos = FEVector3(5, 6, 7);
    FEScript* init = AddScript(object, "INIT");
    FEScript* show = AddScript(object, "SHOW");
    FEKeyTrack& track = show->mTracks[0];
    track.mInterpType = 3; // move-to
    // A base other than zero makes the subtraction visible: the first delta key becomes the
    // object's position minus the base, (5, 6, 7) - (1, 1, 1) = (4, 5, 6).
    FEVector3 base(1, 1, 1);
    std::memcpy(track.mBaseKey.mValue.mWords, &base, sizeof base);
    // Forcing does not help when no script has the identifier; the current script stays null.
    object->SetScript(FEHashUpper("Missing"), true);
    EXPECT_EQ(object->mCurrentScript, nullptr);
    // Not forced, but no script is current yet, so this counts as a change of script and also
    // prepares the move-to track, whose first key is read next.
    object->SetScript(FEHashUpper("show"), false);
    EXPECT_EQ(object->mCurrentScript, show);
    FEVector3 first;
    std::memcpy(&first, track.GetFirstDeltaKey()->mValue.mWords, sizeof first);
    EXPECT_FLOAT_EQ(first.x, 4.0f);
    EXPECT_FLOAT_EQ(first.z, 6.0f);
    show->mCurrentTime = 40;
    object->SetScript(show, false); // already current, not forced: keeps its time
    EXPECT_EQ(show->mCurrentTime, 40);
    object->SetScript(show, true);
    EXPECT_EQ(show->mCurrentTime, 0);
    EXPECT_EQ(object->FindScript(FEHashUpper("INIT")), init);
    delete object;
}

TEST_F(FEObjectTest, ACopyPointsItsOwnReferencesAtItselfAndReResolvesScripts) {
    FEImage* image = MakeObject<FEImage>(sizeof(FEImageData));
    image->SetName("Arrow");
    image->mImageFlags = 7;
    image->mFlags = FEObject::kButton;
    u32 self = image->mGUID;
    // The GUID is both parameter and target, so the copy has to replace it in two places.
    AddResponse(image, FEHashUpper("PAD_ACCEPT"), 1, self, self); // send a message to itself
    FEMessageResponse* push = AddResponse(image, FEHashUpper("PAD_START"), 513, 0, self);
    push->mCommands[0].SetParam("Options.fng");
    FEScript* init = AddScript(image, "INIT", self);
    FEScript* blink = AddScript(image, "BLINK", 12345);
    // Chained and current scripts are plain pointers. The copy must point them at its own scripts
    // of the same identifier; pointers kept to the source's scripts would dangle once the source
    // is deleted.
    init->mChainedScript = blink;
    image->SetCurrentScript(blink);
    image->mData->Pos = FEVector3(3, 4, 5);

    FEImage* copy = static_cast<FEImage*>(image->Clone(false));
    EXPECT_NE(copy->mGUID, self);
    EXPECT_EQ(copy->mImageFlags, 7u);
    EXPECT_EQ(copy->mFlags, FEObject::kButton);
    EXPECT_STREQ(copy->mName, "Arrow");
    // Name and data block are owned and freed by each object, so a shared pointer would be freed
    // twice. The same holds for the string parameter checked below.
    EXPECT_NE(copy->mName, image->mName);
    EXPECT_NE(copy->mData, image->mData);
    EXPECT_EQ(copy->mData->Pos.y, 4.0f);
    const FEResponse& send = copy->FindResponse(FEHashUpper("PAD_ACCEPT"))->mCommands[0];
    EXPECT_EQ(send.mTarget, copy->mGUID);
    EXPECT_EQ(send.mParam, copy->mGUID);
    const FEResponse& pushed = copy->FindResponse(FEHashUpper("PAD_START"))->mCommands[0];
    EXPECT_STREQ(pushed.GetParamString(), "Options.fng");
    EXPECT_NE(pushed.GetParamString(), push->mCommands[0].GetParamString());
    FEScript* copyInit = copy->FindScript(FEHashUpper("INIT"));
    FEScript* copyBlink = copy->FindScript(FEHashUpper("BLINK"));
    ASSERT_TRUE(copyInit && copyBlink);
    EXPECT_NE(copyInit, init);
    EXPECT_EQ(copyInit->mEvents.mEvents[0].mTarget, copy->mGUID);
    // This target is not the source's GUID, so it passes through unchanged.
    EXPECT_EQ(copyBlink->mEvents.mEvents[0].mTarget, 12345u);
    EXPECT_EQ(copyInit->mChainedScript, copyBlink);
    EXPECT_EQ(copy->mCurrentScript, copyBlink);
    // Without reference the delta keys are the copy's own.
    EXPECT_EQ(copyInit->mTracks[0].mDeltaKeys.GetRefSource(), nullptr);
    EXPECT_EQ(copyInit->mTracks[0].mDeltaKeys.GetNumElements(), 2u);
    EXPECT_NE(copyInit->mTracks[0].GetFirstDeltaKey(), init->mTracks[0].GetFirstDeltaKey());
    delete copy;
    // Deleting the copy must leave the source's own keys in place.
    EXPECT_EQ(init->mTracks[0].mDeltaKeys.GetNumElements(), 2u);
    delete image;
}

TEST_F(FEObjectTest, ACloneByReferenceSharesTheDeltaKeyLists) {
    FEObject* object = MakeObject<FEObject>();
    FEScript* script = AddScript(object, "INIT");
    FEObject* clone = object->Clone(true);
    FEKeyTrack& track = clone->FindScript(FEHashUpper("INIT"))->mTracks[0];
    EXPECT_EQ(track.mDeltaKeys.GetRefSource(), &script->mTracks[0].mDeltaKeys);
    EXPECT_EQ(track.GetFirstDeltaKey(), script->mTracks[0].GetFirstDeltaKey());
    EXPECT_EQ(track.GetOffset(), FETrackOffsets[FETrack_Position]);
    EXPECT_EQ(track.GetLength(), 100u);
    // A clone of the clone refers to the same list.
    FEObject* second = clone->Clone(false);
    // Clone(false) does not split a list that is already shared. The new track refers straight to
    // the original list and not to the first clone's, so it does not depend on that clone staying
    // alive.
    EXPECT_EQ(second->FindScript(FEHashUpper("INIT"))->mTracks[0].mDeltaKeys.GetRefSource(),
              &script->mTracks[0].mDeltaKeys);
    // The clones go before the object, whose script holds the list they refer to. The count
    // checked afterwards shows that sharers do not delete the keys.
    delete second;
    delete clone;
    EXPECT_EQ(script->mTracks[0].mDeltaKeys.GetNumElements(), 2u);
    delete object;
}

TEST_F(FEObjectTest, GroupClonesPointReferencesIntoTheSubtreeAtTheCopies) {
    // group { button, inner { label } }: the button's response and the group's
    // script event name the label; the label's response names the button; one
    // response names an object outside the group.
    FEGroup* group = MakeObject<FEGroup>();
    FEImage* button = MakeObject<FEImage>(sizeof(FEImageData));
    FEGroup* inner = MakeObject<FEGroup>();
    FEString* label = MakeObject<FEString>();
    button->SetName("BUTTON");
    inner->SetName("INNER");
    label->SetName("LABEL");
    group->AddObject(button);
    group->AddObject(inner);
    inner->AddObject(label);
    constexpr u32 kOutside = 999999;
    // The button comes before the label in the tree, so when the button is cloned the label has no
    // copy yet. Such forward references can be settled only after the whole subtree has been
    // cloned.
    AddResponse(button, FEHashUpper("PAD_ACCEPT"), 1, 0, label->mGUID);
    AddResponse(button, FEHashUpper("PAD_BACK"), 1, 0, kOutside);
    AddResponse(label, FEHashUpper("PAD_UP"), 0, 0, button->mGUID);
    AddScript(group, "INIT", label->mGUID);
    // The button lies outside inner but inside group, so the match has to cover the tree from the
    // cloned root, not just the inner group.
    AddScript(inner, "INIT", button->mGUID);

    // For a group the argument asks for a deep clone, not for shared keys. Without the children
    // there is no copied label to point at, so the event keeps naming the source's label.
    FEGroup* shallow = static_cast<FEGroup*>(group->Clone(false));
    EXPECT_EQ(shallow->mChildren.GetNumElements(), 0u);
    EXPECT_EQ(shallow->FindScript(FEHashUpper("INIT"))->mEvents.mEvents[0].mTarget, label->mGUID);
    delete shallow;

    FEGroup* deep = static_cast<FEGroup*>(group->Clone(true));
    ASSERT_EQ(deep->mChildren.GetNumElements(), 2u);
    FEObject* button2 = static_cast<FEObject*>(deep->mChildren.FindNode(0u));
    FEGroup* inner2 = dynamic_cast<FEGroup*>(static_cast<FEObject*>(deep->mChildren.FindNode(1u)));
    ASSERT_NE(inner2, nullptr);
    FEObject* label2 = inner2->GetFirstChild();
    ASSERT_NE(label2, nullptr);
    EXPECT_EQ(label2->mNameHash, FEHashUpper("LABEL"));
    EXPECT_NE(label2->mGUID, label->mGUID);
    EXPECT_EQ(button2->FindResponse(FEHashUpper("PAD_ACCEPT"))->mCommands[0].mTarget, label2->mGUID);
    EXPECT_EQ(button2->FindResponse(FEHashUpper("PAD_BACK"))->mCommands[0].mTarget, kOutside);
    EXPECT_EQ(label2->FindResponse(FEHashUpper("PAD_UP"))->mCommands[0].mTarget, button2->mGUID);
    EXPECT_EQ(deep->FindScript(FEHashUpper("INIT"))->mEvents.mEvents[0].mTarget, label2->mGUID);
    EXPECT_EQ(inner2->FindScript(FEHashUpper("INIT"))->mEvents.mEvents[0].mTarget, button2->mGUID);
    // The source is untouched.
    EXPECT_EQ(button->FindResponse(FEHashUpper("PAD_ACCEPT"))->mCommands[0].mTarget, label->mGUID);

    // No object here has the name hash 0, so this walk never stops early. The order shows that a
    // group is visited before its children.
    Collect all(0);
    EXPECT_TRUE(deep->ForAllChildren(&all));
    EXPECT_EQ(all.mSeen, (std::vector<u32>{FEHashUpper("BUTTON"), FEHashUpper("INNER"), FEHashUpper("LABEL")}));
    Collect stop(FEHashUpper("INNER"));
    // INNER is recorded and then stops the walk, so its child LABEL is never reached and two
    // entries remain.
    EXPECT_FALSE(deep->ForAllChildren(&stop));
    EXPECT_EQ(stop.mSeen.size(), 2u);
    delete deep;
    delete group;
}

TEST(FEObjData, FieldsSitAtTheirWordOffsets) {
    FEMultiImageData multi;
    FEColoredImageData colored;
    FEAnimImageData anim;
    // The distance in bytes from the start of the block, divided by 4 to give words.
    auto word = [](const void* base, const void* field) {
        return int(static_cast<const u8*>(field) - static_cast<const u8*>(base)) / 4;
    };
    struct Case {
        int actual;
        int expected;
    } cases[] = {
        {word(&multi, &multi.Pivot), 4},
        {word(&multi, &multi.Pos), 7},
        {word(&multi, &multi.Rot), 10},
        {word(&multi, &multi.Size), 14},
        {word(&multi, &multi.UpperLeft), 17},
        {word(&multi, &multi.LowerRight), 19},
        {word(&multi, &multi.TopLeftUV[0]), 21},
        {word(&multi, &multi.TopLeftUV[2]), 25},
        {word(&multi, &multi.BottomRightUV[0]), 27},
        {word(&multi, &multi.PivotRot), 33},
        {word(&colored, &colored.VertexColors[0]), 21},
        {word(&colored, &colored.VertexColors[3]), 33},
        {word(&anim, &anim.FrameNumber), 21},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
    // Starts at 1 because index 0 gets its 0 from the fallback and not from the table. Indices out
    // of range also give 0, so a caller cannot tell them from the colour field by the result.
    for (int i = 1; i < FETrack_Count; ++i) EXPECT_EQ(GetDataOffset(i), FETrackOffsets[i] * 4);
    EXPECT_EQ(GetDataOffset(0), 0u);
    EXPECT_EQ(GetDataOffset(11), 0u);
    EXPECT_EQ(GetDataOffset(-1), 0u);
}

// The class tag the per-frame walks branch on says what the object was made
// as, for every kind and for both kinds of clone, whatever its kind id says.
TEST_F(FEObjectTest, EveryObjectKnowsTheClassItWasMadeAsAndSoDoItsClones) {
    struct Case {
        const char* name;
        // A plain function pointer: the lambdas below capture nothing and so convert to it, but
        // their return type must be exactly FEObject*, hence the casts.
        FEObject* (*make)();
        FEObject::Class made;
    };
    const Case cases[] = {
        {"plain", [] { return static_cast<FEObject*>(MakeObject<FEObject>()); }, FEObject::Class::kPlain},
        {"image", [] { return static_cast<FEObject*>(MakeObject<FEImage>()); }, FEObject::Class::kPlain},
        {"group", [] { return static_cast<FEObject*>(MakeObject<FEGroup>()); }, FEObject::Class::kGroup},
        {"list box", [] { return static_cast<FEObject*>(MakeObject<FEListBox>()); }, FEObject::Class::kListBox},
        {"code list box", [] { return static_cast<FEObject*>(MakeObject<FECodeListBox>()); },
         FEObject::Class::kCodeListBox},
        {"movie", [] { return static_cast<FEObject*>(MakeObject<FEMovie>()); }, FEObject::Class::kMovie},
        {"plain with a group's kind id",
         [] {
             FEObject* o = MakeObject<FEObject>();
             // Only the kind id changes, as a package might do; the class tag stays plain, and
             // AsGroup must return null instead of casting a plain object to a group.
             o->mType = FE_Group;
             return o;
         },
         FEObject::Class::kPlain},
    };
    for (const Case& c : cases) {
        FEObject* object = c.make();
        // Both values of the argument are tried. It means shared keys for ordinary kinds and
        // cloned children for groups; the groups here have no children.
        FEObject* byReference = object->Clone(true);
        FEObject* deep = object->Clone(false);
        // The base copy constructor leaves the tag plain, so a subclass whose copy constructor did
        // not set its own would pass for the original and fail for the clones.
        for (FEObject* o : {object, byReference, deep}) {
            EXPECT_EQ(o->GetClass(), c.made) << c.name;
            // The dynamic_cast gives the real class to compare with. AsGroup does a static_cast on
            // the strength of the tag alone, so a wrong tag would yield a pointer to an object
            // that is no group.
            EXPECT_EQ(AsGroup(o), dynamic_cast<FEGroup*>(o)) << c.name;
            EXPECT_EQ(o->GetClass() == FEObject::Class::kListBox, dynamic_cast<FEListBox*>(o) != nullptr) << c.name;
            EXPECT_EQ(o->GetClass() == FEObject::Class::kCodeListBox, dynamic_cast<FECodeListBox*>(o) != nullptr)
                << c.name;
            EXPECT_EQ(o->GetClass() == FEObject::Class::kMovie, dynamic_cast<FEMovie*>(o) != nullptr) << c.name;
        }
        delete deep;
        delete byReference;
        delete object;
    }
}

} // namespace
