// Small programs compiled from Lua 5.0 source, loaded and run by the VM: the
// language as the VM executes it, case by case, with what `print` shows.
#include <gtest/gtest.h>

#include <string>

#include "luavm/vm_test_support.h"

namespace luavm::test {
namespace {

// Checks the VM from the outside: a table of short Lua programs is run row by row, and what each
// one prints is compared with the text stored beside it. Rows become separate tests of one
// parameterised suite, named after the row, so a new case needs a new row and nothing else. Rows
// about errors still expect status 0, because their scripts catch the error with pcall and print
// it. Two tests outside the table cover recursion without end, matched only by parts of its
// message, and an error that the script does not catch, which is read from the result's status and
// error text.
struct ProgramCase {
    // Ends up in the test's name, where GoogleTest accepts only letters, digits and underscores
    // and refuses duplicates; hence table_keys_normalise and not a phrase with spaces.
    const char* mName;
    const char* mSource;
    // The whole printed text, with a tab between the values of one print and a newline after each
    // call. The last newline counts too: print(1, 2) has to be written as 1\t2\n.
    const char* mOutput;
};

const ProgramCase kPrograms[] = {
    // Arithmetic is done in 4-byte floats.
    {"arithmetic", "print(1 + 2, 7 - 10, 3 * 4, 10 / 4, -(-3))", "3\t-3\t12\t2.5\t3\n"},
    {"float_precision", "print(16777216 + 1, 0.1 + 0.2, 1 / 3, 2 / 0, -1 / 0)",
     "16777216\t0.30000001192093\t0.33333334326744\tinf\t-inf\n"},
    {"string_to_number", "print('10' + 5, '3' * '4', ' 0x10 ' + 0, '1e2' / 4)", "15\t12\t16\t25\n"},
    {"number_to_string", "print(10 .. 20, 1.5 .. '', 0.1 .. '', 1e20 .. '')", "1020\t1.5\t0.10000000149012\t1.0000000200409e+20\n"},
    {"concat_chain", "local a, b = 'x', 2 local s = 'a' .. 'b' .. a .. b .. 2.5 print(s, '' .. 'y', 'y' .. '')",
     "abx22.5\ty\ty\n"},
    {"string_compare",
     "print('a' < 'b', 'abc' < 'abd', 'a' < 'aa', 'Z' < 'a', '' < 'a', 'b' <= 'b', 'b' > 'a', 'a\\0b' < 'a\\0c')",
     "true\ttrue\ttrue\ttrue\ttrue\ttrue\ttrue\ttrue\n"},
    {"equality", "local t = {} print(1 == 1, 'a' == 'a', {} == {}, t == t, nil == false, 1 == '1', 'a\\0b' == 'a\\0b')",
     "true\ttrue\tfalse\ttrue\tfalse\tfalse\ttrue\n"},
    {"logic", "print(nil or 'd', false and 1, 1 and 2, not nil, not 0, nil and nil or 'e')",
     "d\tfalse\t2\ttrue\tfalse\te\n"},
    {"globals", "x = 5 y = x * 2 print(x, y, z)", "5\t10\tnil\n"},
    // Tables.
    {"table_constructor",
     "local t = {10, 20, 30; x = 1, ['y z'] = 2} t[4] = 40 t.x = t.x + 1 print(t[1], t[4], t.x, t['y z'], t[5])",
     "10\t40\t2\t2\tnil\n"},
    {"table_keys_normalise",
     "local t = {} t[1] = 'a' t[1.0] = 'b' t['1'] = 'c' t[0] = 'z' print(t[1], t['1'], t[-0], t[0.5])",
     "b\tc\tz\tnil\n"},
    {"table_grow_and_sum",
     "local t = {} for i = 1, 1000 do t[i] = i t['k' .. i] = i end "
     "for i = 1, 1000, 2 do t[i] = nil end "
     "local s, n = 0, 0 for k, v in pairs(t) do s = s + v n = n + 1 end print(s, n)",
     "751000\t1500\n"},
    {"table_clear_while_walking",
     "local t = {1, 2, 3, a = 1, b = 2} for k in pairs(t) do t[k] = nil end print(next(t))", "nil\n"},
    {"constructor_many_items",
     "local t = {1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,"
     "31,32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47,48,49,50,51,52,53,54,55,56,57,58,59,60,"
     "61,62,63,64,65,66,67,68,69,70} local s = 0 for i = 1, 70 do s = s + t[i] end print(s, t[33], t[71])",
     "2485\t33\tnil\n"},
    {"constructor_open_call", "local function three() return 1, 2, 3 end print(unpack({0, three()})) print(unpack({three(), 10}))",
     "0\t1\t2\t3\n1\t10\n"},
    {"nested_tables", "local t = {a = {b = {c = 'deep'}}} t.a.b.d = t.a.b.c .. '!' print(t.a.b.d)", "deep!\n"},
    // Functions and closures.
    {"multiple_results",
     "local function mr() return 1, 2, 3 end local a, b, c, d = mr() print(a, b, c, d) print(mr(), 10) print((mr()))",
     "1\t2\t3\tnil\n1\t10\n1\n"},
    {"shared_upvalues",
     "local function counter() local n = 0 return function() n = n + 1 return n end, function() return n end end "
     "local inc, get = counter() inc() inc() local inc2, get2 = counter() inc2() print(get(), get2())",
     "2\t1\n"},
    {"upvalue_sees_later_assignment", "local x = 1 local function get() return x end x = 5 print(get())", "5\n"},
    // A body local is new in every iteration; the loop variable itself is one
    // variable for the whole loop (in 5.0), so every closure sees its last value.
    {"upvalue_per_iteration",
     "local fs = {} for i = 1, 3 do local j = i * 10 fs[i] = function() return i, j end end "
     "print(fs[1]()) print(fs[3]())",
     "3\t10\n3\t30\n"},
    {"upvalue_of_upvalue",
     "local function outer() local v = 'o' return function() return function() v = v .. '+' return v end end end "
     "local f = outer()() f() print(f())",
     "o++\n"},
    {"recursion", "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end print(fib(20))",
     "6765\n"},
    {"tail_calls_do_not_grow", "local function loop(n) if n == 0 then return 'done' end return loop(n - 1) end print(loop(100000))",
     "done\n"},
    {"varargs",
     "local function f(a, ...) return a, arg.n, arg[1], arg[2] end print(f(1, 'x', 'y')) print(f())",
     "1\t2\tx\ty\nnil\t0\tnil\tnil\n"},
    {"varargs_pass_on", "local function g(...) return unpack(arg) end print(g(1, nil, 3))", "1\tnil\t3\n"},
    {"extra_arguments_dropped", "local function f(a) local b return a, b end print(f(1, 2, 3))", "1\tnil\n"},
    {"methods", "local o = {n = 2} function o:twice(x) return self.n * x end print(o:twice(21), o.twice(o, 1))",
     "42\t2\n"},
    // Control flow.
    {"numeric_for",
     "local s = 0 for i = 1, 10 do s = s + i end local d = '' for i = 10, 1, -3 do d = d .. i .. ' ' end "
     "local n = 0 for x = 0, 1, 0.25 do n = n + 1 end for i = 2, 1 do n = n + 100 end print(s, d, n)",
     "55\t10 7 4 1 \t5\n"},
    {"numeric_for_string_limit", "local n = 0 for i = 1, '3' do n = n + i end print(n)", "6\n"},
    {"generic_for_many_vars",
     "local function gen(s, c) if c < 3 then return c + 1, c * 2, 'v', c end end "
     "for a, b, c, d in gen, nil, 0 do print(a, b, c, d) end",
     "1\t0\tv\t0\n2\t2\tv\t1\n3\t4\tv\t2\n"},
    {"generic_for_over_table", "local t = {5, 6, 7} local s = 0 for k, v in t do s = s + k * v end print(s)", "38\n"},
    {"while_repeat_break",
     "local i, s = 0, 0 while i < 5 do i = i + 1 s = s + i end local j = 0 repeat j = j + 2 until j >= 7 "
     "local k = 0 while true do k = k + 1 if k == 4 then break end end print(s, j, k)",
     "15\t8\t4\n"},
    {"power_through_global",
     "function __pow(a, b) local r = 1 for i = 1, b do r = r * a end return r end print(2 ^ 10, '3' ^ 2)",
     "1024\t9\n"},
    // Metatables.
    {"index_table_and_function",
     "local base = {greet = function(self) return 'hi ' .. self.name end} "
     "local obj = setmetatable({name = 'bob'}, {__index = base}) "
     "local dyn = setmetatable({}, {__index = function(t, k) return k .. '!' end}) "
     "print(obj:greet(), dyn.foo, rawget(dyn, 'foo'), dyn[1])",
     "hi bob\tfoo!\tnil\t1!\n"},
    {"index_chain", "local a = setmetatable({}, {__index = setmetatable({}, {__index = {deep = 3}})}) print(a.deep, a.none)",
     "3\tnil\n"},
    {"newindex_function_and_table",
     "local t = setmetatable({}, {__newindex = function(t, k, v) rawset(t, k, v * 2) end}) t.a = 5 t.a = 7 "
     "local store = {} local p = setmetatable({}, {__newindex = store}) p.x = 1 print(t.a, rawget(p, 'x'), store.x)",
     "7\tnil\t1\n"},
    {"call", "local c = setmetatable({}, {__call = function(self, a, b) return a + b end}) print(c(2, 3))", "5\n"},
    {"eq",
     "local mt = {__eq = function(a, b) return a.v == b.v end} "
     "local x, y = setmetatable({v = 1}, mt), setmetatable({v = 1}, mt) "
     "local z = setmetatable({v = 1}, {__eq = function() return true end}) print(x == y, x ~= y, x == z, x == 1)",
     "true\tfalse\tfalse\tfalse\n"},
    {"lt_le",
     "local mt = {} mt.__lt = function(a, b) return a.v < b.v end "
     "local a, b = setmetatable({v = 1}, mt), setmetatable({v = 2}, mt) print(a < b, b < a, a > b, a <= b, b >= a)",
     "true\tfalse\tfalse\ttrue\ttrue\n"},
    {"le_own", "local mt = {__le = function() return 'yes' end} local a = setmetatable({}, mt) print(a <= a, a >= a)",
     "true\ttrue\n"},
    {"concat", "local t = setmetatable({}, {__concat = function(a, b) return 'C' end}) print(t .. 'x', 'x' .. t, 1 .. t)",
     "C\tC\tC\n"},
    {"concat_number_reaches_metamethod_as_string",
     "local t = setmetatable({}, {__concat = function(a, b) return type(a) .. type(b) end}) print(5 .. t, t .. 5)",
     "stringtable\ttablenumber\n"},
    {"arith_metamethods",
     "local mt = {__add = function(a, b) return 'add' end, __unm = function(a) return 'neg' end, "
     "__div = function(a, b) return b end} local v = setmetatable({}, mt) print(v + 1, 1 + v, -v, 1 / v == v)",
     "add\tadd\tneg\ttrue\n"},
    // Errors.
    {"pcall_results", "print(pcall(function(a, b) return a + b, 'ok' end, 1, 2))", "true\t3\tok\n"},
    {"error_with_position", "print(pcall(function() error('boom') end))", "false\ttest:1: boom\n"},
    {"error_level_2",
     "local function check(x) if not x then error('bad input', 2) end end\n"
     "print(pcall(function()\n check(false)\n end))",
     "false\ttest:3: bad input\n"},
    {"error_object", "local ok, e = pcall(function() error({code = 7}) end) print(ok, e.code)", "false\t7\n"},
    {"error_nested_rethrow",
     "local ok, e = pcall(function() local ok2, e2 = pcall(error, 'inner') error(e2 .. '+outer', 0) end) print(ok, e)",
     "false\tinner+outer\n"},
    {"index_nil_local", "print(pcall(function() local t = nil return t.x end))",
     "false\ttest:1: attempt to index local `t' (a nil value)\n"},
    {"index_field", "local t = {} print(pcall(function() return t.a.b end))",
     "false\ttest:1: attempt to index field `a' (a nil value)\n"},
    {"call_nil_global", "print(pcall(function() return undefinedfn() end))",
     "false\ttest:1: attempt to call global `undefinedfn' (a nil value)\n"},
    {"call_method", "local o = {} print(pcall(function() o:nomethod() end))",
     "false\ttest:1: attempt to call method `nomethod' (a nil value)\n"},
    {"arith_on_table", "print(pcall(function() return 1 + {} end))",
     "false\ttest:1: attempt to perform arithmetic on a table value\n"},
    {"arith_on_upvalue", "local u = 'x' print(pcall(function() return u * 2 end))",
     "false\ttest:1: attempt to perform arithmetic on upvalue `u' (a string value)\n"},
    {"concat_nil", "print(pcall(function() local s return 'a' .. s end))",
     "false\ttest:1: attempt to concatenate local `s' (a nil value)\n"},
    {"compare_mixed", "print(pcall(function() return 1 < '2' end))",
     "false\ttest:1: attempt to compare number with string\n"},
    {"compare_tables", "print(pcall(function() return {} < {} end))", "false\ttest:1: attempt to compare two table values\n"},
    {"power_undefined", "print(pcall(function() return 2 ^ 3 end))",
     "false\ttest:1: `__pow' (`^' operator) is not defined\n"},
    {"for_limit_not_number", "print(pcall(function() for i = 1, {} do end end))",
     "false\ttest:1: `for' limit must be a number\n"},
    {"nil_key", "print(pcall(function() local t = {} t[nil] = 1 end))", "false\ttest:1: table index is nil\n"},
    {"nan_key", "print(pcall(function() local t = {} t[0 / 0] = 1 end))", "false\ttest:1: table index is NaN\n"},
    {"loop_in_gettable",
     "local t = setmetatable({}, {}) getmetatable(t).__index = t print(pcall(function() return t.x end))",
     "false\ttest:1: loop in gettable\n"},
    {"bad_argument_message", "print(pcall(setmetatable, 1))",
     "false\tbad argument #1 to `?' (table expected, got number)\n"},
    {"bad_argument_named", "print(pcall(function() setmetatable(1) end))",
     "false\ttest:1: bad argument #1 to `setmetatable' (table expected, got number)\n"},
};

// Has no members or setup of its own: it names the suite and fixes the parameter type, which has
// to match the rows handed over by ValuesIn.
class Program : public ::testing::TestWithParam<ProgramCase> {};

// Runs once per row. Both checks are EXPECT, so a program that stops with an error still reports
// the output it had produced up to then, next to the error message.
TEST_P(Program, GivesTheExpectedOutput) {
    const ProgramCase& c = GetParam();
    RunResult r = RunSource(c.mSource);
    // For the rows about errors this confirms that pcall caught the error; one that escaped would
    // give a nonzero status here and its text in mError.
    EXPECT_EQ(r.mStatus, 0) << r.mError;
    // The source goes into the failure message because the test's name alone does not show which
    // program ran.
    EXPECT_EQ(r.mOutput, c.mOutput) << c.mSource;
}

// The last argument turns each row into a name suffix, for example
// Lua50/Program.GivesTheExpectedOutput/arithmetic, which can be used to select a single program.
// Without it the rows would be numbered by position, and a row inserted in the middle would shift
// the names of those after it.
INSTANTIATE_TEST_SUITE_P(Lua50, Program, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.mName); });

