// The object update: script ends (once, loop, chain), the events each frame
// fires and where they go, tracks held back by a transparent colour, the
// dirty bits under both hold masks, and the host interface's base bodies.
#include "fe/engine/core/fe_core_test_support.h"
#include "fe/engine/core/fe_package.h"
#include "fe/engine/core/fe_recording_host.h"
#include "fe/engine/core/fengine.h"
#include "foundation/memory/allocation_counters_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

// Drives FEPackage::Update with hand-made scripts and reads the results from the objects, the
// scripts' clocks, the recording host and the engine's message queue. A test adds objects, gives
// them scripts and tracks, calls Step and then compares. The package starts out executing, with a
// hold mask of all ones under which ClearUnlessHeld clears nothing, so flags pile up unless a test
// sets the mask to 0. Objects stay in the package until a test removes them, and each Step
// advances all that are there.
class FEObjectUpdateTest : public FECoreTest {
protected:
    void SetUp() override {
        FECoreTest::SetUp();
        InitFEngMemoryPool();
        // The mask is static and outlives the fixture, so it is set here and put back in TearDown;
        // a test that leaves it at 0 would otherwise change the flags the next one sees.
        FEPackage::uHoldDirtyFlags = 0xFFFFFFFFu;
        mPackage = new FEPackage();
        mPackage->mExecuting = 1;
        mEngine = new FEngine();
        // IssueScriptMessages drops events for the game when the engine has no interface, so
        // without this line Heard would stay empty.
        mEngine->mGameInterface = &mHost;
    }
    // The package and the engine live strictly inside the base fixture's lifetime: created after
    // its SetUp, deleted before its TearDown. The host is a member, so it outlasts the engine that
    // points to it.
    void TearDown() override {
        delete mPackage;
        delete mEngine;
        FEPackage::uHoldDirtyFlags = 0xFFFFFFFFu;
        FECoreTest::TearDown();
    }

    // An image with white data, in the package.
    FEObject* AddObject(FEMinList* list = nullptr) {
        FEObject* object = new FEImage();
        object->SetDataSize(sizeof(FEImageData));
        // The block is zeroed by hand so that tests may rely on a position of 0 before the first
        // write.
        std::memset(static_cast<void*>(object->mData), 0, sizeof(FEImageData));
        // Alpha has to be non-zero: UpdateObjectTracks evaluates just a leading colour track for a
        // transparent object, and the position tracks of these tests would never be written.
        object->mData->Col = FEColor(0xFFFFFFFFu);
        (list ? list : &mPackage->mObjects)->AddTail(object);
        return object;
    }

    // A script of that length and end mode with events (time, target) of
    // message hashes 1, 2, 3, ... in order; made current.
    FEScript* AddScript(FEObject* object, s32 length, u32 mode, std::initializer_list<std::pair<u32, u32>> events,
                        const char* name = "Init") {
        FEScript* script = new FEScript();
        script->SetName(name);
        script->mLength = length;
        script->mScriptFlags = mode;
        script->mEvents.SetCount(u32(events.size()));
        u32 i = 0;
        for (auto [time, target] : events) {
            // The pairs come as (time, target) while the event takes message, target, time. The
            // message is the place in the list counted from 1, so {{0, kGame}, {250, kGame}} gives
            // message 1 at time 0 and message 2 at 250.
            script->mEvents.mEvents[i] = FEEvent{i + 1, target, time};
            ++i;
        }
        object->mScripts.AddTail(script);
        // Each call takes over as the current script. A test that adds two scripts to one object
        // therefore runs the last one added.
        object->SetScript(script, true);
        return script;
    }

