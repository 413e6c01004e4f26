// Module blocks over their state records, and module graphs: the check's
// refusals and a small graph run tick by tick.
#include "sndlib/aems/module_blocks.h"
#include "sndlib/aems/module_graph.h"

#include "sndlib/system/snd_system.h"
#include "sndlib/system/snd_util.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <vector>

using namespace AemsDef;

namespace {

// Fixes the two globals the blocks depend on, so the expected numbers hold on each run. A period
// of 20 turns a record's times into whole ticks, such as 80 into 4, and the fixed seed makes the
// random draws repeatable. The old period is put back in TearDown, which gtest also runs after a
// fatal assertion, so other tests in the same program do not inherit it.
class ModuleBlockTest : public ::testing::Test {
protected:
    void SetUp() override {
        mPeriod = gVariableTimerPeriod;
        gVariableTimerPeriod = 20.0f;
        SNDI_randomseed(7);
    }
    void TearDown() override { gVariableTimerPeriod = mPeriod; }
    float mPeriod = 0;
};

TEST_F(ModuleBlockTest, CounterStepsAndWrapsOutsideItsRangeAndPassesInputsInside) {
    // The input starts at -1, outside the range 0 to 3, and that is what lets the counter step at
    // all. The step is added before the output is returned, so the first tick gives 1, and the
    // step past 3 wraps to 0.
    COUNTERSTATE c{0, 3, 0, 1, {}, 1, -1};
    std::vector<s32> out;
    for (int i = 0; i < 5; ++i) out.push_back(SNDAEMSI_updatecounter(&c));
    EXPECT_EQ(out, (std::vector<s32>{1, 2, 3, 0, 1}));
    c.mStep = -1;
    EXPECT_EQ(SNDAEMSI_updatecounter(&c), 0);
    EXPECT_EQ(SNDAEMSI_updatecounter(&c), 3); // below min wraps to max
    c.mInput = 2;
    EXPECT_EQ(SNDAEMSI_updatecounter(&c), 2);
    EXPECT_EQ(c.mCount, 3); // the count waits while the input is inside
    // An input outside the range hands the output back to the counter, but with the clock at 0 it
    // does not step. The 3 kept from before the input of 2 comes out again.
    c.mInput = 9;
    c.mClock = 0;
    EXPECT_EQ(SNDAEMSI_updatecounter(&c), 3);
}

TEST_F(ModuleBlockTest, RandomStaysInItsRangeAndARangeOfZeroGivesTheMinimum) {
    // The minimum is 10 and the range is a count of values, not an upper bound: 4 gives 10 to 13,
    // and 14 is never drawn. With 200 draws, missing one of the four values is vanishingly
    // unlikely.
    RANDOMSTATE r{10, 4, 0, 1};
    std::set<s32> seen;
    for (int i = 0; i < 200; ++i) seen.insert(SNDAEMSI_updaterandom(&r));
    EXPECT_EQ(seen, (std::set<s32>{10, 11, 12, 13}));
    r.mRange = 0;
    EXPECT_EQ(SNDAEMSI_updaterandom(&r), 10);
    // Without a trigger the block draws nothing and returns the stored value, even one outside its
    // range such as 99.
    r.mTrigger = 0;
    r.mValue = 99;
    EXPECT_EQ(SNDAEMSI_updaterandom(&r), 99);
}

// A shuffle record as a bank would lay it out: the head, then the entries, then the trigger, which
// the block finds through an offset in the head. The eight entry bytes have room for three entries
// of either width, the wider ones taking six.
struct Shuffle {
    RANDOMSHUFFLESTATE mHead;
    u8 mEntries[8];
    s32 mTrigger;
};

TEST_F(ModuleBlockTest, ShufflePlaysEachEntryOncePerPassAndNeverRepeatsAcrossPasses) {
    for (u8 width : {u8(1), u8(2)}) {
        SCOPED_TRACE(int(width));
        Shuffle s{};
        // The entry width is 1 or 2 bytes, there are three entries, and 100 is added to the entry
        // picked, so entries 0 to 2 come out as 100 to 102.
        s.mHead = {offsetof(Shuffle, mTrigger), width, 0, 100, 0, 3, 0};
        if (width == 1) {
            s.mEntries[0] = 0, s.mEntries[1] = 1, s.mEntries[2] = 2;
        } else {
            u16 e[3] = {0, 1, 2};
            std::memcpy(s.mEntries, e, 6);
        }
        ASSERT_TRUE(sndaemsfuncs[kFnRandomShuffle].mCheck(&s, sizeof s));
        s.mTrigger = 1;
        std::vector<s32> out;
        for (int i = 0; i < 60; ++i) out.push_back(SNDAEMSI_updaterandomshuffle(&s));
        // Sixty draws make twenty passes of three. Each pass must hold all three values, and its
        // first must differ from the last of the pass before, the one place where a fresh shuffle
        // could repeat a value.
        for (size_t pass = 0; pass < out.size(); pass += 3) {
            EXPECT_EQ(std::set<s32>(out.begin() + pass, out.begin() + pass + 3), (std::set<s32>{100, 101, 102}));
            if (pass) { EXPECT_NE(out[pass], out[pass - 1]) << "at " << pass; }
        }
        // With the trigger off, the block gives its last output again instead of moving to the
        // next entry.
        s.mTrigger = 0;
        EXPECT_EQ(SNDAEMSI_updaterandomshuffle(&s), out.back());
    }
}

// The segments follow the head directly, and the gate is found by the offset in the head. Each
// segment is a time and the level to reach by its end.
struct Envelope {
    ENVELOPESTATE mHead;
    ENVSEGMENT mSegments[3];
    s32 mGate;
};

TEST_F(ModuleBlockTest, EnvelopeRunsHoldsOnGateTwoAndReleasesOnGateThree) {
    Envelope e{};
    e.mHead.mGateOffset = offsetof(Envelope, mGate);
    e.mHead.mSegmentCount = 3;
    e.mHead.mReleaseSegment = 2;
    e.mSegments[0] = {80, 100}; // 4 ticks up to 100
    e.mSegments[1] = {80, 60};
    e.mSegments[2] = {40, 0};   // release: 2 ticks down to 0
    ASSERT_TRUE(sndaemsfuncs[kFnEnvelope].mCheck(&e, sizeof e));
    // Sets the gate and runs one tick, so the expectations below read as a timeline. Their order
    // matters, because each one continues from the state the last one left.
    auto tick = [&](s32 gate) {
        e.mGate = gate;
        return SNDAEMSI_updateenvelope(&e);
    };
    EXPECT_EQ(tick(1), 0); // programs segment 0 from the start value
    EXPECT_EQ(tick(1), 25);
    EXPECT_EQ(tick(1), 50);
    EXPECT_EQ(tick(2), 50); // held
    EXPECT_EQ(tick(2), 50);
    EXPECT_EQ(tick(1), 75); // runs on from where it held
    EXPECT_EQ(tick(3), 75); // jumps to the release segment
    EXPECT_EQ(e.mHead.mSegment, 2);
    // The release starts from the level held at the jump, 75, and not from the 60 that segment 1
    // would have ended on. Two ticks down to 0 make steps of 37.5, and the halfway value 37.5
    // comes out as 38.
    EXPECT_EQ(tick(3), 38);
    EXPECT_EQ(tick(3), 0);  // past the last segment
    EXPECT_EQ(tick(0), 0);
    EXPECT_EQ(tick(1), 0);  // a new run from the start
    EXPECT_EQ(e.mHead.mSegment, 0);
}

struct Table {
    AEMSTABLE mHead;
    s8 mEntries[4];
};
Table gTables[2]; // static: the record's pointer is 4 bytes wide

TEST_F(ModuleBlockTest, TableInterpolatesScaledInputsAndReadsEntriesAtScaleOne) {
    // Input 1 times the scale 0.5 lands halfway between entries 0 and 100, giving 50. Input 7 is
    // first clamped to the maximum of 1, so it gives the same 50.
    gTables[0] = {{1, 0, 2, 0, 1, 0.5f}, {0, 100}};
    // The entry is counted from the minimum, 10: input 12 reads entry 2, which is 7. Input 20 is
    // within the limits but would be entry 10 of a table of four, so the last entry, 8, is used.
    gTables[1] = {{1, 0, 4, 10, 20, 1.0f}, {5, 6, 7, 8}};
    struct Case {
        int mTable;
        s32 mInput;
        s32 mOutput;
    } cases[] = {
        {0, 1, 50}, {0, 0, 0}, {0, -5, 0}, {0, 7, 50}, // clamped to [min, max] first
        {1, 10, 5}, {1, 12, 7}, {1, 20, 8},            // scale 1: entry x, past the end the last
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mInput);
        TABLESTATE s{};
        s.mTable.Set(&gTables[c.mTable].mHead);
        // INT_MIN differs from every input in the cases, so the first update cannot take its input
        // for one already looked up.
        s.mLastInput = INT_MIN;
        s.mInput = c.mInput;
        EXPECT_EQ(SNDAEMSI_updatetable(&s), c.mOutput);
    }
}

