// Pads with repeat timing, the current button's press and release, pad
// navigation over the button map, the mouse's pointer messages and offsets,
// and the drawing order handed to the host.
#include "fe/engine/core/fe_engine_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Drives the engine one frame at a time against a scripted host and checks what comes back out. A
// test builds a package, gives its objects responses that echo chosen messages, sets pad masks or
// mouse state in the host, and calls Frame, which runs one update and returns the notifications it
// caused. The pad and mouse tests share that fixture, and their frames build on one another, since
// presses, holds and exits are changes from the frame before. The navigation tests ask the button
// map directly; the drawing tests read what Render handed the host, or run the depth sorter by
// itself.
const u32 kPadDown = FEHashUpper("PAD_DOWN");
const u32 kPadLeft = FEHashUpper("PAD_LEFT");
const u32 kPadDownLeft = FEHashUpper("PAD_DOWNLEFT");
const u32 kPadAccept = FEHashUpper("PAD_ACCEPT");
const u32 kPadAcceptReleased = FEHashUpper("PAD_ACCEPT_RELEASED");
constexpr u32 kDown = 1u << FEPad_Down;
constexpr u32 kLeft = 1u << FEPad_Left;
constexpr u32 kAccept = 1u << FEPad_Accept;

class FEPadTest : public FEEngineTest<FEPackageHost> {
protected:
    void SetUp() override {
        FEEngineTest<FEPackageHost>::SetUp();
        mEngine->SetNumJoyPads(2);
    }
    // One frame with pad 0 holding these bits; the game's notifications of it.
    std::vector<u32> Frame(u32 pad0, s32 deltaTime = 50) {
        // Only pad 0 is written here. A mask put in mPadMasks[1] stays held over later calls until
        // the test clears it.
        mHost.mPadMasks[0] = pad0;
        // Dropping the older calls first means that CallsOf after a Frame sees that frame alone,
        // so index 0 is its first call.
        mHost.mCalls.clear();
        mEngine->Update(deltaTime);
        return mHost.Notified();
    }
    // Responses that tell the game the message they answer.
    static void Echo(FEMinList& responses, std::initializer_list<u32> messages) {
        // Response 2 carries the message as its parameter and shows up as a slot 7 call. A message
        // without such a response can be delivered and still leave nothing in Frame's result.
        for (u32 m : messages) FEAddResponse(responses, m, {{2, m}});
    }
    // A package with buttons a (0, 0) and b (0, 100), a current.
    FEPackage* TwoButtons(FEObject*& a, FEObject*& b) {
        FEPackage* package = FEMakePackage(mEngine, "P");
        a = FEMakeObject(0, 0, 1, FEObject::kButton);
        b = FEMakeObject(0, 100, 1, FEObject::kButton);
        package->mObjects.AddTail(a);
        package->mObjects.AddTail(b);
        package->mButtonMap.SetCount(2);
        package->mButtonMap.Buttons[0] = a;
        package->mButtonMap.Buttons[1] = b;
        package->mCurrentButton = a;
        return package;
    }
};

// Each frame's result is compared with exactly one PAD_DOWN, so a frame that fired twice would not
// count. The last frame, 13, stands at 40 + 50 = 90 and stays silent.
TEST_F(FEPadTest, AHeldDirectionFiresOnThePressAfter320UnitsAndThenEvery120CarryingTheExcess) {
    FEPackage* package = FEMakePackage(mEngine, "P");
    Echo(package->mResponses, {kPadDown});
    std::vector<int> fired;
    for (int frame = 0; frame < 14; ++frame)
        if (Frame(kDown) == std::vector<u32>{kPadDown}) fired.push_back(frame);
    // Held 0, then 50 more a frame: 350 at frame 7 (30 carried), 130 at
    // frame 9 (10 carried), 160 at frame 12.
    EXPECT_EQ(fired, (std::vector<int>{0, 7, 9, 12}));
    // Letting go for one frame ends the hold; without it the next frame would go on with the old
    // repeat.
    Frame(0);
    EXPECT_EQ(Frame(kDown), std::vector<u32>{kPadDown}) << "a new press fires at once";
    // 200 is past the repeat step of 120 but short of the first wait of 320, so silence here shows
    // that the long wait applies again after a new press.
    EXPECT_EQ(Frame(kDown, 200), std::vector<u32>{}) << "and waits 320 again";
}