    // A linear track of keys (time, value) on a float field at word offset.
    static FEKeyTrack& AddFloatTrack(FEScript* script, u32 offset, std::initializer_list<std::pair<s32, float>> keys,
                                     u32 index) {
        // The caller must have called SetTrackCount with a count above this index, and the
        // script's length must already be set because the track copies it.
        FEKeyTrack& track = script->mTracks[index];
        track.mParamType = FEParam_Float;
        // Size is in bytes but the offset is in words: Write multiplies the offset by 4 and then
        // compares and copies this many bytes.
        track.mParamSize = 4;
        track.mInterpType = 1;
        track.SetOffset(offset);
        track.SetLength(u32(script->mLength));
        for (auto [t, v] : keys) {
            FEKeyNode* key = new FEKeyNode();
            key->mTime = t;
            std::memcpy(key->mValue.mWords, &v, 4);
            track.InsertKey(key);
        }
        return track;
    }

    // The message hashes the host heard (events with target -1), then forgets them.
    std::vector<u32> Heard() {
        std::vector<u32> out;
        for (const FERecordingHost::Call& call : mHost.CallsOf(7)) out.push_back(call.mMessage);
        // Drops the recorded calls of all kinds, so each expectation sees just the steps made
        // since the previous one.
        mHost.mCalls.clear();
        return out;
    }

    // Update stores the step in the package, and UpdateObject advances the clocks by that stored
    // value, so one call is one frame for the whole object tree.
    void Step(s32 dt) { mPackage->Update(mEngine, dt); }

    FERecordingHost mHost;
    FEngine* mEngine = nullptr; // on the test's heap
    FEPackage* mPackage = nullptr;
};

// Events with this target reach the host during the update itself and never enter the engine's
// queue, which lets tests read them straight after Step.
constexpr u32 kGame = FETarget_Game;

// The mask is 0 here because the last check needs kValueChanged to be consumed at the end of the
// update.
TEST_F(FEObjectUpdateTest, PlayOnceFiresUpToTheEndOnceThenRestsUntilChanged) {
    FEPackage::uHoldDirtyFlags = 0;
    FEObject* object = AddObject();
    FEScript* script = AddScript(object, 500, 0, {{0, kGame}, {250, kGame}, {500, kGame}, {501, kGame}});
    script->SetTrackCount(1);
    AddFloatTrack(script, FETrackOffsets[FETrack_Position], {{0, 0.0f}, {500, 50.0f}}, 0);

    // Overshoots the end by 100. The events are issued for 0 to 500, where an event at exactly the
    // script's length counts as inside, so the one at 501 never fires. The clock then rests at
    // length + 1, which is how later frames recognise a finished script.
    Step(600);
    EXPECT_EQ(Heard(), (std::vector<u32>{1, 2, 3}));
    EXPECT_EQ(script->mCurrentTime, 501);
    EXPECT_FLOAT_EQ(object->mData->Pos.x, 50.0f);

    // Finished and unchanged: no events, the tracks are not written again.
    object->mData->Pos.x = -7.0f;
    // The clock reaches 1101 and is set back to 501. The event range would run from 501 to 500 and
    // is refused as reversed, and a clock at length + 1 both before and after the step skips
    // UpdateObjectTracks, so the -7 survives.
    Step(600);
    Step(10);
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(script->mCurrentTime, 501);
    EXPECT_FLOAT_EQ(object->mData->Pos.x, -7.0f);

    // A changed object is written again (the change is then consumed).
    object->mFlags |= FEObject::kValueChanged;
    Step(10);
    EXPECT_FLOAT_EQ(object->mData->Pos.x, 50.0f);
    EXPECT_EQ(object->mFlags & FEObject::kValueChanged, 0u);
}

