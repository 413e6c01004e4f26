// The engine's package stack and commands, the message queue's delivery and
// the responses, over packages written from text descriptions or built in code.
#include "fe/engine/core/fe_engine_test_support.h"
#include "fe/engine/core/fe_list_box.h"
#include "tools/fng/fng_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Message and script IDs are hashes of short names, the form in which responses and scripts are
// matched. Most tests trigger with kMsgX and use kMsgA and kMsgB as the answers a response sends
// to the game, so the list from mHost.Notified() shows which commands ran and in what order.
const u32 kMsgX = FEHashUpper("X");
const u32 kMsgY = FEHashUpper("Y");
const u32 kMsgA = FEHashUpper("A");
const u32 kMsgB = FEHashUpper("B");
const u32 kScriptP = FEHashUpper("P");

// Files are put into the host before a push, because the engine asks the host for package data by
// name. The engine holds a pointer to the host, and the base fixture's TearDown deletes the engine
// while the host is still a living member.
class FEngineTest : public FEEngineTest<FEPackageHost> {
protected:
    // A package file with one image that has an "Init" and an "Other" script.
    void AddFile(const char* name, const char* packageName = nullptr) {
        // The file is stored under name, the one a push asks for, while packageName is what the
        // data calls itself. They differ where a test needs a folder in the pushed name or data
        // that names itself otherwise.
        if (!packageName) packageName = name;
        const std::string text = std::string("package \"") + packageName + "\" \"" + packageName + R"(.fng"
types auto
object Image "Pic"
script "Init"
  Sh hash:"Init" 10 0 1
script "Other"
  Sh hash:"Other" 10 0 1
)";
        std::string error;
        // Indexing mFiles creates the entry before the writer runs, so a failed write still leaves
        // an entry behind. The assertion returns from this helper alone and the calling test goes
        // on. Adding further names leaves earlier buffers where they are, since map nodes do not
        // move.
        ASSERT_TRUE(kltools::WriteFngFromText(text, mEngine->mTypeLib, mHost.mFiles[name], error)) << error;
    }
    // Searches the active list by name hash, so a parked or library package gives null just as an
    // unknown name does.
    FEPackage* Active(const char* name) const { return mEngine->mPackages.FindByNameHash(FEHashUpper(name)); }
};

TEST_F(FEngineTest, PushesStackAboveTheControllingScreenSwitchesReplaceItAndPopsGiveControlBack) {
    for (const char* name : {"Base", "Next", "Swap"}) AddFile(name);
    FEPackage* base = mEngine->PushPackage("Base", 3, 0b0101, false);
    ASSERT_NE(base, nullptr);

    // The push is given a mask of 0 and the new package still ends up with 0b0101: the mask is
    // taken from the base while queuing and travels with the command. The child's priority is the
    // base's plus one, 3 + 1 = 4.
    mEngine->QueuePackagePush("Next", 0);
    EXPECT_EQ(base->mControlMask, 0u) << "the screen stops taking input as soon as the push is queued";
    mEngine->ProcessPackageCommands();
    FEPackage* next = Active("Next");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->mPriority, 4);
    EXPECT_EQ(next->mParent, base);
    EXPECT_EQ(next->mControlMask, 0b0101u);

    // A switch takes over the place of the package it replaces: Swap gets priority 4 and Base as
    // its parent, where a push on top of Next would have given 5 and Next.
    mEngine->QueuePackageSwitch("Swap", 0);
    mEngine->ProcessPackageCommands();
    EXPECT_EQ(Active("Next"), nullptr);
    FEPackage* swap = Active("Swap");
    ASSERT_NE(swap, nullptr);
    EXPECT_EQ(swap->mPriority, 4);
    EXPECT_EQ(swap->mParent, base);

    // Set by hand so that the 0b0101 checked after the pop can have come from nothing but the pop.
    base->mControlMask = 0; // as while the child has control
    mEngine->QueuePackagePop();
    mEngine->ProcessPackageCommands();
    EXPECT_EQ(Active("Swap"), nullptr);
    EXPECT_EQ(base->mControlMask, 0b0101u);
    EXPECT_EQ(mEngine->mPackages.GetNumElements(), 1u);
}