// The value and the delay stand together after the buffer. The head stores only the offset of the
// value, so the delay has to stay right behind it.
struct Delay {
    DELAYLINESTATE mHead;
    s32 mBuffer[8];
    s32 mValue, mDelay;
};

TEST_F(ModuleBlockTest, DelayLineOutputsItsInputTheDelayLater) {
    Delay d{};
    d.mHead = {offsetof(Delay, mValue), 8, 0, 0, 0};
    ASSERT_TRUE(sndaemsfuncs[kFnDelayLine].mCheck(&d, sizeof d));
    d.mDelay = 60; // 3 periods
    std::vector<s32> out;
    for (s32 i = 1; i <= 8; ++i) {
        d.mValue = i * 10;
        out.push_back(SNDAEMSI_updatedelayline(&d));
    }
    EXPECT_EQ(out, (std::vector<s32>{0, 0, 0, 10, 20, 30, 40, 50}));
    // The buffer has 8 slots, so the delay is cut to 7 ticks, and the 7 written here comes out on
    // the seventh update after this one. Only that last output is compared, since earlier ones may
    // still carry values queued by the first loop.
    d.mDelay = 100000; // at most length - 1 ahead
    d.mValue = 7;
    SNDAEMSI_updatedelayline(&d);
    d.mValue = 0;
    out.clear();
    for (int i = 0; i < 7; ++i) out.push_back(SNDAEMSI_updatedelayline(&d));
    EXPECT_EQ(out.back(), 7);
}