TEST_F(FEObjectUpdateTest, LoopFiresToTheEndThenFromZero) {
    FEObject* object = AddObject();
    FEScript* script = AddScript(object, 1000, 1,
                                 {{0, kGame}, {100, kGame}, {150, kGame}, {850, kGame}, {950, kGame}, {1000, kGame}});
    script->mCurrentTime = 900;
    // 900 + 250 = 1150 passes the end, and 1150 % 1000 leaves 150 as the new time. The event at
    // 150 is not fired yet: a range leaves out its upper end unless that is the script's length,
    // so the next frame, which starts at 150, fires it exactly once.
    Step(250);
    // [900, 1000] (the end included), then [0, 150).
    EXPECT_EQ(Heard(), (std::vector<u32>{5, 6, 1, 2}));
    EXPECT_EQ(script->mCurrentTime, 150);
    // Within the loop: [150, 200).
    Step(50);
    EXPECT_EQ(Heard(), (std::vector<u32>{3}));
}

TEST_F(FEObjectUpdateTest, ChainedScriptStartsWithTheOverflow) {
    FEObject* object = AddObject();
    // Added before the first script because AddScript makes its script current, and the update has
    // to begin on the one that carries the chain.
    FEScript* next = AddScript(object, 100, 0, {{0, kGame}, {30, kGame}, {60, kGame}}, "NEXT");
    FEScript* first = AddScript(object, 100, 0, {{95, kGame}, {100, kGame}});
    first->mChainedScript = next;
    first->mCurrentTime = 90;
    // 90 + 50 = 140 is 40 past the end. The chain is looked at before the end mode, so play-once
    // does not stop here: the first script's clock goes back to 0 and the next one takes the 40 as
    // its time. Both scripts number their messages from 1.
    Step(50);
    // The first script's [90, 100], then the chained one's [0, 40).
    EXPECT_EQ(Heard(), (std::vector<u32>{1, 2, 1, 2}));
    EXPECT_EQ(object->mCurrentScript, next);
    EXPECT_EQ(next->mCurrentTime, 40);
    EXPECT_EQ(first->mCurrentTime, 0);
}

// UpdateObjectTracks writes the colour first and then reads alpha back from the data block, so the
// alpha keyed for this very frame decides whether the position track runs.
TEST_F(FEObjectUpdateTest, TransparentColourHoldsTheOtherTracks) {
    struct Case {
        s32 alpha;
        float expectedX;
        bool animating;
    };
    for (const Case& c : {Case{0, 0.0f, false}, Case{255, 5.0f, true}}) {
        FEObject* object = AddObject();
        FEScript* script = AddScript(object, 100, 0, {});
        script->SetTrackCount(2);
        // The colour has to be track 0 at offset 0, the one place where UpdateObjectTracks looks
        // for it. In any other slot it would itself wait for the alpha to come back.
        FEKeyTrack& colour = script->mTracks[0];
        colour.mParamType = FEParam_Color;
        colour.mParamSize = 16;
        colour.mInterpType = 1;
        colour.SetOffset(0);
        colour.SetLength(100);
        colour.SetKeyValueAt(-1, FEColor(255, 255, 255, c.alpha));
        colour.SetKeyValueAt(0, FEColor(255, 255, 255, c.alpha));
        // The keys hold equal values, yet at time 50 the track has a key still ahead of it and is
        // not finished. That is why kColorAnimating is expected for both alphas.
        colour.SetKeyValueAt(100, FEColor(255, 255, 255, c.alpha));
        AddFloatTrack(script, FETrackOffsets[FETrack_Position], {{0, 0.0f}, {100, 10.0f}}, 1);
        Step(50);
        EXPECT_EQ(object->mData->Col.a, c.alpha);
        // Halfway between the keys 0 and 10 gives 5 when visible; when transparent the field keeps
        // the 0 from AddObject.
        EXPECT_FLOAT_EQ(object->mData->Pos.x, c.expectedX) << "alpha " << c.alpha;
        EXPECT_EQ((object->mFlags & FEObject::kTrackAnimating) != 0, c.animating) << "alpha " << c.alpha;
        EXPECT_NE(object->mFlags & FEObject::kColorAnimating, 0u); // keyed colour keeps animating
        EXPECT_NE(object->mFlags & FEObject::kNeedsRedraw, 0u);
        delete mPackage->mObjects.RemNode(object);
    }
}

