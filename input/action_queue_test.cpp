// Action queues over a device whose scalars the test sets: overflow, the
// special actions, chords, analog groups, flushes through Enable, and the
// input log's frames.
#include "input/action_queue.h"

#include "input/input_device.h"
#include "input/input_test_support.h"

#include <gtest/gtest.h>

namespace {

using InputTest::Drain;
using Actions = std::vector<std::pair<int, float>>;

bool Has(const Actions& actions, int id) {
    for (auto& a : actions)
        if (a.first == id) return true;
    return false;
}

// Scalars with the remote's names, values set directly.
class FakeDevice : public InputDevice {
public:
    // The order matters: a scalar's index here is the mScalar the mapping stores, so RC_B is 0,
    // RC_TILT_L is 1 and RC_A is 4 in the entries that the names test expects.
    static constexpr const char* kNames[] = {"RC_B", "RC_TILT_L", "NC_L", "RC_ROLL_L", "RC_A"};
    static constexpr int kCount = 5;
    explicit FakeDevice(int port) : InputDevice(port) {
        // The base class pointers are aimed at this object's own arrays, and slot i is given the
        // addresses of mPrev[i] and mCur[i]. A value written by Set therefore counts as the
        // device's current value with no poll in between.
        mScalars = mSlots;
        mPrevious = mPrev;
        mCurrent = mCur;
        for (int i = 0; i < kCount; ++i) mSlots[i].InitializeDeviceScalar(kDeviceScalarAnalog, kNames[i], &mPrev[i], &mCur[i]);
    }
    bool IsConnected() const override { return true; }
    void Initialize() override {}
    void PollDevice() override {}
    int GetNumDeviceScalar() const override { return kCount; }
    void StartVibration() override {}
    void StopVibration() override {}
    // A value stays until it is set again, so a button set to 1 is held across later updates. A
    // name not in kNames changes nothing and raises no error, so a misspelt name shows up only as
    // an absent action.
    void Set(const char* name, float v) {
        for (int i = 0; i < kCount; ++i)
            if (!strcmp(kNames[i], name)) mCur[i] = v;
    }

private:
    DeviceScalar mSlots[kCount];
    float mPrev[kCount] = {}, mCur[kCount] = {};
};

class ActionQueueTest : public InputTest::Fixture {
protected:
    void SetUp() override {
        InputTest::Fixture::SetUp();
        ActionInit();
        // Each record is action, input name, entry type and then the optional p1 and p2; the 3
        // after the first list is the collection's required-device mask. "names" holds the
        // malformed and partly missing input names, "chord" the ordinary bindings that the other
        // tests drive.
        Load({{"names",
               {{"GAMEACTION_GAS", "RC_A", 0, 0.1f, 0.2f}, {"GAMEACTION_BRAKE", "RC_B+", 1},
                {"GAMEACTION_NOS", "+RC_B", 1}, {"GAMEACTION_RESET", "RC_B+RC_NOPE", 3, 0.7f},
                {"GAMEACTION_JUMP", "", 1}, {"GAMEACTION_JUMP", "RC_TILT_L", 2}},
               3},
              {"chord",
               {{"GAMEACTION_SHIFTDOWN", "RC_B+RC_TILT_L", 1}, {"GAMEACTION_NOS", "RC_B", 1},
                {"GAMEACTION_STEERLEFT", "NC_L", 0}, {"GAMEACTION_STEERLEFT", "RC_ROLL_L", 0},
                {"FRONTENDACTION_ACCEPT", "RC_A", 1}, {"FRONTENDACTION_CANCEL", "RC_MISSING", 1}}}});
        // The device has to sit on port 0 before a test builds its queue, because a mapping is
        // made for a particular device. The pointer is kept so that Step can change the scalars of
        // that same device.
        mDevice = new FakeDevice(0);
        IOModule::GetIOModule()->AdoptDevice(0, mDevice);
    }
    ActionData Action(int id, int port = 0, float value = 0.0f) {
        ActionData a;
        a.mID = id, a.mPort = port, a.mData = value;
        return a;
    }
    // One device update with the given values set first.
    Actions Step(ActionQueue& q, std::initializer_list<std::pair<const char*, float>> values) {
        // Only the listed scalars change and the rest keep their last values, so an empty list
        // means one more frame with the same buttons held. Draining afterwards leaves the queue
        // empty, and each result holds the actions of one update.
        for (auto& [name, v] : values) mDevice->Set(name, v);
        q.IO_UpdateFromDevice();
        return Drain(q);
    }
    FakeDevice* mDevice = nullptr;
};

// Values 0 to 50 make 51 actions for 50 places, so value 0 is dropped and 1 to 50 remain. The
// action from port 1 must not enter at all: if it did, the last value would be 99 and the first
// would be 2.
TEST_F(ActionQueueTest, KeepsTheNewestFiftyOldestFirstAndRejectsOtherPorts) {
    ActionQueue q(0, stringhash32("chord"), "test", false);
    for (int i = 0; i < 51; ++i) {
        ActionData a = Action(GAMEACTION_GAS, 0, float(i));
        EXPECT_TRUE(q.ReceiveAction(a));
    }
    ActionData foreign = Action(GAMEACTION_GAS, 1, 99.0f);
    EXPECT_FALSE(q.ReceiveAction(foreign));
    Actions got = Drain(q);
    ASSERT_EQ(got.size(), 50u);
    EXPECT_EQ(got.front().second, 1.0f);
    EXPECT_EQ(got.back().second, 50.0f);
}

// The five waiting actions must vanish on the unplug, so that the owner sees the loss first and
// does not act on stale input. The activation time returns to 0 along with the active state.
TEST_F(ActionQueueTest, UnpluggedLeavesOnlyItselfAndAnInactiveQueue) {
    ActionQueue q(0, stringhash32("chord"), "test", false);
    q.IO_SetConnected(true);
    EXPECT_TRUE(q.IsActive());
    for (int i = 0; i < 5; ++i) {
        ActionData a = Action(GAMEACTION_GAS);
        q.ReceiveAction(a);
    }
    q.IO_SetConnected(false);
    EXPECT_EQ(Drain(q), (Actions{{ACTION_UNPLUGGED, 0.0f}}));
    EXPECT_FALSE(q.IsActive());
    EXPECT_EQ(q.GetActivationTime(), 0);
    q.IO_SetConnected(false); // no change, no action
    EXPECT_TRUE(q.IsEmpty());
}

TEST_F(ActionQueueTest, AHeldChordButtonGivesOnlyTheChordsAction) {
    ActionQueue q(0, stringhash32("chord"), "test", false);
    Step(q, {}); // every entry starts flushed (-1): only the analog ones report their first value
    // Tilted first, then B: the chord engages and takes B from its plain entry.
    EXPECT_TRUE(Step(q, {{"RC_TILT_L", 1.0f}}).empty());
    // RC_B now feeds both the chord and the plain GAMEACTION_NOS entry, yet one action comes out.
    // Chords are evaluated first and mark the scalars they use, which keeps the plain entry from
    // firing as well.
    EXPECT_EQ(Step(q, {{"RC_B", 1.0f}}), (Actions{{GAMEACTION_SHIFTDOWN, 1.0f}}));
    EXPECT_TRUE(Step(q, {{"RC_B", 0.0f}, {"RC_TILT_L", 0.0f}}).empty()); // press entries give no release
    // B alone: the plain action.
    EXPECT_EQ(Step(q, {{"RC_B", 1.0f}}), (Actions{{GAMEACTION_NOS, 1.0f}}));
}

TEST_F(ActionQueueTest, OfTwoAnalogEntriesTheLargerReportsAndATieReportsBoth) {
    ActionQueue q(0, stringhash32("chord"), "test", false);
    // This first update uses up the initial report that analog entries make after a flush, so the
    // steps below see only real changes.
    Step(q, {{"NC_L", 0.0f}, {"RC_ROLL_L", 0.0f}});
    // Both inputs are bound to GAMEACTION_STEERLEFT and form one group: 0.5 against 0.25 reports
    // 0.5 alone. At 0.75 each, neither is the larger and both report, so an owner can get the same
    // action twice in one frame.
    EXPECT_EQ(Step(q, {{"NC_L", 0.5f}, {"RC_ROLL_L", 0.25f}}), (Actions{{GAMEACTION_STEERLEFT, 0.5f}}));
    EXPECT_EQ(Step(q, {{"NC_L", 0.75f}, {"RC_ROLL_L", 0.75f}}),
              (Actions{{GAMEACTION_STEERLEFT, 0.75f}, {GAMEACTION_STEERLEFT, 0.75f}}));
}

TEST_F(ActionQueueTest, AButtonHeldThroughAFlushGivesNoPress) {
    ActionQueue q(0, stringhash32("chord"), "test", false);
    Step(q, {});
    EXPECT_EQ(Step(q, {{"RC_A", 1.0f}}), (Actions{{FRONTENDACTION_ACCEPT, 1.0f}}));
    // Switching the queue off and on flushes the entries to -1 while the device still holds RC_A
    // at 1. A press needs a real release first, which the 0 and 1 at the end of the test supply.
    q.Enable(false);
    EXPECT_TRUE(Step(q, {}).empty()); // disabled: not updated
    q.Enable(true);
    // Has is used instead of an empty check because the analog entries report their first value
    // again after the flush.
    EXPECT_FALSE(Has(Step(q, {}), FRONTENDACTION_ACCEPT));
    EXPECT_TRUE(Step(q, {{"RC_A", 0.0f}}).empty());
    EXPECT_EQ(Step(q, {{"RC_A", 1.0f}}), (Actions{{FRONTENDACTION_ACCEPT, 1.0f}}));
}

TEST_F(ActionQueueTest, RecordsReadBackAsWrittenAndOddNamesMapAsStated) {
    Attrib::Gen::controller config(stringhash32("names"), 0);
    ASSERT_TRUE(config.IsValid());
    // The mask 3 is remote 1 plus nunchuk 2. The "chord" collection is loaded without a mask and
    // so reads as 0, which requires nothing.
    EXPECT_EQ(config.RequiredDeviceMask(), 3u);
    EXPECT_EQ(Attrib::Gen::controller(stringhash32("chord"), 0).RequiredDeviceMask(), 0u);
    const Attrib::Key reset = Attrib::StringToKey("GAMEACTION_RESET");
    ASSERT_EQ(config.NumInputs(reset), 1u);
    ControllerDataRecord r;
    ASSERT_TRUE(config.Input(reset, 0, r));
    EXPECT_STREQ(r.mInputName.GetString(), "RC_B+RC_NOPE");
    EXPECT_EQ(r.mInputName.GetHash(), stringhash32("RC_B+RC_NOPE"));
    EXPECT_EQ(r.mType, 3u);
    EXPECT_EQ(r.mP1, 0.7f);
    // The action has one record, so index 1 lies past its array and the read must fail.
    EXPECT_FALSE(config.Input(reset, 1, r));

    // A trailing or leading plus is no chord (and names no scalar); a chord whose
    // driving input is missing acts on its held input; an empty name is skipped.
    ActionQueue q(0, stringhash32("names"), "test", false);
    ASSERT_NE(q.GetMapping(), nullptr);
    // Six records yield three entries: "RC_B+", "+RC_B" and the empty name are dropped.
    // "RC_B+RC_NOPE" falls back to RC_B alone, hence scalar 0 and second scalar -1, and keeps its
    // type 3 and threshold 0.7.
    struct Want {
        int mAction, mType, mScalar, mSecond;
        float mP1, mP2;
    } want[] = {{GAMEACTION_GAS, 0, 4, -1, 0.1f, 0.2f}, {GAMEACTION_RESET, 3, 0, -1, 0.7f, 0.0f},
                {GAMEACTION_JUMP, 2, 1, -1, 0.0f, 0.0f}};
    const std::vector<InputMapEntry>& got = q.GetMapping()->Entries();
    // This has to stop the test on a mismatch, since the loop below indexes want by the size of
    // got.
    ASSERT_EQ(got.size(), std::size(want));
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].mAction, want[i].mAction) << i;
        EXPECT_EQ(got[i].mType, want[i].mType) << i;
        EXPECT_EQ(got[i].mScalar, want[i].mScalar) << i;
        EXPECT_EQ(got[i].mSecondScalar, want[i].mSecond) << i;
        EXPECT_EQ(got[i].mP1, want[i].mP1) << i;
        EXPECT_EQ(got[i].mP2, want[i].mP2) << i;
        EXPECT_EQ(got[i].mPrevious, -1.0f) << i;
    }
}