// Three passes over the command queue are needed. The first, in error mode, holds the push back;
// the second runs the error package's pop and ends error mode; the third runs the push. Next then
// gets priority 2 + 1 = 3 and Base as parent, so the error package's 106 leaves no trace in the
// stack.
TEST_F(FEngineTest, AQueuedPushWaitsForTheErrorPackagesPop) {
    for (const char* name : {"Base", "Next", "Err"}) AddFile(name);
    FEPackage* base = mEngine->PushPackage("Base", 2, 1, false);
    mEngine->QueuePackagePush("Next", 0);
    FEPackage* error = mEngine->PushErrorPackage("Err", 0);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->mPriority, 106);
    EXPECT_EQ(error->mControlMask, 1u) << "the queued push's mask: nobody holds control";
    EXPECT_TRUE(mEngine->mErrorMode);

    mEngine->ProcessPackageCommands();
    EXPECT_EQ(Active("Next"), nullptr);
    mEngine->PopErrorPackage();
    mEngine->ProcessPackageCommands(); // the pop runs; the push was moved behind it before
    EXPECT_EQ(Active("Err"), nullptr);
    EXPECT_EQ(Active("Next"), nullptr);
    EXPECT_FALSE(mEngine->mErrorMode);
    mEngine->ProcessPackageCommands();
    ASSERT_NE(Active("Next"), nullptr);
    EXPECT_EQ(Active("Next")->mParent, base);
    EXPECT_EQ(Active("Next")->mPriority, 3);
}

// A queued command points at the package that queued it, so it has to go when that package
// unloads. If it stayed, the next pass would push a child for a parent that is gone.
TEST_F(FEngineTest, UnloadingThePackageThatQueuedAPushRemovesThePush) {
    for (const char* name : {"Base", "Next"}) AddFile(name);
    FEPackage* base = mEngine->PushPackage("Base", 0, 1, false);
    mEngine->QueuePackagePush("Next", 0);
    EXPECT_TRUE(mEngine->UnloadPackage(base));
    EXPECT_EQ(mEngine->mPackageCommands.GetNumElements(), 0u);
    mEngine->ProcessPackageCommands();
    EXPECT_EQ(mEngine->mPackages.GetNumElements(), 0u);
    EXPECT_FALSE(mEngine->UnloadPackage(base)) << "no longer active";
}

// The count is of packages strictly below the priority, corrected by the commands still waiting.
// With Low at 2 and High at 5, asking for 5 gives 1; a queued push makes it 2 and a queued pop
// brings it back to 1. 0x105 gives the same answer as 5 because its low byte is 5.
TEST_F(FEngineTest, PackagesBelowAPriorityCountTheQueuedCommands) {
    EXPECT_EQ(mEngine->GetNumPackagesBelowPriority(5), 0);
    mEngine->QueuePackagePop();
    EXPECT_EQ(mEngine->GetNumPackagesBelowPriority(5), 1) << "a pop with nothing below counts as one";
    // The waiting pop would otherwise be counted in the checks that follow.
    mEngine->mPackageCommands.Purge();

    // A mask of 0 keeps both packages out of control, so the commands queued below have no
    // controlling package to take a mask from.
    FEMakePackage(mEngine, "Low", 2, 0);
    FEMakePackage(mEngine, "High", 5, 0);
    EXPECT_EQ(mEngine->GetNumPackagesBelowPriority(5), 1);
    EXPECT_EQ(mEngine->GetNumPackagesBelowPriority(0x105), 1) << "compared as a byte";
    mEngine->QueuePackagePush("A", 1);
    EXPECT_EQ(mEngine->GetNumPackagesBelowPriority(5), 2);
    mEngine->QueuePackagePop();
    EXPECT_EQ(mEngine->GetNumPackagesBelowPriority(5), 1);
}

TEST_F(FEngineTest, AnIdlePackagePushedAgainIsNotReadAgainAndStartsFromInit) {
    AddFile("Menu");
    FEPackage* menu = mEngine->PushPackage("Menu", 0, 1, false);
    ASSERT_NE(menu, nullptr);
    menu->mIdleOnUnload = 1;
    FEObject* pic = static_cast<FEObject*>(menu->mObjects.GetHead());
    // Moved off the first script on purpose: without this, finding the Init script after the
    // second push would not show that the push restarted it.
    pic->SetScript(FEHashUpper("Other"), true);
    // Taken before the unload, so the later comparison shows that the second push asked the host
    // for no data.
    const size_t reads = mHost.CallsOf(1).size();

    EXPECT_TRUE(mEngine->UnloadPackage(menu));
    EXPECT_EQ(mEngine->mIdlePackages.GetNumElements(), 1u);
    EXPECT_TRUE(mHost.CallsOf(3).empty()) << "a parked package keeps its resources";

    // The same pointer comes back, so the parked record itself is reused and leaves the idle list,
    // while the priority is the new push's 7 instead of the old 0.
    EXPECT_EQ(mEngine->PushPackage("screens/Menu", 7, 1, false), menu) << "found again without its directory";
    EXPECT_EQ(mHost.CallsOf(1).size(), reads);
    EXPECT_EQ(pic->mCurrentScript->mID, FEPackage::kInitScript);
    EXPECT_EQ(pic->mCurrentScript->mCurrentTime, 0);
    EXPECT_EQ(menu->mPriority, 7);
    EXPECT_EQ(mEngine->mIdlePackages.GetNumElements(), 0u);
}