TEST_F(FEObjectUpdateTest, RedrawFollowsTheDirtyBitsAndAZeroHoldMaskClearsThem) {
    struct Case {
        u32 flags;
        u32 hold;
        u32 afterOne;
        u32 afterTwo;
    };
    const u32 redraw = FEObject::kNeedsRedraw;
    // With the mask at 0, a changed object gets its redraw bit in the first step and loses
    // kValueChanged at that step's end. The second step finds no animating bit and clears the
    // redraw as well, hence redraw and then 0. With the mask held, both bits stay through both
    // steps.
    const Case cases[] = {
        {FEObject::kValueChanged, 0xFFFFFFFFu, FEObject::kValueChanged | redraw, FEObject::kValueChanged | redraw},
        {FEObject::kColorAnimating, 0xFFFFFFFFu, FEObject::kColorAnimating | redraw,
         FEObject::kColorAnimating | redraw},
        {FEObject::kTrackAnimating, 0xFFFFFFFFu, FEObject::kTrackAnimating | redraw,
         FEObject::kTrackAnimating | redraw},
        {redraw, 0xFFFFFFFFu, redraw, redraw},
        {FEObject::kValueChanged, 0, redraw, 0},
        {FEObject::kAllDirty, 0, redraw, 0},
        {redraw, 0, 0, 0},
        {0, 0xFFFFFFFFu, 0, 0},
    };
    for (const Case& c : cases) {
        FEPackage::uHoldDirtyFlags = c.hold;
        FEObject* object = AddObject();
        AddScript(object, 1000, 0, {}); // no tracks: nothing animates of itself
        // Assigned after the script is set, so the case starts from exactly these bits. Two steps
        // of 10 stay far from the end at 1000, which keeps the finished-script clearing out of the
        // picture.
        object->mFlags = c.flags;
        Step(10);
        EXPECT_EQ(object->mFlags, c.afterOne) << std::hex << c.flags << " hold " << c.hold;
        Step(10);
        EXPECT_EQ(object->mFlags, c.afterTwo) << std::hex << c.flags << " hold " << c.hold;
        // Taken out of the list before the next case, so that Step never updates a leftover object
        // under another case's mask.
        delete mPackage->mObjects.RemNode(object);
    }
}

// A script of one key on the field at word offset, as the packages' colour
// scripts are written ("HIGHLIGHT", "HIDE"): the key is the track's base and
// nothing interpolates, so it is finished by the frame it writes.
template <class V>
FEScript* AddOneKeyScript(FEObject* object, const char* name, FEParamType type, u32 offset, const V& value) {
    // Unlike AddScript this does not make the script current; the caller picks the moment with
    // SetScript.
    FEScript* script = new FEScript();
    script->SetName(name);
    script->mLength = 1;
    script->SetTrackCount(1);
    FEKeyTrack& track = script->mTracks[0];
    track.mParamType = u8(type);
    // Taken from the value's own type so that Write compares and copies the whole of it; a smaller
    // size could miss a change in the last bytes.
    track.mParamSize = u8(sizeof value);
    track.mInterpType = 0;
    track.SetOffset(offset);
    track.SetLength(1);
    track.SetKeyValueAt(-1, value);
    object->mScripts.AddTail(script);
    return script;
}