TEST_F(ModuleBlockTest, RampJumpsAtTimeZeroAndOtherwiseApproachesWithoutPassing) {
    // The time is 0 and the target 500, so the output is at the target on the first tick. The rate
    // is a multiplier in which 4096 stands for normal speed, as the doubled 8192 further down
    // shows.
    RAMPSTATE r{0, 0, 0, 0, 0, 4096, 500};
    EXPECT_EQ(SNDAEMSI_updateramp(&r), 500);
    EXPECT_EQ(SNDAEMSI_updateramp(&r), 500);
    r.mTime = 100; // 5 ticks from 500 to 0
    r.mTarget = 0;
    std::vector<s32> out;
    for (int i = 0; i < 7; ++i) out.push_back(SNDAEMSI_updateramp(&r));
    EXPECT_EQ(out, (std::vector<s32>{400, 300, 200, 100, 0, 0, 0}));
    // The distance of 100 over 5 ticks is 20 a tick, doubled by the rate to 40. The third step
    // would reach 120 and is stopped at 100.
    r.mTarget = 100;
    r.mRate = 8192; // twice as fast
    out.clear();
    for (int i = 0; i < 4; ++i) out.push_back(SNDAEMSI_updateramp(&r));
    EXPECT_EQ(out, (std::vector<s32>{40, 80, 100, 100}));
}