TEST_F(FEngineTest, PackageDataNamingItselfOtherwiseIsRefused) {
    // The game closes a screen by the name it pushed: a package that renamed
    // itself would stay on the stack after its data was gone.
    AddFile("Shown", "Other");
    AddFile("screens\\Menu", "Menu");
    EXPECT_EQ(mEngine->PushPackage("Shown", 0, 1, false), nullptr);
    ASSERT_EQ(mHost.mWarnings.size(), 1u);
    EXPECT_NE(mHost.mWarnings[0].find("Shown names itself Other"), std::string::npos) << mHost.mWarnings[0];
    EXPECT_EQ(mEngine->mPackages.GetNumElements(), 0u);
    EXPECT_NE(mEngine->PushPackage("screens\\Menu", 0, 1, false), nullptr) << "a folder in the pushed name is no rename";
    // Still the one warning from the refused push: the accepted one added none.
    EXPECT_EQ(mHost.mWarnings.size(), 1u);
}

TEST_F(FEngineTest, AThirtyThirdActivePackageIsRefusedWithOneWarning) {
    AddFile("Menu");
    // The fillers go straight onto the active list without the host, so the limit of 32 is reached
    // with no data request recorded and the single push is the only possible source of one.
    for (int i = 0; i < 32; ++i) FEMakePackage(mEngine, "Filler");
    EXPECT_EQ(mEngine->PushPackage("Menu", 0, 1, false), nullptr);
    EXPECT_EQ(mHost.mWarnings.size(), 1u);
    EXPECT_TRUE(mHost.CallsOf(1).empty()) << "refused before the host is asked";
    EXPECT_EQ(mEngine->mPackages.GetNumElements(), 32u);
}

TEST_F(FEngineTest, TheEngineShutsDownEveryPackageItHoldsWhenDeleted) {
    // A second engine, because the fixture's TearDown deletes mEngine and deleting that one here
    // would free it twice.
    FEngine* engine = new FEngine();
    engine->mGameInterface = &mHost;
    FEPackage* active = FEMakePackage(engine, "Active");
    FEPackage* idle = new FEPackage();
    engine->AddToIdleList(idle);
    FEPackage* library = new FEPackage();
    engine->mLibraryList.AddTail(library);
    delete engine;
    std::vector<FEPackage*> shut;
    // The packages went with the engine, so these pointers are compared as values and must not be
    // followed.
    for (const auto& call : mHost.CallsOf(3)) shut.push_back(call.mPackage);
    EXPECT_EQ(shut, (std::vector<FEPackage*>{active, idle, library}));
}

TEST_F(FEngineTest, MarkersStackToSixteenAndTheButtonRingRemembersOnePerPackage) {
    // The sixteenth marker has a name of its own, so the recall after the refused seventeenth
    // shows that \"Last\" is still on top and \"Over\" was not stored.
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(mEngine->RecordPackageMarker(i == 15 ? "Last" : "M"));
    EXPECT_FALSE(mEngine->RecordPackageMarker("Over"));
    EXPECT_STREQ(mEngine->RecallPackageMarker(), "Last");
    mEngine->ClearPackageMarkers();
    EXPECT_EQ(mEngine->RecallPackageMarker(), nullptr);

    // Recording twice for package 10 replaces its value, so recall gives 2. The 32 further
    // packages, 100 to 131, then fill the ring and push 10 out; 0 is the answer for a package that
    // is not found, and 131 still gives its 31.
    mEngine->RecordLastPackageButton(10, 1);
    mEngine->RecordLastPackageButton(10, 2);
    EXPECT_EQ(mEngine->RecallLastPackageButton(10), 2u);
    for (u32 i = 0; i < 32; ++i) mEngine->RecordLastPackageButton(100 + i, i);
    EXPECT_EQ(mEngine->RecallLastPackageButton(10), 0u) << "overwritten after 32 packages";
    EXPECT_EQ(mEngine->RecallLastPackageButton(131), 31u);
}

// Messages.