// Write marks the redraw when the bytes differ, since a track finished in its first frame leaves
// no animating bit to do so. A group hands that bit to its children within the same update, and so
// the group cases read the flag on the child.
TEST_F(FEObjectUpdateTest, AOneKeyScriptThatChangesTheObjectRedrawsItOnce) {
    FEPackage::uHoldDirtyFlags = 0; // drawn between every two updates
    const FEColor white(0xFFFFFFFFu), blue(0xFF806040u);
    const FEVector3 here{0.0f, 0.0f, 1.0f}, there{30.0f, 0.0f, 1.0f};
    const u32 colourAt = 0, positionAt = FETrackOffsets[FETrack_Position];
    struct Case {
        const char* mWhat;
        bool mGroup; // the scripts are the group's; the redraw is read on its child
        bool mColour;
        bool mChanges;
    };
    const Case cases[] = {
        {"a highlight colour", false, true, true},
        {"the colour it has", false, true, false},
        {"a one-key move", false, false, true},
        {"a group's highlight, on its child", true, true, true},
        {"a group's own colour, on its child", true, true, false},
    };
    for (const Case& c : cases) {
        FEObject* owner = nullptr;
        FEObject* drawn = nullptr;
        if (c.mGroup) {
            FEGroup* group = new FEGroup();
            group->SetDataSize(sizeof(FEObjData));
            std::memset(static_cast<void*>(group->mData), 0, sizeof(FEObjData));
            group->mData->Col = white;
            mPackage->mObjects.AddTail(group);
            drawn = AddObject(&group->mChildren);
            // The child needs a script of its own: an object without one returns early from
            // UpdateObject, and a redraw bit inherited from the group would never be cleared
            // again. The key equals the colour it already has, so the child causes no redraw
            // itself.
            drawn->SetScript(AddOneKeyScript(drawn, "Init", FEParam_Color, colourAt, white), true);
            owner = group;
        } else {
            owner = drawn = AddObject();
        }
        const FEColor to = c.mChanges ? blue : white;
        FEScript* init = c.mColour ? AddOneKeyScript(owner, "Init", FEParam_Color, colourAt, white)
                                   : AddOneKeyScript(owner, "Init", FEParam_Vector3, positionAt, here);
        FEScript* highlight = c.mColour ? AddOneKeyScript(owner, "HIGHLIGHT", FEParam_Color, colourAt, to)
                                        : AddOneKeyScript(owner, "HIGHLIGHT", FEParam_Vector3, positionAt, there);
        owner->SetScript(init, true);
        // Two steps are needed to settle. In the move case the first writes z = 1 over the zeroed
        // block and marks a redraw; the second finds nothing animating and clears it.
        Step(10);
        Step(10);
        EXPECT_EQ(drawn->mFlags & FEObject::kNeedsRedraw, 0u) << c.mWhat << ": settled, nothing to redraw";

        owner->SetScript(highlight, true);
        // The script is 1 long, so this single step of 10 writes the key and also ends the script
        // at time 2.
        Step(10);
        if (c.mColour)
            EXPECT_EQ(u32(owner->mData->Col), u32(to)) << c.mWhat;
        else
            EXPECT_FLOAT_EQ(owner->mData->Pos.x, there.x) << c.mWhat;
        // When the highlight has the colour already there, Write finds equal bytes and returns
        // before setting the flag.
        EXPECT_EQ((drawn->mFlags & FEObject::kNeedsRedraw) != 0, c.mChanges) << c.mWhat << ": the frame it writes";
        Step(10);
        EXPECT_EQ(drawn->mFlags & FEObject::kNeedsRedraw, 0u) << c.mWhat << ": once drawn, not again";
        delete mPackage->mObjects.RemNode(owner);
    }
}