TEST_F(FEPadTest, DiagonalsWinOverTheirSingleDirections) {
    FEPackage* package = FEMakePackage(mEngine, "P");
    // All three messages are echoed, so a single direction sent beside the diagonal would appear
    // as an extra entry.
    Echo(package->mResponses, {kPadDown, kPadLeft, kPadDownLeft});
    EXPECT_EQ(Frame(kDown | kLeft), std::vector<u32>{kPadDownLeft});
    // The diagonal repeats by hold time as well: 50 units into the hold is too early for a second
    // message.
    EXPECT_EQ(Frame(kDown | kLeft), std::vector<u32>{});
}

// Follows one accept press through a change of the current button. The release belongs to the
// button that was pressed, so a hears it when the highlight leaves, and b, which never saw the
// press, hears nothing when accept is let go.
TEST_F(FEPadTest, AcceptReleasedAfterTheHighlightMovedGoesOnlyToThePackage) {
    FEObject *a, *b;
    FEPackage* package = TwoButtons(a, b);
    Echo(package->mResponses, {kPadAccept, kPadAcceptReleased, FEngine::kButtonReleased});
    Echo(a->mResponses, {FEngine::kButtonPressed, FEngine::kButtonReleased});
    Echo(b->mResponses, {FEngine::kButtonPressed, FEngine::kButtonReleased});

    // The package echoes PAD_ACCEPT too, yet only a's BUTTON_PRESSED arrives: the current button's
    // answer takes the place of the package's.
    EXPECT_EQ(Frame(kAccept), std::vector<u32>{FEngine::kButtonPressed});
    EXPECT_EQ(mHost.CallsOf(7)[0].mObject, a);
    // Down while accept is held moves to b: a hears its release then.
    EXPECT_EQ(Frame(kAccept | kDown), std::vector<u32>{FEngine::kButtonReleased});
    EXPECT_EQ(mHost.CallsOf(7)[0].mObject, a);
    EXPECT_EQ(package->mCurrentButton, b);
    const std::vector<u32> released = Frame(0);
    EXPECT_EQ(released, std::vector<u32>{kPadAcceptReleased});
    // A null object marks the notification as coming from the package's own responses and not from
    // a button's.
    EXPECT_EQ(mHost.CallsOf(7)[0].mObject, nullptr);

    // Pressed and released on the same button: both hear BUTTON_RELEASED.
    Frame(kAccept);
    // The highlight is on b by now. One of the two equal messages is b's echo and the other the
    // package's; the frames above gave one release each because press and release did not end on
    // the same button.
    EXPECT_EQ(Frame(0), (std::vector<u32>{FEngine::kButtonReleased, FEngine::kButtonReleased}));
}