TEST_F(ActionQueueTest, AMappingSkipsInputsTheDeviceLacks) {
    ActionQueue q(0, stringhash32("chord"), "test", false);
    ASSERT_NE(q.GetMapping(), nullptr);
    for (const InputMapEntry& e : q.GetMapping()->Entries()) EXPECT_NE(e.mAction, FRONTENDACTION_CANCEL);
    // Six records less the one naming RC_MISSING leave five. An input the device lacks drops its
    // own entry and does not spoil the rest of the mapping.
    EXPECT_EQ(q.GetMapping()->Entries().size(), 5u);
    // A queue built without a port stays at -1, so IsConnected is false whatever its connected
    // flag says.
    ActionQueue unbound(true);
    EXPECT_EQ(unbound.GetPort(), -1);
    EXPECT_FALSE(unbound.IsConnected());
    EXPECT_EQ(unbound.GetMapping(), nullptr);
}

} // namespace

namespace {
// The id search runs with the new queue already listed: memory left holding a
// free id must not make the queue skip it.
TEST_F(ActionQueueTest, IdsAreTheLowestFreeWhateverTheMemoryHeld) {
    // Zeroed storage makes the new queue's own id field read 0 before an id is assigned. As the
    // queue is already listed during the search, a search that counted it would find 0 taken and
    // hand out 1.
    alignas(ActionQueue) unsigned char storage[sizeof(ActionQueue)];
    std::memset(storage, 0, sizeof storage);
    ActionQueue* first = new (storage) ActionQueue(false);
    EXPECT_EQ(first->GetUniqueID(), 0);
    {
        // The inner scope destroys this queue, which gives id 1 back for the third queue to take.
        ActionQueue second(false);
        EXPECT_EQ(second.GetUniqueID(), 1);
    }
    ActionQueue third(false);
    EXPECT_EQ(third.GetUniqueID(), 1);
    // An object made by placement new is not destroyed on scope exit, so its destructor is called
    // by hand while the storage still exists.
    first->~ActionQueue();
}
} // namespace