// Five events fire in one step. Sound and all-packages targets are queued as they are, a known
// GUID becomes that object's target, an unknown one falls back to all packages, and the game's
// goes directly to the host.
TEST_F(FEObjectUpdateTest, EventsGoWhereTheirTargetsSay) {
    FEObject* button = AddObject();
    AddScript(button, 1000, 0, {});
    FEObject* object = AddObject();
    AddScript(object, 1000, 0,
              {{0, FETarget_Sound}, {1, FETarget_AllPackages}, {2, button->mGUID}, {3, 0xDEAD0000u}, {4, kGame}});
    Step(10);
    std::vector<FEMessageNode*> queued;
    // Only the package is updated here, not the engine, so the messages are still waiting in the
    // order in which the events were listed.
    for (FEMinNode* node = mEngine->mMessageQueue.GetHead(); node; node = node->mNext)
        queued.push_back(static_cast<FEMessageNode*>(node));
    // Four and not five: the event for the game bypasses the queue and is checked through the host
    // below.
    ASSERT_EQ(queued.size(), 4u);
    const u32 targets[] = {FETarget_Sound, FETarget_AllPackages, FEMessageNode::ObjectTarget(button),
                           FETarget_AllPackages}; // an unknown GUID goes to every package
    for (u32 i = 0; i < 4; ++i) {
        EXPECT_EQ(queued[i]->mMsgID, i + 1);
        EXPECT_EQ(queued[i]->mTarget, targets[i]);
        EXPECT_EQ(queued[i]->mFrom, object);
        EXPECT_EQ(queued[i]->mPackage, mPackage);
        EXPECT_EQ(queued[i]->mControlMask, 0u);
    }
    EXPECT_EQ(queued[2]->GetTargetObject(), button);
    std::vector<FERecordingHost::Call> heard = mHost.CallsOf(7);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].mMessage, 5u);
    EXPECT_EQ(heard[0].mObject, object);
    EXPECT_EQ(heard[0].mParam1, 0u);
    EXPECT_EQ(heard[0].mParam2, mPackage->AsWord());
}

TEST_F(FEObjectUpdateTest, SetCurrentButtonEventMovesTheHighlight) {
    FEObject* button = AddObject();
    AddScript(button, 1000, 0, {});
    FEObject* object = AddObject();
    FEScript* script = AddScript(object, 1000, 0, {{0, button->mGUID}});
    // AddScript numbers messages from 1, so the ID is replaced afterwards. IssueScriptMessages
    // acts on this ID itself: it calls SetCurrentButton with the object found by GUID and does not
    // queue the event.
    script->mEvents.mEvents[0].mMsgID = FEPackage::kSetCurrentButton;
    // Needed for the reports read below; the queue alone would not show in what order the host was
    // told.
    mEngine->mDebugMessages = 1;
    Step(10);
    EXPECT_EQ(mPackage->mCurrentButton, button);
    // The highlight to the button and to sound, each reported to the host first.
    ASSERT_EQ(mEngine->mMessageQueue.GetNumElements(), 2u);
    std::vector<FERecordingHost::Call> reported = mHost.CallsOf(23);
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[0].mMessage, FEPackage::kButtonHighlight);
    EXPECT_EQ(reported[0].mParam1, FEMessageNode::ObjectTarget(button));
    EXPECT_EQ(reported[1].mParam1, u32(FETarget_Sound));
    EXPECT_EQ(reported[1].mObject, button);
}

TEST_F(FEObjectUpdateTest, StoppedPackageAnimatesWithoutEventsOrFlags) {
    mPackage->mExecuting = 0;
    FEObject* object = AddObject();
    FEScript* script = AddScript(object, 100, 0, {{0, kGame}, {50, kGame}});
    script->SetTrackCount(1);
    AddFloatTrack(script, FETrackOffsets[FETrack_Position], {{0, 0.0f}, {100, 10.0f}}, 0);
    Step(50);
    // The end modes apply to an executing package only, so 50 + 150 stays at 200 for a script 100
    // long. The position past the last key holds that key's value, 10.
    Step(150); // past the end: no ending while stopped, the clock runs on
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(script->mCurrentTime, 200);
    EXPECT_FLOAT_EQ(object->mData->Pos.x, 10.0f);
    // Write changed the position twice, yet sets no redraw for a stopped package. The hold mask is
    // all ones, so a flag set at any point would still be here.
    EXPECT_EQ(object->mFlags, 0u);
}