TEST_F(FEngineTest, AllPackagesMessagesReachThePackageThenItsTargetListInOrder) {
    FEPackage* package = FEMakePackage(mEngine, "P");
    FEAddResponse(package->mResponses, kMsgX, {{2, FEHashUpper("package")}});
    FEObject* a = FEMakeObject();
    FEObject* b = FEMakeObject();
    package->mObjects.AddTail(a);
    package->mObjects.AddTail(b);
    FEAddResponse(a->mResponses, kMsgX, {{2, kMsgA}});
    FEAddResponse(b->mResponses, kMsgX, {{2, kMsgB}});
    package->SetNumMsgTargets(1);
    package->mMsgTargets[0].MsgID = kMsgX;
    package->mMsgTargets[0].AppendTarget(b);
    package->mMsgTargets[0].AppendTarget(a);

    // The targets were appended as b then a, the reverse of the object list, so the expected order
    // after the package's own answer can come only from the target list.
    mEngine->QueueMessage(kMsgX, nullptr, package, FETarget_AllPackages, 0);
    mEngine->ProcessMessageQueue();
    EXPECT_EQ(mHost.Notified(), (std::vector<u32>{FEHashUpper("package"), kMsgB, kMsgA}));

    // A package without a response of its own: only the targets.
    package->mResponses.Purge();
    // Drops the first delivery's calls, so the second comparison sees its own notifications alone.
    mHost.mCalls.clear();
    mEngine->QueueMessage(kMsgX, nullptr, package, FETarget_Package, 0);
    mEngine->ProcessMessageQueue();
    EXPECT_EQ(mHost.Notified(), (std::vector<u32>{kMsgB, kMsgA}));
}

TEST_F(FEngineTest, APackageTargetAfterItsUnloadIsDroppedAndEngineCommandsSwitchInput) {
    FEPackage* package = FEMakePackage(mEngine, "P");
    FEAddResponse(package->mResponses, kMsgX, {{2, kMsgX}});
    package->mIdleOnUnload = 1; // parked, so the record stays to be named
    // Parking takes the package off the active list but keeps the record alive, so the message can
    // name it without pointing at freed memory. The engine still has to see that it is not active
    // and drop the message.
    ASSERT_TRUE(mEngine->UnloadPackage(package));
    mEngine->QueueMessage(kMsgX, nullptr, package, FETarget_Package, 0);
    mEngine->ProcessMessageQueue();
    EXPECT_TRUE(mHost.Notified().empty());

    FEPackage* active = FEMakePackage(mEngine, "Q");
    // The last two rows send an unrelated message with the flag on and then off, showing that it
    // neither clears nor sets input.
    struct Case {
        u32 message;
        u8 before, after;
    } cases[] = {{FEngine::kDisableInput, 1, 0}, {FEngine::kEnableInput, 0, 1}, {kMsgX, 1, 1}, {kMsgX, 0, 0}};
    for (const Case& c : cases) {
        active->mInputEnabled = c.before;
        mEngine->QueueMessage(c.message, nullptr, active, FETarget_EngineCommand, 0);
        mEngine->ProcessMessageQueue();
        EXPECT_EQ(active->mInputEnabled, c.after) << std::hex << c.message;
    }
}

TEST_F(FEngineTest, MessagesQueuedForAPackageAsItUnloadsLeaveWithIt) {
    // A screen torn down with its package queues work for that package; the
    // queue must not deliver it into the freed package or its objects.
    FEPackage* package = FEMakePackage(mEngine, "P");
    FEObject* object = FEMakeObject();
    package->mObjects.AddTail(object);
    FEAddResponse(package->mResponses, kMsgX, {{2, kMsgA}});
    FEAddResponse(object->mResponses, kMsgX, {{2, kMsgB}});
    FEPackage* other = FEMakePackage(mEngine, "Q");
    // Runs inside UnloadPackage, while the package still exists. Of the six messages queued here,
    // the first four would be delivered to the package, its object or its input flag and must
    // vanish; the two for the game stay.
    mHost.mOnUnload = [&](FEPackage* leaving) {
        if (leaving != package) return;
        mEngine->QueueMessage(kMsgX, nullptr, package, FETarget_PackageResponse, 0);
        mEngine->QueueMessage(kMsgX, nullptr, package, FETarget_Package, 0);
        mEngine->QueueMessage(kMsgX, nullptr, package, FEMessageNode::ObjectTarget(object), 0);
        mEngine->QueueMessage(kMsgX, nullptr, package, FETarget_EngineCommand, 0);
        mEngine->QueueMessage(kMsgY, object, package, FETarget_Game, 0);
        // This one names the surviving package but is sent by an object of the leaving one. Its
        // sender must be cleared too, so the clean-up has to go by who owns the object and not by
        // the package in the message.
        mEngine->QueueMessage(kMsgY, object, other, FETarget_Game, 0);
    };
    // Read before the unload, since afterwards package may not be followed.
    const u32 packageWord = package->AsWord(), otherWord = other->AsWord();
    ASSERT_TRUE(mEngine->UnloadPackage(package));
    // The hook refers to locals of this test, and TearDown deletes the engine, which unloads the
    // packages it still holds, after those locals are gone.
    mHost.mOnUnload = nullptr;
    mEngine->ProcessMessageQueue();
    const auto heard = mHost.CallsOf(7);
    ASSERT_EQ(heard.size(), 2u) << "only the game's notifications stay";
    for (const auto& call : heard) {
        EXPECT_EQ(call.mMessage, kMsgY);
        EXPECT_EQ(call.mObject, nullptr) << "the sender went with its package";
    }
    // The departed package's word is still the one the game hears, read
    // before the package went rather than from its freed memory.
    EXPECT_EQ(heard[0].mParam2, packageWord);
    EXPECT_EQ(heard[1].mParam2, otherWord);
}

