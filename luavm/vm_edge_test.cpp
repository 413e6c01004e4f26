// The interpreter where it is easiest to get wrong: the value stack and the
// call records moving while an instruction is half done (every metamethod,
// generator and call deepening the stack, with blocks that always move),
// upvalues closed by errors, tail calls into C and through __call, C-level
// recursion limits, many values through open calls.
#include <gtest/gtest.h>

#include <string>

#include "luavm/vm_test_support.h"

namespace luavm::test {
namespace {

// Runs short Lua programs through RunSource and compares status and printed text with what the
// language rules give. Every program gets a fresh state, so no case sees another's globals. The
// MovingBlocks tests install the recording hooks before a state opens and remove them after it has
// closed, which is why they can expect zero live bytes at the end. Expected messages carry line
// numbers of the Lua source, so adding a line there shifts them.
class MovingBlocks : public ::testing::Test {
protected:
    void SetUp() override {
        InstallRecordingHooks();
        // Must follow the install, which replaces the whole log and would put this flag back to
        // false.
        Hooks().mAlwaysMove = true;
    }
    void TearDown() override {
        RestoreDefaultHooks();
        // The log outlives the switch of hooks, and RunSource has closed its states by now, so
        // each counted block should have been given back.
        EXPECT_EQ(Hooks().mLiveBytes, 0);
    }
};

// deep(n) recurses n Lua frames, so that any metamethod calling it grows the
// stack and the call records while the instruction that called it waits.
constexpr const char* kDeep =
    "local function deep(n) if n == 0 then return 0 end local a, b, c, d = 1, 2, 3, 4 return deep(n - 1) + 1 end\n";

// The + 1 in deep keeps its recursion from being a tail call, so deep(300) holds about 300 Lua
// frames at once. The instruction that was waiting must then finish on the moved stack.
TEST_F(MovingBlocks, StackMovesInsideEveryInstructionThatCalls) {
    struct Case {
        const char* mName;
        const char* mSource;
        const char* mOutput;
    };
    // Concatenation runs from the right: 'b' .. v gives 300, then 'a' .. 300 gives a300. With no
    // __le, a <= a becomes not (a < a); 300 < 0 is false, so true is printed. The generator sees i
    // = 0, 1, 2 and returns 1 0, 2 2 and 3 4.
    const Case kCases[] = {
        {"index", "local t = setmetatable({}, {__index = function(t, k) return deep(300) .. k end}) print(t.x)",
         "300x\n"},
        {"newindex",
         "local log = {} local t = setmetatable({}, {__newindex = function(t, k, v) log[k] = v + deep(300) end}) "
         "t.a = 1 print(log.a)",
         "301\n"},
        {"arith", "local v = setmetatable({}, {__add = function(a, b) return deep(300) + b end}) local x = v + 5 print(x)",
         "305\n"},
        {"unm", "local v = setmetatable({}, {__unm = function(a) return -deep(300) end}) print(-v)", "-300\n"},
        {"concat",
         "local v = setmetatable({}, {__concat = function(a, b) return deep(300) end}) local s = 'a' .. 'b' .. v print(s)",
         "a300\n"},
        {"eq",
         "local mt = {__eq = function(a, b) return deep(300) == 300 end} "
         "local a, b = setmetatable({}, mt), setmetatable({}, mt) print(a == b)",
         "true\n"},
        {"lt", "local mt = {__lt = function(a, b) return deep(300) > 0 end} local a = setmetatable({}, mt) print(a < a)",
         "true\n"},
        {"le_via_lt",
         "local mt = {__lt = function(a, b) return deep(300) < 0 end} local a = setmetatable({}, mt) print(a <= a)",
         "true\n"},
        {"call", "local c = setmetatable({}, {__call = function(self, x) return deep(300) + x end}) print(c(1))",
         "301\n"},
        {"generator",
         "local function gen(s, i) if i < 3 then deep(300) return i + 1, i * 2 end end "
         "local r = '' for a, b in gen, nil, 0 do r = r .. a .. b .. ' ' end print(r)",
         "10 22 34 \n"},
        {"self", "local o = setmetatable({}, {__index = function(t, k) deep(300) return function(s, x) return x end end}) "
                 "print(o:m(7))",
         "7\n"},
        {"settable_in_constructor_args", "local t = {deep(300), deep(200), x = deep(100)} print(t[1], t[2], t.x)",
         "300\t200\t100\n"},
        {"varargs", "local function va(...) deep(300) return arg.n, arg[3] end print(va(1, 2, 3, 4))", "4\t3\n"},
    };
    for (const Case& c : kCases) {
        RunResult r = RunSource(std::string(kDeep) + c.mSource);
        EXPECT_EQ(r.mStatus, 0) << c.mName << ": " << r.mError;
        EXPECT_EQ(r.mOutput, c.mOutput) << c.mName;
    }
}

TEST_F(MovingBlocks, ErrorsCloseUpvaluesAndUnwind) {
    RunResult r = RunSource(
        std::string(kDeep) +
        "local keep\n"
        "local function f() local v = 'captured' keep = function() return v end deep(200) error('x') end\n"
        "print(pcall(f))\n"
        "print(keep())\n"
        "local ok, e = pcall(function() local t = setmetatable({}, {__index = function() deep(300) error('in index') end}) "
        "return t.x end)\n"
        "print(ok, e)\n"
        "print(deep(500))\n");
    EXPECT_EQ(r.mStatus, 0) << r.mError;
    EXPECT_EQ(r.mOutput, "false\ttest:3: x\ncaptured\nfalse\ttest:6: in index\n500\n");
}

// Covers a tail call to a C function, one to a table with __call, which gets the table as an extra
// first argument, and 50000 Lua tail calls that must not pile up frames.
TEST(VmEdges, TailCalls) {
    RunResult r = RunSource(
        "local function viaC(t) return unpack(t) end\n"
        "print(viaC({1, 2, 3}))\n"
        "local callable = setmetatable({}, {__call = function(self, a) return 'called', a end})\n"
        "local function viaCall(x) return callable(x) end\n"
        "print(viaCall(5))\n"
        "local function count(n, acc) if n == 0 then return acc end return count(n - 1, acc + 1) end\n"
        "print(count(50000, 0))\n");
    EXPECT_EQ(r.mStatus, 0) << r.mError;
    EXPECT_EQ(r.mOutput, "1\t2\t3\ncalled\t5\n50000\n");
}

// All 300 values pass through an argument list, the arg table and a result list. copy[301] must be
// nil, so no stray value is added, and the last line cuts 300 results down to two.
TEST(VmEdges, ManyValuesThroughOpenCalls) {
    RunResult r = RunSource(
        "local big = {} for i = 1, 300 do big[i] = i end\n"
        "local function pass(...) return unpack(arg) end\n"
        "local copy = {pass(unpack(big))}\n"
        "local function count(...) return arg.n end\n"
        "print(count(unpack(big)), copy[1], copy[300], copy[301])\n"
        "local a, b = pass(unpack(big)) print(a, b)\n");
    EXPECT_EQ(r.mStatus, 0) << r.mError;
    EXPECT_EQ(r.mOutput, "300\t1\t300\tnil\n1\t2\n");
}

// The handler indexes the same table again, so it never ends by itself. The final print shows the
// state still works after the caught error.
TEST(VmEdges, CLevelRecursionIsBounded) {
    // Each index goes through a C-level call: the limit turns it into an error.
    RunResult r = RunSource(
        "local t = setmetatable({}, {}) getmetatable(t).__index = function(t, k) return t[k] end\n"
        "local ok, e = pcall(function() return t.x end) print(ok, e)\n"
        "print(1 + 1)\n");
    EXPECT_EQ(r.mStatus, 0) << r.mError;
    EXPECT_EQ(r.mOutput, "false\ttest:1: C stack overflow\n2\n");
}

// The 100 string keys make the table grow and are then set to nil. The traversal must skip them
// and count the 7 other keys.
TEST(VmEdges, TableKeysOfEveryKind) {
    RunResult r2 = RunSource(
        "local t, k1, k2 = {}, {}, function() end\n"
        "t[true] = 'b' t[false] = 'f' t[k1] = 'table' t[k2] = 'fn' t[-1] = 'neg' t[1.5] = 'frac' t[1] = 'one'\n"
        "for i = 1, 100 do t['s' .. i] = i end for i = 1, 100 do t['s' .. i] = nil end\n"
        "print(t[true], t[false], t[k1], t[k2], t[-1], t[1.5], t[1], t.s50)\n"
        "local n = 0 for k, v in pairs(t) do n = n + 1 end print(n)\n");
    EXPECT_EQ(r2.mStatus, 0) << r2.mError;
    EXPECT_EQ(r2.mOutput, "b\tf\ttable\tfn\tneg\tfrac\tone\tnil\n7\n");
}

// Strings that read as numbers are accepted for start and step, giving 1, 2, 3. The limit 'x' does
// not convert and has its own message.
TEST(VmEdges, ForLoopCoercionAndErrors) {
    RunResult r = RunSource(
        "local s = '' for i = '1', 3, '1' do s = s .. i end print(s)\n"
        "print(pcall(function() for i = 1, 2, {} do end end))\n"
        "print(pcall(function() for i = 1, 'x' do end end))\n");
    EXPECT_EQ(r.mStatus, 0) << r.mError;
    EXPECT_EQ(r.mOutput,
              // the step is subtracted from the start before the loop, so a bad step fails there
              "123\nfalse\ttest:2: attempt to perform arithmetic on a table value\n"
              "false\ttest:3: `for' limit must be a number\n");
}

}  // namespace
}  // namespace luavm::test