TEST_F(FEObjectUpdateTest, ScriptlessObjectsAreLeftAloneButGroupsPassTheirBitsOn) {
    // The group gets neither a script nor a data block: the path for scriptless objects touches
    // just its flags and its children.
    FEGroup* group = new FEGroup();
    mPackage->mObjects.AddTail(group);
    group->mFlags = FEObject::kValueChanged;
    FEObject* child = AddObject(&group->mChildren);
    FEScript* script = AddScript(child, 100, 0, {});
    FEObject* bare = AddObject();
    bare->mFlags = FEObject::kValueChanged;
    Step(20);
    // The early return comes before the redraw step, so the bit that marks the child for redraw
    // does not do the same for the group itself.
    EXPECT_EQ(group->mFlags, FEObject::kValueChanged); // untouched
    EXPECT_EQ(bare->mFlags, FEObject::kValueChanged);
    // The inherited bits are merged into the child's own, and kValueChanged among them brings
    // kNeedsRedraw. The mask holds both past the end of the update.
    EXPECT_EQ(child->mFlags, FEObject::kValueChanged | FEObject::kNeedsRedraw);
    EXPECT_EQ(script->mCurrentTime, 20);
}

TEST_F(FEObjectUpdateTest, InitializePackageStartsInitEverywhere) {
    FEGroup* group = new FEGroup();
    mPackage->mObjects.AddTail(group);
    FEObject* child = AddObject(&group->mChildren);
    FEScript* init = AddScript(child, 100, 0, {});
    // Becomes the current script, so the package has to switch back to "Init" as well as rewind it
    // from 70.
    AddScript(child, 100, 0, {}, "HIGHLIGHT");
    init->mCurrentTime = 70;
    mPackage->InitializePackage();
    EXPECT_EQ(child->mCurrentScript, init);
    EXPECT_EQ(init->mCurrentTime, 0);
    EXPECT_EQ(child->mFlags, FEObject::kAllDirty);
    EXPECT_EQ(group->mFlags, FEObject::kAllDirty);
    EXPECT_EQ(mPackage->FindObjectByGUID(child->mGUID), child);
    // GUID 0 finds nothing in this package. A set-current-button event whose target is unknown
    // looks up this same GUID as its fallback, so here it would pass null.
    EXPECT_EQ(mPackage->FindObjectByGUID(0), nullptr);
}

TEST_F(FEObjectUpdateTest, FramesAllocateNothing) {
    // Looping, ping-pong and endless scripts with moving tracks, run past
    // their ends many times.
    for (u32 mode : {1u, 2u, 3u}) {
        FEObject* object = AddObject();
        FEScript* script = AddScript(object, 100, mode, {});
        script->SetTrackCount(1);
        AddFloatTrack(script, FETrackOffsets[FETrack_Position], {{0, 0.0f}, {100, 10.0f}}, 0);
    }
    // One step before the count is taken keeps whatever the first frame sets up out of the
    // measurement.
    Step(10);
    const AllocationCounters before = TakeAllocationCounters();
    // The steps add up to 67 * 37 + 133 * 20 = 5139, some 51 passes of the loop and 25 rounds of
    // the ping-pong. Mixing 37 and 20 makes the clocks cross the end by differing amounts. The
    // scripts have no events, so queueing messages is not measured.
    for (int frame = 0; frame < 200; ++frame) Step(frame % 3 == 0 ? 37 : 20);
    EXPECT_FALSE(TookMemory(before, TakeAllocationCounters()));
}