TEST_F(FEngineTest, AListBoxAnsweringAScrollMessageOnlyScrolls) {
    FEPackage* package = FEMakePackage(mEngine, "P");
    FEListBox* box = new FEListBox();
    box->SetDataSize(sizeof(FEObjData));
    box->SetNumColumns(1);
    // Three rows leave room for the selection to move from row 0 to row 1. The scroll message has
    // a response too, and the absence of kMsgA below shows that the box handled the message
    // without running it.
    box->SetNumRows(3);
    package->mObjects.AddTail(box);
    FEAddResponse(box->mResponses, FEMsg_ScrollDown, {{2, kMsgA}});
    FEAddResponse(box->mResponses, kMsgX, {{2, kMsgB}});
    mEngine->QueueMessage(FEMsg_ScrollDown, nullptr, package, FEMessageNode::ObjectTarget(box), 0);
    mEngine->QueueMessage(kMsgX, nullptr, package, FEMessageNode::ObjectTarget(box), 0);
    mEngine->ProcessMessageQueue();
    EXPECT_EQ(box->mCurrentRow, 1u);
    EXPECT_EQ(mHost.Notified(), (std::vector<u32>{kMsgB})) << "other messages still run the box's response";
}

TEST_F(FEngineTest, AMessageAResponseQueuesIsDeliveredInTheSamePass) {
    FEPackage* package = FEMakePackage(mEngine, "P");
    FEObject* b = FEMakeObject();
    package->mObjects.AddTail(b);
    // The package answers kMsgX by sending kMsgA to b's GUID, and b answers that by notifying the
    // game. One call to ProcessMessageQueue covers both steps, so the queue is worked through
    // including what is added on the way. The game then sees b as the sender, not the package.
    FEAddResponse(package->mResponses, kMsgX, {{1, kMsgA, b->mGUID}});
    FEAddResponse(b->mResponses, kMsgA, {{2, kMsgB}});
    mEngine->QueueMessage(kMsgX, nullptr, package, FETarget_PackageResponse, 0);
    mEngine->ProcessMessageQueue();
    EXPECT_EQ(mHost.Notified(), (std::vector<u32>{kMsgB}));
    EXPECT_EQ(mHost.CallsOf(7)[0].mObject, b);
}

TEST_F(FEngineTest, WithExecutionOffScriptsPlayAndMessagesWait) {
    AddFile("Menu");
    FEPackage* menu = mEngine->PushPackage("Menu", 0, 1, false);
    ASSERT_NE(menu, nullptr);
    menu->InitializePackage();
    FEObject* pic = static_cast<FEObject*>(menu->mObjects.GetHead());
    mEngine->SetExecution(false);
    EXPECT_FALSE(menu->mExecuting);
    mEngine->QueueMessage(kMsgX, nullptr, menu, FETarget_Game, 0);
    // Update moves the script from 0 to 4 even with execution off, while the game's message stays
    // in the queue. The Update after execution is switched on delivers it.
    mEngine->Update(4);
    EXPECT_EQ(pic->mCurrentScript->mCurrentTime, 4);
    EXPECT_EQ(mEngine->mMessageQueue.GetNumElements(), 1u);
    EXPECT_TRUE(mHost.Notified().empty());
    EXPECT_TRUE(mHost.CallsOf(17).empty()) << "no pads read";

    mEngine->SetExecution(true);
    mEngine->Update(1);
    EXPECT_EQ(mHost.Notified(), (std::vector<u32>{kMsgX}));
}