// Down normally moves the highlight from a to b, even when a answers PAD_DOWN itself. It stays on
// a when that answer includes response 260 or when a carries kNoPadNavigation.
TEST_F(FEPadTest, ADirectionResponseWithNoNavigationKeepsTheHighlight) {
    struct Case {
        const char* name;
        bool answers, noNavigation;
        u32 flags;
        bool moves;
    } cases[] = {
        {"package answers", false, false, 0, true},
        {"button answers", true, false, 0, true},
        {"button answers with 260", true, true, 0, false},
        {"button flagged", false, false, FEObject::kNoPadNavigation, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FEObject *a, *b;
        FEPackage* package = TwoButtons(a, b);
        a->mFlags |= c.flags;
        // Both variants add two responses, so the cases differ only in the second: 260 holds the
        // highlight, 1281 lets it move.
        if (c.answers) FEAddResponse(a->mResponses, kPadDown, {{2, kPadDown}, {c.noNavigation ? 260u : 1281u}});
        Frame(kDown);
        EXPECT_EQ(package->mCurrentButton, c.moves ? b : a);
        // Releasing down makes the next case's Frame(kDown) a new press; still held, it would be a
        // repeat that has not come due and nothing would move.
        Frame(0);
        mEngine->UnloadPackage(package);
    }
}

TEST_F(FEPadTest, PadsOutsideThePackagesMaskAndPackagesWithoutInputAreIgnored) {
    // The mask has one bit per pad: 0b10 is pad 1 alone, so accept on pad 0 must pass unheard.
    FEPackage* package = FEMakePackage(mEngine, "P", 0, 0b10);
    Echo(package->mResponses, {kPadAccept});
    EXPECT_EQ(Frame(kAccept), std::vector<u32>{});
    mHost.mPadMasks[1] = kAccept;
    EXPECT_EQ(Frame(0), std::vector<u32>{kPadAccept});
    EXPECT_EQ(mHost.CallsOf(7)[0].mParam1, 0b10u) << "the control mask names the pad";
    // Pad 1 is let go for a frame before input is switched off. Otherwise the final silence could
    // come from accept being held already and would prove nothing about mInputEnabled.
    mHost.mPadMasks[1] = 0;
    Frame(0);
    package->mInputEnabled = 0;
    mHost.mPadMasks[1] = kAccept;
    EXPECT_EQ(Frame(0), std::vector<u32>{});
}

// Navigation.

struct NavButton {
    float x, y;
    u32 flags = 0;
};

// Tests the choice of a neighbour without an engine, a package or pads.
class FENavigationTest : public FECoreTest {
protected:
    // The button chosen from the first of buttons, or -1.
    int Choose(std::initializer_list<NavButton> buttons, u32 direction, u32 wrapMode) {
        // The first button is the one navigation starts from, so the list must not be empty. The
        // map only borrows the objects, which are deleted below before it goes out of scope.
        FEButtonMap map;
        map.SetCount(u32(buttons.size()));
        std::vector<FEObject*> objects;
        for (const NavButton& b : buttons) objects.push_back(FEMakeObject(b.x, b.y, 1, FEObject::kButton | b.flags));
        for (size_t i = 0; i < objects.size(); ++i) map.Buttons[i] = objects[i];
        FEObject* chosen = map.GetButtonFrom(objects[0], direction, nullptr, wrapMode);
        // A null result matches no object and leaves -1.
        int index = -1;
        for (size_t i = 0; i < objects.size(); ++i)
            if (objects[i] == chosen) index = int(i);
        for (FEObject* o : objects) delete o;
        return index;
    }
};

// Positions grow rightwards and downwards, so (0, 100) lies below the origin. Distance counts
// together with the angle off the wanted direction, and a button too far off that direction is
// left out however close it is.
TEST_F(FENavigationTest, TheButtonClosestToTheDirectionWins) {
    // These are the map's own direction codes, not pad bits. The pad mask kDown is 1 << 1 = 2,
    // which here means right.
    constexpr u32 kDownDir = 4, kRightDir = 2;
    struct Case {
        const char* name;
        // The backing array of a list written in place in cases lives as long as cases does; a
        // list assigned to this member later would dangle.
        std::initializer_list<NavButton> buttons;
        u32 direction, wrapMode;
        int expected;
    } cases[] = {
        // 100 straight below scores 100; 50 at 45 degrees scores 150.
        {"straight beats closer diagonal", {{0, 0}, {35.3553f, 35.3553f}, {0, 100}}, kDownDir, 0, 2},
        {"70 degrees off never", {{0, 0}, {9.3969f, 3.4202f}}, kDownDir, 0, -1},
        {"behind never", {{0, 0}, {0, -50}}, kDownDir, 0, -1},
        {"wrap across the right edge", {{600, 0}, {40, 0}}, kRightDir, 1, 1},
        {"no wrap", {{600, 0}, {40, 0}}, kRightDir, 0, -1},
        {"vertical wrap does not wrap sideways", {{600, 0}, {40, 0}}, kRightDir, 2, -1},
        {"disabled", {{0, 0}, {0, 100, FEObject::kButtonDisabled}}, kDownDir, 0, -1},
        {"coincident", {{0, 0}, {0, 0}}, kDownDir, 0, -1},
        {"alone", {{0, 0}}, kDownDir, 3, -1},
        {"equal scores: the earlier", {{0, 0}, {0, 100}, {0, 100}}, kDownDir, 0, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(Choose(c.buttons, c.direction, c.wrapMode), c.expected) << c.name;
}

// The button below is 79 away and the wrapped one 80, so plain distance would pick the wrong one.
// The direction penalty on the first and the wrapped distance of the second, 80 and not 560,
// together decide for far.
TEST_F(FENavigationTest, TheWrappedPassScoresByTheShortWayAcross) {
    // From x 600 the origin moved by -640 lies at -40: the button at 40 is 80 away.
    FEObject* from = FEMakeObject(600, 0, 1, FEObject::kButton);
    FEObject* far = FEMakeObject(40, 0, 1, FEObject::kButton);
    FEObject* near = FEMakeObject(600, 79, 1, FEObject::kButton); // straight down: wrong direction, scores 1500
    FEButtonMap map;
    map.SetCount(3);
    map.Buttons[0] = from;
    map.Buttons[1] = near;
    map.Buttons[2] = far;
    EXPECT_EQ(map.GetButtonFrom(from, 2, nullptr, 1), far);
    for (FEObject* o : {from, far, near}) delete o;
}

// The mouse.

using FEMouseTest = FEPadTest;

// Only these messages get an echo in the mouse tests; any other would reach the object without a
// trace in the result.
const u32 kMouseMessages[] = {FEMsg_MouseEnter, FEMsg_MouseOver, FEMsg_MouseExit, FEMsg_MouseLeftPressed,
                              FEMsg_MouseLeftHeld, FEMsg_MouseLeftReleased, FEMsg_MouseRightPressed,
                              FEMsg_MouseRightHeld, FEMsg_MouseRightReleased, FEMsg_MouseWheelUp};

// The steps form one sequence and cannot be reordered, because each expectation rests on the
// pointer and buttons of the step before. Going from buttons 3 to 1, for example, keeps bit 0
// (left held) and drops bit 1 (right released). The frame in which the pointer leaves still
// delivers the button's state along with the exit; later frames off the object deliver nothing.
TEST_F(FEMouseTest, TheMouseEntersOncePassesOverEachFrameAndExitsOnce) {
    mEngine->mMouseEnabled = 1; // nothing in the game switches it on
    FEPackage* package = FEMakePackage(mEngine, "P");
    FEObject* target = FEMakeObject(0, 0, 1, FEObject::kMouseAware);
    package->mObjects.AddTail(target);
    package->BuildMouseObjectStateList();
    for (u32 m : kMouseMessages) FEAddResponse(target->mResponses, m, {{2, m}});
    struct Step {
        bool touches;
        u16 buttons;
        std::vector<u32> heard;
    } steps[] = {
        {false, 0, {}},
        {true, 0, {FEMsg_MouseEnter}},
        {true, 0, {FEMsg_MouseOver}},
        {true, 0, {FEMsg_MouseOver}},
        {false, 0, {FEMsg_MouseExit}},
        {false, 0, {}},
        // Pressed off the object, then moved onto it: held, never pressed.
        {false, 1, {}},
        {true, 1, {FEMsg_MouseEnter, FEMsg_MouseLeftHeld}},
        {false, 1, {FEMsg_MouseExit, FEMsg_MouseLeftHeld}},
        {false, 0, {}}, // released off the object
        {true, 1, {FEMsg_MouseEnter, FEMsg_MouseLeftPressed}},
        {true, 0, {FEMsg_MouseOver, FEMsg_MouseLeftReleased}},
        {true, 2, {FEMsg_MouseOver, FEMsg_MouseRightPressed}},
        {true, 3, {FEMsg_MouseOver, FEMsg_MouseLeftPressed, FEMsg_MouseRightHeld}},
        {true, 1, {FEMsg_MouseOver, FEMsg_MouseLeftHeld, FEMsg_MouseRightReleased}},
    };
    int i = 0;
    for (const Step& s : steps) {
        mHost.mTouches = s.touches;
        mHost.mMouse.MouseButtons = s.buttons;
        EXPECT_EQ(Frame(0), s.heard) << "step " << i++;
    }
}

// Touch and left button are both set, so the pad mask alone can explain the silence.
TEST_F(FEMouseTest, APackageDrivenOnlyByPadOneGetsNoMouseMessages) {
    mEngine->mMouseEnabled = 1;
    FEPackage* package = FEMakePackage(mEngine, "P", 0, 0b10);
    FEObject* target = FEMakeObject(0, 0, 1, FEObject::kMouseAware);
    package->mObjects.AddTail(target);
    package->BuildMouseObjectStateList();
    for (u32 m : kMouseMessages) FEAddResponse(target->mResponses, m, {{2, m}});
    mHost.mTouches = true;
    mHost.mMouse.MouseButtons = 1;
    EXPECT_EQ(Frame(0), std::vector<u32>{});
    // Slot 19 is the touch question. None was asked, so the package is passed over before its
    // objects are tested.
    EXPECT_TRUE(mHost.CallsOf(19).empty());
}

// An object's offset is its own position scaled and then shifted by each group around it, from the
// innermost outwards.
TEST_F(FEMouseTest, MouseOffsetsFollowTheGroupsAroundAnObject) {
    FEPackage* package = FEMakePackage(mEngine, "P");
    FEGroup* outer = FEMakeObject<FEGroup>(100, 200);
    FEGroup* inner = FEMakeObject<FEGroup>(10, 20);
    inner->mData->Size = FEVector3(2, 3, 1);
    outer->mData->Size = FEVector3(0.5f, 1, 1);
    FEObject* target = FEMakeObject(5, 5, 1, FEObject::kMouseAware);
    FEObject* outside = FEMakeObject(0, 0, 1, FEObject::kMouseAware);
    inner->AddObject(target);
    outer->AddObject(inner);
    package->mObjects.AddTail(outer);
    package->BuildMouseObjectStateList();
    const FEObjectMouseState* state = package->GetMouseObjectState(target);
    ASSERT_NE(state, nullptr);
    // (5, 5) -> inner (5*2+10, 5*3+20) = (20, 35) -> outer (20*0.5+100, 35+200).
    EXPECT_FLOAT_EQ(state->Offset.x, 110.0f);
    EXPECT_FLOAT_EQ(state->Offset.y, 235.0f);
    // An object in no package's tree has no mouse state, and with no group around it its offset is
    // zero.
    EXPECT_EQ(package->GetMouseObjectState(outside), nullptr);
    EXPECT_FLOAT_EQ(package->OffsetCalculatron(outside).x, 0.0f);
    // It was never added to the package, so the test has to delete it.
    delete outside;

    // Moving the object (its value-changed bit) recomputes the offset in the update.
    target->SetPosition(FEVector3(7, 5, 1), false);
    FEScript* script = new FEScript();
    target->mScripts.AddTail(script);
    target->SetCurrentScript(script);
    package->Update(mEngine, 0);
    // (7 * 2 + 10) = 24 through inner, then 24 * 0.5 + 100 = 112 through outer. A stale offset
    // would still read 110.
    EXPECT_FLOAT_EQ(package->GetMouseObjectState(target)->Offset.x, 112.0f);
}

// Drawing order.

using FERenderTest = FEPadTest;

std::vector<float> Depths(const std::vector<FEObjectListEntry>& entries) {
    std::vector<float> out;
    for (const FEObjectListEntry& e : entries) out.push_back(e.mDepth);
    return out;
}

// The host gets the list nearest first and the objects are then drawn from its end. Equal depths
// are therefore drawn in reverse tree order: tie comes after far in the list but is drawn before
// it.
TEST_F(FERenderTest, ObjectsReachTheHostInAscendingDepthAndAreDrawnFarthestFirst) {
    FEPackage* package = FEMakePackage(mEngine, "P");
    FEObject* far = FEMakeObject(0, 0, 1.0f);
    FEObject* near = FEMakeObject(0, 0, 0.5f);
    FEObject* tie = FEMakeObject(5, 0, 1.0f);
    // The last two, at depths 0 and -1, are there to be left out: only depths above zero reach the
    // list.
    for (FEObject* o : {far, near, tie, FEMakeObject(0, 0, 0.0f), FEMakeObject(0, 0, -1.0f)}) package->mObjects.AddTail(o);
    mEngine->Render();
    ASSERT_EQ(mHost.mListed.size(), 1u);
    EXPECT_EQ(Depths(mHost.mListed[0]), (std::vector<float>{0.5f, 1.0f, 1.0f}));
    EXPECT_EQ(mHost.mListed[0][1].mObject, far) << "equal depths keep tree order";
    std::vector<FEObject*> drawn;
    for (const auto& call : mHost.CallsOf(14)) drawn.push_back(call.mObject);
    EXPECT_EQ(drawn, (std::vector<FEObject*>{tie, far, near}));
}

TEST_F(FERenderTest, VisibleGroupsNumberContextsAcrossPackagesAndAHiddenGroupHidesItsSubtree) {
    FEPackage* first = FEMakePackage(mEngine, "First", 1);
    FEPackage* second = FEMakePackage(mEngine, "Second", 2);
    FEGroup* shown = FEMakeObject<FEGroup>();
    FEObject* child = FEMakeObject(0, 0, 2);
    shown->AddObject(child);
    first->mObjects.AddTail(shown);
    FEGroup* hidden = FEMakeObject<FEGroup>();
    // Zero alpha is what hides the group, and with it hiddenChild, whose own colour is untouched.
    hidden->mData->Col.a = 0;
    FEObject* hiddenChild = FEMakeObject(0, 0, 2);
    hidden->AddObject(hiddenChild);
    FEGroup* later = FEMakeObject<FEGroup>(0, 0, 0);
    FEObject* laterChild = FEMakeObject(0, 0, 3);
    later->AddObject(laterChild);
    second->mObjects.AddTail(hidden);
    second->mObjects.AddTail(later);

    mEngine->Render();
    std::vector<std::pair<u32, FEObject*>> contexts;
    for (const auto& call : mHost.CallsOf(11)) contexts.emplace_back(call.mParam1, call.mObject);
    // The hidden group uses up no number, and the count runs on from the first package into the
    // second.
    EXPECT_EQ(contexts, (std::vector<std::pair<u32, FEObject*>>{{1, shown}, {2, later}}));
    EXPECT_EQ(child->mRenderContext, 1);
    EXPECT_EQ(laterChild->mRenderContext, 2);
    ASSERT_EQ(mHost.mListed.size(), 2u);
    EXPECT_EQ(mHost.mListed[1].size(), 1u);
    EXPECT_EQ(mHost.mListed[1][0].mObject, laterChild);
    EXPECT_EQ(mHost.CallsOf(9).size(), 2u);

    // Without this, index 0 below would still be the first render's call and the check would pass
    // whatever the second did.
    mHost.mCalls.clear();
    mEngine->Render();
    EXPECT_EQ(mHost.CallsOf(11)[0].mParam1, 1u) << "numbering starts afresh each frame";
    EXPECT_TRUE(mEngine->mRenderedSinceUpdate);
}

// Depths run from 1 to 1030 in tree order, all above zero, so only the limit can drop an object.
// The six past 1024 go, with a single warning between them, and the deepest one kept is at 1024.
TEST_F(FERenderTest, A1025thVisibleObjectIsDroppedWithOneWarning) {
    FEPackage* package = FEMakePackage(mEngine, "P");
    for (int i = 0; i < 1030; ++i) package->mObjects.AddTail(FEMakeObject(0, 0, 1.0f + float(i)));
    mEngine->Render();
    ASSERT_EQ(mHost.mListed.size(), 1u);
    EXPECT_EQ(mHost.mListed[0].size(), 1024u);
    EXPECT_EQ(mHost.mWarnings.size(), 1u);
    EXPECT_FLOAT_EQ(mHost.mListed[0].back().mDepth, 1024.0f);
}

TEST_F(FERenderTest, TheRadixSortOrdersPositiveDepthsStably) {
    static FEObjectSorter<64> sorter; // large for the stack of a test
    // The sorter is static and outlives the test body, so a repeated run in the same process would
    // otherwise start with old entries.
    sorter.Reset();
    // The values span many exponents, and 3.0 appears three times, at 0, 3 and 6, to show that
    // equal depths keep the order they were added in.
    const float depths[] = {3.0f, 0.001f, 1e6f, 3.0f, 2.5f, 1e-20f, 3.0f, 700.0f};
    FEObject* tags[8];
    for (int i = 0; i < 8; ++i) {
        // Made-up addresses, 16 to 128, serve as distinct non-null labels. Nothing may dereference
        // them.
        tags[i] = reinterpret_cast<FEObject*>(uintptr_t(16 * (i + 1)));
        ASSERT_TRUE(sorter.AddObject(tags[i], depths[i]));
    }
    sorter.SortObjects();
    const int order[] = {5, 1, 4, 0, 3, 6, 7, 2};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(sorter.Entries[i].mObject, tags[order[i]]) << i;
}

} // namespace