TEST_F(FEObjectUpdateTest, EndModesKeepTheClockInRange) {
    struct Case {
        u32 mode;
        s32 length;
        s32 start;
        s32 step;
        s32 expected;
    };
    // A ping-pong wraps at twice its length: 90 + 20 = 110 stays, 190 + 20 = 210 becomes 10. In
    // the row with length 0x50000000 the sum 0x80000000 is first capped at 0x7FFFFFFF; the period
    // 0xA0000000 is larger and leaves it alone, but does not fit in s32, so the remainder has to
    // be taken in 64 bits.
    const Case cases[] = {
        {2, 100, 90, 20, 110},                           // ping-pong runs into its second half
        {2, 100, 190, 20, 10},                           // and round again
        {2, 0, 5, 5, 0},                                 // an empty ping-pong stays at 0
        {1, 0, 5, 5, 0},                                 // an empty loop likewise
        {3, 100, 0x7FFFFFF0, 100, 0x7FFFFFFF},           // an endless script stops counting at the top
        {2, 0x50000000, 0x7FFFFFF0, 0x10, 0x7FFFFFFF},   // twice the length exceeds 32 bits
        {0, 100, 0, -50, 0},                             // a negative step stops at 0
    };
    for (const Case& c : cases) {
        FEObject* object = AddObject();
        FEScript* script = AddScript(object, c.length, c.mode, {});
        // Set directly so that a start near the top of s32, or one beyond the length, takes a
        // single frame to test.
        script->mCurrentTime = c.start;
        Step(c.step);
        EXPECT_EQ(script->mCurrentTime, c.expected) << "mode " << c.mode << " from " << c.start;
        delete mPackage->mObjects.RemNode(object);
    }
}

// A host that gives only what the interface leaves to every host.
class MinimalHost : public FEGameInterface {
public:
    u8* GetPackageData(const char*, u8*&, bool&) override { return nullptr; }
    bool LoadResources(FEPackage*, u32, FEResourceRequest*) override { return true; }
    void UnloadResources(FEPackage*, u32, FEResourceRequest*) override {}
    void PackageWasLoaded(FEPackage*) override {}
    bool PackageWillUnload(FEPackage*) override { return true; }
    void NotificationMessage(u32, FEObject*, u32, u32) override {}
    void NotifySoundMessage(u32, FEObject*, u32, u32) override {}
    void BeginPackageRendering(FEPackage*) override {}
    void EndPackageRendering(FEPackage*) override {}
    void GenerateRenderContext(u16, FEObject*) override {}
    bool GetContextTransform(u16, FEMatrix4&) override { return false; }
    // Records instead of drawing, which lets the order chosen by the base RenderObjectList be
    // compared.
    void RenderObject(FEObject* object) override { mDrawn.push_back(object); }
    void GetViewTransformation(FEMatrix4*) override {}
    u32 GetJoyPadMask(u8) override { return 0; }
    void GetMouseInfo(FEMouseInfo&) override {}

    // Grows over the host's lifetime and is never cleared, so later checks count on top of earlier
    // draws.
    std::vector<FEObject*> mDrawn;
};

TEST_F(FEObjectUpdateTest, HostBaseBodies) {
    MinimalHost host;
    FEGameInterface& base = host;
    FEObject* near = AddObject();
    FEObject* far = AddObject();
    // Listed with the smaller depth first, so drawing simply in list order would give near, far
    // and fail the check.
    FEObjectListEntry entries[] = {{near, 0.5f}, {far, 1.0f}};
    base.RenderObjectList(entries, 2);
    EXPECT_EQ(host.mDrawn, (std::vector<FEObject*>{far, near})); // deepest first, nearest on top
    base.RenderObjectList(entries, 0);
    // Still the two from the first call: a count of 0 draws nothing even though the array has
    // entries.
    EXPECT_EQ(host.mDrawn.size(), 2u);
    EXPECT_FALSE(base.UnloadUnreferencedLibrary(mPackage)); // libraries stay loaded
    EXPECT_TRUE(base.IsFEObjectVisible(near));
    EXPECT_FALSE(base.DoesPointTouchObject(0, 0, near));
    EXPECT_EQ(base.SetCellData(nullptr, 1, 2), 0);
    // These return nothing to compare; the test is that the base bodies accept the calls, null
    // objects and packages included.
    base.OutputWarning("x", FEng_Warning_High);
    base.DebugMessageBeginUpdate();
    base.DebugMessageQueued(1, nullptr, nullptr, 0, 0);
    base.DebugMessageProcessed(1, nullptr, 0, nullptr, 0);
    base.DebugMessageEndUpdate();
}

} // namespace