TEST(ProgramErrors, RunawayRecursionIsCaught) {
    // The pending 1 + is essential: it keeps r() from being a tail call, so each level holds on to
    // its frame until the limit is hit. Written as return r(), the calls would reuse one frame and
    // never end, just as tail_calls_do_not_grow gets through 100000 calls without trouble.
    RunResult r = RunSource("local function r() return 1 + r() end print(pcall(r))");
    // Status 0 because the overflow is raised as an ordinary Lua error inside pcall: the script
    // goes on, prints the result and ends normally.
    EXPECT_EQ(r.mStatus, 0) << r.mError;
    // The tab ties the word to the first value printed by pcall's results, with the message after
    // it. Only fragments are matched, so the position and the exact wording around them may vary.
    EXPECT_NE(r.mOutput.find("false\t"), std::string::npos) << r.mOutput;
    EXPECT_NE(r.mOutput.find("stack overflow"), std::string::npos) << r.mOutput;
}

// The counterpart of the pcall rows: with no handler in the script, the error ends the run and is
// handed to the C++ side as a status and a message.
TEST(ProgramErrors, UnprotectedErrorReachesTheCaller) {
    RunResult r = RunSource("print('before')\nlocal t = nil\nt.x = 1\nprint('after')");
    EXPECT_EQ(r.mStatus, LUA_ERRRUN);
    // Output printed before the error is kept, and the missing "after" shows that nothing ran past
    // the failing line.
    EXPECT_EQ(r.mOutput, "before\n");
    // Compared in full, unlike the overflow message above: chunk name, line, kind and name of the
    // variable, and the type of its value are all part of what is checked.
    EXPECT_EQ(r.mError, "test:3: attempt to index local `t' (a nil value)");
}

}  // namespace
}  // namespace luavm::test
