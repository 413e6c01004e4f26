// Compiled programs run on the script VM, for what the code generator
// decides: operator priorities, evaluation and store order of assignments,
// and/or/not values and conditions, scopes and closing of captured locals,
// SETLIST batches, constants out of RK reach and float loop counters.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "luavm/lauxlib.h"
#include "luavm/lua.h"
#include "tools/luac50/luac50.h"

namespace {

// print(...) into the std::string of its upvalue. Nothing with a destructor
// lives across a VM call here (VM errors unwind by longjmp).
int Print(lua_State* L) {
    // The upvalue is the light userdata set by CompileAndRun, a bare pointer to
    // RunResult::mOutput. The VM doesn't own the string, so it has to outlive the state.
    std::string* out = static_cast<std::string*>(lua_touserdata(L, lua_upvalueindex(1)));
    int n = lua_gettop(L);
    for (int i = 1; i <= n; ++i) {
        if (i > 1) out->push_back('\t');
        // The switch is on the exact type because lua_tostring would also accept a number, and
        // would turn it into a string in place. Numbers take their own branch, which fixes their
        // format.
        switch (lua_type(L, i)) {
        case LUA_TNUMBER: {
            char buffer[64];
            // NumericForCountsInFloat formats its expected value with the same %.14g, so the two
            // must change together. Widening to double leaves float rounding visible: 0.1f prints
            // as 0.10000000149012.
            std::snprintf(buffer, sizeof buffer, "%.14g", static_cast<double>(lua_tonumber(L, i)));
            out->append(buffer);
            break;
        }
        // The explicit length keeps strings with embedded zeros whole.
        case LUA_TSTRING: out->append(lua_tostring(L, i), lua_strlen(L, i)); break;
        case LUA_TNIL: out->append("nil"); break;
        case LUA_TBOOLEAN: out->append(lua_toboolean(L, i) ? "true" : "false"); break;
        // Tables and functions print as their type name alone, without an address, so the output
        // is the same on every run.
        default: out->append(lua_typename(L, lua_type(L, i))); break;
        }
    }
    out->push_back('\n');
    return 0;
}

// mStatus stays 0 when compilation fails, so mCompiled has to be looked at first. Otherwise
// mStatus is the load or call status, or -1 if no state could be opened. mError holds the
// compiler's message or the VM's, depending on which step failed.
struct RunResult {
    bool mCompiled = false;
    int mStatus = 0;
    std::string mOutput;
    std::string mError;
};

// Each call uses a new state, so globals never leak from one case to the next. No library is
// opened here: a script gets print from this function and must bring other helpers, such as __pow,
// in its own source.
RunResult CompileAndRun(const std::string& source) {
    RunResult r;
    std::vector<uint8_t> chunk;
    // The leading '=' tells Lua to show the chunk name as it is, which is why runtime errors begin
    // with "run:" and the line.
    if (!Luac50Compile(source, "=run", chunk, r.mError)) return r;
    r.mCompiled = true;
    lua_State* L = lua_open();
    if (!L) {
        r.mStatus = -1;
        return r;
    }
    // The address of a local is handed to the VM. This holds because the state is closed before r
    // is returned, so no script can write through the pointer afterwards.
    lua_pushlightuserdata(L, &r.mOutput);
    lua_pushcclosure(L, Print, 1);
    lua_setglobal(L, "print");
    r.mStatus = luaL_loadbuffer(L, reinterpret_cast<const char*>(chunk.data()), chunk.size(), "run");
    // The call is made only after a successful load, when the function is on top of the stack.
    // After a failure of either step the error value is on top instead, and the code below reads
    // it from there.
    if (r.mStatus == 0) r.mStatus = lua_pcall(L, 0, 0, 0);
    if (r.mStatus != 0) {
        // The text belongs to the state, so it is copied into mError before lua_close.
        // lua_tostring gives null for an error value that is neither a string nor a number.
        const char* message = lua_tostring(L, -1);
        r.mError = message ? message : "(no message)";
    }
    lua_close(L);
    return r;
}

void ExpectOutput(const std::string& source, const std::string& expected, const std::string& what) {
    RunResult r = CompileAndRun(source);
    // ASSERT_TRUE returns from this helper only, so a loop in the calling test goes on with its
    // next case. That makes the name in `what` necessary to tell which case failed.
    ASSERT_TRUE(r.mCompiled) << what << ": " << r.mError;
    EXPECT_EQ(r.mStatus, 0) << what << ": " << r.mError;
    EXPECT_EQ(r.mOutput, expected) << what << "\n" << source;
}

// Integer powers, as the game's scripts would bind them; 5.0 sends ^ on numbers to this global.
const char kPow[] =
    "function __pow(a, b) local r = 1 if b >= 0 then for i = 1, b do r = r * a end "
    "else for i = 1, -b do r = r / a end end return r end\n";

// The operands are chosen so that a wrong grouping changes the result. 2 ^ 3 ^ 2 is 2 ^ 9 = 512,
// where grouping from the left would give 64. -2 ^ 2 is -(2 ^ 2) = -4, where a tighter minus would
// give 4.
TEST(Luac50Run, OperatorPriorities) {
    struct Case {
        const char* mExpr;
        const char* mValue;
    };
    const Case cases[] = {
        {"2 + 3 * 4", "14"},          {"(2 + 3) * 4", "20"},        {"2 * 3 ^ 2", "18"},
        {"2 ^ 3 ^ 2", "512"},         {"-2 ^ 2", "-4"},             {"2 ^ -1", "0.5"},
        {"2 * -3 ^ 2", "-18"},        {"- - 2", "2"},               {"2 - -2", "4"},
        {"10 / 2 / 5", "1"},          {"10 - 2 - 3", "5"},          {"1 .. 2 .. 3", "123"},
        {"'a' .. 1 + 2", "a3"},       {"1 + 1 .. ''", "2"},         {"-3 .. ''", "-3"},
        {"'b' .. 'c' < 'bd'", "true"}, {"1 < 2 == true", "true"},   {"not 1 == 2", "false"},
        {"not nil == true", "true"},  {"1 + 2 < 4 and 5 or 6", "5"}, {"nil or false and 1", "false"},
        {"1 or 2 and nil", "1"},      {"false == false ~= true", "false"},
        {"((((1 + 2) * 3) - 4) / 5) + 6 * (7 - (8 - (9 - 10)))", "-11"},
    };
    // kPow is prepended every time because each run starts with fresh globals; without it the
    // cases with ^ would have no __pow to call.
    for (const Case& c : cases)
        ExpectOutput(std::string(kPow) + "print(" + c.mExpr + ")", std::string(c.mValue) + "\n", c.mExpr);
}

// Two cases depend on CheckConflict. In `t[i], i = 'x', 2` the key i is copied to a spare
// register, because i is stored first and would otherwise turn the target into t[2]. In `t.k, t =
// 1, u` the old table is copied in the same way, so u.k stays nil.
TEST(Luac50Run, AssignmentsEvaluateEverythingBeforeStoring) {
    struct Case {
        const char* mName;
        const char* mSource;
        const char* mOutput;
    };
    const Case cases[] = {
        {"swap locals", "local a, b = 1, 2 a, b = b, a print(a, b)", "2\t1\n"},
        {"swap globals", "a, b = 1, 2 a, b = b, a print(a, b)", "2\t1\n"},
        {"swap fields", "local t = {1, 2} t[1], t[2] = t[2], t[1] print(t[1], t[2])", "2\t1\n"},
        {"missing values are nil", "a, b, c = 1 print(a, b, c)", "1\tnil\tnil\n"},
        {"extra values are dropped", "local a, b = 1, 2, 3 print(a, b)", "1\t2\n"},
        {"extra expressions still run",
         "local n = 0 local function f() n = n + 1 return n end local a, b = f(), f(), f() print(a, b, n)",
         "1\t2\t3\n"},
        {"a last call fills the rest",
         "local function m() return 1, 2, 3 end local a, b, c, d = 0, m() print(a, b, c, d)", "0\t1\t2\t3\n"},
        {"a call not last gives one value",
         "local function m() return 1, 2, 3 end local a, b, c = m(), 10 print(a, b, c)", "1\t10\tnil\n"},
        {"an index uses the local's value from before the assignment",
         "local t, i = {}, 1 t[i], i = 'x', 2 print(t[1], t[2], i)", "x\tnil\t2\n"},
        {"a table local replaced in the same assignment",
         "local t, u = {}, {} t.k, t = 1, u print(t == u, u.k)", "true\tnil\n"},
        {"the local assigned first is read before",
         "local i, t = 3, {} i, t[i] = i + 1, 20 print(i, t[3], t[4])", "4\t20\tnil\n"},
        {"upvalue targets",
         "local a, b = 1, 2 local function g() a, b = b, a end g() print(a, b)", "2\t1\n"},
        {"the new local is not visible in its own initialiser",
         "local x = 1 do local x = x + 1 print(x) end print(x)", "2\n1\n"},
        {"local function sees itself, local f = function does not",
         "local function f() return 1 end local f = function() return f end print(f()())", "1\n"},
    };
    for (const Case& c : cases) ExpectOutput(c.mSource, c.mOutput, c.mName);
}

// The values and truth of and/or/not/== over every combination of nil, false,
// 0 and 'x', as values and as conditions, with locals and with globals.
TEST(Luac50Run, LogicalOperatorsMatchTheirDefinition) {
    // The first four values are the inputs, in the order in which the script's val(1) to val(4)
    // return them. kTrue comes last because it appears only as a result, and the loops stop before
    // it.
    enum V { kNil, kFalse, kZero, kX, kTrue };
    auto truthy = [](V v) { return v != kNil && v != kFalse; };
    auto text = [](V v) {
        // Indexed by V, so the order must follow the enum.
        static const char* const kText[] = {"nil", "false", "0", "x", "true"};
        return std::string(kText[v]);
    };
    struct Expr {
        const char* mSource;  // over a, b, c
        // A plain function pointer accepts only lambdas without captures. The helpers below are
        // static so that the models can call them without capturing anything.
        V (*mModel)(V, V, V);
    };
    static auto T = [](V v) { return v != kNil && v != kFalse; };
    // The result is one of the operands, not a boolean: And(kZero, kX) is kX, since 0 counts as
    // true in Lua, and And(kNil, kX) is kNil.
    static auto And = [](V x, V y) { return T(x) ? y : x; };
    static auto Or = [](V x, V y) { return T(x) ? x : y; };
    static auto Not = [](V x) { return T(x) ? kFalse : kTrue; };
    // Comparing enumerators is enough because each one stands for a different Lua value, and
    // values of different types are never equal.
    static auto Eq = [](V x, V y) { return x == y ? kTrue : kFalse; };
    const Expr exprs[] = {
        {"a and b", [](V a, V b, V) { return And(a, b); }},
        {"a or b", [](V a, V b, V) { return Or(a, b); }},
        {"not a", [](V a, V, V) { return Not(a); }},
        {"not not a", [](V a, V, V) { return Not(Not(a)); }},
        {"a and b or c", [](V a, V b, V c) { return Or(And(a, b), c); }},
        {"a or b and c", [](V a, V b, V c) { return Or(a, And(b, c)); }},
        {"(a or b) and c", [](V a, V b, V c) { return And(Or(a, b), c); }},
        {"a and (b or c)", [](V a, V b, V c) { return And(a, Or(b, c)); }},
        {"not (a and b)", [](V a, V b, V) { return Not(And(a, b)); }},
        {"not a or b", [](V a, V b, V) { return Or(Not(a), b); }},
        {"not (a or b) and c", [](V a, V b, V c) { return And(Not(Or(a, b)), c); }},
        {"a == b", [](V a, V b, V) { return Eq(a, b); }},
        {"a ~= b and c", [](V a, V b, V c) { return And(Not(Eq(a, b)), c); }},
        {"not (a == b) or c", [](V a, V b, V c) { return Or(Not(Eq(a, b)), c); }},
        {"(a and b) == c", [](V a, V b, V c) { return Eq(And(a, b), c); }},
        {"a and nil or b", [](V a, V b, V) { return Or(And(a, kNil), b); }},
        {"a or false or c", [](V a, V, V c) { return Or(Or(a, kFalse), c); }},
    };
    // The operands come out of a function call, so the compiler meets them as variables and not as
    // constants it could decide on.
    const char pick[] =
        "local function val(i) if i == 1 then return nil elseif i == 2 then return false "
        "elseif i == 3 then return 0 else return 'x' end end\n";
    for (const Expr& e : exprs) {
        std::string expected;
        // k runs fastest, as in the loops of both scripts below. The 64 expected lines match by
        // position, so the nesting must stay the same in all three places.
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                for (int k = 0; k < 4; ++k) {
                    V r = e.mModel(V(i), V(j), V(k));
                    std::string line = text(r) + "\t" + (truthy(r) ? "T" : "F");
                    // The pair is written twice because the script prints the stored value, the
                    // branch taken, the expression evaluated directly as an argument, and the
                    // branch again. For `a and b` with a nil the line is nil, F, nil, F.
                    expected += line + "\t" + line + "\n";
                }
        std::string conditions = std::string("if ") + e.mSource + " then r = 'T' else r = 'F' end ";
        std::string localRun = std::string(pick) +
            "for i = 1, 4 do for j = 1, 4 do for k = 1, 4 do local a, b, c = val(i), val(j), val(k) local r " +
            conditions + "local g = " + e.mSource + " print(g, r, " + e.mSource + ", r) end end end";
        ExpectOutput(localRun, expected, std::string("locals: ") + e.mSource);

        std::string globals = e.mSource;  // a, b, c as globals A, B, C
        std::string globalSource;
        for (size_t p = 0; p < globals.size(); ++p) {
            char ch = globals[p];
            // Only a letter with no letter beside it is a variable. In "a and b" the first a
            // becomes A, while the a of "and" stays because an n follows it. The same test
            // protects the a in "false".
            bool alone = (p == 0 || !std::isalpha((unsigned char)globals[p - 1])) &&
                         (p + 1 == globals.size() || !std::isalpha((unsigned char)globals[p + 1]));
            if (alone && (ch == 'a' || ch == 'b' || ch == 'c'))
                globalSource.push_back(char(ch - 'a' + 'A'));
            else
                globalSource.push_back(ch);
        }
        // R and G are globals here and keep their values between iterations, but both branches
        // assign R, so no stale result can be printed.
        std::string globalRun = std::string(pick) +
            "for i = 1, 4 do for j = 1, 4 do for k = 1, 4 do A, B, C = val(i), val(j), val(k) " +
            "if " + globalSource + " then R = 'T' else R = 'F' end G = " + globalSource + " print(G, R, " +
            globalSource + ", R) end end end";
        ExpectOutput(globalRun, expected, std::string("globals: ") + globalSource);
    }
}

TEST(Luac50Run, ComparisonsAsValuesAndConditions) {
    // Numbers and strings, every operator, as a value, negated and as a condition.
    const char* const ops[] = {"<", "<=", ">", ">=", "==", "~="};
    // Both sides of a pair have the same type, because Lua raises an error when it orders a number
    // against a string.
    const std::pair<const char*, const char*> pairs[] = {{"1", "2"}, {"2", "1"}, {"2", "2"}, {"'a'", "'b'"},
                                                         {"'b'", "'b'"}, {"-1", "0.5"}};
    for (const char* op : ops) {
        std::string source = "local r ";
        std::string expected;
        for (const auto& [x, y] : pairs) {
            // The comparison of two literals is run alone first, and its answer becomes the
            // reference for the forms with locals, negation and a branch. The literal checks after
            // the loop tie that reference to known results.
            RunResult direct = CompileAndRun(std::string("print(") + x + " " + op + " " + y + ")");
            ASSERT_EQ(direct.mStatus, 0) << direct.mError;
            // Drops the newline that Print adds, leaving "true" or "false".
            std::string v = direct.mOutput.substr(0, direct.mOutput.size() - 1);
            std::string negated = v == "true" ? "false" : "true";
            // All pairs of an operator share one chunk. Each `local a, b` hides the previous pair,
            // so later comparisons use higher registers. For 1 < 2 the line is true, false, T,
            // true.
            source += std::string("local a, b = ") + x + ", " + y + " if a " + op + " b then r = 'T' else r = 'F' end " +
                      "print(a " + op + " b, not (a " + op + " b), r, " + x + " " + op + " " + y + ") ";
            expected += v + "\t" + negated + "\t" + (v == "true" ? "T" : "F") + "\t" + v + "\n";
        }
        ExpectOutput(source, expected, op);
    }
    // The constant values fix the truth: spot checks against the VM's own ordering.
    ExpectOutput("print(1 < 2, 2 <= 1, 'a' < 'b', 2 > 1, 1 >= 1, 1 ~= 1)", "true\tfalse\ttrue\ttrue\ttrue\tfalse\n",
                 "spot");
}

// Locals declared after a loop reuse its registers, which exposes a missing close. In the first
// case v and `after` occupy the same register, so without the OP_CLOSE that BreakStat emits,
// fs[3]() would return 99 instead of 30. In the until case x is the global nil, so the loop runs
// to n == 3.
TEST(Luac50Run, ScopesAndCapturedLocals) {
    struct Case {
        const char* mName;
        const char* mSource;
        const char* mOutput;
    };
    const Case cases[] = {
        {"break closes the locals a closure captured",
         "local fs = {} local i = 0\n"
         "while true do i = i + 1 local v = i * 10 fs[i] = function() return v end if i == 3 then break end end\n"
         "local after = 99 print(fs[1](), fs[2](), fs[3](), after)",
         "10\t20\t30\t99\n"},
        {"break out of a numeric for through an inner block",
         "local fs = {} for i = 1, 10 do do local w = i fs[i] = function() return w end end "
         "if i == 2 then local z = 7 fs.z = function() return z end break end end "
         "local a, b, c = 1, 2, 3 print(fs[1](), fs[2](), fs.z(), a, b, c)",
         "1\t2\t7\t1\t2\t3\n"},
        {"each repeat iteration gets a fresh local",
         "local fs, n = {}, 0 repeat n = n + 1 local v = n fs[n] = function() v = v + 100 return v end until n == 2 "
         "print(fs[1](), fs[1](), fs[2]())",
         "101\t201\t102\n"},
        {"until does not see the block's locals (5.0)",
         "x = nil local n = 0 repeat local x = true n = n + 1 until x or n == 3 print(n)", "3\n"},
        {"siblings share an upvalue, nested three deep",
         "local function mk() local n = 0 local function inc() n = n + 1 end "
         "local function get() return function() return n end end return inc, get() end "
         "local inc, get = mk() inc() inc() print(get())",
         "2\n"},
        {"a closed upvalue survives its frame and stays shared",
         "local set, get do local v = 1 set = function(x) v = x end get = function() return v end end "
         "local junk1, junk2 = 'a', 'b' set(5) print(get(), junk1, junk2)",
         "5\ta\tb\n"},
        {"methods, self and fields of fields",
         "local o = {v = 1, inner = {v = 2}} function o.inner:get(d) return self.v + d end "
         "function o:get() return self.v end print(o:get(), o.inner:get(10), o.inner.get(o, 5))",
         "1\t12\t6\n"},
        {"varargs with holes and methods",
         "local o = {} function o:m(a, ...) return a, arg.n, arg[1], arg[2], arg[3] end print(o:m(1, nil, 3))",
         "1\t2\tnil\t3\tnil\n"},
        {"tail calls pass all results",
         "local function two() return 'p', 'q' end local function t() return two() end print(t(), (t()))",
         "p\tp\n"},
        {"tail call results, last in a list",
         "local function two() return 'p', 'q' end local function t() return two() end print((t()), t())",
         "p\tp\tq\n"},
        {"recursion through a local function", "local function f(n) if n <= 1 then return 1 end return n * f(n - 1) end print(f(10))",
         "3628800\n"},
        {"long strings and escapes",
         "print([[a [[b]] c]], 'tab\\tq\\\"\\65\\066', [[\nfirst]], \"x\\\ny\")",
         "a [[b]] c\ttab\tq\"AB\tfirst\tx\ny\n"},
    };
    for (const Case& c : cases) ExpectOutput(c.mSource, c.mOutput, c.mName);
}

TEST(Luac50Run, ConstructorBatchesAndOpenCalls) {
    struct Case {
        // The call's results follow the numbers: 'a' lands at mItems + 1, 'c' at mItems + 3, and
        // mItems + 4 must be nil. The counts lie on and around multiples of 32, the 5.0 batch
        // size. With 31 the call is the last item of the first batch, with 32 it opens the second.
        int mItems;  // numbers before the call
        const char* mLookups;
        const char* mOutput;
    };
    const Case cases[] = {
        {0, "t[1], t[3], t[4]", "a\tc\tnil\n"},
        {31, "t[31], t[32], t[34], t[35]", "31\ta\tc\tnil\n"},
        {32, "t[32], t[33], t[35], t[36]", "32\ta\tc\tnil\n"},
        {40, "t[1], t[32], t[33], t[40], t[41], t[43], t[44]", "1\t32\t33\t40\ta\tc\tnil\n"},
        {64, "t[64], t[65], t[67], t[68]", "64\ta\tc\tnil\n"},
        {65, "t[64], t[65], t[66], t[68], t[69]", "64\t65\ta\tc\tnil\n"},
    };
    for (const Case& c : cases) {
        std::string source = "local function three() return 'a', 'b', 'c' end local t = {";
        for (int i = 1; i <= c.mItems; ++i) source += std::to_string(i) + ", ";
        source += "three()} print(" + std::string(c.mLookups) + ")";
        ExpectOutput(source, c.mOutput, std::to_string(c.mItems) + " items");
    }
    // A call in the middle gives one value; records between items do not disturb the batches.
    std::string source = "local function three() return 'a', 'b', 'c' end local t = {three(), ";
    // Multiples of 7 get a record after them, so i = 7 adds "7, k7 = true, ". Records take no list
    // index: t[40] is still 40 and t[41] is nil.
    for (int i = 2; i <= 40; ++i) source += std::to_string(i) + (i % 7 ? ", " : ", k" + std::to_string(i) + " = true, ");
    source += "} print(t[1], t[2], t[40], t[41], t.k7, t.k35)";
    ExpectOutput(source, "a\t2\t40\tnil\ttrue\ttrue\n", "mixed");
}

TEST(Luac50Run, ConstantsOutOfRkReach) {
    // 270 string constants first, so every later constant needs a LOADK into a register.
    std::string source = "local t = {";
    // The strings are all different, so each one needs a constant slot of its own; repeated
    // strings would share one.
    for (int i = 1; i <= 270; ++i) source += "'s" + std::to_string(i) + "', ";
    // z is 0.5 * 3 + 0.25 = 1.75 and t.late is 0. These values are exact in binary, so z == 1.75
    // can be tested without a tolerance.
    source += "} local y = 0.5 local z = y * 3 + 0.25 t.late = z - 1.75 "
              "print(t[1], t[270], z, t.missing, z == 1.75, z < 2, t.late, -z, 'p' .. 'q')";
    ExpectOutput(source, "s1\ts270\t1.75\tnil\ttrue\ttrue\t0\t-1.75\tpq\n", "constants beyond 261");
}

TEST(Luac50Run, NumericForCountsInFloat) {
    struct Case {
        // The bounds are float so that the model below rounds in the same precision as the loop it
        // predicts.
        float mInit;
        float mLimit;
        float mStep;
        const char* mSource;  // the same three, as source text
    };
    const Case cases[] = {
        {0.0f, 1.0f, 0.1f, "0, 1, 0.1"},      {1.0f, 0.0f, -0.1f, "1, 0, -0.1"},  {0.0f, 3.0f, 0.75f, "0, 3, 0.75"},
        {0.1f, 1.0f, 0.7f, "0.1, 1, 0.7"},   {10.0f, 1.0f, -3.0f, "10, 1, -3"},  {5.0f, 1.0f, 1.0f, "5, 1, 1"},
        {1.0f, 1.0f, 1.0f, "1, 1, 1"},
    };
    for (const Case& c : cases) {
        // The 5.0 loop: start one step back, then add and test in floats.
        int n = 0;
        float last = 0.0f;
        // Starting one step back is part of what is modelled: subtracting the step and adding it
        // again can round, so the first index may differ slightly from mInit. For 5, 1, 1 the
        // index goes 4, then 5, which is past the limit, and the body never runs.
        float idx = c.mInit - c.mStep;
        for (;;) {
            idx = idx + c.mStep;
            // The sign of the step picks the comparison. For 0, 3, 0.75 the index takes 0, 0.75,
            // 1.5, 2.25 and 3, giving n = 5 and last = 3, because the limit itself is included.
            if (c.mStep > 0 ? !(idx <= c.mLimit) : !(idx >= c.mLimit)) break;
            ++n;
            last = idx;
        }
        char expected[128];
        std::snprintf(expected, sizeof expected, "%d\t%.14g\n", n, static_cast<double>(last));
        ExpectOutput(std::string("local n, last = 0, 0 for i = ") + c.mSource + " do n = n + 1 last = i end print(n, last)",
                     expected, c.mSource);
    }
}

// The failing statement is on the fourth line of the source, after a blank one, so a line count
// that skipped blank lines would show. t.x is nil, so storing into it fails; the output printed
// earlier is kept and 'after' is not reached.
TEST(Luac50Run, RuntimeErrorsCarryTheSourceLine) {
    RunResult r = CompileAndRun("local t = {}\n\nprint('before')\nt.x.y = 1\nprint('after')");
    ASSERT_TRUE(r.mCompiled);
    EXPECT_EQ(r.mStatus, LUA_ERRRUN);
    EXPECT_EQ(r.mOutput, "before\n");
    EXPECT_EQ(r.mError, "run:4: attempt to index field `x' (a nil value)");
}

} // namespace