// An update clears the dirty bits only if a render came since the last one. The first Update finds
// no render and keeps the bit; Render marks that one has happened; the second Update clears both
// the bit and that mark. Clearing earlier would lose a change before it was drawn.
TEST_F(FEngineTest, DirtyBitsStayUntilARenderHasSeenThem) {
    FEPackage* package = FEMakePackage(mEngine, "P");
    FEObject* object = FEMakeObject();
    package->mObjects.AddTail(object);
    FEScript* script = new FEScript();
    object->mScripts.AddTail(script);
    object->SetCurrentScript(script);
    object->mFlags |= FEObject::kValueChanged;
    mEngine->Update(1);
    EXPECT_TRUE(object->mFlags & FEObject::kValueChanged) << "no render yet";
    mEngine->Render();
    mEngine->Update(1);
    EXPECT_FALSE(object->mFlags & FEObject::kValueChanged);
    EXPECT_FALSE(mEngine->mRenderedSinceUpdate);
}

// Responses.

TEST_F(FEngineTest, IfElseBranchesOnTheSourceObjectsCurrentScript) {
    FEPackage* package = FEMakePackage(mEngine, "P");
    FEObject* object = FEMakeObject();
    package->mObjects.AddTail(object);
    for (const char* name : {"P", "Q"}) {
        FEScript* script = new FEScript();
        script->mID = FEHashUpper(name);
        object->mScripts.AddTail(script);
    }
    // With P current the condition of 768 holds, the commands up to 1280 run and the game hears
    // kMsgA; otherwise those after 1280 run and it hears kMsgB. The second response uses 769,
    // which tests the opposite, so the same script gives kMsgB and then kMsgA.
    FEMessageResponse* ifElse = FEAddResponse(object->mResponses, kMsgX, {{768, kScriptP}, {2, kMsgA}, {1280}, {2, kMsgB}, {1281}});
    FEMessageResponse* ifNot = FEAddResponse(object->mResponses, kMsgB, {{769, kScriptP}, {2, kMsgA}, {1280}, {2, kMsgB}, {1281}});
    struct Case {
        const char* script; // null: no current script
        FEObject* source;   // null: a package-level response
        u32 ifResult, ifNotResult;
    } cases[] = {
        {"P", object, kMsgA, kMsgB},
        {"Q", object, kMsgB, kMsgA},
        {nullptr, object, kMsgB, kMsgA},
        {"P", nullptr, kMsgB, kMsgA},
    };
    // In the last case the object does have P current, but the response runs without a source
    // object. There is then no script to compare, so 768 counts as false and 769 as true, as with
    // an object that has no current script.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script ? c.script : "none");
        object->SetCurrentScript(c.script ? object->FindScript(FEHashUpper(c.script)) : nullptr);
        mHost.mCalls.clear();
        mEngine->ProcessResponses(ifElse, c.source, package, 0);
        mEngine->ProcessResponses(ifNot, c.source, package, 0);
        mEngine->ProcessMessageQueue();
        EXPECT_EQ(mHost.Notified(), (std::vector<u32>{c.ifResult, c.ifNotResult}));
    }

    // A nested if inside a false branch is skipped whole, its else included.
    const u32 kMsgY = FEHashUpper("Y"), kMsgZ = FEHashUpper("Z");
    // With Q current the outer test for P fails and the skip must pass the inner 1280 and 1281 to
    // reach the outer 1280, giving kMsgZ; stopping at the first 1280 would run kMsgY. With P
    // current the outer test holds, the inner test for Q fails and its else gives kMsgY, after
    // which the outer else is skipped.
    FEMessageResponse* nested = FEAddResponse(object->mResponses, kMsgA,
                                              {{768, kScriptP}, {768, FEHashUpper("Q")}, {2, kMsgX}, {1280}, {2, kMsgY}, {1281},
                                               {1280}, {2, kMsgZ}, {1281}});
    for (auto [script, heard] : {std::pair{"Q", kMsgZ}, std::pair{"P", kMsgY}}) {
        object->SetCurrentScript(object->FindScript(FEHashUpper(script)));
        mHost.mCalls.clear();
        mEngine->ProcessResponses(nested, object, package, 0);
        mEngine->ProcessMessageQueue();
        EXPECT_EQ(mHost.Notified(), std::vector<u32>{heard}) << script;
    }
}

TEST_F(FEngineTest, SendMessageToAnUnknownGUIDGoesToEveryPackage) {
    FEPackage* first = FEMakePackage(mEngine, "First", 1);
    FEPackage* second = FEMakePackage(mEngine, "Second", 2);
    FEAddResponse(first->mResponses, kMsgX, {{2, kMsgA}});
    FEAddResponse(second->mResponses, kMsgX, {{2, kMsgB}});
    // No object has the GUID 999999, so the message is spread to the packages, the sending one
    // included. The answers come in the order of the priorities, 1 before 2. The kMsgB heard at
    // the end goes to the game, so it does not set off this response again.
    FEMessageResponse* send = FEAddResponse(first->mResponses, kMsgB, {{1, kMsgX, 999999}});
    mEngine->ProcessResponses(send, nullptr, first, 0);
    mEngine->ProcessMessageQueue();
    EXPECT_EQ(mHost.Notified(), (std::vector<u32>{kMsgA, kMsgB}));
}

