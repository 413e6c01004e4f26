// Compiled expressions (operations, functions, the check made when their
// block loads), stimulus filters and the query registry.
#include "sim/events/expression.h"

#include "sim/events/event_data.h"
#include "sim/events/event_query.h"
#include "sim/events/event_seq_internal.h"
#include "sim/events/seq_test_util.h"
#include "sim/events/stimulus_filter.h"
#include "sim/sim/sim_system.h"
#include "tools/events/event_seq_writer.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

// Named, not anonymous: in a unity batch its names stay apart from the other
// files', and GCC takes no fixture of it for a type of internal linkage.
namespace expression_test {

using EventSys::Data::Expression;
using EventSys::Internal::ExprValType;

// Operand words are raw bits, so a float has to be written into them as its bit pattern.
u32 Bits(float f) { return std::bit_cast<u32>(f); }

class Expressions : public ::testing::Test {
protected:
    // Runs before each test, which therefore builds its blocks from freshly reset memory.
    void SetUp() override {
        SeqTest::Start();
        SeqTest::LowMemory::Reset();
    }

    // Makes no check, so that tests can also build expressions that must be refused.
    static const Expression* Make(const std::vector<u8>& codes, const std::vector<u32>& operands) {
        return reinterpret_cast<const Expression*>(SeqTest::LowMemory::Copy(kltools::WriteExpression(codes, operands)));
    }
    // Checks, then runs, an expression without variables.
    static ExprValType Run(const std::vector<u8>& codes, const std::vector<u32>& operands) {
        const Expression* e = Make(codes, operands);
        DataFault fault;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has
        // to return one.
        EXPECT_TRUE(EventSys::Data::ValidateExpression(e, u32(EventSys::Data::ExpressionSize(codes.size(), operands.size())), &fault))
            << fault.mText;
        // The lookup is null, so codes given to Run must not push a variable (code 2).
        return EventSys::Internal::EvaluateExpression(e, nullptr, nullptr, nullptr);
    }
};

// The same hash the library uses for its keys, so a call's operand word finds its function.
u32 Fn(const char* name) { return EventSys::Hash32(name).GetValue(); }

TEST_F(Expressions, OperationsReadTheirOperandsInOrder) {
    const u32 K1 = 0x12345678u;
    const u32 K2 = 0x7FC0BEEFu; // a NaN pattern: any float handling would disturb it
    struct Case {
        const char* what;
        std::vector<u8> codes;
        std::vector<u32> operands;
        // Results are compared as bits, not as floats: a NaN pattern would be unequal to itself as
        // a float, and here it has to come through exactly.
        u32 bits;
    } cases[] = {
        {"equal", {1, 1, 12}, {Bits(2.0f), Bits(2.0f)}, Bits(1.0f)},
        {"13 is equality too", {1, 1, 13}, {Bits(2.0f), Bits(2.0f)}, Bits(1.0f)},
        {"13 of unequal values", {1, 1, 13}, {Bits(2.0f), Bits(3.0f)}, Bits(0.0f)},
        {"choice passes K2's bits", {1, 1, 1, 18}, {Bits(0.0f), K1, K2}, K2},
        {"choice passes K1's bits", {1, 1, 1, 18}, {Bits(1.0f), K1, K2}, K1},
        {"a push moves bits untouched", {1}, {K2}, K2},
        {"a - b", {1, 1, 4}, {Bits(5.0f), Bits(3.0f)}, Bits(2.0f)},
        {"a / b", {1, 1, 6}, {Bits(1.0f), Bits(4.0f)}, Bits(0.25f)},
        {"a ^ b", {1, 1, 7}, {Bits(2.0f), Bits(10.0f)}, Bits(1024.0f)},
        {"negate", {1, 8}, {Bits(3.0f)}, Bits(-3.0f)},
        {"not of 0", {1, 9}, {Bits(0.0f)}, Bits(1.0f)},
        {"not of 2", {1, 9}, {Bits(2.0f)}, Bits(0.0f)},
        {"and", {1, 1, 10}, {Bits(1.0f), Bits(0.0f)}, Bits(0.0f)},
        {"or", {1, 1, 11}, {Bits(1.0f), Bits(0.0f)}, Bits(1.0f)},
        {"a < b", {1, 1, 14}, {Bits(1.0f), Bits(2.0f)}, Bits(1.0f)},
        {"a <= b", {1, 1, 15}, {Bits(2.0f), Bits(2.0f)}, Bits(1.0f)},
        {"a > b", {1, 1, 16}, {Bits(1.0f), Bits(2.0f)}, Bits(0.0f)},
        {"a >= b", {1, 1, 17}, {Bits(2.0f), Bits(2.0f)}, Bits(1.0f)},
        {"NaN is unequal to itself", {1, 1, 12}, {K2, K2}, Bits(0.0f)},
        {"0 and codes above 22 do nothing", {1, 0, 23, 255}, {Bits(7.0f)}, Bits(7.0f)},
        {"round 2.5", {1, 19}, {Bits(2.5f), Fn("round")}, Bits(3.0f)},
        {"round -2.5", {1, 19}, {Bits(-2.5f), Fn("round")}, Bits(-3.0f)},
        {"round -1.2", {1, 19}, {Bits(-1.2f), Fn("round")}, Bits(-1.0f)},
        {"mod keeps the sign of the first", {1, 1, 20}, {Bits(-7.0f), Bits(3.0f), Fn("mod")}, Bits(-1.0f)},
        {"hypot3d", {1, 1, 1, 21}, {Bits(1.0f), Bits(2.0f), Bits(2.0f), Fn("hypot3d")}, Bits(3.0f)},
        {"a function the library lacks", {1, 19}, {Bits(2.0f), Fn("cbrt")}, Bits(0.0f)},
        {"a name under the wrong count", {1, 1, 20}, {Bits(2.0f), Bits(2.0f), Fn("round")}, Bits(0.0f)},
        {"the top is the result", {1, 1}, {Bits(1.0f), Bits(9.0f)}, Bits(9.0f)},
    };
    // The operands are chosen so that a swap would show: 5 - 3 gives 2 and not -2, 1 / 4 gives
    // 0.25 and not 4, and 2 ^ 10 gives 1024 where 10 ^ 2 would give 100. In the calls, the
    // function's key stands behind the pushed values because the call takes its word last.
    for (const Case& c : cases) EXPECT_EQ(Run(c.codes, c.operands).mBits, c.bits) << c.what;

    // atan2 takes (y, x): the point (0, 1) lies a quarter turn round.
    EXPECT_FLOAT_EQ(Run({1, 1, 20}, {Bits(1.0f), Bits(0.0f), Fn("atan2")}).AsFloat(), float(M_PI / 2));
}

TEST_F(Expressions, TheLibraryHoldsItsTwentyTwoFunctions) {
    struct Case {
        const char* name;
        u32 args;
        // Three places are enough for the longest argument list in the table; places not listed
        // are 0.
        float in[3];
        float out;
    } cases[] = {
        {"sin", 1, {0.0f}, 0.0f},      {"cos", 1, {0.0f}, 1.0f},        {"tan", 1, {0.0f}, 0.0f},
        {"asin", 1, {1.0f}, float(M_PI / 2)}, {"acos", 1, {1.0f}, 0.0f}, {"atan", 1, {1.0f}, float(M_PI / 4)},
        {"sinh", 1, {0.0f}, 0.0f},     {"cosh", 1, {0.0f}, 1.0f},       {"tanh", 1, {0.0f}, 0.0f},
        {"exp", 1, {1.0f}, float(M_E)}, {"log", 1, {1.0f}, 0.0f},       {"log10", 1, {1000.0f}, 3.0f},
        {"sqrt", 1, {16.0f}, 4.0f},    {"ceil", 1, {1.2f}, 2.0f},       {"floor", 1, {-1.2f}, -2.0f},
        {"abs", 1, {-4.0f}, 4.0f},     {"round", 1, {0.5f}, 1.0f},      {"atan2", 2, {0.0f, 1.0f}, 0.0f},
        {"mod", 2, {7.0f, 3.0f}, 1.0f}, {"pow", 2, {3.0f, 2.0f}, 9.0f}, {"hypot", 2, {3.0f, 4.0f}, 5.0f},
        {"hypot3d", 3, {2.0f, 3.0f, 6.0f}, 7.0f},
    };
    for (const Case& c : cases) {
        EventSys::Internal::ExprFunction f = EventSys::Internal::FindFunction(Fn(c.name), c.args);
        // ASSERT ends the test here, since the next line would call through a null pointer.
        ASSERT_NE(f, nullptr) << c.name;
        // Allows a few units in the last place, as values such as half of pi are rounded on both
        // sides.
        EXPECT_FLOAT_EQ(f(c.in), c.out) << c.name;
    }
    // None takes zero or four arguments.
    for (const Case& c : cases) {
        // 0 and 4 are valid counts, so these calls search real but empty tables and are not turned
        // away by the range check.
        EXPECT_EQ(EventSys::Internal::FindFunction(Fn(c.name), 0), nullptr) << c.name;
        EXPECT_EQ(EventSys::Internal::FindFunction(Fn(c.name), 4), nullptr) << c.name;
    }
}

// The operand words may be plain numbers such as 1 and 2 here: the check counts them and does not
// look at their values.
TEST_F(Expressions, AnExpressionThatWouldLeaveItsArraysIsRefused) {
    std::vector<u8> full(128, 1);       // 128 pushes: the stack's exact size
    std::vector<u32> fullOperands(128, Bits(1.0f));
    std::vector<u8> over(129, 1);
    // One operand for each push, so the case is refused for the stack's depth and not for missing
    // operand words.
    std::vector<u32> overOperands(129, Bits(1.0f));
    std::vector<u8> fullThenSum = full;
    // Code 3 adds two values into one, so 127 sums bring the 128 values down to 128 - 127 = 1.
    fullThenSum.insert(fullThenSum.end(), 127, 3);
    struct Case {
        const char* what;
        std::vector<u8> codes;
        std::vector<u32> operands;
        int sizeChange; // bytes given beyond (or short of) what the counts need
        const char* fault; // null: accepted
    } cases[] = {
        {"a well-formed sum", {1, 1, 3}, {1, 2}, 0, nullptr},
        {"128 values and their sum", fullThenSum, fullOperands, 0, nullptr},
        {"more than one value left", {1, 1}, {1, 2}, 0, nullptr},
        {"no operation", {}, {}, 0, "leaves no value"},
        {"a sum of one value", {1, 3}, {1}, 0, "takes 2 values, the stack holds 1"},
        {"a choice of two", {1, 1, 18}, {1, 2}, 0, "takes 3 values"},
        {"a four-argument call on three", {1, 1, 1, 22}, {1, 2, 3, 4}, 0, "takes 4 values"},
        {"a push without its operand", {1, 1}, {1}, 0, "reads past the 1 operand words"},
        {"a call without its key", {1, 19}, {1}, 0, "reads past"},
        {"a 129th value", over, overOperands, 0, "past the 128-value stack"},
        {"codes cut short", {1, 1, 3}, {1, 2}, -1, "needs 19 bytes, has 18"},
        {"counts beyond the bytes", {1}, {1}, -12, "shorter than its 8-byte head"},
    };
    for (const Case& c : cases) {
        const Expression* e = Make(c.codes, c.operands);
        // The memory holds the whole expression and just the stated size changes. Codes 1, 1, 3
        // with two operands need 8 + 8 + 3 = 19 bytes, so -1 states 18; one code with one operand
        // needs 13, so -12 states 1, which is less than the head.
        const u32 size = u32(EventSys::Data::ExpressionSize(c.codes.size(), c.operands.size()) + c.sizeChange);
        DataFault fault;
        const bool ok = EventSys::Data::ValidateExpression(e, size, &fault);
        EXPECT_EQ(ok, c.fault == nullptr) << c.what << ": " << fault.mText;
        if (c.fault) {
            // Looks for part of the message, so a case refused for some other reason than the
            // intended one still fails.
            EXPECT_NE(std::string(fault.mText).find(c.fault), std::string::npos) << c.what << ": " << fault.mText;
        }
    }
}

TEST_F(Expressions, QueriesAreFoundByKey) {
    // The printed key binds; it is the name's hash.
    EXPECT_EQ(EventSys::Query::kQSimTime, EventSys::Hash32("QSimTime").GetValue());
    EXPECT_EQ(EventSys::Query::LookupQueryFunc(EventSys::Query::kQSimTime), &EventSys::Query::QSimTime);
    EXPECT_EQ(EventSys::Query::LookupQueryFunc(0x12345678u), nullptr);

    // The time is global state, so it is saved here and put back at the end for the tests that
    // follow.
    const float saved = Sim::Internal::mTime;
    Sim::Internal::mTime = 42.5f;
    // The second value is a marker. The query is offered room for two values but writes one, so
    // the 7 must still be there afterwards.
    float out[2] = {0.0f, 7.0f};
    const u32 block = EventSys::Query::kQSimTime;
    EXPECT_TRUE(EventSys::Query::Invoke(EventSys::Query::kQSimTime, nullptr, nullptr, &block, 2, out));
    EXPECT_EQ(out[0], 42.5f);
    EXPECT_EQ(out[1], 7.0f);
    // Another marker: an unknown key must return false and leave the output as it was.
    out[0] = 1.0f;
    EXPECT_FALSE(EventSys::Query::Invoke(0x12345678u, nullptr, nullptr, &block, 1, out));
    EXPECT_EQ(out[0], 1.0f);
    Sim::Internal::mTime = saved;
}

using Builder = kltools::EventSeqBuilder;

// A filter entry resolved in a block of its own; null when refused.
struct FilterBlock {
    // Stays null if the block or the filter in it is refused; mFault then holds the reason.
    const EventSys::Data::StimulusFilter* mFilter = nullptr;
    DataFault mFault;
};

// Takes a filter the way a loaded one goes: written into a block, deserialized, then checked while
// its references are resolved. The filter returned points into the copied block and not into the
// local byte vector, so callers can use it after the return.
FilterBlock ResolveFilter(const std::vector<Builder::Variable>& variables, const std::vector<u8>& codes,
                          const std::vector<u32>& operands, int truncate = 0) {
    Builder b;
    b.AddFilter(variables, codes, operands);
    kltools::EventBlockGroup root = b.Group();
    // Cuts the payload before the block is written, so the block around it is still well formed
    // and the filter's own check has to find the loss.
    if (truncate) root.mEntries[0].mPayload.resize(root.mEntries[0].mPayload.size() - truncate);
    std::vector<u8> bytes = kltools::WriteEventBlock(root);
    u8* block = SeqTest::LowMemory::Copy(bytes);
    FilterBlock out;
    auto* g = EventSys::Pipe::Group::Deserialize(block, u32(bytes.size()), true, 0, &out.mFault);
    if (g == nullptr) return out;
    // Has to exist before ResolveTagReferences runs, since the faults found there are read from it
    // afterwards.
    EventSys::Data::SeqCheck::Scope check(block, u32(bytes.size()));
    EventSys::Data::ResolveTagReferences(g, 0);
    if (check.Failed()) {
        out.mFault = check.Fault();
        return out;
    }
    out.mFilter = static_cast<const EventSys::Data::StimulusFilter*>(g->GetData(0)->GetPayload());
    return out;
}

// The filtered key of a stimulus, as a state's filter makes it (no contexts).
u32 Filtered(const EventSys::Data::StimulusFilter* filter, u32 stimulus) {
    // Starts at zero, so a place that no variable fills reads as 0.
    ExprValType values[EventSys::Data::kFilterValueCount] = {};
    for (u32 i = 0; i < filter->mNumVariables; ++i) {
        const auto& v = filter->GetVariables()[i];
        // A query key of 0 marks the variable that receives the stimulus; the others are filled by
        // their query, starting at their first value.
        if (v.mQueryKey == 0)
            values[v.mFirstValue] = ExprValType::FromBits(stimulus);
        else
            EventSys::Query::Invoke(v.mQueryKey, nullptr, nullptr, filter->GetParameters(v), v.mNumValues,
                                    &values[v.mFirstValue]);
    }
    return EventSys::Internal::EvaluateExpression(filter->GetExpression(), &StimulusFilterLookup, filter, values).mBits;
}

// Freely chosen keys; what matters is that a variable and the expression's operand use the same
// one.
const u32 kStimulusVar = 0x5555u;
const u32 kTimeVar = 0x7777u;

TEST_F(Expressions, AFilterOfTheStimulusVariablePassesTheStimulusThrough) {
    // The variable's value is put in place 3 and not 0, so the test also shows that the lookup
    // goes by the variable's first value.
    FilterBlock f = ResolveFilter({{0, kStimulusVar, 3, 1, {}}}, {2}, {kStimulusVar});
    ASSERT_NE(f.mFilter, nullptr) << f.mFault.mText;
    EXPECT_EQ(Filtered(f.mFilter, 0xDEADBEEFu), 0xDEADBEEFu);
    // A NaN pattern, which would show whether the key had been handled as a float on its way.
    EXPECT_EQ(Filtered(f.mFilter, 0x7FC00001u), 0x7FC00001u);
}

TEST_F(Expressions, FilterVariablesAreFoundInTreeOrder) {
    // Seven variables, each holding two values; the writer lays them out as an implicit tree.
    std::vector<Builder::Variable> variables;
    // Keys 100 to 700 with first values 0, 2, 4 and so on up to 12, so the ranges touch without
    // overlapping.
    for (u32 k = 1; k <= 7; ++k) variables.push_back({0, k * 100, (k - 1) * 2, 2, {}});
    // The expression is there because a filter without one is refused; this test calls the lookup
    // directly and does not run it.
    FilterBlock f = ResolveFilter(variables, {2}, {400});
    ASSERT_NE(f.mFilter, nullptr) << f.mFault.mText;
    ExprValType values[EventSys::Data::kFilterValueCount];
    // Every place holds its own number plus 1000, so a wrong result tells which place was read.
    for (u32 i = 0; i < 64; ++i) values[i] = ExprValType::FromBits(1000 + i);
    // For k = 3 the key 300 owns places 4 and 5, giving 1004 and 1005. Index 2 would reach place
    // 6, which belongs to key 400, so the 0 expected there shows that the count is respected.
    for (u32 k = 1; k <= 7; ++k) {
        EXPECT_EQ(StimulusFilterLookup(k * 100, 0, f.mFilter, values).mBits, 1000 + (k - 1) * 2) << k;
        EXPECT_EQ(StimulusFilterLookup(k * 100, 1, f.mFilter, values).mBits, 1001 + (k - 1) * 2) << k;
        EXPECT_EQ(StimulusFilterLookup(k * 100, 2, f.mFilter, values).mBits, 0u) << "past the count, " << k;
    }
    // This key lies between two existing ones, so the search has to go down into the tree and end
    // without a match.
    EXPECT_EQ(StimulusFilterLookup(450, 0, f.mFilter, values).mBits, 0u);
}

// The codes push the time and 5, compare them, push late and early, and choose. At time 3 the
// comparison gives 0 and early is taken; at 7 it gives 1 and late is taken. The filter is resolved
// once and run twice, so a time stored at resolving would fail the test.
TEST_F(Expressions, QSimTimeReadsTheTimeWhenTheFilterRuns) {
    const u32 early = EventSys::Hash32("early").GetValue();
    const u32 late = EventSys::Hash32("late").GetValue();
    // time > 5 ? late : early
    FilterBlock f = ResolveFilter({{0, kStimulusVar, 0, 1, {}},
                                   {EventSys::Query::kQSimTime, kTimeVar, 1, 1, SeqTest::U32Bytes({EventSys::Query::kQSimTime})}},
                                  {2, 1, 16, 1, 1, 18}, {kTimeVar, Bits(5.0f), late, early});
    ASSERT_NE(f.mFilter, nullptr) << f.mFault.mText;
    const float saved = Sim::Internal::mTime;
    Sim::Internal::mTime = 3.0f;
    // The stimulus passed is of no account, as the expression does not read its variable.
    EXPECT_EQ(Filtered(f.mFilter, 1), early);
    Sim::Internal::mTime = 7.0f;
    EXPECT_EQ(Filtered(f.mFilter, 1), late);
    Sim::Internal::mTime = saved;
}

// Variables are refused by the range they claim: 60 with a count of 4 ends at place 63 and fits,
// while 61 ends at 64 and does not. A first value of 64 is refused even with a count of 0. For the
// huge count, 2 + 0xFFFFFFFF would wrap to 1 in 32 bits and look harmless, so the check must not
// add that way.
TEST_F(Expressions, AFilterThatWouldLeaveItsArraysIsRefusedWhenResolved) {
    const std::vector<u8> param = SeqTest::U32Bytes({EventSys::Query::kQSimTime});
    struct Case {
        const char* what;
        std::vector<Builder::Variable> variables;
        std::vector<u8> codes;
        std::vector<u32> operands;
        // Bytes cut from the payload's end. The parameter block is one 4-byte word, so cutting 4
        // leaves its variable pointing past the end.
        int truncate;
        const char* fault;
    } cases[] = {
        {"values 60..63", {{0, 1, 60, 4, {}}}, {2}, {1}, 0, nullptr},
        {"values 61..64", {{0, 1, 61, 4, {}}}, {2}, {1}, 0, "values 61..64 lie outside the 64-value array"},
        {"a first value of 64", {{0, 1, 64, 0, {}}}, {2}, {1}, 0, "outside the 64-value array"},
        {"a huge count", {{0, 1, 2, 0xFFFFFFFFu, {}}}, {2}, {1}, 0, "outside the 64-value array"},
        {"an empty expression", {{0, 1, 0, 1, {}}}, {}, {}, 0, "leaves no value"},
        {"an expression reading past its operands", {{0, 1, 0, 1, {}}}, {2, 2}, {1}, 0, "reads past"},
        {"a parameter block past the end", {{EventSys::Query::kQSimTime, 1, 0, 1, param}}, {2}, {1}, 4,
         "parameter block at filter offset"},
        {"variables past the end", {{0, 1, 0, 1, {}}, {0, 2, 1, 1, {}}}, {2}, {1}, 28, "filter variables need"},
    };
    for (const Case& c : cases) {
        FilterBlock f = ResolveFilter(c.variables, c.codes, c.operands, c.truncate);
        // A case without an expected fault must resolve; the others must give no filter and,
        // below, the stated reason.
        EXPECT_EQ(f.mFilter != nullptr, c.fault == nullptr) << c.what << ": " << f.mFault.mText;
        if (c.fault) {
            EXPECT_NE(std::string(f.mFault.mText).find(c.fault), std::string::npos) << c.what << ": " << f.mFault.mText;
        }
    }
}

} // namespace expression_test