// These are the inputs where plain C++ signed arithmetic is undefined, and where some processors
// trap: overflow, division by zero and INT_MIN divided by -1. The blocks must give a fixed result
// for each. Division truncates toward zero, so -7 / 2 is -3 with remainder -1.
TEST_F(ModuleBlockTest, ArithmeticWrapsAndDividesByZeroToZero) {
    struct Case {
        AemsFunction mFn;
        s32 mA, mB, mOut;
    } cases[] = {
        {kFnSubtract, INT_MIN, 1, INT_MAX}, {kFnMultiply, 65536, 65536, 0}, {kFnDivide, -7, 2, -3},
        {kFnDivide, 5, 0, 0}, {kFnDivide, INT_MIN, -1, INT_MIN}, {kFnModulo, -7, 2, -1}, {kFnModulo, 5, 0, 0},
        {kFnModulo, INT_MIN, -1, 0}, {kFnMin2, 3, -3, -3}, {kFnMax2, 3, -3, 3}, {kFnAdd2, INT_MAX, 1, INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(sndaemsfuncs[c.mFn].mName);
        TWOSTATE s{c.mA, c.mB};
        EXPECT_EQ(sndaemsfuncs[c.mFn].mUpdate(&s), c.mOut);
    }
    SCALE2STATE s{0.5f, 3, 3};
    EXPECT_EQ(sndaemsfuncs[kFnScale2].mUpdate(&s), 5); // 4.5 rounds away from zero
}

// A graph: counter 0..3 driving a scale-1 table; the table's input is wired
// from the counter's output.
struct Graph {
    // Header, nodes and wires follow one another without gaps, 8 bytes, then 12 for each node and
    // 4 for the wire. The fault offsets expected further down count on this layout: node 0 is at
    // 8, node 1 at 20 and the wire at 32.
    AemsGraphHeader mHead;
    AemsNode mNodes[2];
    AemsWire mWires[1];
};
// The two records and then one output word for each node. The graph refers to all of them by byte
// offset from the start of this struct.
struct Instance {
    COUNTERSTATE mCounter;
    TABLESTATE mTable;
    s32 mOutputs[2];
};
// Both are globals, as gTables is, because the table record reaches its table through a 4-byte
// pointer. Running the graph writes to the instance, so MakeInstance has to be called before each
// use.
Table gGraphTable;
Instance gInstance;

Graph MakeGraph() {
    Graph g{};
    g.mHead = {2, 1, sizeof(Instance)};
    // The state and output offsets count from the start of the instance. The last two numbers are
    // the node's first wire and its wire count, so the counter has none and the table takes wire
    // 0.
    g.mNodes[0] = {kFnCounter, offsetof(Instance, mCounter), sizeof(COUNTERSTATE), offsetof(Instance, mOutputs), 0, 0};
    g.mNodes[1] = {kFnTable, offsetof(Instance, mTable), sizeof(TABLESTATE), offsetof(Instance, mOutputs) + 4, 0, 1};
    // The source is a node index, while the target offset counts from the start of the receiving
    // node's record, not from the instance.
    g.mWires[0] = {0, offsetof(TABLESTATE, mInput)};
    return g;
}
void MakeInstance() {
    gGraphTable = {{1, 0, 4, 0, 3, 1.0f}, {10, 20, 30, 40}};
    gInstance = Instance{};
    gInstance.mCounter = {0, 3, 0, 1, {}, 1, -1};
    gInstance.mTable.mTable.Set(&gGraphTable.mHead);
    gInstance.mTable.mLastInput = INT_MIN;
}

TEST_F(ModuleBlockTest, GraphRunsItsNodesInOrderThroughItsWires) {
    Graph g = MakeGraph();
    MakeInstance();
    DataFault fault;
    ASSERT_TRUE(CheckModuleGraph(&g, sizeof g, &gInstance, sizeof gInstance, &gGraphTable, sizeof gGraphTable, &fault))
        << fault.mText;
    // The counter gives 1, 2, 3, 0, 1, and the table turns these into 20, 30, 40, 10, 20 within
    // the same tick. If the table ran before the counter, its output would lag by one tick.
    std::vector<s32> out;
    for (int i = 0; i < 5; ++i) {
        RunModuleGraph(&g, reinterpret_cast<u8*>(&gInstance));
        out.push_back(gInstance.mOutputs[1]);
    }
    EXPECT_EQ(out, (std::vector<s32>{20, 30, 40, 10, 20}));
}

// Each case makes one edit to a fresh graph that passes the check when left alone, so the refusal
// can only come from that edit. The expected offset is that of the field or entry at fault,
// counted from the start of the graph, and the text fragment tells apart faults reported at the
// same offset.
TEST_F(ModuleBlockTest, GraphCheckRefusesWhatWouldReachOutsideItsInstance) {
    struct Case {
        const char* mWhat;
        void (*mBreak)(Graph&);
        u64 mOffset;
        const char* mFault;
    } cases[] = {
        {"unknown block", [](Graph& g) { g.mNodes[0].mFunction = 40; }, 8, "cannot run"},
        {"too many nodes", [](Graph& g) { g.mHead.mNodeCount = 3; }, 0, "need"},
        {"instance too big", [](Graph& g) { g.mHead.mInstanceSize = 1000; }, 4, "exceeds"},
        {"state outside", [](Graph& g) { g.mNodes[1].mStateSize = 200; }, 22, "outside"},
        {"state overlapping", [](Graph& g) { g.mNodes[1].mStateOffset = 20; }, 22, "overlaps"},
        {"record too small", [](Graph& g) { g.mNodes[0].mStateSize = 20; }, 8, "does not fit"},
        {"output inside a record", [](Graph& g) { g.mNodes[0].mOutputOffset = 24; }, 14, "output"},
        {"wire past the list", [](Graph& g) { g.mNodes[1].mWireCount = 2; }, 28, "wires"},
        {"wire from no node", [](Graph& g) { g.mWires[0].mSourceNode = 2; }, 32, "from node"},
        {"wire into the table pointer", [](Graph& g) { g.mWires[0].mTargetOffset = 0; }, 34, "no input"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        Graph g = MakeGraph();
        MakeInstance();
        c.mBreak(g);
        DataFault fault;
        EXPECT_FALSE(CheckModuleGraph(&g, sizeof g, &gInstance, sizeof gInstance, &gGraphTable, sizeof gGraphTable, &fault));
        EXPECT_EQ(fault.mOffset, c.mOffset);
        EXPECT_NE(std::string(fault.mText).find(c.mFault), std::string::npos) << fault.mText;
    }
    // The graph itself is intact here. Only the size given for the table data is cut to 8 bytes,
    // so the check must also follow the record's pointer and compare the table's extent with that
    // size.
    Graph g = MakeGraph();
    MakeInstance();
    DataFault fault;
    EXPECT_FALSE(CheckModuleGraph(&g, sizeof g, &gInstance, sizeof gInstance, &gGraphTable, 8, &fault));
    EXPECT_NE(std::string(fault.mText).find("table lies outside"), std::string::npos) << fault.mText;
}

} // namespace

namespace {

// A record of up to 16 words, built word by word; byte fields are written
// over the words they share.
struct Words {
    s32 mW[16] = {};
    void* Data() { return mW; }
};
// The count goes over the first byte of word 0, which is why the lists below start with a 0 as a
// placeholder. The block's values begin at word 1.
Words Counted(u8 count, std::initializer_list<s32> words) {
    Words w;
    size_t i = 0;
    for (s32 v : words) w.mW[i++] = v;
    std::memcpy(w.mW, &count, 1);
    return w;
}
s32 FloatBits(float f) {
    s32 v;
    std::memcpy(&v, &f, 4);
    return v;
}

TEST_F(ModuleBlockTest, CountedBlocksReduceTheirValues) {
    struct Case {
        AemsFunction mFn;
        Words mRecord;
        s32 mOut;
    } cases[] = {
        {kFnMin, Counted(3, {0, 5, -2, 9}), -2},
        {kFnMax, Counted(3, {0, 5, -2, 9}), 9},
        {kFnMin, Counted(1, {0, 5, -2}), 5}, // a count below 2 gives the first
        {kFnAdd, Counted(3, {0, INT_MAX, 1, 2}), INT_MIN + 2},
        {kFnScale, Counted(2, {0, FloatBits(0.25f), 3, 6}), 5}, // 4.5 away from zero
        {kFnAddMax, Counted(2, {0, 10, 7, 8}), 10},
        {kFnAddMax, Counted(2, {0, 100, 7, 8}), 15},
        {kFnSubtractMin, Words{{-1, 3, 10}}, -1},
        {kFnMultiplyMax, Words{{50, 6, 7}}, 42},
        {kFnMultiplyMax, Words{{40, 6, 7}}, 40},
        {kFnMerge, Counted(3, {0, 0, 0, 4}), 1},
        {kFnMerge, Counted(2, {0, 0, 0, 4}), 0}, // the set word is past the count
        {kFnMux, Counted(3, {0, 2, 10, 20, 30}), 20},
        {kFnMux, Counted(3, {0, 4, 10, 20, 30}), 0},
        {kFnMux, Counted(3, {0, 0, 10, 20, 30}), 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(sndaemsfuncs[c.mFn].mName);
        ASSERT_TRUE(sndaemsfuncs[c.mFn].mCheck(c.mRecord.Data(), sizeof c.mRecord));
        EXPECT_EQ(sndaemsfuncs[c.mFn].mUpdate(c.mRecord.Data()), c.mOut);
    }
    // Forty words of 4 bytes would need 160 bytes, and the record has 64. The check has to catch
    // this, because the update takes only a pointer and cannot know the size.
    Words tooMany = Counted(40, {});
    EXPECT_FALSE(sndaemsfuncs[kFnAdd].mCheck(tooMany.Data(), sizeof tooMany)) << "a count past the record is refused";
}

TEST_F(ModuleBlockTest, TriggersFireOnceAndReArmAsTold) {
    // The trigger band is 10 to 20 and the re-arm band 0 to 30, and the block starts armed. The
    // second 15 is inside both bands but does not re-arm, as the input must first leave the
    // trigger band.
    RANGETRIGSTATE r{10, 20, 0, 30, 1, 0, {}, 5};
    std::vector<s32> out;
    for (s32 in : {5, 15, 15, 25, 15, 40, 15}) {
        r.mInput = in;
        out.push_back(sndaemsfuncs[kFnRangeTrig].mUpdate(&r));
    }
    // Fires on entry, re-arms only from inside the re-arm band (25, not 40).
    EXPECT_EQ(out, (std::vector<s32>{0, 1, 0, 0, 1, 0, 0}));

    // One tick of trigger is enough: it comes on the second update, and the single pulse follows
    // three updates later although the trigger is back at 0.
    DELAYTRIGSTATE d{-1, 0, {}, 0, 60}; // three 20-unit ticks
    out.clear();
    for (s32 trig : {0, 1, 0, 0, 0, 0, 0}) {
        d.mTrigger = trig;
        out.push_back(sndaemsfuncs[kFnDelayTrig].mUpdate(&d));
    }
    EXPECT_EQ(out, (std::vector<s32>{0, 0, 0, 0, 1, 0, 0}));

    // The inputs offset counts from the start of the record: 8 bytes of head and three 4-byte
    // values put the inputs at 20.
    struct {
        STATEGENSTATE mHead;
        s32 mValues[3];
        s32 mInputs[3];
    } g{{20, 3, 0, -1}, {100, 200, 300}, {0, 0, 0}};
    ASSERT_TRUE(sndaemsfuncs[kFnStateGen].mCheck(&g, sizeof g));
    EXPECT_EQ(sndaemsfuncs[kFnStateGen].mUpdate(&g), -1) << "none set: unchanged";
    // With two inputs set at once the lower one wins, so the output is 200 and not 300.
    g.mInputs[1] = g.mInputs[2] = 1;
    EXPECT_EQ(sndaemsfuncs[kFnStateGen].mUpdate(&g), 200);
    g.mHead.mInputsOffset = 8; // the inputs over the values
    EXPECT_FALSE(sndaemsfuncs[kFnStateGen].mCheck(&g, sizeof g));

    // The index counts from 1, so 2 writes the second output. The block remembers which output it
    // wrote, clears it when the index moves, and with an index past the count, such as 9, clears
    // it and writes nothing.
    struct {
        DEMUXSTATE mHead;
        s32 mOut[3];
    } m{{3, 0, {}, 2, 77}, {}};
    sndaemsfuncs[kFnDemux].mUpdate(&m);
    EXPECT_EQ(m.mOut[1], 77);
    m.mHead.mIndex = 3;
    sndaemsfuncs[kFnDemux].mUpdate(&m);
    EXPECT_EQ(m.mOut[1], 0) << "the output chosen last is cleared";
    EXPECT_EQ(m.mOut[2], 77);
    m.mHead.mIndex = 9;
    sndaemsfuncs[kFnDemux].mUpdate(&m);
    EXPECT_EQ(m.mOut[2], 0);
}

TEST_F(ModuleBlockTest, OscillatorWaveformsAndPhaseWrap) {
    struct Case {
        u8 mWave;
        float mPhase;
        s32 mOut;
    } cases[] = {
        {0, 0.25f, 1000}, {0, 0.75f, -1000}, {1, 0.4f, 0}, {1, 0.5f, 1000}, {2, 0.3f, 300},
        {3, 0.25f, 500},  {3, 0.75f, 500},   {3, 0.5f, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mWave) << " at " << c.mPhase);
        // The period is 100 and the amplitude 1000. The output is taken at the phase the tick
        // starts with, and the phase then advances by 20 / 100 = 0.2.
        OSCILLATORSTATE o{c.mWave, {}, c.mPhase, 100, 1000};
        EXPECT_NEAR(SNDAEMSI_updateoscillator(&o), c.mOut, 1);
        EXPECT_FLOAT_EQ(o.mPhase, c.mPhase + 0.2f >= 1.0f ? c.mPhase - 0.8f : c.mPhase + 0.2f);
    }
    OSCILLATORSTATE still{2, {}, 0.5f, 0, 1000};
    EXPECT_EQ(SNDAEMSI_updateoscillator(&still), 0) << "no period: silent";
}

u8 gWeights[kWeightsAt + 3]; // static: the record's table slot holds 32 bits

TEST_F(ModuleBlockTest, WeightedRandomPicksByWeight) {
    u8* table = gWeights;
    // Only the middle of the three weights is set, the others being zero as static storage, so
    // each draw must pick index 1, and the base of 5 makes that 6.
    table[kWeightsAt + 1] = 100;
    RANDOMWEIGHTEDSTATE w{{}, 5, 3, -1, 1};
    w.mWeights.Set(table);
    for (int i = 0; i < 20; ++i) ASSERT_EQ(sndaemsfuncs[kFnRandomWeighted].mUpdate(&w), 6);
    table[kWeightsAt + 1] = 0; // no weights: the output stays
    w.mOutput = 42;
    EXPECT_EQ(sndaemsfuncs[kFnRandomWeighted].mUpdate(&w), 42);
}

} // namespace