TEST_F(FEngineTest, SetButtonWithZeroClearsTheHighlightSilently) {
    FEPackage* package = FEMakePackage(mEngine, "P");
    FEObject* a = FEMakeObject();
    FEObject* b = FEMakeObject();
    package->mObjects.AddTail(a);
    package->mObjects.AddTail(b);
    package->mCurrentButton = a;
    // Three outcomes of the same command: an unknown GUID leaves the current button and the queue
    // alone, a known one moves the highlight with four messages, and 0 removes it with none.
    FEMessageResponse* setMissing = FEAddResponse(package->mResponses, kMsgA, {{256, 999999}});
    FEMessageResponse* setB = FEAddResponse(package->mResponses, kMsgB, {{256, b->mGUID}});
    FEMessageResponse* clear = FEAddResponse(package->mResponses, kMsgX, {{256, 0}});
    mEngine->ProcessResponses(setMissing, nullptr, package, 0);
    EXPECT_EQ(package->mCurrentButton, a);
    EXPECT_EQ(mEngine->mMessageQueue.GetNumElements(), 0u);
    mEngine->ProcessResponses(setB, nullptr, package, 0);
    EXPECT_EQ(package->mCurrentButton, b);
    EXPECT_EQ(mEngine->mMessageQueue.GetNumElements(), 4u) << "unhighlight and highlight, each with sound";
    // Emptied so that the zero at the end counts what the clear queued and not what was left from
    // the move.
    mEngine->mMessageQueue.Purge();
    mEngine->ProcessResponses(clear, nullptr, package, 0);
    EXPECT_EQ(package->mCurrentButton, nullptr);
    EXPECT_EQ(mEngine->mMessageQueue.GetNumElements(), 0u);
}

TEST_F(FEngineTest, PushPerPadQueuesOnePushForEachPadOfTheMessage) {
    FEPackage* package = FEMakePackage(mEngine, "P", 0, 0xFF);
    FEMessageResponse* response = FEAddResponse(package->mResponses, kMsgX, {{514, 0, 0, "Pad"}});
    // The pads come from the message, 0b101, and not from the package's mask of 0xFF: two pushes
    // with masks 1 and 4 instead of eight.
    mEngine->ProcessResponses(response, nullptr, package, 0b101);
    std::vector<u32> masks;
    // The commands are inspected while waiting and not run, as the host has no file called
    // \"Pad\".
    for (FEMinNode* n = mEngine->mPackageCommands.GetHead(); n; n = n->mNext) {
        FEPackageCommand* command = static_cast<FEPackageCommand*>(n);
        EXPECT_EQ(command->mCommand, FEPackageCommand::kPush);
        EXPECT_STREQ(command->GetName(), "Pad");
        masks.push_back(command->mControlMask);
    }
    EXPECT_EQ(masks, (std::vector<u32>{1, 4}));
}

TEST_F(FEngineTest, ScriptInputButtonAndScreenCommandsActOnTheirPackage) {
    FEPackage* package = FEMakePackage(mEngine, "Menu", 3, 0b11);
    FEObject* object = FEMakeObject();
    FEObject* button = FEMakeObject();
    package->mObjects.AddTail(object);
    package->mObjects.AddTail(button);
    FEScript* script = new FEScript();
    script->mID = kScriptP;
    // Any time other than 0 will do: it lets the later check for 0 show that setting the script
    // restarts it.
    script->mCurrentTime = 9;
    object->mScripts.AddTail(script);
    // Runs the commands at once as a throwaway response, with pad 0b10 as the message's pads. A
    // null source stands for a response of the package itself.
    auto run = [&](std::initializer_list<FECommand> commands, FEObject* source = nullptr) {
        FEMessageResponse* response = FEAddResponse(package->mResponses, kMsgX, commands);
        mEngine->ProcessResponses(response, source, package, 0b10);
        package->mResponses.RemNode(response);
        // Unlinked first and then deleted, so the package's list is not left pointing at a freed
        // response.
        delete response;
    };

    run({{0, kScriptP}}, object);
    EXPECT_EQ(object->mCurrentScript, script);
    EXPECT_EQ(script->mCurrentTime, 0);
    run({{257, 0}});
    EXPECT_EQ(package->mInputEnabled, 0);
    run({{257, 1}});
    EXPECT_EQ(package->mInputEnabled, 1);

    // Remember the button, lose it, restore it.
    package->mCurrentButton = button;
    // Both commands run in one response, in order: the button has to be recorded before the second
    // command clears it, or there would be nothing to restore.
    run({{258}, {256, 0}});
    EXPECT_EQ(package->mCurrentButton, nullptr);
    run({{259, 0}});
    EXPECT_EQ(package->mCurrentButton, button);
    // Highlight messages from restoring the button must not mix with the notification and sound
    // checked next.
    mEngine->mMessageQueue.Purge();

    // Notify and sound carry the source and the pads.
    run({{2, kMsgA}, {3, kMsgB}}, object);
    mEngine->ProcessMessageQueue();
    ASSERT_EQ(mHost.CallsOf(7).size(), 1u);
    EXPECT_EQ(mHost.CallsOf(7)[0].mObject, object);
    EXPECT_EQ(mHost.CallsOf(7)[0].mParam1, 0b10u);
    EXPECT_EQ(mHost.CallsOf(8)[0].mMessage, kMsgB);

    // Screen commands, and a marker returned to as a switch.
    run({{704}, {512, 0, 0, "Swap"}, {513, 0, 0, "Push"}, {515}, {516, 0, 0, "Default"}, {705}});
    // Six commands ran but five are queued: 704 only records a marker for this package, and 705
    // turns it into the final switch to \"Menu\". The pop has no name to compare, hence the null.
    struct Queued {
        u32 command;
        const char* name;
    } expected[] = {{3, "Swap"}, {2, "Push"}, {1, nullptr}, {2, "Default"}, {3, "Menu"}};
    ASSERT_EQ(mEngine->mPackageCommands.GetNumElements(), 5u);
    FEMinNode* node = mEngine->mPackageCommands.GetHead();
    for (const Queued& q : expected) {
        const FEPackageCommand* command = static_cast<FEPackageCommand*>(node);
        EXPECT_EQ(command->mCommand, q.command);
        if (q.name) {
            EXPECT_STREQ(command->GetName(), q.name);
        }
        // The first command took the package's control: the later ones find none.
        EXPECT_EQ(command->mPackage, node == mEngine->mPackageCommands.GetHead() ? package : nullptr);
        node = node->mNext;
    }
    // The mask is the package's whole 0b11 and not the 0b10 of the pads the response ran with.
    EXPECT_EQ(static_cast<FEPackageCommand*>(mEngine->mPackageCommands.GetHead())->mControlMask, 0b11u);
    EXPECT_EQ(mEngine->RecallPackageMarker(), nullptr) << "the marker was taken back";
}

TEST_F(FEngineTest, ControlMovesToTheChildAndBackWithItsMessage) {
    FEPackage* parent = FEMakePackage(mEngine, "Parent", 1, 0b11);
    FEPackage* child = FEMakePackage(mEngine, "Child", 2, 0);
    child->mParent = parent;
    FEAddResponse(child->mResponses, FEngine::kControlGiven, {{2, kMsgA}});
    FEAddResponse(parent->mResponses, FEngine::kControlGiven, {{2, kMsgB}});
    FEMessageResponse* toChild = FEAddResponse(parent->mResponses, kMsgX, {{261}});
    // Only the message's pad moves: 0b10 leaves the parent's 0b11, which becomes 0b01, and lands
    // in the child's 0. The return trip runs with no pads and still gives back all the child
    // holds, so the parent is at 0b11 again.
    mEngine->ProcessResponses(toChild, nullptr, parent, 0b10);
    // Commands run before messages, so that the notice raised by the hand-over is in the queue
    // when it is delivered. The receiver gets it both times: the child answers with kMsgA, then
    // the parent with kMsgB.
    mEngine->ProcessPackageCommands();
    mEngine->ProcessMessageQueue();
    EXPECT_EQ(parent->mControlMask, 0b01u);
    EXPECT_EQ(child->mControlMask, 0b10u);
    FEMessageResponse* allBack = FEAddResponse(child->mResponses, kMsgX, {{264}});
    mEngine->ProcessResponses(allBack, nullptr, child, 0);
    mEngine->ProcessPackageCommands();
    mEngine->ProcessMessageQueue();
    EXPECT_EQ(parent->mControlMask, 0b11u);
    EXPECT_EQ(child->mControlMask, 0u);
    EXPECT_EQ(mHost.Notified(), (std::vector<u32>{kMsgA, kMsgB}));
}

} // namespace
